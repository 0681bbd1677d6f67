#pragma once
// An open collection for the statistics window's tests: the model over the
// default row order, the alarm as a recording double, and helpers that set
// the header's figures.
#include "memory/HistoryFixture.h"

#include "planning/PlanningServices.h"
#include "statistics/StatsModel.h"

// The alarm: its time, and the minutes set and the stops asked for.
class TRecordingAlarm : public TPlanningUnitServices {
public:
    double Time = 0;
    QList<double> SetIn;
    QList<bool> Stops;
    double AlarmTime() const override { return Time; }
    void SetAlarmIn(double minutes) override { SetIn << minutes; }
    void StopAlarm(bool restoreLearnBar) override { Stops << restoreLearnBar; }
};

class StatsFixture : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        FOldPlanning = SetPlanningServices(&Alarm);
        FOldNames = StatRowNames;
        StatRowNames = DefaultStatRowNames();
        Model = std::make_unique<TStatsModel>();
    }
    void TearDown() override
    {
        Model.reset();
        StatRowNames = FOldNames;
        SetPlanningServices(FOldPlanning);
        HistoryFixture::TearDown();
    }
    // The value of a row after a fresh Update.
    QString Row(const char *name)
    {
        Model->Update();
        return Model->Value(QLatin1String(name));
    }
    void Header(const std::function<void(TDataRecord &)> &change) { change(Db->DataRecord); }
    // count pending items (in the pending queue).
    void AddPending(int count)
    {
        for (int i = 0; i < count; ++i)
            Db->Pending->Push(NewElement(etItem, esPending));
    }

    TRecordingAlarm Alarm;
    std::unique_ptr<TStatsModel> Model;

private:
    TPlanningServices *FOldPlanning = nullptr;
    QStringList FOldNames;
};
