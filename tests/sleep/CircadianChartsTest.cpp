// The Circadian, Phase shift and Distribution pages and the recursive PRC
// export of the sleep window.
#include "support/Screenshots.h"
#include "SleepFixture.h"

#include "core/files/Files.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/FileBox.h"
#include "sleep/window/CircadianCharts.h"
#include "sleep/window/ResearchPages.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"
#include "sleep/SleepStatistics.h"
#include "sleep/window/TimelineChart.h"
#include "statistics/graphs/Graph.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>
#include <set>

namespace {

// Checks the arithmetic behind three charts of the sleep window and one export, then the window
// itself. Some tests put blocks in SleepLog, compute the statistics from them and pass a graph to
// a function that returns dots and fills sums by class; others call the coordinate, class and
// curve functions with tables of cases. The export is fed with records written straight into
// SleepStatistics. The last test opens a form, changes pages and presses buttons. Log, statistics,
// display range and file chooser are global, so the fixture resets them. Times are built from a
// sleep day and an hour taken as a fraction of a day.
TDateTime T(int day, double hour) { return SleepDayToDate(day) + hour / 24; }

class CircadianChartsTest : public SleepTest {
protected:
    std::unique_ptr<TSleepForm> Form;

    void SetUp() override
    {
        SleepTest::SetUp();
        SleepStatistics.clear();
        DisplayFrom = DisplayTo = -1;
        SleepLog = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        Form.reset();
        SleepWindowPages() = {};
        SleepStatistics.clear();
        DisplayFrom = DisplayTo = -1;
        TSleepForm::ChooseFile = ChooseInFileBox; // the program's own box again
        SleepTest::TearDown();
    }
    // Both ends count: Nights(1095, 1205) adds 111 blocks. Each is filed under the day it starts
    // on, though it ends at 7:00 on the next.
    void Nights(int first, int last)
    {
        for (int d = first; d <= last; ++d)
            ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 23), T(d + 1, 7)));
    }
};

TEST_F(CircadianChartsTest, CoordinatesLeaveTheMargins)
{
    struct TCase {
        int got, want;
    };
    // At width 480 the hours run from 40 to 440, so hour 12 lies at 40 + 12 / 24 x 400 = 240. At
    // height 360 both vertical scales take the 300 pixels from 320 up to 20: a length of 5 hours
    // out of 10 is 320 - 150 = 170, and hour 6 of 24 is 320 - 75 = 245. Lengths above 10 hours
    // stay at the top, as 15 does.
    const TCase cases[] = {
        {CircadianHourX(0, 480), 40},    {CircadianHourX(24, 480), 440}, {CircadianHourX(12, 480), 240},
        {CircadianLengthY(10, 360), 20}, {CircadianLengthY(0, 360), 320}, {CircadianLengthY(15, 360), 20},
        {CircadianLengthY(5, 360), 170}, {PhaseShiftHourY(24, 360), 20},  {PhaseShiftHourY(0, 360), 320},
        {PhaseShiftHourY(6, 360), 245},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(CircadianChartsTest, TheCircadianRangeIsSwappedAndCountedByClass)
{
    // The log reaches beyond the range on both sides, so the count below also shows that the range
    // is applied.
    Nights(1095, 1205);
    ComputeSleepStatistics(true);
    TCircadianGraph graph;
    // The range is given backwards. Both ends belong to it, so 1100 to 1200 makes 101 nights.
    const std::vector<TCircadianDot> dots = CircadianDots(*SleepLog, 1200, 1100, true, false, graph);
    EXPECT_EQ(dots.size(), 101u);
    for (const TCircadianDot &dot : dots) {
        EXPECT_NEAR(dot.Hour, 23, 1e-3);
        EXPECT_NEAR(dot.Length, 8, 1e-3);
    }
    // 23:00 is in class trunc(23 / 24 x 25) + 1 = 24.
    EXPECT_EQ(graph[23].count, 101);
    // 101 nights of 8 hours; the tolerance takes up the rounding of times held as fractions of a
    // day.
    EXPECT_NEAR(graph[23].Sum, 808, 0.1);
}

TEST_F(CircadianChartsTest, HoursFromArisingCountFromTheLastWaking)
{
    // The nights before day 1100 give the first nap a waking to count from.
    Nights(1095, 1120);
    // An afternoon nap each day: 7 hours after the morning's waking.
    for (int d = 1100; d <= 1110; ++d)
        ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 14), T(d, 15)));
    ComputeSleepStatistics(true);
    TCircadianGraph graph;
    const std::vector<TCircadianDot> dots = CircadianDots(*SleepLog, 1100, 1110, false, false, graph);
    std::multiset<long> hours;
    // The hours are differences of dates and may come out a little under 7, so they are rounded
    // before they are counted.
    for (const TCircadianDot &dot : dots)
        hours.insert(std::lround(dot.Hour));
    // The naps; each night starts 16 hours after the waking and ends at the
    // next one (u + L = 24), so it is not drawn.
    EXPECT_EQ(hours.count(7), 11u);
    EXPECT_EQ(dots.size(), 11u);
    // On the clock the nights are drawn too.
    EXPECT_EQ(CircadianDots(*SleepLog, 1100, 1110, true, false, graph).size(), 22u);
}

