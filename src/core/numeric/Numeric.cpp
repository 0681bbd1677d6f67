/*
 * Small numeric helpers without shared state: bounds, checked pointer offsets, guarded functions,
 * plane geometry, grid layout and unit conversion. Most stand alone; the geometry builds up in
 * steps, from SafeArcSin to DirectionAsFraction to PointWithinPoints. Degenerate input such as
 * coinciding points, an empty list or zero rows is mostly given a plain result instead of an
 * error.
 */
#include "core/numeric/Numeric.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

// ---- Bounds and swaps ----

double MinInt(double A, double B)
{
    return A < B ? A : B;
}

double MaxReal(double A, double B)
{
    return A > B ? A : B;
}

void SwapExtended(long double &A, long double &B)
{
    std::swap(A, B);
}

namespace {

// The result tells whether the value had to be changed. The upper bound is applied last, so it
// wins if the bounds are crossed.
template <typename T>
bool clamp(T &v, T min, T max)
{
    const T old = v;
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    return v != old;
}

} // namespace

bool ClampReal(double &V, double Min, double Max)
{
    return clamp(V, Min, Max);
}

const void *OffsetPointer(const void *P, intptr_t Offset)
{
    const auto address = reinterpret_cast<uintptr_t>(P);
    uintptr_t result = 0;
    // The size of a negative offset is formed in unsigned arithmetic, so even the most negative
    // offset has a valid counterpart. An offset of -16 subtracts 16, and passing either end of the
    // address range throws.
    const bool wrapped = Offset >= 0 ? __builtin_add_overflow(address, uintptr_t(Offset), &result)
                                     : __builtin_sub_overflow(address, uintptr_t(0) - uintptr_t(Offset), &result);
    if (wrapped)
        throw ERangeError(QStringLiteral("Range check error"));
    return reinterpret_cast<const void *>(result);
}

void ZeroNegativeReal(const QString &Name, TReal48 &R)
{
    const double value = R.ToDouble();
    if (!(value < 0))
        return;
    // Tiny negatives are taken as rounding noise and zeroed silently: -0.00000001 gives no
    // message, -0.5 is reported first. Both end as zero.
    if (value <= -1e-7)
        ErrorMsg(Name + u'=' + FormatFloat(QStringLiteral("0.0000000000"), value));
    R = TReal48();
}

bool BlocksDiffer(const void *A, const void *B, int N)
{
    // The test of N comes first because a negative count would turn into a huge size_t.
    return N > 0 && std::memcmp(A, B, size_t(N)) != 0;
}

// ---- Functions ----

double SafeExp(double X)
{
    // The limits keep the result finite and above zero, at most about 3.2e16.
    return std::exp(std::clamp(X, -38.0, 38.0));
}

double Log2(double X)
{
    return std::log(X) / std::log(2.0);
}

// Uses arcsin x = arctan(x / sqrt(1 - x²)). The floor of 1e-7 avoids a division by zero at X = 1
// or -1, and arguments slightly outside that range through rounding still give nearly a quarter
// turn.
double SafeArcSin(double X)
{
    const double square = 1 - X * X;
    double d = square > 0 ? std::sqrt(square) : 0;
    if (d < 1e-7)
        d = 1e-7;
    return std::atan(X / d);
}

// The direction from point 1 to point 2 as a part of a full turn, from 0 up to but not including
// 1. Growing X is 0, growing Y about 0.25, falling X 0.5, falling Y about 0.75. The arcsine covers
// only half a turn, so dx < 0 is mirrored: for (-1, -1) r is -0.125 and the result 0.625.
double DirectionAsFraction(int X1, int Y1, int X2, int Y2)
{
    const double dx = double(X2) - X1;
    const double dy = double(Y2) - Y1;
    const double g = std::sqrt(dx * dx + dy * dy);
    if (g == 0)
        return 0;
    const double r = SafeArcSin(dy / g) / (2 * std::numbers::pi);
    if (dx < 0)
        return 0.5 - r;
    if (dy < 0)
        return r + 1;
    return r;
}

