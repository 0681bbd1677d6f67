// The schedule table's cells, times and flags, and the recompute of the
// optimum and actual layouts.
#include "PlanFixture.h"

#include <cmath>
#include <limits>

namespace {

using ScheduleCells = PlanFixture;
using PlanComputation = PlanFixture;

// Each numeric cell has its shown text and, as the grid object, the value in thousandths as a
// 32-bit integer. Calculations read the integer, so rounding the text for display loses nothing.
TEST_F(ScheduleCells, NumbersKeepThousandthsBesideTheirText)
{
    const int len = Col(PlanCol::Length);
    // Text and kept value are rounded apart from each other. 3000000 would be 3000000000
    // thousandths, more than 32 bits hold, and is capped. 0.0025 is 2.5 thousandths and kept as 2,
    // although its text is rounded up to 0.003.
    struct Case {
        int decimals;
        double x;
        QString text;
        int32_t kept;
    } cases[] = {
        {0, 3000000, "3000000", 2147483647}, // capped
        {1, 5.25, "5.3", 5250},              // shown half away from zero
        {0, 2.5, "3", 2500},
        {3, 0.0025, "0.003", 2},             // kept rounded halves to even
        {0, -12.4, "-12", -12400},
    };
    for (const Case &c : cases) {
        Plan.SetNumber(len, 1, c.decimals, c.x);
        EXPECT_EQ(Plan.Text(len, 1), c.text) << c.x;
        EXPECT_EQ(Plan.Grid()->Object(len, 1), c.kept) << c.x;
        EXPECT_DOUBLE_EQ(Plan.GetNumber(len, 1), c.kept / 1000.0);
    }
    // Clearing has to remove both parts. A number left behind an empty text would still be
    // counted.
    Plan.ClearCell(len, 1);
    EXPECT_EQ(Plan.Text(len, 1), "");
    EXPECT_EQ(Plan.GetNumber(len, 1), 0);
}

// Times move on by whole days in one step: a hand-edited huge or endless time
// in a schedule costs no more than a sane one.
TEST(LaterByDays, CountsTheDaysAtOnce)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole days are added until the bound is reached: 5 becomes 29 for a bound of 8, and -40
    // needs two days to land on 8 exactly. A time equal to the bound stays, and where either side
    // is infinite the time comes back unchanged.
    struct Case {
        double hours, bound, expected;
    } cases[] = {
        {5, 8, 29},      {5, 5, 5},       {30, 8, 30},       {-40, 8, 8},
        {5, 1e7, 5 + 24 * std::ceil((1e7 - 5) / 24)},
        {inf, 8, inf},   {5, inf, 5},     {-inf, 8, -inf},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LaterByDays(c.hours, c.bound), c.expected) << c.hours << " to " << c.bound;
    // Checked with isnan because a NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(LaterByDays(nan, 8)));
    // At this size single hours vanish in rounding, so just the bound is checked. Adding the days
    // to -1e308 in one sum can come out as 0, and the result still has to reach 8.
    EXPECT_GE(LaterByDays(5, 1e308), 1e308);
    EXPECT_GE(LaterByDays(-1e308, 8), 8);
}

TEST_F(ScheduleCells, ReadNumberTrimsNonDigitsAndHoldsAtLeastATenth)
{
    const int len = Col(PlanCol::Length);
    // Characters other than digits are cut from both ends, so "-5" reads as 5 and "12min" as 12.
    // The colon inside "1:30" stays and makes it unreadable: the default of 45 is returned and a
    // message shown. An empty cell is 0, but a number below a tenth becomes 0.1.
    struct Case {
        QString text;
        double value;
        bool reported;
    } cases[] = {
        {"", 0, false},      {"0", 0.1, false},   {"12min", 12, false}, {" ~7.5 ", 7.5, false},
        {"0.04", 0.1, false}, {"1:30", 45, true}, {"-5", 5, false},
    };
    for (const Case &c : cases) {
        Plan.SetText(len, 2, c.text);
        // Messages are counted from here for each case, so a report from an earlier case cannot
        // pass for this one.
        const int before = D.Messages.Shown();
        EXPECT_DOUBLE_EQ(Plan.ReadNumber(len, 2, 45), c.value) << c.text.toStdString();
        EXPECT_EQ(D.Messages.Shown() - before, c.reported ? 1 : 0) << c.text.toStdString();
        if (c.reported)
            EXPECT_EQ(D.Messages.Last(), "Wrong value: " + c.text);
    }
}

