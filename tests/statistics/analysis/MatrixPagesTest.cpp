// The analysis window's matrix pages without the window: the coloured tables,
// the stabilization and SInc decay curves, the SInc export, the correlation
// graphs, the R-Factor decay and the factor surfaces.
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/numeric/Real48.h"
#include "core/text/NumberDateFormat.h"
#include "database/elements/DataRecord.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/GradeCurves.h"
#include "memory/older/OptimizationRecord.h"
#include "memory/analysis/MatrixFits.h"
#include "statistics/analysis/CorrelationGraphs.h"
#include "statistics/analysis/MatrixTables.h"
#include "statistics/analysis/StabilizationCurves.h"
#include "statistics/graphs/Graph.h"
#include "statistics/graphs/Graph3D.h"
#include "support/ServiceDoubles.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr TColor Green = RGBColor(0, 255, 0);
constexpr TColor HalfRed = RGBColor(128, 127, 0); // Round(0.5 x 255) = 128
constexpr TColor Red = RGBColor(255, 0, 0);

// Tests share MemoryModel() with the whole process, so the fixture resets it on both sides of a
// test. The record, the sink and the graph are members, hence new for each test.
class MatrixPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        MemoryModel().Reset();
        CreateOptimizationRecord(Record);
        SetMessageSink(&Sink);
    }
    void TearDown() override
    {
        // The sink is a member of the fixture, so its address has to be withdrawn here, before the
        // members are destroyed. A message sent later would otherwise go to a dead object.
        SetMessageSink(nullptr);
        MemoryModel().Reset();
    }
    // Categories count from 1 to 20. The cast to uint8_t lets the loops below use plain int
    // without narrowing at each call.
    static double D(int c) { return DifficultyOfCategory(uint8_t(c)); }
    static double S(int c) { return StabilityOfCategory(uint8_t(c)); }
    // Writes through a temporary TOptimizationRecord into the bytes of Record, so a table built
    // afterwards sees the value. Values are raw 16-bit numbers: factors are stored in thousandths,
    // 9500 standing for 9.5, while Cases holds plain counts. Nothing above 65535 fits.
    void SetCell(TOptimizationMatrix m, int row, int column, int value)
    {
        TOptimizationRecord(Record).SetCell(m, row, column, uint16_t(value));
    }

    QByteArray Record;
    TRecordingSink Sink;
    TGraph Graph;
};

// ---- Tables ----

TEST_F(MatrixPages, HeadersAndCornersOfBothFamilies)
{
    // Cells are addressed column first, then row, with index 0 for the headers. Cells[2][0] is
    // thus the header of the second difficulty, and Cells[0][1] that of the first stability.
    // Twenty categories and one header make 21 divisions.
    const TMatrixTable recall = BuildMatrixTable(mtRecall, Record);
    EXPECT_EQ(recall.Divisions, 21);
    EXPECT_EQ(recall.Cells[0][0].Text, "S/Diff");
    EXPECT_EQ(recall.Cells[1][0].Text, " 0");
    EXPECT_EQ(recall.Cells[2][0].Text, " 0.05");
    EXPECT_EQ(recall.Cells[20][0].Text, " 1");
    EXPECT_EQ(recall.Cells[0][1].Text, FormatFloat(" 0", S(1)));
    EXPECT_EQ(recall.Cells[0][1].Sample, TMatrixCell::Corner);
    EXPECT_EQ(recall.Cells[1][0].Fill, clBlue);
    EXPECT_EQ(recall.Cells[1][0].TextColor, clWhite);

    // The metric table has one more row and column for averages, hence 22 divisions, with the
    // averages at index 21.
    const TMatrixTable metric = BuildMatrixTable(mtMetric, Record);
    EXPECT_EQ(metric.Divisions, 22);
    EXPECT_EQ(metric.HeaderSample, "999.99");
    EXPECT_EQ(metric.CornerSample, "666666");
    // The corner and the two headers of the averages, one ending the top row and one ending the
    // left column, stand out in bold on navy. Ordinary cells such as [3][3] stay plain.
    for (const auto &[c, r] : {std::pair{0, 0}, {21, 0}, {0, 21}}) {
        EXPECT_EQ(metric.Cells[size_t(c)][size_t(r)].Fill, clNavy) << c << "," << r;
        EXPECT_TRUE(metric.Cells[size_t(c)][size_t(r)].Bold);
    }
    EXPECT_EQ(metric.Cells[21][0].Text, "Avg");
    EXPECT_FALSE(metric.Cells[3][3].Bold);

    // These four tabs have A-Factors across and repetitions down. The A-Factor grows by 0.3 per
    // column, so column 20 is 1.2 + 19 x 0.3 = 6.9.
    for (const int tab : {mtIntervals, mtRFactors, mtOFactors, mtRFCases}) {
        const TMatrixTable t = BuildMatrixTable(tab, Record);
        EXPECT_EQ(t.Cells[0][0].Text, "Rep/AF");
        EXPECT_EQ(t.CornerSample, "Rep/AF");
        EXPECT_EQ(t.Cells[1][0].Text, " 1.2");
        EXPECT_EQ(t.Cells[20][0].Text, " 6.9");
        EXPECT_EQ(t.Cells[0][20].Text, " 20");
    }
    EXPECT_EQ(BuildMatrixTable(mtIntervals, Record).CellSample, "99.99m");
    EXPECT_EQ(BuildMatrixTable(mtRFCases, Record).CellSample, "60,000");
}

