/*
 * Runs a dialog that shows how a picture looks after scaling, cropping and JPEG compression. The
 * constructor builds the bars and links six of them to ScaleBarChange, which scales and trims the
 * original picture into a hidden image, saves that to ScaledFile and loads the file back as the
 * preview. OKClick hands this file to the registry. The caller fills in the public fields before
 * the dialog is shown; without OriginalImage or ScaledFile no preview is made.
 */
#include "components/images/ImageScaler.h"

#include "components/images/Image.h"
#include "components/images/ImageFormats.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/DateText.h"
#include "core/WindowPlacement.h"
#include "database/Database.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QSlider *makeBar(QWidget *parent, const char *name, int min, int max, int value, Qt::Orientation orientation)
{
    auto *bar = new QSlider(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // The range comes before the value: a new QSlider goes up to 99 and would cut a value of 100.
    bar->setRange(min, max);
    bar->setValue(value);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(5);
    return bar;
}

} // namespace

TImgScaler::TImgScaler(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImgScaler"));
    setWindowTitle(QStringLiteral("Image Scaling"));
    ScaleBar = makeBar(this, "ScaleBar", 3, 100, 100, Qt::Horizontal);
    ScaleBar->setSingleStep(3);
    ScaleBar->setPageStep(7);
    QualityBar = makeBar(this, "QualityBar", 5, 100, 80, Qt::Horizontal);
    LeftBar = makeBar(this, "LeftBar", 0, 100, 0, Qt::Horizontal);
    RightBar = makeBar(this, "RightBar", 5, 100, 100, Qt::Horizontal);
    // A vertical slider has its maximum at the top, so 100 means nothing is cut there and the
    // margin is 100 minus the value. BottomBar is inverted, so its value reads from the top down.
    TopBar = makeBar(this, "TopBar", 0, 100, 100, Qt::Vertical);
    BottomBar = makeBar(this, "BottomBar", 5, 100, 100, Qt::Vertical);
    BottomBar->setInvertedAppearance(true);
    SizeBar = makeBar(this, "SizeBar", 0, 100, 100, Qt::Horizontal);
    SizeBar->setEnabled(false);
    Scale = new QLabel(QStringLiteral("&Scale: 100%"), this);
    Scale->setObjectName(QStringLiteral("Scale"));
    Scale->setBuddy(ScaleBar);
    Quality = new QLabel(QStringLiteral("Quality: 80%"), this);
    Quality->setObjectName(QStringLiteral("Quality"));
    Size = new QLabel(this);
    Size->setObjectName(QStringLiteral("Size"));
    ScaledImage = new TImage(this);
    ScaledImage->setObjectName(QStringLiteral("ScaledImage"));
    ScaledImage->setMinimumSize(320, 240);
    // Holds the scaled and trimmed picture before compression. It is hidden and outside the
    // layout, so FormActivate gives it its size.
    CompressorImage = new TImage(this);
    CompressorImage->setObjectName(QStringLiteral("CompressorImage"));
    CompressorImage->SetProportional(true);
    CompressorImage->hide();
    Original = new QPushButton(QStringLiteral("Original"), this);
    Original->setObjectName(QStringLiteral("Original"));
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(LeftBar, 0, 1);
    grid->addWidget(TopBar, 1, 0);
    grid->addWidget(ScaledImage, 1, 1);
    grid->addWidget(BottomBar, 1, 2);
    grid->addWidget(RightBar, 2, 1);
    auto *controls = new QGridLayout;
    controls->addWidget(Scale, 0, 0);
    controls->addWidget(ScaleBar, 0, 1);
    controls->addWidget(Quality, 1, 0);
    controls->addWidget(QualityBar, 1, 1);
    controls->addWidget(Size, 2, 0);
    controls->addWidget(SizeBar, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Original);
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(controls);
    layout->addLayout(buttons);

    // During a drag ScaleBarChange ignores valueChanged, so sliderReleased brings the rebuild at
    // its end. SizeBar is left out because it just displays a result.
    for (QSlider *bar : {ScaleBar, QualityBar, LeftBar, RightBar, TopBar, BottomBar}) {
        connect(bar, &QSlider::valueChanged, this, &TImgScaler::ScaleBarChange);
        connect(bar, &QSlider::sliderReleased, this, &TImgScaler::ScaleBarChange);
    }
    connect(Original, &QPushButton::clicked, this, &TImgScaler::OriginalClick);
    connect(OK, &QPushButton::clicked, this, &TImgScaler::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate
    if (TDatabase *db = Database())
        ScaledFile = db->GetTempPath() + QStringLiteral("/scaled.jpg");
}

void TImgScaler::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after hiding; the flag limits FormActivate to the first show.
    if (!FActivated) {
        FActivated = true;
        FormActivate();
    }
}

