/*
 * Tests how the result of a repetition is computed and then written to the element record, the
 * repetition history, the schedule, the queues and the collection header. For items,
 * AlgorithmOutcomes fills a TItemOptimizationData without storing anything, and
 * CommitItemOptimizationData applies it; topics go through CommitTopicRepetition or
 * ForceTopicRepetition in a single call. The Memory double logs its calls and notes the state of
 * the record and schedule at each one, which lets the tests check the order of the writes as well
 * as their result. Unless a test reopens the collection, today is day 21.
 */
#include "database/LearningFixture.h"

#include "database/CollectionSettings.h"
#include "memory/priority/Priority.h"
#include "platform/ByteOrder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class CommitRepetition : public LearningFixture {
protected:
    // The day counters move only in standard learning, so that mode is the starting point. The
    // counters are zeroed after the base SetUp so that tests can compare absolute values.
    void SetUp() override
    {
        LearningFixture::SetUp();
        Doubles.ElementWindow.Mode = lmStandard;
        DayFigures.Repetitions = 0;
        DayFigures.Lapses = 0;
    }
    // Parses the header bytes into a fresh record, so a change made only to Db->DataRecord in
    // memory does not pass for a saved one.
    TDataRecord StoredHeader() const
    {
        TDataRecord h;
        h.Read(HeaderBytes());
        return h;
    }
    QString OutstandingFile() const { return CollectionFolder() + "/info/Outstanding.sub"; }
    // The file is a plain run of little-endian 32-bit element numbers. The loop bound ignores an
    // incomplete tail: 10 bytes would give two elements.
    QList<int> OutstandingOnDisk() const
    {
        const QByteArray bytes = FileBytes(OutstandingFile());
        QList<int> elements;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            elements << GetLE<int32_t>(bytes.constData() + i);
        return elements;
    }
};

TEST_F(CommitRepetition, OutcomesWriteNothing)
{
    const int item = AddPending(etItem);
    const TItemInfo before = Record(item);
    TItemOptimizationData D;
    Db->AlgorithmOutcomes(item, 4, D);
    EXPECT_EQ(D.ElementNo, item);
    EXPECT_EQ(D.TheGrade, 4);
    EXPECT_EQ(D.Today, 21);
    EXPECT_EQ(D.UsedInterval, 0) << "a pending item";
    EXPECT_EQ(D.RequestedFI, Db->DataRecord.DefaultFI);
    EXPECT_DOUBLE_EQ(D.AFactor, 3.5);
    // For an A-Factor of 3.5 this is 1 - 2.3 / 5.7, about 0.596.
    EXPECT_NEAR(D._ItemDifficulty, 1 - (3.5 - 1.2) / 5.7, 1e-12) << "from the A-Factor";
    EXPECT_EQ(D.NewInterval, 4);
    // Only the computation reached the model; register, commit and matrices belong to the commit
    // step.
    EXPECT_EQ(Memory.Calls, QStringList({"compute"}));
    EXPECT_EQ(Record(item), before);
    EXPECT_TRUE(Memory.Registrations.isEmpty());

    // The input half carries the presets of the outcome fields.
    const TItemOptimizationData input = Db->GetOptimizationData(item);
    // These presets tell a field that was never computed from a real outcome, since a valid
    // interval is not -1.
    EXPECT_EQ(input.TheGrade, gradeNone);
    EXPECT_EQ(input.NewInterval, -1);
    EXPECT_EQ(input.ExpR, -1.0);
    EXPECT_EQ(input.NewOF, -1.0);
}

