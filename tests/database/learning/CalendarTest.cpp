/*
 * Tests the conversion between calendar dates and the collection's own day and month numbers, and
 * the rules that decide which day is today. Each test starts from a collection created on a fixed
 * date and moves the clock with SetClock. Today computes its number once and keeps it in
 * SessionToday, so a clock change has no effect on it until FreshToday clears that field or the
 * collection is reopened. The later tests cover the midnight shift, the prompt to close, default
 * dates, failed conversions and the restart of an empty calendar.
 */
#include "database/CollectionFixture.h"

#include "core/ProcessValues.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// The collection is created at 10:00 on Monday 1 March 2021: that day is day 1.
class Calendar : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Today's number as a fresh open computes it.
    int FreshToday()
    {
        // Zero means not yet computed, so the next call to Today reads the clock again and stores
        // its result.
        Db->SessionToday = 0;
        return Db->Today();
    }
};

TEST_F(Calendar, DayNumbersCountFromTheFirstDay)
{
    // FirstDay is kept as days since 1 January 1980; a day number is the distance from FirstDay
    // plus 1.
    EXPECT_EQ(Db->DataRecord.FirstDay, QDate(1980, 1, 1).daysTo(QDate(2021, 3, 1)));
    // The hour must not change the day: 00:00 and 23:00 on 1 March are both day 1. Going back, the
    // day before is 0 and the one before that is -1; a year ahead is 365 + 1 = 366.
    const struct {
        int y, m, d, hour;
        int day;
    } cases[] = {
        {2021, 3, 1, 0, 1}, {2021, 3, 1, 23, 1}, {2021, 3, 2, 0, 2}, {2021, 2, 28, 12, 0},
        {2021, 2, 27, 1, -1}, {2022, 3, 1, 9, 366}, {2021, 12, 31, 0, 306},
    };
    for (const auto &c : cases) {
        const TDateTime date = EncodeDate(c.y, c.m, c.d) + EncodeTime(c.hour, 0, 0);
        EXPECT_EQ(Db->DateToDayNo(date), c.day) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(Db->DayNoToDate(c.day), EncodeDate(c.y, c.m, c.d));
        EXPECT_EQ(Db->IntegerDayOfProcess(c.y, c.m, c.d), c.day);
        // DayOfProcess never goes below 1, so 28 February gives 1 here while IntegerDayOfProcess
        // gives 0.
        EXPECT_EQ(Db->DayOfProcess(c.y, c.m, c.d), std::max(c.day, 1));
        EXPECT_EQ(Db->YearMonthDaytoDayNo(c.y, c.m, c.d), c.day);
        int y = 0, m = 0, d = 0;
        Db->DayNoToMonthYearDay(c.day, y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d));
    }
    EXPECT_EQ(Db->FirstDate(), EncodeDate(2021, 3, 1));
    EXPECT_EQ(Db->TodayDate(), EncodeDate(2021, 3, 1));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Calendar, TodayBeforeTheFirstDay)
{
    // By the calendar this is day 0, but Today returns 1, which keeps the result apart from the 0
    // that marks SessionToday as unset. Lower numbers such as -1 pass through unchanged.
    SetClock(2021, 2, 28, 10); // one day before day 1
    EXPECT_EQ(FreshToday(), 1);
    SetClock(2021, 2, 27, 10); // two days before
    EXPECT_EQ(FreshToday(), -1);
}

TEST_F(Calendar, TodayIsFixedWhileTheCollectionIsOpen)
{
    EXPECT_EQ(Db->Today(), 1);
    SetClock(2021, 3, 5, 10);
    EXPECT_EQ(Db->Today(), 1);
    SetClock(2021, 2, 1, 10);
    EXPECT_EQ(Db->Today(), 1);
    // 1 February lies 28 days before day 1, so the number is 1 - 28 = -27.
    EXPECT_EQ(FreshToday(), -27);
    SetClock(2021, 3, 1, 10);
    EXPECT_EQ(FreshToday(), 1);
    CheckInvariants();
}

// With a midnight shift of 3 hours the learning day of 1 March lasts until
// 03:00 on 2 March.
TEST_F(Calendar, MidnightShiftKeepsTheNightOnThePreviousDay)
{
    Db->SetMidnightShift(3);
    // 01:30 less the 3 hours is 22:30 on 1 March, still day 1.
    SetClock(2021, 3, 2, 1, 30);
    EXPECT_EQ(FreshToday(), 1);
    EXPECT_EQ(Db->GetDateString(), "Night: 3/1/2021 (Mon)");
    // The string is read before FreshToday on purpose: the session is still on day 1, and at
    // exactly 03:00 it gets the night label and not yet the prompt to close. Only the recomputed
    // day moves the label to 2 March.
    SetClock(2021, 3, 2, 3, 0);
    EXPECT_EQ(Db->GetDateString(), "Night: 3/1/2021 (Mon)");
    EXPECT_EQ(FreshToday(), 2);
    EXPECT_EQ(Db->GetDateString(), "3/2/2021 (Tue)");
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Calendar, PastTheMidnightShiftAsksToCloseOnce)
{
    Db->SetMidnightShift(3);
    // This call fixes the session on day 1; the later clock times are judged against it.
    EXPECT_EQ(Db->Today(), 1); // the collection was opened on 1 March
    SetClock(2021, 3, 1, 23, 59);
    EXPECT_EQ(Db->GetDateString(), "3/1/2021 (Mon)");
    SetClock(2021, 3, 2, 3, 30);
    EXPECT_EQ(Db->GetDateString(), "Time to close: Alt+F4!");
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), "This collection is past the midnight shift!\r\nCollection: test\r\n"
                               "Please close to ensure learning data integrity");
    // The prompt stays in the string on every call, but the message box is not repeated within one
    // opening.
    EXPECT_EQ(Db->GetDateString(), "Time to close: Alt+F4!");
    EXPECT_EQ(Messages.Shown(), 1);

    // The warning is shown again for the next opening.
    Db->CloseDatabase();
    EXPECT_EQ(Db->GetDateString(), "");
    // Nothing is memorized, so reopening restarts the calendar and 2 March becomes day 1. The next
    // prompt is therefore due after 03:00 on 3 March.
    SetClock(2021, 3, 2, 10);
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->Today(), 1);
    SetClock(2021, 3, 3, 4);
    EXPECT_EQ(Db->GetDateString(), "Time to close: Alt+F4!");
    EXPECT_EQ(Messages.Shown(), 2);
    CheckInvariants();
}

