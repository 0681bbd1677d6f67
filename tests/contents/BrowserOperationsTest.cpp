// A browser hands its list over: to the element operations, learning,
// postponing and advancing, the collection's queues, the question-answer swap
// and the text-registry subset. The windows and passes it hands over to are
// recorded doubles; the files, questions and queue positions are real.
#include "components/ComponentData.h"
#include "contents/BranchOperations.h"
#include "contents/FindDialog.h"
#include "contents/browser/Browser.h"
#include "contents/search/ReplaceDlg.h"
#include "core/numeric/Queue.h"
#include "database/CollectionFixture.h"
#include "database/CollectionSettings.h"
#include "database/elements/ItemInfo.h"
#include "database/learning/BranchLearning.h"
#include "database/learning/SubsetFiles.h"
#include "memory/MemoryServices.h"
#include "memory/priority/NeuralQueue.h"
#include "memory/scheduling/PostponeData.h"
#include "platform/widgets/StringGrid.h"
#include "registries/window/RegistryFormLogic.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>
#include <memory>

namespace {

// Stands in for the main window: it records a request to open a registry subset as a pair of
// registry type and subset number and answers true, so TextSubsetClick can be checked without a
// registry window.
class TOperationsMain : public TCollectionMainWindow {
public:
    QList<std::pair<int, int>> OpenedRegistrySubsets;
    bool OpenRegSubset(int registryType, int subset) override
    {
        OpenedRegistrySubsets << std::pair{registryType, subset};
        return true;
    }
};

// The neural queue is built in memory; the expansions are recorded and make
// the queue as large as the test says.
class TNeuralMemory : public TMemoryModelServices {
public:
    // Owned here, while NeuralQueue hands out the bare pointer. That pointer dangles after
    // FreeNeuralQueue and is replaced by CreateNeuralQueue, so callers have to ask again after
    // either call.
    std::unique_ptr<TNeuralQueue> Queue;
    QStringList Steps;
    // NeuralQueueSize returns this number whatever Queue really holds. A test can thus pick either
    // side of the threshold of 50 without building a queue of that size.
    int SizeAfterFirstExpansion = 0;
    TNeuralQueue *NeuralQueue() override { return Queue.get(); }
    void FreeNeuralQueue() override
    {
        Steps << QStringLiteral("free");
        Queue.reset();
    }
    void CreateNeuralQueue() override
    {
        Steps << QStringLiteral("create");
        Queue = std::make_unique<TNeuralQueue>();
    }
    // Adds nothing to Queue, so afterwards the queue still holds just the elements the browser put
    // in as starting points. The step text reads like "expand 30 0.6".
    void ExpandNeuralQueue(int count, double strength) override
    {
        Steps << QStringLiteral("expand %1 %2").arg(count).arg(strength);
    }
    int NeuralQueueSize() override { return SizeAfterFirstExpansion; }
    void MarkNeuralQueueBuilt() override { Steps << QStringLiteral("built"); }
    // The delay of 33 is a marker. Finding it again in the data given to the Postpone double
    // proves that the loaded settings travelled on with the hand-over.
    void LoadPostponeSettings(TPostponeData &data, int, const QString &name) override
    {
        Steps << QStringLiteral("settings ") + name;
        data.ItemDelay = 33;
    }
};

// Replaces the main window, the memory services and the browser's hand-over functions with
// recording doubles, and restores them after each test. The collection and its queues are real, so
// tests change them through the browser and then read queues and files back.
class BrowserOperationsTest : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        FOldMain = Services().SetMainWindow(&Main);
        FOldMemory = SetMemoryServices(&Memory);
        // The whole set of functions is copied before its members are overwritten. The lambdas
        // below capture this fixture, so leaving one installed after the test would call into a
        // destroyed object.
        FOldHandOvers = BrowserHandOvers();
        TBrowserHandOvers &h = BrowserHandOvers();
        // The queue is copied into a plain list during the call, so the record stays valid
        // whatever becomes of the queue once the operation returns.
        h.ElementOperations = [this](TQueue &queue, TSubsetOp op) {
            Operations << std::pair{op, QueueList(queue)};
        };
        h.Postpone = [this](const TPostponeData &data) {
            Postponed << data;
            return PostponeResult;
        };
        // Writes 12 even when the range is refused. The return value alone tells the browser
        // whether to go on, which is what the advancing test relies on.
        h.AskIntervalRange = [this](uint16_t &range, TETypeSet) {
            range = 12;
            return RangeGiven;
        };
        // Of the type set, only the presence of etItem is recorded, as 1 or 0. Advancing topics
        // and tasks over the range 12 therefore reads "advance 0 12".
        h.Advance = [this](TETypeSet types, uint16_t range) {
            Calls << QStringLiteral("advance %1 %2").arg(types.Contains(etItem)).arg(range);
        };
        h.Reschedule = [this](TItems &items, int first, int last, int newFirst, int newLast) {
            Calls << QStringLiteral("reschedule %1 %2..%3 to %4..%5").arg(items.Size()).arg(first).arg(last).arg(newFirst).arg(newLast);
        };
        h.Learn = [this](TLearningMode mode) { Calls << QStringLiteral("learn %1").arg(int(mode)); };
        h.RandomTest = [this] { Calls << QStringLiteral("random test"); };
        h.NeuralReview = [this] { Calls << QStringLiteral("neural"); };
        h.BrowseOutstanding = [this] { Calls << QStringLiteral("outstanding"); };
        h.WindowCommand = [this](TBrowserShortcut c) { Calls << QStringLiteral("command %1").arg(int(c)); };
        OpenBrowserTypes = 0;
    }
    void TearDown() override
    {
        // The window goes first, while the doubles are still installed, so anything its
        // destruction triggers reaches them and not the restored services.
        Window.reset();
        BrowserHandOvers() = FOldHandOvers;
        SetMemoryServices(FOldMemory);
        Services().SetMainWindow(FOldMain);
        OpenBrowserTypes = 0;
        // The process target is global state that MakeOperationTarget changes. Left alone, it
        // could make a later test work on the browser destroyed above.
        ProcessTarget = ptCollection;
        ProcessTargetForm = nullptr;
    }
    // Queue positions run from 1 to Size inclusive. An empty queue gives an empty list, because
    // the loop is not entered.
    static QList<int> QueueList(const TQueue &queue)
    {
        QList<int> list;
        for (int p = 1; p <= queue.Size; ++p)
            list << queue.GetItem(p);
        return list;
    }
    int Add(const QString &title, TElementType type = etTopic)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, type);
        Db->SetTitle(e, title);
        return e;
    }
    // Titles count from 1 while the list counts from 0, so e[0] is the element titled "E1".
    QList<int> AddMany(int n, TElementType type = etTopic)
    {
        QList<int> list;
        for (int i = 1; i <= n; ++i)
            list << Add(QStringLiteral("E%1").arg(i), type);
        return list;
    }
    QString Path(const QString &name) const { return Db->GetSubsetPath() + u'/' + name; }
    // Converts the file's numbers to the same list type that QueueList gives, so file contents,
    // queues and expected lists compare directly.
    QList<int> FileList(const QString &file) const
    {
        const std::vector<int32_t> v = ReadSubsetFile(file);
        return QList<int>(v.begin(), v.end());
    }
    // Each call makes a new browser and then destroys the previous one, so pointers from an
    // earlier call must not be used again. The subset file is written first, because OpenList
    // takes the rows from it.
    TBrowser *Open(const QList<int> &list, TBrowserType type = btSubset)
    {
        TBrowserParameters params;
        params.SubsetFile = Path(QStringLiteral("fixture.sub"));
        WriteSubsetFile(params.SubsetFile, std::vector<int32_t>(list.begin(), list.end()));
        Window = std::make_unique<TBrowser>(nullptr);
        // Opened as btSubset whatever type was asked for: a btOutstanding browser would not take
        // its rows from the file given here.
        Window->OpenList(btSubset, params);
        // The list stands for a browser of another type.
        Window->TheType = type;
        return Window.get();
    }
    // A topic with a question text and an answer text (either may be left out).
    int QA(const QString &question, const QString &answer)
    {
        const int e = Add(question.isEmpty() ? QStringLiteral("no question") : question);
        TComponentData data(Db.get());
        data.SetParentElement(e);
        // Counts the components really created, not the sides offered. With an empty question the
        // answer becomes component 1, and with both sides present it becomes component 2.
        int n = 0;
        for (const auto &[text, isAnswer] : {std::pair{question, false}, std::pair{answer, true}}) {
            if (text.isEmpty())
                continue;
            // EXPECT is used because the ASSERT macros return without a value and do not compile
            // in a function that returns the element number.
            EXPECT_TRUE(data.CreateNewComponent(++n, ctText));
            data.SetTextItem(n, Db->TextRegistry->AddMember(text));
            if (isAnswer)
                data.MakeAnswer(n);
            else
                data.MakeQuestion(n);
        }
        data.Save(e);
        return e;
    }
    // Loads the components anew on each call, so it sees what was last saved to the collection and
    // not a copy the test holds from before an operation.
    QString ComponentText(int element, bool answer)
    {
        TComponentData data(Db.get());
        EXPECT_TRUE(data.Load(element));
        const int n = answer ? data.FindFirstATextComponent() : data.FindFirstQTextComponent();
        int p = data.GetTextItem(n);
        return Db->TextRegistry->GetName(p);
    }
    // Changes the status and the queue together, since a pending status alone does not put an
    // element in the pending queue. An element that is already pending is left as it is.
    void MakePending(int element)
    {
        if (Db->IsPending(element))
            return;
        SetStatus(element, esPending);
        Db->Pending->Add(element, Unique);
    }
    // Reads the complete record and writes it back with one field changed. Writing a fresh record
    // instead would wipe the element's other values.
    void SetStatus(int element, TElementStatus status)
    {
        TItemInfo r;
        Db->GetItemInfo(element, r);
        r.EStatus = status;
        Db->SetItemInfo(element, r);
    }

    TOperationsMain Main;
    // Main and Memory are declared before Window, so even by plain member order the browser is
    // destroyed before the doubles it calls.
    TNeuralMemory Memory;
    std::unique_ptr<TBrowser> Window;
    // Gets one entry for each hand-over, so an empty list after an operation means that the
    // browser stopped at its question.
    QList<std::pair<TSubsetOp, QList<int>>> Operations;
    QList<TPostponeData> Postponed;
    // The number of postponed elements the Postpone double reports back. The browser decides by it
    // whether to reopen.
    int PostponeResult = 0;
    bool RangeGiven = true;
    QStringList Calls;

