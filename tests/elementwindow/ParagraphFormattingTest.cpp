// Formatting of HTML and rich texts in the element window: direction with
// alignment, processed-text marks, highlight and ignore spans, lists, and the
// font dialog commands.
#include "components/web/Web.h"
#include "core/SystemInfo.h"
#include "elementwindow/ElWindFixture.h"
#include "registries/FontRegistry.h"
#include "registries/text/TextRegistry.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedAnswerer.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

// Fixture for formatting commands on a text being edited. RTLAlignments and IEVersion are globals
// that outlive a test, so SetUp keeps their values before a test changes them and TearDown puts
// them back.
class ParagraphFormatting : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        FOldRtl = RTLAlignments;
        FOldIE = IEVersion;
        // A fixed value, so that the tests do not depend on what the global held before.
        IEVersion = 102;
        Texts = Db->TextRegistryExt();
        ASSERT_NE(Texts, nullptr);
        Form->show();
    }
    void TearDown() override
    {
        RTLAlignments = FOldRtl;
        IEVersion = FOldIE;
        ElWindFixture::TearDown();
    }
    // Shows a topic of one HTML text, edited, with the range selected.
    TWeb *ShowHtml(const QString &page, int start, int length)
    {
        // The topic is written to the collection first and then opened by NewElement, so the
        // window loads it as it would a stored element. The temporary data object is saved before
        // it is disposed of. The result can be null, which callers check before using it.
        const int e = AddTopic();
        auto d = NewElementData(e);
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 500, 150);
        d->SetTextItem(1, Texts->SaveHTML(page));
        // Starts with the flag off, so that a test can see a command turn it on.
        d->SetFullHTML(1, false);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        W().NewElement(e);
        // The text goes into edit and becomes current before the range is selected, as the
        // formatting commands under test act on the selection of an edited text.
        W().SetState(1, stEdit);
        W().MakeCurrent(1);
        W().TheCurrentComponent = 1;
        W().SetTextSelection(1, start, length);
        return W().Web(1);
    }
    static bool Matches(const QString &html, const QString &pattern)
    {
        // Case is ignored because HTML may spell the same tag or colour in capitals or small
        // letters.
        return html.contains(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    }

    TTextRegistry *Texts = nullptr;

private:
    bool FOldRtl = false;
    double FOldIE = 0;
};

// Direction changes when two things meet: right alignment and RTLAlignments. Right alignment with
// the flag off, and centring with it on, must leave the page without a direction and not full
// HTML.
TEST_F(ParagraphFormatting, RightAlignmentWithRtlAlignmentsMakesFullHtmlRightToLeft)
{
    struct Case {
        bool Rtl;
        TAlignment Alignment;
        bool Full;
        const char *Direction;
    };
    for (const Case c : {Case{true, taRightJustify, true, "rtl"}, Case{false, taRightJustify, false, ""},
                         Case{true, taCenter, false, ""}}) {
        RTLAlignments = c.Rtl;
        // Doubling the alignment and adding the flag gives each case a number of its own, so no
        // two rounds show the same page.
        TWeb *web = ShowHtml(QStringLiteral("<p>abc %1</p>").arg(int(c.Alignment) * 2 + c.Rtl), 0, 1);
        ASSERT_NE(web, nullptr);
        W().SetCompAlignment(1, c.Alignment);
        EXPECT_EQ(W().ComponentData->GetFullHTML(1), c.Full) << c.Rtl << int(c.Alignment);
        EXPECT_EQ(web->GetRTL(), QLatin1String(c.Direction));
        const QString source = web->SourceText(true);
        // Compared with c.Full instead of just expected, so the two other cases also prove that no
        // direction was written.
        EXPECT_EQ(Matches(source, QStringLiteral("direction:\\s*rtl")), c.Full) << source.toStdString();
        EXPECT_TRUE(Matches(source, c.Alignment == taCenter ? QStringLiteral("center") : QStringLiteral("right")))
            << source.toStdString();
    }
}

