#pragma once
// A stack of value grids drawn as a rotatable surface: the slice shown
// (TheDiff), an X index, a Z index and the value upwards, with the number of
// cases behind each value. Points with fewer than MinCases cases are left
// out. An approximation grid of the same shape can be drawn over the data in
// its own colour scale; a panel beside the graph reports the approximation
// search and the memory model's metric.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TPaintBox;
class QPainter;

using TArray4D = std::vector<std::vector<std::vector<double>>>; // [slice][z][x]
using TCases4D = std::vector<std::vector<std::vector<int>>>;
using TLabels = std::vector<QString>;

// Angles of the track bars in whole degrees become radians by this divisor.
inline constexpr double DegreesPerRadian = 57.295;

class TGraph4D {
public:
    TArray4D Arr;
    TArray4D ApproxArr; // only while PaintApprox is on
    TCases4D ArrCases;
    TLabels XValStr, ZVAlStr;
    bool PaintApprox = false;
    QString XLabel, YLabel, ZLabel;
    int CountD = 0, CountX = 0, CountZ = 0;
    int TheDiff = 1; // the slice drawn, 1-based
    TPaintBox *PaintBox = nullptr;    // not owned
    TPaintBox *ParamsPaint = nullptr; // the approximation panel; not owned
    double YMin = 0, YMax = 0, YStep = 0;
    uint16_t YCalibrations = 0;
    int MinCases = 0;
    double AMin = 0, AMax = 0, BMin = 0, BMax = 0, ASpan = 0, BSpan = 0;
    double alpha = 0, beta = 0, gamma = 0; // radians

    // Slice 1, no overlay, empty arrays.
    void InitGraph();
    // Zeroed arrays of the counts' shape (ApproxArr only with PaintApprox).
    void AllocateArray();
    // The value range over every slice's points with enough cases; -1000..1000
    // when there is none.
    void SetValueRange();
    void Paint();
    void PaintApproxParamters();

    // ---- Geometry (used by the painting; public for its tests) ----
    double NormalX(double i) const;
    double NormalY(double v) const;
    double NormalZ(double k) const;
    void Project(double X, double Y, double Z, double &A, double &B) const;
    QPoint ToScreen(double X, double Y, double Z) const;
    void ComputeFrame();
    // Whole right angles in alpha, 4 counting as 0.
    static int Quadrant(double alpha);
    enum TAxis : uint8_t { axX = 1, axZ = 2, axValue = 4 };
    struct TPaintOrder {
        int Before = 0; // axes drawn before the cells
        std::vector<QPoint> Cells; // (x, z), back to front
        int After = 0;
    };
    static TPaintOrder PaintingOrder(int quadrant, int countX, int countZ);
    static int CircleRadius(int cases);
    // What the cell at (x, z) of the slice shown gets: a circle of its data
    // point (radius, -1 for none), the data surface, the approximation surface.
    struct TCellPlan {
        int Circle = -1;
        bool DataSurface = false;
        bool ApproxSurface = false;
    };
    TCellPlan CellPlan(int x, int z) const;
    // The lines of the approximation panel.
    static QStringList PanelLines();

private:
    bool ShapeFits() const;
    void PaintGraph(QPainter &p);
    void PaintCell(QPainter &p, int x, int z, bool approx);
    void PaintAxes(QPainter &p, int axes);
    void PaintVerticalLine(QPainter &p);
    void PaintXAxis(QPainter &p);
    void PaintZAxis(QPainter &p);
    void PaintIndexAxis(QPainter &p, bool alongX);
    void PaintYAxis(QPainter &p);
    void PaintAxisLabels(QPainter &p);
    void Line3D(QPainter &p, double x1, double y1, double z1, double x2, double y2, double z2);
};