private:
    TMainWindowServices *FOldMain = nullptr;
    TMemoryServices *FOldMemory = nullptr;
    TBrowserHandOvers FOldHandOvers;
};

} // namespace

TEST_F(BrowserOperationsTest, ElementOperationsGetTheListInRowOrderAfterTheirQuestion)
{
    // The rows are deliberately out of numeric order, so a list sorted by element number on its
    // way to the operation would fail the comparison.
    const QList<int> e = AddMany(3);
    Open({e[2], e[0], e[1]});
    struct Case {
        TSubsetOp op;
        QString answer; // empty: no question is asked
        bool runs;
    } cases[] = {
        {noStatistics, QString(), true},
        {noDismiss, QStringLiteral("No"), false},
        {noDismiss, QStringLiteral("Yes"), true},
        {noReset, QStringLiteral("Yes"), true},
    };
    for (const Case &c : cases) {
        // Cleared in each round. Otherwise the statistics hand-over of the first round would still
        // be counted in the second, where the answer "No" must leave nothing.
        Operations.clear();
        Messages.Texts.clear();
        if (!c.answer.isEmpty())
            Messages.Answer(c.answer);
        Window->BrowserOperations(c.op);
        if (c.answer.isEmpty()) {
            EXPECT_TRUE(Messages.Texts.isEmpty()) << int(c.op);
        } else {
            EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to ") + SubsetOperationVerb(c.op)
                                            + QStringLiteral(" all browser elements?"));
        }
        // ASSERT stops the test here on a wrong size, so that Operations[0] is not read from an
        // empty list.
        ASSERT_EQ(Operations.size(), c.runs ? 1 : 0) << int(c.op);
        if (c.runs) {
            EXPECT_EQ(Operations[0], (std::pair{c.op, QList<int>{e[2], e[0], e[1]}}));
        }
    }

    // Through the process menu's one entry once the browser is the target.
    Operations.clear();
    // Until this call SubsetOperation would not act on the browser's rows, since TearDown leaves
    // the collection as the target.
    Window->MakeOperationTarget();
    SubsetOperation(noStatistics);
    ASSERT_EQ(Operations.size(), 1);
    EXPECT_EQ(Operations[0].first, noStatistics);

    // The move to a branch names the branch, and asks like every operation
    // that needs acceptance.
    for (const auto &[answer, runs] : {std::pair{QStringLiteral("No"), false}, std::pair{QStringLiteral("Yes"), true}}) {
        Operations.clear();
        // Reset so that finding e[0] afterwards can only come from this round. The branch is noted
        // even when the answer is "No"; just the hand-over is held back.
        SubsetOperationRecord.ToBranch = 0;
        Messages.Answer(answer);
        Window->TransferBrowserToBranch(e[0]);
        EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to ") + SubsetOperationVerb(noTransfer)
                                        + QStringLiteral(" all browser elements?"));
        EXPECT_EQ(SubsetOperationRecord.ToBranch, e[0]);
        ASSERT_EQ(Operations.size(), runs ? 1 : 0) << answer.toStdString();
        if (runs) {
            EXPECT_EQ(Operations[0], (std::pair{noTransfer, QList<int>{e[2], e[0], e[1]}}));
        }
    }
}

