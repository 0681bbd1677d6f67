/*
 * Draws three neighbouring days side by side, with the chosen day in the middle, and sets logged
 * sleep against the alertness model. Column c shows day theDay - 1 + c throughout. Free functions
 * do the arithmetic and paint on an image, while the dialog holds the day and the column size and
 * passes them in from its paint callbacks. The page is built in layers, later ones covering
 * earlier ones. Mouse moves write the read-out directly on the bottom strip's canvas.
 */
#include "sleep/window/SleepPropensity.h"

#include "core/WindowPlacement.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "platform/Rounding.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/window/SleepForm.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor Aqua(0, 255, 255);
const QColor Fuchsia(255, 0, 255);
const QColor Green(0, 128, 0);
const QColor RulerColour(240, 240, 240);

void pen(QPainter &p, const QColor &colour, int width)
{
    QPen pen(colour, width);
    // Qt's default square cap would lengthen a line by half its width at both ends.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
}

double hourOfMiddle(int day)
{
    // Walks back from the given day to the nearest one with a recorded middle: if days 5 and 4
    // have none, day 5 yields the hour of day 3. The result is -1 when none is found. There must
    // be at least one day of statistics, since the clamp needs an upper bound of 1 or more.
    const int days = static_cast<int>(SleepStatistics.size());
    for (int d = std::clamp(day, 1, days); d >= 1; --d) {
        const TDateTime middle = DayStatistics(d)._Middle;
        if (middle >= 0)
            return HourOfDay(middle);
    }
    return -1;
}

} // namespace

int PropensityHourToX(int column, double hour, int dayW)
{
    NormalizeHour(hour);
    // Hour 18 of column 1 with columns 200 pixels wide gives 200 + 150 = 350.
    return column * dayW + static_cast<int>(Round(hour / 24 * dayW));
}

int PropensityValueToY(double value, int dayH)
{
    // The y axis points down, so the value is inverted: 0.25 on a height of 200 gives 150. Values
    // outside 0..1 are not clamped and land off the page.
    return static_cast<int>(Round((1 - value) * dayH));
}

QColor PropensityBlockColour(const TMemSleepBlock &block)
{
    // The test for both flags has to come first, since either of the single tests below would also
    // match such a block.
    if (!block.NaturalWake && !block.NaturalToBed)
        return Qt::red;
    if (!block.NaturalWake)
        return Fuchsia;
    if (!block.NaturalToBed)
        return Qt::black;
    return Qt::blue;
}

std::vector<bool> PredictedSleepBand(int theDay, int dayW, int width)
{
    // Both ends of 0..width are included, hence the extra entry. A negative width gives a single
    // false entry and the loop doesn't run.
    std::vector<bool> band(static_cast<size_t>(std::max(width, 0)) + 1, false);
    bool asleep = SleepLog && SleepLog->TimeInBlocks(SleepDayToDate(theDay - 1));
    for (int i = 0; i <= width; ++i) {
        // Pixels are turned into a day and an hour: with theDay 5 and columns of 200, pixel 250
        // gives t = 5.25, which is day 5 at 6:00.
        const double t = theDay - 1 + static_cast<double>(i) / dayW;
        const double whole = std::floor(t);
        const double p = SleepPropensity(static_cast<int>(whole), (t - whole) * 24);
        // Between the two thresholds the previous state is kept, so the band doesn't flicker.
        // Starting awake, the values 0.6, 0.75, 0.6, 0.5 give awake, asleep, asleep, awake.
        if (p < 0.55)
            asleep = false;
        else if (!asleep && p > 0.72)
            asleep = true;
        band[static_cast<size_t>(i)] = asleep;
    }
    return band;
}

double PropensityMiddleHour(int day)
{
    const double hour = hourOfMiddle(day);
    // Day 1 is compared with itself, because hourOfMiddle raises day 0 to 1, so its jump is zero.
    // A middle at 12 after one at 3 is a jump of 9 hours and gives -1; one at 10 is kept.
    const double previous = hourOfMiddle(std::clamp(day, 1, static_cast<int>(SleepStatistics.size())) - 1);
    if (hour < 0 || (previous >= 0 && std::fabs(hour - previous) > 8))
        return -1;
    return hour;
}

QString PropensityReadout(int theDay, int x, int dayW)
{
    // With columns of 200 pixels, x = 250 is column 1 at fraction 0.25, shown as 06:00. Both x and
    // dayW must not be negative, and dayW must not be zero.
    const int column = x / dayW;
    const double fraction = static_cast<double>(x % dayW) / dayW;
    const double p = SleepPropensity(theDay + column - 1, fraction * 24);
    return FormatDateTime(QStringLiteral("hh:nn"), fraction) + QStringLiteral(" Alertness=") +
           FormatFloat(QStringLiteral("0"), (1 - p) * 100) + QStringLiteral("%");
}

