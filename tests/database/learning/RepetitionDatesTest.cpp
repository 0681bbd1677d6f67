/*
 * Follows a repetition through the places that must agree about it: the element's record, the day
 * held for it in RepDates, the queues of today's outstanding elements, the workload counts per day
 * and the totals in the header. Scheduling enters an element in them and removal takes it out
 * again, finding the day from the record's last repetition plus interval, so a record may change
 * only while its element is out of the schedule. Today is day 21, and day 1 is March 1, 2021.
 * Later tests read the derived views and compare the schedule and workload files on disk.
 */
#include "database/LearningFixture.h"

#include "core/Messages.h"
#include "platform/ByteOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class RepetitionDates : public LearningFixture {
protected:
    // The workload file has one record per day starting with day 1, so the number of records is
    // also the last day it covers.
    int64_t WorkloadRecords() const
    {
        return QFileInfo(CollectionFolder() + "/info/workload.dat").size() / BurdenRecordSize;
    }
    // A memorized element whose record says it is due on lastRepetition +
    // interval, not yet scheduled.
    int Unscheduled(TElementType type, int lastRepetition, int interval)
    {
        // The element leaves the pending queue and its record is made memorized, but neither the
        // schedule nor the workload hears of it. A test can then schedule it on a day of its
        // choice, or try to remove what was never scheduled.
        const int element = Db->AddNewElement(-1, 1, dmOnNode, type);
        Db->Pending->Remove(element);
        TItemInfo r = Record(element);
        MakeMemorized(r, lastRepetition, interval, 1);
        Db->SetItemInfo(element, r);
        return element;
    }
};

// Both items are due on day 21 (19 + 2 and 18 + 3), and the one scheduled last comes first in the
// queues. The workload pair is items, then topics.
TEST_F(RepetitionDates, SchedulingTodayPutsTheElementAtTheHeadOfTodaysQueues)
{
    const int earlier = AddMemorized(etItem, 19, 2);
    const int item = Unscheduled(etItem, 18, 3);
    Db->ScheduleRepetition(item, 21);
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({item, earlier}));
    EXPECT_EQ(Items(*Db->OutstandingItems), QList<int>({item, earlier}));
    EXPECT_EQ(Db->RepDates->GetItem(item), 21);
    EXPECT_EQ(Workload(21), qMakePair(2, 0));
    // An overdue topic goes to the head too, and lowers the oldest day.
    Db->DataRecord.OldestLastDay = 20;
    const int topic = Unscheduled(etTopic, 10, 5);
    Db->ScheduleRepetition(topic, 15);
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({topic, item, earlier}));
    EXPECT_EQ(Items(*Db->OutstandingTopics), QList<int>({topic}));
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 15);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckSchedule();
}

// The due day is 20 + 2 = 22. The workload file grows just far enough to hold that day, while
// today's queues stay empty.
TEST_F(RepetitionDates, SchedulingTomorrowLeavesTodaysQueuesAlone)
{
    const int item = Unscheduled(etItem, 20, 2);
    Db->ScheduleRepetition(item, 22);
    EXPECT_EQ(Db->Outstanding->Size, 0);
    EXPECT_EQ(Db->OutstandingItems->Size, 0);
    EXPECT_EQ(Db->RepDates->GetItem(item), 22);
    EXPECT_EQ(Workload(22), qMakePair(1, 0));
    EXPECT_EQ(WorkloadRecords(), 22);
    CheckSchedule();
}

