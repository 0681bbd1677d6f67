#include "database/CollectionFixture.h"
#include "support/ServiceDoubles.h"
#include "database/LearningMemory.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/Shell.h"
#include "memory/MemoryServices.h"
#include "core/numeric/Queue.h"
#include "statistics/StatisticsServices.h"
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Counts the statistics refreshes and runs a hook at each (a user's Cancel).
class TCountingStatistics : public TStatisticsWindowServices {
public:
    // Takes the place of the current statistics service and remembers it, so that the destructor
    // can put it back.
    TCountingStatistics() { FOld = SetStatisticsServices(this); }
    ~TCountingStatistics() override { SetStatisticsServices(FOld); }
    int Updates = 0;
    // May stay empty, in which case a refresh is just counted.
    std::function<void()> OnUpdate;
    void Update() override
    {
        // Counted before the hook runs, so a hook that reads the counter sees the current refresh
        // included.
        ++Updates;
        if (OnUpdate)
            OnUpdate();
    }

private:
    TStatisticsServices *FOld = nullptr;
};

// The element window as the operations drive it.
class TOperationWindow : public TNullElementWindow {
public:
    TOperationWindow() { FOld = Services().SetElementWindow(this); }
    ~TOperationWindow() override { Services().SetElementWindow(FOld); }
    // The elements the window was told to show, in order; the last one is the current element, and
    // 0 stands for none.
    QList<int> Shown;
    int Deactivations = 0, ComponentDeletions = 0;
    // Follows the deactivate and activate calls. A test that finds it true after a pass knows that
    // the window was given back.
    bool Active = true;
    void NewElement(int element) override { Shown << element; }
    int TheElement() const override { return Shown.isEmpty() ? 0 : Shown.last(); }
    void MyDeactivate() override
    {
        ++Deactivations;
        Active = false;
    }
    void MyActivate(bool) override { Active = true; }
    void DeleteAllComponents() override { ++ComponentDeletions; }

private:
    TElementWindowServices *FOld = nullptr;
};

// The window and the statistics are members, so they are in place before SetUp makes the
// collection and go before the base fixture does. Each test therefore starts with fresh counters
// and a new collection.
class ElementOperations : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Reads the element from the collection at each call, so a check after a pass sees the stored
    // state and not an earlier copy.
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    // Adds the element as a child of the parent, by default element 1, the root, and returns its
    // number.
    int Add(TElementType type = etTopic, int parent = 1) { return Db->AddNewElement(-1, parent, dmOnNode, type); }
    // Elements of that type under the root, pending when they are items.
    QList<int> AddMany(int count, TElementType type = etTopic)
    {
        QList<int> added;
        for (int i = 0; i < count; ++i) {
            added << Add(type);
            // A new item is not in the pending queue by itself here, so it is added by hand;
            // topics are left out of it.
            if (type == etItem)
                Db->Pending->Add(added.last(), Unique);
        }
        return added;
    }
    // Replaces the queue of the previous call, so a reference from an earlier call must not be
    // used again. Repeated elements are kept, which lets a test visit one element twice.
    TQueue &QueueOf(const QList<int> &elements)
    {
        FQueue = std::make_unique<TQueue>(QString(), InMemory);
        for (int e : elements)
            FQueue->Add(e, NotUnique);
        return *FQueue;
    }
    static QList<int> Items(const TQueue &queue)
    {
        QList<int> items;
        // Queue positions run from 1 to Size, unlike the places in the returned list.
        for (int p = 1; p <= queue.Size; ++p)
            items << queue.GetItem(p);
        return items;
    }
    TOperationWindow Window;
    TCountingStatistics Statistics;

private:
    // Owns the queue handed out by QueueOf, so that it lives on while the pass runs.
    std::unique_ptr<TQueue> FQueue;
};

TEST_F(ElementOperations, AnEmptyQueueIsReportedAndNothingIsAsked)
{
    TQueue empty(QString(), InMemory);
    Db->ElementOperations(empty, noMakeConcept);
    // The empty queue is noticed before anything else: making concepts would otherwise ask its
    // question first, and the window would have been deactivated.
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("There are no elements to process")});
    EXPECT_EQ(Window.Deactivations, 0);
}