TEST_F(CircadianChartsTest, WakingHourClassesTellNapsFromNightSleep)
{
    struct TCase {
        double relStart, relEnd, wakeHour;
        int cls;
        bool nap, night, error;
    };
    // The class is trunc(wakeHour / 24 x 15) + 1, held within 1 to 15: 7 gives trunc(4.375) + 1 =
    // 5. Truncation goes towards zero, so -2 gives trunc(-1.25) + 1 = 0.
    const TCase cases[] = {
        {5, 6.5, 7, 5, true, false, false},     // a nap
        {16, 24, 7, 5, false, true, false},     // a night sleep
        {13, 21, 7, 5, false, false, false},    // 13 hours after waking, 8 long: neither
        {2, 3, 7, 5, false, false, false},      // too early for a nap
        {16, 1, 0, 1, false, true, false},      // ends after midnight: unwrapped, 9 hours
        {16, 24, 24, 15, false, true, true},    // class 16: reported, taken as 15
        {16, 24, -2, 1, false, true, true},     // class 0: reported, taken as 1
    };
    for (const TCase &c : cases) {
        Sink.Lines.clear();
        // Zeroed for each case, because the call adds to the counts and sums it finds.
        TPhaseShiftGraph g{};
        // The end is passed before the start, the reverse of the columns in the table.
        AddOptimumHoursCase(g, c.relEnd, c.relStart, c.wakeHour);
        const TOptimumHoursRecord &r = g[static_cast<size_t>(c.cls - 1)];
        EXPECT_EQ(r.NapStartC, c.nap ? 1 : 0) << c.relStart << " " << c.wakeHour;
        EXPECT_EQ(r.NapEndC, c.nap ? 1 : 0);
        EXPECT_EQ(r.SleepStartC, c.night ? 1 : 0) << c.relStart << " " << c.wakeHour;
        // At most one of the two sums receives the start, so their total is the start itself, or 0
        // for a block that is neither kind.
        EXPECT_DOUBLE_EQ(r.SleepStartS + r.NapStartS, c.nap || c.night ? c.relStart : 0);
        EXPECT_EQ(!Sink.Lines.empty(), c.error);
        if (c.error)
            EXPECT_TRUE(Sink.Lines.front().text.startsWith(QStringLiteral("Wrong phase category estimation: ")));
    }
    TPhaseShiftGraph g{};
    AddOptimumHoursCase(g, 1, 16, 0);
    // The end, 1, lies below the start, 16, so a day is added before it is summed: 1 + 24 = 25.
    EXPECT_DOUBLE_EQ(g[0].SleepEndS, 25);
}

TEST_F(CircadianChartsTest, PhaseShiftCurvesWrapClockHours)
{
    struct TCase {
        double sum;
        int count, cls;
        bool relative, have;
        double hour;
    };
    // The average is sum / count. Unless the curve is relative, the hour of the class is added to
    // it, 0 for class 1, 12 for class 8 and 24 for class 15, and the result is brought back into
    // one day.
    const TCase cases[] = {
        {0, 0, 3, false, false, 0},    // a class without cases breaks the curve
        {32, 2, 1, false, true, 16},   // class hour 0
        {32, 2, 8, true, true, 16},    // relative: the average itself
        {32, 2, 8, false, true, 4},    // 16 + 12 wrapped
        {10, 2, 15, false, true, 5},   // 5 + 24 wrapped
    };
    for (const TCase &c : cases) {
        double hour = -1;
        EXPECT_EQ(PhaseShiftCurvePoint(c.sum, c.count, c.cls, c.relative, hour), c.have);
        if (c.have)
            EXPECT_NEAR(hour, c.hour, 1e-9);
    }
}

