#include "contents/ContentsServices.h"

#include "contents/BranchOperations.h"
#include "contents/browser/Browser.h"
#include "contents/ElementFilterDialog.h"
#include "contents/LeechManager.h"
#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TContentsServices> Slot;
}

TContentsServices &ContentsServices() { return Slot.Get(); }
TContentsServices *SetContentsServices(TContentsServices *services) { return Slot.Install(services); }

TBrowserWindow *TContentsServices::NewBrowser(QWidget *owner)
{
    return new TBrowser(owner);
}

bool TContentsServices::ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter,
                                            bool potential)
{
    return ::ElementPassesFilter(element, record, filter, potential);
}

void TContentsServices::ReadFilter(TFilter &filter, const QString &section)
{
    ::ReadFilter(filter, section);
}

bool TContentsServices::ShowElementFilter(int filterType)
{
    return OpenElementFilterDialog(TFilterType(filterType));
}

QString TContentsServices::SubsetOperationVerb(int operation) const
{
    return ::SubsetOperationVerb(TSubsetOp(operation));
}

void TContentsServices::ShowLeechManager()
{
    ShowLeechManagerDialog();
}
