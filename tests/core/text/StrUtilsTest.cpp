/*
 * Checks the string helpers that split, search, replace, cut, trim and shorten text, plus a few
 * that reach application services. Many of them change the text they are given and hand back a
 * piece, a count or whether anything changed, so the tests compare both the remaining text and the
 * result. Rules with many cases run as parameterized tables. Tests that replace shared state, such
 * as the exchange service, the application title or the URL handler, put it back before they end.
 */
#include "core/text/StrUtils.h"
#include "support/ServiceDoubles.h"
#include "core/ProcessValues.h"
#include "core/Services.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// ------------------------------------------------------------------ NextToken

struct TokenCase {
    const char16_t *text;
    char16_t delim;
    // A closing delimiter does not always add an empty token: "a,b" gives two tokens, while
    // "a;b;;" gives a third, empty one.
    QStringList tokens; // every token until the text is used up
};

class NextTokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTable, SplitsAsTheListFormatsExpect)
{
    const TokenCase &c = GetParam();
    QString s = QString::fromUtf16(c.text);
    QStringList got;
    // The guard ends the loop after 100 tokens, so a call that takes nothing off the text fails
    // the comparison instead of hanging the test.
    for (int guard = 0; !s.isEmpty() && guard < 100; ++guard)
        got.append(NextToken(s, c.delim));
    EXPECT_EQ(got, c.tokens) << QString::fromUtf16(c.text).toStdString();
}

// Each row lists what repeated calls return. A quoted token does not take its delimiter along, so
// in "'a,b',c" the comma is left at the front and the next call returns an empty token before "c".
// With a delimiter other than the comma a run counts as one: "x;;;y" gives two tokens where
// "x,,,y" gives four.
INSTANTIATE_TEST_SUITE_P(
    Rules, NextTokenTable,
    ::testing::Values(
        // quotes hold the delimiter; the delimiter after the closing quote stays
        TokenCase{u"'a,b',c", u',', {"a,b", "", "c"}},
        // repeated delimiters are skipped, except commas, which keep empty fields
        TokenCase{u"x;;;y", u';', {"x", "y"}},
        TokenCase{u"x,,,y", u',', {"x", "", "", "y"}},
        TokenCase{u",a", u',', {"", "a"}},
        TokenCase{u"a;b;;", u';', {"a", "b", ""}},
        // leading blanks stay unless the delimiter is a blank
        TokenCase{u" a, b", u',', {" a", " b"}},
        TokenCase{u"a b   c", u' ', {"a", "b", "c"}},
        // line breaks and blanks at the end of the rest are trimmed on every call
        TokenCase{u"name=value \r\n", u'=', {"name", "value"}},
        TokenCase{u"a,b \r\n", u',', {"a", "b"}},
        TokenCase{u"  \r\n", u',', {""}},
        // an unclosed quote is part of the token
        TokenCase{u"'open,x", u',', {"'open", "x"}},
        TokenCase{u"'q' tail;next", u';', {"q", " tail", "next"}}));

TEST(NextToken, QuotedTokenLeavesTheDelimiterForTheNextCall)
{
    QString s = "'a,b',c";
    EXPECT_EQ(NextToken(s, u','), "a,b");
    // The comma stays because it follows the closing quote. The second call then sees an empty
    // field, removes the comma and leaves "c".
    EXPECT_EQ(s, ",c");
    EXPECT_EQ(NextToken(s, u','), "");
    EXPECT_EQ(s, "c");
    QString empty;
    // An empty text gives an empty token; a caller has to test the text itself to know when to
    // stop.
    EXPECT_EQ(NextToken(empty, u','), "");
}

TEST(NextToken, DelimiterBeyondSixteenBitPositionsWorksLikeAnyOther)
{
    // 70000 lies above 65535, so a position kept in sixteen bits would wrap and cut the text in
    // the wrong place.
    const QString head(70000, u'a');
    QString s = head + ",b,c";
    EXPECT_EQ(NextToken(s, u','), head);
    EXPECT_EQ(s, "b,c");
    // The same distance is tried with a quoted token, whose comma lies past the limit too and must
    // not split it.
    QString quoted = u'\'' + head + QStringLiteral(",x',y");
    EXPECT_EQ(NextToken(quoted, u','), head + ",x");
    EXPECT_EQ(quoted, ",y");
}

// ------------------------------------------------------------------ searching

