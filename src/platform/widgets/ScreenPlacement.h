#pragma once
// Every window opens inside the part of its screen that windows may take (the
// screen without the desktop's panels): a window that would stand partly off
// the screen is moved in, one larger than that area is shrunk to it, and none
// is made smaller than its least size.
#include <QRect>
#include <QSize>

class QWidget;

// The frame rectangle moved, and shrunk where it is larger, into area; never
// smaller than least (a frame whose least size exceeds the area starts at the
// area's left or top edge).
QRect FitFrameInto(const QRect &frame, const QSize &least, const QRect &area);

// The least size of a window: its own minimum, or its layout's.
QSize LeastWindowSize(const QWidget *window);

// Where the frame of a top-level window belongs: inside the available area
// of the screen it stands on (the primary screen when none), as
// FitFrameInto places it; its frame as it is for the windows left alone (see
// PlaceInsideScreen).
QRect FrameInsideScreen(const QWidget *window);

// Places a top-level window inside the available area of the screen it
// stands on (the primary screen when none): resized when its frame is larger,
// moved when the user or the program had placed it (a window never placed is
// left to the window manager). Maximised, full-screen and minimised windows,
// menus and tool tips are left alone.
void PlaceInsideScreen(QWidget *window);

// From now on every top-level window of the application is placed inside its
// screen when it is shown or comes back from being minimised, and moved back
// inside when it grows past the screen's edge while it fits there (installed
// once; later calls change nothing).
void KeepWindowsOnScreen();
