// The memory matrices window and its views: what each graph kind and matrix
// tab puts into the 4-D graph, the bars and labels, rotation by the mouse,
// the commands by kind, the repaint hooks of the memory model's passes and
// the export.
#include "core/Shell.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionFixture.h"
#include "memory/analysis/Approximation.h"
#include "memory/analysis/MatrixFits.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/older/OFactorMatrix.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/StatisticsServices.h"
#include "statistics/analysis/MatrixViews.h"
#include "statistics/analysis/RotateForm.h"
#include "support/Screenshots.h"
#include "support/ServiceDoubles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Categories count from 1, whereas the arrays of the graph count from 0. Category c is therefore
// found at index c - 1 throughout the tests below.
double D(int c) { return DifficultyOfCategory(uint8_t(c)); }
double S(int c) { return StabilityOfCategory(uint8_t(c)); }
double R(int c) { return RetrievabilityOfCategory(uint8_t(c)); }

// Building a view changes state that outlives the graph, such as the kind of approximation. The
// fixture therefore copies the three shared states before a test and puts them back after it, and
// resets the memory model on both sides.
class MatrixViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MemoryModel().Reset();
        CreateOptimizationRecord(Record);
        FOldState = RotateFormState();
        FOldCommands = MatrixCommands();
        FOldApproximation = Approximation();
    }
    void TearDown() override
    {
        RotateFormState() = FOldState;
        MatrixCommands() = FOldCommands;
        Approximation() = FOldApproximation;
        MemoryModel().Reset();
    }
    // Indices are zero-based in the order slice, Z, X. For the three-dimensional views that means
    // difficulty, stability, retrievability.
    double Cell(int slice, int z, int x) const { return Graph.Arr[size_t(slice)][size_t(z)][size_t(x)]; }
    int Cases(int slice, int z, int x) const { return Graph.ArrCases[size_t(slice)][size_t(z)][size_t(x)]; }

    QByteArray Record;
    TGraph4D Graph;

private:
    TRotateFormState FOldState;
    TMatrixCommands FOldCommands;
    TApproximationState FOldApproximation;
};

TEST_F(MatrixViewsTest, GraphKindsSetUpTheirViews)
{
    // The angles are in radians. Overlay tells whether the view also carries an approximation, and
    // slices is the number of positions the difficulty bar can show.
    const struct {
        int kind;
        const char *title, *x, *z, *value;
        double alpha, beta;
        int diff, minCases, slices, xs, zs;
        bool overlay;
    } kinds[] = {
        {1, "Stability increase function", "Retrievability [%]", "Stability [days]", "Stability increase (quotient)",
         0.43, 0.33, 1, 0, 20, 20, 20, false},
        {2, "Approximation of stability increase", "Retrievability", "Stability", "SInc (fraction)", 0.43, 0.33, 10, 0,
         20, 20, 20, true},
        {3, "Recall", "Retrievability", "Stability", "Recall", 0.59, 0.52, 6, 5, 20, 20, 20, false},
        {4, "Approximation of recall", "Retrievability", "Stability", "Recall [%]", 0.59, 0.52, 6, 1, 20, 20, 20, true},
        {5, "Post lapse stability", "Retrievability", "Lapses", "Interval [days]", 0.59, 0.52, 1, 1, 1, 20, 20, false},
        {6, "Post lapse stability approximation", "Retrievability", "Lapses", "Interval [days]", 0.59, 0.52, 1, 1, 1,
         20, 20, true},
        {7, "Recall vs. Alertness (C x H)", "Homeostatic", "Circadian", "Recall [%]", 0.59, 0.52, 1, 1, 1, 24, 24,
         false},
        {8, "Forgetting curves", "Time (UF=[1..20])", "Repetition [1..20]", "Retention", 0.59, 0.52, 19, 1, 20, 20, 20,
         false},
        {9, "RF Matrix", "A-Factor [1..20]", "Repetition [1..20]", "R-Factor", 0.59, 0.52, 1, 0, 1, 20, 20, false},
    };
    // Indexed by the kind itself. Entry 0 is a placeholder, as the kinds in the table start at 1.
    const char *tabs[] = {"", "Stabilization", "SInc Approx", "Recall", "Recall Approx", "First Interval",
                          "PLS Approx", "Sleep", "Forgetting", "RF Matrix"};
    // The same graph is used for all kinds without clearing, so each build has to set its full
    // shape. After the 24 x 24 sleep view the next one must return to 20 x 20, and an
    // approximation must vanish when a view has none.
    for (const auto &k : kinds) {
        const TMatrixView view = BuildGraphView(Graph, k.kind, false, Record);
        EXPECT_EQ(view.Title, k.title);
        EXPECT_EQ(view.GraphTab, tabs[k.kind]);
        EXPECT_TRUE(view.MatrixTab.isEmpty());
        EXPECT_EQ(Graph.XLabel, k.x) << k.kind;
        EXPECT_EQ(Graph.ZLabel, k.z) << k.kind;
        EXPECT_EQ(Graph.YLabel, k.value) << k.kind;
        EXPECT_EQ(Graph.alpha, k.alpha);
        EXPECT_EQ(Graph.beta, k.beta);
        EXPECT_EQ(Graph.gamma, 0);
        EXPECT_EQ(Graph.TheDiff, k.diff) << k.kind;
        EXPECT_EQ(Graph.MinCases, k.minCases) << k.kind;
        EXPECT_EQ(Graph.CountD, k.slices);
        EXPECT_EQ(Graph.CountX, k.xs);
        EXPECT_EQ(Graph.CountZ, k.zs);
        EXPECT_EQ(Graph.PaintApprox, k.overlay) << k.kind;
        EXPECT_EQ(int(Graph.Arr.size()), k.slices);
        EXPECT_EQ(Graph.ApproxArr.empty(), !k.overlay);
    }
}