TEST(Search, IndexOfTextComparesAToZAsUpperCaseOnly)
{
    // The start position is part of the search: "c" in "abc" is found from 2, but not from 3, the
    // end of the text. A negative start or an empty search text gives -1. The long s (U+017F) and
    // the Kelvin sign (U+212A) would equal "s" and "k" under Unicode case folding, and must not
    // here.
    const struct {
        const char *sub, *text;
        qsizetype from, expected;
    } cases[] = {
        {"<td", "<TR><TD>x</td>", 0, 4},
        {"</TD>", "<TR><TD>x</td>", 0, 9},
        {"td", "<TR><TD>x</td>", 5, 5},
        {"td", "<TR><TD>x</td>", 6, 11},
        {"x", "abc", 0, -1},
        {"", "abc", 0, -1},
        {"c", "abc", 2, 2},
        {"c", "abc", 3, -1},
        {"a", "abc", -1, -1},
        {"abcd", "abc", 0, -1},
        // letters beyond "z" only match themselves: no locale folding
        {"\u00e9t\u00e9", "\u00c9T\u00c9 \u00e9T\u00c9 \u00e9t\u00e9", 0, 8},
        {"ss", "stra\u00dfe", 0, -1},
        {"s", "\u017f", 0, -1},
        {"k", "\u212a", 0, -1},
        {"i", "\u0131I", 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IndexOfText(QString::fromUtf8(c.sub), QString::fromUtf8(c.text), c.from), c.expected)
            << c.sub << " in " << c.text << " from " << c.from;
}

// ------------------------------------------------------------------ replacing

struct ReplaceCase {
    QString text, oldText, newText, expected;
};

class ReplaceAllTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTable, ReplacesLeftToRightIgnoringAsciiCaseOnly)
{
    // The same row runs through two functions that must agree when case is ignored. The second
    // also reports a change, which is false when the old text is empty or not found.
    const ReplaceCase &c = GetParam();
    QString s = c.text;
    ReplaceAllText(s, c.oldText, c.newText);
    EXPECT_EQ(s, c.expected);
    QString t = c.text;
    EXPECT_EQ(ReplaceTextCase(t, c.oldText, c.newText, false), c.expected != c.text);
    EXPECT_EQ(t, c.expected);
}

// The search goes on behind the text just inserted: in "aaa" the first two letters become "a", the
// third is then alone and stays, giving "aa". This is also why replacing "b" by "bb" ends.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReplaceAllTable,
    ::testing::Values(ReplaceCase{"aXa", "a", "b", "bXb"},
                      // replaced text is not searched again
                      ReplaceCase{"aaa", "aa", "a", "aa"}, ReplaceCase{"abc", "b", "bb", "abbc"},
                      ReplaceCase{"Hello HELLO hElLo", "hello", "bye", "bye bye bye"},
                      // only a..z fold: accented letters and sharp s keep their case
                      ReplaceCase{"\u00e9mile \u00c9MILE", "\u00e9mile", "x", "x \u00c9MILE"},
                      ReplaceCase{"Stra\u00dfe STRASSE", "strasse", "x", "Stra\u00dfe x"},
                      ReplaceCase{"a b", " ", "", "ab"}, ReplaceCase{"abc", "", "x", "abc"},
                      ReplaceCase{"", "a", "b", ""}));

TEST(Replace, CaseSensitiveReplaceAndReplaceOnceLoop)
{
    QString s = "Aa";
    EXPECT_TRUE(ReplaceTextCase(s, "a", "b", true));
    EXPECT_EQ(s, "Ab");
    // "Ab" holds no capital B, so the case-sensitive call reports no change.
    EXPECT_FALSE(ReplaceTextCase(s, "B", "c", true));

    QString blanks = "a     b  c";
    int rounds = 0;
    // One call makes a single pass, so longer runs need several: five blanks become 3, then 2,
    // then 1. That makes three rounds, and the fourth call returns 0 and ends the loop.
    while (ReplaceOnce(blanks, "  ", " ") > 0)
        ++rounds;
    EXPECT_EQ(blanks, "a b c");
    EXPECT_EQ(rounds, 3);
    // Replacing a text by itself changes nothing and ends such a loop.
    QString same = "aA";
    // The first letter is replaced by itself and is not counted; only a replacement that changes
    // the text is.
    EXPECT_EQ(ReplaceOnce(same, "a", "a"), 1); // "A" became "a"
    EXPECT_EQ(ReplaceOnce(same, "a", "a"), 0);
}

