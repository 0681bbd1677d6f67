// The HTML component on the browser engine: selections as positions,
// formatting, highlights, deletions, frames and the edit state.
#include "components/web/WebFixture.h"

#include "core/Fonts.h"
#include "core/text/HtmlText.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFile>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>

namespace {

// A backup page: UTF-8 after its mark.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    // The check does not stop the function, because a fatal assertion of the test library cannot
    // stand in one that returns a value.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.left(40).toStdString();
    // The mark takes three bytes, which are cut off before decoding so that a page can be compared
    // from its first "<".
    return QString::fromUtf8(bytes.mid(3));
}

} // namespace

TEST_F(WebFixture, SelectionsAreCharacterPositions)
{
    Scene.Show(QStringLiteral("<p>abcdefghij</p>"));
    // A length of 0 is a caret, here between "c" and "d", so the replacement below inserts without
    // removing anything. Positions count visible characters, and the tags of the inserted
    // "<b>X</b>" add nothing to the text.
    Web.SetSelection(3, 0);
    EXPECT_EQ(Web.SelStart(), 3);
    EXPECT_EQ(Web.SelLength(), 0);
    Web.ReplaceSelection(QStringLiteral("<b>X</b>"));
    EXPECT_EQ(Web.Text(), QStringLiteral("abcXdefghij"));
    EXPECT_TRUE(Web.Modified);

    Scene.Show(QStringLiteral("<p>abcdefghij</p>"));
    Web.SelectAll();
    // Neither -1 can be a valid answer, so the checks show that both values were really written.
    int start = -1, length = -1;
    Web.GetSelection(start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 10);
    Web.SelectEndOfText();
    EXPECT_EQ(Web.SelStart(), 10);
    Web.SetSelection(2, 3);
    EXPECT_EQ(Web.SelText(), QStringLiteral("cde"));
    EXPECT_EQ(Web.GetHTMLSelection(), QStringLiteral("cde"));
}

TEST_F(WebFixture, GettingWhatWasSetGivesItBackOverParagraphsAndLines)
{
    Scene.Show(QStringLiteral("<p>ab  c</p>\n  <p> d<b>e</b></p><ul><li>f</li><li>gh<br>i</li></ul><pre>j\n k</pre>"
                              "<table><tr><td>l</td><td>m</td></tr></table>n"));
    // "ab c" 4, boundary, "de" 2, boundary, "f" 1, boundary, "gh" 2, line break, "i" 1,
    // boundary, "j\n k" 4, boundary, "l" 1, boundary, "m" 1, boundary, "n" 1: 25.
    const int total = Web.Page()->CallFunction(QStringLiteral("window.__qvWeb.length")).toInt();
    EXPECT_EQ(total, 25);
    // Tries a caret and selections of one and three characters at each position from 0 to 25,
    // skipping those that would pass the end. A boundary between blocks counts as one position, so
    // the places just before and just after it must not be mixed up when they are read back.
    for (int start = 0; start <= total; ++start)
        for (int length : {0, 1, 3}) {
            if (start + length > total)
                continue;
            Web.SetSelection(start, length);
            int s = -1, l = -1;
            Web.GetSelection(s, l);
            EXPECT_EQ(s, start) << "start " << start << " length " << length;
            EXPECT_EQ(l, length) << "start " << start << " length " << length;
        }
    Web.SetSelection(0, 4);
    EXPECT_EQ(Web.SelText(), QStringLiteral("ab c"));
    // "ab c" takes positions 0 to 3 and the paragraph boundary takes 4, so "de" starts at 5. The
    // two blanks in the source count as the single one that is shown.
    Web.SetSelection(5, 2);
    EXPECT_EQ(Web.SelText(), QStringLiteral("de"));
    // Beyond the end the selection stops at the end.
    Web.SetSelection(total - 1, 100);
    // The start was 24 of 25, so one character is left of the 100 asked for.
    EXPECT_EQ(Web.SelLength(), 1);
}

