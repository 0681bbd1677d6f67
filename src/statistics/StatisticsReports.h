#pragma once
// The two texts made from the statistics window as the user sees it (its
// rows, their order and values): the statistics report, which the user
// exports to reports/<collection>_Mmm_dd_yyyy.txt, and the diagnostic report
// that the error-report mail carries.
#include "statistics/StatsModel.h"

#include <QIODevice>
#include <QString>

// "COLLECTION STATISTICS", the collection, one line per row, the text
// registry's and the lexicon's sizes and the measured forgetting index's
// cases; labels padded to 17 characters, CR LF between lines, none after the
// last. On a failure "Cannot collect statistics data" is shown and text keeps
// what was built.
void StatisticsText(QString &text, const QList<TStatRow> &rows);
// The same over the statistics window's rows (none without the window).
void StatisticsText(QString &text);
// The statistics text and a line end, as text for the learner (UTF-8,
// TextFiles.h); on a failure "Cannot write statistics to a file" is shown.
void WriteStatisticsText(QIODevice &file);
// "<collection>_Mmm_dd_yyyy" of now.
QString StatisticsReportName(const QString &collectionName);
// The export command: asks for the file (starting in the reports folder),
// asks before replacing one, writes and opens it.
void SaveStatisticsReport();
// Appends the diagnostic report to report; never shows a message.
void CollectDiagnosticReport(QString &report);
