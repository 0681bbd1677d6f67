#pragma once
// Small scopes that the scheduling tools share.
#include "core/Messages.h"
#include "database/Database.h"

// Puts back the message sink that was in place when a progress box that made
// itself the sink has gone.
class TSinkKeeper {
public:
    TSinkKeeper() : FSaved(MessageSink()) {}
    ~TSinkKeeper()
    {
        if (!MessageSink())
            SetMessageSink(FSaved);
    }
    TSinkKeeper(const TSinkKeeper &) = delete;
    TSinkKeeper &operator=(const TSinkKeeper &) = delete;

private:
    TMessageSink *FSaved;
};

// The collection's bulk-operation flag, set for the scope: element changes
// leave saving the outstanding queues and refreshing windows to the pass's end.
class TBulkScope {
public:
    TBulkScope() : FOld(BulkOperationRunning) { BulkOperationRunning = true; }
    ~TBulkScope() { BulkOperationRunning = FOld; }
    TBulkScope(const TBulkScope &) = delete;
    TBulkScope &operator=(const TBulkScope &) = delete;

private:
    bool FOld;
};
