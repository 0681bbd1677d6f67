/*
 * Answers modal windows from a queue of steps, in place of a user. Click and Then append steps;
 * while the object lives, the modal handler passes each dialog to answer, which takes the front
 * step, shows the dialog, inspects it, clicks and returns the result. A window without a step
 * fails the test.
 */
#include "support/ScriptedAnswerer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

ScriptedAnswerer::ScriptedAnswerer()
{
    FPrevious = SetModalHandler([this](QDialog *d) { return answer(d); });
}

ScriptedAnswerer::~ScriptedAnswerer()
{
    // Puts back the handler found at construction, so nested answerers must end in reverse order.
    SetModalHandler(std::move(FPrevious));
}

ScriptedAnswerer &ScriptedAnswerer::Click(const QString &button)
{
    FSteps.push_back({nullptr, button});
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::Then(Inspect inspect, const QString &button)
{
    FSteps.push_back({std::move(inspect), button});
    return *this;
}

int ScriptedAnswerer::answer(QDialog *dialog)
{
    FTitles.append(dialog->windowTitle());
    if (FSteps.empty()) {
        const auto *label = dialog->findChild<QLabel *>(QStringLiteral("MsgLabel"));
        ADD_FAILURE() << "unexpected modal window: " << dialog->windowTitle().toStdString()
                      << (label ? " (" + label->text().toStdString() + ")" : std::string());
        return 0;
    }
    // Taken off the queue before it runs: a second modal window opened by the inspection or the
    // click then gets the next step.
    Step step = std::move(FSteps.front());
    FSteps.pop_front();
    dialog->setResult(0);
    dialog->show(); // runs the window's show handlers, as a real modal run would
    if (step.inspect)
        step.inspect(dialog);
    // An empty button name clicks nothing; the result stays 0 unless the window's own code or the
    // inspection sets it.
    if (!step.button.isEmpty()) {
        auto *b = dialog->findChild<QAbstractButton *>(step.button);
        if (!b) {
            ADD_FAILURE() << "no button '" << step.button.toStdString() << "' in window "
                          << dialog->windowTitle().toStdString();
            return 0;
        }
        b->click();
    }
    if (dialog->isVisible())
        dialog->hide();
    return dialog->result();
}
