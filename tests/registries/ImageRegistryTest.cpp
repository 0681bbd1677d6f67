// The image registry: showing members, pictures imported from the web with
// their references, old names with addresses and renaming with references.
#include "registries/FilespaceFixture.h"

#include "components/images/Image.h"
#include "registries/media/ImageRegistry.h"
#include "registries/references/ReferenceRegistry.h"

#include <QBuffer>
#include <QImage>

namespace {

class ImageRegistry : public FilespaceFixture {
protected:
    TImageRegistry &Images() { return *dynamic_cast<TImageRegistry *>(Db->ImageRegistry); }
    TReferenceRegistry &References() { return *dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry); }
    static QByteArray Picture(const char *format, int width = 40, int height = 30)
    {
        // The format argument alone decides the encoding. A test can therefore write PNG data into
        // a file with a jpg extension. The default of 40 by 30 pixels is what the size checks
        // below count on.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    TReference ReferenceOfImage(int image)
    {
        // An image keeps the position of its reference as its slot data, 0 when it has none. The
        // value needs a variable because GetReferences takes the position by reference.
        int reference = Images().GetSlotData(image);
        return References().GetReferences(reference);
    }
};

} // namespace

// Showing an image also repairs it: the data of the file, not its extension, settles the format,
// and both the member's record and the file's name follow.
TEST_F(ImageRegistry, MembersAreShownWithTheirFormatCorrected)
{
    TImage image;
    Allocate(10);
    // A PNG picture stored under the extension of a JPEG.
    const int png = Member(Images(), "Tower", 3, 2);
    Write(SlotFile(3, "jpg"), Picture("PNG"));
    int at = png;
    Images().SetImage(&image, at, false);
    EXPECT_EQ(at, png);
    ASSERT_TRUE(image.HasPicture());
    EXPECT_EQ(image.Picture().size(), QSize(40, 30));
    int read = png;
    // The member was made with format 2 for its jpg file. Showing it changed that to 5 and gave
    // the file the extension png, so the record and the file agree again.
    EXPECT_EQ(Images().GetFormat(read), 5);
    EXPECT_TRUE(Exists(SlotFile(3, "png")));
    EXPECT_TRUE(image.toolTip().startsWith(QStringLiteral("\"Tower\"\nSize=")));
    EXPECT_TRUE(image.toolTip().contains(QStringLiteral(" (40x30)\nDate=")));
    EXPECT_TRUE(image.toolTip().endsWith(QStringLiteral("\nElements=0")));

    // With zoom margins only that part is shown.
    at = png;
    // The margins are percentages of the picture: 50 to 100 across leaves half of 40, which is 20
    // pixels, and 0 to 50 down leaves half of 30, which is 15.
    Images().SetZoomImage(&image, at, false, 50, 0, 100, 50);
    EXPECT_EQ(image.Picture().size(), QSize(20, 15));

    // A deleted member clears the picture and the caller's position.
    Images().DeleteMember(png, false);
    // Set again because the calls take the position by reference; the reset to 0 checked below
    // must come from this call.
    at = png;
    Images().SetImage(&image, at, false);
    EXPECT_EQ(at, 0);
    EXPECT_FALSE(image.HasPicture());
    CheckInvariants();
}

TEST_F(ImageRegistry, APictureOfTheWebIsImportedOnceWithItsReference)
{
    const QString file = Outside("download.jpg", Picture("JPG"));
    const QString address = QStringLiteral("http://example.org/pictures/tower.jpg");
    const QString thumb = QStringLiteral("http://example.org/thumbs/tower.jpg");
    const QString page = QStringLiteral("http://example.org/tower.html");
    const int image = Images().ImportFromTheWeb(file, address, thumb, page);
    ASSERT_NE(image, 0);
    int at = image;
    // The name is the last part of the web address, not the name of the local file download.jpg.
    EXPECT_EQ(Images().GetName(at), QStringLiteral("tower.jpg"));
    const TReference reference = ReferenceOfImage(image);
    EXPECT_EQ(reference.RefFormat, 1);
    EXPECT_EQ(reference.Link, address);
    // The page goes to Source and the thumbnail to FromAddress; swapping the last two arguments of
    // the import would swap these fields.
    EXPECT_EQ(reference.Source, page);
    EXPECT_EQ(reference.FromAddress, thumb);
    EXPECT_EQ(reference.Comment, QStringLiteral("Image reference for image #") + QString::number(image));
    EXPECT_TRUE(reference.Date.startsWith(QStringLiteral("Imported on ")));
    // Counted before the second import, which must return the first image and leave both
    // registries at the same length.
    const int32_t images = Images().GetLastPosition(), references = References().GetLastPosition();
    EXPECT_EQ(Images().ImportFromTheWeb(file, address, thumb, page), image);
    EXPECT_EQ(Images().GetLastPosition(), images);
    EXPECT_EQ(References().GetLastPosition(), references);
    CheckInvariants();
}

