#pragma once
// Date-times are days since 30 December 1899 with the time of day as the fraction.
#include <QDateTime>

using TDateTime = double;

TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);

// The local clock as a date-time. Tests may fix the clock with SetNowForTesting;
// an invalid QDateTime returns it to the real clock.
TDateTime Now();
TDateTime Date();
void SetNowForTesting(const QDateTime &fixed);
