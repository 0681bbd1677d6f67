/*
 * Reduces a queue of daily values to a limited number of graph points, scales the axes, paints the
 * result, and lets the mouse scroll, zoom and read values. The arrays X, Y and C are used from
 * index 1 to Count; with a DataQueue SetUpXYArrays fills them, without one the caller does. Paint
 * sets the plot rectangle X0, Y0, XEnd, YEnd that the mouse methods depend on, so it has to run
 * before them. Scrolling and horizontal zooming choose a new range of days, compute the points
 * again and invalidate the box.
 */
#include "statistics/graphs/Graph.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "database/elements/ElementEnums.h"
#include "platform/Exceptions.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"
#include "statistics/graphs/GraphCanvas.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The widest a graph may be in points, and the least that keeps the spacing
// of its points defined.
constexpr int LeastPixelWidth = 3;

int32_t QueueValue(const TQueue &queue, int position)
{
    return position < 1 ? 0 : queue.GetItem(position);
}

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// One static divisor serves all graphs. It takes effect when points are computed, so it must be
// set before SetUpXYArrays; changing it later leaves existing points as they are.
double &DataDivisor()
{
    static double divisor = 1;
    return divisor;
}

// Bridges the signed tick count AxisCalibration works with and the unsigned one the graph stores;
// the step is not passed on.
void MinMax2Calibrations(double &Min, double &Max, uint16_t &Calibrations)
{
    int16_t ticks = 11;
    double step = 0;
    AxisCalibration(Min, Max, ticks, step);
    Calibrations = static_cast<uint16_t>(ticks);
}

void Max2Calibrations(double &Max, uint16_t &Calibrations)
{
    Calibrations = static_cast<uint16_t>(AxisTicks(Max));
}

TGraph::TGraph()
{
    GraphInit();
}

TGraph::~TGraph() = default;

// Returns switches, points and attachments to their starting state. The approximation arrays, the
// data queue and the axis labels are left alone, and with PaintBox null nothing is painted until
// the caller sets one.
void TGraph::GraphInit()
{
    approx1 = approx2 = approx3 = approx4 = false;
    YMinZero = false;
    // The number of cases at which a dot reaches half of its largest radius; see PointRadius.
    RadiusHalfCases = 300;
    Connect = false;
    EraseBackground = true;
    PickMax = false;
    DragImage.reset();
    X.fill(0);
    Y.fill(0);
    C.fill(0);
    WidthUsed = 0.87;
    PaintBox = nullptr;
    DataLabel = nullptr;
    VertLine = 0;
    HorzLine = 0;
}

// ---- Data-source mode ----

int TGraph::GetGraphPointCount(int &First, int &Last, int /*GraphPoints*/)
{
    // Without a paint box the width is 0, and the clamp below still yields LeastPixelWidth points.
    const int width = PaintBox ? PaintBox->width() : 0;
    // Held to what the point arrays hold and to at least three points, so that
    // the spacing of the points below never divides by zero.
    PixelWidth = std::clamp(static_cast<int>(Trunc(width * WidthUsed)), LeastPixelWidth, GraphPointCapacity);
    int span = Last - First;
    if (span < 1)
        span = 1;
    int n = span + 1;
    // Short ranges are widened to three points, first towards earlier days: 5..5 becomes 3..5.
    // First and Last belong to the caller, which sees the wider range.
    while (n < 3 && First > 1) {
        --First;
        n = Last - First + 1;
    }
    // When day 1 is reached the range grows at its end instead: 1..1 becomes 1..3.
    while (n < 3) {
        ++Last;
        n = Last - First + 1;
    }
    if (PixelWidth < n)
        n = PixelWidth;
    DataPointsPerPixel = 1;
    // With fewer points than days each point stands for several days: days 1..1000 on 100 points
    // give 999 / 99, about 10.09 days a point.
    if (n - 1 < span)
        DataPointsPerPixel = static_cast<double>(span) / (n - 1);
    return n;
}

// Point 1 falls on FirstPoint and the last point on the end of the range: in a range 1..1000 on
// 100 points, point 100 is 1 + Round(99 * 10.09) = 1000.
int TGraph::GraphPoint2DataPoint(int GraphPoint) const
{
    return FirstPoint + static_cast<int>(Round((GraphPoint - 1) * DataPointsPerPixel));
}