TEST_F(WebFixture, FontSizesGoToTheEnginesScaleAndBack)
{
    Scene.Show(QStringLiteral("<p>sized</p>"));
    Web.SetState(true);
    Web.SetSelection(0, 5);
    TFont font;
    font.Size = 12;
    font.Style = TFontStyles{fsBold};
    // Size and style are applied one field at a time, so that a single field can be set without
    // the rest of the font.
    Web.SetFontFields(font, sfSize);
    Web.SetFontFields(font, sfStyle);
    const QString source = Web.SourceText(false);
    // The engine's font tag has a scale of its own instead of points: 12 points are written as
    // size 4, and GetFont must turn that back into 12.
    EXPECT_TRUE(source.contains(QStringLiteral("<font size=\"4\">"))) << source.toStdString();
    EXPECT_TRUE(source.contains(QStringLiteral("<b>"))) << source.toStdString();
    TFont read;
    Web.GetFont(read);
    EXPECT_EQ(read.Size, 12);
    EXPECT_TRUE(read.Style.Contains(fsBold));
    EXPECT_FALSE(read.Style.Contains(fsItalic));
    // Applying the style again leaves it as the font says.
    Web.SetFontFields(font, sfStyle);
    // The browser's bold command is a switch, so sending it again to bold text would take the bold
    // off; the style must be compared with the font first.
    Web.GetFont(read);
    EXPECT_TRUE(read.Style.Contains(fsBold));
}

TEST_F(WebFixture, ListsAndAlignmentAreEditingCommands)
{
    Scene.Show(QStringLiteral("<p>item</p>"));
    Web.SetState(true);
    // One selected letter is enough, since lists and alignment work on the whole paragraph around
    // the selection.
    Web.SetSelection(1, 1);
    Web.ToggleBullet();
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("<ul><li>")));
    // The second call takes the bullets away again, so the numbering below starts from a plain
    // paragraph.
    Web.ToggleBullet();
    Web.ToggleNumbering();
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("<ol><li>")));
    Web.Align(IDM_JUSTIFYCENTER);
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("center"))) << Web.SourceText(false).toStdString();
}

// The component is freed (its element window shows another element, say)
// while it waits for its page: the highlighting stops without touching it.
TEST_F(WebFixture, AComponentFreedWhileItHighlightsStopsWithoutTouchingItself)
{
    Scene.Show(QStringLiteral("<p>one two</p>"));
    SearchText1 = QStringLiteral("one");
    // The pointer turns null when the component is deleted, which lets the test ask about it
    // afterwards without touching freed memory.
    QPointer<TWeb> web = Scene.Web.get();
    // A timer of 0 fires as soon as events are handled, which happens while the highlighting waits
    // for the page's answer; the component is then deleted in the middle of its own call.
    QTimer::singleShot(0, [this] { Scene.Web.reset(); });
    EXPECT_THROW(web->HighlightSearch(), EWebPageGone);
    EXPECT_TRUE(web.isNull());
}

TEST_F(WebFixture, HighlightsWrapEveryOccurrenceAndGoAwayWithoutATrace)
{
    Scene.Show(QStringLiteral("<p>xABCx and abc</p>"));
    const QString before = Web.SourceText(true);
    SearchText1 = QStringLiteral("abc");
    // Highlighting is no edit. The flag is tried with both values, false here and true further
    // down, and must come out of highlighting and clearing as it went in.
    Web.Modified = false;
    // The search ignores case and finds parts of words: "ABC" inside "xABCx" is wrapped and keeps
    // its capitals.
    EXPECT_TRUE(Web.Highlight(QStringLiteral("abc"), false));
    EXPECT_TRUE(Web.IsHighlighted);
    EXPECT_TRUE(Web.SourceText(false).contains(
        QStringLiteral("x<SPAN class=SearchHighlight>ABC</span><!--EndHighlight-->x and "
                       "<SPAN class=SearchHighlight>abc</span><!--EndHighlight-->")))
        << Web.SourceText(false).toStdString();
    EXPECT_TRUE(Web.ClearHighlight());
    EXPECT_FALSE(Web.IsHighlighted);
    // Clearing must give the source back character for character, since leftover spans would
    // otherwise be stored with the text.
    EXPECT_EQ(Web.SourceText(true), before);
    EXPECT_FALSE(Web.Modified);
    // The answer tells whether there was anything to clear, so a second call gives false.
    EXPECT_FALSE(Web.ClearHighlight());

    // A text that is both search texts is wrapped twice, SearchHighlight inside.
    SearchText2 = QStringLiteral("ABC");
    Web.Modified = true;
    Web.Highlight(QStringLiteral("abc"), false);
    EXPECT_TRUE(Web.SourceText(false).contains(
        QStringLiteral("<SPAN class=SearchHighlight1><SPAN class=SearchHighlight>ABC</span><!--EndHighlight-->"
                       "</span><!--EndHighlight-->")))
        << Web.SourceText(false).toStdString();
    Web.ClearHighlight();
    EXPECT_EQ(Web.SourceText(true), before);
    EXPECT_TRUE(Web.Modified);

    // A text that is neither is pasted back as it was, and still counts.
    Web.Highlight(QStringLiteral("and"), false);
    // The flag is set although the visible text is unchanged; an empty search text, below,
    // highlights nothing and gives false.
    EXPECT_TRUE(Web.IsHighlighted);
    EXPECT_EQ(Web.Text(), QStringLiteral("xABCx and abc"));
    EXPECT_FALSE(Web.Highlight(QString(), false));
}

