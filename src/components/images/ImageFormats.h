#pragma once
// Picture files: loading into image controls (with zoom margins), scaling and
// trimming, converting between formats, compressing to a size, the
// clipboard's picture as a file, and the picture names of web pages.
//
// Formats are numbered as the format byte of image members: 0 BMP, 1 GIF, 2
// JPG, 3 ICO, 4 WMF, 5 PNG, 6 TIF. Pictures are decoded and encoded with Qt's
// image readers and writers; GIF files are written and WMF files read through
// GraphicsMagick.
#include <QImage>
#include <QString>
#include <cstdint>

class TImage;
class TRegistry;

enum TImageFormat : int { ifBMP, ifGIF, ifJPG, ifICO, ifWMF, ifPNG, ifTIF };

// The format of an extension (without dot, any case; JPEG and TIFF too); -1
// for one that is no picture extension.
int ImageFormatOfExtension(const QString &ext);
// "BMP", "GIF", "JPG", "ICO", "WMF", "PNG", "TIFF"; empty for others.
QString ImageFormatName(int format);
// The sum of the margins exceeds 0.00001.
bool AnyMarginSet(double Left, double Top, double Right, double Bottom);

// ---- Decoding and encoding ----
// Reads a picture file by the decoder of its format; false with error set.
// A PNG file with damaged data that still decodes in part gives the part
// (reported); a member file in the collection's file space is rewritten in
// place as that bitmap, any other file is left as it is.
bool ReadPictureFile(const QString &FileName, int Format, QImage &Picture, QString &error);
// Writes the picture in the format (JPG with the quality 1 to 100); true when
// the file was written.
bool WritePictureFile(const QImage &Picture, const QString &FileName, int Format, int Quality = 80);

// ---- Loading and showing ----
bool LoadImageFile(TImage *Image, const QString &FileName);
// Loads the picture with the zoom margins. Format becomes the format that the
// file's content shows (RecognisedFileName), else that of its extension; the
// file keeps its name. False (after a message) for a missing or empty file or
// one that cannot be loaded; false silently for a file that is no picture.
bool LoadImageFileChecked(TImage *Image, const QString &FileName, int &Format, double Left, double Top, double Right,
                          double Bottom);
void LoadPictureByFormat(TImage *Image, int Format, const QString &FileName, double Left, double Top, double Right,
                         double Bottom);
void ClearImage(TImage *Image);
// The picture scaled by Factor (round(width x Factor) by round(height x
// Factor)).
QImage ScaledPicture(const QImage &Source, double Factor);
// The picture cut to the zoom margins (left and right, top and bottom swapped
// when reversed).
QImage TrimmedPicture(const QImage &Picture, double Left, double Top, double Right, double Bottom);

// ---- Saving and converting ----
bool SaveBitmapAsJPEG(const QImage &Bitmap, const QString &FileName, int Quality);
// The clipboard's picture saved as <temp>/PastedImage<r>.jpg; FileName stays
// empty without one.
void SaveClipboardImage(int &Width, QString &FileName);
// Converts Source into the format of Dest's extension: the same file does
// nothing, the same format copies, BMP/GIF/JPG/ICO/PNG/TIF into BMP, GIF,
// JPG (quality 80) or PNG converts; other pairs give false.
bool ConvertImageFormat(const QString &Source, const QString &Dest);
// Converts the file of image member Posit to Format, showing the new picture
// in Image (may be none); with Ask the user must accept it, else the new file
// goes and the old picture is shown again.
bool ConvertImageMember(TImage *Image, TRegistry *Images, int Posit, int Format, bool Ask);
// Writes Dest as a JPEG of Source that fits MaxBytes (0: any size) and
// MaxWidth x MaxHeight (0: any); the limits reached come back. A source
// within MaxBytes is copied. True when Dest was written.
bool CompressPicture(const QString &Source, const QString &Dest, int64_t &MaxBytes, int &MaxWidth, int &MaxHeight);
// The factors by which CompressPicture scales in its rounds: 0.99, then 0.88
// times the previous one.
double CompressionFactor(int round);
// Asks for the largest acceptable size in kB; 0 when cancelled.
int AskMaximumImageSize(const QString &FileName);
// Compresses the file of image member Posit to at most MaxKB kB (asking for
// the size with 0, and for the result with Ask).
void CompressImageMember(TImage *Image, TRegistry *Images, int Posit, int MaxKB, bool Ask);
// Bytes before and after of the member files that CompressImageMember handled.
extern int64_t TotalImageBytes;
extern int64_t TotalCompressedBytes;

// ---- Tests of names ----
bool IsValidImageFile(const QString &FileName);
bool IsImageURL(const QString &URL);

// ---- Pictures of web pages ----
struct TMyImage {
    QString src, alt, nameProp;
};
// The address, name and extension of a picture of a page for web import.
void ImageFromHTMLDocument(const TMyImage &Image, const QString &DocumentURL, QString &URL, QString &Name, int Index,
                           QString &Ext);
// A search engine's image-result address: its main host followed by
// "/imgres?", "/url?" with "source=images" or "source=imgres", or its image
// host with "/url?".
bool IsImageResultLink(const QString &URL);
// The hosts of the search engine (program settings "Search engine host" and
// "Search engine image host" in [Web]; www.google.com and images.google.com
// by default); an empty host keeps the one in force.
void SetImageSearchHosts(const QString &Main, const QString &Images);
// "220px-Tower.jpg" becomes "Tower.jpg": a whole number before "px-" within
// the first five characters is cut with it.
QString StripThumbnailSize(const QString &Name);
