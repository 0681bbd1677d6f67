// The older algorithm's small services: mercy ordinals, typical and future
// intervals, the proposed first interval, the A-Factors and ordinals of new
// topics and extracts, and the statistics formulas.
#include "memory/older/OlderServices.h"

#include "memory/MemoryServices.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OptimizationRecord.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedRandom.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class OlderServices : public ::testing::Test {
protected:
    OlderServices()
    {
        CreateOptimizationRecord(Record);
        AllocateOptimizationRecord(Record);
    }
    ~OlderServices() override { FreeOptimizationRecord(); }
    // An item repeated 3 times with one lapse, last 20 days ago.
    static TItemOptimizationData Overdue()
    {
        TItemOptimizationData d;
        InitOptimizationData(9, d);
        d.Today = 100;
        d.LastRepetition = 80;
        d.UsedInterval = 20;
        d.Repetitions = 3;
        d.Lapses = 1;
        return d;
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    QByteArray Record;
    TScriptedRandom Draws;
};

TEST_F(OlderServices, MercyOrdinals)
{
    TItemOptimizationData d = Overdue();
    TMercyCriteria criteria{};
    // On priority alone the ordinal is the priority's complement.
    EXPECT_EQ(ComputeMercyOrdinals(d, 10, {10, 0, 0, 0, 0, 0}, 30, criteria), 700000);
    EXPECT_DOUBLE_EQ(criteria[3], 0.7);
    EXPECT_DOUBLE_EQ(criteria[5], 0.7);
    // On lateness alone: the typical interval after 3 repetitions at A-Factor
    // 3 is 2.484 x 3.0 x 2.1 days (below the 20 used), the period ends 29 days
    // after the last repetition.
    EXPECT_NEAR(TypicalInterval(3, 3.0), 15.6492, 1e-9);
    EXPECT_EQ(ComputeMercyOrdinals(d, 10, {0, 10, 0, 0, 0, 0}, 30, criteria), 378151);
    EXPECT_DOUBLE_EQ(criteria[4], criteria[5]);
    // Recency and easiness of a never-lapsed item seen today are high.
    d.Lapses = 0;
    d.LastRepetition = 100;
    EXPECT_EQ(ComputeMercyOrdinals(d, 1, {0, 0, 0, 0, 5, 9}, 0, criteria),
              int(std::nearbyint(1e6 * (0.65 * (1 - 1.0 / 201) + 0.35))));
    EXPECT_EQ(Messages.Shown(), 0);
    // Repetitions beyond the matrices are taken as 20, in the data too.
    d.Repetitions = 30;
    ComputeMercyOrdinals(d, 1, {1, 1, 1, 1, 1, 0}, 50, criteria);
    EXPECT_EQ(d.Repetitions, 20);
    // No weight: no ordinal.
    EXPECT_EQ(ComputeMercyOrdinals(d, 1, {0, 0, 0, 0, 0, 3}, 50, criteria), 1000000);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot compute mercy ordinal\r\n"));
}

TEST_F(OlderServices, FutureRepetitionsAndReviews)
{
    const int reps = FutureReps(2, Record, 10, 2.5, 10);
    EXPECT_GT(reps, 2);
    EXPECT_LT(reps, 30);
    EXPECT_EQ(FutureReps(2, Record, 0, 2.5, 10), reps) << "forgetting index 0 is 10";
    EXPECT_EQ(FutureReps(2, Record, 10, 0.05, 10), FutureReps(2, Record, 10, 2, 10)) << "A-Factor 0.05 is 2";
    EXPECT_GT(FutureReps(2, Record, 10, 2.5, 10), FutureReps(2, Record, 20, 2.5, 10));
    EXPECT_GT(FutureReps(0, Record, 10, 2.5, 0), FutureReps(0, Record, 10, 2.5, 3)) << "unscheduled: one more";
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(FutureReps(2, Record, 10, 0.5, 10), 10);
    EXPECT_EQ(Messages.Last(), "AFactor=0.50000 in FutureReps");
    EXPECT_DOUBLE_EQ(FutureIntervalMultiplier(0, 10, 1.2, Record), 2.484);
    EXPECT_DOUBLE_EQ(FutureIntervalMultiplier(3, 10, 1.2, Record), 1.2);
    EXPECT_DOUBLE_EQ(FutureIntervalMultiplier(3, 3, 1.2, Record), 1.1) << "at least 1.1";

    // Reviews of 3, 4, 5, ... 148 days cover 30 years.
    EXPECT_EQ(CountFutureReviews(0, 1.01), 146);
    EXPECT_EQ(CountFutureReviews(1000, 4), 2); // 4000, 16000
    EXPECT_EQ(CountFutureReviews(20000, 2), 0);
    EXPECT_EQ(TypicalInterval(25, 3.0), TypicalInterval(20, 3.0));
    EXPECT_EQ(Messages.Last(), "Repetitions=25 in TypicalInterval");
}