TEST_F(MatrixViewsTest, TheStabilityIncreaseAndRecallFills)
{
    // The three different categories 2, 3 and 4 reveal any swap of axes: the value has to appear
    // at [1][2][3] and nowhere else by chance.
    TMemoryModel &m = MemoryModel();
    m.SInc(2, 3, 4) = 2.75;
    m.SIncCount(2, 3, 4) = 8;
    m.RecallCount(2, 3, 4) = 8;
    m.Recall(2, 3, 4) = 6;
    Approximation().ApproximationParameters = {1.1, 0.9, 1.2, 0.8};
    BuildGraphView(Graph, gkSIncApprox, false, Record);
    // Building the view also selects the matching kind of approximation, a side effect on shared
    // state.
    EXPECT_EQ(Approximation().ApproximationKind, akStabilityIncrease);
    EXPECT_EQ(Cell(1, 2, 3), 2.75); // [D][S][R]
    EXPECT_EQ(Cases(1, 2, 3), 8);
    // A cell without cases still holds the model's starting value, and with a case limit of 0 this
    // view does not filter it out.
    EXPECT_EQ(Cell(0, 0, 0), m.SInc(1, 1, 1)); // the theoretical matrix without cases
    EXPECT_EQ(Graph.ApproxArr[1][2][3], SIncApproximationValue(1.1, 0.9, 1.2, 0.8, D(2), S(3), R(4)));
    EXPECT_EQ(Graph.XValStr[19], "100%");
    EXPECT_EQ(Graph.ZVAlStr[0], FormatFloat("0", S(1)));
    // The third argument asks for smoothed values in place of the stored ones.
    BuildGraphView(Graph, gkStabilization, true, Record);
    EXPECT_EQ(Cell(1, 2, 3), SmoothedSInc(D(2), S(3), R(4)));

    BuildGraphView(Graph, gkRecallApprox, false, Record);
    EXPECT_EQ(Approximation().ApproximationKind, akRecall);
    // The model stores the number recalled, so the view computes 100 x 6 / 8. The neighbour
    // without cases gives 0 and not a division by zero.
    EXPECT_EQ(Cell(1, 2, 3), 75); // [D][S][R]: 6 of 8 recalled
    EXPECT_EQ(Cases(1, 2, 3), 8);
    EXPECT_EQ(Cell(1, 2, 4), 0);
    EXPECT_EQ(Graph.ApproxArr[1][2][3], 100 * ApproximationValue(1.1, 0.9, 1.2, 0.8, D(2), 0, S(3), R(4)));
}