TEST_F(MatrixPages, ANewCollectionShowsDashesOnWhiteAndZeroAverages)
{
    // These five tabs are filled from the memory model, which SetUp has just reset. A fit without
    // cases must show as a dash and not as a number such as 0%.
    for (const int tab : {mtRecall, mtMetric, mtCases, mtR90, mtSInc}) {
        const TMatrixTable t = BuildMatrixTable(tab, Record);
        for (int c = 1; c <= 20; ++c)
            for (int r = 1; r <= 20; ++r) {
                // ASSERT leaves the test at the first wrong cell. With EXPECT, one broken table
                // could print hundreds of failures, as five tabs of 400 cells are checked.
                ASSERT_EQ(t.Cells[size_t(c)][size_t(r)].Text, "-") << tab << ": " << c << "," << r;
                ASSERT_EQ(t.Cells[size_t(c)][size_t(r)].Fill, clWhite);
            }
    }
    const TMatrixTable metric = BuildMatrixTable(mtMetric, Record);
    // Index 21 is the average of a column or a row, and i = 21 reaches the average of the whole
    // table. Unlike a cell, an average without cases reads 0 and not a dash.
    for (int i = 1; i <= 21; ++i) {
        EXPECT_EQ(metric.Cells[size_t(i)][21].Text, "0");
        EXPECT_EQ(metric.Cells[21][size_t(i)].Fill, HeatColor(0));
    }
    EXPECT_EQ(metric.Cells[3][21].Pen, clBlue);
}

TEST_F(MatrixPages, CellTextsAndColours)
{
    // Each row gives the cell, its text and its fill. Limits apply before drawing: a stability
    // increase of 0.1 is raised to 0.2 and 80 is lowered to 50, while the shade is a share of 6,
    // so 3 gives the half-way colour and 50 the full red. An interval cell takes its shade from
    // its second argument over 3 (1.5 / 3 = 0.5), unless the flag turns it yellow, which holds for
    // a dash too.
    const struct {
        TMatrixCell cell;
        const char *text;
        TColor fill;
    } cases[] = {
        {PercentCell(-5, 3), "0%", Green},
        {PercentCell(90, 1), "90%", HalfRed},
        {PercentCell(95.04, 0), "-", clWhite},
        {CasesCell(150), "150", HalfRed},
        {CasesCell(600), "600", Red},
        {SIncCell(0.1, 1), "0.2", TwoColorScale(false, 0.2 / 6)},
        {SIncCell(3, 4), "3", HalfRed},
        {SIncCell(80, 1), "50", Red},
        {MetricCell(0.5, 2), "0.5", clBlue},
        {MetricCell(0.5, 0), "-", clWhite},
        {MetricAverageCell(1, 3, false), "0.333", HeatColor(1.0 / 3)},
        {MetricAverageCell(1, 3, true), "0.3333", HeatColor(1.0 / 3)},
        {MetricAverageCell(5, 0, true), "0", clWhite},
        {IntervalCell(4, 1.5, false), "4.0", HalfRed},
        {IntervalCell(4, 1.5, true), "4.0", clYellow},
        {IntervalCell(40000, 1.5, false), "-", clWhite},
        {IntervalCell(40000, 1.5, true), "-", clYellow},
        {FactorCell(9.5), "9.5", Red},
        {FactorCell(1.25), "1.25", HalfRed},
        {RFCasesCell(0), "-", clWhite},
        {RFCasesCell(59999), "59999", Red},
        {RFCasesCell(60000), "60000+", Red},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.cell.Text, QString::fromLatin1(c.text));
        EXPECT_EQ(c.cell.Fill, c.fill) << c.text;
        EXPECT_EQ(c.cell.TextColor, clBlack) << c.text;
    }
}

