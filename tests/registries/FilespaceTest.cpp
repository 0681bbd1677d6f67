// The file space: copying files into slots, the free list and the giving out
// of slots, slot lookups in primary and secondary storage, stray files and
// secondary storage of integrated files.
#include "registries/FilespaceFixture.h"

namespace {

using Filespace = FilespaceFixture;

TEST_F(Filespace, FilesAreCopiedIntoSlotsUnderNormalisedExtensions)
{
    const struct {
        const char *file;
        int slot;
        const char *stored;
    } cases[] = {
        {"photo.JPEG", 12, "1/12.jpg"}, {"notes.txt", 13, "1/13.htm"},    {"clip.MPEG", 14, "1/14.mpg"},
        {"page.HTML", 7, "7.htm"},      {"scan.tiff", 311, "1/1/311.tif"}, {"song.Mp3", 15, "1/15.Mp3"},
    };
    for (const auto &c : cases) {
        const QString source = Outside(c.file, QByteArray("bytes of ") + c.file);
        EXPECT_EQ(Space().CopyToFileSpaceSlot(source, c.slot), c.slot) << c.file;
        EXPECT_EQ(Read(Elements() + "/" + c.stored), Read(source)) << c.file;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    // A missing file is no copy.
    EXPECT_EQ(Space().CopyToFileSpaceSlot(OutsideFolder() + "/gone.jpg", 16), 0);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot copy to filespace \r\n" + OutsideFolder() + "/gone.jpg"));
    EXPECT_FALSE(Exists(SlotFile(16, "jpg")));
    CheckInvariants();
}

TEST_F(Filespace, SlotsComeFromTheFreeListLastFirstThenFromTheTop)
{
    // A new collection reserves its first slot.
    ASSERT_EQ(Space().AllocatedSlots, 1);
    ASSERT_EQ(FreeList(), QList<int32_t>{1});

    // Taking the last free slot with update reserves a fresh one at once.
    EXPECT_EQ(Space().AllocateFileSpaceSlot(true, true), 1);
    EXPECT_EQ(FreeList(), QList<int32_t>{2});
    EXPECT_EQ(Space().AllocatedSlots, 2);
    EXPECT_EQ(HeaderSlots(), 2);

    // Freed slots are appended and given out last first, their folders made.
    Allocate(40);
    Space().AddToEmptySlots(35);
    Space().AddToEmptySlots(12);
    EXPECT_EQ(FreeList(), (QList<int32_t>{2, 35, 12}));
    EXPECT_EQ(Space().AllocateFileSpaceSlot(true, true), 12);
    EXPECT_TRUE(QFileInfo(Elements() + "/1").isDir());
    EXPECT_EQ(Space().AllocateFileSpaceSlot(true, true), 35);
    EXPECT_TRUE(QFileInfo(Elements() + "/3").isDir());
    EXPECT_EQ(FreeList(), QList<int32_t>{2});

    // With an empty list the next slot without files above all given out is
    // taken; with update the header learns it.
    Space().EmptySlots->Remove(2);
    Write(SlotFile(41, "gif"), "taken");
    EXPECT_EQ(Space().AllocateFileSpaceSlot(true, true), 42);
    EXPECT_EQ(Space().AllocatedSlots, 42);
    EXPECT_EQ(HeaderSlots(), 42);
    EXPECT_EQ(Space().GetTopSlot(false), 43);
    EXPECT_EQ(HeaderSlots(), 42);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(Filespace, AnOccupiedFreeSlotIsReportedAndReplacedByATopSlot)
{
    const QString stray = Write(SlotFile(1, "jpg"), "stray");
    EXPECT_EQ(Space().AllocateFileSpaceSlot(true, true), 3);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), "Non-empty filespace slot #1\r\nFile=" + stray
                                   + "\r\nAllocated slots=2\r\nUse File : Repair collection to check the entire "
                                     "filespace!");
    EXPECT_EQ(Read(stray), "stray");
    // Without the check the slot is given out as it is.
    Space().AddToEmptySlots(1);
    EXPECT_EQ(FreeList(), (QList<int32_t>{2}));
    Space().EmptySlots->Add(1, NotUnique);
    EXPECT_EQ(Space().AllocateFileSpaceSlot(true, false), 1);
    EXPECT_EQ(Messages.Shown(), 1);
    CheckInvariants();
}

TEST_F(Filespace, OnlySlotsWithoutFilesOrMarkersAreListedFree)
{
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    Allocate(7);
    Write(SlotFile(3, "del"), "");
    Write(SlotFile(4, "gif"), "picture");
    Write(SlotFile(5, "png", secondary.path()), "secondary picture");
    Write(SlotFile(6, "lnk"), "/somewhere/else.png\r\n");
    for (int slot : {3, 4, 5, 6, 7, 7})
        Space().AddToEmptySlots(slot);
    EXPECT_EQ(FreeList(), (QList<int32_t>{1, 7}));

    // A missing list is built again from the slots.
    Space().EmptySlots.reset();
    QFile::remove(CollectionFolder() + "/info/emptyslots.dat");
    Space().ReadEmptySlotsFile();
    EXPECT_EQ(FreeList(), (QList<int32_t>{1, 2, 7}));
    EXPECT_EQ(Space().EmptySlots->Size, 3);
    EXPECT_TRUE(Space().CanAllocateSlot(2));
    EXPECT_FALSE(Space().CanAllocateSlot(4));
    EXPECT_TRUE(Space().CanAllocateSlot(8));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Filespace, TheFilesOfASlotInPrimaryAndSecondaryStorage)
{
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    const QString S = secondary.path();
    Write(SlotFile(21, "jpg"), "primary");
    Write(SlotFile(21, "jpg", S), "occluded");
    Write(SlotFile(22, "lnk"), "/x/y.jpg\r\n");
    Write(SlotFile(23, "jpg", S), "secondary");
    Write(SlotFile(24, "lnk", S), "/x/z.jpg\r\n");
    Write(SlotFile(25, "PAR"), "parity");
    Write(SlotFile(25, ""), "bare");
    const struct {
        int slot;
        const char *ext;
        TFileAccessMode how;
        QString path;
    } cases[] = {
        {0, "jpg", faFirst, QString()},
        {21, "jpg", faPrimaryNOP, SlotFile(21, "jpg")},
        {21, "jpg", faSecondary, SlotFile(21, "jpg", S)},
        {21, "jpg", faFirst, SlotFile(21, "jpg")},
        {22, "jpg", faFirst, SlotFile(22, "lnk")},
        {23, "jpg", faFirst, SlotFile(23, "jpg", S)},
        // Only a secondary link: the link file.
        {24, "jpg", faFirst, SlotFile(24, "lnk", S)},
        // Nothing at all: the primary path.
        {26, "png", faFirst, SlotFile(26, "png")},
        {26, "", faPrimaryNOP, SlotFile(26, "")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Space().GetFileSpaceFile(c.slot, c.ext, c.how), c.path) << c.slot << " " << int(c.how);
    // The slot's file is never a PAR file nor a file without extension; the
    // secondary storage is searched when the primary one has none.
    EXPECT_EQ(Space().FileFromSlot(21, faFirst), SlotFile(21, "jpg"));
    EXPECT_EQ(Space().FileFromSlot(23, faFirst), SlotFile(23, "jpg", S));
    EXPECT_EQ(Space().FileFromSlot(23, faPrimaryNOP), QString());
    EXPECT_EQ(Space().FileFromSlot(25, faFirst), QString());
    EXPECT_FALSE(Space().IsSlotOccupied(25));
    EXPECT_TRUE(Space().IsSlotOccupied(24));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Filespace, StrayFilesGoToTheRecoverFolderUnderFreeNames)
{
    const QString recover = CollectionFolder() + "/recover";
    Write(recover + "/12.jpg", "earlier");
    Write(SlotFile(12, "jpg"), "stray picture");
    Write(SlotFile(12, "htm"), "<img src=\"12_files/a.gif\">");
    Write(Elements() + "/1/12_files/a.gif", "part");
    Space().StoreUnusedFiles(Elements() + "/1/12");
    EXPECT_EQ(Read(recover + "/12.jpg"), "earlier");
    EXPECT_EQ(Read(recover + "/12 (2).jpg"), "stray picture");
    EXPECT_EQ(Read(recover + "/12.htm"), "<img src=\"12_files/a.gif\">");
    EXPECT_EQ(Read(recover + "/12_files/a.gif"), "part");
    EXPECT_FALSE(Exists(SlotFile(12, "jpg")));
    EXPECT_FALSE(Exists(SlotFile(12, "htm")));
    EXPECT_TRUE(Messages.Showed("Transferring stray file 12.jpg\r\n   From: " + SlotFile(12, "jpg")
                                + "\r\n   To: " + recover + "/12 (2).jpg"));

    // A file whose copy did not arrive stays where it is.
    Write(SlotFile(13, "png"), "a picture longer than one block");
    {
        TCancelledCopies cancelled;
        Space().StoreUnusedFiles(Elements() + "/1/13");
    }
    EXPECT_EQ(Read(SlotFile(13, "png")), "a picture longer than one block");
    EXPECT_FALSE(Exists(recover + "/13.png"));
    EXPECT_TRUE(Messages.Last().startsWith("Error transferring files\r\n   From: " + Elements() + "/1/13\r\n   To: "
                                           + recover));
}

TEST_F(Filespace, ASecondaryStorageIsTakenFromTheFirstFileOfAnotherFileSpace)
{
    const QString other = OutsideFolder() + "/other";
    EXPECT_TRUE(Space().VerifySecondaryStorage(other + "/elements/1/12.jpg", "cat"));
    EXPECT_EQ(Space().SecondarySpace, other);
    EXPECT_EQ(Messages.Last(), "Warning! Creating secondary storage at:\r\n   " + other);
    EXPECT_TRUE(Space().VerifySecondaryStorage(other + "/Elements/5.jpg", "dog"));
    EXPECT_FALSE(Space().VerifySecondaryStorage(OutsideFolder() + "/third/elements/5.jpg", "bird"));
    EXPECT_TRUE(Messages.Last().startsWith("Secondary storage conflict!\r\n   Storage requested: " + OutsideFolder()
                                           + "/third\r\n"));
    EXPECT_EQ(Space().SecondarySpace, other);
}

// The file space holds the slot files below "elements" of either root (in
// any case), not the collection's other folders, nor a learner's file.
TEST_F(Filespace, TheFileSpaceHoldsTheFilesBelowTheElementsFolderOfEitherRoot)
{
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    const struct {
        QString file;
        bool held;
    } cases[] = {
        {SlotFile(21, "png"), true},
        {SlotFile(23, "png", secondary.path()), true},
        {CollectionFolder() + "/ELEMENTS/1/21.png", true},
        {Elements(), false},
        {CollectionFolder() + "/temp/import-a/photo.png", false},
        {CollectionFolder() + "/elementsX/21.png", false},
        {OutsideFolder() + "/elements/21.png", false},
        {OutsideFolder() + "/photo.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Space().HoldsFile(c.file), c.held) << c.file.toStdString();
    Space().SecondarySpace.clear();
    EXPECT_FALSE(Space().HoldsFile(SlotFile(23, "png", secondary.path())));
}

} // namespace
