// The commands that change when and whether the shown element is learned:
// Remember, Forget, Dismiss, Done, Reschedule, Later today, Execute
// repetition, Add to drill, Add to subset, priority and forgetting index.
// Each first commits a graded repetition that is not yet committed.
#include "elementwindow/ElWind.h"

#include "contents/TargetChooser.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/LearningRules.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "database/seams/MemoryServices.h"
#include "memory/analysis/DifficultyReports.h"
#include "memory/analysis/IntervalAdvice.h"
#include "memory/analysis/RepetitionSimulator.h"
#include "memory/history/HistoryCompletion.h"
#include "memory/history/RepHistoryForm.h"
#include "memory/model/NewInterval.h"
#include "memory/priority/Priority.h"
#include "memory/scheduling/Mercy.h"
#include "memory/older/OlderServices.h"
#include "platform/Exceptions.h"
#include "database/seams/SleepServices.h"
#include "database/seams/StatisticsServices.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

void refreshData(int element)
{
    if (TElDataWind *data = ElDataWind())
        data->Update(element);
}

} // namespace

uint16_t TElWind::ClozeInterval()
{
    try {
        const int interval = ClozeIntervalFor(GetElementPriority(FTheElement), Random());
        // A negative interval must not reach the unsigned return type, where -1 would turn into
        // 65535. The error is reported below and an interval of 1 is used instead.
        if (interval < 0)
            throw ERangeError(QStringLiteral("Cloze interval out of range"));
        return uint16_t(interval);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute cloze interval"), e);
        return 1;
    }
}

// ---- Remember, Forget, Dismiss, Done ----

bool TElWind::AskFirstInterval(int &Interval)
{
    // False means that the learner cancelled. If the dialog fails, the error is shown and the
    // result is true, so the caller goes on with whatever Interval holds.
    try {
        return GetIntervalFromUser(Interval, TMinLimit(1), TMaxLimit(1825));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing proposed new interval"), e);
        return true;
    }
}

// Makes the shown element memorized with an interval that is asked for, computed or fixed. The
// order matters: commit a waiting grade, settle the interval, forget an already memorized element,
// then memorize it. The result is true only if the last step succeeded.
bool TElWind::MemorizeCurrentElement(TIntervalChoice IntervalChoice, bool Automatic)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return false;
    try {
        if (ExecuteUncommittedRepetition(true, true))
            refreshData(FTheElement);
        // The interval comes first: a learner who cancels it keeps the
        // element as it was, a memorized one with its schedule.
        int interval = 4;
        switch (IntervalChoice) {
        case icAsk:
            if (!AskFirstInterval(interval))
                return false;
            break;
        case icOptimum:
            // -1 is no number of days; it is handed to MemorizeElement in place of a chosen
            // interval.
            interval = -1;
            break;
        case icCloze:
            interval = ClozeInterval();
            break;
        case icOneDay:
            interval = 1;
            break;
        }
        if (db->GetStatus(FTheElement) == esMemorized) {
            // A memorized element is first taken out of its old schedule, without questions.
            // ForgetCurrentElement returns nothing and reports its own errors, so the status is
            // read again to see whether it worked.
            ForgetCurrentElement(false, false);
            if (db->GetStatus(FTheElement) == esMemorized)
                return false;
        }
        if (!db->MemorizeElement(FTheElement, interval, Automatic))
            return false;
        ClearRepetitionData();
        Services().MainWindow().NewParameters(FTheElement);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error memorizing ") + db->ElementDescription(FTheElement), e);
        return false;
    }
}

void TElWind::MIRememberClick()
{
    // The result is not needed: RestoreCancelledMode runs even when the learner cancels the
    // interval.
    MemorizeCurrentElement(icAsk, false);
    RestoreCancelledMode();
}

void TElWind::MIRemember2Click()
{
    MemorizeCurrentElement(icOptimum, false);
}