void PaintPropensityPage(QImage &canvas, int theDay, int dayW, int dayH)
{
    canvas.fill(Qt::white);
    if (SleepStatistics.empty())
        return;
    // Previouspage1Click can take the day below 1; the page is then drawn as for day 1.
    theDay = std::max(theDay, 1);
    const int width = canvas.width();
    QPainter p(&canvas);
    // Blocks, each day at its column's offset.
    const int lastDay = SleepLog ? SleepLog->Size() : 0;
    // Starts one day before the first column, because a block begun that evening can run past
    // midnight into it. That day's offset is -dayW.
    for (int d = theDay - 2; d <= theDay + 1; ++d) {
        if (d < 1 || d > lastDay)
            continue;
        const int offset = (d - theDay + 1) * dayW;
        for (int r = 1; r <= SleepLog->BlockCount(d); ++r) {
            const TMemSleepBlock &b = SleepLog->Block(d, r);
            const int x0 = offset + PropensityHourToX(0, HourOfDay(b.SleepStart), dayW);
            int x1 = offset + PropensityHourToX(0, HourOfDay(b.SleepEnd), dayW);
            // The end lies after midnight: with columns of 240, sleep from 23 to 7 gives 230 and
            // 70, and the end moves to 310.
            if (x1 < x0)
                x1 += dayW;
            pen(p, Qt::black, 1);
            p.setBrush(PropensityBlockColour(b));
            p.drawRect(QRect(QPoint(x0, 0), QPoint(x1, dayH - 1)));
            pen(p, Qt::white, 1);
            p.setBrush(Qt::white);
            // Clears everything to the right of the block, so blocks must be drawn from left to
            // right; one drawn out of order would wipe out those after it.
            p.drawRect(QRect(QPoint(x1 + 1, 0), QPoint(width, dayH)));
        }
    }
    // The predicted band.
    const std::vector<bool> band = PredictedSleepBand(theDay, dayW, width);
    pen(p, Aqua, 1);
    // For a page 200 pixels high the band runs from y = 120 to 140.
    const int bandTop = static_cast<int>(Round(BandTop * dayH)), bandBottom = static_cast<int>(Round(BandBottom * dayH));
    for (int i = 0; i <= width; ++i)
        if (band[static_cast<size_t>(i)])
            p.drawLine(i, bandTop, i, bandBottom);
    // Sleep middles.
    pen(p, Qt::yellow, 4);
    for (int c = 0; c < 3; ++c) {
        const double hour = PropensityMiddleHour(theDay - 1 + c);
        if (hour >= 0) {
            const int x = PropensityHourToX(c, hour, dayW);
            p.drawLine(x, 0, x, dayH);
        }
    }
    // Day separators and dates.
    pen(p, Fuchsia, 4);
    for (int c = 0; c <= 3; ++c)
        p.drawLine(c * dayW, 0, c * dayW, dayH);
    // Gives the dates a white ground so that they stay legible over blocks and lines.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    pen(p, Qt::black, 1);
    for (int c = 0; c < 3; ++c)
        p.drawText(QPoint(c * dayW + 5, dayH - 18 + p.fontMetrics().ascent()),
                   FormatDateTime(QStringLiteral("mmm dd, yyyy"), SleepDayToDate(theDay - 1 + c)));
    p.setBackgroundMode(Qt::TransparentMode);
    // The model's curves.
    const struct {
        QColor colour;
        int width;
    } styles[] = {{Aqua, 3}, {Green, 3}, {Qt::red, 10}};
    // The styles are picked by enumerator value, so their order must follow TPropensityCurve.
    // Alertness comes last and lies on top.
    for (int k = 0; k < 3; ++k) {
        pen(p, styles[k].colour, styles[k].width);
        p.drawPolyline(PropensityCurve(static_cast<TPropensityCurve>(k), theDay, dayW, dayH));
    }
}

QPolygon PropensityCurve(TPropensityCurve curve, int theDay, int dayW, int dayH)
{
    const auto value = [curve](int d, double h) {
        switch (curve) {
        case pcCircadian:
            return CircadianPropensity(d, h) + SiestaPropensity(d, h);
        case pcHomeostatic:
            return HomeostaticLevel(d, h);
        default:
            return 1 - SleepPropensity(d, h);
        }
    };
    QPolygon line;
    // Each column adds 241 points, from hour 0 to 24 inclusive, and the columns join into one line
    // of 723 points.
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j <= 240; ++j) {
            const double h = j / 10.0;
            line << QPoint(PropensityHourToX(c, h, dayW), PropensityValueToY(value(theDay - 1 + c, h), dayH));
        }
    return line;
}

void PaintPropensityReadout(QImage &canvas, int theDay, int x, int dayW)
{
    QPainter p(&canvas);
    const int half = canvas.height() / 2;
    pen(p, Qt::black, 1);
    p.setBrush(RulerColour);
    // Repainting the whole upper half removes the previous text and marker line. The width is
    // reduced by 1 because a one-pixel outline reaches one pixel beyond the rectangle.
    p.drawRect(QRect(0, 0, canvas.width() - 1, half));
    p.drawLine(x, 0, x, half);
    p.drawText(QPoint(x + 5, 1 + p.fontMetrics().ascent()), PropensityReadout(theDay, x, dayW));
}

