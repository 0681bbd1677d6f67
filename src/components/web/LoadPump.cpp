/*
 * Lets one short wait run inside a nested event loop, filters the events that arrive meanwhile,
 * then checks that the element window still shows the element it showed before. PumpLoadMessages
 * puts the hold and the global flags around waitSlice, and WakeLoadPump reaches the waiting loop
 * through RunningPump. Callers repeat the pump until their document is ready.
 */
#include "components/web/LoadPump.h"

#include "components/web/Web.h"
#include "components/web/WebHost.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "platform/EventHold.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

int PumpSlice = 10;

namespace {

// The innermost waiting loop; null while no pump waits, which makes a wake then do nothing.
QPointer<QEventLoop> RunningPump;

THoldAction holdWhileLoading(QObject *receiver, QEvent *event, unsigned eventClass)
{
    switch (eventClass) {
    case ecKeyboard:
        return THoldAction::Discard;
    case ecMouse:
        return WebHost().KeepsMouseWhileLoading(EventTargetWidget(receiver, event), event) ? THoldAction::Keep
                                                                                           : THoldAction::Discard;
    case ecUser: {
        // Message numbers travel as offsets from QEvent::User: type User + 5 gives 5.
        const int number = int(event->type()) - int(QEvent::User);
        return number == WM_QV_PLAYCOMPONENT || number == WM_QV_RESTOREFOCUS ? THoldAction::Discard
                                                                              : THoldAction::Keep;
    }
    default:
        return THoldAction::Discard;
    }
}

void waitSlice()
{
    QEventLoop loop;
    // Pumps can nest: the inner loop takes the wakes, and the outer one gets them back afterwards.
    QPointer<QEventLoop> outer = RunningPump;
    RunningPump = &loop;
    // With the loop as its context, the timer cannot fire into a loop that ended early.
    QTimer::singleShot(PumpSlice, &loop, &QEventLoop::quit);
    loop.exec();
    RunningPump = outer;
}

} // namespace

void WakeLoadPump()
{
    if (RunningPump)
        RunningPump->quit();
}

void PumpLoadMessages()
{
    try {
        TElementWindowServices &window = Services().ElementWindow();
        const bool guarded = window.Exists();
        const int loading = window.TheElement();
        {
            // This block closes before the error below is shown, because the hold discards
            // keyboard input.
            TEventHold hold(ecAll, ecUser, holdWhileLoading);
            const bool writing = LoadingHTML; // a document being written stays so
            LoadingHTML = true;
            SetFPUChecks(false);
            try {
                waitSlice();
            } catch (...) {
                // what the pending work raises is its own business
            }
            SetFPUChecks(true);
            LoadingHTML = writing;
        }
        // The wait may have closed the window, and without one beforehand there is no element to
        // compare.
        if (!guarded || !window.Exists())
            return;
        const int shown = window.TheElement();
        if (shown != loading) {
            const TCollectionContext &collection = Services().Collection();
            ErrorMsgHelp(QStringLiteral("Element changed while loading HTML\r\nLoading: ")
                             + collection.ElementDescription(loading) + QStringLiteral("\r\n")
                             + QStringLiteral("Changed to: ") + collection.ElementDescription(shown),
                         QStringLiteral("Element changed while loading HTML"));
        }
        WebHost().RepaintElementWindow();
    } catch (...) {
        // the pump never fails its caller
    }
}
