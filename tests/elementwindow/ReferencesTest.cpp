// References in the element window: label marking in an article, the
// reference block's lines, editing, deprecating, the reference button and its
// hint.
#include "elementwindow/ElWindFixture.h"
#include "elementwindow/reading/ReferenceRules.h"
#include "exchange/mail/MailText.h"

#include "components/web/Web.h"
#include "core/text/StrUtils.h"
#include "registries/references/ReferenceFormat.h"
#include "support/ServiceDoubles.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Stores the titles it is given, as the program's main window does, so that
// a title set by hand stays.
class TTitleStoringMain : public TCollectionMainWindow {
public:
    // NewTitle writes through this pointer without a test for null, so it has to be set before the
    // main window can be told of a title; References::SetUp does that.
    TDatabase *Db = nullptr;
    // Lets the base class handle the title first, then writes it to the database. The caption
    // follows only when the element window is showing that same element, so a title given to
    // another element leaves the caption alone.
    bool NewTitle(int element, const QString &title) override
    {
        TCollectionMainWindow::NewTitle(element, title);
        Db->SetTitle(element, title);
        if (TElWind *w = ElWind(); w && w->TheElement() == element)
            w->SetWindowCaption(title);
        return true;
    }
};

} // namespace

// Runs the element window against a main window double that stores titles, so a test can follow a
// marked title from the command to the list of titles and on to the database. ShowHtml prepares
// the page, Choose queues the answer to the choice dialog, and Source reads the result back.
class References : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        // The base SetUp has to run first: this takes the database it made.
        Main.Db = Db.get();
        // SetMainWindow hands back the main window it replaces, which is kept for TearDown.
        FOldMain = Services().SetMainWindow(&Main);
    }
    void TearDown() override
    {
        // Main stays installed while the base class takes its objects down, so a call made to the
        // main window meanwhile still has a target. Main is a member and dies with the fixture,
        // which is why the former one must be back before that.
        ElWindFixture::TearDown();
        Services().SetMainWindow(FOldMain);
    }
    TTitleStoringMain Main;
    TMainWindowServices *FOldMain = nullptr;
    // A topic of one HTML component showing the page, shown, current.
    int ShowHtml(const QString &page)
    {
        Form->show();
        const int e = AddTopic();
        auto d = NewElementData(e);
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 600, 200);
        // The component holds the number that the text registry gives the saved page, not the HTML
        // itself.
        d->SetTextItem(1, Db->TextRegistryExt()->SaveHTML(page));
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        W().NewElement(e);
        W().TheCurrentComponent = 1;
        return e;
    }
    // Queues an answer for a dialog that is still to come, so it must be called before the command
    // that opens it. Choose(2) checks the radio button named Choice2 and then presses OK; OK is
    // pressed even when the option chosen is the one that cancels.
    void Choose(int option)
    {
        Messages.Answer(
            [option](QDialog *d) {
                d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(option))->setChecked(true);
            },
            QStringLiteral("OK"));
    }
    QString Source() { return W().Web(1)->SourceText(true); }
};

TEST(ReferenceRules, ANewLineOfALabelGoesFirstAndTheOldOneIsRetagged)
{
    const QString once = AddReferenceLine(QString(), QStringLiteral("Title"), QStringLiteral("First"));
    const QString twice = AddReferenceLine(once, QStringLiteral("Title"), QStringLiteral("Second"));
    // The leading # keeps the two counts apart, since "#Title:" does not occur inside
    // "#OldTitle:". One of each means the first line was renamed, neither doubled nor dropped.
    EXPECT_EQ(twice.count(QStringLiteral("#Title:")), 1);
    EXPECT_EQ(twice.count(QStringLiteral("#OldTitle:")), 1);
    EXPECT_LT(twice.indexOf(QStringLiteral("#Title: Second")), twice.indexOf(QStringLiteral("#OldTitle: First")));
    // The page has one paragraph, and the block must close directly before the body does, which
    // makes it the last thing in the body.
    const QString block = InsertReferenceBlock(QStringLiteral("<html><body><p>x</p></body></html>"), twice);
    EXPECT_TRUE(block.endsWith(QStringLiteral("</QuorvalenReference></body></html>"))) << block.toStdString();
    // The fragment closes a bold and a font element that it does not open itself, so it is
    // complete only behind markup that opened them. The address appears twice, as the mailto
    // target and as the visible text.
    EXPECT_EQ(ReferenceLabelMarking(QStringLiteral("E-mail"), QStringLiteral("a@b.c")),
              QStringLiteral("<span class=headers>E-mail:</span></b><span class=RefText> "
                             "<a href=\"mailto:a@b.c\">a@b.c</a></span></font>"));
}

