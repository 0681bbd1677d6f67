#pragma once
// Pictures of the element window as it shows an element, for the maps and
// thumbnails: its display area (the scroll box "ScrollBox1" where the
// components are laid out) grabbed from the screen, and sizes.
#include <QImage>
#include <QSize>

class QWidget;

// The element window's display area; null without an element window.
QWidget *ElementDisplayArea();
// The display area's picture; null without one.
QImage ElementDisplayPicture();
// The element window's size; its paint box's ("PaintBox1") size. Invalid
// without them.
QSize ElementWindowSize();
QSize ElementPaintBoxSize();
