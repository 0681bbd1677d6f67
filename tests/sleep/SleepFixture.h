#pragma once
// Timelines in tests: a fixed sleep clock, the unit state reset before and
// after each test, reports gathered by a recording sink, a temporary program
// folder and collection, and helpers for moments and raw timeline records.
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/ByteOrder.h"
#include "sleep/SleepData.h"
#include "sleep/SleepUnit.h"
#include "support/ServiceDoubles.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Day d at hh:mm:ss.
inline TDateTime At(int day, int hour, int minute, int second = 0)
{
    return SleepDayToDate(day) + EncodeTime(hour, minute, second);
}

struct TRawRecord {
    float start;
    float end;
    uint8_t wake = 255;
    uint8_t bed = 255;
};

inline QByteArray RawRecords(std::initializer_list<TRawRecord> records)
{
    QByteArray bytes;
    for (const TRawRecord &r : records) {
        char record[12] = {};
        PutLEFloat(record, r.start);
        PutLEFloat(record + 4, r.end);
        record[8] = static_cast<char>(r.wake);
        record[9] = static_cast<char>(r.bed);
        bytes.append(record, 12);
    }
    return bytes;
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void ResetSleepUnit()
{
    SleepLog.reset();
    ActivityTimeline.reset();
    DefaultSleepFileName.clear();
    SleepFileName.clear();
    ActivityFileName.clear();
    PendingActivity = TMemSleepBlock{-1, -1, 0, 0};
    AgeCategory = 2;
    ImportingRepetitionHistory = false;
}

class SleepTest : public ::testing::Test {
protected:
    // The moment the sleep clock shows: 10:00 on day 8000 (Nov 25, 2021).
    TDateTime Clock = At(8000, 10, 0);
    TServiceDoubles S;
    TRecordingSink Sink;

    void SetUp() override
    {
        ResetSleepUnit();
        S.UseSink(&Sink);
        SetSleepClock([this] { return Clock; });
    }
    void TearDown() override
    {
        SetSleepClock({});
        ResetSleepUnit();
    }
    QString File(const QString &name) const { return S.ProgramDir() + QLatin1Char('/') + name; }
    QStringList Reports() const
    {
        QStringList lines;
        for (const auto &line : Sink.Lines)
            lines << line.text;
        return lines;
    }
};
