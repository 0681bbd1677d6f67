#include "statistics/StatisticsServices.h"

#include "database/ServiceSlot.h"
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

void TStatisticsServices::ShowWorkload(int day) { ::ShowWorkload(day); }

bool TStatisticsServices::WorkloadExists() const { return WorkloadShown; }
