// The import modes of the web import dialog on a real element window: link
// and live elements, the link list, local pages with and without pictures
// and the page of images, made from documents of a fake browser.
#include "exchange/web/WebImportModes.h"

#include "components/ComponentData.h"
#include "core/text/HtmlText.h"
#include "database/ImportSettings.h"
#include "elementwindow/ElWindFixture.h"
#include "exchange/FakeBrowserDocument.h"
#include "exchange/web/WebImportDialog.h"
#include "memory/priority/Priority.h"
#include "platform/web/WebBrowser.h"
#include "registries/references/ReferenceFormat.h"
#include "support/LocalHttpServer.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedRandom.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <deque>

namespace {

// A page whose copy commands give nothing: its body is read instead.
class TUncopyableDocument : public TFakeBrowserDocument {
public:
    using TFakeBrowserDocument::TFakeBrowserDocument;
    QString SelectAllHTML() override { return QString(); }
};

// Tests open fake documents, let Dlg() list and check them, run one import mode and then read the
// made elements back through the database and the element window. The import settings, TIEs and
// SitePageImport are globals, so SetUp and TearDown must put them back or one test would steer the
// next.
class WebImportModes : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        WebImportSettings = TWebImportSettings();
        // The imports go below this new topic, so Children(Target) later gives just what an import
        // made. A test that needs another place calls SetImportOptions again.
        Target = AddTopic();
        W().NewElement(Target);
        SetImportOptions(imNode, Target, CurrentConceptNo, CurrentConcept);
    }
    void TearDown() override
    {
        // Docs is still filled at this point, so the dialog, the source and the entries of TIEs go
        // while the documents they refer to exist.
        Dialog.reset();
        Source.reset();
        TIEs.clear();
        // A test may have installed a lambda that captures its local variables by reference; kept
        // any longer, it would refer to variables that are gone.
        SitePageImport = nullptr;
        ElWindFixture::TearDown();
    }

    // Docs keeps the ownership and the returned pointer is for setting a selection or pictures
    // before the import. It stays valid when Docs grows, because the vector moves the unique_ptrs
    // and not the documents.
    template <class TDoc = TFakeBrowserDocument>
    TDoc *Open(const QString &address, const QString &title, const QString &body = "<body><p>Page text</p></body>")
    {
        auto doc = std::make_unique<TDoc>(address, title, body);
        TDoc *raw = doc.get();
        Docs.push_back(std::move(doc));
        return raw;
    }
    // The dialog listing the open documents, all checked.
    TWebDlg &Dlg(bool closeBrowsers = false)
    {
        // The list follows the order of Docs. The tests depend on it when they match a made
        // element, or an entry of TIEs, to a document by its index.
        QList<TFakeBrowserDocument *> open;
        for (auto &d : Docs)
            open << d.get();
        // The old source and dialog go first: a source uninstalls itself
        // when it ends.
        Dialog.reset();
        // Assigning the new source alone would not do: make_unique would build it first, and only
        // then would the old one end and uninstall itself, after the new one was in place.
        Source.reset();
        Source = std::make_unique<TFakeBrowserSource>(open);
        Dialog = std::make_unique<TWebDlg>();
        // Comes after the source is made, since the list is filled from the documents that source
        // offers.
        Dialog->FillDocumentList(0);
        for (int i = 0; i < Dialog->ListBox1->count(); ++i)
            Dialog->ListBox1->item(i)->setCheckState(Qt::Checked);
        // With this box checked an import also closes the documents it has dealt with; the tests
        // see that as Quits being 1.
        Dialog->CloseBox->setChecked(closeBrowsers);
        return *Dialog;
    }
    // Follows the sibling chain until a number that is not positive, so a parent without children
    // gives an empty list. The order is that of the siblings, which the tests take as the order of
    // the imported documents.
    QList<int> Children(int parent)
    {
        QList<int> children;
        for (int c = Db->GetFirstChild(parent); c > 0; c = Db->GetNextSibling(c))
            children << c;
        return children;
    }
    bool DueTomorrow(int e) { return Db->GetNextRepetitionDayNo(e) == Db->Today() + 1; }
    // The shown element's component data.
    TComponentData &Data() { return *W().ComponentData; }
    // Shows the element in the window as a side effect, so later calls of W() and Data() work on
    // e. An element without an HTML component gives a null string, which makes a following
    // contains() check fail rather than crash.
    QString HTMLOf(int e)
    {
        W().NewElement(e);
        const int c = W().GetFirstComponent(1, TComponentTypeSet{ctHTM});
        return c > 0 ? Data().GetComponentHTMLText(c) : QString();
    }
    // Like HTMLOf, this leaves e as the shown element.
    int Pictures(int e)
    {
        W().NewElement(e);
        return W().CountComponentType({ctImage}, false);
    }
    // Writes a real image file of one colour, which can be loaded from a file address or served
    // over HTTP. EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so does not
    // compile in a function that returns a string.
    QString PictureFile(const QString &name, QSize size, const char *format = "PNG")
    {
        const QString path = CollectionsFolder() + QStringLiteral("/pictures/") + name;
        QDir().mkpath(CollectionsFolder() + QStringLiteral("/pictures"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // Describes a picture as the page states it; width and height need not match the file behind
    // the address. The name is what follows the last slash, so an address ending in "/big.png"
    // gives "big.png", and one without a slash is taken whole, since lastIndexOf gives -1 and mid
    // starts at 0.
    static TBrowserDocument::TPicture Pic(const QString &address, int width, int height, const QString &alt = {})
    {
        TBrowserDocument::TPicture p;
        p.Address = address;
        p.Name = address.mid(address.lastIndexOf(u'/') + 1);
        p.Alt = alt;
        p.Width = width;
        p.Height = height;
        return p;
    }
    // Lists what the picture downloads have left in the temporary folder; an empty list means they
    // were all cleared away.
    QStringList TempPictureFiles() const
    {
        return QDir(Db->GetTempPath()).entryList({QStringLiteral("ImageDownload-*")}, QDir::Files);
    }

    int Target = 0;
    TMessageRecorder Messages;
    TScriptedRandom Random;
    // Declared before Source and Dialog because members are destroyed in reverse order: the
    // documents then go last even if TearDown did not get to reset the other two.
    std::vector<std::unique_ptr<TFakeBrowserDocument>> Docs;
    std::unique_ptr<TFakeBrowserSource> Source;
    std::unique_ptr<TWebDlg> Dialog;
};

} // namespace

TEST_F(WebImportModes, LinksAndLivePagesAreReferencedElementsDueTomorrow)
{
    const struct {
        bool live;
        const char *first, *second;
        double draw, priority; // every random draw, and the priority it gives
    } cases[] = {
        {false, "Link to: Page A:", "Link to: http://b.org/y:", 0.25, 15},
        {true, "Live: Page A:", "Live: http://b.org/y:", 0.75, 25},
    };
    // Priorities are places in the priority queue: a long queue lets the
    // drawn percentages show.
    for (int i = 0; i < 400; ++i)
        AddTopic();
    for (const auto &c : cases) {
        // Each pass starts with no documents and a new target, so Docs[0], Docs[1] and the
        // children of the target belong to this pass alone.
        Docs.clear();
        TIEs.clear();
        const int target = AddTopic();
        SetImportOptions(imNode, target, CurrentConceptNo, CurrentConcept);
        Open("http://a.org/x", "Page A");
        Open("http://b.org/y", "");
        // The draw picks a place between the two limits: 10 + 0.25 * (30 - 10) = 15 for the links
        // and 10 + 0.75 * 20 = 25 for the live pages.
        WebImportSettings.MinPriority = 10;
        WebImportSettings.MaxPriority = 30;
        // Adding an element draws too (it probes for a free record).
        Random.Script(std::deque<double>(500, c.draw));
        ImportLinksOfChecked(Dlg(true), c.live);
        const QList<int> made = Children(target);
        ASSERT_EQ(made.size(), 2) << c.live;
        EXPECT_EQ(Db->GetTitle(made[0]), QLatin1String(c.first));
        // The second document has no title, so its address stands in the element's title instead.
        EXPECT_EQ(Db->GetTitle(made[1]), QLatin1String(c.second));
        // With more than 400 elements in the queue one place is less than 0.25 percent, so the
        // tolerance of 0.5 allows for rounding to a place but still tells 15 from 25.
        EXPECT_NEAR(GetElementPriority(made[0]), c.priority, 0.5);
        EXPECT_NEAR(GetElementPriority(made[1]), c.priority, 0.5);
        for (int e : made) {
            EXPECT_TRUE(DueTomorrow(e)) << e;
            const TReference ref = Db->GetReferences(e);
            EXPECT_EQ(ref.Link, Docs[e == made[0] ? 0 : 1]->FAddress);
            EXPECT_EQ(ref.Source, "Web import");
            EXPECT_TRUE(ref.Date.startsWith("Imported on "));
        }
        // The reference's subject is the page title with its colon, without the "Link to: " or
        // "Live: " that the element title has.
        EXPECT_EQ(Db->GetReferences(made[0]).Subject, "Page A:");
        // HTMLOf also shows made[0], which the search for its component on the next line needs;
        // the loop above leaves no particular element shown.
        const QString html = HTMLOf(made[0]);
        const int c1 = W().GetFirstComponent(1, TComponentTypeSet{ctHTM});
        // Only a live page is read-only and carries the script that goes to the address. Both
        // kinds hold the plain link.
        EXPECT_EQ(Data().GetReadOnly(c1), c.live);
        EXPECT_EQ(html.contains("window.location.href=\"http://a.org/x\""), c.live) << html.toStdString();
        EXPECT_TRUE(html.contains("<a href=\"http://a.org/x\">")) << html.toStdString();
        EXPECT_EQ(Docs[0]->Quits, 1);
        EXPECT_EQ(Docs[1]->Quits, 1);
    }
}

TEST_F(WebImportModes, ALiveVideoAddressBecomesAVideoPageAndAnUnloadableAddressALink)
{
    Open("https://www.youtube.com/watch?v=abcdefghijk", "A talk");
    Open("javascript:alert(1)", "Script");
    QList<QPair<int, int>> sites;
    // Takes the place of the site import and only records its calls. The element already exists
    // when it is called, so its number can be compared with the made child below.
    SitePageImport = [&](int element, TBrowserDocument *, const QString &title, TImportableType type) {
        sites << qMakePair(element, int(type));
        EXPECT_EQ(title, "A talk:");
    };
    ImportLinksOfChecked(Dlg(), true);
    const QList<int> made = Children(Target);
    ASSERT_EQ(made.size(), 2);
    // One call for two documents: the script address must not reach the site import.
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites[0], qMakePair(made[0], int(itYT)));
    EXPECT_NE(Db->GetTitle(made[0]), "Live: A talk:");
    // The video page has the video template's two HTML components.
    W().NewElement(made[0]);
    EXPECT_EQ(W().CountComponentType({ctHTM}, true), 2);
    // A script address never becomes a live loader.
    EXPECT_EQ(Db->GetTitle(made[1]), "Link to: Script:");
    const QString html = HTMLOf(made[1]);
    EXPECT_FALSE(html.contains("<script")) << html.toStdString();
    EXPECT_FALSE(Data().GetReadOnly(W().GetFirstComponent(1, TComponentTypeSet{ctHTM})));
}

