/*
 * Shows a table of text cells through Qt's model and view classes. The model keeps the cells by
 * row and the grid drives it directly: setters check the position, write the cell and have the
 * model signal the change, and the view then asks data() for text, colours and font. An owner's
 * handler can fill a row just before it is read. Edits travel the other way, from the cell editor
 * through setData() to the CellEdited signal. Changing the counts or moving rows and columns
 * resets the model, so the grid puts back what belongs to the view, such as column widths.
 */
#include "platform/widgets/StringGrid.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <functional>

namespace {

struct TGridCell {
    QString Text;
    // Kept for the owner; data() has no role that returns it.
    int32_t Object = 0;
    QColor Color;
    QColor TextColor;
    bool Bold = false;
};

} // namespace

class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(QObject *parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : Rows;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : Cols;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Nothing records that a row has been filled, and the view asks once per cell and role, so
        // the handler runs many times for the same row and must cope with repeats. Filling also
        // keeps a read made from inside the handler from calling it again.
        if (OnNeedRow && index.row() >= FixedRows && !Filling) {
            // The owner fills the row's cells before they are read; the
            // changes it makes are part of this read, not new ones.
            Filling = true;
            OnNeedRow(index.row());
            Filling = false;
        }
        // Taken after the handler has run: its writes may resize the row's vector, which would
        // leave an earlier reference dangling.
        const TGridCell &c = at(index.column(), index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return c.Text;
        case Qt::BackgroundRole:
            // A cell's own colour wins even in the fixed rows and columns; the button colour is
            // for fixed cells without one.
            if (c.Color.isValid())
                return c.Color;
            if (index.row() < FixedRows || index.column() < FixedCols)
                return QApplication::palette().color(QPalette::Button);
            return {};
        case Qt::ForegroundRole:
            if (c.TextColor.isValid())
                return c.TextColor;
            return {};
        case Qt::FontRole:
            if (c.Bold) {
                // Only the weight: the rest comes from the grid's own font.
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The header takes its captions from the cells of row 0, so that row stays the one place
        // where they are stored. Other roles, the vertical header and an empty grid fall back to
        // Qt's defaults.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && Rows > 0 && section < Cols)
            return at(section, 0).Text;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (Editing && index.row() >= FixedRows && index.column() >= FixedCols)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Asks flags() again, so a write through the model obeys the same rule as the editor:
        // editing on, and the cell outside the fixed part. OnEdited runs for these writes alone,
        // not for SetCell.
        if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        at(index.column(), index.row()).Text = value.toString();
        emit dataChanged(index, index);
        if (OnEdited)
            OnEdited(index.column(), index.row());
        return true;
    }

    // Rows hold their cells once one is written: a grid of many rows that
    // are never written costs one empty row each.
    TGridCell &at(int col, int row)
    {
        // Grows the row just as far as the asked column: column 3 of an empty row makes 4 cells.
        // The position must be valid already, and the reference holds only until the row is next
        // resized or moved.
        QVector<TGridCell> &cells = Cells[row];
        if (cells.size() <= col)
            cells.resize(col + 1);
        return cells[col];
    }
    const TGridCell &at(int col, int row) const
    {
        // This overload leaves the row as it is; a column past the row's stored cells reads as one
        // shared empty cell.
        static const TGridCell empty;
        const QVector<TGridCell> &cells = Cells[row];
        return col < cells.size() ? cells[col] : empty;
    }
    bool valid(int col, int row) const { return col >= 0 && row >= 0 && col < Cols && row < Rows; }

    void resize(int cols, int rows)
    {
        beginResetModel();
        Cells.resize(rows);
        // Rows are only cut here, never lengthened. The cut matters when columns come back: going
        // from 5 to 3 and again to 5 must show empty cells in columns 3 and 4, not the old ones.
        if (cols != Cols)
            for (QVector<TGridCell> &cells : Cells)
                if (cells.size() > cols)
                    cells.resize(cols);
        Cols = cols;
        Rows = rows;
        endResetModel();
    }
    void changed(int col, int row)
    {
        // A signal sent while data() is filling a row would ask the view to read again because of
        // its own read.
        if (Filling)
            return;
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
        // Row 0 also supplies the header's captions, so the header has to be told as well.
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, col, col);
    }
    void clear()
    {
        beginResetModel();
        // Empties the inner vectors but keeps the outer one, so the row and column counts stay as
        // they were.
        for (QVector<TGridCell> &cells : Cells)
            cells.clear();
        endResetModel();
    }

    void moveRow(int from, int to)
    {
        beginResetModel();
        Cells.move(from, to);
        endResetModel();
    }
    void moveColumn(int from, int to)
    {
        beginResetModel();
        for (QVector<TGridCell> &cells : Cells)
            if (!cells.isEmpty()) {
                // Short rows are filled up first, since both places must exist for the move. With
                // 5 columns and 2 stored cells, moving column 1 to 4 needs cells 0 to 4. A row
                // with no cells has nothing to move.
                cells.resize(Cols);
                cells.move(from, to);
            }
        endResetModel();
    }

    // By row, then by column. The outer size equals Rows; a row may hold fewer than Cols cells but
    // not more.
    QVector<QVector<TGridCell>> Cells;
    int Cols = 0, Rows = 0;
    int FixedCols = 0, FixedRows = 0;
    bool Editing = false;
    // Mutable because data() is const and still has to mark that the handler is running.
    mutable bool Filling = false;
    std::function<void(int, int)> OnEdited;
    std::function<void(int)> OnNeedRow;
};

