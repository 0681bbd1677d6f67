// How the older algorithm learns from a repetition and what it computes from
// it: retention counts, R-Factors, the recomputed O-Factor matrix, the grade
// curves, the new A-Factor and the dispersed interval.
#include "memory/older/GradeCurves.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OlderInterval.h"
#include "memory/older/OptimizationRecord.h"

#include "support/ScriptedRandom.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using TOM = TOptimizationMatrix;

// A fresh collection record held as the open collection holds it; the
// program's generator answers from a script of draws.
class OlderLearning : public ::testing::Test {
protected:
    OlderLearning()
    {
        CreateOptimizationRecord(Record);
        AllocateOptimizationRecord(Record);
    }
    ~OlderLearning() override
    {
        if (OptimizationRecordAllocated())
            FreeOptimizationRecord();
    }
    static TOptimizationRecord Working() { return TOptimizationRecord(WorkingOptimizationRecord()); }
    // The first review of an item memorised with A-Factor 3 and a first
    // interval of 3 days, three days later.
    static TItemOptimizationData FirstReview(int grade)
    {
        TItemOptimizationData d;
        InitOptimizationData(7, d);
        d.Today = 103;
        d.LastRepetition = 100;
        d.OldInterval = 3;
        d.Repetitions = 1;
        d.AFactor = 3;
        d.UFactor = 3;
        d.TheGrade = int8_t(grade);
        d.RequestedFI = 10;
        return d;
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    QByteArray Record;
    TScriptedRandom Draws;
};

TEST_F(OlderLearning, FitsOfTheFreshRecord)
{
    double A = 0, B = 0;
    FitGradeVsFI(A, B);
    EXPECT_NEAR(A, -0.0214945, 1e-7);
    EXPECT_NEAR(B, 1.6322496, 1e-7);
    FitFirstGradeCurve(A, B);
    EXPECT_NEAR(A, -0.6149073, 1e-7);
    EXPECT_NEAR(B, 2.2392871, 1e-7);
    EXPECT_NEAR(AFactorFromFirstGrade(4), 3.345163, 1e-6);
    // The fresh D-Factors and the fixed point all say 1.0: the line is flat
    // and gives back the theoretical O-Factors.
    FitOFMatrixAB(Record, A, B);
    EXPECT_NEAR(A, 0, 1e-9);
    EXPECT_NEAR(B, 1, 1e-9);
    QByteArray copy = Record;
    ComputeOFMatrix(copy, A, B);
    EXPECT_EQ(copy, Record);
    // A cell without cases decays so that its R-Factor is the stored one.
    EXPECT_NEAR(-std::log(0.9) / CellForgettingCurveDecay(Record, 5, 3), 1.8, 1e-12);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderLearning, OneFullStep)
{
    Draws.Script({0, 0.7}); // no dispersal
    TItemOptimizationData d = FirstReview(4);
    ComputeRepetitionParameters(d);
    const TOptimizationRecord w = Working();
    EXPECT_EQ(d.RepetitionsCategory, 2);
    // The first-interval cell (no lapses) learned that 3 days were remembered.
    EXPECT_EQ(w.Ret(1, 1, 3), 1);
    EXPECT_EQ(w.RetCases(1, 1, 3), 1);
    EXPECT_EQ(w.Cell(TOM::Cases, 1, 1), 1);
    EXPECT_EQ(w.Cell(TOM::RFM, 1, 1), 20000);
    EXPECT_DOUBLE_EQ(d.OldRF, 2.484);
    EXPECT_DOUBLE_EQ(d.NewRF, 20);
    EXPECT_EQ(d.Cases, 1);
    // The recomputed matrix.
    EXPECT_EQ(w.Cell(TOM::OFM, 1, 1), 4228);
    EXPECT_DOUBLE_EQ(d.NewOF, 4.228);
    EXPECT_EQ(w.DFM(2), 9496);
    EXPECT_EQ(w.DFCases(2), 1);
    // The grade, its normalisation and the outcome.
    EXPECT_EQ(d.TheFirstGrade, 4);
    EXPECT_NEAR(d.NormalizedGrade, 3.728332, 1e-6);
    EXPECT_LE(d.NGMin, d.NormalizedGrade);
    EXPECT_GE(d.NGMax, d.NormalizedGrade);
    EXPECT_EQ(w.FIGradeGraphCases(int(std::nearbyint(d.ExpectedFI))), 2);
    EXPECT_NEAR(d.NewAFactor, 3.011291, 1e-6);
    EXPECT_EQ(d.OI16, 6);
    EXPECT_EQ(d.NI16, 7);
    EXPECT_EQ(d.NewInterval, 7);
    EXPECT_EQ(d.VirtualUsedInterval, 3);
    EXPECT_DOUBLE_EQ(d.NewUFactor, 7.0 / 3);
    EXPECT_EQ(d.NewRepetitions, 2);
    EXPECT_EQ(d.LastRepetition, 103);
    EXPECT_EQ(Draws.Left(), 0u);
    EXPECT_EQ(Messages.Shown(), 0);

    // Only the working copy learned; the commit makes it the record.
    QByteArray fresh;
    CreateOptimizationRecord(fresh);
    EXPECT_EQ(Record, fresh);
    CommitOptimizationRecord(d);
    EXPECT_EQ(Record, WorkingOptimizationRecord());
    EXPECT_EQ(d.OldInterval, 7);
}

TEST_F(OlderLearning, RetentionCountsStayWithinTheirBytes)
{
    {
        TOptimizationRecord r(Record);
        r.SetRetCases(1, 1, 3, 250);
        r.SetRet(1, 1, 3, 200);
        r.SetCell(TOM::Cases, 1, 1, 60000);
    }
    TItemOptimizationData d = FirstReview(4);
    ComputeRepetitionParameters(d);
    EXPECT_EQ(Working().RetCases(1, 1, 3), 125);
    EXPECT_EQ(Working().Ret(1, 1, 3), 100);
    EXPECT_EQ(Working().Cell(TOM::Cases, 1, 1), 60000);
    EXPECT_EQ(d.Cases, 60000);
    EXPECT_EQ(Messages.Shown(), 0);
}

// A failure beyond the last U-Factor category counts as passed with the
// probability that recall lasted up to that category: about 0.148 in a fresh
// first-interval cell at a U-Factor of 30 days.
TEST_F(OlderLearning, FailureBeyondTheLastCategory)
{
    const double d = -std::log(0.9) / 2.484;
    const double p = std::exp(-d * 20) - std::exp(-d * 30);
    for (const double draw : {p - 0.001, p + 0.001}) {
        Draws.Script({draw});
        TItemOptimizationData data = FirstReview(1);
        data.UFactor = 30;
        ComputeRepetitionParameters(data);
        EXPECT_EQ(Working().RetCases(1, 1, 20), 1);
        EXPECT_EQ(Working().Ret(1, 1, 20), draw < p ? 1 : 0) << draw;
        EXPECT_EQ(data.NewLapses, 1);
    }
    // A failure within the categories draws nothing.
    Draws.Script({0.0, 0.0, 0.0});
    TItemOptimizationData data = FirstReview(1);
    ComputeRepetitionParameters(data);
    EXPECT_EQ(Working().Ret(1, 1, 3), 0);
    EXPECT_EQ(Draws.Left(), 1u) << "only the dispersal drew";
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderLearning, OFactorLineAndFirstIntervals)
{
    // A slope beyond 0.5 pivots about A-Factor 3.6.
    double A = 0.9, B = 0;
    PivotOFMatrixAB(A, B);
    EXPECT_DOUBLE_EQ(A, 0.5);
    EXPECT_NEAR(B, 1.44, 1e-12);
    A = -0.7, B = 4;
    PivotOFMatrixAB(A, B);
    EXPECT_DOUBLE_EQ(A, -0.5);
    EXPECT_NEAR(B, 4 - 0.2 * 3.6, 1e-12);
    EXPECT_EQ(ClampLinear03(1, 5, 3), 3);
    EXPECT_EQ(ClampLinear03(-1, 0, 3), 0);

    // Without cases the first intervals stay within 1..20 days whatever the
    // R-Factors say; a record of zeros cannot be fitted and keeps the
    // starting line, within the same limits.
    QByteArray extreme = Record;
    TOptimizationRecord r(extreme);
    for (int i = 1; i <= 20; ++i)
        r.SetCell(TOM::RFM, i, 1, i % 2 ? 60000 : 100);
    QByteArray zeros(OptimizationRecordSize, '\0');
    for (QByteArray *record : {&extreme, &zeros}) {
        ApproximateFirstIntervalVector(*record);
        const TOptimizationRecord result(*record);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_GE(result.Cell(TOM::OFM, i, 1), 1000) << i;
            EXPECT_LE(result.Cell(TOM::OFM, i, 1), 20000) << i;
        }
    }
    EXPECT_EQ(TOptimizationRecord(zeros).Cell(TOM::OFM, 1, 1), int(std::nearbyint(1000 * std::exp(2.5))));
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot get first interval approximation"));

