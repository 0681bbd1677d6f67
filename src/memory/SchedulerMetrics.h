#pragma once
// How well simple reference schedulers would have predicted the collection's
// repetitions, judged while the memory matrices are recomputed from all
// histories. The per-repetition prediction error serves the memory-state replay
// and the difficulty estimate as well.

// The signed prediction error of a repetition at retrievability R: R - 1 for a
// grade of 3 or more (recalled), R for a lower one.
double RepMetricOf(int grade, double R);

// Called by the replay while every repetition is recomputed: the reference
// intervals of a record with a positive interval t (eFactor is the ease
// factor the replay carries and may change), and the metrics of a graded
// record at its expected recall. The reference schedulers are not kept yet:
// both leave everything as it is.
void UpdateReferenceIntervals(int repetitions, double &eFactor, double previousInterval, double t);
void AccumulateSchedulerMetrics(int grade, double expectedRecall);
