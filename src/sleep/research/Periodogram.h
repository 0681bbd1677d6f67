#pragma once
// The rhythms in the sleep log: the log sampled every 3 minutes as asleep (1)
// or awake (0), a radix-2 fast Fourier transform of the samples, and the
// amplitude of every frequency, shown against its period on the sleep
// window's Periodogram page or written to sleep/Periodogram.csv.
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <vector>

class TGraph;
class TPaintBox;

using TVector = std::vector<double>;
using TIntVector = std::vector<int32_t>;

// The largest accepted power of two is 2^(MaxPowerOfTwo - 1).
inline constexpr int MaxPowerOfTwo = 20;
inline constexpr int PeriodogramSamplesPerDay = 480;
inline constexpr int PeriodogramSampleCount = 32768;
// Half the width of the interval a sample looks at, in days.
inline constexpr double PeriodogramSampleWindow = 0.01;

bool IsPowerOfTwo(int n);
// The position of the lowest set bit of n (0 when none).
int BitsNeeded(int n);
// The lowest bits of index in reverse order.
int ReverseBits(int index, int bits);

// The unscaled transform of numSamples complex values: output k is the sum
// over n of x[n] exp(i angleNumerator k n / numSamples). A size that is not an
// accepted power of two is reported and leaves the outputs unchanged (false).
// The outputs are grown to numSamples when shorter.
bool Fourier(int numSamples, const TVector &realIn, const TVector &imagIn, TVector &realOut, TVector &imagOut,
             double angleNumerator);
// The transform (with +2π) of two integer vectors.
bool FourierOfIntegers(int numSamples, const TIntVector &realIn, const TIntVector &imagIn, TVector &realOut,
                       TVector &imagOut);

// The day range of the sampling: the sleep window's display range, -1 being
// the log's first day and the last day of the per-day statistics.
void PeriodogramDayRange(int &first, int &last);
// The moment of sample number s (0-based) of a range starting on day first.
TDateTime PeriodogramSampleTime(int first, int s);

// The amplitudes of the last computation (PeriodogramSampleCount of them).
extern TVector PeriodogramAmplitudes;
// Samples the log, transforms the samples and fills PeriodogramAmplitudes;
// with exportFile the sleep/Periodogram.csv file is rewritten and opened.
void ComputePeriodogram(bool exportFile);
// The period in hours of frequency bin k.
double PeriodogramBinHours(int k);

// The first bin drawn (its period at most 27 hours) and the number drawn.
inline constexpr int PeriodogramFirstBin = 61;
inline constexpr int PeriodogramPoints = 500;
// Fills graph from PeriodogramAmplitudes (the graph is reset first).
void FillPeriodogramGraph(TGraph &graph);
// The read-out for the point under the mouse: "<period> hours: <amplitude>",
// empty where no point is.
QString PeriodogramReadout(const TGraph &graph, int x, int y);
