/*
 * Exercises the learning status of collection elements: pending, memorized, dismissed and deleted,
 * plus the rescheduling, delaying and averaging that depend on it. The tests build a small
 * collection through the fixture's helpers, call one status operation on Db, and then compare
 * everything that operation touches: the element record, the pending, drill and outstanding
 * queues, the scheduled day, the repetition history and the running totals in DataRecord. Prompts
 * and refusals are read from Messages, with answers given before the call that asks. Time matters
 * throughout, so some tests move the clock between steps and expect results counted from the day
 * of the last repetition.
 */
#include "database/CollectionFixture.h"
#include "database/LearningMemory.h"

#include "core/dialogs/InputDialogs.h"
#include "memory/MemoryModel.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The helpers drive Db through its own operations instead of writing records, so queues, schedule,
// history and totals agree before a test begins its own changes.
class ElementStatus : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // These globals outlive a single test, so they start from known values here. Tests compare
        // NOActs and MaxOutstanding with exact numbers and would otherwise see what an earlier
        // test left behind.
        SubsetOperationRecord = TSubsetOperationRecord();
        SettingsInForce.SkipDrill = false;
        DayFigures.MaxOutstanding = 0;
    }
    void TearDown() override { SubsetOperationRecord = TSubsetOperationRecord(); }
    // A new element in the pending queue.
    int AddPending(TElementType type = etItem, int parent = 1)
    {
        // The element is created first and queued second, as two separate steps. A test that needs
        // an element outside the pending queue calls AddNewElement alone.
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        Db->Pending->Add(e, NotUnique);
        return e;
    }
    // Memorizes by way of the pending queue, so the element has a history record and, as an item
    // with SkipDrill off, a place in the drill queue. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    int AddMemorized(int interval = 1, TElementType type = etItem)
    {
        const int e = AddPending(type);
        EXPECT_TRUE(Db->MemorizeElement(e, interval, false));
        return e;
    }
    // Reads the record afresh from the database. The result is a snapshot, so a test must call
    // this again after an operation to see its effect.
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    // Moves the clock to a day of the collection (day 1 is its first day).
    void GoToDay(int day)
    {
        // The 0.4 puts the clock inside the day and not on its boundary. SessionToday is zeroed
        // with the move, and the ASSERT confirms that Today() then answers the requested day,
        // since later expectations count from it.
        SetClock(Db->DayNoToDate(day) + 0.4);
        Db->SessionToday = 0;
        ASSERT_EQ(Db->Today(), day);
    }
    // Queue positions run from 1 to Size, so the list keeps queue order and its index 0 is
    // position 1.
    static QList<int> Items(const TQueue &queue)
    {
        QList<int> elements;
        for (int p = 1; p <= queue.Size; ++p)
            elements << queue.GetItem(p);
        return elements;
    }
    // The day number on which the element is due; 0 stands for an element with no scheduled
    // repetition.
    int ScheduledDay(int element) { return Db->RepDates->GetItem(element); }
    double Average(const TReal48 &value) { return value.ToDouble(); }

    // The collection's consistency and its schedule's.
    void CheckInvariants()
    {
        CollectionFixture::CheckInvariants();
        ExpectConsistentSchedule(*Db);
    }

    // Built with the fixture object, before SetUp creates the collection, so Db must already point
    // to an object when the fixture is constructed.
    TLearningMemory Memory{*Db};
};

// ---- Memorizing ----

