// The history file of an open collection: appending, reading an element's
// chain, the record deduced from the element record, saving a whole history,
// erasing one element's records, and backing up and erasing the file.
#include "memory/HistoryFixture.h"

#include "platform/Rounding.h"
#include "memory/MemoryServices.h"

namespace {

// Reduces a history to its repetition counts, in order. The tests give the records of a chain
// different counts, so a short list of numbers shows which records came back and in what sequence.
QList<int> repetitionCounts(const TRepHistory &history)
{
    QList<int> counts;
    for (const TRepHistRecord &r : history)
        counts << r.Repetitions;
    return counts;
}

} // namespace

using RepetitionHistoryFile = HistoryFixture;

// The current head goes in twice: as the Next of the new record and as the variable that the
// append sets to the new record's number. Starting from 0, the record gets Next 0, which ends the
// chain, and head becomes 1.
TEST_F(RepetitionHistoryFile, TheFirstAppendCreatesTheFileWithRecordOne)
{
    ASSERT_FALSE(QFile::exists(HistoryPath()));
    const int item = NewElement(etItem, esPending);
    int head = 0;
    AppendRepetitionRecord(Repetition(item, 1, 1, 0, 4, head), head);
    EXPECT_EQ(head, 1);
    const QList<TRepHistRecord> records = HistoryRecords();
    // One record takes 39 bytes, so this size means one record and no file header. The assertion
    // also guards the access to records[0] below.
    ASSERT_EQ(FileBytes(HistoryPath()).size(), 39);
    EXPECT_EQ(records[0].ElNo, item);
    EXPECT_EQ(records[0].Next, 0);
    EXPECT_EQ(HistorySubset(1), QList<int>{item});
    EXPECT_FALSE(RepetitionHistoryFileOpen());

    // A record without element number is refused; one without a grade code
    // joins no subset.
    TRepHistRecord blank = Repetition(0, 1, 1, 0, 4);
    // Head must survive the refusal. The next append is given number 2, not 3, which shows that
    // the refused record took no place in the file.
    AppendRepetitionRecord(blank, head);
    EXPECT_EQ(Messages.Last(), "Writing unitialized repetition record");
    const int topic = NewElement(etTopic, esPending);
    AppendRepetitionRecord(Repetition(topic, 2, 1, 0, -1, 0), head);
    EXPECT_EQ(head, 2);
    EXPECT_TRUE(HistorySubset(2).isEmpty());
    EXPECT_EQ(HistoryRecords().size(), 2);
}

