#pragma once
// What the collection uses of the statistics windows: the statistics window
// (made at start-up; without it the figures are not computed), its reports,
// the memory status of one item, the repetitions graph and the workload
// calendar. Tests install recording doubles through SetStatisticsServices.
#include <QString>

class QWidget;
class TItems;

class TStatisticsServices {
public:
    virtual ~TStatisticsServices() = default;

    // Recomputes and redraws the statistics window's figures (and the status
    // bar's counts and the clock rows).
    virtual void Update();
    // Redraws the statistics window's clock rows; without always nothing
    // while the window is hidden.
    virtual void UpdateTime(bool always = false);
    // The status bar's memorized and outstanding labels.
    virtual void UpdateStatusBar();
    // The statistics window's caption ("Statistics [<collection name>]").
    virtual void SetCaption(const QString &caption);
    // The statistics report export command.
    virtual void SaveStatisticsReport();
    // Appends the diagnostic report (for the error-report mail).
    virtual void CollectDiagnosticReport(QString &report);
    // The repetitions graph of an element set, shown modally.
    virtual void ShowRepetitionsGraph(TItems *items, QWidget *parent);
    // Refresh the analysis and the workload windows when they are open.
    virtual void RefreshAnalysis();
    virtual void RefreshWorkloadWindow();
    // Brings the analysis window to the front, or opens it (with a
    // collection open).
    virtual void ShowAnalysis();
    // Closes the analysis window (before the collection closes).
    virtual void CloseAnalysis();
    // Opens the workload calendar; with a day above 0 it shows that day.
    virtual void ShowWorkload(int day);
    // True while the workload window exists.
    virtual bool WorkloadExists() const;
    // Shows the memory status of one item (its retrievability, repetitions
    // and stability over time) in a new window; element 0 is the displayed
    // element.
    virtual void ShowMemoryStatus(int element);

    // ---- The matrix window (the 4-D graphs of the memory matrices) ----
    // Makes and shows it modally (the main window's "&4D Graphs").
    virtual void ShowMemoryMatrices();
    // Whether it exists; without it nothing below has an effect.
    virtual bool MatrixWindowExists() const;
    // Repaints it while the matrices are recomputed (position: the item's
    // place in the pass; items 1, 11, 21, ... repaint).
    virtual void RefreshMatrixView(int position);
    // Its "may go on" switch of an approximation search: set when a search
    // starts, cleared by its Cancel.
    virtual bool RunningApproximation() const;
    virtual void SetRunningApproximation(bool running);
    // Its "Average" box: the stability-increase approximation compares with
    // the smoothed increase instead of the matrix when checked.
    virtual bool AverageBoxChecked() const;
    // The graph kind shown (0..9).
    virtual int TheGraphs() const;
    // Rebuilds its display arrays of an approximation kind (2 stability
    // increase, 4 recall, 6 post-lapse interval) and repaints.
    virtual void RefreshApproximation(int kind);
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TStatisticsServices &StatisticsServices();
TStatisticsServices *SetStatisticsServices(TStatisticsServices *services);
