/*
 * Runs elements through adding, deleting, reviving, copying, importing and changing type, each
 * test on a collection of its own that starts with root element 1. A test calls the methods of Db,
 * then compares the returned numbers, the records, the tree text, the counters in DataRecord and
 * the queues. One operation has to change several of these stores together, so CheckAll compares
 * them with each other. Messages and Main hold what was shown and which elements were reported,
 * and tests clear or read them around a call.
 */
#include "database/CollectionFixture.h"
#include "database/TreeInvariants.h"

#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/FileScopes.h"
#include "memory/MemoryModel.h"
#include "memory/priority/Priority.h"
#include "platform/ByteOrder.h"
#include "registries/Concept.h"
#include "registries/Registry.h"
#include "statistics/StatisticsServices.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace {

// Builds a collection before each test and shortens the calls the tests repeat. Changes to a
// TItemInfo got from Record stay local until SetItemInfo stores them.
class ElementCreation : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
    }
    // Element files, tree, header and priority queue agree.
    void CheckAll()
    {
        ExpectPriorityQueueOfLiveElements(*Db);
        CheckInvariants();
    }
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    // Gives the number of the new element, or 0 when the place is refused. By default the element
    // becomes a topic and the last child of the parent.
    int Add(int parent, TElementType type = etTopic, TDropMode how = dmOnNode)
    {
        return Db->AddNewElement(-1, parent, how, type);
    }
};

TEST_F(ElementCreation, WithoutDeletedRecordsANewElementTakesTheNextNumber)
{
    for (int expected = 2; expected <= 12; ++expected) {
        RandSeed(expected);
        EXPECT_EQ(Add(1), expected);
        CheckAll();
    }
    EXPECT_EQ(Db->ItemInfoSize(), 12);
    EXPECT_EQ(Db->GetHierarchySize(), 12);
}

// Thousands of elements added in a bulk pass under a few parents, at changing
// default priorities, some given another priority and some deleted again: the
// priority queue (in memory and, once saved, on disk) holds the order that
// putting each element at its place in a plain list gives, and every parent's
// children are the ones added to it, in order.
TEST_F(ElementCreation, ManyNewElementsKeepThePriorityOrderAndTheTree)
{
    std::vector<int> order;
    for (int p = 1; p <= Db->PQueue->Size; ++p)
        order.push_back(Db->PQueue->GetItem(p));
    // Models the priority queue as a plain list. The element is taken out first, so that its
    // position is worked out from the length without it, as for an element that is new to the
    // queue.
    const auto place = [&order](int element, double percent) {
        std::erase(order, element);
        const int at = PriorityInsertPosition(percent, int(order.size()));
        // PriorityInsertPosition counts from 1, so 1 means the front; the minimum holds a position
        // past the end at the end.
        order.insert(order.begin() + std::min<size_t>(size_t(at - 1), order.size()), element);
    };
    const TConcept savedConcept = CurrentConcept;
    // A braced list is evaluated from left to right, so the calls of Add run in this order. The
    // queue was copied into the model before them, so they are placed in it by hand at 0, the
    // default priority in force.
    const std::vector<int> parents = {1, Add(1), Add(1), Add(1)};
    for (const int parent : parents)
        if (parent != 1)
            place(parent, 0);
    std::map<int, std::vector<int>> children;
    children[1] = {parents[1], parents[2], parents[3]};
    RandSeed(3);
    {
        TElementFilesScope files(*Db);
        const bool suspended = std::exchange(SuspendQueueSaving, true);
        const bool bulk = std::exchange(BulkOperationRunning, true);
        for (int i = 0; i < 3000; ++i) {
            const int parent = parents[size_t(i % 4)];
            // The first 200 of every 600 elements go in at 0, which crowds them at one place; the
            // others spread over 0 to 100 in tenths. At i = 200 this gives 200 * 37 % 1001 = 393,
            // so 39.3.
            CurrentConcept.DefaultPriority = (i / 200) % 3 == 0 ? 0 : (i * 37 % 1001) / 10.0;
            const int n = Add(parent, i % 3 == 0 ? etItem : etTopic);
            ASSERT_GT(n, 0);
            place(n, CurrentConcept.DefaultPriority);
            children[parent].push_back(n);
            if (i % 7 == 0) {
                // The list holds at least n, just added, so the remainder is a valid index. At i =
                // 7 the list has two members, and 7 % 2 = 1 picks the newer. The percentage 7 * 13
                // % 997 / 9.97 is then about 9.13; it stays below 100.
                const int moved = children[parent][size_t(i) % children[parent].size()];
                const double percent = (i * 13 % 997) / 9.97;
                SetElementPriority(moved, percent);
                place(moved, percent);
            }
            if (i % 50 == 49) {
                // Takes the middle child of each parent in turn. The root's list begins with the
                // three other parents but is long enough by now that its middle is a leaf: 16
                // entries at i = 49, so index 8. Deleting a parent would take its whole branch
                // along and break the model.
                std::vector<int> &list = children[parents[size_t(i / 50) % 4]];
                const int gone = list[list.size() / 2];
                ASSERT_TRUE(Db->DeleteNode(gone));
                std::erase(list, gone);
                std::erase(order, gone);
            }
        }
        BulkOperationRunning = bulk;
        SuspendQueueSaving = suspended;
    }
    CurrentConcept = savedConcept;
    // The queue is saved by hand, as saving was suspended during the loop. The file is then read
    // without the queue class, so that the copy in memory and the one on disk are each compared
    // with the model.
    Db->PQueue->Save();
    std::vector<int> queued;
    for (int p = 1; p <= Db->PQueue->Size; ++p)
        queued.push_back(Db->PQueue->GetItem(p));
    EXPECT_EQ(queued, order);
    QFile file(Db->PQueue->Filename);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<int> stored;
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        stored.push_back(GetLE<int32_t>(bytes.constData() + i));
    EXPECT_EQ(stored, order);
    for (const auto &[parent, expected] : children) {
        std::vector<int> chain;
        for (int c = Db->GetFirstChild(parent); c != 0; c = Db->GetNextSibling(c))
            chain.push_back(c);
        EXPECT_EQ(chain, expected) << "children of #" << parent;
    }
    // Root, three parents and 3000 additions, less one deletion every 50 steps: 1 + 3 + 3000 - 60
    // = 2944.
    EXPECT_EQ(Db->DataRecord.Total, int(order.size()));
    ExpectSoundTree(*Db);
    CheckAll();
}

