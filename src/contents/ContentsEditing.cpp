// Editing the knowledge tree from its window: adding, deleting, renaming and
// moving elements, drag and drop, and the link mode of the element picker.
#include "contents/Ancestors.h"
#include "contents/Contents.h"
#include "contents/ContentsRules.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"
#include "mainwindow/startup/StartupWindows.h"
#include "contents/History.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>

namespace {

// The element whose node started the current drag (0: none), and the tree
// of the last drop.
int DraggedElement = 0;
// QPointer turns null when the tree is destroyed, so a window closed between the drop and a later
// move compares unequal in MoveElement instead of leaving a dangling address.
QPointer<QObject> DropSourceTree;


// A function-local static is built at its first use, so a handler can be registered from another
// unit's static initialisation whatever the order.
QHash<int, TContentsLinkHandler> &linkHandlers()
{
    static QHash<int, TContentsLinkHandler> handlers;
    return handlers;
}

} // namespace

// A second registration for the same type replaces the first. AcceptClick looks in this table only
// in its default branch, so a handler registered for lsContentsMove, lsElementMove or lsHTMLText
// is not called.
void SetContentsLinkHandler(TCallerType type, TContentsLinkHandler handler)
{
    linkHandlers()[int(type)] = std::move(handler);
}

// ---- The tree control ----

TContentsTree::TContentsTree(TContents *owner) : QTreeView(owner), FOwner(owner)
{
    setObjectName(QStringLiteral("Tree"));
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::LinkAction);
    // Double click is left out on purpose: mouseDoubleClickEvent uses it as a command, and an edit
    // trigger here would open the title editor at the same time.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setAutoScroll(true);
    // Expanding would compete with TreeDoubleClick, which accepts a link or views the element.
    setExpandsOnDoubleClick(false);
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent could
    // not keep the link cursor and the auto-scroll position current.
    setMouseTracking(true);
}

// The indicator's position is worked out by the base class in its dragMoveEvent, so the answer is
// valid only after that has run for the current pointer position. Both drag handlers below call
// the base first for this reason.
TDropMode TContentsTree::IndicatorMode() const
{
    switch (dropIndicatorPosition()) {
    case QAbstractItemView::OnItem: return dmOnNode;
    case QAbstractItemView::AboveItem: return dmAbove;
    case QAbstractItemView::BelowItem: return dmBelow;
    case QAbstractItemView::OnViewport: return dmNowhere;
    }
    return dmNowhere;
}

