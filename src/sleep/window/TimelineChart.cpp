/*
 * Lays out and paints the sleep timeline, a grid with one row per day and 24 hours across, and
 * supplies its texts, block selection and CSV export. Layout stores the geometry that drawing and
 * hit-testing share, so it must run again after a change of size or density and before the next
 * Paint. Rows are painted from the top down because the marker lines join each row to the last
 * point kept from the row before. Selecting a block repaints just that block and its info panel.
 */
#include "sleep/window/TimelineChart.h"

#include "core/Messages.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "sleep/SleepMeasures.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

// The statistic shown in the right-hand column. DayStatisticText sets it back to learning time
// when no statistics can be had.
int StatisticKind = skLearningTime;
bool DenseView = false;
// Here -1 stands for no limit; the captions then read as the first or the last day.
int DisplayFrom = -1;
int DisplayTo = -1;

namespace {

// BlockColours also compares against the learning and selection colours to decide whether a block
// gets shaded ends, so changing a colour to equal another would alter that choice.
const QColor LearningColour(255, 0, 0);
const QColor SleepColour(0, 0, 255);
const QColor SelectionColour(255, 255, 0);
const QColor ForcedWakeColour(255, 0, 255);
const QColor DelayedRetireColour(0, 0, 0);

// Joins the lines of BlockInfoText, and ShowBlockInfo splits on the same string.
const QString CRLF = QStringLiteral("\r\n");

QString dayDate(const QString &format, int day)
{
    return FormatDateTime(format, SleepDayToDate(day));
}

// Today's optimum retiring and waking hours unwrapped into one span.
bool optimumSpan(int day, double &retire, double &wake)
{
    OptimumSleepHours(day, retire, wake);
    // OptimumSleepHours marks an unknown hour with -1; without both hours there is no span.
    if (retire == -1 || wake == -1)
        return false;
    UnwrapHourPair(retire, wake);
    // Makes wake - retire usable as a length: retire 23 and wake 7 become 23 and 31, a span of 8
    // hours.
    if (wake < retire)
        wake += 24;
    return true;
}

} // namespace

// ---- Geometry ----

void ComputeTimelineLayout(TTimelineLayout &L, int boxWidth, int boxHeight, int sampleWidth, int fontHeight,
                           bool dense)
{
    L.FontHeight = fontHeight;
    // Keeps 20 pixels free to the left of the grid and leaves room for the sample text on the
    // right. The minimum of 200 can make the chart wider than a narrow box.
    L.GraphW = std::max(boxWidth - sampleWidth - 40, 200);
    L.GraphH = std::max(boxHeight - 2 * L.TopMargin, 100);
    if (dense) {
        L.DayHeight = DenseDayHeight;
        L.DaysInGraph = std::max(L.GraphH / L.DayHeight, 1);
    } else {
        // With a font height of 16 a row needs 21 pixels. A grid of 500 then holds 23 rows of 21
        // pixels, and its height is trimmed to 483.
        const int row = std::max(fontHeight + 5, 1);
        L.DaysInGraph = std::max(L.GraphH / row, 1);
        L.DayHeight = L.GraphH / L.DaysInGraph;
        // The grid holds its rows exactly (rows stretched to fill the height
        // would otherwise run past the grid's bottom line).
        L.GraphH = L.DayHeight * L.DaysInGraph;
    }
}

int DayCor(const TTimelineLayout &L, int day)
{
    // Returns the top edge of the row. Days above TopDay give a y above the grid, possibly
    // negative.
    return (day - L.TopDay) * L.DayHeight + L.TopMargin;
}

int DayAtY(const TTimelineLayout &L, int y)
{
    // The inverse of DayCor. With rows of 21 pixels, offsets 0 and 20 give 0.501 and 1.453, both
    // rounded to 1 and so TopDay; offset 21 gives 1.501, rounded to 2, the next day. Using 0.501
    // instead of 0.5 keeps a row's top edge off the exact tie.
    return L.TopDay - 1 + static_cast<int>(Round(static_cast<double>(y - L.TopMargin) / L.DayHeight + 0.501));
}

int TimelineHourToX(const TTimelineLayout &L, double hour)
{
    NormalizeHour(hour);
    // Hour 6 on a grid 720 pixels wide gives 180 + 20 = 200.
    return static_cast<int>(Round(hour / 24 * L.GraphW)) + 20;
}

