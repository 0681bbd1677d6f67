/*
 * Adjusts grades for how likely the item was to be forgotten when it was repeated. Two update
 * functions file grades as smoothed means in the working optimization record; two fits turn the
 * committed record's means into curves by a weighted regression on logarithms. NormalizeGrade
 * joins the parts: it fits the curve, reads an estimated forgetting index from the grade, gets the
 * expected one from the matrices, and moves the grade to an index of 10 %. Each function reports
 * its own exceptions and leaves a usable fallback, so callers get no error back.
 */
#include "memory/older/GradeCurves.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/Regression.h"
#include "memory/older/FloatChecks.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OlderInterval.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Counters are stored as 16-bit words, so counting stops well below 65,535.
constexpr int MaxCases = 60000;
constexpr int FIGradeSlots = 18;

} // namespace

// The newest grade gets weight f = 1 / (10 ln(cases + 2)): about 0.09 for the first case and still
// 0.009 at 60,000, so the mean keeps following recent grades instead of freezing.
void UpdateGradeVsFIData(int grade, double expectedFI)
{
    try {
        TOptimizationRecord r(WorkingOptimizationRecord());
        // Written as a negated test so that NaN, which fails both comparisons, is rejected before
        // it is rounded.
        if (!(expectedFI >= -0.5 && expectedFI < 255.5))
            throw ERangeError(QStringLiteral("Range check error"));
        const int s = std::clamp(int(Round(expectedFI)), 1, FIGradeSlots);
        const int cases = std::min(r.FIGradeGraphCases(s) + 1, MaxCases);
        r.SetFIGradeGraphCases(s, uint16_t(cases));
        const double f = 1 / (10 * std::log(cases + 2.0));
        r.SetFIGradeGraph(s, r.FIGradeGraph(s) * (1 - f) + f * grade);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update Grade-vs-ForgettingIndex data"), &e);
    }
}

// Taking ln of Grade = e^(A FI + B) leaves a straight line, weighted by the cases of each slot, so
// a slot without cases has no pull. A mean of 0 has no logarithm and enters as -5.
void FitGradeVsFI(const QByteArray &record, double &A, double &B)
{
    A = -0.018;
    B = 1.93;
    try {
        const TOptimizationRecord r(record);
        std::array<double, FIGradeSlots + 1> X{}, Y{}, W{};
        for (int i = 1; i <= FIGradeSlots; ++i) {
            const double g = r.FIGradeGraph(i);
            X[i] = i + 2;
            Y[i] = g > 0 ? std::max(std::log(g), -5.0) : -5.0;
            W[i] = r.FIGradeGraphCases(i);
        }
        double a = A, b = B;
        // The intercept is passed before the slope; both are doubles, so a swap would compile
        // unnoticed.
        LinearRegressionXY(X, Y, W, FIGradeSlots, b, a);
        A = std::clamp(a, -0.2, -0.01);
        B = std::clamp(b, 0.8, 1.8);
    } catch (const std::exception &e) {
        A = -0.018;
        B = 1.93;
        ErrorMsgExc(QStringLiteral("Cannot fit Grade-vs-ForgettingIndex curve"), &e);
    }
}

// The outer handler is for a failure to get the committed record; the called fit handles its own.
void FitGradeVsFI(double &A, double &B)
{
    try {
        FitGradeVsFI(CommittedOptimizationRecord(), A, B);
    } catch (const std::exception &e) {
        A = -0.018;
        B = 1.93;
        ErrorMsgExc(QStringLiteral("Cannot fit Grade-vs-ForgettingIndex curve"), &e);
    }
}

