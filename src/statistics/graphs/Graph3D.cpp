/*
 * Draws a grid of numbers as a coloured surface in oblique projection on the paint box's picture.
 * Paint drives the rest: it derives the plot frame and then the origin from the paint box size,
 * draws frame and titles, rescales the grid in place and fills the cells from back to front. The
 * projection reads the frame and origin members, so SetFrame must run before SetOrigin, and both
 * before ScreenX or ScreenY.
 */
#include "statistics/graphs/Graph3D.h"

#include "core/ProcessValues.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"
#include "statistics/graphs/GraphCanvas.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LabelLength = 35;

} // namespace

void TGraph3D::SetFrame(int width, int height)
{
    X0 = static_cast<int>(Round(0.13 * width));
    Y0 = static_cast<int>(Round(0.06 * height));
    XEnd = static_cast<int>(Round(0.97 * width));
    YEnd = static_cast<int>(Round(0.89 * height));
}

void TGraph3D::SetOrigin()
{
    // f is about 0.414, the share of the frame taken by the slanted axis. In a frame 840 wide and
    // 415 high, a0 is 348 and b0 is 243.
    const double f = (1 / std::sqrt(2.0)) / (1 / std::sqrt(2.0) + 1);
    a0 = PixelRound((XEnd - X0) * f);
    b0 = PixelRound((YEnd - Y0) * (1 - f));
}

int TGraph3D::ScreenX(double x, double /*y*/, double z) const
{
    // One unit of z moves left by 1/1.414, so x - z / 1.414 spans about 1.707. Dividing by that
    // makes x = 1, z = 0 land on XEnd and x = 0, z = 1 on X0.
    return X0 + PixelRound((x - z / 1.414) * (XEnd - X0) / 1.707 + a0);
}

int TGraph3D::ScreenY(double /*x*/, double y, double z) const
{
    return Y0 + PixelRound((z / 1.414 - y) * (YEnd - Y0) / 1.707 + b0);
}

void TGraph3D::ScaleValues()
{
    double lo = 10000, hi = 0;
    for (int i = 1; i <= Size; ++i)
        for (int j = 1; j <= Size; ++j) {
            lo = std::min(lo, Arr[i][j]);
            hi = std::max(hi, Arr[i][j]);
        }
    // A flat grid would divide by zero below; with hi = lo + 1 all its values become 0.
    if (!(hi > lo))
        hi = lo + 1;
    // With values from 2 to 10, a 4 becomes (4 - 2) / 8 = 0.25. The original numbers are lost.
    for (int i = 1; i <= Size; ++i)
        for (int j = 1; j <= Size; ++j)
            Arr[i][j] = (Arr[i][j] - lo) / (hi - lo);
}

QColor TGraph3D::SurfaceColor(double v)
{
    auto part = [](double c) { return std::clamp(PixelRound(c), 0, 255); };
    return QColor(part(255 * v), part(255 * (1 - v)), part(40 * v));
}

TGraph3D::TQuarter TGraph3D::Quarter(int i, int j, int ci, int cj) const
{
    // The sum of both ends is 2 * i + 1, so ci = i gives i + 1 and ci = i + 1 gives i.
    const int oi = 2 * i + 1 - ci; // the other end of the edge along i
    const int oj = 2 * j + 1 - cj;
    const double corner = Arr[ci][cj];
    const double alongI = (corner + Arr[oi][cj]) / 2;
    const double alongJ = (corner + Arr[ci][oj]) / 2;
    // The same diagonal serves whichever corner is asked for, so the four quarters of a cell meet
    // at one height.
    const double centre = (Arr[i][j] + Arr[i + 1][j + 1]) / 2;
    TQuarter q;
    // The points go round the quarter's outline in order, as the polygon needs.
    q.Points = {TPoint3D{GridX(ci), corner, GridX(cj)},
                TPoint3D{GridX((ci + oi) / 2.0), alongI, GridX(cj)},
                TPoint3D{GridX(i + 0.5), centre, GridX(j + 0.5)},
                TPoint3D{GridX(ci), alongJ, GridX((cj + oj) / 2.0)}};
    q.Top = std::max({0.0, corner, alongI, centre, alongJ});
    return q;
}

