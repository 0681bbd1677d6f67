/*
 * Passes pictures between QImage and GraphicsMagick, with PNG data in memory as the common form.
 * Both functions return false with a text in error when a step fails, and exceptions derived from
 * std::exception do not leave them.
 */
#include "components/images/MagickImages.h"

#include <Magick++.h>
#include <QBuffer>
#include <mutex>

namespace {

void initializeMagick()
{
    // GraphicsMagick must be initialized before use; call_once does it a single time, even with
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

} // namespace

bool MagickReadPicture(const QString &FileName, QImage &Picture, QString &error)
{
    initializeMagick();
    try {
        Magick::Image image;
        try {
            // Without the inner try, a mere warning would reach the outer handler and reject the
            // file.
            image.read(FileName.toStdString());
        } catch (const Magick::Warning &) {
            // A warning leaves what could be decoded in the image.
        }
        if (image.columns() == 0 || image.rows() == 0) {
            error = QStringLiteral("No picture data");
            return false;
        }
        Magick::Blob blob;
        // The format set here decides how write fills the blob; otherwise the source format would
        // be used.
        image.magick("PNG");
        image.write(&blob);
        Picture = QImage::fromData(static_cast<const uchar *>(blob.data()), int(blob.length()), "PNG");
        if (Picture.isNull()) {
            error = QStringLiteral("No picture data");
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

bool MagickWriteGIF(const QImage &Picture, const QString &FileName, QString &error)
{
    initializeMagick();
    try {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!Picture.save(&buffer, "PNG")) {
            error = QStringLiteral("Cannot encode the picture");
            return false;
        }
        Magick::Blob blob(png.constData(), size_t(png.size()));
        Magick::Image image(blob);
        image.magick("GIF");
        image.write(FileName.toStdString());
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}