double TimelineXToHour(const TTimelineLayout &L, int x)
{
    // The reverse of TimelineHourToX, but without wrapping: an x left of the grid gives a negative
    // hour, so callers that need a valid one should check InTimelineArea first.
    return static_cast<double>(x - 20) / L.GraphW * 24;
}

bool InTimelineArea(const TTimelineLayout &L, int x, int y)
{
    return x >= 20 && x <= L.GraphW + 20 && y >= L.TopMargin && y <= L.TopMargin + L.GraphH;
}

// ---- Texts ----

QString StatisticName(int kind)
{
    switch (kind) {
    case skLearningTime: return QStringLiteral("Learning time");
    case skSleepTime: return QStringLiteral("Total sleep (24h)");
    case skNightSleep: return QStringLiteral("Night sleep");
    case skNapTime: return QStringLiteral("Napping");
    case skPhaseShift: return QStringLiteral("Phase shift");
    case skREMCoefficient: return QStringLiteral("REM Coefficient");
    default: return QStringLiteral("?");
    }
}

int NextStatisticKind(int kind)
{
    // Stepping past skPhaseShift returns to skLearningTime, as does a value outside that range.
    // The kinds in between must have consecutive values.
    return kind >= skLearningTime && kind < skPhaseShift ? kind + 1 : skLearningTime;
}

int PreviousStatisticKind(int kind)
{
    return kind > skLearningTime && kind <= skPhaseShift ? kind - 1 : skPhaseShift;
}

QString DayStatisticText(int day, int kind)
{
    // Statistics are computed on the first request that needs them. If there are still none, both
    // the local kind and the global one fall back to learning time, which lets the cases below
    // rely on at least one day being present.
    if (SleepStatistics.empty() && kind != skLearningTime)
        ComputeSleepStatistics(false);
    if (SleepStatistics.empty())
        kind = StatisticKind = skLearningTime;
    QString value;
    const int last = static_cast<int>(SleepStatistics.size());
    switch (kind) {
    case skLearningTime:
        value = FormatFloat(QStringLiteral("0.# min."), ActivityTimeline ? ActivityTimeline->GetUseTime(day) : 0);
        break;
    case skSleepTime: {
        // The second figure, in brackets, is the trailing total. Days without statistics show
        // zeros.
        const bool held = HasStatistics(day);
        value = FormatFloat(QStringLiteral("0.# h"), held ? DayStatistics(day).SleepIn24Hours : 0) + QStringLiteral(" (")
                + FormatFloat(QStringLiteral("0.# h"), held ? DayStatistics(day).TrailingTotalSleep : 0)
                + QLatin1Char(')');
        break;
    }
    case skNightSleep:
    case skNapTime: {
        double night = 0, naps = 0;
        SleepLengthData(day, night, naps);
        value = FormatFloat(QStringLiteral("0.# h"), kind == skNightSleep ? night : naps);
        break;
    }
    case skPhaseShift: {
        // A day without statistics shows the values of the last day that has them. Shifts are held
        // in hours, so 0.5 is shown as 30 minutes.
        const TDataR &r = DayStatistics(HasStatistics(day) ? day : last);
        value = FormatFloat(QStringLiteral("0.#"), r._Shift * 60) + QStringLiteral(" min (")
                + FormatFloat(QStringLiteral("0.#"), r._TrailingShift * 60) + QStringLiteral(" min)");
        break;
    }
    case skREMCoefficient: {
        double rem = 0;
        if (HasStatistics(day)) {
            // The coefficient uses the sleep middle of the day before; where that day has no
            // statistics, the day's own middle takes its place.
            const int previous = HasStatistics(day - 1) ? day - 1 : day;
            const TDataR &r = DayStatistics(day);
            rem = RemCoefficient(HourOfDay(r._Retire), HourOfDay(r._Wake), HourOfDay(DayStatistics(previous)._Middle))
                  * 60;
        }
        value = FormatFloat(QStringLiteral("0.#"), rem);
        break;
    }
    default: break;
    }
    return QString::number(day) + QStringLiteral(". ") + dayDate(QStringLiteral("mmm dd, yyyy, ddd"), day)
           + QStringLiteral(": ") + value;
}

