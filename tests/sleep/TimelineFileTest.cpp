// Timelines: day numbers, the elementary edits, the timeline file with its
// checks, and the overlap of blocks.
#include "SleepFixture.h"

#include "core/files/Files.h"
#include "core/dialogs/MsgDlg.h"
#include "support/ScriptedAnswerer.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

// Most tests write raw records or save a timeline, load it, and compare the blocks with the
// messages caught in Sink. An empty Sink therefore means that nothing was reported.
class TimelineFileTest : public SleepTest {
protected:
    // The sleep log in use is the default file (overlaps are tested).
    void UseDefaultSleepFile(bool on)
    {
        DefaultSleepFileName = File("sleep/sleep.tim");
        // Loading compares these two globals, not the path it is given. The tests load files of
        // other names and still switch the overlap check on and off with this.
        SleepFileName = on ? DefaultSleepFileName : File("other.tim");
    }
};

TEST_F(TimelineFileTest, DayNumbersCountFromTheFirstOfJanuary2000)
{
    EXPECT_EQ(DateToSleepDay(EncodeDate(2000, 1, 1)), 1);
    // The time of day is dropped, not rounded: 0.999 into January 1 is still day 1. Dates before
    // 2000 all give 0, never a negative day.
    EXPECT_EQ(DateToSleepDay(EncodeDate(2000, 1, 1) + 0.999), 1);
    EXPECT_EQ(DateToSleepDay(EncodeDate(1999, 12, 31) + 0.5), 0);
    EXPECT_EQ(DateToSleepDay(EncodeDate(1980, 1, 1)), 0);
    EXPECT_DOUBLE_EQ(SleepDayToDate(1.5), EncodeDate(2000, 1, 1) + 0.5);
    EXPECT_DOUBLE_EQ(DateToSleepDayTime(At(8000, 12, 0)), 8000.5);
    EXPECT_TRUE(Sink.Lines.isEmpty());
    // Beyond the 16-bit days: day 1 and a report naming the present moment.
    EXPECT_EQ(DateToSleepDay(EncodeDate(2200, 1, 1)), 1);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Wrong date conversion: Nov 25, 2021, 10:00:00"));
    EXPECT_EQ(SleepDayText(8000), "Nov 25, 2021, Thu");
}

TEST_F(TimelineFileTest, RecordsHoldFloatDayTimesAndComeBackAtTheFormatsPrecision)
{
    UseDefaultSleepFile(false);
    TSleepClass timeline;
    ASSERT_TRUE(timeline.AddBlock(8000, At(8000, 22, 0), At(8000, 23, 59, 50)));
    // Only one flag is changed, so the saved bytes show which of the two comes first.
    timeline.Block(8000, 1).NaturalWake = 0;
    ASSERT_TRUE(timeline.AddBlock(10, At(10, 23, 59), At(11, 7, 0)));
    EXPECT_EQ(timeline.DayOne, 10);
    const QString file = File("log.tim");
    timeline.SaveSleepFile(file);
    EXPECT_FALSE(timeline.Modified);

    const QByteArray bytes = ReadBytes(file);
    // A record is 12 bytes: start and end as 4-byte floats, the wake flag, the bed flag and two
    // zero bytes. Two records make 24. Day 10 is written first although it was added last, as
    // saving goes through the days in order.
    ASSERT_EQ(bytes.size(), 24);
    // Day 10 first; 23:59 of day 10 is 10.999306 as a float.
    EXPECT_EQ(GetLEFloat(bytes.constData()), static_cast<float>(10 + 1439.0 / 1440));
    // 22:00 on day 8000 is the float nearest to 8000.91667; 23:59:50 rounds up
    // to 8001.0; the flags as held and two zero bytes.
    EXPECT_EQ(GetLEFloat(bytes.constData() + 12), 8000.91650390625f);
    // Around day 8000 floats are 1/2048 of a day apart, about 42 seconds. 23:59:50 is 2047.76 such
    // steps into the day, so the nearest float is the next midnight.
    EXPECT_EQ(GetLEFloat(bytes.constData() + 16), 8001.0f);
    // The length is given because the bytes begin with a zero, where a plain C string would end.
    EXPECT_EQ(bytes.mid(20, 4), QByteArray("\x00\xff\x00\x00", 4));

    TSleepClass loaded;
    TSleepClass &l = loaded;
    loaded.LoadSleepFile(file);
    EXPECT_TRUE(Sink.Lines.isEmpty());
    EXPECT_FALSE(l.Modified);
    EXPECT_EQ(l.DayOne, 10);
    ASSERT_EQ(l.BlockCount(10), 1);
    // Near day 10 floats are less than 0.1 second apart, so one second is ample here. The same
    // time near day 8000 needs the 42 seconds allowed below.
    EXPECT_NEAR(l.Block(10, 1).SleepStart, At(10, 23, 59), 1.0 / 86400);
    ASSERT_EQ(l.BlockCount(8000), 1);
    EXPECT_NEAR(l.Block(8000, 1).SleepStart, At(8000, 22, 0), 42.0 / 86400);
    EXPECT_DOUBLE_EQ(l.Block(8000, 1).SleepEnd, At(8001, 0, 0));
    EXPECT_EQ(l.Block(8000, 1).NaturalWake, 0);
    EXPECT_EQ(l.Block(8000, 1).NaturalToBed, 255);

    // A start at 23:59:50 comes back as a block of the next day at midnight.
    TSleepClass late;
    late.AddBlock(8000, At(8000, 23, 59, 50), At(8001, 7, 0));
    late.SaveSleepFile(file);
    TSleepClass back;
    back.LoadSleepFile(file);
    // The start was rounded up to 8001.0 in the file, and loading takes the day from the whole
    // part of the start.
    EXPECT_EQ(back.BlockCount(8000), 0);
    ASSERT_EQ(back.BlockCount(8001), 1);
    EXPECT_DOUBLE_EQ(back.Block(8001, 1).SleepStart, At(8001, 0, 0));
}

