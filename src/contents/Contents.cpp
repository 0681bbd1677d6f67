/*
 * Shows the collection's element hierarchy as a tree and turns the user's commands into calls on
 * the database, the element window and the branch operations. A node's children are read only when
 * it is first expanded or when a path through it is needed; until then an empty placeholder child
 * gives it an expand button. The service methods forward to the main window, which registers
 * itself in its constructor, and fall back to a default when there is none. The main window can
 * own one second window on the same collection and passes updates on to it.
 */
#include "contents/Contents.h"

#include "contents/FindDialog.h"
#include "contents/concepts/ConceptMap.h"
#include "contents/search/ReplaceDlg.h"

#include "contents/Ancestors.h"
#include "contents/BranchOperations.h"
#include "contents/ContentsServices.h"
#include "contents/TargetChooser.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "memory/history/RepHistoryForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/EventHold.h"
#include "platform/widgets/ScreenPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

// 0 stands for topics and any other value for items, as the type boxes and the Add tooltip read
// it. The value is shared by the tree windows, not kept per window.
int DefaultAddType = 0;
bool ChildrenWarningOff = false;

namespace {

// Set by the constructor of a window that is not a second one. The pointer turns null by itself
// when that window is destroyed, which is why the service methods test it on each call.
QPointer<TContents> TheMainContents;
// The knowledge-tree window that opened the find dialog last.
QPointer<TContents> SearchingTree;


// The contents and element-record files, open while it lives.
class TTreeFiles {
public:
    explicit TTreeFiles(TDatabase &db) : FDb(db)
    {
        FDb.OpenContentsFile(FContents);
        FDb.OpenItemInfoFile(FInfo);
    }
    // Closes in the reverse order of opening, also when an exception leaves the scope. Each close
    // call is handed the flag that went with its own open call.
    ~TTreeFiles()
    {
        FDb.CloseItemInfoFile(FInfo);
        FDb.CloseContentsFile(FContents);
    }
    // A copy would run the close calls a second time for a single opening.
    TTreeFiles(const TTreeFiles &) = delete;
    TTreeFiles &operator=(const TTreeFiles &) = delete;

private:
    TDatabase &FDb;
    bool FContents = false, FInfo = false;
};

// Wait cursor for the length of a scope. Qt keeps override cursors on a stack, so nested scopes,
// such as RestoreNode running under MakeVisible, each push and pop their own. The cast skips the
// cursor when the application object is no QApplication; the destructor makes the same test, so
// the calls stay paired.
class THourglass {
public:
    THourglass()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~THourglass()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};

// Fetches the element's record on each call, so RestoreNode, which calls it once per child, does
// so with the record file held open by TTreeFiles.
uint8_t iconOf(TDatabase &db, int element)
{
    TItemInfo info;
    db.GetItemInfo(element, info);
    return NodeIconFor(info.EType, info.EStatus);
}

} // namespace

// ---- The knowledge-tree and ancestors windows of the contents services ----

void TContentsWindowServices::InitTree()
{
    if (TContents *w = MainContentsWindow())
        w->InitTree();
}

void TContentsWindowServices::NewTree()
{
    if (TContents *w = MainContentsWindow())
        w->NewTree();
}

void TContentsWindowServices::SetAccessMode()
{
    if (TContents *w = MainContentsWindow())
        w->SetAccessMode();
}

void TContentsWindowServices::CloseSecondContents()
{
    if (TContents *w = MainContentsWindow())
        w->CloseSecondContents();
}

void TContentsWindowServices::UnRestore(int element)
{
    if (TContents *w = MainContentsWindow())
        w->UnRestore(element);
}

void TContentsWindowServices::ExpandNode(int element)
{
    if (TContents *w = MainContentsWindow())
        w->ExpandNode(element);
}

void TContentsWindowServices::MakeVisible(int element, bool clearSelection)
{
    if (TContents *w = MainContentsWindow())
        w->MakeVisible(element, clearSelection);
}

bool TContentsWindowServices::DeleteCurrentElement(bool ask)
{
    TContents *w = MainContentsWindow();
    return w && w->DeleteCurrentElement(ask);
}

void TContentsWindowServices::UpdateIcon(int element)
{
    if (TContents *w = MainContentsWindow())
        w->UpdateIcon(element, true);
}

void TContentsWindowServices::AddMissingNode(int element)
{
    if (TContents *w = MainContentsWindow())
        w->AddMissingNode(element, true);
}

void TContentsWindowServices::UpdateTitle(int element, const QString &title)
{
    if (TContents *w = MainContentsWindow())
        w->UpdateContentsTitles(element, title);
}

void TContentsWindowServices::RefreshAncestors()
{
    if (TAncestors *a = AncestorsWindow())
        a->RefreshAncestors();
}

// AncestorsFollowElement switches this update off; ShowAncestorsWindow does not look at it and
// also brings a minimised window back.
void TContentsWindowServices::ShowAncestors(int element, bool focus)
{
    if (TAncestors *a = AncestorsWindow(); a && AncestorsFollowElement)
        a->ShowAncestors(element, focus);
}

void TContentsWindowServices::ShowAncestorsWindow(int element)
{
    if (TAncestors *a = AncestorsWindow()) {
        a->showNormal();
        a->ShowAncestors(element, true);
    }
}

void TContentsWindowServices::ClearAncestors()
{
    if (TAncestors *a = AncestorsWindow())
        a->ClearAncestors();
}

// Without a tree window the answer is element 1, the root, the same value the window itself gives
// when nothing can be focused.
int TContentsWindowServices::CurrentElementNo() const
{
    TContents *w = MainContentsWindow();
    return w ? w->CurrentElementNo() : 1;
}

void TContentsWindowServices::MoveElementToConcept(int element, int conceptNo)
{
    if (TContents *w = MainContentsWindow())
        w->MoveElementToConcept(element, conceptNo);
}

QString TContentsWindowServices::ChooseTransferTarget()
{
    return ::ChooseTransferTarget();
}

int TContentsWindowServices::AddChild(int catNo, int parent, uint8_t type)
{
    if (TContents *w = MainContentsWindow())
        return w->AddChild(catNo, parent, TElementType(type));
    // With no tree window the element is still created, straight in the collection, and no node
    // has to be shown.
    return AddChildToCollection(catNo, parent, type);
}

void TContentsWindowServices::BranchOperation(int root, const QString &operation)
{
    TContents *w = MainContentsWindow();
    if (!w)
        return;
    // The branch commands take a window and no element number, so the root has to be the focused
    // node before they run. An operation other than the two words below only moves the focus and
    // sets the process target.
    w->MakeVisible(root, true);
    SetContentsProcessing(*w);
    if (operation == QLatin1String("learn"))
        LearnBranch(*w, lmSubset);
    else if (operation == QLatin1String("postpone"))
        PostponeBranch(*w, false);
}

void TContentsWindowServices::CollapseRoot()
{
    if (TContents *w = MainContentsWindow())
        w->CollapseNode(1);
}

QFont TContentsWindowServices::TreeFont() const
{
    TContents *w = MainContentsWindow();
    return w ? w->TreeFont() : QFont();
}

void TContentsWindowServices::SetTreeFont(const QFont &font)
{
    if (TContents *w = MainContentsWindow())
        w->SetTreeFont(font);
}

bool TContentsWindowServices::Synch() const
{
    TContents *w = MainContentsWindow();
    return w && w->SynchOn();
}

void TContentsWindowServices::SetSynch(bool on)
{
    if (TContents *w = MainContentsWindow())
        w->SetSynch(on);
}

bool TContentsWindowServices::AutoScroll() const
{
    TContents *w = MainContentsWindow();
    return w && w->AutoScrollOn();
}

void TContentsWindowServices::SetAutoScroll(bool on)
{
    if (TContents *w = MainContentsWindow())
        w->SetAutoScroll(on);
}

bool TContentsWindowServices::Sorted() const
{
    TContents *w = MainContentsWindow();
    return w && w->SortedOn();
}

void TContentsWindowServices::SetSorted(bool on)
{
    if (TContents *w = MainContentsWindow())
        w->SetSorted(on);
}

void TContentsWindowServices::FindNextInWindow(int mode)
{
    if (mode == SearchComponent || mode == SearchHTML)
        Services().ElementWindow().TextSearchDlgFind();
    else if (mode == ContentSearch) {
        // The search goes on in the tree that opened the find dialog last. That pointer turns null
        // when its window is destroyed, for instance a closed second tree, and the main tree then
        // takes over.
        if (TContents *w = SearchingTree ? SearchingTree.data() : MainContentsWindow())
            w->FindText(SearchOptions.SearchStr);
    }
}

