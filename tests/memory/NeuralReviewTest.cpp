/*
 * Tests how activation spreads from one element to related ones and how the resulting queue hands
 * out the next element to review. Tests build a small element tree with Child, call
 * SpreadActivation or add to the queue directly, then read back which elements are queued and with
 * what priority. Priorities run from 0, the strongest, to 1, the weakest. The queue and the
 * analysis box are global state shared with the tested code, so the fixture resets the queue
 * before each test and clears both afterwards.
 */
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "memory/MemoryServices.h"
#include "memory/PriorityFixture.h"
#include "memory/priority/NeuralQueue.h"

#include <QStringList>

namespace {

// The neural analysis's box: the activation log's lines.
class TLogBox : public TProgressBox {
public:
    QStringList Lines;
    void Report(const QString &text, bool) override { Lines << text; }
    // Reduces each log entry to its first line, the kind of event, so a test can compare the
    // sequence without the element details that follow the first line break.
    QStringList Kinds() const
    {
        QStringList kinds;
        for (const QString &line : Lines)
            kinds << line.section(QStringLiteral("\r\n"), 0, 0);
        return kinds;
    }
};

} // namespace

// Gives each test an empty queue on top of the priority fixture's collection, with helpers that
// read the queue by element instead of by position.
class NeuralReview : public PriorityFixture {
protected:
    void SetUp() override
    {
        PriorityFixture::SetUp();
        ResetNeuralQueue();
        // No expansion unless a test asks for it.
        Db->DataRecord.MemorizedCount = 0;
    }
    void TearDown() override
    {
        // Tests point this global at a box on their own stack, which is gone by the time TearDown
        // runs; the pointer must not outlive the test.
        NeuralAnalysisBox = nullptr;
        FreeNeuralQueue();
        PriorityFixture::TearDown();
    }
    // Adds a topic under the parent and overwrites its repetition data. A lastRepetition of 0
    // stands for three days ago, so day 0 itself cannot be requested; pass Today() for an element
    // already reviewed today.
    int Child(int parent, TElementStatus status = esMemorized, int lastRepetition = 0)
    {
        const int element = Db->AddNewElement(-1, parent, dmOnNode, etTopic);
        TItemInfo r = Record(element);
        r.EStatus = status;
        r.Interval = 10;
        r.LastRepetition = int16_t(lastRepetition ? lastRepetition : Db->Today() - 3);
        Db->SetItemInfo(element, r);
        return element;
    }
    // An element that is not queued is located at position 0, for which the queue answers 1, so
    // absence reads as the weakest priority and not as an error. Check Locate first where the
    // difference matters.
    double Neuro(int element) { return NeuralQueue()->GetNeuroPriority(NeuralQueue()->Locate(element)); }
    // Brings the percentage down to the 0 to 1 scale that CombinePriorities works on.
    double Own(int element) { return GetElementPriority(element) / 100; }
    // Sorted by element number, so that comparisons do not depend on queue order. Positions in the
    // queue start at 1.
    QList<int> Queued()
    {
        QList<int> elements;
        for (int p = 1; p <= NeuralQueue()->Size(); ++p)
            elements << NeuralQueue()->GetItem(p);
        std::sort(elements.begin(), elements.end());
        return elements;
    }
};

