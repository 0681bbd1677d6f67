// The main window's timers, the repetition stopwatch and the alarm toolbar.
// The alarm itself belongs to the plan (reached through its services); the
// controls here are the ones it drives.
#include "mainwindow/QVMain.h"

#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/numeric/Stopwatch.h"
#include "database/CollectionSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "database/seams/PlanningServices.h"
#include "platform/media/MediaDevice.h"
#include "database/seams/StatisticsServices.h"

#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

// A timed span adds at most a minute to the day's repetition time.
constexpr double MaxRepetitionSpan = 1.0 / 1440;

// Builds a text-only button and adds it at the end of the bar, so the order of the calls is the
// order on screen. The bar is the button's parent and deletes it. The hint serves both as the tool
// tip and as the status bar text.
QToolButton *toolButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// A label that reports clicks (the alarm panel).
class TClickPanel : public QLabel {
public:
    using QLabel::QLabel;
    // May stay empty; a click then does nothing beyond the label's own handling.
    std::function<void()> OnClick;

protected:
    // The label handles the release first, and the callback runs last, since it may open a dialog.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (OnClick)
            OnClick();
    }
};

} // namespace

// Builds the hidden toolbar, its timers and the alarm player, and connects each to its handler.
// Everything created here has the window or the bar as its parent, so nothing is deleted by hand.
// PlanTimer is only connected, not created, so it must exist before this call.
void TQVMain::createAlarmBar()
{
    AlarmBar = new QToolBar(QStringLiteral("Alarm"), this);
    AlarmBar->setObjectName(QStringLiteral("AlarmBar"));
    AlarmBar->hide();

    TimerDisplay = new QLabel(QStringLiteral(" 00:00.000"), AlarmBar);
    TimerDisplay->setObjectName(QStringLiteral("TimerDisplay"));
    TimerDisplay->setToolTip(QStringLiteral("Stopwatch (e.g. for measuring repetition time)"));
    TimerDisplay->setStatusTip(TimerDisplay->toolTip());
    TimerDisplay->setStyleSheet(QStringLiteral("QLabel { color: #00FF00; background: black; }"));
    AlarmBar->addWidget(TimerDisplay);
    TimerButton = toolButton(AlarmBar, "TimerButton", QStringLiteral("Restart"),
                             QStringLiteral("Start or stop the learning time stopwatch"));
    TimerButton->setCheckable(true);
    connect(TimerButton, &QToolButton::clicked, this, [this] { TimerButtonClick(); });
    ToolButton25 = toolButton(AlarmBar, "ToolButton25", QStringLiteral("Reset"),
                              QStringLiteral("Reset the learning stopwatch"));
    connect(ToolButton25, &QToolButton::clicked, this, [this] { ToolButton25Click(); });
    AlarmBar->addSeparator();

    SetAlarmButton = toolButton(AlarmBar, "SetAlarmButton", QStringLiteral("Start"), QStringLiteral("Set the alarm timer"));
    connect(SetAlarmButton, &QToolButton::clicked, this, [this] { SetAlarmButtonClick(); });
    auto *panel = new TClickPanel(QStringLiteral("0:00"), AlarmBar);
    panel->setObjectName(QStringLiteral("AlarmDisplay"));
    panel->setToolTip(QStringLiteral("Alarm timer"));
    panel->setStatusTip(panel->toolTip());
    panel->setAutoFillBackground(true);
    panel->OnClick = [this] { AlarmDisplayClick(); };
    AlarmDisplay = panel;
    AlarmBar->addWidget(AlarmDisplay);
    StopAlarmBtn = toolButton(AlarmBar, "StopAlarmBtn", QStringLiteral("Stop"),
                                QStringLiteral("Stop the current alarm and hide the Alarm toolbar"));
    connect(StopAlarmBtn, &QToolButton::clicked, this, [this] { StopAlarmBtnClick(); });
    ResetAlarmButton = toolButton(AlarmBar, "ResetAlarmButton", QStringLiteral("Reset"),
                                  QStringLiteral("Switch the alarm off"));
    connect(ResetAlarmButton, &QToolButton::clicked, this, [this] { ResetAlarmButtonClick(); });

    RepetitionTimer = new QTimer(this);
    RepetitionTimer->setObjectName(QStringLiteral("RepetitionTimer"));
    // Only the display is refreshed four times a second; the time itself is measured by StopWatch,
    // so a late tick loses nothing.
    RepetitionTimer->setInterval(250);
    connect(RepetitionTimer, &QTimer::timeout, this, [this] { RepetitionTimerTimer(); });
    connect(PlanTimer, &QTimer::timeout, this, [this] { PlanTimerTimer(); });
    AlarmFlicker = new QTimer(this);
    AlarmFlicker->setObjectName(QStringLiteral("AlarmFlicker"));
    AlarmFlicker->setInterval(300);
    connect(AlarmFlicker, &QTimer::timeout, this, [this] { AlarmFlickerTimer(); });

    PlanAlarm = NewMediaDevice(this);
    PlanAlarm->setObjectName(QStringLiteral("PlanAlarm"));
    // The alarm sound plays again and again until the alarm is stopped (which
    // closes the player and clears its file).
    connect(PlanAlarm, &TMediaDevice::Notify, this, [this](TMPNotifyValues value) {
        // Each successful end of play starts the next one. The file name and open state are
        // checked because a notification can still come in after the alarm was stopped, and it
        // must not start the sound again.
        if (value == nvSuccessful && !PlanAlarm->FileName().isEmpty() && PlanAlarm->IsOpen())
            PlanAlarm->Play();
    });
}