TStringGrid::TStringGrid(QWidget *parent) : QTableView(parent), FModel(new TStringGridModel(this))
{
    setModel(FModel);
    // The model class has no Q_OBJECT and so no signals of its own for this; the callback hands
    // the edit to the grid, which emits it.
    FModel->OnEdited = [this](int col, int row) { emit CellEdited(col, row); };
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // The counts come before the fixed counts, which are bounded by them: on an empty grid
    // SetFixedCols(1) would end as 0.
    SetColCount(5);
    SetRowCount(5);
    SetFixedCols(1);
    SetFixedRows(1);
}

int TStringGrid::ColCount() const
{
    return FModel->Cols;
}

int TStringGrid::RowCount() const
{
    return FModel->Rows;
}

void TStringGrid::SetColCount(int count)
{
    // Widths are saved before the reset and restored for the columns that remain. From 3 to 5
    // columns the first 3 get theirs back; from 5 to 3 the last two widths are dropped.
    QVector<int> widths;
    for (int c = 0; c < ColCount(); ++c)
        widths << columnWidth(c);
    FModel->resize(qMax(0, count), RowCount());
    for (int c = 0; c < qMin<int>(count, widths.size()); ++c)
        setColumnWidth(c, widths[c]);
    // Bounds the fixed columns by the new count. A cut lasts: 2 fixed columns in a grid reduced to
    // 1 become 1, and stay 1 when columns are added later.
    SetFixedCols(FFixedCols);
}

void TStringGrid::SetRowCount(int count)
{
    FModel->resize(ColCount(), qMax(0, count));
    SetFixedRows(FFixedRows);
    // Hides row 0 again after the reset, as it is shown in the header and would otherwise appear
    // twice.
    if (FHeaderRow && RowCount() > 0)
        setRowHidden(0, true);
}

void TStringGrid::SetFixedCols(int count)
{
    FFixedCols = qBound(0, count, ColCount());
    FModel->FixedCols = FFixedCols;
    viewport()->update();
}

void TStringGrid::SetFixedRows(int count)
{
    FFixedRows = qBound(0, count, RowCount());
    FModel->FixedRows = FFixedRows;
    viewport()->update();
}

QString TStringGrid::Cell(int col, int row) const
{
    return FModel->valid(col, row) ? FModel->at(col, row).Text : QString();
}

void TStringGrid::SetCell(int col, int row, const QString &text)
{
    if (!FModel->valid(col, row))
        return;
    FModel->at(col, row).Text = text;
    FModel->changed(col, row);
}

int32_t TStringGrid::Object(int col, int row) const
{
    return FModel->valid(col, row) ? FModel->at(col, row).Object : 0;
}

void TStringGrid::SetObject(int col, int row, int32_t value)
{
    // Signals no change, since the value is not displayed.
    if (FModel->valid(col, row))
        FModel->at(col, row).Object = value;
}

QColor TStringGrid::CellColor(int col, int row) const
{
    return FModel->valid(col, row) ? FModel->at(col, row).Color : QColor();
}

