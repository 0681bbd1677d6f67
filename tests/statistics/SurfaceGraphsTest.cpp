// The fixed-view surface of a 20 x 20 grid and the rotatable matrix painter.
#include "core/Messages.h"
#include "memory/SchedulerMetrics.h"
#include "memory/analysis/Approximation.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/graphs/Graph3D.h"
#include "statistics/graphs/Graph4D.h"
#include "statistics/graphs/GraphCanvas.h"
#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

namespace {

// Paints the two surface graphs into boxes of fixed size and checks both the numbers behind the
// picture and the pixels themselves. The 3D graph rescales its grid in place and projects it into
// a fixed frame, so its tests fill the grid, paint, and read back. The 4D graph needs its counts
// set, its arrays allocated and its value range found before anything is projected, an order that
// the Grid helper and the tests keep.
class Graph3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame coordinates expected below hold only for this size.
        Box.resize(500, 300);
        Graph.PaintBox = &Box;
    }
    // Indices run from 1 to 20, as in the graph's own array.
    void Fill(double (*value)(int i, int j))
    {
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j)
                Graph.Arr[i][j] = value(i, j);
    }
    QRgb Pixel(int x, int y) { return Box.Canvas().pixel(x, y); }
    // A pixel inside cell (10, 10) of the floor, off its outlines.
    QRgb FloorCentre()
    {
        // Point 10 lies at 9/19 and point 11 at 10/19. A quarter of the way between them avoids
        // both the cell outlines and the midpoint at 9.5/19 where its quarters meet.
        const double c = 9.25 / 19;
        return Pixel(Graph.ScreenX(c, 0, c), Graph.ScreenY(c, 0, c));
    }

    TPaintBox Box;
    TGraph3D Graph;
};

TEST_F(Graph3DTest, TheUnitBoxFillsTheFrame)
{
    Graph.Paint();
    EXPECT_EQ(Graph.X0, 65);
    EXPECT_EQ(Graph.Y0, 18);
    EXPECT_EQ(Graph.XEnd, 485);
    EXPECT_EQ(Graph.YEnd, 267);
    EXPECT_EQ(Graph.a0, 174);
    EXPECT_EQ(Graph.b0, 146);
    // The origin lies inside the frame at (65 + 174, 18 + 146) = (239, 164). From there x runs to
    // the right edge, y up to the top, and z towards the lower left corner.
    EXPECT_EQ(Graph.ScreenX(0, 0, 0), Graph.X0 + Graph.a0);
    EXPECT_EQ(Graph.ScreenY(0, 0, 0), Graph.Y0 + Graph.b0);
    EXPECT_EQ(Graph.ScreenX(1, 0, 0), Graph.XEnd);
    EXPECT_EQ(Graph.ScreenY(0, 1, 0), Graph.Y0);
    // The slanted axis is rounded to whole pixels, so one pixel of difference is allowed.
    EXPECT_NEAR(Graph.ScreenX(0, 0, 1), Graph.X0, 1);
    EXPECT_NEAR(Graph.ScreenY(0, 0, 1), Graph.YEnd, 1);
    // Just inside the frame the background is cyan; just outside, the box keeps its button colour.
    EXPECT_EQ(Pixel(Graph.X0 + 3, Graph.Y0 + 3), qRgb(0, 255, 255));
    EXPECT_EQ(Pixel(Graph.X0 - 3, Graph.Y0 + 3), Box.palette().color(QPalette::Button).rgb());
}

// Equal values leave a range of zero, which must not be divided by: every point becomes 0, the
// green end of the scale.
TEST_F(Graph3DTest, EqualValuesGiveAUniformlyGreenFloor)
{
    for (bool high : {false, true}) {
        // Filled again for each resolution because painting has already replaced the values with
        // their scaled ones.
        Fill([](int, int) { return 7.0; });
        Graph.HighRes = high;
        Graph.Paint();
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j)
                ASSERT_EQ(Graph.Arr[i][j], 0);
        EXPECT_EQ(FloorCentre(), qRgb(0, 255, 0)) << high;
    }
}

