// The questions other parts of the program ask of an element's history:
// intervals, the first and last repetition, recall since a day; and the
// activity timeline that learns of saved repetitions.
#include "memory/HistoryFixture.h"

#include "memory/history/HistoryQuestions.h"
#include "memory/MemoryServices.h"
#include "sleep/SleepServices.h"

namespace {

// Histories are written as chained records and reached through the element's head, so moving the
// head with SetHead changes which repetition counts as the last without touching the file. The
// questions are put partly through MemoryServices and partly to the free functions, and the tests
// pin down the fallback values given when there is no history. This timeline accepts and keeps
// each moment it receives, which shows which saved records are passed on to it.
class TTimeline : public TSleepUnitServices {
public:
    QList<TDateTime> Marked;
    bool RegisterTimelineActivityAt(TDateTime date) override
    {
        Marked << date;
        return true;
    }
};

} // namespace

using HistoryQuestions = HistoryFixture;

TEST_F(HistoryQuestions, ThePreviousIntervalComesFromTheUFactorOrTheHistory)
{
    // The last three arguments are the interval, the day of the last repetition and the U-factor.
    const int once = NewElement(etItem, esMemorized, 1, 0, 4, 20, 4);
    const int repeated = NewElement(etItem, esMemorized, 3, 0, 10, 20, 2);
    const int lapsed = NewElement(etItem, esMemorized, 1, 1, 3, 20, 0);
    // Both histories have 7 days between their repetitions, but the element's last repetition is
    // on day 20: near ends one day off, far eleven days off.
    const TRepHistory near{Repetition(repeated, 12, 2, 0, 4), Repetition(repeated, 19, 3, 0, 4)};
    const TRepHistory far{Repetition(repeated, 2, 2, 0, 4), Repetition(repeated, 9, 3, 0, 4)};
    struct Case {
        // For the repeated item the U-factor gives 10 / 2 = 5 and the near history 19 - 12 = 7.
        // The far history is reported and 5 is used again. An item at its first repetition, new or
        // after a lapse, has no previous interval: -1, or 0 when rounded.
        int element;
        TRepHistory history;
        double previous;
        int rounded;
        bool reported;
    } cases[] = {
        {once, {}, -1, 0, false},    {repeated, {}, 5, 5, false}, {repeated, near, 7, 7, false},
        {repeated, far, 5, 5, true}, {lapsed, {}, -1, 0, false},
    };
    for (const Case &c : cases) {
        // The count before the calls tells whether this case, and not an earlier one, left a
        // message.
        const int shown = Messages.Shown();
        double current = 0, previous = 0;
        ComputeCurrentAndPreviousIntervals(Record(c.element), c.history, current, previous);
        EXPECT_EQ(current, Record(c.element).Interval);
        EXPECT_NEAR(previous, c.previous, 1e-9) << c.element;
        EXPECT_EQ(PreviousIntervalFromHistory(Record(c.element), c.history), c.rounded);
        EXPECT_EQ(Messages.Shown() > shown, c.reported) << c.element;
    }
    EXPECT_EQ(Messages.Last(), "Large last date discrepancy between element info and repetition history");
}

