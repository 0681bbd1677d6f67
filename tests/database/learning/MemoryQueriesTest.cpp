/*
 * Tests what the database answers about an element's memory: its state, its difficulty, whether it
 * is a leech, and the files and pointers that belong to its repetition history. The tests put
 * histories and states into Memory, which stands in for the learning code and notes the
 * predictions, replays and deletions asked of it. This lets the expected numbers be worked out by
 * hand. Days are counted from the start of the collection, and the days before 1 lie before that
 * start.
 */
#include "database/CollectionFixture.h"
#include "database/LearningMemory.h"

#include "contents/ContentsServices.h"
#include "core/numeric/Queue.h"
#include "core/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Recall is exp(-K * t / S). With t equal to S this is exp(-ln(10/9)) = 0.9, which makes the
// stability the time in which recall falls to 90%.
const double K = std::log(10.0 / 9.0);

// The leech filter as a recording double: an element passes when its record
// has at least MinLapses lapses.
class TLeechContents : public TContentsWindowServices {
public:
    int MinLapses = 3;
    struct Call {
        int element;
        int lapses;
        bool potential;
    };
    QList<Call> Calls;
    bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential) override
    {
        // Compares addresses: the database has to pass the shared leech filter itself, not a copy.
        EXPECT_EQ(&filter, &LeechFilter);
        Calls.append({element, record.Lapses, potential});
        // A potential leech needs one lapse fewer: with 2 lapses and a minimum of 3 the plain
        // question fails, but 2 + 1 passes.
        return record.Lapses + (potential ? 1 : 0) >= MinLapses;
    }
};

class MemoryQueries : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // The record is global, so it is cleared before and after each test; one test counts the
        // actions in it.
        SubsetOperationRecord = TSubsetOperationRecord();
    }
    void TearDown() override { SubsetOperationRecord = TSubsetOperationRecord(); }
    // An element written with the given type and status (the header's counts
    // follow, so the collection stays consistent).
    int Make(TElementType type, TElementStatus status)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, type);
        TItemInfo record;
        Db->GetItemInfo(e, record);
        record.EStatus = status;
        Db->SetItemInfo(e, record);
        if (status == esMemorized) {
            ++Db->DataRecord.MemorizedCount;
            if (type == etItem)
                ++Db->DataRecord.ItemMemorized;
        }
        return e;
    }
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    // A history record of the element on a day (at noon).
    TRepHistRecord HistoryRecord(int element, int day, int repetitions, int lapses, int interval)
    {
        TRepHistRecord r;
        r.ElNo = element;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.LastInterval = uint16_t(interval);
        r.RepDate = Db->DayNoToDate(day) + 0.5;
        return r;
    }
    // The state after a repetition at noon of the day.
    TDSRRecord State(int day, double difficulty, double stability)
    {
        TDSRRecord s;
        s.Date = Db->DayNoToDate(day) + 0.5;
        s._DSRDiff = difficulty;
        s.S = stability;
        return s;
    }
    QString HistoryFolder() const { return CollectionFolder() + QStringLiteral("/History"); }
    // A missing file and an empty subset both give an empty list, so tests that care about the
    // difference check for the file themselves. Queue positions start at 1.
    static QList<int> SubsetOf(const QString &file)
    {
        QList<int> elements;
        if (!QFileInfo::exists(file))
            return elements;
        TQueue subset(file, InMemory);
        for (int p = 1; p <= subset.Size; ++p)
            elements << subset.GetItem(p);
        return elements;
    }

    // Built together with the fixture, before SetUp runs, so the base class must already have made
    // Db by then.
    TLearningMemory Memory{*Db};
};

