#include "core/text/HtmlText.h"

#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "platform/AsciiCase.h"

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

const TCharSet LineBreaks{u'\n', u'\r'};
const TCharSet LineBreaksAndBlanks{u'\n', u'\r', u' '};

// Runs step until it removes nothing more; true when anything was removed. A
// failure is reported and keeps what was removed so far.
template <typename Step>
bool trimUntilStable(QString &s, Step step)
{
    bool removed = false;
    try {
        for (;;) {
            const qsizetype before = s.size();
            step();
            if (s.size() == before)
                break;
            removed = true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error trimming whitespace"), &e);
    }
    return removed;
}

bool needsNumericEntity(char16_t c)
{
    return c >= 128 || (c < 32 && c != u'\n' && c != u'\r');
}

// Reads the reference that follows "&#" at from: decimal digits, or "x"/"X" and
// hex digits, then ";". On success the code and the index after the ";".
bool readCharReference(const QString &s, qsizetype from, char32_t &code, qsizetype &end)
{
    qsizetype i = from;
    int base = 10;
    if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    uint64_t value = 0;
    while (i < s.size()) {
        int digit;
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * base + digit;
        if (value > 0x10FFFF)
            return false;
        ++i;
    }
    if (i == digitsStart || i >= s.size() || s[i] != u';')
        return false;
    code = static_cast<char32_t>(value);
    end = i + 1;
    return true;
}

void appendCode(QString &r, char32_t code)
{
    if (code > 0xFFFF) {
        r += QChar(QChar::highSurrogate(code));
        r += QChar(QChar::lowSurrogate(code));
    } else {
        r += QChar(char16_t(code));
    }
}

// The 0-based index just past the Close that closes the level open at from,
// each Nested before the next Close opening one more level; -1 when no such
// Close follows.
qsizetype balancedCloseEnd(const QString &s, qsizetype from, const QString &nested, const QString &close)
{
    int level = 0;
    qsizetype pos = from;
    for (;;) {
        const qsizetype c = IndexOfText(close, s, pos);
        if (c < 0)
            return -1;
        const qsizetype n = IndexOfText(nested, s, pos);
        if (n >= 0 && n < c) {
            pos = n + nested.size();
            ++level;
        } else if (level == 0) {
            return c + close.size();
        } else {
            pos = c + close.size();
            --level;
        }
    }
}

// The text after marker (found as markerCaseSensitive says) up to closing, or
// up to the next blank when no closing follows; rest keeps what follows it.
// False when the marker does not occur.
bool takeAddressAfter(QString &rest, const QString &marker, bool caseSensitive, QChar closing, QString &address)
{
    const qsizetype p = caseSensitive ? rest.indexOf(marker) : IndexOfText(marker, rest);
    if (p < 0)
        return false;
    rest.remove(0, p + marker.size());
    qsizetype e = rest.indexOf(closing);
    if (e < 0)
        e = rest.indexOf(u' ');
    if (e < 0)
        e = rest.size();
    address = rest.left(e);
    rest.remove(0, e);
    return true;
}

} // namespace

// ---- Escaping and entities ----

void TextToHTML(QString &S)
{
    ReplaceAllText(S, QStringLiteral("&amp;"), AmpPlaceholder);
    ReplaceAllText(S, QStringLiteral("&lt;"), LtPlaceholder);
    ReplaceAllText(S, QStringLiteral("&gt;"), GtPlaceholder);
    ReplaceAllText(S, QStringLiteral("&"), QStringLiteral("&amp;"));
    ReplaceAllText(S, QStringLiteral("<"), QStringLiteral("&lt;"));
    ReplaceAllText(S, QStringLiteral(">"), QStringLiteral("&gt;"));
    S.remove(u'\r');
    ReplaceAllText(S, QStringLiteral("\n"), QStringLiteral("<br>"));
    ReplaceAllText(S, AmpPlaceholder, QStringLiteral("&amp;"));
    ReplaceAllText(S, LtPlaceholder, QStringLiteral("&lt;"));
    ReplaceAllText(S, GtPlaceholder, QStringLiteral("&gt;"));
    S = ToNumericEntities(S);
}