TEST_F(WebImportModes, TheLinkListIsOneTopicAtTheConceptLeafNumberingTheDocuments)
{
    Open("http://a.org/x", "Page <A>");
    Open("http://b.org/y", "");
    Open("http://c.org/z", "Gone");
    TWebDlg &dialog = Dlg(true);
    dialog.TitleEdit->setText("Morning reading");
    // Only the kind of location changes from SetUp; the target is the same, so the topic is still
    // looked for among its children.
    SetImportOptions(imConceptLeaf, Target, CurrentConceptNo, CurrentConcept);
    // Must come after Dlg(), which fills the entries. Index 2 is the third document, reported as
    // article #3 because the message counts from one.
    TIEs[2].WB = nullptr; // its tab was closed meanwhile
    ImportLinkList(dialog);
    EXPECT_TRUE(Messages.Texts.contains("Cannot import article #3"));
    const QList<int> made = Children(Target);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(Db->GetTitle(made[0]), "Link list: Morning reading");
    EXPECT_TRUE(DueTomorrow(made[0]));
    const QString html = HTMLOf(made[0]);
    // Titles are escaped, so "Page <A>" must appear as "Page &lt;A&gt;". A document without a
    // title gets a fixed text here, not its address as in the single link elements.
    for (const char *part : {"Quorvalen Link List: <b>Morning reading</b>", "(imported: ", "Page &lt;A&gt;:",
                             "Page without a title:", "<a href=\"http://b.org/y\">http://b.org/y</a>"})
        EXPECT_TRUE(html.contains(QLatin1String(part))) << part << "\n" << html.toStdString();
    EXPECT_FALSE(html.contains("Gone"));
    EXPECT_EQ(Docs[0]->Quits, 1);
    EXPECT_EQ(Docs[1]->Quits, 1);
}

