// The Toolkit menu: the windows of statistics, memory model, planning and
// sleep, the resets that ask first, the forgetting index by priority, the
// recomputed item difficulties and the neural analysis.
#include "core/Messages.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/dialogs/ProgressBox.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "mainwindow/menu/MenuRules.h"
#include "memory/scheduling/SortDialogs.h"
#include "memory/simulation/SimulationDialog.h"
#include "database/learning/TopicInterval.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/menu/ElementTarget.h"
#include "mainwindow/startup/StartupWindows.h"
#include "database/seams/MemoryServices.h"
#include "memory/analysis/DifficultyReports.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/history/HistoryCompletion.h"
#include "memory/older/OptimizationRecord.h"
#include "memory/priority/NeuralQueue.h"
#include "memory/scheduling/Mercy.h"
#include "database/seams/PlanningServices.h"
#include "database/seams/SleepServices.h"
#include "database/seams/StatisticsServices.h"

namespace {

// Without an open collection there is nothing to reset: no question.
void resetAfterYes(const TDatabase *db, const QString &question, const std::function<void()> &reset)
{
    // The reset runs inside this call and only after Yes, so the lambdas passed in can use
    // FDatabase without testing it again. No, or closing the question in some other way, leaves
    // the data untouched.
    if (db && db->Opened() && AskYesNo(question) == mrYes)
        reset();
}

} // namespace

// Learning days count from 1, and today itself is still valid. With today = 100, day 0 gives
// fidBeforeStart, days 1 to 100 give fidValid and day 101 gives fidFuture.
TForgettingIndexDay ForgettingIndexDay(int dayNo, int today)
{
    if (dayNo <= 0)
        return fidBeforeStart;
    if (dayNo > today)
        return fidFuture;
    return fidValid;
}

// Walks the elements from 1 to ItemInfoSize and stores a freshly computed difficulty in the
// memorized items, returning how many records were written. The checkpoint may be empty; when it
// returns true the walk ends early, and the records written so far keep their new values.
int RecomputeDifficulties(TDatabase &db, const std::function<bool(int element)> &checkpoint)
{
    int written = 0;
    bool opened = false;
    // The flag filled here goes back to CloseItemInfoFile on both ways out, so the open and the
    // close must stay paired around the loop.
    db.OpenItemInfoFile(opened);
    try {
        const int count = db.ItemInfoSize();
        for (int n = 1; n <= count; ++n) {
            TItemInfo record;
            db.GetItemInfo(n, record);
            // Topics and items that are not memorized keep their stored difficulty and do not
            // count as written.
            if (record.EStatus != esMemorized || record.EType != etItem)
                continue;
            // The test comes after the filter, so the checkpoint is called when a memorized item
            // falls on a multiple of 50. A stop at n = 100 leaves element 100 itself unwritten.
            if (n % 50 == 0 && checkpoint && checkpoint(n))
                break;
            // The record was read in full just above, so writing it back changes its difficulty
            // and keeps its other fields.
            record._ElementDifficulty = TReal48::FromDouble(db.GetDifficulty(n));
            db.SetItemInfo(n, record);
            ++written;
        }
    } catch (...) {
        // The file is closed before the exception goes on to the caller, which reports it.
        db.CloseItemInfoFile(opened);
        throw;
    }
    db.CloseItemInfoFile(opened);
    return written;
}

void TQVMain::MIMercyClick()
{
    if (FDatabase && FDatabase->Opened())
        MemoryServices().ShowMercyRescheduling(mmOutstanding, nullptr);
}

void TQVMain::MIRecomputeDifficultiesClick()
{
    if (!FDatabase || !FDatabase->Opened())
        return;
    TProgressBox box(ElementWindow());
    // The total is the element count, the same bound as the loop in RecomputeDifficulties, because
    // the callback reports element numbers and not the number of records written.
    box.Show(QStringLiteral("Updating element data with item difficulty"), FDatabase->ItemInfoSize());
    try {
        // The callback both moves the bar and passes on the user's break, which ends the work
        // quietly: the returned count is not used here.
        RecomputeDifficulties(*FDatabase, [&box](int n) {
            box.ShowDone(n);
            return box.Break();
        });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating item difficulty"), &e);
    }
}

