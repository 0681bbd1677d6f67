/*
 * Checks the picture dialog TImgDown and the text rules it rests on. The first tests feed item
 * marks, captions, the strip geometry and page text straight to free functions. The ImageDownload
 * tests store a page in a temporary collection, open the dialog without a view, let FetchAll run
 * the event loop until the downloads end, and then compare the list, the cache files and the
 * stored page. The ImageInsert tests give the dialog the view of a displayed element and look at
 * both the stored and the shown result. The fixtures replace the global PagePictureGrabber, which
 * has to be in place before FormShow and is reset in TearDown.
 */
#include "exchange/web/ImageDownload.h"

#include "components/ComponentData.h"
#include "core/ProcessValues.h"
#include "core/text/WebAddress.h"
#include "components/web/Web.h"
#include "database/CollectionFixture.h"
#include "database/Database.h"
#include "elementwindow/ElWindFixture.h"
#include "exchange/web/ImageDownloadFiles.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"
#include "support/LocalHttpServer.h"
#include "support/Screenshots.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(ImageDownloadRules, ItemTextsCarryTheStateMark)
{
    const QList<std::tuple<TImageItemState, double, QString>> cases = {
        {isPlain, 0, "Tower"},
        {isDownloading, 0, "\u2192 0% Tower"},
        {isDownloading, 12.5, "\u2192 12.5% Tower"},
        {isDownloading, 100.0 / 3, "\u2192 33.33% Tower"},
        {isDownloading, 100, "\u2192 100% Tower"},
        {isThumbPresent, 0, "\u2713 THUMB: Tower"},
        {isFullPresent, 0, "\u2713 Tower"},
        {isNoPicture, 0, "\u2639 Tower"},
        {isDeleted, 0, "DEL: Tower"},
    };
    for (const auto &[state, percent, text] : cases)
        EXPECT_EQ(ImageItemText(state, "Tower", percent), text);
    // The first argument picks the wording. While it is true both numbers are shown; when false
    // the 2 is left out and only the total of 5 remains.
    EXPECT_EQ(ImageDownloadCaption(true, 2, 5), "Downloaded 2 of 5 images");
    EXPECT_EQ(ImageDownloadCaption(false, 2, 5), "Images: 5");
}

// The strip is the right-hand fraction f of the area, less a margin of 18 at the left, top and
// right and 36 at the bottom. For n = 1, f is 0.3: the strip starts at 1000 - 300 = 700, so the
// left edge is 718, the width 300 - 36 = 264 and the height 600 - 54 = 546.
TEST(ImageDownloadRules, InsertedPicturesTakeAGrowingStripOnTheRight)
{
    // n, f, and the area in a 1000 x 600 component area.
    const QList<std::tuple<int, double, QRect>> cases = {
        {1, 0.3, QRect(718, 18, 264, 546)},
        {4, 0.45, QRect(568, 18, 414, 546)},
        {6, 0.5, QRect(518, 18, 464, 546)},
        {16, 0.6, QRect(418, 18, 564, 546)},
    };
    for (const auto &[n, f, area] : cases) {
        EXPECT_DOUBLE_EQ(InsertAreaFraction(n), f) << n;
        EXPECT_EQ(InsertArea(n, 1000, 600), area) << n;
    }
}

