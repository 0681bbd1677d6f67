/*
 * Checks how an element's place in the priority queue turns into a percentage and back, and what
 * moves, rebuilds or edits that queue. Plain TEST cases check the arithmetic without a collection;
 * the others open one through the fixture, and many fill the queue with Ordered, so that the
 * expected places are known before the step under test. Position p of n reads as 100 x (p - 1) /
 * (n - 1) %, and 0 % is the top priority. On the way back the percentage is rounded to a position,
 * so a value that was set may read back changed. The dialog tests either drive a dialog object
 * directly or queue a script before the call that opens it.
 */
#include "core/numeric/RandomNumbers.h"
#include "core/InterfaceState.h"
#include "database/DisplayColours.h"
#include "core/Services.h"
#include "memory/PriorityFixture.h"
#include "memory/priority/PendingPlacement.h"
#include "memory/priority/PriorityDialog.h"
#include "memory/priority/PriorityQueueBuild.h"
#include "support/ScriptedAnswerer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtEndian>
#include <cmath>

// The checked values fit 100 x (category / 20)^4: category 10 gives 100 x 0.5^4 = 6.25 %, and 50 %
// gives 20 x 0.5^(1/4) = 16.8, so category 17. 0 % would come out as category 0 and is held at 1,
// the lowest.
TEST(PriorityArithmetic, CategoriesAndBack)
{
    const struct {
        double priority;
        int category;
    } cases[] = {{0, 1}, {50, 17}, {100, 20}};
    for (const auto &c : cases) {
        EXPECT_EQ(PriorityToCategory(c.priority), c.category) << c.priority;
        // The category has to survive the round trip; the percentage need not, since a whole range
        // of percentages shares one category.
        EXPECT_EQ(PriorityToCategory(PriorityCategoryToPriority(c.category)), c.category) << c.category;
    }
    EXPECT_DOUBLE_EQ(PriorityCategoryToPriority(20), 100);
    EXPECT_DOUBLE_EQ(PriorityCategoryToPriority(10), 6.25);
}

// A p forces a position and a % sign a percentage; a bare number follows asPosition. In a queue of
// 21 one step is 5 %: position 12 gives 11 x 5 = 55 %, and 12 % is 2.4 steps, rounded to 2, so
// position 3. A typed percentage is kept as typed, not changed to the 10 % that position 3 stands
// for. A comma inside the number is a decimal point, while one at its edge is dropped.
TEST(PriorityArithmetic, TypedPriorities)
{
    const struct {
        const char *text;
        bool asPosition;
        bool ok;
        int position;
        double percent;
    } cases[] = {
        {"p12", false, true, 12, 55},  {"P12", true, true, 12, 55},     {"12%", true, true, 3, 12},
        {"12%", false, true, 3, 12},   {"12", true, true, 12, 55},     {"12", false, true, 3, 12},
        {" 12.\r\n", true, true, 12, 55}, {",12 ", false, true, 3, 12}, {"12,5", false, true, 3, 12.5},
        {"p 3 ", false, true, 3, 10},  {"p0", false, false, 1, 0},     {"p22", false, false, 1, 0},
        {"101", false, false, 1, 0},   {"-1%", false, false, 1, 0},    {"abc", true, false, 1, 0},
        {"", false, false, 1, 0},
    };
    for (const auto &c : cases) {
        // Start values that no case expects, so the checks below also prove that both results are
        // written on failure: position 1 and 0 %.
        int position = -7;
        double percent = -7;
        EXPECT_EQ(DecodePriorityTextIn(QString::fromLatin1(c.text), c.asPosition, 21, position, percent), c.ok)
            << c.text;
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_DOUBLE_EQ(percent, c.percent) << c.text;
    }
}