TEST_F(ScheduleCells, ClockTimesReadWrappedAndLaterRowsBeforeTheStartAreTomorrows)
{
    Plan.StartTime = 8;
    const int start = Col(PlanCol::Start);
    // Hours wrap at 24 (25 is 1), minutes stop at 59, unreadable minutes count as 0, and a
    // negative hour as 0. Row 1 keeps a time before the start, such as 7.5, while in row 2 a time
    // before 8:00 gets 24 hours more.
    struct Case {
        int row;
        QString text;
        double hours;
    } cases[] = {
        {1, "25", 1.0},
        {1, "7:75", Hours(7, 59)},
        {1, "07:30", 7.5},
        {2, "07:59", 24 + Hours(7, 59)}, // more than 30 seconds before the start
        {2, "8:00", 8},
        {2, "12:xx", 12},
        {2, "nonsense", 8},              // an unreadable hour: the start
        {2, "-3:10", 24 + Hours(0, 10)},
        {0, "03:00", 8},                 // the header row: the start
    };
    for (const Case &c : cases) {
        Plan.SetText(start, c.row, c.text);
        EXPECT_NEAR(Plan.ReadClockTime(start, c.row), c.hours, 1e-9) << c.row << " " << c.text.toStdString();
    }
}

TEST_F(ScheduleCells, ATimePastTheEndAsksToLengthenTheScheduleByADayAtMost)
{
    // From 8:00 for 16 hours, the schedule ends at hour 24. Times in these calls are hours counted
    // from the first midnight, so 54 is 06:00 two days later.
    Plan.StartTime = 8;
    Plan.TotalTime = 16;
    const int start = Col(PlanCol::Start);
    // 30 hours past the end: at most 24 more.
    D.Messages.Answer("Yes");
    Plan.SetTimeCell(start, 3, true, true, 24 + 30);
    EXPECT_EQ(D.Messages.Last(), "Increase total time to 40?");
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 40);
    EXPECT_EQ(Plan.LengthText, "40");
    // The time is cut to the new end, 8 + 40 = 48, and not kept at 54. The number holds the full
    // 48, while the text shows the clock time 00:00.
    EXPECT_DOUBLE_EQ(Plan.GetNumber(start, 3), 48);
    EXPECT_EQ(Plan.Text(start, 3), "00:00");
    EXPECT_TRUE(Plan.Modified);

    // No: the time is cut to the end.
    D.Messages.Answer("No");
    // 49.5 is 1.5 hours past the end at 48, so the question offers 40 + 1.5 = 41.5.
    Plan.SetTimeCell(start, 4, true, true, 49.5);
    EXPECT_EQ(D.Messages.Last(), "Increase total time to 41.5?");
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 40);
    EXPECT_DOUBLE_EQ(Plan.GetNumber(start, 4), 48);

    // Row 1, no check, or a time within the end: no question; durations do not wrap.
    const int shown = D.Messages.Shown();
    Plan.SetTimeCell(start, 1, true, true, 60);
    Plan.SetTimeCell(start, 5, true, false, 60);
    // 48.0005 is not quite two seconds past the end. So small an excess, which rounding can cause,
    // must not bring up the question.
    Plan.SetTimeCell(start, 6, true, true, 48.0005);
    Plan.SetDuration(Col(PlanCol::Total), 2, false, 27.25);
    EXPECT_EQ(D.Messages.Shown(), shown);
    EXPECT_EQ(Plan.Text(Col(PlanCol::Total), 2), "27:15");
}

