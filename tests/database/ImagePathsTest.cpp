/*
 * Checks the helpers that read slot numbers from paths, correct the image sources of a page,
 * rebase references to slot folders and write the finished page. Most tests run a table of inputs
 * and compare the output exactly, so tag case, attribute order and spacing count as part of the
 * result. The fixture presents an open collection at a fixed path through the service doubles and
 * records the messages shown. The tests that write pages use a temporary folder, and the global
 * paste flag is cleared after each fixture test.
 */
#include "database/ImagePaths.h"

#include "core/text/HtmlText.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ImagePaths : public ::testing::Test {
protected:
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    void SetUp() override
    {
        // The absolute paths expected in the tables below begin with this folder.
        Doubles.Collection.IsOpen = true;
        Doubles.Collection.Path = "/home/me/coll";
    }
    // CleanedTextIsWritten turns this global on; left on, it would make later writes run the HTML
    // filter.
    void TearDown() override { HTMLChangedByPasteOrDelete = false; }
    // The text is taken by value because the correction edits it in place, so the caller's case
    // stays intact for the failure message.
    QString Corrected(const QString &file, QString html)
    {
        CorrectImagePathsInHTML(file, html);
        return html;
    }
};

TEST(SlotNumbers, FromPathsAndFileNames)
{
    // The number is what follows the last slash, backslash or dot. The result is 0 when that tail
    // is empty, has a sign or a letter, or is too large for an int, as 99999999999 is.
    const std::vector<std::pair<QString, int>> paths = {
        {"a/b/123", 123}, {"a\\123", 123}, {"x.57", 57}, {"123", 123},   {"a/12a", 0},
        {"a\\", 0},       {"", 0},         {"a/-5", 0},  {"a/99999999999", 0},
    };
    for (const auto &[path, slot] : paths)
        EXPECT_EQ(SlotNumberFromPath(path), slot) << path.toStdString();
    EXPECT_EQ(SlotNumberFromFileName("/c/elements/1/57.htm"), 57);
    // The dot in the folder "1.5" must not be taken for the start of an extension.
    EXPECT_EQ(SlotNumberFromFileName("/c/elements/1.5/57"), 57);
    EXPECT_EQ(SlotNumberFromFileName("/c/elements/page.htm"), 0);
}