    // R-Factors at or below 1.21 count as -4 and the D-Factor stays within
    // 0..30,000.
    QByteArray steep = Record;
    TOptimizationRecord s(steep);
    for (int j = 3; j <= 20; ++j) {
        s.SetCell(TOM::RFM, 4, j, 1200);
        s.SetCell(TOM::Cases, 4, j, 10);
        s.SetCell(TOM::RFM, 5, j, 2400);
        s.SetCell(TOM::Cases, 5, j, 10);
    }
    ComputeDFactor(steep, 4);
    ComputeDFactor(steep, 5);
    // Every point at -4 against the pin ln(2.1 - 1.2) at column 2.
    double num = 0, den = 0;
    for (int j = 3; j <= 20; ++j) {
        num += std::log(j - 1.0) * (-4 - std::log(0.9));
        den += std::log(j - 1.0) * std::log(j - 1.0);
    }
    EXPECT_EQ(s.DFM(4), int(std::nearbyint(-10000 * num / den)));
    EXPECT_EQ(s.DFCases(4), 180);
    s.SetCell(TOM::RFM, 4, 20, 60000);
    s.SetCell(TOM::Cases, 4, 20, 60000);
    ComputeDFactor(steep, 4);
    EXPECT_EQ(s.DFM(4), 0) << "never below 0";
    EXPECT_EQ(s.DFM(5), 0) << "R-Factors at the A-Factor do not decay";
    EXPECT_EQ(s.DFCases(4), 60000);
}

