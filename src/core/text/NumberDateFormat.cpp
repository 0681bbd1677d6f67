/*
 * Turns numbers and date-times into text by pattern. For a number, the pattern is split into
 * sections, the places of the chosen section are counted, the value is rounded to that many
 * decimals as digit text, and the digits are laid over the section. Counts and digits must come
 * from the very section that is rendered, because the renderer indexes the fraction by them. A
 * date-time is range-checked, split once into date and time, and written in one pass from left to
 * right that calls itself for composite specifiers such as "c" and "t".
 */
#include "core/text/NumberDateFormat.h"

#include "platform/Exceptions.h"
#include "platform/Numbers.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::array<const char *, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char *, 12> kLongMonths = {"January", "February", "March",     "April",
                                                      "May",     "June",     "July",      "August",
                                                      "September", "October", "November", "December"};
constexpr std::array<const char *, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char *, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

// US English date and time formats.
const QString kShortDateFormat = QStringLiteral("m/d/yyyy");
const QString kLongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
// Minutes are written "nn" here, which means minutes wherever it stands, while "mm" depends on the
// specifier before it.
const QString kShortTimeFormat = QStringLiteral("h:nn AMPM");
const QString kLongTimeFormat = QStringLiteral("h:nn:ss AMPM");

// Changes only a to z; every other character comes back as it is, so separators and digits can go
// through the same switch as letters.
inline QChar upper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(char16_t(c.unicode() - 32)) : c;
}

inline bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// ---------------------------------------------------------------- numbers

// The sections of a number pattern, split at ";" outside quotes.
QStringList numberSections(const QString &format)
{
    QStringList sections(1);
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        // Quote marks stay in the section, because the counting and the rendering pass each track
        // quotes again. An unclosed quote runs to the end, so a ";" after it no longer splits.
        sections.last() += c;
    }
    return sections;
}

struct TNumberPattern {
    int intPlaces = 0;   // "0" and "#" before the decimal point
    int minIntDigits = 0; // from the first "0" before the point on
    int maxDecimals = 0; // "0" and "#" after the point
    int minDecimals = 0; // up to the last "0" after the point
    bool thousands = false;
};

// Counts the places of one section. Characters in quotes are skipped, so a quoted "0" is no place.
// "#,##0.0#" gives 4 whole places, at least 1 whole digit, 1 to 2 decimals, and thousands.
TNumberPattern parseNumberPattern(const QString &section)
{
    TNumberPattern p;
    bool afterPoint = false;
    int firstZero = -1;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            p.thousands = true;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.maxDecimals;
                if (c == u'0')
                    p.minDecimals = p.maxDecimals;
            } else {
                // Only the first "0" counts: from there on every place is filled, even a "#".
                // "#0#" has its first "0" at index 1 of 3 places, so at least 2 digits show.
                if (c == u'0' && firstZero < 0)
                    firstZero = p.intPlaces;
                ++p.intPlaces;
            }
        }
    }
    p.minIntDigits = firstZero < 0 ? 0 : p.intPlaces - firstZero;
    return p;
}

// The digits of a non-negative value rounded to `decimals` places, halves away
// from zero: the whole part without leading zeros ("" for zero) and exactly
// `decimals` fraction digits. The value is first taken to 15 significant
// digits, so binary noise (1.005 held as 1.00499999...) does not decide.
struct TDigits {
    QString whole;
    QString fraction;
    // Also true when there are no decimals at all, as the test on an empty fraction holds. It
    // looks at the rounded digits, so 0.004 at two decimals is zero.
    bool IsZero() const
    {
        return whole.isEmpty() && std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    }
};

