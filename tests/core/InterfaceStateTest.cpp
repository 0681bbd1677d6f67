/*
 * Checks the program-wide interface state and the helpers around it: start values, the hint lock,
 * wait hints, wording of intervals and numbers, colour scales, the import limit question and the
 * prompt for an addressee. The state is global, so the fixture resets it before and after each
 * test. Service doubles record what reaches the main and element windows, and message or dialog
 * answerers stand in for the user. The wording and colour tests are tables of inputs with expected
 * results.
 */
#include "core/InterfaceState.h"

#include "core/ProcessValues.h"
#include "core/text/StrUtils.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QAction>
#include <QWidget>
#include "support/ScriptedAnswerer.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Intervals are measured in days, so a second is 1/86400 and a minute 1/1440.
constexpr double kSecond = 1.0 / 86400;
const QString CRLF = QStringLiteral("\r\n");

class InterfaceStateTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeInterfaceState(); }
    void TearDown() override
    {
        // Tests register a QWidget local to their body, which is already destroyed here, so the
        // main form has to be cleared.
        SetMainForm(nullptr);
        InitializeInterfaceState();
    }
    TServiceDoubles S;
};

TEST_F(InterfaceStateTest, StartValues)
{
    // Values are first set to the opposite of their start values, so the checks prove that the
    // second initialization resets them.
    ActivationLock = BulkMode = ChildrenLimitAccepted = StayOnTop = true;
    TopmostDisabled = false;
    LastAddressee = OwnerName = "x";
    InitializeInterfaceState();
    EXPECT_FALSE(ActivationLock);
    EXPECT_FALSE(BulkMode);
    EXPECT_FALSE(ChildrenLimitAccepted);
    EXPECT_FALSE(StayOnTop);
    EXPECT_TRUE(TopmostDisabled);
    EXPECT_EQ(LastAddressee, "");
    EXPECT_EQ(OwnerName, "User of Quorvalen");
    EXPECT_EQ(AuthorName, "User of Quorvalen");
    // Metrics depend on the platform, so they are checked just for being positive.
    EXPECT_GT(SystemMetrics.CaptionHeight, 0);
    EXPECT_GT(SystemMetrics.VScrollWidth, 0);
}

TEST_F(InterfaceStateTest, NestedSuppressHintsLeaveTheOuterLockSet)
{
    // The flag reports whether this call changed the lock, and RestoreHints undoes the lock for a
    // true flag alone. The inner call finds the lock already set, gets false, and so its restore
    // leaves the outer lock in place. Starting inner at true proves that it is overwritten.
    bool outer = false, inner = true;
    SuppressHints(true, outer);
    EXPECT_TRUE(outer);
    EXPECT_TRUE(ActivationLock);
    SuppressHints(true, inner);
    EXPECT_FALSE(inner);
    RestoreHints(inner);
    EXPECT_TRUE(ActivationLock);
    RestoreHints(outer);
    EXPECT_FALSE(ActivationLock);

    // Clearing an unset lock changes nothing, and restoring after it neither.
    bool changed = true;
    SuppressHints(false, changed);
    EXPECT_FALSE(changed);
}

TEST_F(InterfaceStateTest, WaitHintNeedsTheMainWindowAndStaysOffDuringBulkPasses)
{
    ShowPleaseWait("Sorting");
    EXPECT_TRUE(S.MainWindow.Hints.isEmpty()); // no main window yet

    QWidget main;
    SetMainForm(&main);
    ShowPleaseWait("Sorting");
    EXPECT_EQ(ApplicationHint(), "Please wait: Sorting");
    ShowPleaseWait("");
    EXPECT_EQ(ApplicationHint(), "");

    BulkMode = true;
    ShowPleaseWait("Importing");
    EXPECT_EQ(ApplicationHint(), "");
    ShowWaitHint("Importing"); // the unconditional form still shows
    // The list has three entries because the hint during the bulk pass was dropped. An empty text
    // is passed on bare, without the "Please wait" prefix, and so clears the hint.
    EXPECT_EQ(S.MainWindow.Hints, QStringList({"Please wait: Sorting", "", "Please wait: Importing"}));
}

TEST_F(InterfaceStateTest, CuttingTagsShowsItsHint)
{
    QWidget main;
    SetMainForm(&main);
    QString s = "a<b>c", cut;
    CutBetweenDelimiters(s, cut, "<", true, false, false, "", ">");
    // The exact list shows that one hint is sent and that the call does not clear it afterwards.
    EXPECT_EQ(S.MainWindow.Hints, QStringList({"Please wait: Processing tags"}));
}

