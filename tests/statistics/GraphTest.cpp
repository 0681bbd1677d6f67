// The two-dimensional graph: the data-source mode, its axes, the painting of
// a 500 x 300 paint box (read back by pixel) and the mouse.
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/graphs/Graph.h"
#include "support/ServiceDoubles.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Colours are compared as whole 32-bit values, so the opaque alpha byte FF has to be part of the
// constant.
constexpr QRgb Navy = 0xFF000080;
constexpr QRgb Blue = 0xFF0000FF;

// The tests feed Graph in one of two ways: UseQueue and UseSeries supply a queue from which
// SetUpXYArrays fills the point arrays, while DirectPoints writes the arrays itself. Tests that
// read pixels call Paint first.
class GraphTest : public ::testing::Test {
protected:
    // The message sink and the data divisor are shared by the whole program, so they are set here
    // and put back in TearDown. The pixel positions asserted below belong to this box size.
    void SetUp() override
    {
        SetMessageSink(&Sink);
        DataDivisor() = 1;
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        Box.setFont(font);
        Box.resize(500, 300);
        Graph.PaintBox = &Box;
        Box.OnPaint = [this](QImage &) { Graph.Paint(); };
    }
    void TearDown() override
    {
        // Sink is a member and dies with the fixture, so the pointer to it must be withdrawn
        // first.
        SetMessageSink(nullptr);
        DataDivisor() = 1;
    }

    // A source series with the values given, position 1 first.
    void UseQueue(const std::vector<int> &values)
    {
        // The new queue replaces and frees the earlier one, so a test may load data more than
        // once.
        Graph.DataQueue = std::make_unique<TQueue>(QString(), InMemory);
        for (size_t i = 0; i < values.size(); ++i)
            Graph.DataQueue->SetItem(static_cast<int>(i) + 1, values[i]);
    }
    void UseSeries(int size)
    {
        // Each value equals its position, so a value read from the graph also tells which position
        // it came from.
        std::vector<int> values(size);
        for (int i = 0; i < size; ++i)
            values[i] = i + 1;
        UseQueue(values);
    }
    // A direct-mode graph of n points (x = i, y = i, weight 1).
    void DirectPoints(int n)
    {
        // The point arrays are used from index 1. Slots beyond n keep what they held, but within n
        // the weights are set back to 1, which undoes changes made earlier in a test.
        Graph.Count = static_cast<uint16_t>(n);
        for (int i = 1; i <= n; ++i) {
            Graph.X[i] = i;
            Graph.Y[i] = i;
            Graph.C[i] = 1;
        }
        Graph.XMin = 1;
        Graph.XMax = n;
        Graph.YMin = 0;
        Graph.YMax = n;
        Graph.XCalibrations = 5;
        Graph.YCalibrations = 2;
    }
    QRgb Pixel(int x, int y) { return Box.Canvas().pixel(x, y); }
    QRgb Face() { return Box.palette().color(QPalette::Button).rgb(); }
    QFontMetrics Metrics(int pointSize = 0)
    {
        // Measured against the canvas, so that widths match the text painted on it; size 0 keeps
        // the font of the box.
        QFont font = Box.font();
        if (pointSize)
            font.setPointSize(pointSize);
        return QFontMetrics(font, &Box.Canvas());
    }
    // The topmost row of a column, below the top of the plot, whose pixel is
    // a point's colour.
    int TopOfPointAt(int x)
    {
        // The scan starts below the frame's top row and returns -1 when the column holds no point.
        for (int y = Graph.Y0 + 1; y < Box.height(); ++y)
            if (Pixel(x, y) == Navy || Pixel(x, y) == Blue)
                return y;
        return -1;
    }

    // Members are destroyed in reverse order, so Graph goes first, while the box it points to
    // still exists.
    TRecordingSink Sink;
    TPaintBox Box;
    TGraph Graph;
};

