#include "sleep/SleepServices.h"

#include "database/ServiceSlot.h"
#include "sleep/SleepUnit.h"

namespace {
constinit TServiceSlot<TSleepServices> Slot;
}

TSleepServices &SleepServices() { return Slot.Get(); }
TSleepServices *SetSleepServices(TSleepServices *services) { return Slot.Install(services); }

void TSleepServices::LoadTimelines() { ::LoadTimelines(); }
void TSleepServices::SaveTimelines() { ::SaveTimelines(); }
void TSleepServices::RegisterTimelineActivity() { ::RegisterTimelineActivity(); }
bool TSleepServices::RegisterTimelineActivityAt(TDateTime date) { return ::RegisterTimelineActivityAt(date); }
void TSleepServices::RecreateUseTimeStatistics(const QString &path) { ::RecreateUseTimeStatistics(path); }
double TSleepServices::GetTodayUseTime() { return ::GetTodayUseTime(); }
void TSleepServices::ShowSleepTimeline() { ::ShowSleepTimeline(); }
void TSleepServices::FreeSleepLog() { ::FreeSleepLog(); }
