/*
 * Turns the memory model's stability increases and their fits into two graphs and one CSV text.
 * The fits arrive through function arguments that default to SIncFitOf and SIncDecayOf, so the
 * drawing and export code runs on whatever fits it is given. Both graph functions fill points
 * 1..20 of the caller's TGraph, measured values first and approximation curves after, and leave
 * the painting to the caller. The export builds its whole text in memory before the file is
 * written and opened.
 */
#include "statistics/analysis/StabilizationCurves.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/numeric/Numeric.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/model/MemoryMatrices.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "statistics/graphs/Graph.h"

#include <algorithm>
#include <cmath>

namespace {

QString Fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

const QString CrLf = QStringLiteral("\r\n");

} // namespace

// The call returns SInc at 90% and fills slope, intercept and case count through its arguments.
// gap is passed because the call takes it, and its value is dropped here.
TSIncFitCell SIncFitOf(double D, double S)
{
    TSIncFitCell c;
    double gap = 0;
    c.SInc90 = RecallAtR90Fit(c.Slope, c.Intercept, gap, D, S, c.Cases);
    return c;
}

TSIncDecayFit SIncDecayOf(double D)
{
    TSIncDecayFit f;
    f.Decay = RecallAtR90(D, f.Cases, f.LnFactor, f.SIncMax);
    return f;
}

void ShowStabilizationCurve(TGraph &g, TPaintBox *paintBox, int s, int d, const TSIncFitSource &fit)
{
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("Retrievability [%]");
    g.YLabel = QStringLiteral("Stabilization");
    g.Count = 20;
    g.XMin = 0;
    g.XMax = 100;
    g.XCalibrations = 21;
    g.YMin = 0;
    g.YMax = 15;
    g.YCalibrations = 11;
    g.XDec = 0;
    g.YDec = 0;
    const TMemoryModel &model = MemoryModel();
    for (int i = 1; i <= 20; ++i) {
        // Categories run backwards: point 1 shows retrievability category 20 and point 20 shows
        // category 1.
        const int r = 21 - i;
        g.X[size_t(i)] = 100 * RetrievabilityOfCategory(uint8_t(r));
        g.C[size_t(i)] = model.SIncCases[size_t(MatrixIndex(d, s, r))];
        // A cell without cases gets 1, an unchanged stability. Its C of 0 keeps PaintPoints from
        // drawing it and gives it no weight in the deviation.
        g.Y[size_t(i)] = g.C[size_t(i)] == 0 ? 1 : model.SIncMatrix[size_t(MatrixIndex(d, s, r))];
    }
    // Replaces the X computed for category 1. It has to come before the approximation loop, which
    // evaluates the curve at X[20].
    g.X[20] = 11;
    g.approx1 = true;
    g.approx2 = true;
    g.approx3 = false;
    g.Connect = true;
    const TSIncFitCell cell = fit(DifficultyOfCategory(uint8_t(d)), StabilityOfCategory(uint8_t(s)));
    const double A = cell.Slope, B = cell.Intercept, stab90 = cell.SInc90;
    const int cases = cell.Cases;
    for (int i = 1; i <= 20; ++i) {
        // With A = 2, B = 0.5 and X = 90 this is exp(0.1 * 2 + 0.5), about 2.01. The clamp keeps
        // extreme fits within 0.3..50.
        g.Apx1[size_t(i)] = std::clamp(SafeExp((1 - g.X[size_t(i)] / 100) * A + B), 0.3, 50.0);
        // The same increase weighted by the chance of recall: 2.01 at 90% becomes about 1.81.
        g.Apx2[size_t(i)] = g.Apx1[size_t(i)] * g.X[size_t(i)] / 100;
    }
    // At R = 0 the fit gives exp(A + B). The cap of 50 matches the curve's upper bound, so YMax,
    // which replaces the 15 set above, ends at 51 at most.
    const double sIncMax = std::min(std::exp(A + B), 50.0);
    g.YMax = double(Round(sIncMax + 1));
    const double sIncMin = std::exp(B);
    // The printed law is the fit rewritten: exp((1 - R) * A + B) equals exp(A + B) * exp(-A * R).
    // The two agree as long as the cap of 50 has not cut SIncMax.
    g.Descriptions = QStringLiteral("SIncMin=") + Fixed(sIncMin, 2) + QStringLiteral("   SIncMax=") + Fixed(sIncMax, 2) +
                     QStringLiteral("  Stab90=") + Fixed(stab90, 2) + QStringLiteral("  Gain=") + Fixed(A, 2) +
                     QStringLiteral("  SInc=") + Fixed(sIncMax, 2) + QStringLiteral("*exp(-") + Fixed(A, 2) +
                     QStringLiteral("*R)") + QStringLiteral("  Cases=") + QString::number(cases);
    g.XFormat = xfNumber;
}

