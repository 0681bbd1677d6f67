#pragma once
// A 20 x 20 grid of numbers drawn as a coloured surface in a fixed oblique
// view: the first index runs to the right, the second towards the viewer (down
// to the left), the value upwards. Values are rescaled to 0..1 in place and
// coloured from green (low) to red (high). No interaction, no value axis.
#include <QColor>
#include <QString>
#include <array>

class TPaintBox;

struct TPoint3D {
    double x = 0, y = 0, z = 0;
};

class TGraph3D {
public:
    // Titles of at most 35 characters: the first index, the graph (centred
    // at the top, " [%Max]" added once) and the second index.
    QString XLabel, YLabel, ZLabel;
    // The values, both indices 1..20; rescaled by Paint.
    std::array<std::array<double, 21>, 21> Arr{};
    // Each cell drawn as four quarters (on) or as one.
    bool HighRes = false;
    TPaintBox *PaintBox = nullptr; // not owned
    int a0 = 0, b0 = 0;
    int X0 = 0, XEnd = 0, Y0 = 0, YEnd = 0;

    // Draws on PaintBox; nothing without one.
    void Paint();

    // ---- Geometry and colour ----
    void SetFrame(int width, int height);
    // The origin corner inside the frame.
    void SetOrigin();
    int ScreenX(double x, double y, double z) const;
    int ScreenY(double x, double y, double z) const;
    // Rescales Arr to 0..1 (from the least of 10000 and the values to the
    // greatest of 0 and the values).
    void ScaleValues();
    static QColor SurfaceColor(double v);
    // The quarter of cell (i, j) nearest to its corner (ci, cj): corner, edge
    // midpoint along the first index, centre, edge midpoint along the second;
    // Top is the greatest of their values and 0.
    struct TQuarter {
        std::array<TPoint3D, 4> Points;
        double Top = 0;
    };
    TQuarter Quarter(int i, int j, int ci, int cj) const;

private:
    static constexpr int Size = 20;
    static double GridX(double i) { return (i - 1) / (Size - 1); }
};
