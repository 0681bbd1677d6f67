/*
 * Turns HTML between the spelling a browser engine uses and the spelling the program stores, and
 * judges page texts by fixed phrases. Text going to the engine passes through EncodeFileURLs; text
 * coming back passes through ProgramSource, which restores markers, decodes file addresses and
 * then makes the result ASCII. Both address directions share one matcher and differ only in the
 * function applied to each address found. The only shared state is constant tables and patterns
 * built on first use.
 */
#include "components/web/WebText.h"

#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The classes that the program writes on span and font tags.
const QSet<QString> &programClasses()
{
    // Lookup is case-sensitive, which is why "ignore" and "Ignore" both have an entry. A class
    // missing here keeps its quotes in RestoreProgramMarkers.
    static const QSet<QString> classes{QString(),           QStringLiteral("SearchHighlight"),
                                       QStringLiteral("SearchHighlight1"), QStringLiteral("reference"),
                                       QStringLiteral("extract"),   QStringLiteral("clozed"),
                                       QStringLiteral("cloze"),     QStringLiteral("ignore"),
                                       QStringLiteral("Ignore"),    QStringLiteral("headers"),
                                       QStringLiteral("RefText"),   QStringLiteral("tablelabel")};
    return classes;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Characters that an address keeps as they are.
bool keptInURL(QChar c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    // "%", "#", "?" and both quotes are absent, so encodeAddress escapes them; a "#" in a file
    // name would otherwise start a fragment.
    return QStringLiteral("-._~/:@!$&()*+,;=").contains(c);
}

QString encodeAddress(const QString &url)
{
    QString out;
    out.reserve(url.size());
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url[i];
        // An existing escape keeps its "%", so encoding an address twice gives the same result as
        // encoding it once.
        if (c == u'%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2])) {
            out += c;
        } else if (keptInURL(c)) {
            out += c;
        } else {
            QString one = c;
            // Both halves of a surrogate pair must be converted together, because half a pair has
            // no UTF-8 form.
            if (c.isHighSurrogate() && i + 1 < url.size())
                one += url[++i];
            // Each UTF-8 byte becomes one escape: a blank gives "%20", "é" gives "%C3%A9". The
            // cast to uchar keeps bytes above 127 from being printed as negative numbers, and the
            // padding keeps two digits for small values.
            for (const char b : one.toUtf8())
                out += u'%' + QString::number(uchar(b), 16).toUpper().rightJustified(2, u'0');
        }
    }
    return out;
}

QString decodeAddress(const QString &url)
{
    // Bytes are collected first and read as UTF-8 at the end, since one character may be spread
    // over several escapes, as in "%C3%A9".
    QByteArray bytes;
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url[i];
        if (c == u'%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2])) {
            const int b = url.mid(i + 1, 2).toInt(nullptr, 16);
            // Quotes, angle brackets and control characters stay escaped, so a decoded address
            // cannot end its attribute value or tag early.
            if (b == '"' || b == '\'' || b == '<' || b == '>' || b < 0x20) {
                bytes += url.mid(i, 3).toLatin1();
            } else {
                bytes += char(b);
            }
            i += 2;
        } else {
            bytes += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode())) : QString(c).toUtf8();
        }
    }
    return QString::fromUtf8(bytes);
}

// Applies change to every file address in an attribute value.
template <class F>
void eachFileAddress(QString &html, F change)
{
    // The closing quote must be the same as the opening one. An address containing either kind of
    // quote or an angle bracket does not match and is left as it is.
    static const QRegularExpression value(QStringLiteral(R"re((=\s*)(["'])(file:[^"'<>]*)\2)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = value.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(from, m.capturedStart(3) - from);
        out += change(m.captured(3));
        from = m.capturedEnd(3);
    }
    // A match never ends at position 0, so 0 means that nothing matched and the text can stay
    // untouched.
    if (from == 0)
        return;
    out += QStringView(html).mid(from);
    html = out;
}

} // namespace

void RestoreProgramMarkers(QString &HTML)
{
    HTML.replace(QStringLiteral("<hr quorvalen=\"\">"), QStringLiteral("<hr Quorvalen>"));
    HTML.replace(QStringLiteral("<quorvalenreference>"), QStringLiteral("<QuorvalenReference>"));
    HTML.replace(QStringLiteral("</quorvalenreference>"), QStringLiteral("</QuorvalenReference>"));
    // Only tags whose single attribute is class match; a span that also has a style, for example,
    // keeps the engine's spelling.
    static const QRegularExpression tag(QStringLiteral(R"re(<(span|font) class="([A-Za-z0-9]*)">)re"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(HTML); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1), cls = m.captured(2);
        // "from" is not moved here, so the skipped tag is copied unchanged with the next slice or
        // the tail.
        if (!programClasses().contains(cls))
            continue;
        QString written;
        // Capitals are used for just two cases: highlights on span and "reference" on font. A span
        // with class "reference" becomes "<span class=reference>" in small letters.
        if (name == QLatin1String("span") && cls.startsWith(QLatin1String("SearchHighlight")))
            written = QStringLiteral("<SPAN class=") + cls + u'>';
        else if (name == QLatin1String("font") && cls == QLatin1String("reference"))
            written = QStringLiteral("<FONT class=reference>");
        else
            written = u'<' + name + QStringLiteral(" class=") + cls + u'>';
        out += QStringView(HTML).mid(from, m.capturedStart() - from);
        out += written;
        from = m.capturedEnd();
    }
    if (from == 0)
        return;
    out += QStringView(HTML).mid(from);
    HTML = out;
}

