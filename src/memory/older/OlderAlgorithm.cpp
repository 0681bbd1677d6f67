/*
 * Holds one working copy of a collection's optimisation record and runs a graded repetition
 * against it. The shared state is a pointer to the collection's record, the copy and a changed
 * flag, reached through working() or, where a record is required, through allocated(), which
 * throws. ComputeRepetitionParameters refreshes the copy, runs the matrix, grade and interval
 * steps in turn and leaves the results in the item data. CommitOptimizationRecord then writes the
 * copy back and moves the new values into the current fields, so it must follow a computed
 * outcome. The service members at the end forward to the free functions.
 */
#include "memory/older/OlderAlgorithm.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/MemoryServices.h"
#include "memory/older/GradeCurves.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OlderInterval.h"
#include "platform/Exceptions.h"

namespace {

// Record is not owned and doubles as the held flag: null means that no collection has handed its
// record over.
struct TWorkingCopy {
    QByteArray *Record = nullptr; // the collection's record
    QByteArray Copy;
    bool Changed = false;
};

// Lives to the end of the process: a collection that a static holds closes
// (and lets go of its record) after every static of this file is gone, so
// the working copy must not be one of them.
TWorkingCopy &working()
{
    static TWorkingCopy *const w = new TWorkingCopy;
    return *w;
}

TWorkingCopy &allocated()
{
    TWorkingCopy &w = working();
    if (!w.Record)
        throw Exception(QStringLiteral("Optimization memory is not allocated"));
    return w;
}

} // namespace

// Keeps the address of record, so the caller's array must stay in place until it is freed or
// released. Copy is assigned before Record: if that throws, the null pointer still says that
// nothing is held.
void AllocateOptimizationRecord(QByteArray &record)
{
    TWorkingCopy &w = working();
    if (w.Record) {
        ErrorMsg(QStringLiteral("Optimization memory already allocated"));
        return;
    }
    try {
        w.Copy = record;
        w.Record = &record;
        w.Changed = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot allocation optimization memory"), &e);
    }
}

void FreeOptimizationRecord()
{
    TWorkingCopy &w = working();
    if (!w.Record) {
        ErrorMsg(QStringLiteral("Optimization memory must be allocated before calling FreeOptimizationRecord"));
        return;
    }
    w = TWorkingCopy();
}

// Compares addresses, not contents, so another collection going away leaves the held record alone
// even if its bytes are equal.
void ReleaseOptimizationRecord(const QByteArray &record)
{
    if (working().Record == &record)
        working() = TWorkingCopy();
}

QByteArray &WorkingOptimizationRecord()
{
    return allocated().Copy;
}

const QByteArray &CommittedOptimizationRecord()
{
    return *allocated().Record;
}

bool OptimizationRecordAllocated()
{
    return working().Record != nullptr;
}

const QByteArray &TemporaryOptimizationRecord()
{
    return working().Copy;
}

bool TemporaryRecordChanged()
{
    return working().Changed;
}

void SetTemporaryOptimizationRecord()
{
    try {
        TWorkingCopy &w = allocated();
        w.Copy = *w.Record;
        w.Changed = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set temporary optimization record"), &e);
    }
}

// Assigns into the collection's own array, so the held address stays valid for the next
// repetition.
void UpdateOptimizationRecord()
{
    try {
        TWorkingCopy &w = allocated();
        *w.Record = w.Copy;
        w.Changed = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update optimization record"), &e);
    }
}