TEST_F(NeuralReview, NeuroPrioritiesCombineAndAreStoredInMillionths)
{
    // The complements are multiplied: 1 - 0.8 x 0.5 = 0.6. Combining therefore only weakens a
    // priority or, with 0, leaves it unchanged.
    EXPECT_DOUBLE_EQ(CombinePriorities(0.2, 0.5), 0.6);
    EXPECT_DOUBLE_EQ(CombinePriorities(0.3, 0), 0.3);
    const QList<int> order = Ordered(3);
    TNeuralQueue &queue = *NeuralQueue();
    // The element at the top (0 %) added with 0 and 0 is activated fully.
    queue.Add(order[0], 0, 0);
    EXPECT_DOUBLE_EQ(Neuro(order[0]), 0);
    queue.Add(order[2], 0.5, 0);
    EXPECT_DOUBLE_EQ(Neuro(order[2]), 1); // its own priority 100 % counts
    queue.SetNeuroPriority(2, 0.25);
    // The stored number is negated, so a stronger priority has the larger stored value: 0.25
    // becomes -250000.
    EXPECT_EQ(queue.ThePriority.GetItem(2), -250000);
    EXPECT_DOUBLE_EQ(queue.GetNeuroPriority(2), 0.25);
    // Positions outside the queue, here 3 of 2 and 0, give the weakest priority.
    EXPECT_DOUBLE_EQ(queue.GetNeuroPriority(3), 1);
    EXPECT_DOUBLE_EQ(queue.GetNeuroPriority(0), 1);
    // Re-adding: a weaker combination changes nothing, a stronger one lowers it.
    queue.Add(order[2], 0.4, 0);
    EXPECT_DOUBLE_EQ(Neuro(order[2]), 0.25);
    // 1 - 0.9 x 0.9 = 0.19. The element's own priority of 100 % would force the result to 1, so
    // re-adding leaves it out.
    queue.Add(order[2], 0.1, 0.1);
    EXPECT_NEAR(Neuro(order[2]), 0.19, 1e-6);
    // Element 0 and elements outside the priority queue never enter.
    Db->PQueue->Remove(order[1]);
    queue.Add(order[1], 0, 0);
    queue.Add(0, 0, 0);
    EXPECT_EQ(queue.Size(), 2);
    queue.Remove(order[0]);
    // Removal moves later entries up, and the priority has to move along with its element.
    EXPECT_EQ(queue.GetItem(1), order[2]);
    EXPECT_NEAR(queue.GetNeuroPriority(1), 0.19, 1e-6);
}

TEST_F(NeuralReview, TheStrongestIsDrawnMostOftenAndTheDrawnLeaves)
{
    // A fixed seed makes the count of strongest-first draws repeatable.
    RandSeed(161);
    const QList<int> order = Ordered(6);
    int strongestFirst = 0;
    for (int round = 0; round < 50; ++round) {
        ResetNeuralQueue();
        NeuralQueue()->Add(order[0], 0, 0);
        for (int i = 1; i < 6; ++i)
            NeuralQueue()->Add(order[i], 0.9, 0);
        const int picked = NeuralQueue()->PickNext();
        strongestFirst += picked == order[0];
        EXPECT_FALSE(NeuralQueue()->Locate(picked));
        EXPECT_EQ(NeuralQueue()->Size(), 5);
    }
    EXPECT_GE(strongestFirst, 45);
    // One element stays; none gives 0.
    ResetNeuralQueue();
    EXPECT_EQ(NeuralQueue()->PickNext(), 0);
    NeuralQueue()->Add(order[3], 0.5, 0);
    EXPECT_EQ(NeuralQueue()->PickNext(), order[3]);
    EXPECT_EQ(NeuralQueue()->Size(), 1);
}

TEST_F(NeuralReview, ParentAndSiblingsWithTheirWeightsAndLogLines)
{
    const int topic = Child(1);
    const int first = Child(topic), second = Child(topic), third = Child(topic);
    TLogBox box;
    NeuralAnalysisBox = &box;
    SpreadActivation(second, 0.05);

    EXPECT_EQ(Queued(), (QList<int>{topic, first, third}));
    // Before the element's own priority this is 1 - 0.95 x 0.01 = 0.9905. The tolerance covers
    // rounding to millionths.
    EXPECT_NEAR(Neuro(topic), CombinePriorities(CombinePriorities(0.05, 0.99), Own(topic)), 1e-6);
    const double siblings = CombinePriorities(0.05, 0.95);
    // Siblings combine two weights: 0.05 with 0.95 gives 0.9525, and 0.3 then gives 0.96675,
    // before the own priority.
    EXPECT_NEAR(Neuro(first), CombinePriorities(CombinePriorities(siblings, 0.3), Own(first)), 1e-6);
    EXPECT_NEAR(Neuro(third), CombinePriorities(CombinePriorities(siblings, 0.3), Own(third)), 1e-6);
    EXPECT_EQ(box.Kinds(), (QStringList{"Activation: Spreading activation", "Activation: Following concept links",
                                        "Activation: Following inter-element links", "Activation: Parent",
                                        "Activation: Adding new element", "Activation: Collecting siblings",
                                        "Activation: Adding new element", "Activation: Adding new element"}));
    const QString parent = box.Lines[3];
    EXPECT_TRUE(parent.contains(QStringLiteral("\r\n   ") + Db->ElementDescription(topic) + QStringLiteral("\r\n   ")));
    EXPECT_TRUE(parent.contains(QStringLiteral("Source of activation: ") + Db->ElementDescription(second)));
    EXPECT_TRUE(parent.contains(QStringLiteral("Link priority: 0.05\r\n   Layer priority: 0.99")));
    EXPECT_TRUE(parent.contains(QStringLiteral("Element priority: ")));
    // The opening line is logged before anything is queued.
    EXPECT_TRUE(box.Lines[0].contains(QStringLiteral("Size: 0")));
}