TEST_F(ScheduleCells, StartOfMovesAnEarlierTimeToTheNextDayAndReadsTheEndBeyondTheGrid)
{
    // From 22:00 for five hours, the end is at 27, which is 03:00 of the next day.
    Plan.StartTime = 22;
    Plan.TotalTime = 5;
    const int start = Col(PlanCol::Start);
    Plan.SetClockTime(start, 2, false, 1.5);
    EXPECT_DOUBLE_EQ(Plan.StartOf(start, 2), 25.5);
    // After the read the cell holds the moved time in thousandths, while its text is still the
    // plain clock time. Calculations therefore have to use the number and not the text.
    EXPECT_EQ(Plan.Grid()->Object(start, 2), 25500);
    EXPECT_EQ(Plan.Text(start, 2), "01:30");
    Plan.SetClockTime(start, 1, false, 1.5);
    EXPECT_DOUBLE_EQ(Plan.StartOf(start, 1), 1.5); // row 1 is never moved
    // The row just past the grid stands for the end of the schedule. A stretch that runs to the
    // last row can ask for its end in the same way as one that runs to a fixed row.
    EXPECT_DOUBLE_EQ(Plan.StartOf(start, Plan.RowCount()), 27);
}

TEST_F(ScheduleCells, FlagsRowOneIsAlwaysFixedAndUnnamedRowsAreEmptyUnlessFixed)
{
    const int f = Col(PlanCol::F), act = Col(PlanCol::Activity);
    // Row 1 counts as fixed whatever its cell says, and trying to free it writes the "F" back. Its
    // R flag can be switched like that of other rows.
    Plan.SetText(f, 1, "-");
    EXPECT_TRUE(Plan.IsFixed(1));
    Plan.SetFixed(1, false, false);
    EXPECT_EQ(Plan.Text(f, 1), "F");
    Plan.SetRFlag(1, true, false);
    EXPECT_TRUE(Plan.HasRFlag(1));
    Plan.SetRFlag(1, false, false);
    EXPECT_EQ(Plan.Text(Col(PlanCol::R), 1), "-");

    // A lone dash is no name, so such a row is empty. A fixed row is not empty even without a
    // name, because its start time still matters to the layout.
    struct Case {
        QString text;
        bool fixed;
        bool empty;
        QString trimmed;
    } cases[] = {
        {"", false, true, ""}, {"  -  ", false, true, "-"}, {"", true, false, ""}, {" Read ", false, false, "Read"},
    };
    for (const Case &c : cases) {
        Plan.SetText(act, 3, c.text);
        Plan.SetFixed(3, c.fixed, false);
        EXPECT_EQ(Plan.IsEmptyRow(3), c.empty) << c.text.toStdString();
        EXPECT_EQ(Plan.Text(act, 3), c.trimmed);
    }
}

TEST_F(ScheduleCells, FixedRowsAroundARowAndColumnsFoundByHeader)
{
    Build(8, 16, {60, 60, 60, 60, 60});
    Plan.SetFixed(3, true, false);
    // Set by hand because no recompute has run yet, and the searches for a fixed row end at
    // LastRow.
    Plan.LastRow = 5;
    // Rows 1 and 3 are fixed. The search backwards starts above the given row and gives 0 when it
    // finds none. NextFixedFrom can return the row itself, NextFixedAfter cannot, and both give
    // LastRow + 1, here 6, when no fixed row follows.
    struct Case {
        int row, previous, nextFrom, nextAfter;
    } cases[] = {{1, 0, 1, 3}, {2, 1, 3, 3}, {3, 1, 3, 6}, {4, 3, 4, 6}, {6, 3, 6, 6}};
    for (const Case &c : cases) {
        EXPECT_EQ(Plan.PreviousFixed(c.row), c.previous) << c.row;
        EXPECT_EQ(Plan.NextFixedFrom(c.row), c.nextFrom) << c.row;
        EXPECT_EQ(Plan.NextFixedAfter(c.row), c.nextAfter) << c.row;
    }
    // The name returned for a row is that of the row above it, so row 3 gives "A2".
    EXPECT_EQ(Plan.ActivityName(3), "A2");
    Plan.SetText(Col(PlanCol::Activity), 2, "");
    EXPECT_EQ(Plan.ActivityName(3), "Unnamed activity");

    // A moved column is found at its new place.
    const int length = Col(PlanCol::Length);
    // Columns are looked up by their header each time, so a column number taken before a move must
    // not be used after it. An unknown header gives 0.
    Plan.Grid()->MoveColumn(length, 12);
    EXPECT_EQ(Col(PlanCol::Length), 12);
    EXPECT_EQ(Cell(PlanCol::Length, 1), "60");
    EXPECT_EQ(Col("No such column"), 0);
    Plan.SetFixed(3, false, false);
    Plan.UpdatePlan(false);
    // 960 minutes over 300 planned ones is a factor of 3.2, and 60 * 3.2 = 192. Row 2 has lost its
    // name but still counts with its length here; without it the result would be 240.
    EXPECT_EQ(Cell(PlanCol::ActLen, 1), "192"); // five hours stretched to sixteen

    // The cell selected in the grid is the table's selected cell, kept over a recompute.
    Plan.Grid()->setCurrentIndex(Plan.Grid()->model()->index(4, 3));
    EXPECT_EQ(Plan.SelRow, 4);
    EXPECT_EQ(Plan.SelCol, 3);
    Plan.UpdatePlan(false);
    EXPECT_EQ(Plan.Grid()->currentIndex().row(), 4);
    EXPECT_EQ(Plan.SelRow, 4);
}

