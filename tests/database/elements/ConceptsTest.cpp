/*
 * These tests check how a collection's concepts are created, linked, verified, repaired and
 * imported. A test starts from a newly created collection, adds elements under element 1, acts
 * through Db and then reads the result back from the concept registry, the link lists and the
 * recorded messages. A concept ties together an element, a registry member whose slot data names
 * that element, and a record with root, hook, templates and defaults, so the checks look at
 * several of these sides after an operation. Some tests also set globals that the database code
 * reads, such as the current concept and the import tables, and these must be in place before the
 * call under test.
 */
#include "core/numeric/NumberMap.h"
#include "database/CollectionFixture.h"
#include "database/elements/Concepts.h"
#include "database/TreeInvariants.h"

#include "components/ComponentData.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "memory/priority/Priority.h"
#include "registries/ConceptRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Queue items are numbered from 1, so the loop runs up to and including Size. Queue order is kept,
// which means that comparing the result with a list also checks the order.
QList<int> ListOf(const TQueue &queue)
{
    QList<int> list;
    for (int i = 1; i <= queue.Size; ++i)
        list << queue.GetItem(i);
    return list;
}

class Concepts : public CollectionFixture {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use Db without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    int Add(int parent, const QString &title, TElementType type = etTopic)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        Db->SetTitle(e, title);
        return e;
    }
    TConceptRegistry &Registry() { return *Db->ConceptRegistryExt(); }
    // The lookup gets a local copy of the number, so the caller's member cannot change. The record
    // comes back by value: edits to it reach the registry only through WriteConcept.
    TConcept ConceptRecord(int member)
    {
        int position = member;
        return Registry().GetConcept(position);
    }
    // Users come in the order in which they joined. One that lets go and comes back is found at
    // the end, as the test of SetConceptNo shows.
    QList<int> ConceptUsers(int member)
    {
        TQueue users(QString(), InMemory);
        Registry().GetFullUserList(member, users);
        return ListOf(users);
    }
    // An element that has a link member is in its own list, so a linked element with no partners
    // left gives a list of just itself. An element that was never linked gives an empty list.
    QList<int> LinkList(int element)
    {
        TQueue list(QString(), InMemory);
        Db->GetLinkList(element, list);
        return ListOf(list);
    }
    // The element a concept element with a member of that name.
    int AddConcept(int parent, const QString &name, int &member)
    {
        const int e = Add(parent, name);
        // With false a refusal shows no message; it would be seen only as a member of 0.
        member = Db->MakeConcept(e, false);
        return e;
    }
    // Links two elements as the link window does: each uses the other's
    // link member.
    void LinkElements(int a, int b)
    {
        // Afterwards b stands in a's list and a in b's, without any concept being involved.
        int la = Db->GetCreateLinkNo(a), lb = Db->GetCreateLinkNo(b);
        Db->LinkRegistry->AddPositionUser(la, b);
        Db->LinkRegistry->AddPositionUser(lb, a);
    }
    void CheckAll()
    {
        ExpectSoundTree(*Db);
        CheckInvariants();
    }
    // The concept's record naming the built-in templates it asks for, which
    // the template registry then has.
    TConcept WithBuiltInTemplates(int member)
    {
        // Only the returned copy names these templates. A test that needs them in the registry has
        // to write the record itself. The numbers are those the template registry returns, so they
        // hold wherever the templates were put.
        TConcept c = ConceptRecord(member);
        c.ConceptTemplate = c.TopicTemplate = Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpWeb);
        c.ItemTemplate = Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpWebItem);
        return c;
    }
};

