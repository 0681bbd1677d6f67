#pragma once
// The find dialog as the windows that search open it: one search mode for
// the whole program says what a search acts on and what Find next does. The
// dialog itself comes with the search engine; until then showing it shows
// nothing and closing it finds nothing open.
#include <QObject>
#include <QPointer>
#include <QString>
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

// What the find dialog searches for, and for whom: the text, the registry
// subset, type and window of a registry search, and the mode.
struct TSearchOptions {
    QString SearchStr;
    uint8_t RegSubset = 0;
    int RegType = 0;
    QPointer<QObject> RegForm;
    TSearchMode Mode = SearchRegistryChoose;
};
inline TSearchOptions SearchOptions;

// The branch that the knowledge tree's branch search looks in.
inline int SearchBranchRoot = 1;

// Shows the find dialog in a mode over a registry type and subset.
inline void ShowFindDialog(TSearchMode mode, int regType, uint8_t regSubset)
{
    (void)mode;
    (void)regType;
    (void)regSubset;
}
// True when the dialog was open and is now hidden.
inline bool CloseFindDialog()
{
    return false;
}
// Shows the replace dialog over a registry type in a mode.
inline void ShowReplaceDialog(int regType, TSearchMode mode)
{
    (void)regType;
    (void)mode;
}
// The search engine's registry search of SearchOptions into subset
// RegSubset + 1; false when there is no search engine to run it.
inline bool RunSearch()
{
    return false;
}