// Returns the shown element to the pending queue. A memorized element goes through ForgetElement,
// a deleted one is refused, and one with another status is moved within the queue here. The final
// refresh is reached only if none of these steps stopped early.
void TElWind::ForgetCurrentElement(bool AskPosition, bool Confirm)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    // The number is kept in E so that the later steps and the error message speak of the same
    // element, even if another one comes to be shown meanwhile.
    const int E = FTheElement;
    try {
        if (ExecuteUncommittedRepetition(true, true))
            refreshData(E);
        const TElementStatus status = db->GetStatus(E);
        // The question is asked only for a memorized element, since only there is a schedule given
        // up, and not in simplified mode.
        if (Confirm && !Services().MainWindow().IsSimplified() && status == esMemorized
            && AskYesNo(QStringLiteral("Forget this element?\r\n\r\n") + db->ElementDescription(E)) != mrYes)
            return;
        // While learning, the proposed position is 100, otherwise 0, which stands for the end. In
        // a queue of 40 elements, 100 is past the end and becomes 0 below; in a queue of 500 it
        // stays 100.
        int position = LearningMode != lmNone ? 100 : 0;
        if (AskPosition && !MemoryServices().AskPendingPosition(E, position))
            return;
        // A position past the queue's end appends.
        if (db->Pending && position > db->Pending->Size)
            position = 0;
        if (status == esMemorized) {
            if (!db->ForgetElement(E, position))
                return;
        } else if (status == esDeleted) {
            ErrorMsg(QStringLiteral("Forgetting deleted element"));
            return;
        } else {
            // An element that is already pending is taken out first, so that adding it below moves
            // it instead of leaving it at its old place.
            if (db->Pending)
                db->Pending->Remove(E);
            db->MoveToBranchPendingEnd(E, db->GetElementType(E));
            db->SetPending(E);
            if (db->Pending) {
                // A position counts here only if the learner was asked for one. Without the
                // question the element goes in through Add, even while learning, when position
                // starts at 100.
                if (AskPosition && position >= 1)
                    db->Pending->Insert(E, position);
                else
                    db->Pending->Add(E, Unique);
            }
            // A bulk operation skips this notice to the main window for each element.
            if (!BulkOperationRunning)
                Services().MainWindow().NewParameters(E);
        }
        SetElementState(stDisplay);
        StatisticsServices().Update();
        refreshData(E);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error forgetting ") + db->ElementDescription(E), e);
    }
}

void TElWind::MIForgetClick()
{
    ForgetCurrentElement(true, true);
    RestoreCancelledMode();
}

// Dismisses any element, not just the shown one. False covers an element already dismissed, a
// refusal by the learner and a failure, so a caller that must tell them apart has to check
// beforehand, as MIDismissClick does.
bool TElWind::DismissElement(int ElementNo, bool Confirm)
{
    TDatabase *db = OpenCollection();
    if (!db || ElementNo == 0)
        return false;
    try {
        if (db->IsDismissed(ElementNo))
            return false;
        if (Confirm && !Services().MainWindow().IsSimplified()
            && AskYesNo(QStringLiteral("Ignore this element in learning?\r\n\r\n") + db->ElementDescription(ElementNo))
                   != mrYes)
            return false;
        if (!db->DismissElement(ElementNo))
            return false;
        // The repetition data belong to the shown element, so dismissing another one must leave
        // them alone.
        if (ElementNo == FTheElement)
            ClearRepetitionData();
        Services().MainWindow().NewParameters(ElementNo);
        // The warning comes after the dismissal and does not undo it. It appears only at the
        // professional level, and only when the dismissal was to be confirmed.
        if (Confirm && QuorvalenLevel() == levProfessional && !db->HasChildren(ElementNo))
            InfoMsg(QStringLiteral("Warning! Dismissing childless element"));
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error dismissing element ") + db->ElementDescription(ElementNo), e);
        return false;
    }
}

