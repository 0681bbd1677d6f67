/*
 * Checks weighted curve fits, averages and graph axis scaling against results worked out by hand.
 * Input mostly sits in arrays whose points start at index 1, built by a small helper, and results
 * come back through reference parameters. Those are often preset to odd values, so a test can tell
 * a result that was written from one left alone. A message recorder, created before the call under
 * test, catches what would be shown to the user; failures differ in whether they show a message,
 * throw, or return a fallback value.
 */
#include "core/numeric/Regression.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Points 1..n of a graph array from a list (index 0 stays 0).
TNumbers Points(std::initializer_list<double> values)
{
    // Entries past the list stay 0. The loop does not check the array size, so a list must leave
    // room for the unused entry 0.
    TNumbers a{};
    int i = 1;
    for (double v : values)
        a[i++] = v;
    return a;
}

const QString WrongLinear = QStringLiteral("Wrong linear regression input data");

TEST(Regression, ClearZeroesEveryEntry)
{
    TNumbers a;
    // A non-zero fill makes an entry that the call skips show up, entry 0 included.
    a.fill(3.5);
    ClearRegressionArray(a);
    for (double v : a)
        EXPECT_EQ(v, 0.0);
}

TEST(Regression, WeightedLinearFitsAStraightLine)
{
    TMessageRecorder messages;
    TNumbers x = Points({1, 2, 3}), y = Points({2, 4, 6}), w = Points({1, 1, 1});
    double intercept = 9, slope = 9;
    WeightedLinearRegression(x, y, w, 3, intercept, slope);
    EXPECT_NEAR(slope, 2, 1e-9);
    EXPECT_NEAR(intercept, 0, 1e-9);
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(Regression, WeightedLinearRoundsWeightsHalvesToEven)
{
    // 1.4, 2.5 and 0.6 weigh as 1, 2 and 1: x mean 1, y mean 2.25, the
    // weighted covariance 1 over the weighted variance 2.
    TMessageRecorder messages;
    TNumbers x = Points({0, 1, 2}), y = Points({1, 3, 2}), w = Points({1.4, 2.5, 0.6});
    double intercept = 0, slope = 0;
    WeightedLinearRegression(x, y, w, 3, intercept, slope);
    EXPECT_NEAR(slope, 0.5, 1e-5);
    // Only the intercept tells the rounding rule: with 2.5 weighing 3, the y mean would be 2.4 and
    // the intercept 1.9, while the slope would still be 0.5.
    EXPECT_NEAR(intercept, 1.75, 1e-5);
}

TEST(Regression, WeightedLinearCountsZeroWeightsALittle)
{
    TMessageRecorder messages;
    TNumbers x = Points({1, 2, 3}), y = Points({1, 2, 1000}), w = Points({1, 1, 0.4});
    double intercept = 0, slope = 0;
    WeightedLinearRegression(x, y, w, 3, intercept, slope);
    // The weight 0.4 rounds to 0, yet the point (3, 1000) still pulls the slope slightly above 1.
    // At full weight it would give (1000 - 1) / 2 = 499.5.
    EXPECT_GT(slope, 1.0);
    EXPECT_LT(slope, 1.1);
    // only the first two points: the line through them exactly
    WeightedLinearRegression(x, y, w, 2, intercept, slope);
    EXPECT_NEAR(slope, 1, 1e-9);
    EXPECT_NEAR(intercept, 0, 1e-9);
}

TEST(Regression, WeightedLinearRefusesAZeroDenominator)
{
    const struct {
        std::initializer_list<double> x;
        int count;
    } cases[] = {
        {{3, 3, 3}, 3},       // all X equal
        {{0.1, 0.1, 0.1}, 3}, // equal X whose mean square does not cancel exactly
        {{1e8 + 0.1, 1e8 + 0.1}, 2},
        {{1, 2, 3}, 0},       // no points
        {{5}, 1},             // one point
    };
    for (const auto &c : cases) {
        // A new recorder for each case keeps the count of messages at one per refusal.
        TMessageRecorder messages;
        TNumbers x = Points(c.x), y = Points({1, 2, 3}), w = Points({1, 1, 1});
        double intercept = 7, slope = 8;
        WeightedLinearRegression(x, y, w, c.count, intercept, slope);
        EXPECT_EQ(intercept, 7) << c.count;
        EXPECT_EQ(slope, 8) << c.count;
        // This has to hold before the last message is looked at, hence the assertion that ends the
        // test.
        ASSERT_EQ(messages.Shown(), 1) << c.count;
        EXPECT_EQ(messages.Last(), WrongLinear);
    }
}

TEST(Regression, WeightedLinearKeepsNonFiniteInputOut)
{
    TMessageRecorder messages;
    // One infinite y makes the sums useless; the refusal must leave both outputs as they were,
    // just as for a zero denominator.
    TNumbers x = Points({1, 2, 3}), y = Points({1, std::numeric_limits<double>::infinity(), 3}),
             w = Points({1, 1, 1});
    double intercept = 7, slope = 8;
    WeightedLinearRegression(x, y, w, 3, intercept, slope);
    EXPECT_EQ(intercept, 7);
    EXPECT_EQ(slope, 8);
    EXPECT_EQ(messages.Last(), WrongLinear);
}

TEST(Regression, LinearXYWeighsOneMoreThanTheRoundedWeight)
{
    // Weights 0, 1, 0 count as 1, 2, 1.
    TMessageRecorder messages;
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 3, 2}, w{0, 0, 1.2, 0.3};
    double intercept = 0, slope = 0;
    LinearRegressionXY(x, y, w, 3, intercept, slope);
    // The x mean is 2 and the y mean (1 + 2 * 3 + 2) / 4 = 2.25. Covariance 1 over variance 2
    // gives the slope 0.5, and 2.25 - 0.5 * 2 the intercept 1.25.
    EXPECT_DOUBLE_EQ(slope, 0.5);
    EXPECT_DOUBLE_EQ(intercept, 1.25);
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(Regression, LinearXYLeavesAZeroDenominatorToItsCaller)
{
    TMessageRecorder messages;
    const std::vector<double> x{0, 2, 2, 2}, y{0, 1, 2, 3}, w{0, 1, 1, 1};
    double intercept = 7, slope = 8;
    // Unlike the fixed-array version, this one throws and shows nothing, so its caller has to
    // catch the exception and decide what to report.
    EXPECT_THROW(LinearRegressionXY(x, y, w, 3, intercept, slope), ERegressionError);
    EXPECT_EQ(intercept, 7);
    EXPECT_EQ(slope, 8);
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(Regression, LinearXYReportsPointsBeyondItsArrays)
{
    TMessageRecorder messages;
    // Entry 0 is not a point, so three points need four entries; y has only three and its index 3
    // does not exist.
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 2}, w{0, 1, 1, 1};
    double intercept = 7, slope = 8;
    LinearRegressionXY(x, y, w, 3, intercept, slope);
    EXPECT_EQ(intercept, 7);
    EXPECT_EQ(slope, 8);
    EXPECT_EQ(messages.Last(), WrongLinear);
}

TEST(Regression, ExponentialFitsAnExponentialCurve)
{
    TMessageRecorder messages;
    TNumbers x{}, y{}, w{};
    for (int i = 1; i <= 5; ++i) {
        x[i] = i;
        // The model is y = exp(a + b * x), so a is the intercept and b the slope of the
        // logarithms.
        y[i] = std::exp(0.5 + 0.2 * i);
        w[i] = 1;
    }
    double a = 0, b = 0;
    ExponentialRegression(x, y, w, 5, a, b);
    EXPECT_NEAR(a, 0.5, 1e-9);
    EXPECT_NEAR(b, 0.2, 1e-9);
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(Regression, ExponentialFloorsSmallValuesAtMinusFive)
{
    TMessageRecorder messages;
    // The logarithms are minus infinity, about -9.2 and about -5.3. All three are raised to -5,
    // which leaves a flat line with a = -5 and b = 0.
    TNumbers x = Points({1, 2, 3}), y = Points({0, 0.0001, 0.005}), w = Points({1, 1, 1});
    double a = 0, b = 0;
    ExponentialRegression(x, y, w, 3, a, b);
    EXPECT_NEAR(a, -5, 1e-9);
    EXPECT_NEAR(b, 0, 1e-9);
}

TEST(Regression, ExponentialFailuresGiveTheStartingValues)
{
    {
        // a zero denominator: reported by the linear regression
        TMessageRecorder messages;
        TNumbers x = Points({2, 2}), y = Points({1, 3}), w = Points({1, 1});
        double a = 4, b = 4;
        ExponentialRegression(x, y, w, 2, a, b);
        // A failed exponential fit overwrites its outputs with 0 and 0.1, whereas the linear fits
        // keep the old values.
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0.1);
        EXPECT_EQ(messages.Last(), WrongLinear);
    }
    {
        TMessageRecorder messages;
        TNumbers x = Points({1, 2}), y = Points({1, std::nan("")}), w = Points({1, 1});
        double a = 4, b = 4;
        ExponentialRegression(x, y, w, 2, a, b);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0.1);
        // Only the start is compared, since the text goes on after the line break.
        EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot execute exponential regression\r\n")));
    }
}

