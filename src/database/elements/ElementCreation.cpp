// Element creation, deletion, copying and type change: an element is its
// record in info/ElementInfo.dat, its node in info/contents.dat and its
// components; these operations keep the three (and the header's counters and
// the learning queues) in step.
#include "database/Database.h"
#include "database/BulkCommand.h"
#include "database/FileScopes.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "database/seams/PlanningServices.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"
#include "database/seams/SleepServices.h"
#include "database/seams/StatisticsServices.h"

#include <memory>

// ---- Adding ----

int TDatabase::NewElementPosition()
{
    int n = 0;
    try {
        const int size = ItemInfoSize();
        if (size == 0)
            return 1;
        // The fallback is the place just after the last record. A failure before this line returns
        // 0, which AddElementRecord refuses.
        n = size + 1;
        // Without a free record (every record a live element) the probes
        // find none; they still draw their numbers, so that what is drawn
        // after them stays the same.
        const bool free = size > DataRecord.Total;
        for (int probe = 0; probe < 5; ++probe) {
            // Picks a record from 1 to size: with 11 records a draw of 0.4 gives 0.4 * 10 = 4, so
            // record 5 is tried. Five probes can miss a free record; the file then grows by one
            // instead.
            const int k = int(Round(Random() * (size - 1))) + 1;
            if (free && GetStatus(k) == esDeleted)
                return k;
        }
        return n;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot allocate new element position"));
        return n;
    }
}

// Writes a fresh record and hands its number back in ElementNo. The node, the counters and the
// priority are left to AddNewElement; an exception is passed on, so that no node is inserted for a
// record that was not written.
void TDatabase::AddElementRecord(int &ElementNo, TElementType TheType, int CatNo)
{
    bool opened = false;
    try {
        OpenItemInfoFile(opened);
        ElementNo = NewElementPosition();
        TItemInfo record;
        InitItemInfo(record, TheType);
        if (DataRecord.MemorizedCount > 0)
            record.LastRepetition = int16_t(Today());
        const TConceptDefaults defaults = CurrentConceptDefaults();
        // The default forgetting index and the ordinal apply only when CatNo is the concept that
        // the current defaults belong to. Total does not count the new element yet: with 250
        // elements the ordinal is 10250.
        if (defaults.Posit == CatNo) {
            record.FI = defaults.DefaultFI;
            record.Ordinal = TReal48::FromDouble(double(DataRecord.Total) + 10000);
        }
        if (ElementNo < 1 || ElementNo > ItemInfoSize() + 1)
            throw ERangeError(QStringLiteral("No place for element #%1").arg(ElementNo));
        char bytes[ItemInfoRecordSize];
        record.Write(bytes);
        ItemInfoFile.WriteRecord(int64_t(ElementNo) - 1, bytes);
        CloseItemInfoFile(opened);
    } catch (const std::exception &e) {
        CloseItemInfoFile(opened);
        ErrorMsgExc(QStringLiteral("Cannot add a new element record"), &e);
        throw;
    }
}

// Works in a fixed order: check the place, write the record, insert the node, raise the counters,
// set the priority, then tell the bulk scopes and the main window. Returns 0 when FatalError comes
// back after a failure.
int TDatabase::AddNewElement(int CatNo, int Parent, TDropMode how, TElementType TheType)
{
    bool writing = false;
    try {
        // A long pass writes back what it holds between two elements, never
        // in the middle of one; after a failed write it makes no more.
        TBulkPassScope::ElementBoundary();
        // The place is checked before anything is written: an element whose
        // record is written but whose node has no place would leave the
        // files disagreeing.
        int dest = Parent;
        TDropMode mode = how;
        // dmBelow is turned into a target and a mode that InsertNode can take; after this only
        // dmAbove and dmOnNode are accepted. The root has no siblings, so dmAbove on element 1 is
        // refused.
        if (mode == dmBelow)
            ChangeNodeDropTarget(dest, mode);
        if ((mode != dmAbove && mode != dmOnNode) || dest < 1 || dest > GetHierarchySize()
            || ReadNode(dest).Deleted || (mode == dmAbove && dest == 1))
            throw ERangeError(QStringLiteral("No place in the knowledge tree at #%1").arg(dest));
        int n = 0;
        // Set just before the first write, so that a refused place does not mark the collection
        // for a check, while a failure during the writing does.
        writing = true;
        AddElementRecord(n, TheType, CatNo);
        try {
            InsertNode(n, dest, mode);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot add element to knowledge tree"), &e);
            throw;
        }
        ++DataRecord.Total;
        SetElementPriority(n, CurrentConceptDefaults().DefaultPriority);
        if (TheType == etItem)
            ++DataRecord.ItemTotal;
        SleepServices().RegisterTimelineActivity();
        TBulkPassScope::ElementAdded(n);
        TBulkCommandScope::ElementAdded(n, mode == dmOnNode ? dest : GetParent(n));
        // The counts changed: the main window refreshes what shows them once
        // the command that adds has done its work (a bulk command, at its
        // end).
        Services().MainWindow().NewParameters(n);
        return n;
    } catch (const std::exception &e) {
        // A half-made element leaves the files disagreeing: a pass lets go
        // of what it holds, and the next open checks the collection.
        if (writing) {
            TBulkPassScope::ElementFailed(e);
            KeepOpenMarker();
        }
        FatalError(QStringLiteral("Cannot add new element at ") + QString::number(Parent), &e);
        return 0;
    }
}