TEST_F(ElementStatus, MemorizingAPendingItemRepeatsItTodayAndDrillsIt)
{
    const int e = AddPending();
    // No interval is passed, and the item gets 1 day: repeated today, due tomorrow, with a
    // U-Factor of 1 to match.
    ASSERT_TRUE(Db->Memorize(e));
    const TItemInfo r = Record(e);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Repetitions, 1);
    EXPECT_EQ(r.Interval, 1);
    EXPECT_EQ(r.LastRepetition, Db->Today());
    EXPECT_NEAR(r.UF.ToDouble(), 1, 1e-9);
    EXPECT_FALSE(Db->Pending->InQueue(e));
    EXPECT_EQ(Items(*Db->Drill), QList<int>({e}));
    EXPECT_EQ(ScheduledDay(e), Db->Today() + 1);
    // Due tomorrow: not outstanding today.
    EXPECT_FALSE(Db->Outstanding->InQueue(e));
    // Memorized on the user's behalf: the history has the automatic grade.
    ASSERT_EQ(Memory.History[e].size(), 1);
    EXPECT_EQ(Memory.History[e][0].Grade, gradeAuto);
    const TDataRecord &h = Db->DataRecord;
    EXPECT_EQ(h.MemorizedCount, 1);
    EXPECT_EQ(h.ItemMemorized, 1);
    // Burden adds up 1/interval over memorized items, so a single item at interval 1 gives 1/1 =
    // 1.
    EXPECT_NEAR(h.ItemBurden.ToDouble(), 1.0, 1e-9);
    EXPECT_NEAR(Average(h.AII), 1, 1e-9);
    EXPECT_NEAR(Average(h.AIR), 1, 1e-9);
    EXPECT_EQ(h.IntervalDistribution[0], 1); // interval 1: category 1
    // Rises from the 0 set in SetUp although the item itself is not in the outstanding queue.
    EXPECT_EQ(DayFigures.MaxOutstanding, 1);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(ElementStatus, MemorizingWithAGivenIntervalOrNoDrill)
{
    // Must be set before memorizing, since that is when an item enters the drill queue. It is why
    // Drill is expected empty below.
    SettingsInForce.SkipDrill = true;
    const int a = AddPending(), b = AddPending();
    ASSERT_TRUE(Db->MemorizeElement(a, 5, false));
    ASSERT_TRUE(Db->MemorizeElement(b, 0, false));
    EXPECT_EQ(Record(a).Interval, 5);
    EXPECT_NEAR(Record(a).UF.ToDouble(), 5, 1e-9);
    EXPECT_EQ(ScheduledDay(a), Db->Today() + 5);
    // An interval of 0 gives an item the next day.
    EXPECT_EQ(Record(b).Interval, 1);
    EXPECT_EQ(ScheduledDay(b), Db->Today() + 1);
    EXPECT_EQ(Memory.History[a][0].Grade, gradeMemorized);
    EXPECT_EQ(Db->Drill->Size, 0);
    // Intervals 5 and 1 average to (5 + 1) / 2 = 3, and their burden is 1/5 + 1/1 = 1.2.
    EXPECT_NEAR(Average(Db->DataRecord.AII), 3, 1e-9);
    EXPECT_NEAR(Db->DataRecord.ItemBurden.ToDouble(), 1.2, 1e-9);
    CheckInvariants();
}

TEST_F(ElementStatus, ATopicMemorizedWithIntervalZeroIsDueToday)
{
    const int t = AddPending(etTopic);
    // Interval 0 is kept for a topic, whereas an item given 0 is moved to the next day. The topic
    // therefore enters both outstanding queues at once, and it stays out of the drill even though
    // SkipDrill is off.
    ASSERT_TRUE(Db->MemorizeElement(t, 0, false));
    EXPECT_EQ(Record(t).EStatus, esMemorized);
    EXPECT_EQ(ScheduledDay(t), Db->Today());
    EXPECT_TRUE(Db->Outstanding->InQueue(t));
    EXPECT_TRUE(Db->OutstandingTopics->InQueue(t));
    EXPECT_FALSE(Db->Pending->InQueue(t));
    EXPECT_EQ(Db->Drill->Size, 0);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 1);
    // MemorizedCount includes topics while ItemMemorized does not, so the two totals differ by the
    // number of memorized topics.
    EXPECT_EQ(Db->DataRecord.ItemMemorized, 0);
    CheckInvariants();
}

