#pragma once
// The consistency of a collection that later parts keep growing: the header's
// counters agree with each other and with the files that exist, and the lock
// is held exactly while the collection is open.
class TDatabase;

// Adds a test failure for every broken rule.
void ExpectConsistentCollection(TDatabase &db);
