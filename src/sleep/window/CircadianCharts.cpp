/*
 * Draws the circadian, phase shift and block length pages of the sleep window and exports a table
 * of waking shift against sleep delay. For the two drawn pages, blocks are first turned into dots
 * and class sums, which the painting functions place through shared conversions from hours to
 * pixels. Waking times come from the global SleepStatistics, which therefore limits the days that
 * can appear, whichever timeline is drawn. These pages are built once and read their switches when
 * painting, so a click only changes a switch and invalidates; the length distribution uses the
 * window's shared graph instead.
 */
#include "sleep/window/CircadianCharts.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/text/NumberDateFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/SleepData.h"
#include "sleep/window/SleepForm.h"
#include "sleep/SleepMeasures.h"
#include "sleep/window/SleepPages.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "statistics/graphs/Graph.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// fmod keeps the sign of its argument, so negative hours need the correction: 25 becomes 1, 24
// becomes 0 and -1 becomes 23.
double wrap24(double h)
{
    h = std::fmod(h, 24);
    return h < 0 ? h + 24 : h;
}

// Days count from 1 in DayStatistics, so the number of entries is also the last valid day.
int lastStatisticsDay() { return static_cast<int>(SleepStatistics.size()); }

void drawDot(QPainter &p, int x, int y, QColor fill)
{
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(fill);
    p.drawEllipse(QPoint(x, y), 3, 3);
}

// The white field and the hour lines of both drawn pages.
void drawHourField(QPainter &p, int W, int H, const QString &caption, int captionHour)
{
    // The margins, 40 at the left, right and bottom and 20 at the top, are the ones
    // CircadianHourX, CircadianLengthY and PhaseShiftHourY assume; they have to change together.
    p.fillRect(QRect(QPoint(40, 20), QPoint(W - 40, H - 40)), Qt::white);
    const int fontHeight = p.fontMetrics().height();
    for (int h = 0; h <= 24; ++h) {
        const int x = CircadianHourX(h, W);
        p.setPen(QColor(Qt::lightGray));
        p.drawLine(x, 20, x, H - 40);
        p.setPen(Qt::black);
        // drawText takes the baseline, so the font height less the descent puts the top of the
        // text at H - 35, just under the field.
        p.drawText(x - 6, H - 35 + fontHeight - p.fontMetrics().descent(), QString::number(h));
        if (h == captionHour)
            p.drawText(x, H - 40 + fontHeight + 5 + fontHeight, caption);
    }
}

void boldCaption(QPainter &p, const QString &text)
{
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(5, p.fontMetrics().ascent(), text);
    f.setBold(false);
    p.setFont(f);
}

template <typename T> T *child(TSleepForm &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

bool isDown(TSleepForm &form, const char *name)
{
    auto *b = child<QToolButton>(form, name);
    return b && b->isChecked();
}

} // namespace

// Maps 0..24 hours onto the field between the margins: at a width of 880, hour 6 lies at 6 / 24 *
// 800 + 40 = 240 and hour 24 at 840.
int CircadianHourX(double hour, int W) { return static_cast<int>(Round(hour / 24 * (W - 80) + 40)); }

// Zero length lies on the bottom edge and 10 hours or more on the top edge, so a long block stays
// inside the field. At a height of 560, 4 hours give 0.6 * 500 + 20 = 320.
int CircadianLengthY(double length, int H)
{
    return static_cast<int>(Round((10 - std::min(length, 10.0)) / 10 * (H - 60) + 20));
}

// Hour 24 is at the top and hour 0 at the bottom: at a height of 560, hour 6 gives 0.75 * 500 + 20
// = 395.
int PhaseShiftHourY(double hour, int H) { return static_cast<int>(Round((24 - hour) / 24 * (H - 60) + 20)); }

