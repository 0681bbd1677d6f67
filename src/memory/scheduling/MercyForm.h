#pragma once
// The window "Mercy rescheduling": the elements per day, the rescheduling
// period and the collecting period, the number of elements to reschedule and
// a summary; OK runs the rescheduling.
#include "memory/scheduling/Mercy.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class TMercyForm : public QDialog {
public:
    TMercyForm(TMercyVariant variant, TQueue *subset, QWidget *owner = nullptr);

    QLabel *TodayLabel, *OutstandingLabel;
    QLineEdit *PerDayEdit, *PeriodEdit, *CollectEdit;
    QLabel *PeriodDate, *CollectLabel, *CollectDate, *ToReschedule;
    QCheckBox *FutureCheckBox;
    QTextEdit *Memo;
    QPushButton *Update, *OK, *Cancel, *Criteria;

    int32_t Done = 0;
    TMercyVariant MercyVariant = mmOutstanding;
    TQueue *SubsetQueue = nullptr;
    // Elements rescheduled by OK.
    int Rescheduled = 0;

    // Reads the edits, computes and shows.
    void ReadAndCompute();
    void ShowValues();

    void UpdateClick();
    void OKClick();
    void CriteriaClick();
    void FutureCheckBoxClick();

private:
    void editChanged();
    bool FPerDayChanged = false, FPeriodChanged = false, FCollectChanged = false;
    bool FShowing = false;
};