// A learner's words: letters of every script match their case forms unless
// the case counts, and exactly the text found is replaced.
TEST(Replace, WordsMatchTheirCaseFormsInEveryScript)
{
    // Matching goes letter by letter: the capital sharp s matches the small one, but "SS" does
    // not. Final and normal sigma match the same capital, while a letter with an accent differs
    // from one without. The emoji takes two QChars, which shows that positions after it are still
    // right.
    struct Case {
        QString text, oldText, newText;
        bool caseSensitive;
        QString expected;
    } cases[] = {
        {"Ein \u00dcbermaß, ÜBERMAẞ, übermaß!", "übermaß", "Maß", false, "Ein Maß, Maß, Maß!"},
        {"Ein \u00dcbermaß, ÜBERMAẞ, übermaß!", "übermaß", "Maß", true, "Ein \u00dcbermaß, ÜBERMAẞ, Maß!"},
        {"😀 ΣΩΚΡΆΤΗΣ und Σωκράτης", "σωκράτης", "Platon", false, "😀 Platon und Platon"},
        {"Москва и МОСКВА", "москва", "Киев", false, "Киев и Киев"},
        {"STRASSE und Straße", "straße", "Weg", false, "STRASSE und Weg"},
        {"Hello HELLO", "hello", "bye", false, "bye bye"},
        {"σωκρατης", "σωκράτης", "x", false, "σωκρατης"},
    };
    for (const Case &c : cases) {
        QString s = c.text;
        // The result tells whether the text changed, so the two rows whose words differ by more
        // than case, or by an accent, show how much is left unmatched.
        EXPECT_EQ(ReplaceWordsCase(s, c.oldText, c.newText, c.caseSensitive), c.expected != c.text)
            << c.text.toStdString();
        EXPECT_EQ(s, c.expected);
    }
}

TEST(Replace, WithinBlocksTouchesOnlyTheBlocks)
{
    QString s = "<p>about:text</p><IMG src=\"about:a.png\"><img SRC=\"ABOUT:b.png\" alt=x><img src=\"c.png\">";
    // The arguments are the text, the open and close of a block, the new text and the old one. The
    // result counts replacements: two images lose "about:", the third has none, and the paragraph
    // lies outside any block.
    EXPECT_EQ(ReplaceWithinBlocks(s, "<IMG", ">", "src=\"", "src=\"about:"), 2);
    EXPECT_EQ(s, "<p>about:text</p><IMG src=\"a.png\"><img src=\"b.png\" alt=x><img src=\"c.png\">");

    // Without Old anywhere nothing happens.
    QString none = "<img src=\"a.png\">";
    EXPECT_EQ(ReplaceWithinBlocks(none, "<IMG", ">", "x", "about:"), 0);
    EXPECT_EQ(none, "<img src=\"a.png\">");

    // Close is looked for as given in the upper-cased text: small letters never match.
    QString lower = "<b>about:x</b>";
    EXPECT_EQ(ReplaceWithinBlocks(lower, "<b", "</b>", "", "about:"), 0);
    EXPECT_EQ(lower, "<b>about:x</b>");

    // A block without a close ends the work; the rest stays as it is.
    QString open = "<img src=about:1><img src=about:2";
    // The first block is closed and gives the count of 1. The second has no ">", so its "about:"
    // is left alone.
    EXPECT_EQ(ReplaceWithinBlocks(open, "<img", ">", "", "about:"), 1);
    EXPECT_EQ(open, "<img src=1><img src=about:2");
}

// ------------------------------------------------------------------ splitting

