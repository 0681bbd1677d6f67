#pragma once
// The older algorithm's optimisation record (info/qv8opt.dat, one per
// collection, 18,876 bytes, little-endian, packed) and the conversions between
// its categories and A-Factors, U-Factors and O-Factors.
//
//   offset  size   field
//        0   800   OFM        O-Factor matrix x 1000, 20 x 20 unsigned 16-bit
//      800   800   RFM        R-Factor matrix x 1000
//     1600   800   Cases      repetitions behind each cell (at most 60,000)
//     2400    38   DFM        D-Factor x 10,000 of A-Factor categories 2..20
//     2438    38   DFCases    cases behind each D-Factor
//     2476  8000   Ret        successes per cell and U-Factor category (bytes)
//    10476  8000   RetCases   repetitions per cell and U-Factor category
//    18476   120   FirstGradeGraph    20 six-byte reals, A-Factor categories 1..20
//    18596    40   FirstGradeCases    20 x unsigned 16-bit
//    18636   180   FIGradeGraph       30 six-byte reals, forgetting-index slots 1..30
//    18816    60   FIGradeGraphCases  30 x unsigned 16-bit
//
// Matrix cell (r, c) is value (r - 1) x 20 + (c - 1). Column 1 holds first
// intervals (row r: after r - 1 lapses); columns 2..20 are repetition
// categories and rows A-Factor categories. Entry (r, c, u) of Ret and RetCases
// is byte ((r - 1) x 20 + (c - 1)) x 20 + (u - 1).
//
// An index outside its range throws ERangeError.
#include "memory/MemoryModel.h"

#include <QByteArray>
#include <cstdint>

// The three 20 x 20 matrices of the record.
enum class TOptimizationMatrix { OFM, RFM, Cases };

// Field access at the record's offsets over the bytes of one record. A record
// made over const bytes only reads: its setters throw.
class TOptimizationRecord {
public:
    // Throws ERangeError when bytes is not OptimizationRecordSize long.
    explicit TOptimizationRecord(QByteArray &bytes);
    explicit TOptimizationRecord(const QByteArray &bytes);
    // The record reads the bytes where they are: never over a temporary.
    explicit TOptimizationRecord(const QByteArray &&bytes) = delete;

    uint16_t Cell(TOptimizationMatrix matrix, int row, int column) const;
    void SetCell(TOptimizationMatrix matrix, int row, int column, uint16_t value);
    // A-Factor categories 2..20.
    uint16_t DFM(int category) const;
    void SetDFM(int category, uint16_t value);
    uint16_t DFCases(int category) const;
    void SetDFCases(int category, uint16_t value);
    // Cell (row, column), U-Factor category u.
    uint8_t Ret(int row, int column, int u) const;
    void SetRet(int row, int column, int u, uint8_t value);
    uint8_t RetCases(int row, int column, int u) const;
    void SetRetCases(int row, int column, int u, uint8_t value);
    // A-Factor categories 1..20.
    double FirstGradeGraph(int category) const;
    void SetFirstGradeGraph(int category, double value);
    uint16_t FirstGradeCases(int category) const;
    void SetFirstGradeCases(int category, uint16_t value);
    // Forgetting-index slots 1..30.
    double FIGradeGraph(int slot) const;
    void SetFIGradeGraph(int slot, double value);
    uint16_t FIGradeGraphCases(int slot) const;
    void SetFIGradeGraphCases(int slot, uint16_t value);

private:
    char *at(int offset, int size);
    const char *at(int offset, int size) const;
    QByteArray *FBytes;
    const QByteArray &FConstBytes;
};

// Round(value) as the record stores a word (a real x 1000 or x 10,000);
// ERangeError for a value outside 0..65535 or not a number.
uint16_t StoredWord(double value);

// ---- Categories ----

// The A-Factor of a category 1..20: for items (kind 1) 1.2 + 0.3 (c - 1); for
// topics (any other kind) the mean of (c - 1)^3 / 2000 + 1.01 and c^3 / 2000 +
// 1.01. A category outside 1..20 is reported and gives 3.
double AFactorFromCategory(int category, int kind);
// The U-Factor of category u of a matrix cell: in column 1 u itself (days);
// elsewhere 1 + u Trunc(A) / 20 with A the item A-Factor of the row. A failure
// is reported and gives 2.
double UFactorFromCategory(int row, int column, int u);
// The category 1..20 of a U-Factor within the span of the cell's categories 1
// and 20 (limited to it). A failure is reported and gives 1.
int UFactorCategory(int row, int column, double uFactor);
// The O-Factor theory expects of a cell, A the item A-Factor of the row:
// column 1 e^(0.91 - 0.057 (r - 1)) days, column 2 A, further columns
// (A - 1.2) / (c - 1) + 1.2. A failure is reported and gives 1.2.
double TheoreticalOFactor(int row, int column);
// The mean first grade expected of an A-Factor: 5.2 - e^(A AF + B), within
// 0..5. A failure is reported and gives 4.
double FirstGradeFromAFactor(double aFactor, double A, double B);

// ---- Defaults ----

// The record of a new collection: both matrices theoretical without cases,
// no retention counts, the two grade graphs at their defaults, every D-Factor
// 1.0 with one case. Failures are reported; record is sized first.
void CreateOptimizationRecord(QByteArray &record);
// The first-grade graph of each A-Factor category from the default curve
// (A -0.67, B 2.4), one case each.
void ResetFirstGradeGraph(QByteArray &record);
// The grade-versus-forgetting-index graph: slots 1..18 from 4.8 down to 3.3,
// one case each; slots 19..30 empty.
void ResetFIGradeGraph(QByteArray &record);
