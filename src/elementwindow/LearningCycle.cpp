// The learning cycle of the element window: Learn takes the next element of
// the learning mode, shows its question, the answer, takes a grade whose
// outcome is projected but not written, and Next commits the repetition once
// and goes on. ExecuteUncommittedRepetition is the one commit path for every
// operation that leaves or changes the shown element.
#include "memory/analysis/AlgorithmComparison.h"
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "database/seams/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ElementSets.h"
#include "database/elements/ItemInfo.h"
#include "database/learning/BranchLearning.h"
#include "database/learning/TopicInterval.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/LearningRules.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "database/seams/MemoryServices.h"
#include "memory/model/NewInterval.h"
#include "memory/history/RepetitionHistory.h"
#include "platform/widgets/ThemeIcons.h"
#include "database/seams/SleepServices.h"
#include "database/seams/StatisticsServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// The leech postponement in days (8..300, set in the leech manager).
int LeechPostponement = 50;

namespace {

QString interfaceText(int index)
{
    return LearningInterfaceText(index);
}

bool isItem(TDatabase &db, int element)
{
    return db.GetElementType(element) == etItem;
}

// A queue that was not created counts as empty, so callers need no null test of their own.
bool inQueue(const std::unique_ptr<TQueue> &queue, int element)
{
    return queue && queue->InQueue(element);
}

// A repetition timed by the stopwatch counts at most a minute.
double timedRepetition()
{
    // The stopwatch value is a fraction of a day, so the cap of 1/1440 is one minute. Ninety
    // seconds, about 0.00104, comes back as about 0.00069, and a negative reading becomes 0.
    return std::clamp(Services().MainWindow().LastRepetitionTime(), 0.0, 1.0 / (24 * 60));
}

} // namespace

// ---- Buttons ----

void TElWind::LearnClick()
{
    // The comparison relies on the order of the display states: whatever sorts below stUnused1
    // starts learning, and the named states each go one step on. A click while grading gives no
    // grade; it only applies the grading state again.
    if (ElementState < stUnused1)
        BeginLearning(LearningMode);
    else if (ElementState == stQuestion)
        ShowAnswerClick();
    else if (ElementState == stGrading)
        SetElementState(stGrading);
    else if (ElementState == stNextRepetition)
        NextRepetitionClick();
}

void TElWind::ShowAnswerClick()
{
    SetElementState(stGrading);
    StatisticsServices().Update();
}

// Takes grades 0 to 5 for the shown element and moves to stNextRepetition. Nothing reaches the
// item's record here; that waits for ExecuteRepetition.
void TElWind::Grade(int G)
{
    if (FTheElement == 0 || G < 0 || G > 5)
        return;
    // The grade has to be stored before the state changes, because SetElementState reads
    // RecentGrade to project the outcome.
    RecentGrade = uint8_t(G);
    SetElementState(stNextRepetition);
}

// ExecuteRepetition ends in stDisplay, so the call to ExecuteUncommittedRepetition inside
// LearnNextElement finds nothing left to commit and the repetition counts once.
void TElWind::NextRepetitionClick()
{
    ExecuteRepetition(true);
    LearnNextElement();
}

// Goes back one step: a projected grade to grading, grading to the question, anything else to
// plain display. Cancelling at the question here keeps LearningMode, whereas CancelLastStep ends
// the mode or enters the final drill.
void TElWind::CancelLearningClick()
{
    switch (ElementState) {
    case stGrading:
        SetElementState(stQuestion);
        break;
    case stNextRepetition:
        CancelGrade();
        break;
    default:
        SetElementState(stDisplay);
        break;
    }
}

// ---- Starting and going on ----

namespace {

// An interrupted random test or subset learning taken up again; true when a
// resumed mode took over.
bool resumeInterruptedLearning(TElWind &w, TDatabase &db)
{
    // Neural review and the designer's test are asked for explicitly, so no older mode may take
    // their place.
    if (w.LearningMode == lmNeural || w.LearningMode == lmDesignerTest)
        return false;
    try {
        // The random test is offered before the subset. Yes takes it up, No discards its list, and
        // Cancel keeps the list for another time and goes on to the subset check below.
        if (db.RandomTestItems) {
            const int answer = AskYesNoCancel(QStringLiteral("Resume random test?"));
            if (answer == mrYes) {
                w.GoRandomTest();
                return true;
            }
            if (answer == mrNo)
                db.KillRandomTest();
        }
        const TSettingsInForce &s = SettingsInForce;
        const bool remembered = !s.SubsetFile.isEmpty()
                                && (s.LearningMode == lmSubset || s.LearningMode == lmForceSubset
                                    || s.LearningMode == lmForceTopics);
        // Without a file name and one of the three subset modes in the settings there is nothing
        // to resume, so what is left of subset learning is freed.
        if (!remembered) {
            db.FreeSubsetLearning();
            return false;
        }
        int answer = mrYes;
        // The question is asked only if the remembered mode differs from the one being started;
        // otherwise the answer stays mrYes and the subset goes on silently. BeginLearning sets
        // LearningMode before the call for this comparison.
        if (s.LearningMode != w.LearningMode) {
            const QString kind = s.LearningMode == lmForceSubset   ? QStringLiteral("material review")
                                 : s.LearningMode == lmForceTopics ? QStringLiteral("topic review")
                                                                   : QStringLiteral("subset learning");
            answer = AskYesNoCancel(QStringLiteral("Resume ") + kind + QStringLiteral("?\r\nSubset: ") + s.SubsetTitle
                                    + QStringLiteral("\r\nDate: ") + s.SubsetDate);
        }
        // These entry points set the mode and call LearnNextElement directly. They do not pass
        // through BeginLearning, so the resume question cannot come up again from here.
        if (answer == mrYes) {
            switch (s.LearningMode) {
            case lmForceSubset:
                w.ForceSubset();
                break;
            case lmForceTopics:
                w.ForceTopics();
                break;
            default:
                w.LearnSubset();
                break;
            }
            return true;
        }
        // Cancel differs from No: the remembered subset stays, and the caller begins the mode that
        // was asked for. An exception also ends in false, so learning still starts.
        if (answer == mrNo)
            db.FreeSubsetLearning();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot resume subset learning"), e);
    }
    return false;
}

// Offers a neural queue that still holds elements. Yes only switches LearningMode, which
// BeginLearning reads afterwards; any other answer, Cancel included, frees the queue.
void resumeNeuralReview(TElWind &w)
{
    TMemoryServices &memory = MemoryServices();
    if (!memory.NeuralQueue() || w.LearningMode == lmNeural || memory.NeuralQueueSize() == 0)
        return;
    if (AskYesNoCancel(QStringLiteral("Resume neural review?")) == mrYes) {
        w.LearningMode = lmNeural;
    } else {
        memory.FreeNeuralQueue();
        StatisticsServices().Update();
    }
}

} // namespace

