/*
 * Exercises how elements get, store and give up titles, and how a branch is spread over folders
 * titled with outline numbers. The tests build small trees under element 1, run one title or
 * folder operation on them and compare titles, child lists and text registry users with literal
 * values. Titles live in the text registry, where elements with equal texts share a member, so
 * several tests follow a member's user list as well as the text. The expected default titles
 * contain the clock and the collection name "test", which come from the collection fixture unless
 * a test sets the clock itself.
 */
#include "database/CollectionFixture.h"
#include "database/TreeInvariants.h"

#include "core/numeric/Queue.h"
#include "registries/ConceptRegistry.h"
#include "registries/text/TextRegistry.h"

#include <gtest/gtest.h>

namespace {

// The helpers return plain lists and element numbers, so that a test can compare a whole user or
// child list, order included, in one expectation.
class Titles : public CollectionFixture {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // collection.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // The new element becomes a child of parent. Later calls land after earlier ones, which the
    // outline numbers and child orders expected below rely on.
    int Add(int parent, TElementType type = etTopic) { return Db->AddNewElement(-1, parent, dmOnNode, type); }
    int AddTitled(int parent, const QString &title)
    {
        const int e = Add(parent);
        Db->SetTitle(e, title);
        return e;
    }
    // A dismissed topic (a folder) with that title.
    int AddFolder(int parent, const QString &title)
    {
        const int e = AddTitled(parent, title);
        Db->DismissElement(e);
        return e;
    }
    // Returns a copy of the stored record. A change made to it reaches the collection through
    // SetItemInfo, as the test of the root's title does.
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    // The number of the element's title member in the text registry, or 0 while no title is
    // stored.
    int TitleMember(int element) { return Record(element).TitlePtr; }
    // The users of a text member.
    QList<int> Users(int member)
    {
        TQueue users(QString(), InMemory);
        Db->TextRegistry->GetFullUserList(member, users);
        QList<int> list;
        // Queue positions run from 1 to Size inclusive, unlike the indexes of the QList being
        // filled.
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return list;
    }
    QList<int> Children(int element)
    {
        TQueue children(QString(), InMemory);
        Db->GetChildren(element, children);
        QList<int> list;
        for (int i = 1; i <= children.Size; ++i)
            list << children.GetItem(i);
        return list;
    }
    // The closing check for tests that move or delete elements: first the tree, then the priority
    // queue, then the fixture's own invariants.
    void CheckAll()
    {
        ExpectSoundTree(*Db);
        ExpectPriorityQueueOfLiveElements(*Db);
        CheckInvariants();
    }
};

TEST_F(Titles, AnElementWithoutATitleReadsItsDefaultTitle)
{
    // Set before the element is added, so that its creation and the reading of its title both fall
    // on the moment spelled out below.
    SetClock(EncodeDate(2020, 10, 29) + EncodeTime(14, 5, 9));
    const int e = Add(1);
    EXPECT_EQ(TitleMember(e), 0);
    EXPECT_EQ(Db->GetTitle(e), QStringLiteral("2020:10:29 14:05:09: #%1 (test)").arg(e));
    // GetTitleExt does not fall back on the default title here: without a stored title it gives an
    // empty string.
    EXPECT_EQ(Db->GetTitleExt(e, false, false), QString());
    // Reading a default title stores nothing.
    EXPECT_EQ(TitleMember(e), 0);
    // Round brackets inside the name become square ones, so the pair around the name stays the
    // sole round pair in the title.
    EXPECT_EQ(Db->GetDefaultTitle(e, QStringLiteral("My (first) set")),
              QStringLiteral("2020:10:29 14:05:09: #%1 (My [first] set)").arg(e));
}

TEST_F(Titles, TheRootReadsTheCollectionNameAndStoresIt)
{
    // Clearing the pointer in the record puts the root into the state of having no stored title,
    // whatever creating the collection left there.
    TItemInfo root = Record(1);
    root.TitlePtr = 0;
    Db->SetItemInfo(1, root);
    EXPECT_EQ(Db->GetTitle(1), QStringLiteral("test"));
    const int member = TitleMember(1);
    // Fatal, because the number is used for registry lookups below.
    ASSERT_GT(member, 0);
    // GetName gets a variable of its own, so member still holds the number for the next check even
    // if the call changes its argument.
    int position = member;
    EXPECT_EQ(Db->TextRegistry->GetName(position), QStringLiteral("test"));
    EXPECT_TRUE(Db->TextRegistry->IsRegistered(member, 1, false));
}

TEST_F(Titles, ADeletedElementReadsAsDeleted)
{
    const int e = AddTitled(1, QStringLiteral("Gone"));
    ASSERT_TRUE(Db->DeleteNode(e));
    // Three readers answer differently for a deleted element: a fixed marker text, an empty string
    // and -1.
    EXPECT_EQ(Db->GetTitle(e), QStringLiteral(".. (deleted) .."));
    EXPECT_EQ(Db->GetTitleExt(e, false, false), QString());
    EXPECT_EQ(Db->GetTitleItem(e), -1);
    // Element 0 is reported and reads empty.
    const int shown = Messages.Shown();
    // The bad number must produce exactly one message; the count taken just before keeps earlier
    // messages out of the comparison.
    EXPECT_EQ(Db->GetTitle(0), QString());
    EXPECT_EQ(Messages.Shown(), shown + 1);
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("ElementNo=0 at GetTitle")));
}

