#pragma once
// What the collection, the element window, the repetition history and the
// program's commands use of the sleep log and the activity timeline. The
// default implementation is the sleep unit (SleepUnit.h); tests install
// recording doubles through SetSleepServices.
#include "platform/DateTime.h"

#include <QString>

class TSleepServices {
public:
    virtual ~TSleepServices() = default;

    // Loads the sleep log and the collection's activity timeline (when a
    // collection opens).
    virtual void LoadTimelines();
    // Saves both when changed and frees the activity timeline (when it closes).
    virtual void SaveTimelines();
    // Marks the present moment as learning time in the activity timeline.
    virtual void RegisterTimelineActivity();
    // Marks a past moment as learning time in the activity timeline; true when
    // a new block was added (false when no timeline is loaded, the moment was
    // marked already or it joined a block).
    virtual bool RegisterTimelineActivityAt(TDateTime date);
    // Rebuilds the daily use-time series at path from the activity timeline.
    virtual void RecreateUseTimeStatistics(const QString &path);
    // Minutes of use today.
    virtual double GetTodayUseTime();
    // Writes the pending learning window and shows the sleep window (the
    // commands "Sleep Chart" of the main window and the element browser).
    virtual void ShowSleepTimeline();
    // Frees the process-wide sleep-log timeline (at program end).
    virtual void FreeSleepLog();
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TSleepServices &SleepServices();
TSleepServices *SetSleepServices(TSleepServices *services);