TEST(Split, AtAndAfterDelimiters)
{
    QString s = "key: value: more", before;
    // The split is at the first delimiter, which belongs to neither part; the second ": " stays in
    // the rest.
    SplitAtDelimiter(s, ": ", true, before);
    EXPECT_EQ(before, "key");
    EXPECT_EQ(s, "value: more");

    s = "no delimiter";
    // Without a delimiter the whole text moves to the first part and the rest becomes empty, so a
    // loop that takes parts off comes to an end.
    SplitAtDelimiter(s, "#", true, before);
    EXPECT_EQ(before, "no delimiter");
    EXPECT_EQ(s, "");

    s = "One AND two and three";
    SplitAtDelimiter(s, " and ", false, before);
    EXPECT_EQ(before, "One");
    EXPECT_EQ(s, "two and three");

    QString rest;
    s = "a<hr Quorvalen>b<hr Quorvalen>c";
    // This split is at the last delimiter, unlike the one above, so the first separator stays in
    // the text.
    SplitAfterDelimiter(s, "<hr Quorvalen>", true, rest);
    EXPECT_EQ(s, "a<hr Quorvalen>b");
    EXPECT_EQ(rest, "c");

    s = "text #QUORVALEN REFERENCE: ref";
    SplitAfterDelimiter(s, "#Quorvalen Reference:", false, rest);
    EXPECT_EQ(s, "text ");
    EXPECT_EQ(rest, " ref");

    s = "nothing here";
    // Without a delimiter the text stays and the rest receives a copy of it. A caller cannot take
    // a filled rest as a sign that the delimiter was found.
    SplitAfterDelimiter(s, "<hr>", true, rest);
    EXPECT_EQ(s, "nothing here");
    EXPECT_EQ(rest, "nothing here");

    // The locale's upper case finds accented letters in any case.
    s = "x \u00e9t\u00e9 y \u00c9T\u00c9 z";
    TruncateAtLast(s, "\u00e9t\u00e9", false, rest);
    EXPECT_EQ(s, "x \u00e9t\u00e9 y ");
    EXPECT_EQ(rest, " z");
}

TEST(Split, TakeUntilAnyCharAndCharSets)
{
    QString s = "  ,word, rest";
    // Characters of the set are skipped before the word and also after it: the comma and the blank
    // behind "word" both go, and exactly "rest" remains.
    EXPECT_EQ(TakeUntilAnyChar(s, " ,"), "word");
    EXPECT_EQ(s, "rest");
    EXPECT_EQ(TakeUntilAnyChar(s, " ,"), "rest");
    EXPECT_EQ(s, "");
    EXPECT_EQ(TakeUntilAnyChar(s, " ,"), "");

    // Of the three characters given only two become members, since the dash U+2013 lies above 255.
    // In the text below it therefore stays inside a token.
    const TCharSet set = TCharSet::Of(QStringLiteral("/;\u2013"));
    EXPECT_TRUE(set.Contains(u'/'));
    EXPECT_FALSE(set.Contains(QChar(char16_t(0x2013)))); // above 255: never a member
    EXPECT_EQ(set.Count(), 2);
    QString t = "//Paris; Lutetia\u2013x/";
    EXPECT_EQ(DeleteCharSet(t, set), "Paris");
    // The blank is not in the set and stays at the front of the token, while the final slash is
    // taken off with it and leaves the text empty.
    EXPECT_EQ(DeleteCharSet(t, set), " Lutetia\u2013x");
    EXPECT_EQ(t, "");
}

TEST(Lists, PopAndPeekTokens)
{
    // Values were written as UTF-8 bytes and read back as 8-bit characters.
    QStringList list = {"  Title = caf\u00c3\u00a9 ", "Count=3", "Plain=\u00e9t\u00e9"};
    QString name, value;
    // Peeking must leave the entry in the list, so the pop that follows returns the same name.
    PeekListToken(list, name, value);
    EXPECT_EQ(name, "Title");
    EXPECT_EQ(value, " caf\u00e9"); // the name is trimmed, the value is not
    EXPECT_EQ(list.size(), 3);
    PopListToken(list, name, value);
    EXPECT_EQ(name, "Title");
    PopListToken(list, name, value);
    EXPECT_EQ(name, "Count");
    EXPECT_EQ(value, "3");
    // Bytes that are no UTF-8 keep the text as it was instead of losing letters.
    PopListToken(list, name, value);
    EXPECT_EQ(value, "\u00e9t\u00e9");
    EXPECT_TRUE(list.isEmpty());
    // On an empty list both outputs are cleared and do not keep the values of the call before.
    PeekListToken(list, name, value);
    EXPECT_EQ(name, "");
    EXPECT_EQ(value, "");
    EXPECT_EQ(PopListString(list), "");

    QStringList lines = {"first", "second"};
    EXPECT_EQ(PopListString(lines), "first");
    EXPECT_EQ(lines, QStringList{"second"});
}

// ------------------------------------------------------------------ cutting

struct CutCase {
    QString text, open, close, replacement;
    // The first flag puts the delimiters into the cut text; they leave the source text either way.
    // The second cuts to the end when no close follows, and the third goes on after the first
    // block.
    bool keep, toEnd, repeat;
    QString expectedText, expectedCut;
    bool expectedResult;
};

class CutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTable, CutsBlocksBetweenDelimiters)
{
    const CutCase &c = GetParam();
    // The output starts filled, so rows that cut nothing also show that it is emptied.
    QString s = c.text, cut = "old";
    EXPECT_EQ(CutBetweenDelimiters(s, cut, c.open, c.keep, c.toEnd, c.repeat, c.replacement, c.close),
              c.expectedResult);
    EXPECT_EQ(s, c.expectedText);
    EXPECT_EQ(cut, c.expectedCut);
}

// In the \cellx row the first cut takes "\cellx1000\" and puts "\" in its place. That "\" joins
// "cellx2000" to a new open, so the scan must look again from before the cut. In the <b> row the
// cuts take 1, 2 and 3 in turn, the third from an open that only arose when "<" met "b>". Blanks
// close up only at the cut: "one <i>x</i> two" keeps one blank, while a double blank elsewhere
// stays.
INSTANTIATE_TEST_SUITE_P(
    Rules, CutTable,
    ::testing::Values(
        CutCase{"abc<!--x-->def", "<!--", "-->", "", false, false, false, "abcdef", "x", true},
        CutCase{"abc<!--x-->def", "<!--", "-->", "", true, false, false, "abcdef", "<!--x-->", true},
        // open found ignoring case
        CutCase{"A<B>x</b>C", "<b>", "</b>", "", false, false, false, "AC", "x", true},
        // an unclosed block is cut only with ToEndIfUnclosed
        CutCase{"ab<ref>rest", "<ref>", "</ref>", "", true, false, false, "ab<ref>rest", "", false},
        CutCase{"ab<ref>rest", "<ref>", "</ref>", "", true, true, false, "ab", "<ref>rest", true},
        CutCase{"ab<ref>rest", "<ref>", "</ref>", "", false, true, false, "ab", "rest", true},
        // repeated cuts, each piece losing its own delimiters
        CutCase{"a[1]b[2]c", "[", "]", "", false, false, true, "abc", "12", true},
        CutCase{"a[1]b[2]c", "[", "]", "", false, false, false, "ab[2]c", "1", true},
        // a marker where the block was; double blanks closed up at the cut
        CutCase{"one <b>two</b> three", "<b>", "</b>", "zzzcuttagzzz", false, false, false,
                "one zzzcuttagzzz three", "two", true},
        CutCase{"one <i>x</i> two", "<i>", "</i>", "", false, false, false, "one two", "x", true},
        CutCase{"far  away <i>x</i>", "<i>", "</i>", "", false, false, false, "far  away ", "x", true},
        // a marker that holds the open text is not cut again
        CutCase{"a<x>b<x>c", "<x", ">", "<x>", false, false, true, "a<x>b<x>c", "", true},
        // a repeated cut looks again where the text closed up: an open made
        // by the marker, or by the text on both sides of the cut
        CutCase{"\\trgaph108\\cellx1000\\cellx2000\\pard", "\\cellx", "\\", "\\", true, false, true,
                "\\trgaph108\\pard", "\\cellx1000\\\\cellx2000\\", true},
        CutCase{"<b>1</b><<b>2</b>b>3</b>", "<b>", "</b>", "", false, false, true, "", "123", true},
        // texts of two characters are left alone
        CutCase{"[]", "[", "]", "", false, false, false, "[]", "", false}));

TEST(Cut, ExtKeepsTheDelimiters)
{
    QString s = "x{a}y", cut;
    // This variant takes no keep flag: the cut text includes both braces.
    EXPECT_TRUE(CutBetweenDelimitersExt(s, cut, "{", false, false, "", "}"));
    EXPECT_EQ(s, "xy");
    EXPECT_EQ(cut, "{a}");
}

struct TaggedCase {
    QString text, open, close, expected;
};

class RemoveTaggedTable : public ::testing::TestWithParam<TaggedCase> {};

TEST_P(RemoveTaggedTable, RemovesEveryClosedBlock)
{
    const TaggedCase &c = GetParam();
    QString s = c.text;
    // The result is true exactly when the text changed.
    EXPECT_EQ(RemoveTaggedText(s, c.open, c.close), c.expected != c.text);
    EXPECT_EQ(s, c.expected);
}