TEST_F(Titles, SettingATitleMovesTheUseOfTheTextMember)
{
    const int a = Add(1), b = Add(1);
    Db->SetTitle(a, QStringLiteral("Photosynthesis"));
    Db->SetTitle(b, QStringLiteral("Photosynthesis"));
    const int shared = TitleMember(a);
    ASSERT_GT(shared, 0);
    // Equal texts lead to one shared member with two users, not to two members.
    EXPECT_EQ(TitleMember(b), shared);
    EXPECT_EQ(Users(shared), (QList<int>{a, b}));
    // The same text again changes nothing.
    Db->SetTitle(a, QStringLiteral("Photosynthesis"));
    // Setting an unchanged title must not enter a as a user a second time.
    EXPECT_EQ(Users(shared), (QList<int>{a, b}));
    // A new text takes a's use to another member.
    Db->SetTitle(a, QStringLiteral("Light\r\nreactions"));
    // The line break is turned into ". ", so a stored title stays on one line.
    EXPECT_EQ(Db->GetTitle(a), QStringLiteral("Light. reactions"));
    EXPECT_NE(TitleMember(a), shared);
    // Only a's use has moved. The shared member keeps b and with it b's title.
    EXPECT_EQ(Users(shared), (QList<int>{b}));
    EXPECT_EQ(Users(TitleMember(a)), (QList<int>{a}));
    // Pointing at an existing member moves the use as well.
    Db->SetTitlePointer(b, TitleMember(a));
    EXPECT_EQ(Db->GetTitle(b), QStringLiteral("Light. reactions"));
    // Both former users have left, so the old member's count is down to zero.
    EXPECT_EQ(Db->TextRegistry->GetUserCount(shared), 0);
    EXPECT_EQ(Users(TitleMember(a)), (QList<int>{a, b}));
    // Deleting the element gives its use up.
    ASSERT_TRUE(Db->DeleteNode(a));
    // With a deleted, b is the one user left, and the member that a created lives on for b.
    EXPECT_EQ(Users(TitleMember(b)), (QList<int>{b}));
    CheckAll();
}

TEST_F(Titles, AConceptTitleCanCarryItsMark)
{
    const int e = AddTitled(1, QStringLiteral("Biology"));
    ASSERT_NE(Db->MakeConcept(e, false), 0);
    // With both flags on, the mark is put in front when the title is read. The stored text stays
    // plain, as the GetTitle check shows.
    EXPECT_EQ(Db->GetTitleExt(e, true, true), QStringLiteral("Concept: Biology"));
    EXPECT_EQ(Db->GetTitle(e), QStringLiteral("Biology"));
}

