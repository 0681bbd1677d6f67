/*
 * Checks the knowledge tree, in which a node holds links to its parent, its first and last child
 * and its siblings, plus counts of its children and of all its descendants. The KnowledgeTree
 * fixture builds the same eight-element tree before each test, which moves, unlinks or walks it
 * through Db and compares the outcome as TreeText, as node fields or as lists of element numbers.
 * Tests that leave the tree sound can end with CheckTree. Tests of damaged links write straight
 * into contents.dat with PatchNode and expect walks that still end and a fallback answer.
 */
#include "database/CollectionFixture.h"
#include "support/ServiceDoubles.h"
#include "database/TreeInvariants.h"

#include "core/numeric/Queue.h"
#include "platform/ByteOrder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QList<int> Items(const TQueue &queue)
{
    // Queue positions run from 1 to Size inclusive, not from 0.
    QList<int> items;
    for (int p = 1; p <= queue.Size; ++p)
        items << queue.GetItem(p);
    return items;
}

// A collection whose tree is 1(2(4,5(7)),3(6),8): elements numbered in the
// order they were added, each topic added as its parent's last child.
class KnowledgeTree : public CollectionFixture {
protected:
    // Each pair is an element and its parent. Numbers are given in order of creation, so the pairs
    // must stay sorted by element and a parent must come before its children, as 5 does before 7.
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        for (auto [element, parent] : {std::pair{2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 5}, {8, 1}})
            ASSERT_EQ(Db->AddNewElement(-1, parent, dmOnNode, etTopic), element);
        ASSERT_EQ(TreeText(*Db), "1(2(4,5(7)),3(6),8)");
        CheckTree();
    }
    void CheckTree()
    {
        // Looks at the priority queue as well as the tree, since adding, moving and deleting
        // elements must leave both in agreement.
        ExpectPriorityQueueOfLiveElements(*Db);
        CheckInvariants();
    }
    // Overwrites one 32-bit field of an element's node in the file.
    void PatchNode(int element, int offset, int32_t value)
    {
        // Writes behind the database's back, so nothing else is adjusted: neighbours and counts
        // keep their old values. Nodes count from zero in the file, so PatchNode(8, 17, 2) writes
        // at 7*37 + 17 = 276, the next sibling of element 8.
        QFile f(CollectionFolder() + "/info/contents.dat");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(element - 1) * HElementRecordSize + offset));
        char bytes[4];
        PutLE<int32_t>(bytes, value);
        ASSERT_EQ(f.write(bytes, 4), 4);
    }
};

TEST(HElementRecord, FieldsAtTheirOffsets)
{
    THElement node;
    node.Deleted = true;
    node.Parent = 0x01020304;
    node.FirstChild = 5;
    node.LastChild = 6;
    node.PrevSibling = 7;
    node.NextSibling = 8;
    node.Total = 9;
    node.Children = 10;
    // The unused fields get values too, to show that they are carried through and not zeroed.
    // _Unused2 is covered by the comparison of whole nodes further down.
    node._Unused1 = -1;
    node._Unused2 = 0x7fffffff;
    const QByteArray bytes = node.Write();
    ASSERT_EQ(bytes.size(), HElementRecordSize);
    EXPECT_EQ(bytes.at(0), 1);
    // The low byte comes first: 0x01020304 is stored as 04 03 02 01.
    EXPECT_EQ(bytes.mid(1, 4).toHex(), "04030201");
    for (auto [offset, value] : {std::pair{5, 5}, {9, 6}, {13, 7}, {17, 8}, {21, 9}, {25, 10}, {29, -1}})
        EXPECT_EQ(GetLE<int32_t>(bytes.constData() + offset), value) << offset;
    THElement back;
    back.Read(bytes);
    EXPECT_EQ(back, node);
    // A short node reads as padded with zeros.
    THElement shortNode;
    // Nine bytes hold the deleted flag, Parent and FirstChild (1 + 4 + 4). LastChild starts at
    // byte 9, the first one cut off, and so reads as 0.
    shortNode.Read(bytes.left(9));
    EXPECT_EQ(shortNode.FirstChild, 5);
    EXPECT_EQ(shortNode.LastChild, 0);
}

class NewTree : public CollectionFixture {};

