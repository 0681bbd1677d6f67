#include "core/text/WebAddress.h"

#include "core/files/Files.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"
#include "support/LocalHttpServer.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TAddressCase {
    const char *in;
    const char *out;
};

TEST(WebAddress, NormalizeURLTable)
{
    TServiceDoubles doubles;
    const TAddressCase cases[] = {
        // the default port, a doubled slash and an encoded blank
        {"http://www.example.com:80//dir//my%20page.htm", "http://www.example.com/dir/my page.htm"},
        {"HTTP://A.COM:80/X", "HTTP://A.COM/X"},
        // runs of slashes collapse entirely; the scheme's stay
        {"https://a.org///b////c", "https://a.org/b/c"},
        // file addresses keep the slash that starts the absolute path
        {"file:///home/me//notes.htm", "file:///home/me/notes.htm"},
        {"FILE:////home/me/x.htm", "file:///home/me/x.htm"},
        // encoded twice
        {"http://a.com/x%252520y%253Fq=1%2540b", "http://a.com/x y?q=1@b"},
        // reserved characters decoded, others kept
        {"http://a.com/p%3Fa%3D1%26b%3D2%41", "http://a.com/p?a=1&b=2%41"},
        // the search engine's result addresses stand for their targets
        {"https://www.google.com/url?sa=t&url=https%3A%2F%2Fen.wikipedia.org%2F%3Ftitle%3DMemory&usg=x",
         "https://en.wikipedia.org/wiki/Memory"},
        {"https://images.google.de/imgres?imgurl=http://x.org/a%20b.jpg&imgrefurl=http://x.org/",
         "http://x.org/a b.jpg"},
        {"https://google.co.uk/url?q=1&url=http://x.org/page.htm", "http://x.org/page.htm"},
        // the same parameters elsewhere are not unwrapped
        {"http://example.com/url?url=http://other.org/", "http://example.com/url?url=http://other.org/"},
        {"https://www.notgoogle.com/url?url=http://other.org/", "https://www.notgoogle.com/url?url=http://other.org/"},
        // the encyclopedia's title query
        {"https://en.wikipedia.org/?title=Spaced_repetition", "https://en.wikipedia.org/wiki/Spaced_repetition"},
        {"https://example.org/?title=Page", "https://example.org/?title=Page"},
    };
    for (const auto &c : cases) {
        QString url = QString::fromLatin1(c.in);
        NormalizeURL(url);
        EXPECT_EQ(url, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(WebAddress, NormalizeURLPassesVideoAddressesToTheComponents)
{
    TServiceDoubles doubles;
    doubles.Media.NormalizedAddress = QStringLiteral("https://www.youtube.com/watch?v=abc");
    QString url = QStringLiteral("https://www.youtube.com/watch?v=abc&feature=share");
    NormalizeURL(url);
    EXPECT_EQ(url, QStringLiteral("https://www.youtube.com/watch?v=abc"));
    ASSERT_FALSE(doubles.Media.Calls.isEmpty());
    EXPECT_EQ(doubles.Media.Calls.last().name, QStringLiteral("NormalizeYouTubeURL"));
    EXPECT_EQ(doubles.Media.Calls.last().source, QStringLiteral("https://www.youtube.com/watch?v=abc&feature=share"));
}

TEST(WebAddress, IsURLWantsASchemeOfTwoCharactersOrMore)
{
    const struct {
        const char *text;
        bool url;
    } cases[] = {
        {"http://x.org", true}, {"mailto:a@b.org", true}, {"svn+ssh:host", true}, {"ab:", true},
        {"c:\\dir", false},   {"www.x.org", false},     {"target", false},      {"a b:c", false},
        {":x", false},          {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsURL(QString::fromUtf8(c.text)), c.url) << c.text;
}

TEST(WebAddress, StripURLFragmentKeepsRoutingFragments)
{
    const TAddressCase cases[] = {
        {"http://a.com/page.htm#top", "http://a.com/page.htm"},
        {"http://a.com/page.htm#a#b", "http://a.com/page.htm"},
        {"http://a.com/#/route", "http://a.com/#/route"},
        {"http://a.com/x#!state", "http://a.com/x#!state"},
        {"http://a.com/x", "http://a.com/x"},
    };
    for (const auto &c : cases) {
        QString url = QString::fromLatin1(c.in);
        StripURLFragment(url);
        EXPECT_EQ(url, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(WebAddress, CredentialsNeverShow)
{
    const TAddressCase cases[] = {
        {"https://user:secret@host.org/a@b", "https://host.org/a@b"},
        {"ftp://me@ftp.org", "ftp://ftp.org"},
        {"http://host.org/x?mail=a@b.org", "http://host.org/x?mail=a@b.org"},
        {"mailto:a@b.org", "mailto:a@b.org"},
        // every address of a text
        {"Error for http://u:p@a.org/1 and https://v:q@b.org/2", "Error for http://a.org/1 and https://b.org/2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(URLForDisplay(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(URLHost(QStringLiteral("https://User:pw@WWW.Example.ORG:8080/path")), QStringLiteral("www.example.org"));
    EXPECT_EQ(URLHost(QStringLiteral("no address")), QString());
    EXPECT_TRUE(IsHTTPS(QStringLiteral("HtTpS://a.org")));
    EXPECT_FALSE(IsHTTPS(QStringLiteral("http://a.org")));
}

TEST(WebAddress, NamesFromAddresses)
{
    const struct {
        const char *url;
        const char *fileName, *extension, *imageExt, *parent;
    } cases[] = {
        {"http://a.com/dir/photo.png?w=200", "photo.png?w=200", "png?w=200", "PNG", "http://a.com/dir"},
        {"http://a.com/view.php", "view.php", "php", "BMP", "http://a.com"},
        {"http://a.com/show?img=a.gif", "show?img=a.gif", "gif", "GIF", "http://a.com"},
        {"http://a.com/dir/", "", "", "BMP", "http://a.com"},
        {"http://a.com/x\\y\\pic.Jpeg", "pic.Jpeg", "Jpeg", "JPEG", "http://a.com/x/y"},
        {"name.jpg", "name.jpg", "jpg", "JPG", ""},
    };
    for (const auto &c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(URLFileName(url), QString::fromLatin1(c.fileName)) << c.url;
        EXPECT_EQ(URLExtension(url), QString::fromLatin1(c.extension)) << c.url;
        EXPECT_EQ(ImageExtensionOfURL(url), QString::fromLatin1(c.imageExt)) << c.url;
        EXPECT_EQ(ParentURL(url), QString::fromLatin1(c.parent)) << c.url;
    }
}

TEST(WebAddress, WebNamesAreValidFileNames)
{
    TServiceDoubles doubles;
    const TAddressCase cases[] = {
        {"http://www.a.com/dir/page.htm", "page"},
        {"HTTPS://www.a.com/dir/my%20page.v2.html", "my page_v2"},
        {"http://www.a.com/a\\b:c.htm", "b_c"},
        {"http://www.a.com/dir/", ""},
        {"http://www.a.com/dir/..", "_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebNameOfURL(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(WebAddress, WikiThumbnailsLeadToTheFullPictures)
{
    TServiceDoubles doubles;
    const QString thumb =
        QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/Name.jpg/220px-Name.jpg");
    EXPECT_TRUE(IsWikiThumbnailURL(thumb));
    EXPECT_EQ(WikiFullImageURL(thumb), QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/a/ab/Name.jpg"));
    EXPECT_EQ(WikimediaFullImageURL(thumb),
              QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/a/ab/Name.jpg"));

    const QString preview =
        QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/thumb/c/cd/Map.SVG/300px-Map.SVG.PNG");
    EXPECT_TRUE(IsWikiThumbnailURL(preview));
    EXPECT_EQ(WikimediaFullImageURL(preview), preview);
    EXPECT_EQ(WikiFullImageURL(preview), QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/c/cd/Map.SVG"));

    EXPECT_TRUE(IsWikiThumbnailURL(QStringLiteral("https://wiki.quorvalen.org/images/thumb/1/12/A.png/99px-A.png")));
    EXPECT_FALSE(IsWikiThumbnailURL(QStringLiteral("https://wiki.quorvalen.org/other/thumb/1/12/A.png/99px-A.png")));
    EXPECT_FALSE(IsWikiThumbnailURL(QStringLiteral("https://example.org/thumb/a/ab/Name.jpg/220px-Name.jpg")));
    EXPECT_FALSE(IsWikiThumbnailURL(QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/a/ab/Name.jpg")));
    // a look-alike host is not the upload host
    EXPECT_FALSE(IsWikiThumbnailURL(QStringLiteral("https://upload.wikimedia.org.evil.net/thumb/a/b.jpg/1px-b.jpg")));
}

// ---- Downloads from a server on this computer ----

QByteArray Pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 23);
    return data;
}

QByteArray ReadAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Download : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Listening());
        ASSERT_TRUE(FFolder.isValid());
        ASSERT_TRUE(FCache.isValid());
        SetDownloadCacheFolder(FCache.path());
        DownloadLabel.clear();
    }
    void TearDown() override { SetDownloadCacheFolder(QString()); }
    QString Target(const QString &name) const { return FFolder.path() + u'/' + name; }
    QStringList FolderEntries() const { return QDir(FFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    TServiceDoubles FDoubles;
    TLocalHttpServer FServer;
    QTemporaryDir FFolder;
    QTemporaryDir FCache;
};

TEST_F(Download, WritesTheFileAndShowsProgress)
{
    TMessageRecorder messages;
    const QByteArray body = Pattern(50000);
    FServer.Routes["/data/file.bin"] = {"200 OK", "application/octet-stream", body, -1};
    const QString target = Target(QStringLiteral("file.bin"));
    ASSERT_TRUE(DownloadFileHTTP(FServer.Url(QStringLiteral("/data/file.bin")), target));
    EXPECT_EQ(ReadAll(target), body);
    EXPECT_EQ(messages.Shown(), 0);
    EXPECT_FALSE(DownloadRunning());
    // only the target is left in its folder
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("file.bin")});
    ASSERT_FALSE(FDoubles.MainWindow.Hints.isEmpty());
    const QString hint = FDoubles.MainWindow.Hints.first();
    EXPECT_TRUE(hint.startsWith(QStringLiteral("file.bin: Downloading 50 kB ("))) << hint.toStdString();
    EXPECT_TRUE(hint.endsWith(QStringLiteral(" done)"))) << hint.toStdString();
}

TEST_F(Download, ProgressShowsTheCallersLabel)
{
    TMessageRecorder messages;
    FServer.Routes["/a.bin"] = {"200 OK", "application/octet-stream", Pattern(100), -1};
    DownloadLabel = QStringLiteral("Picture");
    EXPECT_TRUE(DownloadFile(FServer.Url(QStringLiteral("/a.bin")), Target(QStringLiteral("a.bin"))));
    ASSERT_FALSE(FDoubles.MainWindow.Hints.isEmpty());
    EXPECT_EQ(FDoubles.MainWindow.Hints.first(), QStringLiteral("Picture: Downloading 100 bytes (100 bytes done)"));
}

TEST_F(Download, AFailureIsReportedAndLeavesNoStaleFile)
{
    TMessageRecorder messages;
    const QString target = Target(QStringLiteral("page.htm"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older download");
    }
    const QString url = FServer.Url(QStringLiteral("/missing.htm")).replace(QStringLiteral("http://"),
                                                                            QStringLiteral("http://me:secret@"));
    EXPECT_FALSE(DownloadFileHTTP(url, target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(FolderEntries().isEmpty());
    ASSERT_EQ(messages.Shown(), 1);
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Download error\r\n") + URLForDisplay(url)))
        << messages.Last().toStdString();
    EXPECT_FALSE(messages.Last().contains(QStringLiteral("secret")));
}

TEST_F(Download, UnsupportedAddressesAreRefused)
{
    TMessageRecorder messages;
    const QString target = Target(QStringLiteral("x.bin"));
    EXPECT_FALSE(DownloadFileHTTP(QStringLiteral("ftp://u:pw@example.org/x.bin"), target));
    ASSERT_EQ(messages.Shown(), 1);
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot download from the net\r\nAddress=ftp://example.org/x.bin")))
        << messages.Last().toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Download, ACancelledDownloadLeavesNoPartialFile)
{
    TMessageRecorder messages;
    FServer.Routes["/big.bin"] = {"200 OK", "application/octet-stream", Pattern(200000), 30000};
    const QString target = Target(QStringLiteral("big.bin"));
    // The user cancels once part of the file has arrived (the server sends no
    // more after 30,000 bytes).
    int64_t received = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        received = DownloadReceived();
        if (received > 0)
            CancelDownload();
    });
    watch.start(5);
    const bool ok = DownloadFileHTTP(FServer.Url(QStringLiteral("/big.bin")), target);
    watch.stop();
    EXPECT_FALSE(ok);
    EXPECT_GT(received, 0);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(u' ').toStdString();
    EXPECT_EQ(messages.Shown(), 0);
    EXPECT_FALSE(DownloadRunning());
    // a later download runs as usual
    FServer.Routes["/small.bin"] = {"200 OK", "application/octet-stream", Pattern(10), -1};
    EXPECT_TRUE(DownloadFileHTTP(FServer.Url(QStringLiteral("/small.bin")), target));
}

TEST_F(Download, QuietDownloadsShowNothing)
{
    TMessageRecorder messages;
    FServer.Routes["/q.bin"] = {"200 OK", "application/octet-stream", Pattern(1000), -1};
    EXPECT_TRUE(DownloadURLToFile(FServer.Url(QStringLiteral("/q.bin")), Target(QStringLiteral("q.bin"))));
    EXPECT_FALSE(DownloadURLToFile(FServer.Url(QStringLiteral("/nothing")), Target(QStringLiteral("n.bin"))));
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("n.bin"))));
    EXPECT_EQ(messages.Shown(), 0);
    EXPECT_TRUE(FDoubles.MainWindow.Hints.isEmpty());
}

TEST_F(Download, TheCacheGivesWhatEarlierDownloadsStored)
{
    TMessageRecorder messages;
    const QByteArray picture = "\xFF\xD8\xFF\xE0..JFIF picture bytes";
    FServer.Routes["/img/cat.jpg"] = {"200 OK", "image/jpeg", picture, -1};
    FServer.Routes["/img/dog.jpg"] = {"200 OK", "text/html", "<html>no such picture</html>", -1};
    const QString cat = FServer.Url(QStringLiteral("/img/cat.jpg"));
    const QString dog = FServer.Url(QStringLiteral("/img/dog.jpg"));

    QString local;
    EXPECT_FALSE(FindInInternetCache(cat, local));
    ASSERT_TRUE(DownloadFileHTTP(cat, Target(QStringLiteral("first.jpg"))));
    ASSERT_TRUE(FindInInternetCache(cat, local));
    EXPECT_EQ(ExtractExtNoDot(local), QStringLiteral("jpg"));
    EXPECT_EQ(ReadAll(local), picture);

    const QString copy = Target(QStringLiteral("copy.jpg"));
    EXPECT_TRUE(CopyFromInternetCache(cat, copy));
    EXPECT_EQ(ReadAll(copy), picture);

    // an error page under a picture's address is not taken for the picture
    ASSERT_TRUE(DownloadFileHTTP(dog, Target(QStringLiteral("dog.jpg"))));
    ASSERT_TRUE(FindInInternetCache(dog, local));
    EXPECT_EQ(ExtractExtNoDot(local), QStringLiteral("html"));
    const QString dogCopy = Target(QStringLiteral("dog copy.jpg"));
    EXPECT_FALSE(CopyFromInternetCache(dog, dogCopy));
    EXPECT_FALSE(QFile::exists(dogCopy));
}

} // namespace
