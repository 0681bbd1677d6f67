// The web search tools file, tool addresses, the link list of HTML texts and
// the known folders.
#include "exchange/web/SearchTools.h"
#include "components/ComponentData.h"
#include "database/CollectionFixture.h"
#include "platform/ProgramFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedAnswerer.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the program folder at a temporary directory for the length of one test, so the tools file
// can be written, removed and read back without touching a real installation.
class SearchToolsTest : public ::testing::Test {
protected:
    SearchToolsTest()
    {
        // The old folder has to be read before SetProgramFolder replaces it, because the
        // destructor puts this value back for the tests that follow.
        FOld = ProgramFolder();
        SetProgramFolder(Dir.path());
        // QFile does not create missing directories when it opens a file for writing, so the
        // subfolder is made before a test can write.
        QDir(Dir.path()).mkpath(QStringLiteral("bin"));
    }
    // The destructor body runs before Dir is destroyed, so the program folder is switched back
    // while the temporary directory still exists.
    ~SearchToolsTest() override { SetProgramFolder(FOld); }
    void WriteTools(const QByteArray &bytes)
    {
        // The file closes when f goes out of scope, so the bytes are on disk before the caller
        // loads them. A failed ASSERT here leaves only this helper; the calling test goes on.
        QFile f(SearchToolsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ToolsBytes()
    {
        QFile f(SearchToolsFileName());
        // A file that cannot be opened reads as empty, the same result as a file without content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir Dir;

private:
    QString FOld;
};

} // namespace

TEST_F(SearchToolsTest, ShortOrMissingFileGetsTheDefaults)
{
    // The missing file comes first. The second pass then overwrites the defaults left by the first
    // with five bytes, since WriteOnly truncates the file.
    for (const bool missing : {true, false}) {
        if (!missing)
            WriteTools("abcde");
        else
            QFile::remove(SearchToolsFileName());
        const QList<TSearchTool> tools = LoadSearchTools();
        ASSERT_EQ(tools.size(), 11);
        EXPECT_EQ(tools.first().Name, QStringLiteral("&Collection (Quorvalen)"));
        EXPECT_EQ(tools.first().URL, QStringLiteral("SearchQuorvalen+%TheText%"));
        EXPECT_EQ(tools.last().Name, QStringLiteral("&YouTube"));
        // Loading also writes: the bytes read here are the default list that LoadSearchTools
        // stored in place of the missing or short file.
        const QByteArray bytes = ToolsBytes();
        // Line breaks separate the tools and do not end them, so 11 tools give 10 breaks and none
        // after the last.
        EXPECT_EQ(bytes.count("\r\n"), 10);
        EXPECT_FALSE(bytes.endsWith('\n'));
    }
}

TEST_F(SearchToolsTest, LinesBecomeToolsByTheFirstComma)
{
    // The byte E9 followed by a blank is not valid UTF-8, so this list has to be read in a
    // single-byte encoding, where it is an accented e.
    WriteTools("Caf\xe9 tool, , https://x.org/?q=%thetext%, ,\r\nNo comma\r\n\r\nA,b,c");
    const QList<TSearchTool> tools = LoadSearchTools();
    struct Case {
        QString name, url;
    };
    // The first comma ends the name. Blanks and commas around the remainder are trimmed, but a
    // comma inside it stays, as in "b,c". A line without a comma is all name, and a blank line
    // still counts as a tool.
    const QList<Case> expected{{QStringLiteral("Caf\u00e9 tool"), QStringLiteral("https://x.org/?q=%thetext%")},
                               {QStringLiteral("No comma"), QString()},
                               {QString(), QString()},
                               {QStringLiteral("A"), QStringLiteral("b,c")}};
    ASSERT_EQ(tools.size(), expected.size());
    for (qsizetype i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i].Name, expected[i].name);
        EXPECT_EQ(tools[i].URL, expected[i].url);
    }
    // The placeholder gives way to the encoded text: each plus becomes %2B, the blank %20 and the
    // percent sign %25.
    EXPECT_EQ(SearchToolAddress(tools[0], QStringLiteral("C++ 50%")), QStringLiteral("https://x.org/?q=C%2B%2B%2050%25"));
    // A list saved as UTF-8 by a text editor, with or without its mark.
    const QString line = QStringLiteral("Λεξικό 日本語, https://x.org/?q=%thetext%");
    // The mark must not end up in the first name, so both forms have to give the same tool.
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        WriteTools(mark + line.toUtf8());
        const QList<TSearchTool> read = LoadSearchTools();
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].Name, QStringLiteral("Λεξικό 日本語"));
        EXPECT_EQ(read[0].URL, QStringLiteral("https://x.org/?q=%thetext%"));
    }
    // The program's own search entry has no web address, so the result is empty even though the
    // entry contains the placeholder.
    EXPECT_EQ(SearchToolAddress({QStringLiteral("own"), QStringLiteral("SearchQuorvalen+%TheText%")}, QStringLiteral("x")),
              QString());
}

