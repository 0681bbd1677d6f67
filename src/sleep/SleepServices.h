#pragma once
// The sleep subsystem's services to the rest of the program
// (database/seams/SleepServices.h): the sleep log and the activity timeline
// (SleepUnit.h).
#include "database/seams/SleepServices.h"

class TSleepUnitServices : public TSleepServices {
public:
    void LoadTimelines() override;
    void SaveTimelines() override;
    void RegisterTimelineActivity() override;
    bool RegisterTimelineActivityAt(TDateTime date) override;
    void RecreateUseTimeStatistics(const QString &path) override;
    double GetTodayUseTime() override;
    void ShowSleepTimeline() override;
    void FreeSleepLog() override;
};

// The program's sleep services (installed at start-up).
TSleepUnitServices &ProgramSleepServices();
