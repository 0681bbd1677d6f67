/*
 * Hands the core's media calls on to free functions and data of the picture, web, video and style
 * code, adapting only the label type and the size limit.
 */
#include "components/MediaServices.h"

#include "components/VideoLinks.h"
#include "components/images/Image.h"
#include "components/images/ImageFormats.h"
#include "components/web/Web.h"
#include "registries/media/MediaRegistries.h"

bool TComponentMediaServices::LoadImageFile(QLabel *picture, const QString &fileName)
{
    // The leading :: is needed, as the plain name would find this method again.
    return ::LoadImageFile(qobject_cast<TImage *>(picture), fileName);
}

bool TComponentMediaServices::CompressPicture(const QString &source, const QString &target, int &maxKB,
                                              int &maxHeight, int &maxWidth)
{
    int64_t maxBytes = int64_t(maxKB) * 1000;
    const bool written = ::CompressPicture(source, target, maxBytes, maxWidth, maxHeight);
    // Rounded up, so a limit of 1001 bytes comes back as 2 and not 1.
    maxKB = int((maxBytes + 999) / 1000);
    return written;
}

bool TComponentMediaServices::ConvertImageFormat(const QString &source, const QString &target)
{
    return ::ConvertImageFormat(source, target);
}

void TComponentMediaServices::EnsureDefaultStyleSheet()
{
    ::EnsureDefaultStyleSheet();
}

TBrowserData TComponentMediaServices::BrowserData() const
{
    return ::BrowserData;
}

bool TComponentMediaServices::NormalizeYouTubeURL(QString &address)
{
    return ::NormalizeYouTubeURL(address);
}
