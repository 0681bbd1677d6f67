#include "platform/DateTime.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
constexpr QDate kEpoch = QDate::fromJulianDay(2415019); // 30 December 1899, usable during static start-up
// A function's own static, so that the values other files' static
// initialisers take from Now() find it made.
QDateTime &fixedNow()
{
    static QDateTime fixed;
    return fixed;
}
} // namespace

TDateTime QDateTimeToDateTime(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const double days = static_cast<double>(kEpoch.daysTo(d));
    const double frac = t.msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight, with the
    // day part negative: -1.25 is 29 December 1899, 06:00.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = static_cast<qint64>(std::nearbyint(frac * 86400000.0));
    qint64 days = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

TDateTime Now()
{
    if (fixedNow().isValid())
        return QDateTimeToDateTime(fixedNow());
    // The local time's offset from UTC is looked up once a second (each
    // lookup reads the time zone from the system), so that code that asks
    // for the time per element of a long pass pays for a clock read only.
    // Offsets change on whole seconds.
    constexpr qint64 DayMs = 86400000;
    constexpr qint64 EpochDays = 25569; // 1 January 1970
    // A zone set through the environment counts at once.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    thread_local std::string zone;
    const char *zoneNow = std::getenv("TZ");
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 thisSecond = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (thisSecond != second || zone != (zoneNow ? zoneNow : "")) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000;
        second = thisSecond;
        zone = zoneNow ? zoneNow : "";
    }
    const qint64 local = ms + offsetMs;
    if (local < 0)
        return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(ms));
    return double(local / DayMs + EpochDays) + double(local % DayMs) / double(DayMs);
}

TDateTime Date()
{
    return std::floor(Now());
}

void SetNowForTesting(const QDateTime &fixed)
{
    fixedNow() = fixed;
}
