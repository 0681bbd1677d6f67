/*
 * Reads and writes the fields of one fixed-size binary record, converts between its categories and
 * factors, and fills a new record with defaults. An accessor turns its indices into a checked
 * offset and then goes through at, which gives the address inside the caller's byte array; that
 * array must outlive the accessor object. Accessors and StoredWord throw on bad input, while the
 * conversion and default functions catch exceptions, report them and fall back to a fixed value or
 * stop early. CreateOptimizationRecord stores theoretical factors as scaled words and lets the two
 * reset functions fill the grade graphs.
 */
#include "memory/older/OptimizationRecord.h"

#include "core/Messages.h"
#include "memory/MemoryServices.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/Real48.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by int(TOptimizationMatrix), so the order must stay that of the enum: OFM, RFM, Cases.
constexpr int MatrixOffsets[] = {0, 800, 1600};
constexpr int RetOffset = 2476;
constexpr int RetCasesOffset = 10476;
constexpr int FIGradeSlots = 30;

// An array of the record: where it starts, the size of its values and the
// range of its index.
struct TRecordArray {
    int offset, width, low, high;
    const char *what;
};
constexpr TRecordArray DFMArray{2400, 2, 2, CategoryCount, "D-Factor category"};
constexpr TRecordArray DFCasesArray{2438, 2, 2, CategoryCount, "D-Factor category"};
constexpr TRecordArray FirstGradeArray{18476, 6, 1, CategoryCount, "First-grade graph"};
constexpr TRecordArray FirstGradeCasesArray{18596, 2, 1, CategoryCount, "First-grade graph"};
constexpr TRecordArray FIGradeArray{18636, 6, 1, FIGradeSlots, "Grade-FI graph"};
constexpr TRecordArray FIGradeCasesArray{18816, 2, 1, FIGradeSlots, "Grade-FI graph"};

void checkIndex(int value, int low, int high, const char *what)
{
    if (value < low || value > high)
        throw ERangeError(QStringLiteral("%1 index out of range: %2").arg(QLatin1String(what)).arg(value));
}

// Row-major and zero-based: row 2, column 3 gives 1 x 20 + 2 = 22. Some callers drop the result
// and use the call only for its range checks.
int cellNumber(int row, int column)
{
    checkIndex(row, 1, CategoryCount, "Optimization matrix row");
    checkIndex(column, 1, CategoryCount, "Optimization matrix column");
    return (row - 1) * CategoryCount + (column - 1);
}

// Each cell holds 20 consecutive bytes, one per U-Factor category: cell (2, 3) with u = 4 gives 22
// x 20 + 3 = 443, which for Ret is byte 2919 of the record.
int retentionByte(int row, int column, int u)
{
    checkIndex(u, 1, CategoryCount, "U-Factor category");
    return cellNumber(row, column) * CategoryCount + (u - 1);
}

// The offset of value index of an array; ERangeError outside its range.
int offsetOf(const TRecordArray &array, int index)
{
    // The low bound is subtracted because not every array starts at 1: D-Factor category 5 lies at
    // 2400 + 2 x (5 - 2) = 2406.
    checkIndex(index, array.low, array.high, array.what);
    return array.offset + array.width * (index - array.low);
}

} // namespace

uint16_t StoredWord(double value)
{
    // Tested before Round, so that no NaN, infinity or huge value reaches the conversion to an
    // integer.
    if (!std::isfinite(value) || value < -0.5 || value > UINT16_MAX + 0.5)
        throw ERangeError(QStringLiteral("Value out of range: %1").arg(value));
    const int64_t n = Round(value);
    // The first test lets 65535.5 itself through, which may round to 65536, so the rounded number
    // is tested as well.
    if (n < 0 || n > UINT16_MAX)
        throw ERangeError(QStringLiteral("Value out of range: %1").arg(value));
    return uint16_t(n);
}

// ---- TOptimizationRecord ----

TOptimizationRecord::TOptimizationRecord(QByteArray &bytes) : FBytes(&bytes), FConstBytes(bytes)
{
    if (FConstBytes.size() != OptimizationRecordSize)
        throw ERangeError(QStringLiteral("Wrong size of the optimization record: %1").arg(FConstBytes.size()));
}

TOptimizationRecord::TOptimizationRecord(const QByteArray &bytes) : FBytes(nullptr), FConstBytes(bytes)
{
    if (FConstBytes.size() != OptimizationRecordSize)
        throw ERangeError(QStringLiteral("Wrong size of the optimization record: %1").arg(FConstBytes.size()));
}

char *TOptimizationRecord::at(int offset, int size)
{
    Q_ASSERT(offset >= 0 && offset + size <= OptimizationRecordSize);
    if (!FBytes)
        throw Exception(QStringLiteral("The optimization record is read-only"));
    // data() detaches an array that shares its bytes with a copy, so the address is fetched anew
    // for each write and must not be kept across other changes of the array.
    return FBytes->data() + offset;
}

const char *TOptimizationRecord::at(int offset, int size) const
{
    Q_ASSERT(offset >= 0 && offset + size <= OptimizationRecordSize);
    return FConstBytes.constData() + offset;
}

