// Sleep blocks imported from spreadsheet lines: "day, start hour, end hour".
#include "SleepFixture.h"

#include "core/dialogs/MsgDlg.h"
#include "platform/Exceptions.h"
#include "support/ScriptedAnswerer.h"

namespace {

// Log and Questions last for a whole test, so a second Import adds to what the first one left
// unless the test clears it.
class TimelineImportTest : public SleepTest {
protected:
    TSleepClass Log;
    QStringList Questions;

    // Imports the text, answering every question with the next answer.
    void Import(const QByteArray &text, QStringList answers = {})
    {
        const QString file = File("sleep.csv");
        WriteBytes(file, text);
        ScriptedAnswerer script;
        // One answer is queued for each question expected, in order. The cast to a reference
        // throws if another kind of dialog turns up.
        for (const QString &answer : answers)
            script.Then([this](QDialog *d) { Questions << dynamic_cast<TMsgDialog &>(*d).Message(); }, answer);
        Log.ImportFromExcel(file);
        // An answer still pending means that fewer questions came than the test expected.
        EXPECT_EQ(script.Pending(), 0) << "questions asked: " << Questions.join(" | ").toStdString();
    }
};

TEST_F(TimelineImportTest, EachLineGivesOneBlockOnItsDay)
{
    // An end earlier than its start falls on the next day, so 23:00 to 7:15 ends on day 7001.
    // Hours may be clock times or decimals (13.5 is 13:30), and a fourth field is ignored.
    Import("7000,23:00,7:15\r\n7000,13.5,14\r\n\r\n7000,8,8,ignored\r\n7002,10\r\n,\r\n7001,22.25,6.5\n");
    EXPECT_TRUE(Log.Modified);
    EXPECT_EQ(Log.DayOne, 7000);
    ASSERT_EQ(Log.BlockCount(7000), 3);
    EXPECT_DOUBLE_EQ(Log.Block(7000, 1).SleepStart, At(7000, 23, 0));
    EXPECT_NEAR(Log.Block(7000, 1).SleepEnd, At(7001, 7, 15), 1e-9) << "a night past midnight";
    EXPECT_NEAR(Log.Block(7000, 2).SleepStart, At(7000, 13, 30), 1e-9);
    EXPECT_NEAR(Log.Block(7000, 2).SleepEnd, At(7000, 14, 0), 1e-9);
    EXPECT_EQ(Log.Block(7000, 3).SleepStart, Log.Block(7000, 3).SleepEnd) << "a block of zero length";
    EXPECT_EQ(Log.Block(7000, 3).NaturalWake, 255);
    EXPECT_EQ(Log.Block(7000, 3).NaturalToBed, 255);
    EXPECT_EQ(Log.BlockCount(7002), 0) << "two fields are skipped without a message";
    EXPECT_EQ(Log.BlockCount(7001), 1);
    // The timeline reaches day 7002 although that day holds no block, so the size does not tell
    // the last day with sleep.
    EXPECT_EQ(Log.Size(), 7002);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(TimelineImportTest, AWrongLineAsksWhetherToAbort)
{
    // No and Cancel both go on to the next line, so the good fifth line is still imported after
    // four wrong ones.
    Import("0,23,7\nx,1,2\n70000,23,7\n7000,ab,7\n7000,1,2\n", {"No", "Cancel", "No", "No"});
    ASSERT_EQ(Questions.size(), 4);
    EXPECT_EQ(Questions[0], "Error in spreadsheet data. Do you want to abort?\r\nLine=\"0,23,7\"");
    EXPECT_EQ(Questions[2], "Error in spreadsheet data. Do you want to abort?\r\nLine=\"70000,23,7\"");
    EXPECT_EQ(Log.Size(), 7000) << "a day beyond the 16-bit days never grows the timeline";
    EXPECT_EQ(Log.BlockCount(7000), 1);

    Questions.clear();
    // The second line is never reached, so the count stays at the 1 left by the first import.
    Import("0,23,7\n7000,3,4\n", {"Yes"});
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Log.BlockCount(7000), 1) << "Yes ends the import";
    EXPECT_TRUE(Log.Modified);
}

TEST_F(TimelineImportTest, HoursThatATimelineFileCannotKeepAreAWrongLine)
{
    // Each would be lost at the next save: a start or an end that is no
    // number, or that lies before day 1 or beyond the last day.
    const QByteArray lines[] = {"7000,nan,7", "7000,1,inf", "7000,1,1e40", "1,-30,2", "65535,23,30", "65535,1,-1e9"};
    for (const QByteArray &line : lines) {
        Questions.clear();
        Import(line + "\n", {"No"});
        EXPECT_EQ(Questions.size(), 1) << line.constData();
    }
    Import("65535,1,23\n1,0,1\n");
    // Three of the refused lines named these same days, so a count of 1 also shows that they left
    // no block there.
    EXPECT_EQ(Log.BlockCount(65535), 1) << "the first and the last day hold blocks";
    EXPECT_EQ(Log.BlockCount(1), 1);
    const QString file = File("written.tim");
    Log.SaveSleepFile(file);
    TSleepClass again;
    again.LoadSleepFile(file);
    EXPECT_EQ(again.BlockCount(65535), 1);
    EXPECT_EQ(again.BlockCount(1), 1);
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(TimelineImportTest, ImportingTwiceReportsEveryBlockAsAConflict)
{
    const QByteArray text = "6990,23:00,7:00\n6992,22,6\n";
    Import(text);
    EXPECT_EQ(Log.DayOne, 6990) << "days before the first day lower it";
    EXPECT_TRUE(Sink.Lines.isEmpty());
    // A conflict is reported but does not stop the import: each block is stored a second time.
    Import(text);
    EXPECT_EQ(Log.BlockCount(6990), 2);
    EXPECT_EQ(Log.BlockCount(6992), 2);
    ASSERT_EQ(Sink.Lines.size(), 2);
    // With day 6990 on Feb 19, 2019, day 1 is Jan 1, 2000.
    EXPECT_EQ(Sink.Lines[0].text, "Timeline block conflict on Feb 19, 2019, 23:00:00");
}

TEST_F(TimelineImportTest, AFileThatCannotBeReadReachesTheCaller)
{
    Log.AddBlock(7000, At(7000, 1, 0), At(7000, 2, 0));
    EXPECT_THROW(Log.ImportFromExcel(File("missing.csv")), EFOpenError);
    EXPECT_EQ(Log.BlockCount(7000), 1);
}

} // namespace
