// Help keys, page names and addresses, and F1 on a started program.
#include "support/TestPrinters.h"
#include "StartupFixture.h"

#include "mainwindow/help/HelpTopics.h"
#include "platform/IniFile.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Checks the help lookup in three steps: a context number gives a key, a key gives a page name,
// and a page name goes onto the wiki's address. The first two tests call these functions directly,
// while the last one sends F1 to widgets of a started program and reads the address that the
// launcher recorded. The wiki address is shared state, so the test that sets it also clears it at
// its end.
TEST(HelpTopics, ContextsKeysAndPages)
{
    struct Case {
        int context;
        QString key;
        QString page;
    };
    // Contexts 0, 17 and 99 all give "index", so a number without a topic of its own still leads
    // to a page.
    const Case cases[] = {
        {0, "index", "Index"},          {99, "index", "Index"},        {6, "main", "Main menu"},
        {21, "statistics", "Statistics"}, {20, "qod", "Question_of_the_day"}, {9, "recoveropt", "Repair_options"},
        {17, "index", "Index"},         {38, "webimport", "Web import"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(HelpKey(c.context), c.key);
        EXPECT_EQ(HelpPage(c.key), c.page);
    }
    // Keys that commands pass directly; an unknown key is its own page.
    EXPECT_EQ(HelpPage("help"), "Introduction");
    // Letter case in the key does not matter: "QOD" finds the same page as "qod" above.
    EXPECT_EQ(HelpPage("QOD"), "Question_of_the_day");
    EXPECT_EQ(HelpPage("guide"), "Guide");
    // The page name has only its first letter in upper case, so the inner B of "LearnBar" becomes
    // small.
    EXPECT_EQ(HelpPage("LearnBar"), "Learnbar");
}

TEST(HelpTopics, AddressesUnderTheConfiguredWiki)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("quorvalen.ini"));
    struct Case {
        QString setting;
        QString wiki;
    };
    // The accepted address comes first on purpose: the refused one after it must bring back the
    // default, not leave the earlier address in force. Plain http, a path other than /wiki/, a
    // query and an empty setting are each refused.
    const Case cases[] = {
        {"https://wiki.example.org/wiki/", "https://wiki.example.org/wiki/"},
        {"http://wiki.example.org/wiki/", DefaultHelpWiki},
        {"https://wiki.example.org/w/", DefaultHelpWiki},
        {"https://wiki.example.org/wiki/?x=1", DefaultHelpWiki},
        {"", DefaultHelpWiki},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        ini.WriteString("Web", "Help wiki", c.setting);
        ReadHelpWikiAddress(ini);
        EXPECT_EQ(HelpWikiAddress(), c.wiki);
    }
    SetHelpWikiAddress("https://wiki.example.org/wiki/");
    // The two functions treat a space differently: by key, "Main menu" is written with %20, by
    // page name with an underscore.
    EXPECT_EQ(HelpTopicAddress("main"), "https://wiki.example.org/wiki/Main%20menu");
    EXPECT_EQ(HelpPageAddress("Main menu"), "https://wiki.example.org/wiki/Main_menu");
    EXPECT_EQ(HelpTopicAddress("qod"), "https://wiki.example.org/wiki/Question_of_the_day");
    // A page name never leaves the wiki.
    EXPECT_EQ(HelpPageAddress("../x?y#z"), "https://wiki.example.org/wiki/..%2Fx%3Fy%23z");
    SetHelpWikiAddress(QString());
}

using HelpKeys = StartupFixture;

TEST_F(HelpKeys, F1OpensThePageOfTheNearestHelpContext)
{
    Start(CollectionPath("Help.kno"));
    QWidget window;
    window.setProperty("helpContext", 20);
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new QWidget(&window);
    // A context of 0 counts as none. The edit has no property and its panel has 0, so the search
    // goes on to the window's 20, which gives "qod" and its page.
    panel->setProperty("helpContext", 0);
    layout->addWidget(panel);
    auto *edit = new QLineEdit(panel);
    window.show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &f1);
    // The count is checked first because last() needs a list that is not empty.
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_TRUE(Launcher.Opened.last().toString().endsWith("/wiki/Question_of_the_day")) << Launcher.Opened.last().toString().toStdString();

    // Without any context: the index.
    QWidget bare;
    QCoreApplication::sendEvent(&bare, &f1);
    ASSERT_EQ(Launcher.Opened.size(), 2);
    EXPECT_TRUE(Launcher.Opened.last().toString().endsWith("/wiki/Index"));
    Exit();
}

} // namespace
