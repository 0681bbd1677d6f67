/*
 * Maps a category and tab to a daily series, loads or computes that series in memory, and shows it
 * on a graph or converts it to and from CSV. One static table ties each tab to a name, a caption,
 * a divisor and the way its series comes about, and the lookup functions read from it. Series hold
 * whole numbers by day, with day 1 first; the divisor turns them into shown values only on the
 * graph and in the CSV. ShowUseSeries shares the name and divisor through UseSeriesName and
 * DataDivisor, and has to set the divisor before the graph computes its points.
 */
#include "statistics/analysis/UseSeries.h"

#include "core/numeric/Queue.h"
#include "core/text/Letters.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "statistics/graphs/Graph.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// The loops of the derived series count days in 16 bits.
constexpr int MaxSeriesDays = 65535;

// One tab of a category. Name is the base name of the .dat file for a stored series; for a derived
// one it is a label that several tabs may share, as "new" is by three. The shown value is the
// stored value divided by Divisor.
struct TTab {
    const char *Tab;
    const char *Name;
    const char *Caption;
    double Divisor;
    TDerivedSeries Derived = TDerivedSeries::None;
};

using D = TDerivedSeries;

// The position of a row is the category number and must match UseCategoryCaptions; the position
// inside a row is the tab number. A category added or moved here has to be added or moved there
// too.
const std::vector<std::vector<TTab>> &Categories()
{
    static const std::vector<std::vector<TTab>> table = {
        {{"Use time", "time", "Time", 1},
         {"Recall time", "reptime", "Repetition time", 100},
         {"Repetitions", "reps", "Reps", 1, D::Repetitions},
         {"Item repetitions", "itemreps", "Item repetitions", 1},
         {"Topic reviews", "topicreps", "Topic reviews", 1}},
        {{"Outstanding", "outstanding", "Outstanding", 1},
         {"Outstanding items", "itemoutstanding", "Outstanding items", 1},
         {"Outstanding topics", "otopic", "Outstanding topics", 1, D::OutstandingTopics}},
        {{"Burden", "burden", "Workload", 1000},
         {"Item burden", "itemburden", "Item workload", 1000},
         {"Topic burden", "topicburden", "Topic workload", 1000}},
        {{"Elements", "total", "Elements", 1},
         {"Items", "itemtotal", "Items", 1},
         {"Topics and tasks", "topic", "Topics and tasks", 1, D::TopicCount},
         {"Tasklist", "Tasklist", "Tasklist: ", 1, D::Tasklist}},
        {{"Memorized", "memorized", "Memorized", 1},
         {"Memorized items", "itemmemorized", "Memorized items", 1},
         {"Memorized topics", "topicmemorized", "Memorized topics", 1, D::MemorizedTopics}},
        {{"Newly memorized", "new", "New memorized", 1, D::NewMemorized},
         {"New items", "new", "New memorized items", 1, D::NewItems},
         {"New topics", "new", "New memorized topics", 1, D::NewTopics}},
        {{"Forgetting index", "fi", "Forgetting index", 1000},
         {"Retention", "retention", "Retention", 100},
         {"Recall", "Recall", "Recall [%]", 1000},
         {"R in QV16", "R QV16", "Retrievability Alg-QV16 [%]", 1000},
         {"R in QV18", "R QV17", "Retrievability Alg-QV18 [%]", 1000},
         {"QV16/QV18 Diff", "Metric", "QV18 vs. QV16 recall difference [pp]", 100, D::RecallDifference},
         {"QV16 Metric", "Metric QV16", "Alg-QV16 R-Metric [pp]", 1000},
         {"QV18 Metric", "Metric QV17", "Alg-QV18 R-Metric [pp]", 1000},
         {"R-Metric", "Metric", "QV18 vs. QV16 R-metric [pp]", 1000, D::MetricDifference},
         {"Topic load", "topicload", "Topic load", 1, D::TopicLoad}},
        {{"Elements", "element overload", "Element Overload", 1000, D::ElementOverload},
         {"Items", "item overload", "Item Overload", 1000, D::ItemOverload},
         {"Topics", "topic overload", "Topic Overload", 1000, D::TopicOverload}},
        {{"Items", "itemprioritymissed", "Item priority protection", 100000},
         {"Topics", "topicprioritymissed", "Topic priority protection", 100000}},
    };
    return table;
}

