// Text conversions, titles and new articles, the rules of text links, and the
// picture files of image components in the element window.
#include "elementwindow/TitleEditor.h"
#include "support/ServiceDoubles.h"
#include <QPlainTextEdit>
#include "elementwindow/ElWindFixture.h"
#include "elementwindow/editing/TextRules.h"

#include "components/images/ImageFormats.h"
#include "components/web/Web.h"
#include "contents/FindDialog.h"
#include "core/WindowMessages.h"
#include "core/files/FileBrowser.h"
#include "core/rtf/RtfFilter.h"
#include "planning/Tasklist.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSlider>
#include <QTextEdit>

// Checks the text and picture commands of the element window at two levels. The plain tests call
// the text rules directly, mostly with tables of input and expected output. The fixture tests put
// a text or picture member into a component, queue the answers to the dialogs a command will open,
// run the command, and then read back the component, the registry file or the recorded messages
// and titles. Answers must be queued before the command runs, and a Pending count of zero
// afterwards shows that the command used them all.
TEST(TextRules, LinksAnchorsAndAddresses)
{
    // An empty label falls back to the word Link, so the anchor still has something to show and
    // click.
    EXPECT_EQ(TextLinkAnchor(QStringLiteral("QuorvalenElementNo=(7)"), QString()),
              QStringLiteral("<a href=\"QuorvalenElementNo=(7)\">Link</a>"));
    EXPECT_EQ(TextLinkAnchor(QStringLiteral("x"), QStringLiteral("see")), QStringLiteral("<a href=\"x\">see</a>"));
    // Address and label are both escaped. The quote in the address becomes &quot;, so it cannot
    // end the href value early and turn the rest into an attribute of its own, and the tags in the
    // label show as text.
    EXPECT_EQ(TextLinkAnchor(QStringLiteral("x\" onclick=\"y()"), QStringLiteral("<b>a & b</b>")),
              QStringLiteral("<a href=\"x&quot; onclick=&quot;y()\">&lt;b&gt;a &amp; b&lt;/b&gt;</a>"));
    const struct {
        const char *typed, *address;
    } addresses[] = {
        {"HTTPS://example.org/a", "HTTPS://example.org/a"},
        {"http://example.org", "http://example.org"},
        {"example.org/page", "http://example.org/page"},
        {"ftp://files.example.org", "http://ftp://files.example.org"},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(WebAddressWithScheme(QLatin1String(a.typed)), QLatin1String(a.address)) << a.typed;
}

TEST(TextRules, AnImageMemberGoesIntoATextWithItsBoldClosed)
{
    // The label is used twice, as the bold caption and as the alt text, and both places need the
    // same escaping. The bold is closed before the line break, so text that follows the picture
    // does not turn bold.
    const struct {
        const char *label, *file, *markup;
    } cases[] = {
        {"Tower", "/c/images/tower.jpg", "<b>Tower</b><br><img src=\"/c/images/tower.jpg\" alt=\"Tower\">"},
        {"a \"big\" <one> & more", "/c/x&y.png",
         "<b>a &quot;big&quot; &lt;one&gt; &amp; more</b><br><img src=\"/c/x&amp;y.png\" "
         "alt=\"a &quot;big&quot; &lt;one&gt; &amp; more\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HTMLImageMarkup(QString::fromUtf8(c.label), QString::fromUtf8(c.file)), QString::fromUtf8(c.markup))
            << c.label;
}

TEST(TextRules, TheProposedElementNumberComesFromTheFirstSourceThatGivesOne)
{
    // The order is selection, clipboard, history, hyperlink and finally 1. The number is found
    // inside other characters, and a dash is no sign: "-33" between line breaks gives 33. The
    // selection "words" has no digits, so the clipboard's 40 is taken, ahead of 5 and 7. Zero in
    // the last two columns means that the source has nothing to offer.
    const struct {
        const char *selected, *clipboard;
        int history, hyperlink, proposed;
    } cases[] = {
        {"#12 ", "40", 5, 7, 12}, {"\r\n-33\r\n", "", 0, 0, 33}, {"words", "40", 5, 7, 40},
        {"", "none", 5, 7, 5},    {"", "", 0, 7, 7},             {"", "", 0, 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProposedLinkNumber(QLatin1String(c.selected), QLatin1String(c.clipboard), c.history, c.hyperlink),
                  c.proposed)
            << c.selected << " / " << c.clipboard;
}

TEST(TextRules, LeadingMarkupIsCleanedAway)
{
    // Tags, blanks and blank entities go until the first real character. Closing tags behind it
    // stay, even though their opening tags are gone: the first case keeps </b></p>. A trailing
    // blank entity goes as well, and a tag that is never closed takes the whole rest with it,
    // leaving an empty text.
    const struct {
        const char *source, *cleaned;
    } cases[] = {
        {"<p><b>&nbsp; word</b></p>", "word</b></p>"},
        {"\r\n\t&#13;&#10;<div> <span>text", "text"},
        {"plain &nbsp;", "plain"},
        {"<unclosed", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanLeadHTMLText(QLatin1String(c.source)), QLatin1String(c.cleaned)) << c.source;
}

TEST(TextRules, PanningMovesBothMarginsAgainstTheDrag)
{
    struct Case {
        double low, high, shift, extent, wantLow, wantHigh;
    };
    // The drag is scaled by the visible span. With margins 20 and 60 the span is 40, so a drag of
    // 10 over an extent of 100 moves both by 4, to 16 and 56. From 2 and 42 the same step would
    // give -2 and 38; the low margin stops at 0 and the 2 left over raise the high one to 40. The
    // span is not kept in every case: 0 and 5 end as 0 and 11.
    for (const Case &c : {Case{20, 60, 10, 100, 16, 56}, Case{20, 60, -10, 100, 24, 64},
                          // pushed past the near edge: the overshoot goes to the far margin
                          Case{2, 42, 10, 100, 0, 40}, Case{0, 5, 200, 100, 0, 11},
                          // nothing drawn: nothing moves
                          Case{20, 60, 10, 0, 20, 60}}) {
        double low = c.low, high = c.high;
        PanTrim(low, high, c.shift, c.extent);
        EXPECT_DOUBLE_EQ(low, c.wantLow) << c.low << " " << c.shift;
        EXPECT_DOUBLE_EQ(high, c.wantHigh) << c.low << " " << c.shift;
    }
    EXPECT_EQ(CustomCursorShape(238), Qt::ForbiddenCursor);
    EXPECT_EQ(CustomCursorShape(1), Qt::ArrowCursor);
}

TEST(TextRules, ClonesAndCompressionReports)
{
    EXPECT_EQ(ClonedImageName(QStringLiteral("Owl (source=http://birds.example/owl.jpg)"), QStringLiteral("cloned")),
              QStringLiteral("Owl (from: birds.example/owl.jpg) (cloned)"));
    // The percentage is the new size over the old: 500 of 2000 gives 25%, written without
    // decimals, and 1000 of 3000 gives 33.33%, cut to two. The checks look at the start and end of
    // the report and leave the wording of the sizes between them open.
    const QString report = CompressionReport(2000, 500);
    EXPECT_TRUE(report.startsWith(QString(80, QLatin1Char('-')) + QStringLiteral("\r\nTotal image files size: ")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n   Compression: 100% ->25%")));
    EXPECT_TRUE(CompressionReport(3000, 1000).endsWith(QStringLiteral("->33.33%")));
    // No image bytes at all: no change rather than a division by zero.
    EXPECT_TRUE(CompressionReport(0, 0).endsWith(QStringLiteral("Compression: 100% ->100%")));
}

namespace {

// The import and export code as these commands meet it: filter options are
// chosen, the filter marks what it returns, the Wikipedia cleaner returns its
// own page, and the lists of links record the pages they got.
class TExchangeRecorder : public TNullExchange {
public:
    // The recorder installs itself as the exchange service and keeps the one it replaced, which
    // the destructor puts back. It therefore has to be a local of the test, created before the
    // command runs, and nested recorders must end in reverse order.
    TExchangeRecorder() : FOld(Services().SetExchange(this)) {}
    ~TExchangeRecorder() override { Services().SetExchange(FOld); }
    bool ChooseHTMLFilterOptions() override { return true; }
    void FilterHTML(const QString &text, const QString &, QString &filtered) override
    {
        // The incoming text is kept and a marker added, so a test can tell from the shown page
        // that the filter's result was put back into the component.
        filtered = text + QStringLiteral("<p>filtered</p>");
    }
    QString CleanWikipediaHTML(const QString &) override { return QStringLiteral("<p>cleaned article</p>"); }
    void ShowHyperlinks(const QString &html) override { Pages << html; }
    QStringList Pages;

private:
    TExchangeServices *FOld;
};

} // namespace

// Each test gets a fresh fixture object, but global settings such as RTFFilterOptions and the
// highlight texts outlive it, so the tests that change those save the old values and restore them
// at the end.
class TextAndImageFiles : public ElWindFixture {
protected:
    // A topic of one text component of the type showing the text member,
    // shown, the text current.
    int ShowText(TComponentType type, int member)
    {
        Form->show();
        const int e = AddTopic();
        // The component is built and saved under the element's number before NewElement opens that
        // element in the window. The data object is released here, so later changes have to go
        // through W().
        auto d = NewElementData(e);
        d->CreateNewComponent(1, type);
        d->SetCors(1, 10, 10, 500, 150);
        d->SetTextItem(1, member);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        W().NewElement(e);
        W().TheCurrentComponent = 1;
        return e;
    }
    int ShowHtml(const QString &page) { return ShowText(ctHTM, Db->TextRegistryExt()->SaveHTML(page)); }
    // A topic of one image component showing a new member made of this
    // picture file; the member.
    int ShowPicture(const QString &file)
    {
        // The member is named after the file without its last suffix. The component is created
        // empty first and then given the member, because SetComponentItem needs a component 1 to
        // work on.
        const int image = Db->ImageRegistry->ImportFile(file, QFileInfo(file).completeBaseName());
        ShowComponents({{ctImage}});
        W().SetComponentItem(1, image, rtImage);
        return image;
    }
    // Ask for the path again after each operation instead of keeping it: a conversion, for one,
    // leaves the same member with a file of another suffix.
    QString ImageFile(int image) { return Db->ImageRegistry->FilenameFromPosition(image); }
    // The next input box gets this typed and OK.
    void Type(const QString &typed)
    {
        // The answer is only queued here and runs when the dialog opens, after this method has
        // returned. That is why the typed text is captured by value.
        Messages.Answer(
            [typed](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(typed); },
            QStringLiteral("OK"));
    }
};

TEST_F(TextAndImageFiles, TheRTFFilterKeepsTheUnfilteredCopyAndReportsTheGainWhenAsked)
{
    const QString oldOptions = RTFFilterOptions;
    // The two option strings differ only in the case of their last letter, and the message about
    // the reduced size is expected only with the capital D.
    const struct {
        const char *options;
        bool reported;
    } cases[] = {{"TWBASHrd", false}, {"TWBASHrD", true}};
    for (const auto &c : cases) {
        RTFFilterOptions = QLatin1String(c.options);
        QTextEdit edit;
        // The tabs give the saved RTF its \tab codes, which serve as the tracer: they must still
        // be in the unfiltered copy and be gone from the filtered member.
        edit.setPlainText(QStringLiteral("one\ttwo\tthree"));
        const int member = Db->TextRegistryExt()->SaveRTF(&edit);
        ShowText(ctRTF, member);
        Messages.Texts.clear();
        // One OK is queued in both cases and must be used up in both, so the filter shows a
        // message even when it does not report the gain.
        Messages.Answer(QStringLiteral("OK"));
        W().MIFilterClick();
        EXPECT_EQ(Messages.Pending(), 0);
        const QString unfiltered =
            QString::fromLatin1(FileBytes(Db->GetTempPath() + QStringLiteral("/unfiltered.rtf")));
        EXPECT_TRUE(unfiltered.contains(QStringLiteral("\\tab"))) << c.options;
        const QString again = Db->GetTempPath() + QStringLiteral("/again.rtf");
        auto *texts = Db->TextRegistryExt();
        // The text is extracted again from the same member, which shows that the filter replaced
        // the member's content in place.
        ASSERT_TRUE(
            texts->ExtractTempRTFFile(QString(), texts->SlotFromPosition(member), texts->GetSlotData(member), again));
        EXPECT_FALSE(QString::fromLatin1(FileBytes(again)).contains(QStringLiteral("\\tab"))) << c.options;
        EXPECT_EQ(Messages.Showed(QStringLiteral("File size reduced by ")), c.reported) << c.options;
    }
    RTFFilterOptions = oldOptions;
}

TEST_F(TextAndImageFiles, TheHTMLFilterRewritesTheTextAndAWikipediaPageIsCleanedWhenAsked)
{
    TExchangeRecorder exchange;
    // The Wikipedia phrase in the page is what brings up the question. The plain page has no
    // answer queued and must pass straight to the filter, while Yes leads to the recorder's
    // cleaned page.
    const struct {
        const char *page, *answer, *shown;
    } cases[] = {
        {"<p>plain page</p>", nullptr, "filtered"},
        {"<p>From Wikipedia, the free encyclopedia</p>", "Yes", "cleaned article"},
    };
    for (const auto &c : cases) {
        ShowHtml(QLatin1String(c.page));
        if (c.answer)
            Messages.Answer(QLatin1String(c.answer));
        W().MIFilterClick();
        EXPECT_EQ(Messages.Pending(), 0);
        ASSERT_NE(W().Web(1), nullptr);
        EXPECT_TRUE(W().Web(1)->Text().contains(QLatin1String(c.shown))) << c.page;
    }
}

TEST_F(TextAndImageFiles, AnHTMLFileLinkIsPickedInTheProgramsBrowserInTheHTMLFolder)
{
    const QString folder = CollectionsFolder() + QStringLiteral("/pages");
    QDir().mkpath(folder);
    Db->HTMPath = folder;
    const struct {
        const char *chosen; // null: the browser is closed
        const char *href;
    } cases[] = {
        {"/pages/notes one.htm", "/pages/notes one.htm\">Link</a>"},
        {nullptr, nullptr},
    };
    for (const auto &c : cases) {
        ShowHtml(QStringLiteral("<p>text</p>"));
        W().TheCurrentComponent = 1;
        QString startedIn;
        ScriptedAnswerer answers;
        // The lambda captures by reference, which works because the dialog opens and closes inside
        // LinkToHTMLFileClick, while startedIn and the table are still alive. A failed ASSERT in
        // it leaves only the lambda, not the test.
        answers.Then([&](QDialog *d) {
            auto *browser = dynamic_cast<TFileBrowser *>(d);
            ASSERT_NE(browser, nullptr) << d->metaObject()->className();
            startedIn = browser->TheStartPath;
            if (c.chosen) {
                // The result has to be set before done ends the dialog, since the command goes on
                // from there with the chosen file.
                browser->TheResult = CollectionsFolder() + QLatin1String(c.chosen);
                d->done(QDialog::Accepted);
            } else {
                d->done(QDialog::Rejected);
            }
        });
        W().LinkToHTMLFileClick();
        EXPECT_EQ(answers.Pending(), 0);
        // The start path is cleaned first, so a trailing slash makes no difference to the
        // comparison.
        EXPECT_EQ(QDir::cleanPath(startedIn), folder);
        const QString source = W().Web(1)->SourceText(false);
        if (c.href)
            EXPECT_TRUE(source.contains(QStringLiteral("href=\"file://") + CollectionsFolder() + QLatin1String(c.href)))
                << source.toStdString();
        else
            EXPECT_FALSE(source.contains(QStringLiteral("href"))) << source.toStdString();
    }
}

TEST_F(TextAndImageFiles, SearchHighlightsAreShownAskingForATextOnlyWhenNoneIsSetAndCleared)
{
    const QString oldFirst = HighlightText, oldSecond = SecondHighlightText;
    const struct {
        const char *first, *second; // the search texts before
        const char *typed;          // the answer to the question; null: none asked
        const char *answer;
        int marks;                  // highlighted words
    } cases[] = {
        {"", "", "alpha", "OK", 2},
        {"", "", "alpha", "Cancel", 0},
        {"beta", "", nullptr, nullptr, 1},
        {"alpha", "beta", nullptr, nullptr, 3},
    };
    for (const auto &c : cases) {
        // The page has alpha twice and beta once, which gives the expected marks: 2 for alpha, 1
        // for beta and 3 when both search texts are set.
        ShowHtml(QStringLiteral("<p>alpha beta alpha</p>"));
        HighlightText = QLatin1String(c.first);
        SecondHighlightText = QLatin1String(c.second);
        if (c.answer) {
            if (QLatin1String(c.answer) == QLatin1String("OK"))
                Type(QLatin1String(c.typed));
            else
                Messages.Answer(QLatin1String(c.answer));
        }
        // The count of dialogs is taken just before the command, so the difference shows whether
        // exactly one question was asked, or none when a search text was already set.
        const int shown = Messages.Shown();
        W().ShowHighlights();
        EXPECT_EQ(Messages.Shown(), shown + (c.answer ? 1 : 0)) << c.first << "/" << c.second;
        EXPECT_EQ(Messages.Pending(), 0);
        const QString source = W().Web(1)->SourceText(false);
        // Each highlighted word carries the name SearchHighlight once in the source, so counting
        // the name counts the words.
        EXPECT_EQ(int(source.count(QStringLiteral("SearchHighlight"), Qt::CaseInsensitive)), c.marks)
            << source.toStdString();
        W().ClearHighlights();
        const QString cleared = W().Web(1)->SourceText(false);
        EXPECT_FALSE(cleared.contains(QStringLiteral("SearchHighlight"), Qt::CaseInsensitive)) << cleared.toStdString();
        EXPECT_TRUE(W().Web(1)->Text().contains(QStringLiteral("alpha beta alpha")));
    }
    HighlightText = oldFirst;
    SecondHighlightText = oldSecond;
}

TEST_F(TextAndImageFiles, ParsingTurnsTagsTypedAsTextIntoMarkup)
{
    ShowHtml(QStringLiteral("<p>ab &lt;b&gt;bold&lt;/b&gt; cd</p>"));
    // The selection counts characters as displayed, not as written in the source. In "ab
    // <b>bold</b> cd" the typed tag starts at offset 3, and 3 + 4 + 4 characters make the length
    // 11.
    W().SetTextSelection(1, 3, 11);
    W().MIParseHTMLClick();
    const QString source = W().Web(1)->SourceText(false);
    const QRegularExpression bold(QStringLiteral("<b>bold</b>"), QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(source.contains(bold)) << source.toStdString();
    EXPECT_FALSE(source.contains(QStringLiteral("&lt;b&gt;")));
}

TEST_F(TextAndImageFiles, TheChosenTitleComesFromTheEditorTheFirstOrTheCurrentText)
{
    const struct {
        int choice;
        const char *typed, *title;
        int titleComponent;
    } cases[] = {{1, "Typed title", "Typed title", 0}, {2, nullptr, "First text", 2}, {3, nullptr, "Second text", 2}};
    for (const auto &c : cases) {
        ShowComponents({{ctText, QStringLiteral("First text")}, {ctText, QStringLiteral("Second text")}});
        W().TheCurrentComponent = 2;
        const int choice = c.choice;
        // The choice is made through the radio button whose object name ends in its number, so
        // renaming those buttons breaks this test.
        Messages.Answer(
            [choice](QDialog *d) {
                d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(choice))->setChecked(true);
            },
            QStringLiteral("OK"));
        Main.Titles.clear();
        W().ChooseTitle();
        // Only the first choice opens an editor, and the title is sent when StoreEditedTitle is
        // called, which also closes it. The other two choices set the title at once and must leave
        // no editor behind.
        if (c.typed) {
            ASSERT_NE(TitleEditor(), nullptr);
            TitleEditor()->TitleMemo->setPlainText(QLatin1String(c.typed));
            TitleEditor()->StoreEditedTitle();
        }
        EXPECT_EQ(TitleEditor(), nullptr) << c.choice;
        EXPECT_EQ(Messages.Pending(), 0) << c.choice;
        EXPECT_EQ(Main.Titles, QStringList{QLatin1String(c.title)}) << c.choice;
        EXPECT_EQ(W().TitleComponent, c.titleComponent) << c.choice;
    }
}

TEST_F(TextAndImageFiles, ConvertingAPictureGivesItAFileOfTheNewKind)
{
    const struct {
        int format;
        const char *suffix;
    } cases[] = {{ifJPG, "jpg"}, {ifBMP, "bmp"}};
    for (const auto &c : cases) {
        // The format number goes into the file name, so each pass starts from a picture file of
        // its own.
        const int image = ShowPicture(Picture(QStringLiteral("convert%1.png").arg(c.format), QSize(30, 20)));
        W().ConvertImage(1, c.format, false);
        const QString file = ImageFile(image);
        EXPECT_EQ(QFileInfo(file).suffix().toLower(), QLatin1String(c.suffix));
        // Loading the file again proves more than the suffix does: an unreadable file would give
        // an empty image with no size.
        EXPECT_EQ(QImage(file).size(), QSize(30, 20)) << c.suffix;
    }
}

TEST_F(TextAndImageFiles, ScalingPutsTheScaledPictureInPlaceOfTheMembersFile)
{
    const int image = ShowPicture(Picture(QStringLiteral("scale.png"), QSize(80, 40)));
    ScriptedAnswerer answers;
    // The slider value is a percentage of each side, not of the area: 50 turns 80 by 40 into 40 by
    // 20.
    answers.Then([](QDialog *d) { d->findChild<QSlider *>(QStringLiteral("ScaleBar"))->setValue(50); },
                 QStringLiteral("OK"));
    W().MIScaleImageClick();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(QImage(ImageFile(image)).size(), QSize(40, 20));
}

TEST_F(TextAndImageFiles, CompressingAllPicturesReportsTheGainAndAsksForTheLayout)
{
    // Noise does not compress: a large file.
    QImage noise(300, 300, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. At three random bytes a pixel, 300 by
    // 300 pixels hold about 270,000 bytes that PNG can hardly shrink, well above the 100,000
    // asserted below.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString large = CollectionsFolder() + QStringLiteral("/outside/large.png");
    QDir().mkpath(QFileInfo(large).path());
    ASSERT_TRUE(noise.save(large));
    const int image = ShowPicture(large);
    const int e = W().TheElement();
    const qint64 before = QFileInfo(ImageFile(image)).size();
    ASSERT_GT(before, 100000);
    // The limit is typed in thousands of bytes: 50 means that the file may take at most 50,000.
    Type(QStringLiteral("50"));
    W().MICompressImagesClick();
    EXPECT_LE(QFileInfo(ImageFile(image)).size(), 50000);
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("Total image files size: "))) << Messages.Last().toStdString();
    EXPECT_FALSE(Messages.Last().endsWith(QStringLiteral("->100%")));
    EXPECT_TRUE(Posted(WM_QV_APPLYDEFAULTLAYOUT, e));
}

TEST_F(TextAndImageFiles, RenamingNeedsAMemberAndAsksItsNewName)
{
    const int image = ShowPicture(Picture(QStringLiteral("old.png"), QSize(8, 8)));
    Type(QStringLiteral("New picture name"));
    W().MIRenameMemberClick();
    int p = image;
    EXPECT_EQ(Db->ImageRegistry->GetName(p), QStringLiteral("New picture name"));

    // The second part uses a new component without a member. No answer is queued, because the
    // command must explain itself instead of asking for a name.
    ShowComponents({{ctImage}});
    W().MIRenameMemberClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("No member associated with the component"));
}

TEST_F(TextAndImageFiles, TheLinksOfAnHTMLTextAreListed)
{
    TExchangeRecorder exchange;
    ShowHtml(QStringLiteral("<p><a href=\"http://example.org/x\">x</a></p>"));
    W().MIOpenHyperlinksClick();
    // This has to be an ASSERT, as the next line reads the first page and would index an empty
    // list if nothing had been recorded.
    ASSERT_EQ(exchange.Pages.size(), 1);
    EXPECT_TRUE(exchange.Pages[0].contains(QStringLiteral("http://example.org/x")));
}

TEST_F(TextAndImageFiles, FilteringAPlainTextDoesNothing)
{
    ShowComponents({{ctText, QStringLiteral("just words")}});
    // The member number is compared as well as the text, since a filter that saved an identical
    // copy as a new member would leave the text unchanged.
    const int member = W().ComponentData->GetTextItem(1);
    W().MIFilterClick();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(W().ComponentData->GetTextItem(1), member);
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("just words"));
}

TEST_F(TextAndImageFiles, APlainMemberOfAnRTFComponentHasNoFormattingToRemove)
{
    ShowComponents({{ctRTF, QStringLiteral("already plain")}});
    W().MIPlainTextClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("This text contains no formatting:\r\n\r\n\"already plain\""));
}

TEST_F(TextAndImageFiles, CroppingWithoutATrimOnlyExplains)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("crop.png", QSize(20, 10)), QStringLiteral("crop"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    const QString file = Db->ImageRegistry->FilenameFromPosition(image);
    // Comparing the bytes also catches a file that was written again with the same picture and
    // size.
    const QByteArray before = FileBytes(file);
    W().CropImage(1);
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("You need to zoom or trim the picture to define the margins of the crop"));
    EXPECT_EQ(FileBytes(file), before);
}

TEST_F(TextAndImageFiles, ACroppedPictureKeepsItsOldDate)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("wide.png", QSize(40, 20)), QStringLiteral("wide"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    const QString file = Db->ImageRegistry->FilenameFromPosition(image);
    // The date must be read before the crop, because the crop writes the picture anew and the old
    // date has to be carried over to the result.
    const QDateTime date = QFileInfo(file).lastModified();
    // The trim leaves half of each side, so 40 by 20 becomes 20 by 10. Once the crop has been
    // applied the trim must be gone, or it would cut the smaller picture a second time.
    W().SetTrimPercent(1, 0, 0, 50, 50);
    Messages.Answer(QStringLiteral("Yes"));
    W().CropImage(1);
    const QString cropped = Db->ImageRegistry->FilenameFromPosition(image);
    EXPECT_EQ(QImage(cropped).size(), QSize(20, 10));
    EXPECT_EQ(QFileInfo(cropped).lastModified(), date);
    EXPECT_FALSE(W().TrimSet(1));
    EXPECT_FALSE(QFileInfo::exists(Db->GetTempPath() + QStringLiteral("/trimmed.jpg")));
}

TEST_F(TextAndImageFiles, ACloneIsANewMemberNamedAfterItsSource)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("owl.png", QSize(8, 8)),
                                                    QStringLiteral("Owl (source=http://birds.example/owl.png)"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    W().CloneImage(QStringLiteral("cloned"), 0);
    const int clone = W().ComponentData->GetImageItem(1);
    ASSERT_GT(clone, 0);
    EXPECT_NE(clone, image);
    int p = clone;
    // Only the start of the name is compared, so the registry may add something behind it.
    EXPECT_TRUE(Db->ImageRegistry->GetName(p).startsWith(QStringLiteral("Owl (from: birds.example/owl.png) (cloned)")));
}

TEST_F(TextAndImageFiles, FittingToTheBitmapShowsThePictureAtItsSize)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("small.png", QSize(40, 30)), QStringLiteral("small"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    W().SetStretch(1, stProportional);
    W().FitImage(1, 2);
    int x = 0, y = 0, w = 0, h = 0;
    W().GetCors(1, x, y, w, h);
    // The component may be larger than the 40 by 30 bitmap but not smaller, and the stretch has to
    // change from proportional to normal so that the picture is drawn unscaled.
    EXPECT_GE(w, 40);
    EXPECT_GE(h, 30);
    EXPECT_EQ(W().GetStretch(1), stNormal);
}

TEST_F(TextAndImageFiles, ThePictureInsertedTwiceIsShownOnce)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("twice.png", QSize(8, 8)), QStringLiteral("twice"));
    const int e = ShowComponents({{ctText, QStringLiteral("caption")}});
    W().InsertPictureToElement(e, image);
    W().InsertPictureToElement(e, image);
    int shown = 0;
    // Components are numbered from 1. The loop counts the ones that show this very member, so the
    // caption and other components do not disturb the result.
    for (int i = 1; i <= W().ComponentNo(); ++i)
        if (W().GetType(i) == ctImage && W().ComponentData->GetImageItem(i) == image)
            ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(TextAndImageFiles, ANewArticleFromALongFileStartsWithItsLengthsAFactor)
{
    const QString file = CollectionsFolder() + QStringLiteral("/outside/article.txt");
    QDir().mkpath(QFileInfo(file).path());
    {
        // The inner block closes the file when f goes out of scope, so all 20,000 characters are
        // on disk before the article is read.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'a'));
    }
    Db->HTMPath = Db->TextPath = QFileInfo(file).path();
    ScriptedAnswerer answers;
    // The answers are used in the order given: a Yes, then the file browser, then another Yes. A
    // further or missing dialog shifts them, which the browser cast or the Pending check reveals.
    answers.Click(QStringLiteral("Yes"));
    answers.Then([file](QDialog *d) {
        auto *browser = dynamic_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr) << d->metaObject()->className() << " " << DialogText(d).toStdString();
        browser->TheResult = file;
        d->done(QDialog::Accepted);
    });
    answers.Click(QStringLiteral("Yes"));
    ASSERT_TRUE(W().AddHTMLArticle(1, 1, QString(), etTopic));
    EXPECT_EQ(answers.Pending(), 0);
    // The expected value works out at about 1.257426, so the tolerance of 1e-6 is fine enough to
    // tell it from a plain 1.25.
    EXPECT_NEAR(Db->GetAFactor(W().TheElement()), 1.25 + 0.75 * 0.5 / 50.5, 1e-6);
}

