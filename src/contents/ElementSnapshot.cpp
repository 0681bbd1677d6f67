#include "contents/ElementSnapshot.h"

#include "core/Services.h"

#include <QWidget>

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
