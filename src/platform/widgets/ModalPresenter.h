#pragma once
// Every modal window of the program is shown through ShowModal, so that one
// place decides how: normally QDialog::exec, in tests a scripted answerer that
// inspects the window and presses a button.
#include <functional>

class QDialog;

using TModalHandler = std::function<int(QDialog *)>;

// Shows the dialog modally and returns its result code.
int ShowModal(QDialog *dialog);

// Replaces the presenter; returns the previous one. An empty handler restores
// the standard one.
TModalHandler SetModalHandler(TModalHandler handler);
