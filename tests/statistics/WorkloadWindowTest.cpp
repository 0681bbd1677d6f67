// The workload calendar window: its panels as the window grows, navigation
// within the years it shows, Home and End, the day carried across pages,
// browsing a day, date formats, closing, refreshing, and its graph page.
#include "statistics/WorkloadFixture.h"

#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/IniFile.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/StringGrid.h"
#include "statistics/StatisticsServices.h"
#include "statistics/workload/Workload.h"
#include "statistics/workload/WorkloadGraph.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>

namespace {

// Records the browsers the calendar opens.
class TBrowsingMain : public TCollectionMainWindow {
public:
    QStringList Subsets;
    QList<std::array<int, 3>> Outstanding;
    void OpenSubsetBrowser(const QString &file) override { Subsets << file; }
    void BrowseOutstandingDays(int first, int last, int mode) override { Outstanding.append({first, last, mode}); }
};

} // namespace

class WorkloadWindow : public WorkloadFixture {
protected:
    void SetUp() override
    {
        WorkloadFixture::SetUp();
        FOldMain = Services().SetMainWindow(&Browsing);
        FOldSettings = ProgramSettings;
        Schedule(12, 3, 2);
        Schedule(70, 1, 0); // 9 May 2021
        Db->DataRecord.OldestLastDay = 10;
    }
    void TearDown() override
    {
        delete W;
        ProgramSettings = FOldSettings;
        WorkloadDisplayMode = dmAll;
        Services().SetMainWindow(FOldMain);
        WorkloadFixture::TearDown();
    }
    TWorkload &Open(int width = 900, int height = 700)
    {
        ProgramSettings.WorkloadWidth = width;
        ProgramSettings.WorkloadHeight = height;
        W = new TWorkload();
        W->show();
        QApplication::processEvents();
        return *W;
    }
    void SetMode(TWorkloadMode mode)
    {
        W->TypeCombo->setCurrentIndex(int(mode));
        W->TypeComboChange();
    }
    // The day number of the daily grid's selected cell.
    int SelectedDay() const { return Selected(*W->StringGrid1); }
    int SelectedMonth() const { return Selected(*W->StringGrid2); }
    static int Selected(TStringGrid &grid) { return grid.Object(grid.currentIndex().column(), grid.currentIndex().row()); }

    TBrowsingMain Browsing;
    TWorkload *W = nullptr;

private:
    TMainWindowServices *FOldMain = nullptr;
    TProgramSettings FOldSettings;
};

TEST_F(WorkloadWindow, PanelsFollowTheSizeAndTheSecondLayerStays)
{
    EXPECT_FALSE(StatisticsServices().WorkloadExists());
    TWorkload &w = Open(400, 300);
    EXPECT_TRUE(StatisticsServices().WorkloadExists());
    EXPECT_EQ(w.MBinLayers, 1);
    w.resize(1200, 850);
    QApplication::processEvents();
    const int width = w.StringGrid1->viewport()->width();
    EXPECT_EQ(w.BinNo, width / w.BinWidth + 1);
    EXPECT_EQ(w.MBinCols, width / w.MBinWidth);
    EXPECT_EQ(w.StringGrid1->ColCount(), 4 * w.BinNo);
    EXPECT_EQ(w.StringGrid2->ColCount(), 8 * w.MBinCols);
    EXPECT_EQ(w.StringGrid1->ColWidth(4 * w.BinNo - 1), 0);
    EXPECT_EQ(w.MBinLayers, 2);
    // A month a panel from today's.
    EXPECT_EQ(w.StringGrid1->Cell(1, 0), "Apr 2021");
    EXPECT_EQ(w.StringGrid1->Cell(5, 0), "May 2021");
    w.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(w.MBinLayers, 2);
    delete W;
    W = nullptr;
    EXPECT_FALSE(StatisticsServices().WorkloadExists());
}

TEST_F(WorkloadWindow, NavigationStaysWithinTheYearsShown)
{
    TWorkload &w = Open();
    w.DYear = 1987;
    w.DMonth = 5;
    w.BackClick();
    w.Back4Click();
    EXPECT_EQ(w.DMonth, 5);
    // Left from the first panel in January 1987: December of the same year.
    w.DMonth = 1;
    w.FocusDailyCell(2 - 4, 3); // the first panel's day column is 2
    EXPECT_EQ(w.DMonth, 12);
    EXPECT_EQ(w.DYear, 1987);
    EXPECT_EQ(w.StringGrid1->Cell(1, 0), "Dec 1987");
    w.DYear = 2050;
    w.DMonth = 3;
    w.AheadClick();
    w.Ahead4Click();
    EXPECT_EQ(w.DMonth, 3);

    // Three year panels in two layers: four panels forward move five years.
    w.ShowPage(1);
    w.MBinCols = 3;
    w.MBinLayers = 2;
    struct Case {
        int from;
        bool ahead;
        int to;
    } cases[] = {{2000, true, 2005}, {2005, false, 2000}, {2048, true, 2050}, {1989, false, 1987}};
    for (const Case &c : cases) {
        w.MYear = c.from;
        c.ahead ? w.Ahead4Click() : w.Back4Click();
        EXPECT_EQ(w.MYear, c.to) << c.from;
    }
    w.MYear = 2050;
    w.AheadClick();
    EXPECT_EQ(w.MYear, 2050);
    EXPECT_EQ(w.StringGrid2->Cell(1, 0), "2050");
}