TEST_F(TimelineFileTest, LoadingAnEmptyOrMissingFileKeepsTheFirstDay)
{
    UseDefaultSleepFile(true);
    TSleepClass timeline;
    EXPECT_EQ(timeline.DayOne, 8000);
    timeline.AddBlock(8000, At(8000, 1, 0), At(8000, 2, 0));
    timeline.LoadSleepFile(File("missing.tim"));
    // A missing file must leave the timeline before anything is cleared. An empty file, below, is
    // a valid timeline with no blocks: it clears the days and the modified flag but keeps DayOne.
    EXPECT_TRUE(timeline.Modified) << "a missing file changes nothing";
    EXPECT_EQ(timeline.BlockCount(8000), 1);

    WriteBytes(File("empty.tim"), QByteArray());
    timeline.LoadSleepFile(File("empty.tim"));
    EXPECT_FALSE(timeline.Modified);
    EXPECT_EQ(timeline.Size(), 0);
    EXPECT_EQ(timeline.DayOne, 8000);
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(TimelineFileTest, DamagedStartsAreReportedOnceAndSkipped)
{
    UseDefaultSleepFile(true);
    const QString file = File("damaged.tim");
    // Start 0.5 (noon of Dec 31, 1999), a good block, another start below 1,
    // and a start far beyond the 16-bit days.
    WriteBytes(file, RawRecords({{0.5f, 0.6f}, {7000.9f, 7001.3f}, {0.25f, 0.3f}, {1.0e9f, 1.0e9f}}));
    TSleepClass timeline;
    timeline.LoadSleepFile(file);
    // Three of the four starts are bad, yet there is one message, naming the first. The good block
    // after it is still read.
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_EQ(Sink.Lines[0].text, "Error in timeline data\r\nStart time is Dec 31, 1999, 12:00:00\r\n"
                                  "You may need to retrieve an undamaged backup of the following file:\r\n"
                                      + file);
    // Size is the number of the last day held, so a start of 1.0e9 taken as a day would show here.
    EXPECT_EQ(timeline.Size(), 7000) << "a damaged start never grows the timeline";
    EXPECT_EQ(timeline.DayOne, 7000);
    EXPECT_EQ(timeline.BlockCount(7000), 1);

    // A start beyond the last day alone is reported the same way.
    Sink.Lines.clear();
    // This time the bad record comes first and the good one must still be loaded. The same
    // timeline is used again, since loading replaces what it held.
    WriteBytes(file, RawRecords({{70000.5f, 70000.7f}, {7000.9f, 7001.3f}}));
    timeline.LoadSleepFile(file);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Error in timeline data\r\nStart time is "));
    EXPECT_EQ(timeline.Size(), 7000);
}

// A block whose end is no number (not a number or endless) or lies outside
// the file's days is damage too: reported with its start, and left out.
TEST_F(TimelineFileTest, EndsThatAreNoNumberOrOutsideTheDaysAreReportedAndSkipped)
{
    const QString file = File("noend.tim");
    // The four bad ends are not a number, endless, past day 65535 and before day 1. The first
    // needs its own check: NaN compares false with any bound, so asking whether it is too small or
    // too large does not catch it. The good last record shows that reading goes on.
    WriteBytes(file, RawRecords({{7000.25f, std::numeric_limits<float>::quiet_NaN()},
                                 {7000.5f, std::numeric_limits<float>::infinity()},
                                 {7000.6f, 70000.5f},
                                 {7000.7f, 0.5f},
                                 {7001.2f, 7001.3f}}));
    TSleepClass timeline;
    timeline.LoadSleepFile(file);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Error in timeline data\r\nStart time is ")) << Sink.Lines[0].text.toStdString();
    EXPECT_EQ(timeline.BlockCount(7000), 0);
    EXPECT_EQ(timeline.BlockCount(7001), 1);
}

TEST_F(TimelineFileTest, OverlappingBlocksAreSkippedOnlyInTheDefaultSleepFile)
{
    const QString file = File("overlap.tim");
    const float base = 10;
    // Two blocks of one day overlapping by 10 minutes; a third that only touches.
    WriteBytes(file, RawRecords({{base + 0.5f, base + 0.75f},
                                 {static_cast<float>(base + 0.75 - 10.0 / 1440), base + 0.8f},
                                 {base + 0.75f, base + 0.76f}}));
    UseDefaultSleepFile(true);
    TSleepClass timeline;
    timeline.LoadSleepFile(file);
    // The first and third blocks stay. The third also overlaps the second, by over 14 minutes, but
    // the second was left out by then: a block is compared only with those already kept.
    EXPECT_EQ(timeline.BlockCount(10), 2);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Overlapping blocks detected\r\nFile: " + file + "\r\nFrom Jan 10, 2000, "));
    EXPECT_TRUE(Sink.Lines[0].text.endsWith("\r\nMinutes: 10")) << Sink.Lines[0].text.toStdString();

    Sink.Lines.clear();
    UseDefaultSleepFile(false);
    timeline.LoadSleepFile(file);
    // With another file in use all three blocks are loaded and nothing is reported, though the
    // overlap is the same.
    EXPECT_EQ(timeline.BlockCount(10), 3);
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(TimelineFileTest, ATruncatedFileKeepsTheBlocksReadSoFar)
{
    UseDefaultSleepFile(false);
    const QString file = File("short.tim");
    // Two whole records, then 5 of the 12 bytes of a third. The failure comes in the middle of
    // loading, so the blocks read before it must stay.
    WriteBytes(file, RawRecords({{7000.9f, 7001.3f}, {7001.9f, 7002.3f}}) + QByteArray(5, '\0'));
    TSleepClass timeline;
    timeline.LoadSleepFile(file);
    EXPECT_EQ(timeline.BlockCount(7000), 1);
    EXPECT_EQ(timeline.BlockCount(7001), 1);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Error loading timeline:\r\n" + file + "\r\n"));
}

TEST_F(TimelineFileTest, AReadOnlyFileIsLoadedOnlyWhenItsProtectionMayGo)
{
    UseDefaultSleepFile(false);
    const QString file = File("locked.tim");
    WriteBytes(file, RawRecords({{7000.9f, 7001.3f}}));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
    TSleepClass timeline;
    // This block is in memory only. It shows whether a refused load left the timeline alone, and
    // later whether an accepted one replaced it.
    timeline.AddBlock(8000, At(8000, 1, 0), At(8000, 2, 0));
    QString asked;
    {
        // Each answerer lives in its own block, so its answers serve one load only and the second
        // load starts with fresh ones.
        ScriptedAnswerer answers;
        // The question is copied while the dialog is open, before "No" closes it. The cast to a
        // reference throws if some other dialog appears.
        answers.Then([&](QDialog *d) { asked = dynamic_cast<TMsgDialog &>(*d).Message(); }, "No");
        timeline.LoadSleepFile(file);
    }
    EXPECT_TRUE(asked.startsWith("Remove read-only protection?")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("locked.tim"));
    EXPECT_EQ(timeline.BlockCount(8000), 1) << "the timeline stays as it was";
    EXPECT_TRUE(timeline.Modified);
    {
        ScriptedAnswerer answers;
        answers.Click("Yes");
        timeline.LoadSleepFile(file);
    }
    // "Yes" removes the protection from the file itself, not just for this load.
    EXPECT_FALSE(IsReadOnlyFile(file));
    EXPECT_EQ(timeline.BlockCount(7000), 1);
    EXPECT_EQ(timeline.BlockCount(8000), 0);
}

TEST_F(TimelineFileTest, SavingKeepsABackupAndFailsWithoutLosingTheChanges)
{
    const QString file = File("log.tim");
    TSleepClass timeline;
    timeline.AddBlock(8000, At(8000, 1, 0), At(8000, 2, 0));
    timeline.SaveSleepFile(file);
    const QByteArray first = ReadBytes(file);
    timeline.AddBlock(8000, At(8000, 3, 0), At(8000, 4, 0));
    timeline.SaveSleepFile(file);
    // The second save keeps the file as the first one left it, one record of 12 bytes, under the
    // extension "~ti". The new file holds both records.
    EXPECT_EQ(ReadBytes(File("log.~ti")), first);
    EXPECT_EQ(ReadBytes(file).size(), 24);

    // Not a valid name: nothing is written.
    timeline.AddBlock(8000, At(8000, 5, 0), At(8000, 6, 0));
    timeline.SaveSleepFile(File("bad|name.tim"));
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_EQ(Sink.Lines[0].text, "This name is not valid: " + File("bad|name.tim"));
    EXPECT_FALSE(QFileInfo::exists(File("bad|name.tim")));
    // The flag must stay set after a refused or failed save, as it is what tells that there are
    // changes not yet on disk.
    EXPECT_TRUE(timeline.Modified);

    // A file that cannot be written: reported, and still modified.
    Sink.Lines.clear();
    // "plain" is made as a file, so no folder of that name can exist and writing "plain/log.tim"
    // is bound to fail.
    WriteBytes(File("plain"), "x");
    timeline.SaveSleepFile(File("plain/log.tim"));
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Cannot save timeline file\r\nFile: " + File("plain/log.tim")));
    EXPECT_TRUE(timeline.Modified);

    // A first day after the last day held writes an empty file.
    TSleepClass later;
    later.AddBlock(7000, At(7000, 1, 0), At(7000, 2, 0));
    // Saving writes the days from DayOne on. With DayOne past the last day held there are none,
    // and the 24 bytes from before must be replaced by an empty file.
    later.DayOne = 7001;
    later.SaveSleepFile(file);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // The folder of a first save is made.
    later.SaveSleepFile(File("sleep/new.tim"));
    EXPECT_TRUE(QFileInfo::exists(File("sleep/new.tim")));
}

TEST_F(TimelineFileTest, EditsKeepDaysAndTheFirstDay)
{
    TSleepClass timeline;
    // Days start at 1, so day 0 is refused, and neither the size nor the modified flag may change.
    EXPECT_FALSE(timeline.AddBlock(0, 1, 2));
    EXPECT_EQ(timeline.Size(), 0);
    EXPECT_FALSE(timeline.Modified);

    EXPECT_TRUE(timeline.AddBlock(7990, At(7990, 23, 0), At(7991, 7, 0)));
    EXPECT_EQ(timeline.DayOne, 7990);
    EXPECT_EQ(timeline.Size(), 7990);
    EXPECT_EQ(timeline.Block(7990, 1).NaturalWake, 255);
    EXPECT_TRUE(timeline.WrongBlock(7990, 2));
    // The night ends on 7991 but is held only under 7990, so 7991 is not a day of this timeline
    // yet.
    EXPECT_TRUE(timeline.WrongDay(7991));

    // Cleared by hand to show that deleting a block that does not exist is no change, while a real
    // deletion sets the flag.
    timeline.Modified = false;
    timeline.DeleteBlock(7990, 2);
    EXPECT_FALSE(timeline.Modified);
    timeline.DeleteBlock(7990, 1);
    EXPECT_TRUE(timeline.Modified);
    EXPECT_EQ(timeline.BlockCount(7990), 0);

    // The first day moves back on request only.
    timeline.ExtendData(SleepDayToDate(7995));
    // A later day than DayOne changes nothing. An earlier one becomes the first day, with its time
    // of day dropped: 7900.5 gives 7900.
    EXPECT_EQ(timeline.DayOne, 7990);
    timeline.ExtendData(SleepDayToDate(7900) + 0.5);
    EXPECT_EQ(timeline.DayOne, 7900);

    // A day holds 255 blocks; the next is refused with a message.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(timeline.AddBlock(7000, At(7000, 0, 0) + i / 1440.0, At(7000, 0, 0) + i / 1440.0));
    EXPECT_TRUE(Sink.Lines.isEmpty());
    // The loop above filled the day with 255 blocks of zero length, one minute apart, ending at
    // 04:14. This one at 23:00 meets none of them, so only the count can refuse it.
    EXPECT_FALSE(timeline.AddBlock(7000, At(7000, 23, 0), At(7000, 23, 1)));
    EXPECT_EQ(timeline.BlockCount(7000), 255);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_EQ(Sink.Lines[0].text, "A day holds at most 255 timeline blocks: a block on Mar 1, 2019, Fri was not added");
}

TEST_F(TimelineFileTest, OverlapsAreCountedInWholeMinutes)
{
    const TMemSleepBlock block{At(5, 10, 0), At(5, 11, 0), 255, 255};
    struct Case {
        const char *name;
        TMemSleepBlock other;
        int minutes;
        const char *text;
    } cases[] = {
        {"apart", {At(5, 11, 1), At(5, 12, 0)}, 0, ""},
        {"touching", {At(5, 11, 0), At(5, 12, 0)}, 0, "From Jan 05, 2000, 11:00:00 to 11:00:00\r\nMinutes: 0"},
        {"20 seconds", {At(5, 10, 59, 40), At(5, 12, 0)}, 0, "From Jan 05, 2000, 10:59:40 to 11:00:00\r\nMinutes: 0.33"},
        {"10 minutes", {At(5, 9, 0), At(5, 10, 10)}, 10, "From Jan 05, 2000, 10:00:00 to 10:10:00\r\nMinutes: 10"},
        {"inside", {At(5, 10, 20), At(5, 10, 50)}, 30, "From Jan 05, 2000, 10:20:00 to 10:50:00\r\nMinutes: 30"},
    };
    for (const Case &c : cases) {
        QString text = "old";
        // The result counts whole minutes, while the text keeps two decimals: 20 seconds give 0
        // and "0.33". Blocks that only touch give 0 with a text, and blocks apart clear the old
        // text, so a text alone does not mean a conflict.
        EXPECT_EQ(BlockOverlapMinutes(block, c.other, text), c.minutes) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        // Swapping the two blocks must not change the result.
        EXPECT_EQ(BlockOverlapMinutes(c.other, block, text), c.minutes) << c.name;
    }

    TSleepClass timeline;
    timeline.AddBlock(5, block.SleepStart, block.SleepEnd);
    QString error;
    // 20 seconds make 0 whole minutes, so this is no conflict, and the error stays empty although
    // the overlap has a text of its own.
    EXPECT_FALSE(timeline.IsBlockInConflict({At(5, 10, 59, 40), At(5, 12, 0)}, error));
    EXPECT_TRUE(error.isEmpty());
    // The new block belongs to day 4 and the held one to day 5, so looking only at the block's own
    // day would miss these 10 minutes.
    EXPECT_TRUE(timeline.IsBlockInConflict({At(4, 23, 0), At(5, 10, 10)}, error)) << "the next day is a neighbour";
    EXPECT_TRUE(error.endsWith("Minutes: 10"));

    // A held block with a damaged end: the test itself fails, and says so.
    TSleepClass damaged;
    damaged.AddBlock(5, At(5, 9, 0), std::nan(""));
    // When the test cannot be made the answer is true, so a caller that adds only blocks without
    // conflict leaves this one out. The short text goes to the caller and a longer one to the log.
    EXPECT_TRUE(damaged.IsBlockInConflict(block, error));
    EXPECT_EQ(error, "Cannot test for a time block overlap");
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.startsWith("Cannot test for a time block overlap\r\n"));
}

TEST_F(TimelineFileTest, DayOverlapSumsTheNeighbouringBlocksOfAnotherTimeline)
{
    TSleepClass sleep, learning;
    sleep.AddBlock(4, At(4, 23, 0), At(5, 7, 0));
    sleep.AddBlock(5, At(5, 13, 0), At(5, 14, 0));
    sleep.AddBlock(6, At(6, 0, 30), At(6, 7, 0));
    learning.AddBlock(5, At(5, 6, 50), At(5, 7, 10));
    learning.AddBlock(5, At(5, 13, 30), At(5, 13, 40));
    learning.AddBlock(5, At(5, 23, 55), At(6, 0, 35));
    QString text;
    // Each learning block of day 5 meets sleep held under another day or its own: 06:50 to 07:00
    // with the night of day 4, 13:30 to 13:40 inside the nap of day 5, and 00:30 to 00:35 with the
    // sleep of day 6. Days 4 to 6 must all be searched.
    EXPECT_EQ(DayOverlapMinutes(learning, sleep, 5, text), 10 + 10 + 5);
    // Three overlaps are listed in one text, and only the second and third are set off by a line
    // break and indent.
    EXPECT_EQ(text.count("\r\n   From "), 2);
    EXPECT_TRUE(text.startsWith("From Jan 05, 2000, 06:50:00 to 07:00:00"));
    // Day 9 lies beyond both timelines and gives 0.
    EXPECT_EQ(DayOverlapMinutes(learning, sleep, 9, text), 0);
}

} // namespace
