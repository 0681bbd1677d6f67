// The REM, Napping, Learning and Consolidation pages of the sleep window and
// the waking-hour classes of the Phase shift page.
#include "support/Screenshots.h"
#include "SleepFixture.h"
#include "memory/HistoryFixture.h"

#include "memory/MemoryServices.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/window/ResearchPages.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "statistics/graphs/Graph.h"

#include <QAction>
#include <QTabWidget>
#include <map>

namespace {

constexpr int D = 7700;

TDateTime T(int day, double hour) { return SleepDayToDate(day) + hour / 24; }

// Retention figures of given days; every other day has none.
class TRetentionDays : public TMemoryModelServices {
public:
    struct TFigures {
        double R, C;
        int graded0, graded1, total1;
    };
    std::map<int, TFigures> Days;
    void GetRetentionForDay(bool back, int day, double &retention, int &graded, int &total) override
    {
        const auto it = Days.find(day);
        if (it == Days.end()) {
            retention = -1;
            graded = total = 0;
            return;
        }
        retention = back ? it->second.C : it->second.R;
        graded = back ? it->second.graded1 : it->second.graded0;
        total = back ? it->second.total1 : it->second.graded0;
    }
};

class ResearchPagesTest : public HistoryFixture {
protected:
    std::unique_ptr<TSleepForm> Form;

    void SetUp() override
    {
        HistoryFixture::SetUp();
        ResetSleepUnit();
        SleepStatistics.clear();
        ConsolidationOrientation = true;
        SleepLog = std::make_unique<TSleepClass>();
        ActivityTimeline = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        Form.reset();
        SleepWindowPages() = {};
        ConsolidationOrientation = true;
        SleepStatistics.clear();
        ResetSleepUnit();
    }
    // Nights from 23:00 of length hours, for days D..D+days-1.
    void Nights(int days, double length)
    {
        for (int d = D; d < D + days; ++d)
            ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 23), T(d, 23 + length)));
    }
};

TEST_F(ResearchPagesTest, NapsAreAveragedByTheNightSleepBeforeThem)
{
    // 7.6 hours of night sleep and two naps of 20 minutes the next afternoon.
    constexpr int Days = 12;
    Nights(Days, 7.6);
    for (int d = D + 1; d <= D + Days; ++d) {
        ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 13), T(d, 13 + 1.0 / 3)));
        ASSERT_TRUE(SleepLog->AddBlock(d, T(d, 16), T(d, 16 + 1.0 / 3)));
    }
    ComputeSleepStatistics(true);
    TGraph g;
    FillNappingGraph(g);
    EXPECT_EQ(g.Count, 54);
    EXPECT_NEAR(g.X[23], 23.0 / 3, 1e-9);
    EXPECT_NEAR(g.Y[23], 40, 0.5);
    EXPECT_GE(g.C[23], Days - 2);
    // The anchor took part in the fit and was then cleared.
    EXPECT_EQ(g.Y[1], 0);
    EXPECT_EQ(g.C[1], 0);
    EXPECT_TRUE(g.approx1);
    EXPECT_GT(g.Apx1[2], g.Apx1[23]);
    EXPECT_EQ(g.XMax, 18);
}

TEST_F(ResearchPagesTest, LearningCountsOnlyDaysWithUsualPriorSleep)
{
    // Eight-hour nights and one hour of learning each evening; one day also
    // holds a five-hour nap, so its 30 hours before retiring hold 13 hours.
    constexpr int Days = 10, NapDay = D + 5;
    // (A day's blocks are read in the order they were added.)
    ASSERT_TRUE(SleepLog->AddBlock(NapDay, T(NapDay, 12), T(NapDay, 17)));
    Nights(Days, 8);
    for (int d = D; d < D + Days; ++d)
        ASSERT_TRUE(ActivityTimeline->AddBlock(d, T(d, 20), T(d, 21)));
    ComputeSleepStatistics(true);
    ASSERT_NEAR(DayStatistics(NapDay + 1)._Retire, T(NapDay, 23), 1e-4);

    TGraph learning;
    FillLearningGraph(learning, false);
    EXPECT_EQ(learning.Count, 15);
    EXPECT_NEAR(learning.Y[5], 8, 1e-3);
    // A day retires on the evening before it: the first two days have no
    // night in their 30 hours before, and the nap day has 13 hours.
    EXPECT_EQ(learning.C[5], Days - 3);
    EXPECT_TRUE(learning.approx1);
    EXPECT_TRUE(learning.Descriptions.startsWith(QStringLiteral("Sleep=")));

    TGraph prior;
    FillLearningGraph(prior, true);
    EXPECT_EQ(prior.Count, 9);
    EXPECT_EQ(prior.C[8], Days - 3);
    EXPECT_EQ(prior.C[9], 1); // 13 hours, capped
    EXPECT_FALSE(prior.approx1);
    EXPECT_TRUE(prior.Descriptions.isEmpty());
}