TEST_F(ElementCreation, ANewElementReusesADeletedNumber)
{
    for (int i = 0; i < 20; ++i)
        Add(1);
    // Every number but 2 deleted: five probes all but surely find one.
    for (int e = 3; e <= 21; ++e)
        ASSERT_TRUE(Db->DeleteNode(e));
    CheckAll();
    const int n = Add(2, etItem);
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 21);
    // Still 21 records: the element took over a deleted one and none was appended.
    EXPECT_EQ(Db->ItemInfoSize(), 21);
    const TItemInfo record = Record(n);
    EXPECT_EQ(record.EStatus, esPending);
    EXPECT_EQ(record.EType, etItem);
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(2(%1))").arg(n));
    EXPECT_EQ(Db->DataRecord.ItemTotal, 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckAll();
}

TEST_F(ElementCreation, TheSameSeedProbesTheSameNumbers)
{
    for (int i = 0; i < 30; ++i)
        Add(1);
    // Frees the even numbers 2 to 30, fifteen of the 31, so that there is a choice for the seed to
    // decide.
    for (int e = 2; e <= 31; e += 2)
        ASSERT_TRUE(Db->DeleteNode(e));
    RandSeed(7);
    const int first = Add(1);
    // Deleting it again restores the same set of free numbers; without that the same seed would
    // meet other records and could end on another number.
    ASSERT_TRUE(Db->DeleteNode(first));
    RandSeed(7);
    EXPECT_EQ(Add(1), first);
    CheckAll();
}

TEST_F(ElementCreation, AddingAndDeletingMovesTheCounters)
{
    const int topic = Add(1);
    const int item = Add(topic, etItem);
    EXPECT_EQ(Db->DataRecord.Total, 3);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 1);
    CheckAll();
    // The new element enters the priority queue at the current concept's
    // default priority (0: the top).
    EXPECT_EQ(Db->PQueue->GetItem(1), item);
    ASSERT_TRUE(Db->DeleteNode(item));
    EXPECT_EQ(Db->DataRecord.Total, 2);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 0);
    EXPECT_FALSE(Db->PQueue->InQueue(item));
    CheckAll();
    ASSERT_TRUE(Db->DeleteNode(topic));
    EXPECT_EQ(Db->DataRecord.Total, 1);
    const TItemInfo deleted = Record(topic);
    EXPECT_EQ(deleted.EStatus, esDeleted);
    EXPECT_EQ(deleted.EType, etTopic);
    EXPECT_EQ(deleted.TitlePtr, -1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckAll();
}

