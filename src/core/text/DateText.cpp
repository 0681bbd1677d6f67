/*
 * Converts dates, times and numbers to display text and back. The formatters apply fixed patterns
 * through FormatDateTime and FormatFloat, while most of the parsers pick out what they recognise
 * and fall back to today, zero or the text as given. Failures reach the caller in different ways,
 * as an exception, a shown message, an error string, a position code or a false result, so the
 * contract has to be checked function by function. The free-text date readers share findYear and
 * MonthFromText, and DateFromText depends on removing each found part before it looks for the
 * next.
 */
#include "core/text/DateText.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/text/StrUtils.h"
#include "platform/Exceptions.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kMsPerDay = 86400000;

QString pad2(int64_t v)
{
    // Pads but never cuts: 7 gives "07" and 123 stays "123".
    return QString::number(v).rightJustified(2, u'0');
}

// Pascal's Val for a decimal number: 0 when all of s is a number (leading blanks
// allowed), else the 1-based position of the first character that is not.
int valFloat(const QString &s, double &value)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    bool digits = false;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            digits = true;
        }
    }
    // At least one digit is needed on either side of the point, so "5." and ".5" pass this test
    // while "." and "+" do not. For an empty string the result is 1.
    if (!digits)
        return int(i) + 1;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            ++i;
        // An exponent mark needs digits after it: "1e" gives 3, one past the end of the string.
        if (i == expStart)
            return int(i) + 1;
    }
    if (i < n)
        return int(i) + 1;
    bool ok = false;
    const double v = s.mid(start).toDouble(&ok);
    // A well-formed number can still be too large, such as "1e999"; it is reported at its first
    // character. The caller's value is written only on success.
    if (!ok || !std::isfinite(v))
        return int(start) + 1;
    value = v;
    return 0;
}

// The first year candidate that occurs in text, and the digits that matched.
int findYear(const QString &text, QString &matched)
{
    const struct {
        int from, to, add;
    } ranges[] = {{2000, 2030, 0}, {1900, 1999, 0}, {2031, 2200, 0}, {87, 99, 1900}};
    // Candidates are tried in range order, not by their place in the text, so "1999-2005" gives
    // 2005. Four-digit years come before the two-digit ones: were "98" tried first, "1998" would
    // leave "19" behind, which DateFromText could take for a day.
    for (const auto &r : ranges)
        for (int y = r.from; y <= r.to; ++y) {
            const QString digits = QString::number(y);
            if (text.contains(digits)) {
                matched = digits;
                return y + r.add;
            }
        }
    matched.clear();
    return 0;
}

} // namespace

uint16_t DateToDay(TDateTime date)
{
    // Both sides lose their time of day first, so any time within one date gives the same day
    // number.
    const double day = std::trunc(date) - std::trunc(BaseDate);
    // The check comes before the cast because a day number has to fit 16 bits; NaN and infinite
    // dates are refused here as well.
    if (!std::isfinite(day) || day < 0 || day > 65535)
        throw ERangeError(QStringLiteral("Date out of the range of day numbers: %1").arg(FormatDateTimeLong(date)));
    return static_cast<uint16_t>(day);
}

TDateTime DayToDate(uint16_t day)
{
    return BaseDate + day;
}

QString NowString()
{
    return FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), Now());
}

QString NowStringForFileName()
{
    // Hyphens stand in for the colon of the time, which Windows does not allow in file names.
    return FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh-nn"), Now());
}

QString TimestampForFileName()
{
    // Parts run from year to second with fixed widths, so sorting by name is sorting by time. Two
    // calls within the same second give the same text.
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh-nn-ss"), Now());
}

QString FormatDateTimeStamp(TDateTime value)
{
    return FormatDateTime(QStringLiteral("mmm dd yyyy hh:nn:ss"), value);
}

QString FormatDateTimeLong(TDateTime value)
{
    try {
        QString s = FormatDateTime(QStringLiteral("mmm dd, yyyy, hh:nn:ss"), value);
        // The cut tail is 10 characters long: comma, space and the 8 of the time. A value at
        // midnight is thus shown as a date alone.
        if (s.endsWith(QLatin1String(", 00:00:00")))
            s.chop(10);
        return s;
    } catch (const std::exception &) {
        // Formatting failures end here as text, which lets DateToDay use this function while it
        // builds its own exception message.
        return QStringLiteral("Date error");
    }
}

