/*
 * Shows the current tasklist as a grid sorted by priority and runs the commands on its tasks.
 * LoadTasks fills the grid and stores each task's number as the object of column 0, and the
 * commands get from the selected row to task and element through that number. Edited cells go
 * through CellEdited to the tasklist, while commands that change the list reload the grid, passing
 * the number of the task to select. ShowTaskManager owns the window: it opens it modally, then
 * brings back the tasklist in DefaultTasklist unless that one is gone.
 */
#include "planning/TaskManager.h"
#include "platform/widgets/FileBox.h"
#include "platform/widgets/NamedWidget.h"

#include "contents/FindDialog.h"
#include "contents/TargetChooser.h"
#include "contents/search/TextSearch.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ComboBoxes.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/DateText.h"
#include "core/text/Letters.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "planning/TaskElements.h"
#include "platform/WordCase.h"
#include "platform/widgets/ModalParent.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Rounding.h"
#include "platform/widgets/StringGrid.h"
#include "registries/TasklistRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

QPointer<TTaskManager> TaskManager;
// The tasklist that is made current again when the window closes. The constructor sets it to the
// one current at opening, and MISelectTasklistClick is what moves it afterwards.
int DefaultTasklist = 1;
// Share of the rows that should receive half of the preferred jumps; 0 means the user has not been
// asked yet. Once set it is reused without a question, also for a list of another length.
double RandomPreferredRatio = 0;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The order here is the column order of the grid. LoadTasks, the width table and
// FitDescriptionColumn use the matching numbers 0 to 5 directly, so a header moved here must be
// moved there too.
const QStringList Headers = {QStringLiteral("No"),          QStringLiteral("Priority"), QStringLiteral("Value"),
                             QStringLiteral("Time"),        QStringLiteral("Description"),
                             QStringLiteral("Deadline")};

// The database only while it is opened, else null, so one null check in a caller covers both
// cases.
TDatabase *db()
{
    TDatabase *d = Database();
    return d && d->Opened() ? d : nullptr;
}

// The grid of the task manager: Enter moves on to the next column to edit,
// Delete outside editing deletes the task.
class TTaskGrid : public TStringGrid {
public:
    TTaskGrid(TTaskManager *owner) : TStringGrid(owner), FOwner(owner) {}

protected:
    // Moves the editing on after Enter: Priority leads to Value, Value to Time, Time to
    // Description. Description has no successor, so next stays empty, indexOf gives -1 and the
    // current cell stays where it is.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The column is read before the base class closes the editor, because closing may itself
        // move the current cell.
        const int col = currentIndex().column();
        TStringGrid::closeEditor(editor, hint);
        // Only the hint SubmitModelCache moves on; leaving a cell by Escape, Tab or a click keeps
        // the behaviour of the base class.
        if (hint != QAbstractItemDelegate::SubmitModelCache)
            return;
        const QString header = Cell(col, 0);
        QString next;
        if (header == QLatin1String("Priority"))
            next = QStringLiteral("Value");
        else if (header == QLatin1String("Value"))
            next = QStringLiteral("Time");
        else if (header == QLatin1String("Time"))
            next = QStringLiteral("Description");
        const int to = Headers.indexOf(next);
        if (to >= 0)
            setCurrentIndex(model()->index(currentIndex().row(), to));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // While a cell is being edited, Delete must remove a character and not the task, hence the
        // check of the state.
        if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
            FOwner->DeleteSelectedTask();
            return;
        }
        TStringGrid::keyPressEvent(event);
    }

private:
    TTaskManager *FOwner;
};

// While the window is open, the tasklist combo's choice reloads it.
class TTaskComboHooks : public TComboHooks {
public:
    explicit TTaskComboHooks(TTaskManager *owner) : FOwner(owner) { FPrevious = SetComboHooks(this); }
    ~TTaskComboHooks() override { SetComboHooks(FPrevious); }
    void UpdateTemplateForCategory(int c) override { previous().UpdateTemplateForCategory(c); }
    void SetNewTemplate(int t) override { previous().SetNewTemplate(t); }
    int OldTemplate() const override { return FPrevious ? FPrevious->OldTemplate() : 0; }
    void ApplyTemplate(int t) override { previous().ApplyTemplate(t); }
    void SetMailCategory(int c) override { previous().SetMailCategory(c); }
    void PlanNewSelection(QComboBox *b) override { previous().PlanNewSelection(b); }
    // The number passed in is not used: the grid is reloaded from whatever tasklist is current by
    // then. The reload is forced, so it happens even when the name has not changed.
    void LoadTasks(int) override
    {
        if (FOwner)
            FOwner->LoadTasks(FOwner->SelectedTask(), true);
    }

private:
    // Gives a neutral hooks object when nothing was installed before, so that the forwarding
    // methods need no null checks.
    TComboHooks &previous()
    {
        static TComboHooks none;
        return FPrevious ? *FPrevious : none;
    }
    QPointer<TTaskManager> FOwner;
    TComboHooks *FPrevious = nullptr;
};

// Lives as long as the window: the constructor creates it and the destructor resets it, which puts
// the former hooks back.
std::unique_ptr<TTaskComboHooks> comboHooks;

// Takes only the file name of path, puts it into folder and appends ext without replacing an
// extension already there: a list at lists/Work.abc proposes Work.abc.htm in folder.
QString proposeIn(const QString &folder, const QString &path, const QString &ext)
{
    return QDir(folder).filePath(QFileInfo(path).fileName() + ext);
}

} // namespace

// ---- Rules ----

QString TaskPriorityText(double priority)
{
    return priority >= 599999 ? QStringLiteral("max") : FormatFloat(QStringLiteral("0.##"), priority);
}

// Values up to 0.001 count as not given and show N/A; 2.5 shows as 2.5 and 2.504 as 2.5, since at
// most two decimals are kept.
QString TaskValueText(double value)
{
    return value <= 0.001 ? QStringLiteral("N/A") : FormatFloat(QStringLiteral("0.##"), value);
}