TEST_F(ElementOperations, ResetMovesPendingElementsToTheEndInQueueOrder)
{
    const QList<int> items = AddMany(5, etItem);
    // Out of creation order on purpose, so that the queue's order can be told from the order of
    // the elements.
    const QList<int> chosen{items[3], items[0], items[2]};
    Db->ElementOperations(QueueOf(chosen), noReset);
    // The two items not chosen move up and keep their order, 1 and 4; the chosen ones follow in
    // the order of the queue, 3, 0 and 2.
    EXPECT_EQ(Items(*Db->Pending), (QList<int>{items[1], items[4], items[3], items[0], items[2]}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    EXPECT_EQ(SubsetOperationRecord.NODone, 3);
    EXPECT_EQ(Messages.Last(), QStringLiteral("3 conversion(s) done"));
    // The pending queue reached its file once the pass ended.
    TQueue saved(Db->Pending->Filename, InMemory);
    EXPECT_EQ(Items(saved), Items(*Db->Pending));
    EXPECT_GT(Window.Deactivations, 0);
    EXPECT_TRUE(Window.Active);
    EXPECT_FALSE(BulkOperationRunning);
    CheckInvariants();
}

TEST_F(ElementOperations, NumberedTitlesSkipDeletedElements)
{
    QList<int> elements = AddMany(4);
    // The deleted element still goes into the queue below, so the pass itself has to pass over it.
    ASSERT_TRUE(Db->DeleteNode(elements[1]));
    SubsetOperationRecord.Title = QStringLiteral("Chapter");
    Db->ElementOperations(QueueOf(elements), noSetTitle);
    EXPECT_EQ(Db->ElementTitle(elements[0]), QStringLiteral("[1] Chapter"));
    // The number counts titled elements, not queue places: this one is third in the queue but gets
    // 2, because the deleted one before it used no number.
    EXPECT_EQ(Db->ElementTitle(elements[2]), QStringLiteral("[2] Chapter"));
    EXPECT_EQ(Db->ElementTitle(elements[3]), QStringLiteral("[3] Chapter"));
    EXPECT_EQ(SubsetOperationRecord.NODone, 3);
    EXPECT_EQ(Messages.Last(), QStringLiteral("3 conversion(s) done"));
    CheckInvariants();
}

TEST_F(ElementOperations, TypeChangesLeaveTasksAlone)
{
    const int topic = Add(etTopic);
    const int task = Add(etTask);
    const int item = Add(etItem);
    // Taken after the item was added, so it includes that item.
    const int itemsBefore = Db->DataRecord.ItemTotal;
    Db->ElementOperations(QueueOf({topic, task, item}), noMakeItem);
    EXPECT_EQ(Record(topic).EType, etItem);
    EXPECT_EQ(Record(task).EType, etTask);
    EXPECT_EQ(Record(item).EType, etItem);
    // Just the topic changes. The item is one already and the task is left alone, so the total
    // grows by one and one conversion is reported.
    EXPECT_EQ(Db->DataRecord.ItemTotal, itemsBefore + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("1 conversion(s) done"));

    Db->ElementOperations(QueueOf({topic, task, item}), noMakeTopic);
    EXPECT_EQ(Record(topic).EType, etTopic);
    EXPECT_EQ(Record(item).EType, etTopic);
    EXPECT_EQ(Record(task).EType, etTask);
    // Now the former topic and the original item both become topics, which brings the total to one
    // below the start.
    EXPECT_EQ(Db->DataRecord.ItemTotal, itemsBefore - 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("2 conversion(s) done"));
    CheckInvariants();
}

TEST_F(ElementOperations, MakingConceptsAsksFirst)
{
    const QList<int> elements = AddMany(2);
    Messages.Answer(QStringLiteral("No"));
    Db->ElementOperations(QueueOf(elements), noMakeConcept);
    // The question is the sole message: after No there is no summary, and the elements keep their
    // type.
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Are you sure you want to crowd your concept registry?")});
    for (int e : elements)
        EXPECT_EQ(Record(e).EType, etTopic);
    EXPECT_TRUE(Window.Active);
}

TEST_F(ElementOperations, DrillAndTransfer)
{
    const int target = Add();
    const int moving = Add();
    const int holder = Add();
    const int inside = Add(etTopic, holder);
    Db->Drill->Add(holder, Unique);
    // Holder is in the drill already and keeps its first place, and moving enters once although it
    // is queued twice. NOActs still counts all three visits, so it is not the number of elements
    // added.
    Db->ElementOperations(QueueOf({moving, holder, moving}), noAddToDrill);
    EXPECT_EQ(Items(*Db->Drill), (QList<int>{holder, moving}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);

    // The target lies in the branch of holder once it moves there: holder is
    // then skipped.
    ASSERT_TRUE(Db->MoveHElement(target, inside, dmOnNode));
    // The branch now runs from the root through holder and inside to target. Moving holder under
    // target would close a ring, and target cannot go under itself, so one element of the three
    // moves.
    SubsetOperationRecord.ToBranch = target;
    Db->ElementOperations(QueueOf({moving, holder, target}), noTransfer);
    EXPECT_EQ(Db->GetParent(moving), target);
    EXPECT_EQ(Db->GetParent(holder), 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("1 element(s) moved"));
    CheckInvariants();
}

TEST_F(ElementOperations, NoneCountsTheElementsVisited)
{
    QList<int> elements = AddMany(3);
    ASSERT_TRUE(Db->DeleteNode(elements[0]));
    Db->ElementOperations(QueueOf(elements), noNone);
    // The deleted element does not count as visited, which leaves 2 of the 3 queued.
    EXPECT_EQ(Messages.Last(), QStringLiteral("0 element(s) found among 2"));
}

TEST_F(ElementOperations, SpreadOrdinalsOverTheRange)
{
    const QList<int> elements = AddMany(4);
    ScriptedAnswerer answers;
    // Answers are used in the order given, one for each dialog: this one types the range, and the
    // next closes the dialog that follows, whose button is spelled Ok.
    answers.Then(
        [](QDialog *d) {
            d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("1-9"));
        },
        QStringLiteral("OK"));
    answers.Click(QStringLiteral("Ok"));
    Db->ElementOperations(QueueOf(elements), noSpreadOrdinals);
    QList<double> ordinals;
    for (int e : elements)
        ordinals << Record(e).Ordinal.ToDouble();
    // The range is divided by the number of elements: (9 - 1) / 4 = 2, counted from 1. The upper
    // end 9 is not reached.
    EXPECT_EQ(ordinals, (QList<double>{1, 3, 5, 7}));
}

TEST_F(ElementOperations, OutstandingSpreadStartsAtThreeOrAtTheSpread)
{
    // The first place is the smaller of 3 and the typed spread: 5 gives 3, while 2 gives 2.
    for (const auto &[typed, position] : {std::pair{QStringLiteral("5"), 3}, std::pair{QStringLiteral("2"), 2}}) {
        ScriptedAnswerer answers;
        answers.Then(
            [typed = typed](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(typed); },
            QStringLiteral("OK"));
        ASSERT_TRUE(Db->AskOutstandingSpread());
        EXPECT_EQ(SubsetOperationRecord.OutstandingSpread, typed.toInt());
        EXPECT_EQ(SubsetOperationRecord.OutstandingPos, position);
    }
}

TEST_F(ElementOperations, DoneAnsweredAllDeletesTheRestWithoutAsking)
{
    const int parent = Add();
    const int child = Add(etTopic, parent);
    const QList<int> leaves = AddMany(3);
    Messages.Answer(QStringLiteral("All"));
    // The parent comes second, after the answer All has been given, so sparing it and its child
    // depends on the pass and not on another question.
    Db->ElementOperations(QueueOf({leaves[0], parent, leaves[1], leaves[2]}), noDone);
    for (int e : leaves)
        EXPECT_TRUE(Db->IsDeleted(e));
    EXPECT_FALSE(Db->IsDeleted(parent));
    EXPECT_FALSE(Db->IsDeleted(child));
    int questions = 0;
    for (const QString &text : Messages.Texts)
        questions += text.startsWith(QStringLiteral("Execute done?")) ? 1 : 0;
    EXPECT_EQ(questions, 1);
    // The parent has no components: nothing to do for it.
    EXPECT_EQ(Window.ComponentDeletions, 0);
    CheckInvariants();
}

TEST_F(ElementOperations, DoneCancelledStopsAfterTheCurrentElement)
{
    const QList<int> leaves = AddMany(3);
    // The third element needs no answer, because Cancel at the second ends the pass.
    Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("Cancel"));
    Db->ElementOperations(QueueOf(leaves), noDone);
    EXPECT_TRUE(Db->IsDeleted(leaves[0]));
    EXPECT_FALSE(Db->IsDeleted(leaves[1]));
    EXPECT_FALSE(Db->IsDeleted(leaves[2]));
    // An element is shown before its question, so the second one appears although it was kept.
    // What the window shows later is not compared.
    EXPECT_EQ(Window.Shown.mid(0, 2), (QList<int>{leaves[0], leaves[1]}));
    CheckInvariants();
}

TEST_F(ElementOperations, ACancelledPassLeavesTheRestUnchanged)
{
    const QList<int> elements = AddMany(12);
    // The user cancels while the progress box shows the fifth element.
    Statistics.OnUpdate = [] {
        // Refreshes can also come when no progress box exists, so the pointer is checked first.
        if (ProgressBox)
            ProgressBox->Quit = true;
    };
    SubsetOperationRecord.Title = QStringLiteral("Part");
    QStringList before;
    for (int element : elements)
        before << Db->ElementTitle(element);
    Db->ElementOperations(QueueOf(elements), noSetTitle);
    for (int i = 0; i < elements.size(); ++i) {
        // Titles are set with a step of 5, so the first refresh in the pass comes at the fifth
        // element. That element is still completed: places 0 to 4 get [1] to [5], and the sixth is
        // untouched.
        if (i < 5)
            EXPECT_EQ(Db->ElementTitle(elements[i]), QStringLiteral("[%1] Part").arg(i + 1));
        else
            EXPECT_EQ(Db->ElementTitle(elements[i]), before[i]) << i;
    }
    EXPECT_EQ(SubsetOperationRecord.NODone, 5);
    EXPECT_EQ(Messages.Last(), QStringLiteral("5 conversion(s) done"));
    EXPECT_FALSE(BulkOperationRunning);
    EXPECT_EQ(ProgressBox, nullptr);
    CheckInvariants();
}

TEST_F(ElementOperations, TheProgressBoxIsUpdatedEveryStepElements)
{
    const QList<int> elements = AddMany(1000);
    Statistics.Updates = 0;
    int refreshesDuringPass = 0;
    // Counts just the refreshes made while the pass runs, leaving out those before and after it.
    Statistics.OnUpdate = [&] { refreshesDuringPass += BulkOperationRunning ? 1 : 0; };
    Db->ElementOperations(QueueOf(elements), noAddToDrill);
    EXPECT_EQ(SubsetOperationRecord.Step, 300);
    // With a step of 300 the refreshes fall at 300, 600 and 900. The last 100 elements bring none,
    // yet they are processed, as the size of the drill shows.
    EXPECT_EQ(refreshesDuringPass, 3);
    EXPECT_EQ(Db->Drill->Size, 1000);
}

TEST_F(ElementOperations, TheRecordIsResetForEachPassButKeepsTheCallersParameters)
{
    // Leftovers from an imagined earlier pass: the two counters must be cleared, while the
    // template is a parameter that the caller sets before the pass.
    SubsetOperationRecord.NOActs = 9;
    SubsetOperationRecord.RetSum = 4;
    SubsetOperationRecord.TheTemplate = 3;
    SubsetOperationRecord.ExportContents = true;
    // Operations differ in how many elements go between two updates of the progress box, from 2
    // for templates and document export to 300 for a reset.
    const std::pair<TSubsetOp, int> steps[] = {{noDone, 5},          {noSetTitle, 5},       {noFitPriority, 40},
                                               {noAddToOutstanding, 40}, {noAddTemplate, 2}, {noExportDocument, 2},
                                               {noStatistics, 50},   {noReset, 300}};
    for (const auto &[op, step] : steps) {
        Db->ResetOperationRecord(op);
        EXPECT_EQ(SubsetOperationRecord.Step, step) << int(op);
    }
    EXPECT_EQ(SubsetOperationRecord.NOActs, 0);
    EXPECT_EQ(SubsetOperationRecord.RetSum, 0);
    EXPECT_EQ(SubsetOperationRecord.TheTemplate, 3);
    EXPECT_TRUE(SubsetOperationRecord.ExportDocument);
    // Was set to true above, so this choice does not survive a reset as the template does.
    EXPECT_FALSE(SubsetOperationRecord.ExportContents);
}

// Every operation that needs no dialog runs over a queue of mixed elements
// (a topic, a pending item, a dismissed topic, a task and a deleted element),
// leaves the collection consistent and the program ready for input, and
// reports what it counted.
class EveryOperation : public ElementOperations, public ::testing::WithParamInterface<TSubsetOp> {};

TEST_P(EveryOperation, RunsOverAMixedQueueAndReportsItsCount)
{
    const TSubsetOp op = GetParam();
    const int target = Add();
    const int topic = Add();
    const int item = Add(etItem);
    Db->Pending->Add(item, Unique);
    const int dismissed = Add();
    Db->SetDismiss(dismissed);
    const int task = Add(etTask);
    const int deleted = Add();
    // Stays in the queue as its fifth element, which leaves four live ones to visit.
    ASSERT_TRUE(Db->DeleteNode(deleted));
    SubsetOperationRecord.ToBranch = target;
    SubsetOperationRecord.Title = QStringLiteral("Step");
    // Drops what the preparation may have shown, so the checks below see the messages of the pass
    // alone.
    Messages.Texts.clear();
    // Answers are given just to the two operations that ask; they must be waiting before the pass
    // starts.
    if (op == noDone)
        Messages.Answer(QStringLiteral("All"));
    if (op == noMakeConcept)
        Messages.Answer(QStringLiteral("Yes"));

    Db->ElementOperations(QueueOf({topic, item, dismissed, task, deleted}), op);

    EXPECT_FALSE(BulkOperationRunning);
    EXPECT_EQ(ProgressBox, nullptr);
    EXPECT_TRUE(Window.Active);
    // A reference to the shared record, so it shows the counts that the pass has just left there.
    const TSubsetOperationRecord &r = SubsetOperationRecord;
    const QString acts = QString::number(r.NOActs);
    if (op == noMercy) {
        // The mercy window opens over the queue; closed without OK it
        // reschedules nothing.
        EXPECT_EQ(Messages.Shown(), 1);
        EXPECT_EQ(r.NOActs, 0);
    } else {
        // NODone counts the live elements visited and NOActs the changes made, so the first is 4
        // for each of these operations while the second varies.
        EXPECT_EQ(r.NODone, 4);
        QString summary;
        // Relies on the order of TSubsetOp: an operation placed between these two is expected to
        // report conversions.
        if (op >= noDismiss && op <= noSetFI)
            summary = acts + QStringLiteral(" conversion(s) done");
        else if (op == noTransfer)
            summary = acts + QStringLiteral(" element(s) moved");
        else if (op == noNone)
            summary = QStringLiteral("0 element(s) found among 4");
        // Statistics is the one operation in this list without an expected text, so its messages
        // are not compared.
        if (!summary.isEmpty()) {
            EXPECT_EQ(Messages.Last(), summary);
        }
        // Allows up to two counted changes for each of the four live elements.
        EXPECT_LE(r.NOActs, 8);
    }
    // What the element-specific operations must leave alone.
    EXPECT_TRUE(Db->IsDeleted(deleted));
    if (op == noMakeItem || op == noMakeTopic || op == noMakeConcept) {
        EXPECT_EQ(Record(task).EType, etTask);
    }
    CheckInvariants();
}

// The operations are listed by hand, so a new one runs here once it is added. Those that open
// dialogs, such as noCommit, noSpreadOrdinals and the exports, are left out because nothing here
// would answer them.
INSTANTIATE_TEST_SUITE_P(
    WithoutDialogs, EveryOperation,
    ::testing::Values(noNone, noDismiss, noDone, noReset, noMakeConcept, noMakeItem, noMakeTopic, noUndismiss,
                      noResetHistory, noSetOrdinal, noSetPositionOrdinal, noSetPendingOrdinal,
                      noSetDifficultyOrdinal, noBlendOrdinals, noModifyOrdinal, noSetAF, noModifyAF, noApplyTemplate,
                      noImposeTemplate, noDetachTemplate, noReplaceTemplate, noAddTemplate, noSetTitle,
                      noInsertPictures, noSetReference, noMergeReference, noSetConceptGroup, noAddToDrill, noSetFI,
                      noTransfer, noMercy, noStatistics));

TEST_F(ElementOperations, PositionAndPendingOrdinals)
{
    const QList<int> items = AddMany(3, etItem);
    Db->ElementOperations(QueueOf(items), noSetPositionOrdinal);
    for (int e : items)
        EXPECT_EQ(Record(e).Ordinal.ToDouble(), e);
    // The pending ordinal is the place in the pending queue, counted from 1, whatever the order of
    // the queue passed in: the third item gets 3 although it comes first here. The item left out
    // keeps its earlier ordinal.
    Db->ElementOperations(QueueOf({items[2], items[0]}), noSetPendingOrdinal);
    EXPECT_EQ(Record(items[2]).Ordinal.ToDouble(), 3);
    EXPECT_EQ(Record(items[0]).Ordinal.ToDouble(), 1);
    EXPECT_EQ(Record(items[1]).Ordinal.ToDouble(), items[1]);
}

// The main window's save dialog answers with a chosen file.
class TSavingMainWindow : public TCollectionMainWindow {
public:
    // The path returned as the user's choice; left empty, it means that no file was chosen.
    QString Chosen;
    // The folder and name proposed at each call, joined by a bar, so a test can check both and
    // count the calls.
    QStringList Proposals;
    QString SetTextSaveDialog(const QString &folder, const QString &name) override
    {
        Proposals << folder + QStringLiteral("|") + name;
        return Chosen;
    }
};

TEST_F(ElementOperations, QuestionsAndAnswersAreExportedToTheChosenFile)
{
    const int first = Add(etItem);
    const int second = Add(etItem);
    Db->_SetQA(first, QStringLiteral("One?"), QStringLiteral("Uno"));
    Db->_SetQA(second, QStringLiteral("Two?"), QStringLiteral("Dos"));
    TSavingMainWindow main;
    main.Chosen = CollectionFolder() + QStringLiteral("/export/qa.txt");
    QDir().mkpath(CollectionFolder() + QStringLiteral("/export"));
    TMainWindowServices *oldMain = Services().SetMainWindow(&main);
    TInstalledLauncher shell;
    ScriptedAnswerer answers;
    answers.Then(
        [](QDialog *d) {
            auto *checks = qobject_cast<TChecksDlg *>(d);
            // Inside the lambda a failed assertion leaves just the lambda, not the test.
            ASSERT_NE(checks, nullptr);
            checks->SetChecked(0, false); // plain text
            checks->SetChecked(3, true);  // element IDs
        },
        QStringLiteral("OK"));
    answers.Click(QStringLiteral("Ok"));
    Db->ElementOperations(QueueOf({first, second}), noExportQA);
    // Put back before the assertions below, since a failing one leaves the test at once and would
    // leave the service pointing at a destroyed local object.
    Services().SetMainWindow(oldMain);

    ASSERT_EQ(main.Proposals.size(), 1);
    EXPECT_TRUE(main.Proposals[0].endsWith(QStringLiteral(") (Q&A).txt"))) << main.Proposals[0].toStdString();
    // The folder of the chosen file is remembered as the text path.
    EXPECT_EQ(Db->TextPath, CollectionFolder() + QStringLiteral("/export"));
    QFile file(main.Chosen);
    // Opened without text mode, so the CR LF pairs compared below arrive unchanged.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("E: %1\r\nQ: One?\r\nA: Uno").arg(first))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("E: %1\r\nQ: Two?\r\nA: Dos").arg(second)));
    // The questions appear in the order of the queue.
    EXPECT_LT(text.indexOf(QStringLiteral("One?")), text.indexOf(QStringLiteral("Two?")));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    ASSERT_EQ(shell.Opened.size(), 1);
    EXPECT_EQ(shell.Opened[0].toLocalFile(), main.Chosen);
    // Both prepared answers were used, so neither dialog was skipped.
    EXPECT_EQ(answers.Pending(), 0);
}

TEST_F(ElementOperations, AnExportWithoutAChosenFileTouchesNothing)
{
    const int e = Add(etItem);
    ScriptedAnswerer answers;
    // One dialog is answered here, and no main window with a chosen path is installed.
    answers.Then([](QDialog *d) { qobject_cast<TChecksDlg *>(d)->SetChecked(0, true); }, QStringLiteral("OK"));
    Db->ElementOperations(QueueOf({e}), noExportTexts);
    // The pass ends before its first element, and the window is active again.
    EXPECT_EQ(SubsetOperationRecord.NODone, 0);
    EXPECT_TRUE(Window.Active);
}

// Dismissing, taking back and memorizing over a queue: each acts only on
// the statuses it is for and counts what it changed.
TEST_F(ElementOperations, StatusChangesOverAQueue)
{
    // The memory model gives memorized items their intervals.
    TLearningMemory memory(*Db);
    const QList<int> items = AddMany(3, etItem);
    const int dismissed = Add(etTopic);
    Db->SetDismiss(dismissed);

    Db->ElementOperations(QueueOf({items[0], items[1], dismissed}), noDismiss);
    for (int e : {items[0], items[1], dismissed})
        EXPECT_EQ(Record(e).EStatus, esDismissed) << e;
    EXPECT_FALSE(Db->Pending->InQueue(items[0]));
    // The topic was dismissed before, so it is visited but not counted.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    EXPECT_EQ(Messages.Last(), QStringLiteral("2 conversion(s) done"));
    CheckInvariants();

    // Back to the end of the pending queue in queue order; the pending one
    // stays where it is.
    Db->ElementOperations(QueueOf({dismissed, items[2], items[0]}), noUndismiss);
    EXPECT_EQ(Record(dismissed).EStatus, esPending);
    EXPECT_EQ(Record(items[0]).EStatus, esPending);
    EXPECT_EQ(Record(items[1]).EStatus, esDismissed);
    // The first pass took two items out of the queue, leaving items[2] in front; the other two
    // follow in queue order.
    EXPECT_EQ(Items(*Db->Pending), (QList<int>{items[2], dismissed, items[0]}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    CheckInvariants();

    // Memorizing with the default interval takes the pending and dismissed
    // elements of the queue.
    {
        // The inner block ends the answerer with this pass, so the later reset runs without
        // prepared answers.
        ScriptedAnswerer answers;
        answers.Click(QStringLiteral("OK")).Click(QStringLiteral("Ok"));
        Db->ElementOperations(QueueOf({items[1], items[2], dismissed}), noCommit);
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_EQ(answers.Titles().first(), QStringLiteral("Choices"));
    }
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    EXPECT_EQ(SubsetOperationRecord.MinInterval, 1);
    EXPECT_EQ(SubsetOperationRecord.MaxInterval, 0);
    for (int e : {items[1], items[2], dismissed})
        EXPECT_EQ(Record(e).EStatus, esMemorized) << e;
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 3);
    CheckInvariants();

    // Reset forgets the memorized ones (one stays memorized, so no question
    // about the last memorized element comes up) and moves a pending one to
    // the end of the pending queue.
    Db->ElementOperations(QueueOf({items[1], items[0], dismissed}), noReset);
    EXPECT_EQ(Record(items[1]).EStatus, esPending);
    EXPECT_EQ(Record(dismissed).EStatus, esPending);
    EXPECT_EQ(Record(items[2]).EStatus, esMemorized);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 1);
    EXPECT_TRUE(Db->Pending->InQueue(items[1]));
    // The pending item that just moved to the end counts too, beside the two that were forgotten.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    EXPECT_EQ(Messages.Last(), QStringLiteral("3 conversion(s) done"));
    CheckInvariants();
}

TEST_F(ElementOperations, AFactorsOfTopicsOnly)
{
    const int topic = Add(etTopic);
    const int item = Add(etItem);
    // Read before the pass, because the check is that the item keeps its own value, whatever that
    // is.
    const double itemAF = Record(item).AF.ToDouble();
    SubsetOperationRecord.AF = 2.5;
    Db->ElementOperations(QueueOf({topic, item}), noSetAF);
    EXPECT_NEAR(Record(topic).AF.ToDouble(), 2.5, 1e-9);
    EXPECT_NEAR(Record(item).AF.ToDouble(), itemAF, 1e-9);
    SubsetOperationRecord.AFModifier = 2;
    Db->ElementOperations(QueueOf({topic, item}), noModifyAF);
    // The modifier scales the part above 1.01, not the whole factor: 1.49 * 2 + 1.01 = 3.99.
    EXPECT_NEAR(Record(topic).AF.ToDouble(), (2.5 - 1.01) * 2 + 1.01, 1e-9);
    EXPECT_NEAR(Record(item).AF.ToDouble(), itemAF, 1e-9);
    EXPECT_EQ(Messages.Last(), QStringLiteral("1 conversion(s) done"));
    CheckInvariants();
}

TEST_F(ElementOperations, AddingToOutstandingSpreadsTheElements)
{
    TLearningMemory memory(*Db);
    // Twelve topics due today fill the outstanding queue.
    for (int i = 0; i < 12; ++i) {
        const int e = Add();
        Db->Pending->Add(e, Unique);
        ASSERT_TRUE(Db->MemorizeElement(e, 0, false));
        Db->Outstanding->Add(e, Unique);
    }
    QList<int> later;
    for (int i = 0; i < 3; ++i) {
        later << Add();
        Db->Pending->Add(later.last(), Unique);
        // With an interval of 5 days these are not due today, unlike the twelve above with an
        // interval of 0.
        ASSERT_TRUE(Db->MemorizeElement(later.last(), 5, false));
    }
    // Survives the reset at the start of a pass because it is the caller's parameter; for the same
    // reason it is switched off by hand afterwards, so that later tests do not inherit it.
    SubsetOperationRecord.IncludeTodayElements = true;
    {
        ScriptedAnswerer answers;
        answers.Then(
            [](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("5")); },
            QStringLiteral("OK"));
        answers.Click(QStringLiteral("Ok"));
        Db->ElementOperations(QueueOf(later), noAddToOutstanding);
        EXPECT_EQ(answers.Pending(), 0);
    }
    SubsetOperationRecord.IncludeTodayElements = false;
    // A spread of 5 starts at place 3, and each further element goes 5 places on: 3, 8 and 13. The
    // place for a next one, 18, stays in the record.
    EXPECT_EQ(Db->Outstanding->Locate(later[0]), 3);
    EXPECT_EQ(Db->Outstanding->Locate(later[1]), 8);
    EXPECT_EQ(Db->Outstanding->Locate(later[2]), 13);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    EXPECT_EQ(SubsetOperationRecord.OutstandingPos, 18);
    CheckInvariants();
}