TEST_F(ElementStatus, OnlyPendingAndDismissedElementsAreMemorized)
{
    const int e = AddMemorized();
    Messages.Texts.clear();
    EXPECT_FALSE(Db->Memorize(e));
    // The refusal names the element's current status, which is how the memorized and the deleted
    // case are told apart.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Memorizing Memorized ") + Db->ElementDescription(e));
    const int gone = AddPending();
    ASSERT_TRUE(Db->DeleteNode(gone));
    EXPECT_FALSE(Db->Memorize(gone));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Memorizing Deleted ")));
    // Element number 0 is refused with a message before any total changes; the count below is
    // still the 1 from the first element.
    EXPECT_FALSE(Db->MemorizeElement(0, 1, true));
    EXPECT_EQ(Messages.Last(), QStringLiteral("ElementNo=0 at CommitElement"));
    EXPECT_EQ(Record(e).Repetitions, 1);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 1);
    CheckInvariants();
}

// ---- Forgetting ----

TEST_F(ElementStatus, ForgettingReturnsAnItemToThePendingQueueAsNeverLearned)
{
    // A second memorized element has to remain, or forgetting e would raise the question about the
    // last memorized element and the expectation of no messages would fail.
    const int keep = AddMemorized(3);
    const int e = AddMemorized(4);
    const int other = AddPending();
    // Moves the A-Factor away from its starting value, so that the 3.0 found after forgetting can
    // be seen to come from the reset.
    Db->SetAFactor(e, 2.2);
    Main.ParameterChanges.clear();
    SubsetOperationRecord.NOActs = 0;

    // The second argument is the position in the pending queue: with 1, e goes in front of the
    // element already waiting.
    ASSERT_TRUE(Db->ForgetElement(e, 1));
    const TItemInfo r = Record(e);
    EXPECT_EQ(r.EStatus, esPending);
    EXPECT_EQ(r.Repetitions, 0);
    EXPECT_EQ(r.Lapses, 0);
    EXPECT_EQ(r.Interval, 0);
    EXPECT_EQ(r.LastRepetition, Db->Today());
    EXPECT_EQ(r.UF.ToDouble(), 0);
    EXPECT_NEAR(r.AF.ToDouble(), 3.0, 1e-9);
    EXPECT_EQ(r._FirstGrade, 8);
    EXPECT_EQ(Items(*Db->Pending), QList<int>({e, other}));
    EXPECT_FALSE(Db->Drill->InQueue(e));
    EXPECT_EQ(ScheduledDay(e), 0);
    // One record from memorizing and one from forgetting. The forgetting record carries repetition
    // number 2, while the element's own count has gone back to 0.
    ASSERT_EQ(Memory.History[e].size(), 2);
    EXPECT_EQ(Memory.History[e].last().Grade, gradeForgotten);
    EXPECT_EQ(Memory.History[e].last().RecType, repForget);
    EXPECT_EQ(Memory.History[e].last().Repetitions, 2);
    EXPECT_EQ(r.RepHistPtr, Memory.LastPointer);
    // Only the item still memorized counts.
    const TDataRecord &h = Db->DataRecord;
    EXPECT_EQ(h.MemorizedCount, 1);
    EXPECT_EQ(h.ItemMemorized, 1);
    // With interval 4 gone, the totals rest on the other item alone: burden 1/3, average interval
    // 3, average A-Factor 3.5.
    EXPECT_NEAR(h.ItemBurden.ToDouble(), 1.0 / 3, 1e-9);
    EXPECT_NEAR(Average(h.AII), 3, 1e-9);
    EXPECT_NEAR(Average(h.AIAF), 3.5, 1e-9);
    EXPECT_EQ(Main.ParameterChanges, QList<int>({e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();

    // Appended at the end without a position; an element not memorized is refused.
    ASSERT_TRUE(Db->MemorizeElement(e, 2, false));
    ASSERT_TRUE(Db->ForgetElement(e, 0));
    EXPECT_EQ(Items(*Db->Pending), QList<int>({other, e}));
    // One memorized element is left, but not this one: no question.
    const int shown = Messages.Shown();
    EXPECT_FALSE(Db->ForgetElement(e, 0));
    EXPECT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot forget Pending Element #%1").arg(e));
    EXPECT_EQ(Record(keep).EStatus, esMemorized);
    CheckInvariants();
}

TEST_F(ElementStatus, TheLastMemorizedElementIsForgottenOnlyAfterAYes)
{
    const int e = AddMemorized();
    Messages.Answer(QStringLiteral("No"));
    // A refused question makes the call return false and leaves status and totals as they were, so
    // callers must not take a call to ForgetElement as done without checking its result.
    EXPECT_FALSE(Db->ForgetElement(e, 0));
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("You are removing the last memorized element from the collection!\r\n"
                                              "This will result in changing the first day date.\r\n"
                                              "This will also reset your current use statistics.\r\n"
                                              "Are you sure you want to reset learning data?"));
    EXPECT_EQ(Record(e).EStatus, esMemorized);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 1);
    // Dismissing it asks too; No keeps it in learning.
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(Db->DismissElement(e));
    EXPECT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Record(e).EStatus, esMemorized);

    Messages.Answer(QStringLiteral("Yes"));
    EXPECT_TRUE(Db->ForgetElement(e, 0));
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 0);
    // Three calls, three questions: asking is repeated for the same element as long as it is still
    // the last one memorized.
    EXPECT_EQ(Messages.Shown(), 3);
    CheckInvariants();
}

