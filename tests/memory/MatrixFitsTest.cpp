// The fitted summaries of the memory matrices, their closed-form
// approximations and the smoothing of the matrices, on a fresh model.
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/analysis/Approximation.h"
#include "memory/analysis/MatrixFits.h"

#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <gtest/gtest.h>

// The memory model and the approximation state are shared by the whole process, so they are reset
// before and after each test. The fixed seed makes the random steps of the approximation search
// repeatable.
class MatrixFits : public ::testing::Test {
protected:
    MatrixFits()
    {
        Model.Reset();
        Approximation() = TApproximationState();
        RandSeed(20210301);
    }
    ~MatrixFits() override
    {
        Model.Reset();
        Approximation() = TApproximationState();
    }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TMemoryModel &Model = MemoryModel();
};

TEST_F(MatrixFits, AnEmptyRowGivesTheDefaults)
{
    // The results come back through references. gap starts at 5, and deviation and rAt90 below at
    // 1, so that a value left unwritten would show.
    double slope = 0, intercept = 0, gap = 5;
    int cases = 0;
    EXPECT_NEAR(RecallAtR90Fit(slope, intercept, gap, 0.5, 10, cases), 1.380692, 1e-6);
    EXPECT_EQ(cases, 0);
    EXPECT_EQ(gap, 0);
    double deviation = 1, rAt90 = 1;
    // Without cases the matrix fit returns 100 as its default, so callers have to look at cases to
    // tell it from a measured 100 %.
    EXPECT_EQ(RecallAtR90Matrix(0.5, 10, cases, deviation, rAt90, slope), 100);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(rAt90, 0);
    EXPECT_EQ(deviation, 0);
    double a = 0, atS1 = 0;
    EXPECT_DOUBLE_EQ(RecallAtR90(0.5, cases, a, atS1), -0.29);
    EXPECT_DOUBLE_EQ(a, std::log(2.0));
    EXPECT_EQ(atS1, 3);
    // Without cases anywhere near, the smoothed increase is the theory.
    EXPECT_DOUBLE_EQ(SmoothedSInc(0.3, 20, 0.8), TheoreticalSInc(0.3, 20, 0.8));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(MatrixFits, MeasuredRecallOnTheDiagonalIsNinetyPercent)
{
    // Every cell of the row recalls exactly at its retrievability: recall at
    // R 90% is 90%.
    const int d = DifficultyCategory(0.5), s = StabilityCategory(10);
    for (int r = 1; r <= 20; ++r) {
        // The matrices hold counts: Recall is the number of recalled cases out of RecallCount, so
        // it is rounded to a whole number. 20 cells of 1000 cases give the 20000 expected below.
        Model.RecallCount(d, s, r) = 1000;
        Model.Recall(d, s, r) = int32_t(std::nearbyint(1000 * RetrievabilityOfCategory(uint8_t(r))));
    }
    int cases = 0;
    double deviation = 0, rAt90 = 0, slope = 0;
    EXPECT_NEAR(RecallAtR90Matrix(0.5, 10, cases, deviation, rAt90, slope), 90, 0.01);
    EXPECT_EQ(cases, 20000);
    // Recall equal to retrievability is a straight line of slope 1, which passes through 90 at 90
    // %.
    EXPECT_NEAR(slope, 1, 0.001);
    EXPECT_NEAR(rAt90, 90, 0.01);
    EXPECT_LT(deviation, 0.001);
}

TEST_F(MatrixFits, MeasurementsPullTheSmoothedIncreaseTowardsThem)
{
    const int d = DifficultyCategory(0.5), s = StabilityCategory(10), r = RetrievabilityCategory(0.9);
    Model.SIncCount(d, s, r) = 500;
    Model.SInc(d, s, r) = 3;
    // T is the theoretical increase, and the measured 3 pulls the result away from it. The last
    // term is 1503 / 501 = 3, so the expected value is (T + 15 + 3) / 7, with weights of 1, 5 and
    // 1.
    const double T = TheoreticalSInc(0.5, 10, 0.9);
    // w = 0.5, N = 500, Q = 1500, v = 1/3.
    EXPECT_NEAR(SmoothedSInc(0.5, 10, 0.9), (T + 5 * 3 + (3 + 1500) / 501.0) / 7, 1e-12);
}

TEST_F(MatrixFits, TheFormulasByKind)
{
    // ApproximationValue picks its formula by the kind in this shared state, so the kind has to be
    // set before each call. A kind without a formula, such as 3 here, gives 0.
    TApproximationState &state = Approximation();
    state.ApproximationKind = akRecall;
    EXPECT_DOUBLE_EQ(ApproximationValue(1, 0, 0.5, -0.5, 0, 0, 1, 1), 0.5);
    state.ApproximationKind = akPostLapse;
    EXPECT_DOUBLE_EQ(ApproximationValue(1, 2, 0, 0, 0.5, 3, 1, 0.5), 6.5);
    state.ApproximationKind = 3;
    EXPECT_EQ(ApproximationValue(1, 2, 3, 4, 0.5, 3, 1, 0.5), 0);
    // The stability increase ignores A..D.
    EXPECT_DOUBLE_EQ(SIncApproximationValue(1, 2, 3, 4, 0.5, 10, 0.9), SIncApproximationValue(0, 0, 0, 0, 0.5, 10, 0.9));
    // SIncApproximationValue sets the kind itself: it was 3 before the comparison. Code that goes
    // on with another kind has to set it again.
    EXPECT_EQ(state.ApproximationKind, akStabilityIncrease);
    const struct {
        uint8_t kind;
        TApproximationParameters start;
    } starts[] = {{2, {0.08, 0.85, 0.1, 0.25}}, {4, {1, 0, 0.5, -0.5}}, {6, {0.08, 0.85, 3.3, -0.5}}, {7, {1, 1, 1, 1}}};
    for (const auto &c : starts) {
        state.ApproximationKind = c.kind;
        InitApproximationParameters();
        EXPECT_EQ(state.ApproximationParameters, c.start) << int(c.kind);
    }
}

TEST_F(MatrixFits, ASearchWithoutDataReportsItsStartingBest)
{
    TApproximationState &state = Approximation();
    state.ApproximationKind = akRecall;
    // With no data the deviation is 1e16, above the 1e9 that the search starts from as its best.
    // No candidate can beat that, so the message shows the starting value and the parameters stay
    // at their defaults.
    EXPECT_EQ(ApproximationDeviation(1, 0, 0.5, -0.5), 1e16);
    RunApproximationSearch();
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Best deviation found: 1000000000%")});
    EXPECT_EQ(state.ApproximationParameters, TApproximationParameters());
    EXPECT_EQ(state.CurrentDeviation, 1e9);
}

TEST_F(MatrixFits, TheRecallSearchImprovesOnItsStart)
{
    // Recall of the data follows 0.6 R + 0.3 whatever the difficulty.
    for (int d = 1; d <= 20; d += 3)
        for (int r = 1; r <= 20; ++r) {
            Model.RecallCount(d, 5, r) = 100;
            // For a retrievability of 0.5 this makes 100 x (0.3 + 0.3) = 60 recalled cases. Only
            // stability category 5 and every third difficulty are filled; the other cells stay
            // without cases.
            Model.Recall(d, 5, r) = int32_t(std::nearbyint(100 * (0.6 * RetrievabilityOfCategory(uint8_t(r)) + 0.3)));
        }
    TApproximationState &state = Approximation();
    state.ApproximationKind = akRecall;
    // Measured before the search, as the yardstick for its result: the best deviation must come
    // out below half of it.
    const double start = ApproximationDeviation(1, 0, 0.5, -0.5);
    RunApproximationSearch();
    EXPECT_LT(state.BestDeviation, start / 2);
    EXPECT_EQ(state.ApproximationParameters, state.BestApproximationParameters);
    const TApproximationParameters &p = state.ApproximationParameters;
    // The search leaves its best parameters in force, so evaluating them once more must give the
    // reported deviation and not that of the last candidate tried.
    EXPECT_DOUBLE_EQ(ApproximationDeviation(p.A, p.B, p.C, p.D), state.BestDeviation);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Best deviation found: ")
                                   + FormatFloat(QStringLiteral("0.##"), state.BestDeviation) + u'%');
}

