#pragma once
// Computations on an element's scheduling data that several windows share:
// the next interval of a topic after a review, the browser sort keys of the
// first and last repetition, and the "total knowledge" export of the main
// window.
#include "database/elements/ElementEnums.h"

#include <cstdint>

struct TItemInfo;

// The next interval (days) of a topic after a review in the learning mode.
// In the forced review modes the interval is halved; otherwise it grows by
// the A-Factor (1.01..3.0). The result is dispersed by the scheduling model
// and always at least one day above the current interval.
uint16_t ComputeTopicInterval(const TItemInfo &ItemInfo, TLearningMode LearningMode);

// A sort key that is smaller for a later repetition: x (the day number of the
// last repetition, or the date of the first one) plus 10000, at least 1,
// gives Round((1 - x / (20000 + x)) x 2147483646). 0 after a reported failure.
int32_t RepetitionOrdinal(double x);
int32_t LastRepetitionOrdinal(int ElementNo, int Default);
int32_t FirstRepetitionOrdinal(int ElementNo, const TItemInfo &ItemInfo);
// The sort key of a total file size: Size / Scale of the whole 32-bit range,
// at most all of it.
int32_t FileSizeOrdinal(double Size, double Scale);

// The main window's command: asks for a number of data points and writes the
// sum of the retrievabilities of all elements on equally spaced days of the
// collection's life into reports/TotalKnowledge.csv, then opens it.
void ComputeTotalKnowledge();