// Adds the length of each block kept to one of 25 classes in graph, which is cleared even when
// there is nothing to show. From and To below 1 stand for the first and last day of source, a
// reversed range is swapped, and the result is cut to the days that have statistics.
std::vector<TCircadianDot> CircadianDots(const TSleepClass &source, int From, int To, bool ClockHours,
                                         bool Consolidate, TCircadianGraph &graph)
{
    graph = {};
    std::vector<TCircadianDot> dots;
    if (SleepStatistics.empty())
        return dots;
    int from = From < 1 ? source.DayOne : From;
    int to = To < 1 ? source.Size() : To;
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 1);
    to = std::min(to, lastStatisticsDay());
    for (int d = from; d <= to; ++d) {
        // The neighbouring wakings are needed because a block filed under day d may start before
        // that day's waking or after the next one. At either end of the statistics the day's own
        // waking stands in.
        const double Wd = DayStatistics(d)._Wake;
        const double Wn = d < lastStatisticsDay() ? DayStatistics(d + 1)._Wake : Wd;
        const double Wp = d > 1 ? DayStatistics(d - 1)._Wake : Wd;
        const TMemSleepDay blocks =
            Consolidate ? source.ConsolidateDay(d, ConsolidationGapForAge()) : source.CopyBlocks(d);
        for (const TMemSleepBlock &block : blocks) {
            const double L = BlockHours(block);
            double u = 0;
            if (ClockHours) {
                u = HourOfDay(block.SleepStart);
            } else {
                const double s = block.SleepStart;
                // Counts from the last waking before the start. With wakings at 7:00, a block
                // starting at 23:00 counts 16 hours from that day's waking, and one starting at
                // 2:00 counts 19 hours from the day before.
                const double reference = s >= Wn ? Wn : s >= Wd ? Wd : Wp;
                // Times are in days, hence the factor 24. A block before the first day's waking
                // comes out negative and is dropped, as is one a full day or more after its
                // reference.
                u = (s - reference) * 24;
                if (u <= 0 || u >= 24)
                    continue;
            }
            if (u + L == 24)
                continue;
            dots.push_back({u, L});
            // Classes are 24 / 25 = 0.96 hours wide: hour 12 gives 12.5 and goes to class 12, hour
            // 23.5 gives 24.48 and goes to class 24. The limit keeps the index inside the array.
            T24StatRecord &r = graph[static_cast<size_t>(std::min<int64_t>(Trunc(u / 24 * 25), 24))];
            r.Sum += L;
            ++r.count;
        }
    }
    return dots;
}

void PaintCircadianChart(QImage &canvas, const TSleepClass &source, int From, int To, bool ClockHours,
                         bool SleepData, bool Consolidate, int &BlocksShown)
{
    const int W = canvas.width(), H = canvas.height();
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), QColor(0xF0, 0xF0, 0xF0));
    drawHourField(p, W, H, ClockHours ? QStringLiteral("Clock time") : QStringLiteral("Hours from arising"),
                  ClockHours ? 22 : 20);
    TCircadianGraph graph{};
    const std::vector<TCircadianDot> dots = CircadianDots(source, From, To, ClockHours, Consolidate, graph);
    // Blocks that CircadianDots passed over are not in this number.
    BlocksShown = static_cast<int>(dots.size());
    p.setRenderHint(QPainter::Antialiasing);
    for (const TCircadianDot &dot : dots)
        drawDot(p, CircadianHourX(dot.Hour, W), CircadianLengthY(dot.Length, H), QColor(0x87, 0xCE, 0xEB));
    if (!ClockHours && SleepData) {
        // Along this line hour and length add up to 24, from 14 + 10 to 24 + 0, so a block on it
        // ends a full day after the arising. On clock hours that sum would not have this meaning.
        p.setPen(QPen(Qt::green, 5));
        p.drawLine(CircadianHourX(14, W), CircadianLengthY(10, H), CircadianHourX(24, W), CircadianLengthY(0, H));
    }
    QPolygon average, shares;
    int total = 0;
    for (const T24StatRecord &r : graph)
        total += r.count;
    double m = 0;
    // The largest share becomes the top of the right-hand scale. It stays 0 without blocks, and
    // the tests on total and m avoid dividing by zero.
    for (const T24StatRecord &r : graph)
        m = std::max(m, total ? double(r.count) / total : 0.0);
    for (int k = 1; k <= 25; ++k) {
        const T24StatRecord &r = graph[static_cast<size_t>(k - 1)];
        const int x = CircadianHourX(k - 1, W);
        average << QPoint(x, CircadianLengthY(r.count ? r.Sum / r.count : 0, H));
        const double share = total ? double(r.count) / total : 0;
        // The largest share reaches the top edge and zero the bottom: at a height of 560 with m =
        // 0.1, a share of 0.025 gives 500 * 0.75 + 20 = 395.
        shares << QPoint(x, m > 0 ? static_cast<int>(Round((H - 60) * (m - share) / m + 20)) : H - 40);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 5));
    p.drawPolyline(average);
    p.setPen(QPen(Qt::blue, 5));
    p.drawPolyline(shares);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int v = 0; v <= 10; ++v) {
        const int y = static_cast<int>(Round(v / 10.0 * (H - 60) + 20));
        p.setPen(QColor(Qt::lightGray));
        if (v > 0)
            p.drawLine(37, y, W - 40, y);
        p.setPen(Qt::black);
        if (v > 0)
            p.drawText(5, y - 8 + p.fontMetrics().ascent(), QString::number(10 - v));
        const QString share = v == 0 ? FormatFloat(QStringLiteral("0.#"), m * 100) + QLatin1Char('%')
                                     : FormatFloat(QStringLiteral("0.0"), m * 100 * (10 - v) / 10) + QLatin1Char('%');
        if (v < 10)
            p.drawText(W - 38, y - 8 + p.fontMetrics().ascent(), share);
    }
    boldCaption(p, QStringLiteral("10 hours"));
}

