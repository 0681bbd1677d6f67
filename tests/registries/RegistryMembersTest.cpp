// Adding members by name into reused or appended positions, padding with
// empty records, deleting members and the registration warning.
#include "registries/RegistryFixture.h"

#include "core/numeric/HugeArray.h"

namespace {

// Each test builds a registry with the fixture's Make and checks it both through its own calls and
// through the records and file bytes behind them. Positions start at 1, and 0 stands for no
// member. Messages stands in for the user: an answer is set before the call that asks, and Last
// and Shown tell afterwards what was displayed.
class RegistryMembers : public RegistryFixture {};

} // namespace

TEST_F(RegistryMembers, AddingAnExistingNameAddsAUserOnly)
{
    auto registry = Make(rtImage, "image");
    EXPECT_EQ(registry->AddMemberWithUser("cat", 7), 1);
    const QByteArray names = Bytes(Base("Image.rtx"));
    // Repeated uses are counted, not merged: user 7 ends up listed twice while the name file stays
    // the same byte for byte.
    EXPECT_EQ(registry->AddMemberWithUser("cat", 7), 1);
    EXPECT_EQ(registry->AddMember("cat"), 1);
    EXPECT_EQ(Bytes(Base("Image.rtx")), names);
    EXPECT_EQ(registry->GetUserCount(1), 2);
    EXPECT_EQ(Users(*registry, 1), QList<int32_t>({7, 7}));
    // Names match exactly: another case is another member.
    EXPECT_EQ(registry->AddMember("Cat"), 2);
    // The empty name adds nothing.
    EXPECT_EQ(registry->AddMemberWithUser("", 7), 0);
    // "cat" and "Cat" use two records; the empty name must not have used up a third.
    EXPECT_EQ(registry->LastPosition, 2);
    EXPECT_EQ(registry->SubsetNo, 0);
    CheckInvariants(*registry);
}

TEST_F(RegistryMembers, NewMembersTakeFreeRecordsButNeverOnesThatKeepASlot)
{
    auto registry = Make(rtImage, "image");
    // All records live: the new member goes past the end after ten probes.
    registry->AddMember("a");
    registry->AddMember("b");
    EXPECT_EQ(registry->AddMember("c"), 3);
    // A deleted member without users gives its record back.
    registry->DeleteMember(2, false);
    // With text, redirection and slot all zero the record can be taken again. The second registry
    // below shows that a nonzero slot is enough to prevent it.
    const TRegistryMemberRecord freed = Record(*registry, 2);
    EXPECT_EQ(freed.TextPtr, 0);
    EXPECT_EQ(freed.RedirectPtr, 0);
    EXPECT_EQ(freed.Slot, 0);
    // Four adds fill position 2 and then 4, 5 and 6, so the end moves from 3 to 6. Which name gets
    // 2 is left open, since free records are found by probing.
    QList<int> positions;
    for (const QString &name : QStringList{"d", "e", "f", "g"})
        positions << registry->AddMember(name);
    EXPECT_TRUE(positions.contains(2));
    EXPECT_EQ(registry->LastPosition, 6);

    // Deleted records that keep a slot are never taken.
    auto kept = Make(rtSound, "sound");
    // Positions 1 to 5 become deleted records with slots 100 to 104, so the five adds that follow
    // must get 6 to 10.
    for (int i = 0; i < 5; ++i) {
        const int gone = kept->AddDeletedMember();
        kept->SetSlot(gone, 100 + i);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kept->AddMember(QString::number(i)), 6 + i);

    // A repair's registry always appends.
    RepairRegistries = true;
    // The flag matters while the registry is made: it is cleared before the adds, yet "x" goes to
    // 2 and not into the deleted record 1. Clearing it at once keeps it from affecting registries
    // made later.
    auto recovery = Make(rtImage, "image");
    RepairRegistries = false;
    recovery->AddDeletedMember();
    EXPECT_EQ(recovery->AddMember("x"), 2);
    CheckInvariants(*registry);
    CheckInvariants(*kept);
}

