/*
 * Turns the sleep log into one record per day and predicts sleep hours from those records.
 * ComputeSleepStatistics walks the days in ascending order, since each record is smoothed from the
 * one before it: it chooses the night sleep, measures the phase shift, then derives lengths and
 * trailing hours. OptimumSleepHours reads the finished records, so they must be computed first.
 * LastWakingBefore asks the log directly, and PredictSleepMiddle works from its arguments alone.
 */
#include "sleep/SleepStatistics.h"

#include "core/Messages.h"
#include "core/text/DateText.h"
#include "sleep/SleepMeasures.h"
#include "sleep/SleepUnit.h"

#include <algorithm>
#include <cmath>

TData SleepStatistics;
bool ShowDayTicks = true;

namespace {

// The response of the expected middle to a difference in hours: K half
// saturation for positive and negative differences, 0 from 12 hours on.
double Response(double x, double positiveK, double negativeK)
{
    if (std::fabs(x) >= 12)
        return 0;
    // Both branches mirror each other and stay under 6 in size: 3 hours with a K of 3 gives 3, and
    // -1 with a K of 3 gives -1.5.
    return x > 0 ? 6 * x / (x + positiveK) : -6 * (-x) / (-x + negativeK);
}

} // namespace

bool HasStatistics(int d)
{
    return d >= 1 && d <= static_cast<int>(SleepStatistics.size());
}

namespace {

// Number of living TSleepDataNoticeOnce objects, and whether the notice was shown during the
// current pass.
int NoticeScopes = 0;
bool NoticeShown = false;

} // namespace

TSleepDataNoticeOnce::TSleepDataNoticeOnce()
{
    ++NoticeScopes;
}

TSleepDataNoticeOnce::~TSleepDataNoticeOnce()
{
    if (--NoticeScopes == 0)
        NoticeShown = false;
}

bool NoSleepLog()
{
    if (SleepLog && SleepLog->Size() > 0)
        return false;
    if (NoticeScopes > 0 && NoticeShown)
        return true;
    // Marked before the box: what the box's own event loop repaints asks
    // again within the same pass.
    NoticeShown = NoticeScopes > 0;
    InfoMsg(QStringLiteral("No sleep data available") + QStringLiteral("\r\n")
            + QStringLiteral("Add new data manually or use File : Import : Dozemark file"));
    return true;
}

// An equal number of days ends the work early. Otherwise every day from the first is computed
// again, not just the added ones; records before the first day keep their defaults, so that index
// d - 1 still fits day d.
void ComputeSleepStatistics(bool Rebuild)
{
    if (NoSleepLog())
        return;
    if (Rebuild)
        SleepStatistics.clear();
    const int size = SleepLog->Size();
    if (static_cast<int>(SleepStatistics.size()) == size)
        return;
    SleepStatistics.resize(static_cast<size_t>(size));
    const int first = std::max(SleepLog->DayOne, 1);
    double T = InitialTrailingTotalSleep;
    TDateTime M = -1;
    for (int d = first; d <= size; ++d) {
        TDataR &day = DayStatistics(d);
        TDateTime retire = -1, wake = -1, middle = -1;
        if (d == first) {
            day.TheCount = 0;
            ChooseNightSleep(d, retire, wake, middle, M);
            M = middle;
        } else {
            day.TheCount = static_cast<uint16_t>(DayStatistics(d - 1).TheCount + 1);
            M = DayStatistics(d - 1)._Middle;
            ChooseNightSleep(d, retire, wake, middle, M);
        }
        day._NightSleep = GetSleepLength(retire, wake);
        day._Retire = retire;
        day._Wake = wake;
        // DailyPhaseShift reads this record's wake and count, so both are stored beforehand.
        day._Shift = DailyPhaseShift(d);
        day._Middle = middle;
        const bool later = d != first;
        // A day without a night sleep borrows the previous day's length, which keeps -1 out of the
        // smoothing.
        if (later && (retire == -1 || wake == -1))
            day._NightSleep = DayStatistics(d - 1)._NightSleep;
        if (!later) {
            day._TrailingShift = day._Shift;
            day.TrailingNightSleep = day._NightSleep;
        } else {
            const TDataR &previous = DayStatistics(d - 1);
            day._TrailingShift = TrailingWeight * previous._TrailingShift + (1 - TrailingWeight) * day._Shift;
            // A trailing value of 8 hours and a day of 6 give 0.81 * 8 + 0.19 * 6 = 7.62.
            day.TrailingNightSleep =
                TrailingWeight * previous.TrailingNightSleep + (1 - TrailingWeight) * day._NightSleep;
        }
        double N = 0, P = 0;
        SleepLengthData(d, N, P);
        UpdateTrailingTotalSleep(d, T, N, P);
        // Replaces the length of the chosen sleep, already used for the smoothing above, with the
        // night sleep counted over 24 hours.
        day._NightSleep = N;
        day.Nap = P;
        day.SleepIn24Hours = N + P;
        day.TrailingTotalSleep = T;
        double retireHour = 0, wakeHour = 0;
        // Called for the trailing hours it stores in the record, which the fallback below reads;
        // the two locals are not used further.
        TrailingSleepHours(d, retireHour, wakeHour);
        if (day._NightSleep == -1)
            day._NightSleep = GetSleepLength(day.TrailingRetire, day.TrailingWaking);
    }
}

