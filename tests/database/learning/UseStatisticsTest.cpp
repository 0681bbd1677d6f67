#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/Shell.h"
#include "database/CollectionFixture.h"
#include "memory/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "registries/Registry.h"
#include "sleep/SleepServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Answers from its public fields whatever day or direction is asked for, so a test sets the
// figures and needs no real repetition history behind them.
class TStatisticsMemory : public TMemoryModelServices {
public:
    // While this stays at -1, the first day's retention is expected to be stored as 9000, not as a
    // scaled -1.
    double Retention = -1;
    int Graded = 0;
    int NewItems = 0;
    int AllReps = 0;
    void GetRetentionForDay(bool back, int day, double &retention, int &graded, int &total) override
    {
        retention = Retention;
        graded = Graded;
        total = AllReps;
    }
    int GetNewItemsForDay(int day) override { return NewItems; }
    int GetRepetitionsForDay(int day) override { return AllReps; }

    // Histories and memory states by element.
    QMap<int, TRepHistory> Histories;
    // Keyed like Histories by element number, but independent of it: the states need not match the
    // number of records in the history.
    QMap<int, TDSRArray> States;
    int Completions = 0;
    bool GetRepetitionHistory(int element, TRepHistory &history) override
    {
        // An element without an entry yields an empty history and therefore false.
        history = Histories.value(element);
        return !history.isEmpty();
    }
    void CompleteGapsInRepetitionHistory(TRepHistory &records, bool isNonItem) override
    {
        // Fails the test if the export ever asks for gaps to be completed for something that is
        // not an item.
        EXPECT_FALSE(isNonItem);
        // The records are left as they are; the count tells a test how many histories got this
        // far.
        ++Completions;
    }
    void ComputeDSRHistory(const TRepHistory &records, TDSRArray &states) override
    {
        // The element is taken from the first record, so the history must not be empty. An element
        // without states gives an empty array.
        states = States.value(records.first().ElNo);
    }
};

class TStatisticsSleep : public TSleepUnitServices {
public:
    double UseTime = 0;
    QStringList Recreated;
    // Notes the path instead of rebuilding the series, which lets a test see which file the
    // opening asked for.
    void RecreateUseTimeStatistics(const QString &path) override { Recreated << path; }
    double GetTodayUseTime() override { return UseTime; }
};

class UseStatistics : public CollectionFixture {
protected:
    // The services have to be in place before SetUp creates the collection, since that opening
    // runs the first update through them.
    UseStatistics()
    {
        FOldMemory = SetMemoryServices(&Memory);
        FOldSleep = SetSleepServices(&Sleep);
        FOldLauncher = SetShellLauncher(&Launcher);
        // This flag outlives a collection. Left set by an earlier test, it would suppress the
        // question about future dates.
        FutureStatisticsAccepted = false;
    }
    ~UseStatistics() override
    {
        if (Db)
            Db->CloseDatabase();
        FutureStatisticsAccepted = false;
        SetShellLauncher(FOldLauncher);
        SetSleepServices(FOldSleep);
        SetMemoryServices(FOldMemory);
    }
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }

    QString SeriesFile(const QString &name) const { return CollectionFolder() + "/stats/" + name + ".dat"; }
    // Returns the values in day order. A tail shorter than four bytes is dropped, so 10 bytes give
    // two values.
    QList<int> Series(const QString &name) const
    {
        const QByteArray bytes = FileBytes(SeriesFile(name));
        QList<int> values;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            values << GetLE<int32_t>(bytes.constData() + i);
        return values;
    }
    // Replaces the whole series, so the number of values given decides the last day it covers. A
    // failed open ends only this helper, not the calling test.
    void WriteSeries(const QString &name, const QList<int> &values)
    {
        // QFile does not create missing folders, so the folder must exist before the open.
        QDir().mkpath(CollectionFolder() + "/stats");
        QFile f(SeriesFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int v : values) {
            char bytes[4];
            PutLE<int32_t>(bytes, v);
            f.write(bytes, 4);
        }
    }
    // Today becomes day n for the rest of the session.
    void SetToday(int n) { Db->SessionToday = n; }

    TStatisticsMemory Memory;
    TStatisticsSleep Sleep;
    TRecordingLauncher Launcher;

