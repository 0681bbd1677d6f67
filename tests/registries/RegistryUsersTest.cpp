// The users of members: chains and users files, the moves between them,
// the lexicon's limit, uses without a user, and what becomes of a member
// that loses its last user.
#include "registries/RegistryFixture.h"

#include "database/Database.h"

namespace {

// Shared helpers for building members with known users. Since users are numbered in the order they
// are added, an expected list can be written as a range.
class RegistryUsers : public RegistryFixture {
protected:
    // A member of that name with the users 1..count, added one by one.
    int WithUsers(TRegistry &registry, const QString &name, int count)
    {
        const int member = registry.AddMember(name);
        for (int user = 1; user <= count; ++user) {
            // The call takes the position by reference and can set it to 0, so each use gets a
            // fresh copy and the position returned stays right.
            int at = member;
            registry.AddPositionUser(at, user);
        }
        return member;
    }
    // Both ends are included. With to below from the list is empty, as for a member without listed
    // users, Range(1, 0).
    static QList<int32_t> Range(int from, int to)
    {
        QList<int32_t> list;
        for (int i = from; i <= to; ++i)
            list << i;
        return list;
    }
    void TearDown() override
    {
        // Some tests change these switches, and a failed ASSERT leaves a test before it can put
        // them back.
        Recovering = false;
        ConfirmationsOn = true;
    }
};

} // namespace

// User 3 uses the member twice. The plain list shows both uses, the sifted one keeps only the
// first, and neither is sorted by number.
TEST_F(RegistryUsers, UsersComeOldestFirstAndSiftedOnce)
{
    auto registry = Make(rtImage, "image");
    const int cat = registry->AddMember("cat");
    for (int user : {7, 3, 9, 3}) {
        int at = cat;
        registry->AddPositionUser(at, user);
    }
    EXPECT_EQ(Users(*registry, cat), QList<int32_t>({7, 3, 9, 3}));
    EXPECT_EQ(Users(*registry, cat, true), QList<int32_t>({7, 3, 9}));
    EXPECT_EQ(registry->GetFirstUser(cat), 7);
    // Position 0 is no member and gives user 0.
    EXPECT_EQ(registry->GetFirstUser(0), 0);
    QList<TUserLine> lines;
    registry->CollectUsers(cat, lines);
    // The lines for display are sifted as well: four uses, three lines.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].Text, "Element #3");
    EXPECT_EQ(lines[1].User, 3);
    // A use without a user only counts.
    int at = cat;
    registry->AddPositionUser(at, 0);
    // Four listed uses and one without a user make 5, while the list stays at 4.
    EXPECT_EQ(registry->GetUserCount(cat), 5);
    EXPECT_EQ(Users(*registry, cat).size(), 4);
    EXPECT_EQ(Messages.Shown(), 0);
    // The pair tells the check that one use of cat is in no list, so that its count may exceed its
    // list by one.
    CheckInvariants(*registry, {{cat, 1}});
}

// Up to 70 users are kept in a chain in the list file; the 71st moves them all to a file of the
// member's own. The way back comes only at 19, so a member near one limit does not change its
// store with every use.
TEST_F(RegistryUsers, TheSeventyFirstUseMovesTheUsersIntoAFileAndNineteenFoldsThemBack)
{
    auto registry = Make(rtFont, "font");
    const int member = WithUsers(*registry, "Arial", 70);
    EXPECT_FALSE(QFileInfo::exists(registry->UsersFileName(member)));
    EXPECT_NE(Record(*registry, member).UserListHead, 0);
    int at = member;
    registry->AddPositionUser(at, 71);
    EXPECT_EQ(registry->UsersFileName(member), Base("Font_users/1.sub"));
    // Each user takes 4 bytes: 71 * 4 = 284.
    EXPECT_EQ(QFileInfo(registry->UsersFileName(member)).size(), 284);
    EXPECT_EQ(Numbers(Bytes(registry->UsersFileName(member))), Range(1, 71));
    // A member has either a chain or a file. Once the file exists, the head of the chain must be
    // 0.
    EXPECT_EQ(Record(*registry, member).UserListHead, 0);
    EXPECT_EQ(Users(*registry, member), Range(1, 71));
    CheckInvariants(*registry);

    // Removing users one by one: the removal that leaves 19 folds the file
    // back into the chain.
    for (int user = 71; user > 20; --user) {
        at = member;
        registry->RemovePositionUser(at, user);
    }
    EXPECT_EQ(registry->GetUserCount(member), 20);
    EXPECT_TRUE(QFileInfo::exists(registry->UsersFileName(member)));
    at = member;
    registry->RemovePositionUser(at, 20);
    EXPECT_FALSE(QFileInfo::exists(registry->UsersFileName(member)));
    EXPECT_NE(Record(*registry, member).UserListHead, 0);
    EXPECT_EQ(Users(*registry, member), Range(1, 19));
    CheckInvariants(*registry);
}

