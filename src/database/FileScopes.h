#pragma once
// Scopes over the collection's nested typed files: each opens its file when it
// is not open yet and closes, when the scope ends, only what it opened.
#include "database/Database.h"
#include "database/seams/MemoryServices.h"
#include "registries/Registry.h"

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
// end of the pass (BulkOperationRunning, SuspendQueueSaving), which saves
// the priority and pending queues unless an enclosing pass holds saving off.
// A pass that dies before its end leaves the collection to the check after
// an unclean close.
class TBulkPassScope {
public:
    explicit TBulkPassScope(TDatabase &db);
    ~TBulkPassScope();
    TBulkPassScope(const TBulkPassScope &) = delete;
    TBulkPassScope &operator=(const TBulkPassScope &) = delete;

private:
    TDatabase &FDb;
    TElementFilesScope FFiles;
    TRegistry *FTexts = nullptr;
    bool FBulk = false, FSuspended = false, FHeldRecords = false, FHeldTree = false, FPendingIndex = false;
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
