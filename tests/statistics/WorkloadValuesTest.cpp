// The values, colours and hidden numbers that the workload calendar writes
// into its month panels and year panels in each display mode.
#include "statistics/WorkloadFixture.h"

#include "core/text/NumberDateFormat.h"

using WorkloadValues = WorkloadFixture;

// Day 1 is 1 March 2021, so in a March panel the row, the day of the month and the day number are
// the same number; the row indexes below rely on this.
TEST_F(WorkloadValues, ScheduledDaysSumsAndAveragesByMode)
{
    Schedule(12, 3, 2);
    Schedule(20, 1, 0);
    Db->DataRecord.OldestLastDay = 10;
    struct Case {
        TWorkloadMode mode;
        QString day12, day20, sum, average; // 22 counted days: 10..31
    } cases[] = {
        {dmAll, "3+2", "1+0", "6", "0.3"},
        {dmItems, "3", "1", "4", "0.2"},
        {dmTopics, "2", "0", "2", "0.1"},
    };
    // The averages divide by the 22 days from the schedule's first day to the month's end: 6 / 22
    // = 0.27 gives "0.3", 4 / 22 gives "0.2" and 2 / 22 gives "0.1".
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        const TWorkloadCells march = Month(c.mode, 3);
        EXPECT_EQ(Value(march, 9), "-");  // before the schedule's first day
        EXPECT_EQ(Value(march, 10), "-"); // nothing on the first day
        EXPECT_EQ(Value(march, 12), c.day12);
        EXPECT_EQ(Value(march, 20), c.day20);
        EXPECT_EQ(Value(march, 31), "-"); // beyond the workload file
        EXPECT_EQ(march.Cell(1, WorkloadSumRow).Text, "Sum");
        EXPECT_EQ(Value(march, WorkloadSumRow), c.sum);
        EXPECT_EQ(Value(march, WorkloadAverageRow), c.average);
    }
    const TWorkloadCells march = Month(dmAll, 3);
    EXPECT_EQ(march.Cell(0, 0).Text, "No");
    EXPECT_EQ(march.Cell(1, 0).Text, "Mar 2021");
    EXPECT_EQ(march.Cell(2, 0).Text, "Reps (i+t)");
    EXPECT_EQ(march.Cell(0, 12).Text, "12.");
    // The hidden day number is repeated in the three columns, so a lookup from any of them finds
    // the same day.
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(march.Cell(col, 12).Number, 12);
    EXPECT_EQ(march.Cell(1, 12).Text, FormatDateTime("c, ddd", EncodeDate(2021, 3, 12)));
}

TEST_F(WorkloadValues, AShortMonthBeforeTheScheduleShowsDashesAndFillerRows)
{
    Db->DataRecord.OldestLastDay = 10;
    const TWorkloadCells february = Month(dmAll, 2);
    EXPECT_EQ(february.Cell(0, 28).Text, ""); // before day 1: no number
    EXPECT_LT(february.Cell(2, 28).Number, 1);
    EXPECT_EQ(Value(february, 28), "-");
    // February 2021 has 28 days. The rows left over hold a single space, unlike the empty number
    // cell of a real day before day 1.
    for (int row : {29, 30, 31})
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(february.Cell(col, row).Text, " ") << row;
    // No day of February reaches day 10, so the average has no days to divide by and must still
    // show 0.
    EXPECT_EQ(Value(february, WorkloadSumRow), "0");
    EXPECT_EQ(Value(february, WorkloadAverageRow), "0");
}

TEST_F(WorkloadValues, RetentionDaysShowTheirOwnAndTheirBackValues)
{
    // 12 of 13 passed (92.3 %); 37 of 42 passed by the previous day (88.1 %).
    const TRetentionDayRecord own{0, 12, 0, 0, 1, 0}, back{0, 30, 7, 0, 5, 0};
    Retention(5, own, back);
    Retention(6, {}, back);
    Retention(7, own);
    // Day 33 is 2 April: it stays out of the March figures and feeds the April average below.
    Retention(33, own);
    const TWorkloadCells march = Month(dmRetention, 3);
    EXPECT_EQ(Value(march, 5), "92.3->88.1");
    EXPECT_EQ(Value(march, 6), "-->88.1");
    EXPECT_EQ(Value(march, 7), "92.3");
    EXPECT_EQ(Value(march, 8), "-");
    // With both values present the colour follows their mean, (92.3 + 88.1) / 2 = 90.2, as a whole
    // percent.
    EXPECT_EQ(march.Cell(0, 5).Color, PercentTextColor(FormatFloat("0%", (12.0 / 13 + 37.0 / 42) * 50)));
    EXPECT_EQ(march.Cell(3, 5).Color, march.Cell(0, 5).Color);
    EXPECT_EQ(march.Cell(0, 7).Color, PercentTextColor("92%"));
    EXPECT_EQ(Value(march, WorkloadSumRow), "N/A");
    // Days 5 and 7 share one own record and days 5 and 6 one back record, so the averages equal
    // the single-day values.
    EXPECT_EQ(Value(march, WorkloadAverageRow), "92.3+88.1");
    // Retention without back values: the retention alone.
    EXPECT_EQ(Value(Month(dmRetention, 4), WorkloadAverageRow), "92.3");
    // Back values alone.
    Retention(5, {}, back);
    // The own records of both day 5 and day 7 have to be zeroed; if either stayed, March would
    // still have a retention of its own to show.
    Retention(7, {});
    EXPECT_EQ(Value(Month(dmRetention, 3), WorkloadAverageRow), "88.1");
}

