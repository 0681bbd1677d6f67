#pragma once
// The step formulas of the memory model: how retrievability falls with time,
// the theoretical stability increase, and what one graded repetition makes of
// an item's difficulty and stability. Pure functions of their arguments; the
// replay of a repetition history and the new interval put them together with
// the fits of the learned matrices (MemoryMatrices.h).
//
// A division by zero or a result that is not a number throws ERangeError for
// the calling operation's handler to report.
#include <cstdint>

// Grades 3, 4 and 5 pass; 0, 1 and 2 fail; every other code is neither.
inline bool IsPassingGrade(int grade)
{
    return grade >= 3 && grade <= 5;
}
inline bool IsFailingGrade(int grade)
{
    return grade >= 0 && grade <= 2;
}

// R after t days at stability S: exp(-k t / S) through SafeExp.
double RetrievabilityAfter(double t, double S);
// The stability implied by recall p observed after t days: -k t / ln p.
double StabilityFromRecall(double p, double t);

// The stability increase that theory expects of a successful repetition at
// (D, S, R): C exp(-E R) with A = 3 + 12 (1 - D), B = -0.08 - 0.27 D,
// C = 1 + (A - 1) S^B, E = 2.25 - 2 D (at most 600); limited to [0.8, 20].
double TheoreticalSInc(double D, double S, double R);

// The expected recall: the matrix recall weighted by its cases,
// w = cases / (cases + 3.5), blended with the exponential R.
double BlendExpectedRecall(int32_t cases, double R, double matrixRecall);

// The stability at a repetition after t days, from Sr (the stability implied by
// the expected recall), S (the stability before) and t itself:
// ((100 + wR) Sr + 175 S + wT t) / (100 + wR + 175 + wT). A passing grade has
// wR = 1.25 n / (n + 333) (n the cases of the recall line) and, when t >= S,
// wT = 100 q / (q + 3) with q = t / S; a failing grade has wR = 1 and, when
// t <= S, wT = 200 q / (q + 1) with q = 1 - t / S; other codes keep wR = 0.1
// and wT = 0.01.
double EstimateStabilityAtRepetition(int32_t cases, int grade, double t, double Sr, double S);

// The stability after a passing repetition: Sest times the blend of the
// matrix's increase M (weighted by v = 10 m / (m + 300), m its cases) and the
// theoretical one T, not above t max(M, T) (Sest + min(1, t) when that cap is
// below Sest), at least 0.1.
double StabilityAfterRecall(int32_t sincCases, double Sest, double t, double matrixSInc, double theorySInc);

// The new difficulty after a grade, E being the expected recall: the target
// (0.1 - (a - E)) 9 with a = 1 for grades above 2, approached by w = 0.2 (0.7
// at the second repetition without lapses), halved when a pass would raise D
// or a failure lower it; within [0, 1].
double UpdateDifficulty(int grade, int repetitions, int lapses, double D, double E);

// A measured stability increase of a passing grade within [0.8, 20]; true
// when it changed.
bool ClampMeasuredSInc(double &x, int grade);

// The recall score of a grade for the sleep research: 0 gives 0.01, 1 0.1,
// 2 0.2, 3 0.7, 4 0.9, 5 0.99, other codes 0.8.
double GradeToScore(int grade);