TEST_F(OlderLearning, GradeNormalisation)
{
    // At the expected forgetting index of 10 % the grade stays as it is.
    TItemOptimizationData d = FirstReview(4);
    d.UFactor = 2.484;
    NormalizeGrade(d);
    EXPECT_NEAR(d.ExpectedFI, 10, 1e-9);
    EXPECT_NEAR(d.NormalizedGrade, 4, 1e-9);
    EXPECT_NEAR(d.NGMin, 4, 1e-9);
    EXPECT_NEAR(d.NGMax, 4, 1e-9);

    // A pass is never normalised below 2.5, a failure never above.
    d = FirstReview(3);
    d.UFactor = 0.01; // expected forgetting index 0.1 %
    NormalizeGrade(d);
    EXPECT_DOUBLE_EQ(d.ExpectedFI, 0.1);
    EXPECT_LT(d.NGMax, 2.5);
    EXPECT_EQ(d.NormalizedGrade, 2.5);
    d = FirstReview(2);
    d.UFactor = 1000; // 99.5 %
    NormalizeGrade(d);
    EXPECT_DOUBLE_EQ(d.ExpectedFI, 99.5);
    EXPECT_GT(d.NGMin, 2.5);
    EXPECT_EQ(d.NormalizedGrade, 2.5);

    // The grade curve files by the rounded expected index, within slots 1..18.
    const double f = 1 / (10 * std::log(4.0));
    UpdateGradeVsFIData(2, 0.4);
    EXPECT_EQ(Working().FIGradeGraphCases(1), 2);
    EXPECT_NEAR(Working().FIGradeGraph(1), 4.8 * (1 - f) + 2 * f, 1e-9);
    UpdateGradeVsFIData(5, 57);
    EXPECT_EQ(Working().FIGradeGraphCases(18), 2);
    EXPECT_NEAR(Working().FIGradeGraph(18), 3.3 * (1 - f) + 5 * f, 1e-9);
    UpdateGradeVsFIData(5, 300);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot update Grade-vs-ForgettingIndex data"));
    // The fits read the committed record: nothing of this yet.
    double A, B;
    FitGradeVsFI(A, B);
    EXPECT_NEAR(A, -0.0214945, 1e-7);
}

