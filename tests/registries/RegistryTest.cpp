// A registry and its files (no collection open: they lie in the program
// folder): names of registries, creation, the bytes the files hold, the
// bracket that writes the index arrays, reading members by position, and
// what destruction leaves behind.
#include "registries/RegistryFixture.h"

#include "core/numeric/HugeArray.h"
#include "platform/Exceptions.h"
#include "registries/RegistryTypes.h"

namespace {

// Creates registries in the program folder, changes them, and compares their four files with exact
// bytes: .mem holds the member records, .rtx the names, .lst the chains of users and .ptr the name
// order. Several tests write or damage these files by hand first, or destroy the object and open
// the same files again, to see what is carried over. Records and names reach the disk at once,
// while the order waits for the outermost close. Messages and halts go to test doubles, so
// failures can be checked without ending the run. The last test covers the tables of registry
// types.
class Registry : public RegistryFixture {};

} // namespace

TEST_F(Registry, NamesOfRegistriesAndTheirFiles)
{
    struct Case {
        QString given, name;
    };
    // Capitals are lowered as well as raised, and in "1abc" the first letter is raised although it
    // is not the first character.
    const Case cases[] = {{"text", "Text"}, {"TEXT", "Text"}, {"ole", "Ole"}, {"1abc", "1Abc"}, {"a", "A"}};
    for (const Case &c : cases) {
        // Destroyed at the end of each round. Being empty, it takes its files along, so "TEXT"
        // does not open what "text" left.
        TRegistry registry(rtFont, c.given);
        EXPECT_EQ(registry.RegistryName, c.name) << c.given.toStdString();
        EXPECT_EQ(registry.GetRegistryFileName(), Base(c.name));
        EXPECT_FALSE(registry.RecovRegistry);
    }
    TRegistry words(rtPhonetic1, "English1");
    // Phonetic registries lie in a folder of their own below the program folder.
    EXPECT_EQ(words.GetRegistryFileName(), Doubles.ProgramDir() + "/phonetic/English1");
    EXPECT_TRUE(QFileInfo(Doubles.ProgramDir() + "/phonetic/English1.mem").isFile());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Registry, OnlyPlainFileNamesNameARegistry)
{
    // Single dots, spaces and hyphens inside a name are fine; it is two dots in a row that the
    // next list rules out.
    for (const QString &good : {QString("text"), QString("Spanish-2"), QString("my words"), QString("a.b")})
        EXPECT_TRUE(IsRegistryFileToken(good)) << good.toStdString();
    // The name becomes part of a path, so separators, steps to the parent folder, wildcards and
    // control characters up to 0x7F are refused.
    for (const QString &bad : {QString(), QString(".."), QString("../x"), QString("a..b"), QString("a/b"),
                               QString("a\\b"), QString("*"), QString("a?"), QString("a:b"), QString("a|b"),
                               QString("a\"b"), QString("<a>"), QString("a\tb"), QString("a") + QChar(0x7F)})
        EXPECT_FALSE(IsRegistryFileToken(bad)) << bad.toStdString();
    // The constructor checks the name before it creates a file, so the refusal leaves nothing in
    // the parent folder.
    EXPECT_THROW(TRegistry(rtTranslation, "../evil"), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(Doubles.ProgramDir() + "/../evil.mem"));
}

// ---- Creation ----

