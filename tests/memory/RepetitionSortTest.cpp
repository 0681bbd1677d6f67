// Sorting of outstanding repetitions: the randomisation scale, the drawn
// sequences, the merge by the share of topics, the sort of the collection's
// queues and of review.sub, and the two dialogs.
#include "database/LearningFixture.h"

#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/learning/SubsetFiles.h"
#include "memory/priority/Priority.h"
#include "memory/scheduling/RepetitionSort.h"
#include "memory/scheduling/SortDialogs.h"
#include "support/ScriptedAnswerer.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>

namespace {

// Gives consecutive numbers. Starting items at 1 and topics at 1001 lets a merged list show by
// value alone where each element came from.
std::vector<int32_t> Range(int from, int count)
{
    std::vector<int32_t> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), from);
    return v;
}

// The ends of the bar are special: 0 stands for 0.001 and 100 for 1000, while position 99 is still
// below 20. The way back is therefore not exact: 0.5 falls to 0, and 20 and 1000 both give 100.
// Between 25 and 100 the scale is curved: 8 lies at 47, where a straight line from 1 to 20 would
// put it near 53.
TEST(RepetitionSortScale, TrackBarPositionsAndRandomizationsMatch)
{
    const struct {
        int position;
        double randomization;
    } ends[] = {{0, 0.001}, {25, 1}, {100, 1000}};
    for (const auto &c : ends)
        EXPECT_DOUBLE_EQ(RandomizationFromPosition(c.position), c.randomization) << c.position;
    const struct {
        double randomization;
        int position;
    } back[] = {{8, 47}, {12, 62}, {0.001, 0}, {0.5, 0}, {1, 25}, {20, 100}, {1000, 100}};
    for (const auto &c : back)
        EXPECT_EQ(PositionFromRandomization(c.randomization), c.position) << c.randomization;
    // Just below 100 the scale nearly reaches 20.
    EXPECT_NEAR(RandomizationFromPosition(99), 19.81, 0.01);
}

// At 0.001 the order is returned unchanged. At 1000 the elements are shuffled, but the first one
// keeps its place, which the test takes as part of the rule. The fixed seed makes the drawn
// numbers repeat from run to run.
TEST(RepetitionSortScale, PureOrderKeepsPriorityAndFullRandomnessShuffles)
{
    RandSeed(11);
    const std::vector<int32_t> sorted = Range(1, 1000);
    EXPECT_EQ(RandomizedSequence(sorted, 0.001), sorted);

    const std::vector<int32_t> shuffled = RandomizedSequence(sorted, 1000);
    EXPECT_EQ(shuffled.front(), 1);
    std::vector<int32_t> again = shuffled;
    std::sort(again.begin(), again.end());
    // Sorting the result back must give the input, so no element is lost or doubled by the
    // shuffle.
    EXPECT_EQ(again, sorted);
    int inPlace = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
        inPlace += shuffled[i] == sorted[i];
    // An even shuffle of 1000 elements leaves about one in its place on average, so 50 is a wide
    // limit that still tells shuffled from nearly sorted.
    EXPECT_LT(inPlace, 50);
    EXPECT_TRUE(RandomizedSequence({}, 8).empty());
}

// A share of 0 puts the items first and 100 the topics; in between topics are spread evenly. With
// 95 items and 5 topics at 5 % both lists run out together, so the topics fall on indexes 19, 39,
// 59, 79 and 99.
TEST(RepetitionSortScale, TheShareOfTopicsDecidesTheMerge)
{
    const std::vector<int32_t> items = Range(1, 95), topics = Range(1001, 5);
    std::vector<int32_t> itemsThenTopics = items;
    itemsThenTopics.insert(itemsThenTopics.end(), topics.begin(), topics.end());
    std::vector<int32_t> topicsThenItems = topics;
    topicsThenItems.insert(topicsThenItems.end(), items.begin(), items.end());
    EXPECT_EQ(MergeSequences(items, topics, 0), itemsThenTopics);
    EXPECT_EQ(MergeSequences(items, topics, 100), topicsThenItems);

    // 5 %: every twentieth element is a topic.
    const std::vector<int32_t> merged = MergeSequences(items, topics, 5);
    ASSERT_EQ(merged.size(), 100u);
    for (size_t i = 0; i < merged.size(); ++i)
        EXPECT_EQ(merged[i] > 1000, (i + 1) % 20 == 0) << i;

    // With one list empty the share has no effect and the other list comes back in its own order.
    for (double share : {0.0, 30.0, 100.0}) {
        EXPECT_EQ(MergeSequences(items, {}, share), items) << share;
        EXPECT_EQ(MergeSequences({}, topics, share), topics) << share;
    }
}