void ComputeRepetitionParameters(TItemOptimizationData &data)
{
    try {
        // Every outcome starts from the committed record: an earlier outcome
        // that was not committed (the grade changed) leaves nothing, and
        // neither does a copy made before the record was reset.
        SetTemporaryOptimizationRecord();
        // Set after the refresh, which clears the flag. The refresh reports its own failure
        // without passing it on, so with no record held it is this call that throws and ends the
        // steps.
        allocated().Changed = true;
        if (data.OldInterval != 0)
            data.UsedInterval = GetUsedInterval(data.ElementNo, data.Today, data.LastRepetition);
        // The new counts come from the unlimited ones: 25 repetitions and a passing grade give 26,
        // while the matrix steps below see 20.
        if (IsFailingGrade(data.TheGrade)) {
            data.NewLapses = data.Repetitions > 0 ? uint16_t(data.Lapses + 1) : 0;
            data.NewRepetitions = 1;
        } else {
            data.NewLapses = data.Lapses;
            data.NewRepetitions = uint16_t(data.Repetitions + 1);
        }
        // The matrix steps take the counts within the matrices' range.
        if (data.Lapses >= 20)
            data.Lapses = 19;
        if (data.Repetitions > 20)
            data.Repetitions = 20;
        if (data.Repetitions == 1 && data.Lapses == 0)
            data.TheFirstGrade = uint8_t(data.TheGrade);
        data.RepetitionsCategory = 1;
        if (data.Repetitions > 0) {
            if (data.OldInterval < 1)
                data.OldInterval = 1;
            // Rescales the U-Factor from the scheduled interval to the days that really passed:
            // scheduled 20, used 30 and a U-Factor of 2 give 3.
            data.UFactor = double(data.UsedInterval) / data.OldInterval * data.UFactor;
            // The category is read from the O-Factor matrix before this repetition changes it, and
            // must be known before UpdateRFactorMatrix picks the cell.
            data.RepetitionsCategory = EstimateRepetitionsCategory(data);
            RecordOFactorChange(data, false);
            UpdateRFactorMatrix(data);
            RecomputeOFMatrix(allocated().Copy);
            RecordOFactorChange(data, true);
            NormalizeGrade(data);
            UpdateGradeVsFIData(data.TheGrade, data.ExpectedFI);
        }
        // The order matters: the interval finds its matrix row by NewAFactor, and the U-Factor
        // divides NewInterval by the VirtualUsedInterval that NewIntervalFromOFMatrix sets.
        data.NewAFactor = ComputeNewAFactor(data);
        UpdateGradeVsAFactorData(data);
        data.NI16 = data.NewInterval = NewIntervalFromOFMatrix(data);
        data.NewUFactor = GetNewUFactor(data);
        data.LastRepetition = data.Today;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing repetition parameters\r\nChoose Esc or Cancel and quit Quorvalen"),
                    &e);
    }
}

void CommitOptimizationRecord(TItemOptimizationData &data)
{
    try {
        UpdateOptimizationRecord();
        data.Repetitions = data.NewRepetitions;
        data.Lapses = data.NewLapses;
        data.OldInterval = data.NewInterval;
        data.AFactor = data.NewAFactor;
        data.UFactor = data.NewUFactor;
        data.LastRepetition = data.Today;
    } catch (const std::exception &e) {
        ErrorMsgExcHelp(QStringLiteral("Error committing optimization record"), &e);
    }
}

void ReportUninitializedOptimizationData(const TItemOptimizationData &data)
{
    const QString crlf = QStringLiteral("\r\n");
    ErrorMsg(QStringLiteral("CommitItemOptimizationData on uninitialized data:") + crlf + QStringLiteral("AF=")
             + FormatFloat(QStringLiteral("0.###"), data.AFactor) + crlf + QStringLiteral("Today=")
             + QString::number(data.Today) + crlf + QStringLiteral("Grade=") + QString::number(data.TheGrade) + crlf
             + QStringLiteral("Last Rep=") + QString::number(data.LastRepetition) + crlf
             + QStringLiteral("Old Interv=") + QString::number(data.OldInterval) + crlf + QStringLiteral("Reps=")
             + QString::number(data.Repetitions) + crlf + QStringLiteral("Cases=") + QString::number(data.Cases)
             + crlf + QStringLiteral("ElNo=") + QString::number(data.ElementNo));
}

// ---- The services the collection calls ----

void TMemoryModelServices::ComputeRepetitionParameters(TItemOptimizationData &data)
{
    ::ComputeRepetitionParameters(data);
}

// The leading :: selects the free function; without it the member would call itself.
void TMemoryModelServices::CommitOptimizationRecord(TItemOptimizationData &data)
{
    ::CommitOptimizationRecord(data);
}

void TMemoryModelServices::ReportUninitializedOptimizationData(const TItemOptimizationData &data)
{
    ::ReportUninitializedOptimizationData(data);
}

void TMemoryModelServices::AllocateOptimizationRecord(QByteArray &record)
{
    ::AllocateOptimizationRecord(record);
}

void TMemoryModelServices::FreeOptimizationRecord()
{
    ::FreeOptimizationRecord();
}
