/*
 * Holds what the model has learned from graded repetitions and fits curves to it.
 * RegisterRecallCounts, RegisterSIncMeasurement and CountDifficulty add to flat arrays of counts
 * and means, addressed through checked 1-based indexes. FitRecallLine and FitForgettingCurve turn
 * those counts into lines by weighted regression, and the prediction methods blend the fits with a
 * theoretical or default value that dominates while cases are few. Most prediction methods report
 * a failure and return a fallback, while the update rules let exceptions through.
 */
#include "memory/model/MemoryMatrices.h"

#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/Regression.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString &MatrixSubsetFile()
{
    static QString file;
    return file;
}

namespace {

void checkSlot(int value, int low, int high, const char *what)
{
    if (value < low || value > high)
        throw ERangeError(QStringLiteral("%1 index out of range: %2").arg(QLatin1String(what)).arg(value));
}

// The lowest retrievability the model knows: the recall of a cell whose
// cases never recalled.
const double LowestRecallLog = std::log(0.005);

// X of the recall line: the retrievability of each category, 1..20.
const TNumbers &recallLineX()
{
    // The line is computed on first use and then shared by later fits; slot 0 stays zero because
    // the categories start at 1.
    static const TNumbers X = [] {
        TNumbers x{};
        for (int r = 1; r <= CategoryCount; ++r)
            x[r] = RetrievabilityOfCategory(uint8_t(r));
        return x;
    }();
    return X;
}

} // namespace

int MatrixIndex(int a, int b, int c)
{
    checkSlot(a, 1, MatrixSide, "Matrix");
    checkSlot(b, 1, MatrixSide, "Matrix");
    checkSlot(c, 1, MatrixSide, "Matrix");
    // The last index varies fastest: (1, 1, 1) is cell 0 and (1, 1, 2) is cell 1. Code that fills
    // or reads the cells has to keep this order of axes.
    return (a - 1) * MatrixSide * MatrixSide + (b - 1) * MatrixSide + (c - 1);
}

int PostLapseIndex(int r, int l, int t)
{
    checkSlot(r, 1, MatrixSide, "Post-lapse matrix");
    checkSlot(l, 1, MatrixSide, "Post-lapse matrix");
    checkSlot(t, 1, CurveSlots, "Post-lapse matrix");
    // The day category varies fastest, so the curve of one pair of r and l lies in adjacent cells.
    return (r - 1) * MatrixSide * CurveSlots + (l - 1) * CurveSlots + (t - 1);
}

int SleepIndex(int awake, int sleep)
{
    checkSlot(awake, 1, SleepSide, "Sleep recall");
    checkSlot(sleep, 1, SleepSide, "Sleep recall");
    return (awake - 1) * SleepSide + (sleep - 1);
}

namespace {

// A sum of counts that must stay within 32 bits.
int64_t checkedTotal(int64_t total)
{
    // The caller adds in 64 bits, so the sum is still exact when it is compared with the 32-bit
    // limits.
    if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return total;
}

} // namespace

int32_t IncrementedCount(int32_t n)
{
    // The test precedes the addition because signed overflow is undefined behaviour in C++.
    if (n == std::numeric_limits<int32_t>::max())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return n + 1;
}

// ---- TMemoryModel ----

TMemoryModel::TMemoryModel()
{
    ClearMemoryMatrices();
}

int32_t &TMemoryModel::Difficulties(int d)
{
    // The distribution is stored from 0 but addressed from 1, so category 1 is element 0.
    checkSlot(d, 1, CategoryCount, "Difficulty distribution");
    return DifficultyDistribution[size_t(d - 1)];
}

void TMemoryModel::InitTheoreticalSIncMatrix()
{
    for (int i = 1; i <= CategoryCount; ++i) {
        const double D = DifficultyOfCategory(uint8_t(i));
        for (int j = 1; j <= CategoryCount; ++j) {
            const double S = StabilityOfCategory(uint8_t(j));
            for (int k = 1; k <= CategoryCount; ++k)
                SIncMatrix[MatrixIndex(i, j, k)] = TheoreticalSInc(D, S, RetrievabilityOfCategory(uint8_t(k)));
        }
    }
}

