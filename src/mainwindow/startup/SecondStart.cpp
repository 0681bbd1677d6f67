/*
 * Decides which collection a start would open and whether another process already has it.
 * DecideStart takes the choice from CollectionOfStart, tests the file's lock, and asks the holder
 * over the restore channel only when the lock is held. The settings are only read here.
 */
#include "mainwindow/startup/SecondStart.h"

#include "core/files/Files.h"
#include "database/UncleanClose.h"

#include "mainwindow/PickList.h"
#include "mainwindow/startup/CollectionPaths.h"
#include "mainwindow/startup/RestoreChannel.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"

#include <QFileInfo>

bool CollectionInUse(const QString &path)
{
    // The empty test lets callers pass an unset path: no collection counts as not in use.
    return !path.isEmpty() && FileIsLocked(KnoFileOf(path));
}

namespace {
QString lastOpened(const TCustomIniFile &settings)
{
    return settings.ReadString(QStringLiteral("Termination"), QStringLiteral("Collection"), QString());
}
} // namespace

QString UnclosedCollection(const TCustomIniFile &settings)
{
    const QString last = lastOpened(settings);
    if (last.isEmpty() || !QFileInfo(KnoFileOf(last)).isFile() || CollectionInUse(last))
        return QString();
    // The marker lies in the collection's own folder, the path without ".kno".
    const QString marker = ResolvePathCase(WithoutKno(KnoFileOf(last)) + u'/' + OpenMarkerFile);
    return QFileInfo::exists(marker) ? last : QString();
}

QString CollectionOfStart(const QString &argument, const TCustomIniFile &settings)
{
    if (!argument.isEmpty())
        return argument;
    // An open collection is off the pick-list until it closes; the settings
    // still name it as the one last opened.
    const QString last = lastOpened(settings);
    // Both tests are false for an empty record, so a first start falls through to the pick-list.
    if (CollectionInUse(last) || !UnclosedCollection(settings).isEmpty())
        return last;
    for (const QString &entry : ReadPickList(settings))
        if (!entry.isEmpty() && QFileInfo(KnoFileOf(entry)).isFile())
            return entry;
    return QString();
}

TStartDecision DecideStart(const QString &argument, const TCustomIniFile &settings)
{
    TStartDecision decision;
    const QString collection = CollectionOfStart(argument, settings);
    // An unclosed collection lands here too: nothing holds it, so the default Open stands.
    if (!CollectionInUse(collection))
        return decision;
    decision.Collection = WithoutKno(KnoFileOf(collection));
    decision.Action =
        RequestRestore(decision.Collection) ? TStartAction::SwitchToRunningCopy : TStartAction::TellCollectionInUse;
    return decision;
}