TEST_F(RegistryMembers, ATakenRecordStartsWithoutTheUsersOfItsFormerMember)
{
    auto registry = Make(rtText, "text");
    registry->AddDeletedMember();
    // Leaves 284 bytes of old entries in the users file of position 1. A new member that inherited
    // the file would list them beside user 9, so taking the record has to remove it.
    WriteBytes(registry->UsersFileName(1), QByteArray(71 * 4, '\x05'));
    EXPECT_EQ(registry->AddMemberWithUser("fresh", 9), 1);
    EXPECT_EQ(Users(*registry, 1), QList<int32_t>({9}));
    EXPECT_FALSE(QFileInfo::exists(registry->UsersFileName(1)));
    CheckInvariants(*registry);
}

TEST_F(RegistryMembers, UniqueMembersAndTheirNames)
{
    auto registry = Make(rtLink, "link");
    QString name = "Cells";
    // The name is passed by reference and comes back as the one registered, so a caller must go on
    // with the changed text.
    const int first = registry->AddUniqueMember(name);
    EXPECT_EQ(name, "Cells");
    const int second = registry->AddUniqueMember(name);
    EXPECT_NE(second, first);
    EXPECT_NE(name, "Cells");
    EXPECT_EQ(Name(*registry, second), name);
    EXPECT_EQ(registry->GetUserCount(second), 0);
}