void PaintPropensityRuler(QImage &canvas, int theDay, int dayW)
{
    canvas.fill(RulerColour);
    // This call opens and closes its own painter, so it has to come before the one below: an image
    // takes only one active painter at a time.
    PaintPropensityReadout(canvas, theDay, 0, dayW);
    QPainter p(&canvas);
    p.setBrush(Qt::NoBrush);
    const int half = canvas.height() / 2;
    QFont small = p.font();
    small.setPointSize(7);
    p.setFont(small);
    for (int i = 0; i <= 3; ++i) {
        pen(p, Fuchsia, 4);
        p.drawLine(i * dayW, half, i * dayW, canvas.height());
        // The fourth pass, i = 3, draws only the closing separator and no hours.
        for (int j = 1; j <= 23 && i < 3; ++j) {
            const int x = i * dayW + static_cast<int>(Round(static_cast<double>(dayW) / 24 * j));
            pen(p, Qt::blue, 1);
            p.drawLine(x, half, x, half + 5);
            p.drawText(QPoint(x - 5, half + 4 + p.fontMetrics().ascent()), QString::number(j));
        }
    }
}

// ---- The window ----

TSleepGraph::TSleepGraph(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SleepGraph"));
    setWindowTitle(QStringLiteral("Sleep propensity"));
    UseMainWindowFont(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PaintBox1 = named(new TPaintBox(this), "PaintBox1");
    PaintBox1->setMouseTracking(true);
    PaintBox1->installEventFilter(this);
    PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    BottomPaintBox = named(new TPaintBox(this), "BottomPaintBox");
    // Room for two lines of text: the read-out above and the hour numbers below.
    BottomPaintBox->setFixedHeight(2 * fontMetrics().height() + 8);
    layout->addWidget(PaintBox1, 1);
    layout->addWidget(BottomPaintBox);
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    const auto item = [this](const char *name, const QString &caption, void (TSleepGraph::*handler)()) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item("Nextpage1", QStringLiteral("Next day"), &TSleepGraph::Nextpage1Click);
    item("Previouspage1", QStringLiteral("Previous day"), &TSleepGraph::Previouspage1Click);
    QAction *close = PopupMenu1->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("MIClose"));
    connect(close, &QAction::triggered, this, &QDialog::accept);
    connect(PaintBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(PaintBox1->mapToGlobal(at)); });
    // The callbacks read the day and sizes at paint time, so a handler only has to change a member
    // and invalidate the boxes.
    PaintBox1->OnPaint = [this](QImage &canvas) { PaintPropensityPage(canvas, TheDay, DayW, DayH); };
    BottomPaintBox->OnPaint = [this](QImage &canvas) { PaintPropensityRuler(canvas, TheDay, DayW); };
    resize(3 * DayW, 300);
}

void TSleepGraph::PlaceOver(TSleepForm &form)
{
    // The boxes need their real geometry before the border can be measured from the difference in
    // widths.
    layout()->activate();
    const int border = (width() - PaintBox1->width()) / 2;
    DayW = form.Chart.L.GraphW;
    // The anchor is the top left corner of the day's row on the timeline. A column is made as wide
    // as that row, and the window starts one column further left, so the middle column stands
    // exactly over the row and the window's bottom touches it.
    const QPoint anchor = form.PaintBox()->mapToGlobal(QPoint(20, DayCor(form.Chart.L, TheDay)));
    const int w = 3 * DayW + 2 * border;
    int h = height();
    int top = anchor.y() - h;
    const int left = anchor.x() - DayW - border;
    if (top < 0) {
        // With too little room above the row the window shrinks to fit: an anchor at y = 150 gives
        // height 150 and top 0. Height never goes below 80, so an anchor at 50 puts the top at
        // -30.
        h = std::max(80, anchor.y());
        top = anchor.y() - h;
    }
    setGeometry(left, top, w, h);
    layout()->activate();
    // Qt holds back the resize event of a hidden window until it is shown, so the height is read
    // here as well.
    DayH = PaintBox1->height();
}

void TSleepGraph::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the height follows a resize; the column width stays as PlaceOver set it.
    DayH = PaintBox1->height();
}

void TSleepGraph::Nextpage1Click()
{
    // There is no upper limit; days beyond the log simply have no blocks to draw.
    ++TheDay;
    PaintBox1->Invalidate();
    BottomPaintBox->Invalidate();
}

void TSleepGraph::Previouspage1Click()
{
    --TheDay;
    PaintBox1->Invalidate();
    BottomPaintBox->Invalidate();
}

void TSleepGraph::PaintBox1MouseMove(int x)
{
    // A drag can leave the box on the left and report a negative x, which would break the column
    // and remainder arithmetic.
    PaintPropensityReadout(BottomPaintBox->Canvas(), TheDay, std::max(x, 0), DayW);
    BottomPaintBox->update();
}

bool TSleepGraph::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1 && event->type() == QEvent::MouseMove)
        PaintBox1MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint().x());
    return QDialog::eventFilter(watched, event);
}

void ShowSleepPropensityWindow(TSleepForm &form, int day)
{
    TSleepGraph graph(&form);
    // The day must be set before PlaceOver, which uses it to find the row.
    graph.TheDay = day;
    graph.PlaceOver(form);
    ShowModal(&graph);
}
