// The name order and the subsets of a registry: ties broken by case,
// insertion points, index and position, switching and deleting subsets,
// unique names and the rebuilding of the order.
#include "registries/RegistryFixture.h"

#include "core/numeric/HugeArray.h"
#include "database/Database.h"

namespace {

// The tests build small registries whose order can be worked out by hand, then check the lookups
// in both directions: index to position, and name or position to index. Subset 0 holds the name
// order; a higher subset is a list of positions loaded from its own file. SubsetNo selects the
// list that lookups use, unless Sorted sends them to subset 0. Subset files are written behind the
// registry's back, so a file must be in place before its subset is made current or reloaded.
class RegistryOrder : public RegistryFixture {
protected:
    // Writes the raw positions as the file of subset no of the text registry.
    void WriteSubset(int no, const QList<int32_t> &positions)
    {
        // Four bytes for each position, low byte first: {3, 1} becomes 03 00 00 00 01 00 00 00.
        QByteArray bytes(positions.size() * 4, '\0');
        for (int i = 0; i < positions.size(); ++i)
            PutLE<int32_t>(bytes.data() + 4 * i, positions[i]);
        WriteBytes(Base("Text.su") + QString::number(no), bytes);
    }
};

} // namespace

TEST_F(RegistryOrder, NamesDifferingInCaseAreOrderedByTheirOwnCharactersDescending)
{
    auto registry = Make(rtText, "text");
    int index = 0;
    // In an empty registry the place to insert is index 1, not 0.
    EXPECT_FALSE(registry->FindIndex("anything", index));
    EXPECT_EQ(index, 1);
    // Positions follow the order of adding, from "APPLE" at 1 to "Banana" at 5. The sorted order
    // therefore holds positions 3, 4, 1, 5, 2, which the table below relies on.
    for (const QString &name : QStringList{"APPLE", "pear", "apple", "Apple", "Banana"})
        registry->AddMemberWithUser(name, 1);
    EXPECT_EQ(Order(*registry), QStringList({"apple", "Apple", "APPLE", "Banana", "pear"}));

    struct Case {
        QString name;
        bool found;
        int index, position;
    };
    // For a missing name, index is where it would be inserted and position is the member standing
    // there now, or 0 past the end. "aPPLE" falls between "apple" and "Apple", because the higher
    // character code goes first where two names differ only in case; that gives index 2 and
    // position 4. "Pear" goes after "pear", so it gets index 6 and position 0.
    const Case cases[] = {
        {"aPPLE", false, 2, 4}, {"Apple", true, 2, 4}, {"APPLE", true, 3, 1},  {"apple", true, 1, 3},
        {"0", false, 1, 3},     {"zebra", false, 6, 0}, {"pear", true, 5, 2},   {"Pear", false, 6, 0},
        {"banana", false, 4, 5}, {"apple\r\n ", true, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(registry->FindIndex(c.name, index), c.found);
        EXPECT_EQ(index, c.index);
        // Starts at -1 so that a 0 written by the call can be told from a variable left untouched.
        int position = -1;
        EXPECT_EQ(registry->FindPosition(c.name, position), c.found);
        EXPECT_EQ(position, c.position);
    }
    EXPECT_EQ(registry->GetIndex(2), 5);
    EXPECT_EQ(registry->GetIndex(9), 0);
    EXPECT_EQ(registry->GetIndex(0), 0);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants(*registry);
}

// The name file keeps a name in UTF-8 and gives it back without a leading
// byte-order mark, and with "?" for half a surrogate pair. A name is ordered
// and found as the file gives it back, added alone or in a bulk pass.
TEST_F(RegistryOrder, ANameIsOrderedAsTheNameFileGivesItBack)
{
    const QChar bom(0xFEFF);
    const struct {
        QString added, given;
    } cases[] = {
        {bom + QStringLiteral("zulu"), "zulu"},
        {QString(bom) + bom + QStringLiteral("yankee"), "yankee"},
        {QString(bom) + QStringLiteral("  \r\n"), ""},
        {QStringLiteral("x") + bom + QStringLiteral("ray"), QStringLiteral("x") + bom + QStringLiteral("ray")},
        {QStringLiteral("whisky") + QChar(0xD800), "whisky?"},
        {QChar(0xDC00) + QStringLiteral("victor"), "?victor"},
        {QStringLiteral("smile ") + QChar(0xD83D) + QChar(0xDE00), QStringLiteral("smile ") + QChar(0xD83D) + QChar(0xDE00)},
    };
    // Runs the same names through single adds and through a bulk pass, which must give the same
    // result. The three plain words are added before the hold, so held names have to be merged
    // into an existing order: "zulu" belongs between "mike" and "zz".
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        auto registry = Make(rtText, held ? "held" : "alone");
        for (const char *word : {"alpha", "mike", "zz"})
            registry->AddMemberWithUser(QString::fromLatin1(word), 1);
        if (held)
            registry->HoldForBulkPass();
        QList<int> positions;
        for (const auto &c : cases)
            positions << registry->AddMemberWithUser(c.added, 2);
        if (held)
            registry->ReleaseBulkPass();
        // Lookups start only after the bulk pass is released. Both the raw and the returned
        // spelling must lead to the same position, so a search has to clean its name just as
        // adding does. A name that cleans to nothing is not looked up.
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const auto &c = cases[i];
            SCOPED_TRACE(c.given.toStdString());
            EXPECT_EQ(Name(*registry, positions[i]), c.given);
            if (c.given.isEmpty())
                continue;
            for (const QString &name : {c.added, c.given}) {
                int found = 0;
                EXPECT_TRUE(registry->FindPosition(name, found));
                EXPECT_EQ(found, positions[i]);
            }
        }
        CheckInvariants(*registry);
    }
}

