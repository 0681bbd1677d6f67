#pragma once
// The workload calendar's data export: one CSV line per day of the process
// from day 1 to the last day with scheduled repetitions, with the day's
// schedule, its retention records, its new items and the best interval that
// the items repeated on it had reached.
#include "memory/history/RepetitionHistory.h"
#include "platform/DateTime.h"

#include <QString>

class TDatabase;

// The header line (without its line end).
QString WorkloadExportHeader();
// The line of one day (without its line end); bestEver is the running
// maximum of the best interval, raised by this day's.
QString WorkloadExportLine(TDatabase &db, int day, int &bestEver);

// The largest interval that ended in a passing grade (3 to 5) at a repetition
// up to the end of the day of date.
int BestIntervalInHistory(const TRepHistory &history, TDateTime date);
// Of an element: its completed history's best interval; 0 for a non-item.
int BestIntervalOfItem(TDatabase &db, int element, TDateTime date);
// Of a day: the largest best interval among the elements repeated on it.
int BestIntervalOfDay(TDatabase &db, int day);

// Writes the file (header and the days' lines, progress every sixth day);
// false when the user stopped it (the file then ends after the last whole
// line) or writing failed.
bool WriteWorkloadFile(TDatabase &db, const QString &fileName);
// The whole command: asks for the file in the reports folder (the
// collection's name followed by "-Workload.csv", extension forced), asks
// before replacing it, writes it and opens it.
void ExportWorkloadData(TDatabase &db);
