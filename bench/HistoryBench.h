#pragma once
// Writing large repetition history files for the benchmarks, record by record
// in blocks, without the program's append (not what they measure), and items
// that own them.
#include "components/ComponentData.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/RepetitionHistory.h"
#include "registries/Registry.h"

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

// Makes elements 2 .. elements + 1 (already added) memorized items with one
// question, one answer and one repetition each (on the collection's first
// day), the texts shared by all.
inline void MakeBenchQAItems(TDatabase &db, int elements)
{
    TComponentData item(&db);
    item.SetWebItemTemplate();
    item.SetTextItem(1, db.TextRegistry->AddMember(QStringLiteral("What is the capital of France?")));
    item.SetTextItem(2, db.TextRegistry->AddMember(QStringLiteral("Paris")));
    {
        TElementFilesScope files(db);
        for (int e = 2; e <= elements + 1; ++e) {
            item.SetParentElement(e);
            item.Save(e);
            TItemInfo info;
            db.GetItemInfo(e, info);
            info.EStatus = esMemorized;
            info.Repetitions = 1;
            info.Interval = 1;
            info.LastRepetition = 1;
            info.RepHistPtr = e - 1;
            db.SetItemInfo(e, info);
        }
    }
    WriteBenchHistory(
        db, elements,
        [&db](int64_t n, TRepHistRecord &r) {
            r.ElNo = int32_t(n + 1);
            r.Repetitions = 1;
            r.Grade = 8;
            r.LastInterval = 0;
            r.RepDate = db.FirstDate();
        },
        [](int64_t) { return 0; });
}
