#pragma once
// The program's main menu, built from one table: each entry has its name (the
// object name of its action, and of its menu when it opens one), its parent
// menu, its caption, its key, its level rule, and the main window's handlers
// of its click and of its opening. The menu bar belongs to the main window
// but is shown on the window the user works in (the element window): it moves
// there once start-up is done, and back when the program closes.
//
// Keys are served by the menu key dispatcher (platform/widgets/KeyDispatcher.h): an
// entry shows its key beside the caption and holds no live shortcut.
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/widgets/KeyDispatcher.h"

#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class TQVMain;

// When an entry is shown: always, from a user level on, or never (a hidden
// entry's keys still work; the pick-list entries are shown by the pick-list).
enum class TMenuShown : uint8_t { Always, Basic, Middle, Professional, Hidden };

// Further marks of an entry.
enum TMenuFlag : uint8_t {
    mfSeparator = 1,   // a separator line before the entry
    mfDefault = 2,     // the default entry of its menu (drawn in bold)
    mfEnabledByLevel = 4, // enabled and shown together by the level
    mfCount = 8,       // captioned and shown by its registry's member count
};

using TMenuHandler = void (*)(TQVMain &main, QAction *sender);
using TMenuOpening = void (*)(TQVMain &main);

struct TMenuEntry {
    const char *Name;
    const char *Parent; // nullptr: a top menu of the bar
    const char *Caption;
    // The one-line hint that the status line shows while the entry is under
    // the mouse; empty for the entries that are never shown.
    const char *Hint;
    const char *Keys;   // as QKeySequence reads them ("Alt+F4"); empty: none
    TMenuShown Shown;
    uint8_t Flags;
    TMenuHandler Handler; // nullptr: no command (yet)
    TMenuOpening Opening; // run each time the entry's menu opens
};

// The entries in menu order.
const std::vector<TMenuEntry> &MainMenuTable();

// Whether an entry of that rule is shown at the level.
bool ShownAtLevel(TMenuShown shown, TQuorvalenLevel level);

class TMainMenu {
public:
    // Builds the menu bar from the table; every click and opening goes to the
    // owner's handlers; the owner's keys are served from now on.
    explicit TMainMenu(TQVMain *owner);
    ~TMainMenu();
    TMainMenu(const TMainMenu &) = delete;
    TMainMenu &operator=(const TMainMenu &) = delete;

    QMenuBar *Bar() const { return FBar; }
    // The action of an entry by name (null for an unknown name).
    QAction *Item(const QString &name) const { return FItems.value(name); }
    QMenu *Menu(const QString &name) const { return FMenus.value(name); }
    TMenuKeyDispatcher *Keys() const { return FKeys; }

    // Shows the bar on the window (a main window's menu bar, or the top of any
    // other window's layout), taking it from where it was.
    void AttachTo(QWidget *window);
    // Takes the bar off its window; it stays with this object.
    void Detach();
    // The window that shows the bar (null when none).
    QWidget *Holder() const { return FHolder; }

    // Shows the entries by the user level (the pick-list entries excepted);
    // entries enabled by the level are enabled with being shown.
    void ApplyLevel(TQuorvalenLevel level);

    // Runs the opening handlers of the menu and of the menus above it (top
    // first), as opening it from the bar would.
    void Open(const QString &name);

private:
    QPointer<QMenuBar> FBar;
    QPointer<QWidget> FHolder;
    QHash<QString, QAction *> FItems;
    QHash<QString, QMenu *> FMenus;
    // A child of the bar: gone with it when a window freed the bar first.
    QPointer<TMenuKeyDispatcher> FKeys;
};
