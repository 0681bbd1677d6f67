// The views of the analysis window without the window: the use series and
// their derived series, CSV text both ways, the distributions, and the
// forgetting curves of both algorithms.
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/elements/DataRecord.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/DateTime.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/analysis/Distributions.h"
#include "statistics/analysis/ForgettingCurves.h"
#include "statistics/analysis/UseSeries.h"
#include "statistics/graphs/Graph.h"
#include "statistics/graphs/Graph3D.h"
#include "support/ServiceDoubles.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Each test gets its own temporary folder of series files. Write fills the folder and Derived
// reads it back, so no collection is needed. Messages go to the recording sink for as long as a
// test runs.
class UseSeriesTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageSink(&Sink); }
    void TearDown() override
    {
        // The sink is a member of the fixture, so it is detached before the fixture and the sink
        // inside it are destroyed.
        SetMessageSink(nullptr);
        // The divisor is reached through a reference that outlives the test. Setting it back to 1
        // keeps a scale chosen here out of the next test.
        DataDivisor() = 1;
    }
    // Queues count from 1: values[0] becomes day 1. The queue is built in memory without a name
    // and touches the disk only in SaveToFile.
    void Write(const QString &name, const std::vector<int> &values)
    {
        TQueue q(QString(), InMemory);
        for (size_t i = 0; i < values.size(); ++i)
            q.SetItem(int(i) + 1, values[i]);
        q.SaveToFile(Folder() + u'/' + name + QStringLiteral(".dat"));
    }
    QString Folder() const { return Dir.path(); }
    // Turns the days 1..Size back into a vector counted from 0, so comparing two vectors checks
    // the length of a series as well as its values.
    static std::vector<int> Values(const TQueue &q)
    {
        std::vector<int> v;
        for (int i = 1; i <= q.Size; ++i)
            v.push_back(q.GetItem(i));
        return v;
    }
    // The default day 10 lies beyond the series written by the tests, so the lengths they expect
    // come from the data and not from today.
    std::vector<int> Derived(TDerivedSeries kind, int today = 10)
    {
        return Values(*DeriveUseSeries(kind, Folder(), today));
    }

    QTemporaryDir Dir;
    TRecordingSink Sink;
};

