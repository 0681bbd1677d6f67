#pragma once
// The memory matrices window: the memory model's matrices, their fitted
// approximations, the sleep recall and the older algorithm's matrices as
// rotatable 4-D graphs, with the commands that recompute, fit, smooth, clear
// and export them. Shown modally; the memory model's long passes repaint it
// while they run.
#include "statistics/graphs/Graph4D.h"

#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QTabBar;
class QWidget;
class TPaintBox;

// What the window's state keeps for the whole run, so that a window opened
// again shows the kind used last.
struct TRotateFormState {
    uint8_t GraphKind = 0;  // the tab of TheGraphs
    uint8_t MatrixKind = 0; // the tab of TheMatrices (graph kind 0)
    bool MouseRotating = false;
    int MouseStartX = 0, MouseStartY = 0;
};
TRotateFormState &RotateFormState();

// The memory model's commands the window runs; tests replace them.
struct TMatrixCommands {
    std::function<void()> ComputeMemoryMatrices, RunApproximationSearch, ComputeSleepRecallMatrix,
        OptimizeParameter;
    std::function<void(int kind)> SmoothMatrix;
};
TMatrixCommands &MatrixCommands();

// The text of the window's export (CR LF line ends): the values of every
// slice with at least minCases cases, the case counts, and with an overlay
// the approximation.
QString MatrixGraphCsv(const TGraph4D &graph, int minCases);

// The whole rotation of a mouse drag step: Round(distance / 300) degrees.
int DragDegrees(int distance);
// A bar position moved by step degrees: past 360 it wraps to the start,
// below 0 it stays at 0.
int TurnedPosition(int position, int step);

class TRotateForm : public QDialog {
public:
    explicit TRotateForm(QWidget *parent = nullptr);
    ~TRotateForm() override;

    TPaintBox *PaintBox1, *ParamsPaint;
    QWidget *Panel1;
    QTabBar *TheGraphs, *TheMatrices;
    QSlider *TrackBar1, *TrackBar2, *DiffBar, *CasesBar, *SliceBar;
    QLabel *DifficultyLabel, *CasesLabel, *SliceLabel;
    QPushButton *ComputeBtn, *Reset, *ResetCases, *Cancel, *ExportBtn, *Button1, *Smoothing;
    QCheckBox *AverageBox;
    QMenu *PopupMenu1;
    QAction *MIParameteroptimization, *Close1;

    TGraph4D TheGraph;
    // The approximation search may go on.
    bool RunninApproximation = false;
    // The view's slice setting (shown by SliceBar only).
    int Slice = 1;

    void FormShow();
    void ApplyAlpha();
    void ApplyBeta();
    void DiffBarChange();
    void CasesBarChange();
    void TheGraphsChange(int tab);
    void TheMatricesChange(int tab);
    void ShowCases();
    void ShowDifficulty();
    void SetBarsFromGraph();
    // Builds the view of the current kind (see MatrixViews.h).
    void RefreshView();
    // Approximation values held to -1000..1000.
    void LimitApproximation();
    void Repaint();

    void PaintBox1MouseDown(int x, int y);
    void PaintBox1MouseMove(int x, int y);
    void PaintBox1MouseUp();

    void ComputeBtnClick();
    void SmoothingClick();
    void AverageBoxClick();
    void ResetClick();
    void ResetCasesClick();
    void Button1Click();
    void CancelClick();
    void Close1Click();
    void MIParameteroptimizationClick();
    void ExportBtnClick();

    // The subset file the Subset command picks (a dialog; tests replace it).
    static std::function<QString()> ChooseSubsetFile;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void selectTab(QTabBar *bar, const QString &caption);
};

// The open window, or none.
TRotateForm *RotateForm();
// Makes the window, shows it modally, frees it.
void ShowMemoryMatrices(QWidget *owner = nullptr);
// While a window is open and n mod 10 is 1: rebuilds its view and repaints.
void RefreshMatrixView(int n);
// The fill of an approximation kind (2, 4, 6) on the open window, repainted.
void RefreshApproximation(int kind);
