// The month and year statistics files of the plan's totals.
#include "planning/PlanStatistics.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Shell.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileCopy.h"
#include "core/files/Folders.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "planning/PlanReports.h"
#include "planning/ScheduleTable.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

// The options of the last "Totals".
bool DailyTotals = true, MonthlyStatistics = true, AnnualStatistics = false;

// Spaces around the number are allowed. On failure value is set to 0, so callers must go by the
// result.
bool wholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Letter case is ignored, so "Reading" and "reading" share a column; -1 when there is none.
int columnOf(const TStatistics &table, const QString &name)
{
    for (int c = 0; c < table.Headers.size(); ++c)
        if (table.Headers[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Rows become short when a column is added after they were filled. Code that indexes a row by
// header column needs this first; longer rows are not cut.
void padRows(TStatistics &table)
{
    for (QList<double> &row : table.Body)
        while (row.size() < table.Headers.size())
            row << 0;
}

// The comma after the last cell gives an empty last field on reading, which LoadStatisticsFile
// uses as the end of a row.
QString cells(const QStringList &values)
{
    QString line;
    for (const QString &v : values)
        line += v + u',';
    return line;
}

// Fewer decimals are shown as the value grows: 450 minutes over 30 days is 15 and gets one
// decimal, 5 would get two and 90 none. No days, or an average below 0.001, gives "-".
QString monthlyAverage(double sum, int days)
{
    const double x = days > 0 ? sum / days : 0;
    if (x < 0.001)
        return QStringLiteral("-");
    return FormatFloat(x < 10 ? QStringLiteral("0.00") : x < 60 ? QStringLiteral("0.0") : QStringLiteral("0"), x);
}

// The limit is in minutes but the output in hours: 90 is written as 1.5 hours with two decimals,
// and from 120 minutes on one decimal is enough.
QString monthlyTotal(double minutes)
{
    if (minutes == 0)
        return QStringLiteral("-");
    return FormatFloat(minutes >= 120 ? QStringLiteral("0.0") : QStringLiteral("0.00"), minutes / 60);
}

} // namespace

// Reads fixed positions: "Dec 10, 2026, Thu" has the month at 0, the day at 4 and the year at 8.
// The three texts are filled in even when the parse fails, and the first part that does not fit is
// the one reported.
bool ParseScheduleDate(const QString &box, TScheduleDate &date)
{
    date.YearText = box.mid(8, 4);
    date.MonthText = box.left(3);
    date.DayText = box.mid(4, 2);
    if (!wholeNumber(date.YearText, date.Year) || date.Year < 1980 || date.Year > 2100) {
        ErrorMsg(QStringLiteral("Cannot determine the year: ") + quoted(date.YearText));
        return false;
    }
    date.Month = date.MonthText.size() == 3 ? MonthFromText(date.MonthText) : 0;
    if (date.Month == 0) {
        ErrorMsg(QStringLiteral("Cannot determine the month: ") + quoted(date.MonthText));
        return false;
    }
    if (!wholeNumber(date.DayText, date.Day)) {
        ErrorMsg(QStringLiteral("Cannot determine the day of the month: ") + quoted(date.DayText));
        return false;
    }
    return true;
}

// Day and year are padded to two digits because labels are compared as text, and
// BuildMonthlySummary expects the month at position 3.
QString StatisticsDayLabel(int year, int month, int day)
{
    return QStringLiteral("%1.%2.%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(MonthAbbreviation(month))
        .arg(year % 100, 2, 10, QLatin1Char('0'));
}

QString StatisticsFolder(const QString &yearText)
{
    QString folder = TScheduleTable::PlansFolder() + QStringLiteral("/stats/") + yearText;
    // Asks again until a folder can be made. Cancelling or a blank path gives an empty result, on
    // which both update functions stop.
    while (!ForceFolderPath(folder))
        if (!InputTextDefault(QStringLiteral("Schedule statistics"), QStringLiteral("Path:"), folder)
            || folder.trimmed().isEmpty())
            return {};
    return QDir::cleanPath(folder) + u'/';
}

// The folder must end in "/", as StatisticsFolder returns it, because the name is simply appended.
QString MonthStatisticsFile(const QString &folder, int year, int month)
{
    return folder + QString::number(year) + u' ' + MonthAbbreviation(month) + QStringLiteral(".csv");
}

void ClearStatistics(TStatistics &table)
{
    table = TStatistics();
}

// The table is cleared first, so a month without a file gives an empty table and no message.
// UpdateAnnualStatistics relies on this for months that have no file.
void LoadStatisticsFile(TStatistics &table, const QString &fileName, int year, int month)
{
    ClearStatistics(table);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = DecodeText(file.readAll()).split(u'\n');
    const int daysInMonth = QDate(year, month, 1).daysInMonth();
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = QString(lines[i]).remove(u'\r').split(u',');
        if (i == 0) {
            // Leaves out the label column and the empty field behind the last comma, so that
            // Headers[0] belongs to the first value of a row.
            for (const QString &f : fields)
                if (f != QLatin1String("Date") && !f.isEmpty())
                    table.Headers << f;
            continue;
        }
        // Blank lines and the average line are not days; the averages are computed afresh on
        // writing.
        const QString label = fields.value(0);
        if (label.isEmpty() || label == QLatin1String("Average"))
            continue;
        int day = 0;
        for (int d = 1; d <= daysInMonth && day == 0; ++d)
            if (StatisticsDayLabel(year, month, d).compare(label, Qt::CaseInsensitive) == 0)
                day = d;
        if (day == 0)
            continue; // no day of this month: it cannot be placed
        // Row day - 1 always holds that day. If the 5th is the first day in the file, rows 0 to 3
        // are added with empty labels and no values.
        while (table.Body.size() < day) {
            table.Body << QList<double>();
            table.Dates << QString();
        }
        table.Dates[day - 1] = StatisticsDayLabel(year, month, day);
        QList<double> values;
        // Stops at the first empty field. A number that cannot be read counts as 0 instead of
        // being skipped, which keeps the later values under their own headers.
        for (int f = 1; f < fields.size() && !fields[f].isEmpty(); ++f) {
            double x = 0;
            int code = 0;
            StrToFloatAnySep(fields[f], x, code);
            values << (code == 0 ? x : 0);
        }
        table.Body[day - 1] = values;
    }
}

void AddDayToStatistics(TStatistics &table, const QString &dateKey)
{
    qsizetype row = table.Dates.indexOf(dateKey);
    // A new day takes its own row, the day of the month ("dd.mmm.yy"), as
    // the rows of a month file are placed when it is read.
    int day = 0;
    if (row < 0 && wholeNumber(dateKey.left(2), day) && day >= 1 && day <= 31) {
        while (table.Dates.size() < day) {
            table.Dates << QString();
            table.Body << QList<double>();
        }
        // A place held by a different label is not overwritten; the new day is then appended at
        // the end.
        if (table.Dates[day - 1].isEmpty()) {
            table.Dates[day - 1] = dateKey;
            row = day - 1;
        }
    }
    if (row < 0) {
        table.Dates << dateKey;
        table.Body << QList<double>();
        row = table.Dates.size() - 1;
    }
    // The day's row is replaced, not added to, so running the totals twice for one day does not
    // count its time twice.
    table.Body[row] = QList<double>(table.Headers.size(), 0);
    for (const TActivityRec &t : PlanTotals) {
        if (t.Sum == 0)
            continue;
        int col = columnOf(table, t.Name);
        if (col < 0) {
            table.Headers << t.Name;
            col = int(table.Headers.size()) - 1;
        }
        // The row was sized before this column existed, so it has to grow with it.
        while (table.Body[row].size() <= col)
            table.Body[row] << 0;
        table.Body[row][col] = t.Sum;
    }
}

void ComputeStatisticsTotals(TStatistics &table)
{
    // Without the padding, row[c] below would run past the end of a short row.
    padRows(table);
    table.Totals = QList<double>(table.Headers.size(), 0);
    for (const QList<double> &row : table.Body)
        for (int c = 0; c < table.Headers.size(); ++c)
            table.Totals[c] += row[c];
}

void SortStatisticsColumns(TStatistics &table)
{
    padRows(table);
    if (table.Totals.size() != table.Headers.size())
        ComputeStatisticsTotals(table);
    // Swaps neighbours until a pass finds nothing to swap, moving header, total and the cells of
    // each row together. Totals 10, 30, 20 become 30, 20, 10. Equal totals are not swapped, which
    // keeps their order and lets the loop end.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int c = 0; c + 1 < table.Headers.size(); ++c)
            if (table.Totals[c] < table.Totals[c + 1]) {
                table.Headers.swapItemsAt(c, c + 1);
                table.Totals.swapItemsAt(c, c + 1);
                for (QList<double> &row : table.Body)
                    row.swapItemsAt(c, c + 1);
                swapped = true;
            }
    }
}

void MergeMonthIntoYear(TStatistics &year, const TStatistics &month)
{
    // All new columns are added before any row is built, so each row of this month has full width.
    // Rows merged earlier stay short until padRows fills them.
    for (const QString &h : month.Headers)
        if (columnOf(year, h) < 0)
            year.Headers << h;
    for (int r = 0; r < month.Body.size(); ++r) {
        QList<double> row(year.Headers.size(), 0);
        // Columns are matched by name, since each month file has its own column order. If the year
        // has Reading, Mail and the month Mail, Reading, month column 0 goes to 1 and column 1 to
        // 0.
        for (int c = 0; c < month.Body[r].size() && c < month.Headers.size(); ++c)
            row[columnOf(year, month.Headers[c])] = month.Body[r][c];
        year.Body << row;
        year.Dates << month.Dates.value(r);
    }
}

TStatistics BuildMonthlySummary(const TStatistics &year)
{
    TStatistics summary;
    summary.Headers = year.Headers;
    for (int r = 0; r < year.Body.size(); ++r) {
        const QString label = year.Dates.value(r);
        // "10.Dec.26" gives "Dec" and so 12. Rows with an empty label, the days without data, give
        // 0 and are left out of both sums and day counts.
        const int m = label.size() >= 6 ? MonthFromText(label.mid(3, 3)) : 0;
        if (m == 0)
            continue;
        // Summary row m - 1 is month m. Earlier months without data get a row with an empty name
        // and zeros.
        while (summary.Body.size() < m) {
            summary.Body << QList<double>(year.Headers.size(), 0);
            summary.Dates << QString();
            summary.Days << 0;
        }
        summary.Dates[m - 1] = QLocale::c().standaloneMonthName(m);
        // The reference is taken only after the lists have grown, as appending to Body could make
        // it invalid.
        QList<double> &row = summary.Body[m - 1];
        for (int c = 0; c < year.Body[r].size() && c < row.size(); ++c)
            row[c] += year.Body[r][c];
        ++summary.Days[m - 1];
    }
    return summary;
}

// Also changes the table it is given: the totals are recomputed and the columns reordered, largest
// total first.
QStringList StatisticsLines(TStatistics &table, bool yearFile)
{
    ComputeStatisticsTotals(table);
    SortStatisticsColumns(table);
    // Columns whose total is not above 0 are left out of the header, the average and the day rows.
    QList<int> written;
    for (int c = 0; c < table.Headers.size(); ++c)
        if (table.Totals[c] > 0)
            written << c;
    QStringList lines, header{QStringLiteral("Date")};
    for (int c : written)
        header << table.Headers[c];
    lines << cells(header);
    // A table without rows gets no average line, which also avoids dividing by zero.
    if (!table.Body.isEmpty()) {
        // Every row counts, the days of a month without data included.
        const qsizetype rows = table.Body.size();
        QStringList average{QStringLiteral("Average")};
        for (int c : written)
            average << FormatFloat(QStringLiteral("0.00"), table.Totals[c] / rows);
        lines << cells(average) << QString();
    }
    if (yearFile) {
        const TStatistics summary = BuildMonthlySummary(table);
        lines << QStringLiteral("=====,MONTHLY AVERAGES (minutes)");
        for (int m = 0; m < summary.Body.size(); ++m) {
            QStringList row{summary.Dates[m]};
            // Runs over all columns, not just the written ones. After sorting, those with a
            // positive total come first, so the cells still line up with the header.
            for (int c = 0; c < table.Headers.size(); ++c)
                row << monthlyAverage(summary.Body[m][c], summary.Days[m]);
            lines << cells(row);
        }
        lines << QString() << QStringLiteral("=====,MONTHLY TOTALS (hours)");
        for (int m = 0; m < summary.Body.size(); ++m) {
            QStringList row{summary.Dates[m]};
            for (int c = 0; c < table.Headers.size(); ++c)
                row << monthlyTotal(summary.Body[m][c]);
            lines << cells(row);
        }
        lines << QString();
    }
    for (int r = 0; r < table.Body.size(); ++r) {
        QStringList row{table.Dates.value(r)};
        for (int c : written)
            row << FormatFloat(QStringLiteral("0.##"), table.Body[r][c]);
        lines << cells(row);
    }
    return lines;
}

// The existing file is copied to the backup folder first. If that fails, nothing is written and
// the old file stays as it is.
bool WriteStatisticsFile(const QString &fileName, TStatistics &table, bool yearFile)
{
    if (QFileInfo::exists(fileName)) {
        const QFileInfo info(fileName);
        const QString backup = info.dir().filePath(QStringLiteral("backup"));
        if (!ForceFolderPath(backup) || !CopyFileChecked(fileName, backup + u'/' + info.fileName()))
            return false;
    }
    return WriteReportLines(fileName, StatisticsLines(table, yearFile), false);
}

bool UpdateMonthlyStatistics(const QString &box)
{
    TScheduleDate date;
    if (!ParseScheduleDate(box, date)) {
        // Also cancels the annual update that TotalsClick would run next, which would fail on the
        // same name and show the message again.
        AnnualStatistics = false;
        return false;
    }
    // "Dec 10, 2026" gives "10.Dec.26", the form of the row labels, so that AddDayToStatistics
    // finds a row already present for the day.
    const QString key = date.DayText + u'.' + date.MonthText + u'.' + date.YearText.right(2);
    const QString folder = StatisticsFolder(date.YearText);
    if (folder.isEmpty())
        return false;
    const QString file = MonthStatisticsFile(folder, date.Year, date.Month);
    TStatistics month;
    LoadStatisticsFile(month, file, date.Year, date.Month);
    AddDayToStatistics(month, key);
    ComputeStatisticsTotals(month);
    if (!WriteStatisticsFile(file, month, false)) {
        InfoMsg(QStringLiteral("Monthly statistics have not been updated"));
        return false;
    }
    return true;
}

// Built from the twelve month files alone; the old year file is not read. The month file must
// therefore be up to date before this runs.
bool UpdateAnnualStatistics(const QString &box)
{
    TScheduleDate date;
    if (!ParseScheduleDate(box, date))
        return false;
    const QString folder = StatisticsFolder(date.YearText);
    if (folder.isEmpty())
        return false;
    const QString file = folder + date.YearText + QStringLiteral(" Year Totals.csv");
    const TWaitCursor wait;
    TStatistics year;
    for (int m = 1; m <= 12; ++m) {
        TStatistics month;
        LoadStatisticsFile(month, MonthStatisticsFile(folder, date.Year, m), date.Year, m);
        MergeMonthIntoYear(year, month);
    }
    ComputeStatisticsTotals(year);
    if (!WriteStatisticsFile(file, year, true))
        return false;
    ShellOpenWrittenFile(file);
    return true;
}

void TotalsClick(TScheduleTable &plan)
{
    QString answer;
    ChooseChecks(QStringLiteral("Choose statistics options:"), QStringLiteral("DMa"),
                 {QStringLiteral("Display daily totals"), QStringLiteral("Monthly statistics update"),
                  QStringLiteral("Annual statistics update")},
                 answer);
    if (answer.isEmpty())
        return;
    DailyTotals = answer.contains(u'D');
    MonthlyStatistics = answer.contains(u'M');
    AnnualStatistics = answer.contains(u'A');
    if (!DailyTotals && !MonthlyStatistics && !AnnualStatistics)
        return;
    // The totals page and the month file both work from PlanTotals, so it is filled before either.
    CollectTotals(plan);
    SortTotals(PlanTotals);
    if (DailyTotals)
        ExportReport(plan, PlanReportKind::Totals);
    // The annual option alone also updates the month file, because the year is gathered from it
    // and would otherwise miss this day's new totals.
    if (MonthlyStatistics || AnnualStatistics)
        UpdateMonthlyStatistics(plan.ScheduleBox);
    if (AnnualStatistics)
        UpdateAnnualStatistics(plan.ScheduleBox);
}
