/*
 * Shows one bitmap in a label, either a still picture or the current frame of a movie, which is
 * copied into FPicture on each frame change and drawn by paintEvent.
 */
#include "components/images/Image.h"

#include "components/images/ImageGeometry.h"

#include <QMovie>
#include <QPainter>

TImage::TImage(QWidget *parent) : QLabel(parent) {}

// Defined here because the header only declares QMovie, and unique_ptr needs the full type to
// delete it.
TImage::~TImage() = default;

void TImage::SetPicture(const QImage &picture)
{
    // A movie left running would overwrite the new picture at its next frame.
    if (FMovie) {
        FMovie->stop();
        FMovie.reset();
    }
    FPicture = picture;
    update();
}

void TImage::SetAnimation(std::unique_ptr<QMovie> movie)
{
    FMovie = std::move(movie);
    if (!FMovie)
        return;
    connect(FMovie.get(), &QMovie::frameChanged, this, [this](int) {
        FPicture = FMovie->currentImage();
        update();
    });
    FMovie->jumpToFrame(0);
    FPicture = FMovie->currentImage();
    FMovie->start();
    update();
}

void TImage::ClearPicture()
{
    SetPicture(QImage());
}

void TImage::SetStretch(bool on)
{
    FStretch = on;
    update();
}

void TImage::SetProportional(bool on)
{
    FProportional = on;
    update();
}

void TImage::paintEvent(QPaintEvent *event)
{
    if (FPicture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    int controlHeight = 0, controlWidth = 0, pictureHeight = 0, pictureWidth = 0;
    GetImageSizes(this, controlHeight, controlWidth, pictureHeight, pictureWidth);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, pictureWidth, pictureHeight), FPicture);
}
