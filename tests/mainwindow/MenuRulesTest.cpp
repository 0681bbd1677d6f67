// The rules of the main menu's handlers, apart from the menu.
#include "mainwindow/menu/MenuRules.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MenuRules, LevelsWrapAroundAndOnlyATranslatedLowLevelIsSimplified)
{
    // The highest level is followed by the lowest, and the lowest is preceded by the highest, so
    // stepping does not run out of the range.
    EXPECT_EQ(NextLevel(levProfessional), levBeginner);
    EXPECT_EQ(NextLevel(levBeginner), levBasic);
    EXPECT_EQ(PreviousLevel(levBeginner), levProfessional);
    EXPECT_EQ(PreviousLevel(levMiddle), levBasic);
    // Both conditions must hold: a level below levMiddle, and a language other than "None", an
    // empty one or English in any case tried here. "German" is simplified at levBasic but not at
    // levMiddle.
    const struct {
        TQuorvalenLevel Level;
        const char *Language;
        bool Simplified;
    } cases[] = {
        {levBeginner, "None", false}, {levBeginner, "", false},      {levBeginner, "english", false},
        {levBeginner, "German", true}, {levBasic, "German", true},   {levMiddle, "German", false},
        {levProfessional, "German", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSimplifiedAt(c.Level, QString::fromLatin1(c.Language)), c.Simplified) << c.Level << c.Language;
}

TEST(MenuRules, ARegistryEntryIsCaptionedAndShownByItsCount)
{
    // An empty registry is hidden below levProfessional. At that level it is shown, and the count
    // is added to the caption. "&OLE Object" is shortened to "&OLE" at both levels tried.
    const struct {
        const char *Caption;
        int Count;
        TQuorvalenLevel Level;
        const char *Shown;
        bool Visible;
    } cases[] = {
        {"Te&xts", 0, levMiddle, "Te&xts", false},       {"Te&xts", 3, levMiddle, "Te&xts", true},
        {"Te&xts", 0, levProfessional, "Te&xts (0)", true}, {"Te&xts (12)", 5, levProfessional, "Te&xts (5)", true},
        {"&OLE Object", 2, levBasic, "&OLE", true},      {"&OLE Object", 0, levProfessional, "&OLE (0)", true},
    };
    for (const auto &c : cases) {
        // The caption may still carry the count of an earlier call, which must be replaced and not
        // added to: "Te&xts (12)" with a count of 5 gives "Te&xts (5)".
        const TCountedEntry entry = RegistryCountEntry(QString::fromLatin1(c.Caption), c.Count, c.Level);
        EXPECT_EQ(entry.Caption, QString::fromLatin1(c.Shown)) << c.Caption;
        EXPECT_EQ(entry.Visible, c.Visible) << c.Caption << c.Count;
        // An entry is enabled exactly when it is visible, so one column of the table serves for
        // both.
        EXPECT_EQ(entry.Enabled, c.Visible) << c.Caption << c.Count;
    }
}

TEST(MenuRules, TwelveLayoutsGiveNineEntriesWithTheDefaultChecked)
{
    QTemporaryDir dir;
    // Nothing exists at this path yet, so the layouts are those written below.
    TMemIniFile file(dir.filePath("layout.ini"));
    file.WriteInteger("Layouts", "Number", 12);
    for (int n = 1; n <= 12; ++n)
        file.WriteString("Layouts", "Layout" + QString::number(n), "L" + QString::number(n));
    const QStringList names = ReadLayoutNames(file);
    // Reading keeps all twelve names; the limit of nine belongs to the menu.
    ASSERT_EQ(names.size(), 12);
    const std::vector<TLayoutEntry> entries = CustomLayoutMenu(names, "L3");
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[0].Caption, "&1 L1");
    EXPECT_EQ(entries[8].Caption, "&9 L9");
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i].Visible);
        // Entries count from 0 and layouts from 1, so "L3" is entry 2, and it alone is checked.
        EXPECT_EQ(entries[i].Checked, i == 2) << i;
    }
    // The default named here is not in the list, so the second entry is shown unchecked. The menu
    // still has entries past the two names, and the third is hidden.
    const std::vector<TLayoutEntry> two = CustomLayoutMenu({"A", "B"}, "Last used");
    EXPECT_TRUE(two[1].Visible);
    EXPECT_FALSE(two[1].Checked);
    EXPECT_FALSE(two[2].Visible);
}