// Each dot carries its hours both on the clock and counted from the day's waking; days without a
// valid waking time are passed over. The class sums in graph are fed with the relative hours,
// which PhaseShiftCurvePoint can turn back into clock hours.
std::vector<TPhaseShiftDot> PhaseShiftDots(bool Consolidate, TPhaseShiftGraph &graph)
{
    graph = {};
    std::vector<TPhaseShiftDot> dots;
    if (!SleepLog || SleepStatistics.empty())
        return dots;
    for (int d = std::max(1, SleepLog->DayOne); d <= std::min(SleepLog->Size(), lastStatisticsDay()); ++d) {
        const TDateTime W = DayStatistics(d)._Wake;
        if (!IsSleepDateTime(W))
            continue;
        const double wakeHour = HourOfDay(W);
        TMemSleepDay blocks = SleepLog->GetNext24HourBlocks(W);
        if (Consolidate) {
            // Sorting and merging work on this local list; the log keeps its own blocks.
            SortBlocks(blocks);
            MergeCloseBlocks(blocks, ConsolidationGapForAge());
        }
        for (const TMemSleepBlock &block : blocks) {
            TPhaseShiftDot dot;
            dot.WakeHour = wakeHour;
            dot.Start = HourOfDay(block.SleepStart);
            dot.End = HourOfDay(block.SleepEnd);
            dot.RelStart = wrap24(GetSleepLength(W, block.SleepStart));
            dot.RelEnd = wrap24(GetSleepLength(W, block.SleepEnd));
            dot.Nap = IsNapBlock(wakeHour, dot.End, dot.Start);
            AddOptimumHoursCase(graph, dot.RelEnd, dot.RelStart, wakeHour);
            dots.push_back(dot);
        }
    }
    return dots;
}

// Averages relative hours and only then moves to the clock, because clock hours on both sides of
// midnight, such as 23 and 1, would average to 12. Class 8 stands for waking at 7 / 14 * 24 = 12,
// so a mean of 16 hours becomes 28 and wraps to 4. Without cases it returns false and leaves hour
// alone.
bool PhaseShiftCurvePoint(double sum, int count, int cls, bool Relative, double &hour)
{
    if (count <= 0)
        return false;
    hour = sum / count;
    if (!Relative)
        hour = wrap24(hour + (cls - 1) / 14.0 * 24);
    return true;
}

