// A registry on its own (no collection open: its files lie in the program
// folder): names, name order, users, member fields, redirections and the
// files that carry them from one session to the next.
#include "registries/Registry.h"

#include "core/Queue.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "registries/RegistryTypes.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<int32_t> numbers(const QByteArray &bytes)
{
    QList<int32_t> list;
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        list << GetLE<int32_t>(bytes.constData() + i);
    return list;
}

QList<int32_t> users(const TRegistry &registry, int position, bool sifted = false)
{
    TQueue queue(QString(), InMemory);
    sifted ? registry.GetSiftedUserList(position, queue) : registry.GetFullUserList(position, queue);
    QList<int32_t> list;
    for (int i = 1; i <= queue.Size; ++i)
        list << queue.GetItem(i);
    return list;
}

class Registry : public ::testing::Test {
protected:
    QString Base(const QString &name) const { return Doubles.ProgramDir() + "/" + name; }
    std::unique_ptr<TRegistry> Make(TRegistryType type, const QString &name)
    {
        return std::make_unique<TRegistry>(type, name);
    }
    QString Name(TRegistry &registry, int position) { return registry.GetName(position); }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
};

} // namespace

TEST_F(Registry, NamesOfRegistriesAndTheirFiles)
{
    struct Case {
        QString given, name;
    };
    const Case cases[] = {{"text", "Text"}, {"TEXT", "Text"}, {"ole", "Ole"}, {"1abc", "1Abc"}, {"a", "A"}};
    for (const Case &c : cases) {
        TRegistry registry(rtFont, c.given);
        EXPECT_EQ(registry.RegistryName, c.name) << c.given.toStdString();
        EXPECT_EQ(registry.GetRegistryFileName(), Base(c.name));
        EXPECT_FALSE(registry.RecovRegistry);
    }
    RepairRegistries = true;
    {
        TRegistry recovery(rtText, "text");
        EXPECT_EQ(recovery.RegistryName, "RText");
        EXPECT_TRUE(recovery.RecovRegistry);
    }
    RepairRegistries = false;

    TRegistry words(rtPhonetic1, "English1");
    EXPECT_EQ(words.GetRegistryFileName(), Doubles.ProgramDir() + "/phonetic/English1");
    EXPECT_TRUE(QFileInfo(Doubles.ProgramDir() + "/phonetic/English1.mem").isFile());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Registry, OnlyPlainFileNamesNameARegistry)
{
    for (const QString &good : {QString("text"), QString("Spanish-2"), QString("my words"), QString("a.b")})
        EXPECT_TRUE(IsRegistryFileToken(good)) << good.toStdString();
    for (const QString &bad : {QString(), QString(".."), QString("../x"), QString("a..b"), QString("a/b"),
                               QString("a\\b"), QString("*"), QString("a?"), QString("a:b"), QString("a|b"),
                               QString("a\"b"), QString("<a>"), QString("a\tb"), QString("a") + QChar(0x7F)})
        EXPECT_FALSE(IsRegistryFileToken(bad)) << bad.toStdString();
    EXPECT_THROW(TRegistry(rtTranslation, "../evil"), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(Doubles.ProgramDir() + "/../evil.mem"));
}

TEST_F(Registry, NewRegistryMakesItsFilesAndAnEmptyOneTakesThemAway)
{
    {
        TRegistry registry(rtImage, "image");
        for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"})
            EXPECT_TRUE(QFileInfo(Base("Image") + ext).isFile()) << ext;
        EXPECT_EQ(registry.LastPosition, 0);
        EXPECT_EQ(registry.RegistrySize[0], 0);
    }
    EXPECT_FALSE(QFileInfo::exists(Base("Image.mem")));
    EXPECT_FALSE(QFileInfo::exists(Base("Image.ptr")));
}