// The event's source is null for a drag that comes from another application, and the cast then
// fails too, so only drags begun in a knowledge tree of this program are let in. Either of the two
// windows qualifies, which allows a drag from one to the other.
void TContentsTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (qobject_cast<TContentsTree *>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TContentsTree::dragMoveEvent(QDragMoveEvent *event)
{
    // Must come first: it sets the drop indicator that IndicatorMode reads below. Its own decision
    // to accept or ignore the event is overridden at the end.
    QTreeView::dragMoveEvent(event);
    FOwner->PointerMoved(event->position().toPoint().y());
    TDatabase *db = OpenCollection();
    const TContentsNode *node = FOwner->Model()->NodeOf(indexAt(event->position().toPoint()));
    // Element 0 stands for a pointer that is over no node.
    const int target = node ? node->Data.ElementNo : 0;
    if (db && qobject_cast<TContentsTree *>(event->source()) && AcceptsDrop(*db, DraggedElement, target, IndicatorMode()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base dropEvent is not called, so the model is never asked to insert dropped data. The
// handler only works out the target and the mode, and passes them to DropArrived; the tree changes
// later, once the database has been changed.
void TContentsTree::dropEvent(QDropEvent *event)
{
    // Lets the view work out the drop indicator for this position.
    QDragMoveEvent move(event->position().toPoint(), event->dropAction(), event->mimeData(), event->buttons(),
                        event->modifiers());
    // Calls the base version by name, not the override above, so the indicator is refreshed
    // without scrolling or judging the target again.
    QTreeView::dragMoveEvent(&move);
    auto *source = qobject_cast<TContentsTree *>(event->source());
    const TContentsNode *node = FOwner->Model()->NodeOf(indexAt(event->position().toPoint()));
    const TDropMode mode = IndicatorMode();
    // The drag must not end as a move: after a MoveAction the base startDrag removes the dragged
    // rows from the model itself, while here MoveQueue rebuilds them from the database.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The base dropEvent would end the dragging state; since it is skipped, the state is reset
    // here, and the repaint clears the indicator.
    setState(NoState);
    viewport()->update();
    FOwner->DropArrived(source ? source->FOwner : nullptr, node ? node->Data.ElementNo : 0, mode);
}

// The base call runs the whole drag and returns when it is over. DraggedElement is therefore set
// by DragStarts for the time in which dragMoveEvent needs it, and cleared afterwards. The move
// itself comes from a posted message and works on the selection, so it does not depend on this
// variable.
void TContentsTree::startDrag(Qt::DropActions actions)
{
    FOwner->DragStarts();
    QTreeView::startDrag(Qt::LinkAction | Qt::MoveAction);
    DraggedElement = 0;
}

// Every request for the in-place editor passes through here. A placeholder has no title to edit
// and is refused. EditingStarts has to run before the base call, because the editor takes its text
// from the node's caption, which otherwise carries the descendant count.
bool TContentsTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    TContentsNode *node = FOwner->Model()->NodeOf(index);
    if (!node || node->IsPlaceholder())
        return false;
    // A click on the selected node that the element window does not show
    // (the tree went to a new child, the window stayed) shows it; the next
    // click renames it.
    if (trigger == SelectedClicked && state() != EditingState && FOwner->ClickShowsElement(node))
        return false;
    // A click on the focused node comes back after the double-click time as
    // an edit of every trigger, unless a double click took it.
    if (state() != EditingState && trigger != SelectedClicked
        && (trigger == AllEditTriggers || (editTriggers() & trigger)))
        FOwner->EditingStarts(node);
    return QTreeView::edit(index, trigger, event);
}

void TContentsTree::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Taken before the base call, since closing with a hint such as "edit next item" can move the
    // current index, and the caption to restore belongs to the node that was edited.
    const QModelIndex index = currentIndex();
    QTreeView::closeEditor(editor, hint);
    if (TContentsNode *node = FOwner->Model()->NodeOf(index))
        FOwner->EditingEnded(node);
}

// While a title is being edited, Delete, Home or letters belong to the editor, so the commands of
// TreeKeyDown are bypassed. A key that TreeKeyDown does not use goes on to the view, which handles
// plain arrows, F2 and keyboard search.
void TContentsTree::keyPressEvent(QKeyEvent *event)
{
    if (state() != EditingState && FOwner->TreeKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TContentsTree::mouseMoveEvent(QMouseEvent *event)
{
    FOwner->UpdateLinkCursor(event->modifiers());
    if (FOwner->isActiveWindow())
        FOwner->PointerMoved(event->position().toPoint().y());
    QTreeView::mouseMoveEvent(event);
}

void TContentsTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // NoUpdate moves only the current index, so commands that act on the current node find the
        // one under the pointer. What the press does to the selection is left to the base class
        // below.
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    QTreeView::mousePressEvent(event);
}

void TContentsTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The view's own handling takes the double click as one: it cancels the
    // rename that the pair's first click on the focused row scheduled, and
    // the release that follows starts none (a double click is no edit
    // trigger of the tree, so it renames nothing itself).
    QTreeView::mouseDoubleClickEvent(event);
    FOwner->TreeDoubleClick();
    event->accept();
}

// ---- Adding ----

int TContents::AddElement(int catNo, int atElementNo, int how, TElementType type)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return 0;
    try {
        // When the given place fails the check, the root takes its part.
        if (!db->CheckHook(atElementNo, true))
            atElementNo = 1;
        const int parent = how == 1 ? db->GetParent(atElementNo) : atElementNo;
        // The children are counted in full (the 16-bit count stops at 65,535).
        const int children = db->ReadHElement(parent).Children;
        // Only a warning: the element is added all the same. The count is taken before the
        // addition, so with a limit of 100 a parent that has 100 children gives no message and one
        // that has 101 does.
        if (children > db->ChildrenLimit && !ChildrenWarningOff)
            InfoMsg(QStringLiteral("Too many children (see Toolkit : Options : Quorvalen)\r\n")
                    + QStringLiteral("Your current children limit is: ") + QString::number(db->ChildrenLimit)
                    + QStringLiteral("\r\nChildren found: ") + QString::number(children) + QStringLiteral("\r\n")
                    + ElementText(parent));
        const int added = db->AddNewElement(catNo, atElementNo, how == 1 ? dmAbove : dmOnNode, type);
        if (added != 0) {
            // The title has to be set before ShowNewNode, which reads it back for the caption. The
            // commands in this file pass -1 as catNo and get no default title.
            if (catNo > 0)
                db->SetDefaultTitle(added, db->ConceptName(catNo));
            ShowNewNode(atElementNo, added, true, how);
        }
        return added;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding an element to the contents tree"), e);
        return 0;
    }
}

int TContents::InsertAtSelection(TElementType type)
{
    try {
        const int current = CurrentElementNo();
        // The root has no siblings, so there is no place before it; the new element becomes its
        // child instead.
        if (current == 1)
            return AddChild(-1, 1, type);
        return InsertElement(-1, current, type);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot insert element at selection"), e);
        return 0;
    }
}

// Shows an element that the database already holds. A node is made and focused only where the
// holder's children are built, but the counts in the captions above are updated in either case.
// The same is then done in the other window, if there is one.
void TContents::ShowNewNode(int atElementNo, int newElement, bool bothPanels, int how)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        const int holder = how == 2 ? atElementNo : db->GetParent(atElementNo);
        // A holder whose children were not built yet needs no node now: its first expansion reads
        // them from the database, the new element among them.
        if (IsElementRestored(holder)) {
            TNodeData data;
            data.ElementNo = newElement;
            // A new element has no children, so there is nothing left to read for it.
            data.Restored = true;
            data.Caption = db->GetTitle(newElement);
            TContentsNode *at = FindElementNode(atElementNo);
            TContentsNode *node = nullptr;
            if (at)
                node = how == 2 ? FModel->AddChild(at, data) : FModel->InsertBefore(at, data);
            if (node) {
                setNodeData(node, newElement, true, data.Caption);
                if (how == 2)
                    FModel->SetExpanded(at, true);
                focusNode(node, true);
            }
        }
        UpdateTitleChain(db->GetParent(newElement));
        // Passing false for bothPanels ends the exchange after one step; with true the two windows
        // would call each other without end.
        if (bothPanels && FOther)
            FOther->ShowNewNode(atElementNo, newElement, false, how);
        else if (bothPanels && FSecond && FMain)
            FMain->ShowNewNode(atElementNo, newElement, false, how);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating contents tree node"), e);
    }
}

