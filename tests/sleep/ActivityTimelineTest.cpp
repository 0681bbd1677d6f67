// The learning-activity timeline: learning events as windows and blocks, the
// registration of past moments, loading and saving with the collection, the
// rebuilt use-time series and the sleep window's flush.
#include "SleepFixture.h"

#include "core/numeric/Queue.h"
#include "sleep/SleepServices.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A day number of the timeline; the import message below shows it as Nov 25, 2021.
constexpr int D = 8000;

// Loading creates the global timeline and saving removes it, so T() looks it up at each call and
// must not be used between a save and the next load. The pending window is a separate global that
// becomes a block only when it is flushed or replaced.
class ActivityTimelineTest : public SleepTest {
protected:
    void SetUp() override
    {
        SleepTest::SetUp();
        S.OpenCollection();
        LoadTimelines();
        ASSERT_TRUE(ActivityTimeline);
    }
    // A learning action at hh:mm:ss of day.
    void Event(int day, int hour, int minute, int second = 0)
    {
        // Registration takes the moment from the fake clock, which then stays at this time for
        // whatever the test calls next.
        Clock = At(day, hour, minute, second);
        RegisterTimelineActivity();
    }
    TSleepClass &T() { return *ActivityTimeline; }
    void ExpectWindow(TDateTime start, TDateTime end)
    {
        // The tolerance is in days: 1e-9 is less than a tenth of a millisecond.
        EXPECT_NEAR(PendingActivity.SleepStart, start, 1e-9);
        EXPECT_NEAR(PendingActivity.SleepEnd, end, 1e-9);
    }
    void ExpectBlock(int day, int rec, TDateTime start, TDateTime end)
    {
        // Stops this helper before it reads a block that does not exist; the calling test goes on.
        ASSERT_FALSE(T().WrongBlock(day, rec)) << day << "/" << rec;
        EXPECT_NEAR(T().Block(day, rec).SleepStart, start, 1e-9) << day << "/" << rec;
        EXPECT_NEAR(T().Block(day, rec).SleepEnd, end, 1e-9) << day << "/" << rec;
    }
};