TEST(Regression, FixedInterceptSlopeUsesUnroundedWeights)
{
    TNumbers t = Points({1, 2, 3}), y = Points({3, 5, 7}), w = Points({1, 1, 1});
    // The fixed intercept comes before the point count. With intercept 1 the slope is (1 * 2 + 2 *
    // 4 + 3 * 6) / (1 + 4 + 9) = 28 / 14 = 2.
    EXPECT_DOUBLE_EQ(FixedInterceptSlope(t, y, w, 1, 3), 2);
    // 0.4 would round to 0: (0.4 * 1 * 2 + 2 * 7) / (0.4 + 4)
    t = Points({1, 2});
    y = Points({2, 7});
    w = Points({0.4, 1});
    // Rounded weights would give 14 / 4 = 3.5 instead of about 3.36.
    EXPECT_DOUBLE_EQ(FixedInterceptSlope(t, y, w, 0, 2), 14.8 / 4.4);
    // a zero denominator gives 0
    t = Points({0, 0});
    EXPECT_EQ(FixedInterceptSlope(t, y, w, 0, 2), 0);
    EXPECT_EQ(FixedInterceptSlope(t, y, w, 0, 0), 0);
}

TEST(Regression, FixedPointChecksItsArrays)
{
    TMessageRecorder messages;
    const std::vector<double> t{0, 1, 2}, y{0, 2, 7}, w{0, 0.4, 1};
    double k = 5;
    FixedPointRegression(t, y, w, 0, 2, k);
    EXPECT_DOUBLE_EQ(k, 14.8 / 4.4);
    EXPECT_EQ(messages.Shown(), 0);

    k = 5;
    // Index 3 lies past the end of these vectors, so the call shows a message and k keeps its 5.
    FixedPointRegression(t, y, w, 0, 3, k);
    EXPECT_EQ(k, 5);
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Wrong fixed-point regression input data\r\n")));

    const std::vector<double> zeros{0, 0, 0};
    FixedPointRegression(zeros, y, w, 0, 2, k);
    // A zero denominator is no refusal here: k still held 5 and is now set to 0.
    EXPECT_EQ(k, 0);
}

