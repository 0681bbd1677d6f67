// The periodogram: the transform, the sampling of the sleep log, the CSV
// file and the Periodogram page of the sleep window.
#include "support/Screenshots.h"
#include "SleepFixture.h"

#include "core/text/NumberDateFormat.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/research/Periodogram.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"
#include "sleep/SleepStatistics.h"
#include "sleep/window/TimelineChart.h"
#include "statistics/graphs/Graph.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <complex>
#include <numbers>
#include <random>

namespace {

// Checks a Fourier transform and what is built on it: sleep blocks are sampled as 0 or 1 every
// three minutes, transformed into amplitudes by period, written to a CSV file and drawn on a page
// with a read-out under the mouse. The transform is tested alone, against known results and
// against the plain sum. The other tests fill SleepLog and set DisplayFrom and DisplayTo, which
// choose the days sampled, then read PeriodogramAmplitudes, the file or the form's graph. Those
// are globals, so the fixture resets the log, the range and the statistics.
TEST(FourierTest, SmallSequencesGiveTheirSums)
{
    struct Case {
        TVector in, re;
    };
    // A single 1 spreads evenly over the bins. A constant gathers in bin 0 as its sum, 4, and not
    // as its mean, 1. {0, 1} gives 0 + 1 and 0 - 1.
    const Case cases[] = {{{1, 0, 0, 0}, {1, 1, 1, 1}}, {{1, 1, 1, 1}, {4, 0, 0, 0}}, {{0, 1}, {1, -1}}};
    for (const Case &c : cases) {
        const TVector zeros(c.in.size(), 0);
        TVector re, im;
        ASSERT_TRUE(Fourier(static_cast<int>(c.in.size()), c.in, zeros, re, im, 2 * std::numbers::pi));
        for (size_t k = 0; k < c.re.size(); ++k) {
            EXPECT_NEAR(re[k], c.re[k], 1e-12) << k;
            EXPECT_NEAR(im[k], 0, 1e-12) << k;
        }
    }
}

TEST(FourierTest, MatchesTheSumWithAPositiveExponentAndNoScaling)
{
    const int n = 64;
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-1, 1);
    TVector re(n), im(n);
    for (int i = 0; i < n; ++i) {
        re[i] = dist(gen);
        im[i] = dist(gen);
    }
    const TVector keptRe = re, keptIm = im;
    TVector outRe, outIm;
    ASSERT_TRUE(Fourier(n, re, im, outRe, outIm, 2 * std::numbers::pi));
    EXPECT_EQ(re, keptRe);
    EXPECT_EQ(im, keptIm);
    for (int k = 0; k < n; ++k) {
        // The definition written out: bin k adds up sample j times exp(+2 pi i k j / n) and is not
        // divided by n.
        std::complex<double> sum;
        for (int j = 0; j < n; ++j)
            sum += std::complex<double>(re[j], im[j]) * std::polar(1.0, 2 * std::numbers::pi * k * j / n);
        EXPECT_NEAR(outRe[k], sum.real(), 1e-9) << k;
        EXPECT_NEAR(outIm[k], sum.imag(), 1e-9) << k;
    }
}

// Runs its tests with a recording launcher installed, because the export opens the file it has
// written.
class PeriodogramTest : public SleepTest {
protected:
    TRecordingLauncher Launcher;
    // The launcher found at the start. It has to be back in place before the member Launcher is
    // destroyed with the fixture.
    TShellLauncher *OldLauncher = nullptr;

    void SetUp() override
    {
        SleepTest::SetUp();
        OldLauncher = SetShellLauncher(&Launcher);
        SleepStatistics.clear();
        DisplayFrom = DisplayTo = -1;
        SleepLog = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        SetShellLauncher(OldLauncher);
        DisplayFrom = DisplayTo = -1;
        SleepStatistics.clear();
        SleepTest::TearDown();
    }
    // Nights from 23:00 to 07:00 ending on days from .. to.
    void Nights(int from, int to)
    {
        // The block is filed under the day of the evening, d - 1, so the first one starts the day
        // before from.
        for (int d = from; d <= to; ++d)
            SleepLog->AddBlock(d - 1, At(d - 1, 23, 0), At(d, 7, 0));
    }
};

TEST_F(PeriodogramTest, AWrongSizeIsRefusedAndLeavesTheOutputs)
{
    const TVector in{1, 2, 3};
    // The outputs start with values of their own, so that a write or a resize would show.
    TVector re{9}, im{8};
    EXPECT_FALSE(Fourier(3, in, in, re, im, 2 * std::numbers::pi));
    EXPECT_EQ(re, TVector{9});
    EXPECT_EQ(im, TVector{8});
    ASSERT_EQ(Reports().size(), 1);
    EXPECT_EQ(Reports()[0], QStringLiteral("Error in procedure Fourier:  NumSamples=3 is not a positive integer power of 2."));
}

