#pragma once
// The interval and date window: the user chooses an interval in days counted
// from today, or the date it reaches, with three linked controls (an interval
// field, a date field and a month calendar); changing one updates the others.
// Days and dates come from the open collection's calendar (today's day number
// with the midnight shift), or from the plain calendar while there is no
// collection object.
#include "core/dialogs/InputDialogs.h"
#include "platform/DateTime.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Intervals are kept within 120 years either way.
inline constexpr int IntervalLimit = 43800;

// The date that an interval from today reaches, and the interval from today to
// a date (negative for a past date), by the collection's calendar.
TDateTime IntervalToDate(int Interval);
int DateToInterval(TDateTime Date);

class TGetIntervalDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGetIntervalDlg(QWidget *parent = nullptr);

    // Controls.
    QLabel *Label1;           // "&Interval"
    QLineEdit *IntervalEdit;
    QLabel *Label2;           // "&Date"
    QLineEdit *DateEdit;
    QFrame *Panel1;
    QCalendarWidget *Calendar; // fills Panel1; weeks start on Monday
    QPushButton *OK, *CancelBtn;
    QFrame *Bevel1;

    // Fields.
    int TheInterval = 0; // days from today; negative: a past date
    int Min = 0;         // the allowed range of TheInterval
    int Max = 0;
    bool DateFieldActive = false; // the date field has the focus when shown

    // Clamps TheInterval into [Min, Max] and shows it in the three controls.
    void FillControls();
    // Enter in a changed interval field, and OK: the typed number, brought
    // into [Min, Max] with a message, becomes TheInterval.
    void ApplyTypedInterval();
    // Enter in a changed date field: the calendar moves to the typed date.
    void ApplyTypedDate();
    // A date picked in the calendar.
    void CalendarClick(const QDate &date);
    void OKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutControls();
};

// The window while it is open, else null.
extern TGetIntervalDlg *GetIntervalDlg;

// Interval is first clamped into [Min, Max]; true with the chosen interval
// after OK, false after Cancel (Interval stays clamped).
bool GetIntervalFromUser(int &Interval, TMinLimit Min, TMaxLimit Max);
// Opens at the interval from today to Date (limits -10000 and 10000, the date
// field active); true with Date the chosen day after OK.
bool GetDateFromUser(TDateTime &Date);
