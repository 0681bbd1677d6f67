#pragma once
// How the older algorithm's parameters and the collection's forgetting index
// depend on one another: the five graphs of the "&Graphs" page, the R-Factor
// decay of an A-Factor on the "&OF decay" page and the R-Factor and O-Factor
// matrices as surfaces on the "&3-D Graphs" page. Each fills the window's graph
// and adds the fitted curve.
#include <QByteArray>

class TGraph;
class TGraph3D;
class TPaintBox;
struct TDataRecord;

// The tabs of the "&Graphs" page in order.
enum TCorrelationGraph {
    cgFIvsPriority = 0,
    cgFirstInterval = 1,
    cgDFactor = 2,
    cgFirstGrade = 3,
    cgGradeVsFI = 4,
};

void ShowFIvsPriorityGraph(TGraph &graph, TPaintBox *paintBox, const TDataRecord &data);
void ShowFirstIntervalGraph(TGraph &graph, TPaintBox *paintBox, const QByteArray &record);
void ShowDFactorGraph(TGraph &graph, TPaintBox *paintBox, const QByteArray &record);
void ShowFirstGradeGraph(TGraph &graph, TPaintBox *paintBox, const QByteArray &record);
void ShowGradeVsFIGraph(TGraph &graph, TPaintBox *paintBox, const QByteArray &record);
// The graph of a tab of the "&Graphs" page.
void ShowCorrelationGraph(int tab, TGraph &graph, TPaintBox *paintBox, const TDataRecord &data,
                          const QByteArray &record);

// A-Factor category a, 1..20. The D-Factor of the category is recomputed on a
// copy of the record: showing a graph changes nothing the algorithm uses.
void ShowOFDecay(TGraph &graph, TPaintBox *paintBox, const QByteArray &record, int a);

void ShowRFactorSurface(TGraph3D &graph, TPaintBox *paintBox, const QByteArray &record);
void ShowOFactorSurface(TGraph3D &graph, TPaintBox *paintBox, const QByteArray &record);
