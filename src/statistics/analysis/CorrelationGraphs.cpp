/*
 * Fills the window's 2-D graph with measured points, case weights and fitted curves, and its 3-D
 * graph with a factor matrix. The five correlation graphs take their axes from SetUp, fill points
 * 1..Count in X, Y and C, and turn fitted parameters into the curve in Apx1. ShowOFDecay sets its
 * own axes and adds a second curve in Apx2. Stored integers are scaled on reading: matrix cells
 * are thousandths, D-Factors ten-thousandths. Nothing here paints, so that is left to the caller.
 */
#include "statistics/analysis/CorrelationGraphs.h"

#include "core/numeric/Numeric.h"
#include "core/numeric/Regression.h"
#include "core/text/NumberDateFormat.h"
#include "database/elements/DataRecord.h"
#include "memory/older/GradeCurves.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OptimizationRecord.h"
#include "memory/priority/Priority.h"
#include "platform/Rounding.h"
#include "statistics/graphs/Graph.h"
#include "statistics/graphs/Graph3D.h"

#include <algorithm>
#include <cmath>

namespace {

// The settings shared by the five graphs of the "&Graphs" page.
void SetUp(TGraph &g, TPaintBox *paintBox, const char *xLabel, const char *yLabel, int count, double xMin,
           double xMax, int xCalibrations, int xDec, double yMin, double yMax, int yCalibrations, int yDec)
{
    g.PaintBox = paintBox;
    g.XFormat = xfNumber;
    // Turns on the curve in Apx1, so each caller has to fill Apx1 for points 1..count.
    g.approx1 = true;
    g.Connect = true;
    g.XLabel = QString::fromLatin1(xLabel);
    g.YLabel = QString::fromLatin1(yLabel);
    g.Count = uint16_t(count);
    g.XMin = xMin;
    g.XMax = xMax;
    g.XCalibrations = uint16_t(xCalibrations);
    g.XDec = uint8_t(xDec);
    g.YMin = yMin;
    g.YMax = yMax;
    g.YCalibrations = uint16_t(yCalibrations);
    g.YDec = uint8_t(yDec);
    g.Descriptions.clear();
}

QString Three(double v)
{
    return FormatFloat(QStringLiteral("0.###"), v);
}

} // namespace

// Plots the mean forgetting index of each of the 20 priority categories and fits FI = exp(A *
// priority + B) to them. YMax starts at 15 and grows with the highest point.
void ShowFIvsPriorityGraph(TGraph &g, TPaintBox *paintBox, const TDataRecord &data)
{
    SetUp(g, paintBox, "Priority", "Measured FI", 20, 1, 20, 20, 2, 0, 15, 10, 0);
    const double measured = std::clamp(data.MeasuredFI.ToDouble(), 3.0, 50.0);
    double sumYC = 0, sumC = 0;
    for (int i = 1; i <= 20; ++i) {
        const TFI_vs_PriorityRec &rec = data.FI_vs_Priority[size_t(i - 1)];
        g.X[size_t(i)] = PriorityCategoryToPriority(i);
        // An FI_sum of 45 over 5 cases gives 9. An empty category takes the collection's measured
        // index, held to 3..50, which also avoids a division by zero.
        g.Y[size_t(i)] = rec.Count > 0 ? rec.FI_sum.ToDouble() / rec.Count : measured;
        g.C[size_t(i)] = rec.Count;
        g.YMax = std::max(g.YMax, g.Y[size_t(i)]);
        sumYC += g.Y[size_t(i)] * rec.Count;
        sumC += rec.Count;
    }
    // ln Y = intercept + slope X; the descriptions call the slope A.
    double intercept = 0, slope = 0.1;
    ExponentialRegression(g.X, g.Y, g.C, 20, intercept, slope);
    // Runs after the loop above because the clamp needs the final YMax.
    for (int i = 1; i <= 20; ++i)
        g.Apx1[size_t(i)] = std::clamp(SafeExp(slope * g.X[size_t(i)] + intercept), g.YMin, g.YMax);
    const double avg = sumC > 0 ? sumYC / sumC : 0;
    g.Descriptions = QStringLiteral("Avg=") + FormatFloat(QStringLiteral("0.##"), avg) + QStringLiteral(", Cases=") +
                     QString::number(Round(sumC)) + QStringLiteral(",    A=") + Three(slope) + QStringLiteral(" B=") +
                     Three(intercept) + QStringLiteral(",    FI=Exp(A*Priority+B)");
    g.VertLine = 0;
}