// The sleep window's "Periodogram data" writes the samples it took, one line
// each, the sample first.
TEST_F(PeriodogramTest, SamplesEveryThreeMinutesWithAWindowAroundEach)
{
    SleepLog->AddBlock(8000, At(8000, 1, 0), At(8000, 2, 0));
    // A day has 480 samples, and sample i stands at (i + 1) x 3 minutes: the first at 00:03, the
    // last at midnight, which is the start of the next day.
    EXPECT_DOUBLE_EQ(PeriodogramSampleTime(8000, 0), At(8000, 0, 3));
    EXPECT_DOUBLE_EQ(PeriodogramSampleTime(8000, 479), SleepDayToDate(8001));
    InstallSleepPages();
    auto form = std::make_unique<TSleepForm>();
    // Runs the menu command and reads the first column back from the file. It can be called again
    // after DisplayFrom has changed.
    const auto samples = [&] {
        form->Action("MIPeriodogram")->trigger();
        QList<QByteArray> lines = ReadBytes(File(QStringLiteral("sleep/Periodogram.csv"))).split('\n');
        lines.removeFirst(); // the heading
        lines.removeLast();  // after the last line end
        QList<QByteArray> taken;
        for (const QByteArray &line : lines)
            taken << line.left(line.indexOf(','));
        return taken;
    };
    DisplayFrom = 8000;
    DisplayTo = 8009;
    const QList<QByteArray> taken = samples();
    ASSERT_EQ(taken.size(), 4800);
    // 10 days x 480 are 4800 samples, but the transform needs a power of 2 and its result has
    // 32768 values whatever the range.
    ASSERT_EQ(PeriodogramAmplitudes.size(), size_t(32768));
    // 00:51 is 9 minutes before the block, 00:48 is 12 minutes: the window is
    // 14.4 minutes on each side.
    EXPECT_EQ(taken[16], "1"); // 00:51
    EXPECT_EQ(taken[15], "1"); // 00:48
    EXPECT_EQ(taken[14], "0"); // 00:45
    EXPECT_EQ(taken[19], "1"); // 01:00
    EXPECT_EQ(taken[43], "1"); // 02:12
    EXPECT_EQ(taken[44], "0"); // 02:15
    // The ones are the samples with indexes 15 to 43, 29 in all.
    EXPECT_EQ(taken.count("1"), 44 - 15);
    // A range that ends before it starts takes no sample.
    DisplayFrom = 8010;
    EXPECT_TRUE(samples().isEmpty());
    form.reset();
    SleepWindowPages() = {};
}

TEST_F(PeriodogramTest, RegularNightsPeakAtTheBinNearestADay)
{
    Nights(8000, 8100);
    DisplayFrom = 8000;
    DisplayTo = 8099;
    ComputePeriodogram(false);
    ASSERT_EQ(PeriodogramAmplitudes.size(), size_t(32768));
    // Bin 0 is left out because it holds the plain sum of the samples, not a period. For real
    // samples the upper half mirrors the lower one, so the search ends at 16384.
    const auto peak = std::max_element(PeriodogramAmplitudes.begin() + 1, PeriodogramAmplitudes.begin() + 16384);
    // 32768 samples span 32768 x 3 / 60 = 1638.4 hours, and bin k has the period 1638.4 / k. A day
    // would be bin 68.27, so the peak falls in bin 68 with 24.09 hours; bin 69 has 23.74.
    EXPECT_EQ(peak - PeriodogramAmplitudes.begin(), 68);
    EXPECT_NEAR(PeriodogramBinHours(68), 24.09, 0.01);
    // Without the export flag no file is opened.
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}

TEST_F(PeriodogramTest, TheExportWritesTheKeptSamplesAndOpensTheFile)
{
    struct Case {
        int days, lines;
    };
    // 10 days give 4800 samples and all are written. 100 days would give 48000, but only the 32768
    // that are transformed are kept.
    for (const Case c : {Case{10, 4800}, Case{100, 32768}}) {
        // A new log for each case, as the second adds the same first nights again.
        SleepLog = std::make_unique<TSleepClass>();
        Nights(8000, 8000 + c.days);
        DisplayFrom = 8000;
        DisplayTo = 8000 + c.days - 1;
        Launcher.Opened.clear();
        ComputePeriodogram(true);
        const QString path = File(QStringLiteral("sleep/Periodogram.csv"));
        const QList<QByteArray> lines = ReadBytes(path).split('\n');
        ASSERT_EQ(lines.size(), c.lines + 2) << c.days; // the heading, then an empty end
        EXPECT_EQ(lines[0], "Sleep On, Date, Hour, Real (out), Imaginary (out)\r");
        EXPECT_TRUE(lines[1].startsWith("1,Nov 25 - 2021,0:03,")) << lines[1].constData();
        EXPECT_TRUE(lines[480].startsWith("1,Nov 26 - 2021,0:00,")) << lines[480].constData();
        const QList<QByteArray> fields = lines[2].trimmed().split(',');
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields[3].split('.').value(1).size(), 10);
        ASSERT_EQ(Launcher.Opened.size(), 1);
        EXPECT_EQ(Launcher.Opened[0].toLocalFile(), path);
    }
}

