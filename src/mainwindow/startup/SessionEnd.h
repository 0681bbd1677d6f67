#pragma once
// The end of a run that the learner did not ask for through Exit: the desktop
// session ends (a logout or shutdown: the session manager's request to save,
// then SIGTERM and SIGHUP) or Ctrl+C is pressed in the terminal that started
// the program (SIGINT). The program then closes as its close button closes
// it: the editors are saved, a graded repetition is committed, the collection
// is closed and the settings are written, without a box that waits for an
// answer (see AnswerUnattended), so that it is over within the few seconds
// that a logout allows.
//
// A signal handler only writes the signal's number to a socket; everything
// else runs in the event loop. Menus and modal windows that are open are
// cancelled at once; the close itself waits until the main loop is idle, so
// that no command is cut off in the middle (a long pass with a progress box is
// stopped as by its Cancel). A second request, while the close runs or after,
// does nothing.
// Catches SIGTERM, SIGHUP and SIGINT for the rest of the process (once).
void InstallSessionEndSignals();

// Asks for the close.
void RequestSessionEnd();

// The program's main loop runs from now on: a requested close waits for it.
// RunWindows calls it as the loop starts.
void MainLoopStarts();
