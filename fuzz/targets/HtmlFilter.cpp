// The HTML filter over any page: with scripts and frames on (and undo off),
// what comes out holds no script, applet, object, embed or frame tag outside
// the reference block that passes through untouched.
#include "fuzz/targets/TargetKit.h"

#include "core/rtf/RtfCodec.h"
#include "core/text/HtmlText.h"
#include "exchange/html/HTMLFilter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// The option letters: the first byte switches G T O F P C Y E; scripts and
// frames are always filtered, undo never.
QString letters(uint8_t choice)
{
    const char names[] = "GTOFPCYE";
    QString s;
    for (int bit = 0; bit < 8; ++bit)
        s += QChar(choice & (1 << bit) ? names[bit] : QChar(names[bit]).toLower().toLatin1());
    return s + QStringLiteral("BSIu");
}

QString withoutReference(QString text)
{
    const qsizetype open = text.indexOf(QLatin1String("<QuorvalenReference>"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return text;
    const qsizetype close = text.indexOf(QLatin1String("</QuorvalenReference>"), open, Qt::CaseInsensitive);
    return text.left(open) + (close < 0 ? QString() : text.mid(close + 21));
}

void run(const QByteArray &input)
{
    QByteArray rest;
    const uint8_t choice = TakeChoice(input, rest);
    const QString page = InputText(rest);
    const QString result = FilterHTMLWith(page, letters(choice));
    EXPECT_FALSE(result.isEmpty());
    const QString outside = withoutReference(result);
    for (const char *tag : {"<script", "<applet", "<object", "<embed", "<iframe", "<frame"})
        EXPECT_FALSE(outside.contains(QLatin1String(tag), Qt::CaseInsensitive))
            << tag << " left in: " << outside.left(400).toStdString();
}

QList<QByteArray> seeds()
{
    // Pages as the program writes them: plain text made HTML, a rich text's
    // body, and these wrapped in a page with the parts the filter removes.
    QString text = QStringLiteral("A line & <another>\r\nZażółć");
    TextToHTML(text);
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("Rich\ntext"));
    const QString body = RTFToHTMLBody(DocumentToRTF(doc));
    const QStringList pages = {
        text,
        body,
        QStringLiteral("<html><head><script>x()</script><style>p{}</style></head><body onload=\"x()\">") + body
            + QStringLiteral("<iframe src=\"a\"></iframe><table><tr><td>cell</td></tr></table><!-- note -->"
                             "<form><input name=a></form><font face=Arial>f</font></body></html>"),
        QStringLiteral("<p>Text</p><QuorvalenReference><hr>#Title: t<br>#Link: <a href=\"x\">x</a>"
                       "</QuorvalenReference>"),
    };
    QList<QByteArray> seeds;
    for (int i = 0; i < pages.size(); ++i)
        seeds << WithChoice(uint8_t(0x25 * (i + 1)), pages[i].toUtf8());
    return seeds;
}

} // namespace

extern const TFuzzTarget HtmlFilterTarget{"html_filter", run, seeds};
