// The concept registry of a collection: its first concept, the record file,
// the refusals to delete, the slot-data check and the branches of concepts.
#include "database/CollectionFixture.h"

#include "database/FileScopes.h"
#include "registries/ConceptRegistry.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs the concept registry inside a new collection and checks both what its calls return and what
// they leave in the record file, the slot data and the elements. SetUp opens the collection, so
// each test starts with one concept already there: member 1, standing on element 1. Further
// concepts come from AddConcept, which goes through the database and makes a topic first, or
// straight from the registry's own AddConcept. Refusals and warnings are read from the recorded
// Messages, and where their number matters it is compared with a count taken just before the step
// under test.
class ConceptRegistry : public CollectionFixture {
protected:
    void SetUp() override
    {
        Db->DuringEntry = true;
        QString path = CollectionsFolder() + QStringLiteral("/Biology.kno");
        // A fatal failure here keeps the test body from running, so the tests may use Db without
        // checking it again.
        ASSERT_TRUE(Db->OpenDatabase(path, true) && Db->Opened());
    }
    TConceptRegistry &Concepts() { return *Db->ConceptRegistryExt(); }
    QString DatFile() { return Db->GetRegistryPath() + QStringLiteral("/concept.dat"); }
    TConcept Record(int member)
    {
        // GetConcept takes the position by reference and sets it to 0 for a deleted concept; the
        // copy keeps the caller's number as it was.
        int position = member;
        return Concepts().GetConcept(position);
    }
    // InitConcept with false gives the built-in record, with true the defaults of the current
    // concept. Padded and deleted records are compared with the former.
    TConcept BuiltIn()
    {
        TConcept c;
        Concepts().InitConcept(c, false);
        return c;
    }
    int AddTopic(int parent) { return Db->AddNewElement(-1, parent, dmOnNode, etTopic); }
    // A concept on a new topic under parent; the topic comes back in element.
    int AddConcept(const QString &name, int parent, int &element)
    {
        element = AddTopic(parent);
        Db->SetTitle(element, name);
        // The result is a registry member, not an element number: Record and DeleteMember take the
        // member, GetConceptNo and GetElementType the element.
        return Db->MakeConcept(element, false);
    }
    QList<int> Users(int member)
    {
        TQueue users(QString(), InMemory);
        Concepts().GetFullUserList(member, users);
        QList<int> list;
        // Queue items count from 1, so the loop includes Size itself.
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return list;
    }
};

TEST_F(ConceptRegistry, ANewCollectionHasItsRootConcept)
{
    ASSERT_EQ(Concepts().RegistrySize[0], 1);
    int position = 1;
    EXPECT_EQ(Concepts().GetName(position), QStringLiteral("Root: Biology"));
    const TConcept root = Record(1);
    EXPECT_EQ(root.TheElement, 1);
    EXPECT_EQ(root.Root, 1);
    EXPECT_EQ(root.Hook, 1);
    EXPECT_EQ(root.ItemTemplate, 13);
    EXPECT_EQ(root.ConceptTemplate, 11);
    EXPECT_EQ(root.TopicTemplate, 11);
    EXPECT_EQ(root.TaskTemplate, 6);
    EXPECT_EQ(root.DefaultPriority, 5.0);
    EXPECT_EQ(root.Posit, 1);
    // The file is its records and nothing else: member n starts at byte (n - 1) *
    // ConceptRecordSize.
    EXPECT_EQ(QFile(DatFile()).size(), ConceptRecordSize);
    EXPECT_EQ(Concepts().GetSlotData(1), 1);
    EXPECT_EQ(Users(1), QList<int>{1});
    EXPECT_EQ(CurrentConceptNo, 1);
    EXPECT_EQ(Db->GetConceptNo(1), 1);
    EXPECT_EQ(Db->GetElementType(1), etConcept);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

// Five records are cut down to two, and opening must bring the file back to LastPosition records.
// The lost ones return as built-in records, without the priority of 7.5 they were added with; the
// two that were left must not change by a byte.
TEST_F(ConceptRegistry, OpeningPadsTheRecordFileWithBuiltInRecords)
{
    TConcept c = BuiltIn();
    c.DefaultPriority = 7.5;
    for (const char *name : {"A", "B", "C", "D"})
        ASSERT_GT(Concepts().AddConcept(c, QString::fromLatin1(name), false), 0);
    ASSERT_EQ(Concepts().LastPosition, 5);
    QFile dat(DatFile());
    ASSERT_TRUE(dat.open(QIODevice::ReadWrite));
    const QByteArray kept = dat.read(2 * ConceptRecordSize);
    ASSERT_TRUE(dat.resize(2 * ConceptRecordSize));
    dat.close();

    // OpenRegistryFiles sets this to true when it has opened the files itself, and
    // CloseRegistryFiles takes it back to know that it is to close them.
    bool shut = false;
    Concepts().OpenRegistryFiles(shut);
    ASSERT_TRUE(shut);
    EXPECT_TRUE(Concepts().RecordFileOpened());
    Concepts().CloseRegistryFiles(shut);
    EXPECT_FALSE(Concepts().RecordFileOpened());

    const QByteArray bytes = FileBytes(DatFile());
    ASSERT_EQ(bytes.size(), 5 * ConceptRecordSize);
    EXPECT_EQ(bytes.left(2 * ConceptRecordSize), kept);
    // n counts records from 0, so 2 to 4 are members 3 to 5.
    for (int n = 2; n < 5; ++n)
        EXPECT_EQ(bytes.mid(n * ConceptRecordSize, ConceptRecordSize), WriteConceptRecord(BuiltIn())) << n;
}

TEST_F(ConceptRegistry, TheLastConceptAndTheRootsConceptStay)
{
    ConfirmationsOn = true;
    EXPECT_FALSE(Concepts().DeleteMember(1, true));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot delete the default concept"));
    EXPECT_FALSE(Concepts().IsDeleted(1));

    int element = 0;
    // With a second concept the first one is no longer the last, so the next refusal must come
    // from its tie to the root element.
    const int physics = AddConcept(QStringLiteral("Physics"), 1, element);
    ASSERT_GT(physics, 0);
    EXPECT_FALSE(Concepts().DeleteMember(1, true));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot delete the concept associated with the root element"));
    EXPECT_FALSE(Concepts().IsDeleted(1));
    CheckInvariants();
}

TEST_F(ConceptRegistry, DeletingAConceptMakesItsElementATopic)
{
    int element = 0;
    const int physics = AddConcept(QStringLiteral("Physics"), 1, element);
    const int linked = AddTopic(1);
    Db->LinkConcept(linked, physics);
    ASSERT_EQ(Db->GetElementType(element), etConcept);
    Db->DismissElement(element);
    // Counted after the setup, so that only messages of the deletion itself are measured.
    const int shown = Messages.Shown();

    EXPECT_TRUE(Concepts().DeleteMember(physics, true));
    EXPECT_TRUE(Concepts().IsDeleted(physics));
    EXPECT_EQ(Db->GetConceptNo(element), 0);
    EXPECT_EQ(Db->GetElementType(element), etTopic);
    // The dismissed element without children is shown for the user to deal
    // with.
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Concept element is no longer used\r\n") + Db->ElementDescription(element));
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), element);
    CheckInvariants();
}

