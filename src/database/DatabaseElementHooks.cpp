// What the element operations use of later parts of the collection: tasks,
// dismissing, subset learning, the schedule, the collection's averages and the
// element's components. Each does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

#include "registries/Registry.h"

int TDatabase::GetNextPendingElement(int ElementNo)
{
    return 0;
}

QString TDatabase::CurrentTasklistName()
{
    return QString();
}

void TDatabase::MakeTask(int ElementNo) {}

void TDatabase::DeleteAssociatedTask(int ElementNo) {}

bool TDatabase::DismissElement(int ElementNo)
{
    const TElementStatus status = GetStatus(ElementNo);
    if (status != esPending && status != esMemorized)
        return false;
    if (status == esPending && Pending)
        Pending->Remove(ElementNo);
    SetDismiss(ElementNo);
    return true;
}

void TDatabase::RemoveFromBranchLearning(int ElementNo) {}

void TDatabase::RemoveRepetition(int ElementNo) {}

void TDatabase::ScheduleRepetition(int ElementNo, int Day) {}

void TDatabase::UpdateParameters(const TItemInfo &record, int Sign) {}

void TDatabase::DisposeElementComponents(int ElementNo) {}

void TDatabase::CopyComponentData(int source, int dest, TItemInfo &DestRecord) {}

void TDatabase::DeleteComponents(int ElementNo) {}
