#pragma once
// The desktop wallpaper. There is no portable call: on GNOME the desktop's
// settings tool is started with an argument list; other desktops have no
// setting this program knows.
#include <QString>
#include <QStringList>
#include <functional>

// The commands (program and arguments) that make the picture file the
// wallpaper on the desktop named (the value of XDG_CURRENT_DESKTOP); none
// when the desktop is not known.
QList<QStringList> WallpaperCommands(const QString &desktop, const QString &file);
// Runs them; false when there were none or one failed. Tests replace the
// runner (null brings the real one back).
bool SetDesktopWallpaper(const QString &file);
void SetWallpaperRunner(std::function<bool(const QStringList &command)> runner);
