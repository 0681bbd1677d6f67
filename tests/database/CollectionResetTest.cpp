/*
 * Checks how ResetCollection returns a collection to the unlearned state, and what remains when
 * the pass is cancelled or the sorting is declined. The tests build a tree under element 1,
 * memorize some of its elements, run the reset, and then read back the element records, the
 * pending queue and the header. Memory is attached to Db and notes which histories were erased. An
 * answer or an Escape key has to be waiting before the reset starts, because the call does not
 * return until it has finished.
 */
#include "database/CollectionFixture.h"
#include "database/LearningMemory.h"

#include "core/files/Folders.h"
#include "core/dialogs/ProgressBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QString SortQuestion = QStringLiteral("Would you like to sort the pending queue by Contents tree?");

class CollectionReset : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // Has to follow the creation, because opening a collection reads the settings in force,
        // this one among them.
        SettingsInForce.SkipDrill = false;
    }
    // Adds an element as the last child of its parent and puts it in the pending queue, so the
    // queue starts in order of creation, not in tree order.
    int Add(int parent = 1, TElementType type = etItem)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        Db->Pending->Add(e, NotUnique);
        return e;
    }
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    QList<int> PendingQueue() const
    {
        QList<int> elements;
        // Queue positions run from 1 to Size.
        for (int p = 1; p <= Db->Pending->Size; ++p)
            elements << Db->Pending->GetItem(p);
        return elements;
    }
    // Old statistics and an older copy of the history in the collection folder.
    void WriteStatistics()
    {
        for (const QString &file : {QStringLiteral("stats/Recall.dat"), QStringLiteral("recover/old.dat")}) {
            const QString path = CollectionFolder() + u'/' + file;
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("statistics");
        }
    }
    bool Exists(const QString &relative) const { return QFileInfo::exists(CollectionFolder() + u'/' + relative); }

    // The collection's consistency and its schedule's.
    void CheckInvariants()
    {
        CollectionFixture::CheckInvariants();
        ExpectConsistentSchedule(*Db);
    }

    // Bound to the Db that the base class has already made. As a member of the derived class it is
    // destroyed before that Db.
    TLearningMemory Memory{*Db};
};

TEST_F(CollectionReset, EveryElementReturnsToTheUnlearnedState)
{
    // 1 ( a[memorized item] ( a1 ) b c[memorized topic] d[dismissed item] )
    const int a = Add(), b = Add(), a1 = Add(a), c = Add(1, etTopic), d = Add();
    ASSERT_TRUE(Db->MemorizeElement(a, 3, false));
    ASSERT_TRUE(Db->MemorizeElement(c, 5, false));
    ASSERT_TRUE(Db->DismissElement(d));
    Db->SetAFactor(a, 2.5);
    TDataRecord &h = Db->DataRecord;
    // The header gets figures that differ from those of a fresh collection, so each check after
    // the reset can tell a cleared field from one that was never touched.
    h.MeasuredFI = TReal48::FromDouble(12);
    h.MeasuredFICases = 30;
    h.ATim = TReal48::FromDouble(9);
    h.TotalRepetitionsCounter = 40;
    const int oldFirstDay = h.FirstDay;
    WriteStatistics();
    SetClock(Db->DayNoToDate(7) + 0.4);
    // Cleared along with the clock change; the rest of the test relies on Today() giving 7.
    Db->SessionToday = 0;
    ASSERT_EQ(Db->Today(), 7);
    ASSERT_EQ(PendingQueue(), QList<int>({b, a1}));

    // Yes sorts the queue. The tree order is a, a1, b, c, d, and d is absent from the queue
    // because a dismissed element stays dismissed.
    Messages.Answer(QStringLiteral("Yes"));
    Db->ResetCollection();
    EXPECT_EQ(Messages.Texts, QStringList({SortQuestion}));

    for (int e : {a, b, a1, c, d}) {
        const TItemInfo r = Record(e);
        EXPECT_EQ(r.EStatus, e == d ? esDismissed : esPending) << e;
        EXPECT_EQ(r.RepHistPtr, 0) << e;
        EXPECT_EQ(r.LastRepetition, 0) << e;
        EXPECT_EQ(r._FirstGrade, 8) << e;
        EXPECT_EQ(Db->RepDates->GetItem(e), 0) << e;
    }
    // The factor set to 2.5 above is back at 3.0.
    EXPECT_NEAR(Record(a).AF.ToDouble(), 3.0, 1e-9);
    // The pending queue in tree order.
    EXPECT_EQ(PendingQueue(), QList<int>({a, a1, b, c}));
    EXPECT_EQ(Db->Outstanding->Size, 0);
    EXPECT_EQ(Db->Drill->Size, 0);
    EXPECT_EQ(h.MemorizedCount, 0);
    EXPECT_EQ(h.ItemMemorized, 0);
    EXPECT_EQ(h.ItemBurden.ToDouble(), 0);
    EXPECT_EQ(h.TopicBurden.ToDouble(), 0);
    EXPECT_EQ(h.MeasuredFI.ToDouble(), 0);
    EXPECT_EQ(h.MeasuredFICases, 0);
    EXPECT_NEAR(h.ATim.ToDouble(), 5, 1e-9);
    EXPECT_EQ(h.TotalRepetitionsCounter, 0);
    EXPECT_EQ(h.OldestLastDay, 1);
    // Today is the collection's first day.
    EXPECT_EQ(h.FirstDay, oldFirstDay + 6);
    // Day 7 has become day 1, so the first day moved on by 7 - 1 = 6.
    EXPECT_EQ(Db->Today(), 1);
    EXPECT_FALSE(Db->ResettingCollection);
    EXPECT_FALSE(BulkOperationRunning);
    // The history erased (its copy kept), the old statistics gone.
    EXPECT_EQ(Memory.Erasures, 1);
    EXPECT_TRUE(Memory.DeletedHistories.contains(a));
    EXPECT_TRUE(Memory.DeletedHistories.contains(c));
    EXPECT_TRUE(Exists(QStringLiteral("recover/RepetitionHistory.dat")));
    EXPECT_FALSE(Exists(QStringLiteral("stats")));
    CheckInvariants();
}

