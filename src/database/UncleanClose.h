#pragma once
// A collection that was not closed cleanly. While a collection is open, a
// small marker file in its info folder (the process id and the time of the
// open) says so; a clean close removes it as its last step while the lock is
// still held. An open that takes the lock and finds the marker knows that the
// last session ended some other way (a kill, a power cut, a crash): its header
// counters, today's queues and the branch sizes of its tree may lag behind
// the element records and tree nodes that were written before the end.
//
// Such an open checks the collection against its element records and tree
// before anything relies on it. When only the header's counters disagree it
// writes the counters as the repair counts them; when more disagrees it cuts
// off a record that a kill left half written at the end of its file, hands
// the collection to the repair's own steps (element records, tree, priority
// queue, schedule, workload, pending and outstanding queues), checks the
// result, and opens the collection again. One message says what was corrected
// and the error log gets the same line. A recovery that fails puts back the
// files it had changed and says so; the repair command stays the way out.
#include "database/elements/DataRecord.h"

#include <QString>
#include <QStringList>

class TDatabase;

// The marker, relative to the collection folder.
inline const QString OpenMarkerFile = QStringLiteral("info/open.mark");

// What the element records and the knowledge tree say about the rest of an
// open collection.
struct TCollectionAgreement {
    // The header with the counters, burdens, averages and distributions that
    // the element records count to.
    TDataRecord Recounted;
    // The header's counters differ from the recount.
    bool HeaderDiffers = false;
    // One line for each other kind of disagreement, naming how many elements
    // or days it concerns ("Schedule: 3 elements").
    QStringList Findings;
    bool Agrees() const { return !HeaderDiffers && Findings.isEmpty(); }
};

// Checks the open collection: its element-record, tree and workload files as
// they are on disk, its header, priority, pending and schedule queues as they
// are in memory, and today's outstanding queues when they are today's. The
// element records are counted as the repair counts them. Reads each file
// once; changes nothing and shows nothing (a large collection is checked on
// a few processors side by side). Throws when a file cannot be read.
TCollectionAgreement CheckCollectionAgreement(TDatabase &db);

// One line for each counter of the header that differs between before and
// after ("Total: 1 -> 1,023"); burdens and averages as the repair's reports
// compare them.
QStringList HeaderCorrections(const TDataRecord &before, const TDataRecord &after);