// The first index of the matrix, elsewhere the A-Factor category, stands for lapses + 1 in column
// 1: row 1 is no lapses, row 20 is 19 lapses.
void ShowFirstIntervalGraph(TGraph &g, TPaintBox *paintBox, const QByteArray &record)
{
    SetUp(g, paintBox, "Lapses", "Interval", 20, 0, 19, 20, 0, 0, 20, 11, 0);
    const TOptimizationRecord rec(record);
    double slope = 0, intercept = 0;
    ApproximateFirstInterval(record, slope, intercept);
    for (int i = 1; i <= 20; ++i) {
        g.X[size_t(i)] = i - 1;
        g.Y[size_t(i)] = rec.Cell(TOptimizationMatrix::RFM, i, 1) / 1000.0;
        // The added 1 keeps the weight above zero for a cell without cases.
        g.C[size_t(i)] = rec.Cell(TOptimizationMatrix::Cases, i, 1) + 1;
        g.Apx1[size_t(i)] = std::clamp(SafeExp(slope * g.X[size_t(i)] + intercept), 0.0, 20.0);
    }
}

void ShowDFactorGraph(TGraph &g, TPaintBox *paintBox, const QByteArray &record)
{
    SetUp(g, paintBox, "A-Factor", "D-Factor", 20, 1.2, 6.9, 20, 1, 0, 3, 16, 1);
    const TOptimizationRecord rec(record);
    double A = 0, B = 0;
    FitOFMatrixAB(record, A, B);
    for (int i = 1; i <= 20; ++i) {
        // The first point is fixed at A-Factor 1.2 and D-Factor 1 with weight 1; the record is
        // read from category 2 on, where a stored 12000 means 1.2.
        const bool first = i == 1;
        g.X[size_t(i)] = first ? 1.2 : AFactorFromCategory(i, 1);
        g.Y[size_t(i)] = first ? 1 : rec.DFM(i) / 10000.0;
        g.C[size_t(i)] = first ? 1 : rec.DFCases(i);
        // A and B come from the fit over the record, the same pair from which ShowOFDecay derives
        // its second curve.
        g.Apx1[size_t(i)] = ClampLinear03(A, B, g.X[size_t(i)]);
    }
}

void ShowFirstGradeGraph(TGraph &g, TPaintBox *paintBox, const QByteArray &record)
{
    SetUp(g, paintBox, "A-Factor", "Grade", 20, 1.2, 6.9, 20, 1, 0, 5, 11, 1);
    const TOptimizationRecord rec(record);
    double A = 0, B = 0;
    // The fit has to come first: the curve below is FirstGradeFromAFactor evaluated with its A and
    // B at the A-Factor of each point.
    FitFirstGradeCurve(record, A, B);
    for (int i = 1; i <= 20; ++i) {
        g.X[size_t(i)] = AFactorFromCategory(i, 1);
        g.Y[size_t(i)] = rec.FirstGradeGraph(i);
        g.C[size_t(i)] = rec.FirstGradeCases(i);
        g.Apx1[size_t(i)] = FirstGradeFromAFactor(g.X[size_t(i)], A, B);
    }
}

void ShowGradeVsFIGraph(TGraph &g, TPaintBox *paintBox, const QByteArray &record)
{
    SetUp(g, paintBox, "Expected forgetting index", "Grade", 18, 3, 20, 18, 0, 0, 5, 11, 1);
    const TOptimizationRecord rec(record);
    double A = 0, B = 0;
    FitGradeVsFI(record, A, B);
    // Point i stands for forgetting index i + 2, so the 18 points cover 3..20. The curve is
    // clamped to the grade axis, 0..5.
    for (int i = 1; i <= 18; ++i) {
        g.X[size_t(i)] = i + 2;
        g.Y[size_t(i)] = rec.FIGradeGraph(i);
        g.C[size_t(i)] = rec.FIGradeGraphCases(i);
        g.Apx1[size_t(i)] = std::clamp(SafeExp(A * g.X[size_t(i)] + B), 0.0, 5.0);
    }
    g.Descriptions = QStringLiteral("A=") + Three(A) + QStringLiteral("   B=") + Three(B) +
                     QStringLiteral("      Grade=Exp(A*FI+B)");
}

// Only the priority graph reads data; the other four read the optimisation record. An unknown tab
// leaves the graph as it was.
void ShowCorrelationGraph(int tab, TGraph &graph, TPaintBox *paintBox, const TDataRecord &data,
                          const QByteArray &record)
{
    switch (tab) {
    case cgFIvsPriority: ShowFIvsPriorityGraph(graph, paintBox, data); break;
    case cgFirstInterval: ShowFirstIntervalGraph(graph, paintBox, record); break;
    case cgDFactor: ShowDFactorGraph(graph, paintBox, record); break;
    case cgFirstGrade: ShowFirstGradeGraph(graph, paintBox, record); break;
    case cgGradeVsFI: ShowGradeVsFIGraph(graph, paintBox, record); break;
    default: break;
    }
}

