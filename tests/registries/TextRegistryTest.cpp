// The text registry of an open collection: the RTF store, rich edits, RTF
// import, plain texts, titles, translations and replacements.
#include "registries/text/TextRegistry.h"

#include "core/text/HtmlReplace.h"
#include "core/numeric/Queue.h"
#include "core/rtf/RichEdit.h"
#include "core/rtf/RtfCodec.h"
#include "database/CollectionFixture.h"
#include "platform/IniFile.h"
#include "registries/filespace/Filespace.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// An RTF text of at least 100 bytes: "{\rtf1 " + text + padding + "}".
QByteArray rtf(const QByteArray &text, int size = 0)
{
    QByteArray body = "{\\rtf1\\ansi " + text;
    // The wrapper around the padding takes 8 bytes before the x's and 1 after, and the final brace
    // takes 1 more, hence the 10. For "Alpha" and 150 the body is 17 bytes, so 123 x's give 17 + 8
    // + 123 + 1 + 1 = 150. The result has exactly the asked size only if at least 10 bytes are
    // left to fill; with the default size 0 nothing is added. RTF readers skip an unknown group
    // marked with \*, so the padding never shows up in the plain text.
    if (body.size() + 1 < size)
        body += "{\\*\\pad " + QByteArray(size - body.size() - 10, 'x') + "}";
    return body + "}";
}

// Each test gets a newly created collection and works on its text registry through Texts. The
// helpers write source files into the collection's temp folder and read member records back, so a
// test can compare what the registry reports with the bytes on disk.
class TextRegistry : public CollectionFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use Texts
        // without checking it for null.
        ASSERT_TRUE(CreateCollection());
        Texts = Db->TextRegistryExt();
        ASSERT_NE(Texts, nullptr);
    }
    QString Store() const { return Texts->RTFStoreName(); }
    QString Temp(const QString &name) const { return CollectionFolder() + QStringLiteral("/temp/") + name; }
    // Truncates, so a test can reuse one file name for successive versions of a text. The file
    // object is destroyed on return, which closes the file and flushes its bytes before the
    // registry reads it. The open is checked with EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    QString WriteTemp(const QString &name, const QByteArray &bytes) const
    {
        const QString path = Temp(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Reads the record anew at each call; a record kept in a variable is a snapshot that later
    // registry calls don't update.
    TRegistryMemberRecord Record(int position) { return Texts->ReadRecordAt(position); }
    int Add(const QString &name) { return Texts->AddMember(name); }
    // Valid only while the database stays open: a test that closes and reopens the collection must
    // fetch the pointer again.
    TTextRegistry *Texts = nullptr;
};

} // namespace

