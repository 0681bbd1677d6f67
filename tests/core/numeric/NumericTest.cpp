/*
 * Checks the numeric helpers against values worked out by hand: limits and pointer steps first,
 * then mathematical and layout functions, then unit conversions. Table tests walk an array of
 * cases and add the input to the failure message, so that a failing row can be told from its
 * neighbours. Results that rounding may touch are mostly compared with a tolerance. The tests
 * share no state and do not depend on their order.
 */
#include "core/numeric/Numeric.h"

#include "platform/Exceptions.h"
#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

TEST(Bounds, MinMaxPreferTheSecondOnTies)
{
    EXPECT_EQ(MinInt(1, 2), 1);
    EXPECT_EQ(MinInt(2, 1), 1);
    EXPECT_EQ(MaxReal(1, 2), 2);
    EXPECT_EQ(MaxReal(2.5, -1), 2.5);
    // a tie gives B: visible with the signed zeros
    EXPECT_TRUE(std::signbit(MinInt(0.0, -0.0)));
    // The two zeros compare equal, so EXPECT_EQ could not tell which argument came back; the sign
    // bit can.
    EXPECT_FALSE(std::signbit(MaxReal(-0.0, 0.0)));
}

TEST(Bounds, SwapsExchange)
{
    long double p = 1, q = 3;
    SwapExtended(p, q);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(q, 1);
}

TEST(Bounds, ClampTable)
{
    const struct {
        int32_t v, min, max, result;
        bool changed;
    } cases[] = {
        {5, 0, 10, 5, false}, {-3, 0, 10, 0, true}, {12, 0, 10, 10, true}, {0, 0, 0, 0, false},
        // Min above Max ends at Max
        {5, 8, 3, 3, true},   {1, 8, 3, 3, true},
    };
    for (const auto &c : cases) {
        // ClampReal works on its argument in place and returns whether it changed it, so each row
        // needs a fresh copy. For 12 within 0 to 10, r ends at 10 and the result is true.
        double r = c.v;
        EXPECT_EQ(ClampReal(r, c.min, c.max), c.changed) << c.v;
        EXPECT_EQ(r, c.result) << c.v;
    }
}

TEST(Bounds, OffsetPointerRefusesToWrap)
{
    const char buffer[16] = {};
    EXPECT_EQ(OffsetPointer(buffer, 5), buffer + 5);
    EXPECT_EQ(OffsetPointer(buffer + 5, -5), buffer);
    // Two steps up from one below the largest address would wrap round to 0, and two steps down
    // from address 1 would wrap to the top.
    const auto top = reinterpret_cast<const void *>(std::numeric_limits<uintptr_t>::max() - 1);
    EXPECT_THROW(OffsetPointer(top, 2), ERangeError);
    EXPECT_THROW(OffsetPointer(reinterpret_cast<const void *>(uintptr_t(1)), -2), ERangeError);
}

TEST(Bounds, ZeroNegativeRealClearsAndReportsLargeNegatives)
{
    TMessageRecorder messages;
    TReal48 positive = TReal48::FromDouble(0.25);
    ZeroNegativeReal("AF", positive);
    EXPECT_EQ(positive.ToDouble(), 0.25);

    TReal48 tiny = TReal48::FromDouble(-1e-9);
    ZeroNegativeReal("AF", tiny);
    EXPECT_EQ(tiny, TReal48());
    EXPECT_EQ(messages.Shown(), 0);

    TReal48 negative = TReal48::FromDouble(-0.5);
    ZeroNegativeReal("Difficulty", negative);
    EXPECT_EQ(negative, TReal48());
    for (uint8_t byte : negative.Bytes())
        EXPECT_EQ(byte, 0);
    ASSERT_EQ(messages.Shown(), 1);
    EXPECT_EQ(messages.Last(), "Difficulty=-0.5000000000");
}

TEST(Bounds, BlocksDiffer)
{
    const char a[] = "abcdef", b[] = "abcxef";
    EXPECT_FALSE(BlocksDiffer(a, b, 3));
    EXPECT_TRUE(BlocksDiffer(a, b, 4));
    EXPECT_FALSE(BlocksDiffer(a, b, 0));
}

// --------------------------------------------------------------- functions

