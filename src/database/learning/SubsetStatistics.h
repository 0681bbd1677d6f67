#pragma once
// The statistics of a set of elements: the element operation that gathers
// totals over the set into the subset operation record and shows them as a
// text report, and the choice of what a document export writes.
#include "database/Database.h"

#include <QString>

// Adds one element, with its record, to the totals of Rec.
void AddToSubsetStatistics(int ElementNo, const TItemInfo &ItemInfo, TSubsetOperationRecord &Rec);
// The report of the totals, line by line ("-" for a value without cases).
// A failure is reported and leaves the report as far as it was built.
QString SubsetStatisticsText(const TSubsetOperationRecord &Rec);
// Shows that report in an information box.
void ReportSubsetStatistics(const TSubsetOperationRecord &Rec);
// Asks which parts a document export writes (element texts, knowledge tree,
// references) into the process-wide record; false when cancelled.
bool ChooseDocumentExportOptions();
