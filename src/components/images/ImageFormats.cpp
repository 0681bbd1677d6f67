/*
 * Reads picture files into bitmaps, shows them in image controls, converts and shrinks them, and
 * works out names and addresses for pictures of web pages. Loading runs from LoadImageFileChecked
 * through LoadPictureByFormat to ReadPictureFile; ConvertImageFormat and CompressPicture share
 * that reader and write through WritePictureFile. ConvertImageMember and CompressImageMember build
 * on these to replace the file of a registry member, the latter converting it to JPG first. Two
 * running totals collect the sizes CompressImageMember has seen, and IsImageResultLink depends on
 * host names that SetImageSearchHosts can change.
 */
#include "components/images/ImageFormats.h"

#include "components/images/Image.h"
#include "components/images/MagickImages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/files/FileTypes.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/DateText.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMovie>
#include <QRandomGenerator>
#include <algorithm>

// Both totals grow together, once for each completed pass of CompressImageMember, and nothing in
// these functions sets them back to 0.
int64_t TotalImageBytes = 0;
int64_t TotalCompressedBytes = 0;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Qt's name of the decoder or encoder of a format.
QByteArray qtFormat(int format)
{
    // WMF has no entry and yields an empty name, which WritePictureFile takes as a format it
    // cannot write.
    switch (format) {
    case ifBMP: return "bmp";
    case ifGIF: return "gif";
    case ifJPG: return "jpg";
    case ifICO: return "ico";
    case ifPNG: return "png";
    case ifTIF: return "tiff";
    default: return QByteArray();
    }
}

int fileFormat(const QString &file)
{
    // Goes by the name alone, giving -1 for an extension that is no picture; the content is not
    // looked at.
    return ImageFormatOfExtension(ExtractExtNoDot(file));
}

// Reads with Qt's decoder of the format (falling back to the content's).
bool readWithQt(const QString &file, int format, QImage &picture, QString &error)
{
    QImageReader reader(file, qtFormat(format));
    // With this set, Qt picks the decoder from the data and not from the name. That matters for a
    // damaged PNG that ReadPictureFile has rewritten as bitmap data under its old name: it still
    // loads.
    reader.setDecideFormatFromContent(true);
    // After a failed read, picture may still hold the part decoded so far; ReadPictureFile relies
    // on this for PNG files.
    if (reader.read(&picture))
        return true;
    error = reader.errorString();
    return false;
}

// The collection's temp folder.
QString tempFolder()
{
    TDatabase *db = Database();
    // CompressImageMember catches and reports this exception, while SaveClipboardImage lets it
    // pass on to its caller.
    if (!db)
        throw EFOpenError(QStringLiteral("No collection is open"));
    return db->GetTempPath();
}

// The file lies in the open collection's file space.
bool inFileSpace(const QString &file)
{
    const TDatabase *db = Database();
    // Without an open collection the answer is false, so ReadPictureFile then leaves a damaged PNG
    // untouched on disk.
    return db && db->Filespace && db->Filespace->HoldsFile(file);
}

} // namespace

int ImageFormatOfExtension(const QString &ext)
{
    const QString e = UpperCase(ext);
    if (e == QLatin1String("BMP"))
        return ifBMP;
    if (e == QLatin1String("GIF"))
        return ifGIF;
    if (e == QLatin1String("JPG") || e == QLatin1String("JPEG"))
        return ifJPG;
    if (e == QLatin1String("ICO"))
        return ifICO;
    if (e == QLatin1String("WMF"))
        return ifWMF;
    if (e == QLatin1String("PNG"))
        return ifPNG;
    if (e == QLatin1String("TIF") || e == QLatin1String("TIFF"))
        return ifTIF;
    return -1;
}

QString ImageFormatName(int format)
{
    // Indexed by the format number, so the order must follow TImageFormat, and ifTIF must remain
    // the last entry for the range test below.
    static const char *const names[] = {"BMP", "GIF", "JPG", "ICO", "WMF", "PNG", "TIFF"};
    return format >= 0 && format <= ifTIF ? QString::fromLatin1(names[format]) : QString();
}

bool AnyMarginSet(double Left, double Top, double Right, double Bottom)
{
    // The margins are positions in percent, as TrimmedPicture uses them. All four at 0 mean no
    // zoom, while 0, 0, 100, 100 add up to 200 and count as set even though they span the whole
    // picture.
    return Left + Top + Right + Bottom > 0.00001;
}

// ---- Decoding and encoding ----