// The pending item is given a state on purpose, so its status alone must turn it away. The topic
// and the dismissed item fail on type and on status.
TEST_F(MemoryQueries, OnlyAMemorizedItemHasAMemoryState)
{
    const int pendingItem = Make(etItem, esPending);
    const int topic = Make(etTopic, esMemorized);
    const int dismissed = Make(etItem, esDismissed);
    Memory.States[pendingItem] = {State(1, 0.4, 10)};
    for (int e : {pendingItem, topic, dismissed}) {
        // Starting at 7 shows that a failed call still sets all three results to 0.
        double d = 7, s = 7, r = 7;
        EXPECT_FALSE(Db->GetDSR(e, d, s, r)) << e;
        EXPECT_EQ(d, 0);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(Db->GetDSRFromDay(e, 1, d, s, r)) << e;
        EXPECT_EQ(Db->GetRetrievability(e), 0);
        EXPECT_EQ(Db->GetStability(e), 0);
    }
    EXPECT_EQ(Db->GetDifficulty(topic), 0.5);
    EXPECT_EQ(Db->GetExpR(topic), 0.05);
    EXPECT_EQ(Db->GetDifficulty(pendingItem), 0);
    EXPECT_EQ(Db->GetExpR(pendingItem), 0);
    EXPECT_TRUE(Memory.Predictions.isEmpty());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// The last state of the replay counts, 0.3 and 10, not the earlier 0.6 and 3. The time since that
// repetition is worked out with its fraction of a day.
TEST_F(MemoryQueries, TheStateOfAnItemComesFromTheReplayOfItsHistory)
{
    const int item = Make(etItem, esMemorized);
    Memory.History[item] = {HistoryRecord(item, -20, 1, 0, 0), HistoryRecord(item, -5, 2, 0, 15)};
    Memory.States[item] = {State(-20, 0.6, 3), State(-5, 0.3, 10)};
    // Five and a half days since the last repetition (at noon, now 10:00).
    const double t = Clock - (Db->DayNoToDate(-5) + 0.5);
    double d = 0, s = 0, r = 0;
    ASSERT_TRUE(Db->GetDSR(item, d, s, r));
    EXPECT_DOUBLE_EQ(d, 0.3);
    EXPECT_DOUBLE_EQ(s, 10);
    const double e = std::exp(-K * t / 10);
    ASSERT_EQ(Memory.Predictions.size(), 1);
    EXPECT_DOUBLE_EQ(Memory.Predictions[0].expR, e);
    EXPECT_DOUBLE_EQ(Memory.Predictions[0].stability, 10);
    EXPECT_DOUBLE_EQ(Memory.Predictions[0].difficulty, 0.3);
    // The prediction comes from Memory and not from a real model: this result and the one for day
    // -29 below both fit expR / 2 + difficulty / 100, here e / 2 + 0.003. GetExpR returns e
    // itself, before that step.
    EXPECT_DOUBLE_EQ(r, e / 2 + 0.003);
    EXPECT_DOUBLE_EQ(Db->GetRetrievability(item), r);
    EXPECT_DOUBLE_EQ(Db->GetStability(item), 10);
    EXPECT_DOUBLE_EQ(Db->GetDifficulty(item), 0.3);
    EXPECT_DOUBLE_EQ(Db->GetExpR(item), e);
    // When the stability is the time elapsed, recall has fallen to 0.9.
    Memory.States[item].last().S = t;
    EXPECT_NEAR(Db->GetExpR(item), 0.9, 1e-12);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// The exponent divides by the stability, so a stability of 0 has to be caught before any
// prediction. GetDSR fails with a message, while GetExpR gives 0.05 with a message of its own.
TEST_F(MemoryQueries, AStateWithoutStabilityIsReportedWithTheNeutralValues)
{
    const int item = Make(etItem, esMemorized);
    Memory.History[item] = {HistoryRecord(item, -3, 1, 0, 0)};
    Memory.States[item] = {State(-3, 0.4, 0)};
    double d = 1, s = 1, r = 1;
    EXPECT_FALSE(Db->GetDSR(item, d, s, r));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Cannot determine DSR paramters for ")
                                           + Db->ElementDescription(item)));
    EXPECT_EQ(Db->GetExpR(item), 0.05);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot determine exponential approximation of retrievability for ")
                                   + Db->ElementDescription(item));
    EXPECT_TRUE(Memory.Predictions.isEmpty());
}

// With no history there is no state to read, and -1 marks both values as unknown. GetDSR still
// returns true, so callers cannot rely on its result alone to rule out -1.
TEST_F(MemoryQueries, AnItemWithoutHistoryHasNoDifficulty)
{
    const int item = Make(etItem, esMemorized);
    EXPECT_EQ(Db->GetDifficulty(item), -1);
    double d = 0, s = 0, r = 0;
    EXPECT_TRUE(Db->GetDSR(item, d, s, r));
    EXPECT_EQ(d, -1);
    EXPECT_EQ(s, -1);
}

