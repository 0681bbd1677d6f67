/*
 * Checks how a page from a known site becomes an element of the collection. The first tests call
 * the text functions directly, with tables for titles, addresses, cleaned HTML, canonical links
 * and references. The import tests then run ImportSitePage on a new collection, mostly with a fake
 * browser document, and read the result back from storage. The last group replaces the global
 * functions that open an article, list the browser's documents and show the import dialog, and
 * clears them after each test, so OpenWikipediaArticle runs without a real browser.
 */
#include "exchange/web/SitePages.h"

#include "components/ComponentData.h"
#include "components/web/Web.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/DateText.h"
#include "database/CollectionFixture.h"
#include "database/Database.h"
#include "elementwindow/ElWindFixture.h"
#include "exchange/FakeBrowserDocument.h"
#include "memory/older/OlderServices.h"
#include "platform/web/WebBridge.h"
#include "platform/web/WebBrowser.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/text/TextRegistry.h"
#include "support/LocalHttpServer.h"
#include "support/ServiceDoubles.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One row of the title table: the page title as the browser gives it, the title expected after
// stripping, and the label the site type should have.
struct SuffixCase {
    TImportableType Type;
    QString Title, Stripped, Label;
};

TEST(SitePages, TitleSuffixesAndLabelsFollowTheSite)
{
    // Suffixes are matched by exact case, so "- wikipedia" stays. The articles site has its suffix
    // in lower case although its label is capitalised, so the capitalised suffix stays there too.
    // For videos the play sign is removed wherever it stands, together with one blank. Types
    // without a suffix of their own leave the title alone.
    const QList<SuffixCase> cases = {
        {itWiki, "Tower of London - Wikipedia", "Tower of London", "Wikipedia"},
        {itWiki, "Tower of London - wikipedia", "Tower of London - wikipedia", "Wikipedia"},
        {itYT, "\u25B6 Cats at play - YouTube", "Cats at play", "YouTube"},
        {itYT, "Cats \u25B6 at play", "Cats at play", "YouTube"},
        {itQVHelp, "Repetitions - Quorvalen Help", "Repetitions", "Quorvalen Help"},
        {itQVCompendium, "Priority queue - Quorvalen Compendium", "Priority queue", "Quorvalen Compendium"},
        {itQVArticles, "Sleep and memory - quorvalen articles", "Sleep and memory", "Quorvalen Articles"},
        {itQVArticles, "Sleep and memory - Quorvalen Articles", "Sleep and memory - Quorvalen Articles",
         "Quorvalen Articles"},
        {itAll, "News - Wikipedia", "News - Wikipedia", ""},
        {itPictures, "Photo - YouTube", "Photo - YouTube", "Pictures"},
    };
    for (const SuffixCase &c : cases) {
        // StripTitleSuffix changes its argument in place, so it works on a copy of the constant
        // row.
        QString title = c.Title;
        StripTitleSuffix(title, c.Type);
        EXPECT_EQ(title, c.Stripped) << c.Title.toStdString();
        EXPECT_EQ(SiteLabel(c.Type), c.Label) << int(c.Type);
    }
}

TEST(SitePages, ArticleAndSearchAddressesEncodeTheText)
{
    // In an article address blanks become underscores, while in a search they become %20 and the
    // word Wikipedia is added. Characters with a meaning in addresses are encoded in both, the
    // slash included, so "B/C" does not turn into a subpage. Other letters are encoded as UTF-8
    // bytes, so the o with two dots gives %C3%B6.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"Tower of London", "https://en.wikipedia.org/wiki/Tower_of_London",
         "https://www.google.com/search?q=Tower%20of%20London%20Wikipedia"},
        {"A&B/C?d=1#e", "https://en.wikipedia.org/wiki/A%26B%2FC%3Fd%3D1%23e",
         "https://www.google.com/search?q=A%26B%2FC%3Fd%3D1%23e%20Wikipedia"},
        {"Gödel", "https://en.wikipedia.org/wiki/G%C3%B6del", "https://www.google.com/search?q=G%C3%B6del%20Wikipedia"},
    };
    for (const auto &[text, article, search] : cases) {
        EXPECT_EQ(WikipediaArticleURL(text), article);
        EXPECT_EQ(WikipediaSearchURL(text), search);
    }
}

