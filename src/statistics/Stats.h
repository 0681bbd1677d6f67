#pragma once
// The statistics window: the collection's most important figures as a grid
// of named rows (name, value), recomputed after every change of the
// collection, its clock rows once a second, and the status bar's memorized
// and outstanding labels. It is made once at start-up and lives for the whole
// run; closing it only hides it. The figures come from TStatsModel.
#include "statistics/StatsModel.h"

#include <QWidget>

class QMenu;
class QToolBar;
class QToolButton;
class QAction;
class TStringGrid;

// What a grid of the window's size gets: column widths, the default row
// height and the font size (from the main window's font size).
struct TStatsLayout {
    int Col0 = 0;
    int Col1 = 0;
    int RowHeight = 17;
    int FontSize = 9;
};
TStatsLayout StatsLayout(int gridWidth, int gridHeight, int fontSize);

class TStats : public QWidget {
public:
    explicit TStats(QWidget *parent = nullptr);
    ~TStats() override;

    TStringGrid *StringGrid1;
    QToolBar *ToolBar1;
    QToolButton *WorkloadBtn, *AnalysisBtn, *Graphs4DBtn, *WarriorLayoutBtn, *ToolButton5, *ToolButton4;
    QMenu *PopupMenu1;
    QAction *MICalendar, *MIReport, *MIRestoreLayout, *MIElementWindow;
    // The row whose hint is shown; -1 when none.
    int8_t LastRow = -1;

    TStatsModel Model;

    // Recomputes every row (nothing while no collection is open), after the
    // status bar and the clock rows.
    void Update();
    // The clock rows; without always nothing while the window is hidden.
    void UpdateTime(bool always);
    // The status bar's memorized and outstanding labels.
    void UpdateStatusBar();
    // At (x, y), round(0.77 x screen height) wide and 250 high.
    void SetStandardBounds(int x, int y);
    // Shows the model's rows and their colours in the grid.
    void ShowRows();

    // Handlers.
    void FormResize();
    void StringGrid1RowMoved(int from, int to);
    void StringGrid1CellEdited(int col, int row);
    void StringGrid1MouseMove(int row);
    void WorkloadBtnClick();
    void AnalysisBtnClick();
    void Graphs4DBtnClick();
    void WarriorLayoutBtnClick();
    void ToolButton5Click();
    void MIReportClick();
    void MIRestoreLayoutClick();
    void MIElementWindowClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The user may be typing into the "Alarm" cell.
    bool alarmCellInUse() const;
};

// The one statistics window (null while there is none).
TStats *StatsWindow();
