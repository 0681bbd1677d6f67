#pragma once
// "Modify Priorities": the priorities of a subset raised by a percentage,
// lowered by a factor, spread evenly over a range of the priority queue, or
// fitted into that range in proportion to their present priorities. The
// operation and its numbers live in the collection's SubsetOperationRecord.
#include "database/Database.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The dialog's values, kept between uses: the change, minimum and maximum
// percentages.
extern double SpreadChange, SpreadMinimum, SpreadMaximum;

// What the dialog's controls ask for. kind: 0 increase, 1 decrease, 2 spread;
// adjust: "Adjust in proportion"; limit: "Limit changes". Increase and
// decrease without limits take 0..100; a spread has no change and widens an
// empty range by 0.1 each way; then the minimum lies in 0..99, the maximum in
// 0.0001..100, the change in 0..1000, and a minimum above the maximum swaps
// with it.
struct TSpreadChoice {
    TSubsetOp Op = noIncreasePriority;
    double Change = 0, Minimum = 0, Maximum = 100;
};
TSpreadChoice ReadSpreadChoice(int kind, bool adjust, bool limit, double change, double minimum, double maximum);

// The dialog's step for a subset of subsetSize elements over minimum..maximum
// of a priority queue of queueSize: trunc((b - a + 1) / (subsetSize - 1)) with
// a and b the positions of the two percentages; -1 for a subset of one (no
// step).
int SpreadDialogStep(double minimum, double maximum, int subsetSize, int queueSize);

// The new priority of an element of priority p by the record's operation:
// the even spread's (NODone - 1) x NOOrdStep + MinRange, the fit into the
// range by PMin..PMax, or p x PriorityChange / 100 kept in the range and not
// beyond p in the wrong direction; never above MaxRange.
double SpreadPriorityValue(const TSubsetOperationRecord &r, double p);

// Checks that the subset fits the range's positions (reported otherwise) and,
// for a fit, finds the lowest and highest priority of its memorized elements.
bool CheckSpreadRange(TQueue &queue, double minimum, double maximum);
// Shows the dialog, checks the range and fills the record; false to stop.
bool PrepareSpreadPriorities(TQueue &queue);
// Sets the element's new priority (pending and memorized elements only).
void SpreadPriority(int element, int status);
// The modal dialog over the record's operation and these values; true on OK,
// the values and the record's Executing then as chosen.
bool ShowSpreadPrioritiesDialog(double &change, double &minimum, double &maximum);

class TSpreadPrioritiesDlg : public QDialog {
public:
    explicit TSpreadPrioritiesDlg(QWidget *owner = nullptr);

    QRadioButton *IncreaseBtn, *DecreaseBtn, *SpreadBtn;
    QLabel *ChangeLabel, *LowLabel, *HighLabel, *StepLabel;
    QLineEdit *ChangeEdit, *MinPercentEdit, *MaxPercentEdit, *MinPositionEdit, *MaxPositionEdit, *StepEdit;
    QSlider *ChangeBar;
    QCheckBox *LimitChanges, *AdjustInProportion;
    QPushButton *OKBtn, *CancelBtn;

    bool UpdatingStep = false;
    bool UpdatingPriorities = false;

    void FormShow();
    void IncreaseClick();
    void DecreaseClick();
    void SpreadClick();
    void LimitChangesClick();
    void ChangeEditChange();
    void ChangeBarChange();
    void MinPositionEditChange();
    void MaxPositionEditChange();
    void MinPercentEditChange();
    void MaxPercentEditChange();
    void StepEditChange();
    // The record's Executing and the process-wide values from the controls.
    TSpreadChoice ReadDialog() const;

private:
    int kind() const;
    int queueSize() const;
    // The two ends as positions and percentages.
    void showRange(double minimum, double maximum);
    void showPosition(QLineEdit *position, QLineEdit *percent, int p);
    void showStep();
    void showKind();
};