TEST_F(TextRegistry, TheStoreOverwritesShorterTextsAndAppendsLongerOnes)
{
    EXPECT_TRUE(Store().endsWith(QStringLiteral("/registry/Text.rtf")));
    EXPECT_TRUE(QFile::exists(Store()));
    // Compared again after the three larger texts, to prove that sizes from 110 bytes up raise no
    // message.
    const int shown = Messages.Shown();
    // All offsets below are relative to this size, so the test does not depend on what a new
    // collection's store already holds.
    const qint64 base = QFileInfo(Store()).size();
    const int a = Add(QStringLiteral("Alpha"));
    const int b = Add(QStringLiteral("Beta"));
    const QByteArray first = rtf("Alpha", 150), second = rtf("Beta", 120);
    Texts->IntegrateRTFFile(a, WriteTemp("a.rtf", first), false);
    Texts->IntegrateRTFFile(b, WriteTemp("b.rtf", second), false);
    EXPECT_EQ(Record(a).Format, 1);
    // For an RTF member Slot is the offset in the store counted from 1, and SlotData is the length
    // in bytes. With base 0, Alpha would start at 1 and Beta, after Alpha's 150 bytes, at 151.
    EXPECT_EQ(Record(a).Slot, base + 1);
    EXPECT_EQ(Record(a).SlotData, first.size());
    EXPECT_EQ(Record(b).Slot, base + 1 + first.size());
    EXPECT_EQ(Texts->RTFFromPosition(b), second);

    // Shorter: written over the old bytes, the rest left as it was.
    const QByteArray shorter = rtf("Alpha!", 110);
    Texts->IntegrateRTFFile(a, WriteTemp("a.rtf", shorter), false);
    EXPECT_EQ(Record(a).Slot, base + 1);
    EXPECT_EQ(Record(a).SlotData, shorter.size());
    QByteArray store = FileBytes(Store());
    EXPECT_EQ(store.mid(base, shorter.size()), shorter);
    // Bytes 110 to 149 of the first version are still in the store. SlotData, now 110, is what
    // keeps them out of the text, so a reader must go by the recorded length and not look for the
    // end of the data.
    EXPECT_EQ(store.mid(base + shorter.size(), first.size() - shorter.size()), first.mid(shorter.size()));
    EXPECT_EQ(Texts->RTFFromPosition(b), second);

    // Longer: appended, the old bytes unused.
    const QByteArray longer = rtf("Alpha!!", 300);
    Texts->IntegrateRTFFile(a, WriteTemp("a.rtf", longer), false);
    // 300 bytes don't fit in the old place, so the text goes behind Beta, at base + 1 + 150 + 120
    // = base + 271. The store only grows here: it ends up at base + 570 bytes, with Alpha's first
    // 150 bytes no longer referred to.
    EXPECT_EQ(Record(a).Slot, base + 1 + first.size() + second.size());
    EXPECT_EQ(Record(a).SlotData, longer.size());
    EXPECT_EQ(QFileInfo(Store()).size(), base + first.size() + second.size() + longer.size());
    EXPECT_EQ(Texts->RTFFromPosition(a), longer);
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();

    // A short text is stored with a warning; a file that cannot be read
    // changes nothing.
    const QByteArray tiny = rtf("Tiny", 80);
    // The size is part of the expected message, so the test stops here if the helper did not
    // produce exactly 80 bytes.
    ASSERT_EQ(tiny.size(), 80);
    const int c = Add(QStringLiteral("Tiny"));
    Texts->IntegrateRTFFile(c, WriteTemp("c.rtf", tiny), false);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Warning! RTF file is only 80 bytes long!\r\nText #%1: Tiny").arg(c));
    EXPECT_EQ(Texts->RTFFromPosition(c), tiny);
    const TRegistryMemberRecord before = Record(c);
    Texts->IntegrateRTFFile(c, Temp("missing.rtf"), false);
    EXPECT_EQ(Messages.Last(), QStringLiteral("File locked: ") + Temp("missing.rtf")
                                   + QStringLiteral("\r\nCheck if it is not opened in your word processor"));
    // Compares the whole record, so neither the format nor the slot nor the length may have been
    // touched by the failed read.
    EXPECT_EQ(Record(c), before);
    CheckInvariants();
}

TEST_F(TextRegistry, AnHTMLTextBecomesRTFOnlyWhenTheUserAgrees)
{
    const int member = Add(QStringLiteral("Shared"));
    // The member only carries the HTML format mark; no page is saved for it. The mark alone is
    // enough to bring up the question.
    Texts->SetFormat(member, 2);
    const QString file = WriteTemp("s.rtf", rtf("Shared", 120));
    // The answer has to be in place before the call, because the question is asked while the file
    // is being integrated.
    Messages.Answer(QStringLiteral("No"));
    const int reloads = Doubles.ElementWindow.Reloads;
    Texts->IntegrateRTFFile(member, file, true);
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("Do you want to change formatting from HTML to RTF?\r\nText=Shared"));
    EXPECT_EQ(Record(member).Format, 2);
    // Refusing still reloads the element window, although the member keeps its HTML format.
    EXPECT_GT(Doubles.ElementWindow.Reloads, reloads);
    Messages.Answer(QStringLiteral("Yes"));
    // The same file is used a second time, so a refusal must leave it on disk.
    Texts->IntegrateRTFFile(member, file, true);
    EXPECT_EQ(Record(member).Format, 1);
    EXPECT_EQ(Texts->RTFFromPosition(member), rtf("Shared", 120));
}