// Two stray bytes make the file 286 bytes long, which is no multiple of 4. Appending behind them
// would shift the new number, so the file is first cut to 284 bytes and then grows to 288.
TEST_F(RegistryUsers, AnAppendCutsTheBrokenEndOfAUsersFile)
{
    auto registry = Make(rtFont, "font");
    const int member = WithUsers(*registry, "Arial", 71);
    const QString file = registry->UsersFileName(member);
    WriteBytes(file, Bytes(file) + QByteArray(2, '\x09'));
    int at = member;
    registry->AddPositionUser(at, 72);
    EXPECT_EQ(Numbers(Bytes(file)), Range(1, 72));
    EXPECT_EQ(QFileInfo(file).size(), 72 * 4);
}

// While Recovering is set, neither removing nor adding changes the store, even with 5 users, far
// below the limit of 19.
TEST_F(RegistryUsers, DuringARepairAUsersFileStays)
{
    auto registry = Make(rtFont, "font");
    const int member = WithUsers(*registry, "Arial", 71);
    Recovering = true;
    for (int user = 71; user > 5; --user) {
        int at = member;
        registry->RemovePositionUser(at, user);
    }
    EXPECT_EQ(Numbers(Bytes(registry->UsersFileName(member))), Range(1, 5));
    // Adding a user keeps the file too.
    int at = member;
    registry->AddPositionUser(at, 6);
    EXPECT_EQ(Numbers(Bytes(registry->UsersFileName(member))), Range(1, 6));
    Recovering = false;
    at = member;
    // With the repair over, the next addition folds the file back: at 7 users they fit the chain
    // again. So adding can fold a file too, not only removing.
    registry->AddPositionUser(at, 7);
    EXPECT_FALSE(QFileInfo::exists(registry->UsersFileName(member)));
    EXPECT_EQ(Users(*registry, member), Range(1, 7));
    CheckInvariants(*registry);
}

// The count goes on to 600 while the list stops at 499, so the last 101 uses are only counted. It
// is the oldest users that are kept, and no message is shown.
TEST_F(RegistryUsers, ALexiconMemberListsTheUsersOfItsFirst499Uses)
{
    auto lexicon = Make(rtLexicon, "lexicon");
    const int word = WithUsers(*lexicon, "word", 600);
    EXPECT_EQ(lexicon->GetUserCount(word), 600);
    EXPECT_EQ(Users(*lexicon, word), Range(1, 499));
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants(*lexicon);
}

