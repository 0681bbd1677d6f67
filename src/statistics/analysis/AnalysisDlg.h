#pragma once
// The analysis window: the collection's daily use statistics and the memory
// model's curves, distributions and matrices on eleven pages, each with one
// or two rows of tabs. The views fill the window's one 2-D graph or its one
// 3-D graph; this window holds the pages, the tab rows, navigation, the
// cut-offs, export and import, and the settings kept in the collection's
// [Defaults].
#include "statistics/graphs/Graph.h"
#include "statistics/graphs/Graph3D.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class TKeyDispatcher;
class TPaintBox;

// The pages in notebook order.
enum TAnalysisPage {
    apUse = 0,
    apForgetting = 1,
    apForgettingUF = 2,
    apStabilization = 3,
    apGraphs = 4,
    apDistributions = 5,
    apCurves3D = 6,
    apGraphs3D = 7,
    apSIncDecay = 8,
    apOFDecay = 9,
    apMatrices = 10,
};

// ---- Rules of the window ----

// The graph points kept by "Cut off left" (from .. Count) and "Cut off
// right" (1 .. to) of a graph of count shown points.
int CutOffLeftFrom(int count);
int CutOffRightTo(int count);
// "Cut off top": lowers the Y maximum by rounded 5 % steps until its
// calibrated maximum falls below the old one, then re-scales; after eleven
// steps it stops without re-scaling. True when re-scaled.
bool CutOffTop(TGraph &graph);
// The image of the view-mode button: 112 all, 34 items, 86 topics.
int ViewModeGlyph(int mode);
// The next view mode's combo text in the cycle all - items - topics.
QString NextViewModeText(const QString &text);

// Where a double click on the matrix page leads: a page and the tabs of its
// primary and secondary rows.
struct TMatrixTarget {
    int Page = 0;
    int Primary = 0;   // DiffTab or AFTabSet
    int Secondary = 0; // StabTab or RepTabSet
};
// Nothing for the caption column, for the caption row of an optimisation
// matrix and for a cell beyond the tables.
std::optional<TMatrixTarget> MatrixDoubleClickTarget(int matrixTab, int width, int height, int mouseX, int mouseY);

// The window's six integers of [Defaults] with their defaults.
struct TAnalysisSettings {
    int Page = 1, UsePage = 0, UseSubpage = 0, DistributionsPage = 0, GraphsPage = 3, Matrix = 1;
};

class TAnalysisDlg : public QWidget {
public:
    explicit TAnalysisDlg(QWidget *parent = nullptr);
    ~TAnalysisDlg() override;

    QTabWidget *Notebook;
    TPaintBox *UsePaintBox, *Curve17PaintBox, *CurvePaintBox, *StabilizationPaintBox, *GraphPaintBox,
        *DistrPaintBox, *Curve3DPaintBox, *PaintBox3D, *SIncDecayPaintBox, *OFDecayPaintBox, *RecallPaint;
    QTabBar *CatSet, *UseSet, *DiffTab, *StabTab, *RepTabSet, *AFTabSet, *LapsesTabSet, *SDiffTab, *SStabTab,
        *GraphTabset, *DistrTabs, *AF3DTabSet, *ThreeDTabSet, *SIncDecayTabs, *OFDecayTabs, *MatrixTabs;
    QPushButton *ViewMode, *OK, *HelpBtn, *Rotate, *Smooth;
    QComboBox *ViewCombo;
    QLabel *XYLabel;
    QMenu *PopupMenu1;
    QAction *MINext, *MIPrevious, *MINextSecondary, *MIPreviousSecondary, *Cutoffleft1, *Cutoffright1,
        *Cutofftop1, *MIExport, *Import1, *MIClose, *InvUse1, *InvDistributions1, *Inv3DCurves1;

    TGraph Graph;
    TGraph3D Graph3D;
    uint8_t CurveRep = 1, CurveAF = 1, Curve3DAF = 1;
    bool FormShowing = true;
    // The paint box that shows a table of the "&Matrices" page (that page's,
    // or the "Cases" tab of "&3-D Graphs"), and the table's tab.
    TPaintBox *TableBox = nullptr;
    int TableTab = 0;
    void PaintTable(QImage &canvas);
    int MouseX = 0, MouseY = 0;

    // Recomputes and redraws the current page.
    void GraphChange();
    void RepaintAnalysisPages();
    void SetViewModeGlyph(int mode);
    // A tab control one step on (wrapping), then GraphChange.
    void StepTabControl(QTabBar *control, bool forward);
    // The rows the navigation commands move on the current page (null: none).
    QTabBar *PrimaryRow() const;
    QTabBar *SecondaryRow() const;
    // Settings read when shown, written when closed.
    TAnalysisSettings CurrentSettings() const;

    // ---- Handlers ----
    void FormShow();
    void CatSetClick();
    void UseSetClick();
    void ShowUseGraph();
    void RepTabSetChange(int tab);
    void LapsesTabSetChange(int tab);
    void AFTabSetChange(int tab);
    void AF3DTabSetChange(int tab);
    void ViewComboChange();
    void ViewModeClick();
    void RotateClick();
    void SmoothClick();
    void MINextClick() { navigate(PrimaryRow(), true); }
    void MIPreviousClick() { navigate(PrimaryRow(), false); }
    void MINextSecondaryClick() { navigate(SecondaryRow(), true); }
    void MIPreviousSecondaryClick() { navigate(SecondaryRow(), false); }
    void Cutoffleft1Click();
    void Cutoffright1Click();
    void Cutofftop1Click();
    void MIExportClick();
    void Import1Click();
    void RecallPaintDblClick();
    void GoToPage(int page);

    // The file the Import command reads (a dialog; tests replace it). Empty:
    // cancelled.
    static std::function<QString(const QString &folder, const QString &name)> ChooseImportFile;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void navigate(QTabBar *row, bool forward);
    bool isTabControl(const QTabBar *row) const;
    void readSettings();
    void writeSettings();
    QString statsFolder() const;
    // The paint boxes by page.
    std::array<TPaintBox *, 11> paintBoxes() const;
    TKeyDispatcher *FKeys = nullptr;
};

// The window while it exists.
TAnalysisDlg *AnalysisDlg();
// Brings the window to the front, or makes and shows it (an open collection
// needed).
void ShowAnalysis();
// Recomputes and repaints the window's page when it exists.
void RefreshAnalysis();
// Closes the window (its settings written) and frees it; before the
// collection closes.
void CloseAnalysis();
