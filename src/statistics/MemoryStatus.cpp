/*
 * Turns an item's repetition history and its memory states into a picture of day-by-day
 * retrievability and stability, and shows it in a window. The history and the states run in
 * parallel, and the shorter of the two sets how many repetitions count. The time axis is computed
 * first, then one record per day, and the painter maps those days to pixel columns. The window
 * must have its element and history before it is shown, because its first show computes the states
 * that later paints read.
 */
#include "statistics/MemoryStatus.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/seams/MemoryServices.h"
#include "memory/model/MemoryCategories.h"
#include "memory/model/MemoryFormulas.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/graphs/GraphCanvas.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace {

const QColor Navy(0, 0, 128), Red(255, 0, 0), Aqua(0, 255, 255), Blue(0, 0, 255), Silver(192, 192, 192);

int roundPx(double x) { return PixelRound(x); }

QString repetitionDate(TDateTime date) { return FormatDateTime(QStringLiteral("mmm dd, yyyy"), date); }

} // namespace

// The days after the last repetition follow the last stability, but at most half the span and at
// most 365. The floor of 14 comes last, so a single repetition still gets a visible stretch. A
// span of 100 with stability 80 gives Future 50 and N 151; over 302 pixels ScaleX is 0.5 and
// DayCount 152.
TMemTimeAxis MemTimeAxis(TDateTime firstDate, TDateTime lastDate, double lastStability, int endX)
{
    TMemTimeAxis a;
    a.Span = lastDate - firstDate;
    a.Future = lastStability;
    a.Future = std::min(a.Future, a.Span / 2);
    a.Future = std::min(a.Future, 365.0);
    a.Future = std::max(a.Future, 14.0);
    // The cap bounds the number of day records built; repetitions beyond it do not appear.
    const double days = std::min(a.Span + a.Future, 60000.0);
    a.N = roundPx(days) + 1;
    // A width of zero counts as one pixel, which keeps the scale finite.
    a.ScaleX = double(a.N) / std::max(endX, 1);
    a.DayCount = roundPx(std::max(endX, 1) * a.ScaleX) + 1;
    return a;
}

// Days count from 1 and columns from 0: at 0.5 days per pixel day 3 starts at column 4, while at 4
// days per pixel days 1 to 4 share column 0.
int MemDayFirstColumn(int p, double scaleX) { return int(std::trunc((p - 1) / scaleX)); }

int MemDayColumns(double scaleX)
{
    // The extra column closes gaps left by truncating the first column. At scale 0.3 days 3 and 4
    // start at columns 6 and 10, and a width of 3 would leave column 9 empty. Where it overlaps,
    // the next day paints over it.
    const int w = roundPx(1 / scaleX);
    return w >= 1 ? w + 1 : 1;
}

// Walks days and repetitions in one pass: q is the day the next repetition is due and j the number
// already taken. Between repetitions the stability and colour stay those of the last one, and
// retrievability decays with the days since it.
QList<TMemStatusDay> MemoryStatusDays(const TRepHistory &history, const TDSRArray &states, const TMemTimeAxis &axis)
{
    QList<TMemStatusDay> days;
    const int n = int(std::min(history.size(), states.size()));
    if (n == 0)
        return days;
    auto repetitionDay = [&](int j) { return roundPx(history[j - 1].RepDate - history[0].RepDate) + 1; };
    double S = states[0].S, r = 0, rEnd = 0, tS = 0;
    int j = 0, q = 1, lastRepDay = 0;
    QColor color = Aqua;
    days.reserve(axis.DayCount);
    for (int p = 1; p <= axis.DayCount; ++p) {
        TMemStatusDay d;
        d.Day = p;
        ClampStability(S);
        // One repetition is taken per day, so one that shares its day with the previous one moves
        // to the next day: repetitions due on days 1, 5 and 5 appear on days 1, 5 and 6.
        if (p >= q) {
            r = 1;
            tS = 0;
            if (j < n) {
                ++j;
                d.Repetition = true;
                d.DateText = repetitionDate(history[j - 1].RepDate);
                // After the last repetition q lies beyond any day, so the remaining days just
                // decay.
                q = j < n ? repetitionDay(j + 1) : INT_MAX;
                S = states[j - 1].S;
                ClampStability(S);
                rEnd = S > 0 ? std::exp(-DecayConstant / S) : 0;
                const int grade = history[j - 1].Grade;
                color = IsPassingGrade(grade) ? Navy : IsFailingGrade(grade) ? Red : Aqua;
            }
            lastRepDay = p;
        } else {
            const int t = p - lastRepDay;
            if (S > 0) {
                r = std::exp(-DecayConstant * t / S);
                rEnd = std::exp(-DecayConstant * (t + 1) / S);
                // With stability 10, five days after a repetition this is 0.5; it reaches 1 when
                // the elapsed days equal the stability, which ends the progress bars in the
                // painter.
                tS = t / S;
            } else {
                r = rEnd = 0;
                tS = INFINITY;
            }
        }
        d.R = r;
        d.REnd = rEnd;
        d.TS = tS;
        d.S = S;
        d.J = j;
        d.RColor = color;
        days.append(d);
    }
    return days;
}

