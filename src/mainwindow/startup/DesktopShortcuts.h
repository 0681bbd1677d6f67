#pragma once
// The program's shortcuts on the user's desktop and in the desktop's menu of
// applications. On this platform both are freedesktop entries: "QV17.desktop"
// in the desktop folder (marked executable, as desktops ask of launchers
// there), and the applications entry "quorvalen.desktop" that the file-type
// registration also writes, so that the menu shows the program once.
#include <QString>
#include <QStringList>

// The desktop folder (tests point it elsewhere; empty brings the standard one
// back).
QString DesktopFolder();
void SetDesktopFolder(const QString &folder);
// The two entry files.
QString DesktopShortcutFile();
QString MenuShortcutFile();

// Writes both entries, making their folders when missing; an existing entry
// is replaced. The files that could not be written (empty when both were).
QStringList InstallIcons();