QString TContentsWindowServices::SaveCurrentBranch()
{
    TContents *w = MainContentsWindow();
    return w ? ::SaveCurrentBranch(*w, false) : QString();
}

void TContentsWindowServices::SetUpLink(int status, QObject *caller, int oldTarget, int compNo, int element)
{
    if (TContents *w = MainContentsWindow())
        w->SetUpLink(TCallerType(status), caller, oldTarget, uint8_t(compNo), element);
}

TContents *MainContentsWindow()
{
    return TheMainContents.data();
}

// With an element window present the tree first moves to the element shown there; a shown element
// of 0 leaves the focus alone. The inner return ends the function even when there is no tree
// window. The last lines serve the case without an element window or with a service of another
// class.
void OpenContentsWindow()
{
    if (Services().ElementWindow().Exists()) {
        // The element window shows the tree on its element and keeps the
        // layouts.
        if (auto *elWind = dynamic_cast<TElementWindowServices *>(&Services().ElementWindow())) {
            if (TContents *w = MainContentsWindow()) {
                if (elWind->TheElement() != 0)
                    w->MakeVisible(elWind->TheElement(), true);
                w->BringToFront(true);
            }
            return;
        }
    }
    if (TContents *w = MainContentsWindow())
        w->BringToFront(true);
}

// The Topics/Items box of the bottom bar. Every place that shows the command
// gets a box of its own: the bar, and the bar's overflow menu while the box
// does not fit there; a choice in any of them sets the type of new elements.
class TTypeBoxAction : public QWidgetAction {
public:
    TTypeBoxAction(QObject *parent, std::function<void()> chosen)
        : QWidgetAction(parent), FChosen(std::move(chosen))
    {
    }
    // Every box shows the type of new elements.
    void ShowType()
    {
        for (QWidget *widget : createdWidgets())
            if (auto *box = qobject_cast<QComboBox *>(widget)) {
                // Without the blocker, setting the index would run the box's handler as if the
                // user had chosen, and that handler comes back here through typeComboChange.
                const QSignalBlocker quiet(box);
                box->setCurrentIndex(DefaultAddType == 0 ? 0 : 1);
            }
    }

protected:
    // Qt calls this for each bar or menu that shows the action, so several boxes can exist at
    // once; ShowType reaches them through createdWidgets.
    QWidget *createWidget(QWidget *parent) override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("TypeCombo"));
        box->addItems({QStringLiteral("Topics"), QStringLiteral("Items")});
        box->setCurrentIndex(DefaultAddType == 0 ? 0 : 1);
        // Connected only after the box is filled. Adding the first entry to an empty box selects
        // index 0 and emits the signal, so with DefaultAddType at 1 an earlier connection would
        // reset it to 0 as soon as the overflow menu built its box.
        connect(box, &QComboBox::currentIndexChanged, this, [this](int index) {
            DefaultAddType = index == 0 ? 0 : 1;
            FChosen();
        });
        return box;
    }

private:
    std::function<void()> FChosen;
};

// ---- Creation ----

TContents::TContents(bool second, TContents *main)
    : QWidget(nullptr, Qt::Window), FModel(new TContentsModel(this)), FSelection(new QItemSelectionModel(FModel, this)),
      FTree(nullptr), FScrollTimer(new QTimer(this)), FMain(main), FSecond(second)
{
    setObjectName(second ? QStringLiteral("Contents2") : QStringLiteral("Contents"));
    setWindowTitle(QStringLiteral("Contents"));
    // Must come before the connections and typeComboChange below, which use FTree, FTypeBox and
    // AddBtn; FTree is still null until then.
    createControls();
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
    FScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    connect(FScrollTimer, &QTimer::timeout, this, &TContents::ScrollTimerTimer);
    // The model asks for a change of expansion and the view carries it out; the view's own
    // signals, handled below, then write the result to the node. The comparison leaves a node
    // alone that already stands as requested.
    connect(FModel, &TContentsModel::ExpansionRequested, FTree, [this](const QModelIndex &index, bool expanded) {
        if (FTree->isExpanded(index) != expanded)
            FTree->setExpanded(index, expanded);
    });
    // This is where opening a node loads its children. RestoreNode returns at once for a node
    // already restored, so closing and opening a branch again reads nothing from the collection.
    connect(FTree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        TContentsNode *node = FModel->NodeOf(index);
        if (!node)
            return;
        node->Expanded = true;
        RestoreNode(node);
    });
    connect(FTree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (TContentsNode *node = FModel->NodeOf(index))
            node->Expanded = false;
    });
    connect(FModel, &TContentsModel::CaptionEdited, this, &TContents::NodeCaptionEdited);
    // Each change of the current node comes through here, whether made by the user or by code.
    // Code that moves the focus without wanting the element window to follow sets FQuiet around
    // the move.
    connect(FSelection, &QItemSelectionModel::currentChanged, this, [this] { SynchronizeElement(); });
    CloseContentsLink();
    typeComboChange();
    if (!second)
        TheMainContents = this;
}

// Both windows are created without a parent widget, so Qt's ownership does not cover the second
// one and the main window deletes it here. A second window never has an FOther of its own, because
// SplitWithContentsClick returns early for it.
TContents::~TContents()
{
    if (FOther)
        delete FOther.data();
    // The comparison keeps a window from clearing the pointer after another one has registered
    // itself.
    if (!FSecond && TheMainContents == this)
        TheMainContents = nullptr;
}

