#pragma once
// The knowledge-tree window: the collection's tree as an outline built
// lazily (a node's children are read only when it is expanded or something
// inside it must be shown), the editing of the tree (add, delete, rename,
// move by drag and drop or by picking a destination), the element picker of
// the program (link mode) and a second window beside the main one that
// repeats each change once.
//
// The main window is one of the windows that live for the whole run; the
// contents services (ContentsServices.h) reach it while it lives.
#include "contents/ContentsModel.h"
#include "contents/ContentsRules.h"
#include "database/elements/ElementEnums.h"
#include "registries/CallerType.h"

#include <QPointer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QItemSelectionModel;
class QTimer;
class QToolBar;
class QToolButton;
class TContents;
class TDatabase;
class TQueue;
class TTypeBoxAction;

// A pending request of another window for an element of the tree.
enum TLinkStatus : uint8_t { lsPending = 0, lsInactive = 1 };
struct TContentsLinkRecord {
    TLinkStatus LinkStatus = lsInactive;
    TCallerType CallerType = lsTemplateApply;
    QPointer<QObject> Caller;
    int CallerElementNo = 0;
    uint8_t CallerCompNo = 0;
    int OldLink = 0;
    std::shared_ptr<TQueue> SelectionQueue;
};

// What accepting an element does for one kind of request. The tree's own
// kinds (moves, text hyperlinks) are built in; the windows that ask with the
// others plug their handler in here.
using TContentsLinkHandler = std::function<void(TContents &window, const TContentsLinkRecord &request, int element)>;
void SetContentsLinkHandler(TCallerType type, TContentsLinkHandler handler);

// The type given to elements made by Add and Insert: 0 topics, 1 items.
extern int DefaultAddType;
// Set by imports that already accepted exceeding the children limit.
extern bool ChildrenWarningOff;

// The tree control: drops follow the drop indicator, the in-place editor
// starts from the bare title.
class TContentsTree : public QTreeView {
    Q_OBJECT
public:
    explicit TContentsTree(TContents *owner);
    using QTreeView::edit;
    // The drop mode of the drop indicator's position.
    TDropMode IndicatorMode() const;
    bool Editing() const { return state() == EditingState; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions actions) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TContents *FOwner;
};

class TContents : public QWidget {
    Q_OBJECT
public:
    // The main window (second false), or the second one beside main.
    explicit TContents(bool second = false, TContents *main = nullptr);
    ~TContents() override;

    // ---- Fields ----
    TContentsLinkRecord ContentsLinkRecord;
    bool PettyDeactivation = false;
    QString SearchStr;
    int DestParent = 0, SourceParent = 0, SourceSuccessor = 0;
    bool DestExpanded = false, DestVisible = false, DestParentExpanded = false, SourceParentExpanded = false;

    TContentsModel *Model() const { return FModel; }
    QItemSelectionModel *Selection() const { return FSelection; }
    TContentsTree *Tree() const { return FTree; }
    // The second window (of the main one; null while closed) and the main
    // window (of either).
    TContents *OtherContents() const;
    TContents *MainContents();
    bool IsSecond() const { return FSecond; }