TEST_F(MatrixViewsTest, PostLapseSleepForgettingAndRFactorFills)
{
    TMemoryModel &m = MemoryModel();
    // The same retrievability and lapse at two places on the day scale. The view has no axis for
    // days, so 3 + 5 = 8 cases meet in one cell.
    m.PostLapseCases[size_t(PostLapseIndex(4, 2, 1))] = 3;
    m.PostLapseCases[size_t(PostLapseIndex(4, 2, 35))] = 5;
    BuildGraphView(Graph, gkPLSApprox, false, Record);
    EXPECT_EQ(Cases(0, 1, 3), 8); // summed over the day scale
    EXPECT_EQ(Cell(0, 1, 3), m.GetPostLapseDecay(4, 2));
    const TApproximationParameters &a = Approximation().ApproximationParameters;
    // The view has no axes for difficulty and stability, so the formula gets fixed values for
    // them, 0.5 and 1. Lapse 2 is at Z index 1.
    EXPECT_EQ(Graph.ApproxArr[0][1][3], ApproximationValue(a.A, a.B, a.C, a.D, 0.5, 2, 1, R(4)));
    EXPECT_EQ(Graph.XValStr[19], "1.00");
    EXPECT_EQ(Graph.ZVAlStr[4], "5");

    m.SleepRecall[size_t(SleepIndex(3, 5))] = 0.8;
    m.SleepRecallCases[size_t(SleepIndex(3, 5))] = 2;
    BuildGraphView(Graph, gkSleep, false, Record);
    EXPECT_EQ(Cell(0, 2, 4), 0.8); // [waking][sleep]
    // A sleep cell without data shows 0.666 and not 0. Its zero cases distinguish it from a
    // measured recall.
    EXPECT_EQ(Cell(0, 4, 2), 0.666);
    EXPECT_EQ(Cases(0, 4, 2), 0);
    EXPECT_EQ(Graph.XValStr[23], FormatFloat("0", 24 * SleepHoursOfCategory(24)));

    TOptimizationRecord rec(Record);
    // The record takes A-Factor, repetition and time category, each from 1. 150 recalled out of
    // 250 cases gives 60% at [6][3][2].
    rec.SetRet(7, 4, 3, 150);
    rec.SetRetCases(7, 4, 3, 250);
    rec.SetCell(TOptimizationMatrix::RFM, 6, 2, 3500);
    rec.SetCell(TOptimizationMatrix::Cases, 6, 2, 12);
    BuildGraphView(Graph, gkForgetting, false, Record);
    // Slices by A-Factor, Z by repetition, X by time.
    EXPECT_EQ(Cell(6, 3, 2), 60);
    EXPECT_EQ(Cases(6, 3, 2), 250);
    // Time categories without cases are filled from the decay of their curve: index 3 is category
    // 4, hence the factor 4 in the exponent.
    EXPECT_DOUBLE_EQ(Cell(6, 3, 3), 100 * std::exp(-CellForgettingCurveDecay(Record, 7, 4) * 4));
    EXPECT_DOUBLE_EQ(Cell(6, 0, 0), 100 * std::exp(-CellForgettingCurveDecay(Record, 1, 1))); // repetition 1
    BuildGraphView(Graph, gkRFMatrix, false, Record);
    // The R-Factor view has one slice, and its Z axis is the repetition. A-Factor 6 and repetition
    // 2 land at [0][1][5], with the stored 3500 divided by 1000.
    EXPECT_EQ(Cell(0, 1, 5), 3.5); // [repetition][A-Factor]
    EXPECT_EQ(Cases(0, 1, 5), 12);
}

TEST_F(MatrixViewsTest, MatrixTabsShowFitsOfSliceOne)
{
    TMemoryModel &m = MemoryModel();
    // Sixteen retrievability categories with 40 cases each give the fit a real slope. The increase
    // goes from 2.25 at category 5 to 6 at category 20.
    for (int r = 5; r <= 20; ++r) {
        m.SIncCount(3, 4, r) = 40;
        m.SInc(3, 4, r) = 1 + r / 4.0;
    }
    double A = 0, B = 0, gap = 0;
    int n = 0;
    // Repeats the fit that all four tabs below rely on. They differ in what they take from it: the
    // value at 90%, e^B, e^(A + B) or A.
    const double s90 = RecallAtR90Fit(A, B, gap, D(3), S(4), n);
    const struct {
        int tab;
        const char *title, *value;
        int minCases;
        double cell;
    } views[] = {
        {mkS90, "Stabilization at retrievability of 90%", "Stabilization at R=0.9", 0, s90},
        {mkSIncMin, "Minimum stabilization", "Minimum stabilization (SIncMin)", 30, std::exp(B)},
        {mkSIncMax, "Maximum stabilization", "Maximum stabilization (SIncMax)", 30, std::exp(A + B)},
        {mkGain, "Spacing effect as Stabilization Gain", "Gain", 30, A},
    };
    for (const auto &v : views) {
        const auto view = BuildMatrixView(Graph, v.tab, Record);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Title, v.title);
        EXPECT_EQ(view->GraphTab, "Matrices");
        EXPECT_EQ(Graph.YLabel, v.value);
        EXPECT_EQ(Graph.MinCases, v.minCases);
        // The matrix tabs put difficulty on X and stability on Z, so the cell for D(3) and S(4) is
        // [3][2].
        EXPECT_DOUBLE_EQ(Cell(0, 3, 2), v.cell) << v.title; // [S][D]
        EXPECT_EQ(Cases(0, 3, 2), n);
        EXPECT_EQ(Cell(1, 3, 2), 0); // only slice 1 is filled
        EXPECT_EQ(Graph.XValStr[1], "0.05");
        EXPECT_EQ(Graph.ZVAlStr[19], FormatFloat("0", S(20)));
        EXPECT_EQ(Graph.alpha, 0.43);
    }
    // These tabs exist as tables but have no 3-D view. The empty result tells the caller to leave
    // the graph as it is.
    for (const int none : {mkR90, mkCases, mkRF, mkIntervals, mkRFCases})
        EXPECT_FALSE(BuildMatrixView(Graph, none, Record)) << none;

    // Decay: the power law of the difficulty; OS: the same smoothed over
    // difficulty, which for laws without cases changes nothing.
    BuildMatrixView(Graph, mkDecay, Record);
    int cases = 0;
    double lnFactor = 0, factor = 0;
    const double E = RecallAtR90(D(7), cases, lnFactor, factor);
    // The law is 1 + (factor - 1) x S^E, so it tends to 1, meaning no increase, as a negative E
    // makes the power fade. X index 6 is difficulty 7, Z index 9 is stability 10.
    EXPECT_DOUBLE_EQ(Cell(0, 9, 6), 1 + (factor - 1) * std::pow(S(10), E));
    // Removes the cases entered above, since the smoothing leaves the values unchanged just when
    // no difficulty has cases of its own. The reference m stays usable after the reset.
    m.Reset();
    BuildMatrixView(Graph, mkDecay, Record);
    const double decay = Cell(0, 9, 6);
    BuildMatrixView(Graph, mkOS, Record);
    EXPECT_NEAR(Cell(0, 9, 6), decay, 1e-6);

    // 45 recalled out of 50. The 50 cases also exceed the limit of 45 that the recall tab sets.
    m.RecallCount(3, 4, 10) = 50;
    m.Recall(3, 4, 10) = 45;
    double deviation = 0, r90 = 0, slope = 0;
    cases = 0;
    const double recall = RecallAtR90Matrix(D(3), S(4), cases, deviation, r90, slope);
    BuildMatrixView(Graph, mkRecall, Record);
    EXPECT_EQ(Graph.MinCases, 45);
    EXPECT_EQ(Cell(0, 3, 2), recall);
    BuildMatrixView(Graph, mkMetric, Record);
    EXPECT_EQ(Graph.YLabel, "B-W Metric");
    EXPECT_EQ(Cell(0, 3, 2), deviation);
    EXPECT_EQ(Cases(0, 3, 2), 50);
}

