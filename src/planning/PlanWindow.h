#pragma once
// The plan window ("Schedule plan"): the daily schedule in a grid with two
// fixed flag columns, coloured cells, the length and schedule boxes and the
// plan's commands. It is thin over TScheduleTable, which holds the schedule
// and every rule of the recompute; the window binds its grid and boxes
// through the table's hooks. One at a time (PlanDlg); not modal.
#include "planning/ScheduleTable.h"
#include "platform/DateTime.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class TComboHooks;
class TPlanGrid;
class TStringGrid;

// ---- The rules of the window ----
// The default width of each column that keeps its width in the settings, by
// header ("Start" 50 ... "%" 42).
const QList<QPair<QString, int>> &PlanColumnWidthDefaults();
// The Activity column's width in a grid gridWidth wide whose other columns
// are otherWidths wide: the rest, less 3 pixels a column, at least 120.
int FitActivityWidth(int gridWidth, const QList<int> &otherWidths);
// The schedule length the length box keeps: within 0.3 .. 50 hours.
double ClampScheduleLength(double hours);
// The caption of the Alarm submenu's stop entry: "&Stop: now->alarm (left)"
// while an alarm is set (alarmTime not 0), else "Stop".
QString StopAlarmCaption(TDateTime now, TDateTime alarmTime);
// The colour a cell of an activity row is filled with (invalid: the grid's
// own), currentRow being the row going on now (0: none).
QColor PlanCellColor(const TScheduleTable &plan, int col, int row, int currentRow);

class TPlanDlg : public QWidget {
    Q_OBJECT
public:
    explicit TPlanDlg(QWidget *parent = nullptr);
    ~TPlanDlg() override;

    TScheduleTable &Plan() { return *FPlan; }

    TStringGrid *StringGrid1;
    QLabel *Label1;
    QLineEdit *LenEdit;
    QComboBox *ComboBox1;
    QToolButton *MenuBtn, *SaveBtn, *SetTimeBtn, *ExportBtn, *OffendersBtn, *EditBtn, *Totals, *AdjustBtn, *SplitBtn,
        *ToolButton2;
    QMenu *PopupMenu1, *Alarm1, *Tools1;
    QTimer *Timer1;

    // Opening: the settings, the schedule list and the last schedule.
    void FormShow();
    void LoadPlanWindowSettings();
    void SavePlanWindowSettings();
    void FitActivityColumn();
    // The row going on now by the plan's clock (0: none).
    int ClockRow() const;
    // Before the grid paints: the first paint after a load selects the row
    // going on now.
    void BeforePaint();

    // The length box.
    void LenEditChange();
    void LenEditExit();
    // The grid's keys: true when the key was handled here.
    bool StringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Enter accepted an edit in col, row: the cell edited next.
    void MoveAfterEnter(int col, int row);
    // A character typed in col: true when it shows as an asterisk.
    bool MaskedColumn(int col) const;
    void TypedInColumn(int col);
    void StringGrid1MouseDown(Qt::MouseButton button, int col, int row);
    void StringGrid1MouseUp(int col, int row);
    void Alarm1Click();
    void EditActivityOptions();
    // Writes the window's boxes from the plan.
    void ShowBoxes();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                        std::function<void()> handler);
    TPlanGrid *FGrid;
    std::unique_ptr<TScheduleTable> FPlan;
    std::unique_ptr<TComboHooks> FComboHooks;
    TComboHooks *FOldComboHooks = nullptr;
    bool FShowingBoxes = false;
};

// The plan window while it is open.
extern QPointer<TPlanDlg> PlanDlg;
// The "&Plan" command: creates the window once, owned by the element window,
// and shows it.
void ShowPlanWindow();