// Starts learning in Mode, after giving an interrupted random test, subset or neural review the
// chance to take over. Does nothing without an open collection or in a template viewer.
void TElWind::BeginLearning(TLearningMode Mode)
{
    TDatabase *db = OpenCollection();
    if (!db || FTemplateViewer)
        return;
    LearningMode = Mode;
    if (resumeInterruptedLearning(*this, *db))
        return;
    // The resume attempt may have left another value in LearningMode, so it is set again from
    // Mode. lmNone becomes standard learning only now, because the comparison above has to see the
    // mode as it was requested.
    LearningMode = Mode == lmNone ? lmStandard : Mode;
    resumeNeuralReview(*this);
    // Read again because resumeNeuralReview may have switched to lmNeural.
    TLearningMode mode = LearningMode;
    if (db->AnythingToLearn(mode)) {
        BringToFront();
        LearnNextElement();
    } else {
        NoMoreItems();
    }
    StatisticsServices().Update();
}

void TElWind::NoMoreItems()
{
    InfoMsg(interfaceText(41));
}

// Answers whether to go into the pending queue. An empty or absent queue and an error give mrNo,
// so mrCancel can come only from the dialog.
int TElWind::GoPending()
{
    try {
        TDatabase *db = OpenCollection();
        if (!db)
            return mrNo;
        // Subset learning has a pending queue of its own; the other modes use the collection's.
        const TQueue *pending = LearningMode == lmSubset ? SubsetLearning.SubsetPending.get() : db->Pending.get();
        if (!pending || pending->Size == 0)
            return mrNo;
        QString suffix;
        if (LearningMode == lmSubset)
            suffix = SettingsInForce.BranchRoot > 0
                         ? QStringLiteral("\r\nBranch: ") + db->ElementDescription(SettingsInForce.BranchRoot)
                         : QStringLiteral("\r\nSubset: ") + SettingsInForce.SubsetTitle;
        // Beginners and collections with few memorized elements go in without a question: at 100
        // memorized the result is mrYes at once, at 101 the user is asked.
        if (QuorvalenLevel() != levBeginner && db->DataRecord.MemorizedCount > 100)
            return AskYesNoCancel(interfaceText(39) + suffix);
        return mrYes;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error entering pending review"), e);
        return mrNo;
    }
}

// Tries to switch to the final drill. On false the mode is left at lmNone, whatever it was before,
// so a caller that needs the old mode has to read it before the call.
bool TElWind::GoFinalDrill()
{
    TDatabase *db = OpenCollection();
    LearningMode = lmNone;
    if (!db || !db->Drill || db->Drill->Size == 0)
        return false;
    if (QuorvalenLevel() != levBeginner && db->DataRecord.MemorizedCount > 100
        && AskYesNoCancel(interfaceText(40)) != mrYes)
        return false;
    LearningMode = lmDrill;
    // The drill is shuffled once and the flag remembers it; without the flag each new entry would
    // change the order again.
    if (SettingsInForce.RandomizeDrill && !db->DrillRandomized) {
        db->Drill->Randomize();
        db->DrillRandomized = true;
    }
    return true;
}

