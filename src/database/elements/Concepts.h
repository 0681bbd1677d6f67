#pragma once
// What an import hands the concept bookkeeping while it runs; both are null
// outside an import.
class TQueue;

// The import's old-to-new element table: position = element number in the
// source collection, item = the new element number (0 for none).
extern TQueue *ImportElementTable;
// The concept members that the import made.
extern TQueue *ImportedConcepts;
