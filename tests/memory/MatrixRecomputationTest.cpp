// The memory matrices rebuilt from every history, the estimate log, the
// reference-scheduler metrics and their parameter sweep, and the daily
// comparison of the two algorithms.
#include "memory/AnalysisFixture.h"

#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "memory/analysis/AnalysisFiles.h"
#include "database/CollectionSettings.h"
#include "memory/model/EstimateLog.h"
#include "memory/SchedulerMetrics.h"
#include "memory/analysis/AlgorithmComparison.h"
#include "memory/analysis/MatrixRecomputation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <numeric>

namespace {

int Sum(const auto &array)
{
    // The start value 0 is an int, so narrower counters are added up as int and do not wrap at
    // their own width.
    return std::accumulate(array.begin(), array.end(), 0);
}

} // namespace

// Items holds the element numbers of three histories. In each pair the first number is the days
// since the previous repetition and the second the grade.
class MatrixRecomputation : public AnalysisFixture {
protected:
    void SetUp() override
    {
        AnalysisFixture::SetUp();
        // The subset file name is shared state that decides which items a pass reads. It is
        // cleared here and in TearDown, so that a test which sets it cannot narrow the next one.
        MatrixSubsetFile().clear();
        // Every grade the history knows: 0 to 5, and 8 taken as 3.
        Items << Item({{3, 4}, {7, 5}, {20, 3}, {40, 2}, {1, 4}, {5, 8}})
              << Item({{2, 0}, {1, 1}, {2, 4}, {6, 4}})
              << Item({{4, 3}, {12, 4}, {30, 5}});
    }
    void TearDown() override
    {
        MatrixSubsetFile().clear();
        AnalysisFixture::TearDown();
    }
    QStringList Estimates() const { return Lines(QStringLiteral("stats/Estimates.csv")); }

    QList<int> Items;
};

TEST_F(MatrixRecomputation, ComputeLogsEveryGradedStepAndRegistersItOnce)
{
    TMemoryModel &model = MemoryModel();
    model.ClearRecallCaseMatrices(); // "Reset Cases"
    // The pass replays each history with registration and the estimate log switched on, then
    // writes the model files and the metrics report.
    ComputeMemoryMatrices();
    const QStringList log = Estimates();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), EstimateLogHeader);
    // One line per graded step after the first record: 6 + 4 + 3.
    ASSERT_EQ(log.size(), 1 + 13);
    QList<int> elements;
    for (const QString &line : log.mid(1)) {
        const QStringList fields = line.split(u',');
        ASSERT_EQ(fields.size(), 17) << line.toStdString();
        elements << fields[0].toInt();
        const int grade = fields[2].toInt();
        // The grade of 8 in the first history must not reach the log as it stands; it is logged as
        // 3.
        EXPECT_TRUE(grade >= 0 && grade <= 5) << line.toStdString();
        EXPECT_EQ(fields[3], grade >= 3 ? "1" : "0");
        // The last four of the 17 fields are left empty, but their commas stay so that the columns
        // keep their places.
        EXPECT_EQ(fields.mid(13), QStringList(4, QString()));
    }
    EXPECT_EQ(elements.count(Items[0]), 6);
    EXPECT_EQ(elements.count(Items[1]), 4);
    EXPECT_EQ(elements.count(Items[2]), 3);
    // The first history starts on 1 March 2021, and its first graded step comes 3 days later.
    EXPECT_TRUE(log[1].section(u',', 1, 1).startsWith(QStringLiteral("Mar 04 2021 10:00:00"))) << log[1].toStdString();
    EXPECT_EQ(Sum(model.RecallCases), 13);
    // Difficulty is counted once per item and recall once per graded step, hence 3 against 13.
    EXPECT_EQ(Sum(model.DifficultyDistribution), 3);

    // Without "Reset" a second pass counts every repetition again.
    ComputeMemoryMatrices();
    // The case counts add up over passes, 13 + 13 = 26, unless they are cleared first. The log is
    // written afresh each time and keeps its 13 rows.
    EXPECT_EQ(Sum(model.RecallCases), 26);
    EXPECT_EQ(Estimates().size(), 1 + 13);

    // The switches are off again; the model files and the metrics report were
    // written and the report opened.
    EXPECT_FALSE(model.RecomputeAllRepetitions);
    EXPECT_FALSE(EstimateLogOpen());
    EXPECT_TRUE(QFile::exists(CollectionFilePath(QStringLiteral("alg17/RecallCases.dat"))))
        << QDir(CollectionFilePath(QStringLiteral("alg17"))).entryList().join(u' ').toStdString();
    const QStringList metrics = Lines(QStringLiteral("stats/Metrics for test.csv"));
    // Three heading lines, then two rows for each scheduler: one by its own predictions and one by
    // the current algorithm's.
    ASSERT_EQ(metrics.size(), 3 + 2 * EvaluatedSchedulers);
    EXPECT_EQ(metrics[0], QStringLiteral("The Metric: ") + FormatFloat(QStringLiteral("0.0000"), HeadlineMetric() * 100)
                              + u'%');
    EXPECT_GT(HeadlineMetric(), 0);
    EXPECT_TRUE(metrics[2].startsWith(QStringLiteral("Metric / Retrievability,0.000,0.231,")));
    EXPECT_TRUE(metrics[3].startsWith(QStringLiteral("Quorvalen 2 (own predictions),")));
    EXPECT_TRUE(metrics[4].startsWith(QStringLiteral("Quorvalen 2 (qv18 predictions),")));
    EXPECT_TRUE(metrics[4].contains(QStringLiteral("_,")));
    // The report was opened once by each of the two passes.
    EXPECT_EQ(OpenedFiles().count(QStringLiteral("Metrics for test.csv")), 2);
    // The replay with the switch off registers nothing more.
    TRepHistory history;
    // ComputeDSRHistory is also used outside a pass. With the switch off it works out the states
    // of a history without counting its repetitions.
    MemoryServices().GetRepetitionHistory(Items[0], history);
    TDSRArray states;
    ComputeDSRHistory(history, states);
    EXPECT_EQ(Sum(model.RecallCases), 26);
}

