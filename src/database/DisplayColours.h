#pragma once
// How windows show element data: the picture of an element by status and
// type, the background of registry members, the colours of priorities,
// retrievability, stability and workload-grid cells, and the short text of the
// outstanding count.
#include "core/Fonts.h"
#include "core/ServiceTypes.h"
#include "database/elements/ElementEnums.h"

#include <QString>

class TDatabase;

// The index of the element's picture in the program's shared image list; 16
// for a deleted element.
int ElementImageIndex(TElementStatus Status, TElementType Type);

// The background of a member's row in the registry window by its format code.
TColor RegistryMemberColor(int Format, TRegistryType RType);

TColor PriorityColor(double P);
// A retrievability or retention fraction 0..1.
TColor RetentionColor(double X);
// A stability in days.
TColor StabilityColor(double S);
// Colours of workload-grid cell texts; clWindow for a text that is not a
// number: every "%" removed, a retention percentage.
TColor PercentTextColor(const QString &Text);
// The last character removed, a count of cases.
TColor CasesTextColor(const QString &Text);
// A fraction 0..1.
TColor FractionTextColor(const QString &Text);

// "<items>+<topics>[+<drill>][ (<outstanding>)]" from the collection's
// outstanding queues with the pending display changes of an uncommitted
// repetition; "Error" after a reported failure.
QString OutstandingCountStr(TDatabase &db);
// Of the process-wide collection ("Error" while there is none).
QString OutstandingCountStr();
