#pragma once
// A memorized item of an open collection with a repetition history that the
// memory-model analyses read.
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "memory/MemoryServices.h"
#include "memory/history/RepetitionHistory.h"

#include <QList>
#include <gtest/gtest.h>
#include <utility>

// A new memorized item below the root whose history starts on day 1 (hour
// 10) with grade 8 and goes on with the grades given, each after the interval
// given (in days); its record agrees with the last repetition.
inline int ItemWithHistory(TDatabase &db, const QList<std::pair<int, int>> &intervalsAndGrades)
{
    const int element = db.AddNewElement(-1, 1, dmOnNode, etItem);
    TItemInfo record;
    db.GetItemInfo(element, record);
    record.EStatus = esMemorized;
    record.Repetitions = record.Lapses = record.Interval = 0;
    record.LastRepetition = 0;
    record.UF = TReal48::FromDouble(1);
    record.RepHistPtr = 0;
    db.SetItemInfo(element, record);
    const auto repetition = [&db, element](int day, int repetitions, int lapses, int grade) {
        TRepHistRecord r;
        ClearRepetitionRecord(r);
        r.ElNo = element;
        r.RepDate = db.DayNoToDate(day) + 10.0 / 24;
        r.TheHour = 10;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.Grade = int8_t(grade);
        return r;
    };
    TRepHistory history;
    int day = 1, repetitions = 1, lapses = 0;
    history << repetition(day, 1, 0, 8);
    for (const auto &[interval, grade] : intervalsAndGrades) {
        day += interval;
        if (grade < 3) {
            ++lapses;
            repetitions = 1;
        } else {
            ++repetitions;
        }
        TRepHistRecord r = repetition(day, repetitions, lapses, grade);
        r.LastInterval = uint16_t(interval);
        history << r;
    }
    db.GetItemInfo(element, record);
    EXPECT_TRUE(MemoryServices().AppendRepetitionHistory(element, record, history));
    record.Repetitions = uint16_t(repetitions);
    record.Lapses = uint16_t(lapses);
    record.LastRepetition = int16_t(day);
    db.SetItemInfo(element, record);
    return element;
}