TEST_F(Concepts, MakingAConceptTakesTheElementsTemplateAndTitle)
{
    const int templ = Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpRTFTopic);
    ASSERT_GT(templ, 0);
    const int e = Add(1, QStringLiteral("Biology"));
    // The template has to be set before MakeConcept, which takes it over as the topic template.
    // The item template does not depend on it and keeps its built-in number.
    Db->SetTemplate(e, templ);
    const int member = Db->MakeConcept(e, false);
    ASSERT_GT(member, 0);
    const TConcept c = ConceptRecord(member);
    EXPECT_EQ(c.TopicTemplate, templ);
    EXPECT_EQ(c.ItemTemplate, int(tmpWebItem));
    EXPECT_EQ(c.TheElement, e);
    // A new concept is its own root and its own hook until a record with other values is written.
    EXPECT_EQ(c.Root, e);
    EXPECT_EQ(c.Hook, e);
    EXPECT_EQ(c.Posit, member);
    EXPECT_EQ(c.DefaultPriority, 5.0);
    EXPECT_EQ(Db->GetElementType(e), etConcept);
    EXPECT_EQ(Db->GetConceptNo(e), member);
    EXPECT_EQ(Registry().GetSlotData(member), e);
    EXPECT_EQ(ConceptUsers(member), (QList<int>{e}));
    EXPECT_EQ(Db->ConceptName(member), QStringLiteral("Biology"));

    // The count is taken first so that the two refusals can be told apart: both return 0, but only
    // the call with true adds a message.
    const int shown = Messages.Shown();
    EXPECT_EQ(Db->MakeConcept(e, true), 0);
    EXPECT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("This element has already been made into a concept"));
    EXPECT_EQ(Db->MakeConcept(e, false), 0);
    EXPECT_EQ(Messages.Shown(), shown + 1);
    CheckAll();
}

TEST_F(Concepts, ConceptNamesAreUniqueAndTheRecordsSurviveReopening)
{
    int first = 0, second = 0;
    const int a = AddConcept(1, QStringLiteral("Physics"), first);
    AddConcept(1, QStringLiteral("Physics"), second);
    // The name is looked up through a copy, so second still holds the member number for the
    // comparison below.
    int position = second;
    const QString unique = Registry().GetName(position);
    EXPECT_NE(second, first);
    // "Physics" has 7 characters, so a size of 8 means that exactly one was added. Which one is
    // left open.
    EXPECT_TRUE(unique.startsWith(QStringLiteral("Physics")) && unique.size() == 8) << unique.toStdString();
    TConcept c = ConceptRecord(first);
    c.DefaultPriority = 12.5;
    c.ItemAutoApply = amAlways;
    Registry().WriteConcept(first, c);
    // Closing and opening again makes the values below come from the stored files and not from
    // records held in memory.
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    const TConcept read = ConceptRecord(first);
    EXPECT_EQ(read.DefaultPriority, 12.5);
    EXPECT_EQ(read.ItemAutoApply, amAlways);
    EXPECT_EQ(read.TheElement, a);
    // The collection's first concept and the two.
    EXPECT_EQ(QFileInfo(Db->GetRegistryPath() + QStringLiteral("/concept.dat")).size(), 3 * ConceptRecordSize);
}

TEST_F(Concepts, SettingTheConceptNumberKeepsTheTypeAndTheUseInStep)
{
    int member = 0;
    const int e = AddConcept(1, QStringLiteral("Chemistry"), member);
    // A second user keeps the concept while e lets go of it.
    const int other = Add(1, QStringLiteral("Salt"));
    Db->SetConceptNo(other, member);
    // The counter is set to zero so that the steps below can be counted: setting the number e
    // already has adds nothing, letting go makes it 1, taking the concept again 2.
    SubsetOperationRecord.NOActs = 0;
    Db->SetConceptNo(e, member);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 0);
    Db->SetConceptNo(e, 0);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    EXPECT_EQ(Db->GetElementType(e), etTopic);
    EXPECT_EQ(ConceptUsers(member), (QList<int>{other}));
    Db->SetConceptNo(e, member);
    EXPECT_EQ(Db->GetElementType(e), etConcept);
    // The user e let go and joined again, so it now follows other.
    EXPECT_EQ(ConceptUsers(member), (QList<int>{other, e}));

    Db->SetConceptGroup(e, 7);
    EXPECT_EQ(Db->GetConceptGroup(e), 7);
    // The change of group is the third counted action. Setting the same group again leaves the
    // count at 3.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    Db->SetConceptGroup(e, 7);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    // Element 0 reads 0 and changes nothing.
    EXPECT_EQ(Db->GetConceptNo(0), 0);
    Db->SetConceptNo(0, member);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    // The concept goes with its last user.
    Db->SetConceptNo(other, 0);
    // The concept outlived the earlier release of e because other still used it. Here other has
    // gone first, so e is the last user.
    Db->SetConceptNo(e, 0);
    EXPECT_TRUE(Registry().IsDeleted(member));
}

