#pragma once
// An item's difficulty estimated from its whole repetition history: the
// history is replayed at every difficulty category, and the category under
// which the model predicts the history best is kept. The estimate gives the
// start stability of the replay.
#include "memory/model/MemoryCategories.h"
#include "memory/history/RepetitionHistory.h"

#include <array>

// The last analysed history at each difficulty category.
inline constexpr int DifficultyDetailRecords = 400;

struct TDifficultyDetail {
    double Metric = 0;
    double Weight = 0;
    int Grade = 0;
    double Interval = 0;
    double Stability = 0;
    double Retrievability = 0;
};

struct TDifficultyCategoryAnalysis {
    double Difficulty = 0;
    double Deviation = 0;
    // Entries 1..400 of the history's records (slot 0 unused); records
    // without a grade stay zero.
    std::array<TDifficultyDetail, DifficultyDetailRecords + 1> Details{};
};

// Categories 1..20 (slot 0 unused); EstimateItemDifficulty clears and refills it.
using TDifficultyAnalysisTable = std::array<TDifficultyCategoryAnalysis, CategoryCount + 1>;
TDifficultyAnalysisTable &DifficultyAnalysisTable();

// The weighted mean prediction error of the history replayed at difficulty
// category c from start stability s0 (each graded record weighs twice the one
// before it); only records with a non-zero interval count, the walk ends at
// record count. S gets the stability reached. Stability grows by the
// theoretical increase with useTheory, by the stability-increase matrix
// otherwise. 0 without counted records.
double DifficultyCategoryDeviation(const TRepHistory &history, int c, int count, bool useTheory, double &S,
                                   double s0);

// The difficulty 0..1 whose category predicts the first count records (0: all)
// best: the mean of the first and the last category of the lowest deviation;
// 0.5 for a history of fewer than two records. s0 is the default start
// stability with useDefaultS0, else the history's best (ComputeBestS0),
// returned. A failure is reported as "Error looking for optimum difficult and
// startup stability" and gives 0.5.
double EstimateItemDifficulty(const TRepHistory &history, double &s0, int count, bool useDefaultS0);
double ItemDifficultyForS0(const TRepHistory &history);
double ItemDifficultyWithBestS0(const TRepHistory &history, double &s0);
