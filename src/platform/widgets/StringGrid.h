#pragma once
// The string grid of the program's windows: a table of cells, each holding a
// text, a kept 32-bit value and a background colour, with fixed rows at the
// top and fixed columns at the left that show in the button colour and do not
// scroll away. Columns and rows are counted from 0, the column first (as in
// Cells[Col, Row]).
#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <QVector>
#include <cstdint>
#include <functional>

class TStringGridModel;

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    int ColCount() const;
    int RowCount() const;
    // Cells added are empty; cells removed are lost.
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    int32_t Object(int col, int row) const;
    void SetObject(int col, int row, int32_t value);
    // An invalid colour: the grid's own (the button colour in fixed cells).
    QColor CellColor(int col, int row) const;
    void SetCellColor(int col, int row, const QColor &color);
    // The text's colour (invalid: the grid's own) and weight of a cell.
    void SetCellTextLook(int col, int row, const QColor &color, bool bold);
    bool CellBold(int col, int row) const;
    // Empties every cell.
    void Clear();
    // Called with a row outside the fixed rows before any of its cells is
    // read for showing, so that its owner can fill rows only when they are
    // seen. Cells written from the handler signal no change.
    void SetOnNeedRow(std::function<void(int row)> handler);
    // Row 0 shown as the column header above the scrolling rows (it stays in
    // view, and clicks on it go to the header) instead of as a grid row.
    void SetHeaderRow(bool on);
    // Whether the cells outside the fixed rows and columns can be edited (off
    // at start). A committed edit stores the text and emits CellEdited.
    bool Editing() const { return FEditing; }
    void SetEditing(bool on);
    // A cell editor is open; CommitEdit stores its text (CellEdited follows)
    // and closes it.
    bool CellEditorOpen() const;
    void CommitEdit();

    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }
    // One height for every row.
    void SetDefaultRowHeight(int height);
    // The width and height of all columns and rows with their grid lines.
    int FullWidth() const;
    int FullHeight() const;
    // The cells as text: each cell followed by sep, each row by rowEnd.
    QString AllText(const QString &sep, const QString &rowEnd) const;

    // Moving rows and columns: the row (column) at from, with its texts,
    // values and colours, is taken out and put in at to; the others close
    // up. Then the handler runs. Fixed rows (columns) and numbers out of
    // range move nothing.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    std::function<void(int from, int to)> OnRowMoved, OnColumnMoved;
    // The user drags rows (columns) to a new place: a press on one and a
    // release on another moves it there.
    void SetRowMoving(bool on) { FRowMoving = on; }
    void SetColMoving(bool on) { FColMoving = on; }

signals:
    void CellEdited(int col, int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool FRowMoving = false, FColMoving = false;
    int FPressRow = -1, FPressCol = -1;
    TStringGridModel *FModel;
    bool FEditing = false;
    bool FHeaderRow = false;
    int FFixedCols = 0, FFixedRows = 0;
};