TEST(ReferenceRules, TextsAreCleanedForLabelsAndTitles)
{
    const struct {
        // In the first row the label goes, the bold tags vanish without leaving a space, the line
        // break turns into a comma and a space, and the comma at the end is cut. The second shows
        // that a label without # is found too and that a run of commas shrinks to one. The third
        // loses its "Selected portion of:" prefix.
        const char *text, *label, *clean;
    } fields[] = {{"#Title: <b>Deep</b> sea<br>fish,", "Title", "Deep sea, fish"},
                  {"Author:  Ann ,, Lee", "Author", "Ann, Lee"},
                  {"Selected portion of: Notes", "Source", "Notes"}};
    for (const auto &f : fields) {
        QString value = QLatin1String(f.text);
        // The field is cleaned in place, hence the fresh copy for each row.
        CleanReferenceField(value, QLatin1String(f.label));
        EXPECT_EQ(value, QLatin1String(f.clean)) << f.text;
    }
    // Outer quotes, the doubled space and the trailing comma go, while the paragraph tag becomes a
    // comma and a space.
    EXPECT_EQ(TidyTitleReference(QStringLiteral(" \"A  title<p>part two\" ,")), QStringLiteral("A title, part two"));
}

TEST(ReferenceRules, TheButtonHintNamesTheSourceWithoutBars)
{
    const QString text = QStringLiteral("#Title: Left | right\n#Link: http://example.com/a|b");
    const QString hint = ReferenceButtonHint(QString(), text);
    // The bar inside the link is changed as well, so the hint is text to read and not a source to
    // take the link from.
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Go to the source: \n  http://example.com/a!b"))) << hint.toStdString();
    EXPECT_FALSE(hint.contains(u'|'));
    EXPECT_TRUE(hint.contains(QStringLiteral("CURRENT REFERENCE DATA:\n#Title: Left ! right")));
    // With neither a linked element nor reference text the hint shrinks to this one line. A linked
    // element, as in the next check, adds the advice on resetting the link at its end.
    EXPECT_EQ(ReferenceButtonHint(QString(), QString()), QStringLiteral("Go to the source: [none]"));
    EXPECT_TRUE(ReferenceButtonHint(QStringLiteral("Topic #3: Article"), QString())
                    .endsWith(QStringLiteral("To reset this link Ctrl+Shift+click the reference button")));
}

TEST_F(References, MarkingATitleTwiceKeepsOneTitleLineAndOneOldTitleLineNewFirst)
{
    ShowHtml(QStringLiteral("<html><body><p>First Second</p></body></html>"));
    // The arguments are component, start and length: 0 and 5 cover "First".
    W().SetTextSelection(1, 0, 5);
    W().MITitleRefClick();
    EXPECT_TRUE(Source().contains(QStringLiteral("#Title: First"))) << Source().toStdString();
    EXPECT_EQ(Main.Titles.last(), QStringLiteral("First"));

    const QString shown = W().Web(1)->Text();
    // The first marking has added reference lines to the page, so the position of "Second" is
    // looked up in the text as now shown instead of being counted from the original page.
    const int at = int(shown.indexOf(QStringLiteral("Second")));
    ASSERT_GE(at, 0) << shown.toStdString();
    W().SetTextSelection(1, at, 6);
    Choose(2); // the new value
    W().MITitleRefClick();
    // An empty queue proves that the choice dialog did open and took the answer.
    EXPECT_EQ(Messages.Pending(), 0);
    const QString source = Source();
    EXPECT_EQ(source.count(QStringLiteral("#Title:")), 1) << source.toStdString();
    EXPECT_EQ(source.count(QStringLiteral("#OldTitle:")), 1);
    EXPECT_LT(source.indexOf(QStringLiteral("#Title: Second")), source.indexOf(QStringLiteral("#OldTitle: First")));
    EXPECT_EQ(Main.Titles.last(), QStringLiteral("Second"));
    EXPECT_EQ(W().TitleComponent, 0);
}

TEST_F(References, CancellingTheChoiceForAnExtractsCaptionMarksNothing)
{
    ShowHtml(QStringLiteral("<html><body><p>Word here</p></body></html>"));
    W().SetWindowCaption(QStringLiteral("Ex: Some article"));
    const QString before = Source();
    W().SetTextSelection(1, 0, 4);
    Choose(5); // Cancel
    // Titles reported while the element was being set up are dropped, so an empty list at the end
    // speaks for the command alone.
    Main.Titles.clear();
    W().MITitleRefClick();
    EXPECT_EQ(Messages.Pending(), 0) << "the caption was offered";
    EXPECT_FALSE(Source().contains(QStringLiteral("RefText")));
    EXPECT_FALSE(Source().contains(QStringLiteral("#Title:")));
    EXPECT_TRUE(Main.Titles.isEmpty());
    EXPECT_EQ(Source(), before);
}

TEST_F(References, DeprecatedAndSecureLinksAreRefusedWithTheirText)
{
    const struct {
        const char *link, *message;
    } cases[] = {{"http(old)://example.com/page", "This reference has already been deprecated\r\nLink: "},
                 {"https://example.com/page", "Only HTTP protocol links can be deprecated\r\nLink: "}};
    for (const auto &c : cases) {
        const int e = ShowHtml(QStringLiteral("<p>text</p>"));
        // The link goes straight into the database, past any check in the window, so the refusal
        // can come only from the deprecate command.
        Db->AddReferences(e, QStringLiteral("Title"), QLatin1String(c.link), QStringLiteral("Source"));
        W().MIDeprecateClick();
        EXPECT_EQ(Messages.Last(), QLatin1String(c.message) + QLatin1String(c.link)) << c.link;
        EXPECT_EQ(Db->GetReferences(e).Link, QLatin1String(c.link)) << "unchanged";
    }
    QString link = QStringLiteral("http://example.com/page");
    // An empty refusal means the link may be deprecated. The result carries "(old)" after "http",
    // which is the very form that the first row above sees refused.
    EXPECT_TRUE(DeprecationRefusal(link).isEmpty());
    EXPECT_EQ(DeprecatedLink(link), QStringLiteral("http(old)://example.com/page"));
}

