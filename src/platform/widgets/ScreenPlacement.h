#pragma once
// Every window opens inside the part of its screen that windows may take (the
// screen without the desktop's panels): a window that would stand partly off
// the screen is moved in, one larger than that area is shrunk to it, and none
// is made smaller than its least size.
//
// A window's place is its client rectangle (QWidget::geometry: without the
// title bar and borders that the window manager draws around it). Places are
// kept, given back and computed as client rectangles everywhere; the frame
// counts only where the window must fit a screen or fill a tile of it. Qt's
// move() and pos() are not used for places: a window that was shown and then
// hidden has no frame under some window managers, and move() then takes the
// position as the client's, so that a place kept by pos() and given back by
// move() climbs by a title bar's height every time.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The frame rectangle moved, and shrunk where it is larger, into area; never
// smaller than least (a frame whose least size exceeds the area starts at the
// area's left or top edge).
QRect FitFrameInto(const QRect &frame, const QSize &least, const QRect &area);

// The client rectangle moved, and shrunk where it is larger, so that the
// window stands inside area whole, frame (its sides around the client)
// included; the client never smaller than least.
QRect FitClientInto(const QRect &client, const QMargins &frame, const QSize &least, const QRect &area);

// The frame moved up or down, when it covers keepClear, to where it covers
// it no more inside area: to the bottom of the area, else to its top;
// unchanged when it covers nothing, or when neither place is clear.
QRect FrameClearOf(const QRect &frame, const QRect &keepClear, const QRect &area);

// The least size of a window: its own minimum, or its layout's.
QSize LeastWindowSize(const QWidget *window);

// The sides of a top-level window's frame: the ones it has when the window
// manager has framed it; else the ones it had when last framed; else the ones
// last seen on any window of the application; else a title bar and borders of
// the style's sizes (a window not shown yet gets the frame it will get).
QMargins WindowFrame(const QWidget *window);
// Tests stand in for a window manager: every window has this frame (null
// margins: the window system's own again).
void SetWindowFrameForTesting(const QMargins &frame);

// A window's place: its client rectangle.
QRect WindowPlace(const QWidget *window);
// Gives a top-level window its place (client rectangle) and brings it inside
// its screen (PlaceInsideScreen).
void SetWindowPlace(QWidget *window, const QRect &place);
// The same with the client's top left corner only; the size stays.
void MoveWindowTo(QWidget *window, const QPoint &topLeft);
// Places a top-level window so that its frame, title bar included, fills the
// rectangle (the tiles of an arrangement of windows).
void SetFrameRect(QWidget *window, const QRect &frame);
// The rectangle the window's frame takes or will take: its place grown by
// its frame.
QRect WindowFrameRect(const QWidget *window);

// Where the frame of a top-level window belongs: inside the available area
// of the screen it stands on (the primary screen when none), as
// FitClientInto places it; its frame as it is for the windows left alone, and
// only the fitted size for a window never placed (see PlaceInsideScreen).
QRect FrameInsideScreen(const QWidget *window);

// Places a top-level window inside the available area of the screen it
// stands on (the primary screen when none), frame included, also before it is
// shown: resized when its frame is larger, moved when the user or the program
// had placed it (a window never placed is left to the window manager).
// Maximised, full-screen and minimised windows, menus and tool tips are left
// alone.
void PlaceInsideScreen(QWidget *window);

// From now on every top-level window of the application is placed inside its
// screen when it is shown or comes back from being minimised, and moved back
// inside when it grows past the screen's edge while it fits there (installed
// once; later calls change nothing).
void KeepWindowsOnScreen();