TEST_F(RegistryOrder, PositionsOutsideTheOrder)
{
    auto registry = Make(rtFont, "font");
    registry->AddMember("a");
    registry->AddMember("b");
    // Index 3 is one past the two members, the same index a search gives for a name that sorts
    // last, so it yields 0 without a message. Only indexes beyond that, 0 and 4, are reported.
    EXPECT_EQ(registry->GetPosition(3), 0);
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(registry->GetPosition(0), 0);
    EXPECT_EQ(Messages.Last(), "Registry.GetPosition(index) for index<1");
    EXPECT_EQ(registry->GetPosition(4), 0);
    EXPECT_EQ(Messages.Last(), "Registry.GetPosition(index) for index>RegistrySize");
    EXPECT_EQ(Messages.Shown(), 2);
}

TEST_F(RegistryOrder, SubsetsAreLoadedWhenMadeCurrentAndSavedWhenChanged)
{
    auto registry = Make(rtText, "text");
    for (const QString &name : QStringList{"a", "b", "c"})
        registry->AddMember(name);
    WriteSubset(1, {3, 1});
    EXPECT_FALSE(registry->Loaded[1]);
    registry->SetSubset(1);
    EXPECT_TRUE(registry->Loaded[1]);
    EXPECT_EQ(registry->RegistrySize[1], 2);
    // The file's own sequence is kept, not the name order: position 3 stands at index 1 and
    // position 1 at index 2. Position 2 is not in the subset, so its index is 0.
    EXPECT_EQ(registry->GetPosition(1), 3);
    EXPECT_EQ(registry->GetIndex(1), 2);
    EXPECT_EQ(registry->GetIndex(2), 0);
    // The next subset is counted from the current one, 1, and not from the value passed in. When
    // there is none, the call returns false and gives the current number.
    TSubsetNo next = 0;
    EXPECT_TRUE(registry->GetNextSubset(next));
    EXPECT_EQ(next, 2);
    // A missing subset file is an empty subset, and none is made for it.
    registry->SetSubset(5);
    EXPECT_EQ(registry->RegistrySize[5], 0);
    EXPECT_FALSE(QFileInfo::exists(Base("Text.su5")));
    EXPECT_FALSE(registry->GetNextSubset(next));
    EXPECT_EQ(next, 5);
    EXPECT_EQ(Messages.Last(), "Last registry subset in use");
    // Lookups of a sorted view work in subset 0 and leave it current.
    registry->SetSubset(1);
    // "b" is member 2, which subset 1 does not contain. It is found only while Sorted is set, and
    // the subset in use must be the same afterwards.
    registry->Sorted = true;
    int position = 0;
    EXPECT_TRUE(registry->FindPosition("b", position));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(registry->SubsetNo, 1);
    registry->Sorted = false;
    EXPECT_FALSE(registry->FindPosition("b", position));
    // A reloaded subset reads its file again.
    WriteSubset(1, {2});
    // The size drops from 2 to 1, which shows that the list in memory was replaced by the new
    // file.
    registry->ReloadMembers(1);
    EXPECT_EQ(registry->SubsetNo, 1);
    EXPECT_EQ(registry->RegistrySize[1], 1);
}

