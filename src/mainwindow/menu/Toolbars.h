#pragma once
// The main window's tool bars, from one table: each button has its bar, its
// name (its object name), a short caption, its hint and its handler. Buttons
// take no focus, so that a click leaves the focus where the user works (the
// element window's learn panel shows a bar in place of its learn bar). The
// alarm bar, with its displays, is the main window's own (MainTimers.cpp).
#include <QString>
#include <cstdint>
#include <vector>

class QToolBar;
class QToolButton;
class TQVMain;

// What a button is: a command, a check button that keeps its state, or one
// of the buttons that drop down the element window's menus (enabled from the
// Middle level on).
enum TToolKind : uint8_t { tkCommand, tkCheck, tkElementMenu, tkComponentMenu };

using TToolHandler = void (*)(TQVMain &main, QToolButton *sender);

struct TToolbarButton {
    const char *Bar;
    const char *Name;
    const char *Caption;
    const char *Hint;
    TToolKind Kind;
    bool Separator; // a separator before the button
    TToolHandler Handler;
};

struct TToolbarInfo {
    const char *Name;
    const char *Caption;
};

// The bars top to bottom (the alarm bar first), and the buttons in order.
const std::vector<TToolbarInfo> &ToolbarList();
const std::vector<TToolbarButton> &ToolbarTable();

// The name of a button's picture in the desktop's icon theme (null: none).
const char *ToolbarPicture(const char *name);
// Makes the four command bars of the owner from the table (the alarm bar is
// made by the owner).
std::vector<QToolBar *> CreateToolbars(TQVMain &owner);
// The menu buttons by the user level.
void ApplyToolbarLevel(const std::vector<QToolBar *> &bars, int level);
