/*
 * Tests for functions that carry text between plain text, HTML and URLs: escaping, entity
 * decoding, markup removal, percent-encoding, and trimming or replacing parts of a page. Larger
 * sets of examples sit in value-parameterised tables or local arrays of input and expected output;
 * small ones are written out as single checks. Many of the functions rewrite the QString they are
 * given, so a test copies the input, calls the function and compares the copy. The tests share no
 * state and can run in any order, but within one test later checks often go on with the string an
 * earlier call has changed.
 */
#include "core/text/HtmlText.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// The rows are filled by position, so the order of the two fields matters: swapping them would
// still compile, both being strings, and would turn each row round.
struct TextCase {
    QString input;
    QString expected;
};

// GoogleTest finds this operator through the type's own namespace and uses it to show the
// parameter of a failing row. The input is enough, as the failed comparison prints both results
// itself.
std::ostream &operator<<(std::ostream &os, const TextCase &c)
{
    return os << c.input.toStdString();
}

// ------------------------------------------------------------------ TextToHTML

class TextToHTMLTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToHTMLTable, EscapesPlainText)
{
    // GetParam() gives a const reference while TextToHTML edits its argument in place, so the test
    // works on a copy.
    QString s = GetParam().input;
    TextToHTML(s);
    EXPECT_EQ(s, GetParam().expected);
}

// The rows also fix how line ends are treated: "\r\n" gives one <br>, a lone "\n" gives one too,
// and a lone "\r" vanishes, so "a\nb\rc" becomes "a<br>bc". Entity names are recognised in any
// letter case and come out in lower case, as "&Gt;" does.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToHTMLTable,
    ::testing::Values(
        // entities already in the text are kept, not escaped twice
        TextCase{"a < b & c&amp;d", "a &lt; b &amp; c&amp;d"}, TextCase{"x&LT;y&Gt;", "x&lt;y&gt;"},
        TextCase{"line 1\r\nline 2", "line 1<br>line 2"}, TextCase{"a\nb\rc", "a<br>bc"},
        TextCase{QString::fromUtf8("café"), "caf&#233;"}, TextCase{QString::fromUtf8("€"), "&#8364;"},
        TextCase{"tab\there", "tab&#9;here"},
        // a placeholder word in the text turns into its entity
        TextCase{"xxxx_lt_placeholder_xxxx", "&lt;"},
        // characters outside 16 bits become one reference to their full code
        TextCase{QString::fromUtf8("😀"), "&#128512;"}, TextCase{"", ""}));