// A page as the encyclopedia serves it, with each kind of chrome once.
const QString WikiPage = QStringLiteral(
    "<div id=\"mw-head\">Navigation menu</div>"
    "<h1 id=\"firstHeading\">Tower</h1>"
    "<div id=\"siteSub\">From Wikipedia, the free encyclopedia</div>"
    "<div id=\"contentSub\">Redirect note</div>"
    "<a class=\"mw-jump-link\" href=\"#search\">Jump to search</a>"
    "<table><tr><td class=\"mbox-text\">This <b>article</b> needs citations</td></tr></table>"
    "<div class=\"toc\">Contents list</div>"
    "<p>The <a href=\"/wiki/Castle\">castle</a> and <a href=\"/w/index.php?title=Keep\">keep</a>."
    "<img src=\"//upload.wikimedia.org/t/a.png\"><img src=\"/static/images/x.png\"><img src=\"/math/m.png\"></p>"
    "<h2>History<span class=\"mw-editsection\"><span class=\"mw-editsection-bracket\">[</span>"
    "<a href=\"/w/index.php?title=Tower&action=edit\">edit section</a>"
    "<span class=\"mw-editsection-bracket\">]</span></span></h2>"
    "<div class=\"hidden-block\" style=\"display: none;\">Folded list</div>"
    "<noscript><img src=\"tracker.gif\"></noscript>"
    "<script>document.title = 1;</script><!-- comment text -->"
    "<p>Last paragraph</p>"
    "<div class=\"printfooter\">Retrieved from somewhere</div><div>Footer links</div>");

TEST(SitePages, CleaningAWikiPageKeepsTheArticleAndDropsTheChrome)
{
    QString html = WikiPage;
    CleanWikiHTML(html, itWiki);
    // What stands before the heading is cut, and a fixed opening with an empty large FONT is put
    // in front of the h1.
    EXPECT_TRUE(html.startsWith("<B><FONT size=5></FONT></B><p><p><h1")) << html.toStdString();
    // The last two entries start with the quotation mark, so they match only addresses still
    // without a host. A completed address also contains /wiki/ but not directly after the quote.
    for (const char *gone : {"Navigation menu", "free encyclopedia", "Redirect note", "Jump to search", "Contents list",
                             "edit section", "mw-editsection", "tracker.gif", "document.title", "comment text",
                             "Retrieved from", "Footer links", "\"/wiki/", "\"//upload"})
        EXPECT_FALSE(html.contains(QLatin1String(gone))) << gone << "\n" << html.toStdString();
    // A message cell loses its inner tags and is wrapped in an Ignore span. Addresses that start
    // with one slash get the site's root, and those with two get only "https:". Renaming display
    // to displayz gives a property browsers do not know, so the folded block becomes visible.
    for (const char *kept :
         {"Tower</h1>", "<td><SPAN class=Ignore><strong>MBox</strong>(This article needs citations</SPAN>)</td>",
          "href=\"https://en.wikipedia.org/wiki/Castle\"", "href=\"https://en.wikipedia.org/w/index.php?title=Keep\"",
          "src=\"https://upload.wikimedia.org/t/a.png\"", "src=\"https://en.wikipedia.org/static/images/x.png\"",
          "src=\"https://en.wikipedia.org/math/m.png\"", "style=\"displayz: none;\"", "Folded list", "Last paragraph"})
        EXPECT_TRUE(html.contains(QLatin1String(kept))) << kept << "\n" << html.toStdString();
}