TDigits roundedDigits(double value, int decimals)
{
    TDigits d;
    if (value == 0) {
        d.fraction = QString(decimals, u'0');
        return d;
    }
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    QString digits = e.left(1) + e.mid(2, 14);
    int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
    // Number of leading digits that survive the rounding. 1.005 at 2 decimals has exponent 0, so 3
    // are kept; the next digit is 5 and "100" becomes "101". Below 0, even the first digit lies
    // beyond the place that decides, so the result is zero: 0.004 at 1 decimal gives -1.
    const int keep = exponent + 1 + decimals;
    if (keep < 0) {
        d.fraction = QString(decimals, u'0');
        return d;
    }
    // With keep at or past the 15 digits there is nothing to round, and digits[keep] would be out
    // of range. A keep of 0 is valid: 0.06 at 1 decimal drops all digits and the carry below makes
    // it 0.1.
    if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[i] == u'9')
                digits[i--] = u'0';
            if (i >= 0) {
                digits[i] = QChar(char16_t(digits[i].unicode() + 1));
            } else {
                // All kept digits were 9, so the number grows by one place: 9.96 at 1 decimal goes
                // from "99" to "00" to "100", and the exponent rises to 1, giving 10.0.
                digits.prepend(u'1');
                ++exponent;
            }
        }
    }
    const int wholeCount = exponent + 1;
    if (wholeCount > 0) {
        d.whole = digits.left(wholeCount).leftJustified(wholeCount, u'0');
        d.fraction = digits.mid(wholeCount);
    } else {
        // Below 1 the zeros between the point and the first digit have to be put back: 0.0123 at 3
        // decimals keeps "12" with wholeCount -1, so the fraction is "012".
        d.fraction = QString(-wholeCount, u'0') + digits;
    }
    // Fills up when more decimals are asked for than the 15 digits hold; the renderer relies on
    // the exact length.
    d.fraction = d.fraction.leftJustified(decimals, u'0', true);
    qsizetype lead = 0;
    while (lead < d.whole.size() && d.whole[lead] == u'0')
        ++lead;
    d.whole.remove(0, lead);
    return d;
}

