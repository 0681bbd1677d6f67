/*
 * Lays out the bottom bar, draws the day's progress and decides what the hint area shows. Hint
 * text goes through DisplayHint, which sets text, colour and hint time together; the clearing
 * message arrives in event and ends in DisplayHint with an empty string. The progress bar keeps no
 * figures of its own: each paint reads the open collection again, so a change of counts shows at
 * the next repaint. LastHintTime, StatusBarShown and ElementSummary are globals shared with other
 * code.
 */
#include "mainwindow/StatusBar.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/numeric/Queue.h"
#include "core/Services.h"
#include "core/text/WebAddress.h"
#include "core/WindowMessages.h"
#include "core/WindowPlacement.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/menu/MainHints.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/EventHold.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TDateTime LastHintTime = Now();
bool StatusBarShown = true;
QString ElementSummary;

namespace {

const QColor HintYellow(255, 255, 0);
const QColor HintWhite(255, 255, 255);

bool startsWithText(const QString &s, const QString &prefix)
{
    return s.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

// ---- The progress bar ----

TOutstandingBarParts OutstandingBarParts(int outstanding, int drill, int maximum, int width)
{
    // As doubles the counts keep their fractions in the divisions below; in integers 1 - 3 / 4
    // would give 1.
    const double o = std::max(outstanding, 0);
    const double d = std::max(drill, 0);
    const double t = std::max(maximum, 0);
    TOutstandingBarParts parts;
    // This branch also keeps the division by zero out. Both borders lie at the right end, so the
    // first box fills the bar and the text reads "100%".
    if (t == 0) {
        parts.Fraction = 1;
        parts.X1 = parts.X2 = width;
        parts.NoMaximum = true;
    } else {
        // More outstanding than the day's maximum is nothing done yet, not
        // a negative share.
        parts.Fraction = std::clamp(1 - (o + d) / t, 0.0, 1.0);
        // With O = 20, D = 10, T = 100 and a width of 120 the fraction is 0.7 and this start 0.8,
        // so X1 = 84 and X2 = 96: blue up to 84, red up to 96, white for the rest, with the text
        // "70%".
        const double outstandingStart = std::clamp(1 - o / t, 0.0, 1.0);
        parts.X1 = int(Round(width * parts.Fraction));
        parts.X2 = std::max(parts.X1, int(Round(width * outstandingStart)));
    }
    parts.Text = FormatFloat(QStringLiteral("0.#"), parts.Fraction * 100) + QLatin1Char('%');
    return parts;
}

TOutstandingBarBox::TOutstandingBarBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OutstandingBar"));
    setFixedWidth(120);
}

// On false the caller's parts are left untouched, so they must not be used then.
bool TOutstandingBarBox::CurrentParts(TOutstandingBarParts &parts) const
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return false;
    const int outstanding = db->OutstandingCount(true);
    // Without a drill queue its size counts as 0. The correction may bring the sum below zero,
    // which OutstandingBarParts takes as 0.
    const int drill = (db->Drill ? db->Drill->Size : 0) + db->dDrill;
    const int maximum = DayFigures.MaxOutstanding + db->dMaxOutstanding;
    parts = OutstandingBarParts(outstanding, drill, maximum, width());
    return true;
}

void TOutstandingBarBox::paintEvent(QPaintEvent *)
{
    try {
        TOutstandingBarParts parts;
        if (!CurrentParts(parts))
            return;
        QPainter painter(this);
        const int h = height();
        const int w = width();
        painter.setPen(Qt::black);
        // An empty span draws nothing, not even its outline. The pen's outline reaches one pixel
        // beyond the size given to drawRect, hence the - 1: the span 0 to 84 is drawn 83 wide and
        // ends on pixel 83, just before the next box.
        auto box = [&](int from, int to, const QColor &colour) {
            if (to <= from)
                return;
            painter.setBrush(colour);
            painter.drawRect(from, 0, to - from - 1, h - 1);
        };
        box(0, parts.X1, parts.NoMaximum ? palette().color(QPalette::Button) : QColor(Qt::blue));
        box(parts.X1, parts.X2, Qt::red);
        box(parts.X2, w, Qt::white);
        painter.setFont(font());
        const QFontMetrics metrics(font());
        const int x = (w - metrics.horizontalAdvance(parts.Text)) / 2;
        painter.setPen(Qt::black);
        // The black copy lies one pixel up and left of the cyan one and must be drawn first, so
        // that it shows only as an edge around the text.
        painter.drawText(x - 1, 1 + metrics.ascent(), parts.Text);
        painter.setPen(QColor(0, 255, 255));
        painter.drawText(x, 2 + metrics.ascent(), parts.Text);
    } catch (...) {
        // A bar that cannot be drawn stays as it is.
    }
}

// ---- The window ----