int TGraph::Pixel2DataPoint(int Pixel) const
{
    // A plot of no width would divide by zero below.
    if (XEnd == X0)
        return FirstPoint;
    return FirstPoint +
           static_cast<int>(Round(static_cast<double>(Pixel - 1) / (XEnd - X0) * (LastPoint - FirstPoint + 1)));
}

void TGraph::SetGraphPointAvg(int n, int DataPtr, int FirstDataPoint, int LastDataPoint)
{
    if (!DataQueue || n < 0 || n > GraphPointCapacity)
        return;
    int from = DataPtr, to = DataPtr;
    if (DataPointsPerPixel > 1) {
        // Each point gathers the days around it: at 10.09 days a point the half width is
        // Round(5.05) = 5, so 11 days are read.
        const int h = static_cast<int>(Round(DataPointsPerPixel / 2));
        from = DataPtr - h;
        to = DataPtr + h;
    }
    // Near the ends of the requested range the window is cut short, and the average below divides
    // by the days really read.
    from = std::max(from, FirstDataPoint);
    to = std::min(to, LastDataPoint);
    if (from > to)
        return;
    const double divisor = DataDivisor();
    double value;
    // Keeps the peaks, which an average over many days would flatten.
    if (PickMax) {
        value = -1000000;
        for (int a = from; a <= to; ++a)
            value = std::max(value, QueueValue(*DataQueue, a) / divisor);
    } else {
        double sum = 0;
        for (int a = from; a <= to; ++a)
            sum += QueueValue(*DataQueue, a) / divisor;
        value = sum / (to - from + 1);
    }
    X[n] = DataPtr;
    // Positions before day 1 hold no data and show as 0.
    if (DataPtr <= 0) {
        Y[n] = 0;
        C[n] = 1;
    } else {
        Y[n] = value;
        // The count here is only a mark. It is never 0, so PaintPoints draws days of value 0 too,
        // and both 1 and 2 lead to the smallest dot at the usual RadiusHalfCases.
        C[n] = value != 0 ? 2 : 1;
    }
}

void TGraph::SetUpXYArrays(int FirstDataPoint, int LastDataPoint)
{
    FirstPoint = FirstDataPoint;
    LastPoint = LastDataPoint;
    // FirstPoint and LastPoint go in by reference and may come back wider, while the averages
    // below stay within the range that was asked for.
    Count = static_cast<uint16_t>(GetGraphPointCount(FirstPoint, LastPoint, Count));
    for (int g = 1; g <= Count; ++g)
        SetGraphPointAvg(g, GraphPoint2DataPoint(g), FirstDataPoint, LastDataPoint);
    YMax = -1000000;
    YMin = 1000000;
    for (int g = 1; g <= Count; ++g) {
        YMax = std::max(YMax, Y[g]);
        YMin = std::min(YMin, Y[g]);
    }
    if (YMinZero)
        YMin = 0;
    // Comes after the search for the extremes, because the tick count is fitted to them.
    MinMax2Calibrations(YMin, YMax, YCalibrations);
    XMin = X[1];
    XMax = X[Count];
}

// Moves both ends inwards: 0, 0, 5, 0, 7, 0 over 1..6 gives 3..5, and the zero inside stays. If
// all days are zero, the first position ends one past the last.
void TGraph::NarrowToNonZero(int &FirstDataPoint, int &LastDataPoint)
{
    try {
        // A graph without a queue is reported through the same handler as other failures, and the
        // range stays unchanged.
        if (!DataQueue)
            throw Exception(QStringLiteral("The graph has no data"));
        while (FirstDataPoint <= LastDataPoint && QueueValue(*DataQueue, FirstDataPoint) == 0)
            ++FirstDataPoint;
        while (LastDataPoint >= FirstDataPoint && QueueValue(*DataQueue, LastDataPoint) == 0)
            --LastDataPoint;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot narrow the data range"), e);
    }
}