bool ReadPictureFile(const QString &FileName, int Format, QImage &Picture, QString &error)
{
    if (Format == ifWMF)
        return MagickReadPicture(FileName, Picture, error);
    if (Format != ifPNG)
        return readWithQt(FileName, Format, Picture, error);
    // Decoded into a separate image, so that Picture is assigned only on the paths that return
    // true.
    QImage partial;
    if (readWithQt(FileName, Format, partial, error)) {
        Picture = partial;
        return true;
    }
    // A PNG whose data blocks are damaged: what the decoder got out of it
    // before the damage is the picture. A member file of the collection's
    // file space keeps it as a bitmap under its name; any other file (the
    // learner's own in its own place) stays as it is.
    if (partial.isNull()) {
        ErrorMsg(QStringLiteral("Cannot load PNG file") + CrLf + FileName + CrLf + error);
        return false;
    }
    if (!inFileSpace(FileName)) {
        ErrorMsg(QStringLiteral("Errors in PNG file!") + CrLf + FileName + CrLf + error);
        Picture = partial;
        return true;
    }
    ErrorMsg(QStringLiteral("Errors in PNG file! Converting to BMP!") + CrLf + FileName + CrLf + error);
    // The writer is told "bmp" explicitly, because the file keeps its PNG name and Qt would
    // otherwise choose the format from the extension.
    QImageWriter writer(FileName, "bmp");
    if (!writer.write(partial)) {
        error = writer.errorString();
        return false;
    }
    Picture = partial;
    return true;
}

bool WritePictureFile(const QImage &Picture, const QString &FileName, int Format, int Quality)
{
    if (Picture.isNull())
        return false;
    if (Format == ifGIF) {
        QString error;
        return MagickWriteGIF(Picture, FileName, error);
    }
    const QByteArray format = qtFormat(Format);
    // Refuses WMF and unknown numbers, which have no Qt name, and also ICO, which has a name for
    // reading only.
    if (format.isEmpty() || Format == ifICO)
        return false;
    QImageWriter writer(FileName, format);
    if (Format == ifJPG)
        writer.setQuality(std::clamp(Quality, 1, 100));
    // JPG and BMP are written from 32-bit RGB without an alpha channel; PNG and TIF receive the
    // picture unchanged and can keep transparency.
    const QImage image = Format == ifJPG || Format == ifBMP ? Picture.convertToFormat(QImage::Format_RGB32) : Picture;
    return writer.write(image);
}

// ---- Loading and showing ----

bool LoadImageFile(TImage *Image, const QString &FileName)
{
    if (!Image)
        return false;
    int format = 0;
    // Four zero margins mean no trimming, which also allows a GIF to play. The format found is not
    // passed on.
    return LoadImageFileChecked(Image, FileName, format, 0, 0, 0, 0);
}

bool LoadImageFileChecked(TImage *Image, const QString &FileName, int &Format, double Left, double Top, double Right,
                          double Bottom)
{
    try {
        if (!FileExistsFast(FileName)) {
            ErrorMsg(QStringLiteral("Cannot display image!\r\nFile does not exist\r\nFile: ") + FileName);
            return false;
        }
        // An empty file is caught before its content is examined, so the user gets this specific
        // message and not a decoder error.
        if (GetFileSize(FileName) == 0) {
            ErrorMsg(QStringLiteral("Cannot display image!\r\nFile is of zero size\r\nFile: ") + FileName);
            return false;
        }
        // The format comes from the content; the file keeps its name.
        const QString ext = ExtractExtNoDot(RecognisedFileName(FileName, SniffFormatOfFile(FileName)));
        if (!IsImageExtension(ext))
            return false;
        // Format is set only once the file has passed the tests above; on the earlier returns the
        // caller's value is unchanged.
        Format = ImageFormatOfExtension(ext);
        LoadPictureByFormat(Image, Format, FileName, Left, Top, Right, Bottom);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot display image: ") + FileName, &e);
        return false;
    }
}

