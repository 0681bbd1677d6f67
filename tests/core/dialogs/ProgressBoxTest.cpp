/*
 * Runs a progress box through its calls and checks what it leaves behind: report file text,
 * message boxes, opened addresses, label texts and the global message sink. The fixture replaces
 * the services with doubles and sets the clock by hand, so dates and durations can be compared
 * exactly. A typical test makes a box, shows it with or without a report, moves the clock,
 * destroys the box and then reads the file, because the closing summary is written on destruction.
 * Key and mouse events are queued rather than delivered, which lets the tests tell calls that
 * leave them waiting from the one that looks for them.
 */
#include "core/dialogs/ProgressBox.h"
#include "core/dialogs/ProgressPace.h"

#include "core/InterfaceState.h"
#include "core/Shell.h"
#include "platform/DateTime.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Stands on both sides of the error number in a report, so an error line is this, the number, and
// this again.
const QString Banner = QString(22, u'+');

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// about the difference has to check for existence itself.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Posting leaves the event in Qt's queue until something processes it, where sending would deliver
// it at once. The queue takes ownership of the event, so nothing here deletes it.
void postKey(QObject *to, Qt::Key key)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

// Queues a press without a release. The global position is computed from the widget, so the event
// stays consistent wherever the box was placed.
void postPress(QWidget *to, Qt::MouseButton button)
{
    const QPointF at(3, 3);
    QCoreApplication::postEvent(to, new QMouseEvent(QEvent::MouseButtonPress, at, to->mapToGlobal(at), button, button,
                                                    Qt::NoModifier));
}

// A collection is open; the clock stands still unless a test moves it.
class ProgressBoxTest : public ::testing::Test {
protected:
    // The collection has to be open before its path can be created. The fixed time, 3:08:04 AM, is
    // the start that the expected headers and durations are calculated from.
    void SetUp() override
    {
        S.OpenCollection();
        QDir().mkpath(S.Collection.Path);
        at(QDateTime(QDate(2026, 12, 11), QTime(3, 8, 4)));
        // A baseline taken before the test makes a box; later checks compare with it instead of
        // assuming that no other box exists.
        firstCount = TProgressBox::Count();
    }
    // The box goes first, while the test's clock is still set, because its destructor writes the
    // end time into the report. The two checks then prove that a destroyed box leaves neither a
    // count nor a sink behind.
    void TearDown() override
    {
        box.reset();
        SetNowForTesting(QDateTime());
        EXPECT_EQ(TProgressBox::Count(), firstCount);
        EXPECT_EQ(MessageSink(), nullptr);
        InitializeInterfaceState();
    }
    // Keeps a copy of the time it hands out, so that advance can reckon from it.
    void at(const QDateTime &t)
    {
        clock = t;
        SetNowForTesting(clock);
    }
    // Works in whole milliseconds: 0.2 moves the clock by 200 ms, and a negative value sets it
    // back.
    void advance(double seconds) { at(clock.addMSecs(qint64(seconds * 1000))); }

