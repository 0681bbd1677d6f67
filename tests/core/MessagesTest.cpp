/*
 * Drives the report, question and fatal-error functions through real dialogs and checks where each
 * message ends up: in a sink, a box, the error log or the termination mark in the settings file. A
 * ScriptedAnswerer must be given its steps before the call under test, because that call returns
 * only once its box is closed. The service doubles in S supply the collection, the main window and
 * the file paths, and count halts. One table of reports is run twice, with and without a sink;
 * later fixtures fix the clock for the log tests and empty the event queue for the
 * message-processing tests.
 */
#include "core/Messages.h"

#include "core/dialogs/MsgDlg.h"
#include "core/ProcessValues.h"
#include "platform/DateTime.h"
#include "platform/EventHold.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The lines break with \n\r, the reverse of the \r\n used in the other texts. The expected texts
// are compared character by character, so the order matters here.
const QString Advice = QStringLiteral("IMPORTANT! To prevent data loss do the following:\n\r"
                                      "1. Back up your collection (e.g. with Ctrl+Shift+C)\n\r"
                                      "2. Run File : Repair collection (Ctrl+F12)");

// A file that cannot be opened gives the same empty result as an empty file. Tests that need to
// tell them apart ask QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits at \n only, so each line of the log keeps its \r, and expected lines have to end in one.
// The empty piece after the last line break is dropped, which also makes a missing file count as
// zero lines.
QList<QByteArray> logLines(const QString &path)
{
    QList<QByteArray> lines = readFile(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Uses EXPECT because ASSERT can only stand in a function that returns void. For another kind of
// dialog the failure is recorded and null is returned.
TMsgDialog *asMsg(QDialog *d)
{
    auto *m = dynamic_cast<TMsgDialog *>(d);
    EXPECT_NE(m, nullptr) << "not a message dialog";
    return m;
}

class MessagesTest : public ::testing::Test {
protected:
    TServiceDoubles S;
    TRecordingSink Sink;
};

// ---------------------------------------------------------------------------
// Routing of every operation, with and without a sink.

struct RouteCase {
    // Shown by SCOPED_TRACE, so that a failure inside the loop names its row.
    const char *name;
    std::function<void()> call;
    QString text;        // the report line, and the box's message
    bool error;          // error line or plain line
    const char *caption; // the box
    // Empty means that the box shows the same as text.
    QString boxText;     // the box's message when it differs from text
    // Whether the box route adds a line to the error log. Under a sink no row does.
    bool logged;
};

// Stands at namespace scope so that the table's lambdas can take its address without a capture and
// still find it alive when they run later.
Exception boom(QStringLiteral("boom"));

std::vector<RouteCase> routeCases()
{
    // In the rows for help, the search hint belongs to the box alone and the report line goes
    // without it. The fatal row differs most: its line is just the message and the exception text,
    // while the box wraps these in a heading, the Abort hint and the advice.
    return {
        {"ErrorMsg", [] { ErrorMsg("Disk full"); }, "Disk full", true, "Error!", {}, true},
        {"ErrorMsgExc", [] { ErrorMsgExc("Cannot read", &boom); }, "Cannot read\r\nboom", true, "Error!", {}, true},
        {"ErrorMsgExcAbsent", [] { ErrorMsgExc("Cannot read"); }, "Cannot read", true, "Error!", {}, true},
        {"InfoMsg", [] { InfoMsg("Done"); }, "Done", false, "Information", {}, false},
        {"ErrorMsgHelp", [] { ErrorMsgHelp("Cannot open", "open topic"); }, "Cannot open", true, "Error!",
         "Cannot open\r\n\r\nClick Search to Google for help", true},
        {"ErrorMsgExcHelp", [] { ErrorMsgExcHelp("Cannot open", &boom); }, "Cannot open\r\nboom", true, "Error!",
         "Cannot open\r\nboom\r\n\r\nClick Search to Google for help", true},
        {"ErrorMsgHelpSame", [] { ErrorMsgHelpSame("No memory"); }, "No memory", true, "Error!",
         "No memory\r\n\r\nClick Search to Google for help", true},
        {"ErrorMsgDataLoss", [] { ErrorMsgDataLoss("Damaged"); }, "Damaged\r\n\r\n" + Advice, true, "Error!",
         "Damaged\r\n\r\n" + Advice + "\r\n\r\nClick Search to Google for help", true},
        {"FatalError", [] { FatalError("Bad header", &boom); }, "Bad header\r\nboom", true, "Fatal Error!!!",
         "Fatal error!\r\n\r\nBad header\r\nboom\r\n\r\nChoose Abort to halt Quorvalen\r\n\r\n" + Advice + "!!!", true},
        {"SystemErrorMsg", [] { SystemErrorMsg(2, "/x/y.dat"); },
         "System error\r\nNo such file or directory\r\nFile: /x/y.dat", true, "Error!", {}, true},
        {"SystemErrorMsgUnknown", [] { SystemErrorMsg(99999, "f"); },
         "System error\r\nUnknown system error: 99999\r\nFile: f", true, "Error!", {}, true},
        {"ShowUpgradeInfo", [] { ShowUpgradeInfo("Version 18"); },
         "Upgrading to Quorvalen 18 (Build 18.05, Oct 29, 2020)\r\nVersion 18", false, "Information", {}, false},
    };
}

TEST_F(MessagesTest, WithASinkEveryReportIsALineAndNothingElse)
{
    // The log is written only while a collection is open. Without this call the check for a
    // missing log file would pass even if the sink did not hold the log back.
    S.OpenCollection();
    for (const RouteCase &c : routeCases()) {
        SCOPED_TRACE(c.name);
        // One sink serves all rows, so its lines are cleared to let the size check below count
        // this row's report only.
        Sink.Lines.clear();
        S.UseSink(&Sink);
        {
            ScriptedAnswerer noBoxes; // any box fails the test
            c.call();
            EXPECT_EQ(noBoxes.Shown(), 0);
        }
        S.UseSink(nullptr);
        ASSERT_EQ(Sink.Lines.size(), 1);
        EXPECT_EQ(Sink.Lines[0].text, c.text);
        EXPECT_EQ(Sink.Lines[0].error, c.error);
        EXPECT_FALSE(QFile::exists(S.ErrorLogFile())) << "no error-log line under a sink";
        EXPECT_EQ(S.MainWindow.Halts, 0);
        EXPECT_FALSE(QFile::exists(S.SettingsFile())) << "no termination mark under a sink";
    }
}

TEST_F(MessagesTest, WithoutASinkEveryReportIsABox)
{
    S.OpenCollection();
    for (const RouteCase &c : routeCases()) {
        SCOPED_TRACE(c.name);
        // The log grows by appending, so it is removed before each row. The count further down is
        // then 1 or 0 for this row alone.
        QFile::remove(S.ErrorLogFile());
        QString shown;
        ScriptedAnswerer answers;
        // Continue in the fatal box, OK in the others.
        answers.Then([&](QDialog *d) { shown = asMsg(d)->Message(); },
                     QString::fromLatin1(c.caption) == "Fatal Error!!!" ? "Yes" : "Ok");
        c.call();
        EXPECT_EQ(answers.Titles(), QStringList({c.caption}));
        EXPECT_EQ(shown, c.boxText.isEmpty() ? c.text : c.boxText);
        // Texts with several lines must still give a count of 1, since their line breaks are
        // replaced before the line is written.
        EXPECT_EQ(logLines(S.ErrorLogFile()).size(), c.logged ? 1 : 0);
        EXPECT_EQ(S.MainWindow.Halts, 0);
    }
}

TEST_F(MessagesTest, QuestionsAndPlacedInformationAreBoxesEvenUnderASink)
{
    S.UseSink(&Sink);
    ScriptedAnswerer answers;
    // The clicks are used up in the order of the calls below. Each question gets a different
    // button, so a fixed answer or one passed to the wrong call would show.
    answers.Click("Yes").Click("No").Click("Cancel").Click("All").Click("Ok");
    EXPECT_EQ(AskYesNo("Go on?"), mrYes);
    EXPECT_EQ(AskYesNoCancel("Go on?"), mrNo);
    EXPECT_EQ(AskYesNoDefaultNo("Go on?"), mrCancel);
    EXPECT_EQ(AskQuestion("Go on?"), mrAll);
    ShowInfoAt(10, 20, "Here");
    EXPECT_EQ(answers.Titles(), QStringList({"Question", "Question", "Question", "Question", "Information"}));
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(MessagesTest, QuestionClosedByTheWindowsCloseButtonAnswersCancel)
{
    // Even AskYesNo, whose box ignores Esc, answers mrCancel when its window is closed. Its
    // callers therefore have a third result to deal with besides mrYes and mrNo.
    for (const auto &ask : std::vector<std::function<int()>>{[] { return AskYesNo("Q"); },
                                                            [] { return AskYesNoCancel("Q"); },
                                                            [] { return AskYesNoDefaultNo("Q"); },
                                                            [] { return AskQuestion("Q"); }}) {
        ScriptedAnswerer answers;
        answers.Then([](QDialog *d) { d->close(); });
        EXPECT_EQ(ask(), mrCancel);
    }
}

TEST_F(MessagesTest, EscapeClosesOnlyTheBoxesThatAllowIt)
{
    ScriptedAnswerer answers;
    // The first box must survive Esc, so it needs the "No" click to end. The second is ended by
    // Esc itself and is given no button.
    answers
        .Then([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible()) << "Esc does nothing in a Yes/No box";
        }, "No")
        .Then([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        });
    EXPECT_EQ(AskYesNo("Q"), mrNo);
    EXPECT_EQ(AskYesNoCancel("Q"), mrCancel);
}

TEST_F(MessagesTest, AReportMadeWhileTheSinkReportsGoesToABox)
{
    // A sink that fails by reporting again must not loop.
    struct Reentrant : TMessageSink {
        int calls = 0;
        void Report(const QString &text, bool) override
        {
            ++calls;
            // This nested report arrives while the sink is still busy with the first one, so it is
            // shown as a box and Report runs once. If it came back here, every call would cause
            // another.
            ErrorMsg("while reporting: " + text);
        }
    } sink;
    S.UseSink(&sink);
    ScriptedAnswerer answers;
    answers.Click("Ok");
    ErrorMsg("first");
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(answers.Titles(), QStringList({"Error!"}));
}

// ---------------------------------------------------------------------------
// Error log.

class ErrorLogTest : public MessagesTest {
protected:
    // The log tests compare the time stamp exactly, so the clock is held at 07:05:33 on Oct 29,
    // 2020. The collection is opened because nothing is logged without one.
    void SetUp() override
    {
        SetNowForTesting(QDateTime(QDate(2020, 10, 29), QTime(7, 5, 33)));
        S.OpenCollection();
    }
    // The test clock outlives the fixture, so the fixed time is replaced by a null QDateTime
    // before other tests run.
    void TearDown() override { SetNowForTesting(QDateTime()); }
};

TEST_F(ErrorLogTest, LongTextWithLineBreaksBecomesOneShortenedLine)
{
    // Builds whole records until the text has at least 2000 characters, then cuts it to exactly
    // 2000, four times what the log may keep of a message. The offset is 118 times the record
    // number, so record 1 carries offset 118.
    QString text;
    for (int i = 1; text.size() < 2000; ++i)
        text += QStringLiteral("Record %1 of the element file could not be read\r\n   offset %2\r\n").arg(i).arg(i * 118);
    text.truncate(2000);
    ScriptedAnswerer answers;
    answers.Click("Ok");
    ErrorMsg(text);

    const QByteArray log = readFile(S.ErrorLogFile());
    ASSERT_TRUE(log.endsWith("\r\n"));
    // The single \n and \r are those that end the log line; the many breaks inside the text must
    // all be gone.
    EXPECT_EQ(log.count('\n'), 1);
    EXPECT_EQ(log.count('\r'), 1);
    static const QRegularExpression format(
        QStringLiteral("^Oct 29, 2020, 07:05:33:    (.*) \\(18\\.05, Oct 29, 2020\\)\r\n$"));
    const auto m = format.match(QString::fromLatin1(log));
    ASSERT_TRUE(m.hasMatch()) << log.left(120).toStdString();
    const QString message = m.captured(1);
    EXPECT_LE(message.size(), 500);
    EXPECT_GT(message.size(), 250);
    EXPECT_TRUE(message.endsWith(" ...")) << message.right(20).toStdString();
    // A line break and the indent after it turn into one " .. ", so "\r\n   offset 118\r\nRecord
    // 2" reads " .. offset 118 .. Record 2".
    EXPECT_TRUE(message.contains(" .. offset 118 .. Record 2")) << message.left(120).toStdString();
}

TEST_F(ErrorLogTest, LineBreaksAndIndentsBecomeDotsAndTextIsUtf8)
{
    ScriptedAnswerer answers;
    answers.Click("Ok").Click("Ok");
    ErrorMsg(QStringLiteral("Café Ελληνικά 日本 closed\r\n   reason one\r\nreason two\r\n"));
    ErrorMsg("second");
    const QList<QByteArray> lines = logLines(S.ErrorLogFile());
    ASSERT_EQ(lines.size(), 2) << "lines are appended";
    // The break at the end of the text leaves its dots too, with a single space before the
    // bracket. The \r is still there because logLines splits at \n.
    EXPECT_EQ(lines[0], QStringLiteral("Oct 29, 2020, 07:05:33:    Café Ελληνικά 日本 closed .. reason one .. reason two .. "
                                       "(18.05, Oct 29, 2020)\r")
                            .toUtf8());
    EXPECT_EQ(lines[1], QByteArray("Oct 29, 2020, 07:05:33:    second (18.05, Oct 29, 2020)\r"));
}

// A log written earlier in the code page is converted before the next line,
// so that the old lines and the new ones read as one UTF-8 text.
TEST_F(ErrorLogTest, AnOlderLogInTheCodePageBecomesUtf8BeforeTheNextLine)
{
    {
        // The inner block closes the file, which puts its bytes on disk before WriteErrorLog reads
        // them.
        QFile older(S.ErrorLogFile());
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // The single byte E9 is é in the code page, but it is not valid UTF-8 in front of a space.
        // After the conversion it must be the two bytes C3 A9.
        older.write("Jan 02, 2019:    Caf\xE9 closed (18.04, Dec 01, 2018)\r\n");
    }
    WriteErrorLog(QStringLiteral("Übungen Ελληνικά 日本"));
    EXPECT_EQ(readFile(S.ErrorLogFile()), QStringLiteral("Jan 02, 2019:    Café closed (18.04, Dec 01, 2018)\r\n"
                                                         "Oct 29, 2020, 07:05:33:    Übungen Ελληνικά 日本 "
                                                         "(18.05, Oct 29, 2020)\r\n")
                                              .toUtf8());
}

TEST_F(ErrorLogTest, AtMidnightTheTimeIsLeftOut)
{
    // Replaces the time set by the fixture. At exactly 00:00:00 the stamp is the date alone, "Mar
    // 04, 2021:", with no comma after the year.
    SetNowForTesting(QDateTime(QDate(2021, 3, 4), QTime(0, 0, 0)));
    WriteErrorLog("x");
    EXPECT_EQ(readFile(S.ErrorLogFile()), QByteArray("Mar 04, 2021:    x (18.05, Oct 29, 2020)\r\n"));
}

TEST_F(ErrorLogTest, NothingIsLoggedWhileNoCollectionIsOpen)
{
    S.Collection.IsOpen = false;
    ScriptedAnswerer answers;
    answers.Click("Ok");
    ErrorMsg("Disk full");
    EXPECT_EQ(answers.Shown(), 1) << "the box is shown";
    EXPECT_FALSE(QFile::exists(S.ErrorLogFile()));
}

TEST_F(ErrorLogTest, AMissingReportsFolderIsSilent)
{
    // The log cannot be created in a folder that does not exist. Only one answer is queued, so a
    // report about that failure would be a box too many.
    S.Collection.ReportPath += "/missing";
    ScriptedAnswerer answers;
    answers.Click("Ok");
    ErrorMsg("Disk full");
    EXPECT_EQ(answers.Shown(), 1) << "no second report about the log";
}

// ---------------------------------------------------------------------------
// Fatal errors and the termination mark.

QString fatalBoxText(const QString &message)
{
    // Has to match the box text of the FatalError row in routeCases. The exclamation marks
    // directly follow the last line of the advice.
    return "Fatal error!\r\n\r\n" + message + "\r\n\r\nChoose Abort to halt Quorvalen\r\n\r\n" + Advice + "!!!";
}

TEST_F(MessagesTest, FatalBoxShowsTheAdviceAsThreeLinesAndContinueGoesOn)
{
    S.OpenCollection();
    QString label;
    int labelHeight = 0, lineSpacing = 0;
    ScriptedAnswerer answers;
    answers.Then([&](QDialog *d) {
        // The label is measured inside the step, while the box is open and laid out; the dialog is
        // not used after the call.
        QLabel *l = asMsg(d)->MsgLabel;
        label = DisplayText(l->text());
        labelHeight = l->height();
        lineSpacing = QFontMetrics(l->font()).height();
    }, "Yes");
    FatalError("Bad header", &boom);
    // The advice comes in with \n\r breaks, but the displayed text must have a plain \n at each of
    // them, with no blank lines between the numbered steps.
    EXPECT_TRUE(label.endsWith("following:\n1. Back up your collection (e.g. with Ctrl+Shift+C)\n2. Run File : "
                               "Repair collection (Ctrl+F12)!!!"));
    EXPECT_GE(labelHeight, 10 * lineSpacing) << "ten lines: four of text, three of advice, three blank";
    EXPECT_EQ(S.MainWindow.Halts, 0);
    EXPECT_FALSE(QFile::exists(S.SettingsFile()));
    // The box text is what the log keeps.
    const QList<QByteArray> lines = logLines(S.ErrorLogFile());
    ASSERT_EQ(lines.size(), 1);
    // Each break is replaced on its own, so the blank line from "\r\n\r\n" becomes " .. " twice,
    // with two spaces in the middle.
    EXPECT_TRUE(lines[0].contains("Fatal error! ..  .. Bad header .. boom ..  .. Choose Abort")) << lines[0].toStdString();
}

TEST_F(MessagesTest, FatalBoxClosedByItsCloseButtonGoesOn)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) { d->close(); });
    FatalError("Bad header");
    EXPECT_EQ(S.MainWindow.Halts, 0);
    EXPECT_FALSE(QFile::exists(S.SettingsFile()));
}

