/*
 * Learns from each repetition how long recall lasts and derives the O-Factor matrix from it.
 * UpdateRFactorMatrix files a pass or failure under the repetition's cell and U-Factor category in
 * the working record, then sets the cell's R-Factor from its forgetting curve. RecomputeOFMatrix
 * smooths the R-Factors of a given record into O-Factors: column 1 by an exponential over lapses,
 * the other columns by a power curve for each A-Factor category. Factors are stored as thousandths
 * and D-Factors as ten-thousandths.
 */
#include "memory/older/OFactorMatrix.h"

#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/RandomNumbers.h"
#include "core/numeric/Regression.h"
#include "memory/older/FloatChecks.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using TOM = TOptimizationMatrix;

// Points 1..20 of a fit (index 0 is not a point).
using TPoints = std::array<double, CategoryCount + 1>;

constexpr int MaxCases = 60000;
// The counts for each U-Factor category are single bytes. One is added before the test, so a count
// reaches 251 at most before it is halved.
constexpr int MaxRetentionCases = 250;

double itemAFactor(int category)
{
    return AFactorFromCategory(category, 1);
}

} // namespace

// After a first repetition the rows stand for lapses and the column is 1; later the rows stand for
// A-Factor categories.
void RepetitionCell(const TItemOptimizationData &data, int &row, int &column)
{
    if (data.Repetitions == 1) {
        row = data.Lapses + 1;
        column = 1;
    } else {
        row = AFactorCategory(1, data.AFactor);
        if (!std::isfinite(data.RepetitionsCategory))
            throw ERangeError(QStringLiteral("Invalid repetition category"));
        // The limits only keep a huge value from wrapping when narrowed to int; -1 and 1000 are
        // not matrix columns.
        column = int(std::clamp<int64_t>(Round(data.RepetitionsCategory), -1, 1000));
    }
}

