// What the element operations use of later parts of the collection. Each
// does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

#include "core/Files.h"
#include "platform/Exceptions.h"
#include "memory/Priority.h"
#include "registries/Registry.h"


// ---- Statistics and document export over element sets ----

void TDatabase::AddToSubsetStatistics(int ElementNo) {}

void TDatabase::ReportSubsetStatistics() {}

bool TDatabase::ChooseDocumentExportOptions()
{
    return true;
}

void TDatabase::ChangePriorityByGrade(int ElementNo, int Grade)
{
    ChangePriorityBy(ElementNo, GradePriorityChange(Grade));
}

int TDatabase::ComputeTopicInterval(const TItemInfo &ItemInfo, TLearningMode Mode)
{
    return ItemInfo.Interval;
}
