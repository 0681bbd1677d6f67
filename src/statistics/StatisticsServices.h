#pragma once
// The statistics subsystem's services to the rest of the program
// (database/seams/StatisticsServices.h): the statistics window, its reports,
// the memory status, the repetitions graph, the workload calendar and the
// matrix window.
#include "database/seams/StatisticsServices.h"

class TStatisticsWindowServices : public TStatisticsServices {
public:
    void Update() override;
    void UpdateTime(bool always) override;
    void UpdateStatusBar() override;
    void SetCaption(const QString &caption) override;
    void SaveStatisticsReport() override;
    void CollectDiagnosticReport(QString &report) override;
    void RefreshAnalysis() override;
    void RefreshWorkloadWindow() override;
    void ShowAnalysis() override;
    void CloseAnalysis() override;
    void OpenWorkload(QWidget *owner) override;
    void ViewWorkloadDay(int day) override;
    bool WorkloadExists() const override;
    void ShowMemoryStatus(int element) override;
    // ---- The matrix window (the 4-D graphs of the memory matrices) ----
    void ShowMemoryMatrices() override;
    bool MatrixWindowExists() const override;
    void RefreshMatrixView(int position) override;
    bool RunningApproximation() const override;
    void SetRunningApproximation(bool running) override;
    bool AverageBoxChecked() const override;
    int TheGraphs() const override;
    void RefreshApproximation(int kind) override;
};

// The program's statistics services (installed at start-up).
TStatisticsWindowServices &ProgramStatisticsServices();