TEST_F(WebFixture, FindingAHighlightSelectsTheNextOne)
{
    Scene.Show(QStringLiteral("<p>one two one</p>"));
    SearchText1 = QStringLiteral("one");
    Web.SetSelection(0, 0);
    // No highlight was made beforehand: the search text alone is enough. The first call may find
    // the word right at the caret, so the answer is position 0, not the next "one".
    EXPECT_TRUE(Web.FindNextHighlight());
    EXPECT_EQ(Web.SelStart(), 0);
    EXPECT_TRUE(Web.FindNextHighlight());
    // "one two " has eight characters, so the second "one" starts at 8. After it the search gives
    // false and does not go round to the start.
    EXPECT_EQ(Web.SelStart(), 8);
    EXPECT_FALSE(Web.FindNextHighlight());
    Web.SetSelection(0, 0);
    Web.FindText(QStringLiteral("TWO"));
    EXPECT_EQ(Web.SelText(), QStringLiteral("two"));
}

TEST_F(WebFixture, VisibleTextIsReplacedThroughoutTheSource)
{
    Scene.Show(QStringLiteral("<p>cat <b>cat</b> Cat</p>"));
    // Case counts here, unlike in highlighting: "Cat" stays. The word inside the bold tag is
    // replaced without harm to the tag.
    Web.ReplaceStrings(QStringLiteral("cat"), QStringLiteral("dog"));
    EXPECT_EQ(Web.Text(), QStringLiteral("dog dog Cat"));
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("<b>dog</b>")));
    Web.Modified = false;
    // A text that does not occur must leave the component unmodified, or it would be saved for
    // nothing.
    Web.ReplaceStrings(QStringLiteral("cow"), QStringLiteral("dog"));
    EXPECT_FALSE(Web.Modified);
}

TEST_F(WebFixture, ScrollingAndDirectionAreTheDocuments)
{
    QString tall;
    for (int i = 0; i < 200; ++i)
        tall += QStringLiteral("<p>line %1</p>").arg(i);
    Scene.Show(tall);
    // The 200 paragraphs make the page taller than its view; in a short page the engine would hold
    // the scroll position at 0.
    Web.SetScrollTop(120);
    EXPECT_EQ(Web.GetScrollTop(), 120);
    EXPECT_EQ(Web.GetRTL(), QString());
    Web.Modified = false;
    Web.SetRTL(QStringLiteral("rtl"));
    EXPECT_EQ(Web.GetRTL(), QStringLiteral("rtl"));
    EXPECT_TRUE(Web.Modified);
    Web.Modified = false;
    // Setting the direction the text already has is no change, so the flag stays false.
    Web.SetRTL(QStringLiteral("rtl"));
    EXPECT_FALSE(Web.Modified);
}

TEST_F(WebFixture, FramesFollowTheOptionExceptTheEditFrame)
{
    Scene.Show(QStringLiteral("<p>framed</p>"));
    Web.SetBorderType(btInner);
    EXPECT_EQ(Scene.Border(), QStringLiteral("solid silver thin"));
    EXPECT_EQ(Web.TheBorderType, btInner);
    SettingsInForce.MarkStatusBorders = false;
    Web.SetBorderType(btPlainText);
    // With the option off a status frame is neither drawn nor remembered: the type becomes btNone.
    EXPECT_EQ(Web.TheBorderType, btNone);
    EXPECT_TRUE(Scene.Border().startsWith(QStringLiteral("none "))) << Scene.Border().toStdString();
    Web.SetBorderType(btEdit);
    EXPECT_EQ(Scene.Border(), QStringLiteral("solid blue thin"));
    // The edit frame is drawn even with the option off, but it does not replace the remembered
    // type, which says what frame to show when editing ends.
    EXPECT_EQ(Web.TheBorderType, btNone);
}