TEST_F(MatrixViewsTest, TheOFactorViewLeavesTheFirstRepetitionEmpty)
{
    TOptimizationRecord rec(Record);
    // Repetition 1 gets cases that the view must not show. If the first row were not skipped, 99
    // would appear at [0][0][0].
    rec.SetCell(TOptimizationMatrix::Cases, 20, 1, 99);
    rec.SetCell(TOptimizationMatrix::Cases, 20, 5, 77);
    const auto view = BuildMatrixView(Graph, mkOF, Record);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Title, "O-Factor matrix");
    EXPECT_EQ(Graph.XLabel, "Difficulty [A-Factor]");
    EXPECT_EQ(Graph.ZLabel, "Stability [Rep categ]");
    for (int p = 0; p < 20; ++p) {
        EXPECT_EQ(Cell(0, 0, p), 0);
        EXPECT_EQ(Cases(0, 0, p), 0);
        EXPECT_EQ(Graph.XValStr[size_t(p)], "");
    }
    // This view runs through the A-Factors backwards: category 20 is at X index 0, and repetition
    // 5 at Z index 4.
    EXPECT_EQ(Cases(0, 4, 0), 77); // A-Factor category 21 - 1
    EXPECT_EQ(Cell(0, 4, 0), rec.Cell(TOptimizationMatrix::OFM, 20, 5) / 1000.0);
}

TEST_F(MatrixViewsTest, TheDragTurnsByStepsAndWraps)
{
    // The expected steps equal the distance divided by 300, with halves rounded to the even
    // number: 150 gives 0.5 and so 0, 450 gives 1.5 and so 2. The sign follows the direction of
    // the drag.
    const std::pair<int, int> steps[] = {{100, 0}, {150, 0}, {151, 1}, {449, 1}, {450, 2}, {-450, -2}};
    for (const auto &[distance, degrees] : steps)
        EXPECT_EQ(DragDegrees(distance), degrees) << distance;
    // Passing 360 wraps round, 359 + 2 = 361 becoming 1, yet 360 itself is kept. Downwards there
    // is no wrap: the position stops at 0.
    const std::tuple<int, int, int> turns[] = {{359, 2, 1}, {360, 0, 360}, {0, -1, 0}, {200, 1, 201}};
    for (const auto &[from, step, to] : turns)
        EXPECT_EQ(TurnedPosition(from, step), to) << from << "+" << step;
}