// A plain text shows as written: an entity or a placeholder word it names is
// text like any other.
TEST(PlainTextToHTML, EscapesEveryCharacterThatHTMLWouldRead)
{
    // The first rows mark the difference from TextToHTML: "&gt;" in the input gives "&amp;gt;"
    // here, where TextToHTML would keep it. Double quotes stay as they are. Line ends, TABs and
    // characters beyond ASCII are treated as in TextToHTML.
    const TextCase cases[] = {
        {"write &gt; where you mean >, &amp; for &", "write &amp;gt; where you mean &gt;, &amp;amp; for &amp;"},
        {"x&LT;y &#233; &nbsp;", "x&amp;LT;y &amp;#233; &amp;nbsp;"},
        {"<LI> item\r\nnext", "&lt;LI&gt; item<br>next"},
        {"xxxx_lt_placeholder_xxxx \"q\"", "xxxx_lt_placeholder_xxxx \"q\""},
        {QString::fromUtf8("café\t😀"), "caf&#233;&#9;&#128512;"},
        {"", ""},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(PlainTextToHTML(c.input), c.expected) << c.input.toStdString();
}

// A long text is escaped a piece at a time: a cut anywhere, moved to where
// TextToHTMLCut puts it, parts nothing that escaping the text whole keeps
// together.
TEST(TextToHTMLCut, EscapingThePartsGivesTheWholeTextEscaped)
{
    // One character, U+1F600, but two 16-bit units in a QString. A cut between the two would give
    // the references 55357 and 56832 in place of the single 128512.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each text holds sequences that a careless cut would break: entities, placeholder words,
    // "\r\n" pairs or surrogate pairs. The fourth also has a carriage return among the letters of
    // an entity, and the last has 80 units of surrogate pairs in a row, more than the 64 by which
    // a cut may move.
    const QString texts[] = {
        "a &amp; b&lt;c&GT;d <e> & f; g",
        "say xxxx_amp_placeholder_xxxx and xxxx_lt_placeholder_xxxx.",
        "xxxx_amp_placeholder_&amp; then&amp;xxxx_gt_placeholder_xxxx",
        "&am\rp; x\r\ny\n\rz &\ramp;",
        QString::fromUtf8("caf\xC3\xA9 & th\xC3\xA9\tend") + smile + smile + " " + smile + "x" + smile,
        // Runs without a blank, where the cut falls back on At.
        QString(100, u'a') + "&amp;" + QString(100, u'b') + "&lt;" + QString(70, u'c'),
        QString(80, u'd') + smile.repeated(40) + QString(70, u'e'),
    };
    for (const QString &text : texts) {
        QString whole = text;
        // The expected value comes from TextToHTML itself, so this test proves only that the parts
        // agree with the whole; the table above pins down what the escaped text looks like.
        TextToHTML(whole);
        // The end position is included, so the cases where one part is empty are tried as well.
        for (qsizetype at = 0; at <= text.size(); ++at) {
            const qsizetype cut = TextToHTMLCut(text, at);
            // The cut may move at most 64 units either way and must stay within the text: for At =
            // 100 in a long text it lies from 36 to 164. The bounds are asserted before the cut is
            // used, because QString::left() returns the whole string for a negative length and
            // would hide the real error.
            ASSERT_LE(cut, std::min<qsizetype>(text.size(), at + 64)) << text.toStdString() << " at " << at;
            // The template argument is needed here: 0 is an int and the other operand a qsizetype,
            // so std::max could not deduce one type.
            ASSERT_GE(cut, std::max<qsizetype>(0, at - 64)) << text.toStdString() << " at " << at;
            QString first = text.left(cut), second = text.mid(cut);
            // This has to come before the two TextToHTML calls, which overwrite first and second
            // with their escaped forms.
            const QString entities = ToNumericEntities(first) + ToNumericEntities(second);
            TextToHTML(first);
            TextToHTML(second);
            ASSERT_EQ(first + second, whole) << text.toStdString() << " at " << at << ", cut at " << cut;
            // The same cut must serve ToNumericEntities too, which keeps line breaks but still has
            // to see both halves of a surrogate pair together.
            ASSERT_EQ(entities, ToNumericEntities(text)) << text.toStdString() << " at " << at << ", cut at " << cut;
        }
    }
    // A position outside the text is brought back to its nearest end, so callers need not clamp
    // it: 9 becomes the length 3, and -1 becomes 0.
    EXPECT_EQ(TextToHTMLCut("abc", 9), 3);
    EXPECT_EQ(TextToHTMLCut("abc", -1), 0);
}

TEST(ToNumericEntities, KeepsLineBreaksAndEscapesOtherControls)
{
    // Codes 1 and 31 become references, while 127 passes through unchanged although it is a
    // control character too. Unlike TextToHTML, this function leaves "\r\n" as it is.
    EXPECT_EQ(ToNumericEntities(QString("a\r\nb\x01") + QChar(31) + QChar(127)), "a\r\nb&#1;&#31;" + QString(QChar(127)));
    // a lone surrogate keeps its own code
    EXPECT_EQ(ToNumericEntities(QString(QChar(char16_t(0xD83D)))), "&#55357;");
}

// ---------------------------------------------------------- entity decoding

class DecodeHTMLEntitiesTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeHTMLEntitiesTable, DecodesKnownEntitiesKeepingUnknown)
{
    QString s = GetParam().input;
    // With false, an entity the decoder doesn't know stays in the text, as "&hellip;" does in the
    // last row.
    DecodeHTMLEntities(s, false);
    EXPECT_EQ(s, GetParam().expected);
}

