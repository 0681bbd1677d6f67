/*
 * Exercises the windows that ask for a text, a number or a range, together with the functions that
 * read such answers. Handlers and answers are queued in D.Script before the call, and a function
 * that asks again takes the next one from the queue, so the number of queued steps must match the
 * number of windows expected. Questions and error messages go through D.Messages, which supplies
 * prepared answers and keeps the texts. Throughout, the caller's variable is the main thing
 * watched: it changes on acceptance and keeps its value otherwise.
 */
#include "core/dialogs/InputDialogs.h"

#include "core/WindowPlacement.h"
#include "platform/IniFile.h"
#include "support/ServiceDoubles.h"
#include "core/DialogScript.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QPlainTextEdit *memo(QDialog *d)
{
    return Child<QPlainTextEdit>(d, "Memo1");
}

// The next input window gets this answer typed in and OK clicked.
void answer(TDialogScript &D, const QString &typed)
{
    // typed is captured by value, because the handler runs only when a window opens, long after
    // this function has returned.
    D.Script.Then([typed](QDialog *d) { memo(d)->setPlainText(typed); }, "OK");
}

class InputDialogsTest : public ::testing::Test {
protected:
    TServiceDoubles S;
    TDialogScript D;
};

// ---------------------------------------------------------------------------
// Texts.

TEST_F(InputDialogsTest, OneLineModeShowsLineBreaksAsThePlaceholderAndGivesThemBack)
{
    QString text = "first\r\nsecond";
    QString shown, prompt;
    D.Script.Then(
        [&](QDialog *d) {
            shown = memo(d)->toPlainText();
            prompt = Child<QLabel>(d, "Label1")->text();
            // With everything selected, the first key typed replaces the old text.
            EXPECT_EQ(memo(d)->textCursor().selectedText(), shown); // all selected
            EXPECT_EQ(InputDlg, d);
        },
        "OK");
    EXPECT_TRUE(InputTextDefault("Title", "Your text", text));
    // The window holds one line, so the CR LF pair is shown as the single character U+00A9.
    // Accepting it unchanged must give the pair back.
    EXPECT_EQ(shown, QString("first") + QChar(0x00A9) + "second");
    EXPECT_EQ(prompt, "\nYour text\n");
    EXPECT_EQ(D.Script.Titles(), QStringList({"Title"}));
    EXPECT_EQ(text, "first\r\nsecond");
    EXPECT_EQ(InputDlg, nullptr);
}

TEST_F(InputDialogsTest, OnlyAcceptingChangesTheText)
{
    QString text = "old";
    D.Script.Then([](QDialog *d) { memo(d)->setPlainText("typed"); }, "Cancel");
    EXPECT_FALSE(InputTextDefault("c", "p", text));
    EXPECT_EQ(text, "old");

    D.Script.Then([](QDialog *d) {
        memo(d)->setPlainText("typed");
        Key(memo(d), Qt::Key_Escape);
    });
    EXPECT_FALSE(InputTextDefault("c", "p", text));
    EXPECT_EQ(text, "old");

    D.Script.Then([](QDialog *d) {
        // The placeholder can also be typed: on acceptance it becomes a CR LF pair like one that
        // came from the caller. Enter accepts here, since this mode has no use for a line break.
        memo(d)->setPlainText("a" + QString(QChar(0x00A9)) + "b");
        Key(memo(d), Qt::Key_Return);
    });
    EXPECT_TRUE(InputTextDefault("c", "p", text));
    EXPECT_EQ(text, "a\r\nb");
}

TEST_F(InputDialogsTest, InTheMultiLineModeEnterStartsALineAndCtrlOrAltEnterAccept)
{
    // Both modifiers go through the same steps, with a fresh text for each.
    for (Qt::KeyboardModifier accept : {Qt::ControlModifier, Qt::AltModifier}) {
        QString text = "one";
        D.Script.Then([accept](QDialog *d) {
            // The caret has to be moved first: this mode opens with it at the start and nothing
            // selected, so the new line would otherwise come before "one".
            memo(d)->moveCursor(QTextCursor::End);
            Key(memo(d), Qt::Key_Return);
            // Still visible means that plain Enter was taken as a line break and did not accept
            // the window.
            EXPECT_TRUE(d->isVisible());
            QTest::keyClicks(memo(d), "two");
            Key(memo(d), Qt::Key_Return, accept);
        });
        EXPECT_TRUE(InputTextDefault2("c", "p", text));
        EXPECT_EQ(text, "one\r\ntwo");
    }
}