void PaintPhaseShiftChart(QImage &canvas, bool Consolidate, bool ClearStart, bool ClearFinish, bool Relative)
{
    const int W = canvas.width(), H = canvas.height();
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), QColor(0xF0, 0xF0, 0xF0));
    drawHourField(p, W, H, QStringLiteral("Waking time"), 21);
    TPhaseShiftGraph graph{};
    const std::vector<TPhaseShiftDot> dots = PhaseShiftDots(Consolidate, graph);
    p.setRenderHint(QPainter::Antialiasing);
    for (const TPhaseShiftDot &dot : dots) {
        const int x = CircadianHourX(dot.WakeHour, W);
        // ClearStart and ClearFinish hide dots only; the four curves below do not depend on them.
        if (!ClearStart)
            drawDot(p, x, PhaseShiftHourY(Relative ? dot.RelStart : dot.Start, H),
                    dot.Nap ? QColor(0x87, 0xCE, 0xEB) : QColor(Qt::darkBlue));
        if (!ClearFinish)
            drawDot(p, x, PhaseShiftHourY(Relative ? dot.RelEnd : dot.End, H),
                    dot.Nap ? QColor(Qt::magenta) : QColor(Qt::red));
    }
    struct TCurve {
        double TOptimumHoursRecord::*sum;
        int TOptimumHoursRecord::*count;
        QColor colour;
        int width;
    };
    const TCurve curves[] = {{&TOptimumHoursRecord::SleepStartS, &TOptimumHoursRecord::SleepStartC, Qt::blue, 5},
                             {&TOptimumHoursRecord::SleepEndS, &TOptimumHoursRecord::SleepEndC, Qt::red, 5},
                             {&TOptimumHoursRecord::NapEndS, &TOptimumHoursRecord::NapEndC, Qt::magenta, 4},
                             {&TOptimumHoursRecord::NapStartS, &TOptimumHoursRecord::NapStartC,
                              QColor(0x87, 0xCE, 0xEB), 4}};
    for (const TCurve &c : curves) {
        p.setPen(QPen(c.colour, c.width));
        bool havePrevious = false;
        double previous = 0;
        for (int k = 1; k <= PhaseShiftClasses; ++k) {
            const TOptimumHoursRecord &r = graph[static_cast<size_t>(k - 1)];
            double hour = 0;
            const bool have = PhaseShiftCurvePoint(r.*c.sum, r.*c.count, k, Relative, hour);
            // A step of more than 10 hours is treated as a wrap at midnight: from 23.5 to 0.5 a
            // line would cross the whole chart. An empty class breaks the curve as well.
            if (have && havePrevious && std::abs(hour - previous) <= 10)
                p.drawLine(CircadianHourX((k - 2) / 14.0 * 24, W), PhaseShiftHourY(previous, H),
                           CircadianHourX((k - 1) / 14.0 * 24, W), PhaseShiftHourY(hour, H));
            havePrevious = have;
            previous = hour;
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int v = 0; v <= 24; ++v) {
        const int y = static_cast<int>(Round(v / 24.0 * (H - 60) + 20));
        p.setPen(QColor(Qt::lightGray));
        p.drawLine(37, y, W - 40, y);
        p.setPen(Qt::black);
        if (v > 0)
            p.drawText(5, y - 8 + p.fontMetrics().ascent(), QString::number(24 - v));
    }
    boldCaption(p, Relative ? QStringLiteral("24 hours (from arising)") : QStringLiteral("24 hours (on the clock)"));
}

// Index n counts the blocks of n minutes: 7.5 hours go to 450. Blocks under a minute fall into 1
// and those over 12 hours into 720, so index 0 stays at zero.
TBlockLengthCounts CountBlockLengths()
{
    TBlockLengthCounts counts{};
    if (!SleepLog)
        return counts;
    for (const TMemSleepDay &day : SleepLog->Data)
        for (const TMemSleepBlock &block : day)
            ++counts[static_cast<size_t>(std::clamp<int64_t>(Round(BlockHours(block) * 60), 1, 720))];
    return counts;
}

