#pragma once
// Answering the choice and text windows of the history commands in tests:
// while a TDialogAnswers lives, each window goes to the first of its answers
// that takes it; the others go on to the message recorder.
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "platform/widgets/ModalPresenter.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <deque>
#include <functional>
#include <optional>

class TDialogAnswers {
public:
    TDialogAnswers()
    {
        FPrevious = SetModalHandler([this](QDialog *d) {
            if (!FAnswers.empty())
                if (std::optional<int> r = FAnswers.front()(d)) {
                    FAnswers.pop_front();
                    return *r;
                }
            return FPrevious(d);
        });
    }
    ~TDialogAnswers() { SetModalHandler(std::move(FPrevious)); }

    // The next choice window: the alternative of the key (empty: Cancel).
    // Its message is kept in Asked.
    TDialogAnswers &Choose(const QString &key)
    {
        FAnswers.push_back([this, key](QDialog *d) -> std::optional<int> {
            auto *choices = qobject_cast<TChoicesDlg *>(d);
            if (!choices)
                return std::nullopt;
            Asked << choices->MessageLabel->text();
            const int at = int(choices->TheNames.indexOf(key));
            if (at >= 0)
                choices->Choices[at]->setChecked(true);
            choices->setResult(0);
            (at >= 0 ? static_cast<QAbstractButton *>(choices->OK) : choices->Cancel)->click();
            return choices->result();
        });
        return *this;
    }
    // The next text window: its text is shown to edit, which returns the
    // text typed; then OK.
    TDialogAnswers &Type(std::function<QString(const QString &)> edit)
    {
        FAnswers.push_back([this, edit](QDialog *d) -> std::optional<int> {
            auto *input = qobject_cast<TInputDlg *>(d);
            if (!input)
                return std::nullopt;
            Shown << input->MemoText();
            input->Memo1->setPlainText(edit(input->MemoText()));
            input->setResult(0);
            input->OK->click();
            return input->result();
        });
        return *this;
    }
    int Pending() const { return int(FAnswers.size()); }

    QStringList Asked, Shown;

private:
    std::deque<std::function<std::optional<int>(QDialog *)>> FAnswers;
    TModalHandler FPrevious;
};