QString PlainTextToHTML(const QString &S)
{
    QString html;
    html.reserve(S.size() + S.size() / 8);
    for (const QChar c : S) {
        switch (c.unicode()) {
        case u'&': html += QLatin1String("&amp;"); break;
        case u'<': html += QLatin1String("&lt;"); break;
        case u'>': html += QLatin1String("&gt;"); break;
        case u'\r': break;
        case u'\n': html += QLatin1String("<br>"); break;
        default: html += c;
        }
    }
    return ToNumericEntities(html);
}

qsizetype TextToHTMLCut(const QString &S, qsizetype At)
{
    At = std::clamp<qsizetype>(At, 0, S.size());
    if (At == 0 || At == S.size())
        return At;
    // A character that TextToHTML turns into something of its own, with
    // nothing of an entity or a placeholder at either end: a cut beside it
    // parts nothing. Letters, "_", "&" and ";" may belong to those; a CR is
    // dropped, which joins its neighbours.
    const auto inert = [](QChar c) {
        const char16_t u = c.unicode();
        if (QChar::isSurrogate(u))
            return false;
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        return !letter && u != u'_' && u != u'&' && u != u';' && u != u'\r';
    };
    const auto parts = [&](qsizetype p) { return inert(S[p - 1]) || inert(S[p]); };
    for (qsizetype p = At; p > 0 && p >= At - 64; --p)
        if (parts(p))
            return p;
    for (qsizetype p = At + 1; p < S.size() && p <= At + 64; ++p)
        if (parts(p))
            return p;
    // A long run without such a character: the entities kept and surrogate
    // pairs still stay whole.
    qsizetype p = At;
    for (qsizetype q = At - 1; q >= 0 && q > At - 5; --q)
        if (S[q] == u'&') {
            p = q;
            break;
        }
    if (p > 0 && S[p - 1].isHighSurrogate() && S[p].isLowSurrogate())
        --p;
    return p;
}

