/*
 * Passes the planning calls of the rest of the program on to the alarm, the tasklists, the task
 * manager and the plan window. ProgramPlanningServices hands out the one services object, which
 * holds no data itself. The alarm calls, except the choice of a sound, go through ProgramAlarm,
 * which makes the alarm at first use and makes it anew when its settings file changes. Searches
 * and tasklist transfers do nothing while there is no task manager.
 */
#include "planning/PlanningServices.h"
#include "planning/PlanWindow.h"

#include "core/files/Drives.h"
#include "planning/Alarm.h"
#include "planning/AlarmControls.h"
#include "planning/TaskManager.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

TPlanningUnitServices &ProgramPlanningServices()
{
    static TPlanningUnitServices services;
    return services;
}

std::unique_ptr<TTasklist> TPlanningUnitServices::CreateTasklist(const QString &path)
{
    return std::make_unique<TTasklist>(path);
}

// The leading :: in the body picks the free function of the same name; without it the call would
// find this method again and recurse without end.
void TPlanningUnitServices::IntegrateTask(int element, const QString &tasklistName, const QString &taskName,
                                          double taskValue, double taskTime)
{
    ::IntegrateTask(element, tasklistName, taskName, taskValue, taskTime);
}

TAlarm &ProgramAlarm()
{
    static TMainAlarmControls controls;
    static std::unique_ptr<TAlarm> alarm;
    static QString file;
    static bool onOpened = false;
    // The settings file the start-up opened for the run; before it and after
    // the program freed it, the program folder's file (tests move the folder).
    const TIniFile *opened = AlarmIniFile();
    const QString path = opened ? opened->FileName() : ProgramPath(QStringLiteral("bin/alarm.ini"));
    // A change of onOpened alone also rebuilds the alarm, even under the same path, because the
    // reread callback is passed only while the start-up's file is open. A rebuild destroys the
    // alarm before it, so a reference must not be kept across calls: fetch it again through
    // ProgramAlarm.
    if (!alarm || path != file || (opened != nullptr) != onOpened) {
        file = path;
        onOpened = opened != nullptr;
        alarm = onOpened ? std::make_unique<TAlarm>(controls, file, [] { return RereadAlarmIniFile(); })
                         : std::make_unique<TAlarm>(controls, file);
    }
    return *alarm;
}

void TPlanningUnitServices::CheckAlarm() { ProgramAlarm().CheckAlarm(); }
void TPlanningUnitServices::RaiseAlarmIfDue() { ProgramAlarm().RaiseAlarmIfDue(); }
void TPlanningUnitServices::SetAlarmIn(double minutes) { ProgramAlarm().SetAlarmIn(minutes); }
void TPlanningUnitServices::AskAlarmMinutes() { ProgramAlarm().AskAlarmMinutes(); }
void TPlanningUnitServices::ShiftAlarm() { ProgramAlarm().ShiftAlarm(); }
void TPlanningUnitServices::StopAlarm(bool restoreLearnBar) { ProgramAlarm().StopAlarm(restoreLearnBar); }
void TPlanningUnitServices::FlashAlarmDisplay() { ProgramAlarm().FlashAlarmDisplay(); }
void TPlanningUnitServices::ChooseAlarmSound() { ChooseAlarmSoundFile(); }
void TPlanningUnitServices::DetachAlarmFromCollection() { ProgramAlarm().DetachAlarmFromCollection(); }
double TPlanningUnitServices::AlarmTime() const { return ProgramAlarm().AlarmTime(); }

void TPlanningUnitServices::ShowTaskManager(int defaultTask) { ::ShowTaskManager(defaultTask); }
void TPlanningUnitServices::ShowPlanDialog() { ShowPlanWindow(); }

void TPlanningUnitServices::SearchForTask(const QString &text, bool caseSensitive, bool wholeWords)
{
    if (TaskManager)
        TaskManager->SearchForTask(text, caseSensitive, wholeWords);
}

void TPlanningUnitServices::SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords)
{
    if (TaskManager)
        TaskManager->SearchAllTasks(text, caseSensitive, wholeWords);
}

void TPlanningUnitServices::TransferTasklist(int newTasklistNo)
{
    if (TaskManager)
        TaskManager->TransferTasklist(newTasklistNo);
}