TEST_F(GraphTest, PointCountWidensShortRangesAndCondensesLongOnes)
{
    struct Case {
        int first, last;
        int expectFirst, expectLast, count;
        double perPixel;
    };
    // A graph has at least three points. 5..5 grows to the left into 3..5, but 1..2 has no room
    // there and becomes 1..3. The 1000 positions are squeezed into 435 pixels, 999 steps over 434
    // intervals.
    const Case cases[] = {
        {5, 5, 3, 5, 3, 1},
        {1, 2, 1, 3, 3, 1},
        {1, 1000, 1, 1000, 435, 999.0 / 434},
    };
    UseSeries(1000);
    for (const Case &c : cases) {
        Graph.SetUpXYArrays(c.first, c.last);
        EXPECT_EQ(Graph.FirstPoint, c.expectFirst) << c.first;
        EXPECT_EQ(Graph.LastPoint, c.expectLast) << c.first;
        EXPECT_EQ(Graph.Count, c.count) << c.first;
        EXPECT_DOUBLE_EQ(Graph.DataPointsPerPixel, c.perPixel) << c.first;
        // However strongly the range is condensed, the first and last graph points stand for its
        // exact ends.
        EXPECT_EQ(Graph.GraphPoint2DataPoint(1), c.expectFirst);
        EXPECT_EQ(Graph.GraphPoint2DataPoint(Graph.Count), c.expectLast);
    }
    EXPECT_EQ(Graph.PixelWidth, 435);
    EXPECT_EQ(Graph.XMin, 1);
    EXPECT_EQ(Graph.XMax, 1000);
}

TEST_F(GraphTest, PixelWidthStaysWithinWhatThePointArraysHold)
{
    UseSeries(65000);
    Box.resize(3000, 300);
    Graph.SetUpXYArrays(1, 65000);
    // Without this limit a wide box would ask for more points than the arrays can hold.
    EXPECT_EQ(Graph.PixelWidth, GraphPointCapacity);
    EXPECT_EQ(Graph.Count, GraphPointCapacity);
    EXPECT_EQ(Graph.GraphPoint2DataPoint(Graph.Count), 65000);

    Box.resize(1, 300);
    Graph.SetUpXYArrays(1, 65000);
    // The lower limit of 3 keeps the division sound: 64999 steps are spread over 2 intervals,
    // never over 0.
    EXPECT_EQ(Graph.PixelWidth, 3);
    EXPECT_EQ(Graph.Count, 3);
    EXPECT_DOUBLE_EQ(Graph.DataPointsPerPixel, 64999.0 / 2);
}

TEST_F(GraphTest, OnePointTakesTheMeanOrTheMaximumOfItsWindow)
{
    UseQueue({-5, -3, -7, 0, 0, 0, 400, 200});
    Graph.DataPointsPerPixel = 2; // window of the position and one either side
    Graph.PickMax = true;
    Graph.SetGraphPointAvg(1, 2, 1, 8);
    // With values -5, -3 and -7 a maximum that started from 0 would give 0, so it has to start
    // from the data.
    EXPECT_EQ(Graph.Y[1], -3);
    EXPECT_EQ(Graph.C[1], 2);
    Graph.SetGraphPointAvg(2, 5, 1, 8);
    EXPECT_EQ(Graph.Y[2], 0);
    EXPECT_EQ(Graph.C[2], 1);

    Graph.PickMax = false;
    DataDivisor() = 100;
    Graph.SetGraphPointAvg(3, 7, 1, 8); // (0 + 400 + 200) / 3 / 100
    EXPECT_DOUBLE_EQ(Graph.Y[3], 2);
    EXPECT_EQ(Graph.X[3], 7);
    // Position 0 is before the first item, so the point becomes 0 with weight 1. The -5 at
    // position 1, one step away, does not enter.
    Graph.SetGraphPointAvg(4, 0, -1, 8);
    EXPECT_EQ(Graph.Y[4], 0);
    EXPECT_EQ(Graph.C[4], 1);

    // The 9 is a marker: positions 19 to 21 share nothing with 1 to 8, so the point must keep its
    // old value.
    Graph.Y[5] = 9;
    Graph.SetGraphPointAvg(5, 20, 1, 8); // window outside the range
    EXPECT_EQ(Graph.Y[5], 9);
}

