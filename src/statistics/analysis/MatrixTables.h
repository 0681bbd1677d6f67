#pragma once
// The "&Matrices" page of the analysis window: the memory model and the older
// algorithm's optimisation record as coloured tables of 20 x 20 numbers, one
// table a tab. A table is first laid out as texts and colours (what the tests
// read), then painted cell by cell onto the page's picture.
#include "core/Fonts.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <array>

// The tabs of the page in order.
enum TMatrixTab {
    mtRecall = 0,
    mtMetric = 1,
    mtCases = 2,
    mtR90 = 3,
    mtSInc = 4,
    mtIntervals = 5,
    mtRFactors = 6,
    mtOFactors = 7,
    mtRFCases = 8,
};

// Width and height of a cell in a box divided into divisions columns and rows
// (Round(size / divisions) - 1, halves to even).
QSize MatrixCellSize(int width, int height, int divisions);

// The short text of an interval in days: 4.0, 12.5, 3.5m, 7m, 2.5y, 15y; "-"
// from 100 years.
QString IntervalLabel(double days);

// One drawn rectangle of a table and its text.
struct TMatrixCell {
    bool Used = false;
    QString Text;
    TColor Fill = clWhite;
    TColor Pen = clBlack;
    TColor TextColor = clBlack;
    bool Bold = false;
    enum TSample : uint8_t { Header, Corner, Body } Sample = Body;
};

// A whole table: cell [c][r] of column c and row r; row 0 and column 0 hold
// the headers, row and column 21 the averages of the Metric table.
struct TMatrixTable {
    int Divisions = 21;
    QString HeaderSample = QStringLiteral("99.99");
    QString CornerSample = QStringLiteral("66666");
    QString CellSample = QStringLiteral("100.0%");
    std::array<std::array<TMatrixCell, 22>, 22> Cells{};
};

// ---- The cells of the tables (text and fill); "-" on white without cases ----

// Recall and R90: below 0 taken as 0, "0.#%", green-to-red of (value - 80) / 20.
TMatrixCell PercentCell(double value, int cases);
// The whole number, green-to-red of cases / 300 (capped).
TMatrixCell CasesCell(int cases);
// SInc held to 0.2..50, "0.##", green-to-red of value / 6 (capped).
TMatrixCell SIncCell(double value, int cases);
// The deviation "0.##" on its heat colour.
TMatrixCell MetricCell(double deviation, int cases);
// The case-weighted mean of deviations ("0.###", the corner "0.####"), 0
// without cases, on its heat colour, outlined blue (the corner black).
TMatrixCell MetricAverageCell(double sum, double cases, bool corner);
// An interval's label on green-to-red of the next O-Factor / 3 (capped);
// yellow over anything for the first repetition of A-Factors 2..20.
TMatrixCell IntervalCell(double days, double nextOFactor, bool yellow);
// An R-Factor or O-Factor: one decimal above 9, else two; value / 2.5.
TMatrixCell FactorCell(double value);
// "60000+" from 60,000; cases / 300 (capped).
TMatrixCell RFCasesCell(int cases);

// The table of a tab from the current memory model and the given
// optimisation record (tabs 5 to 8).
TMatrixTable BuildMatrixTable(int tab, const QByteArray &record);

// Paints the table on the picture: white, then every used cell at
// (c cw, r ch) with its text at 2 pixels from the corner in the font size
// that fits the cell's sample text.
void PaintMatrixTable(QImage &canvas, const TMatrixTable &table);