// ---- The recompute ----

struct Layout {
    const char *name;
    // The length of the schedule in hours, while the planned and expected lengths of the rows are
    // in minutes.
    double total;
    QList<double> minutes;
    // The R flag of each row: a kept row holds its planned length as long as the kept rows fit
    // into the schedule.
    QList<bool> keep;
    QList<double> actLen, optLen;
    // The expected starts in hours. They serve for both layouts, since no row after the first is
    // fixed and the actual layout then equals the optimum.
    QList<double> starts;
    // The actual length as a percentage of the planned one. Rows without a planned length show
    // ">999".
    QList<QString> percent;
};

TEST_F(PlanComputation, LengthsAreFittedIntoTheSchedule)
{
    const Layout cases[] = {
        {"free rows doubled", 8, {60, 60, 120}, {false, false, false}, {120, 120, 240}, {120, 120, 240},
         {8, 10, 12}, {"200", "200", "200"}},
        {"a kept row that fits", 4, {60, 60, 120}, {true, false, false}, {60, 60, 120}, {60, 60, 120},
         {8, 9, 10}, {"100", "100", "100"}},
        {"a kept row that does not fit", 4, {300, 60}, {true, false}, {200, 40}, {200, 40}, {8, 8 + 200 / 60.0},
         {"67", "67"}},
        {"no lengths", 8, {0, 0, 0, 0}, {false, false, false, false}, {120, 120, 120, 120}, {120, 120, 120, 120},
         {8, 10, 12, 14}, {">999", ">999", ">999", ">999"}},
    };
    // Free rows share what the kept ones leave: 60 kept of 240 minutes leaves 180 for 60 and 120.
    // If the kept rows are too long, all are scaled: 300 + 60 into 240 is a factor of 2/3, giving
    // 200 and 40. Without any lengths, 480 minutes are split evenly into 120 each.
    for (const Layout &c : cases) {
        Build(8, c.total, c.minutes);
        for (int i = 0; i < c.keep.size(); ++i)
            Plan.SetRFlag(i + 1, c.keep[i], false);
        Plan.UpdatePlan(false);
        ASSERT_EQ(Plan.LastRow, c.minutes.size()) << c.name;
        for (int i = 0; i < c.minutes.size(); ++i) {
            const int row = i + 1;
            EXPECT_NEAR(Number(PlanCol::ActLen, row), c.actLen[i], 0.001) << c.name << " row " << row;
            EXPECT_NEAR(Number(PlanCol::OptLen, row), c.optLen[i], 0.001) << c.name << " row " << row;
            EXPECT_NEAR(Number(PlanCol::Start, row), c.starts[i], 0.001) << c.name << " row " << row;
            EXPECT_NEAR(Number(PlanCol::OptStart, row), c.starts[i], 0.001) << c.name << " row " << row;
            EXPECT_EQ(Cell(PlanCol::Percent, row), c.percent[i]) << c.name << " row " << row;
        }
        // The end of the schedule follows the last activity.
        EXPECT_NEAR(Plan.StartOf(Col(PlanCol::Start), c.minutes.size() + 1), 8 + c.total, 0.001) << c.name;
    }
}