// The dialog's Import in the page-of-links mode makes one new HTML article
// of the documents' links, titled by the dialog and due tomorrow.
TEST_F(WebImportModes, ThePageOfLinksFromTheDialogIsANewArticleOfTheLinks)
{
    Open("http://a.org/x", "First page");
    Open("http://b.org/y", "Second page");
    TWebDlg &dialog = Dlg();
    dialog.TitleEdit->setText("Evening reading");
    QRadioButton *links = nullptr;
    // The button is found by its caption and the index checked after the click, so the test fails
    // if caption and mode number drift apart.
    for (QRadioButton *b : dialog.ImportMode->findChildren<QRadioButton *>())
        if (b->text().startsWith(QLatin1String("Page of lin")))
            links = b;
    ASSERT_NE(links, nullptr);
    links->click();
    ASSERT_EQ(dialog.ImportMode->ItemIndex(), 1);
    // The import leaves the new article shown in the window, so a changed element number is how
    // the test finds it.
    const int before = W().TheElement();
    // The answer has to be queued before the click, because the question is asked while click()
    // runs. Pending() being 0 afterwards shows that it was used.
    Messages.Answer("No"); // the new mode only for this import
    dialog.ImportPages->click();
    EXPECT_TRUE(Messages.Texts.contains("Use new import settings in future imports?"));
    EXPECT_EQ(Messages.Pending(), 0);
    const int made = W().TheElement();
    ASSERT_GT(made, 0);
    ASSERT_NE(made, before);
    EXPECT_EQ(Db->GetTitle(made), "Link list: Evening reading");
    EXPECT_TRUE(DueTomorrow(made));
    const QString html = HTMLOf(made);
    for (const char *part : {"Quorvalen Link List: <b>Evening reading</b>", "First page:", "Second page:",
                             "<a href=\"http://a.org/x\">http://a.org/x</a>", "<a href=\"http://b.org/y\">"})
        EXPECT_TRUE(html.contains(QLatin1String(part))) << part << "\n" << html.toStdString();
    // HTMLOf has just shown the article, so this looks at the article's own first component.
    EXPECT_EQ(W().GetType(1), ctHTM);
}