void LoadPictureByFormat(TImage *Image, int Format, const QString &FileName, double Left, double Top, double Right,
                         double Bottom)
{
    TWaitCursor wait;
    try {
        // An unknown format, such as the -1 of ImageFormatOfExtension, leaves the control showing
        // what it had.
        if (Format < 0 || Format > ifTIF)
            return;
        const bool zoom = AnyMarginSet(Left, Top, Right, Bottom);
        // Only an untrimmed GIF with more than one frame is played. With margins set, or with a
        // single frame, it is read below as a still picture.
        if (Format == ifGIF && !zoom) {
            auto movie = std::make_unique<QMovie>(FileName);
            if (movie->isValid() && movie->frameCount() > 1) {
                Image->SetAnimation(std::move(movie));
                return;
            }
        }
        QImage picture;
        QString error;
        if (!ReadPictureFile(FileName, Format, picture, error)) {
            // ReadPictureFile has already shown a message for a PNG. Other formats only hand back
            // the error text, so it is thrown to the handler below, which adds the file name.
            if (Format == ifPNG)
                return; // reported by the decoder
            throw EReadError(error);
        }
        Image->SetPicture(zoom ? TrimmedPicture(picture, Left, Top, Right, Bottom) : picture);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load image\r\nFile: ") + FileName, &e);
    }
}

void ClearImage(TImage *Image)
{
    if (Image)
        Image->ClearPicture();
}

QImage ScaledPicture(const QImage &Source, double Factor)
{
    // Each side is rounded separately: 10 x 0.99 = 9.9 stays 10, while 1 x 0.4 becomes 0 and gives
    // a null picture. CompressPicture uses that null result to end its loop.
    const int width = int(Round(Source.width() * Factor)), height = int(Round(Source.height() * Factor));
    if (Source.isNull() || width < 1 || height < 1)
        return QImage();
    return Source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TrimmedPicture(const QImage &Picture, double Left, double Top, double Right, double Bottom)
{
    if (Left > Right)
        std::swap(Left, Right);
    if (Top > Bottom)
        std::swap(Top, Bottom);
    const double w = Picture.width(), h = Picture.height();
    // For a picture 200 pixels wide, Left 25 and Right 75 give x = 200 x 25 / 100 = 50 and a width
    // of 50 / 100 x 200 = 100.
    const int x = int(Round(w * Left / 100)), y = int(Round(h * Top / 100));
    const int width = int(Round((Right - Left) / 100 * w)), height = int(Round((Bottom - Top) / 100 * h));
    // Equal margins give a size of 0, which is raised to one pixel. With both sides 0 the
    // rectangle would be null, and QImage::copy would return the whole picture.
    return Picture.copy(x, y, std::max(1, width), std::max(1, height));
}

// ---- Saving and converting ----

bool SaveBitmapAsJPEG(const QImage &Bitmap, const QString &FileName, int Quality)
{
    return WritePictureFile(Bitmap, FileName, ifJPG, Quality);
}

void SaveClipboardImage(int &Width, QString &FileName)
{
    // Cleared first, so an empty name tells the caller that nothing was saved; Width is left alone
    // in that case.
    FileName.clear();
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull())
        return;
    const QString file = tempFolder() + QStringLiteral("/PastedImage")
                         + QString::number(QRandomGenerator::global()->bounded(30000)) + QStringLiteral(".jpg");
    if (!SaveBitmapAsJPEG(picture, file, 80))
        return;
    FileName = file;
    Width = picture.width();
}

bool ConvertImageFormat(const QString &Source, const QString &Dest)
{
    try {
        // Tested before the copy below, so a file is not copied onto itself. Names differing only
        // in case count as the same file.
        if (Source.compare(Dest, Qt::CaseInsensitive) == 0)
            return true;
        const int from = fileFormat(Source), to = fileFormat(Dest);
        // Requires a known format, since two unknown extensions would both be -1 and seem equal.
        // JPEG and JPG share one number and are copied, as is WMF to WMF, although WMF is refused
        // as a source for any real conversion.
        if (from >= 0 && from == to)
            return CopyFileChecked(Source, Dest);
        if (from < 0 || from == ifWMF || (to != ifBMP && to != ifGIF && to != ifJPG && to != ifPNG))
            return false;
        QImage picture;
        QString error;
        if (!ReadPictureFile(Source, from, picture, error))
            throw EReadError(error);
        // Success also requires that the written file is not empty, because ConvertImageMember
        // deletes the old file on the strength of this result.
        return WritePictureFile(picture, Dest, to, 80) && GetFileSize(Dest) > 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert image format"), &e);
        return false;
    }
}