TEST_F(BrowserOperationsTest, AddingToOutstandingAsksWhetherToSkipTodaysElements)
{
    const QList<int> e = AddMany(2);
    Open(e);
    const struct {
        // The question is put the other way round from the flag: "Yes" means skip, so
        // IncludeTodayElements becomes false, and "No" makes it true. "Cancel" hands nothing over.
        QString answer;
        bool runs, includeToday;
    } cases[] = {{"Yes", true, false}, {"No", true, true}, {"Cancel", false, false}};
    for (const auto &c : cases) {
        Operations.clear();
        // Starts from the opposite of the expected value, so the test passes only if the click
        // itself writes the flag.
        SubsetOperationRecord.IncludeTodayElements = !c.includeToday;
        Messages.Answer(c.answer);
        Window->AddToOutstandingClick();
        EXPECT_EQ(Messages.Last(), QStringLiteral("Skip elements added or reviewed today?"));
        ASSERT_EQ(Operations.size(), c.runs ? 1 : 0) << c.answer.toStdString();
        if (c.runs) {
            EXPECT_EQ(Operations[0].first, noAddToOutstanding);
            EXPECT_EQ(SubsetOperationRecord.IncludeTodayElements, c.includeToday);
        }
    }
}

TEST_F(BrowserOperationsTest, PostponingWritesTheListAndReopensOnlyAPostponedOutstandingBrowser)
{
    const QList<int> e = AddMany(3);
    const struct {
        // Reopening takes two conditions together, an outstanding browser and at least one
        // postponed element. The first row fails on the type, the second on the count of 0, and
        // the third meets both.
        TBrowserType type;
        bool delayAll;
        int postponed;
        bool reopens;
    } cases[] = {
        {btSubset, false, 2, false},
        {btOutstanding, true, 0, false},
        {btOutstanding, false, 1, true},
    };
    for (const auto &c : cases) {
        Calls.clear();
        Postponed.clear();
        Memory.Steps.clear();
        PostponeResult = c.postponed;
        Open({e[1], e[2]}, c.type);
        Window->PostponeBrowser(c.delayAll);
        // The file holds the rows in all three rounds, whether or not the double reports postponed
        // elements, because it is written before the hand-over that names it.
        EXPECT_EQ(FileList(Path("postponing.sub")), (QList<int>{e[1], e[2]}));
        ASSERT_EQ(Postponed.size(), 1);
        EXPECT_EQ(Postponed[0].Scope, postBrowser);
        EXPECT_EQ(Postponed[0].DelayAll, c.delayAll);
        EXPECT_EQ(Postponed[0].SubsetFile, Path("postponing.sub"));
        EXPECT_EQ(Postponed[0].ItemDelay, 33); // the "Default" settings were loaded
        EXPECT_EQ(Memory.Steps, QStringList{"settings Default"});
        EXPECT_EQ(Calls.contains("outstanding"), c.reopens) << int(c.type) << " " << c.postponed;
    }
}