QString FileDateText(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    if (!stamp.isValid())
        return QStringLiteral("?");
    return FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), QDateTimeToDateTime(stamp));
}

QString MonthAbbreviation(int month)
{
    return ShortMonthName(month);
}

int DayOfWeekMondayFirst(TDateTime date)
{
    // Qt counts Monday as 1 and Sunday as 7, and gives 0 for an invalid date.
    return DateTimeToQDateTime(date).date().dayOfWeek();
}

QString FormatByteSize(double bytes)
{
    static const QString pattern = QStringLiteral("###,###,##0.###");
    // Units are decimal and small sizes stay exact: 9999 is shown in bytes, while 12345 is divided
    // by 1000 and shown in kB with up to three decimals.
    if (bytes < 10000)
        return QString::number(Round(bytes)) + QStringLiteral(" bytes");
    if (bytes < 1e6)
        return FormatFloat(pattern, bytes / 1e3) + QStringLiteral(" kB");
    if (bytes < 1e9)
        return FormatFloat(pattern, bytes / 1e6) + QStringLiteral(" MB");
    return FormatFloat(pattern, bytes / 1e9) + QStringLiteral(" GB");
}

QString FormatThousands(double number)
{
    return FormatFloat(QStringLiteral("###,###,###,##0"), number);
}

QString FormatHourMinute(bool wrap, double hours)
{
    const bool negative = hours < 0;
    // A hand-edited file may hold an endless or huge time: it is shown at a
    // bound whole hours still hold, and a clock takes its hours of the day
    // at once.
    constexpr double mostHours = 1e15;
    double a = std::isnan(hours) ? 0 : std::min(std::fabs(hours), mostHours);
    if (wrap)
        a = std::fmod(a, 24);
    int64_t h = Trunc(a);
    int64_t m = Round((a - double(h)) * 60);
    // Rounding can fill up the hour: 1.9999 hours gives h = 1 and m = 60, which becomes "02:00".
    if (m >= 60) {
        m = 0;
        ++h;
    }
    // After fmod the hour can reach 24 only through that carry, so 23.9999 wraps to "00:00".
    if (wrap)
        while (h > 23)
            h -= 24;
    return (negative ? QStringLiteral("-") : QString()) + pad2(h) + u':' + pad2(m);
}

QString FormatHoursClock(double hours)
{
    return FormatHourMinute(true, hours);
}

QString FormatMilliseconds(int64_t ms)
{
    // Below one minute the text is seconds with two decimals, so 1500 gives 1.50; from 60000 on it
    // is a clock without fractions.
    if (ms <= 59999)
        return FormatFloat(QStringLiteral("0.00"), ms / 1000.0);
    const int64_t seconds = ms / 1000;
    QString s = pad2((seconds / 3600) % 24) + u':' + pad2((seconds / 60) % 60) + u':' + pad2(seconds % 60);
    qsizetype lead = 0;
    // Leading zeros and colons are dropped together: 65000 ms is first "00:01:05" and then "1:05".
    while (lead < s.size() && (s[lead] == u'0' || s[lead] == u':'))
        ++lead;
    return s.mid(lead);
}

QString FormatSecondsValue(double seconds)
{
    return FormatMilliseconds(Round(seconds * 1000));
}

QString FormatRepetitionTime(double days)
{
    QString result = QStringLiteral("0");
    try {
        // The bound also keeps the product below in range: 1e9 days are 8.64e16 milliseconds,
        // which an int64_t holds.
        if (!std::isfinite(days) || std::fabs(days) > 1e9)
            throw EConvertError(QStringLiteral("Invalid duration: %1").arg(FloatToStr(days)));
        // Whole milliseconds first, so that the day and the time of day agree.
        const int64_t total = Round(days * double(kMsPerDay));
        const int64_t d = total / kMsPerDay;
        const int64_t fraction = total % kMsPerDay;
        const double f = double(fraction) / double(kMsPerDay);
        // The largest unit present picks the pattern. For 1.5 days, d is 1 and the fraction
        // 43200000 is at least an hour, giving "1d 12h 0m 0s"; 90 seconds give "1m 30sec". The
        // quotes in the patterns keep the unit letters from being read as fields.
        if (fraction >= kMsPerDay / 24)
            result = FormatDateTime(QStringLiteral("h\"h\" n\"m\" s\"s\""), f);
        else if (fraction < kMsPerDay / 1440)
            result = FormatDateTime(QStringLiteral("s \"sec.\""), f);
        else
            result = FormatDateTime(QStringLiteral("n\"m\" s\"sec\""), f);
        if (d > 0)
            result = QString::number(d) + QStringLiteral("d ") + result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error formatting repetition time"), &e);
    }
    return result;
}

