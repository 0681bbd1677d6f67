#pragma once
// "Repetition sorting criteria" (the randomisation of items and topics and
// the share of topics, with a preview) and "Repetition sorting parameters"
// (the weights of the mercy criteria and the sorting mode).
#include "memory/scheduling/RepetitionSort.h"

#include <QDialog>
#include <QImage>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class TPaintBox;

// The preview of a randomisation bar position: the probability of being
// placed at the top of the queue against priority, in red on white.
void DrawRandomizationPreview(QImage &canvas, int position);
// One vertical line per queue position (of a queue of size elements) whose
// element has the priority, skipping a column already drawn for the element
// before; priorities holds (position, priority) pairs.
void DrawQueuePreview(QImage &canvas, int size, const std::vector<std::pair<int, double>> &priorities);

class TRepSortDlg : public QDialog {
public:
    explicit TRepSortDlg(QWidget *owner = nullptr);

    QSlider *ItemRandomizationBar, *TopicRandomizationBar, *TopicsBar;
    QTabWidget *PageControl;
    TPaintBox *PaintBox1;
    QLabel *HorizontalLabel, *VerticalLabel;
    QPushButton *SortNow, *OK, *Cancel;

    // Shows the parameters in force.
    void FormShow();
    void OKClick();
    void SortNowClick();
    void PaintBox1Paint(QImage &canvas);
    // Stores the bars' values in force.
    void StoreParameters();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool FTopicFocus = false;
};

class TMercyOptions : public QDialog {
public:
    explicit TMercyOptions(QWidget *owner = nullptr);

    QSlider *Importance, *Lateness, *Investment, *Easiness, *Recency;
    QLabel *ImportanceShare, *LatenessShare, *InvestmentShare, *EasinessShare, *RecencyShare;
    QButtonGroup *SortingOptions;
    QPushButton *OK, *Cancel, *Default;

    void FormShow();
    void BarChange();
    void DefaultClick();
    void OKClick();

private:
    TMercyCriteriaSettings values() const;
    void showShares();
    bool FShowing = false;
};

// The two dialogs, modal.
void ShowRepetitionSortDialog();
void ShowMercyOptions();