void TQVMain::MINeuralAnalysisClick()
{
    if (!FDatabase || !FDatabase->Opened())
        return;
    TMemoryServices &memory = MemoryServices();
    const int element = ElementTarget().TheElement();
    // The old queue is dropped before a new one is built, so the analysis starts from this element
    // alone and not from earlier activation.
    memory.FreeNeuralQueue();
    TProgressBox box(ElementWindow());
    box.ShowWithReportExt2(
        QStringLiteral("Analysis of the process of spreading activation when building a neural queue"),
        QStringLiteral("Neural analysis %1").arg(element), 0, false, false, true);
    // The shared pointer refers to a box on this function's stack. It may be set only while the
    // box lives, so every way out of the try block below must reach the line that clears it.
    NeuralAnalysisBox = &box;
    try {
        memory.CreateNeuralQueue();
        memory.SpreadActivation(element, 0.1);
        // The queue is fetched anew at each test, as expanding may change it, and a missing queue
        // counts as needing no expansion.
        auto needsExpanding = [&memory] { return memory.NeuralQueue() && memory.NeuralQueue()->NeedsExpanding(); };
        if (needsExpanding()) {
            // The second expansion, with 0.9 in place of 0.5, runs only if the first one leaves
            // the queue still asking for more.
            memory.ExpandNeuralQueue(300, 0.5);
            if (needsExpanding())
                memory.ExpandNeuralQueue(300, 0.9);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error in neural analysis"), &e);
    }
    NeuralAnalysisBox = nullptr;
}

void TQVMain::MIResetFIPriorityClick()
{
    if (!FDatabase || !FDatabase->Opened())
        return;
    if (AskYesNoCancel(QStringLiteral("Compute the measured forgetting index\r\nfor all priorities categories?")) != mrYes)
        return;
    // The date dialog starts from the first day of learning; the user's choice comes back in the
    // same variable.
    TDateTime date = FDatabase->DayNoToDate(1);
    if (!GetDateFromUser(date))
        return;
    // The comparison is made in day numbers, so a date before the collection began comes out as 0
    // or less and is refused below.
    const int day = FDatabase->DateToDayNo(date);
    switch (ForgettingIndexDay(day, FDatabase->Today())) {
    case fidBeforeStart:
        InfoMsg(QStringLiteral("Cannot reach beyond the beginning of the learning process"));
        return;
    case fidFuture:
        InfoMsg(QStringLiteral("Cannot do computations for future dates"));
        return;
    case fidValid:
        ComputeForgettingIndexByPriority(day);
        return;
    }
}

void TQVMain::MIResetFIClick()
{
    // The statistics are updated after the reset, inside the lambda, so a refused question causes
    // no update.
    resetAfterYes(FDatabase.get(), QStringLiteral("Reset the measured forgetting index?"), [this] {
        FDatabase->ResetMeasuredFI();
        StatisticsServices().Update();
    });
}

void TQVMain::MIResetAvgRepetitionTimeClick()
{
    resetAfterYes(FDatabase.get(), QStringLiteral("Reset the average response time records?"), [this] {
        FDatabase->ResetAvgRepTime();
        StatisticsServices().Update();
    });
}

void TQVMain::MIResetRepetitionHistoryClick()
{
    resetAfterYes(FDatabase.get(), QStringLiteral("Delete the history of individual repetitions?"),
                  [this] { FDatabase->DeleteRepetitionHistory(); });
}

void TQVMain::MIResetMatricesClick()
{
    resetAfterYes(FDatabase.get(), QStringLiteral("Do you want to delete the information describing your memory?"),
                  [this] { FDatabase->ResetOptimizationMatrices(); });
}

void TQVMain::MIResetFirstGradeVsAFClick()
{
    // This reset and the one for grades against the forgetting index work on the same
    // OptimizationRecord, each on its own graph.
    resetAfterYes(
        FDatabase.get(), QStringLiteral("Do you want to return to the default correlation between first grades and A-Factors?"),
        [this] { ResetFirstGradeGraph(FDatabase->OptimizationRecord); });
}

void TQVMain::Gradevsforgettingindex1Click()
{
    resetAfterYes(
        FDatabase.get(), QStringLiteral("Do you want to return to the default correlation between grades and the forgetting index?"),
        [this] { ResetFIGradeGraph(FDatabase->OptimizationRecord); });
}

void TQVMain::MIDozemarkClick()
{
    SleepServices().ShowSleepTimeline();
}

void TQVMain::MIAnalysisClick() { StatisticsServices().ShowAnalysis(); }

void TQVMain::Graphs4DClick() { StatisticsServices().ShowMemoryMatrices(); }

void TQVMain::MIGenerateReportClick()
{
    StatisticsServices().SaveStatisticsReport();
}

void TQVMain::MIMemoryStatusClick()
{
    StatisticsServices().ShowMemoryStatus(0);
}

void TQVMain::MITotalKnowledgeClick()
{
    if (FDatabase && FDatabase->Opened())
        ComputeTotalKnowledge();
}

void TQVMain::MIExportDataClick()
{
    if (FDatabase && FDatabase->Opened())
        FDatabase->ExportMemoryModelData();
}

void TQVMain::MICollectDifficultyDataClick()
{
    if (FDatabase && FDatabase->Opened())
        CollectDifficultyData();
}

void TQVMain::MISaveRecallMatrixClick()
{
    if (FDatabase && FDatabase->Opened())
        SaveRecallMatrix();
}

void TQVMain::MIPlanClick()
{
    // The element window is put into stDisplay before the plan dialog opens, so the order of these
    // two calls matters.
    ElementTarget().SetElementState(stDisplay);
    PlanningServices().ShowPlanDialog();
}
