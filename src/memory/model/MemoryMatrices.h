#pragma once
// What the memory model has learned from the open collection: the matrices and
// forgetting curves over the category axes (MemoryCategories.h), the fits that
// turn them into predictions, and the rules by which one graded repetition
// changes them. One process-wide TMemoryModel holds every array in the layout
// of its file in the collection's alg17 folder (MemoryFiles.h); it is seeded
// with the theoretical stability increase when the program starts and cleared
// and re-seeded when a collection opens.
//
// Three-dimensional arrays have 21 slots a side, numbered 1 to 21 (categories
// 1..20; slot 21 stays zero), last index fastest: cell [a][b][c] is element
// (a - 1) 441 + (b - 1) 21 + (c - 1). The post-lapse curves are 21 x 21 x 36
// from 1 ([R category][lapses category][day-scale category]); the first
// forgetting curve has slots 0..35 (by day-scale category), the difficulty
// distribution 1..20 and the sleep recall 25 x 25 from 1 ([awake-hours
// category][sleep-hours category]).
//
// An index outside its array throws ERangeError; a count past the largest
// 32-bit value throws EIntOverflow. Both reach the calling operation's
// handler. The fits catch their own failures, report them and return their
// defaults.
#include "memory/model/MemoryCategories.h"

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int MatrixSide = 21;
inline constexpr int MatrixCells = MatrixSide * MatrixSide * MatrixSide; // 9261
inline constexpr int CurveSlots = 36;                                    // day-scale 0..35
inline constexpr int PostLapseCells = MatrixSide * MatrixSide * CurveSlots; // 15876
inline constexpr int SleepSide = 25;
inline constexpr int SleepCells = SleepSide * SleepSide;

// The element of cell [a][b][c] of a 21 x 21 x 21 matrix (each from 1).
int MatrixIndex(int a, int b, int c);
// The element of cell [r][l][t] of a post-lapse matrix (each from 1).
int PostLapseIndex(int r, int l, int t);
// The element of cell [awake][sleep] of the sleep recall (each from 1).
int SleepIndex(int awake, int sleep);

// A 32-bit count raised by one; past the largest value throws EIntOverflow.
int32_t IncrementedCount(int32_t n);

// A line of recall against retrievability fitted to one row of the recall
// matrices: ln recall = Slope R + Intercept; Cases is the number of graded
// repetitions it rests on.
struct TRecallLine {
    int32_t Cases = 0;
    double Slope = 0;
    double Intercept = 0;
};

class TMemoryModel {
public:
    TMemoryModel();

    // ---- The arrays ----
    std::array<double, MatrixCells> SIncMatrix{};  // stability increase [D][S][R]
    std::array<int32_t, MatrixCells> SIncCases{};  // measurements in each SIncMatrix cell
    std::array<int32_t, MatrixCells> RecallMatrix{}; // successful recalls (grades 3 to 5)
    std::array<int32_t, MatrixCells> RecallCases{};  // graded repetitions
    std::array<int32_t, CurveSlots> FirstCurveRecall{}; // first reviews that succeeded
    std::array<int32_t, CurveSlots> FirstCurveCases{};  // first reviews
    std::array<int32_t, PostLapseCells> PostLapseRecall{}; // first reviews after a lapse that succeeded
    std::array<int32_t, PostLapseCells> PostLapseCases{};  // first reviews after a lapse
    std::array<int32_t, CategoryCount> DifficultyDistribution{}; // items by difficulty category 1..20
    std::array<double, SleepCells> SleepRecall{};    // mean recall [awake hours][sleep hours]
    std::array<int32_t, SleepCells> SleepRecallCases{};

    // While set, every replayed repetition registers in the matrices (the
    // recomputation from all histories); the other switch, registering only
    // the last repetition of a replay, is
    // TMemoryServices::RegisterLastRepetitionOnly.
    bool RecomputeAllRepetitions = false;

    // Cells by category, range-checked.
    double &SInc(int d, int s, int r) { return SIncMatrix[MatrixIndex(d, s, r)]; }
    int32_t &SIncCount(int d, int s, int r) { return SIncCases[MatrixIndex(d, s, r)]; }
    int32_t &Recall(int d, int s, int r) { return RecallMatrix[MatrixIndex(d, s, r)]; }
    int32_t &RecallCount(int d, int s, int r) { return RecallCases[MatrixIndex(d, s, r)]; }
    int32_t &Difficulties(int d);