TEST_F(Calendar, EmptyDatesTakeTheirDefault)
{
    EXPECT_EQ(Db->DateStrToDayNoExt("-", dayLast), 50000);
    EXPECT_EQ(Db->DateStrToDayNoExt("0", dayFirst), 1);
    EXPECT_EQ(Db->DateStrToDayNoExt("", dayToday), Db->Today());
    // A real date ignores the default: 11 March is day 11, not 50000.
    EXPECT_EQ(Db->DateStrToDayNoExt("March 11, 2021", dayLast), 11);
    EXPECT_EQ(Db->DateStrToDayNo("Mar 2, 2021"), 2);
}

TEST_F(Calendar, ProcessMonths)
{
    EXPECT_EQ(Db->MonthYearToMonthNo(2021, 3), 1);
    EXPECT_EQ(Db->MonthYearToMonthNo(2021, 2), 0);
    // Months before the first one all give 0; plain counting would make December 2020 -2.
    EXPECT_EQ(Db->MonthYearToMonthNo(2020, 12), 0);
    EXPECT_EQ(Db->MonthYearToMonthNo(2021, 12), 10);
    EXPECT_EQ(Db->MonthYearToMonthNo(2022, 1), 11);
    EXPECT_EQ(Db->MonthYearToMonthNo(2022, 3), 13);
    // The table starts at month 1 because the numbers clamped to 0 cannot be turned back into a
    // month. January 2024 is 3 * 12 + 1 - 3 + 1 = 35.
    const struct {
        int monthNo, month, year;
    } cases[] = {{1, 3, 2021}, {10, 12, 2021}, {11, 1, 2022}, {13, 3, 2022}, {35, 1, 2024}};
    for (const auto &c : cases) {
        int month = 0, year = 0;
        Db->MonthNoToMonthYear(c.monthNo, month, year);
        EXPECT_EQ(month, c.month) << c.monthNo;
        EXPECT_EQ(year, c.year) << c.monthNo;
        EXPECT_EQ(Db->MonthYearToMonthNo(year, month), c.monthNo);
    }
}

TEST_F(Calendar, RepetitionAfterMidnightBelongsToItsLearningDay)
{
    const TDateTime twoAm = EncodeDate(2021, 3, 2) + EncodeTime(2, 0, 0);
    // Hour 26 is 24 + 2, that is 02:00 counted on from the previous day, so the repetition belongs
    // to 1 March. Hours 2 and 255 leave the calendar date as it is.
    EXPECT_EQ(Db->RepDateToDayNo(26, twoAm), 1);
    EXPECT_EQ(Db->RepDateToDayNo(2, twoAm), 2);
    EXPECT_EQ(Db->RepDateToDayNo(255, twoAm), 2);
    EXPECT_EQ(Db->RepDateStr(26, twoAm), "Mar 01, 2021");
    EXPECT_EQ(Db->RepDateStr(255, twoAm), "Mar 02, 2021");
}

TEST_F(Calendar, ConversionFailuresAreReportedAndGiveDefaults)
{
    EXPECT_EQ(Db->YearMonthDaytoDayNo(2021, 2, 30), Db->Today());
    EXPECT_EQ(Messages.Last(), "Cannot convert Year:Month:Day to day number\r\nYear=2021\r\nMonth=2\r\nDay=30");
    EXPECT_EQ(Db->DateToDayNo(std::numeric_limits<double>::infinity()), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Wrong date conversion at DateToDayNo\r\nThe date: ")) << Messages.Last().toStdString();
    // NaN compares false with every number, so a range comparison alone does not catch it.
    EXPECT_EQ(Db->RepDateToDayNo(3, std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Wrong date conversion at RepDateToDayNo")) << Messages.Last().toStdString();
}

// A collection with nothing memorized starts its calendar again at every open;
// SetFirstDay makes today day 1 whatever the midnight shift.
TEST_F(Calendar, EmptyCollectionRestartsItsCalendar)
{
    Db->CloseDatabase();
    SetClock(2021, 4, 10, 9);
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->DataRecord.FirstDay, QDate(1980, 1, 1).daysTo(QDate(2021, 4, 10)));
    EXPECT_EQ(Db->Today(), 1);
    // With this shift 09:00 on 10 April falls on 9 April, yet SetFirstDay must still take 10 April
    // as day 1.
    Db->SetMidnightShift(12);
    // Any value other than 1 would do; it makes the reset by SetFirstDay visible.
    Db->DataRecord.OldestLastDay = 7;
    Db->SetFirstDay();
    EXPECT_EQ(Db->SessionToday, 0);
    EXPECT_EQ(Db->DataRecord.OldestLastDay, 1);
    EXPECT_EQ(Db->DataRecord.FirstDay, QDate(1980, 1, 1).daysTo(QDate(2021, 4, 10)));
    EXPECT_EQ(Db->Today(), 1); // 09:00 less 12 hours is day 0, counted as 1
    CheckInvariants();
}

} // namespace
