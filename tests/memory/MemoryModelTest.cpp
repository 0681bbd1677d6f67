// The memory model's axes, step formulas, fits and update rules.
#include "memory/model/MemoryCategories.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"

#include "platform/Exceptions.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Each test starts from the model as the program starts with it.
class MemoryModelFixture : public ::testing::Test {
protected:
    // Model refers to the program-wide instance, so counts left by one test would change the fits
    // of the next; hence the reset on both sides.
    MemoryModelFixture() { Model.Reset(); }
    ~MemoryModelFixture() override { Model.Reset(); }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TMemoryModel &Model = MemoryModel();
};

TEST(MemoryCategories, TellingValues)
{
    TMessageRecorder messages;
    // 19 * (2.5 / 19) is exactly 2.5: halves go to the even neighbour.
    ASSERT_EQ(19 * (2.5 / 19), 2.5);
    // Shows that the case tells the two roundings apart: rounding halves away from zero gives 3 +
    // 1 = 4, while the table expects 2 + 1 = 3.
    ASSERT_EQ(std::round(2.5) + 1, 4);
    // Difficulty is 19 * D rounded, plus 1: 0.5 gives 9.5, then 10, then 11. The retrievability
    // rows fit 20^R rounded: 20^0.9 is 14.8, which gives 15. The day scale has one category per
    // day up to 21 and widens after that, so day 22 still falls in 21 while category 22 stands for
    // day 29. Hours awake and asleep are passed as fractions of a day.
    const struct {
        const char *axis;
        std::function<int()> category;
        int expected;
    } cases[] = {
        {"D 0", [] { return DifficultyCategory(0); }, 1},
        {"D 2.5/19", [] { return DifficultyCategory(2.5 / 19); }, 3},
        {"D 0.5", [] { return DifficultyCategory(0.5); }, 11},
        {"D 1", [] { return DifficultyCategory(1); }, 20},
        {"D -0.2", [] { return DifficultyCategory(-0.2); }, 10},
        {"S -1 (unknown, unclamped)", [] { return StabilityCategory(-1); }, 1},
        {"S 0.5", [] { return StabilityCategory(0.5); }, 1},
        {"S 2", [] { return StabilityCategory(2); }, 1},
        {"S 3", [] { return StabilityCategory(3); }, 2},
        {"S 6000", [] { return StabilityCategory(6000); }, 20},
        {"S 44530", [] { return StabilityCategory(44530); }, 20},
        {"S 1e9 (clamped)", [] { return StabilityCategory(1e9); }, 20},
        {"R 0", [] { return RetrievabilityCategory(0); }, 1},
        {"R 0.9", [] { return RetrievabilityCategory(0.9); }, 15},
        {"R 1", [] { return RetrievabilityCategory(1); }, 20},
        {"days 0", [] { return DayScaleCategory(0); }, 1},
        {"days 1", [] { return DayScaleCategory(1); }, 1},
        {"days 20", [] { return DayScaleCategory(20); }, 20},
        {"days 21", [] { return DayScaleCategory(21); }, 21},
        {"days 22", [] { return DayScaleCategory(22); }, 21},
        {"days 365", [] { return DayScaleCategory(365); }, 30},
        {"days 2000", [] { return DayScaleCategory(2000); }, 35},
        {"days 10000", [] { return DayScaleCategory(10000); }, 35},
        {"days of scale 21", [] { return int(DayOfScaleCategory(21)); }, 21},
        {"days of scale 22", [] { return int(DayOfScaleCategory(22)); }, 29},
        {"days of scale 23", [] { return int(DayOfScaleCategory(23)); }, 41},
        {"days of scale 35", [] { return int(DayOfScaleCategory(35)); }, 2296},
        {"lapses 0", [] { return ClampCategory(0); }, 1},
        {"lapses 25", [] { return ClampCategory(25); }, 20},
        {"awake 0 h", [] { return AwakeHoursCategory(0); }, 1},
        {"awake 24 h", [] { return AwakeHoursCategory(1); }, 24},
        {"sleep 12 h (11.5 to even)", [] { return SleepHoursCategory(0.5); }, 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.category(), c.expected) << c.axis;
    // The table includes a difficulty of -0.2, which falls back to category 10 without a message;
    // one above 1 is reported, as checked at the end of this test.
    EXPECT_EQ(messages.Shown(), 0);

    const double stabilities[][2] = {{1, 2.0}, {2, 3.0}, {3, 9.48}, {10, 592.3}, {20, 5171.65}};
    for (const auto &s : stabilities)
        EXPECT_NEAR(StabilityOfCategory(uint8_t(s[0])), s[1], 0.05) << s[0];
    // The value that stands for a category must fall into that same category again; otherwise a
    // value derived from a matrix row would be counted in another row.
    for (int c = 1; c <= CategoryCount; ++c) {
        EXPECT_EQ(DifficultyCategory(DifficultyOfCategory(uint8_t(c))), c);
        EXPECT_EQ(StabilityCategory(StabilityOfCategory(uint8_t(c))), c);
        EXPECT_EQ(RetrievabilityCategory(RetrievabilityOfCategory(uint8_t(c))), c);
    }

    EXPECT_EQ(DifficultyCategory(1.2), 10);
    EXPECT_EQ(messages.Texts, QStringList{"Difficulty above 1.0\r\nValue=1.2"});
}

TEST(MemoryCategories, ValuesBeyondTheirTypesRaise)
{
    // The calls are wrapped in lambdas so that each runs inside EXPECT_THROW. The limits are those
    // of the integer types and not of the scales: a result has to fit a byte and a day count 16
    // bits.
    const std::function<void()> raising[] = {
        [] { RetrievabilityCategory(2); }, // 400 does not fit a byte
        [] { RetrievabilityCategory(std::nan("")); },
        [] { RetrievabilityOfCategory(0); },
        [] { DifficultyCategory(std::nan("")); },
        [] { StabilityCategory(std::nan("")); },
        [] { DayScaleCategory(65536); },
        [] { DayScaleCategory(-1); },
        [] { ClampCategory(256); },
        [] { AwakeHoursCategory(-1); },
        [] { SleepHoursCategory(12); },
    };
    for (const auto &call : raising)
        EXPECT_THROW(call(), ERangeError);
    // The largest values that still fit are clamped to the end of the scale: 255 gives 20,
    // although 256 raises.
    EXPECT_EQ(ClampCategory(255), 20);
    EXPECT_EQ(DayScaleCategory(65535), 35);
}

TEST(MemoryCategories, ClampsLeaveUnknownValues)
{
    // The rows at -1 and -5 stay as they are, but -0.5 is clamped like any other low value.
    // Stability is held within 0.7 to 44530 and retrievability within 0.005 to 0.995. The result
    // tells whether the value changed, so 44530, exactly on the limit, returns false.
    const struct {
        double value, stability;
        bool stabilityChanged;
        double retrievability;
        bool retrievabilityChanged;
    } cases[] = {
        {-1, -1, false, -1, false},          {-5, -5, false, -5, false},
        {-0.5, 0.7, true, 0.005, true},      {0.5, 0.7, true, 0.5, false},
        {0.999, 0.999, false, 0.995, true},  {50000, 44530, true, 0.995, true},
        {44530, 44530, false, 0.995, true},  {0.7, 0.7, false, 0.7, false},
    };
    for (const auto &c : cases) {
        double s = c.value, r = c.value;
        EXPECT_EQ(ClampStability(s), c.stabilityChanged) << c.value;
        EXPECT_EQ(s, c.stability) << c.value;
        EXPECT_EQ(ClampRetrievability(r), c.retrievabilityChanged) << c.value;
        EXPECT_EQ(r, c.retrievability) << c.value;
    }
}

TEST(MemoryFormulas, TheoreticalIncreaseStaysWithinItsLimits)
{
    EXPECT_DOUBLE_EQ(TheoreticalSInc(0, 1, 0), 15);
    EXPECT_NEAR(TheoreticalSInc(0.5, 10, 0.9), 1.907754, 1e-6);
    // An extreme stability and a tiny one push the formula past its limits, so these two rows show
    // the clamps at 0.8 and 20 themselves.
    EXPECT_EQ(TheoreticalSInc(1, 1e9, 1), 0.8);
    EXPECT_EQ(TheoreticalSInc(0, 0.01, 0), 20);
    for (double D = 0; D <= 1; D += 0.1)
        for (double S : {0.7, 2.0, 30.0, 1000.0, 44530.0})
            for (double R = 0; R <= 1; R += 0.05) {
                const double x = TheoreticalSInc(D, S, R);
                // Written as a positive range check, so a NaN fails too. It is fatal, so the first
                // bad point ends the scan instead of flooding the log.
                ASSERT_TRUE(x >= 0.8 && x <= 20) << D << " " << S << " " << R << ": " << x;
            }
}

TEST(MemoryFormulas, StepFormulas)
{
    // Stability is the interval after which recall is 0.9, so an interval equal to it gives
    // exactly that.
    EXPECT_DOUBLE_EQ(RetrievabilityAfter(10, 10), 0.9);
    // The real exponent would be around -150 million; it is held at -38, so recall stays above 0.
    EXPECT_DOUBLE_EQ(RetrievabilityAfter(1e9, 0.7), std::exp(-38.0)); // through the safe exponential
    EXPECT_NEAR(StabilityFromRecall(0.9, 12), 12, 1e-12);
    EXPECT_THROW(RetrievabilityAfter(1, 0), ERangeError);
    // Recall of 1 would divide by ln 1 = 0, and recall of 0 has no logarithm, so both raise.
    EXPECT_THROW(StabilityFromRecall(1, 3), ERangeError);
    EXPECT_THROW(StabilityFromRecall(0, 3), ERangeError);

    // With no cases the stability after recall is theory alone, 10 * 2.5 = 25. With 300 cases the
    // matrix value 3 gets five sixths of the weight: 10 * (3 * 5/6 + 2.5 * 1/6) = 29.17. The
    // halved difficulty rows are changes against the grade: the pass raises 0.5 by 0.031 and the
    // failure lowers 0.99 by 0.0045. In the blend, 7 cases give the last argument two thirds: 0.8
    // / 3 + 0.5 * 2 / 3 = 0.6.
    const struct {
        const char *name;
        double got, expected;
    } cases[] = {
        {"estimate: pass, t >= S", EstimateStabilityAtRepetition(100, 4, 20, 15, 10), 12.859104893055962},
        {"estimate: pass, t < S", EstimateStabilityAtRepetition(100, 4, 5, 8, 10), 9.271237462598885},
        {"estimate: pass without cases", EstimateStabilityAtRepetition(0, 3, 20, 15, 10), 12.857142857142858},
        {"estimate: fail, t <= S", EstimateStabilityAtRepetition(50, 1, 4, 2, 10), 6.415954415954416},
        {"estimate: fail, t > S", EstimateStabilityAtRepetition(50, 1, 20, 2, 10), 7.072932140139851},
        {"estimate: no grade", EstimateStabilityAtRepetition(50, 11, 20, 15, 10), 11.819635782050815},
        {"after recall: theory alone", StabilityAfterRecall(0, 10, 10, 3, 2.5), 25},
        {"after recall: matrix weighted", StabilityAfterRecall(300, 10, 10, 3, 2.5), 29.166666666666664},
        {"after recall: capped at t max", StabilityAfterRecall(300, 10, 2, 3, 2.5), 11},
        {"after recall: cap below Sest", StabilityAfterRecall(0, 10, 0.5, 1.5, 1.2), 10.5},
        {"after recall: at least 0.1", StabilityAfterRecall(0, 0.01, 5, 2, 3), 0.1},
        {"difficulty: pass", UpdateDifficulty(4, 3, 0, 0.5, 0.9), 0.4},
        {"difficulty: second repetition", UpdateDifficulty(4, 2, 0, 0.5, 0.9), 0.15},
        {"difficulty: pass raising D, halved", UpdateDifficulty(4, 3, 0, 0.5, 0.99), 0.531},
        {"difficulty: fail", UpdateDifficulty(1, 3, 1, 0.5, 0.005), 0.589},
        {"difficulty: fail lowering D, halved", UpdateDifficulty(1, 3, 1, 0.99, 0.005), 0.9855},
        {"difficulty: at most 1", UpdateDifficulty(0, 5, 2, 0.9, 0.2), 1},
        {"difficulty: no grade counts as a pass", UpdateDifficulty(11, 3, 0, 0.5, 0.9), 0.4},
        {"blend: no cases", BlendExpectedRecall(0, 0.8, 0.3), 0.8},
        {"blend: 7 cases", BlendExpectedRecall(7, 0.8, 0.5), 0.6},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-12) << c.name;

    // A measured increase is held within 0.8 to 20 for the passing grades 3 to 5. After a failure,
    // or with 11 for no grade, the value stays untouched even outside that range.
    const struct {
        double x;
        int grade;
        double expected;
        bool changed;
    } measured[] = {
        {0.5, 4, 0.8, true}, {25, 3, 20, true}, {3, 5, 3, false}, {0.5, 1, 0.5, false}, {25, 11, 25, false},
    };
    for (const auto &m : measured) {
        double x = m.x;
        EXPECT_EQ(ClampMeasuredSInc(x, m.grade), m.changed) << m.x << " " << m.grade;
        EXPECT_EQ(x, m.expected);
    }

    // Grades 0 to 5 have scores of their own; others, such as 6, 7 and -1, get 0.8.
    const double scores[] = {0.01, 0.1, 0.2, 0.7, 0.9, 0.99, 0.8, 0.8};
    for (int grade = 0; grade < 8; ++grade)
        EXPECT_EQ(GradeToScore(grade), scores[grade]) << grade;
    EXPECT_EQ(GradeToScore(-1), 0.8);
}

TEST_F(MemoryModelFixture, SeedAndClearing)
{
    EXPECT_EQ(Model.SInc(1, 1, 1), TheoreticalSInc(0, 2, 0));
    EXPECT_EQ(Model.SInc(20, 20, 20), TheoreticalSInc(1, StabilityOfCategory(20), 1));
    // The matrices have 21 slots a side but only 20 categories are seeded, so slot 21 must stay 0
    // on each axis.
    for (int a = 1; a <= MatrixSide; ++a)
        for (int b = 1; b <= MatrixSide; ++b) {
            EXPECT_EQ(Model.SInc(a, b, 21), 0);
            EXPECT_EQ(Model.SInc(a, 21, b), 0);
            EXPECT_EQ(Model.SInc(21, a, b), 0);
        }
    // Indexes count from 1 and the last one runs fastest: 1 * 441 + 2 * 21 + 3 = 486. The
    // post-lapse table has rows of 36 days instead, 756 + 72 + 3 = 831.
    EXPECT_EQ(MatrixIndex(2, 3, 4), 441 + 2 * 21 + 3);
    EXPECT_EQ(PostLapseIndex(2, 3, 4), 21 * 36 + 2 * 36 + 3);
    EXPECT_EQ(SleepIndex(25, 25), 624);
    // An index outside its axis has to raise, because the flat position could otherwise fall on a
    // valid cell of another row.
    EXPECT_THROW(MatrixIndex(0, 1, 1), ERangeError);
    EXPECT_THROW(PostLapseIndex(1, 1, 37), ERangeError);
    EXPECT_THROW(Model.Difficulties(21), ERangeError);

    // A copy of the whole matrix, kept to show that the full clearing restores the seed and not
    // zeros.
    const auto seeded = Model.SIncMatrix;
    Model.SInc(3, 4, 5) = 7.5;
    Model.SIncCount(3, 4, 5) = 2;
    Model.Recall(3, 4, 5) = 4;
    Model.RecallCount(3, 4, 5) = 6;
    Model.FirstCurveCases[4] = 1;
    Model.Difficulties(2) = 1;
    // The narrower clearing drops the counts and keeps the increases already learned, the first
    // curve and the difficulties.
    Model.ClearRecallCaseMatrices();
    EXPECT_EQ(Model.SInc(3, 4, 5), 7.5);
    EXPECT_EQ(Model.SIncCount(3, 4, 5) + Model.Recall(3, 4, 5) + Model.RecallCount(3, 4, 5), 0);
    EXPECT_EQ(Model.FirstCurveCases[4], 1);
    EXPECT_EQ(Model.Difficulties(2), 1);

    Model.SleepRecallCases[7] = 3;
    Model.ClearMemoryMatrices();
    EXPECT_EQ(Model.SIncMatrix, seeded);
    EXPECT_EQ(Model.FirstCurveCases[4], 0);
    EXPECT_EQ(Model.Difficulties(2), 0);
    EXPECT_EQ(Model.SleepRecallCases[7], 3); // the sleep recall is not a memory matrix
}

TEST_F(MemoryModelFixture, ExpectedRecallFromTheRecallLine)
{
    // The values are chosen to fall into cell 10, 5, 15, since the counts below are put into that
    // cell. The assertions guard this choice: if the axes moved, the predictions would look at an
    // empty row.
    const double D = 9.0 / 19, S = StabilityOfCategory(5), R = 0.9;
    ASSERT_EQ(DifficultyCategory(D), 10);
    ASSERT_EQ(StabilityCategory(S), 5);
    ASSERT_EQ(RetrievabilityCategory(R), 15);

    // A row without cases fits the default line and predicts R itself.
    TRecallLine line;
    Model.FitRecallLine(10, 5, line);
    EXPECT_EQ(line.Cases, 0);
    EXPECT_DOUBLE_EQ(Model.PredictedRetrievability(D, S, R), R);

    const struct {
        const char *name;
        int recalls;
        double expected;
    } cases[] = {
        {"9 recalls in 10", 9, 0.897209},
        {"no recall in 10 is the lowest recall, not a perfect one", 0, 0.237162},
    };
    for (const auto &c : cases) {
        // The cell is overwritten and not added to, so each case stands on its own 10 repetitions.
        Model.Recall(10, 5, 15) = c.recalls;
        Model.RecallCount(10, 5, 15) = 10;
        Model.FitRecallLine(10, 5, line);
        EXPECT_EQ(line.Cases, 10) << c.name;
        EXPECT_NEAR(Model.PredictedRetrievability(D, S, R), c.expected, 5e-7) << c.name;
    }
    // Another row is not touched by them.
    EXPECT_DOUBLE_EQ(Model.PredictedRetrievability(D, StabilityOfCategory(6), R), R);
    EXPECT_EQ(Messages.Shown(), 0);

    // A failure gives R back after its report.
    Model.RecallCount(10, 5, 1) = std::numeric_limits<int32_t>::max();
    EXPECT_DOUBLE_EQ(Model.PredictedRetrievability(D, S, R), R);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot compute stability from forgetting curve decay\r\n"));
    // A retrievability of 2 is outside the scale, so the failure comes from another step and has
    // another message; the value still comes back unchanged.
    EXPECT_DOUBLE_EQ(Model.PredictedRetrievability(D, S, 2), 2);
    EXPECT_TRUE(
        Messages.Last().startsWith("Cannot compute predicted retrievability from exponential approximation\r\n"));
}

TEST_F(MemoryModelFixture, ForgettingCurves)
{
    // Without cases: 3 days for a first interval, 1 day after a lapse.
    double slope = 0, intercept = 0;
    EXPECT_EQ(Model.ForgettingCurveDecay(slope, intercept), 3);
    EXPECT_EQ(Model.OptimumFirstInterval(), 3);
    EXPECT_EQ(Model.GetPostLapseDecay(15, 1), 1);
    EXPECT_EQ(Model.PostLapseStability(0, 0.9), 1);

    // 90% recalled at 5 days and 80% at 10: the fitted line rises above
    // recall 0.9999 at day 1, so it is turned about its 90% point (5 days),
    // which is blended with 3 days by 200 / (200 + 50).
    Model.FirstCurveRecall[5] = 90;
    Model.FirstCurveCases[5] = 100;
    Model.FirstCurveRecall[10] = 80;
    Model.FirstCurveCases[10] = 100;
    EXPECT_NEAR(Model.ForgettingCurveDecay(slope, intercept), 4.600197, 5e-7);
    EXPECT_DOUBLE_EQ(intercept, std::log(0.9999));
    EXPECT_NEAR(std::exp(intercept) * std::pow(5.0, slope), 0.9, 1e-3);

    // Long-lived recall: the first interval stops at 33 days, a post-lapse
    // one at 9; a slope that is not falling takes the mean recall.
    for (int t = 1; t <= 35; ++t) {
        Model.FirstCurveRecall[t] = 10000;
        Model.FirstCurveCases[t] = 10000;
        Model.PostLapseRecall[PostLapseIndex(15, 2, t)] = 10000;
        Model.PostLapseCases[PostLapseIndex(15, 2, t)] = 10000;
    }
    EXPECT_EQ(Model.ForgettingCurveDecay(slope, intercept), 33);
    EXPECT_DOUBLE_EQ(slope, -0.001);
    EXPECT_DOUBLE_EQ(intercept, std::log(0.9999));
    EXPECT_EQ(Model.GetPostLapseDecay(15, 2), 9);
    // A retrievability of 0.9 is category 15, the row filled above for lapses category 2.
    EXPECT_EQ(Model.PostLapseStability(2, 0.9), 9);
    EXPECT_EQ(Model.PostLapseStability(3, 0.9), 1); // another lapses category
    EXPECT_EQ(Messages.Shown(), 0);

    // The fit on its own, and a total of cases beyond 32 bits.
    TCurveCounts successes{}, cases{};
    // Cases on a single day are enough for a fit; the last argument is the default that is blended
    // in.
    successes[20] = 50;
    cases[20] = 100;
    EXPECT_NEAR(FitForgettingCurve(successes, cases, slope, intercept, 7), 3.066181, 5e-7);
    // Each count fits 32 bits but their sum does not. The fit then returns its default, 7, with a
    // slope of -0.07 and a message.
    cases[20] = cases[21] = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(FitForgettingCurve(successes, cases, slope, intercept, 7), 7);
    EXPECT_EQ(slope, -0.07);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot compute the optimum interval\r\n"));
}

TEST_F(MemoryModelFixture, UpdateRules)
{
    // A pass after the first repetition of a learning run, lapses recorded:
    // recall matrices, post-lapse curve and, with no earlier lapse, first curve.
    Model.RegisterRecallCounts(4, 10, 5, 15, 7, 2, 1, 1, 0);
    EXPECT_EQ(Model.RecallCount(10, 5, 15), 1);
    EXPECT_EQ(Model.Recall(10, 5, 15), 1);
    EXPECT_EQ(Model.PostLapseCases[PostLapseIndex(15, 2, 7)], 1);
    EXPECT_EQ(Model.PostLapseRecall[PostLapseIndex(15, 2, 7)], 1);
    EXPECT_EQ(Model.FirstCurveCases[7], 1);
    EXPECT_EQ(Model.FirstCurveRecall[7], 1);

    // A failure at a later repetition: only the recall cases.
    Model.RegisterRecallCounts(1, 10, 5, 15, 7, 2, 1, 3, 1);
    EXPECT_EQ(Model.RecallCount(10, 5, 15), 2);
    EXPECT_EQ(Model.Recall(10, 5, 15), 1);
    EXPECT_EQ(Model.PostLapseCases[PostLapseIndex(15, 2, 7)], 1);
    EXPECT_EQ(Model.FirstCurveCases[7], 1);

    // A failure after a first repetition that followed a lapse: the post-lapse
    // curve counts it, the first curve does not.
    Model.RegisterRecallCounts(0, 10, 5, 15, 7, 2, 2, 1, 1);
    EXPECT_EQ(Model.PostLapseCases[PostLapseIndex(15, 2, 7)], 2);
    EXPECT_EQ(Model.PostLapseRecall[PostLapseIndex(15, 2, 7)], 1);
    EXPECT_EQ(Model.FirstCurveCases[7], 1);

    // Measured increases are averaged into their cell; none is no measurement.
    Model.SInc(10, 5, 15) = 2;
    Model.RegisterSIncMeasurement(10, 5, 15, 4);
    EXPECT_EQ(Model.SInc(10, 5, 15), 4);
    Model.RegisterSIncMeasurement(10, 5, 15, 1);
    EXPECT_EQ(Model.SInc(10, 5, 15), 2.5);
    // A negative increase means that nothing was measured: neither the average nor the count may
    // move.
    Model.RegisterSIncMeasurement(10, 5, 15, -1);
    EXPECT_EQ(Model.SInc(10, 5, 15), 2.5);
    EXPECT_EQ(Model.SIncCount(10, 5, 15), 2);
    Model.CountDifficulty(10);
    EXPECT_EQ(Model.Difficulties(10), 1);

    // A count at its largest value raises and nothing changes.
    const int32_t top = std::numeric_limits<int32_t>::max();
    Model.FirstCurveRecall[7] = top;
    Model.FirstCurveCases[7] = top;
    // The full first-curve counts would be among the ones raised by this pass. The recall and
    // post-lapse counts must also stay as they were, so the limits have to be checked before
    // anything is added.
    EXPECT_THROW(Model.RegisterRecallCounts(5, 10, 5, 15, 7, 2, 1, 1, 0), EIntOverflow);
    EXPECT_EQ(Model.RecallCount(10, 5, 15), 3);
    EXPECT_EQ(Model.PostLapseCases[PostLapseIndex(15, 2, 7)], 2);
    Model.SIncCount(10, 5, 15) = top;
    // The value must keep its 2.5, because an average updated without its count would weigh later
    // measurements wrongly.
    EXPECT_THROW(Model.RegisterSIncMeasurement(10, 5, 15, 3), EIntOverflow);
    EXPECT_EQ(Model.SInc(10, 5, 15), 2.5);
    Model.Difficulties(3) = top;
    EXPECT_THROW(Model.CountDifficulty(3), EIntOverflow);
    // The first-curve counts are still full here, yet the bad difficulty category 0 is what
    // raises, so the range check comes first.
    EXPECT_THROW(Model.RegisterRecallCounts(4, 0, 5, 15, 7, 2, 1, 1, 0), ERangeError);
}

} // namespace
