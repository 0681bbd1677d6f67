#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/dialogs/CommanderDlg.h"

#include "contents/Ancestors.h"
#include "contents/Contents.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Background.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/SessionEnd.h"
#include "mainwindow/StatusBar.h"
#include "statistics/Stats.h"
#include "core/InterfaceState.h"
#include "platform/web/WebBrowser.h"
#include "platform/widgets/ScreenPlacement.h"

#include <QApplication>

TStartupWindows &StartupWindows()
{
    static TStartupWindows windows;
    return windows;
}

void CreateStartupWindows(TAboutBox *aboutBox)
{
    TStartupWindows &w = StartupWindows();
    // Every window of the run opens inside the screen.
    KeepWindowsOnScreen();
    w.QVMain = new TQVMain(aboutBox);
    w.Contents = new TContents;
    // The statistics and the element data window wait unshown (not
    // minimised, which a task bar would list) until the learner or a layout
    // shows them.
    auto *stats = new TStats;
    stats->SetStandardBounds(2 * SystemMetrics.CaptionHeight, 2 * SystemMetrics.CaptionHeight);
    w.Stats = stats;
    w.Back = new TBack;
    w.Ancestors = new TAncestors;
    w.StatBar = new TStatBar;
    w.ElWind = new TElWindForm;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(w.QVMain->windowIcon());
    w.ElDataWind = new TElDataWind;
    w.CommanderDlg = new TCommanderDlg(w.QVMain);
}

void FreeElementWindow()
{
    TStartupWindows &w = StartupWindows();
    delete w.ElWind.data();
    w.ElWind = nullptr;
}

void FreeStartupWindows()
{
    TStartupWindows &w = StartupWindows();
    FreeElementWindow();
    // The web browser is a window of the program too: its pages go before
    // the web engine does, and the next run opens a browser of its own.
    delete WebBrowserWindow(false);
    for (QPointer<QWidget> *window : {&w.CommanderDlg, &w.ElDataWind, &w.StatBar, &w.Ancestors, &w.Back, &w.Stats,
                                       &w.Contents}) {
        delete window->data();
        *window = nullptr;
    }
    delete w.QVMain.data();
    w.QVMain = nullptr;
    // What closing left to be freed once its event was over (the main menu).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void StartWindows(const QString &argument, TAboutBox *aboutBox)
{
    CreateStartupWindows(aboutBox);
    TQVMain *mainWindow = StartupWindows().QVMain;
    // The main window's close has decided already: the loop ends without
    // asking the other windows (a quit would, and the contents window, which
    // only minimizes when it is closed, would keep the program running).
    QObject::connect(
        mainWindow, &TQVMain::Closed, QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    mainWindow->OnEntry(argument);
}

int RunWindows()
{
    MainLoopStarts();
    const int result = QCoreApplication::exec();
    FreeStartupWindows();
    return result;
}
