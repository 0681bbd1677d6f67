// The Alertness (H) and Alertness (C) pages: the graph filled from the
// research categories, the curve and model buttons and the edits.
#include "support/Screenshots.h"
#include "SleepFixture.h"
#include "memory/HistoryFixture.h"

#include "core/numeric/Numeric.h"
#include "core/text/NumberDateFormat.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/window/AlertnessCharts.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "statistics/graphs/Graph.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Checks how recall averaged by hour class turns into the points, model curves and labels of two
// pages of the sleep window. One test writes the research arrays by hand and fills a bare graph.
// The others open a TSleepForm, most of them on a built sleep log and repetition history, then
// click or type and read back the form's graph, its labels and the global settings. Log,
// statistics and settings are shared by the whole process, so the fixture resets them around each
// test. The pages must be installed before a form is made.
constexpr int D = 7700;

class AlertnessChartsTest : public HistoryFixture {
protected:
    std::unique_ptr<TSleepForm> Form;

    // Starts from an empty log and fixed settings, so that the tests can compare the edits with
    // exact texts such as 0.2 and 5.5.
    void SetUp() override
    {
        HistoryFixture::SetUp();
        ResetSleepUnit();
        SleepStatistics.clear();
        ModelWaking = UseRetrievability = ResearchExport = false;
        MinSleepBlock = 0.2;
        SetHomeostaticHalfLife(5.5);
        SleepLog = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        Form.reset();
        SleepWindowPages() = {};
        ModelWaking = UseRetrievability = false;
        // One test types a half-life of 4, which would otherwise carry over into the tests after
        // it.
        SetHomeostaticHalfLife(5.5);
        SleepStatistics.clear();
        ResetSleepUnit();
    }
    // A day counts as 1, so the hour is added as a fraction: T(D, 6) lies 0.25 after the start of
    // day D.
    static TDateTime T(int day, double hour) { return SleepDayToDate(day) + hour / 24; }
    // Nights 23:00 to 07:00 and an item repeated at hours 8 to 22 each day,
    // recalled in the morning and forgotten late.
    void Learning(int days)
    {
        for (int d = D; d < D + days; ++d)
            ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 23), T(d + 1, 7)));
        ComputeSleepStatistics(true);
        const int e = NewElement(etItem, esMemorized, 3, 0, 5);
        int head = 0;
        // Repetitions begin one day after the first night, so each has a waking at 7:00 before it:
        // the one at 8:15 comes 1.25 hours after waking, the one at 22:15 comes 15.25 hours after.
        for (int d = D + 1; d < D + days; ++d)
            for (int h = 8; h <= 22; h += 2) {
                TRepHistRecord r;
                ClearRepetitionRecord(r);
                r.ElNo = e;
                r.RepDate = T(d, h + 0.25);
                r.TheHour = h + 0.25;
                r.Repetitions = 3;
                // Before 16:00 the grade is 4. Later a 1 falls where d + h divides by 3: on day
                // 7701 at h = 18, on 7702 at 20, on 7703 at 16 and 22. The late classes thus mix
                // passes and failures, which gives the fit a decline to find.
                r.Grade = int8_t(h < 16 ? 4 : (d + h) % 3 == 0 ? 1 : 4);
                // The record links to the head so far; the element gets its head only when the
                // whole history is written.
                r.Next = head;
                AppendRepetitionRecord(r, head);
            }
        SetHead(e, head);
    }
    void ShowPage(int page)
    {
        InstallSleepPages();
        Form = std::make_unique<TSleepForm>();
        Form->resize(830, 610);
        Form->show();
        QCoreApplication::processEvents();
        Form->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(page);
        // Pending events are run so that the page has been shown and painted before a test reads
        // the graph.
        QCoreApplication::processEvents();
    }
    template <typename W> W *Find(const char *name) { return Form->findChild<W *>(QString::fromLatin1(name)); }
};

