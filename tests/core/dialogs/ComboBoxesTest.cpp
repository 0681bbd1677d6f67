/*
 * Checks how an editable combo box turns typed text into one of its items and passes the item's
 * number on to the part of the program its role names. Text reaches the box by three routes:
 * setEditText, which lets the connected handlers react; type(), which keeps them quiet; and real
 * key and mouse events. The outcome is read from the box's text and tag, from the calls recorded
 * by Hooks, from the elements recorded by Elements and from the collection double in S. Hooks and
 * the element window are installed globally, so the fixture swaps them in and puts the old ones
 * back.
 */
#include "core/dialogs/ComboBoxes.h"

#include "support/ServiceDoubles.h"
#include "support/TestPrinters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QLineEdit>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Turns hook calls into short texts in a single list, so that one comparison checks which hooks
// ran, with what argument and in what order.
class TRecordingHooks : public TComboHooks {
public:
    QStringList Calls;
    // The value OldTemplate answers. A test sets it to make a selected template count as unchanged
    // or as new.
    int Old = 0;
    void UpdateTemplateForCategory(int conceptNo) override { Calls << QStringLiteral("concept %1").arg(conceptNo); }
    void SetNewTemplate(int templateNo) override { Calls << QStringLiteral("new template %1").arg(templateNo); }
    int OldTemplate() const override { return Old; }
    void ApplyTemplate(int templateNo) override { Calls << QStringLiteral("apply template %1").arg(templateNo); }
    void SetMailCategory(int category) override { Calls << QStringLiteral("category %1").arg(category); }
    void PlanNewSelection(QComboBox *box) override { Calls << QStringLiteral("plan ") + box->currentText(); }
    void LoadTasks(int tasklist) override { Calls << QStringLiteral("tasks %1").arg(tasklist); }
};

class TShownElements : public TRecordingElementWindow {
public:
    QList<int> Shown;
    void NewElement(int element) override { Shown << element; }
};

class ComboBoxesTest : public ::testing::Test {
protected:
    ComboBoxesTest()
    {
        // Both setters hand back what was installed before. The pointers are kept so that the
        // destructor can undo the change.
        FOldHooks = SetComboHooks(&Hooks);
        FOldElement = Services().SetElementWindow(&Elements);
        window.resize(300, 200);
        box = new QComboBox(&window);
        next = new QLineEdit(&window);
        ConnectComboBox(box);
        // The second argument is the number stored with the item. It is this number, not the row,
        // that appears later in the tag and in the recorded calls.
        box->addItem(QStringLiteral("Abc"), 11);
        box->addItem(QStringLiteral("xab"), 22);
        box->addItem(QStringLiteral("Work"), 33);
    }
    ~ComboBoxesTest() override
    {
        // Hooks and Elements are members and die with the fixture, so the global pointers to them
        // must be replaced while this body runs, before the members are destroyed.
        Services().SetElementWindow(FOldElement);
        SetComboHooks(FOldHooks);
    }
    // Changes the text without the box's own signals, as the state just before a key or a focus
    // change is handled. Without the blocker an exact item text would be applied right here and
    // hide what the tested call does.
    void type(const QString &text)
    {
        const QSignalBlocker block(box);
        box->setEditText(text);
    }
    // ComboKeyPress changes the key through its reference: 0 means it was used up, the original
    // value means the box should process it.
    int press(Qt::Key key)
    {
        int k = key;
        ComboKeyPress(box, k);
        return k;
    }

    TServiceDoubles S;
    TRecordingHooks Hooks;
    TShownElements Elements;
    // The parent of box and next. It deletes them, so the fixture does not.
    QWidget window;
    QComboBox *box = nullptr;
    QLineEdit *next = nullptr;

private:
    TComboHooks *FOldHooks;
    TElementWindowServices *FOldElement;
};

TEST_F(ComboBoxesTest, FindComboItemPrefersExactThenPrefixThenFirst)
{
    box->addItem(QStringLiteral("Übung"), 44);
    box->addItem(QStringLiteral("Σωκράτης"), 55);
    // Without prefix search, the text must equal an item including its case: "abc" gives false, -1
    // and an untouched text. With it, case is ignored and the first item that begins so is taken,
    // so "ab" becomes "Abc" and not "xab". If nothing fits, as with "zzz" or an empty text, the
    // first item is taken and the call still reports success.
    const struct {
        const char *text;
        bool prefix;
        bool found;
        int value;
        const char *after;
    } cases[] = {
        {"xab", false, true, 22, "xab"},  {"ab", false, false, -1, "ab"},  {"ab", true, true, 11, "Abc"},
        {"WO", true, true, 33, "Work"},   {"zzz", true, true, 11, "Abc"},  {"abc", false, false, -1, "abc"},
        {"", true, true, 11, "Abc"},
        // letters beyond ASCII in any case
        {"üB", true, true, 44, "Übung"},  {"σωκ", true, true, 55, "Σωκράτης"}, {"ΣΩΚΡΆ", true, true, 55, "Σωκράτης"},
        {"σωκρα", true, true, 11, "Abc"},
    };
    // Case folding covers accented letters but does not drop the accent: "ΣΩΚΡΆ" finds "Σωκράτης",
    // while "σωκρα" with a plain alpha matches nothing and ends at the first item.
    for (const auto &c : cases) {
        type(QString::fromUtf8(c.text));
        // Starts at 0 so that the -1 of a failed search must come from the call.
        int value = 0;
        EXPECT_EQ(FindComboItem(box, c.prefix, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.after)) << c.text;
    }
    EXPECT_FALSE(ComboGuard);
}