void FillDistributionGraph(TGraph &g, const TBlockLengthCounts &counts, bool LogScale)
{
    g.GraphInit();
    g.XLabel = LogScale ? QStringLiteral("Length [min]") : QStringLiteral("Length [h]");
    g.YLabel = QStringLiteral("No of blocks");
    g.XFormat = xfNumber;
    g.Count = 720;
    // At least 1, so the axis keeps a height when there are no blocks.
    g.YMax = std::max(1, *std::max_element(counts.begin(), counts.end()));
    Max2Calibrations(g.YMax, g.YCalibrations);
    g.YMin = 0;
    g.VertLine = 0;
    g.Connect = true;
    g.YDec = 0;
    if (!LogScale) {
        g.XMin = 0;
        g.XMax = 12;
        g.XCalibrations = 24;
        g.XDec = 1;
        for (int j = 1; j <= 720; ++j) {
            g.X[j] = j / 60.0;
            g.Y[j] = counts[static_cast<size_t>(j)];
            g.C[j] = 1;
        }
        return;
    }
    g.XMin = 0;
    g.XMax = 720;
    g.XCalibrations = 12;
    g.XDec = 0;
    // Number of steps by a factor of 1.1 that pass 720: the logarithm gives about 69.03, rounded
    // to 69, and 1 more makes 70. Spread over 720 points, each point lies above the one before by
    // the factor 1.1 to the power 70 / 720.
    const double M = static_cast<double>(Round(std::log(720.0) / std::log(1.1)) + 1);
    for (int k = 1; k <= 720; ++k) {
        g.X[k] = std::pow(1.1, k * M / 720);
        g.Y[k] = 0;
        g.C[k] = 1;
    }
    for (int k = 1; k <= 720; ++k) {
        // Inverts the formula for X: 60 minutes give 442 + 1 = point 443, whose X is about 60.6.
        // Short lengths lie far apart, 1 minute on point 1 and 2 minutes on point 76, and the
        // points between stay at zero.
        const int64_t point = Round(std::log(double(k)) / std::log(1.1) * 720 / M) + 1;
        g.Y[static_cast<size_t>(std::clamp<int64_t>(point, 1, 720))] = counts[static_cast<size_t>(k)];
    }
}

// Sets how far a day's retiring lay from TrailingRetire against the change of TrailingWaking to
// the next day, averaged by delay class. The loop stops before the last day because each day needs
// its successor.
std::vector<TPrcRow> RecursivePRC()
{
    std::array<double, 41> sums{};
    std::array<int, 41> counts{};
    for (int j = 1; j < lastStatisticsDay(); ++j) {
        const TDataR &today = DayStatistics(j), &next = DayStatistics(j + 1);
        // A day without a night sleep has no retiring to be late by.
        if (!IsSleepDateTime(today._Retire))
            continue;
        double retire = HourOfDay(today._Retire), trailing = today.TrailingRetire;
        // These are clock hours, so a plain difference across midnight would be off by 24 hours;
        // both pairs are unwrapped before they are subtracted.
        UnwrapHourPair(retire, trailing);
        double waking = today.TrailingWaking, nextWaking = next.TrailingWaking;
        UnwrapHourPair(waking, nextWaking);
        const double delay = retire - trailing;
        // The square root makes classes narrow near zero and wider for long delays: 15 minutes
        // give 0.5 * 8 = 4, one hour 8, four hours 16. From about 5.9 hours on, delays share class
        // 20. The sign is put back afterwards, and adding 20 turns -20..20 into an index.
        int b = static_cast<int>(std::min<int64_t>(Round(std::sqrt(std::abs(delay)) * 8), 20));
        if (delay < 0)
            b = -b;
        ++counts[static_cast<size_t>(b + 20)];
        sums[static_cast<size_t>(b + 20)] += nextWaking - waking;
    }
    std::vector<TPrcRow> rows;
    // The row's delay undoes the root and keeps the sign: class -4 becomes -0.25 hours, class 20
    // becomes 6.25. Classes without days give no row, and the rows rise by delay.
    for (int b = -20; b <= 20; ++b)
        if (const int n = counts[static_cast<size_t>(b + 20)])
            rows.push_back({b / 8.0 * std::abs(b / 8.0), sums[static_cast<size_t>(b + 20)] / n, n});
    return rows;
}

