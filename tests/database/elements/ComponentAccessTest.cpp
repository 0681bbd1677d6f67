/*
 * Checks how a collection stores and changes the components of its elements: question and answer
 * texts, comments, template layouts, imported items, media and the links in imported HTML files.
 * The tests change a new collection through Db, then read the data back and compare it with the
 * element record, whose ComponentPtr and MaxComponentSize describe the stored data. They also ask
 * the registries whether an element is still registered as a user of a text, since replacing,
 * copying and deleting must keep those uses in step. Import maps and patterns are globals outside
 * the collection, so they have to be reset after a test.
 */
#include "core/numeric/NumberMap.h"
#include "database/CollectionFixture.h"

#include "components/ComponentData.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/TextFiles.h"
#include "database/ImportPatterns.h"
#include "database/ImportSettings.h"
#include "database/elements/InternalLinks.h"
#include "platform/AnsiCodec.h"
#include "registries/Concept.h"
#include "registries/Registry.h"
#include "registries/filespace/SlotPaths.h"
#include "registries/media/ImportSources.h"
#include "support/ComponentBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ComponentAccess : public CollectionFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use Db without
    // checking it first.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Gives a fresh copy of the element's record. A change to the copy reaches the collection only
    // through SetItemInfo, and a copy taken earlier does not show later changes.
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    int Add(TElementType type = etItem) { return Db->AddNewElement(-1, 1, dmOnNode, type); }
    // Position of text in the text registry, with 0 standing for a text that is not there.
    int TextMember(const QString &text)
    {
        int position = 0;
        return Db->TextRegistry->FindPosition(text, position) ? position : 0;
    }
    // False both when the text is missing from the registry and when it is there but not
    // registered for this element. Checks that a use has gone therefore pass in either case.
    bool UsesText(int element, const QString &text)
    {
        const int position = TextMember(text);
        return position > 0 && Db->TextRegistry->IsRegistered(position, element, false);
    }
    // Stores a layout of three components (a question, an answer and a
    // picture) as template data; its position in the store (-1 on failure).
    int32_t StorePictureItemLayout()
    {
        // The web item template gives the question and the answer as components 1 and 2, so the
        // image added next is component 3. The tests that use this layout rely on that order.
        TComponentData layout(Db.get());
        layout.SetWebItemTemplate();
        layout.AddComponentExt(ctImage, 0.5, ctTile);
        // The save needs slot as an argument, but only the offset matters to the callers.
        uint16_t slot = 0;
        int32_t offset = -1;
        return layout.SaveComponentData(0, QString(), offset, slot) ? offset : -1;
    }
    // Resets the import globals. The maps belong to the test that allocated them with new; setting
    // the pointers to null keeps the next test from using or deleting freed maps. Deleting a null
    // pointer does nothing, so tests without maps can run this too.
    void Cleanup()
    {
        delete ImportedElementMap;
        ImportedElementMap = nullptr;
        delete ImportedSlotMap;
        ImportedSlotMap = nullptr;
        TextImportPatterns = TTextImportPatterns();
    }
    // Runs even when a fatal assertion has ended the test early, so the globals never leak into
    // the next test.
    void TearDown() override { Cleanup(); }
};