// Picks the next element of standard, pending or drill learning and moves LearningMode along as
// stages run out: outstanding, final drill, pending, then the drill once more. LearnNextElement
// takes 0 as the end of learning.
int TElWind::GetFirstToRepeat()
{
    int E = 0;
    try {
        TDatabase *db = OpenCollection();
        if (!db)
            return 0;
        if (LearningMode == lmStandard && db->Outstanding) {
            while (db->Outstanding->Size > 0) {
                E = db->Outstanding->First();
                if (E != 0)
                    return E;
                // Queue positions count from 1. A zero entry at the head has to go, or the loop
                // would meet it again without end.
                db->Outstanding->RemoveAt(1);
            }
        }
        // If the drill is empty or declined, GoFinalDrill leaves lmNone behind; the lambda below
        // then returns 0 and control falls through to the pending queue.
        if (LearningMode != lmPending && LearningMode != lmDrill && GoFinalDrill())
            LearningMode = lmDrill;
        // The head of the final drill; a deleted one is reported and dropped.
        bool deletedHead = false;
        // The lambda returns 0 both for no drill and for a deleted head; deletedHead tells the two
        // apart for the caller.
        auto drillHead = [&] {
            if (LearningMode != lmDrill || !db->Drill || db->Drill->Size == 0)
                return 0;
            const int head = db->Drill->First();
            if (db->IsDeleted(head)) {
                ErrorMsg(QStringLiteral("Deleted item in the final drill\r\n") + db->ElementDescription(head));
                db->Drill->Remove(head);
                deletedHead = true;
                return 0;
            }
            return head;
        };
        E = drillHead();
        // After a deleted head the method returns 0 at once instead of offering the pending queue.
        if (E != 0 || deletedHead)
            return E;
        if (LearningMode != lmPending && db->Pending && db->Pending->Size > 0) {
            const int answer = GoPending();
            // E is still 0 here, so Cancel ends learning. With No the mode is not switched to
            // lmPending, and the checks below are passed over with the same result.
            if (answer == mrCancel)
                return E;
            if (answer == mrYes)
                LearningMode = lmPending;
        }
        // The new material is done: the items failed on the way wait in the
        // final drill, which follows at once.
        if (LearningMode == lmPending && (!db->Pending || db->Pending->Size == 0)) {
            // The mode is set directly, without GoFinalDrill, so this passage from pending to
            // drill asks no question and does not shuffle.
            LearningMode = lmDrill;
            return drillHead();
        }
        if (LearningMode == lmPending) {
            E = db->Pending->First();
            if (db->IsDeleted(E)) {
                ErrorMsgDataLoss(QStringLiteral("Deleted item in the pending queue\r\n") + db->ElementDescription(E));
                db->Pending->Remove(E);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get the next element for review"), e);
    }
    return E;
}

namespace {

// With a test list, draws an entry at random and takes it out, so the list shrinks to empty and
// then yields 0. Without a list, any element of the collection may come and the test has no end of
// its own.
int randomTestElement(TElWind &w, TDatabase &db)
{
    if (db.RandomTestItems) {
        const int E = db.RandomTestItems->Items.Size > 0 ? db.RandomTestItems->Items.RandomPickRemove() : 0;
        StatisticsServices().Update();
        return E;
    }
    return db.GetRandomElement(w.TheElement());
}

void endRandomTest(TElWind &w, TDatabase &db)
{
    InfoMsg(QStringLiteral("OK"));
    // Cancelling frees the subset only when LearningMode is one of the subset modes, so the subset
    // is freed explicitly on the next line as well.
    w.CancelTheLearningMode(true);
    db.FreeSubsetLearning();
    w.SetElementState(stDisplay);
}

int nextNeuralElement(int after)
{
    return MemoryServices().PickNextNeuralElement(after);
}

} // namespace

// Looks for a web component, numbered from 1, whose source still shows the video prompt.
// LearnNextElement refuses to go on while there is one. An error counts as no prompt.
bool TElWind::YouTubePromptOpen()
{
    try {
        for (int i = 1; i <= ComponentNo(); ++i)
            if (auto *web = qobject_cast<TWeb *>(Object(i)); web && web->IsYouTube
                && VideoPromptShown(web->SourceText(true)))
                return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot verify YouTube open dialog variable"), e);
    }
    return false;
}

// Chooses the next element according to LearningMode and hands it to ShowForLearning. In each mode
// that runs out of elements the display state is restored and the mode cancelled.
void TElWind::LearnNextElement()
{
    TDatabase *db = OpenCollection();
    if (!db || FTemplateViewer || YouTubePromptOpen())
        return;
    NoReadPoint = false;
    THourglassScope busy(*this);
    SkipIntervalQuestion = false;
    // With TopicsToo false, a graded item that is still uncommitted is written, while a topic
    // waiting in stNextRepetition only returns to display and gets no repetition.
    // NextRepetitionClick has committed its topic before it comes here.
    ExecuteUncommittedRepetition(false, false);
    int E = 0;
    switch (LearningMode) {
    case lmNone:
        SetElementState(stDisplay);
        return;
    case lmStandard:
    case lmPending:
    case lmDrill:
        E = GetFirstToRepeat();
        // GetFirstToRepeat may have changed LearningMode on the way, so the mode cancelled here
        // can differ from the one that led into this case.
        if (E == 0) {
            CancelTheLearningMode(true);
            SetElementState(stDisplay);
            UpdateElementData(FTheElement);
            NoMoreItems();
            return;
        }
        break;
    // These modes cover a single element, so there is no successor to look for and the mode simply
    // ends.
    case lmForced:
    case lmDesignerTest:
        SetElementState(stDisplay);
        CancelTheLearningMode(false);
        return;
    case lmNeural:
        // The shown element is passed along, so the choice is made relative to it.
        E = nextNeuralElement(FTheElement);
        if (E == 0) {
            InfoMsg(QStringLiteral("No more elements in the neural queue"));
            SetElementState(stDisplay);
            CancelTheLearningMode(true);
            return;
        }
        break;
    case lmSubset:
    case lmForceSubset:
    case lmForceTopics:
        E = db->GetNextSubsetRepetition();
        if (E == 0) {
            SetElementState(stDisplay);
            CancelTheLearningMode(true);
            return;
        }
        break;
    case lmRandomTest:
        E = randomTestElement(*this, *db);
        if (E == 0) {
            endRandomTest(*this, *db);
            return;
        }
        break;
    }
    ShowForLearning(E);
}

// Shows E as the next step of learning. An item begins with its question; a topic has no question
// to grade and goes straight to stNextRepetition, where its new interval is projected.
void TElWind::ShowForLearning(int E)
{
    TDatabase *db = OpenCollection();
    if (!db || E == 0)
        return;
    ExecuteUncommittedRepetition(true, false);
    // A value outside 0 to 5 stands for no grade yet. ExecuteUncommittedRepetition refuses to
    // commit an item that still carries it.
    RecentGrade = 11;
    NewElementStatePush(E, isItem(*db, E) ? stQuestion : stNextRepetition, FTheElement);
}

// ---- States ----

void TElWind::SetElementState(TDisplayState State)
{
    TDatabase *db = OpenCollection();
    // Kept so that the current component can be put back once all components have been switched.
    const uint8_t current = TheCurrentComponent;
    try {
        {
            // The lock covers the projection, the components and the buttons. Its block ends
            // before the leech check and the focus change, which therefore run unlocked.
            TUpdateLockScope lock(*this);
            if (State == stNextRepetition && db && FTheElement != 0 && !FTemplateViewer) {
                try {
                    if (isItem(*db, FTheElement)) {
                        FForm->CancelShowAnswer->setToolTip(QStringLiteral("Cancel the just provided grade (Alt+G)"));
                        // In modes that record nothing the algorithm is not run and no feedback is
                        // given; only the drill projection below still applies.
                        const bool noRecord = RecordsNothing(LearningMode);
                        // Outcomes first: the element data window previews them.
                        if (!noRecord)
                            db->AlgorithmOutcomes(FTheElement, RecentGrade, OptimizationData);
                        // Marks that projected figures are on show, so that ResetRepetitionData
                        // knows it has something to clear.
                        RepetitionDataDisplayed = true;
                        // Projects what ExecuteRepetition will do to the drill: grade 4 or 5 takes
                        // an item out, grade 3 or lower puts it in unless the drill is skipped.
                        // Grade 3 on an item already in the drill changes nothing, since it is
                        // removed and added again. The two places have to agree.
                        const bool inDrill = inQueue(db->Drill, FTheElement);
                        if (RecentGrade >= 4 && RecentGrade <= 5 && inDrill)
                            db->dDrill = -1;
                        else if (RecentGrade < 4 && !SettingsInForce.SkipDrill && !inDrill)
                            db->dDrill = 1;
                        if (!noRecord) {
                            const TItemOptimizationData &D = OptimizationData;
                            // A first repetition moves the item from pending to memorized. It has
                            // no earlier interval, so the changes in burden and lapses apply only
                            // to the other branch.
                            if (D.Repetitions == 0) {
                                db->dItemMemorized = 1;
                                db->dPending = -1;
                                db->dMaxOutstanding = 1;
                            } else {
                                // Only an item that was due leaves the outstanding count. With the
                                // last repetition on day 100 and an interval of 10, it counts from
                                // day 110 on; a repetition on day 109 is early and changes
                                // nothing.
                                if (db->Today() >= D.LastRepetition + D.OldInterval)
                                    db->dIOutstanding = -1;
                                db->dFI = db->GetFIChange(RecentGrade >= 3);
                                db->dItemBurden =
                                    db->GetBurdenChange(uint16_t(D.OldInterval), uint16_t(D.NewInterval));
                                // Only grades 0 to 2 are lapses. Grade 3 passes here and yet sends
                                // the item to the drill.
                                db->dLapses = RecentGrade <= 2 ? 1 : 0;
                                db->dReps = 1;
                                db->dAL = db->GetLapsesChange(D.Lapses, D.NewLapses);
                            }
                        }
                        StatisticsServices().Update();
                        if (!noRecord) {
                            if (TElDataWind *data = ElDataWind())
                                data->ShowItemRepetitionData(OptimizationData);
                            GiveRepetitionFeedback();
                        }
                    } else {
                        // A topic has no grade. The value 10 lies outside the range of success,
                        // and the check for grades above 5 in ExecuteUncommittedRepetition
                        // concerns items only.
                        RecentGrade = 10;
                        FForm->CancelShowAnswer->setText(interfaceText(26));
                        FForm->CancelShowAnswer->setToolTip(QStringLiteral("Cancel current topic review (Alt+G)"));
                        TItemInfo record;
                        db->GetItemInfo(FTheElement, record);
                        RepetitionDataDisplayed = true;
                        if (inQueue(db->Drill, FTheElement))
                            db->dDrill = -1;
                        // The interval is computed for preview and statistics only.
                        // ExecuteRepetition reads the record afresh and passes -1 instead of this
                        // value.
                        const uint16_t interval = ComputeTopicInterval(record, LearningMode);
                        if (!RecordsNothing(LearningMode)) {
                            if (record.Repetitions == 0) {
                                db->dPending = -1;
                                db->dMaxOutstanding = 1;
                            } else {
                                if (db->Today() >= record.LastRepetition + record.Interval)
                                    db->dTOutstanding = -1;
                                db->dTopicBurden = db->GetBurdenChange(record.Interval, interval);
                            }
                        }
                        StatisticsServices().Update();
                        if (TElDataWind *data = ElDataWind())
                            data->ShowTopicRepetitionData(interval);
                    }
                } catch (const std::exception &e) {
                    ErrorMsgExc(QStringLiteral("Cannot set learning state"), e);
                }
            }
            // Leaving stNextRepetition, or entering any other state, drops the projected figures.
            // A commit therefore has to use them before it changes the state.
            if (State != stNextRepetition)
                ResetRepetitionData(true);
            const bool numberTags = Services().MainWindow().NumberButtonDown();
            // Components already in the wanted state are left alone, unless number tags are being
            // toggled, when all of them must be redone.
            for (int i = 1; i <= ComponentNo(); ++i)
                if (numberTags || ComponentData->GetState(i) != State || !IsObjectAllocated(i))
                    SetState(i, State);
            if (numberTags) {
                // The number button works for one pass: it is released here, and the caption is
                // rebuilt from the element's title.
                Services().MainWindow().ReleaseNumberButton();
                if (db && FTheElement != 0)
                    SetWindowCaption(db->GetTitleExt(FTheElement, true, false));
            }
            if (!FTemplateViewer) {
                // The timer runs while the question shows; revealing the answer or any other state
                // stops it. A template viewer leaves it untouched.
                if (State == stQuestion)
                    Services().MainWindow().TimerOn(false);
                else
                    Services().MainWindow().TimerOff();
            }
            // Set only after the components have been switched, and before the buttons, because
            // UpdateLearnButtons reads ElementState to choose their look.
            ElementState = State;
            UpdateLearnButtons();
        }
        // Leeches are looked for when the question appears. Forget and Postpone set LeechMode to 0
        // for a moment to show the question without entering this handling again.
        if (State == stQuestion && db && FTheElement != 0 && !FTemplateViewer
            && db->IsLeech(FTheElement, SettingsInForce.HuntSemiLeeches))
            HandleLeech();
        TheCurrentComponent = current;
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set element display mode"), e);
    }
}

// Zeroes the projected changes that SetElementState stored in the database object; nothing already
// committed is undone. The data window and the statistics are touched only if a projection was on
// show.
void TElWind::ResetRepetitionData(bool UpdateStats)
{
    try {
        if (TDatabase *db = Database()) {
            db->dItemMemorized = db->dPending = db->dIOutstanding = db->dTOutstanding = db->dMaxOutstanding =
                db->dDrill = 0;
            db->dFI = db->dItemBurden = db->dTopicBurden = db->dAL = 0;
            db->dLapses = db->dReps = 0;
        }
        if (RepetitionDataDisplayed) {
            // Lowered before clearing, so a second call finds nothing more to clear.
            RepetitionDataDisplayed = false;
            ClearRepetitionData();
            if (UpdateStats)
                StatisticsServices().Update();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error resetting repetition data"), e);
    }
}

// ---- Feedback ----

void TElWind::GiveRepetitionFeedback()
{
    try {
        FlashFeedback(1);
        // The sound and the longer flash are posted rather than called, because this runs inside
        // SetElementState, before ElementState has its new value.
        post(WM_QV_REPETITIONFEEDBACK, 0, FTheElement);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating repetition feedback"), e);
    }
}

void TElWind::FlashFeedback(int N)
{
    // Sound mode 0 turns flashing off during learning, but with no learning mode the window
    // flashes all the same. Grades outside 3 to 5, including the values 10 and 11, flash as
    // failure.
    if (SettingsInForce.SoundMode != 0 || LearningMode == lmNone)
        FlashWindowTimes(FForm, N, RecentGrade >= 3 && RecentGrade <= 5);
}

void TElWind::RepetitionFeedback()
{
    const bool success = RecentGrade >= 3 && RecentGrade <= 5;
    if (SettingsInForce.SoundMode == 1) {
        LearningFeedback().Beep(!success);
    } else if (SettingsInForce.SoundMode == 2) {
        // Players are stopped first so that the feedback sound does not mix with the element's own
        // media.
        StopPlayers();
        Services().MainWindow().PlaySound(success ? SettingsInForce.SuccessSound : SettingsInForce.FailureSound);
    }
    FlashFeedback(7);
    ContinueScriptAfterGrade();
}

// ---- Committing ----

void TElWind::ExecuteRepetition(bool TopicsToo)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        THourglassScope busy(*this);
        SetComponentDisplayState();
        // Has to come before ResetRepetitionData, which sets dMaxOutstanding back to 0.
        DayFigures.MaxOutstanding += db->dMaxOutstanding;
        const bool item = isItem(*db, FTheElement);
        if (item) {
            try {
                if (!RecordsNothing(LearningMode)) {
                    // The comparison has its own handler so that a failure there is reported but
                    // does not keep the repetition from being committed.
                    try {
                        // A predicted retrievability of zero, or nearly so, gives nothing to
                        // compare and is left out.
                        if (OptimizationData.PredictedR > 0.00000001)
                            UpdateAlgorithmComparison(OptimizationData);
                        if (ConfirmsDivergentIntervals(LearningMode))
                            ConfirmDivergentInterval(OptimizationData);
                    } catch (const std::exception &e) {
                        ErrorMsgExc(QStringLiteral("Cannot compare QV16 and QV17 intervals"), e);
                    }
                    // Commits the very outcome computed when the grade was given, so what was
                    // previewed is the basis of what is stored.
                    db->CommitItemOptimizationData(FTheElement, OptimizationData, false);
                }
                // The item is taken out first and added back only after grade 3 or lower, so it
                // cannot stand in the drill twice. This runs even in modes that record nothing;
                // the designer's test may remove an item but does not add one.
                if (db->Drill) {
                    db->Drill->Remove(FTheElement);
                    if (RecentGrade <= 3 && !SettingsInForce.SkipDrill && LearningMode != lmDesignerTest)
                        db->Drill->Add(FTheElement, Unique);
                }
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error executing item repetition"), e);
            }
        } else if (TopicsToo) {
            if (!RecordsNothing(LearningMode)) {
                TItemInfo record;
                db->GetItemInfo(FTheElement, record);
                db->CommitTopicRepetition(FTheElement, -1, record, false);
            }
            if (db->Drill)
                db->Drill->Remove(FTheElement);
        }
        MemoryServices().RemoveFromNeuralQueue(FTheElement);
        // No statistics update is asked for here; for a counted item it follows once the counters
        // are raised.
        ResetRepetitionData(false);
        if (item && CountsRepetitionTime(LearningMode)) {
            try {
                AddRepetitionToCounters(db->DataRecord, timedRepetition());
                StatisticsServices().Update();
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error updating repetition counters"), e);
            }
        }
        Services().MainWindow().NewParameters(FTheElement);
        StatisticsServices().RefreshAnalysis();
        StatisticsServices().RefreshWorkloadWindow();
        SleepServices().RegisterTimelineActivity();
        // The state changes last: this resets the projection and marks the repetition as done, so
        // that a later ExecuteUncommittedRepetition does not commit it again.
        SetElementState(stDisplay);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing repetition"), e);
    }
}

// Commits only from stNextRepetition, so it may be called freely before any operation on the shown
// element. The result tells whether a repetition was carried out; false also covers a refused
// grade, a template viewer and no element.
bool TElWind::ExecuteUncommittedRepetition(bool TopicsToo, bool ForceDisplayState)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0 || FTemplateViewer)
        return false;
    bool executed = false;
    try {
        if (ElementState == stNextRepetition) {
            // Catches an item that reached this state without a real grade, such as the 11 set by
            // ShowForLearning. The return leaves the state as it is.
            if (isItem(*db, FTheElement) && RecentGrade > 5) {
                ErrorMsg(QStringLiteral("Cannot commit item repetition with the grade: ") + GradeToText(RecentGrade));
                return false;
            }
            executed = true;
            ExecuteRepetition(TopicsToo);
            // ExecuteRepetition reports its exceptions itself and may then stop short of
            // stDisplay; forcing the state keeps the same repetition from being tried again.
            if (ElementState != stDisplay)
                SetElementState(stDisplay);
        }
        // On request, a question or an open grading is abandoned too, without a commit.
        if (ForceDisplayState && ElementState != stDisplay)
            SetElementState(stDisplay);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing uncommitted repetition"), e);
    }
    return executed;
}