TEST_F(WorkloadValues, RepetitionsAndNewItemsByDay)
{
    Retention(5, {2, 12, 0, 0, 1, 3}, {0, 4, 0, 0, 0, 5});
    Retention(9, {1, 0, 0, 0, 0, 0});
    const TWorkloadCells cases = Month(dmCases, 3);
    EXPECT_EQ(Value(cases, 5), "15+5"); // max(13 + 2, 4) + max(3, 5)
    EXPECT_EQ(Value(cases, 6), "-");
    EXPECT_EQ(cases.Cell(0, 5).Color, CasesTextColor("18%"));
    // The sum adds the days' own reviews, 3, not the larger back count of 5 shown in the cell of
    // day 5. Repetitions are 15 from day 5 plus the new item of day 9.
    EXPECT_EQ(Value(cases, WorkloadSumRow), "16+3");
    EXPECT_EQ(Value(cases, WorkloadAverageRow), "1+0"); // over 31 days
    const TWorkloadCells newItems = Month(dmNewItems, 3);
    EXPECT_EQ(Value(newItems, 5), "2");
    EXPECT_EQ(Value(newItems, 6), "0");
    EXPECT_EQ(Value(newItems, WorkloadSumRow), "3");
    EXPECT_EQ(Value(newItems, WorkloadAverageRow), "0");
    // The days after today do not count for the average.
    Db->SessionToday = 9;
    // With today at day 9 the divisor drops from 31 to 9, but 3 / 9 = 0.33 still rounds to 0; the
    // repetitions below do change, 16 / 9 = 1.78 giving 2.
    EXPECT_EQ(Value(Month(dmNewItems, 3), WorkloadAverageRow), "0");
    EXPECT_EQ(Value(Month(dmCases, 3), WorkloadAverageRow), "2+0"); // 16 / 9, 3 / 9
}

TEST_F(WorkloadValues, YearPanelsByMode)
{
    // Today, day 100, sets the divisor of the daily figures in the past modes: 133 / 100 gives 1
    // and 20 / 100 gives 0.2.
    Db->SessionToday = 100;
    Schedule(12, 3, 2);
    Schedule(20, 1, 0);
    Db->DataRecord.OldestLastDay = 10;
    Retention(32, {20, 0, 100, 0, 0, 0}); // 1 April: 100 graded, 20 new
    Retention(40, {0, 12, 0, 0, 1, 0});
    struct Case {
        TWorkloadMode mode;
        QString march, april, annual, monthly, daily;
    } cases[] = {
        {dmAll, "0.2", "0", "6", "6", "0"},
        {dmCases, "   0+0   ", "   4+0   ", "133", "133", "1+0=1"},
        {dmNewItems, "   0", "   1", "20", "20", "0.2"},
        // 112 passes among 113 graded and 20 new; the back values of days
        // without back repetitions count -0.01 each.
        {dmRetention, "-", "84.2->?", "N/A", "N/A", "84.2->-0.8"},
    };
    // The year panel averages March over its full 31 days, 6 / 31 = 0.19, hence "0.2" where the
    // month panel shows "0.3". In April 133 / 30 gives 4 and 20 / 30 gives 1. The counted data of
    // a mode falls in one month, so the monthly figure equals the annual one.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        TWorkloadCells cells;
        cells.SetSize(8, 35);
        // The second panel of a grid one panel wide: the second layer.
        FillYearPanel(cells, Fill(c.mode), 2, 2021, 1);
        // A layer takes 16 rows: a header, twelve months and three summary rows. The second layer
        // therefore starts at row 16, with January at 17, March at 19 and the summary at 29 to 31,
        // while the first layer stays untouched.
        EXPECT_EQ(cells.Cell(2, 0).Text, "");
        EXPECT_EQ(cells.Cell(1, 17).Text, "2021 Jan");
        EXPECT_EQ(cells.Cell(0, 17).Text, ""); // before the first month
        EXPECT_EQ(cells.Cell(0, 19).Text, "1.");
        // Months are numbered from the one holding day 1, so March 2021 is month 1 and January and
        // February have no number.
        EXPECT_EQ(cells.Cell(2, 19).Number, 1);
        EXPECT_EQ(cells.Cell(2, 19).Text, c.march);
        EXPECT_EQ(cells.Cell(2, 20).Text, c.april);
        EXPECT_EQ(cells.Cell(1, 29).Text, "Annual");
        EXPECT_EQ(cells.Cell(2, 29).Text, c.annual);
        EXPECT_EQ(cells.Cell(1, 30).Text, "Monthly");
        EXPECT_EQ(cells.Cell(2, 30).Text, c.monthly);
        EXPECT_EQ(cells.Cell(1, 31).Text, "Daily");
        EXPECT_EQ(cells.Cell(2, 31).Text, c.daily);
    }
    // A year without data.
    for (auto [mode, monthly, daily] : {std::tuple{dmCases, "0", "0"}, std::tuple{dmRetention, "N/A", "N/A"}}) {
        TWorkloadCells cells;
        cells.SetSize(4, 35);
        // The whole of 2019 lies before day 1, so the averages have nothing to count: cases fall
        // back to 0 and retention to N/A. Panel 1 is in the first layer, which puts these summary
        // rows at 14 and 15.
        FillYearPanel(cells, Fill(mode), 1, 2019, 1);
        EXPECT_EQ(cells.Cell(1, 0).Text, "2019");
        EXPECT_EQ(cells.Cell(2, 1).Text, "-");
        EXPECT_EQ(cells.Cell(2, 14).Text, monthly);
        EXPECT_EQ(cells.Cell(2, 15).Text, daily);
    }
}