TEST_F(CommitRepetition, AFirstRepetitionTakesAPendingItemIntoTheSchedule)
{
    const int item = AddPending(etItem);
    ASSERT_TRUE(Db->Pending->InQueue(item));
    TItemOptimizationData D;
    Db->AlgorithmOutcomes(item, 4, D);
    Db->CommitItemOptimizationData(item, D, false);
    // The history is registered before the commit, and the matrices are updated last.
    EXPECT_EQ(Memory.Calls, QStringList({"compute", "register", "commit", "matrices"}));
    ASSERT_EQ(Memory.Registrations.size(), 1);
    const auto &reg = Memory.Registrations[0];
    EXPECT_EQ(reg.element, item);
    // The history receives the count including this repetition, and pointer 0 because the item has
    // no earlier history.
    EXPECT_EQ(reg.repetitions, 1);
    EXPECT_EQ(reg.day, 21);
    EXPECT_EQ(reg.grade, 4);
    EXPECT_EQ(reg.kind, repNormal);
    EXPECT_EQ(reg.pointer, 0);

    const TItemInfo r = Record(item);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Repetitions, 1);
    EXPECT_EQ(r.Interval, 4);
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_EQ(r.RepHistPtr, Memory.LastPointer);
    EXPECT_EQ(r.FirstRepetitionDay, 21);
    EXPECT_FALSE(Db->Pending->InQueue(item));
    // Day 21 plus the new interval of 4 gives 25. Workload returns items first and topics second.
    EXPECT_EQ(Db->RepDates->GetItem(item), 25);
    EXPECT_EQ(Workload(25), qMakePair(1, 0));
    EXPECT_FALSE(Db->Outstanding->InQueue(item));
    // A first repetition is not counted in the measured forgetting index.
    EXPECT_EQ(DayFigures.Repetitions, 0);
    // The header on disk holds the new counts.
    EXPECT_EQ(StoredHeader().MemorizedCount, 1);
    EXPECT_EQ(StoredHeader().ItemMemorized, 1);
    // The burden is the sum of 1 / interval over memorized items, here a single 1 / 4.
    EXPECT_NEAR(StoredHeader().ItemBurden.ToDouble(), 0.25, 1e-9);
    EXPECT_EQ(Main.ParameterChanges.last(), item);
    CheckSchedule();
}

TEST_F(CommitRepetition, ALaterRepetitionLeavesItsOldDayBeforeTheRecordChanges)
{
    // Last seen on day 16 with interval 5, so the item is due on day 21, as is the topic at 18 +
    // 3. The topic stays behind in the queue and shows that only the repeated element is removed.
    const int item = AddMemorized(etItem, 16, 5, 2, 2.0);
    const int topic = AddMemorized(etTopic, 18, 3);
    ASSERT_EQ(Items(*Db->Outstanding), QList<int>({topic, item}));
    // No file exists yet, so the one read at the end must have been written by the commit.
    ASSERT_FALSE(QFileInfo::exists(OutstandingFile()));
    Db->DataRecord.MeasuredFI = TReal48::FromDouble(10);
    Db->DataRecord.MeasuredFICases = 9;
    // The commit adds dFI to the measured index: 10 + 1.5 = 11.5, and the cases go from 9 to 10.
    Db->dFI = 1.5;
    // Categories count from 1 while the FI_vs_Priority array counts from 0, hence the category - 1
    // below.
    const int category = PriorityToCategory(GetElementPriority(item));

    TItemOptimizationData D;
    Db->AlgorithmOutcomes(item, 2, D);
    EXPECT_EQ(D.UsedInterval, 5);
    Db->CommitItemOptimizationData(item, D, false);

    EXPECT_EQ(Memory.Calls, QStringList({"compute", "register", "commit", "matrices"}));
    // The history first, while the record and the schedule are untouched.
    ASSERT_EQ(Memory.Registrations.size(), 1);
    EXPECT_EQ(Memory.Registrations[0].storedInterval, 5);
    EXPECT_EQ(Memory.Registrations[0].scheduled, 21);
    // Grade 2 is a failure: the repetition count starts again at 1 and the lapse is already
    // included in what the history receives.
    EXPECT_EQ(Memory.Registrations[0].repetitions, 1);
    EXPECT_EQ(Memory.Registrations[0].lapses, 1);
    EXPECT_EQ(Memory.Registrations[0].usedInterval, 5);
    // The old date left the schedule before the record changed.
    EXPECT_EQ(Memory.ScheduledAtCommit, 0);
    // At this point the old date is gone but the record still has its old interval. Removing the
    // date first matters because the old day, 16 + 5, can be derived only from the unchanged
    // record.
    EXPECT_EQ(Memory.IntervalAtCommit, 5);

    const TItemInfo r = Record(item);
    EXPECT_EQ(r.Interval, 1);
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_EQ(r.Repetitions, 1);
    EXPECT_EQ(r.Lapses, 1);
    EXPECT_EQ(Db->RepDates->GetItem(item), 22);
    EXPECT_EQ(Workload(21), qMakePair(0, 1));
    EXPECT_EQ(Workload(22), qMakePair(1, 0));
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>({topic}));
    // The measured forgetting index and the day's counters.
    EXPECT_NEAR(Db->DataRecord.MeasuredFI.ToDouble(), 11.5, 1e-9);
    EXPECT_EQ(Db->DataRecord.MeasuredFICases, 10);
    EXPECT_EQ(Db->DataRecord.FI_vs_Priority.at(size_t(category - 1)).Count, 1);
    // A lapse enters the priority statistics as 100 percent forgotten, a sum of 100 over one case.
    EXPECT_DOUBLE_EQ(Db->DataRecord.FI_vs_Priority.at(size_t(category - 1)).FI_sum.ToDouble(), 100);
    EXPECT_EQ(DayFigures.Repetitions, 1);
    EXPECT_EQ(DayFigures.Lapses, 1);
    // The outstanding queues are on disk.
    EXPECT_EQ(OutstandingOnDisk(), QList<int>({topic}));
    EXPECT_EQ(StoredHeader().AIR.ToDouble(), Db->DataRecord.AIR.ToDouble());
    CheckSchedule();
}