int TDatabase::AddNewTypedElement(int CatNo, int Parent, TDropMode how, TElementType TheType)
{
    try {
        const int n = AddNewElement(CatNo, Parent, how, TheType);
        if (n == 0)
            return 0;
        if (TheType == etTask)
            MakeTask(n);
        else if (TheType == etConcept)
            MakeConcept(n, false);
        return n;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add new type element at ") + QString::number(Parent), &e);
        return 0;
    }
}

// Both the record and the node must be marked deleted. An item returns as pending and joins the
// pending queue; another type returns dismissed, outside learning.
void TDatabase::UndeleteElement(int ElementNo, int Parent, TElementType EType)
{
    try {
        TElementFilesScope files(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // A live element already stands in the tree; a second node would
        // break its parent's chain.
        if (record.EStatus != esDeleted || !ReadNode(ElementNo).Deleted) {
            ErrorMsg(QStringLiteral("Cannot restore an element that is not deleted: ")
                     + ElementDescription(ElementNo));
            return;
        }
        if (EType == etItem) {
            record.EStatus = esPending;
            if (Pending)
                Pending->Add(ElementNo, NotUnique);
            ++DataRecord.ItemTotal;
        } else {
            record.EStatus = esDismissed;
        }
        // RemoveElement stored the type as topic, so the record no longer tells what the element
        // was and the caller has to supply it.
        record.EType = EType;
        SetItemInfo(ElementNo, record);
        InsertHElement(ElementNo, Parent, dmOnNode);
        ++DataRecord.Total;
        SetElementPriority(ElementNo, 33.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot restore element ") + ElementDescription(ElementNo), &e);
    }
}

// ---- Deleting ----

bool TDatabase::DeleteNode(int ElementNo)
{
    SetWaitCursor();
    bool result = false;
    std::unique_ptr<TProgressBox> box;
    try {
        TElementFilesScope files(*this);
        // The element itself counts too: 14 descendants make a branch of 15 and no box, 15 make 16
        // and the box opens.
        const int branch = GetDescendantCount(ElementNo) + 1;
        if (branch > 15) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Deleting node"), branch);
        }
        SubsetOperationRecord.NOActs = 0;
        // DeleteBranch reaches the box through this member only. The box belongs to this call, so
        // the pointer is cleared below on success and on failure alike, before the box goes away.
        FDeleteBox = box.get();
        result = DeleteBranch(ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete knowledge tree node"), &e);
        result = false;
    }
    FDeleteBox = nullptr;
    return result;
}

// Each round takes the last element of what is left of the branch, so that a parent goes after its
// descendants; the round that takes ElementNo itself ends the loop. Stopping part of the way
// leaves the elements removed so far deleted.
bool TDatabase::DeleteBranch(int ElementNo)
{
    try {
        TElementFilesScope files(*this);
        int done = 0;
        for (;;) {
            int last = GetLastBranchElement(ElementNo);
            if (FDeleteBox) {
                if (FDeleteBox->Break())
                    return false;
                ++done;
                FDeleteBox->Msg(QStringLiteral("Deleting: \"") + ElementTitle(last) + u'"');
                FDeleteBox->ShowDone(done);
            }
            // While folders are being arranged only dismissed elements may go; the first one that
            // is not dismissed stops the deletion.
            if (ArrangingFolders && !IsDismissed(last)) {
                ErrorMsg(QStringLiteral("Trying to delete an in-process element!\r\n") + ElementDescription(last));
                return false;
            }
            if (last == 1) {
                ErrorMsg(QStringLiteral("Cannot delete root element"));
                return false;
            }
            if (DeleteHElement(last))
                DisposeElement(last);
            else
                last = ElementNo;
            if (last == ElementNo)
                return true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete branch descendants"), &e);
        return false;
    }
}

// Frees what an element holds outside the tree; DeleteBranch has removed its node by then. The
// components go before RemoveElement, because that one overwrites the record, and with it the
// ComponentPtr that leads to them.
void TDatabase::DisposeElement(int ElementNo)
{
    if (ElementNo == 1) {
        ErrorMsg(QStringLiteral("Cannot delete root element"));
        return;
    }
    DisposeElementComponents(ElementNo);
    RemoveElement(ElementNo, true);
    if (!PQueue || !PQueue->Remove(ElementNo))
        ErrorMsg(QStringLiteral("Element missing from the priority queue\r\n") + ElementDescription(ElementNo));
    ++SubsetOperationRecord.NOActs;
    if (!BulkOperationRunning) {
        SaveOutstanding();
        Services().MainWindow().NewParameters(ElementNo);
    }
    StatisticsServices().Update();
}

// Cuts the element out of registries, queues, history and schedule, then overwrites its record
// with an initial one. MakeDeleted also marks the record deleted, which frees its number for
// NewElementPosition, and lowers the totals; without it the totals stay.
void TDatabase::RemoveElement(int ElementNo, bool MakeDeleted)
{
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("Deleting Element #0"));
        return;
    }
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // A deleted element holds nothing any more: its stored numbers are
        // left alone.
        if (record.EStatus == esDeleted) {
            ErrorMsg(QStringLiteral("Element has already been deleted: #") + QString::number(ElementNo));
            return;
        }
        DeleteAssociatedTask(ElementNo);
        // An element that stands for a concept or a link takes the registry member with it, not
        // just its use of it; SetEType, by contrast, only drops the use of a concept.
        if (const int conceptNo = GetConceptNo(ElementNo))
            DeleteRegistryMember(ConceptRegistry, conceptNo);
        if (const int linkNo = GetLinkNo(ElementNo))
            DeleteRegistryMember(LinkRegistry, linkNo);
        // Read again, because the deletions above may have written to this record.
        GetItemInfo(ElementNo, record);
        int reference = record.ReferenceNo;
        if (ReferenceRegistry)
            ReferenceRegistry->RemovePositionUser(reference, ElementNo);
        int pointer = record.RepHistPtr;
        MemoryServices().DeleteElementRepetitionHistory(ElementNo, pointer);
        if (Drill)
            Drill->Remove(ElementNo);
        switch (record.EStatus) {
        case esPending:
            if (Pending)
                Pending->Remove(ElementNo);
            RemoveFromBranchLearning(ElementNo, record.EType);
            break;
        case esMemorized:
            RemoveRepetition(ElementNo);
            break;
        default:
            break;
        }
        int title = record.TitlePtr, templ = record.Template, comment = record.Comment;
        if (TextRegistry && title > 0)
            TextRegistry->RemovePositionUser(title, ElementNo);
        if (TemplateRegistry && templ > 0)
            TemplateRegistry->RemovePositionUser(templ, ElementNo);
        if (CommentRegistry && comment > 0)
            CommentRegistry->RemovePositionUser(comment, ElementNo);
        // Kept apart, because a deleted record becomes a topic while ItemTotal must go down by
        // what the element was: deleting an item lowers Total and ItemTotal, deleting a topic only
        // Total.
        const TElementType type = record.EType;
        InitItemInfo(record, type);
        if (MakeDeleted) {
            record.EStatus = esDeleted;
            record.EType = etTopic;
            record.TitlePtr = -1;
            --DataRecord.Total;
            if (type == etItem)
                --DataRecord.ItemTotal;
        }
        SetItemInfo(ElementNo, record);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot remove element information for #") + QString::number(ElementNo));
    }
}