// ---------------------------------------------------------------------------
// Interval wording.

struct IntervalCase {
    double days;
    const char *text;
};

// The unit is chosen from the unrounded value. 0.89 day is still 21.4 h while 0.9 switches to
// days, and 366.6 prints as 367 days although 367 itself already becomes 1yr 2 days.
TEST_F(InterfaceStateTest, FormatIntervalByRange)
{
    // Years and months are rounded to whole days before they are subtracted. For 800 days, two
    // years take 730 and two months 61, leaving 9. For 72999, 199 years take 72685 and ten months
    // 304, leaving 10. For 1096, three years are 1095.75, rounded to 1096, so 0 days remain.
    const IntervalCase cases[] = {
        {0, "0 sec."},
        {30 * kSecond, "30 sec."},
        {59 * kSecond, "59 sec."},
        {61 * kSecond, "01:01 min."},
        {330 * kSecond, "05:30 min."},
        {12.0 / 1440, "12 min"},
        {45.5 / 1440, "45.5 min"},
        {1.0 / 24, "1 h"},
        {0.5, "12 h"},
        {0.89, "21.4 h"},
        {0.9, "0.9 day"},
        {1, "1 day"},
        {1.5, "1.5 days"},
        {12.34, "12.3 days"},
        {99.96, "100 days"},
        {100, "100 days"},
        {200, "200 days"},
        {366.6, "367 days"},
        {367, "1yr 2 days"},
        {400, "1yr 1mth 5 days"},
        // 2 years are Round(730.5) = 730 days (halves to even).
        {731, "2yr 1 day"},
        {800, "2yr 2mth 9 days"},
        {1096, "3yr 0 days"},
        {72999, "199yr 10mth 10 days"},
        {73000, "over 200 years"},
        {80000, "over 200 years"},
    };
    for (const IntervalCase &c : cases)
        EXPECT_EQ(FormatInterval(c.days), c.text) << c.days;
}

TEST_F(InterfaceStateTest, FormatIntThousands)
{
    EXPECT_EQ(FormatIntThousands(0), "0");
    EXPECT_EQ(FormatIntThousands(999), "999");
    EXPECT_EQ(FormatIntThousands(1234567), "1,234,567");
    // The minus sign does not count as a digit when the groups are formed.
    EXPECT_EQ(FormatIntThousands(-1234), "-1,234");
}

// ---------------------------------------------------------------------------
// Colour scales (channels round halves to the even neighbour).

struct ColorCase {
    // The name is just a label for failures; color is computed by the call under test, and r, g
    // and b are the expected channels from 0 to 255.
    const char *name;
    TColor color;
    int r, g, b;
};

void expectColors(std::initializer_list<ColorCase> cases)
{
    for (const ColorCase &c : cases) {
        EXPECT_EQ(RedOf(c.color), c.r) << c.name;
        EXPECT_EQ(GreenOf(c.color), c.g) << c.name;
        EXPECT_EQ(BlueOf(c.color), c.b) << c.name;
    }
}

TEST_F(InterfaceStateTest, ColorChannelsAreBytesRedFirst)
{
    // Red is the lowest byte, so the hex literal reads in the reverse order of the arguments.
    EXPECT_EQ(RGBColor(0x12, 0x34, 0x56), TColor(0x563412));
    EXPECT_EQ(clNavy, TColor(0x800000));
}

// Colours run in straight lines between fixed points. 11 is halfway from red at 5 to yellow at 17,
// so green is 127.5, rounded to 128. 53 is three tenths of the way from green at 50 to cyan at 60,
// so blue is 76.5, rounded to the even 76. The far values -20 and 110 give white.
TEST_F(InterfaceStateTest, PercentToColor)
{
    expectColors({
        {"0 dark red", PercentToColor(0), 180, 0, 0},
        {"-12.5", PercentToColor(-12.5), 5, 0, 0},
        {"5", PercentToColor(5), 255, 0, 0},
        {"11", PercentToColor(11), 255, 128, 0},
        {"17", PercentToColor(17), 255, 255, 0},
        {"45.5 tie to even", PercentToColor(45.5), 112, 255, 0},
        {"50 green", PercentToColor(50), 0, 255, 0},
        {"53 tie to even", PercentToColor(53), 0, 255, 76},
        {"60", PercentToColor(60), 0, 255, 255},
        {"85", PercentToColor(85), 0, 0, 255},
        {"90", PercentToColor(90), 0, 0, 155},
        {"93 tie to even", PercentToColor(93), 0, 0, 108},
        {"100 black", PercentToColor(100), 0, 0, 0},
        {"-20 white", PercentToColor(-20), 255, 255, 255},
        {"110 white", PercentToColor(110), 255, 255, 255},
    });
}