TEST_F(Registry, ANewRegistryMakesFourEmptyFilesAndAnEmptyOneTakesThemAway)
{
    QDir().mkpath(Base("Image_users"));
    // This file and the folder above share the registry's base name, so removal by a pattern such
    // as Image* would take them too.
    WriteBytes(Base("Image.keep"), "mine");
    {
        // The inner block ends the registry's life, because the files are taken away by its
        // destruction.
        TRegistry registry(rtImage, "image");
        for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"})
            EXPECT_EQ(QFileInfo(Base("Image") + ext).size(), 0) << ext;
        EXPECT_EQ(registry.LastPosition, 0);
        EXPECT_EQ(registry.RegistrySize[0], 0);
        EXPECT_EQ(registry.SubsetNo, 0);
        // Deleted records are no live members.
        registry.AddDeletedMember();
    }
    for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"})
        EXPECT_FALSE(QFileInfo::exists(Base("Image") + ext)) << ext;
    // Only the registry's own files go: by name, not by a mask.
    EXPECT_TRUE(QFileInfo::exists(Base("Image.keep")));
    EXPECT_TRUE(QFileInfo(Base("Image_users")).isDir());
    // Opening again starts with four empty files.
    TRegistry again(rtImage, "image");
    // The deleted record went with the old file; otherwise one record of 30 bytes would be found
    // here.
    EXPECT_EQ(QFileInfo(Base("Image.mem")).size(), 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Registry, ARepairsRegistryKeepsItsFilesUnderAnR)
{
    // The switch is read while the registry is constructed, so it is turned off again straight
    // after Make and later registries keep their plain names.
    RepairRegistries = true;
    auto recovery = Make(rtText, "text");
    RepairRegistries = false;
    EXPECT_EQ(recovery->RegistryName, "RText");
    EXPECT_TRUE(recovery->RecovRegistry);
    recovery->AddMember("cat");
    // Names are located from 1, not 0: the first entry of a new name file starts at byte 1.
    EXPECT_EQ(Record(*recovery, 1).TextPtr, 1);
    EXPECT_TRUE(QFileInfo(Base("RText.mem")).isFile());
    EXPECT_FALSE(QFileInfo::exists(Base("Text.mem")));
}

TEST_F(Registry, AMemberFileWithoutItsNamesStartsEmpty)
{
    TRegistryMemberRecord record;
    record.TextPtr = 1;
    // The length of an entry for a three-letter name, 3 + 6. The record looks valid, but there is
    // no .rtx file to read the name from.
    record.TextLen = 9;
    WriteBytes(Base("Font.mem"), MemberRecordBytes(record));
    // Eight bytes are one whole user record, so the chain file has to be emptied along with the
    // others and not merely found empty.
    WriteBytes(Base("Font.lst"), QByteArray(8, '\x01'));
    WriteBytes(Base("Font.ptr"), QByteArray::fromHex("01000000"));
    auto registry = Make(rtFont, "font");
    EXPECT_EQ(registry->LastPosition, 0);
    EXPECT_EQ(registry->RegistrySize[0], 0);
    for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"})
        EXPECT_EQ(QFileInfo(Base("Font") + ext).size(), 0) << ext;
}

TEST_F(Registry, AnOlderNameFileIsTakenUnderItsNewSuffix)
{
    TRegistryMemberRecord record;
    record.TextPtr = 1;
    record.TextLen = 9;
    WriteBytes(Base("Sound.mem"), MemberRecordBytes(record));
    // The entry is complete, only under the older suffix; without the move the registry would
    // count as one that lost its names and be emptied.
    WriteBytes(Base("Sound.reg"), Entry("cat", 1));
    WriteBytes(Base("Sound.ptr"), QByteArray::fromHex("01000000"));
    auto registry = Make(rtSound, "sound");
    EXPECT_EQ(Name(*registry, 1), "cat");
    EXPECT_FALSE(QFileInfo::exists(Base("Sound.reg")));
    EXPECT_EQ(Bytes(Base("Sound.rtx")), Entry("cat", 1));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Registry, ANameFileThatCannotBeMovedHaltsTheProgram)
{
    WriteBytes(Base("Video.mem"), QByteArray());
    WriteBytes(Base("Video.reg"), Entry("cat", 1));
    // Folders in the way of the new name (a move into a folder meets
    // another folder): the move fails.
    QDir().mkpath(Base("Video.rtx/Video.reg/Video.reg"));
    auto registry = Make(rtVideo, "video");
    EXPECT_TRUE(Messages.Showed("Cannot rename registry extensions from REG to RTX\r\n"
                                "Quorvalen will now abort to protect your data\r\n"
                                "Contact Quorvalen support urgently"));
    // The double counts the halt and returns, which is why the test goes on with a registry whose
    // opening failed.
    EXPECT_EQ(Doubles.MainWindow.Halts, 1);
    registry.reset();
    // The names are still there under the old suffix, even after the registry has been destroyed.
    EXPECT_TRUE(QFileInfo(Base("Video.reg")).isFile());
}

TEST_F(Registry, ALostNameOrderBesideLiveMembersIsRebuilt)
{
    {
        auto registry = Make(rtText, "text");
        registry->AddMember("pear");
        registry->AddMember("apple");
    }
    // Pear is member 1 and apple member 2. With the order gone, the records and names are enough
    // to sort them again as apple, pear.
    QFile::remove(Base("Text.ptr"));
    auto registry = Make(rtText, "text");
    EXPECT_EQ(Order(*registry), QStringList({"apple", "pear"}));
    EXPECT_TRUE(Messages.Showed("Wrong size of registry index\r\nReported: 0\r\nFound: 2"));
    EXPECT_EQ(Messages.Last(), "Registry checkup complete");
    // An order that is empty in memory is never taken for an empty registry.
    registry->RegistrySize[0] = 0;
    registry.reset();
    EXPECT_TRUE(QFileInfo(Base("Text.mem")).size() == 2 * RegistryMemberRecordSize);
}

// ---- The files ----

TEST_F(Registry, FilesHoldRecordsNamesUserChainsAndTheOrder)
{
    auto registry = Make(rtText, "text");
    EXPECT_EQ(registry->AddMemberWithUser("ab", 7), 1);
    // A name already present gives back its position and gains a user, so the count becomes 2 and
    // no second record is made.
    EXPECT_EQ(registry->AddMemberWithUser("ab", 3), 1);
    // User 0 means no user: the member is added with a count of 0 and no chain.
    EXPECT_EQ(registry->AddMemberWithUser("Ä", 0), 2);
    // Users, format 3 (a new text), redirection, TextPtr 1, TextLen 8, head 2,
    // slot, slot data; then the second member's name at byte 9 of .rtx.
    EXPECT_EQ(Hex(Base("Text.mem")), "02000000" "03" "00" "00000000" "01000000" "08000000" "02000000"
                                     "00000000" "00000000"
                                     "00000000" "03" "00" "00000000" "09000000" "08000000" "00000000"
                                     "00000000" "00000000");
    // An entry is the name in UTF-8, a zero byte, the member's position in four bytes and a
    // closing 01. "Ä" takes two bytes, so both entries are 2 + 6 = 8 long and the second starts at
    // 1 + 8 = 9.
    EXPECT_EQ(Hex(Base("Text.rtx")), "6162" "00" "01000000" "01" "c384" "00" "02000000" "01");
    // Record 2 (user 3) points at record 1 (user 7), which ends the chain.
    EXPECT_EQ(Numbers(Bytes(Base("Text.lst"))), QList<int32_t>({7, 0, 3, 1}));
    EXPECT_EQ(Numbers(Bytes(Base("Text.ptr"))), QList<int32_t>({1, 2}));
    EXPECT_EQ(Users(*registry, 1), QList<int32_t>({7, 3}));
    // A comment starts with format 0; an empty name is a 6-byte entry.
    auto comments = Make(rtComment, "comment");
    const int empty = comments->AddNewMember(1, "", 0);
    EXPECT_EQ(empty, 0);
    comments->AddMember("x");
    EXPECT_EQ(Record(*comments, 1).Format, 0);
    CheckInvariants(*registry);
}

TEST_F(Registry, IndexArraysAreWrittenAtTheOutermostCloseAndOnlyWhenChanged)
{
    auto registry = Make(rtText, "text");
    // Each flag tells whether its own call opened the files. It must be handed to the matching
    // close, which then knows whether it is the outermost.
    bool outer = false, inner = false;
    registry->OpenRegistryFiles(outer);
    registry->OpenRegistryFiles(inner);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
    EXPECT_TRUE(registry->RegistryOpened);
    registry->AddMemberWithUser("one", 1);
    registry->AddMemberWithUser("two", 2);
    // Records and names are on disk at once; the order waits.
    EXPECT_EQ(QFileInfo(Base("Text.mem")).size(), 60);
    // The flag is false, so this close leaves the files open and writes no order.
    registry->CloseRegistryFiles(inner);
    EXPECT_TRUE(registry->RegistryOpened);
    EXPECT_EQ(QFileInfo(Base("Text.ptr")).size(), 0);
    registry->CloseRegistryFiles(outer);
    EXPECT_FALSE(registry->RegistryOpened);
    EXPECT_EQ(Numbers(Bytes(Base("Text.ptr"))), QList<int32_t>({1, 2}));

    // An operation that changes no order writes no order.
    QFile::remove(Base("Text.ptr"));
    int position = 0;
    EXPECT_TRUE(registry->FindPosition("two", position));
    registry->SetFormat(1, 2);
    // "one" exists already: its count and chain change, but not the order of names.
    registry->AddMemberWithUser("one", 5);
    EXPECT_FALSE(QFileInfo::exists(Base("Text.ptr")));
    // Nor while the repair keeps the arrays in memory.
    SaveRegistrySubsets = false;
    registry->AddMember("three");
    // The switch is global and has to be set back, or later changes would never write their order
    // either.
    SaveRegistrySubsets = true;
    EXPECT_FALSE(QFileInfo::exists(Base("Text.ptr")));
    registry->AddMember("four");
    // The whole array is written, so "three", added while saving was off, is in it too: four, one,
    // three, two.
    EXPECT_EQ(Numbers(Bytes(Base("Text.ptr"))), QList<int32_t>({4, 1, 3, 2}));
    CheckInvariants(*registry);
}

TEST_F(Registry, ClosingWithTrueClosesWhoeverOpened)
{
    auto registry = Make(rtText, "text");
    bool outer = false;
    registry->OpenRegistryFiles(outer);
    registry->AddMember("one");
    // A literal true stands in for the opener's flag: the files are closed and the waiting order
    // is written.
    registry->CloseRegistryFiles(true);
    EXPECT_FALSE(registry->RegistryOpened);
    EXPECT_EQ(Numbers(Bytes(Base("Text.ptr"))), QList<int32_t>({1}));
    // The opener's flag is still true, so the files are closed a second time; that has to pass
    // without a message.
    registry->CloseRegistryFiles(outer);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Registry, AFailedOperationLeavesTheFilesOpenUntilDestruction)
{
    auto registry = Make(rtText, "text");
    registry->AddMember("one");
    registry->AddMember("two");
    // The member file lost its second record behind the registry's back.
    QFile::resize(Base("Text.mem"), RegistryMemberRecordSize);
    EXPECT_EQ(registry->GetUserCount(2), 0);
    EXPECT_TRUE(Messages.Last().startsWith("Text registry error!\r\n   Cannot detect reference count for item 2"));
    // The failed read leaves before its closing step, so the files it opened stay open.
    EXPECT_TRUE(registry->RegistryOpened);
    // Later brackets find them open and leave them so.
    int position = 1;
    EXPECT_EQ(registry->GetName(position), "one");
    EXPECT_TRUE(registry->RegistryOpened);
    // The old object has to go first, since its destruction closes the files that the next one
    // opens.
    registry.reset();
    auto reopened = Make(rtText, "text");
    EXPECT_FALSE(reopened->RegistryOpened);
    // The number of members comes from the length of the member file: 30 bytes, one record.
    EXPECT_EQ(reopened->LastPosition, 1);
    position = 1;
    EXPECT_EQ(reopened->GetName(position), "one");
}

// ---- Reading by position ----

TEST_F(Registry, NamesByPosition)
{
    auto text = Make(rtText, "text");
    text->AddMember("only");
    // Position 0: empty, silently.
    int position = 0;
    EXPECT_EQ(text->GetName(position), "");
    // Positions outside the registry, on either side, count as deleted, so callers can ask without
    // checking the range first.
    EXPECT_TRUE(text->IsDeleted(0));
    EXPECT_TRUE(text->IsDeleted(-4));
    EXPECT_TRUE(text->IsDeleted(2));
    EXPECT_EQ(Messages.Shown(), 0);
    // Past the last one: reported, and the displayed element must be saved
    // again.
    position = 2;
    EXPECT_EQ(text->GetName(position), "");
    // The position is passed by reference and set to 0, so the caller does not go on using a
    // member that is not there.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Messages.Last(), "Text registry error!\r\n   Accessing registry member that does not exist\r\n"
                               "   Position=2\r\n   Highest position=1");
    EXPECT_EQ(Doubles.ElementWindow.Modified, QList<TModifyStatus>({modTemplate | modSource}));

    // In the comment and translation registries one past the end is empty
    // without a message; a deleted translation reads "?".
    auto comments = Make(rtComment, "comment");
    auto translation = Make(rtTranslation, "Spanish");
    translation->AddDeletedMember();
    // The text registry has already reported above, so the silence of the following calls is
    // measured against this count.
    const int shown = Messages.Shown();
    position = 1;
    EXPECT_EQ(comments->GetName(position), "");
    EXPECT_EQ(translation->GetName(position), "?");
    // Far beyond the single translation, and still silent, unlike the text registry.
    position = 5;
    EXPECT_EQ(translation->GetName(position), "");
    EXPECT_EQ(Messages.Shown(), shown);
}