// The first row shows that decoded text is not decoded again: "&AMP;lt;" gives "&lt;" and not "<".
// Decoding twice would turn text that merely names an entity into markup.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHTMLEntitiesTable,
    ::testing::Values(TextCase{"&AMP;lt;", "&lt;"}, TextCase{"&lt;b&GT; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
                      TextCase{"a&nbsp;b", "a b"}, TextCase{"&copy; &euro;", QString::fromUtf8("© €")},
                      TextCase{"&#65;&#x42;", "AB"}, TextCase{"&hellip; &amp;", "&hellip; &"}));

TEST(DecodeHTMLEntities, StripUnknownRemovesFromAmpersandToSemicolon)
{
    // "&hellip;" goes and leaves "ab". "&amp;c;" gives "&c;", and that new "&" does not start
    // another removal. "& Jerry;" goes as a whole, so the blanks on both its sides remain and "Tom
    // end" has two.
    QString s = "a&hellip;b &amp;c; Tom & Jerry; end";
    DecodeHTMLEntities(s, true);
    // "&amp;" survives as "&"; any other "&" runs to the next ";" and goes
    EXPECT_EQ(s, "ab &c; Tom  end");
}

class DecodeNumericEntitiesTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeNumericEntitiesTable, DecodesReadableReferencesOnly)
{
    EXPECT_EQ(DecodeNumericEntities(GetParam().input), GetParam().expected);
}

// The limits are in these rows. 1114112 is 0x110000, one above the highest Unicode code point, and
// the 20-digit number does not fit 64 bits; both stay as text instead of wrapping to some other
// character. The halves 55357 and 56832 are 0xD83D and 0xDE00, which together make U+1F600. In
// "&#&#65;" the failed first start does not swallow the second, which still becomes "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeNumericEntitiesTable,
    ::testing::Values(TextCase{"A&#66;C", "ABC"},
                      // hexadecimal references, both spellings of the x
                      TextCase{"&#x41;&#X6a;&#x20AC;", QString::fromUtf8("Aj€")},
                      // codes above 16 bits become surrogate pairs
                      TextCase{"&#128512;&#x1F600;", QString::fromUtf8("😀😀")},
                      // the two halves of a pair, written one by one, join again
                      TextCase{"&#55357;&#56832;", QString::fromUtf8("😀")},
                      // a reference that cannot be read stays as it was
                      TextCase{"x&#y", "x&#y"}, TextCase{"&#12", "&#12"}, TextCase{"&#;", "&#;"},
                      TextCase{"&#x;&#xG1;", "&#x;&#xG1;"}, TextCase{"&#1114112;", "&#1114112;"},
                      TextCase{"&#99999999999999999999;", "&#99999999999999999999;"},
                      TextCase{"a&#65 b;", "a&#65 b;"}, TextCase{"&#&#65;", "&#A"}, TextCase{"plain", "plain"}));

// ------------------------------------------------------------ plain text

class HTMLToPlainTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(HTMLToPlainTextTable, RemovesMarkup)
{
    EXPECT_EQ(HTMLToPlainText(GetParam().input), GetParam().expected);
}

