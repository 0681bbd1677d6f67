#pragma once
// What the collection, the element window and the main window use of the
// knowledge-tree window, the element browsers, the element filters and the
// search dialogs. The contents subsystem implements it (ContentsServices.h
// there) and the program installs that at start-up; tests install their own
// doubles through SetContentsServices.
#include <QFont>
#include <QString>

#include <cstdint>

struct TFilter;
struct TItemInfo;
class QObject;
class QWidget;
class TBrowserWindow;

class TContentsServices {
public:
    virtual ~TContentsServices() = default;

    // ---- Filters (GeneralFilter and LeechFilter of contents/ElementFilter.h) ----
    // True when the record lies within every range of the filter that is
    // switched on (with potential: as after one more lapse).
    virtual bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential) = 0;
    // Reads a section of the collection's filter.ini ("Last filter", "Leech").
    virtual void ReadFilter(TFilter &filter, const QString &section) = 0;
    // The element filter dialog of a type (ftGeneral, ftLeech), modal; true
    // when it closed with OK.
    virtual bool ShowElementFilter(int filterType) = 0;
    // A new element browser window owned by owner (a top-level window).
    virtual TBrowserWindow *NewBrowser(QWidget *owner) = 0;
    // The verb of an element operation for messages.
    virtual QString SubsetOperationVerb(int operation) const = 0;

    // ---- The knowledge-tree window ----
    virtual void InitTree() = 0;
    virtual void NewTree() = 0;
    // Adapts the knowledge-tree window to the user level (its bars, Accept,
    // the type box and its context menu); closes the second window.
    virtual void SetAccessMode() = 0;
    // Closes the second knowledge-tree window when it is open.
    virtual void CloseSecondContents() = 0;
    // Marks the element's node as not built (its children are rebuilt at the
    // next expansion).
    virtual void UnRestore(int element) = 0;
    virtual void ExpandNode(int element) = 0;
    virtual void MakeVisible(int element, bool clearSelection) = 0;
    // Deletes the tree's current element with its branch (with ask: after the
    // question) and moves the selection on; true when it deleted.
    virtual bool DeleteCurrentElement(bool ask) = 0;
    // Redraws the element's icon after a change of its type or status.
    virtual void UpdateIcon(int element) = 0;
    // A new element (every add passes here once its command is done): one
    // made without the tree (by an import, say) gets its node in both
    // knowledge-tree windows where they show its parent's children, and the
    // captions above it count it, whoever built its node.
    virtual void AddMissingNode(int element) = 0;
    // Shows the element's new title in both knowledge-tree windows.
    virtual void UpdateTitle(int element, const QString &title) = 0;
    // Shows the displayed element's path again in the ancestors window.
    virtual void RefreshAncestors() = 0;
    // The element window displays the element: the ancestors window shows
    // (or, while hidden, records) its path, unless it is not following the
    // element window.
    virtual void ShowAncestors(int element, bool focus) = 0;
    // Empties the ancestors window (the collection closes).
    virtual void ClearAncestors() = 0;
    // Shows the ancestors window in normal state with the element's path and
    // the list focused, whether or not the window follows the element window.
    virtual void ShowAncestorsWindow(int element) = 0;
    // The leech manager for the element window's leech.
    virtual void ShowLeechManager() = 0;
    // The find dialog in its component-search mode (html: searching an HTML
    // component of the element window).
    virtual void OpenTextSearch(bool html) = 0;
    // The text search of the whole program: the find dialog searching all
    // elements or all registry texts, the replace dialog over the text
    // registry, hiding both, and Find next by the last search.
    virtual void ShowFindElements() = 0;
    virtual void ShowFindTexts() = 0;
    virtual void ShowReplaceTexts() = 0;
    virtual void CloseFindDialogs() = 0;
    // Hides the find dialog when it is visible; false when it was not.
    virtual bool HideFindDialog() = 0;
    virtual void FindNext() = 0;
    // Find next in the modes that a window runs itself (a TSearchMode: the
    // registry window, the tree's find, the browsers' title searches, the
    // element window and the task manager). The element window's modes find
    // the next occurrence in its text being searched.
    virtual void FindNextInWindow(int mode) = 0;
    // The elements of the tree's current branch as a subset file; its name
    // (empty without a tree window).
    virtual QString SaveCurrentBranch() = 0;
    // Resets the search options to a search for text (kept as the last search
    // text) and searches the texts of the text registry, writing the elements
    // that use a hit to subsetFile; the number of elements found, -1 when the
    // search did not run.
    virtual int SearchRegistryTexts(const QString &text, const QString &subsetFile) = 0;
    // The knowledge tree's learn-branch ("learn") or postpone-branch
    // ("postpone") operation on the branch of root.
    virtual void BranchOperation(int root, const QString &operation) = 0;
    // The focused element (1 when none).
    virtual int CurrentElementNo() const = 0;
    virtual void MoveElementToConcept(int element, int conceptNo) = 0;
    // A new element of the type (a TElementType) as the last child of
    // parent, made for concept group catNo (-1: none), shown in the tree;
    // its number, 0 when none was added. Without a tree window the
    // collection adds it.
    virtual int AddChild(int catNo, int parent, uint8_t type) = 0;
    // The collection chosen to receive a transferred element (its file) in
    // the target chooser; empty when none was chosen.
    virtual QString ChooseTransferTarget() = 0;
    // Collapses the tree's root (before the repair walks the tree).
    virtual void CollapseRoot() = 0;
    // Puts the knowledge tree into a link mode (status a TCallerType) for a
    // window: the element accepted there goes back to caller (its hyperlink
    // or a text link of component compNo); oldTarget is shown first.
    virtual void SetUpLink(int status, QObject *caller, int oldTarget, int compNo, int element) = 0;
    // The tree control's font and the navigation switches of the window
    // (synchronise, auto-scroll, sorted), kept with the collection settings.
    virtual QFont TreeFont() const = 0;
    virtual void SetTreeFont(const QFont &font) = 0;
    virtual bool Synch() const = 0;
    virtual void SetSynch(bool on) = 0;
    virtual bool AutoScroll() const = 0;
    virtual void SetAutoScroll(bool on) = 0;
    virtual bool Sorted() const = 0;
    virtual void SetSorted(bool on) = 0;

    // ---- Search ----
    // Sets the texts that searches highlight (the search text and the
    // replacement or second term).
    virtual void SetFindTexts(const QString &search, const QString &replace) = 0;
};

// The one access point. An installed implementation must live while it is
// installed; returns what was installed before.
TContentsServices &ContentsServices();
TContentsServices *SetContentsServices(TContentsServices *services);
