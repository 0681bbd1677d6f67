/*
 * Finds rhythms in the sleep log by sampling it as asleep or awake and taking the Fourier
 * transform of the samples. ComputePeriodogram runs the whole path: day range, samples, transform,
 * then the amplitudes left in PeriodogramAmplitudes, with a CSV file on request.
 * FillPeriodogramGraph only reads those amplitudes, so a computation has to come before it for the
 * curve to show anything. The work vectors are shared between calls and overwritten by each one.
 */
#include "sleep/research/Periodogram.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/text/NumberDateFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"
#include "sleep/SleepData.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "sleep/window/TimelineChart.h"
#include "statistics/graphs/Graph.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <numbers>

TVector PeriodogramAmplitudes;

namespace {

// The transform's work vectors, grown only when a larger transform is asked.
TVector WorkReal, WorkImag;
// The periodogram's samples and transform outputs, kept between computations
// so that a computation allocates (and the system zero-fills) nothing anew.
TIntVector SampleBuffer;
TVector OutReal, OutImag;

// Never shrinks, so a vector may be longer than the current transform and hold older values past
// its end; loops have to go by the sample count, not by size().
void grow(TVector &v, int n)
{
    if (v.size() < static_cast<size_t>(n))
        v.resize(static_cast<size_t>(n), 0);
}

} // namespace

bool IsPowerOfTwo(int n)
{
    // Starts at 2, so 0, 1 and negative numbers are refused.
    for (int b = 1; b < MaxPowerOfTwo; ++b)
        if (n == (1 << b))
            return true;
    return false;
}

int BitsNeeded(int n)
{
    // For a power of two the lowest set bit is also its logarithm, the number of bits in a sample
    // index: 32768 gives 15.
    for (int b = 0; b <= MaxPowerOfTwo; ++b)
        if (n & (1 << b))
            return b;
    return 0;
}

int ReverseBits(int index, int bits)
{
    int rev = 0;
    for (int b = 0; b < bits; ++b) {
        // Moves the lowest bit of index to the end of rev: with 4 bits, 3 (0011) becomes 12
        // (1100).
        rev = (rev << 1) | (index & 1);
        index >>= 1;
    }
    return rev;
}

bool Fourier(int numSamples, const TVector &realIn, const TVector &imagIn, TVector &realOut, TVector &imagOut,
             double angleNumerator)
{
    if (!IsPowerOfTwo(numSamples) || realIn.size() < static_cast<size_t>(numSamples) ||
        imagIn.size() < static_cast<size_t>(numSamples)) {
        ErrorMsg(QStringLiteral("Error in procedure Fourier:  NumSamples=%1 is not a positive integer power of 2.")
                     .arg(numSamples));
        return false;
    }
    grow(realOut, numSamples);
    grow(imagOut, numSamples);
    const int bits = BitsNeeded(numSamples);
    // Placing the input in bit-reversed order lets the passes below work in place and leave the
    // output in natural order. The outputs must not be the input vectors, since values still to be
    // read would be overwritten.
    for (int i = 0; i < numSamples; ++i) {
        const int j = ReverseBits(i, bits);
        realOut[j] = realIn[i];
        imagOut[j] = imagIn[i];
    }
    int half = 1;
    // Each pass joins pairs of finished transforms of length half into transforms of length block;
    // 32768 samples take 15 passes.
    for (int block = 2; block <= numSamples; block <<= 1) {
        const double delta = angleNumerator / block;
        const double s2 = std::sin(delta / 2);
        // This equals 1 - cos(delta), written through the sine because the direct subtraction
        // loses digits when delta is small.
        const double alpha = 2 * s2 * s2;
        const double beta = std::sin(delta);
        for (int s = 0; s < numSamples; s += block) {
            // The rotating factor starts again from 1 in each block, so its rounding errors do not
            // build up from block to block.
            double wr = 1, wi = 0;
            for (int i = s; i < s + half; ++i) {
                const int j = i + half;
                const double tr = wr * realOut[j] - wi * imagOut[j];
                const double ti = wr * imagOut[j] + wi * realOut[j];
                // The upper element is written first because it needs the lower one before tr and
                // ti are added to it.
                realOut[j] = realOut[i] - tr;
                imagOut[j] = imagOut[i] - ti;
                realOut[i] += tr;
                imagOut[i] += ti;
                // Turns the factor by delta without calling sine or cosine again. The new real
                // part waits in nwr because the imaginary part still needs the old one.
                const double nwr = wr - (alpha * wr + beta * wi);
                wi = wi - (alpha * wi - beta * wr);
                wr = nwr;
            }
        }
        half = block;
    }
    return true;
}

bool FourierOfIntegers(int numSamples, const TIntVector &realIn, const TIntVector &imagIn, TVector &realOut,
                       TVector &imagOut)
{
    const size_t n = static_cast<size_t>(std::max(numSamples, 0));
    grow(WorkReal, numSamples);
    grow(WorkImag, numSamples);
    for (size_t i = 0; i < n; ++i) {
        // Missing input counts as zero, which also overwrites what an earlier transform left in
        // the work vectors.
        WorkReal[i] = i < realIn.size() ? realIn[i] : 0;
        WorkImag[i] = i < imagIn.size() ? imagIn[i] : 0;
    }
    return Fourier(numSamples, WorkReal, WorkImag, realOut, imagOut, 2 * std::numbers::pi);
}

void PeriodogramDayRange(int &first, int &last)
{
    first = DisplayFrom;
    last = DisplayTo;
    if (first == -1)
        first = SleepLog ? SleepLog->DayOne : 0;
    if (last == -1)
        last = static_cast<int>(SleepStatistics.size());
}

