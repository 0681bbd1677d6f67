// Reports on one item and on every item: the difficulty reports, the interval
// advice and the repetition simulator.
#include "memory/AnalysisFixture.h"

#include "memory/model/DifficultyEstimate.h"
#include "memory/analysis/DifficultyReports.h"
#include "memory/analysis/IntervalAdvice.h"
#include "memory/analysis/RepetitionSimulator.h"
#include "memory/analysis/AnalysisFiles.h"
#include "core/text/NumberDateFormat.h"
#include "support/ScriptedRandom.h"

#include <cmath>

#include <QLabel>
#include <QTimer>

// Each test starts from one learned item with a single lapse, a topic and a fixed clock, with the
// learned item shown in the element window for the commands that take no element. The reports are
// read back as lines from the reports folder, while the recorded messages and opened files show
// what the user would get. The simulator is driven through its buttons, or by setting its fields
// and running one sample directly.
class ItemAdvice : public AnalysisFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the elements below are added to the collection it
        // opens.
        AnalysisFixture::SetUp();
        // Each pair is an interval in days and a grade. With the opening repetition they make
        // seven records, on days 1, 4, 11, 27, 62, 63 and 65; grade 0 makes the sixth a lapse, and
        // the seventh is the second repetition after it.
        Learned = Item({{3, 4}, {7, 4}, {16, 5}, {35, 3}, {1, 0}, {2, 4}});
        Topic = NewElement(etTopic, esMemorized);
        // Ten days after the last repetition.
        SetClock(Db->DayNoToDate(Record(Learned).LastRepetition) + 10 + 10.0 / 24);
        Doubles.ElementWindow.Element = Learned;
    }
    QString NotAnItem(int element) { return QStringLiteral("This element is not an item:\r\n") + Db->ElementDescription(element); }

    int Learned = 0, Topic = 0;
};

TEST_F(ItemAdvice, TopicsAreNoItems)
{
    // Three modes here and the dialog's button below make the four equal messages expected.
    for (int mode : {0, 1, 4})
        ShowOptimumSchedule(Topic, mode);
    Doubles.ElementWindow.Element = Topic;
    TRepSimDlg dialog;
    dialog.Button1Click();
    EXPECT_EQ(Messages.Texts, QStringList(4, NotAnItem(Topic)));
    EXPECT_TRUE(Launcher.Opened.isEmpty());
    // An item without a history has nothing to simulate and says nothing.
    const int fresh = NewElement(etItem, esMemorized);
    ShowOptimumSchedule(fresh, 1);
    // The count is still 4, so the item without a history added no message.
    EXPECT_EQ(Messages.Shown(), 4);
}

TEST_F(ItemAdvice, TheBestForgettingIndexListsFiveToTwenty)
{
    ShowOptimumSchedule(Learned, osBestForgettingIndex);
    ASSERT_EQ(Messages.Shown(), 1);
    QStringList lines = Messages.Last().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One line for each index from 5 to 20 makes 16; the loop below relies on it for its indexes.
    ASSERT_EQ(lines.size(), 16);
    for (int p = 5; p <= 20; ++p)
        EXPECT_TRUE(lines[p - 5].startsWith(QStringLiteral("FI=%1%, ").arg(p))) << lines[p - 5].toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" avg. reps in 30 years")));
}

TEST_F(ItemAdvice, NextRepetitionDaysStopAtThirtyYears)
{
    double D = 0.5;
    NextRepetitionStability(true, 0, 500, D);
    const QStringList lines = Lines(QStringLiteral("reports/stability increase.csv"));
    // 30 x 500 would be 15000 days, so the limit of 30 x 365 = 10950 applies; the extra line is
    // the heading.
    ASSERT_EQ(lines.size(), 1 + 10950);
    EXPECT_EQ(lines[0], QStringLiteral("Days, Date, R, New S, SInc, E(S), E(SInc)"));
    // The clock stands at 10 in the morning, so rounding goes down to today and adding 1 gives
    // tomorrow. After noon it would round up a day too far.
    const QString tomorrow = FormatDateTime(QStringLiteral("mmm dd yyyy"), std::nearbyint(Db->ClockNow()) + 1);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,") + tomorrow + u',')) << lines[1].toStdString();
    // One cell for each of the seven names in the heading.
    EXPECT_EQ(lines[1].split(u',').size(), 7);
    EXPECT_EQ(OpenedFiles(), QStringList{QStringLiteral("stability increase.csv")});
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Maximum expected increase in stability:\r\nInterval: ")));
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("\r\nCurrent stability: 500\r\n")));
    // A short stability: Round(30 S) days.
    double D2 = 0.5;
    NextRepetitionStability(true, 2, 3, D2);
    // The same file is written again, and exactly 91 lines show that nothing of the longer report
    // is left.
    EXPECT_EQ(Lines(QStringLiteral("reports/stability increase.csv")).size(), 1 + 90);
}