TEST_F(MatrixViewsTest, TheExportListsValuesCasesAndTheApproximation)
{
    MemoryModel().PostLapseCases[size_t(PostLapseIndex(1, 1, 1))] = 4;
    BuildGraphView(Graph, gkPLSApprox, false, Record);
    // The second argument is the smallest number of cases a value needs to be written. The cell
    // with 4 cases passes a limit of 2, the others have none.
    const QStringList lines = MatrixGraphCsv(Graph, 2).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], "Graph data for: Interval [days]");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Lapses\\Retrievability");
    EXPECT_TRUE(lines[4].startsWith("-,R=0%,R=23.14%,")) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].endsWith("R=100%,"));
    EXPECT_TRUE(lines[5].startsWith("-,RCat=1,RCat=2,"));
    // Only the cell with 2 cases or more stays in its row.
    EXPECT_EQ(lines[6], "L=1," + QString::number(Graph.Arr[0][0][0], 'f', 3) + ",");
    // A value that is left out writes no comma either, so a row without enough cases consists of
    // its label alone. Columns of such rows do not line up with the header.
    EXPECT_EQ(lines[7], "L=2,");
    const qsizetype cases = lines.indexOf("Cases recorded");
    ASSERT_EQ(cases, 6 + 20 + 2);
    // The table of cases is not filtered and lists all 20 columns, so its zeros explain the gaps
    // in the table of values.
    EXPECT_EQ(lines[cases + 1], "-,4," + QStringLiteral("0,").repeated(19));
    const qsizetype approx = lines.indexOf("Approximation");
    ASSERT_EQ(approx, cases + 1 + 20 + 2);
    EXPECT_EQ(lines[approx + 1], "D=1");
    EXPECT_EQ(lines[approx + 2].count(u','), 20);

    BuildGraphView(Graph, gkStabilization, false, Record);
    // With a limit of 0 every cell is written: 20 values and the label make 21 commas. This view
    // has a block for each difficulty, from 0 (1) to 1 (20).
    const QStringList sInc = MatrixGraphCsv(Graph, 0).split(QStringLiteral("\r\n"));
    EXPECT_EQ(sInc[2], "Stability [days]\\Retrievability [%]");
    EXPECT_EQ(sInc[4], "Difficulty=0 (1)");
    EXPECT_TRUE(sInc[7].startsWith("S=" + FormatFloat("0.#", S(1)) + ","));
    EXPECT_EQ(sInc[7].count(u','), 21);
    // The section exists just for views that carry an approximation, and the stabilization view
    // has none.
    EXPECT_EQ(sInc.indexOf("Approximation"), -1);
    EXPECT_TRUE(sInc.contains("Difficulty=1 (20)"));
}

// ---- The window ----

class MemoryMatricesWindow : public MatrixViewsTest {
protected:
    void SetUp() override
    {
        // The base class must come first. It saves the state found before the test, and saving
        // after the line below would store the defaults and restore those instead.
        MatrixViewsTest::SetUp();
        RotateFormState() = TRotateFormState();
    }
    // Goes through the tab bar, so the window reacts to its change signal as it would to a user.
    // Choosing the tab that is already current emits no signal and rebuilds nothing.
    static void Select(QTabBar *bar, int tab) { bar->setCurrentIndex(tab); }
};

TEST_F(MemoryMatricesWindow, KindsAreKeptForTheRunAndMatrixTabsWithoutAViewKeepTheGraph)
{
    {
        // The inner block destroys the first window before the second is made. What the second one
        // shows can then come from the shared state alone.
        TRotateForm form;
        form.FormShow();
        EXPECT_EQ(form.windowTitle(), "Stabilization at retrievability of 90%");
        EXPECT_TRUE(!form.TheMatrices->isHidden());
        Select(form.TheMatrices, mkMetric);
        EXPECT_EQ(form.windowTitle(), "Recall Metric");
        // There is no 3-D view for this tab, so the title and the graph of the metric have to
        // stay.
        Select(form.TheMatrices, mkR90);
        EXPECT_EQ(form.windowTitle(), "Recall Metric");
        EXPECT_EQ(form.TheGraph.YLabel, "B-W Metric");
        Select(form.TheGraphs, gkRecall);
        EXPECT_EQ(form.windowTitle(), "Recall");
        EXPECT_TRUE(form.TheMatrices->isHidden());
        EXPECT_EQ(Approximation().ApproximationKind, akRecall); // the recall fill's kind
    }
    // The pointer to the open window is cleared on destruction, while the chosen kind survives it.
    EXPECT_EQ(RotateForm(), nullptr);
    EXPECT_EQ(RotateFormState().GraphKind, gkRecall);
    TRotateForm again;
    again.FormShow();
    EXPECT_EQ(again.TheGraphs->currentIndex(), gkRecall);
    EXPECT_EQ(again.windowTitle(), "Recall");
}

