/*
 * Passes the program's requests on to the contents subsystem's dialogs, filters and searches,
 * mostly as a single call. The searches share global state with the search code, such as
 * SearchOptions, SearchHitCount and the highlight texts, so one request can affect the next. The
 * methods that use the collection directly first check that a database exists and is open.
 */
#include "contents/ContentsServices.h"

#include "contents/BranchOperations.h"
#include "contents/browser/Browser.h"
#include "contents/ElementFilterDialog.h"
#include "contents/LeechManager.h"
#include "contents/search/TextSearch.h"
#include "database/Database.h"
#include "registries/RegistryTypes.h"
#include "database/learning/SubsetFiles.h"

#include <QFile>

TContentsWindowServices &ProgramContentsServices()
{
    // Built on the first call and shared by every later caller.
    static TContentsWindowServices services;
    return services;
}

TBrowserWindow *TContentsWindowServices::NewBrowser(QWidget *owner)
{
    return new TBrowser(owner);
}

bool TContentsWindowServices::ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter,
                                            bool potential)
{
    // The leading :: picks the global function of the same name; without it the method would call
    // itself without end. The same holds for the other methods written this way.
    return ::ElementPassesFilter(element, record, filter, potential);
}

void TContentsWindowServices::ReadFilter(TFilter &filter, const QString &section)
{
    ::ReadFilter(filter, section);
}

bool TContentsWindowServices::ShowElementFilter(int filterType)
{
    return OpenElementFilterDialog(TFilterType(filterType));
}

QString TContentsWindowServices::SubsetOperationVerb(int operation) const
{
    return ::SubsetOperationVerb(TSubsetOp(operation));
}

void TContentsWindowServices::ShowLeechManager()
{
    ShowLeechManagerDialog();
}

int TContentsWindowServices::AddChildToCollection(int catNo, int parent, uint8_t type)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return 0;
    // A parent that cannot take another child is replaced by element 1, the root, so the new
    // element is still added. The result 0 above means that no collection was open.
    if (!db->CheckHook(parent, true))
        parent = 1;
    return db->AddNewElement(catNo, parent, dmOnNode, TElementType(type));
}

void TContentsWindowServices::ShowFindElements()
{
    ShowFindDialog(FindAllElements, rtText, 0);
}

void TContentsWindowServices::ShowFindTexts()
{
    ShowFindDialog(SearchAllRegistryTexts, rtText, 0);
}

void TContentsWindowServices::ShowReplaceTexts()
{
    ShowReplaceDialog(rtText, SearchReplaceAll);
}

void TContentsWindowServices::CloseFindDialogs()
{
    CloseFindDialog();
    CloseReplaceDialog();
}

bool TContentsWindowServices::HideFindDialog()
{
    // Leaves the replace dialog alone, unlike CloseFindDialogs, and passes on the find dialog's
    // answer.
    return CloseFindDialog();
}

void TContentsWindowServices::SetFindTexts(const QString &search, const QString &replace)
{
    HighlightText = search;
    SecondHighlightText = replace;
}

void TContentsWindowServices::FindNext()
{
    ::FindNext();
}

int TContentsWindowServices::SearchRegistryTexts(const QString &text, const QString &subsetFile)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return -1;
    InitSearch();
    SearchOptions.SearchStr = text;
    // Removed before the search, so that a file from an earlier one cannot be counted as this
    // one's result.
    QFile::remove(subsetFile);
    if (!::SearchRegistryTexts(text, subsetFile))
        return -1;
    // Without hits the file is not read. Otherwise the result is the number of entries in the
    // subset file, not SearchHitCount; -1 is kept for failure, so callers can tell it from 0.
    return SearchHitCount == 0 ? 0 : int(ReadSubsetFile(subsetFile).size());
}

void TContentsWindowServices::OpenTextSearch(bool html)
{
    ShowFindDialog(html ? SearchHTML : SearchComponent, rtText, 0);
}
