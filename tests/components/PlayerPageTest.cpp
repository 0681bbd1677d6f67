// The video player page and the video commands.
#include "components/VideoLinks.h"
#include "components/media/PlayerPage.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the page that plays a video and the commands that find, link and search for videos. The
// page is made from a template held in memory, which is loaded from a file in the program folder;
// the id and times of a code in braces are then put into it. The tests pass codes, clipboard texts
// or search words and compare the resulting text, file, link or opened address. Services and
// messages are replaced by doubles for the length of each test.
class PlayerPage : public ::testing::Test {
protected:
    // The doubles are members and so already in place when the page is loaded. Loading it for each
    // test also drops a template that another test has left in memory.
    void SetUp() override { LoadYouTubePlayerPage(); }
    static QByteArray Read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
};

TEST_F(PlayerPage, TheBuiltInPageIsWrittenOnceAndATemplateFileIsUsed)
{
    const QString file = ProgramPath(QStringLiteral("bin/YouTube.htm"));
    // The file holds ANSI text, so it is decoded before the comparison.
    EXPECT_EQ(AnsiToString(Read(file)), DefaultYouTubePlayerPage());
    // The times are put in by finding this exact text, so the built-in page must spell value and
    // id in this order for all three inputs.
    for (const char *input : {"startvideoat", "stopvideoat", "resumevideoat"})
        EXPECT_TRUE(YouTubePlayerPage().contains(QStringLiteral("value=\"0:00:00\" id=\"") + QLatin1String(input)
                                                 + u'"'))
            << input;
    EXPECT_TRUE(YouTubePlayerPage().contains(VideoSite().PlayerPage));

    // A template of the user's own is read as it stands.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The template has the id's placeholder in two spellings, and both must be replaced. The last
    // byte is an e with an acute accent in ANSI, which would be misread as UTF-8.
    f.write("<p>zzzYT-IDzzz ZZZyt-idZZZ value=\"0:00:00\" id=\"stopvideoat\" ytplayer&version=1\"</p>\xe9");
    f.close();
    // The changed file has no effect until it is loaded again.
    LoadYouTubePlayerPage();
    EXPECT_TRUE(YouTubePlayerPage().endsWith(QStringLiteral("</p>\u00e9")));
    // The fields of a code are id, start, stop, resume and version. Here 1:15 goes into the stop
    // input and 7 replaces the version; the start time is dropped because this template has no
    // input for it.
    EXPECT_EQ(MakeYouTubePlayerPage(QStringLiteral("{QuorvalenYouTube:abc,0:10,1:15,0:00,7}")),
              QStringLiteral("<p>abc abc value=\"1:15\" id=\"stopvideoat\" ytplayer&version=7\"</p>\u00e9"));
    // Version 0 and the short form leave the version text as it is.
    for (const char *code : {"{QuorvalenYouTube:abc,0:10,1:15,0:00,0}", "{QuorvalenYouTube:abc,0:10,1:15}"})
        EXPECT_TRUE(MakeYouTubePlayerPage(QString::fromLatin1(code)).contains(QStringLiteral("ytplayer&version=1\"")))
            << code;
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(PlayerPage, ThePageGetsTheIdAndTheTimes)
{
    const QString page = MakeYouTubePlayerPage(QStringLiteral("Title {QuorvalenYouTube:abc,0:10,1:15}"));
    EXPECT_FALSE(page.contains(QStringLiteral("zzzYT-IDzzz")));
    EXPECT_TRUE(page.contains(QStringLiteral("id=\"videoid\" value=\"abc\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"0:10\" id=\"startvideoat\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"1:15\" id=\"stopvideoat\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"\" id=\"resumevideoat\""))); // the short form has no resume

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("YouTubeVideo.htm"));
    ASSERT_TRUE(WriteYouTubePlayerPage(file, QStringLiteral("{QuorvalenYouTube:abc,0:10,1:15}")));
    // The file was made from the code without the title, yet equals the page made with it: text
    // outside the braces does not reach the page.
    EXPECT_EQ(AnsiToString(Read(file)), page);
    // A code without id writes nothing.
    const QString none = dir.filePath(QStringLiteral("none.htm"));
    EXPECT_FALSE(WriteYouTubePlayerPage(none, QStringLiteral("{QuorvalenYouTube:,0,0}")));
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(PlayerPage, TheClipboardGivesTheCodeOfAVideo)
{
    QString code, id;
    // The clipboard outlives a single test, so it is emptied before the case without an id.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(YouTubeCodeFromClipboard(code, id));
    EXPECT_EQ(Messages.Last(), QStringLiteral("No YouTube ID found in the clipboard"));

    QApplication::clipboard()->setText(QStringLiteral("see {QuorvalenYouTube:abc,0:10,1:15,0:00,3} here"));
    ASSERT_TRUE(YouTubeCodeFromClipboard(code, id));
    // The code is cut out of the text around it and keeps its times.
    EXPECT_EQ(code, QStringLiteral("{QuorvalenYouTube:abc,0:10,1:15,0:00,3}"));
    EXPECT_EQ(id, QStringLiteral("abc"));

    QApplication::clipboard()->setText(QStringLiteral("https://youtu.be/Q1w2"));
    ASSERT_TRUE(YouTubeCodeFromClipboard(code, id));
    // A plain link carries no times, so the code is filled up with zero times and a 3 as its last
    // field.
    EXPECT_EQ(code, QStringLiteral("{QuorvalenYouTube:Q1w2,0:00,0:00,0:00,3}"));
    EXPECT_EQ(YouTubeLinkText(id),
              QStringLiteral("#Link: <a href=\"https://www.youtube.com/watch?v=Q1w2\">https://www.youtube.com/watch?v=Q1w2"
                             "</a><br>#Comment: References will be downloaded in a separate thread"));
}

TEST_F(PlayerPage, SearchingAsksForATextAndOpensTheSitesSearch)
{
    // The recorder takes the addresses that would otherwise open in a browser.
    TUrlRecorder urls;
    SearchYouTube(QStringLiteral("\r\n  big cats \r\n"));
    ASSERT_EQ(urls.Urls.size(), 1);
    // Line breaks and spaces around the text are removed, while the space between the words is
    // kept and encoded as %20.
    EXPECT_EQ(urls.Urls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.youtube.com/results?search_query=big%20cats"));
    // Nothing selected: the text is asked for; a cancelled question opens
    // nothing.
    Messages.Answer(QStringLiteral("Cancel"));
    SearchYouTube(QString());
    // The count is still 1 from the first search, so the cancelled one has opened nothing.
    EXPECT_EQ(urls.Urls.size(), 1);
}

} // namespace
