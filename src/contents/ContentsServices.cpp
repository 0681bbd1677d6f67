#include "contents/ContentsServices.h"

#include "contents/BrowserWindow.h"
#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TContentsServices> Slot;
}

TContentsServices &ContentsServices() { return Slot.Get(); }
TContentsServices *SetContentsServices(TContentsServices *services) { return Slot.Install(services); }

TBrowserWindow *TContentsServices::NewBrowser(QWidget *owner)
{
    return new TBrowserWindow(owner);
}
