#pragma once
// The daily use statistics of the analysis window's "&Use" page: the series
// each category tab shows, the series derived from the stored ones, the shown
// series on the window's graph, and the series as CSV text both ways.
//
// A stored series is the file stats/<name>.dat of the collection: one signed
// 32-bit little-endian value a day, day 1 first, no header. The page shows an
// in-memory copy, so that smoothing the view never reaches the file.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TGraph;
class TPaintBox;
class TQueue;

// The series shown last (export and import act on it); empty at start.
QString &UseSeriesName();

// How a shown series comes about: read from its file, or derived.
enum class TDerivedSeries {
    None,
    TopicCount,
    MemorizedTopics,
    NewMemorized,
    NewItems,
    NewTopics,
    OutstandingTopics,
    TopicLoad,
    Repetitions,
    ItemOverload,
    TopicOverload,
    ElementOverload,
    RecallDifference,
    MetricDifference,
    Tasklist,
};

struct TUseSeries {
    QString Name;    // the file's base name (of the derived series: its own name)
    QString Caption; // the Y caption; empty: the name with its words capitalised
    double Divisor = 1;
    TDerivedSeries Derived = TDerivedSeries::None;
};

// The nine categories of the primary row.
QStringList UseCategoryCaptions();
// The series tabs of a category (the tasklist tab names the current tasklist).
QStringList UseSetCaptions(int category, const QString &tasklistName);
// What a category's series tab shows; a name of "" for a tab out of range.
TUseSeries UseSeriesOf(int category, int tab, int tasklistNo, const QString &tasklistName);
// The divisor of a series by name (the first tab that shows it; 1 for a name
// no tab shows, a tasklist's series included).
double UseSeriesDivisor(const QString &name);

// stats/<name>.dat of the collection folder in memory; empty when missing.
std::unique_ptr<TQueue> LoadUseSeries(const QString &statsFolder, const QString &name);
// A derived series from the stored ones (days counted up to 65535).
std::unique_ptr<TQueue> DeriveUseSeries(TDerivedSeries kind, const QString &statsFolder, int today);

// Sets the graph up for a series over days 1..today, narrowed to the span
// without leading and trailing zeros; the graph takes the queue. Sets
// UseSeriesName and DataDivisor.
void ShowUseSeries(TGraph &graph, TPaintBox *paintBox, std::unique_ptr<TQueue> series, const QString &name,
                   const QString &caption, double divisor, int today);

// The CSV lines of a series, days 1..today, from the first non-zero day on:
// "Jan 05  2024,12.5," (the date "mmm dd, yyyy" with its comma made a
// space), CR LF after each.
QString UseSeriesCsv(const TQueue &series, double divisor, int today,
                     const std::function<double(int)> &dayToDate);

// The series read back from CSV text: position day number := round(value x
// divisor); lines whose date gives a day below 1 are skipped.
std::unique_ptr<TQueue> ParseUseSeriesCsv(const QString &text, double divisor,
                                          const std::function<int(const QString &)> &dateToDay);
