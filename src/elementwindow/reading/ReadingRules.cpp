/*
 * Turns HTML text, component types and reading figures into new text, figures or menu flags,
 * taking what it needs as arguments and keeping only constant patterns and tables between calls.
 * Markings are written by the two small wrappers and found again in two ways: patterns over
 * QString for text being edited, and a hand-written byte scanner for file contents whose encoding
 * is unknown. In that scanner startsAt compares bytes, tagAt adds the tag boundary, markingAt
 * recognises a marking, and RemoveProcessedMarkings walks the data with all three. UnmarkExtract
 * and StripProcessedSpans change the caller's string in place, while the others return their
 * result.
 */
#include "elementwindow/reading/ReadingRules.h"

#include "core/text/HtmlText.h"
#include "core/text/Letters.h"
#include "platform/WordCase.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <limits>

QString ExtractMarking(const QString &fragment)
{
    return QStringLiteral("<span class=extract>") + fragment + QStringLiteral("</span>");
}

QString ClozedMarking(const QString &fragment)
{
    return QStringLiteral("<span class=clozed>") + fragment + QStringLiteral("</span>");
}

namespace {

// The text without its blanks (line breaks between blocks included).
QString withoutBlanks(const QString &text)
{
    // Block ends turn into line breaks in plain text, and their number can differ between a
    // fragment and its markings, so texts of several blocks are compared with no blanks at all.
    QString bare;
    bare.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            bare += c;
    return bare;
}

} // namespace

