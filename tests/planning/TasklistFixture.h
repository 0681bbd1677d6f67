#pragma once
// An open collection with helpers that make task elements and tasklists.
#include "database/CollectionFixture.h"

#include "planning/Tasklist.h"
#include "registries/TasklistRegistry.h"

class TasklistFixture : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // A task element in the current tasklist with these data; its task.
    int AddTaskElement(const QString &description, double value, double time)
    {
        const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
        int task = 0, tasklist = 0;
        Db->GetTaskData(e, task, tasklist);
        Db->Tasklist->SetDescription(task, description);
        Db->Tasklist->SetTaskParams(task, TTaskParams{value, time, dfNone, 0, 0});
        return task;
    }
    int AddTasklist(const QString &name)
    {
        TTasklistRecord record;
        Db->TasklistRegistryExt()->InitializeTasklist(record);
        return Db->TasklistRegistryExt()->AddTasklist(record, name, false);
    }
};
