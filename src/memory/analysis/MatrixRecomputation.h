#pragma once
// The memory matrices rebuilt from the repetition histories of all items (the
// matrix window's "Compute"): every item's history is replayed with the
// model's RecomputeAllRepetitions set, so that every graded repetition counts
// again in the matrices, each model step is logged to stats/Estimates.csv and
// the reference schedulers are scored; at the end the model files and the
// metrics report are written. The matrices are not cleared first: that is the
// matrix window's "Reset" or "Reset Cases".
//
// The parameter sweep reruns the recomputation on a sample of items for a
// range of one parameter and writes the headline metric of each run.
#include "memory/model/MemoryMatrices.h"

#include <QString>

// MatrixSubsetFile() (memory/model/MemoryMatrices.h) narrows the replay to a subset.

// The items the recomputation replays: the subset file's elements when it
// exists, else every item of the collection in order (at most the sweep's
// sample while a sweep runs).
QList<int> MatrixItems();

void ComputeMemoryMatrices();

// "Optimize a parameter?": for the parameter 1, 1.95, ... 20 the matrices
// are cleared and recomputed on a sample of 3,000 items and the headline
// metric is written to ParameterOptimization.csv in the collection folder.
// The matrices and curves in memory before the sweep are put back after it.
void OptimizeParameter();
