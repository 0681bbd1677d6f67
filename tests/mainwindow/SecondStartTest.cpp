// A start of the program while another running copy holds the learner's
// collection: the rule that decides what the start does, and the start itself
// against a real running copy in a process of its own.
#include "ProgramCopy.h"
#include "StartupFixture.h"

#include "core/Shell.h"
#include "core/WindowMessages.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/PickList.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/RestoreChannel.h"
#include "mainwindow/startup/SecondStart.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/TestPrinters.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The one box shown told that the collection is in use.
bool ToldInUse(const QStringList &texts, const QString &collection)
{
    return texts.size() == 1
           && texts[0].startsWith("Access denied!\r\nThis collection has already been locked for use: \r\n"
                                  + collection + ".kno\r\n");
}

// ---- The rule ----

// Collections in a folder, some held as a running copy holds its collection
// (the file locked through a descriptor of its own), some of those with the
// copy's restore channel.
class SecondStartRule : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TMemIniFile Settings{Dir.filePath("quorvalen.ini")};
    std::map<QString, std::unique_ptr<TFileStream>> Held;
    std::map<QString, std::unique_ptr<TRestoreChannel>> Channels;
    std::map<QString, int> Restores;

    SecondStartRule()
    {
        for (const char *name : {"Course", "Notes", "Spare"}) {
            QFile file(Dir.filePath(QString::fromLatin1(name) + ".kno"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("collection");
        }
    }
    QString Path(const QString &name) const { return Dir.filePath(name); }
    void Hold(const QString &name, bool answering)
    {
        Held[name] = std::make_unique<TFileStream>(Path(name) + ".kno", fmOpenReadWrite | fmShareExclusive);
        if (!answering)
            return;
        Channels[name] = std::make_unique<TRestoreChannel>([this, name] { ++Restores[name]; });
        ASSERT_TRUE(Channels[name]->Listen(Path(name)));
    }
    void Release()
    {
        Channels.clear();
        Held.clear();
        Restores.clear();
    }
};

TEST_F(SecondStartRule, AHeldCollectionGoesToItsRunningCopyOrIsToldInUse)
{
    struct Case {
        const char *what;
        QString argument;   // a name in the folder, with its extension; empty for none
        QString last;       // the collection last opened, as the settings record it
        QStringList list;   // the pick-list
        QStringList held;   // held by running copies
        QStringList answer; // of those, the copies that answer on their channel
        TStartAction action;
        QString collection; // what the start asked for, when held
    };
    const Case cases[] = {
        {"the argument's collection, held by nobody", "Course.kno", "", {}, {}, {}, TStartAction::Open, ""},
        {"the argument's collection, held by a copy that answers", "Course.kno", "", {}, {"Course"}, {"Course"},
         TStartAction::SwitchToRunningCopy, "Course"},
        {"the argument's collection, in another letter case and without extension", "COURSE", "", {}, {"Course"},
         {"Course"}, TStartAction::SwitchToRunningCopy, "Course"},
        {"the argument's collection, held by a copy that does not answer", "Course.kno", "", {}, {"Course"}, {},
         TStartAction::TellCollectionInUse, "Course"},
        {"another collection than the held one", "Notes.kno", "Course", {}, {"Course"}, {"Course"},
         TStartAction::Open, ""},
        {"no argument: the last opened collection is held (and so off the pick-list)", "", "Course", {"Notes"},
         {"Course"}, {"Course"}, TStartAction::SwitchToRunningCopy, "Course"},
        {"no argument: the last opened collection is held, its copy does not answer", "", "Course", {"Notes"},
         {"Course"}, {}, TStartAction::TellCollectionInUse, "Course"},
        {"no argument: nothing held", "", "Course", {"Course", "Notes"}, {}, {}, TStartAction::Open, ""},
        {"no argument: the first entry that exists is held", "", "Spare", {"Gone", "Notes", "Course"}, {"Notes"},
         {"Notes"}, TStartAction::SwitchToRunningCopy, "Notes"},
        {"no argument: only an entry after the first is held", "", "Course", {"Course", "Notes"}, {"Notes"},
         {"Notes"}, TStartAction::Open, ""},
        {"no argument and no list: the introductory collection opens", "", "", {}, {"Course"}, {"Course"},
         TStartAction::Open, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings.EraseSection("Systems");
        for (int n = 0; n < c.list.size(); ++n)
            Settings.WriteString("Systems", "System" + QString::number(n + 1), Path(c.list[n]));
        Settings.WriteString("Termination", "Collection", c.last.isEmpty() ? QString() : Path(c.last));
        for (const QString &name : c.held)
            Hold(name, c.answer.contains(name));

        const TStartDecision decision = DecideStart(c.argument.isEmpty() ? QString() : Path(c.argument), Settings);
        EXPECT_EQ(decision.Action, c.action);
        EXPECT_EQ(decision.Collection, c.collection.isEmpty() ? QString() : Path(c.collection));
        // The copy that took the request hears it once; no other copy hears
        // anything.
        if (c.action == TStartAction::SwitchToRunningCopy) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return Restores[c.collection] == 1; }, 10000));
        } else {
            QTest::qWait(100);
        }
        for (const auto &[name, restores] : Restores)
            EXPECT_EQ(restores, name == c.collection && c.action == TStartAction::SwitchToRunningCopy ? 1 : 0)
                << name.toStdString();
        Release();
    }
}

