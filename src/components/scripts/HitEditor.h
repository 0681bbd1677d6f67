#pragma once
// The hit-area editor: clicks on a picture define the points of a hit test or
// the rectangles of a drag-and-match exercise; the coordinates are kept as
// the text that a script line takes, copied through the clipboard.
#include "components/scripts/HitArea.h"

#include <QColor>
#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class THitEditor : public QDialog {
    Q_OBJECT
public:
    explicit THitEditor(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QLabel *Label1;
    QLabel *Image1;
    QComboBox *ComboBox1;
    QLabel *ColorPanel;
    QPushButton *Color, *Clone, *Copy, *Paste, *Clear, *Close_, *Help;

    THitArea Area;
    QColor PenColor = QColor(0, 128, 128); // teal

    // The picture the area is drawn on (shown at its natural size).
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return FPicture; }

    void Image1MouseDown(QPoint p);
    void ComboBox1Change();
    void ColorClick();
    void CloneClick();
    void CopyClick();
    void PasteClick();
    void ClearHitArea();
    void ShowCoordinates();
    // The picture with the area drawn over it (inverting pen, width 4).
    QImage DrawnPicture() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    QImage FPicture;
};

// The element window's "Edit hit-area": the editor over the picture, shown
// modally; it gives nothing back (the text travels through the clipboard).
void ShowHitEditor(const QImage &picture, QWidget *owner);
