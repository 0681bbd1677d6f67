#pragma once
// What the workload calendar writes into its grids: one month panel of the
// daily grid (a row per day, Sum and Average) and one year panel of the
// monthly grid (a row per month, Annual, Monthly and Daily), in the display
// mode chosen. The cells go into a table without widgets, which the calendar
// window copies into its grids and tests read.
#include "database/elements/ElementEnums.h"
#include "core/Fonts.h"

#include <QString>
#include <QVector>
#include <cstdint>

class TDatabase;

// One cell: its text, the hidden day or month number, and the colour kept
// with a number cell (clNone: none).
struct TWorkloadCell {
    QString Text;
    int32_t Number = 0;
    TColor Color = clNone;
};

// A table of cells, columns and rows counted from 0 (column first).
class TWorkloadCells {
public:
    void SetSize(int cols, int rows);
    int ColCount() const { return FCols; }
    int RowCount() const { return FRows; }
    // Cells outside the table read empty and are not written.
    const TWorkloadCell &Cell(int col, int row) const;
    void Set(int col, int row, const QString &text, int32_t number = 0);
    void SetColor(int col, int row, TColor color);
    void Clear();

private:
    int FCols = 0, FRows = 0;
    QVector<TWorkloadCell> FCells;
};

// Rows of a month panel and of a year panel.
inline constexpr int WorkloadRows = 35;
inline constexpr int WorkloadSumRow = 33;
inline constexpr int WorkloadAverageRow = 34;
inline constexpr int WorkloadLayerRows = 16; // a year panel's layer: 12 months, 3 year rows, a gap

// What a fill reads: the collection, the display mode and the date format of
// the daily grid's date column.
struct TWorkloadFill {
    TDatabase &Db;
    TWorkloadMode Mode = dmAll;
    QString DateFormat = QStringLiteral("c, ddd");
};

// Panel k (from 1) of the daily grid with the given month: columns
// 4(k - 1) .. 4(k - 1) + 3, rows 0..34; the fourth column (the separator)
// takes the colour of each day's number cell.
void FillMonthPanel(TWorkloadCells &cells, const TWorkloadFill &fill, int panel, int month, int year);
// Panel k (from 1) of the monthly grid with the given year, binCols panels a
// layer: column 4((k - 1) mod binCols), first row 16((k - 1) div binCols) + 1;
// the header row only in the first layer.
void FillYearPanel(TWorkloadCells &cells, const TWorkloadFill &fill, int panel, int year, int binCols);

// The colour of the combo box of a mode, and its text ("Workload" ...).
TColor WorkloadModeColor(TWorkloadMode mode);
QString WorkloadModeText(TWorkloadMode mode);
// The mode of a combo text; false for any other text.
bool WorkloadModeFromText(const QString &text, TWorkloadMode &mode);
