// What the element operations use of later parts of the collection: the
// current concept, tasks, concepts and links, references, subset learning,
// the element's priorities, status changes, topic intervals, titles,
// templates and the statistics of element sets. Each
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

void TDatabase::IntegrateConcept(int ElementNo, const QString &ConceptName, int Root, int Hook, double Priority) {}

// ---- Titles, concepts, references and templates ----

void TDatabase::SetTitle(int ElementNo, const QString &title)
{
    if (!TextRegistry)
        return;
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    int old = record.TitlePtr;
    if (old > 0)
        TextRegistry->RemovePositionUser(old, ElementNo);
    record.TitlePtr = TextRegistry->AddMemberWithUser(title, ElementNo);
    SetItemInfo(ElementNo, record);
}

void TDatabase::SetConceptGroup(int ElementNo, int ConceptGroup) {}

void TDatabase::MergeReferenceNo(int ElementNo, int ReferenceNo) {}

void TDatabase::SetTemplate(int ElementNo, int Posit) {}

void TDatabase::TemplateOperation(int ElementNo, int Template, TSubsetOp operation) {}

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

void TDatabase::FreeRandomTestItems() {}