void ShowOFDecay(TGraph &g, TPaintBox *paintBox, const QByteArray &record, int a)
{
    const double AF = AFactorFromCategory(a, 1);
    g.PaintBox = paintBox;
    g.XFormat = xfNumber;
    g.XLabel = QStringLiteral("Repetition");
    g.YLabel = QStringLiteral("RFs for AF=") + QString::number(AF, 'f', 1);
    g.Count = 19;
    g.XMin = 2;
    g.XMax = 20;
    g.XCalibrations = 19;
    g.YMin = 1.2;
    g.YMax = 5.1;
    g.YCalibrations = 14;
    // The calibrations are 0.3 apart: 1.2..5.1 has 13 steps and so 14 marks. A larger A-Factor
    // extends the axis at about the same spacing; 6.9 gives 5.7 / 0.3 + 1 = 20 marks.
    if (AF > 5.1) {
        g.YMax = AF;
        g.YCalibrations = uint16_t(Round((AF - 1.2) / 0.3) + 1);
    }
    g.XDec = 0;
    g.YDec = 2;
    const TOptimizationRecord rec(record);
    for (int i = 1; i <= 19; ++i) {
        // Point i is repetition i + 1, as the first repetition holds an interval and not a factor.
        g.X[size_t(i)] = i + 1;
        g.Y[size_t(i)] = rec.Cell(TOptimizationMatrix::RFM, a, i + 1) / 1000.0;
        g.C[size_t(i)] = rec.Cell(TOptimizationMatrix::Cases, a, i + 1) + 1;
    }
    g.approx1 = true;
    g.approx2 = true;
    g.Connect = true;
    g.Descriptions.clear();
    // Category 1 gets a flat line at 1.2 and no description. The other branch takes the logarithm
    // of AF - 1.2, which needs an A-Factor above 1.2.
    if (a == 1) {
        for (int i = 1; i <= 19; ++i)
            g.Apx1[size_t(i)] = 1.2;
    } else {
        const double L = std::log(AF - 1.2);
        QByteArray copy = record;
        ComputeDFactor(copy, a);
        const double DF = TOptimizationRecord(copy).DFM(a) / 10000.0;
        g.Descriptions = QStringLiteral("DF=") + QString::number(DF, 'f', 3) +
                         QStringLiteral("   Blue=OFs   Yellow=Best RF fit");
        // This is (AF - 1.2) * i^-DF + 1.2 worked out through logarithms. With AF 3.2 and DF 0.5,
        // point 1 is 3.2 and point 4, repetition 5, is 2 * 0.5 + 1.2 = 2.2.
        for (int i = 1; i <= 19; ++i)
            g.Apx1[size_t(i)] = std::clamp(SafeExp(-DF * std::log(double(i)) + L) + 1.2, g.YMin, g.YMax);
    }
    double A = 0, B = 0;
    FitOFMatrixAB(record, A, B);
    // The second curve has the same shape, but its decay comes from the line fitted over the
    // record instead of this category's own D-Factor. With a decay of zero or more it stays
    // between 1.2 and AF, so it needs no clamp to the axis.
    const double decay = ClampLinear03(A, B, AF);
    for (int i = 1; i <= 19; ++i)
        g.Apx2[size_t(i)] = (AF - 1.2) * std::pow(double(i), -decay) + 1.2;
}

namespace {

// Copies a 20 by 20 matrix into Arr, A-Factor category first and repetition second, turning
// thousandths into factors.
void ShowFactorSurface(TGraph3D &g, TPaintBox *paintBox, const QByteArray &record, TOptimizationMatrix matrix,
                       const char *title)
{
    const TOptimizationRecord rec(record);
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("A-Factor");
    g.ZLabel = QStringLiteral("Repetition [1..20]");
    g.YLabel = QString::fromLatin1(title);
    g.HighRes = true;
    for (int i = 1; i <= 20; ++i) {
        for (int j = 1; j <= 20; ++j)
            g.Arr[size_t(i)][size_t(j)] = rec.Cell(matrix, i, j) / 1000.0;
        // Column 1 of the R-Factor matrix holds first intervals, which can be far larger than the
        // factors beside them. The cap keeps them from flattening the rest of the surface: a
        // stored 12000 becomes 6.9 instead of 12.
        g.Arr[size_t(i)][1] = std::min(g.Arr[size_t(i)][1], 6.9);
    }
}

} // namespace

void ShowRFactorSurface(TGraph3D &g, TPaintBox *paintBox, const QByteArray &record)
{
    ShowFactorSurface(g, paintBox, record, TOptimizationMatrix::RFM, "R-Factor");
}

void ShowOFactorSurface(TGraph3D &g, TPaintBox *paintBox, const QByteArray &record)
{
    ShowFactorSurface(g, paintBox, record, TOptimizationMatrix::OFM, "O-Factor");
}
