// The geometry of shown pictures: drawn sizes, zoom margins from clicks, drags
// and zoom-out steps, pen widths, marks and dragging a picture.
#include "components/images/Image.h"
#include "components/images/ImageGeometry.h"
#include "components/images/ImageScaler.h"
#include "database/CollectionFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// Checks the arithmetic behind shown pictures with worked numbers, then the form that scales a
// stored picture. Zoom margins are percentages of the picture, which the functions write into
// separate variables; they are gathered here so that a table row can hold the expected four.
// Dragging keeps its state between calls, so a start has to be followed by an end before the next
// start. The scaler test stores a picture in the registry first, then moves the form's bars and
// looks at the preview and at the file that replaces the stored one.
struct Margins {
    double left, top, right, bottom;
};

// The margins come from floating-point divisions, so they are compared within 1e-9. The text names
// the table row in a failure.
void expectMargins(const Margins &got, const Margins &want, const char *what)
{
    EXPECT_NEAR(got.left, want.left, 1e-9) << what;
    EXPECT_NEAR(got.top, want.top, 1e-9) << what;
    EXPECT_NEAR(got.right, want.right, 1e-9) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1e-9) << what;
}

} // namespace

TEST(ImageGeometry, AClickZoomsAroundItsPoint)
{
    const struct {
        const char *what;
        double a, b, c, d, e, f;
        // A click in the centre keeps 90 of 100 percent, from 5 to 95, and a click in a corner
        // keeps 70, starting at that corner. Between them the edges move evenly: left is 0 for a
        // click at 25 and 5 at 50, so 37.5 gives 2.5.
        Margins want;
    } cases[] = {
        {"centre", 50, 50, 100, 100, 100, 100, {5, 5, 95, 95}},
        {"corner", 0, 0, 100, 100, 100, 100, {0, 0, 70, 70}},
        {"bottom right", 100, 100, 100, 100, 100, 100, {30, 30, 100, 100}},
        {"quarter", 25, 75, 100, 100, 100, 100, {0, 10, 90, 100}},
        {"between", 37.5, 62.5, 100, 100, 100, 100, {2.5, 7.5, 92.5, 97.5}},
        {"80 % wide", 40, 50, 80, 100, 100, 100, {0, 5, 100, 95}},
        {"no picture", 0, 0, 0.5, 100, 100, 100, {0, 0, 100, 100}},
    };
    for (const auto &c : cases) {
        Margins m{};
        // The bottom margin is the last argument, after the six inputs and apart from the other
        // three. The variables are all doubles, so a mixed-up order would still compile.
        ZoomMarginsAtPoint(m.left, m.top, m.right, c.a, c.b, c.c, c.d, c.e, c.f, m.bottom);
        expectMargins(m, c.want, c.what);
    }
}

TEST(ImageGeometry, DragsCutAndStepsZoomOut)
{
    const struct {
        const char *what;
        double x, y, startX, startY;
        Margins want;
    } drags[] = {
        {"14 to the right", 64, 50, 50, 50, {0, 0, 100, 100}},
        {"15 to the right", 65, 50, 50, 50, {0, 0, 25, 100}},
        {"15 to the left and up", 35, 35, 50, 50, {25, 25, 100, 100}},
        {"15 down", 50, 65, 50, 50, {0, 0, 100, 25}},
    };
    // The start point 50 of 200 is 25 percent. A drag to the right or down puts the right or
    // bottom margin there, a drag to the left or up the left or top margin. A movement of 14 is
    // still too short and keeps the whole picture, 15 is enough.
    for (const auto &d : drags) {
        Margins m{};
        ZoomMarginsFromDrag(d.x, d.y, d.startX, d.startY, 200, 200, m.left, m.top, m.right, m.bottom);
        expectMargins(m, d.want, d.what);
    }
    Margins m{10, 10, 90, 90};
    WidenZoomMargins(m.left, m.top, m.right, m.bottom);
    // Each edge moves out by 4 here, from 10 to 6 and from 90 to 94.
    expectMargins(m, {6, 6, 94, 94}, "first step");
    WidenZoomMargins(m.left, m.top, m.right, m.bottom);
    // The step that ends the zoom gives four zeros, which stand for no margins at all, and not 0
    // to 100.
    expectMargins(m, {0, 0, 0, 0}, "second step");
}