TEST_F(RegistryMembers, PaddingAddsEmptyRecords)
{
    auto translation = Make(rtTranslation, "Spanish");
    translation->AddMember("uno");
    // The argument is the last position wanted, not a number of records to add. With one member
    // present, 1 adds nothing and still succeeds, and 61 adds 60.
    EXPECT_TRUE(translation->FillEmpty(1));
    EXPECT_FALSE(translation->RegistryOpened);
    EXPECT_TRUE(translation->FillEmpty(61));
    EXPECT_EQ(translation->LastPosition, 61);
    const QByteArray mem = Bytes(Base("Spanish.mem"));
    EXPECT_EQ(mem.size(), 61 * RegistryMemberRecordSize);
    EXPECT_EQ(mem.mid(RegistryMemberRecordSize), QByteArray(60 * RegistryMemberRecordSize, '\0'));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(RegistryMembers, DeletingAskedAboutUsersKeepsOrEmptiesTheRecord)
{
    auto registry = Make(rtText, "text");
    registry->AddMember("apple");
    const int cat = registry->AddMemberWithUser("cat", 1);
    registry->AddMemberWithUser("cat", 2);
    registry->AddMemberWithUser("cat", 3);
    registry->SetSlotData(cat, 44);
    const QByteArray names = Bytes(Base("Text.rtx"));

    // A refusal has to stop the deletion before anything is written, hence the comparison with the
    // bytes saved above.
    Messages.Answer("No");
    EXPECT_FALSE(registry->DeleteMember(cat, true));
    EXPECT_EQ(Messages.Last(), "Deleted member has 3 user(s)\r\nMember=cat\r\nDelete anyway?");
    EXPECT_EQ(Name(*registry, cat), "cat");
    EXPECT_EQ(Bytes(Base("Text.rtx")), names);

    Messages.Answer("Yes");
    EXPECT_TRUE(registry->DeleteMember(cat, true));
    EXPECT_TRUE(registry->IsDeleted(cat));
    EXPECT_EQ(Order(*registry), QStringList({"apple"}));
    // The name entry is filled with bytes 2; users stay with the record.
    EXPECT_EQ(Bytes(Base("Text.rtx")), Entry("apple", 1) + QByteArray(9, '\x02'));
    // The raw record keeps its count of 3 and its list head, but GetUserCount answers 0 for a
    // deleted member. Code that needs the old users must read the record.
    const TRegistryMemberRecord r = Record(*registry, cat);
    EXPECT_EQ(r.TextPtr, 0);
    EXPECT_EQ(r.Format, 0);
    EXPECT_EQ(r.SlotData, 0);
    EXPECT_EQ(r.UserCount, 3);
    EXPECT_NE(r.UserListHead, 0);
    EXPECT_EQ(registry->GetUserCount(cat), 0);
    // Gone already: nothing more happens.
    EXPECT_FALSE(registry->DeleteMember(cat, false));
    EXPECT_EQ(Messages.Shown(), 2);
}

TEST_F(RegistryMembers, AMemberWithUsersKeepsItsSlotWhenDeleted)
{
    auto registry = Make(rtImage, "image");
    const int used = registry->AddMemberWithUser("used", 4);
    const int unused = registry->AddMember("unused");
    registry->SetSlot(used, 17);
    registry->SetSlot(unused, 18);
    registry->DeleteMember(used, false);
    registry->DeleteMember(unused, false);
    // The member with a user keeps slot 17, which also bars its record from reuse; the one without
    // users loses slot 18 and becomes free.
    EXPECT_EQ(Record(*registry, used).Slot, 17);
    EXPECT_EQ(Record(*registry, unused).Slot, 0);
}

TEST_F(RegistryMembers, DeletingThroughARedirectionDeletesItsTarget)
{
    auto registry = Make(rtFont, "font");
    const int from = registry->AddMember("Arial");
    const int to = registry->AddMember("Helvetica");
    registry->RedirectMember(from, to);
    // The call follows the redirection from 1 to 2, deletes 2 and returns true, but reports that
    // the positions differ. The order ends empty because "Arial" left it when it was redirected.
    EXPECT_TRUE(registry->DeleteMember(from, false));
    EXPECT_TRUE(registry->IsDeleted(to));
    EXPECT_EQ(Messages.Last(), QString("Font registry error!\r\n   Deleted member position mismatch:\r\n"
                                       "   Original position: %1\r\n   Deleted position: %2")
                                   .arg(from)
                                   .arg(to));
    EXPECT_EQ(registry->RegistrySize[0], 0);
}

TEST_F(RegistryMembers, AMemberMissingFromTheSubsetIsDeletedAllTheSame)
{
    auto registry = Make(rtFont, "font");
    const int member = registry->AddMember("Arial");
    // Subset 1 has no file and is therefore empty, so the search for the member in it must fail.
    // That is reported but does not stop the deletion.
    registry->SetSubset(1);
    registry->DeleteSubsetMember(1, member, false);
    EXPECT_EQ(Messages.Last(), "Font registry error!\r\n   Cannot find deleted member in the registry index: "
                               "Font #1: Arial");
    EXPECT_TRUE(registry->IsDeleted(member));
}

TEST_F(RegistryMembers, RegistrationWarningsNameMemberAndUser)
{
    auto images = Make(rtImage, "image");
    images->AddMemberWithUser("cat", 1);
    EXPECT_FALSE(images->IsRegistered(1, 5, true));
    EXPECT_EQ(Messages.Last(), "Unregistered user of Image registry member:\r\nImage #1: cat\r\nElement #5");
    EXPECT_TRUE(images->IsRegistered(1, 1, true));
    // Position 0 means no member, so there is nothing to warn about.
    EXPECT_TRUE(images->IsRegistered(0, 5, true));

    auto twins = Make(rtPhonetic2, "English2");
    // With position 0 the message shows the given word without a number before it. The kind of
    // registry decides how the user is described: a twin here, an element for images.
    twins->RegistrationWarning(0, "word", 8);
    EXPECT_EQ(Messages.Last(), "Unregistered user of English2 registry member:\r\nword\r\nUsing Twin #8");
    auto lexicon = Make(rtLexicon, "lexicon");
    lexicon->RegistrationWarning(0, QString(), 8);
    EXPECT_EQ(Messages.Last(), "Unregistered user of Lexicon registry member:\r\nUsing Text: ");
}