TEST_F(MemoryMatricesWindow, ViewsSetTheBarsInWholeDegrees)
{
    TRotateForm form;
    form.FormShow();
    // The bars hold whole degrees of the angles in radians: 0.43 is 24.6 and becomes 25, 0.33
    // becomes 19, 0.59 becomes 34 and 0.52 becomes 30.
    const struct {
        int kind, alpha, beta, diff, cases;
    } kinds[] = {{gkStabilization, 25, 19, 1, 0}, {gkSIncApprox, 25, 19, 10, 0}, {gkRecall, 34, 30, 6, 5},
                 {gkForgetting, 34, 30, 19, 1}, {gkSleep, 34, 30, 1, 1}};
    for (const auto &k : kinds) {
        Select(form.TheGraphs, k.kind);
        EXPECT_EQ(form.TrackBar1->value(), k.alpha) << k.kind;
        EXPECT_EQ(form.TrackBar2->value(), k.beta) << k.kind;
        EXPECT_EQ(form.DiffBar->value(), k.diff) << k.kind;
        EXPECT_EQ(form.CasesBar->value(), k.cases) << k.kind;
        EXPECT_EQ(form.TheGraph.TheDiff, k.diff);
        // The graph takes the rounded angle back from the bar, so it no longer holds exactly 0.43.
        EXPECT_EQ(form.TheGraph.alpha, k.alpha / DegreesPerRadian);
    }
    // The factor matrix has a single slice and no difficulty, so there is nothing for the bar to
    // choose.
    Select(form.TheGraphs, gkRFMatrix);
    EXPECT_TRUE(form.DiffBar->isHidden());
    EXPECT_EQ(form.DifficultyLabel->text(), "Diff: N/A");
    Select(form.TheGraphs, gkStabilization);
    form.DiffBar->setValue(11);
    EXPECT_EQ(form.DifficultyLabel->text(), "Diff: 0.5");
    EXPECT_EQ(form.TheGraph.TheDiff, 11);
    // Choosing a matrix tab returns the bar to its start.
    Select(form.TheGraphs, gkMatrices);
    form.DiffBar->setValue(5);
    Select(form.TheMatrices, mkGain);
    EXPECT_EQ(form.DiffBar->value(), 1);
}

TEST_F(MemoryMatricesWindow, TheCasesLabelCountsTheShownSlice)
{
    TMemoryModel &m = MemoryModel();
    // Slice 1 holds 4 + 1 cases and slice 2 holds 50. The label sums the cells of the shown slice
    // that reach the limit given in brackets, so a limit of 2 leaves 4.
    m.SIncCount(1, 2, 3) = 4;
    m.SIncCount(1, 5, 3) = 1;
    m.SIncCount(2, 2, 3) = 50;
    TRotateForm form;
    form.FormShow();
    Select(form.TheGraphs, gkStabilization);
    EXPECT_EQ(form.CasesLabel->text(), "Cases: 5 (0)");
    form.CasesBar->setValue(2);
    EXPECT_EQ(form.CasesLabel->text(), "Cases: 4 (2)");
    EXPECT_EQ(form.TheGraph.MinCases, 2);
    form.DiffBar->setValue(2);
    EXPECT_EQ(form.CasesLabel->text(), "Cases: 50 (2)");
    // The sleep view has one slice: beyond it the label keeps its text.
    Select(form.TheGraphs, gkSleep);
    const QString before = form.CasesLabel->text();
    // Position 3 has no slice behind it. The handler must not read the arrays there, as they have
    // one entry.
    form.DiffBar->setValue(3);
    EXPECT_EQ(form.CasesLabel->text(), before);
}

TEST_F(MemoryMatricesWindow, TheMouseTurnsTheGraphAwayFromWhereTheDragBegan)
{
    TRotateForm form;
    form.FormShow();
    Select(form.TheGraphs, gkStabilization); // 25 and 19 degrees
    form.PaintBox1MouseDown(10, 10);
    // The drag is 140 and 150 pixels, and both still round to 0 degrees.
    form.PaintBox1MouseMove(150, 160);
    EXPECT_EQ(form.TrackBar1->value(), 25);
    EXPECT_EQ(form.TrackBar2->value(), 19);
    // The distance is measured from where the button went down, not from the last move. The
    // pointer is 450 pixels away, which is 2 degrees per event, so two equal events turn the graph
    // from 25 to 29.
    form.PaintBox1MouseMove(460, 10);
    form.PaintBox1MouseMove(460, 10);
    EXPECT_EQ(form.TrackBar1->value(), 29);
    EXPECT_EQ(form.TheGraph.alpha, 29 / DegreesPerRadian);
    form.PaintBox1MouseUp();
    // Once the button is released, moves are ignored, however far they go.
    form.PaintBox1MouseMove(900, 900);
    EXPECT_EQ(form.TrackBar1->value(), 29);
    form.TrackBar1->setValue(359);
    form.PaintBox1MouseDown(0, 0);
    // 500 / 300 rounds to 2. The first angle wraps from 359 to 1, and the second goes from 19 down
    // to 17.
    form.PaintBox1MouseMove(500, -500);
    EXPECT_EQ(form.TrackBar1->value(), 1);
    EXPECT_EQ(form.TrackBar2->value(), 17);
}