TEST_F(Concepts, LinkingToAConceptIsMutualAndHappensOnce)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int n = Add(1, QStringLiteral("Cells"));
    // Neither end needs a link member beforehand: linking creates them, puts the elements in each
    // other's lists and makes n a user of the concept.
    Db->LinkConcept(n, member);
    EXPECT_NE(Db->GetLinkNo(n), 0);
    EXPECT_NE(Db->GetLinkNo(conceptElement), 0);
    EXPECT_TRUE(LinkList(n).contains(conceptElement));
    EXPECT_TRUE(LinkList(conceptElement).contains(n));
    EXPECT_EQ(ConceptUsers(member), (QList<int>{conceptElement, n}));
    // The link member carries the element's title and owner.
    int link = Db->GetLinkNo(n);
    EXPECT_EQ(Db->LinkRegistry->GetName(link), QStringLiteral("Cells"));
    EXPECT_EQ(Db->LinkRegistry->GetSlotData(link), n);

    // The list is kept from before the second attempt to show that a refused link adds no
    // duplicate, neither here nor among the concept's users.
    const QList<int> before = LinkList(n);
    Db->LinkConcept(n, member);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Concept has already been linked:\r\n")));
    EXPECT_EQ(LinkList(n), before);
    EXPECT_EQ(ConceptUsers(member), (QList<int>{conceptElement, n}));

    Db->RemoveConceptLink(n, member);
    EXPECT_FALSE(LinkList(n).contains(conceptElement));
    EXPECT_FALSE(LinkList(conceptElement).contains(n));
    // Only n leaves the users. The concept element stays one, and so the concept itself remains.
    EXPECT_EQ(ConceptUsers(member), (QList<int>{conceptElement}));
    Db->RemoveConceptLink(n, member);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("The concept is not connected!\r\n")));
    CheckAll();
}

TEST_F(Concepts, AMismatchedConceptMemberIsReportedAndTheLinkMade)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int n = Add(1, QStringLiteral("Cells"));
    // No link member exists yet, so even n itself is missing from the list.
    EXPECT_TRUE(LinkList(n).isEmpty());
    // A second member that claims the same concept element.
    QString name = QStringLiteral("Stray");
    const int stray = Registry().AddUniqueMember(name);
    // The stray member now points at the concept element, while that element still holds the
    // number of its own concept. This is the mismatch that LinkConcept reports.
    Registry().SetSlotData(stray, conceptElement);
    Db->LinkConcept(n, stray);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Concept pointer and link do not match!")));
    // The element's own concept member is the one linked.
    EXPECT_EQ(ConceptUsers(member), (QList<int>{conceptElement, n}));
    EXPECT_EQ(Registry().GetUserCount(stray), 0);
    EXPECT_TRUE(LinkList(conceptElement).contains(n));
}

TEST_F(Concepts, DeletingALinkedElementLeavesNoTraceInItsPartners)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int n = Add(1, QStringLiteral("Cells"));
    const int other = Add(1, QStringLiteral("Tissues"));
    Db->LinkConcept(n, member);
    // This gives n two kinds of partner, one through a concept and one through a plain link, and
    // the deletion has to clear both.
    LinkElements(n, other);
    ASSERT_TRUE(LinkList(other).contains(n));
    // Counting from here ignores messages from the setup. The deletion has to be silent, and if it
    // is not, the last message is printed with the failure.
    const int shown = Messages.Shown();
    ASSERT_TRUE(Db->DeleteNode(n));
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
    EXPECT_FALSE(LinkList(conceptElement).contains(n));
    EXPECT_FALSE(LinkList(other).contains(n));
    EXPECT_EQ(ConceptUsers(member), (QList<int>{conceptElement}));
    // The partners' own links stay.
    EXPECT_EQ(LinkList(other), (QList<int>{other}));
    EXPECT_EQ(LinkList(conceptElement), (QList<int>{conceptElement}));
    CheckAll();
}

TEST_F(Concepts, DeletingAConceptElementDisconnectsItsElements)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int a = Add(1, QStringLiteral("Cells")), b = Add(1, QStringLiteral("Genes"));
    Db->LinkConcept(a, member);
    Db->LinkConcept(b, member);
    const int shown = Messages.Shown();
    ASSERT_TRUE(Db->DeleteNode(conceptElement));
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
    // The elements a and b were still users, yet the concept is gone: deleting its own element
    // does not wait for the last user.
    EXPECT_TRUE(Registry().IsDeleted(member));
    EXPECT_EQ(LinkList(a), (QList<int>{a}));
    EXPECT_EQ(LinkList(b), (QList<int>{b}));
    TQueue network(QString(), InMemory);
    // The starting element is put in the queue by the caller, and GetNetworkLinks adds the
    // partners after it. A queue that still holds only a therefore means that no partner was
    // found.
    network.Add(a, NotUnique);
    Db->GetNetworkLinks(a, network);
    EXPECT_EQ(ListOf(network), (QList<int>{a}));
    CheckAll();
}