TEST_F(PlanComputation, ScaleFactorModes)
{
    // Mode 0 scales just the free lengths: (7 - 1) / 3 = 2. Mode 1 scales kept and free lengths
    // together, when nothing is free (8 / 2 = 4) or the kept part does not fit (4 / 6). Mode 2
    // means there are no lengths at all, and the factor is 0.
    struct Case {
        double free, kept, span;
        int mode;
        double factor;
    } cases[] = {{3, 1, 7, 0, 2}, {0, 0, 8, 2, 0}, {0, 2, 8, 1, 4}, {1, 5, 4, 1, 4.0 / 6}, {1, 1, 2, 0, 1}};
    for (const Case &c : cases) {
        // Starts at a value that no case expects, so a call that did not set it would fail.
        double factor = -1;
        EXPECT_EQ(TScheduleTable::ScaleFactor(factor, c.free, c.kept, c.span), c.mode);
        EXPECT_DOUBLE_EQ(factor, c.factor);
    }
}

TEST_F(PlanComputation, AFixedRowSplitsTheDayIntoStretches)
{
    Build(8, 16, {60, 60, 60, 60});
    // Lunch at 12:00 ends the first stretch. Its three rows share the four hours from 8:00, 80
    // minutes each, and lunch itself gets the twelve hours up to the end at 24.
    SetRow(4, 60, "Lunch", 12);
    Plan.UpdatePlan(false);
    for (int row = 1; row <= 3; ++row)
        EXPECT_NEAR(Number(PlanCol::ActLen, row), 80, 0.001) << row;
    EXPECT_EQ(Cell(PlanCol::Start, 2), "09:20");
    EXPECT_EQ(Cell(PlanCol::Start, 3), "10:40");
    EXPECT_EQ(Cell(PlanCol::Start, 4), "12:00");
    EXPECT_NEAR(Number(PlanCol::ActLen, 4), 720, 0.001);
    // The optimum ignores the fixed time: four hours of sixteen each.
    EXPECT_EQ(Cell(PlanCol::OptStart, 4), "20:00");
    // The delay is the actual start minus the optimum one in minutes: 12:00 less 20:00 is -480.
    // The two shifts count from the start of the day at 8:00 instead, 4 and 12 hours.
    EXPECT_EQ(Cell(PlanCol::Delay, 4), "-480");
    EXPECT_EQ(Cell(PlanCol::ActShift, 4), "04:00");
    EXPECT_EQ(Cell(PlanCol::OptShift, 4), "12:00");
    EXPECT_EQ(Cell(PlanCol::Total, 4), "04:00");
    EXPECT_EQ(Plan.LengthText, "16");
}

TEST_F(PlanComputation, AFixedTimeAfterMidnightIsTheNextDaysAndLengthensTheSchedule)
{
    Build(22, 2, {60, 60});
    // 1.5 lies before the start at 22:00 and so means 25.5. That is 3.5 hours on, so the schedule
    // grows from 2 to 3.5 hours, and row 1 fills the 210 minutes up to the fixed time.
    SetRow(2, 60, "Night", 1.5);
    Plan.UpdatePlan(false);
    EXPECT_DOUBLE_EQ(Number(PlanCol::Start, 2), 25.5);
    EXPECT_EQ(Cell(PlanCol::Start, 2), "01:30");
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 3.5);
    EXPECT_NEAR(Number(PlanCol::ActLen, 1), 210, 0.001);
    EXPECT_EQ(Plan.LengthText, "3.5");
}

TEST_F(PlanComputation, MarginsAreATenthOfTheOptimumLengthWithinTwoAndTen)
{
    // Pairs of optimum length and margin in minutes. A tenth of 15 is 1.5 and is raised to 2, and
    // a tenth of 200 is 20 and is cut to 10.
    const double cases[][2] = {{15, 2}, {50, 5}, {200, 10}, {45, 4.5}};
    for (const auto &c : cases) {
        // The schedule is just as long as its one row, so the factor is 1 and the optimum length
        // equals the planned one.
        Build(8, c[0] / 60, {c[0]});
        Plan.UpdatePlan(false);
        EXPECT_NEAR(Number(PlanCol::OptLen, 1), c[0], 0.001);
        EXPECT_DOUBLE_EQ(Number(PlanCol::Marg, 1), c[1]) << c[0];
    }
}

