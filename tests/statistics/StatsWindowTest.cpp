// The statistics window over its model: the grid, dragged rows, the layout,
// editing with Enter, the clock's respect for a typed alarm, the status bar
// and the services that the rest of the program calls.
#include "support/Screenshots.h"
#include "statistics/StatsFixture.h"

#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/StringGrid.h"
#include "statistics/Stats.h"
#include "statistics/StatisticsServices.h"

#include <QApplication>
#include <QLabel>

// Runs a real TStats window over the open collection of the base fixture and drives it as the
// program does, through its grid and through StatisticsServices. Edits go from the grid into the
// model and the header, and refreshes come back from the model into the grid. The window is
// created after the collection and the default row order are in place, and destroyed before they
// are taken away.
class StatsWindowTest : public StatsFixture {
protected:
    void SetUp() override
    {
        StatsFixture::SetUp();
        Window = std::make_unique<TStats>();
    }
    void TearDown() override
    {
        Window.reset();
        StatsFixture::TearDown();
    }
    // Finds the value by row name, so a test still reads the right cell after rows have been
    // dragged.
    QString Cell(const char *row) const
    {
        TStringGrid *grid = Window->StringGrid1;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->Cell(0, r) == QLatin1String(row))
                return grid->Cell(1, r);
        // A visible marker rather than an empty text, so that a missing row cannot pass for an
        // empty value.
        return "<no row>";
    }
    std::unique_ptr<TStats> Window;
};

TEST_F(StatsWindowTest, UpdateFillsTheGridByNameWhereverARowStands)
{
    // Constructing a window makes it the one StatsWindow returns, and the services below act on
    // that window.
    ASSERT_EQ(StatsWindow(), Window.get());
    TStringGrid *grid = Window->StringGrid1;
    EXPECT_EQ(grid->RowCount(), StatRowCount);
    EXPECT_EQ(grid->Cell(0, 0), "Date");
    EXPECT_EQ(grid->Cell(0, 40), "A-Factor");
    // A dragged row moves with its value and keeps being updated there.
    grid->MoveRow(7, 0); // "Total"
    EXPECT_EQ(grid->Cell(0, 0), "Total");
    EXPECT_EQ(StatRowNames[0], "Total");
    // The header changes after the drag, so the new figure can reach row 0 only if the refresh
    // follows the name and not the old position.
    Db->DataRecord.Total = 4321;
    StatisticsServices().Update();
    EXPECT_EQ(grid->Cell(1, 0), "4,321 el.");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(Cell("Memorized items"), "0 it.");
    EXPECT_EQ(grid->CellColor(1, Window->Model.RowOf("Memorized items")), QColor(0, 0, 255));
    EXPECT_TRUE(grid->CellBold(1, Window->Model.RowOf("Memorized items")));
    // A later window shows the dragged order.
    TStats later;
    EXPECT_EQ(later.StringGrid1->Cell(0, 0), "Total");
    // The most recently built window takes over as the current one.
    EXPECT_EQ(StatsWindow(), &later);
}

TEST_F(StatsWindowTest, NoCollectionLeavesEveryCell)
{
    // The marker goes into both the grid and the model, so that copying unchanged model values to
    // the grid would not disturb it; only recomputing the row would.
    Window->StringGrid1->SetCell(1, 3, "before");
    Window->Model.Rows[3].Value = "before";
    Db->CloseDatabase();
    StatisticsServices().Update();
    EXPECT_EQ(Window->StringGrid1->Cell(1, 3), "before");
}

TEST_F(StatsWindowTest, EnterStoresTheValueAndRefreshes)
{
    TStringGrid *grid = Window->StringGrid1;
    const int row = Window->Model.RowOf("Rep count");
    // Setting data through the item model takes the same path as finishing an edit with Enter.
    grid->model()->setData(grid->model()->index(row, 1), "1,234");
    EXPECT_EQ(Db->DataRecord.TotalRepetitionsCounter, 1234);
    EXPECT_EQ(grid->Cell(1, row), "1,234"); // refreshed by Update
    const int fi = Window->Model.RowOf("Average FI");
    grid->model()->setData(grid->model()->index(fi, 1), "50");
    EXPECT_EQ(Db->DataRecord.DefaultFI, 20);
    // The figure in brackets is the stored default, already clamped from 50 to 20.
    EXPECT_TRUE(grid->Cell(1, fi).endsWith("% (20%)"));
}