TDateTime ParseDayMonthYear(const QString &text)
{
    const TDateTime now = Now();
    if (text == QLatin1String("-")) {
        ErrorMsg(QStringLiteral("Missing date field"));
        return now;
    }
    try {
        QString rest = text;
        // Each call takes the text up to the next point off the front of rest, so the calls must
        // run in the order day, month, year. A missing field is empty, and StrToInt then throws
        // into the handler below.
        auto field = [&rest] {
            const qsizetype p = rest.indexOf(u'.');
            QString f = p < 0 ? rest : rest.left(p);
            rest = p < 0 ? QString() : rest.mid(p + 1);
            return f;
        };
        int day = StrToInt(field());
        int month = StrToInt(field());
        int year = StrToInt(rest);
        if (day == 0 || day > 31) {
            ErrorMsg(QStringLiteral("Wrong day: ") + text);
            day = 1;
        }
        if (month == 0 || month > 12) {
            ErrorMsg(QStringLiteral("Wrong month: ") + text);
            month = 1;
        }
        if (year == 1899) {
            ErrorMsg(QStringLiteral("Unitinialized date field"));
            return now;
        }
        // Full and short years meet in one count from 1900, split at 87: 2005 becomes 105 and then
        // 2005 again, 5 becomes 2005, and 95 becomes 1995.
        if (year > 1900)
            year -= 1900;
        year += year < 87 ? 2000 : 1900;
        if (year > 2200) {
            ErrorMsg(QStringLiteral("Quorvalen cannot process dates beyond the year 2200"));
            year = 2200;
        }
        // Catches days the month does not have, such as 31.2.; the handler reports them and the
        // current time is returned.
        if (!QDate::isValid(year, month, day))
            throw EConvertError(QStringLiteral("Invalid argument to date encode"));
        return EncodeDate(year, month, day);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert date: ") + text, &e);
    }
    return now;
}

int MonthFromText(const QString &text)
{
    // Months are tried in calendar order, so with two names in the text the earlier month of the
    // year wins, not the first one written.
    for (int m = 1; m <= 12; ++m)
        if (IndexOfText(ShortMonthName(m), text) >= 0)
            return m;
    return 0;
}

int YearFromText(const QString &text, QString &error)
{
    QString matched;
    const int year = findYear(text, matched);
    error = year == 0 ? QStringLiteral("Invalid date: ") + text : QString();
    return year;
}