    // ---- Nodes ----
    int CurrentElementNo();
    int NodeToElementNo(const TContentsNode *node) const;
    TContentsNode *FindElementNode(int element);
    TContentsNode *ElementNoToNode(int element);
    TContentsNode *MakeVisible(int element, bool clearSelection);
    TContentsNode *SetFocusElement(int element, bool clearSelection);
    void ExpandNode(int element);
    void CollapseNode(int element);
    bool Restore(int element);
    void UnRestore(int element);
    void UnRestoreOnePanel(int element);
    void UnRestoreNode(int element, bool bothPanels);
    // Builds the children of the node; false when they were built.
    bool RestoreNode(TContentsNode *node);
    bool IsElementRestored(int element);
    bool IsExpanded(int element);
    bool IsVisible(int element);
    void NewTree();
    void InitTree();
    // The window's caption, the one form it ever has: "Contents" ("Knowledge
    // tree" in the simplified interface), " II" for the second tree, then
    // ": " and the open collection's file.
    void SetCaption();
    void UpdateIcon(int element, bool withTheOther);
    // Gives an element that has no node its node under its parent's built
    // children, and brings the counts of the captions above it up to date
    // (with withTheOther, in the other window first).
    void AddMissingNode(int element, bool withTheOther);
    void UpdateContentsTitles(int element, const QString &title);
    void SetNodeTitle(int element, const QString &title);
    void UpdateTitleChain(int element);
    // The selected elements in tree order, each once; with resolve without
    // those inside a selected branch.
    std::unique_ptr<TQueue> GetSelection(bool resolve);
    // The element of the next visible node after the element's (0: the
    // current one); 1 when there is none.
    int NextVisibleElement(int element);
    // The builds made so far (each RestoreNode that read children).
    int BuildCount() const { return FBuilds; }

    // ---- Commands ----
    void BringToFront(bool restore);
    void ViewElement(bool switchToElement);
    void FindText(const QString &text);
    // Search > Find: the find dialog in its contents mode; Find next (F3):
    // the last text again (the dialog when there is none).
    void FindClick();
    void FindNextClick();
    QString InfoText();
    void InfoButtonClick();
    void ParentClick();
    void FirstChildClick();
    void CollapseClick();
    void SetTreeFont(const QFont &font);
    QFont TreeFont() const;
    void ChangeContentsFont(const QFont &font);
    void SetAccessMode();
    void SplitWithContentsClick();
    void SplitWithElementClick();
    void CloseSecondContents();
    void SynchronizeElement();
    // A click on the selected node: with Synch down and no link request
    // pending, the element window shows its element when it shows another
    // one; true when it did (the click renames nothing).
    bool ClickShowsElement(const TContentsNode *node);
    void SelectTheElementClick();
    // Auto-scroll: a pointer position in the tree's client coordinates, and
    // one tick of the timer.
    void PointerMoved(int y);
    void ScrollTimerTimer();
    QTimer *ScrollTimer() const { return FScrollTimer; }
    bool AutoScrollOn() const;
    void SetAutoScroll(bool on);
    bool SynchOn() const;
    void SetSynch(bool on);
    bool SortedOn() const { return FSorted; }
    void SetSorted(bool on) { FSorted = on; }

    // ---- Editing ----
    int AddElement(int catNo, int atElementNo, int how, TElementType type);
    int InsertElement(int catNo, int atElementNo, TElementType type) { return AddElement(catNo, atElementNo, 1, type); }
    int AddChild(int catNo, int atElementNo, TElementType type) { return AddElement(catNo, atElementNo, 2, type); }
    int InsertAtSelection(TElementType type);
    void ShowNewNode(int atElementNo, int newElement, bool bothPanels, int how);
    void AddClick();
    void InsertClick();
    void NewTypedChildClick(TElementType type);
    void NewFolderClick();
    bool DeleteCurrentElement(bool ask);
    void DeleteClick();
    // Copy, paste and duplicate through the element window; paste is enabled
    // only while the clipboard holds an element as text.
    void CopyClick();
    void PasteClick();
    bool CanPaste() const;
    void DuplicateClick();
    // The element window displays the focused element and opens its first
    // text for editing ('E' every text, 'Q' the question).
    void EditFirstClick(QChar key);
    // The font dialog for the tree.
    void FontClick();
    void MoveElement(int source, int target, TDropMode mode);
    void MoveQueue(TContents &window, TQueue &queue, int target, TDropMode mode);
    void MoveSelection(int target, TDropMode mode);
    void MoveElementToConcept(int element, int conceptNo);
    // The concept registry's answer to Move > To a concept: the selection
    // becomes the last children of the group's hook.
    void MoveElementToConceptGroup(int conceptNo);
    void RefreshBranch(int element);
    // The caption edited in place is stored as the element's title.
    void NodeCaptionEdited(TContentsNode *node);
    void EditingStarts(TContentsNode *node);
    void EditingEnded(TContentsNode *node);
    // The drag of the current element starts; a drop of it arrives.
    void DragStarts();
    void DropArrived(TContents *source, int target, TDropMode mode);
    // The source window's answer to a drop (the posted move message).
    void MoveNodes(TDropMode mode, int target);