// ---- The start against a running copy ----

// The running copy is this test program started again with only the running
// test selected: there the test's body gives way to ServedAsRunningCopy,
// which runs the program for real in the folders of the fixture that started
// it, on the collection it is given (none: the most recent one), hidden to the
// notification area. On its output it says "copy: opened <collection>" and
// "copy: ready"; "copy: restored" once its element window is back; and when
// the control file appears, it closes as the Exit command closes it and says
// "copy: closed <times brought forward>".
constexpr char CopyArgument[] = "QV_TEST_RUNNING_COPY";
constexpr char CopyFolders[] = "QV_TEST_RUNNING_COPY_FOLDERS";
constexpr char CopyWithoutChannel[] = "QV_TEST_RUNNING_COPY_WITHOUT_CHANNEL";

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Counts the requests to come forward that reach the main window.
class TRestoreCount : public QObject {
public:
    explicit TRestoreCount(QObject *window) : FWindow(window) { window->installEventFilter(this); }
    int Count = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow && event->type() == QEvent::Type(QEvent::User + WM_QV_RESTOREFROMTRAY))
            ++Count;
        return false;
    }

private:
    QPointer<QObject> FWindow;
};

// The running copy: holds Control before the process starts.
struct TCopyControl {
    QTemporaryDir Control;
};

class TRunningCopy : private TCopyControl, public TTestInAProcess {
public:
    // Starts the copy on the argument (empty: no argument) in the folders
    // (program, user data, autostart); withoutChannel makes it a copy that
    // cannot be reached.
    TRunningCopy(const QString &argument, const QStringList &folders, bool withoutChannel = false)
        : TTestInAProcess(environment(Control, argument, folders, withoutChannel))
    {
    }
    // Closes the copy; the times it was brought forward, -1 when it did not
    // close in order.
    int Close()
    {
        QFile control(Control.filePath("close"));
        if (!control.open(QIODevice::WriteOnly))
            return -1;
        control.close();
        if (!EndedNormally())
            return -1;
        const qsizetype at = Output.indexOf("copy: closed ");
        if (at < 0)
            return -1;
        const QByteArray count = Output.mid(at + 13, Output.indexOf('\n', at) - at - 13);
        bool ok = false;
        const int n = count.toInt(&ok);
        return ok ? n : -1;
    }

private:
    static QProcessEnvironment environment(const QTemporaryDir &control, const QString &argument,
                                           const QStringList &folders, bool withoutChannel)
    {
        QProcessEnvironment added;
        added.insert(QString::fromLatin1(CopyArgument), argument.isEmpty() ? QStringLiteral("-") : argument);
        added.insert(QString::fromLatin1(CopyFolders),
                     (folders + QStringList{control.filePath("close")}).join(QLatin1Char('\n')));
        if (withoutChannel)
            added.insert(QString::fromLatin1(CopyWithoutChannel), QStringLiteral("1"));
        return added;
    }
};

class SecondStart : public StartupFixture {
protected:
    QStringList Folders() const { return {Program.path(), Xdg.path(), Autostart.path()}; }

    // True in the running copy's process, once it has served as the running
    // copy (the test's body is not run there).
    bool ServedAsRunningCopy()
    {
        const QString argument = qEnvironmentVariable(CopyArgument);
        if (argument.isEmpty())
            return false;
        const QStringList folders = qEnvironmentVariable(CopyFolders).split(QLatin1Char('\n'));
        EXPECT_EQ(folders.size(), 4);
        if (folders.size() != 4)
            return true;
        SetProgramFolder(folders[0]);
        SetXdgDataFolder(folders[1]);
        SetAutostartFolder(folders[2]);
        Start(argument == QLatin1String("-") ? QString() : argument);
        EXPECT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join("\n--\n").toStdString();
        if (!Db() || !Db()->Opened())
            return true;
        say("copy: opened " + Db()->DatabasePath().toUtf8());
        if (qEnvironmentVariableIsSet(CopyWithoutChannel))
            Main()->findChild<TRestoreChannel *>()->Close();
        TRestoreCount restores(Main());
        Main()->HideToTray();
        QWidget *elementWindow = StartupWindows().ElWind;
        say("copy: ready");
        bool restored = false;
        while (!QFile::exists(folders[3])) {
            QTest::qWait(20);
            if (!restored && elementWindow->isVisible() && !elementWindow->isMinimized()) {
                restored = true;
                say("copy: restored");
            }
        }
        Exit();
        say("copy: closed " + QByteArray::number(restores.Count));
        return true;
    }
};