    // ---- Seeding and clearing ----

    // Every cell [i][j][k], i, j, k in 1..20, of SIncMatrix becomes
    // TheoreticalSInc of the values of its categories.
    void InitTheoreticalSIncMatrix();
    // Zero-fills the stability-increase, recall and post-lapse matrices and
    // the first curve, seeds SIncMatrix and zero-fills the difficulty
    // distribution. The sleep recall is left alone.
    void ClearMemoryMatrices();
    // Zero-fills SIncCases, RecallMatrix and RecallCases, keeping SIncMatrix.
    void ClearRecallCaseMatrices();
    // Zero-fills both sleep recall arrays.
    void ClearSleepRecall();
    // Back to the state of program start: the matrices cleared and seeded,
    // the sleep recall zero, the switch off and no file to keep (tests).
    void Reset();

    // ---- Fits and predictions ----

    // The line of ln recall against R over r = 1..20 of row [d][s]: each
    // point weighs its cases; a point without cases lies on the default line
    // ln(0.64 R + 0.3), a point whose cases never recalled at ln 0.005 (the
    // lowest retrievability). A failure is reported as "Cannot compute
    // stability from forgetting curve decay" and leaves line as it was.
    void FitRecallLine(int d, int s, TRecallLine &line) const;
    // The recall the matrices expect at R for the categories of (D, S),
    // clamped and blended with R by the cases of the row. A failure is
    // reported as "Cannot compute predicted retrievability from exponential
    // approximation" and gives R.
    double PredictedRetrievability(double D, double S, double R) const;

    // The first interval of an item: the first forgetting curve's 90% point in
    // days, blended with 3 days by its cases, within 0.1..33. Slope and
    // Intercept get the fitted curve (recall = e^Intercept t^Slope). A failure
    // is reported as "Cannot compute forgetting curve decay".
    double ForgettingCurveDecay(double &Slope, double &Intercept) const;
    double OptimumFirstInterval() const;
    // The post-lapse curve of [r][l]: its 90% point blended with 1 day, within
    // 0.1..9. A failure is reported as "Cannot compute post-lapse forgetting
    // curve decay" and gives 1.
    double PostLapseForgettingCurveDecay(int r, int l, double &Slope, double &Intercept) const;
    double GetPostLapseDecay(int r, int l) const;
    // The stability after a lapse: at least 1 day, else the post-lapse decay
    // of the categories of R and the lapse count.
    double PostLapseStability(int lapses, double R) const;

    // ---- Update rules (the replay of a history applies them) ----

    // Counts one graded repetition (grade 0 to 5) at the categories d, s, r of
    // difficulty, stability and retrievability before it, the day-scale
    // category t of its interval and the lapses category l: in the recall
    // matrices; after the first repetition of a learning run (prevReps 1) in
    // the post-lapse curves when lapses is above 0 and in the first curve
    // when prevLapses is 0. Nothing changes when a count would overflow.
    void RegisterRecallCounts(int grade, int d, int s, int r, int t, int l, int lapses, int prevReps,
                              int prevLapses);
    // Averages a measured increase x > 0 into cell [d][s][r] of SIncMatrix
    // and counts it in SIncCases; nothing for x <= 0.
    void RegisterSIncMeasurement(int d, int s, int r, double x);
    // Counts an item in the difficulty distribution.
    void CountDifficulty(int d);

    // ---- Files (MemoryFiles.cpp) ----

    // File groups that were present at the last read but could not be read
    // in full; the next write keeps their files as "<name>.bak" first.
    unsigned FailedFileGroups = 0;
};

// The one model of the process.
TMemoryModel &MemoryModel();

// The subset file chosen in the memory matrices window for the rest of the
// run; the recomputations of the matrices and of the sleep recall take only
// its elements while the file exists. Empty by default.
QString &MatrixSubsetFile();

// A forgetting curve's counts by day-scale category 1..35 (slot 0 unused).
using TCurveCounts = std::array<int32_t, CurveSlots>;

// Fits a forgetting curve recall = e^Intercept t^Slope to successes and cases
// by day-scale category and returns the interval at 90% recall blended
// with Default by the cases (n / (n + 50)); Default without cases. Slope and
// Intercept start at -0.07 and -0.01. A failure is reported as "Cannot
// compute the optimum interval" and gives Default.
double FitForgettingCurve(const TCurveCounts &successes, const TCurveCounts &cases, double &Slope, double &Intercept,
                          double Default);
