// Element operations over a queue: one operation applied to every element of
// a queue under a progress box, with the process-wide operation record for
// its parameters and totals, the questions asked before the pass, the
// per-element steps and the frame of the text exports.
#include "database/Database.h"
#include "database/BulkCommand.h"
#include "database/FileScopes.h"
#include "database/learning/SubsetStatistics.h"
#include "database/elements/TextFilters.h"

#include "database/seams/ContentsServices.h"
#include "exchange/html/DocumentContents.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/Scopes.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "core/Shell.h"
#include "database/seams/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"
#include "database/seams/StatisticsServices.h"

#include <QFile>
#include <QFileInfo>
#include "components/templates/ComponentTexts.h"

#include <QSet>
#include <QStringList>
#include <cmath>
#include <memory>

// Shared by the whole process: callers put parameters in, the pass adds its totals, and the
// closing messages read them. GetNodeBurden uses the same record and resets its totals, so results
// must be read before another operation or burden computation runs.
TSubsetOperationRecord SubsetOperationRecord;
// ExecuteDone switches this off while it deletes, because the user has already answered its own
// question.
bool ConfirmationsOn = true;

namespace {

// "All" was answered to "Execute done?" in this pass.
bool DoneForAll = false;

// The elements of the drill queue while a pass adds to it, so that each
// element is checked against the queue at once.
QSet<int32_t> DrillMembers;
// While this is false, the drill step leaves the duplicate check to the queue. It is true only
// during a drill pass over an existing drill queue, when DrillMembers mirrors that queue.
bool DrillMembersKnown = false;

// The state of a text export pass.
struct TTextExport {
    // InitTextExport derives this from the operation, and ExportElementStep passes it on as the
    // export mode.
    int Kind = 0; // 0 document, 1 questions and answers, 2 texts
    bool AllowHTML = false, UseFilter = false, BranchTitles = false, ElementIDs = false;
    QString FileName;
    // Null when a document export writes its contents alone; ExportElementStep and
    // FinishTextExport test it before they touch the file.
    std::unique_ptr<QFile> File;
    QStringList Strings;
    // Working data handed to MergeComponentData for each exported element. The objects live for
    // the whole export, while their contents are disposed of after each element.
    std::unique_ptr<TComponentData> Data1, Data2, Data3;
    // Running total over the export; each element's call gets it through the settings and hands it
    // back.
    int Replaced = 0;
};
// Carries the export from InitTextExport through ExportElementStep to FinishTextExport, which must
// run in that order.
TTextExport TextExport;

bool isExport(TSubsetOp op)
{
    return op == noExportDocument || op == noExportQA || op == noExportTexts;
}

// For these operations AskOperationOptions stores the choice in Executing, and ElementOperations
// reads it back from there before the pass starts.
bool isPriorityOperation(TSubsetOp op)
{
    return op == noSpreadPriority || op == noFitPriority || op == noIncreasePriority || op == noDecreasePriority;
}

// The collection's learning queues are changed in memory during a pass and
// written once at its end: while the hold lives, those of them that write
// through to their files do not. Other files (history subsets ...) are
// written as usual.
class TLearningQueuesHold {
public:
    explicit TLearningQueuesHold(TDatabase &db) : FDb(db)
    {
        // Only queues marked OnDisk are switched and remembered, so one that was in memory
        // beforehand is neither retyped nor saved at the end.
        for (TQueue *queue : Queues())
            if (queue && queue->TheType == OnDisk) {
                queue->TheType = InMemory;
                FHeld << queue;
            }
    }
    ~TLearningQueuesHold()
    {
        // A queue that was replaced meanwhile is gone; its successor saves
        // itself.
        const QList<TQueue *> current = Queues();
        // The held pointers are compared and not dereferenced until they are found among the
        // present queues, because a replaced queue may already have been destroyed.
        for (TQueue *queue : FHeld)
            if (current.contains(queue)) {
                // The type goes back before Save, so that the queue is marked as an on-disk one
                // again when it is saved.
                queue->TheType = OnDisk;
                queue->Save();
            }
    }
    TLearningQueuesHold(const TLearningQueuesHold &) = delete;
    TLearningQueuesHold &operator=(const TLearningQueuesHold &) = delete;

private:
    QList<TQueue *> Queues() const
    {
        // Built anew on every call, so the destructor sees the queues that the collection owns at
        // that moment. Entries can be null, which is why the constructor tests them.
        return {FDb.Pending.get(), FDb.Drill.get(), FDb.PQueue.get(), FDb.RepDates.get(),
                FDb.Outstanding.get(), FDb.OutstandingItems.get(), FDb.OutstandingTopics.get()};
    }
    TDatabase &FDb;
    QList<TQueue *> FHeld;
};

// The workload file and the repetition history, open for a pass.
class TPassFiles {
public:
    explicit TPassFiles(TDatabase &db) : FDb(db)
    {
        // Both open calls fill a flag that the destructor hands to the matching close call.
        FDb.OpenBurdenFile(FBurden);
        MemoryServices().OpenRepetitionHistoryFile(FHistory);
    }
    ~TPassFiles()
    {
        // Closed in the reverse order of opening.
        MemoryServices().CloseRepetitionHistoryFile(FHistory);
        FDb.CloseBurdenFile(FBurden);
    }
    TPassFiles(const TPassFiles &) = delete;
    TPassFiles &operator=(const TPassFiles &) = delete;

private:
    TDatabase &FDb;
    bool FBurden = false, FHistory = false;
};

// The box of the running pass, with the wait cursor, while it lives.
class TRunningBox {
public:
    // The exchange puts this box in place and keeps the earlier one, so a nested pass can give the
    // outer box back when it ends.
    explicit TRunningBox(TProgressBox &box) : FBox(box), FPrevious(std::exchange(ProgressBox, &box))
    {
        SetWaitCursor();
    }
    ~TRunningBox()
    {
        RestoreCursor();
        // Restores the earlier box only if this one is still current; a box that someone else has
        // put in place meanwhile stays.
        if (ProgressBox == &FBox)
            ProgressBox = FPrevious;
    }
    TRunningBox(const TRunningBox &) = delete;
    TRunningBox &operator=(const TRunningBox &) = delete;

private:
    TProgressBox &FBox;
    TProgressBox *FPrevious;
};

} // namespace