TEST_F(Titles, GetTitlesAppendsInQueueOrder)
{
    const int a = AddTitled(1, QStringLiteral("A")), b = AddTitled(1, QStringLiteral("B"));
    TQueue queue(QString(), InMemory);
    // The element b is queued twice on purpose: the result must follow the queue position by
    // position, without sorting or merging duplicates.
    queue.Add(b, NotUnique);
    queue.Add(a, NotUnique);
    queue.Add(b, NotUnique);
    // The list is not empty beforehand, which shows that GetTitles adds to it and does not clear
    // it.
    QStringList titles{QStringLiteral("before")};
    Db->GetTitles(queue, titles);
    EXPECT_EQ(titles, (QStringList{"before", "B", "A", "B"}));
}

TEST_F(Titles, ANewChildTakesItsParentsTitle)
{
    const int parent = AddTitled(1, QStringLiteral("Cells"));
    const int child = Add(parent);
    Db->SetDefaultTitle(child, Db->DatabaseName);
    // The title is put together from "Child: ", the date and time, and the parent's title.
    EXPECT_EQ(Db->GetTitle(child), QStringLiteral("Child: 2021:03:01 10:00:00: Cells"));
    // Below a bare folder the child gets the default title instead.
    const int folder = AddTitled(1, QStringLiteral("[2.1] Cells"));
    // The bracketed outline number in the parent's title is enough for this: AddTitled did not
    // dismiss the parent, unlike AddFolder.
    const int inFolder = Add(folder);
    Db->SetDefaultTitle(inFolder, Db->DatabaseName);
    EXPECT_EQ(Db->GetTitle(inFolder), QStringLiteral("2021:03:01 10:00:00: #%1 (test)").arg(inFolder));
}

// One title with the two verdicts expected for it. The element number belongs to the case because
// a title with "#123" is program-made just for element 123.
struct TitleCase {
    const char *title;
    int element;
    bool standard;
    bool skippable;
};

// Takes the collection and helpers from Titles and adds the parameter, so each case runs against a
// new collection.
class TitleTests : public Titles, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTests, TellsProgramMadeTitles)
{
    const TitleCase c = GetParam();
    // The literals are UTF-8. Decoding them as such turns the bytes EF BF BD into the single
    // replacement character that the broken-text case is about.
    const QString title = QString::fromUtf8(c.title);
    EXPECT_EQ(Db->StandardTitle(c.element, title), c.standard) << c.title;
    EXPECT_EQ(Db->SkippableTitle(c.element, title), c.skippable) << c.title;
}

// In these cases a skippable title is also a standard one, but not the other way round. A date
// alone is not enough: it needs "Child: " or the element's own number behind it. "#duplicate"
// counts at the end of other text, not by itself. A bracketed group has to be an outline number,
// so "[1] x" passes while "[a] x", "[] x" and "[...] x" do not.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTests,
    ::testing::Values(TitleCase{"2020:10:29 14:05:09: #123 (X)", 123, true, false},
                      TitleCase{"2020:10:29 14:05:09: #123 (X)", 124, false, false},
                      TitleCase{"2020:10:29 14:05:09: Child: old", 5, true, false},
                      TitleCase{"2020:10:29 14:05:09: ", 5, false, false},
                      TitleCase{"Child: anything", 5, true, false},
                      TitleCase{"Extract: anything", 5, true, false},
                      TitleCase{"New: x", 5, true, false}, TitleCase{"Duplicate: x", 5, true, false},
                      TitleCase{"Template: x", 5, true, false}, TitleCase{"Notes #duplicate", 5, true, false},
                      TitleCase{"#duplicate", 5, false, false}, TitleCase{"Broken \xEF\xBF\xBD text", 5, true, false},
                      TitleCase{"[3.1.2] Folder", 5, true, true}, TitleCase{"", 5, true, false},
                      TitleCase{"Photosynthesis", 5, false, false}, TitleCase{"[...] Notes", 5, false, false},
                      TitleCase{"[1] x", 5, true, true}, TitleCase{"#77 (Name)", 77, true, true},
                      TitleCase{"#77 (Name)", 78, false, false}, TitleCase{"[a] x", 5, false, false},
                      TitleCase{"[] x", 5, false, false}, TitleCase{"[...] x", 5, false, false}));