QList<TRepLabel> PaintMemoryStatus(QImage &canvas, const TRepHistory &history, const TDSRArray &states,
                                   int windowHeight)
{
    QList<TRepLabel> labels;
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), Qt::white);
    const int n = int(std::min(history.size(), states.size()));
    if (n == 0)
        return labels;
    const int EndX = canvas.width();
    const int EndY = canvas.height() / 3;
    const TMemTimeAxis axis = MemTimeAxis(history[0].RepDate, history[n - 1].RepDate, states[n - 1].S, EndX);
    // Declared outside the try so that the error message can tell how far painting got; both are 0
    // if it failed before the first day.
    int day = 0, rep = 0;
    try {
        QFont font = p.font();
        font.setFamily(QStringLiteral("Arial"));
        font.setPointSize(7);
        p.setFont(font);
        // The grid of retrievability.
        SetCanvasPen(p, Silver, 1);
        for (int i = 99; i >= 0; --i) {
            const double r = i / 100.0;
            // The tenth power spreads out the high values: with EndY 120, R=99% lies about 109
            // pixels above the base line and R=90% about 42. Lines for low values crowd together
            // at the base, so labels stop at 91%.
            const int y = EndY - roundPx(std::pow(r, 10) * EndY);
            p.drawLine(0, y, EndX, y);
            if (i >= 91)
                CanvasTextOut(p, 65, y - 5, QStringLiteral("R=") + FormatFloat(QStringLiteral("0.##"), r * 100) + u'%');
        }
        const int y90 = EndY - roundPx(std::pow(0.9, 10) * EndY);

        int lastDayPainted = -1, latestSX = -1, lastSBarY = 0;
        const int w = roundPx(1 / axis.ScaleX);
        // Each repetition moves the bars one step up within the lower half of the middle band.
        // With EndY 120 and three repetitions, barRow(1) is 225 and barRow(2) is 210.
        auto barRow = [&](int j) { return 2 * EndY - roundPx(EndY / 2.0 * j / (n + 1)); };
        for (const TMemStatusDay &d : MemoryStatusDays(history, states, axis)) {
            day = d.Day;
            rep = d.J;
            // A repetition must be painted even when an earlier day already used its column;
            // otherwise its label and vertical line would be skipped below.
            if (d.Repetition)
                lastDayPainted = -1;
            const int c0 = MemDayFirstColumn(d.Day, axis.ScaleX);
            const int columns = MemDayColumns(axis.ScaleX);
            // Several days in one column: the column is painted once.
            if (columns == 1 && c0 == lastDayPainted)
                continue;
            lastDayPainted = c0;
            for (int c = c0; c < c0 + columns; ++c) {
                // A day several columns wide slopes from its starting to its ending
                // retrievability, so that it meets the next day without a step.
                const double r = w < 1 ? d.R : d.R - (d.R - d.REnd) * (c - c0) / w;
                SetCanvasPen(p, d.RColor, 1);
                p.drawLine(c, EndY, c, EndY - roundPx(EndY * std::pow(r, 10)));
                if (d.TS < 1) {
                    SetCanvasPen(p, Navy, 1);
                    const int from = barRow(d.J), to = barRow(d.J + 1);
                    p.drawLine(c, from, c, to);
                    latestSX = c;
                    lastSBarY = to;
                } else if (latestSX > 0) {
                    // The first column at or past the stability joins the end of the bars to the
                    // 90% line. Clearing latestSX keeps this to one line per repetition; a
                    // repetition that comes earlier simply starts new bars without it.
                    SetCanvasPen(p, Red, 1);
                    p.drawLine(latestSX, lastSBarY, latestSX, y90);
                    latestSX = -1;
                }
                SetCanvasPen(p, Blue, 1);
                // Stability equal to DayCount fills the band: 10 days on an axis of 1000 reach a
                // third of it. Larger values are cut off at the top.
                const int height = d.S > 0 ? roundPx(EndY * std::min(1.0, std::log(d.S) / std::log(axis.DayCount))) : 0;
                p.drawLine(c, 3 * EndY, c, 3 * EndY - height);
            }
            if (d.Repetition) {
                TRepLabel label;
                label.Date = d.DateText;
                label.w = QFontMetrics(p.font(), p.device()).horizontalAdvance(label.Date);
                label.y = barRow(d.J);
                label.x = c0 + 3;
                // A label that would run past the right edge is moved left to end there.
                if (label.x + label.w > EndX)
                    label.x = EndX - label.w;
                labels.append(label);
                p.drawLine(c0, 0, c0, canvas.height());
            }
        }
        SetCanvasPen(p, Blue, 1);
        p.drawLine(0, y90, EndX, y90);
        CanvasTextOut(p, 5, y90 - 5, QStringLiteral("R=90%"));
        font.setPointSize(13);
        p.setFont(font);
        SetCanvasPen(p, Qt::black, 1);
        CanvasTextOut(p, roundPx(3.0 * EndX / 5), roundPx(4.0 * windowHeight / 5), QStringLiteral("ln(S)/ln(days)"));
        CanvasTextOut(p, roundPx(3.0 * EndX / 5), y90 + 2, QStringLiteral("retrievability"));
        // The label widths were measured at 7 points, so that size must be restored before the
        // boxes are drawn. They come last so that bars and lines do not cover them.
        font.setPointSize(7);
        p.setFont(font);
        p.setBrush(Aqua);
        for (const TRepLabel &l : labels) {
            CanvasRectangle(p, l.x - 3, l.y + 2, l.x + l.w + 3, l.y + 16);
            CanvasTextOut(p, l.x, l.y + 3, l.Date);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error painting memory status graph\r\nDay=%1\r\nRep=%2").arg(day).arg(rep), &e);
    }
    return labels;
}

