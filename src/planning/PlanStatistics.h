#pragma once
// The plan's statistics files: the time per activity name of each day's
// schedule kept in one CSV file per month (a row per day, a column per name)
// and one per year gathering the months with monthly averages and totals.
// They live in the plans folder under stats/<year>/ and are text for the
// learner (UTF-8, TextFiles.h; one written earlier in the ANSI code page is
// read as written) with CR LF line ends, every cell followed by ",".
#include <QList>
#include <QString>
#include <QStringList>

class TScheduleTable;

struct TStatistics {
    QStringList Headers;         // column names
    QStringList Dates;           // row labels: "dd.mmm.yy" or a month name
    QList<QList<double>> Body;   // Body[row][column], minutes; rows may be short
    QList<double> Totals;        // column sums
    QList<int> Days;             // month rows: the day rows counted in
};

// The day a day's schedule name "mmm dd, yyyy, ddd" gives; false with the
// message for a name that gives none.
struct TScheduleDate {
    int Year = 0, Month = 0, Day = 0;
    QString YearText, MonthText, DayText;
};
bool ParseScheduleDate(const QString &box, TScheduleDate &date);
// The row label of a day: "10.Dec.26".
QString StatisticsDayLabel(int year, int month, int day);
// The year's statistics folder (made when missing; another asked for when it
// cannot be), with a trailing "/"; empty when none.
QString StatisticsFolder(const QString &yearText);
QString MonthStatisticsFile(const QString &folder, int year, int month);

void ClearStatistics(TStatistics &table);
// A month file into table, rows placed by their day of the month.
void LoadStatisticsFile(TStatistics &table, const QString &fileName, int year, int month);
// The row dateKey takes the plan's totals (PlanTotals).
void AddDayToStatistics(TStatistics &table, const QString &dateKey);
void ComputeStatisticsTotals(TStatistics &table);
void SortStatisticsColumns(TStatistics &table);
void MergeMonthIntoYear(TStatistics &year, const TStatistics &month);
TStatistics BuildMonthlySummary(const TStatistics &year);
// The lines of a file; the year file with its monthly sections.
QStringList StatisticsLines(TStatistics &table, bool yearFile);
// Keeps the old file in backup/ beside it, then writes the table.
bool WriteStatisticsFile(const QString &fileName, TStatistics &table, bool yearFile);

// The month file of the schedule's day takes the day's totals; false when
// the schedule is not a day's or the file was not written.
bool UpdateMonthlyStatistics(const QString &box);
// The year file rebuilt from the month files, then opened.
bool UpdateAnnualStatistics(const QString &box);
// "Totals": the options, the totals page and the statistics updates.
void TotalsClick(TScheduleTable &plan);
