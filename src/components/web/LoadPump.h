#pragma once
// The one place that lets the application run while a document loads into an
// HTML component.
//
// Each pump waits a moment (PumpSlice milliseconds, or less when a load ends
// meanwhile) while painting, timers and the engine's own work run; input and
// the program's own messages are held back meanwhile by the event hold of
// platform/EventHold.h: keyboard input, close requests and activation changes
// are dropped, so are mouse events other than those the windows keep (clicks
// on the knowledge trees), and the messages that play a component or restore
// the focus; the program's other messages come back afterwards in the order
// they arrived. A command that keeps the keys typed while it runs (adding an
// element, an extract, a cloze) takes them over the pump's hold. When the
// element window shows another element after the pump, an error says so.
//
// Waiting for a document takes at most LoadPumpLimit pumps.
#include <QObject>

inline constexpr int LoadPumpLimit = 1000;

// The longest wait of one pump, in milliseconds.
extern int PumpSlice;

void PumpLoadMessages();
// Ends the wait of the running pump early (a load has ended).
void WakeLoadPump();