    // ---- Link mode ----
    void SetUpLink(TCallerType callerType, QObject *caller, int oldLink, uint8_t callerCompNo, int callerElementNo);
    bool CloseContentsLink();
    void AcceptClick();
    void MoveCommandClick();
    // Shift or Ctrl held: insert before (the up-arrow cursor), else as child.
    void UpdateLinkCursor(Qt::KeyboardModifiers modifiers);

    // The element window and the element data window follow the tree's right
    // edge when they stand next to it (ElementWindowsBesideTree): run when the
    // tree moves or changes its size, and when a layout has placed it.
    void PlaceElementWindows();

    // Key handling of the tree; true when the key was used.
    bool TreeKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void TreeDoubleClick();

    // Where posted messages go out (recorded by tests before posting).
    std::function<void(QObject *receiver, int number, qintptr wParam, qintptr lParam)> OnPost;

    // Controls by the names of the window. A bar's button shows its command's
    // action (defaultAction()), which the bar's overflow menu offers while the
    // button does not fit: its state (enabled, checked, hint) is the action's.
    QToolButton *AddBtn = nullptr, *InsertBtn = nullptr, *AcceptBtn = nullptr, *DeleteBtn = nullptr,
                *LearnBtn = nullptr, *ViewBtn = nullptr, *SplitWithElement = nullptr, *SplitWithContents = nullptr,
                *FindButton = nullptr, *RootBtn = nullptr, *InfoButton = nullptr, *Synch = nullptr,
                *SelectTheElement = nullptr, *ProcessBtn = nullptr, *PostponeBtn = nullptr, *SaveBtn = nullptr,
                *HookButton = nullptr;
    // The Topics/Items box of the bottom bar (the overflow menu has its own).
    QComboBox *TypeCombo = nullptr;
    QToolBar *TopBar = nullptr, *BottomBar = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // The shared operations on the branch (contents/BranchOperations.h).
    QMenu *ProcessMenu = nullptr;
    QAction *MIAutoScroll = nullptr;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;

private:
    TContentsNode *focusedNode() const;
    void focusNode(TContentsNode *node, bool clearSelection);
    void setNodeData(TContentsNode *node, int element, bool restored, const QString &caption);
    void clearSelectionQuietly();
    TContentsNode *expandToChild(TContentsNode *node, int child);
    void post(QObject *receiver, int number, qintptr wParam, qintptr lParam);
    bool verifyDelete(int element, bool ask);
    void placeSecondWindow();
    void typeComboChange();
    void addCommandDone(int element);
    void createControls();
    void createMenu();

    TContentsModel *FModel;
    QItemSelectionModel *FSelection;
    TContentsTree *FTree;
    QTimer *FScrollTimer;
    TTypeBoxAction *FTypeBox = nullptr;
    TScrollZone FScrollZone = szNone;
    QPointer<TContents> FOther;
    QPointer<TContents> FMain;
    bool FSecond;
    bool FQuiet = false;
    bool FInsertBefore = false;
    bool FSorted = false;
    // The context menu pops up at a right click (not in the simplified
    // interface).
    bool FAutoPopup = true;
    int FBuilds = 0;
};

// The main knowledge-tree window (null while there is none).
TContents *MainContentsWindow();
// Shows the knowledge-tree window on the displayed element (the main menu's
// command): through the element window when there is one.
void OpenContentsWindow();
