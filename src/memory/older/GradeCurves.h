#pragma once
// The two learned grade curves of the older algorithm, which does not take a
// grade at face value:
// - the grade by forgetting index, Grade = e^(A FI + B), fitted on the mean
//   grade of each forgetting-index slot: it turns a grade into an estimated
//   forgetting index and into a normalised grade, the grade that would have
//   been given at a forgetting index of 10 %;
// - the first grade by A-Factor, FirstGrade = 5.2 - e^(A AF + B), fitted on
//   the mean first grade of each A-Factor category: it gives a new item's
//   A-Factor from its first grade.
//
// Updates write the working copy of the optimisation record; the fits read
// the committed record, so that a repetition's own update never feeds its
// own fit. The analysis graphs call the fits on the committed record too.
#include "memory/MemoryModel.h"

#include <QByteArray>

// Files a grade under slot Round(expectedFI), limited to 1..18, of the
// grade-versus-forgetting-index graph (a running mean).
void UpdateGradeVsFIData(int grade, double expectedFI);
// The fit of the grade by forgetting index (slot i at forgetting index
// i + 2), A within -0.2..-0.01 and B within 0.8..1.8; -0.018 and 1.93 when it
// fails. Without a record, on the committed one.
void FitGradeVsFI(const QByteArray &record, double &A, double &B);
void FitGradeVsFI(double &A, double &B);
// e^(A FI + B) within 0.1..5, and its inverse within 0.2..90 (50 when A is
// 0). With A and B both 0 the curve is fitted first.
double GradeFromForgettingIndex(double A, double B, double forgettingIndex);
double ForgettingIndexFromGrade(double A, double B, double grade);
// The forgetting index at which the matrices expect the repetition, from the
// U-Factor and the expected O-Factor (the first interval after a first
// interval), within 0.1..99.5.
double ExpectedForgettingIndex(const TItemOptimizationData &data);
// Sets EstimatedFI, ExpectedFI, NormalizedGrade and its range NGMin..NGMax.
// A passing grade is never normalised below 2.5, a failing one never above.
void NormalizeGrade(TItemOptimizationData &data);
// Files the item's first grade under the category of its new A-Factor, from
// the second repetition after memorising on.
void UpdateGradeVsAFactorData(const TItemOptimizationData &data);
// The fit of the first grade by A-Factor, A at most 0; -0.67 and 2.4 when it
// fails. Without a record, on the committed one.
void FitFirstGradeCurve(const QByteArray &record, double &A, double &B);
void FitFirstGradeCurve(double &A, double &B);
// The A-Factor that the fitted curve gives a first grade, within 1.2..6.9.
double AFactorFromFirstGrade(double grade);
