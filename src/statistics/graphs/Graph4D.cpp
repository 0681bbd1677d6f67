/*
 * Draws one slice of a three-dimensional value grid as a rotated surface, with a circle for each
 * data point that has enough cases. The counts have to be set before AllocateArray, and the arrays
 * filled before SetValueRange, whose YMin and YMax turn values into heights. Paint then runs
 * ComputeFrame first, because ToScreen scales by the frame found there, and paints axes and cells
 * from back to front. CellPlan decides what a cell gets and PaintCell draws it. Grid indices are
 * 1-based in the geometry and 0-based in the arrays.
 */
#include "statistics/graphs/Graph4D.h"

#include "core/Fonts.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/Regression.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "memory/SchedulerMetrics.h"
#include "memory/analysis/Approximation.h"
#include "platform/Exceptions.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"
#include "statistics/graphs/GraphCanvas.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// y is the height from NormalY, not the raw value; approx picks the scale, so that the overlay and
// the data differ in colour.
QColor CellColor(bool approx, double y)
{
    return ColorToQColor(TwoColorScale(approx, y));
}

// Dividing by 2.0 keeps the half for PixelRound, which rounds halves to even: 3 and 4 give 4, and
// so do 4 and 5.
QPoint Mid(QPoint a, QPoint b)
{
    return QPoint(PixelRound((a.x() + b.x()) / 2.0), PixelRound((a.y() + b.y()) / 2.0));
}

QString Real7(double v)
{
    return FormatFloat(QStringLiteral("0.#######"), v);
}

} // namespace

// The counts stay as they were. While they are above zero, the emptied arrays fail ShapeFits and
// no cell is drawn until AllocateArray has run.
void TGraph4D::InitGraph()
{
    TheDiff = 1;
    PaintApprox = false;
    Arr.clear();
    ArrCases.clear();
    ApproxArr.clear();
}

// The counts and PaintApprox must be set beforehand. Switching PaintApprox on later leaves
// ApproxArr empty, which makes ShapeFits fail and drops the data circles too, until the arrays are
// allocated again.
void TGraph4D::AllocateArray()
{
    Arr.clear();
    ArrCases.clear();
    ApproxArr.clear();
    XValStr.clear();
    ZVAlStr.clear();
    Arr.assign(CountD, std::vector<std::vector<double>>(CountZ, std::vector<double>(CountX, 0.0)));
    ArrCases.assign(CountD, std::vector<std::vector<int>>(CountZ, std::vector<int>(CountX, 0)));
    XValStr.assign(CountX, QString());
    ZVAlStr.assign(CountZ, QString());
    if (PaintApprox)
        ApproxArr = Arr;
}

// Larger arrays pass, since the loops run to the counts. The outer size is tested before a[d] is
// read, and the size of a[d] before a[d][z], so an array that is too short is never indexed past
// its end.
bool TGraph4D::ShapeFits() const
{
    auto fits = [this](const auto &a) {
        if (static_cast<int>(a.size()) < CountD)
            return false;
        for (int d = 0; d < CountD; ++d) {
            if (static_cast<int>(a[d].size()) < CountZ)
                return false;
            for (int z = 0; z < CountZ; ++z)
                if (static_cast<int>(a[d][z].size()) < CountX)
                    return false;
        }
        return true;
    };
    return fits(Arr) && fits(ArrCases) && (!PaintApprox || fits(ApproxArr));
}

// Points with fewer than MinCases cases do not count, so a value resting on little data cannot
// stretch the scale. The range spans the slices together, which keeps heights comparable when
// TheDiff changes.
void TGraph4D::SetValueRange()
{
    YMin = 1000;
    YMax = -1000;
    if (ShapeFits())
        for (int d = 0; d < CountD; ++d)
            for (int z = 0; z < CountZ; ++z)
                for (int x = 0; x < CountX; ++x)
                    if (ArrCases[d][z][x] >= MinCases) {
                        YMin = std::min(YMin, Arr[d][z][x]);
                        YMax = std::max(YMax, Arr[d][z][x]);
                    }
    // Equal values would make NormalY divide by zero: if all are 0.8, the range becomes 0.8 to
    // 0.9.
    if (YMax == YMin)
        YMax = YMin + 0.1;
    int16_t ticks = 11;
    AxisCalibration(YMin, YMax, ticks, YStep);
    YCalibrations = static_cast<uint16_t>(ticks);
}

