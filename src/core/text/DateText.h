#pragma once
// Dates, times, durations, sizes and counts as text, always the US English way,
// and the lenient readers that turn typed or imported texts back into values.
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>

// Day numbers count days after BaseDate (1 January 1980 is day 0). A date
// before it or more than 65,535 days after it raises ERangeError.
uint16_t DateToDay(TDateTime date);
TDateTime DayToDate(uint16_t day);

// Now as "Oct 9, 2020, Fri, 07:05".
QString NowString();
// Now as "Oct 9, 2020, Fri, 07-05".
QString NowStringForFileName();
// Now as "2020-10-09 07-05-33".
QString TimestampForFileName();
// "Oct 09 2020 07:05:33".
QString FormatDateTimeStamp(TDateTime value);
// "Oct 09, 2020, 07:05:33"; a date without time of day shows no time; "Date
// error" when the value cannot be formatted.
QString FormatDateTimeLong(TDateTime value);
// The file's time stamp as "Oct 9, 2020, Fri, 07:05"; "?" when there is none.
QString FileDateText(const QString &fileName);
// "Jan".."Dec" for 1..12.
QString MonthAbbreviation(int month);
// 1 Monday .. 7 Sunday.
int DayOfWeekMondayFirst(TDateTime date);

// "9999 bytes", "12.5 kB", "1.234 MB", "2 GB" (steps of 1000, up to three decimals).
QString FormatByteSize(double bytes);
// "1,234,567".
QString FormatThousands(double number);
// "07:05": whole hours and rounded minutes, each with two digits at least; with
// wrap the hours are brought below 24.
QString FormatHourMinute(bool wrap, double hours);
QString FormatHoursClock(double hours);
// Up to 59,999 ms seconds with two decimals ("12.35"); from a minute on
// "h:mm:ss" without leading zeros ("1:05", "10:00", "1:00:00").
QString FormatMilliseconds(int64_t ms);
QString FormatSecondsValue(double seconds);
// "2d 1h 5m 3s", "5m 3sec", "45 sec.".
QString FormatRepetitionTime(double days);

// A "d.m.y" field of the transfer and import formats; reports what is wrong and
// returns now for a text it rejects.
TDateTime ParseDayMonthYear(const QString &text);
// 1..12 for the first English month abbreviation that occurs (ignoring case); 0
// for none.
int MonthFromText(const QString &text);
// The first year found in text (2000-2030, 1900-1999, 2031-2200, then 87-99 as
// 1987-1999); 0 and error set when there is none.
int YearFromText(const QString &text, QString &error);
// A date from free text; today (and a report) when it cannot be built.
TDateTime DateFromText(const QString &text, QString &error);
// "h:m:s", "m:s" or "s" as hours; false for a text that is no time or negative.
bool ParseTimeToHours(const QString &text, double &hours);
// "a:b" as a + b / 60 with up to three decimals; other texts unchanged.
QString ColonTimeToDecimal(const QString &text);
// Brings an hour into 0..24; a value beyond +-1000 is reported and becomes 0.
void NormalizeHour(double &hours);
// Reads a decimal number, with "," taken as "." when the first reading fails.
// code is 0 on success, else the 1-based position of the first wrong character.
void StrToFloatAnySep(const QString &text, double &value, int &code);
// A whole number among "#", "-", ".", blanks and line breaks, commas removed
// ("#12,345." gives 12345); 0 for a text that is no whole number.
int64_t ParseIntLoose(const QString &text);

// Backup copies are named "(((Backup of <name> created on <timestamp>)))".
bool IsBackupCollectionName(const QString &name);
QString BackupCollectionOriginalName(const QString &name);
