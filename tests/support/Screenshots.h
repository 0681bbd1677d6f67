#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

// When QV_SCREENSHOTS names a folder, the window tests leave a picture of the
// windows they build there (scripts/screens runs them so), so that a developer
// can look at them; otherwise this does nothing.
// The file a picture of that name goes to (empty when no folder is named).
inline QString ScreenshotFile(const QString &name)
{
    const QByteArray dir = qgetenv("QV_SCREENSHOTS");
    if (dir.isEmpty())
        return QString();
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QCoreApplication::processEvents();
    return QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline void KeepScreenshot(QWidget *window, const QString &name)
{
    if (!window)
        return;
    const QString file = ScreenshotFile(name);
    if (!file.isEmpty())
        window->grab().save(file);
}

// The whole screen as the user sees it (every window of the program, the
// background included), under the same rule.
inline void KeepScreenScreenshot(const QString &name)
{
    if (!QGuiApplication::primaryScreen())
        return;
    const QString file = ScreenshotFile(name);
    if (!file.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}
