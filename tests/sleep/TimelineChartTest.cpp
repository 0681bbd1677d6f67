// The timeline chart: its geometry, the colours of its blocks and markers,
// the right column's texts, selection stepping, adding blocks by two moments
// and the sleep-length export.
#include "SleepFixture.h"

#include "core/text/NumberDateFormat.h"
#include "sleep/SleepStatistics.h"
#include "sleep/window/TimelineChart.h"

#include <QImage>
#include <QRegularExpression>

namespace {

// The day ticks as the program starts, before any test sets them.
const bool DayTicksAtStart = ShowDayTicks;

// Tests paint on Canvas through Chart and read pixels back with PixelAt. The painter also reads
// globals: the two logs, StatisticKind, DenseView and ShowDayTicks. SetUp therefore replaces them
// before each test, so a test may change them freely.
class TimelineChartTest : public SleepTest {
protected:
    TTimelineChart Chart;
    // The grid used here ends at x 500 and y 420, so the image holds it with room for the right
    // column. RGB32 has no transparency, so a pixel read back compares directly with an opaque
    // colour.
    QImage Canvas{900, 700, QImage::Format_RGB32};

    void SetUp() override
    {
        // The base set-up runs first; the logs and flags below are then set on top of it and are
        // what the test sees.
        SleepTest::SetUp();
        SleepStatistics.clear();
        StatisticKind = skLearningTime;
        DenseView = false;
        ShowDayTicks = true;
        SleepLog = std::make_unique<TSleepClass>();
        ActivityTimeline = std::make_unique<TSleepClass>();
        // The layout is set by hand, not computed, so pixel positions do not depend on a font or
        // window size. 480 px for 24 hours gives 20 px an hour, and 20 rows of 20 px fill the 400
        // px with days 7990 to 8009.
        Chart.L = TTimelineLayout{};
        Chart.L.DayHeight = 20;
        Chart.L.GraphW = 480;
        Chart.L.GraphH = 400;
        Chart.L.DaysInGraph = 20;
        Chart.L.FontHeight = 15;
        Chart.L.TopDay = 7990;
        Chart.PanelColour = QColor(240, 240, 240);
        Chart.PanelTextColour = Qt::black;
        Canvas.fill(Qt::white);
    }
    void TearDown() override
    {
        SleepStatistics.clear();
        SleepTest::TearDown();
    }
    // A night from 23:00 of day d - 1 to 07:00 of day d for each day.
    void Nights(int from, int to)
    {
        // A block is held under the day it starts, so the night of day d lies in the log under d -
        // 1. Nights(7990, 8000) fills log days 7989 to 7999.
        for (int d = from; d <= to; ++d)
            SleepLog->AddBlock(d - 1, At(d - 1, 23, 0), At(d, 7, 0));
    }
    QColor PixelAt(double hour, int day, int dx = 0) const
    {
        // Samples the middle of the row. Hour 13 of day 7995 is x = 20 + 13 * 20 = 280 and y = 120
        // + 10 = 130. Pass dx to step off an edge: positive at a block's start, negative at its
        // end.
        return Canvas.pixelColor(TimelineHourToX(Chart.L, hour) + dx, DayCor(Chart.L, day) + Chart.L.DayHeight / 2);
    }
};

bool Near(QColor a, QColor b, int tolerance = 12)
{
    // The tolerance is for each channel. It is needed because blocks are shaded: 2 px inside a 120
    // px block a channel running from 0 to 255 is already about 4 off its end colour.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult ColourIs(QColor actual, QColor expected)
{
    if (Near(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name().toStdString() << ", expected "
                                         << expected.name().toStdString();
}

const QColor Blue(0, 0, 255), Fuchsia(255, 0, 255), Black(0, 0, 0), Red(255, 0, 0), Yellow(255, 255, 0),
    Aqua(0, 255, 255), White(255, 255, 255);

} // namespace

TEST(TimelineLayout, GridKeepsItsMinimumsAndWholeRows)
{
    struct Case {
        int w, h, sample, font;
        bool dense;
        int graphW, dayHeight, days;
    };
    // The expected widths fit 830 - 300 - 40 = 490, with 200 as the floor. The heights fit 500 -
    // 40 = 460: a row needs the font plus 5, so 460 / 21 gives 21 rows. A height of 50 would leave
    // 10 px and is raised to 100, where 100 / 21 gives 4 rows.
    const Case cases[] = {
        {830, 500, 300, 16, false, 490, 21, 21}, // 460 px: 21 rows of 21
        {830, 500, 300, 15, false, 490, 20, 23}, // 460 px: 23 rows of 20
        {100, 500, 300, 16, false, 200, 21, 21}, // narrower than the column: still 200 px
        {830, 50, 300, 16, false, 490, 25, 4},   // low: 100 px of rows, 4 rows
        {830, 500, 300, 16, true, 490, 5, 92},   // dense: rows of 5 px
        {830, 50, 300, 16, true, 490, 5, 20},
    };
    for (const Case &c : cases) {
        TTimelineLayout L;
        ComputeTimelineLayout(L, c.w, c.h, c.sample, c.font, c.dense);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " font " << c.font << " dense " << c.dense);
        EXPECT_EQ(L.GraphW, c.graphW);
        EXPECT_GE(L.GraphW, 200);
        EXPECT_EQ(L.DaysInGraph, c.days);
        // Dense rows have one fixed height whatever the font. Ordinary rows must only be tall
        // enough for the text, since they may be stretched to fill the grid.
        if (c.dense)
            EXPECT_EQ(L.DayHeight, c.dayHeight);
        else
            EXPECT_GE(L.DayHeight, c.font + 5);
        // The grid holds exactly its rows, and at least 100 pixels of them.
        EXPECT_EQ(L.GraphH, c.dense ? std::max(c.h - 40, 100) : L.DayHeight * L.DaysInGraph);
        // A dense grid keeps its pixel height instead of being cut to whole rows, so its rows may
        // end up to one dense row short of 100 px.
        EXPECT_GE(L.DayHeight * L.DaysInGraph, c.dense ? 100 - DenseDayHeight : 100);
    }
}

TEST(TimelineLayout, DaysAndHoursMapToPixels)
{
    TTimelineLayout L;
    L.TopDay = 100;
    L.DayHeight = 20;
    L.GraphW = 480;
    L.GraphH = 400;
    // The grid starts at y = 20, so 20 to 39 is the top day. A y of 10 must give the day above,
    // 99: (10 - 20) / 20 has to round down, as cutting towards zero would give day 100 again.
    const std::pair<int, int> days[] = {{20, 100}, {39, 100}, {40, 101}, {59, 101}, {10, 99}, {420, 120}};
    for (auto [y, day] : days)
        EXPECT_EQ(DayAtY(L, y), day) << "y " << y;
    EXPECT_EQ(DayCor(L, 101), 40);
    EXPECT_EQ(DayCor(L, 99), 0);
    // At 20 px an hour from x = 20, hour 6.05 is 20 + 121 = 141. Hours outside the day wrap round:
    // 25 is drawn as 1 and -1 as 23. Hour 24 does not wrap, so that a block ending at midnight
    // reaches the right edge.
    const std::pair<double, int> hours[] = {{0, 20}, {12, 260}, {24, 500}, {25, 40}, {6.05, 141}, {-1, 480}};
    for (auto [hour, x] : hours)
        EXPECT_EQ(TimelineHourToX(L, hour), x) << "hour " << hour;
    EXPECT_DOUBLE_EQ(TimelineXToHour(L, 260), 12);
    // Both edges belong to the area: 20 and 500 across, 20 and 420 down. One pixel beyond is
    // outside.
    EXPECT_TRUE(InTimelineArea(L, 20, 20));
    EXPECT_TRUE(InTimelineArea(L, 500, 420));
    EXPECT_FALSE(InTimelineArea(L, 19, 100));
    EXPECT_FALSE(InTimelineArea(L, 100, 421));
}

TEST_F(TimelineChartTest, BlocksAreColouredByTheirFlags)
{
    struct Case {
        const char *name;
        uint8_t wake, bed;
        bool learning, selected;
        QColor start, middle, end;
    };
    // The bed flag picks the start colour (0 black, 255 blue) and the wake flag the end colour (0
    // fuchsia, 255 blue), with an even shade between. Black to fuchsia is therefore (127, 0, 127)
    // halfway. Learning and selection give one plain colour even with both flags 0.
    const Case cases[] = {
        {"natural", 255, 255, false, false, Blue, Blue, Blue},
        {"forced awakening", 0, 255, false, false, Blue, QColor(127, 0, 255), Fuchsia},
        {"delayed retirement", 255, 0, false, false, Black, QColor(0, 0, 127), Blue},
        {"both", 0, 0, false, false, Black, QColor(127, 0, 127), Fuchsia},
        {"learning", 0, 0, true, false, Red, Red, Red},
        {"selected", 0, 0, false, true, Yellow, Yellow, Yellow},
    };
    int day = 7992;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSleepClass &timeline = c.learning ? *ActivityTimeline : *SleepLog;
        // AddBlock marks both flags natural, so the block is put in with AppendToDay, which takes
        // the flags given.
        timeline.AppendToDay(day, TMemSleepBlock{At(day, 10, 0), At(day, 16, 0), c.wake, c.bed});
        if (c.selected) {
            // Records count from 1 within their day, and a selection day of 0 means that nothing
            // is selected.
            Chart.SelectionDay = day;
            Chart.SelectionRecord = 1;
        }
        Chart.PaintRowBlocks(Canvas, day);
        EXPECT_TRUE(ColourIs(PixelAt(10, day, 2), c.start));
        EXPECT_TRUE(ColourIs(PixelAt(13, day), c.middle));
        EXPECT_TRUE(ColourIs(PixelAt(16, day, -2), c.end));
        Chart.SelectionDay = 0;
        ++day;
    }
}

TEST_F(TimelineChartTest, ANightAcrossMidnightTakesTwoRowsWhileTheSecondIsShown)
{
    SleepLog->AddBlock(7995, At(7995, 23, 0), At(7996, 7, 0));
    // One call for the starting day has to paint both parts, because the log holds nothing under
    // 7996. The parts run from 23:00 to the right edge and, one row lower, from the left edge to
    // 07:00; noon between them stays white.
    Chart.PaintRowBlocks(Canvas, 7995);
    EXPECT_TRUE(ColourIs(PixelAt(23.5, 7995), Blue));
    EXPECT_TRUE(ColourIs(PixelAt(3, 7996), Blue));
    EXPECT_TRUE(ColourIs(PixelAt(12, 7995), White));

    Canvas.fill(Qt::white);
    Chart.L.TopDay = 7990;
    // GraphH is still 400, so the image has room below; it is the number of rows that must keep
    // the second part from being painted.
    Chart.L.DaysInGraph = 6; // 7990 .. 7995: the next row is off the grid
    Chart.PaintRowBlocks(Canvas, 7995);
    EXPECT_TRUE(ColourIs(PixelAt(23.5, 7995), Blue));
    EXPECT_TRUE(ColourIs(PixelAt(3, 7996), White));
}

TEST_F(TimelineChartTest, TheRightColumnShowsTheChosenStatistic)
{
    Nights(7990, 8000);
    ActivityTimeline->AddBlock(7999, At(7999, 9, 0), At(7999, 9, 10));
    // The texts read the computed statistics, so this must follow the last added block. A block
    // added later would not show in them.
    ComputeSleepStatistics(true);
    struct Case {
        int kind;
        const char *heading;
        const char *value;
    };
    // Most patterns fix only the end of the text, as a match may begin anywhere; the first also
    // fixes the day and date. A 10 minute learning block is expected as 7.5 min, so the figure is
    // not the plain block length. An unknown kind, 9, gives "?" and an empty value.
    const Case cases[] = {
        {skLearningTime, "Learning time", "^7999\\. Nov 24, 2021, Wed: 7\\.5 min\\.$"},
        {skSleepTime, "Total sleep (24h)", ": \\d+(\\.\\d)? h \\(\\d+(\\.\\d)? h\\)$"},
        {skNightSleep, "Night sleep", ": 8 h$"},
        {skNapTime, "Napping", ": 0 h$"},
        {skPhaseShift, "Phase shift", ": -?\\d+(\\.\\d)? min \\(-?\\d+(\\.\\d)? min\\)$"},
        {skREMCoefficient, "REM Coefficient", ": \\d+(\\.\\d)?$"},
        {9, "?", ": $"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(StatisticName(c.kind), QLatin1String(c.heading));
        const QString text = DayStatisticText(7999, c.kind);
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.value)).match(text).hasMatch()) << text.toStdString();
    }
    // Beyond the statistics the total is 0 and the shifts are the last day's.
    EXPECT_TRUE(DayStatisticText(8100, skSleepTime).endsWith(QLatin1String(": 0 h (0 h)")));
    // Taking the part after the first ": " drops the day and date, which differ between the two
    // days, and leaves the figures to compare.
    EXPECT_EQ(DayStatisticText(8100, skPhaseShift).section(QLatin1String(": "), 1),
              DayStatisticText(8000, skPhaseShift).section(QLatin1String(": "), 1));
}

