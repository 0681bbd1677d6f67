// The find dialog: the term rules that turn its controls into search
// options, the web query and address, and the dialog's modes, details,
// definitions and hiding.
#include "contents/search/FindDlg.h"
#include "contents/search/TextSearch.h"
#include "core/dialogs/InputDialogs.h"
#include "database/CollectionFixture.h"
#include "platform/IniFile.h"
#include "platform/widgets/KeyDispatcher.h"
#include "support/Screenshots.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

namespace {

// Each test gets a fresh collection and a search set up on it. The search options, highlight texts
// and dialog are reached through globals, so whatever a test leaves there would be seen by the
// next one unless the fixture cleared it.
class FindDialogTest : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        InitSearch();
        // Cleared by hand because each new search moves the previous highlight text into the
        // second one. HighlightTextsFollowTheTerms expects an empty second text after its first
        // search.
        HighlightText.clear();
        SecondHighlightText.clear();
    }
    void TearDown() override
    {
        // The dialog goes first, then the options it was working on are put back to their
        // defaults. A test may have closed the dialog already; CloseFindDialog then just returns
        // false.
        CloseFindDialog();
        SearchOptions = TSearchOptions();
    }
    // Finds a control by its object name and type. The dialog must exist, so call ShowFindDialog
    // first. A wrong name or type gives a null pointer, which the callers dereference without a
    // check.
    template <typename T> static T *Control(const char *name)
    {
        return FindDialog()->findChild<T *>(QLatin1String(name));
    }
};

} // namespace

TEST_F(FindDialogTest, TermRulesFillTheSearchOptions)
{
    struct Case {
        TFindTerms terms;
        QString searchStr;
        QByteArray pattern;
        QStringList must, may, mustNot;
        int infoMessages;
        QString query;
    };
    // Row by row: a must list takes the search text in front and leaves it as the sole may term; a
    // may list beside a must list is dropped with one message; "b" is excluded and the repeated
    // "a" counts once; with no text the first may line "x" becomes the search string, and CRLF and
    // blank lines add no terms; matching case keeps the letters as typed; the last two rows show
    // that upper-casing covers accented and Greek letters, a final sigma included, and that the
    // pattern holds UTF-8 bytes.
    const Case cases[] = {
        {{"a", "b", "", "", false, false}, "a", "A", {"A", "B"}, {"A"}, {}, 0, "A B OR A"},
        {{"a", "b", "c", "", false, false}, "a", "A", {"A", "B"}, {"A"}, {}, 1, "A B OR A"},
        {{"a", "", "b\na", "b", false, false}, "a", "A", {}, {"A"}, {"B"}, 0, "A -B"},
        {{"", "", "x\r\ny\n\n", "", false, false}, "x", "X", {}, {"X", "Y"}, {}, 0, "X OR Y"},
        {{"a", "b", "", "d", true, true}, "a", "a", {"a", "b"}, {"a"}, {"d"}, 0, "a b OR a -d"},
        {{"caf\u00e9", "", "", "", false, false}, "caf\u00e9", "CAF\xc3\x89", {}, {"CAF\u00c9"}, {}, 0, "CAF\u00c9"},
        {{"σοφός", "", "", "über", false, false}, "σοφός", "ΣΟΦΌΣ", {}, {"ΣΟΦΌΣ"}, {"ÜBER"}, 0, "ΣΟΦΌΣ -ÜBER"},
    };
    for (const Case &c : cases) {
        // The message counter runs on through the rows, so the difference from this value gives
        // the messages of one row.
        const int before = Messages.Shown();
        CollectSearchTerms(c.terms);
        SCOPED_TRACE((c.terms.Text + u'|' + c.terms.MustFindText + u'|' + c.terms.MayFindText).toStdString());
        EXPECT_EQ(SearchOptions.SearchStr, c.searchStr);
        EXPECT_EQ(SearchOptions.SearchStrInternal, c.pattern);
        EXPECT_EQ(SearchOptions.CaseSensitive, c.terms.MatchCase);
        EXPECT_EQ(SearchOptions.MatchWords, c.terms.MatchWords);
        EXPECT_EQ(QStringList(SearchOptions.MustFind), c.must);
        EXPECT_EQ(QStringList(SearchOptions.MayFind), c.may);
        EXPECT_EQ(QStringList(SearchOptions.MustNotFind), c.mustNot);
        EXPECT_EQ(Messages.Shown() - before, c.infoMessages);
        // The query is built from the options just collected: must terms joined by spaces, then
        // the may terms after OR, then each excluded term with a minus. Must {a, b}, may {a} and
        // must-not {d} give "a b OR a -d".
        EXPECT_EQ(WebSearchQuery(), c.query);
    }
    EXPECT_TRUE(Messages.Showed(QStringLiteral("\"May find\" entries are meaningless if \"Must find\" is non-empty")));
}

