/*
 * Supplies the figures a collection needs around the repetitions themselves: an ordering value for
 * overdue items, forecasts of the repetitions in thirty years, first intervals, starting
 * A-Factors, ordinals and learning statistics. TypicalInterval reads the committed record and
 * DispersedFirstInterval the working copy, so both depend on a held record, while FutureReps and
 * FutureIntervalMultiplier work on the record passed in. ComputeMercyOrdinals builds on
 * TypicalInterval, and NewExtractAFactor on StartingAFactor. The remaining formulas use their
 * arguments alone.
 */
#include "memory/older/OlderServices.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "memory/MemoryServices.h"
#include "memory/older/FloatChecks.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OlderInterval.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using TOM = TOptimizationMatrix;

constexpr double ThirtyYears = 10950;
// Also keeps the counts within the 8-bit results of the functions below.
constexpr int MaxFutureRepetitions = 250;

} // namespace

// Blends five criteria into a weighted mean and returns it in millionths. Terms of the form x / (x
// + c) map a count or a number of days to 0..1 and reach one half at x = c. The weights inside a
// criterion add up to 1, so it stays within 0..1 too. Repetitions is limited in the caller's data,
// because TypicalInterval reports counts above 20.
int32_t ComputeMercyOrdinals(TItemOptimizationData &data, uint16_t days, const TMercyWeights &weights,
                             double priority, TMercyCriteria &criteria)
{
    try {
        if (data.Repetitions > 20)
            data.Repetitions = 20;
        const double T = std::min<double>(TypicalInterval(data.Repetitions, 3.0), data.UsedInterval);
        double u = double(data.Today) - data.LastRepetition;
        // One day back is accepted silently; further back is reported. Both then count as one day.
        if (u < -1)
            ErrorMsgDataLoss(QStringLiteral("Interval passed found to be negative!"));
        u = std::max(u, 1.0);
        // Days from the last repetition to the last day of the span; with days = 1 that is today.
        const double e = std::max(double(data.Today) + days - 1 - data.LastRepetition, 1.0);
        const double q = T == 0 ? 0 : e / T;
        const double L = data.Lapses;
        const double R = data.Repetitions;
        const double recency = 0.65 * (1 - u / (u + 200)) + 0.35 * (1 - L / (L + 1));
        const double investment = 0.5 * T / (T + 400) + 0.5 * R / (R + 3);
        const double priorityCriterion = 1 - priority / 100;
        // An interval T of 20 days with 30 days passed and a span of one day gives q = 1.5 and a
        // lateness of about 0.31 + 0.05 = 0.36. Easiness below needs this value.
        const double lateness = 0.6 * q / (1.4 + q) + 0.4 * u / (u + 200);
        const double easiness = 0.7 * (1 - L / (L + 1)) + 0.3 * (1 - lateness);
        // In the order of the weights: priority, lateness, investment,
        // easiness, recency.
        const double values[] = {priorityCriterion, lateness, investment, easiness, recency};
        double sum = 0, weightSum = 0;
        for (int i = 0; i < 5; ++i) {
            sum += weights[size_t(i)] * values[i];
            weightSum += weights[size_t(i)];
        }
        // Dividing by the sum of the weights means that they need not add up to 1.
        double ordinal = CheckedDivide(sum, weightSum);
        if (ordinal < 0) {
            ErrorMsg(QStringLiteral("MercyOrdinal<0 in ComputeMercyOrdinals"));
            ordinal = 0;
        } else if (ordinal > 1) {
            ErrorMsg(QStringLiteral("MercyOrdinal>1 in ComputeMercyOrdinals"));
            ordinal = 1;
        }
        criteria = {recency, investment, easiness, priorityCriterion, lateness, ordinal};
        return int32_t(Round(1000000 * ordinal));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute mercy ordinal"), &e);
        return 1000000;
    }
}

// Chains the first interval through columns 2 to repetitions of the row: 4 days with factors 2 and
// 1.5 give 12 at three repetitions. For 0 or 1 repetitions the first interval is returned
// unchanged.
double TypicalInterval(int repetitions, double aFactor)
{
    try {
        const TOptimizationRecord r(CommittedOptimizationRecord());
        double interval = r.Cell(TOM::OFM, 1, 1) / 1000.0;
        const int c = AFactorCategory(1, aFactor);
        if (repetitions > 20) {
            ErrorMsg(QStringLiteral("Repetitions=%1 in TypicalInterval").arg(repetitions));
            repetitions = 20;
        }
        for (int k = 2; k <= repetitions; ++k)
            interval = interval * r.Cell(TOM::OFM, c, k) / 1000;
        return interval;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute typical last interval"), &e);
        return 10;
    }
}

uint8_t FutureReps(int repetitions, const QByteArray &record, int forgettingIndex, double aFactor, double interval)
{
    try {
        if (forgettingIndex == 0)
            forgettingIndex = 10;
        if (aFactor > 0 && aFactor < 0.1)
            aFactor = 2;
        // The lower bound lies a little under 1.2 so that rounding noise does not reject it; the
        // negated test also catches a value that is not a number.
        if (!(aFactor >= 1.19999999 && aFactor <= 10)) {
            ErrorMsg(QStringLiteral("AFactor=") + FormatFloat(QStringLiteral("0.00000"), aFactor)
                     + QStringLiteral(" in FutureReps"));
            return 10;
        }
        int k = 0;
        if (interval == 0) {
            // Not scheduled yet: a first interval of the middle A-Factors.
            k = 1;
            interval = TOptimizationRecord(record).Cell(TOM::OFM, AFactorCategory(1, 3.4), 1) / 1000.0;
        }
        double total = CheckedFinite(interval);
        // Adds up intervals until they cover thirty years. With 1000 days and a constant
        // multiplier of 2 the totals are 1000, 3000, 7000 and 15,000, so k ends at 3.
        while (total < ThirtyYears && repetitions + k + 1 < MaxFutureRepetitions) {
            interval *= FutureIntervalMultiplier(repetitions + k + 1, forgettingIndex, aFactor, record);
            total += interval;
            ++k;
        }
        return uint8_t(k);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing future repetitions"), &e);
        return 10;
    }
}