// Removes an element from members with different stores. If it is not listed, a use without a user
// is taken instead; if there is none of those either, the count stays.
TEST_F(RegistryUsers, AnElementThatIsNoUserTakesNoUseAway)
{
    struct Case {
        const char *name;
        int users;          // users 1..users, one use each
        int unlisted;       // further uses without a listed user
        int leaving;
        // Not compared when the member is deleted.
        int countAfter;
        bool deleted;
    };
    // In the fourth case three listed users and one unlisted use make 4. Element 9 is not listed,
    // so the unlisted use goes and 3 remain. In the fifth that use was the last one, and the
    // member goes with it.
    const Case cases[] = {
        {"the only user is another", 1, 0, 9, 1, false},
        {"a chain without it", 5, 0, 9, 5, false},
        {"a users file without it", 71, 0, 99, 71, false},
        {"a use without a user goes", 3, 1, 9, 3, false},
        {"the only use has no user", 0, 1, 9, 0, true},
        {"a listed user in the middle", 5, 0, 3, 4, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own for each case keeps the files of the cases apart.
        auto registry = Make(rtText, QStringLiteral("users%1").arg(++n));
        const int member = WithUsers(*registry, "Arial", c.users);
        for (int i = 0; i < c.unlisted; ++i) {
            int at = member;
            registry->AddPositionUser(at, 0);
        }
        QList<int32_t> expected = Range(1, c.users);
        // Does nothing if the leaving element is not in the list, so one expectation serves both
        // kinds of case.
        expected.removeOne(c.leaving);
        const int shown = Messages.Shown();
        int at = member;
        registry->RemovePositionUser(at, c.leaving);
        EXPECT_EQ(registry->IsDeleted(member), c.deleted);
        if (c.deleted)
            continue;
        EXPECT_EQ(registry->GetUserCount(member), c.countAfter);
        EXPECT_EQ(Users(*registry, member), expected);
        EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
    }
}

// Covers the head, the tail and each place between, since taking out the head changes the member's
// record and the others a link in the chain.
TEST_F(RegistryUsers, RemovingAnyUserOfAChainKeepsTheOthersInOrder)
{
    // Users 1..5 lie in the chain newest first: 5 is the head, 1 the tail.
    // Each user of two members whose chains interleave in the list file.
    for (int removed = 1; removed <= 5; ++removed) {
        SCOPED_TRACE(removed);
        auto registry = Make(rtFont, "font" + QString::number(removed));
        const int arial = registry->AddMember("Arial");
        const int times = registry->AddMember("Times");
        // Adding in turn puts the entries of both members alternately into the list file: 1, 11,
        // 2, 12 and so on. An entry's neighbour in the file is thus not its neighbour in the
        // chain.
        for (int user = 1; user <= 5; ++user) {
            int at = arial;
            registry->AddPositionUser(at, user);
            at = times;
            registry->AddPositionUser(at, 10 + user);
        }
        int at = arial;
        registry->RemovePositionUser(at, removed);
        QList<int32_t> expected = Range(1, 5);
        expected.removeOne(removed);
        EXPECT_EQ(Users(*registry, arial), expected);
        // The other member must be untouched, which would fail if a link were set in the wrong
        // chain.
        EXPECT_EQ(Users(*registry, times), Range(11, 15));
        EXPECT_EQ(registry->GetUserCount(arial), 4);
        CheckInvariants(*registry);
    }
}

// The type of the registry decides: text, lexicon, link and reference members go silently,
// template and tasklist members stay silently, and for images and styles the user is asked.
TEST_F(RegistryUsers, WhatBecomesOfAMemberThatLosesItsLastUser)
{
    struct Case {
        TRegistryType type;
        const char *file;
        QString answer; // empty: no question
        bool deleted;
    };
    const Case cases[] = {
        {rtText, "text", {}, true},        {rtLexicon, "lexicon", {}, true}, {rtLink, "link", {}, true},
        {rtReference, "reference", {}, true}, {rtTemplate, "template", {}, false},
        {rtTasklist, "tasklist", {}, false}, {rtImage, "image", "Yes", true}, {rtImage, "image", "No", false},
        {rtStyle, "style", "No", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto registry = Make(c.type, c.file);
        const int member = registry->AddMemberWithUser("cat", 4);
        const int shown = Messages.Shown();
        // An answer is queued only where a question is expected, so none is left over for a later
        // case.
        if (!c.answer.isEmpty())
            Messages.Answer(c.answer);
        int at = member;
        registry->RemovePositionUser(at, 4);
        EXPECT_EQ(registry->IsDeleted(member), c.deleted);
        EXPECT_EQ(registry->GetUserCount(member), 0);
        if (c.answer.isEmpty()) {
            EXPECT_EQ(Messages.Shown(), shown);
        } else {
            EXPECT_EQ(Messages.Shown(), shown + 1);
            EXPECT_EQ(Messages.Last(), QStringLiteral("Remove unused member from ") + registry->RegistryName
                                           + QStringLiteral(" registry?\r\nMember=cat"));
        }
    }
    // Without questions the member goes at once.
    ConfirmationsOn = false;
    auto images = Make(rtImage, "image");
    const int member = images->AddMemberWithUser("dog", 4);
    const int shown = Messages.Shown();
    int at = member;
    images->RemovePositionUser(at, 4);
    EXPECT_TRUE(images->IsDeleted(member));
    EXPECT_EQ(Messages.Shown(), shown);
}

// The last argument of RemovePositionUsers is the number of uses to take away, which need not
// equal the number of queued elements.
TEST_F(RegistryUsers, RemovingManyUsersKeepsUsesWithoutAUser)
{
    auto registry = Make(rtText, "text");
    const int member = registry->AddMember("cat");
    for (int user : {4, 5, 6}) {
        int at = member;
        registry->AddPositionUser(at, user);
    }
    TQueue gone(QString(), InMemory);
    gone.Add(5, NotUnique);
    int at = member;
    registry->RemovePositionUsers(at, gone, 1);
    EXPECT_EQ(Users(*registry, member), QList<int32_t>({4, 6}));
    // Three uses less one leave 2, and the order of the others is kept.
    EXPECT_EQ(registry->GetUserCount(member), 2);

    // Two uses without a user and one by element 5: taking element 5 away
    // leaves a used member, not an unused one.
    const int counted = registry->AddMemberWithUser("dog", 5);
    for (int i = 0; i < 2; ++i) {
        at = counted;
        registry->AddPositionUser(at, 0);
    }
    at = counted;
    registry->RemovePositionUsers(at, gone, 1);
    // The count decides about deletion, not the list: no listed user is left, but two uses are.
    EXPECT_FALSE(registry->IsDeleted(counted));
    EXPECT_EQ(registry->GetUserCount(counted), 2);
    // Taking all uses away deletes it.
    at = counted;
    // Element 5 is no longer a user, so the two uses taken are those without one. That brings the
    // count to 0.
    registry->RemovePositionUsers(at, gone, 2);
    EXPECT_TRUE(registry->IsDeleted(counted));
    CheckInvariants(*registry);
}

// One call takes the member from 3 to 103 users, past the limit of 70, so the old chain and the
// new users must end up together in the file, the old ones first.
TEST_F(RegistryUsers, ManyUsersAtOnceGoToTheRightStore)
{
    auto registry = Make(rtFont, "font");
    const int member = WithUsers(*registry, "Arial", 3);
    TQueue added(QString(), InMemory);
    for (int user = 10; user < 110; ++user)
        added.Add(user, NotUnique);
    int at = member;
    registry->AddPositionUsers(at, added, 100);
    EXPECT_EQ(registry->GetUserCount(member), 103);
    EXPECT_EQ(Users(*registry, member), Range(1, 3) + Range(10, 109));
    EXPECT_TRUE(QFileInfo::exists(registry->UsersFileName(member)));
    CheckInvariants(*registry);
}

// A use of a deleted member is refused with a warning. The position is set to 0, by which the
// caller learns that no use was recorded, and the count stays 0.
TEST_F(RegistryUsers, ADeletedMemberTakesNoUsers)
{
    auto registry = Make(rtText, "text");
    const int deleted = registry->AddDeletedMember();
    int at = deleted;
    registry->AddPositionUser(at, 5);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(Messages.Last(), "Warning! Element count operation on a deleted registry member\r\n   Registry: text"
                               "\r\n   Posit: 1\r\n   Used by: Element #5");
    EXPECT_EQ(registry->GetUserCount(deleted), 0);
    auto lexicon = Make(rtLexicon, "lexicon");
    at = lexicon->AddDeletedMember();
    lexicon->AddPositionUser(at, 5);
    // The users of a lexicon are named as members in the warning, those of the text registry as
    // elements.
    EXPECT_TRUE(Messages.Last().endsWith("Used by: Member #5"));
}

// The members are visited by name, so a comes before b although b was added first. It gives 9 and
// 4; then b gives 4 again, which is dropped, and 2.
TEST_F(RegistryUsers, AnElementSubsetListsEachUserOnceInOrderOfFirstUse)
{
    auto registry = Make(rtImage, "image");
    const int b = registry->AddMemberWithUser("b", 4);
    registry->AddMemberWithUser("a", 9);
    registry->AddMemberWithUser("a", 4);
    int at = b;
    registry->AddPositionUser(at, 2);
    const QString file = Base("users.sub");
    registry->GenerateElementSubset(file, "cats");
    EXPECT_EQ(Numbers(Bytes(file)), QList<int32_t>({9, 4, 2}));
    // The subset is only written to the file; the registry's own SubsetNo is still 0.
    EXPECT_EQ(registry->SubsetNo, 0);
}