bool TElWind::DismissCurrentTask()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    try {
        int task = 0, tasklist = 0;
        // Fills in the task and its tasklist, which DismissTask needs to find the entry.
        db->GetTaskData(FTheElement, task, tasklist);
        if (AskYesNo(QStringLiteral("Do you want to remove the task from the tasklist?")) != mrYes)
            return false;
        db->DismissTask(FTheElement, tasklist, task);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error dismissing task: ") + FForm->windowTitle(), e);
        return false;
    }
}

// Dismisses the shown element after clearing its read-point and leaving any question state. Tasks
// take their own way through DismissCurrentTask with its own question; other elements go on to
// DismissElement, which asks for confirmation.
bool TElWind::DismissCurrentElement()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return false;
    try {
        SleepServices().RegisterTimelineActivity();
        // A dismissed article is not read on: its read-point goes.
        if (ComponentData && ComponentData->ElementParameters.ReadPointComponent() != 0) {
            ComponentData->ClearReadPoint();
            // The read-point is stored with the element, so clearing it has to be flagged as a
            // change to the element.
            SetModified(ModifyFlags(modSource));
        }
        SetElementState(stDisplay);
        if (db->GetElementType(FTheElement) == etTask)
            return DismissCurrentTask();
        // Reached only for elements that are not tasks. The reset comes before the confirmation,
        // so it holds even if the learner then answers No.
        ResetRepetitionData(false);
        return DismissElement(FTheElement, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error dismissing ") + db->ElementDescription(FTheElement), e);
        return true;
    }
}

void TElWind::MIDismissClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    // DismissElement would return false here without a word, so the learner is told first.
    if (db->IsDismissed(FTheElement)) {
        InfoMsg(QStringLiteral("Element has already been dismissed\r\n") + db->ElementDescription(FTheElement));
        return;
    }
    DismissCurrentElement();
    RestoreCancelledMode();
}

// Empties the shown element and takes it out of learning. Without children it is deleted; with
// children it stays as their parent and is only dismissed.
void TElWind::ExecuteDone()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        SleepServices().RegisterTimelineActivity();
        const int E = FTheElement;
        // Read before anything is removed, because the answer decides both the deletion and the
        // dismissal that follows.
        const bool children = db->HasChildren(E);
        DeleteAllComponents();
        if (!children)
            DeleteCurrentElement();
        // A childless element gets here only if its deletion did not go through: it is still shown
        // and not marked deleted. It is then dismissed instead.
        if (children || (FTheElement == E && !db->IsDeleted(E)))
            DismissCurrentElement();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing Done"), e);
    }
}

void TElWind::DoneClick()
{
    // No and Cancel have the same effect: nothing is removed and the focus goes back to the
    // element.
    if (AskYesNoCancel(QStringLiteral("Do you want to remove all element contents from the collection?")) == mrYes)
        ExecuteDone();
    else
        SetDefaultFocus();
}

// ---- Rescheduling ----

void TElWind::ScheduleInInterval(int Interval)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    // The interval counts from today, not from the last repetition: on day 1000, an interval of 30
    // gives day 1030, and 0 gives today.
    const int day = db->Today() + Interval;
    // Checked before the schedule is touched, so a day outside 0 to 65535 leaves the element as it
    // was. The exception is left to the caller.
    if (day < 0 || day > 65535)
        throw ERangeError(QStringLiteral("Repetition day %1 out of range").arg(day));
    db->RescheduleElement(FTheElement, day);
    db->SaveOutstanding();
    Services().MainWindow().NewParameters(FTheElement);
}

