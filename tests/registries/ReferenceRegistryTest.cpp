// The reference registry of a collection: records of text positions, the
// users of members and their texts, a member's text and HTML, and adding,
// matching, merging and changing references.
#include "database/CollectionFixture.h"

#include "core/Services.h"
#include "platform/ByteOrder.h"
#include "registries/references/ReferenceRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QFile>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The base of each test below. The helpers take a member number by value and hand the registry a
// local copy, because its methods take the position as a variable they may set; the number a test
// holds therefore stays as it was.
class ReferenceRegistry : public CollectionFixture {
protected:
    // A failed assertion here keeps the test body from running, so no test works on a missing
    // collection.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Two of the tests switch BatchMode on. TearDown runs even when an ASSERT leaves the body
    // early, so the mode can't leak into the next test.
    void TearDown() override { BatchMode = false; }
    TReferenceRegistry &References() { return *Db->ReferenceRegistryExt(); }
    TRegistry &Texts() { return *Db->TextRegistry; }
    QString DatFile() { return Db->GetRegistryPath() + QStringLiteral("/reference.dat"); }
    int AddTopic() { return Db->AddNewElement(-1, 1, dmOnNode, etTopic); }
    TReferenceRecord Record(int member)
    {
        int position = member;
        return References().GetReferenceRecord(position);
    }
    TReference Read(int member)
    {
        int position = member;
        return References().GetReferences(position);
    }
    // Collects the users into a list in the order the registry gives them. Comparisons with a list
    // such as {a, b} therefore check the order as well as the content.
    static QList<int> UsersOf(TRegistry &registry, int member)
    {
        TQueue users(QString(), InMemory);
        registry.GetFullUserList(member, users);
        QList<int> list;
        // Queue items count from 1, so the last one is at Size itself.
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return list;
    }
    QString Name(int member)
    {
        int position = member;
        return References().GetName(position);
    }
    // Gives 0 for a text that isn't registered, so one comparison can check both a text's number
    // and its absence.
    int TextOf(const QString &text)
    {
        int position = 0;
        return Texts().FindPosition(text, position) ? position : 0;
    }
    // The common starting reference: four fields filled, the rest at their defaults. Tests copy it
    // and vary a field or two, so a difference in the result comes from those fields.
    static TReference Moon()
    {
        return {.Author = QStringLiteral("J. Smith"), .Subject = QStringLiteral("Moon"),
                .Date = QStringLiteral("2001"), .Source = QStringLiteral("Nature")};
    }
};

// ---- Records and their file ----

TEST_F(ReferenceRegistry, RecordsHaveTheirFixedLayout)
{
    // Eight different values, so that two fields written in each other's place would show.
    const TReferenceRecord r{1, 2, 3, 4, 5, 6, 7, 8};
    const QByteArray bytes = WriteReferenceRecordBytes(r);
    ASSERT_EQ(bytes.size(), ReferenceRecordSize);
    // Field i is a 4-byte little-endian number at byte 4 * i: the third field, for example, starts
    // at byte 8 and holds 3.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 4 * i), i + 1);
    EXPECT_EQ(ReadReferenceRecordBytes(bytes), r);
}