TEST_F(MatrixRecomputation, ASubsetFileLimitsThePassToItsElements)
{
    const QString subset = CollectionFilePath(QStringLiteral("subsets/one.sub"));
    {
        // The inner block ends the queue's life before the pass reads the subset file.
        TQueue queue(subset, OnDisk);
        queue.Add(Items[1], Unique);
    }
    MatrixSubsetFile() = subset;
    EXPECT_EQ(MatrixItems(), QList<int>{Items[1]});
    ComputeMemoryMatrices();
    const QStringList log = Estimates();
    // The second history has 4 graded steps, so the log has 4 rows after its header.
    ASSERT_EQ(log.size(), 1 + 4);
    for (const QString &line : log.mid(1))
        EXPECT_EQ(line.section(u',', 0, 0).toInt(), Items[1]);
    // A subset file that is gone: every item again.
    MatrixSubsetFile() = CollectionFilePath(QStringLiteral("subsets/gone.sub"));
    // A missing subset file means no restriction; it neither raises an error nor yields an empty
    // list.
    EXPECT_EQ(MatrixItems(), Items);
}

TEST_F(MatrixRecomputation, AFailedPassLeavesNoSwitchOn)
{
    // The stats folder cannot be made: the log cannot be created.
    QFile blocker(CollectionFilePath(QStringLiteral("stats")));
    QDir(CollectionFilePath(QStringLiteral("stats"))).removeRecursively();
    // A plain file now has the name of the folder, so the folder cannot be created and the pass
    // fails when it opens its log.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_ANY_THROW(ComputeMemoryMatrices());
    // The switches have to go off on the way out of an exception too. Left on, the replay below
    // would count its repetitions and the sum would no longer be 0.
    EXPECT_FALSE(MemoryModel().RecomputeAllRepetitions);
    EXPECT_FALSE(EstimateLogOpen());
    TRepHistory history;
    MemoryServices().GetRepetitionHistory(Items[0], history);
    TDSRArray states;
    ComputeDSRHistory(history, states);
    EXPECT_EQ(Sum(MemoryModel().RecallCases), 0);
}

