/*
 * Builds and runs the analysis window: a notebook of eleven pages, each with rows of tabs above
 * one paint box. Most choices end in GraphChange, which looks at the open page and its tabs, fills
 * the shared Graph or Graph3D or picks a number table, and asks the page's box to paint. A box
 * draws whichever of these three belongs to it at that moment. FormShowing holds the drawing back
 * until FormShow has restored the tabs from the collection's INI file; closeEvent writes them
 * back.
 */
#include "statistics/analysis/AnalysisDlg.h"
#include "platform/EventReceiver.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/WindowPlacement.h"
#include "core/files/FileCopy.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/OlderAlgorithm.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/analysis/CorrelationGraphs.h"
#include "statistics/analysis/Distributions.h"
#include "statistics/analysis/ForgettingCurves.h"
#include "statistics/analysis/MatrixTables.h"
#include "statistics/analysis/StabilizationCurves.h"
#include "statistics/analysis/UseSeries.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The open window, or null. The constructor sets it and the destructor clears it, so the entry
// points at the end can find the window without a pointer from their caller.
TAnalysisDlg *Instance = nullptr;

const QString DefaultsSection = QStringLiteral("Defaults");

// Captions of a numbered row; the first carries the row's title, and an empty last adds no closing
// tab. "Repetition: 1", 2, 20 and "All Reps" give 1 + 19 + 1 = 21 tabs: index i is repetition i +
// 1, index 20 all of them.
QStringList Numbered(const QString &first, int from, int to, const QString &last)
{
    QStringList list{first};
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    if (!last.isEmpty())
        list << last;
    return list;
}

// Twenty A-Factors from 1.2 to 6.9: index 4 reads 1.2 + 0.3 * 4 = 2.4. The prefix goes before the
// first one alone. withAll adds a tab at index 20.
QStringList AFactorCaptions(bool withAll, const QString &prefix)
{
    QStringList list;
    for (int i = 0; i < 20; ++i)
        list << (i == 0 ? prefix : QString()) + QString::number(1.2 + 0.3 * i, 'f', 1);
    if (withAll)
        list << QStringLiteral("All AFs");
    return list;
}

void SetTabs(QTabBar *bar, const QStringList &captions)
{
    // Removing and adding tabs moves the current index, and QTabBar would report that to the row's
    // handler while the row is half filled.
    const QSignalBlocker block(bar);
    while (bar->count() > 0)
        bar->removeTab(0);
    for (const QString &c : captions)
        bar->addTab(c);
}

// A tab chosen from code: no handler runs. Throws for an index the row lacks.
void SetTabChecked(QTabBar *bar, int index)
{
    // QTabBar ignores an index outside its range, which would leave the old tab in place
    // unnoticed. The throw lets readSettings report a bad number from the INI file.
    if (index < 0 || index >= bar->count())
        throw ERangeError(bar->objectName() + QStringLiteral(": tab index out of bounds (") +
                          QString::number(index) + u')');
    const QSignalBlocker block(bar);
    bar->setCurrentIndex(index);
}

} // namespace

// ---- Rules ----

int CutOffLeftFrom(int count) { return std::max<int>(2, int(Round(0.05 * count))); }

// Last point kept by a cut on the right: 95% of the count, but at least one point fewer than now.
// 200 points give 190; for 5 points Round(4.75) = 5 would cut nothing, so count - 1 makes it 4.
int CutOffRightTo(int count) { return std::min<int>(count - 1, int(Round(0.95 * count))); }

// Lowers the top of the vertical axis by about 5% a step until its calibrated value falls below
// the old maximum, then reworks the graph to the new range. One step may not do, as long as the
// calibration still yields the old maximum or more.
bool CutOffTop(TGraph &g)
{
    const double oldMax = g.YMax;
    double calibrated = 0;
    int steps = 0;
    do {
        // From 100 the steps give 95, then Round(90.25) = 90. A small maximum can stand still:
        // Round(0.95 * 5) = Round(4.75) = 5. The step limit below ends the loop in that case.
        g.YMax = double(Round(0.95 * g.YMax));
        // Max2Calibrations gets a copy, so the next step goes on from the plain 95% value in YMax.
        calibrated = g.YMax;
        uint16_t ticks = 0;
        Max2Calibrations(calibrated, ticks);
        if (++steps == 11)
            return false;
    } while (calibrated >= oldMax);
    g.ReworkGraphY(g.YMin, g.YMax);
    return true;
}

int ViewModeGlyph(int mode) { return mode == 1 ? 34 : mode == 2 ? 86 : 112; }

// Steps through all, items, topics and back to all. Any other text leads to "All elements" too,
// such as the empty text of the combo after FormShow has set its index to -1.
QString NextViewModeText(const QString &text)
{
    if (text == QLatin1String("All elements"))
        return QStringLiteral("Items only");
    if (text == QLatin1String("Items only"))
        return QStringLiteral("Topics only");
    return QStringLiteral("All elements");
}

// Turns a double click on a number table into the forgetting curves page and the two tabs that
// belong to the cell. Column 0 and cells beyond the tab rows lead nowhere.
std::optional<TMatrixTarget> MatrixDoubleClickTarget(int matrixTab, int width, int height, int mouseX, int mouseY)
{
    const QSize cell = MatrixCellSize(width, height, matrixTab == mtMetric ? 22 : 21);
    const int w = cell.width(), h = cell.height();
    // A cell size of 0 would mean a division by zero. Negative positions must stop here as well:
    // -5 / 20 is 0 in C++, so a click above the table would count as row 0.
    if (w <= 0 || h <= 0 || mouseX < 0 || mouseY < 0)
        return std::nullopt;
    const int c = mouseX / w, r = mouseY / h;
    if (c < 1)
        return std::nullopt;
    // With cells of 40 by 20 a click at (130, 90) is column 3, row 4 and gives difficulty tab 2
    // and stability tab 4. The row is not shifted, so row 0 is valid and means the first stability
    // tab.
    if (matrixTab >= 0 && matrixTab <= 4) {
        if (c > 20 || r > 20)
            return std::nullopt;
        return TMatrixTarget{apForgetting, c - 1, r};
    }
    // Here row 0 is refused and both numbers drop by one: column 3, row 4 gives A-Factor tab 2 and
    // repetition tab 3. Column or row 21 gives index 20, the "All" tab of its row.
    if (matrixTab >= 5 && matrixTab <= 8) {
        if (r < 1 || c > 21 || r > 21)
            return std::nullopt;
        return TMatrixTarget{apForgettingUF, c - 1, r - 1};
    }
    return std::nullopt;
}