// The three tags differ in letter case, in the order of their attributes and in quoting (double,
// single and none), so the reader may not rely on one way of writing them.
TEST(ImageDownloadRules, PicturesAreFoundChangedAndRemovedInThePageText)
{
    const QString page = "<p>a<IMG SRC=\"http://x.org/a.png?s=1&amp;t=2\" alt=\"First\" width=40 height='30'>b"
                         "<img alt=Second src='http://x.org/b.jpg'>c<img src=http://x.org/thumb/c.gif>d</p>";
    const QList<TPagePicture> pictures = PagePictures(page);
    ASSERT_EQ(pictures.size(), 3);
    // Addresses come back with their entities decoded (&amp; as &), and an absent width, height or
    // alt text comes back as 0 or an empty string.
    const QList<std::tuple<QString, QString, int, int>> expected = {
        {"http://x.org/a.png?s=1&t=2", "First", 40, 30},
        {"http://x.org/b.jpg", "Second", 0, 0},
        {"http://x.org/thumb/c.gif", "", 0, 0},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[i].Src, std::get<0>(expected[i]));
        EXPECT_EQ(pictures[i].Alt, std::get<1>(expected[i]));
        EXPECT_EQ(pictures[i].Width, std::get<2>(expected[i]));
        EXPECT_EQ(pictures[i].Height, std::get<3>(expected[i]));
        // Start and Length are offsets into the page text itself, which is what changing or
        // removing a tag in place needs.
        EXPECT_TRUE(page.mid(pictures[i].Start, pictures[i].Length).startsWith("<"));
    }
    // The result holds indexes into the PagePictures list. In the second call no tag has the full
    // address, so picture 2 is found by the thumbnail address given as the other argument.
    EXPECT_EQ(PicturesOfAddress(page, "http://x.org/b.jpg", ""), QList<int>({1}));
    EXPECT_EQ(PicturesOfAddress(page, "http://x.org/full/c.gif", "http://x.org/thumb/c.gif"), QList<int>({2}));

    QString changed = page;
    // The return value counts the tags changed. The new address is given plain and escaped on
    // writing, so c&d.gif stands as c&amp;d.gif in the text and reads back as c&d.gif.
    EXPECT_EQ(SetPictureSources(changed, "http://x.org/full/c.gif", "http://x.org/thumb/c.gif", "file:///f/c&d.gif"), 1);
    EXPECT_EQ(PagePictures(changed)[2].Src, "file:///f/c&d.gif");
    EXPECT_TRUE(changed.contains("src=\"file:///f/c&amp;d.gif\""));
    // The first picture's address, which has an entity of its own, must survive the change of
    // another tag.
    EXPECT_EQ(PagePictures(changed)[0].Src, pictures[0].Src);

    QString removed = page;
    // The indexes need not be in ascending order. Just the tags go and the text around them closes
    // up: a and b become "ab", c and d become "cd".
    RemovePagePictures(removed, {2, 0});
    EXPECT_EQ(removed, "<p>ab<img alt=Second src='http://x.org/b.jpg'>cd</p>");
}

// ---- The dialog on an element's page ----