TEST_F(ComponentAccess, QuestionAndAnswerAreReadAndChangedThroughTheCollection)
{
    const int e = Add();
    // The strings start non-empty so that the checks below prove that GetQA clears them for an
    // element without components.
    QString q = QStringLiteral("x"), a = QStringLiteral("y");
    Db->GetQA(e, q, a);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(Db->HasComponents(e));

    Db->_SetQA(e, QStringLiteral("Capital of France?"), QStringLiteral("Paris"));
    Db->GetQA(e, q, a);
    EXPECT_EQ(q, QStringLiteral("Capital of France?"));
    EXPECT_EQ(a, QStringLiteral("Paris"));
    EXPECT_TRUE(Db->HasComponents(e));
    EXPECT_GE(Db->GetComponentPtr(e), 0);
    EXPECT_TRUE(UsesText(e, QStringLiteral("Paris")));

    // Setting texts a second time must register the new ones for the element and give up the uses
    // of both old ones.
    Db->_SetQA(e, QStringLiteral("Capital of Italy?"), QStringLiteral("Rome"));
    Db->GetQA(e, q, a);
    EXPECT_EQ(q, QStringLiteral("Capital of Italy?"));
    EXPECT_EQ(a, QStringLiteral("Rome"));
    EXPECT_TRUE(UsesText(e, QStringLiteral("Rome")));
    EXPECT_FALSE(UsesText(e, QStringLiteral("Paris")));
    EXPECT_FALSE(UsesText(e, QStringLiteral("Capital of France?")));
    // The size counts UTF-8 bytes of question and answer with nothing between them: 17 + 4 = 21.
    EXPECT_EQ(Db->GetElementTextSize(e), QStringLiteral("Capital of Italy?Rome").toUtf8().size());
    CheckInvariants();
}

TEST_F(ComponentAccess, TextsOfADeletedElementAreRefused)
{
    const int e = Add();
    ASSERT_TRUE(Db->DeleteNode(e));
    Db->_SetQA(e, QStringLiteral("Q"), QStringLiteral("A"));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot set texts in a deleted element")));
    EXPECT_EQ(Db->GetComponentPtr(e), -1);
    // Emptied so that Last() below can only be the message of the next call. Element number 0 is
    // reported and gives -1.
    Messages.Texts.clear();
    EXPECT_EQ(Db->GetComponentPtr(0), -1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("ElementNo=0 at GetComponentPtr"));
}

TEST_F(ComponentAccess, ComponentsCountFromFiftyOneBytes)
{
    const int e = Add();
    // Tests both sides of the limit. Only the size field of the record changes between passes and
    // no components are stored, so the answer has to follow that field: 50 gives false, 51 true, 0
    // false again.
    for (const auto &[size, expected] : {std::pair{50, false}, std::pair{51, true}, std::pair{0, false}}) {
        TItemInfo record = Record(e);
        record.MaxComponentSize = uint16_t(size);
        Db->SetItemInfo(e, record);
        EXPECT_EQ(Db->HasComponents(e), expected) << size;
        EXPECT_EQ(Db->GetMaxComponentSize(e), size);
    }
}

TEST_F(ComponentAccess, DeletingComponentsClearsThePointerAndTheUses)
{
    // Deleting from an element that has no components must leave the same empty state, pointer -1
    // and size 0, as a real deletion does.
    const int bare = Add();
    Db->DeleteComponents(bare);
    EXPECT_EQ(Record(bare).ComponentPtr, -1);
    EXPECT_EQ(Record(bare).MaxComponentSize, 0);

    const int e = Add();
    Db->_SetQA(e, QStringLiteral("Q1"), QStringLiteral("A1"));
    ASSERT_TRUE(UsesText(e, QStringLiteral("A1")));
    Db->DeleteComponents(e);
    EXPECT_EQ(Record(e).ComponentPtr, -1);
    EXPECT_EQ(Record(e).MaxComponentSize, 0);
    EXPECT_FALSE(UsesText(e, QStringLiteral("A1")));
    EXPECT_FALSE(UsesText(e, QStringLiteral("Q1")));
    CheckInvariants();
}

TEST_F(ComponentAccess, WithoutTemplateTheMergedDataIsTheElementsOwn)
{
    const int e = Add();
    Db->_SetQA(e, QStringLiteral("Q"), QStringLiteral("A"));
    // Template 0 means none. Both values must take the same path, where the element's own data is
    // the whole result.
    for (int templ : {0, 40}) {
        TItemInfo record = Record(e);
        record.Template = templ; // 40 names no member: a deleted template
        Db->SetItemInfo(e, record);
        // After the merge s holds the element's own data, t the template's and m the combination.
        // Here t stays empty and m equals s, yet m belongs to the element and is not marked as
        // modified.
        TComponentData s(Db.get()), t(Db.get()), m(Db.get());
        Db->MergeComponentData(e, s, t, m);
        ASSERT_EQ(s.DComponentNo(), 2);
        EXPECT_EQ(StoredComponents(m), StoredComponents(s));
        EXPECT_EQ(m.ParentElement(), e);
        EXPECT_FALSE(m.Modified());
        EXPECT_EQ(t.DComponentNo(), 0);
    }
}

