/*
 * Shows a text in a small tip window after a delay and can stand in for the tool tips of chosen
 * windows. A request stores text and place, then either shows at once or starts a one-shot timer
 * that ends in the same showing step. Once ServeWindows has run, a filter on the application turns
 * tool tip requests into such requests and hides the hint on leaving, clicks, keys and wheel
 * turns.
 */
#include "platform/widgets/BalloonHint.h"

#include "platform/EventReceiver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

TBalloonHint::TBalloonHint(int showDelayMs, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FLabel(new QLabel(this)),
      FTimer(new QTimer(this)), FDelay(std::max(0, showDelayMs))
{
    setObjectName(QStringLiteral("BalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    FLabel->setObjectName(QStringLiteral("BalloonText"));
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(FLabel);
    setStyleSheet(QStringLiteral("TBalloonHint { border: 1px solid palette(shadow); }"));
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TBalloonHint::showNow);
}

void TBalloonHint::ShowHint(const QString &text, const QPoint &globalPos)
{
    if (text.isEmpty()) {
        HideHint();
        return;
    }
    FLabel->setText(text);
    FPos = globalPos;
    // A balloon already on screen changes at once, without a second delay. Otherwise starting the
    // timer restarts a running one, so only the last of several quick requests shows.
    if (FDelay == 0 || isVisible())
        showNow();
    else
        FTimer->start(FDelay);
}

void TBalloonHint::HideHint()
{
    // Without this a waiting hint would still come up after the hide.
    FTimer->stop();
    hide();
}

bool TBalloonHint::Shown() const
{
    return isVisible() || FTimer->isActive();
}

QString TBalloonHint::Text() const
{
    return FLabel->text();
}

void TBalloonHint::ServeWindows(std::function<bool(const QWidget *window)> served)
{
    FServed = std::move(served);
    // Removed by Qt when the balloon is freed.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool TBalloonHint::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the program passes here: the receiver is looked at only
    // for the events the balloon answers, and only as its meta-object tells.
    switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Hide:
        break;
    default:
        return false;
    }
    QWidget *widget = ReceiverWidget(watched);
    if (!FServed || !widget || widget == this || !FServed(widget->window()))
        return false;
    switch (event->type()) {
    case QEvent::ToolTip:
        // A control without a hint passes the request on to its parent.
        if (widget->toolTip().isEmpty())
            return false;
        ShowHint(widget->toolTip(), static_cast<QHelpEvent *>(event)->globalPos() + QPoint(0, HintBelowMouse));
        return true;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Hide:
        // The event is passed on afterwards, so the control still gets its click or key.
        HideHint();
        break;
    default:
        break;
    }
    return false;
}

void TBalloonHint::showNow()
{
    // Sized to the new text first, since the clamping below needs the final width and height.
    adjustSize();
    QPoint pos = FPos;
    // Kept on the screen that holds the point.
    if (QScreen *screen = QGuiApplication::screenAt(FPos)) {
        const QRect area = screen->availableGeometry();
        // On a screen from 0 to 1919 a balloon 200 wide asked for at 1800 goes to 1719. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp does not
        // allow; a balloon wider than the screen starts at its left edge.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width())));
        pos.setY(std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(pos);
    show();
    raise();
}
