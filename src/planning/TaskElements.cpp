#include "planning/TaskElements.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/startup/StartupWindows.h"
#include "planning/Tasklist.h"
#include "registries/Concept.h"

namespace {

TTaskElementWindow *installed = nullptr;

TElWind *elementWindow()
{
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    return form ? &form->Logic() : nullptr;
}

} // namespace

TTaskElementWindow &TaskElementWindow()
{
    static TTaskElementWindow fallback;
    return installed ? *installed : fallback;
}

TTaskElementWindow *SetTaskElementWindow(TTaskElementWindow *window)
{
    return std::exchange(installed, window);
}

int TTaskElementWindow::AddNewTaskEx(const QString &description, double value, double time)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !db->Tasklist)
        return 0;
    int parent = TasklistConcept.Hook > 0 ? TasklistConcept.Hook : TasklistConcept.TheElement;
    if (parent < 1 || db->IsDeleted(parent))
        parent = 1;
    const int element = db->AddNewTypedElement(TasklistConceptNo, parent, dmOnNode, etTask);
    if (element == 0)
        return 0;
    int task = 0, tasklist = 0;
    db->GetTaskData(element, task, tasklist);
    if (task > 0) {
        db->Tasklist->SetDescription(task, description);
        TTaskParams params{value, time, dfIgnore, -1, -1};
        db->Tasklist->SetTaskParams(task, params);
    }
    return element;
}

int TTaskElementWindow::AddNewTask()
{
    TDatabase *db = Database();
    if (!db)
        return 0;
    const TTasklistRecord record = db->CurrentTasklistRecord();
    return AddNewTaskEx(QStringLiteral("New task"), record.DefaultValue, record.DefaultTime);
}

void TTaskElementWindow::DeleteChildless(int element)
{
    if (TDatabase *db = Database())
        db->DeleteAssociatedTask(element);
}

bool TTaskElementWindow::DismissCurrentTask()
{
    TElWind *window = elementWindow();
    return window && window->DismissCurrentTask();
}

bool TTaskElementWindow::RememberTask()
{
    TElWind *window = elementWindow();
    return window && window->MemorizeCurrentElement(icOneDay, false);
}