TEST_F(MessagesTest, AbortWritesTheMarkWithTheTextAndHalts)
{
    S.OpenCollection();
    ScriptedAnswerer answers;
    // "No" is the button that halts and "Yes" the one that goes on, as the other fatal tests show.
    answers.Then([](QDialog *d) { EXPECT_EQ(asMsg(d)->Message(), fatalBoxText("Bad header\r\nboom")); }, "No");
    FatalError("Bad header", &boom);
    EXPECT_EQ(S.MainWindow.Halts, 1);

    TMemIniFile ini(S.SettingsFile());
    EXPECT_EQ(ini.ReadString("Termination", "Error", ""), "1");
    // The line break becomes " | ", which keeps the message on one line of the settings file.
    EXPECT_EQ(ini.ReadString("Termination", "Message", ""), "Bad header | boom");
    EXPECT_EQ(ini.ReadString("Termination", "Collection", ""), S.Collection.Path);

    // The next start reports it; the start after that does not.
    QString collection, message;
    // Reading the mark also resets it. The second call therefore returns false, and it still sets
    // both arguments instead of leaving the old values in them.
    EXPECT_TRUE(ReadLastTermination(collection, message));
    EXPECT_EQ(collection, S.Collection.Path);
    EXPECT_EQ(message, "Bad header | boom");
    EXPECT_FALSE(ReadLastTermination(collection, message));
    EXPECT_EQ(collection, "Not identified");
    EXPECT_EQ(message, "");
}

