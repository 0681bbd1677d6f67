/*
 * Holds the one installed element-window service, which the two functions read and replace.
 */
#include "elementwindow/ElementWindowServices.h"

#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TElWindServices> Slot;
}

TElWindServices &ElWindServices() { return Slot.Get(); }
TElWindServices *SetElWindServices(TElWindServices *services) { return Slot.Install(services); }
