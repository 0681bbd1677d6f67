/*
 * Checks how elements take, change, merge and give up references, and how articles are told from
 * extracts. A reference lives in two places, as a number in the element's record and as a user
 * entry on the registry member, so the tests usually compare GetReferenceNo with the member's user
 * list after a step. SetUp creates a new collection for each test, and the parameterized suites
 * reuse the same fixture with a table of cases.
 */
#include "database/CollectionFixture.h"

#include "core/DateText.h"
#include "core/Queue.h"
#include "registries/ReferenceRegistry.h"

#include <gtest/gtest.h>

namespace {

class References : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    int Add(TElementType type = etTopic) { return Db->AddNewElement(-1, 1, dmOnNode, type); }
    TReferenceRegistry &Registry() { return *Db->ReferenceRegistryExt(); }
    // Element 0 registers the reference without giving it a user, so the user lists checked later
    // hold just the elements attached by the test.
    int Member(const TReference &reference) { return Registry().AddReference(0, reference); }
    QList<int> Users(int member)
    {
        TQueue users(QString(), InMemory);
        Registry().GetFullUserList(member, users);
        QList<int> list;
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return list;
    }
};

// The source text handed to AddReferences and the text expected in the element's reference
// afterwards.
struct SourceCase {
    const char *given;
    const char *stored;
};

class ReferenceSources : public References, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ReferenceSources, AttachingAReferenceNamesTheWebImport)
{
    const int e = Add();
    Db->AddReferences(e, QStringLiteral("Cells"), QStringLiteral("https://example.org/a%20b"),
                      QString::fromUtf8(GetParam().given));
    const TReference reference = Db->GetReferences(e);
    EXPECT_EQ(reference.Source, QString::fromUtf8(GetParam().stored));
    EXPECT_EQ(reference.Subject, QStringLiteral("Cells"));
    // The date is built from the fixture's clock, so the expected text can be formed exactly.
    EXPECT_EQ(reference.Date, QStringLiteral("Imported on ") + FormatDateTimeLong(Clock));
    // The escaped space of the given link is decoded on the way in. Only the start of the stored
    // link is compared.
    EXPECT_TRUE(reference.Link.startsWith(QStringLiteral("https://example.org/a b"))) << reference.Link.toStdString();
    const int member = Db->GetReferenceNo(e);
    ASSERT_GT(member, 0);
    EXPECT_EQ(Users(member), (QList<int>{e}));
}

// An empty source and the exact label both end as the bare label, while other text is quoted after
// it. The comparison is case sensitive: the lower-case label counts as other text and gets quoted.
INSTANTIATE_TEST_SUITE_P(References, ReferenceSources,
                         ::testing::Values(SourceCase{"", "Web import"}, SourceCase{"Web import", "Web import"},
                                           SourceCase{"BBC", "Web import: \"BBC\""},
                                           SourceCase{"web import", "Web import: \"web import\""}));

