#pragma once
// The open collection as the repetition history and the retention records
// reach it.
#include <QString>

class TDatabase;

// The collection whose files are in use (open, or being opened); throws
// EFOpenError when there is none.
TDatabase &HistoryCollection();
// The same, or null when there is none.
TDatabase *ActiveHistoryCollection();
// The element's one-line description for messages ("Element #" and the
// number when there is no collection).
QString HistoryElementDescription(int element);