// In "<!-->xyz" the close is found inside the open's own dashes, so five characters go. "<!-->x"
// looks alike, but its 6 characters are fewer than the 4 + 3 of open and close together, and
// nothing is removed. After a removal the scan stays at the same position, which lets it catch
// "[img b]" directly behind "[img a]".
INSTANTIATE_TEST_SUITE_P(
    Rules, RemoveTaggedTable,
    ::testing::Values(TaggedCase{"Title [img 12] end", "[img", "]", "Title  end"},
                      TaggedCase{"a[IMG x]b[img y]c", "[img", "]", "abc"},
                      TaggedCase{"a[Img x]b", "[IMG", "]", "ab"},
                      // an open without a close removes nothing
                      TaggedCase{"a[img x", "[img", "]", "a[img x"},
                      TaggedCase{"a[img x]b[img y", "[img", "]", "ab[img y"},
                      // close is looked for from the second character of open on
                      TaggedCase{"<!-->xyz", "<!--", "-->", "xyz"},
                      // a position counts only while the rest can hold open and close
                      TaggedCase{"<!-->x", "<!--", "-->", "<!-->x"},
                      // the first close ends the block
                      TaggedCase{"x[img [img y]] z", "[img", "]", "x] z"},
                      // the scan goes on where the block began
                      TaggedCase{"[img a][img b]c", "[img", "]", "c"},
                      TaggedCase{"", "[img", "]", ""}, TaggedCase{"abc", "", "]", "abc"}));

TEST(RemoveTagged, OnlyTheFirstTwoMillionCharactersAreScanned)
{
    // The block starts at position 1999990, below the limit, and its 7 characters are removed:
    // 1999990 + 8 - 7 = 1999991.
    QString inside = QString(1999990, u'a') + QStringLiteral("[img x]b");
    EXPECT_TRUE(RemoveTaggedText(inside, "[img", "]"));
    EXPECT_EQ(inside.size(), 1999991);
    EXPECT_TRUE(inside.endsWith(QLatin1String("ab")));

    // Here the block starts at position 2000000, the first one that is not scanned, so all 2000008
    // characters remain.
    QString beyond = QString(2000000, u'a') + QStringLiteral("[img x]b");
    EXPECT_FALSE(RemoveTaggedText(beyond, "[img", "]"));
    EXPECT_EQ(beyond.size(), 2000008);
}

// ------------------------------------------------------------------ trimming

TEST(Trim, CharSetsLineBreaksAndAffixes)
{
    QString s = "..,text,..";
    // The two flags choose the start and the end separately, and the result tells whether anything
    // was removed.
    EXPECT_TRUE(TrimCharSet(s, TCharSet{u'.', u','}, true, false));
    EXPECT_EQ(s, "text,..");
    EXPECT_TRUE(TrimCharSet(s, TCharSet{u'.', u','}, false, true));
    EXPECT_EQ(s, "text");
    EXPECT_FALSE(TrimCharSet(s, TCharSet{u'.', u','}, true, true));

    QString lines = "\r\n  first\r\nsecond\nthird\r\n ";
    // Blanks and breaks at both ends go without leaving a separator. Inside, a CR LF pair becomes
    // the separator, but a lone LF is simply dropped, which joins "second" and "third".
    TrimLineBreaks(lines, " | ");
    EXPECT_EQ(lines, "first | secondthird");
    QStringList list = {" a\r\nb ", "\n"};
    TrimLinesOfList(list, "/");
    // An entry that holds only a break becomes empty but keeps its place, so the indexes of a list
    // do not shift.
    EXPECT_EQ(list, QStringList({"a/b", ""}));
}

struct AffixCase {
    QString text, affix;
    bool atStart, atEnd;
    QString expected;
    bool result;
};

class StripAffixTable : public ::testing::TestWithParam<AffixCase> {};

TEST_P(StripAffixTable, RemovesAffixesIgnoringCase)
{
    const AffixCase &c = GetParam();
    QString s = c.text;
    EXPECT_EQ(StripAffix(s, c.affix, c.atStart, c.atEnd), c.result);
    EXPECT_EQ(s, c.expected);
}

// An affix is taken off as often as it repeats, so "<br><br>text<br>" ends as "text". A text made
// only of the affix becomes empty and still counts as changed, and an empty affix changes nothing.
INSTANTIATE_TEST_SUITE_P(Rules, StripAffixTable,
                         ::testing::Values(AffixCase{"<br><br>text<br>", "<br>", true, true, "text", true},
                                           AffixCase{"<br>a<BR>", "<br>", true, false, "a<BR>", true},
                                           AffixCase{"<br>a<BR>", "<br>", false, true, "<br>a", true},
                                           AffixCase{"<BR>", "<br>", true, true, "", true},
                                           AffixCase{"<b>", "<br>", true, true, "<b>", false},
                                           AffixCase{"text", "<br>", true, true, "text", false},
                                           AffixCase{"", "<br>", true, true, "", false},
                                           AffixCase{"text", "", true, true, "text", false}));