TEST_F(HistoryQuestions, FirstAndLastRepetition)
{
    const int e = NewElement(etTopic, esPending);
    TRepHistRecord last = Repetition(e, 9, 2, 0, 10, 1);
    // 255 stands for an unknown hour, although the date still carries the fraction for 10 o'clock.
    last.TheHour = 255;
    last.LastInterval = 5;
    WriteHistory({Repetition(e, 4, 1, 0, 10), last});
    TMemoryServices &memory = MemoryServices();

    // Without a head the default passed in, 77, comes back unchanged.
    EXPECT_DOUBLE_EQ(memory.GetLastRepetitionDayNumber(e, 77), 77); // no head yet
    EXPECT_DOUBLE_EQ(memory.GetFirstRepetitionDate(e, Record(e)), 0);
    TDateTime date = 0;
    double hour = 0;
    TItemInfo record = Record(e);
    // With an empty history the date is taken from the element record and the hour is unknown.
    record.LastRepetition = 6;
    memory.GetLastRepetitionDateHour({}, date, hour, record);
    EXPECT_EQ(date, Db->DayNoToDate(6));
    EXPECT_EQ(hour, 255);

    SetHead(e, 2);
    EXPECT_DOUBLE_EQ(memory.GetLastRepetitionDayNumber(e, 77), 9); // the hour is unknown
    EXPECT_DOUBLE_EQ(memory.GetFirstRepetitionDate(e, Record(e)), 4 + 10.0 / 24);
    record = Record(e);
    // A first day kept in the element record wins over the history, whose first record is on day
    // 4.
    record.FirstRepetitionDay = 3;
    EXPECT_DOUBLE_EQ(memory.GetFirstRepetitionDate(e, record), 3);
    TRepHistory history;
    memory.GetRepetitionHistory(e, history);
    memory.GetLastRepetitionDateHour(history, date, hour, record);
    // Here the stored date is returned whole, with its fraction, even though the hour is unknown.
    EXPECT_EQ(date, last.RepDate);
    EXPECT_EQ(hour, 255);
    // The first record becomes the last repetition; its hour is known, so the fraction is kept.
    SetHead(e, 1);
    EXPECT_DOUBLE_EQ(memory.GetLastRepetitionDayNumber(e, 77), 4 + 10.0 / 24);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

TEST_F(HistoryQuestions, RecallSinceADay)
{
    const int e = NewElement(etItem, esPending);
    // The first record is not counted as graded. Of the other four, days 9 and 20 passed and days
    // 5 and 40 failed: 2 of 4 from day 0, 2 of 3 from day 9, 0 of 1 from day 21.
    WriteHistory({Repetition(e, 2, 1, 0, 8), Repetition(e, 5, 1, 1, 2, 1), Repetition(e, 9, 2, 1, 4, 2),
                  Repetition(e, 20, 3, 1, 5, 3), Repetition(e, 40, 1, 2, 1, 4)});
    SetHead(e, 5);
    struct Case {
        int fromDay;
        double recall;
        int graded, lastPassed;
    } cases[] = {
        {0, 2.0 / 4, 4, 0},
        {9, 2.0 / 3, 3, 0},
        {21, 0, 1, 0},
        {41, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // -5 is no expected result, so an output left unset would show.
        int graded = -5, firstLapse = -5, lastPassed = -5;
        EXPECT_DOUBLE_EQ(MemoryServices().InspectRepetitionHistory(e, graded, firstLapse, c.fromDay, lastPassed),
                         c.recall)
            << c.fromDay;
        EXPECT_EQ(graded, c.graded) << c.fromDay;
        // This holds for each starting day, so neither this nor the last result depends on
        // fromDay.
        EXPECT_EQ(firstLapse, 0); // the first repetition lapsed
        EXPECT_EQ(lastPassed, c.lastPassed);
    }
    // A history whose last repetition passed, without a lapse of the first.
    WriteHistory({Repetition(e, 2, 1, 0, 8), Repetition(e, 9, 2, 0, 4, 1)});
    // The rewritten file has two records, so the old head 5 would point beyond its end.
    SetHead(e, 2);
    int graded = 0, firstLapse = 0, lastPassed = 0;
    EXPECT_DOUBLE_EQ(InspectRepetitionHistory(e, graded, firstLapse, 0, lastPassed), 1);
    EXPECT_EQ(graded, 1);
    EXPECT_EQ(firstLapse, -1);
    EXPECT_EQ(lastPassed, 1);
    // No history: nothing graded, nothing known.
    SetHead(e, 0);
    EXPECT_DOUBLE_EQ(InspectRepetitionHistory(e, graded, firstLapse, 0, lastPassed), 0);
    EXPECT_EQ(graded, 0);
    // -1 tells an unknown last result from a failed one, which is 0.
    EXPECT_EQ(lastPassed, -1);
}

TEST_F(HistoryQuestions, SavedRepetitionsWithAKnownHourMarkTheTimeline)
{
    TTimeline timeline;
    // The previous services are kept because timeline is a local object and must be taken out
    // before it is destroyed.
    TSleepServices *old = SetSleepServices(&timeline);
    const int e = NewElement(etTopic, esPending);
    TRepHistRecord unknownHour = Repetition(e, 3, 2, 0, 10);
    unknownHour.TheHour = 255;
    TRepHistory history{Repetition(e, 2, 1, 0, 10), unknownHour};
    TItemInfo record = Record(e);
    EXPECT_TRUE(AppendRepetitionHistory(e, record, history));
    // Both records are appended, but only the one with a known hour reaches the timeline.
    EXPECT_EQ(timeline.Marked, QList<TDateTime>{history.first().RepDate});
    EXPECT_FALSE(MemoryServices().RegisterRepetitionWithTimeline(unknownHour));
    EXPECT_TRUE(MemoryServices().RegisterRepetitionWithTimeline(history.first()));
    SetSleepServices(old);
    // The open collection's own activity timeline takes the moment once.
    EXPECT_TRUE(MemoryServices().RegisterRepetitionWithTimeline(history.first()));
    // The same moment a second time is refused.
    EXPECT_FALSE(MemoryServices().RegisterRepetitionWithTimeline(history.first()));
}