QString BlockInfoText(int day, int record, bool blockInfo)
{
    // A missing log or an invalid block gives an empty text, which ShowBlockInfo draws as an empty
    // panel.
    if (!SleepLog || SleepLog->WrongBlock(day, record))
        return QString();
    const TMemSleepBlock &b = SleepLog->Block(day, record);
    // Days are numbered from the start of the log: with DayOne at 10, day 12 is shown as 3.
    QString s = QStringLiteral("BLOCK DATA") + CRLF + QStringLiteral("Day=") + QString::number(day - SleepLog->DayOne + 1)
                + CRLF + QStringLiteral("Date=") + SleepDayText(day) + CRLF + QStringLiteral("Block=[")
                + FormatHoursClock(HourOfDay(b.SleepStart)) + QStringLiteral(" - ") + FormatHoursClock(HourOfDay(b.SleepEnd))
                + QLatin1Char(']') + CRLF + QStringLiteral("Length=") + FormatHoursClock(BlockHours(b)) + CRLF;
    double r1 = 0, w1 = 0, r2 = 0, w2 = 0;
    // The comparison needs the optimum hours of both today and tomorrow; if either is unknown,
    // this whole part is left out.
    if (!SleepStatistics.empty() && optimumSpan(day, r1, w1) && optimumSpan(day + 1, r2, w2)) {
        if (blockInfo)
            s += CRLF + QStringLiteral("OPTIMUM HOURS") + CRLF + QStringLiteral("Today=[") + FormatHoursClock(r1)
                 + QStringLiteral(" - ") + FormatHoursClock(w1) + QLatin1Char(']') + CRLF + QStringLiteral("Tomorrow=[")
                 + FormatHoursClock(r2) + QStringLiteral(" - ") + FormatHoursClock(w2) + QLatin1Char(']');
        if (blockInfo)
            s += CRLF + QStringLiteral("Sleep length=") + FormatHoursClock(w1 - r1);
        // The tolerance of 1/720 hour is 5 seconds, so tiny differences in the arithmetic don't
        // appear as a change in length.
        if (std::abs((w1 - r1) - (w2 - r2)) > 1.0 / 720)
            s += QStringLiteral(" -> ") + FormatHoursClock(w2 - r2);
    }
    if (HasStatistics(day))
        s += CRLF + QStringLiteral("Shift=") + FormatHoursClock(DayStatistics(day)._Shift);
    return s;
}

bool TrailJoins(int lastX, int x, int graphW)
{
    // Zero means there is no previous point; real positions start at 20. A step of half the width
    // or more means that the hour passed midnight: on a grid of 720, going from 700 to 40 is 660
    // pixels, so no line is drawn across the chart.
    return lastX != 0 && std::abs(x - lastX) < graphW / 2.0;
}

void BlockColours(const TMemSleepBlock &block, QColor colour, QColor &startColour, QColor &endColour)
{
    startColour = endColour = colour;
    // Learning blocks and the selection stay in one colour; only sleep blocks show how they began
    // and ended.
    if (colour == LearningColour || colour == SelectionColour)
        return;
    // A forced awakening colours the end of the block and a delayed retirement its start, so a
    // block with both runs from black to fuchsia.
    if (block.NaturalWake == 0)
        endColour = ForcedWakeColour;
    if (block.NaturalToBed == 0)
        startColour = DelayedRetireColour;
}

QString DisplayFromCaption(int day)
{
    return day == -1 ? QStringLiteral("From the first day")
                     : QStringLiteral("From: ") + dayDate(QStringLiteral("mmm d, yyyy"), day);
}

QString DisplayToCaption(int day)
{
    return day == -1 ? QStringLiteral("To the last day")
                     : QStringLiteral("To: ") + dayDate(QStringLiteral("mmm d, yyyy"), day);
}

// ---- Edits and navigation ----

namespace {

void firstBlock(const TSleepClass &log, int &day, int &record)
{
    // Records count from 1, so asking for the block after record 0 includes the first one of that
    // day.
    log.GetNextBlock(true, std::max(log.DayOne, 1), 0, day, record);
}

void lastBlock(const TSleepClass &log, int &day, int &record)
{
    day = log.Size();
    record = log.BlockCount(day);
    // The last day may hold no blocks; the search then goes back to an earlier day.
    if (record == 0)
        log.GetNextBlock(false, day, 0, day, record);
}

} // namespace