TEST_F(ActivityTimelineTest, EventsFormOneWindowUntilAPauseOfMoreThanEightMinutes)
{
    Event(D, 10, 0);
    // A lone event gives a window of two minutes to each side. A later event that joins it moves
    // the end to the event itself, without adding two minutes again.
    ExpectWindow(At(D, 9, 58), At(D, 10, 2));
    Event(D, 10, 5);
    Event(D, 10, 12, 59);
    ExpectWindow(At(D, 9, 58), At(D, 10, 12, 59));
    EXPECT_EQ(T().BlockCount(D), 0) << "registration in the window touches no block";
    EXPECT_FALSE(T().Modified);

    // 10:21 is 8 minutes and a second after the end at 10:12:59. The old window becomes a block
    // and a new one starts around the event.
    Event(D, 10, 21);
    ASSERT_EQ(T().BlockCount(D), 1);
    ExpectBlock(D, 1, At(D, 9, 58), At(D, 10, 12, 59));
    ExpectWindow(At(D, 10, 19), At(D, 10, 23));
    EXPECT_TRUE(T().Modified);
    EXPECT_EQ(PendingActivity.NaturalWake, 0);
    EXPECT_EQ(T().Block(D, 1).NaturalToBed, 0);
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(ActivityTimelineTest, EightMinutesJoinAndEightMinutesAndASecondDoNot)
{
    Event(D, 10, 0);
    Event(D, 10, 10); // exactly 8 minutes after the end
    ExpectWindow(At(D, 9, 58), At(D, 10, 10));
    Event(D, 9, 50); // exactly 8 minutes before the start
    ExpectWindow(At(D, 9, 50), At(D, 10, 10));
    EXPECT_EQ(T().BlockCount(D), 0);
    Event(D, 9, 41, 59);
    ExpectWindow(At(D, 9, 39, 59), At(D, 9, 43, 59));
    ExpectBlock(D, 1, At(D, 9, 50), At(D, 10, 10));
    Event(D, 9, 52); // 8 minutes and a second after the window's end
    // 09:52 lies inside the block already stored, but an event is measured against the pending
    // window only, so it opens a new window.
    ExpectWindow(At(D, 9, 50), At(D, 9, 54));
    EXPECT_EQ(T().BlockCount(D), 2);
}

TEST_F(ActivityTimelineTest, AWindowPastMidnightStaysOnTheDayItBegan)
{
    Event(D, 23, 59);
    Event(D + 1, 0, 5);
    SaveTimelines();
    EXPECT_FALSE(ActivityTimeline);
    LoadTimelines();
    EXPECT_EQ(T().BlockCount(D + 1), 0);
    ASSERT_EQ(T().BlockCount(D), 1);
    // The file holds single-precision numbers. Near day 8000 their step is 1/2048 of a day, about
    // 42 seconds, so an exact comparison would fail after loading.
    EXPECT_NEAR(T().Block(D, 1).SleepStart, At(D, 23, 57), 1.0 / 1440);
    EXPECT_NEAR(T().Block(D, 1).SleepEnd, At(D + 1, 0, 5), 1.0 / 1440);

    // The first window of a new timeline that begins before midnight of its
    // first day lowers the first day, so that the file keeps it.
    Clock = At(D + 5, 0, 1);
    ActivityTimeline = std::make_unique<TSleepClass>();
    EXPECT_EQ(T().DayOne, D + 5);
    // The event at 00:01 opens its window at 23:59 of the day before, one day earlier than the
    // timeline's first day.
    RegisterTimelineActivity();
    FlushPendingActivity();
    EXPECT_EQ(T().DayOne, D + 4);
    EXPECT_EQ(T().BlockCount(D + 4), 1);
}

TEST_F(ActivityTimelineTest, PastMomentsExtendNearBlocksOrAddCentredOnes)
{
    struct Case {
        const char *name;
        TDateTime time;
        bool added;
        TDateTime start, end; // the block of day D after it
        int blocks;
    } cases[] = {
        {"5 minutes after extends the end", At(D, 10, 15), false, At(D, 10, 0), At(D, 10, 15), 1},
        {"30 seconds after leaves the block", At(D, 10, 10, 30), false, At(D, 10, 0), At(D, 10, 10), 1},
        {"inside leaves the block", At(D, 10, 5), false, At(D, 10, 0), At(D, 10, 10), 1},
        {"7 minutes before extends the start", At(D, 9, 53), false, At(D, 9, 53), At(D, 10, 10), 1},
        {"20 minutes away adds a block", At(D, 10, 30), true, At(D, 10, 0), At(D, 10, 10), 2},
    };
    for (const Case &c : cases) {
        // A new timeline for each case, so that no case sees a block extended by the one before.
        ActivityTimeline = std::make_unique<TSleepClass>();
        T().AddBlock(D, At(D, 10, 0), At(D, 10, 10));
        EXPECT_EQ(RegisterTimelineActivityAt(c.time), c.added) << c.name;
        EXPECT_EQ(T().BlockCount(D), c.blocks) << c.name;
        ExpectBlock(D, 1, c.start, c.end);
    }
    // Relies on the case that adds a block being the last one, since its timeline is still in
    // place here.
    ExpectBlock(D, 2, At(D, 10, 28), At(D, 10, 32));
    EXPECT_TRUE(Sink.Lines.isEmpty()) << "no message outside a history import";

    // A moment in the pending window joins it and adds nothing.
    Event(D, 12, 0);
    EXPECT_FALSE(RegisterTimelineActivityAt(At(D, 12, 1)));
    EXPECT_FALSE(RegisterTimelineActivityAt(At(D, 12, 7)));
    ExpectWindow(At(D, 11, 58), At(D, 12, 7));
    EXPECT_EQ(T().BlockCount(D), 2);

    // 3 minutes before the next day's first block joins that block.
    T().AddBlock(D + 1, At(D + 1, 0, 1), At(D + 1, 0, 10));
    // The block keeps its place under the later day although its start now lies before midnight.
    EXPECT_FALSE(RegisterTimelineActivityAt(At(D, 23, 58)));
    EXPECT_EQ(T().BlockCount(D), 2);
    ExpectBlock(D + 1, 1, At(D, 23, 58), At(D + 1, 0, 10));

    // A moment just after midnight adds its block to the day before.
    EXPECT_TRUE(RegisterTimelineActivityAt(At(D + 3, 0, 1)));
    ExpectBlock(D + 2, 1, At(D + 2, 23, 59), At(D + 3, 0, 3));
}

TEST_F(ActivityTimelineTest, AHistoryImportIsToldOfEveryNewBlock)
{
    ImportingRepetitionHistory = true;
    EXPECT_TRUE(RegisterTimelineActivityAt(At(D, 15, 0)));
    EXPECT_FALSE(RegisterTimelineActivityAt(At(D, 15, 3)));
    ASSERT_EQ(Sink.Lines.size(), 1);
    // The message gives the start of the block, two minutes before the moment. The second moment,
    // at 15:03, only extends that block and so is not reported.
    EXPECT_EQ(Sink.Lines[0].text, "Adding a new timeline block: Nov 25, 2021, 14:58:00");
    EXPECT_FALSE(Sink.Lines[0].error);
}

TEST_F(ActivityTimelineTest, WrongClocksAndAClosedCollectionRecordNothing)
{
    Clock = EncodeDate(1999, 12, 31) + EncodeTime(23, 0, 0);
    RegisterTimelineActivity();
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_EQ(Sink.Lines[0].text, "Wrong date setting: Dec 31, 1999, 23:00:00");
    // A start below 1 means that no window is pending.
    EXPECT_LT(PendingActivity.SleepStart, 1);
    EXPECT_FALSE(RegisterTimelineActivityAt(Clock));
    Clock = EncodeDate(2200, 1, 1) + 0.5;
    RegisterTimelineActivity();
    EXPECT_EQ(Sink.Lines.size(), 2) << "beyond the last day the clock is as wrong";
    // Registering a past moment turns down the same dates without a message, so the count of lines
    // stays at 2.
    EXPECT_FALSE(RegisterTimelineActivityAt(Clock));
    EXPECT_EQ(Sink.Lines.size(), 2);
    EXPECT_FALSE(T().Modified);

    // Saving removes the timelines, which puts the services below in the state of a closed
    // collection.
    SaveTimelines();
    Sink.Lines.clear();
    Clock = At(D, 10, 0);
    SleepServices().RegisterTimelineActivity();
    EXPECT_FALSE(SleepServices().RegisterTimelineActivityAt(Clock));
    EXPECT_EQ(SleepServices().GetTodayUseTime(), 0);
    EXPECT_LT(PendingActivity.SleepStart, 1);
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(ActivityTimelineTest, TheCollectionSavesOnlyTheTimelinesThatChanged)
{
    const QString collection = S.Collection.Path;
    EXPECT_EQ(ActivityFileName, collection + "/stats/time.tim");
    EXPECT_EQ(SleepFileName, S.ProgramDir() + "/sleep/sleep.tim");
    EXPECT_TRUE(IsDefaultSleepFile());
    QDir().mkpath(S.ProgramDir() + "/sleep");
    WriteBytes(SleepFileName, RawRecords({{7999.95f, 8000.3f}}));

    SleepServices().SaveTimelines();
    EXPECT_FALSE(QFileInfo::exists(ActivityFileName));
    SleepServices().LoadTimelines();
    ASSERT_EQ(SleepLog->BlockCount(7999), 1);
    Clock = At(D, 10, 0);
    SleepServices().RegisterTimelineActivity();
    Clock = At(D, 10, 4);
    EXPECT_NEAR(SleepServices().GetTodayUseTime(), 0, 1e-9) << "the pending window is not yet learning time";
    SleepServices().SaveTimelines();
    EXPECT_EQ(ReadBytes(ActivityFileName).size(), 12);
    // The ".~ti" file appears when an existing timeline file is written again, so its absence
    // shows that the file was left alone.
    EXPECT_FALSE(QFileInfo::exists(S.ProgramDir() + "/sleep/sleep.~ti")) << "the sleep log was not written";

    SleepServices().LoadTimelines();
    // 09:58 and 10:02 are stored as 850/2048 and 856/2048 of the day: 4 min
    // 13.125 s, less 2.5 minutes.
    EXPECT_NEAR(SleepServices().GetTodayUseTime(), 6.0 / 2048 * 1440 - 2.5, 1e-9);
    SleepLog->AddBlock(8000, At(8000, 1, 0), At(8000, 7, 0));
    SleepServices().SaveTimelines();
    EXPECT_TRUE(QFileInfo::exists(S.ProgramDir() + "/sleep/sleep.~ti"));
    // Two blocks at 12 bytes each: the one loaded and the one just added.
    EXPECT_EQ(ReadBytes(SleepFileName).size(), 24);
    EXPECT_FALSE(QFileInfo::exists(collection + "/stats/time.~ti")) << "the activity timeline was not written";
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(ActivityTimelineTest, TheSleepWindowShowsTheCurrentBurst)
{
    int shown = 0;
    int blocksSeen = -1;
    // The hook runs after the pending window was flushed, so it already sees the block. It refers
    // to local variables of this test, so the old hook must be put back before the test ends.
    const TSleepWindowHook old = SetSleepWindowHook([&] {
        ++shown;
        blocksSeen = T().BlockCount(D);
    });
    Event(D, 10, 0);
    SleepServices().ShowSleepTimeline();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(blocksSeen, 1);
    // The flush keeps the window pending, so this event extends it and the next flush updates the
    // same block.
    Event(D, 10, 3);
    SleepServices().ShowSleepTimeline();
    EXPECT_EQ(blocksSeen, 1) << "the same window twice is still one block";
    ExpectBlock(D, 1, At(D, 9, 58), At(D, 10, 3));
    SetSleepWindowHook(old);
}

TEST_F(ActivityTimelineTest, TheUseTimeSeriesIsRebuiltInWholeMinutes)
{
    // Day 1 of the collection is Dec 30, 1999; today is its day 5 (Jan 3, 2000).
    S.Collection.FirstDay = static_cast<int>(EncodeDate(1999, 12, 30) - TFakeCollection::CalendarBase());
    S.Collection.SessionToday = 5;
    // The series starts on day -1 of the timeline, so its item 4 is day 2 and item 5 is day 3. Day
    // 2 has 4 + 10 minutes less 2.5, taken off once for the day, which gives 11.5; day 3 has 15
    // less 2.5, which gives 12.5.
    T().AddBlock(2, At(2, 9, 58), At(2, 10, 2));
    T().AddBlock(2, At(2, 11, 0), At(2, 11, 10));
    T().AddBlock(3, At(3, 11, 0), At(3, 11, 15));
    const QString file = S.Collection.Path + "/stats/time.dat";
    SleepServices().RecreateUseTimeStatistics(file);
    TQueue series(file, InMemory);
    ASSERT_EQ(series.Size, 5);
    const int32_t expected[] = {0, 0, 0, 12, 12}; // 11.5 and 12.5 to the even minute
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(series.GetItem(n), expected[n - 1]) << n;
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

} // namespace