TEST(Regression, WeightedAverageDividesByRoundedWeights)
{
    TNumbers v = Points({2, 4}), w = Points({1.5, 0.5});
    // (2 * 1.5 + 4 * 0.5) / (2 + 0)
    EXPECT_DOUBLE_EQ(WeightedAverage(v, w, 2), 2.5);
    w = Points({0.4, 0.4});
    EXPECT_EQ(WeightedAverage(v, w, 2), 0);
    w = Points({-3, 1});
    // The weights add up to -2. Dividing by that would give (-6 + 4) / -2 = 1, but a negative
    // total yields 0 like an empty one.
    EXPECT_EQ(WeightedAverage(v, w, 2), 0);
    v = Points({std::numeric_limits<double>::infinity(), 4});
    w = Points({1, 1});
    EXPECT_EQ(WeightedAverage(v, w, 2), 0);
}

TEST(Regression, WeightedMeanAndSDTakeTheSameEntries)
{
    const std::vector<double> v{10, 2, 4}, w{1, 1, 1};
    double mean = 1, sd = 1;
    // Unlike in the fits, entry 0 counts here, and the 2 is the last index: three values enter
    // both the mean and the spread, which is divided by the total weight 3.
    WeightedMeanAndSD(v, w, 2, mean, sd);
    const double m = 16.0 / 3;
    EXPECT_DOUBLE_EQ(mean, m);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(((10 - m) * (10 - m) + (2 - m) * (2 - m) + (4 - m) * (4 - m)) / 3));
    // Equal values have no spread, whichever class holds them.
    const std::vector<double> equal{5, 5, 5}, some{2, 0, 1};
    WeightedMeanAndSD(equal, some, 2, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 5);
    EXPECT_EQ(sd, 0);
    const std::vector<double> onlyZero{7, 0, 0}, two{1, 1, 0};
    WeightedMeanAndSD(onlyZero, two, 2, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 3.5);
    // Values 7 and 0 weigh 1 each and both lie 3.5 from the mean, so leaving entry 0 out of either
    // sum would show.
    EXPECT_DOUBLE_EQ(sd, 3.5);

    // weights that round to nothing
    const std::vector<double> light{0.2, 0.4, 0.1};
    WeightedMeanAndSD(v, light, 2, mean, sd);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(sd, 0);

    // a count beyond the arrays stops at their end
    WeightedMeanAndSD(v, w, 100, mean, sd);
    EXPECT_DOUBLE_EQ(mean, m);

    // The sum 3e308 exceeds the largest double, about 1.8e308; both results fall back to 0.
    const std::vector<double> huge{1e308, 1e308, 1e308};
    WeightedMeanAndSD(huge, w, 2, mean, sd);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(sd, 0);
}