// The repetitions fall on days -30 and -2, and the three days asked for lie before both, between
// them and after both.
TEST_F(MemoryQueries, TheStateOnADayReplaysOnlyTheHistoryBeforeIt)
{
    const int item = Make(etItem, esMemorized);
    Memory.History[item] = {HistoryRecord(item, -30, 1, 0, 0), HistoryRecord(item, -2, 2, 0, 28)};
    Memory.States[item] = {State(-30, 0.5, 4000), State(-2, 0.2, 6)};
    double d = 0, s = 0, r = 0;
    // Before the first repetition there is nothing to replay.
    EXPECT_FALSE(Db->GetDSRFromDay(item, -40, d, s, r));
    // Day -29: only the first state; its recall of about 0.9998 is limited to 0.995.
    ASSERT_TRUE(Db->GetDSRFromDay(item, -29, d, s, r));
    EXPECT_EQ(Memory.ReplayDays.last(), -29);
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_DOUBLE_EQ(s, 4000);
    EXPECT_DOUBLE_EQ(Memory.Predictions.last().expR, 0.995);
    EXPECT_DOUBLE_EQ(r, 0.995 / 2 + 0.005);
    // Day 0: both states; two days minus noon since the last one.
    ASSERT_TRUE(Db->GetDSRFromDay(item, 0, d, s, r));
    EXPECT_DOUBLE_EQ(s, 6);
    // From noon of day -2 to the start of day 0 is 1.5 days. Recall is then about 0.974, below the
    // limit of 0.995, so it is passed on unchanged.
    EXPECT_DOUBLE_EQ(Memory.Predictions.last().expR, std::exp(-K * 1.5 / 6));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(MemoryQueries, TheOlderDifficultyComesFromTheRecordAlone)
{
    TItemInfo record;
    Db->InitItemInfo(record, etItem);
    record.EStatus = esPending;
    record.Lapses = 9;
    // The results start at 1, so a sum of 0 shows that they were cleared for a pending element.
    double fg = 1, rep = 1, lap = 1, interval = 1, af = 1;
    EXPECT_EQ(Db->GetDifficultyDetails(record, fg, rep, lap, interval, af), 0.9);
    EXPECT_EQ(fg + rep + lap + interval + af, 0);

    record.EStatus = esMemorized;
    record._FirstGrade = 5;
    record.Repetitions = 2;
    record.Lapses = 0;
    record.Interval = 10;
    record.AF = TReal48::FromDouble(3.0);
    // The parts are weighted 1 for the first grade, 6 for repetitions, 8 for the interval and 5
    // for AF. The part for lapses is 0 here and is not written out, although the divisor of 28 is
    // larger than the 20 these weights add up to. The result is about 0.363.
    const double expected = (0.25 + 6 * 18.0 / 33 + 8 * 2990.0 / 5790 + 5 * 0.5) / 28;
    EXPECT_NEAR(Db->GetDifficultyDetails(record, fg, rep, lap, interval, af), expected, 1e-12);
    EXPECT_DOUBLE_EQ(fg, 0.25);
    EXPECT_DOUBLE_EQ(rep, 18.0 / 33);
    EXPECT_DOUBLE_EQ(lap, 0);
    EXPECT_DOUBLE_EQ(interval, 2990.0 / 5790);
    EXPECT_NEAR(af, 0.5, 1e-12);
    EXPECT_NEAR(Db->GetOldDifficulty(record), expected, 1e-12);

    // A first grade above 5 (memorized, not graded) counts as 3; long
    // intervals and many repetitions count as none left.
    record._FirstGrade = 8;
    record.Repetitions = 25;
    record.Lapses = 2;
    record.Interval = 4000;
    Db->GetDifficultyDetails(record, fg, rep, lap, interval, af);
    EXPECT_DOUBLE_EQ(fg, 0.5);
    EXPECT_DOUBLE_EQ(rep, 0);
    EXPECT_DOUBLE_EQ(lap, 0.5);
    EXPECT_DOUBLE_EQ(interval, 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

// The element has 2 lapses and the double asks for 3, so the answer changes with the potential
// flag, which must reach the filter unchanged.
TEST_F(MemoryQueries, LeechesAreFoundByTheLeechFilter)
{
    TLeechContents contents;
    TContentsServices *old = SetContentsServices(&contents);
    const int e = Make(etItem, esMemorized);
    TItemInfo record = Record(e);
    record.Lapses = 2;
    Db->SetItemInfo(e, record);
    EXPECT_FALSE(Db->IsLeech(e, false));
    EXPECT_TRUE(Db->IsLeech(e, true));
    ASSERT_EQ(contents.Calls.size(), 2);
    EXPECT_EQ(contents.Calls[0].element, e);
    EXPECT_EQ(contents.Calls[0].lapses, 2);
    EXPECT_FALSE(contents.Calls[0].potential);
    EXPECT_TRUE(contents.Calls[1].potential);
    // contents is a local object, so the previous services must be back in place before it goes
    // out of scope.
    SetContentsServices(old);
}

// Asking for the name already creates the year and month folders, but not the file; the first
// element added does that. Adding a second time changes nothing, and the elements stay in the
// order they were added.
TEST_F(MemoryQueries, ADaysSubsetFileLivesInItsYearAndMonthFolders)
{
    const int day = Db->DateToDayNo(EncodeDate(2020, 10, 9));
    const QString file = Db->GetHistorySubsetFile(day);
    EXPECT_EQ(file, HistoryFolder() + QStringLiteral("/2020/10 (Oct)/Oct 09, 2020.sub"));
    EXPECT_TRUE(QFileInfo(HistoryFolder() + QStringLiteral("/2020/10 (Oct)")).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));

    const int a = Make(etItem, esPending), b = Make(etTopic, esPending);
    Db->AddToRepHistSubset(day, a);
    Db->AddToRepHistSubset(day, b);
    Db->AddToRepHistSubset(day, a);
    EXPECT_EQ(SubsetOf(file), QList<int>({a, b}));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// Where file names are case-sensitive, History and history are two folders. The existing one has
// to be found and used, or the subsets would be split between them.
TEST_F(MemoryQueries, AHistoryFolderSpelledInLowerCaseIsTheOneUsed)
{
    ASSERT_TRUE(QDir(HistoryFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(CollectionFolder() + QStringLiteral("/history")));
    const QString file = Db->GetHistorySubsetFile(Db->Today());
    EXPECT_TRUE(file.startsWith(CollectionFolder() + QStringLiteral("/history/"))) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(HistoryFolder()));
}

// Each record puts its element into the subset of its own day and of the day its interval began: 9
// - 4 = 5 and 14 - 5 = 9 for a, and 12 - 3 = 9 for b. Both reach day 9 twice but are listed once.
// For d, 3 - 5 = -2 lies before the process.
TEST_F(MemoryQueries, TheDaySubsetsAreGeneratedOnceFromTheHistory)
{
    const int a = Make(etItem, esMemorized), b = Make(etItem, esMemorized), c = Make(etTopic, esMemorized);
    const int d = Make(etItem, esMemorized);
    // a: memorized on day 5, repeated on 9 and 14 (intervals 4 and 5);
    // b: memorized on 9, then a record on 12 that names c;
    // d: a repetition on day 3 after an interval of 5 days, before day 1.
    Memory.History[a] = {HistoryRecord(a, 5, 1, 0, 0), HistoryRecord(a, 9, 2, 0, 4), HistoryRecord(a, 14, 3, 0, 5)};
    Memory.History[b] = {HistoryRecord(b, 9, 1, 0, 0), HistoryRecord(c, 12, 2, 0, 3)};
    Memory.History[d] = {HistoryRecord(d, 3, 2, 0, 5)};
    // The generation runs only when the folder is missing, so the one made with the collection
    // must go first.
    ASSERT_TRUE(QDir(HistoryFolder()).removeRecursively());

    // The report holds an error line: it is opened for the user at the end.
    TRecordingLauncher launcher;
    // The recording launcher catches the opening of the report, so no program starts during the
    // test. The real one is put back right after.
    TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
    Db->GenerateHistorySubsets();
    SetShellLauncher(oldLauncher);
    EXPECT_EQ(launcher.Opened.size(), 1);
    // Looking up a file name makes its folders but not the file, so these lookups do not alter the
    // subsets being checked.
    auto subset = [&](int day) { return SubsetOf(Db->GetHistorySubsetFile(day)); };
    EXPECT_EQ(subset(5), QList<int>({a}));
    EXPECT_EQ(subset(9), QList<int>({a, b}));
    EXPECT_EQ(subset(14), QList<int>({a}));
    // b's wrong record still counts for b, on its day and on the day before it.
    EXPECT_EQ(subset(12), QList<int>({b}));
    EXPECT_EQ(subset(3), QList<int>({d}));
    EXPECT_TRUE(subset(10).isEmpty());
    EXPECT_TRUE(QFileInfo(HistoryFolder()).isDir());
    // The day before the process is reported and has no subset.
    EXPECT_EQ(Messages.Texts, QStringList({QStringLiteral("Prior repetition date set before the start of the "
                                                          "process\r\n")
                                           + Db->ElementDescription(d)}));
    EXPECT_FALSE(QFileInfo::exists(Db->GetHistorySubsetFile(-2)));
    const QString report = CollectionFolder() + QStringLiteral("/reports/Generating repetition history subsets.txt");
    // The report names c, the element found in the wrong record, although the record was filed
    // under b.
    EXPECT_TRUE(QString::fromLatin1(FileBytes(report)).contains(QStringLiteral("Element reported: #%1").arg(c)));

    // With the folder in place nothing is generated again.
    Memory.History[c] = {HistoryRecord(c, 4, 1, 0, 0)};
    Db->GenerateHistorySubsets();
    EXPECT_TRUE(subset(4).isEmpty());
}

// Only a has a pointer to a history, so only a has anything to delete; for b neither the deletion
// nor the action is counted.
TEST_F(MemoryQueries, ResettingAnElementsHistoryClearsItsPointer)
{
    const int a = Make(etItem, esMemorized), b = Make(etItem, esPending);
    TItemInfo record = Record(a);
    record.RepHistPtr = 17;
    Db->SetItemInfo(a, record);
    Db->ResetRepetitionHistory(a);
    Db->ResetRepetitionHistory(b);
    EXPECT_EQ(Memory.DeletedHistories, QList<int>({a}));
    EXPECT_EQ(Record(a).RepHistPtr, 0);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
}

// The deleted element leaves a gap that the walk over the records has to get past. The pointers
// are different for each element and not 0, so an untouched record can be told from a cleared one.
TEST_F(MemoryQueries, DeletingTheWholeHistoryClearsEveryPointerAndKeepsACopy)
{
    const int a = Make(etItem, esMemorized), b = Make(etTopic, esPending), gone = Make(etTopic, esPending);
    ASSERT_TRUE(Db->DeleteNode(gone));
    for (int e : {a, b}) {
        TItemInfo record = Record(e);
        record.RepHistPtr = e * 3;
        record.LastRepetition = 5;
        Db->SetItemInfo(e, record);
    }
    // A history that could not be erased is still reachable from the records.
    {
        QFile history(CollectionFolder() + QStringLiteral("/info/RepetitionHistory.dat"));
        ASSERT_TRUE(history.open(QIODevice::WriteOnly));
        // One record's worth of bytes is enough to give the deletion a file to copy to the recover
        // folder.
        history.write(QByteArray(TRepHistRecord::Size, 'h'));
    }
    // The pointers may be cleared only after the erasure has succeeded; in the other order a
    // failure would cut the elements off from a history that still exists.
    Memory.EraseFails = true;
    Db->DeleteRepetitionHistory();
    EXPECT_EQ(Memory.Erasures, 1);
    for (int e : {a, b})
        EXPECT_EQ(Record(e).RepHistPtr, e * 3) << e;
    Memory.EraseFails = false;
    Memory.Erasures = 0;

    Db->DeleteRepetitionHistory();
    EXPECT_EQ(Memory.Erasures, 1);
    EXPECT_TRUE(QFileInfo::exists(CollectionFolder() + QStringLiteral("/recover/RepetitionHistory.dat")));
    for (int e : {a, b}) {
        EXPECT_EQ(Record(e).RepHistPtr, 0) << e;
        // The last repetition is not part of the history file, so clearing the pointer must leave
        // it alone.
        EXPECT_EQ(Record(e).LastRepetition, 5) << e;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

} // namespace