void StepSelection(const TSleepClass &log, bool fwd, int day, int record, int &nextDay, int &nextRecord)
{
    nextDay = nextRecord = 0;
    if (log.Size() == 0)
        return;
    // With nothing selected, stepping forward starts at the last block and stepping back at the
    // first.
    if (day == 0) {
        if (fwd)
            lastBlock(log, nextDay, nextRecord);
        else
            firstBlock(log, nextDay, nextRecord);
        return;
    }
    log.GetNextBlock(fwd, day, record, nextDay, nextRecord);
    // Past either end the selection wraps round to the other end.
    if (nextDay == 0 || nextRecord == 0) {
        if (fwd)
            firstBlock(log, nextDay, nextRecord);
        else
            lastBlock(log, nextDay, nextRecord);
    }
    // Day and record are both zero when nothing was found, so a caller can test either.
    if (nextRecord == 0)
        nextDay = 0;
}

bool AddClickedBlock(TSleepClass &log, TDateTime t0, TDateTime t1, int &day)
{
    day = 0;
    // The two clicks may come in either order.
    const TDateTime start = std::min(t0, t1);
    const TDateTime end = std::max(t0, t1);
    // Refuses an empty span, one that touches logged blocks and one longer than 23 hours. The
    // times are in days, hence the division by 24.
    if (t0 == t1 || log.BlocksInTime(start, end) || end - start > 23.0 / 24)
        return false;
    // A block belongs to the day on which it starts, even if it ends after midnight. From here on
    // day is set even if AddBlock then refuses, so callers must go by the return value.
    day = DateToSleepDay(start);
    if (!log.AddBlock(day, start, end))
        return false;
    // Days count from 1 but Data from 0. Sorting can change the record numbers within the day, so
    // a number kept from before may refer to another block.
    SortBlocks(log.Data[static_cast<size_t>(day - 1)]);
    return true;
}

int FirstTimelineDay()
{
    int first = 0;
    for (const TSleepClass *t : {SleepLog.get(), ActivityTimeline.get()})
        if (t && t->DayOne != 0)
            first = first == 0 ? t->DayOne : std::min(first, t->DayOne);
    return first;
}

int LastTimelineDay()
{
    int last = 0;
    for (const TSleepClass *t : {SleepLog.get(), ActivityTimeline.get()})
        if (t)
            last = std::max(last, t->Size());
    return last;
}

// ---- Export ----

void WriteSleepLengthFile(const QString &fileName, int today)
{
    QByteArray out = "Day #,Date,Day,Night sleep,Naps,Sleep length\r\n";
    if (SleepLog) {
        // Rows stop at the last day with statistics, so without any the file holds just its header
        // line.
        const int last = std::min(today, static_cast<int>(SleepStatistics.size()));
        for (int d = std::max(SleepLog->DayOne, 1); d <= last; ++d) {
            // Declared inside the loop so that each day starts from zero.
            TDateTime lastWake = 0, lastRetire = 0;
            double lastLen = 0, night = 0, naps = 0;
            // Times are fractions of a day, so 16.0 / 24 added to the date is 16:00 on day d.
            SleepLog->GetSleepStats(SleepDayToDate(d) + 16.0 / 24, true, 24, 0, lastWake, lastRetire, lastLen, night,
                                    naps);
            // The date format contains a comma itself and so fills two columns, Date and Day.
            QString line = QString::number(d) + QLatin1Char(',') + dayDate(QStringLiteral("dd-mmm-yyyy, ddd"), d)
                           + QLatin1Char(',');
            if (night + naps != 0)
                line += QString::number(night, 'f', 1) + QLatin1Char(',') + QString::number(naps, 'f', 2)
                        + QLatin1Char(',') + QString::number(night + naps, 'f', 2);
            else
                line += QStringLiteral("No data");
            out += line.toLatin1() + "\r\n";
        }
    }
    RewriteFile(fileName, out);
}

// ---- The painter ----

TTimelineChart::TTimelineChart() : Font(QStringLiteral("Arial"), 10)
{
    SampleWidth = QFontMetrics(Font).horizontalAdvance(QLatin1String(TimelineSampleText));
    // Gives the layout a usable font height before the first call of Layout.
    L.FontHeight = QFontMetrics(Font).height();
}

void TTimelineChart::Layout(int boxWidth, int boxHeight)
{
    const QFontMetrics m(Font);
    SampleWidth = m.horizontalAdvance(QLatin1String(TimelineSampleText));
    ComputeTimelineLayout(L, boxWidth, boxHeight, SampleWidth, m.height(), DenseView);
}

