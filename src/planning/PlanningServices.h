#pragma once
// The planning subsystem's services to the rest of the program
// (database/seams/PlanningServices.h): the program's alarm, the tasklists and
// the task manager.
#include "database/seams/PlanningServices.h"
#include "planning/Tasklist.h"

class TAlarm;

class TPlanningUnitServices : public TPlanningServices {
public:
    // ---- The alarm ----
    void CheckAlarm() override;
    void RaiseAlarmIfDue() override;
    void SetAlarmIn(double minutes) override;
    void AskAlarmMinutes() override;
    void ShiftAlarm() override;
    void StopAlarm(bool restoreLearnBar) override;
    void FlashAlarmDisplay() override;
    void ChooseAlarmSound() override;
    void DetachAlarmFromCollection() override;
    double AlarmTime() const override;
    // ---- Tasklists ----
    std::unique_ptr<TTasklist> CreateTasklist(const QString &path) override;
    void IntegrateTask(int element, const QString &tasklistName, const QString &taskName, double taskValue,
                       double taskTime) override;
    void ShowTaskManager(int defaultTask) override;
    void ShowPlanDialog() override;
    void SearchForTask(const QString &text, bool caseSensitive, bool wholeWords) override;
    void SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords) override;
    void TransferTasklist(int newTasklistNo) override;
};

// The program's planning services (installed at start-up).
TPlanningUnitServices &ProgramPlanningServices();

// The program's one alarm (made at first use, on the main window's controls).
TAlarm &ProgramAlarm();
