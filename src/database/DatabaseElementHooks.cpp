// What the element operations use of later parts of the collection. Each
// does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

#include "memory/Priority.h"
#include "registries/Registry.h"

QString TDatabase::CurrentTasklistName()
{
    return QString();
}

void TDatabase::MakeTask(int ElementNo) {}

void TDatabase::DeleteAssociatedTask(int ElementNo) {}

void TDatabase::RemoveFromBranchLearning(int ElementNo) {}

void TDatabase::DisposeElementComponents(int ElementNo) {}

void TDatabase::CopyComponentData(int source, int dest, TItemInfo &DestRecord) {}

void TDatabase::DeleteComponents(int ElementNo) {}

void TDatabase::ChangePriorityByGrade(int ElementNo, int Grade)
{
    ChangePriorityBy(ElementNo, GradePriorityChange(Grade));
}

int TDatabase::ComputeTopicInterval(const TItemInfo &ItemInfo, TLearningMode Mode)
{
    return ItemInfo.Interval;
}

void TDatabase::FreeRandomTestItems() {}
