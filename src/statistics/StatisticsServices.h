#pragma once
// What the collection uses of the statistics windows. Each operation does the
// least (nothing) until the statistics subsystem gives it its work; tests
// install recording doubles through SetStatisticsServices.
#include <QString>

class TStatisticsServices {
public:
    virtual ~TStatisticsServices() = default;

    // Recomputes and redraws the statistics window's figures.
    virtual void Update() {}
    // Redraws the statistics window's clock.
    virtual void UpdateTime() {}
    // The statistics window's caption ("Statistics [<collection name>]").
    virtual void SetCaption(const QString &caption) {}
    // Refresh the analysis and the workload windows when they are open.
    virtual void RefreshAnalysis() {}
    virtual void RefreshWorkloadWindow() {}
    // Opens the workload calendar; with a day above 0 it shows that day.
    virtual void ShowWorkload(int day) {}
    // True while the workload window exists.
    virtual bool WorkloadExists() const { return false; }
    // Called by the long passes over the items with the running item number
    // (from 1): repaints the memory matrices window, when it is open, on
    // items 1, 11, 21 and so on.
    virtual void RefreshMatrixView(int position) {}
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TStatisticsServices &StatisticsServices();
TStatisticsServices *SetStatisticsServices(TStatisticsServices *services);