// The second highlight text has two sources. With one term it is the previous search's text, so
// "first" moves there when "second" is searched. With a further may term it is that term, so
// "OTHER" wins over "second". The main text keeps the case as typed, while the second comes from
// the upper-cased terms.
TEST_F(FindDialogTest, HighlightTextsFollowTheTerms)
{
    CollectSearchTerms({"first", "", "", "", false, false});
    EXPECT_EQ(HighlightText, QStringLiteral("first"));
    EXPECT_EQ(SecondHighlightText, QString());
    CollectSearchTerms({"second", "", "", "", false, false});
    EXPECT_EQ(HighlightText, QStringLiteral("second"));
    EXPECT_EQ(SecondHighlightText, QStringLiteral("first"));
    CollectSearchTerms({"third", "", "other", "", false, false});
    EXPECT_EQ(HighlightText, QStringLiteral("third"));
    EXPECT_EQ(SecondHighlightText, QStringLiteral("OTHER"));
}

TEST_F(FindDialogTest, WebAddressKeepsTheQueryInsideItsValue)
{
    // The second query would break up if it were pasted in raw: "&q=y" would become another item
    // and "#frag" a fragment. The third needs its non-ASCII letters and its bare percent sign
    // encoded to come back unchanged.
    for (const QString &query : {QStringLiteral("a b OR a -d"), QStringLiteral("x&q=y#frag /../evil?z=1"),
                                QStringLiteral("\u017c\u00f3\u0142w 100%")}) {
        const QUrl url = FindDialogWebAddress(query);
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.host(), QStringLiteral("www.google.com"));
        EXPECT_EQ(url.path(), QStringLiteral("/search"));
        EXPECT_TRUE(url.fragment().isEmpty());
        const QUrlQuery items(url);
        // A single item proves that the ampersand stayed inside the value. Comparing the fully
        // decoded value then shows that nothing was lost or encoded twice.
        EXPECT_EQ(items.queryItems().size(), 1);
        EXPECT_EQ(items.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
    }
}

TEST_F(FindDialogTest, ModesSetDetailsAndEveryShowingClearsTheSwitches)
{
    SearchOptions.SearchStr = QStringLiteral("kept");
    struct Case {
        TSearchMode mode;
        bool details;
    };
    // Modes with and without details alternate, so the Details button has to appear and disappear
    // again between showings instead of keeping its first state.
    for (const Case &c : {Case{FindAllElements, true}, Case{SearchRegistryChoose, false}, Case{SearchBrowser, true},
                          Case{SearchAllRegistryTexts, false}, Case{SearchContentBranch, true}}) {
        ShowFindDialog(c.mode, rtText, 2);
        ASSERT_NE(FindDialog(), nullptr);
        EXPECT_EQ(SearchOptions.Mode, c.mode);
        EXPECT_EQ(SearchOptions.RegSubset, 2);
        EXPECT_EQ(SearchOptions.DetailsEnabled, c.details);
        EXPECT_EQ(Control<QPushButton>("Details")->isVisibleTo(FindDialog()), c.details);
        EXPECT_FALSE(Control<QCheckBox>("MatchingCase")->isChecked());
        EXPECT_FALSE(Control<QCheckBox>("MatchingWords")->isChecked());
        EXPECT_EQ(Control<QLineEdit>("FindText")->text(), QStringLiteral("kept"));
        // Both switches are left ticked on purpose: the checks at the top of the next pass then
        // prove that showing the dialog clears them. The search text, in contrast, has to survive
        // each showing.
        Control<QCheckBox>("MatchingCase")->setChecked(true);
        Control<QCheckBox>("MatchingWords")->setChecked(true);
    }
    // The result tells whether there was a dialog to close, so the second call returns false.
    EXPECT_TRUE(CloseFindDialog());
    EXPECT_FALSE(CloseFindDialog());
}

