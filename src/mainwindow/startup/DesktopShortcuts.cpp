/*
 * Puts one and the same desktop entry in two places, the desktop folder and the applications menu.
 * InstallIcons fetches the text once and passes it to writeEntry for each file; a failure with the
 * first does not keep the second from being tried.
 */
#include "mainwindow/startup/DesktopShortcuts.h"

#include "core/Shell.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

namespace {

// While this is empty, DesktopFolder asks Qt for the standard place at each call.
QString gDesktopFolder;

// Writes the entry; false when it is not there afterwards as written.
bool writeEntry(const QString &file, const QByteArray &entry, bool executable)
{
    try {
        QDir().mkpath(QFileInfo(file).absolutePath());
        RewriteFile(file, entry);
        if (executable)
            QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
        // Reading the file back also catches a write that went wrong without throwing.
        QFile check(file);
        return check.open(QIODevice::ReadOnly) && check.readAll() == entry;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString DesktopFolder()
{
    return gDesktopFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : gDesktopFolder;
}

void SetDesktopFolder(const QString &folder)
{
    gDesktopFolder = folder;
}

QString DesktopShortcutFile()
{
    return DesktopFolder() + QStringLiteral("/QV17.desktop");
}

QString MenuShortcutFile()
{
    return CollectionDesktopFile();
}

QStringList InstallIcons()
{
    const QByteArray entry = ProgramDesktopEntry();
    QStringList failed;
    if (!writeEntry(DesktopShortcutFile(), entry, true))
        failed << DesktopShortcutFile();
    if (!writeEntry(MenuShortcutFile(), entry, false))
        failed << MenuShortcutFile();
    return failed;
}
