/*
 * Estimates how strongly a sleeper tends to sleep at a given hour, from the blocks of the sleep
 * log and the middles of night sleep in the per-day statistics. The public functions check
 * ModelReady first and then call the helpers above them, which rely on that check and do not
 * repeat it. SleepPropensity computes the circadian, homeostatic and siesta parts for one day and
 * lets PropensityOf combine them.
 */
#include "sleep/research/AlertnessModel.h"

#include "core/Messages.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"

#include <algorithm>

namespace {

// The statistics exist; otherwise reported.
bool ModelReady()
{
    if (SleepLog && !SleepStatistics.empty())
        return true;
    ErrorMsg(QStringLiteral("Sleep optimization data not initialized"));
    return false;
}

int ModelDay(int Day)
{
    return std::max(Day, SleepLog->DayOne);
}

// Day within the days of the statistics from the log's first day.
int HeldDay(int Day)
{
    const int n = static_cast<int>(SleepStatistics.size());
    // The lower bound is itself forced into 1 to n, since std::clamp needs its bounds in order:
    // with a first day of 50 and 40 days of statistics, every day becomes 40. This needs n to be
    // at least 1, which ModelReady ensures.
    return std::clamp(Day, std::clamp(SleepLog->DayOne, 1, n), n);
}

double MiddleHourOf(int Day)
{
    return HourOfDay(DayStatistics(HeldDay(Day))._Middle);
}

// A middle that moved back across midnight from the day before is averaged
// with that day's; the day before keeps its own middle (its neighbours'
// middles enter the circadian component on their own).
double MiddleHour(int Day)
{
    Day = HeldDay(Day);
    double m = MiddleHourOf(Day);
    const double p = Day > SleepLog->DayOne ? MiddleHourOf(Day - 1) : m;
    // A drop of more than 16 hours is read as a step over midnight. With 23 the day before and 2
    // today the result is (23 + 2 + 24) / 2 = 24.5, brought back to 0.5.
    if (p - m > 16) {
        m = (p + m + 24) / 2;
        if (m > 24)
            m -= 24;
    }
    return m;
}

// The smallest distance from Hour to the middles of Day and its neighbours,
// each moved by offset hours.
double NearestMiddleDistance(int Day, double Hour, double offset)
{
    const double b = MiddleHour(Day) + offset;
    const double c = MiddleHour(Day - 1) + offset;
    const double d = MiddleHour(Day + 1) + offset;
    // The previous day's middle lies 24 hours earlier and the next day's 24 hours later. For hour
    // 23 and middles at 3 the distances are 20, 44 and 4, so the coming night counts.
    return std::min({std::fabs(b - Hour), Hour + 24 - c, d + 24 - Hour});
}

double Circadian(int Day, double Hour)
{
    return Bell(NearestMiddleDistance(ModelDay(Day), Hour, 0));
}

double Siesta(int Day, double Hour)
{
    return SiestaWeight * Bell(NearestMiddleDistance(ModelDay(Day), Hour, 12));
}

double Homeostatic(int Day, double Hour)
{
    const TSleepClass &log = *SleepLog;
    if (Day < log.DayOne)
        return 0.6;
    const TDateTime now = SleepDayToDate(Day) + Hour / 24;
    // The level at the start is only a guess, so the walk begins up to three days early to let its
    // influence fade.
    const int first = std::max(Day - 3, log.DayOne);
    TDateTime cursor = SleepDayToDate(first);
    double level = log.TimeInBlocks(cursor) ? 0.9 : 0.5;
    // Decays from cursor to t but leaves cursor where it is; the code that goes on afterwards
    // moves it.
    auto decayTo = [&](TDateTime t) { level = HomeostaticDecline(level, (t - cursor) * 24); };
    for (int day = first; day <= Day; ++day) {
        if (day > log.Size()) {
            decayTo(now);
            return level;
        }
        for (const TMemSleepBlock &block : log.Data[static_cast<size_t>(day - 1)]) {
            if (now < block.SleepStart) {
                decayTo(now);
                return level;
            }
            decayTo(block.SleepStart);
            level = HomeostaticRecovery(level, (std::min(block.SleepEnd, now) - block.SleepStart) * 24);
            if (now < block.SleepEnd)
                return level;
            cursor = block.SleepEnd;
        }
        const TDateTime midnight = SleepDayToDate(day + 1);
        if (cursor < midnight)
            decayTo(now < midnight ? now : midnight);
        cursor = midnight;
    }
    return level;
}

} // namespace

double Bell(double d)
{
    return std::exp(-d * d / (2 * BellWidth * BellWidth));
}

double HomeostaticDecline(double Level, double Hours)
{
    return Level * std::exp(HomeostaticDecay * Hours);
}

double HomeostaticRecovery(double Level, double Hours)
{
    // Sleep of 0.3 hours makes up half of what is missing from 1. The gain is not additive, two
    // blocks of 4 hours restore more than one of 8, so it is applied once to a block's whole
    // length.
    return Level + (1 - Level) * Hours / (Hours + RecoverySaturation);
}

double PropensityOf(double C, double H, double S)
{
    const double x = (std::pow(C, CircadianExponent) + (1 - H) * (1 - H) + S) / 3;
    return x / (x + PropensitySaturation);
}

double SleepMiddleHour(int Day)
{
    return ModelReady() ? MiddleHour(ModelDay(Day)) : 3;
}

double CircadianPropensity(int Day, double Hour)
{
    return ModelReady() ? Circadian(Day, Hour) : 0.5;
}

double SiestaPropensity(int Day, double Hour)
{
    return ModelReady() ? Siesta(Day, Hour) : 14;
}

double HomeostaticLevel(int Day, double Hour)
{
    return ModelReady() ? Homeostatic(Day, Hour) : 0.6;
}

double SleepPropensity(int Day, double Hour)
{
    if (!ModelReady())
        return 0.5;
    // Raised to the log's first day for all three parts, so an earlier day does not get the 0.6
    // that HomeostaticLevel gives for it.
    const int day = ModelDay(Day);
    return PropensityOf(Circadian(day, Hour), Homeostatic(day, Hour), Siesta(day, Hour));
}
