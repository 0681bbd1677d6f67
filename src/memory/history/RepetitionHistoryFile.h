#pragma once
// The repetition history file of the open collection, info/RepetitionHistory.dat:
// an array of 39-byte records (record n at byte (n - 1) x 39) that only grows.
// An element's records form a chain backwards in time from its element
// record's RepHistPtr through Next. This unit is the only writer of the file.
//
// One handle on the file serves the whole program. Opening nests: a call that
// finds the file open leaves it to the caller that opened it, and only that
// caller's close closes it (TRepHistoryFileScope does both). Every operation
// here reports its own failures and returns what it has.
#include "memory/history/RepetitionHistory.h"
#include "memory/history/HistoryCheck.h"

#include <cstdint>

struct TItemInfo;

// Opens the file unless it is open already (creating it when missing);
// opened tells whether this call opened it. Something of more than 1,000 bytes
// under the file's name that is no ordinary file asks whether the history may
// be deleted: any answer but Yes halts the program.
void OpenRepetitionHistoryFile(bool &opened);
// Closes the file when opened and it is open.
void CloseRepetitionHistoryFile(bool opened);
// True while the file is open.
bool RepetitionHistoryFileOpen();

// Opens the file for its lifetime; closes it at the end only when it opened it.
class TRepHistoryFileScope {
public:
    TRepHistoryFileScope() { OpenRepetitionHistoryFile(FOpened); }
    ~TRepHistoryFileScope() { CloseRepetitionHistoryFile(FOpened); }
    TRepHistoryFileScope(const TRepHistoryFileScope &) = delete;
    TRepHistoryFileScope &operator=(const TRepHistoryFileScope &) = delete;

private:
    bool FOpened = false;
};

// The whole records the open file holds (0 when it is not open).
int64_t RepetitionRecordCount();
// Record n (1-based) of the open file; false when it is not open or n lies
// outside it.
bool ReadRepetitionRecord(int64_t n, TRepHistRecord &record);

// The records of the open file read one by one from the first, a block of
// records at a time, for the passes that scan the whole history. The count is
// taken when the reader is made; the file must stay open while it is used.
// A failed read throws EReadError.
class TRepetitionRecordReader {
public:
    TRepetitionRecordReader();
    // Whole records in the file.
    int64_t Count() const { return FCount; }
    // The next record; false after the last one.
    bool Next(TRepHistRecord &record);
    // The number of the record Next gave last (0 before the first).
    int64_t Position() const { return FPosition; }

private:
    int64_t FCount = 0;
    int64_t FPosition = 0;
    int64_t FBufferFirst = 1; // the number of the record at the buffer's start
    QByteArray FBuffer;
};

// Records read into histories and records written by saves since the program
// started (the history import reports them).
extern int64_t CollectedRepetitionRecords;
extern int64_t SavedRepetitionRecords;
// True only while a repetition-history text file is being imported or
// verified (the import sets it and clears it on every path).
extern bool ImportingRepetitionHistory;

// Appends one record (its Next already set to the element's old head): head
// gets its number. A record without element number is refused. A record with
// a grade code (not negative) adds the element to its day's history subset.
// Throws when the record cannot be written.
void AppendRepetitionRecord(const TRepHistRecord &record, int &head);

// The element's chain read from its element record's head, oldest first, the
// record deduced from the element record appended when the chain lacks it;
// itemInfo is the element record. Erased records and upgrade guesswork are
// skipped. The walk ends at 0, at a pointer beyond the file, and (reported) at
// a pointer that does not lead back to an earlier record. Nothing is checked.
void CollectRepetitionHistory(int elNo, TRepHistory &history, TItemInfo &itemInfo);
// The element's history, checked and corrected in memory; true when the check
// changed it. Nothing is written.
bool GetRepetitionHistory(int elNo, TRepHistory &history);
// Writes a whole history of one element as a fresh chain and points its
// element record at it, when the history agrees with the element record (or
// its data are to win).
void SaveRepetitionHistory(TRepHistory &history);
// The writing step of the save: checks the history, appends its records as a
// fresh chain and points itemInfo.RepHistPtr at its last record (the caller
// writes the element record). True when the history was written.
bool AppendRepetitionHistory(int elNo, TItemInfo &itemInfo, TRepHistory &history);
// Erases the element's records in place along its chain from head, up to a
// record of another element (reported; head keeps its number). head is 0 when
// the walk ran out.
void DeleteElementRepetitionHistory(int elNo, int &head);

// Copies the file to recover/RepetitionHistory.dat of the collection; with
// onlyIfOld not while the copy there is less than 2 days old. True when the
// copy is in place (made now or recent enough).
bool BackupRepetitionHistoryFile(bool onlyIfOld);
// Backs the file up and deletes it once the copy is in place. True when no
// history is left (also when there was none); false after a reported failure.
bool EraseRepetitionHistoryFile();

// The element's last repetition as its element record knows it: for a
// memorized element with repetitions; a cleared record otherwise. False after
// a reported failure.
bool DeduceLastRepetitionRecord(int elNo, const TItemInfo &itemInfo, TRepHistRecord &record);
// Appends the deduced record of the element's last repetition as the start of
// a new chain; itemInfo.RepHistPtr gets its number.
void AddLastRepetitionRecord(int elNo, TItemInfo &itemInfo);
// Appends the deduced record to the history unless it holds that repetition
// already (then the two are merged).
void InsertLastDeducedRecord(TRepHistory &history, int elNo, const TItemInfo &itemInfo);

// Marks the moment of a record with a known hour (not above 200) as learning
// time in the activity timeline; true when it was newly registered.
bool RegisterRepetitionWithTimeline(const TRepHistRecord &record);
