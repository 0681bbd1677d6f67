/*
 * Checks that the collection's running figures (averages, burdens, distributions and the workload
 * per day) follow elements as they enter and leave the memorized state. Most tests build a record
 * with Memorized, which leaves the figures alone, and pass it to UpdateParameters with +1 to count
 * it or -1 to take it out again. A copy of Db->DataRecord taken beforehand serves as the yardstick
 * for ExpectSameFigures. The rest cover the limits of the counters, the Recovering flag and the
 * default forgetting index.
 */
#include "database/LearningFixture.h"

#include "memory/MemoryModel.h"

#include <gtest/gtest.h>

namespace {

class ElementParameters : public LearningFixture {
protected:
    // A memorized record that is not in the collection's figures yet.
    TItemInfo Memorized(TElementType type, int repetitions, int lapses, int interval, int lastRepetition, double af,
                        int fi)
    {
        // The record is only a local value: a test must pass it to UpdateParameters for it to
        // count. Its due day is lastRepetition + interval, the day whose Workload the tests look
        // up.
        TItemInfo r;
        Db->InitItemInfo(r, type);
        MakeMemorized(r, lastRepetition, interval, repetitions, af, lapses);
        r.FI = uint8_t(fi);
        return r;
    }
    // Averages and burdens are compared with a tolerance, since adding a value and taking it out
    // again can leave a rounding error. The distributions hold whole counts and must match
    // exactly.
    static void ExpectSameFigures(const TDataRecord &a, const TDataRecord &b)
    {
        EXPECT_EQ(a.MemorizedCount, b.MemorizedCount);
        EXPECT_EQ(a.ItemMemorized, b.ItemMemorized);
        for (auto field : {&TDataRecord::ItemBurden, &TDataRecord::TopicBurden, &TDataRecord::AIR, &TDataRecord::AII,
                           &TDataRecord::AILR, &TDataRecord::AL, &TDataRecord::AIAF, &TDataRecord::AFI,
                           &TDataRecord::ATR, &TDataRecord::ATI, &TDataRecord::ATLR, &TDataRecord::ATAF})
            EXPECT_NEAR((a.*field).ToDouble(), (b.*field).ToDouble(), 1e-9);
        EXPECT_EQ(a.AFactorDistribution, b.AFactorDistribution);
        EXPECT_EQ(a.TopicAFactorDistribution, b.TopicAFactorDistribution);
        EXPECT_EQ(a.IntervalDistribution, b.IntervalDistribution);
        EXPECT_EQ(a.TopicIntervalDistribution, b.TopicIntervalDistribution);
        EXPECT_EQ(a.RepetitionsDistribution, b.RepetitionsDistribution);
        EXPECT_EQ(a.TopicRepetitionsDistribution, b.TopicRepetitionsDistribution);
        EXPECT_EQ(a.LapsesDistribution, b.LapsesDistribution);
    }
};

TEST_F(ElementParameters, AddingThenRemovingAMemorizedItemRestoresEveryFigure)
{
    AddMemorized(etItem, 10, 12, 3, 2.5, 1);
    AddMemorized(etItem, 15, 9, 7, 1.7, 0);
    AddMemorized(etTopic, 12, 30, 4, 1.5);
    AddMemorized(etTopic, 20, 2, 1, 3.0);
    // This is a copy, while h below is a reference to the live record. The comparisons depend on
    // that difference.
    const TDataRecord before = Db->DataRecord;
    const TItemInfo r = Memorized(etItem, 5, 16, 40, 19, 3.1, 7);
    Db->UpdateParameters(r, +1);
    const TDataRecord &h = Db->DataRecord;
    EXPECT_EQ(h.MemorizedCount, before.MemorizedCount + 1);
    EXPECT_EQ(h.ItemMemorized, 3);
    // The burden is the sum of 1 / interval over the memorized items; the two topics added above
    // do not enter it.
    EXPECT_NEAR(h.ItemBurden.ToDouble(), 1.0 / 12 + 1.0 / 9 + 1.0 / 40, 1e-9);
    EXPECT_NEAR(h.AIR.ToDouble(), (3 + 7 + 5) / 3.0, 1e-9);
    EXPECT_NEAR(h.AII.ToDouble(), (12 + 9 + 40) / 3.0, 1e-9);
    EXPECT_NEAR(h.AILR.ToDouble(), (10 + 15 + 19) / 3.0, 1e-9);
    EXPECT_NEAR(h.AL.ToDouble(), (1 + 0 + 16) / 3.0, 1e-9);
    EXPECT_NEAR(h.AIAF.ToDouble(), (2.5 + 1.7 + 3.1) / 3.0, 1e-9);
    // The two items added first count with the default forgetting index, and only the new record
    // brings its own 7.
    EXPECT_NEAR(h.AFI.ToDouble(), (2 * h.DefaultFI + 7) / 3.0, 1e-9);
    EXPECT_EQ(h.LapsesDistribution.at(14), 1) << "16 lapses count as 14";
    // Repetitions start at 1, so 5 of them are counted at index 4. Lapses start at 0 and are their
    // own index.
    EXPECT_EQ(h.RepetitionsDistribution.at(4), 1);
    EXPECT_EQ(h.IntervalDistribution.at(size_t(IntervalCategory(40) - 1)), 1);
    EXPECT_EQ(h.AFactorDistribution.at(size_t(AFactorCategory(1, 3.1) - 1)), 1);
    // The last repetition on day 19 plus an interval of 40 falls due on day 59.
    EXPECT_EQ(Workload(59), qMakePair(1, 0));
    Db->UpdateParameters(r, -1);
    ExpectSameFigures(h, before);
    EXPECT_EQ(Workload(59), qMakePair(0, 0));
    CheckSchedule();

    // The same for a topic.
    const TItemInfo t = Memorized(etTopic, 25, 0, 100, 21, 4.2, 0);
    Db->UpdateParameters(t, +1);
    EXPECT_NEAR(h.ATI.ToDouble(), (30 + 2 + 100) / 3.0, 1e-9);
    EXPECT_EQ(h.TopicRepetitionsDistribution.at(19), 1) << "25 repetitions count as 20";
    Db->UpdateParameters(t, -1);
    ExpectSameFigures(h, before);
    CheckSchedule();
}

TEST_F(ElementParameters, RemovingTheLastMemorizedItemClearsTheItemAverages)
{
    const int item = AddMemorized(etItem, 10, 12, 3, 2.5, 1);
    EXPECT_NEAR(Db->DataRecord.AIR.ToDouble(), 3, 1e-9);
    Db->RemoveRepetition(item);
    const TDataRecord &h = Db->DataRecord;
    EXPECT_EQ(h.ItemMemorized, 0);
    // With no items left there is nothing to divide by, so the averages must be exactly 0. The
    // burden is a running sum and is allowed a rounding error.
    for (auto field : {&TDataRecord::AIR, &TDataRecord::AII, &TDataRecord::AILR, &TDataRecord::AL,
                       &TDataRecord::AIAF, &TDataRecord::AFI})
        EXPECT_EQ((h.*field).ToDouble(), 0);
    EXPECT_NEAR(h.ItemBurden.ToDouble(), 0, 1e-9);
    EXPECT_EQ(h.AFactorDistribution, TRepDistribution{});
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(ElementParameters, OnlyMemorizedElementsCount)
{
    const TDataRecord before = Db->DataRecord;
    // The record is otherwise complete, with a due day of 20 + 5 = 25, so its status alone must
    // keep it out of the figures and the workload.
    for (TElementStatus status : {esPending, esDismissed, esDeleted}) {
        TItemInfo r = Memorized(etItem, 2, 0, 5, 20, 2.5, 0);
        r.EStatus = status;
        Db->UpdateParameters(r, +1);
        ExpectSameFigures(Db->DataRecord, before);
    }
    EXPECT_EQ(Workload(25), qMakePair(0, 0));
}

TEST_F(ElementParameters, ARepairRecountsRemovalsItself)
{
    const TItemInfo r = Memorized(etItem, 2, 0, 5, 20, 2.5, 0);
    // This flag is shared state that changes what UpdateParameters does, so it has to be false
    // again before the last step.
    Recovering = true;
    Db->UpdateParameters(r, +1);
    EXPECT_EQ(Db->DataRecord.ItemMemorized, 1);
    EXPECT_EQ(Workload(25), qMakePair(0, 0)) << "the repair rebuilds the workload itself";
    const TDataRecord counted = Db->DataRecord;
    // While the flag is set a removal changes nothing, so the figures still equal those taken
    // after the addition.
    Db->UpdateParameters(r, -1);
    ExpectSameFigures(Db->DataRecord, counted);
    Recovering = false;
    // With the flag off the removal does count. Day 25 was never raised during the repair, so
    // taking one away finds 0 there and leaves it at 0.
    Db->UpdateParameters(r, -1);
    EXPECT_EQ(Db->DataRecord.ItemMemorized, 0);
    EXPECT_EQ(Workload(25), qMakePair(0, 0)) << "a day's count never goes below 0";
}

TEST_F(ElementParameters, CountersNeverLeaveTheirRange)
{
    // A removal from an empty counter is reported and leaves it at 0.
    TDataRecord &h = Db->DataRecord;
    h.AFactorDistribution.fill(0);
    // Categories are numbered from 1 and the array from 0, hence the k - 1 below.
    const int k = AFactorCategory(1, 2.5);
    Db->UpdateAFactorDistribution(2.5, -1, etItem);
    EXPECT_EQ(Messages.Last(), QString("Wrong A-Factor distribution in category #%1").arg(k));
    EXPECT_EQ(h.AFactorDistribution.at(size_t(k - 1)), 0);
    Db->UpdateRepetitionsDistribution(3, -1, etTopic);
    EXPECT_EQ(Messages.Last(), "Wrong repetition distribution for category #3");
    Db->UpdateLapsesDistribution(0, -1);
    EXPECT_EQ(Messages.Last(), "Wrong lapses distribution");
    // A full counter stays full.
    h.IntervalDistribution.at(0) = 65535;
    Db->UpdateIntervalDistribution(1, +1, etItem);
    EXPECT_EQ(h.IntervalDistribution.at(0), 65535);
    // No repetitions and A-Factors below 1 are errors.
    Db->UpdateRepetitionsDistribution(0, +1, etItem);
    EXPECT_EQ(Messages.Last(), "Error updating repetition distribution");
    Db->UpdateAFactorDistribution(0.5, +1, etItem);
    EXPECT_EQ(Messages.Last(), "Wrong AFactor in UpdateAFActorDistribution: 0.001");
    h.IntervalDistribution.at(0) = 0;
}

TEST_F(ElementParameters, TheEffectiveForgettingIndex)
{
    Db->DataRecord.DefaultFI = 10;
    // A stored 0 means that the element follows the collection's default; any other value, such as
    // 7, is used as it is.
    EXPECT_EQ(Db->GetFI(0), 10);
    EXPECT_EQ(Db->GetFI(7), 7);
}

} // namespace