TEST(SlotNumbers, LocalImageSources)
{
    // A source with a scheme is not local, whatever the case of its letters. The last line shows
    // that only the src value counts: the http in the alt text changes nothing.
    EXPECT_FALSE(IsLocalImageSource(R"(<img src="http://a/b.png">)"));
    EXPECT_FALSE(IsLocalImageSource(R"(<IMG SRC="Https://a/b.png">)"));
    EXPECT_FALSE(IsLocalImageSource(R"(<img src="file:///[PrimaryStorage]1.png">)"));
    EXPECT_FALSE(IsLocalImageSource(R"(<img src="mk:@MSITStore:x.chm::/a.gif">)"));
    EXPECT_TRUE(IsLocalImageSource(R"(<img src="pics/b.gif">)"));
    EXPECT_TRUE(IsLocalImageSource(R"(<img alt="http://x" src="b.gif">)"));
}

TEST_F(ImagePaths, SourcesOfAPageAreCorrected)
{
    const QString page = "/home/me/coll/elements/57.htm";
    struct Case {
        QString In, Out;
    };
    // A corrected tag is rewritten with a capital IMG, src as its first attribute and a space
    // before the bracket, while a tag left alone keeps its exact spelling. Folders named after a
    // slot become absolute paths: slot 57 lies in elements/5 and slot 311 in elements/1/1. Other
    // relative sources go to the primary storage, without their leading "../" or "about:".
    const std::vector<Case> cases = {
        {"<p>no images</p>", "<p>no images</p>"},
        {R"(<IMG src="http://x.org/a.png" width=3>)", R"(<IMG src="http://x.org/a.png" width=3>)"},
        {R"(a<IMG src="57_files/a.png">b)", R"(a<IMG src="/home/me/coll/elements/5/57_files/a.png" >b)"},
        {R"(<img alt=x src="..\311_files\sub\a.png">)",
         R"(<IMG src="/home/me/coll/elements/1/1/311_files/sub/a.png" alt=x >)"},
        {R"(<IMG src="../pics\b.gif">)", R"(<IMG src="file:///[PrimaryStorage]pics/b.gif" >)"},
        {R"(<IMG src="about:pics/b.gif">)", R"(<IMG src="file:///[PrimaryStorage]pics/b.gif" >)"},
        {R"(<IMG src="[PrimaryStorage]1.png">)", R"(<IMG src="[PrimaryStorage]1.png">)"},
        {R"(<IMG src="[SecondaryStorage]1.png">)", R"(<IMG src="[SecondaryStorage]1.png">)"},
        {R"(<IMG src="x_files/a.png">)", R"(<IMG src="x_files/a.png">)"}, // no slot before _files
        {R"(<IMG alt=none>)", R"(<IMG alt=none>)"},
        // Capital tags first, then lower-case ones.
        {R"(<img src="b.gif"><IMG src="a.gif">)",
         R"(<img src="b.gif"><IMG src="file:///[PrimaryStorage]a.gif" >)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Corrected(page, c.In), c.Out) << c.In.toStdString();
    EXPECT_EQ(Messages.Shown(), 0);
}

// "page" gives no slot number, so one message is shown. The "about:" prefix is still removed, but
// no storage prefix is added.
TEST_F(ImagePaths, PageNotNamedAfterASlotIsReported)
{
    EXPECT_EQ(Corrected("/tmp/page.htm", R"(<IMG src="about:a.gif">)"), R"(<IMG src="a.gif">)");
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().contains("Wrong file used to correct image paths"));
}

TEST(SlotFilesFolder, FoundInTexts)
{
    struct Case {
        QString Text;
        int Slot;
        QString FolderPart;
    };
    // The part runs up to and including the slash after "_files", with backslashes turned into
    // slashes. Slot 0 alone does not mean that no folder was found: "x_files/" has no slot but is
    // still returned as the part.
    const std::vector<Case> cases = {
        {R"(<img src="../12_files/a.png">)", 12, "../12_files/"},
        {R"(<img src="..\..\1\12_files\a.png">)", 12, "../../1/12_files/"},
        {R"(<img src="x_files/a.png">)", 0, "x_files/"},
        {"12_files/a.png", 12, "12_files/"},
        {"no folder", 0, ""},
    };
    for (const Case &c : cases) {
        QString part;
        EXPECT_EQ(SlotFilesFolderFromPath(c.Text, part), c.Slot) << c.Text.toStdString();
        EXPECT_EQ(part, c.FolderPart) << c.Text.toStdString();
    }
}

TEST(SlotFilesFolder, Rebased)
{
    TMessageRecorder messages;
    struct Case {
        QString In;
        int NewSlot;
        bool Changed;
        QString Out;
    };
    // Paths are relative to the folder of the new slot's page. Slot 311 lies two folders down, so
    // slot 12's folder becomes "../../1/12_files"; slot 5 lies in elements itself, so it becomes
    // "1/12_files". Sources with a scheme are left alone, and the result is true only where the
    // text changed.
    const std::vector<Case> cases = {
        {R"(<img src="12_files/a.png"><img src="12_FILES/b.png">)", 311, true,
         R"(<img src="../../1/12_files/a.png"><img src="../../1/12_files/b.png">)"},
        {R"(<img src="..\..\1\12_files\a.png">)", 5, true, R"(<img src="1/12_files/a.png">)"},
        {R"(<img src="12_files/a.png">)", 12, false, R"(<img src="12_files/a.png">)"},
        {R"(<img src="1/12_files/a.png">)", 5, false, R"(<img src="1/12_files/a.png">)"}, // already right
        {R"(<img src="http://x/12_files/a.png">)", 5, false, R"(<img src="http://x/12_files/a.png">)"},
        {R"(<img src="file:///[PrimaryStorage]12_files/a.png">)", 5, false,
         R"(<img src="file:///[PrimaryStorage]12_files/a.png">)"},
    };
    for (const Case &c : cases) {
        QString html = c.In;
        EXPECT_EQ(RebaseSlotFilesPaths(html, c.NewSlot), c.Changed) << c.In.toStdString();
        EXPECT_EQ(html, c.Out);
    }
    EXPECT_EQ(messages.Shown(), 0);
}

TEST_F(ImagePaths, CleanedTextIsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("311.htm");
    // The accented letter shows the encoding of the file: it must be written as the single byte
    // E9. The highlight marks must vanish from both the text and the file.
    QString html = "<p>caf" + QString(QChar(0xE9)) + " " + SearchHighlightOpen + "x" + SearchHighlightClose
                   + R"( <img src="12_files/a.png"></p>)";
    ASSERT_TRUE(CleanAndWriteHTMFile(html, file, 12, 311));
    EXPECT_EQ(html, R"(<p>caf)" + QString(QChar(0xE9)) + R"( x <img src="../../1/12_files/a.png"></p>)");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<p>caf\xE9 x <img src=\"../../1/12_files/a.png\"></p>"));
    EXPECT_TRUE(Doubles.Exchange.HTMLFilterCalls.isEmpty());

    // With the flag on, the HTML filter runs as well. The double appends "<br>", which proves that
    // the filtered text is what comes back in html.
    HTMLChangedByPasteOrDelete = true;
    Doubles.Exchange.HTMLFilterAppends = "<br>";
    html = "<p>a</p>";
    ASSERT_TRUE(CleanAndWriteHTMFile(html, file, 0, 0));
    EXPECT_EQ(Doubles.Exchange.HTMLFilterCalls, QStringList{"GSBI"});
    EXPECT_EQ(html, "<p>a</p><br>");
}

// Text without tags also gives false, but here it means that there was nothing to write as a page,
// and no file may appear.
TEST_F(ImagePaths, PlainTextIsNotWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("5.htm");
    QString text = "just words";
    EXPECT_FALSE(CleanAndWriteHTMFile(text, file, 0, 0));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ImagePaths, FailedWriteIsNotReportedAsSaved)
{
    QTemporaryDir dir;
    QString html = "<p>a</p>";
    // The folder does not exist, so the file cannot be opened. The caller must get false and the
    // user at least one message.
    EXPECT_FALSE(CleanAndWriteHTMFile(html, dir.filePath("missing/folder/5.htm/"), 0, 0));
    EXPECT_GE(Messages.Shown(), 1);
}

} // namespace