TEST_F(WorkloadWindow, HomeAndEndByMode)
{
    TWorkload &w = Open();
    struct Case {
        TWorkloadMode mode;
        int homeMonth, endMonth, endDay;
    } cases[] = {
        {dmAll, 3, 5, 70},      // the schedule's first day .. its last day
        {dmRetention, 3, 4, 46}, // day 1 .. today
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetMode(c.mode);
        w.HomeClick();
        EXPECT_EQ(w.DMonth, c.homeMonth);
        EXPECT_EQ(w.DDay, 1);
        EXPECT_EQ(SelectedDay(), 10); // the schedule's first day is selected
        w.End_Click();
        EXPECT_EQ(w.DMonth, c.endMonth);
        EXPECT_EQ(SelectedDay(), c.endDay);
    }
    SetMode(dmAll);
    w.ShowPage(1);
    w.End_Click();
    EXPECT_EQ(w.MYear, 2021);
    EXPECT_EQ(SelectedMonth(), 3); // May
    w.HomeClick();
    EXPECT_EQ(SelectedMonth(), 1); // March
}

TEST_F(WorkloadWindow, TheDayIsCarriedAcrossPages)
{
    TWorkload &w = Open();
    w.ViewWorkloadDay(12);
    EXPECT_EQ(SelectedDay(), 12);
    w.ShowPage(1);
    EXPECT_EQ(w.TheDayNo, 12);
    EXPECT_EQ(w.MYear, 2021);
    EXPECT_EQ(SelectedMonth(), 1);
    w.MoveMonthlyCell(Qt::Key_Down); // April
    w.ShowPage(0);
    EXPECT_EQ(w.DMonth, 4);
    EXPECT_EQ(SelectedDay(), w.TheDayNo);
    EXPECT_EQ(w.TheDay, 12); // the day of the month kept
    EXPECT_EQ(SelectedDay(), Db->IntegerDayOfProcess(2021, 4, 12));
    // In the past modes the year shown is the last panel.
    SetMode(dmRetention);
    w.MBinCols = 2;
    w.ShowPage(1);
    EXPECT_EQ(w.MYear, 2021 - w.MBinLayers * 2 + 1);
    // The graph page gives its first day.
    w.ShowPage(2);
    auto *graph = w.findChild<TWorkloadForm *>(QStringLiteral("WorkloadForm"));
    ASSERT_NE(graph, nullptr);
    w.ShowPage(0);
    EXPECT_EQ(w.TheDayNo, graph->Graph->FirstPoint);
    // Opening a month from the monthly page.
    w.ShowPage(1);
    w.SelectMonthCell(5, 2021);
    w.BrowseClick();
    EXPECT_EQ(w.ActivePage(), 0);
    EXPECT_EQ(w.DMonth, 5);
}

// Each panel of the daily grid is a calendar month: a day in a later panel is
// selected in its own row, whatever the lengths of the months before it.
TEST_F(WorkloadWindow, ADayInALaterPanelIsSelectedInItsOwnRow)
{
    TWorkload &w = Open(1600);
    ASSERT_GE(w.BinNo, 3);
    w.DYear = 2021;
    w.DMonth = 6; // June (30 days), July (31), August
    w.FillDailyGrid();
    const std::pair<int, int> days[] = {{6, 30}, {7, 1}, {7, 31}, {8, 5}};
    for (const auto &[month, day] : days) {
        const int dayNo = Db->IntegerDayOfProcess(2021, month, day);
        w.SelectDayCell(dayNo);
        EXPECT_EQ(SelectedDay(), dayNo) << month << "/" << day;
        EXPECT_EQ(w.StringGrid1->currentIndex().row(), day);
        EXPECT_EQ(w.DMonth, 6) << "the panels stay";
    }
}

