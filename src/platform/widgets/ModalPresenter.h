#pragma once
// Every modal window of the program is shown through ShowModal, so that one
// place decides how: normally QDialog::exec, in tests a scripted answerer that
// inspects the window and presses a button.
//
// While nobody is there to answer (the desktop session is ending and the
// program closes by itself), no modal window is shown at all: a window that
// knows its default answer (TDefaultAnswer) gives it, as Enter would; any
// other is cancelled.
#include <functional>

class QDialog;

using TModalHandler = std::function<int(QDialog *)>;

// Shows the dialog modally and returns its result code.
int ShowModal(QDialog *dialog);

// Replaces the presenter; returns the previous one. An empty handler restores
// the standard one.
TModalHandler SetModalHandler(TModalHandler handler);

// A modal window that can answer for itself.
class TDefaultAnswer {
public:
    virtual ~TDefaultAnswer() = default;
    // Takes the default choice (as Enter would) and returns the window's
    // result code.
    virtual int TakeDefaultAnswer() = 0;
};

// From now on no modal window waits for an answer (see above); the windows
// shown at this moment are cancelled. It lasts to the end of the process.
void AnswerUnattended();
