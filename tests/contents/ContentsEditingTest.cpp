/*
 * Drives the contents window's editing on a collection of its own: adding, deleting, dropping,
 * linking, renaming, and the commands it passes to the element window. Tests add elements to Db,
 * build the tree with NewTree and set the focus with MakeVisible, since the commands start from
 * the focused element. Results are read from Db, from the tree's nodes and from what was recorded:
 * texts in Messages, posted messages in Posts, and calls in the element window's double. Answers
 * to questions must be queued in Messages before the command that asks them.
 */
#include "ContentsFixture.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/Services.h"
#include "memory/history/RepHistoryForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <functional>

TEST_F(ContentsFixture, AddingAboveTheChildrenLimitTellsButStillAdds)
{
    // The limit is compared with the children found before the add: 100 is still silent, 101
    // brings the message, and both end with one child more.
    for (int existing : {100, 101}) {
        const int parent = Add(1, QStringLiteral("Parent %1").arg(existing));
        for (int i = 0; i < existing; ++i)
            Db->AddNewElement(-1, parent, dmOnNode, etTopic);
        // Cleared after the children are made, so that only what AddChild shows is counted.
        Messages.Texts.clear();
        const int added = Window->AddChild(-1, parent, etItem);
        EXPECT_NE(added, 0);
        EXPECT_EQ(Db->ReadHElement(parent).Children, existing + 1);
        if (existing == 100)
            EXPECT_EQ(Messages.Shown(), 0);
        else
            EXPECT_EQ(Messages.Last(), QStringLiteral("Too many children (see Toolkit : Options : Quorvalen)\r\n"
                                                      "Your current children limit is: 100\r\nChildren found: 101\r\n")
                                           + Db->ElementDescription(parent));
    }
}

TEST_F(ContentsFixture, InsertAddsAtTheRootAsLastChildElseBeforeTheFocusedElement)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(1, QStringLiteral("B"));
    Window->NewTree();
    // At the root there is no place before the focused element, so the new one goes last among the
    // root's children.
    Window->MakeVisible(1, true);
    const int last = Window->InsertAtSelection(etTopic);
    EXPECT_EQ(Children(1), (QList<int>{a, b, last}));
    Window->MakeVisible(b, true);
    const int before = Window->InsertAtSelection(etTopic);
    // The new element is a sibling just before B, and takes the focus.
    EXPECT_EQ(Children(1), (QList<int>{a, before, b, last}));
    EXPECT_EQ(Window->CurrentElementNo(), before);
    // The node has to stand in the tree where the element stands in Db: index 1, between A and B.
    EXPECT_EQ(Node(1)->Children[1]->Data.ElementNo, before);
}

TEST_F(ContentsFixture, ANewChildOfAnUnbuiltNodeGetsNoNodeButTheCountGrows)
{
    const int a = Add(1, QStringLiteral("A"));
    Add(a, QStringLiteral("A1"));
    Window->NewTree();
    // A was never expanded, so its children have no nodes yet. The element is made in Db, and only
    // A's caption shows it, going from 1 to 2.
    const int added = Window->AddChild(-1, a, etTopic);
    EXPECT_EQ(Node(added), nullptr);
    EXPECT_EQ(Node(a)->Data.Caption, QStringLiteral("A (2)"));
    // Expanding builds the nodes from Db, so the child added meanwhile appears as well.
    Window->ExpandNode(a);
    EXPECT_NE(Node(added), nullptr);
}

