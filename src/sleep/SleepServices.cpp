#include "sleep/SleepServices.h"

#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TSleepServices> Slot;
}

TSleepServices &SleepServices() { return Slot.Get(); }
TSleepServices *SetSleepServices(TSleepServices *services) { return Slot.Install(services); }