// ---- The window ----

std::function<QString(const QString &, const QString &)> TAnalysisDlg::ChooseImportFile =
    [](const QString &folder, const QString &name) {
        // Held in a std::function, so the chooser can be replaced. An empty result stands for a
        // cancelled dialog and ends Import1Click.
        QFileDialog dialog(nullptr, QString(), folder, QStringLiteral("Use statistic (*.csv)"));
        dialog.setObjectName(QStringLiteral("OpenDialog1"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(name);
        if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

TAnalysisDlg *AnalysisDlg() { return Instance; }

// Builds the widgets first and connects their signals afterwards, so filling the rows runs no
// handler. The window is not ready for use after this: FormShowing stays true, and nothing is
// drawn until FormShow has run.
TAnalysisDlg::TAnalysisDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    FormShowing = true;
    Instance = this;
    setObjectName(QStringLiteral("AnalysisDlg"));
    setWindowTitle(QStringLiteral("Analysis"));
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);

    auto bar = [this](const char *name, const QStringList &captions) {
        auto *b = new QTabBar(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setExpanding(false);
        b->setUsesScrollButtons(true);
        b->setDrawBase(false);
        SetTabs(b, captions);
        return b;
    };
    auto box = [this](const char *name) {
        auto *p = new TPaintBox(this);
        p->setObjectName(QString::fromLatin1(name));
        // A box that belongs to none of the three sources draws nothing. Repaint requests for
        // boxes of other pages are therefore harmless to the shared graphs.
        p->OnPaint = [this, p](QImage &canvas) {
            if (TableBox == p)
                PaintTable(canvas);
            else if (Graph.PaintBox == p)
                Graph.Paint();
            else if (Graph3D.PaintBox == p)
                Graph3D.Paint();
        };
        return p;
    };

    CatSet = bar("CatSet", UseCategoryCaptions());
    UseSet = bar("UseSet", UseSetCaptions(0, QString()));
    DiffTab = bar("DiffTab", DifficultyTabLabels());
    StabTab = bar("StabTab", StabilityTabLabels());
    RepTabSet = bar("RepTabSet", Numbered(QStringLiteral("Repetition: 1"), 2, 20, QStringLiteral("All Reps")));
    AFTabSet = bar("AFTabSet", AFactorCaptions(true, QStringLiteral("A-Factor: ")));
    LapsesTabSet = bar("LapsesTabSet", Numbered(QStringLiteral("Lapses: 0"), 1, 10, QStringLiteral("All Lapses")));
    SDiffTab = bar("SDiffTab", DifficultyTabLabels());
    // The stabilization row leaves out the first stability label, so its indexes are one lower
    // than those of StabTab; GraphChange adds the 1 back.
    QStringList stabilities = StabilityTabLabels();
    stabilities.removeFirst();
    SStabTab = bar("SStabTab", stabilities);
    GraphTabset = bar("GraphTabset", {QStringLiteral("Forgetting Index vs. Priority"), QStringLiteral("First Interval"),
                                      QStringLiteral("D-Factor vs. A-Factor"), QStringLiteral("First Grade vs. A-Factor"),
                                      QStringLiteral("Grade vs. Forgetting Index")});
    DistrTabs = bar("DistrTabs", {QStringLiteral("Intervals"), QStringLiteral("A-Factors"), QStringLiteral("Difficulties"),
                                  QStringLiteral("Repetitions"), QStringLiteral("Lapses")});
    AF3DTabSet = bar("AF3DTabSet", AFactorCaptions(false, QString()));
    ThreeDTabSet = bar("ThreeDTabSet", {QStringLiteral("R-Factor Matrix"), QStringLiteral("O-Factor Matrix"),
                                        QStringLiteral("Cases")});
    SIncDecayTabs = bar("SIncDecayTabs", DifficultyTabLabels());
    OFDecayTabs = bar("OFDecayTabs", AFactorCaptions(false, QString()));
    // The order of the captions has to agree with the mt constants, since the tab index is used as
    // TableTab, and with the ranges 0 to 4 and 5 to 8 in MatrixDoubleClickTarget.
    MatrixTabs = bar("MatrixTabs", {QStringLiteral("Recall"), QStringLiteral("Metric"), QStringLiteral("Cases"),
                                    QStringLiteral("R90"), QStringLiteral("SInc"), QStringLiteral("Intervals"),
                                    QStringLiteral("R-Factors"), QStringLiteral("O-Factors"), QStringLiteral("RF cases")});
    MatrixTabs->setToolTip(QStringLiteral("Matrix data describing the status of memory and the algorithm"));

    UsePaintBox = box("UsePaintBox");
    // Without tracking, moves would arrive only while a button is held, and XYLabel could not
    // follow the mouse.
    UsePaintBox->setMouseTracking(true);
    Curve17PaintBox = box("Curve17PaintBox");
    CurvePaintBox = box("CurvePaintBox");
    StabilizationPaintBox = box("StabilizationPaintBox");
    GraphPaintBox = box("GraphPaintBox");
    DistrPaintBox = box("DistrPaintBox");
    Curve3DPaintBox = box("Curve3DPaintBox");
    PaintBox3D = box("PaintBox3D");
    SIncDecayPaintBox = box("SIncDecayPaintBox");
    OFDecayPaintBox = box("OFDecayPaintBox");
    RecallPaint = box("RecallPaint");

    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    // Stacks the rows above the box on a new page. The layout takes the widgets over from the
    // window as children of the page, and the stretch of 1 gives the box the spare height.
    auto page = [this](const QString &caption, std::initializer_list<QTabBar *> rows, TPaintBox *paintBox) {
        auto *w = new QWidget(Notebook);
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(2, 2, 2, 2);
        v->setSpacing(0);
        for (QTabBar *r : rows)
            v->addWidget(r);
        v->addWidget(paintBox, 1);
        Notebook->addTab(w, caption);
    };
    // The order of the pages is a rule for the whole class: the ap constants, the hints in
    // GraphChange and paintBoxes() are all indexed by it. A new page has to go into each at the
    // same place.
    page(QStringLiteral("&Use"), {CatSet, UseSet}, UsePaintBox);
    page(QStringLiteral("&Forgetting"), {DiffTab, StabTab}, Curve17PaintBox);
    page(QStringLiteral("Forgetting (UF)"), {RepTabSet, AFTabSet, LapsesTabSet}, CurvePaintBox);
    page(QStringLiteral("Stabiliz."), {SDiffTab, SStabTab}, StabilizationPaintBox);
    page(QStringLiteral("&Graphs"), {GraphTabset}, GraphPaintBox);
    page(QStringLiteral("&Distributions"), {DistrTabs}, DistrPaintBox);
    page(QStringLiteral("3-D &Curves"), {AF3DTabSet}, Curve3DPaintBox);
    page(QStringLiteral("&3-D Graphs"), {ThreeDTabSet}, PaintBox3D);
    page(QStringLiteral("&S. decay"), {SIncDecayTabs}, SIncDecayPaintBox);
    page(QStringLiteral("&OF decay"), {OFDecayTabs}, OFDecayPaintBox);
    page(QStringLiteral("&Matrices"), {MatrixTabs}, RecallPaint);
    AFTabSet->hide(); // the first repetition shows the lapses row

    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    ViewMode = button("ViewMode", QString(), QStringLiteral("Switch display mode: all, topics, or items"));
    ViewCombo = new QComboBox(this);
    ViewCombo->setObjectName(QStringLiteral("ViewCombo"));
    ViewCombo->addItems({QStringLiteral("All elements"), QStringLiteral("Items only"), QStringLiteral("Topics only")});
    XYLabel = new QLabel(this);
    XYLabel->setObjectName(QStringLiteral("XYLabel"));
    Rotate = button("Rotate", QStringLiteral("&Rotate"), QStringLiteral("Rotate 3-D graphs"));
    Smooth = button("Smooth", QStringLiteral("&Smooth"),
                    QStringLiteral("Smooth by averaging across Z-values (i.e. repetition number by default)"));
    HelpBtn = button("HelpBtn", QStringLiteral("&Help"), QString());
    OK = button("OK", QStringLiteral("Close"), QStringLiteral("Close Analysis (Esc)"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ViewMode);
    bottom->addWidget(ViewCombo);
    bottom->addWidget(XYLabel, 1);
    bottom->addWidget(Rotate);
    bottom->addWidget(Smooth);
    bottom->addWidget(HelpBtn);
    bottom->addWidget(OK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook, 1);
    layout->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds a menu action with its handler. The shortcut is bound to the menu widget itself, so it
    // does not act across the window; the window's keys go through FKeys below.
    auto item = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                       std::function<void()> handler) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        return a;
    };
    MINext = item("MINext", QStringLiteral("&Next"), QStringLiteral("Next tab"), QKeySequence(Qt::CTRL | Qt::Key_Tab),
                  [this] { MINextClick(); });
    MIPrevious = item("MIPrevious", QStringLiteral("&Previous"), QStringLiteral("Previouse tab"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { MIPreviousClick(); });
    MINextSecondary = item("MINextSecondary", QStringLiteral("Next secondary"),
                           QStringLiteral("Next tab in the secondary row"), QKeySequence(Qt::Key_Tab),
                           [this] { MINextSecondaryClick(); });
    MIPreviousSecondary = item("MIPreviousSecondary", QStringLiteral("Previous secondary"),
                               QStringLiteral("Previous tab in the secondary row"), QKeySequence(Qt::SHIFT | Qt::Key_Tab),
                               [this] { MIPreviousSecondaryClick(); });
    PopupMenu1->addSeparator();
    Cutoffleft1 = item("Cutoffleft1", QStringLiteral("Cut off left"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Right),
                       [this] { Cutoffleft1Click(); });
    Cutoffright1 = item("Cutoffright1", QStringLiteral("Cut off right"), QString(),
                        QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { Cutoffright1Click(); });
    Cutofftop1 = item("Cutofftop1", QStringLiteral("Cut off top"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Down),
                      [this] { Cutofftop1Click(); });
    PopupMenu1->addSeparator();
    MIExport = item("MIExport", QStringLiteral("Export"), QStringLiteral("Export the displayed statistic"),
                    QKeySequence(), [this] { MIExportClick(); });
    Import1 = item("Import1", QStringLiteral("Import"), QString(), QKeySequence(), [this] { Import1Click(); });
    PopupMenu1->addSeparator();
    MIClose = item("MIClose", QStringLiteral("&Close"), QStringLiteral("Close the analysis window"),
                   QKeySequence(Qt::Key_Escape), [this] { close(); });
    InvUse1 = item("InvUse1", QString(), QString(), QKeySequence(Qt::ALT | Qt::Key_U), [this] { GoToPage(apUse); });
    InvDistributions1 = item("InvDistributions1", QString(), QString(), QKeySequence(Qt::ALT | Qt::Key_D),
                             [this] { GoToPage(apDistributions); });
    Inv3DCurves1 = item("Inv3DCurves1", QString(), QString(), QKeySequence(Qt::ALT | Qt::Key_C),
                        [this] { GoToPage(apCurves3D); });
    // Not shown: out of the menu (a hidden action would be disabled too).
    for (QAction *a : {InvUse1, InvDistributions1, Inv3DCurves1})
        PopupMenu1->removeAction(a);
    // The three page actions have just left the menu, so the dispatcher would not find them there
    // and gets them one by one.
    FKeys = new TKeyDispatcher(this);
    FKeys->AddMenu(PopupMenu1);
    for (QAction *a : {InvUse1, InvDistributions1, Inv3DCurves1})
        FKeys->AddAction(a);
    // Shift+Tab arrives as Backtab.
    FKeys->AddKey(QKeySequence(Qt::SHIFT | Qt::Key_Backtab), [this] { MIPreviousSecondaryClick(); });
    FKeys->AddKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { MIPreviousClick(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    connect(Notebook, &QTabWidget::currentChanged, this, [this] { GraphChange(); });
    connect(CatSet, &QTabBar::currentChanged, this, [this] { CatSetClick(); });
    connect(UseSet, &QTabBar::currentChanged, this, [this] { UseSetClick(); });
    // A redraw is all these rows need, since GraphChange reads their current index as it draws.
    // Rows with handlers of their own, such as RepTabSet, also store a number or refill another
    // row.
    for (QTabBar *b : {StabTab, DiffTab, SStabTab, SDiffTab, GraphTabset, ThreeDTabSet, OFDecayTabs, DistrTabs,
                       SIncDecayTabs})
        connect(b, &QTabBar::currentChanged, this, [this] { GraphChange(); });
    connect(MatrixTabs, &QTabBar::currentChanged, this, [this] {
        GraphChange();
        Notebook->setFocus();
    });
    connect(RepTabSet, &QTabBar::currentChanged, this, [this](int t) { RepTabSetChange(t); });
    connect(LapsesTabSet, &QTabBar::currentChanged, this, [this](int t) { LapsesTabSetChange(t); });
    connect(AFTabSet, &QTabBar::currentChanged, this, [this](int t) { AFTabSetChange(t); });
    connect(AF3DTabSet, &QTabBar::currentChanged, this, [this](int t) { AF3DTabSetChange(t); });
    // activated comes from a choice by the user and not from setCurrentIndex or setCurrentText.
    // FormShow can thus clear the combo without a redraw, and ViewModeClick has to call
    // ViewComboChange itself.
    connect(ViewCombo, &QComboBox::activated, this, [this] { ViewComboChange(); });
    connect(ViewMode, &QPushButton::clicked, this, [this] { ViewModeClick(); });
    connect(Rotate, &QPushButton::clicked, this, [this] { RotateClick(); });
    connect(Smooth, &QPushButton::clicked, this, [this] { SmoothClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { close(); });
    // The window's help context is that of the analysis page.
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { Services().MainWindow().OpenHelpTopic(QStringLiteral("analysis")); });

    UsePaintBox->installEventFilter(this);
    RecallPaint->installEventFilter(this);
    // The filter on the application lets eventFilter see the wheel over any child of the window,
    // not just over the two boxes above.
    qApp->installEventFilter(this);
    resize(900, 600);
}

TAnalysisDlg::~TAnalysisDlg()
{
    qApp->removeEventFilter(this);
    // The boxes are child widgets and die in the base class destructor, after Graph and Graph3D
    // are gone. Their paint functions reach both through this, so they are detached first.
    for (TPaintBox *p : paintBoxes())
        p->OnPaint = nullptr;
    Graph.PaintBox = nullptr;
    Graph3D.PaintBox = nullptr;
    // The test keeps the pointer when it already belongs to another window.
    if (Instance == this)
        Instance = nullptr;
    Services().ElementWindow().BringToFront();
}

// One box per page, in page order, so the notebook's index can be used as the array index.
std::array<TPaintBox *, 11> TAnalysisDlg::paintBoxes() const
{
    return {UsePaintBox,   Curve17PaintBox,   CurvePaintBox, StabilizationPaintBox,
            GraphPaintBox, DistrPaintBox,     Curve3DPaintBox, PaintBox3D,
            SIncDecayPaintBox, OFDecayPaintBox, RecallPaint};
}

// Folder of the daily series, or an empty string without a collection. The callers test for a
// collection before they build a file name from it.
QString TAnalysisDlg::statsFolder() const
{
    TDatabase *db = Database();
    return db ? db->DatabasePath() + QStringLiteral("/stats") : QString();
}

void TAnalysisDlg::RepaintAnalysisPages()
{
    // update() just queues a repaint. GraphChange can therefore call this before the new graph is
    // filled: the boxes paint once control is back in the event loop.
    for (TPaintBox *p : {GraphPaintBox, SIncDecayPaintBox, OFDecayPaintBox, CurvePaintBox, DistrPaintBox,
                         UsePaintBox, Curve3DPaintBox, PaintBox3D})
        p->update();
}

void TAnalysisDlg::SetViewModeGlyph(int mode)
{
    const int glyph = ViewModeGlyph(mode);
    // The image number is stored as a property of the button; its visible sign is the letter I, T
    // or A.
    ViewMode->setProperty("ImageIndex", glyph);
    ViewMode->setText(mode == 1 ? QStringLiteral("I") : mode == 2 ? QStringLiteral("T") : QStringLiteral("A"));
}

// Redraws the open page from its current tabs. It first turns everything off and lets the page's
// case turn on what it supports, so no button state, label or table is left over from the page
// before. A failure is reported, and the box is repainted all the same.
void TAnalysisDlg::GraphChange()
{
    if (FormShowing)
        return;
    Rotate->setEnabled(false);
    Smooth->setEnabled(false);
    XYLabel->clear();
    RepaintAnalysisPages();
    const int page = Notebook->currentIndex();
    ViewCombo->setVisible(page == apDistributions);
    ViewMode->setVisible(page == apDistributions);
    // The pages with flat graphs share Graph, so it is initialised before the case below fills it
    // for the open page.
    Graph.GraphInit();
    TableBox = nullptr;
    // Turned on again for the use page, the forgetting page at its first stability tab and the
    // SInc matrix. MIExportClick has a branch for each of these three pages.
    MIExport->setEnabled(false);
    static const char *const hints[] = {
        "Various daily statistics, e.g. retention, learning time, workload, etc.",
        "All forgetting curves collected by Algorithm QV-18",
        "All forgetting curves collected by Algorithm QV-15",
        "All stabilization curves computed by Algorithm QV-17",
        "Various correlation graphs, e.g. how priority affects retention",
        "Distribution of intervals, repetitions, difficulty, lapses, etc.",
        "Forgetting curves as surfaces",
        "Optimization matrices as surfaces",
        "Graphs that show how SInc slope is computed",
        "Graphs that show how D-Factors are computed",
        "Quorvalen Algorithm in numbers: optimization matrices",
    };
    if (page >= 0 && page <= apMatrices)
        Notebook->setToolTip(QString::fromLatin1(hints[page]));
    // Only the use page shows a series; the cut-offs of another page never
    // bring the last one back.
    if (page != apUse)
        Graph.DataQueue.reset();
    TDatabase *db = Database();
    try {
        switch (page) {
        case apUse:
            MIExport->setEnabled(true);
            Smooth->setEnabled(true);
            ShowUseGraph();
            break;
        case apForgetting:
            DiffTab->setVisible(StabTab->currentIndex() > 0);
            MIExport->setEnabled(StabTab->currentIndex() <= 0);
            ShowForgettingCurve(Graph, Curve17PaintBox, MemoryModel(), StabTab->currentIndex(),
                                DiffTab->currentIndex());
            break;
        case apForgettingUF:
            // The older algorithm's record may not be allocated. The page then gets no new curves,
            // and reading the record is avoided.
            if (OptimizationRecordAllocated())
                ShowUFForgettingCurves(Graph, CurvePaintBox, CommittedOptimizationRecord(), CurveAF, CurveRep);
            break;
        case apDistributions:
            // A row without a current tab reports -1, which is no distribution; it counts as the
            // first one.
            if (db)
                ShowDistribution(Graph, DistrPaintBox, TDistribution(std::max(0, DistrTabs->currentIndex())),
                                 db->DataRecord, MemoryModel().DifficultyDistribution, AnalysisViewMode());
            break;
        case apCurves3D:
            Rotate->setEnabled(true);
            if (OptimizationRecordAllocated())
                Show3DForgettingCurves(Graph3D, Curve3DPaintBox, CommittedOptimizationRecord(), Curve3DAF);
            break;
        case apStabilization:
            ShowStabilizationCurve(Graph, StabilizationPaintBox, SStabTab->currentIndex() + 1,
                                   SDiffTab->currentIndex() + 1);
            break;
        case apGraphs:
            if (db && OptimizationRecordAllocated())
                ShowCorrelationGraph(GraphTabset->currentIndex(), Graph, GraphPaintBox, db->DataRecord,
                                     CommittedOptimizationRecord());
            break;
        case apGraphs3D:
            Rotate->setEnabled(true);
            // Takes the box away from Graph3D first. When the record is not allocated, nothing
            // below sets a new surface, and the one from an earlier visit would be painted again.
            Graph3D.PaintBox = nullptr;
            // The third tab shows its matrix as numbers, so the box goes to TableBox and
            // PaintTable draws it instead of a surface.
            if (ThreeDTabSet->currentIndex() == 2) {
                TableBox = PaintBox3D;
                TableTab = mtCases;
            } else if (OptimizationRecordAllocated()) {
                if (ThreeDTabSet->currentIndex() == 1)
                    ShowOFactorSurface(Graph3D, PaintBox3D, CommittedOptimizationRecord());
                else
                    ShowRFactorSurface(Graph3D, PaintBox3D, CommittedOptimizationRecord());
            }
            break;
        case apSIncDecay: ShowSIncDecay(Graph, SIncDecayPaintBox, SIncDecayTabs->currentIndex() + 1); break;
        case apOFDecay:
            if (OptimizationRecordAllocated())
                ShowOFDecay(Graph, OFDecayPaintBox, CommittedOptimizationRecord(), OFDecayTabs->currentIndex() + 1);
            break;
        case apMatrices:
            MIExport->setEnabled(MatrixTabs->currentIndex() == mtSInc);
            TableBox = RecallPaint;
            TableTab = MatrixTabs->currentIndex();
            break;
        default: break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying analysis"), e);
    }
    // Runs after a reported failure too, and reaches the boxes that RepaintAnalysisPages leaves
    // out, such as RecallPaint. The test keeps an index of -1 out of the array.
    if (page >= 0 && page <= apMatrices)
        paintBoxes()[size_t(page)]->Invalidate();
}

// Steps to the neighbouring tab with wrap-around. The row's signals are blocked, so the call at
// the end is the single redraw; it also comes for a row with just one tab.
void TAnalysisDlg::StepTabControl(QTabBar *control, bool forward)
{
    const int n = control->count();
    if (n >= 2) {
        const QSignalBlocker block(control);
        // C++ keeps the sign of a remainder, hence the added n and the second remainder. With 5
        // tabs a step back from index 0 gives -1 % 5 = -1, then -1 + 5 = 4, the last tab.
        control->setCurrentIndex(((control->currentIndex() + (forward ? 1 : -1)) % n + n) % n);
    }
    GraphChange();
}

// Tells which rows may be stepped with their signals blocked, because GraphChange reads their
// index directly. CatSet, RepTabSet or AFTabSet must stay out: their handlers refill a row or
// store CurveRep and CurveAF, and would be skipped.
bool TAnalysisDlg::isTabControl(const QTabBar *row) const
{
    for (const QTabBar *c : {DiffTab, StabTab, SDiffTab, SStabTab, DistrTabs, SIncDecayTabs, MatrixTabs})
        if (row == c)
            return true;
    return false;
}

QTabBar *TAnalysisDlg::PrimaryRow() const
{
    switch (Notebook->currentIndex()) {
    case apUse: return CatSet;
    case apForgetting: return DiffTab;
    case apForgettingUF: return RepTabSet;
    case apStabilization: return SDiffTab;
    case apGraphs: return GraphTabset;
    case apDistributions: return DistrTabs;
    case apCurves3D: return AF3DTabSet;
    case apGraphs3D: return ThreeDTabSet;
    case apSIncDecay: return SIncDecayTabs;
    case apOFDecay: return OFDecayTabs;
    case apMatrices: return MatrixTabs;
    }
    return nullptr;
}

// The second row of the open page, or null where a step has nothing to act on. The choice between
// lapses and A-Factors has to follow the same rule as RepTabSetChange, or the hidden row would be
// stepped. The S. decay page gives its single row both here and in PrimaryRow.
QTabBar *TAnalysisDlg::SecondaryRow() const
{
    switch (Notebook->currentIndex()) {
    case apUse: return UseSet;
    case apForgetting: return StabTab;
    case apForgettingUF: return RepTabSet->currentIndex() > 0 ? AFTabSet : LapsesTabSet;
    case apStabilization: return SStabTab;
    case apSIncDecay: return SIncDecayTabs;
    }
    return nullptr;
}

void TAnalysisDlg::navigate(QTabBar *row, bool forward)
{
    if (!row)
        return;
    if (isTabControl(row)) {
        StepTabControl(row, forward);
        return;
    }
    const int n = row->count();
    // An empty row would make the remainder below divide by zero.
    if (n < 1)
        return;
    // As a click: the row's handlers run.
    row->setCurrentIndex(((row->currentIndex() + (forward ? 1 : -1)) % n + n) % n);
}

// Opens a page from code. The notebook's signal is blocked and GraphChange called directly, so
// there is one redraw, even when the page is already open and no signal would come.
void TAnalysisDlg::GoToPage(int page)
{
    {
        const QSignalBlocker block(Notebook);
        Notebook->setCurrentIndex(page);
    }
    GraphChange();
}

// ---- Tab handlers ----

void TAnalysisDlg::CatSetClick()
{
    TDatabase *db = Database();
    // The lower tabs depend on the category, so they are refilled before ShowUseGraph reads their
    // index.
    SetTabs(UseSet, UseSetCaptions(CatSet->currentIndex(), db ? db->CurrentTasklistName() : QString()));
    {
        // Blocked, since UseSetClick would draw the graph and the call below would draw it again.
        const QSignalBlocker block(UseSet);
        UseSet->setCurrentIndex(0);
    }
    ShowUseGraph();
    UsePaintBox->Invalidate();
}

void TAnalysisDlg::UseSetClick()
{
    if (FormShowing)
        return;
    ShowUseGraph();
    UsePaintBox->Invalidate();
}

// Shows the daily series chosen by the two rows of the use page. Reading and painting are guarded
// separately: the message tells which of them failed, and a failed read returns before the graph
// is touched.
void TAnalysisDlg::ShowUseGraph()
{
    TDatabase *db = Database();
    if (FormShowing || !db || !db->Opened())
        return;
    TUseSeries s;
    std::unique_ptr<TQueue> series;
    try {
        s = UseSeriesOf(CatSet->currentIndex(), UseSet->currentIndex(), CurrentTasklistNo,
                        db->CurrentTasklistName());
        // An empty name means that there is no series to show for the chosen tabs.
        if (s.Name.isEmpty())
            return;
        // Plain and tasklist series are loaded by name from the stats folder; the others are
        // derived, with today's day number as an input.
        series = s.Derived == TDerivedSeries::None || s.Derived == TDerivedSeries::Tasklist
                     ? LoadUseSeries(statsFolder(), s.Name)
                     : DeriveUseSeries(s.Derived, statsFolder(), db->Today());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading use statistics"), e);
        return;
    }
    try {
        // Ownership of the series is handed on here, so the local pointer must not be used after
        // this call.
        ShowUseSeries(Graph, UsePaintBox, std::move(series), s.Name, s.Caption, s.Divisor, db->Today());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error painting use statistics"), e);
    }
}

void TAnalysisDlg::RepTabSetChange(int tab)
{
    // The old CurveRep tells which lower row is showing, so it is read before it is overwritten.
    // From tab 0 to tab 3 CurveRep goes from 1 to 4 and the A-Factor row replaces the lapses row;
    // from tab 3 to tab 5 the rows stay as they are.
    const bool wasFirst = CurveRep == 1;
    CurveRep = uint8_t(tab + 1);
    if (tab == 0 && !wasFirst) {
        LapsesTabSet->show();
        AFTabSet->hide();
    } else if (tab != 0 && wasFirst) {
        AFTabSet->show();
        LapsesTabSet->hide();
    }
    GraphChange();
}

void TAnalysisDlg::LapsesTabSetChange(int tab)
{
    // For the first repetition CurveAF carries the lapses: tabs 0 to 10 become 1 to 11. "All
    // Lapses" at index 11 becomes 21 rather than 12, the same number "All AFs" gives in
    // AFTabSetChange.
    CurveAF = uint8_t(tab == 11 ? 21 : tab + 1);
    GraphChange();
}

void TAnalysisDlg::AFTabSetChange(int tab)
{
    // Tabs 0 to 19 become the A-Factor numbers 1 to 20, and "All AFs" at index 20 becomes 21.
    CurveAF = uint8_t(tab + 1);
    GraphChange();
}

void TAnalysisDlg::AF3DTabSetChange(int tab)
{
    // This row has no "All" tab, so the number stays within 1 to 20.
    Curve3DAF = uint8_t(tab + 1);
    GraphChange();
}

void TAnalysisDlg::ViewComboChange()
{
    const QString text = ViewCombo->currentText();
    // The function returns a reference, so this stores the mode that GraphChange passes to
    // ShowDistribution. Any text but the two named ones, the empty one included, gives 0.
    AnalysisViewMode() = text == QLatin1String("Items only") ? 1 : text == QLatin1String("Topics only") ? 2 : 0;
    GraphChange();
    if (OK->isVisible() && OK->isEnabled())
        OK->setFocus();
}

void TAnalysisDlg::ViewModeClick()
{
    ViewCombo->setCurrentText(NextViewModeText(ViewCombo->currentText()));
    ViewComboChange();
    // Comes last because ViewComboChange has to set the mode before the button can show it.
    SetViewModeGlyph(AnalysisViewMode());
}

// Turns the surface by swapping the X and Z labels and transposing the values. j starts at i + 1,
// so a pair such as [2][5] and [5][2] is exchanged once; over the full range the second exchange
// would undo the first. Another click turns the surface back.
void TAnalysisDlg::RotateClick()
{
    std::swap(Graph3D.XLabel, Graph3D.ZLabel);
    for (int i = 1; i <= 20; ++i)
        for (int j = i + 1; j <= 20; ++j)
            std::swap(Graph3D.Arr[i][j], Graph3D.Arr[j][i]);
    Graph3D.Paint();
}

void TAnalysisDlg::SmoothClick()
{
    Graph.SmoothGraph();
    // This box is enough, since GraphChange enables the Smooth button on the use page alone.
    UsePaintBox->Invalidate();
}

// ---- Local menu ----

void TAnalysisDlg::Cutoffleft1Click() { Graph.ReworkGraphX(CutOffLeftFrom(Graph.Count), Graph.Count); }

// Points count from 1. With 200 points the cut on the left asks for 10 to 200 and the cut on the
// right for 1 to 190.
void TAnalysisDlg::Cutoffright1Click() { Graph.ReworkGraphX(1, CutOffRightTo(Graph.Count)); }

void TAnalysisDlg::Cutofftop1Click() { CutOffTop(Graph); }

void TAnalysisDlg::MIExportClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    switch (Notebook->currentIndex()) {
    case apUse: {
        const QString file = statsFolder() + u'/' + UseSeriesName() + QStringLiteral(".csv");
        try {
            // The series is loaded again from the stats folder, so smoothing, zoom and cut-offs on
            // the screen do not reach the exported file.
            const auto series = LoadUseSeries(statsFolder(), UseSeriesName());
            // Import1Click takes its divisor from the same function, which keeps the scale of the
            // figures equal on the way out and back in.
            const QString text = UseSeriesCsv(*series, UseSeriesDivisor(UseSeriesName()), db->Today(),
                                              [db](int d) { return db->DayNoToDate(d); });
            RewriteFile(file, LearnerTextBytes(text));
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error exporting use statistic"), e);
            return;
        }
        // Reached only after the file was written; a failure has already returned above.
        ShellOpenWrittenFile(file);
        break;
    }
    case apForgetting: ExportForgettingCurve(db->DatabasePath()); break;
    case apMatrices:
        if (MatrixTabs->currentIndex() == mtSInc)
            ExportSInc90Matrix(db->DatabasePath());
        break;
    default: break;
    }
}

void TAnalysisDlg::Import1Click()
{
    TDatabase *db = Database();
    // This name decides what gets replaced, not the name of the chosen file: whichever CSV is
    // picked, its figures go to the .dat file of this series.
    const QString name = UseSeriesName();
    if (!db || !db->Opened() || name.isEmpty())
        return;
    const QString folder = statsFolder() + u'/';
    const QString csv = ChooseImportFile(folder, name + QStringLiteral(".csv"));
    if (csv.isEmpty() || !QFileInfo(csv).isFile())
        return;
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly)) {
        const EFOpenError e(csv + QStringLiteral(": ") + f.errorString());
        ErrorMsgExc(QStringLiteral("Cannot open file"), e);
        return;
    }
    const QString text = DecodeText(f.readAll());
    f.close();
    const QString dat = folder + name + QStringLiteral(".dat");
    // The copy is made before the text is parsed and the question asked, so it exists by the time
    // the data can be overwritten, and it stays behind when the answer is no. The random number
    // makes it unlikely, but not impossible, that an earlier copy has the same name.
    CopyFileChecked(dat, folder + name + QStringLiteral(".bak") + QString::number(RandomInt(1000)));
    const auto series = ParseUseSeriesCsv(text, UseSeriesDivisor(name),
                                          [db](const QString &date) { return db->DateStrToDayNo(date); });
    // Any other answer leaves the data file as it was.
    if (AskYesNoCancel(QStringLiteral("Write data to ") + dat + u'?') == mrYes)
        series->SaveToFile(dat);
    GraphChange();
}

void TAnalysisDlg::RecallPaintDblClick()
{
    // The position was stored by eventFilter at the press that precedes every double click.
    const auto target =
        MatrixDoubleClickTarget(MatrixTabs->currentIndex(), RecallPaint->width(), RecallPaint->height(), MouseX, MouseY);
    if (!target)
        return;
    {
        // Blocked because the tabs of the new page are not set yet; the call at the end draws the
        // final choice.
        const QSignalBlocker block(Notebook);
        Notebook->setCurrentIndex(target->Page);
    }
    if (target->Page == apForgetting) {
        SetTabChecked(DiffTab, target->Primary);
        SetTabChecked(StabTab, target->Secondary);
    } else {
        // As the user's choices: the fields and rows follow.
        RepTabSet->setCurrentIndex(target->Secondary);
        AFTabSet->setCurrentIndex(target->Primary);
    }
    GraphChange();
}

// ---- Showing and closing ----

void TAnalysisDlg::readSettings()
{
    TDatabase *db = Database();
    // Its default values serve for keys that are missing and for a collection without an INI file.
    const TAnalysisSettings d;
    try {
        TCustomIniFile *ini = db ? db->INIFile.get() : nullptr;
        auto read = [ini](const char *key, int def) {
            return ini ? ini->ReadInteger(DefaultsSection, QString::fromLatin1(key), def) : def;
        };
        const int page = read("Analysis page", d.Page);
        // QTabWidget would ignore a bad index silently. The exception also ends the reading, so
        // rows not reached yet keep the tab they have.
        if (page < 0 || page >= Notebook->count())
            throw ERangeError(QStringLiteral("Notebook: page index out of bounds (") + QString::number(page) + u')');
        {
            const QSignalBlocker block(Notebook);
            Notebook->setCurrentIndex(page);
        }
        SetTabChecked(CatSet, read("Use page", d.UsePage));
        // Has to stand between the two rows: it refills UseSet for the stored category and returns
        // it to its first tab. A lower tab selected earlier would be lost, or checked against the
        // captions of another category.
        CatSetClick();
        SetTabChecked(UseSet, read("Use subpage", d.UseSubpage));
        SetTabChecked(DistrTabs, read("Distributions page", d.DistributionsPage));
        SetTabChecked(GraphTabset, read("Graphs page", d.GraphsPage));
        SetTabChecked(MatrixTabs, read("Matrix", d.Matrix));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error in INI file"), e);
    }
}

TAnalysisSettings TAnalysisDlg::CurrentSettings() const
{
    // The values are matched by position, so their order has to follow the order of the fields in
    // TAnalysisSettings.
    return {Notebook->currentIndex(),  CatSet->currentIndex(),      UseSet->currentIndex(),
            DistrTabs->currentIndex(), GraphTabset->currentIndex(), MatrixTabs->currentIndex()};
}

void TAnalysisDlg::writeSettings()
{
    TDatabase *db = Database();
    if (!db || !db->INIFile)
        return;
    const TAnalysisSettings s = CurrentSettings();
    TCustomIniFile &ini = *db->INIFile;
    // The keys must be spelled as in readSettings; with a difference on one side the stored tab is
    // not found and the default comes back.
    ini.WriteInteger(DefaultsSection, QStringLiteral("Analysis page"), s.Page);
    ini.WriteInteger(DefaultsSection, QStringLiteral("Use page"), s.UsePage);
    ini.WriteInteger(DefaultsSection, QStringLiteral("Use subpage"), s.UseSubpage);
    ini.WriteInteger(DefaultsSection, QStringLiteral("Distributions page"), s.DistributionsPage);
    ini.WriteInteger(DefaultsSection, QStringLiteral("Graphs page"), s.GraphsPage);
    ini.WriteInteger(DefaultsSection, QStringLiteral("Matrix"), s.Matrix);
}

// Second half of the construction, called by ShowAnalysis for a new window. The stored tabs are
// set while FormShowing is true, which keeps CatSetClick from drawing. The flag must be false
// before the last line, or GraphChange would return at once.
void TAnalysisDlg::FormShow()
{
    FormShowing = true;
    // These agree with the first tabs of the newly built rows, which are not among the stored
    // settings.
    CurveAF = CurveRep = Curve3DAF = 1;
    AnalysisViewMode() = 0;
    TDatabase *db = Database();
    if (db && db->Opened())
        db->UpdateUseStatistics();
    SetViewModeGlyph(0);
    readSettings();
    ViewCombo->setCurrentIndex(-1);
    if (OK->isEnabled())
        OK->setFocus();
    if (db)
        setWindowTitle(QStringLiteral("Analysis of ") + db->DatabaseName + QStringLiteral(" (") +
                       FormatDateTime(QStringLiteral("mmm dd, yyyy"), db->TodayDate()) + QStringLiteral(") [") +
                       db->DatabasePath() + u']');
    FormShowing = false;
    GraphChange();
}

void TAnalysisDlg::closeEvent(QCloseEvent *event)
{
    // Written before the base class handles the event, while the rows still exist;
    // WA_DeleteOnClose removes the window afterwards.
    writeSettings();
    QWidget::closeEvent(event);
}

void TAnalysisDlg::changeEvent(QEvent *event)
{
    // The placement is restored when the window becomes active and saved when it stops being so.
    // Saving depends on the element window still being there.
    if (event->type() == QEvent::ActivationChange) {
        TDatabase *db = Database();
        if (isActiveWindow()) {
            if (db && db->Opened())
                RestoreWindowPlacement(this, QStringLiteral("Analysis"));
        } else if (Services().ElementWindow().Exists())
            SaveWindowPlacement(this, QStringLiteral("Analysis"));
    }
    QWidget::changeEvent(event);
}

void TAnalysisDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RepaintAnalysisPages();
    // QFontInfo gives a point size even for a font set in pixels, where QFont itself reports -1. A
    // 9-point font makes the row 29 pixels high.
    MatrixTabs->setFixedHeight(QFontInfo(font()).pointSize() + 20);
}

bool TAnalysisDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *w = ReceiverWidget(watched);
        // The filter hears the whole application, so wheel events of other windows are let
        // through. Those of this window are all consumed, which keeps a tab row or combo under the
        // mouse from changing its choice. A purely horizontal turn has a delta of 0 and does not
        // zoom.
        if (w && w->window() == this) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                Graph.ZoomInAtPixel(wheel->globalPosition().toPoint(), delta < 0 ? -0.03 : 0.03);
            return true;
        }
        return false;
    }
    if (watched == UsePaintBox) {
        // Only mouse events are read as such: the box also gets moves,
        // paints and the like.
        auto *m = dynamic_cast<QMouseEvent *>(event);
        // m is null for anything but a mouse event; None then leads to the default branch, where m
        // is not used.
        switch (m ? event->type() : QEvent::None) {
        case QEvent::MouseButtonPress:
            Graph.MouseDown(m->button(), m->modifiers(), int(m->position().x()), int(m->position().y()));
            break;
        case QEvent::MouseMove:
            Graph.MouseMove(m->buttons(), m->modifiers(), int(m->position().x()), int(m->position().y()));
            XYLabel->setText(Graph.DataLabelText(int(m->position().x()), int(m->position().y())));
            break;
        case QEvent::MouseButtonRelease: {
            int scroll = 0;
            Graph.MouseUp(m->button(), m->modifiers(), int(m->position().x()), int(m->position().y()), scroll);
            break;
        }
        default: break;
        }
    } else if (watched == RecallPaint) {
        // The position is kept in fields because RecallPaintDblClick gets no event to read it
        // from.
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            MouseX = int(m->position().x());
            MouseY = int(m->position().y());
        } else if (event->type() == QEvent::MouseButtonDblClick)
            RecallPaintDblClick();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Entry points ----