TEST_F(ElementCreation, InsertsAboveANode)
{
    const int a = Add(1);
    const int b = Add(a, etTopic, dmAbove);
    // dmAbove puts the new element directly before a, so the second insertion lands between b and
    // a.
    const int c = Add(a, etItem, dmAbove);
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(%1,%2,%3)").arg(b).arg(c).arg(a));
    CheckAll();
}

TEST_F(ElementCreation, AnElementWithoutAPlaceInTheTreeIsNotMade)
{
    const int a = Add(1), b = Add(1);
    ASSERT_TRUE(Db->DeleteNode(b));
    // The files are copied after b is deleted, so its record is free: a refused call that had
    // filled it before finding the place invalid would change these bytes.
    const QByteArray records = FileBytes(CollectionFolder() + "/info/ElementInfo.dat");
    const QVector<THElement> nodes = ReadTreeFile(*Db);
    struct Place {
        int parent;
        TDropMode how;
    };
    // The places are a deleted parent, a number past the last record, 0, the root, which can have
    // no sibling, and a drop mode that gives no place. Asking for items lets ItemTotal show a
    // count that was raised too early.
    for (Place place : {Place{b, dmOnNode}, Place{40, dmOnNode}, Place{0, dmAbove}, Place{1, dmAbove},
                        Place{a, dmNowhere}}) {
        EXPECT_EQ(Add(place.parent, etItem, place.how), 0) << place.parent;
        EXPECT_TRUE(Messages.Last().contains(QStringLiteral("\r\nCannot add new element at %1\r\n").arg(place.parent)))
            << Messages.Last().toStdString();
    }
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/ElementInfo.dat"), records);
    EXPECT_EQ(ReadTreeFile(*Db), nodes);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 0);
    // Below the last child is last under its parent.
    const int c = Add(a, etTopic, dmBelow);
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(%1,%2)").arg(a).arg(c));
    CheckAll();
}

TEST_F(ElementCreation, ABranchIsDeletedLeafFirstAndTheRootNever)
{
    const int a = Add(1), b = Add(a), c = Add(b), d = Add(a), e = Add(1);
    Main.ParameterChanges.clear();
    ASSERT_TRUE(Db->DeleteNode(a));
    // The branch is a(b(c),d). Children go from last to first and each before its parent: d, then
    // c below b, then b and a. Deleting a parent first would leave children hanging on a deleted
    // node.
    EXPECT_EQ(Main.ParameterChanges, (QList<int>{d, c, b, a}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 4);
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(%1)").arg(e));
    CheckAll();

    const int f = Add(e);
    Main.ParameterChanges.clear();
    // The call fails for the root, yet its branch is gone by then: f and e are deleted before the
    // root is reached and refused.
    EXPECT_FALSE(Db->DeleteNode(1));
    EXPECT_EQ(Main.ParameterChanges, (QList<int>{f, e}));
    EXPECT_EQ(Messages.Last(), "Cannot delete root element");
    EXPECT_EQ(TreeText(*Db), "1");
    EXPECT_FALSE(Db->IsDeleted(1));
    EXPECT_EQ(Db->DataRecord.Total, 1);
    CheckAll();
}

// Counts the progress boxes in existence at each refresh of the statistics,
// which every disposed element asks for.
class TBoxCounter : public TStatisticsWindowServices {
public:
    QList<int> Boxes;
    void Update() override { Boxes << TProgressBox::Count(); }
};

TEST_F(ElementCreation, ABranchOfMoreThanFifteenIsDeletedWithAProgressBox)
{
    TBoxCounter counter;
    // The counter lives on the stack, so the former services have to be put back before the test
    // returns.
    TStatisticsServices *old = SetStatisticsServices(&counter);
    // With its 14 children this branch has 15 elements and gets no box; the next one has 20 and
    // gets one.
    const int small = Add(1);
    for (int i = 0; i < 14; ++i)
        Add(small);
    const int large = Add(1);
    for (int i = 0; i < 19; ++i)
        Add(large);
    ASSERT_TRUE(Db->DeleteNode(small));
    EXPECT_EQ(counter.Boxes, QList<int>(15, 0));
    counter.Boxes.clear();
    ASSERT_TRUE(Db->DeleteNode(large));
    EXPECT_EQ(counter.Boxes, QList<int>(20, 1));
    EXPECT_EQ(TProgressBox::Count(), 0);
    SetStatisticsServices(old);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 20);
    EXPECT_EQ(TreeText(*Db), "1");
    CheckAll();
}