// The search for the least value starts at 10000 and for the greatest at 0, so values wholly
// beyond either start do not span the full scale. For -400 to -1 the greatest stays 0 and the top
// is (-1 + 400) / 400; for 10001 to 10400 the least stays 10000 and the bottom is 1/400.
TEST_F(Graph3DTest, RescalingRunsFromTheLeastOf10000ToTheGreatestOfZero)
{
    struct Case {
        const char *name;
        double (*value)(int, int);
        double least, greatest;
    };
    const Case cases[] = {
        {"spread", [](int i, int j) { return double((i - 1) * 20 + j); }, 0, 1},
        {"negative", [](int i, int j) { return -double((i - 1) * 20 + j); }, 0, 399.0 / 400},
        {"above 10000", [](int i, int j) { return 10000.0 + (i - 1) * 20 + j; }, 1.0 / 400, 1},
    };
    for (const Case &c : cases) {
        Fill(c.value);
        Graph.ScaleValues();
        // Both starts lie outside 0 to 1, so the first point replaces them.
        double least = 2, greatest = -1;
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) {
                least = std::min(least, Graph.Arr[i][j]);
                greatest = std::max(greatest, Graph.Arr[i][j]);
            }
        EXPECT_DOUBLE_EQ(least, c.least) << c.name;
        EXPECT_DOUBLE_EQ(greatest, c.greatest) << c.name;
    }
    EXPECT_EQ(TGraph3D::SurfaceColor(1), QColor(255, 0, 40));
    EXPECT_EQ(TGraph3D::SurfaceColor(0), QColor(0, 255, 0));
    // Red rises and green falls with the value while blue climbs only to 40, so the middle gives
    // 127.5, rounded to 128, and 20.
    EXPECT_EQ(TGraph3D::SurfaceColor(0.5), QColor(128, 128, 20));
}

// Painting changes the label itself, so a repaint must not add the mark again. Thirty characters
// plus the seven of the mark make 37, and the cut at 35 removes the last two; painting once more
// leaves that text as it is.
TEST_F(Graph3DTest, TheTitleGetsItsMarkOnceAndIsCutAt35)
{
    Graph.YLabel = QStringLiteral("Recall");
    Graph.Paint();
    Graph.Paint();
    EXPECT_EQ(Graph.YLabel, "Recall [%Max]");

    Graph.YLabel = QStringLiteral("123456789012345678901234567890");
    Graph.Paint();
    EXPECT_EQ(Graph.YLabel, "123456789012345678901234567890 [%Ma");
    Graph.Paint();
    EXPECT_EQ(Graph.YLabel, "123456789012345678901234567890 [%Ma");
}

// With a single peak of 1 at (10, 10), the quarter at that corner reaches 1. The quarter at the
// opposite corner touches the peak only through the centre, whose height is 0.5, halfway between 1
// and 0 and not the 0.25 that a mean of all four corners would give.
TEST_F(Graph3DTest, AQuarterTakesTheHighestOfItsCornerMidpointsAndCentre)
{
    Graph.Arr[10][10] = 1;
    const TGraph3D::TQuarter near = Graph.Quarter(10, 10, 10, 10);
    EXPECT_EQ(near.Top, 1);
    const TGraph3D::TQuarter far = Graph.Quarter(10, 10, 11, 11);
    EXPECT_EQ(far.Top, 0.5);
    // The points run from the corner to one edge midpoint, then the centre, then the other edge
    // midpoint, which goes round the quarter in order.
    EXPECT_DOUBLE_EQ(far.Points[0].x, 10.0 / 19);
    EXPECT_DOUBLE_EQ(far.Points[1].x, 9.5 / 19);
    EXPECT_DOUBLE_EQ(far.Points[1].z, 10.0 / 19);
    EXPECT_DOUBLE_EQ(far.Points[2].y, 0.5);
    EXPECT_DOUBLE_EQ(far.Points[3].z, 9.5 / 19);
    EXPECT_EQ(Graph.Quarter(10, 10, 11, 10).Top, 0.5);
}