// For each head the element is pointed at one record of a prepared file and its history is
// collected. From head 5 the walk goes 5, 4, 3, 1. Record 4 is dropped as guesswork and record 3,
// with repetition count 0, as erased, yet both their Next values are followed. Turned round to
// oldest first, the counts left are 1 and 3.
TEST_F(RepetitionHistoryFile, AChainIsReadOldestFirstPastWhatItSkips)
{
    const int e = NewElement(etItem, esPending);
    const int other = NewElement(etItem, esPending);
    TRepHistRecord erased = Repetition(e, 3, 0, 0, 4, 1);
    TRepHistRecord guess = Repetition(e, 4, 2, 0, 3, 3);
    guess.RecType = repGuess;
    // The place in this list, counted from 1, is the record number that heads and Next values
    // refer to. A record inserted in the middle would shift the later ones and break the links.
    WriteHistory({
        Repetition(e, 1, 1, 0, 8, 0),     // 1
        Repetition(other, 2, 1, 0, 8, 0), // 2
        erased,                           // 3: erased, its Next still leads on
        guess,                            // 4: upgrade guesswork
        Repetition(e, 5, 3, 0, 4, 4),     // 5: the head
        Repetition(e, 6, 4, 0, 4, 99),    // 6: leads beyond the file
        Repetition(e, 7, 5, 0, 4, 7),     // 7: leads to itself
        Repetition(e, 8, 6, 0, 4, 9),     // 8: leads forward ...
        Repetition(e, 9, 7, 0, 4, 8),     // 9: ... and back: a loop
    });
    const QString description = Db->ElementDescription(e);
    // A Next has to be lower than the number of its own record. Record 8 points to 9, so the walk
    // stops before record 9 is read and keeps count 6; record 7 points to itself and keeps count
    // 5. A Next beyond the file is treated differently: with head 6 the history comes back empty,
    // although record 6 itself could be read.
    struct Case {
        int head;
        QList<int> repetitions;
        QString message;
    } cases[] = {
        {5, {1, 3}, "Stripping upgrade guesswork from repetition history\r\n" + description},
        {6, {}, "Repetition history pointer beyond the file size\r\n" + description + "\r\nPointer=99\r\nFile size=9"},
        {50, {}, QString()}, // a head beyond the file: nothing, without a progress box no report
        {7, {5}, "Repetition history chain out of order\r\n" + description + "\r\nPointer=7"},
        {8, {6}, "Repetition history chain out of order\r\n" + description + "\r\nPointer=9"},
        {0, {}, QString()},
    };
    for (const Case &c : cases) {
        SetHead(e, c.head);
        // The number of messages is taken before the read, so the check below catches a second
        // report as well as a missing one.
        const int shown = Messages.Shown();
        TRepHistory history;
        TItemInfo record;
        CollectRepetitionHistory(e, history, record);
        EXPECT_EQ(repetitionCounts(history), c.repetitions) << c.head;
        // The element record comes back with its head as it was set: reading a broken chain
        // reports the damage but does not repair the pointer.
        EXPECT_EQ(record.RepHistPtr, c.head);
        EXPECT_EQ(Messages.Shown(), shown + (c.message.isEmpty() ? 0 : 1)) << c.head;
        if (!c.message.isEmpty())
            EXPECT_EQ(Messages.Last(), c.message);
        // Checked for each case, since the walks that end early must close the file too.
        EXPECT_FALSE(RepetitionHistoryFileOpen());
    }
}

// Record n links to n - 1, and record 1 gets Next 0 and ends the chain, so a read from head 1200
// must pass through 1200 records. A pending topic adds no deduced record, which would make the
// size 1201.
TEST_F(RepetitionHistoryFile, LongChainsAreReadWhole)
{
    const int e = NewElement(etTopic, esPending);
    QList<TRepHistRecord> records;
    for (int n = 1; n <= 1200; ++n)
        records << Repetition(e, 1, n, 0, 10, n - 1);
    WriteHistory(records);
    SetHead(e, 1200);
    TRepHistory history;
    // The result is false although the chain is read to its end without a message, so a caller
    // must not take false for a failed read.
    EXPECT_FALSE(GetRepetitionHistory(e, history));
    ASSERT_EQ(history.size(), 1200);
    EXPECT_EQ(history.first().Repetitions, 1);
    EXPECT_EQ(history.last().Repetitions, 1200);
    EXPECT_EQ(Messages.Shown(), 0);
}