// A low number means a high priority. The key is (100 - priority) * 10000, so 0.5 gives 995000, 40
// gives 600000 and 100 gives 0. Sorting puts the largest key first: elements 9, 7, 8.
TEST(RepetitionSortScale, KeysPutTheHighestPriorityFirst)
{
    std::vector<int32_t> elements{7, 8, 9};
    std::vector<int32_t> keys{PrioritySortKey(40), PrioritySortKey(100), PrioritySortKey(0.5)};
    EXPECT_EQ(keys[1], 0);
    EXPECT_EQ(keys[2], 995000);
    SortByKeys(elements, keys);
    EXPECT_EQ(elements, (std::vector<int32_t>{9, 7, 8}));
}

// Fixture for the sorts of a collection. The ten pending topics give it content that is not due,
// so the outstanding queue holds just what a test adds through Due. The seed makes the random
// draws repeatable.
class RepetitionSort : public LearningFixture {
protected:
    void SetUp() override
    {
        LearningFixture::SetUp();
        RandSeed(3);
        for (int i = 0; i < 10; ++i)
            AddPending(etTopic);
    }
    // A memorized element due today at the priority.
    int Due(TElementType type, double priority)
    {
        // Last repeated on day 11 with interval 10, the element is due on 11 + 10 = 21, the day
        // the sort records in LastAutoSort.
        const int e = AddMemorized(type, 11, 10);
        SetElementPriority(e, priority);
        return e;
    }
};

// With both randomizations at 0.001 the order follows priority alone: 10 before 60 among the
// items, 20 before 80 among the topics. The share of topics then decides which group leads: 0 puts
// the items in front, 100 the topics.
TEST_F(RepetitionSort, TheOutstandingQueuesTakeThePriorityOrderAndTheSortDay)
{
    const int i1 = Due(etItem, 60), i2 = Due(etItem, 10), t1 = Due(etTopic, 80), t2 = Due(etTopic, 20);
    Db->CollectOutstandingElements(true);
    ASSERT_EQ(Db->Outstanding->Size, 4);
    // Reset so that the 21 found afterwards must come from this sort. It is checked in the
    // settings file too, where it outlasts the session.
    Db->LastAutoSort = 0;
    MemoryServices().SortRepetitions(true, 0.001, 0.001, 0);
    EXPECT_EQ(Items(*Db->Outstanding), (QList<int>{i2, i1, t2, t1}));
    EXPECT_EQ(Items(*Db->OutstandingItems), (QList<int>{i2, i1}));
    EXPECT_EQ(Items(*Db->OutstandingTopics), (QList<int>{t2, t1}));
    EXPECT_EQ(Db->LastAutoSort, 21);
    EXPECT_EQ(Db->INIFile->ReadInteger(QStringLiteral("Learning"), QStringLiteral("Last Auto-sort"), 0), 21);
    // The queues on disk hold the new order.
    TQueue saved(Db->Outstanding->Filename, InMemory);
    // Read back through a second queue on the same file, since the order in memory alone would not
    // show that it was saved.
    EXPECT_EQ(Items(saved), (QList<int>{i2, i1, t2, t1}));

    MemoryServices().SortRepetitions(true, 0.001, 0.001, 100);
    EXPECT_EQ(Items(*Db->Outstanding), (QList<int>{t2, t1, i2, i1}));
}

