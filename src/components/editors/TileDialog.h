#pragma once
// "Tile arrangement": the columns and rows of the grid that Count components
// are tiled in, with a preview of the cells.
#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TPaintBox;

class TTileDlg : public QDialog {
public:
    TTileDlg(QWidget *parent, int Count, uint16_t Cols, uint16_t Rows);

    QLabel *ComponentsL, *SquaresL;
    QLineEdit *RowsE, *ColsE;
    TPaintBox *PaintBox1;
    QPushButton *OK, *Button2;
    uint16_t _Count, _Cols, _Rows;

    // The edits, the label and the preview from the fields; both edits
    // unmodified.
    void FormActivate();
    // Enter in an edit: its number taken (a count from 1 to the number of
    // components; anything else changes nothing), the other side the
    // smallest that fits.
    void ColsEnter();
    void RowsEnter();
    void OKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DrawPreview(QImage &canvas) const;
    bool ReadCount(QLineEdit *edit, uint16_t &value) const;
    // Enter in edit: its count becomes side, other the smallest that fits.
    void Enter(QLineEdit *edit, uint16_t &side, uint16_t &other);
};

// The smallest number of rows (or columns) from 1 up whose product with
// other holds count.
uint16_t SmallestFit(int count, int other);