TEST_F(Titles, SkippableTitleReportsAnOverlongGroup)
{
    // The group consists of digits, as in the skippable "[1] x", so its length of 300 is what
    // makes the check give up. The message ends with the text behind the bracket.
    const QString title = u'[' + QString(300, u'1') + QStringLiteral("] rest");
    EXPECT_FALSE(Db->SkippableTitle(5, title));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot determine if the title should be replaced\r\n rest")));
}

TEST_F(Titles, AFolderTitleIsItsOutlineNumber)
{
    const int r = AddTitled(1, QStringLiteral("Root"));
    Add(r);
    Add(r);
    // The third child of r gets two children, the second being the folder. Its path from r is
    // therefore third, then second: "3.2".
    const int third = Add(r);
    Add(third);
    const int folder = AddFolder(third, QStringLiteral("New: x"));
    EXPECT_EQ(Db->SetFolderTitle(r, folder, QStringLiteral("Name")), QStringLiteral("3.2"));
    // The old title "New: x" is program-made and may be replaced. The call returns the bare
    // number; the brackets and the name appear in the stored title.
    EXPECT_EQ(Db->GetTitle(folder), QStringLiteral("[3.2] Name"));
    // Counted up to the root when the given root is not an ancestor.
    EXPECT_EQ(Db->SetFolderTitle(third, folder, QStringLiteral("Other")), QStringLiteral("2"));
    // Seen from third, the folder's parent, the path is a single step to the second child, hence
    // "2".
    EXPECT_EQ(Db->GetTitle(folder), QStringLiteral("[2] Other"));
    // A folder the user titled and a topic that is not dismissed keep their titles.
    Db->SetTitle(folder, QStringLiteral("My notes"));
    // The number is worked out and returned even when the title is left as it is.
    EXPECT_EQ(Db->SetFolderTitle(r, folder, QStringLiteral("Name")), QStringLiteral("3.2"));
    EXPECT_EQ(Db->GetTitle(folder), QStringLiteral("My notes"));
    const int live = AddTitled(third, QStringLiteral("New: y"));
    // "New: y" would be replaceable on a folder, so here the missing dismissal is what protects
    // it.
    Db->SetFolderTitle(r, live, QStringLiteral("Name"));
    EXPECT_EQ(Db->GetTitle(live), QStringLiteral("New: y"));
}

class Folders : public Titles {
protected:
    // R with count plain children titled "c<i>".
    int Branch(int count)
    {
        // The branch's own title matters: arranging appends it to the outline number, as in "[1]
        // Branch".
        const int r = AddTitled(1, QStringLiteral("Branch"));
        for (int i = 1; i <= count; ++i)
            AddTitled(r, QStringLiteral("c%1").arg(i));
        return r;
    }
    // Counts direct children, so that the lists show how full each folder is.
    QList<int> ChildCounts(const QList<int> &elements)
    {
        QList<int> counts;
        for (int e : elements)
            counts << Db->GetChildrenCount(e);
        return counts;
    }
    QStringList TitlesOf(const QList<int> &elements)
    {
        QStringList titles;
        for (int e : elements)
            titles << Db->GetTitle(e);
        return titles;
    }
};