TEST_F(BrowserOperationsTest, AdvancingAsksTheRangeBeforeWritingTheList)
{
    const QList<int> e = AddMany(2);
    Open(e);
    // A refused range must leave no trace: no advance.sub that a later command might read, and no
    // hand-over.
    RangeGiven = false;
    Window->AdvanceBrowser({etItem});
    EXPECT_FALSE(QFile::exists(Path("advance.sub")));
    EXPECT_TRUE(Calls.isEmpty());

    RangeGiven = true;
    Window->AdvanceBrowser({etTopic, etTask});
    EXPECT_EQ(FileList(Path("advance.sub")), e);
    EXPECT_EQ(Calls, QStringList{"advance 0 12"});
}

TEST_F(BrowserOperationsTest, LearningTheListClosesTheBrowserAndStartsTheElementWindow)
{
    const QList<int> e = AddMany(3, etItem);
    // Plain subset learning has a file of its own, while the two forced modes share review.sub, so
    // the second forced round overwrites the file of the first.
    const struct {
        TLearningMode mode;
        const char *file;
    } cases[] = {{lmSubset, "learn.sub"}, {lmForceSubset, "review.sub"}, {lmForceTopics, "review.sub"}};
    for (const auto &c : cases) {
        Calls.clear();
        Open({e[2], e[0]});
        Window->show();
        // Taken before learning starts, because the window is closed by the call and the title
        // must be the one the user saw in the browser.
        const QString caption = Window->windowTitle();
        Window->ExecuteBrowserLearning(c.mode);
        EXPECT_EQ(SettingsInForce.SubsetFile, Path(QLatin1String(c.file)));
        EXPECT_EQ(FileList(Path(QLatin1String(c.file))), (QList<int>{e[2], e[0]}));
        EXPECT_EQ(SettingsInForce.SubsetTitle, caption);
        EXPECT_EQ(SettingsInForce.LearningMode, c.mode);
        ASSERT_TRUE(SubsetLearning.SubsetCollected);
        EXPECT_EQ(QueueList(*SubsetLearning.SubsetCollected), (QList<int>{e[2], e[0]}));
        EXPECT_FALSE(Window->isVisible());
        EXPECT_EQ(Calls, QStringList{QStringLiteral("learn %1").arg(int(c.mode))});
    }
    // The collected queue belongs to global learning state, not to the browser, so it outlives the
    // window and has to be released here.
    Db->FreeSubsetLearning();
}

