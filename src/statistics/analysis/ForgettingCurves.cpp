/*
 * Draws forgetting curves from two sources, the memory model's recall counts and the older
 * algorithm's optimisation record, and exports the first curve of both as CSV. Each 2-D function
 * fills points in X, Y and C, gets a decay or slope from a fit and derives the curves, the marker
 * lines and the description from it. ShowForgettingCurve and ShowUFForgettingCurves choose the
 * variant from the tab numbers. The two model curves and the normalised curves paint themselves,
 * whereas the single cell curve and the 3-D surface are only filled in.
 */
#include "statistics/analysis/ForgettingCurves.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/numeric/Numeric.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "statistics/graphs/Graph.h"
#include "statistics/graphs/Graph3D.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

} // namespace

// Gives 20 labels for difficulty categories 1..20 in order; ShowForgettingCurve relies on tab + 1
// being the category.
QStringList DifficultyTabLabels()
{
    QStringList labels{QStringLiteral("Difficulty=0")};
    for (int i = 2; i <= 19; ++i)
        labels << FormatFloat(QStringLiteral("0.##"), DifficultyOfCategory(uint8_t(i)));
    labels << QStringLiteral("Hardest");
    return labels;
}

// Gives 21 labels. Tab 0 is the first forgetting curve and tabs 1..20 are the stability
// categories, so here the tab number is the category.
QStringList StabilityTabLabels()
{
    QStringList labels{QStringLiteral("Stability: new"), QStringLiteral("2 days"), QStringLiteral("3 days"),
                       QStringLiteral("9 days"), QStringLiteral("26")};
    for (int j = 5; j <= 19; ++j) {
        const double days = StabilityOfCategory(uint8_t(j));
        // From 1000 days on the label is in years with at most one decimal: 1200 days becomes
        // 3.3y.
        labels << (days < 1000 ? FormatFloat(QStringLiteral("0"), days)
                               : FormatFloat(QStringLiteral("0.#"), days / 365.25) + u'y');
    }
    labels << QStringLiteral("14+y");
    return labels;
}

void ShowForgettingCurve(TGraph &g, TPaintBox *paintBox, const TMemoryModel &model, int stabTab, int diffTab)
{
    if (stabTab <= 0) {
        ShowFirstForgettingCurve(g, paintBox, model);
        return;
    }
    // Only the difficulty is clamped here, so the caller must pass a stability tab of at most 20.
    const int s = stabTab, d = std::clamp(diffTab + 1, 1, 20);
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("Retrievability [%]");
    g.YLabel = QStringLiteral("Recall [%]");
    g.Count = 20;
    g.XMin = 0;
    g.XMax = 100;
    g.XCalibrations = 20;
    g.YMin = 0;
    g.YMax = 100;
    g.YCalibrations = 11;
    g.XDec = 0;
    g.YDec = 0;
    g.XFormat = xfNumber;
    // The cast is there to call the accessors; the counts are only read.
    TMemoryModel &m = const_cast<TMemoryModel &>(model);
    for (int i = 1; i <= 20; ++i) {
        // Categories are taken from 20 down to 1, so point 1 is retrievability category 20.
        const int r = 21 - i;
        g.X[i] = 100 * RetrievabilityOfCategory(uint8_t(r));
        const int cases = m.RecallCount(d, s, r);
        g.C[i] = cases;
        // 45 recalls in 50 cases give 90. A category without cases gets 0 and a weight of 0.
        g.Y[i] = cases ? 100.0 * m.Recall(d, s, r) / cases : 0;
    }
    // Replaces the position of the last point, category 1. It must come before the Apx1 loop,
    // which computes the line from X.
    g.X[20] = 11;
    g.approx1 = true;
    g.approx2 = g.approx3 = false;
    g.Connect = false;
    int cases = 0;
    double deviation = 0, r90 = 0, slope = 0;
    double recall90 = RecallAtR90Matrix(DifficultyOfCategory(uint8_t(d)), StabilityOfCategory(uint8_t(s)), cases,
                                        deviation, r90, slope);
    // A straight line through 100 % recall at 100 % retrievability: with a slope of 0.5, X = 80
    // gives 100 - 20 * 0.5 = 90.
    for (int i = 1; i <= 20; ++i)
        g.Apx1[i] = std::clamp(100 - (100 - g.X[i]) * slope, 0.0, 100.0);
    if (r90 > 0) {
        g.VertLine = (20 - std::pow(20.0, r90 / 100)) / 19;
        g.HorzLine = 0.9;
    } else {
        // Without a usable R90 the description shows a recall of 100 and an R90 of 0, and both
        // marker lines are set to 0.
        recall90 = 100;
        r90 = 0;
        g.VertLine = 0;
        g.HorzLine = 0;
    }
    g.Descriptions = QStringLiteral("  Recall=") + Fixed(recall90, 1) + QStringLiteral("  R90=") + Fixed(r90, 1) +
                     QStringLiteral("  Metric=") + Fixed(deviation, 4) + QStringLiteral("  Cases=") +
                     QString::number(cases);
    g.Paint();
}

