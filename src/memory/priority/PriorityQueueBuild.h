#pragma once
// Building the priority queue of the open collection anew: from the element
// records (for a collection without info/priority.sub) and from the
// repetition history (a maintenance command).
#include <cstdint>

struct TItemInfo;

// The rank of an element when the queue is generated (larger first):
// 100,000 - 100,000 s + recent postpones + 15 x repetitions, with s =
// ((FI - 3) / 17)^2 for an item and sqrt((A - 1.01) / 0.99) for any other
// element (A raised to 1.01), then + I for an item and - 2 I for any other
// element (I the interval, 10,000 when 0), - 200,000 when not memorized,
// - 3,200 when not an item; rounded. fi is the element's forgetting index
// with the collection's default put in for 0.
int64_t PriorityGenerationScore(const TItemInfo &record, int fi);

// Fills the priority queue with every live element ordered by its score (one
// sort, one write of the queue's file); deleted elements are left out. A
// progress box shows the pass, which the user may break off (the elements not
// yet read then keep a score of 0).
void GeneratePriorityQueue();

// After the user agreed: every accepted element in reverse element order,
// then each memorized element moved to 50 % and, when its last history record
// holds a queue position, to that position's share of the queue.
void RestorePriorityQueueFromHistory();
