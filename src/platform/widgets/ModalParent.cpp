/*
 * Moves a window under the running modal dialog and leaves a one-time handler on the dialog's
 * finished signal to move it back.
 */
#include "platform/widgets/ModalParent.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

void KeepUsableAboveModal(QWidget *window)
{
    auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!window || !modal || modal == window || modal->isAncestorOf(window))
        return;
    const QPointer<QWidget> own = window->parentWidget();
    const QPointer<QWidget> moved = window;
    // setParent hides the window, so flags, geometry and visibility are read first and put back
    // afterwards.
    const Qt::WindowFlags flags = window->windowFlags();
    const QRect place = window->geometry();
    const bool shown = window->isVisible();
    window->setParent(modal, flags);
    window->setGeometry(place);
    if (shown)
        window->show();
    // With window as context the connection ends with it; if its old parent is gone, own is null
    // and it becomes parentless.
    QObject::connect(modal, &QDialog::finished, window, [own, moved, flags] {
        if (!moved)
            return;
        const QRect at = moved->geometry();
        const bool visible = moved->isVisible();
        moved->setParent(own, flags);
        moved->setGeometry(at);
        if (visible)
            moved->show();
    }, Qt::SingleShotConnection);
}
