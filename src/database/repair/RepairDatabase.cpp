// The repair object: its options, flags and status tables, the report of its
// findings with the 3,000-line limit, and the start and end of a pass.
#include "database/repair/RepairDatabase.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "database/FileScopes.h"
#include "platform/Exceptions.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

// Holds the options, tables and counters that the repair stages share, and brackets a pass.
// PreparePass resets the counters and sizes the tables, RunBasicCheckup runs the stages in order
// until Quit is set, and FinishPass releases the tables. The options and status tables are global,
// so they outlive any one repair object until cleared. Findings go through Report, which counts
// them and limits how many are written.
bool BasicRecovery = false;
bool RecoverRegistries = false;
bool RebuildLexicon = false;
bool RebuildTranslation = false;
bool VerifyTasklists = false;
bool VerifyRepHist = false;
bool CheckFilespace = false;
bool Garbage = false;
bool Backup = false;

// Both status tables hold number n at index n - 1.
std::vector<TCRStatus> ElementConceptStatus;
std::vector<TCRStatus> MemberConceptStatus;
std::vector<bool> FormattingMarks;

// Clearing alone keeps the vectors' capacity; shrink_to_fit asks for the memory back as well.
void ClearRepairTables()
{
    ElementConceptStatus.clear();
    ElementConceptStatus.shrink_to_fit();
    MemberConceptStatus.clear();
    MemberConceptStatus.shrink_to_fit();
    FormattingMarks.clear();
    FormattingMarks.shrink_to_fit();
}

TRDatabase *RepairDatabase()
{
    // Null when the current database is not a repair object, so callers have to check.
    return dynamic_cast<TRDatabase *>(Database());
}

TRDatabase::TRDatabase(bool processWide) : TDatabase(processWide) {}

TRDatabase::~TRDatabase() = default;

// ---- Findings ----

TProgressBox *TRDatabase::Box() const
{
    // The box of this pass comes before the global one. Either may be absent, so the result can be
    // null.
    return FBox ? FBox.data() : ProgressBox;
}

void TRDatabase::Report(const QString &text)
{
    try {
        ++Errors;
        TProgressBox *box = Box();
        // With a limit of 3,000, findings 1 to 2,999 are written as they are and the 3,000th is
        // replaced by the closing message. After that only the count is refreshed, at 3,100, 3,200
        // and so on.
        if (Errors <= MaxReportedFindings) {
            const QString line = Errors == MaxReportedFindings ? QStringLiteral("Too many errors!!!") : text;
            if (box)
                box->Report(line, true);
            else
                ErrorMsg(line);
        } else if (Errors % 100 == 0 && box) {
            box->ShowCount(QStringLiteral("Errors"), Errors);
            box->Errors = Errors;
        }
    } catch (...) {
        // A finding that cannot be written is not worth stopping the repair.
    }
}

void TRDatabase::Note(const QString &text)
{
    if (TProgressBox *box = Box())
        box->Report(text, false);
}

void TRDatabase::ShowProgress()
{
    if (TProgressBox *box = Box())
        box->ShowDone(Done);
}

bool TRDatabase::Cancelled(bool poll)
{
    TProgressBox *box = Box();
    // Quit is never reset here, so one cancellation holds for the rest of the pass. Without poll,
    // Break is not called and only a stop already noted is seen.
    if (box && (box->Quit || (poll && box->Break())))
        Quit = true;
    return Quit;
}

// ---- Flags ----

bool TRDatabase::TestFlag(int ElementNo, uint32_t mask)
{
    // Element 0 quietly has no flags, while other numbers outside the table are reported. SetFlag
    // reports 0 as well.
    if (ElementNo == 0)
        return false;
    if (ElementNo < 0 || size_t(ElementNo) > Flags.size()) {
        ErrorMsg(QStringLiteral("Cannot verify flag for item #") + QString::number(ElementNo));
        return false;
    }
    return (Flags[size_t(ElementNo) - 1] & mask) != 0;
}

void TRDatabase::SetFlag(int ElementNo, uint32_t mask)
{
    if (ElementNo < 1 || size_t(ElementNo) > Flags.size()) {
        ErrorMsg(QStringLiteral("Cannot set flag for item #") + QString::number(ElementNo));
        return;
    }
    Flags[size_t(ElementNo) - 1] |= mask;
}

