/*
 * Turns the memory model and the optimisation record into tables of text and colour, then draws
 * such a table on a picture. BuildMatrixTable picks a fill routine by tab; the routine writes the
 * headers first and then the body, through small functions that format one number and choose its
 * fill. The difficulty and stability tables read the current model through the recall fits, while
 * the A-Factor tables read the record passed in. PaintMatrixTable needs nothing but the finished
 * table, so layout can be checked without drawing.
 */
#include "statistics/analysis/MatrixTables.h"

#include "core/InterfaceState.h"
#include "core/ProcessValues.h"
#include "core/text/NumberDateFormat.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/model/MemoryCategories.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Rounding.h"
#include "statistics/graphs/GraphCanvas.h"

#include <QPainter>
#include <algorithm>

QSize MatrixCellSize(int width, int height, int divisions)
{
    // The pixel taken off keeps the table inside the box when the quotient rounds up: 662 / 21 is
    // 31.52, rounded to 32, and 21 columns of 32 would need 672 pixels, while 21 of 31 need 651.
    return {int(Round(double(width) / divisions)) - 1, int(Round(double(height) / divisions)) - 1};
}

QString IntervalLabel(double days)
{
    auto shortNumber = [](double v, const QChar unit) {
        const QString n = v < 4 ? QString::number(v, 'f', 1) : QString::number(Round(v));
        return unit.isNull() ? n : n + unit;
    };
    // A month counts as 30 days and a year as 12 such months, so 105 days give 3.5m, 210 days 7m
    // and 900 days 2.5y; the dash starts at 36,000 days.
    if (days < 31)
        return QString::number(days, 'f', 1);
    const double months = days / 30;
    if (months < 12)
        return shortNumber(months, u'm');
    const double years = months / 12;
    if (years >= 100)
        return QStringLiteral("-");
    return shortNumber(years, u'y');
}