TEST_F(TextRegistry, RichEditsShowAndSaveTexts)
{
    QTextEdit edit;
    // The edit's Tag is the number of the component it stands for. It is matched with the list of
    // answer components below: once that list holds 2, the same member in the same edit changes
    // from the question font to the answer font.
    edit.setProperty("Tag", 2);
    // A plain member in the question font, or the answer font in an answer
    // component.
    Db->QuestionFont = TFont{QStringLiteral("Question Sans"), 14, clNavy, {fsBold}, 1};
    Db->AnswerFont = TFont{QStringLiteral("Answer Serif"), 11, clMaroon, {}, 1};
    const int plain = Add(QStringLiteral("First line\r\nSecond line"));
    Texts->LoadRichEditFromPosition(&edit, plain);
    EXPECT_EQ(RichEditPlainText(&edit), QStringLiteral("First line\r\nSecond line"));
    EXPECT_FALSE(edit.document()->isModified());
    QTextCursor at(edit.document());
    // A cursor's charFormat describes the character before its position, so position 3 reports on
    // the "r" of "First".
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().font().family(), QStringLiteral("Question Sans"));
    EXPECT_TRUE(at.charFormat().font().bold());
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(0, 0, 128));
    Doubles.ElementWindow.Answers = {2};
    Texts->LoadRichEditFromPosition(&edit, plain);
    // The cursor is taken anew because loading the edit again replaces the text the old one
    // pointed into.
    at = QTextCursor(edit.document());
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().font().family(), QStringLiteral("Answer Serif"));

    // An RTF member: loading changes no stored byte; saving names the
    // member by the text and stores the edit's RTF.
    const QByteArray stored =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\f0\\fs24 Caf\\'e9 {\\b bold} {\\cf1 red} \\u8364?\\par}";
    const int member = Add(QStringLiteral("Caf\u00e9 bold red \u20ac"));
    Texts->IntegrateRTFFile(member, WriteTemp("m.rtf", stored), false);
    // Taken after the import and before the load, so the comparison below covers the load alone.
    const QByteArray storeBefore = FileBytes(Store());
    Texts->LoadRichEditFromPosition(&edit, member);
    EXPECT_EQ(RichEditPlainText(&edit), QStringLiteral("Caf\u00e9 bold red \u20ac"));
    EXPECT_FALSE(edit.document()->isModified());
    EXPECT_EQ(FileBytes(Store()), storeBefore);

    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" more"));
    // The added word changes the text and so the name, which leads SaveRTF to another member. The
    // original member's bytes must stay as they were, which the last check of this test confirms.
    const int saved = Texts->SaveRTF(&edit);
    ASSERT_NE(saved, 0);
    EXPECT_NE(saved, member);
    int position = saved;
    EXPECT_EQ(Texts->GetName(position), QStringLiteral("Caf\u00e9 bold red \u20ac more"));
    const QByteArray rtfSaved = Texts->RTFFromPosition(saved);
    EXPECT_EQ(RTFToPlainText(rtfSaved), QStringLiteral("Caf\u00e9 bold red \u20ac more"));
    QTextDocument back;
    RTFToDocument(rtfSaved, back);
    QTextCursor bold(&back);
    // "Café " takes positions 0 to 4, so the character before position 6 is the "b" of "bold".
    // This shows that the formatting survived the way from edit to store and back.
    bold.setPosition(6);
    EXPECT_TRUE(bold.charFormat().font().bold());
    EXPECT_EQ(Texts->RTFFromPosition(member), stored);
}