// Tags must go before entities are decoded: "&lt;tag&gt;" comes out as "<tag>", which would be
// lost the other way round. An unknown entity is dropped, so "&amp; &unknown; &#65;" ends as "&",
// two blanks and "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, HTMLToPlainTextTable,
    ::testing::Values(
        TextCase{"<B>bold</B> and <i class=x>it</i>", "bold and it"}, TextCase{"one<BR>two<p>three", "one\r\ntwo\r\nthree"},
        // other forms of the break tags are plain tags
        TextCase{"a<br/>b<P class=x>c", "abc"},
        // runs of line breaks and TABs collapse, line breaks at the ends go
        TextCase{"<p><p><p><p><p>x<br><br><br>y\r\n", "x\r\ny"}, TextCase{"a\t\t\t\t\t\t\t\t\tb", "a\tb"},
        TextCase{"&lt;tag&gt; &amp; &unknown; &#65;", "<tag> &  A"}, TextCase{"", ""},
        // plain texts: only the breaks at the ends go, and the runs collapse
        // as in any text
        TextCase{"What is 2 > 1?", "What is 2 > 1?"}, TextCase{"\r\nplain\r\n\r\n\r\n\r\n\r\nline\n", "plain\r\nline"},
        TextCase{"a\t\t\tb", "a\tb"}, TextCase{"\nplain question?\n", "plain question?"},
        TextCase{"snake_case", "snake_case"},
        // the stand-in that the decoding gives "&amp;" becomes "&" wherever
        // it stands, in any letter case
        TextCase{"x XXXX_Amp_Placeholder_xxxx y", "x & y"}));

TEST(HTMLToPlainText, OnlyMarkupThatFramesTheTextMakesAPage)
{
    // Two ways of being a page show in the cases. Markup may open the text, after a byte order
    // mark and blanks at most; there "<b>bold</b>" counts but "<b> and <i> stand for two packages"
    // does not, so an opening <b> alone is too little. Or an html or body tag starts a later line
    // and its closing tag ends the text, as in "Text first\n<body ...>". A frame quoted within a
    // line, or followed by more prose, does not count.
    const struct {
        const char *text;
        bool page;
    } cases[] = {
        // plain texts: addresses, stand-ins and comparisons in angle brackets
        {"Copyright (C) 2007 Free Software Foundation, Inc. <https://fsf.org/>", false},
        {" -- A. Maintainer <maint@debian.org>  Sun, 05 May 2024", false},
        {"usage: cp <source> <dest>\nSELECT * FROM <table>", false},
        {"if a < b and c > d", false},
        {"<p", false},
        {"a <b c < d> e", false},
        {"<bold>", false},
        {"When a package <T> activates a trigger, <I> is added", false},
        {"Nikos Mavrogiannopoulos <a at juaristi.eus>", false},
        {"<b> and <i> stand for two packages", false},
        {"</ p>", false},
        {"a & b; &NBSP;", false},
        {"", false},
        // plain texts: prose that names an entity or quotes a tag
        {"  * Write &gt; where you mean >, and &amp; for &.", false},
        {"Each item is written as <LI> in the old format.\nA new line follows.", false},
        {"line<br>line", false},
        {"x &amp; y", false},
        {"&nbsp;", false},
        {"&#233;", false},
        {"The page must end with </html>, never with <html>.", false},
        {"Pages hold <p>paragraphs</p> and <a href=\"x\">links</a>.", false},
        {"\n\nChanges:\n - <body> may hold <div class=\"x\">\n", false},
        // plain texts: a page's frame quoted inside a line (a change log's)
        {"- Issue #1: Recognize https:// as URL; <html>...</html>\n- Issue #2: Fix a crash.\n", false},
        {"  '<BODY/>' which is equivalent to '<BODY></BODY>'\n", false},
        {"Version 2\n<html> starts a page\nand the page ends at </html> as always.\n", false},
        {"Write <body>\n</body> into the template.\n", false},
        // pages: markup at the start
        {"<p>One</p>", true},
        {"<BR/>", true},
        {"<b>bold</b>", true},
        {"</DIV>", true},
        {"<html>", true},
        {"<a href=\"x.htm\">link</a>", true},
        {"<img src=\"a.png\" />", true},
        {"<td\nalign=left>", true},
        {"<p>First\n<p>Second", true},
        {"<LI>item", true},
        {"<br />", true},
        {"<div class=\"x\">", true},
        {"<i>slanted</I>", true},
        {"</b >", true},
        {"<!doctype html>", true},
        {"<!-- a comment kept from a page -->", true},
        {"<!-- saved from url=(0022)http://example.com/ -->\n<p>Text", true},
        {"\xEF\xBB\xBF\r\n\t <!DOCTYPE html>\n<title>x</title>", true},
        {"\n\n<b >Title</b>: text", true},
        // pages: the frame of a page after other text
        {"Saved from a mail:\n<HTML><head></head><body>Text</body></HTML>\n", true},
        {"Text first\n<body bgcolor=\"white\">\n<p>x\n</BODY >", true},
        {"Kept as text:\r\n\t<html>\r\n<p>x</p></html>\r\n", true},
        {"Quoted <html> first.\n<HTML>\n<BODY>x</BODY>\n</HTML>", true},
    };
    // The texts are UTF-8 bytes, which matters for the case with the byte order mark: read as
    // Latin-1 it would be three ordinary characters.
    for (const auto &c : cases)
        EXPECT_EQ(FramedAsHTMLPage(QString::fromUtf8(c.text)), c.page) << c.text;
}