TEST(Functions, SafeExpClampsItsArgument)
{
    // Arguments are held within -38 and 38, which keeps the result finite: a plain exp(1e308)
    // would overflow to infinity.
    EXPECT_EQ(SafeExp(100), SafeExp(38));
    EXPECT_EQ(SafeExp(-100), SafeExp(-38));
    EXPECT_DOUBLE_EQ(SafeExp(1), std::numbers::e);
    EXPECT_TRUE(std::isfinite(SafeExp(1e308)));
}

TEST(Functions, LogAndArcSin)
{
    EXPECT_DOUBLE_EQ(Log2(8), 3);
    EXPECT_DOUBLE_EQ(Log2(0.5), -1);
    EXPECT_NEAR(SafeArcSin(0.5), std::numbers::pi / 6, 1e-12);
    EXPECT_NEAR(SafeArcSin(-1), -std::numbers::pi / 2, 1e-6);
    // A plain arcsine gives NaN above 1, so an argument that rounding has pushed slightly over
    // must still come out as pi / 2.
    EXPECT_NEAR(SafeArcSin(1.0000001), std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(SafeArcSin(0), 0);
}

TEST(Functions, DirectionAsFractionOfATurn)
{
    // x2 and y2 give a direction, scaled by 5 and added to the start (10, 20): the row -1, 1 aims
    // at (5, 25) and expects three eighths of a turn.
    const struct {
        int x2, y2;
        double fraction;
    } cases[] = {
        {1, 0, 0}, {0, 1, 0.25}, {-1, 0, 0.5}, {0, -1, 0.75}, {1, 1, 0.125}, {-1, 1, 0.375}, {-1, -1, 0.625},
        {1, -1, 0.875},
    };
    // straight up and down the root of the arcsine is held at 1e-7, which the
    // result shows in its eighth decimal
    for (const auto &c : cases)
        EXPECT_NEAR(DirectionAsFraction(10, 20, 10 + 5 * c.x2, 20 + 5 * c.y2), c.fraction, 1e-7)
            << c.x2 << "," << c.y2;
    EXPECT_EQ(DirectionAsFraction(3, 3, 3, 3), 0);
}

TEST(Functions, LinearMapGaussAndRatio)
{
    EXPECT_DOUBLE_EQ(LinearMap(5, 0, 10, 100, 200), 150);
    EXPECT_DOUBLE_EQ(LinearMap(20, 0, 10, 100, 200), 300); // not clamped
    EXPECT_DOUBLE_EQ(LinearMap(2, 0, 4, 10, 0), 5);
    EXPECT_DOUBLE_EQ(GaussDensity(true, 3, 2, 3), 1);
    EXPECT_DOUBLE_EQ(GaussDensity(true, 3, 2, 5), std::exp(-0.5));
    EXPECT_DOUBLE_EQ(GaussDensity(true, 5, 2, 3), GaussDensity(true, 3, 2, 5));
    EXPECT_DOUBLE_EQ(GaussDensity(false, 0, 2, 0), std::sqrt(2 * std::numbers::pi) / 2);
    // The first argument is the share taken: 3 / (3 + 1) = 0.75.
    EXPECT_DOUBLE_EQ(RatioBOverSum(3, 1), 0.75);
    EXPECT_DOUBLE_EQ(RatioBOverSum(1, 3), 0.25);
}

TEST(Functions, PointWithinPoints)
{
    const QPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointWithinPoints(5, 5, square, 4));
    EXPECT_TRUE(PointWithinPoints(10, 10, square, 4)); // a corner
    EXPECT_TRUE(PointWithinPoints(5, 0, square, 4));   // on an edge
    EXPECT_FALSE(PointWithinPoints(15, 5, square, 4));
    EXPECT_FALSE(PointWithinPoints(-1, -1, square, 4));
    const QPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(PointWithinPoints(2, 2, triangle, 3));
    EXPECT_FALSE(PointWithinPoints(8, 8, triangle, 3));
    // a segment: the points on it are inside, the others not
    const QPoint segment[] = {{0, 0}, {10, 10}};
    EXPECT_TRUE(PointWithinPoints(5, 5, segment, 2));
    EXPECT_FALSE(PointWithinPoints(5, 6, segment, 2));
    EXPECT_FALSE(PointWithinPoints(5, 5, std::span<const QPoint>(square, 1), 1));
    EXPECT_FALSE(PointWithinPoints(5, 5, square, 0));
    // the count never reaches past the points given
    EXPECT_TRUE(PointWithinPoints(5, 5, square, 9));
    // The point lies level with the corners (0, 5) and (15, 5), the case where a ray cast along
    // that row meets a corner and may be counted twice.
    const QPoint hexagon[] = {{0, 5}, {5, 0}, {10, 0}, {15, 5}, {10, 10}, {5, 10}};
    EXPECT_TRUE(PointWithinPoints(7, 5, hexagon, 6));
}