void TTimelineChart::ResetMarkerTrail()
{
    // Zero is the value that TrailJoins takes as having no previous point.
    LastRetireX = LastRetireY = LastWakeX = LastWakeY = LastMiddleX = LastMiddleY = 0;
}

void TTimelineChart::Paint(QImage &canvas)
{
    canvas.fill(PanelColour);
    {
        // The inner block ends this painter before PaintDayRow opens its own on the same image, as
        // an image takes only one active painter at a time.
        QPainter p(&canvas);
        p.setPen(QPen(SleepColour, 1));
        p.setBrush(Qt::white);
        p.drawRect(20, L.TopMargin, L.GraphW, L.GraphH);
        paintHourRuler(p);
    }
    for (int day = L.TopDay; day <= BottomDay(L); ++day)
        PaintDayRow(canvas, day);
    // Otherwise the next painting would draw a line from the bottom row of this one to its own
    // first row.
    ResetMarkerTrail();
}

void TTimelineChart::paintHourRuler(QPainter &p)
{
    p.setFont(Font);
    const QFontMetrics m(Font);
    p.setPen(PanelTextColour);
    for (int hour = 0; hour <= 24; ++hour) {
        // The same scale and offset as TimelineHourToX, but without wrapping, so that hour 24
        // falls on the right edge.
        const int x = static_cast<int>(Round(L.GraphW / 24.0 * hour)) + 20;
        // Hour 0 needs no line because the grid's border is already there.
        if (hour >= 1) {
            p.setPen(QColor(192, 192, 192));
            p.drawLine(x, L.TopMargin + 1, x, L.TopMargin + L.GraphH - 1);
        }
        p.setPen(PanelTextColour);
        const QString label = QString::number(hour);
        const int y = L.TopMargin - L.FontHeight - 2;
        p.drawText(x - m.horizontalAdvance(label) / 2, y + m.ascent(), label);
        // Places the name of the shown statistic to the right of the last hour, as the heading of
        // the text column.
        if (hour == 24)
            p.drawText(x - m.horizontalAdvance(label) / 2 + 55, y - 1 + m.ascent(), StatisticName(StatisticKind));
    }
}

void TTimelineChart::PaintDayRow(QImage &canvas, int day)
{
    if (day == 0)
        return;
    const int y = DayCor(L, day);
    if (y >= 0) {
        // In the dense view texts are higher than rows, so only some days get one: with a font
        // height of 16 and rows of 4 pixels every is 5, which leaves 20 pixels for each text.
        const int every = L.FontHeight / std::max(L.DayHeight, 1) + 1;
        if (!DenseView || day % every == 0)
            WriteDayColumn(canvas, day);
        if (!DenseView) {
            QPainter p(&canvas);
            p.setPen(QPen(QColor(128, 128, 128), 1));
            p.drawLine(20, y + L.DayHeight, L.GraphW + 20, y + L.DayHeight);
        }
    }
    // Blocks come after the row line and before the markers, so the markers stay visible on top of
    // them.
    PaintRowBlocks(canvas, day);
    if (ShowApproximations && y >= 0 && day <= BottomDay(L) && !SleepStatistics.empty()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, false);
        paintMarkers(p, day, y);
    }
}

