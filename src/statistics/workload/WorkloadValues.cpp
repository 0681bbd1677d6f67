/*
 * Turns the collection's day and month figures into the text, hidden numbers and colours of the
 * calendar's cells. FillMonthPanel and FillYearPanel each walk their rows, read the figures for
 * the mode, write a cell and add to running totals, from which the summary rows are then made.
 * Modes up to dmTopics read scheduled work from the database, and the later ones read retention
 * records, so both fills branch on the order of the enum. The table must have been given its size
 * first, because writes outside it are dropped.
 */
#include "statistics/workload/WorkloadValues.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "memory/model/Retention.h"
#include "platform/Rounding.h"

#include <QDate>
#include <algorithm>
#include <cstdio>

// ---- The cell table ----

void TWorkloadCells::SetSize(int cols, int rows)
{
    FCols = std::max(cols, 0);
    FRows = std::max(rows, 0);
    // A new vector replaces the old one, so resizing drops all texts, numbers and colours.
    FCells = QVector<TWorkloadCell>(FCols * FRows);
}

const TWorkloadCell &TWorkloadCells::Cell(int col, int row) const
{
    // Static, so that the reference returned for a position outside the table stays valid after
    // the call.
    static const TWorkloadCell empty;
    if (col < 0 || row < 0 || col >= FCols || row >= FRows)
        return empty;
    // Cells are stored row by row: with 8 columns, column 3 of row 2 is at index 2 * 8 + 3 = 19.
    return FCells[row * FCols + col];
}

void TWorkloadCells::Set(int col, int row, const QString &text, int32_t number)
{
    if (col < 0 || row < 0 || col >= FCols || row >= FRows)
        return;
    // Color is left as it was, so a caller that reuses a cell must also call SetColor to get rid
    // of an old colour.
    TWorkloadCell &cell = FCells[row * FCols + col];
    cell.Text = text;
    cell.Number = number;
}

void TWorkloadCells::SetColor(int col, int row, TColor color)
{
    if (col < 0 || row < 0 || col >= FCols || row >= FRows)
        return;
    FCells[row * FCols + col].Color = color;
}

void TWorkloadCells::Clear()
{
    FCells.fill(TWorkloadCell());
}

// ---- Modes ----

namespace {

// The index is the numeric value of the mode, in both directions: the order here must follow the
// enum.
const char *const ModeTexts[] = {"Workload", "Items only", "Topics only", "Retention", "Repetitions", "New items"};

QString oneDecimal(double value) { return FormatFloat(QStringLiteral("0.#"), value); }
QString whole(double value) { return FormatFloat(QStringLiteral("0"), value); }

// C's "%4.0f" and "%4.0f+%-4.0f".
QString printfWhole(double value)
{
    // The field is at least four characters wide: 7 gives three spaces and the digit. The pair
    // form pads its second number on the right, so the plus signs line up for numbers of up to
    // four digits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4.0f", value);
    return QString::fromLatin1(buffer);
}
QString printfPair(double a, double b)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%4.0f+%-4.0f", a, b);
    return QString::fromLatin1(buffer);
}

// Adds one month's totals to those of the year; a field added to TRetTotals needs a line here to
// reach the yearly figures.
void addTotals(TRetTotals &sum, const TRetTotals &t)
{
    sum.BurdenSum += t.BurdenSum;
    sum.ItemSum += t.ItemSum;
    sum.CountSum += t.CountSum;
    sum.BackItemSum += t.BackItemSum;
    sum.BackCountSum += t.BackCountSum;
    sum.NewItemSum += t.NewItemSum;
    sum.RetSum += t.RetSum;
    sum.BackRetSum += t.BackRetSum;
}

// The figures of one day from the retention records, by the repetition's
// own day and by the day of the previous repetition.
struct TDayRetention {
    double Ret = -1, BackRet = -1;
    int New = 0, Graded = 0, Sixth = 0, Total = 0;
    int BackNew = 0, BackGraded = 0, BackSixth = 0, BackTotal = 0;
};

TDayRetention readDay(int day)
{
    TDayRetention d;
    ComputeRetentionForDay(false, day, d.Ret, d.New, d.Graded, d.Sixth, d.Total);
    ComputeRetentionForDay(true, day, d.BackRet, d.BackNew, d.BackGraded, d.BackSixth, d.BackTotal);
    // Replaces the count of new items that the first call filled in; BackNew keeps the figure from
    // the second call.
    d.New = GetNewItemsForDay(day);
    return d;
}

} // namespace

TColor WorkloadModeColor(TWorkloadMode mode)
{
    switch (mode) {
    case dmAll: return clWhite;
    case dmItems: return clAqua;
    case dmTopics: return clLime;
    case dmRetention: return RGBColor(145, 145, 255);
    case dmCases: return RGBColor(151, 0, 152);
    case dmNewItems: return clAqua;
    }
    return clWhite;
}