void ShowAnalysis()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TAnalysisDlg *w = Instance;
    if (!w) {
        // The window has no parent and no other owner: WA_DeleteOnClose deletes it when it closes,
        // and its destructor clears Instance. A window that is already open skips FormShow and so
        // keeps its tabs.
        w = new TAnalysisDlg();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->FormShow();
    } else
        w->show();
    w->raise();
    w->activateWindow();
}

void RefreshAnalysis()
{
    if (!Instance)
        return;
    Instance->GraphChange();
    // GraphChange has only queued the painting; this paints the window before control returns to
    // the caller.
    Instance->repaint();
}

void CloseAnalysis()
{
    if (!Instance)
        return;
    // close() writes the settings through closeEvent, but WA_DeleteOnClose deletes the window only
    // later, from the event loop. The direct delete removes it before this function returns, and
    // Qt drops the pending deletion along with the object.
    Instance->close();
    delete Instance;
}

void TAnalysisDlg::PaintTable(QImage &canvas)
{
    // The older algorithm's tables need the collection's record.
    if (TableTab >= mtIntervals && !OptimizationRecordAllocated()) {
        // A blank table stands in when there is no record to read from.
        canvas.fill(Qt::white);
        return;
    }
    static const QByteArray none;
    // Tables before mtIntervals get an empty array, as they do not depend on the older algorithm's
    // record.
    PaintMatrixTable(canvas, BuildMatrixTable(TableTab, TableTab >= mtIntervals ? CommittedOptimizationRecord() : none));
}