TEST_F(WorkloadWindow, BrowsingADay)
{
    TWorkload &w = Open();
    w.BrowseDayReps(12); // scheduled
    ASSERT_EQ(Browsing.Outstanding.size(), 1);
    EXPECT_EQ(Browsing.Outstanding[0], (std::array<int, 3>{12, 12, 0}));
    w.BrowseDayReps(9); // before the schedule: its repetitions
    EXPECT_EQ(Browsing.Subsets, QStringList{Db->GetHistorySubsetFile(9)});
    const int shown = Messages.Shown();
    w.BrowseDayReps(80); // future, nothing scheduled
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), "No elements found on May 19, 2021");
    SetMode(dmCases);
    w.BrowseDayReps(12); // past modes browse the day's repetitions
    EXPECT_EQ(Browsing.Subsets.size(), 2);
    w.BrowseDayReps(0);
    EXPECT_EQ(Browsing.Subsets.size(), 2);
    EXPECT_EQ(Browsing.Outstanding.size(), 1);
}

TEST_F(WorkloadWindow, DateFormats)
{
    TWorkload &w = Open();
    EXPECT_EQ(w.FormatCombo->currentText(), "c, ddd");
    w.ShowPage(1);
    for (auto [name, pattern] : {std::pair{"Full", "mmm dd, yyyy, ddd"}, {"Classic", "c"}, {"Weekday", " dd - ddd"},
                                 {"Simple", " dd mmm"}, {"Default", "c, ddd"}}) {
        w.FormatCombo->setCurrentText(name);
        w.FormatComboChange();
        EXPECT_EQ(w.ActivePage(), 0);
        EXPECT_EQ(ProgramSettings.WorkloadDateFormat, pattern);
        const int day = w.StringGrid1->Object(1, 12);
        EXPECT_EQ(w.StringGrid1->Cell(1, 12), FormatDateTime(pattern, Db->DayNoToDate(day))) << name;
    }
    w.ViewWorkloadDay(12);
    EXPECT_EQ(w.StringGrid1->Cell(1, 12), "3/12/2021, Fri");
}

TEST_F(WorkloadWindow, ClosingKeepsWidthsBoundsAndTheMode)
{
    TWorkload &w = Open();
    SetMode(dmRetention);
    w.StringGrid2->SetColWidth(1, 10);
    w.StringGrid1->SetColWidth(4, 300); // the second panel
    W = nullptr; // deleted on close
    w.setAttribute(Qt::WA_DeleteOnClose);
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first panel that differs gives all three widths, held to 40..250.
    EXPECT_EQ(ProgramSettings.MWorkloadColumns[0], 40);
    EXPECT_EQ(ProgramSettings.MWorkloadColumns[1], 40);
    EXPECT_EQ(ProgramSettings.MWorkloadColumns[2], 70);
    EXPECT_EQ(ProgramSettings.WorkloadColumns[0], 250);
    EXPECT_EQ(ProgramSettings.WorkloadColumns[1], 140);
    EXPECT_EQ(ProgramSettings.WorkloadColumns[2], 50);
    EXPECT_EQ(Db->INIFile->ReadString("Workload", "Mode", ""), "Retention");
    EXPECT_FALSE(WorkloadShown);
    // The next window starts in the stored mode.
    TWorkload &again = Open();
    EXPECT_EQ(WorkloadDisplayMode, dmRetention);
    EXPECT_EQ(again.TypeCombo->currentText(), "Retention");
}

TEST_F(WorkloadWindow, RefreshingRefillsTheActiveGridOnly)
{
    TWorkload &w = Open();
    w.ShowPage(1);
    const QString march = w.StringGrid2->Cell(2, 3);
    w.ShowPage(0);
    w.ViewWorkloadDay(12);
    EXPECT_EQ(w.StringGrid1->Cell(2, 12), "3+2");
    Schedule(12, 1, 0);
    Schedule(20, 31, 0);
    StatisticsServices().RefreshWorkloadWindow();
    EXPECT_EQ(w.StringGrid1->Cell(2, 12), "4+2");
    EXPECT_EQ(w.MLastYear, 0);
    EXPECT_EQ(w.StringGrid2->Cell(2, 3), march); // not refilled until shown
    w.ShowPage(1);
    EXPECT_NE(w.StringGrid2->Cell(2, 3), march);
}

// ---- The graph page ----

class WorkloadGraph : public WorkloadFixture {
protected:
    void TearDown() override
    {
        Form.reset();
        WorkloadDisplayMode = dmAll;
        DataDivisor() = 1;
        WorkloadFixture::TearDown();
    }
    TWorkloadForm &Make(TWorkloadMode mode)
    {
        WorkloadDisplayMode = mode;
        Page.resize(800, 400);
        Form = std::make_unique<TWorkloadForm>(&Page);
        return *Form;
    }
    QWidget Page;
    std::unique_ptr<TWorkloadForm> Form;
};

