/*
 * Tests how the learning queues follow the repetition schedule, and when the final drill is thrown
 * away. An element is due on the day of its last repetition plus its interval, the two numbers
 * given to AddMemorized, and the tests start on day 21. ReopenOnDay closes and opens the
 * collection on another day, which either collects the queues anew from the schedule or reloads
 * the saved ones when the day is the same. The element records serve as a check on the schedule
 * while collecting. The drill tests at the end set the size and age of the drill file and the
 * memorized count, then look at what is left.
 */
#include "database/LearningFixture.h"

#include "core/numeric/RandomNumbers.h"
#include "memory/priority/Priority.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Adds nothing to the fixture: it gives these tests their own suite name and is the base that
// FinalDrill extends.
class LearningQueues : public LearningFixture {};

// The due days are 15 + 5 = 20, 10 + 8 = 18, 12 + 4 = 16, 20 + 1 = 21 and, for later, 20 + 5 = 25.
// Items and topics are created alternately, so a rebuilt queue with items first differs both from
// plain element order and from the order in which scheduling filled it.
TEST_F(LearningQueues, ANewDayRebuildsTheQueuesItemsFirstInElementOrder)
{
    const int t1 = AddMemorized(etTopic, 15, 5);  // due today
    const int i1 = AddMemorized(etItem, 10, 8);   // overdue
    const int t2 = AddMemorized(etTopic, 12, 4);  // overdue
    const int i2 = AddMemorized(etItem, 20, 1);   // due today
    const int later = AddMemorized(etItem, 20, 5); // day 25
    // Scheduling puts each due element at the head of the queues.
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({i2, t2, i1, t1}));
    CheckSchedule();

    ReopenOnDay(22);
    EXPECT_EQ(Items(*Db->OutstandingItems), QList<int>({i1, i2}));
    EXPECT_EQ(Items(*Db->OutstandingTopics), QList<int>({t1, t2}));
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({i1, i2, t1, t2}));
    EXPECT_FALSE(Db->Outstanding->InQueue(later));
    // The stored day is what lets the next opening on day 22 tell a reload from a rebuild.
    EXPECT_EQ(Db->INIFile->ReadInteger("Learning", "Outstanding day", 0), 22);
    CheckSchedule();

    // The same day again: the order that the day's work gave the queue stays.
    Db->ShiftInOustanding(t2, 1);
    // The shifted order exists in memory until it is saved; the reopening below has to find it in
    // the file.
    Db->SaveOutstanding();
    ReopenOnDay(22);
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({t2, i1, i2, t1}));
    EXPECT_EQ(Items(*Db->OutstandingItems), QList<int>({i1, i2}));
    // Reloaded queues leave the lowest missed priorities at 0.
    EXPECT_EQ(Db->LowestMissedItemPriority, 0);

    // Without the outstanding file the schedule decides even on that day.
    Db->CloseDatabase();
    // The collection is closed before the file goes, so the open queue cannot write it back. The
    // stored day is still 22, which leaves the missing file as the one reason to rebuild, and t2
    // falls back behind the items.
    ASSERT_TRUE(QFile::remove(CollectionFolder() + "/info/Outstanding.sub"));
    ReopenOnDay(22);
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({i1, i2, t1, t2}));

    // The next day brings the later item in.
    ReopenOnDay(25);
    EXPECT_EQ(Items(*Db->OutstandingItems), QList<int>({i1, i2, later}));
    CheckSchedule();
}

// Both elements are scheduled for day 20: 18 + 2 and 17 + 3. Changing the interval of bad to 2
// makes its record say 17 + 2 = 19. In the message the expected date is therefore the record's and
// the found date the schedule's.
TEST_F(LearningQueues, AScheduleThatDisagreesWithTheRecordIsReportedAndLeftOut)
{
    const int good = AddMemorized(etItem, 18, 2);
    const int bad = AddMemorized(etItem, 17, 3);
    // The record moves without the schedule.
    TItemInfo r = Record(bad);
    r.Interval = 2;
    Db->SetItemInfo(bad, r);
    const int shown = Messages.Shown();
    ReopenOnDay(22);
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_TRUE(Messages.Last().startsWith("Repetition date mismatch at " + Db->ElementDescription(bad)
                                           + "\r\nExpected: 3/19/2021\r\nFound: 3/20/2021"))
        << Messages.Last().toStdString();
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({good}));
}

