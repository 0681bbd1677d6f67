#pragma once
// What the core asks of the element components' media helpers: pictures
// loaded, compressed and converted by the picture layer, the default
// stylesheet written by the style registry, and the browser's description of
// itself (read at start-up by ReadBrowserData).
#include "core/Services.h"

class TComponentMediaServices : public TMediaServices {
public:
    // Only image controls (TImage) are loaded; other labels get false.
    bool LoadImageFile(QLabel *picture, const QString &fileName) override;
    bool CompressPicture(const QString &source, const QString &target, int &maxKB, int &maxHeight,
                         int &maxWidth) override;
    bool ConvertImageFormat(const QString &source, const QString &target) override;
    bool NormalizeYouTubeURL(QString &address) override;
    void EnsureDefaultStyleSheet() override;
    TBrowserData BrowserData() const override;
};
