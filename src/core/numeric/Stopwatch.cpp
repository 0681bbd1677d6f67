#include "core/numeric/Stopwatch.h"

#include "platform/Rounding.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int64_t kMsPerDay = 86400000;

QString twoDigits(int64_t n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

void TStopWatch::Reset()
{
    _TheTime = 0;
    going = false;
}

void TStopWatch::Start()
{
    _TheTime = 0;
    _StartTime = Now();
    going = true;
}

void TStopWatch::Restart()
{
    _StartTime = Now();
    going = true;
}

void TStopWatch::Stop()
{
    if (going)
        _TheTime += runningSpan();
    going = false;
}

// A clock that reads earlier than the start was set back: the run is taken
// to have passed midnight once, so one day is added. A clock that has not
// moved yet gives no time at all.
TDateTime TStopWatch::runningSpan() const
{
    const TDateTime now = Now();
    return now >= _StartTime ? now - _StartTime : now + 1 - _StartTime;
}

TDateTime TStopWatch::GetTime() const
{
    return going ? _TheTime + runningSpan() : _TheTime;
}

QString TStopWatch::GetTimeStr() const
{
    return FormatTimeSpan(GetTime());
}

QString TStopWatch::GetExactTimeStr() const
{
    return FormatTimeSpanExact(GetTime());
}

// Both texts count whole units of a span rounded to the clock's resolution
// first, so that a span that is a whole number of seconds in days (which a
// double cannot hold exactly) does not show one unit less.
QString FormatTimeSpan(double days)
{
    const QString sign = days < 0 ? QStringLiteral("-") : QString();
    const int64_t ms = Round(std::fabs(days) * kMsPerDay);
    const int64_t wholeDays = ms / kMsPerDay;
    const int64_t secs = (ms % kMsPerDay) / 1000;
    QString time = twoDigits(secs / 3600) + u':' + twoDigits(secs / 60 % 60) + u':' + twoDigits(secs % 60);
    if (wholeDays > 0)
        time = QString::number(wholeDays) + QStringLiteral("d ") + time;
    return sign + time;
}

QString FormatTimeSpanExact(double days)
{
    const QString sign = days < 0 ? QStringLiteral("-") : QString();
    const int64_t ms = Round(std::fabs(days) * kMsPerDay);
    const int64_t secs = ms / 1000;
    const int64_t fraction = ms % 1000;
    return sign + twoDigits(secs / 3600) + u':' + twoDigits(secs / 60 % 60) + u':' + twoDigits(secs % 60) + u'.'
           + QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
}