// Guards the low end only; a day past the end of the queue is left to GetItem.
int32_t At(const TQueue &q, int day) { return day < 1 ? 0 : q.GetItem(day); }

int Days(const TQueue &q) { return std::min(q.Size, MaxSeriesDays); }

int32_t Overload(double done, double outstanding)
{
    if (done == 0 || outstanding == 0)
        return 0;
    return int32_t(Round(std::min(1.0, done / outstanding) * 100 * 1000));
}

// Day 1 is 0; later days the rise over a non-zero previous day.
void NewPerDay(TQueue &out, int days, const std::function<int64_t(int)> &value)
{
    // Day 1 has no day before it to compare with; it is written even when days is 0.
    out.SetItem(1, 0);
    for (int d = 2; d <= days; ++d) {
        // Totals of 100, 130 and 120 give 0, 30 and 0. A previous day of 0 also gives 0, so the
        // jump after a day without data does not count as new. The 64-bit type keeps the
        // difference from overflowing.
        const int64_t before = value(d - 1), diff = value(d) - before;
        out.SetItem(d, before != 0 && diff > 0 ? int32_t(diff) : 0);
    }
}

} // namespace

// Returns a reference to one static string, so assigning to the result changes the name for the
// whole program.
QString &UseSeriesName()
{
    static QString name;
    return name;
}

QStringList UseCategoryCaptions()
{
    return {QStringLiteral("Work done"),      QStringLiteral("Outstanding"), QStringLiteral("Burden"),
            QStringLiteral("Element count"),  QStringLiteral("Memorized"),   QStringLiteral("Newly memorized"),
            QStringLiteral("Efficiency"),     QStringLiteral("Overload"),    QStringLiteral("Priority protection")};
}

QStringList UseSetCaptions(int category, const QString &tasklistName)
{
    QStringList captions;
    // A category outside the table gives an empty list instead of an invalid index.
    if (category < 0 || category >= int(Categories().size()))
        return captions;
    for (const TTab &t : Categories()[category])
        captions << (t.Derived == D::Tasklist ? QStringLiteral("Tasklist (") + tasklistName + u')'
                                              : QString::fromLatin1(t.Tab));
    return captions;
}

TUseSeries UseSeriesOf(int category, int tab, int tasklistNo, const QString &tasklistName)
{
    if (category < 0 || category >= int(Categories().size()) || tab < 0 ||
        tab >= int(Categories()[category].size()))
        return {};
    const TTab &t = Categories()[category][tab];
    TUseSeries s{QString::fromLatin1(t.Name), QString::fromLatin1(t.Caption), t.Divisor, t.Derived};
    if (t.Derived == D::Tasklist) {
        // The number becomes part of the name, so tasklist 3 is the series "Tasklist3"; the
        // caption takes the tasklist's name instead.
        s.Name += QString::number(tasklistNo);
        s.Caption += tasklistName;
    }
    return s;
}

// The first match in table order wins, so moving rows can change the divisor of a name that
// several tabs share. Tasklist rows are passed over because their real names carry a number.
double UseSeriesDivisor(const QString &name)
{
    for (const auto &category : Categories())
        for (const TTab &t : category)
            if (t.Derived != D::Tasklist && name == QLatin1String(t.Name))
                return t.Divisor;
    return 1;
}

std::unique_ptr<TQueue> LoadUseSeries(const QString &statsFolder, const QString &name)
{
    auto q = std::make_unique<TQueue>(QString(), InMemory);
    const QString file = statsFolder + u'/' + name + QStringLiteral(".dat");
    // Only a regular file is read; a missing one, or a folder of that name, leaves the queue
    // empty.
    if (QFileInfo(file).isFile())
        q->LoadFromFile(file);
    return q;
}