TEST_F(TextRegistry, AnImportedRTFTextIsNamedByItsTextWhenItsNameIsTooLong)
{
    // Another collection's store holding two texts.
    const QByteArray one = rtf("One text", 120), two = rtf("Second \\b text", 130);
    const QString other = WriteTemp("other.rtf", one + two);
    // Offsets into the foreign store count from 1, as Slot does: the first text is at 1 and the
    // second at 121, behind the first one's 120 bytes. The character 2 in the name stands for a
    // line break and is turned into CR LF in the member's name.
    const int first = Texts->ImportFromRTFFile(QStringLiteral("One") + QChar(2) + QStringLiteral("text"), other, 1,
                                               int(one.size()));
    ASSERT_NE(first, 0);
    int at = first;
    EXPECT_EQ(Texts->GetName(at), QStringLiteral("One\r\ntext"));
    EXPECT_EQ(Texts->RTFFromPosition(first), one);

    // A name of 2500 characters is dropped in favour of the text's own words. The space after \b
    // belongs to the control word, so "Second \b text" reads as "Second text" with a single space.
    const int second =
        Texts->ImportFromRTFFile(QString(2500, u'n'), other, int(one.size()) + 1, int(two.size()));
    ASSERT_NE(second, 0);
    at = second;
    EXPECT_EQ(Texts->GetName(at), QStringLiteral("Second text"));
    EXPECT_EQ(Texts->RTFFromPosition(second), two);

    // Nothing to read gives an empty text file and no member.
    EXPECT_EQ(Texts->ImportFromRTFFile(QString(), other, 0, 10), 0);
    EXPECT_TRUE(Texts->ExtractTempRTFFile(other, 0, 10, Temp("empty.rtf")));
    EXPECT_EQ(FileBytes(Temp("empty.rtf")), QByteArray());
    // The default store is text.rtf in any letter case.
    EXPECT_TRUE(Texts->ExtractTempRTFFile(QString(), int(Record(first).Slot), int(one.size()), QString()));
    EXPECT_EQ(FileBytes(Temp("temp.rtf")), one);
    CheckInvariants();
}

TEST_F(TextRegistry, PlainTextsTitlesAndTranslations)
{
    // A member made plain keeps its users.
    const int member = Texts->AddMemberWithUser(QStringLiteral("Formatted"), 1);
    // Gives the member a store offset and a length first, so that the zeros checked below show a
    // real change.
    Texts->IntegrateRTFFile(member, WriteTemp("f.rtf", rtf("Formatted", 120)), false);
    Texts->MakeSimpleText(member);
    const TRegistryMemberRecord plain = Record(member);
    EXPECT_EQ(plain.Format, 3);
    EXPECT_EQ(plain.Slot, 0);
    EXPECT_EQ(plain.SlotData, 0);
    EXPECT_EQ(plain.UserCount, 1);

    // A title of the same text changes nothing; another text moves the user.
    const int title = Texts->SetTitle(0, QStringLiteral("Title"), 1);
    ASSERT_NE(title, 0);
    EXPECT_EQ(Texts->SetTitle(title, QStringLiteral("Title"), 1), title);
    EXPECT_EQ(Texts->GetUserCount(title), 1);
    const int renamed = Texts->SetTitle(title, QStringLiteral("Other title"), 1);
    EXPECT_NE(renamed, title);
    EXPECT_EQ(Texts->GetUserCount(renamed), 1);
    // Either outcome is accepted for the old title: what counts is that no user is left on it.
    EXPECT_TRUE(Texts->IsDeleted(title) || Texts->GetUserCount(title) == 0);

    // Translations live at the text's position in the translation registry.
    EXPECT_EQ(Texts->ReplaceTranslation(7, QStringLiteral("Dog"), QStringLiteral("Hund")), 7);
    EXPECT_EQ(Messages.Last(), QStringLiteral("ReplaceTranslation called on TranslationRegistry=nil"));
    // The language is picked up on opening, so the collection is closed, its ini file changed and
    // the collection opened again. The inner block ends the ini object's life before the
    // reopening.
    Db->CloseDatabase();
    {
        TIniFile ini(CollectionFolder() + QStringLiteral("/collection.ini"));
        ini.WriteString(QStringLiteral("Language"), QStringLiteral("System Translation"), QStringLiteral("German"));
    }
    ASSERT_TRUE(Open(CollectionFile()));
    Texts = Db->TextRegistryExt();
    TRegistry *translations = Db->TranslationRegistry;
    ASSERT_NE(translations, nullptr);
    // Position 0 lets the call find or add "Dog" itself. The returned position then serves both
    // registries, the text in one and "Hund" in the other.
    const int dog = Texts->ReplaceTranslation(0, QStringLiteral("Dog"), QStringLiteral("Hund"));
    ASSERT_NE(dog, 0);
    int at = dog;
    EXPECT_EQ(translations->GetName(at), QStringLiteral("Hund"));
    // A translation of "?" counts as none: the entry at this position is marked deleted and keeps
    // "?" as its name, while the text stays at the same position.
    EXPECT_EQ(Texts->ReplaceTranslation(0, QStringLiteral("Dog"), QStringLiteral("?")), dog);
    at = dog;
    EXPECT_TRUE(translations->IsDeleted(dog));
    EXPECT_EQ(translations->GetName(at), QStringLiteral("?"));
    CheckInvariants();
}