// On day 23 the item due on 10 + 5 = 15 and the topic due on 16 + 5 = 21 are overdue, while 18 + 5
// = 23 is due that very day. The item due that day and element 1 get priority 0, the lowest number
// there is, so counting either of them would pull the result down to 0.
TEST_F(LearningQueues, LowestMissedPrioritiesComeFromOverdueElementsOnly)
{
    const int overdue = AddMemorized(etItem, 10, 5);
    const int dueToday = AddMemorized(etItem, 18, 5);
    const int topic = AddMemorized(etTopic, 16, 5);
    SetElementPriority(dueToday, 0);
    SetElementPriority(overdue, 50);
    SetElementPriority(1, 0);
    ReopenOnDay(23);
    EXPECT_NEAR(Db->LowestMissedItemPriority, GetElementPriority(overdue), 1e-9);
    EXPECT_NEAR(Db->LowestMissedTopicPriority, GetElementPriority(topic), 1e-9);
    // An overdue element at the very top counts as 0.000001.
    SetElementPriority(overdue, 0);
    // Collects again within the same day, unlike ReopenOnDay(23) below, which reloads the saved
    // queues and so leaves the value at 0.
    Db->ReloadOutstanding();
    EXPECT_DOUBLE_EQ(Db->LowestMissedItemPriority, 0.000001);
    ReopenOnDay(23);
    EXPECT_EQ(Db->LowestMissedItemPriority, 0) << "reloaded on the day collected";
    // Nothing overdue: 100.
    ReopenOnDay(14);
    // Day 14 comes before the earliest due day, 15. It also differs from the stored day 23, so the
    // queues are collected and not reloaded.
    EXPECT_EQ(Db->LowestMissedItemPriority, 100);
    EXPECT_EQ(Db->LowestMissedTopicPriority, 100);
}

// The range takes in both its ends: the due days are 22, 23 and 25 for the elements expected, and
// 26 and 21 for the two that must stay out.
TEST_F(LearningQueues, ADayRangeIsCollectedIntoQueuesOfTheCallersOwn)
{
    const int i1 = AddMemorized(etItem, 20, 2);
    const int t1 = AddMemorized(etTopic, 20, 3);
    const int i2 = AddMemorized(etItem, 20, 5);
    AddMemorized(etItem, 20, 6);
    AddMemorized(etItem, 20, 1);
    const QList<int> today = Items(*Db->Outstanding);
    TQueue all(QString(), InMemory), items(QString(), InMemory), topics(QString(), InMemory);
    // An entry that is in no schedule shows that GetOutstanding empties the caller's queue before
    // it fills it.
    all.Add(99, NotUnique);
    EXPECT_TRUE(Db->GetOutstanding(&all, items, topics, 22, 25, false));
    EXPECT_EQ(Items(items), QList<int>({i1, i2}));
    EXPECT_EQ(Items(topics), QList<int>({t1}));
    EXPECT_EQ(Items(all), QList<int>({i1, i2, t1}));
    // The queue for both types may be null. A range of one day works too, and the items left from
    // the call before are cleared even though no item is due on day 23.
    EXPECT_TRUE(Db->GetOutstanding(nullptr, items, topics, 23, 23, false));
    EXPECT_EQ(Items(items), QList<int>());
    EXPECT_EQ(Items(topics), QList<int>({t1}));
    EXPECT_EQ(Items(*Db->Outstanding), today) << "today's queues are not touched";
    CheckSchedule();
}

