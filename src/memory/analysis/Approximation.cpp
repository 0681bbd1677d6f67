/*
 * Fits formulas with four parameters to the memory model's matrices and smooths those matrices.
 * RunApproximationSearch repeats ApproximationSearchAttempt from new starting points; an attempt
 * changes the shared parameters in place and judges each change by ApproximationDeviation, which
 * compares ApproximationValue with the matrix cells. The formula follows ApproximationKind in the
 * shared state, so the kind must be set before a search. The matrix window is optional: with it
 * the search shows progress and can be stopped.
 */
#include "memory/analysis/Approximation.h"

#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "memory/model/MemoryCategories.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/analysis/MatrixFits.h"
#include "platform/DateTime.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// The starting parameters of a kind.
TApproximationParameters startingParameters(uint8_t kind)
{
    if (kind < 3)
        return {0.08, 0.85, 0.1, 0.25};
    if (kind <= 4)
        return {1, 0, 0.5, -0.5};
    if (kind <= 6)
        return {0.08, 0.85, 3.3, -0.5};
    return {1, 1, 1, 1};
}

} // namespace

TApproximationState &Approximation()
{
    // As InitApproximationParameters leaves them for kind 0 at program start.
    static TApproximationState state = [] {
        TApproximationState s;
        s.ApproximationParameters = startingParameters(s.ApproximationKind);
        return s;
    }();
    return state;
}

// With Diff = 0.5, S = 1 and R = 0.9 the stability increase has g = 0.64 and f = 5.295, giving
// 4.325 x exp(-0.576), about 2.43. Recall does not use L or S, and the post-lapse formula does not
// use Diff or S, so callers may pass fillers there.
double ApproximationValue(double A, double B, double C, double D, double Diff, double L, double S, double R)
{
    switch (Approximation().ApproximationKind) {
    case akStabilityIncrease: {
        const double g = std::min(600.0, 1.58 - 1.88 * Diff);
        const double e = -0.08 - 0.23 * Diff;
        const double f = 1.3 + 7.99 * (1 - Diff);
        return (std::pow(S, e) * (f - 1.04) + 0.07) * SafeExp(-g * R);
    }
    case akRecall:
        return D + (1 + C * Diff) * (A * R + B);
    case akPostLapse:
        return (A * R + B * L) * SafeExp(C * L + D);
    default:
        return 0;
    }
}

// Switches the shared kind as a side effect, and it stays switched after the return; later calls
// of ApproximationValue and ApproximationDeviation then use the stability increase too.
double SIncApproximationValue(double A, double B, double C, double D, double Diff, double S, double R)
{
    Approximation().ApproximationKind = akStabilityIncrease;
    return ApproximationValue(A, B, C, D, Diff, 0, S, R);
}

namespace {

// Pushes a runaway value out to a fixed, finite one: 1200 becomes 5000 and -1200 becomes -5000.
// The error stays large enough to reject the parameters, yet squaring it cannot overflow.
double bounded(double a)
{
    if (a < -1000)
        return -5000;
    if (a > 1000)
        return 5000;
    return a;
}

double value(uint8_t c, double (*of)(uint8_t))
{
    return of(c);
}

} // namespace

