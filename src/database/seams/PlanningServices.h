#pragma once
// What the rest of the program uses of the alarm, the tasklists and the task
// manager. The planning subsystem implements it (PlanningServices.h there) and
// the program installs that at start-up; tests install their own doubles
// through SetPlanningServices.
#include <QString>
#include <memory>

class TTasklist;

class TPlanningServices {
public:
    virtual ~TPlanningServices() = default;

    // ---- The alarm ----
    // The main window's time update, every second: rings a due alarm, shows
    // the countdown otherwise.
    virtual void CheckAlarm() = 0;
    // The plan timer: rings the alarm when it is due.
    virtual void RaiseAlarmIfDue() = 0;
    // Sets the alarm that many minutes ahead.
    virtual void SetAlarmIn(double minutes) = 0;
    // Asks for the minutes and sets the alarm.
    virtual void AskAlarmMinutes() = 0;
    // Asks how many minutes to add to the alarm and moves it.
    virtual void ShiftAlarm() = 0;
    // Stops the alarm; with restoreLearnBar the element window shows its
    // learning bar again.
    virtual void StopAlarm(bool restoreLearnBar) = 0;
    // One step of the ringing alarm's flicker.
    virtual void FlashAlarmDisplay() = 0;
    // Lets the user pick the alarm's sound file.
    virtual void ChooseAlarmSound() = 0;
    // The collection closes: its claim on a pending alarm is given up.
    virtual void DetachAlarmFromCollection() = 0;
    // When the alarm rings (a date-time; 0 when none is set).
    virtual double AlarmTime() const = 0;

    // ---- Tasklists ----
    // Opens the tasklist named by the path.
    virtual std::unique_ptr<TTasklist> CreateTasklist(const QString &path) = 0;
    // Adds the task of an imported element.
    virtual void IntegrateTask(int element, const QString &tasklistName, const QString &taskName, double taskValue,
                               double taskTime) = 0;
    // The task manager, modal, with the task to select.
    virtual void ShowTaskManager(int defaultTask) = 0;
    // Shows the plan of the day (made once for the run), not modally.
    virtual void ShowPlanDialog() = 0;
    // The find dialog's searches in the open task manager.
    virtual void SearchForTask(const QString &text, bool caseSensitive, bool wholeWords) = 0;
    virtual void SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords) = 0;
    // The tasklist registry's transfer of the current tasklist's tasks.
    virtual void TransferTasklist(int newTasklistNo) = 0;
};

// The one access point. An installed implementation must live while it is
// installed; returns what was installed before.
TPlanningServices &PlanningServices();
TPlanningServices *SetPlanningServices(TPlanningServices *services);