// ---- Cancelling and stopping ----

void TElWind::CancelGrade()
{
    // An item returns to grading, and that state change discards its projection. A topic has no
    // grading step and returns to plain display.
    TDatabase *db = OpenCollection();
    if (db && FTheElement != 0 && isItem(*db, FTheElement)) {
        SetElementState(stGrading);
        ResetRepetitionData(true);
    } else {
        SetElementState(stDisplay);
    }
}

// Takes back one step and returns whether there was one. At the question there is no earlier step,
// so learning ends or passes to the final drill.
bool TElWind::CancelLastStep()
{
    switch (ElementState) {
    case stQuestion:
        FinishOrDrill();
        return true;
    case stGrading:
        SetElementState(stQuestion);
        return true;
    case stNextRepetition:
        CancelGrade();
        return true;
    default:
        return false;
    }
}

bool TElWind::StopLearning()
{
    // Noted first, because both branches change ElementState. The test relies on the learning
    // states sorting after stDisplay.
    const bool learning = ElementState > stDisplay;
    if (ElementState == stNextRepetition) {
        // A grade already given is kept: stopping commits it and may then offer the final drill. A
        // question or an open grading is dropped without a record.
        ExecuteRepetition(true);
        FinishOrDrill();
    } else {
        CancelTheLearningMode(false);
        SetElementState(stDisplay);
    }
    return learning;
}

