/*
 * Forwards the program's calls on statistics to the windows and free functions that do the work.
 * The object holds no state of its own: each call looks up the window it needs at that moment, and
 * where the window is absent a command does nothing and a query answers false. Callers therefore
 * need not check first whether a window is open.
 */
#include "statistics/StatisticsServices.h"

#include "statistics/MemoryStatus.h"
#include "statistics/Stats.h"
#include "statistics/StatisticsReports.h"
#include "statistics/analysis/AnalysisDlg.h"
#include "statistics/analysis/RotateForm.h"

#include <QCheckBox>
#include "statistics/workload/Workload.h"

TStatisticsWindowServices &ProgramStatisticsServices()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that store it.
    static TStatisticsWindowServices services;
    return services;
}

void TStatisticsWindowServices::RefreshWorkloadWindow()
{
    if (WorkloadShown && WorkloadWindow())
        WorkloadWindow()->RefreshWorkloadWindow();
}

// The leading :: is essential here and in the forwards below: without it the name would resolve to
// this very method, which would call itself endlessly.
void TStatisticsWindowServices::RefreshAnalysis() { ::RefreshAnalysis(); }

void TStatisticsWindowServices::ShowAnalysis() { ::ShowAnalysis(); }

void TStatisticsWindowServices::CloseAnalysis() { ::CloseAnalysis(); }

void TStatisticsWindowServices::OpenWorkload(QWidget *owner) { ::OpenWorkload(owner); }

void TStatisticsWindowServices::ViewWorkloadDay(int day)
{
    // Day 0 is no day of the collection (an element with no repetition ahead).
    if (day > 0 && WorkloadShown && WorkloadWindow())
        WorkloadWindow()->ViewWorkloadDay(day);
}

// Reports the WorkloadShown flag alone, whereas the calls that use the window also test its
// pointer.
bool TStatisticsWindowServices::WorkloadExists() const { return WorkloadShown; }

void TStatisticsWindowServices::Update()
{
    if (TStats *window = StatsWindow())
        window->Update();
}

void TStatisticsWindowServices::UpdateTime(bool always)
{
    if (TStats *window = StatsWindow())
        window->UpdateTime(always);
}

void TStatisticsWindowServices::UpdateStatusBar()
{
    if (TStats *window = StatsWindow())
        window->UpdateStatusBar();
}

void TStatisticsWindowServices::SetCaption(const QString &caption)
{
    if (TStats *window = StatsWindow())
        window->setWindowTitle(caption);
}

void TStatisticsWindowServices::SaveStatisticsReport() { ::SaveStatisticsReport(); }

void TStatisticsWindowServices::CollectDiagnosticReport(QString &report) { ::CollectDiagnosticReport(report); }

void TStatisticsWindowServices::ShowMemoryStatus(int element) { ::ShowMemoryStatus(element); }

void TStatisticsWindowServices::ShowMemoryMatrices() { ::ShowMemoryMatrices(); }

bool TStatisticsWindowServices::MatrixWindowExists() const { return RotateForm() != nullptr; }

void TStatisticsWindowServices::RefreshMatrixView(int position) { ::RefreshMatrixView(position); }

bool TStatisticsWindowServices::RunningApproximation() const { return RotateForm() && RotateForm()->RunninApproximation; }

// Without the matrix window the value is dropped, and RunningApproximation goes on answering
// false.
void TStatisticsWindowServices::SetRunningApproximation(bool running)
{
    if (RotateForm())
        RotateForm()->RunninApproximation = running;
}

bool TStatisticsWindowServices::AverageBoxChecked() const { return RotateForm() && RotateForm()->AverageBox->isChecked(); }

// Read from RotateFormState() and not from the form, so it needs no test for an existing window.
int TStatisticsWindowServices::TheGraphs() const { return RotateFormState().GraphKind; }

void TStatisticsWindowServices::RefreshApproximation(int kind) { ::RefreshApproximation(kind); }
