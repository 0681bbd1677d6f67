#pragma once
// Dates, times, durations and sizes as text, always the US English way.
#include "platform/DateTime.h"

#include <QString>

// "mmm dd, yyyy, hh:nn:ss" ("Oct 09, 2020, 07:05:33"); a date without time of
// day shows no time; "Date error" when the value cannot be formatted.
QString FormatDateTimeLong(TDateTime value);