TDateTime DateFromText(const QString &text, QString &error)
{
    const TDateTime today = Date();
    try {
        QString rest = text;
        QString matched;
        const int year = findYear(rest, matched);
        error = year == 0 ? QStringLiteral("Invalid date: ") + text : QString();
        // The year's digits go first, since the "20" of "2004" would otherwise be found as a day.
        if (!matched.isEmpty())
            rest.remove(matched);
        const QDate now = DateTimeToQDateTime(today).date();
        int month = MonthFromText(rest);
        if (month > 0)
            rest.remove(IndexOfText(ShortMonthName(month), rest), 3);
        else
            month = now.month();
        int day = 0;
        // Counting down finds the longer number first: in "Mar 25, 2004" the rest holds "25",
        // which matches before 5 or 2 could.
        for (int d = 31; d >= 1 && day == 0; --d)
            if (rest.contains(QString::number(d)))
                day = d;
        if (day == 0)
            day = now.day();
        const QDate first(year, month, 1);
        // Without a year, year is 0, which QDate does not accept. The text is then reported and
        // today returned, with error already set.
        if (!first.isValid())
            throw EConvertError(QStringLiteral("Invalid argument to date encode"));
        // A day past the end of the month is moved back to its last day, so "Feb 30 2023" gives 28
        // February.
        return EncodeDate(year, month, std::min(day, first.daysInMonth()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting date:\r\n   ") + text, &e);
    }
    return today;
}

bool ParseTimeToHours(const QString &text, double &hours)
{
    hours = 0;
    QString t = text;
    TrimCharSet(t, TCharSet{u'\n', u'\r', u' ', u',', u'.', u':'}, true, true);
    const QStringList parts = t.split(u':');
    if (parts.size() > 3)
        return false;
    double hms[3] = {0, 0, 0};
    // Parts are aligned to the right, so the last one is always seconds: "1:30:00" is 1.5 hours,
    // but "1:30" is one minute and 30 seconds, or 0.025 hours.
    const qsizetype offset = 3 - parts.size();
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!TryStrToFloat(parts[i], hms[offset + i]))
            return false;
    hours = hms[0] + hms[1] / 60 + hms[2] / 3600;
    return hours >= 0;
}

QString ColonTimeToDecimal(const QString &text)
{
    const qsizetype p = text.indexOf(u':');
    double a = 0, b = 0;
    // Here two parts are hours and minutes, unlike in ParseTimeToHours: "1:30" gives 1.5. With a
    // second colon the right part is no number, and the text comes back unchanged.
    if (p < 0 || !TryStrToFloat(text.left(p), a) || !TryStrToFloat(text.mid(p + 1), b))
        return text;
    return FormatFloat(QStringLiteral("0.###"), a + b / 60);
}

void NormalizeHour(double &hours)
{
    // The bounds also keep the loops below short; an infinite value would never leave them.
    if (!std::isfinite(hours) || hours > 1000 || hours < -1000) {
        ErrorMsg(QStringLiteral("Wrong hour ") + FormatFloat(QStringLiteral("0.##"), hours)
                 + QStringLiteral(" reset to zero!"));
        hours = 0;
        return;
    }
    while (hours < 0)
        hours += 24;
    // Exactly 24 stays 24, while 25 becomes 1.
    while (hours > 24)
        hours -= 24;
}

void StrToFloatAnySep(const QString &text, double &value, int &code)
{
    value = 0;
    code = valFloat(text, value);
    // A comma is tried as the decimal point only after the plain reading failed: "3,5" gives 3.5.
    // The swap keeps the length, so a position in code fits the original text too: "1,234.5" fails
    // at 6 and leaves value at 0.
    if (code != 0) {
        QString dotted = text;
        dotted.replace(u',', u'.');
        code = valFloat(dotted, value);
    }
}

int64_t ParseIntLoose(const QString &text)
{
    QString t = text;
    // The minus is trimmed at the ends like the "#", so the sign is not kept; "#1,234" gives 1234.
    TrimCharSet(t, TCharSet{u'\n', u'\r', u' ', u'#', u'-', u'.'}, true, true);
    t.remove(u',');
    int64_t v = 0;
    return TryStrToInt64(t, v) ? v : 0;
}

bool IsBackupCollectionName(const QString &name)
{
    return name.contains(QLatin1String("(((")) && name.contains(QLatin1String(")))")) && name.contains(u'-')
           && IndexOfText(QStringLiteral("(((backup of "), name) >= 0
           && IndexOfText(QStringLiteral(" created on "), name) >= 0;
}

QString BackupCollectionOriginalName(const QString &name)
{
    static const QString marker = QStringLiteral("(((backup of ");
    try {
        QString s = name;
        const qsizetype p = IndexOfText(marker, s);
        if (p >= 0)
            s = s.mid(p + marker.size());
        // The cut is made at the first " created on" after the marker. For a backup of a backup
        // this leaves "(((backup of Physics", and removing the remaining markers below gives
        // "Physics". A name without either phrase comes back as it was.
        const qsizetype q = IndexOfText(QStringLiteral(" created on"), s);
        if (q >= 0)
            s.truncate(q);
        ReplaceAllText(s, marker, QString());
        return s;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot extract backup collection name"), &e);
    }
    return name;
}