void TTimelineChart::paintMarkers(QPainter &p, int day, int y)
{
    // The factor is slightly above one half so that an odd height never gives an exact tie: 21
    // pixels give 10.502, rounded to 11.
    const int ym = y + static_cast<int>(Round(L.DayHeight * 0.5001));
    // Draws a line from the last point of this trail if the two may be joined. The new point is
    // stored in either case, through references to members, so the next row continues from here
    // even after a break.
    auto trail = [&](double hour, QColor colour, int width, int &lastX, int &lastY) {
        const int x = TimelineHourToX(L, hour);
        if (TrailJoins(lastX, x, L.GraphW)) {
            p.setPen(QPen(colour, width));
            p.drawLine(lastX, lastY, x, ym);
        }
        lastX = x;
        lastY = ym;
        return x;
    };
    double retire = -1, wake = -1;
    OptimumSleepHours(day, retire, wake);
    if (wake >= 0)
        trail(wake, QColor(255, 0, 0), 4, LastWakeX, LastWakeY);
    if (retire >= 0)
        trail(retire, SleepColour, 4, LastRetireX, LastRetireY);
    // Optimum hours can exist for a day without statistics; such a row gets its two trails but no
    // sleep middle.
    if (!HasStatistics(day))
        return;
    const TDataR &r = DayStatistics(day);
    const double middle = HourOfDay(r._Middle);
    const int x = trail(middle, SelectionColour, 3, LastMiddleX, LastMiddleY);
    const int cy = y + L.DayHeight / 2;
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.setBrush(SelectionColour);
    p.drawEllipse(QPoint(x, cy), 7, 7);
    p.setBrush(QColor(0, 255, 255));
    // The second disc stands 12 hours from the sleep middle: a middle at 4 puts it at 16, one at
    // 15 puts it at 3.
    p.drawEllipse(QPoint(TimelineHourToX(L, std::fmod(middle + 12, 24)), cy), 7, 7);
    p.setBrush(Qt::NoBrush);
    if (ShowDayTicks) {
        p.setPen(QPen(QColor(0, 255, 0), 4));
        const int xr = TimelineHourToX(L, HourOfDay(r._Retire));
        p.drawLine(xr, y, xr, y + L.DayHeight);
        p.setPen(QPen(SelectionColour, 4));
        const int xw = TimelineHourToX(L, HourOfDay(r._Wake));
        p.drawLine(xw, y, xw, y + L.DayHeight);
    }
}

void TTimelineChart::PaintRowBlocks(QImage &canvas, int day)
{
    // Learning is painted first, so sleep covers it where they overlap.
    if (ActivityTimeline)
        for (const TMemSleepBlock &b : ActivityTimeline->CopyBlocks(day))
            PaintRowBlock(canvas, b, LearningColour);
    if (!SleepLog)
        return;
    // Consolidation applies to the list being drawn; the selection below still refers to the block
    // as logged.
    const TMemSleepDay blocks =
        Consolidate ? SleepLog->ConsolidateDay(day, ConsolidationGapForAge()) : SleepLog->CopyBlocks(day);
    for (const TMemSleepBlock &b : blocks)
        PaintRowBlock(canvas, b, SleepColour);
    // The blocks just painted have covered the highlight, so it is drawn again on top.
    if (SelectionDay == day)
        PaintBlockSelection(canvas, true);
}

void TTimelineChart::fillSpan(QPainter &p, int x0, int x1, int y, QColor c0, QColor c1)
{
    const int h = L.DayHeight;
    if (c0 == c1) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(c0);
        p.drawRect(x0, y, std::max(x1 - x0, 0), h);
        p.setBrush(Qt::NoBrush);
        return;
    }
    // A span without width becomes a single line, which also keeps the division below from being
    // by zero.
    if (x1 <= x0) {
        p.setPen(QPen(c0, 1));
        p.drawLine(x0, y, x0, y + h);
        return;
    }
    for (int x = x0; x <= x1; ++x) {
        // The share of the way from start to end, 0 to 1. Halfway from black to fuchsia each mixed
        // channel is 127.5, cut to 127.
        const double f = static_cast<double>(x - x0) / (x1 - x0);
        auto mix = [f](int a, int b) { return static_cast<int>(Trunc(a + (b - a) * f)); };
        p.setPen(QPen(QColor(mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue())), 1));
        p.drawLine(x, y, x, y + h);
    }
}

void TTimelineChart::PaintRowBlock(QImage &canvas, const TMemSleepBlock &block, QColor colour)
{
    // The row follows from the block's own start, so the same call serves both a row's painting
    // and the selection.
    const int day = DateToSleepDay(block.SleepStart);
    const int y = DayCor(L, day);
    QColor c0, c1;
    BlockColours(block, colour, c0, c1);
    const double startHour = HourOfDay(block.SleepStart);
    const double endHour = HourOfDay(block.SleepEnd);
    const int x0 = TimelineHourToX(L, startHour);
    const int x1 = TimelineHourToX(L, endHour);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool rowVisible = day >= L.TopDay && day <= BottomDay(L);
    // An end hour not before the start hour means that the block stays within one row.
    if (endHour >= startHour) {
        if (rowVisible)
            fillSpan(p, x0, x1, y, c0, c1);
        return;
    }
    // A block across midnight is split over two rows. If its ends differ in colour, both parts
    // meet at midnight in the plain sleep colour, so each part shades only its own end.
    const QColor middle = c0 == c1 ? c1 : SleepColour;
    if (rowVisible)
        fillSpan(p, x0, L.GraphW + 20, y, c0, middle);
    // The second part is checked by its own row, since one of the two can be on the chart without
    // the other. Sleep from 23 to 7 fills hours 23 to 24 on one row and 0 to 7 on the next.
    if (day + 1 >= L.TopDay && day + 1 <= BottomDay(L))
        fillSpan(p, 20, x1, y + L.DayHeight, middle, c1);
}