TEST_F(TextRegistry, ReplacingATextReplacesItsRTFToo)
{
    const QByteArray stored = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b cat} sat on the Cat mat.\\par}";
    const int member = Add(QStringLiteral("The cat sat on the Cat mat."));
    Texts->IntegrateRTFFile(member, WriteTemp("cat.rtf", stored), false);
    // The return value is 1 when the member was changed. With frMatchCase only the lower-case
    // "cat" is replaced and "Cat" stays, and the name and the stored RTF must agree on that.
    EXPECT_EQ(Texts->ReplaceMemberStrings(member, QStringLiteral("The cat sat on the Cat mat."), QStringLiteral("cat"),
                                          QStringLiteral("dog"), frMatchCase),
              1);
    int at = member;
    EXPECT_EQ(Texts->GetName(at), QStringLiteral("The dog sat on the Cat mat."));
    const QByteArray replaced = Texts->RTFFromPosition(member);
    EXPECT_EQ(RTFToPlainText(replaced), QStringLiteral("The dog sat on the Cat mat."));
    QTextDocument doc;
    RTFToDocument(replaced, doc);
    QTextCursor word(&doc);
    // "The " takes positions 0 to 3, so the character before position 5 is the "d" of "dog". The
    // new word has to take over the bold of the word it replaced.
    word.setPosition(5);
    EXPECT_TRUE(word.charFormat().font().bold());
    // A name without the text changes nothing.
    EXPECT_EQ(Texts->ReplaceMemberStrings(member, QStringLiteral("The dog sat"), QStringLiteral("cow"),
                                          QStringLiteral("dog"), 0),
              0);
    EXPECT_EQ(Texts->RTFFromPosition(member), replaced);
}

TEST(RichEdit, ReplaceAllReplacesEveryOccurrenceOnce)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("aa Aa aA"));
    // The replacement contains the searched letter, so the search must go on behind the inserted
    // text or it would never end. Six letters in either case become twelve, four to a word.
    EXPECT_TRUE(ReplaceAllInRichEdit(&edit, QStringLiteral("a"), QStringLiteral("aa")));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("aaaa aaaa aaaa"));
    edit.setPlainText(QStringLiteral("aa Aa aA"));
    EXPECT_TRUE(ReplaceAllInRichEdit(&edit, QStringLiteral("a"), QStringLiteral("b"), QTextDocument::FindCaseSensitively));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("bb Ab bA"));
    EXPECT_FALSE(ReplaceAllInRichEdit(&edit, QStringLiteral("z"), QStringLiteral("y")));
    // An empty search text matches nothing and must be turned away, as it could otherwise be found
    // at every position.
    EXPECT_FALSE(ReplaceAllInRichEdit(&edit, QString(), QStringLiteral("y")));
    // A single undo takes back all replacements of the last successful call, so they have to form
    // one edit block.
    edit.document()->undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("aa Aa aA"));
}