// The common end of the add commands; 0 means that the addition failed and nothing is done. The
// element is memorized before its icon is updated, so that the icon can show the new state. The
// title editor then opens on the current node, which is the new one when ShowNewNode made it, and
// is skipped in a hidden window.
void TContents::addCommandDone(int element)
{
    TDatabase *db = OpenCollection();
    if (!db || element == 0)
        return;
    db->Memorize(element);
    UpdateIcon(element, true);
    Services().ElementWindow().NewElementWithStandardTemplate(element);
    if (isVisible())
        FTree->edit(FSelection->currentIndex());
}

void TContents::AddClick()
{
    addCommandDone(AddChild(-1, CurrentElementNo(), DefaultAddType == 0 ? etTopic : etItem));
}

void TContents::InsertClick()
{
    addCommandDone(InsertAtSelection(DefaultAddType == 0 ? etTopic : etItem));
}

void TContents::NewTypedChildClick(TElementType type)
{
    addCommandDone(AddChild(-1, CurrentElementNo(), type));
}

// A folder is a topic whatever DefaultAddType says. It is memorized and then dismissed, and gets a
// title made with its parent and the suffix " (folder)". The database is finished first, and the
// captions, the icon and the element window follow from it.
void TContents::NewFolderClick()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        const int folder = InsertAtSelection(etTopic);
        if (folder == 0)
            return;
        db->Memorize(folder);
        db->SetDismiss(folder);
        const int parent = db->GetParent(folder);
        const QString title = db->SetFolderTitle(parent, folder, QStringLiteral(" (folder)"));
        UpdateContentsTitles(folder, title);
        UpdateIcon(folder, true);
        Services().ElementWindow().NewElement(folder);
        // Focus is set again after the element window has switched, because the edit call below
        // works on whatever node is current.
        SetFocusElement(folder, true);
        if (isVisible())
            FTree->edit(FSelection->currentIndex());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating folder"), e);
    }
}

// ---- Renaming ----

void TContents::EditingStarts(TContentsNode *node)
{
    TDatabase *db = OpenCollection();
    if (!db || !node)
        return;
    // Replaces the displayed caption, which includes the descendant count, with the title alone;
    // otherwise the count would be edited and stored as part of the title. EditingEnded puts the
    // full caption back.
    node->Data.Caption = db->GetTitle(node->Data.ElementNo);
    FModel->NodeChanged(node);
}

// Hands the typed text to the main window as the new title. The caption holds the bare title at
// this point because EditingStarts stripped it.
void TContents::NodeCaptionEdited(TContentsNode *node)
{
    if (!node || node->IsPlaceholder())
        return;
    Services().MainWindow().NewTitle(node->Data.ElementNo, node->Data.Caption);
}

void TContents::EditingEnded(TContentsNode *node)
{
    TDatabase *db = OpenCollection();
    if (!db || !node || node->IsPlaceholder())
        return;
    // The caption is made from the stored title and not from the typed text, so it is right after
    // a cancelled edit as well as after an accepted one.
    node->Data.Caption = NodeCaption(db->GetTitle(node->Data.ElementNo), db->GetDescendantCount(node->Data.ElementNo));
    FModel->NodeChanged(node);
}

// ---- Deleting ----