void TGraph::SmoothGraph()
{
    if (!DataQueue)
        return;
    try {
        TQueue &q = *DataQueue;
        // Works in place, so the left neighbour is already smoothed when it is read. 0, 100, 0
        // becomes 30, 44, 13. The weights add up to 1 in each of the three cases, which keeps a
        // constant series constant.
        for (int a = FirstPoint; a <= LastPoint; ++a) {
            double v;
            if (a == FirstPoint)
                v = 0.7 * QueueValue(q, a) + 0.3 * QueueValue(q, a + 1);
            else if (a == LastPoint)
                v = 0.3 * QueueValue(q, a - 1) + 0.7 * QueueValue(q, a);
            else
                v = 0.33 * QueueValue(q, a - 1) + 0.34 * QueueValue(q, a) + 0.33 * QueueValue(q, a + 1);
            // Day 0 and earlier can be read as 0 but have no place in the queue.
            if (a >= 1)
                q.SetItem(a, static_cast<int32_t>(Round(v)));
        }
    } catch (...) {
        // Smoothing is a view: a failure keeps what was written so far.
    }
    // The points still show the old values until they are computed again from the queue.
    ReworkGraphX(1, Count);
}

void TGraph::ReworkGraphX(int StartPoint, int EndPoint)
{
    // Zooming stops at three points, the least GetGraphPointCount works with.
    if (EndPoint - StartPoint + 1 < 3 || !DataQueue)
        return;
    // Both ends are converted with the current FirstPoint and DataPointsPerPixel, so this has to
    // happen before SetUpXYArrays replaces them.
    const int first = std::max(1, GraphPoint2DataPoint(StartPoint));
    const int last = std::min(GraphPoint2DataPoint(EndPoint), DataQueue->Size);
    SetUpXYArrays(first, last);
    Invalidate();
}

// Only the vertical scale changes; the points keep their values and those above the new maximum
// are drawn at the edge.
void TGraph::ReworkGraphY(double NewYMin, double NewYMax)
{
    YMin = NewYMin;
    YMax = NewYMax;
    Max2Calibrations(YMax, YCalibrations);
    Invalidate();
}

// ---- Geometry ----

void TGraph::SetPlotArea(int width, int height)
{
    // Leaves margins for labels and titles. A box of 800 x 400 gives X 80..776 and Y 32..356.
    X0 = static_cast<int>(Round(width * 0.1));
    Y0 = static_cast<int>(Round(height * 0.08));
    XEnd = static_cast<int>(Round(width * 0.97));
    YEnd = static_cast<int>(Round(height * 0.89));
}

int TGraph::PointPixelX(int i) const
{
    // Only a scatter graph places points by their X value. Other formats space them evenly by
    // index, so with 20 points the first is at X0 and the last at XEnd whatever X holds.
    double fraction;
    if (XFormat == xfScatter)
        fraction = (X[std::clamp(i, 0, GraphPointCapacity)] - XMin) / (XMax - XMin);
    else if (Count < 2)
        fraction = 0; // a graph of one point shows it at the left edge
    else
        fraction = static_cast<double>(i - 1) / (Count - 1);
    return X0 + PixelRound(fraction * (XEnd - X0));
}

int TGraph::ValuePixelY(double v) const
{
    // Pixels count downwards, so YMin lies at YEnd. A value outside the axis sticks to the edge of
    // the plot; ordering the bounds with min and max keeps std::clamp valid in a very small box.
    const int y = YEnd - PixelRound((v - YMin) / (YMax - YMin) * (YEnd - Y0));
    return std::clamp(y, std::min(Y0, YEnd), std::max(Y0, YEnd));
}

int TGraph::PointRadius(double c) const
{
    // Grows quickly for few cases and levels off at 20: with RadiusHalfCases at 300, 300 cases
    // give 10 and 900 give 15. Dots never shrink below 2.
    const double denominator = c + RadiusHalfCases;
    const int r = denominator == 0 ? 0 : PixelRound(20 * c / denominator);
    return std::max(2, r);
}

int TGraph::XStepFor(int count, int calibrations)
{
    calibrations = std::max(1, calibrations);
    // Rounds up so that the labels do not outnumber the calibrations: 101 points and 11
    // calibrations give a step of 10 and labels at 1, 11, up to 101.
    return std::max(1, (count + calibrations - 1) / calibrations);
}

// The mouse methods ask this first, since they divide by the plot's width and height.
bool TGraph::PlotTooNarrow() const
{
    return XEnd - X0 < 2 || YEnd - Y0 < 1;
}

void TGraph::Invalidate()
{
    if (PaintBox)
        PaintBox->Invalidate();
}

// Brings what is already on the canvas to the screen. Code that has just drawn on the canvas uses
// this and not Invalidate, which is for a graph whose data or scale changed.
void TGraph::Refresh()
{
    if (PaintBox)
        PaintBox->update();
}

