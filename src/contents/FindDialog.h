#pragma once
// The find dialog as the windows that search open it: one search mode for
// the whole program says what a search acts on and what Find next does. The
// dialog itself comes with the search engine; until then showing it shows
// nothing and closing it finds nothing open.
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