// The source that is stored holds the text's own body style, not the frame
// the window shows around it; the frame stays on screen.
TEST_F(WebFixture, TheStoredSourceLeavesTheStatusFrameOut)
{
    SettingsInForce.MarkStatusBorders = true;
    // The second body has a style of its own, so the test can tell removing the frame from
    // removing the whole style attribute.
    for (const QString &body : {QStringLiteral("<body><p>framed</p></body>"),
                                QStringLiteral("<body style=\"color: red\"><p>framed</p></body>")}) {
        Scene.Show(body);
        Web.TheBorderType = btPlainText;
        Web.SetState(true);
        // Asserted first, because the checks below would mean nothing if no frame were on screen.
        ASSERT_EQ(Scene.Border(), QStringLiteral("solid blue thin"));
        const QString source = Web.SourceText(true);
        EXPECT_FALSE(source.contains(QStringLiteral("border"), Qt::CaseInsensitive)) << source.toStdString();
        EXPECT_FALSE(source.contains(QStringLiteral("outline"), Qt::CaseInsensitive)) << source.toStdString();
        EXPECT_FALSE(source.contains(QStringLiteral("overflow"), Qt::CaseInsensitive)) << source.toStdString();
        // The colour must be in the source exactly when the body had it: absent for the first
        // body, kept for the second.
        EXPECT_EQ(source.contains(QStringLiteral("color: red")), body.contains(QStringLiteral("color: red")));
        // Reading the source must not take the frame off the page the user is looking at.
        EXPECT_EQ(Scene.Border(), QStringLiteral("solid blue thin"));
        Web.SetState(false);
    }
}

TEST_F(WebFixture, EditingSwitchesTheBodyAndItsFrame)
{
    Scene.Show(QStringLiteral("<p>edit me</p>"));
    // Sets the remembered type without drawing it; this is the frame that must appear, in yellow,
    // once editing ends.
    Web.TheBorderType = btPlainText;
    Web.SetState(true);
    EXPECT_TRUE(Web.Editable);
    EXPECT_TRUE(Scene.Js(QStringLiteral("return document.body.isContentEditable;")).toBool());
    EXPECT_EQ(Scene.Border(), QStringLiteral("solid blue thin"));
    Web.SetState(false);
    EXPECT_FALSE(Web.Editable);
    EXPECT_FALSE(Scene.Js(QStringLiteral("return document.body.isContentEditable;")).toBool());
    EXPECT_EQ(Scene.Border(), QStringLiteral("solid yellow thin"));
}

TEST_F(WebFixture, SomeComponentsAreNeverEdited)
{
    Scene.Show(QStringLiteral("<p>fixed</p>"));
    // A refusal needs both sides to agree: the component's own flag and the document, which is
    // asked directly whether its body can be edited.
    const auto refused = [this] {
        Web.SetState(true);
        return !Web.Editable && !Scene.Js(QStringLiteral("return document.body.isContentEditable;")).toBool();
    };
    Web.ReadOnly = true;
    EXPECT_TRUE(refused());
    // The cause just tried is taken away before the next one is set, so each refusal has a single
    // reason.
    Web.ReadOnly = false;
    Web.IsYouTube = true;
    EXPECT_TRUE(refused());
    Web.IsYouTube = false;
    Web.ExternalSite = true;
    EXPECT_TRUE(refused());
    Web.ExternalSite = false;
    IEVersion = 5.0;
    EXPECT_TRUE(refused());
    IEVersion = 102;
    // With all the causes gone the same call switches editing on, which proves that the refusals
    // came from them and not from the setup.
    EXPECT_FALSE(refused());
}

