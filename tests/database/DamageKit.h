#pragma once
// The damage kit of the repair tests: a small sound collection built into an
// open collection, and functions that break it in the ways the repair finds.
// Each works on the open collection's files directly (as a crash or a faulty
// copy would leave them) and changes nothing else.
#include "database/Database.h"

class TDatabase;

// The elements of the sound collection. The tree:
//   1 (root concept)
//   +- Topic            pending topic
//   |  +- Item          pending item
//   |  |  +- Dismissed  dismissed topic
//   |  +- Scheduled     memorized item, due in five days
//   +- Due              memorized item, two days overdue
//   +- DueTopic         memorized topic, due today
// and Deleted, an element deleted after it was made.
struct TSoundCollection {
    int Topic = 0, Item = 0, Dismissed = 0, Scheduled = 0, Due = 0, DueTopic = 0, Deleted = 0;
    // The day the collection calls today.
    int Today = 0;
};

// Builds the sound collection into the open collection (whose clock must
// stand at least 20 days after its first day) and makes its header, schedule,
// workload and queues agree with the records.
TSoundCollection BuildSoundCollection(TDatabase &db);

// Element records and tree nodes, written in place.
TItemInfo ReadRecord(TDatabase &db, int element);
void WriteRecord(TDatabase &db, int element, const TItemInfo &record);
THElement ReadNode(TDatabase &db, int element);
void WriteNode(TDatabase &db, int element, const THElement &node);

// Damage.
// The header counts more items than there are.
void BreakItemCount(TDatabase &db, int extra);
// The node's first child becomes one of its ancestors.
void BreakWithCycle(TDatabase &db, int node, int ancestor);
// The element drops out of its parent's child list (its parent field is
// set to newParent when that is not 0).
void BreakIntoOrphan(TDatabase &db, int element, int newParent = 0);
// The schedule names another day (0: none) for the element.
void BreakRepetitionDate(TDatabase &db, int element, int day);
// The element leaves a queue.
void BreakOutOfOutstanding(TDatabase &db, int element);
void BreakOutOfPending(TDatabase &db, int element);
void BreakOutOfPriority(TDatabase &db, int element);
// A day of the workload counts items that are not there.
void BreakWorkloadDay(TDatabase &db, int day, int items);
// A field of the record out of its range.
void BreakAFactor(TDatabase &db, int element, double af);
void BreakComponentSize(TDatabase &db, int element, uint16_t size);
void BreakType(TDatabase &db, int element, uint8_t type);
void BreakInterval(TDatabase &db, int element, uint16_t interval);
