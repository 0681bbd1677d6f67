/*
 * Runs commands from key presses caught by a filter on the application, before the focused control
 * handles them. Each dispatcher first asks the control, by a probe event, whether it wants the
 * key, and only then looks for a command. One kind serves a single window from a list of actions
 * and handlers; the other walks the main menus anew at each key, with the keys kept on the entries
 * themselves. A key that runs nothing goes on to the control.
 */
#include "platform/widgets/KeyDispatcher.h"
#include "platform/EventReceiver.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {

// Only shortcuts of one key match: a sequence such as Ctrl+K, Ctrl+C has a count of 2 and is
// passed over.
bool sameKey(const QKeySequence &shortcut, const QKeySequence &pressed)
{
    return !shortcut.isEmpty() && shortcut.count() == 1 && shortcut[0] == pressed[0];
}

} // namespace

bool ControlClaimsKey(QWidget *widget, const QKeyEvent &key, bool &probing)
{
    QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                    ushort(key.count()));
    // Events start out accepted, so the probe is ignored first; accepted afterwards means that a
    // receiver took it.
    probe.ignore();
    // The probe passes the application's filters too; the flag keeps the caller's filter from
    // dispatching a key press sent while it is under way.
    probing = true;
    QCoreApplication::sendEvent(widget, &probe);
    probing = false;
    return probe.isAccepted();
}

TKeyDispatcher::TKeyDispatcher(QWidget *window) : QObject(window), FWindow(window)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TKeyDispatcher::~TKeyDispatcher()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TKeyDispatcher::AddAction(QAction *action)
{
    if (action && !FActions.contains(action))
        FActions << action;
}

// Takes the entries as they are now, submenus included; entries added to the menu later need
// another call, which skips those already held.
void TKeyDispatcher::AddMenu(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            AddMenu(action->menu());
        else if (!action->isSeparator())
            AddAction(action);
    }
}

void TKeyDispatcher::AddKey(const QKeySequence &key, std::function<void()> handler, std::function<bool()> enabled)
{
    FKeys << TKey{key, std::move(handler), std::move(enabled)};
}

bool TKeyDispatcher::Dispatch(const QKeyEvent &event)
{
    if (event.key() == 0 || event.key() == Qt::Key_unknown)
        return false;
    const QKeySequence pressed(event.keyCombination());
    for (const QPointer<QAction> &action : std::as_const(FActions)) {
        // Freed and disabled actions are passed over, so the same key can still reach a later
        // action or one of the handlers below.
        if (!action || !action->isEnabled())
            continue;
        for (const QKeySequence &shortcut : action->shortcuts())
            if (sameKey(shortcut, pressed)) {
                action->trigger();
                return true;
            }
    }
    for (const TKey &key : std::as_const(FKeys))
        if (sameKey(key.Key, pressed) && (!key.Enabled || key.Enabled())) {
            key.Handler();
            return true;
        }
    return false;
}

bool TKeyDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || FProbing || !FWindow)
        return false;
    auto *widget = ReceiverWidget(watched);
    if (!widget || widget->window() != FWindow)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (ControlClaimsKey(widget, *key, FProbing))
        return false;
    return Dispatch(*key);
}

// ---- The main menu's keys ----