TEST_F(BrowserOperationsTest, RandomTestTakesTheListAndNeuralReviewSpreadsFromIt)
{
    const QList<int> e = AddMany(3);
    Open({e[1], e[0]});
    Window->show();
    Window->StartRandomTest();
    ASSERT_NE(Db->RandomTestItems, nullptr);
    EXPECT_EQ(QueueList(Db->RandomTestItems->Items), (QList<int>{e[1], e[0]}));
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Calls, QStringList{"random test"});
    Db->FreeRandomTestItems();

    // A second spread only while the queue stays below 50 elements.
    for (const auto &[size, steps] :
         {std::pair{10, QStringList{"free", "create", "expand 30 0.6", "expand 60 0.5", "built"}},
          std::pair{50, QStringList{"free", "create", "expand 30 0.6", "built"}}}) {
        // A size of 10 lies below 50 and brings the second, weaker spread with 60 and 0.5. A size
        // of exactly 50 does not, so the steps go straight from the first spread to "built".
        Calls.clear();
        Memory.Steps.clear();
        Memory.SizeAfterFirstExpansion = size;
        Open({e[2], e[1]});
        Window->GoNeuralClick();
        EXPECT_EQ(Memory.Steps, steps) << size;
        ASSERT_TRUE(Memory.Queue);
        // The recorded expansions add nothing, so the two elements counted here are the browser's
        // own rows. Their order in the queue is left open; Locate merely has to find each.
        EXPECT_EQ(Memory.Queue->Size(), 2);
        for (int element : {e[1], e[2]})
            EXPECT_GT(Memory.Queue->Locate(element), 0) << element;
        EXPECT_EQ(Calls, QStringList{"neural"});
    }
}

TEST_F(BrowserOperationsTest, SavePendingMovesPendingElementsToTheirRowNumbers)
{
    const QList<int> items = AddMany(4, etItem);
    // A new element starts pending; this one is taken out of learning.
    const int topic = Add("topic");
    SetStatus(topic, esDismissed);
    ASSERT_FALSE(Db->IsPending(topic));
    for (int i : items)
        MakePending(i);
    // Empties the queue but leaves the statuses alone. As items[3] is not added again below, it is
    // pending without a place in the queue, the case that row 5 needs.
    Db->Pending->Clear(true);
    for (int i : {items[0], items[1], items[2]})
        Db->Pending->Add(i, NotUnique);
    // Row 1 is not pending; row 2 moves items[2] to position 2; row 4 lies
    // beyond the queue and appends items[0]; row 5 appends items[3].
    Open({topic, items[2], items[1], items[0], items[3]});

    // The argument true selects the pending queue and false the priority queue. After "No" the
    // queue must keep the order it was given above.
    Messages.Answer("No");
    Window->SaveInQueueClick(true);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Modify the pending queue?"));
    EXPECT_EQ(QueueList(*Db->Pending), (QList<int>{items[0], items[1], items[2]}));

    Messages.Answer("Yes");
    Window->SaveInQueueClick(true);
    // Traced from 0, 1, 2: row 2 gives 0, 2, 1; row 3 finds items[1] already at position 3; row 4
    // takes items[0] out and appends it, giving 2, 1, 0; row 5 appends 3.
    EXPECT_EQ(QueueList(*Db->Pending), (QList<int>{items[2], items[1], items[0], items[3]}));
    // The queue's file holds the same.
    EXPECT_EQ(FileList(Db->Pending->Filename), QueueList(*Db->Pending));
}

TEST_F(BrowserOperationsTest, SavePriorityPutsTheListOnTopOfThePriorityQueue)
{
    const QList<int> e = AddMany(5);
    // Kept as the reference, since the test assumes nothing about the order in which new elements
    // enter the priority queue.
    const QList<int> before = QueueList(*Db->PQueue);
    ASSERT_GE(before.size(), 5);
    Open({e[4], e[1]});
    Messages.Answer("Yes");
    Window->SaveInQueueClick(false);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Modify the priority queue?"));
    const QList<int> after = QueueList(*Db->PQueue);
    EXPECT_EQ(after.mid(0, 2), (QList<int>{e[4], e[1]}));
    // Nothing else moved relative to each other; nothing came or went.
    QList<int> rest = before;
    // Taking the two moved elements out of the old order must leave exactly the tail of the new
    // one. That catches a lost, doubled or reordered element in a single comparison.
    rest.removeOne(e[4]);
    rest.removeOne(e[1]);
    EXPECT_EQ(after.mid(2), rest);
}