// The pending queue uses the same scale: position 51 of 101 is 50 of 100 steps, so 50 %.
TEST(PriorityArithmetic, PendingPlacement)
{
    EXPECT_DOUBLE_EQ(PendingPlacementOf(51, 101), 50);
    EXPECT_EQ(PendingPositionOf(50, 101), 51);
    EXPECT_DOUBLE_EQ(PendingPlacementOf(10, 10), 100);
    // A queue of one has no steps to divide by; its single place counts as the end, unlike in the
    // priority queue, where a lone element has 0 %.
    EXPECT_DOUBLE_EQ(PendingPlacementOf(1, 1), 100);
    // Positions outside the queue are held at the nearer end: 0 gives 0 % and 30 of 10 gives 100
    // %.
    EXPECT_DOUBLE_EQ(PendingPlacementOf(0, 10), 0);
    EXPECT_DOUBLE_EQ(PendingPlacementOf(30, 10), 100);
}

using PriorityQueue = PriorityFixture;

// With eleven elements one step is 10 %, so order[i] stands at 10 x i %.
TEST_F(PriorityQueue, PositionsAndPercentagesInAQueueOfEleven)
{
    const QList<int> order = Ordered(11);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[0]), 0);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[5]), 50);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[10]), 100);
    // 25 % is 2.5 steps; the half goes to the even 2, which makes position 3, not 4.
    EXPECT_EQ(PriorityToPosition(25), 3);
    EXPECT_EQ(PriorityToPosition(50), 6);

    // The element lands on position 3 and then reads as 20 %, the value of its place, not the 25 %
    // that was asked for.
    SetElementPriority(order[8], 25);
    EXPECT_EQ(Db->PQueue->Locate(order[8]), 3);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[8]), 20);
    // 100 % appends, whatever the place before.
    SetElementPriority(order[1], 100);
    EXPECT_EQ(Db->PQueue->Last(), order[1]);
    // A priority above 100 is treated as 100: the element stays last and the size does not change.
    SetElementPriority(order[1], 250);
    EXPECT_EQ(Db->PQueue->Last(), order[1]);
    EXPECT_EQ(Db->PQueue->Size, 11);
    EXPECT_TRUE(Messages.Texts.isEmpty());
}

// With at most one element left there is no scale, so the answer is 0 for a missing element too,
// without the message and the repair that a longer queue brings.
TEST_F(PriorityQueue, SmallQueuesGiveEveryElementTheTopPriority)
{
    const QList<int> order = Ordered(2);
    Db->PQueue->Remove(order[1]);
    ASSERT_EQ(Db->PQueue->Size, 1);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[1]), 0);
    // Nothing else happens: the missing element stays missing.
    EXPECT_FALSE(Db->PQueue->InQueue(order[1]));
    ASSERT_TRUE(Db->PQueue->Remove(order[0]));
    ASSERT_EQ(Db->PQueue->Size, 0);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[0]), 0);
    EXPECT_TRUE(Messages.Texts.isEmpty());
}

// Reading the priority has a side effect here: a live element that is missing from a queue of four
// is reported once and inserted at the first position.
TEST_F(PriorityQueue, AMissingElementIsPutAtTheTopAfterTheMessage)
{
    const QList<int> order = Ordered(5);
    Db->PQueue->Remove(order[3]);
    EXPECT_DOUBLE_EQ(GetElementPriority(order[3]), 0);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Element missing from the priority queue\r\n")));
    EXPECT_TRUE(Messages.Last().endsWith(QStringLiteral("\r\n\r\nSetting the maximum priority!")));
    EXPECT_EQ(Db->PQueue->First(), order[3]);

    // A deleted element is neither put back nor given a priority.
    ASSERT_TRUE(Db->DeleteNode(order[4]));
    // The result is not checked, so the test holds whether or not the deletion has already taken
    // the element out of the queue.
    Db->PQueue->Remove(order[4]);
    const int size = Db->PQueue->Size;
    Messages.Texts.clear();
    EXPECT_DOUBLE_EQ(GetElementPriority(order[4]), 0);
    EXPECT_FALSE(Db->PQueue->InQueue(order[4]));
    SetElementPriority(order[4], 30);
    EXPECT_FALSE(Db->PQueue->InQueue(order[4]));
    EXPECT_EQ(Db->PQueue->Size, size);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Setting priority for a wrong element\r\n")));
    // A number past the last element record must be refused as well and leave the queue as it was.
    SetElementPriority(Db->ItemInfoSize() + 1, 30);
    EXPECT_EQ(Db->PQueue->Size, size);
}

