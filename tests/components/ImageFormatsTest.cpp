// Picture files: loading with messages and zoom margins, damaged PNG files,
// converting image members, compressing to a size and picture names of web
// pages.
#include "components/images/Image.h"
#include "components/images/ImageFormats.h"
#include "database/CollectionFixture.h"
#include "core/files/Files.h"
#include "registries/Registry.h"
#include "support/LearnersFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Checks how picture files are loaded, cropped, converted and compressed, using small pictures
// drawn into a temporary folder. The helpers save a picture or noise there, or reserve an image
// member slot and give the path where its file belongs; a test then runs the code on that path.
// Results are read from three places: the recorded messages, the picture held by a TImage and the
// bytes on disk. Members live in a collection that is created anew before each fixture test, and
// the tests that convert or compress a member end with CheckInvariants. The test of web picture
// names needs no collection and runs without the fixture.
class ImageFormats : public CollectionFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use Db without
    // checking that the collection exists.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    QString Path(const QString &name) const { return FFiles.filePath(name); }
    // A picture of two halves (left red, right blue) saved in the format.
    QString Save(const QString &name, const char *format, int width = 100, int height = 40)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The columns below width / 2 are painted over the blue: with a width of 100, columns 0 to
        // 49 turn red and 50 to 99 stay blue. The crop test relies on that border.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // recorded and the path is still returned.
        EXPECT_TRUE(image.save(Path(name), format));
        return Path(name);
    }
    // A noisy picture that compresses badly.
    QString Noise(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // The fixed seed gives the same pixels on each run, so the byte limits derived from the
        // file's size are repeatable.
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, random.generate());
        // The high quality keeps most of the noise, which leaves a file big enough to be worth
        // compressing.
        EXPECT_TRUE(image.save(Path(name), "JPG", 95));
        return Path(name);
    }
    static int64_t Size(const QString &file) { return QFileInfo(file).size(); }
    // An image member on the slot, in the format; its file's path (not yet
    // written).
    QString MemberFile(int slot, uint8_t format, int &member)
    {
        TRegistry &images = *Db->ImageRegistry;
        // The count is raised to cover the chosen slot and is not lowered when it is already
        // higher.
        Db->Filespace->AllocatedSlots = std::max(Db->Filespace->AllocatedSlots, slot);
        member = images.AddMemberSlotData(QStringLiteral("Member ") + QString::number(slot), slot, 0);
        // The format has to be set before the path is asked for, since the file's extension goes
        // with the member's format.
        images.SetFormat(member, format);
        // The position is passed through a copy, so the caller's member still names the same
        // position whatever the call does to its argument. The tests do the same before GetFormat.
        int at = member;
        TFileStatus status = fsNone;
        return images.FileFromPosition(at, faPrimaryCreate, status);
    }
    static QByteArray Bytes(const QString &file)
    {
        // A file that cannot be opened reads as an empty array, so a check for a signature such as
        // "BM" fails on it.
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The folder is deleted with the fixture object. Each test gets its own object, so equal file
    // names in two tests do not meet.
    QTemporaryDir FFiles;
};

} // namespace

TEST_F(ImageFormats, PicturesLoadOrSayWhyNot)
{
    TImage image;
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, which leaves zero bytes.
    QFile(Path("empty.png")).open(QIODevice::WriteOnly);
    QFile text(Path("notes.txt"));
    text.open(QIODevice::WriteOnly);
    text.write("plain words");
    text.close();
    // The Save calls run while this array is being filled, so the good pictures are on disk before
    // the loop starts. The one named picture.png is copied again further down.
    const struct {
        QString file;
        bool loaded;
        QString message;
    } cases[] = {
        {Path("missing.png"), false, QStringLiteral("Cannot display image!\r\nFile does not exist\r\nFile: ")},
        {Path("empty.png"), false, QStringLiteral("Cannot display image!\r\nFile is of zero size\r\nFile: ")},
        {Path("notes.txt"), false, QString()},
        {Save("picture.png", "PNG"), true, QString()},
        {Save("picture.bmp", "BMP"), true, QString()},
        {Save("picture.tif", "TIFF"), true, QString()},
    };
    for (const auto &c : cases) {
        // Messages and picture are both cleared for each row; otherwise a refused file could
        // appear to have a picture, or a message, left by the row before.
        Messages.Texts.clear();
        image.ClearPicture();
        QString file = c.file;
        int format = -1;
        EXPECT_EQ(LoadImageFileChecked(&image, file, format, 0, 0, 0, 0), c.loaded) << c.file.toStdString();
        EXPECT_EQ(image.HasPicture(), c.loaded);
        // An empty message in the table means that nothing may be shown. The text file is such a
        // case: it exists and has content, so it is refused silently, while a missing or empty
        // file is reported with its path.
        if (c.message.isEmpty())
            EXPECT_EQ(Messages.Shown(), 0) << c.file.toStdString();
        else
            EXPECT_EQ(Messages.Last(), c.message + c.file);
    }
    // A picture whose content differs from its extension is shown by its
    // content, and its format follows the content; the file keeps its name
    // and bytes.
    const QString misnamed = Path("really.jpg");
    ASSERT_TRUE(QFile::copy(Path("picture.png"), misnamed));
    const QByteArray bytes = Bytes(misnamed);
    // Members store their format in an unsigned byte, so -1 is no format, and the check for ifPNG
    // can pass only if the loader has set the value.
    int format = -1;
    image.ClearPicture();
    ASSERT_TRUE(LoadImageFileChecked(&image, misnamed, format, 0, 0, 0, 0));
    EXPECT_EQ(format, ifPNG);
    EXPECT_TRUE(image.HasPicture());
    EXPECT_EQ(Bytes(misnamed), bytes);
    EXPECT_FALSE(QFile::exists(Path("really.png")));
}