// Without FindCaseSensitively letters of every script match their case
// forms; the positions are the document's, across paragraphs and after a
// surrogate pair.
TEST(RichEdit, LettersOfEveryScriptAreFoundAndReplacedInAnyCase)
{
    // Paragraph 1 holds positions 0 to 10 (the emoji takes two), paragraph 2
    // starts at 12.
    const QString text = QStringLiteral("😀 ΣΩΚΡΆΤΗΣ\nEin Übermaß an σωκράτης\u00a0übermaß.");
    // In the second paragraph "Übermaß" starts at 16, "an" at 24, "σωκράτης" at 27, the no-break
    // space is at 35 and "übermaß" covers 36 to 42. The start positions in the cases follow from
    // this.
    QTextDocument doc;
    doc.setPlainText(text);
    struct Case {
        QString find;
        int from;
        QTextDocument::FindFlags flags;
        int start;
    } cases[] = {
        {QStringLiteral("σωκράτης"), 0, {}, 3},
        {QStringLiteral("σωκράτης"), 4, {}, 27},
        {QStringLiteral("ÜBERMAẞ"), 0, {}, 16},
        {QStringLiteral("ÜBERMAẞ"), 17, {}, 36},
        {QStringLiteral("ÜBERMAẞ"), 43, QTextDocument::FindBackward, 36},
        {QStringLiteral("ÜBERMAẞ"), 36, QTextDocument::FindBackward, 16},
        {QStringLiteral("übermaß"), 0, QTextDocument::FindCaseSensitively, 36},
        {QStringLiteral("an σωκράτης übermaß"), 0, {}, 24},
        {QStringLiteral("MAẞ"), 0, {}, 20},
        {QStringLiteral("MAẞ"), 0, QTextDocument::FindWholeWords, -1},
        {QStringLiteral("σωκρατης"), 0, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.find.toStdString() + " from " + std::to_string(c.from));
        // A forward search takes matches starting at or after the given position, so from 4 the
        // name at 3 is passed over for 27. A backward search takes matches ending at or before it:
        // from 43 the word at 36 just fits, from 36 only the one at 16. An ordinary space also
        // matches the no-break space, but a missing accent does not match.
        const QTextCursor found = FindInDocument(&doc, c.find, c.from, c.flags);
        EXPECT_EQ(found.isNull() ? -1 : found.selectionStart(), c.start);
        if (!found.isNull()) {
            // Letters are matched one for one: "ẞ" stands for "ß" and not for "ss", so a match is
            // as long as the searched text.
            EXPECT_EQ(found.selectionEnd() - found.selectionStart(), c.find.size());
        }
    }
    QPlainTextEdit plain;
    plain.setPlainText(text);
    EXPECT_TRUE(FindInTextEdit(&plain, QStringLiteral("ÜBERMAẞ")));
    EXPECT_TRUE(FindInTextEdit(&plain, QStringLiteral("ÜBERMAẞ")));
    EXPECT_EQ(plain.textCursor().selectionStart(), 36);
    // Each search goes on from the current selection, first to 16 and then to 36. The third finds
    // nothing, does not start over from the top and leaves the selection where it was.
    EXPECT_FALSE(FindInTextEdit(&plain, QStringLiteral("ÜBERMAẞ")));
    EXPECT_EQ(plain.textCursor().selectionStart(), 36);

    QTextEdit edit;
    edit.setPlainText(text);
    EXPECT_TRUE(ReplaceAllInRichEdit(&edit, QStringLiteral("übermaß"), QStringLiteral("Maß")));
    EXPECT_TRUE(ReplaceAllInRichEdit(&edit, QStringLiteral("σωκράτης"), QStringLiteral("Platon")));
    // Both spellings of each word are replaced. toPlainText returns the no-break space as an
    // ordinary one, which is why the expected text has a plain space before the last word.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("😀 Platon\nEin Maß an Platon Maß."));
}

