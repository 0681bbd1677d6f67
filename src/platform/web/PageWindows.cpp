#include "platform/web/PageWindows.h"

#include <QQuickWidget>

void PrepareWindowForPages(QWidget *window)
{
    if (!window)
        return;
    // A page view draws through a Quick widget; a window that has one among
    // its children when its native window is made is made for them. This one
    // stays hidden.
    auto *composer = new QQuickWidget(window->window());
    composer->setObjectName(QStringLiteral("PageComposer"));
    composer->hide();
}
