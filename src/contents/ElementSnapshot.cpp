/*
 * Finds parts of the element window by object name and returns their picture or size, and draws a
 * given picture in a widget that passes clicks on. The window is looked up afresh in each call, so
 * nothing here holds a pointer to it between calls.
 */
#include "contents/ElementSnapshot.h"

#include "core/Services.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QWidget *elementWindow()
{
    return Services().ElementWindow().DialogOwner();
}

} // namespace

QWidget *ElementDisplayArea()
{
    QWidget *window = elementWindow();
    return window ? window->findChild<QWidget *>(QStringLiteral("ScrollBox1")) : nullptr;
}

QImage ElementDisplayPicture()
{
    QWidget *area = ElementDisplayArea();
    // grab renders the area with its child widgets, so the laid-out components are in the picture.
    return area ? area->grab().toImage() : QImage();
}

QSize ElementWindowSize()
{
    QWidget *window = elementWindow();
    return window ? window->size() : QSize();
}

QSize ElementPaintBoxSize()
{
    QWidget *window = elementWindow();
    QWidget *box = window ? window->findChild<QWidget *>(QStringLiteral("PaintBox1")) : nullptr;
    return box ? box->size() : QSize();
}

TPictureView::TPictureView(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
}

void TPictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // White goes down first, so the space beyond a small picture is covered; a null Picture leaves
    // the widget white.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, Picture);
}

void TPictureView::mousePressEvent(QMouseEvent *e)
{
    // The position is relative to the widget, and the picture starts at its top-left corner, so
    // handlers can use it as a place in the picture.
    if (OnClick)
        OnClick(e->position().toPoint(), e->modifiers());
}

// The base class would treat the second press as another click; without that call a double click
// gives one OnClick and then OnDoubleClick.
void TPictureView::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDoubleClick)
        OnDoubleClick();
}