// An exception in the middle of the sort has to be caught inside SortRepetitions and reported,
// with the day's queue in its old order. Six elements of alternating type are due, so both kinds
// have a sequence to draw.
TEST_F(RepetitionSort, AFailureMidSortLeavesTheDaysQueueAsItWas)
{
    QList<int> due;
    for (int i = 0; i < 6; ++i)
        due << Due(i % 2 ? etItem : etTopic, 10.0 * i);
    Db->CollectOutstandingElements(true);
    const QList<int> before = Items(*Db->Outstanding);
    ASSERT_EQ(before.size(), 6);
    // The random source fails while the sequences are drawn.
    int draws = 0;
    // Three draws succeed and the fourth throws, so the sort has already begun when it fails.
    SetRandomForTesting([&draws]() -> double {
        if (++draws > 3)
            throw std::runtime_error("no more numbers");
        return 0.5;
    });
    Db->LastAutoSort = 0;
    MemoryServices().SortRepetitions(true, 8, 12, 5);
    // The replaced source refers to the local draws, so it must be removed before the test
    // returns, or a later draw would use a variable that no longer exists.
    SetRandomForTesting(nullptr);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Error sorting repetitions")));
    EXPECT_EQ(Items(*Db->Outstanding), before);
    // Together the item and topic queues still hold the six elements, so the failure lost none of
    // them.
    EXPECT_EQ(Db->OutstandingItems->Size + Db->OutstandingTopics->Size, 6);
    // The day of the last sort stays 0: a failed sort is not recorded as done.
    EXPECT_EQ(Db->LastAutoSort, 0);
}

// With fewer than two elements there is nothing to order. The sort day stays at 5, so such a call
// does not count as a sort.
TEST_F(RepetitionSort, ASingleOutstandingElementIsLeftAsItIs)
{
    const int only = Due(etItem, 30);
    Db->CollectOutstandingElements(true);
    Db->LastAutoSort = 5;
    MemoryServices().SortRepetitions(true, 8, 12, 5);
    EXPECT_EQ(Items(*Db->Outstanding), QList<int>{only});
    EXPECT_EQ(Db->LastAutoSort, 5);
}

// With false as first argument the sort works on review.sub in the subset folder instead of the
// outstanding queues. The deleted element had the highest priority, 1, and stands first in the
// file, yet it must end up last. The others follow as 5, 40, 70; with topics alone the share of 50
// changes nothing.
TEST_F(RepetitionSort, ABrowsersListIsSortedInItsFileWithDeletedElementsLast)
{
    const int t1 = Due(etTopic, 70), t2 = Due(etTopic, 5), gone = Due(etTopic, 1), t3 = Due(etTopic, 40);
    ASSERT_TRUE(Db->DeleteNode(gone));
    const QString review = Db->GetSubsetPath() + QStringLiteral("/review.sub");
    WriteSubsetFile(review, {gone, t1, t2, t3});
    MemoryServices().SortRepetitions(false, 0.001, 0.001, 50);
    EXPECT_EQ(ReadSubsetFile(review), (std::vector<int32_t>{t2, t3, t1, gone}));
}

// The settings are filled before the dialog is built, because it takes its bar positions from
// them: 8 gives 47, 12 gives 62, and the share of 140 is held at the bar's maximum of 100. Going
// back, position 25 is stored as 1 and position 0 as 0.001.
TEST_F(RepetitionSort, TheCriteriaDialogShowsAndStoresTheParameters)
{
    SettingsInForce.ItemSorting = 8;
    SettingsInForce.TopicSorting = 12;
    SettingsInForce.TopicProportion = 140;
    TRepSortDlg dialog;
    EXPECT_EQ(dialog.ItemRandomizationBar->value(), 47);
    EXPECT_EQ(dialog.TopicRandomizationBar->value(), 62);
    EXPECT_EQ(dialog.TopicsBar->value(), 100);
    dialog.ItemRandomizationBar->setValue(25);
    dialog.TopicRandomizationBar->setValue(0);
    dialog.TopicsBar->setValue(7);
    dialog.OKClick();
    EXPECT_DOUBLE_EQ(SettingsInForce.ItemSorting, 1);
    EXPECT_DOUBLE_EQ(SettingsInForce.TopicSorting, 0.001);
    EXPECT_DOUBLE_EQ(SettingsInForce.TopicProportion, 7);
}