// Walks the section once and replaces its places by digits. d must have been rounded to
// p.maxDecimals, and p must come from this same section.
QString renderNumber(const QString &section, const TNumberPattern &p, const TDigits &d, bool minus)
{
    QString whole = d.whole;
    if (whole.size() < p.minIntDigits)
        whole = whole.rightJustified(p.minIntDigits, u'0');
    const qsizetype len = whole.size();
    int shownDecimals = p.maxDecimals;
    // Drops trailing zeros that only a "#" would show: 1.5 with "0.0##" has the fraction "500" and
    // shows one decimal.
    while (shownDecimals > p.minDecimals && d.fraction[shownDecimals - 1] == u'0')
        --shownDecimals;

    QString out;
    bool signDone = !minus;
    // Writes the minus once, just before the first place or the point, so text ahead of it stays
    // in front: -5 with "$0.00" gives "$-5.00".
    auto sign = [&] {
        if (!signDone) {
            out += u'-';
            signDone = true;
        }
    };
    // Digit at position pos counted from the right of the whole part.
    auto digit = [&](qsizetype pos) {
        out += whole[len - 1 - pos];
        // The separator follows a digit that has a multiple of three digits to its right. Zeros
        // added as padding count too, so 5 with "0,000" gives "0,005".
        if (p.thousands && pos > 0 && pos % 3 == 0)
            out += u',';
    };
    int intIndex = 0, decIndex = 0;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            sign();
            // A pattern with fewer places than the number loses no digits: 1234567 with "#,##0"
            // has 4 places, so the first "#" writes "1,23" and then "4," for its own place.
            if (intIndex == 0) // digits beyond the pattern's places come first
                for (qsizetype pos = len - 1; pos >= p.intPlaces; --pos)
                    digit(pos);
            const qsizetype pos = p.intPlaces - 1 - intIndex;
            // A place to the left of the number's first digit writes nothing. Required zeros are
            // already part of whole, so this affects "#" only.
            if (pos < len)
                digit(pos);
            ++intIndex;
        } else if (c == u'0' || c == u'#') {
            if (decIndex < shownDecimals)
                out += d.fraction[decIndex];
            ++decIndex;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            sign();
            // With no place before the point the whole part is written here: 12.5 with ".00" gives
            // "12.50", and 0.5 gives ".50".
            if (p.intPlaces == 0)
                for (qsizetype pos = len - 1; pos >= 0; --pos)
                    digit(pos);
            // The point goes when no decimal is left to show: 3 with "0.##" gives "3".
            if (shownDecimals > 0)
                out += u'.';
        } else if (c != u',') {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------- date-times

struct TDateParts {
    QDate date;
    QTime time;
};

// Width is a minimum; a longer value is not cut, so month 12 with "m" still gives "12".
QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// True when an am/pm marker follows position i of the pattern (outside quotes).
bool ampmFollows(const QString &f, qsizetype i)
{
    // The search covers the whole rest of the pattern, not just the next specifier, so the hour in
    // "h:nn:ss am/pm" finds its marker.
    QChar quote;
    for (; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (upper(c) == u'A') {
            const QString rest = f.mid(i, 5).toUpper();
            if (rest.startsWith(QLatin1String("AM/PM")) || rest.startsWith(QLatin1String("A/P"))
                || rest.startsWith(QLatin1String("AMPM")))
                return true;
        }
    }
    return false;
}

// Appends v to out by the pattern f. The nested calls use the fixed patterns above, which hold no
// composite specifier themselves, so the recursion ends after one level.
void appendDateTime(QString &out, const QString &f, const TDateParts &v)
{
    const int hour = v.time.hour();
    // Separators and quoted text leave it unchanged, so "h:mm" still means minutes. Any other
    // letter, even one copied as text, replaces it. Each nested call has its own, so "mm" after
    // "t" is the month.
    QChar lastToken; // the last letter specifier, for "mm" after an hour
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (isQuote(c)) {
            const qsizetype close = f.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? f.size() : close;
            out += QStringView(f).mid(i + 1, end - i - 1);
            // An unclosed quote copies the rest of the pattern, and this step then ends the loop.
            i = end + 1;
            continue;
        }
        int count = 1;
        while (i + count < f.size() && f[i + count] == c)
            ++count;
        const QChar token = upper(c);
        switch (token.unicode()) {
        case u'Y':
            out += count <= 2 ? pad(v.date.year() % 100, 2) : pad(v.date.year(), 4);
            break;
        case u'M':
            if (lastToken == u'H' && count <= 2)
                out += pad(v.time.minute(), count);
            else if (count <= 2)
                out += pad(v.date.month(), count);
            else if (count == 3)
                out += ShortMonthName(v.date.month());
            else
                out += LongMonthName(v.date.month());
            break;
        case u'D': {
            // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 1 and Saturday into
            // 7, as the day name tables expect.
            const int weekday = v.date.dayOfWeek() % 7 + 1; // 1 Sunday
            if (count <= 2)
                out += pad(v.date.day(), count);
            else if (count == 3)
                out += ShortDayName(weekday);
            else if (count == 4)
                out += LongDayName(weekday);
            else
                appendDateTime(out, count == 5 ? kShortDateFormat : kLongDateFormat, v);
            break;
        }
        case u'H': {
            int h = hour;
            // On the 12-hour clock hour 0 and hour 12 both show as 12, and 15 shows as 3.
            if (ampmFollows(f, i + count)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += pad(h, count >= 2 ? 2 : 1);
            break;
        }
        case u'N':
            out += pad(v.time.minute(), count >= 2 ? 2 : 1);
            break;
        case u'S':
            out += pad(v.time.second(), count >= 2 ? 2 : 1);
            break;
        case u'Z':
            out += pad(v.time.msec(), count >= 2 ? 3 : 1);
            break;
        case u'T':
            appendDateTime(out, count == 1 ? kShortTimeFormat : kLongTimeFormat, v);
            break;
        case u'C':
            appendDateTime(out, kShortDateFormat, v);
            // Milliseconds are not tested: half a second after midnight still shows the date
            // alone.
            if (v.time.hour() != 0 || v.time.minute() != 0 || v.time.second() != 0) {
                out += u' ';
                appendDateTime(out, kLongTimeFormat, v);
            }
            break;
        // The run length counted above does not fit a marker of mixed letters, so each branch sets
        // count to what it used up. "am/pm" and "a/p" keep the pattern's own case; "ampm" gives
        // capitals. A lone "a" is copied and advances by one, so a marker starting at the next
        // letter is still found.
        case u'A': {
            const QString rest = f.mid(i, 5);
            const QString up = rest.toUpper();
            const bool pm = hour >= 12;
            if (up.startsWith(QLatin1String("AM/PM"))) {
                out += pm ? rest.mid(3, 2) : rest.left(2);
                count = 5;
            } else if (up.startsWith(QLatin1String("A/P"))) {
                out += pm ? rest.mid(2, 1) : rest.left(1);
                count = 3;
            } else if (up.startsWith(QLatin1String("AMPM"))) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                count = 4;
            } else {
                out += c;
                count = 1;
            }
            break;
        }
        default:
            out += QString(count, c);
            break;
        }
        if (token >= u'A' && token <= u'Z')
            lastToken = token;
        i += count;
    }
}