private:
    // The services found at construction, put back by the destructor so that later tests do not
    // reach destroyed objects.
    TMemoryServices *FOldMemory = nullptr;
    TSleepServices *FOldSleep = nullptr;
    TShellLauncher *FOldLauncher = nullptr;
};

TEST_F(UseStatistics, FirstUpdateOfANewCollectionWritesDayOne)
{
    // The opening has written today's series; what is 0 in a mode that takes
    // only a first or larger value is not stored.
    ASSERT_EQ(Db->Today(), 1);
    for (const char *name : {"fi", "Recall", "R QV16", "R QV17", "Metric QV16", "Metric QV17", "retention", "burden",
                             "itemburden", "topicburden", "total", "itemprioritymissed", "topicprioritymissed"})
        EXPECT_EQ(Series(name).size(), 1) << name;
    for (const char *name : {"time", "reptime", "itemreps", "topicreps", "outstanding", "itemoutstanding",
                             "memorized", "itemmemorized", "itemtotal"})
        EXPECT_FALSE(QFileInfo::exists(SeriesFile(name))) << name;
    EXPECT_EQ(Series("total"), QList<int>{1});
    // Recall is stored times 100000 and retention times 10000, so this 90000 and the 9000 below
    // both stand for 0.9.
    EXPECT_EQ(Series("Recall"), QList<int>{90000});
    EXPECT_EQ(Series("retention"), QList<int>{9000});
    // Missed priorities are stored times 100000, so this is a priority of 100.
    EXPECT_EQ(Series("itemprioritymissed"), QList<int>{10000000});
    EXPECT_EQ(Sleep.Recreated, QStringList{CollectionFolder() + "/stats/time.dat"});
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

TEST_F(UseStatistics, TodaysFiguresAreScaled)
{
    // The fractions of the day's figures are scaled by 100000 and rounded: 0.812346 becomes 81235
    // and 0.012346 becomes 1235.
    DayFigures.Recall = 0.812346;
    DayFigures.QV16R = 0.5;
    DayFigures.QV17R = 0.75;
    DayFigures.QV16Metric = 0.012346;
    DayFigures.QV17Metric = 0.2;
    // Times are fractions of a day. Repetition time is stored in hundredths of a minute, so 30
    // minutes become 3000.
    DayFigures.RepTime = 0.5 / 24; // half an hour
    // Use time is stored without scaling, and 12.5 is expected as 12.
    Sleep.UseTime = 12.5;
    Memory.Retention = 0.87654;
    // 55 repetitions: 5 new items, 35 graded repetitions, 15 topic reviews.
    Memory.NewItems = 5;
    // Item repetitions are the new items plus the graded ones, 5 + 35 = 40; topic repetitions are
    // the rest, 55 - 40 = 15.
    Memory.Graded = 35;
    Memory.AllReps = 55;
    // Burdens are stored times 1000, and the common burden is the sum of both: 1250 + 500 = 1750.
    Db->DataRecord.ItemBurden = TReal48::FromDouble(1.25);
    Db->DataRecord.TopicBurden = TReal48::FromDouble(0.5);
    // Times 100000 this is 0.49, yet 1 is expected: a tiny priority above zero must not turn into
    // 0, which a series cannot tell from an empty day.
    Db->LowestMissedItemPriority = 0.0000049;
    Db->LowestMissedTopicPriority = 12.3456789;
    Db->DataRecord.MeasuredFI = TReal48::FromDouble(9.8766);
    // Day 1 was filled by the opening. A new day gives the series that keep their first value an
    // empty place to write to.
    SetToday(2);
    Db->UpdateUseStatistics();
    const QList<std::pair<const char *, int>> expected = {
        {"fi", 9877},          {"Recall", 81235},        {"R QV16", 50000},      {"R QV17", 75000},
        {"Metric QV16", 1235}, {"Metric QV17", 20000},   {"time", 12},           {"reptime", 3000},
        {"retention", 8765},   {"itemreps", 40},         {"topicreps", 15},      {"burden", 1750},
        {"itemburden", 1250},  {"topicburden", 500},     {"itemprioritymissed", 1},
        {"topicprioritymissed", 1234568}};
    for (const auto &[name, value] : expected) {
        const QList<int> series = Series(name);
        // The size is asserted first because reading index 1 of a shorter list is out of range.
        ASSERT_EQ(series.size(), 2) << name;
        EXPECT_EQ(series[1], value) << name;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

// One store on day 3: the value already there, the value offered, and the value expected
// afterwards.
struct StoreCase {
    TStatStoreMode mode;
    int before;
    int value;
    int after;
};

TEST_F(UseStatistics, StoreModes)
{
    SetToday(3);
    // smFirst writes only over 0, smOverwrite replaces even with 0, and smMaximum keeps the larger
    // value, so -1 does not displace 0.
    const StoreCase cases[] = {
        {smFirst, 0, 5, 5},     {smFirst, 4, 5, 4},     {smFirst, 0, 0, 0},      {smOverwrite, 4, 5, 5},
        {smOverwrite, 4, 0, 0}, {smMaximum, 4, 5, 5},   {smMaximum, 6, 5, 6},    {smMaximum, 0, -1, 0},
    };
    for (const StoreCase &c : cases) {
        // Today's place is index 2. The 7 and the 0 before it must come through unchanged, so the
        // 0 of day 2 is not taken for a gap to fill.
        WriteSeries("case", {7, 0, c.before});
        Db->StoreUseStatistic("case", c.value, c.mode, false);
        EXPECT_EQ(Series("case"), (QList<int>{7, 0, c.after})) << int(c.mode) << " " << c.before << " " << c.value;
    }
    // Out of 32 bits: an error for the caller, nothing stored.
    EXPECT_THROW(Db->StoreUseStatistic("case", int64_t(1) << 31, smOverwrite, false), ERangeError);
    // The last 0 is what the final case of the table left behind.
    EXPECT_EQ(Series("case"), (QList<int>{7, 0, 0}));
}

TEST_F(UseStatistics, FigureBeyond32BitsStopsTheUpdate)
{
    SetToday(2);
    TDataRecord &h = Db->DataRecord;
    // The whole record is kept and put back before the checks, so the closing of the collection
    // does not meet the invented burden.
    const TDataRecord saved = h;
    h.ItemBurden = TReal48::FromDouble(3e6); // 3e9 as stored
    Memory.Retention = 0.5;
    Db->UpdateUseStatistics();
    h = saved;
    // The range error does not leave UpdateUseStatistics; the user sees it as a single message.
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot update use statistics")) << Messages.Last().toStdString();
    // The series before it are stored; it and those after it are not.
    EXPECT_EQ(Series("retention").value(1), 5000);
    // The common burden includes the item burden, so it is the first series to exceed 32 bits. Its
    // one value is that of day 1.
    EXPECT_EQ(Series("burden").size(), 1);
    EXPECT_EQ(Series("itemburden").size(), 1);
    EXPECT_EQ(Series("total").size(), 1);
}

TEST_F(UseStatistics, UpdatingTwiceOnOneDay)
{
    SetToday(2);
    TDataRecord &h = Db->DataRecord;
    const TDataRecord saved = h;
    h.Total = 5;
    h.MemorizedCount = 3;
    h.ItemBurden = TReal48::FromDouble(1.5);
    Db->UpdateUseStatistics();
    h.Total = 7;
    h.MemorizedCount = 2;
    h.ItemBurden = TReal48::FromDouble(2);
    Db->UpdateUseStatistics();
    // The three series show three modes: total keeps the first value 5 over 7, memorized keeps the
    // larger 3 over 2, and burden takes the latest 2 as 2000.
    EXPECT_EQ(Series("total").value(1), 5);
    EXPECT_EQ(Series("memorized").value(1), 3);
    EXPECT_EQ(Series("burden").value(1), 2000);
    h.MemorizedCount = 4;
    Db->UpdateUseStatistics();
    // A later, larger count still replaces the maximum of the same day.
    EXPECT_EQ(Series("memorized").value(1), 4);
    h = saved;
}

TEST_F(UseStatistics, GapsAreFilledOnlyWhereTheSeriesAsksForIt)
{
    // Ten values, so the last stored day is day 10 with 77, and an update on day 14 leaves days 11
    // to 13 open.
    for (const char *name : {"Recall", "time", "reptime", "total"})
        WriteSeries(name, {0, 0, 0, 0, 0, 0, 0, 0, 0, 77});
    DayFigures.Recall = 0.5;
    DayFigures.RepTime = 1.0 / 24 / 60; // one minute
    Sleep.UseTime = 3;
    SetToday(14);
    Db->UpdateUseStatistics();
    // These are nine zeros, for days 1 to 9; the 77 of day 10 is added in each expectation.
    const QList<int> tenZeros = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Recall carries 77 over days 11 to 13 before today's 0.5 is stored as 50000. The two time
    // series below get 0 on those days, as no use is a real figure there.
    EXPECT_EQ(Series("Recall"), (tenZeros + QList<int>{77, 77, 77, 77, 50000}));
    EXPECT_EQ(Series("time"), (tenZeros + QList<int>{77, 0, 0, 0, 3}));
    EXPECT_EQ(Series("reptime"), (tenZeros + QList<int>{77, 0, 0, 0, 100}));
    // A first-mode series that has today's value keeps it; with nothing
    // stored, no gap is filled.
    EXPECT_EQ(Series("total"), (tenZeros + QList<int>{77, 77, 77, 77, 1}));
    // A series without an earlier value gets only today's.
    EXPECT_EQ(Series("burden").size(), 14);
    // Day 1 holds 0 from the opening, so the days between read 0 as well.
    EXPECT_EQ(Series("burden").mid(0, 13), QList<int>(13, 0));
}

TEST_F(UseStatistics, FutureValuesAreCutOnlyAfterTheUserAgrees)
{
    SetToday(14);
    // With today at day 14, sixteen values reach two days ahead and fifteen reach one day ahead.
    // The question starts at two.
    const QList<int> sixteen(16, 9);
    const QList<int> fifteen(15, 9);
    WriteSeries("a", sixteen);
    WriteSeries("b", sixteen);
    WriteSeries("c", fifteen);
    // The second date is the last day that has a value, day 16, which follows from the length of
    // the series.
    const QString question = QString("This collection has already been opened with a later date!\r\n"
                                     "Do you want to delete use statistics from future dates?\r\n"
                                     "Collection: test\r\nToday: %1\r\nOpened on: %2")
                                 .arg(FormatDateTime("c (ddd)", Db->DayNoToDate(14)),
                                      FormatDateTime("c (ddd)", Db->DayNoToDate(16)));
    Messages.Answer("No");
    Db->StoreUseStatistic("a", 5, smOverwrite, false);
    EXPECT_EQ(Messages.Texts, QStringList{question});
    QList<int> expected = sixteen;
    // Refusing keeps the values of days 15 and 16, but today's value is stored all the same.
    expected[13] = 5;
    EXPECT_EQ(Series("a"), expected);
    // One day ahead is tolerated.
    Db->StoreUseStatistic("c", 5, smOverwrite, false);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Series("c").size(), 15);

    Messages.Answer("Yes");
    // The earlier No is not remembered, so this series raises the question again. After Yes it is
    // cut to 14 values.
    Db->StoreUseStatistic("b", 5, smOverwrite, false);
    EXPECT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Series("b"), (QList<int>(13, 9) + QList<int>{5}));
    EXPECT_TRUE(FutureStatisticsAccepted);
    // Agreed once, asked no more during the run.
    Db->StoreUseStatistic("a", 6, smOverwrite, false);
    EXPECT_EQ(Messages.Shown(), 2);
    // The series that was spared by the No is now cut without a question.
    EXPECT_EQ(Series("a"), (QList<int>(13, 9) + QList<int>{6}));
}

TEST_F(UseStatistics, TasklistSeriesCountTheUsersOfLiveTasklists)
{
    ASSERT_NE(Db->TasklistRegistry, nullptr);
    ASSERT_EQ(Db->AddNewElement(-1, 1, dmOnNode, etTopic), 2);
    // Element 1 uses both tasklists and element 2 only the second, which gives the counts 1 and 2.
    // The member number is part of the series name.
    const int first = Db->TasklistRegistry->AddMemberWithUser("Chores", 1);
    const int second = Db->TasklistRegistry->AddMemberWithUser("Reading", 1);
    int position = second;
    Db->TasklistRegistry->AddPositionUser(position, 2);
    Db->UpdateTasklistStatistics();
    EXPECT_EQ(Series("Tasklist" + QString::number(first)), QList<int>{1});
    EXPECT_EQ(Series("Tasklist" + QString::number(second)), QList<int>{2});
}

TEST_F(UseStatistics, MemoryDataExport)
{
    // Element 2: an item with three repetitions; element 3: an item whose
    // history does not start at the first repetition; element 4: a topic.
    for (int i = 0; i < 3; ++i)
        Db->AddNewElement(-1, 1, dmOnNode, i == 2 ? etTopic : etItem);
    TItemInfo item;
    Db->GetItemInfo(2, item);
    // The comma would split the column in the exported line, so the title is expected with an
    // underscore in its place.
    item.TitlePtr = Db->TextRegistry->AddMemberWithUser("Capital, of France", 2);
    Db->SetItemInfo(2, item);
    TRepHistRecord record;
    record.ElNo = 2;
    record.Repetitions = 1;
    // Three equal records are enough: the exported figures come from States, and the history only
    // has to exist and begin with repetition 1.
    Memory.Histories[2] = {record, record, record};
    record.ElNo = 3;
    record.Repetitions = 2;
    Memory.Histories[3] = {record};
    record.ElNo = 4;
    record.Repetitions = 1;
    Memory.Histories[4] = {record};
    // Each state on a day at 6 in the morning.
    const auto state = [this](int reps, int lapses, int day, int interval, double diff, double s, double r,
                              int grade) {
        TDSRRecord x;
        x.Reps = uint16_t(reps);
        x.Lapses = uint16_t(lapses);
        // A quarter of a day is six hours.
        x.Date = Db->DayNoToDate(day) + 0.25;
        x.Int = interval;
        x._DSRDiff = diff;
        x.S = s;
        x.R = r;
        x.Grade = int8_t(grade);
        return x;
    };
    // A line is made from a state and the one after it, so five states give four pairs. The first
    // gives SInc 4.5 / 1.5 = 3.000 and the third 1 / 10 = 0.100; the other two are skipped.
    Memory.States[2] = {state(1, 0, 1, 0, 0.51234, 1.5, 0.87654, 4), state(2, 0, 3, 2, 0.5, 4.5, 0.9, 5),
                        // A failed next repetition: the state before it is skipped.
                        state(3, 0, 9, 6, 0.5, 10, 0.7, 2), state(1, 1, 10, 1, 0.6, 1, 0.95, 4),
                        // A stability increase above 40 is skipped.
                        state(2, 1, 12, 2, 0.6, 50, 0.9, 5)};
    // These states would make a valid line, so its absence shows that the history starting at
    // repetition 2 was passed over.
    Memory.States[3] = {state(1, 0, 1, 0, 0.5, 1, 0.9, 4), state(2, 0, 2, 1, 0.5, 3, 0.9, 4)};
    Db->ExportMemoryModelData();
    const QString file = CollectionFolder() + "/reports/MemoryData.csv";
    const QString date1 = FormatDateTimeStamp(Db->DayNoToDate(1) + 0.25);
    const QString date9 = FormatDateTimeStamp(Db->DayNoToDate(9) + 0.25);
    ASSERT_TRUE(date9.endsWith(" 06:00:00")) << date9.toStdString();
    EXPECT_EQ(QString::fromUtf8(FileBytes(file)),
              "Reps, Laps, Date, Int, Diff, S, R, SInc, Grade, Next Grade, Element\r\n"
              "1,0,"
                  + date1 + ",0,0.512,1.500,0.877,3.000,4,5,Item #2: Capital_ of France\r\n"
                  "3,0,"
                  + date9 + ",6,0.500,10.000,0.700,0.100,2,4,Item #2: Capital_ of France\r\n");
    // Only element 2 reached the completion of gaps.
    EXPECT_EQ(Memory.Completions, 1);
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), file);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