TEST_F(Concepts, NetworkLinksComeInPriorityOrder)
{
    // Without links the queue keeps just its starting element.
    const int lonely = Add(1, QStringLiteral("Alone"));
    TQueue network(QString(), InMemory);
    network.Add(lonely, NotUnique);
    Db->GetNetworkLinks(lonely, network);
    EXPECT_EQ(ListOf(network), (QList<int>{lonely}));

    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int low = Add(1, QStringLiteral("Low")), high = Add(1, QStringLiteral("High")),
              middle = Add(1, QStringLiteral("Middle"));
    // A lower number comes earlier, so the partners sort as 1, 50, 90. They are linked in another
    // order, low first, so the result cannot simply follow the order of linking.
    SetElementPriority(low, 90);
    SetElementPriority(high, 1);
    SetElementPriority(middle, 50);
    // At 99 the concept element would sort last, but it stays in front because it is the starting
    // element.
    SetElementPriority(conceptElement, 99);
    Db->LinkConcept(low, member);
    Db->LinkConcept(high, member);
    // A plain link takes its place by priority among the concept links: middle ends up between
    // high and low.
    LinkElements(conceptElement, middle);
    network.Clear(false);
    network.Add(conceptElement, NotUnique);
    Db->GetNetworkLinks(conceptElement, network);
    EXPECT_EQ(ListOf(network), (QList<int>{conceptElement, high, middle, low}));
}

TEST_F(Concepts, VerifyingPutsRootAndHookRight)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int hook = Add(conceptElement, QStringLiteral("Hook"));
    const int last = Add(conceptElement, QStringLiteral("Last"));
    TConcept c = ConceptRecord(member);
    c.Hook = hook;
    // The hook is written while its element exists, and only then is the element deleted. That
    // leaves a stored record which names a missing hook.
    Registry().WriteConcept(member, c);
    ASSERT_TRUE(Db->DeleteNode(hook));
    // Valid templates, so that only the hook is reported.
    c = WithBuiltInTemplates(member);

    TConcept checked = c;
    // VerifyConcept repairs the record it is given and returns false when it had to change
    // something. The new hook is last, the child that remains under the root.
    EXPECT_FALSE(Db->VerifyConcept(checked, true));
    EXPECT_EQ(checked.Hook, last);
    EXPECT_EQ(checked.Root, conceptElement);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Concept verification:\r\nHook does not exist!\r\n\r\n"
                                              "New concept settings:\r\nConcept: Biology\r\nRoot: ")
                                   + Db->ElementDescription(conceptElement) + QStringLiteral("\r\nHook: ")
                                   + Db->ElementDescription(last));
    // Verified again, the record needs nothing.
    EXPECT_TRUE(Db->VerifyConcept(checked, true));
    // A hook outside the root's branch goes back to the root.
    checked.Hook = Add(1, QStringLiteral("Elsewhere"));
    // The hook exists this time but hangs under element 1, beside the concept element and not
    // below it. Existing is not enough for a hook; it must lie in the root's branch.
    EXPECT_FALSE(Db->VerifyConcept(checked, false));
    EXPECT_EQ(checked.Hook, conceptElement);
    // With root and hook gone both become the root of the tree.
    checked.Root = checked.Hook = 999;
    EXPECT_FALSE(Db->VerifyConcept(checked, false));
    EXPECT_EQ(checked.Root, 1);
    EXPECT_EQ(checked.Hook, 1);
}

TEST_F(Concepts, VerifyingReplacesMissingTemplates)
{
    int member = 0;
    AddConcept(1, QStringLiteral("Biology"), member);
    // A new concept names the built-in templates by their usual places; the
    // article template is gone from its place, and the item template named
    // lies beyond the registry.
    Db->TemplateRegistry->TRegistry::DeleteMember(tmpWeb, false);
    TConcept c = ConceptRecord(member);
    c.ItemTemplate = 500;
    EXPECT_FALSE(Db->VerifyConcept(c, true));
    // The replacements are looked up by name, since a restored template need not return to its old
    // number.
    int article = 0, item = 0;
    ASSERT_TRUE(Db->TemplateRegistry->FindPosition(QStringLiteral("Article"), article));
    ASSERT_TRUE(Db->TemplateRegistry->FindPosition(QStringLiteral("Item"), item));
    EXPECT_EQ(c.ConceptTemplate, article);
    EXPECT_EQ(c.TopicTemplate, article);
    EXPECT_EQ(c.ItemTemplate, item);
    // The task template was never missing, so it keeps its number: only the missing ones are
    // replaced.
    EXPECT_EQ(c.TaskTemplate, int(tmpTask));
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("\r\nMissing item template replaced with \"Item\"")));
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("\r\nMissing topic template replaced with \"Article\"")));
}

