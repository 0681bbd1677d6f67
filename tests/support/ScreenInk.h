#pragma once
// What the window system shows of a window, read back from the screen.
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

// Whether the screen shows the part of window drawn: both ink (its text) and
// background in the part's rectangle of what the window system shows. A
// window whose painting is off keeps showing what it showed before, or
// nothing.
inline bool ScreenShowsInk(QWidget *window, QWidget *part)
{
    QCoreApplication::processEvents();
    if (!window || !part || !window->screen())
        return false;
    const QRect place(part->mapTo(window, QPoint(0, 0)), part->size());
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QRect area = place & shown.rect();
    int ink = 0, paper = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            ink += grey < 96;
            paper += grey > 160;
        }
    return ink > 0 && paper > 0;
}