TEST(SitePages, EachSiteGetsItsOwnRootAndOldTableOfContentsForms)
{
    // Each row gives the type, the page, a text that must survive and a text that must be gone.
    // The first three rows show that the root put before an address follows the type, and that a
    // heading tag in capitals works as well.
    const QList<std::tuple<TImportableType, QString, QString, QString>> cases = {
        {itQVHelp, "<h1>A</h1><a href=\"/wiki/B\">b</a>", "href=\"https://help.quorvalen.org/wiki/B\"", ""},
        {itQVCompendium, "<H1>A</H1><a href=\"/index.php?title=B\">b</a>",
         "href=\"https://wiki.quorvalen.org/index.php?title=B\"", ""},
        {itQVArticles, "<h1>A</h1><img src=\"/images/p.png\">", "src=\"https://articles.quorvalen.org/images/p.png\"",
         ""},
        // Without the newer contents box the older forms go: the title, then the box.
        {itWiki,
         "<h1>A</h1><DIV id=toctitle>Contents</DIV><TABLE id=\"toc\" class=x><tr><td>1 Intro</td></tr></TABLE>Body3",
         "Body3", "Intro"},
        {itWiki, "<h1>A</h1><DIV class=\"metadata\">meta</DIV><SPAN FONT-SIZE:9pt>\u2022</SPAN>Body4", "Body4", "meta"},
        {itWiki,
         "<h1>A</h1><SPAN title=\"View this template\">v</SPAN><SPAN title=\"Edit this template\">e</SPAN>"
         "<LI class=\"nv-talk\">t</li>Body5<SPAN><B>&#183;</B></SPAN>",
         "Body5", "&#183;"},
    };
    for (const auto &[type, page, kept, gone] : cases) {
        QString html = page;
        CleanWikiHTML(html, type);
        EXPECT_TRUE(html.contains(kept)) << html.toStdString();
        // QString::contains is true for an empty string, so a row that names nothing to remove has
        // to skip this check.
        if (!gone.isEmpty()) {
            EXPECT_FALSE(html.contains(gone)) << html.toStdString();
        }
    }
}

TEST(SitePages, TheCanonicalAddressComesOnlyFromARedirectOfTheEnglishSite)
{
    const QString redirect = QStringLiteral("<span class=\"mw-redirectedfrom\">(Redirected from <a href=\"x\">T</a>)</span>");
    const QString article = QStringLiteral("https://en.wikipedia.org/wiki/Tower");
    // Three things are needed together: an address on the English site, a canonical link and the
    // redirect note. The rows from the fourth on lack one each and give no result. The order of
    // the attributes does not matter, and a canonical address without a host is completed with the
    // English site's root.
    const QList<std::tuple<QString, QString, bool, QString>> cases = {
        {article, "<link rel=\"canonical\" href=\"https://en.wikipedia.org/wiki/Tower_of_London\">" + redirect, true,
         "https://en.wikipedia.org/wiki/Tower_of_London"},
        {article, "<link rel=\"canonical\" href=\"/wiki/Tower_of_London\">" + redirect, true,
         "https://en.wikipedia.org/wiki/Tower_of_London"},
        {article, "<link href=\"/wiki/Tower_of_London\" rel=\"canonical\">" + redirect, true,
         "https://en.wikipedia.org/wiki/Tower_of_London"},
        {article, "<link rel=\"canonical\" href=\"https://en.wikipedia.org/wiki/Tower_of_London\">", false, ""},
        {article, redirect, false, ""},
        {"https://de.wikipedia.org/wiki/Tower", "<link rel=\"canonical\" href=\"/wiki/T\">" + redirect, false, ""},
    };
    for (const auto &[address, source, found, canonical] : cases) {
        // The result starts with an old value to prove that the function clears it when it returns
        // false, so callers never see a leftover address.
        QString result = QStringLiteral("stale");
        EXPECT_EQ(WikipediaCanonicalFromSource(address, source, result), found) << source.toStdString();
        EXPECT_EQ(result, canonical) << source.toStdString();
    }
}