TEST_F(AlertnessChartsTest, ClassesBelowTheThresholdHaveNoValues)
{
    std::fill(ResearchCounts.begin(), ResearchCounts.end(), 0);
    for (int c = 0; c < ResearchCategories; ++c) {
        ResearchCounts[c] = 100;
        RecallAverages[c] = 50 + c;
        HomeostaticAverages[c] = 0.5;
        CircadianAverages[c] = 0.25;
        AlertnessAverages[c] = 1;
        CoverageAverages[c] = 0.75;
    }
    // With these two large classes the threshold is 25, which puts index 7 with 24 cases just
    // below it and index 8 with 25 cases exactly on it.
    ResearchCounts[2] = 6000;
    ResearchCounts[3] = 4000;
    ResearchCounts[7] = 24;
    ResearchCounts[8] = 25;
    EXPECT_EQ(AlertnessCaseThreshold(), 25);
    TGraph g;
    double deviation = -1;
    FillAlertnessGraph(g, deviation, 40, 80);
    // Graph points count from 1 and research classes from 0, so class 7 is point 8 and stands at X
    // = 7.
    EXPECT_EQ(g.X[8], 7);
    EXPECT_EQ(g.Y[8], 0);
    EXPECT_EQ(g.C[8], 0);
    for (const TNumbers *a : {&g.Apx1, &g.Apx2, &g.Apx3, &g.Apx4})
        EXPECT_EQ((*a)[8], MissingApproxValue);
    EXPECT_EQ(g.Y[9], 58);
    EXPECT_EQ(g.C[9], 25);
    // Averages from 0 to 1 are spread over the range 40 to 80 passed in: 0.5 gives 40 + 0.5 x 40 =
    // 60 and 0.25 gives 50. Coverage runs the other way: 0.75 is drawn at 40 + (1 - 0.75) x 40 =
    // 50.
    EXPECT_DOUBLE_EQ(g.Apx1[9], 60);
    EXPECT_DOUBLE_EQ(g.Apx2[9], 50);
    EXPECT_DOUBLE_EQ(g.Apx3[9], 80);
    EXPECT_DOUBLE_EQ(g.Apx4[9], 50);
    // The deviation went in as -1, so this shows that the fill has written it.
    EXPECT_GE(deviation, 0);
    // Few cases: the threshold is at least 1.
    ResearchCounts[2] = ResearchCounts[3] = 10;
    EXPECT_EQ(AlertnessCaseThreshold(), 1);
}

TEST_F(AlertnessChartsTest, TheHomeostaticPageFitsItsModelAndKeepsBadEdits)
{
    Learning(30);
    ShowPage(spAlertnessH);
    TGraph &g = *Form->Graph;
    EXPECT_EQ(g.PaintBox, Find<TPaintBox>("AlertnessPaintBox"));
    EXPECT_EQ(g.XLabel, QStringLiteral("Time from waking [h]"));
    EXPECT_EQ(g.YLabel, QStringLiteral("Recall [%]"));
    EXPECT_EQ(g.Count, 25);
    EXPECT_EQ(g.XCalibrations, 25);
    EXPECT_GT(ResearchCases, 0);
    EXPECT_EQ(Find<QLabel>("RepCases")->text(), QStringLiteral("   Repetition Cases: %1").arg(ResearchCases));
    double a = 0, b = 0;
    FitRecallDecline(a, b);
    EXPECT_EQ(Find<QLabel>("FormulaAlert")->text(),
              QStringLiteral("   Formula: Grade=exp(") + FormatFloat(QStringLiteral("0.####"), a) +
                  QStringLiteral("*Wakefulness+") + FormatFloat(QStringLiteral("0.##"), b) + QStringLiteral(")"));
    EXPECT_EQ(Find<QLineEdit>("MinLengthE")->text(), QStringLiteral("0.2"));
    EXPECT_EQ(Find<QLineEdit>("HalflifeEdit")->text(), QStringLiteral("5.5"));

    // "Model": the homeostatic curve becomes the fit, clipped to the Y range.
    Find<QToolButton>("ModelButton")->click();
    EXPECT_TRUE(ModelWaking);
    for (int i = 1; i <= 25; ++i) {
        EXPECT_GE(g.Apx1[i], g.YMin) << i;
        EXPECT_LE(g.Apx1[i], g.YMax) << i;
        // Point i stands for hour i - 1, as waking itself is hour 0.
        EXPECT_DOUBLE_EQ(g.Apx1[i], std::clamp(SafeExp(a * (i - 1) + b), g.YMin, g.YMax)) << i;
    }

    // A wrong number changes nothing; a right one sets the half-life and the decay.
    QLineEdit *half = Find<QLineEdit>("HalflifeEdit");
    // A copy, because g is the form's live graph and a repaint would change both sides of the
    // comparison.
    const TNumbers before = g.Y;
    half->setText(QStringLiteral("abc"));
    // Setting the text does not finish the edit; the Return key does.
    QTest::keyClick(half, Qt::Key_Return);
    EXPECT_EQ(HomeostaticHalfLife, 5.5);
    EXPECT_EQ(half->text(), QStringLiteral("abc"));
    EXPECT_EQ(g.Y, before);
    half->setText(QStringLiteral("4"));
    QTest::keyClick(half, Qt::Key_Return);
    EXPECT_EQ(HomeostaticHalfLife, 4);
    // The decay is negative and leaves half after one half-life: exp(4 x log(0.5) / 4) = 0.5.
    EXPECT_DOUBLE_EQ(HomeostaticDecay, std::log(0.5) / 4);
    EXPECT_EQ(half->text(), QStringLiteral("4"));
    KeepScreenshot(Form.get(), QStringLiteral("sleep_alertness_h"));
}

