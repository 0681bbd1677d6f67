// What the element operations use of later parts of the collection: the
// current concept, tasks, concepts and links, references, subset learning,
// the schedule, the collection's averages and the element's components. Each
// does the least (nothing, 0, a plain reading of the record) until its part
// fills it in.
#include "database/Database.h"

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

// ---- The repair object, with the least behind it ----

#include "core/ProgressBox.h"
#include "database/RepairDatabase.h"

bool BasicRecovery = true, RecoverRegistries = false, RebuildLexicon = false, RebuildTranslation = false,
     VerifyTasklists = false, VerifyRepHist = false, CheckFilespace = false, Garbage = false, Backup = false;

void TRDatabase::Report(const QString &text)
{
    ++Errors;
    if (ProgressBox)
        ProgressBox->Report(text, true);
}

int64_t TRDatabase::CheckCollectionSize()
{
    return ItemInfoSize();
}

void TRDatabase::SaveDistributions() {}
void TRDatabase::RestoreDistributions() {}
void TRDatabase::VerifyElementRecords() {}
void TRDatabase::RecoverContents() {}
void TRDatabase::VerifyPriorityQueue() {}
void TRDatabase::RecoverSchedule() {}
void TRDatabase::VerifyDistributions() {}
void TRDatabase::CorrectOldestLastDay() {}
void TRDatabase::VerifyConceptArrays() {}
