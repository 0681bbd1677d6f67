#pragma once
// Per-day sleep statistics: for every day of the sleep log a record of where
// the day's main night sleep began, ended and had its middle, the day's phase
// shift, night sleep, naps and total sleep, and exponentially smoothed
// ("trailing") versions of them from which the next retiring and waking hours
// are predicted. The sleep window's charts, the alertness model, the research
// exports and the sleep-recall matrix read them.
//
// Times are date-times, hours are hours of the day (0 to 24) and lengths are
// hours; -1 stands for "unknown" (SleepMeasures.h).
#include "platform/DateTime.h"

#include <cstdint>
#include <vector>

// What the night-sleep choice records of a day for the sleep window's ticks.
struct TDebugRec {
    TDateTime _SleepStart = 0;
    TDateTime _SleepEnd = 0;
    TDateTime _CircadianBracketStart = 0;
    TDateTime _CircadianBracketEnd = 0;
};

struct TDataR {
    uint16_t TheCount = 0;     // days since the first day of the log
    TDateTime _Retire = 0;     // start of the main night sleep, -1 when none
    TDateTime _Wake = 0;       // its end, -1 when none
    TDateTime _Middle = 0;     // middle of the night sleep as chosen, -1 when none
    double _Shift = 0;         // the day's phase shift in hours
    double _NightSleep = 0;    // hours of night sleep
    double SleepIn24Hours = 0; // night sleep + naps
    double NapGap = 0;         // not used
    double Nap = 0;            // hours of naps
    double TrailingRetire = 0; // smoothed retiring hour
    double TrailingWaking = 0; // smoothed waking hour
    double _TrailingShift = 0; // smoothed phase shift
    double TrailingNightSleep = 0;
    double TrailingNap = 0; // not used
    double TrailingTotalSleep = 0;
    TDebugRec Debug;
};
using TData = std::vector<TDataR>;

// Entry d - 1 belongs to day d of the sleep log. Process-wide for the run;
// ComputeSleepStatistics rebuilds or extends it.
extern TData SleepStatistics;
// The sleep window's day ticks: while on, the night-sleep choice records its
// bracket in the day's Debug record.
extern bool ShowDayTicks;

inline constexpr double TrailingWeight = 0.81;
inline constexpr double MaxDailyShift = 2.5;
inline constexpr double InitialTrailingTotalSleep = 6;

// The record of day d (1-based); d must be held.
inline TDataR &DayStatistics(int d) { return SleepStatistics[static_cast<size_t>(d - 1)]; }
// Day d has a record.
bool HasStatistics(int d);

// True, after the information "No sleep data available", when there is no
// sleep log or it holds no day.
bool NoSleepLog();

// While one lives, the information of NoSleepLog is shown at most once: a
// command of the sleep window that asks for the statistics several times (a
// page change, a repaint of the charts) tells the user once. Scopes nest; the
// outermost one ends the pass.
class TSleepDataNoticeOnce {
public:
    TSleepDataNoticeOnce();
    ~TSleepDataNoticeOnce();
    TSleepDataNoticeOnce(const TSleepDataNoticeOnce &) = delete;
    TSleepDataNoticeOnce &operator=(const TSleepDataNoticeOnce &) = delete;
};

// Brings SleepStatistics up to date with the sleep log. Only a change in the
// number of days triggers the work; callers that changed the log in place pass
// Rebuild, which empties the array first.
void ComputeSleepStatistics(bool Rebuild);
// The day's phase shift in hours (0 on the log's first day); above 2.5 is cut
// to 2.5.
double DailyPhaseShift(int Day);
// The day's smoothed retiring and waking hours, stored in its record.
void TrailingSleepHours(int Day, double &RetireHour, double &WakeHour);
// The predicted hours of any day, also before the first and after the last day
// of the statistics (projected by the shift of the nearest end); -1 when there
// are no statistics. The results may leave 0..24.
void OptimumSleepHours(int Day, double &RetireHour, double &WakeHour);
// The middle (date-time) of a night sleep from Start to End of Length hours,
// pulled toward the expected middle that follows Previous (-1: none) by Shift.
TDateTime PredictSleepMiddle(double Shift, double Length, TDateTime Previous, TDateTime End, TDateTime Start);
// The end of the last sleep of the 48 hours before Time (-1 when none), with
// LastLength its length in hours.
TDateTime LastWakingBefore(TDateTime Time, bool Consolidate, double MinimumBlockLength, double &LastLength);