TEST_F(ImageRegistry, OldNamesGiveTheirAddressesToAReference)
{
    Allocate(10);
    int slot = 4;
    // An address in brackets moves from the name to a field of the reference: source to Link,
    // document to Source, thumb to FromAddress. An https source is stored as http, and about:blank
    // is dropped. A name like "url?sa=i" is replaced by "URL: " and the address without its
    // scheme. Text that is no address stays in the name, with a colon for the equals sign, and
    // makes no reference.
    const struct {
        const char *name;
        const char *result;
        const char *link, *source, *from; // null: no reference
    } cases[] = {
        {"Tower (source=https://example.org/t.jpg) (thumb=http://example.org/th.jpg)", "Tower",
         "http://example.org/t.jpg", "", "http://example.org/th.jpg"},
        {"Bridge (document=http://example.org/b.html)  (document=about:blank)", "Bridge", "",
         "http://example.org/b.html", ""},
        {"url?sa=i (source=http://example.org/a.png)", "URL: example.org/a.png", "http://example.org/a.png", "", ""},
        {"Lake (source=my own camera)", "Lake (source: my own camera)", nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const QString old = QString::fromLatin1(c.name);
        Write(SlotFile(slot, "jpg"), Picture("JPG"));
        // The slot moves on only after the file was written under it, so the member and its file
        // share a number. The four cases use slots 4 to 7 of the 10 allocated.
        const int image = Member(Images(), old, slot++, 2);
        Messages.Texts.clear();
        EXPECT_EQ(Images().UpgradeImageName(image, old), QString::fromLatin1(c.result)) << c.name;
        if (!c.link) {
            EXPECT_EQ(Images().GetSlotData(image), 0) << c.name;
            // Without a reference there are no fields to compare and nothing that a second upgrade
            // could clash with.
            continue;
        }
        EXPECT_TRUE(Messages.Showed(QStringLiteral("Renaming image member!\r\n\r\nOld name: ") + old));
        const TReference reference = ReferenceOfImage(image);
        EXPECT_EQ(reference.Link, QString::fromLatin1(c.link)) << c.name;
        EXPECT_EQ(reference.Source, QString::fromLatin1(c.source)) << c.name;
        EXPECT_EQ(reference.FromAddress, QString::fromLatin1(c.from)) << c.name;
        EXPECT_EQ(reference.Comment, QStringLiteral("Image reference upgrade for image #") + QString::number(image));
        // A second upgrade cannot add a second reference.
        QString again = QStringLiteral("Again (source=http://example.org/x.jpg)");
        // The member gets a name with an address again, so the upgrade has something to move and
        // meets the reference made before. It has to report this and leave that reference alone.
        Images().RenameMember(image, again, true);
        Messages.Texts.clear();
        Images().UpgradeImageName(image, again);
        EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot create image reference if the reference is already there")));
    }
    CheckInvariants();
}

TEST_F(ImageRegistry, ARenamedImageRenamesItsReferenceAndKeepsTheFirstName)
{
    const QString file = Outside("photo.jpg", Picture("JPG"));
    const int image = Images().ImportFromTheWeb(file, QStringLiteral("http://example.org/photo.jpg"), QString(),
                                                QStringLiteral("http://example.org/"));
    ASSERT_NE(image, 0);
    int reference = Images().GetSlotData(image);
    // Renamed twice on purpose: after the second rename the comment must still give photo.jpg, the
    // name from the import, and not "Harbour".
    Images().RenameMember(image, QStringLiteral("Harbour"), false);
    Images().RenameMember(image, QStringLiteral("Harbour at night"), false);
    const TReference renamed = ReferenceOfImage(image);
    EXPECT_EQ(renamed.Subject, QStringLiteral("Harbour at night"));
    EXPECT_EQ(renamed.Comment, QStringLiteral("Original image name: photo.jpg"));
    EXPECT_EQ(References().GetName(reference), QStringLiteral("Harbour at night"));
    // The reference has the image's users.
    int at = image;
    // The user is added to the image alone; the check below finds it in the reference registry, so
    // the image passes its users on.
    Images().AddPositionUser(at, 1);
    EXPECT_TRUE(References().IsRegistered(Images().GetSlotData(image), 1, false));
    CheckInvariants();
}
