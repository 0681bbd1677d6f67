#pragma once
// The log of the replay's stability estimates (stats/Estimates.csv), one line
// per replayed graded repetition, written while the memory matrices are
// recomputed from all histories. The recomputation opens and closes it; the
// replay names the record it is at and the step writes the lines.
#include "platform/DateTime.h"

#include <QString>

// The log's first line.
extern const QString EstimateLogHeader;

// True while the log is being written.
bool EstimateLogOpen();
// Starts the log at path with its header (throws EFCreateError or EWriteError);
// an open log is dropped first.
void OpenEstimateLog(const QString &path);
// Puts the log in place and ends it; without commit (a failed pass) the file
// written so far is dropped. Nothing when it is not open. Never throws.
void CloseEstimateLog(bool commit = true);
// The history record being replayed: its element and repetition date.
void SetEstimateRecord(int element, TDateTime date);
// One line of the open log: element, date, grade, success, then R, matrix
// recall, expected recall, previous stability estimate, stability before the
// repetition, recall-implied stability, stability estimate, measured increase
// and new stability ("0.####"), then four empty fields. Nothing when closed.
void WriteEstimateLine(int grade, double R, double matrixRecall, double expectedRecall, double sestPrev, double S,
                       double Sr, double Sest, double sIncMeasured, double SNew);
