#pragma once
// The current algorithm's new interval of a graded item: the item's history
// is replayed, the grade is applied to its last state, and the stability that
// results, randomized a little, is the interval. Nothing is written here. Just
// before the repetition is committed the element window may ask which of the
// diverging intervals to use.
#include "memory/MemoryModel.h"
#include "memory/MemoryReplay.h"

// Thresholds of the interval question.
inline constexpr int IntervalQuestionMinDays = 14;
inline constexpr int IntervalQuestionPercent = 40;
inline constexpr double IntervalQuestionFactor = 2.5;

// Set by the element window: the next interval question is skipped (and the
// switch cleared).
extern bool SkipIntervalQuestion;

// OI17 and NI17 from the item's replay, NewInterval (rounded, at least 1), the
// U-Factor, the recall figures and the difficulty.
void ComputeNewInterval(TItemOptimizationData &data);
// The interval in days after the grade, at least 1: the stability the step
// gives the item's last state at the time since its last repetition (now, by
// the collection's clock), or the first forgetting curve's interval without
// states, randomized. states is filled by the replay when empty. expR,
// usualR, predictedR and difficulty stay -1 for an element that is not an
// item or is deleted; expR is 0 without states. A failure is reported as
// "Cannot compute new interval" and gives the interval reached.
double CurrentAlgorithmInterval(int element, TDSRArray &states, int grade, double &expR, double &usualR,
                                double &predictedR, double &difficulty);
// The interval shortened or lengthened at random: with u and v drawn in that
// order from the program's generator, p = u^1.6; v > 0.5 gives
// I - 0.76 I^0.809 p, otherwise I + 3 I^0.58 p.
double RandomizeInterval(double interval);
double RandomizeInterval(double interval, double u, double v);
// NewInterval / UsedInterval (NewInterval itself at a first repetition),
// corrected for massed presentation, at least 1; the correction may raise
// NewInterval. A used interval below 1 is reported and taken as 1.
double ComputeUFactor(TItemOptimizationData &data);
// Below the factor b = 1.7 u^-0.1 (1.1 from 70 days on, at least 1.1) the
// interval becomes Round(b u + 0.5) and the U-Factor follows; nothing beyond
// 1460 days.
void MassedPresentationCorrection(double &uFactor, int32_t &newInterval, int32_t &usedInterval);
// For a passing grade: asks which interval to use when the current interval
// is above the minimum and diverges from the older one by the percentage or
// from the scheduled one by the factor; the U-Factor follows the choice.
// Nothing is asked while the older algorithm gives no interval.
void ConfirmDivergentInterval(TItemOptimizationData &data);
// "Which interval do you want to use?": true when another interval than
// newInterval was chosen (it is set). "H" opens the help search and asks
// again; Cancel keeps the interval.
bool AskIntervalChoice(int olderInterval, int currentInterval, int oldInterval, int usedInterval,
                       int32_t &newInterval);
// The older and the current algorithm's intervals of the element at a grade
// (the collection computes the outcome; nothing is stored).
void GetOutcomeIntervals(int element, int grade, int &oi16, double &oi17);
