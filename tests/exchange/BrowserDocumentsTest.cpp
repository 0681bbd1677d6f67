/*
 * Checks the steps that turn pages open in a browser into import records: typing an address,
 * cleaning a title, comparing two addresses and looking up duplicates. The first tests run tables
 * of literal cases through functions that need no collection. The duplicate search is tried with a
 * recording lookup and then with a real text registry. The last test sends fake documents through
 * CollectBrowserDocuments into the global TIEs, where a record loses its browser once the document
 * is gone.
 */
#include "exchange/web/BrowserDocuments.h"

#include "exchange/FakeBrowserDocument.h"
#include "registries/Registry.h"
#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The host counts as much as the path: /wiki/Cat is itWiki on en.wikipedia.org but itAll on
// example.org. On the Wikipedia host, edit and Special: pages fall back to itAll, while ?title=Dog
// still names an article.
TEST(BrowserDocuments, AddressesAreTypedBySource)
{
    const struct {
        const char *Address;
        TImportableType Type;
    } cases[] = {
        {"https://www.youtube.com/watch?v=abc123", itYT},
        {"https://example.org/pics/cat.jpg", itPictures},
        {"https://en.wikipedia.org/wiki/Cat", itWiki},
        {"https://en.wikipedia.org/w/index.php?title=Cat&action=edit", itAll},
        {"https://en.wikipedia.org/wiki/Special:Random", itAll},
        {"https://en.wikipedia.org/?title=Dog", itWiki},
        {"https://help.quorvalen.org/wiki/Main_Page", itQVHelp},
        {"https://wiki.quorvalen.org/Topic", itQVCompendium},
        {"https://articles.quorvalen.org/memory.htm", itQVArticles},
        {"https://compendium.quorvalen.org/x", itQVCompendium},
        {"https://example.org/wiki/Cat", itAll},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassifyURL(c.Address), c.Type) << c.Address;
}

TEST(BrowserDocuments, TitlesBecomeDisplayNames)
{
    // An image result is named after what follows the last slash, so a/tiger.png gives tiger.png.
    // If the address ends in a slash nothing follows, and the whole address is kept.
    const struct {
        const char *Title;
        TImportableType Type;
        const char *Name;
    } cases[] = {
        {"Cat - Wikipedia, the free encyclopedia", itWiki, "Wiki - Cat"},
        {"Cat%20food", itAll, "Cat food"},
        {"Google Image Result for http://pics.org/a/tiger.png", itPictures, "Image: tiger.png"},
        {"Google Image Result for http://pics.org/a/", itPictures, "Image: http://pics.org/a/"},
        {"Plain", itAll, "Plain"},
    };
    for (const auto &c : cases) {
        QString name = c.Title;
        CorrectImportName(name, c.Type);
        EXPECT_EQ(name, c.Name) << c.Title;
    }
}

