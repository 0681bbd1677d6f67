#pragma once
// The image scaling dialog ("Image Scaling"): previews the picture of an image
// component scaled, cropped and saved as a JPEG of a chosen quality, shows the
// new file size against the original, and on OK puts the result in place of
// the member's file.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class QSlider;
class TImage;
class TRegistry;

class TImgScaler : public QDialog {
    Q_OBJECT
public:
    explicit TImgScaler(QWidget *parent = nullptr);

    // Filled by the element window before the dialog is shown.
    uint8_t CompNo = 0;
    int32_t Posit = 0;
    int64_t FileSize = 0;
    QString FileName;
    TImage *OriginalImage = nullptr;
    TRegistry *Images = nullptr;
    // The preview file <collection temp folder>/scaled.jpg.
    QString ScaledFile;

    QSlider *ScaleBar, *QualityBar, *LeftBar, *RightBar, *TopBar, *BottomBar, *SizeBar;
    QLabel *Scale, *Quality, *Size;
    TImage *ScaledImage, *CompressorImage;
    QPushButton *Original, *OK, *Cancel;

    // Rebuilds the preview from the bars (not while a bar is dragged).
    void ScaleBarChange();
    // Switches between the preview and the original.
    void OriginalClick();
    // Puts the preview in place of the member's file.
    void OKClick();
    void FormActivate();
    void FormDeactivate();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool FActivated = false;
};