TEST_F(ImageFormats, ZoomMarginsCropEitherWayRound)
{
    TImage image;
    QString file = Save("halves.png", "PNG");
    int format = 0;
    // The margins are percentages in the order left, top, right, bottom. Left 50 and right 25 are
    // the wrong way round and must select the same strip as 25 and 50: columns 25 to 49 of 100, at
    // the full height of 40.
    ASSERT_TRUE(LoadImageFileChecked(&image, file, format, 50, 0, 25, 100));
    // A copy is taken because the next load replaces the picture in the control.
    const QImage swapped = image.Picture();
    ASSERT_TRUE(LoadImageFileChecked(&image, file, format, 25, 0, 50, 100));
    EXPECT_EQ(swapped.size(), QSize(25, 40));
    EXPECT_EQ(swapped, image.Picture());
    // The crop begins at the quarter: red, turning blue at the middle.
    EXPECT_EQ(QColor(swapped.pixel(0, 0)), QColor(Qt::red));
    // Column 24 of the crop is column 25 + 24 = 49 of the source, the last red one. A crop shifted
    // right by a single column would end in blue.
    EXPECT_EQ(QColor(swapped.pixel(24, 0)), QColor(Qt::red));
    // Margins are compared with a tolerance: 0.000001 still counts as not set, 0.0001 as set.
    EXPECT_FALSE(AnyMarginSet(0, 0, 0, 0.000001));
    EXPECT_TRUE(AnyMarginSet(0, 0, 0, 0.0001));
}

// A PNG whose last data bytes and data checksum are lost decodes in part. A
// member file of the file space is kept as the bitmap of that part; the
// learner's file in its own place is shown the same way and stays as it was,
// name and bytes.
TEST_F(ImageFormats, ADamagedPNGIsRewrittenAsABitmapOnlyInTheFileSpace)
{
    const QByteArray damaged = DamagedPNG(QSize(64, 64), Qt::red);
    // Without damaged data the rows below would write empty files and test a different case, so
    // the test stops here.
    ASSERT_FALSE(damaged.isEmpty());
    int member = 0;
    const struct {
        QString file;
        bool rewritten;
    } cases[] = {{Path("own/damaged.png"), false}, {MemberFile(7, ifPNG, member), true}};
    for (const auto &c : cases) {
        // QFile does not create folders, and the subfolder "own" does not exist yet.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.file).path()));
        QFile out(c.file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        // The listing is taken after the damaged file is written, so a later difference can come
        // only from the loader adding, removing or renaming a file.
        const QStringList folder = FolderFiles(QFileInfo(c.file).path());
        Messages.Texts.clear();
        TImage image;
        int format = 0;
        EXPECT_TRUE(LoadImageFileChecked(&image, c.file, format, 0, 0, 0, 0)) << c.file.toStdString();
        EXPECT_EQ(image.Picture().size(), QSize(64, 64)) << c.file.toStdString();
        // Exactly one message is required before its text is looked at; both rows load the picture
        // and still report the damage.
        ASSERT_EQ(Messages.Shown(), 1) << c.file.toStdString();
        EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Errors in PNG file!") + (c.rewritten
                                                   ? QStringLiteral(" Converting to BMP!\r\n")
                                                   : QStringLiteral("\r\n")) + c.file))
            << Messages.Last().toStdString();
        if (c.rewritten) {
            // A bitmap file begins with the letters BM. It is read under the unchanged path, so
            // the new content has taken the place of the PNG data in the same file.
            EXPECT_TRUE(Bytes(c.file).startsWith("BM"));
        } else {
            EXPECT_EQ(FolderFiles(QFileInfo(c.file).path()), folder);
        }
    }
}