// The result is a root mean square error in percent, weighted by cases. Weights 3 and 1 with
// errors 0.1 and 0.3 give W = 4 and E = 0.03 + 0.09, so 100 x the root of 0.03, about 17.3.
double ApproximationDeviation(double A, double B, double C, double D)
{
    const TMemoryModel &model = MemoryModel();
    const uint8_t kind = Approximation().ApproximationKind;
    double W = 0, E = 0;
    const auto add = [&](double weight, double error) {
        W += weight;
        E += weight * error * error;
    };
    if (kind == akStabilityIncrease) {
        // Read once, so the whole sum uses one kind of target; the box is asked about only when
        // the window exists.
        const bool average = StatisticsServices().MatrixWindowExists() && StatisticsServices().AverageBoxChecked();
        for (int d = 1; d <= 20; ++d)
            for (int s = 1; s <= 20; ++s)
                for (int r = 1; r <= 20; ++r) {
                    const double Diff = value(uint8_t(d), DifficultyOfCategory);
                    const double S = value(uint8_t(s), StabilityOfCategory);
                    const double R = value(uint8_t(r), RetrievabilityOfCategory);
                    const double a = bounded(SIncApproximationValue(A, B, C, D, Diff, S, R));
                    const int cell = MatrixIndex(d, s, r);
                    const double weight = model.SIncCases[size_t(cell)];
                    if (weight == 0)
                        continue;
                    const double t = average ? SmoothedSInc(Diff, S, R) : model.SIncMatrix[size_t(cell)];
                    // The error is relative to the target, so large increases do not outweigh
                    // small ones: a target of 2 and a value of 2.5 give 0.25.
                    add(weight, std::fabs(t - a) / t);
                }
    } else if (kind == akRecall) {
        for (int d = 1; d <= 20; ++d)
            for (int s = 1; s <= 20; ++s)
                for (int r = 1; r <= 20; ++r) {
                    const int cell = MatrixIndex(d, s, r);
                    const int32_t cases = model.RecallCases[size_t(cell)];
                    if (cases <= 0)
                        continue;
                    const double a = bounded(ApproximationValue(
                        A, B, C, D, DifficultyOfCategory(uint8_t(d)), 0, StabilityOfCategory(uint8_t(s)),
                        RetrievabilityOfCategory(uint8_t(r))));
                    // The matrix holds counts, not rates: 18 over 20 cases is a recall of 0.9.
                    // Cells without cases were skipped above, so the division has a positive
                    // divisor.
                    add(cases, std::fabs(double(model.RecallMatrix[size_t(cell)]) / cases - a));
                }
    } else if (kind == akPostLapse) {
        for (int r = 1; r <= 20; ++r)
            for (int l = 1; l <= 20; ++l) {
                const double a =
                    bounded(ApproximationValue(A, B, C, D, 0.5, l, 1, RetrievabilityOfCategory(uint8_t(r))));
                const double t = model.GetPostLapseDecay(r, l);
                // Neither t nor a depends on k, so this loop weights a single error by the cases
                // of all the day-scale steps.
                for (int k = 1; k <= DayScaleCount; ++k)
                    add(model.PostLapseCases[size_t(PostLapseIndex(r, l, k))], std::fabs(t - a));
            }
    }
    // Without cases the huge figure keeps an empty matrix from looking like a perfect fit.
    return W > 0 ? 100 * std::sqrt(E / W) : 1e16;
}

void InitApproximationParameters()
{
    TApproximationState &state = Approximation();
    state.ApproximationParameters = startingParameters(state.ApproximationKind);
}

void RandomizeApproximationParameters()
{
    TApproximationParameters &p = Approximation().ApproximationParameters;
    p.A = Random() - 0.5;
    p.B = Random() - 0.5;
    p.C = Random() - 0.5;
    p.D = Random() - 0.5;
}

namespace {

double deviationOf(const TApproximationParameters &p)
{
    return ApproximationDeviation(p.A, p.B, p.C, p.D);
}

// Pending window messages first; then a stop is asked when the matrix window
// exists and its switch was cleared.
bool stopRequested()
{
    QCoreApplication::processEvents();
    TStatisticsServices &window = StatisticsServices();
    // Without a window this is false, and the search runs until its own limits end it.
    return window.MatrixWindowExists() && !window.RunningApproximation();
}

// At most every third of a second, while the current fit is within five times
// the best.
void refreshGraph(bool now = false)
{
    TStatisticsServices &window = StatisticsServices();
    TApproximationState &state = Approximation();
    if (!window.MatrixWindowExists())
        return;
    const double clock = Now();
    // Times are in days: the constant x 86400 is a third of a second. The now flag skips this wait
    // but not the ratio test below.
    if (!now && clock - state.LastApproximationRepaint < 0.000003858024691358025)
        return;
    if (!(state.CurrentDeviation / state.BestDeviation < 5))
        return;
    window.RefreshApproximation(state.ApproximationKind);
    state.LastApproximationRepaint = clock;
}

int randomCategory()
{
    return RandomInt(20) + 1;
}

} // namespace