TEST_F(ComponentAccess, CopyingAnElementCopiesItsComponentsForTheDestination)
{
    const int source = Add();
    const int dest = Add();
    Db->_SetQA(source, QStringLiteral("Source Q"), QStringLiteral("Source A"));
    // The destination has its own texts beforehand, so the copy must also give up their uses.
    Db->_SetQA(dest, QStringLiteral("Old Q"), QStringLiteral("Old A"));
    Db->CopyElement(source, dest);
    QString q, a;
    Db->GetQA(dest, q, a);
    EXPECT_EQ(q, QStringLiteral("Source Q"));
    EXPECT_EQ(a, QStringLiteral("Source A"));
    EXPECT_TRUE(UsesText(dest, QStringLiteral("Source A")));
    EXPECT_TRUE(UsesText(source, QStringLiteral("Source A")));
    EXPECT_FALSE(UsesText(dest, QStringLiteral("Old A")));
    // The two elements hold separate copies.
    EXPECT_NE(Record(dest).ComponentPtr, Record(source).ComponentPtr);
    // Changing the source afterwards shows that the destination does not read the source's record.
    Db->_SetQA(source, QStringLiteral("Changed Q"), QStringLiteral("Changed A"));
    Db->GetQA(dest, q, a);
    EXPECT_EQ(a, QStringLiteral("Source A"));
    // Deleting an element gives up the uses of its components.
    ASSERT_TRUE(Db->DeleteNode(dest));
    EXPECT_FALSE(UsesText(dest, QStringLiteral("Source A")));
    CheckInvariants();
}

TEST_F(ComponentAccess, CommentsAreAppendedInFront)
{
    const int e = Add();
    Db->AppendComment(e, QStringLiteral("first"));
    int position = Record(e).Comment;
    ASSERT_GT(position, 0);
    EXPECT_EQ(Db->CommentRegistry->GetName(position), QStringLiteral("first"));
    EXPECT_TRUE(Db->CommentRegistry->IsRegistered(position, e, false));

    // "irs" already occurs inside "first", so nothing is added. The search is for a substring, not
    // for a whole word.
    Db->AppendComment(e, QStringLiteral("irs"));
    EXPECT_EQ(Db->CommentRegistry->GetName(position), QStringLiteral("first"));

    // A new text goes in front of the old one with a blank line between them. The element keeps
    // its comment member; only the member's text changes.
    Db->AppendComment(e, QStringLiteral("second"));
    EXPECT_EQ(Record(e).Comment, position);
    EXPECT_TRUE(Db->CommentRegistry->GetName(position).startsWith(QStringLiteral("second\r\n\r\nfirst")));

    Messages.Texts.clear();
    // A comment this long brings up a message that quotes the old text, but the new text is still
    // stored with all its 20000 characters in front.
    const QString longText(20000, u'x');
    Db->AppendComment(e, longText);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Comment too long:\r\n   Old: second")));
    EXPECT_TRUE(Db->CommentRegistry->GetName(position).startsWith(longText));
}

