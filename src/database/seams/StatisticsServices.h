#pragma once
// What the collection uses of the statistics windows: the statistics window
// (made at start-up; without it the figures are not computed), its reports,
// the memory status of one item and the workload calendar. The statistics
// subsystem implements it (StatisticsServices.h there) and the program
// installs that at start-up; tests install their own doubles through
// SetStatisticsServices.
#include <QString>

class QWidget;

class TStatisticsServices {
public:
    virtual ~TStatisticsServices() = default;

    // Recomputes and redraws the statistics window's figures (and the status
    // bar's counts and the clock rows).
    virtual void Update() = 0;
    // Redraws the statistics window's clock rows; without always nothing
    // while the window is hidden.
    virtual void UpdateTime(bool always = false) = 0;
    // The status bar's memorized and outstanding labels.
    virtual void UpdateStatusBar() = 0;
    // The statistics window's caption ("Statistics [<collection name>]").
    virtual void SetCaption(const QString &caption) = 0;
    // The statistics report export command.
    virtual void SaveStatisticsReport() = 0;
    // Appends the diagnostic report (for the error-report mail).
    virtual void CollectDiagnosticReport(QString &report) = 0;
    // Refresh the analysis and the workload windows when they are open.
    virtual void RefreshAnalysis() = 0;
    virtual void RefreshWorkloadWindow() = 0;
    // Brings the analysis window to the front, or opens it (with a
    // collection open).
    virtual void ShowAnalysis() = 0;
    // Closes the analysis window (before the collection closes).
    virtual void CloseAnalysis() = 0;
    // Opens the workload calendar, owned by owner, or brings the open one to
    // the front.
    virtual void OpenWorkload(QWidget *owner) = 0;
    // True while the workload window exists.
    virtual bool WorkloadExists() const = 0;
    // The open workload calendar shows the day (a day number of the
    // collection; 0, no day, changes nothing).
    virtual void ViewWorkloadDay(int day) = 0;
    // Shows the memory status of one item (its retrievability, repetitions
    // and stability over time) in a new window; element 0 is the displayed
    // element.
    virtual void ShowMemoryStatus(int element) = 0;

    // ---- The matrix window (the 4-D graphs of the memory matrices) ----
    // Makes and shows it modally (the main window's "&4D Graphs").
    virtual void ShowMemoryMatrices() = 0;
    // Whether it exists; without it nothing below has an effect.
    virtual bool MatrixWindowExists() const = 0;
    // Repaints it while the matrices are recomputed (position: the item's
    // place in the pass; items 1, 11, 21, ... repaint).
    virtual void RefreshMatrixView(int position) = 0;
    // Its "may go on" switch of an approximation search: set when a search
    // starts, cleared by its Cancel.
    virtual bool RunningApproximation() const = 0;
    virtual void SetRunningApproximation(bool running) = 0;
    // Its "Average" box: the stability-increase approximation compares with
    // the smoothed increase instead of the matrix when checked.
    virtual bool AverageBoxChecked() const = 0;
    // The graph kind shown (0..9).
    virtual int TheGraphs() const = 0;
    // Rebuilds its display arrays of an approximation kind (2 stability
    // increase, 4 recall, 6 post-lapse interval) and repaints.
    virtual void RefreshApproximation(int kind) = 0;
};

// The one access point. An installed implementation must live while it is
// installed; returns what was installed before.
TStatisticsServices &StatisticsServices();
TStatisticsServices *SetStatisticsServices(TStatisticsServices *services);