TEST_F(FindDialogTest, DetailsSaveAndRestoreDefinitions)
{
    // The dialog fills its text field from this string. Emptying it makes the "apple" expected
    // there later come from the may list alone.
    SearchOptions.SearchStr.clear();
    SettingsInForce.ShowDetails = false;
    ShowFindDialog(FindAllElements, rtText, 0);
    auto *details = Control<QPushButton>("Details");
    auto *must = Control<QPlainTextEdit>("MustFindList");
    EXPECT_FALSE(must->isVisibleTo(FindDialog()));
    details->click();
    EXPECT_TRUE(must->isVisibleTo(FindDialog()));
    EXPECT_TRUE(SettingsInForce.ShowDetails);
    EXPECT_EQ(details->text(), QStringLiteral("<< &Details"));

    // Save with nothing typed proposes "Noname"; the terms go under it.
    Control<QPlainTextEdit>("MayFindList")->setPlainText(QStringLiteral("apple\npear"));
    Control<QPlainTextEdit>("MustNotFindList")->setPlainText(QStringLiteral("worm"));
    QString proposed;
    // The answer has to be queued before Save is clicked, because the input dialog opens during
    // the click. The callback reads the proposed name before OK is pressed; its cast holds only if
    // the dialog opened is a TInputDlg.
    Messages.Answer([&](QDialog *d) { proposed = static_cast<TInputDlg *>(d)->Memo1->toPlainText(); }, "OK");
    KeepScreenshot(FindDialog(), QStringLiteral("FindDialog"));
    Control<QPushButton>("Save")->click();
    EXPECT_EQ(proposed, QStringLiteral("Noname"));
    EXPECT_EQ(SettingsInForce.LastDefinition, QStringLiteral("Noname"));
    // Opened after the save so that it reads the finished file. Each definition is a section whose
    // terms have keys numbered from 1, so "pear", the second may line, is under "May find 2",
    // upper-cased because case is not being matched.
    const TIniFile ini(CollectionFolder() + QStringLiteral("/search.ini"));
    EXPECT_EQ(ini.ReadString("Noname", "May find 2", QString()), QStringLiteral("PEAR"));
    EXPECT_EQ(ini.ReadString("Noname", "Must not find 1", QString()), QStringLiteral("WORM"));
    EXPECT_EQ(Control<QComboBox>("SearchDefinitions")->findText(QStringLiteral("Noname")), 0);

    // Hiding the lists empties them; choosing the definition brings it back.
    details->click();
    EXPECT_FALSE(SettingsInForce.ShowDetails);
    EXPECT_TRUE(Control<QPlainTextEdit>("MayFindList")->toPlainText().isEmpty());
    // Called directly with the name, as a choice in the combo box would pass it. The definition
    // has list terms, so the lists must come back although ShowDetails was just switched off.
    FindDialog()->SearchDefinitionsChange(QStringLiteral("Noname"));
    EXPECT_TRUE(must->isVisibleTo(FindDialog()));
    // The text field shows the first may term as it was typed, while the lists show the
    // upper-cased terms that were stored.
    EXPECT_EQ(Control<QLineEdit>("FindText")->text(), QStringLiteral("apple"));
    EXPECT_EQ(Control<QPlainTextEdit>("MayFindList")->toPlainText(), QStringLiteral("APPLE\nPEAR"));
    EXPECT_EQ(Control<QPlainTextEdit>("MustNotFindList")->toPlainText(), QStringLiteral("WORM"));
}