// A date of 0 means not set. The deadline wins when both dates are set, the half time shows when
// it is the only one, and a dash stands for neither.
QString TaskDeadlineText(TDateTime deadline, TDateTime halfTime)
{
    if (deadline != 0)
        return FormatDateTime(QStringLiteral("c"), deadline);
    if (halfTime != 0)
        return FormatDateTime(QStringLiteral("c"), halfTime);
    return QStringLiteral("-");
}

int RandomPreferredRow(int n, double ratio, int draw, double spread)
{
    const double e = std::log(ratio) / std::log(0.5);
    const double x = static_cast<double>(1 + draw) / n;
    const int r = static_cast<int>(Round(n * std::pow(x, e)) + Round(4 * spread));
    return std::clamp(r, 1, n);
}

// The row to put at the top of the view so that r is visible. Normally that is r itself; near the
// end the view stops earlier to stay filled. With 20 visible rows and rowCount 101, row 50 stays
// 50, but row 95 gives 101 - 20 + 2 = 83. A list shorter than the view would give a value below 1,
// which is raised to 1.
int JumpTopRow(int r, int visible, int rowCount)
{
    int top = r;
    if (r + visible - 1 > rowCount)
        top = rowCount - visible + 2;
    return std::max(top, 1);
}

// Held as a function object so that it can be replaced. The file box takes its start folder and
// file name from the proposal, and its owner is read from TaskManager at the time of the call.
// Callers treat an empty result as a cancel.
std::function<QString(const QString &, bool)> TTaskManager::ChooseFile = [](const QString &proposal, bool save) {
    const QFileInfo proposed(proposal);
    TFileBox box;
    box.Save = save;
    box.Owner = TaskManager;
    box.Title = save ? QStringLiteral("Save As") : QStringLiteral("Open");
    box.Folder = proposed.path();
    box.FileName = proposed.fileName();
    return ChooseInFileBox(box);
};

// ---- The window ----