TEST_F(WebFixture, TheSelectionsHTMLAndPlainTextAreCopied)
{
    Scene.Show(QStringLiteral("<p>copy <b>this</b> now</p>"));
    // "copy " takes five characters, so the selection is the word inside the bold tag; the HTML
    // copy keeps the tag and the plain one drops it.
    Web.SetSelection(5, 4);
    Web.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("this"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->html(), QStringLiteral("<b>this</b>"));
    // Nothing selected: the whole text, and the caret goes to the start.
    Web.SetSelection(3, 0);
    Web.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copy this now"));
    EXPECT_EQ(Web.SelStart(), 0);
    EXPECT_EQ(Web.SelLength(), 0);
    // Pasting plain text escapes it.
    QGuiApplication::clipboard()->setText(QStringLiteral("<i>&"));
    Web.SetSelection(0, 4);
    EXPECT_TRUE(Web.Paste());
    // The pasted "<i>&" replaces "copy" and shows as typed; without escaping, the tag would vanish
    // into the markup.
    EXPECT_EQ(Web.Text(), QStringLiteral("<i>& this now"));
}

// ---- Deleting before and after the caret ----

TEST_F(WebCollectionFixture, DeletingBeforeTheCaretKeepsABackup)
{
    // The element number becomes part of the backup's file name, which is searched for below as
    // "(#5)".
    Doubles.ElementWindow.Element = 5;
    Scene.Show(QStringLiteral("<p>αβγdef</p>"));
    Web.SetSelection(3, 0);
    // The answer tells whether any text remains: "def" is left here, so it is true, and the call
    // at the end of the text gives false.
    EXPECT_TRUE(Web.DeletePriorText());
    EXPECT_EQ(Web.Text(), QStringLiteral("def"));
    const QStringList backups = QDir(Db->GetTempPath()).entryList({QStringLiteral("Last text portion delete (#5) (*).htm")});
    ASSERT_EQ(backups.size(), 1);
    const QString backup = readAll(Db->GetTempPath() + u'/' + backups.first());
    EXPECT_TRUE(backup.startsWith(QStringLiteral("<html><head>"))) << backup.toStdString();
    // Every letter of the deleted text is kept (the page may spell them as
    // character references).
    EXPECT_TRUE(backup.contains(QStringLiteral("<p>"))) << backup.toStdString();
    // Read through an HTML parser, so that a letter and its character reference compare as equal.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(backup).toPlainText().trimmed(), QStringLiteral("αβγ")) << backup.toStdString();

    // With the caret at the end, nothing is left.
    Web.SelectEndOfText();
    EXPECT_FALSE(Web.DeletePriorText());
    EXPECT_EQ(Web.Text(), QString());
}

TEST_F(WebCollectionFixture, DeletingAfterTheCaretKeepsTheWholeTextAsBackup)
{
    Scene.Show(QStringLiteral("<p>abcdef</p><p>second</p>"));
    Web.SetSelection(3, 0);
    // The deletion runs from the caret to the end of the document, so the second paragraph goes as
    // well as "def".
    EXPECT_TRUE(Web.DeleteAfterText());
    EXPECT_EQ(Web.Text(), QStringLiteral("abc"));
    EXPECT_EQ(Web.SelStart(), 3);
    const QStringList backups = QDir(Db->GetTempPath()).entryList({QStringLiteral("Last text portion delete*.htm")});
    ASSERT_EQ(backups.size(), 1);
    const QString backup = readAll(Db->GetTempPath() + u'/' + backups.first());
    // The backup is the text as it was before the deletion, with a comment that marks the caret's
    // place between "abc" and "def".
    EXPECT_TRUE(backup.contains(QStringLiteral("<p>abc.<!--##__PriorTextDeleteSelectionMarker__##-->def</p>"
                                               "<p>second</p>")))
        << backup.toStdString();

    Web.SetSelection(0, 0);
    // With the caret at the start nothing remains, so the answer is false, as it is when all the
    // text before the caret is deleted.
    EXPECT_FALSE(Web.DeleteAfterText());
}