// Maps a 1-based index to a share of the axis: with CountX = 5, index 1 gives 0 and index 5 gives
// 0.8. Index 0 gives -0.2, which ComputeFrame uses as a margin of one step.
double TGraph4D::NormalX(double i) const
{
    return CountX > 0 ? (i - 1) / CountX : 0;
}

double TGraph4D::NormalZ(double k) const
{
    return CountZ > 0 ? (k - 1) / CountZ : 0;
}

// YMin gives 0 and YMax gives 1, so 0.5 in a range of 0.2 to 0.8 gives 0.5. The two bounds must
// differ; SetValueRange and ComputeFrame both part them.
double TGraph4D::NormalY(double v) const
{
    return (v - YMin) / (YMax - YMin);
}

// Turns the point by alpha about the upright axis, tilts it by beta, then turns the picture by
// gamma within the screen plane. Depth is dropped, so distance does not shrink anything. With the
// three angles at 0, A is X and B is Y.
void TGraph4D::Project(double X, double Y, double Z, double &A, double &B) const
{
    const double x1 = X * std::cos(alpha) - Z * std::sin(alpha);
    const double z1 = Z * std::cos(alpha) + X * std::sin(alpha);
    const double y2 = Y * std::cos(beta) - z1 * std::sin(beta);
    A = x1 * std::cos(gamma) - y2 * std::sin(gamma);
    B = y2 * std::cos(gamma) + x1 * std::sin(gamma);
    // A value that is not finite would spread through the minimum and maximum of the frame, so it
    // is replaced before the limits apply.
    if (!std::isfinite(A))
        A = 0;
    if (!std::isfinite(B))
        B = 0;
    ClampReal(A, -5000, 5000);
    ClampReal(B, -5000, 5000);
}

// Scales the projected point by the frame from ComputeFrame: an A halfway through the frame lands
// on pixel 200 of a 400-pixel width. B is subtracted from the height because pixel rows grow
// downwards.
QPoint TGraph4D::ToScreen(double X, double Y, double Z) const
{
    double A, B;
    Project(X, Y, Z, A, B);
    const int width = PaintBox ? PaintBox->width() : 0;
    const int height = PaintBox ? PaintBox->height() : 0;
    try {
        // Both spans are 0 until ComputeFrame has run; the error is then reported and the point
        // becomes (0, 0).
        if (ASpan == 0 || BSpan == 0)
            throw EConvertError(QStringLiteral("The projection frame is empty"));
        return QPoint(PixelRound((A - AMin) / ASpan * width), height - PixelRound((B - BMin) / BSpan * height));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert (x,y,z) to (a,b) coordinates"), e);
        return QPoint();
    }
}

// Projects the eight corners of the box around the data and takes their extent, so the graph fills
// the paint box at whatever angle. It has to run again after a change of angles, counts or value
// range.
void TGraph4D::ComputeFrame()
{
    AMin = BMin = 1;
    AMax = BMax = -1;
    // YMin and YMax are both 0 until SetValueRange has run, and NormalY below divides by their
    // difference.
    if (YMax == YMin)
        YMax = YMin + 0.001;
    for (double X : {NormalX(0), NormalX(CountX)})
        for (double Y : {NormalY(YMin), NormalY(YMax)})
            for (double Z : {NormalZ(0), NormalZ(CountZ)}) {
                double A, B;
                Project(X, Y, Z, A, B);
                AMin = std::min(AMin, A);
                AMax = std::max(AMax, A);
                BMin = std::min(BMin, B);
                BMax = std::max(BMax, B);
            }
    // Seen edge-on, the box can shrink to no extent; the floor keeps the divisions in ToScreen
    // defined.
    ASpan = std::max(AMax - AMin, 0.001);
    BSpan = std::max(BMax - BMin, 0.001);
}

// Uses the same divisor as the track bars, so 90 degrees gives 1. 450 degrees gives 5, then 1;
// -135 degrees gives -1.5, cut to -1, then 3.
int TGraph4D::Quadrant(double alpha)
{
    const double quarters = alpha / (90 / DegreesPerRadian);
    if (!std::isfinite(quarters))
        return 0;
    // The limits keep the value within what an int can hold before the cast.
    const int q = static_cast<int>(Trunc(std::clamp(quarters, -1e6, 1e6)));
    return ((q % 4) + 4) % 4; // a full turn (4) is the start again
}