TEST(HTMLToPlainText, ChecksLooksAndBlanks)
{
    // LooksLikeHTML asks for far less than FramedAsHTMLPage: "a<b" or "x&nbsp;" is enough here,
    // while that function refuses "&nbsp;" and comparisons in prose. The two must not be exchanged
    // for each other.
    EXPECT_TRUE(LooksLikeHTML("a<b"));
    EXPECT_TRUE(LooksLikeHTML("x&nbsp;"));
    EXPECT_TRUE(LooksLikeHTML("&#1;"));
    EXPECT_FALSE(LooksLikeHTML("a & b; &NBSP;"));
    // A ">" alone is enough, and so is "&#" without digits or a semicolon. A named entity needs
    // its semicolon and no blank inside, so "&amp" and "&l t;" in the next list fail.
    for (const char *html : {"2 > 1", "&lt;", "x &gt;", "&amp;", "a&#"})
        EXPECT_TRUE(LooksLikeHTML(QString::fromLatin1(html))) << html;
    for (const char *plain : {"", "&", "a &", "&amp", "&l t;", "# &", "plain question?"})
        EXPECT_FALSE(LooksLikeHTML(QString::fromLatin1(plain))) << plain;
    EXPECT_TRUE(IsBlankHTML("<p>&nbsp;\t<br> </p>"));
    EXPECT_FALSE(IsBlankHTML("<p>.</p>"));
    // The first argument is sought in the second, and both are compared as plain text, so tags may
    // split the phrase differently on each side. The next checks show that the sought text is
    // decoded and trimmed ("&#113;" is "q"), that letter case counts, and that a sought text with
    // nothing visible is not found, although an empty string is part of any string.
    EXPECT_TRUE(HTMLContainsText("<b>quick</b> brown", "The <i>quick brown</i> fox"));
    EXPECT_TRUE(HTMLContainsText(" &#113;uick\r\n", "the quick"));
    EXPECT_FALSE(HTMLContainsText("Quick", "the quick"));
    EXPECT_FALSE(HTMLContainsText("<p> </p>", "anything"));
}

TEST(NeutralizeControlChars, ReplacesAndTrims)
{
    // Built from single QChars because a zero inside a literal would end the string there. Codes
    // 0, 1 and 26 each become code 3, so the length stays the same up to the "b"; the blank and
    // line break after it are cut off.
    QString s = QString("a") + QChar(0) + QChar(1) + QChar(26) + "b \r\n";
    NeutralizeControlChars(s);
    EXPECT_EQ(s, QString("a") + QChar(3) + QChar(3) + QChar(3) + "b");
    QString t = " \t\r\n x \t\n";
    TrimHTMLBlanks(t);
    EXPECT_EQ(t, "x");
}

// ------------------------------------------------------------------ URLs

