#pragma once
// The older, matrix-based scheduling algorithm ("Algorithm QV-15" in its
// messages) as one graded repetition runs it: the outcome is computed on a
// working copy of the open collection's optimisation record, which becomes
// the record only when the repetition is committed, so that grading again
// before the commit starts from the committed record and an outcome that is
// never committed leaves no trace.
//
// The working copy belongs to the collection that is open in the program:
// the collection hands its record over when it has opened and takes it back
// when it closes.
#include "memory/MemoryModel.h"

#include <QByteArray>

// Remembers the collection's record and makes the working copy from it.
// "Optimization memory already allocated" when a record is already held.
void AllocateOptimizationRecord(QByteArray &record);
// Forgets both. "Optimization memory must be allocated before calling
// FreeOptimizationRecord" when none is held.
void FreeOptimizationRecord();
// Forgets both, silently, when the working copy was made from record: the
// collection object goes away without having closed.
void ReleaseOptimizationRecord(const QByteArray &record);
// True while a collection's record is held.
bool OptimizationRecordAllocated();
// The working copy (empty while none is held) and whether it holds an
// outcome that was not committed.
const QByteArray &TemporaryOptimizationRecord();
bool TemporaryRecordChanged();
// The working copy that the steps of an outcome change, and the collection's
// committed record that the fits read. Both throw when no record is held.
QByteArray &WorkingOptimizationRecord();
const QByteArray &CommittedOptimizationRecord();
// The collection's record into the working copy, and back.
void SetTemporaryOptimizationRecord();
void UpdateOptimizationRecord();

// The outcome of one graded repetition on the working copy: the used
// interval, the new repetition and lapse counts (a failing grade restarts the
// repetitions and counts a lapse unless the item was never repeated), the
// first grade, the U-Factor including the interval just used; for an item
// repeated before, its repetition category, the R-Factor of its cell, the
// recomputed O-Factor matrix, the normalised grade and the grade curve;
// then the new A-Factor, the first-grade curve, the dispersed new interval
// (NI16 and NewInterval), the new U-Factor and the repetition day. A failure
// is reported and ends the steps.
void ComputeRepetitionParameters(TItemOptimizationData &data);
// Makes an outcome permanent: the working copy becomes the collection's
// record and the new counts, interval and factors become the current ones.
void CommitOptimizationRecord(TItemOptimizationData &data);
// The report on an outcome that was committed without being computed.
void ReportUninitializedOptimizationData(const TItemOptimizationData &data);
