#pragma once
// What an import hands the concept bookkeeping while it runs; both are null
// outside an import.
class TNumberMap;
class TQueue;

// The import's old-to-new element table: element numbers of the source
// collection to the new element numbers (0 for none).
extern TNumberMap *ImportElementTable;
// The concept members that the import made.
extern TQueue *ImportedConcepts;
