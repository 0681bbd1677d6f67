/*
 * Checks the contents window against a real collection, and its layout and icon rules as plain
 * functions without a window. The window tests write elements to the database first, then call
 * InitTree or NewTree, since elements added behind the window's back appear only when their branch
 * is read. Branches are read lazily: an unread branch holds one placeholder child, and BuildCount
 * shows how many branches have been read. The rule tests are tables whose values sit on both sides
 * of each limit.
 */
#include "ContentsFixture.h"
#include "contents/ContentsRules.h"
#include "database/elements/ItemInfo.h"
#include "mainwindow/Layouts.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"

#include <QFont>
#include <QFontDialog>

TEST_F(ContentsFixture, AFreshOpenShowsTheBareRootWithPlaceholdersUnderChildrenThatHaveChildren)
{
    const int a = Add(1, QStringLiteral("A"));
    Add(a, QStringLiteral("A1"));
    const int b = Add(1, QStringLiteral("B"));
    // The elements are added before this call, so the single build of the root already finds A and
    // B. A1 lies one level deeper and is represented only by a placeholder under A.
    Window->InitTree();

    TContentsNode *invisible = Window->Model()->Root();
    ASSERT_EQ(invisible->Children.size(), 1u);
    TContentsNode *root = invisible->Children.front().get();
    EXPECT_EQ(root->Data.ElementNo, 1);
    EXPECT_EQ(root->Data.Caption, Db->GetTitle(1));
    EXPECT_TRUE(root->Data.Restored);
    // The number in brackets counts descendants: A has A1, hence "A (1)", while a childless B gets
    // no suffix.
    EXPECT_EQ(Captions(root), (QStringList{QStringLiteral("A (1)"), QStringLiteral("B")}));
    TContentsNode *nodeA = Node(a);
    ASSERT_EQ(nodeA->Children.size(), 1u);
    EXPECT_TRUE(nodeA->Children.front()->IsPlaceholder());
    EXPECT_EQ(nodeA->Children.front()->Data.Caption, QString());
    EXPECT_FALSE(nodeA->Data.Restored);
    EXPECT_TRUE(Node(b)->Children.empty());
    // A node without children counts as restored at once, because there is nothing left to read; A
    // stays unrestored until it is expanded.
    EXPECT_TRUE(Node(b)->Data.Restored);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Contents: ") + Db->KNOFileName());
    // Only the root's children were read. Adding the placeholder under A must not count as a
    // build.
    EXPECT_EQ(Window->BuildCount(), 1);
}

TEST_F(ContentsFixture, ARootTitledDashShowsAndStoresTheCollectionName)
{
    // A title of a single dash stands for an unnamed root. Building the tree replaces it both in
    // the caption and in the stored title, so the two checks below read different places.
    Db->SetTitle(1, QStringLiteral("-"));
    Window->NewTree();
    EXPECT_EQ(Node(1)->Data.Caption, Db->DatabaseName);
    EXPECT_EQ(Db->GetTitle(1), Db->DatabaseName);
    EXPECT_FALSE(Db->DatabaseName.isEmpty());
}

TEST_F(ContentsFixture, ExpandingReadsTheChildrenWithTheirDescendantCounts)
{
    const int parent = Add(1, QStringLiteral("P"));
    QList<int> kids;
    for (int i = 1; i <= 5; ++i)
        kids << Add(parent, QStringLiteral("C%1").arg(i));
    // Four elements go under the third child, each with two children of its own: 4 + 4 * 2 = 12
    // descendants. The expected "C3 (12)" therefore shows that the count covers the whole subtree
    // and not just the four direct children.
    for (int i = 0; i < 4; ++i) {
        const int sub = Add(kids[2], QStringLiteral("S%1").arg(i));
        Add(sub, QStringLiteral("x"));
        Add(sub, QStringLiteral("y"));
    }
    Window->NewTree();
    EXPECT_EQ(Node(parent)->Children.size(), 1u); // the placeholder
    Window->ExpandNode(parent);
    EXPECT_EQ(Captions(Node(parent)), (QStringList{"C1", "C2", "C3 (12)", "C4", "C5"}));
    EXPECT_TRUE(Node(parent)->Expanded);
}

