#pragma once
// The one formatter of numbers and date-times by pattern, always the US English
// way: "." as the decimal point, "," between thousands, English month and day
// names, whatever the user's locale.
//
// Number patterns: "0" a digit always shown, "#" a digit shown when needed, "."
// the decimal point, "," anywhere asks for thousands separators; text in double
// or single quotes and other characters are copied; up to three sections
// "positive;negative;zero". The value is rounded to the last decimal the
// pattern shows, halves away from zero (5.25 with "0.#" shows "5.3"); a value
// that rounds to zero shows no minus sign.
//
// Date-time patterns: "yy"/"yyyy" year; "m"/"mm" month (minutes right after an
// hour), "mmm"/"mmmm" month name; "d"/"dd" day, "ddd"/"dddd" weekday name,
// "ddddd" short date (m/d/yyyy), "dddddd" long date (Friday, December 11, 2026);
// "h"/"hh" hours (12-hour clock when an am/pm marker follows); "n"/"nn" minutes;
// "s"/"ss" seconds; "z"/"zzz" milliseconds; "t" short time (3:08 AM), "tt" long
// time (3:08:04 AM); "c" short date and, unless midnight, long time; "am/pm",
// "a/p", "ampm"; "/" and ":" separators; quoted text copied.
#include "platform/DateTime.h"

#include <QString>

QString FormatFloat(const QString &format, double value);
// The long real form of the program's data files: 23 characters, a blank or
// a minus sign, one digit, the point, 14 digits, "E", the exponent's sign and
// four digits (120 gives " 1.20000000000000E+0002").
QString FormatLongReal(double value);
// Throws EConvertError for a value outside 1 January 0001 to 31 December 9999.
QString FormatDateTime(const QString &format, TDateTime value);

// English names: months 1..12; days 1 Sunday .. 7 Saturday. Empty out of range.
QString ShortMonthName(int month);
QString LongMonthName(int month);
QString ShortDayName(int day);
QString LongDayName(int day);