// The element starts at position 6 of 11, which is 50 %. A longer interval raises the percentage
// and so lowers the priority; a shorter one does the opposite. When the new percentage rounds to
// the old position, the element still moves by one place, so that a change of interval always
// shows in the queue.
TEST_F(PriorityQueue, AChangedIntervalMovesThePriority)
{
    const struct {
        const char *name;
        int oldInterval, newInterval;
        bool mild;
        int position;
    } cases[] = {
        // 50 / 0.6 = 83.3 %: position round(8.33) + 1.
        {"doubled", 10, 20, false, 9},
        // 50 / (1 - 0.4 / 3) = 57.7 %.
        {"doubled, mild", 10, 20, true, 7},
        // 50 x 0.6 = 30 %.
        {"halved", 20, 10, false, 4},
        // 53.9 % stays on position 6: the element still moves one down.
        {"same position", 10, 11, false, 7},
        {"same position, shorter", 11, 10, false, 5},
    };
    for (const auto &c : cases) {
        const QList<int> order = Ordered(11);
        const int element = order[5];
        ASSERT_EQ(Db->PQueue->Locate(element), 6) << c.name;
        // With the fourth argument true the new priority is computed but the queue is left alone;
        // the real call must then return the same value.
        const double preview = ModifyElementPriority(element, c.oldInterval, c.newInterval, true, c.mild);
        EXPECT_EQ(Db->PQueue->Locate(element), 6) << c.name;
        const double p = ModifyElementPriority(element, c.oldInterval, c.newInterval, false, c.mild);
        EXPECT_DOUBLE_EQ(p, preview) << c.name;
        EXPECT_EQ(Db->PQueue->Locate(element), c.position) << c.name;
        // The next case builds its own eleven elements, and Ordered expects the queue to hold just
        // those; without the clearing the old ones would still be counted.
        Db->PQueue->Clear(false);
    }
}

// Draws random priorities for children of a parent at 40 % and checks their range. A cloze falls
// between 0.4 x 40 = 16 and about 32.5, an extract between 0.7 x 40 = 28 and about 35. The length
// of the extract sets how much of its range is used: 100 characters stay below 28 + 7 / 2 = 31.5.
TEST_F(PriorityQueue, ClozesAndExtractsLandNearTheirParent)
{
    // The fixed seed makes the draws repeatable; the spread checks after the loop depend on the
    // values drawn.
    RandSeed(47);
    const double x = 40;
    const double clozeHigh = std::exp(0.7 * std::log(x) + 0.9);
    const double extractHigh = std::exp(1.7 * std::pow(x, 0.2));
    // Guards the test itself: were an upper bound not above its lower one, the range checks below
    // would mean nothing.
    ASSERT_GT(clozeHigh, 0.4 * x);
    ASSERT_GT(extractHigh, 0.7 * x);
    double lowest = 100, highest = 0;
    for (int i = 0; i < 500; ++i) {
        const double cloze = NewClozePriority(x);
        EXPECT_GE(cloze, 0.4 * x);
        EXPECT_LT(cloze, clozeHigh);
        lowest = std::min(lowest, cloze);
        highest = std::max(highest, cloze);
        // A 100-character extract reaches half-way; a long one nearly all the way.
        const double shortExtract = RandomPriorityNear(100, x);
        EXPECT_GE(shortExtract, 0.7 * x);
        EXPECT_LT(shortExtract, 0.7 * x + (extractHigh - 0.7 * x) / 2);
        const double longExtract = RandomPriorityNear(100000, x);
        EXPECT_LT(longExtract, extractHigh);
    }
    // The 500 draws must come within 1 of both ends, so a generator that returns a value from the
    // middle does not pass.
    EXPECT_LT(lowest, 0.4 * x + 1);
    EXPECT_GT(highest, clozeHigh - 1);
    // A parent at the end: the child stays within 0..100; at the top, at 0.
    EXPECT_LE(NewClozePriority(100), 100);
    EXPECT_GE(NewClozePriority(100), 40);
    EXPECT_DOUBLE_EQ(NewClozePriority(0), 0);
    // At 0 the formula for the upper bound gives e^0 = 1, yet the extract of a parent at the top
    // must get exactly 0.
    EXPECT_DOUBLE_EQ(RandomPriorityNear(500, 0), 0);
}