TEST_F(ElementCreation, ArrangingFoldersDeletesOnlyDismissedElements)
{
    const int a = Add(1), b = Add(a), c = Add(a);
    // c is the last child and so goes first; b is not dismissed and stops the call there. The
    // false result doesn't undo the deletion of c, while a and b stay.
    Db->SetDismiss(c);
    Db->ArrangingFolders = true;
    EXPECT_FALSE(Db->DeleteNode(a));
    Db->ArrangingFolders = false;
    EXPECT_EQ(Messages.Last(), "Trying to delete an in-process element!\r\n" + Db->ElementDescription(b));
    EXPECT_TRUE(Db->IsDeleted(c));
    EXPECT_FALSE(Db->IsDeleted(b));
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(%1(%2))").arg(a).arg(b));
    CheckAll();
}

TEST_F(ElementCreation, RemovingAnElementClearsItsQueuesAndUserships)
{
    const int e = Add(1, etItem);
    // Each registry gets a member with e as its user, and the record gets the four numbers, so
    // that both sides of the link exist before the deletion has to clear them.
    int title = Db->TextRegistry->AddMemberWithUser("A title", e);
    int comment = Db->CommentRegistry->AddMemberWithUser("A comment", e);
    int templ = Db->TemplateRegistry->AddMemberWithUser("A template", e);
    int reference = Db->ReferenceRegistry->AddMemberWithUser("A reference", e);
    TItemInfo record = Record(e);
    record.TitlePtr = title;
    record.Comment = comment;
    record.Template = templ;
    record.ReferenceNo = reference;
    Db->SetItemInfo(e, record);
    Db->Pending->Add(e, Unique);
    Db->Drill->Add(e, Unique);
    CheckAll();

    ASSERT_TRUE(Db->DeleteNode(e));
    EXPECT_FALSE(Db->Pending->InQueue(e));
    EXPECT_FALSE(Db->Drill->InQueue(e));
    EXPECT_FALSE(Db->PQueue->InQueue(e));
    EXPECT_FALSE(Db->TextRegistry->IsRegistered(title, e, false));
    EXPECT_FALSE(Db->CommentRegistry->IsRegistered(comment, e, false));
    EXPECT_FALSE(Db->TemplateRegistry->IsRegistered(templ, e, false));
    EXPECT_FALSE(Db->ReferenceRegistry->IsRegistered(reference, e, false));
    EXPECT_EQ(Db->DataRecord.ItemTotal, 0);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckAll();

    // A second removal reports and leaves the record as it is.
    const TItemInfo before = Record(e);
    // The element is already deleted, so the call has to end with the message and not lower a
    // counter a second time, which CheckAll below would notice.
    Db->RemoveElement(e, true);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Element has already been deleted: #%1").arg(e));
    EXPECT_EQ(Record(e), before);
    Db->RemoveElement(0, true);
    EXPECT_EQ(Messages.Last(), "Deleting Element #0");
    CheckAll();
}

TEST_F(ElementCreation, EmptyingAnElementKeepsItLive)
{
    const int e = Add(1, etItem);
    TItemInfo record = Record(e);
    record.Repetitions = 4;
    record.FI = 7;
    Db->SetItemInfo(e, record);
    Db->RemoveElement(e, false);
    const TItemInfo emptied = Record(e);
    EXPECT_EQ(emptied.EStatus, esPending);
    EXPECT_EQ(emptied.EType, etItem);
    EXPECT_EQ(emptied.Repetitions, 0);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 1);
    CheckAll();
}

