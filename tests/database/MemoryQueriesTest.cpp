/*
 * Checks what the collection reports about an element's memory, and the per-day files listing
 * which elements were repeated, with a replayed memory model standing behind the queries. The
 * fixture installs the double for its own lifetime, so the collection's calls to the memory
 * services end up there. A test calls Build first to write four known elements, then sets the
 * double's last repetition date or histories, and reads the answers back through Db or from the
 * files on disk.
 */
#include "database/CollectionFixture.h"
#include "database/MemoryScope.h"

#include "core/Queue.h"
#include "memory/MemoryServices.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <cmath>

namespace {

// The memory model's replay: one state per memorized item (difficulty 0.3,
// stability 10), the last repetition LastRepetitionAgo days before the clock,
// and the prediction that returns the exponential approximation it is given.
class TReplayDouble : public TMemoryServices {
public:
    // Handed back whatever history is asked about, so a test fixes the elapsed days by placing
    // this date relative to the clock or to the day it queries.
    TDateTime LastRepetition = 0;
    bool EmptyUpToDay = false;
    QList<double> Predicted;
    QMap<int, TRepHistory> Histories;
    int HistoriesAsked = 0;
    void GetDSRData(int element, TRepHistory &history, TDSRArray &states) override
    {
        states = {TDSRRecord{1, 0, 1, 1, 0.3, 10, 0.9, 4}};
    }
    void GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states) override
    {
        // Cleared first, so with EmptyUpToDay set the caller sees no state even if its array was
        // filled before.
        states.clear();
        if (!EmptyUpToDay)
            states = {TDSRRecord{1, 0, 1, 1, 0.3, 10, 0.9, 4}};
    }
    void GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour,
                                   const TItemInfo &record) override
    {
        date = LastRepetition;
        hour = 0;
    }
    // The approximation passes through unchanged, so a test can compute the expected value itself,
    // and any clamping it sees was done by the caller.
    double PredictedRetrievability(double expR, double stability, double difficulty) override
    {
        Predicted << expR;
        return expR;
    }
    bool GetRepetitionHistory(int element, TRepHistory &history) override
    {
        // Counted before the lookup, so asking about an element without a history counts too. Such
        // an element gets an empty history and false.
        ++HistoriesAsked;
        history = Histories.value(element);
        return !history.isEmpty();
    }
};

class MemoryQueries : public CollectionFixture {
protected:
    TReplayDouble Memory;
    // Declared after Memory and therefore destroyed before it: the former services are back in
    // place by the time the double goes away.
    TMemoryScope Scope{&Memory};

    // Root, a memorized item, a pending item, a memorized topic.
    void Build()
    {
        ASSERT_TRUE(CreateCollection());
        TItemInfo root, memorized, pending, topic;
        Db->GetItemInfo(1, root);
        Db->InitItemInfo(memorized, etItem);
        memorized.EStatus = esMemorized;
        Db->InitItemInfo(pending, etItem);
        Db->InitItemInfo(topic, etTopic);
        topic.EStatus = esMemorized;
        // The position in the list becomes the element number: root 1, memorized item 2, pending
        // item 3, memorized topic 4. The tests use these numbers directly, so the order must stay.
        WriteElementRecords({root.Write(), memorized.Write(), pending.Write(), topic.Write()});
    }
    static TRepHistRecord record(int element, int reps, int lapses, int interval, TDateTime date, double hour)
    {
        TRepHistRecord r;
        r.ElNo = element;
        r.Repetitions = uint16_t(reps);
        r.Lapses = uint16_t(lapses);
        r.LastInterval = uint16_t(interval);
        r.RepDate = date;
        r.TheHour = hour;
        return r;
    }
    QList<int32_t> Subset(int day)
    {
        const QString file = Db->GetHistorySubsetFile(day);
        TQueue queue(file, InMemory);
        QList<int32_t> items;
        // Queue positions run from 1 to Size inclusive.
        for (int p = 1; p <= queue.Size; ++p)
            items << queue.GetItem(p);
        return items;
    }
};

} // namespace