// ---- The operation record ----

void TDatabase::ResetOperationRecord(TSubsetOp Op)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    // Everything from NOActs on starts from nothing; the fields before it
    // stay as the caller set them.
    TSubsetOperationRecord fresh;
    // The caller's ranges and parameters are copied one by one into a new record. A field missing
    // from this list falls back to its default before each pass, so a new parameter that callers
    // set beforehand must be added here.
    fresh.Executing = r.Executing;
    fresh.QueueSize = r.QueueSize;
    fresh.MinRange = r.MinRange;
    fresh.MaxRange = r.MaxRange;
    fresh.PriorityChange = r.PriorityChange;
    fresh.PMin = r.PMin;
    fresh.PMax = r.PMax;
    fresh.MinInterval = r.MinInterval;
    fresh.MaxInterval = r.MaxInterval;
    fresh.PriorityChangeMode = r.PriorityChangeMode;
    // The parameters that the caller sets before the pass.
    fresh.NOFI = r.NOFI;
    fresh.AF = r.AF;
    fresh.AFModifier = r.AFModifier;
    fresh.NoDelay = r.NoDelay;
    fresh.ItemsPerDay = r.ItemsPerDay;
    fresh.NOOrdinal = r.NOOrdinal;
    fresh.BlendFactor = r.BlendFactor;
    fresh.TheTemplate = r.TheTemplate;
    fresh.ThePicture = r.ThePicture;
    fresh.TheReference = r.TheReference;
    fresh.TheConcept = r.TheConcept;
    fresh.ToBranch = r.ToBranch;
    fresh.Title = r.Title;
    fresh.Subset = r.Subset;
    // Moved and not copied, so the subset changes hands from the old record to the new one.
    fresh.BlendSubset = std::move(r.BlendSubset);
    fresh.IncludeTodayElements = r.IncludeTodayElements;
    // Defaults for an export; they are set before AskOperationOptions runs, so the options chosen
    // there are not overwritten.
    fresh.ExportDocument = true;
    fresh.ExportContents = false;
    fresh.ExportReferences = false;
    // Step is how many processed elements lie between two updates of the progress box: with 40,
    // ElementOperation reports at 40, 80, 120 and so on.
    switch (Op) {
    case noDone:
    case noSetTitle: fresh.Step = 5; break;
    case noSpreadPriority:
    case noFitPriority:
    case noIncreasePriority:
    case noDecreasePriority:
    case noAddToOutstanding: fresh.Step = 40; break;
    case noReplaceTemplate:
    case noAddTemplate:
    case noInsertPictures:
    case noExportDocument: fresh.Step = 2; break;
    case noStatistics: fresh.Step = 50; break;
    default: fresh.Step = 300; break;
    }
    // The old record is replaced only now, because all the copies above still read from it.
    r = std::move(fresh);
}