TEST_F(ContentsFixture, DeletingAsksAccordingToTheDescendants)
{
    struct Case {
        int descendants;
        QString warning, question;
    };
    // No descendant gives one question; one or more give a warning first and then the question. A
    // single one is called "a child", and more are given as a number.
    for (const Case &c : {Case{0, QString(), QStringLiteral("Delete element?\r\n")},
                          Case{1, QStringLiteral("a child"), QStringLiteral("Delete element and a child?\r\n")},
                          Case{3, QStringLiteral("3 descendants"),
                               QStringLiteral("Delete element and 3 descendants?\r\n")}}) {
        // Stands before the doomed element, so it is the neighbour that is shown and focused after
        // the deletion.
        const int keep = Add(1, QStringLiteral("Keep"));
        const int doomed = Add(1, QStringLiteral("Doomed"));
        for (int i = 0; i < c.descendants; ++i)
            Add(doomed, QStringLiteral("D%1").arg(i));
        Window->NewTree();
        Window->MakeVisible(doomed, true);
        // The element window must show the element the tree is on, or the deletion is refused as a
        // changed element.
        Doubles.ElementWindow.Element = doomed;
        // Taken while the element still exists, for the texts compared after the deletion.
        const QString description = Db->ElementDescription(doomed);
        Messages.Texts.clear();
        // The answer to the warning, queued ahead of the one to the question that follows.
        if (c.descendants > 0)
            Messages.Answer(QStringLiteral("Yes"));
        Messages.Answer(QStringLiteral("Yes"));
        EXPECT_TRUE(Window->DeleteCurrentElement(true));
        QStringList expected;
        if (c.descendants > 0)
            expected << QStringLiteral("Warning! This element has ") + c.warning + QStringLiteral("!\r\n") + description
                            + QStringLiteral("\r\nContinue?");
        expected << c.question + description;
        EXPECT_EQ(Messages.Texts, expected);
        EXPECT_TRUE(Db->IsDeleted(doomed));
        EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), keep);
        EXPECT_EQ(Window->CurrentElementNo(), keep);
        EXPECT_EQ(Node(doomed), nullptr);
        // Leaves the root without children, so each round starts alike.
        Db->DeleteNode(keep);
    }
    CheckInvariants();
}

TEST_F(ContentsFixture, DeletingIsRefusedForTheRootAChangedElementOrANo)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(1, QStringLiteral("B"));
    Window->NewTree();
    Window->MakeVisible(1, true);
    // Tree and element window agree here, so it is the root itself that is refused. No answer is
    // queued because no question comes.
    Doubles.ElementWindow.Element = 1;
    EXPECT_FALSE(Window->DeleteCurrentElement(true));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot delete the tree root\r\n") + Db->ElementDescription(1));

    Window->MakeVisible(a, true);
    // The tree is on A while the element window shows B. The deletion is refused even with false,
    // which asks no question; "From" names the element window's element and "To" the tree's.
    Doubles.ElementWindow.Element = b;
    EXPECT_FALSE(Window->DeleteCurrentElement(false));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Element changed!\r\nFrom: ") + Db->ElementDescription(b)
                                   + QStringLiteral("\r\nTo: ") + Db->ElementDescription(a));

    // Both are on the same element again, so only the No can stop the deletion.
    Doubles.ElementWindow.Element = a;
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(Window->DeleteCurrentElement(true));
    EXPECT_FALSE(Db->IsDeleted(a));
}

TEST_F(ContentsFixture, DeletingAnOnlyChildShowsTheParentAndWarnsWhenItIsNotMemorized)
{
    const int parent = Add(1, QStringLiteral("Parent"));
    const int only = Add(parent, QStringLiteral("Only"));
    Window->NewTree();
    Window->MakeVisible(only, true);
    Doubles.ElementWindow.Element = only;
    // The message checked below concerns a parent that is not memorized, so this has to hold
    // beforehand.
    ASSERT_FALSE(Db->IsMemorized(parent));
    // With false no question is asked, so no answer is queued.
    EXPECT_TRUE(Window->DeleteCurrentElement(false));
    // There is no sibling to go to, so the focus moves up to the parent.
    EXPECT_EQ(Window->CurrentElementNo(), parent);
    ASSERT_FALSE(Posts.isEmpty());
    EXPECT_EQ(Posts.last().number, WM_QV_CHILDREMOVED);
    EXPECT_EQ(Posts.last().lParam, parent);
    // The last child is gone, and a caption without children carries no number.
    EXPECT_EQ(Node(parent)->Data.Caption, QStringLiteral("Parent"));
}