double FutureIntervalMultiplier(int category, int forgettingIndex, double aFactor, const QByteArray &record)
{
    try {
        const int j = std::clamp(category, 1, CategoryCount);
        const double factor = TOptimizationRecord(record).Cell(TOM::OFM, AFactorCategory(1, aFactor), j) / 1000.0
                              * CheckedLn(1 - forgettingIndex / 100.0) / std::log(0.9);
        // The minimum keeps the forecast intervals growing: an O-Factor of 2 at a forgetting index
        // of 5 gives only about 0.97 and becomes 1.1.
        return std::max(CheckedFinite(factor), 1.1);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute multiplier for future intervals"), &e);
        return 0;
    }
}

uint8_t CountFutureReviews(int interval, double aFactor)
{
    try {
        const double af = std::clamp(CheckedFinite(aFactor), 1.01, 4.0);
        int count = 0;
        int64_t current = interval;
        // An unscheduled item starts with an assumed first interval of 3 days, which counts as a
        // review.
        if (current == 0) {
            current = 3;
            count = 1;
        }
        double total = double(current);
        while (total < ThirtyYears && count < MaxFutureRepetitions) {
            // Rounding could hold a short interval in place: 1 day x 1.01 rounds back to 1, so the
            // next one is at least a day longer.
            const int64_t next = std::max<int64_t>(Round(double(current) * af), current + 1);
            total += double(next);
            ++count;
            current = next;
        }
        return uint8_t(count);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing future reviews"), &e);
        return 10;
    }
}

uint16_t DispersedFirstInterval(double spread)
{
    try {
        const TOptimizationRecord r(std::as_const(WorkingOptimizationRecord()));
        const double first = double(Round(r.Cell(TOM::OFM, 1, 1) / 1000.0));
        // Here spread is a fraction of the first interval, while DisperseInterval takes days. Zero
        // or less skips the random draws.
        if (spread > 0)
            return uint16_t(std::clamp<int64_t>(Round(DisperseInterval(first, spread * first)), 0, UINT16_MAX));
        return uint16_t(first);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute the first interval"), &e);
        return 1;
    }
}

// Falls from nearly 2 for a very short text towards 1.25 for a long one; length 200 gives b = 50
// and 1.625.
double StartingAFactor(int length)
{
    if (length <= 0)
        return 2;
    const double b = 10000.0 / length;
    return 1.25 + 0.75 * b / (b + 50);
}

double NewExtractAFactor(int length, double parentAFactor)
{
    double s = parentAFactor - 1.01;
    if (s < 0) {
        ErrorMsg(QStringLiteral("S<0 in NewExtractAFactor"));
        s = 0;
    }
    // The parent's share is 0.9 at an A-Factor of 1.01 and shrinks as the parent gets easier. A
    // parent of 1.3 has a share of 0.45, so with length 200 the result is about 1.48.
    const double c = 0.9 - 0.9 * s / (s + 0.29);
    return parentAFactor * c + (1 - c) * StartingAFactor(length);
}

double NextOrdinal(int total, int children, double parentOrdinal)
{
    try {
        // The step is 1 up to 10,000 elements and grows in proportion beyond: 50,000 give 5, so a
        // parent ordinal of 10 with 2 children yields 25.
        const double step = std::max(total * 0.1 / 1000, 1.0);
        return std::max(CheckedFinite(parentOrdinal + (double(children) + 1) * step), 2.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing new ordinal"), &e);
        return 100;
    }
}

// The result is in days of 24 hours. A lapse adds half of the repetitions again: 100 items with 10
// repetitions and 2 lapses take 2000 repetitions, about 0.35 days.
double EstimateTotalRepetitionTime(double count, double repetitions, double lapses)
{
    // 15 seconds a repetition: 5760 repetitions a day.
    return count * (repetitions + repetitions * lapses / 2) / 5760;
}

// Items per year for a daily minute of work, with dailyTime as a fraction of a day: 4000 items in
// 1461 days at 30 minutes a day give about 33.
double LearningSpeed(int items, uint16_t days, double dailyTime)
{
    if (items == 0 || days == 0 || dailyTime == 0)
        return 0;
    return items / (days / 365.25) / (dailyTime * 24 * 60);
}

// The percentage a / -ln(1 - a), about 94.9 at a forgetting index of 10. The two limits stand in
// for the ends, where the formula would be 0 / 0 or take the logarithm of 0.
double FIToIntervalRatio(double forgettingIndex)
{
    if (forgettingIndex < 0.0000001)
        return 100;
    if (forgettingIndex > 99.99999)
        return 0;
    const double a = forgettingIndex / 100;
    return -a / std::log(1 - a) * 100;
}

// ---- The services the collection calls ----

int TMemoryModelServices::DisperseInterval(int interval, double spread)
{
    // The qualified name reaches the free function with its fractional days; the result is rounded
    // only here.
    const double dispersed = ::DisperseInterval(interval, spread);
    return int(std::clamp<int64_t>(Round(dispersed), INT32_MIN, INT32_MAX));
}

double TMemoryModelServices::FIToIntervalRatio(double forgettingIndex)
{
    return ::FIToIntervalRatio(forgettingIndex);
}