// ---- The stopwatch ----

void TQVMain::TimerOn(bool Reset)
{
    // A second start while running must not load the stopwatch again, or the part of the span
    // already measured would be lost.
    if (IsTimerOn)
        return;
    try {
        TimerButton->setChecked(true);
        TimerButton->setText(QStringLiteral("Pause"));
        RepetitionTimer->start();
        // Loading the day's total first makes the later reading minus DayFigures.RepTime equal the
        // length of this span, which is how TimerOff computes it. Reset skips this load.
        if (!Reset)
            StopWatch.SetTime(DayFigures.RepTime);
        StopWatch.Restart();
        // Set last, so that the timer still counts as off when one of the steps above throws.
        IsTimerOn = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Timer error"), &e);
    }
}

// Ends the span that TimerOn began and adds it to the day's repetition time, at most one minute.
// With 20 minutes on record, a reading of 20.5 adds half a minute, while a reading of 25 adds one
// minute and not five. A call while the timer is off changes nothing, so a span is not counted
// twice.
void TQVMain::TimerOff()
{
    if (!IsTimerOn)
        return;
    try {
        TimerButton->setChecked(false);
        TimerButton->setText(QStringLiteral("Restart"));
        RepetitionTimer->stop();
        StopWatch.Stop();
        // A stopwatch that was reset, or a clock set back, gives no time
        // rather than taking some away.
        const double span = std::clamp(StopWatch.GetTime() - DayFigures.RepTime, 0.0, MaxRepetitionSpan);
        // Keeps the limited span, not the raw reading, so it agrees with what is added to the
        // day's total.
        LastRepetitionTimeValue = span;
        DayFigures.RepTime += span;
        IsTimerOn = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Timer error"), &e);
    }
}

// Resets the reading without changing whether the timer is on. DayFigures.RepTime is left alone,
// so a span stopped before the reading passes the day's total adds nothing: 2 minutes on the watch
// against 20 on record is clamped to zero.
void TQVMain::ResetStopWatch()
{
    StopWatch.Reset();
    if (IsTimerOn)
        StopWatch.Start();
    // While the timer is off no tick refreshes the display, so the old time would stay visible
    // without this call.
    showStopWatch();
}

void TQVMain::showStopWatch()
{
    // The last nine characters are the width of "00:00.000"; anything before them, such as hours,
    // is cut off. The blank in front matches the label's initial text.
    TimerDisplay->setText(QLatin1Char(' ') + FormatTimeSpanExact(StopWatch.GetTime()).right(9));
}

void TQVMain::TimerButtonClick()
{
    // IsTimerOn decides, not the button's checked state: a checkable button has already toggled
    // itself when the click arrives. TimerOn and TimerOff then set the state that fits.
    if (IsTimerOn)
        TimerOff();
    else
        TimerOn(true);
}

void TQVMain::ToolButton25Click()
{
    ResetStopWatch();
}

void TQVMain::RepetitionTimerTimer()
{
    if (!ElementWindow())
        return;
    showStopWatch();
}

// ---- The alarm ----

void TQVMain::PlanTimerTimer()
{
    // The timer can fire while there is no element window; the plan is then left alone until a
    // later tick.
    if (ElementWindow())
        PlanningServices().RaiseAlarmIfDue();
}

void TQVMain::AlarmFlickerTimer()
{
    if (ElementWindow())
        PlanningServices().FlashAlarmDisplay();
}

void TQVMain::SetAlarmButtonClick()
{
    PlanningServices().ShiftAlarm();
}

void TQVMain::AlarmDisplayClick()
{
    TPlanningServices &plan = PlanningServices();
    const double alarm = plan.AlarmTime();
    // Times are in days, so the factor 1440 gives minutes: an alarm half an hour ahead offers 30,
    // and one already past offers 0. An alarm time below 1 counts as no alarm set, and 60 is
    // offered.
    double minutes = alarm >= 1 ? std::clamp((alarm - Now()) * 1440, 0.0, 999.0) : 60.0;
    if (GetValue(QStringLiteral("When should the next alarm be raised (in minutes)? \r\nCurrent time is ")
                     + FormatDateTime(QStringLiteral("hh:nn:ss"), Now()) + QStringLiteral("\r\n"),
                 minutes, 0, TMaxLimit(999), TMinLimit(0))) {
        // Zero is a valid answer and switches the alarm off instead of raising one at once. When
        // the dialog is cancelled, neither branch runs and the alarm stays as it was.
        if (minutes != 0)
            plan.SetAlarmIn(minutes);
        else
            plan.StopAlarm(false);
    }
    // Runs after a cancelled dialog too.
    StatisticsServices().UpdateTime(true);
}

void TQVMain::StopAlarmBtnClick()
{
    // Passes true where ResetAlarmButtonClick passes false; going by the two hints, this button
    // also hides the toolbar.
    PlanningServices().StopAlarm(true);
    SetAlarmButton->setText(QStringLiteral("Start"));
}

void TQVMain::ResetAlarmButtonClick()
{
    PlanningServices().StopAlarm(false);
}