TEST(ImageGeometry, SizesPensAndMarks)
{
    int w = 0, h = 0;
    // The 400 by 100 picture is halved to fit the width of 200, and its height goes with it to 50.
    // With the two flags exchanged it fills 200 by 100 without regard to its proportions.
    ImageSizes(200, 100, 400, 100, false, true, w, h);
    EXPECT_EQ(QSize(w, h), QSize(200, 50));
    ImageSizes(200, 100, 400, 100, true, false, w, h);
    EXPECT_EQ(QSize(w, h), QSize(200, 100));
    // A picture without width gives 1 by 1, so callers still get a size they can draw with.
    ImageSizes(200, 100, 0, 100, true, false, w, h);
    EXPECT_EQ(QSize(w, h), QSize(1, 1));

    TImage image;
    image.SetStretch(true);
    image.resize(100, 100);
    int pen = 0;
    image.SetPicture(QImage(6000, 3000, QImage::Format_RGB32));
    ImagePenWidth(&image, pen);
    EXPECT_EQ(pen, 10);
    image.SetPicture(QImage(300, 200, QImage::Format_RGB32));
    ImagePenWidth(&image, pen);
    // The pen does not get thinner than one pixel for a small picture.
    EXPECT_EQ(pen, 1);
    // A stretched control's points are picture pixels in proportion.
    int x1, y1, x2, y2;
    // The control is 100 by 100 and the picture 300 by 200, so x is multiplied by 3 and y by 2:
    // the point 50, 50 becomes 150, 100.
    GetStretchedImageRect(&image, 50, 50, 100, 100, x1, y1, x2, y2);
    EXPECT_EQ(QRect(QPoint(x1, y1), QPoint(x2, y2)), QRect(QPoint(150, 100), QPoint(300, 200)));

    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    DrawRectangleOnPicture(picture, 100, 100, 50, 80);
    // The outline is two-coloured: column 100 is yellow and column 101 beside it red. The inside,
    // such as 140, 125, keeps the picture's white.
    EXPECT_EQ(QColor(picture.pixel(100, 100)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(picture.pixel(101, 120)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(100, 120)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(picture.pixel(140, 125)), QColor(Qt::white));
    const QImage untouched = picture;
    // The last column is 399, so a mark starting at 400 lies outside and must not change a single
    // pixel.
    DrawRectangleOnPicture(picture, 400, 10, 50, 50);
    EXPECT_EQ(picture, untouched);
}

TEST(ImageGeometry, APictureIsDraggedInsideItsFrame)
{
    TMessageRecorder messages;
    TImage image;
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(2, 2, qRgb(255, 0, 0));
    image.SetPicture(picture);
    StartDragging(&image, 2, 2);
    // Moving from 2, 2 to 5, 5 shifts the picture by 3 each way. The red pixel lands on 5, 5, and
    // the uncovered corner is filled with white.
    DragImage(&image, 5, 5);
    EXPECT_EQ(QColor(image.Picture().pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.Picture().pixel(0, 0)), QColor(Qt::white));
    double dx = 0, dy = 0;
    // The distance is measured from the start of the drag and not from the last move: 6 - 2 = 4
    // and 4 - 2 = 2.
    EndDragging(&image, 6, 4, dx, dy);
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, 2);
    // A second start without an end cancels the drag.
    StartDragging(&image, 1, 1);
    StartDragging(&image, 1, 1);
    EXPECT_TRUE(messages.Showed(QStringLiteral("Drag image not nol at StartDragging")));
    // After the cancelled start no drag is left, so the end that follows has nothing to finish and
    // reports that.
    EXPECT_FALSE(DraggingImage());
    EndDragging(&image, 1, 1, dx, dy);
    EXPECT_TRUE(messages.Showed(QStringLiteral("DraggedImage=none in EndDragging")));
}

namespace {
using ImageScaling = CollectionFixture;
} // namespace

TEST_F(ImageScaling, ThePreviewFollowsTheBarsAndReplacesTheFile)
{
    ASSERT_TRUE(CreateCollection());
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString stored = Db->ElementsPath() + QStringLiteral("/scaled-source.png");
    // The folder must exist before the picture can be saved into it.
    QDir().mkpath(Db->ElementsPath());
    ASSERT_TRUE(picture.save(stored, "PNG"));
    const int member = Db->ImageRegistry->AddMemberSlot(QStringLiteral("Field"));
    ASSERT_TRUE(Db->ImageRegistry->OverwriteRegistryFile(member, stored, false));
    TImage original;
    original.SetPicture(picture);
    TImgScaler scaler;
    // The form reads its picture, registry, position and file size from these fields, so they are
    // filled before FormActivate makes the first scaled file.
    scaler.OriginalImage = &original;
    scaler.Images = Db->ImageRegistry;
    scaler.Posit = member;
    scaler.FileSize = QFileInfo(stored).size();
    scaler.FormActivate();
    ASSERT_TRUE(QFileInfo::exists(scaler.ScaledFile));
    EXPECT_TRUE(scaler.Size->text().startsWith(QStringLiteral("Size: ")));
    EXPECT_EQ(scaler.CompressorImage->Picture().size(), QSize(400, 300));

    // Setting a bar's value signals the change at once, so the preview can be checked in the next
    // lines without an event loop. Half of 400 by 300 is 200 by 150.
    scaler.ScaleBar->setValue(50);
    EXPECT_EQ(scaler.Scale->text(), QStringLiteral("&Scale: 50%"));
    EXPECT_EQ(scaler.CompressorImage->Picture().size(), QSize(200, 150));
    // Margins that leave no room put the left bar back.
    scaler.LeftBar->setValue(8);
    scaler.RightBar->setValue(10);
    EXPECT_EQ(scaler.LeftBar->value(), 0);
    EXPECT_EQ(scaler.CompressorImage->Picture().size(), QSize(20, 150));

    scaler.OriginalClick();
    EXPECT_EQ(scaler.Original->text(), QStringLiteral("Scaled"));
    // Changing a setting while the original is shown goes back to the scaled picture, and the
    // button offers the original again.
    scaler.QualityBar->setValue(60);
    EXPECT_EQ(scaler.Original->text(), QStringLiteral("Original"));

    scaler.OKClick();
    int at = member;
    EXPECT_EQ(Db->ImageRegistry->GetFormat(at), 2);
    // The registry's file now has the size of the last preview, and the form's own scaled file is
    // removed afterwards.
    EXPECT_EQ(QImage(Db->ImageRegistry->FilenameFromPosition(member)).size(), QSize(20, 150));
    EXPECT_FALSE(QFileInfo::exists(scaler.ScaledFile));
    CheckInvariants();
}