// The first topic is due on day 300 and the item on day 400, so scheduling the item must fill the
// 99 days between with zero counts. Leftover bytes there would read as repetitions nobody
// scheduled.
TEST_F(RepetitionDates, SchedulingBeyondTheWorkloadFileExtendsItWithZeros)
{
    AddMemorized(etTopic, 20, 280);
    ASSERT_EQ(WorkloadRecords(), 300);
    const int item = Unscheduled(etItem, 20, 380);
    Db->ScheduleRepetition(item, 400);
    EXPECT_EQ(WorkloadRecords(), 400);
    for (int day = 301; day < 400; ++day)
        ASSERT_EQ(Workload(day), qMakePair(0, 0)) << day;
    EXPECT_EQ(Workload(400), qMakePair(1, 0));
    EXPECT_EQ(Workload(300), qMakePair(0, 1));
    EXPECT_EQ(Db->GetLatestDayNo(), 400);
    CheckSchedule();
}

// The record says 18 + 2 = 20 but the call says 24. The date wins: the interval becomes 24 - 18 =
// 6, and the item's burden is counted as 1/6 from the corrected value. Day 20 gets no count.
TEST_F(RepetitionDates, ADateThatDisagreesWithTheIntervalCorrectsTheStoredInterval)
{
    const int item = Unscheduled(etItem, 18, 2);
    Db->ScheduleRepetition(item, 24);
    EXPECT_EQ(Messages.Last(), QString("Repetition date vs. interval discrepancy!\r\nChanging interval from: 2\r\n"
                                       "To: 6 days\r\nElement=%1")
                                   .arg(item));
    EXPECT_EQ(Record(item).Interval, 6);
    EXPECT_EQ(Db->RepDates->GetItem(item), 24);
    EXPECT_EQ(Workload(24), qMakePair(1, 0));
    EXPECT_EQ(Workload(20), qMakePair(0, 0));
    EXPECT_NEAR(Db->DataRecord.ItemBurden.ToDouble(), 1.0 / 6, 1e-9);
    CheckSchedule();
    // The next collection finds no mismatch.
    const int shown = Messages.Shown();
    Db->CollectOutstandingElements(true);
    EXPECT_EQ(Messages.Shown(), shown);
}

TEST_F(RepetitionDates, RemovingTakesTheElementOutOfTheScheduleAndTodaysQueues)
{
    const int item = AddMemorized(etItem, 19, 2);
    const int topic = AddMemorized(etTopic, 19, 2);
    Db->RemoveRepetition(item);
    EXPECT_EQ(Db->RepDates->GetItem(item), 0);
    EXPECT_FALSE(Db->Outstanding->InQueue(item));
    EXPECT_FALSE(Db->OutstandingItems->InQueue(item));
    EXPECT_EQ(Workload(21), qMakePair(0, 1));
    EXPECT_EQ(Db->DataRecord.ItemMemorized, 0);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    // The record changes while the element is out of the schedule.
    TItemInfo r = Record(item);
    // 21 + 3 matches the day 24 passed below, so no interval is corrected. Had the record changed
    // before the removal, the item would have been looked for on day 24 instead of day 21.
    r.LastRepetition = 21;
    r.Interval = 3;
    Db->SetItemInfo(item, r);
    Db->ScheduleRepetition(item, 24);
    EXPECT_TRUE(Db->Outstanding->InQueue(topic));
    CheckSchedule();
}

