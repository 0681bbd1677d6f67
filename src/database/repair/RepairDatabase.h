#pragma once
// The repair of a damaged collection works on a collection object of its own:
// TRDatabase, a collection object that carries the repair's working state (the
// counts it gathers, the per-element flags, the per-day schedule counts, the
// saved header distributions and the rebuilt registries) and that, while the
// repair runs, is the process-wide collection object.
//
// Every finding of every repair step goes through TRDatabase::Report, which
// writes it as an error line of the running progress box's report
// (reports/Recover (<date and time>).txt) and stops writing after 3,000
// findings, counting the rest.
//
// The implementation is split by the checks: RepairDatabase.cpp (the object,
// flags, report), RepairElements.cpp (element records), RepairTree.cpp (the
// knowledge tree), RepairConcepts.cpp (concepts), RepairSchedule.cpp
// (priority queue, workload, pending queue, distributions).
#include "core/dialogs/ProgressBox.h"
#include "database/Database.h"
#include "memory/history/RepetitionHistory.h"
#include "registries/RegistryTypes.h"

#include <QFile>
#include <QList>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TComponentData;
class TRegistry;
struct TConcept;

// ---- Repair options: kept for the whole run, named after the check boxes of
// the repair options dialog ----
// The element records, knowledge tree, priority queue, schedule, pending
// queue and distributions; the element half of the concept check.
extern bool BasicRecovery;
// The registry rebuild, the member half of the concept check, the garbage step.
extern bool RecoverRegistries;
extern bool RebuildLexicon;
// The translation registry takes part in the registry rebuild.
extern bool RebuildTranslation;
// The task-reference checks of task elements.
extern bool VerifyTasklists;
// The repetition-history compaction.
extern bool VerifyRepHist;
// The filespace verification.
extern bool CheckFilespace;
// Deleting the temporary folders in the garbage step.
extern bool Garbage;
// A quick backup before the repair starts.
extern bool Backup;

// ---- Concept-check status tables: one entry per element (index element
// number - 1) and one per concept-registry position (index position - 1);
// all Unchecked at the start of a repair ----
extern std::vector<TCRStatus> ElementConceptStatus;
extern std::vector<TCRStatus> MemberConceptStatus;
// One per text-registry position while "Remove hidden formatting" is on
// during a registry rebuild; empty otherwise.
extern std::vector<bool> FormattingMarks;
// Empties both status tables and the formatting marks.
void ClearRepairTables();

// Per-element flag bits of TRDatabase::Flags (never stored).
enum : uint32_t {
    rfPlaced = 1,         // the node was visited and placed in the tree
    rfDeleted = 2,        // status deleted (element-record pass)
    rfPending = 4,        // status pending
    rfMemorized = 8,      // status memorized
    rfDismissed = 16,     // status dismissed
    rfInPriority = 32,    // found in the priority queue
    rfInPending = 64,     // found in the pending queue
    rfAttaching = 128,    // on the chain of elements being attached
    rfCircularReset = 256 // a circular link at this node was reset
};

// The most findings written to a repair report; later ones are only counted.
inline constexpr int64_t MaxReportedFindings = 3000;
// The longest interval and the latest next-repetition day the repair accepts.
inline constexpr int MaxRepairInterval = 44530;

class TRDatabase : public TDatabase {
public:
    explicit TRDatabase(bool processWide = true);
    ~TRDatabase() override;

    // ---- Working state ----
    uint8_t nl = 0;
    // Work done so far in the progress units of the repair.
    double Done = 0;
    // Findings passed to Report.
    int64_t Errors = 0;
    // Element records when the pass started; grows with each element added.
    int64_t DBSize = 0;
    // Day records of workload.dat.
    int32_t BurdenSize = 0;
    int32_t InitialFilespaceSize = 0;
    // The "Recovered" branch made for orphans; 0 when none.
    int32_t RecoverNode = 0;
    // Counts of the element-record pass, with the memorized items and other
    // elements found scheduled on each day.
    TRecordCounts Counts;
    int32_t Empties = 0;
    // The pass has stopped: every later step is skipped.
    bool Quit = false;
    // One set of flag bits per element (index element number - 1).
    std::vector<uint32_t> Flags;
    // The header's distributions as they were before the pass.
    TRepDistribution OldAFactorDistribution{}, OldTopicAFactorDistribution{}, OldRepetitionsDistribution{},
        OldTopicRepetitionsDistribution{};
    TIntervalDistribution OldIntervalDistribution{}, OldTopicIntervalDistribution{};
    TLapsesDistribution OldLapsesDistribution{};
    // The rebuilt registries; null outside the rebuild.
    TRegistry *RTextRegistry = nullptr, *RTranslationRegistry = nullptr, *RFontRegistry = nullptr,
              *RReferenceRegistry = nullptr, *ROLERegistry = nullptr, *RImageRegistry = nullptr,
              *RSoundRegistry = nullptr, *RVideoRegistry = nullptr, *RStyleRegistry = nullptr,
              *RScriptRegistry = nullptr, *RBinaryRegistry = nullptr, *RTemplateRegistry = nullptr,
              *RTasklistRegistry = nullptr, *RConceptRegistry = nullptr, *RLinkRegistry = nullptr;
    // An element's own, template and merged components during the rebuild.
    TComponentData *SData = nullptr, *TData = nullptr, *MData = nullptr;
    // Per registry type: the repair's open-all call opened its files.
    std::array<bool, 20> RegistryShut{};

