#pragma once
// Holding back input and the program's own events while pending work runs.
//
// Qt cannot take queued events out of the queue by kind, so one application-wide
// event filter imitates it: while a hold lives, every event of the classes it
// takes is caught on its way to its receiver, and either kept (a copy) or
// discarded; everything else (painting, timers, layout) runs as usual. When the
// hold ends, the kept events are posted again to their receivers in the order
// in which they were caught. This is the only place that holds back input.
//
// Holds nest: the innermost one catches (unless an outer one takes the event's
// class over the holds inside it); when it ends while an outer one still
// lives, what it kept passes to the outer hold, which keeps or discards it by
// its own rules, so that nothing is delivered while any hold is active.
//
// A modal window opened while a hold lives (an error box shown by a timer, for
// instance) gets its keyboard and mouse input and its close requests as usual.
#include <QEvent>
#include <QPointer>
#include <functional>
#include <vector>

class QObject;
class QWidget;

// Classes of events that a hold can take.
enum TEventClass : unsigned {
    ecKeyboard = 1u << 0,    // key presses and releases, shortcuts, input-method text
    ecMouse = 1u << 1,       // button presses, releases, double clicks, moves, wheel, tablet, touch
    ecClose = 1u << 2,       // close requests of windows (from the window system, or posted to a window)
    ecActivateApp = 1u << 3, // the application becoming active or inactive
    ecUser = 1u << 4,        // the program's own messages: QEvent::User to QEvent::User + 74
    ecDestroy = 1u << 5,     // none: deferred deletions are never held back or dropped
    ecAll = (1u << 6) - 1,
};

// The class of an event on its way to receiver; 0 when it is of none of them.
unsigned EventClassOf(const QObject *receiver, const QEvent *event);

// What a hold does with one event it takes.
enum class THoldAction {
    Default, // keep when its class is in the hold's keep set, else discard
    Keep,
    Discard,
    Pass,    // let it through now
};

class TEventHold {
public:
    // Looks at every taken event before the keep set decides.
    using Inspector = std::function<THoldAction(QObject *receiver, QEvent *event, unsigned eventClass)>;

    // Takes every event of the classes in taken until the hold ends; keeps those
    // in keep (unless the inspector decides otherwise). The events of the
    // classes in overInner go to this hold even while holds made inside it
    // live, which would otherwise take them by their own rules (and might drop
    // them): a command that waits for documents keeps the keys typed meanwhile
    // for after its end. What this hold lets pass goes on to the innermost one.
    TEventHold(unsigned taken, unsigned keep, Inspector inspector = {}, unsigned overInner = 0);
    // Ends the hold (Release).
    ~TEventHold();
    TEventHold(const TEventHold &) = delete;
    TEventHold &operator=(const TEventHold &) = delete;

    // Ends the hold: the kept events are posted again in order (or handed to the
    // enclosing hold). Calling it twice does nothing.
    void Release();
    // Ends the hold delivering the kept events now, one by one in order, as
    // long as goesNow says so of each; the rest, from the first that does
    // not go now, is posted as Release posts it. After each delivery settle
    // runs with the widget that had the focus before it: it may wait for
    // what the event started, and input that comes meanwhile is kept behind
    // the events kept before. A hold inside another, or with one inside it,
    // ends as Release ends it.
    void ReleaseNow(const std::function<bool(const QEvent *event)> &goesNow,
                    const std::function<void(const QEvent *event, QWidget *focusBefore)> &settle);
    int KeptCount() const { return static_cast<int>(FKept.size()); }

private:
    friend class THoldFilter;
    struct Kept {
        QPointer<QObject> receiver;
        QEvent *event;
    };
    // Decides about one event (a copy is made when it is kept); true when taken.
    bool Take(QObject *receiver, QEvent *event, unsigned eventClass);
    // The same for an event copy that an inner hold kept (takes ownership).
    void Adopt(Kept kept);

    unsigned FTaken;
    unsigned FKeep;
    unsigned FOverInner;
    Inspector FInspector;
    QPointer<QObject> FModalAtStart;
    std::vector<Kept> FKept;
    // The kept event that ReleaseNow delivers now: it passes the hold.
    const QEvent *FDelivering = nullptr;
    bool FActive = true;
};

// The widget that a keyboard or mouse event is for: the receiver itself when it
// is a widget; for an event on its way to a native window, the widget under the
// pointer (mouse) or the window's focus widget (keyboard). Null when none.
// Lets an inspector tell, say, a click on a Cancel button from other clicks.
QWidget *EventTargetWidget(QObject *receiver, const QEvent *event);

// Runs the pending work of the application (painting, timers, posted events)
// while all events of the holdable classes are taken; those whose class is in
// keep are posted again afterwards, in order; the others are discarded.
void ProcessEventsHolding(unsigned keep);

// Takes the pending keyboard input: true at the first press of Esc, false when
// none comes. The key events taken before it, and the Esc press itself, are
// discarded; key events after it and all other input are posted again.
bool TakePendingEscape();

// A message that the program posts to one of its windows: the event type is
// QEvent::User + Number, and it carries two parameters. Held messages survive
// a hold with their parameters, as the copy keeps them.
class TWindowMessage : public QEvent {
public:
    TWindowMessage(int number, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(static_cast<QEvent::Type>(QEvent::User + number)), WParam(wParam), LParam(lParam)
    {
    }
    TWindowMessage *clone() const override { return new TWindowMessage(*this); }
    int Number() const { return static_cast<int>(type()) - static_cast<int>(QEvent::User); }

    qintptr WParam;
    qintptr LParam;

protected:
    TWindowMessage(const TWindowMessage &) = default;
};

// Posts message number (1..74; the numbers are core/WindowMessages.h) to
// receiver, to be handled after the events already waiting.
void PostWindowMessage(QObject *receiver, int number, qintptr wParam = 0, qintptr lParam = 0);