QString WorkloadModeText(TWorkloadMode mode)
{
    // A mode out of range gets the nearest text instead of reading past the array.
    return QString::fromLatin1(ModeTexts[std::clamp(int(mode), 0, 5)]);
}

bool WorkloadModeFromText(const QString &text, TWorkloadMode &mode)
{
    // The match is exact, case included, and mode stays untouched when none is found.
    for (int i = 0; i < 6; ++i)
        if (text == QLatin1String(ModeTexts[i])) {
            mode = TWorkloadMode(i);
            return true;
        }
    return false;
}

// ---- A month panel ----

void FillMonthPanel(TWorkloadCells &cells, const TWorkloadFill &fill, int panel, int month, int year)
{
    TDatabase &db = fill.Db;
    const int c = 4 * (panel - 1);
    const QDate first(year, month, 1);
    const int monthDays = first.daysInMonth();
    cells.Set(c, 0, QStringLiteral("No"));
    cells.Set(c + 1, 0, FormatDateTime(QStringLiteral("mmm yyyy"), EncodeDate(year, month, 1)));
    cells.Set(c + 2, 0, QStringLiteral("Reps (i+t)"));
    TRetTotals t;
    // Rows that bound the days counted in the average. Days start at 1, so a firstRow of 0 means
    // that no day counted.
    int firstRow = 0, lastRow = 0;
    const int today = db.Today();
    const int oldest = db.DataRecord.OldestLastDay;
    for (int d = 1; d <= monthDays; ++d) {
        const int n = db.IntegerDayOfProcess(year, month, d);
        try {
            // Days before day 1 show no number, but the hidden number is still stored.
            cells.Set(c, d, n >= 1 ? QString::number(n) + u'.' : QString(), n);
            cells.Set(c + 1, d, FormatDateTime(fill.DateFormat, EncodeDate(year, month, d)), n);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot set date cell string"), &e);
        }
        try {
            QString text;
            TColor color = clNone;
            if (fill.Mode <= dmTopics) {
                if (n < oldest)
                    text = QStringLiteral("-");
                else {
                    int items = 0, topics = 0;
                    const int total = db.DayBurden(n, items, topics);
                    // Days from the oldest one on count towards the average, even when their cell
                    // shows a dash below.
                    if (firstRow == 0)
                        firstRow = d;
                    lastRow = d;
                    if ((total == 0 && n == oldest) || total < 0)
                        text = QStringLiteral("-");
                    else if (fill.Mode == dmAll) {
                        text = QString::number(items) + u'+' + QString::number(topics);
                        t.BurdenSum += total;
                    } else if (fill.Mode == dmItems) {
                        text = QString::number(items);
                        t.BurdenSum += items;
                    } else {
                        text = QString::number(topics);
                        t.BurdenSum += topics;
                    }
                }
            } else {
                const TDayRetention r = readDay(n);
                // For the past modes the average starts at the first day numbered above 0 and ends
                // at today at the latest, so coming days do not dilute it.
                if (n > 0 && firstRow == 0)
                    firstRow = d;
                if (n <= today)
                    lastRow = d;
                // Retention is weighted by the number of grades: 10 grades at 0.9 and 30 at 0.8
                // add up to 33, and 33 / 40 gives 82.5%, not the plain mean of 85%. A day without
                // grades adds nothing, whatever its Ret holds.
                t.RetSum += r.Graded * r.Ret;
                t.BackRetSum += r.BackGraded * r.BackRet;
                t.ItemSum += r.Graded;
                t.CountSum += r.Total;
                t.BackItemSum += r.BackGraded;
                t.BackCountSum += r.BackTotal;
                t.NewItemSum += r.New;
                if (fill.Mode == dmRetention) {
                    text = QStringLiteral("-");
                    if (r.Graded != 0)
                        text = oneDecimal(r.Ret * 100);
                    if (r.BackGraded != 0)
                        text += QStringLiteral("->") + oneDecimal(r.BackRet * 100);
                    // The colour follows the mean of both figures when there is a backward one:
                    // 0.9 and 0.8 give 1.7 * 50 = 85 percent.
                    const double shown = r.BackRet > 0 ? (r.Ret + r.BackRet) * 50 : r.Ret * 100;
                    color = PercentTextColor(FormatFloat(QStringLiteral("0%"), shown));
                } else if (fill.Mode == dmCases) {
                    if (r.Total == 0 && r.BackTotal == 0)
                        text = QStringLiteral("-");
                    else
                        text = QString::number(std::max(r.Graded + r.New, r.BackGraded + r.BackNew)) + u'+'
                               + QString::number(std::max(r.Sixth, r.BackSixth));
                    color = CasesTextColor(FormatFloat(QStringLiteral("0%"), r.Total));
                } else
                    text = QString::number(r.New);
            }
            cells.Set(c + 2, d, text, n);
            cells.SetColor(c, d, color);
            cells.SetColor(c + 3, d, color);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot set repetitions grid cell"), &e);
        }
    }
    // Blanks the rows a short month does not use, so that nothing stays from a longer month shown
    // in the panel before: a month of 30 days clears row 31.
    for (int d = monthDays + 1; d <= 31; ++d)
        for (int k = 0; k < 3; ++k) {
            cells.Set(c + k, d, QStringLiteral(" "));
            cells.SetColor(c + k, d, clNone);
        }
    cells.SetColor(c + 3, 0, clNone);
    for (int d = monthDays + 1; d < WorkloadRows; ++d)
        cells.SetColor(c + 3, d, clNone);

    // Sum and Average.
    QString sum, average;
    switch (fill.Mode) {
    case dmRetention: sum = QStringLiteral("N/A"); break;
    case dmCases:
        // The second part is what remains of all repetitions after graded and new items: 100 in
        // total, 60 graded and 10 new give 70+30.
        sum = QString::number(t.ItemSum + t.NewItemSum) + u'+' + QString::number(t.CountSum - t.ItemSum - t.NewItemSum);
        break;
    case dmNewItems: sum = QString::number(t.NewItemSum); break;
    default: sum = QString::number(t.BurdenSum);
    }
    // Both ends count, so rows 3 to 12 make 10 days. In the past modes a month wholly in the
    // future has firstRow 1 and lastRow 0, hence 0 days and N/A below, which also avoids a
    // division by zero.
    const int days = lastRow - firstRow + 1;
    if (firstRow == 0)
        average = QStringLiteral("0");
    else if (days < 1)
        average = QStringLiteral("N/A");
    else
        switch (fill.Mode) {
        case dmRetention: {
            const QString s1 = t.ItemSum > 0 ? oneDecimal(t.RetSum / t.ItemSum * 100) : QStringLiteral("-");
            const QString s2 = t.BackItemSum > 0 ? oneDecimal(t.BackRetSum / t.BackItemSum * 100) : QStringLiteral("-");
            // Shows both retentions joined by a plus, or the one that exists when the other is a
            // dash; if both are dashes, a single dash remains.
            average = s1 == QLatin1String("-") ? s2 : s2 == QLatin1String("-") ? s1 : s1 + u'+' + s2;
            break;
        }
        case dmCases:
            average = whole(double(t.ItemSum + t.NewItemSum) / days) + u'+'
                      + whole(double(t.CountSum - t.ItemSum - t.NewItemSum) / days);
            break;
        case dmNewItems: average = whole(double(t.NewItemSum) / days); break;
        default: average = oneDecimal(double(t.BurdenSum) / days);
        }
    cells.Set(c, 32, QString());
    cells.Set(c + 1, 32, QString());
    cells.Set(c + 2, 32, QString());
    cells.Set(c, WorkloadSumRow, QString());
    cells.Set(c + 1, WorkloadSumRow, QStringLiteral("Sum"));
    cells.Set(c + 2, WorkloadSumRow, sum);
    cells.Set(c, WorkloadAverageRow, QString());
    cells.Set(c + 1, WorkloadAverageRow, QStringLiteral("Average"));
    cells.Set(c + 2, WorkloadAverageRow, average);
}