// With one memorized element in the collection, other elements (a new topic
// of an import, a pending item, an ancestor without text) are dismissed at
// once: the question belongs to that memorized element alone.
TEST_F(ElementStatus, OtherElementsAreDismissedBesideTheLastMemorizedOne)
{
    const int memorized = AddMemorized();
    const int topic = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    // Three different starting points: a pending item, a pending topic, and a topic that was never
    // put in the pending queue.
    const int cases[] = {AddPending(), AddPending(etTopic), topic};
    ASSERT_EQ(Db->DataRecord.MemorizedCount, 1);
    for (const int element : cases) {
        SCOPED_TRACE(element);
        // Taken inside the loop so that a prompt is charged to the element that caused it.
        const int shown = Messages.Shown();
        EXPECT_TRUE(Db->DismissElement(element));
        EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
        EXPECT_EQ(Record(element).EStatus, esDismissed);
        EXPECT_FALSE(Db->Pending->InQueue(element));
    }
    EXPECT_EQ(Record(memorized).EStatus, esMemorized);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 1);
    CheckInvariants();
}

// ---- Dismissing ----

TEST_F(ElementStatus, DismissingTakesElementsOutOfLearningAtTheLowestPriority)
{
    // Stays memorized to the end. The dismissals take the memorized count from 3 to 1 without
    // reaching the last element, so no question comes up.
    const int keep = AddMemorized(2);
    const int memorized = AddMemorized(0, etTopic); // due today
    const int pending = AddPending();
    const int drilled = AddMemorized(1);
    ASSERT_TRUE(Db->Outstanding->InQueue(memorized));
    // Both are given priority 0 first, so finding the pending one behind keep afterwards shows
    // that dismissal itself moved it in the priority queue.
    SetElementPriority(pending, 0);
    SetElementPriority(memorized, 0);

    ASSERT_TRUE(Db->DismissElement(pending));
    ASSERT_TRUE(Db->DismissElement(memorized));
    ASSERT_TRUE(Db->DismissElement(drilled));
    for (int e : {pending, memorized, drilled}) {
        const TItemInfo r = Record(e);
        EXPECT_EQ(r.EStatus, esDismissed) << e;
        EXPECT_EQ(r.Repetitions, 0);
        EXPECT_EQ(r.Interval, 0);
        EXPECT_EQ(r.LastRepetition, Db->Today());
        EXPECT_EQ(ScheduledDay(e), 0);
        EXPECT_EQ(Memory.History[e].last().Grade, gradeDismissed);
        EXPECT_EQ(Memory.History[e].last().RecType, repDismiss);
    }
    // The last one dismissed stands at the end of the priority queue.
    EXPECT_EQ(Db->PQueue->GetItem(Db->PQueue->Size), drilled);
    EXPECT_GT(Db->PQueue->Locate(pending), Db->PQueue->Locate(keep));
    EXPECT_FALSE(Db->Pending->InQueue(pending));
    EXPECT_FALSE(Db->Outstanding->InQueue(memorized));
    EXPECT_FALSE(Db->OutstandingTopics->InQueue(memorized));
    EXPECT_EQ(Items(*Db->Drill), QList<int>({keep}));
    const TDataRecord &h = Db->DataRecord;
    EXPECT_EQ(h.MemorizedCount, 1);
    EXPECT_EQ(h.ItemMemorized, 1);
    EXPECT_NEAR(h.TopicBurden.ToDouble(), 0, 1e-9);
    // The one item left has interval 2, hence 1/2 = 0.5. The topic's burden is kept apart and
    // falls back to 0.
    EXPECT_NEAR(h.ItemBurden.ToDouble(), 0.5, 1e-9);
    // Three memorizations in the setup and three dismissals. Adding pending elements and setting
    // priorities are not counted.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3 + 3);
    CheckInvariants();

    // Dismissed again: nothing; deleted: reported.
    const size_t records = Memory.History[pending].size();
    // A second dismissal returns false and must not add a history record, or the history would
    // show a change of status that did not happen.
    EXPECT_FALSE(Db->DismissElement(pending));
    EXPECT_EQ(size_t(Memory.History[pending].size()), records);
    const int gone = AddPending();
    ASSERT_TRUE(Db->DeleteNode(gone));
    Messages.Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(Db->DismissElement(gone));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Dismissing deleted element #%1").arg(gone));
    CheckInvariants();
}