TEST_F(MemoryMatricesWindow, PassesRepaintOnItemsOneElevenTwentyOne)
{
    StatisticsServices().RefreshMatrixView(1); // no window: nothing
    EXPECT_FALSE(StatisticsServices().MatrixWindowExists());
    TRotateForm form;
    form.FormShow();
    EXPECT_TRUE(StatisticsServices().MatrixWindowExists());
    Select(form.TheGraphs, gkStabilization);
    TMemoryModel &m = MemoryModel();
    int cases = 0;
    // The list checks that items 10 and 20 are passed over and that 1, 11 and 21 refill the graph.
    for (const auto &[item, refreshed] : {std::pair{10, false}, {11, true}, {20, false}, {21, true}, {1, true}}) {
        // The rising count shows whether the graph was refilled. At item 20 the model holds 3
        // while the graph still has the 2 from item 11, so the comparison is false.
        m.SIncCount(1, 1, 1) = ++cases;
        StatisticsServices().RefreshMatrixView(item);
        EXPECT_EQ(form.TheGraph.ArrCases[0][0][0] == cases, refreshed) << item;
    }
}

TEST_F(MemoryMatricesWindow, ComputeRunsTheCommandOfTheKind)
{
    TRotateForm form;
    form.FormShow();
    QStringList calls;
    // Starts true and turns false as soon as one command finds the button disabled. The final
    // check thus proves that the button was off during a command, and the check in the loop that
    // it came back on.
    bool enabledDuring = true;
    auto record = [&calls, &form, &enabledDuring](const char *what) {
        return [&calls, &form, &enabledDuring, what] {
            calls << what;
            enabledDuring = enabledDuring && form.ComputeBtn->isEnabled();
        };
    };
    // Replaces the real passes over the collection with entries in a list. The fixture puts the
    // real commands back after the test.
    MatrixCommands() = {record("matrices"), record("search"), record("sleep"), record("parameter"),
                        [&calls](int kind) { calls << QStringLiteral("smooth %1").arg(kind); }};
    // Indexed by kind. The kinds with an approximation run the search, the other memory matrices
    // are recomputed, sleep has its own command, and the last two have none.
    const char *expected[] = {"matrices", "matrices", "search",  "matrices", "search",
                              "matrices", "search",   "sleep",   "",         ""};
    for (int kind = 0; kind <= 9; ++kind) {
        Select(form.TheGraphs, kind);
        calls.clear();
        form.ComputeBtnClick();
        EXPECT_EQ(calls.join(u' '), expected[kind]) << kind;
        // For these three kinds the search has to fit the view on screen, so the kind of
        // approximation carries the same number.
        if (kind == 2 || kind == 4 || kind == 6)
            EXPECT_EQ(Approximation().ApproximationKind, kind);
        EXPECT_TRUE(form.ComputeBtn->isEnabled());
    }
    EXPECT_FALSE(enabledDuring);
    // An approximation view smooths the measured matrix behind it: kinds 2, 4 and 6 pass 1, 3 and
    // 5. The matrices page and the last three kinds do nothing.
    const char *smoothing[] = {"", "smooth 1", "smooth 1", "smooth 3", "smooth 3", "smooth 5", "smooth 5", "", "", ""};
    for (int kind = 0; kind <= 9; ++kind) {
        Select(form.TheGraphs, kind);
        calls.clear();
        form.SmoothingClick();
        EXPECT_EQ(calls.join(u' '), smoothing[kind]) << kind;
    }
    calls.clear();
    form.MIParameteroptimization->trigger();
    EXPECT_EQ(calls, QStringList{"parameter"});
}

TEST_F(MemoryMatricesWindow, EscStopsASearchBeforeItClosesTheWindow)
{
    TRotateForm form;
    form.show();
    // The service sets the flag of the open window, which is how the code that runs a search
    // reaches it without knowing the form.
    StatisticsServices().SetRunningApproximation(true);
    EXPECT_TRUE(StatisticsServices().RunningApproximation());
    form.CancelClick();
    EXPECT_FALSE(form.RunninApproximation);
    form.RunninApproximation = true; // a search that ended by itself
    // While the flag is set, closing merely clears it and the window stays. The same action closes
    // the window the second time.
    form.Close1->trigger();
    EXPECT_FALSE(form.RunninApproximation);
    EXPECT_TRUE(form.isVisible());
    form.Close1->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MemoryMatricesWindow, ResetsRebuildTheViewInItsOwnShape)
{
    TMemoryModel &m = MemoryModel();
    m.SInc(1, 1, 1) = 7;
    m.SIncCount(1, 1, 1) = 3;
    m.RecallCount(1, 1, 1) = 3;
    TRotateForm form;
    form.FormShow();
    // A view with one slice, unlike the stabilization view with 20. The reset must rebuild it as
    // it is and not fill it with another matrix.
    Select(form.TheGraphs, gkFirstInterval);
    form.ResetCasesClick();
    EXPECT_EQ(m.SIncCount(1, 1, 1), 0);
    // Resetting the cases clears the counts and keeps the values learned from them.
    EXPECT_EQ(m.SInc(1, 1, 1), 7);
    EXPECT_EQ(form.TheGraph.CountD, 1);
    EXPECT_EQ(form.TheGraph.Arr.size(), 1u);
    EXPECT_EQ(form.windowTitle(), "Post lapse stability");
    // The full reset also returns the window to the matrices page, both in the tab bar and in the
    // state kept for the next window.
    form.ResetClick();
    EXPECT_EQ(form.TheGraphs->currentIndex(), gkMatrices);
    EXPECT_EQ(RotateFormState().GraphKind, gkMatrices);
    EXPECT_NE(m.SInc(1, 1, 1), 7); // the theoretical matrix again
    EXPECT_EQ(form.windowTitle(), "Stabilization at retrievability of 90%");
}

