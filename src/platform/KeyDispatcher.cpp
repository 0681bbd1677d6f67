/*
 * Filters the application's events to run shortcuts for one window. A key press bound for a widget
 * of that window is first offered to the widget as a ShortcutOverride; if it declines, Dispatch
 * runs the first match, registered actions before registered keys, and the press goes no further.
 */
#include "platform/KeyDispatcher.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {

// Only single-chord shortcuts match; one such as "Ctrl+K, Ctrl+C" has a count of 2 and is passed
// over.
bool sameKey(const QKeySequence &shortcut, const QKeySequence &pressed)
{
    return !shortcut.isEmpty() && shortcut.count() == 1 && shortcut[0] == pressed[0];
}

} // namespace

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

void TKeyDispatcher::AddMenu(QMenu *menu)
{
    if (!menu)
        return;
    // Takes the actions the menu holds now; one added to it later needs another call.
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
    // A disabled or deleted action does not use up the key: the search goes on to later actions
    // and then to FKeys.
    for (const QPointer<QAction> &action : std::as_const(FActions)) {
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
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != FWindow)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The focused control keeps a key it asks for (Qt's own rule for shortcuts).
    QKeyEvent probe(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                    ushort(key->count()));
    // Events start out accepted, so without this a widget that takes no interest would seem to
    // claim the key.
    probe.ignore();
    // Key presses that arrive while the probe is being handled pass through unfiltered.
    FProbing = true;
    QCoreApplication::sendEvent(widget, &probe);
    FProbing = false;
    if (probe.isAccepted())
        return false;
    return Dispatch(*key);
}