TEST_F(Registry, NameEntriesOfOddLengths)
{
    {
        auto registry = Make(rtFont, "font");
        registry->AddMember("abc");
        registry->AddMember("def");
    }
    // Member 1 with an entry of 6 bytes (the empty name), member 2 with 3.
    QByteArray mem = Bytes(Base("Font.mem"));
    // TextLen lies 14 bytes into a record: after the user count (4), the format (1), one more
    // byte, the redirection (4) and TextPtr (4). The second record begins at byte 30.
    PutLE<int32_t>(mem.data() + 14, 6);
    PutLE<int32_t>(mem.data() + 30 + 14, 3);
    // Half a record at the end counts for nothing.
    WriteBytes(Base("Font.mem"), mem + QByteArray(15, '\0'));
    auto registry = Make(rtFont, "font");
    EXPECT_EQ(registry->LastPosition, 2);
    EXPECT_EQ(Name(*registry, 1), "");
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(Name(*registry, 2), "");
    // A length of 6 was read as an empty name without a word; 3 is too short even for the bytes
    // around a name and is reported, though the result is empty as well.
    EXPECT_EQ(Messages.Last(), "TextLen<7 in ExtractTextFromFile: 3");
    EXPECT_EQ(registry->GetTextLen(1), 6);
    // The lengths and places come straight from the records: the entry of "abc" took 9 bytes, so
    // "def" starts at 10 whatever the altered lengths say.
    EXPECT_EQ(registry->GetTextPtr(2), 10);
}

