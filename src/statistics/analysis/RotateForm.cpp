/*
 * Runs the modal window that draws the memory matrices as a turnable 4-D graph, with its tabs,
 * bars and buttons. A tab change stores its index in the shared state and calls RefreshView, which
 * lets a builder fill TheGraph and then sets bars and labels from it; the angle, difficulty and
 * cases bars write back into TheGraph and request a repaint. Buttons start computations through
 * the MatrixCommands table. Tab choice and drag state outlive the window, while Instance points to
 * the open one so that the rest of the program can redraw it. MatrixGraphCsv turns the graph's
 * arrays into the exported text.
 */
#include "statistics/analysis/RotateForm.h"
#include "platform/widgets/NamedWidget.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/files/FileKinds.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "memory/analysis/Approximation.h"
#include "memory/analysis/MatrixRecomputation.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/research/SleepRecallMatrix.h"
#include "statistics/analysis/MatrixViews.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Null while no window exists. The constructor sets it as its last step and the destructor clears
// it, so code outside the class has to test it before use.
TRotateForm *Instance = nullptr;

// The optimisation record the older algorithm's views read: the
// collection's, or a new collection's defaults.
const QByteArray &ViewRecord()
{
    if (OptimizationRecordAllocated())
        return CommittedOptimizationRecord();
    // Built on the first call without an allocated record and then kept for the rest of the run,
    // so the returned reference stays valid.
    static const QByteArray defaults = [] {
        QByteArray r;
        CreateOptimizationRecord(r);
        return r;
    }();
    return defaults;
}

// Line ends are written as CR LF explicitly, whatever the platform.
const QString CrLf = QStringLiteral("\r\n");

// d is the 1-based category; the loops that call this use d - 1 as the array index.
QString CategoryLine(int d)
{
    return QStringLiteral("Difficulty=") + FormatFloat(QStringLiteral("0.##"), DifficultyOfCategory(uint8_t(d))) +
           QStringLiteral(" (") + QString::number(d) + u')';
}

} // namespace

// One state for the whole run: a window opened later starts on the graph and matrix tabs that were
// last selected, because RefreshView reads them from here.
TRotateFormState &RotateFormState()
{
    static TRotateFormState state;
    return state;
}

// The buttons call through this table instead of calling the passes directly. The reference is
// mutable, so an entry replaced here takes effect at the next click.
TMatrixCommands &MatrixCommands()
{
    static TMatrixCommands commands{[] { ComputeMemoryMatrices(); }, [] { RunApproximationSearch(); },
                                    [] { ComputeSleepRecallMatrix(); }, [] { OptimizeParameter(); },
                                    [](int kind) { SmoothMatrix(kind); }};
    return commands;
}

// One degree for 300 pixels, rounded: 400 pixels give 1.33 and so 1 degree, 100 pixels give 0. The
// sign of the distance is the direction of the turn.
int DragDegrees(int distance)
{
    return int(Round(distance / 300.0));
}

// Wraps upwards but stops at zero downwards: 350 + 15 = 365 becomes 5, while 5 - 10 = -5 becomes
// 0. The result fits the 0..360 range of the angle bars, and 360 itself is kept. The single
// subtraction suits steps below a full turn.
int TurnedPosition(int position, int step)
{
    int p = position + step;
    if (p > 360)
        p -= 360;
    return std::clamp(p, 0, 360);
}

