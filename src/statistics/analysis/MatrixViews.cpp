/*
 * Fills a TGraph4D with values from the memory model or from the older algorithm's optimisation
 * record, and returns the captions to show with it. BuildGraphView serves the graph kinds and
 * BuildMatrixView the matrix kinds. Both look up a row of constants, set labels, counts and the
 * overlay flag, and call AllocateArray before a cell is written. SetCell stores a value together
 * with its case count, and a fitted surface goes to ApproxArr when PaintApprox is on. Categories
 * run from 1 and the graph's arrays from 0, hence the subtractions of 1.
 */
#include "statistics/analysis/MatrixViews.h"

#include "core/numeric/Regression.h"
#include "core/text/NumberDateFormat.h"
#include "memory/analysis/Approximation.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OptimizationRecord.h"
#include "statistics/graphs/Graph4D.h"

#include <array>
#include <cmath>

namespace {

// Indexed by graph kind. BuildMatrixView uses the gkMatrices entry for its views and adds a name
// from MatrixCaptions.
const QString GraphCaptions[] = {
    QStringLiteral("Matrices"), QStringLiteral("Stabilization"), QStringLiteral("SInc Approx"),
    QStringLiteral("Recall"),   QStringLiteral("Recall Approx"), QStringLiteral("First Interval"),
    QStringLiteral("PLS Approx"), QStringLiteral("Sleep"),       QStringLiteral("Forgetting"),
    QStringLiteral("RF Matrix"),
};
// Indexed by matrix kind, in the same order as MatrixRows. It also names kinds that
// BuildMatrixView declines.
const QString MatrixCaptions[] = {
    QStringLiteral("S90"),    QStringLiteral("SIncMin"), QStringLiteral("SIncMax"), QStringLiteral("Gain"),
    QStringLiteral("Decay"),  QStringLiteral("OS"),      QStringLiteral("Recall"),  QStringLiteral("R90"),
    QStringLiteral("Metric"), QStringLiteral("Cases"),   QStringLiteral("RF"),      QStringLiteral("OF"),
    QStringLiteral("Intervals"), QStringLiteral("RF Cases"),
};

// These three turn a category of 1 to 20 into the value it stands for.
double D(int p) { return DifficultyOfCategory(uint8_t(p)); }
double S(int q) { return StabilityOfCategory(uint8_t(q)); }
double R(int r) { return RetrievabilityOfCategory(uint8_t(r)); }

// Takes indices from 0, with z before x as in the arrays; swapping them would transpose the
// surface without an error, since the planes are square.
void SetCell(TGraph4D &g, int slice, int z, int x, double value, int cases)
{
    g.Arr[size_t(slice)][size_t(z)][size_t(x)] = value;
    g.ArrCases[size_t(slice)][size_t(z)][size_t(x)] = cases;
}

// The fixed settings of one graph kind. Slices, Xs and Zs must cover the loops of the matching
// fill function, such as 1 x 24 x 24 for the sleep graph. Overlay becomes PaintApprox, which makes
// the fill function compute the fitted surface as well where it has one.
struct TKindRow {
    const char *Title;
    double Alpha, Beta;
    int TheDiff, MinCases;
    const char *X, *Z, *Value;
    int Slices, Xs, Zs;
    bool Overlay;
};
// The position of a row is its graph kind. Row 0 is empty because the matrices take their settings
// from MatrixRows.
const TKindRow Kinds[10] = {
    {},
    {"Stability increase function", 0.43, 0.33, 1, 0, "Retrievability [%]", "Stability [days]",
     "Stability increase (quotient)", 20, 20, 20, false},
    {"Approximation of stability increase", 0.43, 0.33, 10, 0, "Retrievability", "Stability", "SInc (fraction)", 20,
     20, 20, true},
    {"Recall", 0.59, 0.52, 6, 5, "Retrievability", "Stability", "Recall", 20, 20, 20, false},
    {"Approximation of recall", 0.59, 0.52, 6, 1, "Retrievability", "Stability", "Recall [%]", 20, 20, 20, true},
    {"Post lapse stability", 0.59, 0.52, 1, 1, "Retrievability", "Lapses", "Interval [days]", 1, 20, 20, false},
    {"Post lapse stability approximation", 0.59, 0.52, 1, 1, "Retrievability", "Lapses", "Interval [days]", 1, 20,
     20, true},
    {"Recall vs. Alertness (C x H)", 0.59, 0.52, 1, 1, "Homeostatic", "Circadian", "Recall [%]", 1, 24, 24, false},
    {"Forgetting curves", 0.59, 0.52, 19, 1, "Time (UF=[1..20])", "Repetition [1..20]", "Retention", 20, 20, 20,
     false},
    {"RF Matrix", 0.59, 0.52, 1, 0, "A-Factor [1..20]", "Repetition [1..20]", "R-Factor", 1, 20, 20, false},
};

struct TMatrixRow {
    const char *Title, *Value;
    int MinCases;
};
// The position of a row is its matrix kind. An empty row has a null Title, which BuildMatrixView
// takes as a kind without a graph.
const TMatrixRow MatrixRows[14] = {
    {"Stabilization at retrievability of 90%", "Stabilization at R=0.9", 0},
    {"Minimum stabilization", "Minimum stabilization (SIncMin)", 30},
    {"Maximum stabilization", "Maximum stabilization (SIncMax)", 30},
    {"Spacing effect as Stabilization Gain", "Gain", 30},
    {"Stabilization decay", "Stabilization at R=0.9", 0},
    {"Optimum stabilization", "Stabilization", 0},
    {"Recall for retrievability of 90%", "Recall at R=0.9", 45},
    {},
    {"Recall Metric", "B-W Metric", 45},
    {},
    {},
    {"O-Factor matrix", "O-Factor", 45},
    {},
    {},
};

} // namespace