TEST_F(InputDialogsTest, ClosingAChangedMultiLineTextAsksWhetherToSaveIt)
{
    QString text = "one";
    // The answer must be prepared before the window is closed, because the question appears during
    // the close.
    D.Messages.Answer("Yes");
    D.Script.Then([](QDialog *d) {
        // The key lands before the existing text, which gives "xone".
        QTest::keyClicks(memo(d), "x");
        d->close();
    });
    // Answering Yes makes closing count as acceptance: the call returns true and the text is taken
    // over.
    EXPECT_TRUE(InputMemoText("c", "p", text));
    EXPECT_EQ(text, "xone");
    EXPECT_EQ(D.Messages.Texts, QStringList({"Save changes?"}));

    D.Messages.Answer("No");
    D.Script.Then([](QDialog *d) { QTest::keyClicks(memo(d), "y"); }, "Cancel");
    // Answering No discards the "y" and returns false, even though the window was changed.
    EXPECT_FALSE(InputTextDefault2("c", "p", text));
    EXPECT_EQ(text, "xone");

    // Cancel keeps the window open; OK then takes the text.
    D.Messages.Answer("Cancel");
    D.Script.Then(
        [](QDialog *d) {
            QTest::keyClicks(memo(d), "z");
            Key(memo(d), Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible());
        },
        "OK");
    EXPECT_TRUE(InputTextDefault2("c", "p", text));
    EXPECT_EQ(text, "zxone");
    // Still three questions in all: OK after the refused close takes the text without asking.
    EXPECT_EQ(D.Messages.Shown(), 3);

    // Unchanged: no question.
    D.Script.Click("Cancel");
    EXPECT_FALSE(InputTextDefault2("c", "p", text));
    EXPECT_EQ(D.Messages.Shown(), 3);
}

TEST_F(InputDialogsTest, TheMultiLineWindowKeepsItsPlacement)
{
    TMemIniFile collection(S.ProgramDir() + "/collection.ini");
    S.Collection.Settings = &collection;
    S.OpenCollection();
    QString text;
    D.Script.Then([](QDialog *d) { d->setGeometry(40, 50, 420, 330); }, "Cancel");
    // The window is cancelled, yet its placement is stored: bounds are kept independently of the
    // text.
    InputTextDefault2("c", "p", text);
    EXPECT_EQ(S.MainWindow.DefaultBounds, QStringList({"Text Input"})); // nothing stored yet
    // The first four numbers are left, top, width and height, as given to setGeometry above.
    EXPECT_EQ(collection.ReadString("Window", "Text Input", ""), "[40,50,420,330,0]");

    QRect restored;
    D.Script.Then([&](QDialog *d) { restored = d->geometry(); }, "Cancel");
    InputTextDefault2("c", "p", text);
    EXPECT_EQ(restored, QRect(40, 50, 420, 330));
}

TEST_F(InputDialogsTest, BringDialogToFrontPrefersTheInputDialogToToolWindows)
{
    // With a tool window open too, the input dialog must be the one brought forward, so the count
    // of tool windows stays 0.
    S.MainWindow.ToolWindowOpen = true;
    bool brought = false;
    QString text;
    D.Script.Then([&](QDialog *) { brought = BringDialogToFront(); }, "Cancel");
    InputTextDefault("c", "p", text);
    EXPECT_TRUE(brought);
    EXPECT_EQ(S.MainWindow.ToolWindowsBrought, 0);
}

// ---------------------------------------------------------------------------
// Numbers.

