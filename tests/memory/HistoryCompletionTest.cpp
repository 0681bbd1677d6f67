// Completing a history with guessed records, the interval spread of imports
// and undoing the last repetition.
#include "memory/HistoryFixture.h"

#include "core/text/DateText.h"
#include "memory/history/HistoryQuestions.h"
#include "memory/history/HistoryCheck.h"
#include "memory/history/HistoryCompletion.h"

namespace {

// Completion and interval arithmetic are checked on histories and numbers held in memory, while
// undo runs against an open collection whose history file, element record and schedule are first
// made to agree. Counts reduces a history to short strings, so that a whole expected sequence is
// compared at once and a failure prints readably. Answers to questions are queued before the call
// that asks them.
class HistoryCompletion : public HistoryFixture {
protected:
    // Repetition/lapse/grade of each record, "*" for a guess.
    static QStringList Counts(const TRepHistory &history)
    {
        // A guessed record of repetition 2 with no lapse and grade 3 reads "2/0/3*"; the same
        // record without the guess type has no star.
        QStringList list;
        for (const TRepHistRecord &r : history)
            list << QStringLiteral("%1/%2/%3%4")
                        .arg(r.Repetitions)
                        .arg(r.Lapses)
                        .arg(r.Grade)
                        .arg(r.RecType == repGuess ? "*" : "");
        return list;
    }
};

} // namespace

TEST_F(HistoryCompletion, HolesGetGuessedRecordsBetweenTheRealOnes)
{
    const int e = NewElement(etItem, esMemorized, 4, 0, 30, 60);
    // Case one jumps from repetition 1 to 4, so 2 and 3 are guessed. Case two starts at repetition
    // 5 and ends at lapse 2: repetitions 1 to 4 are put before the first real record and lapse 1
    // between the two. In case three the repetition falls back to 1 with the lapses still 0, which
    // is a new start and no hole.
    struct Case {
        const char *name;
        TRepHistory history;
        QStringList counts;
    } cases[] = {
        {"two repetitions missing",
         {At(e, 10, 1, 0, 8, 0), At(e, 60, 4, 0, 4, 20)},
         {"1/0/8", "2/0/3*", "3/0/3*", "4/0/4"}},
        {"a lapse missing",
         {At(e, 10, 5, 0, 4, 20), At(e, 60, 1, 2, 1, 0)},
         {"1/0/8*", "2/0/3*", "3/0/3*", "4/0/3*", "5/0/4", "1/1/2*", "1/2/1"}},
        {"learning started again", {At(e, 10, 1, 0, 8, 0), At(e, 12, 2, 0, 4, 2), At(e, 20, 1, 0, 8, 0)},
         {"1/0/8", "2/0/4", "1/0/8"}},
    };
    for (const Case &c : cases) {
        // Completion changes the history it is given, so it works on a copy of the constant case.
        TRepHistory history = c.history;
        CompleteGapsInRepetitionHistory(history, false);
        EXPECT_EQ(Counts(history), c.counts) << c.name;
        // The order is strict: two records with the same date fail too.
        for (qsizetype i = 1; i < history.size(); ++i)
            EXPECT_LT(history[i - 1].RepDate, history[i].RepDate) << c.name << " " << i;
    }
    // The guesses lie between the real records and their intervals grow.
    TRepHistory history{At(e, 10, 1, 0, 8, 0), At(e, 60, 4, 0, 4, 20)};
    CompleteGapsInRepetitionHistory(history, false);
    // Stops here on another size, since the indexes up to 3 are used below.
    ASSERT_EQ(history.size(), 4);
    EXPECT_GT(history[1].RepDate, history[0].RepDate);
    EXPECT_LT(history[2].RepDate, history[3].RepDate);
    // The real fourth record stores an interval of 20, which fixes the guess before it at day 60 -
    // 20 = 40.
    EXPECT_EQ(history[2].RepDate, history[3].RepDate - 20);
    EXPECT_LT(history[1].LastInterval, history[2].LastInterval);
    EXPECT_EQ(history[1].PriorityPos, -1);
}