// Catches messages in a sink and prepares an initialized graph on a square box of 400 pixels, the
// height used in the projection checks.
class Graph4DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageSink(&Sink);
        Box.resize(400, 400);
        Graph.InitGraph();
        Graph.PaintBox = &Box;
    }
    // The sink is a member of this fixture, so it is detached before it is destroyed.
    void TearDown() override { SetMessageSink(nullptr); }
    // A grid of n x n points in d slices, every point with the given cases.
    void Grid(int d, int n, int cases)
    {
        // The counts must be set first, since AllocateArray sizes the arrays from them.
        Graph.CountD = d;
        Graph.CountX = Graph.CountZ = n;
        Graph.AllocateArray();
        for (auto &slice : Graph.ArrCases)
            for (auto &row : slice)
                std::fill(row.begin(), row.end(), cases);
    }

    TRecordingSink Sink;
    TPaintBox Box;
    TGraph4D Graph;
};

// Both projected coordinates are held within 5000 of zero, so an extreme value cannot overflow the
// later conversion to pixels. At a right angle a unit of depth moves the point one unit to the
// left.
TEST_F(Graph4DTest, ProjectionIsHeldInsideThePlane)
{
    double A, B;
    Graph.Project(-1e9, 1e9, 0, A, B);
    EXPECT_EQ(A, -5000);
    EXPECT_EQ(B, 5000);
    Graph.alpha = 90 / DegreesPerRadian;
    Graph.Project(0, 0, 1, A, B);
    EXPECT_NEAR(A, -1, 1e-9);

    Grid(1, 5, 1);
    // The value range comes before the frame, and the frame before any call of ToScreen, as each
    // step uses the results of the one before.
    Graph.SetValueRange();
    Graph.alpha = 0;
    Graph.ComputeFrame();
    const QPoint corner = Graph.ToScreen(Graph.NormalX(0), 0, 0);
    EXPECT_EQ(corner.x(), 0);
    // The value is clamped to 5000 before scaling, and the result is taken from 400 because pixels
    // count downwards.
    EXPECT_EQ(Graph.ToScreen(0, 1e9, 0).y(), 400 - PixelRound((5000 - Graph.BMin) / Graph.BSpan * 400));
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(Graph4DTest, QuadrantsFollowWholeRightAnglesAndAFullTurnStartsAgain)
{
    struct Case {
        int degrees, quadrant;
    };
    // The angles at and just before a whole right angle are the delicate ones: 90 must already
    // count as quadrant 1 after the conversion to radians, and 360 must wrap to 0 instead of
    // giving 4.
    for (const Case c : {Case{0, 0}, Case{45, 0}, Case{90, 1}, Case{180, 2}, Case{270, 3}, Case{359, 3}, Case{360, 0}})
        EXPECT_EQ(TGraph4D::Quadrant(c.degrees / DegreesPerRadian), c.quadrant) << c.degrees;
}

// Later cells paint over earlier ones, so the order has to start with the cells farthest from the
// viewer, and it changes with each quarter turn. Axes in Before are covered by the surface; those
// in After lie on top of it.
TEST_F(Graph4DTest, CellsAreDrawnBackToFrontWithTheAxesAroundThem)
{
    using O = TGraph4D;
    struct Case {
        int quadrant;
        std::vector<QPoint> cells; // (x, z)
        int before, after;
    };
    const Case cases[] = {
        {0, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, O::axX | O::axZ | O::axValue, 0},
        {1, {{1, 2}, {1, 1}, {2, 2}, {2, 1}}, O::axZ, O::axX | O::axValue},
        {2, {{2, 2}, {1, 2}, {2, 1}, {1, 1}}, 0, O::axX | O::axZ | O::axValue},
        {3, {{2, 1}, {2, 2}, {1, 1}, {1, 2}}, O::axX | O::axZ | O::axValue, 0},
    };
    for (const Case &c : cases) {
        // Three points along each side make two cells, numbered from 1, so every order lists four
        // cells.
        const TGraph4D::TPaintOrder order = TGraph4D::PaintingOrder(c.quadrant, 3, 3);
        EXPECT_EQ(order.Cells, c.cells) << c.quadrant;
        EXPECT_EQ(order.Before, c.before) << c.quadrant;
        EXPECT_EQ(order.After, c.after) << c.quadrant;
    }
}

TEST_F(Graph4DTest, TheValueRangeCoversEverySliceWithEnoughCases)
{
    Grid(2, 3, 10);
    Graph.Arr[0][1][1] = 2;
    Graph.Arr[1][2][2] = 7.3;
    Graph.Arr[1][0][0] = -50;
    // This point holds the lowest value of all, -50, but its single case is under the minimum of
    // 5, so the range starts at 0.
    Graph.ArrCases[1][0][0] = 1; // too few
    Graph.MinCases = 5;
    Graph.TheDiff = 1;
    Graph.SetValueRange();
    EXPECT_DOUBLE_EQ(Graph.YMin, 0);
    // The greatest value, 7.3, is raised to the next multiple of the step. From 0 to 7.5 in steps
    // of 0.5 there are 16 marks, counting both ends.
    EXPECT_DOUBLE_EQ(Graph.YMax, 7.5);
    EXPECT_EQ(Graph.YCalibrations, 16);
    EXPECT_DOUBLE_EQ(Graph.YStep, 0.5);

    // With no point left to measure, the range falls back to a fixed one.
    Graph.MinCases = 100; // none qualifies
    Graph.SetValueRange();
    EXPECT_DOUBLE_EQ(Graph.YMin, -1000);
    EXPECT_DOUBLE_EQ(Graph.YMax, 1000);

    Grid(1, 3, 10);
    for (auto &row : Graph.Arr[0])
        std::fill(row.begin(), row.end(), 5.0);
    Graph.MinCases = 0;
    Graph.SetValueRange();
    EXPECT_DOUBLE_EQ(Graph.YMin, 5);
    // Equal values still get a range of 0.1, so scaling by the height never divides by zero.
    EXPECT_NEAR(Graph.YMax, 5.1, 1e-9);
}

TEST_F(Graph4DTest, ACellNeedsCasesAtAllFourCornersAndTheOverlayDrawsEveryCell)
{
    struct Radius {
        int cases, radius;
    };
    // The radius grows by less and less as the cases multiply and stops at 13, which keeps
    // well-documented points from hiding the graph.
    for (const Radius r : {Radius{0, 0}, Radius{1, 2}, Radius{10, 7}, Radius{100, 13}, Radius{100000, 13}})
        EXPECT_EQ(TGraph4D::CircleRadius(r.cases), r.radius) << r.cases;

    Grid(1, 3, 10);
    Graph.MinCases = 5;
    // The array is indexed by slice, z and x from 0, while cells are numbered from 1.
    Graph.ArrCases[0][0][1] = 1; // the point (x 2, z 1)
    struct Case {
        bool overlay;
        int x, z;
        int circle;
        bool data, approx;
    };
    // A circle depends on the cell's own point alone, and -1 means none; 10 cases give radius 7.
    // The data surface needs enough cases at all four corners, while the overlay replaces it and
    // ignores the cases.
    const Case cases[] = {
        {false, 1, 1, 7, false, false}, // its corner (2, 1) has too few cases
        {false, 2, 1, -1, false, false},
        {false, 1, 2, 7, true, false},
        {true, 2, 1, -1, false, true},
        {true, 1, 2, 7, false, true},
    };
    for (const Case &c : cases) {
        Graph.PaintApprox = c.overlay;
        // The overlay reads its heights from its own array, which must have the same shape as the
        // data.
        Graph.ApproxArr = Graph.Arr;
        const TGraph4D::TCellPlan plan = Graph.CellPlan(c.x, c.z);
        EXPECT_EQ(plan.Circle, c.circle) << c.overlay << c.x << c.z;
        EXPECT_EQ(plan.DataSurface, c.data) << c.overlay << c.x << c.z;
        EXPECT_EQ(plan.ApproxSurface, c.approx) << c.overlay << c.x << c.z;
    }
    // There is one slice, so the second has nothing to draw, not even the approximation.
    Graph.TheDiff = 2;
    EXPECT_EQ(Graph.CellPlan(1, 2).Circle, -1);
    EXPECT_FALSE(Graph.CellPlan(1, 2).ApproxSurface);
}

TEST_F(Graph4DTest, ASliceBeyondTheCountDrawsOnlyTheAxes)
{
    Grid(1, 4, 10);
    // Values rising with x spread the surface over many shades.
    for (auto &row : Graph.Arr[0])
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = double(x);
    Graph.alpha = 30 / DegreesPerRadian;
    Graph.beta = 20 / DegreesPerRadian;
    Graph.SetValueRange();
    auto cellColours = [&] {
        int count = 0;
        const QImage image = Box.Canvas();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Shades of the scale have no blue, and their red and green add up to about 255;
                // the margin allows for rounding. Requiring some green keeps the pure red of the
                // axes out of this count.
                if (c.blue() == 0 && c.green() > 0 && c.red() > 0 && c.red() + c.green() >= 250 &&
                    c.red() + c.green() <= 260)
                    ++count; // a shade of the data scale (red b, green 255 - b)
            }
        return count;
    };
    auto red = [&] {
        int count = 0;
        const QImage image = Box.Canvas();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 0, 0);
        return count;
    };
    Graph.Paint();
    EXPECT_GT(cellColours(), 100);
    Graph.TheDiff = 2;
    Graph.Paint();
    EXPECT_EQ(cellColours(), 0);
    EXPECT_GT(red(), 100) << "the base lines and the value axis";
}