TEST_F(ComboBoxesTest, EnterAcceptsTheBestMatchAndGoesToTheNextTask)
{
    SetComboRole(box, crTaskManagerTask, next);
    S.Collection.TasklistNames = {{11, QStringLiteral("Abc")}, {22, QStringLiteral("xab")}};
    // Tasklist 11 has element 501 as its next task. The text "ab" completes to "Abc", number 11,
    // and that number leads through the current tasklist and the load hook to the element shown.
    S.Collection.NextTasks = {{11, 501}};

    type(QStringLiteral("ab"));
    EXPECT_EQ(press(Qt::Key_Return), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("Abc"));
    EXPECT_EQ(ComboTag(box), 11);
    EXPECT_EQ(S.Collection.CurrentTasklist, 11);
    EXPECT_EQ(Hooks.Calls, QStringList({"tasks 11"}));
    EXPECT_EQ(Elements.Shown, QList<int>({501}));

    // A text that matches nothing takes the first item; Esc does the same.
    type(QStringLiteral("qqq"));
    EXPECT_EQ(press(Qt::Key_Escape), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("Abc"));
    // Other keys are left to the box.
    EXPECT_EQ(press(Qt::Key_A), int(Qt::Key_A));
    EXPECT_FALSE(ComboGuard);
}

TEST_F(ComboBoxesTest, TypingAnItemExactlyAppliesItWithoutGoingOn)
{
    SetComboRole(box, crTaskManagerTask, next);
    S.Collection.TasklistNames = {{22, QStringLiteral("xab")}};
    S.Collection.NextTasks = {{22, 7}};
    box->setEditText(QStringLiteral("xa")); // no item yet: nothing happens
    EXPECT_EQ(S.Collection.CurrentTasklist, 0);
    // The text now equals an item, so the change signal alone applies it: tag and tasklist are
    // set, but the tasks are not loaded and no element is shown, because the user may still be
    // typing.
    box->setEditText(QStringLiteral("xab"));
    EXPECT_EQ(S.Collection.CurrentTasklist, 22);
    EXPECT_EQ(ComboTag(box), 22);
    EXPECT_TRUE(Elements.Shown.isEmpty());
    EXPECT_TRUE(Hooks.Calls.isEmpty());

    // The Alt form goes on to the next task.
    ComboAutoCompleteAlt(box);
    EXPECT_EQ(Elements.Shown, QList<int>({7}));
}

TEST_F(ComboBoxesTest, TextSetUnderTheGuardTriggersNothing)
{
    SetComboRole(box, crMailCategory);
    {
        // The outer scope must still be in force after the inner one ends, so a scope has to
        // restore the state it found and not simply clear the flag.
        TComboGuardScope outer;
        {
            TComboGuardScope inner;
            box->setEditText(QStringLiteral("Work"));
        }
        EXPECT_TRUE(ComboGuard); // nested use leaves it set
        // "Abc" is an item and would be applied as category 11 if the guard had been lifted too
        // early.
        box->setEditText(QStringLiteral("Abc"));
    }
    EXPECT_FALSE(ComboGuard);
    EXPECT_TRUE(Hooks.Calls.isEmpty());
    // The counterpart without a guard: the same kind of call now reaches the hook, so the silence
    // above was due to the guard.
    box->setEditText(QStringLiteral("Work"));
    EXPECT_EQ(Hooks.Calls, QStringList({"category 33"}));
}

