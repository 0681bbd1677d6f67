/*
 * Cuts long texts to a length and cleans up their line breaks. ShortenString goes through
 * ShortenStringTo, and ShortenAndTrim shortens first and replaces the breaks afterwards, so the
 * length is measured with the breaks still in the text.
 */
#include "core/StrUtils.h"

#include "core/Messages.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

bool isBreakChar(QChar c)
{
    switch (c.unicode()) {
    case u'\n': case u'\r': case u' ': case u',': case u'-': case u'.':
    case u'/': case u':': case u'\\': case u'_': case u'|':
        return true;
    default:
        return false;
    }
}

void trimBreaksAtEnd(QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && isBreakChar(s[n - 1]))
        --n;
    s.truncate(n);
}

void trimBreaksAtStart(QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBreakChar(s[i]))
        ++i;
    s.remove(0, i);
}

} // namespace

void TrimLineBreaks(QString &s, const QString &crReplacement)
{
    auto trimmable = [](QChar c) { return c == u'\n' || c == u'\r' || c == u' '; };
    qsizetype b = 0, e = s.size();
    while (b < e && trimmable(s[b]))
        ++b;
    while (e > b && trimmable(s[e - 1]))
        --e;
    QString r;
    r.reserve(e - b);
    // A CR LF pair gives one replacement, since the LF is dropped: with a blank, "a\r\nb" becomes
    // "a b". A lone LF vanishes without one.
    for (qsizetype i = b; i < e; ++i) {
        const QChar c = s[i];
        if (c == u'\r')
            r += crReplacement;
        else if (c != u'\n')
            r += c;
    }
    s = r;
}

QString ShortenStringTo(const QString &text, int n, bool trimStart)
{
    QString s = text;
    try {
        if (n < 10)
            n = 10;
        if (s.size() <= n)
            return s;
        // Keeps the trimming below from working through a very long text.
        s.truncate(qsizetype(n) + 600);
        trimBreaksAtEnd(s);
        if (s.size() <= n)
            return s;
        if (trimStart) {
            trimBreaksAtStart(s);
            if (s.size() <= n)
                return s;
        }
        // Leaves room for the four characters of " ...", so the result never exceeds n. With n =
        // 12, "The quick brown fox" is cut to "The quic"; no break character turns up before the
        // floor of 6, so the result is "The qu ...".
        s.truncate(n - 4);
        const qsizetype floor = n / 2;
        // Back to the last break character, then drop the break characters, but
        // never below n div 2 characters.
        while (s.size() > floor && !isBreakChar(s[s.size() - 1])) {
            if (s.size() - 1 < floor)
                break;
            s.chop(1);
        }
        while (s.size() > floor && isBreakChar(s[s.size() - 1])) {
            if (s.size() - 1 < floor)
                break;
            s.chop(1);
        }
        s += QStringLiteral(" ...");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error when shortening a string:\r\n") + text.left(200), &e);
    }
    return s;
}

QString ShortenString(const QString &s, int n)
{
    return ShortenStringTo(s, n, true);
}

void ShortenAndTrim(QString &s, int n)
{
    s = ShortenString(s, n);
    TrimLineBreaks(s, QStringLiteral(" "));
}

bool IsProductTitle()
{
    return QGuiApplication::applicationDisplayName().contains(QStringLiteral("Quorvalen"));
}
