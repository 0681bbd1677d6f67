#pragma once
// Reading the records of the elements due, for collecting the outstanding
// elements of a day range.
#include "database/TypedFile.h"
#include "database/elements/ElementEnums.h"

#include <cstdint>
#include <vector>

// What collecting the outstanding elements needs of a due element's record.
struct TDueRecord {
    bool Read = false; // false: not read (beyond the records, or a failed read)
    TElementType EType = etTopic;
    TElementStatus EStatus = esPending;
    int LastRepetition = 0;
    int Interval = 0;
};

// The records of the elements due (numbers ascending, 1-based) from the
// element records file holding recordCount records, read a stretch at a time,
// each stretch from one due element to the last due one within stretch
// records: on a large collection with many due, about as fast as reading the
// file; with few, little more than their own records. A long pass is shared
// out among a few threads, each reading and decoding its own stretches into
// its own slots. Nothing is reported: what cannot be read is left unread for
// the caller to read (and report) in order.
std::vector<TDueRecord> ReadDueRecords(const TTypedFile &file, int recordCount, const std::vector<int32_t> &due,
                                       int stretch = 16384);
