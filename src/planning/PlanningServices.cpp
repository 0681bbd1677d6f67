#include "planning/PlanningServices.h"

#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TPlanningServices> Slot;
}

TPlanningServices &PlanningServices() { return Slot.Get(); }
TPlanningServices *SetPlanningServices(TPlanningServices *services) { return Slot.Install(services); }
