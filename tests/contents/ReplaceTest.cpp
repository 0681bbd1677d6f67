// Search and replace: the string search with find options, replace all over
// a registry, and the replace dialog's questions and browser hand-over.
#include "contents/search/ReplaceDlg.h"
#include "contents/search/TextSearch.h"
#include "components/ComponentData.h"
#include "contents/BrowserWindow.h"
#include "database/CollectionFixture.h"
#include "database/elements/ElementSets.h"
#include "database/learning/SubsetFiles.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "support/Screenshots.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Exercises replacing from three sides: a run over the whole text registry, the dialog's button
// and a replace over the elements of a browser. The terms travel through the global SearchOptions,
// so SetUp starts from InitSearch and TearDown puts the defaults back. Each test works on a
// collection of its own, queues the answers before the call that asks the questions, and then
// reads the registry, the messages or the subset files to see what was changed.
class ReplaceTest : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        InitSearch();
    }
    void TearDown() override
    {
        // The dialog is not modal and may still be open when a test ends, so it is closed before
        // the options it fills are reset.
        CloseReplaceDialog();
        SearchOptions = TSearchOptions();
    }
    // A topic whose one text component shows member.
    int Element(int member)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        TComponentData data(Db.get());
        data.SetParentElement(e);
        // Component 1 must exist before a registry member can be set on it, and Save comes last so
        // that the element gets the finished component.
        EXPECT_TRUE(data.CreateNewComponent(1, ctText));
        data.SetTextItem(1, member);
        data.Save(e);
        return e;
    }
    QString Text(int member)
    {
        // The text is looked up by member number, so a check through here also shows that the
        // member kept its number when its text changed.
        int p = member;
        return Db->TextRegistry->GetName(p);
    }
};

} // namespace

TEST(FindTextInString, PositionsByOptions)
{
    struct Case {
        QString search, text;
        TFindOptions options;
        int position;
    };
    // A hit is the zero-based index in UTF-16 units plus 2, and 0 means none: "b" in "abcb" is 3
    // with frDown and 5 without, where the last match counts. The emoji takes two units, so the
    // name after it and a space starts at index 3 and gives 5. A Chinese character before "ab"
    // counts as part of the word. "ß" matches "ẞ" but not "SS".
    const Case cases[] = {
        {"a", "abc", 0, 2},
        {"b", "abcb", frDown, 3},
        {"b", "abcb", 0, 5},
        {"B", "abc", 0, 3},
        {"B", "abc", frMatchCase, 0},
        {"b", "abc", frMatchCase | frDown, 3},
        {"cat", "concat cat", frWholeWord | frDown, 9},
        {"cat", "cat concat", frWholeWord, 2},
        {"cat", "cats", frWholeWord | frDown, 0},
        {"cat", "cat.", frWholeWord, 2},
        {"ab", "\u4e00ab", frWholeWord, 0},
        {"\u00e9", "CAF\u00c9", 0, 5},
        {"stra\u00dfe", "STRASSE", 0, 0},
        {"straße", "STRAẞE", 0, 2},
        {"σωκράτης", "😀 ΣΩΚΡΆΤΗΣ", frDown, 5},
        {"σωκράτης", "Σωκράτης", frMatchCase, 0},
        {"москва", "В МОСКВА.", frWholeWord, 4},
        {"istanbul", "İSTANBUL", 0, 2},
        {"x", "", 0, 0},
        {"", "abc", frDown, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindTextInString(c.search, c.text, c.options), c.position) << (c.search + QStringLiteral(" in ") + c.text).toStdString();
}

TEST_F(ReplaceTest, ReplaceAllChangesOnlyTheMembersHoldingTheText)
{
    struct Case {
        QString search, replace;
        QStringList holding;
        QStringList changed;
        QString message;
    };
    // The count in the message is of members, not of places: "needle and needle" has two matches,
    // yet the three members give 3. Replacing "q" with "qq" shows that new text is not searched
    // again, as "qaq" ends as "qqaqq".
    const Case cases[] = {
        {"needle", "pin", {"a needle", "needle and needle", "the NEEDLE"}, {"a pin", "pin and pin", "the pin"},
         "3 substitutions done"},
        {"q", "qq", {"qaq"}, {"qqaqq"}, "1 substitution done"},
        {"absent", "x", {}, {}, "Text not found\r\n\"absent\""},
    };
    QList<int> others;
    for (int i = 0; i < 1000; ++i)
        others << Db->TextRegistry->AddMember(QStringLiteral("filler text %1").arg(i));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        QList<int> members;
        for (const QString &t : c.holding)
            members << Db->TextRegistry->AddMember(t);
        SearchOptions.RegType = rtText;
        SearchOptions.SearchStr = c.search;
        SearchOptions.ReplaceStr = c.replace;
        // The answer must be queued before the run, which asks its question while it is working.
        Messages.Answer(QStringLiteral("Yes"));
        EXPECT_TRUE(RunSearchReplace());
        // Each run leaves two messages, the question and then the result, so the question is the
        // last but one.
        EXPECT_TRUE(Messages.Texts.at(Messages.Shown() - 2).startsWith(
            QStringLiteral("Replace texts in the entire text registry?\r\nFind: \"") + c.search));
        EXPECT_EQ(Messages.Last(), c.message);
        for (int i = 0; i < members.size(); ++i)
            EXPECT_EQ(Text(members[i]), c.changed[i]);
    }
    // The 1000 fillers hold none of the search strings; the first and the last of them stand for
    // the members a run must leave alone.
    EXPECT_EQ(Text(others.first()), QStringLiteral("filler text 0"));
    EXPECT_EQ(Text(others.last()), QStringLiteral("filler text 999"));
}