// Rebuilds the last repetition from the element record alone, then checks how it is combined with
// the stored chain. The earlier interval is the present one divided by the U-Factor: 30 / 1.5 = 20
// for the item, 10 / 2 = 5 for the topic, 3 / 3 = 1 for the relearned item. A first repetition has
// no interval before it and gives 0.
TEST_F(RepetitionHistoryFile, TheElementRecordGivesTheLastRepetition)
{
    // Interval 30 after a U-Factor of 1.5: the interval before it was 20.
    const int item = NewElement(etItem, esMemorized, 4, 1, 30, 40, 1.5);
    TItemInfo r = Record(item);
    r.AF = TReal48::FromDouble(3.48); // difficulty 0.6
    r.FI = 10;
    Db->SetItemInfo(item, r);
    const int firstRep = NewElement(etItem, esMemorized, 1, 0, 3, 40, 3);
    const int relearned = NewElement(etItem, esMemorized, 1, 2, 3, 40, 3);
    const int topic = NewElement(etTopic, esMemorized, 3, 0, 10, 40, 2);
    const int pending = NewElement(etItem, esPending, 4, 1, 30, 40, 1.5);
    const int never = NewElement(etItem, esMemorized, 0, 0, 0, 0, 1);
    // The grade is deduced from type and counts: 9 for a topic, 8 for a first repetition without
    // lapses, 2 for a first one after lapses, 3 for later ones. A pending element, or a memorized
    // one with no repetitions, gives grade 11 and element number 0.
    struct Case {
        int element;
        bool deduced;
        int grade, interval;
    } cases[] = {
        {item, true, 3, 20}, {firstRep, true, 8, 0},  {relearned, true, 2, 1},
        {topic, true, 9, 5}, {pending, false, 11, 0}, {never, false, 11, 0},
    };
    for (const Case &c : cases) {
        const TItemInfo info = Record(c.element);
        TRepHistRecord d;
        // The result is true even where nothing could be deduced; the element number 0 is what
        // tells those cases apart.
        ASSERT_TRUE(DeduceLastRepetitionRecord(c.element, info, d));
        EXPECT_EQ(d.ElNo, c.deduced ? c.element : 0) << c.element;
        EXPECT_EQ(d.Grade, c.grade) << c.element;
        EXPECT_EQ(d.LastInterval, c.interval) << c.element;
        EXPECT_EQ(d.TheHour, 255);
        if (!c.deduced)
            continue;
        EXPECT_EQ(d.Repetitions, info.Repetitions);
        EXPECT_EQ(d.Lapses, info.Lapses);
        EXPECT_EQ(d.RepDate, Db->DayNoToDate(40));
        const bool isItem = info.EType == etItem;
        // Difficulty is stored as a whole number in ten-thousandths, so 0.6 becomes 6000. Topics
        // get -1 here and in ExpFI.
        EXPECT_EQ(d.Difficulty, isItem ? Round(Db->AFactorToDifficulty(info.AF.ToDouble()) * 10000) : -1);
        EXPECT_EQ(d.ExpFI, isItem ? info.FI : -1);
        EXPECT_EQ(d.PriorityPos, Db->PQueue->Locate(c.element));
        // Without this check the line above would also pass if both sides held the same value for
        // an element not found in the queue.
        EXPECT_GT(d.PriorityPos, 0);
    }
    TRepHistRecord d;
    DeduceLastRepetitionRecord(item, Record(item), d);
    EXPECT_EQ(d.Difficulty, 6000);
    EXPECT_EQ(d.ExpFI, 10);

    // An empty chain gives the deduced record alone; a chain that holds the
    // repetition keeps its own record, completed by the deduced one.
    TRepHistory history;
    GetRepetitionHistory(item, history);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().Grade, 3);
    TRepHistRecord last = Repetition(item, 40, 4, 1, 11);
    last.TheHour = 255;
    // The added 0.75 makes this date differ from the whole day of the deduced record, so the check
    // of RepDate below shows which of the two was kept.
    last.RepDate = Db->DayNoToDate(40) + 0.75;
    WriteHistory({Repetition(item, 20, 3, 1, 4), last});
    SetHead(item, 2);
    GetRepetitionHistory(item, history);
    ASSERT_EQ(history.size(), 1); // the chain's head has Next 0
    EXPECT_EQ(history.first().RepDate, last.RepDate);
    EXPECT_EQ(history.first().LastInterval, 20); // filled in from the element record
    // The stored grade was 11, which counts as unknown, so the deduced 3 replaces it.
    EXPECT_EQ(history.first().Grade, 3);
    // A chain that ends before the last repetition gains it.
    WriteHistory({Repetition(item, 20, 3, 1, 4)});
    // The rewritten file holds one record, so the former head 2 would point beyond it. Count 3
    // from the chain is not the repetition with count 4 in the element record, so the deduced one
    // is added behind it.
    SetHead(item, 1);
    GetRepetitionHistory(item, history);
    EXPECT_EQ(repetitionCounts(history), (QList<int>{3, 4}));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

