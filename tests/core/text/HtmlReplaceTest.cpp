#include "core/text/HtmlReplace.h"

#include "platform/AnsiCodec.h"
#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- replacing

struct ReplaceCase {
    QString text, find, replace;
    TFindOptions options;
    QString expected;
};

std::ostream &operator<<(std::ostream &os, const ReplaceCase &c)
{
    return os << c.find.toStdString() << " -> " << c.replace.toStdString() << " in " << c.text.toStdString();
}

class ReplaceTextsInHTMLTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTextsInHTMLTable, ChangesTheVisibleTextOnly)
{
    const ReplaceCase &c = GetParam();
    QString result = "stale";
    ReplaceTextsInHTML(c.text, c.find, c.replace, result, c.options);
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTextsInHTMLTable,
    ::testing::Values(
        // tags inside the phrase stay in place
        ReplaceCase{"the col<b>our</b> red", "colour", "color", 0, "the col<b>or</b> red"},
        ReplaceCase{"cat Cat CAT", "cat", "dog", 0, "dog dog dog"},
        ReplaceCase{"cat Cat CAT", "cat", "dog", frMatchCase, "dog Cat CAT"},
        // the search text is escaped as the document is
        ReplaceCase{"a &amp; b", "a & b", "x", 0, "x"}, ReplaceCase{"caf&#233; au lait", QString::fromUtf8("café"), "tea", 0, "tea au lait"},
        // tags are never searched
        ReplaceCase{"<a href=cat.htm>cat</a>", "cat", "dog", 0, "<a href=cat.htm>dog</a>"},
        ReplaceCase{"<img alt=\"cat\">", "cat", "dog", 0, "<img alt=\"cat\">"},
        // a longer replacement adds its tail after the phrase, a shorter one drops the phrase's end
        ReplaceCase{"a<i>b</i>c", "abc", "wxyz", 0, "w<i>x</i>yz"}, ReplaceCase{"a<i>b</i>c", "abc", "w", 0, "w<i></i>"},
        ReplaceCase{"one two one", "one", "", 0, " two "},
        // a line break in the search text never matches
        ReplaceCase{"a<br>b", "a\nb", "x", 0, "a<br>b"},
        // a failed start lets a later start match
        ReplaceCase{"aab", "ab", "X", 0, "aX"}, ReplaceCase{"aaa", "aa", "b", 0, "ba"},
        ReplaceCase{"nothing here", "cat", "dog", 0, "nothing here"}, ReplaceCase{"text", "", "x", 0, "text"},
        // letters beyond ASCII match their case forms without the case, as
        // entities or as they are
        ReplaceCase{"Ein &#220;berma&#223; und &#252;berma&#223;", "übermaß", "Maß", 0, "Ein Ma&#223; und Ma&#223;"},
        ReplaceCase{"&#220;berma&#223; und &#252;berma&#223;", "übermaß", "Maß", frMatchCase,
                    "&#220;berma&#223; und Ma&#223;"},
        ReplaceCase{"Ein ÜBERMAẞ!", "übermaß", "Maß", 0, "Ein Ma&#223;!"},
        ReplaceCase{"😀 Σωκράτης &#x3a3;&#937;", "σωκράτης", "Platon", 0, "😀 Platon &#x3a3;&#937;"},
        ReplaceCase{"😀 ΣΩΚ<i>ΡΆ</i>ΤΗΣ.", "σωκράτης", "Platon", 0, "😀 Pla<i>to</i>n."},
        ReplaceCase{"σωκρατης", "σωκράτης", "x", 0, "σωκρατης"}));

// ------------------------------------------------------------ tables to lists

class TableOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        FHeaders = TableHeadersFromFirstRow;
        FBullets = TableColumnBullets;
    }
    void TearDown() override
    {
        TableHeadersFromFirstRow = FHeaders;
        TableColumnBullets = FBullets;
    }
    void Use(bool headers, bool bullets)
    {
        TableHeadersFromFirstRow = headers;
        TableColumnBullets = bullets;
    }