TEST(TimelineTexts, ViewNextAndPreviousSkipTheREMCoefficient)
{
    // Both arrays are indexed by the current kind. Kinds 0 to 4 form a ring that neither step
    // leaves. Kind 5 is never reached by stepping, but leads back into the ring: 0 going forward,
    // 4 going back.
    const int next[] = {1, 2, 3, 4, 0, 0};
    const int previous[] = {4, 0, 1, 2, 3, 4};
    for (int kind = 0; kind <= 5; ++kind) {
        EXPECT_EQ(NextStatisticKind(kind), next[kind]) << kind;
        EXPECT_EQ(PreviousStatisticKind(kind), previous[kind]) << kind;
    }
}

TEST_F(TimelineChartTest, StatisticsFallBackToLearningTimeWithoutSleepData)
{
    SleepLog = std::make_unique<TSleepClass>();
    SleepLog->Data.clear();
    StatisticKind = skNapTime;
    EXPECT_TRUE(DayStatisticText(8000, StatisticKind).endsWith(QLatin1String(": 0 min.")));
    // Asking for a text has a side effect: with no sleep data it sets the global kind back to
    // learning time, and the text returned is already the learning one.
    EXPECT_EQ(StatisticKind, skLearningTime);
}

TEST_F(TimelineChartTest, TabAndShiftTabStepThroughTheLogAndWrap)
{
    SleepLog->AddBlock(7990, At(7990, 1, 0), At(7990, 7, 0));
    SleepLog->AddBlock(7990, At(7990, 14, 0), At(7990, 15, 0));
    SleepLog->AddBlock(7993, At(7993, 1, 0), At(7993, 7, 0));
    struct Case {
        bool fwd;
        int day, rec, nextDay, nextRec;
    };
    // Empty days are passed over, so 7990/2 steps to 7993/1. Going back enters a day at its last
    // block, so 7993/1 steps to 7990/2. Past either end the step wraps to the other.
    const Case cases[] = {
        {true, 0, 0, 7993, 1},    // no selection: Tab takes the last block
        {false, 0, 0, 7990, 1},   // Shift+Tab the first
        {true, 7990, 1, 7990, 2}, {true, 7990, 2, 7993, 1}, {true, 7993, 1, 7990, 1},
        {false, 7993, 1, 7990, 2}, {false, 7990, 1, 7993, 1},
    };
    for (const Case &c : cases) {
        // The results start at -1 so that a call which fails to write them is noticed.
        int day = -1, rec = -1;
        StepSelection(*SleepLog, c.fwd, c.day, c.rec, day, rec);
        EXPECT_EQ(std::pair(day, rec), std::pair(c.nextDay, c.nextRec)) << c.fwd << " " << c.day << "/" << c.rec;
    }
    int day = -1, rec = -1;
    StepSelection(TSleepClass(), true, 0, 0, day, rec);
    // With no blocks to step to, the day is set to 0, the value for no selection.
    EXPECT_EQ(day, 0);
}