// The number is the share of red; the flag picks blue or green for the rest. The second channel is
// 255 minus the rounded red, so a half gives 128 and 127, not 128 twice. Shares outside 0 to 1 are
// clamped.
TEST_F(InterfaceStateTest, TwoColorScale)
{
    expectColors({
        {"red-blue half", TwoColorScale(true, 0.5), 128, 0, 127},
        {"red-green quarter", TwoColorScale(false, 0.25), 64, 191, 0},
        {"above 1", TwoColorScale(true, 2), 255, 0, 0},
        {"below 0", TwoColorScale(false, -1), 0, 255, 0},
    });
}

// Heat runs from white through blue at 0.5 to red at 1. In the reversed blend the bounds are put
// in order and black belongs to the upper one, so 2.5 is a quarter black: 255 x 0.75 = 191.25,
// giving 191. An empty range yields the first colour. The three-point case lies halfway between
// the bounds 10 and 20 and mixes half clRed with half clGreen. Lightening 100 by 50 percent adds
// half of the remaining 155: 177.5, rounded to 178.
TEST_F(InterfaceStateTest, BlendsAndHeat)
{
    expectColors({
        {"heat 0", HeatColor(0), 255, 255, 255},
        {"heat 0.25", HeatColor(0.25), 128, 128, 255},
        {"heat 0.5", HeatColor(0.5), 0, 0, 255},
        {"heat 0.75", HeatColor(0.75), 128, 0, 128},
        {"heat 1", HeatColor(1), 255, 0, 0},
        {"heat beyond", HeatColor(3), 255, 0, 0},
        {"heat below", HeatColor(-3), 255, 255, 255},
        {"blend reversed bounds", BlendColor(clBlack, clWhite, 0, 10, 2.5), 191, 191, 191},
        {"blend empty range", BlendColor(clBlack, clWhite, 5, 5, 7), 0, 0, 0},
        {"three points low side",
         ThreePointColor(clRed, clGreen, clBlue, 30, 20, 10, 15), 128, 64, 0},
        {"lighten", LightenColor(RGBColor(100, 0, 255), 50), 178, 128, 255},
    });
}

// The value 2.5 is a quarter of the way from 0 to 10. The linear fade v uses that quarter, u its
// square (255 x 0.0625 = 15.94) and w its square root (255 x 0.5 = 127.5). Which channel gets
// which fade depends on the base colour; clBlack is not among the handled bases and gives white,
// as does an empty range.
TEST_F(InterfaceStateTest, ShadeOfColorByBase)
{
    // g = 0.25: v = 191, u = 255 - Round(15.94) = 239, w = 255 - Round(127.5) = 127.
    expectColors({
        {"red", ShadeOfColor(clRed, 10, 0, 2.5), 255, 127, 239},
        {"green", ShadeOfColor(clGreen, 10, 0, 2.5), 191, 255, 239},
        {"yellow", ShadeOfColor(clYellow, 10, 0, 2.5), 239, 191, 255},
        {"navy", ShadeOfColor(clNavy, 10, 0, 2.5), 127, 127, 255},
        {"purple", ShadeOfColor(clPurple, 10, 0, 2.5), 255, 127, 127},
        {"blue", ShadeOfColor(clBlue, 10, 0, 2.5), 191, 239, 255},
        {"other base", ShadeOfColor(clBlack, 10, 0, 2.5), 255, 255, 255},
        {"at max", ShadeOfColor(clRed, 10, 0, 10), 255, 0, 0},
        {"beyond max", ShadeOfColor(clBlue, 10, 0, 99), 0, 0, 255},
        {"below min", ShadeOfColor(clGreen, 10, 0, -5), 255, 255, 255},
        {"empty range", ShadeOfColor(clRed, 4, 4, 4), 255, 255, 255},
    });
}

// ---------------------------------------------------------------------------
// Children limit, addressee, interface texts, menu items, balloon hint.