TEST_F(MessagesTest, EnterInTheFatalBoxAbortsAndEscapeDoesNothing)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        // ASSERT leaves this lambda only. It keeps Return from being sent to a box that Esc has
        // already closed.
        ASSERT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Return);
    });
    FatalError("Bad header");
    EXPECT_EQ(S.MainWindow.Halts, 1);
    EXPECT_EQ(TMemIniFile(S.SettingsFile()).ReadString("Termination", "Error", ""), "1");
}

TEST_F(MessagesTest, AbortWithNoCollectionKeepsTheCollectionOfTheLastHalt)
{
    {
        // Changes stay in memory until UpdateFile. The values are checked later through a new
        // TMemIniFile, made after the halt, because this one would not see what FatalError wrote.
        TMemIniFile ini(S.SettingsFile());
        ini.WriteString("Termination", "Collection", "/old/coll");
        ini.WriteString("Other", "Key", "kept");
        ini.UpdateFile();
    }
    ScriptedAnswerer answers;
    answers.Click("No");
    // The break at the end is dropped, so the mark reads "Line one | Line two" with no separator
    // after it. In the error log a final break does leave its dots.
    FatalError("Line one\r\nLine two\r\n");
    TMemIniFile ini(S.SettingsFile());
    EXPECT_EQ(ini.ReadString("Termination", "Collection", ""), "/old/coll");
    EXPECT_EQ(ini.ReadString("Termination", "Message", ""), "Line one | Line two");
    EXPECT_EQ(ini.ReadString("Other", "Key", ""), "kept");
}