// The records of due elements are read in long stretches: elements close
// together, just past a stretch, far apart and at the very end all come out,
// in element order, and a record that disagrees with the schedule is left out.
TEST_F(LearningQueues, DueElementsAcrossALargeCollectionAreReadInStretches)
{
    constexpr int Count = 40001; // the root and 40,000 elements
    const QList<int> dueItems = {2, 3, 16385, 16386, 16387, 30000, Count};
    const QList<int> dueTopics = {16000, 39999};
    const int mismatched = 16388;
    // The root keeps the record it already has, the first in the file. Each later record is
    // appended in element order, so element n stands at index n - 1.
    QList<QByteArray> records = {FileBytes(CollectionFolder() + "/info/ElementInfo.dat").left(ItemInfoRecordSize)};
    for (int n = 2; n <= Count; ++n) {
        TItemInfo r;
        Db->InitItemInfo(r, dueTopics.contains(n) ? etTopic : etItem);
        // Every record says day 25, but just the elements scheduled below may come out: the
        // schedule picks the candidates and the records merely confirm them.
        MakeMemorized(r, 20, 5);
        records << r.Write();
    }
    WriteElementRecords(records);
    for (const int n : dueItems + dueTopics + QList<int>{mismatched}) {
        // The records were written straight to the file, so the priority queue does not know these
        // elements. Without an entry each would be reported as missing when collected, which would
        // spoil the count of messages below.
        Db->PQueue->Add(n, NotUnique);
        Db->ScheduleRepetition(n, 25);
    }
    TItemInfo r = Record(mismatched);
    // The record now says 20 + 6 = 26 while the schedule keeps the element on day 25.
    r.Interval = 6;
    Db->SetItemInfo(mismatched, r);
    const int shown = Messages.Shown();

    TQueue items(QString(), InMemory), topics(QString(), InMemory);
    EXPECT_TRUE(Db->GetOutstanding(nullptr, items, topics, 24, 25, false));
    EXPECT_EQ(Items(items), dueItems);
    EXPECT_EQ(Items(topics), dueTopics);
    // A single message proves that the thousands of records without a schedule entry are not taken
    // for mismatches.
    ASSERT_EQ(Messages.Shown(), shown + 1) << Messages.Last().toStdString();
    EXPECT_TRUE(Messages.Last().startsWith("Repetition date mismatch at " + Db->ElementDescription(mismatched)));
}

// An element missing from the priority queue is still looked up when it is
// collected, which reports it and puts it at the top.
TEST_F(LearningQueues, ADueElementMissingFromThePriorityQueueIsPutBackAtTheTop)
{
    // A second item due on the same day, 22, keeps its place in the priority queue, so the lost
    // one is collected next to a normal one.
    AddMemorized(etItem, 20, 2);
    const int lost = AddMemorized(etItem, 21, 1);
    Db->PQueue->Remove(lost);
    // Locate gives 0 for an element that is not in the queue; position 1, expected at the end, is
    // the top.
    ASSERT_EQ(Db->PQueue->Locate(lost), 0);
    TQueue items(QString(), InMemory), topics(QString(), InMemory);
    EXPECT_TRUE(Db->GetOutstanding(nullptr, items, topics, 22, 22, false));
    EXPECT_TRUE(items.InQueue(lost));
    EXPECT_TRUE(Messages.Last().startsWith("Element missing from the priority queue")) << Messages.Last().toStdString();
    EXPECT_EQ(Db->PQueue->Locate(lost), 1);
}

// Each source is filled alone and emptied again, so every true answer can come from one queue. The
// topic added last is due on 18 + 3 = 21, today.
TEST_F(LearningQueues, AnythingToLearnLooksAtTheOutstandingTheDrillAndThePendingQueues)
{
    TLearningMode mode = lmStandard;
    Db->Pending->Clear(false);
    EXPECT_FALSE(Db->AnythingToLearn(mode));
    const int item = AddPending(etItem);
    EXPECT_TRUE(Db->AnythingToLearn(mode)) << "a pending item";
    Db->Pending->Remove(item);
    Db->Drill->Add(item, Unique);
    EXPECT_TRUE(Db->AnythingToLearn(mode)) << "a drill item";
    Db->Drill->Remove(item);
    EXPECT_FALSE(Db->AnythingToLearn(mode));
    AddMemorized(etTopic, 18, 3);
    EXPECT_TRUE(Db->AnythingToLearn(mode));
    EXPECT_EQ(mode, lmStandard);
    EXPECT_EQ(Db->OutstandingCount(false), 1);
    // With one topic queued, the count asked for with true comes to 0 while dIOutstanding is -1,
    // and the count with false was 1. The field goes back to 0 afterwards because it belongs to
    // the shared database object.
    Db->dIOutstanding = -1;
    EXPECT_EQ(Db->OutstandingCount(true), 0);
    Db->dIOutstanding = 0;
}