TEST_F(ElementOperations, ThePassGivesBackTheMessageSinkItFound)
{
    TRecordingSink outer;
    SetMessageSink(&outer);
    const QList<int> elements = AddMany(2);
    Db->ElementOperations(QueueOf(elements), noAddToDrill);
    // Whatever the pass does with messages meanwhile, the sink set before it must be current
    // again, and the summary must have reached it.
    EXPECT_EQ(MessageSink(), &outer);
    ASSERT_FALSE(outer.Lines.isEmpty());
    EXPECT_EQ(outer.Lines.last().text, QStringLiteral("2 conversion(s) done"));
    // The sink is a local object, so it is taken out before it goes out of scope.
    SetMessageSink(nullptr);
}

// The memory model's spreading of priorities and its mercy rescheduling.
class TSpreadingMemory : public TMemoryModelServices {
public:
    TSpreadingMemory() { FOld = SetMemoryServices(this); }
    ~TSpreadingMemory() override { SetMemoryServices(FOld); }
    bool Accept = true;
    TSubsetOp Chosen = noIncreasePriority;
    QList<std::pair<int, int>> Spread;
    int MercyQueueSize = 0;
    bool PrepareSpreadPriorities(TQueue &queue) override
    {
        // Writes the chosen operation into the record, as an answered dialog would: from here on
        // the pass runs Chosen instead of the operation it was started with.
        SubsetOperationRecord.Executing = Chosen;
        return Accept;
    }
    void SpreadPriority(int element, int status) override { Spread << std::pair{element, status}; }
    void ShowMercyRescheduling(int variant, TQueue *subset) override
    {
        // -1 tells a missing queue from an empty one, which would give 0.
        MercyQueueSize = subset ? subset->Size : -1;
        // A made-up count that differs from the four queued elements, so the test can see that the
        // result comes from here.
        MercyRescheduled = 7;
    }

private:
    TMemoryServices *FOld = nullptr;
};