TEST_F(ComboBoxesTest, LeavingWithATextThatIsNoItemRestoresTheLastApplied)
{
    SetComboRole(box, crPlan, next);
    // Applies item 22 through the signal, which gives the box a last applied value to go back to.
    // The calls it causes are cleared so that only the later ones are compared.
    box->setEditText(QStringLiteral("xab"));
    ASSERT_EQ(ComboTag(box), 22);
    Hooks.Calls.clear();

    type(QStringLiteral("nonsense"));
    // Tab is used up. The tag 22 leads back to "xab", and the restored item is applied again,
    // hence the plan call.
    EXPECT_EQ(press(Qt::Key_Tab), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("xab"));
    EXPECT_EQ(ComboTag(box), 22);
    EXPECT_EQ(Hooks.Calls, QStringList({"plan xab"}));

    // A text that is an item stays as it is.
    Hooks.Calls.clear();
    type(QStringLiteral("Work"));
    ComboExit(box);
    // The tag is still 22, because type() kept "Work" from being applied. Leaving checks only that
    // the text is an item; it neither restores the old one nor applies the new one.
    EXPECT_EQ(box->currentText(), QStringLiteral("Work"));
    EXPECT_TRUE(Hooks.Calls.isEmpty());
}

TEST_F(ComboBoxesTest, EachRoleAppliesToItsWindow)
{
    SetComboRole(box, crParamConcept);
    ApplyComboSelection(box, 5, false);
    SetComboRole(box, crParamTemplate);
    Hooks.Old = 8;
    // SetNewTemplate is told in both calls, but ApplyTemplate only when the number differs from
    // OldTemplate: 8 equals Old and stops there, 9 goes on.
    ApplyComboSelection(box, 8, true); // the same template: nothing to apply
    ApplyComboSelection(box, 9, true);
    SetComboRole(box, crParamTask);
    ApplyComboSelection(box, 4, true);
    EXPECT_EQ(Hooks.Calls,
              QStringList({"concept 5", "new template 8", "new template 9", "apply template 9"}));
    // The task role calls no hook here, yet the number is still recorded in the tag.
    EXPECT_EQ(ComboTag(box), 4);
    EXPECT_EQ(ComboRole(box), crParamTask);
}

TEST_F(ComboBoxesTest, TheDropDownFitsTheScreenWithAtLeastFiveRows)
{
    window.show();
    window.move(0, 0);
    FitComboDropDown(box);
    // Only the lower limit is checked, as the exact number depends on the screen the test runs on.
    EXPECT_GE(box->maxVisibleItems(), 5);
}

// A click on a connected box with many entries opens its list with as many
// rows as fit between the box and the bottom of the work area, and at least
// five where only a few would fit.
TEST_F(ComboBoxesTest, AClickedBoxShowsAsManyRowsAsFitBelowIt)
{
    // Enough entries that the space on the screen, and not the length of the list, decides the
    // number of rows.
    for (int i = 0; i < 200; ++i)
        box->addItem(QStringLiteral("Entry %1").arg(i), 100 + i);
    box->setGeometry(10, 10, 200, box->sizeHint().height());
    const QRect area = window.screen()->availableGeometry();
    const int rowHeight = box->view()->sizeHintForRow(0);
    // The row height is a divisor below, so the test must stop here if it is 0.
    ASSERT_GT(rowHeight, 0);
    const struct {
        const char *where;
        int top; // of the window
        bool least;
    } cases[] = {{"at the top", area.top(), false}, {"near the bottom", area.bottom() - 40, true}};
    for (const auto &c : cases) {
        window.move(area.left(), c.top);
        window.show();
        // The global position of the box is only dependable once the window is really on the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.where;
        // The starting value is reset in each round and must differ from the expected one,
        // otherwise a click that changed nothing would pass.
        box->setMaxVisibleItems(10);
        const int below = area.bottom() - box->mapToGlobal(QPoint(0, box->height())).y();
        const int fitting = c.least ? 5 : below / rowHeight;
        ASSERT_NE(fitting, 10) << c.where;
        // Confirms that the screen suits the case: fewer than five rows fit only in the position
        // near the bottom.
        EXPECT_EQ(c.least, below / rowHeight < 5) << c.where;
        // The arrow at the box's right end.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
        EXPECT_TRUE(box->view()->isVisible()) << c.where;
        EXPECT_EQ(box->maxVisibleItems(), fitting) << c.where;
        box->hidePopup();
        window.hide();
    }
}

TEST_F(ComboBoxesTest, KeysTypedIntoAConnectedBoxAreHandled)
{
    SetComboRole(box, crMailCategory, next);
    window.show();
    // Applies 33 first, so that the later tag of 11 must come from the typed keys.
    box->setEditText(QStringLiteral("Work"));
    Hooks.Calls.clear();
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("b")); // no item begins so: the first one
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("Abc"));
    EXPECT_EQ(ComboTag(box), 11);
    EXPECT_EQ(Hooks.Calls.last(), QStringLiteral("category 11"));

    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("qq"));
    // Tab, unlike Return, does not search for a match: "qq" is dropped and the text of the last
    // applied item, number 11, returns.
    QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(box->currentText(), QStringLiteral("Abc"));
    EXPECT_EQ(ComboTag(box), 11);
}

} // namespace
