/*
 * Runs the choice and check windows as a user would and compares what comes back with what was
 * clicked or typed. A test first queues handlers in D.Script, then calls the question function;
 * while that call is waiting on its window, the next handler inspects or changes the window, and a
 * button named in the script is then clicked. Reported errors are collected in D.Messages instead
 * of the script, so a test can tell a refused call from an answered one. The remembered position
 * in ChoiceX and ChoiceY and the RTFFilterOptions string are global, so the fixture puts them back
 * around the tests.
 */
#include "core/dialogs/ChoiceDialogs.h"

#include "core/dialogs/InputDialogs.h"
#include "core/rtf/RtfFilter.h"
#include "core/WindowPlacement.h"
#include "platform/IniFile.h"
#include "support/ServiceDoubles.h"
#include "core/DialogScript.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Keys and Captions belong together by index: the third radio button shows "Zed" and answers "z".
const QStringList Keys = {"x", "y", "z"};
const QStringList Captions = {"Ex", "Why", "Zed"};

// Numbers start at 1, not 0. A number without a button gives null, which the code page test uses
// to find the end of the list.
QRadioButton *choice(QDialog *d, int n)
{
    return d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n));
}

QListWidget *list(QDialog *d)
{
    return Child<QListWidget>(d, "CheckListBox1");
}

// The result follows the rows from top to bottom, so its index is also the index of the option's
// letter and caption.
QList<bool> checks(QDialog *d)
{
    QList<bool> on;
    for (int i = 0; i < list(d)->count(); ++i)
        on << (list(d)->item(i)->checkState() == Qt::Checked);
    return on;
}

// No remembered position at the start of a test, and none left behind.
class ChoiceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { ChoiceX = ChoiceY = 0; }
    void TearDown() override
    {
        ChoiceX = ChoiceY = 0;
        // The filter chooser test overwrites this global. Restoring it here rather than at the end
        // of that test also covers a run that stops at a failed assertion.
        RTFFilterOptions = DefaultRTFFilterOptions;
    }
    TServiceDoubles S;
    // Declared after S, so it is constructed once the service doubles exist and is destroyed
    // before them.
    TDialogScript D;
};

// ---------------------------------------------------------------------------
// Choices.

TEST_F(ChoiceDialogsTest, ShowChoicesAnswersTheKeyOfTheChosenAlternative)
{
    // The old content must not survive: a call that forgot to write its answer would leave "stale"
    // and fail the comparison.
    QString result = "stale";
    QString message, group;
    bool firstSelected = false;
    // The handler copies what it sees into locals, because the window can no longer be examined
    // once ShowChoices has returned. Capturing by reference is fine here, as the locals outlive
    // the call that runs the handler.
    D.Script.Then(
        [&](QDialog *d) {
            message = Child<QLabel>(d, "MessageLabel")->text();
            group = Child<QGroupBox>(d, "RadioGroup1")->title();
            firstSelected = choice(d, 1)->isChecked();
            EXPECT_EQ(choice(d, 3)->text(), "Zed");
            // The global points to the window only while the question is open; the check for null
            // after the call is the other half of this rule.
            EXPECT_EQ(ChoicesDlg, d);
        },
        "OK");
    ShowChoices("Pick one", Keys, result, Captions);
    EXPECT_EQ(result, "x");
    EXPECT_TRUE(firstSelected);
    EXPECT_EQ(message, "Pick one");
    EXPECT_EQ(group, "Select one of the following:");
    EXPECT_EQ(D.Script.Titles(), QStringList({"Choices"}));
    EXPECT_EQ(ChoicesDlg, nullptr);

    D.Script.Then([](QDialog *d) { choice(d, 3)->setChecked(true); }, "OK");
    ShowChoices("Pick one", Keys, result, Captions);
    EXPECT_EQ(result, "z");

    // Space is OK for the selected alternative.
    D.Script.Then([](QDialog *d) {
        choice(d, 2)->setChecked(true);
        // No button is named for this step, so the key press itself has to accept the window and
        // end the call.
        Key(choice(d, 2), Qt::Key_Space);
    });
    ShowChoices("Pick one", Keys, result, Captions);
    EXPECT_EQ(result, "y");
}