TEST_F(Registry, NameOrderBreaksTiesByCase)
{
    auto registry = Make(rtText, "text");
    for (const QString &name : QStringList{"APPLE", "pear", "apple", "Apple", "Banana"})
        registry->AddMemberWithUser(name, 1);
    QStringList order;
    for (int i = 1; i <= registry->RegistrySize[0]; ++i)
        order << Name(*registry, registry->GetPosition(i));
    EXPECT_EQ(order, QStringList({"apple", "Apple", "APPLE", "Banana", "pear"}));
    int index = 0;
    EXPECT_FALSE(registry->FindIndexExt("aPPLE", index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(registry->FindIndexExt("Apple", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(registry->FindIndexExt("zebra", index));
    EXPECT_EQ(index, 6);
    int position = 0;
    EXPECT_TRUE(registry->FindPosition("pear", position));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(registry->GetIndex(2), 5);
    EXPECT_EQ(registry->GetPosition(9), 0);

    // The order file holds the positions in name order.
    registry.reset();
    EXPECT_EQ(numbers(readFile(Base("Text.ptr"))), QList<int32_t>({3, 4, 1, 5, 2}));
}

TEST_F(Registry, MembersAndTheirUsersSurviveTheSession)
{
    {
        auto registry = Make(rtImage, "image");
        const int cat = registry->AddMemberWithUser("cat", 7);
        registry->AddMemberWithUser("cat", 3);
        registry->AddMemberWithUser("cat", 9);
        registry->AddMemberWithUser("cat", 3);
        EXPECT_EQ(cat, 1);
        const int dog = registry->AddMemberWithUser("dög", 4);
        registry->SetFormat(dog, 5);
        registry->SetSlot(dog, 120);
        registry->SetSlotData(dog, -8);
        EXPECT_EQ(registry->AddDeletedMember(), 3);
        int removed = cat;
        registry->RemovePositionUser(removed, 9);
        EXPECT_EQ(registry->GetUserCount(cat), 3);
    }
    auto registry = Make(rtImage, "image");
    EXPECT_EQ(registry->LastPosition, 3);
    EXPECT_EQ(registry->RegistrySize[0], 2);
    EXPECT_EQ(Name(*registry, 1), "cat");
    EXPECT_EQ(Name(*registry, 2), "dög");
    EXPECT_TRUE(registry->IsDeleted(3));
    EXPECT_EQ(Name(*registry, 3), "");
    EXPECT_EQ(users(*registry, 1), QList<int32_t>({7, 3, 3}));
    EXPECT_EQ(users(*registry, 1, true), QList<int32_t>({7, 3}));
    EXPECT_EQ(registry->GetFirstUser(1), 7);
    EXPECT_EQ(registry->GetUserCount(1), 3);
    EXPECT_TRUE(registry->IsRegistered(1, 3, false));
    EXPECT_FALSE(registry->IsRegistered(1, 9, false));
    EXPECT_TRUE(registry->IsRegistered(0, 9, false));
    int dog = 2;
    EXPECT_EQ(registry->GetFormat(dog), 5);
    EXPECT_EQ(registry->SlotFromPosition(2), 120);
    EXPECT_EQ(registry->GetSlotData(2), -8);
    EXPECT_EQ(registry->SlotFromPosition(3), 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Registry, FilesHoldRecordsNamesAndUserChains)
{
    {
        auto registry = Make(rtText, "text");
        registry->AddMemberWithUser("ab", 7);
        registry->AddMemberWithUser("ab", 3);
    }
    const QByteArray mem = readFile(Base("Text.mem"));
    ASSERT_EQ(mem.size(), 30);
    EXPECT_EQ(GetLE<int32_t>(mem.constData() + 0), 2);  // users
    EXPECT_EQ(uint8_t(mem[4]), 3);                        // a new text is plain text
    EXPECT_EQ(GetLE<int32_t>(mem.constData() + 10), 1);   // its name at the start of .rtx
    EXPECT_EQ(GetLE<int32_t>(mem.constData() + 14), 8);   // two bytes and the tail
    EXPECT_EQ(GetLE<int32_t>(mem.constData() + 18), 2);   // the newest user record
    EXPECT_EQ(readFile(Base("Text.rtx")).toHex(), "616200" "01000000" "01");
    // Record 2 (user 3) points at record 1 (user 7), which ends the chain.
    EXPECT_EQ(numbers(readFile(Base("Text.lst"))), QList<int32_t>({7, 0, 3, 1}));
    EXPECT_EQ(numbers(readFile(Base("Text.ptr"))), QList<int32_t>({1}));
}

// Inside the bracket changes wait for the outermost close.
TEST_F(Registry, BracketWritesAtItsOutermostClose)
{
    auto registry = Make(rtText, "text");
    bool outer = false, inner = false;
    registry->OpenRegistryFiles(outer);
    registry->OpenRegistryFiles(inner);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
    registry->AddMemberWithUser("one", 1);
    registry->AddMemberWithUser("two", 2);
    registry->CloseRegistryFiles(inner);
    EXPECT_EQ(QFileInfo(Base("Text.mem")).size(), 0);
    registry->CloseRegistryFiles(outer);
    EXPECT_EQ(QFileInfo(Base("Text.mem")).size(), 60);
    // Outside a bracket every change is written at once.
    registry->SetFormat(1, 2);
    EXPECT_EQ(uint8_t(readFile(Base("Text.mem"))[4]), 2);
}

TEST_F(Registry, InvalidPositionsAndDeletedMembers)
{
    auto text = Make(rtText, "text");
    text->AddMemberWithUser("only", 1);
    int position = 9;
    EXPECT_EQ(text->GetName(position), "");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Messages.Last(), "Text registry error!\r\n   Accessing registry member that does not exist\r\n"
                               "   Position=9\r\n   Highest position=1");
    position = 0;
    const int shown = Messages.Shown();
    EXPECT_EQ(text->GetName(position), "");
    EXPECT_TRUE(text->IsDeleted(0));
    EXPECT_TRUE(text->IsDeleted(-4));
    text->AddPositionUser(position, 5);
    EXPECT_EQ(Messages.Shown(), shown);

    // A deleted member takes no users.
    const int deleted = text->AddDeletedMember();
    position = deleted;
    text->AddPositionUser(position, 5);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Messages.Last(), "Warning! Element count operation on a deleted registry member\r\n   Registry: text"
                               "\r\n   Posit: 2\r\n   Used by: Element #5");
    EXPECT_EQ(text->GetUserCount(deleted), 0);

    // A deleted translation reads "?"; one past the last reads empty.
    auto translation = Make(rtTranslation, "Spanish");
    translation->AddDeletedMember();
    position = 1;
    EXPECT_EQ(translation->GetName(position), "?");
    position = 5;
    const int before = Messages.Shown();
    EXPECT_EQ(translation->GetName(position), "");
    EXPECT_EQ(Messages.Shown(), before);
}

TEST_F(Registry, MemberLabelsForMessages)
{
    auto images = Make(rtImage, "image");
    images->AddMemberWithUser("cat\r\non a mat", 1);
    EXPECT_EQ(images->MemberStr(1), "Image #1: cat. on a mat");
    auto ole = Make(rtOLE, "ole");
    ole->AddMemberWithUser("sheet", 1);
    EXPECT_EQ(ole->MemberStr(1), "Ole #1: sheet");
}

TEST_F(Registry, RedirectedMembersLeadToTheirTarget)
{
    auto registry = Make(rtFont, "font");
    registry->AddMemberWithUser("Arial", 1);
    registry->AddMemberWithUser("Helvetica", 2);
    registry->AddMemberWithUser("Sans", 3);
    registry->SetRedirect(1, 2, redActive);
    registry->SetRedirect(2, 3, redDisposable);
    int position = 1;
    EXPECT_EQ(registry->IsRedirected(position), redDisposable);
    EXPECT_EQ(position, 3);
    position = 1;
    EXPECT_EQ(registry->GetName(position), "Sans");
    EXPECT_EQ(position, 3);
    // Redirected members leave the name order.
    EXPECT_EQ(registry->RegistrySize[0], 1);
    position = 1;
    registry->AddPositionUser(position, 8);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(registry->GetUserCount(3), 2);

    // A circular chain is reported and ends where it closes.
    registry->SetRedirect(3, 1, redActive);
    position = 1;
    registry->IsRedirected(position);
    EXPECT_TRUE(Messages.Last().startsWith("Font registry error!\r\n   Wrong redirection at member #"));
}

TEST_F(Registry, SecondaryStorageHoldsNoMemberFiles)
{
    auto registry = Make(rtImage, "image");
    registry->AddMemberWithUser("cat", 1);
    EXPECT_EQ(registry->GetSecondaryStorageSize(), 0);
}

TEST_F(Registry, PhoneticPairNamesItsTwins)
{
    TTwinRegistries pair("Portuguese");
    EXPECT_EQ(pair.Twin1->TheType, rtPhonetic1);
    EXPECT_EQ(pair.Twin2->TheType, rtPhonetic2);
    EXPECT_EQ(pair.Twin1->GetRegistryFileName(), Doubles.ProgramDir() + "/phonetic/Portugu1");
    EXPECT_EQ(pair.Twin2->GetRegistryFileName(), Doubles.ProgramDir() + "/phonetic/Portugu2");
}

// ---- Registry types ----

TEST(RegistryTypes, NamesAndComponentRegistries)
{
    const QStringList names = {"none",        "text",    "font",   "lexicon",  "image",       "sound",
                               "video",       "script",  "style",  "binary",   "template",    "translation",
                               "phonetic source", "phonetic transcription", "comment", "OLE", "concept",
                               "link",        "tasklist", "reference"};
    ASSERT_EQ(names.size(), RegistryTypeCount);
    for (int type = 0; type < RegistryTypeCount; ++type)
        EXPECT_EQ(RegistryTypeName(type), names[type]);
    EXPECT_EQ(RegistryTypeName(20), "unknown registry name");
    EXPECT_EQ(RegistryTypeName(-1), "unknown registry name");

    // Names back to types: exact, and only for the registries that links name.
    for (int type = 0; type < RegistryTypeCount; ++type) {
        const bool named = type != rtNone && type != rtOLE && type != rtConcept && type != rtLink
                           && type != rtReference;
        EXPECT_EQ(RegistryTypeFromName(names[type]), named ? TRegistryType(type) : rtNone) << type;
    }
    EXPECT_EQ(RegistryTypeFromName("ole"), rtOLE);
    EXPECT_EQ(RegistryTypeFromName("Text"), rtNone);

    const std::pair<TComponentType, TRegistryType> components[] = {
        {ctText, rtText},  {ctSpell, rtText},    {ctImage, rtImage},   {ctSound, rtSound},
        {ctVideo, rtVideo}, {ctEllipse, rtNone}, {ctRect, rtNone},     {ctRRect, rtNone},
        {ctUnused1, rtNone}, {ctUnused2, rtNone}, {ctScript, rtScript}, {ctBinary, rtBinary},
        {ctRTF, rtText},   {ctHTM, rtText},      {ctOLE, rtOLE},       {ctNone, rtNone}};
    for (const auto &[component, registry] : components)
        EXPECT_EQ(RegistryTypeOfComponent(component), registry) << int(component);
    EXPECT_EQ(RegistryTypeOfComponent(200), rtNone);
}
