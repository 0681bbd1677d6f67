#pragma once
// The views of the memory matrices window: each sets up the window's 4-D
// graph (titles, counts, overlay) and copies one matrix of the memory model,
// of the sleep recall or of the older algorithm's optimisation record, or
// values fitted to them, into the graph's arrays ([slice][z][x]).
#include <QByteArray>
#include <QString>
#include <optional>

class TGraph4D;

// The graph kinds (tabs of the window's upper row) and the matrix tabs of
// kind 0.
enum TGraphKind {
    gkMatrices = 0,
    gkStabilization = 1,
    gkSIncApprox = 2,
    gkRecall = 3,
    gkRecallApprox = 4,
    gkFirstInterval = 5,
    gkPLSApprox = 6,
    gkSleep = 7,
    gkForgetting = 8,
    gkRFMatrix = 9,
};
enum TMatrixKind {
    mkS90 = 0,
    mkSIncMin = 1,
    mkSIncMax = 2,
    mkGain = 3,
    mkDecay = 4,
    mkOS = 5,
    mkRecall = 6,
    mkR90 = 7,
    mkMetric = 8,
    mkCases = 9,
    mkRF = 10,
    mkOF = 11,
    mkIntervals = 12,
    mkRFCases = 13,
};

// What a view sets beyond the graph: the window title, the angles in
// radians, and the captions of the tabs it selects (MatrixTab empty for the
// graph kinds 1..9).
struct TMatrixView {
    QString Title;
    double Alpha = 0, Beta = 0;
    QString GraphTab, MatrixTab;
};

// The view of graph kind 1..9. average: the window's "Average" box (kind 1
// shows the smoothed stability increase). record: the optimisation record
// (kinds 8 and 9).
TMatrixView BuildGraphView(TGraph4D &graph, int kind, bool average, const QByteArray &record);
// The view of a matrix tab; none for the tabs without one (R90, Cases, RF,
// Intervals, RF Cases), which leave the graph as it was.
std::optional<TMatrixView> BuildMatrixView(TGraph4D &graph, int matrixKind, const QByteArray &record);

// The fills (the arrays must have the view's shape).
void FillUpSIncArray(TGraph4D &graph, bool average);
void FillUpRecallArray(TGraph4D &graph);
void FillUpPostLapseIntervalArray(TGraph4D &graph);
void FillUpSleepRecall(TGraph4D &graph);
void FillUpFCArray(TGraph4D &graph, const QByteArray &record);
void FillUpRFArray(TGraph4D &graph, const QByteArray &record);
