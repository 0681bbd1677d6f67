#pragma once
// The program's one set of search options and the search mode that says what
// a search acts on and what Find next does. The find and replace dialogs
// fill the options in; the text search engine (contents/search/TextSearch.h)
// runs them.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>

enum TSearchMode : uint8_t {
    SearchRegistryChoose,
    SearchFirstRegistryText,
    SearchAllRegistryTexts,
    FindAllElements,
    ContentSearch,
    SearchBrowser,
    SearchBrowserTitle,
    SearchBrowserTitles,
    SearchContentBranch,
    SearchComponent,
    SearchHTML,
    SearchForATask,
    SearchForTasks,
    SearchReplaceAll,
    SearchReplaceBrowser,
};

// A string list that ignores duplicates.
class TTermList : public QStringList {
public:
    void Add(const QString &term)
    {
        if (!contains(term))
            append(term);
    }
};

// What a search looks for and where: the text and its scan pattern, the
// term lists of a multi-term search, the registry type, subset and window
// of a registry search, the mode and the matching switches.
struct TSearchOptions {
    QString SearchStr;
    QString ReplaceStr;
    // The scan pattern: the first 255 bytes of SearchStr in UTF-8,
    // upper-cased unless CaseSensitive.
    QByteArray SearchStrInternal;
    TTermList MustFind, MayFind, MustNotFind;
    bool DetailsEnabled = true;
    uint8_t RegSubset = 0;
    int RegType = 0;
    QPointer<QObject> RegForm;
    TSearchMode Mode = SearchRegistryChoose;
    uint8_t CompNo = 0;
    int32_t SearchBranch = 0;
    bool CaseSensitive = false;
    bool MatchWords = false;
};
inline TSearchOptions SearchOptions;

// Hits of the last registry or task search.
inline int32_t SearchHitCount = 0;

// The texts that HTML components highlight.
inline QString HighlightText, SecondHighlightText;

// The branch that the knowledge tree's branch search looks in.
inline int SearchBranchRoot = 1;

// Shows the find dialog in a mode over a registry type and subset
// (contents/search/FindDlg.cpp).
void ShowFindDialog(TSearchMode mode, int regType, uint8_t regSubset);
// True when the dialog was open and is now hidden.
bool CloseFindDialog();
// Shows the replace dialog over a registry type in a mode
// (contents/search/ReplaceDlg.cpp).
void ShowReplaceDialog(int regType, TSearchMode mode);
// True when the replace dialog was open and is now hidden.
bool CloseReplaceDialog();
// Runs the search of SearchOptions (contents/search/TextSearch.cpp): into
// searched.sub in the element modes, into the registry's subset
// RegSubset + 1 in the registry modes. False when no collection is open or
// the user cancelled a scan (the hits found until then are written).
bool RunSearch();