double DailyPhaseShift(int Day)
{
    if (!SleepLog || Day <= SleepLog->DayOne || !HasStatistics(Day) || Day < 2)
        return 0;
    const TDataR &previous = DayStatistics(Day - 1);
    const TDataR &day = DayStatistics(Day);
    const double S0 = previous._Shift;
    double A = 0;
    if (IsSleepDateTime(previous._Wake) && IsSleepDateTime(day._Wake))
        A = GetPhaseShift(previous._Wake, day._Wake);
    double B = 0;
    if (previous.TrailingWaking > 0 && day.TrailingWaking > 0)
        B = GetPhaseShift(previous.TrailingWaking, day.TrailingWaking);
    // The tiny term avoids 0 / 0 when both shifts are 0.
    const double u = std::min(std::fabs(B) / (0.000000001 + std::fabs(B) + std::fabs(S0)), 0.7);
    // Trust in the previous shift grows with the days behind: a count of 1 gives 0, 2 gives 0.5,
    // and from 20 on it stays at 0.95.
    const double v = day.TheCount > 0 ? std::min(1 - 1.0 / day.TheCount, 0.95) : 0;
    // With a count of 2, S0 = 1, A = 2 and B = 0, u is 0 and the shift is 0.5 * 1 + 0.5 * (1 / 2)
    // = 0.75.
    const double shift = v * S0 + (1 - v) * ((u * S0 + (1 - u) * (A / 2 + B / 2)) / 2 + B / 2);
    return std::min(shift, MaxDailyShift);
}

void TrailingSleepHours(int Day, double &RetireHour, double &WakeHour)
{
    RetireHour = 0;
    WakeHour = 0;
    if (!HasStatistics(Day))
        return;
    TDataR &day = DayStatistics(Day);
    // The day's own hours serve when no previous record can be used; an unknown -1 becomes hour 0
    // here.
    RetireHour = HourOfDay(day._Retire);
    WakeHour = HourOfDay(day._Wake);
    if (SleepLog && Day > SleepLog->DayOne && HasStatistics(Day - 1)) {
        const TDataR &previous = DayStatistics(Day - 1);
        if (previous.TrailingRetire >= 0 && previous.TrailingWaking >= 0) {
            const double h = previous.TrailingNightSleep / 2;
            // The previous middle is moved by the trailing shift and opened by half the trailing
            // night sleep to each side. A middle at 3:00, a shift of 0.5 and 8 hours give 23.5 and
            // 7.5.
            RetireHour = HourOfDay(previous._Middle + (previous._TrailingShift - h) / 24);
            WakeHour = HourOfDay(previous._Middle + (previous._TrailingShift + h) / 24);
        }
    }
    day.TrailingRetire = RetireHour;
    day.TrailingWaking = WakeHour;
}