TEST(SitePages, TheReferenceNamesTheSiteTheDateAndTheAddress)
{
    // Whole days plus a fraction of a day: 10:20:30 is 37230 seconds, and divided by 86400 that is
    // about 0.431.
    const double now = 46369 + (10 * 3600 + 20 * 60 + 30) / 86400.0; // 2026-12-13 10:20:30
    // The first four fields are the arguments of SitePageReference, the last three the reference
    // parts expected from them.
    struct Case {
        TImportableType Type;
        QString Browser, Canonical, Dialog;
        QString Source, Link, Comment;
    };
    // The part after # is dropped from the link. The dialog's text is added to the source after a
    // colon, unless it is empty or the standard "Web import". With a canonical address the link
    // takes that one, and the comment keeps the address that was opened, with # and the title. A
    // video link keeps only its v parameter.
    const QList<Case> cases = {
        {itWiki, "https://en.wikipedia.org/wiki/Tower#History", "", "Web import", "Wikipedia",
         "https://en.wikipedia.org/wiki/Tower", "Tower"},
        {itWiki, "https://en.wikipedia.org/wiki/Tower_(castle)", "https://en.wikipedia.org/wiki/Tower_of_London#x",
         "Castles", "Wikipedia: Castles", "https://en.wikipedia.org/wiki/Tower_of_London",
         "https://en.wikipedia.org/wiki/Tower_(castle)#Tower"},
        {itQVHelp, "https://help.quorvalen.org/wiki/Tower", "", "", "Quorvalen Help",
         "https://help.quorvalen.org/wiki/Tower", "Tower"},
        {itYT, "https://www.youtube.com/watch?v=abcdefghijk&list=PL1&t=5", "", "", "YouTube",
         "https://www.youtube.com/watch?v=abcdefghijk", "Tower"},
    };
    for (const Case &c : cases) {
        const TReference r = SitePageReference("Tower", c.Type, c.Browser, c.Canonical, c.Dialog, now);
        EXPECT_EQ(r.Subject, "Tower");
        EXPECT_EQ(r.Author, "");
        EXPECT_EQ(r.Date, "Imported on Dec 13, 2026, 10:20:30");
        EXPECT_EQ(r.Source, c.Source);
        EXPECT_EQ(r.Link, c.Link);
        EXPECT_EQ(r.Comment, c.Comment);
    }
    // The number appears twice: in parentheses inside the element link, and plain as the text the
    // reader sees.
    EXPECT_EQ(DuplicatePrefix(17),
              "Duplicate of Element #<A href=\"QuorvalenElementNo=(17)\">17</A><p><p>");
}

// ---- Pages imported into the collection ----

class SitePageImport : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // A page element as the web import adds it: an HTML component (and a
    // text component for a video page).
    int AddPage(int components)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        // Each object taken from NewComponentData is given back with DisposeData once the element
        // is saved or read; the other helpers and tests here do the same.
        auto d = NewComponentData(Db.get());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctHTM);
        // The second component exists only for video pages, whose import also fills in a plain
        // title.
        if (components > 1)
            d->CreateNewComponent(2, ctText);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // Returns the stored text of component n. An HTML component is read through the text registry;
    // if that yields nothing, or the component is of another type, the plain text is returned.
    // Loading the element anew means the tests see what was saved and not what the import held in
    // memory.
    QString Text(int e, int n)
    {
        auto d = NewComponentData(Db.get());
        d->Load(e);
        QString text = d->GetType(n) == ctHTM ? Db->TextRegistryExt()->HTMLFromPosition(d->GetTextItem(n)) : QString();
        if (text.isEmpty()) // a plain text member
            text = d->GetText(n);
        d->DisposeData();
        return text;
    }
};

TEST_F(SitePageImport, AnArticleIsCleanedReferencedTitledAndScheduledForTomorrow)
{
    // The body tag carries an attribute, so the import has to find the body in a tag that is more
    // than the bare word.
    const int e = AddPage(1);
    TFakeBrowserDocument page("https://en.wikipedia.org/wiki/Tower", "Tower - Wikipedia",
                              "<body class=\"x\">" + WikiPage + "</body>");
    // The title is passed with its site suffix; the import strips it, as the subject and the
    // recorded title below show.
    ImportSitePage(e, &page, page.Title(), itWiki);

    const QString html = Text(e, 1);
    EXPECT_TRUE(html.contains("Last paragraph")) << html.toStdString();
    EXPECT_FALSE(html.contains("Navigation menu"));
    EXPECT_FALSE(html.contains("Duplicate of Element"));
    const TReference r = Db->GetReferences(e);
    EXPECT_EQ(r.Subject, "Tower");
    EXPECT_EQ(r.Source, "Wikipedia");
    EXPECT_EQ(r.Link, "https://en.wikipedia.org/wiki/Tower");
    // The stamp matches only when the import takes its time from the same Clock as the test, so no
    // real time of day enters the comparison.
    EXPECT_EQ(r.Date, "Imported on " + FormatDateTimeLong(Clock));
    EXPECT_EQ(Main.Titles, QStringList({"Tower"}));
    EXPECT_EQ(Db->GetNextRepetitionDayNo(e), Db->Today() + 1);
    auto d = NewComponentData(Db.get());
    d->Load(e);
    // The factor follows from the length of the text stored in the first component, so it is
    // computed here from the reloaded text and not written as a number.
    EXPECT_NEAR(Db->GetAFactor(e), StartingAFactor(int(d->GetText(1).size())), 0.001);
    d->DisposeData();
    // 1.3 is the fixed value for videos, so an article must not end up with it.
    EXPECT_NE(Db->GetAFactor(e), 1.3);
}