void TTimelineChart::PaintBlockSelection(QImage &canvas, bool on)
{
    if (!SleepLog || SleepLog->WrongBlock(SelectionDay, SelectionRecord))
        return;
    // Turning the highlight off repaints the block in its normal colours, including the shaded
    // ends.
    PaintRowBlock(canvas, SleepLog->Block(SelectionDay, SelectionRecord), on ? SelectionColour : SleepColour);
}

void TTimelineChart::SelectBlock(QImage &canvas, int day, int record)
{
    // The old highlight has to go first, while the members still name the old block.
    PaintBlockSelection(canvas, false);
    SelectionDay = day;
    SelectionRecord = record;
    PaintBlockSelection(canvas, true);
    if (BlockInfo)
        ShowBlockInfo(canvas, day, record);
}

void TTimelineChart::WriteDayColumn(QImage &canvas, int day)
{
    if (BlockInfo) {
        // With nothing selected, the first block of the top day is selected, so that the panel has
        // something to show.
        if (SelectionDay == 0 && day == L.TopDay && SleepLog && SleepLog->BlockCount(day) > 0) {
            SelectionDay = day;
            SelectionRecord = 1;
        }
        ShowBlockInfo(canvas, SelectionDay, SelectionRecord);
        return;
    }
    const QString text = DayStatisticText(day, StatisticKind);
    QPainter p(&canvas);
    p.setFont(Font);
    const QFontMetrics m(Font);
    const int x = L.GraphW + 35;
    const int y = DayCor(L, day) + 2;
    // Clears the ground under the new text, so that it isn't drawn over what stood there.
    p.fillRect(x, y, m.horizontalAdvance(text) + 2, m.height(), PanelColour);
    p.setPen(PanelTextColour);
    p.drawText(x, y + m.ascent(), text);
}

void TTimelineChart::ShowBlockInfo(QImage &canvas, int day, int record)
{
    QString text;
    // The text is built before the canvas is touched, so a failure is reported and leaves the old
    // panel in place.
    try {
        text = BlockInfoText(day, record, BlockInfo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get block data on Day #") + QString::number(day), e);
        return;
    }
    QPainter p(&canvas);
    p.setPen(QPen(PanelColour.darker(120), 1));
    p.setBrush(Qt::white);
    p.drawRect(L.GraphW + 20, L.TopMargin, canvas.width() - L.GraphW - 21, canvas.height() - L.TopMargin - 1);
    p.setFont(Font);
    p.setPen(Qt::black);
    const QFontMetrics m(Font);
    int y = L.TopMargin;
    for (const QString &line : text.split(CRLF)) {
        p.drawText(L.GraphW + 30, y + m.ascent(), line);
        // Lines follow the rows of the grid, but are never closer than the font height, which
        // matters in the dense view.
        y += std::max(L.DayHeight, m.height());
    }
}

void TTimelineChart::FlashAddingMark(QImage &canvas, int x, int day, bool on)
{
    QPainter p(&canvas);
    // Off draws the same line in white, the grid's ground colour. The flat cap and the one-pixel
    // margins keep the mark within its row.
    p.setPen(QPen(on ? SleepColour : QColor(Qt::white), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(x, DayCor(L, day) + 1, x, DayCor(L, day) + L.DayHeight - 1);
}

void TTimelineChart::ShowMouseReadout(QImage &canvas, const QString &text)
{
    QPainter p(&canvas);
    p.setFont(Font);
    const QFontMetrics m(Font);
    const int y = L.TopMargin + L.GraphH + 3;
    const QString shown = text + QString(60, QLatin1Char(' '));
    // The cleared strip reaches at least to the right edge of the canvas, so nothing of a longer
    // earlier text is left.
    p.fillRect(20, y, std::max(m.horizontalAdvance(shown), canvas.width() - 20), m.height(), PanelColour);
    p.setPen(PanelTextColour);
    p.drawText(20, y + m.ascent(), shown);
}
