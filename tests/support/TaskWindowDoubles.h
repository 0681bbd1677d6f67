#pragma once
// The element window's task commands for tests that run without an element
// window: new task elements are made through the open collection (under the
// current tasklist's concept group), and what the task manager asks of the
// shown element is recorded. Installed for the double's lifetime.
#include "database/Database.h"
#include "planning/TaskElements.h"
#include "planning/Tasklist.h"
#include "registries/Concept.h"

#include <QStringList>

class TCollectionTaskWindow : public TTaskElementWindow {
public:
    explicit TCollectionTaskWindow(TDatabase &db) : FDb(db), FPrevious(SetTaskElementWindow(this)) {}
    ~TCollectionTaskWindow() override { SetTaskElementWindow(FPrevious); }
    TCollectionTaskWindow(const TCollectionTaskWindow &) = delete;
    TCollectionTaskWindow &operator=(const TCollectionTaskWindow &) = delete;

    int AddNewTaskEx(const QString &description, double value, double time) override
    {
        if (!FDb.Tasklist)
            return 0;
        int parent = TasklistConcept.Hook > 0 ? TasklistConcept.Hook : TasklistConcept.TheElement;
        if (parent < 1 || FDb.IsDeleted(parent))
            parent = 1;
        const int element = FDb.AddNewTypedElement(TasklistConceptNo, parent, dmOnNode, etTask);
        int task = 0, tasklist = 0;
        FDb.GetTaskData(element, task, tasklist);
        if (task > 0) {
            FDb.Tasklist->SetDescription(task, description);
            FDb.Tasklist->SetTaskParams(task, TTaskParams{value, time, dfIgnore, -1, -1});
        }
        return element;
    }
    int AddNewTask() override
    {
        Calls << QStringLiteral("AddNewTask");
        return 0;
    }
    void EditElementParameters() override { Calls << QStringLiteral("EditElementParameters"); }
    void DeleteChildless(int element) override { Calls << QStringLiteral("DeleteChildless %1").arg(element); }
    bool DismissCurrentTask() override
    {
        Calls << QStringLiteral("DismissCurrentTask");
        return false;
    }
    bool RememberTask() override
    {
        Calls << QStringLiteral("RememberTask");
        return false;
    }

    QStringList Calls;

private:
    TDatabase &FDb;
    TTaskElementWindow *FPrevious;
};
