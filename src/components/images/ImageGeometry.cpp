/*
 * Works out how large a picture appears in its control, turns control coordinates into picture
 * pixels, and draws marks or shifted copies. ImageSizes is the base: GetImageSizes feeds it from a
 * control, and GetStretchedImageRect uses the result for the coordinates that dragging needs. A
 * drag runs StartDragging, then DragImage for the moves, then EndDragging or CancelDragging, and
 * rests on one picture and one start point kept at file level. The zoom margin functions keep no
 * state.
 */
#include "components/images/ImageGeometry.h"

#include "components/images/Image.h"
#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <algorithm>
#include <memory>

namespace {

// The picture of the drag under way and its start in picture pixels.
std::unique_ptr<QImage> DraggedImage;
// StartDragging sets these. They outlive the picture above, which is why EndDragging can release
// it and still compute the shift.
int DragStartX = 0, DragStartY = 0;

int roundInt(double value) { return int(Round(value)); }

// One axis of a zoom around a point at p percent.
void zoomAxis(double p, double &low, double &high)
{
    // The ranges meet at their borders, so the margins do not jump: at 25 both sides give 0 and
    // 90, at 50 they give 5 and 95, at 75 they give 10 and 100. A point at 30 gives 1 and 91.
    if (p < 25) {
        low = 0;
        high = LinearMap(p, 0, 25, 70, 90);
    } else if (p < 50) {
        low = LinearMap(p, 25, 50, 0, 5);
        high = LinearMap(p, 25, 50, 90, 95);
    } else if (p == 50) {
        low = 5;
        high = 95;
    } else if (p < 75) {
        low = LinearMap(p, 50, 75, 5, 10);
        high = LinearMap(p, 50, 75, 95, 100);
    } else {
        low = LinearMap(p, 75, 100, 10, 30);
        high = 100;
    }
}

} // namespace

void ImageSizes(int ControlWidth, int ControlHeight, int BitmapWidth, int BitmapHeight, bool Stretch,
                bool Proportional, int &PictureWidth, int &PictureHeight)
{
    if (BitmapWidth <= 0 || BitmapHeight <= 0) {
        PictureWidth = PictureHeight = 1;
    } else if (Stretch && !Proportional) {
        PictureWidth = ControlWidth;
        PictureHeight = ControlHeight;
    } else if (Proportional && ControlWidth > 0 && ControlHeight > 0) {
        // The larger ratio belongs to the side that limits the size. 800 x 600 in 400 x 400 gives
        // 2 and 1.5, so 400 x 300 is drawn. A ratio below 1 enlarges a small picture.
        const double ratio = std::max(double(BitmapWidth) / ControlWidth, double(BitmapHeight) / ControlHeight);
        PictureWidth = roundInt(BitmapWidth / ratio);
        PictureHeight = roundInt(BitmapHeight / ratio);
    } else {
        PictureWidth = BitmapWidth;
        PictureHeight = BitmapHeight;
    }
}

void GetImageSizes(const TImage *Image, int &ControlHeight, int &ControlWidth, int &PictureHeight, int &PictureWidth)
{
    ControlHeight = Image->height();
    ControlWidth = Image->width();
    ImageSizes(ControlWidth, ControlHeight, Image->Picture().width(), Image->Picture().height(), Image->Stretch(),
               Image->Proportional(), PictureWidth, PictureHeight);
}

void GetStretchedImageRect(const TImage *Image, int X1, int Y1, int X2, int Y2, int &PX1, int &PY1, int &PX2,
                           int &PY2)
{
    PX1 = X1;
    PY1 = Y1;
    PX2 = X2;
    PY2 = Y2;
    int ch = 0, cw = 0, ph = 0, pw = 0;
    GetImageSizes(Image, ch, cw, ph, pw);
    // A very flat or narrow picture kept in proportion can round to a side of 0, which must not
    // become a divisor.
    if (!Image->Stretch() || pw == 0 || ph == 0)
        return;
    const double bw = Image->Picture().width(), bh = Image->Picture().height();
    PX1 = roundInt(X1 / double(pw) * bw);
    PY1 = roundInt(Y1 / double(ph) * bh);
    PX2 = roundInt(X2 / double(pw) * bw);
    PY2 = roundInt(Y2 / double(ph) * bh);
}

int PenWidthForSize(int Width, int Height)
{
    // The divisions drop fractions: 1200 x 900 gives 3 and 2, so 3; 300 x 200 gives 0, raised to
    // 1.
    return std::clamp(std::max(Width / 400, Height / 400), 1, 10);
}

void ImagePenWidth(const TImage *Image, int &Width)
{
    Width = Image->Stretch() ? PenWidthForSize(Image->Picture().width(), Image->Picture().height())
                             : PenWidthForSize(Image->width(), Image->height());
}

