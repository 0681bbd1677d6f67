#include "contents/BrowserWindow.h"

TBrowserWindow::TBrowserWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("Browser"));
}

TBrowserWindow::~TBrowserWindow() = default;
