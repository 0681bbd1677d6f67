#include "contents/ContentsServices.h"

#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TContentsServices> Slot;
}

TContentsServices &ContentsServices() { return Slot.Get(); }
TContentsServices *SetContentsServices(TContentsServices *services) { return Slot.Install(services); }