void TGraph3D::Paint()
{
    if (!PaintBox)
        return;
    TWaitCursor wait;
    QImage &image = PaintBox->Canvas();
    QPainter p(&image);
    SetFrame(PaintBox->width(), PaintBox->height());

    // The frame.
    QFont font = PaintBox->font();
    font.setFamily(QStringLiteral("Arial"));
    p.setFont(font);
    const QColor face = PaintBox->palette().color(QPalette::Button);
    p.fillRect(image.rect(), face);
    SetCanvasPen(p, Qt::black, 1);
    p.setBrush(QColor(Qt::cyan));
    CanvasRectangle(p, X0, Y0, XEnd, YEnd);
    p.setBrush(face);
    SetOrigin();
    const QPoint origin(X0 + a0, Y0 + b0);
    p.drawLine(origin, QPoint(X0, YEnd));
    p.drawLine(origin, QPoint(X0 + a0, Y0));
    p.drawLine(origin, QPoint(XEnd, Y0 + b0));
    p.drawLine(QPoint(XEnd, Y0 + b0), QPoint(XEnd - a0, YEnd));
    if (!YLabel.contains(QStringLiteral("%Max")))
        YLabel += QStringLiteral(" [%Max]");
    // Cuts the members themselves, after the suffix is added: its 7 characters count, so a title
    // of up to 28 keeps it whole.
    XLabel.truncate(LabelLength);
    YLabel.truncate(LabelLength);
    ZLabel.truncate(LabelLength);
    const QFontMetrics fm(font, &image);
    const int width = image.width();
    CanvasTextOut(p, (width - fm.horizontalAdvance(YLabel)) / 2, 3, YLabel);
    CanvasTextOut(p, width - fm.horizontalAdvance(XLabel) - 30, PixelRound(0.86 * YEnd), XLabel);
    CanvasTextOut(p, 2 * AverageCharWidth, YEnd + 1, ZLabel);

    // Must precede the drawing, since ScreenY and SurfaceColor expect values in 0..1.
    ScaleValues();

    // The surface, then the drop lines at the front.
    auto pixel = [this](const TPoint3D &q) { return QPoint(ScreenX(q.x, q.y, q.z), ScreenY(q.x, q.y, q.z)); };
    auto fill = [&](const std::array<TPoint3D, 4> &points, double top) {
        QPolygon polygon;
        for (const TPoint3D &q : points)
            polygon << pixel(q);
        p.setBrush(SurfaceColor(top));
        p.drawPolygon(polygon);
    };
    // Both indices rise towards the viewer, so nearer cells paint over the ones they hide. The
    // loops stop before Size because each cell also reads i + 1 and j + 1.
    for (int i = 1; i < Size; ++i)
        for (int j = 1; j < Size; ++j) {
            if (HighRes) {
                for (const auto &[ci, cj] : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i, j + 1},
                                             std::pair{i + 1, j + 1}}) {
                    const TQuarter q = Quarter(i, j, ci, cj);
                    fill(q.Points, q.Top);
                }
            } else {
                const double top = std::max({0.0, Arr[i][j], Arr[i + 1][j], Arr[i + 1][j + 1], Arr[i][j + 1]});
                fill({TPoint3D{GridX(i), Arr[i][j], GridX(j)}, TPoint3D{GridX(i + 1), Arr[i + 1][j], GridX(j)},
                      TPoint3D{GridX(i + 1), Arr[i + 1][j + 1], GridX(j + 1)},
                      TPoint3D{GridX(i), Arr[i][j + 1], GridX(j + 1)}},
                     top);
            }
        }
    // Lines from the two near edges, z = 1 and then x = 1, down to the floor at value 0.
    for (int i = 1; i <= Size; ++i)
        p.drawLine(pixel({GridX(i), Arr[i][Size], 1}), pixel({GridX(i), 0, 1}));
    for (int j = 1; j <= Size; ++j)
        p.drawLine(pixel({1, Arr[Size][j], GridX(j)}), pixel({1, 0, GridX(j)}));
    p.end();
    PaintBox->update();
}