TEST_F(FindDialogTest, FindSavesTheLastSearchAndHidesTheDialog)
{
    ShowFindDialog(FindAllElements, rtText, 0);
    Control<QLineEdit>("FindText")->setText(QStringLiteral("absent"));
    // The new collection has no element with this text, so the search ends with the message
    // checked below. The definition must be saved and the dialog hidden even when nothing is
    // found.
    Control<QPushButton>("FindNextBtn")->click();
    EXPECT_FALSE(FindDialog()->isVisible());
    QStringList names;
    ReadSearchDefinitionNames(names);
    EXPECT_TRUE(names.contains(QStringLiteral("Last search")));
    EXPECT_EQ(SearchOptions.SearchStrInternal, QByteArray("ABSENT"));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("No elements containing text \"absent\" found")));
}

// The terms typed in the dialog's lists reach the search through Find next:
// a line typed twice or already given as the search text counts once, and a
// must-not-find line leaves the may-find terms.
TEST_F(FindDialogTest, FindNextTakesEachTypedTermOnceAndDropsTheExcludedOnes)
{
    struct Case {
        const char *text, *must, *may, *mustNot;
        QStringList mustFind, mayFind, mustNotFind;
    };
    // In the first row "apple" is both the text and a must line, so it is listed once, in front.
    // In the second, taking kiwi and lime out of the may lines leaves FIG. In the third, "fig" is
    // excluded too, yet it stays among the may terms because it is the search text: exclusion
    // removes typed may lines, not the text.
    const Case cases[] = {
        {"apple", "pear\napple\npear\n\nplum", "", "", {"APPLE", "PEAR", "PLUM"}, {"APPLE"}, {}},
        {"", "", "fig\nkiwi\nfig\nlime", "kiwi\nlime\nkiwi", {}, {"FIG"}, {"KIWI", "LIME"}},
        {"fig", "", "kiwi\nfig", "fig\nnut", {}, {"FIG", "KIWI"}, {"FIG", "NUT"}},
    };
    // With this set, the lists are open as soon as the dialog is shown, which the assertion in the
    // loop relies on.
    SettingsInForce.ShowDetails = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + std::string("|") + c.must + "|" + c.may + "|" + c.mustNot);
        // Find next hides the dialog, so each row shows it again and then overwrites the text and
        // the three lists, leaving no terms from the row before.
        ShowFindDialog(FindAllElements, rtText, 0);
        ASSERT_TRUE(Control<QPlainTextEdit>("MustFindList")->isVisibleTo(FindDialog()));
        Control<QLineEdit>("FindText")->setText(QString::fromUtf8(c.text));
        Control<QPlainTextEdit>("MustFindList")->setPlainText(QString::fromUtf8(c.must));
        Control<QPlainTextEdit>("MayFindList")->setPlainText(QString::fromUtf8(c.may));
        Control<QPlainTextEdit>("MustNotFindList")->setPlainText(QString::fromUtf8(c.mustNot));
        Control<QPushButton>("FindNextBtn")->click();
        EXPECT_EQ(QStringList(SearchOptions.MustFind), c.mustFind);
        EXPECT_EQ(QStringList(SearchOptions.MayFind), c.mayFind);
        EXPECT_EQ(QStringList(SearchOptions.MustNotFind), c.mustNotFind);
    }
}