TEST_F(WebCollectionFixture, AnElementNumberOnTheClipboardBecomesALinkOnRequest)
{
    // The title has an "&" and angle brackets, so a link that put it in unescaped would lose
    // "<dogs>" as an unknown tag.
    Db->SetTitle(1, QStringLiteral("Cats & <dogs>"));
    Scene.Show(QStringLiteral("<p>see here</p>"));
    Web.SetSelection(4, 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("#1"));
    // The answer is prepared before the call, because the question is asked and answered inside
    // it.
    Messages.Answer(QStringLiteral("Yes"));
    Web.PasteElementLink();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Would you like to paste a link to an element\r\n")));
    // The title is text, not markup.
    const QString title = Db->GetTitle(1);
    EXPECT_EQ(title, QStringLiteral("Cats & <dogs>"));
    EXPECT_TRUE(Web.SourceText(false).contains(
        QStringLiteral("see <a href=\"QuorvalenElementNo=(1)\">Cats &amp; &lt;dogs&gt;</a>")))
        << Web.SourceText(false).toStdString();
    // Cancel changes nothing; another text is pasted in place of the
    // selection (the page leaves the key's pasting to the program).
    Web.SetSelection(0, 3);
    // The clipboard still holds "#1", so the question comes again; after Cancel the selected "see"
    // must be left standing.
    Messages.Answer(QStringLiteral("Cancel"));
    Web.PasteElementLink();
    EXPECT_TRUE(Web.Text().startsWith(QStringLiteral("see ")));
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    // "plain" is no element number, so it goes in as ordinary text in place of "see"; the blank
    // after the selection stays.
    Web.PasteElementLink();
    EXPECT_EQ(Web.Text(), QStringLiteral("plain ") + title);
}

TEST_F(WebCollectionFixture, TheDefaultFontIsTheQuestionOrAnswerFontWhenTheOptionIsOn)
{
    int item = 0;
    Web.SetDefaultFont(item);
    // With the option off there is no default font at all, and the page's own fonts apply.
    EXPECT_EQ(Web.DefaultFont, nullptr);
    SettingsInForce.UseHTMLFont = true;
    Web.SetDefaultFont(item);
    // Compares addresses: the component points at the collection's own font, which must therefore
    // outlive its use here.
    EXPECT_EQ(Web.DefaultFont, &Db->QuestionFont);
    Web.Answer = true;
    Web.SetDefaultFont(item);
    EXPECT_EQ(Web.DefaultFont, &Db->AnswerFont);

    // A font member gives its own font; one that is gone becomes 0.
    TFont member = Db->QuestionFont;
    member.Name = QStringLiteral("Member Face");
    member.Size = 20;
    item = Db->FontRegistryExt()->AddFontRecord(
        [&member] {
            TFontRecord r;
            FontToFontRecord(member, r);
            return r;
        }(),
        QStringLiteral("Member"), false);
    ASSERT_NE(item, 0);
    Web.SetDefaultFont(item);
    ASSERT_NE(Web.DefaultFont, nullptr);
    EXPECT_EQ(Web.DefaultFont->Name, QStringLiteral("Member Face"));
    EXPECT_EQ(Web.DefaultFont->Size, 20);
    // One past the last position names no member. The item is passed by reference, so the call can
    // set it to 0 for its caller.
    item = Db->FontRegistry->LastPosition + 1;
    Web.SetDefaultFont(item);
    EXPECT_EQ(item, 0);
}

TEST_F(WebFixture, TheFontDialogGivesTheSelectionItsNameSizeAndStyle)
{
    Scene.Show(QStringLiteral("<p>styled</p>"));
    Web.SetState(true);
    Web.SetSelection(0, 6);
    // A family of this machine that has a bold face.
    QString family;
    // Font sets differ between machines, so the first family with a bold face is taken instead of
    // a fixed name, and the test stops if there is none.
    for (const QString &f : QFontDatabase::families())
        if (family.isEmpty() && QFontDatabase::styles(f).contains(QStringLiteral("Bold")))
            family = f;
    ASSERT_FALSE(family.isEmpty());
    QFont chosen(family);
    chosen.setPointSize(18);
    chosen.setBold(true);
    // The handler stands in for the user: it gets the dialog that would wait for input, chooses
    // the font and accepts it. A dialog of another kind is rejected, so the test does not hang on
    // it.
    const TModalHandler previous = SetModalHandler([&chosen](QDialog *d) {
        auto *dialog = qobject_cast<QFontDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->setCurrentFont(chosen);
        dialog->accept();
        return dialog->result();
    });
    Web.FontDialog();
    // Put back before the checks, so that later tests do not meet a handler that refers to this
    // test's local font.
    SetModalHandler(previous);
    const QString source = Web.SourceText(false);
    EXPECT_TRUE(source.contains(QStringLiteral("face=\"") + FontFromQFont(chosen, TFont()).Name + u'"'))
        << source.toStdString();
    // On the scale where 12 points are size 4, the 18 points chosen here are size 6.
    EXPECT_TRUE(source.contains(QStringLiteral("size=\"6\""))) << source.toStdString();
    EXPECT_TRUE(source.contains(QStringLiteral("<b>"))) << source.toStdString();
}
