/*
 * Drives the interval and date dialogs with scripted keys, button clicks and calendar clicks, then
 * checks the value handed back to the caller. A dialog test queues its script in D before it calls
 * GetIntervalFromUser or GetDateFromUser, because the script has to run while that call is still
 * waiting on the open dialog. The collection double in S supplies the calendar that decides which
 * date is interval 0. Expected dates count from 1 March 2026 unless a test shifts midnight or
 * takes the collection away.
 */
#include "core/dialogs/IntervalDialog.h"

#include "core/ProcessValues.h"
#include "core/WindowPlacement.h"
#include "support/ServiceDoubles.h"
#include "core/DialogScript.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The string has to match the object name the dialog gives its widget; a mismatch shows up when
// the test runs, not when it compiles.
QLineEdit *intervalEdit(QDialog *d)
{
    return Child<QLineEdit>(d, "IntervalEdit");
}

QLineEdit *dateEdit(QDialog *d)
{
    return Child<QLineEdit>(d, "DateEdit");
}

QCalendarWidget *calendar(QDialog *d)
{
    return Child<QCalendarWidget>(d, "Calendar");
}

// Selecting everything first makes the typed keys replace the old text; otherwise "20" would be
// added to the "3" already in the field. Key events also pass through the edit's own key handling,
// which setText would bypass.
void type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The clock stands at 01:30 on 2 March 2026. The collection's day 1 is
// 1 January 2026 and its learning day ends 3 hours after midnight, so its
// today is still 1 March.
class IntervalDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetNowForTesting(QDateTime(QDate(2026, 3, 2), QTime(1, 30)));
        // FirstDay is a day count from 1 January 1980, so this gives 16802: 46 years of 365 days
        // plus 12 leap days.
        S.Collection.FirstDay = int(EncodeDate(2026, 1, 1) - EncodeDate(1980, 1, 1));
        S.Collection.MidnightShift = 3;
    }
    void TearDown() override
    {
        // The test clock and the application title belong to the process, not to the fixture, so
        // values left behind would reach the next test.
        SetNowForTesting(QDateTime());
        SetApplicationTitle(FOldTitle);
    }
    // A new collection session: today is computed afresh.
    void shift(int hours)
    {
        S.Collection.MidnightShift = hours;
        // Changing the shift is not enough, because the day already worked out for the session is
        // remembered here; 0 makes it count as unknown.
        S.Collection.SessionToday = 0;
    }
    // S is declared before D, so the doubles are built first and outlive the script that runs
    // against them.
    TServiceDoubles S;
    TDialogScript D;

private:
    // Read while the fixture is constructed, before a test body can change the title. A new
    // fixture is made for each test.
    QString FOldTitle = ApplicationTitle();
};

// 01:30 lies before the 3 hour shift, so today is still 1 March: 31 days of January and 28 of
// February come before it, which makes it day 60.
TEST_F(IntervalDialogTest, DaysAndDatesFollowTheCollectionCalendarAcrossTheMidnightShift)
{
    EXPECT_EQ(S.Collection.Today(), 60); // 1 March is day 60
    EXPECT_EQ(IntervalToDate(0), EncodeDate(2026, 3, 1));
    EXPECT_EQ(IntervalToDate(1), EncodeDate(2026, 3, 2));
    // The time of day is dropped: 18:00 on 2 March is 1 day ahead, not 1.75.
    EXPECT_EQ(DateToInterval(EncodeDate(2026, 3, 2) + 0.75), 1);
    EXPECT_EQ(DateToInterval(EncodeDate(2026, 2, 20)), -9);

    shift(1); // past the shift: today is 2 March
    EXPECT_EQ(IntervalToDate(0), EncodeDate(2026, 3, 2));
    EXPECT_EQ(DateToInterval(EncodeDate(2026, 3, 2)), 0);
}

// Without a collection there is no midnight shift, so interval 0 is the clock's own date, 2 March,
// even at 01:30.
TEST_F(IntervalDialogTest, WithoutACollectionObjectThePlainCalendarServes)
{
    Services().SetCollection(nullptr);
    EXPECT_EQ(IntervalToDate(0), EncodeDate(2026, 3, 2));
    EXPECT_EQ(IntervalToDate(-2), EncodeDate(2026, 2, 28));
    EXPECT_EQ(DateToInterval(EncodeDate(2026, 3, 12) + 0.5), 10);
    // A failed EXPECT does not leave the test, so the double is put back in either case.
    Services().SetCollection(&S.Collection);
}