TEST_F(ElementStatus, UndismissingPutsAnElementAtTheEndOfThePendingQueue)
{
    AddMemorized();
    const int a = AddPending(), b = AddPending();
    // With one element memorized each dismissal asks first.
    Messages.Answer(QStringLiteral("Yes"));
    ASSERT_TRUE(Db->DismissElement(a));
    const int history = Memory.History[a].size();
    SubsetOperationRecord.NOActs = 0;
    // Puts a behind b, whatever its earlier place in the queue, and writes no history record; the
    // operation is still counted in NOActs.
    Db->UnDismissElement(a);
    EXPECT_EQ(Record(a).EStatus, esPending);
    EXPECT_EQ(Items(*Db->Pending), QList<int>({b, a}));
    EXPECT_EQ(Memory.History[a].size(), history);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    // Has no return value to test, so the message and the unchanged queue are the evidence that a
    // pending element is left alone.
    Db->UnDismissElement(b);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Undismissing Pending element #%1").arg(b));
    EXPECT_EQ(Items(*Db->Pending), QList<int>({b, a}));
    CheckInvariants();

    // A dismissed element can be memorized again.
    Messages.Answer(QStringLiteral("Yes"));
    ASSERT_TRUE(Db->DismissElement(b));
    // Goes straight from dismissed to memorized, with no need to pass through the pending queue
    // first.
    ASSERT_TRUE(Db->MemorizeElement(b, 3, false));
    EXPECT_EQ(Record(b).EStatus, esMemorized);
    EXPECT_EQ(ScheduledDay(b), Db->Today() + 3);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 2);
    CheckInvariants();
}

// ---- Rescheduling and delaying ----

