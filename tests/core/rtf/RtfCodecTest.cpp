// The RTF reader (plain text and formatted document) and the writer.
#include "core/rtf/RtfCodec.h"
#include "core/rtf/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// One RTF text and the plain text it must give; what names the case in a failure.
struct RTFCase {
    const char *what;
    QByteArray rtf;
    QString text;
};

TEST(RtfCodec, PlainTextKeepsTheVisibleText)
{
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Writer 1.0;}"
                            "{\\info{\\title Secret}{\\author Someone}}\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    const RTFCase cases[] = {
        {"paragraphs", head + "Hello\\par World\\par\r\n}", "Hello\r\nWorld"},
        {"code page bytes", head + "Caf\\'e9 \\'80\\par}", QString::fromUtf8("Caf\u00e9 \u20ac")},
        {"unicode with stand-ins", head + "\\u1041?\\u-3913?x\\uc2\\u8364 ab}", QString::fromUtf8("\u0411\uf0b7x\u20ac")},
        {"symbols and tabs", head + "a\\\\b\\{c\\}\\tab d\\~e\\line f}", QString::fromUtf8("a\\b{c}\td\u00a0e\r\nf")},
        {"fields show their result", head + "see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}.}",
         "see link."},
        {"hidden groups and pictures", head + "a{\\*\\bkmkstart b1}{\\pict\\pngblip 89504e47}b\\bin3 {}}c}", "abc"},
        {"quotes and dashes", head + "\\ldblquote x\\rdblquote  \\emdash  \\bullet}",
         QString::fromUtf8("\u201cx\u201d \u2014 \u2022")},
        {"another code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", QString::fromUtf8("\u0410\u0431")},
        {"table cells", head + "\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row}", "a\tb\t"},
    };
    for (const RTFCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RTFToPlainText(c.rtf), c.text);
    }
}

// A readable description of a document: one line per paragraph (its
// alignment), then one per run of text with the formats that the codec keeps.
QString describe(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The mask drops the vertical flags, which would say nothing about the paragraph.
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // An alignment other than these three adds no word, so a bare "paragraph" is the left or
        // default one.
        lines << QStringLiteral("paragraph%1").arg(a & Qt::AlignHCenter ? " centre"
                                                   : a & Qt::AlignRight  ? " right"
                                                   : a & Qt::AlignJustify ? " justify"
                                                                          : "");
        // An empty block has no fragments and so gives its paragraph line alone.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // A run with no font family leaves an empty name between two blanks, which is why
            // expected texts such as "[a]  12" have two blanks before the size.
            QString run = QStringLiteral("  [") + it.fragment().text() + QStringLiteral("] ")
                          + f.fontFamilies().toStringList().join(u',') + u' '
                          + QString::number(f.fontPointSize());
            if (f.fontWeight() >= QFont::Bold)
                run += QStringLiteral(" bold");
            if (f.fontItalic())
                run += QStringLiteral(" italic");
            if (f.fontUnderline())
                run += QStringLiteral(" underline");
            if (f.fontStrikeOut())
                run += QStringLiteral(" strike");
            // Colours are listed just where the format sets them, so a reader that turned \cf0
            // into explicit black instead of no colour would show up here.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                run += QStringLiteral(" fore ") + f.foreground().color().name();
            if (f.hasProperty(QTextFormat::BackgroundBrush))
                run += QStringLiteral(" back ") + f.background().color().name();
            lines << run;
        }
    }
    return lines.join(u'\n');
}

// Reads into a fresh document each time, so no content or format of one case can reach the next.
QString read(const QByteArray &rtf)
{
    QTextDocument doc;
    RTFToDocument(rtf, doc);
    return describe(doc);
}

// Colour numbers count from the empty first entry: 0 is the default, 1 red and 2 blue. The second
// font has another character set, and a nested group inside its entry that must not become part of
// its name.
const QByteArray Head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                        "{\\f1\\froman\\fcharset204{\\*\\panose 0}Times New Roman;}}"
                        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                        "{\\*\\generator Writer 1.0;}\\viewkind4\\uc1\\pard\\f0\\fs20 ";