QString ToNumericEntities(const QString &S)
{
    QString r;
    r.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        if (!needsNumericEntity(c)) {
            r += QChar(c);
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < S.size() && QChar::isLowSurrogate(S[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(c, S[i + 1].unicode());
            ++i;
        }
        r += QStringLiteral("&#") + QString::number(uint(code)) + u';';
    }
    return r;
}

void DecodeHTMLEntities(QString &S, bool StripUnknown)
{
    static const struct {
        const char16_t *entity;
        char16_t character;
    } named[] = {
        {u"&lt;", u'<'},      {u"&gt;", u'>'},       {u"&quot;", u'"'},     {u"&nbsp;", u' '},
        {u"&apos;", u'\''}, {u"&copy;", u'\u00A9'}, {u"&euro;", u'\u20AC'},
    };
    ReplaceAllText(S, QStringLiteral("&amp;"), AmpPlaceholder);
    for (const auto &n : named)
        ReplaceAllText(S, QString::fromUtf16(n.entity), QString(QChar(n.character)));
    S = DecodeNumericEntities(S);
    if (StripUnknown)
        RemoveTaggedText(S, QStringLiteral("&"), QStringLiteral(";"));
    ReplaceAllText(S, AmpPlaceholder, QStringLiteral("&"));
}

QString DecodeNumericEntities(const QString &S)
{
    QString r;
    r.reserve(S.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype p = S.indexOf(QLatin1String("&#"), pos);
        if (p < 0)
            break;
        r += QStringView(S).mid(pos, p - pos);
        char32_t code = 0;
        qsizetype end = 0;
        if (readCharReference(S, p + 2, code, end)) {
            appendCode(r, code);
            pos = end;
        } else {
            r += QLatin1String("&#");
            pos = p + 2;
        }
    }
    r += QStringView(S).mid(pos);
    return r;
}

QString HTMLToPlainText(const QString &S)
{
    QString r = S;
    try {
        // Each step changes only a text that holds what it looks for, so a
        // plain text (most of an import) skips them: one look at its
        // characters finds none of what the steps look for (the placeholder
        // holds "_").
        const bool plain = std::none_of(r.cbegin(), r.cend(), [](QChar c) {
            return c == u'<' || c == u'&' || c == u'\r' || c == u'\t' || c == u'_';
        });
        if (plain) {
            TrimCharSet(r, LineBreaks, true, true);
            return r;
        }
        if (r.contains(u'<')) {
            ReplaceAllText(r, QStringLiteral("<br>"), CRLF);
            ReplaceAllText(r, QStringLiteral("<p>"), CRLF);
            RemoveTaggedText(r, QStringLiteral("<"), QStringLiteral(">"));
        }
        const QString threeBreaks = CRLF + CRLF + CRLF;
        for (int pass = 0; pass < 2 && r.contains(threeBreaks); ++pass)
            ReplaceAllText(r, threeBreaks, CRLF);
        for (int pass = 0; pass < 2 && r.contains(QLatin1String("\t\t\t")); ++pass)
            ReplaceAllText(r, QStringLiteral("\t\t\t"), QStringLiteral("\t"));
        // The placeholder for "&amp;" becomes "&" too.
        if (r.contains(u'&') || r.contains(AmpPlaceholder, Qt::CaseInsensitive))
            DecodeHTMLEntities(r, true);
        TrimCharSet(r, LineBreaks, true, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot filter HTML codes") + CRLF + QStringLiteral("Text=") + ShortenString(S, 200),
                    &e);
        return S;
    }
    return r;
}

namespace {

// The "&" at i begins "&#", "&lt;", "&gt;", "&amp;" or "&nbsp;".
bool beginsEntity(QStringView text, qsizetype i)
{
    const QStringView rest = text.mid(i + 1);
    for (const char *mark : {"#", "lt;", "gt;", "amp;", "nbsp;"})
        if (rest.startsWith(QLatin1String(mark)))
            return true;
    return false;
}

// Elements whose tags mark a text as a page. Names that plain texts put in
// angle brackets as stand-ins ("<address>", "<source>", "<table>", "<title>")
// are left out: a page holds these tags beside its paragraphs and breaks.
bool isPageElement(const QString &upperName)
{
    static const char *const names[] = {
        "A", "B", "BIG", "BLOCKQUOTE", "BODY", "BR", "CENTER", "DD", "DIV", "DL", "DT", "EM", "FONT", "H1", "H2", "H3",
        "H4", "H5", "H6", "HR", "HTML", "I", "IMG", "LI", "NOBR", "OL", "P", "PRE", "SMALL", "SPAN", "STRIKE", "STRONG",
        "SUB", "SUP", "TBODY", "TD", "TH", "THEAD", "TR", "TT", "U", "UL"};
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return upperName == QLatin1String(n); });
}

// Page elements that pages often leave unclosed: their bare opening tag is
// markup. Others ("<I>", "<b>" as stand-ins in a plain text) count by their
// closing tag or by attributes.
bool isOpenElement(const QString &upperName)
{
    static const char *const names[] = {"BODY", "BR", "DD", "DT", "HR", "HTML", "IMG", "LI", "P", "TD", "TH", "TR"};
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return upperName == QLatin1String(n); });
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The "<" at i opens a document type or a tag of a page element: a closing
// tag ("</b>"), an opening tag with attributes ('<a href="x">'), or the bare
// opening tag of an element that pages leave unclosed ("<p>", "<br/>").
bool opensTag(QStringView text, qsizetype i)
{
    const QStringView rest = text.mid(i + 1);
    if (rest.startsWith(u"!DOCTYPE", Qt::CaseInsensitive))
        return true;
    const bool closing = rest.startsWith(u'/');
    qsizetype end = closing ? 1 : 0;
    while (end < rest.size() && isAsciiLetterOrDigit(rest[end]))
        ++end;
    const QString name = UpperCaseAscii(rest.mid(closing ? 1 : 0, end - (closing ? 1 : 0)).toString());
    if (name.isEmpty() || !isPageElement(name))
        return false;
    // What stands between the name and the tag's ">", which comes before any
    // other "<".
    const qsizetype close = rest.indexOf(u'>', end), open = rest.indexOf(u'<', end);
    if (close < 0 || (open >= 0 && open < close))
        return false;
    const QStringView inside = rest.mid(end, close - end).trimmed();
    if (inside.isEmpty())
        return closing || isOpenElement(name);
    if (inside == u"/")
        return !closing && isOpenElement(name);
    // Attributes follow the name after a blank.
    return !closing && rest[end].isSpace() && inside.contains(u'=');
}

} // namespace