TEST_F(ContentsFixture, MakeVisibleBuildsExactlyTheAncestorsAndRefusesDeletedElements)
{
    // The chain puts seven levels under element 1, so the deepest one has seven ancestors: element
    // 1 and levels 1 to 6. NewTree has already read element 1, which leaves six builds for
    // MakeVisible. The sibling branch is there to show that nothing outside the path is read.
    const int deep = Chain(1, 7);
    Add(1, QStringLiteral("Sibling branch"));
    Window->NewTree();
    const int before = Window->BuildCount();
    TContentsNode *node = Window->MakeVisible(deep, true);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Window->BuildCount() - before, 6);
    EXPECT_EQ(Window->CurrentElementNo(), deep);
    EXPECT_TRUE(Window->Selection()->isSelected(Window->Model()->IndexOf(node)));
    // The walk stops at the model's invisible root, which stands above element 1 and belongs to no
    // element.
    for (TContentsNode *p = node->Parent; p != Window->Model()->Root(); p = p->Parent)
        EXPECT_TRUE(p->Expanded) << p->Data.ElementNo;

    const int gone = Add(1, QStringLiteral("Gone"));
    Db->DeleteNode(gone);
    // The count is taken again after the deletion, so that the refusal is measured alone: no
    // branch is read and the focus stays on the element shown before.
    const int builds = Window->BuildCount();
    EXPECT_EQ(Window->MakeVisible(gone, true), nullptr);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot display deleted element #%1").arg(gone));
    EXPECT_EQ(Window->BuildCount(), builds);
    EXPECT_EQ(Window->CurrentElementNo(), deep);
}

TEST_F(ContentsFixture, UnRestoreDropsTheChildrenAndTheNextExpansionReadsThemAgain)
{
    const int a = Add(1, QStringLiteral("A"));
    const int a1 = Add(a, QStringLiteral("A1"));
    Window->NewTree();
    Window->ExpandNode(a);
    ASSERT_NE(Node(a1), nullptr);
    // A2 goes directly into the database, so the expanded branch does not know of it. UnRestore
    // puts the branch back to a single placeholder, and only the following expansion brings A2 in.
    Add(a, QStringLiteral("A2"));
    Window->UnRestore(a);
    ASSERT_EQ(Node(a)->Children.size(), 1u);
    EXPECT_TRUE(Node(a)->Children.front()->IsPlaceholder());
    EXPECT_FALSE(Node(a)->Expanded);
    EXPECT_FALSE(Node(a)->Data.Restored);
    Window->ExpandNode(a);
    EXPECT_EQ(Captions(Node(a)), (QStringList{"A1", "A2"}));
}

TEST_F(ContentsFixture, TheInfoButtonShowsTheNodeOfTheCurrentElement)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(1, QStringLiteral("B"));
    const int c = Add(1, QStringLiteral("C"));
    const int b1 = Add(b, QStringLiteral("B1"));
    const int b2 = Add(b, QStringLiteral("B2"));
    // B21 makes the two counts differ: B has the children B1 and B2, but three descendants with
    // B21 included.
    Add(b2, QStringLiteral("B21"));
    Window->NewTree();
    Window->MakeVisible(b, true);
    Window->InfoButtonClick();
    // The arguments follow the order of the message: the element, its first and last child, then
    // its previous and next sibling. The parent is written out as 1, because B hangs directly
    // under the root.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Element no %1\r\nDescendants 3\r\nChildren 2\r\nParent 1\r\n"
                                              "First child %2\r\nLast child %3\r\nPrevious sibling %4\r\n"
                                              "Next sibling %5\r\n")
                                   .arg(b)
                                   .arg(b1)
                                   .arg(b2)
                                   .arg(a)
                                   .arg(c));
}