bool TContents::verifyDelete(int element, bool ask)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    try {
        if (element == 1) {
            ErrorMsg(QStringLiteral("Cannot delete the tree root\r\n") + ElementText(element));
            return false;
        }
        const int shown = Services().ElementWindow().TheElement();
        if (element != shown) {
            ErrorMsg(QStringLiteral("Element changed!\r\nFrom: ") + ElementText(shown) + QStringLiteral("\r\nTo: ")
                     + ElementText(element));
            return false;
        }
        if (!ask)
            return true;
        const int descendants = db->GetDescendantCount(element);
        // An element with descendants takes two confirmations, one without takes a single one.
        // With 1 descendant the texts say "a child", with 5 they say "5 descendants", and with 0
        // the warning is skipped and the question is just "Delete element?". Any answer but Yes
        // stops the deletion.
        const QString what =
            descendants == 1 ? QStringLiteral("a child") : QString::number(descendants) + QStringLiteral(" descendants");
        if (descendants > 0
            && AskYesNoCancel(QStringLiteral("Warning! This element has ") + what + QStringLiteral("!\r\n")
                              + ElementText(element) + QStringLiteral("\r\nContinue?"))
                   != mrYes)
            return false;
        const QString question = descendants > 0 ? QStringLiteral("Delete element and ") + what + QStringLiteral("?\r\n")
                                                 : QStringLiteral("Delete element?\r\n");
        return AskYesNoCancel(question + ElementText(element)) == mrYes;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error at delete verification"), e);
        return false;
    }
}

// Deletes the focused element. The successor is found first, the element window moves to it, the
// node leaves the tree, and only then is the element deleted in the database. If that last step
// reports failure, the tree is rebuilt and the element is displayed again.
bool TContents::DeleteCurrentElement(bool ask)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    const int element = CurrentElementNo();
    TContentsNode *node = focusedNode();
    if (!verifyDelete(element, ask))
        return false;
    try {
        int parent = 0;
        bool goToParent = false;
        // Has to be asked while the element is still in its place; it also fills in parent and
        // goToParent, which are used after the deletion.
        const int successor = db->GetDeleteSuccessor(element, parent, goToParent);
        TElementWindowServices &elWind = Services().ElementWindow();
        elWind.NewElement(successor);
        if (node)
            FModel->DeleteNode(node);
        MakeVisible(successor, false);
        const bool deleted = db->DeleteNode(element);
        Services().MainWindow().NewParameters(element);
        if (TAncestors *ancestors = AncestorsWindow())
            ancestors->ShowAncestors(successor, false);
        if (deleted) {
            UpdateTitleChain(parent);
            MakeVisible(successor, true);
            // Posted, not called, so that the element window handles it after this method has
            // finished with the tree and the database.
            if (goToParent && !db->IsMemorized(parent))
                post(StartupWindows().ElWind.data(), WM_QV_CHILDREMOVED, 0, parent);
            if (FOther) {
                // Noted before RefreshBranch, which drops and rebuilds the nodes under the parent
                // and so may change what is visible.
                const bool visible = FOther->IsVisible(successor);
                FOther->RefreshBranch(parent);
                if (visible)
                    FOther->MakeVisible(successor, true);
            }
        } else {
            NewTree();
            elWind.NewElement(element);
            MakeVisible(element, true);
        }
        // The current concept group may have lost its root or hook.
        Services().MainWindow().VerifyCurrentConcept();
        if (isActiveWindow())
            FTree->setFocus();
        return deleted;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete Contents node"), e);
        return false;
    }
}

// Deletes the selected branches one after another, or the focused element when nothing is
// selected. Because the selection is resolved, an element inside a selected branch is not listed
// by itself and goes with its branch.
void TContents::DeleteClick()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        std::unique_ptr<TQueue> selection = GetSelection(true);
        if (selection->Size == 0)
            selection->Add(CurrentElementNo(), Unique);
        for (int i = 1; i <= selection->Size; ++i) {
            const int element = selection->GetItem(i);
            // An earlier step of the loop may already have removed this element.
            if (db->IsDeleted(element))
                continue;
            // Both calls prepare DeleteCurrentElement: it takes the focused node, and verifyDelete
            // insists that the element window shows the same element.
            Services().ElementWindow().NewElement(element);
            MakeVisible(element, true);
            const int parent = db->GetParent(element);
            // A refusal or a failure ends the whole run; elements deleted before it stay deleted.
            if (!DeleteCurrentElement(true))
                break;
            UpdateTitleChain(parent);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting contents nodes"), e);
    }
}

// ---- Moving ----

void TContents::RefreshBranch(int element)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    const bool visible = IsVisible(element);
    const int parent = element == 1 ? 1 : db->GetParent(element);
    const bool expanded = IsExpanded(parent);
    UnRestoreOnePanel(parent);
    if (expanded)
        ExpandNode(parent);
    if (visible && !db->IsDeleted(element))
        MakeVisible(element, false);
}

void TContents::DragStarts()
{
    DraggedElement = CurrentElementNo();
    // A drag and a pending request both choose a destination in this tree, so starting the drag
    // cancels the request.
    CloseContentsLink();
}