TEST_F(CommitRepetition, OutsideStandardLearningTheDayCountersStay)
{
    const int item = AddMemorized(etItem, 16, 5);
    Doubles.ElementWindow.Mode = lmNeural;
    // A nonzero dFI would show in the measured index if the commit applied it in this mode; the
    // lapse in the element's own record is still counted.
    Db->dFI = 1;
    TItemOptimizationData D;
    Db->AlgorithmOutcomes(item, 1, D);
    Db->CommitItemOptimizationData(item, D, false);
    EXPECT_EQ(DayFigures.Repetitions, 0);
    EXPECT_EQ(DayFigures.Lapses, 0);
    EXPECT_EQ(Db->DataRecord.MeasuredFICases, 0);
    EXPECT_EQ(Record(item).Lapses, 1);
    CheckSchedule();
}

TEST_F(CommitRepetition, AnAutomaticCommitIsGradeNineAndSavesNoQueues)
{
    AddMemorized(etTopic, 18, 3);
    const int item = AddPending(etItem);
    // Creating the elements may have reported changes of its own, so the list is emptied to show
    // that the automatic commit adds none.
    Main.ParameterChanges.clear();
    TItemOptimizationData D;
    Db->AlgorithmOutcomes(item, gradeMemorized, D);
    Db->CommitItemOptimizationData(item, D, true);
    ASSERT_EQ(Memory.Registrations.size(), 1);
    // The commit replaces the grade passed to AlgorithmOutcomes with gradeAuto in the history.
    EXPECT_EQ(Memory.Registrations[0].grade, gradeAuto);
    EXPECT_EQ(Memory.Registrations[0].kind, repAuto);
    EXPECT_EQ(Memory.Calls, QStringList({"compute", "register", "commit"})) << "no matrix update for grade 9";
    EXPECT_FALSE(QFileInfo::exists(OutstandingFile()));
    EXPECT_TRUE(Main.ParameterChanges.isEmpty());
    EXPECT_EQ(Record(item).EStatus, esMemorized);
    EXPECT_EQ(StoredHeader().MemorizedCount, 2) << "the header is written all the same";
    CheckSchedule();
}