TEST_F(ReplaceTest, DialogAsksAndRefusesWithoutBrowser)
{
    const int member = Db->TextRegistry->AddMember(QStringLiteral("old words"));
    struct Case {
        int regType;
        TSearchMode mode;
        QStringList answers;
        QStringList messages;
    };
    const QString browserQuestion = QStringLiteral("Do you want to replace all texts in the browser?");
    // Yes leads on to the refusal because no browser is open, while No and Cancel end after the
    // question.
    const Case cases[] = {
        {rtText, SearchReplaceBrowser, {"Yes"}, {browserQuestion, "Cannot replace while the browser is closed"}},
        {rtText, SearchReplaceBrowser, {"No"}, {browserQuestion}},
        {rtImage, SearchReplaceAll, {"Cancel"},
         {QStringLiteral("Are you sure you want to modify the ") + RegistryTypeName(rtImage) +
          QStringLiteral(" registry?")}},
    };
    for (const Case &c : cases) {
        ShowReplaceDialog(c.regType, c.mode);
        ASSERT_NE(ReplaceDialog(), nullptr);
        KeepScreenshot(ReplaceDialog(), QStringLiteral("ReplaceDialog"));
        ReplaceDialog()->findChild<QLineEdit *>(QStringLiteral("FindEdit"))->setText(QStringLiteral("old"));
        ReplaceDialog()->findChild<QLineEdit *>(QStringLiteral("ReplaceEdit"))->setText(QStringLiteral("new"));
        for (const QString &a : c.answers)
            Messages.Answer(a);
        // Messages pile up over the cases, so only those after this count belong to the click.
        const int before = Messages.Shown();
        ReplaceDialog()->findChild<QPushButton *>(QStringLiteral("ReplaceAllBtn"))->click();
        EXPECT_EQ(Messages.Texts.mid(before), c.messages);
        // The dialog's fields reach the global options whatever the answer was, as these checks
        // hold for Yes, No and Cancel alike.
        EXPECT_EQ(SearchOptions.SearchStr, QStringLiteral("old"));
        EXPECT_EQ(SecondHighlightText, QStringLiteral("new"));
        EXPECT_TRUE(SearchOptions.CaseSensitive);
    }
    EXPECT_EQ(Text(member), QStringLiteral("old words"));
}

TEST_F(ReplaceTest, BrowserReplaceTreatsEachMemberOnce)
{
    const int shared = Db->TextRegistry->AddMember(QStringLiteral("old shared"));
    const int own = Db->TextRegistry->AddMember(QStringLiteral("my OLD own"));
    const int other = Db->TextRegistry->AddMember(QStringLiteral("unrelated"));
    // Two elements share one member, so the browser holds four elements but only three texts.
    const int a = Element(shared), b = Element(shared), c = Element(own), d = Element(other);
    TBrowserWindow browser(nullptr);
    browser.Items = std::make_unique<TItems>(btGeneral);
    for (int e : {a, b, c, d})
        browser.Items->Items.Add(e, Unique);
    SearchOptions.SearchStr = QStringLiteral("old");
    SearchOptions.ReplaceStr = QStringLiteral("new");
    BrowserSearchAndReplace(browser);
    EXPECT_EQ(Text(shared), QStringLiteral("new shared"));
    EXPECT_EQ(Text(own), QStringLiteral("my new own"));
    EXPECT_EQ(Text(other), QStringLiteral("unrelated"));
    const std::vector<int32_t> changed = ReadSubsetFile(Db->GetSubsetPath() + QStringLiteral("/BrowserSearchAndReplace.sub"));
    // The texts alone could not show a second pass, since "new shared" no longer holds "old". The
    // subset does: b is absent because its member had been replaced by the time b was reached, so
    // only a and c count as changed.
    EXPECT_EQ(changed, (std::vector<int32_t>{a, c}));
    // The registry subset lists the changed members, here shared and own.
    EXPECT_EQ(ReadSubsetFile(Db->TextRegistry->GetSubsetFileName(1)).size(), 2u);
}