TEST_F(CircadianChartsTest, PhaseShiftDotsFollowTheWakingHour)
{
    Nights(1095, 1110);
    for (int d = 1100; d <= 1105; ++d)
        ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 14), T(d, 15)));
    ComputeSleepStatistics(true);
    TPhaseShiftGraph graph;
    const std::vector<TPhaseShiftDot> dots = PhaseShiftDots(false, graph);
    ASSERT_FALSE(dots.empty());
    int naps = 0, nights = 0;
    for (const TPhaseShiftDot &dot : dots) {
        EXPECT_NEAR(dot.WakeHour, 7, 1e-3);
        naps += dot.Nap;
        // 23:00 is 16 hours after the waking at 7:00. These nights are counted here to be compared
        // with the count the graph keeps for the class.
        if (!dot.Nap && std::abs(dot.RelStart - 16) < 1e-3)
            ++nights;
    }
    EXPECT_EQ(naps, 6);
    // Waking at 7:00 is class trunc(7 / 24 x 15) + 1 = 5.
    EXPECT_EQ(graph[4].NapStartC, 6);
    // Sum over count is the average start of the naps: 14:00 is 7 hours after waking.
    EXPECT_NEAR(graph[4].NapStartS / graph[4].NapStartC, 7, 1e-3);
    EXPECT_EQ(graph[4].SleepStartC, nights);
    EXPECT_GT(nights, 0);
}

TEST_F(CircadianChartsTest, BlockLengthsAreCountedInWholeMinutes)
{
    ASSERT_TRUE(SleepLog->AddBlock(1100, T(1100, 1), T(1100, 14)));            // 13 hours
    ASSERT_TRUE(SleepLog->AddBlock(1101, T(1101, 3), T(1101, 3) + 20.0 / 86400)); // 20 seconds
    ASSERT_TRUE(SleepLog->AddBlock(1102, T(1102, 3), T(1102, 4.5)));
    ASSERT_TRUE(SleepLog->AddBlock(1103, T(1103, 3), T(1103, 4.5)));
    // The index is the length in minutes, held within 1 to 720: 13 hours would be 780 and goes to
    // 720, and 20 seconds would round to 0 and goes to 1.
    const TBlockLengthCounts counts = CountBlockLengths();
    EXPECT_EQ(counts[720], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[90], 2);
    EXPECT_EQ(counts[0], 0);

    TGraph linear;
    FillDistributionGraph(linear, counts, false);
    EXPECT_EQ(linear.Count, 720);
    // The linear scale turns minutes into hours: point 90 is 90 / 60 = 1.5, and the 720 points end
    // at 12.
    EXPECT_DOUBLE_EQ(linear.X[90], 1.5);
    EXPECT_EQ(linear.Y[90], 2);
    EXPECT_EQ(linear.XLabel, QStringLiteral("Length [h]"));
    EXPECT_EQ(linear.XMax, 12);

    TGraph log;
    FillDistributionGraph(log, counts, true);
    EXPECT_EQ(log.XLabel, QStringLiteral("Length [min]"));
    // The logarithmic scale goes in powers of 1.1. log(720) / log(1.1) is about 69.03, so M is 70
    // and the last point stands at 1.1 to the power 70, about 790 minutes.
    const double M = std::round(std::log(720.0) / std::log(1.1)) + 1;
    // The 720 points are spread over those M steps. 90 minutes is about 47.21 steps, 47.21 x 720 /
    // 70 rounds to 486, and the point is 487. One minute has the logarithm 0 and so lands on point
    // 1.
    const int at90 = static_cast<int>(std::round(std::log(90.0) / std::log(1.1) * 720 / M)) + 1;
    EXPECT_EQ(log.Y[at90], 2);
    EXPECT_EQ(log.Y[1], 1); // one minute
    EXPECT_NEAR(log.X[720], std::pow(1.1, M), 1e-9);
}

TEST_F(CircadianChartsTest, TheRecursivePrcGroupsDelaysBySquareRoot)
{
    // Day 1 retires 2.25 hours late, day 2 7 hours late, day 3 1 hour early;
    // the trailing waking moves by 0.5, 1 and -0.25 hours.
    struct TDay {
        double retire, trailingRetire, trailingWaking;
    };
    // The delay is the retiring hour less the trailing one, taken round the clock: 1.25 - 23 =
    // -21.75, and 24 more is 2.25. The shift is the next record's trailing waking less this one's,
    // so the fourth record only serves the third, and four records give three rows.
    const TDay days[] = {{1.25, 23, 7}, {6, 23, 7.5}, {22, 23, 8.5}, {23, 23, 8.25}};
    int n = 1;
    for (const TDay &d : days) {
        TDataR r;
        r._Retire = T(n++, d.retire);
        r.TrailingRetire = d.trailingRetire;
        r.TrailingWaking = d.trailingWaking;
        SleepStatistics.push_back(r);
    }
    const std::vector<TPrcRow> rows = RecursivePRC();
    ASSERT_EQ(rows.size(), 3u);
    // The rows come in order of delay, not of days, so the early third day is first.
    EXPECT_DOUBLE_EQ(rows[0].Delay, -1);
    EXPECT_DOUBLE_EQ(rows[0].Shift, -0.25);
    EXPECT_DOUBLE_EQ(rows[1].Delay, 2.25);
    EXPECT_DOUBLE_EQ(rows[1].Shift, 0.5);
    // The delay of 7 has a square root of about 2.65, which is grouped at 2.5, and 2.5 squared is
    // 6.25. The delay of 2.25 is exactly 1.5 squared and keeps its value.
    EXPECT_DOUBLE_EQ(rows[2].Delay, 6.25);
    EXPECT_DOUBLE_EQ(rows[2].Shift, 1);
    const QString file = File(QStringLiteral("prc.csv"));
    WriteRecursivePRC(file, rows);
    EXPECT_EQ(ReadBytes(file), QByteArray("Sleep delay (h), Phase Shift (h), Data points\r\n"
                                          "-1.000,-0.250,1\r\n2.250,0.500,1\r\n6.250,1.000,1\r\n"));
}