// Plots recall against the logarithm of time. Point 1 is a fixed start of 100 % with no cases, and
// point k shows day category k - 1, which makes 36 points from 35 categories.
void ShowFirstForgettingCurve(TGraph &g, TPaintBox *paintBox, const TMemoryModel &model)
{
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("Time (t) [days]");
    g.YLabel = QStringLiteral("Recall (R) [%]");
    g.Count = 36;
    g.XMin = 0;
    g.XMax = std::log(DayOfScaleCategory(35));
    g.XCalibrations = 37;
    // Only a starting value: the loop lowers it to the smallest measured recall, and categories
    // without cases do not count.
    g.YMin = 95;
    g.YMax = 100;
    g.YCalibrations = 11;
    g.RadiusHalfCases = 2000;
    g.XDec = 0;
    g.YDec = 0;
    g.XMarks.fill(QString());
    g.X[1] = 0;
    g.Y[1] = 100;
    g.C[1] = 0;
    int64_t total = 0;
    for (int c = 1; c <= 35; ++c) {
        const int k = c + 1;
        const double days = DayOfScaleCategory(uint8_t(c));
        // X holds logarithms, so the marks carry the days as text.
        g.XMarks[k] = QString::number(int64_t(days));
        g.X[k] = std::log(days);
        const int32_t cases = model.FirstCurveCases[c];
        g.C[k] = cases;
        total += cases;
        if (cases != 0) {
            g.Y[k] = 100.0 * model.FirstCurveRecall[c] / cases;
            g.YMin = std::min(g.YMin, g.Y[k]);
        } else
            g.Y[k] = 0;
    }
    double A = 0, B = 0;
    // Sets A and B and returns the optimum interval. The curve is R = exp(B) * t^A: with A = -0.05
    // and B = 0, day 10 gives about 89.1 %.
    const double opt = model.ForgettingCurveDecay(A, B);
    g.approx1 = g.approx2 = g.approx3 = true;
    g.approx4 = false;
    g.Connect = false;
    g.XFormat = xfScatter;
    for (int k = 1; k <= 36; ++k) {
        g.Apx1[k] = 100 * SafeExp(A * g.X[k] + B);
        // Apx3 follows the measured points; a category without cases is marked missing so that its
        // Y of 0 is not taken for a recall.
        g.Apx3[k] = g.C[k] > 0 ? g.Y[k] : MissingApproxValue;
    }
    // Point 1 has no cases and was marked missing above, so it takes over the value of the first
    // day category.
    g.Apx3[1] = g.Apx3[2];
    for (int k = 0; k <= 36; ++k)
        g.Apx2[k] = 90;
    // Marker lines are fractions of the axis, so the interval goes through the same logarithm as
    // X; an optimum of 1 day gives 0.
    g.VertLine = (std::log(opt) - g.XMin) / (g.XMax - g.XMin);
    g.Descriptions = QStringLiteral("Opt.Interval=") + FormatFloat(QStringLiteral("0.00"), opt) +
                     QStringLiteral("     R=") + FormatFloat(QStringLiteral("0.0000"), SafeExp(B)) +
                     QStringLiteral("*t^(") + FormatFloat(QStringLiteral("0.000"), A) + QStringLiteral(")") +
                     QStringLiteral("   Repetitions=") + QString::number(total);
    g.Paint();
}

QString ForgettingCurveCsv(const TMemoryModel &model, const QByteArray &record)
{
    const QString eol = QStringLiteral("\r\n");
    const QString header = QStringLiteral("Interval, Recall, Pass grades, Repetitions") + eol;
    QString text = QStringLiteral("First forgetting curve collected with Algorithm QV-17") + eol + header;
    for (int c = 1; c <= 35; ++c) {
        const int32_t sums = model.FirstCurveRecall[c], cases = model.FirstCurveCases[c];
        text += QString::number(int64_t(DayOfScaleCategory(uint8_t(c)))) + u',' +
                Fixed(cases ? double(sums) / cases : 0.9, 4) + u',' + QString::number(sums) + u',' +
                QString::number(cases) + eol;
    }
    text += eol + QStringLiteral("First forgetting curve collected with Algorithm QV-15") + eol + header;
    const TOptimizationRecord rec(record);
    for (int u = 1; u <= 20; ++u) {
        const int ret = rec.Ret(1, 1, u), cases = rec.RetCases(1, 1, u);
        text += Fixed(UFactorFromCategory(1, 1, u), 0) + u',' + Fixed(cases ? double(ret) / cases : 0.9, 4) + u',' +
                QString::number(ret) + u',' + QString::number(cases) + u',' + eol;
    }
    return text;
}