TEST_F(ContentsFixture, DropsAreRefusedOnTheDraggedBranchAndBesideTheRoot)
{
    const int x = Add(1, QStringLiteral("X"));
    // Two levels below X, so the check has to follow the whole branch and not just the direct
    // children.
    const int inside = Add(Add(x, QStringLiteral("X1")), QStringLiteral("X11"));
    const int y = Add(1, QStringLiteral("Y"));
    struct Case {
        int dragged, target;
        TDropMode mode;
        bool accepted;
    };
    // The root accepts a drop on itself but not beside it, and target 0 stands for no element.
    // Moving an element from deep in a branch onto an ancestor is allowed; only the way down into
    // its own branch is not.
    for (const Case &c : {Case{x, x, dmOnNode, false}, Case{x, inside, dmAbove, false}, Case{x, inside, dmOnNode, false},
                          Case{x, 1, dmAbove, false}, Case{x, 1, dmBelow, false}, Case{x, 1, dmOnNode, true},
                          Case{x, y, dmAbove, true}, Case{x, y, dmBelow, true}, Case{x, 0, dmOnNode, false},
                          Case{inside, x, dmOnNode, true}})
        EXPECT_EQ(AcceptsDrop(*Db, c.dragged, c.target, c.mode), c.accepted)
            << c.dragged << " on " << c.target << " by " << int(c.mode);
}

TEST_F(ContentsFixture, ADropIsHandedToTheSourceWindowWhichMovesTheSelectionInOrder)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(1, QStringLiteral("B"));
    const int c = Add(1, QStringLiteral("C"));
    const int folder = Add(1, QStringLiteral("Folder"));
    const int x = Add(folder, QStringLiteral("X"));
    Window->NewTree();
    Window->MakeVisible(x, true);
    // Selected after MakeVisible, so the focus was first set on X and the three dragged rows are
    // then the selection.
    Select({a, b, c});

    // The drop only posts a message to the source window: the mode goes in wParam and the target
    // in lParam.
    Window->DropArrived(Window.get(), x, dmAbove);
    ASSERT_EQ(Posts.size(), 1);
    EXPECT_EQ(Posts[0].number, WM_QV_MOVENODES);
    EXPECT_EQ(Posts[0].wParam, dmAbove);
    EXPECT_EQ(Posts[0].lParam, x);
    // Delivers the posted message now; the move is done while it is handled.
    QCoreApplication::sendPostedEvents(Window.get());
    // Each element goes just above X in turn, which keeps A, B, C in their order.
    EXPECT_EQ(Children(folder), (QList<int>{a, b, c, x}));
    EXPECT_EQ(Children(1), (QList<int>{folder}));
    EXPECT_EQ(Captions(Node(folder)), (QStringList{"A", "B", "C", "X"}));
    // The number counts all descendants, not only children: Folder, A, B, C and X make 5, though
    // the root has one child left.
    EXPECT_EQ(Node(1)->Data.Caption, Db->GetTitle(1) + QStringLiteral(" (5)"));

    // Both calls below end in a message and move nothing, as the check at the end relies on.
    Window->MoveNodes(dmNowhere, x);
    EXPECT_EQ(Messages.Last(), QStringLiteral("No valid destination selected"));
    Window->DropArrived(Window.get(), 0, dmOnNode);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Receiving node is nil at TreeViewDragDrop"));
    CheckInvariants();
}

namespace {
// Keeps the component number and the link text of each InsertLink, so a test can compare what was
// handed over.
class TLinkRecordingWindow : public TRecordingElementWindow {
public:
    QList<QPair<int, QString>> Links;
    void InsertLink(int compNo, const QString &link) override { Links.append({compNo, link}); }
};
} // namespace