TEST_F(ContentsFixture, FindTextFocusesTheNextVisibleMatchOrSaysItWasNotFound)
{
    Add(1, QStringLiteral("Alpha"));
    const int beta = Add(1, QStringLiteral("Beta"));
    Window->NewTree();
    // Lower-case "bet" has to find "Beta", so the search ignores case and accepts part of a title.
    Window->FindText(QStringLiteral("bet"));
    EXPECT_EQ(Window->CurrentElementNo(), beta);
    Window->FindText(QStringLiteral("gamma"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Text not found\r\n\"gamma\""));
}

TEST(ContentsRules, IconsFollowTypeAndStatus)
{
    struct Case {
        TElementType type;
        TElementStatus status;
        int icon;
    };
    // Deleted elements get the same icon whatever their type, which the last two cases show for an
    // item and a concept. For the other statuses both type and status decide, though different
    // pairs may share an icon: a pending item and a dismissed template both give 154.
    for (const Case &c : {Case{etTopic, esPending, 155}, Case{etTopic, esMemorized, 86}, Case{etTopic, esDismissed, 153},
                          Case{etItem, esPending, 154}, Case{etItem, esMemorized, 34}, Case{etItem, esDismissed, 152},
                          Case{etTask, esMemorized, 151}, Case{etTemplate, esDismissed, 154},
                          Case{etConcept, esMemorized, 211}, Case{etConcept, esDismissed, 210},
                          Case{etItem, esDeleted, 16}, Case{etConcept, esDeleted, 16}})
        EXPECT_EQ(NodeIconFor(c.type, c.status), c.icon) << int(c.type) << " " << int(c.status);
}

TEST(ContentsRules, NodeHeightIsOneAndAHalfFontHeightsRoundedHalfToEven)
{
    // Each odd size lands on a half, where the rounding rule shows: 13 * 1.5 = 19.5 goes up to 20,
    // but 15 * 1.5 = 22.5 goes down to 22 and 11 * 1.5 = 16.5 down to 16. Ordinary rounding would
    // give 23 and 17. Size 16 gives exactly 24.
    for (auto [pixels, height] : {std::pair{13, 20}, {15, 22}, {16, 24}, {11, 16}}) {
        QFont font;
        font.setPixelSize(pixels);
        EXPECT_EQ(NodeHeight(font), height) << pixels;
    }
}

TEST(ContentsRules, AutoScrollZones)
{
    const int h = 200;
    // Scrolling starts strictly within 10 pixels of an edge: with a height of 200 that is y below
    // 10 or above 190, so 10 and 190 themselves do not start it.
    for (auto [y, starts] : {std::pair{9, true}, {10, false}, {190, false}, {191, true}})
        EXPECT_EQ(StartsAutoScroll(y, h), starts) << y;
    // The zone reaches beyond the window and is narrower inside it. The upper one covers -14 to 4
    // and the lower one mirrors it around the height, from 196 to 214.
    for (auto [y, zone] : {std::pair{-15, szNone}, {-14, szUpper}, {4, szUpper}, {5, szNone}, {195, szNone},
                           {196, szLower}, {214, szLower}, {215, szNone}})
        EXPECT_EQ(AutoScrollZone(y, h), zone) << y;
}

