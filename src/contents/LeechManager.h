#pragma once
// The leech manager ("Leech Alert!"): shows how bad the element window's
// leech is on two bars and hands the remedy the user picks to the element
// window.
#include <QColor>
#include <QDialog>
#include <QPoint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPaintBox;

// The last place of the dialog (0, 0: none); window layouts keep it.
extern QPoint LeechManagerPos;
// Saving a layout from the dialog (set by the window layouts).
extern std::function<void()> SaveLayoutFromLeechManager;

// What the dialog does in the element window; the program's element window
// by default, a recording double in tests.
class TLeechTarget {
public:
    virtual ~TLeechTarget() = default;
    virtual int Element() const;
    // Posts a window message to the element window.
    virtual void Post(int number, qintptr wParam, qintptr lParam);
    virtual void ShowAnswer();
    virtual void Grade(int grade);
    virtual void Reschedule();
    // Commits a graded repetition not yet committed; true when there was one.
    virtual bool CommitGraded();
    virtual void EditParameters();
};

// The two bars: the x where the first colour ends on each.
struct TLeechBars {
    int LapsesX = 0, IntervalX = 0;
};
// Lapses beyond the filter's minimum lapses fill the lapses bar (30 lapses
// fill it whole); the interval bar grows with the logarithm of the interval
// (3,000 days fill it; an interval of 0 or 1 day leaves it empty).
TLeechBars LeechBarSplits(int lapses, int minLapses, int interval, int width);
// The colours: A and B of the bars and the labels' colour.
struct TLeechColours {
    QColor A, B, Label;
};
TLeechColours LeechColours(bool isLeech);

class TLeechManagerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLeechManagerDlg(TLeechTarget &target, QWidget *owner = nullptr);

    uint8_t Lapses = 0;
    uint16_t Interval = 0;
    bool IsLeech = false;

    QLabel *LapsesLabel, *IntervalLabel;
    TPaintBox *LapsesPaintBox, *IntervalPaintBox;
    QPushButton *EditBtn, *ForgetBtn, *DismissBtn, *DeleteBtn, *PostponeBtn, *RescheduleBtn, *ContinueBtn,
        *ParametersBtn, *ShowAnswerBtn, *GreatBtn, *GoodBtn, *PassBtn, *FailBtn, *BadBtn, *SaveLayoutBtn,
        *ChooseInterval;
    QLineEdit *PostponeIntervalEdit;
    QCheckBox *AutoPostponeBox, *AutoForgetBox, *UseSemiLeechesBox;

    void PaintBars();
    void GradeClick(int grade);
    void ShowAnswerClick();
    void ChooseIntervalClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool digitKey(QKeyEvent *event);
    void closeThen(const std::function<void()> &action);
    void setDefaultButton(QPushButton *button);
    TLeechTarget &FTarget;
};

// The dialog for the element window's element, modal.
void ShowLeechManagerDialog();
void ShowLeechManagerDialog(TLeechTarget &target);