TEST(Functions, GridShapeTable)
{
    // The expected shapes fit columns = root of n rounded up and rows = n / columns rounded up: 10
    // gives 4 columns and 3 rows. Zero still gets one cell.
    const struct {
        int n;
        int16_t rows, cols;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 3}, {6, 2, 3}, {7, 3, 3}, {10, 3, 4},
                 {13, 4, 4}};
    for (const auto &c : cases) {
        int16_t rows = 0, cols = 0;
        GridShape(c.n, rows, cols);
        EXPECT_EQ(rows, c.rows) << c.n;
        EXPECT_EQ(cols, c.cols) << c.n;
    }
}

TEST(Functions, GridCellsFillColumnByColumn)
{
    // Cells are numbered from 1, down each column first. In 2 rows and 3 columns, cell 5 tops the
    // third column: 100 / 3 is 33, so left is 10 + 2 * 33 = 76 and the width 33 - 1 = 32. Zero
    // rows and columns count as one each.
    const struct {
        int index, rows, cols, left, top, width, height;
    } cases[] = {
        {1, 2, 2, 10, 20, 49, 24}, {2, 2, 2, 10, 45, 49, 24}, {3, 2, 2, 60, 20, 49, 24},
        {4, 2, 2, 60, 45, 49, 24}, {5, 2, 3, 76, 20, 32, 24}, {1, 0, 0, 10, 20, 99, 49},
    };
    for (const auto &c : cases) {
        int w = 0, h = 0, left = 0, top = 0;
        GridCells(c.index, c.rows, c.cols, w, h, left, top, 100, 50, 10, 20);
        EXPECT_EQ(left, c.left) << c.index;
        EXPECT_EQ(top, c.top) << c.index;
        EXPECT_EQ(w, c.width) << c.index;
        EXPECT_EQ(h, c.height) << c.index;
    }
    // The -1 start values show that a result of 0 was really written.
    int w = 0, h = 0, left = -1, top = -1;
    GridCells(3, 2, 2, w, h, left, top, 100, 50, 0, 0);
    EXPECT_EQ(left, 50);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(w, 49);
    EXPECT_EQ(h, 24);
}

// ------------------------------------------------------------- conversions

TEST(Conversions, UseTheProgramsFactors)
{
    // The factors are the program's own rounded ones, such as 0.91 metres to a yard, so exact
    // factors would fail here. A temperature difference takes no offset of 32: 18 degrees become
    // 10.
    const struct {
        double (*convert)(double);
        double x, metric;
    } cases[] = {
        {OuncesToGrams, 2, 56.7},         {PoundsToKilograms, 10, 4.53592}, {StonesToKilograms, 1, 6.350288},
        {InchesToCentimetres, 10, 25.4},  {FeetToMetres, 10, 3.048},        {YardsToMetres, 100, 91},
        {MilesToKilometres, 10, 16.09},   {KnotsToKmPerHour, 10, 18.5},     {PintsToLitres, 2, 0.94},
        {QuartsToLitres, 2, 1.9},         {GallonsToLitres, 2, 7.58},       {BarrelsToLitres, 2, 317.96},
        {BushelsToLitres, 2, 70.478},     {AcresToHectares, 10, 4.047},     {FahrenheitToCelsius, 212, 100},
        {FahrenheitToCelsius, -40, -40},  {GrainsToGrams, 100, 6.48},       {HorsepowerToKilowatts, 100, 74},
        {FahrenheitDiffToCelsius, 18, 10},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.convert(c.x), c.metric, 1e-9) << c.x << " -> " << c.metric;
    // square units: the square root converted and squared
    EXPECT_NEAR(std::pow(FeetToMetres(std::sqrt(100.0)), 2), 9.290304, 1e-9);
}

TEST(Conversions, UnitsKeepTheirOrder)
{
    // Four values are pinned, so a unit inserted ahead of one of them shifts its number and fails
    // here.
    EXPECT_EQ(int(convOunce), 0);
    EXPECT_EQ(int(convFahrenheit), 14);
    EXPECT_EQ(int(convSquareMile), 16);
    EXPECT_EQ(int(convFahrenheitDiff), 19);
}

} // namespace