// The three records claim days 22, 25 and -3. Day 22 holds another item, day 25 has no
// repetitions, and day -3 is raised to day 1, which gives the different messages.
TEST_F(RepetitionDates, RemovingAnUnscheduledElementReportsAndChangesNothing)
{
    AddMemorized(etItem, 20, 2);
    const int missing = Unscheduled(etItem, 19, 3);
    const int lonely = Unscheduled(etTopic, 20, 5);
    const int early = Unscheduled(etTopic, -5, 2);
    // The header is compared as bytes, so a failed removal that lowered a counter or moved the
    // oldest day would show.
    const QByteArray header = Db->DataRecord.Write();
    struct Case {
        int element;
        QString message;
    };
    const Case cases[] = {
        // A day with other repetitions.
        {missing, "Missing element in the repetition schedule on 3/22/2021\r\nNot found: "
                      + Db->ElementDescription(missing) + "\r\n\r\n" + DataLossAdvice()},
        // A day without any.
        {lonely, "No elements scheduled on 3/25/2021 (Day #25)\r\n   Not found: " + Db->ElementDescription(lonely)
                     + "\r\n\r\n" + DataLossAdvice()},
        // A repetition day before day 1 is looked for on day 1.
        {early, "No elements scheduled on 3/1/2021 (Day #1)\r\n   Not found: " + Db->ElementDescription(early)},
    };
    for (const Case &t : cases) {
        Db->RemoveRepetition(t.element);
        EXPECT_TRUE(Messages.Last().startsWith(t.message)) << Messages.Last().toStdString();
        EXPECT_EQ(Db->DataRecord.Write(), header);
        EXPECT_EQ(Workload(22), qMakePair(1, 0));
    }
    // The records still say memorized although the schedule has no entry for them, so they are
    // made pending before the schedule is checked.
    for (int e : {missing, lonely, early}) {
        TItemInfo r = Record(e);
        r.EStatus = esPending;
        Db->SetItemInfo(e, r);
    }
    CheckSchedule();
}

TEST_F(RepetitionDates, DayBurdenAndTheOldestDay)
{
    // Both counts start at 7 to show that DayBurden clears them even when it returns -1 for a day
    // without a record.
    int items = 7, topics = 7;
    EXPECT_EQ(Db->DayBurden(0, items, topics), -1);
    EXPECT_EQ(items + topics, 0);
    EXPECT_EQ(Db->DayBurden(1, items, topics), -1) << "the workload file is empty";
    EXPECT_EQ(Db->GetLatestDayNo(), 1);
    // No repetitions at all: the oldest day moves up to today and no further.
    Db->DataRecord.OldestLastDay = 3;
    Db->UpdateOldestDay();
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 21);
    AddMemorized(etItem, 20, 10);
    AddMemorized(etTopic, 20, 10);
    AddMemorized(etTopic, 20, 5);
    EXPECT_EQ(Db->DayBurden(30, items, topics), 2);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(topics, 1);
    // Day 29 lies within the file and has no repetitions, which gives 0. Day 31 lies past its end,
    // which gives -1, so callers can tell an idle day from one not covered.
    EXPECT_EQ(Db->DayBurden(29, items, topics), 0);
    EXPECT_EQ(Db->DayBurden(31, items, topics), -1);
    EXPECT_EQ(Db->GetLatestDayNo(), 30);
    // A due element keeps the oldest day where it is.
    const int overdue = AddMemorized(etItem, 10, 5);
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 15);
    Db->UpdateOldestDay();
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 15);
    // With day 15 empty again the oldest day moves on, but it stops at today, 21, although the
    // next repetitions are on days 25 and 30.
    Db->RemoveRepetition(overdue);
    Db->UpdateOldestDay();
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 21);
    TItemInfo r = Record(overdue);
    r.EStatus = esPending;
    Db->SetItemInfo(overdue, r);
    CheckSchedule();
}