TEST_F(ResearchPagesTest, ConsolidationShowsOnlyCategoriesOfManyCases)
{
    TRetentionDays memory;
    // Recall 0.8 with consolidation 0.5 over 4000 cases; recall 0.6 with
    // consolidation 0.9 over 3000 cases; recall unknown on a third day.
    memory.Days[3] = {0.8, 0.5, 70, 40, 4000};
    memory.Days[4] = {0.6, 0.9, 30, 20, 3000};
    memory.Days[5] = {-1, 0.7, 5, 6, 9000};
    TMemoryServices *old = SetMemoryServices(&memory);
    Db->DataRecord.OldestLastDay = 10;

    struct TCase {
        bool recallAcross;
        int shown, hidden;
        double y;
        const char *xLabel;
    };
    for (const TCase &c : {TCase{true, 80, 60, 50, "Recall [%]"}, TCase{false, 50, 90, 80, "Consolidation [%]"}}) {
        ConsolidationOrientation = c.recallAcross;
        TGraph g;
        FillConsolidationGraph(g);
        EXPECT_EQ(g.XLabel, QString::fromLatin1(c.xLabel));
        EXPECT_EQ(g.Count, 100);
        EXPECT_NEAR(g.Y[c.shown], c.y, 1e-9);
        EXPECT_EQ(g.C[c.shown], 400);
        EXPECT_EQ(g.C[c.hidden], 0);
        EXPECT_EQ(g.Y[c.hidden], 0);
        EXPECT_EQ(g.Descriptions, QStringLiteral("Repetition cases: 105 (Consolidation: 66)"));
    }
    SetMemoryServices(old);
}

TEST_F(ResearchPagesTest, EachPageDrawsOnItsOwnBox)
{
    Nights(6, 8);
    ComputeSleepStatistics(true);
    InstallSleepPages();
    Form = std::make_unique<TSleepForm>();
    Form->resize(830, 610);
    Form->show();
    QCoreApplication::processEvents();
    auto *tabs = Form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    struct TCase {
        TSleepPage page;
        const char *box, *xLabel, *picture;
    };
    for (const TCase &c : {TCase{spNapping, "NapPaintBox", "Sleep length [hours]", "sleep-napping"},
                           TCase{spREM, "REMPaintBox", "REM Coefficient [min]", "sleep-rem"},
                           TCase{spLearning, "LearningPaintBox", "Prior learning [hours]", "sleep-learning"},
                           TCase{spConsolidation, "MemoryPaintBox", "Recall [%]", "sleep-consolidation"}}) {
        tabs->setCurrentIndex(c.page);
        QCoreApplication::processEvents();
        ASSERT_NE(Form->Graph->PaintBox, nullptr);
        EXPECT_EQ(Form->Graph->PaintBox->objectName(), QString::fromLatin1(c.box));
        EXPECT_EQ(Form->Graph->XLabel, QString::fromLatin1(c.xLabel));
        KeepScreenshot(Form.get(), QString::fromLatin1(c.picture));
    }
    // The REM page labels its points by ten minutes.
    tabs->setCurrentIndex(spREM);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->Graph->X[4], 30);
    // "Recall vs. Consolidation" is available and turns the page back.
    tabs->setCurrentIndex(spConsolidation);
    ConsolidationOrientation = false;
    Form->Action("MIRecallvsConsolidation")->trigger();
    EXPECT_TRUE(ConsolidationOrientation);
    EXPECT_EQ(Form->Graph->XLabel, QStringLiteral("Recall [%]"));
}

} // namespace