void ExportForgettingCurve(const QString &collectionPath)
{
    const QString file = collectionPath + QStringLiteral("/stats/ForgettingCurve.csv");
    // Building the text and writing it share one handler: after an exception the user gets the
    // message and the file is not opened.
    try {
        RewriteFile(file, LearnerTextBytes(ForgettingCurveCsv(MemoryModel(), CommittedOptimizationRecord())));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting forgetting curve"), e);
        return;
    }
    ShellOpenWrittenFile(file);
}

// ---- The older algorithm's curves ----

void ShowUFForgettingCurves(TGraph &g, TPaintBox *paintBox, const QByteArray &record, int af, int rep)
{
    if (af <= 20 && rep <= 20) {
        ShowCellForgettingCurve(g, paintBox, record, af, rep);
        return;
    }
    // An index above 20 means all categories of that dimension: af 21 with rep 3 pools A-Factors
    // 1..20 at repetition 3.
    const int afFrom = af > 20 ? 1 : af, afTo = af > 20 ? 20 : af;
    const int repFrom = rep > 20 ? 1 : rep, repTo = rep > 20 ? 20 : rep;
    ShowNormalizedForgettingCurves(g, paintBox, record, afFrom, afTo, repFrom, repTo);
}

void ShowCellForgettingCurve(TGraph &g, TPaintBox *paintBox, const QByteArray &record, int a, int r)
{
    const TOptimizationRecord rec(record);
    // The first repetition is measured in days from 0, later ones in U-Factors from 1. The labels,
    // the axis start and the decimals depend on this.
    const bool days = r == 1;
    g.PaintBox = paintBox;
    g.XLabel = days ? QStringLiteral("Time (t) [days]") : QStringLiteral("Time [U-Factor]");
    g.YLabel = QStringLiteral("Recall (R) [%]");
    g.Count = 21;
    g.XMin = days ? 0 : 1;
    g.XMax = UFactorFromCategory(a, r, 20);
    g.XCalibrations = 21;
    g.YMin = 0;
    g.YMax = 100;
    g.YCalibrations = 11;
    g.XDec = days ? 0 : 1;
    g.YDec = 0;
    g.X[1] = g.XMin;
    g.Y[1] = 100;
    g.C[1] = 0;
    for (int u = 1; u <= 20; ++u) {
        const int k = u + 1, cases = rec.RetCases(a, r, u);
        g.X[k] = UFactorFromCategory(a, r, u);
        g.C[k] = cases;
        g.Y[k] = cases ? 100.0 * rec.Ret(a, r, u) / cases : 0;
    }
    g.approx1 = g.approx2 = true;
    g.Connect = false;
    const double d = CellForgettingCurveDecay(record, a, r);
    for (int k = 1; k <= 21; ++k) {
        g.Apx1[k] = 100 * std::exp(-d * g.X[k]);
        g.Apx2[k] = 90;
    }
    // The curve reaches 90 % at -ln(0.9) / d, about 5.27 for d = 0.02, here turned into a fraction
    // of the axis. A decay of 0 never gets there and would divide by zero.
    g.VertLine = d == 0 ? 0 : ((-std::log(0.9) / d) - g.XMin) / (g.XMax - g.XMin);
    const int cases = rec.Cell(TOptimizationMatrix::Cases, a, r);
    g.Descriptions = QStringLiteral("R=exp(-") + Fixed(d, 5) + QStringLiteral("*t)    R-Factor=") +
                     Fixed(rec.Cell(TOptimizationMatrix::RFM, a, r) / 1000.0, 3) + QStringLiteral("   O-Factor=") +
                     Fixed(rec.Cell(TOptimizationMatrix::OFM, a, r) / 1000.0, 3) + QStringLiteral("   Cases=") +
                     (cases == 60000 ? QStringLiteral("Over 60,000") : QString::number(cases)) +
                     QStringLiteral("   Decay=") + Fixed(d, 5);
    g.XFormat = xfNumber;
}