TEST_F(ImageFormats, ImageMembersAreConvertedOnlyWhenAccepted)
{
    TRegistry &images = *Db->ImageRegistry;
    int member = 0;
    const QString stored = MemberFile(5, ifJPG, member);
    // MemberFile only reserves the slot and names the path, so the picture is saved in the
    // temporary folder and copied to where the member expects it.
    ASSERT_TRUE(QFile::copy(Save("member.jpg", "JPG"), stored)) << stored.toStdString();
    TImage image;
    LoadImageFile(&image, stored);
    const QImage before = image.Picture();
    // The converted file keeps the folder and base name and differs in its extension, so the old
    // and the new path can be checked side by side.
    const QString png = RemoveExt(stored) + QStringLiteral(".png");

    // The answer must be prepared before the call that asks. After a No, the stored file, the
    // registry's format and the shown picture must all be as before.
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(ConvertImageMember(&image, &images, member, ifPNG, true));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Replace picture with a PNG image?\r\nCurrent size: ")));
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_EQ(image.Picture(), before);
    int at = member;
    EXPECT_EQ(images.GetFormat(at), ifJPG);

    // The same format does nothing; WMF cannot be converted from.
    EXPECT_TRUE(ConvertImageMember(&image, &images, member, ifJPG, true));
    EXPECT_FALSE(ConvertImageFormat(Path("drawing.wmf"), Path("drawing.png")));

    // With false as the last argument no question is asked. The PNG file takes the place of the
    // JPG file, and the registry's format has to change with it.
    EXPECT_TRUE(ConvertImageMember(&image, &images, member, ifPNG, false));
    EXPECT_TRUE(QFileInfo::exists(png));
    EXPECT_FALSE(QFileInfo::exists(stored));
    at = member;
    EXPECT_EQ(images.GetFormat(at), ifPNG);
    // GIF files are written too.
    EXPECT_TRUE(ConvertImageFormat(png, Path("copy.gif")));
    // Both GIF variants, GIF87a and GIF89a, begin with these four characters.
    EXPECT_TRUE(Bytes(Path("copy.gif")).startsWith("GIF8"));
    CheckInvariants();
}

TEST_F(ImageFormats, PicturesAreCompressedToASize)
{
    // Within the limit: copied as it is.
    const QString small = Save("small.png", "PNG");
    // The limit lies 100 bytes above the file's own size, so no compression is needed and the copy
    // must match byte for byte.
    int64_t limit = Size(small) + 100;
    int width = 0, height = 0;
    ASSERT_TRUE(CompressPicture(small, Path("small-copy.png"), limit, width, height));
    EXPECT_EQ(Bytes(Path("small-copy.png")), Bytes(small));
    // Below 800 bytes without sizes: refused, nothing written.
    const QString noisy = Noise("noisy.jpg", 300, 200);
    limit = 700;
    EXPECT_FALSE(CompressPicture(noisy, Path("tiny.jpg"), limit, width, height));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot compress below 800 bytes")));
    EXPECT_FALSE(QFileInfo::exists(Path("tiny.jpg")));

    // Each factor is 0.88 times the one before: 0.99, then 0.99 * 0.88 = 0.8712, then 0.8712 *
    // 0.88 = 0.766656. The sizes expected below follow from this row.
    EXPECT_DOUBLE_EQ(CompressionFactor(0), 0.99);
    EXPECT_DOUBLE_EQ(CompressionFactor(1), 0.8712);
    EXPECT_NEAR(CompressionFactor(2), 0.766656, 1e-9);

    // To a byte limit: the result fits, scaled from the original by one of
    // the factors.
    limit = Size(noisy) / 3;
    // The limit is passed in and comes back as the size reached, so the requested value is kept
    // for the comparison.
    const int64_t asked = limit;
    ASSERT_TRUE(CompressPicture(noisy, Path("fitted.jpg"), limit, width, height));
    EXPECT_LE(limit, asked);
    EXPECT_EQ(limit, Size(Path("fitted.jpg")));
    const QImage fitted(Path("fitted.jpg"));
    bool byFactor = false;
    // The round that fits depends on the JPG encoder, so any of the first twenty will do. For a
    // width of 300 they begin with 297, 261 and 230.
    for (int round = 0; round < 20; ++round)
        byFactor = byFactor || fitted.width() == qRound(300 * CompressionFactor(round));
    EXPECT_TRUE(byFactor) << fitted.width();

    // To a size: the first factor that fits, the size reached given back.
    const QString large = Save("large.png", "PNG", 1000, 800);
    // A limit of 0 leaves the width and height as the goal; both are replaced by the size reached.
    limit = 0;
    width = 500;
    height = 400;
    ASSERT_TRUE(CompressPicture(large, Path("sized.jpg"), limit, width, height));
    // Factors 0 to 5 give widths from 990 down to 522, all above 500. Factor 6 is about 0.45976,
    // which gives 460 by 368, the first size inside 500 by 400.
    EXPECT_EQ(width, 460);
    EXPECT_EQ(height, 368);
    EXPECT_EQ(QImage(Path("sized.jpg")).size(), QSize(460, 368));
}