TDateTime PeriodogramSampleTime(int first, int s)
{
    const int day = first + s / PeriodogramSamplesPerDay;
    // The + 1 puts a sample at the end of its 3-minute step: sample 0 is at 0:03, sample 479 at
    // the midnight that ends the day, and sample 480 at 0:03 of the next day.
    return SleepDayToDate(day) + static_cast<double>(s % PeriodogramSamplesPerDay + 1) / PeriodogramSamplesPerDay;
}

namespace {

void fillSamples(int first, int last, int &taken, TIntVector &samples)
{
    // Samples past the end of the range stay 0, as if awake, to fill the fixed transform length.
    samples.assign(PeriodogramSampleCount, 0);
    taken = 0;
    if (!SleepLog || last < first)
        return;
    const int64_t wanted = static_cast<int64_t>(last - first + 1) * PeriodogramSamplesPerDay;
    // The transform holds a little over 68 days, so a longer range is cut at its end; 10 days give
    // 4800 samples and zeros after them.
    taken = static_cast<int>(std::min<int64_t>(wanted, PeriodogramSampleCount));
    for (int s = 0; s < taken; ++s) {
        const TDateTime t = PeriodogramSampleTime(first, s);
        // A sample counts as asleep when the log has a block within 0.01 day, 14.4 minutes, on
        // either side of it.
        samples[s] = SleepLog->BlocksInTime(t - PeriodogramSampleWindow, t + PeriodogramSampleWindow) ? 1 : 0;
    }
}

} // namespace

double PeriodogramBinHours(int k)
{
    // The samples span 32768 x 3 = 98304 minutes and bin k makes k cycles in that time: bin 68 is
    // a period of about 24.1 hours. k must be at least 1, as bin 0 has no period.
    return 98304.0 / k / 60;
}

void ComputePeriodogram(bool exportFile)
{
    int first = 0, last = 0, taken = 0;
    PeriodogramDayRange(first, last);
    fillSamples(first, last, taken, SampleBuffer);
    const TIntVector &samples = SampleBuffer;
    // An empty imaginary part reads as zeros.
    TVector &re = OutReal, &im = OutImag;
    FourierOfIntegers(PeriodogramSampleCount, samples, TIntVector(), re, im);
    PeriodogramAmplitudes.assign(PeriodogramSampleCount, 0);
    // The squares drop the phase and leave only the strength of each frequency. Bin 0 is simply
    // the number of samples asleep.
    for (int k = 0; k < PeriodogramSampleCount; ++k)
        PeriodogramAmplitudes[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    if (!exportFile)
        return;
    const QString folder = ProgramFolder() + QStringLiteral("/sleep");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Periodogram.csv");
    QByteArray text = "Sleep On, Date, Hour, Real (out), Imaginary (out)\r\n";
    // Only samples inside the range get a row. The last two columns of row s belong to frequency
    // bin s, not to the moment shown in that row.
    for (int s = 0; s < taken; ++s) {
        const TDateTime t = PeriodogramSampleTime(first, s);
        text += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                    .arg(samples[s])
                    .arg(FormatDateTime(QStringLiteral("mmm dd - yyyy"), t),
                         FormatDateTime(QStringLiteral("h:nn"), t), QString::number(re[s], 'f', 10),
                         QString::number(im[s], 'f', 10))
                    .toLatin1();
    }
    RewriteFile(path, text);
    ShellOpenWrittenFile(path);
}

void FillPeriodogramGraph(TGraph &graph)
{
    graph.GraphInit();
    graph.XLabel = QStringLiteral("Period [h]");
    graph.YLabel = QStringLiteral("Amplitude");
    graph.Descriptions.clear();
    graph.XFormat = xfNumber;
    graph.Count = PeriodogramPoints;
    double yMax = 0;
    for (int p = 1; p <= PeriodogramPoints; ++p) {
        // The graph's points count from 1, so p runs over bins 61 to 560, periods of about 26.9
        // down to 2.9 hours.
        const int k = PeriodogramFirstBin - 1 + p;
        graph.X[p] = PeriodogramBinHours(k);
        // Before the first computation the amplitudes are empty and the curve is drawn flat at 0.
        graph.Y[p] = k < static_cast<int>(PeriodogramAmplitudes.size()) ? PeriodogramAmplitudes[k] : 0;
        graph.C[p] = 10;
        yMax = std::max(yMax, graph.Y[p]);
    }
    // Periods fall as p rises, so XMin takes the longest and XMax the shortest: the axis runs from
    // long periods to short ones.
    graph.XMin = graph.X[1];
    graph.XMax = graph.X[PeriodogramPoints];
    graph.YMin = 0;
    graph.YMax = yMax;
    // Called after YMin and YMax are set, since the calibrations are worked out from them.
    MinMax2Calibrations(graph.YMin, graph.YMax, graph.YCalibrations);
    graph.XCalibrations = 50;
    graph.XDec = 2;
    graph.YDec = 1;
    graph.VertLine = 0;
    graph.Connect = true;
}

QString PeriodogramReadout(const TGraph &graph, int x, int y)
{
    double xg, yg, xp, yp, xv, yv;
    if (!graph.GetMouseData(x, y, xg, yg, xp, yp, xv, yv))
        return {};
    return FormatFloat(QStringLiteral("0.###"), xv) + QStringLiteral(" hours: ") + FormatFloat(QStringLiteral("0.###"), yv);
}