TEST_F(ItemAdvice, DifficultyAnalysisOfTheItemOnScreen)
{
    double s0 = 0;
    int count = 0;
    const double D = GetItemDifficulty(Learned, s0, count);
    // The opening repetition and the six pairs given in SetUp.
    EXPECT_EQ(count, 7);
    TRepHistory history;
    MemoryServices().GetRepetitionHistory(Learned, history);
    // The values found from the element number must equal those computed directly from its
    // history.
    EXPECT_DOUBLE_EQ(D, ItemDifficultyForS0(history));
    EXPECT_DOUBLE_EQ(s0, ComputeBestS0(history));
    DifficultyAnalysis();
    const QStringList lines = Lines(QStringLiteral("reports/Difficulty.csv"));
    ASSERT_EQ(lines.size(), 2 + 20 + 2 + 3 + 1 + 50);
    EXPECT_EQ(lines[1], QStringLiteral("Category, Difficulty, Deviation"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1,0.0000,")));
    EXPECT_EQ(lines[23], QStringLiteral("Deviations for repetitions"));
    EXPECT_TRUE(lines[27].startsWith(QStringLiteral("Rep No,Diff=0.00,Diff=0.05,")));
    for (int j = 1; j <= 50; ++j) {
        const QStringList cells = lines[27 + j].split(u',');
        // The record number, 20 difficulties and the empty cell after the closing comma make 22.
        // The table has 50 rows even though the history has only seven records.
        ASSERT_EQ(cells.size(), 22) << j;
        EXPECT_EQ(cells[0].toInt(), j);
        EXPECT_EQ(cells.last(), QString());
    }
    // The lapse (record 6) is the one record predicted with a positive error.
    EXPECT_NE(lines[27 + 6].section(u',', 1, 1), QStringLiteral("-"));
    EXPECT_EQ(lines[27 + 5].section(u',', 1, 1), QStringLiteral("-"));
    EXPECT_EQ(OpenedFiles(), QStringList{QStringLiteral("Difficulty.csv")});
}

TEST_F(ItemAdvice, DifficultyStatisticsOfTheCollection)
{
    // Two records only, enough to be counted by length but too few for a line of its own.
    const int shortOne = Item({{3, 4}});
    CollectDifficultyData();
    const QStringList lines = Lines(QStringLiteral("reports/Difficulty Statistics.csv"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("ElNo,Diff,BestSIncMax,S0,AF,OldDiff,SIncMax[],SIncMax(),Lapses"));
    // Only the longer history gets a line; both count by history length.
    EXPECT_EQ(lines[1].section(u',', 0, 0).toInt(), Learned);
    EXPECT_EQ(lines[1].split(u',').size(), 9);
    // The grade 0 in the learned item's history is its one lapse.
    EXPECT_EQ(lines[1].section(u',', 8, 8), QStringLiteral("1"));
    // The empty line straight after the first item proves that no second item was listed.
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("Difficulty, Item Count"));
    const qsizetype lengths = lines.indexOf(QStringLiteral("RepHist Len, Len Cases, MaxDiff Cases, Avg Diff,"));
    // The table has 21 rows, for lengths 0 to 20, so the row for length n is n + 1 lines below the
    // heading.
    ASSERT_EQ(lines.size(), lengths + 1 + 21);
    EXPECT_TRUE(lines[lengths + 1 + 2].startsWith(QStringLiteral("2,1,"))) << shortOne;
    EXPECT_TRUE(lines[lengths + 1 + 7].startsWith(QStringLiteral("7,1,")));
    // With no history of three records there is nothing to average, so N/A is written.
    EXPECT_EQ(lines[lengths + 1 + 3], QStringLiteral("3,0,0,N/A,"));
    EXPECT_EQ(OpenedFiles(), QStringList{QStringLiteral("Difficulty Statistics.csv")});
}

// ---- The repetition simulator ----

TEST_F(ItemAdvice, ScheduleEntriesStayWithinThreeToThirty)
{
    TScriptedRandom random;
    // The draws 0.2 and 0.5 step an entry down and 0.7 steps it up. The range is a ring: 3 down
    // becomes 30, and 30 up becomes 3.
    const struct {
        int entry;
        double u;
        int result;
    } cases[] = {{3, 0.2, 30}, {30, 0.7, 3}, {10, 0.7, 11}, {10, 0.5, 9}};
    for (const auto &c : cases) {
        TFIArray schedule(1, char(c.entry));
        random.Script({c.u});
        MutateSchedule(schedule);
        // The entry is stored as a character; the cast makes the comparison and the failure text
        // use its number.
        EXPECT_EQ(uint8_t(schedule[0]), c.result) << c.entry << " " << c.u;
    }
    // An empty schedule has no entry to change and must stay empty; no random value is scripted
    // for it.
    TFIArray empty;
    MutateSchedule(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(ItemAdvice, TheFirstTrialIsBothBestAndCheapest)
{
    TRepSimDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Repetition simulator"));
    // Thirty years of 365 days.
    EXPECT_EQ(dialog.ThePeriod, 10950);
    // The history's last repetition is the second of its learning run.
    // Stop as soon as the first trial lets messages through.
    QTimer::singleShot(0, &dialog, [&] { dialog.Stop->click(); });
    // The click returns only when the simulation has ended, so Stop had to be queued before it.
    dialog.Simulate->click();
    EXPECT_EQ(dialog.Samples, 1);
    const QString name = QStringLiteral("simulation %1.txt").arg(Learned);
    EXPECT_EQ(OpenedFiles(), QStringList{name});
    const QStringList lines = Lines(QStringLiteral("reports/") + name);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("BEST STABILITY:"));
    const qsizetype cheapest = lines.indexOf(QStringLiteral("LOWEST COST:"));
    ASSERT_GT(cheapest, 0);
    // With one sample the best and the cheapest trial are the same, so the text under both
    // headings must match.
    EXPECT_EQ(lines.mid(1, cheapest - 1), lines.mid(cheapest + 1));
    // Before the second heading stand the first heading, one line for each repetition, the outcome
    // and the schedule: reps + 3 lines.
    const int reps = int(cheapest - 3);
    // The simulation goes on from the history, where the last repetition was number 2.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Rep=3 Date="))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(", R=0.9")));
    EXPECT_TRUE(lines[cheapest - 2].startsWith(QStringLiteral("OUTCOME=")));
    EXPECT_TRUE(lines[cheapest - 2].endsWith(QStringLiteral(" Reps=%1 Sample=1").arg(reps)));
    // The first trial uses an unchanged schedule of tens, one for each repetition; a forgetting
    // index of 10% is the R=0.9 seen above.
    EXPECT_EQ(lines[cheapest - 1], QStringLiteral("10 ").repeated(reps));
    EXPECT_EQ(dialog.MinimumRepsL->text(), QString::number(reps));
    EXPECT_EQ(dialog.SamplesL->text(), QStringLiteral("1"));
    EXPECT_NE(dialog.BestStabilityL->text(), QStringLiteral("0 days"));
}

TEST_F(ItemAdvice, AZeroIntervalCountsAsADay)
{
    TRepSimDlg dialog;
    // Preparation has to come first, since the fields set below replace what it may have filled
    // in.
    ASSERT_TRUE(dialog.PrepareSimulation());
    dialog.SNow = 1.5;
    dialog.LastDate = Db->ClockNow();
    // Entries of 3, the lowest allowed, together with the small stability make the first interval
    // round to 0. Left at 0, it would not move the date on towards the end of the period.
    dialog.FIArray = TFIArray(3, char(3));
    const QString path = AnalysisReportsFolder() + QStringLiteral("/zero.txt");
    // SimulateSample is called without the button, so the test supplies the report it writes to.
    dialog.ReportFile = std::make_unique<TAnalysisReport>(path);
    dialog.SimulateSample();
    // Closed before it is read back, so that the whole text is in the file.
    dialog.ReportFile->Close();
    EXPECT_EQ(dialog.Samples, 1);
    const QStringList lines = Lines(QStringLiteral("reports/zero.txt"));
    ASSERT_GE(lines.size(), 2);
    // Round(-ln 0.97 x 1.5 / k) is 0: the repetition comes a day later.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" Int=1 day, "))) << lines[1].toStdString();
    EXPECT_GT(dialog.MinRepCount, 0);
    EXPECT_LT(dialog.MinRepCount, 1000);
}
