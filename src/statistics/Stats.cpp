/*
 * Shows the statistics model as a grid of names and values in a window with a toolbar and a local
 * menu. On a refresh the model is brought up to date first and ShowRows then copies its rows into
 * the grid; cell edits and row moves go into the model first and are then shown again. The model
 * thus stays the authority on order and values. It also supplies the texts of the status bar and
 * of the main window's alarm display. Other code finds the window through StatsWindow().
 */
#include "statistics/Stats.h"

#include "core/InterfaceState.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/StringGrid.h"
#include "statistics/StatisticsReports.h"
#include "statistics/StatisticsServices.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Set at the end of the constructor and reset by the destructor, so it is null whenever no
// finished window exists.
TStats *Instance = nullptr;

QToolButton *toolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    bar->addWidget(b);
    return b;
}

void bringElementWindowToFront() { Services().ElementWindow().BringToFront(); }

} // namespace

TStats *StatsWindow() { return Instance; }

// Splits the grid width and picks the row height and font size. With a width of 400, Col0 is 172
// and Col1 the remaining 228; taking the remainder makes the two add up to the full width whatever
// the rounding.
TStatsLayout StatsLayout(int gridWidth, int gridHeight, int fontSize)
{
    TStatsLayout l;
    l.Col0 = int(std::nearbyint(0.43 * gridWidth));
    l.Col1 = gridWidth - l.Col0;
    const int h = gridHeight / StatRowCount;
    // The share of each row less 1, but at least 17: a share of 25 gives 24, while 18 and anything
    // below give 17.
    l.RowHeight = h > 17 ? h - 1 : 17;
    l.FontSize = fontSize;
    // The cap comes before the floor, so the floor wins in low rows. A font of 12 in rows of 24
    // stays 12, as the cap is 13; in rows of 17 the cap cuts it to 6 and the floor lifts it to 9.
    if (l.FontSize > l.RowHeight - 11)
        l.FontSize = l.RowHeight - 11;
    if (l.FontSize < 9)
        l.FontSize = 9;
    return l;
}