TEST_F(SitePageImport, ARedirectToAnArticleHeldAlreadyLinksToItsElement)
{
    const int held = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    // The held element has nothing but the address as its title, so the title is what the import
    // has to match against the canonical address.
    Db->SetTitle(held, "https://en.wikipedia.org/wiki/Tower_of_London");
    const int e = AddPage(1);
    // The canonical link has no host, and the redirect note is plain text without the span used in
    // the earlier table. The import must still recognise the redirect and complete the address
    // before it looks for the held element.
    TFakeBrowserDocument page("https://en.wikipedia.org/wiki/Tower", "Tower - Wikipedia",
                              "<link rel=\"canonical\" href=\"/wiki/Tower_of_London\"><h1>Tower of London</h1>"
                              "<p>(Redirected from <a href=\"/w/index.php?title=Tower\">Tower</a>)</p>");
    ImportSitePage(e, &page, page.Title(), itWiki);

    const QString html = Text(e, 1);
    // The new element is kept and filled; the link to the held one is only put in front of its
    // text.
    EXPECT_TRUE(html.startsWith(DuplicatePrefix(held))) << html.toStdString();
    const TReference r = Db->GetReferences(e);
    EXPECT_EQ(r.Link, "https://en.wikipedia.org/wiki/Tower_of_London");
    // The part after # is the title from the browser with its suffix stripped, "Tower", and not
    // the heading of the page.
    EXPECT_EQ(r.Comment, "https://en.wikipedia.org/wiki/Tower#Tower");
}

TEST_F(SitePageImport, AVideoPageBecomesAVideoElementWithAFactorOnePointThree)
{
    const int e = AddPage(2);
    // Both the play sign and the suffix are in the title, and the address has an extra parameter
    // that must not reach the reference.
    TFakeBrowserDocument page("https://www.youtube.com/watch?v=abcdefghijk&feature=share",
                              "\u25B6 Cats at play - YouTube", "<body><p>player</p></body>");
    ImportSitePage(e, &page, page.Title(), itYT);

    // The first component gets the title followed by HTML that contains the video's id; the second
    // gets the title alone.
    EXPECT_TRUE(Text(e, 1).contains("abcdefghijk")) << Text(e, 1).toStdString();
    EXPECT_TRUE(Text(e, 1).startsWith("Cats at play")) << Text(e, 1).toStdString();
    EXPECT_EQ(Text(e, 2), "Cats at play");
    auto d = NewComponentData(Db.get());
    d->Load(e);
    // The first component is stored as read-only.
    EXPECT_TRUE(d->GetReadOnly(1));
    d->DisposeData();
    EXPECT_NEAR(Db->GetAFactor(e), 1.3, 0.001);
    EXPECT_EQ(Db->GetReferences(e).Link, "https://www.youtube.com/watch?v=abcdefghijk");
    EXPECT_EQ(Main.Titles, QStringList({"Cats at play"}));
}

TEST_F(SitePageImport, APageWithoutABodyIsImportedWithTheNotReadyText)
{
    const int e = AddPage(1);
    // A null text stands for a page without a body. The import does not stop there: it stores the
    // notice as the element's text and still sets the reference and the title.
    TFakeBrowserDocument page("https://example.org/a", "A page", QString());
    ImportSitePage(e, &page, page.Title(), itPictures);
    EXPECT_EQ(Text(e, 1), "The web browser is not ready to release the data");
    EXPECT_EQ(Db->GetReferences(e).Source, "Pictures");
    ImportSitePage(0, &page, page.Title(), itWiki); // element 0 does nothing
    // The single title comes from the first import, so the call with element 0 has added none.
    EXPECT_EQ(Main.Titles.size(), 1);
}