TEST_F(ContentsFixture, AcceptingHandsTheElementToTheRequest)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(1, QStringLiteral("B"));
    const int moved = Add(1, QStringLiteral("Moved"));
    Window->NewTree();
    QObject caller;

    TLinkRecordingWindow elWind;
    elWind.Element = a;
    // The services keep the pointer, so the old window must be put back before elWind goes out of
    // scope at the end of the test.
    TElementWindowServices *oldElement = Services().SetElementWindow(&elWind);
    // Asks for a link: B gets the focus, 3 is the component to receive it, and A is the element
    // the window must still show when the link is accepted.
    Window->SetUpLink(lsHTMLText, &caller, b, 3, a);
    EXPECT_EQ(Window->CurrentElementNo(), b);
    EXPECT_TRUE(Window->AcceptBtn->isEnabled());
    Window->AcceptClick();
    EXPECT_EQ(elWind.Links, (QList<QPair<int, QString>>{{3, QStringLiteral("QuorvalenElementNo=(%1)").arg(b)}}));
    // A request is answered once; accepting it switches the button off again.
    EXPECT_FALSE(Window->AcceptBtn->isEnabled());

    // This request expects B in the element window, which still shows A. Accepting therefore ends
    // in a message, and the number of links stays at one.
    Window->SetUpLink(lsHTMLText, &caller, 0, 3, b);
    Window->AcceptClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("The element has changed:\r\nExpected: ") + Db->ElementDescription(b)
                                   + QStringLiteral("\r\nFound:    ") + Db->ElementDescription(a));
    EXPECT_EQ(elWind.Links.size(), 1);
    Services().SetElementWindow(oldElement);

    // A move with Shift held goes before the focused element, else under it.
    Window->SetUpLink(lsElementMove, &caller, a, 0, moved);
    // AcceptClick takes no modifiers, so the state of Shift has to be passed on before it.
    Window->UpdateLinkCursor(Qt::ShiftModifier);
    Window->AcceptClick();
    EXPECT_EQ(Children(1), (QList<int>{moved, a, b}));
    Window->SetUpLink(lsElementMove, &caller, b, 0, moved);
    Window->UpdateLinkCursor(Qt::NoModifier);
    Window->AcceptClick();
    EXPECT_EQ(Children(b), (QList<int>{moved}));

    // The move above used up the request, so accepting again only reports that no link is pending.
    Window->AcceptClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("LinkStatus=lsInactive at TContents.LinkClick"));
    CheckInvariants();
}

TEST_F(ContentsFixture, RenamingInPlaceStoresTheTitleAndShowsTheCountAgain)
{
    const int a = Add(1, QStringLiteral("A"));
    Add(a, QStringLiteral("A1"));
    Window->NewTree();
    Window->MakeVisible(a, true);
    // The count is taken off the caption for editing, from "A (1)" to "A", so that it cannot end
    // up in the title.
    Window->EditingStarts(Node(a));
    EXPECT_EQ(Node(a)->Data.Caption, QStringLiteral("A"));
    Db->SetTitle(a, QStringLiteral("Renamed")); // what the main window's NewTitle stores
    // Reads the title from Db again and puts the count back after it.
    Window->EditingEnded(Node(a));
    EXPECT_EQ(Node(a)->Data.Caption, QStringLiteral("Renamed (1)"));
}