TEST_F(MessagesTest, FatalErrorUnderASinkWritesALineAndReturns)
{
    S.OpenCollection();
    S.UseSink(&Sink);
    ScriptedAnswerer noBoxes;
    FatalError("Bad header", &boom);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_EQ(Sink.Lines[0].text, "Bad header\r\nboom");
    EXPECT_TRUE(Sink.Lines[0].error);
    EXPECT_EQ(S.MainWindow.Halts, 0);
    EXPECT_FALSE(QFile::exists(S.SettingsFile()));
    EXPECT_FALSE(QFile::exists(S.ErrorLogFile()));
}

struct TerminationCase {
    const char *name;
    // When empty, no settings file is made for the case.
    QString content; // of bin/quorvalen.ini
    bool result;
    QString collection;
    QString message;
};

TEST_F(MessagesTest, ReadLastTerminationCases)
{
    // Error alone decides the result; a message left beside Error=0 is still handed back. "Not
    // known" means a halt was marked without a collection, while "Not identified" means no halt
    // was marked.
    const std::vector<TerminationCase> cases = {
        {"no file", {}, false, "Not identified", ""},
        {"halted", "[Termination]\r\nError=1\r\nMessage=m\r\nCollection=/c/x\r\n", true, "/c/x", "m"},
        {"halted without collection", "[Termination]\r\nError=1\r\nMessage=m\r\n", true, "Not known", "m"},
        {"clean", "[Termination]\r\nError=0\r\nMessage=\r\nCollection=/c/x\r\n", false, "Not identified", ""},
        {"leftover message", "[Termination]\r\nError=0\r\nMessage=old\r\n", false, "Not identified", "old"},
    };
    for (const TerminationCase &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(S.SettingsFile());
        if (!c.content.isEmpty()) {
            // The file is closed at the end of this block, so its content is written out before
            // ReadLastTermination opens it.
            QFile f(S.SettingsFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content.toUtf8());
        }
        // The junk values show that both arguments are set in every case, also when the result is
        // false.
        QString collection = "junk", message = "junk";
        EXPECT_EQ(ReadLastTermination(collection, message), c.result);
        EXPECT_EQ(collection, c.collection);
        EXPECT_EQ(message, c.message);
        // Reset: the next read finds nothing.
        EXPECT_FALSE(ReadLastTermination(collection, message));
        EXPECT_EQ(message, "");
    }
}

