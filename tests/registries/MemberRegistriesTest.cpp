// The member operations that titles, concepts, references and templates rest
// on: replacing, deleting and the layout of the concept records.
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"

#include "core/numeric/Queue.h"
#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives the users as a list, so that a test can compare members and order in one step. The
// registry fills a queue held in memory, whose items count from 1 up to and including Size.
QList<int32_t> users(TRegistry &registry, int position)
{
    TQueue queue(QString(), InMemory);
    registry.GetFullUserList(position, queue);
    QList<int32_t> list;
    for (int i = 1; i <= queue.Size; ++i)
        list << queue.GetItem(i);
    return list;
}

class MemberRegistries : public ::testing::Test {
protected:
    QString Name(TRegistry &registry, int position) { return registry.GetName(position); }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
};

} // namespace

TEST_F(MemberRegistries, ATitleMovesBetweenMembers)
{
    TTextRegistry texts(rtText, QStringLiteral("text"));
    const int a = texts.SetTitle(0, QStringLiteral("Alpha"), 5);
    EXPECT_EQ(users(texts, a), (QList<int32_t>{5}));
    // Setting the title an element already has must change nothing: the same member comes back,
    // and user 5 is not entered a second time.
    EXPECT_EQ(texts.SetTitle(a, QStringLiteral("Alpha"), 5), a);
    EXPECT_EQ(users(texts, a), (QList<int32_t>{5}));
    // The old title loses its only user and goes (its position may be taken
    // again by the new one).
    const int b = texts.SetTitle(a, QStringLiteral("Beta"), 5);
    // The test looks for the old name instead of the old position, because Beta may now stand
    // where Alpha stood.
    int found = 0;
    EXPECT_FALSE(texts.FindPosition(QStringLiteral("Alpha"), found));
    EXPECT_EQ(Name(texts, b), QStringLiteral("Beta"));
    EXPECT_EQ(users(texts, b), (QList<int32_t>{5}));
    // Another element with the same text shares the member.
    EXPECT_EQ(texts.SetTitle(0, QStringLiteral("Beta"), 6), b);
    EXPECT_EQ(users(texts, b), (QList<int32_t>{5, 6}));
}

TEST_F(MemberRegistries, ADeletedMemberReadsEmptyAndCountsNoUses)
{
    TRegistry fonts(rtFont, QStringLiteral("font"));
    const int member = fonts.AddMemberWithUser(QStringLiteral("Arial"), 4);
    // The second font gives the registry something to keep, so that the size of 1 checked below
    // shows that one member went and not the whole list.
    fonts.AddMemberWithUser(QStringLiteral("Times"), 4);
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(fonts.DeleteMember(member, true));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Deleted member has 1 user(s)\r\nMember=Arial\r\nDelete anyway?"));
    EXPECT_FALSE(fonts.IsDeleted(member));
    EXPECT_TRUE(fonts.DeleteMember(member, false));
    EXPECT_TRUE(fonts.IsDeleted(member));
    EXPECT_EQ(Name(fonts, member), QString());
    // User 4 was never taken off the member. The count is 0 because the member is deleted, and a
    // second deletion is refused for the same reason.
    EXPECT_EQ(fonts.GetUserCount(member), 0);
    EXPECT_EQ(fonts.RegistrySize[0], 1);
    EXPECT_FALSE(fonts.DeleteMember(member, false));
}

TEST_F(MemberRegistries, ConceptRecordsHaveTheirFixedLayout)
{
    // The numbered fields get values that differ from their neighbours', so that two swapped ones
    // show up in the bytes.
    TConcept c;
    c.TheElement = 1;
    c.Root = 2;
    c.Hook = 3;
    c.ItemTemplate = 4;
    c.ConceptTemplate = 5;
    c.TopicTemplate = 6;
    c.TaskTemplate = 7;
    c.Posit = 8;
    c.TopicAutoApply = amAsk;
    c.ItemAutoApply = amAlways;
    c.SimilarAutoApply = amNever;
    c.DefaultFI = 9;
    c.DefaultPriority = 2.5;
    c.ElementList = 10;
    c.ConceptList = 11;
    c.ImageList = 12;
    c.DefaultImage = 13;
    const QByteArray bytes = WriteConceptRecord(c);
    ASSERT_EQ(bytes.size(), ConceptRecordSize);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 8), 3);
    // The four bytes at 28 belong to none of the fields set above and are written as 0. They have
    // to stay, or Posit would slip from 32 to 28 and stored records would be misread.
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 28), 0);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 32), 8);
    EXPECT_EQ(uint8_t(bytes[36]), amAsk);
    EXPECT_EQ(uint8_t(bytes[37]), amAlways);
    EXPECT_EQ(uint8_t(bytes[40]), 9);
    EXPECT_EQ(GetLEDouble(bytes.constData() + 41), 2.5);
    // The double at 41 ends at 48, and three lists of 4 bytes each follow at 49, 53 and 57, which
    // puts DefaultImage at 61. A field added or widened before it would move this offset.
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 61), 13);
    const TConcept back = ReadConceptRecord(bytes);
    EXPECT_EQ(WriteConceptRecord(back), bytes);
}