bool TElWind::EscapeLearning()
{
    if (ElementState == stQuestion || ElementState == stGrading)
        return CancelLastStep();
    // Leaving a learning mode is a step of its own: the same press of Esc
    // does not go on to show another element.
    const bool learning = LearningMode != lmNone;
    // StopLearning stands first so that it runs in either case. The mode was noted beforehand
    // because stopping clears it, and a press that only left a mode still counts as handled.
    return StopLearning() || learning;
}

void TElWind::FinishOrDrill()
{
    UpdateElementData(FTheElement);
    // The mode is tested before GoFinalDrill is called, since that call overwrites it. Only
    // standard and pending learning lead on to the drill.
    if ((LearningMode == lmStandard || LearningMode == lmPending) && GoFinalDrill()) {
        LearnNextElement();
    } else {
        CancelTheLearningMode(false);
        SetElementState(stDisplay);
    }
}

// Ends the current mode and remembers it for RestoreCancelledMode. With freeSubset false a subset
// stays in place, so it can be resumed later; the neural queue is freed in either case.
void TElWind::CancelTheLearningMode(bool freeSubset)
{
    if (freeSubset && (LearningMode == lmSubset || LearningMode == lmForceSubset || LearningMode == lmForceTopics))
        if (TDatabase *db = OpenCollection())
            db->FreeSubsetLearning();
    MemoryServices().FreeNeuralQueue();
    // The order matters: once LearningMode is cleared, the mode to remember is gone.
    LastCancelledLearningMode = LearningMode;
    LearningMode = lmNone;
}