// ---- Painting ----

void TGraph::Paint()
{
    if (!PaintBox)
        return;
    QImage &image = PaintBox->Canvas();
    QPainter p(&image);
    p.setFont(PaintBox->font());
    const QColor face = PaintBox->palette().color(QPalette::Button);
    p.setBackground(face);
    // Opaque text wipes the pixels behind it, so a new label covers an older one.
    p.setBackgroundMode(Qt::OpaqueMode);
    // The lines, calibrations and points below all depend on this rectangle, which also follows a
    // resized box.
    SetPlotArea(PaintBox->width(), PaintBox->height());
    SetCanvasPen(p, Qt::black, 1);
    if (EraseBackground) {
        p.fillRect(0, 0, image.width(), image.height(), face);
        p.setBrush(QColor::fromRgb(GraphPlotColor));
        CanvasRectangle(p, X0, Y0, XEnd, YEnd);
        PaintHorzLine(p);
        PaintVertLine(p);
    }
    PaintXCalibrations(p);
    PaintYCalibrations(p);
    const bool flags[4] = {approx1, approx2, approx3, approx4};
    // Painted from 4 down to 1 so that the first approximation lies over the others; the points
    // follow and lie over them all.
    for (int k = 4; k >= 1; --k)
        if (flags[k - 1])
            PaintApproximation(p, k);
    PaintPoints(p);
    const QFontMetrics fm(p.font(), &image);
    CanvasTextOut(p, XEnd - fm.horizontalAdvance(XLabel) - 4, YEnd + fm.height() + 11, XLabel);
    CanvasTextOut(p, 5, 3, YLabel);
    CanvasTextOut(p, X0 + 80, 3, Descriptions);
    // Remembered as the background for the text PaintDataLabel writes later.
    FBrush = face.rgb();
    PaintBox->update();
}

void TGraph::PaintVertLine(QPainter &p)
{
    // VertLine is a fraction of the plot's width, and 0 stands for no line.
    if (VertLine > 0 && VertLine <= 1) {
        const int x = PixelRound(X0 + (XEnd - X0) * VertLine);
        SetCanvasPen(p, QColor(0, 0, 128), 4);
        p.drawLine(x, Y0, x, YEnd);
    }
    SetCanvasPen(p, Qt::black, 1);
}

void TGraph::PaintHorzLine(QPainter &p)
{
    if (HorzLine > 0 && HorzLine <= 1) {
        // HorzLine counts from the bottom: 0.9 puts the line a tenth of the height below the top
        // edge.
        const int y = PixelRound((1 - HorzLine) * (YEnd - Y0) + Y0);
        SetCanvasPen(p, QColor(0, 0, 128), 4);
        p.drawLine(X0, y, XEnd, y);
    }
    SetCanvasPen(p, Qt::black, 1);
}

void TGraph::SetXStep(QPainter &p)
{
    if (XFormat == xfDay) {
        const QFontMetrics fm(p.font(), p.device());
        // The width of a sample date decides how many labels fit: in a box 800 wide with 80 pixels
        // a label, 696 / 80 gives 8. At least two are kept.
        const int w = fm.horizontalAdvance(QStringLiteral(" 23.Jan.05 ")) + 8;
        int calibrations = static_cast<int>(Round(PaintBox->width() * 0.87)) / w;
        calibrations = std::max(2, std::min<int>(calibrations, Count));
        XCalibrations = static_cast<uint16_t>(calibrations);
    }
    XStep = XStepFor(Count, XCalibrations);
}