TEST_F(ComponentAccess, AnImportedMultipleChoiceItemHasOneCorrectAnswer)
{
    // Each seed puts the random generator in another state. The checks below accept the answers in
    // any order, as long as exactly one is correct.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        RandSeed(seed);
        TImportData data;
        // The spaces around the question, and around "Mars" below, must be gone from the stored
        // texts.
        data.Q = QStringLiteral("  Largest planet? ");
        // The answer at index 0 is the correct one. The empty entries between the others are
        // skipped, so one question and three answers make 4 components.
        data.A[0] = QStringLiteral("Jupiter");
        data.A[2] = QStringLiteral(" Mars ");
        data.A[5] = QStringLiteral("Venus");
        TConcept target;
        target.Hook = 1;
        target.Posit = -1;
        const int e = Db->AddItemTexts(target, data);
        ASSERT_GT(e, 0);
        EXPECT_TRUE(Db->Pending->InQueue(e));
        TComponentData d(Db.get());
        ASSERT_TRUE(d.Load(e));
        ASSERT_EQ(d.DComponentNo(), 4);
        EXPECT_EQ(d.GetText(1), QStringLiteral("Largest planet?"));
        int correct = 0;
        QStringList answers;
        for (int c = 2; c <= 4; ++c) {
            EXPECT_TRUE(IsTextComponent(d.GetType(c)));
            answers << d.GetText(c);
            if (d.GetMCT(c) == mctCorrect) {
                ++correct;
                EXPECT_EQ(d.GetText(c), QStringLiteral("Jupiter"));
            } else {
                EXPECT_EQ(d.GetMCT(c), mctWrong);
            }
        }
        EXPECT_EQ(correct, 1);
        // Sorting makes the comparison independent of the order in which the answers were stored.
        answers.sort();
        EXPECT_EQ(answers, (QStringList{QStringLiteral("Jupiter"), QStringLiteral("Mars"), QStringLiteral("Venus")}));
        EXPECT_EQ(Db->ElementTitle(e), QStringLiteral("Largest planet?"));
        EXPECT_TRUE(UsesText(e, QStringLiteral("Mars")));
    }
    CheckInvariants();
}

TEST_F(ComponentAccess, AnImportedItemIsTitledByItsTitleOrItsQuestion)
{
    TImportData data;
    data.T = QStringLiteral("Geography");
    data.Q = QStringLiteral("Capital of Spain?");
    data.A[0] = QStringLiteral("Madrid");
    TConcept target;
    target.Hook = 1;
    const int titled = Db->AddItemTexts(target, data);
    // The same data is imported again without a title, so the question has to serve as the title.
    data.T.clear();
    const int untitled = Db->AddItemTexts(target, data);
    EXPECT_EQ(Db->ElementTitle(titled), QStringLiteral("Geography"));
    EXPECT_EQ(Db->ElementTitle(untitled), QStringLiteral("Capital of Spain?"));
    QString q, a;
    Db->GetQA(untitled, q, a);
    EXPECT_EQ(q, QStringLiteral("Capital of Spain?"));
    EXPECT_EQ(a, QStringLiteral("Madrid"));
    CheckInvariants();
}

TEST_F(ComponentAccess, MediaAreAddedOnceToAnElement)
{
    const int e = Add();
    Db->_SetQA(e, QStringLiteral("Q"), QStringLiteral("A"));
    // The files come from the folder of the imported text.
    QTemporaryDir source;
    // Each file holds just its own name as content: the import needs files that exist, not real
    // pictures or sounds.
    for (const char *name : {"cat.jpg", "meow.wav"}) {
        QFile file(source.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    // Nothing below mentions sources again; it is a named object so that it lasts through both
    // updates.
    TImportSources sources({source.path()});
    TImportData data;
    data.I[0] = source.filePath(QStringLiteral("cat.jpg"));
    data.IName[0] = QStringLiteral("Cat");
    data.S[0] = source.filePath(QStringLiteral("meow.wav"));
    data.SName[0] = QStringLiteral("Meow");
    data.SText[0] = QStringLiteral("A cat says meow");
    data.SAns[0] = true;
    Db->UpdateElementMedia(e, data, true, true);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Adding new image at ")));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Adding new sound at ")));
    // Repeating the update with the same data must recognise the media already in the element, so
    // the counts below stay at 1.
    Db->UpdateElementMedia(e, data, true, true);
    TComponentData d(Db.get());
    ASSERT_TRUE(d.Load(e));
    EXPECT_EQ(d.CountTypeComponents(ctImage), 1);
    EXPECT_EQ(d.CountTypeComponents(ctSound), 1);
    const int sound = d.FindFirstTypedCompNo(1, ctSound);
    EXPECT_TRUE(d.IsAnswer(sound));
    EXPECT_EQ(d.GetText(sound), QStringLiteral("A cat says meow"));
    int cat = 0;
    ASSERT_TRUE(Db->ImageRegistry->FindPosition(QStringLiteral("Cat"), cat));
    EXPECT_TRUE(Db->ImageRegistry->IsRegistered(cat, e, false));
    QString q, a;
    Db->GetQA(e, q, a);
    EXPECT_EQ(q, QStringLiteral("Q"));
    CheckInvariants();
}