TEST_F(NeuralReview, TheRootArticleTakesThePlaceOfTheParent)
{
    const int article = Child(1);
    const int branch = Child(1);
    const int extract = Child(branch), sibling = Child(branch);
    Db->SetRootArticle(extract, article);
    SpreadActivation(extract, 0.2);
    // The branch is the extract's real parent, yet it stays out once a root article is set.
    EXPECT_EQ(Queued(), (QList<int>{article, sibling}));
    EXPECT_NEAR(Neuro(article), CombinePriorities(CombinePriorities(0.2, 0.05), Own(article)), 1e-6);
    // With a root article the siblings get 0.13 in place of 0.95: 0.2 becomes 0.304, then 0.5128
    // with 0.3.
    EXPECT_NEAR(Neuro(sibling),
                CombinePriorities(CombinePriorities(CombinePriorities(0.2, 0.13), 0.3), Own(sibling)), 1e-6);
}

TEST_F(NeuralReview, TheSiblingWalkEndsWithTheSiblings)
{
    const int parent = Child(1);
    QList<int> children;
    for (int i = 0; i < 12; ++i)
        children << Child(parent);
    const int lone = Child(children[0]);
    // From the first child: only following siblings, 9 steps at most.
    SpreadActivation(children[0], 0.05);
    QList<int> expected{parent, lone};
    // Takes children 1 to 9 and leaves out 10 and 11, which lie beyond the step limit.
    expected += children.mid(1, 9);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Queued(), expected);
    // An only child activates its parent and descendants nothing else.
    ResetNeuralQueue();
    SpreadActivation(lone, 0.05);
    EXPECT_EQ(Queued(), QList<int>{children[0]});
    // The root is never activated as a parent.
    ResetNeuralQueue();
    SpreadActivation(parent, 0.05);
    EXPECT_FALSE(NeuralQueue()->Locate(1));
    EXPECT_GT(NeuralQueue()->Size(), 0);
    EXPECT_TRUE(Messages.Texts.isEmpty());
}

TEST_F(NeuralReview, WrongElementsAreRefused)
{
    SpreadActivation(0, 0.05);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Adding ElementNo=0 to neural queue"));
    SpreadActivation(Db->ItemInfoSize() + 5, 0.05);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Adding invalid element to neural queue\r\n")));
    EXPECT_EQ(NeuralQueue()->Size(), 0);
}

TEST_F(NeuralReview, ElementsReviewedTodayEndTheReviewAfter101Picks)
{
    const int parent = Child(1);
    for (int i = 0; i < 150; ++i)
        NeuralQueue()->Add(Child(parent, esMemorized, Db->Today()), 0.5, 0);
    ASSERT_EQ(NeuralQueue()->Size(), 150);
    EXPECT_EQ(NextDueNeuralElement(), 0);
    // 150 queued less 101 picks, each of which removed its element.
    EXPECT_EQ(NeuralQueue()->Size(), 49);
    // A dismissed element is passed over too; a due one is taken.
    const int dismissed = Child(parent, esDismissed);
    // Last repeated three days ago with an interval of 10, so it is accepted before that interval
    // has run out.
    const int due = Child(parent);
    ResetNeuralQueue();
    NeuralQueue()->Add(dismissed, 0, 0);
    NeuralQueue()->Add(due, 0.9, 0);
    EXPECT_EQ(NextDueNeuralElement(), due);
}