void OptimumSleepHours(int Day, double &RetireHour, double &WakeHour)
{
    RetireHour = -1;
    WakeHour = -1;
    const int n = static_cast<int>(SleepStatistics.size());
    if (n == 0 || !SleepLog)
        return;
    const int F = SleepLog->DayOne;
    if (n < F) {
        ErrorMsg(QStringLiteral("Wrong starting day of the sleep timeline: ") + FormatDateTimeLong(SleepDayToDate(F)));
        // Besides reporting, this moves the log's first day back to the last day that has a
        // record.
        SleepLog->DayOne = n;
        return;
    }
    if (Day < F) {
        const int k = F - Day;
        const TDataR &first = DayStatistics(F);
        RetireHour = first.TrailingRetire - k * first._Shift;
        WakeHour = first.TrailingWaking - k * first._Shift;
    } else if (Day > n) {
        const int k = Day - n;
        const TDataR &last = DayStatistics(n);
        // A retiring hour of 23 with a shift of 0.5 becomes 24.5 three days past the end; it is
        // not wrapped.
        RetireHour = last.TrailingRetire + k * last._Shift;
        WakeHour = last.TrailingWaking + k * last._Shift;
    } else {
        RetireHour = DayStatistics(Day).TrailingRetire;
        WakeHour = DayStatistics(Day).TrailingWaking;
    }
}

TDateTime PredictSleepMiddle(double Shift, double Length, TDateTime Previous, TDateTime End, TDateTime Start)
{
    const double h = Length / 2 / 24;
    const TDateTime C = Start + h;
    if (Previous == -1)
        Previous = C;
    // A start more than 12 hours after the previous middle belongs to a later night, so the
    // comparison moves on by a day and the shift.
    const TDateTime centre = Start - 0.5 > Previous ? Previous + 1 + Shift / 24 : Previous;
    const double o = GetPhaseShift(centre - h, Start);
    const double r = GetPhaseShift(centre + h, End);
    const double startResponse = Response(o, 1, 3);
    const double endResponse = Response(r, 3, 3);
    const double startWeight = startResponse < 0 ? 3 : 7;
    const double endWeight = endResponse < 0 ? 3 : 5;
    double G = (startWeight * startResponse + endWeight * endResponse) / (startWeight + endWeight);
    G = std::clamp(G, -MaxDailyShift, MaxDailyShift);
    // The pull may not exceed both measured differences. With o = r = 1 the responses are 3 and
    // 1.5, so G = (7 * 3 + 5 * 1.5) / 12 = 2.375, which is replaced by their mean, 1.
    if (std::fabs(G) > std::fabs(o) && std::fabs(G) > std::fabs(r))
        G = (o + r) / 2;
    TDateTime answer = Previous;
    // Of the previous middle and its projections one and two days on, the one nearest the measured
    // middle C is returned.
    for (const TDateTime candidate : {Previous + 1 + G / 24, Previous + 2 + 2 * G / 24})
        if (std::fabs(candidate - C) < std::fabs(answer - C))
            answer = candidate;
    return answer;
}

TDateTime LastWakingBefore(TDateTime Time, bool Consolidate, double MinimumBlockLength, double &LastLength)
{
    // Set here for the case without a log; otherwise GetSleepStats sets it, also to -1 when no
    // block fits.
    LastLength = -1;
    if (!SleepLog)
        return -1;
    TDateTime lastWake = -1, lastRetire = -1;
    double nightLen = 0, napLen = 0;
    SleepLog->GetSleepStats(Time, Consolidate, 48, MinimumBlockLength, lastWake, lastRetire, LastLength, nightLen,
                            napLen);
    return lastWake;
}
