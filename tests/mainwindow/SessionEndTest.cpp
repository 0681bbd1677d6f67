// A run that ends other than through Exit: a logout or shutdown (SIGTERM, then
// SIGHUP), Ctrl+C (SIGINT), a kill or a crash; and two copies of the program
// that share their settings. Each copy is the program run for real in a
// process of its own (ProgramCopy.h), ended from outside as a desktop ends it.
#include "ProgramCopy.h"
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/UncleanClose.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/PickList.h"
#include "mainwindow/startup/SessionEnd.h"
#include "memory/history/RepetitionHistory.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/ModalPresenter.h"
#include "support/HistoryBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <array>

namespace {

const QString Question = QStringLiteral("Capital of Iceland?");
const QString Answer = QStringLiteral("Reykjavík");
const QString Edited = QStringLiteral(" (Ísland)");

class SessionEnd : public StartupFixture {
protected:
    QStringList Folders() const { return {Program.path(), Xdg.path(), Autostart.path()}; }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // True in a copy's process, once it has played its part (the test's body
    // is not run there).
    bool PlayedTheCopy()
    {
        const QString role = CopyRole();
        if (role.isEmpty())
            return false;
        const QStringList folders = CopyFolders();
        const QStringList arguments = CopyArguments();
        EXPECT_EQ(folders.size(), 3);
        if (folders.size() != 3)
            return true;
        SetProgramFolder(folders[0]);
        SetXdgDataFolder(folders[1]);
        SetAutostartFolder(folders[2]);
        // As the program's entry does it.
        InstallSessionEndSignals();
        Start(arguments[0]);
        EXPECT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join("\n--\n").toStdString();
        if (!Db() || !Db()->Opened())
            return true;
        if (role == QLatin1String("learner"))
            Learn(arguments.value(1));
        if (HasFatalFailure())
            return true;
        if (role == QLatin1String("exits"))
            ExitWhenAsked(arguments.value(1));
        SayToTest("copy: ready");
        // The program's message loop, as its entry runs it, until it closes.
        const int code = RunWindows();
        SayToTest("copy: ended " + QByteArray::number(code));
        return true;
    }

    // A new question is learned: its answer shown, graded Good (not yet
    // committed: that comes with the next element), then its answer edited.
    // With "box", a question box waits for an answer when the loop runs.
    void Learn(const QString &what)
    {
        Main()->SetLevel(levProfessional);
        const int item = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
        Db()->SetTitle(item, Question);
        GiveTexts(item, {Question, Answer});
        Db()->Pending->Add(item, Unique);
        Form()->findChild<QPushButton *>(QStringLiteral("Learn"))->click();
        Settle();
        ASSERT_EQ(W().TheElement(), item) << Messages.Texts.join("\n--\n").toStdString();
        QTest::keyClick(Form(), Qt::Key_Return);
        ASSERT_EQ(W().ElementState, stGrading);
        QTest::keyClick(Form(), Qt::Key_4);
        ASSERT_EQ(W().RecentGrade, 4);
        QTest::mouseClick(W().Object(2), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QPlainTextEdit *memo = W().Memo(2);
        ASSERT_NE(memo, nullptr);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, Edited);
        ASSERT_EQ(memo->toPlainText(), Answer + Edited);
        SayToTest("copy: item " + QByteArray::number(item));
        if (what == QLatin1String("box")) {
            // Boxes wait for the learner from here on, as they do in the program.
            SetModalHandler({});
            QTimer::singleShot(0, [] {
                SayToTest("copy: asking");
                const int answer = AskYesNo(QStringLiteral("Go on?"));
                SayToTest("copy: answered " + QByteArray::number(answer));
            });
        }
    }

    // The Exit command once the file appears.
    void ExitWhenAsked(const QString &file)
    {
        auto *poll = new QTimer(Main());
        QObject::connect(poll, &QTimer::timeout, Main(), [this, file] {
            if (QFile::exists(file))
                Main()->MIExitClick();
        });
        poll->start(20);
    }