private:
    bool FHeaders = false, FBullets = false;
};

const QString NameAge = "<table border=1><TR><TH>Name</TH><TH> Age </TH></TR>\r\n"
                        "<tr><td>Ann</td><td>30</td></tr></table>";

TEST_F(TableOptions, HeadersAndBullets)
{
    Use(true, true);
    QString html = NameAge;
    TablesToLists(html);
    EXPECT_EQ(html, "<ul><li><ul><LI>Ann <span class=tablelabel>[Name]</span> "
                    "<LI>30 <span class=tablelabel>[Age]</span> </ul></ul>");
}

TEST_F(TableOptions, PlainRowsWithoutOptions)
{
    Use(false, false);
    QString html = "before " + NameAge + " after";
    TablesToLists(html);
    // blanks inside a cell stay; only the header labels are trimmed
    EXPECT_EQ(html, "before <ul><li>Name <span class=tablelabel>|</span>  Age  <span class=tablelabel>|</span> "
                    "<li>Ann <span class=tablelabel>|</span> 30 <span class=tablelabel>|</span> </ul> after");
}

TEST_F(TableOptions, ParsingKeepsLinksAndDropsEmptyCells)
{
    const TTable table = ParseTable("<TABLE><TR><TD><b>bold</b>\r\n text</TD><TD>  </TD>"
                                    "<TD><a href=\"x.htm?a=1&amp;b=2\">link</a> &amp; more</TD>"
                                    "<TR><TD>unclosed row</TD><TR></TABLE>");
    // a blank cell is text; the last "<TR" starts a row without cells
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], (TTableRow{"bold text", "  ", "<a href=\"x.htm?a=1&amp;b=2\">link</a> &amp; more"}));
    EXPECT_EQ(table[1], (TTableRow{"unclosed row"}));
    EXPECT_TRUE(table[2].isEmpty());
    EXPECT_EQ(ParseTable("<TABLE><TR><TD></TD><TD><b></b></TD><TD>x</TD></TR></TABLE>"), (TTable{TTableRow{"x"}}));
}

TEST_F(TableOptions, DecodedEntitiesNeverBecomeMarkup)
{
    Use(false, false);
    QString html = "<table><tr><td>&lt;script&gt;alert(1)&lt;/script&gt; &lt;a href=x&gt;</td></tr></table>";
    TablesToLists(html);
    EXPECT_EQ(html, "<ul><li>&lt;script&gt;alert(1)&lt;/script&gt; &lt;a href=x&gt; "
                    "<span class=tablelabel>|</span> </ul>");
    // words that begin with "a" are no links
    const TTable table = ParseTable("<tr><td><abbr>x</abbr><address>y</address></td></tr>");
    EXPECT_EQ(table, (TTable{TTableRow{"xy"}}));
}

TEST_F(TableOptions, EveryTableIsReplacedOnce)
{
    Use(false, false);
    // the first table's cell names a table tag; only the real second table follows it
    QString html = "<TABLE><TR><TD>&lt;TABLE&gt;</TD></TR></TABLE>mid<table><tr><td>two</td></tr>";
    TablesToLists(html);
    EXPECT_EQ(html, "<ul><li>&lt;TABLE&gt; <span class=tablelabel>|</span> </ul>mid"
                    "<ul><li>two <span class=tablelabel>|</span> </ul>");
}

TEST_F(TableOptions, HeaderLabelsOnlyWhereTheHeaderHasText)
{
    Use(true, false);
    const TTable table{{"A", " "}, {"1", "2", "3"}};
    // the blank header is a cell here, as a caller may build one
    EXPECT_EQ(TableToList(table), "<ul><li>1 <span class=tablelabel>[A]</span> 2 <span class=tablelabel>|</span> "
                                  "3 <span class=tablelabel>|</span> </ul>");
    EXPECT_EQ(TableToList(TTable{}), "<ul></ul>");
    EXPECT_EQ(TableToList(TTable{{"only headers"}}), "<ul></ul>");
}

} // namespace