// The mouse on the focused row: a double click views its element (or accepts
// a pending link) and never renames it; a single click renames it in place.
TEST_F(ContentsFixture, ADoubleClickViewsTheElementAndOnlyASingleClickRenames)
{
    const int a = Add(1, QStringLiteral("A"));
    Add(1, QStringLiteral("B"));
    Window->NewTree();
    Window->resize(400, 300);
    Window->show();
    // The clicks go through the real window, which must be on the screen to receive them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->MakeVisible(a, true);
    TContentsTree *tree = Window->Tree();
    const QModelIndex row = Window->Model()->IndexOf(Node(a));
    // Only a click on a row already selected starts a rename, so without this the test would pass
    // for the wrong reason.
    ASSERT_TRUE(tree->selectionModel()->isSelected(row));
    QWindow *window = Window->windowHandle();
    // The events are sent to the window and not to the tree's viewport, so the middle of the row
    // is turned into window coordinates.
    const QPoint at = tree->viewport()->mapTo(Window.get(), tree->visualRect(row).center());
    const auto editing = [&] { return tree->Editing(); };
    // The rename that a click on a selected row starts comes after the
    // double-click time.
    const int wait = 3 * QApplication::doubleClickInterval();

    // On a selected row, as on any other: press, release, press, double
    // click, release.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_FALSE(Posts.isEmpty());
    EXPECT_EQ(Posts.last().number, WM_QV_GOTOELEMENT);
    EXPECT_EQ(Posts.last().lParam, a);
    // Waits out the whole time, because a rename would begin only after the double-click interval
    // has passed.
    EXPECT_FALSE(QTest::qWaitFor(editing, wait)) << "the double click renamed the row";

    // With a pending link the double click accepts it.
    QObject caller;
    // The moved element is added before SetUpLink runs, as its number is one of the arguments.
    Window->SetUpLink(lsElementMove, &caller, a, 0, Add(1, QStringLiteral("Moved")));
    Window->MakeVisible(a, true);
    ASSERT_TRUE(Window->AcceptBtn->isEnabled());
    // The position is worked out afresh, since the request and the new element may have changed
    // the rows.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, tree->viewport()->mapTo(Window.get(),
                                                                                      tree->visualRect(Window->Model()->IndexOf(Node(a))).center()));
    EXPECT_FALSE(Window->AcceptBtn->isEnabled());
    // The moved element is now A's only child, so the double click accepted the link.
    EXPECT_EQ(Children(a).size(), 1);
    EXPECT_FALSE(QTest::qWaitFor(editing, wait)) << "the double click renamed the row";

    // A single click on the selected row renames it.
    Window->MakeVisible(a, true);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      tree->viewport()->mapTo(Window.get(), tree->visualRect(Window->Model()->IndexOf(Node(a))).center()));
    ASSERT_TRUE(QTest::qWaitFor(editing, wait));
    // The editor in the row has the focus, so Escape goes to it and ends the rename without
    // leaving it open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(editing());
}

namespace {
// The element window's side of the tree's element commands, in order.
class TCommandRecordingWindow : public TRecordingElementWindow {
public:
    QStringList Calls;
    QString Caption = QStringLiteral("Pasted element");
    std::function<void()> OnDuplicate;
    int Fronts = 0;
    // Also sets Element, so that the calls recorded later name the element shown last.
    void NewElement(int element) override
    {
        TRecordingElementWindow::NewElement(element);
        Element = element;
    }
    void NewElementWithStandardTemplate(int element) override
    {
        Calls << QStringLiteral("template %1").arg(element);
        // Goes through NewElement, so an element shown with a template becomes the current one
        // too.
        NewElement(element);
    }
    void PasteElementFromClipboard() override { Calls << QStringLiteral("paste %1").arg(Element); }
    void CopyElementSource() override { Calls << QStringLiteral("copy %1").arg(Element); }
    void MIDuplicateClick() override
    {
        Calls << QStringLiteral("duplicate %1").arg(Element);
        // Lets a test do the duplicating inside the call, before control returns to the tree.
        // Calling an empty function object would throw, hence the check.
        if (OnDuplicate)
            OnDuplicate();
    }
    void EditFirst(QChar key) override { Calls << QStringLiteral("edit %1 %2").arg(key).arg(Element); }
    void EditPriority() override { Calls << QStringLiteral("priority %1").arg(Element); }
    void ForceAndResume() override { Calls << QStringLiteral("repetition %1").arg(Element); }
    void ShowPath() override { Calls << QStringLiteral("path %1").arg(Element); }
    QString WindowCaption() const override { return Caption; }
    void BringToFront() override { ++Fronts; }
};

// Replaces the element window with the recording one during each test, so a test can tell which
// command reached it and for which element.
class ContentsCommands : public ContentsFixture {
protected:
    void SetUp() override
    {
        ContentsFixture::SetUp();
        FOldElement = Services().SetElementWindow(&ElWind);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the old window is back before the base fixture
        // cleans up.
        Services().SetElementWindow(FOldElement);
        ContentsFixture::TearDown();
    }
    // Returns what the tree's key handler returns: true when the key was taken as a command, false
    // when it is left to others.
    bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return Window->TreeKeyDown(key, modifiers);
    }
    TCommandRecordingWindow ElWind;

private:
    TElementWindowServices *FOldElement = nullptr;
};
} // namespace

