/*
 * Checks how elements take, change, merge and lose references, and how reference blocks are
 * written and parsed. A reference is kept on two sides: the element stores a member number, and
 * the reference registry lists the elements that use that member. The tests drive the database and
 * then read both sides, because an operation is right only when they agree.
 * SubsetOperationRecord.NOActs is a shared counter of changed elements, so tests that examine it
 * clear it first. The block tests add titled, nested and deleted elements to the same collection.
 */
#include "database/CollectionFixture.h"

#include "core/text/DateText.h"
#include "core/numeric/Queue.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a new collection. Users asks the registry rather than the element, so a test can
// compare the two sides of the link independently.
class References : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    int Add(TElementType type = etTopic) { return Db->AddNewElement(-1, 1, dmOnNode, type); }
    TReferenceRegistry &Registry() { return *Db->ReferenceRegistryExt(); }
    // Registers the reference with user 0, which yields a member number without listing an element
    // as its user. Tests can then attach elements themselves and see exactly which uses the
    // operation added. An empty reference yields 0.
    int Member(const TReference &reference) { return Registry().AddReference(0, reference); }
    // Copies the member's users out of an in-memory queue. The result keeps the queue's order, so
    // comparisons with a list of several elements depend on order too.
    QList<int> Users(int member)
    {
        TQueue users(QString(), InMemory);
        Registry().GetFullUserList(member, users);
        QList<int> list;
        // Queue positions run from 1 to Size inclusive, unlike those of the QList being filled.
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return list;
    }
};

struct SourceCase {
    const char *given;
    const char *stored;
};

class ReferenceSources : public References, public ::testing::WithParamInterface<SourceCase> {};

// The source given by the caller is never stored alone: it is folded into a "Web import" label.
// The other fields show what else happens on the way in, such as %20 in the link turning into a
// space.
TEST_P(ReferenceSources, AttachingAReferenceNamesTheWebImport)
{
    const int e = Add();
    Db->AddReferences(e, QStringLiteral("Cells"), QStringLiteral("https://example.org/a%20b"),
                      QString::fromUtf8(GetParam().given));
    const TReference reference = Db->GetReferences(e);
    EXPECT_EQ(reference.Source, QString::fromUtf8(GetParam().stored));
    EXPECT_EQ(reference.Subject, QStringLiteral("Cells"));
    // The expected date is formatted from Clock, so it matches only while the import stamp is
    // taken from that same time.
    EXPECT_EQ(reference.Date, QStringLiteral("Imported on ") + FormatDateTimeLong(Clock));
    // Only the start of the link is compared, which leaves open what may follow the address.
    EXPECT_TRUE(reference.Link.startsWith(QStringLiteral("https://example.org/a b"))) << reference.Link.toStdString();
    const int member = Db->GetReferenceNo(e);
    // Stops here on a missing member, since number 0 has no user list worth comparing.
    ASSERT_GT(member, 0);
    EXPECT_EQ(Users(member), (QList<int>{e}));
}

// An empty source and the exact text "Web import" both give the bare label. Any other source here
// is quoted behind it, and the comparison minds case: "web import" becomes Web import: "web
// import".
INSTANTIATE_TEST_SUITE_P(References, ReferenceSources,
                         ::testing::Values(SourceCase{"", "Web import"}, SourceCase{"Web import", "Web import"},
                                           SourceCase{"BBC", "Web import: \"BBC\""},
                                           SourceCase{"web import", "Web import: \"web import\""}));

