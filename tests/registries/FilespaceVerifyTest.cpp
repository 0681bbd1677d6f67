// The repair's verification of the file space: shared slots, missing files,
// the free list against the slots, stray files and markers of unused slots,
// texts made plain, a break, and the slot check of the registry rebuild.
#include "registries/FilespaceFixture.h"

#include "database/repair/CollectionRepair.h"

namespace {

// Each test prepares the damage through Db and Space, which SetUp has created, and opens the
// repair only then. From that point slots, formats and the free list are asked of the repair
// object, while SlotFile and Read still look at the files on disk.
class FilespaceVerification : public TFilespaceHelpers<RepairFixture> {
protected:
    // Verifies the file space of the repair object; true when broken off.
    bool Verify(TRDatabase &r)
    {
        // The count starts at 0 for each run. Its final value is kept in Done, so a test can
        // compare the whole progress with the number of positions and slots gone through.
        double done = 0;
        const bool quit = r.Filespace->VerifyFilespace(done);
        Done = done;
        return quit;
    }
    // Asks the repair's own EmptySlots queue, whose positions run from 1 to Size, where FreeList
    // decodes emptyslots.dat from the disk.
    static QList<int32_t> Listed(TRDatabase &r)
    {
        QList<int32_t> list;
        for (int i = 1; i <= r.Filespace->EmptySlots->Size; ++i)
            list << r.Filespace->EmptySlots->GetItem(i);
        return list;
    }
    double Done = 0;
};

TEST_F(FilespaceVerification, MembersSharingASlotGetSlotsOfTheirOwn)
{
    // Slots 12 and 13 must lie within the allocated slots; otherwise the verification would first
    // extend the file space, as it does for slot 30 in a later test.
    Allocate(20);
    TRegistry &images = *Db->ImageRegistry;
    // The first finds no file, the second does: the first moves.
    const int jpeg = Member(images, "jpeg", 12, 2);
    const int gif = Member(images, "gif", 12, 1);
    // Only 12.gif is written. The member of format 1 finds it, while the one of format 2, which
    // goes with jpg files in these tests, finds nothing and has to leave the slot.
    Write(SlotFile(12, "gif"), "gif picture");
    // Both find the same file: the one met first keeps the slot.
    const int first = Member(images, "first", 13, 5);
    const int second = Member(images, "second", 13, 5);
    Write(SlotFile(13, "png"), "png picture");
    TRDatabase &r = OpenRepair();
    EXPECT_FALSE(Verify(r));
    TRegistry &rimages = *r.ImageRegistry;
    EXPECT_EQ(rimages.SlotFromPosition(gif), 12);
    const int moved = rimages.SlotFromPosition(jpeg);
    EXPECT_NE(moved, 12);
    EXPECT_FALSE(r.Filespace->IsSlotOccupied(moved));
    EXPECT_EQ(rimages.SlotFromPosition(first), 13);
    // The number of the new slot is not fixed by the test, so it is read back here and then used
    // for the file path and the expected report line.
    const int copy = rimages.SlotFromPosition(second);
    EXPECT_NE(copy, 13);
    EXPECT_EQ(Read(SlotFile(copy, "png")), "png picture");
    EXPECT_EQ(Read(SlotFile(13, "png")), "png picture");
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Slot files missing\r\n   Slot=1/12\r\n   " + rimages.MemberStr(jpeg)));
    EXPECT_TRUE(report.contains("Duplicating file: " + SlotFile(13, "png") + "\r\n   Clone slot: #"
                                + QString::number(copy) + "\r\n   Original member: " + rimages.MemberStr(first)
                                + "\r\n   Cloned member: " + rimages.MemberStr(second)))
        << qPrintable(report);
    // Neither new slot is listed free, nor are the shared ones.
    for (int slot : {12, 13, moved, copy})
        EXPECT_FALSE(Listed(r).contains(slot)) << slot;
    // Every member position and slot counts 10.
    EXPECT_EQ(Done, 10.0 * (r.TextRegistry->GetLastPosition() + 4 + r.Filespace->AllocatedSlots));
}

// Giving the second member a slot of its own needs a copy of 14.png. When that copy fails, the
// member must not end up pointing at an empty slot, so sharing is kept as the lesser damage.
TEST_F(FilespaceVerification, AMemberWhoseCopyFailsKeepsTheSharedSlot)
{
    Allocate(20);
    TRegistry &images = *Db->ImageRegistry;
    const int first = Member(images, "first", 14, 5);
    const int second = Member(images, "second", 14, 5);
    Write(SlotFile(14, "png"), "png picture");
    {
        // Copies of more than four bytes fail.
        TRDatabase &r = OpenRepair();
        // Created after the repair is opened, so only the verification runs with cancelled copies.
        // The 11 bytes of "png picture" need three blocks of 4 and are stopped at the first
        // report; the closing brace restores normal copying.
        TCancelledCopies cancelled;
        EXPECT_FALSE(Verify(r));
    }
    // The repair object outlives the block above, so its state after the failed copy can still be
    // read through the fixture.
    TRDatabase &r = *Repair;
    EXPECT_EQ(r.ImageRegistry->SlotFromPosition(first), 14);
    EXPECT_EQ(r.ImageRegistry->SlotFromPosition(second), 14);
    EXPECT_EQ(Read(SlotFile(14, "png")), "png picture");
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Cannot copy the file of a shared filespace slot #14\r\n   "
                                + r.ImageRegistry->MemberStr(second) + "\r\n   The member keeps the shared slot"))
        << qPrintable(report);
    // The slot taken for the copy is free again, and holds nothing.
    for (int slot = 1; slot <= r.Filespace->AllocatedSlots; ++slot)
        if (slot != 14)
            EXPECT_TRUE(Listed(r).contains(slot)) << slot;
}