TEST_F(TextRegistry, PlainSourcesAndImagesImportedBefore)
{
    const int before = Texts->LastPosition;
    // A source without markup becomes a plain member: format 3 and no slot.
    const int plain = Texts->SaveHTML(QStringLiteral("Just words"));
    ASSERT_NE(plain, 0);
    int at = plain;
    EXPECT_EQ(Texts->GetName(at), QStringLiteral("Just words"));
    EXPECT_EQ(Record(plain).Format, 3);
    EXPECT_EQ(Record(plain).Slot, 0);
    EXPECT_EQ(Texts->SaveHTML(QString()), 0);
    // Only one position was added, so the empty source did not create a member. This must be
    // checked before the members below are added.
    EXPECT_EQ(Texts->LastPosition, before + 1);

    // A text named by a picture's address keeps the picture's position.
    TRegistry *images = Db->ImageRegistry;
    const int picture = images->AddMember(QStringLiteral("landscape"));
    const int address = Add(QStringLiteral("http://x.org/a.jpg"));
    Texts->SetSlotData(address, picture);
    const int thumb = Add(QStringLiteral("http://x.org/thumb.jpg"));
    // SlotData 0 marks an address known as a text but without a picture.
    Texts->SetSlotData(thumb, 0);
    int found = -1;
    EXPECT_TRUE(Texts->ImageAlreadyImported(QStringLiteral("http://x.org/a.jpg"), QString(), QString(), found));
    EXPECT_EQ(found, picture);
    // The addresses are tried in turn, and an unknown first one leads on to the second.
    EXPECT_TRUE(Texts->ImageAlreadyImported(QStringLiteral("http://y.org/b.jpg"), QStringLiteral("http://x.org/a.jpg"),
                                            QString(), found));
    // The first address is known, so its 0 settles the matter and the second address, which does
    // have a picture, is not used.
    EXPECT_FALSE(Texts->ImageAlreadyImported(QStringLiteral("http://x.org/thumb.jpg"), QStringLiteral("http://x.org/a.jpg"),
                                             QString(), found));
    EXPECT_EQ(found, 0);
    images->DeleteMember(picture, false);
    // The position is still handed out after the picture was deleted, so a caller must go by the
    // return value and not by found.
    EXPECT_FALSE(Texts->ImageAlreadyImported(QStringLiteral("http://x.org/a.jpg"), QString(), QString(), found));
    EXPECT_EQ(found, picture);
}

