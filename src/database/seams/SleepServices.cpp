/*
 * Hands out and replaces the sleep services through one constant-initialised slot private to this
 * source.
 */
#include "database/seams/SleepServices.h"

#include "core/ServiceSlot.h"

namespace {
constinit TServiceSlot<TSleepServices> Slot("sleep services");
}

TSleepServices &SleepServices() { return Slot.Get(); }
TSleepServices *SetSleepServices(TSleepServices *services) { return Slot.Install(services); }
