#pragma once
// An image control: a widget that shows one picture (a bitmap, or an animated
// GIF while it plays). The picture is drawn at its own size from the top-left
// corner, stretched to the control (Stretch), or stretched keeping its
// proportions (Stretch and Proportional, or Proportional alone for a picture
// larger than the control).
#include <QImage>
#include <QLabel>
#include <memory>

class QMovie;

class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    // The picture's bitmap (the current frame of an animation); null when the
    // control is empty.
    const QImage &Picture() const { return FPicture; }
    bool HasPicture() const { return !FPicture.isNull(); }
    // Shows a still picture (an animation stops).
    void SetPicture(const QImage &picture);
    // Shows an animated GIF; the control owns the movie.
    void SetAnimation(std::unique_ptr<QMovie> movie);
    // Empties the control.
    void ClearPicture();

    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FPicture;
    std::unique_ptr<QMovie> FMovie;
    bool FStretch = false;
    bool FProportional = false;
};