TEST_F(NeuralReview, SpreadingInATinyCollectionEnds)
{
    const QList<int> elements{Child(1, esMemorized, Db->Today()), Child(1), Child(1)};
    Db->DataRecord.MemorizedCount = 3;
    // With no queue left, PickNextNeuralElement has to create one itself.
    FreeNeuralQueue();
    const int next = PickNextNeuralElement(elements[0]);
    // The draw is random, so either element not yet reviewed today is a valid answer.
    EXPECT_TRUE(next == elements[1] || next == elements[2]) << next;
    ASSERT_TRUE(NeuralQueue());
    EXPECT_LE(NeuralQueue()->Size(), 2);
}

TEST_F(NeuralReview, TheCollectionsEntriesReachTheQueue)
{
    TMemoryServices &memory = MemoryServices();
    const int parent = Child(1);
    const int a = Child(parent), b = Child(parent);
    SetElementPriority(parent, 50);
    SetElementPriority(b, 0);
    memory.FreeNeuralQueue();
    EXPECT_FALSE(memory.NeuralQueue());
    memory.CreateNeuralQueue();
    memory.SpreadActivation(a, 0.05);
    memory.MarkNeuralQueueBuilt();
    EXPECT_TRUE(NeuralQueueOfBrowser);
    EXPECT_EQ(memory.NeuralQueueSize(), 2);
    memory.SortNeuralQueue();
    // The parent (weight 0.99) is weaker than the sibling (0.95 and 0.3).
    ASSERT_TRUE(memory.NeuralElements());
    // Sorting puts the lowest value first: b stays near 0.96675, while the parent's 0.9905 weakens
    // to about 0.995 with its own 50 %.
    EXPECT_EQ(memory.NeuralElements()->GetItem(1), b);
    memory.RemoveFromNeuralQueue(b);
    EXPECT_EQ(memory.NeuralQueueSize(), 1);
    memory.FreeNeuralQueue();
    EXPECT_FALSE(NeuralQueueOfBrowser);
    EXPECT_FALSE(memory.NeuralElements());
}

TEST_F(NeuralReview, DescendantsAndElementLinksWithTheirWeights)
{
    const int branch = Child(1), other = Child(1);
    const int child = Child(branch);
    const int linked = Child(other);
    int link = Db->CreateLink(branch);
    ASSERT_GT(link, 0);
    // Sharing the link number is what connects the two elements, which have different parents.
    Db->SetLinkNo(linked, link);
    TLogBox box;
    NeuralAnalysisBox = &box;
    SpreadActivation(branch, 0.05);

    const double descendants = CombinePriorities(0.05, 0.1);
    ASSERT_TRUE(NeuralQueue()->Locate(child));
    // The only descendant is picked twice (22 or the count, plus one): the
    // second activation no longer counts the child's own priority.
    EXPECT_NEAR(Neuro(child), descendants, 1e-6);
    ASSERT_TRUE(NeuralQueue()->Locate(linked));
    EXPECT_NEAR(Neuro(linked), CombinePriorities(CombinePriorities(0.05, 0.05), Own(linked)), 1e-6);
    const int line = int(box.Kinds().indexOf(QStringLiteral("Activation: Descendant relationship")));
    ASSERT_GE(line, 0);
    EXPECT_TRUE(box.Lines[line].contains(QStringLiteral("Source of activation: ") + Db->ElementDescription(branch)));
    // Unlike the parent's entry, which shows the plain 0.05, the link priority logged here already
    // includes the layer's 0.1.
    EXPECT_TRUE(box.Lines[line].contains(QStringLiteral("Link priority: 0.145\r\n   Layer priority: 0.1")));
    EXPECT_LT(box.Kinds().indexOf(QStringLiteral("Activation: Following inter-element links")), line);
}