// Slices go by difficulty, z by stability and x by retrievability. With average the smoothed value
// replaces the matrix entry, but the case count still comes from the matrix.
void FillUpSIncArray(TGraph4D &g, bool average)
{
    // The kind is kept in the shared Approximation object, so it stays in force after this
    // function returns.
    Approximation().ApproximationKind = akStabilityIncrease;
    const TMemoryModel &model = MemoryModel();
    const TApproximationParameters &a = Approximation().ApproximationParameters;
    for (int p = 1; p <= 20; ++p)
        for (int q = 1; q <= 20; ++q)
            for (int r = 1; r <= 20; ++r) {
                const double value =
                    average ? SmoothedSInc(D(p), S(q), R(r)) : model.SIncMatrix[size_t(MatrixIndex(p, q, r))];
                SetCell(g, p - 1, q - 1, r - 1, value, model.SIncCases[size_t(MatrixIndex(p, q, r))]);
                if (g.PaintApprox)
                    g.ApproxArr[size_t(p - 1)][size_t(q - 1)][size_t(r - 1)] =
                        SIncApproximationValue(a.A, a.B, a.C, a.D, D(p), S(q), R(r));
            }
    for (int i = 1; i <= 20; ++i) {
        g.XValStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), 100 * R(i)) + u'%';
        g.ZVAlStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), S(i));
    }
}

