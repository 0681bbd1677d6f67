#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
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
