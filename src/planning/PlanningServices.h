#pragma once
// What the rest of the program uses of the alarm, the tasklists and the task
// manager. The default implementation is the real one; tests install
// recording doubles through SetPlanningServices.
#include "planning/Tasklist.h"

#include <QString>
#include <memory>

class TAlarm;

class TPlanningServices {
public:
    virtual ~TPlanningServices() = default;

    // ---- The alarm ----
    // The main window's time update, every second: rings a due alarm, shows
    // the countdown otherwise.
    virtual void CheckAlarm();
    // The plan timer: rings the alarm when it is due.
    virtual void RaiseAlarmIfDue();
    // Sets the alarm that many minutes ahead.
    virtual void SetAlarmIn(double minutes);
    // Asks for the minutes and sets the alarm.
    virtual void AskAlarmMinutes();
    // Asks how many minutes to add to the alarm and moves it.
    virtual void ShiftAlarm();
    // Stops the alarm; with restoreLearnBar the element window shows its
    // learning bar again.
    virtual void StopAlarm(bool restoreLearnBar);
    // One step of the ringing alarm's flicker.
    virtual void FlashAlarmDisplay();
    // Lets the user pick the alarm's sound file.
    virtual void ChooseAlarmSound();
    // The collection closes: its claim on a pending alarm is given up.
    virtual void DetachAlarmFromCollection();
    // When the alarm rings (a date-time; 0 when none is set).
    virtual double AlarmTime() const;

    // ---- Tasklists ----
    // Opens the tasklist named by the path.
    virtual std::unique_ptr<TTasklist> CreateTasklist(const QString &path)
    {
        return std::make_unique<TTasklist>(path);
    }
    // Adds the task of an imported element.
    virtual void IntegrateTask(int element, const QString &tasklistName, const QString &taskName, double taskValue,
                               double taskTime)
    {
        ::IntegrateTask(element, tasklistName, taskName, taskValue, taskTime);
    }
    // The task manager, modal, with the task to select.
    virtual void ShowTaskManager(int defaultTask);
    // Shows the plan of the day (made once for the run), not modally.
    virtual void ShowPlanDialog();
    // The find dialog's searches in the open task manager.
    virtual void SearchForTask(const QString &text, bool caseSensitive, bool wholeWords);
    virtual void SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords);
    // The tasklist registry's transfer of the current tasklist's tasks.
    virtual void TransferTasklist(int newTasklistNo);
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TPlanningServices &PlanningServices();
TPlanningServices *SetPlanningServices(TPlanningServices *services);

// The program's one alarm (made at first use, on the main window's controls).
TAlarm &ProgramAlarm();