TEST_F(AlertnessChartsTest, TheCircadianPageFollowsItsButtons)
{
    Learning(30);
    ShowPage(spAlertnessC);
    TGraph &g = *Form->Graph;
    EXPECT_EQ(g.PaintBox, Find<TPaintBox>("PerformancePaintBox"));
    EXPECT_EQ(g.XLabel, QStringLiteral("Circadian time [h]"));
    EXPECT_EQ(g.YLabel, QStringLiteral("Recall [%]"));
    EXPECT_EQ(g.XCalibrations, 24);
    // The tool bar moved onto this page.
    EXPECT_EQ(Find<QWidget>("ApproxToolbar")->parentWidget(), Find<QWidget>("AlertnessC"));
    EXPECT_TRUE(g.approx2);
    // The button is on when the page opens, so one click turns its curve off and must leave the
    // first curve alone.
    Find<QToolButton>("CButton")->click();
    EXPECT_FALSE(g.approx2);
    EXPECT_FALSE(Find<QToolButton>("CButton")->isChecked());
    EXPECT_TRUE(g.approx1);

    EXPECT_GT(ResearchCases, 0);
    Find<QToolButton>("UseRButton")->click();
    EXPECT_TRUE(UseRetrievability);
    EXPECT_EQ(g.YLabel, QStringLiteral("Recall gain [%]"));
    // The curve switched off above stays off although the page now shows other values.
    EXPECT_FALSE(g.approx2);
    EXPECT_EQ(Find<QLabel>("RepCases")->text(), QStringLiteral("   Repetition Cases: %1").arg(ResearchCases));
    KeepScreenshot(Form.get(), QStringLiteral("sleep_alertness_c"));
}

// Without sleep data every page tells so once when it is opened, also the
// alertness pages that ask for the statistics again for their research, and
// the Markers button, which repaints the page it stands on.
TEST_F(AlertnessChartsTest, APageWithoutSleepDataTellsSoOnce)
{
    const QString notice = QStringLiteral("No sleep data available");
    const auto told = [&] {
        int n = 0;
        for (const QString &t : Messages.Texts)
            n += t.startsWith(notice);
        return n;
    };
    ShowPage(0);
    auto *tabs = Find<QTabWidget>("PageControl1");
    QTabBar *bar = tabs->tabBar();
    // The first page comes twice, to show that coming back counts as opening again. Neighbours in
    // the list differ, since a click on the page already shown would not change it.
    for (const int page : std::initializer_list<int>{spAlertnessH, spAlertnessC, spAlertnessH, spREM, spDistribution, spConsolidation, 0}) {
        Messages.Texts.clear();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
        // A click that missed its tab would leave the old page in place and make the count below
        // meaningless.
        ASSERT_EQ(tabs->currentIndex(), page);
        EXPECT_EQ(told(), 1) << tabs->tabText(page).toStdString() << ": " << Messages.Texts.join(" | ").toStdString();
    }
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(spAlertnessH).center());
    // Opening the page has just given its own notice; only the one caused by the button is to be
    // counted.
    Messages.Texts.clear();
    Find<QToolButton>("Approximations")->click();
    EXPECT_EQ(told(), 1) << Messages.Texts.join(" | ").toStdString();
    EXPECT_TRUE(SleepStatistics.empty());
}

} // namespace
