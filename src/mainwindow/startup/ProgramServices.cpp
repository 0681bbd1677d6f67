/*
 * Connects the subsystems by handing the address of each implementation to the setter through
 * which the others will reach it.
 */
#include "mainwindow/startup/ProgramServices.h"

#include "components/MediaServices.h"
#include "components/scripts/ScriptInterpreter.h"
#include "components/web/WebHost.h"
#include "contents/ContentsServices.h"
#include "core/Services.h"
#include "elementwindow/ElWindHosts.h"
#include "exchange/ExchangeServices.h"
#include "memory/MemoryServices.h"
#include "planning/PlanningServices.h"
#include "sleep/SleepServices.h"
#include "statistics/StatisticsServices.h"

void InstallProgramServices()
{
    // Static because only the addresses are handed over: the two objects have to outlive this
    // call. They are built when the function first runs.
    static TQVExchangeServices exchange;
    static TComponentMediaServices media;
    Services().SetExchange(&exchange);
    Services().SetMedia(&media);
    SetMemoryServices(&ProgramMemoryServices());
    SetPlanningServices(&ProgramPlanningServices());
    SetStatisticsServices(&ProgramStatisticsServices());
    SetSleepServices(&ProgramSleepServices());
    SetContentsServices(&ProgramContentsServices());
    SetWebHost(&ElementWindowWebHost());
    SetScriptHost(&ElementWindowScriptHost());
}