// The browser's tab is closed while the import waits for its page: the
// import ends at once and passes the page's end on to its caller, and it has
// stored, referenced, titled and scheduled nothing.
TEST_F(SitePageImport, ATabClosedWhileItsPageIsReadEndsTheImportWithNothingStored)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Routes["/wiki/Tower"] = {"200 OK", "text/html",
                                    "<html><head><title>Tower - Wikipedia</title></head><body>" + WikiPage.toUtf8()
                                        + "</body></html>",
                                    -1};
    const int e = AddPage(1);
    // The text and the due day are taken before the import, so the checks at the end compare with
    // the real earlier state.
    const QString before = Text(e, 1);
    const int dueBefore = Db->GetNextRepetitionDayNo(e);
    TBrowserDocument *document = OpenInWebBrowser(server.Url("/wiki/Tower"), true);
    ASSERT_NE(document, nullptr);
    // The page has to be loaded by now. Otherwise the import could take the path for a page that
    // is not ready instead of waiting for the source.
    ASSERT_TRUE(document->HasBody());
    // A QPointer turns null when its object is deleted. The plain pointer must not be used after
    // the import, because the document is gone by then.
    const QPointer<TBrowserDocument> guard = document;
    // A timer of zero fires when the event loop next runs. That happens inside ImportSitePage
    // while it waits for the page, so the tab closes in the middle of the import.
    QTimer::singleShot(0, [guard] {
        if (guard)
            guard->Quit();
    });
    // The exception has to reach the caller, which can then let go of its own pointer to the
    // document.
    EXPECT_THROW(ImportSitePage(e, document, QStringLiteral("Tower - Wikipedia"), itWiki), EWebPageGone);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(Text(e, 1), before);
    EXPECT_TRUE(Db->GetReferences(e).Link.isEmpty());
    EXPECT_TRUE(Main.Titles.isEmpty());
    EXPECT_EQ(Db->GetNextRepetitionDayNo(e), dueBefore);
    // With false the function may return no window, so the window is closed only if there is one,
    // and does not stay open for later tests.
    if (TWebBrowserWindow *window = WebBrowserWindow(false))
        window->close();
}

class DisplayedSitePage : public ElWindFixture {};

TEST_F(DisplayedSitePage, ThePageShownInTheElementWindowIsFilledThere)
{
    const int e = AddTopic();
    auto d = NewElementData(e);
    d->CreateNewComponent(1, ctHTM);
    d->SetCors(1, 10, 10, 600, 300);
    // The placeholder makes it visible that the import replaces the text of an element already on
    // display.
    d->SetText(1, "<p>placeholder</p>");
    d->SetModified(true);
    d->Save(e);
    d->DisposeData();
    // The element is saved and its data given back before the window shows it, so the import meets
    // an element that is open in the window.
    W().NewElement(e);
    TFakeBrowserDocument page("https://help.quorvalen.org/wiki/Tower", "Tower - Quorvalen Help",
                              "<body>" + WikiPage + "</body>");
    ImportSitePage(e, &page, page.Title(), itQVHelp);

    auto stored = NewComponentData(Db.get());
    // The text is checked twice: here as stored in the collection, and below as held by the web
    // control in the window. An import that updated only one of them would fail.
    stored->Load(e);
    const QString html = Db->TextRegistryExt()->HTMLFromPosition(stored->GetTextItem(1));
    stored->DisposeData();
    EXPECT_TRUE(html.contains("Last paragraph")) << html.toStdString();
    // The sample page is the same as for the encyclopedia, but its links get the help site's root,
    // since the type and not the content decides.
    EXPECT_TRUE(html.contains("https://help.quorvalen.org/wiki/Castle"));
    EXPECT_EQ(W().TheElement(), e);
    EXPECT_TRUE(W().Web(1)->SourceText(false).contains("Last paragraph"));
    EXPECT_EQ(Db->GetReferences(e).Source, "Quorvalen Help");
}

