#pragma once
// The log of the replay's stability estimates, one line per replayed graded
// repetition, written while the memory matrices are recomputed from all
// histories. The log is not kept yet: it is never open.

bool EstimateLogOpen();
void WriteEstimateLine(int grade, double R, double matrixRecall, double expectedRecall, double sestPrev, double S,
                       double Sr, double Sest, double sIncMeasured, double SNew);