TEST_F(BrowserOperationsTest, SaveDrillRewritesDrillDatAndAsksOnlyOverAFullQueue)
{
    const QList<int> e = AddMany(4, etItem);
    const QString drill = Db->DatabasePath() + QStringLiteral("/info/drill.dat");
    // Both the queue in memory and its file are emptied, so the first save meets an empty drill
    // and must not ask anything.
    Db->Drill->Clear(true);
    Db->Drill->ForceSave();
    Db->DrillRandomized = false;
    Open({e[3], e[1]});
    Messages.Texts.clear();
    Window->SaveDrillClick();
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_EQ(FileList(drill), (QList<int>{e[3], e[1]}));
    EXPECT_EQ(QueueList(*Db->Drill), (QList<int>{e[3], e[1]}));
    EXPECT_EQ(Db->Drill->Filename, drill);
    EXPECT_TRUE(Db->DrillRandomized);

    Open({e[0]});
    // The drill now holds e[3] and e[1] from the first save. "No" must keep them in both file and
    // memory, and "Yes" must replace them in both with the single row e[0].
    for (const auto &[answer, expected] :
         {std::pair{QStringLiteral("No"), QList<int>{e[3], e[1]}}, std::pair{QStringLiteral("Yes"), QList<int>{e[0]}}}) {
        Messages.Answer(answer);
        Window->SaveDrillClick();
        EXPECT_EQ(Messages.Last(), QStringLiteral("Overwrite final drill queue?"));
        EXPECT_EQ(FileList(drill), expected);
        EXPECT_EQ(QueueList(*Db->Drill), expected);
    }
}

TEST_F(BrowserOperationsTest, SwapCountsOnlyElementsWithBothSidesAndMovesTheTitle)
{
    const int both = QA("What is H2O?", "Water");
    const int questionOnly = QA("Lonely question", QString());
    const int answerOnly = QA(QString(), "Lonely answer");
    const int gone = QA("Deleted question", "Deleted answer");
    // The title is the question's own text member.
    TComponentData data(Db.get());
    ASSERT_TRUE(data.Load(both));
    const int questionMember = data.GetTextItem(data.FindFirstQTextComponent());
    const int answerMember = data.GetTextItem(data.FindFirstATextComponent());
    // The title is made to share the question's text member. That lets the test see the title move
    // on to the answer's member in the swap, and back in the second one.
    Db->SetTitlePointer(both, questionMember);
    Db->DeleteNode(gone);

    // Of the four rows only the second can be swapped: one lacks an answer, one lacks a question,
    // and one was deleted after it was listed. The expected count is therefore 1.
    const QList<int> list{questionOnly, both, answerOnly, gone};
    Open(list);
    Messages.Answer("No");
    Window->SwapQAClick();
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("Are you sure you want to swap all questions with answers in the element set?"));
    EXPECT_EQ(ComponentText(both, false), QStringLiteral("What is H2O?"));

    // Called directly rather than through the click, because the function returns the number of
    // swapped elements.
    EXPECT_EQ(SwapQuestionsWithAnswers(*Db, list, nullptr), 1);
    EXPECT_EQ(ComponentText(both, false), QStringLiteral("Water"));
    EXPECT_EQ(ComponentText(both, true), QStringLiteral("What is H2O?"));
    EXPECT_EQ(Db->GetTitleItem(both), answerMember);
    EXPECT_EQ(ComponentText(questionOnly, false), QStringLiteral("Lonely question"));
    // Swapping twice gives the first state back.
    EXPECT_EQ(SwapQuestionsWithAnswers(*Db, list, nullptr), 1);
    EXPECT_EQ(ComponentText(both, false), QStringLiteral("What is H2O?"));
    EXPECT_EQ(Db->GetTitleItem(both), questionMember);
}

