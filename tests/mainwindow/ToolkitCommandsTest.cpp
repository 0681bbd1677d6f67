// The Toolkit's commands and the current concept group and tasklist, on a
// started program: the workload window, the resets and their questions, the
// forgetting index by priority, recomputed difficulties, the neural analysis,
// the concept and tasklist combos.
#include "StartupFixture.h"
#include "ElementTargetDouble.h"
#include "MainWindowDoubles.h"

#include "core/dialogs/ComboBoxes.h"
#include "core/numeric/Real48.h"
#include "database/CollectionSettings.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElParamDlg.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/menu/ElementTarget.h"
#include "mainwindow/menu/MainMenu.h"
#include "platform/widgets/KeyDispatcher.h"
#include "mainwindow/menu/MenuRules.h"
#include "memory/MemoryServices.h"
#include "memory/priority/NeuralQueue.h"
#include "planning/PlanningServices.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Each test runs on Toolkit.kno, opened in SetUp. The helpers add items below element 1 and read
// or write item records directly in the database, so a test can set up a learning state without
// going through repetitions. Commands are then called on the main window or triggered through its
// menu, and checked in the messages, the doubles and the stored records.
class ToolkitCommands : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Toolkit.kno")); }

    // count new items under the root; their numbers.
    QList<int> AddItems(int count)
    {
        QList<int> added;
        for (int i = 0; i < count; ++i)
            added << Db()->AddNewElement(-1, 1, dmOnNode, etItem);
        return added;
    }
    void SetStatus(int element, TElementStatus status, double difficulty)
    {
        TItemInfo record;
        // The record is read first so that writing it back changes nothing but the status and the
        // difficulty.
        Db()->GetItemInfo(element, record);
        record.EStatus = status;
        record._ElementDifficulty = TReal48::FromDouble(difficulty);
        Db()->SetItemInfo(element, record);
    }
    double Difficulty(int element)
    {
        TItemInfo record;
        Db()->GetItemInfo(element, record);
        // This is the figure stored in the record, as opposed to Db()->GetDifficulty, which the
        // recomputation takes its values from. It has been rounded to a Real48, so an expected
        // value must go through the same conversion.
        return record._ElementDifficulty.ToDouble();
    }
};

// Stands in for the planning services while it lives and records the task passed to each
// ShowTaskManager call. The destructor puts the previous services back.
class TTaskManagerDouble : public TPlanningUnitServices {
public:
    TTaskManagerDouble() { FPrevious = SetPlanningServices(this); }
    ~TTaskManagerDouble() override { SetPlanningServices(FPrevious); }
    QList<int> Shown;
    void ShowTaskManager(int task) override { Shown << task; }

private:
    TPlanningServices *FPrevious;
};

TEST_F(ToolkitCommands, TheCalendarOpensOnce)
{
    Main()->OpenWorkload();
    Main()->OpenWorkload();
    int windows = 0;
    // Counting the top-level widgets by object name reveals a second window that the first call's
    // result would not show.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Workload"))
            ++windows;
    EXPECT_EQ(windows, 1);
}

TEST_F(ToolkitCommands, TheMemoryGraphsCommandOpensTheMatrixWindowFromTheMenuAndTheStatistics)
{
    TRecordingStatistics statistics;
    Main()->TheMainMenu()->Item(QStringLiteral("Graphs4D"))->trigger();
    EXPECT_EQ(statistics.MatrixWindows, 1);
    // The same window must also open by way of the services, which is the second route to the
    // command.
    Services().MainWindow().Graphs4DClick();
    EXPECT_EQ(statistics.MatrixWindows, 2);
}

