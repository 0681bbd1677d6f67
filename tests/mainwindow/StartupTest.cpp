// The program's start, its first collection, the pick-list, the close and the
// forced exit, run for real in a temporary program folder.
#include "StartupFixture.h"

#include "components/media/PlayerPage.h"
#include "contents/Ancestors.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/Drives.h"
#include "core/files/FileBrowser.h"
#include "core/files/Files.h"
#include "core/InterfaceState.h"
#include "core/Shell.h"
#include "database/CollectionSettings.h"
#include "core/WindowMessages.h"
#include "elementwindow/LearningRules.h"
#include "database/elements/ItemInfo.h"
#include "mainwindow/help/QuestionOfDay.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/PickList.h"
#include "mainwindow/Translation.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "planning/PlanWindow.h"
#include "platform/web/WebBrowser.h"
#include "support/TestPrinters.h"
#include "support/Unprivileged.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Startup = StartupFixture;

TEST_F(Startup, AFirstStartCreatesTheIntroductoryCollectionWithoutAsking)
{
    Start();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n---\n").toStdString();
    EXPECT_TRUE(QFileInfo(ProgramPath("bin")).isDir());
    EXPECT_TRUE(QFileInfo(ProgramPath("systems/ABC of Quorvalen 18.kno")).isFile());
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(TMemIniFile(SettingsFile()).ReadString("Test", "Read-Only", ""), "0");
    // The first element under the menu, which now sits on the element window.
    EXPECT_EQ(DisplayedElement(), 1);
    EXPECT_EQ(Main()->TheMainMenu()->Holder(), StartupWindows().ElWind.data());
    EXPECT_TRUE(StartupWindows().ElWind->isVisible());
    EXPECT_TRUE(Main()->TimeUpdate->isActive());

    const QString collection = Db()->DatabasePath();
    Exit();
    const TMemIniFile settings(SettingsFile());
    // A fifth of the screen.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(settings.ReadInteger("Windows", "ChoiceX", 0), int(Round(0.2 * screen.width())));
    EXPECT_EQ(settings.ReadInteger("Windows", "ChoiceY", 0), int(Round(0.2 * screen.height())));
    EXPECT_EQ(settings.ReadInteger("Workload", "Width", 0), 758);
    EXPECT_EQ(settings.ReadString("Reading", "RTF filter", ""), "TWBASHrd");
    EXPECT_EQ(settings.ReadInteger("Application", "Font Size", 0), 12);
    EXPECT_EQ(settings.ReadString("Quorvalen", "Owner", ""), "User of Quorvalen");
    EXPECT_EQ(settings.ReadString("Termination", "Collection", ""), collection);
    // The closed collection is back on top of the pick-list: the next start opens it.
    EXPECT_EQ(LastOpenDatabaseName(settings), collection);
    EXPECT_TRUE(collection.endsWith("/systems/ABC of Quorvalen 18"));
}