// The five records are appended behind the three already there, as numbers 4 to 8. Their incoming
// Next of 77 is replaced: the first gets 0 and each later one the number before it. The element's
// head moves to 8.
TEST_F(RepetitionHistoryFile, SavingWritesAFreshChain)
{
    const int e = NewElement(etTopic, esPending);
    const int other = NewElement(etTopic, esPending);
    WriteHistory({Repetition(other, 1, 1, 0, 10), Repetition(e, 1, 1, 0, 10), Repetition(other, 2, 2, 0, 10, 1)});
    SetHead(e, 2);
    TRepHistory history;
    for (int n = 1; n <= 5; ++n)
        history << Repetition(e, n, n, 0, 10, 77);
    SaveRepetitionHistory(history);
    const QList<TRepHistRecord> records = HistoryRecords();
    ASSERT_EQ(records.size(), 8);
    const QList<int> next{0, 4, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(records[3 + i].Next, next[i]);
        EXPECT_EQ(records[3 + i].Repetitions, i + 1);
    }
    EXPECT_EQ(Record(e).RepHistPtr, 8);
    EXPECT_EQ(records[1].ElNo, e); // the old chain stays, unreachable
    TRepHistory back;
    GetRepetitionHistory(e, back);
    // Five counts, not six: the old record 2 is no longer reached from the new head.
    EXPECT_EQ(repetitionCounts(back), (QList<int>{1, 2, 3, 4, 5}));

    TRepHistory empty;
    // Neither an empty history nor one with element number 0 is written, so the file still has 8
    // records at the end.
    SaveRepetitionHistory(empty);
    EXPECT_EQ(Messages.Last(), "Cannot save empty element history");
    TRepHistory anonymous{Repetition(0, 1, 1, 0, 10)};
    SaveRepetitionHistory(anonymous);
    EXPECT_EQ(Messages.Last(), "ElementNo=0 while saving repetition history");
    EXPECT_EQ(HistoryRecords().size(), 8);
    EXPECT_FALSE(RepetitionHistoryFileOpen());
}

// Erasing follows Next from the given head, overwrites each record with a cleared one and leaves
// in head the place where it stopped. From 3 it clears 3 and 2, then meets record 1 of the other
// element: that record is left alone and head stays at 1.
TEST_F(RepetitionHistoryFile, ErasingStopsAtARecordOfAnotherElement)
{
    const int e = NewElement(etTopic, esPending);
    const int other = NewElement(etTopic, esPending);
    WriteHistory({Repetition(other, 1, 1, 0, 10), Repetition(e, 2, 1, 0, 10, 1), Repetition(e, 3, 2, 0, 10, 2),
                  Repetition(e, 4, 1, 0, 10, 0), Repetition(e, 5, 2, 0, 10, 4), Repetition(e, 6, 3, 0, 10, 6)});
    TRepHistRecord cleared;
    ClearRepetitionRecord(cleared);

    int head = 3;
    DeleteElementRepetitionHistory(e, head);
    EXPECT_EQ(head, 1);
    EXPECT_EQ(Messages.Last(), "Wrong repetition history record found\r\n   Writing " + Db->ElementDescription(e)
                                   + "\r\n   Overwriting " + Db->ElementDescription(other));
    QList<TRepHistRecord> records = HistoryRecords();
    EXPECT_EQ(records[0].ElNo, other);
    // Comparing the written bytes covers every stored field, the link included, not just the
    // element number.
    EXPECT_EQ(records[1].Write(), cleared.Write());
    EXPECT_EQ(records[2].Write(), cleared.Write());

    // An intact chain, 5 to 4 to 0, is erased to its end and leaves head 0.
    head = 5;
    DeleteElementRepetitionHistory(e, head);
    EXPECT_EQ(head, 0);
    records = HistoryRecords();
    EXPECT_EQ(records[3].Write(), cleared.Write());
    EXPECT_EQ(records[4].Write(), cleared.Write());

    // A record that leads to itself is erased once and ends the walk.
    head = 6;
    DeleteElementRepetitionHistory(e, head);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(HistoryRecords()[5].Write(), cleared.Write());
    EXPECT_EQ(Messages.Last(),
              "Repetition history chain out of order\r\n" + Db->ElementDescription(e) + "\r\nPointer=6");
}