uint16_t TOptimizationRecord::Cell(TOptimizationMatrix matrix, int row, int column) const
{
    return GetLE<uint16_t>(at(MatrixOffsets[int(matrix)] + 2 * cellNumber(row, column), 2));
}

void TOptimizationRecord::SetCell(TOptimizationMatrix matrix, int row, int column, uint16_t value)
{
    PutLE<uint16_t>(at(MatrixOffsets[int(matrix)] + 2 * cellNumber(row, column), 2), value);
}

uint16_t TOptimizationRecord::DFM(int category) const
{
    return GetLE<uint16_t>(at(offsetOf(DFMArray, category), 2));
}

void TOptimizationRecord::SetDFM(int category, uint16_t value)
{
    PutLE<uint16_t>(at(offsetOf(DFMArray, category), 2), value);
}

uint16_t TOptimizationRecord::DFCases(int category) const
{
    return GetLE<uint16_t>(at(offsetOf(DFCasesArray, category), 2));
}

void TOptimizationRecord::SetDFCases(int category, uint16_t value)
{
    PutLE<uint16_t>(at(offsetOf(DFCasesArray, category), 2), value);
}

uint8_t TOptimizationRecord::Ret(int row, int column, int u) const
{
    return uint8_t(*at(RetOffset + retentionByte(row, column, u), 1));
}

void TOptimizationRecord::SetRet(int row, int column, int u, uint8_t value)
{
    *at(RetOffset + retentionByte(row, column, u), 1) = char(value);
}

uint8_t TOptimizationRecord::RetCases(int row, int column, int u) const
{
    return uint8_t(*at(RetCasesOffset + retentionByte(row, column, u), 1));
}

void TOptimizationRecord::SetRetCases(int row, int column, int u, uint8_t value)
{
    *at(RetCasesOffset + retentionByte(row, column, u), 1) = char(value);
}

double TOptimizationRecord::FirstGradeGraph(int category) const
{
    return Real48ToDouble(at(offsetOf(FirstGradeArray, category), 6));
}

void TOptimizationRecord::SetFirstGradeGraph(int category, double value)
{
    DoubleToReal48(value, at(offsetOf(FirstGradeArray, category), 6));
}

uint16_t TOptimizationRecord::FirstGradeCases(int category) const
{
    return GetLE<uint16_t>(at(offsetOf(FirstGradeCasesArray, category), 2));
}

void TOptimizationRecord::SetFirstGradeCases(int category, uint16_t value)
{
    PutLE<uint16_t>(at(offsetOf(FirstGradeCasesArray, category), 2), value);
}

double TOptimizationRecord::FIGradeGraph(int slot) const
{
    return Real48ToDouble(at(offsetOf(FIGradeArray, slot), 6));
}

void TOptimizationRecord::SetFIGradeGraph(int slot, double value)
{
    DoubleToReal48(value, at(offsetOf(FIGradeArray, slot), 6));
}

uint16_t TOptimizationRecord::FIGradeGraphCases(int slot) const
{
    return GetLE<uint16_t>(at(offsetOf(FIGradeCasesArray, slot), 2));
}

void TOptimizationRecord::SetFIGradeGraphCases(int slot, uint16_t value)
{
    PutLE<uint16_t>(at(offsetOf(FIGradeCasesArray, slot), 2), value);
}

// ---- Categories ----

namespace {

double itemAFactorOf(int category)
{
    checkIndex(category, 1, CategoryCount, "A-Factor category");
    return 1.2 + 0.3 * (category - 1);
}

double topicAFactorOf(int category)
{
    checkIndex(category, 1, CategoryCount, "A-Factor category");
    const double c = category;
    // The mean of a cubic curve at both edges of the category: category 1 gives 1.01025 and
    // category 20 gives (4.4395 + 5.01) / 2 = 4.72475.
    return ((c - 1) * (c - 1) * (c - 1) / 2000 + 1.01 + c * c * c / 2000 + 1.01) / 2;
}

} // namespace

double AFactorFromCategory(int category, int kind)
{
    if (kind == 1) {
        try {
            return itemAFactorOf(category);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot convert item A-Factor category value"), &e);
            return 3;
        }
    }
    try {
        return topicAFactorOf(category);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert topic A-Factor category value"), &e);
        return 3;
    }
}

double UFactorFromCategory(int row, int column, int u)
{
    try {
        checkIndex(u, 1, CategoryCount, "U-Factor category");
        cellNumber(row, column);
        if (column == 1)
            return u;
        // Trunc keeps the whole part of the row's A-Factor, so the span of the 20 categories grows
        // in whole steps: row 5 has A = 2.4, and u = 10 gives 1 + 10 x 2 / 20 = 2.
        return 1 + u * double(Trunc(itemAFactorOf(row))) / 20;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert U-Factor category"), &e);
        return 2;
    }
}