TEST_F(ElementOperations, PrioritiesAreSpreadByTheModelsChoice)
{
    TSpreadingMemory memory;
    QList<int> elements = AddMany(3);
    ASSERT_TRUE(Db->DeleteNode(elements[1]));
    Db->ElementOperations(QueueOf(elements), noSpreadPriority);
    // Each live element with its status.
    EXPECT_EQ(memory.Spread, (QList<std::pair<int, int>>{{elements[0], Db->GetStatus(elements[0])},
                                                         {elements[2], Db->GetStatus(elements[2])}}));
    // The pass was started with noSpreadPriority, but the record names the operation that the
    // model chose.
    EXPECT_EQ(SubsetOperationRecord.Executing, noIncreasePriority);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    EXPECT_EQ(Messages.Last(), QStringLiteral("2 conversion(s) done"));

    // A dialog answered with Cancel ends the pass before any element.
    memory.Accept = false;
    memory.Spread.clear();
    Messages.Texts.clear();
    Db->ElementOperations(QueueOf(elements), noFitPriority);
    EXPECT_TRUE(memory.Spread.isEmpty());
    // A refused dialog leaves no summary either, not even one with a count of 0.
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_TRUE(Window.Active);
}

TEST_F(ElementOperations, MercyReschedulingRunsAsAWhole)
{
    TSpreadingMemory memory;
    const QList<int> elements = AddMany(4);
    Db->ElementOperations(QueueOf(elements), noMercy);
    EXPECT_EQ(memory.MercyQueueSize, 4);
    // The count comes from MercyRescheduled, not from visiting the queue: the model got all four
    // elements in one call and reported 7.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 7);
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_TRUE(Window.Active);
}

} // namespace