TEST_F(ComponentAccess, LinksOfImportedHTMLFilesAreRenumbered)
{
    // Maps element numbers in the imported text to numbers in this collection. Link 12 becomes 40,
    // while 13 maps to 0, which turns the whole link into "(unavailable)".
    ImportedElementMap = new TNumberMap;
    ImportedElementMap->Set(12, 40);
    ImportedElementMap->Set(13, 0);
    ImportedSlotMap = new TQueue(QString(), InMemory);
    // File slot 7 becomes 21. Slot 8 has no entry, so its address must vanish from the file while
    // the link's text remains.
    ImportedSlotMap->SetItem(7, 21);
    const int slot = 21;
    const QString file = Db->ElementsPath() + u'/' + SlotToPath(slot) + QStringLiteral(".htm");
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Link text that repeats the number changes along with the address, while "see this" stays.
    // The closing tag in capitals and the backslash in the picture path test that such spellings
    // are matched; a "cid:" address must be left alone.
    const QString html = QStringLiteral(
        "<p><a href=\"QuorvalenElementNo=(12)\">12</a> and <a href=\"QuorvalenElementNo=(13)\">13</a>"
        " and <a href=\"QuorvalenElementNo=(12)\">see this</A>"
        " <a href=\"QuorvalenSlotFile=(7)\">file</a> <a href=\"QuorvalenSlotFile=(8)\">gone</a>"
        " <img src=\"..\\7_files/pic.jpg\"> <img src=\"cid:x_files/y.png\"></p>");
    // The file holds ANSI text, so it is converted on writing and again on reading back.
    ASSERT_TRUE(WriteStringToTextFile(file, StringToAnsi(html)));
    Db->ModifyHTMFile(slot);
    const QString result = AnsiToString(ReadTextFile(file));
    EXPECT_TRUE(result.contains(QStringLiteral("<a href=\"QuorvalenElementNo=(40)\">40</a>"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral(" and (unavailable) and "))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("<a href=\"QuorvalenElementNo=(40)\">see this</a>")));
    EXPECT_TRUE(result.contains(QStringLiteral("<a href=\"QuorvalenSlotFile=(21)\">file</a>")));
    EXPECT_TRUE(result.contains(QStringLiteral(" gone</a>")));
    EXPECT_FALSE(result.contains(QStringLiteral("QuorvalenSlotFile=(8)")));
    // The folder name 7_files follows the slot map to 21, and the path is written relative to the
    // slot of the file that contains it.
    EXPECT_TRUE(result.contains(QStringLiteral("src=\"") + SlotToRelativePath(slot, 21) + QStringLiteral("_files/pic.jpg")))
        << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("src=\"cid:x_files/y.png\"")));
}

