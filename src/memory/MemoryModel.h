#pragma once
// The memory model as the collection uses it: the record that carries one item
// repetition from its outcome to its commit, and the fixed arithmetic of
// categories, A-Factors, intervals and retrievability.
#include "memory/model/MemoryCategories.h"

#include <cstdint>

// The older algorithm's optimisation record: its size in bytes.
inline constexpr int OptimizationRecordSize = 18876;

// Grade codes besides the real grades 0 to 5.
enum : int {
    gradeMemorized = 8,
    gradeAuto = 9,
    gradeTopicReview = 10,
    gradeNone = 11, // shown but not graded yet
    gradeDismissed = 12,
    gradeForgotten = 13,
};

// One item repetition from the outcome (filled by TDatabase::AlgorithmOutcomes,
// the older algorithm and the new-interval step) to the commit. The fields are
// in the order the outcome is laid out (227 bytes, packed).
struct TItemOptimizationData {
    int32_t ElementNo = 0;
    int32_t Today = 0;
    int8_t TheGrade = 0;
    uint8_t TheFirstGrade = 0;
    int32_t LastRepetition = 0;
    int32_t OldInterval = 0;
    int32_t UsedInterval = 0;
    int32_t VirtualUsedInterval = 0; // the used interval corrected for the spacing effect
    int32_t OI16 = 0, NI16 = 0;      // the older algorithm's optimum and dispersed interval
    double OI17 = 0, NI17 = 0;       // the current algorithm's optimum and new interval
    int32_t NewInterval = 0;
    uint16_t Repetitions = 0;
    uint16_t NewRepetitions = 0;
    uint16_t Lapses = 0;
    uint16_t NewLapses = 0;
    uint8_t RequestedFI = 0;
    double Ordinal = 0;
    double AFactor = 0;
    double NewAFactor = 0;
    double UFactor = 0;
    double NewUFactor = 0;
    double OldRF = 0, NewRF = 0, OldOF = 0, NewOF = 0;
    int32_t Cases = 0;
    double EstimatedFI = 0, ExpectedFI = 0;
    double NormalizedGrade = 0, NGMin = 0, NGMax = 0;
    double RepetitionsCategory = 0;
    int32_t RepetitionHistory = 0;
    double ExpR = 0, UsualR = 0, PredictedR = 0;
    int32_t Postpones = 0;
    double _ItemDifficulty = 0;
};

// Zeroes the record, sets ElementNo and TheGrade 11 (no grade yet).
void InitOptimizationData(int element, TItemOptimizationData &data);

// The A-Factor class 1..20: for items (kind 1) Trunc((A - 1.2) / 0.3) + 1 with
// A = A-Factor + 0.000001 limited to 1.2..10, at most 20; for other kinds
// Round(((A - 1.01) x 2000)^(1/3) + 1) with A at least 1.01, within 1..20. 10
// after a report for a value that is not a number.
int AFactorCategory(int kind, double aFactor);

// The interval class 1..13: the smallest k >= 1 with interval - 0.1 <=
// 2^(k - 1) (1 up to 1.1 days, 2 up to 2.1, 3 up to 4.1, ... 13 above 2048.1).
int IntervalCategory(double interval);

// Moves a topic's A-Factor after its interval changed: intervals of 0 count as
// 1; equal intervals change nothing; otherwise by g = (A-Factor - 1.01) x r /
// (r + b), r the longer interval over the shorter, b 80 when automatic and 15
// otherwise, g at least 0.001: up for a longer new interval, down for a shorter
// one, the result within 1.01..6.0. A negative interval is reported and changes
// nothing.
void AdjustTopicAFactor(double &aFactor, int oldInterval, int newInterval, bool automatic);

// Days since the last repetition, at least 1. A last repetition more than a day
// after today is reported first, with a help search.
int GetUsedInterval(int element, int today, int lastRepetition);
