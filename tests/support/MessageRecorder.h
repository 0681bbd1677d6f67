#pragma once
// Test helper: records the text of every message box shown while it lives and
// answers it. An answer names a button ("Ok", "Yes", "No", "Cancel"): the box's
// button of that object name is clicked; a plain QMessageBox without named
// buttons gets the standard button of the same meaning. Without a scripted
// answer a box gets "Ok", or "Yes" when it has no "Ok" (the fatal box's
// Continue), so that no test ever chooses to halt the program.
#include "core/Messages.h"
#include "platform/widgets/ModalPresenter.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <deque>
#include <functional>
#include "support/TestPrinters.h"

class TMessageRecorder {
public:
    TMessageRecorder()
    {
        FPrevious = SetModalHandler([this](QDialog *d) { return answer(d); });
    }
    ~TMessageRecorder() { SetModalHandler(std::move(FPrevious)); }
    TMessageRecorder(const TMessageRecorder &) = delete;
    TMessageRecorder &operator=(const TMessageRecorder &) = delete;

    // The answer to the next box.
    TMessageRecorder &Answer(const QString &button)
    {
        FAnswers.push_back(button);
        FFills.push_back(nullptr);
        return *this;
    }
    // The next window is filled in first (a name typed, a choice made), then
    // answered with the button.
    TMessageRecorder &Answer(std::function<void(QDialog *)> fill, const QString &button)
    {
        FAnswers.push_back(button);
        FFills.push_back(std::move(fill));
        return *this;
    }

    // The texts of the boxes shown so far, in order.
    QStringList Texts;
    int Shown() const { return Texts.size(); }
    QString Last() const { return Texts.isEmpty() ? QString() : Texts.last(); }
    // True when some box so far showed a text that contains part.
    bool Showed(const QString &part) const
    {
        for (const QString &t : Texts)
            if (t.contains(part))
                return true;
        return false;
    }
    int Pending() const { return static_cast<int>(FAnswers.size()); }

private:
    static QString textOf(QDialog *d)
    {
        if (auto *box = qobject_cast<QMessageBox *>(d))
            return box->text();
        if (auto *label = d->findChild<QLabel *>(QStringLiteral("MsgLabel")))
            return label->text();
        QStringList parts;
        for (auto *label : d->findChildren<QLabel *>())
            parts << label->text();
        return parts.join(QStringLiteral("\r\n"));
    }

    int answer(QDialog *d)
    {
        Texts << textOf(d);
        QString button;
        if (!FAnswers.empty()) {
            button = FAnswers.front();
            FAnswers.pop_front();
            std::function<void(QDialog *)> fill = std::move(FFills.front());
            FFills.pop_front();
            if (fill)
                fill(d);
        } else {
            button = d->findChild<QAbstractButton *>(QStringLiteral("Ok")) ? QStringLiteral("Ok")
                                                                          : QStringLiteral("Yes");
        }
        if (auto *b = d->findChild<QAbstractButton *>(button)) {
            d->setResult(0);
            b->click();
            return d->result();
        }
        if (qobject_cast<QMessageBox *>(d)) {
            if (button == QLatin1String("Yes"))
                return QMessageBox::Yes;
            if (button == QLatin1String("No"))
                return QMessageBox::No;
            if (button == QLatin1String("Cancel"))
                return QMessageBox::Cancel;
            return QMessageBox::Ok;
        }
        return button == QLatin1String("Yes") ? mrYes : button == QLatin1String("No") ? mrNo : mrCancel;
    }

    std::deque<QString> FAnswers;
    std::deque<std::function<void(QDialog *)>> FFills;
    TModalHandler FPrevious;
};