TEST(Regression, NormalizeThreeSigmaMapsSixSigmasOntoOne)
{
    TNumbers v = Points({4, 10, 16});
    v[0] = 99;
    // The deviation 2 is passed before the mean 10. The range runs from 10 - 3 * 2 = 4 to 16, so
    // 10 maps to (10 - 4) / 12 = 0.5.
    NormalizeThreeSigma(v, 3, 2, 10);
    EXPECT_EQ(v[0], 99);
    EXPECT_DOUBLE_EQ(v[1], 0);
    EXPECT_DOUBLE_EQ(v[2], 0.5);
    EXPECT_DOUBLE_EQ(v[3], 1);

    TNumbers same = Points({4, 10, 16});
    // A zero deviation leaves no width to divide by, and the values stay as they are.
    NormalizeThreeSigma(same, 3, 0, 10);
    EXPECT_EQ(same, Points({4, 10, 16}));
}

TEST(AxisCalibration, StepSeriesIsOneTwoFive)
{
    const double expected[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100};
    // Compared exactly, so each step must be the double nearest to its decimal value; an error
    // built up by repeated multiplication would fail.
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i)
        EXPECT_EQ(AxisStepOfSeries(i), expected[i]) << i;
}

TEST(AxisCalibration, KnownRanges)
{
    const struct {
        double min, max;
        double step, newMin, newMax;
        int ticks;
    } cases[] = {
        {0, 10, 1, 0, 10, 11},
        {10, 0, 1, 0, 10, 11}, // swapped
        {5, 5, 0.001, 5, 5.001, 2},
        {0.3, 7.2, 0.5, 0, 7.5, 16},
        {-3.7, 12.1, 1, -4, 13, 18},
        {1000, 98000, 10000, 0, 100000, 11},
        {0, 1, 0.1, 0, 1, 11},
    };
    for (const auto &c : cases) {
        TMessageRecorder messages;
        double min = c.min, max = c.max, step = 0;
        int16_t ticks = 0;
        // Both bounds are rewritten: they move outwards to multiples of the step, and the ticks
        // count both ends. For -3.7 to 12.1 with step 1 that is -4 to 13, 17 intervals and 18
        // ticks.
        AxisCalibration(min, max, ticks, step);
        EXPECT_DOUBLE_EQ(step, c.step) << c.min << " " << c.max;
        EXPECT_NEAR(min, c.newMin, 1e-9) << c.min << " " << c.max;
        EXPECT_NEAR(max, c.newMax, 1e-9) << c.min << " " << c.max;
        EXPECT_EQ(ticks, c.ticks) << c.min << " " << c.max;
        EXPECT_EQ(messages.Shown(), 0);
    }
}

TEST(AxisCalibration, BoundsThatAreNotFiniteAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double min, max;
    } cases[] = {{0, inf}, {std::nan(""), 1}, {-1e308, 1e308}};
    for (const auto &c : cases) {
        TMessageRecorder messages;
        double min = c.min, max = c.max, step = 0;
        int16_t ticks = 0;
        AxisCalibration(min, max, ticks, step);
        EXPECT_EQ(ticks, 11);
        EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot compute graph calibrations")));
    }
}

TEST(AxisCalibration, StepSearchRoundsTheRangeUp)
{
    const struct {
        double range;
        double newRange;
        int ticks;
        int64_t step;
    } cases[] = {
        {10, 11, 12, 2},
        {100, 110, 12, 20},
        {0, 0.001, 2, 0},
    };
    for (const auto &c : cases) {
        double range = c.range;
        EXPECT_EQ(AxisTicks(range), c.ticks) << c.range;
        EXPECT_NEAR(range, c.newRange, 1e-9) << c.range;
        // The call above stored the rounded range in the variable, so it is set again to give both
        // searches the same input.
        range = c.range;
        EXPECT_EQ(AxisStep(range), c.step) << c.range;
    }
}

TEST(AxisCalibration, StepSearchRefusesRangesItCannotDivide)
{
    // The finite 1.7e308 is here because growing it by a tenth, as 10 grows to 11, would pass the
    // largest double.
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan(""), -5.0, 1.7e308}) {
        TMessageRecorder messages;
        double range = bad;
        EXPECT_EQ(AxisTicks(range), 11) << bad;
        EXPECT_EQ(messages.Last(), QStringLiteral("Cannot compute graph calibrations"));
        range = bad;
        // The fallbacks are 11 ticks and a step of 1, so a caller still gets non-zero numbers
        // after a refusal.
        EXPECT_EQ(AxisStep(range), 1) << bad;
    }
}

} // namespace
