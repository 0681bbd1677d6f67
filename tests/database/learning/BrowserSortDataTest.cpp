/*
 * Tests the 32-bit integer keys that FillWithOrdinalData computes for sorting elements in the
 * browser. The fixture answers memory model queries from TSortMemory, so repetition days,
 * stability and retrievability are values chosen here, while the other fields sit in element
 * records written beforehand. A test first creates its records, through Build or directly, and
 * then calls Keys, which queues the elements, runs the conversion and returns the keys in queue
 * order. The progress box and range error tests take the same path and also read MostBoxes or
 * Messages.
 */
#include "database/CollectionFixture.h"
#include "database/MemoryScope.h"

#include "core/dialogs/ProgressBox.h"
#include "database/DisplayColours.h"
#include "database/learning/TopicInterval.h"
#include "memory/MemoryServices.h"
#include "registries/Registry.h"

#include <QMap>

namespace {

// The memory model as the sort keys ask it: repetition days by element, one
// memory state for every memorized item, and the progress boxes open while
// the keys are computed.
class TSortMemory : public TMemoryModelServices {
public:
    // An element missing here gets the caller's default day, while one missing from FirstDates
    // reads as 0.
    QMap<int, int> LastDays;
    QMap<int, double> FirstDates;
    // A running maximum, sampled only in GetLastRepetitionDayNumber, so a box opened by a sort
    // that does not ask for that day goes unseen.
    int MostBoxes = 0;
    double GetLastRepetitionDayNumber(int element, double defaultDay) override
    {
        MostBoxes = std::max(MostBoxes, TProgressBox::Count());
        return LastDays.value(element, defaultDay);
    }
    double GetFirstRepetitionDate(int element, const TItemInfo &record) override
    {
        return FirstDates.value(element);
    }
    void GetDSRData(int element, TRepHistory &history, TDSRArray &states) override
    {
        states = {TDSRRecord{1, 0, 1, 1, 0.3, 12.5, 0.9, 4}};
    }
    // 0.8125 is exact in binary, so scaling by 1000 gives a true tie at 812.5 and the expected key
    // depends only on the rounding rule.
    double PredictedRetrievability(double expR, double stability, double difficulty) override { return 0.8125; }
};

class BrowserSortData : public CollectionFixture {
protected:
    int A = 0, B = 0, C = 0;
    TSortMemory Memory;
    // Holds the address of Memory and so must be declared after it: members are destroyed in
    // reverse order, and the scope ends while the model still exists.
    TMemoryScope MemoryScope{&Memory};

    // Three topics below the root with the fields the keys read.
    void Build()
    {
        ASSERT_TRUE(CreateCollection());
        ShowRoot();
        A = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        B = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        // C goes under A, not under the root, which gives the tree sort a parent and a child to
        // compare.
        C = Db->AddNewElement(-1, A, dmOnNode, etTopic);
        // A and C are written with an FI of 0 and take this default as their key; B keeps its own
        // 12.
        Db->DataRecord.DefaultFI = 10;
        set(A, 2500000, 10, 3, 1, 5, 0.25, 0, 2, 2.5, 1.25);
        set(B, 1000000, 20, 0, 0, 0, 0.5, 12, 0, 1.5, 3.0);
        set(C, 0.125, 0, 7, 2, 30, 0.0, 0, 9, 1.0, 0.0);
        // The records are read again after set, because SetItemInfo writes the whole record and
        // would otherwise lose the fields just stored.
        TItemInfo r;
        Db->GetItemInfo(A, r);
        r.TitlePtr = Db->TextRegistry->AddMemberWithUser("Banana", A);
        Db->SetItemInfo(A, r);
        Db->GetItemInfo(B, r);
        // The lower-case initial matters: by character code "Banana" would precede "apple", and
        // the title keys 1 for A and 2 for B hold only if case is ignored.
        r.TitlePtr = Db->TextRegistry->AddMemberWithUser("apple", B);
        Db->SetItemInfo(B, r);
    }
    // Changes only the listed fields and keeps the rest as read. The casts wrap silently, so an fi
    // of 300 would be stored as 44.
    void set(int e, double ordinal, int interval, int reps, int lapses, int last, double difficulty, int fi,
             int postpones, double af, double uf)
    {
        TItemInfo r;
        Db->GetItemInfo(e, r);
        r.Ordinal = TReal48::FromDouble(ordinal);
        r.Interval = uint16_t(interval);
        r.Repetitions = uint16_t(reps);
        r.Lapses = uint16_t(lapses);
        r.LastRepetition = int16_t(last);
        r._ElementDifficulty = TReal48::FromDouble(difficulty);
        r.FI = uint8_t(fi);
        r.RecentPostpones = postpones;
        r.AF = TReal48::FromDouble(af);
        r.UF = TReal48::FromDouble(uf);
        Db->SetItemInfo(e, r);
    }
    // Returns one key per queued element. NotUnique keeps repeated elements, which the 500-element
    // test relies on, and the -5 would show up as an extra key if the conversion did not clear its
    // output. Queue positions start at 1.
    QList<int32_t> Keys(const QList<int> &elements, TBrowserSort sort)
    {
        TQueue queue(QString(), InMemory), ordinals(QString(), InMemory);
        for (int e : elements)
            queue.Add(e, NotUnique);
        ordinals.Add(-5, NotUnique); // whatever the queue held before goes
        FillWithOrdinals(queue, ordinals, sort);
        QList<int32_t> keys;
        for (int p = 1; p <= ordinals.Size; ++p)
            keys << ordinals.GetItem(p);
        return keys;
    }
    void FillWithOrdinals(TQueue &queue, TQueue &ordinals, TBrowserSort sort)
    {
        Db->FillWithOrdinalData(queue, ordinals, sort);
    }
};

} // namespace

