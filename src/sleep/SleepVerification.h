#pragma once
// Checks of the timelines against each other and against the repetition
// history.
#include <QString>

class TSleepClass;

struct TVerificationTotals {
    int MidnightShift = 0;
    int MissingBlocks = 0;
    int RepetitionsInSleep = 0;
};

// Looks every usable repetition of every item up in the activity timeline and
// the sleep log; writes and opens reports/Timeline and Repetition history
// verification.txt of the open collection.
TVerificationTotals VerifyRepetitionHistory();

// The overlaps of sleep blocks with learning blocks, day by day, in
// reports/sleepoverlaps.txt (opened; deleted again when there is none). The
// number of overlapping days.
int WriteOverlapReport(const TSleepClass *sleepLog, const TSleepClass *activity);