// The expected order is by falling score: the items with 5, 3 and 2 repetitions, then the topic,
// then the pending item. The topic has 5 repetitions as well, so its place behind the item with 2
// comes from its type.
TEST_F(PriorityQueue, GenerationOrdersByScoreAndDropsDeletedElements)
{
    const int today = Db->Today();
    // Items of equal standing but their repetitions, topics, a pending item
    // and a deleted element.
    const int items[] = {NewElement(etItem, esMemorized, 2, 0, 10, today - 3),
                         NewElement(etItem, esMemorized, 5, 0, 10, today - 3),
                         NewElement(etItem, esMemorized, 3, 0, 10, today - 3)};
    const int topic = NewElement(etTopic, esMemorized, 5, 0, 10, today - 3);
    const int pending = NewElement(etItem, esPending);
    const int deleted = NewElement(etItem, esMemorized, 9, 0, 10, today - 3);
    ASSERT_TRUE(Db->DeleteNode(deleted));
    for (int element : {items[0], items[1], items[2], topic}) {
        TItemInfo r = Record(element);
        r.AF = TReal48::FromDouble(1.0385); // the topic's s equals the items' s
        Db->SetItemInfo(element, r);
    }
    // A leftover score file longer than the collection is neither read nor
    // written.
    QDir().mkpath(CollectionFolder() + QStringLiteral("/temp"));
    const QString leftover = CollectionFolder() + QStringLiteral("/temp/priority.ord");
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4 * 1000, '\x7f'));
    }
    Messages.Texts.clear();
    GeneratePriorityQueue();
    EXPECT_EQ(FileBytes(leftover), QByteArray(4 * 1000, '\x7f'));

    const QList<int> order = QueueOrder();
    EXPECT_FALSE(order.contains(deleted));
    // One record is deleted; the others, the root and the pending item among them, must all be in
    // the queue.
    EXPECT_EQ(order.size(), Db->ItemInfoSize() - 1);
    const auto at = [&](int element) { return order.indexOf(element); };
    EXPECT_LT(at(items[1]), at(items[2]));
    EXPECT_LT(at(items[2]), at(items[0]));
    EXPECT_LT(at(items[0]), at(topic));
    EXPECT_LT(at(topic), at(pending));
    // The file holds the queue.
    const QByteArray bytes = FileBytes(Db->GetPriorityPath());
    // The file is a plain list of element numbers in queue order, four bytes each with the low
    // byte first, and has no header.
    ASSERT_EQ(bytes.size(), order.size() * 4);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData()), order[0]);
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(u'|').toStdString();
}

// Traces the score through its terms. The first item loses 100000 x (7 / 17)^2 = 16955 and gains
// 83, which gives 83128. With 3 as the second argument s is 0 and nothing is lost; interval 0 then
// brings 10000 in place of 20, so 110063. The pending topic ends at -103400: scores can be
// negative.
TEST(PriorityArithmetic, GenerationScores)
{
    TItemInfo item;
    item.EType = etItem;
    item.EStatus = esMemorized;
    item.Interval = 20;
    item.Repetitions = 4;
    item.RecentPostpones = 3;
    // s = ((10 - 3) / 17)^2.
    EXPECT_EQ(PriorityGenerationScore(item, 10), std::llround(100000 - 100000 * std::pow(7 / 17.0, 2) + 3 + 60 + 20));
    item.Interval = 0;
    EXPECT_EQ(PriorityGenerationScore(item, 3), 100000 + 3 + 60 + 10000);
    TItemInfo topic;
    topic.EType = etTopic;
    topic.EStatus = esPending;
    topic.AF = TReal48::FromDouble(0.5); // raised to 1.01: s = 0
    topic.Interval = 100;
    EXPECT_EQ(PriorityGenerationScore(topic, 10), 100000 - 200 - 200000 - 3200);
}