// Image rows count from the top, so a small row number is a high value. At position 0 the curve
// drops at the left edge and runs along the bottom; at 100 it runs along the top.
TEST_F(RepetitionSort, ThePreviewDrawsTheProbabilityCurve)
{
    QImage canvas(100, 50, QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    DrawRandomizationPreview(canvas, 0);
    EXPECT_EQ(canvas.pixel(0, 25), red);
    EXPECT_EQ(canvas.pixel(50, 48), red);
    EXPECT_EQ(canvas.pixel(50, 10), white);
    DrawRandomizationPreview(canvas, 100);
    EXPECT_EQ(canvas.pixel(50, 0), red);
    EXPECT_EQ(canvas.pixel(50, 40), white);
    // R = 1: the diagonal.
    DrawRandomizationPreview(canvas, 25);
    EXPECT_EQ(canvas.pixel(50, 25), red);
    EXPECT_EQ(canvas.pixel(80, 10), white);

    // Queue positions 1 and 2 of 3: lines at the left edge and in the
    // middle, as tall as their priorities. In a narrow box position 2 falls
    // on the column of position 1 and is not drawn again.
    DrawQueuePreview(canvas, 3, {{1, 100}, {2, 50}});
    // Of three positions the first lies in column 0 and the second halfway, in column 50. Priority
    // 100 fills the height; 50 fills the lower half, so row 40 is red and row 10 white.
    EXPECT_EQ(canvas.pixel(0, 5), red);
    EXPECT_EQ(canvas.pixel(50, 40), red);
    EXPECT_EQ(canvas.pixel(50, 10), white);
    QImage narrow(2, 50, QImage::Format_RGB32);
    // Nine positions share two columns, so 1 and 2 both fall on column 0. Priority 10 colours the
    // lowest 5 of 50 rows; if position 2 were drawn as well, its 100 would turn row 5 red.
    DrawQueuePreview(narrow, 9, {{1, 10}, {2, 100}});
    EXPECT_EQ(narrow.pixel(0, 47), red);
    EXPECT_EQ(narrow.pixel(0, 5), white);
}

// Each share is a weight divided by the sum of the five, rounded. The first set adds up to 30, so
// 5 gives 17% and 10 gives 33%. The defaults add up to 19, so 10 gives 53% and 3 gives 16%.
TEST_F(RepetitionSort, TheMercyParametersShowSharesAndTheirDefaults)
{
    SettingsInForce.MercyImportance = 5;
    SettingsInForce.MercyLateness = 1;
    SettingsInForce.MercyInvestment = 10;
    SettingsInForce.MercyEasiness = 6;
    SettingsInForce.MercyRecency = 8;
    SettingsInForce.MercyMode = 2;
    TMercyOptions dialog;
    // Reads the labels anew on each call, so the same helper serves before and after the weights
    // change.
    const auto shares = [&] {
        QStringList s;
        for (QLabel *l : {dialog.ImportanceShare, dialog.LatenessShare, dialog.InvestmentShare, dialog.EasinessShare,
                          dialog.RecencyShare})
            s << l->text();
        return s;
    };
    EXPECT_EQ(shares(), (QStringList{"17%", "3%", "33%", "20%", "27%"}));
    EXPECT_EQ(dialog.SortingOptions->checkedId(), 2);

    dialog.DefaultClick();
    EXPECT_EQ(dialog.Importance->value(), 10);
    EXPECT_EQ(dialog.Lateness->value(), 3);
    EXPECT_EQ(dialog.Investment->value(), 4);
    EXPECT_EQ(dialog.Easiness->value(), 1);
    EXPECT_EQ(dialog.Recency->value(), 1);
    EXPECT_EQ(shares(), (QStringList{"53%", "16%", "21%", "5%", "5%"}));
    EXPECT_EQ(dialog.SortingOptions->checkedId(), 2);

    // Moving a single weight after the defaults switches the sorting option to 0, while loading
    // the defaults left it at 2.
    dialog.Recency->setValue(0);
    EXPECT_EQ(dialog.SortingOptions->checkedId(), 0);
    dialog.OKClick();
    EXPECT_EQ(SettingsInForce.MercyImportance, 10);
    EXPECT_EQ(SettingsInForce.MercyRecency, 0);
    EXPECT_EQ(SettingsInForce.MercyMode, 0);
    // The settings file is read with -1 as default, so a missing key cannot pass for a stored
    // value; that matters most for Mode, where 0 is expected.
    EXPECT_EQ(Db->INIFile->ReadInteger(QStringLiteral("Mercy"), QStringLiteral("Investment"), -1), 4);
    EXPECT_EQ(Db->INIFile->ReadInteger(QStringLiteral("Mercy"), QStringLiteral("Mode"), -1), 0);

    // All weights 0: the shares stay as they were shown.
    TMercyCriteriaSettings none;
    // With a sum of 0 no share can be computed. The texts come back empty, which tells the dialog
    // to keep the labels it has.
    none.Importance = none.Lateness = none.Investment = none.Easiness = none.Recency = 0;
    for (const QString &s : MercyShares(none))
        EXPECT_TRUE(s.isEmpty());
}

} // namespace
