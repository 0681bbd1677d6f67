#pragma once
// The axes of the memory model. An item's memory is told by difficulty D (0 to
// 1, higher is harder), stability S (days until recall falls to 90%) and
// retrievability R (the probability of recall now); what the model learns is
// kept by categories of these variables, of the interval in days (the day
// scale) and of the lapse count, and the sleep research keeps recall by
// categories of hours awake and hours slept. Each axis maps a value to its
// category and a category back to the value it stands for.
//
// Rounding is to the nearest integer with halves to even. A category that does
// not fit its 8-bit type, or an input outside its 16-bit type, throws
// ERangeError for the calling operation's handler to report.
#include <cmath>
#include <cstdint>

// k of the forgetting curve R = exp(-k t / S), so that R = 0.9 when t = S.
inline const double DecayConstant = std::log(10.0 / 9.0);
// g of the stability axis: ln 6000 / ln 20 (category 20 stands for about 5172
// days).
inline const double StabilityExponent = std::log(6000.0) / std::log(20.0);

// Where a repetition history starts: the stability and difficulty of an item
// before its first repetition.
inline constexpr double DefaultStartStability = 4.0;
inline constexpr double DefaultDifficulty = 0.5;

// Categories 1..20 of difficulty, stability, retrievability and lapses; day
// scale categories 1..35.
inline constexpr int CategoryCount = 20;
inline constexpr int DayScaleCount = 35;

// ---- Category axes ----

// A negative D gives 10 silently; D above 1 reports "Difficulty above 1.0"
// with the value and gives 10; otherwise Round(19 D) + 1, 1..20. A D that is
// not a number throws ERangeError.
uint8_t DifficultyCategory(double D);
// (c - 1) / 19.
double DifficultyOfCategory(uint8_t c);

// S clamped (ClampStability); x = S - 2, 0 when negative; Round(x^(1/g)) + 1
// within 1..20. An S that is not a number throws ERangeError.
uint8_t StabilityCategory(double S);
// (c - 1)^g + 2 days.
double StabilityOfCategory(uint8_t c);

// Round(20^R): R in [0, 1] gives 1..20; a result beyond 255 throws.
uint8_t RetrievabilityCategory(double R);
// ln c / ln 20; category 0 has no value and throws.
double RetrievabilityOfCategory(uint8_t c);

// An interval in whole days (0..65535, 0 counting as 1): Round(ln d / ln 1.4)
// + 12, at most d and at most 35.
uint8_t DayScaleCategory(int64_t days);
// The days category c stands for: max(c, Trunc(1.4^(c - 12)) + 1).
double DayOfScaleCategory(uint8_t c);

// A lapse count (0..255) limited to 1..20.
uint8_t ClampCategory(int64_t count);

// A fraction of a day x (hours / 24): Round(23 x) + 1; outside 0..255 throws.
uint8_t AwakeHoursCategory(double x);
uint8_t SleepHoursCategory(double x);
// (c - 1) / 23.
double AwakeHoursOfCategory(uint8_t c);
double SleepHoursOfCategory(uint8_t c);

// ---- Clamps ----
// Each works in place and tells whether it changed the value; a value of -1 or
// less means "unknown" and is left as it is.

// Stability within 0.7..44530 days.
bool ClampStability(double &S);
// Retrievability within 0.005..0.995.
bool ClampRetrievability(double &R);
