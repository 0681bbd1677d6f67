#pragma once
// What the collection uses of the knowledge-tree window, the element browsers,
// the visit history, the element filters and the search dialogs. Each operation
// does the least (nothing, false, an empty result) until the contents
// subsystem gives it its work; tests install recording doubles through
// SetContentsServices.
#include "contents/ElementFilter.h"
#include "contents/History.h"

#include <QFont>
#include <QString>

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
    virtual bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential);
    // Reads a section of the collection's filter.ini ("Last filter", "Leech").
    virtual void ReadFilter(TFilter &filter, const QString &section);
    // The element filter dialog of a type (ftGeneral, ftLeech), modal; true
    // when it closed with OK.
    virtual bool ShowElementFilter(int filterType);
    // A new element browser window owned by owner (a top-level window).
    virtual TBrowserWindow *NewBrowser(QWidget *owner);
    // The verb of an element operation for messages.
    virtual QString SubsetOperationVerb(int operation) const;

    // ---- The knowledge-tree window ----
    virtual void InitTree() {}
    virtual void NewTree() {}
    // Marks the element's node as not built (its children are rebuilt at the
    // next expansion).
    virtual void UnRestore(int element) {}
    virtual void ExpandNode(int element) {}
    virtual void MakeVisible(int element, bool clearSelection) {}
    // Deletes the tree's current element with its branch (with ask: after the
    // question) and moves the selection on; true when it deleted.
    virtual bool DeleteCurrentElement(bool ask) { return false; }
    // Redraws the element's icon after a change of its type or status.
    virtual void UpdateIcon(int element) {}
    // Shows the element's new title in both knowledge-tree windows.
    virtual void UpdateTitle(int element, const QString &title) {}
    // Refreshes the element in every open element browser.
    virtual void RefreshElementInBrowsers(int element) {}
    // Shows the displayed element's path again in the ancestors window.
    virtual void RefreshAncestors() {}
    // The element window displays the element: the ancestors window shows
    // (or, while hidden, records) its path, unless it is not following the
    // element window.
    virtual void ShowAncestors(int element, bool focus) {}
    // Empties the ancestors window (the collection closes).
    virtual void ClearAncestors() {}
    // Shows the ancestors window in normal state with the element's path and
    // the list focused, whether or not the window follows the element window.
    virtual void ShowAncestorsWindow(int element) {}
    // The leech manager for the element window's leech.
    virtual void ShowLeechManager();
    // The find dialog in its component-search mode (html: searching an HTML
    // component of the element window).
    virtual void OpenTextSearch(bool html);
    // The text search of the whole program: the find dialog searching all
    // elements or all registry texts, the replace dialog over the text
    // registry, hiding both, and Find next by the last search.
    virtual void ShowFindElements();
    virtual void ShowFindTexts();
    virtual void ShowReplaceTexts();
    virtual void CloseFindDialogs();
    // Hides the find dialog when it is visible; false when it was not.
    virtual bool HideFindDialog();
    virtual void FindNext();
    // Find next in the modes that a window runs itself (a TSearchMode: the
    // registry window, the tree's find, the browsers' title searches, the
    // element window and the task manager). The element window's modes
    // search its text being searched.
    virtual void FindNextInWindow(int mode);
    // The elements of the tree's current branch as a subset file; its name
    // (empty without a tree window).
    virtual QString SaveCurrentBranch() { return QString(); }
    // Resets the search options to a search for text (kept as the last search
    // text) and searches the texts of the text registry, writing the elements
    // that use a hit to subsetFile; the number of elements found, -1 when the
    // search did not run.
    virtual int SearchRegistryTexts(const QString &text, const QString &subsetFile);
    // The knowledge tree's learn-branch ("learn") or postpone-branch
    // ("postpone") operation on the branch of root.
    virtual void BranchOperation(int root, const QString &operation) {}
    // The focused element (1 when none).
    virtual int CurrentElementNo() const { return 1; }
    virtual void MoveElementToConcept(int element, int conceptNo) {}
    // A new element of the type (a TElementType) as the last child of
    // parent, made for concept group catNo (-1: none), shown in the tree;
    // its number, 0 when none was added. Without a tree window the
    // collection adds it.
    virtual int AddChild(int catNo, int parent, uint8_t type);
    // The collection chosen to receive a transferred element (its file);
    // empty when none was chosen (the contents window's services open the
    // target chooser; by default nothing is chosen).
    virtual QString ChooseTransferTarget() { return QString(); }
    // Collapses the tree's root (before the repair walks the tree).
    virtual void CollapseRoot() {}
    // Puts the knowledge tree into a link mode (status a TCallerType) for a
    // window: the element accepted there goes back to caller (its hyperlink
    // or a text link of component compNo); oldTarget is shown first.
    virtual void SetUpLink(int status, QObject *caller, int oldTarget, int compNo, int element) {}
    // The tree control's font and the navigation switches of the window
    // (synchronise, auto-scroll, sorted), kept with the collection settings.
    virtual QFont TreeFont() const { return QFont(); }
    virtual void SetTreeFont(const QFont &font) {}
    virtual bool Synch() const { return false; }
    virtual void SetSynch(bool on) {}
    virtual bool AutoScroll() const { return false; }
    virtual void SetAutoScroll(bool on) {}
    virtual bool Sorted() const { return false; }
    virtual void SetSorted(bool on) {}

    // ---- Search ----
    // Sets the texts that searches highlight (the search text and the
    // replacement or second term).
    virtual void SetFindTexts(const QString &search, const QString &replace);
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TContentsServices &ContentsServices();
TContentsServices *SetContentsServices(TContentsServices *services);