// Answering No must leave the order untouched; Yes rebuilds it from the repetition records.
TEST_F(PriorityQueue, RestoringFromTheHistoryAsksFirst)
{
    const QList<int> order = Ordered(5);
    Messages.Answer(QStringLiteral("No"));
    RestorePriorityQueueFromHistory();
    EXPECT_EQ(QueueOrder(), order);

    // Each memorized element goes to 50 %, or where its last record puts it.
    SetHead(order[2], 0);
    // The record puts its element at position 5, the end of this queue. It is written first, and
    // then the head of order[1] is set to 1, the single record in the file.
    TRepHistRecord last = Repetition(order[1], Db->Today() - 2, 1, 0, 4);
    last.PriorityPos = 5;
    WriteHistory({last});
    SetHead(order[1], 1);
    Messages.Answer(QStringLiteral("Yes"));
    RestorePriorityQueueFromHistory();
    const QList<int> restored = QueueOrder();
    EXPECT_EQ(restored.size(), 5);
    // Just the size and the last place are checked, since the order among the elements sent to 50
    // % is not what this test is about.
    EXPECT_EQ(restored.last(), order[1]);
}

// ---- "Element Priority" ----

class PriorityDialog : public PriorityFixture {
protected:
    // The queue before the dialog acts: Order[i] is at position i + 1 and at 10 x i %.
    QList<int> Order;
    void SetUp() override
    {
        // The base class has to open the collection first, because Ordered creates elements in it.
        PriorityFixture::SetUp();
        Order = Ordered(11);
    }
    QString Description(int element) { return Db->ElementDescription(element); }
};