TEST_F(ElementCreation, UndeleteRevivesOnlyADeletedElement)
{
    const int a = Add(1), b = Add(1);
    ASSERT_TRUE(Db->DeleteNode(b));
    // The arguments decide place and type: b was a topic below the root and comes back as an item
    // below a, pending again.
    Db->UndeleteElement(b, a, etItem);
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(%1(%2))").arg(a).arg(b));
    EXPECT_EQ(Record(b).EStatus, esPending);
    EXPECT_TRUE(Db->Pending->InQueue(b));
    EXPECT_EQ(Db->DataRecord.ItemTotal, 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckAll();

    const QVector<THElement> before = ReadTreeFile(*Db);
    const int total = Db->DataRecord.Total;
    Db->UndeleteElement(a, 1, etTopic);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot restore an element that is not deleted: "));
    EXPECT_EQ(ReadTreeFile(*Db), before);
    EXPECT_EQ(Db->DataRecord.Total, total);
    CheckAll();
}

TEST_F(ElementCreation, DeleteSuccessor)
{
    const int a = Add(1), b = Add(a), c = Add(1), d = Add(1);
    int parent = 0;
    bool toParent = false;
    // The tree is 1(a(b),c,d). An only child hands over to its parent, c to its next sibling d,
    // and d, having none after it, to the one before, c.
    EXPECT_EQ(Db->GetDeleteSuccessor(b, parent, toParent), a);
    EXPECT_EQ(parent, a);
    EXPECT_TRUE(toParent);
    EXPECT_EQ(Db->GetDeleteSuccessor(c, parent, toParent), d);
    EXPECT_FALSE(toParent);
    EXPECT_EQ(Db->GetDeleteSuccessor(d, parent, toParent), c);
    EXPECT_EQ(parent, 1);
}

TEST_F(ElementCreation, DeleteChildlessKeepsAParentAsADismissedTopic)
{
    const int a = Add(1, etItem), b = Add(a), c = Add(1);
    // a has the child b, so it is not deleted: it stays in the tree as a dismissed topic and
    // leaves the item count, which falls to 0.
    EXPECT_TRUE(Db->DeleteChildless(a));
    EXPECT_EQ(Record(a).EStatus, esDismissed);
    EXPECT_EQ(Record(a).EType, etTopic);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 0);
    EXPECT_TRUE(Db->DeleteChildless(c));
    EXPECT_TRUE(Db->IsDeleted(c));
    EXPECT_TRUE(Db->DeleteChildless(c));
    EXPECT_EQ(TreeText(*Db), QStringLiteral("1(%1(%2))").arg(a).arg(b));
    CheckAll();
}

TEST_F(ElementCreation, CopyElementTakesTheParametersOfTheSource)
{
    const int source = Add(1, etItem), dest = Add(1, etTopic), same = Add(1, etItem);
    TItemInfo r = Record(source);
    r.FI = 15;
    r.ConceptGroup = 3;
    r.AF = TReal48::FromDouble(4.0);
    r.Ordinal = TReal48::FromDouble(77);
    r.TaskNo = 5;
    Db->SetItemInfo(source, r);
    // The copy takes FI, concept group and ordinal and points to its source by RootArticle, but
    // its TaskNo stays 0 and doesn't become 5.
    Db->CopyElement(source, dest);
    const TItemInfo copied = Record(dest);
    EXPECT_EQ(copied.FI, 15);
    EXPECT_EQ(copied.ConceptGroup, 3);
    EXPECT_EQ(copied.Ordinal.ToDouble(), 77);
    EXPECT_EQ(copied.RootArticle, source);
    EXPECT_EQ(copied.TaskNo, 0);
    // Another type keeps its own A-Factor; the same type takes the source's.
    EXPECT_EQ(copied.AF.ToDouble(), Record(dest).AF.ToDouble());
    EXPECT_NE(copied.AF.ToDouble(), 4.0);
    Db->CopyElement(source, same);
    EXPECT_DOUBLE_EQ(Record(same).AF.ToDouble(), 4.0);
    CheckAll();
}