// The Full HTML entry shows the current text's flag when the menu opens, and
// each click turns the flag over.
TEST_F(ParagraphFormatting, FullHtmlShowsAndTurnsOverTheTextsFlag)
{
    ASSERT_TRUE(ShowHtml(QStringLiteral("<p>Words</p>"), 0, 0));
    QAction *full = Form->findChild<QAction *>(QStringLiteral("MIFullHTML"));
    ASSERT_NE(full, nullptr);
    // A text that is full HTML already, its entry never clicked.
    W().ComponentData->SetFullHTML(1, true);
    // The flag starts on, so three clicks give off, on, off. Before a click the entry must show
    // the opposite of the value expected after it.
    for (const bool on : {false, true, false}) {
        // Emitted by hand to run the menu's refresh without opening the menu. The first refresh
        // matters most, because the flag was set behind the entry's back.
        emit Form->TextsMenu->aboutToShow();
        EXPECT_EQ(full->isChecked(), !on);
        full->trigger();
        EXPECT_EQ(W().ComponentData->GetFullHTML(1), on);
        emit Form->TextsMenu->aboutToShow();
        EXPECT_EQ(full->isChecked(), on);
    }
}

// Marks three letters as a cloze and as a gap, then looks for the colours in the page source. The
// patterns accept a colour as hex or as decimal parts, since either may be written.
TEST_F(ParagraphFormatting, ClozeAndGapMarksInHtml)
{
    // A cloze (2) is purple on the window's colour, a gap (4) bold red on yellow.
    struct Case {
        int Kind;
        const char *Colour;
        bool Yellow;
    };
    for (const Case c : {Case{2, "(#800080|128,\\s*0,\\s*128)", false}, Case{4, "(#ff0000|255,\\s*0,\\s*0)", true}}) {
        // Start 1 and length 3 select bcd. The second paragraph holds the kind, so the two pages
        // differ.
        TWeb *web = ShowHtml(QStringLiteral("<p>abcdef</p><p>%1</p>").arg(c.Kind), 1, 3);
        ASSERT_NE(web, nullptr);
        W().SetProcessedFont(1, c.Kind);
        const QString source = web->SourceText(false);
        EXPECT_TRUE(Matches(source, QLatin1String(c.Colour))) << source.toStdString();
        // For a cloze this proves that no yellow was written.
        EXPECT_EQ(Matches(source, QStringLiteral("(#ffff00|255,\\s*255,\\s*0)")), c.Yellow) << source.toStdString();
        // Marking may change the look of the letters but not the letters.
        EXPECT_TRUE(web->Text().startsWith(QStringLiteral("abcdef")));
    }
}

TEST_F(ParagraphFormatting, IgnoreWrapsTheSelectionAndDisablesItsFontTags)
{
    // Start 1 and length 4 select bcde, which begins before the font tag and ends after it, so the
    // span has to enclose the whole tag.
    TWeb *web = ShowHtml(QStringLiteral("<p>ab<font color=red>cd</font>ef</p>"), 1, 4);
    ASSERT_NE(web, nullptr);
    W().SetTextStyle(QStringLiteral("Ignore"));
    const QString source = web->SourceText(false);
    // The font tag becomes fontzzz, a name browsers do not know, so its red no longer applies
    // while its attributes may stay in place. The quotes around the class name are optional in
    // HTML, hence the question marks.
    EXPECT_TRUE(Matches(source, QStringLiteral("<span class=\"?Ignore\"?>b<fontzzz[^>]*>cd</fontzzz>e</span>")))
        << source.toStdString();
    EXPECT_EQ(web->Text(), QStringLiteral("abcdef"));
}

// On a rich text SetNumbering gives disc bullets, not numbers, and a second call takes the
// paragraph out of the list again.
TEST_F(ParagraphFormatting, NumberingARichTextTogglesBullets)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctRTF, QString()}});
    W().NewElement(e);
    auto *edit = W().RichEdit(1);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("one"));
    W().SetNumbering(1);
    // Must hold before the next line, which follows the pointer.
    ASSERT_NE(edit->textCursor().currentList(), nullptr);
    EXPECT_EQ(edit->textCursor().currentList()->format().style(), QTextListFormat::ListDisc);
    W().SetNumbering(1);
    EXPECT_EQ(edit->textCursor().currentList(), nullptr);
}