TEST_F(MatrixPages, IntervalLabelsShortenByMagnitude)
{
    // The expected labels use months of 30 days and years of 360: 105 / 30 = 3.5m, 900 / 360 =
    // 2.5y. At 36000 days, which is 100 such years, the label becomes a dash.
    const std::pair<double, const char *> cases[] = {
        {4.0, "4.0"}, {12.5, "12.5"}, {105, "3.5m"}, {210, "7m"}, {900, "2.5y"}, {5400, "15y"}, {36000, "-"},
    };
    for (const auto &[days, text] : cases)
        EXPECT_EQ(IntervalLabel(days), QString::fromLatin1(text)) << days;
}

TEST_F(MatrixPages, IntervalsChainFromTheFirstInterval)
{
    // Column 5 gets factors of 60 from the second repetition on. Row 1 keeps its own value, since
    // it holds an interval and not a factor.
    for (int r = 2; r <= 20; ++r)
        SetCell(TOptimizationMatrix::OFM, 5, r, 60000);
    const TOptimizationRecord rec(Record);
    // The raw cells are thousandths, and the division by 1000.0 also keeps the arithmetic in
    // floating point. With an integer 1000 the fractions would be lost and the labels below would
    // differ.
    auto ofm = [&rec](int c, int r) { return rec.Cell(TOptimizationMatrix::OFM, c, r) / 1000.0; };
    const TMatrixTable t = BuildMatrixTable(mtIntervals, Record);
    EXPECT_EQ(t.Cells[3][1].Text, IntervalLabel(ofm(3, 1)));
    // From the second row on, the chain starts at the first interval of column 1, not at that of
    // its own column. Row 1 still shows the own value of each column, as the check before this one
    // expects.
    EXPECT_EQ(t.Cells[3][2].Text, IntervalLabel(ofm(3, 2) * ofm(1, 1)));
    EXPECT_EQ(t.Cells[3][3].Text, IntervalLabel(ofm(3, 3) * ofm(3, 2) * ofm(1, 1)));
    // A cell is coloured by the factor that leads on from it, so row 1 takes its shade from row 2.
    // The share is held to 1 for factors above 3.
    EXPECT_EQ(t.Cells[1][1].Fill, TwoColorScale(false, std::min(ofm(1, 2) / 3, 1.0)));
    // Yellow marks the first intervals of columns 2 to 20, which do not start the chains checked
    // here. Column 1 alone has the usual shade in this row.
    for (int c = 2; c <= 20; ++c)
        EXPECT_EQ(t.Cells[size_t(c)][1].Fill, clYellow);
    // Repetition 20 has no following factor to take a shade from, so a fixed 1.1 stands in its
    // place.
    EXPECT_EQ(t.Cells[3][20].Fill, TwoColorScale(false, 1.1 / 3));
    // 60-fold steps pass 100 years by the fourth repetition.
    EXPECT_EQ(t.Cells[5][5].Text, "-");
    EXPECT_EQ(t.Cells[5][5].Fill, clWhite);
}

TEST_F(MatrixPages, FactorTablesReadTheRecord)
{
    // The three matrices share the cell [2][3] but print it differently: the R-Factor drops
    // trailing zeros (9.5), the O-Factor keeps two decimals (2.50), and a count of 60000 or more
    // is cut to 60000+.
    SetCell(TOptimizationMatrix::RFM, 2, 3, 9500);
    SetCell(TOptimizationMatrix::OFM, 2, 3, 2500);
    SetCell(TOptimizationMatrix::Cases, 2, 3, 61000);
    EXPECT_EQ(BuildMatrixTable(mtRFactors, Record).Cells[2][3].Text, "9.5");
    EXPECT_EQ(BuildMatrixTable(mtOFactors, Record).Cells[2][3].Text, "2.50");
    EXPECT_EQ(BuildMatrixTable(mtRFCases, Record).Cells[2][3].Text, "60000+");
    EXPECT_EQ(BuildMatrixTable(mtRFCases, Record).Cells[2][4].Text, "-");
}

