// The HTML text routines over any text: escaping leaves no markup but its
// line breaks, numeric entities read back as the text they encode, and the
// others end on any text.
#include "fuzz/targets/TargetKit.h"

#include "core/text/HtmlText.h"
#include "exchange/mail/MailText.h"

namespace {

// Every routine that changes its argument in place gets a fresh copy of the text, so no call sees
// what an earlier one left behind and a failure can be tied to one routine.
void run(const QByteArray &input)
{
    const QString text = InputText(input);

    QString escaped = text;
    TextToHTML(escaped);
    // Line breaks come out as this tag, so it is taken away before the search for angle brackets.
    escaped.replace(QLatin1String("<br>"), QString());
    EXPECT_FALSE(escaped.contains(u'<') || escaped.contains(u'>')) << "markup left after escaping";

    // Text with an ampersand is left out: it may already hold an entity such as "&#65;", which
    // would read back as "A" and not as the text put in.
    if (!text.contains(u'&'))
        EXPECT_EQ(DecodeNumericEntities(ToNumericEntities(text)), text);

    QString decoded = text;
    // The flag follows the parity of the input's size, so both settings are reached without taking
    // a byte from the text.
    DecodeHTMLEntities(decoded, input.size() % 2 == 0);
    (void)HTMLToPlainText(text);
    (void)LooksLikeHTML(text);
    (void)IsBlankHTML(text);
    (void)HTMLContainsText(text.left(text.size() / 2), text);
    QString blanks = text;
    TrimHTMLBlanks(blanks);
    (void)PercentEncodeURL(text, input.size() % 3 == 0);
    QString reserved = text;
    DecodeReservedURLChars(reserved);
    QString highlights = text;
    RemoveSearchHighlights(highlights);
    (void)TrimHTMLEnds(text);
    QString ends = text;
    TrimWhitespaceEntities(ends, true, true);
    QString tail = text;
    TrimHTMLTail(tail);
    QString body = text;
    AppendBeforeBodyEnd(body, QStringLiteral("<p>end</p>"));
    (void)FirstImgTag(text);
    (void)ExtractMailAddress(text);
    QString tags, stripped = text;
    StripLeadingTags(stripped, tags);
    QString a = text.left(text.size() / 2), b = text.mid(text.size() / 2), prefix;
    // The halves join up to the whole text: five characters give two and three, and "abab" gives
    // two equal halves.
    TakeCommonPrefix(a, b, prefix);
    QString block = text;
    ReplaceBalancedBlock(block, QStringLiteral("<div"), QStringLiteral("<div"), QStringLiteral("[div]"),
                         QStringLiteral("</div>"));
    QString legacy = text;
    UpgradeLegacyFormatting(legacy);
    QString peeled = text;
    PeelHTML(peeled);
    QString element;
    FindInnermostTagContaining(text, QStringLiteral("div"), QStringLiteral("x"), element);
}

QList<QByteArray> seeds()
{
    QList<QByteArray> seeds;
    for (QString text : {QStringLiteral("Plain & <simple>\r\nline"), QString::fromUtf8("Zażółć \U0001F600 €")}) {
        TextToHTML(text);
        seeds << text.toUtf8();
    }
    // The page has no closing body or html tag, so the append below also meets a page without the
    // end it looks for.
    QString page = QStringLiteral("<html><body><div><p>One <b>bold</b> <img src=\"a.png\"></p><div>x</div></div>");
    AppendBeforeBodyEnd(page, QStringLiteral("<p>end</p>"));
    seeds << page.toUtf8();
    return seeds;
}

} // namespace

extern const TFuzzTarget HtmlTextTarget{"html_text", run, seeds};