TEST(MenuRules, LearnAndViewEntriesAreEnabledByTheQueues)
{
    // A first number above zero enables Outstanding, a second New and a third Drill, and any of
    // the three enables Learn. Random learning needs more than one in the second place: 1 leaves
    // it off and 2 turns it on. Dismissed fits a fifth number greater than the second and fourth
    // together: 4 > 0 + 3 enables it, while 2 > 2 + 0 does not.
    const struct {
        TQueueSizes Sizes;
        bool Learn, Outstanding, New, Drill, RandomLearning, Dismissed;
    } cases[] = {
        {{0, 0, 0, 0, 1}, false, false, false, false, false, true},
        {{3, 0, 0, 3, 4}, true, true, false, false, false, true},
        {{0, 1, 0, 0, 2}, true, false, true, false, false, true},
        {{0, 2, 0, 0, 2}, true, false, true, false, true, false},
        {{0, 0, 1, 1, 1}, true, false, false, true, false, false},
    };
    for (const auto &c : cases) {
        const TLearnMenuState learn = LearnMenuState(c.Sizes);
        EXPECT_EQ(learn.Learn, c.Learn);
        EXPECT_EQ(learn.Outstanding, c.Outstanding);
        EXPECT_EQ(learn.New, c.New);
        EXPECT_EQ(learn.Drill, c.Drill);
        EXPECT_EQ(learn.RandomLearning, c.RandomLearning);
        const TViewMenuState view = ViewMenuState(c.Sizes);
        // The view menu's Pending and the learn menu's New depend on the same queue, so they share
        // a column.
        EXPECT_EQ(view.Pending, c.New);
        EXPECT_EQ(view.Memorized, c.Sizes.Memorized > 0);
        EXPECT_EQ(view.Dismissed, c.Dismissed);
    }
}

TEST(MenuRules, WebSearchesEncodeTheWholeText)
{
    // The wiki's address is given with its scheme and path, while the others are bare hosts to
    // which the scheme is added.
    TWebHosts hosts;
    hosts.HelpWiki = "https://help.example.org/wiki/";
    hosts.SearchEngine = "search.example.org";
    hosts.GroupSearch = "groups.example.org";
    hosts.MakerSite = "maker.example.org";
    hosts.UserWiki = "users.example.org";
    // The search page lies beside the wiki's "wiki/" folder, so that last part is replaced by
    // "index.php". A blank in the text becomes "+".
    EXPECT_EQ(WebSearchAddress(wsWiki, "a b", hosts),
              "https://help.example.org/index.php?title=Special%3ASearch&search=a+b&ns0=1&fulltext=Search");
    // "&" would end the search text; "+" would read as a blank.
    EXPECT_TRUE(WebSearchAddress(wsWiki, "C&A", hosts).contains("search=C%26A&ns0"));
    EXPECT_TRUE(WebSearchAddress(wsWiki, "C++", hosts).contains("search=C%2B%2B&ns0"));
    // Here the program's name comes before the text, and the text's own blank becomes "%20", not
    // "+".
    EXPECT_EQ(WebSearchAddress(wsWeb, "a b", hosts), "https://search.example.org/search?q=Quorvalen+a%20b");
    EXPECT_EQ(WebSearchAddress(wsGroups, "x", hosts),
              "https://groups.example.org/groups?hl=en&lr=&ie=UTF-8&edition=us&q=quorvalen+x");
    // The search is limited to the users' wiki, and the text is put in quotation marks (%22) to be
    // found as one phrase. "/" and ":" are encoded like the blank.
    EXPECT_EQ(WebSearchAddress(wsCompendium, "a/b:c d", hosts),
              "https://search.example.org/search?hl=en&lr=&as_qdr=all&q=+site%3Ausers.example.org %22a%2Fb%3Ac%20d%22");
    EXPECT_EQ(WebPageAddress(wpOnlineHelp, hosts), "https://help.example.org/wiki/Main_Page");
    EXPECT_EQ(WebPageAddress(wpSupport, hosts), "http://maker.example.org/help/support.htm");
    EXPECT_EQ(WebPageAddress(wpWebFAQ, hosts), "http://maker.example.org/help/faq/index.htm");
    // A FAQ host replaces both the maker's site and the page's path, so it may hold a path of its
    // own.
    hosts.FAQHost = "faq.example.org/answers";
    EXPECT_EQ(WebPageAddress(wpWebFAQ, hosts), "http://faq.example.org/answers");
}

} // namespace
