/*
 * Edits text in place in three ways: taking marker blocks and repeated prefixes out of a title,
 * changing attribute text inside chosen tags, and dropping closing tags that come before the first
 * opening one. The tag replacement finds the end of a tag with a small scanner that knows quotes
 * and builds a new string; the other two delete directly in the caller's string. The functions
 * share no state and can be called in any order.
 */
#include "exchange/text/TitleMarkers.h"

#include "core/text/StrUtils.h"

namespace {

bool isTagNameEnd(QChar c)
{
    return c.isSpace() || c == u'>' || c == u'/';
}

// The end (one past ">") of the tag that starts at open, skipping quoted
// attribute values; the end of the text when the tag is not closed.
qsizetype tagEnd(const QString &html, qsizetype open)
{
    // A null quote means the scan is outside an attribute value. Inside one, only the same quote
    // character ends it, so in <img alt="a>b"> the first ">" is skipped and the tag ends at the
    // second.
    QChar quote;
    for (qsizetype i = open; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return html.size();
}

} // namespace

void CleanTitleMarkers(QString &text)
{
    if (text.isEmpty())
        return;
    // Most titles hold no marker: their brackets are looked for once.
    if (text.contains(QLatin1Char('['))) {
        RemoveTaggedText(text, QStringLiteral("[img"), QStringLiteral("]"));
        RemoveTaggedText(text, QStringLiteral("[sub"), QStringLiteral("]"));
    }
    if (text.contains(QLatin1Char('{')))
        RemoveTaggedText(text, QStringLiteral("{QuorvalenYouTube:"), QStringLiteral("}"));
    static const QString child = QStringLiteral("Child: ");
    if (text.startsWith(child)) {
        // n grows by one prefix length for each repeat, and one length is kept back in the
        // removal. "Child: Child: Cat" gives n = 14, so 7 characters go and "Child: Cat" stays; a
        // single prefix gives n = 7 and removes nothing.
        qsizetype n = child.size();
        while (QStringView(text).mid(n).startsWith(child))
            n += child.size();
        text.remove(0, n - child.size());
    }
}

void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText)
{
    if (tag.isEmpty() || oldText.isEmpty() || IndexOfText(oldText, html) < 0)
        return;
    const QString start = u'<' + tag;
    QString out;
    out.reserve(html.size());
    qsizetype pos = 0;
    for (;;) {
        // The search goes on from p + 1 when a longer tag name was hit. A name that reaches the
        // very end of the text has no following character to test and is taken as an unclosed tag.
        qsizetype p = IndexOfText(start, html, pos);
        // "<img" must not match "<imgx".
        while (p >= 0 && p + start.size() < html.size() && !isTagNameEnd(html[p + start.size()]))
            p = IndexOfText(start, html, p + 1);
        if (p < 0)
            break;
        const qsizetype end = tagEnd(html, p + start.size());
        out += QStringView(html).mid(pos, p - pos);
        QString inside = html.mid(p, end - p);
        // The replacement works on a copy of the tag, and pos then moves past the tag in the
        // unchanged source. So newText is not scanned again, even when it contains oldText.
        ReplaceAllText(inside, oldText, newText);
        out += inside;
        pos = end;
    }
    out += QStringView(html).mid(pos);
    html = out;
}

void DropLeadingClosingTags(QString &html, const QString &tagName)
{
    for (const QString &name : {tagName, tagName.toUpper()}) {
        const QString closing = QStringLiteral("</") + name + u'>';
        // The opening mark has no ">" so that tags with attributes are found too.
        const QString opening = u'<' + name;
        for (;;) {
            const qsizetype close = html.indexOf(closing);
            if (close < 0)
                break;
            const qsizetype open = html.indexOf(opening);
            if (open >= 0 && open < close)
                break;
            // Each removal shifts the text, so both positions are looked up again on the next
            // turn. The loop ends because every turn makes the text shorter.
            html.remove(close, closing.size());
        }
    }
}