struct UrlCase {
    QString input;
    // With true, blanks and double quotes are still encoded.
    bool raw;
    QString expected;
};

std::ostream &operator<<(std::ostream &os, const UrlCase &c)
{
    return os << c.input.toStdString() << (c.raw ? " raw" : "");
}

class PercentEncodeTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(PercentEncodeTable, EncodesTheSearchText)
{
    EXPECT_EQ(PercentEncodeURL(GetParam().input, GetParam().raw), GetParam().expected);
}

// Characters beyond ASCII are encoded by their UTF-8 bytes, so "é" gives two escapes and the emoji
// four. Without raw, "-" stays but "." and "!" do not, and "%" becomes "%25", so encoding a text
// twice changes it again.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentEncodeTable,
    ::testing::Values(UrlCase{"a b?c", false, "a%20b%3Fc"}, UrlCase{"e-mail.txt", false, "e-mail%2Etxt"},
                      UrlCase{"C++", false, "C%2B%2B"}, UrlCase{"50%", false, "50%25"},
                      UrlCase{"\"x\"&y", false, "%22x%22%26y"},
                      // raw leaves & ? % + as they are
                      UrlCase{"a&b?c%d+e", true, "a&b?c%d+e"}, UrlCase{"say \"hi\"", true, "say%20%22hi%22"},
                      UrlCase{QString::fromUtf8("é"), false, "%C3%A9"},
                      UrlCase{QString::fromUtf8("x😀"), false, "x%F0%9F%98%80"},
                      UrlCase{"#$'()*,/:;<=>@[\\]^_`{|}~", false,
                              "%23%24%27%28%29%2A%2C%2F%3A%3B%3C%3D%3E%40%5B%5C%5D%5E%5F%60%7B%7C%7D%7E"},
                      UrlCase{"AZaz09-!", false, "AZaz09-%21"}, UrlCase{QString(QChar(127)), false, "%7F"}));

TEST(DecodeReservedURLChars, DecodesOnlyTheReservedSet)
{
    // The hex digits are read in either letter case. "%20", "%25" and the bytes of "é" stay
    // encoded; a decoded "%25" would leave a bare "%" that could be read as the start of another
    // escape.
    QString s = "a%21%23%24%26%27%28%29%2a%2B%2c%2F%3a%3B%3D%3F%40%5B%5d%20%25%C3%A9";
    DecodeReservedURLChars(s);
    EXPECT_EQ(s, "a!#$&'()*+,/:;=?@[]%20%25%C3%A9");
}

// ------------------------------------------------------------ highlights

TEST(RemoveSearchHighlights, LeavesTheInnerText)
{
    // The tag names and the class match in any letter case, with or without the "1" after the
    // class name. An ending is "</span>" together with the EndHighlight comment, and both are
    // removed.
    const TextCase cases[] = {
        {"x<SPAN class=SearchHighlight>word</span><!--EndHighlight-->y", "xwordy"},
        {"<span CLASS=searchhighlight>a</SPAN><!--EndHighlight--> and "
         "<SPAN class=SearchHighlight1>b</span><!--EndHighlight--> and "
         "<SPAN class=SearchHighlight>c</span><!--EndHighlight-->",
         "a and b and c"},
        // an opening without its closing text is just deleted
        {"p<SPAN class=SearchHighlight1>q", "pq"},
        {"no highlights", "no highlights"},
    };
    for (const TextCase &c : cases) {
        QString s = c.input;
        RemoveSearchHighlights(s);
        EXPECT_EQ(s, c.expected) << c.input.toStdString();
    }
}

// ----------------------------------------------------------------- trimming