// Climbs downhill one parameter at a time. A round picks a parameter at random and tries it 1% up,
// then 1% down; while the deviation falls it continues that way with steps of 1.3%, 1.69% and so
// on. It returns on a stop or when more than 30 idle rounds have gathered since the last
// improvement. Because p refers to the shared state, the parameters reached remain there for the
// caller.
void ApproximationSearchAttempt()
{
    TApproximationState &state = Approximation();
    TApproximationParameters &p = state.ApproximationParameters;
    double dev = deviationOf(p);
    // No deviation is negative, so the first round cannot count as idle.
    double prev = -1;
    int idle = 0;
    for (;;) {
        const int d = randomCategory(), s = randomCategory(), r = randomCategory(), l = randomCategory();
        const double probe = ApproximationValue(p.A, p.B, p.C, p.D, DifficultyOfCategory(uint8_t(d)), l,
                                                StabilityOfCategory(uint8_t(s)), RetrievabilityOfCategory(uint8_t(r)));
        if (stopRequested())
            return;
        // Exact comparison works here, because dev keeps the very same value unless a trial was
        // accepted or the parameters were drawn again.
        if (prev == dev) {
            ++idle;
            if (idle > 30)
                return;
        }
        // A random cell far out of range shows that the parameters have run away. They are drawn
        // afresh, and dev is set so high that an ordinary deviation beats it. Counting the round
        // as idle keeps repeated runaways from going on without end.
        if (probe < -1000 || probe > 1000) {
            RandomizeApproximationParameters();
            dev = 1e10;
            ++idle;
        }
        prev = dev;
        state.CurrentDeviation = dev;
        double *parameters[] = {&p.A, &p.B, &p.C, &p.D};
        // A reference into the shared parameters, so deviationOf(p) sees a trial at once and a
        // rejected one must be put back. Steps are proportional, so a value of 0 does not move.
        double &P = *parameters[RandomInt(4)];
        double step = 0.01;
        for (const double direction : {1.0, -1.0}) {
            const double original = P;
            P = original * (1 + direction * step);
            double trial = deviationOf(p);
            if (!(trial < dev)) {
                P = original;
                continue;
            }
            while (trial < dev) {
                dev = trial;
                state.CurrentDeviation = dev;
                step *= 1.3;
                idle = 0;
                refreshGraph();
                const double kept = P;
                P = kept * (1 + direction * step);
                trial = deviationOf(p);
                // The last, failed step is undone; P goes back to the value that gave dev.
                if (!(trial < dev))
                    P = kept;
            }
            // One direction has already brought a gain, so the opposite one is not tried in this
            // round.
            break;
        }
    }
}