// The starting 500 lies above the upper limit and is shown as 100. The texts are copied out inside
// the script because the widgets can be read only while the dialog is open.
TEST_F(IntervalDialogTest, TheIntervalOpensClampedAndOkAnswersIt)
{
    int interval = 500;
    QString shown, date, title;
    D.Script.Then(
        [&](QDialog *d) {
            shown = intervalEdit(d)->text();
            date = dateEdit(d)->text();
            title = d->windowTitle();
            EXPECT_EQ(calendar(d)->selectedDate(), QDate(2026, 6, 9));
            EXPECT_EQ(d->focusWidget(), intervalEdit(d));
            EXPECT_EQ(GetIntervalDlg, d);
        },
        "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(100)));
    EXPECT_EQ(interval, 100);
    EXPECT_EQ(shown, "100");
    EXPECT_EQ(date, "Jun 09, 2026"); // 1 March + 100 days
    EXPECT_EQ(title, "Interval [1..100]");
    EXPECT_EQ(GetIntervalDlg, nullptr);
    EXPECT_EQ(S.ElementWindow.DefaultFocusCalls, 1);
}

// The clamped start value is written to the caller's variable even when the answer is false: 500
// becomes 100 and -5 becomes 1. The calendar click on 5 March would have meant interval 4, and
// Cancel drops it.
TEST_F(IntervalDialogTest, CancelAndEscLeaveTheClampedInterval)
{
    int interval = 500;
    D.Script.Then([](QDialog *d) { calendar(d)->clicked(QDate(2026, 3, 5)); }, "CancelBtn");
    EXPECT_FALSE(GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(100)));
    EXPECT_EQ(interval, 100);

    interval = -5;
    D.Script.Then([](QDialog *d) { Key(intervalEdit(d), Qt::Key_Escape); });
    EXPECT_FALSE(GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(100)));
    EXPECT_EQ(interval, 1);
    EXPECT_EQ(S.ElementWindow.DefaultFocusCalls, 2);
}

// Enter applies a changed text and keeps the dialog open; Enter on an unchanged text closes it.
// That is why the script ends with one more Return.
TEST_F(IntervalDialogTest, ATypedIntervalIsBroughtIntoTheLimitsWithAMessage)
{
    int interval = 0;
    QStringList shown;
    D.Script.Then([&](QDialog *d) {
        type(intervalEdit(d), "-20000");
        Key(intervalEdit(d), Qt::Key_Return);
        shown << intervalEdit(d)->text();
        EXPECT_TRUE(d->isVisible());
        type(intervalEdit(d), "12345");
        Key(intervalEdit(d), Qt::Key_Enter);
        shown << intervalEdit(d)->text();
        // The comma is read as a decimal separator and the value is rounded: 7.6 becomes 8, and 1
        // March plus 8 days is 9 March.
        type(intervalEdit(d), "7,6");
        Key(intervalEdit(d), Qt::Key_Return);
        shown << intervalEdit(d)->text() << dateEdit(d)->text();
        Key(intervalEdit(d), Qt::Key_Return); // unchanged: closes
    });
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(-10000), TMaxLimit(10000)));
    EXPECT_EQ(shown, QStringList({"-10000", "10000", "8", "Mar 09, 2026"}));
    EXPECT_EQ(D.Messages.Texts, QStringList({"Minimum interval is -10000", "Maximum interval is 10000"}));
    EXPECT_EQ(interval, 8);
}

TEST_F(IntervalDialogTest, OkAppliesTheTypedIntervalUnreadableTextIsIgnored)
{
    int interval = 3;
    D.Script.Then([](QDialog *d) { type(intervalEdit(d), "20"); }, "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(0), TMaxLimit(100)));
    EXPECT_EQ(interval, 20);

    // This run starts from the 20 left by the first one, so an unreadable text gives back that
    // start value without a message.
    D.Script.Then([](QDialog *d) { type(intervalEdit(d), "soon"); }, "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(0), TMaxLimit(100)));
    EXPECT_EQ(interval, 20);
    EXPECT_EQ(D.Messages.Shown(), 0);
}

// The bound is 120 times 365, or 43800 days, with no leap days counted. It narrows the title, the
// start value and the calendar's range alike.
TEST_F(IntervalDialogTest, LimitsBeyondOneHundredTwentyYearsAreNarrowed)
{
    int interval = 50000;
    QString title;
    QDate earliest, latest;
    D.Script.Then(
        [&](QDialog *d) {
            title = d->windowTitle();
            earliest = calendar(d)->minimumDate();
            latest = calendar(d)->maximumDate();
        },
        "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(-100000), TMaxLimit(100000)));
    EXPECT_EQ(title, "Interval [-43800..43800]");
    EXPECT_EQ(interval, 43800);
    EXPECT_EQ(earliest, QDate(2026, 3, 1).addDays(-43800));
    EXPECT_EQ(latest, QDate(2026, 3, 1).addDays(43800));
}

TEST_F(IntervalDialogTest, ATypedDateAppliesOnTheFirstEnterAndClosesOnTheSecond)
{
    int interval = 0;
    QStringList shown;
    D.Script.Then([&](QDialog *d) {
        type(dateEdit(d), "Mar 11, 2026");
        Key(dateEdit(d), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        shown << intervalEdit(d)->text() << dateEdit(d)->text();
        Key(dateEdit(d), Qt::Key_Return);
    });
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(-100), TMaxLimit(100)));
    EXPECT_EQ(shown, QStringList({"10", "Mar 11, 2026"}));
    EXPECT_EQ(interval, 10);

    // Past the midnight shift the same date is a day nearer.
    shift(0);
    // The interval is still 10 from the first run, which now means 12 March, so typing 11 March is
    // a real change and needs both Enters.
    D.Script.Then([&](QDialog *d) {
        type(dateEdit(d), "Mar 11, 2026");
        Key(dateEdit(d), Qt::Key_Return);
        Key(dateEdit(d), Qt::Key_Return);
    });
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(-100), TMaxLimit(100)));
    EXPECT_EQ(interval, 9);
}