void TDatabase::FinishElementOperation(TSubsetOp Op)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    TElementWindowServices &window = Services().ElementWindow();
    window.MyDeactivate();
    // Exports are finished first, while their state is intact, before the window and the browsers
    // are refreshed.
    if (isExport(Op))
        FinishTextExport(Op);
    if (Op == noBlendOrdinals)
        r.BlendSubset.reset();
    // The range test relies on the order of TSubsetOp: it covers dismiss, done, reset, the three
    // type changes, undismiss and commit. An operation inserted between them would also rebuild
    // the tree.
    if ((Op >= noDismiss && Op <= noCommit) || Op == noSetTitle || Op == noTransfer)
        ContentsServices().NewTree();
    // The pass may have deleted the element on display; element 1 takes its place.
    if (window.Exists() && window.TheElement() > 0 && IsDeleted(window.TheElement()))
        window.NewElement(1);
    // A transfer shows the branch that received the elements. Otherwise the current element is
    // shown, or element 1 when the window has none and its number is below 1.
    ContentsServices().MakeVisible(Op == noTransfer ? r.ToBranch : std::max(window.TheElement(), 1), true);
    if (Op == noAddToOutstanding)
        SaveOutstanding();
    Services().MainWindow().RefreshBrowsers();
    StatisticsServices().Update();
    window.UpdateElementData(window.TheElement());
    window.SetElementReload(false);
    window.MyActivate(true);
}

// ---- The pass ----

void TDatabase::ElementOperations(TQueue &Queue, TSubsetOp operation)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    TElementWindowServices &window = Services().ElementWindow();
    try {
        // Checked before the record is touched, so an empty queue leaves the parameters and totals
        // of the last operation as they were.
        if (Queue.Size == 0) {
            InfoMsg(QStringLiteral("There are no elements to process"));
            return;
        }
        r.QueueSize = Queue.Size;
        window.MyDeactivate();
        // This operation does not go through the pass below: the service does the work on the
        // whole queue, and its own count is taken over as the total.
        if (operation == noMercy) {
            MemoryServices().ShowMercyRescheduling(1, &Queue); // the subset variant
            r.NOActs = MemoryServices().MercyRescheduled;
            window.MyActivate(true);
            return;
        }
        // The reset must come before the questions. AskOperationOptions fills fields such as the
        // ordinal step and the outstanding position, which the reset would clear again.
        ResetOperationRecord(operation);
        // A refusal in either dialog ends the operation before any element is changed. The export
        // setup runs second, since its file suffix and its need for a file depend on the options
        // just chosen.
        if (!AskOperationOptions(Queue, operation) || (isExport(operation) && !InitTextExport(operation))) {
            window.MyActivate(true);
            return;
        }
        // Whichever priority operation the options step left in Executing is the one that the pass
        // runs and names.
        if (isPriorityOperation(operation))
            operation = r.Executing;
        {
            // These scopes keep the files open for the whole pass instead of per element. They are
            // released in reverse order after FinishElementOperation, which still runs inside
            // them.
            TRecordsScope records(*this);
            TPassFiles files(*this);
            // The image registry is passed in only for inserting pictures; other operations give a
            // null pointer in its place.
            TRegistryFilesScope texts(TextRegistry), templates(TemplateRegistry),
                images(operation == noInsertPictures ? ImageRegistry : nullptr);
            // The box's report takes the errors of single elements; the
            // sink in place before comes back when the box is gone.
            TSinkRestore sink;
            TProgressBox box(window.DialogOwner());
            const QString verb = ContentsServices().SubsetOperationVerb(operation);
            box.ShowWithReportExt(QStringLiteral("Operation: ") + verb + QStringLiteral(" elements"),
                                  verb + QStringLiteral(" subset"), Queue.Size, false, true);
            TRunningBox running(box);
            {
                // This inner block ends before FinishElementOperation, so the learning queues are
                // saved and the bulk mark is gone when the browsers refresh. The hold is declared
                // second and so is destroyed first: the queues are saved while the bulk mark still
                // stands.
                TBulkCommandScope bulk(BulkOperationRunning);
                TLearningQueuesHold queues(*this);
                DoneForAll = false;
                DrillMembers.clear();
                // Copying the drill queue is worthwhile for this operation alone; the loop
                // condition skips the copying for all others.
                DrillMembersKnown = operation == noAddToDrill && Drill;
                for (int p = 1; DrillMembersKnown && p <= Drill->Size; ++p)
                    DrillMembers.insert(Drill->GetItem(p));
                // Queue positions count from 1. The size is read again on each turn, so a queue
                // that shrinks during the pass ends the loop early.
                for (int p = 1; p <= Queue.Size; ++p) {
                    ElementOperation(p, Queue.GetItem(p), operation);
                    // A break stops after the current element. Finishing and the closing message
                    // still follow, with the totals reached so far.
                    if (box.Break())
                        break;
                }
                DoneForAll = false;
                DrillMembersKnown = false;
                DrillMembers.clear();
            }
            FinishElementOperation(operation);
        }
        // The message for concepts shows half of the counted acts, so a count of 8 is reported as
        // 4.
        if (operation == noMakeConcept)
            r.NOActs /= 2;
        const QString acts = QString::number(r.NOActs);
        // Another test that leans on the order of TSubsetOp: all operations from noDismiss to
        // noSetFI share this message, and those after it have their own or none.
        if (operation >= noDismiss && operation <= noSetFI)
            InfoMsg(acts + QStringLiteral(" conversion(s) done"));
        else if (operation == noTransfer)
            InfoMsg(acts + QStringLiteral(" element(s) moved"));
        else if (operation == noStatistics)
            ReportSubsetStatistics(SubsetOperationRecord);
        else if (isExport(operation))
            InfoMsg(acts + QStringLiteral(" element(s) exported"));
        else if (operation == noNone)
            InfoMsg(acts + QStringLiteral(" element(s) found among ") + QString::number(r.NODone));
    } catch (const std::exception &e) {
        // Reached for errors outside the single elements, since ElementOperation handles its own.
        // The scopes have been unwound by then, so the queues held on disk were saved.
        ErrorMsgExc(QStringLiteral("Error processing an element subset"), &e);
    }
}

