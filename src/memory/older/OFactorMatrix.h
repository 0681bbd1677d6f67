#pragma once
// How the older algorithm learns from a repetition, in two stages. First the
// repetition is counted in the retention statistics of its matrix cell and the
// cell's forgetting curve gives a new R-Factor: the U-Factor (in the
// first-interval column, the number of days) at which recall falls to 90 %.
// Then the O-Factor matrix is recomputed from the R-Factors: the first
// intervals by lapses from an exponential fit of the first-interval column,
// the other cells from a power law whose decay (the D-Factor) is fitted per
// A-Factor category and smoothed into a straight line over the A-Factors.
//
// The steps of an outcome work on the working copy of the optimisation
// record; the analysis graphs call the fits on the committed record.
#include "memory/MemoryModel.h"

#include <QByteArray>

// The cell a repetition teaches: (Lapses + 1, 1) when the interval just used
// was a first interval (Repetitions 1), else (the item A-Factor category,
// the rounded repetition category).
void RepetitionCell(const TItemOptimizationData &data, int &row, int &column);

// OldRF and OldOF (before) or NewRF, NewOF and Cases (after) from the cell of
// the repetition in the working copy.
void RecordOFactorChange(TItemOptimizationData &data, bool after);

// Counts the repetition in the retention statistics of its cell (a failure
// in the last U-Factor category may count as passed, drawn from the
// program's generator, since it may have happened anywhere beyond) and stores
// the cell's new R-Factor, in the working copy.
void UpdateRFactorMatrix(TItemOptimizationData &data);

// The decay d of recall R = e^(-d U) in a cell: from the stored R-Factor
// without cases, else fitted through (0, 0) on the logarithms of the recall
// of each U-Factor category. 0.07 after a reported failure.
double CellForgettingCurveDecay(const QByteArray &record, int row, int column);

// The O-Factor matrix from the R-Factors: the four steps below in turn.
void RecomputeOFMatrix(QByteArray &record);
// The first intervals by lapses: an exponential fit of the first-interval
// column (ln of days on lapses, weighted by cases + 1), limited to 1..20
// days. Slope and intercept start as -0.18 and 2.5 and keep those values when
// the fit fails.
void ApproximateFirstInterval(const QByteArray &record, double &slope, double &intercept);
void ApproximateFirstIntervalVector(QByteArray &record);
// The D-Factor of an A-Factor category (2..20): the decay of
// R-Factor (k, j) = 1.2 + (A - 1.2) (j - 1)^(-D) over columns 3..20, pinned to
// the A-Factor in column 2, x 10,000 within 0..30,000, and its cases.
void ComputeDFactor(QByteArray &record, int category);
void ComputeDFactors(QByteArray &record);
// The line D = B + A x A-Factor through the D-Factors (and the fixed point
// A-Factor 1.2, D 1.0); a slope beyond +-0.5 pivots about A-Factor 3.6. A and
// B start as 0.004 and 0.98 and keep those values when the fit fails.
void FitOFMatrixAB(const QByteArray &record, double &A, double &B);
// The pivot of a slope beyond +-0.5: the line keeps its value at 3.6.
void PivotOFMatrixAB(double &A, double &B);
// A x aFactor + B limited to 0..3.
double ClampLinear03(double A, double B, double aFactor);
// Columns 2..20 of the O-Factor matrix from the line: row 1 grows by 1.2,
// row j by (A_j - 1.2) (c - 1)^(-D) + 1.2 with D from the line.
void ComputeOFMatrix(QByteArray &record, double A, double B);
