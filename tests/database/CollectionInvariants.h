#pragma once
// The consistency of a collection that later parts keep growing: the header's
// counters agree with each other, with the element records and with the files
// that exist, every element record has its tree node, the settings are open
// with the collection, and the lock is held exactly while it is open.
class TDatabase;

// Adds a test failure for every broken rule.
void ExpectConsistentCollection(TDatabase &db);
// The name order of every registry of an open collection (nothing for a
// closed one): the check that every import test makes at its end.
void ExpectRegistryNameOrders(TDatabase &db);