TEST_F(CircadianChartsTest, ThePagesDrawAndShareTheirButtons)
{
    Nights(7990, 8000);
    for (int d = 7992; d <= 7998; ++d)
        ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 14), T(d, 15)));
    InstallSleepPages();
    Form = std::make_unique<TSleepForm>();
    Form->resize(830, 610);
    Form->show();
    QCoreApplication::processEvents();
    ComputeSleepStatistics(true);
    auto *tabs = Form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    struct TCase {
        TSleepPage page;
        const char *box, *picture;
    };
    for (const TCase &c : {TCase{spCircadian, "CircadianPaintBox", "sleep-circadian"},
                           TCase{spPhaseShift, "PhaseShiftPaintBox", "sleep-phase-shift"},
                           TCase{spDistribution, "DistributionPaintBox", "sleep-distribution"}}) {
        tabs->setCurrentIndex(c.page);
        QCoreApplication::processEvents();
        auto *box = Form->findChild<TPaintBox *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        // Something besides the background was drawn.
        const QImage &canvas = box->Canvas();
        // The first pixel is where the circadian chart puts a night that starts at 23:00 and lasts
        // 8 hours. The same spot is read on the other two pages, and the pixel near the lower left
        // corner stands for the background.
        EXPECT_NE(canvas.pixel(CircadianHourX(23, canvas.width()), CircadianLengthY(8, canvas.height())),
                  canvas.pixel(2, canvas.height() - 2))
            << c.box;
        KeepScreenshot(Form.get(), QString::fromLatin1(c.picture));
    }
    tabs->setCurrentIndex(spCircadian);
    QCoreApplication::processEvents();
    // 11 nights and 7 naps.
    EXPECT_EQ(Form->findChild<QLabel *>(QStringLiteral("BlockNoLabel"))->text(), QStringLiteral("    Blocks shown: 18"));
    // One consolidate switch for both pages and the timeline.
    Form->findChild<QToolButton *>(QStringLiteral("Consolidate1"))->click();
    EXPECT_TRUE(Form->Chart.Consolidate);
    EXPECT_TRUE(Form->findChild<QToolButton *>(QStringLiteral("Consolidate2"))->isChecked());
    // The two "show only" buttons exclude each other.
    auto *start = Form->findChild<QToolButton *>(QStringLiteral("ClearStart"));
    auto *finish = Form->findChild<QToolButton *>(QStringLiteral("ClearFinish"));
    start->click();
    finish->click();
    EXPECT_TRUE(Form->ClearFinish);
    EXPECT_FALSE(Form->ClearStart);
    EXPECT_FALSE(start->isChecked());
    // The distribution's scale.
    tabs->setCurrentIndex(spDistribution);
    Form->findChild<QCheckBox *>(QStringLiteral("LogScale"))->click();
    EXPECT_EQ(Form->Graph->XLabel, QStringLiteral("Length [min]"));
    // The export writes PRC-<sleep log>.csv where the dialog says.
    SleepFileName = File(QStringLiteral("night.tim"));
    QString asked;
    // Takes the place of the file dialog: it notes the name proposed and answers with a .txt file.
    // It captures a local by reference, so it must not be called after this test; TearDown puts
    // the default chooser back.
    TSleepForm::ChooseFile = [&](const TSleepFileRequest &r) {
        asked = r.FileName;
        return File(QStringLiteral("out.txt"));
    };
    TRecordingLauncher launcher;
    TShellLauncher *old = SetShellLauncher(&launcher);
    Form->Action("MIExport_rPRC")->trigger();
    EXPECT_EQ(asked, QStringLiteral("PRC-night.csv"));
    // Put back before an assertion below can leave the test early, since the launcher is a local
    // object.
    SetShellLauncher(old);
    // The answer out.txt has become out.csv: the export sets its own extension.
    EXPECT_TRUE(ReadBytes(File(QStringLiteral("out.csv"))).startsWith("Sleep delay (h), Phase Shift (h), Data points"));
    ASSERT_EQ(launcher.Opened.size(), 1);
    EXPECT_EQ(launcher.Opened.front().toLocalFile(), File(QStringLiteral("out.csv")));
}

} // namespace