TEST(TrimHTMLEnds, DropsBreaksAndTagsAtBothEnds)
{
    // Breaks and tags are peeled off both ends until text is reached, so <i> inside the text
    // survives. The next checks add that characters beyond ASCII come back as numeric references,
    // that a "<" within the text is no tag, and that a text of tags alone gives an empty string.
    EXPECT_EQ(TrimHTMLEnds("\r\n<p><b>text <i>in</i> here</b></p>\r\n"), "text <i>in</i> here");
    EXPECT_EQ(TrimHTMLEnds(QString::fromUtf8("<p>café</p>")), "caf&#233;");
    EXPECT_EQ(TrimHTMLEnds("a < b"), "a < b");
    EXPECT_EQ(TrimHTMLEnds("<p>"), "");
}

TEST(TrimWhitespaceEntities, TrimsTheChosenEnds)
{
    // The flags choose the start and the end, in that order, and the result tells whether anything
    // was cut. The calls build on each other: the first leaves "&nbsp;\t&#13;x", the second "x",
    // and the third finds nothing to do.
    QString s = "&nbsp;\t&#13;x &nbsp;&#10;\t \r\n";
    EXPECT_TRUE(TrimWhitespaceEntities(s, false, true));
    EXPECT_EQ(s, "&nbsp;\t&#13;x");
    EXPECT_TRUE(TrimWhitespaceEntities(s, true, false));
    EXPECT_EQ(s, "x");
    EXPECT_FALSE(TrimWhitespaceEntities(s, true, true));
    // blanks and line breaks are never trimmed from the start
    QString t = " \r\nx";
    EXPECT_FALSE(TrimWhitespaceEntities(t, true, false));
}

TEST(TrimHTMLTail, RemovesEmptyMarkupAtTheEnd)
{
    // Read from the end: the blank <div> pair, the <HR> with its attribute, the line break, the
    // empty <font> pair, "&nbsp;" and <BR> go one after another. Then "</div>" goes too, though
    // its opening tag stays, so the result is not balanced markup. The second call returns false
    // because the text now ends in visible characters.
    QString s = "<div>text</div><BR>&nbsp;<font></FONT>\r\n<HR Quorvalen><div> </div>";
    EXPECT_TRUE(TrimHTMLTail(s));
    EXPECT_EQ(s, "<div>text");
    EXPECT_FALSE(TrimHTMLTail(s));
}

TEST(AppendBeforeBodyEnd, InsertsBeforeTheClosingTag)
{
    // The closing tag is found in any letter case but written back in capitals, hence "</BODY>" in
    // the result. Without a body end the text goes before "</html>", and without either it is
    // appended.
    QString a = "<html><body>x</body></html>";
    AppendBeforeBodyEnd(a, "<hr>");
    EXPECT_EQ(a, "<html><body>x<hr></BODY></html>");
    QString b = "<html>x</html>";
    AppendBeforeBodyEnd(b, "<hr>");
    EXPECT_EQ(b, "<html>x<hr></HTML>");
    QString c = "x";
    AppendBeforeBodyEnd(c, "<hr>");
    EXPECT_EQ(c, "x<hr>");
}

TEST(FirstImgTag, KeepsTheSourceOfTheFirstImage)
{
    // The tag is rebuilt, not copied: alt and width are dropped, and the line break before src
    // does no harm. Without an image the result is "<img >", so a caller cannot detect that case
    // by testing for an empty string.
    EXPECT_EQ(FirstImgTag("a <IMG alt=x\r\n src=\"p.png\" width=3> <img src=q>"), "<img src=\"p.png\">");
    EXPECT_EQ(FirstImgTag("<img alt=x border=0>"), "<img border=0>");
    EXPECT_EQ(FirstImgTag("no image"), "<img >");
}

