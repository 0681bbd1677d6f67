// What the element window's commands pick in the running program: the subset
// an element is added to through the subset chooser, the concept shown or
// made the default in the concept box, and the postpone dialog's browser scope
// while a browser is open.
#include "StartupFixture.h"

#include "contents/TargetChooser.h"
#include "contents/concepts/ConceptSelectBox.h"
#include "core/files/FileBrowser.h"
#include "database/CollectionSettings.h"
#include "database/learning/SubsetFiles.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/menu/MainMenu.h"
#include "memory/scheduling/PostponeDialog.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Each test starts the program on a collection of its own and exits it afterwards. Dialogs are
// answered through Messages: the answer is queued before the action that opens the dialog, because
// the checks right after the action already rely on its result.
class ElementWindowChoosers : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Choosers.kno")); }
    void TearDown() override { Exit(); }
    TElWind &W() { return *Main()->ElWindLogic(); }
    QWidget *Form() { return StartupWindows().ElWind.data(); }
    // Adds a titled topic under the parent, by default under element 1, and returns its element
    // number.
    int Add(const QString &title, int parent = 1)
    {
        const int e = Db()->AddNewElement(-1, parent, dmOnNode, etTopic);
        Db()->SetTitle(e, title);
        return e;
    }
    // Keeps the file's order, so the comparisons below also check that a new element goes to the
    // end.
    QList<int> Subset(const QString &file)
    {
        QList<int> list;
        for (int32_t e : ReadSubsetFile(file))
            list << e;
        return list;
    }
};

TEST_F(ElementWindowChoosers, AddToSubsetAddsTheElementToTheSubsetPickedInTheChooser)
{
    const int first = Add("First"), second = Add("Second");
    const QString file = Db()->GetSubsetPath() + "/reading.sub";
    // The subset starts with element 1 alone, so the first addition must report 2 elements.
    WriteSubsetFile(file, {1});
    QAction *add = Form()->findChild<QAction *>(QStringLiteral("MIAddToSubset"));
    ASSERT_NE(add, nullptr);

    // Nothing remembered yet: the subset is browsed for, and remembered.
    W().NewElement(first);
    // This first dialog is the file browser. The callback types the path, then the "OK" button
    // accepts it.
    Messages.Answer([&](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(file); }, "OK");
    add->trigger();
    EXPECT_EQ(Subset(file), QList<int>({1, first}));
    // The chooser's remembered list now holds just this file, which is what lets the next command
    // offer it instead of browsing.
    EXPECT_EQ(ReadChooserList(ctSubset), QStringList{file});
    EXPECT_TRUE(Messages.Last().startsWith("2 elements in the subset\r\nFile: " + file)) << Messages.Last().toStdString();

    // Now the chooser offers it.
    W().NewElement(second);
    QString caption;
    // The caption is taken while the dialog is open; it shows that the chooser came up this time
    // and not the file browser.
    Messages.Answer([&](QDialog *d) { caption = d->windowTitle(); }, "OK");
    add->trigger();
    EXPECT_EQ(caption, "Choose subset");
    EXPECT_EQ(Subset(file), QList<int>({1, first, second}));

    // Once in, it is not added again; a cancelled choice adds nothing.
    Messages.Answer("OK");
    // The second element is still shown and already in the file, so the count stays at 3: element
    // 1, first and second.
    add->trigger();
    EXPECT_TRUE(Messages.Last().startsWith("Element already included!\r\nElements: 3\r\n")) << Messages.Last().toStdString();
    W().NewElement(first);
    Messages.Answer("Cancel");
    add->trigger();
    EXPECT_EQ(Subset(file), QList<int>({1, first, second}));
}

TEST_F(ElementWindowChoosers, TheConceptBoxViewsAConceptsRootAndMakesAConceptTheDefault)
{
    const int rootElement = Add("Astronomy");
    const int inside = Add("Stars", rootElement);
    // The concept has a number of its own, apart from its root's element number: group is compared
    // with CurrentConceptNo, rootElement with the element shown.
    const int group = Db()->MakeConcept(rootElement, false);
    ASSERT_GT(group, 0);
    W().NewElement(1);
    auto *edit = Form()->findChild<QLineEdit *>(QStringLiteral("ConceptEdit"));
    ASSERT_NE(edit, nullptr);
    int viewed = 0;
    // The callback works both buttons while the box is open. Closing it with "Cancel" must undo
    // neither the element viewed nor the new default.
    Messages.Answer(
        [&](QDialog *d) {
            auto *box = qobject_cast<TConceptSelectBox *>(d);
            // A failed assertion leaves only this callback, not the test; viewed then stays 0 and
            // the check after the click fails too.
            ASSERT_NE(box, nullptr);
            // Part of the name in lower case is enough to find "Astronomy".
            QTest::keyClicks(box->Edit1, QStringLiteral("astro"));
            box->ViewBtn->click();
            // Read between the two clicks, since the root is also shown at the end and that later
            // check could not tell which button brought it up.
            viewed = W().TheElement();
            box->AnchorBtn->click();
        },
        "Cancel");
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(viewed, rootElement);
    EXPECT_EQ(CurrentConceptNo, group);
    int named = group;
    EXPECT_EQ(edit->text(), Db()->ConceptRegistry->GetName(named));
    // The chosen concept then shows its root.
    EXPECT_EQ(W().TheElement(), rootElement);
    EXPECT_NE(inside, rootElement);
}

// The same click is tried without and with a browser. Without one the choice falls back to all
// elements and a message says why; with one it stays and no such message comes.
TEST_F(ElementWindowChoosers, ThePostponeDialogsBrowserScopeNeedsAnOpenBrowser)
{
    Main()->SetLevel(levProfessional);
    QAction *postpone = Main()->TheMainMenu()->Item(QStringLiteral("MIPostponeAll"));
    struct Case {
        bool browserOpen;
        bool kept;
    };
    // The closed case must come first, because the browser opened in the second round stays open
    // until the end of the test.
    for (const Case &c : {Case{false, false}, Case{true, true}}) {
        if (c.browserOpen)
            Main()->OpenBrowser(btGeneral, NoBrowserParameters);
        bool browserChecked = false, allChecked = false;
        // The number of messages so far, so that the check below skips those of the earlier round.
        const int shown = Messages.Shown();
        Messages.Answer(
            [&](QDialog *d) {
                auto *browser = d->findChild<QRadioButton *>(QStringLiteral("ScopeBrowser"));
                ASSERT_NE(browser, nullptr);
                browser->click();
                // Both buttons are read right after the click, before "Cancel" closes the dialog;
                // by then a refused choice has already moved to ScopeAll.
                browserChecked = browser->isChecked();
                allChecked = d->findChild<QRadioButton *>(QStringLiteral("ScopeAll"))->isChecked();
            },
            "Cancel");
        // The dialog is opened and answered within this call, so the captured values are ready on
        // the next line.
        postpone->trigger();
        EXPECT_EQ(browserChecked, c.kept) << c.browserOpen;
        EXPECT_EQ(allChecked, !c.kept) << c.browserOpen;
        EXPECT_EQ(Messages.Texts.mid(shown).contains("No open browser in use"), !c.kept) << c.browserOpen;
    }
    Main()->CloseBrowsers();
}

} // namespace
