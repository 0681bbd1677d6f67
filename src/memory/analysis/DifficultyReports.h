#pragma once
// Reports built on the difficulty estimate (DifficultyEstimate.h): the
// deviations of one item's history at every difficulty category
// (reports/Difficulty.csv) and the difficulty of every item of the collection
// beside its older estimates (reports/Difficulty Statistics.csv). Both open
// when written.
#include "memory/history/RepetitionHistory.h"

// The difficulty of one element: its history's estimate (which also fills
// the analysis table with the best start stability, returned in s0), 0.5 for
// a history that does not start with a first repetition ("Incomplete
// repetition history!" becomes a line of an open progress box). count gets
// the number of history records.
double GetItemDifficulty(int element, double &s0, int &count);

// Over detail entries 1..n of category c with a metric above 0, the k-th
// such entry weighing w^k: the weighted mean metric, 0 without entries.
double WeightedRepetitionDeviation(int c, double w, int n);

// Writes reports/Difficulty.csv from the analysis table and opens it (throws
// on a file error).
void DifficultyAnalysis();

// The history's root mean square prediction error under the stability-increase
// model of maximum x (each record i weighing i^3), and the x of 1.01 .. 333
// (by factors of 1.1) that gives the lowest one.
double SIncMaxModel(double x, double S, double R);
double SIncMaxDeviation(const TRepHistory &history, double x);
double BestSIncMaxSearch(const TRepHistory &history);

// Writes reports/Difficulty Statistics.csv over every item and opens it. A
// failure is reported as "Cannot collect difficulty data".
void CollectDifficultyData();