TEST_F(CollectionReset, ACancelledResetKeepsTheHistoryAndTheStatistics)
{
    // A thousand unlearned topics first in the tree, then two memorized items:
    // the pass is stopped at its first look at Cancel, before the items.
    QList<QByteArray> records = {FileBytes(CollectionFolder() + QStringLiteral("/info/ElementInfo.dat"))
                                     .left(ItemInfoRecordSize)};
    for (int i = 0; i < 1000; ++i) {
        TItemInfo r;
        Db->InitItemInfo(r, etTopic);
        // Grade 5 marks a record that was not reset, as the reset writes 8. Behind the kept record
        // of element 1 these topics are elements 2 to 1001.
        r._FirstGrade = 5;
        records << r.Write();
    }
    WriteElementRecords(records);
    const int a = Add(), b = Add();
    ASSERT_TRUE(Db->MemorizeElement(a, 3, false));
    ASSERT_TRUE(Db->MemorizeElement(b, 4, false));
    // A copy by value, so the reset cannot change it.
    const TDataRecord before = Db->DataRecord;
    WriteStatistics();

    QWidget target;
    // The key press is only queued here. It is delivered when the reset lets events through, so
    // target must live until then.
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    Db->ResetCollection();

    EXPECT_FALSE(Messages.Showed(SortQuestion));
    EXPECT_EQ(Memory.Erasures, 0);
    EXPECT_FALSE(Memory.History[a].isEmpty());
    EXPECT_TRUE(Exists(QStringLiteral("stats/Recall.dat")));
    EXPECT_TRUE(Exists(QStringLiteral("recover/old.dat")));
    // The elements reached stay reset; the others and the header are as they were.
    EXPECT_EQ(Record(2)._FirstGrade, 8);
    EXPECT_EQ(Record(1000)._FirstGrade, 8);
    // The pass stopped after 1000 elements: 1000 is reset and 1001 still holds its mark.
    EXPECT_EQ(Record(1001)._FirstGrade, 5);
    EXPECT_EQ(Record(a).EStatus, esMemorized);
    EXPECT_EQ(Record(b).EStatus, esMemorized);
    EXPECT_EQ(Db->DataRecord.MemorizedCount, before.MemorizedCount);
    EXPECT_EQ(Db->DataRecord.FirstDay, before.FirstDay);
    EXPECT_EQ(Db->DataRecord.ItemBurden, before.ItemBurden);
    EXPECT_FALSE(Db->ResettingCollection);
    EXPECT_FALSE(BulkOperationRunning);
    CheckInvariants();
}

TEST_F(CollectionReset, TheHistoryIsErasedEvenWhenThePendingOrderIsKept)
{
    const int a = Add(), b = Add();
    // Memorizing takes b out of the pending queue and leaves a alone there.
    ASSERT_TRUE(Db->MemorizeElement(b, 2, false));
    Messages.Answer(QStringLiteral("No"));
    Db->ResetCollection();
    // Not sorted: b, forgotten, went to the end.
    EXPECT_EQ(PendingQueue(), QList<int>({a, b}));
    EXPECT_EQ(Memory.Erasures, 1);
    EXPECT_EQ(Record(b).EStatus, esPending);
    CheckInvariants();
}

} // namespace