TEST_F(MessagesTest, TheMarkStaysWhileTheSettingsFileIsReadOnly)
{
    WriteTerminationMark("Stopped");
    QString collection, message;
    // With read-only settings the mark cannot be reset after it is read, so the same halt is
    // reported by both calls.
    S.MainWindow.ReadOnlySettings = true;
    EXPECT_TRUE(ReadLastTermination(collection, message));
    EXPECT_TRUE(ReadLastTermination(collection, message)) << "reported again at every start";
    EXPECT_EQ(message, "Stopped");

    // The same when the file itself cannot be written.
    S.MainWindow.ReadOnlySettings = false;
    // This part depends on the file mode being obeyed, which is not so for a process running as
    // root. The mode is set back at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(S.SettingsFile()).constData(), 0444), 0);
    EXPECT_TRUE(ReadLastTermination(collection, message));
    EXPECT_TRUE(ReadLastTermination(collection, message));
    ::chmod(QFile::encodeName(S.SettingsFile()).constData(), 0644);
}

TEST_F(MessagesTest, WritingTheMarkWithoutABinFolderIsSilent)
{
    // The settings file lives in this folder, so the mark has nowhere to go, and the following
    // read finds none.
    ASSERT_TRUE(QDir(S.ProgramDir() + "/bin").removeRecursively());
    WriteTerminationMark("x");
    QString collection, message;
    EXPECT_FALSE(ReadLastTermination(collection, message));
}