// Runs in the window that received the drop, but posts the move to the window where the drag
// began, because the selection to be moved is there. Posting lets the drop event and the drag
// finish before any nodes are rebuilt. The mode travels in the first parameter and the target in
// the second, and MoveNodes takes them up.
void TContents::DropArrived(TContents *source, int target, TDropMode mode)
{
    try {
        DropSourceTree = source ? source->Tree() : nullptr;
        if (target == 0) {
            ErrorMsg(QStringLiteral("Receiving node is nil at TreeViewDragDrop"));
            return;
        }
        post(source ? source : this, WM_QV_MOVENODES, qintptr(mode), target);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Drag-and-drop error"), e);
    }
}

void TContents::MoveNodes(TDropMode mode, int target)
{
    try {
        if (mode == dmNowhere) {
            ErrorMsg(QStringLiteral("No valid destination selected"));
            return;
        }
        MoveSelection(target, mode);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error moving contents nodes"), e);
    }
}

// With no selection the focused element is moved; with no focused node either the queue stays
// empty and MoveQueue returns at once.
void TContents::MoveSelection(int target, TDropMode mode)
{
    try {
        std::unique_ptr<TQueue> selection = GetSelection(true);
        if (selection->Size == 0 && focusedNode())
            selection->Add(CurrentElementNo(), Unique);
        MoveQueue(*this, *selection, target, mode);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error moving tree nodes"), e);
    }
}

// Moves the queued elements in order and keeps both windows in step. The built children of each
// affected parent are dropped and read again after the moves, so the tree's order comes from the
// database. The window argument names the window whose nodes, captions and focus are handled,
// which need not be this one.
void TContents::MoveQueue(TContents &window, TQueue &queue, int target, TDropMode mode)
{
    TDatabase *db = OpenCollection();
    if (!db || queue.Size == 0)
        return;
    try {
        TContents *other = window.FSecond ? window.FMain.data() : window.FOther.data();
        const bool otherExpanded = other && other->IsExpanded(target);
        // Chooses where the focus goes afterwards, while the old order is still on screen. The
        // node after the last moved element is preferred: if 7 is the last in the queue and 9
        // follows it, next is 9. A result of 1 means that nothing follows, and the node after the
        // current one is kept.
        int next = window.NextVisibleElement(0);
        const int afterLast = window.NextVisibleElement(queue.GetItem(queue.Size));
        if (afterLast > 1)
            next = afterLast;
        QList<int> reexpand;
        // Remembers the expanded nodes before dropping their children, since afterwards they no
        // longer count as expanded.
        auto unRestore = [&](int element) {
            if (window.IsExpanded(element))
                reexpand << element;
            window.UnRestore(element);
        };
        // On a node, the target itself receives the children; above or below it, its parent does.
        // The root has no parent to drop.
        if (mode == dmOnNode)
            unRestore(target);
        else if (target != 1)
            unRestore(db->GetParent(target));
        // Settled once before the loop, because each move in it uses the same target and mode.
        if (mode == dmBelow)
            db->ChangeNodeDropTarget(target, mode);
        for (int i = 1; i <= queue.Size; ++i) {
            const int element = queue.GetItem(i);
            // Read before the move; afterwards GetParent gives the new parent, and the counts
            // above the old place would not be updated.
            const int oldParent = db->GetParent(element);
            db->MoveHElement(element, target, mode);
            window.UpdateTitleChain(oldParent);
            window.UpdateTitleChain(target);
            unRestore(oldParent);
        }
        DraggedElement = 0;
        // Expanding reads the children anew and so shows them in their new places.
        for (int element : reexpand)
            window.ExpandNode(element);
        window.Restore(target);
        if (otherExpanded)
            other->ExpandNode(target);
        window.MakeVisible(target, true);
        if (TAncestors *ancestors = AncestorsWindow())
            ancestors->RefreshAncestors();
        // The focus moves on only to an element other than the root that still exists and has a
        // node in this window; otherwise it stays on the target.
        if (next > 1 && !db->IsDeleted(next) && window.FindElementNode(next))
            window.SetFocusElement(next, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move tree element queue"), e);
    }
}

// Moves one element and brings both windows up to date. Each window first stores in its own fields
// what was expanded and visible around the source and the target, then the element is moved in the
// database, and then each window is restored from its own notes.
void TContents::MoveElement(int source, int target, TDropMode mode)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        QList<TContents *> windows{this};
        if (TContents *other = FSecond ? FMain.data() : FOther.data())
            windows << other;
        for (TContents *w : windows) {
            // 0 means that the target is the root and has no parent; the tests below take such a
            // missing parent as expanded.
            w->DestParent = target == 1 ? 0 : db->GetParent(target);
            bool goToParent = false;
            // Also fills SourceParent, which the lines below and the restoring loop depend on, so
            // it must run before the move.
            w->SourceSuccessor = db->GetDeleteSuccessor(source, w->SourceParent, goToParent);
            w->DestExpanded = w->IsExpanded(target);
            w->DestVisible = w->IsVisible(target);
            w->DestParentExpanded = w->DestParent == 0 || w->IsExpanded(w->DestParent);
            w->SourceParentExpanded = w->SourceParent == 0 || w->IsExpanded(w->SourceParent);
        }
        UnRestore(SourceParent);
        if (mode == dmOnNode)
            UnRestore(target);
        else if (target != 1)
            UnRestore(db->GetParent(target));
        db->MoveHElement(source, target, mode);
        for (TContents *w : windows) {
            // Only the tree where the last drag began goes on to the source's old neighbour; the
            // other window keeps its place.
            const bool dropSource = DropSourceTree == w->Tree();
            // Placed above the target, the source becomes its sibling, so the state of the
            // target's parent decides whether it is shown. In the other modes the target's own
            // state decides.
            if (mode == dmAbove) {
                if (w->DestParentExpanded) {
                    w->MakeVisible(target, true);
                    w->MakeVisible(source, true);
                }
                if (w->SourceParentExpanded)
                    w->ExpandNode(w->SourceParent);
                if (w->IsVisible(w->SourceParent))
                    w->RefreshBranch(w->SourceParent);
                if (dropSource)
                    w->MakeVisible(w->SourceSuccessor, true);
            } else {
                if (w->SourceParentExpanded)
                    w->ExpandNode(w->SourceParent);
                else if (w->IsVisible(w->SourceParent))
                    w->RefreshBranch(w->SourceParent);
                if (w->DestExpanded)
                    w->MakeVisible(source, true);
                if (w->DestVisible)
                    w->MakeVisible(target, true);
                if (dropSource)
                    w->MakeVisible(w->SourceSuccessor, true);
                if (w->IsVisible(target))
                    w->RefreshBranch(target);
            }
            w->UpdateTitleChain(w->SourceParent);
            w->UpdateTitleChain(source);
        }
        // The ancestors window needs a refresh only when the element on display is the one whose
        // parents changed.
        if (source == Services().ElementWindow().TheElement())
            if (TAncestors *ancestors = AncestorsWindow())
                ancestors->RefreshAncestors();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error moving a tree node"), e);
    }
}

