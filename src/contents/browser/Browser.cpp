// The element browser window: the grid, its rows filled on demand, painting,
// hints, keys and mouse, following the element window, refreshing, placement
// and closing. Sorting, marks, child browsers and subset files are in
// BrowserSorting.cpp and BrowserSelection.cpp.
#include "contents/browser/Browser.h"

#include "contents/BranchOperations.h"

#include "contents/Contents.h"
#include "contents/ContentsModel.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/WindowPlacement.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "memory/priority/NeuralQueue.h"
#include "platform/EventHold.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/StringGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace {

// The browser whose window is active, null when there is none. The QPointer does not own the
// window.
QPointer<TBrowserWindow> FActiveBrowser;

TElWind *elementWindow()
{
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    return form ? &form->Logic() : nullptr;
}

bool belowMiddle()
{
    return QuorvalenLevel() < levMiddle;
}

// Paints the browser's cells: backgrounds by header and text, the mark's
// check box and the element pictures of "Type" and "Title".
class TBrowserDelegate : public QStyledItemDelegate {
public:
    explicit TBrowserDelegate(TBrowser *browser) : QStyledItemDelegate(browser), FBrowser(browser) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row(), col = index.column();
        const QString header = FBrowser->StringGrid1->Cell(col, 0);
        // The header row and selected or focused cells keep the standard look, so the selection
        // stays visible over the cell colours.
        if (row == 0 || option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = index.data().toString();
        const TColor background = BrowserCellColor(header, text);
        painter->save();
        painter->fillRect(option.rect, ColorToQColor(background));
        painter->setPen(ColorToQColor(BrowserTextColor(background)));
        QRect r = option.rect;
        if (header == u"Sel") {
            QStyleOptionButton box;
            box.rect = QRect(r.left() + (r.width() - 13) / 2, r.top() + (r.height() - 13) / 2, 13, 13);
            box.state = QStyle::State_Enabled | (FBrowser->Mark(row) == u"+" ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
            painter->restore();
            return;
        }
        int indent = 1;
        if (header == u"Type" || header == u"Title") {
            const int icon = FBrowser->StringGrid1->Object(col, row) & 0xFF;
            // The picture follows the row height within 8 to 16 pixels: a row of 14 gives 12, a
            // row of 30 gives 16. The indents of 19 and 21 leave room for the widest picture and
            // its margin of 1.
            const int side = qMax(8, qMin(16, r.height() - 2));
            ContentsIcon(icon).paint(painter, QRect(r.left() + 1, r.top() + 1, side, side));
            indent = header == u"Type" ? 19 : 21;
            // The type text shrinks to 0.6 of the font, so 12 points become 7. A font set in
            // pixels reports a point size of -1 and is left alone.
            if (header == u"Type" && option.font.pointSizeF() > 8) {
                QFont small = option.font;
                small.setPointSize(int(std::nearbyint(option.font.pointSizeF() * 0.6)));
                painter->setFont(small);
            }
        }
        painter->drawText(r.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }

private:
    TBrowser *FBrowser;
};

} // namespace

TBrowserWindow *ActiveBrowser()
{
    return FActiveBrowser.data();
}

TBrowser::TBrowser(QWidget *owner) : TBrowserWindow(owner)
{
    FormCreate();
}

TBrowser::~TBrowser()
{
    // The QPointer clears itself only in the base class destructors, so ActiveBrowser could still
    // hand out this window while it is being taken apart.
    if (FActiveBrowser == this)
        FActiveBrowser = nullptr;
}

void TBrowser::FormCreate()
{
    // The static initializer runs once, with the first browser. The handlers serve all browsers,
    // so they hold no window and find theirs through the request or target; a null or foreign
    // object makes the cast null and the call does nothing.
    static const bool linked = [] {
        SetContentsLinkHandler(lsBrowserChild, [](TContents &, const TContentsLinkRecord &request, int element) {
            if (auto *browser = qobject_cast<TBrowser *>(request.Caller.data()))
                browser->ChildBranch(element);
        });
        SetContentsLinkHandler(lsBrowserMove, [](TContents &, const TContentsLinkRecord &request, int element) {
            if (auto *browser = qobject_cast<TBrowser *>(request.Caller.data()))
                browser->TransferBrowserToBranch(element);
        });
        // The process menu's operations on a browser target.
        ::BrowserOperations = [](QWidget *target, TSubsetOp operation) {
            if (auto *browser = qobject_cast<TBrowser *>(target))
                browser->BrowserOperations(operation);
        };
        return true;
    }();
    Q_UNUSED(linked);
    setWindowTitle(QStringLiteral("Elements"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Speedbar = new QToolBar(this);
    Speedbar->setObjectName(QStringLiteral("Speedbar"));
    layout->addWidget(Speedbar);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(StringGrid1);
    CreateThumbView(layout);
    StringGrid1->SetColCount(BrowserColumnCount);
    StringGrid1->SetRowCount(1);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetHeaderRow(true);
    StringGrid1->setItemDelegate(new TBrowserDelegate(this));
    StringGrid1->SetOnNeedRow([this](int row) { FillRow(row); });
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setMouseTracking(true);
    StringGrid1->horizontalHeader()->setSectionsMovable(true);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    StringGrid1->installEventFilter(this);
    // Mouse events of a scroll area arrive at its viewport and keys at the view itself, so the
    // grid, its viewport and the header's viewport each need the filter.
    StringGrid1->viewport()->installEventFilter(this);
    StringGrid1->horizontalHeader()->viewport()->installEventFilter(this);
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) {
                // The grid moves the column's cells itself; the header goes back.
                QHeaderView *header = StringGrid1->horizontalHeader();
                // Moving the section back would send sectionMoved again and run this handler
                // without end, hence the blocked signals. Afterwards visual and logical column
                // numbers agree again, and the cells and FHeaders move the same way, so one index
                // serves the header, the cells and FHeaders.
                header->blockSignals(true);
                header->moveSection(to, from);
                header->blockSignals(false);
                StringGrid1->MoveColumn(from, to);
                FHeaders.move(from, to);
                StoreColumnLayout();
            });
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (previous.isValid())
                    LastSelectedRow = previous.row();
                // Moving the current row is what drives the element window: ShowRowElement
                // displays the new row's element if SynchBtn is checked. LastSelectedRow keeps the
                // row that was left.
                if (current.isValid() && current.row() != previous.row())
                    ShowRowElement(current.row());
            });
    QFont font = ContentsServices().TreeFont();
    StringGrid1->setFont(font);
    // Rows are 1.3 times the font's pixel size: a 16 pixel font gives 20.8, rounded to 21.
    StringGrid1->SetDefaultRowHeight(int(std::nearbyint(std::abs(QFontInfo(font).pixelSize()) * 1.3)));
    if (belowMiddle()) {
        StringGrid1->horizontalHeader()->setFixedHeight(0);
        // No tool bar below the Middle level: hidden rather than squeezed
        // to no height, so that none of its buttons is drawn beyond it.
        Speedbar->hide();
        StringGrid1->setShowGrid(false);
    }
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!Services().MainWindow().IsSimplified())
            PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
    LastSelectedRow = -1;
    CreateMenus();
    SetUpColumns();
    resize(800, 500);
}