TEST_F(ParagraphFormatting, ListsAndIndentRefuseOtherKinds)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("plain")}});
    W().NewElement(e);
    W().TheCurrentComponent = 1;
    // Created after the element is shown, so it records just the messages of the three commands
    // below.
    TMessageRecorder messages;
    W().SetBulletting(1);
    W().ToggleBullet();
    W().Indent(1, true);
    // One comparison checks three things: each command refused, each with its own wording, and
    // none added a further message.
    EXPECT_EQ(messages.Texts, QStringList({QStringLiteral("This component type does not support bulleted text"),
                                           QStringLiteral("Bullets can only be used in HTML components"),
                                           QStringLiteral("Only HTML components support indent commands")}));
}

TEST_F(ParagraphFormatting, ANewFontIsAddedOnlyWhenTheDialogIsConfirmed)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("plain")}});
    W().NewElement(e);
    W().TheCurrentComponent = 1;
    // The last position grows when a member is added, so it tells whether the cancelled dialog
    // left one behind.
    const int before = Db->FontRegistry->GetLastPosition();
    {
        ScriptedAnswerer answers;
        // Ends the dialog as Cancel would, without touching its fields.
        answers.Then([](QDialog *d) { d->done(QDialog::Rejected); });
        W().MINewFontClick();
    }
    EXPECT_EQ(Db->FontRegistry->GetLastPosition(), before);
    // Position 0 means that the component still has no font member of its own.
    EXPECT_EQ(W().ComponentData->GetFontItem(1), 0);
}

// Runs twice: a text shown in all states counts as a question, one shown at grading and next
// repetition as an answer.
TEST_F(ParagraphFormatting, APlainTextWithoutAFontMemberChangesTheCollectionsDefaultFont)
{
    // A question text changes the question font, an answer text the answer
    // font; the other stays.
    for (const TShowTime shown : {ShownAlways, TShowTime(1 << stGrading | 1 << stNextRepetition)}) {
        SCOPED_TRACE(int(shown));
        // Copies, not references, taken anew in each round, because the first round has already
        // enlarged the question font by the time the second begins.
        const TFont question = Db->QuestionFont, answer = Db->AnswerFont;
        const int e = AddTopic();
        GiveComponents(e, {{ctText, QStringLiteral("plain"), shown}});
        W().NewElement(e);
        W().TheCurrentComponent = 1;
        const bool isAnswer = W().ComponentData->IsAnswer(1);
        EXPECT_EQ(isAnswer, shown != ShownAlways);
        // Outside editing nothing changes.
        W().ChangeFontSize(1);
        EXPECT_EQ(Db->QuestionFont, question);
        EXPECT_EQ(Db->AnswerFont, answer);

        W().SetState(1, stEdit);
        W().ChangeFontSize(1);
        // References to the live fonts, to be compared with the copies taken at the start of the
        // round.
        const TFont &changed = isAnswer ? Db->AnswerFont : Db->QuestionFont;
        const TFont &kept = isAnswer ? Db->QuestionFont : Db->AnswerFont;
        EXPECT_GT(changed.Size, (isAnswer ? answer : question).Size);
        EXPECT_EQ(kept, isAnswer ? question : answer);
        // The component gained no font member, so the new size came from the collection's default.
        EXPECT_EQ(W().ComponentData->GetFontItem(1), 0);
        // The control on screen must already use the new size, without the element being shown
        // again.
        EXPECT_EQ(W().Object(1)->font().pointSize(), FontToQFont(changed).pointSize());
    }
}

// A plain text's font grows and shrinks by 15 % of its size a step, and by
// at least one point.
TEST_F(ParagraphFormatting, ThePlainTextsFontStepsByAPartOfItsSize)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("plain"), ShownAlways}});
    W().NewElement(e);
    W().TheCurrentComponent = 1;
    W().SetState(1, stEdit);
    // 15 % of 20 is 3, giving 23 and 17, and 15 % of 40 is 6, giving 46. For size 3 the part is
    // 0.45, below one point, so the step becomes a whole point: 4 and 2.
    const struct {
        int Size, Step, Expected;
    } cases[] = {{20, 1, 23}, {20, -1, 17}, {40, 1, 46}, {3, 1, 4}, {3, -1, 2}};
    for (const auto &c : cases) {
        // Set directly in the collection, so each case starts from its own size and not from the
        // result of the one before.
        Db->QuestionFont.Size = c.Size;
        W().ChangeFontSize(c.Step);
        EXPECT_EQ(Db->QuestionFont.Size, c.Expected) << c.Size << " " << c.Step;
    }
}