TEST_F(ContentsCommands, CopyPasteDuplicateAndEditGoThroughTheElementWindow)
{
    const int a = Add(1, QStringLiteral("A"));
    Window->NewTree();
    Window->MakeVisible(a, true);

    // Copy shows the focused element first, once.
    EXPECT_TRUE(Key(Qt::Key_C, Qt::ControlModifier));
    // The same command by its other key. The element window already shows A, so it is not shown a
    // second time, but the copy is made again.
    EXPECT_TRUE(Key(Qt::Key_Insert, Qt::ControlModifier));
    EXPECT_EQ(ElWind.ShownElements, QList<int>({a}));
    EXPECT_EQ(ElWind.Calls, QStringList({QStringLiteral("copy %1").arg(a), QStringLiteral("copy %1").arg(a)}));

    // Paste: a new topic under the focused element, filled by the element
    // window, captioned as the element window.
    ElWind.Calls.clear();
    EXPECT_TRUE(Key(Qt::Key_V, Qt::ControlModifier));
    // Stops the test if nothing was pasted, as first() needs a list that is not empty.
    ASSERT_EQ(Children(a).size(), 1);
    const int pasted = Children(a).first();
    EXPECT_EQ(Db->GetElementType(pasted), etTopic);
    EXPECT_EQ(ElWind.Calls, QStringList({QStringLiteral("paste %1").arg(pasted)}));
    EXPECT_EQ(Node(pasted)->Data.Caption, ElWind.Caption);
    EXPECT_EQ(Window->CurrentElementNo(), pasted);
    // The pasted element has the focus by now, so the second paste goes under it and not under A.
    EXPECT_TRUE(Key(Qt::Key_Insert, Qt::ShiftModifier));
    EXPECT_EQ(Children(pasted).size(), 1);

    // Duplicate: the tree focuses the copy the element window shows.
    ElWind.Calls.clear();
    Window->MakeVisible(a, true);
    int copy = 0;
    ElWind.OnDuplicate = [&] {
        // The copy joins the tree; the focus stays where it was.
        copy = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        Window->ShowNewNode(1, copy, true, 2);
        // The focus is put back on A on purpose: when the copy has it at the end, the duplicate
        // command itself must have moved it.
        Window->SetFocusElement(a, true);
        ElWind.NewElement(copy);
    };
    EXPECT_TRUE(Key(Qt::Key_D, Qt::AltModifier));
    EXPECT_EQ(ElWind.Calls, QStringList({QStringLiteral("duplicate %1").arg(a)}));
    EXPECT_EQ(Window->CurrentElementNo(), copy);

    // E and Q open the first text in the element window; A is only kept from
    // the tree's search; with modifiers the letters are not commands.
    ElWind.Calls.clear();
    // E and Q each bring the element window to the front, while A is taken without doing so; hence
    // two more below.
    const int fronts = ElWind.Fronts;
    EXPECT_TRUE(Key(Qt::Key_E));
    EXPECT_TRUE(Key(Qt::Key_Q));
    EXPECT_TRUE(Key(Qt::Key_A));
    EXPECT_FALSE(Key(Qt::Key_E, Qt::ShiftModifier));
    // Without Ctrl the letter is no copy command and is left to the tree.
    EXPECT_FALSE(Key(Qt::Key_C));
    EXPECT_EQ(ElWind.Calls,
              QStringList({QStringLiteral("edit E %1").arg(copy), QStringLiteral("edit Q %1").arg(copy)}));
    EXPECT_EQ(ElWind.Fronts, fronts + 2);
    CheckInvariants();
}