TEST_F(BrowserOperationsTest, TextSubsetHoldsEachTextOnceInNameOrderWithoutSounds)
{
    TRegistry *texts = Db->TextRegistry;
    const int zeta = texts->AddMember(QStringLiteral("Zeta text"));
    const int alpha = texts->AddMember(QStringLiteral("Alpha text"));
    const int mid = texts->AddMember(QStringLiteral("Middle spelling"));
    const int sound = texts->AddMember(QStringLiteral("Beta sound caption"));
    // Builds an element whose components are numbered from 1 in the order given, each pointing to
    // an existing text member. Two elements can thus share one text.
    const auto element = [&](std::initializer_list<std::pair<TComponentType, int>> components) {
        const int e = Add(QStringLiteral("holder"));
        TComponentData data(Db.get());
        data.SetParentElement(e);
        int n = 0;
        for (const auto &[type, member] : components) {
            EXPECT_TRUE(data.CreateNewComponent(++n, type));
            data.SetTextItem(n, member);
        }
        data.Save(e);
        return e;
    };
    const int a = element({{ctText, zeta}, {ctSound, sound}});
    const int b = element({{ctSpell, mid}, {ctText, zeta}});
    const int c = element({{ctHTM, alpha}});
    // The members come in the order they are first met: zeta from a, mid from b, where zeta is a
    // repeat, and alpha from c. The sound's caption is left out. Sorting by name happens only for
    // the file below.
    EXPECT_EQ(ListedTextMembers(*Db, {a, b, c}), (QList<int>{zeta, mid, alpha}));

    Open({a, b, c});
    Window->TextSubsetClick();
    EXPECT_EQ(FileList(texts->GetSubsetFileName(1)), (QList<int>{alpha, mid, zeta}));
    EXPECT_EQ(Main.OpenedRegistrySubsets, (QList<std::pair<int, int>>{{rtText, 1}}));
}

TEST_F(BrowserOperationsTest, RandomReviewMovesToAnotherLiveRow)
{
    const QList<int> e = AddMany(3);
    Db->DeleteNode(e[1]);
    Open(e);
    // The row is picked at random, so one round could pass by luck. With row 2 deleted, just rows
    // 1 and 3 remain, and each round must switch between them.
    for (int i = 0; i < 20; ++i) {
        const int before = Window->CurrentRow();
        Window->RandomReview();
        EXPECT_NE(Window->CurrentRow(), before);
        EXPECT_NE(Window->GetElement(Window->CurrentRow()), e[1]);
    }
    // With a single row there is no other to move to. The call must still return and stay on row 1
    // instead of searching on.
    Open({e[0]});
    Window->RandomReview();
    EXPECT_EQ(Window->CurrentRow(), 1);
}

TEST_F(BrowserOperationsTest, RescheduleAndTheInvisibleCommandsHandOver)
{
    const QList<int> e = AddMany(2);
    Open(e, btOutstanding);
    // Set after opening, because OpenList is given parameters that name a subset file and no days.
    // The first and last day reach the hand-over unchanged, and the new range is today for both
    // ends.
    Window->BParams.FirstDay = 100;
    Window->BParams.LastDay = 105;
    Window->RescheduleForToday();
    const int today = Db->Today();
    EXPECT_EQ(Calls, QStringList{QStringLiteral("reschedule 2 100..105 to %1..%1").arg(today)});

    // The invisible items carry their shortcuts; the row element is shown
    // first where the command works on it.
    const struct {
        const char *name, *key;
        QString call;
    } cases[] = {
        {"InvDismiss", "Ctrl+D", QStringLiteral("command %1").arg(int(bsDismiss))},
        {"InvDone", "Ctrl+Shift+Return", QStringLiteral("command %1").arg(int(bsDone))},
        {"InvTasklist", "F4", QStringLiteral("command %1").arg(int(bsTasklist))},
        {"InvReviewAll", "Ctrl+Shift+L", QStringLiteral("learn %1").arg(int(lmForceSubset))},
    };
    for (const auto &c : cases) {
        // A new browser for each command, since the review command closes the one it learns from.
        // Calls is cleared after opening, so just the triggered action is recorded.
        Open(e);
        Calls.clear();
        auto *action = Window->findChild<QAction *>(QLatin1String(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(c.key))) << c.name;
        EXPECT_TRUE(action->isEnabled()) << c.name;
        action->trigger();
        EXPECT_EQ(Calls, QStringList{c.call}) << c.name;
    }
    Db->FreeSubsetLearning();
}

TEST_F(BrowserOperationsTest, NoOperationEntryStaysGreyed)
{
    Open(AddMany(1));
    QStringList greyed;
    // Entries without a name are passed over, as are buttons whose names start with "qt_", which
    // Qt gives to its own inner widgets. The names of the others are collected, so a failure shows
    // which are disabled.
    for (QAction *action : Window->PopupMenu1->findChildren<QAction *>())
        if (!action->isEnabled() && !action->objectName().isEmpty())
            greyed << action->objectName();
    for (QToolButton *button : Window->findChildren<QToolButton *>())
        if (!button->isEnabled() && !button->objectName().startsWith(QStringLiteral("qt_")))
            greyed << button->objectName();
    EXPECT_TRUE(greyed.isEmpty()) << greyed.join(u' ').toStdString();
}

