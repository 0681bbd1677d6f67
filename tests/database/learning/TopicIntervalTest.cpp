/*
 * Tests how the next topic interval is computed, how sort keys are made from repetition dates and
 * file sizes, and how the total knowledge report is written. TSchedulingDouble takes the place of
 * the memory model: it records what it is asked, gives fixed answers and can be made to throw, so
 * both the arguments and the handling of failures can be checked. Plain tests cover the pure
 * calculations. The keys read from a history and the report need a collection, and the report
 * tests also script the dialogs and catch the file being opened.
 */
#include "database/CollectionFixture.h"
#include "database/MemoryScope.h"

#include "core/Shell.h"
#include "database/learning/TopicInterval.h"
#include "memory/MemoryServices.h"
#include "support/ScriptedAnswerer.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <stdexcept>

namespace {

// The scheduling model as the topic interval and the sort keys use it: the
// dispersal records what it was given and answers with Dispersed (the
// interval itself when negative); the repetition dates are set by the test.
class TSchedulingDouble : public TMemoryModelServices {
public:
    // A negative value hands the interval back unchanged, so a test sees the calculation without
    // any dispersal.
    int Dispersed = -1;
    bool Fail = false;
    QList<std::pair<int, double>> Dispersals;
    // Throws before recording, so a failed call leaves no entry in Dispersals.
    int DisperseInterval(int interval, double spread) override
    {
        if (Fail)
            throw std::runtime_error("no dispersal");
        Dispersals.append({interval, spread});
        return Dispersed < 0 ? interval : Dispersed;
    }
    int LastDay = 0;
    TDateTime FirstDate = 0;
    double GetLastRepetitionDayNumber(int element, double defaultDay) override
    {
        if (Fail)
            throw std::runtime_error("no history");
        return LastDay;
    }
    double GetFirstRepetitionDate(int element, const TItemInfo &record) override
    {
        if (Fail)
            throw std::runtime_error("no history");
        return FirstDate;
    }
    // Every memorized item has one state up to any day, with the
    // retrievability Retrievability.
    double Retrievability = 0.25;
    // One entry for each call, in order, which shows both the days sampled and the number of
    // elements asked about.
    QList<int> DaysAsked;
    void GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states) override
    {
        DaysAsked << day;
        history.clear();
        states = {TDSRRecord{1, 0, 1, 1, 0.3, 10, 0.9, 4}};
    }
    double PredictedRetrievability(double expR, double stability, double difficulty) override
    {
        return Retrievability;
    }
};

TItemInfo topic(int interval, double af)
{
    TItemInfo r;
    r.EType = etTopic;
    r.Interval = uint16_t(interval);
    r.AF = TReal48::FromDouble(af);
    return r;
}

} // namespace