// Erasing depends on a successful backup into the recover folder. The test first makes that backup
// impossible, then lets it succeed, and last checks when the daily backup replaces an existing
// copy.
TEST_F(RepetitionHistoryFile, TheFileGoesOnlyOnceItsCopyIsSafe)
{
    const int e = NewElement(etTopic, esPending);
    WriteHistory({Repetition(e, 1, 1, 0, 10), Repetition(e, 2, 2, 0, 10, 1)});
    const QByteArray original = FileBytes(HistoryPath());
    const QString recover = CollectionFolder() + "/recover";
    const QString copy = recover + "/RepetitionHistory.dat";

    // A file in the place of the recover folder: no copy, the history stays.
    {
        // A plain file with the folder's name keeps the folder from being created. The block
        // closes it before the erase is tried.
        QFile blocker(recover);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(EraseRepetitionHistoryFile());
    // Two messages are expected: the failed backup is reported first, and the refusal to erase
    // comes last.
    EXPECT_TRUE(Messages.Showed("Cannot back up RepetitionHistory.dat file"));
    EXPECT_TRUE(Messages.Last().startsWith("Cannot erase RepetitionHistory.dat file"));
    EXPECT_EQ(FileBytes(HistoryPath()), original);
    // The blocking file has to go, or the next erase would fail in the same way.
    ASSERT_TRUE(QFile::remove(recover));

    EXPECT_TRUE(EraseRepetitionHistoryFile());
    EXPECT_FALSE(QFile::exists(HistoryPath()));
    EXPECT_EQ(FileBytes(copy), original);

    // The daily backup leaves a recent copy alone and renews an old one.
    WriteHistory({Repetition(e, 3, 1, 0, 10)});
    // True is returned although nothing is copied. The copy still holds the two old records while
    // the history now has one, so a copy made here would show.
    EXPECT_TRUE(BackupRepetitionHistoryFile(true));
    EXPECT_EQ(FileBytes(copy), original);
    {
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        // The age is set relative to the fixture's Clock: three days back is old enough for
        // renewal. QFile sets a file time only on an open file, and the block closes it again
        // before the backup runs.
        ASSERT_TRUE(old.setFileTime(DateTimeToQDateTime(Clock - 3), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(BackupRepetitionHistoryFile(true));
    EXPECT_EQ(FileBytes(copy), FileBytes(HistoryPath()));
    EXPECT_EQ(FileBytes(copy).size(), 39);
}

// The same operations reached through the memory services. Appending two records to a new topic
// puts head 2 into the caller's record, and an empty history is refused with false.
TEST_F(RepetitionHistoryFile, TheServicesReachTheFile)
{
    TMemoryServices &memory = MemoryServices();
    const int e = NewElement(etTopic, esPending);
    TItemInfo record = Record(e);
    TRepHistory history{Repetition(e, 1, 1, 0, 10), Repetition(e, 2, 2, 0, 10)};
    EXPECT_TRUE(memory.AppendRepetitionHistory(e, record, history));
    EXPECT_EQ(record.RepHistPtr, 2);
    EXPECT_FALSE(memory.AppendRepetitionHistory(e, record, TRepHistory()));
    // The new head is in the local record. It has to be stored before the next read, which is
    // given just the element number and takes the head from the collection.
    Db->SetItemInfo(e, record);
    TRepHistory back;
    memory.GetRepetitionHistory(e, back);
    EXPECT_EQ(repetitionCounts(back), (QList<int>{1, 2}));
    int pointer = 2;
    memory.DeleteElementRepetitionHistory(e, pointer);
    EXPECT_EQ(pointer, 0);
    // Record 1 is the oldest of the chain; its cleared element number shows that the erasing went
    // past the head to the end.
    EXPECT_EQ(HistoryRecords()[0].ElNo, 0);
}