// The pop-up menu of the dialog, entry by entry: caption, key, whether it is
// shown, and what the entry and its key do.
TEST_F(FindDialogTest, ThePopupEntriesAndTheirKeysDoTheirWork)
{
    SearchOptions.SearchStr = QStringLiteral("word");
    // Gives "Restore last" a stored definition to load.
    SaveSearchDefinition(QStringLiteral("Last search"));
    ShowFindDialog(FindAllElements, rtText, 0);
    TMyFindDlg *dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    // Focus and key clicks work only in the active window. Without this wait
    // QApplication::focusWidget() could still be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // The lists must be open for the AND, OR and NOT entries to put the focus in them. Clicking
    // unconditionally would close them if the settings had already opened them.
    if (!Control<QPlainTextEdit>("MustFindList")->isVisibleTo(dialog))
        Control<QPushButton>("Details")->click();
    // Builds a condition to be polled later. It captures only the pointer to the name, which is
    // fine for the string literals used here.
    const auto focusIs = [](const char *name) {
        return [name] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String(name); };
    };
    const auto caseChecked = [] { return Control<QCheckBox>("MatchingCase")->isChecked(); };
    struct Entry {
        const char *name, *caption, *key;
        bool visible;
        std::function<bool()> done;
    };
    // The order matters: the loop pairs each row with the dialog's action at the same index. The
    // last two entries are hidden from the menu but must still work when triggered and by their
    // keys.
    const Entry entries[] = {
        {"MIRestoreLast", "&Restore last", "Ctrl+R", true, focusIs("FindNextBtn")},
        {"MIChooseDefinition", "&Choose definition", "Ctrl+S", true,
         [] { return Control<QComboBox>("SearchDefinitions")->view()->isVisible(); }},
        {"Edittext1", "Edit find te&xt", "Alt+X", true, focusIs("FindText")},
        {"EditANDtext1", "Edit AND text", "Alt+A", true, focusIs("MustFindList")},
        {"EditORtext1", "Edit OR text", "Alt+O", true, focusIs("MayFindList")},
        {"EditNOTtext1", "Edit NOT text", "Alt+N", true, focusIs("MustNotFindList")},
        {"Close1", "Close", "Esc", true, [dialog] { return !dialog->isVisible(); }},
        {"InvEitFindtext1", "Inv: Edit Find text", "Alt+T", false, focusIs("FindText")},
        {"InvChangeMatchcase1", "Inv: Change Match case", "Alt+C", false, caseChecked},
    };
    const QList<QAction *> actions = dialog->actions();
    ASSERT_EQ(actions.size(), std::size(entries));
    for (int i = 0; i < actions.size(); ++i) {
        const Entry &e = entries[i];
        QAction *a = actions[i];
        EXPECT_EQ(a->objectName(), QLatin1String(e.name));
        EXPECT_EQ(MenuCaption(a), QLatin1String(e.caption)) << e.name;
        EXPECT_EQ(MenuKey(a), QKeySequence(QLatin1String(e.key))) << e.name;
        EXPECT_EQ(a->isVisible(), e.visible) << e.name;
        // The entry, then its key, each from a start where it has work to do.
        for (const bool byKey : {false, true}) {
            // The Close entry hides the dialog in both of its passes, so it is shown again before
            // the next one. The pointer taken at the start stays in use, so the test relies on the
            // same object surviving a close.
            if (!dialog->isVisible()) {
                ShowFindDialog(FindAllElements, rtText, 0);
                dialog->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            }
            // Unticks the box that Alt+C has to tick and puts the focus on a control that no row
            // names as its target, so no focus or tick condition already holds before the entry
            // runs.
            Control<QCheckBox>("MatchingCase")->setChecked(false);
            Control<QCheckBox>("MatchingWords")->setFocus();
            if (byKey) {
                const QKeyCombination key = QKeySequence(QLatin1String(e.key))[0];
                QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            } else {
                a->trigger();
            }
            // Polls instead of checking once, since focus changes and pop-ups may need the event
            // loop to run.
            EXPECT_TRUE(QTest::qWaitFor(e.done)) << e.name << (byKey ? " by its key" : "");
            // Choosing a definition leaves the combo box list open. It would take the keys and
            // focus of the next pass.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->hide();
        }
    }
}
