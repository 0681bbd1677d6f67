/*
 * Turns a graded repetition into the next interval by walking and interpolating the O-Factor
 * matrix, whose cells hold days or factors times 1000. EstimateRepetitionsCategory places the used
 * interval in the matrix, and ComputeNewAFactor draws on that category or on the grade.
 * NewIntervalFromOFMatrix combines the new A-Factor with the next category, the spacing effect,
 * the requested forgetting index and a random dispersal. GetNewUFactor comes last, because it
 * needs the interval and the virtual used interval left in the item data. The calculations catch
 * failures, report them and return a fallback value.
 */
#include "memory/older/OlderInterval.h"

#include "core/Messages.h"
#include "core/numeric/RandomNumbers.h"
#include "memory/older/GradeCurves.h"
#include "memory/older/FloatChecks.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using TOM = TOptimizationMatrix;

constexpr double MaxInterval = 43800; // about 120 years

const TOptimizationRecord working()
{
    return TOptimizationRecord(std::as_const(WorkingOptimizationRecord()));
}

} // namespace

// Multiplies the first interval by the row's factors until the product reaches the used interval,
// then interpolates in the last step. With a first interval of 4 days and factors 2 and 1.5 the
// chain is 4, 8, 12; a used interval of 10 stops at k = 4 with P = 8 and I = 12, which gives 2 +
// 2/4 = 2.5.
double EstimateRepetitionsCategory(const TItemOptimizationData &data)
{
    try {
        const TOptimizationRecord r = working();
        const int a = AFactorCategory(1, data.AFactor);
        double I = r.Cell(TOM::OFM, 1, 1) / 1000.0;
        double P = I;
        int k = 2;
        while (data.UsedInterval > I && k < CategoryCount) {
            P = I;
            I = I * r.Cell(TOM::OFM, a, k) / 1000.0;
            ++k;
        }
        if (k == 2)
            return 2;
        return std::clamp((k - 2) + CheckedDivide(data.UsedInterval - P, I - P), 2.0, 20.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot estimate interval-based repetition category"), &e);
        return data.Repetitions;
    }
}

double EstimatedOFactor(const QByteArray &record, int aCategory, double category)
{
    try {
        const TOptimizationRecord r(record);
        const double x = std::min(CheckedFinite(category), 20.0);
        const int i = int(Trunc(x));
        // At the last column both neighbours are the same cell, so no column beyond the matrix is
        // read. Elsewhere cells of 2000 and 1600 at category 2.5 give 1.8.
        const int j = i >= CategoryCount ? CategoryCount : i + 1;
        const double low = r.Cell(TOM::OFM, aCategory, i);
        return (low + (x - i) * (r.Cell(TOM::OFM, aCategory, j) - low)) / 1000;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing estimated O-Factor from repetition category"), &e);
        return 2;
    }
}

// Needs its own handler: WorkingOptimizationRecord can throw before the other overload is entered.
double EstimatedOFactor(int aCategory, double category)
{
    try {
        return EstimatedOFactor(WorkingOptimizationRecord(), aCategory, category);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing estimated O-Factor from repetition category"), &e);
        return 2;
    }
}

double EstimateAFactor(const TItemOptimizationData &data)
{
    try {
        // The U-Factor at which the grade says a forgetting index of 10 %
        // would have been reached.
        const double q = CheckedDivide(data.UFactor * std::log(0.9), CheckedLn(1 - data.EstimatedFI / 100));
        // Searches from the highest category down and settles for category 1 if no O-Factor lies
        // below q. A better grade raises q and so the result: a U-Factor of 2 gives q of about 4.1
        // at an estimated forgetting index of 5, but about 0.94 at 20.
        int c = CategoryCount;
        while (c > 1 && !(EstimatedOFactor(c, data.RepetitionsCategory) < q))
            --c;
        return AFactorFromCategory(c, 1);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot estimate the new A-Factor"), &e);
        return 3;
    }
}

double ComputeNewAFactor(const TItemOptimizationData &data)
{
    double result = 3;
    try {
        // Negative values mark a grade that was not normalised. That is normal for an item without
        // repetitions, since the caller skips that step for it.
        if ((data.NormalizedGrade < 0 || data.EstimatedFI < 0) && data.Repetitions > 0) {
            ErrorMsg(QStringLiteral("Cannot compute A-Factor on uninitialized data"));
            return data.AFactor;
        }
        const double grade = data.TheGrade;
        const double af = data.AFactor;
        // While memorising, grade 4 aims at 3 and a grade step moves the aim by 0.3: grade 4 with
        // an old A-Factor of 2 gives 0.6 x 3 + 0.4 x 2 = 2.6.
        if (data.Repetitions == 0)
            result = 0.6 * (3 + 0.3 * (grade - 4)) + 0.4 * af;
        else if (data.Repetitions == 1 && data.Lapses == 0)
            result = 0.85 * AFactorFromFirstGrade(data.NormalizedGrade) + 0.15 * af;
        else if (data.Repetitions == 1)
            result = 0.4 * (3 + 0.3 * (grade - 4)) + 0.6 * af;
        else
            result = 0.4 * EstimateAFactor(data) + 0.6 * af;
        return CheckedFinite(result);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute new A-Factor"), &e);
        return 3;
    }
}

double SpacingEffectOFactor(int oldInterval, int usedInterval, int32_t &virtualUsed, double oFactor)
{
    try {
        if (usedInterval >= oldInterval)
            return oFactor;
        const double old = oldInterval;
        const double g = 0.4 * old;
        const double e = old - usedInterval;
        // The reduction grows from 0 at the scheduled day to oFactor - 1 at a used interval of 1,
        // where the resulting factor is exactly 1. Scheduled 10, used 5 and O-Factor 2 give r of
        // about 0.80, a factor of about 1.20 and a virtual interval of 6.
        const double r = CheckedDivide((old - 1 + g) * (oFactor - 1), old - 1) * CheckedDivide(e, g + e);
        const double result = std::min(oFactor - r, oFactor);
        virtualUsed = int32_t(std::clamp<int64_t>(Round(CheckedDivide(old * result, oFactor)), usedInterval, oldInterval));
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot modify OFactor for spacing effect"), &e);
        return oFactor;
    }
}

uint16_t NewIntervalFromOFMatrix(TItemOptimizationData &data)
{
    try {
        // Default for a first interval and for a repetition on time or late, where
        // SpacingEffectOFactor leaves the value alone.
        data.VirtualUsedInterval = data.UsedInterval;
        double base;
        if (data.NewRepetitions == 1) {
            // NewLapses was counted before the caller limited Lapses, so it is limited again here
            // to keep the row within 20.
            const int lapses = std::min<int>(data.NewLapses, 19);
            base = working().Cell(TOM::OFM, lapses + 1, 1) / 1000.0;
        } else {
            const double oFactor =
                EstimatedOFactor(AFactorCategory(1, data.NewAFactor), data.RepetitionsCategory + 1);
            const int longer = std::max(data.OldInterval, data.UsedInterval);
            base = longer * SpacingEffectOFactor(data.OldInterval, data.UsedInterval, data.VirtualUsedInterval,
                                                 oFactor);
        }
        // A forgetting index of 10 % leaves the interval; a smaller one
        // shortens it.
        base = CheckedFinite(base * CheckedLn(1 - data.RequestedFI / 100.0) / std::log(0.9));
        // The optimum before dispersal. The cut at 2e9 keeps the rounded value within 32 bits.
        data.OI16 = int32_t(std::max<int64_t>(Round(std::min(base, 2e9)), 1));
        const bool newlyMemorized = data.NewRepetitions == 1 && data.NewLapses == 0;
        double x = DisperseInterval(base, (newlyMemorized ? 0.95 : 0.4) * base);
        x = std::max(x, 1.0);
        // A successful repetition never gets an interval shorter than the one
        // just survived.
        if (data.NewRepetitions > 1)
            x = std::max({x, data.UsedInterval + 1.0, 1.1 * data.UsedInterval});
        // Applied after the lower bounds so that the maximum wins: 43,000 days used ask for 47,300
        // and get 43,800, which also fits the 16-bit result.
        x = std::min(x, MaxInterval);
        return uint16_t(Round(x + 0.5));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute the new interval"), &e);
        return 5;
    }
}

double DisperseInterval(double interval, double spread)
{
    try {
        CheckedFinite(interval);
        double s = CheckedFinite(spread);
        if (s < 4)
            s = 4;
        // Comes after the minimum of 4, so a short interval is not spread far beyond its own
        // length: interval 2 allows at most 6.
        if (s > interval + 4)
            s = interval + 4;
        if (s < 0)
            s = 0;
        if (s > 100)
            s = 100;
        const double u1 = Random();
        const double u2 = Random();
        // An exponential deviation cut just below 50, concentrated near 0.
        double h = -10.857763300760043 * std::log(1 - 1.9797936371453138 * u1 / 2);
        if (u2 > 0.5)
            h = -h;
        // The deviation stays below s in either direction. A middle draw, u1 = 0.5, gives h of
        // about 7.4, which is about 3 days at a spread of 20.
        return std::max(interval + h / 50 * s, 1.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot disperse the optimum interval"), &e);
        return std::isfinite(interval) ? double(Round(interval)) : 1.0;
    }
}

double GetNewUFactor(TItemOptimizationData &data)
{
    try {
        double result;
        if (data.NewRepetitions == 1) {
            result = data.NewInterval;
        } else {
            if (data.UsedInterval < 1) {
                ErrorMsgHelp(QStringLiteral("UsedInterval<1 in GetRepetitionData.GetNewUFactor"),
                             QStringLiteral("UsedInterval is less than 1 in GetRepetitionData"));
                data.UsedInterval = 1;
            }
            // Dividing by the virtual interval undoes the spacing effect: in an early repetition
            // with 12 new days and a virtual interval of 6, the U-Factor is 2, the full O-Factor.
            result = CheckedDivide(data.NewInterval, data.VirtualUsedInterval);
        }
        return std::max(result, 1.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing new U-Factor"), &e);
        return 1.5;
    }
}
