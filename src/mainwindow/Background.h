#pragma once
// The background window: a borderless window over the whole screen behind
// the program's windows, showing a colour or the collection's background
// picture (images/background.jpg), so that the desktop does not show through
// between them. It never takes input.
#include "core/Fonts.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

class TBack : public QWidget {
    Q_OBJECT
public:
    explicit TBack(QWidget *parent = nullptr);

    // The picture, centred and stretched proportionally.
    QLabel *Image1;

    TColor Color() const { return FColor; }
    // The window shows the stored colour (system colours through the palette).
    void SetColor(TColor color);
    // At every collection opening: the active-caption colour, and the
    // collection's background picture when its file exists (a picture whose
    // file is gone is forgotten).
    void InitializeBackground();
    // False when the file cannot be read (the picture is then empty).
    bool LoadPicture(const QString &file);
    void ClearPicture();
    bool HasPicture() const { return !FPicture.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();
    TColor FColor;
    QPixmap FPicture;
};

// The program's background window (null while there is none).
TBack *BackWindow();
// Shows or hides the background window; nothing when it already is so.
// Shown while the program is active, the element data, statistics,
// knowledge-tree and element windows come to the front after it.
void SetBackground(bool visible);
// Flips the background (the Background command).
void SwitchBackground();