void TGraph::PaintXCalibrations(QPainter &p)
{
    const QFont saved = p.font();
    QFont font = saved;
    const int size = saved.pointSize() > 0 ? saved.pointSize() : 9;
    if (XFormat == xfDay)
        font.setPointSize(7);
    else if (XDec > 2)
        font.setPointSize(std::min(size, 7));
    else if (XDec > 1)
        font.setPointSize(std::min(size, 9));
    p.setFont(font);
    SetXStep(p);
    const QFontMetrics fm(font, p.device());
    QColor fontColor = Qt::black;
    int lastRight = -100;
    for (int i = 1; i <= Count; i += XStep) {
        const int x = PointPixelX(i);
        // Inner positions get a yellow grid line and a short black tick; the first and last get a
        // black line down the whole plot.
        if (i != 1 && i < Count) {
            SetCanvasPen(p, Qt::yellow, 1);
            p.drawLine(x, Y0, x, YEnd);
            SetCanvasPen(p, Qt::black, 1);
            p.drawLine(x, YEnd, x, YEnd + 5);
        } else {
            SetCanvasPen(p, Qt::black, 1);
            p.drawLine(x, Y0, x, YEnd + 5);
        }
        // Remaining formats take their text from XMarks, which is read up to index 100 only.
        QString label;
        if (XFormat == xfNumber)
            label = Fixed(X[i], XDec);
        else if (XFormat == xfDay)
            label = DayNoToDateStr(static_cast<int>(Round(X[i])));
        else if (i <= 100)
            label = XMarks[i];
        // The colour changes even when the label is then left out for lack of room.
        fontColor = fontColor == QColor(Qt::black) ? QColor(Qt::blue) : QColor(Qt::black);
        const int w = fm.horizontalAdvance(label);
        if (w > 3) {
            const int left = x - w / 2;
            // Keeps at least 8 pixels between labels; lastRight starts far enough left for the
            // first one to pass.
            if (left > lastRight + 8) {
                p.setPen(fontColor);
                CanvasTextOut(p, left, YEnd + 14, label);
                lastRight = left + w;
            }
        }
    }
    SetCanvasPen(p, Qt::black, 1);
    p.setFont(saved);
}

void TGraph::PaintYCalibrations(QPainter &p)
{
    if (YMin < 0)
        YDec = 2;
    // The spacing divides by YCalibrations - 1.
    if (YCalibrations < 2)
        return;
    const QFontMetrics fm(p.font(), p.device());
    QString below;
    // Runs from the bottom tick, worth YMin, up to tick 1, worth YMax, so each text can be
    // compared with the one below it.
    for (int k = YCalibrations; k >= 1; --k) {
        int y = PixelRound(static_cast<double>(YEnd - Y0) * (k - 1) / (YCalibrations - 1) + Y0);
        if (k == YCalibrations)
            y = YEnd - 1;
        if (k != 1 && k != YCalibrations) {
            SetCanvasPen(p, Qt::yellow, 1);
            p.drawLine(XEnd - 2, y, X0, y);
            SetCanvasPen(p, Qt::black, 1);
            p.drawLine(X0, y, X0 - 3, y);
        } else {
            SetCanvasPen(p, Qt::black, 1);
            p.drawLine(XEnd - 2, y, X0 - 3, y);
        }
        const double value = YMax - (YMax - YMin) * (k - 1) / (YCalibrations - 1);
        QString text = Fixed(value, YDec);
        // Adds decimals until neighbouring labels differ: 0 and 0.4 with no decimals would both
        // read "0", so the second becomes "0.4". YDec keeps the higher precision for the ticks
        // above, and 10 decimals end the search.
        while (k != YCalibrations && text == below && YDec < 10) {
            ++YDec;
            text = Fixed(value, YDec);
        }
        CanvasTextOut(p, X0 - 5 - fm.horizontalAdvance(text), y - 10, text);
        below = text;
    }
}

void TGraph::PaintApproximation(QPainter &p, int k)
{
    static const QColor colors[4] = {Qt::yellow, QColor(128, 0, 128), Qt::red, Qt::green};
    const TNumbers *arrays[4] = {&Apx1, &Apx2, &Apx3, &Apx4};
    const TNumbers &apx = *arrays[k - 1];
    SetCanvasPen(p, colors[k - 1], 4);
    bool started = false;
    QPoint last;
    for (int i = 1; i <= Count; ++i) {
        // A missing value is stepped over without ending the curve, so the line joins the points
        // on either side of the gap.
        if (apx[i] == MissingApproxValue)
            continue;
        const QPoint point(PointPixelX(i), ValuePixelY(apx[i]));
        if (started)
            p.drawLine(last, point);
        else if (Count == 1)
            p.drawPoint(point);
        last = point;
        started = true;
    }
    const QColor face = p.background().color();
    // Blanks the strip above the plot, so the deviation text of the approximation painted before
    // is gone. As approximation 1 comes last, its deviation is the one left showing; Paint writes
    // the titles afterwards.
    SetCanvasPen(p, face, 1);
    p.setBrush(face);
    CanvasRectangle(p, X0, 0, XEnd + 5, Y0 - 1);
    SetCanvasPen(p, Qt::black, 1);
    double dev = 0;
    ShowDeviation(p, apx, dev);
}