// Follows one element through first, first again, second and 0. The counter rises with every call
// on a real element, so it reads 2, 3 and 4 along the way, even though the repeated call moves no
// use.
TEST_F(References, SettingAReferenceMovesTheUseAndAlwaysCounts)
{
    const int e = Add();
    const int first = Member({.Subject = QStringLiteral("A")});
    const int second = Member({.Subject = QStringLiteral("B")});
    // Cleared after the element and both members exist, so that only the SetReferenceNo calls
    // below are counted.
    SubsetOperationRecord.NOActs = 0;
    Db->SetReferenceNo(e, first);
    EXPECT_EQ(Db->GetReferenceNo(e), first);
    EXPECT_EQ(Users(first), (QList<int>{e}));
    // The same number again changes nothing but is counted.
    Db->SetReferenceNo(e, first);
    EXPECT_EQ(Users(first), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    // Moving from one member to another takes the element off the old list and puts it on the new
    // one, yet counts as one act, not two.
    Db->SetReferenceNo(e, second);
    EXPECT_TRUE(Users(first).isEmpty());
    EXPECT_EQ(Users(second), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    // Number 0 detaches: the element's field reads 0 and the old member loses its user.
    Db->SetReferenceNo(e, 0);
    EXPECT_TRUE(Users(second).isEmpty());
    EXPECT_EQ(Db->GetReferenceNo(e), 0);
    // Element 0 is left alone and not counted.
    Db->SetReferenceNo(0, first);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 4);
    EXPECT_EQ(Db->GetReferenceNo(0), 0);
    CheckInvariants();
}

TEST_F(References, MergingOverlaysTheOtherReferencesFields)
{
    const int e = Add();
    const int own = Member({.Subject = QStringLiteral("Title"), .Source = QStringLiteral("Book")});
    const int other = Member({.Subject = QStringLiteral("Other"), .Date = QStringLiteral("2020"), .Link = QStringLiteral("http://x")});
    Db->SetReferenceNo(e, own);
    SubsetOperationRecord.NOActs = 0;
    Db->MergeReferenceNo(e, other);
    const int merged = Db->GetReferenceNo(e);
    // The combination equals neither input, so it must be a member of its own, and the element's
    // use moves there.
    EXPECT_NE(merged, own);
    EXPECT_NE(merged, other);
    EXPECT_EQ(Db->GetReferences(e), (TReference{.Subject = QStringLiteral("Other"), .Date = QStringLiteral("2020"),
                                                .Source = QStringLiteral("Book"), .Link = QStringLiteral("http://x")}));
    EXPECT_TRUE(Users(merged) == (QList<int>{e}));
    // Creating the merged member and moving the use to it still count as one changed element.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    // Nothing to add: the member stays.
    Db->MergeReferenceNo(e, other);
    EXPECT_EQ(Db->GetReferenceNo(e), merged);
    // An element without a reference takes the other one as it is.
    const int bare = Add();
    Db->MergeReferenceNo(bare, other);
    EXPECT_EQ(Db->GetReferenceNo(bare), other);
    EXPECT_EQ(Users(other), (QList<int>{bare}));
    CheckInvariants();
}

// The reset clears the number stored with the elements but leaves the registry's user lists as
// they were, so the two sides disagree afterwards: element a reads 0 while the member still lists
// it. Element b is missing from the list because its deletion came earlier, not because of the
// reset.
TEST_F(References, ResettingTheFieldsChangesNoUsers)
{
    const int a = Add(), b = Add();
    const int member = Member({.Subject = QStringLiteral("A")});
    Db->SetReferenceNo(a, member);
    Db->SetReferenceNo(b, member);
    ASSERT_TRUE(Db->DeleteNode(b));
    Db->ResetReferenceNoFieldInItemInfoFile();
    EXPECT_EQ(Db->GetReferenceNo(a), 0);
    EXPECT_EQ(Users(member), (QList<int>{a}));
}

TEST_F(References, DeletingAnElementGivesUpItsReference)
{
    const int a = Add();
    Db->AddReferences(a, QStringLiteral("T"), QString(), QString());
    // Read before the deletion, as the member number is needed afterwards to look up the user
    // list.
    const int member = Db->GetReferenceNo(a);
    ASSERT_TRUE(Db->DeleteNode(a));
    EXPECT_TRUE(Users(member).isEmpty());
}

// One element type and root article number, with the answers expected from IsTopLevelArticle and
// IsExtract.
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

// Topics and tasks are top-level articles with root 0 and extracts with another root, as tasks
// with 0 and 7 show. Items are neither, whatever their root, and a concept with root 1 is not an
// extract either. No case expects both answers to be true.
INSTANTIATE_TEST_SUITE_P(References, ArticleKinds,
                         ::testing::Values(ArticleCase{etTopic, 0, true, false}, ArticleCase{etTopic, 1, false, true},
                                           ArticleCase{etTask, 0, true, false}, ArticleCase{etTask, 7, false, true},
                                           ArticleCase{etItem, 0, false, false}, ArticleCase{etItem, 1, false, false},
                                           ArticleCase{etConcept, 1, false, false}));

TEST_F(References, ReferenceFieldsReadBack)
{
    // Designated initializers must follow the order in which TReference declares its fields, so
    // keep that order when adding one. The line break inside Source checks that a value of several
    // lines survives storage.
    const TReference reference{.Author = QStringLiteral("Ann"), .AuthorAddress = QStringLiteral("ann@example.org"),
                               .Subject = QStringLiteral("S"), .Date = QStringLiteral("D"),
                               .Source = QStringLiteral("Src\r\nmore"), .Link = QStringLiteral("L"),
                               .Comment = QStringLiteral("C")};
    int member = Member(reference);
    ASSERT_GT(member, 0);
    const TReference read = Registry().GetReferences(member);
    // Reading back is not a plain copy: FromAddress was left empty above but returns filled with
    // the author's address.
    EXPECT_EQ(read, (TReference{.FromAddress = reference.AuthorAddress, .Author = reference.Author,
                                .AuthorAddress = reference.AuthorAddress, .Subject = reference.Subject,
                                .Date = reference.Date, .Source = reference.Source, .Link = reference.Link,
                                .Comment = reference.Comment}));
    // A reference with no fields gets no member, and 0 stands for having none.
    EXPECT_EQ(Member(TReference()), 0);
    // An equal reference shares its member.
    EXPECT_EQ(Member(reference), member);
}

// Reference blocks that name elements of the collection.
class ElementBlocks : public References {
protected:
    // The base SetUp has to run first because it creates the collection that the elements are
    // added to. Extract is tied to Article as its root, and its title holds a "<" so that escaping
    // to &lt; becomes visible.
    void SetUp() override
    {
        References::SetUp();
        Article = Add();
        Db->SetTitle(Article, QStringLiteral("Astronomy"));
        Extract = Add();
        Db->SetTitle(Extract, QStringLiteral("Moon < Sun"));
        Db->SetRootArticle(Extract, Article);
        // Created and then deleted, so Gone is a number that was once in use, unlike 77 in the
        // link test.
        Gone = Add();
        ASSERT_TRUE(Db->DeleteNode(Gone));
    }
    // Builds the expected link. The single arg call fills both %1 places, so element 5 gives 5 in
    // the address and 5 as the shown text.
    QString Anchor(int element) const
    {
        return QStringLiteral("<a href=\"QuorvalenElementNo=(%1)\">%1</a>").arg(element);
    }
    // Starts from an empty reference, so a field filled afterwards was set by the parser. A
    // textPosit of 0 means there is no second text to search.
    TReference Parse(int element, const QString &text, int textPosit = 0)
    {
        TReference ref;
        ParseReference(element, ref, text, textPosit);
        return ref;
    }
    int Article = 0, Extract = 0, Gone = 0;
};

TEST_F(ElementBlocks, ElementLinksNameLiveElements)
{
    EXPECT_EQ(ElementLink(Extract), Anchor(Extract) + QStringLiteral(": Moon &lt; Sun"));
    EXPECT_EQ(ElementLink(Gone), QStringLiteral("#%1 (deleted)").arg(Gone));
    EXPECT_EQ(ElementLink(77), "#77 (deleted)");
    // The arguments are parent, article and concept member, but the article line is written first.
    // When parent and article are the same element a single article line remains, and zeros add no
    // line.
    EXPECT_EQ(FormatReferenceLinks(Extract, Article, 0),
              QStringLiteral("#Article: ") + ElementLink(Article) + QStringLiteral("<br>#Parent: ")
                  + ElementLink(Extract));
    EXPECT_EQ(FormatReferenceLinks(Article, Article, 0), QStringLiteral("#Article: ") + ElementLink(Article));
    EXPECT_EQ(FormatReferenceLinks(0, 0, 0), "");
    // A concept group names its root element.
    const int group = Add();
    Db->SetTitle(group, QStringLiteral("Sky"));
    const int member = Db->MakeConcept(group, false);
    ASSERT_GT(member, 0);
    // The group is given by its concept member number, while the link inside the parentheses
    // points to the element it was made from.
    EXPECT_EQ(FormatReferenceLinks(0, 0, member),
              QStringLiteral("#Concept group: Sky (") + ElementLink(group) + u')');
    EXPECT_EQ(FormatReferenceLinks(0, 0, member + 5), "#Concept: None");
}

// Writes a block and parses it again. The #Element line comes back as ParentEl and the #Article
// line as ArticleEl, so changing the written form means changing the parser with it.
TEST_F(ElementBlocks, BlocksWriteAndReadElementLines)
{
    TReference ref;
    ref.Subject = QStringLiteral("Tides");
    ref.ElementNo = Extract;
    ref.ParentEl = Extract;
    ref.ArticleEl = Article;
    const QString block = BuildReferenceHTML(ref, rmBlock);
    EXPECT_EQ(block, QStringLiteral("#Title: Tides\r\n#Element: ") + Anchor(Extract)
                         + QStringLiteral(": Moon &lt; Sun\r\n#Article: ") + Anchor(Article)
                         + QStringLiteral(": Astronomy\r\n"));
    const TReference back = Parse(0, block);
    EXPECT_EQ(back.ParentEl, Extract);
    EXPECT_EQ(back.ArticleEl, Article);
    EXPECT_EQ(back.Subject, "Tides");
    // A sender turns the element line into a message line.
    ref.FromAddress = QStringLiteral("a@x.org");
    EXPECT_TRUE(BuildReferenceHTML(ref, rmBlock).contains(QStringLiteral("#Message: ") + Anchor(Extract)));
    // Deleted elements are not taken.
    EXPECT_EQ(Parse(0, QStringLiteral("#Element: %1: x\r\n#Article: %1: y").arg(Gone)).ParentEl, 0);
    EXPECT_EQ(Parse(0, QStringLiteral("#Element: %1: x\r\n#Article: %1: y").arg(Gone)).ArticleEl, 0);
}

// Plain mail carries no anchors: elements appear as # and a number, and the subject is labelled
// #Subject instead of #Title. The fixed date in the expected text holds only while the fixture's
// time stands at that moment.
TEST_F(ElementBlocks, PlainMailNamesTheCollection)
{
    Main.Build = QStringLiteral("Quorvalen 1 (Build 1.0)");
    TReference ref;
    ref.Subject = QStringLiteral("Tides");
    ref.ElementNo = Extract;
    ref.ParentEl = Extract;
    ref.ArticleEl = Article;
    EXPECT_EQ(BuildReferenceHTML(ref, rmPlainMail),
              QStringLiteral("\r\n%1\r\n#Subject: Tides\r\n#Element: #%2 of test.Kno\r\n#Article: #%3: Astronomy\r\n"
                             "#Collection: test [Element=%2]\r\n"
                             "#Generated: Monday, March 1, 2021, 10:00:00 AM\r\n"
                             "#Software: Quorvalen 1 (Build 1.0)")
                  .arg(QString(50, u'='))
                  .arg(Extract)
                  .arg(Article));
}

TEST_F(ElementBlocks, ParsingUsesTheShownElementAndTheSecondText)
{
    // The element shown in the element window brings its root article.
    Doubles.ElementWindow.Element = Extract;
    TReference ref = Parse(Extract, QStringLiteral("#Title: Tides"));
    EXPECT_EQ(ref.ElementNo, Extract);
    // The text has no #Article line, so this number comes from the root article that SetUp stored
    // for Extract. With the window showing no element, the same text leaves it 0.
    EXPECT_EQ(ref.ArticleEl, Article);
    Doubles.ElementWindow.Element = 0;
    EXPECT_EQ(Parse(Extract, QStringLiteral("#Title: Tides")).ArticleEl, 0);
    // A field missing from the text is looked up in the text member.
    const int holder = Add();
    // Offers one field the first text lacks and one it already has. The link is taken, but the
    // title is not, so the first text keeps precedence.
    Db->SetTitle(holder, QStringLiteral("#Link: http://second.org/<br>#Title: Not taken"));
    const int member = Db->GetTitleItem(holder);
    ASSERT_GT(member, 0);
    ref = Parse(0, QStringLiteral("#Title: Tides"), member);
    EXPECT_EQ(ref.Subject, "Tides");
    EXPECT_EQ(ref.Link, "http://second.org/");
    // Without a subject the name comes from the article's title.
    ref.Subject.clear();
    ref.ArticleEl = Article;
    EXPECT_EQ(ReferenceName(ref), "Astronomy");
    CheckInvariants();
}

} // namespace
