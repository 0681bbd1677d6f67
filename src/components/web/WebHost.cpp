#include "components/web/WebHost.h"

#include "core/Services.h"

#include <QObject>
#include <QWidget>

namespace {

TWebHostServices *Installed = nullptr;

} // namespace

TWebHostServices &WebHost()
{
    static TWebHostServices fallback; // the defaults that do the least
    return Installed ? *Installed : fallback;
}

TWebHostServices *SetWebHost(TWebHostServices *host)
{
    TWebHostServices *previous = Installed;
    Installed = host;
    return previous;
}

int TWebHostServices::DisplayedElement(QWidget *window) const
{
    TElementWindowServices &elements = Services().ElementWindow();
    return window && elements.Exists() && window == elements.DialogOwner() ? elements.TheElement() : 0;
}

QObject *TWebHostServices::MainWindow() const
{
    return dynamic_cast<QObject *>(&Services().MainWindow());
}
