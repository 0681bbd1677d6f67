#pragma once
// A window that a modal window's command opens takes input while that modal
// window runs only as its child.

class QWidget;

// The window becomes the running modal window's child (keeping its kind and
// place) until the modal window closes, then goes back to its own parent.
// Nothing happens when no modal window runs or the window already belongs
// to it.
void KeepUsableAboveModal(QWidget *window);