TEST_F(MatrixRecomputation, TheSweepWritesTwentyOneRunsAndRestoresTheMatrices)
{
    TMemoryModel &model = MemoryModel();
    // Marked values in one cell tell a true restoration from a mere reset: after the sweep the
    // matrices must equal this copy, not an empty model.
    model.Recall(3, 4, 5) = 7;
    model.RecallCount(3, 4, 5) = 9;
    model.SInc(3, 4, 5) = 2.5;
    const TMemoryModel before = model;
    Messages.Answer(QStringLiteral("Yes"));
    OptimizeParameter();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Optimize a parameter?\r\nParameter: BW to Diff mapping")));
    const QStringList lines = Lines(QStringLiteral("ParameterOptimization.csv"));
    // Five heading lines and 21 runs. The parameter goes from 1 to 20 in 20 equal steps of 19 / 20
    // = 0.95, so the second run has 1.95 and the last 1 + 20 x 0.95 = 20.
    ASSERT_EQ(lines.size(), 5 + 21);
    EXPECT_EQ(lines[0], QStringLiteral("Parameter Optimization for: BW to Diff mapping"));
    EXPECT_EQ(lines[2], QStringLiteral("Sample: 3000"));
    EXPECT_FALSE(lines[3].mid(6).contains(u','));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5].section(u',', 0, 0), QStringLiteral("1.00000"));
    EXPECT_EQ(lines[6].section(u',', 0, 0), QStringLiteral("1.95000"));
    EXPECT_EQ(lines[25].section(u',', 0, 0), QStringLiteral("20.00000"));
    // The headline metric still holds the result of the last run, which is why it matches the last
    // row.
    EXPECT_EQ(lines[25].section(u',', 1, 1), FormatFloat(QStringLiteral("0.000000"), HeadlineMetric()));
    EXPECT_FALSE(Optimisation().Mode);
    EXPECT_EQ(model.RecallMatrix, before.RecallMatrix);
    EXPECT_EQ(model.RecallCases, before.RecallCases);
    EXPECT_EQ(model.SIncMatrix, before.SIncMatrix);
    // No model files and no metrics report from the sample's runs.
    EXPECT_FALSE(QFile::exists(CollectionFilePath(QStringLiteral("stats/Metrics for test.csv"))));
    EXPECT_EQ(OpenedFiles(), QStringList{QStringLiteral("ParameterOptimization.csv")});
    // Declined: nothing.
    Messages.Answer(QStringLiteral("No"));
    OptimizeParameter();
    // The single file opened is the one from the accepted sweep; declining adds none.
    EXPECT_EQ(Launcher.Opened.size(), 1);
}

// ---- The reference schedulers ----

class SchedulerTable : public ::testing::Test {
protected:
    // The table of schedulers is shared state that the tests write to, so it is set up anew before
    // and after each of them.
    SchedulerTable() { InitMetrics(); }
    ~SchedulerTable() override { InitMetrics(); }
    TReferenceSchedulers &Table = ReferenceSchedulers();
};

TEST_F(SchedulerTable, TheTableAndTheRepetitionMetric)
{
    // The metric is the expected recall less the outcome, 1 for a pass and 0 for a failure: 0.9 -
    // 1 = -0.1 for grade 4 and 0.9 - 0 = 0.9 for grade 2.
    EXPECT_DOUBLE_EQ(RepMetricOf(4, 0.9), -0.1);
    EXPECT_DOUBLE_EQ(RepMetricOf(2, 0.9), 0.9);
    // Intervals are in days, so the 5 seconds of slot 35 are 5 / 86400. The names show rounded
    // figures: slot 24 is called 0.99 but works with 0.993.
    const struct {
        int slot;
        const char *name;
        double first, factor, R;
    } cases[] = {
        {0, "Quorvalen 2", 1, 2.5, 0},
        {1, "Leitner with EF=1.2 and Int1=1", 1, 1.2, 0},
        {2, "Leitner with EF=1.56 and Int1=1", 1, 1.56, 0},
        {11, "Leitner with EF=2 and Int1=1", 1, 2, 0},
        {20, "Leitner with EF=2 and Int1=512", 512, 2, 0},
        {21, "Fixed R=1", 1, 2, 1},
        {24, "Fixed R=0.99", 1, 2, 0.993},
        {30, "Fixed R=0.49", 1, 2, 0.489},
        {33, "R=random", 1, 2, 0.2},
        {34, "QV18 Self", 1, 2, 0.2},
        {35, "Pimsleur", 5.0 / 86400, 5, 0.6},
    };
    for (const auto &c : cases) {
        const TAlgoMetric &m = Table[size_t(c.slot)];
        EXPECT_EQ(m.AlgoName, QString::fromLatin1(c.name)) << c.slot;
        EXPECT_NEAR(m.FirstAlgoInterval, c.first, 1e-12) << c.slot;
        EXPECT_NEAR(m.EFactor, c.factor, 1e-12) << c.slot;
        EXPECT_NEAR(m.R_Algo, c.R, 1e-12) << c.slot;
    }
    // Slot 36 has no name, so the named schedulers end at slot 35.
    EXPECT_TRUE(Table[36].AlgoName.isEmpty());
    // A scheduler that counted nothing scores 0.
    EXPECT_EQ(ComputeMetric(5), 0);
}