// Source series are read from disk on each call, so the result follows the files as they are then.
// In most cases the length comes from the sources; the two comparison series run to today instead.
std::unique_ptr<TQueue> DeriveUseSeries(TDerivedSeries kind, const QString &statsFolder, int today)
{
    auto out = std::make_unique<TQueue>(QString(), InMemory);
    auto load = [&](const char *name) { return LoadUseSeries(statsFolder, QString::fromLatin1(name)); };
    TQueue &o = *out;
    today = std::min(today, MaxSeriesDays);
    switch (kind) {
    // Nothing is computed for these two kinds; the caller gets an empty queue.
    case D::None:
    case D::Tasklist: break;
    case D::TopicCount: {
        const auto total = load("total"), items = load("itemtotal");
        // Topics are what remains of the total after the items, held to 0 when the two files
        // disagree.
        for (int d = 1; d <= Days(*total); ++d)
            o.SetItem(d, std::max<int32_t>(0, At(*total, d) - At(*items, d)));
        break;
    }
    case D::MemorizedTopics: {
        const auto all = load("memorized"), items = load("itemmemorized");
        for (int d = 1; d <= Days(*all); ++d)
            o.SetItem(d, At(*all, d) - At(*items, d));
        break;
    }
    case D::NewMemorized: {
        const auto all = load("memorized");
        NewPerDay(o, Days(*all), [&](int d) { return int64_t(At(*all, d)); });
        break;
    }
    case D::NewItems: {
        const auto items = load("itemmemorized");
        NewPerDay(o, Days(*items), [&](int d) { return int64_t(At(*items, d)); });
        break;
    }
    case D::NewTopics: {
        const auto all = load("memorized"), items = load("itemmemorized");
        // Widened before the subtraction, so the difference is taken in 64 bits.
        NewPerDay(o, Days(*all), [&](int d) { return int64_t(At(*all, d)) - At(*items, d); });
        break;
    }
    case D::OutstandingTopics: {
        const auto all = load("outstanding"), items = load("itemoutstanding");
        for (int d = 1; d <= Days(*all); ++d)
            o.SetItem(d, std::max<int32_t>(0, At(*all, d) - At(*items, d)));
        break;
    }
    case D::TopicLoad: {
        const auto all = load("outstanding"), items = load("itemoutstanding");
        for (int d = 1; d <= Days(*all); ++d) {
            const double n = At(*all, d), i = At(*items, d);
            // The share of topics in percent: 200 outstanding with 150 items gives 25. The
            // conditions rule out a division by zero and a negative share.
            o.SetItem(d, n > 0 && i < n ? int32_t(Round((n - i) / n * 100)) : 0);
        }
        break;
    }
    case D::Repetitions: {
        const auto items = load("itemreps"), topics = load("topicreps");
        // The longer series sets the length, so this relies on GetItem answering for days past the
        // end of the shorter one.
        for (int d = 1; d <= std::max(Days(*items), Days(*topics)); ++d)
            o.SetItem(d, At(*items, d) + At(*topics, d));
        break;
    }
    case D::ItemOverload: {
        const auto reps = load("itemreps"), outstanding = load("itemoutstanding");
        o.SetItem(1, 0);
        for (int d = 2; d <= Days(*reps); ++d)
            o.SetItem(d, Overload(At(*reps, d), At(*outstanding, d)));
        break;
    }
    case D::TopicOverload: {
        const auto reps = load("topicreps"), all = load("outstanding"), items = load("itemoutstanding");
        o.SetItem(1, 0);
        // The topics outstanding are worked out in double, which keeps the subtraction clear of
        // 32-bit overflow.
        for (int d = 2; d <= Days(*reps); ++d)
            o.SetItem(d, Overload(At(*reps, d), double(At(*all, d)) - At(*items, d)));
        break;
    }
    case D::ElementOverload: {
        const auto items = load("itemreps"), topics = load("topicreps"), all = load("outstanding");
        o.SetItem(1, 0);
        for (int d = 2; d <= Days(*all); ++d)
            o.SetItem(d, Overload(double(At(*items, d)) + At(*topics, d), At(*all, d)));
        break;
    }
    case D::RecallDifference: {
        const auto r = load("Recall"), a = load("R QV16"), b = load("R QV17");
        for (int d = 1; d <= today; ++d) {
            const double rv = At(*r, d) / 100000.0, av = At(*a, d) / 100000.0, bv = At(*b, d) / 100000.0;
            // Compares how far each prediction lies from the measured recall. With recall 0.90 and
            // predictions 0.85 and 0.92 it is (0.05 - 0.02) * 10000 = 300, shown as 3 through the
            // divisor of 100. Positive means the second prediction is nearer; a day lacking either
            // prediction gives 0.
            o.SetItem(d, av != 0 && bv != 0 ? int32_t(Round((std::abs(rv - av) - std::abs(rv - bv)) * 10000)) : 0);
        }
        break;
    }
    case D::MetricDifference: {
        const auto a = load("Metric QV16"), b = load("Metric QV17");
        // Stored metrics of 7000 and 5000 give 0.07 - 0.05 = 0.02, written as 2000 and shown as 2
        // through the divisor of 1000.
        for (int d = 1; d <= today; ++d)
            o.SetItem(d, int32_t(Round((At(*a, d) / 100000.0 - At(*b, d) / 100000.0) * 100000)));
        break;
    }
    }
    return out;
}