// Two items and a topic fall on day 22 and one more topic on day 24. The queue built by
// GetBurdenQueue has one entry per day up to the last one, so mid(20) starts at day 21. Asking for
// concepts along with topics changes no count here.
TEST_F(RepetitionDates, WorkloadViews)
{
    AddMemorized(etItem, 20, 2);
    AddMemorized(etItem, 20, 2);
    AddMemorized(etTopic, 20, 2);
    AddMemorized(etTopic, 20, 4);
    TQueue queue(QString(), InMemory);
    struct Case {
        TETypeSet types;
        QList<int> counts;
    };
    const Case cases[] = {{{etItem}, {0, 2, 0, 0}}, {{etItem, etTopic}, {0, 3, 0, 1}}, {{etTopic}, {0, 1, 0, 1}},
                          {{etTopic, etConcept}, {0, 1, 0, 1}}};
    for (const Case &t : cases) {
        Db->GetBurdenQueue(queue, t.types);
        ASSERT_EQ(queue.Size, 24);
        EXPECT_EQ(Items(queue).mid(20), t.counts) << int(t.types.ToByte());
    }
    int items = -1, topics = -1, days = 0;
    EXPECT_EQ(Db->GetMonthlyWorkload(2021, 3, items, topics, days), 4);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(topics, 2);
    EXPECT_EQ(days, 31);
    EXPECT_EQ(Db->GetMonthlyWorkload(2021, 4, items, topics, days), 0);
    EXPECT_EQ(days, 30);
    // The arguments are offsets from today, so 0 to 3 means days 21 to 24, the end included.
    // Below, -23 to -19 means days -2 to 2, of which days 1 and 2 remain.
    EXPECT_EQ(Db->BurdenStr(0, 3), "21. Mar 21, 2021: 0-0\r\n22. Mar 22, 2021: 2-1\r\n23. Mar 23, 2021: 0-0\r\n"
                                   "24. Mar 24, 2021: 0-1");
    // Days before the first day are left out.
    EXPECT_TRUE(Db->BurdenStr(-23, -19).startsWith("1. Mar 1, 2021: 0-0\r\n2. Mar 2, 2021"));
    EXPECT_EQ(Db->BurdenStr(-30, -25), "");
    CheckSchedule();
}

TEST_F(RepetitionDates, MonthlyRetentionStartsAtTheFirstDay)
{
    TRetTotals totals;
    // The preset 5 and 99 tell the two results apart: the totals are cleared even for a month
    // before the collection began, while the day count is left as it was.
    totals.ItemSum = 5;
    int days = 99;
    Db->GetMonthlyRetention(2021, 2, totals, days);
    EXPECT_EQ(totals.ItemSum, 0);
    EXPECT_EQ(days, 99) << "a month before the first day leaves the days";
    Db->GetMonthlyRetention(2021, 3, totals, days);
    EXPECT_EQ(days, 21) << "up to today";
    EXPECT_EQ(totals.CountSum, 0);
}

TEST_F(RepetitionDates, BurdenChangeAndCompletionPeriod)
{
    struct Case {
        int from, to;
        double change;
    };
    // The burden of an interval is its reciprocal, with 0 counting as no burden. Going from 5 to
    // 10 days changes it by 1/10 - 1/5 = -0.1.
    for (const Case &t : {Case{0, 10, 0.1}, Case{10, 0, -0.1}, Case{5, 10, -0.1}, Case{0, 0, 0}})
        EXPECT_NEAR(Db->GetBurdenChange(t.from, t.to), t.change, 1e-12) << t.from << " to " << t.to;

    // A collection with nothing memorized starts afresh when it opens.
    AddMemorized(etTopic, 20, 100);
    ReopenOnDay(50);
    Db->Pending->Clear(false);
    // The period depends on how many entries are pending, so the same element can fill 300 places.
    // At 100 items memorized in 50 days, or 2 a day, they take 150 days.
    for (int i = 1; i <= 300; ++i)
        Db->Pending->SetItem(i, 1);
    Db->DataRecord.ItemMemorized = 100;
    EXPECT_DOUBLE_EQ(Db->GetCompletionPeriod(), 150);
    Db->DataRecord.ItemMemorized = 0;
    // With nothing memorized there is no pace to divide by, and the answer is -1. One item in
    // dItemMemorized is enough for a pace of 1/50 a day, hence 300 x 50 days.
    EXPECT_EQ(Db->GetCompletionPeriod(), -1);
    Db->dItemMemorized = 1;
    EXPECT_DOUBLE_EQ(Db->GetCompletionPeriod(), 300 * 50);
    Db->dItemMemorized = 0;
    Db->Pending->Clear(false);
    // An empty pending queue gives 0 even without a pace, so it takes precedence over the -1
    // above.
    EXPECT_EQ(Db->GetCompletionPeriod(), 0);
}

