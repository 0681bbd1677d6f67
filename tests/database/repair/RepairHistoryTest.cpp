// The repair's compaction of the repetition history: chains rewritten element
// by element, unreachable records and those of deleted elements dropped, the
// element records repointed, and nothing changed by a cancelled pass.
#include "database/RepairFixture.h"

#include "memory/MemoryServices.h"
#include "memory/history/RepetitionHistory.h"
#include "support/HistoryBytes.h"

#include <QFile>

namespace {

// History records are numbered from 1 in file order. An element's RepHistPtr names its newest
// record, Next leads to the one before it, and 0 ends the chain. Each test writes elements and
// history by hand, runs the repair, and calls Reopen before it reads the records back through Db.
class RepairHistory : public RepairFixture {
protected:
    QString HistoryFile() const { return CollectionFolder() + "/info/RepetitionHistory.dat"; }
    // Replaces the whole history file. ASSERT_TRUE needs a void function and returns from this
    // helper only; the file is closed when f goes out of scope, before the repair reads it.
    void WriteHistory(const QList<TRepHistRecord> &records)
    {
        QFile f(HistoryFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(HistoryBytes(records));
    }
    TItemInfo Record(int element)
    {
        TItemInfo r;
        Db->GetItemInfo(element, r);
        return r;
    }
    // The dates ascend from D0 to D4, and the fractions are times of day: 0.25 is 6:00, 0.5 noon,
    // 0.75 18:00.
    const TDateTime D0 = EncodeDate(2021, 1, 5) + 0.5, D1 = EncodeDate(2021, 1, 8) + 0.25,
                    D2 = EncodeDate(2021, 1, 20) + 0.5, D3 = EncodeDate(2021, 2, 2) + 0.75,
                    D4 = EncodeDate(2021, 2, 20) + 0.5;
};

} // namespace

TEST_F(RepairHistory, ChainsAreRewrittenContiguouslyAndTheRestIsDropped)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo two = Element(etItem, esMemorized), three = Element(etItem, esMemorized);
    // The chain of element 2 runs 7, 4, 1 and that of element 3 runs 6, 3.
    two.RepHistPtr = 7;
    three.RepHistPtr = 6;
    // A wrong first day, which the repair must replace with the day of D1, the oldest record of
    // element 3.
    three.FirstRepetitionDay = 1;
    TItemInfo gone = Deleted();
    // Record 5 does carry number 4, so it is dropped because its element is deleted, not because
    // nothing points to it.
    gone.RepHistPtr = 5;
    gone.FirstRepetitionDay = 3;
    TItemInfo fresh = Element(etItem);
    fresh.LastRepetition = 7;
    WriteRecords({Element(etTopic), two, three, gone, fresh});
    // Record 2 belongs to element 99, which does not exist, so no chain reaches it.
    WriteHistory({HistoryRecord(2, D0, 0), HistoryRecord(99, D1, 0), HistoryRecord(3, D1, 0), HistoryRecord(2, D2, 1),
                  HistoryRecord(4, D2, 0), HistoryRecord(3, D3, 3), HistoryRecord(2, D4, 4)});

    TRDatabase &r = OpenRepair();
    const int firstOfTwo = r.RepDateToDayNo(255, D0);
    const int firstOfThree = r.RepDateToDayNo(255, D1);
    // If both days were equal, the checks below could not tell whether the two elements had been
    // mixed up.
    ASSERT_NE(firstOfTwo, firstOfThree);
    r.RecoverRepetitionHistory();
    EXPECT_FALSE(r.Quit);
    // A record takes 39 bytes: 7 * 39 = 273 before, 5 * 39 = 195 after.
    EXPECT_TRUE(ReportText().contains("Repetition history compressed from 273 bytes to 195 bytes"))
        << qPrintable(ReportText());
    ASSERT_TRUE(Reopen());