// With A = -0.05 and B = 1.5, a forgetting index of 10 gives e^1 = 2.72. A and B are copies, so a
// curve fitted here is not handed back to the caller.
double GradeFromForgettingIndex(double A, double B, double forgettingIndex)
{
    try {
        if (A == 0 && B == 0)
            FitGradeVsFI(A, B);
        return std::clamp(SafeExp(CheckedFinite(A * forgettingIndex + B)), 0.1, 5.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute grade from forgetting index"), &e);
        return 4;
    }
}

double ForgettingIndexFromGrade(double A, double B, double grade)
{
    try {
        if (A == 0 && B == 0)
            FitGradeVsFI(A, B);
        if (A == 0)
            return 50;
        // A grade below 0.3 counts as 0.3, because ln 0 is infinite. With A = -0.05 and B = 1.5,
        // grade 4 gives (1.386 - 1.5) / -0.05 = 2.3, and grade 0 gives 54.
        return std::clamp(CheckedFinite((std::log(std::max(grade, 0.3)) - B) / A), 0.2, 90.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute forgetting index from grade"), &e);
        return 10;
    }
}

double ExpectedForgettingIndex(const TItemOptimizationData &data)
{
    try {
        double expected;
        if (data.Repetitions == 1) {
            // The first repetition has its expected interval in column 1, in the row of its
            // lapses, stored in thousandths. The working copy is only read here, hence as_const.
            const TOptimizationRecord r(std::as_const(WorkingOptimizationRecord()));
            expected = r.Cell(TOptimizationMatrix::OFM, data.Lapses + 1, 1) / 1000.0;
        } else {
            expected = EstimatedOFactor(AFactorCategory(1, data.AFactor), data.RepetitionsCategory);
        }
        // Recall is taken as 0.9 ^ (U-Factor / expected): 10 % forgotten when the two are equal,
        // 19 % when the U-Factor is twice the expected value. The lower limit of 0.1 below also
        // keeps NormalizeGrade from dividing by 0.
        const double fi = 100 * (1 - SafeExp(CheckedDivide(std::log(0.9) * data.UFactor, expected)));
        return std::clamp(CheckedFinite(fi), 0.1, 99.5);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute expected forgetting index"), &e);
        return 10;
    }
}

void NormalizeGrade(TItemOptimizationData &data)
{
    try {
        // Set first, so that 4 remains when a later step throws.
        data.NormalizedGrade = 4;
        double A, B;
        // The fit never returns A = 0, so the helpers below all use this one curve and do not fit
        // again.
        FitGradeVsFI(A, B);
        data.EstimatedFI = ForgettingIndexFromGrade(A, B, data.TheGrade);
        data.ExpectedFI = ExpectedForgettingIndex(data);
        const double g10 = GradeFromForgettingIndex(A, B, 10);
        const double gE = GradeFromForgettingIndex(A, B, data.ExpectedFI);
        // Four estimates of the grade at a forgetting index of 10 %.
        const std::array<double, 4> estimates = {
            GradeFromForgettingIndex(A, B, data.EstimatedFI / data.ExpectedFI * 10),
            GradeFromForgettingIndex(A, B, 10 + data.EstimatedFI - data.ExpectedFI),
            data.TheGrade * g10 / gE,
            data.TheGrade - gE + g10,
        };
        // The range is taken before the mean is limited, so NormalizedGrade can end outside
        // NGMin..NGMax. With A = -0.05, B = 1.5, grade 4 and an expected index of 5, the estimates
        // are 3.57, 3.12, 3.12 and 3.23, and the mean is 3.26.
        data.NGMin = *std::min_element(estimates.begin(), estimates.end());
        data.NGMax = *std::max_element(estimates.begin(), estimates.end());
        const double mean = (estimates[0] + estimates[1] + estimates[2] + estimates[3]) / 4;
        data.NormalizedGrade = std::clamp(CheckedFinite(mean), 0.0, 5.0);
        const bool passed = data.TheGrade >= 3;
        if (passed ? data.NormalizedGrade < 2.5 : data.NormalizedGrade > 2.5)
            data.NormalizedGrade = 2.5;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot normalize grade"));
    }
}

void UpdateGradeVsAFactorData(const TItemOptimizationData &data)
{
    try {
        if (data.Repetitions == 0 || (data.Repetitions == 1 && data.Lapses == 0) || data.TheFirstGrade > 5)
            return;
        TOptimizationRecord r(WorkingOptimizationRecord());
        const int c = AFactorCategory(1, data.NewAFactor);
        r.SetFirstGradeCases(c, uint16_t(std::min(r.FirstGradeCases(c) + 1, MaxCases)));
        // A fixed weight, higher at the second repetition: a mean of 3 and a first grade of 5 give
        // 3.30 with 0.15 and 3.14 with 0.07. The case count does not enter here; it is the weight
        // of the category in FitFirstGradeCurve.
        const double w = data.Repetitions == 2 ? 0.15 : 0.07;
        const double value = CheckedFinite(r.FirstGradeGraph(c) * (1 - w) + w * data.TheFirstGrade);
        r.SetFirstGradeGraph(c, std::clamp(value, 0.0, 5.0));
        if (value < 0 || value > 5)
            ErrorMsgHelp(QStringLiteral("Wrong value in the first grade graph: ") + FormatFloat(QStringLiteral("0.###"), value),
                         QStringLiteral("Wrong value in the first grade graph"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update Grade-vs-A-Factor data"), &e);
    }
}

void FitFirstGradeCurve(const QByteArray &record, double &A, double &B)
{
    A = -0.67;
    B = 2.4;
    try {
        const TOptimizationRecord r(record);
        std::array<double, CategoryCount + 1> X{}, Y{}, W{};
        for (int i = 1; i <= CategoryCount; ++i) {
            X[i] = AFactorFromCategory(i, 1);
            // Limiting the mean to 5 keeps the argument at 0.2 or more, so the logarithm always
            // exists.
            Y[i] = std::log(5.2 - std::clamp(r.FirstGradeGraph(i), 0.0, 5.0));
            W[i] = r.FirstGradeCases(i);
        }
        LinearRegressionXY(X, Y, W, CategoryCount, B, A);
        // With A above 0 the first grade would fall as the A-Factor rises.
        A = std::min(A, 0.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot fit the first grade curve"), &e);
    }
}

void FitFirstGradeCurve(double &A, double &B)
{
    try {
        FitFirstGradeCurve(CommittedOptimizationRecord(), A, B);
    } catch (const std::exception &e) {
        A = -0.67;
        B = 2.4;
        ErrorMsgExc(QStringLiteral("Cannot fit the first grade curve"), &e);
    }
}

double AFactorFromFirstGrade(double grade)
{
    try {
        double A, B;
        FitFirstGradeCurve(A, B);
        // A flat curve cannot be inverted, so the upper limit is returned.
        if (A == 0)
            return 6.9;
        // With A = -0.67 and B = 2.4, grade 4 gives (ln 1.2 - 2.4) / -0.67 = 3.3, while grade 0
        // gives 1.12, raised to 1.2. A grade of 5.2 or more makes CheckedLn throw, and the result
        // is 3.
        return std::clamp(CheckedFinite((CheckedLn(5.2 - grade) - B) / A), 1.2, 6.9);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot compute A-Factor from first grade"));
        return 3;
    }
}