TEST_F(InterfaceStateTest, ChildrenLimitAsksOnlyBeyondTheLimit)
{
    TMessageRecorder boxes;
    EXPECT_FALSE(ChildrenLimitExceeded(100));
    EXPECT_EQ(boxes.Shown(), 0);

    // A true result means that the import should not go on. No and Cancel both give true and leave
    // ChildrenLimitAccepted unset; Yes gives false and sets it.
    S.Collection.Limit = 5;
    boxes.Answer("No");
    EXPECT_TRUE(ChildrenLimitExceeded(6));
    EXPECT_EQ(boxes.Last(), "Import count exceeds your children per branch limit:" + CRLF + "   Import count: 6" + CRLF
                                + "   Children limit: 5" + CRLF
                                + "You can change the children limit in Toolkit : Options : Quorvalen." + CRLF
                                + "Do you want to continue?");
    EXPECT_FALSE(ChildrenLimitAccepted);

    boxes.Answer("Cancel");
    EXPECT_TRUE(ChildrenLimitExceeded(6));
    EXPECT_FALSE(ChildrenLimitAccepted);

    boxes.Answer("Yes");
    EXPECT_FALSE(ChildrenLimitExceeded(7));
    EXPECT_TRUE(ChildrenLimitAccepted);
    // All three calls beyond the limit asked, so a refusal is not remembered.
    EXPECT_EQ(boxes.Shown(), 3);
}

TEST_F(InterfaceStateTest, GuessEmailAddress)
{
    // An addressee that is already filled in wins over the sender.
    QString addressee = "kept@example.org";
    GuessEmailAddress(addressee, "other@example.org");
    EXPECT_EQ(addressee, "kept@example.org");

    addressee.clear();
    GuessEmailAddress(addressee, "from@example.org");
    EXPECT_EQ(addressee, "from@example.org");

    addressee.clear();
    {
        ScriptedAnswerer none; // no question for a sender without an address
        GuessEmailAddress(addressee, "Jane Doe");
        EXPECT_EQ(addressee, "");
        EXPECT_EQ(none.Shown(), 0);
    }

    // No sender: asks in the input box, starting from the last addressee.
    LastAddressee = "last@example.org";
    QString offered;
    {
        // The scope removes this answerer before the next one is built, since each installs itself
        // as the modal handler on construction.
        ScriptedAnswerer answers;
        answers.Then([&offered](QDialog *d) { offered = d->findChild<QPlainTextEdit *>("Memo1")->toPlainText(); },
                     "Cancel");
        GuessEmailAddress(addressee, "");
    }
    // Cancelling still fills the addressee, with the text that the box offered.
    EXPECT_EQ(addressee, "last@example.org"); // cancelled
    EXPECT_EQ(offered, "last@example.org");

    addressee.clear();
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("typed@example.org"); },
                 "OK");
    GuessEmailAddress(addressee, "");
    EXPECT_EQ(addressee, "typed@example.org");
    // An address confirmed with OK also becomes the starting text for the next question.
    EXPECT_EQ(LastAddressee, "typed@example.org");
}

TEST_F(InterfaceStateTest, GetIniDefaultFallsBackToTheBuiltInText)
{
    // Text 4 exists in both tables, and the customised one must win; text 3 falls back to the
    // built-in one.
    S.MainWindow.BuiltInTexts = {{3, "Built in"}, {4, "Original"}};
    S.MainWindow.CustomTexts = {{4, "Customised"}};
    QString text = "stale";
    GetIniDefault(3, text);
    EXPECT_EQ(text, "Built in");
    GetIniDefault(4, text);
    EXPECT_EQ(text, "Customised");
    // Number 5 is in neither table: the output is emptied, so the text from the previous call does
    // not survive.
    GetIniDefault(5, text);
    EXPECT_EQ(text, "");
}

TEST_F(InterfaceStateTest, SetMenuItemShownSetsBothStates)
{
    QAction item("Item");
    SetMenuItemShown(&item, false);
    // Both properties are checked because Qt can show a disabled action greyed out.
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(item.isVisible());
    SetMenuItemShown(&item, true);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(item.isVisible());
}

TEST_F(InterfaceStateTest, HideBalloonHintOnlyWithTheElementWindow)
{
    // The double reports no element window at first, so the call must be skipped without reaching
    // it.
    HideBalloonHint();
    EXPECT_EQ(S.ElementWindow.BalloonHides, 0);
    S.ElementWindow.Present = true;
    HideBalloonHint();
    EXPECT_EQ(S.ElementWindow.BalloonHides, 1);
}

TEST_F(InterfaceStateTest, EnglishFormatSettingsAreLeftToRight)
{
    // Starting from right to left makes the change visible even where left to right is the
    // default.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    SetEnglishFormatSettings();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // A default-constructed QLocale copies the process-wide default, so this checks the locale
    // that other code will pick up.
    EXPECT_EQ(QLocale().decimalPoint(), ".");
}

} // namespace