TEST_F(MatrixPages, ModelTablesShowTheFitsOfTheirCell)
{
    // One retrievability category almost always recalled: recall at 90% high,
    // the R90 of the steep line below 0.
    TMemoryModel &m = MemoryModel();
    // Indices are difficulty, stability and retrievability. Recall holds the number recalled, so
    // this is 99 out of 100. The stability increase goes into another retrievability category, as
    // it has its own counts and its own fit.
    m.RecallCount(3, 4, 10) = 100;
    m.Recall(3, 4, 10) = 99;
    m.SIncCount(3, 4, 12) = 5;
    m.SInc(3, 4, 12) = 2.5;
    int n = 0;
    double deviation = 0, r90 = 0, slope = 0;
    const double recall = RecallAtR90Matrix(D(3), S(4), n, deviation, r90, slope);
    // A precondition of the R90 checks below: they show that a negative fit is printed as 0% in
    // green. If the fit stopped going below zero, those checks would no longer test the limit.
    ASSERT_LT(r90, 0);
    EXPECT_EQ(BuildMatrixTable(mtRecall, Record).Cells[3][4].Text, PercentCell(recall, n).Text);
    EXPECT_EQ(BuildMatrixTable(mtR90, Record).Cells[3][4].Text, "0%");
    EXPECT_EQ(BuildMatrixTable(mtR90, Record).Cells[3][4].Fill, Green);
    EXPECT_EQ(BuildMatrixTable(mtCases, Record).Cells[3][4].Text, "100");
    const TMatrixTable metric = BuildMatrixTable(mtMetric, Record);
    // With a single filled cell, its column average, row average and overall average all equal its
    // deviation. They differ in precision alone: two decimals in the cell, three at the edges,
    // four in the corner.
    EXPECT_EQ(metric.Cells[3][4].Text, FormatFloat("0.##", deviation));
    EXPECT_EQ(metric.Cells[3][21].Text, FormatFloat("0.###", deviation));
    EXPECT_EQ(metric.Cells[21][4].Text, FormatFloat("0.###", deviation));
    EXPECT_EQ(metric.Cells[21][21].Text, FormatFloat("0.####", deviation));
    // The neighbouring column has no cases, so its average stays 0 and takes nothing from column
    // 3.
    EXPECT_EQ(metric.Cells[4][21].Text, "0");
    double a = 0, b = 0, gap = 0;
    int sincCases = 0;
    // Repeats the fit that the table makes for this cell. The fit also returns its number of
    // cases, which SIncCell needs to choose between a value and a dash.
    const double sInc = RecallAtR90Fit(a, b, gap, D(3), S(4), sincCases);
    EXPECT_EQ(BuildMatrixTable(mtSInc, Record).Cells[3][4].Text, SIncCell(sInc, sincCases).Text);
}