// Same axes as FillUpSIncArray, but here q counts retrievability and r stability, so the index
// order in the calls below differs from the loop order.
void FillUpRecallArray(TGraph4D &g)
{
    // Set before the loops because ApproximationValue is not told the kind through its arguments.
    Approximation().ApproximationKind = akRecall;
    const TMemoryModel &model = MemoryModel();
    const TApproximationParameters &a = Approximation().ApproximationParameters;
    for (int p = 1; p <= 20; ++p)
        for (int q = 1; q <= 20; ++q)
            for (int r = 1; r <= 20; ++r) {
                // The fitted recall is a fraction; the factor of 100 puts it on the same percent
                // scale as the measured values.
                if (g.PaintApprox)
                    g.ApproxArr[size_t(p - 1)][size_t(r - 1)][size_t(q - 1)] =
                        100 * ApproximationValue(a.A, a.B, a.C, a.D, D(p), 0, S(r), R(q));
                const int n = model.RecallCases[size_t(MatrixIndex(p, r, q))];
                // The matrix holds totals, not means: a total of 45 over 50 cases gives 90.
                // Without cases the value is 0, which avoids a division by zero, and the count of
                // 0 tells it from a measured 0.
                const double value = n > 0 ? 100.0 * model.RecallMatrix[size_t(MatrixIndex(p, r, q))] / n : 0;
                SetCell(g, p - 1, r - 1, q - 1, value, n);
            }
    for (int i = 1; i <= 20; ++i) {
        g.XValStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), 100 * R(i)) + u'%';
        g.ZVAlStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), S(i));
    }
}

// One slice, with lapses along z and retrievability along x.
void FillUpPostLapseIntervalArray(TGraph4D &g)
{
    const TMemoryModel &model = MemoryModel();
    const TApproximationParameters &a = Approximation().ApproximationParameters;
    for (int p = 1; p <= 20; ++p)
        for (int q = 1; q <= 20; ++q) {
            // Difficulty is held at 0.5 and stability at 1, so the fitted surface varies with
            // lapses and retrievability alone.
            if (g.PaintApprox)
                g.ApproxArr[0][size_t(q - 1)][size_t(p - 1)] = ApproximationValue(a.A, a.B, a.C, a.D, 0.5, q, 1, R(p));
            int cases = 0;
            // The cell's count is the sum over its time slots; slot 0 is left out.
            for (int t = 1; t < CurveSlots; ++t)
                cases += model.PostLapseCases[size_t(PostLapseIndex(p, q, t))];
            SetCell(g, 0, q - 1, p - 1, model.GetPostLapseDecay(p, q), cases);
        }
    for (int i = 1; i <= 20; ++i) {
        g.XValStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0.00"), R(i));
        g.ZVAlStr[size_t(i - 1)] = QString::number(i);
    }
}

// One slice of 24 x 24, with p along z and q along x.
void FillUpSleepRecall(TGraph4D &g)
{
    const TMemoryModel &model = MemoryModel();
    for (int p = 1; p <= 24; ++p)
        for (int q = 1; q <= 24; ++q) {
            const int n = model.SleepRecallCases[size_t(SleepIndex(p, q))];
            // Cells without cases get 0.666 as a filler; their count of 0 marks them as not
            // measured.
            SetCell(g, 0, p - 1, q - 1, n > 0 ? model.SleepRecall[size_t(SleepIndex(p, q))] : 0.666, n);
        }
    for (int i = 1; i <= 24; ++i) {
        // The category values are fractions of a day, so 24 turns them into hours.
        g.XValStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), 24 * SleepHoursOfCategory(uint8_t(i)));
        g.ZVAlStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), 24 * AwakeHoursOfCategory(uint8_t(i)));
    }
}

void FillUpFCArray(TGraph4D &g, const QByteArray &record)
{
    // Slices by A-Factor category, Z by repetition, X by time, as the titles
    // say.
    const TOptimizationRecord rec(record);
    for (int a = 1; a <= 20; ++a)
        for (int b = 1; b <= 20; ++b)
            for (int c = 1; c <= 20; ++c) {
                // For the first repetition all A-Factor categories share the fitted curve of
                // category 1; later repetitions use their own.
                const double decay = CellForgettingCurveDecay(record, c == 1 ? 1 : a, c);
                // The fitted curve is exponential in the time category: a decay of 0.02 at b = 5
                // gives 100 * exp(-0.1), about 90.5.
                double retention = 100 * std::exp(-decay * b);
                const int cases = rec.RetCases(a, c, b);
                // With more than 200 cases the measured share replaces the fitted value, so 225 of
                // 250 gives 90; at exactly 200 the fitted value stays. The measured share is read
                // from the cell's own A-Factor category, also for the first repetition.
                if (cases > 200)
                    retention = 100.0 * rec.Ret(a, c, b) / cases;
                SetCell(g, a - 1, c - 1, b - 1, retention, cases);
            }
}