TEST_F(LearningQueues, PendingNeighboursAndOutstandingStatus)
{
    Db->Pending->Clear(false);
    const int a = AddPending(etItem);
    const int b = AddPending(etItem);
    const int c = AddPending(etTopic);
    ASSERT_EQ(Items(*Db->Pending), QList<int>({a, b, c}));
    const int memorized = AddMemorized(etItem, 15, 6);
    const int future = AddMemorized(etItem, 15, 7);
    struct Case {
        int element, next, previous;
    };
    // The ends of the queue give 0. An element that is not pending gets the first pending element
    // as its next and the last one as its previous, as if it stood outside a ring.
    for (const Case &t : {Case{a, b, 0}, Case{b, c, a}, Case{c, 0, b}, Case{memorized, a, c}}) {
        EXPECT_EQ(Db->GetNextPendingElement(t.element), t.next) << t.element;
        EXPECT_EQ(Db->GetPrevPendingElement(t.element), t.previous) << t.element;
    }
    // 15 + 6 = 21 is today and counts as outstanding; 15 + 7 = 22 does not.
    EXPECT_TRUE(Db->IsOutstanding(memorized));
    EXPECT_FALSE(Db->IsOutstanding(future));
    EXPECT_FALSE(Db->IsOutstanding(a));

    TQueue selected(QString(), InMemory);
    // The stray entry must vanish: SelectQueueItems replaces the contents of the target, and it
    // leaves out the topic c.
    selected.Add(99, NotUnique);
    Db->SelectQueueItems(*Db->Pending, selected);
    EXPECT_EQ(Items(selected), QList<int>({a, b}));
    CheckSchedule();
}

// The priority queue is cut down to known entries, so the right answer is certain despite the
// random draw: 0 when no other element exists, otherwise the only other one.
TEST_F(LearningQueues, ARandomElementIsNeverTheCurrentOne)
{
    Db->PQueue->Clear(false);
    Db->PQueue->Add(1, NotUnique);
    EXPECT_EQ(Db->GetRandomElement(1), 0) << "only the current element";
    const int other = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    // A fixed seed makes the twenty draws repeatable. With two entries, a version that failed to
    // exclude element 1 would almost surely return it at least once.
    RandSeed(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Db->GetRandomElement(1), other);
    Db->PQueue->Clear(false);
    EXPECT_EQ(Db->GetRandomElement(1), 0);
    // Both entries go back, so the collection is not left with an empty priority queue.
    Db->PQueue->Add(1, NotUnique);
    Db->PQueue->Add(other, NotUnique);
}

// Both items are due on day 21, and a stands second. Asking for place 6 would move it back, so
// that is refused; asking for place 1 moves it ahead.
TEST_F(LearningQueues, AddingToOutstandingMovesAheadAndRaisesThePriority)
{
    const int a = AddMemorized(etItem, 16, 5);
    const int b = AddMemorized(etItem, 17, 4);
    const int c = AddMemorized(etItem, 30, 4); // not due
    ASSERT_EQ(Items(*Db->Outstanding), QList<int>({b, a}));
    SetElementPriority(a, 50);
    const double before = GetElementPriority(a);
    // Already ahead of the place asked for.
    EXPECT_FALSE(Db->AddToOutstanding(a, 1 + 5));
    EXPECT_TRUE(Db->AddToOutstanding(a, 1));
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({a, b}));
    // A priority of 50 becomes about 45. Priorities follow from positions in the queue, so the
    // result can be off by one position, which is 100 / Size.
    EXPECT_NEAR(GetElementPriority(a), 0.9 * before, 100.0 / Db->PQueue->Size);
    EXPECT_EQ(Main.ParameterChanges.last(), a);
    // A later element joins the queue at the place asked for; its type queue
    // is left as it is.
    EXPECT_TRUE(Db->AddToOutstanding(c, 2));
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({a, c, b}));
    EXPECT_FALSE(Db->OutstandingItems->InQueue(c));
    // A pending element is refused.
    EXPECT_FALSE(Db->AddToOutstanding(Db->AddNewElement(-1, 1, dmOnNode, etItem), 1));
}