TEST_F(WebImportModes, LocalPagesTakeTheSelectionOrTheFilteredPage)
{
    auto *selected = Open("http://a.org/article.htm", "An article", "<body><p>Whole article</p></body>");
    // A selection wins over the body, and it is filtered too: the chosen paragraph must arrive and
    // the script after it must not.
    selected->Selection = "<p>Chosen <b>part</b></p><script>steal()</script>";
    // Without a title the element is named by the last part of the address, "untitled.htm".
    Open("http://b.org/dir/untitled.htm", "", "<body><p>Untitled text</p><script>bad()</script></body>");
    // The offline page is recognised although its address is an ordinary one; it becomes a link
    // element instead of a page with the browser's notice as its text.
    Open("http://c.org/", "Web page unavailable while offline");
    Open<TUncopyableDocument>("http://d.org/frames.htm", "Framed",
                              "<body><frameset><frame src=\"m.htm\"><p>Menu entry</p></frameset></body>");
    Open<TUncopyableDocument>("http://e.org/empty.htm", "Empty", "<body><frameset><frame src=\"m.htm\"></frameset></body>");
    TWebDlg &dialog = Dlg(true);
    dialog.TitleEdit->setText("Import title");
    // The first flag asks for the pages' texts, the second for their pictures. The tests below use
    // the other combinations: both, and pictures only.
    ImportCheckedPages(dialog, true, false);
    const QList<int> made = Children(Target);
    // Every document gives an element, also the offline one and the one without text, so made[i]
    // belongs to Docs[i] in the checks that follow.
    ASSERT_EQ(made.size(), 5);

    EXPECT_EQ(Db->GetTitle(made[0]), "An article (selection)");
    const TReference first = Db->GetReferences(made[0]);
    EXPECT_EQ(first.Subject, "An article (selection)");
    EXPECT_EQ(first.Source, "Web import: \"Import title\"");
    EXPECT_EQ(first.Link, "http://a.org/article.htm");
    QString html = HTMLOf(made[0]);
    EXPECT_TRUE(html.contains("Chosen")) << html.toStdString();
    EXPECT_FALSE(html.contains("Whole article"));
    EXPECT_FALSE(html.contains("steal")) << "page scripts never reach the element";

    EXPECT_EQ(Db->GetTitle(made[1]), "untitled.htm");
    html = HTMLOf(made[1]);
    EXPECT_TRUE(html.contains("Untitled text"));
    EXPECT_FALSE(html.contains("bad()"));

    EXPECT_TRUE(Messages.Texts.contains("Cannot import articles while offline"));
    EXPECT_EQ(Db->GetTitle(made[2]), "Link to: Web page unavailable while offline:");

    EXPECT_EQ(Db->GetTitle(made[3]), "Framed");
    EXPECT_TRUE(Messages.Showed("Frameset articles are best imported manually"));
    html = HTMLOf(made[3]);
    EXPECT_TRUE(html.contains("Menu entry"));
    EXPECT_FALSE(html.contains("<frame", Qt::CaseInsensitive));

    html = HTMLOf(made[4]);
    // A page without text holds its address.
    EXPECT_EQ(HTMLToPlainText(html).trimmed(), "http://e.org/empty.htm") << html.toStdString();

    for (int e : made)
        EXPECT_TRUE(DueTomorrow(e)) << e;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Docs[i]->Quits, 1) << i;
}