void TMemoryModel::ClearMemoryMatrices()
{
    SIncMatrix.fill(0);
    SIncCases.fill(0);
    RecallMatrix.fill(0);
    RecallCases.fill(0);
    PostLapseRecall.fill(0);
    PostLapseCases.fill(0);
    FirstCurveRecall.fill(0);
    FirstCurveCases.fill(0);
    // The increase matrix must not stay at zero, since a replay multiplies stability by its cells.
    // This call has to follow the fill above.
    InitTheoreticalSIncMatrix();
    DifficultyDistribution.fill(0);
}

// SIncMatrix keeps its values while its case counts go to zero, so the old increases still serve
// replays until the first new measurement of a cell replaces them. The post-lapse, first-curve and
// difficulty counts are left as they are.
void TMemoryModel::ClearRecallCaseMatrices()
{
    SIncCases.fill(0);
    RecallMatrix.fill(0);
    RecallCases.fill(0);
}

void TMemoryModel::ClearSleepRecall()
{
    SleepRecall.fill(0);
    SleepRecallCases.fill(0);
}

void TMemoryModel::Reset()
{
    ClearMemoryMatrices();
    ClearSleepRecall();
    RecomputeAllRepetitions = false;
    FailedFileGroups = 0;
}

// ---- Fits and predictions ----

void TMemoryModel::FitRecallLine(int d, int s, TRecallLine &line) const
{
    try {
        const TNumbers &X = recallLineX();
        TNumbers L{}, W{};
        int64_t cases = 0;
        for (int r = 1; r <= CategoryCount; ++r) {
            const int cell = MatrixIndex(d, s, r);
            W[r] = RecallCases[cell];
            cases = checkedTotal(cases + Round(W[r]));
            // An empty cell takes a value on a fixed line, from 0.3 at category 1 to 0.94 at
            // category 20, and enters the regression with weight 0.
            const double y = W[r] > 0 ? RecallMatrix[cell] / W[r] : 0.64 * X[r] + 0.3;
            // A cell whose cases never recalled lies at the lowest
            // retrievability, not at ln 1 (perfect recall).
            L[r] = y > 0 ? std::log(y) : (W[r] > 0 ? LowestRecallLog : 0);
        }
        // The regression works on copies, so if anything throws, the caller's line keeps its
        // former values.
        double slope = line.Slope, intercept = line.Intercept;
        WeightedLinearRegression(X, L, W, CategoryCount, intercept, slope);
        line = {int32_t(cases), slope, intercept};
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute stability from forgetting curve decay"), &e);
    }
}

double TMemoryModel::PredictedRetrievability(double D, double S, double R) const
{
    try {
        const uint8_t d = DifficultyCategory(D);
        const uint8_t s = StabilityCategory(S);
        RetrievabilityCategory(R); // an R without a category is a failure
        TRecallLine line;
        FitRecallLine(d, s, line);
        // The line was fitted to logarithms of recall, so the exponential brings it back to a
        // probability. It is evaluated at the exact R rather than at its category's value.
        double matrixRecall = SafeExp(line.Slope * R + line.Intercept);
        ClampRetrievability(matrixRecall);
        // With no cases in the row the blend returns R itself, so an unlearned row leaves the
        // prediction to the exponential curve.
        return BlendExpectedRecall(line.Cases, R, matrixRecall);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute predicted retrievability from exponential approximation"), &e);
        return R;
    }
}

