// Timeline queries: navigation, tests of time against blocks, the use time and
// sleep statistics, and the consolidation of blocks into episodes.
#include "SleepFixture.h"

namespace {

class TimelineQueriesTest : public SleepTest {};

// The braces fill the block by position, so the arguments must keep the order of its fields:
// start, end, waking, retiring. The default of 255 is also what an imported block carries in both
// flags.
TMemSleepBlock Span(TDateTime start, TDateTime end, uint8_t wake = 255, uint8_t bed = 255)
{
    return TMemSleepBlock{start, end, wake, bed};
}

TEST_F(TimelineQueriesTest, BlocksMergeIntoEpisodesByTheGapAndTheirLengths)
{
    // The gap is in hours: 2.3 is 2 h 18 min, so the pause of 2 h 30 min in the fourth case is too
    // long.
    const double adult = 2.3;
    // The gap is not the only limit. Two 10-minute blocks merge over 20 minutes but not over 30,
    // while two 4-hour blocks do merge over 30. Blocks that touch stay apart when together they
    // would last 23 hours.
    struct Case {
        const char *name;
        TMemSleepBlock a, b;
        bool merged;
    } cases[] = {
        {"4 h + 4 h, 30 min apart", Span(At(5, 22, 0), At(6, 2, 0)), Span(At(6, 2, 30), At(6, 6, 30)), true},
        {"10-min blocks 30 min apart", Span(At(5, 13, 0), At(5, 13, 10)), Span(At(5, 13, 40), At(5, 13, 50)), false},
        {"10-min blocks 20 min apart", Span(At(5, 13, 0), At(5, 13, 10)), Span(At(5, 13, 30), At(5, 13, 40)), true},
        {"a gap longer than the gap", Span(At(5, 20, 0), At(6, 4, 0)), Span(At(6, 6, 30), At(6, 14, 0)), false},
        {"23 hours together", Span(At(5, 0, 0), At(5, 12, 0)), Span(At(5, 12, 0), At(5, 23, 0)), false},
        {"overlapping", Span(At(5, 1, 0), At(5, 2, 0)), Span(At(5, 1, 30), At(5, 3, 0)), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BlocksMergeable(c.a, c.b, adult), c.merged) << c.name;
        // The answer must not depend on which of the two blocks is passed first.
        EXPECT_EQ(BlocksMergeable(c.b, c.a, adult), c.merged) << c.name;
    }

    // The first three blocks lie 20 and 10 minutes apart and chain into one episode from 13:00 to
    // 14:00. The last starts six hours later, beyond the gap, and stays alone.
    TMemSleepDay day{Span(At(5, 13, 0), At(5, 13, 10), 0, 255), Span(At(5, 13, 30), At(5, 13, 40), 255, 0),
                     Span(At(5, 13, 50), At(5, 14, 0), 7, 7), Span(At(5, 20, 0), At(5, 20, 5))};
    MergeCloseBlocks(day, adult);
    ASSERT_EQ(day.size(), 2u);
    EXPECT_DOUBLE_EQ(day[0].SleepStart, At(5, 13, 0));
    EXPECT_DOUBLE_EQ(day[0].SleepEnd, At(5, 14, 0));
    EXPECT_EQ(day[0].NaturalWake, 7) << "the later block's waking";
    EXPECT_EQ(day[0].NaturalToBed, 255) << "the earlier block's retiring";
}

TEST_F(TimelineQueriesTest, ANightSplitAtMidnightBelongsToTheDayItBegan)
{
    TSleepClass log;
    log.AddBlock(10, At(10, 23, 0), At(11, 1, 0));
    log.AddBlock(11, At(11, 1, 5), At(11, 7, 0));
    // Records within a day count from 1, and Block gives access to the stored block itself, so the
    // flag can be set in place.
    log.Block(11, 1).NaturalWake = 0;
    log.AddBlock(11, At(11, 14, 0), At(11, 14, 30));
    // Day 10 reaches into day 11 for the block that begins 5 minutes after the night's first part,
    // and takes over its end and its waking flag.
    const TMemSleepDay ten = log.ConsolidateDay(10, 2.3);
    ASSERT_EQ(ten.size(), 1u);
    EXPECT_DOUBLE_EQ(ten[0].SleepStart, At(10, 23, 0));
    EXPECT_DOUBLE_EQ(ten[0].SleepEnd, At(11, 7, 0));
    EXPECT_EQ(ten[0].NaturalWake, 0);
    const TMemSleepDay eleven = log.ConsolidateDay(11, 2.3);
    ASSERT_EQ(eleven.size(), 1u) << "the 01:05 block continues the night before";
    EXPECT_DOUBLE_EQ(eleven[0].SleepStart, At(11, 14, 0));
    EXPECT_EQ(log.BlockCount(11), 2) << "the timeline itself is untouched";
    EXPECT_FALSE(log.ConsolidateDay(12, 2.3).size());

    // Made permanent, with a gap of 20 seconds: only overlapping copies merge.
    log.AddBlock(11, At(11, 14, 20), At(11, 14, 40));
    // Ten seconds after 14:40 is within the 20 seconds, so the blocks from 14:00 on chain into one
    // up to 14:50. The next, at 15:00, is 10 minutes away and stays apart.
    log.AddBlock(11, At(11, 14, 40, 10), At(11, 14, 50));
    log.AddBlock(11, At(11, 15, 0), At(11, 15, 10));
    // Cleared here so that the flag checked below can only come from the consolidation.
    log.Modified = false;
    log.PermanentConsolidate(11);
    EXPECT_TRUE(log.Modified);
    ASSERT_EQ(log.BlockCount(11), 3);
    // ConsolidateDay with 2.3 hours left this block out as part of day 10's night. With 20 seconds
    // it does not belong to that night, so dropping it here would lose nearly six hours of sleep.
    EXPECT_DOUBLE_EQ(log.Block(11, 1).SleepStart, At(11, 1, 5)) << "kept: 5 minutes from the night before";
    EXPECT_DOUBLE_EQ(log.Block(11, 2).SleepStart, At(11, 14, 0));
    EXPECT_DOUBLE_EQ(log.Block(11, 2).SleepEnd, At(11, 14, 50));
    EXPECT_DOUBLE_EQ(log.Block(11, 3).SleepStart, At(11, 15, 0));
}

// A night stored as its part before midnight and its continuation 10 seconds
// after it: made permanent day by day, in any order, the night stays whole.
TEST_F(TimelineQueriesTest, ANightAndItsContinuationAcrossMidnightBothSurviveConsolidation)
{
    // Day 11 regards its first block as part of day 10's night. If it were dropped there without
    // day 10 taking it over, seven hours would vanish, so day 11 is tried alone, before day 10,
    // after it and twice.
    const std::vector<std::vector<int>> orders = {{11}, {11, 10}, {10, 11}, {11, 10, 11}};
    for (const std::vector<int> &order : orders) {
        TSleepClass log;
        log.AddBlock(10, At(10, 23, 0), At(11, 0, 0));
        log.AddBlock(11, At(11, 0, 0, 10), At(11, 7, 0));
        log.AddBlock(11, At(11, 14, 0), At(11, 14, 30));
        QString days;
        for (int day : order) {
            log.PermanentConsolidate(day);
            days += QString::number(day) + u' ';
        }
        SCOPED_TRACE(days.toStdString());
        // 1/180 of an hour is 20 seconds. The 10-second pause at midnight is shorter, so the night
        // comes out whole whether it is stored as one block or as two.
        const TMemSleepDay night = log.ConsolidateDay(10, 1.0 / 180);
        ASSERT_EQ(night.size(), 1u);
        EXPECT_DOUBLE_EQ(night[0].SleepStart, At(10, 23, 0));
        EXPECT_DOUBLE_EQ(night[0].SleepEnd, At(11, 7, 0));
        // This looks at the stored blocks: 03:00 lies in the continuation, which must still be
        // there in one form or the other.
        EXPECT_TRUE(log.TimeInBlocks(At(11, 3, 0)));
        const TMemSleepDay eleven = log.ConsolidateDay(11, 1.0 / 180);
        ASSERT_EQ(eleven.size(), 1u);
        EXPECT_DOUBLE_EQ(eleven[0].SleepStart, At(11, 14, 0));
    }
}

TEST_F(TimelineQueriesTest, UseTimeCountsShortBlocksWholeAndLongerOnesLessTwoAndAHalfMinutes)
{
    TSleepClass timeline;
    timeline.AddBlock(8000, At(8000, 9, 58), At(8000, 10, 2));
    timeline.AddBlock(8000, At(8000, 11, 0), At(8000, 11, 10));
    // In minutes: the 4-minute block counts 4, the 10-minute block 10 - 2.5 = 7.5, together 11.5.
    EXPECT_NEAR(timeline.GetUseTime(8000), 11.5, 1e-6);
    EXPECT_NEAR(timeline.GetTodayUseTime(), 11.5, 1e-6);
    EXPECT_EQ(timeline.GetUseTime(0), 0);
    EXPECT_EQ(timeline.GetUseTime(8001), 0);
    // The blocks of day 8000 have not been removed; raising the first day is enough to hide them.
    timeline.DayOne = 8001;
    EXPECT_EQ(timeline.GetUseTime(8000), 0) << "a day before the first day";
}

TEST_F(TimelineQueriesTest, SleepStatisticsSplitNightSleepFromNaps)
{
    TSleepClass log;
    log.AddBlock(20, At(20, 15, 0), At(20, 15, 40));
    log.AddBlock(20, At(20, 23, 30), At(21, 6, 30));
    log.AddBlock(20, At(20, 9, 0), At(20, 9, 30)); // ended before the window
    log.AddBlock(21, At(21, 13, 0), At(21, 13, 20)); // ends after the moment
    TDateTime wake, retire;
    double last, night, nap;
    // The window is the 24 hours before noon of day 21, so it opens at noon of day 20. It takes in
    // the 40-minute nap and the 7-hour night; the night, being the latest sleep, gives the waking,
    // retiring and last-sleep figures.
    const TMemSleepDay blocks = log.GetSleepStats(At(21, 12, 0), false, 24, 0, wake, retire, last, night, nap);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(wake, At(21, 6, 30));
    EXPECT_DOUBLE_EQ(retire, At(20, 23, 30));
    EXPECT_NEAR(last, 7, 1e-9);
    EXPECT_NEAR(night, 7, 1e-9);
    EXPECT_NEAR(nap, 40.0 / 60, 1e-9);

    // A minimum length leaves the nap out; a day beyond the timeline gives nothing.
    log.GetSleepStats(At(21, 12, 0), true, 24, 1, wake, retire, last, night, nap);
    EXPECT_NEAR(nap, 0, 1e-9);
    EXPECT_TRUE(log.GetSleepStats(At(25, 12, 0), false, 24, 0, wake, retire, last, night, nap).empty());
    // Without any sleep the results are set to -1, so figures from the calls above do not linger.
    EXPECT_EQ(wake, -1);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(log.GetPrev24HourBlocks(At(21, 12, 0)).size(), 2u);
}

TEST_F(TimelineQueriesTest, TheLongestEpisodeIsTheFirstOfEqualOnes)
{
    TSleepClass log;
    log.AddBlock(30, At(30, 1, 0), At(30, 3, 0));
    log.AddBlock(30, At(30, 12, 0), At(30, 14, 0));
    // Both episodes last 2 hours, so a later one must be strictly longer to win.
    TMemSleepBlock longest = log.GetLongestBlock(30);
    EXPECT_DOUBLE_EQ(longest.SleepStart, At(30, 1, 0));
    // The night before, ending after 14:00 of the day before, is gathered and
    // joined with the morning's sleep.
    log.AddBlock(29, At(29, 23, 0), At(30, 0, 50));
    longest = log.GetLongestBlock(30);
    EXPECT_DOUBLE_EQ(longest.SleepStart, At(29, 23, 0));
    EXPECT_DOUBLE_EQ(longest.SleepEnd, At(30, 3, 0));
    // A day beyond the timeline is answered by a block whose start is -1, which callers must check
    // before using it.
    EXPECT_EQ(log.GetLongestBlock(40).SleepStart, -1);
}

TEST_F(TimelineQueriesTest, NavigationStopsAtBothEnds)
{
    TSleepClass log;
    // Starting from -1 shows that the call writes its results even when there is no block.
    int day = -1, rec = -1;
    log.GetNextBlock(true, 0, 0, day, rec);
    EXPECT_EQ(day, 0) << "an empty timeline";
    log.AddBlock(50, At(50, 1, 0), At(50, 2, 0));
    log.AddBlock(50, At(50, 3, 0), At(50, 4, 0));
    log.AddBlock(53, At(53, 1, 0), At(53, 2, 0));
    // Position 0/0 means no block: starting there gives the first block going forward and the last
    // going back, and getting 0/0 means there is none further on. Days 51 and 52 are empty and are
    // stepped over.
    struct Case {
        bool fwd;
        int day, rec, nextDay, nextRec;
    } cases[] = {
        {true, 0, 0, 50, 1},  {false, 0, 0, 53, 1}, {true, 50, 1, 50, 2}, {true, 50, 2, 53, 1},
        {true, 53, 1, 0, 0},  {false, 53, 1, 50, 2}, {false, 50, 1, 0, 0}, {true, 99, 9, 0, 0},
    };
    for (const Case &c : cases) {
        log.GetNextBlock(c.fwd, c.day, c.rec, day, rec);
        EXPECT_EQ(day, c.nextDay) << c.fwd << " " << c.day << "/" << c.rec;
        EXPECT_EQ(rec, c.nextRec) << c.fwd << " " << c.day << "/" << c.rec;
    }

    // Only the start of a block counts, and both limits belong to the range: 53 at 01:00 is in,
    // while the block from 01:00 to 02:00 on day 50 is out.
    EXPECT_EQ(log.GetBlocksInRange(At(50, 2, 0), At(53, 1, 0)).size(), 2u);
    EXPECT_EQ(log.GetNext24HourBlocks(At(50, 1, 0)).size(), 2u);
    EXPECT_EQ(log.GetNext24HourBlocks(At(52, 2, 0)).size(), 1u);
    // One minute after the last start nothing is found, though that block is still running.
    EXPECT_TRUE(log.GetNext24HourBlocks(At(53, 1, 1)).empty());
}

// A nap added after its night is found by its own time, and a window that
// starts at the night does not take it.
TEST_F(TimelineQueriesTest, TheBlocksInARangeAreThoseThatStartInItInTimeOrder)
{
    TSleepClass log;
    log.AddBlock(60, At(60, 23, 0), At(61, 7, 0));
    log.AddBlock(60, At(60, 14, 0), At(60, 14, 30)); // the nap, added later
    log.AddBlock(61, At(61, 13, 0), At(61, 13, 20));
    // In the third case the nap comes before the night although it was added after it. In the
    // last, the night runs until 07:00 on day 61 but began on day 60, so it is not taken.
    struct Case {
        TDateTime from, to;
        QList<double> starts;
    } cases[] = {
        {At(60, 22, 0), At(60, 23, 59), {At(60, 23, 0)}},
        {At(60, 13, 0), At(60, 15, 0), {At(60, 14, 0)}},
        {At(60, 0, 0), At(61, 23, 0), {At(60, 14, 0), At(60, 23, 0), At(61, 13, 0)}},
        {At(60, 15, 0), At(60, 22, 0), {}},
        {At(61, 0, 0), At(61, 12, 0), {}},
    };
    for (const Case &c : cases) {
        QList<double> starts;
        for (const TMemSleepBlock &b : log.GetBlocksInRange(c.from, c.to))
            starts << b.SleepStart;
        EXPECT_EQ(starts, c.starts) << c.from << " to " << c.to;
    }
}

TEST_F(TimelineQueriesTest, BlocksInTimeScansFromTheIntervalsFirstDay)
{
    TSleepClass log;
    log.AddBlock(60, At(60, 22, 0), At(61, 6, 0));
    log.AddBlock(62, At(62, 10, 0), At(62, 11, 0));
    EXPECT_TRUE(log.BlocksInTime(At(61, 5, 0), At(61, 5, 0))) << "the night before reaches into the day";
    // Touching is enough: the interval ends at the very moment the block starts.
    EXPECT_TRUE(log.BlocksInTime(At(60, 21, 0), At(60, 22, 0)));
    EXPECT_TRUE(log.TimeInBlocks(At(62, 10, 30)));
    EXPECT_FALSE(log.BlocksInTime(At(60, 10, 0), At(60, 12, 0)));
    // The block on day 62 lies inside this interval, yet the answer is false, because neither day
    // 61 nor the night before it, which ended at 06:00, gives a match.
    EXPECT_FALSE(log.BlocksInTime(At(61, 7, 0), At(62, 12, 0))) << "a first day without blocks ends the scan";
    EXPECT_FALSE(log.BlocksInTime(At(1000, 7, 0), At(1000, 8, 0)));

    TDateTime start, end;
    // The hour is a decimal, 05:30 here, and the bracket returned may start on the day before.
    EXPECT_TRUE(log.TimeInBracket(61, 5.5, start, end, false));
    EXPECT_DOUBLE_EQ(start, At(60, 22, 0));
    EXPECT_FALSE(log.TimeInBracket(61, 7, start, end, true));
    // A miss overwrites the start found by the previous call with -1.
    EXPECT_EQ(start, -1);
}

TEST_F(TimelineQueriesTest, TheConsolidationGapFollowsTheAgeCategory)
{
    const double gaps[] = {1.0, 1.6, 2.3, 0};
    for (uint8_t age = 0; age < 4; ++age) {
        // The category is a global that ConsolidationGapForAge reads, so it must be set before
        // each call. Category 3 gives a gap of 0.
        AgeCategory = age;
        EXPECT_DOUBLE_EQ(ConsolidationGapForAge(), gaps[age]);
    }
    double a = 23.5, b = 0.5;
    // The second hour is earlier than the first, so 24 is added to it: 23.5 to 24.5 is then one
    // hour, not minus 23.
    UnwrapHourPair(a, b);
    EXPECT_EQ(b, 24.5);
    EXPECT_DOUBLE_EQ(HourOfDay(At(3, 18, 0)), 18);
}

} // namespace
