/*
 * Holds the contents services in one file-local slot, constant-initialized so it is ready before
 * any dynamic initialization.
 */
#include "database/seams/ContentsServices.h"

#include "core/ServiceSlot.h"

namespace {
constinit TServiceSlot<TContentsServices> Slot("contents services");
}

TContentsServices &ContentsServices() { return Slot.Get(); }
TContentsServices *SetContentsServices(TContentsServices *services) { return Slot.Install(services); }