TEST_F(MatrixPages, PaintingPutsCellsOnTheirGrid)
{
    // The expected sizes are the side divided by the divisions, rounded, less one pixel. 430 / 21
    // = 20.5 gives 20 and then 19, and 300 / 22 = 13.6 gives 14 and then 13.
    EXPECT_EQ(MatrixCellSize(441, 441, 21), QSize(20, 20));
    EXPECT_EQ(MatrixCellSize(430, 300, 21), QSize(19, 13));
    EXPECT_EQ(MatrixCellSize(462, 300, 22), QSize(20, 13));
    MemoryModel().RecallCount(2, 3, 5) = 600;
    QImage canvas(441, 441, QImage::Format_RGB32);
    // Starting from black shows that the painter also clears the area beyond the table. With cells
    // of 20 pixels the 21 divisions end at 420, so the pixel at 440 lies outside and still has to
    // turn white.
    canvas.fill(Qt::black);
    PaintMatrixTable(canvas, BuildMatrixTable(mtCases, Record));
    // Inside a cell, left of its text (which starts 2 pixels in).
    auto inside = [&canvas](int c, int r) { return canvas.pixel(c * 20 + 1, r * 20 + 18); };
    EXPECT_EQ(inside(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(inside(0, 2), qRgb(0, 0, 255));
    EXPECT_EQ(inside(2, 3), qRgb(255, 0, 0));
    EXPECT_EQ(inside(4, 3), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(440, 440), qRgb(255, 255, 255)); // beyond the table
    EXPECT_EQ(canvas.pixel(2 * 20, 3 * 20), qRgb(0, 0, 0)); // the black outline
}

// ---- Stabilization and SInc decay ----

TEST_F(MatrixPages, AStabilizationCurveHoldsItsFitAndAxis)
{
    MemoryModel().SIncCount(2, 3, 20) = 4;
    MemoryModel().SInc(2, 3, 20) = 3.5;
    // The curve is exp(A x (1 - R) + B), so at R = 100% it equals e^B. The last point has R = 11%:
    // the third fit gives exp(0.89 + 0.5), about 4.01, under an axis of 5. Results are held
    // between 0.3 and 50.
    const struct {
        double A, B;
        double yMax, lowest, highest;
    } fits[] = {
        {10, 1, 51, std::exp(1.0), 50},          // e^11 is drawn at 50
        {0.1, -3, 1, 0.3, 0.3},                   // e^-3 is drawn at 0.3
        {1, 0.5, 5, std::exp(0.5), std::exp(0.5 + 0.89)},
    };
    for (const auto &f : fits) {
        Graph.GraphInit();
        // The categories are passed as stability 3, then difficulty 2, the reverse of the order
        // used by SIncCount above. The lambda replaces the model's fit, so the expected numbers
        // depend on the table alone.
        ShowStabilizationCurve(Graph, nullptr, 3, 2, [&f](double, double) {
            return TSIncFitCell{7.5, f.A, f.B, 12};
        });
        // The axis follows the fitted curve and not the measured point: the second fit gives a
        // maximum of 1 although the point is at 3.5.
        EXPECT_EQ(Graph.YMax, f.yMax) << f.A;
        EXPECT_NEAR(Graph.Apx1[1], f.lowest, 1e-9) << f.A;   // R = 100%
        EXPECT_NEAR(Graph.Apx1[20], f.highest, 1e-9) << f.A; // the lowest category, drawn at 11%
        // The second curve is the first multiplied by the retrievability, here 11%.
        EXPECT_NEAR(Graph.Apx2[20], Graph.Apx1[20] * 0.11, 1e-9);
    }
    EXPECT_EQ(Graph.X[1], 100);
    EXPECT_EQ(Graph.X[20], 11);
    // Points run from high to low retrievability, so category 20, filled above, comes first.
    EXPECT_EQ(Graph.Y[1], 3.5);
    EXPECT_EQ(Graph.C[1], 4);
    // Categories without cases are drawn at 1, which means no increase, and carry no weight.
    for (int i = 2; i <= 20; ++i) {
        EXPECT_EQ(Graph.Y[size_t(i)], 1);
        EXPECT_EQ(Graph.C[size_t(i)], 0);
    }
    Graph.GraphInit();
    // With A = 10 and B = 1 the minimum is e^1 = 2.72, while the maximum e^11 is printed at its
    // limit of 50. The same 50 appears as the factor in the printed formula.
    ShowStabilizationCurve(Graph, nullptr, 1, 1, [](double, double) { return TSIncFitCell{7.5, 10, 1, 12}; });
    EXPECT_EQ(Graph.Descriptions,
              "SIncMin=2.72   SIncMax=50.00  Stab90=7.50  Gain=10.00  SInc=50.00*exp(-10.00*R)  Cases=12");
    EXPECT_TRUE(Graph.approx1 && Graph.approx2 && !Graph.approx3 && Graph.Connect);
    EXPECT_EQ(Graph.XLabel, "Retrievability [%]");
}

TEST_F(MatrixPages, SIncDecayHoldsPointsCurveAndAxis)
{
    // One lambda supplies the measured points and the other the decay law. The values 0.1 and 80
    // lie outside the range of the points on purpose and have to come out as 0.2 and 50.
    ShowSIncDecay(
        Graph, nullptr, 4,
        [](double, double S) { return TSIncFitCell{S < 10 ? 0.1 : 80, 1, 1, 2}; },
        [](double) { return TSIncDecayFit{-0.5, std::log(99.0), 100, 7}; });
    EXPECT_EQ(Graph.YMin, 0);
    EXPECT_EQ(Graph.YMax, 6);
    EXPECT_EQ(Graph.YCalibrations, 13);
    EXPECT_EQ(Graph.XCalibrations, 20);
    EXPECT_EQ(Graph.XMax, S(20));
    for (int j = 1; j <= 20; ++j) {
        EXPECT_EQ(Graph.Y[size_t(j)], S(j) < 10 ? 0.2 : 50) << j;
        EXPECT_EQ(Graph.C[size_t(j)], 2);
        // The law is (100 - 1) x S^-0.5 + 1, with 99 coming back from its logarithm. The curve has
        // its own limits, 0.1 and 30, which differ from those of the points.
        const double curve = 99 / std::sqrt(S(j)) + 1;
        EXPECT_NEAR(Graph.Apx1[size_t(j)], std::clamp(curve, 0.1, 30.0), 1e-9) << j;
    }
    // At the first stability, about 2 days, the law gives 99 / 1.41 + 1, about 71, so the upper
    // limit is really reached.
    EXPECT_EQ(Graph.Apx1[1], 30);
    EXPECT_EQ(Graph.Descriptions,
              "Cases=7    Decay=-0.500    SInc Max=100.000     Yellow: SInc=(100-1)*S^-0.5+1   ");
}

// ---- stats/SInc90matrix.csv ----

TEST_F(MatrixPages, TheSIncFileHoldsFiveBlocksAndTheFits)
{
    // The fields are the value at R = 0.9, A, B and the cases. The maximum is e^(0.5 + 0.25) =
    // 2.12 and the minimum e^0.25 = 1.28.
    const auto fit = [](double, double) { return TSIncFitCell{1.234, 0.5, 0.25, 3}; };
    const QStringList lines = SInc90MatrixText(fit).split(QStringLiteral("\r\n"));
    const std::pair<int, const char *> blocks[] = {
        {0, "SInc at R=0.9 computed with Algorithm QV-17"}, {23, "SIncMax in the Stabilization curve"},
        {46, "SIncMin in the Stabilization curve"},          {69, "Spacing effect Gain in the Stabilization curve"},
        {92, "Repetition caseas"},
    };
    const char *firstCells[] = {"1.23", "2.12", "1.28", "0.5", "3"}; // e^0.75 and e^0.25 in the middle
    for (int b = 0; b < 5; ++b) {
        const int at = blocks[b].first;
        EXPECT_EQ(lines[at], blocks[b].second);
        EXPECT_TRUE(lines[at + 1].startsWith("Stab/Diff,D= 0,D= 0.05,")) << lines[at + 1].toStdString();
        EXPECT_TRUE(lines[at + 2].startsWith("S= 2,")) << lines[at + 2].toStdString();
        EXPECT_EQ(lines[at + 2].split(u',')[1], firstCells[b]) << b;
        EXPECT_EQ(lines[at + 22], "");
    }
    EXPECT_EQ(lines[115], "");
    const char *rows[] = {"Decay (A),", "B (ln(SIncMax)),", "SInc Max (exp(B)),", "Cases,"};
    const QRegularExpression numbers[] = {QRegularExpression("^-?\\d+\\.\\d{3}$"), QRegularExpression("^-?\\d+\\.\\d{2}$"),
                                          QRegularExpression("^-?\\d+\\.\\d{2}$"), QRegularExpression("^0$")};
    for (int i = 0; i < 4; ++i) {
        const QString &line = lines[116 + i];
        ASSERT_TRUE(line.startsWith(rows[i])) << line.toStdString();
        // The label includes its own comma, so cutting it leaves just the values. The comma after
        // the last value yields an empty 21st field, which the loop below does not visit.
        const QStringList fields = line.mid(int(strlen(rows[i]))).split(u',');
        ASSERT_EQ(fields.size(), 21); // 20 values, each followed by a comma
        for (int d = 0; d < 20; ++d)
            EXPECT_TRUE(numbers[i].match(fields[d]).hasMatch()) << line.toStdString();
    }
    for (const QString &line : lines) {
        // Table lines contain digits and must end with a comma. The first title contains digits
        // too, from R=0.9, so it is excluded by its text.
        if (!line.isEmpty() && line.contains(QRegularExpression("\\d")) && !line.startsWith("SInc at")) {
            EXPECT_TRUE(line.endsWith(u',')) << line.toStdString();
        }
    }
    // A new collection: every cell "-".
    const QStringList empty = SInc90MatrixText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(empty[2], QStringLiteral("S= 2,") + QStringLiteral("-,").repeated(20));
}

TEST_F(MatrixPages, AFailureInsideABlockEndsThatBlockOnly)
{
    // A block calls the fit once per cell, 400 times in all. Call 405 is therefore the fifth cell
    // of the second block, after four values have been written.
    int calls = 0;
    const auto fit = [&calls](double, double) {
        if (++calls == 405) // the second block, its first row, fifth cell
            throw std::runtime_error("broken cell");
        return TSIncFitCell{1.5, 0.5, 0.25, 3};
    };
    const QStringList lines = SInc90MatrixText(fit).split(QStringLiteral("\r\n"));
    // One failure gives one message, though three more blocks follow it. The assertion also guards
    // the access to Lines[0].
    ASSERT_EQ(Sink.Lines.size(), 1);
    EXPECT_TRUE(Sink.Lines[0].text.contains("Error exporting SInc data"));
    EXPECT_EQ(lines[23], "SIncMax in the Stabilization curve");
    EXPECT_EQ(lines[25], "S= 2,2.12,2.12,2.12,2.12,"); // then the next title
    EXPECT_EQ(lines[26], "SIncMin in the Stabilization curve");
    EXPECT_EQ(lines[49], "Spacing effect Gain in the Stabilization curve");
    EXPECT_EQ(lines.size(), 121 - 20); // 20 rows fewer
}

// ---- Correlation graphs ----

TEST_F(MatrixPages, CorrelationGraphsKeepTheirRanges)
{
    TDataRecord data;
    data.MeasuredFI = TReal48::FromDouble(10);
    const struct {
        int tab;
        const char *x, *y;
        int count;
        double xMin, xMax;
        int xCal, xDec;
        double yMin, yMax;
        int yCal, yDec;
    } views[] = {
        {cgFIvsPriority, "Priority", "Measured FI", 20, 1, 20, 20, 2, 0, 15, 10, 0},
        {cgFirstInterval, "Lapses", "Interval", 20, 0, 19, 20, 0, 0, 20, 11, 0},
        {cgDFactor, "A-Factor", "D-Factor", 20, 1.2, 6.9, 20, 1, 0, 3, 16, 1},
        {cgFirstGrade, "A-Factor", "Grade", 20, 1.2, 6.9, 20, 1, 0, 5, 11, 1},
        {cgGradeVsFI, "Expected forgetting index", "Grade", 18, 3, 20, 18, 0, 0, 5, 11, 1},
    };
    for (const auto &v : views) {
        // The views share one graph, so it is cleared before each of them. Otherwise labels or
        // descriptions of the previous view could satisfy the checks of the next.
        Graph.GraphInit();
        ShowCorrelationGraph(v.tab, Graph, nullptr, data, Record);
        EXPECT_EQ(Graph.XLabel, v.x);
        EXPECT_EQ(Graph.YLabel, v.y);
        EXPECT_EQ(Graph.Count, v.count) << v.y;
        EXPECT_EQ(Graph.XMin, v.xMin) << v.y;
        EXPECT_EQ(Graph.XMax, v.xMax) << v.y;
        EXPECT_EQ(Graph.XCalibrations, v.xCal) << v.y;
        EXPECT_EQ(Graph.XDec, v.xDec) << v.y;
        EXPECT_EQ(Graph.YMin, v.yMin) << v.y;
        EXPECT_EQ(Graph.YMax, v.yMax) << v.y;
        EXPECT_EQ(Graph.YCalibrations, v.yCal) << v.y;
        EXPECT_EQ(Graph.YDec, v.yDec) << v.y;
        EXPECT_TRUE(Graph.approx1 && Graph.Connect);
        for (int i = 1; i <= v.count; ++i) {
            if (v.tab != cgFirstGrade) { // its own function limits that curve
                EXPECT_GE(Graph.Apx1[size_t(i)], v.yMin) << v.y << i;
                EXPECT_LE(Graph.Apx1[size_t(i)], v.yMax) << v.y << i;
            }
            if (v.tab == cgFirstInterval) {
                EXPECT_GE(Graph.C[size_t(i)], 1);
            }
        }
        if (v.tab == cgFirstInterval || v.tab == cgDFactor || v.tab == cgFirstGrade) {
            EXPECT_EQ(Graph.Descriptions, "");
        }
    }
    // The graph still holds the last view of the table, the grade against the forgetting index,
    // whose X axis starts at 3. Reordering the table would break this check and the description
    // below.
    EXPECT_EQ(Graph.X[1], 3);
    double A = 0, B = 0;
    FitGradeVsFI(Record, A, B);
    EXPECT_EQ(Graph.Descriptions, "A=" + FormatFloat("0.###", A) + "   B=" + FormatFloat("0.###", B) +
                                      "      Grade=Exp(A*FI+B)");
    Graph.GraphInit();
    ShowDFactorGraph(Graph, nullptr, Record);
    EXPECT_EQ(Graph.X[1], 1.2);
    EXPECT_EQ(Graph.Y[1], 1);
    EXPECT_EQ(Graph.C[1], 1);
}

TEST_F(MatrixPages, ForgettingIndexByPriority)
{
    TDataRecord data;
    // A priority group without cases shows the measured index of the collection. 60 lies above the
    // upper limit, so the points come out at 50.
    data.MeasuredFI = TReal48::FromDouble(60);
    ShowFIvsPriorityGraph(Graph, nullptr, data);
    // A new collection: the measured index held to 50 everywhere, no weight,
    // a flat fit.
    EXPECT_EQ(Graph.YMax, 50);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(Graph.Y[size_t(i)], 50);
        EXPECT_EQ(Graph.C[size_t(i)], 0);
        EXPECT_NEAR(Graph.Apx1[size_t(i)], 50, 1e-6);
    }
    EXPECT_TRUE(Graph.Descriptions.startsWith("Avg=0, Cases=0,    A=")) << Graph.Descriptions.toStdString();
    EXPECT_TRUE(Graph.Descriptions.endsWith(",    FI=Exp(A*Priority+B)"));

    // An index of 1 tests the lower limit, which is 3. Group 4 counts from zero and becomes point
    // 5, with 120 / 10 = 12; the average is also 12 because empty groups have no weight.
    data.MeasuredFI = TReal48::FromDouble(1);
    data.FI_vs_Priority[4].Count = 10;
    data.FI_vs_Priority[4].FI_sum = TReal48::FromDouble(120);
    Graph.GraphInit();
    ShowFIvsPriorityGraph(Graph, nullptr, data);
    EXPECT_EQ(Graph.Y[1], 3);
    EXPECT_EQ(Graph.Y[5], 12);
    EXPECT_EQ(Graph.YMax, 15);
    EXPECT_TRUE(Graph.Descriptions.startsWith("Avg=12, Cases=10,"));
}

TEST_F(MatrixPages, RFactorDecayOfAnAFactor)
{
    // Keeps the bytes from before the calls, to compare them at the end.
    const QByteArray before = Record;
    // The axis ends at 5.1 at least and grows with larger A-Factors. There is one mark for each
    // 0.3 from 1.2: (5.1 - 1.2) / 0.3 + 1 = 14, and for 6.9 it is 20.
    const struct {
        int a;
        const char *label;
        double yMax;
        int yCal;
    } cases[] = {{1, "RFs for AF=1.2", 5.1, 14}, {14, "RFs for AF=5.1", 5.1, 14}, {15, "RFs for AF=5.4", 5.4, 15},
                 {20, "RFs for AF=6.9", 6.9, 20}};
    for (const auto &c : cases) {
        Graph.GraphInit();
        ShowOFDecay(Graph, nullptr, Record, c.a);
        EXPECT_EQ(Graph.YLabel, c.label);
        EXPECT_NEAR(Graph.YMax, c.yMax, 1e-9) << c.a;
        EXPECT_EQ(Graph.YCalibrations, c.yCal) << c.a;
        // Repetition 1 holds an interval, not a factor, so the curve starts at 2 and has 19
        // points.
        EXPECT_EQ(Graph.Count, 19);
        EXPECT_EQ(Graph.X[1], 2);
        for (int i = 1; i <= 19; ++i) {
            EXPECT_GE(Graph.C[size_t(i)], 1);
            EXPECT_GE(Graph.Apx1[size_t(i)], Graph.YMin - 1e-12);
            EXPECT_LE(Graph.Apx1[size_t(i)], Graph.YMax + 1e-12);
            // At the lowest A-Factor the curve is flat at 1.2 and no decay is printed.
            if (c.a == 1) {
                EXPECT_EQ(Graph.Apx1[size_t(i)], 1.2);
            }
        }
        if (c.a == 1) {
            EXPECT_EQ(Graph.Descriptions, "");
        } else {
            EXPECT_TRUE(QRegularExpression("^DF=\\d+\\.\\d{3}   Blue=OFs   Yellow=Best RF fit$")
                            .match(Graph.Descriptions)
                            .hasMatch())
                << Graph.Descriptions.toStdString();
        }
    }
    EXPECT_EQ(Record, before); // the D-Factor is recomputed on a copy
}

TEST_F(MatrixPages, FactorSurfacesHoldTheFirstIntervalBelowTheAxis)
{
    // Row 1 holds a first interval. Here it is 9.0, which must be lowered to 6.9, the top of the
    // factor range, while 2.5 in row 2 passes unchanged.
    SetCell(TOptimizationMatrix::RFM, 3, 1, 9000);
    SetCell(TOptimizationMatrix::RFM, 3, 2, 2500);
    SetCell(TOptimizationMatrix::OFM, 4, 1, 5000);
    TGraph3D g;
    ShowRFactorSurface(g, nullptr, Record);
    EXPECT_EQ(g.YLabel, "R-Factor");
    EXPECT_EQ(g.XLabel, "A-Factor");
    EXPECT_EQ(g.ZLabel, "Repetition [1..20]");
    EXPECT_TRUE(g.HighRes);
    EXPECT_EQ(g.Arr[3][1], 6.9);
    EXPECT_EQ(g.Arr[3][2], 2.5);
    // Reuses the surface of the R-Factors, so the call must replace both the labels and the values
    // left from it.
    ShowOFactorSurface(g, nullptr, Record);
    EXPECT_EQ(g.YLabel, "O-Factor");
    EXPECT_EQ(g.Arr[4][1], 5);
    for (int i = 1; i <= 20; ++i)
        EXPECT_LE(g.Arr[size_t(i)][1], 6.9);
}

} // namespace