// ---- Opening an article ----

class ArticleOpening : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // Stands in for the browser: it records the address and, if OpensPage is set, creates the
        // document that the source below then reports as open.
        ArticleOpener = [this](const QString &address) {
            Opened << address;
            if (OpensPage)
                Article = std::make_unique<TFakeBrowserDocument>(address, "Tower - Wikipedia", "<p>x</p>");
        };
        WebImportShower = [this](int filter) { Dialogs << filter; };
        // The list is built afresh on each call, so a document created by the opener is found the
        // next time the code looks. Article keeps ownership; the list holds plain pointers.
        SetBrowserDocumentSource([this] {
            QList<TBrowserDocument *> open;
            if (Article)
                open << Article.get();
            return open;
        });
    }
    void TearDown() override
    {
        // The functions capture this fixture, so they must be removed before it is destroyed, or a
        // later test would call into a dead object.
        ArticleOpener = nullptr;
        WebImportShower = nullptr;
        SetBrowserDocumentSource({});
    }
    // False means that no page ever appears, so the wait for it lasts until it is cancelled.
    bool OpensPage = true;
    std::unique_ptr<TFakeBrowserDocument> Article;
    QStringList Opened;
    QList<int> Dialogs;
};

TEST_F(ArticleOpening, TheSelectionIsOpenedAndTheDialogShownWithTheEncyclopediaFilter)
{
    // Line breaks and blanks around the selection are trimmed before the address is built; the
    // blanks inside become underscores.
    OpenWikipediaArticle("\r\n  Tower of London \r\n");
    EXPECT_EQ(Opened, QStringList({"https://en.wikipedia.org/wiki/Tower_of_London"}));
    EXPECT_EQ(Dialogs, QList<int>({2}));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ArticleOpening, AnOpenArticleGoesStraightToTheDialog)
{
    Article = std::make_unique<TFakeBrowserDocument>("https://en.wikipedia.org/wiki/X", "X - Wikipedia", "<p>x</p>");
    // With an article already open the empty selection does not matter: nothing is asked for and
    // nothing is opened.
    OpenWikipediaArticle(QString());
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_EQ(Dialogs, QList<int>({2}));
}

TEST_F(ArticleOpening, WithoutASelectionTheTextIsAskedForAndCancelStops)
{
    // The answer must be set before the call, because the question is put while
    // OpenWikipediaArticle runs.
    Messages.Answer("Cancel");
    OpenWikipediaArticle(QString());
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Dialogs.isEmpty());
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Showed("Text to search for:")) << Messages.Last().toStdString();
}

TEST_F(ArticleOpening, CancellingTheWaitGivesTheAdviceAndYesSearches)
{
    OpensPage = false;
    // This answers the question whether to search with Google, which follows once the wait is
    // cancelled.
    Messages.Answer("Yes");
    // The recorder has to exist before the call so that it catches the search address.
    TUrlRecorder urls;
    // Cancel the wait once it runs.
    QTimer::singleShot(100, [] {
        // The test has no pointer to the progress box, so it looks through the top-level windows
        // and clicks Cancel as a user would.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<TProgressBox *>(w))
                box->Cancel->click();
    });
    OpenWikipediaArticle("Tower_of London");
    EXPECT_EQ(Opened.size(), 1);
    EXPECT_TRUE(Dialogs.isEmpty());
    ASSERT_EQ(Messages.Shown(), 1);
    QString advice = Messages.Last();
    // Line breaks are taken out so the whole message can be compared as one joined text,
    // independent of its layout.
    advice.remove('\r').remove('\n');
    // The message shows the underscore of "Tower_of London" as a blank, while the search address
    // below keeps it and encodes only the real blank.
    EXPECT_EQ(advice, "To import articles to Quorvalen, open them in the web browser first"
                      "You can find Wikipedia articles here: https://en.wikipedia.org/wiki/"
                      "Do you want to search with Google?Text=Tower of London");
    ASSERT_EQ(urls.Urls.size(), 1);
    EXPECT_EQ(urls.Urls[0].toString(QUrl::FullyEncoded),
              "https://www.google.com/search?q=Tower_of%20London%20Wikipedia");
}

} // namespace