TEST_F(ReferenceRegistry, AFarRecordIsReachedThroughEmptyRecords)
{
    const TReferenceRecord first{0, 1, 0, 0, 0, 0, 0, 0}, second{0, 2, 0, 0, 0, 0, 0, 0};
    // Five members exist before the records are written. The size check below shows that adding
    // them doesn't lengthen the record file: after two writes it holds exactly two records.
    for (const char *name : {"a", "b", "c", "d", "e"})
        References().AddMember(QString::fromLatin1(name));
    References().WriteReferenceRecord(1, first);
    References().WriteReferenceRecord(2, second);
    ASSERT_EQ(QFileInfo(DatFile()).size(), 2 * ReferenceRecordSize);
    const TReferenceRecord fifth{9, 3, 4, 5, 6, 7, 8, 9};
    // Record n starts at (n - 1) * ReferenceRecordSize, so record 5 lies two records beyond the
    // end of the file. The gap, records 3 and 4, has to be filled with zeros, and records 1 and 2
    // must stay untouched.
    References().WriteReferenceRecord(5, fifth);
    const QByteArray bytes = FileBytes(DatFile());
    ASSERT_EQ(bytes.size(), 5 * ReferenceRecordSize);
    EXPECT_EQ(bytes.left(ReferenceRecordSize), WriteReferenceRecordBytes(first));
    EXPECT_EQ(bytes.mid(ReferenceRecordSize, ReferenceRecordSize), WriteReferenceRecordBytes(second));
    EXPECT_EQ(bytes.mid(2 * ReferenceRecordSize, 2 * ReferenceRecordSize), QByteArray(2 * ReferenceRecordSize, '\0'));
    EXPECT_EQ(Record(5), fifth);
}

TEST_F(ReferenceRegistry, AMissingRecordFileIsMadeAnewAndNoElementKeepsItsReference)
{
    const int a = AddTopic(), b = AddTopic();
    const int member = References().AddReference(a, Moon());
    // Two users of one member, so that the check covers the clearing of every element that has the
    // reference and not just the one it was added with.
    Db->SetReferenceNo(b, member);
    ASSERT_EQ(Db->GetReferenceNo(a), member);
    ASSERT_TRUE(QFile::remove(DatFile()));
    bool shut = false;
    // Opening the files is what notices the missing one: it makes the file again and takes the
    // reference from the elements. The member then reads as an empty record.
    References().OpenRegistryFiles(shut);
    References().CloseRegistryFiles(shut);
    EXPECT_TRUE(QFileInfo(DatFile()).isFile());
    EXPECT_EQ(Db->GetReferenceNo(a), 0);
    EXPECT_EQ(Db->GetReferenceNo(b), 0);
    EXPECT_EQ(Record(member), TReferenceRecord());
}

// A record holds numbers of members of the text registry, not the texts. Equal fields of two
// references thus share one text, whose users are the elements that have the references.
TEST_F(ReferenceRegistry, FieldsAreSharedTextsThatTheUsersUse)
{
    const int a = AddTopic(), b = AddTopic();
    const int moon = References().AddReference(a, Moon());
    TReference sun = Moon();
    sun.Subject = QStringLiteral("Sun");
    sun.Date = QStringLiteral("2002");
    const int other = References().AddReference(b, sun);
    ASSERT_NE(moon, other);
    // Both records are copied now, because the deletion below empties the second and its text
    // numbers are still needed for comparison.
    const TReferenceRecord first = Record(moon), second = Record(other);
    EXPECT_EQ(first.Author, second.Author);
    EXPECT_EQ(first.Source, second.Source);
    EXPECT_EQ(first.Author, TextOf(QStringLiteral("J. Smith")));
    EXPECT_EQ(UsersOf(Texts(), first.Author), (QList<int>{a, b}));
    // The Subject of a reference is stored in the Title field of its record.
    EXPECT_EQ(UsersOf(Texts(), first.Title), QList<int>{a});
    // Deleting a member leaves its texts.
    ASSERT_TRUE(References().DeleteMember(other, false));
    EXPECT_EQ(Record(other), TReferenceRecord());
    EXPECT_EQ(TextOf(QStringLiteral("J. Smith")), first.Author);
    EXPECT_EQ(TextOf(QStringLiteral("Sun")), second.Title);
    // The last user of a member lets go of its texts too.
    Db->SetReferenceNo(a, 0);
    // Here the member goes because its user count falls to zero, and its title text goes with it.
    // DeleteMember above cleared the record but left the text "Sun" findable.
    EXPECT_TRUE(References().IsDeleted(moon));
    EXPECT_EQ(TextOf(QStringLiteral("Moon")), 0);
    CheckInvariants();
}

