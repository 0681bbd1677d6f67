/*
 * Exercises a growable 1-based array of 32-bit numbers that allocates more slots than its owner
 * uses. The owner keeps the used count in its own variable: Insert and Delete update it, Locate
 * and SaveArray take it as an argument, and ArraySize tells the allocation instead. The modified
 * flag links edits to saving: writing a slot sets it, a save without it does nothing, and a
 * successful write clears it. Errors arrive as message boxes, not exceptions, so the tests read
 * the recorded boxes and then check that contents, count and flag are as they should be.
 */
#include "core/files/Files.h"
#include "core/numeric/HugeArray.h"
#include "platform/ByteOrder.h"
#include "platform/ProgramFolder.h"

#include "support/MessageRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Builds the expected file bytes, low byte first whatever the machine's own order; -2 becomes fe
// ff ff ff. The length is passed to append because the bytes may include zeros and have no
// terminator.
QByteArray raw(std::initializer_list<int32_t> values)
{
    QByteArray out;
    for (const int32_t v : values) {
        char b[4];
        PutLE<int32_t>(b, v);
        out.append(b, 4);
    }
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that must
// tell them apart checks existence as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the bytes are written out before the caller
// loads them. A failed ASSERT_TRUE leaves this helper but not the calling test.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Copies the whole allocation, spare slots included, not just the part the owner uses.
std::vector<int32_t> values(const THugeArray &a)
{
    return {a.ArrayData.begin(), a.ArrayData.end()};
}

// Every test records the boxes it causes; the program folder points at a
// temporary folder so that nothing the message layer writes lands elsewhere.
class HugeArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder is a global setting, so the old value must be read before it is replaced, for
        // TearDown to put back.
        previousFolder = ProgramFolder();
        SetProgramFolder(dir.path());
    }
    void TearDown() override { SetProgramFolder(previousFolder); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // An array whose owner uses all of its n slots, holding 1..n times 10.
    static THugeArray filled(int n, int &size)
    {
        // Each Insert at size + 1 appends and raises size, so SetItem(size) hits the new slot.
        // filled(4, size) gives 10 20 30 40 followed by 9996 spare zeros, with the modified flag
        // set.
        THugeArray a;
        size = 0;
        for (int i = 1; i <= n; ++i) {
            a.Insert(size + 1, 1, size);
            a.SetItem(size, i * 10);
        }
        return a;
    }

    QTemporaryDir dir;
    QString previousFolder;
    TMessageRecorder boxes;
};