TEST_F(ContentsCommands, AddCommandsShowTheNewElementWithItsStandardTemplate)
{
    const int a = Add(1, QStringLiteral("A"));
    Window->NewTree();
    Window->MakeVisible(a, true);
    // Three ways to add, one after another; each must pass its new element on with a template and
    // leave it memorized.
    Window->AddClick();
    Window->NewTypedChildClick(etItem);
    Window->InsertClick();
    ASSERT_EQ(ElWind.Calls.size(), 3);
    for (const QString &call : ElWind.Calls) {
        // A call reads "template 12", for example; the part after the space is the element's
        // number.
        const int shown = call.section(u' ', 1).toInt();
        EXPECT_TRUE(call.startsWith(QStringLiteral("template "))) << call.toStdString();
        EXPECT_TRUE(Db->IsMemorized(shown)) << call.toStdString();
    }
}

TEST_F(ContentsCommands, PasteIsOfferedOnlyForAnElementAsText)
{
    // The opening words have to match in case as well: "begin element" is taken as ordinary text.
    const struct {
        const char *Text;
        bool Offered;
    } cases[] = {
        {"Begin Element #12\r\nTitle=A\r\nEnd Element #12", true},
        {"begin element #12", false},
        {"Some text", false},
        {"", false},
    };
    QAction *paste = Window->PopupMenu1->findChild<QAction *>(QStringLiteral("MIPaste"));
    ASSERT_NE(paste, nullptr);
    for (const auto &c : cases) {
        QGuiApplication::clipboard()->setText(QLatin1String(c.Text));
        // The menu sets its actions when it is about to open. Sending the signal does this without
        // showing the menu, and must come after the clipboard is filled.
        emit Window->PopupMenu1->aboutToShow();
        EXPECT_EQ(paste->isEnabled(), c.Offered) << c.Text;
    }
}

TEST_F(ContentsCommands, ElementWindowCommandsOfTheTreeRunOnTheRightElement)
{
    const int shown = Add(1, QStringLiteral("Shown"));
    const int focused = Add(1, QStringLiteral("Focused"));
    Window->NewTree();
    // The window's own keys; the first two display the tree's element first,
    // the ancestors command works on what the element window shows.
    const struct {
        const char *action;
        QKeySequence keys;
        const char *call;
        bool displaysFocused;
    } cases[] = {
        {"MIPriority", QKeySequence(QStringLiteral("Alt+P")), "priority", true},
        {"MIExecuteRepetition", QKeySequence(QStringLiteral("Ctrl+Shift+R")), "repetition", true},
        {"MIShowAncestors", QKeySequence(QStringLiteral("Ctrl+Shift+X")), "path", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // The element window shows one element and the tree focuses another, so the recorded
        // number tells which of the two the command used.
        ElWind.NewElement(shown);
        ElWind.Calls.clear();
        Window->MakeVisible(focused, true);
        auto *action = Window->findChild<QAction *>(QLatin1String(c.action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), c.keys);
        // The action belongs to the window itself and not only to a menu, so its key works while
        // the menu is closed.
        EXPECT_TRUE(Window->actions().contains(action));
        action->trigger();
        const int target = c.displaysFocused ? focused : shown;
        EXPECT_EQ(ElWind.Calls, QStringList({QStringLiteral("%1 %2").arg(QLatin1String(c.call)).arg(target)}));
        // Priority and repetition leave the element window on the tree's element; the ancestors
        // command leaves it where it was.
        EXPECT_EQ(ElWind.TheElement(), target);
    }

    // The repetition history opens on the element the element window shows.
    ElWind.NewElement(shown);
    auto *history = Window->findChild<QAction *>(QStringLiteral("MIRepetitionHistory"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+H")));
    history->trigger();
    // The form is a global pointer set by the action; the test stops here if it was not opened.
    ASSERT_NE(RepHistoryForm, nullptr);
    EXPECT_EQ(RepHistoryForm->Element(), shown);
    // Closed so that the form does not stay open for the tests that follow.
    RepHistoryForm->close();
}