void TStringGrid::SetCellColor(int col, int row, const QColor &color)
{
    if (!FModel->valid(col, row))
        return;
    FModel->at(col, row).Color = color;
    FModel->changed(col, row);
}

void TStringGrid::SetCellTextLook(int col, int row, const QColor &color, bool bold)
{
    if (!FModel->valid(col, row))
        return;
    FModel->at(col, row).TextColor = color;
    FModel->at(col, row).Bold = bold;
    FModel->changed(col, row);
}

bool TStringGrid::CellBold(int col, int row) const
{
    return FModel->valid(col, row) && FModel->at(col, row).Bold;
}

void TStringGrid::Clear()
{
    FModel->clear();
}

void TStringGrid::SetOnNeedRow(std::function<void(int row)> handler)
{
    FModel->OnNeedRow = std::move(handler);
}

void TStringGrid::SetHeaderRow(bool on)
{
    FHeaderRow = on;
    horizontalHeader()->setVisible(on);
    if (RowCount() > 0)
        setRowHidden(0, on);
}

bool TStringGrid::CellEditorOpen() const
{
    return state() == QAbstractItemView::EditingState;
}

void TStringGrid::CommitEdit()
{
    // Without this test another visible child of the viewport could be taken for the editor.
    if (!CellEditorOpen())
        return;
    for (QWidget *editor : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible()) {
            // Committing comes before closing. It reaches the model's setData(), which stores the
            // text and leads to CellEdited.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
}

void TStringGrid::SetEditing(bool on)
{
    FEditing = on;
    FModel->Editing = on;
    setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    // The minimum is lowered when the height is below it and never raised: with a minimum of 20, a
    // height of 16 makes it 16, and 30 leaves it at 20.
    verticalHeader()->setMinimumSectionSize(qMin(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

int TStringGrid::FullWidth() const
{
    int width = 0;
    for (int c = 0; c < ColCount(); ++c)
        width += columnWidth(c) + (showGrid() ? 1 : 0);
    return width;
}

int TStringGrid::FullHeight() const
{
    int height = 0;
    for (int r = 0; r < RowCount(); ++r)
        height += rowHeight(r) + (showGrid() ? 1 : 0);
    return height;
}

QString TStringGrid::AllText(const QString &sep, const QString &rowEnd) const
{
    QString text;
    for (int r = 0; r < RowCount(); ++r) {
        // The last cell of a row gets sep too: cells a and b with "," and ";" give "a,b,;". Cells
        // are read directly, without the row handler, so a row not yet filled gives what it holds
        // now.
        for (int c = 0; c < ColCount(); ++c)
            text += Cell(c, r) + sep;
        text += rowEnd;
    }
    return text;
}

void TStringGrid::MoveRow(int from, int to)
{
    if (from == to || from < FFixedRows || to < FFixedRows || from >= RowCount() || to >= RowCount())
        return;
    FModel->moveRow(from, to);
    if (OnRowMoved)
        OnRowMoved(from, to);
}

void TStringGrid::MoveColumn(int from, int to)
{
    if (from == to || from < FFixedCols || to < FFixedCols || from >= ColCount() || to >= ColCount())
        return;
    QVector<int> widths;
    for (int c = 0; c < ColCount(); ++c)
        widths << columnWidth(c);
    // The widths make the same move as the cells, so each column keeps its width in its new place.
    // Moving 1 to 3 turns widths A B C D into A C D B.
    widths.move(from, to);
    FModel->moveColumn(from, to);
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
    if (OnColumnMoved)
        OnColumnMoved(from, to);
}

void TStringGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A press of another button stores -1, as does a press beyond the last row, and the release
    // then moves nothing.
    FPressRow = event->button() == Qt::LeftButton ? rowAt(at.y()) : -1;
    FPressCol = event->button() == Qt::LeftButton ? columnAt(at.x()) : -1;
    QTableView::mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y()), col = columnAt(at.x());
    // With both kinds of moving on, a change of row wins: a diagonal drag moves the row and leaves
    // the columns alone.
    if (FRowMoving && FPressRow >= 0 && row >= 0 && row != FPressRow)
        MoveRow(FPressRow, row);
    else if (FColMoving && FPressCol >= 0 && col >= 0 && col != FPressCol)
        MoveColumn(FPressCol, col);
    FPressRow = FPressCol = -1;
}