TEST_F(PlanComputation, DelaysUnderAMinuteShowZeroAndSmallOnesOneDecimal)
{
    // Two hours of two free hour-long rows; the second fixed at 9:00 + delay.
    const struct {
        double minutes;
        QString shown;
    } cases[] = {{0.6, "0"}, {5.25, "5.3"}, {-12.4, "-12"}, {30, "30"}};
    for (const auto &c : cases) {
        Build(8, 2, {60, 60});
        // The optimum start of row 2 is 9:00, so a fixed time that many minutes from 9:00 gives
        // exactly the wanted delay. Negative minutes make the row early.
        SetRow(2, 60, "Second", 9 + c.minutes / 60);
        Plan.UpdatePlan(false);
        EXPECT_EQ(Cell(PlanCol::Delay, 2), c.shown) << c.minutes;
        EXPECT_EQ(Cell(PlanCol::Delay, 1), "0");
    }
}

TEST_F(PlanComputation, RowCountKeepsTheTypingRowOnlyWhenSelectedBelowTheLast)
{
    Build(8, 6, {60, 60, 60});
    Plan.Select(Col(PlanCol::Activity), 2);
    Plan.UpdatePlan(false);
    // With the selection inside the plan, the header and the three rows are all that stay.
    EXPECT_EQ(Plan.RowCount(), 4);
    Plan.Grid()->SetRowCount(10);
    Plan.Select(Col(PlanCol::Activity), 5);
    // Cleared first, so the checks below show what the argument of UpdatePlan does: false leaves
    // the mark alone and true sets it.
    Plan.SetModified(false);
    Plan.UpdatePlan(false);
    // With the selection below the last row, one empty row is kept as well: the header, three
    // activities and the row for typing.
    EXPECT_EQ(Plan.RowCount(), 5);
    EXPECT_EQ(Plan.SelRow, 5);
    EXPECT_FALSE(Plan.Modified);
    Plan.UpdatePlan(true);
    EXPECT_TRUE(Plan.Modified);
}

TEST_F(PlanComputation, AStretchOfNoRowsIsReportedAndSkipped)
{
    Build(8, 6, {60, 60});
    Plan.UpdatePlan(false);
    const QString before = Cell(PlanCol::ActLen, 2);
    // With first and last row equal, the stretch holds no rows to share its time. The call reports
    // that and leaves the cells as they were.
    Plan.UpdateSchedule(2, 2);
    EXPECT_EQ(D.Messages.Last(), "Last=First in UpdateSchedule");
    EXPECT_EQ(Cell(PlanCol::ActLen, 2), before);
}

TEST_F(PlanComputation, ElapsedTimeAndTheCurrentRow)
{
    Build(22, 5, {60, 60, 60});
    SetRow(2, 60, "B", 23.5);
    // 1:00 comes after midnight and counts as 25, so 3 hours have passed since 22:00. Without the
    // extra day the result would be negative.
    SetRow(3, 60, "C", 1);
    Plan.UpdatePlan(false);
    EXPECT_DOUBLE_EQ(Plan.ElapsedToRow(1), 0);
    EXPECT_DOUBLE_EQ(Plan.ElapsedToRow(2), 1.5);
    EXPECT_DOUBLE_EQ(Plan.ElapsedToRow(3), 3);

    // The lengths add up to the eight hours exactly, so nothing is scaled: the rows start at 8, 10
    // and 12, and the last ends at 16.
    Build(8, 8, {120, 120, 240});
    Plan.UpdatePlan(false);
    const double sec = 1.0 / 3600;
    // Row 0 means that no row is current. The allowance of 30 seconds holds at the end too: 29
    // seconds before 16:00 the schedule already counts as over.
    struct Case {
        double now;
        int row;
    } cases[] = {
        {9, 1},          {10 - 31 * sec, 1}, {10 - 29 * sec, 2}, // 30 seconds early counts as begun
        {16 - 31 * sec, 3}, {16 - 29 * sec, 0}, {7.9, 0},        // before the start: tomorrow's
    };
    for (const Case &c : cases)
        EXPECT_EQ(Plan.CurrentRow(c.now), c.row) << c.now;
}

} // namespace