TTaskManager::TTaskManager(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TaskManager"));
    setWindowTitle(QStringLiteral("Tasklist"));
    UseMainWindowFont(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    TaskCombo = new QComboBox(bar);
    TaskCombo->setObjectName(QStringLiteral("TaskCombo"));
    TaskCombo->setEditable(true);
    TaskCombo->setToolTip(QStringLiteral("Select tasklist for editing or inspection"));
    TaskCombo->setFixedWidth(150);
    bar->addWidget(TaskCombo);
    auto button = [&](const char *name, const QString &caption) { return NamedToolButton(bar, name, caption); };
    SetButton = button("SetButton", QStringLiteral("Set"));
    MenuButton = button("MenuButton", QStringLiteral("&Menu"));
    ViewButton = button("ViewButton", QStringLiteral("&View"));
    GoToButton = button("GoToButton", QStringLiteral("&Go to"));
    AddButton = button("AddButton", QStringLiteral("&Add task"));
    DeleteButton = button("DeleteButton", QStringLiteral("&Delete task"));
    FindButton = button("FindButton", QStringLiteral("&Find"));
    SortButton = button("SortButton", QStringLiteral("&Sort"));
    ExportButton = button("ExportButton", QStringLiteral("&Export"));

    StringGrid1 = new TTaskGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetColCount(6);
    StringGrid1->SetRowCount(1);
    StringGrid1->SetFixedCols(1);
    // The header row is not fixed as long as there are no tasks. TaskRows relies on this: zero
    // fixed rows is how the window recognises an empty list.
    StringGrid1->SetFixedRows(0);
    for (int c = 0; c < Headers.size(); ++c)
        StringGrid1->SetCell(c, 0, Headers[c]);
    const int widths[] = {52, 83, 65, 65, 300, 75};
    for (int c = 0; c < 6; ++c)
        StringGrid1->SetColWidth(c, widths[c]);
    StringGrid1->SetDefaultRowHeight(fontMetrics().height() + 9);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    layout->addWidget(StringGrid1);
    // LoadTasks and refreshTaskRow write cells themselves and raise IgnoreTaskOnChange meanwhile,
    // so that their own texts do not come back here as edits and get written to the tasklist.
    connect(StringGrid1, &TStringGrid::CellEdited, this, [this](int col, int row) {
        if (!IgnoreTaskOnChange)
            CellEdited(col, row);
    });
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { MIEditParametersClick(); });
    // Records the element of a newly selected row in the history of the element window. The flag
    // IgnoreTaskOnChange is not consulted, so the row that LoadTasks selects is recorded as well.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        TDatabase *d = db();
        if (const int p = SelectedTask(); d && p > 0 && tasklist())
            Services().ElementWindow().UpdateHistory(tasklist()->GetTaskElement(p));
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using K = QKeySequence;
    addCommand("MIView", QStringLiteral("&View"), K(Qt::CTRL | Qt::Key_Return), &TTaskManager::MIViewClick);
    addCommand("MIGoTo", QStringLiteral("&Go to"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
               &TTaskManager::MIGoToClick);
    addCommand("MIDismiss", QStringLiteral("&Dismiss task"), K(Qt::CTRL | Qt::Key_D), &TTaskManager::MIDismissClick);
    addCommand("MIMemorizedTask", QStringLiteral("&Memorize task"), K(Qt::CTRL | Qt::Key_M),
               &TTaskManager::MIMemorizedTaskClick);
    addCommand("MIEditParameters", QStringLiteral("&Edit parameters"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               &TTaskManager::MIEditParametersClick);
    // A second shortcut for a command already in the menu. An action added with visible false
    // works by its key but is not listed.
    addCommand("InvEditparamters1", QStringLiteral("Inv: Edit parameters"), K(Qt::CTRL | Qt::Key_E),
               &TTaskManager::MIEditParametersClick, false);
    addCommand("MIAddTask", QStringLiteral("&Add task"), K(Qt::ALT | Qt::Key_F1), &TTaskManager::MIAddTaskClick);
    addCommand("MITransferTask", QStringLiteral("&Transfer task"), K(Qt::CTRL | Qt::Key_T),
               &TTaskManager::MITransferTaskClick);
    addCommand("InvTransferTaskOption", QStringLiteral("Inv: Transfer task"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
               &TTaskManager::MITransferTaskClick, false);
    addCommand("MISort", QStringLiteral("&Sort"), K(Qt::CTRL | Qt::Key_S), &TTaskManager::MISortClick);
    addCommand("MIFind", QStringLiteral("&Find task"), K(Qt::CTRL | Qt::Key_F), &TTaskManager::MIFindClick);
    addCommand("MIFindNext", QStringLiteral("&Find next"), K(Qt::Key_F3), &TTaskManager::MIFindNextClick);
    addCommand("Findall1", QStringLiteral("Find all"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
               &TTaskManager::Findall1Click);
    addCommand("MISelectTasklist", QStringLiteral("&Set as default"), K(), &TTaskManager::MISelectTasklistClick);
    addCommand("MIRandomJump", QStringLiteral("&Random jump"), K(Qt::Key_F11), &TTaskManager::MIRandomJumpClick);
    addCommand("MIRandomPreferred", QStringLiteral("Random preferred"), K(Qt::SHIFT | Qt::Key_F11),
               &TTaskManager::MIRandomPreferredClick);
    addCommand("MISelectedRow", QStringLiteral("Selected &row"), K(Qt::CTRL | Qt::Key_G),
               &TTaskManager::MISelectedRowClick);
    addCommand("MIOpenInBrowser", QStringLiteral("&Open in browser"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
               &TTaskManager::MIOpenInBrowserClick);
    addCommand("MIExportAsHTML", QStringLiteral("Export as HTML"), K(), &TTaskManager::MIExportAsHTMLClick);
    addCommand("MIExportAsText", QStringLiteral("Export as text"), K(), &TTaskManager::MIExportAsTextClick);
    addCommand("MIImportText", QStringLiteral("Import text"), K(), &TTaskManager::MIImportTextClick);
    addCommand("MITransferTasklist", QStringLiteral("Transfer tasklist"), K(),
               &TTaskManager::MITransferTasklistClick);
    addCommand("MIVerify", QStringLiteral("Verify tasklist"), K(Qt::Key_F8), &TTaskManager::MIVerifyClick);
    QAction *close = PopupMenu1->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("MIClose"));
    close->setShortcut(K(Qt::Key_Escape));
    addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    // Passes the shortcut on to the main window's own command, found by its object name. Without a
    // main window or an action of that name the key does nothing.
    QAction *analysis = new QAction(QStringLiteral("Inv: Analysis"), this);
    analysis->setObjectName(QStringLiteral("InvAnalysis1"));
    analysis->setShortcut(K(Qt::SHIFT | Qt::ALT | Qt::Key_A));
    addAction(analysis);
    connect(analysis, &QAction::triggered, this, [] {
        if (TQVMain *main = StartupWindows().QVMain)
            if (QAction *a = main->findChild<QAction *>(QStringLiteral("MIAnalysis")))
                a->trigger();
    });

    connect(SetButton, &QToolButton::clicked, this, [this] { MISelectTasklistClick(); });
    connect(MenuButton, &QToolButton::clicked, this,
            [this] { PopupMenu1->popup(MenuButton->mapToGlobal(QPoint(0, MenuButton->height()))); });
    connect(ViewButton, &QToolButton::clicked, this, [this] { MIViewClick(); });
    connect(GoToButton, &QToolButton::clicked, this, [this] { MIGoToClick(); });
    connect(AddButton, &QToolButton::clicked, this, [this] { MIAddTaskClick(); });
    connect(DeleteButton, &QToolButton::clicked, this, [this] { DeleteSelectedTask(); });
    connect(FindButton, &QToolButton::clicked, this, [this] { MIFindClick(); });
    connect(SortButton, &QToolButton::clicked, this, [this] { MISortClick(); });
    connect(ExportButton, &QToolButton::clicked, this, [this] { MIExportAsHTMLClick(); });

    // The role and the connections must be in place before the hooks object below, through which a
    // tasklist chosen in the combo reaches LoadTasks.
    SetComboRole(TaskCombo, crTaskManagerTask, StringGrid1);
    ConnectComboBox(TaskCombo);
    // Leaving the combo shows the tasklist that is current then.
    connect(TaskCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { LoadTasks(SelectedTask(), false); });
    comboHooks = std::make_unique<TTaskComboHooks>(this);
    // Remembers the tasklist current at opening. Looking at others through the combo changes
    // CurrentTasklistNo but not this, which is how ShowTaskManager knows what to go back to.
    DefaultTasklist = CurrentTasklistNo;
    resize(760, 420);
}

TTaskManager::~TTaskManager()
{
    // The combo's edit loses the focus as the window's widgets go: that is
    // no choice of a tasklist.
    disconnect(TaskCombo->lineEdit(), nullptr, this, nullptr);
    // Taken off while the window still exists, so that a combo choice made later goes to the
    // former hooks.
    comboHooks.reset();
}

// Makes one action serve the menu, the shortcut and lookup by object name. The window is the
// action's parent and owns it; the handler is a member pointer called on this window.
QAction *TTaskManager::addCommand(const char *name, const QString &caption, const QKeySequence &key,
                                  void (TTaskManager::*handler)(), bool visible)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // Hidden commands keep their shortcuts: they live on the window, not in
    // the menu.
    if (visible)
        PopupMenu1->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
}

// Asks the database each time and does not keep the pointer, because moving an element to another
// tasklist reopens the current one. A pointer held across such a move must not be used again.
TTasklist *TTaskManager::tasklist() const
{
    TDatabase *d = db();
    return d ? d->Tasklist.get() : nullptr;
}

int TTaskManager::column(const QString &header) const
{
    return Headers.indexOf(header);
}

// The number of tasks listed, without the header row. Task rows therefore run from 1 to
// TaskRows().
int TTaskManager::TaskRows() const
{
    return StringGrid1->FixedRows() == 0 ? 0 : StringGrid1->RowCount() - 1;
}

// The number of the task in the current row, or 0 when the list is empty or the header or nothing
// is current. It is a position in the tasklist, neither the row nor the element number.
int TTaskManager::SelectedTask() const
{
    const int row = StringGrid1->currentIndex().row();
    return TaskRows() > 0 && row >= 1 ? StringGrid1->Object(0, row) : 0;
}

void TTaskManager::SelectRow(int row)
{
    if (row < 1 || row > TaskRows())
        return;
    // Keeps the current column, but never column 0, which holds the fixed row numbers; with no
    // current cell it starts in column 2, the value.
    const int col = StringGrid1->currentIndex().isValid() ? StringGrid1->currentIndex().column() : 2;
    StringGrid1->setCurrentIndex(StringGrid1->model()->index(row, std::max(col, 1)));
}

// Falls back to row 1 when the task is not listed, so a result of 1 does not prove that it was
// found. LoadTasks uses this to land on the first task when the wanted one has gone.
int TTaskManager::FindTaskRow(int posit) const
{
    try {
        for (int r = 1; r <= TaskRows(); ++r)
            if (StringGrid1->Object(0, r) == posit)
                return r;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error locating a row"), &e);
    }
    return 1;
}

// The task to select once the current one has left the list: the next row, or the one above when
// the last row is current. In a list of 8, row 5 gives the task of row 6 and row 8 that of row 7.
// Callers must ask before they change the list, while the row still exists, and keep the task
// number, since rows shift.
int TTaskManager::NeighbourTask() const
{
    const int row = StringGrid1->currentIndex().row();
    const int rows = TaskRows();
    if (rows == 0 || row < 1) {
        ErrorMsg(QStringLiteral("Cannot locate next valid task position"));
        return 1;
    }
    return StringGrid1->Object(0, row < rows ? row + 1 : row - 1);
}

// DefaultTask has to be set before this call, as it decides which row is selected first. The combo
// is filled before the tasks are loaded.
void TTaskManager::FormShow()
{
    RestoreWindowPlacement(this, QStringLiteral("Tasks"));
    Services().MainWindow().SetTaskCombo(TaskCombo);
    TaskCombo->setFixedWidth(150);
    LoadTasks(DefaultTask, true);
}

// Rebuilds the grid from the current tasklist and selects the task selectedPosit, or the first row
// when it is 0 or not found. Without force a list whose file name equals the loaded one is left
// alone, so merely leaving the combo does not cost a reload or lose the position.
void TTaskManager::LoadTasks(int selectedPosit, bool force)
{
    TTasklist *list = tasklist();
    const QString name = list ? QFileInfo(list->Path()).fileName() : QString();
    if (!force && name == LoadedTasklistName)
        return;
    const int n = list && list->Tasks() ? list->Tasks()->Size : 0;
    // Stays raised until the grid is complete; each way out below has to lower it again, or later
    // edits by the user would be ignored.
    IgnoreTaskOnChange = true;
    StringGrid1->Clear();
    // One row more than there are tasks, for the header.
    StringGrid1->SetRowCount(n + 1);
    for (int c = 0; c < Headers.size(); ++c)
        StringGrid1->SetCell(c, 0, Headers[c]);
    // The title counts the tasks the grid lists, an empty list too.
    if (list)
        setWindowTitle(QStringLiteral("Tasklist: ") + name + QStringLiteral(" (") + QString::number(n)
                       + QStringLiteral(" tasks) [") + list->Path() + u']');
    QPalette palette = StringGrid1->palette();
    // An empty list keeps its header as an ordinary row, cannot be edited and takes the button
    // colour as a sign of that. The branch for a filled list undoes these settings, since the same
    // grid is reused when the tasklist changes.
    if (n == 0) {
        StringGrid1->SetFixedRows(0);
        StringGrid1->SetEditing(false);
        palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
        StringGrid1->setPalette(palette);
        IgnoreTaskOnChange = false;
        return;
    }
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetEditing(true);
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    StringGrid1->setPalette(palette);
    // The same flag goes to OpenTaskFiles and CloseTaskFiles, and the reads of infos and
    // descriptions lie between the two calls, so the files need not be opened anew for each task.
    bool shut = false;
    list->OpenTaskFiles(shut);
    // Sorting comes before the loop because row s shows item s of the queue: the row number in
    // column 0 is the task's rank.
    list->SortTasks();
    for (int s = 1; s <= n; ++s) {
        const int p = list->Tasks()->GetItem(s);
        TTaskInfo info;
        list->GetTaskInfo(p, info);
        TTaskParams params = TaskParamsOf(info);
        const double priority = TaskPriority(params);
        // The link from row to task. SelectedTask, FindTaskRow and the edits depend on this object
        // and not on the visible number, which changes with the sorting.
        StringGrid1->SetObject(0, s, p);
        StringGrid1->SetCell(0, s, QString::number(s));
        StringGrid1->SetCell(1, s, TaskPriorityText(priority));
        StringGrid1->SetCell(2, s, TaskValueText(params.Value));
        StringGrid1->SetCell(3, s, FormatFloat(QStringLiteral("0.##"), params.Time));
        StringGrid1->SetCell(4, s, list->GetDescription(p));
        StringGrid1->SetCell(5, s, TaskDeadlineText(info.Deadline, info.HalfTime));
    }
    list->CloseTaskFiles(shut);
    const int row = selectedPosit > 0 ? FindTaskRow(selectedPosit) : 1;
    StringGrid1->setCurrentIndex(StringGrid1->model()->index(row, column(QStringLiteral("Value"))));
    // Must be set before the focus moves to the grid below. If the combo's edit loses the focus
    // there, it calls LoadTasks without force, and the matching name makes that call return at
    // once instead of loading a second time.
    LoadedTasklistName = name;
    if (TaskCombo->lineEdit())
        TaskCombo->lineEdit()->deselect();
    StringGrid1->setFocus();
    IgnoreTaskOnChange = false;
}

// Reads the parameters back from the tasklist and does not reuse the typed text, because one
// change alters several cells: a new value also changes the priority. The row keeps its place
// until the next reload sorts the list.
void TTaskManager::refreshTaskRow(int row)
{
    TTasklist *list = tasklist();
    const int p = StringGrid1->Object(0, row);
    TTaskParams params;
    if (!list || !list->GetTaskParams(p, params))
        return;
    const double priority = TaskPriority(params);
    IgnoreTaskOnChange = true;
    StringGrid1->SetCell(column(QStringLiteral("Priority")), row, FormatFloat(QStringLiteral("0.##"), priority));
    StringGrid1->SetCell(column(QStringLiteral("Value")), row, FormatFloat(QStringLiteral("0.##"), params.Value));
    StringGrid1->SetCell(column(QStringLiteral("Time")), row, FormatFloat(QStringLiteral("0.##"), params.Time));
    IgnoreTaskOnChange = false;
}

// Writes one edited cell to the tasklist. A description is stored as it stands; the numeric
// columns need a readable number that differs from the present one, otherwise the task is left
// untouched. Columns that are not editable data, such as Deadline, are ignored.
void TTaskManager::CellEdited(int col, int row)
{
    TTasklist *list = tasklist();
    if (!list || row < 1 || row > TaskRows())
        return;
    const int p = StringGrid1->Object(0, row);
    const QString header = StringGrid1->Cell(col, 0);
    const QString text = StringGrid1->Cell(col, row);
    if (header == QLatin1String("Description")) {
        list->SetDescription(p, text);
        return;
    }
    if (header != QLatin1String("Priority") && header != QLatin1String("Value") && header != QLatin1String("Time"))
        return;
    double typed = 0;
    if (!ReadTaskNumber(text, typed))
        return;
    TTaskParams params;
    if (!list->GetTaskParams(p, params))
        return;
    if (header == QLatin1String("Priority")) {
        TTaskParams limited = params;
        const double priority = TaskPriority(limited);
        if (typed == priority)
            return;
        // Priority is not stored but follows from the value, so a typed priority is turned into
        // the value that yields it, by proportion. With value 50 and priority 10, typing 20 stores
        // 20 * 50 / 10 = 100, while the time stays the same.
        const double value = typed * limited.Value / priority;
        // A task at priority 0 cannot take a typed priority.
        if (!std::isfinite(value))
            return;
        list->SetTaskParams(p, TTaskParams{value, limited.Time, dfIgnore, -1, -1});
    } else if (header == QLatin1String("Value")) {
        if (typed == params.Value)
            return;
        list->SetTaskParams(p, TTaskParams{typed, params.Time, dfIgnore, -1, -1});
    } else {
        if (typed == params.Time)
            return;
        params.Time = typed;
        list->SetTaskParams(p, params);
    }
    // Reached only after a change was written, so that the dependent cells show its effect.
    refreshTaskRow(row);
}

// Ends an open edit so that its text passes through CellEdited. Needed before a reload, which
// clears the grid and would drop what was typed.
void TTaskManager::commitCell()
{
    StringGrid1->CommitEdit();
}

// Makes the selected task's element the one shown in the element window. The calls of
// TaskElementWindow that act on the element shown depend on this step; with no task selected
// nothing changes.
void TTaskManager::showTaskElement()
{
    if (TTasklist *list = tasklist(); list && SelectedTask() > 0)
        Services().ElementWindow().NewElement(list->GetTaskElement(SelectedTask()));
}

// ---- Commands ----

void TTaskManager::MIViewClick()
{
    showTaskElement();
}

// Differs from viewing in that it also closes the window, leaving the user at the element.
void TTaskManager::MIGoToClick()
{
    showTaskElement();
    accept();
}

void TTaskManager::MIDismissClick()
{
    if (SelectedTask() == 0)
        return;
    // DismissCurrentTask takes no argument and acts on the element shown, so the task's element
    // has to be brought up first. The neighbour is taken while the task is still in the grid.
    showTaskElement();
    const int neighbour = NeighbourTask();
    if (TaskElementWindow().DismissCurrentTask())
        LoadTasks(neighbour, true);
}

void TTaskManager::MIMemorizedTaskClick()
{
    TTasklist *list = tasklist();
    const int p = SelectedTask();
    TDatabase *d = db();
    if (!list || !d || p == 0)
        return;
    const int neighbour = NeighbourTask();
    showTaskElement();
    if (d->IsMemorized(list->GetTaskElement(p))) {
        InfoMsg(QStringLiteral("This element is already memorized"));
        return;
    }
    // The reload is needed only if memorising took the task off the queue; when it is still there
    // or the command was cancelled, the grid remains valid.
    if (TaskElementWindow().RememberTask() && !list->Tasks()->InQueue(p))
        LoadTasks(neighbour, true);
}

// Commits the cell first so that the dialog starts from the typed numbers, then reloads in any
// case, because the dialog may have changed the priority and with it the order. The same task is
// selected again if it is still listed.
void TTaskManager::MIEditParametersClick()
{
    commitCell();
    const int p = SelectedTask();
    showTaskElement();
    TaskElementWindow().EditElementParameters();
    LoadTasks(p, true);
}

void TTaskManager::MIAddTaskClick()
{
    const int old = SelectedTask();
    // The result is an element number, whereas LoadTasks selects by task number, so GetTaskData
    // translates it. After a cancel the result is 0 and the former task is selected again.
    const int element = TaskElementWindow().AddNewTask();
    int task = 0, tasklistNo = 0;
    if (TDatabase *d = db(); d && element > 0)
        d->GetTaskData(element, task, tasklistNo);
    LoadTasks(element > 0 ? task : old, true);
}

void TTaskManager::DeleteSelectedTask()
{
    TTasklist *list = tasklist();
    const int p = SelectedTask();
    if (!list || p == 0)
        return;
    // Read before the deletion, since both the question and the later message need it.
    const QString description = list->GetDescription(p);
    if (AskYesNoCancel(QStringLiteral("Delete task?") + CRLF + QStringLiteral("Task: \"") + description + u'"')
        != mrYes)
        return;
    const int neighbour = NeighbourTask();
    TaskElementWindow().DeleteChildless(list->GetTaskElement(p));
    // Checks the list afresh after the deletion. If the task is still queued it is deleted from
    // the tasklist directly, so that the reload does not bring it back.
    if (TTasklist *now = tasklist(); now && now->Tasks()->InQueue(p)) {
        ErrorMsg(QStringLiteral("Deleted task is absent from the current tasklist: ") + description);
        now->Delete(p);
    }
    LoadTasks(neighbour, true);
}

namespace {

// The number of the tasklist with this name, or 0 for an empty, unknown or deleted one. A position
// that FindPosition reports counts only if the name stored there is exactly the one asked for.
int tasklistNumber(const QString &name)
{
    TDatabase *d = db();
    TTasklistRegistry *tasklists = d ? d->TasklistRegistryExt() : nullptr;
    int position = 0;
    if (!tasklists || name.isEmpty() || !tasklists->FindPosition(name, position) || position == 0)
        return 0;
    int at = position;
    return tasklists->GetName(at) == name && !tasklists->IsDeleted(position) ? position : 0;
}

} // namespace

// Offers another tasklist for the selected task. Yes moves it and selects the neighbour, Cancel
// ends the command, and No opens the parameters dialog instead. The dialog also opens when no
// valid target was chosen or the target is the current tasklist.
void TTaskManager::MITransferTaskClick()
{
    try {
        TTasklist *list = tasklist();
        TDatabase *d = db();
        int p = SelectedTask();
        if (!list || !d || p == 0)
            return;
        const int element = list->GetTaskElement(p);
        const int neighbour = NeighbourTask();
        const QString description = list->GetDescription(p);
        const QString name = ChooseTasklistTarget();
        const int target = tasklistNumber(name);
        if (target > 0 && target != CurrentTasklistNo) {
            const int answer = AskYesNoCancel(QStringLiteral("Transfer task?") + CRLF + QStringLiteral("Task: \"")
                                              + description + u'"' + CRLF + QStringLiteral("Target tasklist: \"")
                                              + name + u'"');
            if (answer == mrCancel)
                return;
            if (answer == mrYes) {
                d->MoveElementToTasklist(element, CurrentTasklistNo, p, target);
                LoadTasks(neighbour, true);
                return;
            }
        }
        MIEditParametersClick();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error transferring task"), &e);
    }
}

// Moves the tasks of the current tasklist one by one into newTasklistNo and deletes the emptied
// tasklist from the registry. It is entered from the registry window once a target has been
// accepted there, and asks for confirmation before anything is moved.
void TTaskManager::TransferTasklist(int newTasklistNo)
{
    TDatabase *d = db();
    if (!d)
        return;
    const int from = CurrentTasklistNo;
    if (newTasklistNo == from) {
        InfoMsg(QStringLiteral("Cannot transfer tasklist onto itself") + CRLF + QStringLiteral("Tasklist: ")
                + d->TasklistName(from));
        return;
    }
    if (AskYesNo(QStringLiteral("Transfer tasklist?") + CRLF + QStringLiteral("From: ") + d->TasklistName(from) + CRLF
                 + QStringLiteral("To: ") + d->TasklistName(newTasklistNo))
        != mrYes)
        return;
    // Set only when the queue is actually seen empty. After a break by the user or an error it
    // stays false, so a tasklist that still holds tasks is not deleted.
    bool emptied = false;
    try {
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.ShowFileReport(QStringLiteral("Transfering tasklist"), tasklist() ? tasklist()->Tasks()->Size : 0);
        int done = 0;
        // Works on the first item each time, so each round has to take that item off the queue, by
        // the move or by Remove; an item left in place would come up again without end.
        while (TTasklist *list = tasklist()) {
            TQueue *tasks = list->Tasks();
            if (tasks->Size == 0) {
                emptied = true;
                break;
            }
            if (box.Break())
                break;
            int p = tasks->GetItem(1);
            const int e = list->GetTaskElement(p);
            // A deleted element cannot be moved: it is reported and its task is dropped from the
            // queue.
            if (d->IsDeleted(e)) {
                box.Report(QStringLiteral("Warning! Skipping deleted element #") + QString::number(e), false);
                tasks->Remove(p);
            } else {
                int taskNo = 0, tasklistNo = 0;
                d->GetTaskData(e, taskNo, tasklistNo);
                // Moves the element only if it points back to this very task in this tasklist.
                // Otherwise the move would touch another task's data, so the mismatch is reported
                // and just the queue entry removed.
                if (taskNo == p && tasklistNo == from) {
                    // Moving reopens the current tasklist: the list is taken
                    // again at the next round.
                    if (!d->MoveElementToTasklist(e, from, p, newTasklistNo))
                        throw Exception(QStringLiteral("Task=#") + QString::number(p) + CRLF
                                        + QStringLiteral("Element=") + d->ElementDescription(e));
                } else {
                    box.Report(QStringLiteral("Error! Wrong element associated with the task!") + CRLF
                                   + QStringLiteral("Task=#") + QString::number(p) + CRLF
                                   + QStringLiteral("Description=") + list->GetDescription(p) + CRLF
                                   + QStringLiteral("Element=") + d->ElementDescription(e),
                               true);
                    tasks->Remove(p);
                }
            }
            // Counts the skipped tasks too, so the progress reaches the total given at the start.
            box.ShowDone(++done);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error merging tasklists"), &e);
    }
    int target = newTasklistNo;
    d->AssignCurrentTasklist(target);
    if (emptied)
        if (TTasklistRegistry *tasklists = d->TasklistRegistryExt())
            tasklists->DeleteMember(from, false);
    Services().MainWindow().SetTaskCombo(TaskCombo);
    // The target is set afresh and assigned again after the combo has been refilled, so that the
    // reload below shows the tasklist that received the tasks.
    target = newTasklistNo;
    d->AssignCurrentTasklist(target);
    LoadTasks(0, true);
}

// Has no sorting of its own: LoadTasks sorts while it fills the grid. The open cell is committed
// first so that a changed priority takes part, and the selected task stays selected at its new
// row.
void TTaskManager::MISortClick()
{
    if (TaskRows() < 2)
        return;
    commitCell();
    LoadTasks(SelectedTask(), true);
}

void TTaskManager::MIFindClick()
{
    ShowFindDialog(SearchForATask, rtText, 0);
}

void TTaskManager::MIFindNextClick()
{
    // Repeats the text kept by SearchForTask with the options of the find dialog. Before any
    // search there is nothing to repeat, so the dialog opens instead.
    if (LastSearch.isEmpty())
        MIFindClick();
    else
        SearchTaskGrid(LastSearch, SearchOptions.CaseSensitive, SearchOptions.MatchWords);
}

void TTaskManager::Findall1Click()
{
    ShowFindDialog(SearchForTasks, rtText, 0);
}

void TTaskManager::SearchForTask(const QString &text, bool caseSensitive, bool wholeWords)
{
    LastSearch = text;
    SearchTaskGrid(text, caseSensitive, wholeWords);
}

namespace {

// Without case sensitivity both texts are folded by CaseKeys first. The plain substring test comes
// before the whole-word test and rules out cells that cannot match either way.
bool cellMatches(QString cell, QString text, bool caseSensitive, bool wholeWords)
{
    if (!caseSensitive) {
        cell = CaseKeys(cell);
        text = CaseKeys(text);
    }
    if (!cell.contains(text))
        return false;
    return !wholeWords || FindWholeWord(text, cell);
}

} // namespace

// Searches the descriptions downwards from the row after the current one, which lets a repeated
// search advance from hit to hit. It does not wrap: with row 10 current, a match in row 3 is not
// found. With no current row it starts at row 1.
bool TTaskManager::SearchTaskGrid(const QString &text, bool caseSensitive, bool wholeWords)
{
    const int description = column(QStringLiteral("Description"));
    for (int r = std::max(StringGrid1->currentIndex().row(), 0) + 1; r <= TaskRows(); ++r)
        if (cellMatches(StringGrid1->Cell(description, r), text, caseSensitive, wholeWords)) {
            StringGrid1->setCurrentIndex(StringGrid1->model()->index(r, description));
            return true;
        }
    InfoMsg(QStringLiteral("Text not found: ") + (caseSensitive ? text : CaseKeys(text)));
    return false;
}

// Collects the elements of the matching tasks in the search subset file, from the first row on
// whatever the selection, and closes the window.
void TTaskManager::SearchAllTasks(const QString &text, bool caseSensitive, bool wholeWords)
{
    TDatabase *d = db();
    TTasklist *list = tasklist();
    if (!d || !list)
        return;
    const QString file = GetSearchSubsetFileName(0);
    // A subset left from an earlier search is removed first, otherwise its elements would mix with
    // the new hits and be skipped as already present.
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    int found = 0;
    {
        TQueue subset(file, OnDisk);
        const int description = column(QStringLiteral("Description"));
        for (int r = 1; r <= TaskRows(); ++r) {
            if (!cellMatches(StringGrid1->Cell(description, r), text, caseSensitive, wholeWords))
                continue;
            const int e = list->GetTaskElement(StringGrid1->Object(0, r));
            // Elements the database does not accept are left out, and an element already in the
            // subset is not counted twice, so found equals the number of elements added.
            if (d->CorrectElement(e) && !subset.InQueue(e)) {
                subset.Add(e, Unique);
                ++found;
            }
        }
        subset.Save();
    }
    // The find dialog's Find shows the subset (or says that nothing was found).
    SearchHitCount = found;
    accept();
}

void TTaskManager::MISelectTasklistClick()
{
    TDatabase *d = db();
    if (!d)
        return;
    int value = -1;
    // Text in the combo that matches no tasklist leaves everything as it is.
    if (!FindComboItem(TaskCombo, true, value) || value < 1)
        return;
    d->AssignCurrentTasklist(value);
    // Taken from CurrentTasklistNo after the assignment, so the default is the tasklist that
    // really became current. From here on closing the window no longer returns to the previous
    // one.
    DefaultTasklist = CurrentTasklistNo;
    LoadTasks(0, true);
}

// Scrolls first and selects afterwards, so that the row appears near the top and not just at the
// edge of the view.
void TTaskManager::JumpToRow(int r)
{
    // At least 1, because the height is a divisor in the next line.
    const int rowHeight = std::max(StringGrid1->rowHeight(0), 1);
    const int visible = StringGrid1->viewport()->height() / rowHeight;
    const int top = JumpTopRow(r, visible, StringGrid1->RowCount());
    StringGrid1->scrollTo(StringGrid1->model()->index(std::min(top, StringGrid1->RowCount() - 1), 0),
                          QAbstractItemView::PositionAtTop);
    SelectRow(r);
}

void TTaskManager::MIRandomJumpClick()
{
    const int n = TaskRows();
    // With a single task the loop below could draw no row other than the current one and would not
    // end.
    if (n < 2)
        return;
    const int current = StringGrid1->currentIndex().row();
    int r = current;
    while (r == current)
        r = 1 + RandomInt(n);
    JumpToRow(r);
}

void TTaskManager::MIRandomPreferredClick()
{
    const int n = TaskRows();
    if (n < 2)
        return;
    // Asked only while no ratio is set. The answer lies between 1 and half of the tasks, which
    // keeps the ratio above 0 and at most 0.5; 10 top tasks of 200 give 0.05. A cancel leaves it
    // at 0, so the next call asks again.
    if (RandomPreferredRatio == 0) {
        int top = n / 2;
        if (!InputInteger(QStringLiteral("How many top tasks should be hit half of the time?"), top,
                          TMaxLimit(n / 2), TMinLimit(1)))
            return;
        RandomPreferredRatio = static_cast<double>(top) / n;
    }
    const int current = StringGrid1->currentIndex().row();
    // Draws again as long as the result is the current row, so the command moves to another task.
    int r = current;
    while (r == current)
        r = RandomPreferredRow(n, RandomPreferredRatio, RandomInt(n), Random());
    JumpToRow(r);
}

void TTaskManager::MISelectedRowClick()
{
    const int n = TaskRows();
    if (n < 2)
        return;
    // Starts from the current row, at least 1. The input is limited to the listed rows and
    // rounded, as the dialog works with a floating-point number.
    double row = std::max(StringGrid1->currentIndex().row(), 1);
    if (GetValue(QStringLiteral("Input the row"), row, 0, TMaxLimit(n), TMinLimit(1)))
        SelectRow(static_cast<int>(Round(row)));
}

// Writes the elements of the tasklist to a subset file in task order and opens it in a browser of
// the main window, then closes this window.
void TTaskManager::MIOpenInBrowserClick()
{
    TDatabase *d = db();
    TTasklist *list = tasklist();
    if (!d || !list)
        return;
    const QString file = d->DatabasePath() + QStringLiteral("/subsets/tasklist.sub");
    {
        TProgressBox box(this);
        box.Show(QStringLiteral("Generating tasklist browser"), list->Tasks()->Size);
        QFile::remove(file);
        TQueue elements(file, InMemory);
        for (int i = 1; i <= list->Tasks()->Size; ++i) {
            elements.Add(list->GetTaskElement(list->Tasks()->GetItem(i)), NotUnique);
            // The progress box is served once in 200 tasks. A break returns before SaveToFile and
            // accept, so no browser opens and the window stays.
            if (i % 200 == 0) {
                if (box.Break())
                    return;
                box.ShowDone(i);
            }
        }
        elements.SaveToFile(file);
    }
    if (TQVMain *main = StartupWindows().QVMain)
        main->OpenSubsetBrowser(file);
    accept();
}

void TTaskManager::ExportTasks(const QString &fileName, TListFormat format)
{
    TTasklist *list = tasklist();
    if (!list || fileName.isEmpty())
        return;
    // An existing file is copied before it is overwritten, with its last extension replaced:
    // Work.htm is kept as Work.bak in the same folder.
    if (QFileInfo::exists(fileName)) {
        const QFileInfo info(fileName);
        CopyFileChecked(fileName, info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak")));
    }
    list->ExportList(fileName, format);
}

void TTaskManager::MIExportAsHTMLClick()
{
    TDatabase *d = db();
    if (TTasklist *list = tasklist(); d && list)
        ExportTasks(ChooseFile(proposeIn(d->GetReportPath(), list->Path(), QStringLiteral(".htm")), true), AsHTML);
}

void TTaskManager::MIExportAsTextClick()
{
    TDatabase *d = db();
    if (TTasklist *list = tasklist(); d && list)
        ExportTasks(ChooseFile(proposeIn(d->GetReportPath(), list->Path(), QStringLiteral(".txt")), true), AsText);
}

// An empty file name means the choice was cancelled. The two counts are filled in by
// ImportTaskText and reported after the grid has been reloaded with the new tasks.
void TTaskManager::ImportText(const QString &fileName)
{
    TTasklist *list = tasklist();
    if (!list || fileName.isEmpty())
        return;
    int lines = 0, newTasks = 0;
    list->ImportTaskText(fileName, lines, newTasks);
    LoadTasks(SelectedTask(), true);
    InfoMsg(QStringLiteral("Tasks processed: ") + QString::number(lines) + CRLF + QStringLiteral("New tasks: ")
            + QString::number(newTasks));
}

void TTaskManager::MIImportTextClick()
{
    // Proposes a file beside the tasklist with its name and .txt appended, unlike the exports,
    // which propose the report folder.
    if (TTasklist *list = tasklist())
        ImportText(ChooseFile(list->Path() + QStringLiteral(".txt"), false));
}

void TTaskManager::MITransferTasklistClick()
{
    // The tasklist accepted in the registry window comes back through
    // TransferTasklist.
    if (!Services().MainWindow().OpenReg(rtTasklist))
        return;
    if (TRegistryForm *tasklists = RegistryWindowOf(rtTasklist)) {
        // This window is modal and would block the registry window, so that one has to be made
        // usable above it before the link is opened. The link names this window as the receiver
        // and the current tasklist as the source.
        KeepUsableAboveModal(tasklists);
        tasklists->OpenRegistryLink(lsTasklistTransfer, this, 0, 0, CurrentTasklistNo);
    }
}

// Recovery may change which tasks the list holds, so the grid is reloaded afterwards with the same
// task selected if it is still there.
void TTaskManager::MIVerifyClick()
{
    if (TTasklist *list = tasklist())
        list->RecoverTasklist();
    LoadTasks(SelectedTask(), true);
}

// Gives the description the width the other columns leave, less a reserve of 40. A viewport of 900
// with the initial widths leaves 900 - 40 - 340 = 520. At 200 or less the column keeps its width
// and the grid has to be scrolled.
void TTaskManager::FitDescriptionColumn()
{
    int width = StringGrid1->viewport()->width() - 40;
    for (int c : {0, 1, 2, 3, 5})
        width -= StringGrid1->ColWidth(c);
    if (width > 200)
        StringGrid1->SetColWidth(4, width);
}

void TTaskManager::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitDescriptionColumn();
}

void TTaskManager::closeEvent(QCloseEvent *event)
{
    SaveWindowPlacement(this, QStringLiteral("Tasks"));
    QDialog::closeEvent(event);
}

void ShowTaskManager(int defaultTask)
{
    TDatabase *d = db();
    if (!d)
        return;
    auto *form = new TTaskManager(qobject_cast<QWidget *>(StartupWindows().ElWind.data()));
    TaskManager = form;
    // Set between construction and FormShow, which reads it to select the first task.
    form->DefaultTask = defaultTask;
    form->FormShow();
    ShowModal(form);
    // Saved here as well as in closeEvent, so the placement is kept however the modal run ended;
    // the form still exists at this point.
    SaveWindowPlacement(form, QStringLiteral("Tasks"));
    // A tasklist looked at through the combo stays current only after "Set".
    if (CurrentTasklistNo != DefaultTasklist)
        if (TTasklistRegistry *tasklists = d->TasklistRegistryExt();
            tasklists && DefaultTasklist <= tasklists->GetLastPosition() && !tasklists->IsDeleted(DefaultTasklist)) {
            // Reached only if DefaultTasklist still exists in the registry: TransferTasklist may
            // have deleted it, and then the tasklist current now stays. A copy is passed, so the
            // call cannot alter DefaultTasklist.
            int back = DefaultTasklist;
            d->AssignCurrentTasklist(back);
        }
    // The form is deleted after the tasklist has been restored, and its destructor puts the former
    // combo hooks back.
    delete form;
    TaskManager = nullptr;
    Services().ElementWindow().SetDefaultFocus();
}
