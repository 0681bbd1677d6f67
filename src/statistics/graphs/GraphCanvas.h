#pragma once
// Drawing steps shared by the graph painters: they draw as a classic canvas
// does (rectangles filled with the brush and outlined with the pen over their
// right and bottom edges exclusive, texts placed by their top-left corner).
#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdint>

// Rounds a pixel coordinate, halves to even; a value that is not finite (a
// range of zero width) gives 0, and far values stay far without overflowing.
inline int PixelRound(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > 1e8)
        return 100000000;
    if (v < -1e8)
        return -100000000;
    return static_cast<int>(std::nearbyint(v));
}

inline void SetCanvasPen(QPainter &p, const QColor &color, int width)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
}

// Fills (x1, y1)..(x2 - 1, y2 - 1) with the brush and outlines it with the pen.
inline void CanvasRectangle(QPainter &p, int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return;
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.brush());
    if (p.pen().style() != Qt::NoPen) {
        const QPen saved = p.pen();
        QPen thin = saved;
        thin.setWidth(1);
        p.setPen(thin);
        const QBrush brush = p.brush();
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
        p.setBrush(brush);
        p.setPen(saved);
    }
}

// Draws text with its top-left corner at (x, y) in the pen's colour, over the
// painter's background when its background mode is opaque.
inline void CanvasTextOut(QPainter &p, int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm(p.font(), p.device());
    if (p.backgroundMode() == Qt::OpaqueMode)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), p.background());
    const Qt::BGMode mode = p.backgroundMode();
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(x, y + fm.ascent(), text);
    p.setBackgroundMode(mode);
}
