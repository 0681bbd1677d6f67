#pragma once
// "Element Priority": the priority of the element shown in the element window
// (or a bare priority value) as a queue position, a percentage and a track
// bar, with the elements before and after it, and the element's interval,
// forgetting index, A-Factor and ordinal.
#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;
class TPaintBox;

// The dialog for the element window's element; true on OK.
bool EditElementPriority();
// The dialog on a bare priority; true on OK with the chosen priority in
// priority.
bool EditPriorityValue(double &priority);

class TPriorityDlg : public QDialog {
public:
    // element 0: a bare priority value.
    TPriorityDlg(int element, double priority, QWidget *owner = nullptr);

    QLineEdit *PositionEdit, *PercentEdit, *IntervalEdit, *FI, *AF, *Ordinal;
    QScrollBar *UpDown1;
    QSlider *TrackBar1;
    TPaintBox *PaintBox1;
    QLabel *BeforeLabel, *ThisLabel, *AfterLabel;
    QPushButton *GoBefore, *GoThis, *GoAfter, *IntervalBtn, *OKBtn, *CancelBtn;
    QMenu *PopupMenu1;
    QAction *IncreasePriority, *DecreasePriority, *InvPercent, *InvPosition, *InvInterval;

    bool Updating = false;
    int TheElement = 0;
    double ThePriority = 0;
    // The elements the go-to buttons carry.
    int BeforeElement = 0, ThisElement = 0, AfterElement = 0;

    // The common refresh: the priority, colours, track bar, edits and
    // neighbours of queue position p.
    void ShowPosition(int p);
    void PositionEditChange();
    void PercentEditChange();
    void TrackBar1Change();
    void UpDown1Change();
    void IncreasePriorityClick();
    void DecreasePriorityClick();
    void GoClick(int element);
    void IntervalBtnClick();
    void OKBtnClick();
    void PaintBox1Paint(QImage &canvas);

private:
    int queueSize() const;
    void showNeighbours(int p);
    void showElementFields(int element);
    bool FIntervalChanged = false, FFIChanged = false, FAFChanged = false, FOrdinalChanged = false;
};
