/*
 * Condenses the three-dimensional memory matrices into a few fitted numbers. The row fits take the
 * 20 retrievability categories of a fixed difficulty and stability and weight each cell by its
 * case count, so an empty cell enters with weight 0. The exponential fit of one row also feeds the
 * power law over stability, which calls it once per stability category and weights each result by
 * that row's cases. Categories are 1-based and become array positions through MatrixIndex; the
 * model itself is only read.
 */
#include "memory/analysis/MatrixFits.h"

#include "core/Messages.h"
#include "core/numeric/Regression.h"
#include "core/text/NumberDateFormat.h"
#include "memory/model/MemoryCategories.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/analysis/AnalysisFiles.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

// Adds to cases without resetting it, so the caller has to pass 0: the choice between the fitted
// result and the default for an empty row depends on it.
double RecallAtR90Fit(double &slope, double &intercept, double &meanGap, double D, double S, int &cases)
{
    try {
        const TMemoryModel &model = MemoryModel();
        const int d = DifficultyCategory(D), s = StabilityCategory(S);
        TNumbers X{}, Y{}, W{};
        double gap = 0;
        for (int i = 1; i <= 20; ++i) {
            const int r = 21 - i;
            double R = RetrievabilityOfCategory(uint8_t(r));
            if (R < 0.01)
                R = RetrievabilityOfCategory(uint8_t(r + 1)) / 2;
            X[size_t(i)] = 1 - R;
            const int cell = MatrixIndex(d, s, r);
            const double w = model.SIncCases[size_t(cell)];
            W[size_t(i)] = w;
            cases += int(Round(w));
            // Stands in for an empty cell, whose weight is 0, so that the logarithm below still
            // gets a positive number.
            double M = 1.01;
            if (w != 0) {
                M = model.SIncMatrix[size_t(cell)];
                gap += (R - M) * w;
            }
            // An increase of 0.2 or less is fitted as 0.2, since zero has no logarithm.
            Y[size_t(i)] = M <= 0.2 ? std::log(0.2) : std::log(M);
        }
        WeightedLinearRegression(X, Y, W, 20, intercept, slope);
        intercept = std::clamp(intercept, std::log(0.3), std::log(10.0));
        if (slope < 0.1)
            slope = 0.1;
        // At R = 0 the curve reaches e^(slope + intercept), held here to 31. Even with the
        // intercept at its upper bound ln 10 the slope becomes ln 3.1 = 1.13, so the cap does not
        // undercut the minimum of 0.1.
        if (std::exp(slope + intercept) > 31)
            slope = std::log(31.0) - intercept;
        double result;
        if (cases > 0) {
            // 0.1 is 1 - R at R = 90%. A slope of 2 and an intercept of ln 3 give 3 e^0.2 = 3.66.
            result = std::exp(0.1 * slope + intercept);
            meanGap = gap / cases / 100;
        } else {
            result = 10 * std::exp(-1.98);
            meanGap = 0;
        }
        meanGap = std::clamp(meanGap, -1.0, 1.0);
        return std::clamp(result, 0.6, 31.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing recall at R=90%"), &e);
        return 10 * std::exp(-1.98);
    }
}

// Fits ln(y - 1) against ln S, one point per stability category. With a = ln 2 and b = -0.3 the
// increase at S = 100 is 1 + 2 * 100^-0.3 = 1.50.
double RecallAtR90(double D, int &cases, double &a, double &valueAtS1)
{
    TNumbers X{}, L{}, W{}, Y{};
    cases = 0;
    for (int c = 1; c <= 20; ++c) {
        const double Sc = StabilityOfCategory(uint8_t(c));
        X[size_t(c)] = std::log(Sc);
        double slope = 0, intercept = 0, gap = 0;
        int n = 0;
        const double v = RecallAtR90Fit(slope, intercept, gap, D, Sc, n);
        W[size_t(c)] = n;
        cases += n;
        double y = n > 0 ? v : 1.1;
        // ln(y - 1) needs y above 1; the floor of 1.01 gives ln 0.01 = -4.61.
        if (y < 1.01)
            y = 1.01;
        Y[size_t(c)] = y;
        L[size_t(c)] = std::log(y - 1);
    }
    if (cases == 0) {
        a = std::log(2.0);
        valueAtS1 = 3;
        return -0.29;
    }
    double b = -0.3;
    WeightedLinearRegression(X, L, W, 20, a, b);
    // A flat or rising line is replaced: a is set from the weighted average increase and only the
    // slope is fitted again. That slope can still exceed -0.03, hence the limit after this block.
    if (b > -0.03) {
        b = -0.03;
        const double m = std::max(1.01, WeightedAverage(Y, W, 20));
        a = std::log(m - 1);
        // ln(y - 1) = a + b ln S through the fixed intercept.
        b = FixedInterceptSlope(X, L, W, a, 20);
    }
    b = std::min({b, -0.03, 20.0});
    valueAtS1 = 1 + std::exp(a);
    return b;
}

double RecallAtR90Matrix(double D, double S, int &cases, double &deviation, double &rAt90, double &slope)
{
    const TMemoryModel &model = MemoryModel();
    const int d = DifficultyCategory(D), s = StabilityCategory(S);
    TNumbers X{}, Y{}, W{};
    double squares = 0;
    cases = 0;
    for (int i = 1; i <= 20; ++i) {
        const int r = 21 - i;
        const double Rp = 100 * RetrievabilityOfCategory(uint8_t(r));
        X[size_t(i)] = 100 - Rp;
        const int cell = MatrixIndex(d, s, r);
        const double w = model.RecallCases[size_t(cell)];
        W[size_t(i)] = w;
        cases += int(Round(w));
        double Mp = 0;
        if (w != 0) {
            // RecallMatrix holds a sum over the cases: 45 over 50 cases gives 90%.
            Mp = 100.0 * model.RecallMatrix[size_t(cell)] / w;
            squares += ((Rp - Mp) / 100) * ((Rp - Mp) / 100) * w;
        }
        Y[size_t(i)] = 100 - Mp;
    }
    // X and Y are both distances from 100%, so an intercept of 0 forces the line through full
    // recall at R = 100%. A slope of 1.2 gives a recall of 88% at R = 90%, and 90% recall at R =
    // 100 - 10 / 1.2 = 91.67%.
    slope = std::clamp(FixedInterceptSlope(X, Y, W, 0, 20), -50.0, 50.0);
    deviation = cases > 0 ? std::clamp(std::sqrt(squares / cases), -1.0, 1.0) : 0;
    const double result = std::clamp(100 - 10 * slope, 0.0, 100.0);
    // A result below 100 implies a positive slope, so the division never meets zero.
    rAt90 = result < 100 ? 100 - 10 / slope : 0;
    return result;
}

double SmoothedSInc(double D, double S, double R)
{
    const TMemoryModel &model = MemoryModel();
    const int d = DifficultyCategory(D), s = StabilityCategory(S), r = RetrievabilityCategory(R);
    const double T = TheoreticalSInc(D, S, R);
    const int cell = MatrixIndex(d, s, r);
    const double M = model.SIncMatrix[size_t(cell)];
    const double n = model.SIncCases[size_t(cell)];
    double N = 0, Q = 0;
    for (int i = d - 1; i <= d + 1; ++i)
        for (int j = s - 1; j <= s + 1; ++j)
            for (int k = r - 1; k <= r + 1; ++k) {
                if (i < 1 || j < 1 || k < 1 || i > 20 || j > 20 || k > 20)
                    continue;
                const int c = MatrixIndex(i, j, k);
                N += model.SIncCases[size_t(c)];
                Q += model.SIncCases[size_t(c)] * model.SIncMatrix[size_t(c)];
            }
    // The weights grow with the evidence: 500 cases in the cell give w = 0.5, 1000 in the
    // neighbourhood, the cell included, give v = 0.5. Theory, cell and neighbourhood then count 1
    // : 5 : 1.5. Without cases both are 0 and the theoretical value is returned.
    const double w = n / (n + 500), v = N / (N + 1000);
    return (T + 10 * w * M + 3 * v * (M + Q) / (N + 1)) / (1 + 10 * w + 3 * v);
}

void SaveRecallMatrix()
{
    try {
        const TMemoryModel &model = MemoryModel();
        TAnalysisReport report(AnalysisReportsFolder() + QStringLiteral("/RecallData.csv"));
        QString axis = QStringLiteral("R/S,");
        for (int c = 1; c <= 20; ++c)
            axis += FormatFloat(QStringLiteral("0"), StabilityOfCategory(uint8_t(c))) + u',';
        const struct {
            const char *title;
            int part;
        } blocks[] = {{"A in Recall=A*R+B", 0}, {"B in Recall=A*R+B", 1}, {"Repetition cases in Recall=A*R+B", 2}};
        // Each block is a full 20 x 20 table with its own title and axis, so every row's line is
        // fitted three times, once per block.
        for (const auto &block : blocks) {
            report.Line(QString::fromLatin1(block.title));
            report.Line(axis);
            for (int d = 1; d <= 20; ++d) {
                QString line = FormatFloat(QStringLiteral("0.000"), DifficultyOfCategory(uint8_t(d))) + u',';
                for (int s = 1; s <= 20; ++s) {
                    TRecallLine fit;
                    model.FitRecallLine(d, s, fit);
                    if (block.part == 0)
                        line += FormatFloat(QStringLiteral("0.000"), fit.Slope) + u',';
                    else if (block.part == 1)
                        line += FormatFloat(QStringLiteral("0.000"), fit.Intercept) + u',';
                    else
                        line += QString::number(fit.Cases) + u',';
                }
                report.Line(line);
            }
            report.Line(QString());
        }
        report.CloseAndOpen();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the recall matrix"), &e);
    }
}
