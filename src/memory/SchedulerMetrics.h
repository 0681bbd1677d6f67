#pragma once
// How well simple reference schedulers would have predicted the collection's
// repetitions, judged while the memory matrices are recomputed from all
// histories: for each scheduler the retrievability it would assign at the
// actual interval is compared with the actual outcome, by the scheduler's own
// retrievability category and by the current algorithm's. The per-repetition
// prediction error serves the memory-state replay and the difficulty estimate
// as well.
#include <QString>

#include <array>
#include <cstdint>

// The signed prediction error of a repetition at retrievability R: R - 1 for a
// grade of 3 or more (recalled), R for a lower one.
double RepMetricOf(int grade, double R);

// One reference scheduler. The arrays run by retrievability category 1..20
// (index 0 is category 1).
struct TAlgoMetric {
    QString AlgoName;
    double FirstAlgoInterval = 0; // days
    double EFactor = 0;           // growth of the interval
    double AlgoInterval = 0;      // the current interval in days
    double R_Algo = 0;            // the retrievability it assigns to the repetition
    std::array<int32_t, 20> AlgoMetricCount{};
    std::array<double, 20> AlgoMetricSum{};
    std::array<double, 20> AlgoMetricResult{};
    std::array<int32_t, 20> QV18MetricCount{};
    std::array<double, 20> QV18MetricSum{};
    std::array<double, 20> QV18MetricResult{};
    double FinalAlgoMetricResult = 0;
};

// Slots 0..50; InitMetrics defines 0..35, the ones evaluated: 0 the classic
// two-step scheduler with an ease factor, 1-20 fixed-factor schedulers, 21-32
// fixed retrievabilities, 33 random, 34 the current algorithm itself, 35 the
// five-fold graduated schedule.
inline constexpr int ReferenceSchedulerSlots = 51;
inline constexpr int EvaluatedSchedulers = 36;
inline constexpr int SelfScheduler = 34;
using TReferenceSchedulers = std::array<TAlgoMetric, ReferenceSchedulerSlots>;
TReferenceSchedulers &ReferenceSchedulers();

// The parameter sweep: while Mode is on a recomputation takes at most Sample
// items and writes no files; Parameter is the value swept.
struct TOptimisationSettings {
    bool Mode = false;
    int Sample = 1000000000;
    double Parameter = 1.0;
};
TOptimisationSettings &Optimisation();
// The last final metric of the current algorithm's own scheduler.
double &HeadlineMetric();

// Zero-fills every slot and defines slots 0..35 (start-up and the start of
// each recomputation).
void InitMetrics();

// Called by the replay while every repetition is recomputed: the reference
// intervals of a record with a positive interval t (eFactor is the ease factor
// the replay carries), and the metrics of a graded record at its expected
// recall. A failure of the first is reported as "Error computing
// retrievability for a metric"; the second throws ERangeError for a category
// outside 1..20.
void UpdateReferenceIntervals(int repetitions, double &eFactor, double previousInterval, double t);
void AccumulateSchedulerMetrics(int grade, double expectedRecall);

// The final metric of a slot: the root of the mean of the squared
// root-mean-square errors by its own and by the current algorithm's
// categories; 0 without counts. A failure is reported as "Cannot compute
// metric #" and the slot, and gives 0.
double ComputeMetric(int slot);

// stats/Metrics for <collection name>.csv with headline h, opened when
// written. A failure is reported as "Cannot write the metrics report".
void MetricsReport(double h);
