/*
 * Reads and writes numbers without consulting the user's locale. The integer readers all end in
 * TryStrToInt64, which splits off sign and base and parses the rest as an unsigned magnitude;
 * TryStrToInt then narrows the result to int. The Try functions leave value untouched when they
 * return false, and the others turn that into a default or an exception.
 */
#include "platform/Numbers.h"

#include "platform/Exceptions.h"

#include <cmath>
#include <limits>

bool TryStrToInt64(const QString &text, int64_t &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // Refuses a bare sign or prefix, and a second sign as in "+-5" or "$-5".
    if (t.isEmpty() || t.startsWith(u'-') || t.startsWith(u'+'))
        return false;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16 && !negative) {
        // Hexadecimal texts give the bit pattern: "$FFFFFFFF" is -1 as a 32-bit value
        // in the callers that read 32-bit numbers; here it stays unsigned.
        if (magnitude > static_cast<qulonglong>(std::numeric_limits<int64_t>::max()))
            return false;
        value = static_cast<int64_t>(magnitude);
        return true;
    }
    if (negative) {
        // The negative range reaches one further: "-9223372036854775808" is valid, the same digits
        // without the sign are not.
        if (magnitude > static_cast<qulonglong>(std::numeric_limits<int64_t>::max()) + 1ULL)
            return false;
        // Negated while still unsigned, since the lowest value has no positive int64_t counterpart
        // and negating it there would overflow.
        value = static_cast<int64_t>(0 - magnitude);
    } else {
        if (magnitude > static_cast<qulonglong>(std::numeric_limits<int64_t>::max()))
            return false;
        value = static_cast<int64_t>(magnitude);
    }
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    int64_t v = 0;
    if (!TryStrToInt64(text, v))
        return false;
    const bool hex = text.trimmed().contains(u'$') || text.trimmed().contains(QLatin1String("0x"), Qt::CaseInsensitive);
    // "$FFFFFFFF" arrives as 4294967295 and becomes -1, while "$7F" stays 127. A negative text
    // such as "-$1" takes the ordinary range check below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToIntDef(const QString &text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

int StrToInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

bool TryStrToFloat(const QString &text, double &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // "1,5" gives 1.5. A comma is never a group separator: "1,234" gives 1.234, and "1,234.5"
    // fails with its two points.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloatDef(const QString &text, double def)
{
    double v = 0;
    return TryStrToFloat(text, v) ? v : def;
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e < 0)
        return s;
    // "1.5e-05" -> "1.5E-5", "1e+20" -> "1E20"
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    QString sign;
    if (exponent.startsWith(u'-'))
        sign = QStringLiteral("-");
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+'))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'E' + sign + exponent;
}