TEST_F(TextAndImageFiles, ANewTaskArticleIsATaskOfItsLengthTitledByItsDescription)
{
    // The task's description is the article's title unless the user writes
    // another in the parameters dialog; a topic gets no task.
    const struct {
        TElementType type;
        const char *typed; // null: the description is left as proposed
        const char *title;
    } cases[] = {
        {etTask, nullptr, "Read the manual"},
        {etTask, "Phone Ann about it", "Phone Ann about it"},
        {etTopic, nullptr, "Read the manual"},
    };
    for (const auto &c : cases) {
        const bool task = c.type == etTask;
        // An answer is queued only for tasks. For the topic the parameters dialog must not come up
        // at all.
        if (task)
            Messages.Answer(
                [typed = c.typed](QDialog *d) {
                    if (typed)
                        d->findChild<QPlainTextEdit *>(QStringLiteral("Description"))->setPlainText(QLatin1String(typed));
                },
                QStringLiteral("OK"));
        Main.Titles.clear();
        ASSERT_TRUE(W().AddHTMLArticle(0, 1, QStringLiteral("<p>Read the manual</p>"), c.type)) << c.title;
        EXPECT_EQ(Messages.Pending(), 0) << c.title;
        const int added = W().TheElement();
        EXPECT_EQ(Db->GetElementType(added), c.type);
        int taskNo = 0, tasklist = 0;
        // Both numbers start at 0, and a task number of 0 afterwards stands for an element without
        // a task.
        Db->GetTaskData(added, taskNo, tasklist);
        EXPECT_EQ(taskNo > 0, task) << c.title;
        if (task) {
            EXPECT_EQ(tasklist, CurrentTasklistNo);
            const TTaskInfo info = Db->GetTaskInfo(tasklist, taskNo);
            EXPECT_DOUBLE_EQ(info.Value, 1);
            EXPECT_DOUBLE_EQ(info.Time, 1) << "a text counts 1,000 characters";
        }
        ASSERT_FALSE(Main.Titles.isEmpty()) << c.title;
        EXPECT_EQ(Main.Titles.last(), QLatin1String(c.title));
    }
}