namespace {

// The hook of a concept, its record checked first; 0 without a concept
// registry.
int checkedConceptHook(TDatabase *db, int conceptNo)
{
    TConceptRegistry *registry = db->ConceptRegistryExt();
    if (!registry)
        return 0;
    // GetConcept works on a copy, so CheckConcept below gets the number the caller asked for.
    int position = conceptNo;
    TConcept record = registry->GetConcept(position);
    db->CheckConcept(conceptNo, record);
    return record.Hook;
}

} // namespace

// Makes the element a child of the concept's hook and then assigns it to the concept group. The
// hook is checked and uncommitted repetition work is carried out before anything moves. The
// successor goes into the history, and it has to be found before the move, while the element still
// has its old neighbours.
void TContents::MoveElementToConcept(int element, int conceptNo)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        if (!db->ConceptRegistryExt())
            return;
        const int hook = checkedConceptHook(db, conceptNo);
        Services().ElementWindow().ExecuteUncommittedRepetition();
        int parent = 0;
        bool goToParent = false;
        const int successor = db->GetDeleteSuccessor(element, parent, goToParent);
        if (db->HistoryQueue)
            db->HistoryQueue->AddElement(successor);
        MoveElement(element, hook, dmOnNode);
        db->SetConceptGroup(element, conceptNo);
        if (goToParent)
            post(StartupWindows().ElWind.data(), WM_QV_CHILDREMOVED, 0, parent);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move element to a concept group"), e);
    }
}

void TContents::MoveElementToConceptGroup(int conceptNo)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        if (!db->ConceptRegistryExt())
            return;
        // Goes through MoveSelection, so several branches can be moved at once and the focus
        // follows the rules of MoveQueue.
        MoveSelection(checkedConceptHook(db, conceptNo), dmOnNode);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move element to a concept group"), e);
    }
}

// ---- Link mode ----

void TContents::SetUpLink(TCallerType callerType, QObject *caller, int oldLink, uint8_t callerCompNo,
                          int callerElementNo)
{
    BringToFront(true);
    ContentsLinkRecord.LinkStatus = lsPending;
    ContentsLinkRecord.CallerType = callerType;
    ContentsLinkRecord.Caller = caller;
    ContentsLinkRecord.CallerElementNo = callerElementNo;
    ContentsLinkRecord.CallerCompNo = callerCompNo;
    ContentsLinkRecord.OldLink = oldLink;
    // The enabled state of this action doubles as the sign that a request is pending: Enter and
    // double click test the button to choose between accepting and viewing.
    AcceptBtn->defaultAction()->setEnabled(true);
    // The selection is copied now, because the user will select other nodes while picking the
    // destination. It must also precede the MakeVisible call below, which clears the selection.
    if (callerType == lsContentsMove)
        ContentsLinkRecord.SelectionQueue = GetSelection(true);
    if (oldLink != 0)
        MakeVisible(oldLink, true);
}

