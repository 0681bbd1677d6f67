#include "platform/widgets/ModalPresenter.h"

#include <QApplication>
#include <QDialog>

namespace {
TModalHandler &handler()
{
    static TModalHandler h;
    return h;
}

bool gUnattended = false;
} // namespace

int ShowModal(QDialog *dialog)
{
    if (gUnattended) {
        if (auto *answering = dynamic_cast<TDefaultAnswer *>(dialog))
            return answering->TakeDefaultAnswer();
        return QDialog::Rejected;
    }
    if (handler())
        return handler()(dialog);
    return dialog->exec();
}

TModalHandler SetModalHandler(TModalHandler h)
{
    TModalHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void AnswerUnattended()
{
    gUnattended = true;
    // A menu that is open closes; a modal window that waits is cancelled, and
    // its caller goes on as after Esc. One that is cancelled opens the way to
    // the next one down.
    while (QWidget *popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    QWidget *last = nullptr;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == last)
            break;
        last = modal;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}