// Each input, whether position, percentage, track bar or button, must update the other displays.
// The percentage is moved to the value of the nearest position, so in this queue it is a multiple
// of 10.
TEST_F(PriorityDialog, ShowsThePositionItsNeighboursAndTheTrackBar)
{
    TPriorityDlg dialog(Order[5], 50);
    EXPECT_EQ(dialog.PositionEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(dialog.PercentEdit->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog.TrackBar1->value(), 71); // sqrt(0.5) x 100
    EXPECT_EQ(dialog.BeforeLabel->text(), QStringLiteral("Before: ") + Description(Order[4]));
    EXPECT_EQ(dialog.AfterLabel->text(), QStringLiteral("After: ") + Description(Order[6]));
    EXPECT_EQ(dialog.ThisLabel->text(), QStringLiteral("Current: ") + Description(Order[5]));
    EXPECT_EQ(dialog.PositionEdit->palette().color(QPalette::Base),
              ColorToQColor(LightenColor(PriorityColor(50), 60)));

    // The track bar at t shows t^2 / 100: 25 % is position 3.
    dialog.TrackBar1->setValue(50);
    EXPECT_EQ(dialog.PositionEdit->text(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(dialog.ThePriority, 20);
    // The element would move up from 6 to 3, so the one now at 3 comes after it and the one at 2
    // before it.
    EXPECT_EQ(dialog.AfterLabel->text(), QStringLiteral("After: ") + Description(Order[2]));
    EXPECT_EQ(dialog.BeforeLabel->text(), QStringLiteral("Before: ") + Description(Order[1]));
    // Increase x 0.8, Decrease x 1.2 of the percentage.
    dialog.PercentEdit->setText(QStringLiteral("50"));
    // From 50 %, x 0.8 gives 40 %, position 5. Then x 1.2 gives 48 %, which goes to position 6 and
    // 50 %; the next x 1.2 gives 60 %, position 7. Each click starts from the moved value, not
    // from the raw product.
    dialog.IncreasePriorityClick();
    EXPECT_EQ(dialog.PositionEdit->text(), QStringLiteral("5"));
    dialog.DecreasePriorityClick();
    EXPECT_EQ(dialog.PercentEdit->text(), QStringLiteral("50"));
    dialog.DecreasePriorityClick();
    EXPECT_EQ(dialog.PositionEdit->text(), QStringLiteral("7"));
    // The element itself is skipped among the neighbours; at the top there is none before.
    dialog.PositionEdit->setText(QStringLiteral("1"));
    EXPECT_EQ(dialog.BeforeLabel->text(), QStringLiteral("Before: -"));
    dialog.PositionEdit->setText(QStringLiteral("p6"));
    EXPECT_EQ(dialog.AfterLabel->text(), QStringLiteral("After: ") + Description(Order[6]));
    // Unreadable input leaves the display.
    dialog.PositionEdit->setText(QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(dialog.ThePriority, 50);
}

// OK applies two edits at once: the new position goes to the queue, and the changed interval is
// handed to the element window as a jump.
TEST_F(PriorityDialog, OKSetsThePriorityOfTheShownElement)
{
    Doubles.ElementWindow.Element = Order[5];
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("PositionEdit"))->setText(QStringLiteral("2"));
        d->findChild<QLineEdit *>(QStringLiteral("IntervalEdit"))->setText(QStringLiteral("30"));
        // QLineEdit sends textEdited for typing by the user but not for setText, so the script
        // sends it by hand to make the interval count as edited.
        emit d->findChild<QLineEdit *>(QStringLiteral("IntervalEdit"))->textEdited(QStringLiteral("30"));
    }, QStringLiteral("OKBtn"));
    // The elements the fixture made were noticed as they came in.
    Main.ParameterChanges.clear();
    EXPECT_TRUE(EditElementPriority());
    EXPECT_EQ(Db->PQueue->Locate(Order[5]), 2);
    EXPECT_EQ(Main.ParameterChanges, QList<int>{Order[5]});
    EXPECT_EQ(Doubles.ElementWindow.Jumps, (QList<std::pair<int, bool>>{{30, false}}));
}

// Going to a neighbour turns OK off, as the window no longer shows the element being edited. The
// handler is then called directly: it returns to that element, closes with Rejected and leaves the
// queue unchanged.
TEST_F(PriorityDialog, OKWhileAnotherElementIsShownGoesBackToIt)
{
    Doubles.ElementWindow.Element = Order[3];
    TPriorityDlg dialog(Order[5], 50);
    dialog.GoClick(dialog.AfterElement);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements, QList<int>{Order[6]});
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    dialog.OKBtnClick();
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), Order[5]);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Db->PQueue->Locate(Order[5]), 6);
}

// Edits a number that belongs to no element. 35 % is 3.5 steps, the half goes to the even 4, so
// position 5 is shown; 72 % goes to position 8 and comes back as 70. The queue itself must not
// change.
TEST_F(PriorityDialog, ABarePriorityValue)
{
    double priority = 35;
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("PositionEdit"))->text(), QStringLiteral("5"));
        d->findChild<QLineEdit *>(QStringLiteral("PercentEdit"))->setText(QStringLiteral("72%"));
    }, QStringLiteral("OKBtn"));
    EXPECT_TRUE(EditPriorityValue(priority));
    EXPECT_DOUBLE_EQ(priority, 70);
    EXPECT_EQ(QueueOrder(), Order);
}

// ---- "Pending queue" ----