// Writes up to three blocks: the values, the case counts and, if the graph paints one, the
// approximation. Categories count from 1 as in the labels, the arrays from 0, hence the d - 1, z -
// 1 and x - 1. The functions of the memory model turn category numbers into the stability,
// retrievability and difficulty shown.
QString MatrixGraphCsv(const TGraph4D &g, int minCases)
{
    QString out;
    auto line = [&out](const QString &text) { out += text + CrLf; };
    line(QStringLiteral("Graph data for: ") + g.YLabel);
    line(QString());
    line(g.ZLabel + u'\\' + g.XLabel);
    line(QString());
    // A graph whose arrays have fewer slices than CountD yields just the heading lines, since the
    // loops below would index past the end. Only the slice count is tested; rows and columns must
    // match CountZ and CountX.
    const bool fits = int(g.Arr.size()) >= g.CountD && int(g.ArrCases.size()) >= g.CountD;
    if (!fits)
        return out;
    for (int d = 1; d <= g.CountD; ++d) {
        // A graph with a single slice has no difficulty axis, so the category line is left out.
        if (g.CountD > 1)
            line(CategoryLine(d));
        // The axis captions decide the headings: a view that changes the wording of XLabel or
        // ZLabel also changes what is written here. The retrievability heading has a fixed 20
        // columns, independent of CountX.
        if (g.XLabel.contains(QStringLiteral("Retrievability"))) {
            QString r = QStringLiteral("-,"), cat = QStringLiteral("-,");
            for (int i = 1; i <= 20; ++i) {
                r += QStringLiteral("R=") +
                     FormatFloat(QStringLiteral("0.##"), 100 * RetrievabilityOfCategory(uint8_t(i))) +
                     QStringLiteral("%,");
                cat += QStringLiteral("RCat=") + QString::number(i) + u',';
            }
            line(r);
            line(cat);
        }
        for (int z = 1; z <= g.CountZ; ++z) {
            QString row;
            if (g.ZLabel.contains(QStringLiteral("Stability")))
                row = QStringLiteral("S=") + FormatFloat(QStringLiteral("0.#"), StabilityOfCategory(uint8_t(z))) + u',';
            else if (g.ZLabel.contains(QStringLiteral("Lapses")))
                row = QStringLiteral("L=") + QString::number(z) + u',';
            // QString::number writes a decimal point whatever the locale, so a value cannot be
            // split by the comma that separates the columns.
            for (int x = 1; x <= g.CountX; ++x)
                if (g.ArrCases[size_t(d - 1)][size_t(z - 1)][size_t(x - 1)] >= minCases)
                    row += QString::number(g.Arr[size_t(d - 1)][size_t(z - 1)][size_t(x - 1)], 'f', 3) + u',';
            line(row);
        }
        line(QString());
        line(QString());
    }
    // The counts are written in full, without the minCases test, so a reader can see how many
    // cases stand behind each value.
    line(QStringLiteral("Cases recorded"));
    for (int d = 1; d <= g.CountD; ++d) {
        if (g.CountD > 1)
            line(CategoryLine(d));
        for (int z = 1; z <= g.CountZ; ++z) {
            QString row = QStringLiteral("-,");
            for (int x = 1; x <= g.CountX; ++x)
                row += QString::number(g.ArrCases[size_t(d - 1)][size_t(z - 1)][size_t(x - 1)]) + u',';
            line(row);
        }
        line(QString());
        line(QString());
    }
    // The approximation has its own size test because the check at the top covers just Arr and
    // ArrCases. It is written without regard to minCases.
    if (g.PaintApprox && int(g.ApproxArr.size()) >= g.CountD) {
        line(QStringLiteral("Approximation"));
        for (int d = 1; d <= g.CountD; ++d) {
            line(QStringLiteral("D=") + QString::number(d));
            for (int z = 1; z <= g.CountZ; ++z) {
                QString row;
                for (int x = 1; x <= g.CountX; ++x)
                    row += QString::number(g.ApproxArr[size_t(d - 1)][size_t(z - 1)][size_t(x - 1)], 'f', 3) + u',';
                line(row);
            }
            line(QString());
            line(QString());
        }
    }
    return out;
}

// ---- The window ----

std::function<QString()> TRotateForm::ChooseSubsetFile = [] {
    // Held in a replaceable function object, so the choice of file can be supplied without the
    // dialog. An empty result means that nothing was chosen, and Button1Click then keeps the
    // current subset.
    QString name;
    GetSubsetFile(true, name);
    return name;
};