TEST_F(Graph4DTest, ThePanelShowsTheSearchStateAndTheMetric)
{
    // The approximation state and the metric are shared by the whole program, so copies are kept
    // and put back at the end.
    const TApproximationState saved = Approximation();
    const double savedMetric = HeadlineMetric();
    TApproximationState &state = Approximation();
    state.CurrentDeviation = 1.23456789;
    state.BestDeviation = 0.5;
    state.ApproximationParameters = {1, 2.5, -3, 0.125};
    state.BestApproximationParameters = {1.1, 2, -3.25, 0};
    state.ApproximationAttempt = 7;
    HeadlineMetric() = 0.0123456;
    // Each panel line is expected with 20 trailing spaces.
    const QString pad(20, QLatin1Char(' '));
    const QStringList expected = {
        "Deviation=1.2345679" + pad, "Best=0.5" + pad, "A=1 (1.1)" + pad, "B=2.5 (2)" + pad,
        "C=-3 (-3.25)" + pad,        "D=0.125 (0)" + pad, "Attempt=7" + pad, "Metric=1.23456 pp" + pad,
    };
    // Figures appear with up to eight significant digits, so 1.23456789 becomes 1.2345679. The
    // metric is shown in percentage points: 0.0123456 * 100 gives 1.23456.
    EXPECT_EQ(TGraph4D::PanelLines(), expected);

    TPaintBox panel;
    panel.resize(300, 170);
    // A white start means that any other colour found afterwards was painted by the graph.
    panel.Canvas().fill(Qt::white);
    Graph.ParamsPaint = &panel;
    Grid(1, 3, 1);
    Graph.SetValueRange();
    Graph.Paint();
    // The eighth line covers the pixels from 140 to 160, so a painted pixel at 150 shows that the
    // last line was reached.
    EXPECT_NE(panel.Canvas().pixel(0, 150), qRgb(255, 255, 255)) << "eight lines of 20 pixels";
    Approximation() = saved;
    HeadlineMetric() = savedMetric;
}

} // namespace