TEST(ContentsRules, TwoTreesShareTheWorkAreaLessThreePixels)
{
    struct Case {
        QRect work, main, second;
    };
    // Three pixels come off the width before it is halved and off the height: (1920 - 3) / 2 = 958
    // with the remainder dropped, and 1080 - 3 = 1077. The third area starts at y = 32, which both
    // windows must keep as their top.
    for (const Case &c : {Case{QRect(0, 0, 1920, 1080), QRect(0, 0, 958, 1077), QRect(958, 0, 958, 1077)},
                          Case{QRect(0, 0, 1024, 768), QRect(0, 0, 510, 765), QRect(510, 0, 510, 765)},
                          Case{QRect(0, 32, 1025, 700), QRect(0, 32, 511, 697), QRect(511, 32, 511, 697)}}) {
        const TSplitGeometry g = SplitWithContentsGeometry(c.work);
        EXPECT_EQ(g.Main, c.main);
        EXPECT_EQ(g.Second, c.second);
    }
    // Placed beside an existing tree, the second window takes the remaining width, 1920 - 500 =
    // 1420, and the tree's own height instead of that of the work area.
    EXPECT_EQ(SecondContentsBeside(QRect(0, 0, 500, 700), QRect(0, 0, 1920, 1080)), QRect(500, 0, 1420, 700));
}

// The element windows follow a tree whose right edge lies less than 90
// pixels from the element window's left edge, on either side; nothing moves
// with a second tree, with the tree hidden, without the element window, or
// when the element window stands further away.
TEST(ContentsRules, TheElementWindowsFollowATreeTheyStandNextTo)
{
    const QRect work(0, 24, 1280, 1000);
    const QRect element(600, 24, 680, 500), data(610, 540, 600, 300);
    // The defaults describe a visible single tree with both windows present and no move expected,
    // so the cases that must leave everything in place name only what differs.
    const struct Case {
        const char *what;
        QRect tree;
        bool shown = true, second = false, withElement = true, withData = true;
        bool moves = false;
    } cases[] = {
        {"a gap of 10", QRect(0, 24, 590, 900), true, false, true, true, true},
        {"overlapping by 89", QRect(0, 24, 689, 900), true, false, true, true, true},
        {"a gap of 89", QRect(0, 24, 511, 900), true, false, true, true, true},
        {"flush already", QRect(0, 24, 600, 900), true, false, true, false, false},
        {"a gap of 90", QRect(0, 24, 510, 900)},
        {"overlapping by 90", QRect(0, 24, 690, 900)},
        {"a second tree", QRect(0, 24, 590, 900), true, true},
        {"the tree hidden", QRect(0, 24, 590, 900), false},
        {"no element window", QRect(0, 24, 590, 900), true, false, false},
        {"no element data window", QRect(100, 24, 520, 900), true, false, true, false, true},
    };
    for (const Case &c : cases) {
        QRect e = element, d = data;
        const bool moved = ElementWindowsBesideTree(c.tree, c.shown, c.second, work, c.withElement ? &e : nullptr,
                                                    c.withData ? &d : nullptr);
        EXPECT_EQ(moved, c.moves) << c.what;
        // The edge is left plus width because QRect::right() is one less than that. For the same
        // reason the expected widths add 1 to work.right(): with a tree ending at 590 they come to
        // 1280 - 590 = 690.
        const int edge = c.tree.left() + c.tree.width();
        if (c.moves) {
            EXPECT_EQ(e, QRect(edge, element.top(), work.right() + 1 - edge, element.height())) << c.what;
            if (c.withData)
                EXPECT_EQ(d, QRect(edge, data.top(), work.right() + 1 - edge, data.height())) << c.what;
        } else {
            EXPECT_EQ(e, element) << c.what;
        }
        // The data window must keep its place both when nothing moves and when it was not passed
        // in, even if the element window did move.
        if (!c.moves || !c.withData)
            EXPECT_EQ(d, data) << c.what;
    }
}