void EncodeFileURLs(QString &HTML)
{
    eachFileAddress(HTML, encodeAddress);
}

void DecodeFileURLs(QString &HTML)
{
    eachFileAddress(HTML, decodeAddress);
}

QString HTMLMemberName(QString Text, const std::function<QString()> &Source)
{
    TrimHTMLBlanks(Text);
    // Source is called only when the trimmed text is empty, so callers may pass a costly function.
    if (!Text.isEmpty())
        return Text;
    const QString source = Source();
    return source.isEmpty() ? QString() : QStringLiteral("HTML: ") + source;
}

QString ProgramSource(QString HTML)
{
    RestoreProgramMarkers(HTML);
    DecodeFileURLs(HTML);
    // This must come last: decoding addresses can bring back characters outside ASCII, which still
    // have to become entities.
    return ToNumericEntities(HTML);
}

QString MarkedPlainText(QString BodyHTML, const QString &CollectionPath)
{
    // The marks are put in before the conversion to plain text, which would drop the tags and with
    // them the sub- and superscripts.
    for (const auto &[tag, mark] : {std::pair{"<sub>", "[sub]"}, std::pair{"</sub>", "[/sub]"},
                                    std::pair{"<sup>", "[sup]"}, std::pair{"</sup>", "[/sup]"}})
        ReplaceAllText(BodyHTML, QLatin1String(tag), QLatin1String(mark));
    const qsizetype at = IndexOfText(QStringLiteral("<img "), BodyHTML);
    if (at >= 0) {
        const qsizetype end = BodyHTML.indexOf(u'>', at);
        if (end >= 0) {
            const QString image = BodyHTML.mid(at, end - at + 1);
            QString file;
            const QString src = QStringLiteral("src=\"");
            const qsizetype s = IndexOfText(src, image);
            if (s >= 0) {
                const qsizetype q = image.indexOf(u'"', s + src.size());
                // For <img src="a.png">, s is 5, the name starts at 10 and q is 15, so the length
                // is 5. Without a closing quote, -1 takes the rest of the tag.
                file = image.mid(s + src.size(), q < 0 ? -1 : q - s - src.size());
            }
            if (!CollectionPath.isEmpty()) {
                // The longer prefix goes first; removing the bare collection path first would
                // leave "/Elements/" in front of the file name.
                ReplaceAllText(file, CollectionPath + QStringLiteral("/Elements/"), QString());
                ReplaceAllText(file, CollectionPath, QString());
            }
            BodyHTML.replace(at, end - at + 1, QStringLiteral("[img ") + file + u']');
        }
    }
    return HTMLToPlainText(BodyHTML);
}

bool LooksLikeNavigationCanceled(const QString &T)
{
    // The size limit keeps a longer text that merely quotes these phrases from being taken for the
    // error page.
    return T.size() <= 400 && T.contains(QLatin1String("Navigation to the webpage was canceled"))
           && T.contains(QLatin1String("What you can try:"))
           && (T.contains(QLatin1String("Retype the address.")) || T.contains(QLatin1String("Refresh the page.")));
}

bool NavigationCanceledSource(const QString &Source)
{
    return Source.contains(QLatin1String("src=\"res://ieframe.dll/"))
           && Source.contains(QLatin1String("onload=\"javascript:navCancelInit"));
}

bool LooksLikePageNotDisplayed(const QString &T)
{
    // Two of the phrases are attributes without quotes, so T matches only if it still holds markup
    // in that spelling.
    return T.size() <= 1400 && T.contains(QLatin1String("Check that all network cables are plugged in"))
           && T.contains(QLatin1String("Make sure the web address")) && T.contains(QLatin1String("id=contentContainer"))
           && T.contains(QLatin1String("class=mainContent"));
}

bool LooksLikePageNotFound(const QString &T)
{
    return T.size() <= 5000 && T.contains(QLatin1String("webpage cannot be found"))
           && T.contains(QLatin1String("Retype the address")) && T.contains(QLatin1String("errorPageStrings"))
           && T.contains(QLatin1String("language=javascript"));
}

bool TextRemains(const QString &HTML)
{
    QString plain = HTMLToPlainText(HTML);
    // A remainder of only full stops and blanks counts as no text. Trimming also brings a
    // reference block to the very start, where the test below looks for it; text standing before
    // the block makes the result true.
    TrimCharSet(plain, TCharSet{u'\n', u'\r', u' ', u'.'}, true, true);
    return !plain.isEmpty() && !plain.startsWith(QLatin1String("#Quorvalen Reference:"));
}
