#pragma once
// The geometry of pictures shown in image controls: the size at which a
// picture is drawn, control points as picture pixels, pen widths and marks
// drawn on a picture, the zoom margins taken from a click, a drag or a
// zoom-out step, and dragging a picture inside its frame.
//
// Zoom margins are left, top, right and bottom in percent of the picture's
// width and height: (0, 0, 100, 100) is the whole picture, all four 0 means no
// zoom.
#include <QImage>

class TImage;

// The control's size and the size at which its picture is drawn: 1 x 1
// without a picture; the control's size when it stretches without keeping
// proportions; both sides divided by the larger of picture width / control
// width and picture height / control height when it keeps proportions; else
// the picture's own size.
void GetImageSizes(const TImage *Image, int &ControlHeight, int &ControlWidth, int &PictureHeight,
                   int &PictureWidth);
void ImageSizes(int ControlWidth, int ControlHeight, int BitmapWidth, int BitmapHeight, bool Stretch,
                bool Proportional, int &PictureWidth, int &PictureHeight);
// Control coordinates of a rectangle's corners as picture pixels (unchanged
// when the control does not stretch or the drawn picture has a side of 0).
void GetStretchedImageRect(const TImage *Image, int X1, int Y1, int X2, int Y2, int &PX1, int &PY1, int &PX2,
                           int &PY2);
// The pen for marks on the picture: the larger of width div 400 and height
// div 400 of the bitmap (of the control when it does not stretch), 1 to 10.
void ImagePenWidth(const TImage *Image, int &Width);
int PenWidthForSize(int Width, int Height);
// Marks a rectangle on the picture: a red frame set in by half the pen and a
// yellow one on the bounds (pen: bitmap width div 200, at least 2), cut to
// the picture; nothing when (X, Y) lies beyond it.
void DrawRectangleOnImage(TImage *Image, int X, int Y, int Height, int Width);
void DrawRectangleOnPicture(QImage &Picture, int X, int Y, int Height, int Width);
// The image's bitmap sized to the control, with Canvas stretched into the
// rectangle (X, Y, Width, Height).
void StretchCanvasToImage(const QImage &Canvas, TImage *Image, int X, int Y, int Width, int Height);

// The margins for zooming in around the point (A, B) of a picture drawn C wide
// and D high in a control E wide and F high; an axis is zoomed only when the
// picture fills at least 90 % of the control along it.
void ZoomMarginsAtPoint(double &Left, double &Top, double &Right, double A, double B, double C, double D,
                        double E, double F, double &Bottom);
// The margins for cutting the picture after a drag from (StartX, StartY) to
// (X, Y): a drag of 15 pixels or more along an axis cuts that axis at the
// start point.
void ZoomMarginsFromDrag(double X, double Y, double StartX, double StartY, double PictureWidth,
                         double PictureHeight, double &Left, double &Top, double &Right, double &Bottom);
// One zoom-out step: 4 points wider on every side; the whole picture becomes
// no zoom (all four 0).
void WidenZoomMargins(double &Left, double &Top, double &Right, double &Bottom);

// Dragging a picture (one drag at a time): the start keeps a copy of the
// picture, each move draws the copy shifted on white, the end gives the
// shift in picture pixels.
void StartDragging(TImage *Image, int X, int Y);
void DragImage(TImage *Image, int X, int Y);
void EndDragging(TImage *Image, int X, int Y, double &DX, double &DY);
// A drag is under way.
bool DraggingImage();
// The drag under way (if any) ends without a result: its image went away.
void CancelDragging();
// The picture moved by (DX, DY) pixels on a white picture of its size: what
// a dragged picture shows.
QImage PictureShiftedOnWhite(const QImage &Picture, int DX, int DY);