TEST(RtfCodec, DocumentKeepsTheFormats)
{
    // Formats set inside a group end with it, while \i lasts until \i0. Sizes are in half points:
    // \fs20 is 10 and \fs32 is 16. Two blanks follow \highlight0; the first ends the control word
    // and the second is the uncoloured run "[ ]".
    EXPECT_EQ(read(Head + "Plain {\\b bold} \\i it\\i0 {\\ul u}{\\strike s}\\par "
                          "\\qc\\cf1\\highlight2 red\\cf0\\highlight0  \\fs32\\f1 \\'c0\\par}"),
              QString::fromUtf8("paragraph\n"
                                "  [Plain ] Arial 10\n"
                                "  [bold] Arial 10 bold\n"
                                "  [ ] Arial 10\n"
                                "  [it] Arial 10 italic\n"
                                "  [u] Arial 10 underline\n"
                                "  [s] Arial 10 strike\n"
                                "paragraph centre\n"
                                "  [red] Arial 10 fore #ff0000 back #0000ff\n"
                                "  [ ] Arial 10\n"
                                // the font's character set gives the code page of "\'hh"
                                "  [\u0410] Times New Roman 16"));
}

// Texts with no font table and no \fs read as 12 points with no family.
TEST(RtfCodec, DocumentParagraphsBreaksAndCharacters)
{
    // A paragraph mark at the end adds no empty paragraph; one more does.
    EXPECT_EQ(read("{\\rtf1 a\\par}"), "paragraph\n  [a]  12");
    EXPECT_EQ(read("{\\rtf1 a\\par\\par}"), "paragraph\n  [a]  12\nparagraph");
    // \line stays inside the paragraph as U+2028; it does not start a new block as \par does.
    EXPECT_EQ(read("{\\rtf1 \\plain a\\line b\\tab c\\~d}"),
              QString::fromUtf8("paragraph\n  [a\u2028b\tc\u00a0d]  12"));
    // "\uN" with "\ucN" stand-ins, and the ignorable groups.
    EXPECT_EQ(read("{\\rtf1 \\uc2\\u8364\\'80\\'80x{\\*\\unknown hidden}{\\*\\bkmkstart b}y\\u-3913?}"),
              QString::fromUtf8("paragraph\n  [\u20acxy\uf0b7]  12"));
    // A QTextDocument has at least one block, so even a text without content describes as one
    // empty paragraph.
    EXPECT_EQ(read("{\\rtf1}"), "paragraph");
}

TEST(RtfCodec, MalformedInputLosesOnlyWhatCannotBeRead)
{
    // Surplus closing braces are skipped and the text after them is still read; groups left open
    // at the end count as closed.
    EXPECT_EQ(RTFToPlainText("{\\rtf1 a}}}b{c"), "abc");
    // An escape cut off after one hex digit gives no character at all, not a half-read one.
    EXPECT_EQ(RTFToPlainText("{\\rtf1 x\\'4"), "x");
    // The count is larger than the bytes that are left, so the rest of the input is taken as
    // binary data and reading stops at its end.
    EXPECT_EQ(RTFToPlainText("{\\rtf1 x\\bin999999999 y}"), "x");
    // Nesting far deeper than any document.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + " end}";
    // A reader that called itself for each group would need 200000 nested calls here. The text
    // behind the nesting must come through too, which shows that the braces are matched to the
    // end.
    EXPECT_EQ(RTFToPlainText(deep), "deep end");
    // Control characters are no text, whether raw, as "\'hh" or as "\uN";
    // nor are they part of a font's face.
    EXPECT_EQ(RTFToPlainText("{\\rtf1 a\x01" "b\\'0bc\\u7?d\te}"), "abcd\te");
    // The literal is split after \x0b because a C++ hex escape takes in all hex digits that
    // follow, and the "b" meant as text is one.
    EXPECT_EQ(read("{\\rtf1{\\fonttbl{\\f0 Ar\\'01ial;}}\\f0 a\x0b" "b}"), "paragraph\n  [ab] Arial 12");
}

