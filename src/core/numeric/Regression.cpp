/*
 * Fits lines to weighted points, computes weighted means and spreads, and chooses round steps for
 * graph axes. The linear fits gather their sums in TLinearSums and share its Solve; the fits
 * through a fixed intercept share FixedSlope. Functions on TNumbers clamp the point count to the
 * array, while the regressions on spans check each index and fail on one outside. Points start at
 * index 1, except in WeightedMeanAndSD, which starts at 0. Failures mostly go to the message
 * layer, so callers should set their outputs beforehand.
 */
#include "core/numeric/Regression.h"

#include "core/Messages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString WrongLinearData = QStringLiteral("Wrong linear regression input data");
const QString WrongFixedPointData = QStringLiteral("Wrong fixed-point regression input data");
const QString CalibrationFailed = QStringLiteral("Cannot compute graph calibrations");

// Weights are rounded halves to even; kept as doubles so that any weight rounds.
double RoundedWeight(double w)
{
    return std::nearbyint(w);
}

int PointCount(int Count)
{
    // The highest index a loop from 1 may reach in RegressionArraySize values; a negative count
    // gives no points.
    return std::clamp(Count, 0, RegressionArraySize - 1);
}

// Weighted sums of a linear fit.
struct TLinearSums {
    double W = 0, WX = 0, WY = 0, WXX = 0, WXY = 0;

    void Add(double w, double x, double y)
    {
        W += w;
        WX += w * x;
        WY += w * y;
        WXX += w * x * x;
        WXY += w * x * y;
    }

    // Intercept and slope, or false when a denominator is zero or numerically
    // zero (the variance of X is lost in the rounding of its mean square), or
    // a result is not finite.
    bool Solve(double &Intercept, double &Slope) const
    {
        if (W == 0 || !std::isfinite(W))
            return false;
        const double mx = WX / W;
        const double my = WY / W;
        const double meanSquare = WXX / W;
        // The weighted variance of X. For the points (1, 3) and (2, 5) with weight 1 the means are
        // 1.5 and 4, this is 2.5 - 2.25 = 0.25, the slope (6.5 - 6) / 0.25 = 2 and the intercept
        // 1. A single point, or points sharing one X, leave it at zero or at rounding noise.
        const double denominator = meanSquare - mx * mx;
        const double scale = std::max(std::fabs(meanSquare), mx * mx);
        if (!std::isfinite(denominator) || std::fabs(denominator) <= scale * 1e-12 || denominator == 0)
            return false;
        const double slope = (WXY / W - mx * my) / denominator;
        const double intercept = my - mx * slope;
        if (!std::isfinite(slope) || !std::isfinite(intercept))
            return false;
        // Written only on success, so after a failed fit the caller's values stand.
        Intercept = intercept;
        Slope = slope;
        return true;
    }
};

// The value at index i of a span whose points start at index 1.
double At(std::span<const double> a, int i)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (i < 0 || static_cast<size_t>(i) >= a.size())
        throw ERangeError(QStringLiteral("Index %1 outside the array of %2 values").arg(i).arg(a.size()));
    return a[static_cast<size_t>(i)];
}

// K of the line through the fixed intercept; 0 when the denominator is 0.
template <typename Get>
double FixedSlope(Get get, double Y0, int Count)
{
    double num = 0, den = 0;
    for (int i = 1; i <= Count; ++i) {
        double t, y, w;
        get(i, t, y, w);
        // Least squares for y = Y0 + K * t. With Y0 = 1 and the points (1, 3) and (2, 5) at weight
        // 1, the sums are 10 and 5 and K is 2. The weights are used here without rounding.
        num += w * t * (y - Y0);
        den += w * t * t;
    }
    return den == 0 ? 0.0 : num / den;
}

} // namespace

void ClearRegressionArray(TNumbers &A)
{
    A.fill(0.0);
}

void WeightedLinearRegression(const TNumbers &X, const TNumbers &Y, const TNumbers &W, int Count, double &Intercept,
                              double &Slope)
{
    const int n = PointCount(Count);
    TLinearSums s;
    // The small addition keeps the total above zero when every weight rounds to 0; the points then
    // count equally.
    for (int i = 1; i <= n; ++i)
        s.Add(RoundedWeight(W[i]) + 0.00001, X[i], Y[i]);
    if (!s.Solve(Intercept, Slope))
        ErrorMsgExc(WrongLinearData);
}