bool ConvertImageMember(TImage *Image, TRegistry *Images, int Posit, int Format, bool Ask)
{
    const QString name = ImageFormatName(Format);
    QString oldFile;
    try {
        int at = Posit;
        TFileStatus status = fsNone;
        oldFile = Images->FileFromPosition(at, faPrimaryNOP, status);
        if (!FileExistsFast(oldFile)) {
            // The position is set again so that the second look-up starts from the member asked
            // for, whatever the first call left in the variable.
            at = Posit;
            const QString secondary = Images->FileFromPosition(at, faSecondary, status);
            if (!FileExistsFast(secondary)) {
                InfoMsg(QStringLiteral("No file has been linked or imported"));
                return false;
            }
            // The linked file itself is not converted: it is copied to the primary path, and the
            // work goes on with that copy.
            if (!CopyFileMakeFolder(secondary, oldFile))
                return false;
        }
        const QString newFile = RemoveExt(oldFile) + u'.' + RegistryFileExtension(rtImage, uint8_t(Format));
        // The names match when the member already has the wanted extension, and then neither the
        // file nor the registry needs a change.
        if (newFile.compare(oldFile, Qt::CaseInsensitive) == 0)
            return true;
        if (!ConvertImageFormat(oldFile, newFile))
            return false;
        const int64_t oldSize = GetFileSize(oldFile), newSize = GetFileSize(newFile);
        // Shown before the question so that the user can judge the result. Loading it also
        // releases a movie the control may still be playing from the old file.
        if (Image)
            LoadImageFile(Image, newFile);
        // Only the answer 6 accepts. Any other one removes the new file and shows the old one
        // again, with the registry untouched.
        if (Ask
            && AskYesNoCancel(QStringLiteral("Replace picture with a ") + name + QStringLiteral(" image?") + CrLf
                              + QStringLiteral("Current size: ") + FormatByteSize(double(oldSize)) + CrLf
                              + QStringLiteral("New size: ") + FormatByteSize(double(newSize)) + CrLf
                              + QStringLiteral("Current File: ") + oldFile + CrLf + Images->MemberStr(Posit))
                   != 6) {
            DeleteFileSafe(newFile);
            if (Image)
                LoadImageFile(Image, oldFile);
            return false;
        }
        // The old file goes only after the new one exists and has been accepted, so an earlier
        // failure leaves the member intact. The format is then recorded to match the new
        // extension.
        DeleteFileSafe(oldFile);
        Images->SetFormat(Posit, uint8_t(Format));
        if (ProgressBox)
            ProgressBox->Report(QStringLiteral("Converting image\r\n   From: ") + oldFile + QStringLiteral("\r\n   ")
                                    + QStringLiteral("To: ") + newFile + QStringLiteral("\r\n   ")
                                    + QStringLiteral("Size changed from: ") + FormatByteSize(double(oldSize))
                                    + QStringLiteral(" to ") + FormatByteSize(double(newSize)),
                                false);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting image file to ") + name + CrLf + oldFile, &e);
        return false;
    }
}

double CompressionFactor(int round)
{
    // Round 0 gives 0.99, round 1 gives 0.8712 and round 2 about 0.7667, so a width of 1000
    // becomes 990, 871 and 767.
    double factor = 0.99;
    for (int i = 0; i < round; ++i)
        factor *= 0.88;
    return factor;
}