TEST(ExtractMailAddress, FindsTheAddressInOrder)
{
    // The bracket form is tried first, in any letter case, and its address ends at "]" or at a
    // blank. The link form is matched in lower case only, which is why the HREF="MAILTO: check
    // expects nothing. The address itself is not checked: "joe" has no "@".
    EXPECT_EQ(ExtractMailAddress("[MAILTO:joe]"), "joe");
    EXPECT_EQ(ExtractMailAddress("see [mailto:ann@x.org and more"), "ann@x.org");
    EXPECT_EQ(ExtractMailAddress("<a href=\"mailto:bob@y.com\">Bob</a>"), "bob@y.com");
    EXPECT_EQ(ExtractMailAddress("Reply-To: <zed@z.net>"), "zed@z.net");
    EXPECT_EQ(ExtractMailAddress("<a HREF=\"MAILTO:bob@y.com\">"), "");
    // The longest address accepted has 80 characters; one of 81 is refused outright, not
    // shortened.
    const QString long81(81, u'a');
    EXPECT_EQ(ExtractMailAddress("[MAILTO:" + long81 + "]"), "");
    EXPECT_EQ(ExtractMailAddress("[MAILTO:" + QString(80, u'a') + "]"), QString(80, u'a'));
    // a too long first address lets the later forms be tried
    EXPECT_EQ(ExtractMailAddress("[MAILTO:" + long81 + "] Reply-To: <r@s.t>"), "r@s.t");
}

TEST(StripLeadingTags, MovesTagsAway)
{
    // Tags are collected up to the first visible character, so <i> stays in the text. The blanks
    // before and between the tags are lost: they end up in neither string.
    QString s = "  <p> <b>text<i>x";
    QString tags;
    StripLeadingTags(s, tags);
    EXPECT_EQ(s, "text<i>x");
    EXPECT_EQ(tags, "<p><b>");
    // A "<" without its ">" is no tag, so the text stays whole and nothing is collected.
    QString open = "<unclosed";
    QString none;
    StripLeadingTags(open, none);
    EXPECT_EQ(open, "<unclosed");
    EXPECT_EQ(none, "");
}

TEST(TakeCommonPrefix, StopsWhereTheTextsDepart)
{
    // Letters are compared without case, and tags and blanks are skipped on both sides. "Hello"
    // and "W" match, then "o" meets "i" and the walk stops. The prefix takes its letters from the
    // first text and leaves out what was skipped, so it reads "HelloW"; both texts lose the part
    // already walked over.
    QString a = "<p>Hello <b>World</b>", b = "hello wide";
    QString prefix;
    TakeCommonPrefix(a, b, prefix);
    EXPECT_EQ(prefix, "HelloW");
    EXPECT_EQ(a, "orld</b>");
    EXPECT_EQ(b, "ide");
}

// ------------------------------------------------------------ balanced blocks

TEST(ReplaceBalancedBlock, ReplacesTheFirstBlock)
{
    // The opening text stops before the ">" so that further attributes may follow. The nested text
    // is shorter, so that inner frames of any kind are counted.
    const QString open = "<IFRAME id=google_ads", nested = "<IFrame", close = "</IFrame>";
    // The depth is 1 at the first frame and 2 at the inner one; "</iframe>" after "in" brings it
    // back to 1, and the one after "more" closes the block. Stopping at the first closing tag
    // would leave "more</IFRAME>" behind.
    QString s = "a<iframe id=google_ads x><IFRAME>in</iframe>more</IFRAME>b<IFRAME id=google_ads>c</IFRAME>";
    ReplaceBalancedBlock(s, open, nested, "[ad]", close);
    EXPECT_EQ(s, "a[ad]b<IFRAME id=google_ads>c</IFRAME>");
    // Without a closing tag only the opening text itself is replaced, so the ">" after it stays in
    // the result.
    QString unclosed = "a<IFRAME id=google_ads>b";
    ReplaceBalancedBlock(unclosed, open, nested, "[ad]", close);
    EXPECT_EQ(unclosed, "a[ad]>b");
    QString none = "plain";
    ReplaceBalancedBlock(none, open, nested, "[ad]", close);
    EXPECT_EQ(none, "plain");
}

TEST(UpgradeLegacyFormatting, ChangesNothing)
{
    QString s = "<font>x</font>";
    EXPECT_FALSE(UpgradeLegacyFormatting(s));
    EXPECT_EQ(s, "<font>x</font>");
}

} // namespace