TEST_F(MatrixFits, SmoothingRunsInItsOrder)
{
    // Stability increase: every cell 1 but [20][1][1]; the first cell
    // smoothed is [20][1][1], which then feeds [20][2][1].
    for (int d = 1; d <= 20; ++d)
        for (int s = 1; s <= 20; ++s)
            for (int r = 1; r <= 20; ++r)
                Model.SInc(d, s, r) = 1;
    Model.SInc(20, 1, 1) = 28;
    SmoothMatrix(skStabilityIncrease);
    // A corner cell has 7 neighbours. Its own value counts twice and each neighbour once: (2 x 28
    // + 7) / 9 = 7.
    EXPECT_DOUBLE_EQ(Model.SInc(20, 1, 1), (35 + 28) / 9.0);
    // Smoothing works in place, so this cell already sees the neighbour's new 7 and not 28. With
    // 11 neighbours the sum is 7 + 10 + 2 x 1 = 19 over a weight of 13; another order of cells
    // would give another result.
    EXPECT_DOUBLE_EQ(Model.SInc(20, 2, 1), (7 + 11 + 1) / 13.0);
    // Recall: a cell without cases keeps a recall sum of 0; its neighbour
    // keeps its own mean.
    Model.RecallCount(5, 5, 6) = 10;
    Model.Recall(5, 5, 6) = 8;
    SmoothMatrix(skRecall);
    EXPECT_EQ(Model.Recall(5, 5, 5), 0);
    // Cells without cases carry no weight in the mean, so it stays 8 / 10 = 0.8, and 0.8 x 10
    // cases gives 8 again.
    EXPECT_EQ(Model.Recall(5, 5, 6), 8);
    // Another kind changes nothing.
    const TMemoryModel before = Model;
    SmoothMatrix(2);
    EXPECT_EQ(Model.SIncMatrix, before.SIncMatrix);
}