// ---------------------------------------------------------------------------
// The last resort when a box cannot be shown.

struct FallbackCase {
    const char *name;
    std::function<void()> call;
    QString shown;
    // Expected number of times the main window's time update is stopped during the call.
    int timerStops;
};

TEST_F(MessagesTest, ABoxThatCannotBeShownFallsBackToThePlainBox)
{
    // The number in the text tells which function failed to show its box: 3 for ErrorMsg, 2 for
    // ErrorMsgHelp and 1 for InfoMsg. Only InfoMsg stops the time update.
    const std::vector<FallbackCase> cases = {
        {"ErrorMsg", [] { ErrorMsg("Disk full"); }, "Internal display error #3\r\nDisk full", 0},
        {"ErrorMsgHelp", [] { ErrorMsgHelp("No help", "t"); }, "Internal display error #2\r\nNo help", 0},
        {"InfoMsg", [] { InfoMsg("Done\r\nwell"); }, "Internal display error #1\r\nDone\r\nwell", 1},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        S.MainWindow.TimeUpdateStops = 0;
        QString shown;
        ScriptedAnswerer answers;
        // Throwing from the step makes the first box fail while it is being shown. The second step
        // then answers the plain box, so Shown counts 2.
        answers.Then([](QDialog *) { throw std::runtime_error("cannot show"); })
            .Then([&](QDialog *d) {
                // The cast proves that the replacement is a QMessageBox and not another
                // TMsgDialog, which could fail in the same way.
                auto *box = qobject_cast<QMessageBox *>(d);
                ASSERT_NE(box, nullptr);
                shown = box->text();
            }, "Ok");
        c.call();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(answers.Shown(), 2);
        EXPECT_EQ(S.MainWindow.TimeUpdateStops, c.timerStops);
    }
}