// ---- The pass ----

QString TRDatabase::RepairReportName()
{
    return QStringLiteral("Recover (") + TimestampForFileName() + QStringLiteral(")");
}

bool TRDatabase::ShowRepairProgress(TProgressBox &box, int64_t total)
{
    FBox = &box;
    const bool opened = box.ShowWithReportExt2(QStringLiteral("Checking the integrity of the collection"),
                                               RepairReportName(), total, true, true, true);
    // A box that did not open stops the stages through Quit. PreparePass clears Quit, so it has to
    // run before this or the refusal is lost.
    if (!opened)
        Quit = true;
    return opened;
}

void TRDatabase::PreparePass()
{
    DBSize = CheckCollectionSize();
    InitialFilespaceSize = Filespace ? Filespace->AllocatedSlots : 0;
    Counts = TRecordCounts();
    Quit = false;
    Empties = 0;
    Errors = 0;
    Done = 0;
    RecoverNode = 0;
    if (BasicRecovery) {
        SaveDistributions();
        // A negative size is raised to 0 first, because converted to size_t it would become an
        // enormous count.
        Flags.assign(size_t(std::max<int64_t>(DBSize, 0)), 0u);
        ElementConceptStatus.assign(size_t(std::max<int64_t>(DBSize, 0)), TCRStatus::Unchecked);
        const int members = ConceptRegistry ? ConceptRegistry->GetLastPosition() : 0;
        MemberConceptStatus.assign(size_t(std::max(members, 0)), TCRStatus::Unchecked);
    }
}

void TRDatabase::FinishPass()
{
    Counts = TRecordCounts();
    Flags.clear();
    Flags.shrink_to_fit();
    // The statuses are gone after this, so VerifyConceptArrays has to have run before.
    ClearRepairTables();
}

void TRDatabase::RunBasicCheckup()
{
    // Quit is tested again before each stage, so a stop during one skips all that follow.
    if (!Quit)
        VerifyElementRecords();
    if (!Quit)
        RecoverContents();
    if (!Quit)
        VerifyPriorityQueue();
    if (!Quit)
        RecoverSchedule();
    if (!Quit)
        VerifyDistributions();
}

// ---- Raw access while the files are open ----

THElement TRDatabase::Node(int ElementNo)
{
    THElement node;
    // Elements count from 1 and file records from 0, so element 1 is record 0. The result is a
    // copy: changes reach the file only through PutNode.
    node.Read(HFile.ReadRecord(int64_t(ElementNo) - 1));
    return node;
}

void TRDatabase::PutNode(int ElementNo, const THElement &node)
{
    HFile.WriteRecord(int64_t(ElementNo) - 1, node.Write());
}

TItemInfo TRDatabase::Record(int ElementNo)
{
    TItemInfo record;
    record.Read(ItemInfoFile.ReadRecord(int64_t(ElementNo) - 1));
    return record;
}

void TRDatabase::PutRecord(int ElementNo, const TItemInfo &record)
{
    ItemInfoFile.WriteRecord(int64_t(ElementNo) - 1, record.Write());
}

QString TRDatabase::ShortDate(int DayNo)
{
    return FormatDateTime(QStringLiteral("ddddd"), DayNoToDate(DayNo));
}

TCRStatus &TRDatabase::ElementStatus(int ElementNo)
{
    // Grows on demand: with 10 entries, asking for 15 adds 11 to 15 as Unchecked. Zero or a
    // negative number makes at() throw. Growing can move the storage, so do not hold the reference
    // across another call.
    if (ElementNo > 0 && size_t(ElementNo) > ElementConceptStatus.size())
        ElementConceptStatus.resize(size_t(ElementNo), TCRStatus::Unchecked);
    return ElementConceptStatus.at(size_t(ElementNo) - 1);
}

TCRStatus &TRDatabase::MemberStatus(int Position)
{
    // Same growth rule as ElementStatus; this is how members added during the repair get an entry.
    if (Position > 0 && size_t(Position) > MemberConceptStatus.size())
        MemberConceptStatus.resize(size_t(Position), TCRStatus::Unchecked);
    return MemberConceptStatus.at(size_t(Position) - 1);
}