// A timer refresh must not overwrite minutes that the user is still typing, so the window has to
// be visible and active and the alarm cell current.
TEST_F(StatsWindowTest, TheClockLeavesATypedAlarmAlone)
{
    Window->show();
    QApplication::setActiveWindow(Window.get());
    TStringGrid *grid = Window->StringGrid1;
    const int row = Window->Model.RowOf("Alarm");
    grid->setCurrentIndex(grid->model()->index(row, 1));
    // The typed text is placed in the model as well as the grid, since a refresh copies the
    // model's value into the cell.
    Window->Model.Rows[row].Value = "15";
    grid->SetCell(1, row, "15");
    StatisticsServices().UpdateTime(false);
    EXPECT_EQ(grid->Cell(1, row), "15");
    // Another row current and the grid without focus: the clock writes.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->clearFocus();
    StatisticsServices().UpdateTime(false);
    // No alarm is set in the double, so the row falls back to a dash once the clock may write
    // again.
    EXPECT_EQ(grid->Cell(1, row), "-");
    // Hidden: the timer's refresh is skipped, an explicit one is not.
    Window->hide();
    grid->SetCell(1, row, "x");
    Window->Model.Rows[row].Value = "x";
    StatisticsServices().UpdateTime(false);
    EXPECT_EQ(grid->Cell(1, row), "x");
    // The argument forces the refresh even though the window is hidden.
    StatisticsServices().UpdateTime(true);
    EXPECT_EQ(grid->Cell(1, row), "-");
}

// The first column takes 43% of the width, rounded, and the second the rest: 301 gives 129 and
// 172. The row height is the height divided by 41 rows, less one, and never under 17.
TEST_F(StatsWindowTest, LayoutGivesColumnsAndRowHeights)
{
    struct Case {
        int w, h, font;
        TStatsLayout expected;
    } cases[] = {
        {500, 820, 9, {215, 285, 19, 9}},    // 20 - 1; font lowered to 8, raised to 9
        {1000, 1640, 12, {430, 570, 39, 12}}, // 40 - 1
        {301, 300, 12, {129, 172, 17, 9}},   // 7: 17; font lowered to 6, raised to 9
        {100, 41 * 18, 14, {43, 57, 17, 9}}, // exactly 18: 17
    };
    for (const Case &c : cases) {
        const TStatsLayout l = StatsLayout(c.w, c.h, c.font);
        EXPECT_EQ(l.Col0, c.expected.Col0) << c.w;
        EXPECT_EQ(l.Col1, c.expected.Col1) << c.w;
        EXPECT_EQ(l.RowHeight, c.expected.RowHeight) << c.h;
        EXPECT_EQ(l.FontSize, c.expected.FontSize) << c.h;
    }
    Window->resize(700, 900);
    Window->show();
    // Called directly so that the column widths are settled before they are measured.
    Window->FormResize();
    const int w = Window->StringGrid1->viewport()->width();
    EXPECT_EQ(Window->StringGrid1->ColWidth(0), int(std::nearbyint(0.43 * w)));
    KeepScreenshot(Window.get(), QStringLiteral("statistics_window"));
}

TEST_F(StatsWindowTest, StatusBarLabelsAndCaption)
{
    TStatBar bar;
    // The program-wide record keeps only a pointer to this local bar, so it is cleared below
    // before the bar goes out of scope.
    StartupWindows().StatBar = &bar;
    Header([](TDataRecord &r) {
        r.MemorizedCount = 2;
        r.ItemMemorized = 2;
    });
    Db->Outstanding->Clear(true);
    Db->Drill->Clear(true);
    DayFigures.MaxOutstanding = 0;
    // A refresh of the statistics also writes the status bar labels when a bar is registered.
    StatisticsServices().Update();
    EXPECT_EQ(bar.MemorizedLabel->text(), "2 it+0 top");
    EXPECT_EQ(bar.OutstandingLabel->text(), "Done!");
    StartupWindows().StatBar = nullptr;
    StatisticsServices().SetCaption("Statistics [test]");
    EXPECT_EQ(Window->windowTitle(), "Statistics [test]");
}

// The refused text does not stay in the grid: the cell goes back to the model's value.
TEST_F(StatsWindowTest, OtherRowsCannotBeEdited)
{
    TStringGrid *grid = Window->StringGrid1;
    const int row = Window->Model.RowOf("Period");
    grid->model()->setData(grid->model()->index(row, 1), "3");
    EXPECT_EQ(Messages.Last(), "Period entry cannot be modified");
    EXPECT_EQ(grid->Cell(1, row), Window->Model.Value("Period"));
    EXPECT_NE(grid->Cell(1, row), "3");
}