TEST_F(References, OneEditedLineWithoutLabelsSetsOnlyTheTitle)
{
    const int e = ShowHtml(QStringLiteral("<p>text</p>"));
    // The answer is queued before the click because the dialog opens and closes inside the
    // command. The typed text has no # labels, so all of it counts as the title.
    Messages.Answer(
        [](QDialog *d) {
            d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("A plain title"));
        },
        QStringLiteral("OK"));
    W().MIEditReferenceClick();
    EXPECT_EQ(Main.Titles.last(), QStringLiteral("A plain title"));
    const TReference r = Db->GetReferences(e);
    EXPECT_EQ(r.Subject, QStringLiteral("A plain title"));
    EXPECT_TRUE(r.Author.isEmpty());
    EXPECT_TRUE(r.Link.isEmpty());
    EXPECT_TRUE(r.Source.isEmpty());
}

TEST_F(References, TheButtonOpensWebLinksAndAsksBeforeAnyOtherTarget)
{
    const struct {
        // A null answer means that no question is expected, a null opened that nothing may be
        // launched. The first row also shows that "(old)" is taken out of a deprecated link before
        // it is opened.
        const char *link, *answer, *opened;
    } cases[] = {{"http(old)://example.com/a", nullptr, "http://example.com/a"},
                 {"file:///etc/passwd", "No", nullptr},
                 {"file:///tmp/notes.txt", "Yes", "file:///tmp/notes.txt"}};
    for (const auto &c : cases) {
        // A new recorder for each row starts with an empty list, so one URL in it belongs to this
        // row.
        TUrlRecorder launcher;
        const int e = ShowHtml(QStringLiteral("<p>text</p>"));
        Db->AddReferences(e, QStringLiteral("Title"), QLatin1String(c.link), QString());
        // The message count runs on through the loop, so each row compares it with its own
        // starting value.
        const int shown = Messages.Shown();
        if (c.answer)
            Messages.Answer(QLatin1String(c.answer));
        W().ReferenceBtnClick(0);
        EXPECT_EQ(Messages.Shown(), shown + (c.answer ? 1 : 0)) << c.link;
        if (c.answer)
            EXPECT_TRUE(Messages.Last().contains(QLatin1String(c.link))) << "the whole target is shown";
        if (c.opened) {
            ASSERT_EQ(launcher.Urls.size(), 1) << c.link;
            EXPECT_EQ(launcher.Urls[0].toString(), QLatin1String(c.opened));
        } else {
            EXPECT_TRUE(launcher.Urls.isEmpty()) << c.link;
        }
    }
}

TEST_F(References, TheReferenceMenuOffersEveryCommandAndDownloadForcesTheVideoReferences)
{
    const int e = ShowHtml(QStringLiteral("<p>text</p>"));
    Db->AddReferences(e, QStringLiteral("Title"), QStringLiteral("https://example.com/v"), QString());
    auto *menu = Form->findChild<QMenu *>(QStringLiteral("MIReferenceMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // Separators are skipped and the text is cut at the first tab, so anything a menu text carries
    // behind a tab does not matter here.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            entries << a->objectName() + u'=' + a->text().section(u'\t', 0, 0);
    // Order counts as well as content. Two entries read "Link", and only their object names, Link1
    // and MILinkReference, tell them apart.
    EXPECT_EQ(entries, QStringList({"MITitleRef=Title", "MIAuthor=Author", "MIDateRef=Date", "MISource=Source",
                                    "Email1=E-mail", "Link1=Link", "MIComment=Comment", "MISelectReference=Select",
                                    "MIEditReference=Edit", "MIAddReference=Add", "MILinkReference=Link",
                                    "MIDeleteReference=Delete", "MIDeprecate=Deprecate", "MICopyReferences=Copy",
                                    "MIShowReferences=Show", "MIShowCitation=Show citation",
                                    "MIInsertCitation=Insert citation", "MIDownload=Download"}));
    const int shown = Messages.Shown();
    EXPECT_FALSE(W().ForcedReferenceDownload);
    // Triggering the action instead of calling the handler tests the menu's connection too. The
    // command sets the flag and leaves the link, the shown element and the message count as they
    // were.
    menu->findChild<QAction *>(QStringLiteral("MIDownload"))->trigger();
    EXPECT_TRUE(W().ForcedReferenceDownload);
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(Db->GetReferences(e).Link, QStringLiteral("https://example.com/v"));
    EXPECT_EQ(W().TheElement(), e);
}
