#pragma once
// A schedule table on its own grid, with the program folder (and so the plans
// folder) in a temporary folder, a fixed clock, scripted dialogs and a
// recording alarm.
#include "core/DialogScript.h"
#include "planning/PlanningServices.h"
#include "planning/ScheduleTable.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/StringGrid.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The alarm as the plan uses it.
class TRecordingPlanAlarm : public TPlanningUnitServices {
public:
    TRecordingPlanAlarm() { FOld = SetPlanningServices(this); }
    ~TRecordingPlanAlarm() override { SetPlanningServices(FOld); }
    void SetAlarmIn(double minutes) override { SetIn << minutes; }
    void StopAlarm(bool restore) override { Stops << restore; }
    QList<double> SetIn;
    QList<bool> Stops;

private:
    TPlanningServices *FOld = nullptr;
};

class PlanFixture : public ::testing::Test {
protected:
    PlanFixture()
    {
        SetProgramFolder(Dir.path());
        TScheduleTable::PlansFolder(); // made when the plan window opens
        Plan.Clock = [this] { return ClockNow; };
        SetTime(9, 0);
    }
    ~PlanFixture() override { Plan.ReleaseLock(); }

    // Wednesday, December 16, 2026 at h:m:s.
    void SetTime(int h, int m, int s = 0) { ClockNow = EncodeDate(2026, 12, 16) + EncodeTime(h, m, s); }
    static double Hours(int h, int m) { return h + m / 60.0; }

    int Col(const QString &name) const { return Plan.GetCol(name); }
    QString Cell(const QString &col, int row) const { return Plan.Text(Col(col), row); }
    double Number(const QString &col, int row) const { return Plan.GetNumber(Col(col), row); }

    // One activity: its requested minutes, its name, a fixed start (negative:
    // not fixed) and whether it keeps its length.
    void SetRow(int row, double minutes, const QString &name, double fixedAt = -1, bool keep = false)
    {
        if (Plan.RowCount() <= row)
            Plan.Grid()->SetRowCount(row + 1);
        Plan.SetNumber(Col(PlanCol::Length), row, 0, minutes);
        Plan.SetText(Col(PlanCol::Activity), row, name);
        if (fixedAt >= 0)
            Plan.SetClockTime(Col(PlanCol::Start), row, false, fixedAt);
        Plan.SetFixed(row, fixedAt >= 0, false);
        Plan.SetRFlag(row, keep, false);
    }
    // A schedule from start, total hours and rows of requested minutes.
    void Build(double start, double total, const QList<double> &minutes, const QString &prefix = "A")
    {
        Plan.StartTime = start;
        Plan.TotalTime = total;
        Plan.Grid()->SetRowCount(1); // nothing left of an earlier schedule
        Plan.Grid()->SetRowCount(int(minutes.size()) + 1);
        for (int i = 0; i < minutes.size(); ++i)
            SetRow(i + 1, minutes[i], prefix + QString::number(i + 1), i == 0 ? start : -1);
        Plan.Select(Col(PlanCol::Activity), 1);
    }

    QTemporaryDir Dir;
    TDateTime ClockNow = 0;
    TDialogScript D;
    TRecordingPlanAlarm Alarm;
    TScheduleTable Plan;
};
