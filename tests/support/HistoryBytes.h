#pragma once
// The bytes of a repetition history file and the records they hold.
#include "memory/history/RepetitionHistory.h"

#include <QByteArray>
#include <QList>

inline QByteArray HistoryBytes(const QList<TRepHistRecord> &records)
{
    QByteArray bytes;
    for (const TRepHistRecord &r : records)
        bytes += r.Write();
    return bytes;
}

// The whole records of the bytes (a cut record at the end is left out).
inline QList<TRepHistRecord> HistoryRecordsOf(const QByteArray &bytes)
{
    QList<TRepHistRecord> records;
    for (qsizetype at = 0; at + TRepHistRecord::Size <= bytes.size(); at += TRepHistRecord::Size) {
        TRepHistRecord r;
        r.Read(bytes.mid(at, TRepHistRecord::Size));
        records << r;
    }
    return records;
}