// A document as a rich edit would hold it, for the round trips.
void fill(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(255, 0, 0));
    red.setBackground(QColor(255, 255, 0));
    red.setFontItalic(true);
    QTextCharFormat big = plain;
    big.setFontFamilies({QStringLiteral("Courier New")});
    big.setFontPointSize(18);
    big.setFontUnderline(true);
    big.setFontStrikeOut(true);
    // Each insertion passes its complete format, so no run depends on the format the cursor
    // happens to hold from the one before.
    c.insertText(QStringLiteral("Plain "), plain);
    c.insertText(QStringLiteral("bold"), bold);
    c.insertText(QStringLiteral(" {braces} \\ "), plain);
    c.insertText(QStringLiteral("red"), red);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The new block format applies from here on; the first paragraph keeps its default alignment.
    c.insertBlock(centred);
    // The characters cover each way of writing one: é and € have a byte in the code page, the
    // check mark has none, and the tab, the no-break space and the line separator have control
    // words.
    c.insertText(QString::fromUtf8("caf\u00e9 \u20ac \u2713\t\u00a0x\u2028y"), big);
    // Ends the document with an empty paragraph in the default alignment. Since a closing \par
    // adds no paragraph when read, the writer has to mark this one so that it is not taken for the
    // mere end of the paragraph before.
    c.insertBlock(QTextBlockFormat());
}

TEST(RtfCodec, DocumentRoundTrip)
{
    QTextDocument doc;
    fill(doc);
    const QByteArray rtf = DocumentToRTF(doc);
    // Code-page characters as "\'hh", the others as "\uN?".
    EXPECT_TRUE(rtf.contains("caf\\'e9 \\'80 \\u10003?\\tab \\~x\\line y")) << rtf.constData();
    // Braces and backslashes of the text are escaped; bare ones would be read back as groups and
    // control words.
    EXPECT_TRUE(rtf.contains("\\{braces\\} \\\\ ")) << rtf.constData();
    // The empty first entry keeps number 0 for the default colour, so the colours in use are
    // numbered from 1.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}")) << rtf.constData();
    QTextDocument back;
    RTFToDocument(rtf, back);
    EXPECT_EQ(describe(back), describe(doc));
    // Writing what was read gives the same bytes, so loading and saving this text again does not
    // alter it.
    EXPECT_EQ(DocumentToRTF(back), rtf);
}

// Runs that differ only in what RTF does not hold (here a link) are written as
// one group, as they read back.
TEST(RtfCodec, RunsThatRTFWritesAlikeShareOneGroup)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(12);
    QTextCharFormat link = plain;
    // The link makes Qt keep three fragments, although font, size and style are the same in all of
    // them.
    link.setAnchorHref(QStringLiteral("https://example.org/"));
    c.insertText(QStringLiteral("one "), plain);
    c.insertText(QStringLiteral("two"), link);
    c.insertText(QStringLiteral(" three"), plain);
    const QByteArray rtf = DocumentToRTF(doc);
    // \fs24 is 12 points. One group for the three runs means that the writer compares what it
    // would write, not the Qt formats.
    EXPECT_TRUE(rtf.contains("\\fs24 one two three}")) << rtf.constData();
    QTextDocument back;
    RTFToDocument(rtf, back);
    // Reading drops the link and leaves a single run. Had the first writing used three groups, the
    // second would use one and the bytes would differ.
    EXPECT_EQ(DocumentToRTF(back), rtf);
}

