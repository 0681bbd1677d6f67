#pragma once
// Fitted summaries of the memory matrices for the analysis windows and the
// recall data report: the stability increase at retrievability 90% of a
// (difficulty, stability) cell and its power law over stability, the recall
// measured at 90%, a smoothed stability increase and the export of the recall
// lines. None of them changes a matrix.

// The stability increase at R = 90% of the row of (D, S), from an
// exponential fit of the increase against 1 - R; meanGap is the cases'
// mean gap between R and the increase, cases their number. Without cases
// 10 e^-1.98. A failure is reported as "Error computing recall at R=90%".
double RecallAtR90Fit(double &slope, double &intercept, double &meanGap, double D, double S, int &cases);

// The power law SInc90(S) = 1 + e^a S^b over the stability categories of D:
// returns b; cases, a and the value at S = 1 are given back.
double RecallAtR90(double D, int &cases, double &a, double &valueAtS1);

// The recall at R = 90% measured in the row of (D, S), in percent, from the
// line of recall against R through 100% at R = 100%; deviation is the root
// mean square gap, rAt90 the R in percent at which the fitted recall is 90%
// (0 when the result is 100).
double RecallAtR90Matrix(double D, double S, int &cases, double &deviation, double &rAt90, double &slope);

// The theoretical stability increase blended with the cell and its
// neighbourhood of measurements.
double SmoothedSInc(double D, double S, double R);

// reports/RecallData.csv: the slopes, intercepts and cases of the recall line
// of every (difficulty, stability) row; opened when written. A failure is
// reported as "Cannot save the recall matrix".
void SaveRecallMatrix();
