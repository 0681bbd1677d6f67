#pragma once
// Small numeric helpers shared by the memory model, the graphs, the sleep
// models, the layout of pictures and the element window: bounds and swaps, an
// exponential that cannot overflow, directions between points, a linear map, a
// bell curve, grid layout, and imperial to metric conversions. No state.
#include "core/numeric/Real48.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <span>

// ---- Bounds and swaps ----

// The smaller of the two; B on a tie.
double MinInt(double A, double B);
// The larger of the two; B on a tie.
double MaxReal(double A, double B);
void SwapExtended(long double &A, long double &B);
// V below Min becomes Min, then V above Max becomes Max (so Max wins when Min is
// above Max). True when V changed.
bool ClampReal(double &V, double Min, double Max);
// P moved by Offset bytes. Throws ERangeError when the address would wrap.
const void *OffsetPointer(const void *P, intptr_t Offset);
// A negative R becomes 0 (six zero bytes). From -1e-7 down it is reported
// first as Name + "=" + the value with 10 decimals; smaller negative values are
// cleared silently.
void ZeroNegativeReal(const QString &Name, TReal48 &R);
// The first N bytes of the two blocks differ somewhere.
bool BlocksDiffer(const void *A, const void *B, int N);

// ---- Functions ----

// e to the power X, X first brought into [-38, 38].
double SafeExp(double X);
double Log2(double X);
// The arcsine of X as the arctangent of X / sqrt(1 - X^2), the root taken as
// 1e-7 when it is smaller (so X at or beyond +-1 gives about +-pi/2).
double SafeArcSin(double X);
// The direction from the first point to the second as a fraction of a full
// turn in [0, 1): (1, 0) gives 0, (0, 1) 0.25, (-1, 0) 0.5, (0, -1) 0.75. Equal
// points give 0.
double DirectionAsFraction(int X1, int Y1, int X2, int Y2);
// ToLow + (X - FromLow) / (FromHigh - FromLow) * (ToHigh - ToLow), not clamped.
double LinearMap(double X, double FromLow, double FromHigh, double ToLow, double ToHigh);
// E = exp(-(X - Mean)^2 / (2 Sigma^2)); Scaled gives E (peak 1), otherwise
// sqrt(2 pi) / Sigma * E, the form the memory model's approximation uses.
double GaussDensity(bool Scaled, double Mean, double Sigma, double X);
// B / (A + B).
double RatioBOverSum(double B, double A);
// Whether (X, Y) lies within the area spanned by the first Count points: on
// one of them, or with no gap of more than half a turn between the directions
// towards them. Count is taken as at most the number of points; none gives
// false.
bool PointWithinPoints(int X, int Y, std::span<const QPoint> Points, int Count);
// The smallest near-square grid for N items: Cols is Rows or Rows + 1.
void GridShape(int N, int16_t &Rows, int16_t &Cols);
// The cell of item Index (from 1) when items fill the grid column by column;
// the cell size leaves a one-pixel gap to the next cell. Rows and Cols below 1
// count as 1.
void GridCells(int Index, int Rows, int Cols, int &CellWidth, int &CellHeight, int &Left, int &Top, int AreaWidth,
               int AreaHeight, int AreaLeft, int AreaTop);

// ---- Imperial to metric ----

// The units of the element window's conversion commands (one byte wherever
// stored).
enum TImperialUnit : uint8_t {
    convOunce,
    convPound,
    convStone,
    convInch,
    convFeet,
    convYard,
    convMile,
    convKnot,
    convPint,
    convQuart,
    convGallon,
    convBarrel,
    convBushel,
    convAcre,
    convFahrenheit,
    convSquareFeet,
    convSquareMile,
    convGrain,
    convHorsepower,
    convFahrenheitDiff,
};

// The program's own factors, rounded as they are (a yard is 0.91 m, a knot
// 1.85 km/h, a horsepower 0.74 kW). Square feet and square miles have no
// function: the caller converts the square root and squares the result.
double OuncesToGrams(double X);
double PoundsToKilograms(double X);
double StonesToKilograms(double X);
double InchesToCentimetres(double X);
double FeetToMetres(double X);
double YardsToMetres(double X);
double MilesToKilometres(double X);
double KnotsToKmPerHour(double X);
double PintsToLitres(double X);
double QuartsToLitres(double X);
double GallonsToLitres(double X);
double BarrelsToLitres(double X);
double BushelsToLitres(double X);
double AcresToHectares(double X);
double FahrenheitToCelsius(double X);
double GrainsToGrams(double X);
double HorsepowerToKilowatts(double X);
// A temperature difference.
double FahrenheitDiffToCelsius(double X);