// There is no depth buffer: a cell drawn later covers the earlier ones, so the order must follow
// the viewing direction. Indices stop at count - 1 because a cell reaches to x + 1 and z + 1. For
// 3 by 3 points, quadrant 1 gives (1,2), (1,1), (2,2), (2,1). Axes in After are drawn over the
// surface, those in Before can be covered by it.
TGraph4D::TPaintOrder TGraph4D::PaintingOrder(int quadrant, int countX, int countZ)
{
    TPaintOrder order;
    auto add = [&order](int x, int z) { order.Cells.emplace_back(x, z); };
    switch (quadrant) {
    case 1:
        order.Before = axZ;
        for (int x = 1; x <= countX - 1; ++x)
            for (int z = countZ - 1; z >= 1; --z)
                add(x, z);
        order.After = axX | axValue;
        break;
    case 2:
        for (int z = countZ - 1; z >= 1; --z)
            for (int x = countX - 1; x >= 1; --x)
                add(x, z);
        order.After = axX | axZ | axValue;
        break;
    case 3:
        order.Before = axX | axZ | axValue;
        for (int x = countX - 1; x >= 1; --x)
            for (int z = 1; z <= countZ - 1; ++z)
                add(x, z);
        break;
    default:
        order.Before = axX | axZ | axValue;
        for (int z = 1; z <= countZ - 1; ++z)
            for (int x = 1; x <= countX - 1; ++x)
                add(x, z);
        break;
    }
    return order;
}

// Grows with the logarithm, so that large counts do not swamp the graph: 0 cases give 0, 9 give 7,
// and 100 would give 13.8 but stop at 13. Adding 1 keeps the logarithm of zero cases finite.
int TGraph4D::CircleRadius(int cases)
{
    return PixelRound(std::min(3 * std::log(cases + 1.0), 13.0));
}

// A cell outside the slice, or arrays that do not fit the counts, give an empty plan. The
// approximation is set before the case counts are tested, so it also covers cells with little
// data.
TGraph4D::TCellPlan TGraph4D::CellPlan(int x, int z) const
{
    TCellPlan plan;
    const int s = TheDiff - 1;
    if (TheDiff > CountD || s < 0 || x < 1 || z < 1 || x >= CountX || z >= CountZ || !ShapeFits())
        return plan;
    plan.ApproxSurface = PaintApprox;
    const auto &cases = ArrCases[s];
    if (cases[z - 1][x - 1] < MinCases)
        return plan;
    plan.Circle = CircleRadius(cases[z - 1][x - 1]);
    // The data surface needs enough cases at its four corners: with MinCases = 10 and one
    // neighbour at 4, the circle remains without a surface. The overlay replaces this surface but
    // leaves the circles.
    plan.DataSurface = !PaintApprox && cases[z][x - 1] >= MinCases && cases[z][x] >= MinCases &&
                       cases[z - 1][x] >= MinCases;
    return plan;
}

// A straight line stays straight under this projection, so projecting its two ends is enough.
void TGraph4D::Line3D(QPainter &p, double x1, double y1, double z1, double x2, double y2, double z2)
{
    p.drawLine(ToScreen(x1, y1, z1), ToScreen(x2, y2, z2));
}

// The frame comes first, since the drawing below goes through ToScreen. The inner block ends the
// painter's work on the canvas before the widget is asked to show it.
void TGraph4D::Paint()
{
    if (!PaintBox)
        return;
    TWaitCursor wait;
    ComputeFrame();
    {
        QPainter p(&PaintBox->Canvas());
        p.setFont(PaintBox->font());
        PaintGraph(p);
        const TPaintOrder order = PaintingOrder(Quadrant(alpha), CountX, CountZ);
        PaintAxes(p, order.Before);
        for (const QPoint &cell : order.Cells) {
            // Data goes before the overlay within the cell, so the approximation lies over the
            // circle.
            PaintCell(p, cell.x(), cell.y(), false);
            if (PaintApprox)
                PaintCell(p, cell.x(), cell.y(), true);
        }
        PaintAxes(p, order.After);
        // Titles come last, so neither surface nor axes cover them.
        PaintAxisLabels(p);
    }
    PaintBox->update();
    PaintApproxParamters();
}

void TGraph4D::PaintGraph(QPainter &p)
{
    const QPalette palette = PaintBox->palette();
    p.fillRect(QRect(0, 0, PaintBox->width(), PaintBox->height()), palette.color(QPalette::Window));
    SetCanvasPen(p, Qt::red, 6);
    Line3D(p, 0, 0, 0, 1, 0, 0);
    Line3D(p, 0, 0, 0, 0, 0, 1);
}