    QList<TRepHistRecord> History(const QString &collection) const
    {
        QFile file(collection + QStringLiteral("/info/RepetitionHistory.dat"));
        return file.open(QIODevice::ReadOnly) ? HistoryRecordsOf(file.readAll()) : QList<TRepHistRecord>();
    }
    QStringList PickList() const { return ReadPickList(TMemIniFile(SettingsFile())); }
    bool Unclosed(const QString &collection) const
    {
        return QFileInfo::exists(collection + u'/' + OpenMarkerFile);
    }
};

// SIGTERM, SIGHUP and SIGINT close the program as its close button does: the
// grade given is committed, the answer edited is saved, the collection is
// closed and first on the pick-list, and the settings are written. A second
// signal while the close runs starts nothing more; a box that waits for an
// answer is cancelled.
TEST_F(SessionEnd, ASignalClosesTheProgramKeepingTheGradeAndTheEditedAnswer)
{
    if (PlayedTheCopy())
        return;
    const QString notes = CollectionPath("Notes");
    Start(notes + ".kno");
    Exit();
    struct Case {
        const char *what;
        int signal;
        bool second; // the same signal again at once
        const char *copy;
    };
    const Case cases[] = {
        {"a logout or shutdown", SIGTERM, true, ""},
        {"the end of the terminal's session", SIGHUP, false, ""},
        {"Ctrl+C in the terminal", SIGINT, true, ""},
        {"a logout while a box waits for an answer", SIGTERM, false, "box"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString course = CollectionPath(QStringLiteral("Course %1").arg(++n));
        TProgramCopy copy(QStringLiteral("learner"), Folders(), {course + ".kno", QString::fromLatin1(c.copy)});
        ASSERT_TRUE(copy.WaitFor("copy: ready")) << copy.Said();
        if (*c.copy)
            ASSERT_TRUE(copy.WaitFor("copy: asking")) << copy.Said();
        const qsizetype at = copy.Output.indexOf("copy: item ");
        ASSERT_GE(at, 0);
        const int item = copy.Output.mid(at + 11, copy.Output.indexOf('\n', at) - at - 11).toInt();
        ASSERT_TRUE(Unclosed(course));

        ASSERT_TRUE(copy.Signal(c.signal));
        if (c.second)
            ASSERT_TRUE(copy.Signal(c.signal));
        ASSERT_TRUE(copy.EndedNormally()) << copy.Said();
        EXPECT_TRUE(copy.Output.contains("copy: ended 0\n")) << copy.Said();
        if (*c.copy) {
            EXPECT_TRUE(copy.Output.contains("copy: answered " + QByteArray::number(mrCancel) + '\n')) << copy.Said();
        }

        // The collection was closed, and is the next start's.
        EXPECT_FALSE(Unclosed(course));
        EXPECT_EQ(PickList().value(0), course);
        EXPECT_TRUE(PickList().contains(notes));
        QList<int> grades;
        for (const TRepHistRecord &r : History(course))
            if (r.ElNo == item)
                grades << r.Grade;
        EXPECT_EQ(grades, QList<int>{4});
        Start();
        ASSERT_TRUE(Db() && Db()->Opened());
        EXPECT_EQ(Db()->DatabasePath(), course);
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n--\n").toStdString();
        auto data = NewComponentData(Db());
        ASSERT_TRUE(data->Load(item));
        EXPECT_EQ(data->GetText(2), Answer + Edited);
        data->DisposeData();
        Exit();
        Messages.Texts.clear();
    }
}

// A copy killed (kill -9, a crash, a power cut) never closed its collection:
// the next start opens that collection again, whatever the pick-list says,
// and it is back on the pick-list once it closes.
TEST_F(SessionEnd, AStartAfterAKillOpensTheCollectionThatWasOpen)
{
    if (PlayedTheCopy())
        return;
    const QString course = CollectionPath("Course");
    const QString notes = CollectionPath("Notes");
    for (const QString &c : {course, notes}) {
        Start(c + ".kno");
        Exit();
    }
    ASSERT_EQ(PickList().mid(0, 2), QStringList({notes, course}));
    {
        TProgramCopy copy(QStringLiteral("holder"), Folders(), {course + ".kno"});
        ASSERT_TRUE(copy.WaitFor("copy: ready")) << copy.Said();
        ASSERT_TRUE(copy.Signal(SIGKILL));
        ASSERT_TRUE(copy.Finish());
    }
    ASSERT_TRUE(Unclosed(course));
    ASSERT_EQ(PickList().value(0), notes) << "the open course was off the list";

    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), course);
    Exit();
    EXPECT_FALSE(Unclosed(course));
    EXPECT_EQ(PickList().mid(0, 2), QStringList({course, notes}));
    // A clean close leaves the pick-list to decide.
    Start(notes + ".kno");
    Exit();
    Start();
    EXPECT_EQ(Db()->DatabasePath(), notes);
    Exit();
}

// Two copies on two collections share the settings file: each writes only
// what it changes, so both collections are on the pick-list, in the order in
// which they closed, whichever copy ends first.
TEST_F(SessionEnd, TwoCopiesOnTwoCollectionsLeaveBothOnThePickList)
{
    if (PlayedTheCopy())
        return;
    const QString course = CollectionPath("Course");
    const QString notes = CollectionPath("Notes");
    const QString intro = [&] {
        Start();
        const QString path = Db()->DatabasePath();
        Exit();
        return path;
    }();
    for (const bool courseFirst : {true, false}) {
        SCOPED_TRACE(courseFirst ? "the course's copy ends first" : "the notes' copy ends first");
        QTemporaryDir control;
        TProgramCopy courseCopy(QStringLiteral("exits"), Folders(), {course + ".kno", control.filePath("course")});
        ASSERT_TRUE(courseCopy.WaitFor("copy: ready")) << courseCopy.Said();
        TProgramCopy notesCopy(QStringLiteral("exits"), Folders(), {notes + ".kno", control.filePath("notes")});
        ASSERT_TRUE(notesCopy.WaitFor("copy: ready")) << notesCopy.Said();
        for (const char *name : courseFirst ? std::array{"course", "notes"} : std::array{"notes", "course"}) {
            QFile(control.filePath(name)).open(QIODevice::WriteOnly);
            TProgramCopy &copy = QByteArray(name) == "course" ? courseCopy : notesCopy;
            ASSERT_TRUE(copy.EndedNormally()) << copy.Said();
        }
        const QStringList expected = courseFirst ? QStringList{notes, course, intro} : QStringList{course, notes, intro};
        EXPECT_EQ(PickList().mid(0, 3), expected);
    }
}

} // namespace