void TDatabase::ElementOperation(int Posit, int ElementNo, TSubsetOp operation)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    try {
        // Numbers outside the collection and deleted elements are passed over without a message
        // and without counting in NODone.
        if (ElementNo < 1 || ElementNo > ItemInfoSize())
            return;
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus == esDeleted)
            return;
        // Counts live elements from 1 and therefore falls behind the queue position once an
        // element has been skipped. The spread of ordinals below depends on this count.
        ++r.NODone;
        // The test for a positive step guards the remainder against division by zero, and the box
        // may be absent when no pass is running.
        if (ProgressBox && r.Step > 0 && r.NODone % r.Step == 0) {
            ProgressBox->ShowDone(r.NODone);
            StatisticsServices().Update();
            if (operation == noSetTitle)
                ProgressBox->Msg(ElementTitle(ElementNo));
            else
                ProgressBox->Msg(QStringLiteral("Burden ")
                                 + QString::number(int64_t(Round(r.NOItemBurden + r.NOTopicBurden))));
        }
        const TElementStatus status = record.EStatus;
        const TElementType type = record.EType;
        switch (operation) {
        case noNone:
        case noModifyOrdinal:
        case noMercy: break;
        case noDismiss:
            if (status == esPending || status == esMemorized)
                DismissElement(ElementNo);
            break;
        case noDone: ExecuteDone(ElementNo); break;
        case noReset: ResetElementInOperation(ElementNo, status); break;
        case noMakeConcept:
        case noMakeItem:
        case noMakeTopic:
            // Tasks keep their type. The other types, templates included, are passed to SetEType.
            if (type != etTask)
                SetEType(ElementNo, operation == noMakeConcept ? etConcept : operation == noMakeItem ? etItem : etTopic,
                         false, false);
            break;
        case noUndismiss:
            if (status == esDismissed)
                UnDismissElement(ElementNo);
            break;
        case noCommit:
            if (status == esPending || status == esDismissed)
                MemorizeInRange(ElementNo);
            break;
        case noResetHistory: ResetRepetitionHistory(ElementNo); break;
        case noSpreadPriority:
        case noFitPriority:
        case noIncreasePriority:
        case noDecreasePriority:
            MemoryServices().SpreadPriority(ElementNo, status);
            ++r.NOActs;
            break;
        case noSetOrdinal: SetOrdinal(ElementNo, r.NOOrdinal); break;
        case noSetPositionOrdinal: SetOrdinal(ElementNo, ElementNo); break;
        case noSetPendingOrdinal:
            // The ordinal is the element's place in the pending queue; 0 means it was not found
            // there, and its ordinal stays as it is.
            r.NOOrdinal = Pending ? Pending->Locate(ElementNo) : 0;
            if (r.NOOrdinal != 0)
                SetOrdinal(ElementNo, r.NOOrdinal);
            break;
        case noSetDifficultyOrdinal:
            // Maps the difficulty onto the chosen range: with a range of 0 to 100, a difficulty of
            // 0.25 gives the ordinal 25.
            r.NOOrdinal = r.MinRange + (r.MaxRange - r.MinRange) * GetOldDifficulty(record);
            SetOrdinal(ElementNo, r.NOOrdinal);
            break;
        // The first live element gets MinRange itself. With 1 to 101 over 10 elements the step is
        // 10, so the ordinals run 1, 11, 21 up to 91, and skipped elements leave no gap.
        case noSpreadOrdinals: SetOrdinal(ElementNo, r.MinRange + (r.NODone - 1) * r.NOOrdStep); break;
        case noBlendOrdinals:
            if (r.BlendSubset)
                SetBlendedOrdinal(Posit, ElementNo, *r.BlendSubset);
            break;
        case noSetAF:
            // Only topics take the new A-Factor; in a mixed subset, other types pass through
            // unchanged.
            if (type == etTopic)
                SetAFactor(ElementNo, r.AF);
            break;
        case noModifyAF:
            if (type == etTopic)
                ScaleAFactor(ElementNo, r.AFModifier);
            break;
        case noApplyTemplate: SetTemplate(ElementNo, r.TheTemplate); break;
        case noImposeTemplate:
        case noReplaceTemplate:
        case noAddTemplate: TemplateOperation(ElementNo, r.TheTemplate, operation); break;
        case noDetachTemplate: SetTemplate(ElementNo, 0); break;
        case noSetTitle: SetNumberedTitle(ElementNo); break;
        case noInsertPictures: Services().ElementWindow().InsertPictureToElement(ElementNo, r.ThePicture); break;
        case noSetReference: SetReferenceNo(ElementNo, r.TheReference); break;
        case noMergeReference: MergeReferenceNo(ElementNo, r.TheReference); break;
        case noSetConceptGroup: SetConceptGroup(ElementNo, r.TheConcept); break;
        case noAddToDrill:
            ++r.NOActs;
            if (Drill && !DrillMembersKnown)
                Drill->Add(ElementNo, Unique);
            else if (Drill && !DrillMembers.contains(ElementNo)) {
                // The set has just answered the duplicate question, so the queue is told not to
                // check again. Recording the element at once keeps an element listed twice in the
                // subset from being added twice.
                Drill->Add(ElementNo, NotUnique);
                DrillMembers.insert(ElementNo);
            }
            break;
        case noAddToOutstanding:
            // The position advances only after a successful insertion, so refused elements use up
            // no slot: with a spread of 5 the elements go to 3, 8, 13.
            if (AddToOutstanding(ElementNo, r.OutstandingPos)) {
                ++r.NOActs;
                r.OutstandingPos += r.OutstandingSpread;
            }
            break;
        // Clamped before the cast to one byte, where 300 would otherwise wrap to 44.
        case noSetFI: SetForgettingIndex(ElementNo, uint8_t(std::clamp(r.NOFI, 0, 255))); break;
        case noTransfer:
            // Moving a branch onto itself or below one of its own descendants would cut it off
            // from the tree, so such elements are skipped and not counted.
            if (ElementNo != r.ToBranch && !IsDescendant(r.ToBranch, ElementNo)) {
                ++r.NOActs;
                MoveHElement(ElementNo, r.ToBranch, dmOnNode);
            }
            break;
        case noStatistics: {
            TItemInfo record;
            GetItemInfo(ElementNo, record);
            AddToSubsetStatistics(ElementNo, record, SubsetOperationRecord);
            break;
        }
        case noExportDocument:
        case noExportQA:
        case noExportTexts: ExportElementStep(ElementNo); break;
        }
    } catch (...) {
        // Caught per element, so that one failure is reported by number and the pass goes on with
        // the next.
        ErrorMsg(QStringLiteral("Error in element operation at #") + QString::number(ElementNo));
    }
}