TEST(RtfCodec, StoredRTFRoundTrip)
{
    // After \cf0 come two blanks: one ends the control word, the other is text, so the last run
    // starts with a blank. The blank after the bold group is likewise a run of its own.
    const QByteArray stored = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green128\\blue0;}"
                              "\\pard\\fs24 {\\b Bold} \\cf1 green\\cf0  caf\\'e9 \\u8364? \\u-3913?\\par}";
    QTextDocument doc;
    RTFToDocument(stored, doc);
    EXPECT_EQ(describe(doc), QString::fromUtf8("paragraph\n"
                                               "  [Bold] Arial 12 bold\n"
                                               "  [ ] Arial 12\n"
                                               "  [green] Arial 12 fore #008000\n"
                                               "  [ caf\u00e9 \u20ac \uf0b7] Arial 12"));
    QTextDocument again;
    // The stored text has another header and layout than the writer may choose, so the documents
    // are compared here and not the bytes.
    RTFToDocument(DocumentToRTF(doc), again);
    EXPECT_EQ(describe(again), describe(doc));
    EXPECT_EQ(RTFToPlainText(DocumentToRTF(doc)), QString::fromUtf8("Bold green caf\u00e9 \u20ac \uf0b7"));
}

TEST(RtfCodec, EmptyDocument)
{
    QTextDocument doc;
    const QByteArray rtf = DocumentToRTF(doc);
    // An empty document still gives a complete RTF text, not an empty string, so it is recognised
    // as RTF when it is read again.
    EXPECT_TRUE(IsRTF(rtf));
    EXPECT_FALSE(IsRTF("plain"));
    EXPECT_EQ(RTFToPlainText(rtf), "");
    QTextDocument back;
    // Old content shows that reading replaces what the document held; a reader that merely
    // inserted at the start would leave "old" behind.
    back.setPlainText(QStringLiteral("old"));
    RTFToDocument(rtf, back);
    EXPECT_TRUE(back.isEmpty());
}

// Line breaks, paragraph marks and table rows read into the same paragraphs
// and runs, whatever mixes them: what the document holds, its plain text and
// its HTML body.
TEST(RtfCodec, BreaksMarksAndTablesReadIntoTheirParagraphs)
{
    // Each case is checked three ways: against the described document, by the number of paragraphs
    // and breaks in the HTML, and by comparing the plain text with that of the document. A table
    // row becomes one paragraph in which each cell ends with a tab, so two cells give "a", tab,
    // "b", tab.
    const struct {
        const char *what;
        QByteArray rtf;
        QString document;
        int paragraphs, breaks; // in the HTML body (an empty paragraph shows as one break)
    } cases[] = {
        {"line breaks keep one paragraph", "{\\rtf1 a\\line b\\line c}",
         QString::fromUtf8("paragraph\n  [a\u2028b\u2028c]  12"), 1, 2},
        {"paragraph marks", "{\\rtf1 a\\par b\\par c}", "paragraph\n  [a]  12\nparagraph\n  [b]  12\nparagraph\n  [c]  12",
         3, 0},
        {"page and section breaks end paragraphs", "{\\rtf1 a\\page b\\sect c\\par}",
         "paragraph\n  [a]  12\nparagraph\n  [b]  12\nparagraph\n  [c]  12", 3, 0},
        {"table rows", "{\\rtf1 \\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row \\trowd\\cellx100\\cellx200 c\\cell d\\cell\\row}",
         "paragraph\n  [a\tb\t]  12\nparagraph\n  [c\td\t]  12", 2, 0},
        {"breaks within formats and alignments", "{\\rtf1 {\\b a\\line b}\\line c\\par\\qc d\\line e\\par}",
         QString::fromUtf8("paragraph\n  [a\u2028b]  12 bold\n  [\u2028c]  12\nparagraph centre\n  [d\u2028e]  12"), 2, 3},
        {"an empty paragraph between two", "{\\rtf1 a\\par\\par b}", "paragraph\n  [a]  12\nparagraph\nparagraph\n  [b]  12",
         3, 1}, // the empty one holds a break
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(read(c.rtf).toStdString(), c.document.toStdString());
        const QString html = RTFToHTMLBody(c.rtf);
        EXPECT_EQ(html.count(QLatin1String("<p")), c.paragraphs) << html.toStdString();
        EXPECT_EQ(html.count(QLatin1String("<br />")), c.breaks) << html.toStdString();
        QTextDocument doc;
        RTFToDocument(c.rtf, doc);
        QString plain = RTFToPlainText(c.rtf);
        // RTFToPlainText ends lines with CR LF, while toPlainText gives a single LF for both
        // paragraph ends and U+2028. With the ends made alike, both ways of reading must agree.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(doc.toPlainText().toStdString(), plain.toStdString());
    }
}

