/*
 * Builds and cleans the text of references: the marking left in an article, the lines and block at
 * its end, titles, deprecated links and the button's hint. Marking a label uses three of the
 * functions in turn: AddReferenceLine extends the lines, ReferenceLabelMarking replaces the
 * selection, and InsertReferenceBlock puts the lines back into the page. Deprecating a link takes
 * two, DeprecationRefusal first, since it normalises the link that DeprecatedLink then rewrites.
 * Nothing here opens a window or stores data.
 */
#include "elementwindow/reading/ReferenceRules.h"

#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/WebAddress.h"
#include "registries/references/ReferenceFormat.h"

#include <QRegularExpression>

namespace {

QString breaksToCommas(QString text)
{
    // The paragraph part needs a blank or ">" after the "p", so "<pre>" is left alone.
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|<p(\\s[^>]*)?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    return text.replace(breaks, QStringLiteral(", "));
}

// Line breaks, spaces, commas (and with quotes, double quotes) off both ends;
// runs of spaces to one, ",," to ",", " , " and ", , " to ", ".
QString tidy(QString text, bool quotes)
{
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    const QString ends = quotes ? QStringLiteral("\r\n ,\"") : QStringLiteral("\r\n ,");
    while (!text.isEmpty() && ends.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && ends.contains(text.back()))
        text.chop(1);
    // One pass can leave new pairs behind, for instance four spaces become two and then one, so
    // the passes repeat until nothing changes. Each replacement shortens the text, so the loop
    // ends.
    for (bool changed = true; changed;) {
        const QString before = text;
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
        text.replace(QStringLiteral(",,"), QStringLiteral(","));
        text.replace(QStringLiteral(" , "), QStringLiteral(", "));
        text.replace(QStringLiteral(", , "), QStringLiteral(", "));
        changed = text != before;
    }
    return text;
}

} // namespace

QString ReferenceLabelMarking(const QString &Label, const QString &Value)
{
    QString value = Value;
    // Only an e-mail becomes a link; the other labels show their value as given.
    if (Label == QLatin1String("E-mail"))
        value = QStringLiteral("<a href=\"mailto:") + Value + QStringLiteral("\">") + Value + QStringLiteral("</a>");
    return QStringLiteral("<span class=headers>") + Label + QStringLiteral(":</span></b><span class=RefText> ") + value
           + QStringLiteral("</span></font>");
}

QString AddReferenceLine(const QString &Lines, const QString &Label, const QString &Value)
{
    QString lines = Lines;
    // The search includes "#" and the colon, so a line already tagged "#OldTitle:" is not tagged
    // again. With "#Title: A" present, adding the title B leaves "#Title: B" followed by
    // "#OldTitle: A".
    lines.replace(QStringLiteral("#") + Label + u':', QStringLiteral("#Old") + Label + u':');
    return QStringLiteral("<br><font class=\"reference\">#") + Label + QStringLiteral(": ") + Value.toHtmlEscaped()
           + QStringLiteral("</font><br>") + lines;
}

QString InsertReferenceBlock(const QString &HTML, const QString &Lines)
{
    const QString block = QStringLiteral("<br><br>") + ReferenceSeparator + ReferenceOpenTag
                          + QStringLiteral("<H5 dir=ltr align=left><Font size=\"1\" style=\"color: transparent\">")
                          + ReferenceMarker + QStringLiteral("</font><br><FONT class=reference>") + Lines
                          + QStringLiteral("</FONT>") + ReferenceCloseTag;
    QString html = HTML;
    // The body's end is tried first, and the last occurrence is taken, so an earlier mention of
    // the tag in the text does not attract the block.
    for (const QString &end : {QStringLiteral("</BODY>"), QStringLiteral("</HTML>")}) {
        const qsizetype at = html.lastIndexOf(end, -1, Qt::CaseInsensitive);
        if (at >= 0)
            return html.insert(at, block);
    }
    return html + block;
}

QString TidyTitleReference(const QString &Text)
{
    // The breaks must become commas before the conversion to plain text, which would otherwise
    // take the tags away and leave nothing to replace.
    return tidy(HTMLToPlainText(breaksToCommas(Text)), true);
}

QString DeprecatedLink(const QString &Link)
{
    QString link = Link;
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        link.replace(0, 7, QStringLiteral("http(old)://"));
    return link;
}

QString DeprecationRefusal(QString &Link)
{
    // Tested before NormalizeURL, so an already deprecated link reaches the message as it was
    // stored. From the next step on, the caller's Link holds the normalised form, even when it is
    // then refused.
    if (Link.startsWith(QLatin1String("http(old)://"), Qt::CaseInsensitive))
        return QStringLiteral("This reference has already been deprecated\r\nLink: ") + Link;
    NormalizeURL(Link);
    if (!Link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return QStringLiteral("Only HTTP protocol links can be deprecated\r\nLink: ") + Link;
    return QString();
}

QString ReferenceButtonHint(const QString &RootDescription, const QString &ReferenceText)
{
    QString target = RootDescription;
    // The link is looked up only when there is no root description, so an extract points to its
    // source article rather than to a web page.
    if (target.isEmpty()) {
        const QString link = ExtractReferenceField(ReferenceText, QStringLiteral("#Link:"));
        target = link.isEmpty() ? QStringLiteral("[none]") : QStringLiteral("\n  ") + link;
    }
    QString hint = QStringLiteral("Go to the source: ") + target;
    if (!ReferenceText.isEmpty())
        hint += QStringLiteral("\n\nCURRENT REFERENCE DATA:\n") + ReferenceText;
    if (!RootDescription.isEmpty())
        hint += QStringLiteral("\n\nTo reset this link Ctrl+Shift+click the reference button");
    return hint.replace(u'|', u'!');
}

QString ShortenReference(const QString &Text, int Max)
{
    if (Text.size() <= Max)
        return Text;
    // With Max 40, a text of 50 characters keeps its first 37 and gains three dots; one of exactly
    // 40 is returned whole.
    return Text.left(Max - 3) + QStringLiteral("...");
}