void TGraph::ShowDeviation(const TNumbers &Apx, double &Dev)
{
    // Without a box the deviation is still computed for the caller.
    if (!PaintBox) {
        Dev = ApproximationDeviation(Apx);
        return;
    }
    QPainter p(&PaintBox->Canvas());
    p.setFont(PaintBox->font());
    p.setBackground(PaintBox->palette().color(QPalette::Button));
    p.setBackgroundMode(Qt::OpaqueMode);
    ShowDeviation(p, Apx, Dev);
    Refresh();
}

double TGraph::ApproximationDeviation(const TNumbers &Apx) const
{
    // The root of the mean squared error weighted by cases: errors of 2 and 0 with 1 and 3 cases
    // give sqrt(4 / 4) = 1. Points without cases do not count, and no cases at all give 0.
    double weighted = 0, weights = 0;
    for (int i = 1; i <= Count; ++i) {
        weighted += C[i] * (Apx[i] - Y[i]) * (Apx[i] - Y[i]);
        weights += C[i];
    }
    return weights == 0 ? 0 : std::sqrt(weighted / weights);
}

void TGraph::ShowDeviation(QPainter &p, const TNumbers &Apx, double &Dev)
{
    Dev = ApproximationDeviation(Apx);
    const QString text = QStringLiteral("Dev=") + Fixed(Dev, 5);
    const QFontMetrics fm(p.font(), p.device());
    p.setPen(Qt::black);
    CanvasTextOut(p, XEnd - fm.horizontalAdvance(text) - 4, 3, text);
}

void TGraph::PaintPoints(QPainter &p)
{
    double largest = 0;
    for (int i = 1; i <= Count; ++i)
        largest = std::max(largest, C[i]);
    // Nothing is drawn when no point has cases.
    if (largest > 0) {
        bool started = false;
        QPoint last;
        p.setBrush(QColor(Qt::blue));
        for (int i = 1; i <= Count; ++i) {
            if (C[i] == 0)
                continue;
            QPoint centre(PointPixelX(i), ValuePixelY(Y[i]));
            SetCanvasPen(p, QColor(0, 0, 128), 2);
            if (Connect && started)
                p.drawLine(last, centre);
            // Stored before the small shift below, so the next line starts from the true position.
            last = centre;
            started = true;
            const int r = PointRadius(C[i]);
            // Lifts the smallest dots off the bottom border, where they would be hard to see.
            if (r < 3 && centre.y() == YEnd)
                centre.ry() -= 1;
            p.drawEllipse(centre, r, r);
        }
    }
    p.setBrush(p.background());
    SetCanvasPen(p, Qt::black, 1);
}

void TGraph::PlotGraphPoint(double PX, double PY, int Cases)
{
    if (!PaintBox)
        return;
    QPainter p(&PaintBox->Canvas());
    // Placed by its X value within XMin..XMax, unlike the points of PaintPoints, which go by
    // index.
    const int x = X0 + PixelRound((PX - XMin) / (XMax - XMin) * (XEnd - X0));
    const int y = ValuePixelY(PY);
    const double cases = Cases;
    // The dot stays at radius 2 up to 70 cases, where 70 * 70 - 4900 is 0. At 100 cases ln(5100)
    // is about 8.5, which gives about 7.
    const int r = std::max(2, PixelRound(std::log(std::max(1.0, cases * cases - 4900))) - 2);
    p.setBrush(QColor(Qt::yellow));
    SetCanvasPen(p, Qt::red, 1);
    p.drawEllipse(QPoint(x, y), r, r);
    FBrush = PaintBox->palette().color(QPalette::Button).rgb();
    Refresh();
}

// ---- Mouse ----

bool TGraph::GetMouseData(int MouseX, int MouseY, double &XGraphPoint, double &YGraphPoint, double &XPoint,
                          double &YPoint, double &XValue, double &YValue) const
{
    // Cleared first, so a caller that ignores a false result reads zeros.
    XGraphPoint = YGraphPoint = XPoint = YPoint = XValue = YValue = 0;
    if (PlotTooNarrow() || MouseX < X0 || MouseX > XEnd || MouseY < Y0 || MouseY > YEnd)
        return false;
    // The nearest point by index: halfway across a plot of 21 points this is 10 + 1 = 11.
    // YGraphPoint, in contrast, is just the mouse pixel.
    XGraphPoint = static_cast<double>(Round(static_cast<double>(MouseX - X0) * (Count - 1) / (XEnd - X0)) + 1);
    YGraphPoint = MouseY;
    XPoint = XMin + (XMax - XMin) * (MouseX - X0) / (XEnd - X0);
    YPoint = YMin + (YMax - YMin) * (1 - static_cast<double>(MouseY - Y0) / (YEnd - Y0));
    const int i = std::clamp(static_cast<int>(Round(XGraphPoint)), 0, GraphPointCapacity);
    XValue = X[i];
    YValue = Y[i];
    return true;
}