// Moves the next repetition to Interval days from today without counting a repetition. An Interval
// of -1 asks the learner; other values are used as they are, such as the 0 from MILaterTodayClick.
void TElWind::JumpIntervalExt(int Interval, bool CorrectPriority)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        TItemInfo record;
        db->GetItemInfo(FTheElement, record);
        if (Interval == -1) {
            // Proposes the days left until the planned repetition. Last repeated on day 100 with
            // interval 30, an element on day 110 gets 20; on day 140 it is overdue, the result is
            // -10, and 1 is proposed.
            Interval = record.EStatus == esMemorized
                           ? std::max(1, record.LastRepetition + record.Interval - db->Today())
                           : DispersedFirstInterval(0.7);
            if (!GetIntervalFromUser(Interval, TMinLimit(1), TMaxLimit(43800)))
                return;
        }
        // Taken from the record read before rescheduling, because both corrections below compare
        // the old interval with the new one.
        const int oldInterval = record.Interval;
        ScheduleInInterval(Interval);
        // Only elements other than items have their A-factor fitted to the new interval; an item
        // keeps its own.
        if (record.EType != etItem) {
            double aFactor = record.AF.ToDouble();
            AdjustTopicAFactor(aFactor, oldInterval, Interval, false);
            db->SetAFactor(FTheElement, aFactor);
        }
        if (CorrectPriority)
            ModifyElementPriority(FTheElement, oldInterval, Interval, false, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error rescheduling ") + db->ElementDescription(FTheElement), e);
    }
}

void TElWind::Reschedule()
{
    if (ExecuteUncommittedRepetition(true, false))
        refreshData(FTheElement);
    JumpIntervalExt(-1, true);
    // Runs even if the learner cancelled the interval, since JumpIntervalExt does not report that.
    FinishOrDrill();
}

void TElWind::MIJumpIntervalClick()
{
    Reschedule();
    RestoreCancelledMode();
}

void TElWind::ShiftInOutstanding(int ElementNo)
{
    TDatabase *db = OpenCollection();
    if (!db || !db->Outstanding)
        return;
    if (!db->Outstanding->InQueue(ElementNo)) {
        ErrorMsg(QStringLiteral("Element not in the outstanding queue\r\nCannot shift its outstanding position"));
        return;
    }
    // The proposed position is the last one, so accepting it puts the element off to the end of
    // the queue. Positions count from 1.
    int position = db->Outstanding->Size;
    if (InputInteger(QStringLiteral("Shift to which position in the outstanding queue?"), position,
                     TMaxLimit(db->Outstanding->Size), TMinLimit(1)))
        db->ShiftInOustanding(ElementNo, position);
}

// Puts the element off within today. One already in the outstanding queue is only shifted; one not
// yet repeated today is first scheduled for today and then shifted; one repeated today is refused.
void TElWind::MILaterTodayClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    if (db->Outstanding && db->Outstanding->InQueue(FTheElement)) {
        ShiftInOutstanding(FTheElement);
        // The comparison relies on the order of the states from stQuestion to stNextRepetition. In
        // the middle of learning, the element also leaves the branch being learned and learning
        // begins again in the same mode.
        if (ElementState >= stQuestion && ElementState <= stNextRepetition) {
            db->RemoveFromBranchLearning(FTheElement);
            BeginLearning(LearningMode);
        }
        return;
    }
    TItemInfo record;
    db->GetItemInfo(FTheElement, record);
    if (record.LastRepetition == db->Today()) {
        InfoMsg(QStringLiteral("Element has been reviewed already\r\nUse Ctrl+Shift+D instead (Add to Drill)"));
        return;
    }
    // An interval of 0 schedules the element for today. The priority is left alone, since a delay
    // within the day says nothing about importance.
    JumpIntervalExt(0, false);
    ShiftInOutstanding(FTheElement);
}

// ---- Execute repetition ----

