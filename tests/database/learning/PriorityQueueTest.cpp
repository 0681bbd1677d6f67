/*
 * Checks how an element's priority, a percentage from 0 at the head of the queue to 100 at its
 * end, maps to its place, and how changes of priority reorder the queue. Reading a priority
 * derives it from the position, and setting one turns it back into a position and moves the
 * element. Positions start at 1, and info/priority.sub is expected to hold the same order as the
 * queue in memory after a change.
 */
#include "database/CollectionFixture.h"

#include "memory/priority/Priority.h"
#include "platform/ByteOrder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A collection of ten elements (element 4 deleted) whose priority queue holds
// 1, 2, 3, 5, 6, 8, 9, 10 in that order.
class PriorityQueue : public CollectionFixture {
protected:
    // Element 4 is deleted and element 7 is pending, and neither is added to the queue. The tests
    // use them to tell a missing element that is repaired from one that must stay out.
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        QList<QByteArray> records;
        for (int element = 1; element <= 10; ++element) {
            QByteArray record(ItemInfoRecordSize, '\0');
            record[1] = char(element == 4 ? esDeleted : esPending);
            records << record;
        }
        WriteElementRecords(records);
        for (int element : {1, 2, 3, 5, 6, 8, 9, 10})
            Db->PQueue->Add(element, Unique);
    }
    QList<int> Order() const
    {
        QList<int> order;
        for (int p = 1; p <= Db->PQueue->Size; ++p)
            order << Db->PQueue->GetItem(p);
        return order;
    }
    // Reads the file as consecutive 4-byte little-endian element numbers. A file that cannot be
    // opened gives an empty list, which then fails the comparison with the order in memory.
    QList<int> OrderOnDisk() const
    {
        QFile f(CollectionFolder() + "/info/priority.sub");
        QList<int> order;
        if (!f.open(QIODevice::ReadOnly))
            return order;
        const QByteArray bytes = f.readAll();
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            order << GetLE<int32_t>(bytes.constData() + i);
        return order;
    }
};

// With 8 elements the priority is (position - 1) x 100 / 7: element 5 at position 4 has 300 / 7.
// The way back is Round(priority / 100 x 7) + 1, which gives 4 again.
TEST_F(PriorityQueue, PriorityIsThePlaceInTheQueue)
{
    EXPECT_EQ(GetElementPriority(1), 0);
    EXPECT_DOUBLE_EQ(GetElementPriority(5), 300.0 / 7);
    EXPECT_EQ(GetElementPriority(10), 100);
    EXPECT_EQ(PriorityToPosition(100), 8);
    EXPECT_EQ(PriorityToPosition(300.0 / 7), 4);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(PriorityQueue, MissingElementGoesToTheTopUnlessDeleted)
{
    EXPECT_EQ(GetElementPriority(7), 0);
    EXPECT_EQ(Messages.Last(), "Element missing from the priority queue\r\nTopic #7: \r\n\r\nSetting the maximum priority!");
    EXPECT_EQ(Order(), QList<int>({7, 1, 2, 3, 5, 6, 8, 9, 10}));
    EXPECT_EQ(GetElementPriority(4), 0);
    EXPECT_EQ(Messages.Shown(), 2);
    EXPECT_FALSE(Db->PQueue->InQueue(4));
    EXPECT_EQ(OrderOnDisk(), Order());
    CheckInvariants();
}

TEST_F(PriorityQueue, SettingAPriorityMovesTheElement)
{
    SetElementPriority(10, 0);
    EXPECT_EQ(Order(), QList<int>({10, 1, 2, 3, 5, 6, 8, 9}));
    SetElementPriority(10, 100);
    EXPECT_EQ(Order(), QList<int>({1, 2, 3, 5, 6, 8, 9, 10}));
    SetElementPriority(1, 50); // Round(0.5 x 7) + 1 = 5 (3.5 to the even 4)
    EXPECT_EQ(Order(), QList<int>({2, 3, 5, 6, 1, 8, 9, 10}));
    SetElementPriority(7, 150); // limited to 100: appended
    EXPECT_EQ(Order(), QList<int>({2, 3, 5, 6, 1, 8, 9, 10, 7}));
    EXPECT_EQ(OrderOnDisk(), Order());
    EXPECT_EQ(Messages.Shown(), 0);

    // Numbers below 1 and just past the ten elements are reported and leave the order alone.
    for (int wrong : {0, -1, 11}) {
        SetElementPriority(wrong, 50);
        EXPECT_EQ(Messages.Last(), QString("Setting priority for a wrong element\r\nElement #%1").arg(wrong));
    }
    EXPECT_EQ(Order(), QList<int>({2, 3, 5, 6, 1, 8, 9, 10, 7}));
    CheckInvariants();
}

TEST_F(PriorityQueue, IntervalChangeMovesThePriority)
{
    // Element 6 at position 5 of 8: priority 400/7.
    const double before = GetElementPriority(6);
    // Halving the interval from 10 to 5 scales the priority by 0.6, from 57.14 to 34.29. With true
    // as the fourth argument the new value is returned and nothing moves. The real call then goes
    // to Round(0.3429 x 7) + 1 = 3.
    const double preview = ModifyElementPriority(6, 10, 5, true, false);
    EXPECT_DOUBLE_EQ(preview, before * 0.6);
    EXPECT_EQ(Db->PQueue->Locate(6), 5) << "a preview moved the element";
    const double done = ModifyElementPriority(6, 10, 5, false, false);
    EXPECT_DOUBLE_EQ(done, preview);
    EXPECT_EQ(Db->PQueue->Locate(6), PriorityToPosition(done));
    EXPECT_EQ(Order(), QList<int>({1, 2, 6, 3, 5, 8, 9, 10}));
    // A change too small to leave the place moves one step.
    const int place = Db->PQueue->Locate(9);
    ModifyElementPriority(9, 100, 101, false, false);
    EXPECT_EQ(Db->PQueue->Locate(9), place + 1);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// Moving an element writes the moved stretch into the file in place: the file
// stays the same file.
TEST_F(PriorityQueue, MovesAreWrittenIntoTheFileInPlace)
{
    const QByteArray file = QFile::encodeName(CollectionFolder() + "/info/priority.sub");
    struct stat before {}, after {};
    ASSERT_EQ(::stat(file.constData(), &before), 0);
    ModifyElementPriority(6, 10, 5, false, false);
    // Element 9 is now at position 7, priority 85.71. Less 15 that is 70.71, and Round(0.7071 x 7)
    // + 1 puts it at position 6, ahead of element 8.
    Db->ChangePriorityBy(9, -15);
    EXPECT_EQ(Order(), QList<int>({1, 2, 6, 3, 5, 9, 8, 10}));
    EXPECT_EQ(OrderOnDisk(), Order());
    ASSERT_EQ(::stat(file.constData(), &after), 0);
    // An equal inode number shows that the file was written in place; a new file renamed over the
    // old one would have another.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Messages.Shown(), 0);
}

} // namespace
