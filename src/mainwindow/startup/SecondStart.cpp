#include "mainwindow/startup/SecondStart.h"

#include "mainwindow/PickList.h"
#include "mainwindow/startup/CollectionPaths.h"
#include "mainwindow/startup/RestoreChannel.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"

#include <QFileInfo>

bool CollectionInUse(const QString &path)
{
    return !path.isEmpty() && FileIsLocked(KnoFileOf(path));
}

QString CollectionOfStart(const QString &argument, const TCustomIniFile &settings)
{
    if (!argument.isEmpty())
        return argument;
    // An open collection is off the pick-list until it closes; the settings
    // still name it as the one last opened.
    const QString last = settings.ReadString(QStringLiteral("Termination"), QStringLiteral("Collection"), QString());
    if (CollectionInUse(last))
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
    if (!CollectionInUse(collection))
        return decision;
    decision.Collection = WithoutKno(KnoFileOf(collection));
    decision.Action =
        RequestRestore(decision.Collection) ? TStartAction::SwitchToRunningCopy : TStartAction::TellCollectionInUse;
    return decision;
}
