// The program's hints: the application filter that carries status tips to
// the status line, times tooltips and catches F1, and the main window's hint
// calls.
#include "mainwindow/menu/MainHints.h"
#include "platform/EventReceiver.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "database/Database.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/StatusBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

namespace {

// Gates tooltips and DisplayAppHint. Status tip events and ShowStatusText don't consult it, so
// they still get through while hints are off.
bool gHintsOn = true;

// The application's style with the tooltip delays of the program.
class THintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the delay before a tooltip appears is replaced; other hints come from the base
        // style.
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void applyTooltipLook()
{
    // Null without an application object, or with one that has no widgets; there is then no
    // palette or style to set.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgb(HintColor));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
    // Skipped when the style is already a THintStyle, so proxies don't pile up. The proxy gets the
    // style's name, not its pointer, and so builds its own base, because setStyle may delete the
    // style it replaces.
    if (!dynamic_cast<THintStyle *>(QApplication::style()))
        QApplication::setStyle(new THintStyle(QApplication::style()->name()));
}

} // namespace

bool ProgramHintsOn()
{
    return gHintsOn;
}

// Changes the flag and hides a visible tooltip. The button and the balloon hint are handled by
// ShowHints.
void SetProgramHintsOn(bool on)
{
    gHintsOn = on;
    if (!on)
        QToolTip::hideText();
}

QString AppHintText(const QString &hint)
{
    QString text = hint;
    // A "\r\n" pair thus becomes one space: "Save\r\nfile" gives "Save file".
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

// The nearest non-zero value wins: a button without one inside a panel with 120 gives 120. A
// missing property reads as 0, as does a null widget.
int HelpContextOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context != 0)
            return context;
    }
    return 0;
}

TAppHintFilter::TAppHintFilter(QObject *parent) : QObject(parent)
{
    applyTooltipLook();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TAppHintFilter::~TAppHintFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Returning true stops the event here; false lets it go on to its receiver.
bool TAppHintFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        if (OnStatusTip)
            OnStatusTip(static_cast<QStatusTipEvent *>(event)->tip());
        break;
    case QEvent::ToolTip:
        if (!gHintsOn)
            return true;
        // A negative duration is Qt's default, so a time set by the widget itself is kept. The
        // event then goes on and the tooltip uses the new duration.
        if (auto *widget = ReceiverWidget(watched); widget && widget->toolTipDuration() < 0)
            widget->setToolTipDuration(HintHidePauseMs);
        break;
    case QEvent::KeyPress:
        // Without a handler or a receiving widget, F1 passes on as an ordinary key.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 && ReceiverWidget(watched) && OnHelp) {
            // Key presses go to the control that has the focus.
            OnHelp(HelpContextOf(ReceiverWidget(watched)));
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// ---- The main window's hints ----

TStatBar *TQVMain::StatBar() const
{
    // Null when there is no status bar, which the callers test for.
    return qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
}

bool TQVMain::HintsOn() const
{
    return ProgramHintsOn();
}

void TQVMain::DisplayHint(const QString &text)
{
    if (TStatBar *bar = StatBar())
        bar->DisplayHint(text);
}

void TQVMain::DisplayAppHint(const QString &hint)
{
    if (!ProgramHintsOn())
        return;
    const QString text = AppHintText(hint);
    if (!text.isEmpty())
        DisplayHint(text);
}

void TQVMain::ShowStatusText(const QString &text)
{
    // Messages are dropped during bulk work, so they don't flood the status line.
    if (!StatBar() || BulkMode || BulkOperationRunning || text == QLatin1String("Done"))
        return;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        DisplayHint(trimmed);
}

void TQVMain::SetElementSummary(const QString &summary)
{
    ElementSummary = summary;
}

void TQVMain::Idle()
{
    TStatBar *bar = StatBar();
    if (!bar)
        return;
    // 2.7 seconds.
    if (Now() - LastHintTime > 3.125e-5) {
        if (bar->HintShown())
            bar->DisplayHint(QString());
        LastHintTime = Now();
    }
}

void TQVMain::ShowHints(bool Value)
{
    // Stops repeated calls from creating the balloon twice. As the flag is set before the button,
    // a toggle that leads back here also ends at once.
    if (Value == ProgramHintsOn())
        return;
    SetProgramHintsOn(Value);
    if (!Value)
        ShowWaitHint(QString());
    if (HintsButton)
        HintsButton->setChecked(Value);
    TElementWindowServices &elementWindow = Services().ElementWindow();
    if (Value) {
        // A leftover balloon is reported and freed first, so that the new one doesn't join it.
        if (elementWindow.HasBalloonHint()) {
            InfoMsg(QStringLiteral("balloon hint is not nil"));
            elementWindow.FreeBalloonHint();
        }
        elementWindow.CreateBalloonHint(200);
    } else {
        elementWindow.HideBalloonHint();
        elementWindow.FreeBalloonHint();
    }
}