TEST_F(CommitRepetition, UninitializedOutcomesAndDeletedItemsAreRefused)
{
    const int item = AddMemorized(etItem, 16, 5);
    const TItemInfo before = Record(item);
    TItemOptimizationData D;
    Db->AlgorithmOutcomes(item, 4, D);
    TItemOptimizationData empty = D;
    // An A-Factor of 0 is enough to mark the whole structure as uninitialized, even though the
    // other fields hold valid outcomes.
    empty.AFactor = 0;
    Memory.Calls.clear();
    Db->CommitItemOptimizationData(item, empty, false);
    EXPECT_EQ(Messages.Last(), "CommitItemOptimizationData on uninitialized data");
    EXPECT_EQ(Memory.Calls, QStringList({"uninitialized"}));
    EXPECT_EQ(Record(item), before);

    const int gone = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    // The outcomes are computed while the element still exists, so the refusal below comes from
    // the commit itself, before it calls the model.
    Db->AlgorithmOutcomes(gone, 4, D);
    ASSERT_TRUE(Db->DeleteNode(gone));
    Memory.Calls.clear();
    Db->CommitItemOptimizationData(gone, D, false);
    EXPECT_EQ(Messages.Last(), QString("Repetition of a deleted item #%1").arg(gone));
    EXPECT_TRUE(Memory.Calls.isEmpty());
    CheckSchedule();
}

TEST_F(CommitRepetition, AFirstTopicReviewRecordsTheIntroductionAndTheReview)
{
    AddMemorized(etItem, 20, 5);
    const int topic = AddPending(etTopic);
    TItemInfo r = Record(topic);
    // On a pending topic this is the day of introduction. The six days up to day 21 become the
    // used interval of both history records.
    r.LastRepetition = 15;
    Db->SetItemInfo(topic, r);
    // Placed in the drill queue so that its removal by the review can be seen.
    Db->Drill->Add(topic, Unique);
    Db->CommitTopicRepetition(topic, 10, Record(topic), false);
    ASSERT_EQ(Memory.Registrations.size(), 2);
    const auto &intro = Memory.Registrations[0];
    EXPECT_EQ(intro.repetitions, 0);
    EXPECT_EQ(intro.usedInterval, 6);
    EXPECT_EQ(intro.day, 15);
    EXPECT_EQ(intro.grade, gradeNone);
    EXPECT_EQ(intro.kind, repDismiss);
    EXPECT_EQ(intro.pointer, 0);
    const auto &review = Memory.Registrations[1];
    EXPECT_EQ(review.repetitions, 1);
    EXPECT_EQ(review.usedInterval, 6);
    EXPECT_EQ(review.day, 21);
    EXPECT_EQ(review.grade, gradeTopicReview);
    EXPECT_EQ(review.kind, repNormal);
    // The introduction is registered first, and the review then carries its pointer, which chains
    // the two records. The element keeps only the pointer to the newer one.
    EXPECT_EQ(review.pointer, Memory.LastPointer - 1) << "the review follows the introduction";

    r = Record(topic);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Repetitions, 1);
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_EQ(r.Interval, 10);
    // On a first review UF equals the new interval itself; later reviews divide by the old
    // interval.
    EXPECT_DOUBLE_EQ(r.UF.ToDouble(), 10);
    EXPECT_EQ(r.RepHistPtr, Memory.LastPointer);
    EXPECT_EQ(r.FirstRepetitionDay, 21);
    EXPECT_FALSE(Db->Pending->InQueue(topic));
    EXPECT_FALSE(Db->Drill->InQueue(topic));
    EXPECT_EQ(Db->RepDates->GetItem(topic), 31);
    EXPECT_EQ(Main.ParameterChanges.last(), topic);
    CheckSchedule();

    // A second review on a later day: one record, the old day left first.
    ReopenOnDay(33);
    Memory.Registrations.clear();
    Db->CommitTopicRepetition(topic, 20, Record(topic), false);
    ASSERT_EQ(Memory.Registrations.size(), 1);
    EXPECT_EQ(Memory.Registrations[0].repetitions, 2);
    EXPECT_EQ(Memory.Registrations[0].usedInterval, 12);
    r = Record(topic);
    EXPECT_EQ(r.Interval, 20);
    EXPECT_DOUBLE_EQ(r.UF.ToDouble(), 2) << "new interval over the old";
    EXPECT_EQ(Workload(31), qMakePair(0, 0));
    EXPECT_EQ(Workload(53), qMakePair(0, 1));
    CheckSchedule();
}

