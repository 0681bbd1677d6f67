/*
 * Drawing goes into FCanvas and paintEvent copies from it, each path calling fitCanvas first so
 * that image and box agree in size.
 */
#include "platform/widgets/PaintBox.h"

#include <QPainter>
#include <QResizeEvent>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    // Qt need not erase the background, as paintEvent covers the whole exposed area.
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

void TPaintBox::paintEvent(QPaintEvent *event)
{
    fitCanvas();
    QPainter painter(this);
    painter.drawImage(event->rect(), FCanvas, event->rect());
}

void TPaintBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (FCanvas.size() != event->size().expandedTo(QSize(1, 1)))
        Invalidate();
}

void TPaintBox::fitCanvas()
{
    // An empty box still gets a 1x1 image, because QPainter cannot draw on a null one.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (FCanvas.size() == size)
        return;
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (!FCanvas.isNull()) {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, FCanvas);
    }
    FCanvas = std::move(canvas);
}
