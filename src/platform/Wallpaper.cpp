/*
 * Builds the gsettings calls that set a GNOME background and runs them in order, as real processes
 * or through the installed runner. The desktop's name comes from the environment.
 */
#include "platform/Wallpaper.h"

#include <QProcess>
#include <QUrl>

namespace {

std::function<bool(const QStringList &)> &runner()
{
    static std::function<bool(const QStringList &)> r;
    return r;
}

bool runCommand(const QStringList &command)
{
    if (runner())
        return runner()(command);
    QProcess p;
    p.start(command.first(), command.mid(1));
    // Blocks for at most 10 seconds; a program that is missing, hangs, crashes or exits with a
    // non-zero code counts as a failure.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

QList<QStringList> WallpaperCommands(const QString &desktop, const QString &file)
{
    // The value is a colon-separated list: "ubuntu:GNOME" splits into two names and matches on the
    // second, whatever its letter case.
    if (!desktop.split(u':').contains(QStringLiteral("GNOME"), Qt::CaseInsensitive))
        return {};
    const QString uri = QUrl::fromLocalFile(file).toString();
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    return {{QStringLiteral("gsettings"), QStringLiteral("set"), schema, QStringLiteral("picture-uri"), uri},
            {QStringLiteral("gsettings"), QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), uri}};
}

bool SetDesktopWallpaper(const QString &file)
{
    const QList<QStringList> commands = WallpaperCommands(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), file);
    if (commands.isEmpty())
        return false;
    // The dark variant is missing on older desktops: the first command decides.
    const bool set = runCommand(commands.first());
    for (int i = 1; i < commands.size(); ++i)
        runCommand(commands[i]);
    return set;
}

void SetWallpaperRunner(std::function<bool(const QStringList &)> r)
{
    runner() = std::move(r);
}