TEST_F(MemoryMatricesWindow, TheAverageBoxAndTheSearchRefillTheirViewOnly)
{
    TMemoryModel &m = MemoryModel();
    m.SInc(2, 2, 2) = 9;
    m.SIncCount(2, 2, 2) = 30;
    TRotateForm form;
    form.FormShow();
    Select(form.TheGraphs, gkStabilization);
    EXPECT_EQ(form.TheGraph.Arr[1][1][1], 9);
    form.AverageBox->setChecked(true);
    // Changing the box in code does not emit the click signal, so the handler is called directly
    // to refill the graph.
    form.AverageBoxClick();
    EXPECT_TRUE(StatisticsServices().AverageBoxChecked());
    EXPECT_EQ(form.TheGraph.Arr[1][1][1], SmoothedSInc(D(2), S(2), R(2)));
    // A fill of another shape leaves a post-lapse view alone.
    Select(form.TheGraphs, gkFirstInterval);
    // A stability increase has 20 slices, the post-lapse view one. If the refresh ignored the view
    // on screen, the array would grow to 20.
    StatisticsServices().RefreshApproximation(akStabilityIncrease);
    EXPECT_EQ(form.TheGraph.Arr.size(), 1u);
}

TEST_F(MemoryMatricesWindow, TheSubsetIsKeptForTheRun)
{
    const QString before = MatrixSubsetFile();
    // The chooser is a static member that a test can replace, so no dialog opens. It belongs to
    // the class and not to the form, and therefore has to be put back at the end together with the
    // file name.
    const auto chooser = TRotateForm::ChooseSubsetFile;
    TRotateForm form;
    TRotateForm::ChooseSubsetFile = [] { return QStringLiteral("/tmp/chosen.sub"); };
    form.Button1Click();
    EXPECT_EQ(MatrixSubsetFile(), "/tmp/chosen.sub");
    // A chooser that returns no name stands for a cancelled dialog, after which the earlier choice
    // stays.
    TRotateForm::ChooseSubsetFile = [] { return QString(); };
    form.Button1Click();
    EXPECT_EQ(MatrixSubsetFile(), "/tmp/chosen.sub");
    TRotateForm::ChooseSubsetFile = chooser;
    MatrixSubsetFile() = before;
}

// Uses a real collection, because the export writes into its report folder. It does not inherit
// the saving of window state, so the test below does that itself.
class MemoryMatricesExport : public CollectionFixture {};

TEST_F(MemoryMatricesExport, ExportWritesTheReportNamedByTheTitleAndOpensIt)
{
    ASSERT_TRUE(CreateCollection());
    TRecordingLauncher launcher;
    // The recording launcher keeps the export from opening a program and notes the file it was
    // asked to open. The previous launcher is returned and restored at the end.
    TShellLauncher *old = SetShellLauncher(&launcher);
    const TRotateFormState state = RotateFormState();
    RotateFormState() = TRotateFormState();
    RotateFormState().GraphKind = gkRecall;
    {
        TRotateForm form;
        form.resize(1300, 685);
        form.FormShow();
        form.ExportBtnClick();
        // The file name is the title of the view, so the kind set above decides where the report
        // goes.
        const QString file = Services().Collection().GetReportPath() + "/Recall.csv";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_TRUE(f.readAll().startsWith("Graph data for: Recall\r\n\r\nStability\\Retrievability\r\n"));
        ASSERT_EQ(launcher.Opened.size(), 1);
        EXPECT_EQ(launcher.Opened[0].toLocalFile(), file);
        // Changes the state directly, without the tab bar, so the window has to be told to
        // refresh.
        RotateFormState().GraphKind = gkStabilization;
        form.RefreshView();
        form.Repaint();
        form.show();
        // Showing and painting wait in the event queue. Without this call the picture could be
        // taken before the window has drawn its content.
        QApplication::processEvents();
        KeepScreenshot(&form, QStringLiteral("memory_matrices_stabilization"));
        form.TheGraphs->setCurrentIndex(gkMatrices);
        form.TheMatrices->setCurrentIndex(mkS90);
        QApplication::processEvents();
        KeepScreenshot(&form, QStringLiteral("memory_matrices_s90"));
    }
    RotateFormState() = state;
    SetShellLauncher(old);
}

} // namespace