// X outside the source range is extrapolated, not clamped. FromLow and FromHigh must differ.
double LinearMap(double X, double FromLow, double FromHigh, double ToLow, double ToHigh)
{
    return ToLow + (X - FromLow) / (FromHigh - FromLow) * (ToHigh - ToLow);
}

double GaussDensity(bool Scaled, double Mean, double Sigma, double X)
{
    const double d = X - Mean;
    const double e = std::exp(-(d * d) / (2 * Sigma * Sigma));
    return Scaled ? e : std::sqrt(2 * std::numbers::pi) / Sigma * e;
}

double RatioBOverSum(double B, double A)
{
    return B / (A + B);
}

// The point is inside when no gap between neighbouring directions to the points exceeds half a
// turn; a wider gap means they all lie to one side of it. A point of the list itself counts as
// inside.
bool PointWithinPoints(int X, int Y, std::span<const QPoint> Points, int Count)
{
    const auto n = std::min<size_t>(size_t(std::max(Count, 0)), Points.size());
    if (n == 0)
        return false;
    std::vector<double> directions;
    directions.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (Points[i].x() == X && Points[i].y() == Y)
            return true;
        directions.push_back(DirectionAsFraction(X, Y, Points[i].x(), Points[i].y()));
    }
    std::sort(directions.begin(), directions.end());
    // The gap across the wrap from 1 to 0. Directions 0.1, 0.2 and 0.3 give 1 - 0.3 + 0.1 = 0.8,
    // so the point is outside. A single direction gives 1 and fails too.
    if (1 - directions.back() + directions.front() > 0.5)
        return false;
    for (size_t i = 1; i < n; ++i)
        if (directions[i] - directions[i - 1] > 0.5)
            return false;
    return true;
}

void GridShape(int N, int16_t &Rows, int16_t &Cols)
{
    Rows = 1;
    Cols = 1;
    // Columns grow first, so Cols equals Rows or is one more. N=5 passes through 1x2 and 2x2 to 2
    // rows and 3 columns.
    while (int(Rows) * Cols < N) {
        if (Rows < Cols)
            ++Rows;
        else
            ++Cols;
    }
}

void GridCells(int Index, int Rows, int Cols, int &CellWidth, int &CellHeight, int &Left, int &Top, int AreaWidth,
               int AreaHeight, int AreaLeft, int AreaTop)
{
    Rows = std::max(Rows, 1);
    Cols = std::max(Cols, 1);
    CellHeight = AreaHeight / Rows;
    CellWidth = AreaWidth / Cols;
    // Cells are numbered from 1 down each column: with 2 rows, Index 3 is row 1 of column 2.
    const int row = (Index - 1) % Rows + 1;
    const int column = (Index - 1) / Rows + 1;
    Top = AreaTop + (row - 1) * CellHeight;
    Left = AreaLeft + (column - 1) * CellWidth;
    // Reduced only after the positions are set, which leaves a gap of one unit between
    // neighbouring cells.
    --CellHeight;
    --CellWidth;
}

// ---- Imperial to metric ----

double OuncesToGrams(double X) { return X * 28.35; }
double PoundsToKilograms(double X) { return X * 0.453592; }
double StonesToKilograms(double X) { return X * (14 * 0.453592); }
double InchesToCentimetres(double X) { return X * 2.54; }
double FeetToMetres(double X) { return X * 0.3048; }
double YardsToMetres(double X) { return X * 0.91; }
double MilesToKilometres(double X) { return X * 1.609; }
double KnotsToKmPerHour(double X) { return X * 1.85; }
double PintsToLitres(double X) { return X * 0.47; }
double QuartsToLitres(double X) { return X * 0.95; }
double GallonsToLitres(double X) { return X * 3.79; }
double BarrelsToLitres(double X) { return X * 158.98; }
double BushelsToLitres(double X) { return X * 35.239; }
double AcresToHectares(double X) { return X * 0.4047; }
double FahrenheitToCelsius(double X) { return (X - 32) / 1.8; }
double GrainsToGrams(double X) { return X * 0.0648; }
double HorsepowerToKilowatts(double X) { return X * 0.74; }
// A difference between temperatures has no offset of 32: 18 degrees become 10.
double FahrenheitDiffToCelsius(double X) { return X / 1.8; }