// Called before the update with after false, and again with after true. The cell is worked out
// anew from data each time, so A-Factor, lapses and repetition fields must stay the same in
// between, or the old and new values come from different cells.
void RecordOFactorChange(TItemOptimizationData &data, bool after)
{
    try {
        const TOptimizationRecord r(std::as_const(WorkingOptimizationRecord()));
        int row, column;
        RepetitionCell(data, row, column);
        const double rf = r.Cell(TOM::RFM, row, column) / 1000.0;
        const double of = r.Cell(TOM::OFM, row, column) / 1000.0;
        if (after) {
            data.NewRF = rf;
            data.NewOF = of;
            data.Cases = r.Cell(TOM::Cases, row, column);
        } else {
            data.OldRF = rf;
            data.OldOF = of;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot record O-Factor and R-Factor change"), &e);
    }
}

void UpdateRFactorMatrix(TItemOptimizationData &data)
{
    try {
        QByteArray &record = WorkingOptimizationRecord();
        TOptimizationRecord r(record);
        int row, column;
        RepetitionCell(data, row, column);
        bool passed = data.TheGrade >= 3;
        const int u = UFactorCategory(row, column, data.UFactor);
        if (u == CategoryCount && !passed) {
            // A failure beyond the last category may have happened at any
            // U-Factor above it: it counts as passed with the probability
            // that recall lasted up to the last category's U-Factor.
            const double d = CellForgettingCurveDecay(record, row, column);
            // With a decay of 0.1, a last category at 2 and a U-Factor of 5, p = 0.819 - 0.607 =
            // 0.21, so about one such failure in five is filed as a pass. The decay is that of the
            // cell before this repetition is counted.
            const double p = std::exp(-d * UFactorFromCategory(row, column, CategoryCount))
                             - std::exp(-d * data.UFactor);
            if (Random() < p)
                passed = true;
        }
        int ret = r.Ret(row, column, u) + (passed ? 1 : 0);
        int cases = r.RetCases(row, column, u) + 1;
        if (cases > MaxRetentionCases) {
            // Halved together, so the recall stays about the same and the
            // bytes never overflow.
            ret >>= 1;
            cases >>= 1;
        }
        r.SetRet(row, column, u, uint8_t(std::min(ret, 255)));
        r.SetRetCases(row, column, u, uint8_t(std::min(cases, 255)));
        // Counted before the decay is computed: with no cases, CellForgettingCurveDecay would only
        // give back the stored R-Factor and ignore the repetition just filed.
        const int cellCases = r.Cell(TOM::Cases, row, column);
        if (cellCases < MaxCases)
            r.SetCell(TOM::Cases, row, column, uint16_t(cellCases + 1));

        const double d = CellForgettingCurveDecay(record, row, column);
        // The R-Factor is the U-Factor at which recall falls to 90 %: e^(-d x) = 0.9, so a decay
        // of 0.07 gives 1.505, stored as 1505. Without decay the curve never gets there, and the
        // last category's U-Factor is used.
        double x = d == 0 ? UFactorFromCategory(row, column, CategoryCount) : -std::log(0.9) / d;
        if (column == 1)
            x = std::clamp(x, 1.0, 20.0);
        else
            x = std::min(std::max(x, 1.2), itemAFactor(row));
        r.SetCell(TOM::RFM, row, column, StoredWord(1000 * x));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update R-Factor matrix"), &e);
    }
}

// The decay d in recall = e^(-d U). Without cases it is the one that gives 90 % recall at the
// stored R-Factor, about 0.07 for 1.5. Otherwise a line is fitted to ln recall, pinned to 0 at U =
// 0, where nothing is forgotten yet, and weighted by cases.
double CellForgettingCurveDecay(const QByteArray &record, int row, int column)
{
    try {
        const TOptimizationRecord r(record);
        if (r.Cell(TOM::Cases, row, column) == 0) {
            return CheckedDivide(-std::log(0.9), r.Cell(TOM::RFM, row, column) / 1000.0);
        }
        TPoints U{}, Y{}, W{};
        for (int u = 1; u <= CategoryCount; ++u) {
            U[u] = UFactorFromCategory(row, column, u);
            W[u] = r.RetCases(row, column, u);
            const double recall = W[u] > 0 ? r.Ret(row, column, u) / W[u] : 0;
            // A recall of 0 has no logarithm, so -3, a recall of about 5 %, is the floor: 9 of 10
            // gives -0.105, while 0 of 4 and 1 of 30 both give -3. An empty category has weight 0,
            // so its value does not matter.
            Y[u] = W[u] == 0 ? 0 : recall == 0 ? -3 : std::max(std::log(recall), -3.0);
        }
        double k = -0.07;
        FixedPointRegression(U, Y, W, 0, CategoryCount, k);
        return -k;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute forgetting curve decay"), &e);
        return 0.07;
    }
}

// ---- The O-Factor matrix ----

void ApproximateFirstInterval(const QByteArray &record, double &slope, double &intercept)
{
    // The fallback starts at e^2.5 = 12.2 without lapses and shrinks by a factor of 0.84 with each
    // lapse.
    slope = -0.18;
    intercept = 2.5;
    try {
        const TOptimizationRecord r(record);
        TPoints X{}, Y{}, W{};
        for (int i = 1; i <= CategoryCount; ++i) {
            X[i] = i - 1;
            Y[i] = CheckedLn(r.Cell(TOM::RFM, i, 1) / 1000.0);
            // The added 1 lets rows without cases take part with their stored R-Factor. A single
            // R-Factor of 0 in column 1 makes the logarithm above throw and leaves the fallback
            // for the whole curve.
            W[i] = r.Cell(TOM::Cases, i, 1) + 1;
        }
        LinearRegressionXY(X, Y, W, CategoryCount, intercept, slope);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get first interval approximation"), &e);
    }
}

void ApproximateFirstIntervalVector(QByteArray &record)
{
    try {
        double slope, intercept;
        ApproximateFirstInterval(record, slope, intercept);
        TOptimizationRecord r(record);
        for (int i = 1; i <= CategoryCount; ++i) {
            const double f = std::clamp(SafeExp(slope * (i - 1) + intercept), 1.0, 20.0);
            r.SetCell(TOM::OFM, i, 1, StoredWord(1000 * f));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot approximate first interval vector"), &e);
    }
}

// Fits the D-Factor D of one row in R-Factor - 1.2 = (A-Factor - 1.2) (column - 1)^-D, a straight
// line of slope -D in logarithms. The A-Factor of the category must exceed 1.2; otherwise
// CheckedLn throws and the stored D-Factor stays.
void ComputeDFactor(QByteArray &record, int category)
{
    try {
        TOptimizationRecord r(record);
        constexpr int Points = CategoryCount - 2; // columns 3..20
        std::array<double, Points + 1> LT{}, LY{}, W{};
        bool anyWeight = false;
        for (int j = 3; j <= CategoryCount; ++j) {
            const int i = j - 2;
            const double y = r.Cell(TOM::RFM, category, j) / 1000.0;
            W[i] = r.Cell(TOM::Cases, category, j);
            anyWeight = anyWeight || W[i] > 0;
            // Values up to 1.21 skip the logarithm, which fails at 1.2 and below; ln 0.01 = -4.6
            // would end at the floor of -4 anyway.
            LY[i] = std::clamp(y <= 1.21 ? -10000.0 : std::log(y - 1.2), -4.0, 4.0);
            LT[i] = std::log(j - 1.0);
        }
        // With all weights 0 the regression would have nothing to go by, so the last column counts
        // once with its stored R-Factor. The case count stored below then becomes 1.
        if (!anyWeight)
            W[Points] = 1;
        // The curve is pinned to the A-Factor at column 2.
        const double y0 = CheckedLn(itemAFactor(category) - 1.2);
        double s = -r.DFM(category) / 10000.0;
        FixedPointRegression(LT, LY, W, y0, Points, s);
        r.SetDFM(category, StoredWord(std::clamp(-10000 * s, 0.0, 30000.0)));
        double cases = 0;
        for (int i = 1; i <= Points; ++i)
            cases += double(Round(W[i]));
        // Eighteen columns of up to 60,000 cases can add up to over a million, so the sum is
        // limited before it goes into 16 bits. FitOFMatrixAB uses it as the weight of this row.
        r.SetDFCases(category, uint16_t(std::min(cases, double(MaxCases))));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute D-Factor"), &e);
    }
}

void ComputeDFactors(QByteArray &record)
{
    // Row 1 has no D-Factor: ComputeOFMatrix fills it with a constant 1.2.
    for (int k = 2; k <= CategoryCount; ++k)
        ComputeDFactor(record, k);
}

// Limits the slope by turning the line about A-Factor 3.6, where its value is kept. A = 0.8 and B
// = -1 give 1.88 there; they become A = 0.5 and B = 0.08, again 1.88.
void PivotOFMatrixAB(double &A, double &B)
{
    if (A < -0.5 || A > 0.5) {
        const double m = A * 3.6 + B;
        A = std::clamp(A, -0.5, 0.5);
        B = m - A * 3.6;
    }
}

void FitOFMatrixAB(const QByteArray &record, double &A, double &B)
{
    A = 0.004;
    B = 0.98;
    try {
        const TOptimizationRecord r(record);
        TNumbers X{}, Y{}, W{};
        // A fixed point stands in for category 1, whose D-Factor is not computed. Its weight of 1
        // counts only while the other rows have few cases.
        X[1] = 1.2;
        Y[1] = 1.0;
        W[1] = 1;
        for (int k = 2; k <= CategoryCount; ++k) {
            X[k] = itemAFactor(k);
            Y[k] = r.DFM(k) / 10000.0;
            W[k] = r.DFCases(k);
        }
        WeightedLinearRegression(X, Y, W, CategoryCount, B, A);
        PivotOFMatrixAB(A, B);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute A and B parameters of the OF-Matrix"), &e);
    }
}

double ClampLinear03(double A, double B, double aFactor)
{
    // A negative D-Factor would make O-Factors grow from column to column; 0 keeps the row
    // constant.
    return std::clamp(A * aFactor + B, 0.0, 3.0);
}

void ComputeOFMatrix(QByteArray &record, double A, double B)
{
    try {
        TOptimizationRecord r(record);
        for (int c = 2; c <= CategoryCount; ++c)
            r.SetCell(TOM::OFM, 1, c, 1200);
        for (int j = 2; j <= CategoryCount; ++j) {
            const double a = itemAFactor(j);
            const double d = ClampLinear03(A, B, a);
            // In column 2 the power is 1, so the O-Factor is the A-Factor itself whatever the
            // D-Factor. For A-Factor 3.6 and D-Factor 1, columns 2, 3 and 4 get 3.6, 2.4 and 2.0,
            // falling towards 1.2. Column 1 is left to ApproximateFirstIntervalVector.
            for (int c = 2; c <= CategoryCount; ++c)
                r.SetCell(TOM::OFM, j, c, StoredWord(1000 * ((a - 1.2) * std::pow(c - 1.0, -d) + 1.2)));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute new value of OF-Matrix"), &e);
    }
}

void RecomputeOFMatrix(QByteArray &record)
{
    try {
        ApproximateFirstIntervalVector(record);
        // The D-Factors must be stored before FitOFMatrixAB reads them, and A and B must exist
        // before the matrix is filled. A step that fails reports it and returns, so the later ones
        // still run, on fallback or earlier values.
        ComputeDFactors(record);
        double A, B;
        FitOFMatrixAB(record, A, B);
        ComputeOFMatrix(record, A, B);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error recomputing the OF-Matrix"), &e);
    }
}
