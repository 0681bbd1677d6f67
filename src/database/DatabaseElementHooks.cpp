// What the element operations use of later parts of the collection: the
// current concept, tasks, concepts and links, references, subset learning,
// the schedule, the collection's averages and the element's components. Each
// does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

#include "planning/PlanningServices.h"
#include "registries/Registry.h"

TDatabase::TConceptDefaults TDatabase::CurrentConceptDefaults()
{
    return TConceptDefaults();
}

int TDatabase::GetNextPendingElement(int ElementNo)
{
    return 0;
}

void TDatabase::ResetWrongConcept(int ElementNo, int DefaultConcept) {}

QString TDatabase::ElementTitle(int ElementNo)
{
    if (ElementNo < 1 || ElementNo > ItemInfoSize() || !TextRegistry)
        return QString();
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    int title = record.TitlePtr;
    return title > 0 ? TextRegistry->GetName(title) : QString();
}

QString TDatabase::CurrentTasklistName()
{
    return QString();
}

void TDatabase::MakeTask(int ElementNo) {}

void TDatabase::DeleteAssociatedTask(int ElementNo) {}

int TDatabase::MakeConcept(int ElementNo, bool Ask)
{
    return 0;
}

int TDatabase::GetConceptNo(int ElementNo)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    return record.ConceptNo;
}

void TDatabase::SetConceptNo(int ElementNo, int ConceptNo) {}

int TDatabase::GetLinkNo(int ElementNo)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    return record.LinkNo;
}

void TDatabase::SetReferenceNo(int ElementNo, int ReferenceNo) {}

void TDatabase::DeleteRegistryMember(TRegistry *registry, int position) {}

void TDatabase::RemoveFromBranchLearning(int ElementNo) {}

void TDatabase::RemoveRepetition(int ElementNo) {}

void TDatabase::ScheduleRepetition(int ElementNo, int Day) {}

void TDatabase::IntegrateConcept(int ElementNo, const QString &ConceptName, int Root, int Hook, double Priority) {}

void TDatabase::UpdateParameters(const TItemInfo &record, int Sign) {}

void TDatabase::DisposeElementComponents(int ElementNo) {}

void TDatabase::CopyComponentData(int source, int dest, TItemInfo &DestRecord) {}

void TDatabase::DeleteComponents(int ElementNo) {}

void TDatabase::GetTaskData(int ElementNo, int &TaskNo, int &TasklistNo)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    TaskNo = record.TaskNo;
    TasklistNo = record.TasklistNo;
}

TTaskInfo TDatabase::GetTaskInfo(int TasklistNo, int TaskNo)
{
    return TTaskInfo();
}

uint8_t TDatabase::GetFI(uint8_t FI)
{
    return FI != 0 ? FI : DataRecord.DefaultFI;
}

int TDatabase::GetTitleItem(int ElementNo)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    return record.EStatus == esDeleted ? -1 : record.TitlePtr;
}

int TDatabase::GetComponentsFileSize(int ElementNo, const QList<TComponentType> &TheTypes)
{
    return 0;
}

int TDatabase::GetElementTextSize(int ElementNo)
{
    return GetComponentsFileSize(ElementNo, {ctText, ctRTF, ctHTM});
}

QList<int> TDatabase::GetComponentTextItems(int ElementNo)
{
    return {};
}

void TDatabase::SaveModifiedComponents(int ElementNo) {}