TEST_F(MemoryQueries, OnlyAMemorizedItemHasAMemoryState)
{
    Build();
    Memory.LastRepetition = Clock - 5;
    double d = -1, s = -1, r = -1;
    ASSERT_TRUE(Db->GetDSR(2, d, s, r));
    // Retrievability falls to 0.9 after as many days as the stability, so five days at stability
    // 10 give 0.9 to the power 0.5, about 0.9487.
    const double expected = std::exp(-std::log(10.0 / 9.0) * 5 / 10);
    EXPECT_DOUBLE_EQ(d, 0.3);
    EXPECT_DOUBLE_EQ(s, 10);
    EXPECT_NEAR(r, expected, 1e-9);
    EXPECT_NEAR(Db->GetRetrievability(2), expected, 1e-9);
    EXPECT_DOUBLE_EQ(Db->GetStability(2), 10);
    for (int other : {3, 4}) {
        // Set to -1 again for each element, so that the zeros below prove the failing call wrote
        // its outputs and did not just leave them alone.
        d = s = r = -1;
        EXPECT_FALSE(Db->GetDSR(other, d, s, r)) << other;
        EXPECT_EQ(d, 0);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Db->GetRetrievability(other), 0);
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(MemoryQueries, OnADayTheApproximationIsClamped)
{
    Build();
    // With the repetition on day 1, asking for day 1 means no elapsed time and asking for day 11
    // means ten days, which lies below the upper limit and comes back unclamped.
    Memory.LastRepetition = Db->DayNoToDate(1);
    double d = 0, s = 0, r = 0;
    // On the day of the repetition itself the approximation would be 1.
    ASSERT_TRUE(Db->GetDSRFromDay(2, 1, d, s, r));
    EXPECT_DOUBLE_EQ(r, 0.995);
    ASSERT_TRUE(Db->GetDSRFromDay(2, 11, d, s, r));
    EXPECT_NEAR(r, 0.9, 1e-9); // ten days at stability 10
    EXPECT_FALSE(Db->GetDSRFromDay(3, 11, d, s, r));
    Memory.EmptyUpToDay = true; // nothing was repeated by that day
    EXPECT_FALSE(Db->GetDSRFromDay(2, 11, d, s, r));
    EXPECT_EQ(r, 0);
}

TEST_F(MemoryQueries, HistorySubsetFilesByDate)
{
    Build();
    const int day = Db->DateToDayNo(EncodeDate(2021, 10, 9));
    const QString file = Db->GetHistorySubsetFile(day);
    EXPECT_EQ(file, CollectionFolder() + "/History/2021/10 (Oct)/Oct 09, 2021.sub");
    EXPECT_TRUE(QDir(CollectionFolder() + "/History/2021/10 (Oct)").exists());
    Db->AddToRepHistSubset(day, 2);
    // A second entry of the same element on the same day is dropped, so the file ends up with 2
    // and 4, in the order they were added.
    Db->AddToRepHistSubset(day, 2);
    Db->AddToRepHistSubset(day, 4);
    EXPECT_EQ(Subset(day), QList<int32_t>({2, 4}));
}

TEST_F(MemoryQueries, SubsetsAreGeneratedOnceFromTheHistory)
{
    Build();
    // Subsets are generated only while the History folder is absent, so it has to go before the
    // first call.
    ASSERT_TRUE(QDir(CollectionFolder() + "/History").removeRecursively());
    const TDateTime day3 = Db->DayNoToDate(3);
    // The last interval leads back to the prior repetition, which is listed as well: day 7 less 4
    // is day 3, day 9 less 2 is day 7, and day 2 less 5 is day -3. Days 3 and 7 are thus reached
    // twice for element 2 but hold it once.
    Memory.Histories[2] = {record(2, 1, 0, 0, day3 + 10.0 / 24, 10),
                           record(2, 2, 0, 4, Db->DayNoToDate(7) + 0.5, 12),
                           record(99, 3, 0, 2, Db->DayNoToDate(9), 255)};
    Memory.Histories[4] = {record(4, 2, 1, 5, Db->DayNoToDate(2), 255)};

    Db->GenerateHistorySubsets();
    EXPECT_EQ(Subset(3), QList<int32_t>({2}));      // a first repetition and the one it scheduled
    EXPECT_EQ(Subset(7), QList<int32_t>({2}));
    EXPECT_EQ(Subset(9), QList<int32_t>({2}));      // counted even under another element's number
    EXPECT_EQ(Subset(2), QList<int32_t>({4}));
    EXPECT_EQ(Subset(-3), QList<int32_t>({4}));     // the prior repetition before day 1
    EXPECT_EQ(Memory.HistoriesAsked, 4);            // every element that is not deleted
    const QString report =
        AnsiToString(FileBytes(CollectionFolder() + "/reports/Generating repetition history subsets.txt"));
    EXPECT_TRUE(report.contains("Wrong element in repetition history\r\nItem #2")) << report.toStdString();
    EXPECT_TRUE(report.contains("Element reported: #99")) << report.toStdString();
    EXPECT_TRUE(Messages.Showed("Prior repetition date set before the start of the process\r\nTopic #4"))
        << Messages.Texts.join("\n").toStdString();

    // The folder stands: nothing is generated again.
    Db->GenerateHistorySubsets();
    EXPECT_EQ(Memory.HistoriesAsked, 4);
}