TEST_F(HugeArrayTest, NewArrayIsEmptyAndUnmodified)
{
    THugeArray a;
    EXPECT_EQ(a.ArraySize(), 0);
    EXPECT_FALSE(a.modified);
    // Reading slot 0 gives 0 without a box, even with nothing allocated, unlike a negative index.
    EXPECT_EQ(a.GetItem(0), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, InsertGrowsInBlocksOfTenThousand)
{
    THugeArray a;
    int size = 0;
    a.Insert(1, 1, size);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(a.ArraySize(), 10000);
    EXPECT_TRUE(a.modified);
    // The 7 marks the first slot so that its move can be followed when a block is inserted before
    // it.
    a.SetItem(1, 7);

    // Appends within the block do not grow it.
    for (int i = 2; i <= 10000; ++i) {
        a.Insert(size + 1, 1, size);
        a.SetItem(size, i);
    }
    EXPECT_EQ(a.ArraySize(), 10000);
    // The next one does, by exactly one block of zero slots.
    a.Insert(size + 1, 1, size);
    EXPECT_EQ(size, 10001);
    EXPECT_EQ(a.ArraySize(), 20000);
    EXPECT_EQ(a.GetItem(10002), 0);
    EXPECT_EQ(a.GetItem(20000), 0);
    // A whole block at once still needs only one more block.
    a.SetItem(10001, 10001);
    // 10001 used plus 10000 new makes 20001, just over the 20000 allocated, so one block is added.
    // Each old slot moves up by 10000: the 7 goes from 1 to 10001, and 10001 goes to 20001.
    a.Insert(1, 10000, size);
    EXPECT_EQ(size, 20001);
    EXPECT_EQ(a.ArraySize(), 30000);
    EXPECT_EQ(a.GetItem(10001), 7);
    EXPECT_EQ(a.GetItem(20001), 10001);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, InsertMovesTheTailUpAndLeavesTheOpenedSlotsStale)
{
    int size = 0;
    THugeArray a = filled(4, size); // 10 20 30 40
    // 20, 30 and 40 move from slots 2..4 to 4..6. Slots 2 and 3 are not cleared and still show 20
    // and 30.
    a.Insert(2, 2, size);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(a.GetItem(1), 10);
    EXPECT_EQ(a.GetItem(4), 20);
    EXPECT_EQ(a.GetItem(5), 30);
    EXPECT_EQ(a.GetItem(6), 40);
    EXPECT_EQ(a.GetItem(2), 20); // stale: the caller writes them
    EXPECT_EQ(a.GetItem(3), 30);
    a.Insert(0, 1, size); // position 0 is taken as 1
    EXPECT_EQ(size, 7);
    EXPECT_EQ(a.GetItem(2), 10);
    EXPECT_EQ(a.GetItem(7), 40);
}

TEST_F(HugeArrayTest, InsertWhenAllocationEqualsSizeGrowsByOneBlock)
{
    const QString file = path("full.dat");
    writeFile(file, raw({1, 2, 3}));
    THugeArray a;
    a.LoadArray(file);
    ASSERT_EQ(a.ArraySize(), 3);
    // Loading allocates exactly the numbers in the file, with no spare slots, and does not report
    // a count, so the owner sets its own. The next insert has to grow the array from 3 to 10003.
    int size = 3;
    a.Insert(1, 1, size);
    EXPECT_EQ(a.ArraySize(), 10003);
    EXPECT_EQ(size, 4);
    a.SetItem(1, 9);
    EXPECT_EQ(std::vector<int32_t>(a.ArrayData.begin(), a.ArrayData.begin() + 5),
              (std::vector<int32_t>{9, 1, 2, 3, 0}));
}

TEST_F(HugeArrayTest, BadInsertIsFatalAndChangesNothing)
{
    int size = 0;
    THugeArray a = filled(3, size);
    // filled has set the flag; clearing it lets the test see that a refused insert does not set it
    // again.
    a.modified = false;
    a.Insert(6, 1, size); // beyond size + 1
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(a.modified);
    // The size in this message is the number of slots asked for, not the length of the list.
    EXPECT_TRUE(boxes.Last().contains("Cannot insert a memory block at 6 (size=1)")) << boxes.Last().toStdString();
    a.Insert(1, 10001, size); // more than one block
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(boxes.Last().contains("Cannot insert a memory block at 1 (size=10001)"));
    EXPECT_EQ(values(a)[0], 10);
}

TEST_F(HugeArrayTest, DeleteMovesTheTailDownAndZeroesTheFreedSlot)
{
    int size = 0;
    THugeArray a = filled(4, size); // 10 20 30 40
    a.modified = false;
    // 30 and 40 move down to slots 2 and 3, and the freed slot 4 becomes 0, whereas Insert leaves
    // old values in the slots it opens.
    a.Delete(2, size);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(a.modified);
    EXPECT_EQ(std::vector<int32_t>(a.ArrayData.begin(), a.ArrayData.begin() + 5),
              (std::vector<int32_t>{10, 30, 40, 0, 0}));
    a.Delete(3, size); // the last one
    EXPECT_EQ(size, 2);
    EXPECT_EQ(a.GetItem(3), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, DeleteAtZeroOrOutsideTheListReportsAndChangesNothing)
{
    int size = 0;
    THugeArray a = filled(2, size);
    a.modified = false;
    a.Delete(0, size);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(boxes.Last(), "Deleting at Index=0 from a memory block");
    // Slot 3 lies well inside the allocation of 10000 but past the two used slots; the owner's
    // count sets the limit here.
    a.Delete(3, size);
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(boxes.Last().startsWith("Cannot delete a memory block data at index 3"));
    EXPECT_FALSE(a.modified);
    EXPECT_EQ(a.GetItem(1), 10);
    EXPECT_EQ(a.GetItem(2), 20);
}

TEST_F(HugeArrayTest, OutOfRangeReadsAndWritesAreFatalErrors)
{
    THugeArray a;
    a.Resize(3, false);
    ASSERT_EQ(boxes.Shown(), 0);

    // Valid slots are 1..3. Index 0 is listed for writing alone, because reading it gives 0
    // without a box.
    struct Case {
        int index;
        bool write;
        const char *text;
    } cases[] = {
        {-1, false, "Reading below a memory block allocation\r\nMemory block size=3\r\nRequested index=-1"},
        {4, false, "Reading from beyond a memory block allocation\r\nMemory block size=3\r\nRequested index=4"},
        {0, true, "Writing below a memory block allocation\r\nIndex=0\r\nValue=5"},
        {-2, true, "Writing below a memory block allocation\r\nIndex=-2\r\nValue=5"},
        {4, true, "Writing beyond a memory block allocation\r\nIndex=4\r\nValue=5"},
    };
    for (const Case &c : cases) {
        const int before = boxes.Shown();
        if (c.write)
            a.SetItem(c.index, 5);
        else
            EXPECT_EQ(a.GetItem(c.index), 0);
        // Exactly one new box must appear, or Last() below could hold the text of an earlier case.
        ASSERT_EQ(boxes.Shown(), before + 1) << c.text;
        EXPECT_TRUE(boxes.Last().contains(c.text)) << boxes.Last().toStdString();
    }
    EXPECT_EQ(values(a), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_FALSE(a.modified);
}

TEST_F(HugeArrayTest, ResizeAddsZeroSlotsAndMarksOnlyWhenAsked)
{
    THugeArray a;
    a.Resize(2, false);
    EXPECT_EQ(a.ArraySize(), 2);
    EXPECT_FALSE(a.modified);
    a.SetItem(1, 4);
    a.modified = false;
    // The argument is the number of slots to add, not the new size: 2 + 3 gives 5.
    a.Resize(3, true);
    EXPECT_EQ(values(a), (std::vector<int32_t>{4, 0, 0, 0, 0}));
    EXPECT_TRUE(a.modified);
    // One more than a block is refused. The message names the size it would have reached, 5 +
    // 10001 = 10006, and the allocation stays at 5.
    a.Resize(10001, false);
    EXPECT_EQ(a.ArraySize(), 5);
    EXPECT_TRUE(boxes.Last().startsWith("Cannot resize a memory block from 5 to 10006 bytes"));
}

TEST_F(HugeArrayTest, LocateFindsTheFirstMatchWithinTheGivenSize)
{
    int size = 0;
    THugeArray a = filled(3, size); // 10 20 30, then 9997 spare zeros
    // The list is now 10 20 10, so a search for 10 has two matches and must give the lower slot.
    a.SetItem(3, 10);
    EXPECT_EQ(a.Locate(10, size), 1);
    EXPECT_EQ(a.Locate(20, 1), 0);
    EXPECT_EQ(a.Locate(20, 2), 2);
    EXPECT_EQ(a.Locate(99, size), 0);
    EXPECT_EQ(a.Locate(10, 0), 0);
    // The spare zeros lie beyond the given size and do not count as matches.
    EXPECT_EQ(a.Locate(0, size), 0);
    EXPECT_EQ(a.Locate(0, -1), 4); // the whole allocation, spare slots included
    EXPECT_EQ(boxes.Shown(), 0);
    EXPECT_EQ(a.Locate(10, a.ArraySize() + 1), 0);
    EXPECT_TRUE(boxes.Last().startsWith("Cannot locate a queue item in a memory block\r\nItem=10\r\nSize=10001"));
}

TEST_F(HugeArrayTest, SaveWritesRawLittleEndianNumbersAndLoadReadsThemBack)
{
    const QString file = path("list.dat");
    int size = 0;
    THugeArray a = filled(3, size);
    a.SetItem(2, -2);
    // Four different bytes make the order in the file visible: 78 56 34 12.
    a.SetItem(3, 0x12345678);
    a.SaveArray(file, size);
    EXPECT_FALSE(a.modified);
    EXPECT_EQ(readFile(file), QByteArray::fromHex("0a000000" "feffffff" "78563412"));

    THugeArray b;
    // Five slots and a set flag beforehand show that loading cuts the array to the file's three
    // numbers without touching the flag.
    b.Resize(5, true);
    b.LoadArray(file);
    EXPECT_EQ(values(b), (std::vector<int32_t>{10, -2, 0x12345678}));
    EXPECT_TRUE(b.modified); // loading leaves the flag alone
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, LoadIgnoresTrailingBytesAndReadsAnEmptyFileAsNoSlots)
{
    const QString file = path("ten.dat");
    // Ten bytes hold two whole numbers; the two bytes left over are too few for a third.
    writeFile(file, raw({5, 6}) + QByteArray("\x01\x02", 2));
    THugeArray a;
    a.LoadArray(file);
    EXPECT_EQ(values(a), (std::vector<int32_t>{5, 6}));

    writeFile(file, QByteArray());
    a.LoadArray(file);
    EXPECT_EQ(a.ArraySize(), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, LoadOfAMissingFileCreatesItEmpty)
{
    const QString file = path("new.dat");
    THugeArray a;
    a.Resize(2, false);
    // The two slots held before are dropped, since the newly created file has no numbers.
    a.LoadArray(file);
    EXPECT_EQ(a.ArraySize(), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, LoadFindsAFileWhoseNameDiffersInCase)
{
    writeFile(path("Queue.DAT"), raw({42}));
    THugeArray a;
    // With no exact match on disk, the load must find the other spelling; otherwise it would
    // create an empty queue.dat, as it does for a missing file.
    a.LoadArray(path("queue.dat"));
    EXPECT_EQ(values(a), (std::vector<int32_t>{42}));
    EXPECT_FALSE(QFile::exists(path("queue.dat")));
    // Saving goes to the same file rather than a second one.
    a.SetItem(1, 43);
    a.SaveArray(path("queue.dat"), 1);
    EXPECT_EQ(readFile(path("Queue.DAT")), raw({43}));
    EXPECT_FALSE(QFile::exists(path("queue.dat")));
}

TEST_F(HugeArrayTest, FailedLoadIsFatalAndKeepsTheContents)
{
    // A read-only file cannot be opened for reading and writing.
    const QString file = path("ro.dat");
    writeFile(file, raw({1, 2}));
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    ASSERT_TRUE(IsReadOnlyFile(file));
    THugeArray a;
    a.Resize(1, false);
    a.SetItem(1, 77);
    a.LoadArray(file);
    // The failed load must not resize or clear the array first, so the 77 is still there.
    EXPECT_EQ(values(a), (std::vector<int32_t>{77}));
    EXPECT_TRUE(boxes.Last().contains("Cannot reload memory block from " + file)) << boxes.Last().toStdString();

    // So is a name in a missing folder, which cannot be created.
    a.LoadArray(path("missing/x.dat"));
    EXPECT_TRUE(boxes.Last().contains("Cannot reload memory block from " + path("missing/x.dat")));
    EXPECT_EQ(values(a), (std::vector<int32_t>{77}));
}

TEST_F(HugeArrayTest, SaveDoesNothingWhenUnmodified)
{
    const QString file = path("keep.dat");
    writeFile(file, raw({1}));
    THugeArray a;
    a.Resize(2, false);
    // With the flag clear neither call may touch the file: saving two slots would overwrite it
    // with zeros, and saving none would delete it.
    a.SaveArray(file, 2);
    a.SaveArray(file, 0);
    EXPECT_EQ(readFile(file), raw({1}));
}

TEST_F(HugeArrayTest, SaveLeavesAFileThatHoldsTheSameSlotsInPlace)
{
    // The inode number identifies the file behind a name, so a save that put a new file in its
    // place would show as a different number.
    const auto inode = [](const QString &file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const QString file = path("same.dat");
    writeFile(file, raw({1, 2}));
    const ino_t before = inode(file);
    THugeArray a;
    a.Resize(2, true);
    a.SetItem(1, 1);
    a.SetItem(2, 2);
    a.SaveArray(file, 2);
    EXPECT_FALSE(a.modified);
    EXPECT_EQ(inode(file), before);
    // One slot changed, same length: the file is rewritten.
    a.SetItem(2, 3);
    a.modified = true;
    a.SaveArray(file, 2);
    EXPECT_FALSE(a.modified);
    EXPECT_EQ(readFile(file), raw({1, 3}));
    // A longer file is no match for its first slots.
    writeFile(file, raw({1, 3, 4}));
    // The previous save cleared the flag and no slot has changed since, so it is set by hand to
    // make the save compare again. The file holds 1 3 4 against slots 1 3, so its length must
    // count too.
    a.modified = true;
    a.SaveArray(file, 2);
    EXPECT_EQ(readFile(file), raw({1, 3}));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, SaveOfNothingDeletesTheFileAndStaysModified)
{
    const QString file = path("gone.dat");
    writeFile(file, raw({1}));
    THugeArray a;
    a.Resize(2, true);
    a.SaveArray(file, 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(a.modified);
    // The flag is still set, so this save is not skipped as unmodified and really meets the
    // missing file.
    a.SaveArray(file, 0); // a missing file is no error
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HugeArrayTest, SaveBeyondTheAllocationReportsAndWritesTheWholeAllocation)
{
    const QString file = path("beyond.dat");
    THugeArray a;
    a.Resize(2, false);
    a.SetItem(1, 3);
    a.SetItem(2, 4);
    // Five slots are asked for and two exist. After the report the count is cut to two, and the
    // save still completes and clears the flag.
    a.SaveArray(file, 5);
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(boxes.Last(), "Saving request beyond memory allocation at THugeArray.SaveArray\r\nFile=" + file);
    EXPECT_EQ(readFile(file), raw({3, 4}));
    EXPECT_FALSE(a.modified);
}

TEST_F(HugeArrayTest, FailedSaveKeepsTheOldFileAndTheModifiedFlag)
{
    const QString file = path("locked.dat");
    writeFile(file, raw({1, 2}));
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    THugeArray a;
    a.Resize(1, false);
    a.SetItem(1, 9);
    a.SaveArray(file, 1);
    // The flag has to survive the failure, or the retry below would be skipped as unmodified and
    // the 9 would not reach the disk.
    EXPECT_TRUE(a.modified);
    EXPECT_EQ(readFile(file), raw({1, 2}));
    EXPECT_TRUE(boxes.Last().contains("Cannot swap memory data to disk\r\nArray size=1\r\n" + file + "\r\n"))
        << boxes.Last().toStdString();

    // The next save tries again and succeeds once the file may be written.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    a.SaveArray(file, 1);
    EXPECT_FALSE(a.modified);
    EXPECT_EQ(readFile(file), raw({9}));
}

TEST_F(HugeArrayTest, ResetZeroesEveryAllocatedSlotAndLeavesTheFlag)
{
    int size = 0;
    THugeArray a = filled(3, size);
    a.modified = false;
    a.ResetArray();
    EXPECT_EQ(a.ArraySize(), 10000);
    // A search for 0 over the whole allocation stops at slot 1, which held 10 before the reset.
    EXPECT_EQ(a.Locate(0, -1), 1);
    EXPECT_EQ(a.GetItem(3), 0);
    EXPECT_FALSE(a.modified);
    THugeArray empty;
    empty.ResetArray();
    EXPECT_EQ(empty.ArraySize(), 0);
}

TEST_F(HugeArrayTest, RemoveDuplicatesKeepsFirstOccurrencesInOrder)
{
    // Zero is treated like any other value: 5 3 5 0 0 becomes 5 3 0, and the allocation shrinks to
    // three. The flag is set when something was dropped and stays clear otherwise.
    const struct {
        std::vector<int32_t> before, after;
        bool changed;
    } cases[] = {
        {{5, 3, 5, 0, 0}, {5, 3, 0}, true},
        {{0, 1, 0, 1, 2}, {0, 1, 2}, true},
        {{1, 2, 3}, {1, 2, 3}, false},
        {{}, {}, false},
        {{-1, -1}, {-1}, true},
    };
    for (const auto &c : cases) {
        THugeArray a;
        // The slots are filled directly because Insert would add spare zeros, which count as
        // duplicates, and SetItem would set the flag under test.
        a.ArrayData.assign(c.before.begin(), c.before.end());
        a.RemoveDuplicates();
        EXPECT_EQ(values(a), c.after);
        EXPECT_EQ(a.modified, c.changed);
    }
    EXPECT_EQ(boxes.Shown(), 0);
}

} // namespace