// Builds drills of a chosen size and age. The deletion looks at the size, the age of the file and
// the memorized count, so the entries themselves can all be element 1.
class FinalDrill : public LearningQueues {
protected:
    // A drill file of bytes / 4 items, last written daysOld days ago.
    void MakeDrill(int bytes, double daysOld)
    {
        Db->Drill->Clear(false);
        for (int i = 0; i < bytes / 4; ++i)
            Db->Drill->SetItem(i + 1, 1);
        // The file must be saved before its time is set, since writing it would make it new again.
        // Qt also needs the file open to change the time.
        Db->Drill->Save();
        QFile f(Db->Drill->Filename);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(DateTimeToQDateTime(Clock - daysOld), QFileDevice::FileModificationTime));
    }
    // Changes just the header's count, with no elements behind it, so each test sets it back to 0
    // before it ends.
    void SetMemorized(int count) { Db->DataRecord.MemorizedCount = count; }
    // A cut drill is gone in both places, in memory and on disk.
    bool DrillCut() const { return Db->Drill->Size == 0 && !QFileInfo::exists(Db->Drill->Filename); }
};

// 2004 bytes make 501 items, one more than the 500 that the table below shows to be kept. With 151
// memorized elements the user is warned; with 150 the cut is silent.
TEST_F(FinalDrill, ALongDrillIsCutWithAWarning)
{
    SetMemorized(151);
    MakeDrill(2004, 0);
    const int shown = Messages.Shown();
    Db->DeleteOutdatedDrillFile();
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), "Warning! Final drill in test is 501 items long!\r\n"
                               "Quorvalen will now delete the final drill queue");
    EXPECT_TRUE(DrillCut());
    SetMemorized(0);
}

// 500 items are not too long, so age alone causes the cut. The 4.2 days are shown as 4, and 201
// memorized elements are one more than the silent case below.
TEST_F(FinalDrill, AnOldDrillIsCutWithAWarning)
{
    SetMemorized(201);
    MakeDrill(2000, 4.2);
    Db->DeleteOutdatedDrillFile();
    EXPECT_EQ(Messages.Last(), "Warning! Final drill in test is 4 days old!\r\n"
                               "Quorvalen will now delete the final drill queue");
    EXPECT_TRUE(DrillCut());
    SetMemorized(0);
}

// The rows cover a long drill with 150 memorized, an old one with 200, a long one in simplified
// mode despite 5000 memorized, a drill of 500 items and 2.9 days that stays, and an old drill of
// one item in a collection with nothing memorized.
TEST_F(FinalDrill, SmallCollectionsCutWithoutAWarningAndRecentShortDrillsStay)
{
    struct Case {
        int bytes;
        double age;
        int memorized;
        bool simplified, cut;
    };
    const Case cases[] = {
        {2004, 0, 150, false, true},  {2000, 4, 200, false, true}, {2004, 0, 5000, true, true},
        {2000, 2.9, 5000, false, false}, {4, 10, 0, false, true},
    };
    for (const Case &t : cases) {
        SetMemorized(t.memorized);
        Main.Simplified = t.simplified;
        MakeDrill(t.bytes, t.age);
        const int shown = Messages.Shown();
        Db->DeleteOutdatedDrillFile();
        EXPECT_EQ(Messages.Shown(), shown) << t.bytes << " bytes, " << t.age << " days";
        EXPECT_EQ(DrillCut(), t.cut) << t.bytes << " bytes, " << t.age << " days";
        if (!t.cut) {
            EXPECT_EQ(Db->Drill->Size, t.bytes / 4);
        }
    }
    Main.Simplified = false;
    SetMemorized(0);
}

// CutDrills leaves a usable queue and not a null pointer: the new one keeps the file name and the
// disk type, so adding an element creates the file again without a separate save.
TEST_F(FinalDrill, CuttingMakesAnEmptyDrillOnTheSameFile)
{
    MakeDrill(40, 0);
    const QString file = Db->Drill->Filename;
    Db->CutDrills();
    ASSERT_NE(Db->Drill, nullptr);
    EXPECT_EQ(Db->Drill->Filename, file);
    EXPECT_EQ(Db->Drill->TheType, OnDisk);
    Db->Drill->Add(5, Unique);
    EXPECT_TRUE(QFileInfo::exists(file));
    // Without a drill CutDrills reports the fact instead of failing, and the queue is then put
    // back by hand so the database does not keep a null one.
    Db->Drill.reset();
    Db->CutDrills();
    EXPECT_EQ(Messages.Last(), "Drill=nil at CutDrills");
    Db->Drill = std::make_unique<TQueue>(file, OnDisk);
}

} // namespace