namespace {

// The key is kept as a property of the entry and not as its shortcut, so Qt itself does not fire
// it; the text after the tab only shows it.
const char *const MenuKeyProperty = "qvMenuKey";

QString captionOf(const QString &text)
{
    const int tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

} // namespace

QKeySequence MenuKey(const QAction *action)
{
    return action ? action->property(MenuKeyProperty).value<QKeySequence>() : QKeySequence();
}

QString MenuCaption(const QAction *action)
{
    if (!action)
        return QString();
    return MenuKey(action).isEmpty() ? action->text() : captionOf(action->text());
}

void SetMenuKey(QAction *action, const QKeySequence &key)
{
    if (!action)
        return;
    // Read before the property changes, because the old key tells whether the text has a key part
    // to cut: an entry showing Open with Ctrl+O and given F3 then shows Open with F3.
    const QString caption = MenuCaption(action);
    action->setProperty(MenuKeyProperty, QVariant::fromValue(key));
    action->setText(key.isEmpty() ? caption
                                  : caption + QLatin1Char('\t') + key.toString(QKeySequence::PortableText));
}

void SetMenuCaption(QAction *action, const QString &caption)
{
    if (!action)
        return;
    const QKeySequence key = MenuKey(action);
    action->setText(key.isEmpty() ? caption
                                  : caption + QLatin1Char('\t') + key.toString(QKeySequence::PortableText));
}

TMenuKeyDispatcher::TMenuKeyDispatcher(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TMenuKeyDispatcher::~TMenuKeyDispatcher()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TMenuKeyDispatcher::SetMenus(const QList<QMenu *> &topMenus)
{
    FMenus.clear();
    for (QMenu *menu : topMenus)
        FMenus << menu;
}

// Searches depth first. The path grows by each submenu entered and loses it again on a miss, so on
// success it ends with the menu that holds the entry. Disabled entries are found too.
QAction *TMenuKeyDispatcher::find(QMenu *menu, const QKeyCombination &key, QList<QMenu *> *path) const
{
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            if (path)
                path->append(sub);
            if (QAction *found = find(sub, key, path))
                return found;
            if (path)
                path->removeLast();
        } else if (!action->isSeparator()) {
            const QKeySequence held = MenuKey(action);
            if (!held.isEmpty() && held[0] == key)
                return action;
        }
    }
    return nullptr;
}

QAction *TMenuKeyDispatcher::Find(const QKeyCombination &key, QList<QMenu *> *path) const
{
    for (const QPointer<QMenu> &menu : FMenus) {
        if (!menu)
            continue;
        if (path)
            *path = {menu};
        if (QAction *found = find(menu, key, path))
            return found;
    }
    if (path)
        path->clear();
    return nullptr;
}

bool TMenuKeyDispatcher::Dispatch(const QKeyCombination &key)
{
    if (key.key() == 0 || key.key() == Qt::Key_unknown)
        return false;
    QList<QMenu *> path;
    QAction *entry = Find(key, &path);
    // The menus above may move the key; each entry's menus open at most once.
    QList<QAction *> opened;
    // The signal lets the menus update their entries as if they were being opened. If the key
    // moves from one entry to another, the menus of that one open next; the loop ends when the key
    // stays put, is gone, or returns to an entry already tried.
    while (entry && !opened.contains(entry)) {
        opened << entry;
        for (QMenu *menu : std::as_const(path))
            emit menu->aboutToShow();
        QList<QMenu *> again;
        QAction *now = Find(key, &again);
        if (now == entry)
            break;
        entry = now;
        path = again;
    }
    if (!entry)
        return false;
    // A hidden entry reads as disabled to Qt, but takes its key while it is
    // not disabled itself; trigger() refuses an entry that was disabled.
    bool ran = false;
    const auto connection = connect(entry, &QAction::triggered, this, [&ran] { ran = true; });
    entry->trigger();
    disconnect(connection);
    // A refused trigger sends no signal, so this stays false and the key goes on to the control.
    return ran;
}

bool TMenuKeyDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    // While a modal dialog or a popup such as an open menu is up, keys are left to it and run no
    // menu entry behind it.
    if (event->type() != QEvent::KeyPress || FProbing || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return false;
    auto *widget = ReceiverWidget(watched);
    if (!widget)
        return false;
    // A key that no entry took goes on up to the parents, and comes here again
    // for each: it finds no entry there either.
    auto *key = static_cast<QKeyEvent *>(event);
    if (ControlClaimsKey(widget, *key, FProbing))
        return false;
    return Dispatch(key->keyCombination());
}