TEST_F(SecondStart, ASecondStartLeavesTheLearnersCollectionToTheRunningCopy)
{
    if (ServedAsRunningCopy())
        return;
    // The learner's first start made the introductory collection; then the
    // course was made, learnt in and closed: it is the next start's.
    Start();
    Exit();
    const QString course = CollectionPath("Course");
    Start(course + ".kno");
    ASSERT_TRUE(Db()->Opened());
    Exit();
    ASSERT_EQ(LastOpenDatabaseName(TMemIniFile(SettingsFile())), course);

    struct Case {
        const char *what;
        QString argument;  // of the second start
        bool reachable;    // the running copy answers on its channel
    };
    const Case cases[] = {
        {"a second click on the program's icon", "", true},
        {"the course's file opened from the desktop", course + ".kno", true},
        {"a second click, the running copy cannot be reached", "", false},
        {"the course's file opened, the running copy cannot be reached", course + ".kno", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The learner's program runs on the course.
        TRunningCopy copy(QString(), Folders(), !c.reachable);
        ASSERT_TRUE(copy.WaitFor("copy: ready")) << copy.Said();
        ASSERT_TRUE(copy.Output.contains("copy: opened " + course.toUtf8() + '\n')) << copy.Said();
        const QByteArray settings = SettingsBytes();

        Halts = 0;
        Messages.Texts.clear();
        Start(c.argument);
        // The second copy ends: it opened nothing, told of the course when
        // its copy could not be reached, and wrote nothing.
        EXPECT_EQ(Halts, 1);
        EXPECT_FALSE(Db()->Opened());
        EXPECT_TRUE(c.reachable ? Messages.Texts.isEmpty() : ToldInUse(Messages.Texts, course))
            << Messages.Texts.join("\n--\n").toStdString();
        Free();
        EXPECT_EQ(SettingsBytes(), settings);
        // The running copy came to the front.
        if (c.reachable) {
            EXPECT_TRUE(copy.WaitFor("copy: restored")) << copy.Said();
        }
        EXPECT_EQ(copy.Close(), c.reachable ? 1 : 0) << copy.Said();

        // The course is on top of the pick-list, and the next start opens it.
        const TMemIniFile after(SettingsFile());
        EXPECT_EQ(LastOpenDatabaseName(after), course);
        EXPECT_EQ(after.ReadString("Termination", "Collection", ""), course);
        Halts = 0;
        Messages.Texts.clear();
        Start();
        EXPECT_EQ(Halts, 0);
        EXPECT_EQ(Db()->DatabasePath(), course);
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n--\n").toStdString();
        Exit();
    }
}

TEST_F(SecondStart, ASecondCopyOnAnotherCollectionWorksAsEver)
{
    if (ServedAsRunningCopy())
        return;
    const QString course = CollectionPath("Course");
    const QString notes = CollectionPath("Notes");
    Start(course + ".kno");
    Exit();

    // The course runs; a second copy started on the notes opens them.
    {
        TRunningCopy copy(course + ".kno", Folders());
        ASSERT_TRUE(copy.WaitFor("copy: ready")) << copy.Said();
        Start(notes + ".kno");
        EXPECT_EQ(Halts, 0);
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n--\n").toStdString();
        ASSERT_TRUE(Db()->Opened());
        EXPECT_EQ(Db()->DatabasePath(), notes);
        Exit();
        EXPECT_EQ(copy.Close(), 0) << copy.Said();
    }

    // The notes run, with the course on their pick-list; a second copy
    // started on the course opens it (and so takes it off the list that the
    // copies share, which the notes' menu showed before).
    TMemIniFile list(SettingsFile());
    list.EraseSection("Systems");
    list.WriteString("Systems", "System1", course);
    list.UpdateFile();
    Start(notes + ".kno");
    ASSERT_EQ(Db()->DatabasePath(), notes);
    Main()->SetLevel(levBasic);
    QAction *first = Main()->TheMainMenu()->Item("MI1");
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), PickListItemCaption(1, course));
    TRunningCopy copy(course + ".kno", Folders());
    ASSERT_TRUE(copy.WaitFor("copy: ready")) << copy.Said();
    EXPECT_TRUE(copy.Output.contains("copy: opened " + course.toUtf8() + '\n')) << copy.Said();

    // Picking the course from the notes' pick-list tells that it is in use;
    // the notes open again. The course is not a failing entry: it comes back
    // on top of the list when its copy closes it.
    first->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ToldInUse(Messages.Texts, course)) << Messages.Texts.join("\n--\n").toStdString();
    EXPECT_EQ(Db()->DatabasePath(), notes);
    Exit();
    EXPECT_EQ(copy.Close(), 0) << copy.Said();
    EXPECT_EQ(ReadPickList(TMemIniFile(SettingsFile())).mid(0, 2), QStringList({course, notes}));
}

} // namespace