    // ---- Findings ----
    // Counts the finding and writes it as an error line of the progress
    // box's report while there are at most 3,000 (the 3,000th is replaced by
    // "Too many errors!!!"); beyond that only every hundredth count is shown.
    void Report(const QString &text) override;
    // The progress box the pass writes to (the running operation's box when
    // none is set).
    TProgressBox *Box() const;
    void SetBox(TProgressBox *box) { FBox = box; }
    // A progress note (not a finding) in the report.
    void Note(const QString &text);
    // Shows Done in the box.
    void ShowProgress();
    // True (and Quit set) when the user asked to stop; with poll the box
    // first looks for Esc and a click on Cancel among the waiting input.
    bool Cancelled(bool poll = true);

    // ---- Per-element flags ----
    // False for element 0; else whether any bit of mask is set.
    bool TestFlag(int ElementNo, uint32_t mask);
    void SetFlag(int ElementNo, uint32_t mask);

    // ---- The pass ----
    // "Recover (yyyy-mm-dd hh-nn-ss)": the report name of a repair started now.
    static QString RepairReportName();
    // Shows the box with the repair's activity and report (the box becomes
    // the message sink and offers the report at the end); Quit when the
    // report cannot be opened. The box becomes the pass's box.
    bool ShowRepairProgress(TProgressBox &box, int64_t total);
    // The start of a pass: DBSize from the collection size, the filespace
    // size, the per-day counts, and with the basic checkup the saved
    // distributions, the flag table and the status tables.
    void PreparePass();
    // The end of a pass: the per-day counts, flags and tables freed.
    void FinishPass();
    // The basic checkup in its order: element records, knowledge tree,
    // priority queue, schedule, distributions (each only while not Quit).
    void RunBasicCheckup();

    // ---- Element records ----
    void VerifyElementRecords();
    void VerifyElementRecord(int ElementNo);
    void VerifyTaskReference(int ElementNo, TItemInfo &record);
    void VerifyCounts();
    // Reports label + " has been corrected from " ... when the two values
    // differ in the "0.#####" form.
    void ReportCorrection(const QString &label, double OldValue, double NewValue);

    // ---- Knowledge tree ----
    int CheckCollectionSize();
    void AddMissingContentsRecords();
    void RecoverContents();
    void VerifyNode(int ElementNo);
    void VerifyChildList(int ElementNo, bool SkipPlaced);
    int CountDescendants(int ElementNo);
    void SetDescendantCount(int ElementNo, int Count);
    void AttachOrphans();
    void AttachOrphan(int Parent, int ElementNo);
    void RecountTree();
    int AddRecoveryElement(int ConceptGroup, int Parent, TDropMode Mode, TElementType Type);
    // During the tree check's walks: the pre-order successor with circular
    // links reset (0 ends the walk); otherwise the plain successor.
    int GetNextElement(int ElementNo) override;

    // ---- Concepts ----
    void VerifyConceptData(int ElementNo, TItemInfo &record);
    void VerifyConceptArrays();
    void VerifyRootConcept();
    void AddDuplicateConcept(int ElementNo);
    void AddMissingConceptElement(int Position, const QString &Label);

    // ---- Schedule, workload and queues ----
    void SaveDistributions();
    void RestoreDistributions();
    void VerifyPriorityQueue();
    void RecoverSchedule();
    void VerifyWorkload();
    void VerifyPendingQueue();
    // Today's outstanding queues hold what the element records make due
    // today: an element that is not memorized or not due (repeated since the
    // queues were saved) leaves them, each element stands once in its type's
    // queue and in the whole queue. Due elements missing from them are added
    // by the element-record pass.
    void VerifyOutstandingQueues();
    // Days past the end of the workload file that memorized elements are
    // scheduled on (the workload check leaves them out): the file grows to
    // hold them. The recovery after an unclean close runs it after the
    // basic checkup, while the pass's per-day counts are there.
    void AddMissingWorkloadDays();
    void VerifyDistributions();
    void CorrectOldestLastDay();

