/*
 * Keeps the repetition records of all elements in one file, reached through a single shared handle
 * and addressed by record number. New records go to the end, each linking to an earlier one, so an
 * element's history is read from its newest record backwards and then reversed. Saving writes a
 * fresh chain first and moves the element's pointer afterwards; deleting overwrites records in
 * place, which keeps the numbers of the others valid. Operations open the file through a scope
 * object, and nested scopes share the handle of the outermost. The last repetition can also be
 * rebuilt from the element record when the chain lacks it.
 */
#include "memory/history/RepetitionHistoryFile.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "memory/history/HistoryCollection.h"
#include "memory/history/HistoryQuestions.h"
#include "memory/model/Retention.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"
#include "database/seams/SleepServices.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

int64_t CollectedRepetitionRecords = 0;
int64_t SavedRepetitionRecords = 0;
bool ImportingRepetitionHistory = false;

namespace {

const QString LineBreak = QStringLiteral("\r\n");
constexpr int RecordSize = TRepHistRecord::Size;

// The one handle on the file.
std::unique_ptr<TFileStream> HistoryStream;

QString historyPath(TDatabase &db)
{
    return ResolvePathCase(db.GetInfoPath() + QStringLiteral("/RepetitionHistory.dat"));
}

TFileStream &stream()
{
    // A failed opening is reported but not thrown, so code inside a TRepHistoryFileScope may run
    // without a handle. This throw is what stops it.
    if (!HistoryStream)
        throw EReadError(QStringLiteral("RepetitionHistory.dat is not open"));
    return *HistoryStream;
}

// Whole records in the file.
int64_t recordCount()
{
    // The division drops an incomplete record at the end: 100 bytes count as 2 records. The next
    // append then starts at byte 78 and writes over the leftover bytes.
    return stream().Size() / RecordSize;
}

TRepHistRecord readRecord(int64_t n)
{
    // Record 3 starts at (3 - 1) x 39 = byte 78. pread takes its own offset, so neither depends on
    // nor moves the handle's file position, and it may return fewer bytes than asked, hence the
    // loop.
    TFileStream &file = stream();
    QByteArray bytes(RecordSize, '\0');
    const int64_t offset = (n - 1) * RecordSize;
    int64_t done = 0;
    while (done < RecordSize) {
        const ssize_t got = ::pread(file.Handle(), bytes.data() + done, size_t(RecordSize - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 means the end of the file, so a record cut short is an error and is not
        // padded with zeros.
        if (got <= 0)
            throw EReadError(QStringLiteral("Cannot read repetition record #%1").arg(n));
        done += got;
    }
    TRepHistRecord record;
    record.Read(bytes);
    return record;
}

// Writes bytes from record n on.
void writeRecords(int64_t n, const QByteArray &bytes)
{
    TFileStream &file = stream();
    const int64_t offset = (n - 1) * RecordSize;
    int64_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(file.Handle(), bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (put < 0 && errno == EINTR)
            continue;
        // Treating 0 bytes written as a failure keeps the loop from running forever. The message
        // names the first record of the block, even when a later one failed.
        if (put <= 0)
            throw EWriteError(QStringLiteral("Cannot write repetition record #%1").arg(n));
        done += put;
    }
}

// The report of a chain pointer that does not lead back to an earlier record.
void reportOutOfOrder(int element, int64_t pointer)
{
    ErrorMsg(QStringLiteral("Repetition history chain out of order") + LineBreak + HistoryElementDescription(element)
             + LineBreak + QStringLiteral("Pointer=%1").arg(pointer));
}

} // namespace

TDatabase *ActiveHistoryCollection()
{
    TDatabase *db = Database();
    return db && db->FilespaceExists() ? db : nullptr;
}

TDatabase &HistoryCollection()
{
    TDatabase *db = ActiveHistoryCollection();
    if (!db)
        throw EFOpenError(QStringLiteral("No collection is open"));
    return *db;
}

QString HistoryElementDescription(int element)
{
    // Error reports call this, also when no collection is open, so it falls back to the bare
    // number and does not throw.
    TDatabase *db = Database();
    return db ? db->ElementDescription(element) : QStringLiteral("Element #%1").arg(element);
}

// ---- The handle ----

void OpenRepetitionHistoryFile(bool &opened)
{
    // Set before anything can return or fail, so a caller that did not open the file never closes
    // it for someone else.
    opened = false;
    if (HistoryStream)
        return;
    try {
        TDatabase &db = HistoryCollection();
        const QString path = historyPath(db);
        if (!FileExistsFast(path)) {
            if (GetFileSize(path) > 1000
                && AskYesNoDefaultNo(QStringLiteral("Are you sure you want to delete repetition history?")) != mrYes) {
                Services().MainWindow().HaltProgram();
                return;
            }
            // ReadWrite creates the missing file. This QFile is closed at the end of the block,
            // before the shared handle is opened on the same path.
            QFile created(path);
            if (!created.open(QIODevice::ReadWrite))
                throw EFCreateError(QStringLiteral("Cannot create ") + path + QStringLiteral(": ")
                                    + created.errorString());
        }
        HistoryStream = std::make_unique<TFileStream>(path, fmOpenReadWrite);
        opened = true;
    } catch (const std::exception &e) {
        HistoryStream.reset();
        ErrorMsgExc(QStringLiteral("Cannot open RepetitionHistory.dat"), &e);
    }
}

void CloseRepetitionHistoryFile(bool opened)
{
    // The handle can be gone although this caller opened it, because EraseRepetitionHistoryFile
    // drops it; the close then has nothing to do.
    if (!opened || !HistoryStream)
        return;
    try {
        HistoryStream.reset();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot close RepetitionHistory.dat"), &e);
    }
}

int64_t RepetitionRecordCount()
{
    return HistoryStream ? recordCount() : 0;
}

bool ReadRepetitionRecord(int64_t n, TRepHistRecord &record)
{
    // The range is checked here, but a failing read of a record within it still throws EReadError.
    if (!HistoryStream || n < 1 || n > recordCount())
        return false;
    record = readRecord(n);
    return true;
}

bool RepetitionHistoryFileOpen()
{
    return HistoryStream != nullptr;
}

// ---- Sequential reading ----

TRepetitionRecordReader::TRepetitionRecordReader() : FCount(recordCount()) {}

bool TRepetitionRecordReader::Next(TRepHistRecord &record)
{
    if (FPosition >= FCount)
        return false;
    const int64_t n = FPosition + 1;
    const int64_t held = FBuffer.size() / RecordSize;
    // True on the first call, when the buffer is empty, and again after each block. With 10,000
    // records the blocks start at 1, 4097 and 8193, and the last holds 1,808 records.
    if (n < FBufferFirst || n >= FBufferFirst + held) {
        constexpr int64_t BlockRecords = 4096;
        const int64_t count = std::min(BlockRecords, FCount - FPosition);
        FBuffer.resize(count * RecordSize);
        const int64_t offset = FPosition * RecordSize;
        int64_t done = 0;
        while (done < FBuffer.size()) {
            const ssize_t got = ::pread(stream().Handle(), FBuffer.data() + done, size_t(FBuffer.size() - done),
                                        offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            // The number points at the record where reading stopped: with n = 4097 and 100 bytes
            // done it is 4097 + 2 = 4099.
            if (got <= 0)
                throw EReadError(QStringLiteral("Cannot read repetition record #%1").arg(n + done / RecordSize));
            done += got;
        }
        FBufferFirst = n;
    }
    // fromRawData wraps the buffer without copying it, so the view is used only for this call,
    // while the buffer stays unchanged.
    record.Read(QByteArray::fromRawData(FBuffer.constData() + (n - FBufferFirst) * RecordSize, RecordSize));
    FPosition = n;
    return true;
}

// ---- Records ----

void AppendRepetitionRecord(const TRepHistRecord &record, int &head)
{
    if (record.ElNo == 0) {
        ErrorMsg(QStringLiteral("Writing unitialized repetition record"));
        return;
    }
    TDatabase &db = HistoryCollection();
    {
        // The inner block ends the scope before the subset is updated, so a file opened here is
        // closed again by then.
        TRepHistoryFileScope file;
        // Record numbers are stored in the 32-bit Next and head, so a number that does not fit
        // throws before anything is written. head changes only after the write has succeeded.
        const int32_t n = RecordFieldValue<int32_t>(recordCount() + 1, "Record number");
        writeRecords(n, record.Write());
        head = n;
    }
    if (record.Grade >= 0)
        db.AddToRepHistSubset(db.RepDateToDayNo(record.TheHour, record.RepDate), record.ElNo);
}

void CollectRepetitionHistory(int elNo, TRepHistory &history, TItemInfo &itemInfo)
{
    history.clear();
    // Gathered newest first and turned round once at the end.
    const auto oldestFirst = [&history] { std::reverse(history.begin(), history.end()); };
    try {
        TRepHistoryFileScope file;
        TDatabase &db = HistoryCollection();
        db.GetItemInfo(elNo, itemInfo);
        const int64_t count = recordCount();
        int64_t pointer = itemInfo.RepHistPtr;
        // A head beyond the file is treated as an empty chain. The walk is skipped, but the record
        // deduced from the element record can still be added below.
        if (count < pointer) {
            if (ProgressBox && !UpgradePending)
                ProgressBox->Report(QStringLiteral("Records beyond the end of the repetitition history file at ")
                                        + HistoryElementDescription(elNo),
                                    true);
            pointer = 0;
        }
        while (pointer >= 1) {
            const TRepHistRecord record = readRecord(pointer);
            const int64_t next = record.Next;
            if (count < next) {
                ErrorMsg(QStringLiteral("Repetition history pointer beyond the file size") + LineBreak
                         + HistoryElementDescription(elNo) + LineBreak + QStringLiteral("Pointer=%1").arg(next)
                         + LineBreak + QStringLiteral("File size=%1").arg(count));
                oldestFirst();
                return;
            }
            // DeleteElementRepetitionHistory also clears Next, so an erased record normally ends
            // the walk here. A stripped guesswork record, in contrast, still has its link
            // followed.
            if (record.Repetitions == 0) {
                // an erased record
            } else if (record.RecType == repGuess) {
                ErrorMsg(QStringLiteral("Stripping upgrade guesswork from repetition history") + LineBreak
                         + HistoryElementDescription(elNo));
            } else {
                history.append(record);
                ++CollectedRepetitionRecords;
            }
            // Every link leads to an earlier record, so the walk ends.
            if (next >= pointer) {
                reportOutOfOrder(elNo, next);
                break;
            }
            pointer = next;
        }
        oldestFirst();
        InsertLastDeducedRecord(history, elNo, itemInfo);
    } catch (const std::exception &e) {
        // InsertLastDeducedRecord catches its own failures, so an exception that lands here comes
        // from the steps before the reversal, and the partial list still has to be turned round.
        oldestFirst();
        ErrorMsgExc(QStringLiteral("Error collecting history of repetitions for ") + HistoryElementDescription(elNo),
                    &e);
    }
}

bool GetRepetitionHistory(int elNo, TRepHistory &history)
{
    // Holds the file open across both the collecting and the check, so the nested scope in
    // CollectRepetitionHistory does not close it in between.
    TRepHistoryFileScope file;
    TItemInfo itemInfo;
    CollectRepetitionHistory(elNo, history, itemInfo);
    const bool changed = CheckRepetitionHistory(history, elNo, itemInfo);
    if (changed && Recovering)
        ErrorMsg(QStringLiteral("Errors found in repetition history") + LineBreak + QStringLiteral("   ")
                 + HistoryElementDescription(elNo));
    return changed;
}

void SaveRepetitionHistory(TRepHistory &history)
{
    if (history.isEmpty()) {
        ErrorMsg(QStringLiteral("Cannot save empty element history"));
        return;
    }
    const int elNo = history.first().ElNo;
    if (elNo == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 while saving repetition history"));
        return;
    }
    try {
        TDatabase &db = HistoryCollection();
        TRepHistoryFileScope file;
        TRecordsScope records(db);
        TItemInfo itemInfo;
        db.GetItemInfo(elNo, itemInfo);
        const int state = CompareHistoryWithElementInfo(elNo, itemInfo, history);
        // Any other state ends the save with nothing written and the element record untouched.
        if (state != 0 && state != 4)
            return;
        const int32_t oldHead = itemInfo.RepHistPtr;
        // A head beyond the file leads nowhere. With 0 set here, the element record loses the bad
        // pointer even when the append below writes nothing.
        if (recordCount() < oldHead)
            itemInfo.RepHistPtr = 0;
        AppendRepetitionHistory(elNo, itemInfo, history);
        // The element record is written after the chain, so it does not point at records that are
        // not there yet. The new head can equal the old only if the old lay beyond the file, and
        // then it is already right.
        if (itemInfo.RepHistPtr != oldHead)
            db.SetItemInfo(elNo, itemInfo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving repetition history") + LineBreak + HistoryElementDescription(elNo),
                    &e);
    }
}

bool AppendRepetitionHistory(int elNo, TItemInfo &itemInfo, TRepHistory &history)
{
    if (history.isEmpty())
        return false;
    try {
        TRepHistoryFileScope file;
        // The check may change the history or even empty it, so the size, the record numbers and
        // the bytes are worked out after it.
        CheckRepetitionHistory(history, elNo, itemInfo);
        // A check that left nothing leaves the element's pointer alone.
        if (history.isEmpty())
            return false;
        const int64_t first = recordCount() + 1;
        // Only the exception matters here: the last number is checked before writing, which makes
        // the int32_t casts below hold for every record.
        RecordFieldValue<int32_t>(first + history.size() - 1, "Record number");
        QByteArray bytes;
        bytes.reserve(history.size() * RecordSize);
        // With 100 records in the file and 3 to add, the new ones get 101, 102 and 103, their Next
        // becomes 0, 101 and 102, and the head ends as 103.
        int32_t previous = 0;
        for (qsizetype i = 0; i < history.size(); ++i) {
            history[i].Next = previous;
            bytes += history[i].Write();
            previous = int32_t(first + i);
        }
        writeRecords(first, bytes);
        SavedRepetitionRecords += history.size();
        // Done only once the records are in the file. Registration reports its own failures and
        // returns false, so it cannot turn a finished write into a failed one.
        for (const TRepHistRecord &record : std::as_const(history))
            RegisterRepetitionWithTimeline(record);
        itemInfo.RepHistPtr = previous;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving repetition history"), &e);
        return false;
    }
}

void DeleteElementRepetitionHistory(int elNo, int &head)
{
    try {
        TRepHistoryFileScope file;
        const int64_t count = recordCount();
        TRepHistRecord cleared;
        ClearRepetitionRecord(cleared);
        const QByteArray clearedBytes = cleared.Write();
        while (head > 0 && head <= count) {
            // Read before it is overwritten, because the cleared bytes hold 0 in Next and the rest
            // of the chain could no longer be found.
            const TRepHistRecord record = readRecord(head);
            if (record.ElNo != elNo) {
                if (!UpgradePending)
                    ErrorMsg(QStringLiteral("Wrong repetition history record found") + LineBreak
                             + QStringLiteral("   Writing ") + HistoryElementDescription(elNo) + LineBreak
                             + QStringLiteral("   Overwriting ") + HistoryElementDescription(record.ElNo));
                return;
            }
            // Overwriting leaves the file size and all record numbers as they are, so the chains
            // of other elements stay valid.
            writeRecords(head, clearedBytes);
            if (record.Next >= head) {
                reportOutOfOrder(elNo, record.Next);
                break;
            }
            head = record.Next;
        }
        head = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting repetition history of ") + HistoryElementDescription(elNo), &e);
    }
}

// ---- The whole file ----

bool BackupRepetitionHistoryFile(bool onlyIfOld)
{
    try {
        TDatabase &db = HistoryCollection();
        const QString source = historyPath(db);
        if (!FileExistsFast(source))
            return false;
        const QString folder = ResolvePathCase(db.DatabasePath() + QStringLiteral("/recover"));
        const QString target = ResolvePathCase(folder + QStringLiteral("/RepetitionHistory.dat"));
        // Dates count in days, so 2 is two days. A copy dated later than the clock gives a
        // negative age and also counts as recent.
        if (onlyIfOld && FileExistsFast(target) && db.ClockNow() - FileDateTime(target) < 2)
            return true;
        if (!ForceFolderPath(folder))
            throw EFCreateError(QStringLiteral("Cannot create ") + folder);
        if (!CopyFileChecked(source, target))
            throw EWriteError(QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + target);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot back up RepetitionHistory.dat file"), &e);
        return false;
    }
}

bool EraseRepetitionHistoryFile()
{
    try {
        TDatabase &db = HistoryCollection();
        const QString path = historyPath(db);
        // Tested first because BackupRepetitionHistoryFile also returns false for a missing file,
        // which would look like a failed copy here.
        if (!FileExistsFast(path))
            return true;
        // The file goes only once its copy is safe.
        if (!BackupRepetitionHistoryFile(false))
            throw EWriteError(QStringLiteral("No copy of the file in the recover folder"));
        // Nothing may go on writing into the deleted file.
        HistoryStream.reset();
        if (!DeleteFileSafe(path))
            throw EWriteError(QStringLiteral("Cannot delete ") + path);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot erase RepetitionHistory.dat file"), &e);
        return false;
    }
}

// ---- The last repetition of the element record ----

bool DeduceLastRepetitionRecord(int elNo, const TItemInfo &itemInfo, TRepHistRecord &record)
{
    // With nothing to deduce the result is still true and the record stays cleared, so callers
    // must test the element's state themselves.
    ClearRepetitionRecord(record);
    if (itemInfo.Repetitions == 0 || itemInfo.EStatus != esMemorized)
        return true;
    try {
        TDatabase &db = HistoryCollection();
        record.ElNo = elNo;
        record.Repetitions = itemInfo.Repetitions;
        record.Lapses = itemInfo.Lapses;
        // An empty history is passed, so the interval has to come from itemInfo. One that does not
        // fit 16 bits throws, and the function returns false with the record only partly filled.
        record.LastInterval = RecordFieldValue<uint16_t>(PreviousIntervalFromHistory(itemInfo, TRepHistory()), "Interval");
        record.RepDate = db.DayNoToDate(itemInfo.LastRepetition);
        record.TheHour = 255;
        record.PriorityPos = -1;
        if (itemInfo.EType == etItem) {
            record.Grade = int8_t(RepetitionGradeCode(gradeNone, itemInfo.Repetitions, itemInfo.Lapses));
            // A difficulty of 0.3 is stored as 3000. The field has 16 bits, so a scaled value
            // above 32767 throws.
            record.Difficulty =
                RecordFieldValue<int16_t>(Round(db.AFactorToDifficulty(itemInfo.AF.ToDouble()) * 10000), "Difficulty");
            record.ExpFI = RecordFieldValue<int8_t>(itemInfo.FI, "Forgetting index");
        } else {
            record.Grade = gradeAuto;
            record.Difficulty = -1;
            record.ExpFI = -1;
        }
        if (db.PQueue)
            record.PriorityPos = db.PQueue->Locate(elNo);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot deduce the last repetition record data"), &e);
        return false;
    }
}

void AddLastRepetitionRecord(int elNo, TItemInfo &itemInfo)
{
    if (itemInfo.EStatus != esMemorized || itemInfo.Repetitions == 0)
        return;
    try {
        TRepHistRecord record;
        if (!DeduceLastRepetitionRecord(elNo, itemInfo, record))
            return;
        // The deduced record has Next 0 from clearing, so it starts a chain and does not link to
        // the old head. Only itemInfo in memory changes; writing the element record is left to the
        // caller.
        int head = itemInfo.RepHistPtr;
        AppendRepetitionRecord(record, head);
        itemInfo.RepHistPtr = head;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add last repetition history record"), &e);
    }
}

void InsertLastDeducedRecord(TRepHistory &history, int elNo, const TItemInfo &itemInfo)
{
    // Without this test DeduceLastRepetitionRecord would return true with a cleared record, and
    // that blank record would be inserted.
    if (itemInfo.EStatus != esMemorized || itemInfo.Repetitions == 0)
        return;
    try {
        TRepHistRecord record;
        // On a match the deduced record can supply a missing grade or interval, but not an hour,
        // since its own is 255. A new record goes after the last one, so the history must already
        // be oldest first.
        if (DeduceLastRepetitionRecord(elNo, itemInfo, record))
            InsertRepetitionRecord(history, int(history.size()) + 1, record, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot insert the last deducable repetition record"), &e);
    }
}

bool RegisterRepetitionWithTimeline(const TRepHistRecord &record)
{
    if (record.TheHour > 200)
        return false;
    try {
        return SleepServices().RegisterTimelineActivityAt(record.RepDate);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot register repetition with timeline at Element #%1").arg(record.ElNo), &e);
        return false;
    }
}
