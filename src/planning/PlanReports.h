#pragma once
// The plan's reports: the schedule itself, the activities that delayed the
// day and the time spent per activity, each an HTML page in the plans
// folder's reports folder opened in the browser; and the way back, a
// schedule page copied from the browser turned into a schedule file.
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class TScheduleTable;

enum class PlanReportKind { Export, Delays, Totals };

// The time spent under one activity name.
struct TActivityRec {
    QString Name;
    double Sum = 0;  // minutes
    QString Text;    // the contributing activities as HTML list items
};
using TTotals = QList<TActivityRec>;

// The totals of the last collection (the statistics files read them).
extern TTotals PlanTotals;

// The report file of kind for the loaded schedule (the reports folder is
// made when missing).
QString PlanReportFile(const TScheduleTable &plan, PlanReportKind kind);
// The lines of the three pages.
QStringList ScheduleExportLines(TScheduleTable &plan);
QStringList DelaysLines(TScheduleTable &plan, TDateTime now);
QStringList TotalsLines(const TScheduleTable &plan, const TTotals &totals);
// Writes the page of kind (the totals after CollectTotals and SortTotals)
// and opens it with the shell.
void ExportReport(TScheduleTable &plan, PlanReportKind kind);
// Writes lines with CR LF line ends as text for the learner (UTF-8); a page
// (Page: the HTML reports) starts with the UTF-8 mark, which a browser reads
// before anything else, a CSV file does not.
bool WriteReportLines(const QString &fileName, const QStringList &lines, bool Page);

// Fills PlanTotals from the schedule.
void CollectTotals(TScheduleTable &plan);
void AddToTotals(TTotals &totals, const QString &name, const QString &text, double minutes);
// Largest sum first; equal sums keep their order.
void SortTotals(TTotals &totals);

// The clipboard as the diary gives it: its HTML, else its text.
QString ClipboardText();
// "&Paste from diary": the schedule page in clipboard becomes a schedule
// file in the plans folder, which is then loaded.
void PasteFromDiary(TScheduleTable &plan, const QString &clipboard);
// The plain file name a pasted schedule name gives: path separators become
// "!", control characters are dropped; empty for a name that cannot be one.
QString PastedScheduleFileName(const QString &name);
