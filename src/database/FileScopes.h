#pragma once
// Scopes over the collection's nested typed files: each opens its file when it
// is not open yet and closes, when the scope ends, only what it opened.
#include "database/Database.h"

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
