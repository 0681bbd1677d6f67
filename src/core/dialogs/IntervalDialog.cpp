/*
 * Lets the user pick a day, either as a number of days from the collection's today or as a date.
 * TheInterval is the master value: a typed number, a typed date or a click in the calendar is
 * first turned into it, and FillControls then rewrites both fields and the calendar. The two entry
 * functions hand their set-up and their reading of the answer to runDialog, which runs the window.
 * The limits must be set before the window is shown, because showEvent derives the calendar's date
 * range from them.
 */
#include "core/dialogs/IntervalDialog.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/WindowPlacement.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

// Set while the window runs modally and null otherwise; the dialog itself lives on the stack of
// runDialog.
TGetIntervalDlg *GetIntervalDlg = nullptr;

namespace {

// FillControls writes the date field in this form and ApplyTypedDate hands the edited field to
// DateFromText, so that function has to be able to read it.
const QString DateFormat = QStringLiteral("mmm dd, yyyy");
// Days allowed on either side of today when a plain date is asked for, roughly 27 years; showEvent
// may narrow it further to IntervalLimit.
constexpr int DateLimit = 10000;

QDate toQDate(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

// Gives midnight at the start of the day, so a time of day does not survive the way through the
// calendar.
TDateTime fromQDate(const QDate &date)
{
    return QDateTimeToDateTime(QDateTime(date, QTime(0, 0)));
}

// Should low exceed high, low wins.
int clampInto(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// Runs a window that setUp prepares; after OK, takeAnswer reads it. A failure
// is reported with failure. Either way the element window gets its default
// focus back.
bool runDialog(const std::function<void(TGetIntervalDlg &)> &setUp,
               const std::function<void(TGetIntervalDlg &)> &takeAnswer, const QString &failure)
{
    bool ok = false;
    try {
        TGetIntervalDlg dialog(Services().ElementWindow().DialogOwner());
        // Runs before the global is set and before showEvent, which relies on the interval and
        // limits stored here.
        setUp(dialog);
        GetIntervalDlg = &dialog;
        ok = ShowModal(&dialog) == QDialog::Accepted;
        GetIntervalDlg = nullptr;
        // The answer is read while the dialog still exists, as its controls die with this block.
        if (ok)
            takeAnswer(dialog);
    } catch (const std::exception &e) {
        GetIntervalDlg = nullptr;
        ErrorMsgExc(failure, &e);
        // Needed because ok is already true when takeAnswer is what failed.
        ok = false;
    }
    Services().ElementWindow().SetDefaultFocus();
    return ok;
}

} // namespace

// Counts from the collection's own Today, not from the system clock. If Today is day 100, an
// interval of 5 gives the date of day 105; DateToInterval is the reverse.
TDateTime IntervalToDate(int Interval)
{
    TCollectionContext &collection = Services().Collection();
    return collection.DayNoToDate(collection.Today() + Interval);
}

int DateToInterval(TDateTime Date)
{
    TCollectionContext &collection = Services().Collection();
    return collection.DateToDayNo(Date) - collection.Today();
}

// ---------------------------------------------------------------------------

TGetIntervalDlg::TGetIntervalDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetIntervalDlg"));
    setWindowTitle(QStringLiteral("Interval"));
    UseMainWindowFont(this);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The frame is decoration around the other controls and lets mouse clicks pass through.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto makeEdit = [this](const char *name, const char *hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(hint));
        // Brings Enter to the dialog's eventFilter before the field handles it.
        e->installEventFilter(this);
        return e;
    };
    IntervalEdit = makeEdit("IntervalEdit", "Interval in days (from now till the selected date)");
    DateEdit = makeEdit("DateEdit", "Selected date (determined by the length of the interval)");
    Label1 = new QLabel(QStringLiteral("&Interval"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(IntervalEdit);
    Label2 = new QLabel(QStringLiteral("&Date"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(DateEdit);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *fill = new QVBoxLayout(Panel1);
    fill->setContentsMargins(0, 0, 0, 0);
    Calendar = new QCalendarWidget(Panel1);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setFirstDayOfWeek(Qt::Monday);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    fill->addWidget(Calendar);
    // This signal comes from the user's clicks and not from setSelectedDate, so FillControls can
    // set the calendar without being called back.
    connect(Calendar, &QCalendarWidget::clicked, this, &TGetIntervalDlg::CalendarClick);

    OK = NamedButton(this, "OK", QStringLiteral("&OK"), QStringLiteral("Accept the currently selected interval"));
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("&Cancel"), QStringLiteral("Cancel the selection"));
    connect(OK, &QPushButton::clicked, this, &TGetIntervalDlg::OKClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    resize(440, 280);
}

// Brings the three views into line with TheInterval, after forcing it within the limits. Code that
// changes TheInterval while the window is open must end here, or the fields and the calendar
// disagree.
void TGetIntervalDlg::FillControls()
{
    TheInterval = clampInto(TheInterval, Min, Max);
    const TDateTime date = IntervalToDate(TheInterval);
    IntervalEdit->setText(QString::number(TheInterval));
    DateEdit->setText(FormatDateTime(DateFormat, date));
    Calendar->setSelectedDate(toQDate(date));
    // setText leaves both fields marked unchanged.
}

// An unreadable number leaves TheInterval and the field as they are. With limits 0 and 30, a typed
// 45 is reported and becomes 30; 7.4 becomes 7. Min and Max are whole, so rounding after the check
// cannot leave them.
void TGetIntervalDlg::ApplyTypedInterval()
{
    double number = 0;
    int code = 0;
    StrToFloatAnySep(IntervalEdit->text().trimmed(), number, code);
    if (code != 0)
        return; // unreadable: ignored
    if (number < Min) {
        number = Min;
        InfoMsg(QStringLiteral("Minimum interval is ") + QString::number(Min));
    } else if (number > Max) {
        number = Max;
        InfoMsg(QStringLiteral("Maximum interval is ") + QString::number(Max));
    }
    TheInterval = int(Round(number));
    // Also clears the field's modified mark, so a second Enter closes the window.
    FillControls();
}

void TGetIntervalDlg::ApplyTypedDate()
{
    QString error;
    const TDateTime date = DateFromText(DateEdit->text(), error);
    if (!error.isEmpty())
        ErrorMsg(error);
    Calendar->setSelectedDate(toQDate(date)); // kept within the calendar's dates
    // Reads the date back from the calendar to get the limited one, and calls the handler directly
    // because setting the date raises no click.
    CalendarClick(Calendar->selectedDate());
}

void TGetIntervalDlg::CalendarClick(const QDate &date)
{
    TheInterval = DateToInterval(fromQDate(date));
    FillControls();
}

void TGetIntervalDlg::OKClick()
{
    // Takes in a number typed without Enter. The window closes even if the number had to be moved
    // to a limit; an unreadable one leaves the last valid interval as the answer.
    ApplyTypedInterval();
    accept();
}

// The order matters: the limits are narrowed first, then the interval is fitted to them, then the
// calendar gets its date range, and only then is a date selected. Selecting before the range is
// set would test the date against the old range.
void TGetIntervalDlg::showEvent(QShowEvent *event)
{
    Min = std::max(Min, -IntervalLimit);
    Max = std::min(Max, IntervalLimit);
    TheInterval = clampInto(TheInterval, Min, Max);
    Calendar->setDateRange(toQDate(IntervalToDate(Min)), toQDate(IntervalToDate(Max)));
    FillControls();
    setWindowTitle(QStringLiteral("Interval [%1..%2]").arg(Min).arg(Max));
    LayoutControls();
    CentreOnScreen(this);
    QDialog::showEvent(event);
    // Focus is set after the base class has handled the event, and the selected text lets the
    // first key typed replace the old value.
    QLineEdit *active = DateFieldActive ? DateEdit : IntervalEdit;
    active->setFocus();
    active->selectAll();
}

// Places everything by hand from the window's size. At the initial width of 440 the buttons start
// at 440 - 20 - 90 = 330, and the calendar panel runs from 20 to 310, which leaves a gap of 20.
void TGetIntervalDlg::LayoutControls()
{
    const int w = width();
    const int h = height();
    Bevel1->setGeometry(10, 10, w - 20, h - 20);
    const int buttonWidth = 90;
    const int buttonHeight = OK->sizeHint().height();
    OK->setGeometry(w - 20 - buttonWidth, 20, buttonWidth, buttonHeight);
    CancelBtn->setGeometry(w - 20 - buttonWidth, 28 + buttonHeight, buttonWidth, buttonHeight);
    const int editHeight = IntervalEdit->sizeHint().height();
    Label1->setGeometry(20, 20, 60, editHeight);
    IntervalEdit->setGeometry(80, 20, 120, editHeight);
    Label2->setGeometry(20, 28 + editHeight, 60, editHeight);
    DateEdit->setGeometry(80, 28 + editHeight, 120, editHeight);
    // Below both fields with gaps of 8: for fields 24 high they start at 20 and 52, the second
    // ends at 76 and the panel starts at 84.
    const int panelTop = 36 + 2 * editHeight;
    Panel1->setGeometry(20, panelTop, std::max(0, w - 40 - buttonWidth - 20), std::max(0, h - panelTop - 20));
}

void TGetIntervalDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

bool TGetIntervalDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == IntervalEdit || watched == DateEdit)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A changed field is applied; Enter in an unchanged one closes.
            auto *edit = static_cast<QLineEdit *>(watched);
            if (!edit->isModified())
                accept();
            else if (edit == IntervalEdit)
                ApplyTypedInterval();
            else
                ApplyTypedDate();
            // The key is consumed, since QDialog would otherwise let Enter press its default
            // button as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

bool GetIntervalFromUser(int &Interval, TMinLimit Min, TMaxLimit Max)
{
    const int min = int(Round(Min.Value));
    const int max = int(Round(Max.Value));
    // The caller's variable is brought within the limits before the window opens, so this holds
    // after a cancel too.
    Interval = std::max(min, std::min(Interval, max));
    return runDialog(
        [&](TGetIntervalDlg &dialog) {
            dialog.TheInterval = Interval;
            dialog.Min = min;
            dialog.Max = max;
        },
        [&](TGetIntervalDlg &dialog) { Interval = dialog.TheInterval; },
        QStringLiteral("Cannot get the interval data from the calendar"));
}

bool GetDateFromUser(TDateTime &Date)
{
    // Date is written after OK alone, from the day selected in the calendar and at midnight. A
    // starting date beyond the limits is first moved to the nearest one by showEvent.
    return runDialog(
        [&](TGetIntervalDlg &dialog) {
            // Without the program's title, the plain calendar: whole days from
            // today's date to the date's day (a time of day does not round the
            // date up to the next day).
            dialog.TheInterval = IsProductTitle() ? DateToInterval(Date) : int(std::floor(Date) - ::Date());
            dialog.Min = -DateLimit;
            dialog.Max = DateLimit;
            // Opens with the cursor in the date field instead of the interval field.
            dialog.DateFieldActive = true;
        },
        [&](TGetIntervalDlg &dialog) { Date = fromQDate(dialog.Calendar->selectedDate()); },
        QStringLiteral("Cannot retrieve the date from the calendar"));
}