// The last day allowed is 31 March, 30 days after today, so a date in December gives 30 and no
// refusal.
TEST_F(IntervalDialogTest, ADateBeyondTheLimitsStopsAtTheCalendarsLastDay)
{
    int interval = 0;
    D.Script.Then([&](QDialog *d) {
        type(dateEdit(d), "Dec 31, 2026");
        Key(dateEdit(d), Qt::Key_Return);
    }, "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(0), TMaxLimit(30)));
    EXPECT_EQ(interval, 30);
}

TEST_F(IntervalDialogTest, ADateWithoutAYearIsReported)
{
    int interval = 4;
    QString shown;
    D.Script.Then([&](QDialog *d) {
        type(dateEdit(d), "someday");
        Key(dateEdit(d), Qt::Key_Return);
        shown = intervalEdit(d)->text();
    }, "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(-100), TMaxLimit(100)));
    EXPECT_TRUE(D.Messages.Showed("Invalid date: someday"));
    // The reader falls back to the clock's date, 2 March: a day after today.
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(interval, 1);
}

TEST_F(IntervalDialogTest, ACalendarClickSetsTheInterval)
{
    int interval = 0;
    QStringList shown;
    D.Script.Then([&](QDialog *d) {
        // Emits the calendar's signal directly, as if the day had been clicked; 27 February is 2
        // days before 1 March.
        calendar(d)->clicked(QDate(2026, 2, 27));
        shown << intervalEdit(d)->text() << dateEdit(d)->text();
    }, "OK");
    EXPECT_TRUE(GetIntervalFromUser(interval, TMinLimit(-100), TMaxLimit(100)));
    EXPECT_EQ(shown, QStringList({"-2", "Feb 27, 2026"}));
    EXPECT_EQ(interval, -2);
}

// Under this title the start is counted by the collection's calendar, so 5 March is 4 days from 1
// March. The chosen day comes back without the 15:00 that the 0.625 stood for, and Cancel leaves
// the date as it was.
TEST_F(IntervalDialogTest, GetDateFromUserAnswersTheChosenDay)
{
    SetApplicationTitle("Quorvalen");
    TDateTime date = EncodeDate(2026, 3, 5) + 0.625;
    QString shown, title;
    bool dateActive = false;
    D.Script.Then(
        [&](QDialog *d) {
            shown = intervalEdit(d)->text();
            title = d->windowTitle();
            dateActive = d->focusWidget() == dateEdit(d);
            EXPECT_EQ(dateEdit(d)->text(), "Mar 05, 2026");
            calendar(d)->clicked(QDate(2026, 4, 1));
        },
        "OK");
    EXPECT_TRUE(GetDateFromUser(date));
    EXPECT_EQ(shown, "4"); // 1 March by the collection's calendar
    EXPECT_EQ(title, "Interval [-10000..10000]");
    EXPECT_TRUE(dateActive);
    EXPECT_EQ(date, EncodeDate(2026, 4, 1));
    EXPECT_EQ(S.ElementWindow.DefaultFocusCalls, 1);

    D.Script.Click("CancelBtn");
    EXPECT_FALSE(GetDateFromUser(date));
    EXPECT_EQ(date, EncodeDate(2026, 4, 1));
    EXPECT_EQ(S.ElementWindow.DefaultFocusCalls, 2);
}

TEST_F(IntervalDialogTest, WithoutTheProgramsTitleTheStartCountsWholeDaysFromTodaysDate)
{
    SetApplicationTitle("Other");
    // With no shift the collection's today is 2 March as well, so the expected 3 days hold by both
    // calendars.
    shift(0);
    TDateTime date = EncodeDate(2026, 3, 5) + 0.625; // an afternoon stays on its day
    QString shown;
    D.Script.Then([&](QDialog *d) { shown = intervalEdit(d)->text(); }, "OK");
    EXPECT_TRUE(GetDateFromUser(date));
    EXPECT_EQ(shown, "3");
    EXPECT_EQ(date, EncodeDate(2026, 3, 5));
}

// An open tool window competes for the front here; the count of 0 shows that the dialog is chosen
// before it.
TEST_F(IntervalDialogTest, BringDialogToFrontFindsTheIntervalWindow)
{
    S.MainWindow.ToolWindowOpen = true;
    bool brought = false;
    int interval = 0;
    D.Script.Then([&](QDialog *) { brought = BringDialogToFront(); }, "OK");
    GetIntervalFromUser(interval, TMinLimit(0), TMaxLimit(10));
    EXPECT_TRUE(brought);
    EXPECT_EQ(S.MainWindow.ToolWindowsBrought, 0);
}

} // namespace