void TElWind::RestoreCancelledMode()
{
    // Restores only if no other mode has begun meanwhile. Standard learning is not brought back.
    if (LearningMode == lmNone && LastCancelledLearningMode != lmStandard)
        LearningMode = LastCancelledLearningMode;
}

// ---- Other entry points ----

void TElWind::LearnSubset()
{
    LearningMode = lmSubset;
    BringToFront();
    LearnNextElement();
}

void TElWind::ForceSubset()
{
    LearningMode = lmForceSubset;
    BringToFront();
    LearnNextElement();
}

void TElWind::ForceTopics()
{
    LearningMode = lmForceTopics;
    BringToFront();
    LearnNextElement();
}

// Stores the subset, its mode and its date in the settings, which is what
// resumeInterruptedLearning reads later, and then starts learning. A failure to save is reported
// and learning starts anyway.
void TElWind::ExecuteLearning(TLearningMode Mode)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        if (SubsetLearning.SubsetCollected && !SettingsInForce.SubsetFile.isEmpty())
            SubsetLearning.SubsetCollected->SaveToFile(SettingsInForce.SubsetFile);
        SettingsInForce.LearningMode = Mode;
        // Filled in only when empty, so a subset learned again keeps its first date.
        if (SettingsInForce.SubsetDate.isEmpty())
            SettingsInForce.SubsetDate = FormatDateTime(QStringLiteral("mmm d, yyyy"), db->ClockNow());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the subset"), e);
    }
    BringToFront();
    if (Mode == lmForceSubset)
        ForceSubset();
    else if (Mode == lmForceTopics)
        ForceTopics();
    else
        LearnSubset();
}

void TElWind::GoNeural()
{
    // The shown element is settled under the old mode before the neural review begins.
    ExecuteUncommittedRepetition(true, false);
    BeginLearning(lmNeural);
    StatisticsServices().Update();
}

void TElWind::GoRandomTest()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    // Only a list that exists and is empty ends the test. No list at all means random elements
    // from the whole collection.
    if (db->RandomTestItems && db->RandomTestItems->Size() == 0) {
        endRandomTest(*this, *db);
        return;
    }
    BringToFront();
    LearningMode = lmRandomTest;
    LearnNextElement();
}

// Shows a random element without entering a learning mode. It shares the draw with the random
// test, so an active test list loses the element shown here.
void TElWind::GoRandomReview()
{
    if (TDatabase *db = OpenCollection())
        if (const int E = randomTestElement(*this, *db))
            NewElement(E);
}

void TElWind::TestRepetition()
{
    MarkedComponents.fill(0);
    FForm->update();
    // Must come before the mode changes: ExecuteRepetition decides by LearningMode whether to
    // record, so a waiting repetition has to be committed under its own mode.
    ExecuteUncommittedRepetition(true, false);
    LearningMode = lmDesignerTest;
    ShowForLearning(FTheElement);
}