TEST_F(Registry, MemberLabelsForMessages)
{
    auto images = Make(rtImage, "image");
    images->AddMemberWithUser("cat\r\non a mat", 1);
    // The line break within the name becomes a full stop and a space, which keeps the label on one
    // line.
    EXPECT_EQ(images->MemberStr(1), "Image #1: cat. on a mat");
    auto ole = Make(rtOLE, "ole");
    ole->AddMemberWithUser("sheet", 1);
    EXPECT_EQ(ole->MemberStr(1), "Ole #1: sheet");
}

TEST_F(Registry, MemberFieldsAreWrittenInPlace)
{
    auto registry = Make(rtImage, "image");
    const int dog = registry->AddMemberWithUser("dög", 4);
    registry->SetFormat(dog, 5);
    registry->SetSlot(dog, 120);
    // Slot data is signed, so a negative number has to come back unchanged.
    registry->SetSlotData(dog, -8);
    const TRegistryMemberRecord r = Record(*registry, dog);
    EXPECT_EQ(r.Format, 5);
    EXPECT_EQ(r.Slot, 120);
    EXPECT_EQ(r.SlotData, -8);
    int position = dog;
    EXPECT_EQ(registry->GetFormat(position), 5);
    EXPECT_EQ(registry->SlotFromPosition(dog), 120);
    EXPECT_EQ(registry->GetSlotData(dog), -8);
    // A deleted member has no slot; a deleted template -1.
    const int gone = registry->AddDeletedMember();
    EXPECT_EQ(registry->SlotFromPosition(gone), 0);
    auto templates = Make(rtTemplate, "template");
    // For templates 0 does not serve as the sign of a missing slot, so callers must test for -1
    // there.
    EXPECT_EQ(templates->SlotFromPosition(templates->AddDeletedMember()), -1);
    EXPECT_EQ(registry->GetSecondaryStorageSize(), 0);
}