TEST_F(Folders, ALargeBranchIsSpreadOverFolders)
{
    const int r = Branch(250);
    // An old empty folder is dispensable: it goes rather than moves.
    const int old = AddFolder(r, QStringLiteral("[9] Branch"));
    Db->ArrangeInFolders(r, 100, false);
    const QList<int> folders = Children(r);
    // Fatal, since the checks below index folders up to 2.
    ASSERT_EQ(folders.size(), 3);
    // Folders are filled in turn up to the limit: 250 elements at 100 each give 100, 100 and a
    // remainder of 50.
    EXPECT_EQ(ChildCounts(folders), (QList<int>{100, 100, 50}));
    EXPECT_EQ(TitlesOf(folders), (QStringList{"[1] Branch", "[2] Branch", "[3] Branch"}));
    for (int f : folders) {
        EXPECT_TRUE(Db->IsDismissed(f));
        EXPECT_TRUE(Db->IsTopic(f));
    }
    EXPECT_TRUE(Db->IsDeleted(old));
    // The 250 elements and 3 new folders; the old folder no longer counts.
    EXPECT_EQ(Db->GetDescendantCount(r), 253);
    // The elements keep their order.
    EXPECT_EQ(Db->GetTitle(Children(folders[0]).first()), QStringLiteral("c1"));
    EXPECT_EQ(Db->GetTitle(Children(folders[2]).last()), QStringLiteral("c250"));
    // The flag must be off again once the call has returned, whether it arranged or, as in a later
    // test, refused.
    EXPECT_FALSE(Db->ArrangingFolders);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), r);
    CheckAll();
}

TEST_F(Folders, DeeperTreesGetNestedOutlineNumbersAndLoseUnusedFolders)
{
    // 13 elements in folders of 3: three levels, three folders per folder,
    // five bottom folders used of nine.
    const int r = Branch(13);
    Db->ArrangeInFolders(r, 3, false);
    const QList<int> top = Children(r);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(TitlesOf(top), (QStringList{"[1] Branch", "[2] Branch"}));
    // The 13 elements need five bottom folders (3, 3, 3, 3, 1). These five in turn need two top
    // folders, holding 3 and 2.
    EXPECT_EQ(ChildCounts(top), (QList<int>{3, 2}));
    EXPECT_EQ(TitlesOf(Children(top[1])), (QStringList{"[2.1] Branch", "[2.2] Branch"}));
    EXPECT_EQ(ChildCounts(Children(top[0])), (QList<int>{3, 3, 3}));
    EXPECT_EQ(ChildCounts(Children(top[1])), (QList<int>{3, 1}));
    // The elements plus two top and five bottom folders, 20 in all. Any unused folder left behind
    // would raise this number.
    EXPECT_EQ(Db->GetDescendantCount(r), 13 + 2 + 5);
    CheckAll();
}

TEST_F(Folders, KeepingTheStructureMovesBranchesWhole)
{
    // Eight descendants in folders of 3: three bottom folders, of which the
    // four children with their branches fill two.
    const int r = Branch(0);
    QList<int> kids;
    for (int i = 1; i <= 4; ++i) {
        kids << AddTitled(r, QStringLiteral("k%1").arg(i));
        AddTitled(kids.last(), QStringLiteral("g%1").arg(i));
    }
    // With true as the last argument the four children are moved and their own children stay
    // attached, so the limit of 3 applies to k1 to k4 alone.
    Db->ArrangeInFolders(r, 3, true);
    const QList<int> folders = Children(r);
    ASSERT_EQ(folders.size(), 2);
    // Had the g elements been counted too, the folders would have come out as 3, 3 and 2.
    EXPECT_EQ(ChildCounts(folders), (QList<int>{3, 1}));
    EXPECT_EQ(Children(folders[0]), kids.mid(0, 3));
    for (int k : kids)
        EXPECT_EQ(Db->GetChildrenCount(k), 1);
    CheckAll();
}