void TContents::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each command of the bars is an action: the bar shows it as a button of
    // the command's name, and in its overflow menu when it does not fit.
    auto button = [this](QToolBar *bar, const char *name, const QString &text, auto slot) {
        auto *action = new QAction(text, bar);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        bar->addAction(action);
        // The bar makes the button for the action and keeps it in line with the action's state.
        // Code that shows, checks or enables a command should therefore change the button's
        // defaultAction(), as SetAccessMode and event do; the overflow menu then follows as well.
        auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto bar = [this](const char *name) {
        auto *b = new QToolBar(this);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    TopBar = bar("TopBar");
    SplitWithElement = button(TopBar, "SplitWithElement", QStringLiteral("Beside element"),
                              [this] { SplitWithElementClick(); });
    SplitWithContents = button(TopBar, "SplitWithContents", QStringLiteral("Two trees"),
                               [this] { SplitWithContentsClick(); });
    FindButton = button(TopBar, "FindButton", QStringLiteral("Find"), [this] { SearchBranch(*this); });
    RootBtn = button(TopBar, "RootBtn", QStringLiteral("Root"), [this] { SetRootClick(*this); });
    InfoButton = button(TopBar, "InfoButton", QStringLiteral("Info"), [this] { InfoButtonClick(); });
    // A checkable action has already changed its state when triggered arrives, so SynchOn() is the
    // new state. Switching on closes the contents link and brings the element window to the
    // focused element at once; switching off needs no further step.
    Synch = button(TopBar, "Synch", QStringLiteral("Synchronize"), [this] {
        if (SynchOn()) {
            CloseContentsLink();
            const int current = CurrentElementNo();
            if (current != 0)
                Services().ElementWindow().NewElement(current);
        }
    });
    Synch->defaultAction()->setCheckable(true);
    Synch->defaultAction()->setChecked(true);
    SelectTheElement = button(TopBar, "SelectTheElement", QStringLiteral("Show element"),
                              [this] { SelectTheElementClick(); });
    layout->addWidget(TopBar);

    FTree = new TContentsTree(this);
    FTree->setModel(FModel);
    // Has to follow setModel, which gives the view a new selection model. In the other order
    // FSelection would be replaced, and the current node would change without its currentChanged
    // handler running.
    FTree->setSelectionModel(FSelection);
    layout->addWidget(FTree, 1);

    BottomBar = bar("BottomBar");
    LearnBtn = button(BottomBar, "Learn", QStringLiteral("Learn"), [this] { LearnBranch(*this, lmSubset); });
    // The process menu acts on the global process target, so this window is made the target before
    // the menu opens; otherwise a command could act on a browser or tree chosen earlier.
    // ProcessMenu is created later, in createMenu, and is read only at the click.
    ProcessBtn = button(BottomBar, "ProcessBtn", QStringLiteral("Process"), [this] {
        SetContentsProcessing(*this);
        ProcessMenu->popup(QCursor::pos() - QPoint(15, 15));
    });
    PostponeBtn = button(BottomBar, "PostponeBtn", QStringLiteral("Postpone"), [this] {
        SetContentsProcessing(*this);
        PostponeBranch(*this, false);
    });
    SaveBtn = button(BottomBar, "SaveBtn", QStringLiteral("Save"), [this] { SaveTreeReport(*this); });
    HookButton = button(TopBar, "HookButton", QStringLiteral("Hook"), [this] { SetHookClick(*this); });
    AddBtn = button(BottomBar, "Add", QStringLiteral("Add"), [this] { AddClick(); });
    InsertBtn = button(BottomBar, "Insert", QStringLiteral("Insert"), [this] { InsertClick(); });
    AcceptBtn = button(BottomBar, "Accept", QStringLiteral("Accept"), [this] { AcceptClick(); });
    ViewBtn = button(BottomBar, "View", QStringLiteral("View"), [this] { ViewElement(true); });
    DeleteBtn = button(BottomBar, "Delete", QStringLiteral("Delete"), [this] { DeleteClick(); });
    FTypeBox = new TTypeBoxAction(BottomBar, [this] { typeComboChange(); });
    FTypeBox->setObjectName(QStringLiteral("TypeCombo"));
    BottomBar->addAction(FTypeBox);
    // Only the bar's own box. Boxes made for the overflow menu are reached through FTypeBox, so
    // the shown type should be changed with ShowType and not through this pointer.
    TypeCombo = qobject_cast<QComboBox *>(BottomBar->widgetForAction(FTypeBox));
    layout->addWidget(BottomBar);
    // Never so narrow that the branches' titles and the bars' first buttons
    // are cut to nothing (the standard place asks for less).
    setMinimumWidth(320);
    resize(360, 600);
    // Comes last because it connects the context-menu signal of FTree.
    createMenu();
}

void TContents::createMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds a command to a menu, and with a shortcut also to the window itself. The popup menu is
    // hidden most of the time, and a key works only through a widget in whose context the action
    // is installed. The context confines the key to this window and its children, so two trees can
    // use the same keys.
    auto item = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &keys, auto slot) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *newMenu = PopupMenu1->addMenu(QStringLiteral("New"));
    newMenu->setObjectName(QStringLiteral("MINew"));
    item(newMenu, "MIAddChild", QStringLiteral("Add child"), {}, [this] { AddClick(); });
    item(newMenu, "MINewItem", QStringLiteral("Item"), {}, [this] { NewTypedChildClick(etItem); });
    item(newMenu, "MINewTopic", QStringLiteral("Topic"), {}, [this] { NewTypedChildClick(etTopic); });
    item(newMenu, "MIInsertSibling", QStringLiteral("Insert sibling"), {}, [this] { InsertClick(); });
    item(newMenu, "MINewFolder", QStringLiteral("Folder"), {}, [this] { NewFolderClick(); });
    item(PopupMenu1, "MIRename", QStringLiteral("Rename"), QKeySequence(Qt::Key_F2),
         [this] { FTree->edit(FSelection->currentIndex()); });
    // The text after the tab is only shown in the shortcut column. No key sequence is passed, so
    // this action does not itself react to Ctrl+C; the same holds for the paste and duplicate
    // entries.
    item(PopupMenu1, "MICopy", QStringLiteral("Copy\tCtrl+C"), {}, [this] { CopyClick(); });
    QAction *paste = item(PopupMenu1, "MIPaste", QStringLiteral("Paste\tCtrl+V"), {}, [this] { PasteClick(); });
    // Whether pasting is possible can change between two openings, so it is asked each time the
    // menu is about to show.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this, paste] { paste->setEnabled(CanPaste()); });
    item(PopupMenu1, "MIDuplicate", QStringLiteral("Duplicate\tAlt+D"), {}, [this] { DuplicateClick(); });
    item(PopupMenu1, "MIMove", QStringLiteral("Move"), {}, [this] { MoveCommandClick(); });
    item(PopupMenu1, "MIDelete", QStringLiteral("Delete"), {}, [this] { DeleteClick(); });
    PopupMenu1->addSeparator();
    item(PopupMenu1, "MIParent", QStringLiteral("Parent"), {}, [this] { ParentClick(); });
    item(PopupMenu1, "MIFirstChild", QStringLiteral("First child"), {}, [this] { FirstChildClick(); });
    item(PopupMenu1, "MICollapse", QStringLiteral("Collapse"), {}, [this] { CollapseClick(); });
    item(PopupMenu1, "MIInfo", QStringLiteral("Info"), {}, [this] { InfoButtonClick(); });
    item(PopupMenu1, "MISecondContents", QStringLiteral("Two trees"), {}, [this] { SplitWithContentsClick(); });
    // The empty handler is enough: a checkable action keeps its own state, which AutoScrollOn
    // reads and SetAutoScroll writes.
    MIAutoScroll = item(PopupMenu1, "MIAutoScroll", QStringLiteral("Auto-scroll"), {}, [] {});
    MIAutoScroll->setCheckable(true);
    item(PopupMenu1, "MIFont", QStringLiteral("Font"), {}, [this] { FontClick(); });
    item(PopupMenu1, "MIClose", QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { close(); });
    PopupMenu1->addSeparator();
    item(PopupMenu1, "MILearn", QStringLiteral("Learn"), QKeySequence(Qt::CTRL | Qt::Key_L),
         [this] { LearnBranch(*this, lmSubset); });
    item(PopupMenu1, "MIReviewAll", QStringLiteral("Review all"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
         [this] { LearnBranch(*this, lmForceSubset); });
    QMenu *viewMenu = PopupMenu1->addMenu(QStringLiteral("View"));
    viewMenu->setObjectName(QStringLiteral("MIView"));
    item(viewMenu, "MIViewBranch", QStringLiteral("Branch"), {}, [this] { BrowseCurrentNode(*this, false); });
    item(viewMenu, "MIViewChildren", QStringLiteral("Children"), {}, [this] { BrowseCurrentNode(*this, true); });
    item(viewMenu, "MIViewDescendants", QStringLiteral("Descendants"), QKeySequence(Qt::CTRL | Qt::Key_Space),
         [this] { BrowseSelection(*this, true); });
    item(viewMenu, "MIViewSelection", QStringLiteral("Selection"), {}, [this] { BrowseSelection(*this, false); });
    QMenu *searchMenu = PopupMenu1->addMenu(QStringLiteral("Search"));
    searchMenu->setObjectName(QStringLiteral("MISearch"));
    item(searchMenu, "MIFind", QStringLiteral("Find"), {}, [this] { FindClick(); });
    item(searchMenu, "MIFindNext", QStringLiteral("Find next"), QKeySequence(Qt::Key_F3), [this] { FindNextClick(); });
    item(searchMenu, "MISearchBranch", QStringLiteral("Search branch"), QKeySequence(Qt::CTRL | Qt::Key_F),
         [this] { SearchBranch(*this); });
    item(viewMenu, "MIViewMap", QStringLiteral("Map"), {}, [this] { ShowConceptMap(CurrentElementNo(), mtContent); });
    item(PopupMenu1, "MIDismiss", QStringLiteral("Dismiss"), QKeySequence(Qt::CTRL | Qt::Key_D),
         [this] { DismissClick(*this); });
    QMenu *exportMenu = PopupMenu1->addMenu(QStringLiteral("Export"));
    exportMenu->setObjectName(QStringLiteral("MIExport"));
    item(exportMenu, "MITransferElements", QStringLiteral("Transfer elements"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), [this] { TransferBranchClick(*this); });
    item(exportMenu, "MIExportDocument", QStringLiteral("Document"), {}, [this] {
        SetContentsProcessing(*this);
        SubsetOperation(noExportDocument);
    });
    // The doubled ampersand shows as a single one; alone it would mark the next letter as a menu
    // mnemonic.
    item(exportMenu, "MIExportQA", QStringLiteral("Q&&A text file"), {}, [this] {
        SetContentsProcessing(*this);
        SubsetOperation(noExportQA);
    });
    item(exportMenu, "MIExportXML", QStringLiteral("XML"), QKeySequence(Qt::Key_F8), [this] { ExportBranchAsXML(*this); });
    item(exportMenu, "MIExportHTML", QStringLiteral("HTML"), {},
         [this] { Services().Exchange().ShowHTMLExport(CurrentElementNo()); });
    item(exportMenu, "MIExportSourceCode", QStringLiteral("Source code"), {},
         [this] { Services().MainWindow().ExportNodeAsText(CurrentElementNo()); });
    item(exportMenu, "MIExportSubset", QStringLiteral("Subset"), {}, [this] { ExportBranchSubset(*this); });
    item(exportMenu, "MIExportLearningData", QStringLiteral("Learning data"), {},
         [this] { Services().Exchange().ExportElementsAsText(CurrentElementNo()); });
    QMenu *conceptMenu = PopupMenu1->addMenu(QStringLiteral("Concept"));
    conceptMenu->setObjectName(QStringLiteral("MIConcept"));
    item(conceptMenu, "MICreateConcept", QStringLiteral("Create"), QKeySequence(Qt::CTRL | Qt::Key_K),
         [this] { ConvertToConcept(*this, CurrentElementNo()); });
    item(conceptMenu, "MISetRoot", QStringLiteral("Set root"), {}, [this] { SetRootClick(*this); });
    item(conceptMenu, "MISetHook", QStringLiteral("Set hook"), {}, [this] { SetHookClick(*this); });
    QMenu *toolsMenu = PopupMenu1->addMenu(QStringLiteral("Tools"));
    toolsMenu->setObjectName(QStringLiteral("MITools"));
    // Regroup and Arrange call the same function and differ in its last argument, which says
    // whether the structure of the children is kept. Both refuse element 1, the root of the tree.
    item(toolsMenu, "MIRegroup", QStringLiteral("Regroup in folders"), {}, [this] {
        if (CurrentElementNo() == 1)
            ErrorMsg(QStringLiteral("Cannot regroup the root concept"));
        else
            ArrangeFolders(*this, CurrentElementNo(), true);
    });
    item(toolsMenu, "MIArrange", QStringLiteral("Arrange in folders"), {}, [this] {
        if (CurrentElementNo() == 1)
            ErrorMsg(QStringLiteral("Cannot re-organize the root concept"));
        else
            ArrangeFolders(*this, CurrentElementNo(), false);
    });
    item(toolsMenu, "MIRandomTest", QStringLiteral("Random test"), QKeySequence(Qt::Key_F11),
         [this] { TestCurrentNode(*this); });
    item(PopupMenu1, "MIProcessBranch", QStringLiteral("Process branch"), {}, [this] {
        SetContentsProcessing(*this);
        ProcessMenu->popup(QCursor::pos() - QPoint(15, 15));
    });
    item(PopupMenu1, "MICountBurden", QStringLiteral("Count Burden"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
         [this] {
             SetContentsProcessing(*this);
             SubsetOperation(noStatistics);
         })
        ->setVisible(false);
    // Commands the element window carries out on the focused element.
    const auto onCurrent = [this](auto command) {
        // The element window is first moved to the focused node's element, because the commands
        // passed in take no element number and work on what that window shows. This move happens
        // even when synchronisation is off.
        return [this, command] {
            Services().ElementWindow().NewElement(CurrentElementNo());
            command(Services().ElementWindow());
        };
    };
    item(PopupMenu1, "MIPriority", QStringLiteral("Priority"), QKeySequence(Qt::ALT | Qt::Key_P),
         onCurrent([](TElementWindowServices &w) { w.EditPriority(); }))
        ->setVisible(false);
    item(PopupMenu1, "MIExecuteRepetition", QStringLiteral("Execute repetition"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), onCurrent([](TElementWindowServices &w) { w.ForceAndResume(); }))
        ->setVisible(false);
    item(PopupMenu1, "MIDone", QStringLiteral("Done"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
         [] { ElementWindowDone(); })
        ->setVisible(false);
    item(PopupMenu1, "MIRepetitionHistory", QStringLiteral("Repetition History"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), [] { ShowRepetitionHistory(); });
    item(PopupMenu1, "MIShowAncestors", QStringLiteral("Show Ancestors"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X),
         [] { Services().ElementWindow().ShowPath(); });
    item(PopupMenu1, "MIElParams", QStringLiteral("El Params"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
         onCurrent([](TElementWindowServices &w) { w.EditElementParameters(); }))
        ->setVisible(false);
    item(PopupMenu1, "MIGoTo", QStringLiteral("Go to"), QKeySequence(Qt::CTRL | Qt::Key_G),
         [] { Services().MainWindow().GoToElement(); });
    item(PopupMenu1, "MILinkMember", QStringLiteral("Link member"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
         [] { Services().ElementWindow().MILinkMemberClick(); });
    item(PopupMenu1, "MIWebImport", QStringLiteral("Web import"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
         [] { Services().Exchange().ShowWebImportDialog(0); });
    ProcessMenu = CreateProcessMenu(this);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, hence the mapping through the viewport and not
    // the tree. SetAccessMode clears FAutoPopup for the simplified interface, which silences the
    // right click while the menu's shortcuts stay installed.
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (FAutoPopup)
            PopupMenu1->popup(FTree->viewport()->mapToGlobal(pos));
    });
}

// Brings this window's boxes and the Add tooltip in line with DefaultAddType. The constructor
// calls it once, and each box calls it after a choice, so a choice in the overflow menu also shows
// in the bar.
void TContents::typeComboChange()
{
    FTypeBox->ShowType();
    AddBtn->defaultAction()->setToolTip(DefaultAddType == 0 ? QStringLiteral("Add topic") : QStringLiteral("Add item"));
}

TContents *TContents::OtherContents() const
{
    return FOther.data();
}

// From the second window the result can be null, so callers test it before use.
TContents *TContents::MainContents()
{
    return FSecond ? FMain.data() : this;
}

// OnPost gets every message, including one without a receiver. The posting itself is skipped for a
// null receiver, so callers can pass a window pointer that may be empty.
void TContents::post(QObject *receiver, int number, qintptr wParam, qintptr lParam)
{
    if (OnPost)
        OnPost(receiver, number, wParam, lParam);
    if (receiver)
        PostWindowMessage(receiver, number, wParam, lParam);
}

// ---- Nodes ----

TContentsNode *TContents::focusedNode() const
{
    return FModel->NodeOf(FSelection->currentIndex());
}

// Drops the selected rows but keeps the current index, so focusedNode still answers afterwards;
// MakeVisible and SetFocusElement rely on that order. The former value of FQuiet is put back, not
// false, so a call made inside a quiet stretch does not end it.
void TContents::clearSelectionQuietly()
{
    const bool quiet = FQuiet;
    FQuiet = true;
    FSelection->clearSelection();
    FQuiet = quiet;
}

// Making the node current sets off SynchronizeElement unless FQuiet is set. Without clearSelection
// the node joins the rows already selected, which keeps a multiple selection alive while the focus
// moves.
void TContents::focusNode(TContentsNode *node, bool clearSelection)
{
    if (!node)
        return;
    const QModelIndex index = FModel->IndexOf(node);
    FSelection->setCurrentIndex(index, clearSelection ? QItemSelectionModel::ClearAndSelect
                                                      : QItemSelectionModel::Select | QItemSelectionModel::Current);
}

// Not a plain getter: when no node is current it focuses the first one, quietly, so that the
// element window does not follow. An empty tree, a placeholder with number 0 and an exception all
// give 1, so the result is never 0.
int TContents::CurrentElementNo()
{
    try {
        TContentsNode *node = focusedNode();
        if (!node) {
            node = FModel->FirstNode();
            if (!node)
                return 1;
            const bool quiet = FQuiet;
            FQuiet = true;
            focusNode(node, false);
            FQuiet = quiet;
        }
        return node->Data.ElementNo == 0 ? 1 : node->Data.ElementNo;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get the current Contents selection"), e);
        return 1;
    }
}

// Unlike CurrentElementNo this changes nothing and hands out a placeholder's number as it is; only
// a null node and the invisible root are turned into 1.
int TContents::NodeToElementNo(const TContentsNode *node) const
{
    if (!node || node == FModel->Root())
        return 1;
    return node->Data.ElementNo;
}

// Searches the nodes built so far. Null therefore does not mean that the element is missing from
// the collection, only that its branch has not been loaded here. Element 1 is taken to be the
// first node without a search. For other elements the tree is walked node by node.
TContentsNode *TContents::FindElementNode(int element)
{
    try {
        if (element == 1)
            return FModel->FirstNode();
        return FModel->FindInOrder([element](const TContentsNode *n) { return n->Data.ElementNo == element; });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for element in the tree"), e);
        return nullptr;
    }
}

// Falls back on MakeVisible, which loads and expands the path to the element. A call for an
// element not yet built therefore moves the focus and opens branches; callers that only want to
// look should use FindElementNode. The result can still be null, for a deleted element for
// instance.
TContentsNode *TContents::ElementNoToNode(int element)
{
    try {
        if (TContentsNode *node = FindElementNode(element))
            return node;
        return MakeVisible(element, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error locating element in the tree"), e);
        return FModel->FirstNode();
    }
}

void TContents::setNodeData(TContentsNode *node, int element, bool restored, const QString &caption)
{
    node->Data.ElementNo = element;
    node->Data.Restored = restored;
    node->Data.Caption = caption;
    // The height is stored per node from the tree's font of this moment, so a later font change
    // does not reach nodes already built; ChangeContentsFont rebuilds the tree for that reason.
    node->Height = NodeHeight(FTree->font());
    if (TDatabase *db = OpenCollection(); db && element > 0)
        node->Data.Icon = iconOf(*db, element);
    FModel->NodeChanged(node);
}

// Builds a node's children from the collection and returns true only when it did so. False can
// mean that there was nothing to do, since a null node and one already restored also return it, or
// that there was no collection or an error.
bool TContents::RestoreNode(TContentsNode *node)
{
    if (!node || node->Data.Restored)
        return false;
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    THourglass hourglass;
    try {
        TTreeFiles files(*db);
        // Clears the placeholder, or the leftovers of an attempt that failed, before the real
        // children go in.
        FModel->DeleteChildren(node);
        // The children are walked along their sibling links and counted in
        // 32 bits, so that every child gets its node (the collection's 16-bit
        // children count stops at 65,535); a damaged chain stops the walk
        // after as many steps as the tree has nodes.
        TQueue children(QString(), InMemory);
        // Runs in step with the queue: the queue counts from 1 and the vector from 0, so the
        // record of item 3 is nodes[2]. Keeping the records spares a second read for the totals
        // and first children below.
        std::vector<THElement> nodes;
        const int limit = db->GetHierarchySize();
        for (int child = db->ReadHElement(node->Data.ElementNo).FirstChild; child > 0 && children.Size < limit;) {
            const THElement h = db->ReadHElement(child);
            children.Add(child, NotUnique);
            nodes.push_back(h);
            child = h.NextSibling;
        }
        QStringList titles;
        db->GetTitles(children, titles);
        const int height = NodeHeight(FTree->font());
        std::vector<TNodeData> data;
        std::vector<bool> hasChildren;
        data.reserve(size_t(children.Size));
        hasChildren.reserve(size_t(children.Size));
        for (int i = 1; i <= children.Size; ++i) {
            const int child = children.GetItem(i);
            const THElement &h = nodes[size_t(i) - 1];
            TNodeData d;
            d.ElementNo = child;
            // A title list shorter than the children must not be read past its end: with 5
            // children and 4 titles the fifth gets an empty title, and its total is still passed
            // on.
            d.Caption = NodeCaption(i <= titles.size() ? titles[i - 1] : QString(), h.Total);
            d.Icon = iconOf(*db, child);
            // A leaf has nothing to load, so it counts as restored from the start and RestoreNode
            // returns for it without opening any file.
            d.Restored = h.FirstChild == 0;
            data.push_back(d);
            hasChildren.push_back(h.FirstChild != 0);
        }
        FModel->AddChildren(node, data);
        for (int i = 0; i < int(node->Children.size()); ++i) {
            TContentsNode *n = node->Children[size_t(i)].get();
            // The flags in hasChildren are applied by position, so node i must carry queue item i
            // + 1. At the first difference the loop reports it and stops; the nodes from there on
            // get neither a height nor a placeholder.
            if (i >= children.Size || n->Data.ElementNo != children.GetItem(i + 1)) {
                ErrorMsg(QStringLiteral("Tree structure and tree data differ!"));
                break;
            }
            n->Height = height;
            // The placeholder makes the view offer an expand button for a child whose own children
            // have not been read. It goes away when that child is restored.
            if (hasChildren[size_t(i)])
                FModel->AddChild(n, TNodeData());
        }
        // Set only when the children are in place. After an exception the flag stays false, so the
        // next expansion tries again.
        node->Data.Restored = true;
        ++FBuilds;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot recreate Contents node ") + node->Data.Caption, e);
        return false;
    }
}

// The return value speaks for this window only. The second window is brought along when it has not
// loaded the element yet; it has no other window of its own, so the call goes no further.
bool TContents::Restore(int element)
{
    const bool built = RestoreNode(ElementNoToNode(element));
    if (TContents *other = OtherContents()) {
        if (!other->IsElementRestored(element))
            other->Restore(element);
    }
    return built;
}

void TContents::UnRestore(int element)
{
    UnRestoreNode(element, true);
}

void TContents::UnRestoreOnePanel(int element)
{
    UnRestoreNode(element, false);
}

// Puts a branch back to its unread state, so the next expansion shows what the collection then
// holds. An element that has lost its last child gets no placeholder and so no expand button.
// Works from either window: the other one is called with false, which keeps the two from calling
// each other without end.
void TContents::UnRestoreNode(int element, bool bothPanels)
{
    try {
        TDatabase *db = OpenCollection();
        if (!db)
            return;
        if (TContentsNode *node = FindElementNode(element)) {
            FModel->DeleteChildren(node);
            setNodeData(node, element, false, node->Data.Caption);
            if (db->HasChildren(element))
                FModel->AddChild(node, TNodeData());
            FModel->SetExpanded(node, false);
        }
        TContents *other = FSecond ? FMain.data() : FOther.data();
        if (bothPanels && other && other->FindElementNode(element))
            other->UnRestoreNode(element, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot unrestore ") + ElementText(element), e);
    }
}

bool TContents::IsElementRestored(int element)
{
    TContentsNode *node = FindElementNode(element);
    return node && node->Data.Restored;
}

// Visible here means that every ancestor below the invisible root is expanded; the row may still
// be scrolled out of sight. An element whose node was never built counts as not visible.
bool TContents::IsVisible(int element)
{
    TContentsNode *node = FindElementNode(element);
    if (!node)
        return false;
    for (TContentsNode *p = node->Parent; p && p != FModel->Root(); p = p->Parent)
        if (!p->Expanded)
            return false;
    return true;
}

bool TContents::IsExpanded(int element)
{
    TContentsNode *node = FindElementNode(element);
    return node && node->Expanded && IsVisible(element);
}

// The children are loaded before the expansion so that the view has rows to show. An element whose
// node was never built is left alone; MakeVisible is the call that builds the path to one.
void TContents::ExpandNode(int element)
{
    if (TContentsNode *node = FindElementNode(element)) {
        RestoreNode(node);
        FModel->SetExpanded(node, true);
    }
}

void TContents::CollapseNode(int element)
{
    if (TContentsNode *node = FindElementNode(element))
        FModel->SetExpanded(node, false);
}

void TContents::NewTree()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    TTreeFiles files(*db);
    FModel->DeleteChildren(FModel->Root());
    TContentsNode *root = FModel->AddChild(FModel->Root(), TNodeData());
    QString title = db->GetTitle(1);
    // A root titled with a single dash takes the collection's name. The name is also stored, so
    // building a tree can write to the collection.
    if (title == QStringLiteral("-")) {
        title = db->DatabaseName;
        db->SetTitle(1, title);
    }
    // Marked as not restored on purpose, as RestoreNode would otherwise return without reading the
    // first level.
    setNodeData(root, 1, false, title);
    RestoreNode(root);
    FModel->SetExpanded(root, true);
}

void TContents::InitTree()
{
    try {
        SetCaption();
        NewTree();
        // Milliseconds a dragged item has to rest on a closed node before the tree opens it.
        FTree->setAutoExpandDelay(3000);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot initialize contents tree"), e);
    }
}

void TContents::SetCaption()
{
    QString caption = Services().MainWindow().IsSimplified() ? QStringLiteral("Knowledge tree")
                                                             : QStringLiteral("Contents");
    if (FSecond)
        caption += QStringLiteral(" II");
    // Done before the file name is added, so that an ampersand in the file name is kept.
    caption.remove(QLatin1Char('&'));
    if (TDatabase *db = OpenCollection())
        caption += QStringLiteral(": ") + db->KNOFileName();
    setWindowTitle(caption);
}

// One step of MakeVisible's way down: loads and opens the node, then looks among its direct
// children. Null, after a message, means that the path given by the collection does not agree with
// the children just listed for the node.
TContentsNode *TContents::expandToChild(TContentsNode *node, int child)
{
    if (!node) {
        ErrorMsg(QStringLiteral("Parent branch is nil at expanding Contents"));
        return nullptr;
    }
    RestoreNode(node);
    FModel->SetExpanded(node, true);
    for (const auto &c : node->Children)
        if (c->Data.ElementNo == child)
            return c.get();
    ErrorMsg(QStringLiteral("Cannot find child element\r\nChild: ") + ElementText(child) + QStringLiteral("\r\nParent: ")
             + node->Data.Caption);
    return nullptr;
}

// Loads and opens every branch on the way to an element and focuses its node. When the element is
// already current the short way through SetFocusElement suffices; its node exists, so that call
// does not lead back here.
TContentsNode *TContents::MakeVisible(int element, bool clearSelection)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return nullptr;
    if (clearSelection)
        clearSelectionQuietly();
    TContentsNode *current = focusedNode();
    if (current && current->Data.ElementNo == element)
        return SetFocusElement(element, clearSelection);
    if (db->IsDeleted(element)) {
        ErrorMsg(QStringLiteral("Cannot display deleted element #") + QString::number(element));
        return nullptr;
    }
    TContentsNode *node = FModel->FirstNode();
    THourglass hourglass;
    try {
        TTreeFiles files(*db);
        TQueue path(QString(), InMemory);
        db->GetPathList(element, path);
        // The path list starts with the element at item 1 and ends with the root at item Size. The
        // walk begins at the root's node, so it starts one item below: a Size of 4 visits items 3,
        // 2 and 1, each sought among the children of the node before. For the root itself, Size 1,
        // the loop does not run.
        for (int position = path.Size - 1; position >= 1 && node; --position) {
            TContentsNode *next = expandToChild(node, path.GetItem(position));
            if (!next) {
                ErrorMsg(QStringLiteral("Parent=nil at MakeVisible changed to Parent:=Root\r\nElementNo=")
                         + QString::number(element) + QStringLiteral("\r\nPathlist.Size=")
                         + QString::number(path.Size) + QStringLiteral("\r\nPosition=") + QString::number(position));
                node = FModel->FirstNode();
                break;
            }
            node = next;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Contents display error at ") + ElementText(element), e);
    }
    // Reached after a failed walk too. The focus then goes to the root when a child was not found,
    // or to the last node reached when an exception broke the walk, so the node returned need not
    // be the element asked for.
    focusNode(node, clearSelection);
    if (node)
        FTree->scrollTo(FModel->IndexOf(node));
    return node;
}

TContentsNode *TContents::SetFocusElement(int element, bool clearSelection)
{
    TContentsNode *node = ElementNoToNode(element);
    if (!node)
        return nullptr;
    FTree->scrollTo(FModel->IndexOf(node));
    if (clearSelection)
        clearSelectionQuietly();
    focusNode(node, clearSelection);
    return node;
}

// The second window is updated first, with false so that the request stops there. Only the main
// window has an FOther, so a call made on the second window changes that window alone.
void TContents::UpdateIcon(int element, bool withTheOther)
{
    if (withTheOther && FOther)
        FOther->UpdateIcon(element, false);
    TDatabase *db = OpenCollection();
    // The node stays null without an open collection, so the dereference of db further down is
    // reached only when there is one.
    TContentsNode *node = db ? FindElementNode(element) : nullptr;
    if (!node)
        return;
    node->Data.Icon = iconOf(*db, element);
    FModel->NodeChanged(node);
}

void TContents::AddMissingNode(int element, bool withTheOther)
{
    if (withTheOther && FOther)
        FOther->AddMissingNode(element, false);
    TDatabase *db = OpenCollection();
    // The root is left out because it has no parent whose children could be built again; NewTree
    // makes its node.
    if (!db || element <= 1 || !db->CorrectElement(element))
        return;
    try {
        const int parent = db->GetParent(element);
        TContentsNode *holder = FindElementNode(parent);
        if (holder && !FindElementNode(element)) {
            // The parent's children are built again (a parent shown as a leaf
            // gets its expand button); the focus stays where it was.
            const int focused = focusedNode() ? focusedNode()->Data.ElementNo : 0;
            // Rebuilding the parent removes nodes and can move the current index. Without the
            // quiet scope the element window would jump to whichever node became current in
            // between.
            const TValueScope<bool> quiet(FQuiet, true);
            // A parent whose children were never read needs no work, since its next expansion
            // finds the new child. A former leaf counts as restored, so it goes through
            // UnRestoreOnePanel and gains its placeholder there. One panel is enough, as the other
            // window was handled at the top.
            if (holder->Data.Restored) {
                const bool expanded = holder->Expanded;
                UnRestoreOnePanel(parent);
                if (expanded)
                    ExpandNode(parent);
            }
            // The nodes below the parent are new objects after the rebuild, so the focus is looked
            // up again by element number. It stays as it is when the number has no node any more.
            if (TContentsNode *node = focused ? FindElementNode(focused) : nullptr; node && node != focusedNode())
                focusNode(node, false);
        }
        // Whoever built the element's node (the command that made it shows it
        // itself, an extract say), the captions above it count it now.
        UpdateTitleChain(parent);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating contents tree node"), e);
    }
}

// Can be called on either window; the work always starts at the main one, so both trees get the
// title.
void TContents::UpdateContentsTitles(int element, const QString &title)
{
    TContents *main = MainContents();
    if (!main)
        return;
    main->SetNodeTitle(element, title);
    if (main->FOther)
        main->FOther->SetNodeTitle(element, title);
}

void TContents::SetNodeTitle(int element, const QString &title)
{
    try {
        TContentsNode *node = FindElementNode(element);
        if (!node)
            return;
        TDatabase *db = OpenCollection();
        // An empty title means that the stored one is to be read. The text is shown as given,
        // without the count of descendants that UpdateTitleChain puts on.
        node->Data.Caption = title.isEmpty() && db ? db->GetTitle(element) : title;
        FModel->NodeChanged(node);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update Contents element title"), e);
    }
}

// Refreshes the captions of the element and of its ancestors, since adding one element changes the
// count on each of them. Elements without a node are passed over; their captions are made from
// current data when RestoreNode builds them.
void TContents::UpdateTitleChain(int element)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        TQueue path(QString(), InMemory);
        db->GetPathList(element, path);
        for (int i = 1; i <= path.Size; ++i) {
            const int e = path.GetItem(i);
            TContentsNode *node = FindElementNode(e);
            // A node renamed in place keeps the bare title in its editor; it
            // gets its count when the editing ends. Only a caption that
            // changes is drawn again.
            if (!node || (FTree->Editing() && FModel->IndexOf(node) == FSelection->currentIndex()))
                continue;
            const QString caption = NodeCaption(db->GetTitle(e), db->GetDescendantCount(e));
            if (node->Data.Caption != caption) {
                node->Data.Caption = caption;
                FModel->NodeChanged(node);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update title chain"), e);
    }
}

// With resolve set, an element is left out when any of its ancestors is selected too, so a branch
// is not processed twice: with 5 and its grandchild 9 selected the queue holds only 5. Without it
// both are listed. The queue is never null; after an error it holds what was collected so far.
std::unique_ptr<TQueue> TContents::GetSelection(bool resolve)
{
    auto queue = std::make_unique<TQueue>(QString(), InMemory);
    try {
        QList<TContentsNode *> selected;
        // The predicate returns false for each node so that the search never stops and visits the
        // whole tree; the elements are thus collected in tree order and not in the order of
        // selection. Placeholders, which have number 0, are skipped.
        FModel->FindInOrder([&](TContentsNode *n) {
            if (n->Data.ElementNo != 0 && FSelection->isSelected(FModel->IndexOf(n)))
                selected << n;
            return false;
        });
        for (TContentsNode *n : selected) {
            if (resolve) {
                bool inside = false;
                for (TContentsNode *p = n->Parent; p && p != FModel->Root() && !inside; p = p->Parent)
                    inside = selected.contains(p);
                if (inside)
                    continue;
            }
            if (!queue->InQueue(n->Data.ElementNo))
                queue->Add(n->Data.ElementNo, Unique);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create selection queue"), e);
    }
    return queue;
}

// Element 0 asks for the successor of the focused node. The answer is 1 when there is no such
// node, no next one, or only a placeholder.
int TContents::NextVisibleElement(int element)
{
    TContentsNode *node = element == 0 ? focusedNode() : FindElementNode(element);
    if (!node)
        return 1;
    TContentsNode *next = FModel->NextVisible(node);
    return next && next->Data.ElementNo != 0 ? next->Data.ElementNo : 1;
}

// ---- Commands ----

void TContents::BringToFront(bool restore)
{
    // While this is set, neither the WindowDeactivate branch of event nor SynchronizeElement
    // reacts, so raising the window does not close a pending link or change the element shown.
    PettyDeactivation = true;
    if (restore && isMinimized())
        showNormal();
    if (restore)
        show();
    raise();
    activateWindow();
    PettyDeactivation = false;
}

void TContents::ViewElement(bool switchToElement)
{
    TElementWindowServices &elWind = Services().ElementWindow();
    if (switchToElement)
        elWind.BringToFront();
    // Sent as a message through post, so the code also runs when there is no element window and
    // OnPost still learns of the request.
    post(StartupWindows().ElWind.data(), WM_QV_GOTOELEMENT, 0, CurrentElementNo());
}

void TContents::FindClick()
{
    // FindNextInWindow continues in the tree remembered here, so with two trees open the search
    // stays in the one it was started from.
    SearchingTree = this;
    ShowFindDialog(ContentSearch, rtText, 0);
}

void TContents::FindNextClick()
{
    // Nothing was searched for in this window yet, so the dialog asks for the text first.
    if (SearchStr.isEmpty())
        FindClick();
    else
        FindText(SearchStr);
}

void TContents::FindText(const QString &text)
{
    SearchStr = text;
    try {
        THourglass hourglass;
        TContentsNode *start = focusedNode();
        clearSelectionQuietly();
        // Starts at the node after the focused one, so that repeating a search moves on to the
        // next match instead of finding the same node again. A result of 0 from FindTextInString
        // means no match. The selection was cleared before, but the current index remains and
        // start stays valid.
        for (TContentsNode *n = FModel->NextVisible(start); n; n = FModel->NextVisible(n)) {
            if (FindTextInString(text, n->Data.Caption, 0) != 0) {
                focusNode(n, true);
                FTree->scrollTo(FModel->IndexOf(n));
                CloseFindDialog();
                FTree->setFocus();
                return;
            }
        }
        InfoMsg(QStringLiteral("Text not found\r\n\"") + text + QLatin1Char('"'));
        FTree->setFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching contents for ") + text, e);
    }
}

QString TContents::InfoText()
{
    TDatabase *db = OpenCollection();
    const int element = CurrentElementNo();
    return db ? ElementInfoText(element, db->ReadHElement(element)) : QString();
}

void TContents::InfoButtonClick()
{
    InfoMsg(InfoText());
    FTree->setFocus();
}

void TContents::ParentClick()
{
    TDatabase *db = OpenCollection();
    const int current = CurrentElementNo();
    if (db && current != 1)
        MakeVisible(db->GetParent(current), true);
}

void TContents::FirstChildClick()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    const int current = CurrentElementNo();
    int next = db->GetFirstChild(current);
    // A leaf has no first child, so the command goes on to the next element instead. Without one,
    // 0 or less, it returns to the root.
    if (!db->HasChildren(current))
        next = db->GetNextElement(current);
    MakeVisible(next > 0 ? next : 1, true);
}

// On the root the command toggles between open and closed. On any other node it closes the parent,
// which hides the node itself, so the focus moves up to the parent.
void TContents::CollapseClick()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    const int current = CurrentElementNo();
    if (current == 1) {
        if (TContentsNode *root = FModel->FirstNode())
            FModel->SetExpanded(root, !root->Expanded);
        return;
    }
    const int parent = db->GetParent(current);
    CollapseNode(parent);
    SetFocusElement(parent, true);
}

void TContents::SetTreeFont(const QFont &font)
{
    FTree->setFont(font);
    // The list of ancestors follows the font of the main tree only; setting it for the second tree
    // must not change it.
    if (TAncestors *a = AncestorsWindow(); a && !FSecond)
        a->SetListFont(font);
}

QFont TContents::TreeFont() const
{
    return FTree->font();
}

// The nodes keep the height they were built with, so the whole tree is built again. The current
// element is read first, because InitTree throws away the node that holds the focus.
void TContents::ChangeContentsFont(const QFont &font)
{
    SetTreeFont(font);
    const int current = CurrentElementNo();
    InitTree();
    MakeVisible(current, false);
}

void TContents::FontClick()
{
    TDatabase *db = OpenCollection();
    const QString defaults = QStringLiteral("Defaults"), prefix = QStringLiteral("Contents Font");
    // Colour and character set stay as stored.
    TFont stored = FontFromQFont(TreeFont());
    // The stored font is read over the present one and then serves as the base of the conversion
    // below, so that values a QFont does not carry survive the dialog.
    if (db && db->INIFile)
        ReadFontFromIni(*db->INIFile, stored, defaults, stored, prefix);
    TFont font = FontFromQFont(TreeFont(), stored);
    if (ChooseFont(font))
        ChangeContentsFont(FontToQFont(font));
    if (db && db->INIFile)
        WriteFontToIni(*db->INIFile, font, defaults, prefix);
}

void TContents::SetAccessMode()
{
    try {
        CloseSecondContents();
        // Level 0 hides both bars, level 1 shows the bottom bar without the type box and Accept,
        // and from 2 on everything appears. The values are set on this window alone, and the
        // second tree has been closed before.
        const int level = int(QuorvalenLevel());
        // A control of a bar is shown and hidden through its action.
        FTypeBox->setVisible(level > 1);
        FindButton->defaultAction()->setVisible(level > 1);
        TopBar->setVisible(level > 1);
        AcceptBtn->defaultAction()->setVisible(level > 1);
        BottomBar->setVisible(level > 0);
        FAutoPopup = !Services().MainWindow().IsSimplified();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting access mode for the contents window"), e);
    }
}

void TContents::SplitWithContentsClick()
{
    if (FSecond)
        return;
    show();
    if (!FOther) {
        FOther = new TContents(true, this);
        FOther->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    FOther->FTypeBox->setVisible(false);
    // Leaves a maximised or minimised state first, so that the geometry set below is the one the
    // window really takes.
    showNormal();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const TSplitGeometry g = SplitWithContentsGeometry(work);
    setGeometry(g.Main);
    FOther->setGeometry(g.Second);
    FOther->InitTree();
    // The second tree can neither split again nor place itself beside the element window; the
    // early return at the top backs this up for other callers such as the menu.
    FOther->SplitWithContents->defaultAction()->setEnabled(false);
    FOther->SplitWithElement->defaultAction()->setEnabled(false);
    FOther->SetTreeFont(TreeFont());
    FOther->MakeVisible(CurrentElementNo(), false);
    FOther->show();
    FOther->BringToFront(true);
    PushLayoutName(QStringLiteral("Double Contents"));
}

void TContents::SplitWithElementClick()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int half = work.width() / 2;
    QWidget *elWind = StartupWindows().ElWind.data();
    QWidget *dataWind = StartupWindows().ElDataWind.data();
    QWidget *statBar = StartupWindows().StatBar.data();
    const int available = work.height() - (statBar && statBar->isVisible() ? statBar->height() : 0);
    // Read before the tree is resized, because resizeEvent calls PlaceElementWindows, which can
    // change the element window's height. On a work area of 1920 by 1040 with a status bar of 30,
    // the tree gets 960 by 1010; an element window 700 high leaves 310 below it for the data
    // window.
    const int eh = elWind ? elWind->height() : available / 2;
    showNormal();
    setGeometry(work.left(), work.top(), half, available);
    if (dataWind) {
        dataWind->setGeometry(work.left() + half, work.top() + eh, half, available - eh);
        dataWind->show();
        dataWind->raise();
    }
    if (elWind) {
        elWind->showNormal();
        elWind->setGeometry(work.left() + half, work.top(), half, eh);
        elWind->raise();
    }
    BringToFront(true);
    SetSynch(true);
    PushLayoutName(QStringLiteral("Contents"));
    SaveLayout(QStringLiteral("Contents"), false);
}

void TContents::CloseSecondContents()
{
    try {
        if (FSecond) {
            // The second window does not remove itself: it asks the main window by message, and
            // the removal then happens outside the second window's own event handling.
            post(FMain.data(), WM_QV_CLOSECONTENTS, 0, 0);
            return;
        }
        if (FOther) {
            TContents *other = FOther.data();
            // Cleared before the window is hidden, because hide runs hideEvent, which calls this
            // method again on the main window as long as FOther is set. deleteLater leaves the
            // object alive until the handlers now running on it have returned.
            FOther = nullptr;
            other->deleteLater();
            other->hide();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing secondary contents window"), e);
    }
}

// Keeps the second tree beside the main one when the main one moves or changes size. Called on the
// second window it returns at once, so its own move events do not start a loop.
void TContents::placeSecondWindow()
{
    if (FSecond || !FOther)
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    FOther->setGeometry(SecondContentsBeside(geometry(), work));
}

void TContents::PlaceElementWindows()
{
    try {
        QWidget *elWind = StartupWindows().ElWind.data();
        QWidget *dataWind = StartupWindows().ElDataWind.data();
        if (!elWind)
            return;
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        QRect element = WindowFrameRect(elWind);
        QRect data = dataWind ? WindowFrameRect(dataWind) : QRect();
        // The two rectangles go in as the present places of the windows and are read back after
        // the call as the new ones; false means that nothing is to be moved. They include the
        // window frames, so they are read and set with the frame functions. A missing data window
        // is passed as null.
        if (!ElementWindowsBesideTree(WindowFrameRect(this), isVisible() && !isMinimized(), FSecond || FOther, work,
                                      &element, dataWind ? &data : nullptr))
            return;
        SetFrameRect(elWind, element);
        if (dataWind)
            SetFrameRect(dataWind, data);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error resizing contents window"), e);
    }
}

// The handler behind each change of the current node. The element window follows only while this
// window is active, synchronisation is on and the node stands for an element. An enabled Accept
// button means that a pending link waits for its target here, and choosing one must not change the
// element shown.
void TContents::SynchronizeElement()
{
    if (FQuiet || PettyDeactivation || !OpenCollection())
        return;
    const int current = focusedNode() ? focusedNode()->Data.ElementNo : 0;
    if (current != 0 && isActiveWindow() && SynchOn() && !AcceptBtn->isEnabled())
        Services().ElementWindow().NewElement(current);
}

// Covers the click on a node that is already current, which emits no currentChanged and so never
// reaches SynchronizeElement. True is returned only when the element window was sent to another
// element than the one it showed.
bool TContents::ClickShowsElement(const TContentsNode *node)
{
    if (!node || !OpenCollection() || !SynchOn() || AcceptBtn->isEnabled())
        return false;
    const int element = node->Data.ElementNo;
    const int shown = Services().ElementWindow().TheElement();
    if (element == 0 || shown == 0 || element == shown)
        return false;
    Services().ElementWindow().NewElement(element);
    return true;
}

void TContents::SelectTheElementClick()
{
    const int shown = Services().ElementWindow().TheElement();
    if (shown == 0)
        return;
    if (focusedNode() && focusedNode()->Data.ElementNo == shown)
        InfoMsg(QStringLiteral("Element already in focus"));
    // Runs after the message too, so a focused node that was scrolled away comes back into sight.
    MakeVisible(shown, true);
}

void TContents::PointerMoved(int y)
{
    // A running timer is left alone; restarting it at each movement would put off the first step
    // for as long as the pointer moves.
    if (AutoScrollOn() && StartsAutoScroll(y, FTree->viewport()->height()) && !FScrollTimer->isActive())
        FScrollTimer->start(AutoScrollFirstInterval);
}

void TContents::ScrollTimerTimer()
{
    // The pointer is read anew at each tick because a resting pointer sends no movements. In an
    // outer zone the list moves by one step and the timer goes on with the next interval; leaving
    // the zone stops it until PointerMoved starts it again.
    const int y = FTree->viewport()->mapFromGlobal(QCursor::pos()).y();
    FScrollZone = AutoScrollZone(y, FTree->viewport()->height());
    QScrollBar *bar = FTree->verticalScrollBar();
    switch (FScrollZone) {
    case szUpper:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        FScrollTimer->start(AutoScrollNextInterval);
        break;
    case szLower:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        FScrollTimer->start(AutoScrollNextInterval);
        break;
    case szNone:
        FScrollTimer->stop();
        break;
    }
}

bool TContents::AutoScrollOn() const
{
    return MIAutoScroll->isChecked();
}

void TContents::SetAutoScroll(bool on)
{
    MIAutoScroll->setChecked(on);
}

bool TContents::SynchOn() const
{
    return Synch->defaultAction()->isChecked();
}

void TContents::SetSynch(bool on)
{
    Synch->defaultAction()->setChecked(on);
}

// ---- Window events ----

bool TContents::event(QEvent *e)
{
    // The check comes before the cast: only event numbers in this range are treated as window
    // messages, and other events must not be read as TWindowMessage. Messages handled in the
    // switch return here; the rest go on to QWidget below.
    if (e->type() > QEvent::User && e->type() <= QEvent::User + 74) {
        auto *message = static_cast<TWindowMessage *>(e);
        switch (message->Number()) {
        case WM_QV_MOVENODES:
            MoveNodes(TDropMode(message->WParam), int(message->LParam));
            return true;
        // These five messages are the registries' answers and share one handler. LParam carries
        // the accepted member, and the number tells the handler which command it belongs to.
        case WM_QV_TEMPLATEOPERATION:
        case WM_QV_INSERTPICTURES:
        case WM_QV_SETREFERENCES:
        case WM_QV_MERGEREFERENCES:
        case WM_QV_SETCONCEPTGROUP:
            RegistryAnswer(*this, message->Number(), int(message->LParam));
            return true;
        case WM_QV_CLOSECONTENTS:
            if (FSecond)
                post(FMain.data(), WM_QV_CLOSECONTENTS, 0, 0);
            else
                CloseSecondContents();
            return true;
        default:
            break;
        }
    }
    if (e->type() == QEvent::WindowActivate) {
        Services().MainWindow().UpdateMenusMenu();
        // The link can have been set up or closed while another window was active, so Accept is
        // brought up to date at each activation.
        AcceptBtn->defaultAction()->setEnabled(ContentsLinkRecord.LinkStatus == lsPending);
        FTree->setFocus();
    } else if (e->type() == QEvent::WindowDeactivate && !PettyDeactivation) {
        // Taking the focus back to the tree ends a rename in progress before the window is left.
        if (FTree->Editing())
            FTree->setFocus();
        AcceptBtn->defaultAction()->setEnabled(false);
        // A pending link of these four callers is given up when the user leaves the tree. Links of
        // other callers stay pending, and Accept is enabled again for them at the next activation.
        switch (ContentsLinkRecord.CallerType) {
        case lsBrowserMove:
        case lsBrowserChild:
        case lsConceptRoot:
        case lsConceptHook:
            if (ContentsLinkRecord.LinkStatus == lsPending)
                CloseContentsLink();
            break;
        default:
            break;
        }
    }
    return QWidget::event(e);
}

// The two windows close differently. The second one really closes, and its hideEvent then has the
// main window remove it; the main one refuses the event and is only minimised, so the tree and its
// registration stay.
void TContents::closeEvent(QCloseEvent *e)
{
    if (FSecond) {
        QWidget::closeEvent(e);
        return;
    }
    // The main tree stays and is minimised.
    e->ignore();
    if (!isMinimized() && !isMaximized()) {
        // The tree's place, with the windows around it, is what the next
        // open of the tree takes up again.
        const QString layout = QStringLiteral("Contents");
        // The place is not saved for the two-tree layout or while a link is pending, as the tree
        // then does not stand at its usual place. A new layout is stored only below MaxLayouts,
        // whereas an existing one is always overwritten.
        if (GetLastLayoutName() != QStringLiteral("Double Contents") && ContentsLinkRecord.LinkStatus != lsPending) {
            PushLayoutName(layout);
            if (LayoutExists(layout) || LayoutCount() < MaxLayouts)
                SaveLayout(layout, false);
        }
        RestorePreviousLayout();
    }
    showMinimized();
}

void TContents::changeEvent(QEvent *e)
{
    // Minimising either window removes the second tree. From the second window the call goes to
    // the main one, which may be null.
    if (e->type() == QEvent::WindowStateChange && isMinimized())
        MainContents() ? MainContents()->CloseSecondContents() : void();
    QWidget::changeEvent(e);
}

void TContents::hideEvent(QHideEvent *e)
{
    // The test of FOther ends the chain: CloseSecondContents clears it before hiding the second
    // window, so the hideEvent that follows finds nothing left to close.
    if (TContents *main = MainContents(); main && main->FOther)
        main->CloseSecondContents();
    QWidget::hideEvent(e);
}

// The second tree is placed before the element windows, which are then arranged knowing whether
// two trees are open. moveEvent keeps the same order.
void TContents::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeSecondWindow();
    PlaceElementWindows();
}

void TContents::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    placeSecondWindow();
    PlaceElementWindows();
}