void TElWind::ForceRepetitionExt(int Interval, bool CorrectPriority)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        TItemInfo record;
        db->GetItemInfo(FTheElement, record);
        // A second repetition on the same day is not recorded. The command then only moves the
        // next date.
        if (record.EStatus == esMemorized && record.LastRepetition == db->Today()) {
            JumpIntervalExt(Interval, CorrectPriority);
            return;
        }
        // An item has to be answered and graded first, so it is shown as a question in lmForced
        // mode and nothing is scheduled here. Interval plays no part in this case.
        if (record.EType == etItem) {
            LearningMode = lmForced;
            BringToFront();
            SetElementState(stQuestion);
            return;
        }
        if (Interval == -1) {
            // Proposes the current interval, but at least 1, as a stored 0 would lie below the
            // limit of the dialog.
            Interval = std::max<int>(1, record.Interval);
            if (!GetIntervalFromUser(Interval, TMinLimit(1), TMaxLimit(1825)))
                return;
        }
        db->ForceTopicRepetition(FTheElement, Interval, false);
        ResetRepetitionData(false);
        Services().MainWindow().NewParameters(FTheElement);
        StatisticsServices().RefreshAnalysis();
        StatisticsServices().RefreshWorkloadWindow();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing mid-interval repetition"), e);
    }
}

void TElWind::ForceRepetition()
{
    SkipIntervalQuestion = true;
    // Drops requests for the same command still waiting in the event queue, so that they do not
    // run it again after this call.
    QCoreApplication::removePostedEvents(FForm, QEvent::User + WM_QV_FORCEREPETITION);
    if (ExecuteUncommittedRepetition(true, true))
        refreshData(FTheElement);
    ForceRepetitionExt(-1, true);
}

void TElWind::ForceAndResume()
{
    ForceRepetition();
    RestoreCancelledMode();
}

// ---- Drill, subsets, priority, forgetting index ----

void TElWind::MIDrillClick()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    if (FTheElement == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 at MIDrillClick"));
        return;
    }
    if (db->Drill) {
        // Removed first so that an element already in the drill is added anew and does not keep
        // its old place.
        db->Drill->Remove(FTheElement);
        db->Drill->Add(FTheElement, Unique);
    }
    FlashWindowTimes(FForm, 6, true);
    StatisticsServices().Update();
    refreshData(FTheElement);
}

void TElWind::MIAddToSubsetClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    const QString file = ChooseSubsetTarget();
    // Without a chosen file there is no subset to add to, and nothing is changed.
    if (file.isEmpty())
        return;
    try {
        TQueue subset(file, OnDisk);
        const QString where = QStringLiteral("File: ") + file + QStringLiteral("\r\n") + db->ElementDescription(FTheElement);
        // Checked before Add so that the learner hears of a duplicate, and the file is not written
        // again for nothing.
        if (subset.InQueue(FTheElement)) {
            InfoMsg(QStringLiteral("Element already included!\r\nElements: ") + QString::number(subset.Size)
                    + QStringLiteral("\r\n") + where);
            return;
        }
        subset.Add(FTheElement, Unique);
        // Add changes the queue object; Save then writes it to the file before the new count is
        // reported.
        subset.Save();
        InfoMsg(QString::number(subset.Size) + QStringLiteral(" elements in the subset\r\n") + where);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding to subset"), e);
    }
}

void TElWind::ChangePriority(double Change)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    // The result can be ignored, because the data window is refreshed below in any case.
    ExecuteUncommittedRepetition(true, false);
    db->ChangePriorityBy(FTheElement, Change);
    refreshData(FTheElement);
}

void TElWind::MISetFIClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    TItemInfo record;
    db->GetItemInfo(FTheElement, record);
    int value = record.FI;
    if (!InputInteger(QStringLiteral("New value of the forgetting index"), value, TMaxLimit(20), TMinLimit(0)))
        return;
    // The entry, from 0 to 20, passes through EnteredForgettingIndex first, so the stored value
    // need not be the number typed.
    db->SetForgettingIndex(FTheElement, EnteredForgettingIndex(value));
    refreshData(FTheElement);
}