// ---- Columns ----

void TBrowser::SetUpColumns()
{
    // Names and order start again from BrowserColumns, and header row and FHeaders are written
    // together because other methods look columns up by name.
    FHeaders.clear();
    for (int i = 0; i < BrowserColumnCount; ++i) {
        FHeaders << BrowserColumns[i].Name;
        StringGrid1->SetCell(i, 0, BrowserColumns[i].Name);
    }
    const bool below = belowMiddle();
    // Below Middle the title takes the window's client width.
    const int titleWidth = qMax(0, this->width() - 20);
    for (int i = 0; i < BrowserColumnCount; ++i) {
        int width = BrowserColumns[i].Width;
        // Below Middle the title is the one visible column: a window 800 wide gives it 780 and the
        // others 0. A width of 0 means hidden here.
        if (below)
            width = FHeaders[i] == u"Title" ? titleWidth : 0;
        StringGrid1->setColumnHidden(i, width == 0);
        if (width > 0)
            StringGrid1->SetColWidth(i, width);
    }
}

void TBrowser::StoreColumnLayout()
{
    // Below Middle the widths on screen are forced by SetUpColumns; storing them would replace the
    // learner's own columns with zeros.
    if (belowMiddle())
        return;
    QVector<int> widths;
    for (int i = 0; i < StringGrid1->ColCount(); ++i)
        widths << (StringGrid1->isColumnHidden(i) ? 0 : StringGrid1->ColWidth(i));
    ::StoreColumnLayout(FHeaders, widths, BrowserColumns);
}