TEST_F(MessagesTest, AFatalBoxThatCannotBeShownReturnsWithoutHalting)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *) { throw std::runtime_error("cannot show"); });
    FatalError("Bad header");
    EXPECT_EQ(answers.Shown(), 1) << "no plain-box fallback";
    EXPECT_EQ(S.MainWindow.Halts, 0);
}

TEST_F(MessagesTest, AQuestionThatCannotBeShownAnswersCancel)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *) { throw std::runtime_error("cannot show"); });
    // The failure gives the same answer as closing the window, so it is never taken for a yes.
    EXPECT_EQ(AskYesNo("Q"), mrCancel);
}

// ---------------------------------------------------------------------------
// SafeProcessMessages and EscPressed.

class Recorder : public QObject {
public:
    // Holds keys and window messages in the order of delivery. Other events go on to
    // QObject::event, which Qt needs for such things as queued calls.
    QStringList Seen;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            Seen << "key:" + static_cast<QKeyEvent *>(e)->text();
            return true;
        }
        if (e->type() >= QEvent::User && e->type() <= QEvent::User + 74) {
            // The cast relies on every event in this range being a TWindowMessage; another event
            // posted to R with such a type would be misread.
            Seen << QStringLiteral("msg:%1").arg(static_cast<TWindowMessage *>(e)->Number());
            return true;
        }
        return QObject::event(e);
    }
};