TEST_F(NewTree, HoldsTheRootAlone)
{
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(Db->GetHierarchySize(), 1);
    EXPECT_FALSE(Db->HasChildren(1));
    TQueue queue(QString(), InMemory);
    EXPECT_TRUE(Db->GetDescendants(1, queue));
    EXPECT_EQ(Items(queue), QList<int>{1});
    // The root has the top of the ordinal range, and elements below it get smaller values.
    EXPECT_EQ(Db->GetTreeOrdinal(1), 1000000000);
    // 0 means that there is no such element, which is how loops over the tree know when to stop.
    EXPECT_EQ(Db->GetNextElement(1), 0);
    EXPECT_EQ(Db->GetPreviousElement(1), 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(NewTree, InsertingOnAndAboveANode)
{
    ASSERT_TRUE(CreateCollection());
    ASSERT_EQ(Db->AddNewElement(-1, 1, dmOnNode, etTopic), 2);
    THElement root = Db->ReadHElement(1);
    EXPECT_EQ(root.FirstChild, 2);
    EXPECT_EQ(root.LastChild, 2);
    EXPECT_EQ(root.Children, 1);
    // Total counts descendants without the node itself, so it is 1 here although the tree has two
    // nodes.
    EXPECT_EQ(root.Total, 1);
    THElement two = Db->ReadHElement(2);
    EXPECT_EQ(two.Parent, 1);
    EXPECT_EQ(two.PrevSibling, 0);
    EXPECT_EQ(two.NextSibling, 0);
    // The range is split into one part more than there are children. A single child gets half of
    // 1000000000; with three children the first gets 750000000 and the last 250000000.
    EXPECT_EQ(Db->GetTreeOrdinal(2), 500000000);

    ASSERT_EQ(Db->AddNewElement(-1, 2, dmAbove, etTopic), 3);
    // The node must be read again, because the THElement read earlier does not follow later
    // changes in the tree.
    root = Db->ReadHElement(1);
    EXPECT_EQ(root.FirstChild, 3);
    EXPECT_EQ(root.LastChild, 2);
    EXPECT_EQ(root.Children, 2);
    EXPECT_EQ(root.Total, 2);
    EXPECT_EQ(Db->ReadHElement(3).NextSibling, 2);
    EXPECT_EQ(Db->ReadHElement(2).PrevSibling, 3);
    EXPECT_EQ(TreeText(*Db), "1(3,2)");

    // ChangeNodeDropTarget rewrites both arguments so that dmBelow becomes one of the other modes.
    // Element 2 is the last child, so below it means last under its parent, 1.
    int dest = 2;
    TDropMode mode = dmBelow;
    Db->ChangeNodeDropTarget(dest, mode);
    EXPECT_EQ(dest, 1);
    EXPECT_EQ(mode, dmOnNode);
    dest = 3;
    mode = dmBelow;
    Db->ChangeNodeDropTarget(dest, mode);
    // Element 3 is followed by 2, so below 3 becomes above 2.
    EXPECT_EQ(dest, 2);
    EXPECT_EQ(mode, dmAbove);
    // The root has neither sibling nor parent, so the drop lands on the root itself.
    dest = 1;
    mode = dmBelow;
    Db->ChangeNodeDropTarget(dest, mode);
    EXPECT_EQ(dest, 1);
    EXPECT_EQ(mode, dmOnNode);
    ExpectPriorityQueueOfLiveElements(*Db);
    CheckInvariants();
}

// changed is the expected result of MoveHElement and tree the expected text afterwards, which for
// a move with no effect is the starting tree.
struct MoveCase {
    int source, dest;
    TDropMode mode;
    bool changed;
    const char *tree;
};

class KnowledgeTreeMoves : public KnowledgeTree, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KnowledgeTreeMoves, KeepTheTreeSound)
{
    // SetUp runs for each case, so source and dest always refer to the starting tree and not to
    // the result of the case before.
    const MoveCase c = GetParam();
    EXPECT_EQ(Db->MoveHElement(c.source, c.dest, c.mode), c.changed);
    EXPECT_EQ(TreeText(*Db), c.tree);
    // A move with nothing to do returns false like a refused one, but without a message.
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckTree();
}

// In MoveCase{8, 2, dmBelow}, element 2 is followed by 3, so 8 goes in above 3. In MoveCase{4, 8,
// dmBelow}, element 8 has no next sibling, so 4 becomes the last child of 1. The cases with false
// name a place the source already has, a place beside the root, or no place at all.
INSTANTIATE_TEST_SUITE_P(
    DropModes, KnowledgeTreeMoves,
    ::testing::Values(MoveCase{5, 3, dmOnNode, true, "1(2(4),3(6,5(7)),8)"},
                      MoveCase{5, 4, dmAbove, true, "1(2(5(7),4),3(6),8)"},
                      MoveCase{4, 8, dmAbove, true, "1(2(5(7)),3(6),4,8)"},
                      MoveCase{8, 2, dmAbove, true, "1(8,2(4,5(7)),3(6))"},
                      MoveCase{2, 8, dmAbove, true, "1(3(6),2(4,5(7)),8)"},
                      // The source is the target's next sibling.
                      MoveCase{3, 2, dmAbove, true, "1(3(6),2(4,5(7)),8)"},
                      // An earlier child onto its own parent goes last.
                      MoveCase{4, 2, dmOnNode, true, "1(2(5(7),4),3(6),8)"},
                      MoveCase{2, 1, dmOnNode, true, "1(3(6),8,2(4,5(7)))"},
                      MoveCase{7, 1, dmOnNode, true, "1(2(4,5),3(6),8,7)"},
                      MoveCase{2, 6, dmOnNode, true, "1(3(6(2(4,5(7)))),8)"},
                      MoveCase{7, 4, dmOnNode, true, "1(2(4(7),5),3(6),8)"},
                      // Below: the next sibling's place, or last under the parent.
                      MoveCase{4, 8, dmBelow, true, "1(2(5(7)),3(6),8,4)"},
                      MoveCase{8, 2, dmBelow, true, "1(2(4,5(7)),8,3(6))"},
                      MoveCase{4, 5, dmBelow, true, "1(2(5(7),4),3(6),8)"},
                      // Nothing to do.
                      MoveCase{5, 2, dmOnNode, false, "1(2(4,5(7)),3(6),8)"},
                      MoveCase{2, 3, dmAbove, false, "1(2(4,5(7)),3(6),8)"},
                      MoveCase{4, 5, dmAbove, false, "1(2(4,5(7)),3(6),8)"},
                      MoveCase{5, 4, dmBelow, false, "1(2(4,5(7)),3(6),8)"},
                      MoveCase{3, 1, dmAbove, false, "1(2(4,5(7)),3(6),8)"},
                      MoveCase{3, 2, dmNowhere, false, "1(2(4,5(7)),3(6),8)"}));

TEST_F(KnowledgeTree, MovingABranchMovesItsCounts)
{
    // Branch 5(7) (two nodes) from under 2 to under 6.
    ASSERT_TRUE(Db->MoveHElement(5, 6, dmOnNode));
    // Element 2 had the descendants 4, 5 and 7; the branch takes two of them away, and of its two
    // children only 4 remains.
    EXPECT_EQ(Db->GetDescendantCount(2), 1);
    EXPECT_EQ(Db->GetChildrenCount(2), 1);
    EXPECT_EQ(Db->GetDescendantCount(6), 2);
    EXPECT_EQ(Db->GetChildrenCount(6), 1);
    // The counts must rise along the whole path above the new place: 3 had only 6 below it and now
    // has 6, 5 and 7. The root keeps 7, since the branch left and came back beneath it.
    EXPECT_EQ(Db->GetDescendantCount(3), 3);
    EXPECT_EQ(Db->GetDescendantCount(1), 7);
    CheckTree();
}

TEST_F(KnowledgeTree, RefusedMovesChangeNothing)
{
    // All nodes are kept for the comparison at the end, which would catch a move that unlinked its
    // source before it was refused.
    const QVector<THElement> before = ReadTreeFile(*Db);
    EXPECT_FALSE(Db->MoveHElement(2, 2, dmOnNode));
    EXPECT_EQ(Messages.Last(), "Cannot move element onto itself\r\n" + Db->ElementDescription(2));
    EXPECT_FALSE(Db->MoveHElement(2, 7, dmOnNode));
    EXPECT_EQ(Messages.Last(), "Cannot move an element to its own descendant:\r\n" + Db->ElementDescription(2)
                                   + "\r\n" + Db->ElementDescription(7));
    // Element 5 is a child of 2, so a place beside it is also inside the branch being moved.
    EXPECT_FALSE(Db->MoveHElement(2, 5, dmAbove));
    EXPECT_TRUE(Messages.Last().startsWith("Cannot move an element to its own descendant:"));
    // The root descends from nothing but every element descends from it.
    EXPECT_FALSE(Db->MoveHElement(1, 3, dmOnNode));
    EXPECT_TRUE(Messages.Last().startsWith("Cannot move an element to its own descendant:"));
    EXPECT_FALSE(Db->MoveHElement(0, 3, dmOnNode));
    EXPECT_EQ(Messages.Last(), "Cannot move Element #0");
    EXPECT_FALSE(Db->MoveHElement(3, 0, dmOnNode));
    // Six refused moves, one message each.
    EXPECT_EQ(Messages.Shown(), 6);
    EXPECT_EQ(ReadTreeFile(*Db), before);
    CheckTree();
}

TEST_F(KnowledgeTree, TransplantMakesEveryChildAChildOfTheDestination)
{
    // The children 4 and 5 move in their order, and 5 brings its own child 7 along. Element 2
    // stays where it was, now without children.
    Db->TransplantHElements(2, 8, false);
    EXPECT_EQ(TreeText(*Db), "1(2,3(6),8(4,5(7)))");
    // The destination itself is skipped when it is a child of the source.
    Db->TransplantHElements(1, 3, false);
    // Children 2 and 8 go behind 6, which was already under 3; 3 stays under the root.
    EXPECT_EQ(TreeText(*Db), "1(3(6,2,8(4,5(7))))");
    EXPECT_EQ(Messages.Shown(), 0);
    CheckTree();
}

TEST_F(KnowledgeTree, WalksGoInPreOrder)
{
    // The limit of 20 ends the loop if a broken walk never reaches 0; the tree has only 8
    // elements.
    QList<int> forward;
    for (int e = 1; e != 0 && forward.size() < 20; e = Db->GetNextElement(e))
        forward << e;
    EXPECT_EQ(forward, (QList<int>{1, 2, 4, 5, 7, 3, 6, 8}));
    QList<int> backward;
    for (int e = 8; e != 0 && backward.size() < 20; e = Db->GetPreviousElement(e))
        backward << e;
    EXPECT_EQ(backward, (QList<int>{8, 6, 3, 7, 5, 4, 2, 1}));
    EXPECT_EQ(Db->GetLastBranchElement(2), 7);
    EXPECT_EQ(Db->GetLastBranchElement(1), 8);
    // A leaf is the last element of its own branch.
    EXPECT_EQ(Db->GetLastBranchElement(4), 4);

    // The element after a branch; a leaf takes its parent's branch.
    for (auto [element, end] : {std::pair{2, 3}, {5, 3}, {7, 3}, {4, 3}, {3, 8}, {6, 8}, {8, 1}, {1, 1}})
        EXPECT_EQ(Db->GetLastReviewElement(element), end) << element;

    // GetDescendants starts with the element itself and replaces what the queue held, so one queue
    // serves several calls.
    TQueue queue(QString(), InMemory);
    EXPECT_TRUE(Db->GetDescendants(2, queue));
    EXPECT_EQ(Items(queue), (QList<int>{2, 4, 5, 7}));
    EXPECT_TRUE(Db->GetDescendants(1, queue));
    EXPECT_EQ(Items(queue), forward);
    EXPECT_TRUE(Db->GetDescendants(3, queue));
    EXPECT_EQ(Items(queue), (QList<int>{3, 6}));
    // GetChildren adds to the queue instead of replacing its contents, which the 99 put in first
    // shows. Callers that want only the children must clear it themselves.
    queue.Clear(false);
    queue.Add(99, NotUnique);
    Db->GetChildren(1, queue);
    EXPECT_EQ(Items(queue), (QList<int>{99, 2, 3, 8}));
    // The path runs upwards from the element to the root, both included, and replaces the earlier
    // contents.
    Db->GetPathList(7, queue);
    EXPECT_EQ(Items(queue), (QList<int>{7, 5, 2, 1}));
    EXPECT_EQ(Messages.Shown(), 0);
    CheckTree();
}

TEST_F(KnowledgeTree, TypedWalksSkipOtherTypesAndDeletedElements)
{
    // After these changes 5 and 6 are items and 4 is deleted, which leaves 2, 3, 7 and 8 as the
    // live topics.
    Db->SetEType(5, etItem, false, false);
    Db->SetEType(6, etItem, false, false);
    ASSERT_TRUE(Db->DeleteNode(4));
    EXPECT_EQ(Db->GetNextItem(1), 5);
    EXPECT_EQ(Db->GetNextItem(5), 6);
    EXPECT_EQ(Db->GetNextItem(6), 0);
    // The walk goes on in tree order past the item 5 to its child 7: skipping an element does not
    // skip what lies below it.
    EXPECT_EQ(Db->GetNextTopic(2), 7);
    EXPECT_EQ(Db->GetNextTopic(7), 3);
    EXPECT_EQ(Db->GetPreviousTopic(3), 7);
    EXPECT_EQ(Db->GetPreviousTopic(7), 2);
    // Numbers: the deleted 4 is passed over; past the last record comes 1.
    EXPECT_EQ(Db->GetNextElementNo(3), 5);
    EXPECT_EQ(Db->GetNextElementNo(8), 1);
    EXPECT_EQ(Db->GetPrevElementNo(5), 3);
    EXPECT_EQ(Db->GetPrevElementNo(2), 1);
    // Going down does not wrap around: from 1 the answer stays 1.
    EXPECT_EQ(Db->GetPrevElementNo(1), 1);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckTree();
}

// The element window's next-element mode, as a test sets it.
class TModeWindow : public TNullElementWindow {
public:
    TNextElementMode Mode = ntTopic;
    TNextElementMode NextElementMode() const override { return Mode; }
};

TEST_F(KnowledgeTree, TheFollowingElementComesByTheNextElementMode)
{
    TModeWindow window;
    // The previous window service is kept and put back at the end, because window is a local
    // object and must not stay registered after it is gone.
    TElementWindowServices *old = Services().SetElementWindow(&window);
    Db->SetEType(4, etItem, false, false);
    ASSERT_TRUE(Db->DeleteNode(3));
    // Element 4 comes next in the tree but is an item, so topic mode passes on to 5.
    window.Mode = ntTopic;
    EXPECT_EQ(Db->GetFollowingElement(2), 5);
    window.Mode = ntElement;
    EXPECT_EQ(Db->GetFollowingElement(2), 4);
    // By number, the deleted 3 is passed over and gives 4; after 8, the last record, counting
    // starts again at 1.
    window.Mode = ntNumber;
    EXPECT_EQ(Db->GetFollowingElement(2), 4);
    EXPECT_EQ(Db->GetFollowingElement(8), 1);
    Services().SetElementWindow(old);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckTree();
}

TEST_F(KnowledgeTree, Relations)
{
    // Under the root the answer is true even for 0 and for the root itself, and no message is
    // shown. Under any other element a child of 0 is reported, as tested below.
    for (int e : {0, 1, 2, 7, 8})
        EXPECT_TRUE(Db->IsDescendant(e, 1)) << e;
    EXPECT_FALSE(Db->IsDescendant(1, 2));
    EXPECT_TRUE(Db->IsDescendant(7, 2));
    EXPECT_TRUE(Db->IsDescendant(7, 5));
    EXPECT_FALSE(Db->IsDescendant(7, 3));
    EXPECT_FALSE(Db->IsDescendant(2, 7));
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(Db->IsDescendant(0, 2));
    EXPECT_EQ(Messages.Last(), "Child cannot be #0 at IsDescendant");
    EXPECT_FALSE(Db->IsDescendant(50, 2));
    EXPECT_EQ(Messages.Last(), "Child access beyond contents file\r\nChild #50\r\nFile size: 8");
    // Levels shared below the root.
    EXPECT_EQ(Db->CommonParent(7, 4), 1);
    // The result is a number of levels, not an element. 7 and 5 have 2 and 5 in common, which
    // gives 2, and 7 compared with itself gives 3 for 2, 5 and 7.
    EXPECT_EQ(Db->CommonParent(7, 5), 2);
    EXPECT_EQ(Db->CommonParent(7, 6), 1);
    EXPECT_EQ(Db->CommonParent(7, 7), 3);
    CheckTree();
}

TEST_F(KnowledgeTree, TreeOrdinalsFallInTreeOrder)
{
    QList<int> ordinals;
    for (int e = 1; e != 0; e = Db->GetNextElement(e))
        ordinals << Db->GetTreeOrdinal(e);
    ASSERT_EQ(ordinals.size(), 8);
    EXPECT_EQ(ordinals.first(), 1000000000);
    // Strictly falling values mean that sorting by ordinal from high to low gives the pre-order of
    // the tree, with no ties.
    for (int i = 1; i < ordinals.size(); ++i)
        EXPECT_GT(ordinals[i - 1], ordinals[i]) << i;
    // Element 2: first of three children: 1/4 .. 2/4 of the range.
    EXPECT_EQ(Db->GetTreeOrdinal(2), 750000000);
    EXPECT_EQ(Db->GetTreeOrdinal(8), 250000000);
    EXPECT_EQ(Messages.Shown(), 0);
}

// The ordinals of one walk of the tree, and the sort keys of a list of every
// element, equal those the elements get one by one.
TEST_F(KnowledgeTree, AllTreeOrdinalsAtOnceEqualSingleOnes)
{
    // Deeper levels, a moved branch and deleted elements.
    for (int parent : {7, 9, 9, 10, 6})
        ASSERT_GT(Db->AddNewElement(-1, parent, dmOnNode, etTopic), 0);
    // The additions gave 9 under 7, 10 and 11 under 9, 12 under 10 and 13 under 6. Moving 5 then
    // takes the whole deep branch under 6, behind 13.
    ASSERT_TRUE(Db->MoveHElement(5, 6, dmOnNode));
    ASSERT_TRUE(Db->MoveHElement(8, 2, dmAbove));
    ASSERT_TRUE(Db->DeleteNode(4));
    ASSERT_TRUE(Db->DeleteNode(11));
    ASSERT_EQ(TreeText(*Db), "1(8,2,3(6(13,5(7(9(10(12)))))))");
    const int size = Db->GetHierarchySize();
    const auto check = [&](const char *stage) {
        const std::vector<int> all = Db->GetTreeOrdinals();
        // The result is indexed by element number, so it needs one entry more than there are
        // nodes.
        ASSERT_EQ(int(all.size()), size + 1) << stage;
        // The list is filled from the highest number down, so position and element number differ
        // and a key computed for the wrong one of the two shows up.
        TQueue list(QString(), InMemory), keys(QString(), InMemory);
        for (int e = size; e >= 1; --e)
            list.Add(e, NotUnique);
        Db->FillWithOrdinalData(list, keys, stTree);
        for (int p = 1; p <= list.Size; ++p) {
            const int e = list.GetItem(p);
            // The single call is the reference. A negative entry in the list of all ordinals means
            // that the walk gave no value for the element, and then only the sort key is compared,
            // which has to match in either case.
            const int single = Db->GetTreeOrdinal(e);
            if (all[e] >= 0)
                EXPECT_EQ(all[e], single) << stage << " #" << e;
            EXPECT_EQ(keys.GetItem(p), single) << stage << " #" << e;
        }
    };
    check("moved and deleted");
    EXPECT_EQ(Db->GetTreeOrdinals()[4], -1) << "deleted elements are left to single calls";
    // Without this loop the check above would also pass if the walk gave -1 throughout. The
    // elements named are the 13 nodes less the deleted 4 and 11.
    for (int e : {1, 8, 2, 3, 6, 5, 7, 9, 10, 12, 13})
        EXPECT_GE(Db->GetTreeOrdinals()[e], 0) << e;
    // A sibling chain that turns back and a node whose parent link disagrees.
    PatchNode(13, 17, 6);
    // Offset 17 is the next sibling and offset 1 the parent. Element 13 now points to its own
    // parent 6 instead of 5, and 9 names 3 as its parent while 7 still lists it as a child.
    PatchNode(9, 1, 3);
    check("damaged links");
}

TEST_F(KnowledgeTree, UnlinkingTheOnlyChildEmptiesTheParent)
{
    ASSERT_TRUE(Db->DeleteHElement(7));
    const THElement five = Db->ReadHElement(5);
    EXPECT_EQ(five.FirstChild, 0);
    EXPECT_EQ(five.LastChild, 0);
    EXPECT_EQ(five.Children, 0);
    // The unlinked node keeps its parent link although the parent no longer points to it.
    const THElement seven = Db->ReadHElement(7);
    EXPECT_TRUE(seven.Deleted);
    EXPECT_EQ(seven.Parent, 5);
    EXPECT_EQ(Db->GetDescendantCount(2), 2);
    EXPECT_EQ(Db->GetDescendantCount(1), 6);
    // A second unlink is refused and touches nothing.
    const QVector<THElement> before = ReadTreeFile(*Db);
    EXPECT_FALSE(Db->DeleteHElement(7));
    EXPECT_EQ(Messages.Last(), "Deleting knowledge tree element that has already been deleted #7");
    EXPECT_EQ(ReadTreeFile(*Db), before);
}

TEST_F(KnowledgeTree, CountsAboveTheCollectionTotalAreReported)
{
    // Offset 21 is the descendant total. Taking 7 from under 5 lowers the patched 100 at element 2
    // to the 99 of the message, still above the 8 elements there are. The move succeeds all the
    // same.
    PatchNode(2, 21, 100);
    ASSERT_TRUE(Db->MoveHElement(7, 4, dmOnNode));
    EXPECT_TRUE(Messages.Showed("Element count at #2 greater than element total\r\n   Descendants total: 99"
                                "\r\n   Collection total: 8\r\n   Use File : Repair collection"));
}

TEST_F(KnowledgeTree, ACycleStopsEveryWalk)
{
    // 7 names itself as its parent and 5 as its last child: a loop up and one down.
    PatchNode(7, 1, 7);
    // Offset 9 is the last child. 5 already has 7 as its last child, so following last children
    // now goes from 5 to 7 and back again.
    PatchNode(7, 9, 5);
    EXPECT_EQ(Db->GetNextElement(7), 0);
    EXPECT_TRUE(Messages.Showed("Circular contents branch"));
    EXPECT_FALSE(Db->IsDescendant(7, 3));
    EXPECT_TRUE(Messages.Last().contains("Circular branch in Contents"));
    // The result is left aside; what counts is that the search for the last child ends and reports
    // itself.
    Db->GetLastBranchElement(2);
    EXPECT_EQ(Messages.Last(), "Cannot find successor to hierarchy element 2");
    TQueue queue(QString(), InMemory);
    Db->GetPathList(7, queue);
    EXPECT_EQ(Messages.Last(), "Circular branch in Contents\r\nParent node: #7\r\nUse File : Repair collection");
    EXPECT_EQ(Db->GetLastReviewElement(7), 1);
    EXPECT_EQ(Db->GetTreeOrdinal(7), 0);
    Db->GetDescendants(2, queue);
    // The loop may put in some extra entry, but the queue must stay within one more than the 8
    // nodes.
    EXPECT_LE(queue.Size, 9);
    // A sibling chain that turns back on itself.
    PatchNode(8, 17, 2);
    // GetChildren adds to the queue, so it is emptied first. The chain now runs 2, 3, 8 and back
    // to 2, and must end with each child listed once.
    queue.Clear(false);
    Db->GetChildren(1, queue);
    EXPECT_EQ(Items(queue), (QList<int>{2, 3, 8}));
    EXPECT_EQ(Messages.Last(), "Circular branch at Element #1\r\nUse File : Repair collection");
}

TEST_F(KnowledgeTree, ReadsBeyondTheFileAreReported)
{
    // A failed lookup of a parent or first child answers with the root, a valid element, while a
    // failed sibling lookup gives 0, the usual sign that none follows.
    EXPECT_EQ(Db->GetParent(0), 1);
    EXPECT_EQ(Messages.Last(), "Cannot get parent of Element #0");
    EXPECT_EQ(Db->GetParent(40), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot get parent of Element #40"));
    EXPECT_EQ(Db->GetFirstChild(40), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot locate first child"));
    EXPECT_EQ(Db->GetNextSibling(0), 0);
    EXPECT_EQ(Db->GetNextSibling(40), 0);
    EXPECT_EQ(Messages.Last(), "Cannot find next sibling");
    EXPECT_EQ(Db->GetDescendantCount(0), 0);
    // Offset 25 is the count of children. The 70000 is not passed on: the caller gets 1 and a
    // message, although the root really has three children.
    PatchNode(1, 25, 70000);
    EXPECT_EQ(Db->GetChildrenCount(1), 1);
    EXPECT_EQ(Messages.Last(), "Cannot get children count for element #1");
}

} // namespace
