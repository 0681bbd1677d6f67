#pragma once
// An X server of the test's own (Xvfb, 1280x1024) while it lives, for what
// only a real window system shows: a test runs itself again there
// (QT_QPA_PLATFORM=xcb, DISPLAY=Display()).
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class TVirtualScreen {
public:
    TVirtualScreen()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return;
        // The server takes the first free display and writes its number on
        // its output.
        FServer.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        QByteArray said;
        QDeadlineTimer deadline(30000);
        while (!said.contains('\n') && FServer.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            FServer.waitForReadyRead(1000);
            said += FServer.readAllStandardOutput();
        }
        bool number = false;
        const int display = said.trimmed().toInt(&number);
        if (number)
            FDisplay = QStringLiteral(":%1").arg(display);
    }
    ~TVirtualScreen()
    {
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(10000))
                FServer.kill();
            FServer.waitForFinished(10000);
        }
    }
    TVirtualScreen(const TVirtualScreen &) = delete;
    TVirtualScreen &operator=(const TVirtualScreen &) = delete;

    // ":n"; empty when no X server could be started.
    QString Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
};