// ------------------------------------------------------------------ shortening

struct ShortenCase {
    QString text;
    int n;
    bool trimStart;
    QString expected;
};

class ShortenTable : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenTable, CutsAtBreakCharactersAndEndsInDots)
{
    const ShortenCase &c = GetParam();
    const QString r = ShortenStringTo(c.text, c.n, c.trimStart);
    EXPECT_EQ(r, c.expected);
    // The dots are included in the limit, and limits below 10 are raised to 10, which is why a
    // result may be longer than the n that was asked for.
    EXPECT_LE(r.size(), std::max(c.n, 10));
}

// Without a break character the text is cut at half the limit: 20 keeps ten letters, and 5, raised
// to 10, keeps five. The cut does not leave a break character before the dots: the comma after
// "Hello world" and the backslash after "someone" go too. In the last row ten dashes remain
// because trimming at the start was not asked for.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShortenTable,
    ::testing::Values(
        // no break characters: never below n div 2
        ShortenCase{"abcdefghijklmnopqrstuvwxy", 20, true, "abcdefghij ..."},
        // n below 10 counts as 10
        ShortenCase{"abcdefghijklmnopqrstuvwxy", 5, true, "abcde ..."},
        ShortenCase{"short", 20, true, "short"},
        ShortenCase{"exactly ten", 11, true, "exactly ten"},
        // back to the last break character, then the break characters go
        ShortenCase{"Hello world, this is a long sentence", 20, true, "Hello world ..."},
        ShortenCase{"C:\\Users\\someone\\Documents\\file.txt", 24, true, "C:\\Users\\someone ..."},
        // break characters at the end are trimmed first; if it fits, no dots
        ShortenCase{"abcdefghij...............", 20, true, "abcdefghij"},
        // and at the start, when asked
        ShortenCase{"----------abcdefghijklmno", 20, true, "abcdefghijklmno"},
        ShortenCase{"----------abcdefghijklmno", 20, false, "---------- ..."}));

TEST(Shorten, ShortenStringAndShortenAndTrim)
{
    EXPECT_EQ(ShortenString("----------abcdefghijklmno", 20), "abcdefghijklmno");
    QString s = "  first\r\nsecond  ";
    ShortenAndTrim(s, 100);
    EXPECT_EQ(s, "first second");
    QString longText = QString(30, u'x') + QStringLiteral("\r\n") + QString(30, u'y');
    // The text has 62 characters. Its line break becomes a blank, which is where the cut falls, so
    // the result is 30 + 4 = 34 characters and not the full 40.
    ShortenAndTrim(longText, 40);
    EXPECT_EQ(longText, QString(30, u'x') + QStringLiteral(" ..."));
}

TEST(Shorten, MiddleKeepsAThirdBeforeTheDots)
{
    const QString s = "abcdefghijklmnopqrstuvwxyz0123";
    // Of the 20 places 4 go to the start, 3 to the dots and 13 to the end.
    EXPECT_EQ(ShortenMiddle(s, 20), "abcd...rstuvwxyz0123");
    EXPECT_EQ(ShortenMiddle(s, 30), s);
    EXPECT_EQ(ShortenMiddle(s, 40), s);
    // A text that is too long is filled up to exactly n characters, down to 3, the length of the
    // dots alone; 29 is one less than the text has.
    for (int n : {3, 4, 9, 10, 29})
        EXPECT_EQ(ShortenMiddle(s, n).size(), n) << n;
    const QString path = "/home/user/collections/languages/spanish/verbs.kno";
    const QString shown = ShortenMiddle(path, 30);
    EXPECT_EQ(shown.size(), 30);
    EXPECT_TRUE(shown.startsWith(QLatin1String("/home/")));
    // The larger share goes to the end, so the file name and its folder stay readable.
    EXPECT_TRUE(shown.endsWith(QLatin1String("spanish/verbs.kno")));
    EXPECT_TRUE(shown.contains(QLatin1String("...")));
}

