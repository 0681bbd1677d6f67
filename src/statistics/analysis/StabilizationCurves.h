#pragma once
// How the memory model's stability increase (SInc) depends on retrievability
// and on stability: the "Stabiliz." page (SInc of one cell against
// retrievability with its exponential fit), the "&S. decay" page (SInc at
// R = 90% against stability with its power law) and stats/SInc90matrix.csv.
#include <QString>
#include <functional>

class TGraph;
class TPaintBox;

// What the pages and the export read of the fit at R = 90% of a (difficulty,
// stability) cell: ln SInc = Slope (1 - R) + Intercept.
struct TSIncFitCell {
    double SInc90 = 0, Slope = 0, Intercept = 0;
    int Cases = 0;
};
using TSIncFitSource = std::function<TSIncFitCell(double D, double S)>;
// RecallAtR90Fit.
TSIncFitCell SIncFitOf(double D, double S);

// What they read of the power law over stability of a difficulty:
// SInc90 = (SIncMax - 1) S^Decay + 1, LnFactor = ln(SIncMax - 1).
struct TSIncDecayFit {
    double Decay = 0, LnFactor = 0, SIncMax = 0;
    int Cases = 0;
};
using TSIncDecaySource = std::function<TSIncDecayFit(double D)>;
// RecallAtR90.
TSIncDecayFit SIncDecayOf(double D);

// Stability category s and difficulty category d, 1..20 each.
void ShowStabilizationCurve(TGraph &graph, TPaintBox *paintBox, int s, int d,
                            const TSIncFitSource &fit = SIncFitOf);
// Difficulty category d, 1..20.
void ShowSIncDecay(TGraph &graph, TPaintBox *paintBox, int d, const TSIncFitSource &fit = SIncFitOf,
                   const TSIncDecaySource &decay = SIncDecayOf);

// Appends one block of kind 0 (SInc at 90%), 1 (gain), 2 (SIncMax), 3
// (SIncMin) or 4 (cases); a failure inside it is reported as "Error exporting
// SInc data" and ends the block.
void WriteSIncMatrixBlock(QString &out, int kind, const TSIncFitSource &source = SIncFitOf);
// The whole text of the file (CR LF line ends).
QString SInc90MatrixText(const TSIncFitSource &source = SIncFitOf, const TSIncDecaySource &decay = SIncDecayOf);
// Writes <collection>/stats/SInc90matrix.csv as text for the learner (UTF-8,
// TextFiles.h) and opens it.
void ExportSInc90Matrix(const QString &collectionPath);
