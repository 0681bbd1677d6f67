/*
 * Holds the installed memory services in a constant-initialised slot, ready before dynamic
 * initialisation runs.
 */
#include "database/seams/MemoryServices.h"

#include "core/ServiceSlot.h"

namespace {
constinit TServiceSlot<TMemoryServices> Slot("memory services");
}

TMemoryServices &MemoryServices() { return Slot.Get(); }
TMemoryServices *SetMemoryServices(TMemoryServices *services) { return Slot.Install(services); }