TEST_F(TextAndImageFiles, ProcessRunsTheChosenPictureOperation)
{
    // Choice number (Zoom 1, Unzoom 2, Extract 3, Crop 4, Clone 5, Compress
    // 6, Scale 7, Cancel 8), the answers after it; what the picture becomes.
    struct Case {
        int choice;
        const char *confirm;
        bool newMember, trimKept;
        QSize size;
    };
    // Every pass starts with a 40 by 20 picture trimmed to half of each side. Unzoom drops the
    // trim and keeps the size, Crop cuts the same member to 20 by 10 after a Yes, Clone puts the
    // cut picture into a new member, and Cancel leaves both picture and trim alone.
    for (const Case &c : {Case{2, nullptr, false, false, QSize(40, 20)}, Case{4, "Yes", false, false, QSize(20, 10)},
                          Case{5, nullptr, true, false, QSize(20, 10)}, Case{8, nullptr, false, true, QSize(40, 20)}}) {
        SCOPED_TRACE(c.choice);
        const int image = ShowPicture(Picture("process.png", QSize(40, 20)));
        W().TheCurrentComponent = 1;
        W().SetTrimPercent(1, 0, 0, 50, 50);
        Messages.Answer(
            [n = c.choice](QDialog *d) {
                d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n))->setChecked(true);
            },
            QStringLiteral("OK"));
        if (c.confirm)
            Messages.Answer(QLatin1String(c.confirm));
        W().MIZoomOptionsClick();
        // The member is read back from the component, because after Clone it is no longer the one
        // that was imported, and the size below must be that of the new file.
        const int member = W().ComponentData->GetImageItem(1);
        EXPECT_EQ(member != image, c.newMember);
        EXPECT_EQ(W().TrimSet(1), c.trimKept);
        EXPECT_EQ(QImage(ImageFile(member)).size(), c.size);
        EXPECT_EQ(Messages.Pending(), 0);
    }
}