void postKey(QObject *to, Qt::Key key, const QString &text)
{
    // The event must come from new, since the queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

void drain()
{
    // Several passes give events that are posted while others are handled a chance to arrive as
    // well.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class SafeProcessTest : public MessagesTest {
protected:
    void SetUp() override
    {
        // Events left over from earlier tests are delivered now, so that they cannot mix with
        // those the test posts. The title belongs to the whole process and is put back in
        // TearDown.
        drain();
        FOldTitle = ApplicationTitle();
    }
    void TearDown() override
    {
        SetApplicationTitle(FOldTitle);
        drain();
    }
    Recorder R;
    QString FOldTitle;
};

TEST_F(SafeProcessTest, KeptMessagesWaitAndTheOthersAreDropped)
{
    postKey(&R, Qt::Key_A, "a");
    PostWindowMessage(&R, 7);
    postKey(&R, Qt::Key_B, "b");
    bool timerRan = false;
    QTimer::singleShot(0, &R, [&] { timerRan = true; });
    // The argument names the kinds to keep. Message 7 is held back and reaches R in the drain
    // below, while both keys are discarded; the timer shows that other events did run meanwhile.
    SafeProcessMessages(kmUser);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(R.Seen.isEmpty());
    drain();
    EXPECT_EQ(R.Seen, QStringList({"msg:7"}));
}

TEST_F(SafeProcessTest, UnderTheProgramsTitleNothingHappensWithoutTheElementWindow)
{
    SetApplicationTitle("Quorvalen - mycoll");
    PostWindowMessage(&R, 7);
    // With 0 nothing is kept, so a full run would have used up message 7. That it still arrives in
    // the drain proves the call returned early.
    SafeProcessMessages(0);
    EXPECT_TRUE(R.Seen.isEmpty());
    drain();
    EXPECT_EQ(R.Seen, QStringList({"msg:7"})) << "the message was neither processed nor dropped";
}

TEST_F(SafeProcessTest, ElementChangedMeanwhileIsReported)
{
    SetApplicationTitle("Quorvalen - mycoll");
    S.ElementWindow.Present = true;
    S.ElementWindow.Element = 5;
    // The timer fires inside SafeProcessMessages and moves the element from 5 to 9, so the values
    // before and after the processing differ.
    QTimer::singleShot(0, &R, [&] { S.ElementWindow.Element = 9; });
    QString shown;
    ScriptedAnswerer answers;
    answers.Then([&](QDialog *d) { shown = asMsg(d)->Message(); }, "Ok");
    SafeProcessMessages(kmKeyboard | kmMouse | kmUser);
    EXPECT_EQ(shown, "Element changed while processing messages\r\nOld element: Element #5\r\nNew element: Element #9");

    // Unchanged: no report.
    SafeProcessMessages(kmKeyboard | kmMouse | kmUser);
    EXPECT_EQ(answers.Shown(), 1);
}

TEST_F(SafeProcessTest, WithoutTheProgramsTitleTheElementIsNotWatched)
{
    SetApplicationTitle("Some tool");
    S.ElementWindow.Present = false;
    // The key is of a kept kind, so it must still be there for the drain, and the absent element
    // window must not lead to a report.
    postKey(&R, Qt::Key_A, "a");
    SafeProcessMessages(kmKeyboard);
    drain();
    EXPECT_EQ(R.Seen, QStringList({"key:a"}));
}

TEST_F(SafeProcessTest, EscPressedTakesTheKeysUpToEscape)
{
    postKey(&R, Qt::Key_A, "a");
    postKey(&R, Qt::Key_Escape, "\x1b");
    // The search takes the keys in front of Escape off the queue along with Escape itself, so the
    // A typed before it never reaches R.
    EXPECT_TRUE(EscPressed());
    drain();
    EXPECT_TRUE(R.Seen.isEmpty()) << "neither key is left";
    postKey(&R, Qt::Key_A, "a");
    EXPECT_FALSE(EscPressed());
}

} // namespace