TEST_F(Folders, FlatteningMovesEveryDescendantIntoTheFolders)
{
    const int r = Branch(0);
    QList<int> kids;
    for (int i = 1; i <= 3; ++i) {
        kids << AddTitled(r, QStringLiteral("k%1").arg(i));
        AddTitled(kids.last(), QStringLiteral("g%1").arg(i));
    }
    Db->ArrangeInFolders(r, 3, false);
    const QList<int> folders = Children(r);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(ChildCounts(folders), (QList<int>{3, 3}));
    for (int k : kids)
        EXPECT_FALSE(Db->HasChildren(k));
    // Elements are taken in tree order, each child before its own children: k1, g1, k2 fill the
    // first folder and g2, k3, g3 the second.
    EXPECT_EQ(TitlesOf(Children(folders[1])), (QStringList{"g2", "k3", "g3"}));
    CheckAll();
}

TEST_F(Folders, AChildrenLimitBelowTwoIsRefused)
{
    const int r = Branch(5);
    // A text of the whole tree, compared after the three refusals, shows that none of them changed
    // it.
    const QString before = TreeText(*Db);
    for (int limit : {1, 0, -3}) {
        Db->ArrangeInFolders(r, limit, false);
        EXPECT_TRUE(Messages.Last().contains(QStringLiteral("fewer than 2 children"))) << limit;
    }
    EXPECT_EQ(TreeText(*Db), before);
    EXPECT_FALSE(Db->ArrangingFolders);
}

TEST_F(Folders, ABranchThatFitsIsOnlyRenumbered)
{
    const int r = Branch(2);
    const int folder = AddFolder(r, QStringLiteral("[7] Branch"));
    // Gives the folder a child, because an empty folder would be deleted instead of renumbered.
    Add(folder);
    Db->ArrangeInFolders(r, 10, true);
    EXPECT_EQ(Children(r).size(), 3);
    // The folder comes after the two plain children, so its number changes from 7 to 3.
    EXPECT_EQ(Db->GetTitle(folder), QStringLiteral("[3] Branch"));
    CheckAll();
}

// The children limit, the number of children to start with, and the folder sizes expected after
// the user agrees.
struct RearrangeCase {
    int limit;
    int children;
    QList<int> sizes;
};

class RearrangeTests : public Folders, public ::testing::WithParamInterface<RearrangeCase> {};

TEST_P(RearrangeTests, AnOverpopulatedFolderIsArranged)
{
    const RearrangeCase c = GetParam();
    Db->ChildrenLimit = c.limit;
    const int r = Branch(c.children);
    // The answer has to be waiting before the call, since the question is asked inside it.
    Messages.Answer(QStringLiteral("Yes"));
    EXPECT_TRUE(Db->RearrangeFolder(r, true));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Rearrange overpopulated folder?\r\n")));
    EXPECT_EQ(ChildCounts(Children(r)), c.sizes);
    CheckAll();
}

// The folders are filled below the limit: the sizes fit 60 percent of it, cut to a whole number,
// so 100 gives 60, 10 gives 6 and 6 gives 3. The last case also shows that 9 children under a
// limit of 10 already bring up the question.
INSTANTIATE_TEST_SUITE_P(Folders, RearrangeTests,
                         ::testing::Values(RearrangeCase{100, 100, {60, 40}}, RearrangeCase{6, 6, {3, 3}},
                                           RearrangeCase{10, 9, {6, 3}}));

TEST_F(Folders, RearrangingAsksAndLeavesASmallFolderAlone)
{
    Db->ChildrenLimit = 6;
    const int r = Branch(4);
    const int shown = Messages.Shown();
    // Four children with a limit of 6 cause no question, and the result is still true.
    EXPECT_TRUE(Db->RearrangeFolder(r, true));
    EXPECT_EQ(Messages.Shown(), shown);
    AddTitled(r, QStringLiteral("c5"));
    Messages.Answer(QStringLiteral("No"));
    // The fifth child is enough to be asked. Declining returns false and leaves the children where
    // they are.
    EXPECT_FALSE(Db->RearrangeFolder(r, true));
    EXPECT_EQ(Children(r).size(), 5);
}

} // namespace