TEST(HtmlLinks, AnchorsWithoutElementLinks)
{
    const QString html = QStringLiteral(
        "<p><a href=\"https://a.org/x?y=1&amp;z=2\">a</a> <A HREF='http://b.org'>b</A>"
        "<a name=top>t</a><a class=c href=c.html>c</a><area href=\"http://map.org\">"
        "<a href=\"qv://x?QuorvalenElementNo=12\">e</a><a href=\"\">none</a></p>");
    // Quoted, single-quoted and bare addresses count, and &amp; is decoded. The anchor without an
    // address, the area tag, the element link and the empty address are left out.
    EXPECT_EQ(HtmlLinks(html), (QStringList{"https://a.org/x?y=1&z=2", "http://b.org", "c.html"}));
}

TEST(HtmlLinks, OpeningPausesLongerAfterTheFirst)
{
    QStringList opened;
    QList<int> pauses;
    // Opening and pausing are passed in as functions, so the test records both without a browser
    // or a real wait. Three links give three pauses, so the last link has one too.
    OpenLinks({"u1", "u2", "u3"}, [&](const QString &u) { opened << u; }, [&](int ms) { pauses << ms; });
    EXPECT_EQ(opened, (QStringList{"u1", "u2", "u3"}));
    EXPECT_EQ(pauses, (QList<int>{1500, 100, 100}));

    TURLOpenDlg dialog({"u1", "u2"});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("2 links found"));
    // Nothing is checked at the start; the links have to be selected before CheckedLinks returns
    // them.
    EXPECT_TRUE(dialog.CheckedLinks().isEmpty());
    dialog.findChild<QPushButton *>(QStringLiteral("SelectAll"))->click();
    EXPECT_EQ(dialog.CheckedLinks(), (QStringList{"u1", "u2"}));
    EXPECT_EQ(TURLOpenDlg({"u"}).windowTitle(), QStringLiteral("One link found"));
    EXPECT_EQ(TURLOpenDlg({}).windowTitle(), QStringLiteral("No links found"));
}

namespace {

class ElementWebLinks : public CollectionFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running without a collection.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // A topic whose components show the texts (format 3: a plain text).
    int Element(const QList<std::tuple<TComponentType, QString, int>> &components)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        TComponentData data(Db.get());
        data.SetParentElement(e);
        int n = 0;
        for (const auto &[type, text, format] : components) {
            EXPECT_TRUE(data.CreateNewComponent(++n, type));
            // The text becomes a registry member first, because both its format and the component
            // refer to it by member number. Components are numbered from 1 in list order.
            const int member = Db->TextRegistry->AddMember(text);
            Db->TextRegistry->SetFormat(member, uint8_t(format));
            data.SetTextItem(n, member);
        }
        data.Save(e);
        return e;
    }
};

} // namespace

TEST_F(ElementWebLinks, TheLinksOfEveryHtmlComponentAreListed)
{
    // The middle component holds an anchor as plain text, which must not be listed, while the
    // links of the two HTML components are joined in component order.
    const int e = Element({
        {ctHTM, R"(<p><a href="https://a.org/1">one</a> <a href="QuorvalenElementNo=7">el</a></p>)", 0},
        {ctText, R"(<a href="https://plain.org">not a link</a>)", 3},
        {ctHTM, R"(<a href='http://b.org/2'>two</a>)", 0},
    });
    const struct {
        int element;
        QStringList links;
        QString caption;
    } cases[] = {
        {e, {"https://a.org/1", "http://b.org/2"}, "2 links found"},
        {Element({{ctText, "no links", 3}}), {}, "No links found"},
        {0, {}, "No links found"},
    };
    for (const auto &c : cases) {
        ScriptedAnswerer answers;
        QStringList listed;
        // The answer is queued before the dialog is opened. The function copies the list while the
        // dialog exists, and Cancel then closes it.
        answers.Then(
            [&](QDialog *dialog) {
                auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"));
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->count(); ++i)
                    listed << list->item(i)->text();
            },
            QStringLiteral("Cancel"));
        ShowURLOpenDialog(ElementHtmlText(c.element));
        EXPECT_EQ(answers.Titles(), QStringList{c.caption}) << c.element;
        EXPECT_EQ(listed, c.links) << c.element;
    }
}

TEST(KnownFolders, ProfilesHomeAndUnknownIds)
{
    const QString home = QDir::homePath();
    // The profiles folder is the parent of the home folder: for /home/u it is /home.
    EXPECT_EQ(GetKnownFolder(QStringLiteral("Profiles")), QFileInfo(home).absolutePath());
    EXPECT_EQ(GetKnownFolder(QStringLiteral("Home")), home);
    EXPECT_TRUE(GetKnownFolder(QStringLiteral("NoSuchFolder")).isEmpty());
}