void WriteRecursivePRC(const QString &file, const std::vector<TPrcRow> &rows)
{
    // QByteArray::number writes a point as the decimal sign whatever the locale, so the comma
    // stays free to separate the columns.
    QByteArray text("Sleep delay (h), Phase Shift (h), Data points\r\n");
    for (const TPrcRow &r : rows)
        text += QByteArray::number(r.Delay, 'f', 3) + ',' + QByteArray::number(r.Shift, 'f', 3) + ',' +
                QByteArray::number(r.Count) + "\r\n";
    RewriteFile(file, text);
}

void ExportRecursivePRC(TSleepForm &)
{
    ComputeSleepStatistics(false);
    if (SleepStatistics.empty()) {
        ErrorMsg(QStringLiteral("No data"));
        return;
    }
    TSleepFileRequest r;
    r.Save = true;
    r.Filter = QStringLiteral("*.csv (*.csv)");
    r.FileName = QStringLiteral("PRC-") + FileNameNoExt(SleepFileName) + QStringLiteral(".csv");
    r.Folder = ProgramPath(QStringLiteral("sleep/"));
    QString file = TSleepForm::ChooseFile(r);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // The extension is forced before the question about overwriting, so that the question concerns
    // the name really written: table.txt becomes table.csv.
    file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".csv");
    if (QFileInfo::exists(file) && !AskOverwriteFile(file, QString(), QStringLiteral("PRC data")))
        return;
    try {
        WriteRecursivePRC(file, RecursivePRC());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write ") + file, &e);
        return;
    }
    ShellOpenWrittenFile(file);
}