TEST_F(FilespaceVerification, MembersSharingASlotAboveTheFileSpaceAreToldApart)
{
    TRegistry &images = *Db->ImageRegistry;
    const int a = Member(images, "a", 30, 2);
    const int b = Member(images, "b", 30, 2);
    Write(SlotFile(30, "jpg"), "picture");
    // With one allocated slot, slot 30 is clearly above the file space, and the report must name
    // the growth from 1 to 30.
    ASSERT_EQ(Space().AllocatedSlots, 1);
    TRDatabase &r = OpenRepair();
    EXPECT_FALSE(Verify(r));
    EXPECT_EQ(r.ImageRegistry->SlotFromPosition(a), 30);
    const int copy = r.ImageRegistry->SlotFromPosition(b);
    EXPECT_NE(copy, 30);
    EXPECT_EQ(Read(SlotFile(copy, "jpg")), "picture");
    // The copy may come from the free list or from above slot 30; in either case the file space
    // has to reach far enough to include it.
    EXPECT_GE(r.Filespace->AllocatedSlots, copy);
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Slot beyond file space\r\nExtending the filespace to 30 slots\r\nFilespace=1\r\nSlot=30"))
        << qPrintable(report);
    // The slots between are free.
    EXPECT_TRUE(Listed(r).contains(29));
}

TEST_F(FilespaceVerification, AMissingPageMakesItsTextPlainAndAUsedSlotLeavesTheFreeList)
{
    Allocate(20);
    const int page = Member(*Db->TextRegistry, "page", 14, 2);
    const int listed = Member(*Db->ImageRegistry, "listed", 15, 2);
    Write(SlotFile(15, "jpg"), "picture");
    // AddToEmptySlots would refuse slot 15 because it holds 15.jpg, so the wrong entry is put into
    // the queue directly.
    Space().EmptySlots->Add(15, NotUnique);
    TRDatabase &r = OpenRepair();
    // Makes sure the wrong entry reached the repair; without it the later check that 15 is not
    // listed would prove nothing.
    ASSERT_TRUE(Listed(r).contains(15));
    EXPECT_FALSE(Verify(r));
    // A separate variable is passed to GetFormat, so page still names the position when the report
    // line is built.
    int at = page;
    EXPECT_EQ(r.TextRegistry->GetFormat(at), 3);
    EXPECT_FALSE(Listed(r).contains(15));
    // The page's slot is free again.
    EXPECT_TRUE(Listed(r).contains(14));
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Slot files missing\r\n   Slot=1/14\r\n   " + r.TextRegistry->MemberStr(page)));
    EXPECT_TRUE(report.contains("Used slot placed on empty slot list #15\r\n   " + r.ImageRegistry->MemberStr(listed)));
}

TEST_F(FilespaceVerification, UnusedSlotsLoseMarkersAndStrayFilesAndAreListedFree)
{
    Allocate(20);
    Write(SlotFile(16, "del"), "");
    // The sizes matter: "gif!" is exactly 4 bytes and fits one copy block, so it can be moved to
    // the recover folder even with cancelled copies. The 9 bytes of "kept file" in slot 19 cannot.
    Write(SlotFile(16, "gif"), "gif!");
    Write(Elements() + "/1/17_files/a.gif", "part");
    const int used = Member(*Db->ImageRegistry, "used", 18, 2);
    Write(SlotFile(18, "jpg"), "picture");
    // The free list holds 0, a used slot and a slot with a file of its own.
    TQueue &list = *Space().EmptySlots;
    // The list is emptied of the reserved slot 1 as well, so 0 stands at position 1, which the
    // report names.
    list.Clear(false);
    for (int slot : {0, 18, 19})
        list.Add(slot, NotUnique);
    list.Save();
    Write(SlotFile(19, "png"), "kept file");
    {
        // Copies of more than four bytes fail: the file of slot 19 cannot be
        // moved aside.
        TRDatabase &r = OpenRepair();
        TCancelledCopies cancelled;
        EXPECT_FALSE(Verify(r));
    }
    TRDatabase &r = *Repair;
    EXPECT_FALSE(Exists(SlotFile(16, "del")));
    EXPECT_FALSE(Exists(SlotFile(16, "gif")));
    EXPECT_EQ(Read(CollectionFolder() + "/recover/16.gif"), "gif!");
    EXPECT_FALSE(Exists(Elements() + "/1/17_files"));
    EXPECT_EQ(Read(SlotFile(19, "png")), "kept file");
    // Slot 19 has no member but still holds its file, so listing it free would let a new member be
    // given an occupied slot.
    const QList<int32_t> free = Listed(r);
    EXPECT_TRUE(free.contains(16));
    EXPECT_TRUE(free.contains(17));
    for (int slot : {0, 18, 19})
        EXPECT_FALSE(free.contains(slot)) << slot;
    EXPECT_EQ(r.ImageRegistry->SlotFromPosition(used), 18);
    const QString report = ReportText();
    // Of the 20 allocated slots only 18 has a member, which leaves 19 unused. Slot 19 is among
    // them although it is not listed free.
    for (const QString &line :
         QStringList{"Slot=0 in the empty slots set at position #1",
                     "Used slot placed on empty slot list #18\r\n   " + r.ImageRegistry->MemberStr(used),
          "Warning! Files found at the unused Slot #19\r\n   File=" + SlotFile(19, "png"),
          QString("Transferring stray file 16.gif"), QString("Unused filespace slot count: 19")})
        EXPECT_TRUE(report.contains(line)) << qPrintable(line) << "\n" << qPrintable(report);
}

