// The collection's calendar: day 1 is the collection's first day (FirstDay of
// the header, in days from the calendar base of 1 January 1980); today's day
// number is computed once per open collection with the midnight shift.
#include "database/Database.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <QDate>
#include <cmath>

namespace {

// The day number of a date-time for a collection whose day 1 is firstDay:
// whole days of the date - whole days of the base - firstDay + 1, each part
// truncated toward zero. Throws ERangeError for a value that is no date.
int dayNumber(TDateTime d, int firstDay)
{
    // NaN needs the isfinite test, as it would pass the comparison. The limit keeps the result of
    // the cast below within int.
    if (!std::isfinite(d) || std::fabs(d) > 3e6)
        throw ERangeError(QStringLiteral("Not a date: %1").arg(d));
    // With firstDay 100, any time on the day 100 days after the base gives 1, and the day before
    // gives 0.
    return static_cast<int>(Trunc(d) - Trunc(BaseDate)) - firstDay + 1;
}

// Serves the error handlers: a value that cannot be formatted as a date is shown as a plain number
// instead of throwing again from inside the handler.
QString dateText(TDateTime value)
{
    try {
        return FormatDateTime(QStringLiteral("c"), value);
    } catch (...) {
        return QString::number(value);
    }
}

QDate calendarDate(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

} // namespace

// The current time is read through this method throughout the calendar, so a clock set in FClock
// governs them all.
TDateTime TDatabase::ClockNow() const
{
    return FClock ? FClock() : Now();
}

// A failed conversion is reported and gives 1, which a caller cannot tell from the real first day.
int TDatabase::DateToDayNo(TDateTime d)
{
    try {
        return dayNumber(d, DataRecord.FirstDay);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Wrong date conversion at DateToDayNo\r\nThe date: ") + dateText(d), &e);
        return 1;
    }
}

// The inverse of DateToDayNo for whole days. There is no range check: 0 gives the day before the
// first one, and negative numbers go further back.
TDateTime TDatabase::DayNoToDate(int n)
{
    return BaseDate + DataRecord.FirstDay + n - 1;
}

int TDatabase::Today()
{
    // 0 means that the day is not computed yet. Once set, the number stays the same even when the
    // clock passes midnight, which GetDateString relies on.
    if (SessionToday != 0)
        return SessionToday;
    try {
        // The shift is in hours. With a shift of 4, 03:00 still belongs to the previous day and
        // 04:00 starts the new one.
        const int today = dayNumber(ClockNow() - FMidnightShift / 24.0, DataRecord.FirstDay);
        // Day 0 arises when a collection is created at 02:00 with a shift of 4, as SetFirstDay
        // does not subtract the shift. It becomes 1, which also keeps it apart from the mark for
        // "not computed". Negative days are kept.
        SessionToday = today == 0 ? 1 : today;
        return SessionToday;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error determining today's date"), &e);
        // The fallback is not stored in SessionToday, so the next call tries again.
        return 1;
    }
}

TDateTime TDatabase::TodayDate()
{
    return DayNoToDate(Today());
}

TDateTime TDatabase::FirstDate()
{
    return DayNoToDate(1);
}

void TDatabase::SetFirstDay()
{
    try {
        const uint16_t firstDay = DateToDay(ClockNow());
        DataRecord.FirstDay = firstDay;
        DataRecord.OldestLastDay = 1;
        // The cached number counts from the old first day, so it has to be computed anew.
        SessionToday = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting the first day of the process"), &e);
    }
}

// Dates before the first day give zero or negative numbers. DayOfProcess is the variant that
// limits the result to 16 bits.
int TDatabase::IntegerDayOfProcess(int Year, int Month, int Day)
{
    try {
        if (!QDate::isValid(Year, Month, Day))
            throw EConvertError(QStringLiteral("Not a date: %1-%2-%3").arg(Year).arg(Month).arg(Day));
        return int(DateToDay(EncodeDate(Year, Month, Day))) - DataRecord.FirstDay + 1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Wrong date conversion at IntegerDayOfProcess"), &e);
        return 1;
    }
}

uint16_t TDatabase::DayOfProcess(int Year, int Month, int Day)
{
    // The clamp comes before the narrowing cast: 70000 becomes 65535, where the cast alone would
    // wrap it to 4464, and -5 becomes 1.
    return static_cast<uint16_t>(std::clamp(IntegerDayOfProcess(Year, Month, Day), 1, 65535));
}

int TDatabase::YearMonthDaytoDayNo(int Year, int Month, int Day)
{
    if (!QDate::isValid(Year, Month, Day)) {
        ErrorMsgExc(QStringLiteral("Cannot convert Year:Month:Day to day number\r\nYear=%1\r\nMonth=%2\r\nDay=%3")
                        .arg(Year)
                        .arg(Month)
                        .arg(Day));
        // Parts that form no date give today here, whereas IntegerDayOfProcess gives 1 for them.
        return Today();
    }
    return DateToDayNo(EncodeDate(Year, Month, Day));
}

int TDatabase::DateStrToDayNo(const QString &DateStr)
{
    QString error;
    return DateToDayNo(DateFromText(DateStr, error));
}

int TDatabase::DateStrToDayNoExt(const QString &DateStr, TDefaultDay DefaultDay)
{
    // These three texts stand for "no date", and the caller chooses which day they mean. Other
    // text is converted.
    if (DateStr.isEmpty() || DateStr == QLatin1String("0") || DateStr == QLatin1String("-")) {
        switch (DefaultDay) {
        case dayFirst:
            return 1;
        case dayToday:
            return Today();
        case dayLast:
            return 50000;
        }
    }
    return DateStrToDayNo(DateStr);
}

void TDatabase::DayNoToMonthYearDay(int DayNo, int &Year, int &Month, int &Day)
{
    const QDate date = calendarDate(DayNoToDate(DayNo));
    Year = date.year();
    Month = date.month();
    Day = date.day();
}

void TDatabase::MonthNoToMonthYear(int MonthNo, int &Month, int &Year)
{
    try {
        const QDate first = calendarDate(FirstDate());
        if (!first.isValid())
            throw EConvertError(QStringLiteral("The first day is no date"));
        // Month 1 is the calendar month of the first day. If that is November 2023, month 4 gives
        // 11 + 4 - 1 = 14, which the loop below turns into February 2024.
        Month = first.month() + MonthNo - 1;
        Year = first.year();
        while (Month > 12) {
            Month -= 12;
            ++Year;
        }
        // Month numbers of zero or less lead back before the first month: with a first day in
        // January, 0 gives December of the previous year.
        while (Month < 1) {
            Month += 12;
            --Year;
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot convert month number to date"));
    }
}

int TDatabase::MonthYearToMonthNo(int Year, int Month)
{
    try {
        const QDate first = calendarDate(FirstDate());
        if (!first.isValid())
            throw EConvertError(QStringLiteral("The first day is no date"));
        const int y1 = first.year();
        const int m1 = first.month();
        // Every month before the first one gives 0, so unlike MonthNoToMonthYear this method does
        // not count backwards.
        if (Year < y1 || (Year == y1 && Month < m1))
            return 0;
        if (Year == y1)
            return Month - m1 + 1;
        // The months left in the first year, the full years between and the months of the last
        // year are added. From November 2023 to February 2024 this is 2 + (13 - 11) + 0 = 4.
        return Month + (13 - m1) + (Year - y1 - 1) * 12;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot determine the month number"));
        return 0;
    }
}

int TDatabase::RepDateToDayNo(double TheHour, TDateTime RepDate)
{
    try {
        // An hour above 200 means that no shift applies. Otherwise a repetition at 02:00 with an
        // hour of 4 counts for the day before.
        const double hour = TheHour > 200 ? 0 : TheHour;
        return dayNumber(RepDate - hour / 24, DataRecord.FirstDay);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Wrong date conversion at RepDateToDayNo\r\nThe date: ") + dateText(RepDate), &e);
        return 1;
    }
}

QString TDatabase::RepDateStr(double TheHour, TDateTime RepDate)
{
    try {
        // The date goes through its day number, so the text names the learning day, not the
        // calendar day. If that conversion fails, the day number is 1 and the first day's date is
        // shown.
        return FormatDateTime(QStringLiteral("mmm dd, yyyy"), DayNoToDate(RepDateToDayNo(TheHour, RepDate)));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Wrong date conversion at RepDateToDayNo\r\nThe date: ") + dateText(RepDate), &e);
        return QString();
    }
}

QString TDatabase::GetDateString()
{
    if (!FOpened)
        return QString();
    const TDateTime today = TodayDate();
    QString text;
    try {
        text = FormatDateTime(QStringLiteral("c (ddd)"), today);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error determining today's date"), &e);
        return QString();
    }
    // Hours since the calendar midnight that began the learning day. They can pass 24 because
    // Today is cached. With a shift of 4, 26 hours read as night, and anything above 28 asks the
    // user to close.
    const double hours = (ClockNow() - today) * 24;
    if (hours > 24 && hours <= FMidnightShift + 24) {
        text = QStringLiteral("Night: ") + text;
    } else if (hours > FMidnightShift + 24) {
        text = QStringLiteral("Time to close: Alt+F4!");
        if (!MidnightShiftWarningShown) {
            // Set before the message appears, so that a further call made while it is open does
            // not show it again.
            MidnightShiftWarningShown = true;
            InfoMsg(QStringLiteral("This collection is past the midnight shift!\r\nCollection: ") + DatabaseName
                    + QStringLiteral("\r\nPlease close to ensure learning data integrity"));
        }
    }
    return text;
}