TEST_F(HistoryCompletion, IntervalFactorsOfImportedRepetitions)
{
    double factor = 0, first = 0;
    // 10 x 3 x 3 = 90: the first interval times the factor for each further repetition gives the
    // whole span.
    ComputeIntervalFactor(90, 3, factor, first);
    EXPECT_EQ(first, 10);
    EXPECT_NEAR(factor, 3, 1e-12);
    // A single repetition takes the whole span as its first interval, and the factor comes out as
    // 1.5.
    ComputeIntervalFactor(40, 1, factor, first);
    EXPECT_EQ(first, 40);
    EXPECT_EQ(factor, 1.5);
    // Two days are too few for four growing intervals: the first is held at one day and the factor
    // does not drop below 1.
    ComputeIntervalFactor(2, 4, factor, first);
    EXPECT_EQ(first, 1);
    EXPECT_GE(factor, 1);

    // Repetitions 10, 30 and 90 days after the old last one.
    int interval = 500;
    // The interval returned is the last one, 90 - 30 = 60; the 500 put in beforehand shows that it
    // is overwritten.
    EXPECT_TRUE(SpreadDeducedIntervals(100, 190, 3, interval));
    EXPECT_EQ(interval, 60);
    interval = 5;
    // The new last day, 90, lies before the old one, 100, so there is nothing to spread and a
    // message is left.
    EXPECT_FALSE(SpreadDeducedIntervals(100, 90, 2, interval));
    EXPECT_EQ(Messages.Last(), "New last repetitions is the same as old last repetition");
}

TEST_F(HistoryCompletion, UndoingTheLastRepetitionAsksAndTheElementFollows)
{
    const int e = NewElement(etItem, esMemorized, 3, 0, 10, 25);
    TRepHistRecord second = At(e, 15, 2, 0, 4, 5), third = At(e, 25, 3, 0, 4, 10);
    // Next holds the number, counted from 1, of the element's previous record in the file; 0 ends
    // the chain.
    second.Next = 1;
    third.Next = 2;
    WriteHistory({At(e, 10, 1, 0, 8, 0), second, third});
    TItemInfo info = Record(e);
    // The head is the newest record, from which Next leads back to the first.
    info.RepHistPtr = 3;
    info.LastRepDate = third.RepDate;
    Db->SetItemInfo(e, info);
    Db->ScheduleRepetition(e, 35);

    Messages.Answer("No");
    UndoLastRepetition(e);
    EXPECT_EQ(Messages.Last(), "Do you want to delete the last repetition record?\r\nDate="
                                   + FormatDateTimeLong(third.RepDate) + "\r\nReps=3 Laps=0 Grade=4 Int=10\r\n"
                                   + Db->ElementDescription(e));
    // After "No" both the element record and the file must be as they were.
    EXPECT_EQ(Record(e).Repetitions, 3);
    EXPECT_EQ(HistoryRecords().size(), 3);

    Messages.Answer("Yes");
    UndoLastRepetition(e);
    // Repetition, day and interval now come from the second record: 2, day 15 and 5 days.
    EXPECT_EQ(Record(e).Repetitions, 2);
    EXPECT_EQ(Record(e).LastRepetition, 15);
    EXPECT_EQ(Record(e).Interval, 5);
    EXPECT_EQ(Record(e).EStatus, esMemorized);
    TRepHistory history;
    // Reading from the element's head shows that it has moved to the second record.
    GetRepetitionHistory(e, history);
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(history.last().Repetitions, 2);
    EXPECT_FALSE(TakeHistoryDataWithoutAsking);

    // The last record of a history of one: the element is forgotten.
    const int once = NewElement(etItem, esMemorized, 1, 0, 5, 10);
    TRepHistRecord only = At(once, 10, 1, 0, 8, 0);
    TItemInfo onceInfo = Record(once);
    // The append sets head to the number of the new record, which depends on what the file already
    // holds.
    int head = 0;
    AppendRepetitionRecord(only, head);
    onceInfo.RepHistPtr = head;
    onceInfo.LastRepDate = only.RepDate;
    Db->SetItemInfo(once, onceInfo);
    Db->ScheduleRepetition(once, 15);
    Messages.Answer("Yes").Answer("Yes"); // the question, then: the last memorized element
    UndoLastRepetition(once);
    EXPECT_EQ(Record(once).EStatus, esPending);
    EXPECT_EQ(Record(once).RepHistPtr, 0);
}