// Pools the curves of many cells by stretching each one's time axis until its fitted curve meets
// NormalizingRetention at 100. Recall is then averaged in 21 bins 5 units apart, weighted by
// cases.
void ShowNormalizedForgettingCurves(TGraph &g, TPaintBox *paintBox, const QByteArray &record, int afFrom, int afTo,
                                    int repFrom, int repTo)
{
    const TOptimizationRecord rec(record);
    g.GraphInit();
    for (int i = 1; i <= 21; ++i) {
        g.X[i] = 5.0 * (i - 1);
        g.Y[i] = 0;
        g.C[i] = 0;
    }
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("Time (normalized)");
    g.YLabel = QStringLiteral("Retention [%]");
    g.XFormat = xfNumber;
    g.Count = 21;
    g.XMin = 0;
    g.XMax = 100;
    g.XCalibrations = 21;
    g.YMin = 0;
    g.YMax = 100;
    g.YCalibrations = 11;
    g.XDec = 0;
    g.YDec = 0;
    g.Y[1] = 100;
    // Draws the empty frame first, because the single points are plotted straight onto it in the
    // loop below.
    g.Paint();
    int64_t totalCases = 0, totalReps = 0;
    double weightedDecay = 0;
    // The decay per unit of the normalised axis, the same for each cell because of the stretching.
    const double k = -std::log(NormalizingRetention) / g.XMax;
    for (int r = repFrom; r <= repTo; ++r)
        for (int a = afFrom; a <= afTo; ++a) {
            const double d = CellForgettingCurveDecay(record, a, r);
            // A cell without decay never reaches NormalizingRetention, so it has no scale and is
            // left out.
            if (d == 0)
                continue;
            const double t70 = -std::log(NormalizingRetention) / d;
            totalReps += rec.Cell(TOptimizationMatrix::Cases, a, r);
            for (int u = 1; u <= 20; ++u) {
                const int n = rec.RetCases(a, r, u);
                if (n == 0)
                    continue;
                const double tn = 100 * UFactorFromCategory(a, r, u) / t70;
                // A normalised time of 37 gives Round(7.4) + 1 = bin 8, at X = 35. Times beyond
                // 100 are counted in bin 21 but not plotted as points.
                const int bin = int(std::clamp<int64_t>(Round(tn / 100 * 20) + 1, 1, 21));
                g.C[bin] += n;
                weightedDecay += n * k;
                totalCases += n;
                const double recall = 100.0 * rec.Ret(a, r, u) / n;
                g.Y[bin] += n * recall;
                if (tn >= 0 && tn <= 100)
                    g.PlotGraphPoint(tn, recall, n);
            }
        }
    // Y held recall times cases until now: 10 cases at 80 % and 30 at 60 % give 2600 / 40 = 65.
    for (int i = 1; i <= 21; ++i)
        if (g.C[i] > 0)
            g.Y[i] /= g.C[i];
    g.approx1 = g.approx2 = true;
    g.Connect = false;
    const double dAvg = totalCases > 0 ? weightedDecay / double(totalCases) : 1;
    for (int i = 1; i <= 21; ++i) {
        g.Apx1[i] = 100 * std::exp(-dAvg * 5 * (i - 1));
        g.Apx2[i] = 90;
    }
    g.VertLine = dAvg == 0 ? 0 : (-std::log(0.9) / dAvg) / 100;
    g.Descriptions = QStringLiteral("  Decay=") + FormatFloat(QStringLiteral("0.######"), dAvg) +
                     QStringLiteral("  Cases=") + QString::number(totalCases) + QStringLiteral("  Reps=") +
                     QString::number(totalReps);
    // Keeps the second painting from wiping the points plotted in the loop.
    g.EraseBackground = false;
    g.Paint();
}

// Fills Arr with the U-Factor category first and the repetition second, for A-Factor category a.
void Show3DForgettingCurves(TGraph3D &g, TPaintBox *paintBox, const QByteArray &record, int a)
{
    const TOptimizationRecord rec(record);
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("Time (UF=[1..20])");
    g.ZLabel = QStringLiteral("Repetition [1..20]");
    g.YLabel = QStringLiteral("Retention");
    g.HighRes = true;
    for (int r = 1; r <= 20; ++r) {
        // The first repetition's row is the curve without lapses.
        const double d = CellForgettingCurveDecay(record, r == 1 ? 1 : a, r);
        for (int u = 1; u <= 20; ++u) {
            double v = 100 * std::exp(-d * u);
            // Measured recall replaces the fitted value only above 200 cases, so sparse cells do
            // not roughen the surface; exactly 200 still shows the fit.
            if (r >= 2 && rec.RetCases(a, r, u) > 200)
                v = 100.0 * rec.Ret(a, r, u) / rec.RetCases(a, r, u);
            g.Arr[u][r] = v;
        }
    }
}