TEST_F(References, SettingAReferenceMovesTheUseAndAlwaysCounts)
{
    const int e = Add();
    const int first = Member({QStringLiteral("A"), {}, {}, {}});
    const int second = Member({QStringLiteral("B"), {}, {}, {}});
    // Zeroed after the element and the members are made, so the counts below come from the
    // SetReferenceNo calls alone: 2 after the repeated number, 3 after the move to the second
    // member, 4 after the reference is taken away.
    SubsetOperationRecord.NOActs = 0;
    Db->SetReferenceNo(e, first);
    EXPECT_EQ(Db->GetReferenceNo(e), first);
    EXPECT_EQ(Users(first), (QList<int>{e}));
    // The same number again changes nothing but is counted.
    Db->SetReferenceNo(e, first);
    EXPECT_EQ(Users(first), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    Db->SetReferenceNo(e, second);
    EXPECT_TRUE(Users(first).isEmpty());
    EXPECT_EQ(Users(second), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    // Number 0 detaches the element: its record reads 0 and the old member loses its user.
    Db->SetReferenceNo(e, 0);
    EXPECT_TRUE(Users(second).isEmpty());
    EXPECT_EQ(Db->GetReferenceNo(e), 0);
    // Element 0 is left alone and not counted.
    Db->SetReferenceNo(0, first);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 4);
    EXPECT_EQ(Db->GetReferenceNo(0), 0);
    CheckInvariants();
}

TEST_F(References, MergingFillsTheEmptyFields)
{
    const int e = Add();
    const int own = Member({QStringLiteral("Title"), {}, QStringLiteral("Book"), {}});
    const int other = Member({QStringLiteral("Other"), QStringLiteral("2020"), {}, QStringLiteral("http://x")});
    Db->SetReferenceNo(e, own);
    SubsetOperationRecord.NOActs = 0;
    // Fields already filled win, so "Title" and "Book" stay and "Other" is dropped, while the
    // empty date and link are taken from the other reference. The result is a different member,
    // and the element's use moves to it from its own one, counted as a single act.
    Db->MergeReferenceNo(e, other);
    const int merged = Db->GetReferenceNo(e);
    EXPECT_NE(merged, own);
    EXPECT_EQ(Db->GetReferences(e), (TReference{QStringLiteral("Title"), QStringLiteral("2020"),
                                                QStringLiteral("Book"), QStringLiteral("http://x")}));
    EXPECT_TRUE(Users(own).isEmpty());
    EXPECT_EQ(Users(merged), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    // Nothing to add: the member stays.
    Db->MergeReferenceNo(e, own);
    EXPECT_EQ(Db->GetReferenceNo(e), merged);
    // An element without a reference takes the other one as it is.
    const int bare = Add();
    Db->MergeReferenceNo(bare, other);
    EXPECT_EQ(Db->GetReferenceNo(bare), other);
    EXPECT_EQ(Users(other), (QList<int>{bare}));
}

TEST_F(References, ResettingTheFieldsChangesNoUsers)
{
    const int a = Add(), b = Add();
    const int member = Member({QStringLiteral("A"), {}, {}, {}});
    Db->SetReferenceNo(a, member);
    Db->SetReferenceNo(b, member);
    // Deleting b removes its use before the reset, which is why a alone is expected in the user
    // list at the end.
    ASSERT_TRUE(Db->DeleteNode(b));
    // Only the number in the element records is cleared. The registry is left as it was, so a
    // reads 0 and is still listed as a user of the member.
    Db->ResetReferenceNoFieldInItemInfoFile();
    EXPECT_EQ(Db->GetReferenceNo(a), 0);
    EXPECT_EQ(Users(member), (QList<int>{a}));
}

TEST_F(References, DeletingAnElementGivesUpItsReference)
{
    const int a = Add();
    Db->AddReferences(a, QStringLiteral("T"), QString(), QString());
    // Read before the deletion, because the member's number is needed afterwards to look up its
    // users.
    const int member = Db->GetReferenceNo(a);
    ASSERT_TRUE(Db->DeleteNode(a));
    EXPECT_TRUE(Users(member).isEmpty());
}

// An element type with a root article number, and the two answers expected for that pair.
struct ArticleCase {
    TElementType type;
    int rootArticle;
    bool topLevel;
    bool extract;
};

class ArticleKinds : public References, public ::testing::WithParamInterface<ArticleCase> {};

TEST_P(ArticleKinds, TellsArticlesFromExtracts)
{
    const ArticleCase c = GetParam();
    const int e = Add(c.type);
    Db->SetRootArticle(e, c.rootArticle);
    EXPECT_EQ(Db->GetRootArticle(e), c.rootArticle);
    EXPECT_EQ(Db->IsTopLevelArticle(e), c.topLevel);
    EXPECT_EQ(Db->IsExtract(e), c.extract);
}

// For a topic or a task the root article decides: 0 makes it a top-level article, and a nonzero
// number such as 1 or 7 makes it an extract. The item and concept cases are neither, even with a
// root article set.
INSTANTIATE_TEST_SUITE_P(References, ArticleKinds,
                         ::testing::Values(ArticleCase{etTopic, 0, true, false}, ArticleCase{etTopic, 1, false, true},
                                           ArticleCase{etTask, 0, true, false}, ArticleCase{etTask, 7, false, true},
                                           ArticleCase{etItem, 0, false, false}, ArticleCase{etItem, 1, false, false},
                                           ArticleCase{etConcept, 1, false, false}));

TEST_F(References, ReferenceTextsReadBack)
{
    const TReference reference{QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("Src\r\nmore"),
                               QStringLiteral("L")};
    const TReference read = ParseReferenceText(ReferenceText(reference));
    // The carriage return and the line feed each become a space, hence the two spaces, and the
    // source stays on one line of the text.
    EXPECT_EQ(read.Source, QStringLiteral("Src  more"));
    EXPECT_EQ(read.Subject, reference.Subject);
    EXPECT_EQ(read.Link, reference.Link);
    EXPECT_EQ(read.Date, reference.Date);
    // A reference with no fields filled gets no member, and 0 comes back.
    EXPECT_EQ(Member(TReference()), 0);
    // An equal reference shares its member.
    EXPECT_EQ(Member(reference), Member(reference));
}

} // namespace
