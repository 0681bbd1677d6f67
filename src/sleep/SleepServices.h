#pragma once
// What the collection uses of the sleep log and the activity timeline. Each
// operation does the least (nothing, 0) until the sleep subsystem gives it its
// work; tests install recording doubles through SetSleepServices.
#include "platform/DateTime.h"

#include <QString>

class TSleepServices {
public:
    virtual ~TSleepServices() = default;

    // Loads the sleep log and the collection's activity timeline (when a
    // collection opens).
    virtual void LoadTimelines() {}
    // Saves both when changed and frees the activity timeline (when it closes).
    virtual void SaveTimelines() {}
    // Marks the present moment as learning time in the activity timeline.
    virtual void RegisterTimelineActivity() {}
    // Marks a past moment as learning time in the activity timeline; false
    // when no timeline is loaded (or the moment was marked already).
    virtual bool RegisterTimelineActivityAt(TDateTime date) { return false; }
    // Rebuilds the daily use-time series at path from the activity timeline.
    virtual void RecreateUseTimeStatistics(const QString &path) {}
    // Minutes of use today.
    virtual double GetTodayUseTime() { return 0; }
    // Frees the process-wide sleep-log timeline (at program end).
    virtual void FreeSleepLog() {}
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TSleepServices &SleepServices();
TSleepServices *SetSleepServices(TSleepServices *services);
