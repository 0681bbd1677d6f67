// Video codes inside texts.
#include "components/VideoLinks.h"

#include <gtest/gtest.h>

// Checks the text functions that find, take apart and write the video codes inside a text, and
// those that read and build addresses of the video site. A code has the fields id, start, stop,
// resume and version, of which the last two may be missing. Times stand in it as short texts such
// as 1:23 and are handled as seconds elsewhere, so the tests go both ways between the two. Most
// tests are tables of an input and its expected answer, and the later ones build share text and
// embedding HTML from a code.
TEST(VideoLinks, ACodeStandsNearTheStartAndClosesSoon)
{
    // Two limits are tried from both sides. The marker may start at character 250, counted from 1,
    // but not at 251. The closing "}" is counted from the end of the marker: 44 letters of id, 4
    // characters of ",0,0" and the brace make 49, which passes, while 46 letters make 51, which
    // does not.
    const struct {
        QString text;
        bool code;
    } cases[] = {
        {QStringLiteral("{QuorvalenYouTube:abc,0:05,1:00,0:00,0}"), true},
        {QStringLiteral("Title {QuorvalenYouTube:abc,0,0}"), true},
        {QString(249, u'x') + QStringLiteral("{QuorvalenYouTube:a,0,0}"), true},  // marker at 250
        {QString(250, u'x') + QStringLiteral("{QuorvalenYouTube:a,0,0}"), false}, // marker at 251
        {QStringLiteral("{QuorvalenYouTube:") + QString(44, u'i') + QStringLiteral(",0,0}"), true}, // "}" at 49
        {QStringLiteral("{QuorvalenYouTube:") + QString(46, u'i') + QStringLiteral(",0,0}"), false}, // at 51
        {QStringLiteral("{QuorvalenYouTube:abc}"), false},                // no ","
        {QStringLiteral("{QuorvalenYouTube:abc,0,0"), false},             // no "}"
        {QStringLiteral("{quorvalenyoutube:abc,0,0}"), false},            // the marker's case
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsYouTubeCode(c.text), c.code) << c.text.toStdString();
}

TEST(VideoLinks, OnlyWellFormedFieldsMakeACode)
{
    // Here the marker and the closing brace are in place, so a refusal comes from a field: the
    // id's characters, the form of a time, or a version outside 0 to 255.
    const struct {
        const char *text;
        bool code;
    } cases[] = {
        {"{QuorvalenYouTube:a-b_C9,1:02:03,12:05,7,255}", true},
        {"{QuorvalenYouTube:abc,0,0,,}", true},                 // empty resume and version
        {"{QuorvalenYouTube:ab\"c,0,0}", false},               // a quote in the id
        {"{QuorvalenYouTube:ab c,0,0}", false},                // a blank in the id
        {"{QuorvalenYouTube:abc,1:2:3:4,0}", false},           // four time fields
        {"{QuorvalenYouTube:abc,x,0}", false},                 // no time
        {"{QuorvalenYouTube:abc,0,0,0,256}", false},           // version beyond 255
        {"{QuorvalenYouTube:abc,0,0,0,-1}", false},
        {"{QuorvalenYouTube:,0,0}", false},                    // no id
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsYouTubeCode(QString::fromLatin1(c.text)), c.code) << c.text;
    // An id of 65 letters is given to the splitting function itself. IsYouTubeCode could not show
    // this limit, since the "}" would stand at 70, beyond the distance it already refuses.
    const QString longId = QStringLiteral("{QuorvalenYouTube:") + QString(65, u'a') + QStringLiteral(",0,0}");
    QString before, id, start, stop, resume, version;
    EXPECT_FALSE(SplitYouTubeCode(longId, before, id, start, stop, resume, version));
}

TEST(VideoLinks, CodesAreWrittenWithShortTimes)
{
    QString code;
    // The version comes before the result, and start, stop and resume follow it in seconds: 83 is
    // 1:23, 125 is 2:05, and 0 is written 0:00.
    FormatYouTubeCode(QStringLiteral("abc"), 3, code, 83, 125, 0);
    EXPECT_EQ(code, QStringLiteral("{QuorvalenYouTube:abc,1:23,2:05,0:00,3}"));

    // Hours go when they are zero, and so does a leading zero of the minutes, but one digit of
    // minutes stays: five seconds are 0:05. With hours present the minutes keep both digits, as in
    // 1:00:00.
    const struct {
        const char *in, *out;
    } times[] = {{"00:01:23", "1:23"}, {"00:00:05", "0:05"}, {"00:00:45", "0:45"}, {"00:00:00", "0:00"},
                 {"01:00:00", "1:00:00"}, {"00:10:00", "10:00"}, {"00:00:07", "0:07"}};
    for (const auto &t : times)
        EXPECT_EQ(ShortenVideoTime(QString::fromLatin1(t.in)), QString::fromLatin1(t.out)) << t.in;
    EXPECT_EQ(VideoTimeText(3600), QStringLiteral("1:00:00"));
}