TEST_F(ContentsFixture, TheSecondWindowRepeatsTitlesAndNewNodes)
{
    const int a = Add(1, QStringLiteral("A"));
    Window->InitTree();
    Window->SplitWithContentsClick();
    TContents *second = Window->OtherContents();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Contents II: ") + Db->KNOFileName());
    EXPECT_FALSE(second->SplitWithContents->isEnabled());
    // The rename and the new child are both requested from the first window only, so finding them
    // in the second one proves that the change was passed on.
    Window->UpdateContentsTitles(a, QStringLiteral("Renamed"));
    EXPECT_EQ(Node(a)->Data.Caption, QStringLiteral("Renamed"));
    EXPECT_EQ(second->FindElementNode(a)->Data.Caption, QStringLiteral("Renamed"));
    const int added = Window->AddChild(-1, 1, etItem);
    ASSERT_NE(Node(added), nullptr);
    EXPECT_NE(second->FindElementNode(added), nullptr);
    Window->hide();
    // Hiding the first window disposes of the second through a deferred delete. No event loop runs
    // here, so the pending deletion has to be carried out by hand before OtherContents can be
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Window->OtherContents(), nullptr);
}

TEST_F(ContentsFixture, TheFontDialogChangesTheTreeAndAlwaysStoresTheFont)
{
    const int a = Add(1, QStringLiteral("A"));
    Chain(a, 3);
    Window->NewTree();
    Window->MakeVisible(a, true);
    QFont chosen = Window->TreeFont();
    chosen.setPointSize(chosen.pointSize() + 7);
    chosen.setBold(true);
    // Cancelling comes first, so the second pass still starts from the original size, and its
    // accepted font is 7 points larger. In the other order both passes would end with the same
    // size and cancelling would prove little.
    for (bool ok : {false, true}) {
        // Emptying the section before each pass means that a stored size can only come from this
        // pass, even when the dialog is cancelled.
        Db->INIFile->EraseSection(QStringLiteral("Defaults"));
        const int before = Window->TreeFont().pointSize();
        // The handler answers the dialog while FontClick is still running. It refers to locals of
        // this pass, so the previous handler must be put back before the pass ends.
        const TModalHandler previous = SetModalHandler([&](QDialog *d) {
            auto *dialog = qobject_cast<QFontDialog *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            EXPECT_EQ(dialog->currentFont().pointSize(), before) << "the dialog starts from the tree's font";
            dialog->setCurrentFont(chosen);
            ok ? dialog->accept() : dialog->reject();
            return dialog->result();
        });
        Window->FontClick();
        SetModalHandler(previous);
        const int size = ok ? chosen.pointSize() : before;
        EXPECT_EQ(Window->TreeFont().pointSize(), size);
        EXPECT_EQ(Db->INIFile->ReadInteger(QStringLiteral("Defaults"), QStringLiteral("Contents Font Size"), 0), size);
        EXPECT_FALSE(Db->INIFile->ReadString(QStringLiteral("Defaults"), QStringLiteral("Contents Font Name"), {}).isEmpty());
        EXPECT_EQ(Window->CurrentElementNo(), a) << "the focused element is shown again";
    }
    // The three chained elements below A are still counted after the tree has been shown again in
    // the new font.
    EXPECT_EQ(Node(a)->Data.Caption, QStringLiteral("A (3)"));
}

TEST_F(ContentsFixture, ClosingTheTreeMinimisesItAndRestoresTheLayoutBeforeIt)
{
    Window->NewTree();
    Window->show();
    // The list of layout names is reached through free functions and outlives the window, so the
    // test empties it before use and again at the end.
    ClearLayoutNames();
    PushLayoutName(QStringLiteral("Classic"));
    PushLayoutName(QStringLiteral("Browser"));
    Window->close();
    EXPECT_TRUE(Window->isMinimized());
    EXPECT_FALSE(Window->isHidden());
    // Closing drops the newest name, "Browser", and leaves the one below it as the last layout.
    EXPECT_EQ(GetLastLayoutName(), QStringLiteral("Classic"));
    // With nothing below the tree's layouts, "Last used".
    ClearLayoutNames();
    // The first close left the window minimised, so it is brought back before being closed a
    // second time.
    Window->showNormal();
    Window->close();
    EXPECT_EQ(GetLastLayoutName(), QStringLiteral("Last used"));
    ClearLayoutNames();
}
