#pragma once
// The workload calendar: scheduled repetitions of the future and the
// retention, repetitions and new items of the past, day by day (month
// panels), month by month (year panels) and as a graph, in one of six
// display modes. One window at a time.
#include "database/elements/ElementEnums.h"
#include "statistics/workload/WorkloadValues.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QMenuBar;
class QTabWidget;
class QToolButton;
class TDatabase;
class TStringGrid;
class TWorkloadForm;

// The display mode of the calendar and its graph.
extern TWorkloadMode WorkloadDisplayMode;
// True while the calendar window exists.
extern bool WorkloadShown;

class TWorkload : public QWidget {
public:
    explicit TWorkload(QWidget *parent = nullptr);
    ~TWorkload() override;

    // ---- Controls ----
    QToolButton *Home, *Back4, *Back, *Ahead, *Ahead4, *End_, *ZoomIn, *ZoomOut, *Smooth, *Browse, *Export, *Switch;
    QComboBox *TypeCombo, *FormatCombo;
    QLabel *Label1;
    QMenuBar *MainMenu;
    QTabWidget *PageControl;
    QWidget *DailyPage, *MonthlyPage, *GraphPage;
    TStringGrid *StringGrid1; // daily
    TStringGrid *StringGrid2; // monthly

    // ---- Fields ----
    int BinNo = 1, MBinCols = 1, MBinLayers = 1;
    int BinWidth = 0, MBinWidth = 0;
    int DLastMonth = 0, DLastYear = 0, MLastYear = 0;
    int DYear = 0, DMonth = 0, DDay = 0, MYear = 0, MMonth = 0;
    int TheDayNo = 0, TheMonthNo = 0, TheDay = 0, TheMonth = 0, TheYear = 0;
    bool SettingCell = false;
    // The cells behind the two grids.
    TWorkloadCells DailyCells, MonthlyCells;

    // ---- Interfaces ----
    void RefreshWorkloadWindow();
    void ViewWorkloadDay(int DayNo);
    void BrowseDayReps(int DayOfProcess);
    void CMResizeWorkload();

    // ---- Fills ----
    void FillDailyGrid();
    void FillMonthlyGrid();
    void FocusDailyCell(int col, int row);
    void SelectDayCell(int dayNo);
    void SelectMonthCell(int month, int year);
    // The monthly grid's selection, moved by a key (Qt::Key_Left ...).
    void MoveMonthlyCell(int key);

    // ---- Commands ----
    void HomeClick();
    void Back4Click();
    void BackClick();
    void AheadClick();
    void Ahead4Click();
    void End_Click();
    void ZoomInClick(double degree);
    void SmoothClick();
    void BrowseClick();
    void MIExportDataClick();
    void TypeComboChange();
    void ChangeTypeClick();
    void FormatComboChange();
    void SwitchPanelsClick();
    void GoToClick();
    // Activates a page (0 daily, 1 monthly, 2 graph).
    void ShowPage(int page);
    int ActivePage() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDatabase *db() const;
    TWorkloadFill fill() const;
    void pageChanged(int page);
    void rememberDay(int page);
    void copyCells(const TWorkloadCells &cells, TStringGrid &grid);
    void setGridColumns();
    void moveDailyMonth(int delta);
    void setMonthlyCell(int col, int row);
    bool dailyKey(int key);
    void openSelectedMonth();
    void dayOfDate(int day, int &year, int &month, int &dayOfMonth);
    int FDailyCol = 2, FDailyRow = 1, FMonthlyCol = 2, FMonthlyRow = 1;
    int FPage = 0;
    bool FShownOnce = false;
    TWorkloadForm *FGraph = nullptr;
};

// The calendar window while it exists.
TWorkload *WorkloadWindow();
// Opens the calendar owned by owner (or brings the open one to the front).
void OpenWorkload(QWidget *owner);