TEST_F(Concepts, AFullHookMovesToANewFolder)
{
    // The low limit lets three children fill the hook below. It is set before they are added.
    Db->ChildrenLimit = 3;
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int hook = Add(conceptElement, QStringLiteral("Hook"));
    for (int i = 0; i < 3; ++i)
        Add(hook, QStringLiteral("x"));
    TConcept c = WithBuiltInTemplates(member);
    c.Hook = hook;
    Registry().WriteConcept(member, c);

    Db->CheckConcept(member, c);
    // One new folder beside the full hook (n = 1) becomes the hook.
    EXPECT_EQ(Db->GetParent(c.Hook), conceptElement);
    // The full hook is left where it is and a sibling takes over its role. The concept element had
    // one child, the old hook, so the new folder's title carries the number 2.
    EXPECT_NE(c.Hook, hook);
    EXPECT_TRUE(Db->IsDismissed(c.Hook));
    EXPECT_EQ(Db->GetTitle(c.Hook), QStringLiteral("[2] Biology"));
    // CheckConcept updates both the caller's record and the stored one, so the two must agree.
    EXPECT_EQ(ConceptRecord(member).Hook, c.Hook);
    CheckAll();
}

TEST_F(Concepts, AFullRootGetsTwoFolders)
{
    Db->ChildrenLimit = 3;
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    // A new concept's hook is the root itself, so these three children fill root and hook at once.
    // No sibling can be used here, as the hook has to stay below the root.
    QList<int> kids;
    for (int i = 0; i < 3; ++i)
        kids << Add(conceptElement, QStringLiteral("x"));
    TConcept c = WithBuiltInTemplates(member);
    Db->CheckConcept(member, c);
    TQueue children(QString(), InMemory);
    Db->GetChildren(conceptElement, children);
    // The three children have moved down a level, leaving just the two folders under the root. The
    // assertion also protects the reading of item 2.
    ASSERT_EQ(children.Size, 2);
    const int first = children.GetItem(1), second = children.GetItem(2);
    EXPECT_EQ(c.Hook, second);
    EXPECT_EQ(Db->GetTitle(first), QStringLiteral("[1] Biology"));
    EXPECT_EQ(Db->GetTitle(second), QStringLiteral("[2] Biology"));
    TQueue moved(QString(), InMemory);
    Db->GetChildren(first, moved);
    // The first folder receives the old children in their former order, while the second becomes
    // the hook for new ones.
    EXPECT_EQ(ListOf(moved), kids);
    CheckAll();
}

TEST_F(Concepts, AConceptElementRootedInItselfKeepsItsConceptWherever)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int elsewhere = Add(1, QStringLiteral("Elsewhere"));
    // The move changes the parent but not the concept's root, which is still the element itself.
    // It therefore stays inside its own branch at any place in the tree.
    ASSERT_TRUE(Db->MoveHElement(conceptElement, elsewhere, dmOnNode));
    Db->ResetWrongConcept(conceptElement, 0);
    EXPECT_EQ(Db->GetConceptNo(conceptElement), member);
    EXPECT_EQ(Db->GetElementType(conceptElement), etConcept);
}

TEST_F(Concepts, AnElementOutsideItsConceptsBranchIsReset)
{
    int member = 0;
    const int conceptElement = AddConcept(1, QStringLiteral("Biology"), member);
    const int inside = Add(conceptElement, QStringLiteral("Inside"));
    TConcept c = ConceptRecord(member);
    // The root becomes a child of the concept element, so the element lies above the branch and
    // not in it. The record must be written, because ResetWrongConcept is given only the element.
    c.Root = inside;
    Registry().WriteConcept(member, c);
    // The concept element now stands outside its own concept's branch; with
    // no current concept covering it, it becomes a topic.
    CurrentConcept = TConcept();
    Db->ResetWrongConcept(conceptElement, 0);
    EXPECT_EQ(Db->GetConceptNo(conceptElement), 0);
    EXPECT_EQ(Db->GetElementType(conceptElement), etTopic);
}

