#pragma once
// Writing large repetition history files for the benchmarks, record by record
// in blocks, without the program's append (not what they measure).
#include "database/Database.h"
#include "database/FileScopes.h"
#include "memory/history/RepetitionHistory.h"

#include <QFile>
#include <cstdlib>

inline QString BenchHistoryFile(TDatabase &db)
{
    return db.GetInfoPath() + QStringLiteral("/RepetitionHistory.dat");
}

// Writes the history file: record n (from 1) comes from owner(n) and leads
// back to next(n).
template <class Owner, class Next> void WriteBenchHistory(TDatabase &db, int64_t count, Owner owner, Next next)
{
    QFile f(BenchHistoryFile(db));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    TRepHistRecord r;
    ClearRepetitionRecord(r);
    r.TheHour = 10;
    r.LastInterval = 1;
    QByteArray block;
    block.reserve(TRepHistRecord::Size * 100000);
    for (int64_t n = 1; n <= count; ++n) {
        owner(n, r);
        r.Next = int32_t(next(n));
        block += r.Write();
        if (block.size() >= TRepHistRecord::Size * 100000) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

// Points the element's record at its newest history record.
inline void SetBenchHistoryHead(TDatabase &db, int element, int head)
{
    TRecordsScope records(db);
    TItemInfo info;
    db.GetItemInfo(element, info);
    info.RepHistPtr = head;
    db.SetItemInfo(element, info);
}