class ImageDownload : public CollectionFixture {
protected:
    void SetUp() override
    {
        // The collection comes first, since Db is used for the element below; the assertion stops
        // the set-up when there is none.
        ASSERT_TRUE(CreateCollection());
        SetDownloadCacheFolder(Cache.path());
        // Stands in for taking a picture from the view. It ignores the view pointer, so the tests
        // can open the dialog with nullptr, and it counts its calls in Grabs. Its 8 x 6 gray image
        // differs from the 20 x 10 files made by Picture().
        PagePictureGrabber = [this](TWeb *, int, QSize) {
            ++Grabs;
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(Qt::gray);
            return image;
        };
        Element = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        Db->SetTitle(Element, "Castles");
        // The element window double has to name the new element, because the dialog is given a
        // component number but no element.
        Doubles.ElementWindow.Element = Element;
    }
    void TearDown() override
    {
        // The function set in SetUp holds a pointer to this fixture, so it must not outlive it.
        PagePictureGrabber = nullptr;
        SetDownloadCacheFolder(QString());
    }
    // A picture file outside the collection.
    QString Picture(const QString &name, const char *format = "PNG")
    {
        const QString path = Pictures.filePath(name);
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // The same size as the files of Picture(), but encoded in memory, as the body of a server
    // answer.
    QByteArray PictureBytes()
    {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The page must have some text: a text member is named by its plain text,
    // and one without any is not stored.
    void SetPage(const QString &html)
    {
        auto d = NewComponentData(Db.get());
        d->SetParentElement(Element);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctHTM);
        d->SetText(1, html);
        // A failed assertion here returns from SetPage only; the calling test goes on.
        ASSERT_GT(d->GetTextItem(1), 0) << html.toStdString();
        d->SetModified(true);
        d->Save(Element);
        d->DisposeData();
    }
    // Loads the element anew on each call, so it shows what was saved and not what a dialog holds
    // in memory.
    QString Page()
    {
        auto d = NewComponentData(Db.get());
        d->Load(Element);
        const QString html = Db->TextRegistryExt()->HTMLFromPosition(d->GetTextItem(1));
        d->DisposeData();
        return html;
    }
    static QStringList Items(const TImgDown &dialog)
    {
        QStringList items;
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            items << dialog.ListBox1->item(i)->text();
        return items;
    }
    // Only sets checks and never clears any, so a test that checks several sets in turn has to
    // uncheck the list itself.
    static void Check(TImgDown &dialog, QList<int> items)
    {
        for (int i : items)
            dialog.ListBox1->item(i)->setCheckState(Qt::Checked);
    }
    QString File(const QString &url) { return "file://" + url; }
    // The network pass, waited for until its downloads ended.
    static void FetchAll(TImgDown &dialog)
    {
        // The pass only starts the downloads; they end through the event loop, which is why it is
        // run here. After 10 seconds the wait is given up without an error, and the caller's
        // expectations then show what is missing.
        dialog.DownloadPass(true);
        QElapsedTimer waited;
        waited.start();
        while (dialog.RunningDownloads() > 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // Cache receives the dialog's files, while Pictures holds the sources the pages point at.
    // Keeping them apart lets a test look at the one without the other.
    QTemporaryDir Cache, Pictures;
    int Element = 0;
    // Calls of the grabber set in SetUp; a test that sets its own grabber leaves this at 0.
    int Grabs = 0;
};

// Four tags give three lines. They cover a picture that can be read, a file that is no picture,
// and a remote address that yields nothing.
TEST_F(ImageDownload, EachAddressIsListedOnceWithItsMarkAndItsFile)
{
    const QString good = Picture("good.png");
    QFile fake(Pictures.filePath("fake.png"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture at all");
    fake.close();
    // The scheme is put back into small letters after toUpper(), so the second address differs
    // from the first in the letter case of its path alone.
    SetPage("<p>Views<img src=\"" + File(good) + "\" alt=\"Keep\"><img src=\"" + File(good).toUpper().replace("FILE://", "file://")
            + "\" alt=\"Twice\"><img src=\"" + File(fake.fileName()) + "\" alt=\"Fake\">"
            + "<img src=\"http://127.0.0.1:1/remote.jpg\" alt=\"Castles\"></p>");
    TImgDown dialog(nullptr, 1, QString());
    dialog.FormShow();
    // The doubled address (in other letter case) is listed once, names other
    // than the title name the element; the pictures are first taken from the view.
    EXPECT_EQ(Items(dialog), QStringList({"\u2713 THUMB: Keep (Castles)", "\u2713 THUMB: Fake (Castles)",
                                          "\u2713 THUMB: Castles"}));
    // One picture is taken for each listed line, not for each of the four tags.
    EXPECT_EQ(Grabs, 3);
    // Only the readable file moves on to the full mark. The other two lines fall back to their
    // thumbnails, which are kept.
    FetchAll(dialog);
    EXPECT_EQ(Items(dialog), QStringList({"\u2713 Keep (Castles)", "\u2713 THUMB: Fake (Castles)",
                                          "\u2713 THUMB: Castles"}));
    EXPECT_EQ(dialog.windowTitle(), "Images: 3");
    // Item numbers in file names start at 1, rows of the list at 0: ItemFile(0) below is the file
    // of item 1. Full pictures keep the format of their source, here PNG, while the thumbnails are
    // jpg.
    EXPECT_EQ(PresentImageFile(Element, 1, false, 1), ImageDownloadFileName(Element, 1, false, 1, "PNG"));
    EXPECT_EQ(PresentImageFile(Element, 1, true, 2), ImageDownloadFileName(Element, 1, true, 2, "jpg"));
    EXPECT_EQ(PresentImageFile(Element, 1, false, 2), ""); // the text file posing as a picture is not copied
    EXPECT_EQ(dialog.ItemFile(0), ImageDownloadFileName(Element, 1, false, 1, "PNG"));
    EXPECT_FALSE(dialog.Size->text().isEmpty());
    EXPECT_NE(dialog.Size->text(), "?");
    dialog.show();
    KeepScreenshot(&dialog, "ImageDownload");
    // The details' labels take the largest font their text fits in: a short
    // name keeps the window's font, a long address gets a smaller one and
    // leaves the dialog's width as it was.
    const int windowSize = MainFormFont().pointSize();
    // Taken before the texts change, to be compared once the layout has been redone.
    const int width = dialog.width();
    dialog.NameLabel->setText("Keep");
    // 400 letters without a space cannot wrap at a word, so only a smaller font can help; 7 points
    // is the least the test accepts.
    dialog.URLLabel->setText(QString(400, u'x'));
    dialog.FitDetailFonts();
    EXPECT_EQ(dialog.NameLabel->font().pointSize(), windowSize);
    EXPECT_LT(dialog.URLLabel->font().pointSize(), windowSize);
    EXPECT_GE(dialog.URLLabel->font().pointSize(), 7);
    // Layout changes from the new texts are handled in the event loop. Without this the width
    // would be compared before they could take effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.width(), width);
}

TEST_F(ImageDownload, ASecondOpeningReusesTheFilesOfTheFirst)
{
    const QString good = Picture("good.png");
    SetPage("<p>Views<img src=\"" + File(good) + "\" alt=\"Keep\"></p>");
    {
        // This dialog ends with its scope and not through close(). Closing clears the cache files,
        // and then there would be nothing for the second dialog to reuse.
        TImgDown dialog(nullptr, 1, QString());
        dialog.FormShow();
        FetchAll(dialog);
        EXPECT_EQ(Items(dialog), QStringList({"\u2713 Keep (Castles)"}));
    }
    EXPECT_EQ(Grabs, 1);
    // With the source gone, the full mark can only come from the file the first dialog left. No
    // download pass follows either.
    ASSERT_TRUE(QFile::remove(good));
    TImgDown again(nullptr, 1, QString());
    again.FormShow();
    EXPECT_EQ(Items(again), QStringList({"\u2713 Keep (Castles)"}));
    EXPECT_EQ(Grabs, 1); // the full picture of the first showing is used, nothing is taken again
}

TEST_F(ImageDownload, InsertWithNothingCheckedOrHighlightedReportsNoImageSelected)
{
    SetPage("<p>Views<img src=\"http://127.0.0.1:1/a.jpg\" alt=\"A\"></p>");
    // Replaces the grabber of SetUp before FormShow uses it; the null image means no thumbnail can
    // be had.
    PagePictureGrabber = [](TWeb *, int, QSize) { return QImage(); };
    TImgDown dialog(nullptr, 1, QString());
    dialog.FormShow();
    // Row -1 clears the highlight, as a highlighted line would count as the choice when nothing is
    // checked.
    dialog.ListBox1->setCurrentRow(-1);
    // The handler is called directly because click() does nothing on a disabled button.
    dialog.InsertBtnClick();
    EXPECT_TRUE(Messages.Showed("No image selected"));
    EXPECT_FALSE(dialog.InsertBtn->isEnabled());
}

TEST_F(ImageDownload, LocalizeStoresThePictureAndPointsThePageAtIt)
{
    const QString good = Picture("good.png");
    const QString other = Picture("other.png");
    SetPage("<p><img src=\"" + File(good) + "\" alt=\"Keep\">x<img src=\"" + File(other) + "\" alt=\"Other\"></p>");
    TImgDown dialog(nullptr, 1, QString());
    dialog.FormShow();
    FetchAll(dialog);
    // Row 0 alone is checked, so the second picture shows that localizing leaves unchecked ones as
    // they are.
    Check(dialog, {0});
    dialog.LocalizeBtnClick();
    const QList<TPagePicture> pictures = PagePictures(Page());
    ASSERT_EQ(pictures.size(), 2);
    ASSERT_TRUE(pictures[0].Src.startsWith("file:///")) << pictures[0].Src.toStdString();
    const QString stored = pictures[0].Src.mid(7);
    EXPECT_TRUE(QFileInfo(stored).isFile()) << stored.toStdString();
    // The copy has to lie inside the collection, so that the page no longer depends on the source
    // file.
    EXPECT_TRUE(stored.startsWith(Db->DatabasePath())) << stored.toStdString();
    EXPECT_FALSE(QImage(stored).isNull());
    EXPECT_EQ(pictures[1].Src, File(other));
}

TEST_F(ImageDownload, DeletingAsksByCountRemovesThePicturesAndClosingClearsTheFiles)
{
    const QString a = Picture("a.png"), b = Picture("b.png"), c = Picture("c.png");
    SetPage("<p><img src=\"" + File(a) + "\" alt=\"A\">1<img src=\"" + File(b) + "\" alt=\"B\">2<img src=\"" + File(c)
            + "\" alt=\"C\"></p>");
    struct Case {
        QList<int> Checked;
        int Current;
        QString Answer, Question;
        // Pictures left in the stored page after the answer. The cases share one dialog and one
        // page, so their order counts: the one that deletes comes last.
        int Left;
    };
    // Checks win over the highlight. With none checked the question names the current line (row 2,
    // C); with row 1 checked it names B although row 0 is current; with two checked it gives only
    // their number, and 3 - 2 = 1 picture is left.
    const QList<Case> cases = {
        {{}, 2, "No", "Delete current image?\r\n\r\nC (Castles)", 3},
        {{1}, 0, "No", "Delete image?\r\n\r\nB (Castles)", 3},
        {{0, 2}, 0, "Yes", "Delete 2 images?", 1},
    };
    TImgDown dialog(nullptr, 1, QString());
    dialog.FormShow();
    // Deleting is not offered while downloads run, so they have to end first.
    FetchAll(dialog);
    for (const Case &k : cases) {
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            dialog.ListBox1->item(i)->setCheckState(Qt::Unchecked);
        Check(dialog, k.Checked);
        dialog.ListBox1->setCurrentRow(k.Current);
        // The answer is queued before the click, because the click does not return until the
        // question is closed.
        Messages.Answer(k.Answer);
        const int before = Messages.Shown();
        dialog.DeleteBtnClick();
        ASSERT_EQ(Messages.Shown(), before + 1);
        QString asked = Messages.Last();
        // Line breaks are taken out on both sides, so only the wording is compared. remove()
        // changes the string it is called on, hence the copy of the constant question.
        EXPECT_EQ(asked.remove('\r').remove('\n'), QString(k.Question).remove('\r').remove('\n'));
        EXPECT_EQ(PagePictures(Page()).size(), k.Left);
    }
    EXPECT_EQ(PagePictures(Page())[0].Alt, "B");
    // Deleted lines stay in the list with their mark, so the rows and item numbers of the others
    // do not shift.
    EXPECT_EQ(Items(dialog), QStringList({"DEL: A (Castles)", "\u2713 B (Castles)", "DEL: C (Castles)"}));
    // A deleted line is disabled and unchecked, which keeps it out of a later action on the
    // checked lines.
    EXPECT_FALSE(dialog.ListBox1->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(dialog.ListBox1->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dialog.ImagesDeleted);
    // Shows that item 2 still has its file before closing; otherwise the empty names below would
    // prove nothing.
    ASSERT_FALSE(PresentImageFile(Element, 1, false, 2).isEmpty());
    dialog.close();
    for (int item = 1; item <= 3; ++item)
        for (bool thumb : {false, true})
            EXPECT_EQ(PresentImageFile(Element, 1, thumb, item), "") << item;
}

TEST_F(ImageDownload, TheNetworkPassFetchesEachPictureOnceAndMarksWhatArrived)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    // Only /p.png has a route. The address /gone.png gets no picture, so its line has to stay at
    // the thumbnail.
    server.Routes["/p.png"] = {"200 OK", "image/png", PictureBytes(), -1};
    SetPage("<p>Views<img src=\"" + server.Url("/p.png") + "\" alt=\"P\"><img src=\"" + server.Url("/gone.png")
            + "\" alt=\"Gone\"></p>");
    TImgDown dialog(nullptr, 1, QString());
    dialog.FormShow();
    EXPECT_EQ(Items(dialog), QStringList({"\u2713 THUMB: P (Castles)", "\u2713 THUMB: Gone (Castles)"}));
    FetchAll(dialog);
    EXPECT_EQ(Items(dialog), QStringList({"\u2713 P (Castles)", "\u2713 THUMB: Gone (Castles)"}));
    EXPECT_EQ(dialog.SuccessfulDownloadCount, 1);
    EXPECT_EQ(dialog.windowTitle(), "Images: 2");
    EXPECT_TRUE(dialog.ImagesDownloaded);
    EXPECT_FALSE(QImage(PresentImageFile(Element, 1, false, 1)).isNull());
    EXPECT_EQ(PresentImageFile(Element, 1, false, 2), "");
    // One request for each address: the failed one is not tried again and the other is not fetched
    // twice.
    EXPECT_EQ(server.Requests.size(), 2);
}

TEST_F(ImageDownload, ClosingAbortsTheDownloadsInFlight)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Routes["/slow.png"] = {"200 OK", "image/png", PictureBytes(), 10};
    SetPage("<p>Views<img src=\"" + server.Url("/slow.png") + "\" alt=\"S\"></p>");
    TImgDown dialog(nullptr, 1, QString());
    dialog.FormShow();
    // Called directly and not through FetchAll, which would wait for the end; this test needs the
    // download still running.
    dialog.DownloadPass(true);
    ASSERT_EQ(dialog.RunningDownloads(), 1);
    EXPECT_EQ(dialog.windowTitle(), "Downloaded 0 of 1 images");
    EXPECT_FALSE(dialog.DeleteBtn->isEnabled()); // not while downloads run
    dialog.close();
    // No events are processed between close() and this check, so closing itself has to end the
    // downloads.
    EXPECT_EQ(dialog.RunningDownloads(), 0);
    EXPECT_TRUE(dialog.Closing);
    EXPECT_EQ(PresentImageFile(Element, 1, false, 1), "");
    // Gives signals still queued from the aborted download a chance to arrive. They must not count
    // as a success.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.SuccessfulDownloadCount, 0);
}

// ---- Inserting into the displayed element ----

class ImageInsert : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        // The null image keeps thumbnails out of these tests; set after the base SetUp and reset
        // before the base TearDown.
        PagePictureGrabber = [](TWeb *, int, QSize) { return QImage(); };
    }
    void TearDown() override
    {
        PagePictureGrabber = nullptr;
        ElWindFixture::TearDown();
    }
    QTemporaryDir Pictures;
    // A topic with one HTML component showing these pictures (named A, B,
    // C ...), displayed.
    int ShowPage(int pictures)
    {
        QStringList sources;
        for (int i = 0; i < pictures; ++i) {
            // Letters follow the index: 0 is A, 1 is B, 2 is C. The expected component names rest
            // on this.
            const QString name = QString(QChar('A' + i));
            const QString path = Pictures.filePath(name + ".png");
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::green);
            EXPECT_TRUE(image.save(path, "PNG"));
            sources << "<img src=\"file://" + path + "\" alt=\"" + name + "\">";
        }
        const int e = AddTopic();
        auto d = NewElementData(e);
        d->CreateNewComponent(1, ctHTM);
        // The width of 900 is the starting value for the shrunken page in the insert test.
        d->SetCors(1, 10, 10, 900, 400);
        d->SetText(1, "<p>" + sources.join("x") + "</p>");
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        W().NewElement(e);
        return e;
    }
    // Reads the saved page, to be held against the text the view shows.
    QString StoredPage(int e)
    {
        auto d = NewComponentData(Db.get());
        d->Load(e);
        const QString html = Db->TextRegistryExt()->HTMLFromPosition(d->GetTextItem(1));
        d->DisposeData();
        return html;
    }
};

TEST_F(ImageInsert, DeletingFromTheDisplayedPageIsStoredAndShown)
{
    const int e = ShowPage(2);
    TImgDown dialog(W().Web(1), 1, QString());
    dialog.FormShow();
    dialog.ListBox1->item(1)->setCheckState(Qt::Checked);
    Messages.Answer("Yes");
    dialog.DeleteBtnClick();
    const QList<TPagePicture> stored = PagePictures(StoredPage(e));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Alt, "A");
    EXPECT_EQ(W().TheElement(), e);
    // The view must show the page without the deleted picture too; a stale view would still have
    // two.
    EXPECT_EQ(PagePictures(W().Web(1)->SourceText(false)).size(), 1);
}