TEST_F(GraphTest, NarrowingTrimsZerosAndAnAllZeroRangeIsWidenedAgain)
{
    UseQueue({0, 0, 5, 0, 7, 0, 0});
    int first = 1, last = 7;
    // Only the zeros at the ends are cut; the one at position 4, between 5 and 7, stays.
    Graph.NarrowToNonZero(first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 5);

    first = 6;
    last = 7;
    // With nothing but zeros the first position runs past the last, giving 8 and 7. SetUpXYArrays
    // must accept such an empty range, and makes it 5..7.
    Graph.NarrowToNonZero(first, last);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(last, 7);
    Graph.SetUpXYArrays(first, last);
    EXPECT_EQ(Graph.Count, 3);
    EXPECT_EQ(Graph.FirstPoint, 5);
    EXPECT_EQ(Graph.LastPoint, 7);
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(GraphTest, SmoothingFeedsEachSmoothedValueIntoTheNextInMemory)
{
    UseQueue({0, 10, 0});
    Graph.SetUpXYArrays(1, 3);
    // Each value becomes a third of the sum of itself and its neighbours, in whole numbers: 10/3
    // gives 3, then (3 + 10 + 0)/3 gives 4, then (4 + 0)/3 gives 1. The queue itself is
    // overwritten, so the original values are gone.
    Graph.SmoothGraph();
    EXPECT_EQ(Graph.DataQueue->GetItem(1), 3);
    EXPECT_EQ(Graph.DataQueue->GetItem(2), 4);
    EXPECT_EQ(Graph.DataQueue->GetItem(3), 1);
    // The point array is refreshed along with the queue.
    EXPECT_EQ(Graph.Y[2], 4);

    Graph.ReworkGraphX(1, 2);
    EXPECT_EQ(Graph.FirstPoint, 1);
    EXPECT_EQ(Graph.LastPoint, 3);
}

TEST_F(GraphTest, AxesRoundOutwardAndReportWhatCannotBeCalibrated)
{
    double min = 0, max = 7.3;
    uint16_t ticks = 0;
    // Steps of 0.5 carry 7.3 up to 7.5, which makes 15 intervals and 16 ticks, both ends included.
    MinMax2Calibrations(min, max, ticks);
    EXPECT_DOUBLE_EQ(min, 0);
    EXPECT_DOUBLE_EQ(max, 7.5);
    EXPECT_EQ(ticks, 16);

    max = 10;
    // A maximum that already lies on a tick still gains one step: 10 becomes 11, with 12 ticks
    // from 0.
    Max2Calibrations(max, ticks);
    EXPECT_DOUBLE_EQ(max, 11);
    EXPECT_EQ(ticks, 12);
    EXPECT_TRUE(Sink.Lines.isEmpty());

    // A negative maximum cannot be scaled from 0. The tick count is still set, to 11, and a single
    // message is sent.
    max = -4;
    Max2Calibrations(max, ticks);
    EXPECT_EQ(ticks, 11);
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_EQ(Sink.Lines[0].text, "Cannot compute graph calibrations");
}

TEST_F(GraphTest, PaintFillsThePlotRectangleInsideTheButtonFace)
{
    Graph.Paint();
    EXPECT_EQ(Graph.X0, 50);
    EXPECT_EQ(Graph.Y0, 24);
    // XEnd is one past the frame: the right border is drawn at 484, and 485 already shows the
    // button face. X0, by contrast, is the column of the left border itself.
    EXPECT_EQ(Graph.XEnd, 485);
    EXPECT_EQ(Graph.YEnd, 267);
    EXPECT_EQ(Pixel(200, 150), GraphPlotColor);
    EXPECT_EQ(Pixel(50, 150), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(484, 150), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(485, 150), Face());
    EXPECT_EQ(Pixel(49, 150), Face());
    EXPECT_EQ(Pixel(200, 23), Face());
    EXPECT_EQ(Pixel(200, 290), Face());

    // A pixel column's position in the queue, over the painted plot.
    Graph.FirstPoint = 101;
    Graph.LastPoint = 1000;
    // The values agree with 101 + (pixel - 1) * 900 / 435, rounded: pixel 100 gives 305.8, so 306.
    // Pixel 436 gives 1001, one past the last point, so the result is not held within the range.
    const std::pair<int, int> columns[] = {{1, 101}, {100, 306}, {218, 550}, {436, 1001}};
    for (const auto &[pixel, point] : columns)
        EXPECT_EQ(Graph.Pixel2DataPoint(pixel), point) << pixel;
}

TEST_F(GraphTest, PointsGrowWithTheirWeightAndSmallOnesStayAboveTheAxis)
{
    struct Case {
        double weight;
        int radius;
    };
    // The radius never falls below 2 nor rises above 20, however extreme the weight.
    for (const Case c : {Case{300, 10}, Case{1, 2}, Case{0, 2}, Case{1e9, 20}, Case{30, 2}, Case{50, 3}})
        EXPECT_EQ(Graph.PointRadius(c.weight), c.radius) << c.weight;

    // Weight 1 on the axis is drawn one pixel higher than the same point
    // elsewhere sits above its centre; weight 300 is not moved.
    DirectPoints(3);
    Graph.Y[1] = 0;      // on YEnd
    Graph.Y[2] = 1.5;    // inside
    Graph.C[3] = 300;    // radius 10
    Graph.Y[3] = 0;
    Graph.Paint();
    const int x2 = Graph.PointPixelX(2), x3 = Graph.PointPixelX(3);
    ASSERT_EQ(Graph.PointPixelX(1), Graph.X0);
    // The point at 1.5 is clear of the axis and not moved, so it shows how far a radius-2 point
    // reaches above its centre. The other two are measured against that.
    const int reach = Graph.ValuePixelY(1.5) - TopOfPointAt(x2); // radius 2 and its outline
    EXPECT_EQ(TopOfPointAt(Graph.X0), Graph.YEnd - 1 - reach);
    // Radius 10 reaches 8 pixels further up than radius 2, with no extra pixel for a shift.
    EXPECT_EQ(TopOfPointAt(x3), Graph.YEnd - reach - 8);
}

TEST_F(GraphTest, XLabelsAlternateBlueAndBlackAndOverlappingOnesAreSkipped)
{
    DirectPoints(20);
    // Four-digit labels are needed for the collision: 20 points stand only about 23 pixels apart.
    for (int i = 1; i <= 20; ++i)
        Graph.X[i] = 1000 + i;
    Graph.XCalibrations = 20;
    Graph.Paint();
    ASSERT_EQ(Graph.XStep, 1);
    const QFontMetrics fm = Metrics();
    const int w = fm.horizontalAdvance(QStringLiteral("1001"));
    // A label is centred on its point. The second must begin no more than 8 pixels after the end
    // of the first, and the third must begin beyond that, for the middle one alone to be dropped.
    const int right1 = Graph.PointPixelX(1) - w / 2 + w;
    const int left2 = Graph.PointPixelX(2) - w / 2;
    const int left3 = Graph.PointPixelX(3) - w / 2;
    ASSERT_LE(left2, right1 + 8) << "the second label must collide for this test";
    ASSERT_GT(left3, right1 + 8);
    const int top = Graph.YEnd + 14;
    // Text is smoothed: pixels are classed as blue ink or black ink.
    auto colours = [&](int from, int to) {
        QSet<QRgb> found;
        for (int x = from; x <= to; ++x)
            for (int y = top; y < top + fm.height(); ++y) {
                const QColor c = QColor::fromRgb(Pixel(x, y));
                if (c.rgb() == Face())
                    continue;
                if (c.blue() > c.red() + 60)
                    found.insert(Blue);
                else if (c.red() < 110 && c.green() < 110 && c.blue() < 110)
                    found.insert(qRgb(0, 0, 0));
                else
                    found.insert(c.rgb());
            }
        return found;
    };
    EXPECT_TRUE(colours(Graph.PointPixelX(1) - w / 2, right1 - 1).contains(Blue));
    EXPECT_TRUE(colours(right1 + 1, left3 - 1).isEmpty()) << "label 2 skipped";
    // The colour follows the label's number, not the count of labels drawn: the third is blue
    // although the black second was left out.
    const QSet<QRgb> third = colours(left3, left3 + w - 1);
    EXPECT_TRUE(third.contains(Blue));
    EXPECT_FALSE(third.contains(qRgb(0, 0, 0)));

    // With room for every label, the second is black.
    DirectPoints(3);
    Graph.XCalibrations = 3;
    Graph.Paint();
    const int x2 = Graph.PointPixelX(2);
    // Three points spread over the same width leave each label free, and 10 pixels either side of
    // the point reach only its own.
    const QSet<QRgb> second = colours(x2 - 10, x2 + 10);
    EXPECT_TRUE(second.contains(qRgb(0, 0, 0)));
    EXPECT_FALSE(second.contains(Blue));
}

TEST_F(GraphTest, YLabelsGainDecimalsWhenTwoTicksWouldReadTheSame)
{
    DirectPoints(3);
    Graph.YMin = 1;
    // Every value from 1 to 1.004 reads 1.00 with two decimals, so a third is needed to tell the
    // ticks apart.
    Graph.YMax = 1.004;
    Graph.YCalibrations = 3;
    Graph.YDec = 2;
    Graph.Paint();
    EXPECT_EQ(Graph.YDec, 3);
    Graph.YMax = 3;
    Graph.Paint();
    // The raised number of decimals is stored in YDec and not taken back for a wider axis; a
    // caller who wants fewer must set it again.
    EXPECT_EQ(Graph.YDec, 3) << "the raise stays";

    Graph.YDec = 0;
    Graph.YMin = -1;
    Graph.YMax = 1;
    Graph.Paint();
    EXPECT_EQ(Graph.YDec, 2);
}

TEST_F(GraphTest, ApproximationCurvesBridgeMissingPointsAndCurveOneEndsOnTop)
{
    DirectPoints(5);
    for (TNumbers *apx : {&Graph.Apx1, &Graph.Apx2, &Graph.Apx3, &Graph.Apx4}) {
        // Each curve has values only at its two ends, both 2.5, so whatever is drawn between them
        // is the bridge over points 2 to 4.
        apx->fill(MissingApproxValue);
        (*apx)[1] = 2.5;
        (*apx)[5] = 2.5;
    }
    Graph.C.fill(0); // no points over the curves
    // All curves lie on the same line. Each case switches off the uppermost one left and so
    // uncovers the next, which shows the painting order 4, 3, 2, 1.
    struct Case {
        bool on[4];
        QRgb top;
    };
    const Case cases[] = {
        {{true, true, true, true}, qRgb(255, 255, 0)},
        {{false, true, true, true}, qRgb(128, 0, 128)},
        {{false, false, true, true}, qRgb(255, 0, 0)},
        {{false, false, false, true}, qRgb(0, 255, 0)},
    };
    for (const Case &c : cases) {
        Graph.approx1 = c.on[0];
        Graph.approx2 = c.on[1];
        Graph.approx3 = c.on[2];
        Graph.approx4 = c.on[3];
        Graph.Paint();
        // Probed 5 pixels beside point 3, where the curves have no value of their own.
        EXPECT_EQ(Pixel(Graph.PointPixelX(3) + 5, Graph.ValuePixelY(2.5)), c.top);
    }

    // This also restores the weights that were filled with 0 above.
    DirectPoints(3);
    Graph.C[3] = 2;
    TNumbers apx{};
    apx.fill(2);
    double dev = -1;
    Graph.ShowDeviation(apx, dev); // (1 + 0 + 2) / 4
    // The squared distances from 2 are 1, 0 and 1; with weights 1, 1 and 2 they sum to 3, which is
    // divided by the total weight 4 before the root.
    EXPECT_DOUBLE_EQ(dev, std::sqrt(0.75));
    apx[2] = MissingApproxValue;
    Graph.ShowDeviation(apx, dev);
    EXPECT_GT(dev, 1e7) << "a missing value counts like any other";
}

TEST_F(GraphTest, ReadOutNamesThePointUnderTheCursor)
{
    DirectPoints(11);
    for (int i = 1; i <= 11; ++i) {
        Graph.X[i] = i * 0.5;
        Graph.Y[i] = i * 1.234;
    }
    Graph.XDec = 1;
    Graph.Paint();
    const int x = Graph.PointPixelX(6), y = 100;
    // Point 6 has x 3 and y 7.404. X keeps the decimal set by XDec, while y is not padded: 7.404
    // reads 7.4, and 2.468 below reads 2.47.
    EXPECT_EQ(Graph.DataLabelText(x, y), "         3.0 : 7.4");
    EXPECT_EQ(Graph.DataLabelText(Graph.X0 - 1, y), "");
    EXPECT_EQ(Graph.DataLabelText(x, Graph.YEnd + 1), "");

    // QImage copies on write, so this snapshot keeps its pixels when the canvas is painted again.
    const QImage before = Box.Canvas();
    Graph.MouseMove(Qt::NoButton, Qt::NoModifier, 10, 10);
    EXPECT_EQ(Box.Canvas(), before) << "nothing changes outside the plot";
    Graph.MouseMove(Qt::NoButton, Qt::NoModifier, x, y);
    EXPECT_NE(Box.Canvas(), before);

    QLabel label;
    Graph.DataLabel = &label;
    // With a label attached, the read-out goes to it as text.
    Graph.MouseMove(Qt::NoButton, Qt::NoModifier, Graph.PointPixelX(2), y);
    EXPECT_EQ(label.text(), "         1.0 : 2.47");
}

TEST_F(GraphTest, DraggingShiftsTheRangeWithinTheQueue)
{
    UseSeries(100);
    Graph.SetUpXYArrays(21, 60);
    Graph.Paint();
    ASSERT_EQ(Graph.Count, 40);
    struct Case {
        int by; // pixels moved to the right
        int first, last, scroll;
    };
    // The scroll shift is counted in points of the new view.
    const Case cases[] = {
        {-109, 31, 70, 10},  // to the left: later data
        {300, 1, 32, -22},   // to the right, held at position 1
        {-600, 76, 100, 34}, // held at the queue's end
    };
    for (const Case &c : cases) {
        // Every case starts from the same view, since the drag before it has changed the range.
        Graph.SetUpXYArrays(21, 60);
        Graph.Paint();
        int scroll = 0;
        const int from = 300;
        Graph.MouseDown(Qt::LeftButton, Qt::NoModifier, from, 100);
        Graph.MouseMove(Qt::LeftButton, Qt::NoModifier, from + c.by, 100);
        Graph.MouseUp(Qt::LeftButton, Qt::NoModifier, from + c.by, 100, scroll);
        EXPECT_EQ(Graph.FirstPoint, c.first) << c.by;
        EXPECT_EQ(Graph.LastPoint, c.last) << c.by;
        EXPECT_EQ(scroll, c.scroll) << c.by;
        // The picture held for dragging is released with the button.
        EXPECT_FALSE(Graph.DragImage.has_value());
    }
}

TEST_F(GraphTest, TheDragStripFollowsTheMouse)
{
    UseSeries(100);
    Graph.SetUpXYArrays(21, 60);
    Graph.Connect = true;
    Graph.Paint();
    // A deep copy of the picture before the drag, to compare the moved one with.
    const QImage before = Box.Canvas().copy();
    Graph.MouseDown(Qt::LeftButton, Qt::NoModifier, 200, 100);
    Graph.MouseMove(Qt::LeftButton, Qt::NoModifier, 230, 100);
    const int row = 150;
    // Starts right of the frame's left border and stops 30 pixels early, because what is pushed
    // past the right edge is cut off. The assertion ends the test at the first wrong pixel instead
    // of reporting hundreds.
    for (int x = Graph.X0 + 1; x < Graph.XEnd - 30; ++x)
        ASSERT_EQ(Box.Canvas().pixel(x + 30, row), before.pixel(x, row)) << x;
    EXPECT_EQ(Box.Canvas().pixel(Graph.X0 + 10, row), Face()) << "the uncovered strip";
}

TEST_F(GraphTest, MouseUpWithoutADragLeavesTheScrollPosition)
{
    UseSeries(100);
    Graph.SetUpXYArrays(21, 60);
    Graph.Paint();
    int scroll = 5;
    // No button was pressed before, so the release must change neither the range nor the caller's
    // scroll value.
    Graph.MouseUp(Qt::LeftButton, Qt::NoModifier, 100, 100, scroll);
    EXPECT_EQ(scroll, 5);
    EXPECT_EQ(Graph.FirstPoint, 21);
    EXPECT_EQ(Graph.LastPoint, 60);
}

TEST_F(GraphTest, CtrlDragZoomsByTheDirectionOfTheRelease)
{
    // Some expected values are codes. A first or last of 0 stands for the pressed position. A yMax
    // of 0 also stands for the pressed position, -1 for the pressed height rounded by
    // Max2Calibrations, and 66 for 66 rounded the same way.
    struct Case {
        const char *name;
        int pressX, pressY, dx, dy;
        int first, last;
        double yMax;
    };
    // Graph points 1..40 over positions 21..60 (values 21..60, YMax 60).
    const Case cases[] = {
        {"left", 200, 100, -50, 10, 0, 60, 60},
        {"right", 200, 100, 50, -10, 21, 0, 0},
        {"up", 200, 100, 5, -60, 21, 60, -1},
        {"down", 200, 100, 5, 60, 21, 60, 66},
        {"outside", 20, 100, -50, 0, 21, 60, 60},
    };
    for (const Case &c : cases) {
        UseSeries(100);
        Graph.SetUpXYArrays(21, 60);
        Graph.Paint();
        double xg, yg, xp, yp, xv, yv;
        // Read before the drag, because the zoom changes the scale that these figures are based
        // on.
        Graph.GetMouseData(c.pressX, c.pressY, xg, yg, xp, yp, xv, yv);
        const int pressed = Graph.GraphPoint2DataPoint(static_cast<int>(xg));
        int scroll = 0;
        Graph.MouseDown(Qt::LeftButton, Qt::ControlModifier, c.pressX, c.pressY);
        Graph.MouseUp(Qt::LeftButton, Qt::ControlModifier, c.pressX + c.dx, c.pressY + c.dy, scroll);
        EXPECT_EQ(Graph.FirstPoint, c.first ? c.first : pressed) << c.name;
        EXPECT_EQ(Graph.LastPoint, c.last ? c.last : pressed) << c.name;
        double yMax = c.yMax;
        uint16_t ticks;
        if (yMax == 0) {
            // Values equal positions, so after a drag to the right the largest value left is the
            // pressed position.
            yMax = pressed;
        } else if (yMax < 0) {
            yMax = yp;
            Max2Calibrations(yMax, ticks);
        } else if (yMax == 66) {
            Max2Calibrations(yMax, ticks);
        }
        EXPECT_DOUBLE_EQ(Graph.YMax, yMax) << c.name;
        EXPECT_FALSE(Graph.DragImage.has_value()) << c.name;
    }
}

TEST_F(GraphTest, ZoomingAboutAPointMovesTheEndsByTheirShare)
{
    UseSeries(100);
    Graph.SetUpXYArrays(1, 20);
    Graph.Paint();
    // The zoom point is the left end, so that end stays and the right one takes the whole step: a
    // tenth of 20 is 2, giving 18.
    Graph.ZoomInAt(1, 0.1);
    EXPECT_EQ(Graph.FirstPoint, 1);
    EXPECT_EQ(Graph.LastPoint, 18);

    // A wheel notch outside the plot zooms about point 0: the left end stays.
    Graph.SetUpXYArrays(11, 30);
    Graph.Paint();
    // The position is expected in screen coordinates, like that of the cursor, hence the mapping.
    Graph.ZoomInAtPixel(Box.mapToGlobal(QPoint(5, 5)), 0.03);
    EXPECT_EQ(Graph.FirstPoint, 11);
    EXPECT_EQ(Graph.LastPoint, 29);

    // Out again: a step too small to move an end still moves both.
    Graph.SetUpXYArrays(11, 30);
    // One percent of 20 points, shared by both ends, is a fraction of a point. Without a least
    // step of 1 repeated small notches would never move the view.
    Graph.ZoomInAt(10, -0.01);
    EXPECT_EQ(Graph.FirstPoint, 10);
    EXPECT_EQ(Graph.LastPoint, 31);
}

TEST_F(GraphTest, TheVerticalMarkerIsDrawnOnlyForFractionsUpToOne)
{
    const int row = 150;
    struct Case {
        double at;
        bool drawn;
    };
    // The marker's place is a fraction of the plot's width; 0 means none, not the left edge.
    for (const Case c : {Case{1, true}, Case{0.5, true}, Case{0, false}, Case{1.5, false}}) {
        Graph.VertLine = c.at;
        Graph.Paint();
        bool navy = false;
        // The whole row is searched. No points have been loaded, so any navy found in it belongs
        // to the marker.
        for (int x = 0; x < Box.width(); ++x)
            navy = navy || Pixel(x, row) == Navy;
        EXPECT_EQ(navy, c.drawn) << c.at;
        // At fraction 1 the marker stands on XEnd, just right of the frame's border.
        if (c.at == 1)
            EXPECT_EQ(Pixel(Graph.XEnd, row), Navy);
    }
}

TEST_F(GraphTest, OnePointIsDrawnAtTheLeftEdgeAndANarrowPlotIgnoresTheMouse)
{
    // With one point XMin and XMax are equal, so there is no span to place it in and it goes to
    // the left edge.
    DirectPoints(1);
    Graph.C[1] = 300;
    Graph.YMax = 2;
    Graph.Paint();
    EXPECT_EQ(Graph.PointPixelX(1), Graph.X0);
    // Weight 300 gives radius 10, so 3 pixels from the centre lies in the blue inside, clear of
    // the outline.
    EXPECT_EQ(Pixel(Graph.X0 + 3, Graph.ValuePixelY(1)), Blue);

    UseSeries(100);
    // A box one pixel wide has no plot to drag. Press, move and release must pass without creating
    // a drag picture or touching scroll and range.
    Box.resize(1, 300);
    Graph.SetUpXYArrays(1, 50);
    Graph.Paint();
    int scroll = 0;
    Graph.MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 100);
    Graph.MouseMove(Qt::LeftButton, Qt::NoModifier, 1, 100);
    Graph.MouseUp(Qt::LeftButton, Qt::NoModifier, 1, 100, scroll);
    EXPECT_FALSE(Graph.DragImage.has_value());
    EXPECT_EQ(scroll, 0);
    EXPECT_EQ(Graph.FirstPoint, 1);
}

} // namespace
