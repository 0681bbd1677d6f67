/*
 * Keeps the installed planning services in a file-local slot, reached only through these two
 * functions.
 */
#include "database/seams/PlanningServices.h"

#include "core/ServiceSlot.h"

namespace {
constinit TServiceSlot<TPlanningServices> Slot("planning services");
}

TPlanningServices &PlanningServices() { return Slot.Get(); }
TPlanningServices *SetPlanningServices(TPlanningServices *services) { return Slot.Install(services); }