TEST_F(ToolkitCommands, ResetsAskFirst)
{
    TRecordingStatistics statistics;
    // Member pointers let the same six commands run twice: once refused, and once without a
    // collection.
    const struct {
        void (TQVMain::*Command)();
        const char *Question;
    } cases[] = {
        {&TQVMain::MIResetFIClick, "Reset the measured forgetting index?"},
        {&TQVMain::MIResetAvgRepetitionTimeClick, "Reset the average response time records?"},
        {&TQVMain::MIResetRepetitionHistoryClick, "Delete the history of individual repetitions?"},
        {&TQVMain::MIResetMatricesClick, "Do you want to delete the information describing your memory?"},
        {&TQVMain::MIResetFirstGradeVsAFClick,
         "Do you want to return to the default correlation between first grades and A-Factors?"},
        {&TQVMain::Gradevsforgettingindex1Click,
         "Do you want to return to the default correlation between grades and the forgetting index?"},
    };
    for (const auto &c : cases) {
        Messages.Answer("No");
        (Main()->*c.Command)();
        EXPECT_EQ(Messages.Last(), c.Question);
    }
    // No refusal may have refreshed the statistics, so the two updates counted below come from the
    // two confirmed resets alone.
    EXPECT_EQ(statistics.Updates, 0);
    // Yes resets and refreshes the statistics where the figures changed.
    Messages.Answer("Yes");
    Main()->MIResetFIClick();
    Messages.Answer("Yes");
    Main()->MIResetAvgRepetitionTimeClick();
    EXPECT_EQ(statistics.Updates, 2);
    // The forgetting index by priority asks with Cancel too; no date is
    // asked after No.
    const int shown = Messages.Shown();
    Messages.Answer("No");
    Main()->MIResetFIPriorityClick();
    EXPECT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), "Compute the measured forgetting index\r\nfor all priorities categories?");
    // Without an open collection nothing is asked and nothing is reset.
    Main()->CloseOldDatabase();
    ASSERT_FALSE(Db()->Opened());
    for (const auto &c : cases) {
        const int before = Messages.Shown();
        (Main()->*c.Command)();
        // No answer is queued in this loop, since no question may come up.
        EXPECT_EQ(Messages.Shown(), before) << c.Question << ": " << Messages.Last().toStdString();
    }
}

TEST_F(ToolkitCommands, MercySpreadsTheOverdueRepetitionsEvenlyOverTheDaysAhead)
{
    // The collection began forty days ago; a hundred items fell due on three
    // days long past.
    Db()->DataRecord.FirstDay -= 40;
    Db()->DataRecord.OldestLastDay = 1;
    // Cleared after the first day was moved back and before Today() is read, which must then give
    // at least 40.
    Db()->SessionToday = 0;
    const int today = Db()->Today();
    ASSERT_GE(today, 40);
    QList<int> overdue;
    for (int e : AddItems(100)) {
        // The item is taken out of the pending queue before it is marked as memorized, so that it
        // does not stand in both.
        Db()->Pending->Remove(e);
        TItemInfo record;
        Db()->GetItemInfo(e, record);
        record.EStatus = esMemorized;
        // The remainder spreads the items over days 5, 6 and 7; with the interval of 10 they fall
        // due on 15, 16 and 17. Element 7 has remainder 1, so its last repetition is on day 6 and
        // the next on day 16.
        record.LastRepetition = int16_t(5 + e % 3);
        record.Interval = 10;
        record.Repetitions = 2;
        record.AF = TReal48::FromDouble(2.5);
        Db()->SetItemInfo(e, record);
        // Writing the record is one step and entering the item on its due day another; the day
        // must agree with the record's last repetition plus interval.
        Db()->ScheduleRepetition(e, record.LastRepetition + record.Interval);
        overdue << e;
    }
    // Counts the items due on a day; the topics, which DayBurden reports as well, are dropped.
    const auto itemsOn = [this](int day) {
        int items = 0, topics = 0;
        Db()->DayBurden(day, items, topics);
        return items;
    };
    ASSERT_EQ(itemsOn(15) + itemsOn(16) + itemsOn(17), 100);
    // Shift+Alt+M opens the mercy rescheduling of the whole collection;
    // Cancel leaves every repetition where it was.
    QString shown;
    Messages.Answer([&shown](QDialog *d) { shown = d->objectName(); }, "Cancel");
    // The key is handed straight to the dispatcher, so the test does not depend on which window
    // has the focus. The index takes the single key combination out of the sequence.
    Main()->TheMainMenu()->Keys()->Dispatch(QKeySequence(QStringLiteral("Shift+Alt+M"))[0]);
    EXPECT_EQ(shown, QStringLiteral("MercyForm"));
    EXPECT_EQ(MemoryServices().MercyRescheduled, 0);
    ASSERT_EQ(itemsOn(15) + itemsOn(16) + itemsOn(17), 100);
    // Toolkit > Mercy, thirty a day: the plain walk ends on the fourth day,
    // 25 go on each.
    Messages.Answer(
        [](QDialog *d) {
            auto *perDay = d->findChild<QLineEdit *>(QStringLiteral("PerDayEdit"));
            // The selection makes the typed number replace the old one; without it the digits
            // would be added to what is there.
            perDay->selectAll();
            QTest::keyClicks(perDay, QStringLiteral("30"));
        },
        "OK");
    Main()->TheMainMenu()->Item(QStringLiteral("MIMercy"))->trigger();
    // Thirty a day places 90 items in three days and needs a fourth for the last ten. Spread over
    // those four days, 100 items make 25 a day.
    EXPECT_EQ(MemoryServices().MercyRescheduled, 100) << Messages.Texts.join('|').toStdString();
    for (int day = today; day < today + 4; ++day)
        EXPECT_EQ(itemsOn(day), 25) << day - today;
    EXPECT_EQ(itemsOn(today + 4), 0);
    for (int day : {15, 16, 17})
        EXPECT_EQ(itemsOn(day), 0) << day;
    // The day counts above could be right while single items still point elsewhere, so each item's
    // own next repetition is checked as well.
    for (int e : overdue) {
        const int next = Db()->GetNextRepetitionDayNo(e);
        EXPECT_TRUE(next >= today && next < today + 4) << e << " on " << next;
    }
}