void DrawRectangleOnPicture(QImage &Picture, int X, int Y, int Height, int Width)
{
    if (Picture.isNull() || X >= Picture.width() || Y >= Picture.height())
        return;
    const int pen = std::max(2, Picture.width() / 200);
    Width = std::min(Width, Picture.width() - X);
    Height = std::min(Height, Picture.height() - Y);
    // QPainter cannot paint on an Indexed8 image, and a Mono image has just two colours. The
    // caller's picture changes its format here.
    if (Picture.format() == QImage::Format_Indexed8 || Picture.format() == QImage::Format_Mono)
        Picture = Picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&Picture);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, pen));
    const int half = pen / 2;
    painter.drawRect(QRect(X + half, Y + half, Width - 2 * half, Height - 2 * half));
    painter.setPen(QPen(Qt::yellow, pen));
    painter.drawRect(QRect(X, Y, Width, Height));
}

void DrawRectangleOnImage(TImage *Image, int X, int Y, int Height, int Width)
{
    QImage picture = Image->Picture();
    DrawRectangleOnPicture(picture, X, Y, Height, Width);
    Image->SetPicture(picture);
}

void StretchCanvasToImage(const QImage &Canvas, TImage *Image, int X, int Y, int Width, int Height)
{
    QImage bitmap(std::max(1, Image->width()), std::max(1, Image->height()), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(QRect(X, Y, Width, Height), Canvas);
    painter.end();
    Image->SetPicture(bitmap);
}

void ZoomMarginsAtPoint(double &Left, double &Top, double &Right, double A, double B, double C, double D, double E,
                        double F, double &Bottom)
{
    Left = 0;
    Top = 0;
    Right = 100;
    Bottom = 100;
    if (C < 1 || D < 1)
        return;
    // With A = 120, C = 400 and E = 420, C passes the limit of 378 and the point lies at 30 %,
    // which gives Left 1 and Right 91.
    if (C >= 0.9 * E)
        zoomAxis(A / C * 100, Left, Right);
    if (D >= 0.9 * F)
        zoomAxis(B / D * 100, Top, Bottom);
}

void ZoomMarginsFromDrag(double X, double Y, double StartX, double StartY, double PictureWidth, double PictureHeight,
                         double &Left, double &Top, double &Right, double &Bottom)
{
    Left = 0;
    Top = 0;
    Right = 100;
    Bottom = 100;
    if (PictureWidth > 0) {
        // The cut removes the side towards which the drag goes. From 300 to 250 in a width of 600,
        // Left becomes 50.
        if (StartX - X >= 15)
            Left = StartX / PictureWidth * 100;
        else if (StartX - X <= -15)
            Right = StartX / PictureWidth * 100;
    }
    if (PictureHeight > 0) {
        if (StartY - Y >= 15)
            Top = StartY / PictureHeight * 100;
        else if (StartY - Y <= -15)
            Bottom = StartY / PictureHeight * 100;
    }
}

void WidenZoomMargins(double &Left, double &Top, double &Right, double &Bottom)
{
    Left -= 4;
    Top -= 4;
    Right += 4;
    Bottom += 4;
    // Values close to the border snap to it: Left 6 becomes 2 and then 0, Right 94 becomes 98 and
    // then 100. The exact comparisons at the end rely on this.
    if (Left < 3)
        Left = 0;
    if (Top < 3)
        Top = 0;
    if (Right > 97)
        Right = 100;
    if (Bottom > 97)
        Bottom = 100;
    if (Left == 0 && Top == 0 && Right == 100 && Bottom == 100)
        Right = Bottom = 0;
}

bool DraggingImage()
{
    return DraggedImage != nullptr;
}

void CancelDragging()
{
    DraggedImage.reset();
}

void StartDragging(TImage *Image, int X, int Y)
{
    // A start during a drag ends the old drag and begins none; another StartDragging is needed.
    if (DraggedImage) {
        ErrorMsg(QStringLiteral("Drag image not nol at StartDragging"));
        DraggedImage.reset();
        return;
    }
    DraggedImage = std::make_unique<QImage>(Image->Picture());
    int x2 = 0, y2 = 0;
    GetStretchedImageRect(Image, X, Y, X, Y, DragStartX, DragStartY, x2, y2);
}

void DragImage(TImage *Image, int X, int Y)
{
    if (!DraggedImage) {
        ErrorMsg(QStringLiteral("DraggedImage=none in DragImage"));
        return;
    }
    int x = 0, y = 0, x2 = 0, y2 = 0;
    GetStretchedImageRect(Image, X, Y, X, Y, x, y, x2, y2);
    if (x == DragStartX && y == DragStartY)
        return;
    // Drawn from the kept copy, so shifts do not add up and parts pushed over the edge come back.
    // The size stays the same, which keeps the pixel conversion valid for the next move.
    Image->SetPicture(PictureShiftedOnWhite(*DraggedImage, x - DragStartX, y - DragStartY));
}

QImage PictureShiftedOnWhite(const QImage &Picture, int DX, int DY)
{
    QImage picture(Picture.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPoint(DX, DY), Picture);
    painter.end();
    return picture;
}

void EndDragging(TImage *Image, int X, int Y, double &DX, double &DY)
{
    // Without a drag, DX and DY keep the caller's values.
    if (!DraggedImage) {
        ErrorMsg(QStringLiteral("DraggedImage=none in EndDragging"));
        return;
    }
    int x = 0, y = 0, x2 = 0, y2 = 0;
    GetStretchedImageRect(Image, X, Y, X, Y, x, y, x2, y2);
    DraggedImage.reset();
    DX = x - DragStartX;
    DY = y - DragStartY;
}
