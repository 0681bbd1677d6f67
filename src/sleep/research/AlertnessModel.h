#pragma once
// The two-process model of sleep propensity: a homeostatic level that decays
// while awake (halving every 5.5 hours) and is restored by sleep, and a
// circadian component locked to the sleeper's own middle of night sleep with
// a smaller siesta bell twelve hours later. P = x / (x + 0.2) with
// x = (C^0.8 + (1 - H)^2 + S) / 3; alertness is 1 - P.
//
// Every function reads the sleep log and the per-day statistics as they are
// at the call (the callers bring the statistics up to date first). Without
// statistics each call reports "Sleep optimization data not initialized" once
// and gives its fallback. Day is a sleep day number, Hour an hour of that day.
#include <cmath>

// Hours; set through SetHomeostaticHalfLife, which also sets the decay rate.
inline double HomeostaticHalfLife = 5.5;
inline double HomeostaticDecay = std::log(0.5) / 5.5;
inline void SetHomeostaticHalfLife(double hours)
{
    HomeostaticHalfLife = hours;
    HomeostaticDecay = std::log(0.5) / hours;
}
inline constexpr double CircadianExponent = 0.8;
inline constexpr double PropensitySaturation = 0.2;
inline constexpr double RecoverySaturation = 0.3;
inline constexpr double BellWidth = 2.5;
inline constexpr double SiestaWeight = 0.6;

// exp(-d^2 / (2 x 2.5^2)): 1 at d = 0.
double Bell(double d);
// The hour (0 to 24) of the middle of Day's night sleep, averaged with a
// neighbour's across midnight (fallback 3).
double SleepMiddleHour(int Day);
// C in 0..1 (fallback 0.5).
double CircadianPropensity(int Day, double Hour);
// S in 0..0.6 (fallback 14).
double SiestaPropensity(int Day, double Hour);
// H in 0..1, 1 fully rested (fallback 0.6; 0.6 also for a day before the
// log's first day).
double HomeostaticLevel(int Day, double Hour);
// P (fallback 0.5).
double SleepPropensity(int Day, double Hour);

// The two updates of the homeostatic level: hours awake and hours asleep.
double HomeostaticDecline(double Level, double Hours);
double HomeostaticRecovery(double Level, double Hours);
// P of the three components.
double PropensityOf(double C, double H, double S);
