#pragma once
// The REM, Napping, Learning (with its prior-sleep chart) and Consolidation
// pages of the sleep window: averages per category, weighted by their numbers
// of cases, on the window's shared graph. Each page is rebuilt whenever it
// becomes active. Point j of the Napping, Learning, prior-sleep and
// Consolidation charts shows category j and is labelled with that category's
// own value (j / 3 hours, j / 5 hours, j hours, j percent); category 0 is
// never shown.
//
// The fills use ResearchSums and ResearchCounts (SleepResearch.h) as scratch.
#include <array>

class TGraph;
class TSleepForm;

// Recall by the estimate of the REM sleep of the night before (research kind
// 2), 25 classes of 10 minutes.
void FillREMGraph(TGraph &graph);
// Nap length in minutes by night-sleep length in thirds of an hour, with an
// exponential fit anchored at 240 minutes for no night sleep.
void FillNappingGraph(TGraph &graph);
// Night-sleep length by the learning of the 8 hours before retiring (fifths of
// an hour; only days whose 30 hours before retiring hold 7 to 12 hours of
// sleep), with the weighted regression line; or (PriorSleep) by the sleep of
// those 30 hours in whole hours, every day counting.
void FillLearningGraph(TGraph &graph, bool PriorSleep);
// Recall against consolidation (or the other way round when
// ConsolidationOrientation is off) over the days of the collection's history;
// only categories of more than 3000 cases are shown.
void FillConsolidationGraph(TGraph &graph);

void PaintREMPage(TSleepForm &form);
void PaintNappingPage(TSleepForm &form);
void PaintLearningPage(TSleepForm &form);
void PaintPriorSleepPage(TSleepForm &form);
void PaintConsolidationPage(TSleepForm &form);

// The classes of the waking hour of the Phase shift page: sums of hours after
// waking and their counts.
struct TOptimumHoursRecord {
    double NapStartS = 0, NapEndS = 0, SleepStartS = 0, SleepEndS = 0;
    int NapStartC = 0, NapEndC = 0, SleepStartC = 0, SleepEndC = 0;
};
inline constexpr int PhaseShiftClasses = 15;
// Entry k - 1 is class k.
using TPhaseShiftGraph = std::array<TOptimumHoursRecord, PhaseShiftClasses>;

// Adds one block of the 24 hours after a waking (start and end in hours after
// the waking) to the class of the waking hour: a nap (under 3 hours, starting
// between 3 and 12 hours after waking) or a night sleep (over 3.5 hours,
// starting more than 14 hours after waking); other blocks add nothing. A class
// outside 1..15 is reported and clamped.
void AddOptimumHoursCase(TPhaseShiftGraph &graph, double RelEnd, double RelStart, double WakeHour);