QString TGraph::DataLabelText(int MouseX, int MouseY) const
{
    double xg, yg, xp, yp, xv, yv;
    if (!GetMouseData(MouseX, MouseY, xg, yg, xp, yp, xv, yv))
        return {};
    QString text(9, QLatin1Char(' '));
    if (XFormat == xfNumber)
        text += Fixed(xv, XDec);
    else if (XFormat == xfDay)
        text += DayNoToDateStr(static_cast<int>(Round(xv)));
    return text + QStringLiteral(" : ") + FormatFloat(QStringLiteral("0.##"), yv);
}

void TGraph::PaintDataLabel(int MouseX, int MouseY)
{
    const QString text = DataLabelText(MouseX, MouseY);
    if (text.isEmpty())
        return;
    // An attached label takes the text, and the canvas is left untouched.
    if (DataLabel) {
        DataLabel->setText(text);
        return;
    }
    if (!PaintBox)
        return;
    QPainter p(&PaintBox->Canvas());
    p.setFont(PaintBox->font());
    p.setBackground(QColor::fromRgb(FBrush));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font(), p.device());
    CanvasTextOut(p, XEnd - fm.horizontalAdvance(text) - 4, 5, text);
    Refresh();
}

void TGraph::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int MX, int MY)
{
    if (PlotTooNarrow())
        return;
    // Ctrl with the left button only notes where a zoom begins; the zoom itself happens at
    // release. Other presses start a scroll.
    if (Button == Qt::LeftButton && Shift.testFlag(Qt::ControlModifier)) {
        MouseDownX = MX;
        MouseDownY = MY;
    } else {
        StartDragging(MX);
    }
}

void TGraph::MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int MX, int MY)
{
    if (PlotTooNarrow())
        return;
    if (Buttons.testFlag(Qt::LeftButton) && !Shift.testFlag(Qt::ControlModifier))
        DragGraph(MX);
    else
        PaintDataLabel(MX, MY);
}

void TGraph::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int MX, int MY, int &ScrollPosit)
{
    if (PlotTooNarrow())
        return;
    if (Button == Qt::LeftButton && Shift.testFlag(Qt::ControlModifier)) {
        ZoomByDrag(MX, MY);
    } else {
        int shift = 0;
        EndDragging(MX, shift);
        // Added to the caller's scroll position, not assigned, so successive drags accumulate.
        ScrollPosit += shift;
    }
}