TEST_F(TimelineChartTest, BlockDataListsTheBlockTheOptimumHoursAndTheShift)
{
    Nights(7980, 8000);
    ComputeSleepStatistics(true);
    const QStringList lines = BlockInfoText(7995, 1, true).split(QStringLiteral("\r\n"));
    // Eleven lines with Shift last also show that the text does not end in a line break, which
    // would add an empty twelfth.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "BLOCK DATA");
    // The day is counted from the log's first day, not from 2000. The nights start on 7979, so
    // 7995 is day 17.
    EXPECT_EQ(lines[1], QStringLiteral("Day=%1").arg(7995 - SleepLog->DayOne + 1));
    EXPECT_EQ(lines[2], "Date=Nov 20, 2021, Sat");
    EXPECT_EQ(lines[3], "Block=[23:00 - 07:00]");
    EXPECT_EQ(lines[4], "Length=08:00");
    EXPECT_EQ(lines[6], "OPTIMUM HOURS");
    EXPECT_TRUE(lines[7].startsWith(QLatin1String("Today=[")));
    EXPECT_TRUE(lines[8].startsWith(QLatin1String("Tomorrow=[")));
    EXPECT_TRUE(lines[9].startsWith(QLatin1String("Sleep length=")));
    EXPECT_TRUE(lines.last().startsWith(QLatin1String("Shift=")));
    // Without the panel only the block and the shift are given.
    const QString brief = BlockInfoText(7995, 1, false);
    EXPECT_FALSE(brief.contains(QLatin1String("OPTIMUM HOURS")));
    EXPECT_TRUE(brief.contains(QLatin1String("Shift=")));
    // A day the log does not hold gives an empty text, not an error.
    EXPECT_TRUE(BlockInfoText(9000, 1, true).isEmpty());
}

