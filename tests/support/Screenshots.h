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
inline void KeepScreenshot(QWidget *window, const QString &name)
{
    const QByteArray dir = qgetenv("QV_SCREENSHOTS");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QCoreApplication::processEvents();
    window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The whole screen as the user sees it (every window of the program, the
// background included), under the same rule.
inline void KeepScreenScreenshot(const QString &name)
{
    const QByteArray dir = qgetenv("QV_SCREENSHOTS");
    if (dir.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name +
                                                         QStringLiteral(".png"));
}