TEST_F(InputDialogsTest, NumberAnswersAreReadLeniently)
{
    // An empty answer reads as 0 and a lone "#" as 1, while "#7" reads as 7. Comma and point both
    // separate decimals, and spaces around the number are ignored.
    const struct {
        const char *typed;
        bool readable;
        double value;
    } cases[] = {{"", true, 0},    {"#", true, 1},     {"#7", true, 7},     {"2,5", true, 2.5},
                 {"2.5", true, 2.5}, {" -3 ", true, -3}, {"abc", false, 0}, {"1.2.3", false, 0}};
    for (const auto &c : cases) {
        // No case expects -99, so a readable answer that was not written would be noticed. For
        // unreadable answers the value is left unchecked.
        double value = -99;
        EXPECT_EQ(ReadNumberAnswer(c.typed, value), c.readable) << c.typed;
        if (c.readable) {
            EXPECT_EQ(value, c.value) << c.typed;
        }
    }
}

TEST_F(InputDialogsTest, GetValueAsksUntilTheNumberIsWithinItsRange)
{
    double value = 4;
    QString shown, prompt;
    // Three windows in a row: 11 is above the limit, "abc" is no number, and "2,5" ends the loop
    // with 2.5.
    D.Script.Then(
        [&](QDialog *d) {
            shown = memo(d)->toPlainText();
            prompt = Child<QLabel>(d, "Label1")->text();
            memo(d)->setPlainText("11");
        },
        "OK");
    answer(D, "abc");
    answer(D, "2,5");
    // The third argument is the number of decimals: with 1 the value 4 is shown as "4.0" and the
    // range as "0.0..10.0". The limits have types of their own, so swapping them by mistake does
    // not compile unnoticed.
    EXPECT_TRUE(GetValue("How many?", value, 1, TMaxLimit(10), TMinLimit(0)));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(shown, "4.0");
    EXPECT_EQ(prompt, "\nHow many?\n[range: 0.0..10.0]\n");
    EXPECT_EQ(D.Script.Titles(), QStringList({"Input number", "Input number", "Input number"}));
    EXPECT_EQ(D.Messages.Shown(), 0); // asked again without a message

    answer(D, "#");
    EXPECT_TRUE(GetValue("p", value, 0, TMaxLimit(10), TMinLimit(0)));
    EXPECT_EQ(value, 1);
    // The upper limit itself is a valid answer.
    answer(D, "10");
    EXPECT_TRUE(GetValue("p", value, 0, TMaxLimit(10), TMinLimit(0)));
    EXPECT_EQ(value, 10);

    D.Script.Click("Cancel");
    EXPECT_FALSE(GetValue("p", value, 0, TMaxLimit(10), TMinLimit(0)));
    EXPECT_EQ(value, 10);
}

TEST_F(InputDialogsTest, GetValueRefusesLimitsInTheWrongOrderWithoutAsking)
{
    double value = 3;
    // The maximum 1 lies below the minimum 5, so no answer could ever end the loop. The call
    // therefore refuses before opening a window.
    EXPECT_FALSE(GetValue("p", value, 0, TMaxLimit(1), TMinLimit(5)));
    EXPECT_EQ(D.Messages.Texts, QStringList({"min>max in GetValue"}));
    EXPECT_EQ(D.Script.Shown(), 0);
    EXPECT_EQ(value, 3);
}

TEST_F(InputDialogsTest, InputIntegerRoundsHalvesToEven)
{
    // A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; the sign makes no
    // difference.
    const struct {
        const char *typed;
        int value;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"7", 7}};
    for (const auto &c : cases) {
        int value = 0;
        answer(D, c.typed);
        EXPECT_TRUE(InputInteger("p", value, TMaxLimit(10), TMinLimit(-10)));
        EXPECT_EQ(value, c.value) << c.typed;
    }
    int value = 5;
    D.Script.Click("Cancel");
    EXPECT_FALSE(InputInteger("p", value, TMaxLimit(10), TMinLimit(-10)));
    EXPECT_EQ(value, 5);
}

// ---------------------------------------------------------------------------
// Ranges.