namespace {

const QString Dash = QStringLiteral("-");

TColor Scale(double f)
{
    // The upper end alone is capped here; PercentCell limits its own lower end before calling.
    return TwoColorScale(false, std::min(f, 1.0));
}

TMatrixCell Header(const QString &text, TColor fill = clBlue, TMatrixCell::TSample sample = TMatrixCell::Header)
{
    TMatrixCell c;
    c.Used = true;
    c.Text = text;
    c.Fill = fill;
    c.Pen = fill;
    c.TextColor = clWhite;
    c.Sample = sample;
    return c;
}

TMatrixCell Body(const QString &text, TColor fill)
{
    TMatrixCell c;
    c.Used = true;
    c.Text = text;
    // The text decides the fill: a dash turns the cell white whatever colour was passed, so
    // callers can compute a colour without checking for missing cases. This also covers the dash
    // IntervalLabel gives for very long intervals.
    c.Fill = text == Dash ? clWhite : fill;
    return c;
}

// Headers of the difficulty x stability tables or of the A-Factor tables.
void SetHeaders(TMatrixTable &t, bool aFactors)
{
    const QString corner = aFactors ? QStringLiteral("Rep/AF") : QStringLiteral("S/Diff");
    if (aFactors)
        t.CornerSample = corner;
    for (int i = 1; i <= 20; ++i) {
        const double column = aFactors ? AFactorFromCategory(i, 1) : DifficultyOfCategory(uint8_t(i));
        t.Cells[size_t(i)][0] = Header(FormatFloat(QStringLiteral(" 0.##"), column));
        const double row = aFactors ? i : StabilityOfCategory(uint8_t(i));
        // Row captions use the Corner sample, so they share the font size of the corner and not
        // that of the column captions.
        t.Cells[0][size_t(i)] = Header(FormatFloat(QStringLiteral(" 0"), row), clBlue, TMatrixCell::Corner);
    }
    t.Cells[0][0] = Header(corner, clBlue, TMatrixCell::Corner);
}

void FillModelTable(TMatrixTable &t, int tab)
{
    SetHeaders(t, false);
    for (int c = 1; c <= 20; ++c)
        for (int r = 1; r <= 20; ++r) {
            const double D = DifficultyOfCategory(uint8_t(c)), S = StabilityOfCategory(uint8_t(r));
            int cases = 0;
            TMatrixCell &cell = t.Cells[size_t(c)][size_t(r)];
            if (tab == mtSInc) {
                double slope = 0, intercept = 0, gap = 0;
                // The fit also sets cases, which SIncCell needs to choose between the number and a
                // dash.
                const double v = RecallAtR90Fit(slope, intercept, gap, D, S, cases);
                cell = SIncCell(v, cases);
                continue;
            }
            double deviation = 0, r90 = 0, slope = 0;
            const double recall = RecallAtR90Matrix(D, S, cases, deviation, r90, slope);
            cell = tab == mtCases ? CasesCell(cases) : PercentCell(tab == mtR90 ? r90 : recall, cases);
        }
}

void FillMetricTable(TMatrixTable &t)
{
    t.Divisions = 22;
    t.HeaderSample = QStringLiteral("999.99");
    t.CornerSample = QStringLiteral("666666");
    // SetHeaders replaces whole cells, the corner included, so the navy headers and the bold flags
    // must come after it.
    SetHeaders(t, false);
    t.Cells[21][0] = Header(QStringLiteral("Avg"), clNavy);
    t.Cells[0][0] = Header(QStringLiteral("S/Diff"), clNavy, TMatrixCell::Corner);
    t.Cells[0][21] = Header(QStringLiteral("Avg"), clNavy, TMatrixCell::Corner);
    for (int i = 0; i <= 21; ++i) {
        t.Cells[size_t(i)][0].Bold = true;
        t.Cells[0][size_t(i)].Bold = true;
    }
    std::array<double, 22> sumC{}, sumR{}, casesC{}, casesR{};
    double sum = 0, cases = 0;
    for (int c = 1; c <= 20; ++c)
        for (int r = 1; r <= 20; ++r) {
            int n = 0;
            double d = 0, r90 = 0, slope = 0;
            RecallAtR90Matrix(DifficultyOfCategory(uint8_t(c)), StabilityOfCategory(uint8_t(r)), n, d, r90, slope);
            t.Cells[size_t(c)][size_t(r)] = MetricCell(d, n);
            // Deviations are weighted by their cases and divided only at the end: 4 over 10 cases
            // and 10 over 30 average to 340 / 40 = 8.5, not 7. The grand total is summed from the
            // cells too, so it is not a mean of the averages.
            sumC[size_t(c)] += n * d;
            casesC[size_t(c)] += n;
            sumR[size_t(r)] += n * d;
            casesR[size_t(r)] += n;
            sum += n * d;
            cases += n;
        }
    for (int i = 1; i <= 20; ++i) {
        t.Cells[size_t(i)][21] = MetricAverageCell(sumC[size_t(i)], casesC[size_t(i)], false);
        t.Cells[21][size_t(i)] = MetricAverageCell(sumR[size_t(i)], casesR[size_t(i)], false);
    }
    t.Cells[21][21] = MetricAverageCell(sum, cases, true);
}

void FillIntervalTable(TMatrixTable &t, const TOptimizationRecord &rec)
{
    t.CellSample = QStringLiteral("99.99m");
    SetHeaders(t, true);
    auto ofm = [&rec](int c, int r) { return rec.Cell(TOptimizationMatrix::OFM, c, r) / 1000.0; };
    // From row 2 on, the intervals of every column build on the first interval of A-Factor
    // category 1. The first interval of columns 2 to 20 is shown in row 1, in yellow, but not
    // carried on.
    const double first = ofm(1, 1);
    for (int c = 1; c <= 20; ++c) {
        double I = ofm(c, 1);
        for (int r = 1; r <= 20; ++r) {
            // The fill looks one row ahead, at the factor that leads to the next interval; row 20
            // has no next row and takes 1.1 instead.
            t.Cells[size_t(c)][size_t(r)] = IntervalCell(I, r < 20 ? ofm(c, r + 1) : 1.1, r == 1 && c >= 2);
            if (r == 1)
                I = ofm(c, 2) * first;
            else if (r < 20)
                I = ofm(c, r + 1) * I;
        }
    }
}

void FillOptimizationTable(TMatrixTable &t, int tab, const TOptimizationRecord &rec)
{
    t.CellSample = QStringLiteral("60,000");
    SetHeaders(t, true);
    const auto matrix = tab == mtRFactors ? TOptimizationMatrix::RFM : TOptimizationMatrix::OFM;
    // Factors are kept in thousandths, so 2500 is shown as 2.50; case counts are used as they are.
    for (int c = 1; c <= 20; ++c)
        for (int r = 1; r <= 20; ++r)
            t.Cells[size_t(c)][size_t(r)] = tab == mtRFCases
                                                ? RFCasesCell(rec.Cell(TOptimizationMatrix::Cases, c, r))
                                                : FactorCell(rec.Cell(matrix, c, r) / 1000.0);
}

} // namespace

TMatrixCell PercentCell(double value, int cases)
{
    const double v = std::max(value, 0.0);
    // A value of 90 lies halfway on the scale, and 80 or less at its start.
    return Body(cases == 0 ? Dash : FormatFloat(QStringLiteral("0.#"), v) + u'%', Scale(std::max(v - 80, 0.0) / 20));
}

