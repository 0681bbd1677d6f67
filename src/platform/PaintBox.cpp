/*
 * Keeps the picture in an image as large as the widget, which paint events merely copy to the
 * screen. OnPaint therefore runs on Invalidate and on resizing, not on every exposure.
 */
#include "platform/PaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage &TPaintBox::Canvas()
{
    fitCanvas();
    return FCanvas;
}

void TPaintBox::Invalidate()
{
    fitCanvas();
    if (OnPaint)
        OnPaint(FCanvas);
    update();
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    fitCanvas();
    QPainter painter(this);
    painter.drawImage(0, 0, FCanvas);
}

void TPaintBox::resizeEvent(QResizeEvent *)
{
    if (FCanvas.size() != size()) {
        fitCanvas();
        if (OnPaint)
            OnPaint(FCanvas);
    }
}

void TPaintBox::fitCanvas()
{
    // At least one pixel, because QPainter cannot draw on a null image.
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (FCanvas.size() == wanted)
        return;
    QImage canvas(wanted, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (!FCanvas.isNull()) {
        QPainter painter(&canvas);
        // Keeps the old picture at the top left.
        painter.drawImage(0, 0, FCanvas);
    }
    FCanvas = std::move(canvas);
}
