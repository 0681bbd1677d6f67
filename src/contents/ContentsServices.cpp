#include "contents/ContentsServices.h"

#include "contents/BranchOperations.h"
#include "contents/browser/Browser.h"
#include "contents/ElementFilterDialog.h"
#include "contents/LeechManager.h"
#include "contents/search/TextSearch.h"
#include "database/Database.h"
#include "elementwindow/ElementWindowServices.h"
#include "registries/RegistryTypes.h"
#include "database/ServiceSlot.h"
#include "database/learning/SubsetFiles.h"

#include <QFile>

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

int TContentsServices::AddChild(int catNo, int parent, uint8_t type)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return 0;
    if (!db->CheckHook(parent, true))
        parent = 1;
    return db->AddNewElement(catNo, parent, dmOnNode, TElementType(type));
}

void TContentsServices::ShowFindElements()
{
    ShowFindDialog(FindAllElements, rtText, 0);
}

void TContentsServices::ShowFindTexts()
{
    ShowFindDialog(SearchAllRegistryTexts, rtText, 0);
}

void TContentsServices::ShowReplaceTexts()
{
    ShowReplaceDialog(rtText, SearchReplaceAll);
}

void TContentsServices::CloseFindDialogs()
{
    CloseFindDialog();
    CloseReplaceDialog();
}

bool TContentsServices::HideFindDialog()
{
    return CloseFindDialog();
}

void TContentsServices::SetFindTexts(const QString &search, const QString &replace)
{
    HighlightText = search;
    SecondHighlightText = replace;
}

void TContentsServices::FindNext()
{
    ::FindNext();
}

void TContentsServices::OpenTextSearch(bool html)
{
    ShowFindDialog(html ? SearchHTML : SearchComponent, rtText, 0);
}

void TContentsServices::FindNextInWindow(int mode)
{
    if (mode == SearchComponent || mode == SearchHTML)
        ElWindServices().TextSearchDlgFind();
}

int TContentsServices::SearchRegistryTexts(const QString &text, const QString &subsetFile)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return -1;
    InitSearch();
    SearchOptions.SearchStr = text;
    QFile::remove(subsetFile);
    if (!::SearchRegistryTexts(text, subsetFile))
        return -1;
    return SearchHitCount == 0 ? 0 : int(ReadSubsetFile(subsetFile).size());
}
