// The member operations that titles, concepts, references and templates rest
// on: replacing, deleting and the concept records.
#include "registries/ConceptRegistry.h"
#include "registries/ReferenceRegistry.h"
#include "registries/Registry.h"
#include "registries/TextRegistry.h"

#include "core/Queue.h"
#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(texts.SetTitle(a, QStringLiteral("Alpha"), 5), a);
    EXPECT_EQ(users(texts, a), (QList<int32_t>{5}));
    // The old title loses its only user and goes (its position may be taken
    // again by the new one).
    const int b = texts.SetTitle(a, QStringLiteral("Beta"), 5);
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
    fonts.AddMemberWithUser(QStringLiteral("Times"), 4);
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(fonts.DeleteMember(member, true));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Deleted member has 1 user(s)\r\nMember=Arial\r\nDelete anyway?"));
    EXPECT_FALSE(fonts.IsDeleted(member));
    EXPECT_TRUE(fonts.DeleteMember(member, false));
    EXPECT_TRUE(fonts.IsDeleted(member));
    EXPECT_EQ(Name(fonts, member), QString());
    EXPECT_EQ(fonts.GetUserCount(member), 0);
    EXPECT_EQ(fonts.RegistrySize[0], 1);
    EXPECT_FALSE(fonts.DeleteMember(member, false));
}

TEST_F(MemberRegistries, ConceptRecordsHaveTheirFixedLayout)
{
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
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 28), 0);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 32), 8);
    EXPECT_EQ(uint8_t(bytes[36]), amAsk);
    EXPECT_EQ(uint8_t(bytes[37]), amAlways);
    EXPECT_EQ(uint8_t(bytes[40]), 9);
    EXPECT_EQ(GetLEDouble(bytes.constData() + 41), 2.5);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 61), 13);
    const TConcept back = ReadConceptRecord(bytes);
    EXPECT_EQ(WriteConceptRecord(back), bytes);
}

TEST_F(MemberRegistries, ConceptMembersKeepTheirRecords)
{
    TConcept c;
    int member = 0;
    {
        TConceptRegistry concepts;
        concepts.InitConcept(c, false);
        EXPECT_EQ(c.ItemTemplate, 13);
        EXPECT_EQ(c.ConceptTemplate, 11);
        EXPECT_EQ(c.TopicTemplate, 11);
        EXPECT_EQ(c.TaskTemplate, 6);
        EXPECT_EQ(c.DefaultPriority, 5.0);
        c.TheElement = c.Root = c.Hook = 7;
        member = concepts.AddConcept(c, QStringLiteral("Biology"), false);
        ASSERT_GT(member, 0);
        EXPECT_EQ(concepts.GetSlotData(member), 7);
        // A record that names another element than the member is reported.
        TConcept other = c;
        other.TheElement = 8;
        concepts.WriteConcept(member, other);
        EXPECT_TRUE(Messages.Last().contains(QStringLiteral("Concept element mismatch")));
        concepts.WriteConcept(member, c);
    }
    TConceptRegistry reopened;
    int position = member;
    const TConcept read = reopened.GetConcept(position);
    EXPECT_EQ(read.TheElement, 7);
    EXPECT_EQ(read.Posit, member);
    EXPECT_EQ(QFile(reopened.GetRegistryFileName() + QStringLiteral(".dat")).size(), ConceptRecordSize);
    // Nothing for positions that name no member.
    position = 99;
    EXPECT_EQ(reopened.GetConcept(position).TheElement, 0);
}

TEST_F(MemberRegistries, ReferencesMergeIntoANewMember)
{
    TReferenceRegistry references;
    const int a = references.AddReference(1, {.Subject = QStringLiteral("Title")});
    const int b = references.AddReference(2, {.Subject = QStringLiteral("Other"), .Date = QStringLiteral("2020")});
    EXPECT_EQ(references.MergeReferences(a, 0), a);
    EXPECT_EQ(references.MergeReferences(0, b), b);
    const int merged = references.MergeReferences(a, b);
    EXPECT_NE(merged, a);
    EXPECT_NE(merged, b);
    int position = merged;
    const TReference expected{.Subject = QStringLiteral("Title"), .Date = QStringLiteral("2020")};
    EXPECT_EQ(references.GetReferences(position), expected);
    // The first member itself is unchanged.
    position = a;
    EXPECT_EQ(references.GetReferences(position).Date, QString());
    EXPECT_EQ(references.MergeReferences(merged, a), merged);
}
