/*
 * Stands in for the planning services as long as a TMemoryPlanning lives, and puts the former ones
 * back when it goes. Creating a tasklist hands out a small object that only refers to the store of
 * its path, so closing it loses no tasks and the next one opened there finds them again. Tests
 * reach the same store directly to inspect or alter tasks. The planning object owns the stores and
 * must therefore outlive the tasklists made from it.
 */
#pragma once
// Tasklists kept in memory for the collection tests: every tasklist opened on
// the same path shares one store of tasks, as files would. A task's
// description becomes a text-registry member with the task's element as its
// user while the task exists.
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "planning/PlanningServices.h"
#include "registries/Registry.h"

#include <QMap>
#include <QStringList>
#include <map>
#include <memory>

struct TTaskStore {
    QMap<int, TTaskInfo> Tasks;
    // The last task number given out. Deleting a task leaves it alone, so a number is not handed
    // out twice.
    int Last = 0;
    // The queue of task numbers, kept apart from Tasks, so a test can take a task out of the queue
    // while its record stays.
    TQueue Order{QString(), InMemory};
};

class TMemoryTasklist : public TTasklist {
public:
    TMemoryTasklist(const QString &path, TTaskStore &store) : TTasklist(path, TDetached{}), FStore(store) {}
    bool GetTaskInfo(int task, TTaskInfo &info) override
    {
        info = FStore.Tasks.value(task);
        return FStore.Tasks.contains(task);
    }
    // Stores the record as given and touches neither the queue nor the users of the description.
    void SetTaskInfo(int task, const TTaskInfo &info) override { FStore.Tasks[task] = info; }
    // The task's element stops using its description.
    void Delete(int task) override
    {
        // Copied before the removal, since the description and the element are needed to give up
        // the use.
        const TTaskInfo info = FStore.Tasks.value(task);
        int description = info.DescriptionPtr;
        if (TRegistry *texts = Database()->TextRegistry; texts && description > 0)
            texts->RemovePositionUser(description, info.ElementNo);
        FStore.Tasks.remove(task);
        FStore.Order.Remove(task);
    }
    int AddTask(const TNewTask &task) override
    {
        const int element = task.ElementNo;
        const QString &description = task.Description;
        TTaskInfo info;
        info.ElementNo = element;
        info.Value = task.Value;
        info.Time = task.Time;
        info.IntroductionDate = 44000;
        // An empty description is replaced by a fixed word, so the task gets a text member all the
        // same.
        if (TRegistry *texts = Database()->TextRegistry)
            info.DescriptionPtr = texts->AddMemberWithUser(description.isEmpty() ? QStringLiteral("task") : description,
                                                           element);
        FStore.Tasks[++FStore.Last] = info;
        FStore.Order.Add(FStore.Last, NotUnique);
        return FStore.Last;
    }
    int SetDescription(int task, const QString &text) override
    {
        TTaskInfo &info = FStore.Tasks[task];
        // The replacement can end at another member, so the number returned is stored in the task.
        if (TRegistry *texts = Database()->TextRegistry)
            info.DescriptionPtr = texts->ReplaceMember(info.DescriptionPtr, text, info.ElementNo);
        return info.DescriptionPtr;
    }
    bool TaskExists(int task) override { return FStore.Tasks.contains(task); }
    int GetDescriptionPtr(int task) override { return FStore.Tasks.value(task).DescriptionPtr; }
    TQueue *Tasks() override { return &FStore.Order; }
    int GetNextTask() override
    {
        // Gives the element of the first queued task, not the task number, and 0 when the queue is
        // empty.
        return FStore.Order.Size > 0 ? FStore.Tasks.value(FStore.Order.GetItem(1)).ElementNo : 0;
    }

private:
    TTaskStore &FStore;
};

class TMemoryPlanning : public TPlanningUnitServices {
public:
    TMemoryPlanning() { FOld = SetPlanningServices(this); }
    ~TMemoryPlanning() override { SetPlanningServices(FOld); }
    std::unique_ptr<TTasklist> CreateTasklist(const QString &path) override
    {
        Opened << path;
        auto &store = FStores[path];
        if (!store)
            store = std::make_unique<TTaskStore>();
        return std::make_unique<TMemoryTasklist>(path, *store);
    }
    TTaskStore &Store(const QString &path)
    {
        auto &store = FStores[path];
        if (!store)
            store = std::make_unique<TTaskStore>();
        return *store;
    }
    // Paths in the order they were opened, repeats included.
    QStringList Opened;

private:
    // Held by pointer, so a store keeps its address while others are added and the references in
    // open tasklists stay valid.
    std::map<QString, std::unique_ptr<TTaskStore>> FStores;
    TPlanningServices *FOld = nullptr;
};