TStats::TStats(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Stats"));
    setWindowTitle(QStringLiteral("Statistics"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    WorkloadBtn = toolButton(ToolBar1, "WorkloadBtn", QStringLiteral("Workload"),
                             QStringLiteral("Inspect the calendar of repetitions"));
    AnalysisBtn = toolButton(ToolBar1, "AnalysisBtn", QStringLiteral("Analysis"),
                             QStringLiteral("Open the Analysis window"));
    Graphs4DBtn = toolButton(ToolBar1, "Graphs4DBtn", QStringLiteral("Graphs"),
                             QStringLiteral("Open memory graphs window"));
    WarriorLayoutBtn = toolButton(ToolBar1, "WarriorLayoutBtn", QStringLiteral("Warrior"),
                                  QStringLiteral("Apply warrior layout"));
    ToolButton5 = toolButton(ToolBar1, "ToolButton5", QStringLiteral("Help"),
                             QStringLiteral("Open a help page with information about the Statistics window (F1)"));
    ToolButton4 = toolButton(ToolBar1, "ToolButton4", QStringLiteral("Menu"), QStringLiteral("Open local menu"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // An action with a key is also added to the window, so that its shortcut belongs to the whole
    // window and not just to the menu. An empty key sequence leaves the action reachable by the
    // menu alone.
    auto item = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    MICalendar = item("MICalendar", QStringLiteral("Workload"), QStringLiteral("Inspect the calendar of repetitions"),
                      QKeySequence(Qt::CTRL | Qt::Key_W));
    MIReport = item("MIReport", QStringLiteral("&Report"), QStringLiteral("Export report file"), QKeySequence());
    MIRestoreLayout = item("MIRestoreLayout", QStringLiteral("Restore layout"),
                           QStringLiteral("Restore the default layout"), QKeySequence(Qt::CTRL | Qt::Key_F5));
    MIElementWindow = item("MIElementWindow", QStringLiteral("Element window"),
                           QStringLiteral("Return to the element window"), QKeySequence());
    ToolButton4->setMenu(PopupMenu1);
    // A click opens the menu at once, which is why this button has no clicked connection below.
    ToolButton4->setPopupMode(QToolButton::InstantPopup);

    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetColCount(2);
    StringGrid1->SetRowCount(StatRowCount);
    // Column 0 carries the names and is fixed; column 1 carries the values, the one column whose
    // edits StringGrid1CellEdited accepts.
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetEditing(true);
    StringGrid1->SetRowMoving(true);
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::SelectedClicked);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Without tracking, Qt reports mouse moves only while a button is held, and the row hints
    // would not follow the pointer.
    StringGrid1->setMouseTracking(true);
    StringGrid1->viewport()->setMouseTracking(true);
    // One eventFilter serves three objects: the viewport for its size and the pointer, the grid
    // and the window for keys.
    StringGrid1->viewport()->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    installEventFilter(this);
    StringGrid1->OnRowMoved = [this](int from, int to) { StringGrid1RowMoved(from, to); };
    QObject::connect(StringGrid1, &TStringGrid::CellEdited, this,
                     [this](int col, int row) { StringGrid1CellEdited(col, row); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(StringGrid1, 1);

    QObject::connect(WorkloadBtn, &QToolButton::clicked, this, [this] { WorkloadBtnClick(); });
    QObject::connect(MICalendar, &QAction::triggered, this, [this] { WorkloadBtnClick(); });
    QObject::connect(AnalysisBtn, &QToolButton::clicked, this, [this] { AnalysisBtnClick(); });
    QObject::connect(Graphs4DBtn, &QToolButton::clicked, this, [this] { Graphs4DBtnClick(); });
    QObject::connect(WarriorLayoutBtn, &QToolButton::clicked, this, [this] { WarriorLayoutBtnClick(); });
    QObject::connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    QObject::connect(MIReport, &QAction::triggered, this, [this] { MIReportClick(); });
    QObject::connect(MIRestoreLayout, &QAction::triggered, this, [this] { MIRestoreLayoutClick(); });
    QObject::connect(MIElementWindow, &QAction::triggered, this, [this] { MIElementWindowClick(); });

    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
    ShowRows();
    // Published last, so that code running during construction gets null from StatsWindow() and
    // not a half-built window.
    Instance = this;
}

TStats::~TStats()
{
    // If another window has registered itself meanwhile, destroying this one must leave that
    // pointer alone.
    if (Instance == this)
        Instance = nullptr;
}

void TStats::ShowRows()
{
    // Stops at the shorter of the two, so a model with fewer rows than the grid, or with more, is
    // never indexed beyond its end.
    for (int row = 0; row < Model.Rows.size() && row < StringGrid1->RowCount(); ++row) {
        const TStatRow &r = Model.Rows[row];
        if (StringGrid1->Cell(0, row) != r.Name)
            StringGrid1->SetCell(0, row, r.Name);
        if (StringGrid1->Cell(1, row) != r.Value)
            StringGrid1->SetCell(1, row, r.Value);
        // Colours are set even when the text is unchanged, since the look can change on its own.
        // Where the look is not custom, an invalid QColor is passed in place of the colours the
        // cell may have had before.
        const TStatCellLook look = Model.CellLook(row);
        StringGrid1->SetCellColor(1, row, look.Custom ? look.Background : QColor());
        StringGrid1->SetCellTextLook(1, row, look.Custom ? look.Text : QColor(), look.Custom && look.Bold);
    }
}

// Refreshes everything, provided a collection is open. The rows are shown only after Model.Update,
// and the current cell is set last, to the value column of the model's CurrentRow.
void TStats::Update()
{
    if (!TStatsModel::OpenCollection())
        return;
    UpdateStatusBar();
    UpdateTime(true);
    Model.Update();
    ShowRows();
    if (StringGrid1->RowCount() > 1)
        StringGrid1->setCurrentIndex(StringGrid1->model()->index(Model.CurrentRow, 1));
}

// Tells the model whether the user is busy in the grid. An open cell editor holds the focus in
// place of the grid, so the current row is compared as well. A missing alarm row must be ruled out
// first, because its negative number could match the row -1 of an invalid index.
bool TStats::alarmCellInUse() const
{
    const int alarmRow = Model.RowOf(QStringLiteral("Alarm"));
    const bool inGrid = StringGrid1->hasFocus() || (alarmRow >= 0 && StringGrid1->currentIndex().row() == alarmRow);
    return inGrid && QApplication::activeWindow() == this;
}

void TStats::UpdateTime(bool always)
{
    // A hidden window skips the periodic work; always overrides this for callers that need the
    // values now.
    if (!always && !isVisible())
        return;
    QString display;
    Model.UpdateTime(alarmCellInUse(), &display);
    // An empty text means there is nothing new for the main window, whose alarm display then keeps
    // what it shows.
    if (!display.isEmpty())
        if (TQVMain *main = StartupWindows().QVMain; main && main->AlarmDisplay)
            main->AlarmDisplay->setText(display);
    ShowRows();
}

void TStats::UpdateStatusBar()
{
    TStatusBarTexts texts;
    if (!Model.StatusBarTexts(texts))
        return;
    // The cast yields null both for no status bar and for one of another class, and either way the
    // update ends here.
    auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
    if (!bar)
        return;
    bar->MemorizedLabel->setText(texts.Memorized);
    FitPanelFont(bar->MemorizedLabel);
    bar->OutstandingLabel->setText(texts.Outstanding);
    FitPanelFont(bar->OutstandingLabel);
    bar->OutstandingBar->update();
}

// The width follows the screen's height, not its width: 1080 gives 832 (831.6 rounded). With no
// screen, 768 is assumed, which gives 591.
void TStats::SetStandardBounds(int x, int y)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    setGeometry(x, y, int(std::nearbyint(0.77 * screenHeight)), 250);
}

void TStats::FormResize()
{
    QFont font = StringGrid1->font();
    QFont mainFont;
    // Starting from the main font matters when the window grows: the grid's own font may have been
    // reduced by an earlier resize, and its size would never come back.
    if (Services().MainWindow().MainFont(mainFont))
        font = mainFont;
    // A font specified in pixels reports a point size of -1; 9 is used for it.
    const TStatsLayout l = StatsLayout(StringGrid1->viewport()->width(), StringGrid1->viewport()->height(),
                                       font.pointSize() > 0 ? font.pointSize() : 9);
    font.setPointSize(l.FontSize);
    StringGrid1->setFont(font);
    StringGrid1->SetColWidth(0, l.Col0);
    StringGrid1->SetColWidth(1, l.Col1);
    StringGrid1->SetDefaultRowHeight(l.RowHeight);
}

// The grid has moved its row already; the model must follow before ShowRows, which would otherwise
// write the old order back.
void TStats::StringGrid1RowMoved(int from, int to)
{
    Model.MoveRow(from, to);
    ShowRows();
}

void TStats::StringGrid1CellEdited(int col, int row)
{
    if (col != 1)
        return;
    // EditRow takes the typed text and returns what the cell is to show, which may differ from the
    // input, so the result is written back.
    const QString left = Model.EditRow(row, StringGrid1->Cell(1, row));
    StringGrid1->SetCell(1, row, left);
    // Update does nothing without an open collection, so an alarm edit gets its own refresh first.
    // Rows.value returns an empty row for a number out of range, which simply fails this
    // comparison.
    if (Model.Rows.value(row).Name == QLatin1String("Alarm"))
        UpdateTime(true);
    Update();
    bringElementWindowToFront();
}

void TStats::StringGrid1MouseMove(int row)
{
    // Moves within one row end here, so the hint is replaced only on a change of row and does not
    // flicker.
    if (row == LastRow)
        return;
    QToolTip::hideText();
    // The cast holds for row numbers up to 127.
    LastRow = int8_t(row);
    StringGrid1->viewport()->setToolTip(Model.RowHint(row));
}

bool TStats::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is watched and not the window, because the layout is computed from the
    // viewport's size. Resizes and mouse moves are only observed: they go on to the base class
    // below.
    if (event->type() == QEvent::Resize && watched == StringGrid1->viewport()) {
        FormResize();
    } else if (event->type() == QEvent::MouseMove && watched == StringGrid1->viewport()) {
        const int row = StringGrid1->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
        // Below the last row rowAt gives -1, and the last hint stays in place.
        if (row >= 0)
            StringGrid1MouseMove(row);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys of an open cell editor go to the editor, not here.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Control || key->key() == Qt::Key_Return
            || key->key() == Qt::Key_Enter
            || (watched == StringGrid1 && (key->modifiers() & Qt::AltModifier))) {
            bringElementWindowToFront();
            // Escape is consumed. The other keys bring the element window forward too, but still
            // reach the widget they were meant for.
            return key->key() == Qt::Key_Escape;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TStats::WorkloadBtnClick() { Services().MainWindow().OpenWorkload(); }
void TStats::AnalysisBtnClick() { Services().MainWindow().MIAnalysisClick(); }
void TStats::Graphs4DBtnClick() { Services().MainWindow().Graphs4DClick(); }
void TStats::WarriorLayoutBtnClick() { Services().MainWindow().ApplyClassicLayout(true); }
void TStats::ToolButton5Click() { Services().MainWindow().OpenHelpTopic(QStringLiteral("statistics")); }
// The report reads its rows back from this window through StatsWindow(), so it comes out in the
// order the user has arranged.
void TStats::MIReportClick() { SaveStatisticsReport(); }
void TStats::MIRestoreLayoutClick() { ApplyDefaultLayout(); }
void TStats::MIElementWindowClick() { bringElementWindowToFront(); }
