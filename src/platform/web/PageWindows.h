#pragma once
// Windows that show pages.

class QWidget;

// Makes window one that composes page views from the start. A window turns
// into such a window when the first page view comes into it, and Qt does that
// by making the window's native window anew: the window flickers, and the
// keys typed at that moment, on their way to the old native window, are lost.
// Called before the window is first shown, it costs nothing of that.
void PrepareWindowForPages(QWidget *window);
