/*
 * Builds the whole menu bar from the table in the constructor and records each entry's action, and
 * each menu, under its name; the later methods find them there instead of walking the bar. The bar
 * is then moved between windows by AttachTo and Detach, which keep FHolder in step with where it
 * is shown. ApplyLevel goes over the same table again to show entries by level, and Open runs
 * opening handlers without showing a menu. The bar is held by a guarded pointer, since a window
 * that shows it can delete it.
 */
#include "mainwindow/menu/MainMenu.h"

#include "core/InterfaceState.h"
#include "mainwindow/QVMain.h"
#include "platform/widgets/KeyDispatcher.h"

#include <QAction>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

// Levels compare as ordered values, so a rule holds from its level upwards: at levMiddle the Basic
// and Middle entries are shown and the Professional ones are not.
bool ShownAtLevel(TMenuShown shown, TQuorvalenLevel level)
{
    switch (shown) {
    case TMenuShown::Always:
        return true;
    case TMenuShown::Basic:
        return level >= levBasic;
    case TMenuShown::Middle:
        return level >= levMiddle;
    case TMenuShown::Professional:
        return level >= levProfessional;
    case TMenuShown::Hidden:
        break;
    }
    return false;
}

TMainMenu::TMainMenu(TQVMain *owner)
{
    FBar = new QMenuBar;
    FBar->setObjectName(QStringLiteral("TheMainMenu"));
    // A row does not say that it opens a menu; that follows from other rows naming it as their
    // parent. The names are therefore gathered in a first pass, before any action is made.
    QSet<QString> menus;
    for (const TMenuEntry &entry : MainMenuTable())
        if (entry.Parent)
            menus.insert(QLatin1String(entry.Parent));
    QList<QMenu *> tops;
    for (const TMenuEntry &entry : MainMenuTable()) {
        const QString name = QLatin1String(entry.Name);
        const QString caption = QString::fromUtf8(entry.Caption);
        // The parent is looked up among the menus built so far, so a menu's row must stand before
        // the rows of its entries.
        QMenu *parent = entry.Parent ? FMenus.value(QLatin1String(entry.Parent)) : nullptr;
        if (parent && (entry.Flags & mfSeparator))
            parent->addSeparator();
        QAction *action = nullptr;
        // A top entry becomes a menu even when no row names it as parent, so the other branch is
        // left to rows with a parent.
        if (!entry.Parent || menus.contains(name)) {
            QMenu *menu = parent ? parent->addMenu(caption) : FBar->addMenu(caption);
            menu->setObjectName(name);
            FMenus.insert(name, menu);
            if (!parent)
                tops << menu;
            // A submenu is represented by its menu action, so the name, hint, visibility and
            // handler below apply to it just as to a plain command.
            action = menu->menuAction();
            if (entry.Opening) {
                const auto opening = entry.Opening;
                QObject::connect(menu, &QMenu::aboutToShow, owner, [owner, opening] { opening(*owner); });
            }
        } else {
            action = parent->addAction(caption);
        }
        action->setObjectName(name);
        action->setStatusTip(QString::fromUtf8(entry.Hint));
        // Keys is dereferenced here, so a row without a key needs an empty string, not a null
        // pointer.
        if (*entry.Keys)
            SetMenuKey(action, QKeySequence(QString::fromLatin1(entry.Keys)));
        // Only Hidden is settled here; the entries with a level rule stay visible until ApplyLevel
        // runs.
        action->setVisible(entry.Shown != TMenuShown::Hidden);
        if (entry.Flags & mfDefault) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        if (entry.Handler) {
            const auto handler = entry.Handler;
            QObject::connect(action, &QAction::triggered, owner, [owner, handler, action] { handler(*owner, action); });
        }
        FItems.insert(name, action);
    }
    FKeys = new TMenuKeyDispatcher(FBar);
    FKeys->SetMenus(tops);
}

TMainMenu::~TMainMenu()
{
    Detach();
    // The menus may be in the middle of the very click that closes the
    // program (File > Exit): the bar and its menus go once that event is
    // over; their keys stop at once.
    delete FKeys.data();
    if (FBar)
        FBar->deleteLater();
}

void TMainMenu::AttachTo(QWidget *window)
{
    if (!FBar || !window || window == FHolder)
        return;
    Detach();
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        main->setMenuBar(FBar);
    } else {
        FBar->setParent(window);
        if (window->layout())
            window->layout()->setMenuBar(FBar);
    }
    // Detach has hidden the bar, so it must be shown again in its new place.
    FBar->show();
    FHolder = window;
}

void TMainMenu::Detach()
{
    if (!FBar)
        return;
    // The slot is cleared only while it still holds this bar, so another bar set there since is
    // left alone.
    if (FHolder && FHolder->layout() && FHolder->layout()->menuBar() == FBar)
        FHolder->layout()->setMenuBar(nullptr);
    FBar->hide();
    // Without a parent the bar no longer dies with the window that showed it.
    FBar->setParent(nullptr);
    FHolder = nullptr;
}

void TMainMenu::ApplyLevel(TQuorvalenLevel level)
{
    for (const TMenuEntry &entry : MainMenuTable()) {
        // Hidden entries are skipped, not hidden again, so that a visibility set elsewhere
        // survives a change of level.
        if (entry.Shown == TMenuShown::Hidden || entry.Shown == TMenuShown::Always)
            continue;
        QAction *action = FItems.value(QLatin1String(entry.Name));
        const bool shown = ShownAtLevel(entry.Shown, level);
        if (entry.Flags & mfEnabledByLevel)
            SetMenuItemShown(action, shown);
        else
            action->setVisible(shown);
    }
}

void TMainMenu::Open(const QString &name)
{
    QList<QMenu *> path;
    for (QMenu *menu = FMenus.value(name); menu;) {
        path.prepend(menu);
        QMenu *up = nullptr;
        // A menu's parent is the one whose actions include its menu action. A top menu's action
        // sits on the bar, in no menu, which ends the climb; an unknown name gives an empty path
        // and nothing runs.
        for (auto it = FMenus.cbegin(); it != FMenus.cend() && !up; ++it)
            if (it.value()->actions().contains(menu->menuAction()))
                up = it.value();
        menu = up;
    }
    for (QMenu *menu : std::as_const(path))
        emit menu->aboutToShow();
}