TEST(VideoLinks, CodesSplitAndParseBothForms)
{
    QString before, id, start, stop, resume, version;
    // The title loses its blanks at both ends, one before it and two between it and the code.
    ASSERT_TRUE(SplitYouTubeCode(QStringLiteral(" My title  {QuorvalenYouTube:abc,1:23,2:05,0:40,3}"), before, id,
                                 start, stop, resume, version));
    EXPECT_EQ(QStringList({before, id, start, stop, resume, version}),
              QStringList({"My title", "abc", "1:23", "2:05", "0:40", "3"}));

    // The short form of web import: no resume, no version.
    ASSERT_TRUE(SplitYouTubeCode(QStringLiteral("T {QuorvalenYouTube:xyz,0,0}"), before, id, start, stop, resume,
                                 version));
    // The times come back as written, so "0" does not become "0:00", and the two missing fields
    // are empty texts.
    EXPECT_EQ(QStringList({id, start, stop, resume, version}), QStringList({"xyz", "0", "0", "", ""}));

    int s = 0, e = 0, r = 0, v = 0;
    // Parsing gives numbers where splitting gives texts: 1:01:01 is 3600 + 60 + 1 = 3661 seconds.
    ASSERT_TRUE(ParseYouTubeCode(QStringLiteral("{QuorvalenYouTube:abc,1:01:01,2:05,0:40,3}"), before, id, s, e, r, v));
    EXPECT_EQ(std::vector<int>({s, e, r, v}), std::vector<int>({3661, 125, 40, 3}));

    // A range without hours reads as minutes and seconds: 1:10 is 70 and 2:00 is 120.
    ASSERT_TRUE(ParseHoursRange(QStringLiteral("1:10 - 2:00"), s, e));
    EXPECT_EQ(std::pair(s, e), std::pair(70, 120));
    EXPECT_FALSE(ParseHoursRange(QStringLiteral("soon later"), s, e));
}

TEST(VideoLinks, TitlesAreMadeSafeForACode)
{
    QString text;
    // Braces in a title become square brackets, since a "}" of its own could be taken for the end
    // of a code. An "&" becomes "and" with one blank on either side, whether or not the title had
    // blanks there.
    MakeYouTubeCodeText(QStringLiteral("id1"), QStringLiteral("Rock & roll {live}&more"), text);
    EXPECT_EQ(text, QStringLiteral("Rock and roll [live] and more {QuorvalenYouTube:id1,0,0}"));
    EXPECT_TRUE(IsYouTubeCode(text));
}

TEST(VideoLinks, AddressesOfTheVideoSite)
{
    // The two functions judge independently. The last address is refused as a video address, yet
    // its id is still read from "v=", so a caller that needs both answers must ask for both.
    const struct {
        const char *address;
        bool video;
        const char *id;
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&feature=share", true, "dQw4w9WgXcQ"},
        {"http://www.youtube.com/v/abc123?fs=1", true, "abc123"},
        {"http://youtube.com/v/abc123", true, ""}, // the /v/ form is read after a "."
        {"https://youtu.be/xyz_9#t=10", true, "xyz_9"},
        {"https://www.youtube.com/embed/Emb-1?start=3", true, "Emb-1"},
        {"https://www.youtube.com/channel/UC1", false, ""},
        {"https://example.com/some/long/path/youtube.com/watch?v=abc", false, "abc"}, // stem too far in
    };
    for (const auto &c : cases) {
        const QString address = QString::fromLatin1(c.address);
        EXPECT_EQ(IsYouTubeURL(address), c.video) << c.address;
        QString id;
        ExtractYouTubeID(address, id);
        EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.address;
    }

    // What follows the id goes: the list fields, the start time and the bare "#" at the end.
    QString address = QStringLiteral("https://www.youtube.com/watch?v=abc&feature=related&list=PL1&index=2&t=30#");
    ASSERT_TRUE(NormalizeYouTubeURL(address));
    EXPECT_EQ(address, QStringLiteral("https://www.youtube.com/watch?v=abc"));
    QString other = QStringLiteral("https://example.com/?list=1");
    // A refused address is left untouched, although it too has a "list" field.
    EXPECT_FALSE(NormalizeYouTubeURL(other));
    EXPECT_EQ(other, QStringLiteral("https://example.com/?list=1"));
}

TEST(VideoLinks, SearchTextsAreEncodedInTheAddress)
{
    // An "&" or "#" left raw would end the search text within the address, so they are written as
    // %26 and %23.
    EXPECT_EQ(YouTubeSearchAddress(QStringLiteral("cats & dogs?#")),
              QStringLiteral("https://www.youtube.com/results?search_query=cats%20%26%20dogs%3F%23"));
}

TEST(VideoLinks, TheShareTextQuotesTheFragment)
{
    QString text;
    MakeYouTubeShareText(QStringLiteral("{QuorvalenYouTube:abc,1:23,2:05,0:00,3}"), text);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The size is asserted because the lines below are read by index, up to 12; a shorter list
    // must stop the test here.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Please have a look at this YouTube video:"));
    // The link needs seconds, 83 and 125, while the sentence for the reader keeps 1:23 and 2:05.
    EXPECT_EQ(lines[1], QStringLiteral("https://www.youtube.com/watch?v=abc&t=83&end=125&rel=0"));
    EXPECT_EQ(lines[3], QStringLiteral("See the fragment from 1:23 to 2:05."));
    EXPECT_EQ(lines[9], QStringLiteral("        {QuorvalenYouTube:abc,1:23,2:05,0:00,3}"));
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("(3) use Ctrl+N")));

    // The variable still holds the previous share text, so this shows that a text without a code
    // empties it.
    MakeYouTubeShareText(QStringLiteral("no code here"), text);
    EXPECT_TRUE(text.isEmpty());

    QString html;
    YouTubeEmbedHTML(QStringLiteral("{QuorvalenYouTube:abc,1:23,2:05,0:00,3}"), html);
    EXPECT_EQ(html, QStringLiteral("<iframe width=\"560\" height=\"315\" "
                                   "src=\"https://www.youtube.com/embed/abc?rel=0&start=83&end=125&version=3&showinfo=0\" "
                                   "frameborder=\"0\" allowfullscreen></iframe>"));
}
