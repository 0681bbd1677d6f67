#pragma once
// Windows remember where the user put them: each window that takes part saves
// its position and size under its own name when it is deactivated or closed,
// and restores them when it opens again. Entries live in the section "Window"
// of the open collection's collection.ini, except for the shared windows, which
// do not belong to a collection and keep theirs in bin/quorvalen.ini; a named
// layout keeps its entries in bin/layout.ini, in a section named after it.
//
// An entry is "[left,top,width,height,state]" (state 0 normal, 1 minimised,
// 2 maximised) of the window's place, its client rectangle (see
// platform/widgets/ScreenPlacement.h: saved and given back as the same
// rectangle; a window given its place is brought inside the screen with its
// frame). Entries are written only while a collection is open and only for a
// window in the normal state.
//
// Also here: the small window operations several windows share (bringing the
// open dialog to the front, forcing a window forward, placing a window at the
// element window's corner).
#include <QString>

class QWidget;

// The work area's width and height, in pixels: set when the main window is
// created (MeasureWorkArea); measured at first use when still 0.
extern int WorkAreaWidth;
extern int WorkAreaHeight;
void MeasureWorkArea();

// A placement as stored.
struct TWindowPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = 0; // 0 normal, 1 minimised, 2 maximised
};

// "[10,20,640,480,0]".
QString PlacementText(const TWindowPlacement &placement);
// The five numbers of an entry (missing ones count 0), clamped into the work
// area: left into [0, W - 50], top into [0, H - 50], width into [200, W],
// height into [130, H]; a state above 2 becomes 0.
TWindowPlacement ReadPlacement(const QString &text);

// True for the windows that keep their place in the main settings: "Collection
// Chooser", "Plan", "PlanParams", "OrderEditor", "URL-List", "FBrowser",
// "RepSort", "Timeline" (exactly, letter case included).
bool IsSharedWindowName(const QString &Name);

// Writes Form's entry under Name, only while a collection is open and only when
// the window is in the normal state.
void SaveWindowPlacement(QWidget *Form, const QString &Name);
// Restores position and size from the entry Name; a window without an entry
// gets the layouts code's standard placement.
void RestoreWindowPlacement(QWidget *Form, const QString &Name);
// Restores the position always, the width and the height only when asked.
void RestoreWindowPlacementExt(QWidget *Form, const QString &Name, bool RestoreWidth, bool RestoreHeight);
// From the section Layout of the layouts file when Layout is not empty, else
// from the Window entries; All governs position, width and height together.
void RestoreWindowPlacementOf(const QString &Layout, QWidget *Form, const QString &Name, bool All);

// Brings the first open dialog of the fixed list to the front: the password
// dialog, the message dialog, the input dialog, the check dialog, the interval
// dialog, the choice dialog, then the windows of the subsystems above (priority
// dialog ... registry window). False when none is open.
bool BringDialogToFront();
// Makes the window the active one, in front of the others (best effort: some
// desktops refuse).
void ForceForegroundWindow(QWidget *Window);
// Has no effect while TopmostDisabled is set (it always is).
void SetFormTopmost(QWidget *Form, bool OnTop);
// Places the window flush with the bottom right corner of the element window.
void AlignToElementWindow(QWidget *Browser);
// Centres the window's frame on the work area of its screen.
void CentreOnScreen(QWidget *Form);
// The window takes the main window's font (nothing while there is none).
void UseMainWindowFont(QWidget *Form);