TEST_F(TextRegistry, HTMLTextsKeepTheirPagesInTheFileSpace)
{
    const QString page = QStringLiteral("<p>Moon <b>light</b></p>");
    const int html = Texts->SaveHTML(page);
    ASSERT_NE(html, 0);
    int at = html;
    EXPECT_EQ(Texts->GetName(at), QStringLiteral("Moon light"));
    const TRegistryMemberRecord saved = Record(html);
    EXPECT_EQ(saved.Format, 2);
    ASSERT_NE(saved.Slot, 0);
    const QString file = Texts->FilenameFromPosition(html);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".htm"))) << file.toStdString();
    EXPECT_TRUE(Texts->HTMLFromPosition(html).contains(QStringLiteral("<b>light</b>")));

    // Saved again: the same member and slot, the page rewritten.
    int slot = 0;
    // The position and slot are in-out arguments. The text without tags is unchanged, so the
    // italic version replaces the bold one in the same file.
    Texts->SaveHTMLToBestPosition(QStringLiteral("<p>Moon <i>light</i></p>"), QStringLiteral("Moon light"), at, slot);
    EXPECT_EQ(at, html);
    EXPECT_EQ(slot, saved.Slot);
    EXPECT_EQ(Record(html).Slot, saved.Slot);
    EXPECT_TRUE(Texts->HTMLFromPosition(html).contains(QStringLiteral("<i>light</i>")));

    // Replacing in the name replaces in the page too.
    Texts->SaveHTMToPosition(page, at, slot);
    EXPECT_EQ(Texts->ReplaceMemberStrings(html, QStringLiteral("Moon light"), QStringLiteral("light"),
                                          QStringLiteral("shadow"), 0),
              1);
    EXPECT_TRUE(Texts->HTMLFromPosition(html).contains(QStringLiteral("<b>shadow</b>")));

    // The new page's filter takes advertising, scripts and frames, whatever
    // the web import's own letters.
    Doubles.Exchange.HTMLOptions = QStringLiteral("GSBIT");
    Doubles.Exchange.HTMLFilterAppends = QStringLiteral("<!--filtered-->");
    Texts->FilterNewHTMLFile(html);
    EXPECT_EQ(Doubles.Exchange.HTMLFilterCalls.last(), QStringLiteral("GSI"));
    EXPECT_TRUE(Texts->HTMLFromPosition(html).endsWith(QStringLiteral("<!--filtered-->")));

    // An RTF text saved as a page gives up its store offset for a slot.
    const int formatted = Add(QStringLiteral("Formatted"));
    Texts->IntegrateRTFFile(formatted, WriteTemp("f.rtf", rtf("Formatted", 120)), false);
    // Slot has two meanings: an offset in the RTF store for format 1 and a file space slot for
    // format 2. Reading it without looking at Format would mix them up, so the format and the slot
    // have to change together.
    const int32_t offset = Record(formatted).Slot;
    at = formatted;
    slot = 0;
    Texts->SaveHTMToPosition(QStringLiteral("<p>Formatted</p>"), at, slot);
    EXPECT_EQ(Record(formatted).Format, 2);
    EXPECT_NE(Record(formatted).Slot, offset);
    EXPECT_EQ(slot, Record(formatted).Slot);
    EXPECT_TRUE(Texts->RTFFromPosition(formatted).isEmpty());
    CheckInvariants();
}

TEST_F(TextRegistry, ARefusedPageLeavesAPlainTextWithoutSlot)
{
    const int html = Texts->SaveHTML(QStringLiteral("<p>Old page</p>"));
    ASSERT_NE(html, 0);
    const int32_t oldSlot = Record(html).Slot;
    // The name has to be asked for while the member is still HTML, since the refusal below clears
    // the slot it depends on.
    const QString file = Texts->FilenameFromPosition(html);
    ASSERT_TRUE(QFile::exists(file));

    int at = html, slot = oldSlot;
    // The text has no markup, so it is kept as the member's name instead of as a page. The
    // position stays, the slot argument comes back as 0, the old file is removed and its slot is
    // queued for reuse.
    Texts->SaveHTMToPosition(QStringLiteral("No markup at all"), at, slot);
    EXPECT_EQ(at, html);
    EXPECT_EQ(slot, 0);
    const TRegistryMemberRecord plain = Record(html);
    EXPECT_EQ(plain.Format, 3);
    EXPECT_EQ(plain.Slot, 0);
    EXPECT_EQ(Texts->GetName(at), QStringLiteral("No markup at all"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(Db->Filespace->EmptySlots->InQueue(oldSlot));
    EXPECT_TRUE(Texts->HTMLFromPosition(html).isEmpty());

    // An empty source leaves no position.
    const int other = Texts->SaveHTML(QStringLiteral("<p>Other</p>"));
    at = other;
    Texts->SaveHTMToPosition(QString(), at, slot);
    // The caller's position becomes 0, yet the member itself still lost its page and slot, as the
    // record read through the unchanged copy shows.
    EXPECT_EQ(at, 0);
    EXPECT_EQ(Record(other).Format, 3);
    EXPECT_EQ(Record(other).Slot, 0);
    CheckInvariants();
}
