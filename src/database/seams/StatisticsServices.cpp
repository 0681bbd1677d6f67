/*
 * Routes access to the statistics services through one file-local slot that exists before dynamic
 * initialisation.
 */
#include "database/seams/StatisticsServices.h"

#include "core/ServiceSlot.h"

namespace {
constinit TServiceSlot<TStatisticsServices> Slot("statistics services");
}

TStatisticsServices &StatisticsServices() { return Slot.Get(); }
TStatisticsServices *SetStatisticsServices(TStatisticsServices *services) { return Slot.Install(services); }