TEST_F(UseStatistics, FailedWriteEndsTheMemoryDataExport)
{
    ASSERT_EQ(Db->AddNewElement(-1, 1, dmOnNode, etItem), 2);
    TRepHistRecord record;
    record.ElNo = 2;
    record.Repetitions = 1;
    Memory.Histories[2] = {record, record};
    TDSRRecord first, second;
    first.S = 1;
    first.R = 0.9;
    second.S = 2;
    second.Grade = 4;
    // This pair passes the filters, with a stability increase of 2 and a passing next grade, so a
    // line really has to be written.
    Memory.States[2] = {first, second};
    // A file that takes no writes: the export stops instead of going on
    // with a file that misses lines.
    QBuffer unwritable;
    // A write to a device opened for reading fails and returns -1.
    ASSERT_TRUE(unwritable.open(QIODevice::ReadOnly));
    EXPECT_THROW(Db->ExportItemMemoryData(unwritable, 2), EWriteError);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(UseStatistics, LexiconExport)
{
    ASSERT_NE(Db->LexiconRegistry, nullptr);
    for (const char *word : {"aback", "abate"})
        Db->LexiconRegistry->AddMemberWithUser(word, 1);
    // A deleted member stands among the words; the expected text below shows that it gets no
    // entry.
    ASSERT_TRUE(Db->LexiconRegistry->IsDeleted(Db->LexiconRegistry->AddDeletedMember()));

    // Cancelling the file name exports nothing.
    Db->ExportLexicon();
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/reports/lexicon.txt"));

    // Returns a prepared file name in place of a dialog and records the folder and name that were
    // proposed.
    class TSaveDialog : public TCollectionMainWindow {
    public:
        QString Chosen;
        QStringList Asked;
        QString SetTextSaveDialog(const QString &folder, const QString &name) override
        {
            Asked << folder + "|" + name;
            return Chosen;
        }
    } dialog;
    dialog.Chosen = CollectionFolder() + "/reports/words.txt";
    Services().SetMainWindow(&dialog);
    Db->ExportLexicon();
    // The dialog is local to this test, so the window is put back before the checks, one of which
    // can end the test early.
    Services().SetMainWindow(&Main);
    EXPECT_EQ(dialog.Asked, QStringList{CollectionFolder() + "/reports|lexicon.txt"});
    // The words have no question text, so Q stays empty, and a blank line closes each entry.
    EXPECT_EQ(QString::fromUtf8(FileBytes(dialog.Chosen)), "Q: \r\nA: aback\r\n\r\nQ: \r\nA: abate\r\n\r\n");
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), dialog.Chosen);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

} // namespace