TEST(TimelineTexts, MarkerTrailsJoinOnlyWithinHalfTheGrid)
{
    struct Case {
        int lastX, x;
        bool joins;
    };
    // A last x of 0 means there is no marker yet, so nothing is joined. Otherwise the gap must be
    // under 240: 200 joins, exactly 240 does not. From 460 to 30 the marker has passed midnight,
    // and a line would cross the whole chart.
    const Case cases[] = {{0, 100, false}, {100, 300, true}, {300, 100, true}, {100, 340, false}, {460, 30, false}};
    for (const Case &c : cases)
        EXPECT_EQ(TrailJoins(c.lastX, c.x, 480), c.joins) << c.lastX << " -> " << c.x;
}

TEST(TimelineChartState, TheDayTicksStartOn)
{
    // SetUp of the chart tests writes ShowDayTicks, so the value copied at program start is
    // tested, whatever order the tests run in.
    EXPECT_TRUE(DayTicksAtStart);
}

TEST_F(TimelineChartTest, ADayWithoutNightSleepHasItsMarkersAtMidnightAndNoon)
{
    Nights(7990, 8000);
    ComputeSleepStatistics(true);
    TDataR &r = DayStatistics(7995);
    // -1 stands for no value. It is written after the statistics are computed, through a reference
    // into them, since computing again would replace it.
    r._Retire = r._Wake = r._Middle = -1;
    Chart.ShowApproximations = true;
    // The ticks are yellow at midnight as well. Left on, they could hide a missing marker there.
    ShowDayTicks = false;
    Chart.ResetMarkerTrail();
    Chart.PaintDayRow(Canvas, 7995);
    EXPECT_TRUE(ColourIs(PixelAt(0, 7995, 3), Yellow));
    EXPECT_TRUE(ColourIs(PixelAt(12, 7995, 3), Aqua));
    // The day ticks, when on, stand at midnight too.
    ShowDayTicks = true;
    Canvas.fill(Qt::white);
    Chart.PaintDayRow(Canvas, 7995);
    // This looks at the exact midnight x, one pixel below the top of the row, away from the marker
    // sampled at mid-height above.
    EXPECT_TRUE(ColourIs(Canvas.pixelColor(TimelineHourToX(Chart.L, 0), DayCor(Chart.L, 7995) + 1), Yellow));
}

