#pragma once
// Answers modal windows in tests: while it lives, every window shown through
// ShowModal is handed to the next scripted step, which may look at it and fill
// it in, and then the named button is clicked. The window's result is returned
// to the code that showed it.
#include "platform/widgets/ModalPresenter.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;

class ScriptedAnswerer {
public:
    using Inspect = std::function<void(QDialog *)>;

    ScriptedAnswerer();
    ~ScriptedAnswerer();
    ScriptedAnswerer(const ScriptedAnswerer &) = delete;
    ScriptedAnswerer &operator=(const ScriptedAnswerer &) = delete;

    // Next window: click the button with this object name.
    ScriptedAnswerer &Click(const QString &button);
    // Next window: run inspect, then click the button (none: return inspect's
    // choice of result through QDialog::done, or 0).
    ScriptedAnswerer &Then(Inspect inspect, const QString &button = QString());

    // Window titles of the windows shown so far, in order.
    const QStringList &Titles() const { return FTitles; }
    int Shown() const { return FTitles.size(); }
    // Steps not yet used.
    int Pending() const { return static_cast<int>(FSteps.size()); }

private:
    int answer(QDialog *dialog);
    struct Step {
        Inspect inspect;
        QString button;
    };
    std::deque<Step> FSteps;
    QStringList FTitles;
    TModalHandler FPrevious;
};