TEST_F(OlderServices, FirstIntervalsAndTopicFactors)
{
    EXPECT_EQ(DispersedFirstInterval(0), 2) << "2.484 days rounded";
    // A first interval of 3 days with spread 0.7 moves by up to 4 days.
    TOptimizationRecord(WorkingOptimizationRecord()).SetCell(TOptimizationMatrix::OFM, 1, 1, 3000);
    Draws.Script({0.999999, 0.9, 0.999999, 0.1, 0, 0});
    EXPECT_EQ(DispersedFirstInterval(0.7), 1);
    EXPECT_EQ(DispersedFirstInterval(0.7), 7);
    EXPECT_EQ(DispersedFirstInterval(0.7), 3);

    EXPECT_EQ(StartingAFactor(0), 2);
    EXPECT_NEAR(StartingAFactor(10000), 1.264706, 1e-6);
    EXPECT_NEAR(StartingAFactor(10), 1.25 + 0.75 * 1000 / 1050, 1e-12);
    // An extract of a parent at 1.01 keeps 90 % of it.
    EXPECT_NEAR(NewExtractAFactor(10000, 1.01), 0.9 * 1.01 + 0.1 * StartingAFactor(10000), 1e-12);
    EXPECT_NEAR(NewExtractAFactor(10000, 3.0), 3.0 * 0.9 * 0.29 / 2.28 + (1 - 0.9 * 0.29 / 2.28) * 1.264706, 1e-6);
    EXPECT_EQ(Messages.Shown(), 0);
    NewExtractAFactor(100, 0.5);
    EXPECT_EQ(Messages.Last(), "S<0 in NewExtractAFactor");

    EXPECT_EQ(NextOrdinal(50000, 2, 10), 25);
    EXPECT_EQ(NextOrdinal(100, 0, -5), 2);
    EXPECT_EQ(NextOrdinal(100, 3, 10), 14);
}

TEST_F(OlderServices, StatisticsFormulas)
{
    EXPECT_DOUBLE_EQ(EstimateTotalRepetitionTime(5760, 2, 1), 3);
    EXPECT_EQ(LearningSpeed(0, 10, 1), 0);
    EXPECT_EQ(LearningSpeed(10, 0, 1), 0);
    EXPECT_NEAR(LearningSpeed(365, 365, 1.0 / 1440), 365.25, 1e-9);
    EXPECT_EQ(FIToIntervalRatio(0), 100);
    EXPECT_NEAR(FIToIntervalRatio(10), -0.1 / std::log(0.9) * 100, 1e-12);
    EXPECT_EQ(FIToIntervalRatio(100), 0);
    // The collection reaches them through its memory services.
    EXPECT_EQ(MemoryServices().FIToIntervalRatio(10), FIToIntervalRatio(10));
    Draws.Script({0, 0});
    EXPECT_EQ(MemoryServices().DisperseInterval(40, 20), 40);
    Draws.Script({0.999999, 0.1});
    EXPECT_EQ(MemoryServices().DisperseInterval(40, 20), 60);
}

} // namespace