TEST_F(WorkloadGraph, SeriesAndRangesByMode)
{
    Db->DataRecord.OldestLastDay = 10;
    Schedule(12, 3, 2);
    Schedule(15, 0, 4);
    Schedule(30, 1, 0);
    Retention(3, {0, 12, 0, 0, 1, 0});
    Retention(20, {2, 0, 5, 0, 5, 0});
    struct Case {
        TWorkloadMode mode;
        QString caption;
        double divisor;
        int first, last;   // after dropping zero days at both ends
        int day, value;    // one day of the series
    } cases[] = {
        {dmAll, "Repetitions", 1, 12, 30, 12, 5},
        {dmItems, "Item Repetitions", 1, 12, 30, 15, 0},
        {dmTopics, "Topic Reviews", 1, 12, 15, 15, 4},
        {dmRetention, "Retention [%]", 100, 1, 46, 20, 5000},
        {dmCases, "Repetitions made", 1, 3, 20, 3, 13},
        {dmNewItems, "New items", 1, 18, 20, 20, 2}, // widened to three days
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        TWorkloadForm &f = Make(c.mode);
        const TGraph &g = *f.Graph;
        EXPECT_EQ(g.YLabel, c.caption);
        EXPECT_EQ(g.XLabel, "Day");
        EXPECT_EQ(g.XFormat, xfDay);
        EXPECT_EQ(DataDivisor(), c.divisor);
        EXPECT_EQ(g.FirstPoint, c.first);
        EXPECT_EQ(g.LastPoint, c.last);
        EXPECT_EQ(g.DataQueue->GetItem(c.day), c.value);
        EXPECT_TRUE(c.mode == dmRetention || g.PickMax);
        EXPECT_EQ(f.ScrollBar1->value(), g.FirstPoint);
    }
}

TEST_F(WorkloadGraph, RetentionKeepsTheMaximumPickOfTheModeBefore)
{
    TWorkloadForm &f = Make(dmRetention);
    EXPECT_FALSE(f.Graph->PickMax);
    WorkloadDisplayMode = dmAll;
    f.SetupGraph();
    WorkloadDisplayMode = dmRetention;
    f.SetupGraph();
    EXPECT_TRUE(f.Graph->PickMax);
}

TEST_F(WorkloadGraph, TheScrollBarPagesThroughTheDays)
{
    // No schedule: three zero days.
    TWorkloadForm &empty = Make(dmAll);
    EXPECT_EQ(empty.Graph->Count, 3);
    EXPECT_EQ(empty.Graph->LastPoint - empty.Graph->FirstPoint + 1, 3);
    EXPECT_EQ(empty.ScrollBar1->maximum(), 3);

    struct Case {
        int oldest, last; // one repetition on each
        int count, pageStep, maximum;
    } cases[] = {
        {10, 21, 12, 4, 10}, // 21 days, 12 shown: 21 - 12 + 1
        {2, 21, 20, 6, 3},   // only one day longer than the range shown
        {10, 40, 31, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.last);
        Db->DataRecord.OldestLastDay = uint16_t(c.oldest);
        Schedule(c.oldest, 1, 0);
        Schedule(c.last, 1, 0);
        TWorkloadForm &f = Make(dmAll);
        EXPECT_EQ(f.Graph->Count, c.count);
        EXPECT_EQ(f.PageSize, c.count);
        EXPECT_EQ(f.ScrollBar1->pageStep(), c.pageStep);
        EXPECT_EQ(f.ScrollBar1->minimum(), 1);
        EXPECT_EQ(f.ScrollBar1->maximum(), c.maximum);
        EXPECT_EQ(f.ScrollBar1->value(), c.oldest);
        Schedule(c.oldest, -1, 0);
        Schedule(c.last, -1, 0);
    }
}

TEST_F(WorkloadGraph, ScrollingAndDragging)
{
    Db->DataRecord.OldestLastDay = 2;
    for (int day = 2; day <= 200; ++day)
        Schedule(day, 1, 0);
    Schedule(1500, 1, 0);
    TWorkloadForm &f = Make(dmAll);
    TGraph &g = *f.Graph;
    const int count = g.Count; // days 2..200 at first
    EXPECT_EQ(count, 199);
    EXPECT_EQ(f.ScrollBar1->maximum(), 1500 - 199 + 1);
    f.ScrollBar1->setValue(50);
    EXPECT_EQ(g.FirstPoint, 50);
    EXPECT_EQ(g.LastPoint, 50 + count - 1);
    EXPECT_EQ(g.Count, count);
    // Dragging the plot far to the right near the start stops the bar at its
    // minimum.
    f.ScrollBar1->setValue(5);
    g.Paint();
    const int y = (g.Y0 + g.YEnd) / 2;
    auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, y), f.PaintBox1->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(f.PaintBox1, &e);
    };
    mouse(QEvent::MouseButtonPress, g.X0 + 20, Qt::LeftButton);
    mouse(QEvent::MouseMove, g.XEnd - 20, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, g.XEnd - 20, Qt::NoButton);
    EXPECT_EQ(f.ScrollBar1->value(), 1);
    EXPECT_EQ(g.FirstPoint, 1);
}