// Ends after 15 attempts in a row without a new best: a success sets the counter to 0, and the
// loop condition fails once it reaches 15.
void RunApproximationSearch()
{
    TApproximationState &state = Approximation();
    TStatisticsServices &window = StatisticsServices();
    // Has to precede the first attempt, since stopRequested takes a cleared switch as a request to
    // stop.
    if (window.MatrixWindowExists())
        window.SetRunningApproximation(true);
    InitApproximationParameters();
    state.BestDeviation = 1e9;
    state.ApproximationAttempt = 0;
    do {
        ApproximationSearchAttempt();
        const double d = deviationOf(state.ApproximationParameters);
        ++state.ApproximationAttempt;
        // Compared before the stop test, so what a stopped attempt achieved can still become the
        // best.
        if (d < state.BestDeviation) {
            state.BestDeviation = d;
            state.BestApproximationParameters = state.ApproximationParameters;
            refreshGraph();
            state.ApproximationAttempt = 0;
        }
        if (stopRequested())
            break;
        RandomizeApproximationParameters();
    } while (state.ApproximationAttempt <= 14);
    // The current parameters may be random or from a worse attempt, so the best ones are put back.
    state.ApproximationParameters = state.BestApproximationParameters;
    state.LastApproximationRepaint = -1;
    // Makes the ratio in refreshGraph 1, so the final repaint passes its limit of five times the
    // best.
    state.CurrentDeviation = state.BestDeviation;
    refreshGraph(true);
    InfoMsg(QStringLiteral("Best deviation found: ") + FormatFloat(QStringLiteral("0.##"), state.BestDeviation)
            + u'%');
}

// Replaces the cell by a case-weighted mean over the block of up to 27 cells around it. Neighbours
// outside 1..20 are left out, so a corner cell averages 8.
void SmoothMatrixCell(int a, int b, int c, int kind)
{
    TMemoryModel &model = MemoryModel();
    double n = 0, v = 0;
    const int last3 = 20;
    for (int i = a - 1; i <= a + 1; ++i)
        for (int j = b - 1; j <= b + 1; ++j)
            for (int k = c - 1; k <= c + 1; ++k) {
                if (i < 1 || j < 1 || k < 1 || i > 20 || j > 20 || k > last3)
                    continue;
                if (kind == skStabilityIncrease) {
                    const int cell = MatrixIndex(i, j, k);
                    // The extra 1 gives cells without cases some weight and keeps n above zero.
                    n += model.SIncCases[size_t(cell)] + 1.0;
                    v += (model.SIncCases[size_t(cell)] + 1.0) * model.SIncMatrix[size_t(cell)];
                } else if (kind == skRecall) {
                    const int cell = MatrixIndex(i, j, k);
                    n += model.RecallCases[size_t(cell)];
                    v += model.RecallMatrix[size_t(cell)];
                } else if (kind == skPostLapse) {
                    const int cell = PostLapseIndex(i, j, k);
                    n += model.PostLapseCases[size_t(cell)];
                    v += model.PostLapseRecall[size_t(cell)];
                }
            }
    if (kind == skStabilityIncrease) {
        double &cell = model.SIncMatrix[size_t(MatrixIndex(a, b, c))];
        // The cell counts once more with weight 1. In a corner without cases, with 2 in the cell
        // and 1 in its seven neighbours, n = 8 and v = 9, so the result is 11 / 9, about 1.22.
        cell = (v + cell) / (n + 1);
    } else if (kind == skRecall && n >= 1) {
        const int cell = MatrixIndex(a, b, c);
        // Turns the pooled rate back into a count for the cell's own cases: v = 30 and n = 40 with
        // 8 own cases store 6. The case counts themselves are unchanged.
        model.RecallMatrix[size_t(cell)] = int32_t(Round(v / n * model.RecallCases[size_t(cell)]));
    } else if (kind == skPostLapse && n >= 1) {
        const int cell = PostLapseIndex(a, b, c);
        model.PostLapseRecall[size_t(cell)] = int32_t(Round(v / n * model.PostLapseCases[size_t(cell)]));
    }
}

// Smooths in place, so later cells already take in the smoothed values of earlier neighbours. The
// loop order, a downwards and b innermost, is therefore part of the result. An unknown kind
// changes nothing.
void SmoothMatrix(int kind)
{
    if (kind != skStabilityIncrease && kind != skRecall && kind != skPostLapse)
        return;
    for (int a = 20; a >= 1; --a)
        for (int c = 1; c <= 20; ++c)
            for (int b = 1; b <= 20; ++b)
                SmoothMatrixCell(a, b, c, kind);
}
