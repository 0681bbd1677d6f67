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
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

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