TEST_F(InputDialogsTest, ParseRangeTextReadsAndCorrectsBounds)
{
    // A leading minus is a sign, so "-5-10" means -5 to 10, and reversed bounds are swapped. An
    // unreadable bound falls back to its own limit: "5" has no second part and ends at 100. A
    // readable one outside the limits moves to the nearer limit, so "9-8" within 1 to 5 gives 5
    // twice. Such corrections are reported and make the result false; swapping alone does not.
    const struct {
        const char *text;
        double min, max;
        double low, high;
        bool clean;
        QStringList messages;
    } cases[] = {
        {"-5-10", -100, 100, -5, 10, true, {}},
        {"10-3", -100, 100, 3, 10, true, {}},
        {" +3 - 7,", -100, 100, 3, 7, true, {}},
        {"1,5-2", -100, 100, 1.5, 2, true, {}},
        {"5", 0, 100, 5, 100, false, {"Wrong value: "}},
        {"x-3", 0, 100, 0, 3, false, {"Wrong value: x"}},
        {"0-7", 1, 5, 1, 5, false, {"Wrong value: 0", "Wrong value: 7"}},
        {"9-8", 1, 5, 5, 5, false, {"Wrong value: 9", "Wrong value: 8"}},
        {"0.25-0.5", 0.5, 1, 0.5, 0.5, false, {"Wrong value: 0.25"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Messages pile up over the cases, so the count taken here marks where those of the
        // current case begin.
        const int before = D.Messages.Shown();
        double low = -1, high = -1;
        EXPECT_EQ(ParseRangeText(c.text, low, high, TMaxLimit(c.max), TMinLimit(c.min)), c.clean);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(D.Messages.Texts.mid(before), c.messages);
    }
}

TEST_F(InputDialogsTest, InputRangeShowsTheCorrectedBoundsAndAsksAgain)
{
    int low = 2, high = 3;
    QStringList shown;
    // shown is taken by reference to gather the texts of successive windows; typed is copied, as
    // it is gone by the time the handler runs.
    auto typeAndRecord = [&](const QString &typed) {
        D.Script.Then(
            [&shown, typed](QDialog *d) {
                shown << memo(d)->toPlainText();
                memo(d)->setPlainText(typed);
            },
            "OK");
    };
    typeAndRecord("0-7");
    typeAndRecord("4-2");
    EXPECT_TRUE(InputRange(low, high, TMinLimit(1), TMaxLimit(5)));
    // "0-7" is corrected to the limits 1 and 5, and the second window offers those for editing.
    // "4-2" is then accepted and swapped, giving 2 and 4.
    EXPECT_EQ(shown, QStringList({"2-3", "1-5"}));
    EXPECT_EQ(D.Messages.Texts, QStringList({"Wrong value: 0", "Wrong value: 7"}));
    EXPECT_EQ(D.Script.Titles(), QStringList({"Range [1..5]", "Range [1..5]"}));
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 4);

    // A cancelled question leaves the caller's bounds as they were, even after
    // a correction.
    typeAndRecord("0-9");
    D.Script.Click("Cancel");
    EXPECT_FALSE(InputRange(low, high, TMinLimit(1), TMaxLimit(5)));
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 4);
}

TEST_F(InputDialogsTest, InputRealRangeShowsItsDecimals)
{
    double low = 0.5, high = 1.25;
    QString shown;
    D.Script.Then(
        [&](QDialog *d) {
            shown = memo(d)->toPlainText();
            memo(d)->setPlainText("0.75-1.5");
        },
        "OK");
    EXPECT_TRUE(InputRealRange(low, high, 2, TMaxLimit(2.5), TMinLimit(0.125)));
    // Trailing zeros are dropped: with two decimals 0.5 is still shown as "0.5". The title gives
    // the limit 0.125 in full, not cut to two decimals.
    EXPECT_EQ(shown, "0.5-1.25");
    EXPECT_EQ(D.Script.Titles(), QStringList({"Range [0.125..2.5]"}));
    EXPECT_EQ(low, 0.75);
    EXPECT_EQ(high, 1.5);
}

} // namespace