// ---- Registry types ----

TEST(RegistryTypes, NamesAndComponentRegistries)
{
    const QStringList names = {"none",        "text",    "font",   "lexicon",  "image",       "sound",
                               "video",       "script",  "style",  "binary",   "template",    "translation",
                               "phonetic source", "phonetic transcription", "comment", "OLE", "concept",
                               "link",        "tasklist", "reference"};
    // The loops below index this list by type number, so a shorter list would be read past its
    // end.
    ASSERT_EQ(names.size(), RegistryTypeCount);
    for (int type = 0; type < RegistryTypeCount; ++type)
        EXPECT_EQ(RegistryTypeName(type), names[type]);
    // Type numbers run from 0 to 19; 20 and -1 are the nearest ones outside and get a fixed text.
    EXPECT_EQ(RegistryTypeName(20), "unknown registry name");
    EXPECT_EQ(RegistryTypeName(-1), "unknown registry name");

    // Names back to types: exact, and only for the registries that links name.
    for (int type = 0; type < RegistryTypeCount; ++type) {
        // For these types the displayed name does not lead back to the type. The OLE registry is
        // shown as "OLE" but found under "ole", as the check after the loop has it.
        const bool named = type != rtNone && type != rtOLE && type != rtConcept && type != rtLink
                           && type != rtReference;
        EXPECT_EQ(RegistryTypeFromName(names[type]), named ? TRegistryType(type) : rtNone) << type;
    }
    EXPECT_EQ(RegistryTypeFromName("ole"), rtOLE);
    EXPECT_EQ(RegistryTypeFromName("Text"), rtNone);

    // Several components share one registry: plain, spelling, RTF and HTM texts all lead to the
    // text registry, while shapes have none.
    const std::pair<TComponentType, TRegistryType> components[] = {
        {ctText, rtText},  {ctSpell, rtText},    {ctImage, rtImage},   {ctSound, rtSound},
        {ctVideo, rtVideo}, {ctEllipse, rtNone}, {ctRect, rtNone},     {ctRRect, rtNone},
        {ctUnused1, rtNone}, {ctUnused2, rtNone}, {ctScript, rtScript}, {ctBinary, rtBinary},
        {ctRTF, rtText},   {ctHTM, rtText},      {ctOLE, rtOLE},       {ctNone, rtNone}};
    for (const auto &[component, registry] : components)
        EXPECT_EQ(RegistryTypeOfComponent(component), registry) << int(component);
    // A number that is no component type gives rtNone as well.
    EXPECT_EQ(RegistryTypeOfComponent(200), rtNone);
}