TEST_F(CommitRepetition, TopicIntervalsOfZeroAndBeyondTheLimit)
{
    // A zero interval is stored as 1 with the last repetition moved back to day 20, so 20 + 1
    // still falls on today and the stored interval is never 0.
    const int now = AddMemorized(etTopic, 11, 10);
    Db->CommitTopicRepetition(now, 0, Record(now), false);
    TItemInfo r = Record(now);
    EXPECT_EQ(r.Interval, 1);
    EXPECT_EQ(r.LastRepetition, 20);
    EXPECT_TRUE(Db->Outstanding->InQueue(now)) << "due today";

    // The interval is cut to 50000, which puts the next repetition on 21 + 50000 = 50021.
    const int far = AddMemorized(etTopic, 11, 10);
    Db->CommitTopicRepetition(far, 60000, Record(far), true);
    r = Record(far);
    EXPECT_EQ(r.Interval, 50000);
    EXPECT_EQ(Db->RepDates->GetItem(far), 50021);
    EXPECT_EQ(Memory.Registrations.last().grade, gradeAuto);
    CheckSchedule();
}

TEST_F(CommitRepetition, AForcedReviewMeasuresAgainstTheDaysElapsed)
{
    // Not due until day 26. The history receives the 5 days since day 16, while UF compares the
    // new interval with the scheduled 10.
    const int topic = AddMemorized(etTopic, 16, 10);
    const int before = Memory.LastPointer;
    Db->ForceTopicRepetition(topic, 7, false);
    ASSERT_EQ(Memory.Registrations.size(), 1);
    EXPECT_EQ(Memory.Registrations[0].usedInterval, 5);
    EXPECT_EQ(Memory.Registrations[0].grade, gradeTopicReview);
    TItemInfo r = Record(topic);
    EXPECT_EQ(r.Interval, 7);
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_EQ(r.Repetitions, 3);
    EXPECT_DOUBLE_EQ(r.UF.ToDouble(), 1.0) << "7 / 10 is raised to 1";
    EXPECT_EQ(r.RepHistPtr, before + 1);
    EXPECT_EQ(Db->RepDates->GetItem(topic), 28);
    CheckSchedule();

    // Reviewed today already: nothing happens.
    Db->ForceTopicRepetition(topic, 30, false);
    EXPECT_EQ(Memory.Registrations.size(), 1);
    EXPECT_EQ(Record(topic), r);
    CheckSchedule();
}

} // namespace

namespace {

TEST_F(CommitRepetition, TopicReviewsOfDeletedElementsAndTooLongIntervalsAreRefused)
{
    const int gone = AddPending(etTopic);
    // The record is copied before the deletion because CommitTopicRepetition takes it as an
    // argument; it is refused even with a record that looks valid.
    const TItemInfo record = Record(gone);
    ASSERT_TRUE(Db->DeleteNode(gone));
    Db->CommitTopicRepetition(gone, 5, record, false);
    EXPECT_EQ(Messages.Last(), QString("Reviewing deleted topic #%1").arg(gone));
    Db->ForceTopicRepetition(gone, 5, false);
    EXPECT_EQ(Messages.Last(), QString("Cannot force repetition of deleted element #%1").arg(gone));
    EXPECT_TRUE(Memory.Registrations.isEmpty());

    const int topic = AddMemorized(etTopic, 16, 10);
    const TItemInfo before = Record(topic);
    // CommitTopicRepetition cut 60000 down to the limit, but a forced 70000 is reported as an
    // error, and neither the history nor the record is touched.
    Db->ForceTopicRepetition(topic, 70000, false);
    EXPECT_TRUE(Messages.Last().startsWith("Error forcing topic review")) << Messages.Last().toStdString();
    EXPECT_EQ(Record(topic), before);
    EXPECT_TRUE(Memory.Registrations.isEmpty());
    CheckSchedule();
}

} // namespace