void TGraph::StartDragging(int MX)
{
    if (!PaintBox)
        return;
    // The plot is copied once per drag and kept until EndDragging, so the moves in between start
    // from an undisturbed picture.
    if (!DragImage) {
        const QImage &canvas = PaintBox->Canvas();
        QImage image(canvas.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const QRect plot(QPoint(X0, Y0), QPoint(XEnd, YEnd));
        p.drawImage(plot, canvas, plot);
        p.end();
        DragImage = std::move(image);
    }
    DragX = MX;
}

void TGraph::DragGraph(int MX)
{
    if (!DragImage || !PaintBox || MX == DragX)
        return;
    // The offset counts from the start of the drag and not from the last move, so rounding and
    // redrawing do not build up.
    const int d = MX - DragX;
    QPainter p(&PaintBox->Canvas());
    SetCanvasPen(p, Qt::black, 1);
    p.setBrush(QColor::fromRgb(FBrush));
    int fromLeft, fromRight, toLeft;
    if (d < 0) {
        CanvasRectangle(p, XEnd + d, Y0, XEnd, YEnd);
        fromLeft = X0 - d;
        fromRight = XEnd - 1;
        toLeft = X0;
    } else {
        CanvasRectangle(p, X0, Y0, X0 + d, YEnd);
        fromLeft = X0 + 1;
        fromRight = XEnd - d;
        toLeft = X0 + d + 1;
    }
    FBrush = GraphPlotColor;
    const int width = fromRight - fromLeft;
    // Once the drag is as wide as the plot, nothing of the old picture is left to show.
    if (width > 0) {
        const QRect source(fromLeft, Y0, width, YEnd - Y0);
        p.drawImage(QRect(toLeft, Y0, width, YEnd - Y0), *DragImage, source);
    }
    Refresh();
}

void TGraph::EndDragging(int MX, int &XShift)
{
    XShift = 0;
    if (!DragImage)
        return;
    if (DataQueue && Count > 0) {
        // Dragging left makes the shift positive and brings later days into view. The ends are
        // held to day 1 and the queue's size, so a drag against either limit shortens the range.
        const int shift = static_cast<int>(Round(static_cast<double>(DragX - MX) / (XEnd - X0 + 1) * Count));
        SetUpXYArrays(std::max(1, FirstPoint + shift), std::min(LastPoint + shift, DataQueue->Size));
        XShift = static_cast<int>(Round((DragX - MX) / (static_cast<double>(XEnd - X0) / Count)));
    }
    DragImage.reset();
    Invalidate();
}

void TGraph::ZoomByDrag(int MX, int MY)
{
    double xg, yg, xp, yp, xv, yv;
    // A drag that began outside the plot does nothing.
    if (!GetMouseData(MouseDownX, MouseDownY, xg, yg, xp, yp, xv, yv))
        return;
    // Zero distances are replaced so that one of the directions below applies. A click without
    // movement counts as dx = 1 and dy = -1 and drops the points before the one clicked.
    int dx = MouseDownX - MX;
    if (dx == 0)
        dx = 1;
    int dy = MouseDownY - MY;
    if (dy == 0)
        dy = -1;
    // The longer direction decides: left keeps the points from the start of the drag onwards,
    // right keeps those up to it, up makes the value at the start the new maximum, and down raises
    // the maximum by a tenth.
    if (dx > 0 && std::abs(dy) <= dx)
        ReworkGraphX(static_cast<int>(Round(xg)), Count);
    else if (dx < 0 && std::abs(dx) >= std::abs(dy))
        ReworkGraphX(1, static_cast<int>(Round(xg)));
    else if (dy > 0 && std::abs(dx) < dy)
        ReworkGraphY(YMin, yp);
    else if (dy < 0 && std::abs(dx) < std::abs(dy))
        ReworkGraphY(YMin, YMax * 1.1);
}

void TGraph::ZoomInAt(int ThePoint, double Degree)
{
    if (!DataQueue)
        return;
    // Takes days off both sides in proportion to their distance from the point: 100 points over
    // days 1..100 with ThePoint = 25 and Degree = 0.2 lose 5 on the left and 15 on the right,
    // giving 6..85. A negative Degree widens the range.
    const int left = static_cast<int>(Round(ThePoint * Degree));
    const int right = static_cast<int>(Round((Count - ThePoint) * Degree));
    int newFirst = FirstPoint + left;
    int newLast = LastPoint - right;
    // When rounding leaves the range as it was, it is moved by one day at each unchanged end so
    // that the zoom still has an effect.
    if (newLast - newFirst + 1 == Count) {
        if (newLast == LastPoint)
            newLast += Degree > 0 ? -1 : 1;
        if (newFirst == FirstPoint)
            newFirst += Degree > 0 ? 1 : -1;
        newLast = std::min(newLast, DataQueue->Size);
        newFirst = std::max(newFirst, 1);
    }
    if (newLast - FirstPoint < 3)
        return;
    // ReworkGraphX takes point numbers, so the new days are expressed relative to the current
    // range. A start below 1 is how zooming out reaches earlier days.
    ReworkGraphX(newFirst - FirstPoint + 1, Count - (LastPoint - newLast));
}

void TGraph::ZoomInAtPixel(QPoint ThePoint, double Degree)
{
    if (!PaintBox)
        return;
    const QPoint local = PaintBox->mapFromGlobal(ThePoint);
    double xg, yg, xp, yp, xv, yv;
    // The result is not checked: outside the plot xg stays 0, and the zoom is then anchored at the
    // left end.
    GetMouseData(local.x(), local.y(), xg, yg, xp, yp, xv, yv);
    ZoomInAt(static_cast<int>(Round(xg)), Degree);
}