TEST_F(SchedulerTable, IntervalsAndMetricsOfAHistory)
{
    double eFactor = 2.5;
    // Second repetition after 1 day, third after 6, fourth after 15.
    UpdateReferenceIntervals(2, eFactor, 0, 1);
    EXPECT_EQ(Table[0].AlgoInterval, 1);
    EXPECT_NEAR(Table[0].R_Algo, 0.9, 1e-12);
    EXPECT_EQ(Table[11].AlgoInterval, 1);
    // From the second call on a scheduler multiplies its own last interval by its factor: slot 11
    // goes from 1 to 2 and slot 20 from 512 to 1024, whatever interval was really used.
    UpdateReferenceIntervals(3, eFactor, 1, 6);
    EXPECT_EQ(Table[0].AlgoInterval, 6);
    EXPECT_EQ(Table[11].AlgoInterval, 2);
    EXPECT_EQ(Table[20].AlgoInterval, 1024);
    EXPECT_EQ(Table[35].AlgoInterval, 1); // 25 seconds raised to a day
    UpdateReferenceIntervals(4, eFactor, 6, 15);
    // 6 x 2.5 = 15 is the interval actually used, so the expected recall at that point is 0.9.
    EXPECT_EQ(Table[0].AlgoInterval, 15);
    EXPECT_NEAR(Table[0].R_Algo, 0.9, 1e-12);
    // One recalled repetition at expected recall 0.9: the current algorithm's
    // own scheduler errs by 0.1 in both views; R = 1 lands in category 20.
    AccumulateSchedulerMetrics(4, 0.9);
    // Counts are kept by retrievability category. Categories start at 1 and the array at 0, so
    // category 20 is found at index 19.
    EXPECT_EQ(Table[21].AlgoMetricCount[19], 1);
    EXPECT_EQ(Table[34].AlgoMetricCount[size_t(RetrievabilityCategory(0.9) - 1)], 1);
    EXPECT_NEAR(ComputeMetric(34), 0.1, 1e-12);
    EXPECT_NEAR(ComputeMetric(21), 0, 1e-12);
    // The repetition was recalled, so the error is 1 less the predicted recall: 1 - 1 = 0 for slot
    // 21, and 0.8 here stands for a prediction of 0.2.
    EXPECT_NEAR(ComputeMetric(32), 0.8, 1e-12);
}

// ---- The comparison of the two algorithms ----

class AlgorithmComparison : public AnalysisFixture {
protected:
    void SetUp() override
    {
        AnalysisFixture::SetUp();
        // The day's totals are shared and add up over calls, so each test has to start from
        // cleared ones.
        ResetComparisonTotals();
        SettingsInForce.QV16vsQV17Log = true;
    }
    // expectedFI is a percentage of forgetting while predictedR is a fraction of recall; an index
    // of 10 is therefore compared as a recall of 0.9.
    TItemOptimizationData Outcome(int grade, double expectedFI, double predictedR)
    {
        TItemOptimizationData d;
        d.ElementNo = 12;
        d.TheGrade = int8_t(grade);
        d.ExpectedFI = expectedFI;
        d.PredictedR = predictedR;
        d.ExpR = 0.85;
        d.UsedInterval = 9;
        d.OI16 = 0;
        d.OI17 = 20.5;
        return d;
    }
    QStringList Log() const { return Lines(QStringLiteral("stats/QV16-v-QV17.csv")); }
};