    QString reportPath(const QString &name) const { return S.Collection.Path + "/reports/" + name + ".txt"; }
    // A report ends with a line break, so the split leaves one empty string at the end. Just that
    // one is dropped, which keeps the blank lines inside a report comparable. A missing file gives
    // an empty list.
    QStringList reportLines(const QString &name) const
    {
        QStringList lines = QString::fromUtf8(readFile(reportPath(name))).split(CRLF);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The last entry is the blank line that closes the header. Tests also use the size of this
    // list as the index of the first line after the header, where the date does not matter.
    QStringList header(const QString &activity, const QString &date) const
    {
        return {"Quorvalen Report",
                "   Activity: " + activity,
                "   Collection: " + S.Collection.Path,
                "   Date: " + date,
                "   Quorvalen 18 (Build 18.05, Oct 29, 2020)",
                ""};
    }
    // The new box is constructed before the assignment destroys the old one. Tests that reuse a
    // report therefore call box.reset() first, so that the earlier report is finished before the
    // next begins. The returned reference is dead after that reset.
    TProgressBox &make()
    {
        box = std::make_unique<TProgressBox>();
        return *box;
    }

    TServiceDoubles S;
    TMessageRecorder boxes;
    TUrlRecorder urls;
    QDateTime clock;
    // Declared after the doubles and recorders, so it would be destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<TProgressBox> box;
    int firstCount = 0;
};

// ---------------------------------------------------------------------------
// The report file.

TEST_F(ProgressBoxTest, ReportHasHeaderLinesAndClosingSummary)
{
    TProgressBox &b = make();
    b.ShowFileReport("Sorting", 10);
    EXPECT_EQ(MessageSink(), nullptr); // a file report does not collect messages
    b.Report("plain line", false);
    // 65 seconds after 3:08:04 is 3:09:09, and the duration reads 00:01:05.
    advance(65);
    box.reset();

    QStringList expected = header("Sorting", "Friday, December 11, 2026, 3:08:04 AM");
    expected << "plain line"
             << ""
             << "Process completed at 3:09:09 AM in 00:01:05 sec (Friday, December 11, 2026)"
             << ""
             << "NO ERRORS (Sorting)"
             << ""
             << QString(60, u'_');
    EXPECT_EQ(reportLines("Sorting"), expected);
    EXPECT_TRUE(urls.Urls.isEmpty()); // no errors: not opened
    EXPECT_EQ(boxes.Shown(), 0);
}

// The number of errors to report, and the summary expected for it: one is written as a word, more
// as digits.
struct SummaryCase {
    int errors;
    const char *summary;
};

// Each pass uses a fresh box, so numbering starts again at 1 and the error count belongs to the
// box, not to the report name.
TEST_F(ProgressBoxTest, ErrorLinesAreNumberedBannersAndCountInTheSummary)
{
    const SummaryCase cases[] = {{1, "ONE ERROR (Check)"}, {2, "2 ERRORS (Check)"}, {12, "12 ERRORS (Check)"}};
    for (const SummaryCase &c : cases) {
        TProgressBox &b = make();
        b.ShowFileReport("Check", 100);
        // The text has two lines to show that the indent of three blanks goes to the first line of
        // an error, while the second stays at the margin.
        for (int i = 1; i <= c.errors; ++i)
            b.Report(QStringLiteral("bad %1\r\nsecond line").arg(i), true);
        EXPECT_EQ(b.Errors, c.errors);
        EXPECT_EQ(b.CountValue->text(), QString::number(c.errors));
        box.reset();

        const QStringList lines = reportLines("Check");
        const int first = int(header("Check", "").size());
        EXPECT_EQ(lines.mid(first, 3),
                  QStringList({Banner + "    ERROR #1   " + Banner, "   bad 1", "second line"}));
        EXPECT_TRUE(lines.contains(Banner + "    ERROR #" + QString::number(c.errors) + "   " + Banner));
        // The report ends with the summary, a blank line and the row of underscores, which puts
        // the summary third from the end.
        EXPECT_EQ(lines.at(lines.size() - 3), c.summary);
    }
    // Every report with errors is opened for the user.
    ASSERT_EQ(urls.Urls.size(), 3);
    EXPECT_EQ(urls.Urls[0], QUrl::fromLocalFile(reportPath("Check")));
}

TEST_F(ProgressBoxTest, ReportWithoutErrorsOpensOnlyWhenAskedTo)
{
    // A display report sets AlwaysInspectReport, and that flag opens the report although no error
    // was counted.
    make().ShowDisplayReport("Statistics", 3);
    EXPECT_TRUE(box->AlwaysInspectReport);
    box.reset();
    ASSERT_EQ(urls.Urls.size(), 1);
    EXPECT_EQ(urls.Urls[0], QUrl::fromLocalFile(reportPath("Statistics")));
}

// On a desktop where no program opens the report, its end says where the
// report was written, never a system error.
TEST_F(ProgressBoxTest, AReportThatNoProgramOpensSaysWhereItWasWritten)
{
    TRecordingLauncher launcher;
    launcher.Succeed = false;
    TShellLauncher *const old = SetShellLauncher(&launcher);
    make().ShowDisplayReport("Statistics", 3);
    // The report is opened during destruction, so the refusing launcher has to stay installed
    // until the box is gone.
    box.reset();
    // Put back before the assertions: a failed ASSERT leaves the test at once, and the global
    // launcher would then point to a dead local object.
    SetShellLauncher(old);
    ASSERT_EQ(launcher.Opened, QList<QUrl>({QUrl::fromLocalFile(reportPath("Statistics"))}));
    EXPECT_EQ(boxes.Texts, QStringList({"The file has been written to:\r\n" + reportPath("Statistics")
                                        + "\r\nNo program on this desktop opens it."}));
}

TEST_F(ProgressBoxTest, ReportIsNotOpenedDuringAnUpgrade)
{
    // An error would normally open the report. During an upgrade the opening is left out, but the
    // summary is still written.
    S.Collection.Upgrading = true;
    make().ShowFileReport("Upgrade", 3);
    box->Report("damaged", true);
    box.reset();
    EXPECT_TRUE(urls.Urls.isEmpty());
    EXPECT_TRUE(reportLines("Upgrade").contains("ONE ERROR (Upgrade)"));
}

TEST_F(ProgressBoxTest, InterruptedActivityClosesWithTheInterruption)
{
    TProgressBox &b = make();
    b.ShowFileReport("Sorting", 10);
    // The key waits in the queue; Break finds it and marks the activity as stopped, which changes
    // the wording of the closing lines.
    postKey(&b, Qt::Key_Escape);
    EXPECT_TRUE(b.Break());
    advance(65);
    box.reset();
    const QStringList lines = reportLines("Sorting");
    ASSERT_GE(lines.size(), 6);
    // The last six lines are a blank, the interruption, a blank, the error summary with its
    // suffix, a blank and the row of underscores.
    EXPECT_EQ(lines.mid(lines.size() - 6),
              QStringList({"", "PROCESS INTERRUPTED AT 3:09:09 AM AFTER 00:01:05 sec (Friday, December 11, 2026)", "",
                           "NO ERRORS (Sorting PRIOR TO INTERRUPTION)", "", QString(60, u'_')}));
}

// The fourth argument asks for appending, the fifth makes the box the message sink. The four runs
// share one file name, and each box is reset before the file is read or the next one is made.
TEST_F(ProgressBoxTest, AppendingAsksWhetherToDeleteThePreviousReport)
{
    // No earlier report: no question.
    make().ShowWithReportExt("Import", "Import", 1, true, false);
    EXPECT_EQ(boxes.Shown(), 0);
    box.reset();
    const QStringList first = reportLines("Import");
    ASSERT_FALSE(first.isEmpty());

    // No: the new report follows a line of "=".
    at(clock.addDays(1));
    boxes.Answer("No");
    EXPECT_TRUE(make().ShowWithReportExt("Import", "Import", 1, true, false));
    EXPECT_EQ(boxes.Last(), "Delete the previous report?" + CRLF + "File=" + reportPath("Import"));
    box.reset();
    // Just the beginning is compared: the old report unchanged, the separator, then the header
    // dated one day later. The closing lines of the second report follow after that.
    QStringList expected = first;
    expected << QString(60, u'=') << header("Import", "Saturday, December 12, 2026, 3:08:04 AM");
    EXPECT_EQ(reportLines("Import").mid(0, expected.size()), expected);

    // Cancel: no report at all, the file stays as it is.
    const QByteArray kept = readFile(reportPath("Import"));
    boxes.Answer("Cancel");
    // Cancel makes the call fail and leaves the report name empty. The box can still be shown and
    // given lines; they reach no file, as the byte comparison below proves.
    EXPECT_FALSE(make().OpenReportFile("Import", true));
    EXPECT_EQ(box->ReportFileName, "");
    box->Show("Import", 1);
    box->Report("not written", false);
    box.reset();
    EXPECT_EQ(readFile(reportPath("Import")), kept);

    // Yes: the report starts anew.
    boxes.Answer("Yes");
    EXPECT_TRUE(make().ShowWithReportExt("Import", "Import", 1, true, false));
    box.reset();
    // The header stands on the first line again, so the previous text is gone.
    EXPECT_EQ(reportLines("Import").mid(0, 6), header("Import", "Saturday, December 12, 2026, 3:08:04 AM"));
    // Three questions for No, Cancel and Yes; the first run found no file and asked nothing.
    EXPECT_EQ(boxes.Shown(), 3);
}

// Reports keep every letter (UTF-8); lines appended to a report written
// earlier in the code page join it converted, so that the whole file reads as
// one text.
TEST_F(ProgressBoxTest, ReportsAreUtf8AndAnOlderReportInTheCodePageIsConvertedBeforeAppending)
{
    ASSERT_TRUE(QDir().mkpath(S.Collection.Path + "/reports"));
    {
        QFile older(reportPath("Import"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // The literal is split after \xDC because a hex escape takes in every hex digit that
        // follows, and the b of the next word is one.
        older.write("Caf\xE9 \xDC" "bungen\r\n");
    }
    boxes.Answer("No"); // the previous report stays
    ASSERT_TRUE(make().ShowWithReportExt("Import", "Import", 1, true, false));
    box->Report(QStringLiteral("Ελληνικά 日本 😀"), false);
    box.reset();
    const QByteArray bytes = readFile(reportPath("Import"));
    // The single byte E9 has become C3 A9 and DC has become C3 9C, while the separator and the new
    // header follow as usual.
    EXPECT_TRUE(bytes.startsWith("Caf\xC3\xA9 \xC3\x9C" "bungen\r\n" + QByteArray(60, '=') + "\r\nQuorvalen Report\r\n"))
        << bytes.left(100).toStdString();
    const QStringList lines = reportLines("Import");
    EXPECT_TRUE(lines.contains(QStringLiteral("Ελληνικά 日本 😀"))) << lines.join('|').toStdString();
    // Invalid bytes would decode to replacement characters and encode back to something else, so
    // an unchanged round trip shows that the text is valid.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "valid UTF-8 throughout";
}

TEST_F(ProgressBoxTest, ReportNamesAreMadeValid)
{
    // A colon is replaced by an underscore, and an empty name by Noname.
    make().OpenReportFile("a:b", false);
    EXPECT_EQ(box->ReportFileName, reportPath("a_b"));
    box.reset();
    make().OpenReportFile("", false);
    EXPECT_EQ(box->ReportFileName, reportPath("Noname"));
    box.reset();
    EXPECT_TRUE(QFile::exists(reportPath("Noname")));
}

TEST_F(ProgressBoxTest, OpeningTheReportTwiceIsRefused)
{
    // The second call returns false and shows a message; the first report stays the current one
    // under its own name.
    TProgressBox &b = make();
    EXPECT_TRUE(b.OpenReportFile("One", false));
    EXPECT_FALSE(b.OpenReportFile("Two", false));
    EXPECT_EQ(boxes.Texts, QStringList({"OpenReportFile called twice in TProgressBox"}));
    EXPECT_EQ(b.ReportFileName, reportPath("One"));
}

TEST_F(ProgressBoxTest, WithoutACollectionThereIsNoReportButTheBoxGoesOn)
{
    // With an empty path the folder in the message shrinks to "/reports". The call returns false,
    // yet errors are still counted and Break still works, so a long operation can run on without a
    // report.
    S.Collection.Path.clear();
    TProgressBox &b = make();
    EXPECT_FALSE(b.ShowWithReportExt("Scan", "Scan", 5, false, false));
    EXPECT_EQ(boxes.Texts, QStringList({"Cannot set up report file: /reports\r\nNo collection is open"}));
    EXPECT_EQ(b.ReportFileName, "");
    b.Report("still counted", true);
    EXPECT_EQ(b.Errors, 1);
    EXPECT_FALSE(b.Break());
}

TEST_F(ProgressBoxTest, FlushedReportGoesOn)
{
    TProgressBox &b = make();
    b.ShowFileReport("Flush", 2);
    b.Report("before", false);
    // Brings the lines written so far into the file while the box is still alive. The next line
    // must follow directly, with nothing repeated or inserted between.
    b.FlushReport();
    EXPECT_TRUE(reportLines("Flush").contains("before"));
    b.Report("after", false);
    box.reset();
    const QStringList lines = reportLines("Flush");
    EXPECT_EQ(lines.indexOf("after"), lines.indexOf("before") + 1);
}

// ---------------------------------------------------------------------------
// The box as the message sink.

TEST_F(ProgressBoxTest, SinkTurnsMessagesIntoReportLinesUntilFreed)
{
    TProgressBox &b = make();
    EXPECT_TRUE(b.ShowWithReportExt("Import", "Import", 5, false, true));
    EXPECT_EQ(MessageSink(), &b);
    // With the box as sink, an error message becomes a numbered error line and an information
    // message a plain line, and neither opens a message box.
    ErrorMsg("Disk full");
    InfoMsg("Done");
    EXPECT_EQ(boxes.Shown(), 0);
    EXPECT_EQ(b.Errors, 1);
    EXPECT_EQ(b.ReportLabel->text(), " Done");
    box.reset();
    EXPECT_EQ(MessageSink(), nullptr);

    const QStringList lines = reportLines("Import");
    const int first = int(header("Import", "").size());
    EXPECT_EQ(lines.mid(first, 3), QStringList({Banner + "    ERROR #1   " + Banner, "   Disk full", "Done"}));
    // Once the box is destroyed, messages are shown in message boxes again, so this is the one
    // text recorded.
    ErrorMsg("After");
    EXPECT_EQ(boxes.Texts, QStringList({"After"}));
}

TEST_F(ProgressBoxTest, PlainBoxLeavesTheSinkAlone)
{
    TRecordingSink other;
    S.UseSink(&other);
    make().ShowWithReportExt("Plain", "Plain", 5, false, false);
    ErrorMsg("to the other sink");
    box.reset();
    EXPECT_EQ(MessageSink(), &other);
    ASSERT_EQ(other.Lines.size(), 1);
    // The sink is a local object and must be taken out before it dies; TearDown also expects no
    // sink.
    S.UseSink(nullptr);
}

// ---------------------------------------------------------------------------
// Progress.

TEST_F(ProgressBoxTest, DoneBeyondTheTotalIsReportedOnce)
{
    TProgressBox &b = make();
    b.Show("Sorting", 100);
    // The fraction is cut off, so 150.7 is reported as 150. The total is then raised from 100 to
    // 150, which is why later values up to 150 raise no second message.
    b.ShowDone(150.7);
    EXPECT_EQ(boxes.Texts, QStringList({"Executing operations beyond the activity range" + CRLF
                                        + "   Operations done: 150" + CRLF + "   Expected maximum: 100" + CRLF
                                        + "   Activity: Sorting"}));
    EXPECT_EQ(b.TotalItems, 150);
    EXPECT_EQ(b.Total->text(), "150");
    // A full second is more than the half second between refreshes, so the next call is not
    // skipped and really tests the range.
    advance(1);
    b.ShowDone(120);
    advance(1);
    b.ShowDone(150);
    EXPECT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(b.InternalDone, 150);
}

TEST_F(ProgressBoxTest, WithoutATotalTheFirstStepIsAnOverrun)
{
    TProgressBox &b = make();
    // With a total of 0 the field shows Searching, and the first step, 1, already exceeds the
    // total.
    b.Show("Searching files", 0);
    EXPECT_EQ(b.Total->text(), "Searching");
    b.ShowDone(1);
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_TRUE(boxes.Last().contains("   Expected maximum: 0" + CRLF));
    b.SetTotal(1234567);
    EXPECT_EQ(b.Total->text(), "1,234,567");
}

TEST_F(ProgressBoxTest, OverrunOfASinkIsALineOfItsOwnReport)
{
    TProgressBox &b = make();
    // The box is its own sink here, so the overrun of 2 over 1 goes into the report as an error
    // and opens no message box.
    b.ShowWithReportExt("Scan", "Scan", 1, false, true);
    b.ShowDone(2);
    EXPECT_EQ(boxes.Shown(), 0);
    EXPECT_EQ(b.Errors, 1);
    box.reset();
    EXPECT_TRUE(reportLines("Scan").contains("   Executing operations beyond the activity range"));
}

TEST_F(ProgressBoxTest, DisplayIsRefreshedAtMostEveryHalfSecond)
{
    TProgressBox &b = make();
    b.Show("Copy", 100);
    advance(10);
    // 10 of 100 items in 10 seconds gives 100 seconds for all of them, shown as 00:01:40, of which
    // 90 seconds, 00:01:30, are left.
    b.ShowDone(10);
    EXPECT_EQ(b.Passed->text(), "10");
    EXPECT_EQ(b.ToDo->text(), "      90");
    EXPECT_EQ(b.TimePassed->text(), "00:00:10");
    EXPECT_EQ(b.TimeExpected->text(), "00:01:40");
    EXPECT_EQ(b.TimeLeft->text(), "00:01:30");

    advance(0.2);
    // Only 0.2 seconds after the last refresh the call changes nothing: InternalDone stays at 10
    // too, so it holds the value last shown.
    b.ShowDone(20);
    EXPECT_EQ(b.Passed->text(), "10");
    EXPECT_EQ(b.InternalDone, 10);

    // Together with the 0.2 seconds before, 0.6 seconds have passed since the last refresh, enough
    // for the next one.
    advance(0.4);
    b.AddDone(10); // 10 more than last shown
    EXPECT_EQ(b.Passed->text(), "20");

    // A clock set back does not freeze the display.
    advance(-3600);
    b.ShowDone(30);
    EXPECT_EQ(b.Passed->text(), "30");
    EXPECT_EQ(boxes.Shown(), 0);
}

// A pass over many elements asks the pace whether it is time to show its
// progress: at the first question, then at most 25 times a second of real
// time, whatever the program's clock says.
TEST(ProgressPace, DueAtTheFirstCallAndThenAtMostTwentyFiveTimesASecond)
{
    TProgressPace pace;
    EXPECT_TRUE(pace.Due());
    QElapsedTimer real;
    real.start();
    // Starts at 1 because the first question, already answered above, was due.
    int due = 1, asked = 0;
    while (real.elapsed() < 250) {
        due += pace.Due() ? 1 : 0;
        ++asked;
    }
    const qint64 elapsed = real.elapsed();
    EXPECT_GE(due, 2);
    // 25 times a second means 40 ms apart, so 250 ms allow 250 / 40 + 2 = 8. The extra 2 cover the
    // first question and the remainder lost in the division. The time is read after the loop, so a
    // slow machine gets a wider limit.
    EXPECT_LE(due, elapsed / 40 + 2) << elapsed;
    EXPECT_GT(asked, due);
}

TEST_F(ProgressBoxTest, BarShowsTheFractionDone)
{
    TProgressBox &b = make();
    b.Show("Copy", 100);
    // Grabbing renders the widget at that moment, so the test need not wait for a paint event.
    const QImage blank = b.PaintBox1->grab().toImage();
    EXPECT_EQ(blank.pixelColor(1, 1), QColor(Qt::white));
    b.ShowDone(50);
    const QImage half = b.PaintBox1->grab().toImage();
    EXPECT_EQ(half.pixelColor(1, 1), QColor(Qt::blue));
    // At 50 of 100 the bar has reached the left edge but not the right one.
    EXPECT_NE(half.pixelColor(half.width() - 2, 1), QColor(Qt::blue));
}

// ---------------------------------------------------------------------------
// Break.

TEST_F(ProgressBoxTest, EscWaitsDuringProgressAndBreakFindsIt)
{
    TProgressBox &b = make();
    b.Show("Sorting", 100);
    EXPECT_FALSE(b.Cancel->isEnabled());
    // An ordinary key is queued first, so Break has to get past it to find Esc.
    postKey(&b, Qt::Key_A);
    postKey(&b, Qt::Key_Escape);
    b.ShowDone(1);
    EXPECT_FALSE(b.Quit); // the keys wait for Break
    EXPECT_TRUE(b.Break());
    EXPECT_TRUE(b.Quit);
    EXPECT_TRUE(b.Break()); // once stopped, always stopped
}

TEST_F(ProgressBoxTest, BreakFindsAClickOnCancel)
{
    TProgressBox &b = make();
    b.Show("Sorting", 100);
    // Three near misses: the wrong button on Cancel, the right button on another widget, and
    // another key. None of them may stop the activity.
    postPress(b.Cancel, Qt::RightButton);
    postPress(b.ReportLabel, Qt::LeftButton);
    postKey(&b, Qt::Key_B);
    EXPECT_FALSE(b.Break());
    EXPECT_TRUE(b.Cancel->isEnabled());

    postPress(b.Cancel, Qt::LeftButton);
    b.ShowDone(1);
    EXPECT_FALSE(b.Quit);
    EXPECT_TRUE(b.Break());
    EXPECT_TRUE(b.Quit);
}

TEST_F(ProgressBoxTest, CancelAndEscReachingTheBoxStopTheActivity)
{
    TProgressBox &b = make();
    b.Show("Sorting", 100);
    // Show leaves Cancel disabled and Break enables it. Without this call the click below would do
    // nothing, because Qt ignores click() on a disabled button.
    b.Break();
    b.Cancel->click();
    EXPECT_TRUE(b.Quit);

    TProgressBox other;
    other.Show("Other", 1);
    // This key is delivered directly, without Break. Esc sets Quit but leaves the box on the
    // screen.
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_TRUE(other.Quit);
    EXPECT_TRUE(other.isVisible());
}

// ---------------------------------------------------------------------------
// Messages, counts, placement, lifetime.

TEST_F(ProgressBoxTest, MessageLineIsOneShortLine)
{
    TProgressBox &b = make();
    // A line break turns into one blank, and the label starts with a blank of its own.
    b.Msg("first\r\nsecond");
    EXPECT_EQ(b.ReportLabel->text(), " first second");
    QString words;
    for (int i = 0; i < 60; ++i)
        words += "word ";
    b.Msg(words);
    // The 300 characters are cut to at most 120, dots included, plus the leading blank.
    EXPECT_LE(b.ReportLabel->text().size(), 121);
    EXPECT_TRUE(b.ReportLabel->text().endsWith(" ..."));

    b.MsgUpdate("one", 5);
    EXPECT_EQ(b.ReportLabel->text(), " one");
    advance(4);
    // The second argument is the least number of seconds between two updates: after 4 seconds the
    // text stays, after 4 + 2 = 6 it changes.
    b.MsgUpdate("two", 5);
    EXPECT_EQ(b.ReportLabel->text(), " one");
    advance(2);
    b.MsgUpdate("three", 5);
    EXPECT_EQ(b.ReportLabel->text(), " three");
}

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    // Returning false lets the event go on to the label, so counting does not suppress the
    // painting.
    bool eventFilter(QObject *, QEvent *e) override
    {
        Paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(ProgressBoxTest, MessagesArePaintedAtOnceAtMostEveryTenthOfASecond)
{
    TProgressBox &b = make();
    b.Show("Import", 100);
    // Lets the paints caused by Show pass before the counter is installed.
    QCoreApplication::processEvents();
    // The box outlives this object; Qt drops a destroyed event filter by itself.
    TPaintCounter counter;
    b.ReportLabel->installEventFilter(&counter);
    for (int i = 1; i <= 50; ++i)
        b.Msg("Scanned: " + QString::number(i));
    // With the clock standing still, the first message is painted at once and the other 49 just
    // set the text.
    EXPECT_EQ(counter.Paints, 1);
    EXPECT_EQ(b.ReportLabel->text(), " Scanned: 50");
    // What came since is drawn when the operation lets the events through.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints, 2);
    // 0.15 seconds exceed the tenth of a second, so the next line is painted without waiting for
    // the event loop.
    advance(0.15);
    b.Report("Line 7: Wrong token", true);
    EXPECT_EQ(counter.Paints, 3);
    // A clock set back does not hold the messages.
    advance(-3600);
    b.Msg("Imported: 1");
    EXPECT_EQ(counter.Paints, 4);
}

TEST_F(ProgressBoxTest, CountPairShowsExtrasInPlaceOfMemory)
{
    TProgressBox &b = make();
    b.Show("Scan", 10);
    // The extra pair takes over the fields that otherwise show the errors and hides the memory
    // display; naming Errors: with an empty value brings the memory display back.
    b.MsgExtra("Files:", "12");
    EXPECT_EQ(b.CountLabel->text(), "Files:");
    EXPECT_EQ(b.CountValue->text(), "12");
    EXPECT_FALSE(b.Memory->isVisible());
    b.Report("an error", true);
    EXPECT_EQ(b.CountValue->text(), "12"); // the label no longer names errors
    b.MsgExtra("Errors:", "");
    EXPECT_TRUE(b.Memory->isVisible());
    b.ShowCount("Found:", 12345);
    EXPECT_EQ(b.CountLabel->text(), "Found:");
    EXPECT_EQ(b.CountValue->text(), "12,345");
}

TEST_F(ProgressBoxTest, NestedBoxesAreStaggered)
{
    TProgressBox &first = make();
    first.Show("Outer", 10);
    TProgressBox second;
    EXPECT_EQ(TProgressBox::Count(), firstCount + 2);
    second.Show("Inner", 10);
    // The second box is shifted by a fixed offset, so that the outer one stays partly visible.
    EXPECT_EQ(second.pos() - first.pos(), QPoint(15, 110));
}

TEST_F(ProgressBoxTest, DestructionForgetsTheBox)
{
    TProgressBox *b = new TProgressBox;
    ProgressBox = b;
    delete b;
    EXPECT_EQ(ProgressBox, nullptr);
    // The pointer is compared as an address and not followed, since the box is already deleted.
    EXPECT_EQ(S.MainWindow.DestroyedForms, QList<QWidget *>({b}));
    EXPECT_FALSE(ActivationLock);
}

} // namespace