    // ---- Registry rebuild, re-registration of users, the new component
    // store and the compaction of the repetition history
    // (RepairRegistries.cpp, RepairComponents.cpp, RepairHistory.cpp) ----
    // Rebuilds every registry into a recovery registry, registers every user
    // again, writes the new component store and installs all of it.
    void RecoverRegistries();
    void DeleteRecoveryRegistryFiles();
    void CreateRecoveryRegistries();
    void FreeRecoveryRegistries();
    void RebuildRegistries();
    void RebuildRegistry(TRegistry *old, TRegistry *rebuilt);
    void ConvertTextFormat(int p, TRegistry *old, int32_t slotData, int32_t slot, TRegistry *rebuilt);
    // Exchanges the collection's registry fields with the recovery ones when
    // the wanted state differs from the current one.
    void UseRecoveryRegistries(bool on);
    void SwapRegistries();
    void CompareRegistries();
    void CompareRegistry(TRegistry *rebuilt, TRegistry *old);
    void CompareUserLists(TRegistry *registry, int p, TQueue &oldUsers, TQueue &newUsers);
    // Installs info/newcomp.dat as info/compon.dat and points the element
    // records and templates at their new records; false (after a report) when
    // it could not, and then everything stays as it was.
    bool ReplaceComponentFile();
    void CopyRebuiltRegistries();
    // Brings the rebuilt registry's files over the old one's; old becomes a
    // registry object that reads them.
    void CopyRegistryFiles(TRegistry *rebuilt, TRegistry *&old);
    void ReportRegistrySizeChange(const QString &name, int64_t reported, bool asFinding, int64_t found);
    void RebuildLexicon();

    void OpenAllRegistryFiles();
    void CloseAllRegistryFiles();
    void RegisterComponents();
    void RegisterElementComponents(int n);
    // Texts that the element's merged components show as RTF or HTML keep
    // their formatting: their marks are cleared.
    void MarkFormattedTexts(int n);
    void CheckEmptyElement(int n, TItemInfo &r);
    void TransferTemplates();
    void RegisterReferences();
    void RegisterImageReferences();
    void RegisterLinksAndConcepts();
    void RegisterConceptUsers(int e, TQueue &users, TRegistry *conceptRegistry, TRegistry *linkRegistry);

    // Rewrites the repetition history element by element into a new file that
    // replaces the old one, and repoints the element records.
    void RecoverRepetitionHistory();
    int CompressElementHistory(int n, int &firstDay);
    int WriteElementHistory(TRepHistory &records);

    // Shows Done and the text in the box (when there is one).
    void ShowStepProgress(const QString &text);

    // ---- The driver's own steps (CollectionRepair.cpp) ----
    int64_t EstimateRepairWork();
    void CleanUpConflictedCopies();
    void ReportFilespaceChange();
    void DeleteGarbage();

private:
    // The file the history compaction writes while it runs.
    std::unique_ptr<QFile> FNewHistory;
    int FNewHistoryCount = 0;
    // Store records written for elements and templates, kept aside until the
    // new component store is in place: element (or template position),
    // pointer and size.
    struct TNewComponentPointer {
        int32_t Element;
        int32_t Pointer;
        uint16_t Size;
    };
    QList<TNewComponentPointer> FNewElementPointers;
    QList<TNewComponentPointer> FNewTemplatePointers;
    bool FRecoveryRegistriesInUse = false;

    // The header as it was before the record pass, and putting back the
    // fields the pass rebuilds (the distributions have their own).
    void SaveCounts(TDataRecord &saved);
    void RestoreCounts(const TDataRecord &saved);
    // Raw node and record access while the files are open (throw on failure).
    THElement Node(int ElementNo);
    void PutNode(int ElementNo, const THElement &node);
    TItemInfo Record(int ElementNo);
    void PutRecord(int ElementNo, const TItemInfo &record);
    // Short date of a day number.
    QString ShortDate(int DayNo);
    // The concept status of an element, growing the table as needed.
    TCRStatus &ElementStatus(int ElementNo);
    TCRStatus &MemberStatus(int Position);
    // Places element as the last child of parent (its node rewritten).
    void AppendChild(int Parent, int ElementNo);
    // Makes the parent's last child the end of its list of placed children
    // (cutting what follows) and returns it.
    int SettleLastChild(int Parent);
    // Unlinks a node that is marked deleted but still linked.
    void UnlinkNode(int ElementNo);
    // The concept record of a member, and writing it back.
    TConcept ReadConcept(int Position);
    void WriteConcept(int Position, const TConcept &record);

    // Cleared by itself when the box is freed before the repair object.
    QPointer<TProgressBox> FBox;
    // The tree check's walks are running: only they reset circular links;
    // any other walk gets the plain successor.
    bool FWalking = false;
    // The last child of each branch that orphans were attached to.
    std::unordered_map<int, int> FLastChildren;
};

// A recounted burden or average differs from the old one as the repair's
// reports show them (five decimals).
bool FigureChanged(double OldValue, double NewValue);

// The process-wide collection object while it is a repair object; null
// otherwise.
TRDatabase *RepairDatabase();