TEST_F(Concepts, TheCurrentConceptGivesNewElementsTheirDefaults)
{
    // The collection's first concept has the built-in defaults.
    const int shown = Messages.Shown();
    Db->AssignCurrentConcept(true);
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(Db->CurrentConceptDefaults().DefaultPriority, 5.0);

    int member = 0;
    AddConcept(1, QStringLiteral("Biology"), member);
    // Setting the number alone is not enough: AssignCurrentConcept brings the name, the defaults
    // and the displayed concept into line with it.
    CurrentConceptNo = member;
    Db->AssignCurrentConcept(true);
    EXPECT_EQ(Db->CurrentConceptName(), QStringLiteral("Biology"));
    // A member of 0 stands for the current concept here.
    EXPECT_EQ(Db->ConceptName(0), QStringLiteral("Biology"));
    EXPECT_EQ(Doubles.ElementWindow.DisplayedConcepts.last(), member);
    const TDatabase::TConceptDefaults defaults = Db->CurrentConceptDefaults();
    EXPECT_EQ(defaults.Posit, member);
    EXPECT_EQ(defaults.DefaultPriority, 5.0);
    CheckAll();
}

TEST_F(Concepts, ADeletedCurrentConceptIsReplacedByTheFirst)
{
    int alpha = 0, beta = 0;
    // Beta is made before Alpha, so choosing Alpha shows that the name decides and not the order
    // of creation.
    AddConcept(1, QStringLiteral("Beta"), beta);
    AddConcept(1, QStringLiteral("Alpha"), alpha);
    // No current concept: the first in name order.
    CurrentConceptNo = 0;
    Db->AssignCurrentConcept(false);
    EXPECT_EQ(CurrentConceptNo, alpha);
    CurrentConceptNo = beta;
    // Only the registry member is deleted. CurrentConceptNo still holds its number, which is what
    // AssignCurrentConcept has to notice.
    Registry().DeleteMember(beta, false);
    Db->AssignCurrentConcept(false);
    EXPECT_EQ(CurrentConceptNo, alpha);
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("Current concept is marked as deleted\r\nChoosing new concept: \r\n\"Alpha\""));
    // The record of the current concept is replaced together with its number, so the two never
    // name different concepts here.
    EXPECT_EQ(CurrentConcept.Posit, alpha);
}

TEST_F(Concepts, ImportedConceptsAreIntegratedAndTranslated)
{
    TNumberMap table;
    TQueue made(QString(), InMemory);
    // The import code reaches the table and the queue through these globals, so they are set
    // before the first IntegrateConcept.
    ImportElementTable = &table;
    ImportedConcepts = &made;
    const int e = Add(1, QStringLiteral("Imported"));
    const int hook = Add(e, QStringLiteral("Imported hook"));
    // Without a name no concept is made, and the element keeps the concept number 0.
    Db->IntegrateConcept(e, QString(), 10, 11, 7.5);
    EXPECT_EQ(Db->GetConceptNo(e), 0);
    Db->IntegrateConcept(e, QStringLiteral("Geology"), 10, 11, 7.5);
    const int member = Db->GetConceptNo(e);
    ASSERT_GT(member, 0);
    EXPECT_EQ(ListOf(made), (QList<int>{member}));
    EXPECT_EQ(Db->ConceptName(member), QStringLiteral("Geology"));
    TConcept c = ConceptRecord(member);
    // The root and hook are stored as the source's own numbers, 10 and 11, since the elements they
    // stand for may not be known yet.
    EXPECT_EQ(c.Root, 10);
    EXPECT_EQ(c.Hook, 11);
    EXPECT_EQ(c.DefaultPriority, 7.5);
    // Source element 10 became e, 11 became the hook.
    table.Set(10, e);
    table.Set(11, hook);
    Db->CorrectConcepts();
    // The record is read again because the earlier copy still holds 10 and 11. The stored one now
    // has e and hook, as the table maps them.
    c = ConceptRecord(member);
    EXPECT_EQ(c.Root, e);
    EXPECT_EQ(c.Hook, hook);
    // Both globals point at locals of this test and are cleared before those go out of scope.
    ImportElementTable = nullptr;
    ImportedConcepts = nullptr;
}

} // namespace