TEST_F(ToolkitCommands, ForgettingIndexByPriorityNeedsADayOfTheLearningProcess)
{
    // Valid days run from 1 to today, both included. Day 0 and below lie before the start, and day
    // 11 of 10 is in the future. When today is 0, even day 1 is still to come.
    const struct {
        int Day, Today;
        TForgettingIndexDay Rule;
    } cases[] = {
        {-5, 10, fidBeforeStart}, {-1, 10, fidBeforeStart}, {0, 10, fidBeforeStart}, {1, 10, fidValid},
        {10, 10, fidValid},       {11, 10, fidFuture},      {1, 0, fidFuture},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ForgettingIndexDay(c.Day, c.Today), c.Rule) << c.Day << " " << c.Today;
}

TEST_F(ToolkitCommands, RecomputedDifficultiesGoToMemorizedItemsOnly)
{
    const QList<int> items = AddItems(110);
    // Element 101 is the highest number used below, so the item records must reach at least that
    // far.
    ASSERT_GE(Db()->ItemInfoSize(), 102);
    const QList<int> memorized = {7, 50, 100, 101};
    for (int n : memorized)
        SetStatus(n, esMemorized, 0.5);
    // A pending item with the same starting difficulty serves as the control: it must still hold
    // 0.5 at the end.
    SetStatus(8, esPending, 0.5);
    QList<int> checked;
    // The callback decides whether to stop: false goes on, true interrupts. In this run it is
    // asked at elements 50 and 100 only, not at 7 or 101.
    const int written = RecomputeDifficulties(*Db(), [&checked](int n) {
        checked << n;
        return false;
    });
    EXPECT_EQ(written, 4);
    EXPECT_EQ(checked, QList<int>({50, 100}));
    for (int n : memorized)
        EXPECT_DOUBLE_EQ(Difficulty(n), TReal48::FromDouble(Db()->GetDifficulty(n)).ToDouble()) << n;
    EXPECT_DOUBLE_EQ(Difficulty(8), TReal48::FromDouble(0.5).ToDouble());

    // Interrupted at 100: the items before it are written, the rest not.
    for (int n : memorized)
        SetStatus(n, esMemorized, 0.5);
    // The count of 2 covers 7 and 50. Element 100 is not included, so the callback is asked before
    // the element it names is written.
    EXPECT_EQ(RecomputeDifficulties(*Db(), [](int n) { return n == 100; }), 2);
    EXPECT_DOUBLE_EQ(Difficulty(101), TReal48::FromDouble(0.5).ToDouble());
}

TEST_F(ToolkitCommands, NeuralAnalysisLeavesItsQueueAndReport)
{
    AddItems(3);
    Main()->MINeuralAnalysisClick();
    EXPECT_NE(MemoryServices().NeuralQueue(), nullptr);
    // The progress box must be gone by the time the command returns, while the queue stays
    // available.
    EXPECT_EQ(NeuralAnalysisBox, nullptr);
    EXPECT_TRUE(QFile::exists(Db()->DatabasePath() + "/reports/Neural analysis 1.txt"));
}