// Inverts UFactorFromCategory by placing the value linearly between the U-Factors of categories 1
// and 20 and rounding to the nearest category. Row 5 in a column above 1 spans 1.1 to 3, so 2
// gives 0.9 / 1.9 x 19 + 1 = 10.
int UFactorCategory(int row, int column, double uFactor)
{
    try {
        cellNumber(row, column);
        // std::clamp would pass a NaN on unchanged. Infinities are refused here too, so they give
        // 1 and not the nearest end of the span.
        if (!std::isfinite(uFactor))
            throw ERangeError(QStringLiteral("Invalid floating point operation"));
        const double lo = column == 1 ? 1 : 1 + double(Trunc(itemAFactorOf(row))) / 20;
        const double hi = column == 1 ? 20 : 1 + 20 * double(Trunc(itemAFactorOf(row))) / 20;
        const double x = std::clamp(uFactor, lo, hi);
        // hi - lo cannot be 0: it is 19 in column 1 and at least 0.95 elsewhere, since Trunc of an
        // item A-Factor is at least 1.
        return int(std::min<int64_t>(Round((x - lo) / (hi - lo) * 19) + 1, 20));
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot compute U-Factor"));
        return 1;
    }
}

double TheoreticalOFactor(int row, int column)
{
    try {
        const double A = itemAFactorOf(row);
        cellNumber(row, column);
        if (column == 1)
            return SafeExp(0.91 - 0.057 * (row - 1));
        if (column == 2)
            return A;
        // Falls towards 1.2 as the column grows: with A = 2.4, column 4 gives 1.2 / 3 + 1.2 = 1.6.
        return (A - 1.2) / (column - 1) + 1.2;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute theoretical O-Factor"), &e);
        return 1.2;
    }
}

double FirstGradeFromAFactor(double aFactor, double A, double B)
{
    const double grade = 5.2 - SafeExp(A * aFactor + B);
    if (std::isnan(grade)) {
        ErrorMsgExc(QStringLiteral("Cannot compute first grade from A-Factor"),
                    ERangeError(QStringLiteral("Invalid floating point operation")));
        return 4;
    }
    // With A = -0.67 and B = 2.4 the limit matters at the upper end: A-Factor 1.2 gives about
    // 0.27, while 6.9 gives about 5.09 and becomes 5.
    return std::clamp(grade, 0.0, 5.0);
}

// ---- Defaults ----

void ResetFirstGradeGraph(QByteArray &record)
{
    try {
        TOptimizationRecord r(record);
        for (int c = 1; c <= CategoryCount; ++c) {
            r.SetFirstGradeGraph(c, FirstGradeFromAFactor(AFactorFromCategory(c, 1), -0.67, 2.4));
            r.SetFirstGradeCases(c, 1);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reset Grade-AF correlation data"), &e);
    }
}

void ResetFIGradeGraph(QByteArray &record)
{
    static constexpr double Grades[] = {4.8, 4.7, 4.6, 4.5, 4.4, 4.3,  4.2, 4.1,  4.0,
                                        3.95, 3.9, 3.8, 3.74, 3.65, 3.55, 3.48, 3.39, 3.3};
    try {
        TOptimizationRecord r(record);
        for (int slot = 1; slot <= FIGradeSlots; ++slot) {
            r.SetFIGradeGraph(slot, 0);
            r.SetFIGradeGraphCases(slot, 0);
        }
        for (int slot = 1; slot <= int(std::size(Grades)); ++slot) {
            r.SetFIGradeGraph(slot, Grades[slot - 1]);
            r.SetFIGradeGraphCases(slot, 1);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reset Grade-FI correlation data"), &e);
    }
}

void CreateOptimizationRecord(QByteArray &record)
{
    try {
        // A record of the right size keeps its array; nothing old survives, because the steps
        // below write every field.
        if (record.size() != OptimizationRecordSize)
            record = QByteArray(OptimizationRecordSize, '\0');
        TOptimizationRecord r(record);
        for (int row = 1; row <= CategoryCount; ++row)
            for (int column = 1; column <= CategoryCount; ++column) {
                // Factors are stored in thousandths: row 5, column 4 has 1.6 and is stored as
                // 1600.
                const uint16_t factor = StoredWord(1000 * TheoreticalOFactor(row, column));
                r.SetCell(TOptimizationMatrix::Cases, row, column, 0);
                r.SetCell(TOptimizationMatrix::RFM, row, column, factor);
                r.SetCell(TOptimizationMatrix::OFM, row, column, factor);
            }
        std::fill(record.begin() + RetOffset, record.begin() + RetOffset + 2 * 8000, '\0');
        // Each reset opens its own accessor on the same array and reports its own failures, so a
        // failed reset does not stop this function.
        ResetFirstGradeGraph(record);
        ResetFIGradeGraph(record);
        for (int c = 2; c <= CategoryCount; ++c) {
            r.SetDFM(c, 10000);
            r.SetDFCases(c, 1);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create Algorithm QV-15 optimization record"), &e);
    }
}

// ---- The service the collection calls ----

void TMemoryModelServices::CreateOptimizationRecord(QByteArray &record)
{
    ::CreateOptimizationRecord(record);
}
