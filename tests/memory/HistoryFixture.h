#pragma once
// An open collection for the tests of the repetition history and the
// retention records: elements made with the fields the history reads, and
// the history file written and read record by record.
#include "core/numeric/Queue.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"
#include "support/HistoryBytes.h"

#include <QFile>
#include <array>

class HistoryFixture : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }

    QString InfoFile(const char *name) const { return CollectionFolder() + QStringLiteral("/info/") + name; }
    QString HistoryPath() const { return InfoFile("RepetitionHistory.dat"); }

    // A new element below the root with the record fields the history reads.
    int NewElement(TElementType type, TElementStatus status, int repetitions = 0, int lapses = 0, int interval = 0,
                   int lastRepetition = 0, double uFactor = 1, int head = 0)
    {
        const int element = Db->AddNewElement(-1, 1, dmOnNode, type);
        TItemInfo r;
        Db->GetItemInfo(element, r);
        r.EStatus = status;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.Interval = uint16_t(interval);
        r.LastRepetition = int16_t(lastRepetition);
        r.UF = TReal48::FromDouble(uFactor);
        r.RepHistPtr = head;
        Db->SetItemInfo(element, r);
        return element;
    }
    TItemInfo Record(int element)
    {
        TItemInfo r;
        Db->GetItemInfo(element, r);
        return r;
    }
    void SetHead(int element, int head)
    {
        TItemInfo r = Record(element);
        r.RepHistPtr = head;
        Db->SetItemInfo(element, r);
    }

    // A record of the element on a day of the collection (hour 10).
    TRepHistRecord Repetition(int element, int day, int repetitions, int lapses, int grade, int next = 0)
    {
        TRepHistRecord r;
        ClearRepetitionRecord(r);
        r.ElNo = element;
        r.RepDate = Db->DayNoToDate(day) + 10.0 / 24;
        r.TheHour = 10;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.Grade = int8_t(grade);
        r.Next = next;
        return r;
    }
    // The same with the interval that ended the repetition.
    TRepHistRecord At(int element, int day, int repetitions, int lapses, int grade, int interval)
    {
        TRepHistRecord r = Repetition(element, day, repetitions, lapses, grade);
        r.LastInterval = uint16_t(interval);
        return r;
    }
    // An element with these records ({day, repetitions, lapses, grade}, hour
    // 10, intervals from the days) appended by the program's own append, its
    // element record agreeing with the last; memorized, it is scheduled.
    int WithHistory(TElementType type, TElementStatus status, const QList<std::array<int, 4>> &records)
    {
        const auto &last = records.last();
        const int e = NewElement(type, status, last[1], last[2], 10, last[0]);
        int head = 0;
        int previousDay = 0;
        TRepHistRecord r;
        for (const auto &[day, repetitions, lapses, grade] : records) {
            r = At(e, day, repetitions, lapses, grade, previousDay == 0 ? 0 : day - previousDay);
            previousDay = day;
            r.Next = head;
            AppendRepetitionRecord(r, head);
        }
        TItemInfo info = Record(e);
        info.RepHistPtr = head;
        info.LastRepDate = r.RepDate;
        Db->SetItemInfo(e, info);
        if (status == esMemorized)
            Db->ScheduleRepetition(e, last[0] + 10);
        return e;
    }
    // The history file made of these records.
    void WriteHistory(const QList<TRepHistRecord> &records)
    {
        QFile f(HistoryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(HistoryBytes(records)), records.size() * TRepHistRecord::Size);
    }
    QList<TRepHistRecord> HistoryRecords() const { return HistoryRecordsOf(FileBytes(HistoryPath())); }
    // Day n of a retention file (zero beyond its end).
    TRetentionDayRecord Day(const char *file, int day) const
    {
        TRetentionDayRecord r;
        r.Read(
            FileBytes(InfoFile(file)).mid(qsizetype(day - 1) * TRetentionDayRecord::Size, TRetentionDayRecord::Size));
        return r;
    }
    qsizetype Days(const char *file) const { return FileBytes(InfoFile(file)).size() / TRetentionDayRecord::Size; }
    // The elements in the history subset of a day.
    QList<int> HistorySubset(int day)
    {
        TQueue subset(Db->GetHistorySubsetFile(day), InMemory);
        QList<int> elements;
        for (int i = 1; i <= subset.Size; ++i)
            elements << subset.GetItem(i);
        return elements;
    }
};
