#pragma once
// The task manager ("Tasklist"): the current tasklist in priority order in a
// grid whose priority, value, time and description cells are edited in
// place, with the tasklist commands. Modal; one at a time (TaskManager).
#include "planning/Tasklist.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QToolButton;
class TStringGrid;

// ---- The rules of the grid ----
// The "Priority" cell: "max" from 599,999 on, else "0.##".
QString TaskPriorityText(double priority);
// The "Value" cell: "N/A" at 0.001 or less, else "0.##".
QString TaskValueText(double value);
// The "Deadline" cell: the deadline, else the half-time, else "-".
QString TaskDeadlineText(TDateTime deadline, TDateTime halfTime);
// The row that Random preferred draws for N rows: ratio is the share of the
// top rows hit half of the time, draw the uniform integer in 0..N-1 and
// spread the uniform number in [0, 1).
int RandomPreferredRow(int n, double ratio, int draw, double spread);
// The top row that shows row r with v rows visible of rowCount.
int JumpTopRow(int r, int visible, int rowCount);

class TTaskManager : public QDialog {
    Q_OBJECT
public:
    explicit TTaskManager(QWidget *parent = nullptr);
    ~TTaskManager() override;

    int DefaultTask = 0;
    QString LoadedTasklistName;
    QString LastSearch;
    bool IgnoreTaskOnChange = false;

    QComboBox *TaskCombo;
    QToolButton *SetButton, *MenuButton, *ViewButton, *GoToButton, *AddButton, *DeleteButton, *FindButton,
        *SortButton, *ExportButton;
    TStringGrid *StringGrid1;
    QMenu *PopupMenu1;

    void FormShow();
    void LoadTasks(int selectedPosit, bool force);
    void CellEdited(int col, int row);
    // The task position of the selected row (0 without tasks).
    int SelectedTask() const;
    int TaskRows() const;
    void SelectRow(int row);
    int FindTaskRow(int posit) const;
    int NeighbourTask() const;

    void SearchForTask(const QString &text, bool caseSensitive, bool wholeWords);
    bool SearchTaskGrid(const QString &text, bool caseSensitive, bool wholeWords);
    void SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords);
    void TransferTasklist(int newTasklistNo);
    void JumpToRow(int r);
    // The export to a chosen file: an existing file is first kept as ".bak".
    void ExportTasks(const QString &fileName, TListFormat format);
    void ImportText(const QString &fileName);

    // Commands.
    void MIViewClick();
    void MIGoToClick();
    void MIDismissClick();
    void MIMemorizedTaskClick();
    void MIEditParametersClick();
    void MIAddTaskClick();
    void DeleteSelectedTask();
    void MITransferTaskClick();
    void MISortClick();
    void MIFindClick();
    void MIFindNextClick();
    void Findall1Click();
    void MISelectTasklistClick();
    void MIRandomJumpClick();
    void MIRandomPreferredClick();
    void MISelectedRowClick();
    void MIOpenInBrowserClick();
    void MIExportAsHTMLClick();
    void MIExportAsTextClick();
    void MIImportTextClick();
    void MITransferTasklistClick();
    void MIVerifyClick();
    void FitDescriptionColumn();

    // Where exports and imports go (tests answer without a file dialog):
    // the file chosen for the proposal, empty when cancelled.
    static std::function<QString(const QString &proposal, bool save)> ChooseFile;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *addCommand(const char *name, const QString &caption, const QKeySequence &key,
                        void (TTaskManager::*handler)(), bool visible = true);
    int column(const QString &header) const;
    void refreshTaskRow(int row);
    TTasklist *tasklist() const;
    void commitCell();
    void showTaskElement();
};

// The task manager while it is shown.
extern QPointer<TTaskManager> TaskManager;
// The tasklist the task manager returns to on closing (1 at start).
extern int DefaultTasklist;
// The share of top tasks hit half of the time by Random preferred (0 until
// asked, then kept for the run).
extern double RandomPreferredRatio;

// Creates the task manager with the task to select, shows it modally and
// returns the focus to the element window.
void ShowTaskManager(int defaultTask);