TEST_F(TimelineChartTest, TwoMomentsAddABlockOnlyWhenItFits)
{
    SleepLog->AddBlock(7990, At(7990, 13, 0), At(7990, 14, 0));
    struct Case {
        const char *name;
        TDateTime t0, t1;
        bool added;
        int day;
    };
    // The earlier moment gives the day, so the reversed pair is held under 7992. 23.5 hours is
    // already too long, a zero length is refused, and 12:00 to 15:00 is refused because it covers
    // the block at 13:00.
    const Case cases[] = {
        {"24 hours apart", At(7991, 10, 0), At(7992, 10, 0), false, 0},
        {"over 23 hours", At(7991, 10, 0), At(7992, 9, 30), false, 0},
        {"the same moment", At(7991, 10, 0), At(7991, 10, 0), false, 0},
        {"over a block", At(7990, 12, 0), At(7990, 15, 0), false, 0},
        {"in order", At(7991, 23, 0), At(7992, 7, 0), true, 7991},
        {"reversed", At(7993, 7, 0), At(7992, 23, 0), true, 7992},
        {"before the day's first", At(7990, 2, 0), At(7990, 3, 0), true, 7990},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = SleepLog->BlockCount(c.day == 0 ? 7991 : c.day);
        int day = -1;
        EXPECT_EQ(AddClickedBlock(*SleepLog, c.t0, c.t1, day), c.added);
        // A refused block sets the day to 0; the -1 put in before must not survive.
        EXPECT_EQ(day, c.day);
        if (!c.added)
            continue;
        EXPECT_EQ(SleepLog->BlockCount(day), before + 1);
        // Data counts from 0 and days from 1, so day 7990 is Data[7989]. There the 02:00 block was
        // added after the 13:00 one and must still come first.
        const TMemSleepDay &blocks = SleepLog->Data[day - 1];
        EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end(),
                                   [](const auto &a, const auto &b) { return a.SleepStart < b.SleepStart; }));
    }
    // Clicks in either order give the same block, with both flags natural.
    EXPECT_EQ(HourOfDay(SleepLog->Block(7991, 1).SleepStart), HourOfDay(SleepLog->Block(7992, 1).SleepStart));
    EXPECT_NEAR(BlockHours(SleepLog->Block(7991, 1)), BlockHours(SleepLog->Block(7992, 1)), 1e-6);
    EXPECT_EQ(SleepLog->Block(7992, 1).NaturalWake, SleepFlagTrue);
    EXPECT_EQ(SleepLog->Block(7992, 1).NaturalToBed, SleepFlagTrue);
    EXPECT_TRUE(SleepLog->Modified);
}

