// The Search menu of the started program over answers in other scripts than
// Latin: Find elements through its dialog, with "Match case" off and on, and
// Search and replace in the shown element.
#include "StartupFixture.h"
#include "support/TestPrinters.h"

#include "components/ComponentData.h"
#include "contents/search/FindDlg.h"
#include "contents/search/ReplaceDlg.h"
#include "contents/search/TextSearch.h"
#include "core/Services.h"
#include "database/elements/ElementEnums.h"
#include "database/learning/SubsetFiles.h"
#include "mainwindow/menu/MainMenu.h"
#include "registries/Registry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Runs two commands of the Search menu in the started program, over German, Greek and Russian
// texts. Each test adds items to a new collection, triggers the menu entry, fills in the dialog's
// fields by object name and clicks its button. Find is judged by the subset file it writes or the
// message it shows, replace by the texts stored in the collection afterwards. The program has to
// be started first and is closed after each test.
class SearchCommands : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Scripts.kno"));
        ASSERT_TRUE(Db() && Db()->Opened());
    }
    // Runs even when the start failed in SetUp, so there may be no main window to close.
    void TearDown() override
    {
        if (Main())
            Exit();
    }

    // Triggering the entry takes the same path as a user's choice from the menu.
    QAction *Entry(const char *name) const
    {
        QAction *action = Main()->TheMainMenu()->Item(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // A new item under the root with its question and answer.
    int Item(const QString &question, const QString &answer) const
    {
        return GiveTexts(Db()->AddNewElement(-1, 1, dmOnNode, etItem), {question, answer});
    }
    // The texts of the element's components.
    QStringList Texts(int element) const
    {
        // Loads the element afresh from the collection, so the result shows what was stored and
        // not just what the window displays. An element that cannot be loaded gives an empty list.
        TComponentData data(Db());
        QStringList texts;
        if (data.Load(element))
            for (int n = 1; n <= data.DComponentNo(); ++n) {
                // Components count from 1. Each holds the number of a member of the text registry,
                // and the text is that member's name.
                int p = data.GetTextItem(n);
                texts << Db()->TextRegistry->GetName(p);
            }
        return texts;
    }
};

TEST_F(SearchCommands, FindElementsMatchesLettersBeyondAsciiInAnyCaseUnlessTheCaseMustMatch)
{
    const int german = Item(QStringLiteral("Zu viel?"), QStringLiteral("Übermaß"));
    const int greek = Item(QStringLiteral("Lehrer Platons?"), QStringLiteral("Σωκράτης"));
    const int russian = Item(QStringLiteral("Hauptstadt?"), QStringLiteral("МОСКВА"));
    // The capital ẞ has to match ß, and the last Σ of the capital Greek word has to match the
    // final ς of the answer, though the plain small form of Σ is σ. With the case matched,
    // "σωκράτης" finds nothing because the answer starts with a capital.
    struct Case {
        QString Typed;
        bool MatchCase;
        QList<int> Found;
    } cases[] = {
        {QStringLiteral("übermaß"), false, {german}},
        {QStringLiteral("ÜBERMAẞ"), false, {german}},
        {QStringLiteral("σωκράτης"), false, {greek}},
        {QStringLiteral("ΣΩΚΡΆΤΗΣ"), false, {greek}},
        {QStringLiteral("москва"), false, {russian}},
        {QStringLiteral("übermaß"), true, {}},
        {QStringLiteral("σωκράτης"), true, {}},
        {QStringLiteral("Σωκράτης"), true, {greek}},
    };
    const QString searched = GetSearchSubsetFileName(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString() + (c.MatchCase ? " (match case)" : ""));
        Entry("MIFindElements")->trigger();
        TMyFindDlg *dialog = FindDialog();
        ASSERT_TRUE(dialog && dialog->isVisible());
        dialog->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText(c.Typed);
        dialog->findChild<QCheckBox *>(QStringLiteral("MatchingCase"))->setChecked(c.MatchCase);
        // Counted after the dialog has opened and before the click, so the difference is the
        // number of boxes shown by the search itself.
        const int shown = Messages.Shown();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("FindNextBtn")), Qt::LeftButton);
        QCoreApplication::processEvents();
        if (c.Found.isEmpty()) {
            EXPECT_EQ(Messages.Shown(), shown + 1);
            // The message quotes the text as typed, not a form folded for the comparison.
            EXPECT_EQ(Messages.Last(),
                      QStringLiteral("No elements containing text \"") + c.Typed + QStringLiteral("\" found"));
        } else {
            QList<int> found;
            // The found elements are read from the search's subset file, and the exact list is
            // compared, so an extra hit fails too.
            for (int32_t e : ReadSubsetFile(searched))
                found << e;
            EXPECT_EQ(found, c.Found);
            EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
        }
    }
}

TEST_F(SearchCommands, ReplaceInTheShownElementReplacesExactlyTheTextFoundInAnyCase)
{
    // The emoji takes two UTF-16 units, so positions counted in whole characters would be one off
    // for everything after it, and the replacement would cut into the neighbouring text.
    const int element = Item(QStringLiteral("😀 ΣΩΚΡΆΤΗΣ und Übermaß?"),
                             QStringLiteral("Ein ÜBERMAẞ an Σωκράτης, 😀 übermaß."));
    // The replace command works on the element being shown, so it is brought up first.
    Services().ElementWindow().NewElement(element);
    const auto replace = [this](const QString &find, const QString &by) {
        Entry("MIFindAndReplace")->trigger();
        TMyReplaceDlg *dialog = ReplaceDialog();
        ASSERT_TRUE(dialog && dialog->isVisible());
        dialog->findChild<QLineEdit *>(QStringLiteral("FindEdit"))->setText(find);
        dialog->findChild<QLineEdit *>(QStringLiteral("ReplaceEdit"))->setText(by);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ReplaceBtn")), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // One click covers the whole element: the hit in the question and both in the answer, each in
    // its own spelling of the case.
    replace(QStringLiteral("übermaß"), QStringLiteral("Maß"));
    EXPECT_EQ(Texts(element), (QStringList{QStringLiteral("😀 ΣΩΚΡΆΤΗΣ und Maß?"),
                                           QStringLiteral("Ein Maß an Σωκράτης, 😀 Maß.")}));
    // Starts from the texts left by the first replacement, in which "Maß" is four letters shorter
    // than what it replaced, so the positions have to be found anew.
    replace(QStringLiteral("σωκράτης"), QStringLiteral("Platon"));
    EXPECT_EQ(Texts(element), (QStringList{QStringLiteral("😀 Platon und Maß?"),
                                           QStringLiteral("Ein Maß an Platon, 😀 Maß.")}));
}