// A paragraph of thousands of line breaks, as text converters write their
// files, reads whole into a shown editor: every line is in its paragraph and
// laid out once the reading ends.
TEST(RtfCodec, AParagraphOfManyLineBreaksReadsWholeIntoAShownEditor)
{
    QStringList lines;
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    // 2999 \line marks separate the 3000 lines and one \par ends them, so the whole text is a
    // single paragraph. The CR LF after each \line is layout of the RTF source and must add
    // nothing.
    for (int i = 1; i <= 3000; ++i) {
        lines << QStringLiteral("line %1").arg(i);
        rtf += "line " + QByteArray::number(i) + (i < 3000 ? "\\line\r\n" : "\\par}");
    }
    QTextEdit editor;
    editor.resize(600, 400);
    // Shown before loading, so that the text arrives in an editor that already lays out its
    // document.
    editor.show();
    LoadRichEditRTF(&editor, rtf);
    QTextDocument *doc = editor.document();
    // Stops here on failure, since the checks below look at the first block alone.
    ASSERT_EQ(doc->blockCount(), 1);
    EXPECT_EQ(doc->firstBlock().text(), lines.join(QChar::LineSeparator));
    EXPECT_EQ(RichEditPlainText(&editor), lines.join(QStringLiteral("\r\n")));
    const QSizeF size = doc->documentLayout()->documentSize();
    ASSERT_NE(doc->firstBlock().layout(), nullptr);
    // A line that wraps counts as more than one, so the number is a lower bound.
    EXPECT_GE(doc->firstBlock().layout()->lineCount(), 3000);
    // \fs20 is 10 points. The factor 0.9 leaves room for rounding of the line height, while a
    // layout that had stopped part of the way would fall well below it.
    EXPECT_GT(size.height(), 3000 * QFontMetricsF(QFont(QStringLiteral("Arial"), 10)).lineSpacing() * 0.9);
}

} // namespace

TEST(RtfCodec, HTMLBodyKeepsFormatsAndNothingOfThePage)
{
    const QString html = RTFToHTMLBody(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 Caf\\'e9 {\\b bold}\\line next\\par\\qc centred\\par}");
    // The result is meant to be put inside another page, so it must bring no body or style element
    // of its own.
    EXPECT_FALSE(html.contains(QLatin1String("<body"), Qt::CaseInsensitive)) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("<style"), Qt::CaseInsensitive));
    // Qt writes private style properties with this prefix into its HTML; they must have been
    // removed.
    EXPECT_FALSE(html.contains(QLatin1String("-qt-"))) << html.toStdString();
    EXPECT_TRUE(html.startsWith(QLatin1String("<p"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Caf\u00e9")));
    EXPECT_TRUE(html.contains(QLatin1String("font-weight:700"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("Arial")));
    // \fs28 counts half points.
    EXPECT_TRUE(html.contains(QLatin1String("14pt")));
    EXPECT_TRUE(html.contains(QLatin1String("<br />next")));
    EXPECT_TRUE(html.contains(QLatin1String("align=\"center\"")));
    // A text whose one paragraph is empty gives an empty string, not an empty paragraph element,
    // so callers can test for "no text".
    EXPECT_EQ(RTFToHTMLBody("{\\rtf1\\ansi \\par}"), QString());
}