TEST_F(ReferenceRegistry, AFieldNamingAGoneTextIsResetOnce)
{
    // Element 0 adds the member without a user, so the first user can be given to it after the
    // text is gone.
    const int member = References().AddReference(0, {.Subject = QStringLiteral("Moon"),
                                                     .Comment = QStringLiteral("Seen at dawn")});
    const int comment = Record(member).Comment;
    ASSERT_GT(comment, 0);
    // Deletes the text directly in the text registry, so the record still holds the number of a
    // member that no longer exists.
    ASSERT_TRUE(Texts().DeleteMember(comment, false));
    const int element = AddTopic();
    // Messages may already have been shown, so the count starts from here.
    const int shown = Messages.Shown();
    int position = member;
    // Adding a user walks the record's texts to add the user to them as well, and this is where
    // the dead comment number is found.
    References().AddPositionUser(position, element);
    int resets = 0;
    for (int i = shown; i < Messages.Shown(); ++i)
        resets += Messages.Texts[i].startsWith(QStringLiteral("Resetting unused reference fields\r\n   ")
                                               + References().MemberStr(member) + QStringLiteral("\r\n   ")
                                               + Db->ElementDescription(element));
    // One message for the one dead field. The field becomes 0, while the element still becomes a
    // user of the member and of its remaining title.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Record(member).Comment, 0);
    EXPECT_EQ(UsersOf(References(), member), QList<int>{element});
    EXPECT_EQ(UsersOf(Texts(), Record(member).Title), QList<int>{element});
}

TEST_F(ReferenceRegistry, TheArticleOfATextReferenceIsALiveElement)
{
    const int article = AddTopic();
    TReference reference = Moon();
    reference.ArticleEl = article;
    int member = References().AddReference(0, reference);
    EXPECT_EQ(Read(member).ArticleEl, article);
    ASSERT_TRUE(Db->DeleteNode(article));
    // The 0 comes from reading and not from the record: once the format is 1, the same record
    // gives the old article number again. For a text reference, a number that names no live
    // element is hidden.
    EXPECT_EQ(Read(member).ArticleEl, 0);
    References().SetFormat(member, 1);
    const TReference image = Read(member);
    EXPECT_EQ(image.ArticleEl, article);
    EXPECT_EQ(image.RefFormat, 1);
}

// ---- Text and HTML ----

TEST_F(ReferenceRegistry, AMemberShowsAsAReferenceBlock)
{
    // The expected string pins the whole block, so a change to its tags or to its spacing fails
    // here.
    int member = References().AddReference(0, {.Subject = QStringLiteral("Moon")});
    EXPECT_EQ(References().GetReferenceHTML(member),
              QStringLiteral("<br><br><hr Quorvalen><QuorvalenReference><H5 dir=ltr align=left><Font size=\"1\" "
                             "style=\"color: transparent\">#Quorvalen Reference:</font><br><FONT class=reference>"
                             "#Title: Moon</FONT></QuorvalenReference>"));

    // The plain text separates fields with a carriage return and line feed, the HTML with a line
    // break tag, and there the link also becomes an anchor.
    int linked = References().AddReference(
        0, {.Subject = QStringLiteral("Sun"), .Link = QStringLiteral("https://example.org/sun")});
    EXPECT_EQ(References().GetReferenceText(linked), QStringLiteral("#Title: Sun\r\n#Link: https://example.org/sun"));
    EXPECT_TRUE(References().GetReferenceHTML(linked).contains(
        QStringLiteral("#Title: Sun<br>#Link: <a href=\"https://example.org/sun\">https://example.org/sun</a>")));

    ASSERT_TRUE(References().DeleteMember(member, false));
    // A deleted member still gives a readable block with an error comment, whereas number 0,
    // meaning no reference, gives an empty string.
    EXPECT_EQ(References().GetReferenceText(member), QStringLiteral("#Comment: Error: deleted reference"));
    int none = 0;
    EXPECT_EQ(References().GetReferenceHTML(none), QString());
    EXPECT_EQ(none, 0);
}