TEST_F(OlderLearning, FirstGradeCurve)
{
    // From the second repetition after memorising on, the first grade is
    // filed under the new A-Factor's category.
    TItemOptimizationData d = FirstReview(4);
    d.Repetitions = 2;
    d.TheFirstGrade = 5;
    d.NewAFactor = 2.5; // category 5
    const double before = Working().FirstGradeGraph(5);
    UpdateGradeVsAFactorData(d);
    EXPECT_EQ(Working().FirstGradeCases(5), 2);
    EXPECT_NEAR(Working().FirstGradeGraph(5), before * 0.85 + 0.15 * 5, 1e-9);
    d.Repetitions = 3;
    UpdateGradeVsAFactorData(d);
    EXPECT_EQ(Working().FirstGradeCases(5), 3);
    // Not at memorising, the first grade itself, or an unknown first grade.
    const struct {
        int repetitions, lapses, firstGrade;
    } unfiled[] = {{0, 0, 4}, {1, 0, 4}, {3, 0, 11}};
    for (const auto &c : unfiled) {
        d.Repetitions = uint16_t(c.repetitions);
        d.Lapses = uint16_t(c.lapses);
        d.TheFirstGrade = uint8_t(c.firstGrade);
        UpdateGradeVsAFactorData(d);
        EXPECT_EQ(Working().FirstGradeCases(5), 3);
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderLearning, RepetitionCategoryAndOFactors)
{
    TItemOptimizationData d = FirstReview(4);
    d.Repetitions = 5;
    d.AFactor = 2.5;
    d.UsedInterval = 10;
    EXPECT_NEAR(EstimateRepetitionsCategory(d), 2.846753, 1e-6);
    d.UsedInterval = 2; // not beyond the first interval
    EXPECT_EQ(EstimateRepetitionsCategory(d), 2);
    d.UsedInterval = 5; // up to the second step
    EXPECT_EQ(EstimateRepetitionsCategory(d), 2);
    d.UsedInterval = 30000; // beyond the whole chain
    EXPECT_EQ(EstimateRepetitionsCategory(d), 20);

    EXPECT_NEAR(EstimatedOFactor(5, 2.5), (2.4 + 1.8) / 2, 1e-12);
    EXPECT_NEAR(EstimatedOFactor(5, 25), 1.2 / 19 + 1.2, 1e-3);
    EXPECT_EQ(EstimatedOFactor(5, 0.5), 2);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Error computing estimated O-Factor from repetition category"));
}

TEST_F(OlderLearning, NewAFactor)
{
    TItemOptimizationData d = FirstReview(5);
    d.Repetitions = 0;
    EXPECT_NEAR(ComputeNewAFactor(d), 3.18, 1e-12);
    d.TheGrade = 0;
    EXPECT_NEAR(ComputeNewAFactor(d), 2.28, 1e-12);
    // After a lapse the grade weighs 0.4.
    d.Repetitions = 1;
    d.Lapses = 2;
    d.TheGrade = 5;
    EXPECT_NEAR(ComputeNewAFactor(d), 0.4 * 3.3 + 0.6 * 3, 1e-12);
    // Later the grade's estimate: remembered at a U-Factor of 3 with an
    // estimated forgetting index of 10 % points to the category whose
    // O-Factor stays below 3.
    d.Lapses = 0;
    d.Repetitions = 4;
    d.UFactor = 3;
    d.EstimatedFI = 10;
    d.NormalizedGrade = 4;
    d.RepetitionsCategory = 2;
    EXPECT_NEAR(EstimateAFactor(d), 2.7, 1e-12);
    EXPECT_NEAR(ComputeNewAFactor(d), 0.4 * 2.7 + 0.6 * 3, 1e-12);
    // Uninitialised outcomes keep the A-Factor.
    d.NormalizedGrade = -1;
    EXPECT_EQ(ComputeNewAFactor(d), 3);
    EXPECT_EQ(Messages.Texts, QStringList{"Cannot compute A-Factor on uninitialized data"});
}

TEST_F(OlderLearning, SpacingEffect)
{
    int32_t virtualUsed = 0;
    EXPECT_NEAR(SpacingEffectOFactor(100, 50, virtualUsed, 2), 2 - 139.0 / 99 * 50 / 90, 1e-12);
    EXPECT_NEAR(SpacingEffectOFactor(100, 50, virtualUsed, 2), 1.22, 0.001);
    EXPECT_EQ(virtualUsed, 61);
    virtualUsed = 7;
    EXPECT_EQ(SpacingEffectOFactor(100, 100, virtualUsed, 2), 2);
    EXPECT_EQ(virtualUsed, 7);
    EXPECT_EQ(SpacingEffectOFactor(1, 0, virtualUsed, 2), 2);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot modify OFactor for spacing effect"));
}

TEST_F(OlderLearning, Dispersal)
{
    // u1 0 keeps the interval; the largest draw moves it by just under the
    // spread, which lies within 4..100 days and at most the interval + 4.
    const struct {
        double interval, spread, u1, u2, low, high;
    } cases[] = {
        {20, 8, 0, 0.9, 20, 20},
        {2, 0.8, 0.999999, 0.1, 2 + 4 * 0.997, 6},        // spread raised to 4
        {2, 50, 0.999999, 0.1, 2 + 6 * 0.997, 8},         // at most the interval + 4
        {1000, 400, 0.999999, 0.9, 900, 1000 - 99.7},     // at most 100
        {3, 10, 0.999999, 0.9, 1, 1},                     // at least 1
    };
    for (const auto &c : cases) {
        Draws.Script({c.u1, c.u2});
        const double x = DisperseInterval(c.interval, c.spread);
        EXPECT_GE(x, std::min(c.low, c.high)) << c.interval << " " << c.spread;
        EXPECT_LE(x, std::max(c.low, c.high)) << c.interval << " " << c.spread;
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderLearning, NewIntervalLimits)
{
    // A passed repetition after 100 days never gets less than 110 days.
    TItemOptimizationData d = FirstReview(4);
    d.NewRepetitions = 3;
    d.NewAFactor = 1.2;
    d.RepetitionsCategory = 2;
    d.OldInterval = 100;
    d.UsedInterval = 100;
    Draws.Script({0.999999, 0.9});
    const int survived = NewIntervalFromOFMatrix(d);
    EXPECT_GE(survived, 110);
    EXPECT_LE(survived, 111); // 1.1 x 100, half a day added, rounded
    EXPECT_EQ(d.OI16, 120);
    // Never more than 43,800 days.
    d.OldInterval = d.UsedInterval = 40000;
    d.NewAFactor = 6.9;
    EXPECT_EQ(NewIntervalFromOFMatrix(d), 43800);
    // A requested 5 % shortens the first interval (20 days here) to
    // ln 0.95 / ln 0.9 = 0.487 of it.
    Working().SetCell(TOM::OFM, 2, 1, 20000);
    d = FirstReview(4);
    d.NewRepetitions = 1;
    d.NewLapses = 1;
    d.RequestedFI = 5;
    Draws.Script({0, 0});
    EXPECT_EQ(NewIntervalFromOFMatrix(d), 10); // 9.74 + 0.5 rounded
    EXPECT_EQ(d.OI16, 10);
    EXPECT_EQ(d.VirtualUsedInterval, d.UsedInterval);
    // A first interval gives its own U-Factor.
    d.NewInterval = 3;
    EXPECT_EQ(GetNewUFactor(d), 3);
    EXPECT_EQ(Messages.Shown(), 0);
}

} // namespace
