#pragma once
// Weighted regressions and averages over the graph arrays of points, and the
// rule that picks round axis divisions for graphs.
//
// The points of a TNumbers array sit at indexes 1 to Count (index 0 is not a
// point); each point has an X value, a Y value and a weight (a count of
// observations). Weights are rounded to whole numbers, halves to the even
// neighbour, where a function says so.
//
// No function lets an infinity or a NaN out: a fit whose denominator is zero
// (or numerically zero) or whose result is not finite is reported and leaves
// its outputs as they were.
#include "platform/Exceptions.h"

#include <array>
#include <cstdint>
#include <span>

// The points of a graph: 1826 doubles, indexes 0 to 1825.
inline constexpr int RegressionArraySize = 1826;
using TNumbers = std::array<double, RegressionArraySize>;

// A fit that cannot be computed and is left to the caller to report.
class ERegressionError : public Exception {
    using Exception::Exception;
};

// Every entry becomes 0.
void ClearRegressionArray(TNumbers &A);

// Least squares of Y = Intercept + Slope * X over points 1..Count (Count at
// most 1825), point i weighing round(W[i]) + 0.00001, so a point of weight 0
// still counts a little. When the fit cannot be computed (all X equal, among
// others) "Wrong linear regression input data" is reported and Intercept and
// Slope keep their values.
void WeightedLinearRegression(const TNumbers &X, const TNumbers &Y, const TNumbers &W, int Count, double &Intercept,
                              double &Slope);

// Y = e^(A + B * X) over points 1..Count: the linear regression of ln Y, each
// Y of 0.001 or less counted as 0.001 and each logarithm below -5 taken as -5.
// A and B start as 0 and 0.1 and keep those values when the fit fails (which
// is reported).
void ExponentialRegression(const TNumbers &X, const TNumbers &Y, const TNumbers &W, uint8_t Count, double &A,
                           double &B);

// WeightedLinearRegression with the whole-number weight round(W[i]) + 1. The
// points are at indexes 1..Count of each array (index 0 is not a point). An
// index outside an array is reported as "Wrong linear regression input data"
// and leaves the outputs; a fit whose denominator is zero throws
// ERegressionError for the caller to handle, with the outputs unchanged.
void LinearRegressionXY(std::span<const double> X, std::span<const double> Y, std::span<const double> W, int Count,
                        double &Intercept, double &Slope);

// The slope K of the least-squares line Y = Y0 + K * T over points 1..Count,
// with the unrounded weights: K = sum W T (Y - Y0) / sum W T^2; 0 when the
// denominator is 0.
double FixedInterceptSlope(const TNumbers &T, const TNumbers &Y, const TNumbers &W, double Y0, int Count);
// The same over arrays of any length (points at indexes 1..Count): an index
// outside an array, or a result that is not finite, is reported as "Wrong
// fixed-point regression input data" and K is left unchanged.
void FixedPointRegression(std::span<const double> T, std::span<const double> Y, std::span<const double> W, double Y0,
                          int Count, double &K);

// sum V[i] W[i] / sum round(W[i]) over points 1..Count; 0 when the sum of the
// rounded weights is 0 or negative, or the average is not finite.
double WeightedAverage(const TNumbers &V, const TNumbers &W, uint8_t Count);

// The weighted mean and standard deviation of V[0..Count] (arrays indexed
// from 0; Count is cut to the shorter array): N = sum round(W[i]) and the
// mean sum V[i] W[i] / N over 0..Count; SD = sqrt(sum (V[i] - Mean)^2 W[i] / N)
// over 1..Count. Both stay 0 when N is 0 or the mean is not finite; SD stays 0
// when the variance is not positive.
void WeightedMeanAndSD(std::span<const double> V, std::span<const double> W, int Count, double &Mean, double &SD);

// Maps Mean - 3 SD .. Mean + 3 SD onto 0..1 for V[1..Count]; nothing changes
// when 6 SD is not above 1e-9.
void NormalizeThreeSigma(TNumbers &V, int Count, double SD, double Mean);

// The step series of the axes: 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, ...
// Index 0 is 0.001; each index the next value, exact to the nearest double.
double AxisStepOfSeries(int Index);

// Round bounds for a graph axis with a 1-2-5 step and fewer than 16
// divisions. Min and Max are swapped when Min is above Max, and Max is raised
// to Min + 0.001 when closer; then Min and Max move out to whole steps and
// Ticks counts the tick marks from Min to Max. Bounds that are not finite are
// reported as "Cannot compute graph calibrations" and leave Ticks at 11.
void AxisCalibration(double &Min, double &Max, int16_t &Ticks, double &Step);

// The step search of graphs that need only a tick count or a whole step:
// Range is rounded up to a whole number of steps as the step grows through the
// series until fewer than 16 steps fit. AxisTicks gives the tick count, AxisStep
// the rounded step that follows the last one tried. A range that is not finite
// is reported as "Cannot compute graph calibrations" and gives 11 ticks and a
// step of 1.
int16_t AxisTicks(double &Range);
int64_t AxisStep(double &Range);