// A-Factor categories run along x and repetitions along z. The record keeps R-Factors in
// thousandths, so 1200 becomes 1.2.
void FillUpRFArray(TGraph4D &g, const QByteArray &record)
{
    const TOptimizationRecord rec(record);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j)
            SetCell(g, 0, j - 1, i - 1, rec.Cell(TOptimizationMatrix::RFM, i, j) / 1000.0,
                    rec.Cell(TOptimizationMatrix::Cases, i, j));
}

// kind must be the index of a row of Kinds. The average flag matters to the two stability increase
// kinds, and the record to the forgetting curves and the RF matrix; the other kinds use neither.
TMatrixView BuildGraphView(TGraph4D &g, int kind, bool average, const QByteArray &record)
{
    const TKindRow &k = Kinds[kind];
    g.XLabel = QString::fromLatin1(k.X);
    g.ZLabel = QString::fromLatin1(k.Z);
    g.YLabel = QString::fromLatin1(k.Value);
    g.alpha = k.Alpha;
    g.beta = k.Beta;
    g.gamma = 0;
    g.TheDiff = k.TheDiff;
    g.MinCases = k.MinCases;
    g.CountD = k.Slices;
    g.CountX = k.Xs;
    g.CountZ = k.Zs;
    g.PaintApprox = k.Overlay;
    // Comes after the counts and the overlay flag and before the fill functions, which write
    // straight into the arrays.
    g.AllocateArray();
    switch (kind) {
    case gkStabilization:
    case gkSIncApprox: FillUpSIncArray(g, average); break;
    case gkRecall:
    case gkRecallApprox: FillUpRecallArray(g); break;
    case gkFirstInterval:
    case gkPLSApprox: FillUpPostLapseIntervalArray(g); break;
    case gkSleep: FillUpSleepRecall(g); break;
    case gkForgetting: FillUpFCArray(g, record); break;
    case gkRFMatrix: FillUpRFArray(g, record); break;
    default: break;
    }
    return {QString::fromLatin1(k.Title), k.Alpha, k.Beta, GraphCaptions[kind], QString()};
}