bool LooksLikeHTML(const QString &S)
{
    // One walk over the text: a bracket, or "&" that begins an entity.
    const QStringView text(S);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<' || c == u'>' || (c == u'&' && beginsEntity(text, i)))
            return true;
    }
    return false;
}

namespace {

// The name of the tag whose "<" is at i, in upper case ("" when none
// follows); Closing tells whether it is a closing tag.
QString tagName(QStringView text, qsizetype i, bool &Closing)
{
    qsizetype start = i + 1;
    Closing = start < text.size() && text[start] == u'/';
    if (Closing)
        ++start;
    qsizetype end = start;
    while (end < text.size() && isAsciiLetterOrDigit(text[end]))
        ++end;
    return UpperCaseAscii(text.mid(start, end - start).toString());
}

// A closing tag of the element (its name in upper case) stands at From or
// after it.
bool closedAfter(QStringView text, qsizetype From, const QString &upperName)
{
    const QString closing = QStringLiteral("</") + upperName;
    bool isClosing = false;
    for (qsizetype at = text.indexOf(closing, From, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(closing, at + 1, Qt::CaseInsensitive))
        if (opensTag(text, at) && tagName(text, at, isClosing) == upperName)
            return true;
    return false;
}

// At i stands the bare opening tag of the element ("<b>", "<i >"), which is
// closed further on ("</b>", "</I >").
bool openedAndClosed(QStringView text, qsizetype i, const QString &upperName)
{
    const qsizetype close = text.indexOf(u'>', i);
    return close >= 0 && text.mid(i + 1, close - i - 1).trimmed().compare(upperName, Qt::CaseInsensitive) == 0
           && closedAfter(text, close, upperName);
}

bool isLineBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0xFEFF);
}

// Only blanks stand between the start of its line and the "<" at i.
bool startsLine(QStringView text, qsizetype i)
{
    for (qsizetype at = i - 1; at >= 0; --at) {
        if (text[at] == u'\n' || text[at] == u'\r')
            return true;
        if (!isLineBlank(text[at]))
            return false;
    }
    return true;
}

// Only blanks stand between the end of the tag whose "<" is at i and the end
// of its line.
bool endsLine(QStringView text, qsizetype i)
{
    const qsizetype close = text.indexOf(u'>', i);
    if (close < 0)
        return false;
    for (qsizetype at = close + 1; at < text.size(); ++at) {
        if (text[at] == u'\n' || text[at] == u'\r')
            return true;
        if (!isLineBlank(text[at]))
            return false;
    }
    return true;
}

// The text holds the frame of the element ("HTML" or "BODY"): its opening
// tag at the start of a line and, after it, its closing tag at the start or
// at the end of a line. A tag quoted inside a line of prose ("use
// <html>...</html>") frames nothing.
bool holdsFrameOf(QStringView text, const QString &upperName)
{
    const QString opening = u'<' + upperName, closing = QStringLiteral("</") + upperName;
    bool isClosing = false;
    for (qsizetype at = text.indexOf(opening, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(opening, at + 1, Qt::CaseInsensitive)) {
        if (!opensTag(text, at) || tagName(text, at, isClosing) != upperName || !startsLine(text, at))
            continue;
        // A later opening tag has fewer closing tags after it: the first
        // decides.
        for (qsizetype end = text.indexOf(closing, at, Qt::CaseInsensitive); end >= 0;
             end = text.indexOf(closing, end + 1, Qt::CaseInsensitive))
            if (opensTag(text, end) && tagName(text, end, isClosing) == upperName
                && (startsLine(text, end) || endsLine(text, end)))
                return true;
        return false;
    }
    return false;
}

} // namespace

bool FramedAsHTMLPage(const QString &S)
{
    const QStringView text(S);
    // What stands before the first character of the text: blanks, line
    // breaks and a byte-order mark.
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == QChar(0xFEFF)))
        ++i;
    // A comment, a document type or a tag of a page element.
    if (text.mid(i).startsWith(u"<!--") || (i < text.size() && text[i] == u'<' && opensTag(text, i)))
        return true;
    bool closing = false;
    const QString name = i < text.size() && text[i] == u'<' ? tagName(text, i, closing) : QString();
    if (!closing && isPageElement(name) && openedAndClosed(text, i, name))
        return true;
    return holdsFrameOf(text, QStringLiteral("HTML")) || holdsFrameOf(text, QStringLiteral("BODY"));
}

