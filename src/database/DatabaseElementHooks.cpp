// What the element operations use of later parts of the collection: the
// current concept, tasks, concepts and links, references, subset learning,
// the element's components, priorities, status changes and topic intervals. Each
// does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

#include "core/Files.h"
#include "platform/Exceptions.h"
#include "memory/Priority.h"
#include "registries/Registry.h"

#include <limits>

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

void TDatabase::RemoveFromBranchLearning(int ElementNo) {}

void TDatabase::IntegrateConcept(int ElementNo, const QString &ConceptName, int Root, int Hook, double Priority) {}

void TDatabase::DisposeElementComponents(int ElementNo) {}

void TDatabase::CopyComponentData(int source, int dest, TItemInfo &DestRecord) {}

void TDatabase::DeleteComponents(int ElementNo) {}

int TDatabase::ComponentFileSize()
{
    const int64_t size = GetFileSize(CollectionFile(QStringLiteral("info/compon.dat")));
    if (size > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("The component file is too large"));
    return int(size);
}

bool TDatabase::TaskExists(int TasklistNo, int TaskNo)
{
    return true;
}

bool TDatabase::TaskListed(int TasklistNo, int TaskNo)
{
    return true;
}

QString TDatabase::TasklistName(int Posit)
{
    if (Posit == 0)
        return DatabaseName;
    int position = Posit;
    return TasklistRegistry ? TasklistRegistry->GetName(position) : QString();
}

QString TDatabase::GetTaskDescription(int TasklistNo, int TaskNo)
{
    return QString();
}

int TDatabase::SetTitle(int ElementNo, const QString &title)
{
    if (!TextRegistry || ElementNo < 1 || ElementNo > ItemInfoSize())
        return 0;
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    int old = record.TitlePtr;
    if (old > 0)
        TextRegistry->RemovePositionUser(old, ElementNo);
    record.TitlePtr = TextRegistry->AddMemberWithUser(title, ElementNo);
    SetItemInfo(ElementNo, record);
    return 0;
}

QString TDatabase::GetTitle(int ElementNo)
{
    return ElementTitle(ElementNo);
}

bool TDatabase::DismissElement(int ElementNo)
{
    if (IsDeleted(ElementNo) || IsDismissed(ElementNo))
        return false;
    if (IsMemorized(ElementNo))
        RemoveRepetition(ElementNo);
    if (Pending)
        Pending->Remove(ElementNo);
    SetDismiss(ElementNo);
    return true;
}

void TDatabase::ResetRepetitionHistory(int ElementNo) {}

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

void TDatabase::FreeRandomTestItems() {}