// Builds the widgets first, connects the signals after that and prepares the graph last. Nothing
// is drawn from the model yet; the first view is built by FormShow when the window appears.
TRotateForm::TRotateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotateForm"));
    setWindowTitle(QStringLiteral("RotateForm"));
    resize(1300, 685);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The canvas argument goes unused because the graph paints through its own PaintBox pointer,
    // set at the end of this constructor.
    PaintBox1->OnPaint = [this](QImage &) { TheGraph.Paint(); };
    // Mouse events of the paint box reach this window through eventFilter, which turns them into
    // rotation.
    PaintBox1->installEventFilter(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(300);

    auto tabs = [this](const char *name, const QStringList &captions) {
        auto *b = new QTabBar(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setShape(QTabBar::RoundedSouth);
        b->setExpanding(false);
        b->setDrawBase(false);
        for (const QString &c : captions)
            b->addTab(c);
        return b;
    };
    // The position of a tab is its graph kind: TheGraphsChange stores the index as GraphKind. The
    // order must therefore stay that of TGraphKind.
    TheGraphs = tabs("TheGraphs", {QStringLiteral("Matrices"), QStringLiteral("Stabilization"),
                                   QStringLiteral("SInc Approx"), QStringLiteral("Recall"),
                                   QStringLiteral("Recall Approx"), QStringLiteral("First Interval"),
                                   QStringLiteral("PLS Approx"), QStringLiteral("Sleep"), QStringLiteral("Forgetting"),
                                   QStringLiteral("RF Matrix")});
    TheGraphs->setToolTip(QStringLiteral("Types of graphs available for 4D display"));
    // Here too the index is stored as is, so the captions must keep the order of TMatrixKind.
    // RefreshView also finds tabs by caption, so a renamed tab has to match the MatrixTab text of
    // its view.
    TheMatrices = tabs("TheMatrices", {QStringLiteral("S90"), QStringLiteral("SIncMin"), QStringLiteral("SIncMax"),
                                       QStringLiteral("Gain"), QStringLiteral("Decay"), QStringLiteral("OS"),
                                       QStringLiteral("Recall"), QStringLiteral("R90"), QStringLiteral("Metric"),
                                       QStringLiteral("Cases"), QStringLiteral("RF"), QStringLiteral("OF"),
                                       QStringLiteral("Intervals"), QStringLiteral("RF Cases")});

    auto slider = [this](const char *name, int min, int max, int position) {
        auto *s = new QSlider(Qt::Horizontal, Panel1);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(min, max);
        s->setPageStep(15);
        s->setValue(position);
        return s;
    };
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    TrackBar1 = slider("TrackBar1", 0, 360, 0);
    TrackBar2 = slider("TrackBar2", 0, 360, 0);
    // Difficulty categories are 1-based, so the bar starts at 1; ShowDifficulty shows position 1
    // as 0 and position 20 as 0.95.
    DiffBar = slider("DiffBar", 1, 20, 1);
    DiffBar->setPageStep(1);
    CasesBar = slider("CasesBar", 0, 100, 0);
    CasesBar->setPageStep(5);
    SliceBar = slider("SliceBar", 1, 21, 1);
    SliceBar->setPageStep(1);
    DifficultyLabel = label("DifficultyLabel", QStringLiteral("Difficulty"));
    CasesLabel = label("CasesLabel", QStringLiteral("Cases"));
    CasesLabel->setToolTip(QStringLiteral("Repetition cases displayed and the minimum required for a data point"));
    CasesBar->setToolTip(CasesLabel->toolTip());
    SliceLabel = label("SliceLabel", QStringLiteral("Slice"));

    auto button = [this](const char *name, const QString &caption) { return NamedButton(Panel1, name, caption); };
    ComputeBtn = button("ComputeBtn", QStringLiteral("Compute"));
    Reset = button("Reset", QStringLiteral("Reset"));
    ResetCases = button("ResetCases", QStringLiteral("Reset Cases"));
    Cancel = button("Cancel", QStringLiteral("Cancel"));
    ExportBtn = button("ExportBtn", QStringLiteral("Export"));
    Button1 = button("Button1", QStringLiteral("Subset"));
    Smoothing = button("Smoothing", QStringLiteral("Smoothing"));
    AverageBox = new QCheckBox(QStringLiteral("Average"), Panel1);
    AverageBox->setObjectName(QStringLiteral("AverageBox"));
    AverageBox->setToolTip(QStringLiteral("Sooth up SInc[] matrix by averaging neighboring entries"));
    ParamsPaint = new TPaintBox(Panel1);
    ParamsPaint->setObjectName(QStringLiteral("ParamsPaint"));
    // The background is filled first, since the parameters are drawn over whatever the canvas
    // still holds.
    ParamsPaint->OnPaint = [this](QImage &canvas) {
        canvas.fill(ParamsPaint->palette().color(QPalette::Window));
        TheGraph.PaintApproxParamters();
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MIParameteroptimization = PopupMenu1->addAction(QStringLiteral("Parameter optimization"));
    MIParameteroptimization->setObjectName(QStringLiteral("MIParameteroptimization"));
    MIParameteroptimization->setShortcut(QKeySequence(Qt::Key_F7));
    MIParameteroptimization->setStatusTip(
        QStringLiteral("Compute the optimum value of a selected algorithmic parameter"));
    MIParameteroptimization->setToolTip(MIParameteroptimization->statusTip());
    Close1 = PopupMenu1->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The actions are added to the window as well as to the menu, so that F7 and Escape work while
    // the menu is closed.
    addAction(MIParameteroptimization);
    addAction(Close1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // Layout: the graph above, the panel of 300 pixels below.
    auto *bars = new QGridLayout;
    int row = 0;
    // A null caption leaves the first column empty, and the bar still goes into the second, in
    // line with the others.
    auto addBar = [bars, &row](QWidget *caption, QSlider *bar) {
        if (caption)
            bars->addWidget(caption, row, 0);
        bars->addWidget(bar, row, 1);
        ++row;
    };
    addBar(nullptr, TrackBar1);
    addBar(nullptr, TrackBar2);
    addBar(DifficultyLabel, DiffBar);
    addBar(CasesLabel, CasesBar);
    addBar(SliceLabel, SliceBar);
    auto *buttons = new QGridLayout;
    const QList<QWidget *> commands{ComputeBtn, Smoothing, Reset, ResetCases, Button1, Cancel, ExportBtn, AverageBox};
    // Two buttons to a row, filled from left to right: index 5, Cancel, goes to row 5 / 2 = 2 and
    // column 5 % 2 = 1.
    for (int i = 0; i < commands.size(); ++i)
        buttons->addWidget(commands[i], i / 2, i % 2);
    auto *lower = new QHBoxLayout;
    lower->addLayout(bars, 3);
    lower->addLayout(buttons, 1);
    lower->addWidget(ParamsPaint, 2);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 0, 4, 4);
    panel->addWidget(TheGraphs);
    panel->addWidget(TheMatrices);
    panel->addLayout(lower, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PaintBox1, 1);
    layout->addWidget(Panel1);

    // Connected only now, because adding the first tab or setting a bar's start value emits change
    // signals, and their handlers would work on a graph that InitGraph has not yet prepared.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { ApplyAlpha(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { ApplyBeta(); });
    connect(DiffBar, &QSlider::valueChanged, this, [this] { DiffBarChange(); });
    connect(CasesBar, &QSlider::valueChanged, this, [this] { CasesBarChange(); });
    connect(TheGraphs, &QTabBar::currentChanged, this, [this](int tab) { TheGraphsChange(tab); });
    connect(TheMatrices, &QTabBar::currentChanged, this, [this](int tab) { TheMatricesChange(tab); });
    connect(ComputeBtn, &QPushButton::clicked, this, [this] { ComputeBtnClick(); });
    connect(Smoothing, &QPushButton::clicked, this, [this] { SmoothingClick(); });
    connect(Reset, &QPushButton::clicked, this, [this] { ResetClick(); });
    connect(ResetCases, &QPushButton::clicked, this, [this] { ResetCasesClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(ExportBtn, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
    connect(AverageBox, &QCheckBox::clicked, this, [this] { AverageBoxClick(); });
    connect(MIParameteroptimization, &QAction::triggered, this, [this] { MIParameteroptimizationClick(); });
    connect(Close1, &QAction::triggered, this, [this] { Close1Click(); });

    // FormCreate
    TheGraph.InitGraph();
    // The graph draws into widgets that this window owns; both pointers must be set before the
    // first paint.
    TheGraph.PaintBox = PaintBox1;
    TheGraph.ParamsPaint = ParamsPaint;
    Instance = this;
}

// The test keeps the registration of a window created later, which would have replaced this one in
// Instance.
TRotateForm::~TRotateForm()
{
    if (Instance == this)
        Instance = nullptr;
}

// Runs whenever the window is shown, so the view is built from the current shared state and not
// from the state at construction.
void TRotateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TRotateForm::FormShow()
{
    RefreshView();
    Repaint();
}

void TRotateForm::Repaint()
{
    PaintBox1->Invalidate();
}

// Signals are blocked because RefreshView calls this: the change signal would lead back through
// TheGraphsChange or TheMatricesChange into RefreshView. A caption that matches no tab leaves the
// selection alone.
void TRotateForm::selectTab(QTabBar *bar, const QString &caption)
{
    const QSignalBlocker block(bar);
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption)
            bar->setCurrentIndex(i);
}

// Bars hold whole degrees, the graph radians: position 90 gives about 1.571.
void TRotateForm::ApplyAlpha()
{
    TheGraph.alpha = TrackBar1->value() / DegreesPerRadian;
    Repaint();
}

void TRotateForm::ApplyBeta()
{
    TheGraph.beta = TrackBar2->value() / DegreesPerRadian;
    Repaint();
}

// TheDiff must be set first, as ShowCases counts the slice it names.
void TRotateForm::DiffBarChange()
{
    TheGraph.TheDiff = DiffBar->value();
    ShowCases();
    ShowDifficulty();
    Repaint();
}

void TRotateForm::CasesBarChange()
{
    TheGraph.MinCases = CasesBar->value();
    ShowCases();
    Repaint();
}

// The tab bar reports -1 when it has no current tab; taken as 0, since the cast to uint8_t would
// make it 255.
void TRotateForm::TheGraphsChange(int tab)
{
    RotateFormState().GraphKind = uint8_t(std::max(tab, 0));
    Approximation().ApproximationKind = uint8_t(std::max(tab, 0));
    RefreshView();
    Repaint();
}

void TRotateForm::TheMatricesChange(int tab)
{
    RotateFormState().MatrixKind = uint8_t(std::max(tab, 0));
    RefreshView();
    // The bar's minimum is 1, so 0 ends up as position 1, the category RefreshView has just
    // selected in the graph.
    DiffBar->setValue(0);
    Repaint();
}

// Sums the counts of the selected slice that reach MinCases: with counts 3, 10 and 25 and a
// minimum of 10 the label reads "Cases: 35 (10)". If TheDiff lies outside the slices present, the
// method returns early and both the label and the value range stay as they were.
void TRotateForm::ShowCases()
{
    const TGraph4D &g = TheGraph;
    const int d = g.TheDiff;
    if (d < 1 || d > g.CountD || int(g.ArrCases.size()) < d)
        return;
    long long total = 0;
    for (const auto &z : g.ArrCases[size_t(d - 1)])
        for (const int n : z)
            if (n >= g.MinCases)
                total += n;
    CasesLabel->setText(QStringLiteral("Cases: ") + QString::number(total) + QStringLiteral(" (") +
                        QString::number(g.MinCases) + u')');
    TheGraph.SetValueRange();
}

void TRotateForm::ShowDifficulty()
{
    // isHidden tells whether RefreshView hid the bar itself. isVisible would also be false while
    // the window is not yet on screen, and the label would then wrongly read N/A.
    if (!DiffBar->isHidden())
        DifficultyLabel->setText(QStringLiteral("Diff: ") +
                                 FormatFloat(QStringLiteral("0.##"), (DiffBar->value() - 1) / 20.0));
    else
        DifficultyLabel->setText(QStringLiteral("Diff: N/A"));
}

// Copies the graph's settings into the bars, whose signals run the usual handlers when a position
// changes. An angle of 0.8 radians is 45.8 degrees, so the bar goes to 46 and ApplyAlpha stores 46
// degrees, about 0.803, back in the graph. Values outside a bar's range are cut to its limits.
void TRotateForm::SetBarsFromGraph()
{
    // The angles become whole degrees also where a bar keeps its position.
    TrackBar1->setValue(int(Round(TheGraph.alpha * DegreesPerRadian)));
    ApplyAlpha();
    TrackBar2->setValue(int(Round(TheGraph.beta * DegreesPerRadian)));
    ApplyBeta();
    DiffBar->setValue(TheGraph.TheDiff);
    CasesBar->setValue(TheGraph.MinCases);
    SliceBar->setValue(Slice);
}

// The central step after a change of tab or data: it shows or hides the bars the kind needs, has
// the view built, then brings bars, labels and value range into line with the new graph. It does
// not request a repaint, so callers call Repaint afterwards.
void TRotateForm::RefreshView()
{
    const TRotateFormState &state = RotateFormState();
    const int kind = state.GraphKind;
    Approximation().ApproximationKind = uint8_t(kind);
    TheMatrices->setVisible(kind == gkMatrices);
    DiffBar->setVisible((kind >= 1 && kind <= 4) || kind == 7 || kind == 8);
    // Back to the first slice before the build, as the new view may have fewer: a category of 12
    // would not exist in a graph with a single slice.
    TheGraph.TheDiff = 1;
    Slice = 1;
    std::optional<TMatrixView> view;
    if (kind >= 1 && kind <= 9)
        view = BuildGraphView(TheGraph, kind, AverageBox->isChecked(), ViewRecord());
    else
        view = BuildMatrixView(TheGraph, state.MatrixKind, ViewRecord());
    // For a matrix tab without a view the title and tabs stay unchanged and the former graph
    // remains, while the bars and labels below are still updated.
    if (view) {
        setWindowTitle(view->Title);
        selectTab(TheGraphs, view->GraphTab);
        if (!view->MatrixTab.isEmpty())
            selectTab(TheMatrices, view->MatrixTab);
    }
    // Has to come before the value range is worked out, so that the range is taken after the
    // extreme fitted values have been cut.
    if (TheGraph.PaintApprox)
        LimitApproximation();
    SetBarsFromGraph();
    // The labels follow the new view also where no bar moved.
    ShowDifficulty();
    // Called again although the bars' handlers may have done so: a bar already at its position
    // sends no signal, and the counts below it may be new.
    ShowCases();
    // ShowCases skips its own call when the slice does not exist, so the range is set here in
    // either case.
    TheGraph.SetValueRange();
}

// Cuts the fitted values in place to -1000..1000, so 25000 becomes 1000. The export writes the cut
// values too, as it reads the same array.
void TRotateForm::LimitApproximation()
{
    try {
        for (auto &slice : TheGraph.ApproxArr)
            for (auto &row : slice)
                for (double &v : row)
                    v = std::clamp(v, -1000.0, 1000.0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot limit approximation array boundaries"), e);
    }
}

// Events are observed, not consumed: they go on to the base class and the paint box still receives
// them.
bool TRotateForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            PaintBox1MouseDown(p.x(), p.y());
            break;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            PaintBox1MouseMove(p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonRelease: PaintBox1MouseUp(); break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRotateForm::PaintBox1MouseDown(int x, int y)
{
    TRotateFormState &s = RotateFormState();
    s.MouseRotating = true;
    s.MouseStartX = x;
    s.MouseStartY = y;
}

// The start point is not moved during a drag, so the distance counts again at each move event: the
// pointer held about 300 pixels from the start adds a degree per event, 600 pixels two. ApplyAlpha
// and ApplyBeta are called explicitly because setValue sends no signal for an unchanged position.
void TRotateForm::PaintBox1MouseMove(int x, int y)
{
    const TRotateFormState &s = RotateFormState();
    if (!s.MouseRotating)
        return;
    TrackBar1->setValue(TurnedPosition(TrackBar1->value(), DragDegrees(x - s.MouseStartX)));
    ApplyAlpha();
    TrackBar2->setValue(TurnedPosition(TrackBar2->value(), DragDegrees(y - s.MouseStartY)));
    ApplyBeta();
}

void TRotateForm::PaintBox1MouseUp()
{
    RotateFormState().MouseRotating = false;
}

// ---- Commands ----

void TRotateForm::ComputeBtnClick()
{
    // Read before the pass, which may let the user switch tabs; the kind that was started decides
    // what follows.
    const int kind = RotateFormState().GraphKind;
    TMatrixCommands &run = MatrixCommands();
    // The passes pump events: no second pass starts inside one.
    ComputeBtn->setEnabled(false);
    switch (kind) {
    case gkMatrices:
    case gkStabilization:
    case gkRecall:
    case gkFirstInterval: run.ComputeMemoryMatrices(); break;
    case gkSIncApprox:
    case gkRecallApprox:
    case gkPLSApprox:
        Approximation().ApproximationKind = uint8_t(kind);
        run.RunApproximationSearch();
        break;
    case gkSleep: run.ComputeSleepRecallMatrix(); break;
    default: break;
    }
    // The window may have been destroyed while the pass pumped events. Its destructor clears
    // Instance, so members are touched only if this window is still the registered one.
    if (Instance == this) {
        ComputeBtn->setEnabled(true);
        if (kind <= gkSleep) {
            RefreshView();
            Repaint();
        }
    }
}

// Smooths the matrix behind the current kind, then refills the graph's array directly instead of
// calling RefreshView, which keeps the angles and the chosen difficulty. Other kinds just get a
// repaint.
void TRotateForm::SmoothingClick()
{
    const int kind = RotateFormState().GraphKind;
    const bool average = AverageBox->isChecked();
    if (kind == gkStabilization || kind == gkSIncApprox) {
        MatrixCommands().SmoothMatrix(skStabilityIncrease);
        FillUpSIncArray(TheGraph, average);
    } else if (kind == gkRecall || kind == gkRecallApprox) {
        MatrixCommands().SmoothMatrix(skRecall);
        FillUpRecallArray(TheGraph);
    } else if (kind == gkFirstInterval || kind == gkPLSApprox) {
        MatrixCommands().SmoothMatrix(skPostLapse);
        FillUpPostLapseIntervalArray(TheGraph);
    }
    Repaint();
}

void TRotateForm::AverageBoxClick()
{
    // Among the kinds shown by RefreshView the box matters for this one; filling another kind's
    // graph here would put stability increases into it.
    if (RotateFormState().GraphKind != gkStabilization)
        return;
    FillUpSIncArray(TheGraph, AverageBox->isChecked());
    Repaint();
}

void TRotateForm::ResetClick()
{
    {
        // With the signal blocked, the explicit call below runs the change once, also when the
        // first tab was selected already and would have sent no signal.
        const QSignalBlocker block(TheGraphs);
        TheGraphs->setCurrentIndex(0);
    }
    TheGraphsChange(0);
    MemoryModel().ClearMemoryMatrices();
    // The view of the current kind again, in its own shape.
    RefreshView();
    Repaint();
}

void TRotateForm::ResetCasesClick()
{
    // Clears the recall case matrices alone, in contrast to ResetClick, which calls for all memory
    // matrices to be cleared.
    MemoryModel().ClearRecallCaseMatrices();
    RefreshView();
    Repaint();
}

void TRotateForm::Button1Click()
{
    const QString file = ChooseSubsetFile();
    if (!file.isEmpty())
        MatrixSubsetFile() = file;
}

void TRotateForm::CancelClick()
{
    RunninApproximation = false;
}

// While a search runs, closing merely clears its running flag and the window stays open; a further
// request, once the flag is down, closes it. The qualified QDialog::reject is needed, because the
// plain name is the override below and would call back into this method.
void TRotateForm::Close1Click()
{
    if (RunninApproximation)
        RunninApproximation = false;
    else
        QDialog::reject();
}

// Qt calls this for Escape and for the title bar's close button, so both follow the same rule as
// the menu's Close.
void TRotateForm::reject()
{
    Close1Click();
}

void TRotateForm::MIParameteroptimizationClick()
{
    MatrixCommands().OptimizeParameter();
}

void TRotateForm::ExportBtnClick()
{
    const QString folder = Services().Collection().GetReportPath();
    if (folder.isEmpty())
        return; // no collection
    QDir().mkpath(folder);
    // The file takes its name from the window title, which RefreshView sets from the view, so a
    // later export of the same view goes to the same path.
    const QString file = folder + u'/' + windowTitle() + QStringLiteral(".csv");
    RewriteFile(file, LearnerTextBytes(MatrixGraphCsv(TheGraph, CasesBar->value())));
    ShellOpenWrittenFile(file);
}

// ---- Access from the rest of the program ----

TRotateForm *RotateForm()
{
    return Instance;
}

// The window lives on the stack and exists, with Instance set, until ShowModal returns.
void ShowMemoryMatrices(QWidget *owner)
{
    TRotateForm form(owner);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    ShowModal(&form);
}

void RefreshMatrixView(int n)
{
    // Redraws at one call in ten, for n = 1, 11, 21 and so on, as a rebuild at each step would
    // slow the caller.
    if (!Instance || n % 10 != 1)
        return;
    Instance->RefreshView();
    Instance->Repaint();
}

void RefreshApproximation(int kind)
{
    if (!Instance)
        return;
    TRotateForm &f = *Instance;
    // The fills need arrays of their view's shape, so the graph's current counts are compared
    // first. With a post-lapse kind while a graph of 20 slices is shown, nothing is filled and the
    // window is merely repainted.
    const std::array<size_t, 3> shape{size_t(f.TheGraph.CountD), size_t(f.TheGraph.CountZ),
                                      size_t(f.TheGraph.CountX)};
    // A fill writes the arrays of its own view only.
    const bool sInc = kind == akStabilityIncrease && shape == std::array<size_t, 3>{20, 20, 20};
    const bool recall = kind == akRecall && shape == std::array<size_t, 3>{20, 20, 20};
    const bool postLapse = kind == akPostLapse && shape == std::array<size_t, 3>{1, 20, 20};
    if (sInc)
        FillUpSIncArray(f.TheGraph, f.AverageBox->isChecked());
    else if (recall)
        FillUpRecallArray(f.TheGraph);
    else if (postLapse)
        FillUpPostLapseIntervalArray(f.TheGraph);
    f.Repaint();
}