TEST_F(AlgorithmComparison, EachRepetitionIsScoredAndLogged)
{
    // The title holds what would break a row: a comma, quotes, a line break and an apostrophe.
    // Each such character is logged as one underscore.
    Doubles.ElementWindow.Caption = QStringLiteral("=cmd, \"quoted\"\r\nit's");
    UpdateAlgorithmComparison(Outcome(4, 10, 0.8));
    UpdateAlgorithmComparison(Outcome(1, 20, 0.6));
    const TDayFigures &day = DayFigures;
    EXPECT_EQ(day.Cases, 2);
    EXPECT_NEAR(day.QV16R, (0.9 + 0.8) / 2, 1e-12);
    EXPECT_NEAR(day.QV17R, (0.8 + 0.6) / 2, 1e-12);
    // The metric is the root of the mean squared error. Grade 4 was expected at 0.9 and grade 1 at
    // 0.8, so the errors are 0.1 and 0.8: the root of 0.65 / 2 is 0.57. For the other algorithm
    // they are 0.2 and 0.6, which gives 0.447.
    EXPECT_NEAR(day.QV16Metric, std::sqrt((0.01 + 0.64) / 2), 1e-12);
    EXPECT_NEAR(day.QV17Metric, std::sqrt((0.04 + 0.36) / 2), 1e-12);
    EXPECT_NEAR(day.Recall, 0.5, 1e-12);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], ComparisonLogHeader);
    const QStringList fields = log[1].split(u',');
    // 17 fields show that the comma in the title did not split the row.
    ASSERT_EQ(fields.size(), 17);
    EXPECT_EQ(fields[0], QStringLiteral("Mar 01 2021 10:00:00"));
    // The errors 0.1, 0.15 and 0.2 are the outcome 1 less the three recall figures. Then come the
    // differences between the two algorithms: 0.1 - 0.2 = -0.1 for the error and 0.01 - 0.04 =
    // -0.03 for its square.
    EXPECT_EQ(fields.mid(1, 16),
              (QStringList{"12", "9", "1", "20", "20.5", "0.9", "0.85", "0.8", "4", "1", "0.1", "0.15", "0.2",
                           "-0.1", "-0.03", "'=cmd_ _quoted___it_s"}));
    // A title that could be read as a formula is quoted; a plain one is not.
    EXPECT_EQ(SpreadsheetSafeField(QStringLiteral("plain")), QStringLiteral("plain"));
    // A spreadsheet reads a field that begins with one of these four characters as a formula; the
    // apostrophe in front makes it text.
    for (const char *formula : {"=1+1", "+1", "-1", "@SUM(A1)"})
        EXPECT_EQ(SpreadsheetSafeField(QString::fromLatin1(formula)), u'\'' + QString::fromLatin1(formula));
}

// The log keeps every letter of the element's title; lines appended to a log
// written earlier in the code page join it converted, so that the whole file
// reads as one text.
TEST_F(AlgorithmComparison, TheLogKeepsEveryLetterAndJoinsAnOlderLogInTheCodePage)
{
    const QString path = CollectionFilePath(QStringLiteral("stats/QV16-v-QV17.csv"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // The byte E9 is an accented e in the code page but is not valid UTF-8 in this place, so
        // appending UTF-8 after it would leave a file in two encodings.
        older.write(ComparisonLogHeader.toLatin1() + "\r\nMar 01 2021 09:00:00,1,Caf\xE9\r\n");
    }
    Doubles.ElementWindow.Caption = QStringLiteral("Ελληνικά 日本 café");
    UpdateAlgorithmComparison(Outcome(4, 10, 0.8));
    const QByteArray bytes = FileBytes(path);
    // Decoding replaces invalid bytes with a substitute character, so the bytes come back
    // unchanged only if the whole file was valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "valid UTF-8 throughout";
    const QStringList log = Log();
    // The old header and row stay and one row is added; an existing log gets no second header.
    ASSERT_EQ(log.size(), 3) << bytes.toStdString();
    EXPECT_EQ(log[0], ComparisonLogHeader);
    EXPECT_EQ(log[1], QStringLiteral("Mar 01 2021 09:00:00,1,Café"));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(",Ελληνικά 日本 café"))) << log[2].toStdString();
}

TEST_F(AlgorithmComparison, NoPredictionNoScoreAndNoSwitchNoLog)
{
    // A predicted recall of 0 means that there is no prediction. Such a repetition is neither
    // counted nor logged, although the log is switched on here.
    UpdateAlgorithmComparison(Outcome(4, 10, 0));
    EXPECT_EQ(DayFigures.Cases, 0);
    SettingsInForce.QV16vsQV17Log = false;
    UpdateAlgorithmComparison(Outcome(4, 10, 0.9));
    // The switch governs the log alone; the repetition is still scored.
    EXPECT_EQ(DayFigures.Cases, 1);
    EXPECT_FALSE(QFile::exists(CollectionFilePath(QStringLiteral("stats/QV16-v-QV17.csv"))));
    ResetComparisonTotals();
    EXPECT_EQ(DayFigures.Cases, 0);
    EXPECT_EQ(DayFigures.QV16RSum, 0);
    EXPECT_EQ(DayFigures.RecallSum, 0);
    // The reset puts Recall at 0.9, not at 0 and not at the 1 that the single recalled repetition
    // had given, while the sums and the metrics go back to 0.
    EXPECT_EQ(DayFigures.Recall, 0.9);
    EXPECT_EQ(DayFigures.QV17Metric, 0);
}