TEST_F(ElementStatus, ReschedulingMovesTheIntervalAndTheUFactorAlike)
{
    GoToDay(90);
    // Last repetition on day 90 with interval 10 makes all three due on day 100, the day the clock
    // moves to next.
    const int later = AddMemorized(10), earlier = AddMemorized(10), same = AddMemorized(10);
    for (int e : {later, earlier, same})
        ASSERT_NEAR(Record(e).UF.ToDouble(), 10, 1e-9);
    GoToDay(100);
    Db->RescheduleElement(later, 110);
    Db->RescheduleElement(earlier, 95);
    Db->RescheduleElement(same, 90);

    TItemInfo r = Record(later);
    // The interval is counted from the last repetition and not from today: 110 - 90 = 20. The
    // U-Factor grows in the same proportion, from 10 to 20, and the later date counts as a
    // postponement.
    EXPECT_EQ(r.Interval, 20);
    EXPECT_EQ(r.LastRepetition, 90);
    EXPECT_NEAR(r.UF.ToDouble(), 20, 1e-9);
    EXPECT_EQ(r.RecentPostpones, 1);
    EXPECT_EQ(r.TotalPostpones, 1);
    EXPECT_EQ(ScheduledDay(later), 110);
    r = Record(earlier);
    // 95 - 90 = 5 days, so interval and U-Factor are halved. Moving a repetition forward in time
    // is not a postponement.
    EXPECT_EQ(r.Interval, 5);
    EXPECT_NEAR(r.UF.ToDouble(), 5, 1e-9);
    EXPECT_EQ(r.RecentPostpones, 0);
    EXPECT_EQ(ScheduledDay(earlier), 95);
    r = Record(same);
    // Day 90 is the day of the last repetition itself, which would give an interval of 0. The
    // interval is held at 1 and the last repetition moved back to day 89, so that 89 + 1 still
    // gives the requested day.
    EXPECT_EQ(r.Interval, 1);
    EXPECT_EQ(r.LastRepetition, 89);
    EXPECT_NEAR(r.UF.ToDouble(), 1, 1e-9);
    EXPECT_EQ(ScheduledDay(same), 90);
    // Days before today are outstanding at once, the latest scheduled first.
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({same, earlier}));
    EXPECT_NEAR(Average(Db->DataRecord.AII), (20 + 5 + 1) / 3.0, 1e-9);
    // The sum is 0.05 + 0.2 + 1 = 1.25, so a wrong interval on one of the three shows up here as
    // well as in the average.
    EXPECT_NEAR(Db->DataRecord.ItemBurden.ToDouble(), 1.0 / 20 + 1.0 / 5 + 1, 1e-9);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(ElementStatus, ReschedulingAPendingElementMemorizesIt)
{
    GoToDay(10);
    const int e = AddPending();
    // The day is turned into an interval from today: 17 - 10 = 7.
    Db->RescheduleElement(e, 17);
    EXPECT_EQ(Record(e).EStatus, esMemorized);
    EXPECT_EQ(Record(e).Interval, 7);
    EXPECT_EQ(ScheduledDay(e), 17);
    EXPECT_EQ(Memory.History[e][0].Grade, gradeAuto);
    // A day already past memorizes with the shortest interval.
    const int f = AddPending();
    Db->RescheduleElement(f, 3);
    // Day 3 lies before today, day 10, so the interval becomes 1 and the element is due on day 11.
    EXPECT_EQ(ScheduledDay(f), 11);
    CheckInvariants();
}

TEST_F(ElementStatus, DelayingGoesAtLeastOneDayBeyondTheLongerOfIntervalAndElapsedTime)
{
    GoToDay(90);
    const int a = AddMemorized(10), b = AddMemorized(10), c = AddMemorized(10);
    GoToDay(100);
    // 10 days x 1.0 would give day 100, which is today. A delay has to pass today, so the result
    // is pushed to 101.
    Db->DelayElement(a, 1.0);
    EXPECT_EQ(ScheduledDay(a), 101);
    // 10 days x 2.0 = 20, counted from day 90, gives day 110.
    Db->DelayElement(b, 2.0);
    EXPECT_EQ(ScheduledDay(b), 110);
    GoToDay(105);
    // 15 days elapsed x 1.5 = 22.5, to the even 22.
    Db->DelayElement(c, 1.5);
    // Counted from the last repetition: 90 + 22 = 112.
    EXPECT_EQ(ScheduledDay(c), 112);
    EXPECT_EQ(Record(c).Interval, 22);
    // Nothing for an element that is not memorized.
    const int p = AddPending();
    Db->DelayElement(p, 3);
    EXPECT_EQ(Record(p).EStatus, esPending);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    // A day beyond the calendar is the calling pass's to report; nothing moves.
    const int far = AddMemorized(40000);
    // Doubling the interval asks for 80000 days. The exception must come before the schedule is
    // written, which the unchanged day in the next check confirms.
    EXPECT_THROW(Db->DelayElement(far, 2.0), ERangeError);
    EXPECT_EQ(ScheduledDay(far), 105 + 40000);
    // Today's queues as a new day collects them.
    Db->CollectOutstandingElements(true);
    // Today is day 105, so a, due on 101, is collected, while b on 110 and c on 112 are still
    // ahead.
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({a}));
    CheckInvariants();
}