TEST_F(TimelineChartTest, SleepLengthExportCountsSleepThatEndedBeforeFourPm)
{
    Nights(7995, 7998);
    SleepLog->AddBlock(7996, At(7996, 14, 0), At(7996, 14, 30)); // counts for 7996
    // It runs past 16:00, ending at 16:15, so its half hour is missing from 7997 and appears under
    // 7998.
    SleepLog->AddBlock(7997, At(7997, 15, 45), At(7997, 16, 15)); // counts for 7998
    SleepLog->AddBlock(8000, At(8000, 1, 0), At(8000, 2, 0));
    ComputeSleepStatistics(true);
    const QString file = File(QStringLiteral("SleepLength-sleep.csv"));
    WriteSleepLengthFile(file, 8000);
    const QStringList lines = QString::fromLatin1(ReadBytes(file)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], "Day #,Date,Day,Night sleep,Naps,Sleep length");
    const int first = SleepLog->DayOne;
    EXPECT_EQ(lines[1], QStringLiteral("%1,").arg(first) + FormatDateTime(QStringLiteral("dd-mmm-yyyy, ddd"),
                                                                          SleepDayToDate(first)) + ",No data");
    EXPECT_EQ(lines[1 + 7995 - first], "7995,20-Nov-2021, Sat,8.0,0.00,8.00");
    EXPECT_EQ(lines[1 + 7996 - first], "7996,21-Nov-2021, Sun,8.0,0.50,8.50");
    EXPECT_EQ(lines[1 + 7997 - first], "7997,22-Nov-2021, Mon,8.0,0.00,8.00");
    EXPECT_EQ(lines[1 + 7998 - first], "7998,23-Nov-2021, Tue,8.0,0.50,8.50");
    EXPECT_EQ(lines[1 + 7999 - first], "7999,24-Nov-2021, Wed,No data");
    // One hour from 01:00 counts as a nap, not as night sleep, so the night column is 0.0 and the
    // total 1.00.
    EXPECT_EQ(lines[1 + 8000 - first], "8000,25-Nov-2021, Thu,0.0,1.00,1.00");
    EXPECT_TRUE(lines.last().isEmpty());

    // A log that starts after today gives the heading only.
    WriteSleepLengthFile(file, first - 1);
    EXPECT_EQ(ReadBytes(file), QByteArray("Day #,Date,Day,Night sleep,Naps,Sleep length\r\n"));
}

TEST(TimelineTexts, RangeCaptionsNameTheirDays)
{
    // -1 stands for an open end of the range; other values are day numbers shown as dates.
    EXPECT_EQ(DisplayFromCaption(-1), "From the first day");
    EXPECT_EQ(DisplayToCaption(-1), "To the last day");
    EXPECT_EQ(DisplayFromCaption(8000), "From: Nov 25, 2021");
    EXPECT_EQ(DisplayToCaption(7975), "To: Oct 31, 2021");
}