TEST_F(UseSeriesTest, TabsNameTheirSeriesCaptionsAndDivisors)
{
    struct Case {
        int category, tab;
        const char *name, *caption;
        double divisor;
        TDerivedSeries derived;
    };
    // Tabs 5 and 8 of category 6 share the name Metric. Only the caption, the divisor and the
    // derived kind tell them apart, so the name alone cannot identify a series.
    const Case cases[] = {
        {0, 1, "reptime", "Repetition time", 100, TDerivedSeries::None},
        {0, 2, "reps", "Reps", 1, TDerivedSeries::Repetitions},
        {2, 0, "burden", "Workload", 1000, TDerivedSeries::None},
        {5, 2, "new", "New memorized topics", 1, TDerivedSeries::NewTopics},
        {6, 1, "retention", "Retention", 100, TDerivedSeries::None},
        {6, 5, "Metric", "QV18 vs. QV16 recall difference [pp]", 100, TDerivedSeries::RecallDifference},
        {6, 8, "Metric", "QV18 vs. QV16 R-metric [pp]", 1000, TDerivedSeries::MetricDifference},
        {7, 0, "element overload", "Element Overload", 1000, TDerivedSeries::ElementOverload},
        {8, 1, "topicprioritymissed", "Topic priority protection", 100000, TDerivedSeries::None},
    };
    for (const Case &c : cases) {
        const TUseSeries s = UseSeriesOf(c.category, c.tab, 1, QString());
        EXPECT_EQ(s.Name, QString::fromLatin1(c.name)) << c.category << '/' << c.tab;
        EXPECT_EQ(s.Caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(s.Divisor, c.divisor);
        EXPECT_EQ(s.Derived, c.derived);
    }
    EXPECT_EQ(UseSetCaptions(6, QString()).size(), 10);
    // The tasklist's name goes into the caption of the last tab, in parentheses.
    EXPECT_EQ(UseSetCaptions(3, QStringLiteral("Inbox")).last(), QStringLiteral("Tasklist (Inbox)"));
    // The number 7 ends up in the series name and the text in the caption, so renaming a tasklist
    // leaves its series name as it was.
    const TUseSeries tasklist = UseSeriesOf(3, 3, 7, QStringLiteral("Inbox"));
    EXPECT_EQ(tasklist.Name, QStringLiteral("Tasklist7"));
    EXPECT_EQ(tasklist.Caption, QStringLiteral("Tasklist: Inbox"));
    // Categories run from 0 to 8. The one after them gives an empty name instead of a failure.
    EXPECT_TRUE(UseSeriesOf(9, 0, 1, QString()).Name.isEmpty());
    // The divisor can also be found from the name alone, and a numbered tasklist gets 1.
    EXPECT_EQ(UseSeriesDivisor(QStringLiteral("fi")), 1000);
    EXPECT_EQ(UseSeriesDivisor(QStringLiteral("Tasklist7")), 1);
}

TEST_F(UseSeriesTest, DerivedSeriesFollowTheirRules)
{
    // An increase counts only when the day before has a value. Day 3 gives 8 - 5 = 3, day 4 falls
    // from 8 to 7 and gives 0, and days 2 and 6 follow a zero and give 0 too.
    Write(QStringLiteral("memorized"), {0, 5, 8, 7, 0, 3});
    // Topics are what remains without the items: 0, 3, 6, 5, 0, 2. New topics apply the same rule
    // to that remainder, so day 3 gives 6 - 3 = 3.
    Write(QStringLiteral("itemmemorized"), {0, 2, 2, 2, 0, 1});
    EXPECT_EQ(Derived(TDerivedSeries::NewMemorized), (std::vector<int>{0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(Derived(TDerivedSeries::NewTopics), (std::vector<int>{0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(Derived(TDerivedSeries::MemorizedTopics), (std::vector<int>{0, 3, 6, 5, 0, 2}));

    // Overloads stop at 100 % (x 1000), day 1 is 0, nothing without reps.
    Write(QStringLiteral("itemreps"), {9, 1, 10, 0});
    // On day 2, 1 repetition against 4 outstanding items is 25 %, stored as 25000. On day 3, 10
    // against 5 would be 200 % and is cut to 100000.
    Write(QStringLiteral("itemoutstanding"), {4, 4, 5, 3});
    // This series is shorter than the others. Its missing days count as 0 in the sums, so
    // repetitions are 9, 1 + 3 = 4, 10 and 0, while the topic overload ends with it after two
    // days.
    Write(QStringLiteral("topicreps"), {0, 3});
    // Outstanding topics are all elements less items: 6 - 4 = 2, 10 - 4 = 6, then 0 and 0. The
    // topic overload of day 2 is therefore 3 of 6, or 50000.
    Write(QStringLiteral("outstanding"), {6, 10, 5, 3});
    EXPECT_EQ(Derived(TDerivedSeries::ItemOverload), (std::vector<int>{0, 25000, 100000, 0}));
    EXPECT_EQ(Derived(TDerivedSeries::ElementOverload), (std::vector<int>{0, 40000, 100000, 0}));
    EXPECT_EQ(Derived(TDerivedSeries::TopicOverload), (std::vector<int>{0, 50000}));
    EXPECT_EQ(Derived(TDerivedSeries::Repetitions), (std::vector<int>{9, 4, 10, 0}));
    EXPECT_EQ(Derived(TDerivedSeries::OutstandingTopics), (std::vector<int>{2, 6, 0, 0}));
    // The load is the topics' share of everything outstanding, in whole percent: 2 of 6 gives 33
    // and 6 of 10 gives 60.
    EXPECT_EQ(Derived(TDerivedSeries::TopicLoad), (std::vector<int>{33, 60, 0, 0}));

    // The recall difference only where both predictions are there.
    Write(QStringLiteral("Recall"), {90000, 90000, 90000});
    // On day 1 the predictions 80000 and 88000 lie 8000 apart, kept as 800, which the divisor 100
    // shows as 8 points. Days 2 and 3 each lack one prediction and must give 0, not a huge
    // difference.
    Write(QStringLiteral("R QV16"), {80000, 0, 85000});
    Write(QStringLiteral("R QV17"), {88000, 88000, 0});
    EXPECT_EQ(Derived(TDerivedSeries::RecallDifference, 3), (std::vector<int>{800, 0, 0}));
}

TEST_F(UseSeriesTest, ShownSeriesSkipsLeadingZerosAndExportsFromThere)
{
    // Days 1 and 2 come before the first value and are skipped, while the zero on day 4 lies
    // inside the series and stays.
    Write(QStringLiteral("time"), {0, 0, 5, 0, 7});
    TGraph g;
    ShowUseSeries(g, nullptr, LoadUseSeries(Folder(), QStringLiteral("time")), QStringLiteral("time"), QString(), 1, 7);
    EXPECT_EQ(UseSeriesName(), QStringLiteral("time"));
    EXPECT_EQ(g.YLabel, QStringLiteral("Time"));
    EXPECT_EQ(g.FirstPoint, 3);
    // The graph ends at the last stored day, 5, although the call passes 7. The export below does
    // run on to day 7.
    EXPECT_EQ(g.LastPoint, 5);
    EXPECT_EQ(g.XFormat, xfDay);
    EXPECT_TRUE(g.Connect);

    // The arguments after the queue are the divisor and the last day. The date function puts day 3
    // on January 5, the date expected in the first line.
    const QString csv = UseSeriesCsv(*g.DataQueue, 1, 7, [](int d) { return EncodeDate(2024, 1, 2) + d; });
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5); // days 3..7, zeros after the first value included
    EXPECT_EQ(lines[0], QStringLiteral("Jan 05  2024,5,"));
    EXPECT_EQ(lines[1], QStringLiteral("Jan 06  2024,0,"));
}

TEST_F(UseSeriesTest, AMissingSeriesShowsNothingAndExportsNothing)
{
    TGraph g;
    ShowUseSeries(g, nullptr, LoadUseSeries(Folder(), QStringLiteral("none")), QStringLiteral("none"), QString(), 1, 30);
    // The graph may still have points, but they must all be zero.
    for (int i = 1; i <= g.Count; ++i)
        EXPECT_EQ(g.Y[i], 0);
    // Without a value other than zero there is no first day to start from, so the text is empty
    // and not a run of 30 zero lines.
    EXPECT_TRUE(UseSeriesCsv(*g.DataQueue, 1, 30, [](int d) { return double(d); }).isEmpty());
    // Loading a missing series must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/none.dat")));
}

TEST_F(UseSeriesTest, CsvValuesKeepSixDecimalsAndReadBackScaled)
{
    TQueue q(QString(), InMemory);
    q.SetItem(1, 125);
    // Divided by 10 this needs seven significant digits. A general format with six would write
    // 123457 and lose the decimal, and the value could not be read back.
    q.SetItem(2, 1234567);
    const auto toDate = [](int d) { return EncodeDate(2024, 1, 4) + d; };
    const QString csv = UseSeriesCsv(q, 10, 2, toDate);
    EXPECT_TRUE(csv.startsWith(QStringLiteral("Jan 05  2024,12.5,\r\n")));
    EXPECT_TRUE(csv.contains(QStringLiteral("Jan 06  2024,123456.7,\r\n")));

    // Dates read as the collection does; a day before the first is skipped.
    QStringList seen;
    // Records each date as it arrives and answers with its day. The two spaces before the year in
    // the file have become one by then. The answer 0 stands for a date before the first day.
    const auto toDay = [&seen](const QString &date) {
        seen << date;
        return date == QLatin1String("Jan 05 2024") ? 1 : date == QLatin1String("Jan 06 2024") ? 2 : 0;
    };
    // The divisor 10 is applied the other way: 12.5 becomes 125 again. The added line is looked up
    // like the others but must leave no third value in the result.
    const auto back = ParseUseSeriesCsv(csv + QStringLiteral("Dec 31  2023,99,\r\n"), 10, toDay);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Jan 05 2024"), QStringLiteral("Jan 06 2024"),
                                 QStringLiteral("Dec 31 2023")}));
    EXPECT_EQ(Values(*back), (std::vector<int>{125, 1234567}));
}

// ---- Distributions ----

TEST(DistributionsTest, ModesChooseCountersWithCapsAndLapsesOfTopics)
{
    TDataRecord r;
    // Mode 0 adds both counters: 60000 + 10000 is over the limit and is shown as 65535. Modes 1
    // and 2 show one counter each and stay below it.
    r.IntervalDistribution[0] = 60000;
    r.TopicIntervalDistribution[0] = 10000;
    r.LapsesDistribution[0] = 3;
    r.LapsesDistribution[1] = 2;
    // In the lapses graph topics have no counter of their own. The first 15 repetition bins are
    // added up, 4 + 1 = 5, and all of them land at zero lapses.
    r.TopicRepetitionsDistribution[0] = 4;
    r.TopicRepetitionsDistribution[14] = 1;
    r.TopicRepetitionsDistribution[15] = 50; // beyond the lapse bins
    std::array<int32_t, 20> difficulties{};
    // Difficulties come from this array and not from the record, and modes 1 and 2 show the same
    // number.
    difficulties[4] = 7; // category 5
    struct Case {
        TDistribution kind;
        int mode;
        int point;
        double y;
    };
    const Case cases[] = {
        {TDistribution::Intervals, 0, 1, 65535}, {TDistribution::Intervals, 1, 1, 60000},
        {TDistribution::Intervals, 2, 1, 10000}, {TDistribution::Lapses, 0, 1, 8},
        {TDistribution::Lapses, 0, 2, 2},        {TDistribution::Lapses, 1, 1, 3},
        {TDistribution::Lapses, 2, 1, 5},        {TDistribution::Lapses, 2, 2, 0},
        {TDistribution::Difficulties, 2, 5, 7},  {TDistribution::Difficulties, 1, 5, 7},
    };
    for (const Case &c : cases) {
        TGraph g;
        ShowDistribution(g, nullptr, c.kind, r, difficulties, c.mode);
        EXPECT_EQ(g.Y[c.point], c.y) << int(c.kind) << " mode " << c.mode << " point " << c.point;
        EXPECT_GE(g.YMax, g.Y[c.point]);
        // C does not follow the counter here. It is the same for every kind checked except
        // difficulties.
        EXPECT_EQ(g.C[c.point], c.kind == TDistribution::Difficulties ? 100 : 4);
    }
    TGraph g;
    // One graph is used for both kinds, so the second call must replace the points and the axis of
    // the first.
    ShowDistribution(g, nullptr, TDistribution::Lapses, r, difficulties, 0);
    EXPECT_EQ(g.Count, 15);
    // The lapse axis starts at 0, so the 15 points cover 0 to 14 lapses.
    EXPECT_EQ(g.X[1], 0);
    EXPECT_EQ(g.X[15], 14);
    ShowDistribution(g, nullptr, TDistribution::Intervals, r, difficulties, 0);
    // The 13th interval bin sits at 4096, which is 2 to the power of 12.
    EXPECT_EQ(g.X[13], 4096);
}

TEST(DistributionsTest, AnEmptyCollectionCalibratesFromOne)
{
    const TDataRecord r;
    const std::array<int32_t, 20> none{};
    for (int kind = 0; kind <= 4; ++kind) {
        TGraph g;
        ShowDistribution(g, nullptr, TDistribution(kind), r, none, 0);
        // With all counters at zero, a top taken from the highest value would be 0 and leave an
        // axis without height. The kind is printed because the loop covers all five.
        EXPECT_GE(g.YMax, 1) << kind;
        EXPECT_GT(g.YCalibrations, 0);
        for (int i = 1; i <= g.Count; ++i)
            EXPECT_EQ(g.Y[i], 0);
    }
}

// ---- Forgetting curves ----

class ForgettingCurvesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageSink(&Sink);
        // The model is shared by the whole program. It is emptied here and again in TearDown so
        // that counts neither arrive from another test nor leak into one.
        MemoryModel().Reset();
        CreateOptimizationRecord(Record);
    }
    void TearDown() override
    {
        MemoryModel().Reset();
        SetMessageSink(nullptr);
    }
    // Counts pixels that are exactly red. Blended edges do not count, so a marker must have a
    // solid part to be found.
    int RedPixels() const
    {
        int n = 0;
        // Canvas is not a const method, hence the cast in this const helper.
        const QImage &image = const_cast<TPaintBox &>(Box).Canvas();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == QColor(Qt::red);
        return n;
    }

    TRecordingSink Sink;
    QByteArray Record;
    TGraph Graph;
    TPaintBox Box;
};

TEST_F(ForgettingCurvesTest, ACellPlotsRecallAgainstRetrievabilityWithItsR90)
{
    TMemoryModel &m = MemoryModel();
    // Fills the retrievability categories 5 to 20 with recall rising from 55 to 100 of 100 cases.
    // Categories 1 to 4 stay empty to show what a point without cases looks like.
    for (int r = 5; r <= 20; ++r) {
        m.RecallCount(5, 3, r) = 100;
        m.Recall(5, 3, r) = 40 + 3 * r;
    }
    // The tabs count differently: stability tab 3 is category 3, because tab 0 belongs to the
    // first curve, while difficulty tab 4 is category 5.
    ShowForgettingCurve(Graph, nullptr, m, 3, 4);
    EXPECT_EQ(Graph.Count, 20);
    // The axis runs backwards: point i holds category 21 - i. Point 20 is therefore the empty
    // category 1, with neither cases nor recall.
    EXPECT_DOUBLE_EQ(Graph.X[1], 100);
    EXPECT_EQ(Graph.X[20], 11);
    EXPECT_DOUBLE_EQ(Graph.Y[1], 100.0); // category 20: 100 of 100
    EXPECT_EQ(Graph.C[20], 0);
    EXPECT_EQ(Graph.Y[20], 0);
    int cases = 0;
    double deviation = 0, r90 = 0, slope = 0;
    // The expected line, marker and text are worked out from the same matrix fit, so the test
    // checks how the graph uses the fit and not the fit itself.
    const double recall = RecallAtR90Matrix(DifficultyOfCategory(5), StabilityOfCategory(3), cases, deviation, r90, slope);
    ASSERT_GT(r90, 0);
    // The fitted line passes through 100 % recall at 100 % retrievability and is kept within 0 and
    // 100.
    for (int i : {1, 10, 20})
        EXPECT_DOUBLE_EQ(Graph.Apx1[i], std::clamp(100 - (100 - Graph.X[i]) * slope, 0.0, 100.0));
    // Markers are fractions of the axis. The categories follow 20 to the power of R / 100, so an
    // R90 of 90 gives about 14.8 and a marker at (20 - 14.8) / 19, about 0.27 from the left.
    EXPECT_DOUBLE_EQ(Graph.VertLine, (20 - std::pow(20.0, r90 / 100)) / 19);
    EXPECT_EQ(Graph.HorzLine, 0.9);
    EXPECT_EQ(Graph.Descriptions, QStringLiteral("  Recall=") + QString::number(recall, 'f', 1) +
                                      QStringLiteral("  R90=") + QString::number(r90, 'f', 1) +
                                      QStringLiteral("  Metric=") + QString::number(deviation, 'f', 4) +
                                      QStringLiteral("  Cases=") + QString::number(cases));
    EXPECT_TRUE(Graph.approx1);
    EXPECT_FALSE(Graph.Connect);
}

TEST_F(ForgettingCurvesTest, ACellWithoutCasesDrawsNoMarkers)
{
    ShowForgettingCurve(Graph, nullptr, MemoryModel(), 7, 0);
    EXPECT_TRUE(Graph.Descriptions.startsWith(QStringLiteral("  Recall=100.0  R90=0.0  ")));
    // An R90 of 0 means there is no fit. Both markers stay at 0, although the recall text falls
    // back to 100.
    EXPECT_EQ(Graph.VertLine, 0);
    EXPECT_EQ(Graph.HorzLine, 0);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(Graph.C[i], 0);
}

TEST_F(ForgettingCurvesTest, TheFirstCurveFitsTimeOnALogScale)
{
    TMemoryModel &m = MemoryModel();
    // Day category 1 has 195 of 205 recalled, about 95.1 %, and category 10 has 45 of 50, exactly
    // 90 %. The lower one sets YMin and the two case counts add up to 255.
    m.FirstCurveCases[1] = 205;
    m.FirstCurveRecall[1] = 195;
    m.FirstCurveCases[10] = 50;
    m.FirstCurveRecall[10] = 45;
    // Stability tab 0 selects the first curve instead of a matrix cell.
    ShowForgettingCurve(Graph, nullptr, m, 0, 0);
    EXPECT_EQ(Graph.Count, 36);
    EXPECT_EQ(Graph.XFormat, xfScatter);
    // Point 1 is an added start at time zero without a mark. Category n is therefore at point n +
    // 1.
    EXPECT_EQ(Graph.X[1], 0);
    EXPECT_EQ(Graph.XMarks[1], QString());
    EXPECT_EQ(Graph.XMarks[2], QStringLiteral("1"));
    EXPECT_EQ(Graph.XMarks[36], QStringLiteral("2296"));
    EXPECT_EQ(Graph.YMin, 90); // lowered to the lowest measured recall
    // The start point has no measurement and repeats that of category 1. A category without cases
    // holds the missing value instead, so it is not taken for 0 % recall.
    EXPECT_EQ(Graph.Apx3[1], Graph.Apx3[2]);
    EXPECT_DOUBLE_EQ(Graph.Apx3[2], 100.0 * 195 / 205);
    EXPECT_EQ(Graph.Apx3[3], MissingApproxValue);
    EXPECT_EQ(Graph.Apx2[0], 90);
    double A = 0, B = 0;
    const double opt = m.ForgettingCurveDecay(A, B);
    // The axis is logarithmic, so the optimum interval goes through the logarithm before it is
    // divided by the axis length.
    EXPECT_DOUBLE_EQ(Graph.VertLine, std::log(opt) / Graph.XMax);
    EXPECT_TRUE(Graph.Descriptions.startsWith(QStringLiteral("Opt.Interval=")));
    EXPECT_TRUE(Graph.Descriptions.endsWith(QStringLiteral("   Repetitions=255")));
}

TEST_F(ForgettingCurvesTest, TheCsvHasTwoBlocksOfFixedLength)
{
    MemoryModel().FirstCurveCases[1] = 205;
    MemoryModel().FirstCurveRecall[1] = 195;
    // The wrapper writes into Record itself. These temporaries can vanish at once and the export
    // below still sees their values.
    TOptimizationRecord(Record).SetRetCases(1, 1, 3, 10);
    TOptimizationRecord(Record).SetRet(1, 1, 3, 9);
    const QStringList lines = ForgettingCurveCsv(MemoryModel(), Record).split(QStringLiteral("\r\n"));
    // The text ends with a line break, so the split gives one empty piece more than there are
    // lines.
    ASSERT_EQ(lines.size(), 61); // 60 lines, each ended
    EXPECT_EQ(lines[2], QStringLiteral("1,0.9512,195,205"));
    // Categories without cases are written with 0.9000. The two counts behind it, both 0 here,
    // tell this default from a measured 90 %.
    EXPECT_EQ(lines[3], QStringLiteral("2,0.9000,0,0"));
    EXPECT_EQ(lines[37], QString());
    EXPECT_EQ(lines[38], QStringLiteral("First forgetting curve collected with Algorithm QV-15"));
    EXPECT_EQ(lines[42], QStringLiteral("3,0.9000,9,10,"));
    EXPECT_EQ(lines[59], QStringLiteral("20,0.9000,0,0,"));
    // Data rows start with their category number and headings with a letter. The blocks have 35
    // and 20 rows, 55 in all, however little was measured.
    int data = 0;
    for (const QString &l : lines)
        data += !l.isEmpty() && l[0].isDigit();
    EXPECT_EQ(data, 55);
}

TEST_F(ForgettingCurvesTest, TabLabelsShowCategoryValues)
{
    const QStringList d = DifficultyTabLabels(), s = StabilityTabLabels();
    ASSERT_EQ(d.size(), 20);
    ASSERT_EQ(s.size(), 21);
    EXPECT_EQ(d[0], QStringLiteral("Difficulty=0"));
    // Difficulty labels are one behind their category: d[1] belongs to category 2.
    EXPECT_EQ(d[1], QStringLiteral("0.05"));
    EXPECT_EQ(d[19], QStringLiteral("Hardest"));
    EXPECT_EQ(s[4], QStringLiteral("26"));
    // Stability labels share the number of their category. They are whole days at first, then
    // years of 365.25 days with one decimal, and the last one is open upwards.
    EXPECT_EQ(s[5], QString::number(std::nearbyint(StabilityOfCategory(5)), 'f', 0));
    EXPECT_EQ(s[19], QString::number(StabilityOfCategory(19) / 365.25, 'f', 1) + u'y');
    EXPECT_EQ(s[20], QStringLiteral("14+y"));
}

TEST_F(ForgettingCurvesTest, ACellCurveOfTheOlderAlgorithm)
{
    TOptimizationRecord rec(Record);
    // The cell's case count is set apart from the counts of its curve. At 60000 the text says
    // "Over" because the exact number is no longer given.
    rec.SetCell(TOptimizationMatrix::Cases, 4, 6, 60000);
    rec.SetRetCases(4, 6, 2, 8);
    rec.SetRet(4, 6, 2, 6);
    ShowUFForgettingCurves(Graph, nullptr, Record, 4, 6);
    EXPECT_EQ(Graph.XLabel, QStringLiteral("Time [U-Factor]"));
    EXPECT_EQ(Graph.XMin, 1);
    EXPECT_EQ(Graph.XDec, 1);
    EXPECT_EQ(Graph.Count, 21);
    // Point 1 is the start of the curve, so U-Factor category 2 is at point 3. Its 6 of 8 give the
    // 75 % below.
    EXPECT_DOUBLE_EQ(Graph.X[3], UFactorFromCategory(4, 6, 2));
    EXPECT_DOUBLE_EQ(Graph.Y[3], 75);
    const double d = CellForgettingCurveDecay(Record, 4, 6);
    EXPECT_DOUBLE_EQ(Graph.Apx1[21], 100 * std::exp(-d * Graph.X[21]));
    EXPECT_TRUE(Graph.Descriptions.contains(QStringLiteral("   Cases=Over 60,000   Decay=")));
    EXPECT_TRUE(Graph.Descriptions.startsWith(QStringLiteral("R=exp(-") + QString::number(d, 'f', 5) + u'*'));

    // Repetition 1 is measured in days and not in U-Factors, so the axis starts at 0 and point 21
    // is day 20.
    ShowUFForgettingCurves(Graph, nullptr, Record, 2, 1);
    EXPECT_EQ(Graph.XLabel, QStringLiteral("Time (t) [days]"));
    EXPECT_EQ(Graph.XMin, 0);
    EXPECT_EQ(Graph.XDec, 0);
    EXPECT_EQ(Graph.X[21], 20);
}

TEST_F(ForgettingCurvesTest, NormalizedCurvesWithoutCasesDecayByOne)
{
    // The value 21 in place of an A-Factor category asks for the normalized curves.
    ShowUFForgettingCurves(Graph, nullptr, Record, 21, 3);
    EXPECT_TRUE(Graph.Descriptions.startsWith(QStringLiteral("  Decay=1  Cases=0  Reps=")));
    // The points are 5 apart, so point 2 is at time 5 and a decay of 1 gives exp(-5).
    EXPECT_DOUBLE_EQ(Graph.Apx1[2], 100 * std::exp(-5.0));
    EXPECT_FALSE(Graph.EraseBackground);
}

TEST_F(ForgettingCurvesTest, NormalizedPointsBeyondTheAxisCountInTheLastBinOnly)
{
    // The red pixels are read from the canvas, so the box needs a real size before anything is
    // drawn.
    Box.resize(500, 300);
    TOptimizationRecord rec(Record);
    rec.SetRetCases(1, 1, 20, 10); // 20 % recalled after 20 days
    rec.SetRet(1, 1, 20, 2);
    ShowNormalizedForgettingCurves(Graph, &Box, Record, 1, 1, 1, 1);
    // Point 21 is the end of the axis and gathers the cases beyond it: all 10 of them, with 2
    // recalled, or 20 %.
    EXPECT_EQ(Graph.C[21], 10);
    EXPECT_DOUBLE_EQ(Graph.Y[21], 20);
    EXPECT_EQ(RedPixels(), 0);
    EXPECT_TRUE(Graph.Descriptions.contains(QStringLiteral("  Cases=10  ")));
    EXPECT_NEAR(Graph.Apx1[21], 70, 1e-9); // the reference curve passes 70 % at 100

    // The case beyond the axis is removed first, so any red pixel found afterwards comes from the
    // new point.
    rec.SetRetCases(1, 1, 20, 0);
    rec.SetRet(1, 1, 20, 0);
    rec.SetRetCases(1, 1, 1, 10); // 90 % after a day: inside the axis
    rec.SetRet(1, 1, 1, 9);
    ShowNormalizedForgettingCurves(Graph, &Box, Record, 1, 1, 1, 1);
    EXPECT_GT(RedPixels(), 0); // the plotted point survives the last paint
}

TEST_F(ForgettingCurvesTest, SurfacesTakeMeasuredValuesFrom201Cases)
{
    TOptimizationRecord rec(Record);
    // With 200 cases this cell still shows the model curve, although 50 % was measured. One case
    // more in the next cell turns it to the measured 100 of 201, about 49.8 %.
    rec.SetRetCases(3, 5, 4, 200);
    rec.SetRet(3, 5, 4, 100);
    rec.SetRetCases(3, 5, 6, 201);
    rec.SetRet(3, 5, 6, 100);
    rec.SetRetCases(3, 1, 2, 250); // repetition 1 keeps the model curve
    rec.SetRet(3, 1, 2, 10);
    TGraph3D g;
    Show3DForgettingCurves(g, nullptr, Record, 3);
    // The decay is read after all counts are written, from the same state of the record that the
    // surface was drawn from.
    const double d = CellForgettingCurveDecay(Record, 3, 5);
    // The first index is the time category and the second the repetition. The model curve takes
    // the category number itself as time, here 4.
    EXPECT_DOUBLE_EQ(g.Arr[4][5], 100 * std::exp(-d * 4));
    EXPECT_DOUBLE_EQ(g.Arr[6][5], 100.0 * 100 / 201);
    // Repetition 1 uses the decay of cell 1, 1 for the surface of A-Factor 3 as well. Its 250
    // cases with 10 recalled, only 4 %, are not shown.
    EXPECT_DOUBLE_EQ(g.Arr[2][1], 100 * std::exp(-CellForgettingCurveDecay(Record, 1, 1) * 2));
    EXPECT_TRUE(g.HighRes);
    EXPECT_EQ(g.ZLabel, QStringLiteral("Repetition [1..20]"));
}

} // namespace
