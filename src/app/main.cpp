// The program's entry: the title and run marker of the process, the splash
// window, the nine windows of the run, the first collection, and the message
// loop until the main window closes.
#include "components/web/Web.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/Drives.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "database/Database.h"
#include "mainwindow/startup/AboutBox.h"
#include "mainwindow/startup/ProgramServices.h"
#include "mainwindow/startup/SessionEnd.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/web/WebBridge.h"
#include "sleep/window/SleepForm.h"
#include "database/seams/SleepServices.h"

#include <QApplication>
#include <memory>

namespace {

// Exceptions that escape an event handler are reported and the program goes on,
// as every handler is meant to recover by itself.
class TQVApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            ErrorMsg(ExceptionMessage(&e));
        } catch (...) {
            ErrorMsg(QStringLiteral("Unknown error"));
        }
        return false;
    }
};

// What runs before the main block: the services of the subsystems, the
// process-wide values, the run marker, the program's files and the shared
// choice dialog.
void initializeModules()
{
    InstallProgramServices();
    InitializeProcessValues();
    InitializeInterfaceState();
    // The title is the program file's name until InitializeFiles finds the
    // product's name in it.
    CreateRunMutex();
    InitializeFiles();
    InstallSleepWindow();
    DeleteRestartEntry();
    SetChoiceDialog([](const QString &message, const QStringList &keys, const QStringList &captions) {
        QString key;
        ShowChoices(message, keys, key, captions);
        return key;
    });
}

QString commandLineArgument()
{
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.size() > 1 ? arguments[1] : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    TQVApplication app(argc, argv);
    // A logout, a shutdown or Ctrl+C closes the program as its close button does.
    InstallSessionEndSignals();
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    QApplication::setQuitOnLastWindowClosed(false);
    initializeModules();

    SetWaitCursor();
    SetEnglishFormatSettings();
    // What the browser says of itself, before any window exists.
    ReadBrowserData();
    if (ApplicationTitle() != ProductTitle) {
        InfoMsg(QStringLiteral("Warning! EXE file renamed to \r\n") + QCoreApplication::applicationFilePath());
        SetApplicationTitle(ProductTitle);
    }
    std::unique_ptr<TAboutBox> splash;
    int result = 0;
    try {
        splash = std::make_unique<TAboutBox>();
        splash->ShowSplash();
        StartWindows(commandLineArgument(), splash.get());
        splash->hide();
        RestoreCursor();
        result = RunWindows();
        SleepServices().FreeSleepLog();
        // The alarm's settings file stays open until the program ends.
        FreeAlarmIniFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error running Quorvalen"), &e);
        result = 1;
    }
    splash.reset();
    return result;
}
