#pragma once
// Scopes over the collection's nested typed files: each opens its file when it
// is not open yet and closes, when the scope ends, only what it opened.
#include "database/BulkCommand.h"
#include "database/Database.h"
#include "database/seams/MemoryServices.h"
#include "registries/Registry.h"

#include <vector>

class TRecordsScope {
public:
    explicit TRecordsScope(TDatabase &db) : FDb(db) { FDb.OpenItemInfoFile(FOpened); }
    ~TRecordsScope() { FDb.CloseItemInfoFile(FOpened); }
    TRecordsScope(const TRecordsScope &) = delete;
    TRecordsScope &operator=(const TRecordsScope &) = delete;

private:
    TDatabase &FDb;
    bool FOpened = false;
};

class TTreeScope {
public:
    explicit TTreeScope(TDatabase &db) : FDb(db) { FDb.OpenContentsFile(FOpened); }
    ~TTreeScope() { FDb.CloseContentsFile(FOpened); }
    TTreeScope(const TTreeScope &) = delete;
    TTreeScope &operator=(const TTreeScope &) = delete;

private:
    TDatabase &FDb;
    bool FOpened = false;
};

class TBurdenScope {
public:
    explicit TBurdenScope(TDatabase &db) : FDb(db) { FDb.OpenBurdenFile(FOpened); }
    ~TBurdenScope() { FDb.CloseBurdenFile(FOpened); }
    TBurdenScope(const TBurdenScope &) = delete;
    TBurdenScope &operator=(const TBurdenScope &) = delete;

private:
    TDatabase &FDb;
    bool FOpened = false;
};

// The element records and the tree together.
class TElementFilesScope {
public:
    explicit TElementFilesScope(TDatabase &db) : FRecords(db), FTree(db) {}

private:
    TRecordsScope FRecords;
    TTreeScope FTree;
};

// A pass that adds many elements (a bulk add, an import). For its length the
// element records and the tree stay open and are held in memory, and so do
// the text registry's files, whose new members join the name order together;
// what the pass writes reaches the files in long runs (TTypedFile,
// TRegistry::HoldForBulkPass), and the files end as the same changes made
// one by one leave them. Per-element refreshes and queue saves wait for the
// end of the pass (a bulk command, TBulkCommandScope, and
// SuspendQueueSaving), which saves the priority and pending queues unless an
// enclosing pass holds saving off and tells of the elements made.
//
// What the pass holds is written back at its checkpoints, which run between
// two elements (ElementBoundary, called before each new element) and at its
// end, in the order that keeps the files agreeing: the component records,
// the names with their users (each member's list before the record that
// counts it) and their order, the element records that point to them, and
// the tree nodes.
// A pass that dies before its end leaves the collection to the check after
// an unclean close. A pass whose writes fail does the same while it lives:
// it lets go of everything it holds unwritten, so that the disk keeps what
// the last checkpoint wrote (and what the failed one wrote before the
// failure), adds no more elements, and leaves the collection's marker for
// the next open to check and put right.
class TBulkPassScope {
public:
    explicit TBulkPassScope(TDatabase &db);
    ~TBulkPassScope();
    TBulkPassScope(const TBulkPassScope &) = delete;
    TBulkPassScope &operator=(const TBulkPassScope &) = delete;

    // Writes back everything held (the checkpoint at the end of the pass);
    // false when the pass has failed, now or before. The pass goes on
    // holding the files until it ends.
    bool Finish();
    // The failure that stopped the pass (empty while none has).
    const QString &Failure() const;
    // The elements that the pass added and that stand on disk: all of them
    // after Finish; after a failure those up to the last checkpoint that
    // wrote everything and those whose records the failed one wrote (the
    // ones the collection keeps when the pass has been dropped).
    int Written() const;

    // Between two elements of the running pass (nothing without one): runs
    // its checkpoint when one is due. Throws when the pass has failed or the
    // checkpoint fails (the pass has failed then).
    static void ElementBoundary();
    // An element that the running pass began to create is complete / could
    // not be made (the pass fails with it).
    static void ElementAdded(int element);
    static void ElementFailed(const std::exception &e);

private:
    void Fail(const QString &failure);
    // The outermost pass that runs.
    static TBulkPassScope *FRunning;
    TDatabase &FDb;
    TElementFilesScope FFiles;
    // The pass is a bulk command (its end tells of the elements it made,
    // while the element files are still open).
    TBulkCommandScope FCommand;
    TRegistry *FTexts = nullptr;
    bool FSuspended = false, FHeldRecords = false, FHeldTree = false, FPendingIndex = false;
    bool FOutermost = false, FFinished = false;
    QString FFailure;
    int FAdded = 0, FWritten = 0;
    // The elements added since the last checkpoint that wrote everything.
    std::vector<int> FUnwritten;
};

// A registry's files (nothing for a missing registry).
class TRegistryFilesScope {
public:
    explicit TRegistryFilesScope(TRegistry *registry) : FRegistry(registry)
    {
        if (FRegistry)
            FRegistry->OpenRegistryFiles(FOpened);
    }
    ~TRegistryFilesScope()
    {
        if (FRegistry)
            FRegistry->CloseRegistryFiles(FOpened);
    }
    TRegistryFilesScope(const TRegistryFilesScope &) = delete;
    TRegistryFilesScope &operator=(const TRegistryFilesScope &) = delete;

private:
    TRegistry *FRegistry;
    bool FOpened = false;
};

// The repetition history.
class THistoryFileScope {
public:
    THistoryFileScope() { MemoryServices().OpenRepetitionHistoryFile(FOpened); }
    ~THistoryFileScope() { MemoryServices().CloseRepetitionHistoryFile(FOpened); }
    THistoryFileScope(const THistoryFileScope &) = delete;
    THistoryFileScope &operator=(const THistoryFileScope &) = delete;

private:
    bool FOpened = false;
};