TEST_F(BrowserOperationsTest, TheProcessButtonDropsDownTheProcessMenuWhenFirstOpened)
{
    const QList<int> e = AddMany(2);
    Open({e[1], e[0]});
    auto *button = Window->findChild<QToolButton *>(QStringLiteral("ProcessBtn"));
    ASSERT_TRUE(button && button->menu());
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    // Nothing is built before the menu is first wanted.
    EXPECT_TRUE(button->menu()->isEmpty());
    EXPECT_EQ(Window->findChild<QMenu *>(QStringLiteral("ProcessMenu")), nullptr);

    // Opened twice, because filling the menu on each aboutToShow could append the entries again.
    // The signal is emitted directly, which runs the filling without a popup that waits for the
    // user.
    for (int opening = 0; opening < 2; ++opening) {
        emit button->menu()->aboutToShow();
        QStringList shown, built;
        for (QAction *a : button->menu()->actions())
            shown << a->text();
        // Comparing with a newly created menu keeps the test independent of the actual entries:
        // adding one to CreateProcessMenu needs no change here.
        std::unique_ptr<QMenu> fresh(CreateProcessMenu(nullptr));
        for (QAction *a : fresh->actions())
            built << a->text();
        EXPECT_EQ(shown, built) << opening;
    }
    EXPECT_EQ(Window->findChildren<QMenu *>(QStringLiteral("ProcessMenu")).size(), 1);

    // Its commands reach this browser once it is the target.
    Window->MakeOperationTarget();
    QAction *statistics = nullptr;
    for (QAction *a : Window->findChild<QMenu *>(QStringLiteral("ProcessMenu"))->findChildren<QAction *>())
        if (a->objectName() == QLatin1String("PMStatistics"))
            statistics = a;
    ASSERT_NE(statistics, nullptr);
    statistics->trigger();
    ASSERT_EQ(Operations.size(), 1);
    EXPECT_EQ(Operations[0], (std::pair{noStatistics, QList<int>{e[1], e[0]}}));
}

TEST_F(BrowserOperationsTest, SearchingTheBrowserWritesItsListForTheFindDialog)
{
    const QList<int> e = AddMany(2);
    Open({e[1], e[0]});
    Window->SearchBrowserClick();
    EXPECT_EQ(FileList(Path("searched_browser.sub")), (QList<int>{e[1], e[0]}));
    EXPECT_EQ(SearchOptions.Mode, SearchBrowser);
    // The dialog and the search options are global, so both are put back before another test can
    // find this browser's list still chosen as the search range.
    CloseFindDialog();
    SearchOptions = TSearchOptions();
}

TEST_F(BrowserOperationsTest, ReplacingRunsOverTheBrowserThatOpenedTheDialog)
{
    // The dialog takes the activation from the browser: the browser that
    // opened it is still the one replaced in.
    const int member = Db->TextRegistry->AddMember(QStringLiteral("old words"));
    const int e = Add("holder");
    TComponentData data(Db.get());
    data.SetParentElement(e);
    ASSERT_TRUE(data.CreateNewComponent(1, ctText));
    data.SetTextItem(1, member);
    data.Save(e);
    Open({e});
    Window->show();
    Window->SearchAndReplaceClick();
    ASSERT_NE(ReplaceDialog(), nullptr);
    // Stands for the moment the dialog becomes the active window. The active browser is then gone,
    // but the one remembered for searching must remain, or replacing would have no list to work
    // on.
    Window->MyDeactivate();
    EXPECT_EQ(ActiveBrowser(), nullptr);
    EXPECT_EQ(SearchedBrowser(), Window.get());
    ReplaceDialog()->findChild<QLineEdit *>(QStringLiteral("FindEdit"))->setText(QStringLiteral("old"));
    ReplaceDialog()->findChild<QLineEdit *>(QStringLiteral("ReplaceEdit"))->setText(QStringLiteral("new"));
    Messages.Answer("Yes");
    ReplaceDialog()->findChild<QPushButton *>(QStringLiteral("ReplaceAllBtn"))->click();
    EXPECT_FALSE(Messages.Texts.contains(QStringLiteral("Cannot replace while the browser is closed")));
    // The same member number now gives the new text, so the registry entry was changed in place
    // and the element's component did not have to be pointed elsewhere.
    int p = member;
    EXPECT_EQ(Db->TextRegistry->GetName(p), QStringLiteral("new words"));
    EXPECT_EQ(FileList(Path("BrowserSearchAndReplace.sub")), QList<int>{e});
    CloseReplaceDialog();
    SearchOptions = TSearchOptions();
}