// ---- TMemForm ----

TMemForm::TMemForm(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MemForm"));
    // The window frees itself on closing, so a pointer from ShowMemoryStatus must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 360);
    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->OnPaint = [this](QImage &canvas) { PaintBox1Paint(canvas); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PaintBox1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *close = PopupMenu1->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close1"));
    close->setShortcut(Qt::Key_Escape);
    close->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well lets Esc work without the menu being open.
    addAction(close);
    QObject::connect(close, &QAction::triggered, this, [this] { Close1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(this, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
}

// Show events can come again, for instance after hiding, so the flag limits the replay to the
// first one.
void TMemForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Reads TheElement and RepHist, which must be set before the first show. After a failure the
// window stays open and paints as many repetitions as have a state.
void TMemForm::FormShow()
{
    setWindowTitle(QStringLiteral("Memory status for ") + ElementDescription(TheElement));
    try {
        DSR.clear();
        MemoryServices().ComputeDSRHistory(RepHist, DSR);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing DSR model data"), &e);
    }
    PaintBox1->Invalidate();
}

void TMemForm::Close1Click() { close(); }

void TMemForm::PaintBox1Paint(QImage &canvas) { Labels = PaintMemoryStatus(canvas, RepHist, DSR, height()); }

// Element 0 is resolved first, so the checks see the real number; the database is tested before it
// is asked about the element. Each successful call makes another window.
TMemForm *ShowMemoryStatus(int element)
{
    try {
        TDatabase *db = Database();
        if (element == 0)
            element = Services().ElementWindow().TheElement();
        if (!db || !db->Opened() || element <= 0 || !db->IsItem(element)) {
            InfoMsg(QStringLiteral("Only graded items can have their memory variables determined"));
            return nullptr;
        }
        TRepHistory history;
        MemoryServices().GetRepetitionHistory(element, history);
        // Gaps are completed before the history is handed to the form, as the form computes its
        // states from this copy.
        MemoryServices().CompleteGapsInRepetitionHistory(history, false);
        auto *form = new TMemForm(Services().ElementWindow().DialogOwner());
        form->TheElement = element;
        form->RepHist = history;
        form->show();
        return form;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying changes to memory status"), &e);
        return nullptr;
    }
}
