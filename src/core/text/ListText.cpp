#include "core/text/ListText.h"

#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QStringDecoder>
#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text up to the next ch; s loses it and ch. Without ch: all of s.
QString takeUpTo(QString &s, QChar ch)
{
    QString part;
    SplitAtDelimiter(s, QString(ch), true, part);
    return part;
}

bool roundToInt32(double v, int32_t &out)
{
    const int64_t r = Round(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(r);
    return true;
}

// A coordinate of a point or rectangle list: at most its first five characters.
bool readCoordinate(const QString &text, int32_t &out)
{
    double v = 0;
    return TryStrToFloat(text.left(5), v) && roundToInt32(v, out);
}

void skipToDigit(QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && !isAsciiDigit(s[i]))
        ++i;
    s.remove(0, i);
}

// Reads "(x,y)" groups (one point each) or "(l,t,r,b)" groups (two points each):
// everything before a group's first digit is passed over (brackets, commas, a
// minus sign), each number runs to the next "," and the last to ")". A group
// with a part that is no number is skipped; one that does not fit ends the
// reading with overflowMessage. Returns the number of points stored.
int readPointGroups(const QString &text, std::span<QPoint> points, int pointsPerGroup, const QString &overflowMessage)
{
    QString s = text;
    int count = 0;
    const int numbers = 2 * pointsPerGroup;
    for (;;) {
        skipToDigit(s);
        if (s.isEmpty())
            break;
        int32_t v[4] = {};
        bool ok = true;
        for (int k = 0; k < numbers; ++k)
            ok = readCoordinate(takeUpTo(s, k + 1 < numbers ? u',' : u')'), v[k]) && ok;
        if (!ok)
            continue;
        if (size_t(count) + size_t(pointsPerGroup) > points.size()) {
            ErrorMsg(overflowMessage);
            break;
        }
        for (int k = 0; k < pointsPerGroup; ++k)
            points[count++] = QPoint(v[2 * k], v[2 * k + 1]);
    }
    return count;
}

} // namespace

QString IntListToText(std::span<const int32_t> values, int count)
{
    const qsizetype n = std::min<qsizetype>(std::max(count, 1), qsizetype(values.size()));
    QString s = QStringLiteral("[");
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0)
            s += u',';
        s += QString::number(values[i]);
    }
    return s + u']';
}

int TextToIntArray(const QString &text, std::span<int32_t> values)
{
    int count = 0;
    try {
        QString s = text;
        qsizetype i = 0;
        while (i < s.size() && s[i] != u'-' && !isAsciiDigit(s[i]))
            ++i;
        s.remove(0, i);
        while (!s.isEmpty()) {
            const QString token = NextToken(s, u',');
            double v = 0;
            bool ok = TryStrToFloat(token, v);
            if (!ok) {
                // The last item before the closing bracket.
                const qsizetype bracket = token.indexOf(u']');
                ok = bracket >= 0 && TryStrToFloat(token.left(bracket), v);
            }
            int32_t n = 0;
            if (ok && size_t(count) < values.size() && roundToInt32(v, n))
                values[count++] = n;
        }
        for (size_t k = size_t(count); k < values.size(); ++k)
            values[k] = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert list to an array"), &e);
    }
    return count;
}

QString PointListToText(std::span<const QPoint> points, int count)
{
    const qsizetype n = std::clamp<qsizetype>(count, 0, qsizetype(points.size()));
    QString s = QStringLiteral("[");
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0)
            s += u',';
        s += QStringLiteral("(%1,%2)").arg(points[i].x()).arg(points[i].y());
    }
    return s + u']';
}

QString RectListToText(std::span<const QPoint> points, int count)
{
    const qsizetype n = std::clamp<qsizetype>(count, 0, qsizetype(points.size())) / 2;
    QString s = QStringLiteral("[");
    for (qsizetype r = 0; r < n; ++r) {
        if (r > 0)
            s += u',';
        const QPoint &a = points[2 * r];
        const QPoint &b = points[2 * r + 1];
        s += QStringLiteral("(%1,%2,%3,%4)").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
    }
    return s + u']';
}

int TextToPointList(const QString &text, std::span<QPoint> points)
{
    return readPointGroups(text, points, 1, QStringLiteral("Cannot convert point list to an array"));
}

int TextToRectList(const QString &text, std::span<QPoint> points)
{
    return readPointGroups(text, points, 2, QStringLiteral("Cannot convert rectangle list to an array"));
}

void ReadIniList(const TCustomIniFile &ini, const QString &section, const QString &prefix, QStringList &list)
{
    for (int i = 1;; ++i) {
        const QString value = ini.ReadString(section, prefix + u' ' + QString::number(i), QString());
        if (value.isEmpty())
            break;
        list.append(value);
    }
}

void WriteIniList(TCustomIniFile &ini, const QString &section, const QString &prefix, bool eraseFirst,
                  const QStringList &list)
{
    if (eraseFirst)
        ini.EraseSection(section);
    for (qsizetype i = 0; i < list.size(); ++i)
        ini.WriteString(section, prefix + u' ' + QString::number(i + 1), list[i]);
}

void AddMissingStrings(const QStringList &source, QStringList &target)
{
    for (const QString &line : source)
        if (!line.isEmpty() && !target.contains(line))
            target.append(line);
}

void RemoveListedStrings(QStringList &target, const QStringList &source)
{
    target.removeIf([&source](const QString &line) { return source.contains(line); });
}

QString ToUTF8Ansi(const QString &ansiText)
{
    if (ansiText.isEmpty())
        return ansiText;
    const QByteArray bytes = StringToAnsi(ansiText);
    // A text that is no 8-bit text, or whose bytes are no UTF-8, stays as it is
    // rather than losing characters.
    if (AnsiToString(bytes) != ansiText)
        return ansiText;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? ansiText : decoded;
}

QString CopyAnsiToACP(const QString &text)
{
    return AnsiToString(text.toUtf8());
}

void ListToUTF8Bytes(QStringList &list)
{
    for (QString &line : list)
        line = CopyAnsiToACP(line);
}

QString DecodeWithCodePage(const QString &text, int codePage)
{
    const QString head = text.left(10000);
    return DecodeCodePage(StringToAnsi(head), codePage).left(head.size());
}
