#pragma once
// Answers a test's modal windows two ways at once: the program's message boxes
// go to a message recorder (which records their texts and answers them), every
// other window to a scripted answerer.
#include "core/dialogs/MsgDlg.h"
#include "platform/widgets/ModalPresenter.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <QtTest/QTest>

class TDialogScript {
    static TModalHandler current()
    {
        TModalHandler h = SetModalHandler(nullptr);
        SetModalHandler(h);
        return h;
    }

public:
    TDialogScript()
    {
        FPrevious = SetModalHandler([this](QDialog *d) {
            return qobject_cast<TMsgDialog *>(d) ? FMessageHandler(d) : FScriptHandler(d);
        });
    }
    ~TDialogScript() { SetModalHandler(std::move(FPrevious)); }
    TDialogScript(const TDialogScript &) = delete;
    TDialogScript &operator=(const TDialogScript &) = delete;

    // Each answerer installs itself when built; the handler declared right
    // after it is taken at that moment.
    TMessageRecorder Messages;

private:
    TModalHandler FMessageHandler = current();

public:
    ScriptedAnswerer Script;

private:
    TModalHandler FScriptHandler = current();
    TModalHandler FPrevious;
};

// Helpers for the inspect steps.
template <class T>
T *Child(QDialog *d, const char *name)
{
    T *w = d->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void Key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(w, key, modifiers);
}