bool IsBlankHTML(const QString &S)
{
    const QString plain = HTMLToPlainText(S);
    for (QChar c : plain)
        if (c != u'\t' && !LineBreaksAndBlanks.Contains(c))
            return false;
    return true;
}

bool HTMLContainsText(const QString &A, const QString &B)
{
    QString a = HTMLToPlainText(DecodeNumericEntities(A));
    QString b = HTMLToPlainText(DecodeNumericEntities(B));
    TrimCharSet(a, LineBreaksAndBlanks, true, true);
    TrimCharSet(b, LineBreaksAndBlanks, true, true);
    return !a.isEmpty() && b.contains(a);
}

void NeutralizeControlChars(QString &S)
{
    // Looked for first: a text without them is not copied.
    const auto control = [](QChar c) { return c == QChar(0) || c == QChar(1) || c == QChar(26); };
    if (std::any_of(S.cbegin(), S.cend(), control))
        for (QChar &c : S)
            if (control(c))
                c = QChar(3);
    TrimCharSet(S, LineBreaksAndBlanks, false, true);
}

void TrimHTMLBlanks(QString &S)
{
    NeutralizeControlChars(S);
    TrimCharSet(S, LineBreaksAndBlanks + TCharSet{u'\t'}, true, true);
}

// ---- Addresses ----

QString PercentEncodeURL(const QString &S, bool Raw)
{
    auto inEncodingSet = [](char16_t c) {
        return c <= 36 || (c >= 39 && c <= 42) || c == 44 || c == 46 || c == 47 || (c >= 58 && c <= 62) || c == 64 ||
               (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    };
    auto percent = [](QString &r, uint8_t byte) {
        r += u'%';
        r += QString::number(byte, 16).toUpper().rightJustified(2, u'0');
    };
    QString r;
    r.reserve(S.size() * 3);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        const bool extra = !Raw && (c == u'"' || c == u'&' || c == u'?' || c == u'%' || c == u'+');
        if (c < 127 && (extra || inEncodingSet(c))) {
            percent(r, uint8_t(c));
        } else if (c >= 127) {
            qsizetype n = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < S.size() && QChar::isLowSurrogate(S[i + 1].unicode()))
                n = 2;
            for (char byte : S.mid(i, n).toUtf8())
                percent(r, uint8_t(byte));
            i += n - 1;
        } else {
            r += QChar(c);
        }
    }
    return r;
}

void DecodeReservedURLChars(QString &S)
{
    for (QChar c : QStringLiteral("!#$&'()*+,/:;=?@[]"))
        ReplaceAllText(S, u'%' + QString::number(c.unicode(), 16).toUpper(), QString(c));
}

// ---- Markup at the ends and in blocks ----

void RemoveSearchHighlights(QString &S)
{
    int n = 1;
    for (const QString &open : {SearchHighlightOpen, SearchHighlightOpen1}) {
        for (;;) {
            const QString marker = QStringLiteral("<!--HighlightMarker--><!--") + QString::number(n) + QStringLiteral("-->");
            QString inner;
            if (!CutBetweenDelimiters(S, inner, open, false, false, false, marker, SearchHighlightClose))
                break;
            ReplaceAllText(S, marker, inner);
            ++n;
        }
    }
    ReplaceAllText(S, SearchHighlightOpen, QString());
    ReplaceAllText(S, SearchHighlightOpen1, QString());
}

QString TrimHTMLEnds(const QString &S)
{
    QString r = ToNumericEntities(S);
    qsizetype b = 0;
    while (b < r.size()) {
        if (isLineBreak(r[b])) {
            ++b;
        } else if (r[b] == u'<') {
            const qsizetype gt = r.indexOf(u'>', b);
            if (gt < 0)
                break;
            b = gt + 1;
        } else {
            break;
        }
    }
    r.remove(0, b);
    qsizetype e = r.size();
    while (e > 0) {
        if (isLineBreak(r[e - 1])) {
            --e;
        } else if (r[e - 1] == u'>') {
            const qsizetype lt = r.lastIndexOf(u'<', e - 1);
            if (lt < 0)
                break;
            e = lt;
        } else {
            break;
        }
    }
    r.truncate(e);
    return r;
}