TEST_F(RegistryOrder, ASortedViewOverAnEmptyRegistryStaysCurrent)
{
    auto registry = Make(rtText, "text");
    WriteSubset(2, {7});
    registry->SetSubset(2);
    registry->Sorted = true;
    int position = -1;
    // With no members the search ends early; that path too must set position to 0 and put subset 2
    // back.
    EXPECT_FALSE(registry->FindPosition("x", position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(registry->SubsetNo, 2);
}

TEST_F(RegistryOrder, DeletingASubsetMovesTheLaterOnesDown)
{
    auto registry = Make(rtText, "text");
    for (const QString &name : QStringList{"a", "b", "c", "d"})
        registry->AddMember(name);
    WriteSubset(1, {1});
    WriteSubset(2, {1, 2});
    WriteSubset(3, {1, 2, 3});
    WriteSubset(4, {1, 2, 3, 4});
    // Makes 1 and 3 loaded and leaves 4 unloaded, so that the flags can be seen to move along with
    // the files.
    registry->SetSubset(1);
    registry->SetSubset(3);
    registry->SetSubset(0);
    registry->DeleteSubset(2);
    EXPECT_EQ(Numbers(Bytes(Base("Text.su1"))), QList<int32_t>({1}));
    EXPECT_EQ(Numbers(Bytes(Base("Text.su2"))), QList<int32_t>({1, 2, 3}));
    EXPECT_EQ(Numbers(Bytes(Base("Text.su3"))), QList<int32_t>({1, 2, 3, 4}));
    EXPECT_FALSE(QFileInfo::exists(Base("Text.su4")));
    // Subset 2 is now the former 3, with its loaded flag and its size of 3. Subset 3 is the former
    // 4, still unloaded, and reads its four positions only when made current below.
    EXPECT_TRUE(registry->Loaded[1]);
    EXPECT_TRUE(registry->Loaded[2]);
    EXPECT_FALSE(registry->Loaded[3]);
    EXPECT_EQ(registry->RegistrySize[2], 3);
    registry->SetSubset(2);
    EXPECT_EQ(registry->GetPosition(3), 3);
    registry->SetSubset(3);
    EXPECT_EQ(registry->RegistrySize[3], 4);
    registry->SetSubset(0);

    WriteSubset(5, {4});
    registry->DeleteSubset(5);
    EXPECT_FALSE(QFileInfo::exists(Base("Text.su5")));
    const int shown = Messages.Shown();
    // Subset 0 holds the name order and cannot be deleted: the call shows one message and keeps
    // all four members.
    registry->DeleteSubset(0);
    EXPECT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(registry->RegistrySize[0], 4);
    CheckInvariants(*registry);
}

TEST_F(RegistryOrder, UniqueNamesTakeRandomCharacters)
{
    auto registry = Make(rtLink, "link");
    QString name = "free\r\n";
    // False means the name was free, but it still comes back without its line end.
    EXPECT_FALSE(registry->MakeUnique(name));
    EXPECT_EQ(name, "free");
    registry->AddMember("taken");
    QStringList made;
    for (int i = 0; i < 20; ++i) {
        name = "taken";
        EXPECT_TRUE(registry->MakeUnique(name));
        // Must stop the test here, since the loop below looks at the characters after the first
        // five.
        ASSERT_GT(name.size(), 5);
        EXPECT_TRUE(name.startsWith("taken"));
        for (QChar c : name.mid(5))
            EXPECT_TRUE(c >= u'!' && c <= u'~') << name.toStdString();
        made << name;
        // Registering each result makes it taken for the next round, so twenty rounds must give
        // twenty different names.
        registry->AddMember(name);
    }
    made.removeDuplicates();
    EXPECT_EQ(made.size(), 20);
    EXPECT_FALSE(registry->UseTopSubset);
    // Without questions the name is not offered for editing.
    ConfirmationsOn = false;
    name = "taken";
    EXPECT_TRUE(registry->GetUniqueName(name, true));
    ConfirmationsOn = true;
    EXPECT_NE(name, "taken");
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants(*registry);
}

TEST_F(RegistryOrder, ReindexingListsOnlyLiveUnredirectedMembers)
{
    auto registry = Make(rtFont, "font");
    for (const QString &name : QStringList{"d", "c", "b", "a"})
        registry->AddMember(name);
    registry->DeleteMember(2, false);
    registry->RedirectMember(3, 4);
    // A stale order: the registry lost track of its members.
    registry->RegistrySize[0] = 4;
    registry->Reindex();
    EXPECT_EQ(Order(*registry), QStringList({"a", "d"}));
    EXPECT_EQ(Messages.Texts, QStringList({"Wrong size of registry index\r\nReported: 4\r\nFound: 2",
                                           "Registry checkup complete"}));
    CheckInvariants(*registry);
}

TEST_F(RegistryOrder, ATranslationKeepsTwoMembersOfOneName)
{
    auto translation = Make(rtTranslation, "Spanish");
    // Renaming a position that does not exist yet creates it, and a translation does not make the
    // second "hola" unique. Reindex reports the duplicate but keeps both members in the order.
    translation->RenameMember(1, "hola", false);
    translation->RenameMember(2, "hola", false);
    EXPECT_EQ(translation->LastPosition, 2);
    translation->Reindex();
    EXPECT_EQ(Messages.Texts, QStringList({"Duplicate name: hola", "Registry checkup complete"}));
    EXPECT_EQ(Order(*translation), QStringList({"hola", "hola"}));
}
