#pragma once
// An open collection for the workload calendar's tests: day 1 is 1 March
// 2021; a schedule written day by day and retention day records written
// directly.
#include "memory/HistoryFixture.h"

#include "database/DisplayColours.h"
#include "statistics/workload/WorkloadValues.h"

class WorkloadFixture : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        Db->SessionToday = 46; // 15 April 2021
    }
    // Items and topics added to a day's schedule (taken away when negative).
    void Schedule(int day, int items, int topics)
    {
        TItemInfo r;
        r.LastRepetition = int16_t(day);
        r.Interval = 0;
        r.EType = etItem;
        for (int i = 0; i < std::abs(items); ++i)
            Db->UpdateWorkloadDay(r, items > 0 ? 1 : -1);
        r.EType = etTopic;
        for (int i = 0; i < std::abs(topics); ++i)
            Db->UpdateWorkloadDay(r, topics > 0 ? 1 : -1);
    }
    // {new, 5, 4, 3, failed, reviews} of a day by its own day and by the
    // previous repetition's day.
    void Retention(int day, const TRetentionDayRecord &own, const TRetentionDayRecord &back = {})
    {
        TRetentionDays ret(InfoFile("Ret.dat"), true);
        ASSERT_TRUE(ret.Write(day, own));
        TRetentionDays backRet(InfoFile("BackRet.dat"), true);
        ASSERT_TRUE(backRet.Write(day, back));
    }
    TWorkloadFill Fill(TWorkloadMode mode) { return TWorkloadFill{*Db, mode, QStringLiteral("c, ddd")}; }
    // One month panel (panel 1) in a mode.
    TWorkloadCells Month(TWorkloadMode mode, int month, int year = 2021)
    {
        TWorkloadCells cells;
        cells.SetSize(4, WorkloadRows);
        FillMonthPanel(cells, Fill(mode), 1, month, year);
        return cells;
    }
    static QString Value(const TWorkloadCells &cells, int day) { return cells.Cell(2, day).Text; }
};