TEST_F(ConceptRegistry, ASlotDataMismatchIsReportedOnceAndCorrected)
{
    int element = 0;
    const int physics = AddConcept(QStringLiteral("Physics"), 1, element);
    const int other = AddTopic(1);
    TConcept c = Record(physics);
    // The record now names another topic while the slot data still names the concept's own
    // element.
    c.TheElement = other;
    const int shown = Messages.Shown();
    Concepts().WriteConcept(physics, c);
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Slot data element pointer mismatch\r\n   Slot data: ")
                                   + Db->ElementDescription(element) + QStringLiteral("\r\n   Element ptr: ")
                                   + Db->ElementDescription(other));
    EXPECT_EQ(Concepts().GetSlotData(physics), other);
    // The first write made the slot data follow the record, so the same write finds them equal and
    // stays silent.
    Concepts().WriteConcept(physics, c);
    EXPECT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Record(physics).TheElement, other);
}

TEST_F(ConceptRegistry, WritingTheCurrentConceptChangesItsDefaultsAtOnce)
{
    TConcept c = Record(CurrentConceptNo);
    c.DefaultPriority = 12.5;
    c.ItemAutoApply = amAlways;
    Concepts().WriteConcept(CurrentConceptNo, c);
    TConcept defaults;
    // True asks for the defaults of the current concept, which must already show the record just
    // written.
    Concepts().InitConcept(defaults, true);
    EXPECT_EQ(defaults.DefaultPriority, 12.5);
    EXPECT_EQ(defaults.ItemAutoApply, amAlways);
    EXPECT_EQ(defaults.Posit, CurrentConceptNo);
}

TEST_F(ConceptRegistry, ElementsBelongToTheBranchOfTheirConcept)
{
    int element = 0;
    const int physics = AddConcept(QStringLiteral("Physics"), 1, element);
    // This topic is no concept itself; it belongs to Physics only through its parent.
    const int inside = AddTopic(element);
    const int outside = AddTopic(1);
    EXPECT_TRUE(Concepts().BelongToConcept(element, physics));
    EXPECT_TRUE(Concepts().BelongToConcept(inside, physics));
    EXPECT_FALSE(Concepts().BelongToConcept(outside, physics));
    EXPECT_TRUE(Concepts().BelongToConcept(outside, 1));
    // Concept 0 stands for no concept, and no branch belongs to it.
    EXPECT_FALSE(Concepts().BelongToConcept(inside, 0));
}

TEST_F(ConceptRegistry, DeletedConceptsReadAsTheBuiltInRecord)
{
    int element = 0;
    const int physics = AddConcept(QStringLiteral("Physics"), 1, element);
    // The variable is used again: from here on it holds the element of Chemistry, which the last
    // check relies on.
    const int chemistry = AddConcept(QStringLiteral("Chemistry"), 1, element);
    ASSERT_TRUE(Concepts().DeleteMember(physics, false));
    int position = physics;
    const TConcept read = Concepts().GetConcept(position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(read, BuiltIn());
    EXPECT_EQ(Messages.Last(), QStringLiteral("Concept #%1 has been deleted").arg(physics));
    position = chemistry;
    EXPECT_EQ(Concepts().GetConcept(position).TheElement, element);
    // Deleting Physics does not renumber the concepts after it.
    EXPECT_EQ(position, chemistry);
}

TEST_F(ConceptRegistry, ConceptNamesAreAlwaysMadeUnique)
{
    int element = 0;
    const int physics = AddConcept(QStringLiteral("Physics"), 1, element);
    Concepts().RenameMember(physics, QStringLiteral("Root: Biology"), false);
    int position = physics;
    const QString name = Concepts().GetName(position);
    // "Root: Biology" has 13 characters and is taken by member 1, so a length of 14 means that
    // exactly one character was added to tell the names apart.
    EXPECT_TRUE(name.startsWith(QStringLiteral("Root: Biology")) && name.size() == 14) << name.toStdString();
    EXPECT_EQ(Doubles.ElementWindow.DisplayedConcepts.last(), CurrentConceptNo);
}

} // namespace
