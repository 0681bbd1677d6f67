// The texts and choices of the web page import: link and live pages, the
// link list, titles of pages without one, frameset pages, the picture
// choice, the picture area and the picture file names.
#include "exchange/web/WebPageRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TPicture = TBrowserDocument::TPicture;

// Builds a picture entry as a page would report it. The file size is text, so a test can pass a
// size that is no number; the default "0" stands for an unknown size, for which a quarter of the
// pixels is taken.
TPicture Pic(int width, int height, const QString &size = QStringLiteral("0"))
{
    TPicture p;
    p.Width = width;
    p.Height = height;
    p.FileSize = size;
    return p;
}

} // namespace

// The address goes into the page twice, as the href value and as the visible text, so its quotes
// are escaped as well as its ampersands. A raw quote would end the href attribute early.
TEST(WebPageRules, ALinkPageHoldsTheNameAndAnAnchorOfTheAddress)
{
    const struct {
        const char *address, *name, *html;
    } cases[] = {
        {"http://a.org/x", "Page A:", "Page A:<p>\r\n<a href=\"http://a.org/x\">http://a.org/x</a>"},
        // Page titles and addresses cannot add markup of their own.
        {"http://a.org/?q=1&r=\"2\"", "<b>Bold</b> & co:",
         "&lt;b&gt;Bold&lt;/b&gt; &amp; co:<p>\r\n<a href=\"http://a.org/?q=1&amp;r=&quot;2&quot;\">"
         "http://a.org/?q=1&amp;r=&quot;2&quot;</a>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeLinkPageHTML(c.address, c.name, false), QString::fromUtf8(c.html)) << c.address;
}

// The address lands in two contexts here: HTML in the visible lines and a string literal in the
// script. Each context has its own escaping, so a change to one does not cover the other.
TEST(WebPageRules, ALivePageLoadsItsAddressFromAScriptWhenShown)
{
    EXPECT_EQ(MakeLinkPageHTML("http://a.org/x", "Page A:", true),
              "<center><p><p>\r\n"
              "Loading a live web page: <br>\r\n"
              "Name: Page A:<br>\r\n"
              "Address: <a href=\"http://a.org/x\">http://a.org/x</a>\r\n"
              "</center>\r\n"
              "<script language=\"JavaScript\">\r\n"
              "window.onload=NewURL;\r\n"
              "function NewURL() {window.location.href=\"http://a.org/x\"; }\r\n"
              "</script>");
    // An empty name shows the address.
    EXPECT_TRUE(MakeLinkPageHTML("https://b.org/", "", true).contains("Name: https://b.org/<br>"));
}

// ScriptString returns the literal with its surrounding quotes. An HTML parser ends a script
// element at the first closing tag, even inside a string, so each "<" becomes \x3C, which the
// script reads back as the same character. Quotes, backslashes and line breaks are escaped because
// they would end or break the literal.
TEST(WebPageRules, TheLiveAddressIsAnEscapedScriptStringOfALoadableScheme)
{
    const struct {
        const char *address, *script;
    } strings[] = {
        {"http://a.org/x", "\"http://a.org/x\""},
        {"http://a.org/\";alert(1);//", "\"http://a.org/\\\";alert(1);//\""},
        {"http://a.org/</script><script>x", "\"http://a.org/\\x3C/script>\\x3Cscript>x\""},
        {"file:///tmp/a\\b\r\nc", "\"file:///tmp/a\\\\b\\r\\nc\""},
    };
    for (const auto &c : strings)
        EXPECT_EQ(ScriptString(c.address), QString::fromUtf8(c.script)) << c.address;

    // The scheme is compared without regard to case, so "HTTPS:" is live. "a.org/x" names no
    // scheme and is therefore not live, even though it looks like a web address.
    const struct {
        const char *address;
        bool live;
    } schemes[] = {{"http://a.org", true},       {"HTTPS://a.org", true},   {"ftp://f.org/x", true},
                   {"file:///tmp/x.htm", true},  {"javascript:alert(1)", false}, {"data:text/html,x", false},
                   {"about:blank", false},       {"a.org/x", false}};
    for (const auto &c : schemes) {
        // The page is asked for with the live flag set, so the scheme check inside
        // MakeLinkPageHTML has to overrule the flag. Testing IsLiveAddress alone would not show
        // that the page maker uses it.
        EXPECT_EQ(IsLiveAddress(c.address), c.live) << c.address;
        // Any other address makes a link page.
        EXPECT_EQ(MakeLinkPageHTML(c.address, "N", true).contains("<script"), c.live) << c.address;
    }
}

TEST(WebPageRules, TheLinkListNumbersTheDocumentsUnderTheDialogTitle)
{
    // The parts only make a valid list in this order: the head opens the ol element, each entry is
    // one li, and the end closes the list. The numbers come from the ol element, so the entries
    // carry none. An empty title is replaced by a fixed text, since an entry would otherwise begin
    // with a bare colon.
    const QString text = LinkListHead("Reading <list>", "Dec 13, 2026, 10:00:00")
                         + LinkListEntry("First & best", "http://a.org/1") + LinkListEntry("", "http://b.org/2")
                         + LinkListEnd();
    EXPECT_EQ(text, "Quorvalen Link List: <b>Reading &lt;list&gt;</b><br><small>(imported: Dec 13, 2026, "
                    "10:00:00)</small><ol>"
                    "<li>First &amp; best:<br><a href=\"http://a.org/1\">http://a.org/1</a></li>\r\n"
                    "<li>Page without a title:<br><a href=\"http://b.org/2\">http://b.org/2</a></li>\r\n"
                    "\r\n</ol>");
}

TEST(WebPageRules, APageWithoutATitleIsNamedByTheLastPartOfItsAddress)
{
    // The title has to equal the redirect text as a whole, in any case of letters. A title that
    // merely starts with it, as in the last row, is a real one and is kept.
    const struct {
        const char *title;
        bool missing;
    } titles[] = {{"", true}, {"Redirect Notice", true}, {"redirect notice", true}, {"Notice", false},
                  {"Redirect notice page", false}};
    for (const auto &c : titles)
        EXPECT_EQ(IsMissingTitle(c.title), c.missing) << c.title;

    const struct {
        const char *address, *title;
    } addresses[] = {{"http://a.org/dir/page.htm", "page.htm"},
                     {"http://a.org/dir/page.htm?x=1", "page.htm?x=1"},
                     {"http://a.org/dir/", ""},
                     {"http://a.org", "a.org"}};
    for (const auto &c : addresses)
        EXPECT_EQ(TitleFromAddress(c.address), QString::fromUtf8(c.title)) << c.address;
}

TEST(WebPageRules, AFramesetBecomesPlainTextAndAnEmptyPageSaysWhereItCameFrom)
{
    // The tag name counts in either case of letters and with or without a frameset element around
    // it. An iframe and the plain word "Frames" are near misses that must not count, or ordinary
    // pages would lose their markup.
    const struct {
        const char *html;
        bool frameset;
    } pages[] = {{"<frameset><FRAME src=\"a.htm\"></frameset>", true},
                 {"<body><frame src=a.htm></body>", true},
                 {"<body><iframe src=a.htm></iframe></body>", false},
                 {"<body><p>Frames of a film</p></body>", false}};
    for (const auto &c : pages)
        EXPECT_EQ(IsFramesetPage(c.html), c.frameset) << c.html;

    // The last argument says whether the page is a frameset. If it is, the tags are dropped and
    // the words stay; if not, the HTML comes back unchanged.
    const QString frames = LocalPageText("<p>Menu <b>one</b></p>", "http://a.org/f", true);
    EXPECT_FALSE(frames.contains("<b>"));
    EXPECT_TRUE(frames.contains("Menu one"));
    EXPECT_EQ(LocalPageText("<p>Text <b>kept</b></p>", "http://a.org/", false), "<p>Text <b>kept</b></p>");
    // A page whose paragraphs hold just blanks counts as empty with either flag. The address is
    // escaped, since the notice is itself HTML.
    for (bool frameset : {true, false})
        EXPECT_EQ(LocalPageText("<p> </p>", "http://a.org/<f>", frameset),
                  "No content collected from: http://a.org/&lt;f&gt;");
    EXPECT_EQ(FramesetHint("Framed"), "Frameset articles are best imported manually\r\n"
                                      "You can also import a single frame by first clicking on it\r\n"
                                      "Article: \"Framed\"");
}

// The result is the smaller of the file size and a quarter of the pixels. A size of zero or below
// leaves the quarter alone to decide, and a text that is no number makes the picture unusable.
// Halves go to the even number: 2 x 5 / 4 is 2.5 and gives 2.
TEST(WebPageRules, APictureSizeIsCappedByAQuarterOfItsPixels)
{
    const struct {
        int width, height;
        const char *size;
        bool taken;
        int64_t result;
    } cases[] = {
        {100, 100, "0", true, 2500},   // no size: a quarter of the pixels
        {100, 100, "900", true, 900},  // a smaller file keeps its size
        {100, 100, "9000", true, 2500}, // never above the quarter
        {3, 3, "-1", true, 2},         // 2.25 rounds to 2
        {5, 5, "0", true, 6},          // 6.25 rounds to 6
        {2, 5, "0", true, 2},          // 2.5 rounds half to even
        {100, 100, "12kB", false, 0},
        {100, 100, "", false, 0},
    };
    for (const auto &c : cases) {
        // The start value is one that no row expects, so a call that reports success without
        // setting the size fails the comparison below.
        int64_t size = -7;
        EXPECT_EQ(PictureSize(Pic(c.width, c.height, c.size), size), c.taken) << c.size;
        // The size is compared for accepted pictures alone; what a refused one leaves in the
        // variable is not part of the rule.
        if (c.taken) {
            EXPECT_EQ(size, c.result) << c.width << "x" << c.height << " " << c.size;
        }
    }
}

TEST(WebPageRules, PicturesAreChosenBySizeAndNumberAndTheLargestStandsInForNone)
{
    // The entry at index 3 has a size that is no number. It is passed over but still holds its
    // place, because the results are indexes into this list: the picture after it is still 4.
    const QList<TPicture> page = {Pic(100, 100),        Pic(20, 20),  Pic(200, 100), Pic(10, 10, "x"),
                                  Pic(120, 120, "4000"), Pic(50, 50)};
    // Sizes: 2500, 100, 5000, skipped, 3600, 625.
    const struct {
        // A maximum of zero or below sets no limit. The minimum is inclusive: with 2500 the first
        // picture, of exactly 2500, is still chosen. The largest flag matters only when no picture
        // reaches the minimum: with 6000 nothing passes, and index 2 with its 5000 stands in if
        // the flag is set.
        int maxPictures, minSize;
        bool largest;
        QList<int> chosen;
    } cases[] = {
        {0, 0, false, {0, 1, 2, 4, 5}},
        {0, 3000, false, {2, 4}},
        {1, 3000, false, {2}},
        {3, 1000, false, {0, 2, 4}},
        {0, 2500, false, {0, 2, 4}},
        {0, 6000, false, {}},
        {0, 6000, true, {2}},
        {-1, 0, false, {0, 1, 2, 4, 5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChoosePictures(page, {c.maxPictures, c.minSize, c.largest}), c.chosen)
            << c.maxPictures << " " << c.minSize << " " << c.largest;
    // The first of equal sizes is the largest; a page without pictures gives none.
    EXPECT_EQ(ChoosePictures({Pic(10, 10), Pic(10, 10)}, {0, 1000, true}), QList<int>({0}));
    // With an empty page the largest flag has nothing to fall back on, so the result must be an
    // empty list and not index 0.
    EXPECT_EQ(ChoosePictures({}, {0, 1000, true}), QList<int>());
}

TEST(WebPageRules, EachPictureAddressIsTakenOnce)
{
    // The list belongs to the caller and carries the memory from one call to the next: the first
    // address is new, then refused when it comes again. Addresses are compared by exact case, for
    // a server may hold 1.png and 1.PNG as different files.
    QStringList seen;
    QList<bool> taken;
    for (const char *a : {"http://a.org/1.png", "http://a.org/2.png", "http://a.org/1.png", "http://a.org/1.PNG"})
        taken << FirstTimeAddress(seen, a);
    EXPECT_EQ(taken, QList<bool>({true, true, false, true}));
}

// The fraction is the share of the width given to the pictures. The area starts 10 pixels into
// that strip and is 20 narrower than it, with 5 left free above and 10 below. With 1000 x 500 and
// 0.8, the page keeps 200 and the strip gets 800, so the area is 210, 5, 780 x 485. In the last
// two rows both halves round to the same even number: 1003 gives 502 twice, hence 512 and 482.
TEST(WebPageRules, PicturesGoToTheStripFreedBySqueezing)
{
    const struct {
        int width, height;
        double fraction;
        QRect area;
    } cases[] = {
        {1000, 500, 0.8, QRect(210, 5, 780, 485)},
        {1000, 500, 0.6, QRect(410, 5, 580, 485)},
        {1000, 500, 0.5, QRect(510, 5, 480, 485)},
        {1001, 300, 0.5, QRect(510, 5, 480, 285)}, // 500.5 rounds to 500
        {1003, 300, 0.5, QRect(512, 5, 482, 285)}, // 501.5 rounds to 502
    };
    for (const auto &c : cases)
        EXPECT_EQ(FreedPictureArea(QSize(c.width, c.height), c.fraction), c.area) << c.width << " " << c.fraction;
}

// The two numbers keep pictures of different elements, and several pictures of one element, apart
// in the same folder. A folder given with a closing slash must not lead to a double one.
TEST(WebPageRules, PictureFilesAreNamedByElementAndPosition)
{
    EXPECT_EQ(ImportPictureFileName("/c/temp", 12, 0, "jpg"), "/c/temp/ImageDownload-12-0.jpg");
    EXPECT_EQ(ImportPictureFileName("/c/temp/", 7, 15, "png"), "/c/temp/ImageDownload-7-15.png");
}

// Two, three or four slashes after the scheme all lead to a path with a single leading slash, and
// the scheme may be in capitals. Escapes are decoded as UTF-8 bytes, so %C3%A9 is one character
// and not two.
TEST(WebPageRules, AFileAddressNamesALocalPathWithItsEscapesDecoded)
{
    const struct {
        const char *address, *path;
    } cases[] = {
        {"file:///home/a/pic.png", "/home/a/pic.png"},
        {"FILE://home/a/pic.png", "/home/a/pic.png"},
        {"file:////home/a/my%20pic.png", "/home/a/my pic.png"},
        {"file:///home/a/%C3%A9t%C3%A9.png", "/home/a/\u00e9t\u00e9.png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocalPicturePath(c.address), QString::fromUtf8(c.path)) << c.address;
}

TEST(WebPageRules, OnlyARegularFileThatReadsAsAPictureIsCopied)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("real.png");
    // The unusual size of 4 by 3 is what later shows that a target holds this picture.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture, "PNG"));
    // The name ends in .png while the content is plain text, so the content and not the ending has
    // to decide.
    const QString text = dir.filePath("text.png");
    {
        // The inner block closes the file, which puts its bytes on disk before the copy reads
        // them.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root:x:0:0:root:/root:/bin/bash\n");
    }
    const QString link = dir.filePath("link.png");
    // The link leads to a good picture and is refused all the same, so the test of a regular file
    // must look at the link itself and not at what it leads to.
    ASSERT_TRUE(QFile::link(picture, link));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    const struct {
        QString source;
        bool copied;
    } cases[] = {
        {picture, true},
        {text, false},
        {link, false},
        {dir.filePath("folder.png"), false},
        {dir.filePath("missing.png"), false},
    };
    for (const auto &c : cases) {
        const QString target = dir.filePath("target.png");
        // Without this removal the target of the first, successful case would still be there, and
        // the refused cases would seem to have copied something.
        QFile::remove(target);
        EXPECT_EQ(CopyLocalPicture(c.source, target), c.copied) << c.source.toStdString();
        // A refused source must leave no target behind, not even an empty file.
        EXPECT_EQ(QFileInfo::exists(target), c.copied) << c.source.toStdString();
        if (c.copied) {
            EXPECT_EQ(QImage(target).size(), QSize(4, 3));
        }
    }
    // A copy replaces an older file of the target's name.
    const QString target = dir.filePath("old.png");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This text is no picture, so reading a 4 by 3 image from the target afterwards proves
        // that the old content was replaced.
        f.write("old");
    }
    EXPECT_TRUE(CopyLocalPicture(picture, target));
    EXPECT_EQ(QImage(target).size(), QSize(4, 3));
}

TEST(WebPageRules, ASearchResultAddressUnwrapsToItsPicture)
{
    // The wrapped address is the value of imgurl, wherever it stands in the query, up to the next
    // ampersand and with its escapes decoded. Without that parameter the result is empty, even if
    // the path is imgres.
    const struct {
        const char *address, *target;
        bool engine;
    } cases[] = {
        {"http://www.google.com/imgres?imgurl=http://a.org/p%20q.jpg&imgrefurl=x", "http://a.org/p q.jpg", true},
        {"https://www.google.de/imgres?h=1&imgurl=http%3A%2F%2Fb.org%2Fr.png", "http://b.org/r.png", true},
        {"http://a.org/page.htm", "", false},
        {"http://a.org/imgres?x=1", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnwrapSearchResultURL(c.address), QString::fromUtf8(c.target)) << c.address;
        EXPECT_EQ(IsSearchEngineAddress(c.address), c.engine) << c.address;
    }
}

TEST(WebPageRules, PictureReportLinesEscapeNamesAndAddresses)
{
    // The last argument decides whether the line opens a list item. Sizes change from bytes to kB
    // somewhere between the two values used here, 2048 and 25000.
    EXPECT_EQ(PictureReportLine("Tower <1>", 2048, true), "<li><b>Name</b>: Tower &lt;1&gt;<p><b>Size</b>: 2048 bytes");
    EXPECT_EQ(PictureReportLine("T", 25000, false), "<b>Name</b>: T<p><b>Size</b>: 25 kB");
    EXPECT_EQ(ZeroSizeNotice("http://a.org/<x>"),
              "<b><font color=\"red\">File size is zero!</font></b><br>File: http://a.org/&lt;x&gt;<p>");
    EXPECT_EQ(NotRetrievedLine("http://a.org/a&b"), "<li>File could not be retrieved: http://a.org/a&amp;b");
    EXPECT_EQ(InvalidPictureNotice(), "<p><b>The URL does not hold a valid image file</b>");
}
