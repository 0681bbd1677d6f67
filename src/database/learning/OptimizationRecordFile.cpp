// The older algorithm's optimisation record, kept in info/qv8opt.dat of the
// collection folder as the raw bytes of the record.
#include "database/Database.h"

#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "database/seams/MemoryServices.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"

// A missing file, or one whose read-only flag cannot be cleared, is reported and replaced in
// memory by a newly created record. Neither case throws or writes the new record here.
void TDatabase::ReadOptimizationRecord()
{
    const QString path = CollectionFile(QStringLiteral("info/qv8opt.dat"));
    try {
        if (!FileExistsFast(path)) {
            ErrorMsg(QStringLiteral("Cannot find optimization file\r\n") + path);
            MemoryServices().CreateOptimizationRecord(OptimizationRecord);
            return;
        }
        // The file is opened for reading and writing below, so a read-only flag has to go first.
        if (IsReadOnlyFile(path) && !RemoveReadOnly(path)) {
            ErrorMsg(QStringLiteral("Optimization record is set as read-only\r\n") + path);
            MemoryServices().CreateOptimizationRecord(OptimizationRecord);
            return;
        }
        // Read fills the array through a raw pointer, so the array must have its full size
        // beforehand.
        OptimizationRecord.resize(OptimizationRecordSize, '\0');
        TFileStream file(path, fmOpenReadWrite);
        const int64_t n = file.Read(OptimizationRecord.data(), OptimizationRecordSize);
        CheckOptimizationRecordSize(n);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read the optimization record"), &e);
    }
}

// Only reports: the record stays in use whatever the size. Read was asked for
// OptimizationRecordSize bytes at most, so a mismatch means too few. Collections of another
// version are not checked.
void TDatabase::CheckOptimizationRecordSize(int64_t n)
{
    if (DataRecord.Version == CurrentCollectionVersion && n != OptimizationRecordSize)
        ErrorMsg(QStringLiteral("Wrong size of the optimization record\r\nExpected=%1\r\nFound=%2")
                     .arg(OptimizationRecordSize)
                     .arg(n));
}

bool TDatabase::WriteOptimizationRecord(const QString &folder, bool create)
{
    QString path = folder + QStringLiteral("/info/qv8opt.dat");
    if (create) {
        if (!ForceFolderPath(folder + QStringLiteral("/info"))) {
            ErrorMsg(QStringLiteral("Cannot write to optimization record\r\n") + path);
            return false;
        }
    } else {
        // Without create, a missing file brings just a warning and the write still goes ahead.
        path = ResolvePathCase(path);
        if (!FileExistsFast(path))
            InfoMsg(QStringLiteral("Warning! Cannot find optimization file ") + path);
    }
    try {
        // Works on a copy brought to the exact size: a longer record is cut, a shorter one padded
        // with zeros, and OptimizationRecord itself stays as it is.
        QByteArray record = OptimizationRecord.left(OptimizationRecordSize);
        record.resize(OptimizationRecordSize, '\0');
        RewriteFile(path, record);
    } catch (const std::exception &e) {
        // A failed write is a failure: a new collection is not made without
        // its record.
        ErrorMsgExc(QStringLiteral("Cannot write Algorithm QV-15 optimization record\r\n") + path, &e);
        return false;
    }
    return true;
}

void TDatabase::ResetOptimizationMatrices()
{
    MemoryServices().CreateOptimizationRecord(OptimizationRecord);
    WriteDatabaseInfoFile(true);
}
