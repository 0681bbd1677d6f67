/*
 * Shows the repetition calendar in a tool window with a daily grid, a monthly grid and a graph.
 * Navigation changes the first month (DYear, DMonth) or first year (MYear) shown and then calls
 * the matching fill. A fill returns early when DLastMonth and DLastYear, or MLastYear, still
 * match, so code that alters the mode, the format or the number of panels zeroes them first.
 * Panels are four columns wide, and the selection sits in the third. On a page change the selected
 * day is carried over as TheDayNo.
 */
#include "statistics/workload/Workload.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/StringGrid.h"
#include "statistics/workload/WorkloadExport.h"
#include "statistics/workload/WorkloadGraph.h"
#include "platform/widgets/PaintBox.h"
#include "core/dialogs/ProgressBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <QScrollBar>

// Shared by the fills, the browsing and the navigation. Modes from dmRetention on look back at
// past days: Home then starts at day 1 and End stops at today.
TWorkloadMode WorkloadDisplayMode = dmAll;
bool WorkloadShown = false;

namespace {

// The one open window, or null. The constructor sets it and the destructor clears it, which lets
// OpenWorkload bring an existing window forward instead of building a second.
TWorkload *Instance = nullptr;

// Year limits for paging and for stepping with the arrow keys in the grids.
constexpr int FirstYear = 1987;
constexpr int LastYear = 2050;

// The two arrays are matched by position: FormatComboChange finds the name and stores the pattern
// at the same index, counting to five. An entry added to one needs its partner in the other and a
// higher loop limit.
const char *const FormatNames[] = {"Default", "Full", "Classic", "Weekday", "Simple"};
const char *const FormatPatterns[] = {"c, ddd", "mmm dd, yyyy, ddd", "c", " dd - ddd", " dd mmm"};

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

// Gives null while no workload window exists.
TWorkload *WorkloadWindow() { return Instance; }

// Does nothing without an open database. Closing the window deletes it, so the next call after
// that builds a fresh one.
void OpenWorkload(QWidget *owner)
{
    if (!Database() || !Database()->Opened())
        return;
    TWorkload *w = Instance;
    if (!w) {
        w = new TWorkload(owner);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

TWorkload::TWorkload(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    try {
        setObjectName(QStringLiteral("Workload"));
        setWindowTitle(QStringLiteral("Workload Calendar"));
        Instance = this;
        QFont font;
        if (Services().MainWindow().MainFont(font))
            setFont(font);

        MainMenu = new QMenuBar(this);
        MainMenu->setObjectName(QStringLiteral("MainMenu"));
        QMenu *menu = MainMenu->addMenu(QStringLiteral("&Calendar"));
        // Adds a menu entry, names it and ties its handler to this window, so that the connection
        // ends when the window is destroyed.
        auto action = [&](const char *name, const QString &caption, auto handler) {
            QAction *a = menu->addAction(caption);
            a->setObjectName(QLatin1String(name));
            connect(a, &QAction::triggered, this, handler);
            return a;
        };
        action("MIBrowse", QStringLiteral("&Browse"), [this] { BrowseClick(); });
        action("MIExportData", QStringLiteral("Export data"), [this] { MIExportDataClick(); })
            ->setToolTip(QStringLiteral("Export data (e.g. to a spreadsheet)"));
        menu->addSeparator();
        action("MIDaily", QStringLiteral("&Daily workload"), [this] { ShowPage(0); });
        action("MIMonthly", QStringLiteral("&Monthly workload"), [this] { ShowPage(1); });
        action("MIGraph", QStringLiteral("&Workload graph"), [this] { ShowPage(2); });
        action("MISwitchPanels", QStringLiteral("&Switch panels"), [this] { SwitchPanelsClick(); });
        action("MIGoTo", QStringLiteral("&Go to"), [this] { GoToClick(); })->setToolTip(QStringLiteral("Go to a selected day"));
        menu->addSeparator();
        action("MIClose", QStringLiteral("&Close"), [this] { close(); });

        auto *bar = new QWidget(this);
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(2, 2, 2, 2);
        Home = toolButton(bar, "Home", QStringLiteral("|<"), QStringLiteral("Go to the beginning of the schedule"));
        Back4 = toolButton(bar, "Back4", QStringLiteral("<<"), QStringLiteral("Move four panels back"));
        Back = toolButton(bar, "Back", QStringLiteral("<"), QStringLiteral("Move one panel back"));
        Ahead = toolButton(bar, "Ahead", QStringLiteral(">"), QStringLiteral("Move one panel forward"));
        Ahead4 = toolButton(bar, "Ahead4", QStringLiteral(">>"), QStringLiteral("Move four panels forward"));
        End_ = toolButton(bar, "End_", QStringLiteral(">|"), QStringLiteral("Go to the furthest scheduled element"));
        ZoomIn = toolButton(bar, "ZoomIn", QStringLiteral("+"), QStringLiteral("ZoomIn"));
        ZoomOut = toolButton(bar, "ZoomOut", QStringLiteral("-"), QStringLiteral("ZoomOut"));
        Smooth = toolButton(bar, "Smooth", QStringLiteral("~"),
                            QStringLiteral("Smooth up the graph by averaging neighboring entries"));
        Browse = toolButton(bar, "Browse", QStringLiteral("Browse"), QStringLiteral("Browse"));
        Export = toolButton(bar, "Export", QStringLiteral("Export"), QStringLiteral("Save data in a spreadsheet file"));
        Switch = toolButton(bar, "Switch", QStringLiteral("Switch"), QStringLiteral("Change to the next display mode"));
        TypeCombo = new QComboBox(bar);
        TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
        TypeCombo->setToolTip(QStringLiteral("Change the type of elements viewed"));
        // Entries are added in the order of the modes, because ChangeTypeClick uses a mode's
        // number as the index of its entry.
        for (int m = dmAll; m <= dmNewItems; ++m)
            TypeCombo->addItem(WorkloadModeText(TWorkloadMode(m)));
        FormatCombo = new QComboBox(bar);
        FormatCombo->setObjectName(QStringLiteral("FormatCombo"));
        FormatCombo->setToolTip(QStringLiteral("Change the display format "));
        FormatCombo->setEditable(true);
        for (const char *name : FormatNames)
            FormatCombo->addItem(QLatin1String(name));
        Label1 = new QLabel(bar);
        Label1->setObjectName(QStringLiteral("Label1"));
        for (QWidget *w : std::initializer_list<QWidget *>{Home, Back4, Back, Ahead, Ahead4, End_, ZoomIn, ZoomOut,
                                                            Smooth, Browse, Export, Switch, TypeCombo, FormatCombo,
                                                            Label1})
            barLayout->addWidget(w);
        barLayout->addStretch(1);
        connect(Home, &QToolButton::clicked, this, [this] { HomeClick(); });
        connect(Back4, &QToolButton::clicked, this, [this] { Back4Click(); });
        connect(Back, &QToolButton::clicked, this, [this] { BackClick(); });
        connect(Ahead, &QToolButton::clicked, this, [this] { AheadClick(); });
        connect(Ahead4, &QToolButton::clicked, this, [this] { Ahead4Click(); });
        connect(End_, &QToolButton::clicked, this, [this] { End_Click(); });
        // Both zoom buttons share one handler; the sign of the step tells them apart.
        connect(ZoomIn, &QToolButton::clicked, this, [this] { ZoomInClick(0.1); });
        connect(ZoomOut, &QToolButton::clicked, this, [this] { ZoomInClick(-0.1); });
        connect(Smooth, &QToolButton::clicked, this, [this] { SmoothClick(); });
        connect(Browse, &QToolButton::clicked, this, [this] { BrowseClick(); });
        connect(Export, &QToolButton::clicked, this, [this] { MIExportDataClick(); });
        connect(Switch, &QToolButton::clicked, this, [this] { ChangeTypeClick(); });
        // textActivated fires when the user picks an entry, not when code sets the index or text.
        // ChangeTypeClick and showEvent therefore call TypeComboChange themselves.
        connect(TypeCombo, &QComboBox::textActivated, this, [this] { TypeComboChange(); });
        connect(FormatCombo, &QComboBox::textActivated, this, [this] { FormatComboChange(); });

        PageControl = new QTabWidget(this);
        PageControl->setObjectName(QStringLiteral("PageControl"));
        // The pages start without a parent; addTab below hands them to the tab widget, which then
        // owns them.
        DailyPage = new QWidget;
        MonthlyPage = new QWidget;
        GraphPage = new QWidget;
        DailyPage->setObjectName(QStringLiteral("DailyPage"));
        MonthlyPage->setObjectName(QStringLiteral("MonthlyPage"));
        GraphPage->setObjectName(QStringLiteral("GraphPage"));
        StringGrid1 = new TStringGrid(DailyPage);
        StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
        // Both grids must exist before the loop below installs the event filter, since eventFilter
        // asks both for their viewports.
        StringGrid2 = new TStringGrid(MonthlyPage);
        StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
        for (auto [page, grid] : {std::pair<QWidget *, TStringGrid *>{DailyPage, StringGrid1}, {MonthlyPage, StringGrid2}}) {
            auto *l = new QVBoxLayout(page);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(grid);
            grid->SetFixedCols(0);
            grid->SetFixedRows(1);
            grid->SetRowCount(WorkloadRows);
            grid->setSelectionMode(QAbstractItemView::SingleSelection);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
            // The filter goes on the grid for key presses and on its viewport for mouse presses,
            // which Qt delivers to the viewport.
            grid->installEventFilter(this);
            grid->viewport()->installEventFilter(this);
        }
        // Stays empty for now; pageChanged puts the graph form into this layout on the first visit
        // to the page.
        auto *graphLayout = new QVBoxLayout(GraphPage);
        graphLayout->setContentsMargins(0, 0, 0, 0);
        PageControl->addTab(DailyPage, QStringLiteral("&Daily"));
        PageControl->addTab(MonthlyPage, QStringLiteral("&Monthly"));
        PageControl->addTab(GraphPage, QStringLiteral("&Graph"));
        // Connected after the tabs are added, because adding the first tab already changes the
        // current page. pageChanged would otherwise run before the dates and panel counts below
        // are set.
        connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setMenuBar(MainMenu);
        layout->addWidget(bar);
        layout->addWidget(PageControl, 1);

        // One panel for now; CMResizeWorkload works out the real numbers once the window has a
        // size.
        BinNo = MBinCols = MBinLayers = 1;
        const QDate today = QDate::currentDate();
        // The database's own notion of today is preferred; the system date serves when no database
        // is open.
        if (TDatabase *d = db()) {
            d->DayNoToMonthYearDay(d->Today(), DYear, DMonth, DDay);
            MYear = DYear;
            MMonth = DMonth;
        } else {
            DYear = MYear = today.year();
            DMonth = MMonth = today.month();
            DDay = today.day();
        }
        WorkloadShown = true;
        Label1->clear();
        // Column 2 is the selectable column of the first panel, and row 1 is the first row under
        // the header.
        FDailyCol = FMonthlyCol = 2;
        FDailyRow = FMonthlyRow = 1;
        // No real month or year is 0, so the first fill of both grids is bound to run.
        DLastMonth = DLastYear = MLastYear = 0;
        FormatCombo->setEditText(ProgramSettings.WorkloadDateFormat);
        WorkloadDisplayMode = dmAll;
        setGridColumns();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error initializing workload window"), &e);
    }
}

// Instance is cleared only if it still points here, so that a window created in the meantime stays
// registered.
TWorkload::~TWorkload()
{
    WorkloadShown = false;
    if (Instance == this)
        Instance = nullptr;
}

// Gives the database only while it is open. Callers test the result instead of asking about both
// conditions themselves.
TDatabase *TWorkload::db() const
{
    TDatabase *d = Database();
    return d && d->Opened() ? d : nullptr;
}

// Dereferences db(), so callers must have made sure that a database is open.
TWorkloadFill TWorkload::fill() const
{
    return TWorkloadFill{*db(), WorkloadDisplayMode, ProgramSettings.WorkloadDateFormat};
}

int TWorkload::ActivePage() const { return PageControl->currentIndex(); }

void TWorkload::dayOfDate(int day, int &year, int &month, int &dayOfMonth)
{
    db()->DayNoToMonthYearDay(day, year, month, dayOfMonth);
}

// ---- Grid layout ----

void TWorkload::setGridColumns()
{
    // A panel is three data columns and a separator 4 pixels wide: stored widths of 60, 80 and 40
    // make BinWidth 184. CMResizeWorkload divides the viewport by this width to find how many
    // panels fit.
    const int *daily = ProgramSettings.WorkloadColumns;
    const int *monthly = ProgramSettings.MWorkloadColumns;
    BinWidth = daily[0] + daily[1] + daily[2] + 4;
    MBinWidth = monthly[0] + monthly[1] + monthly[2] + 4;
    StringGrid1->SetColCount(BinNo * 4);
    for (int c = 0; c < BinNo * 4; ++c)
        StringGrid1->SetColWidth(c, c % 4 == 3 ? 4 : daily[c % 4]);
    // The separator after the last daily panel has nothing to separate, so it is given no width.
    StringGrid1->SetColWidth(BinNo * 4 - 1, 0);
    StringGrid2->SetColCount(std::max(MBinCols, 1) * 8);
    // Stacked layers need WorkloadLayerRows rows apiece, but the grid does not go below
    // WorkloadRows.
    StringGrid2->SetRowCount(std::max(WorkloadRows, WorkloadLayerRows * MBinLayers));
    for (int c = 0; c < StringGrid2->ColCount(); ++c)
        StringGrid2->SetColWidth(c, c % 4 == 3 ? 4 : monthly[c % 4]);
}

// Moves the prepared cells into the visible grid and colours them by column and mode. The loops
// stop at the smaller of the two sizes, so cells and grid may differ in shape.
void TWorkload::copyCells(const TWorkloadCells &cells, TStringGrid &grid)
{
    const TColor number = WorkloadDisplayMode == dmItems || WorkloadDisplayMode == dmNewItems ? clAqua
                          : WorkloadDisplayMode == dmTopics                                  ? clLime
                                                                                              : clWindow;
    // In these two modes a cell brings its own colour, with white standing in for clNone; in the
    // other modes one colour serves the whole grid.
    const bool stored = WorkloadDisplayMode == dmRetention || WorkloadDisplayMode == dmCases;
    for (int r = 0; r < std::min(cells.RowCount(), grid.RowCount()); ++r)
        for (int c = 0; c < std::min(cells.ColCount(), grid.ColCount()); ++c) {
            const TWorkloadCell &cell = cells.Cell(c, r);
            grid.SetCell(c, r, cell.Text);
            // The number behind the text is what later identifies the cell: a day number in the
            // daily grid, a month number in the monthly one. BrowseClick, openSelectedMonth and
            // rememberDay read it back.
            grid.SetObject(c, r, cell.Number);
            QColor color;
            // Row 0 is the header and gets an invalid colour. Below it, column 3 of a panel is the
            // separator, column 1 stays plain, and column 0 is tinted when it holds text.
            if (r > 0) {
                if (c % 4 == 3)
                    color = ColorToQColor(clActiveCaption);
                else if (c % 4 == 1)
                    color = ColorToQColor(clWindow);
                else if (c % 4 == 0 && !cell.Text.trimmed().isEmpty())
                    color = ColorToQColor(stored ? (cell.Color == clNone ? clWhite : cell.Color) : number);
            }
            grid.SetCellColor(c, r, color);
        }
}

// ---- Fills ----

void TWorkload::FillDailyGrid()
{
    if (!db())
        return;
    // The row of DDay is selected even if the month is already shown. If the column lies outside
    // the panels, FocusDailyCell shifts the month and calls this method again; that inner call
    // does the fill, and the test below then ends the outer one.
    FocusDailyCell(FDailyCol, DDay);
    if (DLastMonth == DMonth && DLastYear == DYear)
        return;
    TBurdenScope burden(*db());
    setGridColumns();
    DailyCells.SetSize(BinNo * 4, WorkloadRows);
    // Local copies run ahead through the panels while DMonth and DYear keep naming the first one.
    // Starting at November 2024, three panels show November, December and January 2025.
    int month = DMonth, year = DYear;
    const TWorkloadFill f = fill();
    for (int k = 1; k <= BinNo; ++k) {
        FillMonthPanel(DailyCells, f, k, month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    copyCells(DailyCells, *StringGrid1);
    // The new columns dropped the grid's selection: the selected day shows again.
    SettingCell = true;
    StringGrid1->setCurrentIndex(StringGrid1->model()->index(FDailyRow, FDailyCol));
    SettingCell = false;
    // Recorded after the fill, so that a fill broken off by an exception is tried again at the
    // next call.
    DLastMonth = DMonth;
    DLastYear = DYear;
    // Focus is taken only when the window is already active, so a refresh in the background does
    // not pull the keyboard away.
    if (isActiveWindow())
        StringGrid1->setFocus();
}

// Fills one panel per year, starting at MYear and running across the columns before going down to
// the next layer. Nothing happens if MYear is the year already shown, so a caller that needs a
// refill for the same year zeroes MLastYear first.
void TWorkload::FillMonthlyGrid()
{
    if (!db() || MLastYear == MYear)
        return;
    setGridColumns();
    const int panels = MBinLayers * MBinCols;
    TProgressBox box;
    box.Show(QStringLiteral("Updating tables"), panels);
    TBurdenScope burden(*db());
    MonthlyCells.SetSize(StringGrid2->ColCount(), StringGrid2->RowCount());
    const TWorkloadFill f = fill();
    for (int k = 1; k <= panels; ++k) {
        box.ShowDone(k);
        // The user can stop a long fill. What is ready is still copied and the year recorded, so
        // the stopped fill is not taken up again until the year changes or MLastYear is reset.
        if (box.Break())
            break;
        // Panel k stands for MYear + k - 1: with MYear at 2020, panel 3 is 2022.
        FillYearPanel(MonthlyCells, f, k, MYear + k - 1, MBinCols);
    }
    copyCells(MonthlyCells, *StringGrid2);
    SettingCell = true;
    setMonthlyCell(FMonthlyCol, FMonthlyRow);
    SettingCell = false;
    StringGrid2->viewport()->update();
    MLastYear = MYear;
    box.hide();
    if (isActiveWindow())
        StringGrid2->setFocus();
}

// Marks both grids as out of date but refills just the visible one; the other is filled when its
// page is opened. The graph page is left as it is.
void TWorkload::RefreshWorkloadWindow()
{
    DLastYear = 0;
    MLastYear = 0;
    if (ActivePage() == 0)
        FillDailyGrid();
    else if (ActivePage() == 1)
        FillMonthlyGrid();
}

// Makes the month of the given day the first panel; FillDailyGrid then selects the row of that day
// of the month.
void TWorkload::ViewWorkloadDay(int DayNo)
{
    if (!db())
        return;
    dayOfDate(DayNo, DYear, DMonth, DDay);
    FillDailyGrid();
}

// ---- Selection ----

void TWorkload::moveDailyMonth(int delta)
{
    // Brings the month back into 1 to 12 and carries the year along: month 11 moved by 3 becomes
    // 14, then month 2 of the next year. The year itself does not leave FirstYear to LastYear.
    DMonth += delta;
    while (DMonth < 1) {
        DMonth += 12;
        if (DYear > FirstYear)
            --DYear;
    }
    while (DMonth > 12) {
        DMonth -= 12;
        if (DYear < LastYear)
            ++DYear;
    }
}

// Keeps the selection in the third column of a panel, which is 4k + 2. A step left from column 2
// gives -2: the month moves back by one and the column returns to 2. With three panels, a step
// right from column 10 gives 14: the month moves on and the column returns to 10. The row is held
// within 1 to 31.
void TWorkload::FocusDailyCell(int col, int row)
{
    row = std::clamp(row, 1, 31);
    bool moved = false;
    if (col < 2) {
        moveDailyMonth(-1);
        col += 4;
        moved = true;
    } else if (col > 4 * (BinNo - 1) + 2) {
        moveDailyMonth(1);
        col -= 4;
        moved = true;
    } else if (col % 4 != 2)
        col = (col + 1) / 4 * 4 + 2;
    FDailyCol = col;
    FDailyRow = row;
    SettingCell = true;
    StringGrid1->setCurrentIndex(StringGrid1->model()->index(row, col));
    SettingCell = false;
    // The new cell is stored before the fill, because FillDailyGrid calls back here with
    // FDailyCol. Once that column lies inside the panels, the calls come to an end.
    if (moved)
        FillDailyGrid();
}

void TWorkload::SelectDayCell(int dayNo)
{
    if (ActivePage() != 0 || !db())
        return;
    // Each panel is a calendar month: the day is looked for month by month,
    // whatever the months' lengths.
    int month = DMonth, year = DYear;
    // A month covers the day numbers from its first day up to, but not including, the first day of
    // the next. If a month starts at day 1000 and the next at 1031, day 1014 falls in row 15. A
    // day outside the panels leaves the selection alone.
    for (int k = 0; k < BinNo; ++k) {
        const int first = db()->IntegerDayOfProcess(year, month, 1);
        if (++month > 12) {
            month = 1;
            ++year;
        }
        const int next = db()->IntegerDayOfProcess(year, month, 1);
        if (dayNo >= first && dayNo < next) {
            FocusDailyCell(k * 4 + 2, dayNo - first + 1);
            return;
        }
    }
}

// Keeps the stored cell and the grid's selection together; the stored one is what browsing and
// page changes read. The range is left to the callers.
void TWorkload::setMonthlyCell(int col, int row)
{
    FMonthlyCol = col;
    FMonthlyRow = row;
    StringGrid2->setCurrentIndex(StringGrid2->model()->index(row, col));
}

// Finds the panel from the distance to MYear and leaves the selection alone if that year is not
// shown. With three panels across and MYear at 2020, 2024 is panel index 4: second layer, column
// 6. MYear must be set and the grid filled beforehand.
void TWorkload::SelectMonthCell(int month, int year)
{
    if (ActivePage() == 0 || MBinCols < 1)
        return;
    const int k = year - MYear;
    if (k < 0 || k >= MBinCols * MBinLayers)
        return;
    setMonthlyCell(4 * (k % MBinCols) + 2, WorkloadLayerRows * (k / MBinCols) + month);
}

// Left in the first panel and Right in the last one move the whole table by a year, and the
// selected column stays where it is; elsewhere they step to the neighbouring panel. At the year
// limits the table stays put. Up and Down stop at the first row under the header and at the last
// row.
void TWorkload::MoveMonthlyCell(int key)
{
    int col = FMonthlyCol, row = FMonthlyRow;
    const int panelCols = 4 * std::max(MBinCols, 1);
    switch (key) {
    case Qt::Key_Up: row = std::max(row - 1, 1); break;
    case Qt::Key_Down: row = std::min(row + 1, StringGrid2->RowCount() - 1); break;
    case Qt::Key_Left:
        if (col < 4) {
            if (MYear > FirstYear) {
                --MYear;
                FillMonthlyGrid();
            }
        } else
            col -= 4;
        break;
    case Qt::Key_Right:
        // The last panel is recognised by its column: with two panels across, panelCols is 8, so
        // column 6 is past 3 and column 2 is not.
        if (col > panelCols - 5) {
            if (MYear < LastYear) {
                ++MYear;
                FillMonthlyGrid();
            }
        } else
            col += 4;
        break;
    default: return;
    }
    setMonthlyCell(col, row);
}

// ---- Navigation ----

void TWorkload::HomeClick()
{
    TDatabase *d = db();
    if (!d)
        return;
    // Modes that look back start at the first day of the collection, the others at the oldest day
    // that still has its data in the workload.
    const int first = WorkloadDisplayMode >= dmRetention ? 1 : d->DataRecord.OldestLastDay;
    int year = 0, month = 0, day = 0;
    dayOfDate(first, year, month, day);
    if (ActivePage() == 1) {
        MYear = year;
        MMonth = month;
        FillMonthlyGrid();
        // Comes after the fill, since the selection is worked out from the year the grid now
        // starts with.
        SelectMonthCell(month, year);
    } else if (ActivePage() == 0) {
        DYear = year;
        DMonth = month;
        DDay = 1;
        FillDailyGrid();
        SelectDayCell(d->DataRecord.OldestLastDay);
    }
}

void TWorkload::End_Click()
{
    TDatabase *d = db();
    if (!d)
        return;
    // Modes that look back have nothing after today; the others go to the latest scheduled day.
    const int last = WorkloadDisplayMode >= dmRetention ? d->Today() : d->GetLatestDayNo();
    int year = 0, month = 0, day = 0;
    dayOfDate(last, year, month, day);
    if (ActivePage() == 0) {
        DYear = year;
        DMonth = month;
        DDay = day;
        FillDailyGrid();
        // The search begins at DMonth and DYear, which were set to the month of this day, so the
        // first panel holds it.
        SelectDayCell(last);
    } else if (ActivePage() == 1) {
        MYear = year;
        MMonth = month;
        FillMonthlyGrid();
        SelectMonthCell(month, year);
    }
}

// Daily paging stops once the first panel is in FirstYear. On the monthly page the year is held at
// the limit and the grid is filled again either way, because MLastYear is zeroed.
void TWorkload::BackClick()
{
    if (ActivePage() == 0) {
        if (DYear < FirstYear + 1)
            return;
        moveDailyMonth(-1);
        FillDailyGrid();
    } else if (ActivePage() == 1) {
        if (MYear > FirstYear)
            --MYear;
        MLastYear = 0;
        FillMonthlyGrid();
    }
}

// The counterpart of BackClick: daily paging stops once the first panel is in LastYear, and the
// monthly year is held there.
void TWorkload::AheadClick()
{
    if (ActivePage() == 0) {
        if (DYear > LastYear - 1)
            return;
        moveDailyMonth(1);
        FillDailyGrid();
    } else if (ActivePage() == 1) {
        if (MYear < LastYear)
            ++MYear;
        MLastYear = 0;
        FillMonthlyGrid();
    }
}

// Moves by one panel less than is shown, so that one month stays in view: five panels move by
// four. The monthly page works in years with a minimum step of two: six panels move by five years,
// a single one by two.
void TWorkload::Back4Click()
{
    if (ActivePage() == 0) {
        if (DYear < FirstYear + 1)
            return;
        moveDailyMonth(-(BinNo < 2 ? 1 : BinNo - 1));
        FillDailyGrid();
    } else if (ActivePage() == 1) {
        MYear = std::max(MYear - std::max(MBinCols * MBinLayers - 1, 2), FirstYear);
        FillMonthlyGrid();
    }
}

// Uses the same steps as Back4Click in the other direction, with the monthly year held at
// LastYear: from 2048, a step of five ends at 2050.
void TWorkload::Ahead4Click()
{
    if (ActivePage() == 0) {
        if (DYear > LastYear - 1)
            return;
        moveDailyMonth(BinNo < 2 ? 1 : BinNo - 1);
        FillDailyGrid();
    } else if (ActivePage() == 1) {
        MYear = std::min(MYear + std::max(MBinCols * MBinLayers - 1, 2), LastYear);
        FillMonthlyGrid();
    }
}

// Acts on the graph page alone and needs the graph to exist. The paint box is invalidated because
// zooming alters the graph's data, not the picture on screen.
void TWorkload::ZoomInClick(double degree)
{
    if (ActivePage() == 2 && FGraph && FGraph->Graph) {
        FGraph->Graph->ZoomInAt(1, degree);
        FGraph->PaintBox1->Invalidate();
    }
}

void TWorkload::SmoothClick()
{
    if (FGraph && FGraph->Graph) {
        FGraph->Graph->SmoothGraph();
        FGraph->PaintBox1->Invalidate();
    }
}

void TWorkload::openSelectedMonth()
{
    TDatabase *d = db();
    // The month comes from the number stored with the cell; header and blank cells carry none, so
    // nothing opens for a value below 1.
    const int monthNo = StringGrid2->Object(FMonthlyCol, FMonthlyRow);
    if (!d || monthNo < 1)
        return;
    d->MonthNoToMonthYear(monthNo, DMonth, DYear);
    DLastMonth = 0;
    // With the signals blocked, pageChanged does not run and cannot replace the month just chosen
    // with one derived from the old page. FPage has to be set by hand for the same reason.
    PageControl->blockSignals(true);
    PageControl->setCurrentIndex(0);
    PageControl->blockSignals(false);
    FPage = 0;
    FillDailyGrid();
}

// The daily page opens the elements of the selected day, the monthly page opens the selected month
// as a daily table, and the graph page has nothing to browse.
void TWorkload::BrowseClick()
{
    if (ActivePage() == 0)
        BrowseDayReps(StringGrid1->Object(FDailyCol, FDailyRow));
    else if (ActivePage() == 1)
        openSelectedMonth();
}

// A day number of 0 belongs to a cell without a day. Days that count as past open their history
// subset; the others open the outstanding elements in the current mode.
void TWorkload::BrowseDayReps(int n)
{
    TDatabase *d = db();
    if (n == 0 || !d)
        return;
    int items = 0, topics = 0;
    // Any one of the three tests is enough, and DayBurden is asked last, when the mode and the
    // date have not settled it.
    const bool past = WorkloadDisplayMode >= dmRetention || n < d->DataRecord.OldestLastDay
                      || d->DayBurden(n, items, topics) <= 0;
    if (past) {
        // With today at 500 and no burden on either day, day 510 gives the message, while day 490
        // opens its history.
        if (n > d->Today())
            InfoMsg(QStringLiteral("No elements found on ")
                    + FormatDateTime(QStringLiteral("mmm d, yyyy"), d->DayNoToDate(n)));
        else
            Services().MainWindow().OpenSubsetBrowser(d->GetHistorySubsetFile(n));
        return;
    }
    Services().MainWindow().BrowseOutstandingDays(n, n, int(WorkloadDisplayMode));
    Services().ElementWindow().BringToFront();
}

void TWorkload::MIExportDataClick()
{
    if (TDatabase *d = db())
        ExportWorkloadData(*d);
}

// ---- Modes and formats ----

void TWorkload::TypeComboChange()
{
    try {
        // Starts from the current mode, so a text that names no mode leaves it unchanged.
        TWorkloadMode mode = WorkloadDisplayMode;
        if (WorkloadModeFromText(TypeCombo->currentText(), mode))
            WorkloadDisplayMode = mode;
        // Contents of both grids depend on the mode, so both are marked out of date. The hidden
        // one is refilled when its page is opened.
        DLastMonth = DLastYear = MLastYear = 0;
        switch (ActivePage()) {
        case 0: FillDailyGrid(); break;
        case 1: FillMonthlyGrid(); break;
        default:
            // The graph form does not exist until its page has been visited.
            if (FGraph) {
                FGraph->SetupGraph();
                FGraph->UpdateGraph();
                FGraph->PaintBox1->Invalidate();
            }
        }
        QPalette p = TypeCombo->palette();
        p.setColor(QPalette::Base, ColorToQColor(WorkloadModeColor(WorkloadDisplayMode)));
        p.setColor(QPalette::Button, ColorToQColor(WorkloadModeColor(WorkloadDisplayMode)));
        TypeCombo->setPalette(p);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error changing workload display mode"));
    }
}

// Steps through the six modes and returns to the first after the last. Setting the index does not
// trigger the handler, hence the direct call.
void TWorkload::ChangeTypeClick()
{
    TypeCombo->setCurrentIndex((int(WorkloadDisplayMode) + 1) % 6);
    TypeComboChange();
}

void TWorkload::FormatComboChange()
{
    // The new format is shown on the daily page, so that page is brought up first.
    ShowPage(0);
    const QString text = FormatCombo->currentText();
    // A text that matches none of the names leaves the stored pattern as it was; the grid is
    // filled again all the same.
    for (int i = 0; i < 5; ++i)
        if (text == QLatin1String(FormatNames[i]))
            ProgramSettings.WorkloadDateFormat = QLatin1String(FormatPatterns[i]);
    // The month itself has not changed, so without this the fill would return early and keep the
    // old format.
    DLastMonth = 0;
    FillDailyGrid();
}

// ---- Pages ----

void TWorkload::ShowPage(int page) { PageControl->setCurrentIndex(page); }

void TWorkload::SwitchPanelsClick() { ShowPage((ActivePage() + 1) % 3); }

// The page is switched before the day is set: pageChanged fills in the month remembered from the
// old page and would overwrite the chosen one if it ran later. Cancelling the dialog changes
// nothing.
void TWorkload::GoToClick()
{
    TDatabase *d = db();
    if (!d)
        return;
    TDateTime date = d->TodayDate();
    if (GetDateFromUser(date)) {
        ShowPage(0);
        ViewWorkloadDay(d->DateToDayNo(date));
    }
}

// Turns the selection of the page being left into a day number and its date, which pageChanged
// uses to place the next page. The database must be open.
void TWorkload::rememberDay(int page)
{
    TDatabase *d = db();
    if (page == 0)
        TheDayNo = StringGrid1->Object(FDailyCol, FDailyRow);
    else if (page == 1) {
        int monthNo = StringGrid2->Object(FMonthlyCol, FMonthlyRow);
        if (monthNo < 1)
            monthNo = 1;
        int month = 0, year = 0;
        d->MonthNoToMonthYear(monthNo, month, year);
        // A month has no day of its own, so the day remembered earlier is used again, capped at
        // the length of the month: 31 carried into April becomes 30. A remembered day outside 1 to
        // 31 counts as 1.
        const int day = TheDay < 1 || TheDay > 31 ? 1 : TheDay;
        TheDayNo = d->IntegerDayOfProcess(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
    } else
        TheDayNo = FGraph && FGraph->Graph ? FGraph->Graph->FirstPoint : 0;
    dayOfDate(TheDayNo, TheYear, TheMonth, TheDay);
    TheMonthNo = d->MonthYearToMonthNo(TheYear, TheMonth);
}

// By the time this runs the tab has already changed, so FPage still names the page being left and
// must be read before it is updated.
void TWorkload::pageChanged(int page)
{
    if (!db())
        return;
    try {
        rememberDay(FPage);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error chosing the focus day"), &e);
    }
    FPage = page;
    if (page == 2) {
        // Built on the first visit, so the cost of the graph is not paid by users who stay with
        // the tables.
        if (!FGraph) {
            FGraph = new TWorkloadForm(GraphPage);
            GraphPage->layout()->addWidget(FGraph);
        }
        FGraph->ScrollBar1->setFocus();
    } else if (page == 0) {
        DMonth = TheMonth;
        DYear = TheYear;
        // The fill must precede the selection, because it moves the selection to the row of DDay.
        FillDailyGrid();
        SelectDayCell(TheDayNo);
    } else {
        MMonth = TheMonth;
        MYear = TheYear;
        // When looking back, the remembered year goes into the last panel, so the years before it
        // are visible: with six panels, 2024 makes MYear 2019.
        if (WorkloadDisplayMode >= dmRetention)
            MYear = TheYear - MBinLayers * MBinCols + 1;
        FillMonthlyGrid();
        SelectMonthCell(TheMonth, TheYear);
    }
}

// ---- Layout and events ----

void TWorkload::CMResizeWorkload()
{
    // Measures a grid's viewport and derives the number of panels from it. The graph page has no
    // grid of its own, so it falls to the monthly one.
    const TStringGrid *grid = ActivePage() == 0 ? StringGrid1 : StringGrid2;
    const int width = grid->viewport()->width();
    const int height = grid->viewport()->height();
    const int oldBins = BinNo, oldCols = MBinCols, oldLayers = MBinLayers;
    // The extra panel fills the remaining width even if it is cut off: 500 pixels at 184 per panel
    // give 2 whole panels and a third in part. The monthly grid counts whole panels and can come
    // to 0, which setGridColumns raises to 1.
    BinNo = BinWidth > 0 ? width / BinWidth + 1 : 1;
    MBinCols = MBinWidth > 0 ? width / MBinWidth : 1;
    // A second layer is added once 30 rows fit: at 20 pixels per row, the height has to exceed
    // 600.
    if (30 * StringGrid2->verticalHeader()->defaultSectionSize() < height)
        MBinLayers = 2;
    setGridColumns();
    // Only growth brings in panels without contents, so shrinking needs no fill. The month is the
    // same as before, so its key has to be zeroed for the fill to run.
    if (BinNo > oldBins && ActivePage() == 0) {
        DLastMonth = 0;
        FillDailyGrid();
    }
    if ((MBinCols > oldCols || MBinLayers > oldLayers) && ActivePage() == 1) {
        MLastYear = 0;
        FillMonthlyGrid();
    }
}

// Receives the message posted by resizeEvent. On activation it gives the keyboard to the control
// of the visible page, so the arrow keys work without a click first.
bool TWorkload::event(QEvent *e)
{
    if (e->type() == QEvent::Type(QEvent::User + WM_QV_RESIZEWORKLOAD)) {
        CMResizeWorkload();
        return true;
    }
    if (e->type() == QEvent::WindowActivate) {
        if (ActivePage() == 0)
            StringGrid1->setFocus();
        else if (ActivePage() == 1)
            StringGrid2->setFocus();
        else if (FGraph)
            FGraph->ScrollBar1->setFocus();
    }
    return QWidget::event(e);
}

void TWorkload::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panels are not rebuilt inside the resize; event() passes this message on to
    // CMResizeWorkload.
    PostWindowMessage(this, WM_QV_RESIZEWORKLOAD);
}

void TWorkload::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs once per window, at the first show that finds an open database.
    if (FShownOnce || !db())
        return;
    FShownOnce = true;
    try {
        const int fontHeight = fontMetrics().height();
        // Rows are sized so that the table about fills the page, but stay high enough for the
        // font: 700 pixels give 19, and a 15-pixel font raises that to 21.
        StringGrid1->SetDefaultRowHeight(std::max(StringGrid1->height() / 34 - 1, fontHeight + 6));
        StringGrid2->SetDefaultRowHeight(std::max(StringGrid2->height() / 26 - 1, fontHeight + 3));
        ShowPage(0);
        const TProgramSettings &s = ProgramSettings;
        // Without a stored size the window keeps the place it was given.
        if (s.WorkloadWidth > 0 && s.WorkloadHeight > 0)
            SetWindowPlace(this, QRect(s.WorkloadLeft, s.WorkloadTop, s.WorkloadWidth, s.WorkloadHeight));
        SelectDayCell(db()->IntegerDayOfProcess(DYear, DMonth, DDay));
        QString mode = QStringLiteral("Workload");
        if (db()->INIFile)
            mode = db()->INIFile->ReadString(QStringLiteral("Workload"), QStringLiteral("Mode"), mode);
        // Setting the text does not run the handler, so TypeComboChange is called to apply the
        // mode, fill the grid and tint the box.
        TypeCombo->setCurrentText(mode);
        TypeComboChange();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying the workload window"), &e);
    }
}

// Stores the window's place, the column widths and the mode for the next opening. An error here is
// reported, and the window closes regardless.
void TWorkload::closeEvent(QCloseEvent *event)
{
    try {
        TProgramSettings &s = ProgramSettings;
        const QRect place = WindowPlace(this);
        s.WorkloadLeft = place.x();
        s.WorkloadTop = place.y();
        s.WorkloadWidth = place.width();
        s.WorkloadHeight = place.height();
        // The user may have dragged the columns of one panel. The first panel whose widths differ
        // from the stored ones supplies the new set, held within 40 to 250, and the later panels
        // are not looked at.
        auto keepWidths = [](const TStringGrid &grid, int panels, int *stored) {
            for (int k = 0; k < panels; ++k) {
                bool differs = false;
                for (int i = 0; i < 3; ++i)
                    differs = differs || grid.ColWidth(4 * k + i) != stored[i];
                if (differs) {
                    for (int i = 0; i < 3; ++i)
                        stored[i] = std::clamp(grid.ColWidth(4 * k + i), 40, 250);
                    return;
                }
            }
        };
        keepWidths(*StringGrid1, BinNo, s.WorkloadColumns);
        keepWidths(*StringGrid2, MBinCols * MBinLayers > 0 ? MBinCols : 0, s.MWorkloadColumns);
        if (TDatabase *d = db(); d && d->INIFile)
            d->INIFile->WriteString(QStringLiteral("Workload"), QStringLiteral("Mode"), TypeCombo->currentText());
        // The form is not deleted here: it was added to the layout of GraphPage, which owns it and
        // takes it along when the window goes.
        FGraph = nullptr;
        Services().ElementWindow().BringToFront();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing Workload"), &e);
    }
    QWidget::closeEvent(event);
}

// Returns true for keys it has handled. Left and Right move by four columns, which is one panel,
// and FocusDailyCell turns a step past the edge into a change of month. Up and Down stay within
// the month's rows.
bool TWorkload::dailyKey(int key)
{
    switch (key) {
    case Qt::Key_Up: FocusDailyCell(FDailyCol, FDailyRow - 1); return true;
    case Qt::Key_Down: FocusDailyCell(FDailyCol, FDailyRow + 1); return true;
    case Qt::Key_Left: FocusDailyCell(FDailyCol - 4, FDailyRow); return true;
    case Qt::Key_Right: FocusDailyCell(FDailyCol + 4, FDailyRow); return true;
    case Qt::Key_Home: HomeClick(); return true;
    case Qt::Key_End: End_Click(); return true;
    default: return false;
    }
}

// Keys for the whole window. The grids' keys arrive here as well, passed on by eventFilter when
// neither grid has a use for them.
void TWorkload::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_PageUp: Back4Click(); return;
    case Qt::Key_PageDown: Ahead4Click(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: BrowseClick(); return;
    default: QWidget::keyPressEvent(event);
    }
}

// Takes over keys and mouse presses meant for the grids, so the selection follows the panels
// rather than single cells. Other events go on to the grid as usual.
bool TWorkload::eventFilter(QObject *watched, QEvent *e)
{
    const bool daily = watched == StringGrid1 || watched == StringGrid1->viewport();
    const bool monthly = watched == StringGrid2 || watched == StringGrid2->viewport();
    if (!daily && !monthly)
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (daily && dailyKey(k->key()))
            return true;
        if (monthly && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_Left
                        || k->key() == Qt::Key_Right)) {
            MoveMonthlyCell(k->key());
            return true;
        }
        // The key counts as handled even if nothing used it; the grid's own navigation would
        // otherwise move the selection away from the stored cell.
        keyPressEvent(k);
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        auto *m = static_cast<QMouseEvent *>(e);
        TStringGrid *grid = daily ? StringGrid1 : StringGrid2;
        const QModelIndex at = grid->indexAt(m->position().toPoint());
        // Clicks on the header row or beside the cells select nothing. In the monthly grid a click
        // goes to the selectable column of its panel, so column 5 becomes 6.
        if (at.isValid() && at.row() > 0) {
            if (daily)
                FocusDailyCell(at.column(), at.row());
            else
                setMonthlyCell(at.column() / 4 * 4 + 2, at.row());
        }
        // The first half of this block has already moved the selection, so the double click opens
        // the cell under the pointer.
        if (e->type() == QEvent::MouseButtonDblClick)
            BrowseClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