TEST_F(ChoiceDialogsTest, CancelOrEscAnswersAnEmptyKey)
{
    QString result = "stale";
    // An alternative is selected before Cancel to show that the selection is dropped and not
    // returned.
    D.Script.Then([](QDialog *d) { choice(d, 2)->setChecked(true); }, "Cancel");
    ShowChoices("m", Keys, result, Captions);
    EXPECT_TRUE(result.isEmpty());

    result = "stale";
    D.Script.Then([](QDialog *d) { Key(d, Qt::Key_Escape); });
    ShowChoices("m", Keys, result, Captions);
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(ChoiceDialogsTest, WrongParametersAreReportedWithoutAWindow)
{
    QString result = "stale";
    // Three keys face two captions, so the lists cannot be paired by index. The result is emptied,
    // just as after Cancel.
    ShowChoices("m", {"a", "b", "c"}, result, {"A", "B"});
    EXPECT_TRUE(result.isEmpty());
    QStringList many;
    // The loop builds 256 lines, which is too many for a single question. ChooseFromList then
    // answers -1, the same value as for a cancelled window, so only the message tells the two
    // cases apart.
    for (int i = 0; i < 256; ++i)
        many << QString::number(i);
    EXPECT_EQ(ChooseFromList("m", many), -1);
    EXPECT_EQ(D.Messages.Texts, QStringList({"Wrong choices parameters", "Wrong choices parameters"}));
    EXPECT_EQ(D.Script.Shown(), 0);
}

TEST_F(ChoiceDialogsTest, ChooseFromListAnswersTheLineNumber)
{
    D.Script.Then([](QDialog *d) { choice(d, 2)->setChecked(true); }, "OK");
    // The answer is the number of the line counted from 1: the second button gives 2, not index 1.
    EXPECT_EQ(ChooseFromList("m", {"one", "two", "three"}), 2);
    D.Script.Click("Cancel");
    EXPECT_EQ(ChooseFromList("m", {"one", "two", "three"}), -1);
}

TEST_F(ChoiceDialogsTest, TheAcceleratorLetterOfACaptionPicksIt)
{
    // The answer is an index from 0, and the case of the letter does not matter: 'd' finds the D
    // marked in "&Detach" of the second caption, hence 1.
    EXPECT_EQ(ChoiceOfAccelerator('d', {"Restore: &Impose", "A && B: &Detach", "&Cancel"}), 1);
    // A doubled ampersand is a literal one and marks no letter. Only D is marked here, so B gives
    // -1 although it occurs in the text.
    EXPECT_EQ(ChoiceOfAccelerator('B', {"A && B: &Detach"}), -1);
    EXPECT_EQ(ChoiceOfAccelerator('x', {"&Impose", "&Detach"}), -1);

    QString mode;
    D.Script.Then([](QDialog *d) {
        // The key goes to the first button but must move the selection to the second, whose
        // caption owns the letter D. OK then answers "D".
        Key(choice(d, 1), Qt::Key_D);
        EXPECT_TRUE(choice(d, 2)->isChecked());
    }, "OK");
    ChooseTemplateDeleteMode(mode);
    EXPECT_EQ(mode, "D");

    QString message;
    D.Script.Then([&](QDialog *d) { message = Child<QLabel>(d, "MessageLabel")->text(); }, "OK");
    // mode still holds "D" from the question before. Accepting without a choice yields "I", so the
    // incoming value does not preselect anything.
    ChooseTemplateDeleteMode(mode);
    EXPECT_EQ(mode, "I");
    EXPECT_EQ(message, "How should the delete affect the elements?");
}

TEST_F(ChoiceDialogsTest, CopyPutsTheMessageAndTheCaptionsOnTheClipboard)
{
    QString result;
    D.Script.Then([](QDialog *d) { Child<QPushButton>(d, "CopyBtn")->click(); }, "Cancel");
    ShowChoices("Question", Keys, result, Captions);
    // The copy uses CR LF breaks whatever the platform, with an empty line after the message and a
    // break after the last caption too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Question\r\n\r\nEx\r\nWhy\r\nZed\r\n");
}

// ---------------------------------------------------------------------------
// Checks.

TEST_F(ChoiceDialogsTest, ChooseChecksAnswersTheLettersInTheCaseOfTheChecks)
{
    QString result;
    QList<bool> shown;
    D.Script.Then(
        [&](QDialog *d) {
            shown = checks(d);
            EXPECT_EQ(list(d)->currentRow(), 0);
            EXPECT_EQ(ChecksDlg, d);
            list(d)->item(0)->setCheckState(Qt::Checked);
        },
        "OK");
    // The letter string carries the starting state as well: upper case is checked. "aBc" therefore
    // opens with only Banana checked, and checking Apple turns it into "ABc".
    ChooseChecks("Which?", "aBc", {"Apple", "Banana", "Cherry"}, result);
    EXPECT_EQ(shown, QList<bool>({false, true, false}));
    EXPECT_EQ(result, "ABc");
    EXPECT_EQ(D.Script.Titles(), QStringList({"Select"}));
    EXPECT_EQ(ChecksDlg, nullptr);

    D.Script.Then([](QDialog *d) { list(d)->item(2)->setCheckState(Qt::Checked); }, "Cancel");
    ChooseChecks("Which?", "aBc", {"Apple", "Banana", "Cherry"}, result);
    // Cancel gives an empty string, not the letters passed in. A caller can so distinguish it from
    // OK with nothing checked, which would return the letters in lower case.
    EXPECT_TRUE(result.isEmpty());

    result = "stale";
    D.Script.Then([](QDialog *d) { Key(list(d), Qt::Key_Escape); });
    ChooseChecks("Which?", "aBc", {"Apple", "Banana", "Cherry"}, result);
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(ChoiceDialogsTest, AKeyLetterTogglesTheFirstOptionItBegins)
{
    // Case is ignored and the first match wins: both "Banana" and "blue" begin with b, and the
    // lower index 1 is returned.
    EXPECT_EQ(OptionOfKey('b', {"apple", "Banana", "blue"}), 1);
    EXPECT_EQ(OptionOfKey('q', {"apple", "Banana"}), -1);

    QString result;
    QList<bool> afterTwice;
    D.Script.Then(
        [&](QDialog *d) {
            // Starting from "aBcb", C checks Cherry, the first B clears Banana and the second B
            // checks it again. "blueberry" also begins with b but is never reached, so the end
            // state is "aBCb".
            Key(list(d), Qt::Key_C);
            Key(list(d), Qt::Key_B);
            Key(list(d), Qt::Key_B);
            afterTwice = checks(d);
        },
        "OK");
    ChooseChecks("Which?", "aBcb", {"Apple", "Banana", "Cherry", "blueberry"}, result);
    EXPECT_EQ(afterTwice, QList<bool>({false, true, true, false}));
    EXPECT_EQ(result, "aBCb");

    // With Ctrl held, A is not the letter of Apple: it checks the whole list and "abc" becomes
    // "ABC".
    D.Script.Then([](QDialog *d) { Key(list(d), Qt::Key_A, Qt::ControlModifier); }, "OK");
    ChooseChecks("Which?", "abc", {"Apple", "Banana", "Cherry"}, result);
    EXPECT_EQ(result, "ABC");
}

TEST_F(ChoiceDialogsTest, LettersThatDoNotMatchTheCaptionsAreReported)
{
    QString result = "stale";
    // Two letters for one caption cannot be paired. The offending letters are quoted in the
    // message, and the window is not opened.
    ChooseChecks("m", "ab", {"A"}, result);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(D.Messages.Texts, QStringList({"Wrong selection parameters:\r\nab"}));
    EXPECT_EQ(D.Script.Shown(), 0);
}

// ---------------------------------------------------------------------------
// The remembered position.

// (The main window keeps it in its settings over a restart.)
TEST_F(ChoiceDialogsTest, TheWindowsOpenWhereTheLastOneClosed)
{
    QString result;
    // Only the corner moves; the size is kept as the window chose it.
    D.Script.Then([](QDialog *d) { d->setGeometry(QRect(QPoint(123, 77), d->size())); }, "OK");
    ShowChoices("m", Keys, result, Captions);
    EXPECT_EQ(ChoiceX, 123);
    EXPECT_EQ(ChoiceY, 77);

    QPoint opened;
    D.Script.Then([&](QDialog *d) { opened = d->geometry().topLeft(); }, "OK");
    // A check window is opened after a choice window on purpose: both kinds share ChoiceX and
    // ChoiceY, so the corner left by one is used by the other.
    ChooseChecks("m", "a", {"A"}, result);
    EXPECT_EQ(opened, QPoint(123, 77));
}

TEST_F(ChoiceDialogsTest, CentredVariantsOpenCentredAndKeepTheRememberedPosition)
{
    // A position is planted first. The centred windows must neither open there nor replace it when
    // they close.
    ChoiceX = 123;
    ChoiceY = 77;
    QString result;
    QPoint centre;
    D.Script.Then([&](QDialog *d) { centre = d->frameGeometry().center(); }, "OK");
    ShowChoicesCentered("m", Keys, result, Captions);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centres are computed in whole pixels, so halving an odd width or height can shift them
    // slightly. A combined horizontal and vertical distance of up to 2 is accepted.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_EQ(result, "x");
    EXPECT_EQ(ChoiceX, 123);
    EXPECT_EQ(ChoiceY, 77);

    D.Script.Then([&](QDialog *d) { centre = d->frameGeometry().center(); }, "OK");
    ChooseChecksCentered("m", "a", {"A"}, result);
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_EQ(ChoiceX, 123);
}

// ---------------------------------------------------------------------------
// Ready-made questions.

TEST_F(ChoiceDialogsTest, ChooseCodePageTakesTheTableOrATypedNumber)
{
    int codePage = 1252;
    QStringList captions;
    D.Script.Then(
        [&](QDialog *d) {
            // The loop needs no count of its own: it ends at the first number for which choice()
            // finds no button.
            for (int n = 1; choice(d, n); ++n)
                captions << choice(d, n)->text();
            choice(d, 12)->setChecked(true); // K
        },
        "OK");
    EXPECT_TRUE(ChooseCodePage(codePage));
    EXPECT_EQ(codePage, 932);
    // This has to stop the test on failure, since the lines below index up to captions[16].
    ASSERT_EQ(captions.size(), 17);
    EXPECT_EQ(captions[0], "English (old Quorvalens)");
    EXPECT_EQ(captions[1], QString("1250 ") + QChar(0x2014) + " Central and East European Latin");
    EXPECT_EQ(captions[16], "Cancel");

    // Other: a number from 37 to 65001; above it the question repeats.
    QString prompt;
    // These steps are used up in order by a single ChooseCodePage call: button 16 opens the number
    // window, 70000 is above the range and brings it up again, and 65001, the upper limit itself,
    // is accepted.
    D.Script.Then([](QDialog *d) { choice(d, 16)->setChecked(true); }, "OK");
    D.Script.Then(
        [&](QDialog *d) {
            prompt = Child<QLabel>(d, "Label1")->text();
            Child<QPlainTextEdit>(d, "Memo1")->setPlainText("70000");
        },
        "OK");
    D.Script.Then([](QDialog *d) { Child<QPlainTextEdit>(d, "Memo1")->setPlainText("65001"); }, "OK");
    EXPECT_TRUE(ChooseCodePage(codePage));
    EXPECT_EQ(codePage, 65001);
    EXPECT_EQ(prompt, "\nProvide Code Page\n[range: 37..65001]\n");

    // The question can be declined in the number window, by the alternative captioned Cancel, or
    // by the Cancel button. In these cases the call returns false and codePage keeps 65001.
    D.Script.Then([](QDialog *d) { choice(d, 16)->setChecked(true); }, "OK");
    D.Script.Click("Cancel");
    EXPECT_FALSE(ChooseCodePage(codePage));
    D.Script.Then([](QDialog *d) { choice(d, 17)->setChecked(true); }, "OK");
    EXPECT_FALSE(ChooseCodePage(codePage));
    D.Script.Click("Cancel");
    EXPECT_FALSE(ChooseCodePage(codePage));
    EXPECT_EQ(codePage, 65001);
}

TEST_F(ChoiceDialogsTest, TheRtfFilterChooserListsTheOptionsInCaptionOrder)
{
    // The letters are deliberately not in caption order. Upper case means the option is on, so
    // everything but r and d starts checked.
    RTFFilterOptions = "TWBASHrd";
    QStringList captions;
    QList<bool> shown;
    QString prompt;
    D.Script.Then(
        [&](QDialog *d) {
            for (int i = 0; i < list(d)->count(); ++i)
                captions << list(d)->item(i)->text();
            shown = checks(d);
            prompt = Child<QLabel>(d, "MessageLabel")->text();
            list(d)->item(0)->setCheckState(Qt::Unchecked); // Tables off
            list(d)->item(6)->setCheckState(Qt::Checked);   // all angle brackets on
        },
        "OK");
    EXPECT_TRUE(ChooseRTFFilterOptions());
    EXPECT_EQ(prompt, "Select RTF codes to be filtered:");
    EXPECT_EQ(captions, QStringList({"Tables", "Bullets", "Tabs", "Multiple spaces", "White font", "Hyperlinks",
                                     "All angle brackets!", "Display size gain"}));
    EXPECT_EQ(shown, QList<bool>({true, true, true, true, true, true, false, false}));
    // The string is rebuilt in the order of the captions, not in the order it had: T is switched
    // off to t, r is switched on to R, and the rest keep their case.
    EXPECT_EQ(RTFFilterOptions, "tBASWHRd");
    // The new options take effect at once: with R on the angle bracket codes are removed, and with
    // t off the table code \cell stays.
    EXPECT_EQ(FilterRTF("<b>\\cell</b>"), "\\cell");

    D.Script.Click("Cancel");
    EXPECT_FALSE(ChooseRTFFilterOptions());
    EXPECT_EQ(RTFFilterOptions, "tBASWHRd");
}

TEST_F(ChoiceDialogsTest, BringDialogToFrontFindsTheOpenChoiceAndCheckWindows)
{
    // An open tool window competes for attention. The count of 0 at the end shows that the dialog
    // was found first and the tool window was not touched.
    S.MainWindow.ToolWindowOpen = true;
    bool brought = false;
    QString result;
    D.Script.Then([&](QDialog *) { brought = BringDialogToFront(); }, "OK");
    ShowChoices("m", Keys, result, Captions);
    // Combining with the earlier value keeps a failure of the choice window from being hidden by a
    // success of the check window.
    D.Script.Then([&](QDialog *) { brought = brought && BringDialogToFront(); }, "OK");
    ChooseChecks("m", "a", {"A"}, result);
    EXPECT_TRUE(brought);
    EXPECT_EQ(S.MainWindow.ToolWindowsBrought, 0);
}

} // namespace