// ---- A year panel ----

void FillYearPanel(TWorkloadCells &cells, const TWorkloadFill &fill, int panel, int year, int binCols)
{
    TDatabase &db = fill.Db;
    // At least one column, since the next two lines divide by it.
    const int cols = std::max(binCols, 1);
    const int c = 4 * ((panel - 1) % cols);
    // With 3 panels a layer, panel 5 has index 4: column 4 * (4 mod 3) = 4 and first row 16 * (4
    // div 3) + 1 = 17.
    const int top = WorkloadLayerRows * ((panel - 1) / cols) + 1;
    // Row 0 is shared by all layers, so the year in the header is that of the top panel; the rows
    // below name their year themselves.
    if (top == 1) {
        cells.Set(c, 0, QStringLiteral("No"));
        cells.Set(c + 1, 0, FormatDateTime(QStringLiteral("yyyy"), EncodeDate(year, 1, 1)));
        cells.Set(c + 2, 0, QStringLiteral("Reps (i+t)"));
    }
    TRetTotals y;
    int yearDays = 0, monthsWithData = 0;
    for (int m = 1; m <= 12; ++m) {
        const int row = top + m - 1;
        const int monthNo = db.MonthYearToMonthNo(year, m);
        try {
            cells.Set(c, row, monthNo > 0 ? QString::number(monthNo) + u'.' : QString(), monthNo);
            cells.Set(c + 1, row, FormatDateTime(QStringLiteral("yyyy mmm"), EncodeDate(year, m, 1)), monthNo);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot set month date cell string"), &e);
        }
        // Each month has its own try block, so a failure leaves the other months filled. The
        // totals are added last, and a month that throws before that is not in the year's sums.
        try {
            TRetTotals t;
            int days = 0;
            QString text;
            TColor color = clNone;
            if (fill.Mode <= dmTopics) {
                int items = 0, topics = 0;
                const int total = db.GetMonthlyWorkload(year, m, items, topics, days);
                const double v = fill.Mode == dmAll ? total : fill.Mode == dmItems ? items : topics;
                t.BurdenSum = int32_t(Round(v));
                const double perDay = days > 0 ? v / days : 0;
                text = oneDecimal(perDay);
                // Only months with some work count as divisors of the Monthly figure, so empty
                // months do not lower it.
                if (perDay > 0)
                    ++monthsWithData;
            } else {
                db.GetMonthlyRetention(year, m, t, days);
                if (fill.Mode == dmRetention) {
                    if (t.ItemSum != 0) {
                        // A negative sum is shown as a question mark and leaves the cell without a
                        // colour.
                        if (t.RetSum < 0)
                            text = QStringLiteral("?");
                        else {
                            text = oneDecimal(t.RetSum / t.ItemSum * 100);
                            color = PercentTextColor(text + u'%');
                        }
                        text += t.BackRetSum < 0 ? QStringLiteral("->?")
                                                 : QStringLiteral("->") + oneDecimal(t.BackRetSum / t.ItemSum * 100);
                    } else
                        text = QStringLiteral("-");
                } else if (fill.Mode == dmCases) {
                    if (days != 0) {
                        int r = t.CountSum - t.ItemSum;
                        // Keeps the second figure from going negative. Raising CountSum changes
                        // the year's total too, because t is added to y below: 40 items against a
                        // count of 38 give a remainder of 0 and a count of 40.
                        if (r < 0) {
                            r = 0;
                            t.CountSum = t.ItemSum;
                        }
                        text = printfPair(double(t.ItemSum) / days, double(r) / days);
                    } else
                        text = QStringLiteral("-");
                } else
                    text = days != 0 ? printfWhole(double(t.NewItemSum) / days) : QStringLiteral("-");
                // The past modes judge a month by its repetitions, also when the figure shown is
                // the number of new items.
                if (t.CountSum > 0)
                    ++monthsWithData;
            }
            cells.Set(c + 2, row, text, monthNo);
            cells.SetColor(c, row, color);
            cells.SetColor(c + 3, row, color);
            yearDays += days;
            addTotals(y, t);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot set monthly repetitions grid cell"), &e);
        }
    }

    const bool retention = fill.Mode == dmRetention;
    // The one total behind Annual, Monthly and Daily. Retention has no meaningful sum, so its
    // Annual and Monthly rows read N/A and its Daily row is worked out from the retention sums.
    const double yearly = fill.Mode <= dmTopics ? y.BurdenSum : fill.Mode == dmCases ? y.CountSum : y.NewItemSum;
    QString annual = retention ? QStringLiteral("N/A") : QString::number(qint64(yearly));
    // A total of 1200 over 8 months with data gives 150; without such months the zero is written
    // directly, as there is nothing to divide by.
    QString monthly = retention           ? QStringLiteral("N/A")
                      : monthsWithData == 0 ? QStringLiteral("0")
                                            : oneDecimal(yearly / monthsWithData);
    // In the dmCases form each part is rounded by itself, so the sum may seem off by one: 10.4 and
    // 5.4 a day read 10+5=16.
    QString daily;
    if (retention)
        daily = y.ItemSum == 0 ? QStringLiteral("N/A")
                               : oneDecimal(y.RetSum / y.ItemSum * 100) + QStringLiteral("->")
                                     + oneDecimal(y.BackRetSum / y.ItemSum * 100);
    else if (yearDays == 0)
        daily = QStringLiteral("0");
    else if (fill.Mode == dmCases)
        daily = whole(double(y.ItemSum) / yearDays) + u'+' + whole(double(y.CountSum - y.ItemSum) / yearDays) + u'='
                + whole(double(y.CountSum) / yearDays);
    else
        daily = oneDecimal(yearly / yearDays);
    const QString labels[3] = {QStringLiteral("Annual"), QStringLiteral("Monthly"), QStringLiteral("Daily")};
    const QString values[3] = {annual, monthly, daily};
    for (int k = 0; k < 3; ++k) {
        // The summary takes the three rows after December: 13 to 15 in the first layer. Row 16
        // stays free, and the next layer starts at 17.
        const int row = top + 12 + k;
        cells.Set(c, row, QString());
        cells.Set(c + 1, row, labels[k]);
        cells.Set(c + 2, row, values[k]);
        cells.SetColor(c, row, clNone);
        cells.SetColor(c + 3, row, clNone);
    }
}