double FitForgettingCurve(const TCurveCounts &successes, const TCurveCounts &cases, double &Slope, double &Intercept,
                          double Default)
{
    // These defaults are set before the work starts, so a caller still receives a usable line when
    // there are no cases.
    Slope = -0.07;
    Intercept = -0.01;
    const double maxIntercept = std::log(0.9999);
    const double minIntercept = std::log(0.1);
    const double ln90 = std::log(0.9);
    try {
        TNumbers X{}, Y{}, W{};
        int64_t totalSuccesses = 0, totalCases = 0;
        for (int i = 1; i <= DayScaleCount; ++i) {
            // Both axes are logarithmic, which makes the fit a power curve. Category 1 stands for
            // one day and has X = 0, so the intercept is the logarithm of recall after one day.
            X[i] = std::log(DayOfScaleCategory(uint8_t(i)));
            W[i] = cases[size_t(i)];
            double y = 0.1;
            if (W[i] > 0) {
                // The floor of 0.1 keeps the logarithm finite for a category with cases but no
                // successes.
                y = std::max(successes[size_t(i)] / W[i], 0.1);
                totalSuccesses = checkedTotal(totalSuccesses + successes[size_t(i)]);
                totalCases = checkedTotal(totalCases + cases[size_t(i)]);
            }
            Y[i] = std::log(y);
        }
        if (totalCases == 0)
            return Default;
        // The average is limited to the bounds used for the intercept, which it may replace below.
        const double average = std::clamp(double(totalSuccesses) / double(totalCases), 0.1, 0.9999);
        WeightedLinearRegression(X, Y, W, DayScaleCount, Intercept, Slope);
        // An intercept above this limit would mean a first-day recall over 0.9999. With intercept
        // 0.1 and slope -0.2 the slope becomes about -0.103, and the 90% point stays near 2.8
        // days. The divisor cannot be zero, as the intercept here lies above ln 0.9.
        if (Intercept > maxIntercept) {
            // The curve keeps its 90% point.
            Slope = (ln90 - maxIntercept) * Slope / (ln90 - Intercept);
            Intercept = maxIntercept;
        }
        if (Intercept < minIntercept)
            Intercept = minIntercept;
        // A flat or rising curve shows no forgetting, so it is replaced by an almost level one at
        // the average recall. The slope stays negative, which the division for t90 needs.
        if (Slope > -0.001) {
            Slope = -0.001;
            Intercept = std::log(average);
        }
        if (Slope < -3)
            Slope = -3;
        const double t90 = SafeExp((ln90 - Intercept) / Slope);
        // The fit and the default weigh the same at 50 cases: a t90 of 5 days with a default of 3
        // then gives 4.
        const double f = double(totalCases) / (double(totalCases) + 50);
        const double result = f * t90 + (1 - f) * Default;
        if (!std::isfinite(result))
            throw ERangeError(QStringLiteral("Invalid floating point operation"));
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute the optimum interval"), &e);
        return Default;
    }
}

