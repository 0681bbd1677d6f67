/*
 * Catches chosen events on their way to their receivers and later posts, delivers or deletes the
 * copies. Each active TEventHold stands on a stack in THoldFilter, whose event filter finds the
 * event's class, picks the hold that decides and calls its Take. Release takes the hold off the
 * stack, then hands its copies to the enclosing hold through Adopt or back to the event queue. The
 * stack has no lock, so a hold made outside the application's thread stays inactive.
 */
#include "platform/EventHold.h"
#include "platform/EventReceiver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QThread>
#include <QWidget>
#include <QObject>
#include <QWindow>

// The one filter on the application object; it is installed while any hold lives.
class THoldFilter : public QObject {
public:
    // Never destroyed, so that a hold ending during static destruction still finds the stack.
    static THoldFilter &Instance()
    {
        static THoldFilter *filter = new THoldFilter; // lives until the process ends
        return *filter;
    }

    void Push(TEventHold *hold)
    {
        if (FHolds.empty() && QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
        FHolds.push_back(hold);
    }

    // Whether hold is the only hold that lives.
    bool Alone(const TEventHold *hold) const { return FHolds.size() == 1 && FHolds.front() == hold; }

    // Removes hold; returns the hold that encloses it, if any.
    TEventHold *Pop(TEventHold *hold)
    {
        // Removed by value, not from the end, because a hold can be released while one made inside
        // it still lives.
        std::erase(FHolds, hold);
        if (FHolds.empty()) {
            if (QCoreApplication::instance())
                QCoreApplication::instance()->removeEventFilter(this);
            return nullptr;
        }
        return FHolds.back();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (FHolds.empty())
            return false;
        const unsigned cls = EventClassOf(receiver, event);
        if (!cls)
            return false;
        // ReleaseNow sends its copies through this same filter. Without this test the event would
        // be caught and kept again instead of reaching its receiver.
        for (const TEventHold *hold : FHolds)
            if (hold->FDelivering == event)
                return false;
        // The outermost hold that takes the class over the inner ones decides
        // first; what it lets pass, the innermost hold decides about.
        for (TEventHold *hold : FHolds) {
            // The search runs from the outermost hold inwards. If an outer hold has ecKeyboard in
            // its overInner set, it judges a key before an inner hold that would discard it.
            if (hold->FOverInner & cls) {
                if (hold->Take(receiver, event, cls))
                    return true;
                // This hold is also the innermost and has already let the event pass; asking it
                // again would run its inspector twice.
                if (hold == FHolds.back())
                    return false;
                break;
            }
        }
        return FHolds.back()->Take(receiver, event, cls);
    }

private:
    // Outermost hold first, innermost last. The holds are not owned: each removes itself in
    // Release.
    std::vector<TEventHold *> FHolds;
};

namespace {

// Inclusive: QEvent::User + 74 can still be held, QEvent::User + 75 has class 0 and passes.
constexpr int LastOwnMessage = 74;

bool isKeyboard(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool isMouse(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

// Esc arrives as a Shortcut event instead of a key press when a shortcut is bound to it, so both
// forms count.
bool isEscapePress(const QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
    if (event->type() == QEvent::Shortcut)
        return static_cast<const QShortcutEvent *>(event)->key() == QKeySequence(Qt::Key_Escape);
    return false;
}

// The modal window that is active now, if any.
QWidget *activeModal()
{
    // Modal widgets exist only under a QApplication; with a plain core or GUI application the
    // answer is null.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QApplication::activeModalWidget();
    return nullptr;
}

// Whether receiver is the modal window, its native window or one of its children.
bool belongsTo(const QObject *receiver, const QWidget *modal)
{
    if (const QWidget *w = ReceiverWidget(receiver))
        return w == modal || modal->isAncestorOf(w);
    // Input reaches the native window before Qt passes it on to a widget, so the window has to
    // match as well.
    return ReceiverWindow(receiver) && receiver == modal->windowHandle();
}

} // namespace

unsigned EventClassOf(const QObject *receiver, const QEvent *event)
{
    const QEvent::Type t = event->type();
    if (isKeyboard(t))
        return ecKeyboard;
    if (isMouse(t))
        return ecMouse;
    switch (t) {
    case QEvent::Close:
        // A request to close a window comes from the window system (or is posted to
        // the window); a widget's own close() sends its close event directly to the
        // widget and is not a request that can wait.
        return ReceiverWindow(receiver) || event->spontaneous() ? ecClose : 0u;
    case QEvent::ApplicationStateChange:
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
        return ecActivateApp;
    default:
        break;
    }
    // No branch returns ecDestroy, so a deferred deletion gets class 0 and runs even under a hold
    // that takes ecAll.
    if (t >= QEvent::User && t <= QEvent::User + LastOwnMessage)
        return ecUser;
    return 0;
}

// overInner is cut down to the taken classes, so a hold never claims an event over the inner holds
// that Take would then refuse. The modal window of this moment is remembered because only one
// opened later is exempt.
TEventHold::TEventHold(unsigned taken, unsigned keep, Inspector inspector, unsigned overInner)
    : FTaken(taken & ecAll), FKeep(keep & ecAll), FOverInner(overInner & taken & ecAll),
      FInspector(std::move(inspector)), FModalAtStart(activeModal())
{
    // With no application object the comparison fails too, and the hold stays inactive: it catches
    // nothing and Release returns at once.
    if (QThread::currentThread() != (QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr)) {
        FActive = false; // events of other threads are not the program's queue
        return;
    }
    THoldFilter::Instance().Push(this);
}

TEventHold::~TEventHold()
{
    Release();
}

// The tests run in a fixed order: class, modal window, inspector, keep set. The inspector
// therefore does not see input that belongs to a newly opened modal window.
bool TEventHold::Take(QObject *receiver, QEvent *event, unsigned eventClass)
{
    if (!(FTaken & eventClass))
        return false;
    if (eventClass & (ecKeyboard | ecMouse | ecClose)) {
        // Input of a modal window opened during the hold is its own.
        const QWidget *modal = activeModal();
        if (modal && modal != FModalAtStart.data() && belongsTo(receiver, modal))
            return false;
    }
    THoldAction action = FInspector ? FInspector(receiver, event, eventClass) : THoldAction::Default;
    if (action == THoldAction::Pass)
        return false;
    if (action == THoldAction::Default)
        action = (FKeep & eventClass) ? THoldAction::Keep : THoldAction::Discard;
    // Qt deletes a posted event after its delivery, so a clone is kept. A subclass with its own
    // data must override clone, as TWindowMessage does, or that data is lost.
    if (action == THoldAction::Keep)
        FKept.push_back({receiver, event->clone()});
    if (eventClass == ecClose)
        event->ignore(); // the window stays open
    return true;
}

// Owns the copy from here on: each path deletes it, stores it or gives it to postEvent, which
// takes ownership.
void TEventHold::Adopt(Kept kept)
{
    if (!kept.receiver) {
        delete kept.event;
        return;
    }
    const unsigned cls = EventClassOf(kept.receiver.data(), kept.event);
    // A class that this hold does not take goes back to the queue; on delivery it meets the filter
    // again, where the remaining holds may judge it.
    if (!(FTaken & cls)) {
        QCoreApplication::postEvent(kept.receiver.data(), kept.event);
        return;
    }
    THoldAction action = FInspector ? FInspector(kept.receiver.data(), kept.event, cls) : THoldAction::Default;
    if (action == THoldAction::Default)
        action = (FKeep & cls) ? THoldAction::Keep : THoldAction::Discard;
    switch (action) {
    case THoldAction::Keep:
        FKept.push_back(kept);
        break;
    case THoldAction::Pass:
        QCoreApplication::postEvent(kept.receiver.data(), kept.event);
        break;
    default:
        delete kept.event;
        break;
    }
}

void TEventHold::Release()
{
    if (!FActive)
        return;
    // Cleared first, so that the destructor after an explicit Release does nothing.
    FActive = false;
    // The hold must leave the stack before its events are posted, or it could catch them again.
    TEventHold *outer = THoldFilter::Instance().Pop(this);
    std::vector<Kept> kept;
    kept.swap(FKept);
    for (Kept &k : kept) {
        if (!k.receiver) {
            delete k.event;
        } else if (outer) {
            outer->Adopt(k);
        } else {
            QCoreApplication::postEvent(k.receiver.data(), k.event);
        }
    }
}

void TEventHold::ReleaseNow(const std::function<bool(const QEvent *)> &goesNow,
                            const std::function<void(const QEvent *, QWidget *)> &settle)
{
    if (!FActive || !THoldFilter::Instance().Alone(this)) {
        Release();
        return;
    }
    // The hold stays while the events go, so that what comes meanwhile waits
    // behind them.
    std::size_t delivered = 0;
    // Uses an index and a fresh size each round, because handlers and settle may run the event
    // loop and make Take append to FKept, which can move its elements. Events appended this way
    // are offered to goesNow too.
    for (; delivered < FKept.size(); ++delivered) {
        const Kept k = FKept[delivered];
        // A copy whose receiver is gone does not stop the run; it is deleted below without asking
        // goesNow.
        if (k.receiver && !goesNow(k.event))
            break;
        if (k.receiver) {
            // Read before the delivery, since the event itself may move the focus.
            QWidget *focus = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::focusWidget()
                                                                                        : nullptr;
            FDelivering = k.event;
            QCoreApplication::sendEvent(k.receiver.data(), k.event);
            FDelivering = nullptr;
            if (settle)
                settle(k.event, focus);
        }
        // sendEvent leaves ownership with the caller. The copy is deleted only after settle, which
        // still reads it.
        delete k.event;
        FKept[delivered].event = nullptr;
    }
    // If goesNow refuses the third of five events, delivered is 2: the first two entries go and
    // Release posts the other three.
    FKept.erase(FKept.begin(), FKept.begin() + std::ptrdiff_t(delivered));
    Release();
}

QWidget *EventTargetWidget(QObject *receiver, const QEvent *event)
{
    if (!receiver)
        return nullptr;
    if (QWidget *w = ReceiverWidget(receiver))
        return w;
    if (!ReceiverWindow(receiver) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    QWidget *top = nullptr;
    // An event for a native window names no widget, so the top-level widget that owns the window
    // is looked up first.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == receiver)
            top = w;
    if (!top)
        return nullptr;
    const QEvent::Type t = event->type();
    // Only an event with a single point has one position to search by; a touch event with several
    // points falls through to the top-level widget.
    if (isMouse(t) && event->isSinglePointEvent()) {
        const QPoint at = static_cast<const QSinglePointEvent *>(event)->position().toPoint();
        QWidget *child = top->childAt(at);
        return child ? child : top;
    }
    if (isKeyboard(t))
        return top->focusWidget() ? top->focusWidget() : top;
    return top;
}

void ProcessEventsHolding(unsigned keep)
{
    TEventHold hold(ecAll, keep);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    hold.Release();
}

bool TakePendingEscape()
{
    bool found = false;
    // With the keys A, Esc, B waiting, A is discarded, Esc sets found and is discarded, and B is
    // kept and posted again. Default keeps the other classes, as the keep set is ecAll.
    TEventHold hold(ecAll, ecAll, [&found](QObject *, QEvent *event, unsigned cls) {
        if (cls != ecKeyboard)
            return THoldAction::Default;
        if (found)
            return THoldAction::Keep;
        if (isEscapePress(event))
            found = true;
        return THoldAction::Discard;
    });
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    hold.Release();
    return found;
}

void PostWindowMessage(QObject *receiver, int number, qintptr wParam, qintptr lParam)
{
    // The queue owns the message and deletes it after delivery, so it must be allocated with new.
    QCoreApplication::postEvent(receiver, new TWindowMessage(number, wParam, lParam));
}