void TElWind::EvaluateResponse(int ProposedGrade)
{
    RecentGrade = uint8_t(ProposedGrade);
    // In plain display the response only gets feedback and nothing is projected or committed. In
    // any other state it takes the same way as a grade given by button.
    if (ElementState == stDisplay)
        GiveRepetitionFeedback();
    else
        SetElementState(stNextRepetition);
    SetLearnFocus();
}

// ---- Questions and answers of the shown element ----

bool TElWind::IsQuestion(int CompNo) const
{
    // The show time is a set of bits, one for each display state; a component belongs to the
    // question if the bit of stQuestion is set. Numbers outside 1 to ComponentNo give false.
    return CompNo >= 1 && CompNo <= ComponentNo() && (ComponentData->GetShowTime(CompNo) & (1u << stQuestion));
}

// Types is a set of bits indexed by component type, and -1 accepts any type. For example, 1 <<
// ctText asks for text components only.
bool TElWind::HasQuestions(int Types)
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (IsQuestion(i) && (Types == -1 || (Types & (1 << GetType(i)))))
            return true;
    return false;
}

bool TElWind::HasAnswers(int Types)
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (IsAnswer(i) && (Types == -1 || (Types & (1 << GetType(i)))))
            return true;
    return false;
}

// True only if both sides have at least one text-like component; a picture or sound alone does not
// count.
bool TElWind::IsQandA()
{
    const int texts = (1 << ctText) | (1 << ctSpell) | (1 << ctRTF) | (1 << ctHTM);
    return HasQuestions(texts) && HasAnswers(texts);
}

void TElWind::EnableGrades(bool Enable)
{
    for (QPushButton *b : {FForm->Great, FForm->Good, FForm->Pass, FForm->Fail, FForm->Bad})
        b->setEnabled(Enable);
}

// ---- The learn buttons ----

void TElWind::UpdateLearnButtons()
{
    if (FTheElement == 0)
        return;
    try {
        TElWindForm &f = *FForm;
        const TLearnButtonLook look = LearnButtonLook(ElementState);
        if (ElementState == stGrading) {
            ShowGradePanel(true);
        } else {
            // Text and icon are set before the grade panel is hidden, so the Learn button already
            // has its new face when it appears.
            f.Learn->setText(interfaceText(look.TextIndex));
            f.Learn->setToolTip(look.Hint);
            f.Learn->setProperty("ImageIndex", look.Picture);
            // In Qt, isHidden reports only an explicit hide, so the test also works while the form
            // itself is not on screen.
            if (!f.GradePanel->isHidden())
                ShowGradePanel(false);
        }
        // Must follow ShowGradePanel, which shows all three learn buttons together; this line then
        // hides the cancel button where it does not apply.
        f.CancelShowAnswer->setVisible(ElementState == stQuestion || ElementState == stNextRepetition);
        f.Stop->setVisible(ElementState >= stQuestion && ElementState <= stNextRepetition);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting the display status of toolbar buttons"), e);
    }
}

void TElWind::ShowGradePanel(bool Show)
{
    TElWindForm &f = *FForm;
    // What goes is hidden before what comes is shown, and the grade buttons
    // have their faces before they show: each change of a button's
    // visibility lays the window out at once, and a least width passing
    // through both sets of buttons would widen the window for good.
    const std::array<QWidget *, 3> learnButtons{f.Learn, f.AddNew, f.CancelShowAnswer};
    if (Show) {
        for (QWidget *b : learnButtons)
            b->setVisible(false);
        SetGradeIcons(ProgramSettings.GradeIcons);
        f.GradePanel->setVisible(true);
    } else {
        f.GradePanel->setVisible(false);
        SetGradeIcons(ProgramSettings.GradeIcons);
        for (QWidget *b : learnButtons)
            b->setVisible(true);
    }
    // Enter follows the visible set of buttons: Pass while grading, Learn otherwise.
    f.Pass->setDefault(Show);
    f.Learn->setDefault(!Show);
    post(WM_QV_RESTOREFOCUS, 0, FTheElement);
}

void TElWind::SetGradeIcons(bool On)
{
    TElWindForm &f = *FForm;
    // The empty text of the Fail button tells that icons are in use, so no separate flag is kept.
    // If the faces already match, nothing is touched.
    if (f.Fail->text().isEmpty() == On)
        return;
    const std::array<QPushButton *, 5> grades{f.Great, f.Good, f.Pass, f.Fail, f.Bad};
    // The faces of the desktop's icon theme, from the broadest smile down.
    static const char *const faces[5] = {"face-smile-big", "face-smile", "face-plain", "face-sad", "face-crying"};
    for (int i = 0; i < 5; ++i) {
        QPushButton *b = grades[size_t(i)];
        // A theme may lack a face. The icon is then null and that button alone falls back to its
        // text, so icons and texts can stand side by side.
        const QIcon face = On ? ThemeIcon(QLatin1String(faces[i])) : QIcon();
        if (!face.isNull()) {
            // The five grades take picture indexes 4 to 8 in the order of the array, Great being 4
            // and Bad 8; -1 means no picture.
            b->setProperty("ImageIndex", 4 + i);
            b->setIcon(face);
            b->setText(QString());
        } else {
            b->setProperty("ImageIndex", -1);
            b->setIcon(QIcon());
            b->setText(interfaceText(28 + i));
        }
    }
    if (!On)
        f.Stop->setText(interfaceText(42));
}

// Moves the focus to Pass while grading and to Learn otherwise, and returns true only if the focus
// was set. The default button is changed even when the target is not visible.
bool TElWind::SetLearnFocus()
{
    if (!FForm->isVisible())
        return false;
    try {
        QPushButton *target = FForm->GradePanel->isVisible() ? FForm->Pass : FForm->Learn;
        target->setDefault(true);
        if (!target->isVisible())
            return false;
        target->setFocus();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set button focus"), e);
        return false;
    }
}

