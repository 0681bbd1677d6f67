// The program's entry point: creates the application, fixes the number and date
// formats, installs the services that the core reaches the windows through,
// shows the main window and runs the message loop.
#include "components/MediaServices.h"
#include "components/web/Web.h"
#include "core/ChoiceDialogs.h"
#include "core/Drives.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "database/Database.h"
#include "exchange/ExchangeServices.h"
#include "mainwindow/MainServices.h"
#include "sleep/SleepServices.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/WebBridge.h"

#include <QApplication>
#include <QMainWindow>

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

TQVMainServices mainServices;
TQVExchangeServices exchangeServices;
TComponentMediaServices mediaServices;

void installServices()
{
    mainServices.OpenSettingsFiles();
    Services().SetMainWindow(&mainServices);
    Services().SetExchange(&exchangeServices);
    Services().SetMedia(&mediaServices);
    ReadServiceSettings(mainServices, *mainServices.INIFile());
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    TQVApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    SetEnglishFormatSettings();
    // What the browser says of itself, before any window exists.
    ReadBrowserData();
    InitializeProcessValues();
    InitializeInterfaceState();
    try {
        installServices();
        InitializeFiles();
        // The one collection object of the run; collections are opened into it.
        TDatabase database;
        SetChoiceDialog([](const QString &message, const QStringList &keys, const QStringList &captions) {
            QString key;
            ShowChoices(message, keys, key, captions);
            return key;
        });
        database.SetMidnightShift(mainServices.INIFile()->ReadInteger("Learning", "Midnight shift", 0));
        QMainWindow mainWindow;
        mainWindow.setObjectName(QStringLiteral("QVMain"));
        mainWindow.setWindowTitle(QStringLiteral("Quorvalen"));
        mainWindow.resize(800, 600);
        SetMainForm(&mainWindow);
        SetMainFormFont(mainWindow.font());
        mainWindow.show();
        const int result = QApplication::exec();
        database.CloseDatabase();
        SleepServices().FreeSleepLog();
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error running Quorvalen"), &e);
        return 1;
    }
}