TEST_F(ElementStatus, TheDelayIsMeasuredInStabilities)
{
    GoToDay(90);
    const int item = AddMemorized(10);
    const int topic = AddMemorized(10, etTopic);
    GoToDay(100);
    int days = -1;
    // Stability 0 is replaced by the interval: 10 days elapsed / 10 - 1 = 0, exactly on time.
    EXPECT_NEAR(Db->ElementDelay(Record(item), 0, days), 0, 1e-12); // the interval serves
    EXPECT_EQ(days, 0);
    // With stability 4 the delay is 10 / 4 - 1 = 1.5 stabilities, or 10 - 4 = 6 days.
    EXPECT_NEAR(Db->ElementDelay(Record(item), 4, days), 1.5, 1e-12);
    EXPECT_EQ(days, 6);
    // A topic is as late as its U-Factor over its A-Factor says when that is more.
    TItemInfo r = Record(topic);
    // Changes a local copy of the record, so the factors can be chosen freely without touching the
    // collection.
    r.UF = TReal48::FromDouble(6);
    r.AF = TReal48::FromDouble(2);
    // Elapsed time gives 10 / 5 - 1 = 1, the factors give 6 / 2 - 1 = 2. The larger one wins, and
    // the days follow from it: 2 x 5 = 10.
    EXPECT_NEAR(Db->ElementDelay(r, 5, days), 2, 1e-12);
    EXPECT_EQ(days, 10);
    r.EStatus = esPending;
    // An element that is not memorized has no delay, and the days are set back to 0 instead of
    // keeping the 10 of the call before.
    EXPECT_EQ(Db->ElementDelay(r, 5, days), 0);
    EXPECT_EQ(days, 0);
}

// ---- Parameters of memorized elements ----

TEST_F(ElementStatus, AFactorAndForgettingIndexChangesMoveTheAverages)
{
    // Set before the items are memorized so that both begin with a forgetting index of 10; raising
    // one to 20 then averages to 15.
    Db->DataRecord.DefaultFI = 10;
    const int a = AddMemorized(2), b = AddMemorized(2);
    ASSERT_NEAR(Average(Db->DataRecord.AIAF), 3.5, 1e-9);
    Db->SetAFactor(a, 2.0);
    // One item at 2.0 and one still at 3.5: (2.0 + 3.5) / 2 = 2.75.
    EXPECT_NEAR(Average(Db->DataRecord.AIAF), 2.75, 1e-9);
    // Categories are numbered from 1 and the array from 0, hence the subtraction. The changed item
    // must leave its old category, so both hold 1.
    EXPECT_EQ(Db->DataRecord.AFactorDistribution[AFactorCategory(etItem, 2.0) - 1], 1);
    EXPECT_EQ(Db->DataRecord.AFactorDistribution[AFactorCategory(etItem, 3.5) - 1], 1);
    Db->ModifyFI(b, QStringLiteral("20"));
    EXPECT_NEAR(Average(Db->DataRecord.AFI), 15, 1e-6);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 2);
    CheckInvariants();
}

// ---- The interval for memorizing many ----