// ---- Leeches ----

void TElWind::HandleLeech()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    // The actions are posted, not called, because this runs within SetElementState and they change
    // the state themselves.
    switch (SettingsInForce.LeechMode) {
    case 1:
        post(WM_QV_LEECHALERT, 0, FTheElement);
        break;
    case 2:
        // The caller's check may include semi-leeches, depending on HuntSemiLeeches. Forgetting
        // and postponing ask again with false, so a semi-leech can raise the alert of mode 1 but
        // is not acted on here.
        if (db->IsLeech(FTheElement, false))
            post(WM_QV_FORGET, 1, FTheElement);
        break;
    case 3:
        if (db->IsLeech(FTheElement, false))
            post(WM_QV_POSTPONE, 1, FTheElement);
        break;
    default:
        break;
    }
}

void TElWind::LeechAlert()
{
    TUpdateLockScope lock(*this);
    ContentsServices().ShowLeechManager();
}

// Shows the answer first, then forgets, dismisses or keeps the leech. Without AskChoices the
// choice stays F and the element is forgotten at once.
void TElWind::Forget(bool AskChoices)
{
    SetElementState(stGrading);
    QString choice = QStringLiteral("F");
    if (AskChoices)
        ShowChoices(QStringLiteral("How do you want to handle this leech?"),
                    {QStringLiteral("F"), QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("C")}, choice,
                    {QStringLiteral("&Forget for now (i.e. place in the pending queue)"),
                     QStringLiteral("&Dismiss (i.e. forget for good)"), QStringLiteral("Make a &repetition"),
                     QStringLiteral("Cancel auto-forget mode")});
    // The question again, without asking about the leech once more.
    auto questionAgain = [this] {
        const uint8_t mode = SettingsInForce.LeechMode;
        // Mode 0 matches no case in HandleLeech, so showing the question has no leech action; the
        // saved mode is put back straight after.
        SettingsInForce.LeechMode = 0;
        SetElementState(stQuestion);
        SettingsInForce.LeechMode = mode;
    };
    // An empty choice counts as making the repetition, so nothing is forgotten without an explicit
    // answer.
    if (choice.isEmpty() || choice == QLatin1String("R")) {
        questionAgain();
    } else if (choice == QLatin1String("D") || choice == QLatin1String("F")) {
        if (choice == QLatin1String("D"))
            DismissCurrentElement();
        else
            ForgetCurrentElement(true, false);
        Services().MainWindow().NewParameters(FTheElement);
        // Outside a learning mode the element stays on screen after it was forgotten or dismissed.
        if (LearningMode != lmNone)
            LearnNextElement();
    } else if (choice == QLatin1String("C")) {
        if (SettingsInForce.LeechMode == 2 && AskYesNo(QStringLiteral("Cancel auto-forget mode?")) == mrYes) {
            // Set before questionAgain, which saves and restores the mode; the value it puts back
            // is then 1, the alert, and no longer auto-forget.
            SettingsInForce.LeechMode = 1;
            questionAgain();
        }
    }
}

void TElWind::Postpone(bool AskChoices)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    const int P = LeechPostponement;
    // Dispersed once, before the dialog, so the date offered is the date used even if the question
    // is asked several times. With a postponement of 50, the dispersion is called with 50 and 25.
    const int D = LeechPostponeDays(P, MemoryServices().DisperseInterval(P, P / 2.0));
    QString choice = QStringLiteral("P");
    // Showing the answer first leads back to the same question, and any other reply leaves the
    // loop. Without AskChoices the loop is skipped and the choice stays P.
    while (AskChoices) {
        choice.clear();
        ShowChoices(QStringLiteral("How do you want to handle this leech?"),
                    {QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("R"), QStringLiteral("C")}, choice,
                    {QStringLiteral("&Postpone until ") + db->DayNoToShortDate(db->Today() + D),
                     QStringLiteral("&Show answer first"), QStringLiteral("&Continue with repetitions"),
                     QStringLiteral("Cancel auto-postpone mode")});
        if (choice != QLatin1String("S"))
            break;
        SetElementState(stGrading);
    }
    if (choice == QLatin1String("R")) {
        // Going on moves to grading, with the answer shown. An empty choice matches none of the
        // branches and changes nothing.
        SetElementState(stGrading);
    } else if (choice == QLatin1String("P")) {
        // The order matters: the display state drops any projection, the element is forgotten, and
        // only then does it get its new day.
        SetElementState(stDisplay);
        ForgetCurrentElement(false, false);
        db->RescheduleElement(FTheElement, db->Today() + D);
        db->SaveOutstanding();
        Services().MainWindow().NewParameters(FTheElement);
        // Takes up the mode again if it was cancelled on the way, so that the next click on Learn
        // goes on in it.
        RestoreCancelledMode();
    } else if (choice == QLatin1String("C")) {
        if (SettingsInForce.LeechMode == 3 && AskYesNo(QStringLiteral("Cancel auto-postpone mode?")) == mrYes) {
            SettingsInForce.LeechMode = 1;
            const uint8_t mode = SettingsInForce.LeechMode;
            // The mode is already 1 when it is saved, so 1 is what comes back; the 0 in between
            // keeps SetElementState from raising the alert for the question it shows.
            SettingsInForce.LeechMode = 0;
            SetElementState(stQuestion);
            SettingsInForce.LeechMode = mode;
        }
    }
}

// ---- The element data window ----

void TElWind::UpdateElementData(int element)
{
    // A template viewer shares no element data window, and the window may also be absent, in which
    // case there is nothing to refresh.
    if (FTemplateViewer)
        return;
    if (TElDataWind *data = ElDataWind())
        data->Update(element);
}

void TElWind::ClearRepetitionData()
{
    if (FTemplateViewer)
        return;
    if (TElDataWind *data = ElDataWind())
        data->ClearRepetitionData();
}
