#pragma once
// Research computations that cross the repetition history with the sleep log.
// For every usable repetition they find where it fell in the sleeper's day
// (kind 0: whole hours since the last waking; kind 1: the hour of the
// circadian phase; kind 2: an estimate of the REM sleep of the night before,
// in steps of 10 minutes) and add its recall to one of 25 categories, with the
// alertness model's values at the same hour. With the export switch on, kinds
// 0 and 1 also write a comma-separated file to the program folder's sleep/
// folder (text for the learner, UTF-8: TextFiles.h) and open it.
//
// The category arrays are process-wide and shared with the sleep window's
// research pages, which also use ResearchSums and ResearchCounts as scratch;
// each computation overwrites entries 0 to 24.
#include "core/numeric/Regression.h"
#include "memory/history/RepetitionHistory.h"

#include <functional>

// Circadian phase measured from the model's expected waking instead of the
// day's actual waking.
extern bool ModelWaking;
// Repetitions scored from grades or retrievability instead of 1 and 0.
extern bool UseRetrievability;
// The next computation of kind 0 or 1 writes its file.
extern bool ResearchExport;
// Hours: the shortest sleep block that counts as the last sleep in kind 0.
extern double MinSleepBlock;
// Repetition cases counted by the last computation.
extern int32_t ResearchCases;

inline constexpr int ResearchCategories = 25;
// The average of a category without cases.
inline constexpr double NoCasesValue = 123456789.0;

extern TNumbers ResearchSums;
extern TNumbers AlertnessSums;
extern TNumbers CircadianSums;
extern TNumbers HomeostaticSums;
extern TNumbers SleepCoverage;
extern TNumbers RecallAverages;
extern TNumbers AlertnessAverages;
extern TNumbers CircadianAverages;
extern TNumbers HomeostaticAverages;
extern TNumbers CoverageAverages;
extern TNumbers ResearchCounts;

// Runs analysis 0, 1 or 2 into the category arrays (any other kind does
// nothing). A file that cannot be written throws.
void ComputeSleepResearch(uint8_t Kind);
// Known hour, grade 0 to 5, not a first repetition without lapses, an element
// and a date.
bool IsUsableRepetition(const TRepHistRecord &R);
// Hours of REM sleep estimated from the retiring and waking hours and the
// middle of the previous night's sleep.
double RemCoefficient(double RetireHour, double WakeHour, double MiddleHour);
// Fits recall to exp(A x hours + B) over categories 1 to 20 of kind 0.
void FitRecallDecline(double &A, double &B);
// Turns the sums into averages and normalises the model averages.
void FinishResearchCategories();
// Marks the category of the waking and one more, walking back, for every whole
// hour of the sleep before it.
void AddSleepCoverage(double HoursAwake, double SleepLength, double Position);

// The sleep window's redraw of its circadian alertness page with the partial
// data of the retrievability form; none until the window sets it. Returns the
// previous one.
using TAlertnessGraphHook = std::function<void()>;
TAlertnessGraphHook SetAlertnessCGraphHook(TAlertnessGraphHook hook);
