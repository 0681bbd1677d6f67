#pragma once
// The comparison of the two algorithms at every graded repetition: just
// before a repetition is committed the element window hands over its outcome;
// the older algorithm's prediction (from its expected forgetting index) and
// the current one's are scored against the grade. The running totals are the
// collection's figures of the day (CollectionSettings.h: DayFigures), kept
// with its settings; with the collection's log switch ("QV16vsQV17 log") each
// repetition also becomes a line of stats/QV16-v-QV17.csv.
#include <QString>

struct TItemOptimizationData;

extern const QString ComparisonLogHeader;

// Scores one committed repetition (nothing when its PredictedR is not above
// 0.00000001). The title column is the element window's caption. A failure is
// reported as "Error updating QV16/QV17 metrics".
void UpdateAlgorithmComparison(const TItemOptimizationData &data);
// Adds one repetition to the day's totals and recomputes the means, the root
// mean square errors and the success rate.
void UpdateComparisonTotals(double success, double R16, double R17, double err16, double err17);
// Zeroes the day's count and sums; the means go back to the settings'
// defaults.
void ResetComparisonTotals();