void ExponentialRegression(const TNumbers &X, const TNumbers &Y, const TNumbers &W, uint8_t Count, double &A,
                           double &B)
{
    // These defaults remain when the logarithms cannot be taken or the fit has no solution.
    A = 0;
    B = 0.1;
    const int n = PointCount(Count);
    TNumbers L{};
    try {
        for (int i = 1; i <= n; ++i) {
            if (std::isnan(Y[i]))
                throw ERangeError(QStringLiteral("Y[%1] is not a number").arg(i));
            // Keeps zero and negative values out of the logarithm. The limit of -5 on the next
            // line then makes every Y below about 0.0067 count the same.
            const double y = Y[i] <= 0.001 ? 0.001 : Y[i];
            L[i] = std::max(std::log(y), -5.0);
            if (!std::isfinite(L[i]))
                throw ERangeError(QStringLiteral("Y[%1] is too large").arg(i));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot execute exponential regression"), &e);
        return;
    }
    // The fit is on logarithms, so the curve is Y = exp(A + B * X): A is the logarithm of the
    // value at X = 0, not that value.
    WeightedLinearRegression(X, L, W, n, A, B);
}

void LinearRegressionXY(std::span<const double> X, std::span<const double> Y, std::span<const double> W, int Count,
                        double &Intercept, double &Slope)
{
    TLinearSums s;
    try {
        // Count is not clamped here: an index past the end of a span makes At throw, which is
        // reported below and leaves Intercept and Slope as they were.
        for (int i = 1; i <= Count; ++i)
            s.Add(RoundedWeight(At(W, i)) + 1, At(X, i), At(Y, i));
    } catch (const std::exception &) {
        ErrorMsg(WrongLinearData);
        return;
    }
    // Outside the try block, so a fit without a solution reaches the caller as an exception,
    // unlike a count that is too large.
    if (!s.Solve(Intercept, Slope))
        throw ERegressionError(QStringLiteral("Division by zero in the linear regression"));
}

double FixedInterceptSlope(const TNumbers &T, const TNumbers &Y, const TNumbers &W, double Y0, int Count)
{
    const double k = FixedSlope(
        [&](int i, double &t, double &y, double &w) {
            t = T[i];
            y = Y[i];
            w = W[i];
        },
        Y0, PointCount(Count));
    return std::isfinite(k) ? k : 0.0;
}

void FixedPointRegression(std::span<const double> T, std::span<const double> Y, std::span<const double> W, double Y0,
                          int Count, double &K)
{
    try {
        const double k = FixedSlope(
            [&](int i, double &t, double &y, double &w) {
                t = At(T, i);
                y = At(Y, i);
                w = At(W, i);
            },
            Y0, Count);
        if (!std::isfinite(k))
            throw ERangeError(QStringLiteral("The slope is not finite"));
        // Reached only with a finite slope; after an error K keeps the caller's value. With no
        // points the slope is 0.
        K = k;
    } catch (const std::exception &e) {
        ErrorMsgExc(WrongFixedPointData, &e);
    }
}

double WeightedAverage(const TNumbers &V, const TNumbers &W, uint8_t Count)
{
    const int n = PointCount(Count);
    double sum = 0, weights = 0;
    for (int i = 1; i <= n; ++i) {
        sum += V[i] * W[i];
        weights += RoundedWeight(W[i]);
    }
    const double average = weights > 0 ? sum / weights : 0.0;
    return std::isfinite(average) ? average : 0.0;
}

void WeightedMeanAndSD(std::span<const double> V, std::span<const double> W, int Count, double &Mean, double &SD)
{
    Mean = 0;
    SD = 0;
    // Count is the last index here, not a number of entries, and is cut to the shorter span. The
    // cast comes before the subtraction so that an empty span gives -1 and no pass.
    const int last = std::min<int64_t>(Count, static_cast<int64_t>(std::min(V.size(), W.size())) - 1);
    double n = 0, s = 0;
    for (int i = 0; i <= last; ++i) {
        n += RoundedWeight(W[i]);
        s += V[i] * W[i];
    }
    if (n == 0 || !std::isfinite(s / n))
        return;
    Mean = s / n;
    // The spread is taken over the same entries as the mean, class 0 too.
    double q = 0;
    for (int i = 0; i <= last; ++i)
        q += (V[i] - Mean) * (V[i] - Mean) * W[i];
    const double variance = q / n;
    if (variance > 0 && std::isfinite(variance))
        SD = std::sqrt(variance);
}

void NormalizeThreeSigma(TNumbers &V, int Count, double SD, double Mean)
{
    const double low = Mean - 3 * SD;
    const double span = 6 * SD;
    // Written as a negation so that a NaN spread is caught too; the values then stay unchanged.
    if (!(span > 1e-9) || !std::isfinite(span) || !std::isfinite(low))
        return;
    const int n = PointCount(Count);
    for (int i = 1; i <= n; ++i)
        V[i] = (V[i] - low) / span;
}

double AxisStepOfSeries(int Index)
{
    static constexpr double Mantissas[] = {1, 2, 5};
    // The series runs 0.001, 0.002, 0.005, 0.01 and so on; index 10 has mantissa 2 and exponent 0,
    // giving 2.
    const double m = Mantissas[Index % 3];
    const int exponent = Index / 3 - 3;
    // Powers of ten up to 10^22 are exact, so the division and the product are
    // the nearest doubles to the decimal steps.
    return exponent < 0 ? m / std::pow(10.0, -exponent) : m * std::pow(10.0, exponent);
}

namespace {

// Beyond this the steps are no longer finite.
constexpr int LastSeriesIndex = 950;

void CheckFinite(double value)
{
    if (!std::isfinite(value))
        throw ERangeError(QStringLiteral("The graph range is not finite"));
}

} // namespace

void AxisCalibration(double &Min, double &Max, int16_t &Ticks, double &Step)
{
    // Stays 11 when an error comes before a step is found.
    Ticks = 11;
    try {
        CheckFinite(Min);
        CheckFinite(Max);
        if (Min > Max)
            std::swap(Min, Max);
        if (Max < Min + 0.001)
            Max = Min + 0.001;
        CheckFinite(Max - Min);
        int index = 0;
        Step = AxisStepOfSeries(index);
        double a;
        for (;;) {
            // For 0.3 to 9.7 a step of 0.5 gives 19 - 1 = 18, which is too many, and a step of 1
            // gives 10 - 1 = 9, which is accepted.
            a = std::ceil((Max - Min) / Step) - 1;
            if (a < 16)
                break;
            if (++index > LastSeriesIndex)
                throw ERangeError(QStringLiteral("No step fits the graph range"));
            Step = AxisStepOfSeries(index);
        }
        Ticks = static_cast<int16_t>(a);
        // The bounds move outward to multiples of the step, here 0 and 10. The tolerance keeps a
        // bound that is already a multiple from moving a whole step further through rounding.
        Min = Step * std::floor(Min / Step + 1e-7);
        Max = Step * std::ceil(Max / Step - 1e-7);
        CheckFinite(Min);
        CheckFinite(Max);
        // Counted again from the widened bounds, both ends included: 0 to 10 by 1 gives 11.
        Ticks = static_cast<int16_t>(std::nearbyint((Max - Min) / Step) + 1);
    } catch (const std::exception &e) {
        ErrorMsgExc(CalibrationFailed, &e);
    }
}

namespace {

// The step search: Ticks and the rounded step that follows the last one tried.
void SearchAxisStep(double &Range, int16_t &Ticks, int64_t &Step)
{
    Ticks = 11;
    Step = 1;
    try {
        CheckFinite(Range);
        if (Range < 0)
            throw ERangeError(QStringLiteral("The graph range is negative"));
        int index = 0;
        double step = AxisStepOfSeries(index);
        double d;
        do {
            // The number of steps that reaches past Range, so an exact multiple gains one more: 30
            // at step 10 becomes 4 steps and 40. Each pass starts from the Range widened by the
            // one before.
            d = std::trunc(Range / step + 1);
            Range = step * d;
            CheckFinite(Range);
            if (++index > LastSeriesIndex)
                throw ERangeError(QStringLiteral("No step fits the graph range"));
            step = AxisStepOfSeries(index);
        } while (d >= 16);
        Ticks = static_cast<int16_t>(d + 1);
        const double rounded = std::nearbyint(step);
        // Converting a double beyond the 64-bit range is undefined, so larger steps are capped.
        Step = rounded < 9.2e18 ? static_cast<int64_t>(rounded) : std::numeric_limits<int64_t>::max();
    } catch (const std::exception &) {
        Ticks = 11;
        Step = 1;
        ErrorMsg(CalibrationFailed);
    }
}

} // namespace

// Range is widened in place. Passing the widened value on to AxisStep starts a new search that can
// widen it again; the two answers match when both calls start from the same Range.
int16_t AxisTicks(double &Range)
{
    int16_t ticks;
    int64_t step;
    SearchAxisStep(Range, ticks, step);
    return ticks;
}

int64_t AxisStep(double &Range)
{
    int16_t ticks;
    int64_t step;
    SearchAxisStep(Range, ticks, step);
    return step;
}