TMatrixCell CasesCell(int cases)
{
    return Body(cases == 0 ? Dash : QString::number(cases), Scale(cases / 300.0));
}

TMatrixCell SIncCell(double value, int cases)
{
    const double v = std::clamp(value, 0.2, 50.0);
    // The limits apply to text and fill alike: 70 is shown as 50, and 0.05 as 0.2.
    return Body(cases == 0 ? Dash : FormatFloat(QStringLiteral("0.##"), v), Scale(v / 6));
}

TMatrixCell MetricCell(double deviation, int cases)
{
    return Body(cases == 0 ? Dash : FormatFloat(QStringLiteral("0.##"), deviation), HeatColor(deviation));
}

TMatrixCell MetricAverageCell(double sum, double cases, bool corner)
{
    // Without cases the mean is set to 0, which avoids a division by zero; the cell then shows 0
    // and not the dash of the body cells.
    const double a = cases > 0 ? sum / cases : 0;
    TMatrixCell cell = Body(FormatFloat(corner ? QStringLiteral("0.####") : QStringLiteral("0.###"), a), HeatColor(a));
    cell.Pen = corner ? clBlack : clBlue;
    return cell;
}

TMatrixCell IntervalCell(double days, double nextOFactor, bool yellow)
{
    TMatrixCell cell = Body(IntervalLabel(days), Scale(nextOFactor / 3));
    // Set after Body, so that yellow also replaces the white of a dash.
    if (yellow)
        cell.Fill = clYellow;
    return cell;
}

TMatrixCell FactorCell(double value)
{
    return Body(QString::number(value, 'f', value > 9 ? 1 : 2), Scale(value / 2.5));
}

TMatrixCell RFCasesCell(int cases)
{
    const QString text = cases == 0 ? Dash : cases >= 60000 ? QStringLiteral("60000+") : QString::number(cases);
    return Body(text, Scale(cases / 300.0));
}

TMatrixTable BuildMatrixTable(int tab, const QByteArray &record)
{
    TMatrixTable t;
    switch (tab) {
    case mtRecall:
    case mtCases:
    case mtR90:
    case mtSInc: FillModelTable(t, tab); break;
    case mtMetric: FillMetricTable(t); break;
    case mtIntervals: FillIntervalTable(t, TOptimizationRecord(record)); break;
    case mtRFactors:
    case mtOFactors:
    case mtRFCases: FillOptimizationTable(t, tab, TOptimizationRecord(record)); break;
    // An unknown tab yields a table without used cells, which is painted as plain white.
    default: break;
    }
    return t;
}

void PaintMatrixTable(QImage &canvas, const TMatrixTable &table)
{
    canvas.fill(Qt::white);
    const QSize cell = MatrixCellSize(canvas.width(), canvas.height(), table.Divisions);
    const int cw = cell.width(), ch = cell.height();
    // A box too small for its divisions, such as 20 pixels for 21 columns, gives cells of no size;
    // the picture then stays white.
    if (cw <= 0 || ch <= 0)
        return;
    QPainter p(&canvas);
    auto fontFor = [cw, ch](const QString &sample, bool bold) {
        QFont f = MainFormFont();
        const int size = FitFontSize(sample, cw, ch);
        if (size > 0)
            f.setPointSize(size);
        f.setBold(bold);
        return f;
    };
    // The rows must keep the order of TSample, because a cell's Sample is the index. The fonts are
    // fitted once for the table, not again for each cell.
    const QFont fonts[3][2] = {{fontFor(table.HeaderSample, false), fontFor(table.HeaderSample, true)},
                               {fontFor(table.CornerSample, false), fontFor(table.CornerSample, true)},
                               {fontFor(table.CellSample, false), fontFor(table.CellSample, true)}};
    for (int c = 0; c < 22; ++c)
        for (int r = 0; r < 22; ++r) {
            const TMatrixCell &m = table.Cells[size_t(c)][size_t(r)];
            // The loops run over 22 rows and columns whatever Divisions says; in tables of 21
            // divisions this test skips the last row and column, which have no room in the box.
            if (!m.Used)
                continue;
            const int x = c * cw, y = r * ch;
            p.setFont(fonts[m.Sample][m.Bold ? 1 : 0]);
            p.setBrush(ColorToQColor(m.Fill));
            SetCanvasPen(p, ColorToQColor(m.Pen), 1);
            CanvasRectangle(p, x, y, x + cw, y + ch);
            p.setPen(ColorToQColor(m.TextColor));
            CanvasTextOut(p, x + 2, y + 2, m.Text);
        }
}
