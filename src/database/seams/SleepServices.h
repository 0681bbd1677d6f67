#pragma once
// What the collection, the element window, the repetition history and the
// program's commands use of the sleep log and the activity timeline. The
// sleep subsystem implements it (SleepServices.h there) and the program
// installs that at start-up; tests install their own doubles through
// SetSleepServices.
#include "platform/DateTime.h"

#include <QString>

class TSleepServices {
public:
    virtual ~TSleepServices() = default;

    // Loads the sleep log and the collection's activity timeline (when a
    // collection opens).
    virtual void LoadTimelines() = 0;
    // Saves both when changed and frees the activity timeline (when it closes).
    virtual void SaveTimelines() = 0;
    // Marks the present moment as learning time in the activity timeline.
    virtual void RegisterTimelineActivity() = 0;
    // Marks a past moment as learning time in the activity timeline; true when
    // a new block was added (false when no timeline is loaded, the moment was
    // marked already or it joined a block).
    virtual bool RegisterTimelineActivityAt(TDateTime date) = 0;
    // Rebuilds the daily use-time series at path from the activity timeline.
    virtual void RecreateUseTimeStatistics(const QString &path) = 0;
    // Minutes of use today.
    virtual double GetTodayUseTime() = 0;
    // Writes the pending learning window and shows the sleep window (the
    // commands "Sleep Chart" of the main window and the element browser).
    virtual void ShowSleepTimeline() = 0;
    // Frees the process-wide sleep-log timeline (at program end).
    virtual void FreeSleepLog() = 0;
};

// The one access point. An installed implementation must live while it is
// installed; returns what was installed before.
TSleepServices &SleepServices();
TSleepServices *SetSleepServices(TSleepServices *services);