namespace {

QToolButton *toolButton(QWidget *bar, const char *name, const QString &caption, const QString &hint, bool down)
{
    auto *b = named(new QToolButton(bar), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setChecked(down);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(b);
    return b;
}

// A drawn page: a tool bar over its own paint box (made once).
TPaintBox *drawnPage(TSleepForm &form, const char *tabName, const char *boxName, QWidget *&bar)
{
    // Three outcomes: null without the tab, a box with bar null when the page was built before,
    // and a box with a new bar that the caller has to fill.
    auto *tab = child<QWidget>(form, tabName);
    if (!tab)
        return nullptr;
    if (auto *box = tab->findChild<TPaintBox *>(QString::fromLatin1(boxName))) {
        bar = nullptr;
        return box;
    }
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    bar = new QWidget(tab);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    auto *box = named(new TPaintBox(tab), boxName);
    layout->addWidget(box, 1);
    return box;
}

void repaintDrawnPages(TSleepForm &form)
{
    for (const char *name : {"CircadianPaintBox", "PhaseShiftPaintBox"})
        if (auto *box = child<TPaintBox>(form, name))
            box->Invalidate();
}

// Both consolidate buttons and the timeline's mode share one switch.
void consolidateClick(TSleepForm &form)
{
    form.Chart.Consolidate = !form.Chart.Consolidate;
    // setChecked does not emit clicked, so bringing the three buttons into line does not call this
    // function again.
    for (const char *name : {"Consolidate1", "Consolidate2", "ConsolidateBlocksBtn"})
        if (auto *b = child<QToolButton>(form, name))
            b->setChecked(form.Chart.Consolidate);
    repaintDrawnPages(form);
}

void buildCircadianPage(TSleepForm &form)
{
    QWidget *bar = nullptr;
    TPaintBox *box = drawnPage(form, "CircadianTab", "CircadianPaintBox", bar);
    if (!box || !bar)
        return;
    QToolButton *clock = toolButton(bar, "PhaseShiftBtn", QStringLiteral("Clock"),
                                    QStringLiteral("Switch between absolute and relative hours"), true);
    QToolButton *data = toolButton(bar, "SleepDataBtn", QStringLiteral("Sleep"),
                                   QStringLiteral("Change between sleep data and repetition data"), true);
    QToolButton *consolidate = toolButton(bar, "Consolidate1", QStringLiteral("Consolidate"),
                                          QStringLiteral("Consolidate blocks"), form.Chart.Consolidate);
    bar->layout()->addWidget(named(new QLabel(bar), "BlockNoLabel"));
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);
    QObject::connect(clock, &QToolButton::clicked, box, [box] { box->Invalidate(); });
    QObject::connect(data, &QToolButton::clicked, box, [box, data] {
        data->setText(data->isChecked() ? QStringLiteral("Sleep") : QStringLiteral("Learning"));
        box->Invalidate();
    });
    QObject::connect(consolidate, &QToolButton::clicked, box, [&form] { consolidateClick(form); });
    box->OnPaint = [&form](QImage &canvas) {
        const bool sleepData = isDown(form, "SleepDataBtn");
        // Either timeline may be absent; then no chart is painted and the label reports 0 blocks.
        const TSleepClass *source = sleepData ? SleepLog.get() : ActivityTimeline.get();
        int shown = 0;
        if (source)
            PaintCircadianChart(canvas, *source, DisplayFrom, DisplayTo, isDown(form, "PhaseShiftBtn"), sleepData,
                                form.Chart.Consolidate, shown);
        if (auto *label = child<QLabel>(form, "BlockNoLabel"))
            label->setText(QStringLiteral("    Blocks shown: %1").arg(shown));
    };
}

void buildPhaseShiftPage(TSleepForm &form)
{
    QWidget *bar = nullptr;
    TPaintBox *box = drawnPage(form, "PhaseShiftTab", "PhaseShiftPaintBox", bar);
    if (!box || !bar)
        return;
    QToolButton *start = toolButton(bar, "ClearStart", QStringLiteral("Waking"),
                                    QStringLiteral("Show only waking times"), form.ClearStart);
    QToolButton *finish = toolButton(bar, "ClearFinish", QStringLiteral("Retiring"),
                                     QStringLiteral("Show only retirement times"), form.ClearFinish);
    QToolButton *relative =
        toolButton(bar, "Relative", QStringLiteral("Relative"),
                   QStringLiteral("Switch between hours and relative hours (i.e. hours counted from arising)"),
                   form.Relative);
    QToolButton *consolidate = toolButton(bar, "Consolidate2", QStringLiteral("Consolidate"),
                                          QStringLiteral("Consolidate blocks"), form.Chart.Consolidate);
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);
    // The two "show only" buttons exclude each other.
    QObject::connect(start, &QToolButton::clicked, box, [&form, box, start, finish] {
        form.ClearStart = start->isChecked();
        // The other button is lowered by code, which sends no clicked signal, so its flag has to
        // be cleared here together with it.
        if (form.ClearStart)
            finish->setChecked(form.ClearFinish = false);
        box->Invalidate();
    });
    QObject::connect(finish, &QToolButton::clicked, box, [&form, box, start, finish] {
        form.ClearFinish = finish->isChecked();
        if (form.ClearFinish)
            start->setChecked(form.ClearStart = false);
        box->Invalidate();
    });
    QObject::connect(relative, &QToolButton::clicked, box, [&form, box, relative] {
        form.Relative = relative->isChecked();
        box->Invalidate();
    });
    QObject::connect(consolidate, &QToolButton::clicked, box, [&form] { consolidateClick(form); });
    box->OnPaint = [&form](QImage &canvas) {
        PaintPhaseShiftChart(canvas, form.Chart.Consolidate, form.ClearStart, form.ClearFinish, form.Relative);
    };
}

} // namespace

// A further call finds the boxes in place and connects nothing twice.
void InstallCircadianPages(TSleepForm &form)
{
    buildCircadianPage(form);
    buildPhaseShiftPage(form);
}

void ShowDistribution(TSleepForm &form)
{
    TPaintBox *box = PageGraphBox(form, spDistribution);
    if (!box)
        return;
    auto *log = child<QCheckBox>(form, "LogScale");
    if (!log) {
        log = named(new QCheckBox(QStringLiteral("Logarithmic scale"), box->parentWidget()), "LogScale");
        static_cast<QBoxLayout *>(box->parentWidget()->layout())->insertWidget(0, log);
        // The check box is made at the first showing only; its click comes back to this function,
        // which then reads the new state.
        QObject::connect(log, &QCheckBox::clicked, box, [&form] { ShowDistribution(form); });
    }
    FillDistributionGraph(*form.Graph, CountBlockLengths(), log->isChecked());
    form.Graph->PaintBox = box;
    box->Invalidate();
}