TEST_F(ComponentAccess, WithATemplateTheMergedDataTakesTheTemplatesLayout)
{
    const int32_t offset = StorePictureItemLayout();
    ASSERT_GE(offset, 0);
    int index = 0;
    // Gives the index at which the new name belongs, which AddNewMember needs.
    Db->TemplateRegistry->FindIndexExt(QStringLiteral("Picture item"), index);
    const int templ = Db->TemplateRegistry->AddNewMember(index, QStringLiteral("Picture item"), 0);
    // For a template the registry's slot is the offset of its layout in the component store.
    Db->TemplateRegistry->SetSlot(templ, offset);

    const int e = Add();
    TItemInfo record = Record(e);
    record.Template = templ;
    Db->SetItemInfo(e, record);
    // The element's own data holds the texts; the template adds the picture.
    Db->_SetQA(e, QStringLiteral("Bird?"), QStringLiteral("Robin"));
    TComponentData s(Db.get()), t(Db.get()), m(Db.get());
    Db->MergeComponentData(e, s, t, m);
    EXPECT_EQ(s.DComponentNo(), 2);
    EXPECT_EQ(t.DComponentNo(), 3);
    // The two texts fill the first two places of the template's layout, and the picture, which the
    // element lacks, comes from the template.
    ASSERT_EQ(m.DComponentNo(), 3);
    EXPECT_EQ(m.GetText(1), QStringLiteral("Bird?"));
    EXPECT_EQ(m.GetText(2), QStringLiteral("Robin"));
    EXPECT_EQ(m.GetType(3), ctImage);
    EXPECT_EQ(m.ParentElement(), e);
    QString q, a;
    Db->GetQA(e, q, a);
    EXPECT_EQ(a, QStringLiteral("Robin"));

    // A template whose data cannot be read loses its data position.
    Db->TemplateRegistry->SetSlot(templ, 999999);
    // New objects, so that nothing left from the first merge can make the checks pass. With the
    // template unreadable the result falls back to the element's own two components.
    TComponentData s2(Db.get()), t2(Db.get()), m2(Db.get());
    Db->MergeComponentData(e, s2, t2, m2);
    EXPECT_EQ(Db->TemplateRegistry->SlotFromPosition(templ), -1);
    EXPECT_EQ(m2.DComponentNo(), 2);
    CheckInvariants();
}

TEST_F(ComponentAccess, ImportedItemsTakeTheChosenPattern)
{
    const int32_t offset = StorePictureItemLayout();
    ASSERT_GE(offset, 0);
    TextImportPatterns.QAPattern = 1;
    // The offset belongs to this test's collection, so Cleanup has to reset the patterns before
    // another collection imports anything.
    TextImportPatterns.QAPatternData = offset;
    TImportData data;
    data.Q = QStringLiteral("Colour of the sky?");
    data.A[0] = QStringLiteral("Blue");
    const int e = Add();
    Db->ImportElementData(e, data, false);
    TComponentData d(Db.get());
    ASSERT_TRUE(d.Load(e));
    // Question and answer go into the layout's first two places; the picture has no imported
    // counterpart and stays third.
    ASSERT_EQ(d.DComponentNo(), 3);
    EXPECT_EQ(d.GetText(1), QStringLiteral("Colour of the sky?"));
    EXPECT_EQ(d.GetText(2), QStringLiteral("Blue"));
    EXPECT_EQ(d.GetType(3), ctImage);
    EXPECT_TRUE(UsesText(e, QStringLiteral("Blue")));
    CheckInvariants();
}

TEST_F(ComponentAccess, AWrongComponentPointerIsReportedAndCleared)
{
    const int e = Add();
    const int other = Add();
    Db->_SetQA(other, QStringLiteral("Other Q"), QStringLiteral("Other A"));
    TItemInfo record = Record(e);
    record.ComponentPtr = 1 << 20; // past the end of the store
    // 80 lies above the limit of 50, so the element counts as having components although its
    // pointer is wrong.
    record.MaxComponentSize = 80;
    Db->SetItemInfo(e, record);
    QString q, a;
    Db->GetQA(e, q, a);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Wrong component data pointer at element #%1").arg(e)));
    EXPECT_EQ(Record(e).ComponentPtr, -1);

    // Pointing at another element's data gives nothing of it.
    record = Record(e);
    record.ComponentPtr = Record(other).ComponentPtr;
    Db->SetItemInfo(e, record);
    Db->GetQA(e, q, a);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_FALSE(UsesText(e, QStringLiteral("Other A")));
    // Both elements point at the same record here. Saving new texts for one must not write over
    // the record of the other, so each has to read back its own answer.
    Db->_SetQA(e, QStringLiteral("Own Q"), QStringLiteral("Own A"));
    Db->GetQA(other, q, a);
    EXPECT_EQ(a, QStringLiteral("Other A"));
    Db->GetQA(e, q, a);
    EXPECT_EQ(a, QStringLiteral("Own A"));
}

} // namespace