bool TDatabase::DeleteChildless(int ElementNo)
{
    try {
        TElementFilesScope files(*this);
        if (IsDeleted(ElementNo))
            return true;
        // A childless element is deleted outright. One with children has to stay, since its
        // descendants hang from it, and becomes an empty dismissed topic.
        if (!HasChildren(ElementNo)) {
            DeleteNode(ElementNo);
        } else {
            // The kept element leaves learning as a deleted one would: out of
            // the pending queue or out of the schedule (and the averages), so
            // that a dismissed topic is never collected for repetition.
            TItemInfo record;
            GetItemInfo(ElementNo, record);
            if (record.EStatus == esPending) {
                if (Pending)
                    Pending->Remove(ElementNo);
                RemoveFromBranchLearning(ElementNo, record.EType);
            } else if (record.EStatus == esMemorized) {
                RemoveRepetition(ElementNo);
            }
            if (Drill)
                Drill->Remove(ElementNo);
            SetDismiss(ElementNo);
            // Asks nothing, and comes after SetDismiss: a dismissed element skips the step in
            // SetEType that moves due elements between the outstanding queues.
            SetEType(ElementNo, etTopic, false, false);
            DeleteComponents(ElementNo);
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error deleting ") + ElementDescription(ElementNo));
    }
    return true;
}

// Reads the tree links, so it has to run before the node is deleted. With children 4, 7 and 9,
// deleting 7 leads to 9 and deleting 9 leads back to 7; an only child leads to the parent, with
// GoToParent set.
int TDatabase::GetDeleteSuccessor(int DeletedElement, int &TheParent, bool &GoToParent)
{
    try {
        TheParent = GetParent(DeletedElement);
        GoToParent = GetChildrenCount(TheParent) == 1;
        if (GoToParent)
            return TheParent;
        const int next = GetNextSibling(DeletedElement);
        return next != 0 ? next : GetPreviousSibling(DeletedElement);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error determining delete successor"));
        return 0;
    }
}

// ---- Copying ----

void TDatabase::CopyElement(int source, int dest)
{
    try {
        TItemInfo from, to;
        GetItemInfo(source, from);
        GetItemInfo(dest, to);
        DisposeElementComponents(dest);
        if (from.ComponentPtr == -1) {
            to.ComponentPtr = -1;
        } else {
            CopyComponentData(source, dest, to);
        }
        to.Ordinal = from.Ordinal;
        // The copy points at the first origin, not at a copy in between: copying element 12 gives
        // 12 when it has no root article, and 5 when its own root article is 5.
        to.RootArticle = from.RootArticle == 0 ? source : from.RootArticle;
        to.ConceptGroup = from.ConceptGroup;
        to.FI = from.FI;
        to.Template = from.Template;
        // An A-Factor carries over only between equal types; SetEType has to convert it when the
        // type changes.
        if (from.EType == to.EType)
            to.AF = from.AF;
        to.LastVisited = ClockNow();
        to.TasklistNo = 0;
        to.TaskNo = 0;
        int templ = to.Template;
        if (TemplateRegistry && templ > 0)
            TemplateRegistry->AddPositionUser(templ, dest);
        SetItemInfo(dest, to);
        // Comes after SetItemInfo, because the record in to still holds the reference dest had and
        // would overwrite the new one.
        SetReferenceNo(dest, from.ReferenceNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy element component data\r\nSource=") + QString::number(source)
                        + QStringLiteral("\r\nDestination=") + QString::number(dest),
                    &e);
    }
}

// ---- Merging an imported element ----

void TDatabase::IntegrateElement(int NewElementNo, const TElementData &ElementData)
{
    // The element first leaves the queue or schedule of its present state, then the merged record
    // is put together, and the element enters the state it had in the source.
    const int n = NewElementNo;
    try {
        TItemInfo current;
        GetItemInfo(n, current);
        const TItemInfo &imported = ElementData.ItemInfo;
        if (imported.EType != current.EType) {
            if (imported.EType == etItem)
                ++DataRecord.ItemTotal;
            if (current.EType == etItem)
                --DataRecord.ItemTotal;
        }
        if (current.EStatus == esPending && Pending)
            Pending->Remove(n);
        else if (current.EStatus == esMemorized)
            RemoveRepetition(n);
        // Registry, component and task numbers count only within one collection, so the present
        // ones are put back over the imported ones. The task and the concept are matched further
        // down by the names in ElementData.
        TItemInfo record = imported;
        record.TitlePtr = current.TitlePtr;
        record.ComponentPtr = current.ComponentPtr;
        record.MaxComponentSize = current.MaxComponentSize;
        record.Comment = current.Comment;
        record.Template = current.Template;
        record.RootArticle = current.RootArticle;
        record.ConceptNo = current.ConceptNo;
        record.LinkNo = current.LinkNo;
        record.ConceptGroup = current.ConceptGroup;
        record.TaskNo = current.TaskNo;
        record.TasklistNo = current.TasklistNo;
        record.ReferenceNo = current.ReferenceNo;
        record.FI = current.FI;
        record.RecentPostpones = current.RecentPostpones;
        record.TotalPostpones = current.TotalPostpones;
        switch (imported.EStatus) {
        case esPending:
            SetItemInfo(n, record);
            if (Pending)
                Pending->Add(n, Unique);
            break;
        case esMemorized: {
            // The due day is the last repetition plus the interval. With LastRepetition -5 and
            // Interval 3 it is -2, so the day becomes 1, the interval 1 + 5 = 6, and a U-Factor of
            // 1.5 becomes 1.5 * 6 / 3 = 3.
            int day = record.LastRepetition + record.Interval;
            if (day < 1) {
                // A repetition due before the collection's first day comes on
                // day 1, with the interval and U-Factor shortened alike.
                day = 1;
                const int oldInterval = record.Interval;
                const int newInterval = 1 - record.LastRepetition;
                if (oldInterval > 0)
                    record.UF = TReal48::FromDouble(
                        std::max(record.UF.ToDouble() * newInterval / oldInterval, 1.0));
                record.Interval = uint16_t(newInterval);
            }
            // The schedule has to reach back to the new repetition: with the oldest day at 55 and
            // the element due on day 40, it moves to 40.
            if (day < DataRecord.OldestLastDay)
                DataRecord.OldestLastDay = uint16_t(day);
            SetItemInfo(n, record);
            ScheduleRepetition(n, day);
            break;
        }
        case esDismissed:
            SetItemInfo(n, record);
            break;
        default:
            break;
        }
        if (ElementData.ReadComponents) {
            PlanningServices().IntegrateTask(n, ElementData.TasklistName, ElementData.TaskName,
                                             ElementData.TaskValue, ElementData.TaskTime);
            IntegrateConcept(n, ElementData.ConceptName, ElementData.ConceptRoot, ElementData.ConceptHook,
                             ElementData.ConceptPriority);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot integrate ") + ElementDescription(n), &e);
    }
}

// ---- Type change ----

void TDatabase::SetEType(int ElementNo, TElementType NewType, bool Ask, bool ShowData)
{
    // Changes the type together with what hangs on it: task, concept, A-Factor, item total and
    // outstanding queue. A refusal or a deleted element turns go false, and the later steps are
    // skipped.
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        const TElementType old = record.EType;
        if (old != NewType) {
            // The element is taken out of the parameters with its old values and put back at the
            // end with those then in record. When the first question is refused the record is
            // unchanged, and the two calls cancel out.
            UpdateParameters(record, -1);
            bool go = record.EStatus != esDeleted;
            if (go && Ask && (old == etItem || NewType == etItem)
                && AskYesNoCancel(QStringLiteral("Item and non-item types are not interchangeable!\r\nAre you sure?"))
                       != mrYes)
                go = false;
            if (go && old == etTask) {
                if (Ask && AskYesNo(QStringLiteral("Delete associated task?")) != mrYes)
                    go = false;
                if (go)
                    DeleteAssociatedTask(ElementNo);
            }
            if (go && old == etConcept) {
                int conceptNo = record.ConceptNo;
                if (ConceptRegistry && conceptNo > 0)
                    ConceptRegistry->RemovePositionUser(conceptNo, ElementNo);
                SetConceptNo(ElementNo, 0);
            }
            if (go && NewType == etTask) {
                if (Ask
                    && AskYesNo(QStringLiteral("Do you want to add the element to the current tasklist?\r\n")
                                + ElementDescription(ElementNo) + QStringLiteral("\r\nTasklist=")
                                + CurrentTasklistName())
                           != mrYes)
                    go = false;
                if (go)
                    MakeTask(ElementNo);
            }
            if (go && NewType == etConcept)
                MakeConcept(ElementNo, false);
            if (go) {
                ++SubsetOperationRecord.NOActs;
                // Read again, because the steps above can write to the stored record by number, as
                // SetConceptNo does; storing the older copy would undo that.
                GetItemInfo(ElementNo, record);
                record.AF = TReal48::FromDouble(ConvertAFactorForType(old, NewType, record.AF.ToDouble()));
                record.EType = NewType;
                SetItemInfo(ElementNo, record);
                if (old == etItem)
                    --DataRecord.ItemTotal;
                if (NewType == etItem)
                    ++DataRecord.ItemTotal;
                // With last repetition 100 and interval 7 the element is due from day 107: on day
                // 110 it changes queues, on day 105 there is nothing to move. Between two non-item
                // types both pointers name the topic queue.
                if (record.EStatus == esMemorized && record.LastRepetition + record.Interval <= Today()) {
                    TQueue *from = old == etItem ? OutstandingItems.get() : OutstandingTopics.get();
                    TQueue *to = NewType == etItem ? OutstandingItems.get() : OutstandingTopics.get();
                    if (from)
                        from->Remove(ElementNo);
                    if (to)
                        to->Add(ElementNo, Unique);
                }
            }
            UpdateParameters(record, +1);
            if (ShowData)
                Services().MainWindow().NewParameters(ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change element type for ") + ElementDescription(ElementNo), &e);
    }
}