// ---- Adding ----

TEST_F(ReferenceRegistry, TheSameReferenceTwiceIsOneMemberWithBothUsers)
{
    const int a = AddTopic(), b = AddTopic();
    const int first = References().AddReference(a, Moon());
    EXPECT_EQ(References().AddReference(b, Moon()), first);
    EXPECT_EQ(References().RegistrySize[0], 1);
    EXPECT_EQ(UsersOf(References(), first), (QList<int>{a, b}));
    EXPECT_EQ(Db->GetReferenceNo(b), first);
    CheckInvariants();
}

TEST_F(ReferenceRegistry, ANamesakeLackingADateTakesIt)
{
    const int a = AddTopic(), b = AddTopic();
    TReference undated = Moon();
    // An empty field doesn't count as a difference when references are matched. The second
    // reference agrees in author, title and source, so it fills the missing date of the stored
    // member instead of making a new one.
    undated.Date.clear();
    const int stored = References().AddReference(a, undated);
    EXPECT_EQ(References().AddReference(b, Moon()), stored);
    EXPECT_EQ(Read(stored).Date, QStringLiteral("2001"));
    // The users of the member use the text it gained.
    EXPECT_EQ(UsersOf(Texts(), Record(stored).Date), (QList<int>{a, b}));
    CheckInvariants();
}

TEST_F(ReferenceRegistry, ANamesakeByAnotherAuthorIsAnotherMember)
{
    const int first = References().AddReference(0, Moon());
    TReference other = Moon();
    other.Author = QStringLiteral("A. Jones");
    const int second = References().AddReference(0, other);
    EXPECT_NE(second, first);
    EXPECT_EQ(Name(first), QStringLiteral("Moon"));
    // Member names must differ, so the second gets "Moon" plus one more character, five in all.
    EXPECT_TRUE(Name(second).startsWith(QStringLiteral("Moon")) && Name(second).size() == 5)
        << Name(second).toStdString();
    // Adding either again finds it among the members named alike.
    EXPECT_EQ(References().AddReference(0, other), second);
    EXPECT_EQ(References().RegistrySize[0], 2);
}

// The prefix is removed as often as it is repeated, here twice, but just for the name; the title
// text keeps it in full.
TEST_F(ReferenceRegistry, TheSelectedPortionPrefixIsNoPartOfTheName)
{
    const int member = References().AddReference(
        0, {.Subject = QStringLiteral("Selected portion of: Selected portion of: Maths")});
    EXPECT_EQ(Name(member), QStringLiteral("Maths"));
    EXPECT_EQ(Read(member).Subject, QStringLiteral("Selected portion of: Selected portion of: Maths"));
}

// Question, answer and article don't count as content. With nothing else filled in, no member is
// made, the result is 0 and the element stays without a reference.
TEST_F(ReferenceRegistry, AReferenceWithoutContentIsNotStored)
{
    const int element = AddTopic();
    TReference empty;
    empty.Q = QStringLiteral("question");
    empty.A = QStringLiteral("answer");
    empty.ArticleEl = element;
    EXPECT_EQ(References().AddReference(element, empty), 0);
    EXPECT_EQ(References().RegistrySize[0], 0);
    EXPECT_EQ(Db->GetReferenceNo(element), 0);
}

// ---- Merging ----