double TMemoryModel::ForgettingCurveDecay(double &Slope, double &Intercept) const
{
    try {
        // The default is 3 days, and the limits apply to the blended interval, not to the slope
        // and intercept handed back.
        return std::clamp(FitForgettingCurve(FirstCurveRecall, FirstCurveCases, Slope, Intercept, 3), 0.1, 33.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute forgetting curve decay"), &e);
        return 3;
    }
}

double TMemoryModel::OptimumFirstInterval() const
{
    double slope, intercept;
    return ForgettingCurveDecay(slope, intercept);
}

double TMemoryModel::PostLapseForgettingCurveDecay(int r, int l, double &Slope, double &Intercept) const
{
    try {
        // Slot 0 stays zero and the fit does not read it. The copy is needed because the fit takes
        // a whole curve, while the matrix stores the curves in one flat array.
        TCurveCounts successes{}, cases{};
        for (int t = 1; t <= DayScaleCount; ++t) {
            const int cell = PostLapseIndex(r, l, t);
            successes[size_t(t)] = PostLapseRecall[cell];
            cases[size_t(t)] = PostLapseCases[cell];
        }
        // The fit handles its own failures, so the handler below mainly serves an r or l outside
        // the matrix, which makes PostLapseIndex throw.
        return std::clamp(FitForgettingCurve(successes, cases, Slope, Intercept, 1), 0.1, 9.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute post-lapse forgetting curve decay"), &e);
        return 1;
    }
}

double TMemoryModel::GetPostLapseDecay(int r, int l) const
{
    double slope, intercept;
    return PostLapseForgettingCurveDecay(r, l, slope, intercept);
}

double TMemoryModel::PostLapseStability(int lapses, double R) const
{
    // The decay may be as low as 0.1, but the stability after a lapse is at least one day. An R or
    // lapse count without a category throws to the caller, as there is no handler here.
    return std::max(1.0, GetPostLapseDecay(RetrievabilityCategory(R), ClampCategory(lapses)));
}

// ---- Update rules ----

void TMemoryModel::RegisterRecallCounts(int grade, int d, int s, int r, int t, int l, int lapses, int prevReps,
                                        int prevLapses)
{
    const bool passed = IsPassingGrade(grade);
    // Every new count is computed before any is stored, so an overflow or a
    // wrong category changes nothing.
    const int cell = MatrixIndex(d, s, r);
    const int32_t cases = IncrementedCount(RecallCases[cell]);
    const int32_t recalls = passed ? IncrementedCount(RecallMatrix[cell]) : RecallMatrix[cell];
    // The two conditions use different lapse counts and can hold together: prevReps 1, lapses 1
    // and prevLapses 0 add the repetition to both curves.
    const bool afterLapse = prevReps == 1 && lapses > 0;
    const bool firstReview = prevReps == 1 && prevLapses == 0;
    int lapseCell = -1;
    int32_t lapseCases = 0, lapseRecalls = 0, firstCases = 0, firstRecalls = 0;
    if (afterLapse) {
        lapseCell = PostLapseIndex(r, l, t);
        lapseCases = IncrementedCount(PostLapseCases[lapseCell]);
        lapseRecalls = passed ? IncrementedCount(PostLapseRecall[lapseCell]) : PostLapseRecall[lapseCell];
    }
    if (firstReview) {
        // The first curve is indexed by t directly, so slot 0 is accepted here, unlike in the
        // post-lapse matrix.
        checkSlot(t, 0, CurveSlots - 1, "Forgetting curve");
        firstCases = IncrementedCount(FirstCurveCases[size_t(t)]);
        firstRecalls = passed ? IncrementedCount(FirstCurveRecall[size_t(t)]) : FirstCurveRecall[size_t(t)];
    }
    RecallCases[cell] = cases;
    RecallMatrix[cell] = recalls;
    if (afterLapse) {
        PostLapseCases[lapseCell] = lapseCases;
        PostLapseRecall[lapseCell] = lapseRecalls;
    }
    if (firstReview) {
        FirstCurveCases[size_t(t)] = firstCases;
        FirstCurveRecall[size_t(t)] = firstRecalls;
    }
}

void TMemoryModel::RegisterSIncMeasurement(int d, int s, int r, double x)
{
    // The negated comparison also drops NaN, which would otherwise spoil the cell's mean for good.
    if (!(x > 0))
        return;
    const int cell = MatrixIndex(d, s, r);
    const int32_t n = SIncCases[cell];
    const int32_t counted = IncrementedCount(n);
    // This is a running mean: a mean of 2 over 3 cases and a new x of 4 give 10 / 4 = 2.5. With n
    // = 0 the theoretical start value drops out and x takes its place.
    SIncMatrix[cell] = (SIncMatrix[cell] * n + x) / (double(n) + 1);
    SIncCases[cell] = counted;
}

void TMemoryModel::CountDifficulty(int d)
{
    int32_t &count = Difficulties(d);
    // The increment throws before the assignment, so a full counter keeps its value.
    count = IncrementedCount(count);
}

TMemoryModel &MemoryModel()
{
    // The single model is built on first use, with its increase matrix already theoretical.
    static TMemoryModel model;
    return model;
}

// The service the collection's memory queries call.
double TMemoryModelServices::PredictedRetrievability(double expR, double stability, double difficulty)
{
    // The arguments are reordered here, and as all three are doubles the compiler would not notice
    // a swap.
    return MemoryModel().PredictedRetrievability(difficulty, stability, expR);
}