TEST_F(Startup, TheCommandLineArgument)
{
    QFile text(CollectionPath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    QFile script(CollectionPath("run.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    struct Case {
        QString argument;
        QString answer;       // to the one question, if any
        QStringList opened;   // addresses given to the browser or the desktop
        QString message;      // part of the one box shown, if any
        bool halted;
        QString collection;   // opened instead, if any
    };
    const QString file = QUrl::fromLocalFile(CollectionPath("notes.txt")).toString();
    const QString program = QUrl::fromLocalFile(CollectionPath("run.sh")).toString();
    const Case cases[] = {
        {"HtTp://example.org/Page", "", {"http://example.org/Page"}, "", true, ""},
        {"https://example.org/", "", {"https://example.org/"}, "", true, ""},
        {file, "", {file}, "", true, ""},
        {program, "No", {}, "This file is a program or a script", true, ""},
        {"javascript:alert('http://x')", "", {}, "Cannot open this address", true, ""},
        {CollectionPath("Argument.kno"), "", {}, "", false, CollectionPath("Argument")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        Halts = 0;
        Messages.Texts.clear();
        Urls.Urls.clear();
        Launcher.Opened.clear();
        if (!c.answer.isEmpty())
            Messages.Answer(c.answer);
        Start(c.argument);
        QStringList opened;
        for (const QUrl &url : Urls.Urls + Launcher.Opened)
            opened << url.toString();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(Messages.Shown(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(Messages.Showed(c.message)) << Messages.Last().toStdString();
        }
        EXPECT_EQ(Halts, c.halted ? 1 : 0);
        EXPECT_EQ(Db()->Opened(), !c.collection.isEmpty());
        if (!c.collection.isEmpty()) {
            EXPECT_EQ(Db()->DatabasePath(), c.collection);
        }
        Free();
    }
    EXPECT_FALSE(QFile::exists(ProgramPath("systems/ABC of Quorvalen 18.kno")));
}

TEST_F(Startup, TheLastRunsFatalEndIsReportedOnce)
{
    WriteSettings("[Termination]\r\nError=1\r\nCollection=\r\n[Systems]\r\nSystem1=" + CollectionPath("Next").toUtf8()
                  + "\r\n");
    Start();
    ASSERT_GE(Messages.Shown(), 1);
    const QString report = Messages.Texts.first();
    EXPECT_TRUE(report.startsWith("There were problems with terminating the most recent session\r\n\r\nCollection: "
                                  "Unknown\r\nNext collection to open: "
                                  + CollectionPath("Next") + "\r\nError: Not recorded"))
        << report.toStdString();
    Exit();
    EXPECT_EQ(TMemIniFile(SettingsFile()).ReadString("Termination", "Error", ""), "0");

    Messages.Texts.clear();
    WriteSettings("[Termination]\r\nError=1\r\nMessage=Disk full | Retry\r\nCollection=/c/Geo\r\n");
    Start();
    ASSERT_GE(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Texts.first().contains("Collection: /c/Geo\r\n"));
    EXPECT_TRUE(Messages.Texts.first().contains("Error: Disk full | Retry"));
    Exit();
    Messages.Texts.clear();
    Start();
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Startup, ThePickListFollowsTheOpenCollection)
{
    QByteArray list = "[Systems]\r\n";
    for (int n = 0; n < 11; ++n)
        list += "System" + QByteArray::number(n + 1) + "=" + CollectionPath(QString(QChar(u'A' + n))).toUtf8() + "\r\n";
    WriteSettings(list);
    Start(CollectionPath("E.kno"));
    ASSERT_TRUE(Db()->Opened());
    const QString folder = Collections.path(); // shown in its own letter case
    QStringList expected;
    for (QChar c : QString("ABCDFGHIJK"))
        expected << CollectionPath(c);
    EXPECT_EQ(ReadPickList(TMemIniFile(SettingsFile())).mid(0, 10), expected);

    TMainMenu *menu = Main()->TheMainMenu();
    // At the beginner's level the pick-list is not shown.
    for (int n = 1; n <= 11; ++n)
        EXPECT_FALSE(menu->Item("MI" + QString::number(n))->isVisible()) << n;
    Main()->SetLevel(levBasic);
    EXPECT_EQ(menu->Item("MI3")->text(), " &3 C  [" + folder + "]");
    EXPECT_EQ(menu->Item("MI10")->text(), "1&0 K  [" + folder + "]");
    EXPECT_EQ(menu->Item("MI3")->statusTip(), "Open collection " + CollectionPath("C") + ".kno");
    EXPECT_TRUE(menu->Item("MI10")->isVisible());
    EXPECT_FALSE(menu->Item("MI11")->isVisible());
    EXPECT_FALSE(menu->Item("MIExit")->isVisible()); // shown from the middle level
    Main()->SetLevel(levMiddle);
    EXPECT_TRUE(menu->Item("MIExit")->isVisible());

    // Reopening the open collection does nothing.
    QString same = Db()->DatabasePath() + ".kno";
    EXPECT_FALSE(Main()->OpenNewDatabase(same, true));
    EXPECT_TRUE(Db()->Opened());

    Exit();
    expected.insert(4, CollectionPath("E"));
    expected.prepend(expected.takeAt(4));
    EXPECT_EQ(ReadPickList(TMemIniFile(SettingsFile())), expected);
}

TEST_F(Startup, APickListEntryInALongFolderShowsItsFolderFromTheRoot)
{
    const QString folder = Collections.filePath("Documents/Courses/Languages/German");
    ASSERT_GT(folder.size(), 33);
    WriteSettings("[Systems]\r\nSystem1=" + (folder + "/Deutsch").toUtf8() + "\r\n");
    Start(CollectionPath("Open.kno"));
    Main()->SetLevel(levBasic);
    QAction *item = Main()->TheMainMenu()->Item("MI1");
    ASSERT_TRUE(item->isVisible());
    // The folder is cut at its end: what is shown is its beginning, from the
    // root on.
    const QString caption = item->text();
    ASSERT_TRUE(caption.startsWith(" &1 Deutsch  [")) << caption.toStdString();
    ASSERT_TRUE(caption.endsWith(" ...]")) << caption.toStdString();
    const QString shown = caption.mid(14, caption.size() - 19);
    EXPECT_TRUE(shown.startsWith("/") && folder.startsWith(shown)) << caption.toStdString();
    EXPECT_GT(shown.size(), 16) << caption.toStdString();
    EXPECT_EQ(item->statusTip(), "Open collection " + folder + "/Deutsch.kno");
    Exit();
}

TEST_F(Startup, MissingPickListEntriesLeaveTheListAndTheNextOneOpens)
{
    Start(CollectionPath("Kept.kno"));
    Exit();
    WriteSettings("[Systems]\r\nSystem1=" + CollectionPath("Gone").toUtf8() + "\r\nSystem2="
                  + CollectionPath("Kept").toUtf8() + "\r\n");
    Start();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Kept"));
    EXPECT_TRUE(ReadPickList(TMemIniFile(SettingsFile())).join("").isEmpty());
    Exit();
}

TEST_F(Startup, AFailingEntryOfAReadOnlyListIsNotTriedAgain)
{
    Start(CollectionPath("Kept.kno"));
    Exit();
    const QByteArray settings = "[Systems]\r\nSystem1=" + CollectionPath("Gone").toUtf8() + "\r\nSystem2="
                                + CollectionPath("Kept").toUtf8() + "\r\n";
    WriteSettings(settings);
    QFile::setPermissions(SettingsFile(), QFile::ReadOwner | QFile::ReadGroup);
    Start();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Kept"));
    Main()->SetLevel(levProfessional);
    Exit();
    EXPECT_EQ(SettingsBytes(), settings); // a read-only settings file is left alone
}

TEST_F(Startup, AReadOnlyCollectionEndsTheProgram)
{
    Start(CollectionPath("Locked.kno"));
    ASSERT_TRUE(Db()->Opened());
    // The access mode, applied after every open and level change, finds the
    // file read-only.
    QFile::setPermissions(CollectionPath("Locked.kno"), QFile::ReadOwner | QFile::ReadGroup);
    Main()->SetLevel(levBasic);
    EXPECT_EQ(Messages.Last(), "Cannot open a read-only collection");
    EXPECT_EQ(Halts, 1);
    Free();

    // Opened read-only, it ends the program before it is open.
    Halts = 0;
    Start(CollectionPath("Locked.kno"));
    // The test's halt returns, so the start goes on after it; the message
    // that ends the program comes first.
    EXPECT_TRUE(Messages.Texts.contains("Cannot use collection in read only mode"))
        << Messages.Texts.join("\n---\n").toStdString();
    EXPECT_GE(Halts, 1);
}

TEST_F(Startup, ANewCollectionOverAnOldOneAsksToDeleteItsFileAndFolder)
{
    Start();
    const QString path = CollectionPath("Fresh.kno");
    ASSERT_TRUE(Main()->CreateNewCollection(path));
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Fresh"));
    EXPECT_EQ(Db()->GetTitle(1), "Fresh");
    const int added = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    ASSERT_GT(added, 1);

    // No to the first question leaves everything as it was.
    Messages.Answer("No");
    EXPECT_FALSE(Main()->CreateNewCollection(path));
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Delete collection?\r\n"));
    EXPECT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->ItemInfoSize(), added);

    Messages.Answer("Yes").Answer("No");
    EXPECT_FALSE(Main()->CreateNewCollection(path));
    EXPECT_EQ(Messages.Shown(), 3);
    EXPECT_TRUE(Messages.Last().startsWith("Are you sure you want to delete this folder:\r\n" + CollectionPath("Fresh")));
    EXPECT_TRUE(Db()->Opened());

    Messages.Answer("Yes").Answer("Yes");
    EXPECT_TRUE(Main()->CreateNewCollection(path));
    EXPECT_EQ(Messages.Shown(), 5);
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->ItemInfoSize(), 1);
    Exit();
}

TEST_F(Startup, ACollectionFileWithoutANameIsNeverDeleted)
{
    Start();
    QFile other(CollectionPath("other.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_FALSE(Main()->DeleteCollectionFiles(CollectionPath(".kno")));
    EXPECT_EQ(Messages.Last(), "Cannot delete a collection without a name: " + CollectionPath(".kno"));
    EXPECT_TRUE(QFile::exists(CollectionPath("other.txt")));
}

TEST_F(Startup, TheCloseCommitsClosesAndWritesTheSettings)
{
    CreateRunMutex();
    EXPECT_TRUE(RunMutexHeld());
    Start(CollectionPath("Closing.kno"));
    QSignalSpy closed(Main(), &TQVMain::Closed);
    ProgramSettings.AlertLength = 21;
    bool canClose = false;
    Main()->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_FALSE(Db()->Opened());
    EXPECT_FALSE(RunMutexHeld());
    EXPECT_EQ(LastOpenDatabaseName(TMemIniFile(SettingsFile())), CollectionPath("Closing"));
    // Nothing of the first table is written before the window is destroyed.
    EXPECT_FALSE(TMemIniFile(SettingsFile()).SectionExists("Interval alert"));
    Main()->FormClose();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(StartupWindows().ElWind.isNull());
    EXPECT_FALSE(Services().ElementWindow().Exists());
    Free();
    EXPECT_EQ(TMemIniFile(SettingsFile()).ReadInteger("Interval alert", "Length", 0), 21);
}

// A close that arrives while the element window flashes its feedback waits
// until the flashing is over: the window lives through its handler.
class TClosingFeedback : public TLearningFeedback {
public:
    QPointer<QWidget> Window;
    QList<bool> WindowAlive;
    void Flash(QWidget *) override {}
    void Pause(double) override
    {
        WindowAlive << !Window.isNull();
        if (WindowAlive.size() == 1)
            StartupWindows().QVMain->close();
    }
};

TEST_F(Startup, TheCloseWaitsForTheElementWindowsFeedback)
{
    Start(CollectionPath("Feedback.kno"));
    QSignalSpy closed(Main(), &TQVMain::Closed);
    TClosingFeedback feedback;
    feedback.Window = StartupWindows().ElWind;
    TLearningFeedback *old = SetLearningFeedback(&feedback);
    FlashWindowTimes(StartupWindows().ElWind, 3, true);
    SetLearningFeedback(old);
    EXPECT_EQ(feedback.WindowAlive, QList<bool>({true, true, true}));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(closed.wait(1000)) << "the close comes after the flashing";
    EXPECT_TRUE(StartupWindows().ElWind.isNull());
}

// The program's own flash pauses keep the program answering: a timer due
// during the flashing runs in a pause, and the close it asks for waits for the
// flashing to end, so the window flashed is still there for its last flash.
TEST_F(Startup, TheProgramsFlashPausesRunPendingEventsAndKeepTheWindow)
{
    Start(CollectionPath("OwnFeedback.kno"));
    QSignalSpy closed(Main(), &TQVMain::Closed);
    QPointer<QWidget> window = StartupWindows().ElWind;
    TLearningFeedback *old = SetLearningFeedback(nullptr);
    bool ran = false;
    QTimer::singleShot(0, Main(), [&ran] {
        ran = true;
        StartupWindows().QVMain->close();
    });
    FlashWindowTimes(window, 2, true);
    SetLearningFeedback(old);
    EXPECT_TRUE(ran) << "no event ran in the pauses";
    EXPECT_FALSE(window.isNull());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(closed.wait(1000)) << "the close comes after the flashing";
    EXPECT_TRUE(StartupWindows().ElWind.isNull());
}

// The web browser that Edit > Web import > Web browser opens goes with the
// program's windows at the close: its pages do not outlive the run, and the
// next run opens a browser of its own.
TEST_F(Startup, TheCloseFreesTheWebBrowser)
{
    Start(CollectionPath("Browsing.kno"));
    QAction *browser = StartupWindows().ElWind->findChild<QAction *>(QStringLiteral("MIWebBrowser"));
    ASSERT_TRUE(browser);
    browser->trigger();
    const QPointer<TWebBrowserWindow> first = WebBrowserWindow(false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Tabs->count(), 1);
    Exit();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(WebBrowserWindow(false));

    Start(CollectionPath("Browsing.kno"));
    EXPECT_FALSE(WebBrowserWindow(false));
    StartupWindows().ElWind->findChild<QAction *>(QStringLiteral("MIWebBrowser"))->trigger();
    ASSERT_TRUE(WebBrowserWindow(false));
    EXPECT_TRUE(WebBrowserWindow(false)->isVisible());
}

TEST_F(Startup, TheForcedExitWritesNothing)
{
    Start(CollectionPath("Halted.kno"));
    const QByteArray before = SettingsBytes();
    ASSERT_FALSE(before.isEmpty());
    OwnerName = "Changed in this run";
    Main()->SetLevel(levProfessional);
    Main()->HaltProgram();
    EXPECT_EQ(Halts, 1);
    EXPECT_TRUE(StartupWindows().ElWind.isNull());
    Free();
    EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(Startup, TheFirstElementIsTheDefaultOneOrTheRoot)
{
    Start(CollectionPath("Elements.kno"));
    const int kept = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int deleted = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    ASSERT_TRUE(Db()->DeleteNode(deleted));
    SettingsInForce.DefaultElement = kept;
    Main()->ShowFirstElement();
    EXPECT_EQ(DisplayedElement(), kept);
    SettingsInForce.DefaultElement = deleted;
    Main()->ShowFirstElement();
    EXPECT_EQ(DisplayedElement(), 1);
    SettingsInForce.DefaultElement = 1000;
    Main()->ShowFirstElement();
    EXPECT_EQ(DisplayedElement(), 1);
    Exit();
}

TEST_F(Startup, ClosingTheCollectionEmptiesTheAncestorsWindow)
{
    Start(CollectionPath("Ancestors.kno"));
    const int child = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    auto *ancestors = qobject_cast<TAncestors *>(StartupWindows().Ancestors.data());
    ASSERT_NE(ancestors, nullptr);
    ancestors->show();
    ancestors->ShowAncestors(child, false);
    ASSERT_GT(ancestors->ListBox1->count(), 1);
    Main()->CloseOldDatabase();
    EXPECT_EQ(ancestors->ListBox1->count(), 0);
    EXPECT_EQ(ancestors->DisplayedElement, 0);
}

TEST_F(Startup, TheRestartEntryRunsThisProgramAndGoesAtTheNextStart)
{
    Start(CollectionPath("Session.kno"));
    Main()->WriteRestartEntry();
    QFile entry(RestartEntryFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("Exec=" + DesktopExecFor(QCoreApplication::applicationFilePath())));
    entry.close();
    DeleteRestartEntry();
    EXPECT_FALSE(QFile::exists(RestartEntryFile()));
    Exit();
}

// With the plan in view, the program's close takes the plan away first and
// the program stays; Hide hides the plan with the program, and a close after
// the return takes the hidden plan with the program.
TEST_F(Startup, TheCloseAndHideTakeAnOpenPlanFirst)
{
    Start(CollectionPath("Planned.kno"));
    QSignalSpy closed(Main(), &TQVMain::Closed);
    auto item = [this](const char *name) { Main()->TheMainMenu()->Item(QLatin1String(name))->trigger(); };
    item("MIPlan");
    ASSERT_FALSE(PlanDlg.isNull());
    ASSERT_TRUE(PlanDlg->isVisible());
    item("MIExit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(PlanDlg.isNull());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(Db()->Opened());

    item("MIPlan");
    ASSERT_FALSE(PlanDlg.isNull());
    item("MIHideQuorvalen");
    EXPECT_FALSE(PlanDlg->isVisible());
    auto *tray = Main()->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon1"));
    ASSERT_NE(tray, nullptr);
    // (Without a notification area the element window waits minimised.)
    EXPECT_EQ(tray->isVisible(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(tray->toolTip(), "Planned (Quorvalen)");
    // The balloon that an alarm shows while the program is hidden.
    EXPECT_EQ(tray->property("BalloonTitle").toString(), "Alarm sounded in Quorvalen");
    EXPECT_EQ(tray->property("BalloonHint").toString(), "Click Quorvalen tray icon to reactivate Quorvalen");
    PostWindowMessage(Main(), WM_QV_RESTOREFROMTRAY);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray->isVisible());

    item("MIExit");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(Db()->Opened());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(PlanDlg.isNull());
    Free();
}

} // namespace

namespace {

TEST_F(Startup, PostedMessagesReachTheirHandlers)
{
    Start(CollectionPath("Messages.kno"));
    QWidget *elementWindow = StartupWindows().ElWind;
    PostWindowMessage(Main(), WM_QV_SETLEVEL, levMiddle);
    QCoreApplication::processEvents();
    EXPECT_EQ(QuorvalenLevel(), levMiddle);
    EXPECT_TRUE(Main()->TheMainMenu()->Item("MIExit")->isVisible());

    // Hidden (without a notification area the element window waits
    // minimised), then back at the message of another copy of the program.
    Main()->HideToTray();
    EXPECT_FALSE(StartupWindows().Stats->isVisible());
    EXPECT_TRUE(elementWindow->isMinimized() || !elementWindow->isVisible());
    PostWindowMessage(Main(), WM_QV_RESTOREFROMTRAY);
    QCoreApplication::processEvents();
    EXPECT_TRUE(elementWindow->isVisible());
    EXPECT_FALSE(elementWindow->isMinimized());
    Exit();
}

TEST_F(Startup, TheDateWarningAfterTenDaysAway)
{
    Start(CollectionPath("Dates.kno"));
    struct Case {
        double daysAway;
        bool simplified;
        QString firstLine; // empty: no warning
        QString answer;
        int halts;
    };
    const Case cases[] = {
        {9, false, "", "", 0},
        {11, false, "Warning! This collection has not been used for 11 days!", "Yes", 0},
        {11, true, "", "", 0},
        {-11.0 / 24, false, "", "", 0},
        // Last: the program ends (which frees the element window).
        {-13.0 / 24, false, "Warning! Date changed in the system!", "No", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.daysAway);
        Halts = 0;
        Messages.Texts.clear();
        if (!c.answer.isEmpty())
            Messages.Answer(c.answer);
        // The simplified interface: a translated one below the middle level.
        ProgramSettings.LocalizationName = c.simplified ? "Deutsch" : "None";
        SetQuorvalenLevel(c.simplified ? levBasic : levMiddle);
        Db()->KNOFileDate = Now() - c.daysAway;
        Main()->CompareDates();
        QCoreApplication::processEvents();
        if (c.firstLine.isEmpty()) {
            EXPECT_EQ(Messages.Shown(), 0);
        } else {
            ASSERT_EQ(Messages.Shown(), 1);
            EXPECT_TRUE(Messages.Last().startsWith(c.firstLine)) << Messages.Last().toStdString();
            EXPECT_TRUE(Messages.Last().endsWith("\r\nContinue?"));
        }
        EXPECT_EQ(Halts, c.halts);
    }
}

} // namespace

namespace {

TEST_F(Startup, AnIntroductoryCollectionThatCannotBeMadeOffersToQuit)
{
    // A file where the systems folder should be: the introductory collection
    // cannot be made. Yes to the quit question, No to any other.
    QFile blocker(ProgramPath("systems"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList texts;
    const TModalHandler previous = SetModalHandler([&texts](QDialog *d) {
        const QString text = d->findChild<QLabel *>("MsgLabel")->text();
        texts << text;
        d->findChild<QAbstractButton *>(text.endsWith("Quit Quorvalen?") ? "Yes" : "No")->click();
        return d->result();
    });
    Start();
    SetModalHandler(previous);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith("Cannot open default collection\r\nCollection: ")) << texts.join("\n--\n").toStdString();
    EXPECT_EQ(Halts, 1);
    EXPECT_FALSE(Db()->Opened());
}

} // namespace

namespace {

// Every entry below a folder (links not followed) with its size and time of
// change, to see that a folder was left as it was.
QMap<QString, QString> Listing(const QString &folder)
{
    QMap<QString, QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.insert(entry.filePath().mid(folder.size() + 1),
                       entry.isDir() ? QStringLiteral("folder")
                                     : QString::number(entry.size()) + u' '
                                           + QString::number(entry.lastModified().toMSecsSinceEpoch()));
    }
    return entries;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program started as a new user starts it: the user's data and config
// folders are fresh temporary folders, and the program folder follows them.
// The shipped folder is the executable's unless a test ships files of its
// own.
class StartupInUserFolders : public StartupFixture {
protected:
    StartupInUserFolders() : FOldData(qgetenv("XDG_DATA_HOME")), FOldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(Data.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
        SetProgramFolder(QString());
        SetShippedFolder(QString());
    }
    ~StartupInUserFolders() override
    {
        Free();
        FreeAlarmIniFile();
        SetShippedFolder(QString());
        qputenv("XDG_DATA_HOME", FOldData);
        qputenv("XDG_CONFIG_HOME", FOldConfig);
    }
    // Started as the program's entry starts it: its files first, then the
    // windows.
    void StartAsTheProgram()
    {
        InitializeFiles();
        Start();
    }
    // The question of the day shown at the next start, answered with Close.
    void ReadTheQuestionOfTheDay(QString &question)
    {
        Messages.Answer(
            [&question](QDialog *d) {
                if (auto *qod = dynamic_cast<TQODDlg *>(d))
                    question = qod->Question->toPlainText();
            },
            "CloseBtn");
    }
    QAction *Item(const char *name) const
    {
        QAction *item = Main()->TheMainMenu()->Item(QLatin1String(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // A new question of the open collection learnt with the Learn button and
    // the keys.
    void LearnANewQuestion()
    {
        const int item = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
        GiveTexts(item, {"Capital of Norway?", "Oslo"});
        Db()->Pending->Add(item, Unique);
        QWidget *form = StartupWindows().ElWind;
        auto *learn = form->findChild<QAbstractButton *>("Learn");
        ASSERT_TRUE(learn && learn->isVisible());
        QTest::mouseClick(learn, Qt::LeftButton);
        ASSERT_EQ(DisplayedElement(), item);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_4, Qt::Key_Return})
            QTest::keyClick(form, key);
        TItemInfo record;
        Db()->GetItemInfo(item, record);
        EXPECT_EQ(record.Repetitions, 1);
    }
    // Runs under the old rule, when the program folder was the executable's
    // (here old stands for it): the program makes the named collections there
    // one after the other, the last one is open at the exit, and the owner's
    // name is put in the settings. The program folder is the user's again
    // afterwards.
    void RunInTheOldPlace(const QTemporaryDir &old, const QStringList &collections)
    {
        SetProgramFolder(old.path());
        SetShippedFolder(old.path());
        for (const QString &name : collections) {
            Start(old.filePath("systems/" + name + ".kno"));
            ASSERT_TRUE(Db()->Opened());
            Exit();
        }
        TMemIniFile settings(old.filePath("bin/quorvalen.ini"));
        settings.WriteString("Quorvalen", "Owner", "Old owner");
        settings.UpdateFile();
        SetProgramFolder(QString());
    }

    QTemporaryDir Data, Config;

private:
    QByteArray FOldData, FOldConfig;
};

TEST_F(StartupInUserFolders, ASessionWithANewCollectionAndLearningWritesNothingBesideTheExecutable)
{
    const QString beside = ShippedFolder();
    ASSERT_EQ(beside, QCoreApplication::applicationDirPath());
    const auto before = Listing(beside);

    StartAsTheProgram();
    ASSERT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(ProgramFolder(), Data.path() + "/quorvalen");
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/ABC of Quorvalen 18"));

    // File > New collection proposes the user's systems folder.
    QString proposed;
    Messages.Answer(
        [&proposed](QDialog *d) {
            auto *browser = static_cast<TFileBrowser *>(d);
            proposed = QDir::cleanPath(browser->TheStartPath);
            browser->FileNameEdit->setText(proposed + "/Mine.kno");
        },
        "OK");
    Main()->TheMainMenu()->Open("MIFile");
    Item("MINew")->trigger();
    EXPECT_EQ(proposed, ProgramPath("systems"));
    ASSERT_TRUE(Db()->Opened());
    ASSERT_EQ(Db()->DatabasePath(), ProgramPath("systems/Mine"));

    LearnANewQuestion();
    Exit();

    EXPECT_EQ(Listing(beside), before);
    EXPECT_EQ(LastOpenDatabaseName(TMemIniFile(ProgramPath("bin/quorvalen.ini"))), ProgramPath("systems/Mine"));
    EXPECT_TRUE(QFileInfo(ProgramPath("systems/Mine.Kno")).isFile());
}

TEST_F(StartupInUserFolders, TheProgramRunsFromAFolderItCannotWriteTo)
{
    if (RanAsUnprivilegedUser())
        return;
    if (::access(QFile::encodeName(ShippedFolder()).constData(), W_OK) == 0)
        GTEST_SKIP() << "this user may write beside the executable";
    StartAsTheProgram();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/ABC of Quorvalen 18"));
    Exit();
    EXPECT_TRUE(QFileInfo(ProgramPath("bin/quorvalen.ini")).isFile());
}

TEST_F(StartupInUserFolders, TheShippedFilesAreReadFromBesideTheExecutableUntilTheUserHasCopies)
{
    // The introductory collection as the program ships it: made by the
    // program in the shipped folder, with a title of its own; beside it a
    // question of the day and a translation.
    QTemporaryDir shipped;
    SetProgramFolder(shipped.path());
    SetShippedFolder(shipped.path());
    Start();
    ASSERT_TRUE(Db()->Opened());
    Db()->SetTitle(1, "Shipped introduction");
    Exit();
    QDir(shipped.filePath("bin")).removeRecursively();
    WriteFile(shipped.filePath("bin/tips.txt"), "Q: Shipped question\r\nA: Shipped answer\r\n");
    WriteFile(shipped.filePath("translat/MAGYAR.tra"), "[Translation]\r\n");
    WriteFile(shipped.filePath("phonetic/IPA1.ptr"), "");
    WriteFile(shipped.filePath("phonetic/IPA2.ptr"), "");
    SetProgramFolder(QString());
    const auto shippedBefore = Listing(shipped.path());

    QString question;
    ReadTheQuestionOfTheDay(question);
    StartAsTheProgram();
    ASSERT_TRUE(Db()->Opened()) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/ABC of Quorvalen 18"));
    EXPECT_EQ(Db()->GetTitle(1), "Shipped introduction");
    EXPECT_EQ(question, "Shipped question");
    QStringList languages, phonetics;
    Messages.Answer(
        [&](QDialog *d) {
            for (auto [name, list] : {std::pair{"LocalizationCombo", &languages}, std::pair{"PhoneticCombo", &phonetics}})
                if (auto *combo = d->findChild<QComboBox *>(QLatin1String(name)))
                    for (int i = 0; i < combo->count(); ++i)
                        *list << combo->itemText(i);
        },
        "CancelBtn");
    Main()->TheMainMenu()->Open("MITools");
    Item("MIOptions")->trigger();
    EXPECT_TRUE(languages.contains("MAGYAR")) << languages.join(' ').toStdString();
    EXPECT_TRUE(phonetics.contains("IPA")) << phonetics.join(' ').toStdString();
    Exit();
    EXPECT_EQ(Listing(shipped.path()), shippedBefore) << "the shipped folder is only read";

    // The question window moved the questions on in the user's own copy; the
    // next start reads that.
    ASSERT_TRUE(QFileInfo(ProgramPath("bin/tips.txt")).isFile());
    WriteFile(ProgramPath("bin/tips.txt"), "Q: Own question\r\nA: Own answer\r\n");
    ReadTheQuestionOfTheDay(question);
    StartAsTheProgram();
    EXPECT_EQ(question, "Own question");
    Exit();
}

// The variable that tells the test run as the unprivileged user where root
// put the program's shipped files.
constexpr char RootsShippedFolderVariable[] = "QV_TEST_ROOTS_SHIPPED_FOLDER";

// Installed by a package, the folder beside the executable and the files
// shipped in it are root's (0755 and 0644). A learner's start reads the
// question of the day, the video player's page, the style sheet and a
// translation from there with no message, and the changes (the questions
// moved on) go to the learner's own copies: nothing is written beside the
// executable.
TEST_F(StartupInUserFolders, TheShippedFilesOfAPackageAreReadByALearnerWhoMayNotWriteThem)
{
    const QByteArray tips = "Q: Wie heißt die Hauptstadt Islands?\r\nA: Reykjavík\r\n";
    const QByteArray player = "<html><body><p>Shipped player zzzYT-IDzzz</p>\r\n"
                              "<input value=\"0:00:00\" id=\"startvideoat\"></body></html>\r\n";
    const QByteArray style = ".Cloze {BACKGROUND-COLOR: #FFFF00; COLOR: teal;}\r\n";
    // Root makes them before the test runs again as the unprivileged user.
    std::unique_ptr<QTemporaryDir> roots;
    if (::geteuid() == 0) {
        roots = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(roots->isValid());
        WriteFile(roots->filePath("bin/tips.txt"), tips);
        WriteFile(roots->filePath("bin/YouTube.htm"), player);
        WriteFile(roots->filePath("bin/quorvalen.css"), style);
        WriteFile(roots->filePath("translat/MAGYAR.tra"), "[Translation]\r\nFile=F\xC3\xA1jl\r\nLearn=Tanul\xC3\xA1s\r\n");
        QDirIterator all(roots->path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QFileInfo entry(all.next());
            ASSERT_EQ(::chmod(QFile::encodeName(entry.filePath()).constData(), entry.isDir() ? 0755 : 0644), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(roots->path()).constData(), 0755), 0);
        qputenv(RootsShippedFolderVariable, QFile::encodeName(roots->path()));
    }
    const bool ran = RanAsUnprivilegedUser();
    if (roots)
        qunsetenv(RootsShippedFolderVariable);
    if (ran)
        return;
    const QString shipped = QFile::decodeName(qgetenv(RootsShippedFolderVariable));
    if (shipped.isEmpty())
        GTEST_SKIP() << "only root makes a shipped folder of another user";
    ASSERT_NE(QFileInfo(shipped + "/bin/tips.txt").ownerId(), ::geteuid());
    ASSERT_NE(::access(QFile::encodeName(shipped + "/bin").constData(), W_OK), 0);
    SetShippedFolder(shipped);
    const auto shippedBefore = Listing(shipped);

    QString question;
    ReadTheQuestionOfTheDay(question);
    StartAsTheProgram();
    ASSERT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(question, QString::fromUtf8("Wie heißt die Hauptstadt Islands?"));
    EXPECT_EQ(YouTubePlayerPage(), QString::fromLatin1(player));
    EXPECT_EQ(FileBytes(ProgramPath("bin/quorvalen.css")), style);
    // Tools > Options: the shipped language is offered and taken.
    Messages.Answer(
        [](QDialog *d) {
            auto *languages = d->findChild<QComboBox *>("LocalizationCombo");
            ASSERT_NE(languages, nullptr);
            languages->setCurrentText("MAGYAR");
        },
        "OKBtn");
    Main()->TheMainMenu()->Open("MITools");
    Item("MIOptions")->trigger();
    EXPECT_EQ(TranslatedText(0), QString::fromUtf8("Fájl"));
    EXPECT_EQ(TranslatedText(19), QString::fromUtf8("Tanulás"));
    // The question of the day and the options, and no other box.
    EXPECT_EQ(Messages.Shown(), 2) << Messages.Texts.join("\n---\n").toStdString();
    Exit();
    EXPECT_EQ(Listing(shipped), shippedBefore) << "nothing is written beside the executable";
    // The question window moved the question on in the learner's own copy.
    EXPECT_EQ(FileBytes(ProgramPath("bin/tips.txt")), "q: Wie heißt die Hauptstadt Islands?\r\na: Reykjavík\r\n \r\n");
}

TEST_F(StartupInUserFolders, SettingsAndCollectionsOfTheOldPlaceAreTakenOverOnce)
{
    // A run under the old rule: the program folder was the executable's.
    QTemporaryDir old;
    SetProgramFolder(old.path());
    SetShippedFolder(old.path());
    Start(old.filePath("systems/Mine.kno"));
    ASSERT_TRUE(Db()->Opened());
    const int kept = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    Db()->SetTitle(kept, "Kept");
    Exit();
    const QString oldSettings = old.filePath("bin/quorvalen.ini");
    {
        TMemIniFile settings(oldSettings);
        settings.WriteString("Quorvalen", "Owner", "Old owner");
        settings.UpdateFile();
    }
    SetProgramFolder(QString());
    const auto oldBefore = Listing(old.path());

    StartAsTheProgram();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/Mine"));
    EXPECT_EQ(Db()->GetTitle(kept), "Kept");
    EXPECT_EQ(OwnerName, "Old owner");
    Exit();
    EXPECT_EQ(Listing(old.path()), oldBefore) << "the old place keeps everything and gets nothing";

    // The next start finds them in the new place and takes nothing again.
    {
        TMemIniFile settings(oldSettings);
        settings.WriteString("Quorvalen", "Owner", "Changed in the old place");
        settings.UpdateFile();
    }
    StartAsTheProgram();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/Mine"));
    EXPECT_EQ(Db()->GetTitle(kept), "Kept");
    EXPECT_EQ(OwnerName, "Old owner");
    Exit();
}

TEST_F(StartupInUserFolders, ATakeOverStoppedByAnUnreadableFileIsFinishedByALaterStart)
{
    if (RanAsUnprivilegedUser())
        return;
    QTemporaryDir old;
    RunInTheOldPlace(old, {"Mine"});
    // An INI file of the old bin folder that names the collection.
    WriteFile(old.filePath("bin/places.ini"),
              "[Places]\r\nMine=" + QFile::encodeName(old.filePath("systems/Mine")) + "\r\n");
    // An earlier run under sudo left a file of the collection unreadable.
    const QString blocked = old.filePath("systems/Mine/info/ElementInfo.dat");
    ASSERT_TRUE(QFileInfo(blocked).isFile());
    ASSERT_TRUE(QFile::setPermissions(blocked, QFileDevice::Permissions()));
    const auto oldBefore = Listing(old.path());

    // This start tells where the collection stays and works in the user's
    // folder, with settings of its own.
    StartAsTheProgram();
    ASSERT_EQ(Messages.Shown(), 1) << Messages.Texts.join("\n---\n").toStdString();
    const QString told = Messages.Last();
    EXPECT_TRUE(told.startsWith("Cannot copy the program's files from their old place")) << told.toStdString();
    EXPECT_TRUE(told.contains("Not copied: " + blocked)) << told.toStdString();
    EXPECT_TRUE(told.contains(old.filePath("systems/Mine.kno"))) << told.toStdString();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/ABC of Quorvalen 18"));
    EXPECT_NE(OwnerName, "Old owner");
    LearnANewQuestion();
    Exit();
    EXPECT_EQ(Listing(old.path()), oldBefore) << "nothing is written beside the executable";
    const TMemIniFile interim(ProgramPath("bin/quorvalen.ini"));
    EXPECT_NE(interim.ReadString("Quorvalen", "Owner", ""), "Old owner");
    EXPECT_FALSE(QFileInfo::exists(ProgramPath("systems/Mine.kno")));
    EXPECT_FALSE(QFileInfo::exists(ProgramPath(TakeOverMark)));

    // Readable again: the next start finishes the take over.
    ASSERT_TRUE(QFile::setPermissions(blocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Messages.Texts.clear();
    StartAsTheProgram();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n---\n").toStdString();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/Mine"));
    EXPECT_EQ(OwnerName, "Old owner");
    Exit();
    EXPECT_EQ(TMemIniFile(ProgramPath("bin/places.ini")).ReadString("Places", "Mine", ""), ProgramPath("systems/Mine"));
    EXPECT_EQ(LastOpenDatabaseName(TMemIniFile(ProgramPath("bin/quorvalen.ini"))), ProgramPath("systems/Mine"));
    EXPECT_TRUE(QFileInfo::exists(ProgramPath(TakeOverMark)));
    EXPECT_EQ(Listing(old.path()), oldBefore);
}

TEST_F(StartupInUserFolders, ACollectionWhoseNameTheUserHasStaysWholeInTheOldPlace)
{
    QTemporaryDir old;
    RunInTheOldPlace(old, {"Other", "Mine"});
    WriteFile(ProgramPath("systems/Other.kno"), "the user's own");
    const auto oldBefore = Listing(old.path());

    StartAsTheProgram();
    ASSERT_EQ(Messages.Shown(), 1) << Messages.Texts.join("\n---\n").toStdString();
    EXPECT_TRUE(Messages.Last().contains(old.filePath("systems/Other.kno"))) << Messages.Last().toStdString();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), ProgramPath("systems/Mine"));
    Exit();
    EXPECT_EQ(Listing(old.path()), oldBefore);
    EXPECT_EQ(Listing(ProgramPath("systems")).keys().filter(QRegularExpression("^Other")), QStringList{"Other.kno"});
    QFile own(ProgramPath("systems/Other.kno"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "the user's own");
    EXPECT_TRUE(QFileInfo::exists(ProgramPath(TakeOverMark)));
}

} // namespace