// Looks up a one-based index in a zero-based table.
QString name(const auto &names, int index)
{
    return index >= 1 && index <= int(names.size()) ? QString::fromLatin1(names[index - 1]) : QString();
}

} // namespace

// Values that are not finite, values from 1e18 up in size and an empty pattern bypass the pattern
// and go to FloatToStr. A negative value uses the second section if that is not empty, and then
// the section's own text marks the sign: -1.5 with "0.00;(0.00)" gives "(1.50)".
QString FormatFloat(const QString &format, double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e18 || format.isEmpty())
        return FloatToStr(value);
    const QStringList sections = numberSections(format);
    int index = (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) ? 1 : 0;
    TNumberPattern pattern = parseNumberPattern(sections[index]);
    TDigits digits = roundedDigits(std::fabs(value), pattern.maxDecimals);
    // Zero is judged after rounding with the section first chosen, so -0.04 with "0.0;(0.0);nil"
    // takes the third section. Its places may differ, so pattern and digits are made anew.
    if (digits.IsZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        index = 2;
        pattern = parseNumberPattern(sections[2]);
        digits = roundedDigits(0, pattern.maxDecimals);
    }
    const bool minus = value < 0 && index == 0 && !digits.IsZero();
    return renderNumber(sections[index], pattern, digits, minus);
}

// An empty format means "c". The finiteness test is needed because NaN would pass both range
// comparisons.
QString FormatDateTime(const QString &format, TDateTime value)
{
    // 1 January 0001 to the last moment of 31 December 9999.
    if (!std::isfinite(value) || value <= -693594.0 || value >= 2958466.0)
        throw EConvertError(QStringLiteral("Invalid date-time value: %1").arg(FloatToStr(value)));
    const QDateTime dt = DateTimeToQDateTime(value);
    if (!dt.isValid())
        throw EConvertError(QStringLiteral("Invalid date-time value: %1").arg(FloatToStr(value)));
    QString out;
    appendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, {dt.date(), dt.time()});
    return out;
}

QString ShortMonthName(int month)
{
    return name(kShortMonths, month);
}

QString LongMonthName(int month)
{
    return name(kLongMonths, month);
}

QString ShortDayName(int day)
{
    return name(kShortDays, day);
}

QString LongDayName(int day)
{
    return name(kLongDays, day);
}

// The sign is written separately so that positive values and negative zero get the blank and the
// width stays the same.
QString FormatLongReal(double value)
{
    char mantissa[64];
    std::snprintf(mantissa, sizeof mantissa, "%.14E", std::fabs(value));
    // "d.ddddddddddddddE+xx": the exponent is widened to four digits.
    const QString text = QString::fromLatin1(mantissa);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    // Skips the "E" and the exponent's sign, leaving the bare digits to be padded: 1e-100 has
    // "100" and ends in "E-0100".
    const QString exponent = text.mid(e + 2);
    return (std::signbit(value) && value != 0 ? QStringLiteral("-") : QStringLiteral(" ")) + text.left(e + 2)
           + exponent.rightJustified(4, QLatin1Char('0'));
}