void ShowUseSeries(TGraph &graph, TPaintBox *paintBox, std::unique_ptr<TQueue> series, const QString &name,
                   const QString &caption, double divisor, int today)
{
    UseSeriesName() = name;
    // Must precede SetUpXYArrays, which divides each queue value by it.
    DataDivisor() = divisor;
    graph.PaintBox = paintBox;
    graph.XLabel = QStringLiteral("Day");
    graph.YLabel = caption.isEmpty() ? CapitalizeWords(name) : caption;
    graph.XDec = 0;
    graph.YDec = name.contains(QLatin1String("prioritymissed")) ? 3 : 0;
    graph.Descriptions.clear();
    graph.XFormat = xfDay;
    graph.YMin = 0;
    graph.YMinZero = false;
    // The count of date labels is worked out at paint time from the width of the box, in SetXStep.
    graph.XCalibrations = 0;
    graph.Connect = true;
    // The queue has to be in place before the two calls below, since both read it.
    graph.DataQueue = std::move(series);
    int first = 1, last = today;
    graph.NarrowToNonZero(first, last);
    graph.SetUpXYArrays(first, last);
}

QString UseSeriesCsv(const TQueue &series, double divisor, int today, const std::function<double(int)> &dayToDate)
{
    QString text;
    bool started = false;
    for (int d = 1; d <= today; ++d) {
        const double x = At(series, d) / divisor;
        // Zeros are dropped only before the first value: 0, 0, 5, 0, 7 gives lines for 5, 0 and 7.
        if (!started && x == 0)
            continue;
        started = true;
        QString date = FormatDateTime(QStringLiteral("mmm dd, yyyy"), dayToDate(d));
        // A comma left in the date would split it into two CSV fields. The double space this
        // leaves is closed again by ParseUseSeriesCsv.
        date.replace(u',', u' ');
        text += date + u',' + FormatFloat(QStringLiteral("0.######"), x) + QStringLiteral(",\r\n");
    }
    return text;
}

std::unique_ptr<TQueue> ParseUseSeriesCsv(const QString &text, double divisor,
                                          const std::function<int(const QString &)> &dateToDay)
{
    auto out = std::make_unique<TQueue>(QString(), InMemory);
    const QString strip = QStringLiteral("\f\r ,.:");
    // line is a copy because it is consumed: the first NextToken takes the date off it, and the
    // second then finds the value.
    for (QString line : text.split(u'\n')) {
        // Splitting at LF leaves the CR of a CR LF line end behind.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QString date = NextToken(line, u',');
        int from = 0, to = int(date.size());
        // The two loops stop where they meet, so a field made up only of these characters becomes
        // an empty date.
        while (from < to && strip.contains(date[from]))
            ++from;
        while (to > from && strip.contains(date[to - 1]))
            --to;
        date = date.mid(from, to - from);
        // "Jan 05  2024" becomes "Jan 05 2024", which is exactly the 11 characters kept below;
        // anything after them is cut.
        date.replace(QLatin1String("  "), QLatin1String(" "));
        date = date.left(11);
        // A value that cannot be read counts as 0, and the day is still written.
        const double value = StrToFloatDef(NextToken(line, u',').trimmed(), 0);
        const int day = dateToDay(date);
        if (day < 1)
            continue;
        // Undoes the division of the export: 12.5 with a divisor of 1000 is stored as 12500. A
        // later line for the same day replaces the earlier one.
        out->SetItem(day, int32_t(Round(value * divisor)));
    }
    return out;
}