TEST_F(ElementCreation, IntegratingAnImportedElementTakesItsLearningState)
{
    const int e = Add(1, etTopic);
    TItemInfo copy = Record(e);
    copy.FI = 12;
    copy.Comment = 0;
    copy.ReferenceNo = 0;
    Db->SetItemInfo(e, copy);

    TElementData data;
    Db->InitItemInfo(data.ItemInfo, etItem);
    data.ItemInfo.EStatus = esPending;
    data.ItemInfo.Repetitions = 0;
    data.ItemInfo.FI = 30;
    data.ItemInfo.TitlePtr = 999;
    Db->IntegrateElement(e, data);
    TItemInfo r = Record(e);
    EXPECT_EQ(r.EType, etItem);
    EXPECT_EQ(r.FI, 12) << "the copy keeps its own forgetting index";
    EXPECT_EQ(r.TitlePtr, copy.TitlePtr) << "the copy keeps its own title";
    EXPECT_TRUE(Db->Pending->InQueue(e));
    EXPECT_EQ(Db->DataRecord.ItemTotal, 1);
    CheckAll();

    // A memorized topic due before day 1 comes on day 1 with a shorter
    // interval and a U-Factor scaled alike, not below 1.
    Db->InitItemInfo(data.ItemInfo, etTopic);
    data.ItemInfo.EStatus = esMemorized;
    data.ItemInfo.Repetitions = 2;
    data.ItemInfo.LastRepetition = -9;
    data.ItemInfo.Interval = 5;
    data.ItemInfo.UF = TReal48::FromDouble(4.0);
    Db->DataRecord.OldestLastDay = 3;
    // Last repetition -9 plus interval 5 is due on day -4. Moving that to day 1 makes the interval
    // 1 - (-9) = 10, and the U-Factor grows in the same ratio, 4.0 * 10 / 5 = 8.0. OldestLastDay
    // was set to 3 so that its drop to 1 can be seen.
    Db->IntegrateElement(e, data);
    r = Record(e);
    EXPECT_FALSE(Db->Pending->InQueue(e));
    EXPECT_EQ(Db->DataRecord.ItemTotal, 0);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Interval, 10);
    EXPECT_DOUBLE_EQ(r.UF.ToDouble(), 8.0);
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 1);
    data.ItemInfo.UF = TReal48::FromDouble(0.2);
    // 0.2 * 10 / 5 = 0.4 falls below the lower limit and is raised to 1.0.
    Db->IntegrateElement(e, data);
    EXPECT_DOUBLE_EQ(Record(e).UF.ToDouble(), 1.0);

    // A deleted record writes nothing.
    const TItemInfo before = Record(e);
    data.ItemInfo.EStatus = esDeleted;
    Db->IntegrateElement(e, data);
    EXPECT_EQ(Record(e), before);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckAll();
}

