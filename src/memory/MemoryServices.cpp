#include "memory/MemoryServices.h"

#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TMemoryServices> Slot;
}

TMemoryServices &MemoryServices() { return Slot.Get(); }
TMemoryServices *SetMemoryServices(TMemoryServices *services) { return Slot.Install(services); }
