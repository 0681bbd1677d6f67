/*
 * Holds the fixed arithmetic around a repetition: category numbers for A-Factors and intervals,
 * the topic A-Factor's adjustment and the days since the last repetition. The functions keep no
 * state. Unusable input is reported, then answered with a fallback value or left unchanged.
 */
#include "memory/MemoryModel.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

void InitOptimizationData(int element, TItemOptimizationData &data)
{
    data = TItemOptimizationData();
    data.ElementNo = element;
    data.TheGrade = gradeNone;
}

int AFactorCategory(int kind, double aFactor)
{
    if (!std::isfinite(aFactor)) {
        ErrorMsg(kind == 1 ? QStringLiteral("Cannot compute item A-Factor category")
                           : QStringLiteral("Cannot compute topic A-Factor category"));
        return 10;
    }
    if (kind == 1) {
        // The small addition keeps a value on a class border from falling below it through
        // rounding: 1.5 gives Trunc(1.000003) + 1 = 2. From about 6.9 up the class is 20.
        const double a = std::clamp(aFactor + 0.000001, 1.2, 10.0);
        return static_cast<int>(std::min<int64_t>(Trunc((a - 1.2) / 0.3) + 1, 20));
    }
    // An A-Factor of 1.51 gives the cube root of 1000, plus 1, so class 11.
    const double a = std::max(aFactor, 1.01);
    return static_cast<int>(std::clamp<int64_t>(Round(std::cbrt((a - 1.01) * 2000) + 1), 1, 20));
}

int IntervalCategory(double interval)
{
    if (!std::isfinite(interval)) {
        ErrorMsg(QStringLiteral("Cannot compute Interval category"));
        return 1;
    }
    // For 5 days, 4.9 exceeds 1, 2 and 4 but not 8, so the class is 4.
    int k = 1;
    while (k < 13 && interval - 0.1 > std::ldexp(1.0, k - 1))
        ++k;
    return k;
}

void AdjustTopicAFactor(double &aFactor, int oldInterval, int newInterval, bool automatic)
{
    if (oldInterval < 0 || newInterval < 0 || !std::isfinite(aFactor)) {
        ErrorMsg(QStringLiteral("Error adjusting topic A-Factor for interval change"));
        return;
    }
    const int oldI = std::max(oldInterval, 1);
    const int newI = std::max(newInterval, 1);
    if (oldI == newI)
        return;
    // From 10 to 20 days r is 2: an A-Factor of 2.0 rises by 0.99 x 2 / 82, about 0.024, when
    // automatic, and by about 0.116 otherwise.
    const double r = double(std::max(oldI, newI)) / std::min(oldI, newI);
    const double b = automatic ? 80 : 15;
    const double g = std::max((aFactor - 1.01) * r / (r + b), 0.001);
    aFactor = std::clamp(newI > oldI ? aFactor + g : aFactor - g, 1.01, 6.0);
}

int GetUsedInterval(int element, int today, int lastRepetition)
{
    try {
        // Subtracting in 64 bits keeps extreme day numbers from overflowing before the range check
        // below.
        const int64_t used = int64_t(today) - lastRepetition;
        if (used < -1)
            ErrorMsgHelp(QStringLiteral("UsedInterval<1 in GetRepetitionData.GetUsedInterval\r\nToday: ") + NowString()
                             + QStringLiteral("\r\nLast repetition on day #: ") + QString::number(lastRepetition)
                             + QStringLiteral("\r\n")
                             + Services().Collection().ElementDescription(element == 0 ? 1 : element),
                         QStringLiteral("UsedInterval is less than 1 in GetRepetitionData"));
        if (used > INT32_MAX)
            throw EIntOverflow(QStringLiteral("Integer overflow"));
        return int(std::max<int64_t>(used, 1));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing used interval"), &e);
        return 1;
    }
}
