#pragma once
// The program's main menu, built from one table: each entry has its name (the
// object name of its action, and of its menu when it opens one), its parent
// menu, its caption, its keys, the user level from which it is shown, and the
// main window's handler of its click. The menu bar belongs to the main window
// but is shown on the window the user works in (the element window): it moves
// there once start-up is done, and back when the program closes.
#include "mainwindow/ProgramSettings.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TQVMain;

// When an entry is shown: always, from a user level on, or never (a hidden
// entry's keys still work; the pick-list entries are shown by the pick-list).
enum class TMenuShown : uint8_t { Always, Basic, Middle, Professional, Hidden };

struct TMenuEntry {
    const char *Name;
    const char *Parent; // nullptr: a top menu of the bar
    const char *Caption;
    const char *Keys;   // as QKeySequence reads them ("Alt+F4"); empty: none
    TMenuShown Shown;
    bool SeparatorBefore;
    void (TQVMain::*Handler)(QAction *sender); // nullptr: none
};

// The entries in menu order.
const std::vector<TMenuEntry> &MainMenuTable();

class TMainMenu {
public:
    // Builds the menu bar from the table; every click goes to owner's handler.
    explicit TMainMenu(TQVMain *owner);
    ~TMainMenu();
    TMainMenu(const TMainMenu &) = delete;
    TMainMenu &operator=(const TMainMenu &) = delete;

    QMenuBar *Bar() const { return FBar; }
    // The action of an entry by name (null for an unknown name).
    QAction *Item(const QString &name) const { return FItems.value(name); }
    QMenu *Menu(const QString &name) const { return FMenus.value(name); }

    // Shows the bar on the window (a main window's menu bar, or the top of any
    // other window's layout), taking it from where it was.
    void AttachTo(QWidget *window);
    // Takes the bar off its window; it stays with this object.
    void Detach();
    // The window that shows the bar (null when none).
    QWidget *Holder() const { return FHolder; }

    // Shows the entries by the user level (the pick-list entries excepted).
    void ApplyLevel(TQuorvalenLevel level);

private:
    QPointer<QMenuBar> FBar;
    QPointer<QWidget> FHolder;
    QHash<QString, QAction *> FItems;
    QHash<QString, QMenu *> FMenus;
};
