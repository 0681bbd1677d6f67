/*
 * Computes the single steps that a replay chains together: recall after an interval, the stability
 * estimate at the repetition, the stability after it and the new difficulty. The two local helpers
 * turn zero divisors and NaN results into exceptions, so that neither spreads silently into later
 * steps.
 */
#include "memory/model/MemoryFormulas.h"

#include "core/numeric/Numeric.h"
#include "memory/model/MemoryCategories.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

double divide(double numerator, double denominator)
{
    if (denominator == 0)
        throw ERangeError(QStringLiteral("Division by zero in the memory model"));
    return numerator / denominator;
}

double checked(double value)
{
    if (std::isnan(value))
        throw ERangeError(QStringLiteral("Invalid floating point operation in the memory model"));
    return value;
}

} // namespace

double RetrievabilityAfter(double t, double S)
{
    return checked(SafeExp(-DecayConstant * divide(t, S)));
}

double StabilityFromRecall(double p, double t)
{
    if (!(p > 0))
        throw ERangeError(QStringLiteral("Invalid floating point operation in the memory model"));
    // A recall of 0.81 after 10 days gives 5 days. A recall of exactly 1 has logarithm 0 and
    // throws in divide.
    return checked(divide(-DecayConstant * t, std::log(p)));
}

double TheoreticalSInc(double D, double S, double R)
{
    const double A = 3 + 12 * (1 - D);
    const double B = -0.08 - 0.27 * D;
    const double C = 1 + (A - 1) * std::pow(S, B);
    const double E = std::min(2.25 - 2 * D, 600.0);
    return std::clamp(checked(C * std::exp(-E * R)), 0.8, 20.0);
}

double BlendExpectedRecall(int32_t cases, double R, double matrixRecall)
{
    // Without cases w is 0 and R is returned unchanged; 7 cases give the matrix a weight of 7 /
    // 10.5, two thirds.
    const double w = divide(cases, cases + 3.5);
    return w * matrixRecall + (1 - w) * R;
}

double EstimateStabilityAtRepetition(int32_t cases, int grade, double t, double Sr, double S)
{
    double wT = 0.01;
    double wR = 0.1;
    if (IsPassingGrade(grade)) {
        // The interval gains weight only when it is informative: a pass at or beyond S pulls the
        // estimate up towards t, a failure at or before S pulls it down. Passing at t = 2S gives
        // wT = 200 / 5 = 40.
        if (t >= S) {
            const double q = divide(t, S);
            wT = divide(100 * q, q + 3);
        }
        wR = divide(1.25 * cases, cases + 333.0);
    } else if (IsFailingGrade(grade)) {
        if (t <= S) {
            const double q = 1 - divide(t, S);
            wT = divide(200 * q, q + 1);
        }
        wR = 1;
    }
    return checked(divide((100 + wR) * Sr + 175 * S + wT * t, 100 + wR + 175 + wT));
}

double StabilityAfterRecall(int32_t sincCases, double Sest, double t, double matrixSInc, double theorySInc)
{
    double cap = t * std::max(matrixSInc, theorySInc);
    // After a very early repetition the cap would cut stability below the estimate, so a rise of
    // at most one day is allowed instead: Sest 50, t 2 and a largest increase of 3 move the cap
    // from 6 to 51.
    if (cap < Sest)
        cap = Sest + std::min(1.0, t);
    const double v = divide(10.0 * sincCases, sincCases + 300.0);
    const double sinc = divide(v * matrixSInc + theorySInc, 1 + v);
    const double S = std::min(Sest * sinc, cap);
    return checked(S < 0.1 ? 0.1 : S);
}

double UpdateDifficulty(int grade, int repetitions, int lapses, double D, double E)
{
    const int a = grade > 2 ? 1 : 0;
    const double target = (0.1 - (a - E)) * 9;
    double w = repetitions == 2 && lapses == 0 ? 0.7 : 0.2;
    // A pass with E = 0.95 has target 0.45; from D = 0.3 the halved weight 0.1 gives 0.315.
    if ((a == 1 && target > D) || (a == 0 && target < D))
        w /= 2;
    return std::clamp(checked(w * target + (1 - w) * D), 0.0, 1.0);
}

bool ClampMeasuredSInc(double &x, int grade)
{
    if (!IsPassingGrade(grade))
        return false;
    const double clamped = std::clamp(x, 0.8, 20.0);
    const bool changed = clamped != x;
    x = clamped;
    return changed;
}

double GradeToScore(int grade)
{
    static constexpr double Scores[] = {0.01, 0.1, 0.2, 0.7, 0.9, 0.99};
    return grade >= 0 && grade <= 5 ? Scores[grade] : 0.8;
}