bool TDatabase::AskOperationOptions(TQueue &Queue, TSubsetOp operation)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    try {
        switch (operation) {
        case noSpreadOrdinals: {
            // The suggested range gives one ordinal per element; the dialog may change both ends
            // and refuses nothing but by its false result.
            r.MinRange = 1;
            r.MaxRange = Queue.Size;
            if (!InputRealRange(r.MinRange, r.MaxRange, 0, TMaxLimit(1000000), TMinLimit(0)))
                return false;
            // Divided by the number of elements and not by the gaps between them. The queue is
            // known not to be empty here, because ElementOperations has returned by then if it
            // was.
            r.NOOrdStep = (r.MaxRange - r.MinRange) / Queue.Size;
            return true;
        }
        case noSpreadPriority:
        case noFitPriority:
        case noIncreasePriority:
        case noDecreasePriority:
            // Set before the preparation, which can therefore read the requested operation from
            // the record.
            r.Executing = operation;
            return MemoryServices().PrepareSpreadPriorities(Queue);
        case noStatistics:
            // Anything but Yes leaves the text sizes out, and the statistics still run.
            r.GetTextSizes =
                AskYesNoCancel(QStringLiteral("Include text size statistics?")) == mrYes;
            return true;
        case noCommit: {
            int low = r.MinInterval, high = r.MaxInterval;
            if (!ChooseScheduleInterval(low, high))
                return false;
            // The record keeps the interval in 16 bits, so both ends are clamped before the cast
            // instead of wrapping.
            r.MinInterval = uint16_t(std::clamp(low, 0, 65535));
            r.MaxInterval = uint16_t(std::clamp(high, 0, 65535));
            return true;
        }
        case noAddToOutstanding: return AskOutstandingSpread();
        case noExportDocument: return ChooseDocumentExportOptions();
        case noMakeConcept:
            return AskYesNoDefaultNo(QStringLiteral("Are you sure you want to crowd your concept registry?")) == mrYes;
        // The other operations have nothing to ask here and go straight on.
        default: return true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing subset operation options"), &e);
        return false;
    }
}