// The element parameters dialog opened from the menu shows the element's
// concept group: by its name, by its position when the registry no longer
// lists it, "None" without one. Each group listed is checked on the way: one
// whose hook was deleted is stored with its hook repaired.
TEST_F(ToolkitCommands, TheParametersDialogShowsTheElementsConceptGroupOrWhatBecameOfIt)
{
    TConceptRegistry *registry = Db()->ConceptRegistryExt();
    ASSERT_NE(registry, nullptr);
    const int root = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    Db()->SetTitle(root, "Grammar");
    const int grammar = Db()->MakeConcept(root, false);
    ASSERT_GT(grammar, 0);
    // The hook is a child of the concept's own element. It is stored in the concept record and
    // only then deleted, which leaves the record pointing at an element that no longer exists.
    const int hook = Db()->AddNewElement(-1, root, dmOnNode, etTopic);
    int at = grammar;
    TConcept record = registry->GetConcept(at);
    record.Hook = hook;
    registry->WriteConcept(grammar, record);
    ASSERT_TRUE(Db()->DeleteNode(hook));

    const int element = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    // Five past the last position is certain not to be in the registry's list.
    const int gone = registry->GetLastPosition() + 5;
    const struct {
        int Group;
        QString Text;
        // The tag behind the combo's current entry: the position for a listed group, 0 for a
        // deleted one as well as for none.
        int Tag;
    } cases[] = {
        {grammar, "Grammar", grammar},
        {gone, QStringLiteral("#deleted concept# (Pos=%1)").arg(gone), 0},
        {0, "None", 0},
    };
    ScriptedAnswerer script;
    for (const auto &c : cases) {
        Db()->SetConceptGroup(element, c.Group);
        // The element is loaded again after each change of group, so the dialog opens on the
        // current one.
        Main()->ElWindLogic()->NewElement(element);
        QString text;
        // No case expects -1, so a dialog that never opened fails the comparison instead of
        // passing by chance.
        int tag = -1;
        QStringList listed;
        // The step must be queued before the menu item is triggered. It reads the dialog and then
        // leaves by Cancel, so the parameters are not confirmed.
        script.Then(
            [&](QDialog *d) {
                auto *dialog = dynamic_cast<TElParamDlg *>(d);
                ASSERT_NE(dialog, nullptr) << d->windowTitle().toStdString();
                text = dialog->TargetConceptCombo->currentText();
                tag = ComboTag(dialog->TargetConceptCombo);
                for (int i = 0; i < dialog->TargetConceptCombo->count(); ++i)
                    listed << dialog->TargetConceptCombo->itemText(i);
            },
            "CancelBtn");
        Main()->TheMainMenu()->Item(QStringLiteral("MIElementParameters"))->trigger();
        EXPECT_EQ(text, c.Text) << c.Group;
        EXPECT_EQ(tag, c.Tag) << c.Group;
        EXPECT_TRUE(listed.contains("Grammar")) << c.Group;
    }
    // Nothing left over means that each of the three triggers did open its dialog.
    EXPECT_EQ(script.Pending(), 0);
    at = grammar;
    // The repaired hook is the concept's own element, the parent of the deleted one. It was stored
    // although each dialog was cancelled.
    EXPECT_EQ(registry->GetConcept(at).Hook, root);
}

TEST_F(ToolkitCommands, RemovingTheOnlyConceptIsRefused)
{
    TRegistry *registry = Db()->ConceptRegistry;
    ASSERT_NE(registry, nullptr);
    const int current = CurrentConceptNo;
    // Members left, but none other than the removed one: nothing changes.
    ASSERT_EQ(registry->RegistrySize[0], 1);
    Main()->ChangeConcept(current);
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(CurrentConceptNo, current);
    const int count = registry->RegistrySize[0];
    // The member count is set to 0 by hand to reach the refusal, and restored right after the call
    // so that later code sees the true figure.
    registry->RegistrySize[0] = 0;
    Main()->ChangeConcept(current);
    registry->RegistrySize[0] = count;
    EXPECT_EQ(Messages.Last(), "Cannot change concept! Only one concept available");
}

TEST_F(ToolkitCommands, TheTasklistCommandSelectsOnlyATaskOfTheCurrentTasklist)
{
    TTaskManagerDouble tasks;
    TRecordingTarget target;
    // Task 3 is first stored for element 1 under a different tasklist. The command then opens the
    // task manager with 0, meaning no task selected; once the tasklist matches, it passes 3.
    Db()->SetTaskData(1, 3, CurrentTasklistNo + 1);
    Main()->MITasklistClick();
    Db()->SetTaskData(1, 3, CurrentTasklistNo);
    Main()->MITasklistClick();
    EXPECT_EQ(tasks.Shown, QList<int>({0, 3}));
}

TEST_F(ToolkitCommands, TheProgramsElementWindowTakesTheCommands)
{
    // No stand-in: the commands reach the element window itself.
    TElementTarget &target = ElementTarget();
    ASSERT_TRUE(target.Exists());
    EXPECT_EQ(target.ComponentCount(), 0);
    EXPECT_FALSE(target.Run("NoSuchOperation"));
    // A known operation reports true even though the element has no components, so the result
    // tells whether the name was recognized, not whether anything moved.
    EXPECT_TRUE(target.Run("SelectNextComponent"));
    Main()->MIProcessImageOptionsClick();
    // With no components on the element, both commands end in a message and leave nothing to
    // process or insert into.
    EXPECT_EQ(Messages.Last(), "No images to process");
    Main()->MIInsertHRClick();
    EXPECT_EQ(Messages.Last(), "No component selected");
    // The highlighter font keeps the dialog's choice, and only on OK.
    const QString name = Db()->HighlighterFont.Name;
    Messages.Answer("Cancel");
    Main()->ChooseRTFHighlighterFont();
    // A cancelled font dialog must leave the stored name as it was.
    EXPECT_EQ(Db()->HighlighterFont.Name, name);
}

} // namespace
