#include "statistics/StatisticsServices.h"

#include "database/ServiceSlot.h"
#include "statistics/MemoryStatus.h"
#include "statistics/RepetitionsGraph.h"
#include "statistics/Stats.h"
#include "statistics/StatisticsReports.h"
#include "statistics/analysis/AnalysisDlg.h"
#include "statistics/analysis/RotateForm.h"

#include <QCheckBox>
#include "statistics/workload/Workload.h"

namespace {
constinit TServiceSlot<TStatisticsServices> Slot;
}

TStatisticsServices &StatisticsServices() { return Slot.Get(); }
TStatisticsServices *SetStatisticsServices(TStatisticsServices *services) { return Slot.Install(services); }

void TStatisticsServices::RefreshWorkloadWindow()
{
    if (WorkloadShown && WorkloadWindow())
        WorkloadWindow()->RefreshWorkloadWindow();
}

void TStatisticsServices::RefreshAnalysis() { ::RefreshAnalysis(); }

void TStatisticsServices::ShowAnalysis() { ::ShowAnalysis(); }

void TStatisticsServices::CloseAnalysis() { ::CloseAnalysis(); }

void TStatisticsServices::ShowWorkload(int day) { ::ShowWorkload(day); }

bool TStatisticsServices::WorkloadExists() const { return WorkloadShown; }

void TStatisticsServices::Update()
{
    if (TStats *window = StatsWindow())
        window->Update();
}

void TStatisticsServices::UpdateTime(bool always)
{
    if (TStats *window = StatsWindow())
        window->UpdateTime(always);
}

void TStatisticsServices::UpdateStatusBar()
{
    if (TStats *window = StatsWindow())
        window->UpdateStatusBar();
}

void TStatisticsServices::SetCaption(const QString &caption)
{
    if (TStats *window = StatsWindow())
        window->setWindowTitle(caption);
}

void TStatisticsServices::SaveStatisticsReport() { ::SaveStatisticsReport(); }

void TStatisticsServices::CollectDiagnosticReport(QString &report) { ::CollectDiagnosticReport(report); }

void TStatisticsServices::ShowRepetitionsGraph(TItems *items, QWidget *parent) { ::ShowRepetitionsGraph(items, parent); }

void TStatisticsServices::ShowMemoryStatus(int element) { ::ShowMemoryStatus(element); }

void TStatisticsServices::ShowMemoryMatrices() { ::ShowMemoryMatrices(); }

bool TStatisticsServices::MatrixWindowExists() const { return RotateForm() != nullptr; }

void TStatisticsServices::RefreshMatrixView(int position) { ::RefreshMatrixView(position); }

bool TStatisticsServices::RunningApproximation() const { return RotateForm() && RotateForm()->RunninApproximation; }

void TStatisticsServices::SetRunningApproximation(bool running)
{
    if (RotateForm())
        RotateForm()->RunninApproximation = running;
}

bool TStatisticsServices::AverageBoxChecked() const { return RotateForm() && RotateForm()->AverageBox->isChecked(); }

int TStatisticsServices::TheGraphs() const { return RotateFormState().GraphKind; }

void TStatisticsServices::RefreshApproximation(int kind) { ::RefreshApproximation(kind); }