TEST_F(PriorityQueue, PendingPlacementDialog)
{
    const QList<int> pending = Ordered(10, esPending);
    // Starts at 1 because order[0] is the root, which is not pending; Unique keeps an element from
    // being entered twice.
    for (int i = 1; i < 10; ++i)
        Db->Pending->Add(pending[i], Unique);
    ASSERT_EQ(Db->Pending->Size, 9);
    const int absent = NewElement(etTopic, esPending);
    Db->Pending->Remove(absent);
    int position = 0;
    {
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        // The element is not in the queue yet, so the dialog counts it in: 9 others make a size of
        // 10, and the end is offered.
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("PositionEdit"))->text(), QStringLiteral("10"));
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("PlacementEdit"))->text(), QStringLiteral("100"));
        EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("SizeLabel"))->text(), QStringLiteral("Pending queue size: 10"));
        d->findChild<QLineEdit *>(QStringLiteral("PlacementEdit"))->setText(QStringLiteral("50"));
    }, QStringLiteral("OKBtn"));
    EXPECT_TRUE(AskPendingPosition(absent, position));
    EXPECT_EQ(position, 5); // round(4.5) + 1, the half to the even 4
    }

    // The head is offered the end.
    TSetPendingDlg dialog(9, 9);
    EXPECT_EQ(dialog.PlacementEdit->text(), QStringLiteral("100"));
    dialog.PositionEdit->setText(QStringLiteral("x"));
    // A field that cannot be read gives the message, puts the old position back and does not
    // accept the dialog.
    dialog.OKBtnClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Error in provided data"));
    EXPECT_EQ(dialog.PositionEdit->text(), QStringLiteral("9"));
    EXPECT_EQ(dialog.result(), 0);
    // Fields that disagree: the typed position holds after the error.
    dialog.PositionEdit->setText(QStringLiteral("2"));
    // Normally one field rewrites the other. Modifying holds that back, so position 2 can stand
    // beside 100 %, which means position 9.
    dialog.Modifying = true;
    dialog.PlacementEdit->setText(QStringLiteral("100"));
    dialog.Modifying = false;
    dialog.OKBtnClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Field discrepancy 2 and 9"));
    EXPECT_EQ(dialog.Position, 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// In a queue of 101 one step is exactly 1 %, so position 51 and 50 % match without rounding.
TEST_F(PriorityQueue, PendingPlacementInAQueueOf101)
{
    TSetPendingDlg dialog(101, 101);
    dialog.PlacementEdit->setText(QStringLiteral("50"));
    EXPECT_EQ(dialog.PositionEdit->text(), QStringLiteral("51"));
    dialog.PositionEdit->setText(QStringLiteral("51"));
    EXPECT_EQ(dialog.PlacementEdit->text(), QStringLiteral("50"));
    TSetPendingDlg one(1, 1);
    EXPECT_EQ(one.PlacementEdit->text(), QStringLiteral("100"));
}

// Opening a collection whose queue file is gone must build the queue by score, as generation does,
// and save it.
TEST_F(PriorityQueue, ACollectionWithoutItsQueueGetsOneAtOpen)
{
    const int today = Db->Today();
    const int low = NewElement(etItem, esMemorized, 1, 0, 10, today - 3);
    const int high = NewElement(etItem, esMemorized, 9, 0, 10, today - 3);
    const int gone = NewElement(etItem, esMemorized, 4, 0, 10, today - 3);
    ASSERT_TRUE(Db->DeleteNode(gone));
    // The collection is closed before its file is removed, so that Open is the step that finds the
    // queue missing.
    Db->CloseDatabase();
    ASSERT_TRUE(QFile::remove(CollectionFolder() + QStringLiteral("/info/priority.sub")));
    ASSERT_TRUE(Open(CollectionFile()));
    const QList<int> order = QueueOrder();
    EXPECT_EQ(order.size(), Db->ItemInfoSize() - 1);
    EXPECT_FALSE(order.contains(gone));
    EXPECT_LT(order.indexOf(high), order.indexOf(low));
    EXPECT_EQ(FileBytes(Db->GetPriorityPath()).size(), order.size() * 4);
}