void ShowSIncDecay(TGraph &g, TPaintBox *paintBox, int d, const TSIncFitSource &fit, const TSIncDecaySource &decayFit)
{
    g.PaintBox = paintBox;
    g.XLabel = QStringLiteral("Stability (S) [days]");
    g.YLabel = QStringLiteral("Stabilization (SInc)");
    g.Count = 20;
    g.XMin = 0;
    g.XMax = StabilityOfCategory(20);
    g.XCalibrations = 20;
    g.YMin = 0;
    g.YMax = 6;
    g.YCalibrations = 13;
    g.XDec = 0;
    g.YDec = 2;
    const double D = DifficultyOfCategory(uint8_t(d));
    for (int j = 1; j <= 20; ++j) {
        const double S = StabilityOfCategory(uint8_t(j));
        const TSIncFitCell cell = fit(D, S);
        g.X[size_t(j)] = S;
        // The point is clamped for drawing, but its case count is kept as it is, so a cell without
        // cases stays undrawn.
        g.Y[size_t(j)] = std::clamp(cell.SInc90, 0.2, 50.0);
        g.C[size_t(j)] = cell.Cases;
    }
    g.approx1 = true;
    g.approx2 = false;
    g.Connect = true;
    const TSIncDecayFit law = decayFit(D);
    const int total = law.Cases;
    const double decay = law.Decay, sIncMax = law.SIncMax;
    g.Descriptions = QStringLiteral("Cases=") + QString::number(total) + QStringLiteral("   ") +
                     QStringLiteral(" Decay=") + Fixed(decay, 3) + QStringLiteral("   ") + QStringLiteral(" SInc Max=") +
                     Fixed(sIncMax, 3) + QStringLiteral("   ") + QStringLiteral("  Yellow: SInc=(") +
                     FormatFloat(QStringLiteral("0.#"), sIncMax) + QStringLiteral("-1)*S^") +
                     FormatFloat(QStringLiteral("0.#"), decay) + QStringLiteral("+1") + QStringLiteral("   ");
    g.XFormat = xfNumber;
    // Reads the X values filled by the loop above. With SIncMax = 5, Decay = -0.5 and S = 4 the
    // curve gives 4 * 0.5 + 1 = 3.
    for (int j = 1; j <= 20; ++j)
        g.Apx1[size_t(j)] = std::clamp((sIncMax - 1) * std::pow(g.X[size_t(j)], decay) + 1, 0.1, 30.0);
}

// ---- stats/SInc90matrix.csv ----

void WriteSIncMatrixBlock(QString &out, int kind, const TSIncFitSource &source)
{
    // Cells go straight into out, so those finished before a failure stay in the text.
    try {
        out += QStringLiteral("Stab/Diff,");
        for (int d = 1; d <= 20; ++d)
            out += QStringLiteral("D=") + FormatFloat(QStringLiteral(" 0.##"), DifficultyOfCategory(uint8_t(d))) + u',';
        out += CrLf;
        for (int s = 1; s <= 20; ++s) {
            const double S = StabilityOfCategory(uint8_t(s));
            out += QStringLiteral("S=") + FormatFloat(QStringLiteral(" 0"), S) + u',';
            for (int d = 1; d <= 20; ++d) {
                // The source is asked again for each cell of each block: 400 calls a block, 2000
                // for the five blocks of the file.
                const TSIncFitCell c = source(DifficultyOfCategory(uint8_t(d)), S);
                QString text;
                if (c.Cases == 0)
                    text = QStringLiteral("-");
                else
                    switch (kind) {
                    case 0: text = FormatFloat(QStringLiteral("0.##"), c.SInc90); break;
                    case 1: text = FormatFloat(QStringLiteral("0.###"), c.Slope); break;
                    // Written without the cap of 50 that the curve page puts on SIncMax.
                    case 2: text = FormatFloat(QStringLiteral("0.##"), std::exp(c.Slope + c.Intercept)); break;
                    case 3: text = FormatFloat(QStringLiteral("0.##"), std::exp(c.Intercept)); break;
                    default: text = QString::number(c.Cases); break;
                    }
                out += text + u',';
            }
            out += CrLf;
        }
        out += CrLf;
    } catch (const std::exception &e) {
        // Reported and not thrown on, so SInc90MatrixText continues with its next block.
        ErrorMsgExc(QStringLiteral("Error exporting SInc data"), e);
        // The next title starts a line of its own.
        if (!out.endsWith(CrLf))
            out += CrLf;
    }
}

QString SInc90MatrixText(const TSIncFitSource &source, const TSIncDecaySource &decayFit)
{
    QString out;
    // The list order is the order in the file; the number beside each title picks the value in
    // WriteSIncMatrixBlock and need not ascend.
    const std::pair<const char *, int> blocks[] = {
        {"SInc at R=0.9 computed with Algorithm QV-17", 0},
        {"SIncMax in the Stabilization curve", 2},
        {"SIncMin in the Stabilization curve", 3},
        {"Spacing effect Gain in the Stabilization curve", 1},
        {"Repetition caseas", 4},
    };
    for (const auto &[title, kind] : blocks) {
        out += QString::fromLatin1(title) + CrLf;
        WriteSIncMatrixBlock(out, kind, source);
    }
    out += CrLf;
    // Four rows grow side by side, one column per difficulty, so decayFit is called once per
    // difficulty. The columns follow the order of the D= headings above.
    QString decay = QStringLiteral("Decay (A),"), lnMax = QStringLiteral("B (ln(SIncMax)),"),
            max = QStringLiteral("SInc Max (exp(B)),"), cases = QStringLiteral("Cases,");
    for (int d = 1; d <= 20; ++d) {
        const TSIncDecayFit law = decayFit(DifficultyOfCategory(uint8_t(d)));
        decay += Fixed(law.Decay, 3) + u',';
        lnMax += Fixed(law.LnFactor, 2) + u',';
        max += Fixed(law.SIncMax, 2) + u',';
        cases += QString::number(law.Cases) + u',';
    }
    for (const QString &line : {decay, lnMax, max, cases})
        out += line + CrLf;
    return out;
}

void ExportSInc90Matrix(const QString &collectionPath)
{
    const QString file = collectionPath + QStringLiteral("/stats/SInc90matrix.csv");
    // The file must be written before it is opened on the next line.
    RewriteFile(file, LearnerTextBytes(SInc90MatrixText()));
    ShellOpenWrittenFile(file);
}