// Ends link mode and tells whether there was anything to end; Escape relies on the answer to
// decide whether to hide the window. It resets everything if either the button or the status is
// still on.
bool TContents::CloseContentsLink()
{
    if (!AcceptBtn->isEnabled() && ContentsLinkRecord.LinkStatus == lsInactive)
        return false;
    ContentsLinkRecord.LinkStatus = lsInactive;
    AcceptBtn->defaultAction()->setEnabled(false);
    FInsertBefore = false;
    FTree->viewport()->unsetCursor();
    ContentsLinkRecord.SelectionQueue.reset();
    return true;
}

// Called at mouse moves and key presses, so FInsertBefore holds the modifiers of the latest one.
// Only an lsElementMove request uses it, though the cursor changes for every kind.
void TContents::UpdateLinkCursor(Qt::KeyboardModifiers modifiers)
{
    if (ContentsLinkRecord.LinkStatus != lsPending)
        return;
    FInsertBefore = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    FTree->viewport()->setCursor(FInsertBefore ? Qt::UpArrowCursor : Qt::DragLinkCursor);
}

// Carries out the pending request with the focused element as its answer. A missing request or a
// destroyed caller is reported and disables the button. An exception that reaches the outer
// handler skips CloseContentsLink, so the request stays pending and another element can be picked.
void TContents::AcceptClick()
{
    if (ContentsLinkRecord.LinkStatus == lsInactive) {
        AcceptBtn->defaultAction()->setEnabled(false);
        ErrorMsg(QStringLiteral("LinkStatus=lsInactive at TContents.LinkClick"));
        return;
    }
    if (!ContentsLinkRecord.Caller) {
        AcceptBtn->defaultAction()->setEnabled(false);
        ErrorMsg(QStringLiteral("Caller=nil at TContents.LinkClick"));
        return;
    }
    try {
        // A copy, so that changes to the window's record while the request is handled do not
        // affect it. It also shares ownership of the selection queue, which therefore outlives a
        // reset in CloseContentsLink.
        const TContentsLinkRecord request = ContentsLinkRecord;
        const int E = CurrentElementNo();
        switch (request.CallerType) {
        case lsContentsMove: {
            auto *caller = qobject_cast<TContents *>(request.Caller.data());
            // The window that asked gets its nodes and focus updated, even when the destination
            // was picked in the other one.
            if (request.SelectionQueue)
                MoveQueue(caller ? *caller : *this, *request.SelectionQueue, E, dmOnNode);
            break;
        }
        case lsElementMove:
            MoveElement(request.CallerElementNo, E, FInsertBefore ? dmAbove : dmOnNode);
            break;
        case lsHTMLText: {
            const int shown = Services().ElementWindow().TheElement();
            // The link goes into a component of the element that asked. If the element window has
            // moved on, the same component number would refer to another element's text, so
            // nothing is inserted and the request is closed.
            if (shown != request.CallerElementNo) {
                ErrorMsg(QStringLiteral("The element has changed:\r\nExpected: ") + ElementText(request.CallerElementNo)
                         + QStringLiteral("\r\nFound:    ") + ElementText(shown));
                break;
            }
            try {
                Services().ElementWindow().BringToFront();
                Services().ElementWindow().InsertLink(request.CallerCompNo, ElementLinkText(E));
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot set a new text hyperlink"), e);
            }
            break;
        }
        default:
            // A type without a handler yields an empty function; nothing is done and the request
            // is closed as usual.
            if (auto handler = linkHandlers().value(int(request.CallerType)))
                handler(*this, request, E);
            break;
        }
        CloseContentsLink();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot link to a content element"), e);
    }
}

void TContents::MoveCommandClick()
{
    const int current = CurrentElementNo();
    // The root cannot be moved, and 0 is no element.
    if (current <= 1)
        return;
    QObject *elWind = StartupWindows().ElWind.data();
    // AcceptClick rejects a request without a caller, so this window stands in when there is no
    // element window.
    SetUpLink(lsElementMove, elWind ? elWind : this, 0, 0, current);
    // Shows the link cursor at once instead of at the next mouse move.
    FTree->viewport()->setCursor(Qt::DragLinkCursor);
}

// ---- Copy, paste, duplicate ----

namespace {

// The element window shows element (when it shows another one).
void displayInElementWindow(int element)
{
    TElementWindowServices &w = Services().ElementWindow();
    if (w.TheElement() != element)
        w.NewElement(element);
}

} // namespace

void TContents::CopyClick()
{
    // During a rename, copying means the marked text of the title. The ancestor test makes sure
    // that the focused line editor is in this window, and the return keeps the element from being
    // copied even when no such editor is found.
    if (FTree->Editing()) {
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && isAncestorOf(editor))
            editor->copy();
        return;
    }
    const int current = CurrentElementNo();
    if (current == 0)
        return;
    displayInElementWindow(current);
    Services().ElementWindow().CopyElementSource();
}