TEST_F(RepetitionDates, RecordViews)
{
    const int item = AddMemorized(etItem, 17, 6);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(item), 23);
    EXPECT_EQ(Db->GetLastRepetitionDayNo(item), 17);
    EXPECT_EQ(Db->GetElementInterval(item), 6);
    const int pending = AddPending(etItem);
    TItemInfo r = Record(pending);
    r.LastRepetition = 0;
    Db->SetItemInfo(pending, r);
    // A pending element has no repetition behind it to count from, and the answer is today.
    EXPECT_EQ(Db->GetNextRepetitionDayNo(pending), 21);
}

} // namespace

namespace {

// Reads the schedule back from its file, where the 4-byte little-endian entry at index element - 1
// is the element's repetition day, and 0 means that none is scheduled.
class ScheduleFile : public RepetitionDates {
protected:
    QList<int> OnDisk() const
    {
        const QByteArray bytes = FileBytes(CollectionFolder() + "/info/repetitions.dat");
        QList<int> days;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            days << GetLE<int32_t>(bytes.constData() + i);
        return days;
    }
};

TEST_F(ScheduleFile, ChangesOfASavedScheduleReachItsFileAtOnce)
{
    const int a = AddMemorized(etItem, 20, 5);
    const int b = AddMemorized(etTopic, 20, 6);
    Db->SaveOutstanding();
    // The expected lists rely on these element numbers: element 1 has no repetition, a is 2 with
    // day 20 + 5, and b is 3 with day 20 + 6.
    ASSERT_EQ(a, 2);
    ASSERT_EQ(OnDisk(), QList<int>({0, 25, 26}));
    Db->RemoveRepetition(a);
    EXPECT_EQ(OnDisk(), QList<int>({0, 0, 26}));
    // A single change is written straight through, so nothing is left marked for a later save.
    EXPECT_FALSE(Db->RepDates->Items.modified);
    TItemInfo r = Record(a);
    r.Interval = 9;
    Db->SetItemInfo(a, r);
    Db->ScheduleRepetition(a, 29);
    EXPECT_EQ(OnDisk(), QList<int>({0, 29, 26}));

    // Other unsaved changes go to the file with it.
    Db->RepDates->SetItem(1, 0);
    // The flag is set by hand to stand for an unsaved change elsewhere in the array. The next
    // removal must then write that too and clear the flag.
    Db->RepDates->Items.modified = true;
    Db->RemoveRepetition(b);
    EXPECT_EQ(OnDisk(), QList<int>({0, 29, 0}));
    EXPECT_FALSE(Db->RepDates->Items.modified);
    // An element past the end of the file is appended to it.
    const int c = AddMemorized(etItem, 20, 3);
    EXPECT_EQ(OnDisk(), QList<int>({0, 29, 0, 23}));
    ASSERT_EQ(c, 4);
    // Element b was removed from the schedule above, so its record must stop claiming a repetition
    // before the check.
    r = Record(b);
    r.EStatus = esPending;
    Db->SetItemInfo(b, r);
    CheckSchedule();
}

} // namespace

namespace {

TEST_F(RepetitionDates, AWorkloadFileThatCannotBeOpenedIsFatal)
{
    const QString path = CollectionFolder() + "/info/workload.dat";
    ASSERT_TRUE(QFile::remove(path));
    // A folder with the file's name makes opening fail. DayBurden then reports the error, returns
    // -1 and leaves BurdenOpened false.
    ASSERT_TRUE(QDir().mkdir(path));
    int items = 0, topics = 0;
    EXPECT_EQ(Db->DayBurden(1, items, topics), -1);
    EXPECT_TRUE(Messages.Showed("Cannot open file: " + path)) << Messages.Texts.join("\n").toStdString();
    EXPECT_FALSE(Db->BurdenOpened);
    ASSERT_TRUE(QDir().rmdir(path));
    // An empty file takes the folder's place, so the collection has a workload file that can be
    // opened again when the test ends.
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
}

} // namespace
