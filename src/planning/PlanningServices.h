#pragma once
// What the collection uses of the tasklists and the task manager. Each
// operation does the least (nothing, false, 0) until the planning subsystem
// gives it its work; tests install recording doubles through
// SetPlanningServices.
#include <QString>
#include <cstdint>
#include <memory>

class TQueue;

// A task record, as far as the collection reads it.
struct TTaskInfo {
    int32_t ElementNo = 0;
    int32_t DescriptionPtr = 0; // the description's member in the text registry
    // The rest of the record, copied whole by the collection.
    double Value = 0;
    double Time = 0;
    double Deadline = 0;
    double Introduced = 0;
};

// The tasklist files named by a path in the collection's tasks folder, open
// while the object lives.
class TTasklist {
public:
    explicit TTasklist(const QString &path) : FPath(path) {}
    virtual ~TTasklist() = default;
    TTasklist(const TTasklist &) = delete;
    TTasklist &operator=(const TTasklist &) = delete;

    const QString &Path() const { return FPath; }
    virtual bool GetTaskInfo(int task, TTaskInfo &info)
    {
        info = TTaskInfo();
        return false;
    }
    virtual void SetTaskInfo(int task, const TTaskInfo &info) {}
    virtual void Delete(int task) {}
    // Appends a task introduced now and queues it; the task number (0 when
    // none was added).
    virtual int AddTask(int element, double value, const QString &description, double time) { return 0; }
    virtual bool TaskExists(int task) { return false; }
    virtual int GetDescriptionPtr(int task) { return 0; }
    virtual void SetDescription(int task, const QString &text) {}
    // The tasklist's task queue in priority order (none until tasklists exist).
    virtual TQueue *Tasks() { return nullptr; }
    // The element of the next task in priority order, 0 when none.
    virtual int GetNextTask() { return 0; }

private:
    QString FPath;
};

class TPlanningServices {
public:
    virtual ~TPlanningServices() = default;

    // ---- The alarm ----
    // The main window's time update, every second: rings a due alarm, shows
    // the countdown otherwise.
    virtual void CheckAlarm() {}
    // The plan timer: rings the alarm when it is due.
    virtual void RaiseAlarmIfDue() {}
    // Sets the alarm that many minutes ahead.
    virtual void SetAlarmIn(double minutes) {}
    // Asks how many minutes to add to the alarm and moves it.
    virtual void ShiftAlarm() {}
    // Stops the alarm; with restoreLearnBar the element window shows its
    // learning bar again.
    virtual void StopAlarm(bool restoreLearnBar) {}
    // One step of the ringing alarm's flicker.
    virtual void FlashAlarmDisplay() {}
    // When the alarm rings (a date-time; 0 when none is set).
    virtual double AlarmTime() const { return 0; }

    // Opens the tasklist named by the path (the least opens nothing but the
    // object).
    virtual std::unique_ptr<TTasklist> CreateTasklist(const QString &path) { return std::make_unique<TTasklist>(path); }
    // Adds or updates the task of an imported element.
    virtual void IntegrateTask(int element, const QString &tasklistName, const QString &taskName, double taskValue,
                               double taskTime)
    {
    }
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TPlanningServices &PlanningServices();
TPlanningServices *SetPlanningServices(TPlanningServices *services);