// Finds the branch for an operation by asking at each level on the way up. Yes runs the operation
// there, No goes on to the parent, and Cancel ends the search.
void TElWind::BranchOperation(const QString &Operation)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    int E = FTheElement;
    // An element without children is no branch, so the search starts at its parent. From a
    // childless element 12 under 5, itself under 1, the questions are about 5 and then 1.
    if (E != 1 && !db->HasChildren(E))
        E = db->GetParent(E);
    while (E != 0) {
        const int answer = AskYesNoCancel(QStringLiteral("Do you want to ") + Operation
                                          + QStringLiteral(" this branch:\r\nBranch=") + db->GetTitle(E)
                                          + QStringLiteral("?"));
        if (answer == mrCancel)
            return;
        if (answer == mrYes) {
            ContentsServices().MakeVisible(E, true);
            ContentsServices().BranchOperation(E, Operation);
            BringToFront();
            return;
        }
        // Element 1 is the last one offered: a No there ends the search without an operation.
        if (E == 1)
            return;
        E = db->GetParent(E);
    }
}

void TElWind::MIResetRepHistClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    if (AskYesNo(QStringLiteral("Delete repetition history for ") + db->ElementDescription(FTheElement)) == mrYes)
        db->ResetRepetitionHistory(FTheElement);
}

void TElWind::MIUndoRepetitionClick()
{
    if (FTheElement != 0)
        UndoLastRepetition(FTheElement);
}

void TElWind::MIEditParamtersClick()
{
    EditElementParameters();
    RestoreCancelledMode();
}

void TElWind::EditPriority()
{
    if (FTheElement == 0)
        return;
    // A waiting grade is committed before the priority is edited, so the repetition is still
    // computed with the old one.
    ExecuteUncommittedRepetition(true, false);
    MemoryServices().EditElementPriority(FTheElement);
}

void TElWind::ShowPath()
{
    ContentsServices().ShowAncestorsWindow(FTheElement);
}

void TElWind::NextRepDateClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    Services().MainWindow().OpenWorkload();
    // Opening the window may not have succeeded, so its presence is checked before a day is
    // selected in it.
    if (StatisticsServices().WorkloadExists())
        StatisticsServices().ViewWorkloadDay(db->GetNextRepetitionDayNo(FTheElement));
}

// ---- The statistics of the shown element ----

void TElWind::MIShowRepetitionHistoryClick()
{
    if (FTheElement != 0)
        ShowRepetitionHistory();
}

void TElWind::ShowOptimumScheduleClick(int Mode)
{
    if (FTheElement != 0)
        ShowOptimumSchedule(FTheElement, Mode);
}

void TElWind::MIRepetitionsSimulationClick()
{
    if (FTheElement != 0)
        ShowRepetitionSimulator(FForm);
}

void TElWind::MIDifficultyAnalysisClick()
{
    if (FTheElement == 0)
        return;
    try {
        double s0 = 0;
        int count = 0;
        GetItemDifficulty(FTheElement, s0, count);
        DifficultyAnalysis();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write the difficulty analysis"), e);
    }
}

void TElWind::MIMemoryStatusClick()
{
    if (FTheElement != 0)
        StatisticsServices().ShowMemoryStatus(FTheElement);
}

// ---- The collection's schedule ----

void TElWind::MIWorkloadClick()
{
    Services().MainWindow().OpenWorkload();
}

void TElWind::MIOutstandingClick()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    // Brings OldestLastDay up to date first, because the next line reads it as the first day of
    // the range, which runs up to today.
    db->UpdateOldestDay();
    Services().MainWindow().BrowseOutstandingDays(db->DataRecord.OldestLastDay, db->Today(), dmAll);
}

void TElWind::MIMercyClick()
{
    // This works on the collection's outstanding elements, so an open collection is enough and no
    // element needs to be shown.
    if (OpenCollection())
        MemoryServices().ShowMercyRescheduling(mmOutstanding, nullptr);
}