TEST_F(ReferenceRegistry, MergingGivesTheMemberItWrote)
{
    const int a = References().AddReference(0, Moon());
    TReference other = Moon();
    other.Author = QStringLiteral("A. Jones");
    other.Link = QStringLiteral("https://example.org/moon");
    other.Date.clear();
    const int b = References().AddReference(0, other);
    // With 0 on one side, or the same member on both, there is nothing to merge, and the existing
    // member is given back.
    EXPECT_EQ(References().MergeReferences(a, 0), a);
    EXPECT_EQ(References().MergeReferences(0, b), b);
    EXPECT_EQ(References().MergeReferences(a, a), a);

    const int members = References().RegistrySize[0];
    const int merged = References().MergeReferences(a, b);
    EXPECT_NE(merged, a);
    EXPECT_NE(merged, b);
    EXPECT_EQ(References().RegistrySize[0], members + 1);
    // Fields of the second member win where they are filled, and the first supplies the rest. So
    // the author and link come from b, the date 2001 from a because b has none, and the title and
    // source are the same in both.
    TReference expected = Moon();
    expected.Author = other.Author;
    expected.Link = other.Link;
    EXPECT_EQ(Read(merged), expected);
    // Merging again finds that member: no member without end.
    EXPECT_EQ(References().MergeReferences(a, b), merged);
    EXPECT_EQ(References().RegistrySize[0], members + 1);
    // The first member itself is unchanged.
    EXPECT_EQ(Read(a), Moon());
}

// ---- Changing the reference of an element ----

struct ChangeCase {
    // One row per way of changing a reference. The title expected for the other user is checked
    // just when users is 2, so a row with one user leaves it empty.
    const char *name;
    int users;
    bool batch;
    const char *key; // the alternative chosen (none: no question)
    const char *titleOfElement;
    const char *titleOfOther; // the other user's title afterwards
    bool ownMember;           // the element has a member of its own afterwards
};

class ReferenceChanges : public ReferenceRegistry, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ReferenceChanges, TheUsersOfTheMemberDecide)
{
    const ChangeCase c = GetParam();
    // Both elements are made in every case, but the second becomes a user of the member just in
    // the cases with two users.
    const int element = AddTopic(), other = AddTopic();
    const int member = References().AddReference(element, {.Subject = QStringLiteral("Moon")});
    if (c.users == 2)
        Db->SetReferenceNo(other, member);
    BatchMode = c.batch;
    // The order must match the numbering of the dialog's radio buttons: "C" has index 2 and so
    // picks Choice3.
    const QStringList keys{"L", "G", "C", "Q"};
    // The answer is set up before the call, since the question appears while
    // ModifyElementReference is still running.
    ScriptedAnswerer answers;
    if (c.key)
        answers.Then(
            [&](QDialog *d) {
                const int n = keys.indexOf(QString::fromLatin1(c.key)) + 1;
                d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n))->setChecked(true);
            },
            QStringLiteral("OK"));
    int number = member;
    // True in each case, even the cancelled one where both titles stay "Moon", so the result
    // doesn't tell whether anything was written.
    EXPECT_TRUE(References().ModifyElementReference(number, element, {.Subject = QStringLiteral("Sun")}));
    EXPECT_EQ(answers.Shown(), c.key ? 1 : 0);
    EXPECT_EQ(Read(Db->GetReferenceNo(element)).Subject, QString::fromLatin1(c.titleOfElement));
    if (c.users == 2) {
        EXPECT_EQ(Read(Db->GetReferenceNo(other)).Subject, QString::fromLatin1(c.titleOfOther));
        EXPECT_EQ(Db->GetReferenceNo(other), member);
    }
    // Compares with the original number. A sole user has its member changed in place and keeps the
    // number; choosing this element only, or a batch command, moves the element to another member.
    EXPECT_EQ(Db->GetReferenceNo(element) != member, c.ownMember);
    // The number passed in is updated to the member the element ends up with, so callers can go on
    // using it.
    EXPECT_EQ(number, Db->GetReferenceNo(element));
    CheckInvariants();
}