bool TrimWhitespaceEntities(QString &S, bool AtStart, bool AtEnd)
{
    static const TCharSet tab{u'\t'};
    return trimUntilStable(S, [&] {
        if (AtEnd)
            TrimCharSet(S, LineBreaksAndBlanks, false, true);
        TrimCharSet(S, tab, AtStart, AtEnd);
        for (const char *entity : {"&nbsp;", "&#13;", "&#10;"})
            StripAffix(S, QLatin1String(entity), AtStart, AtEnd);
    });
}

bool TrimHTMLTail(QString &S)
{
    return trimUntilStable(S, [&S] {
        TrimWhitespaceEntities(S, false, true);
        for (const char *tag : {"<br>", "</br>", "<div>", "</div>", "</font>", "<font>", "<HR Quorvalen>"})
            StripAffix(S, QLatin1String(tag), false, true);
    });
}

void AppendBeforeBodyEnd(QString &S, const QString &Insert)
{
    for (const QString &end : {QStringLiteral("</BODY>"), QStringLiteral("</HTML>")}) {
        if (IndexOfText(end, S) >= 0) {
            ReplaceAllText(S, end, Insert + end);
            return;
        }
    }
    S += Insert;
}

QString FirstImgTag(const QString &S)
{
    QString s = S;
    s.remove(u'\r');
    s.remove(u'\n');
    const qsizetype p = IndexOfText(QStringLiteral("<img"), s);
    if (p < 0)
        return QStringLiteral("<img >");
    s.remove(0, p + 4);
    const qsizetype gt = s.indexOf(u'>');
    if (gt >= 0)
        s.truncate(gt);
    QString kept;
    while (!s.isEmpty()) {
        const QString part = NextToken(s, u' ');
        if (part.isEmpty())
            break;
        kept = part;
        if (UpperCase(part).startsWith(QLatin1String("SRC=")))
            break;
    }
    return QStringLiteral("<img ") + kept + u'>';
}

QString ExtractMailAddress(const QString &S)
{
    QString rest = S;
    QString address;
    auto found = [&address] { return !address.isEmpty() && address.size() <= 80; };
    if (takeAddressAfter(rest, QStringLiteral("[MAILTO:"), false, u']', address) && found())
        return address;
    address.clear();
    if (takeAddressAfter(rest, QStringLiteral("href=\"mailto:"), true, u'"', address) && found())
        return address;
    address.clear();
    if (takeAddressAfter(rest, QStringLiteral("Reply-To: <"), true, u'>', address) && found())
        return address;
    return QString();
}

void StripLeadingTags(QString &S, QString &Tags)
{
    auto trimLeadingBlanks = [&S] {
        qsizetype b = 0;
        while (b < S.size() && S[b] == u' ')
            ++b;
        S.remove(0, b);
    };
    trimLeadingBlanks();
    while (S.startsWith(u'<')) {
        const qsizetype gt = S.indexOf(u'>');
        if (gt < 0)
            break;
        Tags += S.left(gt + 1);
        S.remove(0, gt + 1);
        trimLeadingBlanks();
    }
}

void TakeCommonPrefix(QString &A, QString &B, QString &Prefix)
{
    Prefix.clear();
    for (;;) {
        QString discarded;
        StripLeadingTags(A, discarded);
        StripLeadingTags(B, discarded);
        if (A.isEmpty() || B.isEmpty() || A[0].toUpper() != B[0].toUpper())
            return;
        Prefix += A[0];
        A.remove(0, 1);
        B.remove(0, 1);
    }
}

void ReplaceBalancedBlock(QString &S, const QString &Open, const QString &Nested, const QString &Replacement,
                          const QString &Close)
{
    if (S.isEmpty())
        return;
    const qsizetype p = IndexOfText(Open, S);
    if (p < 0)
        return;
    const qsizetype from = p + Open.size();
    const qsizetype end = balancedCloseEnd(S, from, Nested, Close);
    S = S.left(p) + Replacement + S.mid(end < 0 ? from : end);
}

bool UpgradeLegacyFormatting(QString &S)
{
    return false;
}
