/*
 * Passes the program's sleep service calls on to free functions of the same names, through one
 * shared object built on first use.
 */
#include "sleep/SleepServices.h"

#include "sleep/SleepUnit.h"

TSleepUnitServices &ProgramSleepServices()
{
    static TSleepUnitServices services;
    return services;
}

// The leading :: is needed throughout: without it each method would call itself.
void TSleepUnitServices::LoadTimelines() { ::LoadTimelines(); }
void TSleepUnitServices::SaveTimelines() { ::SaveTimelines(); }
void TSleepUnitServices::RegisterTimelineActivity() { ::RegisterTimelineActivity(); }
bool TSleepUnitServices::RegisterTimelineActivityAt(TDateTime date) { return ::RegisterTimelineActivityAt(date); }
void TSleepUnitServices::RecreateUseTimeStatistics(const QString &path) { ::RecreateUseTimeStatistics(path); }
double TSleepUnitServices::GetTodayUseTime() { return ::GetTodayUseTime(); }
void TSleepUnitServices::ShowSleepTimeline() { ::ShowSleepTimeline(); }
void TSleepUnitServices::FreeSleepLog() { ::FreeSleepLog(); }