TEST_F(WebImportModes, PagesWithPicturesTakeEachChosenAddressOnceIntoTheImageRegistry)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    // The server sends the bytes of a real image, so /big.png passes as a picture while /fake.png,
    // with the same content type, can fail only by its content.
    QByteArray png;
    {
        QFile f(PictureFile("served.png", QSize(60, 40)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        png = f.readAll();
    }
    server.Routes["/big.png"] = {"200 OK", "image/png", png};
    // An error page served under a picture address.
    server.Routes["/fake.png"] = {"200 OK", "image/png", "<html><body>No such picture</body></html>"};
    const QString local = PictureFile("local one.png", QSize(80, 80));
    auto *page = Open("http://a.org/pics.htm", "Pictures", "<body><p>Some pictures</p></body>");
    // The order matters: the fake picture is at index 4, counted from zero, and that number is
    // expected in the name of the temporary file below.
    page->FPictures = {Pic(server.Url("/big.png"), 200, 100, "Big one"), Pic(server.Url("/big.png"), 200, 100),
                       Pic(server.Url("/small.png"), 10, 10), Pic("file://" + local, 120, 120, "Local"),
                       Pic(server.Url("/fake.png"), 100, 100, "Fake"), Pic(server.Url("/missing.png"), 100, 100)};
    // The stated width times height is what counts: 10 * 10 = 100 falls below 1000 and is never
    // requested, while 200 * 100 = 20000 and 100 * 100 = 10000 pass.
    WebImportSettings.MinPicSize = 1000;
    ImportCheckedPages(Dlg(true), true, true);
    const QList<int> made = Children(Target);
    ASSERT_EQ(made.size(), 1);
    // The two are /big.png, taken once, and the local file; the repeated, small, fake and missing
    // ones add nothing.
    EXPECT_EQ(Pictures(made[0]), 2);
    // Each recorded request begins with a line such as "GET /big.png HTTP/1.1", so the second word
    // is the path. value(1) gives an empty result for a shorter line, where an index would be out
    // of range.
    const auto requests = [&](const QByteArray &path) {
        return std::count_if(server.Requests.cbegin(), server.Requests.cend(),
                             [&](const QByteArray &head) { return head.split(' ').value(1) == path; });
    };
    EXPECT_EQ(requests("/big.png"), 1) << "a repeated address is fetched once";
    EXPECT_EQ(requests("/small.png"), 0) << "below the minimum size";
    EXPECT_EQ(requests("/fake.png"), 1);
    EXPECT_TRUE(Messages.Showed("Cannot retrieve image from:"));
    EXPECT_EQ(Docs[0]->Quits, 0) << "an invalid picture keeps the browser open";
    EXPECT_TRUE(HTMLOf(made[0]).contains("Some pictures"));
    // The pictures taken went into the registry; the invalid one waits in
    // the temporary folder under its element and position, named for what
    // it holds.
    EXPECT_EQ(TempPictureFiles(), QStringList({QStringLiteral("ImageDownload-%1-4.htm").arg(made[0])}));
    EXPECT_EQ(Db->GetTitle(made[0]), "Pictures");
    // The page's layout has a place for pictures: they go there, and the text
    // keeps the place the layout gives it.
    const auto textPlace = [this](int e) {
        W().NewElement(e);
        const int c = W().GetFirstComponent(1, TComponentTypeSet{ctHTM});
        int x = 0, y = 0, w = 0, h = 0;
        if (c > 0)
            W().GetCors(c, x, y, w, h);
        return QRect(x, y, w, h);
    };
    // An element made from the same template with no text serves as the measure for where the
    // layout puts its text.
    const int bare = AddImportedPage(W(), QString(), tmpPictureTopic);
    ASSERT_NE(bare, 0);
    // Without this check two missing text components would both give an empty rectangle and the
    // comparison below would pass for nothing.
    EXPECT_FALSE(textPlace(bare).isEmpty());
    EXPECT_EQ(textPlace(made[0]), textPlace(bare));
}

TEST_F(WebImportModes, PicturesOnlyReportTheirListAndTakeTheLargestWhenNoneQualifies)
{
    const QString a = PictureFile("a.png", QSize(30, 20));
    const QString b = PictureFile("b.png", QSize(40, 40));
    auto *small = Open("http://a.org/small.htm", "Small pictures");
    // Neither picture qualifies under the default settings, so the larger one is taken: 40 * 40 =
    // 1600 against 30 * 20 = 600. Its markup in the name shows that the report escapes it.
    small->FPictures = {Pic("file://" + a, 30, 20, "A"), Pic("file://" + b, 40, 40, "B <b>")};
    auto *none = Open("http://b.org/none.htm", "No pictures");
    auto *link = Open("http://c.org/link.htm", "Not a file");
    link->FPictures = {Pic("file:///etc/passwd", 400, 400, "Secret")};
    ImportCheckedPages(Dlg(), false, true);
    const QList<int> made = Children(Target);
    // The third document still gets an element although its file is refused: having a picture
    // listed is enough, and the element's text then tells what went wrong.
    ASSERT_EQ(made.size(), 2) << "a page without pictures is skipped";
    Q_UNUSED(none);
    EXPECT_EQ(Pictures(made[0]), 1);
    const QString report = HTMLOf(made[0]);
    EXPECT_TRUE(report.contains("B &lt;b&gt;")) << report.toStdString();
    EXPECT_FALSE(report.contains("Pictures: <ol>")) << "one entry is no list";
    EXPECT_EQ(Pictures(made[1]), 0);
    const QString refused = HTMLOf(made[1]);
    EXPECT_TRUE(refused.contains("File could not be retrieved: file://etc/passwd")
                || refused.contains("File could not be retrieved: file:///etc/passwd"))
        << refused.toStdString();
}

TEST_F(WebImportModes, APageOfImagesCollectsThePicturesOfEveryDocument)
{
    const QString a = PictureFile("one.png", QSize(100, 100));
    const QString b = PictureFile("two.png", QSize(120, 90));
    auto *first = Open("http://a.org/1.htm", "First");
    // The same address twice under different names, so the report shows which one was kept: the
    // first.
    first->FPictures = {Pic("file://" + a, 100, 100, "One"), Pic("file://" + a, 100, 100, "Again")};
    auto *second = Open("http://b.org/2.htm", "Second");
    second->FPictures = {Pic("file://" + b, 120, 90, "Two")};
    Open("http://c.org/3.htm", "Third");
    // With no minimum size, only a repeated address can keep a picture out.
    WebImportSettings.MinPicSize = 0;
    ImportPageOfImages(Dlg(true), true);
    const QList<int> made = Children(Target);
    ASSERT_EQ(made.size(), 1);
    // One picture from each of the first two documents; the third has none and is left out of the
    // report as well.
    EXPECT_EQ(Pictures(made[0]), 2);
    const QString report = HTMLOf(made[0]);
    for (const char *part : {"<b>Picture import", "<li><b>Document</b>:", "http://a.org/1.htm",
                             "http://b.org/2.htm", "<b>Image</b>: One", "<b>Image</b>: Two", "Total size:"})
        EXPECT_TRUE(report.contains(QLatin1String(part))) << part << "\n" << report.toStdString();
    EXPECT_FALSE(report.contains("http://c.org/3.htm"));
    EXPECT_FALSE(report.contains("Again")) << "an address seen before in the document";
    EXPECT_TRUE(Db->GetTitle(made[0]).startsWith("Picture import"));
    EXPECT_TRUE(DueTomorrow(made[0]));
    EXPECT_EQ(first->Quits, 1);
    EXPECT_EQ(second->Quits, 1);
    EXPECT_TRUE(TempPictureFiles().isEmpty());
}

TEST_F(WebImportModes, TheDialogsImportMakesTheChosenModesElementsUnderANewNode)
{
    Open("http://a.org/x", "Page A");
    Open("http://b.org/y", "Page B");
    TWebDlg &dialog = Dlg();
    dialog.ImportMode->SetItemIndex(0);
    dialog.Location->SetItemIndex(0);
    // Cleared after the two choices above, so the import does not take them for new settings and
    // ask whether to keep them, as it does in the page-of-links test.
    dialog.Modified = false;
    // Titles set before the import are dropped, so the first one recorded is that of the new node.
    Main.Titles.clear();
    dialog.ImportPagesClick();
    // The new node is expected as the last child of element 1. Had none been made, Target could
    // still be found there, hence the check that follows.
    const int node = Db->GetLastChild(1);
    ASSERT_NE(node, Target);
    // The node's title goes through the main window, which shows it.
    ASSERT_FALSE(Main.Titles.isEmpty());
    EXPECT_TRUE(Main.Titles.first().startsWith("Web import (")) << Main.Titles.first().toStdString();
    const QList<int> made = Children(node);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(Db->GetTitle(made[0]), "Link to: Page A:");
    EXPECT_EQ(Db->GetTitle(made[1]), "Link to: Page B:");
    EXPECT_FALSE(ElementBatch);
}

// A tab of the browser closed while the dialog's import waits for its page:
// that page's import stops and says why, nothing touches the gone document,
// and the other pages are imported as usual.
TEST_F(WebImportModes, ATabClosedWhileTheDialogsImportReadsItStopsOnlyThatPage)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Routes["/first.html"] = {"200 OK", "text/html",
                                    "<html><head><title>First</title></head><body><p>First page text</p></body></html>",
                                    -1};
    server.Routes["/second.html"] = {
        "200 OK", "text/html", "<html><head><title>Second</title></head><body><p>Second page text</p></body></html>",
        -1};
    TBrowserDocument *first = OpenInWebBrowser(server.Url("/first.html"), true);
    ASSERT_NE(OpenInWebBrowser(server.Url("/second.html"), true), nullptr);
    ASSERT_NE(first, nullptr);
    // Becomes null by itself when the document is destroyed; the plain pointer would keep its old
    // value and could not show that.
    const QPointer<TBrowserDocument> gone = first;
    // Made directly and not through Dlg(), which would install the fake source; this test needs
    // the documents of the real browser window.
    Dialog = std::make_unique<TWebDlg>();
    TWebDlg &dialog = *Dialog;
    dialog.FillDocumentList(0);
    ASSERT_EQ(dialog.ListBox1->count(), 2);
    for (int i = 0; i < dialog.ListBox1->count(); ++i)
        dialog.ListBox1->item(i)->setCheckState(Qt::Checked);
    dialog.ImportMode->SetItemIndex(2);
    dialog.Location->SetItemIndex(0);
    dialog.Modified = false;
    // The dialog has to be visible first, or hiding it for the import would send no Hide event and
    // the tab would never be closed.
    dialog.show();
    // The tab closes while the import, begun once the dialog has stepped
    // aside, waits for the first page's answer.
    struct TCloseOnHide : QObject {
        QPointer<TBrowserDocument> Document;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The zero timer does not fire inside the event itself but when the event loop next
            // runs, which is while the import waits. The lambda holds its own QPointer and tests
            // it again, since the document may be gone by then.
            if (event->type() == QEvent::Hide && Document)
                QTimer::singleShot(0, [d = Document] {
                    if (d)
                        d->Quit();
                });
            // Returning false lets the dialog handle its events as usual; the filter only watches.
            return false;
        }
    } closer;
    closer.Document = first;
    dialog.installEventFilter(&closer);
    // click() returns only when the whole import is over, so the results can be checked straight
    // after it.
    dialog.findChild<QPushButton *>(QStringLiteral("ImportPages"))->click();
    dialog.removeEventFilter(&closer);

    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(std::any_of(Messages.Texts.begin(), Messages.Texts.end(),
                            [](const QString &m) { return m.contains(QLatin1String("The browser component was closed")); }))
        << Messages.Texts.join('|').toStdString();
    const int node = Db->GetLastChild(1);
    ASSERT_NE(node, Target);
    const QList<int> made = Children(node);
    // The closed tab leaves no element behind, not even an empty one, so the single child is the
    // second page.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(Db->GetTitle(made[0]), "Second");
    EXPECT_TRUE(HTMLOf(made[0]).contains("Second page text"));
    // The batch state must be ended even though one page was broken off in the middle.
    EXPECT_FALSE(ElementBatch);
    // The window is shared by the whole program, so it is closed here to keep the second page's
    // tab from staying open for later tests.
    if (TWebBrowserWindow *window = WebBrowserWindow(false))
        window->close();
}