TEST_F(ElementCreation, ChangingTheTypeMovesCountersAndOutstandingQueues)
{
    // Twenty days into the collection.
    SetClock(2021, 3, 21, 10);
    Db->SessionToday = 0;
    const int e = Add(1, etItem);
    TItemInfo r = Record(e);
    r.EStatus = esMemorized;
    r.AF = TReal48::FromDouble(6.5);
    r.Repetitions = 3;
    r.Lapses = 1;
    // Three days ago plus interval 2 makes yesterday the due day, the same day that is given to
    // ScheduleRepetition below. Record and schedule have to agree, and being overdue puts the item
    // in the outstanding queue.
    r.LastRepetition = int16_t(Db->Today() - 3);
    r.Interval = 2;
    Db->SetItemInfo(e, r);
    const int day = Db->Today() - 1;
    Db->ScheduleRepetition(e, day);
    const TDataRecord &h = Db->DataRecord;
    int items = 0, topics = 0;
    ASSERT_EQ(h.ItemMemorized, 1);
    // An element adds one repetition per interval to the burden, so interval 2 gives 1 / 2.
    ASSERT_DOUBLE_EQ(h.ItemBurden.ToDouble(), 0.5);
    ASSERT_EQ(Db->DayBurden(day, items, topics), 1);
    ASSERT_TRUE(Db->OutstandingItems->InQueue(e));
    SubsetOperationRecord.NOActs = 0;

    // The element leaves the item figures and enters the topic figures with
    // its converted A-Factor.
    Db->SetEType(e, etTopic, false, false);
    EXPECT_EQ(Record(e).EType, etTopic);
    EXPECT_DOUBLE_EQ(Record(e).AF.ToDouble(), 2.0);
    EXPECT_EQ(h.ItemTotal, 0);
    EXPECT_EQ(h.MemorizedCount, 1);
    EXPECT_EQ(h.ItemMemorized, 0);
    EXPECT_DOUBLE_EQ(h.ItemBurden.ToDouble(), 0);
    EXPECT_NEAR(h.TopicBurden.ToDouble(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(h.AIR.ToDouble(), 0);
    EXPECT_DOUBLE_EQ(h.AIAF.ToDouble(), 0);
    // With a single topic each average equals its value: 3 repetitions, A-Factor 2.0 and interval
    // 2. The item averages above fall to 0, as no memorized item is left.
    EXPECT_NEAR(h.ATR.ToDouble(), 3, 1e-9);
    EXPECT_NEAR(h.ATAF.ToDouble(), 2.0, 1e-9);
    EXPECT_NEAR(h.ATI.ToDouble(), 2, 1e-9);
    EXPECT_EQ(h.AFactorDistribution, TRepDistribution{});
    EXPECT_EQ(h.LapsesDistribution, TLapsesDistribution{});
    // AFactorCategory counts from 1 and the array from 0. Repetitions are likewise stored at their
    // number less one, so 3 is at index 2, whereas lapses, checked further down, use the number
    // itself, so 1 is at index 1.
    EXPECT_EQ(h.TopicAFactorDistribution.at(size_t(AFactorCategory(0, 2.0) - 1)), 1);
    EXPECT_EQ(h.TopicRepetitionsDistribution.at(2), 1);
    EXPECT_EQ(Db->DayBurden(day, items, topics), 1);
    EXPECT_EQ(items, 0);
    EXPECT_EQ(topics, 1);
    EXPECT_FALSE(Db->OutstandingItems->InQueue(e));
    EXPECT_TRUE(Db->OutstandingTopics->InQueue(e));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);

    // With Ask, No keeps the type and every figure.
    const TDataRecord asTopic = h;
    Messages.Answer("No");
    Db->SetEType(e, etItem, true, false);
    EXPECT_EQ(Messages.Last(), "Item and non-item types are not interchangeable!\r\nAre you sure?");
    EXPECT_EQ(Record(e).EType, etTopic);
    EXPECT_EQ(h.ItemTotal, 0);
    EXPECT_EQ(h.TopicAFactorDistribution, asTopic.TopicAFactorDistribution);
    EXPECT_NEAR(h.TopicBurden.ToDouble(), 0.5, 1e-9);
    // Yes changes it back.
    Messages.Answer("Yes");
    Db->SetEType(e, etItem, true, false);
    EXPECT_EQ(Record(e).EType, etItem);
    EXPECT_EQ(h.ItemTotal, 1);
    EXPECT_EQ(h.ItemMemorized, 1);
    EXPECT_NEAR(h.ItemBurden.ToDouble(), 0.5, 1e-9);
    EXPECT_NEAR(h.TopicBurden.ToDouble(), 0, 1e-9);
    EXPECT_NEAR(h.AIAF.ToDouble(), Record(e).AF.ToDouble(), 1e-9);
    EXPECT_EQ(h.TopicAFactorDistribution, TRepDistribution{});
    EXPECT_EQ(h.LapsesDistribution.at(1), 1);
    EXPECT_EQ(Db->DayBurden(day, items, topics), 1);
    EXPECT_EQ(items, 1);
    EXPECT_TRUE(Db->OutstandingItems->InQueue(e));
    EXPECT_FALSE(Db->OutstandingTopics->InQueue(e));
    CheckAll();
}

TEST_F(ElementCreation, TaskQuestionsAnsweredNoKeepTheType)
{
    const int task = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    const int topic = Add(1);
    SubsetOperationRecord.NOActs = 0;
    Messages.Answer("No");
    Db->SetEType(task, etTopic, true, false);
    EXPECT_EQ(Messages.Last(), "Delete associated task?");
    EXPECT_EQ(Record(task).EType, etTask);
    Messages.Answer("No");
    Db->SetEType(topic, etTask, true, false);
    EXPECT_EQ(Messages.Last(), "Do you want to add the element to the current tasklist?\r\n"
                                   + Db->ElementDescription(topic) + "\r\nTasklist=" + Db->CurrentTasklistName());
    EXPECT_EQ(Record(topic).EType, etTopic);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 0);
    // Without Ask the type changes at once; a deleted element never.
    Db->SetEType(topic, etTask, false, true);
    EXPECT_EQ(Record(topic).EType, etTask);
    EXPECT_EQ(Main.ParameterChanges.last(), topic);
    ASSERT_TRUE(Db->DeleteNode(task));
    // The task's record reads etTopic since its deletion, and asking for an item must leave both
    // that type and ItemTotal alone.
    Db->SetEType(task, etItem, false, false);
    EXPECT_EQ(Record(task).EType, etTopic);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 0);
    // Two messages in all, the questions answered No: changing the type without Ask and deleting
    // the task show nothing.
    EXPECT_EQ(Messages.Shown(), 2) << Messages.Texts.join(QStringLiteral(" | ")).toStdString();
    CheckAll();
}

} // namespace
