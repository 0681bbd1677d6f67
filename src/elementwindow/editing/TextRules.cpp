/*
 * Works out link addresses, anchors, picture markup, names, pan margins and report texts from
 * plain values. The functions share no state and show no messages, so a command can call them in
 * whatever order it needs. In the link commands ProposedLinkNumber supplies the number offered to
 * the user, WebAddressWithScheme completes a typed address, and TextLinkAnchor joins address and
 * selection into markup. PanTrim changes its arguments in place; the others return their result.
 */
#include "elementwindow/editing/TextRules.h"

#include "core/text/DateText.h"
#include "core/text/HtmlText.h"

#include <QLocale>

void PanTrim(double &Low, double &High, double Shift, double Extent)
{
    // Guards the division below; a picture with no drawn length leaves the margins as they were.
    if (Extent <= 0)
        return;
    // With margins 10 and 60, a drag of 50 over an extent of 100 gives g = 25 and margins of -15
    // and 35. The test for a negative Low then makes them 0 and 50, and the shown part is still 50
    // wide.
    const double g = Shift / Extent * (High - Low);
    Low -= g;
    High -= g;
    if (High < 1)
        High = 1;
    if (Low < 0) {
        High -= Low;
        Low = 0;
    }
}

QString TextLinkAnchor(const QString &Link, const QString &Caption)
{
    // Both are text: a quote cannot end the attribute, a bracket opens no tag.
    return QStringLiteral("<a href=\"") + Link.toHtmlEscaped() + QStringLiteral("\">")
           + (Caption.isEmpty() ? QStringLiteral("Link") : Caption.toHtmlEscaped()) + QStringLiteral("</a>");
}

QString HTMLImageMarkup(const QString &Label, const QString &File)
{
    const QString label = Label.toHtmlEscaped();
    return QStringLiteral("<b>") + label + QStringLiteral("</b><br><img src=\"") + File.toHtmlEscaped()
           + QStringLiteral("\" alt=\"") + label + QStringLiteral("\">");
}

QString WebAddressWithScheme(const QString &Typed)
{
    const QString upper = Typed.toUpper();
    if (upper.contains(QStringLiteral("HTTP://")) || upper.contains(QStringLiteral("HTTPS://")))
        return Typed;
    return QStringLiteral("http://") + Typed;
}

int ProposedLinkNumber(const QString &Selected, const QString &Clipboard, int HistoryFirst, int Hyperlink)
{
    for (const QString &text : {Selected, Clipboard}) {
        // The 64-bit value lets a number too large for an element be recognised and passed over. A
        // selection read as 3000000000 exceeds 2147483647, so the clipboard is tried next.
        const int64_t n = ParseIntLoose(text);
        if (n > 0 && n <= INT32_MAX)
            return int(n);
    }
    if (HistoryFirst > 0)
        return HistoryFirst;
    if (Hyperlink > 0)
        return Hyperlink;
    return 1;
}

// Repeats because removing a tag can uncover more blanks or another tag. "<p> <b>Hi</b>" becomes "
// <b>Hi</b>", then "Hi</b>", and the third pass changes nothing. A pass that changes the text
// shortens it, so the loop ends.
QString CleanLeadHTMLText(QString Source)
{
    for (;;) {
        const QString before = Source;
        TrimWhitespaceEntities(Source, true, true);
        while (!Source.isEmpty() && (Source.front() == QLatin1Char('\r') || Source.front() == QLatin1Char('\n')
                                     || Source.front() == QLatin1Char(' ')))
            Source.remove(0, 1);
        while (!Source.isEmpty() && (Source.back() == QLatin1Char('\r') || Source.back() == QLatin1Char('\n')
                                     || Source.back() == QLatin1Char(' ')))
            Source.chop(1);
        if (Source.startsWith(QLatin1Char('<'))) {
            const int close = int(Source.indexOf(QLatin1Char('>')));
            // A tag that is never closed takes the whole remaining text with it.
            Source.remove(0, close < 0 ? Source.size() : close + 1);
        }
        if (Source == before)
            return Source;
    }
}

QString ClonedImageName(const QString &MemberName, const QString &Suffix)
{
    QString name = MemberName;
    name.replace(QStringLiteral(" (source=http://"), QStringLiteral(" (from: "));
    return name + QStringLiteral(" (") + Suffix + QLatin1Char(')');
}

QString CompressionReport(int64_t Total, int64_t Compressed)
{
    // This is the share that remains, not the share saved: 50 bytes left of 200 give 25.
    const double percent = Total > 0 ? double(Compressed) * 100.0 / double(Total) : 100.0;
    QString p = QString::number(percent, 'f', 2);
    // The test for a point protects whole numbers: "100.00" loses two zeros and the point, then
    // stops at "100" instead of going on to "1".
    while (p.contains(QLatin1Char('.')) && (p.endsWith(QLatin1Char('0')) || p.endsWith(QLatin1Char('.'))))
        p.chop(1);
    return QString(80, QLatin1Char('-')) + QStringLiteral("\r\n") + QStringLiteral("Total image files size: ")
           + FormatByteSize(double(Total)) + QStringLiteral("\r\n   ") + QStringLiteral("Total compressed file size: ")
           + FormatByteSize(double(Compressed)) + QStringLiteral("\r\n   ") + QStringLiteral("Size gain: ")
           + FormatByteSize(double(Total - Compressed)) + QStringLiteral("\r\n   ")
           + QStringLiteral("Compression: 100% ->") + p + QLatin1Char('%');
}