    const QList<TRepHistRecord> written = HistoryRecordsOf(FileBytes(HistoryFile()));
    ASSERT_EQ(written.size(), 5);
    // Element 2 first, oldest first, then element 3.
    const QList<std::pair<int, TDateTime>> expected = {{2, D0}, {2, D2}, {2, D4}, {3, D1}, {3, D3}};
    // Next is a record number, not a list index: record 3 leads to 2, then 1, then 0; record 5
    // leads to 4, then 0.
    const QList<int> nexts = {0, 1, 2, 0, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(written[i].ElNo, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(written[i].RepDate, expected[i].second) << i;
        EXPECT_EQ(written[i].Next, nexts[i]) << i;
    }
    // Each run is written oldest first, so the pointer names its last record: 3 for the first run,
    // 5 for the second.
    EXPECT_EQ(Record(2).RepHistPtr, 3);
    EXPECT_EQ(Record(3).RepHistPtr, 5);
    EXPECT_EQ(Record(2).FirstRepetitionDay, firstOfTwo);
    EXPECT_EQ(Record(3).FirstRepetitionDay, firstOfThree);
    // The deleted element loses its history; one without history takes its
    // last repetition as its first day.
    EXPECT_EQ(Record(4).RepHistPtr, 0);
    EXPECT_EQ(Record(4).FirstRepetitionDay, 0);
    EXPECT_EQ(Record(5).RepHistPtr, 0);
    EXPECT_EQ(Record(5).FirstRepetitionDay, 7);
    // Following Next from each element's pointer visits its records newest
    // to oldest.
    for (int element : {2, 3}) {
        QList<TDateTime> dates;
        for (int at = Record(element).RepHistPtr; at != 0; at = written[at - 1].Next) {
            EXPECT_EQ(written[at - 1].ElNo, element);
            dates << written[at - 1].RepDate;
        }
        // The dates were collected newest first, so they must ascend when read backwards.
        EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
    }
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/NewRepHist.dat"));
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/OldRepHist.dat"));
    CheckInvariants();
}

// The input is already compact. The second result is compared with the first, so a pass must
// reproduce its own output byte for byte.
TEST_F(RepairHistory, ASecondPassFindsNothingToCompact)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo two = Element(etItem, esMemorized);
    two.RepHistPtr = 2;
    WriteRecords({Element(etTopic), two});
    WriteHistory({HistoryRecord(2, D0, 0), HistoryRecord(2, D2, 1)});
    OpenRepair().RecoverRepetitionHistory();
    ASSERT_TRUE(Reopen());
    const QByteArray once = FileBytes(HistoryFile());
    OpenRepair().RecoverRepetitionHistory();
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(FileBytes(HistoryFile()), once);
    EXPECT_EQ(Record(2).RepHistPtr, 2);
}

TEST_F(RepairHistory, ACancelledPassLeavesHistoryAndRecordsAsTheyWere)
{
    ASSERT_TRUE(CreateCollection());
    QList<TItemInfo> records = {Element(etTopic)};
    QList<TRepHistRecord> history;
    // Enough elements for the pass to look for a cancel; every one with an
    // orphan record before its own.
    for (int element = 2; element <= 320; ++element) {
        TItemInfo item = Element(etItem, esMemorized);
        history << HistoryRecord(1000, D0, 0) << HistoryRecord(element, D1, 0);
        // Taken after both records are appended, the size is the number of the element's own
        // record: 2 for element 2, 4 for element 3, 638 for element 320.
        item.RepHistPtr = int(history.size());
        records << item;
    }
    WriteRecords(records);
    WriteHistory(history);
    const QByteArray before = FileBytes(HistoryFile());
    const QByteArray recordsBefore = FileBytes(CollectionFolder() + "/info/ElementInfo.dat");

    TRDatabase &r = OpenRepair();
    // The cancel is set before the pass begins. A finished pass would drop the 319 orphans, so
    // unchanged bytes show that nothing was installed.
    Box->Quit = true;
    r.RecoverRepetitionHistory();
    EXPECT_TRUE(r.Quit);
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(FileBytes(HistoryFile()), before);
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/ElementInfo.dat"), recordsBefore);
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/NewRepHist.dat"));
}

TEST_F(RepairHistory, ReviewsNewInTheTimelineAreReported)
{
    // The timeline takes the repetitions it did not know.
    struct TTimeline : TMemoryModelServices {
        QList<int> Registered;
        // Records each call, but reports only dates after February 1 as new: D0 gives false, D4
        // gives true.
        bool RegisterRepetitionWithTimeline(const TRepHistRecord &record) override
        {
            Registered << record.ElNo;
            return record.RepDate > EncodeDate(2021, 2, 1);
        }
    } timeline;
    TMemoryServices *old = SetMemoryServices(&timeline);
    ASSERT_TRUE(CreateCollection());
    TItemInfo two = Element(etItem, esMemorized);
    two.RepHistPtr = 2;
    WriteRecords({Element(etTopic), two});
    WriteHistory({HistoryRecord(2, D0, 0), HistoryRecord(2, D4, 1)});
    OpenRepair().RecoverRepetitionHistory();
    const QString report = ReportText();
    // The timeline is a local object, so the previous services go back before the checks and
    // before it is destroyed.
    SetMemoryServices(old);
    // Both repetitions were offered to the timeline, though only the one it called new appears in
    // the report.
    EXPECT_EQ(timeline.Registered, QList<int>({2, 2}));
    EXPECT_EQ(report.count("Registering a review in the timeline"), 1);
    EXPECT_TRUE(report.contains("Feb 20, 2021, 12:00:00")) << qPrintable(report);
}