std::optional<TMatrixView> BuildMatrixView(TGraph4D &g, int matrixKind, const QByteArray &record)
{
    // Returns before the graph is touched, so a kind without a graph leaves g as it was. The range
    // test must come first because it guards the index into MatrixRows.
    if (matrixKind < 0 || matrixKind > mkRFCases || !MatrixRows[matrixKind].Title)
        return std::nullopt;
    const TMatrixRow &m = MatrixRows[matrixKind];
    const bool of = matrixKind == mkOF;
    g.XLabel = of ? QStringLiteral("Difficulty [A-Factor]") : QStringLiteral("Difficulty");
    g.ZLabel = of ? QStringLiteral("Stability [Rep categ]") : QStringLiteral("Stability [days]");
    g.YLabel = QString::fromLatin1(m.Value);
    g.alpha = 0.43;
    g.beta = 0.33;
    g.gamma = 0;
    g.MinCases = m.MinCases;
    g.CountD = 20;
    g.CountX = 20;
    g.CountZ = 20;
    g.PaintApprox = false;
    g.AllocateArray();
    // The O-Factor matrix goes by A-Factor and repetition category, so difficulty and stability
    // values would be wrong captions for it.
    if (!of)
        for (int i = 1; i <= 20; ++i) {
            g.XValStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0.##"), D(i));
            g.ZVAlStr[size_t(i - 1)] = FormatFloat(QStringLiteral("0"), S(i));
        }
    // The power law over stability of each difficulty: exponent, factor,
    // cases; for OS smoothed over difficulty by two weighted regressions.
    std::array<double, 21> E{}, F{};
    if (matrixKind == mkDecay || matrixKind == mkOS) {
        TNumbers X{}, Fs{}, Es{}, W{};
        for (int p = 1; p <= 20; ++p) {
            int n = 0;
            double lnFactor = 0;
            // Returns the exponent and sets the factor; the number of cases in n becomes the
            // weight of this difficulty in the regressions below.
            E[size_t(p)] = RecallAtR90(D(p), n, lnFactor, F[size_t(p)]);
            X[size_t(p)] = p;
            Es[size_t(p)] = E[size_t(p)];
            Fs[size_t(p)] = F[size_t(p)];
            W[size_t(p)] = n;
        }
        if (matrixKind == mkOS) {
            double fIntercept = 0, fSlope = 0, eIntercept = 0, eSlope = 0;
            // Factor and exponent are each replaced by a straight line over the difficulty
            // category, so difficulties with few cases pull little and take their value from the
            // rest. A slope of -0.1 and an intercept of 4 give a factor of 3 at category 10.
            WeightedLinearRegression(X, Fs, W, 20, fIntercept, fSlope);
            WeightedLinearRegression(X, Es, W, 20, eIntercept, eSlope);
            for (int p = 1; p <= 20; ++p) {
                F[size_t(p)] = fSlope * p + fIntercept;
                E[size_t(p)] = eSlope * p + eIntercept;
            }
        }
    }
    // Built for the O-Factor matrix alone; the other kinds do not read the record.
    std::optional<TOptimizationRecord> rec;
    if (of)
        rec.emplace(record);
    for (int p = 1; p <= 20; ++p)
        for (int q = 1; q <= 20; ++q) {
            double value = 0;
            int cases = 0;
            if (of) {
                // Row 1 of the O-Factor matrix holds first intervals in days, as the interval
                // table reads it, and not factors, so that row stays at 0 with no cases.
                if (q >= 2) {
                    // The A-Factor order is reversed so that difficulty grows along x: p = 1 reads
                    // category 20 and p = 20 reads category 1.
                    value = rec->Cell(TOptimizationMatrix::OFM, 21 - p, q) / 1000.0;
                    cases = rec->Cell(TOptimizationMatrix::Cases, 21 - p, q);
                }
            } else if (matrixKind == mkRecall || matrixKind == mkMetric) {
                double deviation = 0, r90 = 0, slope = 0;
                const double recall = RecallAtR90Matrix(D(p), S(q), cases, deviation, r90, slope);
                value = matrixKind == mkRecall ? recall : deviation;
            } else {
                double slope = 0, intercept = 0, gap = 0;
                // One fit serves S90, both extremes and the gain, and it also sets the case count
                // stored for Decay and OS.
                const double s90 = RecallAtR90Fit(slope, intercept, gap, D(p), S(q), cases);
                switch (matrixKind) {
                case mkS90: value = s90; break;
                // The fit is a line through logarithms, so its ends are exp(intercept) and
                // exp(slope + intercept), and the slope is the logarithm of their ratio. An
                // intercept of 0.2 and a slope of 1.5 give a minimum of about 1.22, a maximum of
                // about 5.47 and a gain of 1.5.
                case mkSIncMin: value = std::exp(intercept); break;
                case mkSIncMax: value = std::exp(slope + intercept); break;
                case mkGain: value = slope; break;
                // Reached by Decay and OS, the kinds for which E and F were filled above. The
                // power law applies to the part above 1: a factor of 5 and an exponent of -0.5 at
                // a stability of 4 give 1 + 4 * 0.5 = 3.
                default: value = 1 + (F[size_t(p)] - 1) * std::pow(S(q), E[size_t(p)]); break;
                }
            }
            SetCell(g, 0, q - 1, p - 1, value, cases);
        }
    return TMatrixView{QString::fromLatin1(m.Title), 0.43, 0.33, GraphCaptions[gkMatrices],
                       MatrixCaptions[matrixKind]};
}