bool TDatabase::AskOutstandingSpread()
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    int spread = 5;
    const bool accepted = InputInteger(QStringLiteral("Every which element?"), spread, TMaxLimit(100), TMinLimit(1));
    // Stored even when the dialog was refused; the false result then ends the operation before the
    // values are used.
    r.OutstandingSpread = spread;
    // The first position is 3, or the spread itself if that is smaller: a spread of 5 starts at 3,
    // a spread of 2 at 2.
    r.OutstandingPos = std::min(3, r.OutstandingSpread);
    return accepted;
}

// ---- Per-element steps ----

void TDatabase::ExecuteDone(int ElementNo)
{
    try {
        // The element is loaded into the window first, because DeleteAllComponents below takes no
        // number and works through that window.
        Services().ElementWindow().NewElement(ElementNo);
        // Element 1 does not count as a leaf even without children, so this method can clear its
        // components but does not delete it.
        const bool leaf = !HasChildren(ElementNo) && ElementNo != 1;
        const bool components = HasComponents(ElementNo);
        // A branch with children and no components has nothing to remove, so no question is asked.
        if (!leaf && !components)
            return;
        if (!DoneForAll) {
            const int answer =
                AskQuestion(QStringLiteral("Execute done?\r\n") + ElementDescription(ElementNo));
            // No skips this element alone. All silences the question until the pass ends, and any
            // answer other than these and Yes asks the box to stop the pass.
            if (answer == mrNo)
                return;
            if (answer == mrAll)
                DoneForAll = true;
            else if (answer != mrYes) {
                if (ProgressBox)
                    ProgressBox->Quit = true;
                return;
            }
        }
        {
            // The inner block limits the silence to the deletion; the flag is back before the
            // window is told about the new state.
            TFlagScope quiet(ConfirmationsOn, false);
            if (leaf)
                DeleteNode(ElementNo);
            else
                Services().ElementWindow().DeleteAllComponents();
        }
        Services().MainWindow().NewParameters(ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing Done on ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::ResetElementInOperation(int ElementNo, TElementStatus Status)
{
    switch (Status) {
    case esPending:
        if (Pending) {
            // Taken out first, so that the add without a duplicate check does not leave the
            // element in the queue twice.
            Pending->Remove(ElementNo);
            Pending->Add(ElementNo, NotUnique);
        }
        ++SubsetOperationRecord.NOActs;
        break;
    case esMemorized: ForgetElement(ElementNo, 0); break;
    // Elements that are neither pending nor memorized have no learning state to reset here and are
    // left alone.
    default: break;
    }
}

void TDatabase::SetNumberedTitle(int ElementNo)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    // The count of acts serves as the number. It starts from 0 after the reset, so a title
    // "Physics" becomes "[1] Physics", "[2] Physics" and so on in queue order.
    const int k = r.NOActs + 1;
    ++r.NOActs;
    SetTitle(ElementNo, u'[' + QString::number(k) + QStringLiteral("] ") + r.Title);
}

void TDatabase::ScaleAFactor(int ElementNo, double Factor)
{
    // Scales the distance from 1.01 and not the factor itself: 2.01 with a factor of 1.5 gives 1.0
    // * 1.5 + 1.01 = 2.51, and 1.01 stays 1.01 whatever the factor.
    SetAFactor(ElementNo, (GetAFactor(ElementNo) - 1.01) * Factor + 1.01);
}

bool TDatabase::MemorizeInRange(int ElementNo)
{
    const TSubsetOperationRecord &r = SubsetOperationRecord;
    // A maximum of 0 hands over -1 in place of a chosen interval. Equal ends are used as they are,
    // and otherwise a random value between them is rounded and held to 1..365: with 10 to 20 and a
    // random 0.5 it is 15.
    int interval = -1;
    if (r.MaxInterval == 0)
        interval = -1;
    else if (r.MaxInterval == r.MinInterval)
        interval = r.MaxInterval;
    else
        interval = std::clamp(int(Round(Random() * (r.MaxInterval - r.MinInterval) + r.MinInterval)), 1, 365);
    return MemorizeElement(ElementNo, interval, false);
}

void TDatabase::ExportElementStep(int ElementNo)
{
    if (IsDeleted(ElementNo))
        return;
    TSubsetOperationRecord &r = SubsetOperationRecord;
    ++r.NOActs;
    // Comes before the test for a document, since the contents can be exported without it.
    if (TextExport.Kind == 0 && r.ExportContents)
        AddDocumentContentsLevel(ElementNo);
    // The file and the data objects are created together, so a contents-only export leaves here
    // with both missing.
    if (!r.ExportDocument || !TextExport.Data1 || !TextExport.File)
        return;
    TComponentData &s = *TextExport.Data1, &t = *TextExport.Data2, &m = *TextExport.Data3;
    MergeComponentData(ElementNo, s, t, m);
    TTextExportSettings settings;
    settings.Mode = TextExport.Kind;
    settings.AllowHTML = TextExport.AllowHTML;
    settings.ExportIDs = TextExport.ElementIDs;
    settings.UseFilter = TextExport.UseFilter;
    settings.BranchTitles = TextExport.BranchTitles;
    settings.File = TextExport.File.get();
    // The earlier total goes in and the new one comes out, as the settings object lasts for one
    // element only.
    settings.Replaced = TextExport.Replaced;
    ExportTextData(m, ElementNo, settings);
    TextExport.Replaced = settings.Replaced;
    // The three objects serve the next element too, so their data is released here.
    s.DisposeData();
    t.DisposeData();
    m.DisposeData();
}

// ---- Text exports ----

bool TDatabase::MustExport(TSubsetOp operation)
{
    // False in one case alone: a document export for which only the contents were asked. The other
    // exports have no such choice and always write their file.
    return !(operation == noExportDocument && !SubsetOperationRecord.ExportDocument);
}

bool TDatabase::InitTextExport(TSubsetOp operation)
{
    TTextExport &x = TextExport;
    try {
        // Starts from a clean state, which also closes and drops whatever an earlier export left
        // behind.
        x = TTextExport();
        x.Kind = operation == noExportDocument ? 0 : operation == noExportQA ? 1 : 2;
        if (x.Kind != 0) {
            QString letters;
            ChooseChecks(QStringLiteral("Question&Answer export options:"), QStringLiteral("Hfti"),
                         {QStringLiteral("Allow HTML"), QStringLiteral("Use export filter"),
                          QStringLiteral("Export branch titles"), QStringLiteral("Export element IDs")},
                         letters);
            // An empty answer ends the export before a filter is loaded or a file is touched.
            if (letters.isEmpty())
                return false;
            // A chosen option's letter comes back in upper case.
            x.AllowHTML = letters.contains(u'H');
            x.UseFilter = letters.contains(u'F');
            x.BranchTitles = letters.contains(u'T');
            x.ElementIDs = letters.contains(u'I');
        }
        // A document export does not reach the option dialog, so UseFilter is still false for it
        // and this block is skipped.
        if (x.UseFilter) {
            if (!FilterFile.isEmpty()) {
                const int answer = AskYesNoCancel(QStringLiteral("Use the default filter\r\n") + FilterFile);
                if (answer == mrCancel)
                    return false;
                if (answer == mrNo)
                    FilterFile.clear();
            }
            if (!LoadFilterFile(FilterFile))
                return false;
        }
        const TSubsetOperationRecord &r = SubsetOperationRecord;
        QString suffix;
        if (x.Kind == 1)
            suffix = x.AllowHTML ? QStringLiteral(" (Q&A).htm") : QStringLiteral(" (Q&A).txt");
        else if (x.Kind == 2)
            suffix = x.AllowHTML ? QStringLiteral(" (Texts).htm") : QStringLiteral(" (Texts).txt");
        else
            suffix = r.ExportDocument ? QStringLiteral(" (document).htm") : QStringLiteral(" (document contents).htm");
        // Only the file name part of this path reaches the dialog; the folder it opens in comes
        // from TextPath.
        const QString proposed = GetTempPath() + u'/' + DatabaseName + QStringLiteral(" (") + NowStringForFileName()
                                 + u')' + suffix;
        const QString chosen = Services().MainWindow().SetTextSaveDialog(TextPath, QFileInfo(proposed).fileName());
        if (chosen.isEmpty())
            return false;
        x.FileName = chosen;
        // For contents alone the chosen name is kept but no file is created here.
        if (MustExport(operation)) {
            if (QFileInfo::exists(chosen) && !AskOverwriteFile(chosen, chosen, QStringLiteral("Export")))
                return false;
            // Remembered once the target is agreed, so the next export dialog starts in the same
            // folder.
            TextPath = QFileInfo(chosen).absolutePath();
            x.Data1 = std::make_unique<TComponentData>(this);
            x.Data2 = std::make_unique<TComponentData>(this);
            x.Data3 = std::make_unique<TComponentData>(this);
            x.File = std::make_unique<QFile>(chosen);
            // Truncates an existing file, which the user has agreed to above. A failed open goes
            // to the handler below, and the false result stops the operation.
            if (!x.File->open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw EFCreateError(QStringLiteral("Cannot create file ") + chosen);
            // The exported text is UTF-8. An HTML export starts with its
            // byte-order mark, which browsers take before the <meta>
            // declarations of the pages written into it.
            if (x.Kind == 0 || x.AllowHTML)
                x.File->write("\xEF\xBB\xBF");
        }
        // Started last, when no question is left that could still cancel the export.
        if (x.Kind == 0 && r.ExportContents)
            StartDocumentContents();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot initialize text export"), &e);
        return false;
    }
}

void TDatabase::FinishTextExport(TSubsetOp operation)
{
    TTextExport &x = TextExport;
    try {
        if (MustExport(operation) && x.File) {
            // Closed and released before the shell opens it, so that buffered text is on disk when
            // the other program reads it.
            x.File->close();
            x.File.reset();
            ShellOpenWrittenFile(x.FileName);
            x.Strings.clear();
            x.Data1.reset();
            x.Data2.reset();
            x.Data3.reset();
        }
        // Independent of the block above: it also runs when no document file was made.
        if (x.Kind == 0 && operation == noExportDocument && SubsetOperationRecord.ExportContents)
            WriteDocumentContents();
        if (x.UseFilter && x.Replaced > 0)
            InfoMsg(QStringLiteral("Strings replaced: ") + QString::number(x.Replaced));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing document"), &e);
    }
}

// ---- The burden of a branch ----

double TDatabase::GetNodeBurden(int ElementNo)
{
    // For element 1 the burden is taken from the collection's stored totals, so no pass is needed
    // and the operation record stays untouched.
    if (ElementNo == 1)
        return DataRecord.ItemBurden.ToDouble() + DataRecord.TopicBurden.ToDouble();
    TSubsetOperationRecord &r = SubsetOperationRecord;
    try {
        TQueue queue(QString(), InMemory);
        GetDescendants(ElementNo, queue);
        // The branch's own element has to count as well, so it is put in front if the descendants
        // do not include it.
        if (!queue.InQueue(ElementNo))
            queue.Insert(ElementNo, 1);
        // The sums are collected in the shared operation record and must start from zero, or the
        // totals of an earlier operation would be added in.
        r.NOItemBurden = 0;
        r.NOTopicBurden = 0;
        r.NOActs = 0;
        r.NODone = 0;
        r.Memorized = 0;
        r.ItemsPerDay = 100;
        // A box is created only above 200 elements; the smart pointer closes it on each way out,
        // including an exception.
        std::unique_ptr<TProgressBox> box;
        if (queue.Size > 200) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Computing Burden for: ") + GetTitle(ElementNo), queue.Size);
        }
        TRecordsScope records(*this);
        for (int p = 1; p <= queue.Size; ++p) {
            // Reuses the statistics step of a normal pass, which skips deleted elements and
            // reports a failing one without ending the loop.
            ElementOperation(p, queue.GetItem(p), noStatistics);
            if (box)
                box->ShowDone(p);
        }
        return r.NOItemBurden + r.NOTopicBurden;
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Cannot compute burden for node ") + ElementDescription(ElementNo) + QStringLiteral("\r\n")
                 + ExceptionMessage(&e));
        // After an error the caller gets 0, the same value as for a branch without any burden.
        return 0;
    }
}