TEST_F(ImageInsert, CheckedPicturesBecomeImageComponentsInTheStripOnTheRight)
{
    // The component area has its size once the window is shown.
    Form->show();
    // The fixed size makes the strip predictable. It is set before the page is displayed, and the
    // event loop has to run once for the layout to take it over.
    Form->ScrollBox1->setFixedSize(1000, 600);
    QCoreApplication::processEvents();
    const int e = ShowPage(3);
    Db->SetTitle(e, "Castles");
    ASSERT_EQ(W().ComponentNo(), 1);
    const QSize area = W().ComponentAreaSize();
    ASSERT_EQ(area, QSize(1000, 600));

    TImgDown dialog(W().Web(1), 1, QString());
    dialog.FormShow();
    ASSERT_EQ(dialog.ListBox1->count(), 3);
    // Rows 0 and 2 leave a gap, so the names at the end tell whether the checked lines were used
    // and not simply the first two.
    dialog.ListBox1->item(0)->setCheckState(Qt::Checked);
    dialog.ListBox1->item(2)->setCheckState(Qt::Checked);
    dialog.InsertBtnClick();

    TComponentData &data = *W().ComponentSet();
    // The page itself plus one image component for each of the two checked lines.
    ASSERT_EQ(data.DComponentNo(), 3);
    const double f = InsertAreaFraction(2);
    // The page gives up the share of its width that the strip takes: with a fraction of 0.45, 900
    // would become 495. nearbyint rounds to the nearest whole number, halves to the even one by
    // default.
    EXPECT_EQ(data.GetW(1), int(std::nearbyint(900 * (1 - f))));
    const QRect strip = InsertArea(2, area.width(), area.height());
    QStringList names;
    // Component 1 is the page, so the new images are 2 and 3.
    for (int n = 2; n <= 3; ++n) {
        EXPECT_EQ(data.GetType(n), ctImage);
        const QRect r(data.GetX(n), data.GetY(n), data.GetW(n), data.GetH(n));
        // Only the bounds are checked, not the exact place, since how the pictures are arranged
        // inside the strip is left open here.
        EXPECT_TRUE(strip.contains(r)) << n;
        int member = data.GetImageItem(n);
        names << Db->ImageRegistry->GetName(member);
    }
    // The pictures keep the names the list gave them.
    EXPECT_EQ(names, QStringList({"A (Castles)", "C (Castles)"}));
    EXPECT_TRUE(dialog.Closing);
}

} // namespace
