#pragma once
// "Pending queue": where an element goes back into the collection's pending
// queue, as a position or as a placement in percent of the queue, the two
// fields following each other.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// For a queue of size s (counting the element): the placement of a position
// (100 when s < 2, 0 below position 1, else (position - 1) x 100 / (s - 1) at
// most 100) and the position of a placement (round(placement / 100 x (s - 1))
// + 1).
double PendingPlacementOf(int position, int s);
int PendingPositionOf(double placement, int s);

// Offers the element's place in the pending queue (the end when it is absent
// or at the head) and returns the chosen position; true on OK.
bool AskPendingPosition(int element, int &position);

class TSetPendingDlg : public QDialog {
public:
    // s: the queue's size for this question; position: the one offered.
    TSetPendingDlg(int s, int position, QWidget *owner = nullptr);

    QLabel *SizeLabel;
    QLineEdit *PositionEdit, *PlacementEdit;
    QPushButton *OKBtn, *CancelBtn;

    bool Modifying = false;
    int Position = 0;
    int S = 0;

    void PositionEditChange();
    void PlacementEditChange();
    void OKBtnClick();

private:
    void showStored();
};