TEST(ImagePictureNames, ThumbnailSizesAndWebNames)
{
    const struct {
        const char *name, *stripped;
    } names[] = {{"220px-Tower.jpg", "Tower.jpg"}, {"logo-px-1.png", "logo-px-1.png"}, {"1px-a.gif", "a.gif"},
                 {"12345px-a.gif", "12345px-a.gif"}, {"px-a.gif", "px-a.gif"}};
    // A prefix is cut only at the start of the name and only with digits before "px-". One and
    // three digits are accepted, five are not, and "logo-px-1.png" stays whole.
    for (const auto &n : names)
        EXPECT_EQ(StripThumbnailSize(QString::fromLatin1(n.name)), QString::fromLatin1(n.stripped)) << n.name;

    QString url, name, ext;
    ImageFromHTMLDocument({QStringLiteral("http://example.org/img/220px-Big%20Tower.png"), QString(), QString()},
                          QStringLiteral("http://example.org/page.html"), url, name, 2, ext);
    // The picture has no text of its own, so it gets a numbered name instead of its file name. The
    // index 2 counts from zero, which makes it number 3.
    EXPECT_EQ(name, QStringLiteral("Image #3"));
    EXPECT_EQ(ext, QStringLiteral("PNG"));
    ImageFromHTMLDocument({QStringLiteral("http://example.org/a.jpg"), QStringLiteral("220px-Old\r\nTower"), QString()},
                          QStringLiteral("http://example.org/page.html"), url, name, 0, ext);
    // The text loses its thumbnail prefix, and the line break inside it becomes a hyphen.
    EXPECT_EQ(name, QStringLiteral("Old-Tower"));
    EXPECT_TRUE(IsImageResultLink(QStringLiteral("https://www.google.com/imgres?imgurl=x")));
    EXPECT_TRUE(IsImageResultLink(QStringLiteral("https://www.google.com/url?source=images&x")));
    EXPECT_FALSE(IsImageResultLink(QStringLiteral("https://example.org/url?x")));
    // The extension is recognised in capitals too.
    EXPECT_TRUE(IsImageURL(QStringLiteral("http://example.org/a/picture.JPEG")));
    EXPECT_FALSE(IsImageURL(QStringLiteral("http://example.org/a/page.html")));
}

TEST_F(ImageFormats, AnImageMemberIsCompressedInPlace)
{
    TRegistry &images = *Db->ImageRegistry;
    int member = 0;
    const QString png = MemberFile(6, ifPNG, member);
    // The noise is read back from a JPG file and stored as PNG, which loses nothing and so stays
    // far above the limit asked for below.
    QImage noise(QImage(Noise("noise.jpg", 300, 200)));
    ASSERT_TRUE(noise.save(png, "PNG"));
    // The totals are shared by the whole program, so they are set to zero to count this one member
    // alone.
    TotalImageBytes = TotalCompressedBytes = 0;
    TImage image;
    // The limit of 20 stands for thousands of bytes, as the check against 20000 shows. The TImage
    // is still empty here, so the picture need not be loaded beforehand.
    CompressImageMember(&image, &images, member, 20, false);
    int at = member;
    TFileStatus status = fsNone;
    EXPECT_EQ(images.GetFormat(at), ifJPG);
    at = member;
    // The path is asked for again because the member's format, and with it the file's extension,
    // has changed.
    const QString jpg = images.FileFromPosition(at, faFirst, status);
    EXPECT_TRUE(jpg.endsWith(QStringLiteral(".jpg")));
    EXPECT_LE(Size(jpg), 20000);
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_GT(TotalImageBytes, TotalCompressedBytes);
    EXPECT_EQ(TotalCompressedBytes, Size(jpg));
    // The working copy in the temp folder carries the member's number and must be gone once the
    // result is stored.
    EXPECT_FALSE(QFileInfo::exists(Db->GetTempPath() + QStringLiteral("/Quorvalen-") + QString::number(member)
                                   + QStringLiteral(".jpg")));
    CheckInvariants();
}
