// What the element operations use of later parts of the collection: the
// current concept, tasks, concepts and links, references, subset learning,
// the element's components, priorities, status changes and topic intervals. Each
// does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

#include "memory/Priority.h"
#include "registries/Registry.h"

TDatabase::TConceptDefaults TDatabase::CurrentConceptDefaults()
{
    return TConceptDefaults();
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


void TDatabase::IntegrateConcept(int ElementNo, const QString &ConceptName, int Root, int Hook, double Priority) {}

void TDatabase::DisposeElementComponents(int ElementNo) {}

void TDatabase::CopyComponentData(int source, int dest, TItemInfo &DestRecord) {}

void TDatabase::DeleteComponents(int ElementNo) {}

void TDatabase::ChangePriorityBy(int ElementNo, double TheChange) {}

void TDatabase::ChangePriorityByGrade(int ElementNo, int Grade)
{
    ChangePriorityBy(ElementNo, GradePriorityChange(Grade));
}

void TDatabase::RescheduleElement(int ElementNo, int Day) {}

void TDatabase::Memorize(int ElementNo) {}

int TDatabase::ComputeTopicInterval(const TItemInfo &ItemInfo, TLearningMode Mode)
{
    return ItemInfo.Interval;
}

double TDatabase::TodayMeasuredFI(bool Blend)
{
    return DataRecord.MeasuredFI.ToDouble();
}

void TDatabase::GetNetworkLinks(int ElementNo, TQueue &Links) {}