// A sole user raises no question, and neither does batch mode, which acts as if "this element
// only" had been chosen. The lambda turns each row's name into the test's name, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ReferenceRegistry, ReferenceChanges,
    ::testing::Values(ChangeCase{"OnlyUser", 1, false, nullptr, "Sun", "", false},
                      ChangeCase{"ThisElementOnly", 2, false, "L", "Sun", "Moon", true},
                      ChangeCase{"AllUsers", 2, false, "G", "Sun", "Sun", false},
                      ChangeCase{"Combined", 2, false, "C", "Sun (Moon)", "Sun (Moon)", false},
                      ChangeCase{"Cancelled", 2, false, "Q", "Moon", "Moon", false},
                      ChangeCase{"BatchCommand", 2, true, nullptr, "Sun", "Moon", true}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

TEST_F(ReferenceRegistry, AnUnchangedReferenceAsksNothing)
{
    const int element = AddTopic();
    const int member = References().AddReference(element, Moon());
    int number = member;
    // No answer is scripted because no question is expected. False here means that the new
    // reference equals the stored one.
    EXPECT_FALSE(References().ModifyElementReference(number, element, Moon()));
    EXPECT_EQ(number, member);
}

TEST_F(ReferenceRegistry, UpdatingGivesTheElementAndItsParentTheReference)
{
    const int parent = AddTopic();
    const int element = Db->AddNewElement(-1, parent, dmOnNode, etTopic);
    TReference reference = Moon();
    reference.ParentEl = parent;
    // Lowered first, so that finding it raised afterwards proves the update raised it.
    ReferencesChanged = false;
    EXPECT_TRUE(References().UpdateTheReference(element, reference));
    EXPECT_TRUE(ReferencesChanged);
    const int member = Db->GetReferenceNo(element);
    ASSERT_GT(member, 0);
    EXPECT_EQ(Db->GetReferenceNo(parent), member);
    // A changed block for the element: it shares its member with the parent,
    // and a batch command gives the element a member of its own.
    BatchMode = true;
    // The element moves to a member dated 2009 while the parent keeps the one dated 2001.
    EXPECT_TRUE(References().UpdateReferenceText(element, QStringLiteral("#Title: Moon\r\n#Date: 2009")));
    EXPECT_EQ(Read(Db->GetReferenceNo(element)).Date, QStringLiteral("2009"));
    EXPECT_EQ(Read(Db->GetReferenceNo(parent)).Date, QStringLiteral("2001"));
    // An empty reference is refused.
    EXPECT_FALSE(References().UpdateTheReference(element, TReference()));
    // TearDown resets just BatchMode, so this flag is lowered here.
    ReferencesChanged = false;
    CheckInvariants();
}

TEST_F(ReferenceRegistry, AnImageReferenceAndItsImagePointAtEachOther)
{
    const int a = AddTopic(), b = AddTopic();
    const int image = Db->ImageRegistry->AddMemberWithUser(QStringLiteral("moon.jpg"), a);
    int at = image;
    // The image has two users before its reference exists. AddImageReference is given no element:
    // the reference and its title text take their users, a and b, from the image.
    Db->ImageRegistry->AddPositionUser(at, b);
    TReference reference = Moon();
    reference.ImagePosit = image;
    const int member = References().AddImageReference(reference);
    ASSERT_GT(member, 0);
    int position = member;
    EXPECT_EQ(References().GetFormat(position), 1);
    // The link runs both ways through the slot data: the reference's slot holds the image number
    // and the image's slot holds the reference number. Both have to be kept in step.
    EXPECT_EQ(References().GetSlotData(member), image);
    EXPECT_EQ(Db->ImageRegistry->GetSlotData(image), member);
    position = member;
    EXPECT_EQ(References().GetImage(position), image);
    EXPECT_EQ(UsersOf(References(), member), (QList<int>{a, b}));
    EXPECT_EQ(UsersOf(Texts(), Record(member).Title), (QList<int>{a, b}));
    // Its block is the image layout.
    EXPECT_TRUE(References().GetReferenceText(member).startsWith(QStringLiteral("#Image: Moon")));
}

} // namespace
