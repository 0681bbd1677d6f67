#include "statistics/StatisticsServices.h"

#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TStatisticsServices> Slot;
}

TStatisticsServices &StatisticsServices() { return Slot.Get(); }
TStatisticsServices *SetStatisticsServices(TStatisticsServices *services) { return Slot.Install(services); }
