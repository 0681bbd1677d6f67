#pragma once
// The one two-dimensional graph of the program: curves, distributions and
// time series drawn on a paint box that the owner window supplies.
//
// Direct mode: the owner fills X, Y, C (and the approximation arrays) for
// points 1..Count, sets the ranges and calibration counts and calls Paint.
// Data-source mode: the owner gives the graph a queue of integers (one value a
// position, position 1 first) and calls SetUpXYArrays with a range of
// positions; the graph condenses the range to at most one point a pixel
// column, computes the ranges and calibrations, and answers zoom, drag,
// smoothing and cut-off.
//
// Everything is drawn into the paint box's picture (TPaintBox): Paint from the
// owner's paint handler, and the read-out, extra markers and the drag strip at
// any time. The owner forwards its paint box's mouse and wheel events.
#include "core/numeric/Regression.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class TPaintBox;
class TQueue;
class QLabel;
class QPainter;

enum TNumberFormat : uint8_t { xfNumber = 0, xfDay = 1, xfScatter = 2 };

// An approximation value that marks "no point of this curve here".
inline constexpr double MissingApproxValue = 123456789;
// The most points a graph holds (indices 1..GraphPointCapacity).
inline constexpr int GraphPointCapacity = RegressionArraySize - 1;

// The divisor of every value read from a source queue (1 at start). Owners
// set it before filling a graph.
double &DataDivisor();

// Axis rules of the graphs: the range rounded outward to whole 1-2-5 steps
// with the tick count; the maximum of an axis from 0 rounded up with the tick
// count. Both leave 11 ticks after a failure.
void MinMax2Calibrations(double &Min, double &Max, uint16_t &Calibrations);
void Max2Calibrations(double &Max, uint16_t &Calibrations);

// The plot colour under the axes.
inline constexpr QRgb GraphPlotColor = 0xFFB3C9FD; // RGB(179, 201, 253)

class TGraph {
public:
    TGraph();
    ~TGraph();
    TGraph(const TGraph &) = delete;
    TGraph &operator=(const TGraph &) = delete;

    // Defaults before a new data set: no approximations, YMinZero, Connect
    // and PickMax off, RadiusHalfCases 300, EraseBackground on, X, Y, C
    // zero, WidthUsed 0.87, no paint box, no label, no marker lines, no drag.
    void GraphInit();

    // ---- Data ----
    // The source of the data-source mode; owned (a new one frees the old).
    std::unique_ptr<TQueue> DataQueue;
    int FirstPoint = 0, LastPoint = 0;
    int PixelWidth = 0;
    TNumbers X{}, Y{}, C{};
    TNumberFormat XFormat = xfNumber;
    QString XLabel, YLabel, Descriptions;
    std::array<QString, 101> XMarks;
    TNumbers Apx1{}, Apx2{}, Apx3{}, Apx4{};
    bool Connect = false;
    bool approx1 = false, approx2 = false, approx3 = false, approx4 = false;
    bool EraseBackground = true;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    double WidthUsed = 0.87;
    bool YMinZero = false;
    bool PickMax = false;
    double VertLine = 0, HorzLine = 0;
    uint8_t XDec = 0, YDec = 0;
    uint16_t Count = 0;
    double DataPointsPerPixel = 1;
    uint16_t YCalibrations = 0, XCalibrations = 0;
    uint16_t RadiusHalfCases = 300;
    int XStep = 1;
    int MouseDownX = 0, MouseDownY = 0;
    TPaintBox *PaintBox = nullptr; // not owned
    QLabel *DataLabel = nullptr;   // not owned
    int X0 = 0, XEnd = 0, Y0 = 0, YEnd = 0;
    int DragX = 0;
    std::optional<QImage> DragImage;

    // ---- Data-source mode ----
    // Shows queue positions First..Last: fills X, Y, C for 1..Count and sets
    // the ranges and YCalibrations.
    void SetUpXYArrays(int FirstDataPoint, int LastDataPoint);
    // The number of graph points for a range (at least three positions, at
    // most PixelWidth points); may widen the range; sets PixelWidth and
    // DataPointsPerPixel.
    int GetGraphPointCount(int &First, int &Last, int GraphPoints);
    int GraphPoint2DataPoint(int GraphPoint) const;
    int Pixel2DataPoint(int Pixel) const;
    void SetGraphPointAvg(int n, int DataPtr, int FirstDataPoint, int LastDataPoint);
    // Trims zero values at both ends; "Cannot narrow the data range" on a
    // failure.
    void NarrowToNonZero(int &FirstDataPoint, int &LastDataPoint);
    // Smooths the source values of the shown range in memory and shows it again.
    void SmoothGraph();
    // Shows the data between two graph points of the current view (nothing
    // for fewer than three).
    void ReworkGraphX(int StartPoint, int EndPoint);
    void ReworkGraphY(double NewYMin, double NewYMax);

    // ---- Geometry (valid after the first Paint) ----
    // The pixel column of point i and the pixel row of a value (clamped to
    // the plot).
    int PointPixelX(int i) const;
    int ValuePixelY(double v) const;
    // The radius of a point of weight c.
    int PointRadius(double c) const;
    // The plot rectangle from a paint box size.
    void SetPlotArea(int width, int height);
    // Graph points between labelled x calibrations for the wanted label count.
    static int XStepFor(int count, int calibrations);

    // ---- Painting ----
    void Paint();
    void PlotGraphPoint(double PX, double PY, int Cases);
    void ShowDeviation(const TNumbers &Apx, double &Dev);

    // ---- Mouse ----
    bool GetMouseData(int MouseX, int MouseY, double &XGraphPoint, double &YGraphPoint, double &XPoint,
                      double &YPoint, double &XValue, double &YValue) const;
    // The read-out text of a pixel; empty outside the plot.
    QString DataLabelText(int MouseX, int MouseY) const;
    void PaintDataLabel(int MouseX, int MouseY);
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int MX, int MY);
    void MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int MX, int MY);
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int MX, int MY, int &ScrollPosit);
    void StartDragging(int MX);
    void DragGraph(int MX);
    void EndDragging(int MX, int &XShift);
    void ZoomInAt(int ThePoint, double Degree);
    // About the graph point under a global screen position (the wheel's).
    void ZoomInAtPixel(QPoint ThePoint, double Degree);

private:
    void PaintHorzLine(QPainter &p);
    void PaintVertLine(QPainter &p);
    void SetXStep(QPainter &p);
    void PaintXCalibrations(QPainter &p);
    void PaintYCalibrations(QPainter &p);
    void PaintApproximation(QPainter &p, int k);
    void PaintPoints(QPainter &p);
    void ShowDeviation(QPainter &p, const TNumbers &Apx, double &Dev);
    double ApproximationDeviation(const TNumbers &Apx) const;
    void ZoomByDrag(int MX, int MY);
    bool PlotTooNarrow() const;
    void Invalidate();
    void Refresh();

    // The canvas brush left by the last drawing (the drag strip uses it).
    QRgb FBrush = 0;
};