TEST_F(FilespaceVerification, MarkedTextsAreMadePlainFirst)
{
    Allocate(20);
    const int page = Member(*Db->TextRegistry, "page", 11, 2);
    Write(SlotFile(11, "htm"), "<p>page</p>");
    const int rtf = Db->TextRegistry->AddMemberSlotData("rich", 1, 100);
    Db->TextRegistry->SetFormat(rtf, 1);
    TRDatabase &r = OpenRepair();
    // The marks are indexed by position less one, so position 1 is entry 0, and the table needs an
    // entry for each position up to the last text.
    FormattingMarks.assign(size_t(r.TextRegistry->GetLastPosition()), false);
    FormattingMarks[size_t(page) - 1] = true;
    FormattingMarks[size_t(rtf) - 1] = true;
    EXPECT_FALSE(Verify(r));
    ClearRepairTables();
    int at = page;
    EXPECT_EQ(r.TextRegistry->GetFormat(at), 3);
    // Unlike the missing page above, this page had its file; once the text is plain, the file must
    // leave slot 11 before the slot can be listed free.
    EXPECT_FALSE(Exists(SlotFile(11, "htm")));
    EXPECT_TRUE(Listed(r).contains(11));
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Warning! Removing formatting from member #" + QString::number(page)
                                + ":\r\n   Text: page\r\n   Format: HTML"));
    EXPECT_TRUE(report.contains("Formatting removed from 2 texts\r\n   Including 1 RTF text(s) and 1 HTML text(s)"));
}

TEST_F(FilespaceVerification, ABreakInTheMemberPassSkipsTheSlotsAndTheFreeList)
{
    ASSERT_TRUE(Db->ImageRegistry->FillEmpty(5000));
    Db->ImageRegistry->AddMember("live");
    // This marker is the probe: a pass over the unused slots would delete it, as it does 16.del in
    // an earlier test, so its survival shows that the slots were skipped.
    Write(SlotFile(1, "del"), "");
    TRDatabase &r = OpenRepair();
    Box->Quit = true;
    EXPECT_TRUE(Verify(r));
    EXPECT_TRUE(r.Filespace->QuitChecks);
    EXPECT_TRUE(Exists(SlotFile(1, "del")));
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Verifying image filespace"));
    // The image pass was begun and the sound pass was not, which places the break within the
    // images.
    EXPECT_FALSE(report.contains("Verifying sound filespace"));
    EXPECT_FALSE(report.contains("Inspecting"));
    // The flag stays: a second verification skips the slots too.
    Box->Quit = false;
    EXPECT_TRUE(Verify(r));
    EXPECT_TRUE(Exists(SlotFile(1, "del")));
}

TEST_F(FilespaceVerification, TheRegistryRebuildChecksTheSlotOfEveryMember)
{
    Allocate(20);
    const int cat = Member(*Db->ImageRegistry, "cat", 12, 2);
    Write(SlotFile(12, "jpg"), "cat");
    Write(SlotFile(12, "gif"), "foreign");
    // The flag is global, so its value is put back after the rebuild and does not carry over into
    // other tests.
    const bool saved = ::CheckFilespace;
    ::CheckFilespace = true;
    TRDatabase &r = OpenRepair();
    // Verify is not called here; the slot check under test runs within the rebuild itself.
    r.RecoverRegistries();
    ::CheckFilespace = saved;
    const int slot = r.ImageRegistry->SlotFromPosition(cat);
    // Slot 12 holds a gif that does not belong to the member, so the member moves to another slot
    // and takes its jpg along.
    EXPECT_NE(slot, 12);
    EXPECT_EQ(Read(SlotFile(slot, "jpg")), "cat");
    EXPECT_FALSE(Exists(SlotFile(12, "jpg")));
    EXPECT_TRUE(ReportText().contains("Stray files at filespace slot #12"));
}

} // namespace