// Called once for the data and, with PaintApprox on, again for the overlay. The data call draws
// the circle and goes on to the surface if the plan has one; the overlay call draws the surface
// alone.
void TGraph4D::PaintCell(QPainter &p, int x, int z, bool approx)
{
    const TCellPlan plan = CellPlan(x, z);
    const int s = TheDiff - 1;
    if (approx ? !plan.ApproxSurface : plan.Circle < 0)
        return;
    SetCanvasPen(p, PaintBox->palette().color(QPalette::WindowText), 1);
    const TArray4D &values = approx ? ApproxArr : Arr;
    if (!approx) {
        const double y0 = NormalY(Arr[s][z - 1][x - 1]);
        p.setBrush(CellColor(false, y0));
        const QPoint centre = ToScreen(NormalX(x), y0, NormalZ(z));
        const int r = plan.Circle;
        p.drawEllipse(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
        if (!plan.DataSurface)
            return;
    }
    // The corners run round the cell, so neighbours in the list share an edge; the modulo steps
    // below depend on that.
    const int corners[4][2] = {{x, z}, {x + 1, z}, {x + 1, z + 1}, {x, z + 1}};
    QPoint pixels[4];
    QColor colours[4];
    for (int i = 0; i < 4; ++i) {
        const int cx = corners[i][0], cz = corners[i][1];
        const double y = NormalY(values[s][cz - 1][cx - 1]);
        colours[i] = CellColor(approx, y);
        pixels[i] = ToScreen(NormalX(cx), y, NormalZ(cz));
    }
    const QPoint centre(PixelRound((pixels[0].x() + pixels[1].x() + pixels[2].x() + pixels[3].x()) / 4.0),
                        PixelRound((pixels[0].y() + pixels[1].y() + pixels[2].y() + pixels[3].y()) / 4.0));
    // Splits the cell into four quarters, one per corner in that corner's colour. Corner 0 takes
    // the midpoints towards corners 1 and 3 and the shared centre.
    for (int i = 0; i < 4; ++i) {
        const QPoint next = pixels[(i + 1) % 4], previous = pixels[(i + 3) % 4];
        p.setBrush(colours[i]);
        p.drawPolygon(QPolygon({pixels[i], Mid(pixels[i], next), centre, Mid(pixels[i], previous)}));
    }
}

// axes is a sum of TAxis bits: 5 paints the X and the value axis, 0 paints nothing.
void TGraph4D::PaintAxes(QPainter &p, int axes)
{
    if (axes & axX)
        PaintXAxis(p);
    if (axes & axZ)
        PaintZAxis(p);
    if (axes & axValue)
        PaintYAxis(p);
}

// Besides drawing the upright line, this leaves a thin pen and an opaque background behind, which
// the axis painters rely on for their grid lines and labels.
void TGraph4D::PaintVerticalLine(QPainter &p)
{
    SetCanvasPen(p, Qt::red, 5);
    Line3D(p, 0, 0, 0, 0, 1, 0);
    const QPalette palette = PaintBox->palette();
    SetCanvasPen(p, palette.color(QPalette::WindowText), 1);
    p.setBrush(palette.color(QPalette::Window));
    p.setBackground(palette.color(QPalette::Window));
    p.setBackgroundMode(Qt::OpaqueMode);
}

void TGraph4D::PaintXAxis(QPainter &p)
{
    PaintIndexAxis(p, true);
}

void TGraph4D::PaintZAxis(QPainter &p)
{
    PaintIndexAxis(p, false);
}

// The wall lines and tick labels of the X axis (on the back wall, labels 5
// pixels left) or the Z axis (on the side wall).
void TGraph4D::PaintIndexAxis(QPainter &p, bool alongX)
{
    PaintVerticalLine(p);
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    const int count = alongX ? CountX : CountZ;
    const TLabels &labels = alongX ? XValStr : ZVAlStr;
    // Index 1 maps to 0, where PaintVerticalLine has already drawn, so the walls start at index 2.
    for (int i = 2; i <= count; ++i) {
        const double x = alongX ? NormalX(i) : 0, z = alongX ? 0 : NormalZ(i);
        Line3D(p, x, 0, z, x, 1, z);
        const QPoint at = ToScreen(x, 0.5, z);
        if (i - 1 < static_cast<int>(labels.size()))
            CanvasTextOut(p, at.x() - (alongX ? 5 : 0), at.y(), labels[i - 1]);
    }
}

// Marks each calibrated value with one line on the back wall and one on the side wall. With YMin =
// 0.2 and YStep = 0.1, the third mark stands at 0.4.
void TGraph4D::PaintYAxis(QPainter &p)
{
    PaintVerticalLine(p);
    QFont font = p.font();
    font.setPointSize(9);
    p.setFont(font);
    if (YMax - YMin == 0)
        return;
    for (int t = 1; t <= YCalibrations; ++t) {
        const double v = YMin + (t - 1) * YStep;
        const double y = NormalY(v);
        Line3D(p, 0, y, 0, 1, y, 0);
        Line3D(p, 0, y, 0, 0, y, 1);
        const QPoint at = ToScreen(0, y, 0);
        CanvasTextOut(p, at.x() - 8, at.y() - 6, FormatFloat(QStringLiteral("0.##"), v));
    }
}

void TGraph4D::PaintAxisLabels(QPainter &p)
{
    QFont font = p.font();
    font.setPointSize(9);
    p.setFont(font);
    SetCanvasPen(p, Qt::black, 1);
    p.setBrush(QColor(Qt::yellow));
    p.setBackground(QColor(Qt::yellow));
    p.setBackgroundMode(Qt::OpaqueMode);
    const int width = PaintBox->width(), height = PaintBox->height();
    // Shifts the title up and left, then keeps its corner on the canvas: at a width of 300, x
    // stays within 0 to 260. The inner maximum keeps the upper limit from falling below 0 on a
    // tiny canvas, as std::clamp requires.
    auto title = [&](const QString &text, QPoint at) {
        at -= QPoint(20, 6);
        at.setX(std::clamp(at.x(), 0, std::max(0, width - 40)));
        at.setY(std::clamp(at.y(), 0, std::max(0, height - 20)));
        CanvasTextOut(p, at.x(), at.y(), text);
    };
    title(XLabel, ToScreen(0.8 * NormalX(CountX), 0.1, 0));
    title(YLabel, ToScreen(0, 0.8 * NormalY(YMax), 0));
    title(ZLabel, ToScreen(0, 0.1, 0.8 * NormalZ(CountZ)));
}

// Each parameter shows its current value with the best one so far in brackets, as in A=0.5 (0.45).
// The metric is a fraction shown in points, so 0.1234 reads 12.34 pp.
QStringList TGraph4D::PanelLines()
{
    const TApproximationState &state = Approximation();
    const TApproximationParameters &now = state.ApproximationParameters;
    const TApproximationParameters &best = state.BestApproximationParameters;
    // The blanks after each line cover what a longer line left before.
    const QString spaces = Spaces(20);
    auto parameter = [&](const char *name, double current, double kept) {
        return QLatin1String(name) + QStringLiteral("=") + Real7(current) + QStringLiteral(" (") + Real7(kept) +
               QStringLiteral(")") + spaces;
    };
    return {QStringLiteral("Deviation=") + Real7(state.CurrentDeviation) + spaces,
            QStringLiteral("Best=") + Real7(state.BestDeviation) + spaces,
            parameter("A", now.A, best.A),
            parameter("B", now.B, best.B),
            parameter("C", now.C, best.C),
            parameter("D", now.D, best.D),
            QStringLiteral("Attempt=") + QString::number(state.ApproximationAttempt) + spaces,
            QStringLiteral("Metric=") + FormatFloat(QStringLiteral("0.#####"), HeadlineMetric() * 100) +
                QStringLiteral(" pp") + spaces};
}

// The panel is not cleared first: each line overwrites its own 20-pixel row through the opaque
// background. That is why the number and order of the lines should stay fixed between calls.
void TGraph4D::PaintApproxParamters()
{
    if (!ParamsPaint)
        return;
    {
        QPainter p(&ParamsPaint->Canvas());
        p.setFont(ParamsPaint->font());
        const QPalette palette = ParamsPaint->palette();
        p.setPen(palette.color(QPalette::WindowText));
        p.setBackground(palette.color(QPalette::Window));
        p.setBackgroundMode(Qt::OpaqueMode);
        const QStringList lines = PanelLines();
        for (int i = 0; i < lines.size(); ++i)
            CanvasTextOut(p, 0, 20 * i, lines[i]);
    }
    ParamsPaint->update();
}
