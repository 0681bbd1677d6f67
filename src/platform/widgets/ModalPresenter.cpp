#include "platform/widgets/ModalPresenter.h"

#include <QDialog>

namespace {
TModalHandler &handler()
{
    static TModalHandler h;
    return h;
}
} // namespace

int ShowModal(QDialog *dialog)
{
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