TEST_F(ElementStatus, TheScheduleIntervalIsChosenFromFiveAnswers)
{
    // Makes the step that ticks one answer in the first dialog. The number is captured by value
    // because the returned function runs later, when the dialog is open.
    auto choose = [](int n) {
        return [n](QDialog *d) {
            auto *choice = d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n));
            ASSERT_NE(choice, nullptr);
            choice->setChecked(true);
        };
    };
    int low = 0, high = 0;
    {
        ScriptedAnswerer script;
        script.Then(choose(1), QStringLiteral("OK"));
        EXPECT_TRUE(Db->ChooseScheduleInterval(low, high));
        // The first answer gives a high bound below the low one, so callers cannot assume that low
        // <= high.
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 0);
    }
    {
        ScriptedAnswerer script;
        QString shown;
        script.Then(choose(2), QStringLiteral("OK"));
        // The second answer opens a further dialog for the interval. Its initial text is saved
        // before being overwritten, and the number typed becomes both bounds.
        script.Then(
            [&shown](QDialog *d) {
                auto *edit = d->findChild<QLineEdit *>(QStringLiteral("IntervalEdit"));
                ASSERT_NE(edit, nullptr);
                shown = edit->text();
                edit->setText(QStringLiteral("30"));
            },
            QStringLiteral("OK"));
        EXPECT_TRUE(Db->ChooseScheduleInterval(low, high));
        EXPECT_EQ(shown, QStringLiteral("7"));
        EXPECT_EQ(low, 30);
        EXPECT_EQ(high, 30);
    }
    {
        ScriptedAnswerer script;
        QString shown;
        script.Then(choose(3), QStringLiteral("OK"));
        script.Then(
            [&shown](QDialog *d) {
                auto *memo = d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
                ASSERT_NE(memo, nullptr);
                shown = memo->toPlainText();
                // The third answer asks for a range as text, and the two numbers around the hyphen
                // become low and high.
                memo->setPlainText(QStringLiteral("4-12"));
            },
            QStringLiteral("OK"));
        EXPECT_TRUE(Db->ChooseScheduleInterval(low, high));
        EXPECT_EQ(shown, QStringLiteral("1-10"));
        EXPECT_EQ(low, 4);
        EXPECT_EQ(high, 12);
    }
    {
        ScriptedAnswerer script;
        // The fourth answer needs no second dialog and sets both bounds to 1.
        script.Then(choose(4), QStringLiteral("OK"));
        EXPECT_TRUE(Db->ChooseScheduleInterval(low, high));
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 1);
    }
    // The interval or range question cancelled.
    for (const auto &[n, cancel] : {std::pair{2, "CancelBtn"}, std::pair{3, "Cancel"}}) {
        ScriptedAnswerer script;
        script.Then(choose(n), QStringLiteral("OK"));
        script.Click(QString::fromLatin1(cancel));
        EXPECT_FALSE(Db->ChooseScheduleInterval(low, high)) << n;
        // Nothing left in the script proves that the second dialog did open and was cancelled
        // there, since false alone could also come from the first one.
        EXPECT_EQ(script.Pending(), 0);
    }
    {
        ScriptedAnswerer script;
        script.Then(choose(5), QStringLiteral("OK"));
        // The fifth answer confirmed with OK yields false just as cancelling the first dialog
        // does, so callers cannot tell the two apart.
        EXPECT_FALSE(Db->ChooseScheduleInterval(low, high));
        script.Click(QStringLiteral("Cancel"));
        EXPECT_FALSE(Db->ChooseScheduleInterval(low, high));
    }
}

} // namespace

// ---- Deleting a parent ----

TEST_F(ElementStatus, AParentKeptByDeletionLeavesTheScheduleAndThePendingQueue)
{
    const int memorized = AddMemorized(5, etItem);
    const int pending = AddPending(etItem);
    // A child under each element is what keeps it from being removed outright by DeleteChildless,
    // which then turns it into a dismissed topic and still returns true.
    for (int parent : {memorized, pending})
        Db->AddNewElement(-1, parent, dmOnNode, etTopic);
    const int memorizedBefore = Db->DataRecord.MemorizedCount;
    for (int parent : {memorized, pending})
        EXPECT_TRUE(Db->DeleteChildless(parent));
    for (int parent : {memorized, pending}) {
        EXPECT_EQ(Record(parent).EStatus, esDismissed);
        EXPECT_EQ(Record(parent).EType, etTopic);
        EXPECT_EQ(ScheduledDay(parent), 0);
        EXPECT_FALSE(Db->Pending->InQueue(parent));
        EXPECT_FALSE(Db->Drill->InQueue(parent));
    }
    // Of the two parents one was memorized, so the total drops by 1 and the pending one must not
    // be subtracted too.
    EXPECT_EQ(Db->DataRecord.MemorizedCount, memorizedBefore - 1);
    CheckInvariants();
}