TEST(OneLine, LinesTabsAndDots)
{
    // A line break is turned into a full stop and a blank, a run of tabs into a full stop alone.
    // Stops that meet are merged, so "Question." followed by two breaks has one stop, not three.
    EXPECT_EQ(OneLineText("First\r\nSecond"), "First. Second");
    EXPECT_EQ(OneLineText("a\t\t\tb"), "a.b");
    EXPECT_EQ(OneLineText("a\n\n\nb"), "a. b");
    EXPECT_EQ(OneLineText("Question.\r\n\r\nAnswer"), "Question. Answer");
    EXPECT_EQ(OneLineText("  padded  "), "padded");
    EXPECT_EQ(OneLineText("Done..now"), "Done.now");
    EXPECT_EQ(OneLineText("x  . y. . z"), "x. y. z");
    EXPECT_EQ(OneLineText("What is 2 + 2?"), "What is 2 + 2?");
    // Long texts are limited to 180 characters, whatever they contain.
    EXPECT_LE(OneLineText(QString(1000, u'w')).size(), 180);

    QString spaces = " a \r\n  b    c ";
    // Here breaks and runs of blanks become one blank, and no full stops are added.
    OneLineSpaces(spaces);
    EXPECT_EQ(spaces, "a b c");
}

// Replaces one method of the null service; the others keep the behaviour they inherit from
// TNullExchange.
class TMarkerDropper : public TNullExchange {
public:
    void CleanTitleMarkers(QString &s) override { s.remove(QStringLiteral("[marker]")); }
};

TEST(OneLine, TitleMarkersAreCleanedThroughTheImportServices)
{
    EXPECT_EQ(OneLineText("Title[marker]"), "Title[marker]"); // the default leaves them
    TMarkerDropper dropper;
    // The service is held by pointer and the dropper is a local object, so the previous one must
    // be put back before the test returns.
    TExchangeServices *previous = Services().SetExchange(&dropper);
    // The marker is gone before the line break is handled, so the full stop follows "Title"
    // directly.
    EXPECT_EQ(OneLineText("Title[marker]\r\nmore"), "Title. more");
    Services().SetExchange(previous);
}

// ------------------------------------------------------------------ small helpers

TEST(SmallHelpers, RepeatReverseSwap)
{
    EXPECT_EQ(RepeatChar(3, u'-'), "---");
    EXPECT_EQ(RepeatChar(0, u'-'), "");
    EXPECT_EQ(Spaces(2), "  ");
    // A negative count gives an empty text, and a count above 255 is cut to 255.
    EXPECT_EQ(Spaces(-4), "");
    EXPECT_EQ(Spaces(300).size(), 255);
    EXPECT_EQ(ReverseString("abc"), "cba");
    EXPECT_EQ(ReverseString("abcd"), "dcba");
    EXPECT_EQ(ReverseString("a"), "a");
    EXPECT_EQ(ReverseString(""), "");
    QString a = "one", b = "two";
    SwapStrings(a, b);
    EXPECT_EQ(a, "two");
    EXPECT_EQ(b, "one");
    EXPECT_EQ(UpperCase("abc\u00e9z"), "ABC\u00e9Z");
    // Only this variant changes accented letters; UpperCase leaves everything outside a to z as it
    // is.
    EXPECT_EQ(AnsiUpperCase("abc\u00e9z"), "ABC\u00c9Z");
}

TEST(SmallHelpers, ProductTitle)
{
    // The title belongs to the whole application, so it is saved here and restored at the end for
    // the tests that follow.
    const QString previous = ApplicationTitle();
    SetApplicationTitle("Quorvalen 1.0");
    EXPECT_TRUE(IsProductTitle());
    SetApplicationTitle("quorvalen");
    EXPECT_FALSE(IsProductTitle());
    SetApplicationTitle(previous);
}

// Records the addresses that Qt would otherwise pass to the browser. Qt calls the slot by its
// name, which needs Q_OBJECT and the moc output included at the end of this source.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(SmallHelpers, OpenURLRepairsOldAddressesAndReportsFailures)
{
    UrlCatcher catcher;
    // The name passed here must match the slot. The handler has to be removed before the catcher
    // is destroyed, and it also keeps the test from starting a browser.
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    OpenURL("HTTP(OLD)://example.com/page?a=1");
    QDesktopServices::unsetUrlHandler("http");
    // The next check reads the first element, so the test must stop here if nothing was caught.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "http://example.com/page?a=1");

    TMessageRecorder messages;
    OpenURL("");
    // An empty address opens nothing and is reported with a single message.
    EXPECT_EQ(messages.Texts.size(), 1);
}

} // namespace

#include "StrUtilsTest.moc"