// Columns can be dragged, so code that needs a certain column asks by header name. The result is
// -1 for an unknown name, which Cell turns into an empty string.
int TBrowser::ColumnOf(const QString &header) const
{
    return FHeaders.indexOf(header);
}

QString TBrowser::Cell(const QString &header, int row) const
{
    const int col = ColumnOf(header);
    return col < 0 ? QString() : StringGrid1->Cell(col, row);
}

// ---- Set-up, caption, activation ----

void TBrowser::SetUpBrowser()
{
    try {
        SetCaption();
        Speedbar->setVisible(!belowMiddle());
        StringGrid1->setVisible(true);
        SortDirections.fill(false);
        // A new list starts without marks.
        FMarks.assign(size_t(BrowserSize()) + 1, 0);
        SynchBtn->setChecked(true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting up browser"), &e);
    }
}

void TBrowser::SetCaption()
{
    try {
        TDatabase *db = Database();
        if (!db)
            return;
        const bool simplified = Services().MainWindow().IsSimplified();
        setWindowTitle(BrowserCaption(BrowserTypeCaption(*db, TheType, BParams, simplified), BrowserSize(), simplified));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting browser caption"), &e);
    }
}

void TBrowser::BrowserActivate()
{
    try {
        FActiveBrowser = this;
        // PettyActivation is set while DisplayRowElement loads an element. An activation caused by
        // that still makes this the active browser but skips the row count and menu update.
        if (!Items || PettyActivation)
            return;
        if (StringGrid1->RowCount() != BrowserSize() + 1) {
            StringGrid1->SetRowCount(BrowserSize() + 1);
            // New places get 0, not filled yet, while the states of rows already filled are kept.
            FFillStates.resize(size_t(BrowserSize()) + 1, 0);
        }
        Services().MainWindow().UpdateMenusMenu();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error activating browser"), &e);
    }
}

void TBrowser::MyDeactivate()
{
    // Another browser may already have become the active one by the time this window is told of
    // its deactivation; its entry must stay.
    if (FActiveBrowser == this)
        FActiveBrowser = nullptr;
}

bool TBrowser::event(QEvent *event)
{
    switch (int(event->type())) {
    case QEvent::WindowActivate:
        BrowserActivate();
        break;
    case QEvent::WindowDeactivate:
        MyDeactivate();
        break;
    case QEvent::User + WM_QV_SORTBROWSER: {
        const auto *message = static_cast<TWindowMessage *>(event);
        const int column = int(message->LParam);
        // The message was posted, so the column is checked against the headers as they are now. A
        // list of fewer than two elements has nothing to sort, and a header without a sort key is
        // ignored.
        if (column >= 0 && column < FHeaders.size() && BrowserSize() > 1)
            if (const auto key = SortKeyOfHeader(FHeaders[column]))
                SortBrowser(column, *key);
        return true;
    }
    case QEvent::KeyPress:
        // While thumbnails are being drawn, Escape is only noted in ThumbEscape and goes no
        // further, so it cannot act on the window itself.
        if (ThumbDrawing && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            ThumbEscape = true;
            return true;
        }
        // In the thumbnail view Delete is handled here, because GridKeyDown only gets the keys
        // sent to the grid.
        if (!ThumbDrawing && ThumbsShown() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            DeleteRowElement();
            return true;
        }
        break;
    case QEvent::User + WM_QV_REFRESHBROWSER:
        StringGrid1->viewport()->update();
        return true;
    default:
        break;
    }
    return TBrowserWindow::event(event);
}

// ---- Rows ----

int TBrowser::BrowserSize() const
{
    try {
        return Items ? Items->Size() : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine browser size"), &e);
        return 0;
    }
}

// Items are numbered from 1 like the grid's rows, so a row number serves as item number without
// conversion. The result is 0 without a list or after an error, and callers take 0 as no element.
int TBrowser::GetElement(int row) const
{
    try {
        return Items ? Items->GetItem(row) : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve browser item for row %1").arg(row), &e);
        return 0;
    }
}

// 0 means the row still has to be filled, -1 that it has no usable element, and a positive value
// is the element it was filled with. Rows outside the vector count as not filled.
int TBrowser::FillState(int row) const
{
    return row >= 0 && size_t(row) < FFillStates.size() ? FFillStates[size_t(row)] : 0;
}

void TBrowser::FillRow(int row)
{
    // A row is filled once; to have it read again, its state must first be set back to 0, as
    // RefreshElement does.
    if (row < 1 || row >= StringGrid1->RowCount() || FillState(row) != 0)
        return;
    if (FFillStates.size() < size_t(StringGrid1->RowCount()))
        FFillStates.resize(size_t(StringGrid1->RowCount()), 0);
    try {
        TDatabase *db = Database();
        if (!db)
            return;
        const int element = GetElement(row);
        // A number beyond the collection, or none at all (a damaged or
        // foreign subset file), leaves the row empty.
        if (element < 1 || element > db->ItemInfoSize()) {
            // The bad number is replaced by 0 in the list too, so later calls of GetElement find
            // no element here instead of passing the number to the database.
            if (Items && row <= Items->Size())
                Items->SetItem(row, 0);
            FFillStates[size_t(row)] = -1;
            return;
        }
        TItemInfo record;
        db->GetItemInfo(element, record);
        const QVector<TBrowserCell> cells = BrowserRowCells(*db, FHeaders, row, element, record, Mark(row));
        for (int c = 0; c < cells.size(); ++c) {
            // The text of the "Sel" cell is written back to the marks, so the cell and the mark
            // agree.
            if (FHeaders[c] == u"Sel")
                SetMark(row, cells[c].Text);
            StringGrid1->SetCell(c, row, cells[c].Text);
            if (cells[c].Object)
                StringGrid1->SetObject(c, row, cells[c].Object);
        }
        // The state is set last: if reading or writing a cell throws, the row still counts as not
        // filled and is tried again at the next request.
        FFillStates[size_t(row)] = element;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set item row data"), &e);
    }
}

// Without a current cell the result is 0, the header's row, so callers test for 1 or more before
// they use it.
int TBrowser::CurrentRow() const
{
    const QModelIndex current = StringGrid1->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void TBrowser::SetCurrentRow(int row)
{
    if (row < 1 || row >= StringGrid1->RowCount())
        return;
    // The current column is kept, so moving between rows does not jump sideways; without one, or
    // when it is hidden, the title column is used. The change of row also runs ShowRowElement
    // through the selection signal.
    int col = StringGrid1->currentIndex().isValid() ? StringGrid1->currentIndex().column() : ColumnOf("Title");
    if (col < 0 || StringGrid1->isColumnHidden(col))
        col = qMax(0, ColumnOf("Title"));
    StringGrid1->setCurrentIndex(StringGrid1->model()->index(row, col));
}

// Call this after the list itself has changed. All rows are marked as not filled and are read
// again on demand, while marks stay with their row numbers; rows added at the end start unmarked.
void TBrowser::RefreshBrowserSelect(int mode)
{
    if (!StringGrid1)
        return;
    FreeThumbCache();
    try {
        TDatabase *db = Database();
        TRegistryFilesScope texts(db ? db->TextRegistry : nullptr);
        const int rows = BrowserSize() + 1;
        StringGrid1->SetRowCount(rows);
        FFillStates.assign(size_t(rows), 0);
        FMarks.resize(size_t(rows), 0);
        StringGrid1->viewport()->update();
        const int shown = Services().ElementWindow().TheElement();
        // With rsCurrent the row of the element on display is looked up again, since it may have
        // moved. If the list no longer holds it, the current row stays.
        if (mode == rsFirst)
            SetCurrentRow(1);
        else if (mode == rsCurrent && shown > 0 && GetElement(CurrentRow()) != shown)
            SelectElement(shown, false);
        // The row number may be the same as before with another element behind it, and then no
        // selection signal comes; the element window is brought into line here.
        if (CurrentRow() >= 1 && GetElement(CurrentRow()) != shown)
            ShowRowElement(CurrentRow());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error refreshing the browser"), &e);
    }
}

// Only the row's state is reset; the repaint lets the grid ask for the row again. An element that
// is not in the list changes nothing.
void TBrowser::RefreshElement(int element)
{
    if (!Items)
        return;
    const int row = Items->Locate(element);
    if (row > 0 && size_t(row) < FFillStates.size()) {
        FFillStates[size_t(row)] = 0;
        StringGrid1->viewport()->update();
    }
}

// ---- Following the element window ----

void TBrowser::SelectElWindElement(bool notify)
{
    const int element = Services().ElementWindow().TheElement();
    if (element > 0)
        SelectElement(element, notify);
}

// Locate gives 0 for an element that is not in the list; the user is told only when notify is set.
// The row is filled before it becomes current, as the selection signal acts on it at once.
void TBrowser::SelectElement(int element, bool notify)
{
    try {
        const int row = Items ? Items->Locate(element) : 0;
        if (row > 0) {
            FillRow(row);
            SetCurrentRow(row);
        } else if (notify) {
            InfoMsg(QStringLiteral("Element not included in the browser:\r\n") + ElementDescription(element));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find the element from the window element in the browser"), &e);
    }
}

void TBrowser::ShowRowElement(int row)
{
    if (row < 1)
        return;
    try {
        FillRow(row);
        const int element = GetElement(row);
        TDatabase *db = Database();
        // Deleted elements are left out, so walking over their rows does not change the element
        // window. With SynchBtn off, the browser moves on its own.
        if (element > 0 && db && !db->IsDeleted(element) && SynchBtn->isChecked())
            DisplayRowElement(row, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error showing the browser row element"), &e);
    }
}

// force matters for an element already on display: the row is then still checked and, if its
// element is gone, shown as deleted. A valid element that is already shown is not loaded again,
// because the second comparison ends the call.
void TBrowser::DisplayRowElement(int row, bool force)
{
    const int element = GetElement(row);
    if (element <= 0)
        return;
    TElementWindowServices &window = Services().ElementWindow();
    if (!force && element == window.TheElement())
        return;
    TDatabase *db = Database();
    if (!db)
        return;
    if (!db->CorrectElement(element)) {
        for (int c = 0; c < StringGrid1->ColCount(); ++c)
            StringGrid1->SetCell(c, row, QStringLiteral("-"));
        SetMark(row, QStringLiteral("-"));
        StringGrid1->SetCell(1, row, QStringLiteral(".. (deleted) .."));
        StringGrid1->setFocus();
        return;
    }
    if (element == window.TheElement())
        return;
    try {
        if (!window.Exists())
            return;
        // Loading can activate windows, and BrowserActivate must not take that for the user's
        // return to the browser. The flag is cleared after an exception too, or later activations
        // would be skipped.
        PettyActivation = true;
        TElWind *logic = elementWindow();
        if (logic)
            logic->NoReadPoint = true;
        window.NewElement(element);
        if (logic)
            logic->NoReadPoint = false;
        PettyActivation = false;
    } catch (const std::exception &e) {
        PettyActivation = false;
        ErrorMsgExc(QStringLiteral("Error displaying new element"), &e);
    }
}

// Unlike a mere change of row, this brings the element window to the front and ignores SynchBtn,
// as the user asked for the element by Enter or a double click.
void TBrowser::GoToCurrentElement()
{
    const int element = GetElement(CurrentRow());
    TDatabase *db = Database();
    if (element <= 0 || !db || db->IsDeleted(element))
        return;
    TElementWindowServices &window = Services().ElementWindow();
    window.BringToFront();
    window.NewElement(element);
}

void TBrowser::DeleteRowElement()
{
    const int row = CurrentRow();
    const int element = GetElement(row);
    TDatabase *db = Database();
    if (element <= 0 || !db || db->IsDeleted(element))
        return;
    // The deletion acts on whatever the element window shows, so the row's element has to be
    // brought there first, whatever SynchBtn says.
    DisplayRowElement(row, true);
    if (TElWind *logic = elementWindow())
        logic->DeleteCurrentElement();
    if (ThumbsShown())
        DropThumb(row);
    if (size_t(row) < FFillStates.size())
        FFillStates[size_t(row)] = 0;
    FillRow(row);
    StringGrid1->viewport()->update();
}

// For the header row the element is 0 and the title empty, and the last argument tells
// BrowserColumnHint that no element is meant.
QString TBrowser::CellHint(int col, int row)
{
    if (col < 0 || col >= FHeaders.size())
        return QString();
    FillRow(row);
    const int element = row >= 1 ? GetElement(row) : 0;
    TDatabase *db = Database();
    const QString title = element > 0 && db ? db->GetTitle(element) : QString();
    return BrowserColumnHint(FHeaders[col], title, element > 0);
}

// ---- Keys and mouse ----

bool TBrowser::eventFilter(QObject *watched, QEvent *event)
{
    QHeaderView *header = StringGrid1->horizontalHeader();
    if (watched == header->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // CancelSort starts at 0 with the press and grows with each move while the left button
            // is down, so a value above 0 tells a drag from a plain click.
            CancelSort = 0;
            FLeftDown = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            break;
        case QEvent::MouseMove:
            if (FLeftDown)
                ++CancelSort;
            break;
        case QEvent::MouseButtonRelease: {
            FLeftDown = false;
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int column = header->logicalIndexAt(mouse->position().toPoint());
            // Column 0 and places outside the columns (-1) do not sort, nor does a click with
            // Ctrl. The sort is posted, not called, so that the header finishes with the release
            // before rows and cells change.
            if (mouse->button() == Qt::LeftButton && column > 0 && !(mouse->modifiers() & Qt::ControlModifier))
                PostWindowMessage(this, WM_QV_SORTBROWSER, 0, column);
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (watched == StringGrid1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            GridMouseDown(static_cast<QMouseEvent *>(event));
            // GridMouseDown accepts only a Shift click on a row, and that one is kept from the
            // grid. Other presses go on to it, so the clicked cell becomes current as usual.
            return event->isAccepted() && static_cast<QMouseEvent *>(event)->modifiers() & Qt::ShiftModifier;
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton)
                ++CancelSort;
            const QPoint at = mouse->position().toPoint();
            const int col = StringGrid1->columnAt(at.x()), row = StringGrid1->rowAt(at.y());
            // A hint may fill a row and reads a title from the database, so it is made only when
            // the pointer enters another cell, not at each move.
            if (col != FLastHintCol || row != FLastHintRow) {
                FLastHintCol = col;
                FLastHintRow = row;
                QToolTip::hideText();
                StringGrid1->setToolTip(CellHint(col, row));
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // Column 0 is where clicks toggle the row, so a double click there does not open the
            // element.
            if (StringGrid1->columnAt(at.x()) != 0) {
                GoToCurrentElement();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress)
        return GridKeyDown(static_cast<QKeyEvent *>(event));
    return TBrowserWindow::eventFilter(watched, event);
}

void TBrowser::GridMouseDown(QMouseEvent *mouse)
{
    CancelSort = 0;
    const QPoint at = mouse->position().toPoint();
    const int row = StringGrid1->rowAt(at.y()), col = StringGrid1->columnAt(at.x());
    // rowAt gives -1 below the last row and 0 is the header row; neither can be marked.
    if (row < 1 || mouse->button() != Qt::LeftButton) {
        mouse->ignore();
        return;
    }
    if (mouse->modifiers() & Qt::ShiftModifier) {
        ShiftClickRow(row);
        mouse->accept();
        return;
    }
    if (col == 0 || mouse->modifiers() & Qt::ControlModifier)
        ToggleRowSelection(row);
    mouse->ignore();
}

// True means the key was used up here; false leaves it to the grid, which still handles the arrows
// and paging.
bool TBrowser::GridKeyDown(QKeyEvent *key)
{
    raise();
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GoToCurrentElement();
        return true;
    case Qt::Key_Space:
        ToggleRowSelection(CurrentRow());
        return true;
    case Qt::Key_Home:
        SetCurrentRow(1);
        return true;
    case Qt::Key_End:
        // In an empty list this asks for row 0, which SetCurrentRow ignores.
        SetCurrentRow(StringGrid1->RowCount() - 1);
        return true;
    case Qt::Key_Delete:
        DeleteRowElement();
        StringGrid1->setFocus();
        return true;
    case Qt::Key_A:
    case Qt::Key_E:
    case Qt::Key_Q:
        // With Ctrl or Alt these letters are left to the grid and to shortcuts; plain ones are
        // passed to the element window, which then also gets the focus.
        if (ctrl || key->modifiers() & Qt::AltModifier)
            return false;
        if (TElWind *logic = elementWindow()) {
            Services().ElementWindow().BringToFront();
            logic->FormKeyDown(*key);
            Services().ElementWindow().SetDefaultFocus();
        }
        return true;
    default:
        return false;
    }
}

// ---- Placement and closing ----

void TBrowser::ApplyBrowserLayout()
{
    try {
        // The placement is restored while the window is still hidden, so it does not open in one
        // spot and jump to another.
        RestoreWindowPlacement(this, QStringLiteral("Browser"));
        show();
        // The windows go where the learner had them around the last browser;
        // without a stored "Browser" layout only the name goes on top.
        if (LayoutExists(QStringLiteral("Browser")))
            ApplyLayout(QStringLiteral("Browser"));
        else
            PushLayoutName(QStringLiteral("Browser"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying browser layout"), &e);
    }
}

void TBrowser::StoreBrowserPlacement()
{
    SaveWindowPlacement(this, QStringLiteral("Browser"));
    // The windows as they stand around the browser are its layout (a full
    // list of layouts is left alone: the learner is told at their own save).
    const QString layout = QStringLiteral("Browser");
    // An existing "Browser" layout may be replaced even when the list of layouts is full; a new
    // one needs a free place. A hidden, minimized or maximized browser would store an arrangement
    // of no use.
    if (isVisible() && !isMinimized() && !isMaximized() && (LayoutExists(layout) || LayoutCount() < MaxLayouts))
        SaveLayout(layout, false);
}

void TBrowser::ApplyAlignedLayout()
{
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 900);
    const int W = screen.width(), H = screen.height();
    setWindowState(Qt::WindowNoState);
    if (!belowMiddle()) {
        QWidget *statusBar = StartupWindows().StatBar.data();
        const int statusHeight = statusBar && statusBar->isVisible() ? WindowFrameRect(statusBar).height() : 0;
        // The rectangles tile the screen: the windows' frames fill them.
        SetFrameRect(this, QRect(screen.left(), screen.top(), (W - 3) / 2, H - 3 - statusHeight));
        QWidget *elWind = StartupWindows().ElWind.data();
        QWidget *data = StartupWindows().ElDataWind.data();
        const int elHeight = elWind ? WindowFrameRect(elWind).height() : 0;
        // The height is read back from the frame, so the data window ends level with the browser
        // even if the browser did not get the height asked for.
        const int height = WindowFrameRect(this).height();
        if (data) {
            data->show();
            data->setWindowState(Qt::WindowNoState);
            SetFrameRect(data, QRect(screen.left() + (W - 3) / 2, screen.top() + elHeight, W - (W - 3) / 2,
                                     height - elHeight));
            data->raise();
        }
        if (elWind) {
            elWind->show();
            elWind->setWindowState(Qt::WindowNoState);
            SetFrameRect(elWind, QRect(screen.left() + (W - 3) / 2, screen.top(), W - (W - 3) / 2, elHeight));
            elWind->raise();
        }
    } else {
        SetFrameRect(this, QRect(screen.left() + (W - 3) / 10, screen.top() + (H - 3) / 10, (W - 3) / 3, (H - 3) / 3));
    }
    PushLayoutName(QStringLiteral("Browser"));
    StoreBrowserPlacement();
}

void TBrowser::resizeEvent(QResizeEvent *event)
{
    TBrowserWindow::resizeEvent(event);
    // Also while the window is still hidden: it gets its size before it is
    // shown, and the title column follows the window's width.
    if (belowMiddle())
        SetUpColumns();
    if (!BrowserTypeOpen(TheType) || !isVisible())
        return;
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 900);
    QWidget *elWind = StartupWindows().ElWind.data();
    QWidget *data = StartupWindows().ElDataWind.data();
    if (!elWind || !data || !elWind->isVisible())
        return;
    // The frames follow the browser's frame; a browser that leaves them too
    // little room leaves them on the screen, over the browser's edge.
    const int B = WindowFrameRect(this).right() + 1;
    const QRect element = WindowFrameRect(elWind);
    // bottom() of a QRect is the last row inside it, hence the + 1. With the element window ending
    // at 599 and the data window starting at 620, Y is 620: the element window grows to close the
    // gap. Where the two overlap, the data window starts lower.
    const int Y = qMax(element.bottom() + 1, WindowFrameRect(data).top());
    SetFrameRect(elWind, QRect(B, element.top(), screen.right() + 1 - B, Y - element.top()));
    SetFrameRect(data, QRect(B, Y, screen.right() + 1 - B, screen.bottom() + 1 - Y));
}

void TBrowser::ShowBrowser()
{
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TBrowser::FocusGrid()
{
    StringGrid1->setFocus();
}

void TBrowser::closeEvent(QCloseEvent *event)
{
    // A page being drawn finishes, or is stopped with Escape, first.
    if (ThumbDrawing) {
        event->ignore();
        return;
    }
    FreeThumbCache();
    MyDeactivate();
    // Placement and columns are stored while the window is still visible and before
    // RestorePreviousLayout moves the others, or the restored arrangement would be saved as the
    // browser's layout.
    StoreBrowserPlacement();
    StoreColumnLayout();
    Items.reset();
    if (TheType == btNeural && NeuralQueueOfBrowser)
        FreeNeuralQueue();
    if (BrowserTypeOpen(TheType)) {
        // OpenBrowserTypes has one bit per browser type: type 3 clears the bit of value 8 and
        // leaves the others set.
        OpenBrowserTypes &= ~(1u << TheType);
        RestorePreviousLayout();
    }
    event->accept();
    // The window is still handling its own event here, so it is destroyed only after control is
    // back in the event loop.
    deleteLater();
}