TEST_F(BrowserSortData, KeysOfEverySortKind)
{
    Build();
    const QList<int> set{A, B, C};
    // The priority key is 200000 less the queue position, so the positions are looked up instead
    // of assuming where insertion put the elements.
    const int pa = Db->PQueue->Locate(A), pb = Db->PQueue->Locate(B), pc = Db->PQueue->Locate(C);
    ASSERT_TRUE(pa > 0 && pb > 0 && pc > 0);
    Memory.LastDays = {{A, 5}, {B, 400}};
    Memory.FirstDates = {{A, 44000}, {C, 44100}};
    const int32_t topicPicture = ElementImageIndex(esPending, etTopic);
    // Fractional fields are scaled before rounding: ordinals by 100, difficulty by 10000 (0.25
    // gives 2500), AF and UF by 1000 (1.25 gives 1250).
    const struct {
        TBrowserSort sort;
        QList<int32_t> keys;
    } cases[] = {
        {stElNo, {0, 0, 0}},
        {stOrd, {100000000, 100000000, 12}}, // capped at 1,000,000; 12.5 goes to the even 12
        {stInterval, {10, 20, 0}},
        {stRep, {3, 0, 7}},
        {stLapses, {1, 0, 2}},
        // Before anything is memorized a record reads without a last repetition,
        // so C's key falls back on day 0 and the next repetition is the interval.
        {stLastRep, {RepetitionOrdinal(5), RepetitionOrdinal(400), RepetitionOrdinal(0)}},
        {stNextRep, {10, 20, 0}},
        {stTitle, {1, 2, 3}}, // apple, Banana, test: earlier titles larger, no title largest
        {stDif, {2500, 5000, 0}},
        {stPrior, {200000 - pa, 200000 - pb, 200000 - pc}},
        {stFI, {10, 12, 10}},
        {stPostpone, {2, 0, 9}},
        {stType, {topicPicture, topicPicture, topicPicture}},
        {stTree, {Db->GetTreeOrdinal(A), Db->GetTreeOrdinal(B), Db->GetTreeOrdinal(C)}},
        {stAF, {2500, 1500, 1000}},
        {stUF, {1250, 3000, 0}},
        {stFirstRepetition, {RepetitionOrdinal(44000), RepetitionOrdinal(0), RepetitionOrdinal(44100)}},
        {stTextsSize, {0, 0, 0}}, // no components
        {stPicsSize, {0, 0, 0}},
        {stRetrievability, {0, 0, 0}}, // topics have no memory state
        {stStability, {0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Keys(set, c.sort), c.keys) << int(c.sort);
    EXPECT_GT(Db->GetTreeOrdinal(A), Db->GetTreeOrdinal(C)) << "a parent before its branch";
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(BrowserSortData, AnElementOutsideThePriorityQueueComesFirst)
{
    Build();
    // Without a place in the queue B counts as position 0, so its key is the full 200000, above
    // that of any queued element.
    ASSERT_TRUE(Db->PQueue->Remove(B));
    const QList<int32_t> keys = Keys({A, B}, stPrior);
    EXPECT_EQ(keys[1], 200000);
    EXPECT_LT(keys[0], keys[1]);
    Db->PQueue->Add(B, Unique);
    CheckInvariants();
}

TEST_F(BrowserSortData, MemoryStateOfAMemorizedItem)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root, item;
    Db->GetItemInfo(1, root);
    Db->InitItemInfo(item, etItem);
    // The status decides the next repetition: a memorized item gives 7 + 5 = 12, while the pending
    // topics of the first test give the bare interval.
    item.EStatus = esMemorized;
    item.LastRepetition = 7;
    item.Interval = 5;
    // Records are written in element order, root first, so the item becomes element 2.
    WriteElementRecords({root.Write(), item.Write()});
    EXPECT_EQ(Keys({2}, stNextRep), QList<int32_t>({12}));
    EXPECT_EQ(Keys({2}, stStability), QList<int32_t>({12}));        // 12.5 to the even 12
    EXPECT_EQ(Keys({2}, stRetrievability), QList<int32_t>({812})); // 812.5 likewise
}

TEST_F(BrowserSortData, AProgressBoxOnlyAboveFiveHundredElements)
{
    Build();
    QList<int> many;
    for (int i = 0; i < 500; ++i)
        many << A;
    EXPECT_EQ(Keys(many, stLastRep).size(), 500);
    EXPECT_EQ(Memory.MostBoxes, 0);
    many << B;
    const QList<int32_t> keys = Keys(many, stLastRep);
    EXPECT_EQ(keys.size(), 501);
    // LastDays is empty in this test, so the key comes from the default day.
    EXPECT_EQ(keys.last(), RepetitionOrdinal(0));
    EXPECT_EQ(Memory.MostBoxes, 1);
    EXPECT_EQ(TProgressBox::Count(), 0);
}

TEST_F(BrowserSortData, AKeyBeyondThirtyTwoBitsIsARangeError)
{
    Build();
    set(B, 1, 0, 0, 0, 0, 0, 0, 0, 1e12, 1);
    // B's AF times 1000 is 1e15, far above the 32-bit limit of 2147483647. C's AF of 1.0 would
    // give 1000; its 0 shows that it was not reached, although the output already has three
    // places.
    const QList<int32_t> keys = Keys({A, B, C}, stAF);
    EXPECT_EQ(keys, QList<int32_t>({2500, 0, 0})) << "the pass stops at the failure";
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Error collecting data for sorting"));
    EXPECT_TRUE(Messages.Last().contains("Range check error"));
}
