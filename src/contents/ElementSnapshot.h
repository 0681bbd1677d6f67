#pragma once
// Pictures of the element window as it shows an element, for the maps and
// thumbnails: its display area (the scroll box "ScrollBox1" where the
// components are laid out) grabbed from the screen, and sizes.
#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>

// The element window's display area; null without an element window.
QWidget *ElementDisplayArea();
// The display area's picture; null without one.
QImage ElementDisplayPicture();
// The element window's size; its paint box's ("PaintBox1") size. Invalid
// without them.
QSize ElementWindowSize();
QSize ElementPaintBoxSize();

// A picture drawn into one image (the map, the thumbnail page), shown at the
// widget's top-left on white; clicks go to the handlers.
class TPictureView : public QWidget {
public:
    TPictureView(QWidget *parent, const QString &name);
    QImage Picture;
    std::function<void(const QPoint &at, Qt::KeyboardModifiers modifiers)> OnClick;
    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
};
