/*
 * Builds a CSV table of workload and retention, one row per day, and saves it to a file the user
 * picks. ExportWorkloadData settles the file name, then WriteWorkloadFile writes the header and
 * walks the days in rising order through WorkloadExportLine. Each row joins schedule and retention
 * figures with a best interval, found by going from the day to its elements and then to their
 * histories. The running maximum is passed from row to row, so the days must be produced in order.
 */
#include "statistics/workload/WorkloadExport.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"
#include "platform/FileStream.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Two decimals are kept, so 0.9 stays "0.9", while a value that rounds to -0.01 is the mark for no
// data.
QString retentionText(double retention)
{
    const QString text = FormatFloat(QStringLiteral("0.##"), retention);
    return text == QLatin1String("-0.01") ? QStringLiteral("N/A") : text;
}

} // namespace

// The 15 names must stay in the order in which WorkloadExportLine joins its values; a column added
// here needs its value there.
QString WorkloadExportHeader()
{
    return QStringLiteral("Day,Date,Outstanding,Outstanding Items,Outstanding Topics,")
           + QStringLiteral("Recall,Consolidation,Item Repetitions,Review Sum,")
           + QStringLiteral("Consolidation Cases,Back review sum,New Items,Learning Quality,Best Interval, Best Interval Ever");
}

int BestIntervalInHistory(const TRepHistory &history, TDateTime date)
{
    try {
        int best = 0;
        for (const TRepHistRecord &r : history)
            if (r.Grade >= 3 && r.Grade <= 5 && r.RepDate - 1 <= date)
                best = std::max(best, int(r.LastInterval));
        return best;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get best interval for repetition history"), &e);
        return 0;
    }
}

int BestIntervalOfItem(TDatabase &db, int element, TDateTime date)
{
    try {
        if (!db.IsItem(element))
            return 0;
        TRepHistory history;
        MemoryServices().GetRepetitionHistory(element, history);
        // The gaps are filled before the scan, because the scan reads grade, date and interval
        // from each record.
        MemoryServices().CompleteGapsInRepetitionHistory(history, false);
        return BestIntervalInHistory(history, date);
    } catch (const std::exception &e) {
        // A failure costs only this element: it counts as 0 and BestIntervalOfDay goes on with the
        // rest.
        ErrorMsgExc(QStringLiteral("Cannot get best interval for ") + db.ElementDescription(element), &e);
        return 0;
    }
}

int BestIntervalOfDay(TDatabase &db, int day)
{
    try {
        const TDateTime date = db.DayNoToDate(day);
        const QString file = db.GetHistorySubsetFile(day);
        if (file.isEmpty())
            return 0;
        TQueue subset(file, InMemory);
        int best = 0;
        // Queue positions run from 1 to Size inclusive.
        for (int i = 1; i <= subset.Size; ++i)
            best = std::max(best, BestIntervalOfItem(db, subset.GetItem(i), date));
        return best;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get best interval for Day #") + QString::number(day), &e);
        return 0;
    }
}

QString WorkloadExportLine(TDatabase &db, int day, int &bestEver)
{
    int items = 0, topics = 0, total = 0;
    // For days before OldestLastDay the three schedule figures stay 0.
    if (day >= db.DataRecord.OldestLastDay)
        total = db.DayBurden(day, items, topics);
    double recall = 0, back = 0;
    int newItems = 0, graded = 0, sixth = 0, sum = 0;
    int backNew = 0, backGraded = 0, backSixth = 0, backSum = 0;
    ComputeRetentionForDay(false, day, recall, newItems, graded, sixth, sum);
    ComputeRetentionForDay(true, day, back, backNew, backGraded, backSixth, backSum);
    // Replaces the count that the first retention call put into newItems.
    newItems = GetNewItemsForDay(day);
    QString quality = QStringLiteral("N/A");
    // A missing (negative) factor counts as 1: recall 0.9 with no back value gives 0.9 * 0.9 =
    // 0.81. Only when both are missing does the column read N/A.
    if (recall >= 0 || back >= 0)
        quality = FormatFloat(QStringLiteral("0.####"), 0.9 * (recall >= 0 ? recall : 1) * (back >= 0 ? back : 1));
    const int today = db.Today();
    // Future days get 0, which leaves bestEver unchanged.
    const int best = day <= today ? BestIntervalOfDay(db, day) : 0;
    bestEver = std::max(bestEver, best);
    const QChar comma = u',';
    // The quotes keep a comma inside the date text from splitting the column.
    QString line = QString::number(day) + comma + u'"' + DayNoToDateStr(day) + u'"' + comma
                   + QString::number(double(total), 'f', 3) + comma + QString::number(items) + comma
                   + QString::number(topics) + comma + retentionText(recall) + comma + retentionText(back) + comma
                   + QString::number(graded) + comma + QString::number(sum) + comma + QString::number(backGraded)
                   + comma + QString::number(backSum) + comma + QString::number(newItems) + comma + quality + comma
                   + QString::number(best) + comma + QString::number(bestEver);
    // Today's row alone has a 16th field, beyond the header's columns.
    if (day == today)
        line += QStringLiteral(",Today");
    return line;
}

bool WriteWorkloadFile(TDatabase &db, const QString &fileName)
{
    TBurdenScope burden(db);
    const int last = db.GetLatestDayNo();
    TProgressBox box;
    // The box of the running operation while the export runs.
    struct TCurrentBox {
        // Saved before the constructor body replaces the global, so the destructor restores the
        // earlier box on a normal end, a user stop or an exception.
        TProgressBox *Previous = ProgressBox;
        explicit TCurrentBox(TProgressBox &b) { ProgressBox = &b; }
        ~TCurrentBox() { ProgressBox = Previous; }
    } current(box);
    box.Show(QStringLiteral("Exporting workload data"), last);
    TFileStream file(fileName, fmCreate);
    const QByteArray lineEnd("\n");
    file.WriteBytes(LearnerTextBytes(WorkloadExportHeader()) + lineEnd);
    TRepHistoryFileScope history;
    TRecordsScope records(db);
    int bestEver = 0;
    for (int n = 1; n <= last; ++n) {
        // Stopping at day 12 leaves the header and days 1 to 11 in the file.
        if (n % 6 == 0) {
            box.ShowDone(n);
            if (box.Break())
                return false;
        }
        // Each line goes to the system as it is written (no buffer to flush).
        file.WriteBytes(LearnerTextBytes(WorkloadExportLine(db, n, bestEver)) + lineEnd);
    }
    return true;
}

void ExportWorkloadData(TDatabase &db)
{
    QString fileName = Services().MainWindow().SetTextSaveDialog(db.GetReportPath(),
                                                                 db.DatabaseName + QStringLiteral("-Workload.csv"));
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    // Done before the overwrite question so that it asks about the name really written: "a.b.txt"
    // becomes "a.b.csv", and "a.CSV" is kept.
    if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        fileName = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".csv");
    if (QFileInfo::exists(fileName) && !AskOverwriteFile(fileName, fileName, QStringLiteral("workload data")))
        return;
    try {
        if (WriteWorkloadFile(db, fileName))
            ShellOpenWrittenFile(fileName);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export workload data"), &e);
    }
}