bool TContents::CanPaste() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && IsElementText(clipboard->text());
}

// Adds an empty topic under the focused element, displays it and lets the element window fill it
// from the clipboard. The node was made before the paste, so its caption is replaced afterwards
// with the element window's caption.
void TContents::PasteClick()
{
    if (FTree->Editing())
        return;
    const int added = AddChild(-1, CurrentElementNo(), etTopic);
    if (added == 0)
        return;
    TElementWindowServices &w = Services().ElementWindow();
    w.NewElement(added);
    Services().ElementWindow().PasteElementFromClipboard();
    if (TContentsNode *node = FindElementNode(added)) {
        node->Data.Caption = w.WindowCaption();
        FModel->NodeChanged(node);
    }
}

void TContents::DuplicateClick()
{
    const int current = CurrentElementNo();
    if (current == 0)
        return;
    displayInElementWindow(current);
    Services().ElementWindow().MIDuplicateClick();
    BringToFront(true);
    FTree->setFocus();
    // After duplicating, the element window's current element is taken as the copy and focused
    // here.
    SetFocusElement(Services().ElementWindow().TheElement(), true);
}

void TContents::EditFirstClick(QChar key)
{
    const int current = CurrentElementNo();
    if (current == 0)
        return;
    displayInElementWindow(current);
    Services().ElementWindow().BringToFront();
    Services().ElementWindow().EditFirst(key);
}

// ---- Keyboard and mouse ----

bool TContents::TreeKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Runs before the key is handled so that accepting sees the modifiers of this very press:
    // Shift+Enter on a pending element move inserts before the target, plain Enter makes a child
    // of it.
    UpdateLinkCursor(modifiers);
    const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier,
               alt = modifiers & Qt::AltModifier;
    TDatabase *db = OpenCollection();
    switch (key) {
    case Qt::Key_Delete:
        DeleteClick();
        return true;
    case Qt::Key_Insert:
        if (ctrl && !shift)
            CopyClick();
        else if (shift && !ctrl)
            PasteClick();
        else if (!ctrl && !shift)
            InsertClick();
        else
            return false;
        return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (ctrl || shift)
            return false;
        TContentsNode *node = FModel->FirstNode();
        // Walks the visible nodes to the last one, so children of collapsed nodes are passed over.
        if (key == Qt::Key_End)
            for (TContentsNode *n = node; n; n = FModel->NextVisible(n))
                node = n;
        if (node) {
            focusNode(node, true);
            FTree->scrollTo(FModel->IndexOf(node));
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Tested ahead of the pending request, so Ctrl+Alt+Enter collapses even in link mode.
        if (ctrl && alt) {
            CollapseClick();
            return true;
        }
        if (AcceptBtn->isEnabled()) {
            AcceptClick();
            return true;
        }
        const int current = CurrentElementNo();
        if (db && db->HasChildren(current)) {
            TContentsNode *node = focusedNode();
            if (node) {
                // The children must be built before the node is expanded, as they are read only on
                // demand.
                RestoreNode(node);
                FModel->SetExpanded(node, !node->Expanded);
            }
        } else {
            ViewElement(Services().ElementWindow().TheElement() == current);
        }
        return true;
    }
    case Qt::Key_Up:
        if (!ctrl)
            return false;
        ParentClick();
        return true;
    case Qt::Key_Down:
        if (!ctrl)
            return false;
        FirstChildClick();
        return true;
    case Qt::Key_F2:
        // Left to the view, whose edit-key trigger starts the rename.
        return false;
    case Qt::Key_F3:
        if (!SearchStr.isEmpty())
            FindText(SearchStr);
        return true;
    case Qt::Key_C:
        if (!ctrl || shift || alt)
            return false;
        CopyClick();
        return true;
    case Qt::Key_V:
        // Checked before the paste, which would otherwise take Ctrl+Shift+V as well.
        if (ctrl && shift) {
            MoveCommandClick();
            return true;
        }
        if (!ctrl || alt)
            return false;
        PasteClick();
        return true;
    case Qt::Key_D:
        if (!alt || ctrl || shift)
            return false;
        DuplicateClick();
        return true;
    case Qt::Key_E:
    case Qt::Key_Q:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier))
            return false;
        EditFirstClick(key == Qt::Key_E ? u'E' : u'Q');
        return true;
    case Qt::Key_A:
        // Kept from the tree's keyboard search.
        return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    case Qt::Key_Escape:
        // With a request pending, the first Escape only cancels it; the next one hides the window.
        if (!CloseContentsLink())
            hide();
        return true;
    default:
        return false;
    }
}

// Makes the same choice as Enter on a childless node: a pending request is accepted, otherwise the
// element is viewed.
void TContents::TreeDoubleClick()
{
    if (AcceptBtn->isEnabled())
        AcceptClick();
    else
        ViewElement(false);
}
