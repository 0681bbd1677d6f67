/*
 * Checks two functions that edit a text in place: one takes markers and repeated prefixes out of
 * titles, the other replaces text inside the tags of one name. Both run over tables of cases, each
 * case reported as a test of its own. The last test installs the exchange services and shows that
 * OneLineText then cleans titles as well.
 */
#include "exchange/text/TitleMarkers.h"

#include "core/text/StrUtils.h"
#include "core/Services.h"
#include "exchange/ExchangeServices.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct CleanCase {
    const char *text;
    const char *expected;
};

// GoogleTest finds this function through the namespace of the type, so it has to stay beside the
// struct. A failing case then prints its input text instead of raw bytes.
void PrintTo(const CleanCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class CleanTitleMarkersTable : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTitleMarkersTable, RemovesMarkersAndRepeatedChildPrefixes)
{
    QString s = QString::fromUtf8(GetParam().text);
    CleanTitleMarkers(s);
    EXPECT_EQ(s, QString::fromUtf8(GetParam().expected));
}

// Blanks on both sides of a marker stay, so two remain in "Cat  picture". In the last case the
// marker goes first, which leaves "Child: Child: x", and then the repeated prefix is reduced to
// one.
INSTANTIATE_TEST_SUITE_P(
    Titles, CleanTitleMarkersTable,
    ::testing::Values(CleanCase{"", ""}, CleanCase{"Plain title", "Plain title"},
                      CleanCase{"Cat [img 1234] picture", "Cat  picture"},
                      CleanCase{"[IMG a][sub b]Title", "Title"},
                      CleanCase{"Song {QuorvalenYouTube:abc123,0,10} lyrics", "Song  lyrics"},
                      // an unclosed marker stays
                      CleanCase{"Title [img", "Title [img"},
                      CleanCase{"Child: Child: Child: Topic", "Child: Topic"},
                      CleanCase{"Child: Topic", "Child: Topic"},
                      // only at the start, and only with the exact spelling
                      CleanCase{"Topic Child: Child: x", "Topic Child: Child: x"},
                      CleanCase{"child: child: x", "child: child: x"},
                      CleanCase{"Child: [img 1]Child: x", "Child: x"}));

struct TagCase {
    const char *html, *tag, *oldText, *newText, *expected;
};

void PrintTo(const TagCase &c, std::ostream *os)
{
    *os << '"' << c.html << '"';
}

class ReplaceInsideTagTable : public ::testing::TestWithParam<TagCase> {};

TEST_P(ReplaceInsideTagTable, ReplacesOnlyInsideTheTags)
{
    const TagCase &c = GetParam();
    QString s = QString::fromUtf8(c.html);
    ReplaceInsideTag(s, c.tag, c.oldText, c.newText);
    EXPECT_EQ(s, QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Html, ReplaceInsideTagTable,
    ::testing::Values(
        TagCase{"<p>file:///[PrimaryStorage]/a</p><img src=\"file:///[PrimaryStorage]/1.jpg\">", "img",
                "file:///[PrimaryStorage]", "file:///home/u/c/elements",
                "<p>file:///[PrimaryStorage]/a</p><img src=\"file:///home/u/c/elements/1.jpg\">"},
        // any case, closed with "/>" or not closed at all
        TagCase{"<IMG SRC=\"FILE:///[primarystorage]/2.png\"/> x <img src='file:///[PrimaryStorage]/3.png'",
                "img", "file:///[PrimaryStorage]", "P",
                "<IMG SRC=\"P/2.png\"/> x <img src='P/3.png'"},
        // a longer tag name is another tag; a ">" inside quotes does not end the tag
        TagCase{"<imgx a=\"old\"><img alt=\"a>b old\" src=old>old", "img", "old", "new",
                "<imgx a=\"old\"><img alt=\"a>b new\" src=new>old"},
        TagCase{"<img src=a>", "img", "zzz", "y", "<img src=a>"},
        TagCase{"no tags old", "img", "old", "new", "no tags old"}));

TEST(TitleMarkers, OneLineTextCleansMarkersOnceConnected)
{
    TQVExchangeServices exchange;
    // SetExchange returns the services in use before. They are put back at the end because
    // exchange is local and is destroyed with the test.
    TExchangeServices *previous = Services().SetExchange(&exchange);
    // The marker and the second prefix go, leaving "Child: Cat", and the line break becomes a full
    // stop and a blank. EXPECT does not leave the test on failure, so the services are still
    // restored.
    EXPECT_EQ(OneLineText("Child: Child: Cat[img 12]\r\nsecond"), "Child: Cat. second");
    Services().SetExchange(previous);
}

} // namespace