TEST(BrowserDocuments, AddressesCompareAsTheSamePageALikelyMatchOrDifferent)
{
    // Result 2 is the same page, 1 a likely match, 0 different pages. Scheme, www, host case and
    // fragment do not count. On x.org an address that begins the other gives 1, so id=12 against
    // id=1 is likely, while id=1 against id=2 is different.
    const struct {
        const char *A, *B;
        int Result;
    } cases[] = {
        {"http://Example.org/page", "http://example.org/page", 2},
        {"http://example.org/page", "https://www.example.org/page", 2},
        {"http://example.org/page#part2", "http://example.org/page", 2},
        {"https://en.wikipedia.org/wiki/Cat", "https://en.wikipedia.org/wiki/Cats", 0},
        {"https://www.youtube.com/watch?v=abc&t=10", "https://www.youtube.com/watch?v=abc", 2},
        {"http://x.org/p?id=1&a=2", "http://x.org/p?id=1&b=3", 1},
        {"http://x.org/dir/page", "http://x.org/dir", 1},
        {"http://x.org/a", "http://y.org/b", 0},
        {"http://x.org/p?id=1", "http://x.org/p?id=2", 0},
        {"http://x.org/p?id=12", "http://x.org/p?id=1", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompareURLs(c.A, c.B), c.Result) << c.A << " | " << c.B;
}

TEST(BrowserDocuments, DuplicatesAreLookedUpInSixFormsUntilTheSamePageIsFound)
{
    QStringList asked;
    // The lookup gives answer on the call with zero-based index answerAt and 0 on the others, so
    // -1 matches no call. Each call writes ten times its one-based number to member, which shows
    // whose result the search kept.
    auto recording = [&](int answerAt, int answer) {
        return [&asked, answerAt, answer](const QString &form, int &member) {
            asked << form;
            member = asked.size() * 10;
            return asked.size() - 1 == answerAt ? answer : 0;
        };
    };
    int member = -1;
    EXPECT_EQ(FindDuplicateURL("https://www.example.org/a", member, recording(-1, 0)), 0);
    EXPECT_EQ(asked, QStringList({"example.org/a", "http://example.org/a", "https://example.org/a",
                                  "www.example.org/a", "http://www.example.org/a", "https://www.example.org/a"}));
    // The lookups wrote 10 to 60 here, so a search without a match has to reset member.
    EXPECT_EQ(member, 0);

    asked.clear();
    // Index 3 is the fourth form; a 2 there ends the search with member 40.
    EXPECT_EQ(FindDuplicateURL("http://example.org/a", member, recording(3, 2)), 2);
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(member, 40);

    // A likely match is kept while the later forms are tried.
    asked.clear();
    EXPECT_EQ(FindDuplicateURL("example.org/a", member, recording(1, 1)), 1);
    EXPECT_EQ(asked.size(), 6);
    // The second call's 20 has to survive the 30 to 60 written by the later calls.
    EXPECT_EQ(member, 20);
}

TEST(BrowserDocuments, TheTextRegistryHoldsTheAddressesOfImportedPages)
{
    TServiceDoubles doubles;
    TRegistry registry(rtText, "text");
    // The users differ so that GetFirstUser can tell which member was found.
    registry.AddMemberWithUser("http://example.org/page", 3);
    registry.AddMemberWithUser("http://shop.org/item?id=7&ref=mail", 4);
    registry.AddMemberWithUser("zebra", 5);
    int member = 0;
    const TURLLookup lookup = [&](const QString &form, int &found) {
        return FindURLInRegistry(registry, form, found);
    };
    EXPECT_EQ(FindDuplicateURL("https://www.example.org/page", member, lookup), 2);
    EXPECT_EQ(registry.GetFirstUser(member), 3);
    EXPECT_EQ(FindDuplicateURL("http://shop.org/item?id=7&ref=web", member, lookup), 1);
    EXPECT_EQ(registry.GetFirstUser(member), 4);
    EXPECT_EQ(FindDuplicateURL("http://elsewhere.org/", member, lookup), 0);
    EXPECT_EQ(member, 0);
}

TEST(BrowserDocuments, OpenDocumentsAreCollectedWithTypesAndNames)
{
    TServiceDoubles doubles;
    auto blank = std::make_unique<TFakeBrowserDocument>("about:blank", "");
    auto wiki = std::make_unique<TFakeBrowserDocument>("https://en.wikipedia.org/wiki/Memory",
                                                       "Memory - Wikipedia");
    auto page = std::make_unique<TFakeBrowserDocument>(
        "http://example.org/a%20b", "A title that runs on well beyond forty characters in all");
    TFakeBrowserSource source({blank.get(), wiki.get(), page.get()});
    ASSERT_TRUE(CollectBrowserDocuments());
    // Three documents give two records because about:blank is left out.
    ASSERT_EQ(TIEs.size(), 2);
    EXPECT_EQ(TIEs[0].TheType, itWiki);
    EXPECT_EQ(TIEs[0].Name, "Wiki - Memory (https://en.wikipedia.org/wiki/Memory)");
    EXPECT_EQ(TIEs[0].Title, "Memory - Wikipedia");
    // The title is cut at a word and marked with dots, and %20 is shown as a space.
    EXPECT_EQ(TIEs[1].Name, "A title that runs on well beyond ... (http://example.org/a b)");
    EXPECT_EQ(CountBrowserDocuments(itWiki), 1);
    EXPECT_EQ(CountBrowserDocuments(itAll), 2);
    EXPECT_TRUE(MatchesSourceFilter(TIEs[0].TheType, 2));
    EXPECT_FALSE(MatchesSourceFilter(TIEs[1].TheType, 2));
    // A document that goes leaves its record without a browser.
    wiki.reset();
    EXPECT_TRUE(TIEs[0].WB.isNull());
    // TIEs is global and would carry these records into later tests.
    TIEs.clear();
}

} // namespace
