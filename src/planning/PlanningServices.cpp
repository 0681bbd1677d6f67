#include "planning/PlanningServices.h"
#include "planning/PlanWindow.h"

#include "database/ServiceSlot.h"
#include "planning/Alarm.h"
#include "planning/AlarmControls.h"
#include "planning/TaskManager.h"
#include "platform/ProgramFolder.h"

namespace {
constinit TServiceSlot<TPlanningServices> Slot;
}

TPlanningServices &PlanningServices() { return Slot.Get(); }
TPlanningServices *SetPlanningServices(TPlanningServices *services) { return Slot.Install(services); }

TAlarm &ProgramAlarm()
{
    static TMainAlarmControls controls;
    static std::unique_ptr<TAlarm> alarm;
    static QString file;
    // The program folder is fixed for a run; tests move it.
    const QString path = ProgramPath(QStringLiteral("bin/alarm.ini"));
    if (!alarm || path != file) {
        file = path;
        alarm = std::make_unique<TAlarm>(controls, file);
    }
    return *alarm;
}

void TPlanningServices::CheckAlarm() { ProgramAlarm().CheckAlarm(); }
void TPlanningServices::RaiseAlarmIfDue() { ProgramAlarm().RaiseAlarmIfDue(); }
void TPlanningServices::SetAlarmIn(double minutes) { ProgramAlarm().SetAlarmIn(minutes); }
void TPlanningServices::AskAlarmMinutes() { ProgramAlarm().AskAlarmMinutes(); }
void TPlanningServices::ShiftAlarm() { ProgramAlarm().ShiftAlarm(); }
void TPlanningServices::StopAlarm(bool restoreLearnBar) { ProgramAlarm().StopAlarm(restoreLearnBar); }
void TPlanningServices::FlashAlarmDisplay() { ProgramAlarm().FlashAlarmDisplay(); }
void TPlanningServices::ChooseAlarmSound() { ChooseAlarmSoundFile(); }
void TPlanningServices::DetachAlarmFromCollection() { ProgramAlarm().DetachAlarmFromCollection(); }
double TPlanningServices::AlarmTime() const { return ProgramAlarm().AlarmTime(); }

void TPlanningServices::ShowTaskManager(int defaultTask) { ::ShowTaskManager(defaultTask); }
void TPlanningServices::ShowPlanDialog() { ShowPlanWindow(); }

void TPlanningServices::SearchForTask(const QString &text, bool caseSensitive, bool wholeWords)
{
    if (TaskManager)
        TaskManager->SearchForTask(text, caseSensitive, wholeWords);
}

void TPlanningServices::SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords)
{
    if (TaskManager)
        TaskManager->SearchAllTasks(text, caseSensitive, wholeWords);
}

void TPlanningServices::TransferTasklist(int newTasklistNo)
{
    if (TaskManager)
        TaskManager->TransferTasklist(newTasklistNo);
}
