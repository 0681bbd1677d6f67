#pragma once
// The keyboard shortcuts of one window's commands, served by one filter.
//
// Qt fires the shortcut of a menu item only while the item's menu is reachable
// from a shown menu bar or widget; a window's pop-up menus (and a main menu
// that moves between windows) are not. So a window registers its commands
// here, and while a key is pressed anywhere inside the window the dispatcher
// runs the command whose shortcut it is. A key that the focused control wants
// for itself (the control accepts Qt's shortcut-override query, as an edit box
// does for Ctrl+C) stays with the control. Keys that Qt's own shortcut map
// handles (an item of a shown menu bar) never reach the dispatcher, so nothing
// runs twice.
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

// The focused control asks for the key itself (Qt's own rule for shortcuts:
// it accepts the shortcut-override query, as an edit box does for Ctrl+C).
// probing is set while the query runs, so that filters let it pass.
bool ControlClaimsKey(QWidget *widget, const QKeyEvent &key, bool &probing);

class TKeyDispatcher : public QObject {
public:
    // Serves the keys pressed inside window (a child of it).
    explicit TKeyDispatcher(QWidget *window);
    ~TKeyDispatcher() override;

    // The action's shortcuts (as they are when the key is pressed) trigger it
    // while it is enabled.
    void AddAction(QAction *action);
    // Every action of the menu and of its sub-menus, now.
    void AddMenu(QMenu *menu);
    // A key of a command without a menu item: handler runs while enabled (or
    // always, without it) says so.
    void AddKey(const QKeySequence &key, std::function<void()> handler, std::function<bool()> enabled = {});

    // Runs the command of the key press; true when one ran.
    bool Dispatch(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TKey {
        QKeySequence Key;
        std::function<void()> Handler;
        std::function<bool()> Enabled;
    };
    QPointer<QWidget> FWindow;
    QList<QPointer<QAction>> FActions;
    QList<TKey> FKeys;
    bool FProbing = false;
};

// ---- The main menu's keys ----
//
// The main menu's entries show their key beside the caption ("caption\tKey")
// but hold no live shortcut: Qt drops the shortcuts of hidden entries, refuses
// a key that two entries hold and fires nothing of a menu bar that is not on
// the active window. The menu key dispatcher serves them instead, by the menu
// rule: the first entry of the menu tree (depth first, in menu order, hidden
// entries included) that holds the key receives it; the menus above it "open"
// first (their aboutToShow runs, top menu first), and when one of them gave
// the key to another entry the search starts again; the entry runs only when
// it is enabled then. Keys that the focused control asks for stay with it.

// The key an entry of a dispatched menu holds (empty: none). Setting it also
// shows the key at the right edge of the caption.
QKeySequence MenuKey(const QAction *action);
void SetMenuKey(QAction *action, const QKeySequence &key);
// The caption of such an entry without the key shown beside it.
QString MenuCaption(const QAction *action);
// Sets the caption, keeping the key shown beside it.
void SetMenuCaption(QAction *action, const QString &caption);

class TMenuKeyDispatcher : public QObject {
public:
    // Serves the keys of the entries under the top menus (in their order),
    // pressed in any window of the application while no modal window is up.
    explicit TMenuKeyDispatcher(QObject *parent = nullptr);
    ~TMenuKeyDispatcher() override;

    void SetMenus(const QList<QMenu *> &topMenus);

    // The first entry that holds the key, and the menus above it, top first.
    QAction *Find(const QKeyCombination &key, QList<QMenu *> *path = nullptr) const;
    // Runs the entry of the key by the menu rule; true when one ran.
    bool Dispatch(const QKeyCombination &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *find(QMenu *menu, const QKeyCombination &key, QList<QMenu *> *path) const;
    QList<QPointer<QMenu>> FMenus;
    bool FProbing = false;
};