bool CompressPicture(const QString &Source, const QString &Dest, int64_t &MaxBytes, int &MaxWidth, int &MaxHeight)
{
    try {
        // Without a byte limit both dimensions are needed, each at least 50. Otherwise the user is
        // told, and the values below replace the caller's limits.
        if (MaxBytes == 0 && (MaxWidth < 50 || MaxHeight < 50)) {
            ErrorMsg(QStringLiteral("Wrong maximum picture size data"));
            MaxBytes = 5000;
            MaxWidth = 2000;
            MaxHeight = 1600;
        }
        // A source already small enough is copied byte for byte, which avoids a further lossy
        // encoding.
        if (MaxBytes > 0 && GetFileSize(Source) <= MaxBytes)
            return CopyFileChecked(Source, Dest);
        // Applies when bytes are the only limit, and only after the copy above: a 500-byte source
        // with a limit of 600 has been copied and does not get here.
        if (MaxWidth == 0 && MaxHeight == 0 && MaxBytes < 800) {
            ErrorMsg(QStringLiteral("Cannot compress below 800 bytes"));
            return false;
        }
        QImage original;
        QString error;
        if (!ReadPictureFile(Source, fileFormat(Source), original, error))
            throw EReadError(error);
        for (int round = 0;; ++round) {
            // Each round scales the original and not the previous result, so the losses of
            // repeated scaling do not add up. The loop ends because the factor keeps shrinking
            // until a limit is met or a side rounds to 0.
            const QImage scaled = ScaledPicture(original, CompressionFactor(round));
            // Nothing is left to scale down.
            if (scaled.isNull())
                throw ERangeError(QStringLiteral("The picture cannot be made small enough"));
            if (MaxWidth > 0 && MaxHeight > 0 && scaled.width() <= MaxWidth && scaled.height() <= MaxHeight) {
                MaxWidth = scaled.width();
                MaxHeight = scaled.height();
                return SaveBitmapAsJPEG(scaled, Dest, 80);
            }
            if (MaxBytes > 0) {
                // The size of a JPEG is known only once it is encoded, so every round with a byte
                // limit writes Dest again and measures it.
                if (!SaveBitmapAsJPEG(scaled, Dest, 80))
                    throw EWriteError(QStringLiteral("Cannot write ") + Dest);
                const int64_t size = GetFileSize(Dest);
                if (size <= MaxBytes) {
                    MaxBytes = size;
                    return true;
                }
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error compressing picture\r\n") + Source, &e);
        return false;
    }
}

int AskMaximumImageSize(const QString &FileName)
{
    try {
        // A file of 2345678 bytes proposes 2345 kB; one under 1000 bytes gives 0, which is raised
        // to 1. Large files are capped at 6000 kB, also the proposal when no name is given.
        const int64_t k = std::max<int64_t>(1, FileName.isEmpty() ? 6000 : GetFileSize(FileName) / 1000);
        int value = int(std::min<int64_t>(k, 6000));
        // The proposed value doubles as the upper limit. The lower limit of 1 keeps 0 free to mean
        // that the user cancelled.
        if (!InputInteger(QStringLiteral("Maximum size acceptable (kB):"), value, TMaxLimit(double(value)),
                          TMinLimit(1)))
            return 0;
        return value;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine the maximum image size"), &e);
        return 0;
    }
}

void CompressImageMember(TImage *Image, TRegistry *Images, int Posit, int MaxKB, bool Ask)
{
    try {
        const QString work = tempFolder() + QStringLiteral("/Quorvalen-") + QString::number(Posit)
                             + QStringLiteral(".jpg");
        for (;;) {
            int at = Posit;
            TFileStatus status = fsNone;
            // Measured before the conversion to JPG, so the report and the totals cover the saving
            // from both steps.
            const int64_t oldSize = GetFileSize(Images->FileFromPosition(at, faFirst, status));
            if (MaxKB == 0) {
                at = Posit;
                MaxKB = AskMaximumImageSize(Images->FileFromPosition(at, faFirst, status));
                if (MaxKB == 0)
                    return;
            }
            // Runs without a question of its own. The member stays a JPG even if the compressed
            // version is declined afterwards.
            if (!ConvertImageMember(Image, Images, Posit, ifJPG, false))
                return;
            at = Posit;
            // Looked up again because the conversion may have given the member a file with another
            // extension.
            const QString file = Images->FileFromPosition(at, faFirst, status);
            int64_t maxBytes = int64_t(MaxKB) * 1000;
            // Dimensions of 0 leave the byte limit as the only one. At 1000 bytes per kB, a MaxKB
            // of 1 already lies above the 800 bytes that CompressPicture insists on.
            int width = 0, height = 0;
            if (!CompressPicture(file, work, maxBytes, width, height))
                return;
            if (Image)
                LoadImageFile(Image, work);
            const int answer = Ask ? AskReplaceFile(file, work, Images->MemberStr(Posit)) : 6;
            if (answer != 6) {
                if (Image)
                    LoadImageFile(Image, file);
                // Forgetting the size makes a further pass ask for a new one.
                MaxKB = 0;
            } else {
                // Read before the copy overwrites the file and put back afterwards, so the member
                // keeps its modification time.
                const QDateTime stamp = QFileInfo(file).lastModified();
                if (CopyFileChecked(work, file)) {
                    QFile copied(file);
                    if (copied.open(QIODevice::ReadWrite))
                        copied.setFileTime(stamp, QFileDevice::FileModificationTime);
                }
            }
            const int64_t newSize = GetFileSize(file);
            if (answer == 6 && ProgressBox) {
                if (newSize == oldSize)
                    ProgressBox->Report(QStringLiteral("No compression for ") + file, false);
                else
                    ProgressBox->Report(QStringLiteral("COMPRESSING image\r\n   Filename: ") + file
                                            + QStringLiteral("\r\n   Size changed from: ")
                                            + FormatByteSize(double(oldSize)) + QStringLiteral(" to ")
                                            + FormatByteSize(double(newSize)),
                                        false);
            }
            TotalImageBytes += oldSize;
            TotalCompressedBytes += newSize;
            DeleteFileSafe(work);
            // Only the answer 2 starts another pass; acceptance and the other refusals end here,
            // after the work file has been deleted.
            if (answer != 2)
                return;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error compressing image #") + QString::number(Posit), &e);
    }
}

// ---- Tests of names ----

bool IsValidImageFile(const QString &FileName)
{
    return IsImageExtension(ExtractExtNoDot(FileName));
}

bool IsImageURL(const QString &URL)
{
    QString address = URL;
    NormalizeURL(address);
    if (IsImageExtension(URLExtension(address)))
        return true;
    const qsizetype start = address.indexOf(QLatin1String("http://"));
    const qsizetype end = start < 0 ? -1 : address.indexOf(u'&', start);
    if (end < 0)
        return false;
    address.remove(start, end - start + 1);
    return IsImageExtension(URLExtension(address));
}

// ---- Pictures of web pages ----

namespace {
// Shared by all callers: SetImageSearchHosts replaces these names and IsImageResultLink reads them
// at each call.
QString SearchHost = QStringLiteral("www.google.com");
QString SearchImageHost = QStringLiteral("images.google.com");
} // namespace

void SetImageSearchHosts(const QString &Main, const QString &Images)
{
    if (!Main.isEmpty())
        SearchHost = Main;
    if (!Images.isEmpty())
        SearchImageHost = Images;
}

bool IsImageResultLink(const QString &URL)
{
    try {
        // The address and the host names are both lowered, so configured hosts match in any case.
        const QString u = URL.toLower();
        if (u.contains(SearchHost.toLower() + QStringLiteral("/imgres?")))
            return true;
        if (u.contains(QLatin1String("/url?"))
            && (u.contains(QLatin1String("source=images")) || u.contains(QLatin1String("source=imgres"))))
            return true;
        return u.contains(SearchImageHost.toLower()) && u.contains(QLatin1String("/url?"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error testing for google image results"), &e);
        return false;
    }
}

QString StripThumbnailSize(const QString &Name)
{
    try {
        const qsizetype at = Name.indexOf(QLatin1String("px-"));
        // The position equals the number of characters before "px-", so one to four are accepted:
        // "1280px-Map.png" has it at 4 and becomes "Map.png", while a five-digit size stays. Not
        // found is -1 and fails as well.
        if (at < 1 || at > 4)
            return Name;
        bool number = false;
        Name.left(at).toInt(&number);
        return number ? Name.mid(at + 3) : Name;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error stripping size data from image name"), &e);
        return Name;
    }
}

void ImageFromHTMLDocument(const TMyImage &Image, const QString &DocumentURL, QString &URL, QString &Name, int Index,
                           QString &Ext)
{
    try {
        const auto fromDocument = [&]() {
            URL = DocumentURL;
            NormalizeURL(URL);
            Name = WebNameOfURL(URL);
        };
        // For a search result the address and name come from the document, and the image's own src
        // and alt are not used.
        if (IsImageResultLink(DocumentURL) || IsImageResultLink(Image.src)) {
            fromDocument();
        } else {
            URL = Image.src;
            Name = Image.alt;
        }
        // If the image address equals the document's apart from http against https, the document's
        // form is taken. Upper case lets the replacement match a scheme written in any case.
        QString secure = UpperCase(URL);
        secure.replace(QLatin1String("HTTP://"), QLatin1String("HTTPS://"));
        if (secure.compare(DocumentURL, Qt::CaseInsensitive) == 0)
            URL = DocumentURL;
        NormalizeURL(URL);
        // The pair is replaced first, so a line break of two characters becomes one dash and not
        // two.
        Name.replace(QLatin1String("\r\n"), QLatin1String("-"));
        Name.replace(u'\r', u'-');
        Name.replace(u'\n', u'-');
        Name = Name.trimmed();
        if (Name.isEmpty())
            Name = Image.nameProp;
        // Last resort when both alt and nameProp are empty; Index counts from 0, so the first
        // picture is "Image #1".
        if (Name.isEmpty())
            Name = QStringLiteral("Image #") + QString::number(Index + 1);
        // Taken while the address still has its "%20" sequences, which become spaces only in the
        // next step.
        Ext = ImageExtensionOfURL(URL);
        URL.replace(QLatin1String("%20"), QLatin1String(" "));
        Name.replace(QLatin1String("%20"), QLatin1String(" "));
        Name = StripThumbnailSize(Name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing image data"), &e);
    }
}
