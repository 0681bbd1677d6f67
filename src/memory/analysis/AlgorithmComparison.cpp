/*
 * Scores two algorithms' recall predictions against the grade of a repetition.
 * UpdateAlgorithmComparison derives both predictions and their errors, passes them to
 * UpdateComparisonTotals, which keeps running sums and means in DayFigures, and then, if the log
 * switch is on, appends a line to a CSV file. ResetComparisonTotals starts the sums again.
 */
#include "memory/analysis/AlgorithmComparison.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "memory/history/HistoryCollection.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryServices.h"
#include "memory/analysis/AnalysisFiles.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QStringList>
#include <cmath>

const QString ComparisonLogHeader =
    QStringLiteral("Date, Element No, Used interval, QV16 Interval (new), QV17 Interval (new), QV17/QV16 Interval "
                   "ratio, R (QV16), R (QV17)(exp), R (QV17), Grade, Success, abs RM16, abs RM17 (expected), abs RM17 "
                   "(predicted), abs R-Metric, sqr R-Metric, Title,");

void UpdateComparisonTotals(double success, double R16, double R17, double err16, double err17)
{
    TDayFigures &day = DayFigures;
    ++day.Cases;
    day.QV16RSum += R16;
    day.QV17RSum += R17;
    day.QV16MetricSquares += err16 * err16;
    day.QV17MetricSquares += err17 * err17;
    day.RecallSum += success;
    day.QV16R = day.QV16RSum / day.Cases;
    day.QV17R = day.QV17RSum / day.Cases;
    day.QV16Metric = std::sqrt(day.QV16MetricSquares / day.Cases);
    day.QV17Metric = std::sqrt(day.QV17MetricSquares / day.Cases);
    day.Recall = day.RecallSum / day.Cases;
}

void ResetComparisonTotals()
{
    // The count and the sums start from zero; until the day's first
    // repetition the means read as the settings' own defaults (a recall of
    // 0.9, no error), not as a day of total failure.
    const TDayFigures fresh;
    TDayFigures &day = DayFigures;
    day.Cases = 0;
    day.QV16RSum = day.QV17RSum = day.QV16MetricSquares = day.QV17MetricSquares = day.RecallSum = 0;
    day.QV16R = fresh.QV16R;
    day.QV17R = fresh.QV17R;
    day.QV16Metric = fresh.QV16Metric;
    day.QV17Metric = fresh.QV17Metric;
    day.Recall = fresh.Recall;
}

// The leading :: in the body picks the free function; without it this method would call itself
// forever.
void TMemoryModelServices::ResetComparisonTotals()
{
    ::ResetComparisonTotals();
}

namespace {

// The fields are joined without quoting, so a comma or line break in the caption would split the
// row. SpreadsheetSafeField comes last, because the replacement would turn the apostrophe it may
// add into an underscore.
QString logTitle()
{
    QString title = Services().ElementWindow().WindowCaption();
    for (const char16_t c : {u',', u'\r', u'\n', u'"', u'\''})
        title.replace(QChar(c), u'_');
    return SpreadsheetSafeField(title);
}

void appendLogLine(const QString &line)
{
    const QString path = AnalysisStatsFolder() + QStringLiteral("/QV16-v-QV17.csv");
    QFile file(path);
    // Asked before opening, since opening for appending can create the file.
    const bool exists = file.exists();
    if (!OpenLearnerTextForAppending(file))
        throw EFCreateError(QStringLiteral("Cannot open file ") + path);
    QByteArray bytes;
    // A new or empty file gets the header, which goes out in the same write as the first line.
    if (!exists || file.size() == 0)
        bytes = LearnerLineBytes(ComparisonLogHeader);
    bytes += LearnerLineBytes(line);
    WriteAll(file, bytes);
}

} // namespace

void UpdateAlgorithmComparison(const TItemOptimizationData &record)
{
    try {
        // Written as a negation so that a NaN prediction is left out too.
        if (!(record.PredictedR > 0.00000001))
            return;
        TItemOptimizationData data = record;
        const double s = data.TheGrade >= 3 ? 1 : 0;
        // ExpectedFI is a percentage of forgetting: 10 becomes a recall of 0.9.
        const double R16 = 1 - data.ExpectedFI / 100;
        const double R17 = data.PredictedR;
        const double err16 = std::fabs(s - R16), err17 = std::fabs(s - R17);
        // Positive when the newer prediction was closer. For a recall with R16 = 0.8 and R17 = 0.9
        // it is 0.2 - 0.1 = 0.1, and the squared form is 0.04 - 0.01 = 0.03.
        const double absMetric = err16 - err17;
        const double sqrMetric = (s - R16) * (s - R16) - (s - R17) * (s - R17);
        UpdateComparisonTotals(s, R16, R17, err16, err17);
        if (!SettingsInForce.QV16vsQV17Log)
            return;
        // The floors of 1 keep the ratio below from dividing by zero; they change the local copy,
        // not the caller's record.
        if (data.OI17 < 1)
            data.OI17 = 1;
        if (data.OI16 < 1)
            data.OI16 = 1;
        const auto f = [](const char *format, double x) { return FormatFloat(QString::fromLatin1(format), x); };
        // These 17 fields must stay in the order of the columns in ComparisonLogHeader.
        const QStringList fields{
            FormatDateTime(QStringLiteral("mmm dd yyyy hh:nn:ss"), HistoryCollection().ClockNow()),
            QString::number(data.ElementNo),
            QString::number(data.UsedInterval),
            QString::number(data.OI16),
            QString::number(Round(data.OI17)),
            f("0.##", data.OI17 / data.OI16),
            f("0.###", R16),
            f("0.###", data.ExpR),
            f("0.###", R17),
            QString::number(data.TheGrade),
            QString::number(int(s)),
            f("0.####", err16),
            f("0.####", std::fabs(s - data.ExpR)),
            f("0.####", err17),
            f("0.####", absMetric),
            f("0.####", sqrMetric),
            logTitle(),
        };
        appendLogLine(fields.join(u','));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating QV16/QV17 metrics"), &e);
    }
}
