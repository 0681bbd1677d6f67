#pragma once
// The state of subset (branch) learning: a chosen set of elements split into
// its own outstanding and pending queues, handed out one by one until both
// are exhausted. The queues live in memory only; the descriptive part (title,
// file, date, branch root, highlight texts and the mode) is kept in
// SettingsInForce and saved with the collection settings, so that learning
// resumes from the subset file in a later run.
#include "core/numeric/Queue.h"

#include <memory>

struct TSubsetLearning {
    // The whole set as collected.
    std::unique_ptr<TQueue> SubsetCollected;
    // The set's elements to review now, in the set's order.
    std::unique_ptr<TQueue> SubsetOutstanding;
    // The set's never-learned elements, in the order of the pending queue.
    std::unique_ptr<TQueue> SubsetPending;
    // The sort keys that order SubsetPending.
    std::unique_ptr<TQueue> SubsetPendingOrdinals;
    // Items and other elements in SubsetOutstanding.
    int SubsetOutstandingItems = 0;
    int SubsetOutstandingTopics = 0;
};
inline TSubsetLearning SubsetLearning;
