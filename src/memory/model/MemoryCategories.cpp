/*
 * Converts the continuous variables of the memory model to small category numbers and back. The
 * scales are linear for difficulty and hours, a power for stability and logarithmic for recall and
 * days. Going to a category and back gives the category's representative value, not the original
 * input.
 */
#include "memory/model/MemoryCategories.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

// A value rounded to a category that must fit a byte.
uint8_t roundedCategory(double value, const char *axis)
{
    // The negated test also rejects NaN. The upper bound is exclusive because 255.5 would round to
    // 256.
    if (!(value >= -0.5 && value < 255.5))
        throw ERangeError(QStringLiteral("%1 category out of range: %2").arg(QLatin1String(axis)).arg(value));
    return static_cast<uint8_t>(Round(value));
}

uint8_t hoursCategory(double x, const char *axis)
{
    return roundedCategory(23 * x + 1, axis);
}

} // namespace

uint8_t DifficultyCategory(double D)
{
    if (std::isnan(D))
        throw ERangeError(QStringLiteral("Difficulty is not a number"));
    if (D < 0)
        return 10;
    if (D > 1) {
        ErrorMsg(QStringLiteral("Difficulty above 1.0\r\nValue=") + FormatFloat(QStringLiteral("0.###"), D));
        return 10;
    }
    // Rounding comes before the addition, which matters at halves: D = 0.5 gives Round(9.5) + 1 =
    // 11, while Round(10.5) would give 10.
    return static_cast<uint8_t>(Round(19 * D) + 1);
}

double DifficultyOfCategory(uint8_t c)
{
    return (c - 1) / 19.0;
}

uint8_t StabilityCategory(double S)
{
    if (std::isnan(S))
        throw ERangeError(QStringLiteral("Stability is not a number"));
    ClampStability(S);
    // A negative base with a fractional exponent would make pow return NaN. S = 4 gives x = 2, a
    // root of about 1.27 and category 2.
    const double x = std::max(S - 2, 0.0);
    const int64_t c = Round(std::pow(x, 1 / StabilityExponent)) + 1;
    return static_cast<uint8_t>(std::clamp<int64_t>(c, 1, CategoryCount));
}

double StabilityOfCategory(uint8_t c)
{
    return std::pow(double(c - 1), StabilityExponent) + 2;
}

uint8_t RetrievabilityCategory(double R)
{
    // The steps get finer towards full recall: R = 0.9 gives 20^0.9, about 14.8, so category 15.
    return roundedCategory(std::exp(R * std::log(20.0)), "Retrievability");
}

double RetrievabilityOfCategory(uint8_t c)
{
    if (c == 0)
        throw ERangeError(QStringLiteral("Retrievability category 0 has no value"));
    return std::log(double(c)) / std::log(20.0);
}

uint8_t DayScaleCategory(int64_t days)
{
    if (days < 0 || days > 65535)
        throw ERangeError(QStringLiteral("Interval out of range: %1 days").arg(days));
    const int64_t d = std::max<int64_t>(days, 1);
    int64_t c = Round(std::log(double(d)) / std::log(1.4)) + 12;
    // Up to 21 days each day has its own category, as 5 days would otherwise give 17; 100 days
    // give 14 + 12 = 26.
    c = std::min(c, d);
    return static_cast<uint8_t>(std::min<int64_t>(c, DayScaleCount));
}

double DayOfScaleCategory(uint8_t c)
{
    return std::max(double(c), double(Trunc(std::pow(1.4, c - 12))) + 1);
}

uint8_t ClampCategory(int64_t count)
{
    if (count < 0 || count > 255)
        throw ERangeError(QStringLiteral("Lapse count out of range: %1").arg(count));
    return static_cast<uint8_t>(std::clamp<int64_t>(count, 1, CategoryCount));
}

uint8_t AwakeHoursCategory(double x)
{
    return hoursCategory(x, "Awake hours");
}

uint8_t SleepHoursCategory(double x)
{
    return hoursCategory(x, "Sleep hours");
}

double AwakeHoursOfCategory(uint8_t c)
{
    return (c - 1) / 23.0;
}

double SleepHoursOfCategory(uint8_t c)
{
    return (c - 1) / 23.0;
}

namespace {

bool clampKnown(double &value, double low, double high)
{
    // Values between -1 and the lower limit do count as known, so a stability of -0.5 becomes 0.7.
    if (value <= -1 || std::isnan(value))
        return false;
    const double clamped = std::clamp(value, low, high);
    const bool changed = clamped != value;
    value = clamped;
    return changed;
}

} // namespace

bool ClampStability(double &S)
{
    return clampKnown(S, 0.7, 44530);
}

bool ClampRetrievability(double &R)
{
    return clampKnown(R, 0.005, 0.995);
}
