#pragma once
// The forgetting curves of the analysis window. The "&Forgetting" page shows
// the current model's curves: measured recall against retrievability for a
// (difficulty, stability) cell of the recall matrices, or the first
// forgetting curve of new items against time (the only one that exports).
// The "Forgetting (UF)" and "3-D &Curves" pages show the older algorithm's
// curves of its (A-Factor, repetition) cells, from the optimisation record.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TGraph;
class TGraph3D;
class TPaintBox;
class TMemoryModel;

// The captions of the difficulty row (20 tabs) and the stability row (21).
QStringList DifficultyTabLabels();
QStringList StabilityTabLabels();

// A stability tab 1..20 with difficulty tab 0..19 (the cell's recall
// against retrievability), or stability tab 0 (the first forgetting curve).
void ShowForgettingCurve(TGraph &graph, TPaintBox *paintBox, const TMemoryModel &model, int stabTab, int diffTab);
void ShowFirstForgettingCurve(TGraph &graph, TPaintBox *paintBox, const TMemoryModel &model);

// The text of stats/ForgettingCurve.csv (CR LF line ends), and the command
// that writes it and opens it.
QString ForgettingCurveCsv(const TMemoryModel &model, const QByteArray &record);
void ExportForgettingCurve(const QString &collectionPath);

// The level at which the normalised curves are compared (0.7).
inline constexpr double NormalizingRetention = 0.7;

// One cell's curve (both categories 1..20), or, with 21 ("All") for either,
// the cells of the range on a common normalised time axis.
void ShowUFForgettingCurves(TGraph &graph, TPaintBox *paintBox, const QByteArray &record, int af, int rep);
void ShowCellForgettingCurve(TGraph &graph, TPaintBox *paintBox, const QByteArray &record, int a, int r);
void ShowNormalizedForgettingCurves(TGraph &graph, TPaintBox *paintBox, const QByteArray &record, int afFrom,
                                    int afTo, int repFrom, int repTo);
// The retention surface of an A-Factor category over U-Factor category x
// repetition category.
void Show3DForgettingCurves(TGraph3D &graph, TPaintBox *paintBox, const QByteArray &record, int a);
