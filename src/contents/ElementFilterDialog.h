#pragma once
// The element filter dialog: edits the general filter or (as "Leech Catcher")
// the leech filter, and keeps named filters in filter.ini.
#include "contents/ElementFilter.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TElementFilter : public QDialog {
    Q_OBJECT
public:
    TElementFilter(TFilterType type, QWidget *owner = nullptr);

    TFilterType TheType;
    TFilter DFilter;

    // One range of the dialog: its check box and its two edits.
    struct TRange {
        QCheckBox *Box;
        QLineEdit *Min, *Max;
    };
    enum TRangeId { rPriority, rRep, rLap, rInt, rLastRep, rNextRep, rAF, rUF, rFI, rPost, rOrd, RangeCount };
    std::array<TRange, RangeCount> Ranges{};
    QCheckBox *ItemBox, *TopicBox, *TaskBox, *MemorizedBox, *PendingBox, *DismissedBox;
    QComboBox *FilterCombo;
    QPushButton *SaveFilterBtn, *DeleteFilterBtn, *OKBtn, *CancelBtn;

    void FormShow();
    void ShowFilter();
    void ReadFilterControls();
    void StoreFilter();
    void SaveFilterClick();
    void DeleteFilterClick();
    void FilterComboSelect(const QString &name);
    void DateButtonClick(QLineEdit *edit);

private:
    void rangeBoxClick(TRangeId id);
    void fillRange(TRangeId id);
};

// The dialog of a type, modal; true when it was left with OK (the filter of
// that type then holds the new definition).
bool OpenElementFilterDialog(TFilterType type);