// Collects the extract markings with their plain text, looks for one whose trimmed text equals the
// fragment's, and only then tries runs of neighbouring markings. HTML is changed only when a match
// is found.
bool UnmarkExtract(QString &HTML, const QString &fragment)
{
    // Matches only opening tags whose sole attribute is the class, and \1 demands the same quote,
    // or none, on both sides of the name.
    static const QRegularExpression marking(QStringLiteral(R"(<span\s+class=(["']?)extract\1\s*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The extract markings in order: the opening tag, the text up to the
    // closing one.
    struct TMarking {
        // Start, Length and Close are positions in HTML as it was when scanned, so they hold only
        // until the first replacement. Close is where the "</span>" begins.
        qsizetype Start, Length, Close;
        QString Text;
    };
    QList<TMarking> marks;
    for (auto it = marking.globalMatch(HTML); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype inner = m.capturedEnd();
        const qsizetype close = HTML.indexOf(QStringLiteral("</span>"), inner, Qt::CaseInsensitive);
        if (close < 0)
            break;
        marks.append({m.capturedStart(), m.capturedLength(), close, HTMLToPlainText(HTML.mid(inner, close - inner))});
    }
    // Goes from the last marking back to the first, because each replacement changes the length of
    // the text and would shift the positions of the markings behind it.
    const auto unmark = [&HTML, &marks](qsizetype first, qsizetype last) {
        for (qsizetype i = last; i >= first; --i)
            HTML.replace(marks[i].Start, marks[i].Length, QStringLiteral("<span class=>"));
        return true;
    };
    const QString wanted = HTMLToPlainText(fragment).trimmed();
    for (qsizetype i = 0; i < marks.size(); ++i)
        if (marks[i].Text.trimmed() == wanted)
            return unmark(i, i);
    // A fragment of several blocks is marked block by block: markings one
    // after the other, with no text between them, that hold the fragment's
    // text together.
    const QString bare = withoutBlanks(wanted);
    // With markings "One", "Two", "Three" and the fragment "Two Three", bare is "TwoThree": "One"
    // is no beginning of it, so first moves on to "Two", and adding "Three" completes it, which
    // unmarks the second and third. A run is dropped as soon as its joined text is no longer a
    // beginning of bare.
    for (qsizetype first = 0; first < marks.size(); ++first) {
        QString joined = withoutBlanks(marks[first].Text);
        for (qsizetype last = first + 1; last < marks.size() && bare.startsWith(joined); ++last) {
            // The gap is cut from the previous closing tag up to the next opening one, so it holds
            // the tags between the blocks; conversion to plain text shows whether real text lies
            // there too.
            const qsizetype after = marks[last - 1].Close;
            if (!HTMLToPlainText(HTML.mid(after, marks[last].Start - after)).trimmed().isEmpty())
                break;
            joined += withoutBlanks(marks[last].Text);
            if (joined == bare)
                return unmark(first, last);
        }
    }
    return false;
}

// Direction matters only with FullHTML; otherwise it is ignored. The HTML goes into the body as it
// is, so it must be a fragment and not a page of its own.
QString ChildPage(const QString &HTML, bool FullHTML, const QString &Direction)
{
    if (!FullHTML)
        return HTML;
    const QString body = Direction.isEmpty() ? QStringLiteral("<body>")
                                             : QStringLiteral("<body style=\"direction: %1;\">").arg(Direction);
    return QStringLiteral("<html><head></head>") + body + HTML + QStringLiteral("</body></html>");
}

void StripProcessedSpans(QString &HTML)
{
    // The class must be the first attribute. The lookahead requires the name to end there but
    // leaves the next character in place, so "<span class=extract>" becomes "<span>" and further
    // attributes survive. "cloze" does not match, as the pattern needs the final "d".
    static const QRegularExpression marked(QStringLiteral(R"(<(font|span)\s+class=(["']?)(clozed|extract)\2(?=[\s>/]))"),
                                           QRegularExpression::CaseInsensitiveOption);
    HTML.replace(marked, QStringLiteral("<\\1"));
}

namespace {

char lower(char c)
{
    // Changes only A to Z and ignores the locale, so bytes of any other character pass through
    // unaltered.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The bytes at pos begin with the text (ASCII letters in any case).
bool startsAt(const QByteArray &s, qsizetype pos, const char *text)
{
    // The size is checked before each byte is read, so a text running past the end of the data is
    // simply no match.
    for (qsizetype i = 0; text[i]; ++i)
        if (pos + i >= s.size() || lower(s[pos + i]) != lower(text[i]))
            return false;
    return true;
}

// A tag of the name begins at pos ("<span" followed by a blank, ">" or "/").
bool tagAt(const QByteArray &s, qsizetype pos, const char *open)
{
    if (!startsAt(s, pos, open))
        return false;
    const qsizetype after = pos + qsizetype(strlen(open));
    // Without this check "<spanner" would count as "<span". A tag name at the very end of the data
    // is accepted. The cast to uchar is needed because isspace is undefined for negative values,
    // which bytes above 127 can be.
    return after >= s.size() || s[after] == '>' || s[after] == '/' || std::isspace(uchar(s[after]));
}

// The length of an opening marking at pos (its tag name's length), 0 when
// none starts there.
qsizetype markingAt(const QByteArray &s, qsizetype pos, QByteArray &tag)
{
    // Accepts a marking only when class is the first attribute, its value quoted or bare. The tag
    // name goes out through tag without its "<", which lets the caller build both the opening and
    // the closing form.
    static const char *const tags[] = {"<font", "<span"};
    for (const char *t : tags) {
        if (!tagAt(s, pos, t))
            continue;
        qsizetype i = pos + qsizetype(strlen(t));
        while (i < s.size() && std::isspace(uchar(s[i])))
            ++i;
        if (!startsAt(s, i, "class="))
            return 0;
        i += 6;
        if (i < s.size() && (s[i] == '"' || s[i] == '\''))
            ++i;
        // "extract" counts on both tags, "ignore" only on a span.
        const bool isSpan = t[1] == 's';
        const bool marked = startsAt(s, i, "extract") || (isSpan && startsAt(s, i, "ignore"));
        if (!marked)
            return 0;
        // The 7 and 6 are the lengths of "extract" and "ignore". A letter or digit right after the
        // name means a longer word such as "extracted", which is not a marking.
        const qsizetype end = i + (startsAt(s, i, "extract") ? 7 : 6);
        if (end < s.size() && std::isalnum(uchar(s[end])))
            return 0;
        tag = QByteArray(t + 1);
        return qsizetype(strlen(t));
    }
    return 0;
}

} // namespace

// Copies byte by byte until a marking starts, then skips to its matching end tag. For "a<span
// class=extract>b<span>c</span>d</span>e" the depth goes 1, 2, 1, 0 and the result is "ae".
QByteArray RemoveProcessedMarkings(const QByteArray &html)
{
    QByteArray out;
    out.reserve(html.size());
    qsizetype pos = 0;
    while (pos < html.size()) {
        QByteArray tag;
        if (html[pos] != '<' || markingAt(html, pos, tag) == 0) {
            out.append(html[pos++]);
            continue;
        }
        const QByteArray open = "<" + tag, close = "</" + tag + ">";
        int depth = 0;
        // The scan starts on the marking's own opening tag, so that tag brings depth to 1 and the
        // count returns to 0 only at its own end. Only tags of the same name are counted, which
        // lets a font inside a span go by unnoticed.
        qsizetype i = pos;
        bool closed = false;
        while (i < html.size()) {
            if (html[i] == '<' && tagAt(html, i, open.constData())) {
                ++depth;
                i += open.size();
            } else if (html[i] == '<' && startsAt(html, i, close.constData())) {
                i += close.size();
                if (--depth == 0) {
                    closed = true;
                    break;
                }
            } else {
                ++i;
            }
        }
        if (!closed) {
            // A marking without its end stays as it is.
            out.append(html.mid(pos));
            // The whole remainder has just been copied and pos has not moved, so the loop must end
            // here.
            break;
        }
        pos = i;
    }
    return out;
}

QStringList DecomposeEnumeration(const QString &HTML)
{
    QStringList list;
    const qsizetype open = HTML.indexOf(QLatin1Char('{'));
    if (open < 0)
        return list;
    const QString prefix = HTML.left(open);
    const QString rest = HTML.mid(open + 1);
    const qsizetype close = rest.indexOf(QLatin1Char('}'));
    if (close < 0)
        return list;
    QString inner = rest.left(close);
    const QString suffix = rest.mid(close + 1);
    inner.replace(QLatin1Char('/'), DecomposeMarker);
    // "The {a/b} end" gives "The a end" and "The b end". Empty alternatives are kept: "{a//b}"
    // gives three texts, and "{}" gives one, the prefix joined to the suffix.
    for (const QString &piece : inner.split(DecomposeMarker))
        list << prefix + piece + suffix;
    return list;
}

TReadPointRange ReadPointOfSelection(int start, int length)
{
    TReadPointRange r;
    r.Start = start;
    // A caret at 5 with no selection gives start 4 and length 1; at 0 there is nothing before it,
    // so the start stays 0.
    if (length <= 0) {
        length = 1;
        if (r.Start > 0)
            --r.Start;
    }
    // The limit is applied before the cast, as the cast alone would wrap: 70000 would become 4464
    // instead of 65535.
    r.Length = uint16_t(std::min<int>(length, std::numeric_limits<uint16_t>::max()));
    return r;
}

double ParentAFactorAfterExtract(double AF)
{
    // Takes away 5% of the distance to 1.01, so 3.0 becomes 2.9005. A value of 1.01 stays put, and
    // repeated extracts approach it without crossing it.
    return (AF - 1.01) * 0.95 + 1.01;
}

double ReadingTime(int textLength, int start)
{
    return (textLength - start) / 1000.0;
}

bool PadAnswerIsRight(const QString &typed, const QString &correct, bool caseSensitive)
{
    if (caseSensitive)
        return AnswerMatches(typed, correct);
    // Both sides go through CaseKeys, so that the comparison is made between keys of the same
    // form.
    return AnswerMatches(CaseKeys(typed), CaseKeys(correct));
}

bool IsPlainKind(TComponentType type)
{
    return type == ctText || type == ctSpell || type == ctSound;
}

bool IsTextKind(TComponentType type)
{
    return IsPlainKind(type) || type == ctRTF || type == ctHTM;
}

TClipboardMenuState ClipboardMenuState(TComponentType type, bool clipboardHasBitmap, bool clipboardHasText,
                                       bool windowVisible, bool hasTranscriptions)
{
    // The tests with < rely on the order in which TComponentType declares its kinds: a kind placed
    // before ctVideo gets Copy and pasting of text. Image and HTML are tested first because their
    // Paste follows other rules.
    TClipboardMenuState s;
    if (type == ctImage)
        s.Paste = clipboardHasBitmap;
    else if (type == ctHTM)
        s.Paste = true;
    else if (type < ctVideo || type == ctRTF)
        s.Paste = clipboardHasText;
    s.Copy = type < ctVideo || type == ctRTF || type == ctHTM;
    s.SelectAll = IsTextKind(type);
    s.CopyTranscriptionVisible = IsTextKind(type);
    s.CopyTranscriptionEnabled = windowVisible && hasTranscriptions;
    return s;
}

TTextMenuState TextMenuState(TComponentType type, bool transparent, bool readOnly, int alignment,
                             bool caseSensitive)
{
    // Each checked flag is tied to its enabled flag, so a setting that has no meaning for the type
    // never shows as checked. An alignment other than 0, 1 or 2 leaves all three unchecked.
    TTextMenuState s;
    const bool html = type == ctHTM;
    s.Fonts = IsTextKind(type);
    s.TransparentEnabled = type == ctText;
    s.TransparentChecked = s.TransparentEnabled && transparent;
    s.ReadOnlyEnabled = type == ctRTF || html;
    s.ReadOnlyChecked = s.ReadOnlyEnabled && readOnly;
    s.ReadOnlyVisible = html;
    s.AlignmentEnabled = type == ctText || type == ctSound || type == ctRTF || html;
    if (type == ctText || type == ctSound) {
        s.Left = alignment == 0;
        s.Right = alignment == 1;
        s.Center = alignment == 2;
    }
    s.CaseSensitive = type == ctSpell;
    s.CaseSensitiveChecked = s.CaseSensitive && caseSensitive;
    s.PlainTextVisible = type == ctRTF || html;
    s.HTMLOnlyVisible = html;
    return s;
}