void TImgScaler::hideEvent(QHideEvent *event)
{
    FormDeactivate();
    QDialog::hideEvent(event);
}

void TImgScaler::FormActivate()
{
    RestoreWindowPlacement(this, QStringLiteral("Scaler"));
    CompressorImage->resize(ScaledImage->size());
    // setValue sends valueChanged only on a real change, so at 100 the first preview needs a
    // direct call.
    if (ScaleBar->value() == 100)
        ScaleBarChange();
    else
        ScaleBar->setValue(100);
}

void TImgScaler::FormDeactivate()
{
    SaveWindowPlacement(this, QStringLiteral("Scaler"));
}

void TImgScaler::ScaleBarChange()
{
    auto *bar = qobject_cast<QSlider *>(sender());
    if (bar && bar->isSliderDown())
        return;
    TWaitCursor wait;
    Scale->setText(QStringLiteral("&Scale: ") + QString::number(ScaleBar->value()) + u'%');
    Quality->setText(QStringLiteral("Quality: ") + QString::number(QualityBar->value()) + u'%');
    {
        // Without the blockers, the corrections would call ScaleBarChange again from inside
        // itself.
        const QSignalBlocker blockLeft(LeftBar), blockTop(TopBar);
        // With RightBar at 50 and LeftBar at 45, 47 is below 48 and LeftBar goes back to 0. With
        // BottomBar at 50 and TopBar at 51, 48 is below 49 and TopBar returns to 100.
        if (RightBar->value() - 3 < LeftBar->value() + 3)
            LeftBar->setValue(0);
        if (BottomBar->value() - 2 < 100 - TopBar->value())
            TopBar->setValue(100);
    }
    if (!OriginalImage || ScaledFile.isEmpty())
        return;
    // Starts from the original on each rebuild, so JPEG losses do not pile up. The crop
    // percentages apply to the scaled picture.
    CompressorImage->SetPicture(TrimmedPicture(ScaledPicture(OriginalImage->Picture(), ScaleBar->value() / 100.0),
                                               LeftBar->value(), 100 - TopBar->value(), RightBar->value(),
                                               BottomBar->value()));
    if (!SaveBitmapAsJPEG(CompressorImage->Picture(), ScaledFile, QualityBar->value())) {
        ErrorMsg(QStringLiteral("Cannot save the scaled picture: ") + ScaledFile);
        return;
    }
    // Reading the file back makes the real compression losses visible.
    LoadImageFile(ScaledImage, ScaledFile);
    const int64_t size = GetFileSize(ScaledFile);
    const double percent = FileSize > 0 ? double(size) / double(FileSize) * 100 : 0;
    Size->setText(QStringLiteral("Size: ") + FormatByteSize(double(size)) + QStringLiteral(" (")
                  + QString::number(percent, 'f', 1) + QStringLiteral("%)"));
    SizeBar->setValue(int(Round(percent)));
    // The caption Scaled means that the original is on view; switching back lets the user see the
    // new result.
    if (Original->text() == QLatin1String("Scaled"))
        OriginalClick();
}

void TImgScaler::OriginalClick()
{
    // The caption names the view that the next click brings, and so also holds the state.
    const bool showOriginal = Original->text() == QLatin1String("Original");
    Original->setText(showOriginal ? QStringLiteral("Scaled") : QStringLiteral("Original"));
    if (OriginalImage)
        OriginalImage->setVisible(showOriginal);
    ScaledImage->setVisible(!showOriginal);
}

void TImgScaler::OKClick()
{
    // Without a preview file the dialog closes and replaces nothing. The file is deleted after the
    // registry call, which still needs it.
    if (Images && Posit > 0 && FileExistsFast(ScaledFile)) {
        Images->OverwriteRegistryFile(Posit, ScaledFile, false);
        DeleteFileSafe(ScaledFile);
    }
    accept();
}