TEST_F(PeriodogramTest, ThePageShowsFiveHundredPeriodsWithAReadout)
{
    Nights(8000, 8080);
    ComputeSleepStatistics(true);
    DisplayFrom = 8000;
    InstallSleepPages();
    auto form = std::make_unique<TSleepForm>();
    form->resize(830, 610);
    form->show();
    QCoreApplication::processEvents();
    auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    tabs->setCurrentIndex(spPeriodogram);
    QCoreApplication::processEvents();
    const TGraph &g = *form->Graph;
    auto *box = form->findChild<TPaintBox *>(QStringLiteral("PeriodogramPaintBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(g.PaintBox, box);
    EXPECT_EQ(g.Count, 500);
    EXPECT_EQ(g.XLabel, QStringLiteral("Period [h]"));
    EXPECT_EQ(g.YLabel, QStringLiteral("Amplitude"));
    // Point i shows bin i + 60, so the 500 points run from bin 61, 26.86 hours, to bin 560, 2.93
    // hours, and the daily peak in bin 68 is point 8.
    EXPECT_DOUBLE_EQ(g.X[1], PeriodogramBinHours(61));
    EXPECT_DOUBLE_EQ(g.X[500], PeriodogramBinHours(560));
    EXPECT_DOUBLE_EQ(g.Y[8], PeriodogramAmplitudes[68]);
    EXPECT_DOUBLE_EQ(g.C[1], 10);
    EXPECT_EQ(g.YMin, 0);
    EXPECT_GE(g.YMax, g.Y[8]);
    EXPECT_TRUE(g.Connect);
    // The plot is painted in its colour and the curve passes the peak.
    const QImage &canvas = box->Canvas();
    int plotPixels = 0;
    // Reads one row of pixels across the middle of the plot. What is drawn over the plot may cover
    // some of them, but more than half must keep its colour.
    for (int x = g.X0 + 1; x < g.XEnd; ++x)
        plotPixels += canvas.pixel(x, (g.Y0 + g.YEnd) / 2) == GraphPlotColor;
    EXPECT_GT(plotPixels, (g.XEnd - g.X0) / 2);
    const int peakX = g.PointPixelX(8);
    EXPECT_NE(canvas.pixel(peakX, g.ValuePixelY(g.Y[8])), GraphPlotColor);
    // The pointer goes to the column of the peak at mid height, not onto the curve, and the
    // read-out still gives the amplitude of the peak.
    QTest::mouseMove(box, QPoint(peakX, (g.Y0 + g.YEnd) / 2));
    QCoreApplication::processEvents();
    auto *label = form->findChild<QLabel *>(QStringLiteral("XYLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().endsWith(QStringLiteral(" hours: ") +
                                       FormatFloat(QStringLiteral("0.###"), PeriodogramAmplitudes[68])))
        << label->text().toStdString();
    // The read-out stands on the graph, at 0.66 of its width, 3 pixels down,
    // also after the window changed its size.
    for (const QSize size : {QSize(830, 610), QSize(1000, 700)}) {
        form->resize(size);
        QCoreApplication::processEvents();
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->mapTo(box, QPoint(0, 0)), QPoint(qRound(0.66 * box->width()), 3)) << box->width();
        EXPECT_LE(label->mapTo(box, QPoint(label->width(), 0)).x(), box->width());
    }
    form->resize(830, 610);
    QCoreApplication::processEvents();
    // This close to the corner the pointer is outside the plot, where the read-out is emptied.
    QTest::mouseMove(box, QPoint(1, 1));
    EXPECT_TRUE(label->text().isEmpty());
    KeepScreenshot(form.get(), QStringLiteral("sleep_periodogram"));
    // The form is destroyed while the list of pages is still filled; only then is the list emptied
    // for the next test.
    form.reset();
    SleepWindowPages() = {};
}

TEST_F(PeriodogramTest, AFormWithoutThePageIsLeftAsItWas)
{
    Nights(8000, 8010);
    ComputeSleepStatistics(true);
    DisplayFrom = 8000;
    InstallSleepPages();
    auto form = std::make_unique<TSleepForm>();
    // Deleting a child widget also takes it out of its parent, so the form does not delete it a
    // second time.
    delete form->findChild<QWidget *>(QStringLiteral("PeriodogramTab"));
    ASSERT_EQ(form->findChild<QWidget *>(QStringLiteral("PeriodogramTab")), nullptr);
    TPaintBox *const before = form->Graph->PaintBox;
    // Called directly, since there is no tab left to select. Without its page the painter must not
    // take over the graph that the pages share.
    PaintPeriodogramPage(*form);
    EXPECT_EQ(form->Graph->PaintBox, before);
    form.reset();
    SleepWindowPages() = {};
}

} // namespace