TStatBar::TStatBar(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("StatBar"));
    setWindowTitle(QStringLiteral("Status bar"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    StatusPanel = new QFrame(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setToolTip(QStringLiteral("Status bar"));
    StatusPanel->setFrameShape(QFrame::Panel);
    outer->addWidget(StatusPanel);
    auto *row = new QHBoxLayout(StatusPanel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);

    MemorizedLabel = new QLabel(StatusPanel);
    MemorizedLabel->setObjectName(QStringLiteral("MemorizedLabel"));
    MemorizedLabel->setToolTip(QStringLiteral("Number of memorized items and topics in the collection"));
    OutstandingLabel = new QLabel(StatusPanel);
    OutstandingLabel->setObjectName(QStringLiteral("OutstandingLabel"));
    OutstandingLabel->setToolTip(QStringLiteral("Outstanding items, topics and final drill items (if any) within the "
                                                "total outstanding at the beginning of the day"));
    OutstandingBar = new TOutstandingBarBox(StatusPanel);
    OutstandingBar->setToolTip(QStringLiteral("Proportion of outstanding items and items scheduled for final drill "
                                              "among all items scheduled for today"));
    Hinter = new QLabel(StatusPanel);
    Hinter->setObjectName(QStringLiteral("Hinter"));
    Hinter->setToolTip(QStringLiteral("Hint area for menus, statistics, parameters, buttons, etc."));
    // A label does not fill its background by default, so without this the yellow and white of
    // setHinterColour would not show.
    Hinter->setAutoFillBackground(true);
    // A plain label has no double-click signal; the filter lets the bar see the label's mouse
    // events in eventFilter.
    Hinter->installEventFilter(this);
    // Copies the tooltips, so it has to follow the lines that set them.
    for (QWidget *w : std::initializer_list<QWidget *>{StatusPanel, MemorizedLabel, OutstandingLabel, OutstandingBar,
                                                       Hinter})
        w->setStatusTip(w->toolTip());
    row->addWidget(MemorizedLabel);
    row->addWidget(OutstandingLabel);
    row->addWidget(OutstandingBar);
    row->addWidget(Hinter, 1);
    setHinterColour(false);
    // FormCreate passes the font on to OutstandingBar, so it can run only once that widget exists.
    FormCreate();
}

void TStatBar::FormCreate()
{
    setFont(MainFormFont());
    OutstandingBar->setFont(font());
}

void TStatBar::setHinterColour(bool yellow)
{
    QPalette p = Hinter->palette();
    p.setColor(QPalette::Window, yellow ? HintYellow : HintWhite);
    p.setColor(QPalette::WindowText, Qt::black);
    Hinter->setPalette(p);
}

void TStatBar::DisplayHint(const QString &HintStr)
{
    QString hint = HintStr;
    // Leaves before anything is touched: a hint already shown keeps its text, colour and time.
    if (startsWithText(hint, QStringLiteral("Waiting for about:blank...")))
        return;
    for (const QString &prefix : {QStringLiteral("Waiting for file:///"), QStringLiteral("Downloading from site: file:///")})
        if (startsWithText(hint, prefix))
            hint = QStringLiteral("Loading file: ") + hint.mid(prefix.size());
    if (hint == QLatin1String("Done"))
        hint.clear();
    hint = hint.trimmed();
    if (!hint.isEmpty()) {
        FHintShown = true;
        setHinterColour(true);
        Hinter->setText(hint);
        // Paints at once instead of waiting for the event loop, so a hint set during a long
        // operation is seen while it runs.
        Hinter->repaint();
        // Only a hint that is really shown renews the time; clearing the area leaves it as it was.
        LastHintTime = Now();
        return;
    }
    FHintShown = false;
    setHinterColour(false);
    Hinter->setText(QuorvalenLevel() < levMiddle ? QString() : ElementSummary);
}

void TStatBar::SetStatusBarVisible(bool Show)
{
    try {
        // The choice is stored apart from the visibility worked out next, so the Beginner level
        // hides the bar without overwriting what the user chose.
        StatusBarShown = Show;
        const bool visible = Show && QuorvalenLevel() != levBeginner;
        const int h = QFontMetrics(font()).height() + 13;
        // A width of 0 is taken to mean that the work area has not been measured yet.
        if (WorkAreaWidth == 0)
            MeasureWorkArea();
        // On a work area lower than the bar the top edge stays at 0 instead of going above the
        // screen.
        setGeometry(0, std::max(WorkAreaHeight - h, 0), WorkAreaWidth, h);
        setVisible(visible);
        if (layout())
            layout()->activate();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting the status bar"), &e);
    }
}

void TStatBar::HinterDblClick()
{
    TMainWindowServices &main = Services().MainWindow();
    main.ShowHints(!ProgramHintsOn());
}

void TStatBar::ClearHint()
{
    // During bulk work the whole clearing is skipped, so the hint and the download progress both
    // stay.
    if (BulkMode || BulkOperationRunning)
        return;
    DisplayHint(QString());
    ResetDownloadProgress();
    // DisplayHint repaints only when it shows a hint, so the cleared area is painted here.
    Hinter->repaint();
}

bool TStatBar::event(QEvent *event)
{
    // Other window messages, and events of other kinds, go on to QWidget.
    if (auto *message = dynamic_cast<TWindowMessage *>(event); message && message->Number() == WM_QV_CLEARHINT) {
        ClearHint();
        return true;
    }
    return QWidget::event(event);
}

bool TStatBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Hinter && event->type() == QEvent::MouseButtonDblClick) {
        HinterDblClick();
        // Returning true ends the event here, so the label does not handle the double click as
        // well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