TEST(TopicInterval, GrowsByTheAFactorBeforeDispersal)
{
    TSchedulingDouble memory;
    TMemoryScope scope(&memory);
    TMessageRecorder messages;
    // Normally n is the interval times the A-Factor, held between 1.01 and 3.0, and the spread is
    // the growth: 10 x 2.5 = 25, spread 15. An interval of 0 uses the cube, 1.2 x 1.2 x 1.2 =
    // 1.728. From 30000 the result stops at 44530 instead of 60000. The forced modes halve the
    // interval without the A-Factor: 7 gives 3 with spread 1.5, and as 3 is not above 7 the result
    // is 8. There an interval of 1 gives 1, not 0.
    const struct {
        int interval;
        double af;
        TLearningMode mode;
        int n;         // what the dispersal is given
        double spread; // and its spread
        int result;
    } cases[] = {
        {10, 2.5, lmStandard, 25, 15, 25},
        {10, 3.7, lmStandard, 30, 20, 30},     // the A-Factor counts as 3.0
        {10, 1.0, lmNone, 10, 0, 11},          // 1.01 x 10 rounds to 10: one day more
        {0, 1.2, lmStandard, 2, 2, 2},         // 1.728 days rounded
        {3, 1.5, lmStandard, 4, 1, 4},         // 4.5 goes to the even 4
        {5, 1.5, lmStandard, 8, 3, 8},         // 7.5 goes to the even 8
        {30000, 2.0, lmStandard, 44530, 14530, 44530},
        {1, 2.0, lmForceTopics, 1, 1, 2},      // halved, then one more than before
        {10, 2.0, lmForceSubset, 5, 2.5, 11},
        {7, 2.0, lmForceTopics, 3, 1.5, 8},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so the size check below proves that the dispersal is asked
        // exactly once per computation.
        memory.Dispersals.clear();
        EXPECT_EQ(ComputeTopicInterval(topic(c.interval, c.af), c.mode), c.result) << c.interval << " " << c.af;
        ASSERT_EQ(memory.Dispersals.size(), 1);
        EXPECT_EQ(memory.Dispersals[0].first, c.n) << c.interval << " " << c.af;
        EXPECT_DOUBLE_EQ(memory.Dispersals[0].second, c.spread) << c.interval << " " << c.af;
    }
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(TopicInterval, DispersalDecidesUnlessItDoesNotGrow)
{
    TSchedulingDouble memory;
    TMemoryScope scope(&memory);
    memory.Dispersed = 31;
    EXPECT_EQ(ComputeTopicInterval(topic(10, 2.5), lmStandard), 31);
    // An interval must grow: 4 is not above the old 10, so the result is 10 + 1. The 31 above is
    // taken as it is, although 25 was passed in.
    memory.Dispersed = 4;
    EXPECT_EQ(ComputeTopicInterval(topic(10, 2.5), lmStandard), 11);
}

TEST(TopicInterval, AFailureIsReportedAndKeepsTheInterval)
{
    TSchedulingDouble memory;
    memory.Fail = true;
    TMemoryScope scope(&memory);
    TMessageRecorder messages;
    // The old interval comes back unchanged, without the extra day a result that fails to grow
    // would get. The exception must not reach the caller.
    EXPECT_EQ(ComputeTopicInterval(topic(12, 2.0), lmStandard), 12);
    ASSERT_EQ(messages.Shown(), 1);
    EXPECT_TRUE(messages.Last().startsWith("Error computing topic interval"));
}

TEST(RepetitionOrdinal, LaterRepetitionsGiveSmallerKeys)
{
    // With d = x + 10000, but at least 1, the key is 1 - d / (d + 20000) of 2147483646. For 0 that
    // is 2/3 of it, 1431655764. The lower limit on d makes -10000 and -50000 give the same key.
    const struct {
        double x;
        int32_t key;
    } cases[] = {
        {0, 1431655764},            // 1 - 10000 / 30000 of the range
        {-10000, 2147376277},       // at least 1
        {-50000, 2147376277},
        {100, 1426899433},          // 10100 / 30100 rounded
    };
    for (const auto &c : cases)
        EXPECT_EQ(RepetitionOrdinal(c.x), c.key) << c.x;
    int32_t previous = RepetitionOrdinal(-10000);
    // The values run from small day numbers to full dates, since both kinds are turned into keys.
    // Each one is compared with the one before, so the keys must fall strictly and no two may be
    // equal.
    for (double x : {1.0, 2.0, 400.0, 44000.0, 50000.0}) {
        EXPECT_LT(RepetitionOrdinal(x), previous) << x;
        previous = RepetitionOrdinal(x);
    }
}

TEST(FileSizeOrdinal, ShareOfTheRangeAtMostAllOfIt)
{
    // The share is size / scale, cut at 1 so that the product still fits in 32 bits: 3000000 /
    // 1000000 counts as 1 and not as 3. Half of either scale gives the same key.
    const struct {
        double size, scale;
        int32_t key;
    } cases[] = {
        {0, 1000000, 0},
        {500000, 1000000, 1073741824}, // 1073741823.5 to the even neighbour
        {1000000, 1000000, 2147483647},
        {3000000, 1000000, 2147483647}, // text components of 3,000,000 bytes
        {5000000, 10000000, 1073741824}, // pictures have ten times the scale
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSizeOrdinal(c.size, c.scale), c.key) << c.size;
}

class RepetitionOrdinals : public CollectionFixture {};

TEST_F(RepetitionOrdinals, KeysComeFromTheHistoryAndFailuresGiveZero)
{
    ASSERT_TRUE(CreateCollection());
    TSchedulingDouble memory;
    TMemoryScope scope(&memory);
    memory.LastDay = 100;
    memory.FirstDate = 44000;
    TItemInfo record;
    Db->GetItemInfo(1, record);
    // The expected keys go through RepetitionOrdinal, so this checks which value is taken from the
    // model; the formula has its own test.
    EXPECT_EQ(LastRepetitionOrdinal(1, 0), RepetitionOrdinal(100));
    EXPECT_EQ(FirstRepetitionOrdinal(1, record), RepetitionOrdinal(44000));
    EXPECT_EQ(Messages.Shown(), 0);

    memory.Fail = true;
    // A failure costs the element its key but does not stop the caller: the exception becomes a
    // message and the key 0.
    EXPECT_EQ(LastRepetitionOrdinal(1, 0), 0);
    EXPECT_EQ(FirstRepetitionOrdinal(1, record), 0);
    ASSERT_EQ(Messages.Shown(), 2);
    EXPECT_TRUE(Messages.Texts[0].startsWith("Cannot get last repetition date for Concept #1"));
    EXPECT_TRUE(Messages.Texts[1].startsWith("Cannot get first repetition date for Concept #1"));
}

namespace {

class TotalKnowledge : public CollectionFixture {
protected:
    TRecordingLauncher Launcher;
    // The initializer installs the recording launcher and keeps the previous one for the
    // destructor to put back. Launcher has to be declared first, since its address is passed on
    // here.
    TShellLauncher *OldLauncher = SetShellLauncher(&Launcher);
    ~TotalKnowledge() override { SetShellLauncher(OldLauncher); }

    // A collection whose day 1 was 1 March 2021 with three memorized items,
    // one pending item and a deleted memorized item, opened on day today.
    void CreateOnDay(int today)
    {
        ASSERT_TRUE(CreateCollection());
        TItemInfo root, memorized, pending, deleted;
        Db->GetItemInfo(1, root);
        Db->InitItemInfo(memorized, etItem);
        memorized.EStatus = esMemorized;
        Db->InitItemInfo(pending, etItem);
        deleted = memorized;
        deleted.EStatus = esDeleted;
        // The root is element 1, so the memorized items are 2, 3 and 6. The pending item 4 and the
        // deleted item 5 lie between them, which shows that they are skipped and do not end the
        // count.
        WriteElementRecords({root.Write(), memorized.Write(), memorized.Write(), pending.Write(), deleted.Write(),
                             memorized.Write()});
        // Memorized elements keep day 1 where it was when the collection opens again.
        Db->DataRecord.MemorizedCount = 3;
        Db->DataRecord.ItemBurden = TReal48::FromDouble(0.3);
        Db->CloseDatabase();
        // Noon of the wanted day: day 1 adds nothing to 1 March 2021, day 400 adds 399. The clock
        // is moved while the collection is closed, so that opening it finds the new day.
        SetClock(EncodeDate(2021, 3, 1) + (today - 1) + 0.5);
        ASSERT_TRUE(Open(CollectionFile()));
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(Db->Today(), today);
    }
    static void typePoints(ScriptedAnswerer &script, const QString &points)
    {
        // The text is captured by value, because the lambda runs when the dialog opens, after this
        // function has returned.
        script.Then(
            [points](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(points); },
            QStringLiteral("OK"));
    }
    QString File() const { return CollectionFolder() + QStringLiteral("/reports/TotalKnowledge.csv"); }
};

} // namespace

TEST_F(TotalKnowledge, ThreePointsOverFourHundredDays)
{
    CreateOnDay(400);
    TSchedulingDouble memory;
    memory.Retrievability = 0.3;
    TMemoryScope scope(&memory);
    ScriptedAnswerer script;
    typePoints(script, QStringLiteral("3"));
    ComputeTotalKnowledge();
    // Three memorized items of 0.3 each: 0.9, written as 1.
    EXPECT_EQ(QString::fromUtf8(FileBytes(File())), QStringLiteral("Date, Day, Knowledge\r\n"
                                                              "01 Mar 2021,1,1,\r\n"
                                                              "09 Jun 2021,101,1,\r\n"
                                                              "17 Sep 2021,201,1,\r\n"
                                                              "26 Dec 2021,301,1,\r\n"
                                                              "05 Apr 2022,401,1,\r\n"));
    // Each day is asked for three times, once for each memorized item; the pending and the deleted
    // item are never asked about.
    EXPECT_EQ(memory.DaysAsked, QList<int>({1, 1, 1, 101, 101, 101, 201, 201, 201, 301, 301, 301, 401, 401, 401}));
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), File());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(TotalKnowledge, TheSumIsRoundedToAWholeNumber)
{
    CreateOnDay(10);
    TSchedulingDouble memory;
    // Rounding has to come after adding: three items rounded one by one would give 0 or 3, never
    // 2.
    memory.Retrievability = 0.5; // 1.5 in all, written as 2
    TMemoryScope scope(&memory);
    ScriptedAnswerer script;
    typePoints(script, QStringLiteral("3"));
    ComputeTotalKnowledge();
    const QStringList lines = QString::fromUtf8(FileBytes(File())).split(QStringLiteral("\r\n"));
    // Stops the test before lines[1] is read from a list that is too short.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("01 Mar 2021,1,2,"));
}

TEST_F(TotalKnowledge, TooManyPointsForAYoungCollection)
{
    CreateOnDay(50);
    ScriptedAnswerer script;
    // A hundred points in 50 days would lie less than a day apart. The refusal is a second dialog,
    // so its answer is queued as well.
    typePoints(script, QStringLiteral("100"));
    QString shown;
    script.Then([&shown](QDialog *d) { shown = d->findChild<QLabel *>(QStringLiteral("MsgLabel"))->text(); },
                QStringLiteral("Ok"));
    ComputeTotalKnowledge();
    EXPECT_EQ(shown, QStringLiteral("Too many times for the life of the collection"));
    // The request is turned down before a file is created, so nothing is left behind and nothing
    // is opened.
    EXPECT_FALSE(QFile::exists(File()));
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}

TEST_F(TotalKnowledge, CancelledQuestionWritesNothing)
{
    CreateOnDay(50);
    ScriptedAnswerer script;
    script.Click(QStringLiteral("Cancel"));
    ComputeTotalKnowledge();
    EXPECT_FALSE(QFile::exists(File()));
    // Cancelling is not an error, so no message may appear either.
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}
