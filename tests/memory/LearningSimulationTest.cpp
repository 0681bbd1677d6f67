// The learning simulation: its calendar, its repetitions, its days and chart
// points, and the dialog that runs it one posted message per day.
#include "memory/simulation/LearningSimulation.h"
#include "memory/simulation/SimulationDialog.h"

#include "core/numeric/RandomNumbers.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "database/LearningFixture.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Exceptions.h"
#include "platform/widgets/PaintBox.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// A schedule of elements by day; day 1000 is 20 December 2021.
class TFakeSchedule : public TDaySchedule {
public:
    // The optimization record is built once and handed out through OptimizationRecord(), so
    // SimulateRepetition gets the same intervals in each of these tests.
    TFakeSchedule() { CreateOptimizationRecord(Record); }
    int TodayNo = 1000;
    // Day 1 lies 999 days before 20 December 2021. DayNoToDate(1000) adds 1000 - 1 days to it and
    // so arrives back at that date, which is day 1 of a simulation.
    TDateTime FirstDate = EncodeDate(2021, 12, 20) - 999;
    int Memorized = 40, Elements = 120, Oldest = 990;
    double SecondsPerRepetition = 30;
    QByteArray Record;

    // count elements due on day, numbered from first.
    void Schedule(int day, int count, int first, int repetitions = 3, int interval = 10)
    {
        // Elements are numbered upwards from first, so the tests can read the loading order off
        // the numbers. Calls for the same day append to it.
        for (int i = 0; i < count; ++i)
            Days[day].push_back({first + i, 2.5, 0, repetitions, interval});
    }

    int Today() override { return TodayNo; }
    TDateTime DayNoToDate(int day) override { return FirstDate + day - 1; }
    int ItemMemorized() override { return Memorized; }
    int ElementCount() override { return Elements; }
    int OldestLastDay() override { return Oldest; }
    double AverageRepetitionTime() override { return SecondsPerRepetition; }
    QByteArray OptimizationRecord() override { return Record; }
};

// Stands in for the painted chart: the simulation reports bars, year marks and scale changes
// through these overrides, and the tests read back what was reported and in which order.
class TRecordingChart : public TSimulationChart {
public:
    QList<int> Bars;
    QList<QPair<int, int>> YearMarks;
    int ScaleChanges = 0;
    bool Stopped = false;
    void DrawBar(int x) override { Bars << x; }
    void DrawYearMark(int x, int year) override { YearMarks << qMakePair(x, year); }
    void ScaleChanged() override { ++ScaleChanges; }
    void StopRun() override { Stopped = true; }
};

// The source and the chart outlive Sim because members are built in declaration order and
// destroyed in reverse. Sim works on both by reference, so a test may still change the schedule
// after Sim exists.
class LearningSimulation : public ::testing::Test {
protected:
    LearningSimulation() { Sim.Reset(845); }
    // Some tests fix the random draw. Setting an empty function here takes that draw out again, so
    // it cannot decide repetitions in a later test.
    ~LearningSimulation() override { SetRandomForTesting({}); }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TFakeSchedule Source;
    TRecordingChart Chart;
    TLearningSimulation Sim{Source, Chart};
};

TEST_F(LearningSimulation, Repetitions)
{
    // The forgetting index scales every interval.
    EXPECT_DOUBLE_EQ(ForgettingIndexFactor(10), 1);
    // The expected factors equal ln(1 - FI/100) / ln 0.9. For 3 % that is -0.0305 / -0.1054 =
    // 0.289, and for 10 % the quotient is 1, so an index of 10 leaves intervals as they are.
    EXPECT_NEAR(ForgettingIndexFactor(3), 0.289, 0.0005);
    EXPECT_NEAR(ForgettingIndexFactor(20), 2.118, 0.0005);
    EXPECT_NEAR(ForgettingIndexFactor(90), 21.854, 0.0005);

    // u is the draw that decides recall, passed in so that each row has one outcome. At an index
    // of 10 a draw of up to 0.9 is a recall: 0.9 raises the repetition number from 2 to 3, while
    // 0.91 sets it back to 1. Intervals end up as whole days: 2.484 x 2.118 = 5.26 gives 5. In the
    // last row 5600 is cut to 5476, one day past the last simulated day.
    const struct {
        const char *name;
        int fi, repNo, interval;
        double u;
        int newRepNo, newInterval;
    } cases[] = {
        {"a new item gets the first interval", 10, 0, 0, 0.5, 1, 2},
        {"at 20 %", 20, 0, 0, 0.5, 1, 5},      // 2.484 x 2.118
        {"at 90 %", 90, 0, 0, 0.05, 1, 54},    // 2.484 x 21.854
        {"at least a day", 3, 0, 0, 0.5, 1, 1}, // 2.484 x 0.289
        {"recalled: the O-Factor of the next category", 10, 2, 10, 0.9, 3, 16},
        {"forgotten: never shorter than before", 10, 2, 10, 0.91, 1, 11},
        {"beyond the horizon", 10, 5, 4000, 0.1, 6, 5476}, // 4000 x 1.4
    };
    for (const auto &c : cases) {
        TRepetition r{7, uint8_t(c.fi), uint8_t(c.repNo), 2.5, uint16_t(c.interval)};
        SimulateRepetition(r, Source.Record, c.u);
        EXPECT_EQ(r.RepNo, c.newRepNo) << c.name;
        EXPECT_EQ(r.Interval, c.newInterval) << c.name;
        EXPECT_EQ(r.AF, 2.5) << c.name;
    }
    // 255 is the largest number the 8-bit repetition count can hold. The draw of 0.5 is a recall,
    // so the count would have to go up; the exception keeps it from wrapping to 0.
    TRepetition worn{7, 10, 255, 2.5, 10};
    EXPECT_THROW(SimulateRepetition(worn, Source.Record, 0.5), ERangeError);
}

TEST_F(LearningSimulation, TheFirstDayTakesEveryOverdueRepetition)
{
    // With Today at 1000 and the oldest day at 990, simulation day 1 gathers collection days 990
    // to 1000. The 3 overdue and the 2 current elements make the 5 expected below.
    Source.Schedule(980, 2, 1);  // before the oldest day: not taken
    Source.Schedule(990, 3, 11); // overdue
    Source.Schedule(1000, 2, 21, 4, 30);
    Source.Schedule(1002, 4, 31);
    // Entry 0 of day 1000 is element 21, which loads into position 2. Its own index of 15 must
    // show up only once OriginalFI is set.
    Source.Days[1000][0].FI = 15;
    Sim.LearnNew = false;
    Sim.LoadCollectionDay(1);
    ASSERT_EQ(Sim.DayRepetitionCount(1), 5);
    // From the last element to the first.
    const TDay &day = *Sim.Calendar.Day(1);
    // Positions in a day start at 1. Read from the last element back, the day holds 22, 21, 13,
    // 12, 11.
    EXPECT_EQ(day.Repetitions[1].ItemNo, 22);
    EXPECT_EQ(day.Repetitions[2].ItemNo, 21);
    EXPECT_EQ(day.Repetitions[5].ItemNo, 11);
    EXPECT_EQ(day.Repetitions[2].RepNo, 4);
    EXPECT_EQ(day.Repetitions[2].Interval, 30);
    EXPECT_EQ(day.Repetitions[2].FI, 10) << "the default index unless asked otherwise";
    // A later day takes that day's repetitions only; days without any
    // allocate nothing.
    Sim.LoadCollectionDay(2);
    EXPECT_EQ(Sim.Calendar.Day(2), nullptr);
    Sim.OriginalFI = true;
    Sim.LoadCollectionDay(3);
    EXPECT_EQ(Sim.DayRepetitionCount(3), 4);
    // Day 1 was loaded before OriginalFI changed. Clearing the calendar makes sure that position 2
    // comes from the new load and not from the old one.
    Sim.Calendar.Clear();
    Sim.LoadCollectionDay(1);
    EXPECT_EQ(Sim.Calendar.Day(1)->Repetitions[2].FI, 15) << "the element's own index";
    // The calendar grows to 100 days beyond the day that made it grow: 1 + 100 = 101.
    EXPECT_EQ(Sim.Calendar.Length(), 101);

    // An element repeated more often than the simulation counts stops the
    // step.
    Source.Days[1003] = {{50, 2.5, 0, 300, 10}};
    // Simulation day 4 is collection day 1003. Its count of 300 does not fit into 8 bits and would
    // turn into 300 - 256 = 44 if it were simply narrowed.
    EXPECT_THROW(Sim.LoadCollectionDay(4), ERangeError);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(LearningSimulation, NewItemsFillTheDayUpToThePlannedCount)
{
    // 150 elements are due and 200 are planned, so 50 places are left for new items.
    Sim.RepsPerDay = 200;
    Source.Schedule(1000, 150, 1);
    Sim.LoadCollectionDay(1);
    Sim.AddNewItems(1);
    const TDay &day = *Sim.Calendar.Day(1);
    EXPECT_EQ(day.LastItem, 200);
    EXPECT_EQ(Sim.Memorized, 40 + 50);
    // New items continue the numbering after the collection's 120 elements, so position 151 holds
    // element 121 and position 200 holds element 170.
    EXPECT_EQ(Sim.LastItemNo, 120 + 50);
    for (int k = 151; k <= 200; ++k) {
        EXPECT_EQ(day.Repetitions[size_t(k)].ItemNo, 120 + k - 150);
        EXPECT_EQ(day.Repetitions[size_t(k)].AF, 2.5);
        // A repetition number and an interval of 0 mark an item not yet learned; its first
        // simulated repetition then gives it the first interval.
        EXPECT_EQ(day.Repetitions[size_t(k)].RepNo, 0);
        EXPECT_EQ(day.Repetitions[size_t(k)].Interval, 0);
        EXPECT_EQ(day.Repetitions[size_t(k)].FI, 10);
    }
    // A fuller day is cut to the planned count and gets no new item.
    Source.Schedule(1001, 250, 1000);
    Sim.LoadCollectionDay(2);
    Sim.AddNewItems(2);
    // The 50 repetitions over the plan are dropped from the simulation day, and Memorized stays at
    // 90 because no place was free.
    EXPECT_EQ(Sim.DayRepetitionCount(2), 200);
    EXPECT_EQ(Sim.Memorized, 90);

    // The averages of a day count the collection's repetitions and the new
    // items apart.
    TLearningSimulation fresh(Source, Chart);
    fresh.Reset(845);
    fresh.RepsPerDay = 200;
    // RunDay does the whole step: it moves to the next day, loads the collection's repetitions,
    // adds new items, simulates the day and updates the averages. After one day the averages equal
    // that day's counts.
    fresh.RunDay();
    EXPECT_EQ(fresh.DayNo, 1);
    EXPECT_EQ(fresh.AverageRepetitions, 150);
    EXPECT_EQ(fresh.AverageNewRepetitions, 50);
    EXPECT_EQ(fresh.Calendar.Day(1), nullptr) << "a simulated day is freed";
    // Repeating memorized items only adds nothing.
    fresh.LearnNew = false;
    fresh.RunDay();
    EXPECT_EQ(fresh.Memorized, 90);
    EXPECT_EQ(fresh.AverageNewRepetitions, 25);
    // With LearnNew off the second day is not cut to the plan, so its 250 repetitions count in
    // full: (150 + 250) / 2 = 200. The new items of the first day spread over two days: 50 / 2 =
    // 25.
    EXPECT_EQ(fresh.AverageRepetitions, 75 + 125);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(LearningSimulation, TheCalendarHoldsOnlyTheScheduledFuture)
{
    // A draw of 0.5 is a recall at an index of 10, so both repetitions below have a fixed next
    // day.
    SetRandomForTesting([] { return 0.5; });
    // Repetitions whose next day lies beyond day 5475 leave.
    TRepetition &leaving = Sim.Calendar.Append(5470);
    // The entry is filled before Append is called again, so no reference has to survive a growth
    // of the day's array. From 4000 days the next interval is capped at 5476, which leads past the
    // last day.
    leaving = {1, 10, 5, 2.5, 4000};
    TRepetition &staying = Sim.Calendar.Append(5470);
    // A new item gets 2 days as its first interval, so it moves from day 5470 to day 5472.
    staying = {2, 10, 0, 2.5, 0};
    Sim.SimulateDay(5470);
    EXPECT_EQ(Sim.Calendar.Day(5470), nullptr);
    EXPECT_EQ(Sim.Calendar.AllocatedDays(), 1);
    ASSERT_EQ(Sim.DayRepetitionCount(5472), 1);
    EXPECT_EQ(Sim.Calendar.Day(5472)->Repetitions[1].ItemNo, 2);
    EXPECT_EQ(Sim.Calendar.Length(), 5570) << "100 days beyond the first day needed";
    // The size of the array is its reserve and not the number of repetitions: one entry is in use,
    // while position 0 and ten usable places are allocated. Count through DayRepetitionCount, not
    // through size().
    EXPECT_EQ(Sim.Calendar.Day(5472)->Repetitions.size(), 11u);
    // From day 5472 the item has 3 days left. Its next interval is longer, so it leaves as well
    // and the calendar holds nothing more.
    Sim.SimulateDay(5472);
    EXPECT_EQ(Sim.Calendar.AllocatedDays(), 0);
    EXPECT_EQ(Sim.Calendar.HeldEntries(), 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(LearningSimulation, ChartPointsAndYearMarks)
{
    // 845 pixels: 6 days a point, 800 points by day 4800.
    EXPECT_EQ(Sim.Step, 6);
    // The loop runs on past day 4800, where the 800 points are used up, to show that the remaining
    // 675 days add neither points nor bars.
    for (int p = 1; p <= 5475; ++p) {
        Sim.RepSum += 1;
        Sim.NewRepSum += 2;
        Sim.PlotDay(p, 0);
        // Day 4799 is 799 x 6 + 5, one day short of completing point 800.
        if (p == 4799)
            EXPECT_EQ(Sim.PointNo, 799);
    }
    EXPECT_EQ(Sim.PointNo, 800);
    EXPECT_EQ(Chart.Bars.size(), 800);
    // Six days with 2 new items each give 12, and 12 / 6 = 2 for the point.
    EXPECT_EQ(Sim.Points[800], 2) << "new items per day";
    // The first year end (day 12) falls on point 1; the next one a year later.
    ASSERT_GE(Chart.YearMarks.size(), 2);
    EXPECT_EQ(Chart.YearMarks[0], qMakePair(1, 2022));
    // The year ends again on day 12 + 365 = 377. By then 62 points are complete (62 x 6 = 372), so
    // the mark stands at 62 and carries the year about to begin.
    EXPECT_EQ(Chart.YearMarks[1], qMakePair(62, 2023));
    EXPECT_EQ(Sim.YearPoints[62], 2023);
    // The scale follows the largest value once.
    EXPECT_EQ(Sim.MaxHPoints, 3);
    // The scale starts at 3 and the points reach only 2, so nothing asks for a rescale.
    EXPECT_EQ(Chart.ScaleChanges, 0);

    // A year end before the first point gets no mark; a larger value
    // rescales.
    Source.FirstDate = EncodeDate(2021, 12, 28) - 999;
    TRecordingChart chart;
    TLearningSimulation late(Source, chart);
    // With 28 December as day 1 the year ends on day 4, while the first point is not complete
    // until day 6.
    late.Reset(845);
    late.LearnNew = false;
    for (int p = 1; p <= 12; ++p) {
        late.RepSum += 30;
        late.PlotDay(p, 0);
    }
    EXPECT_TRUE(chart.YearMarks.isEmpty());
    // Repetitions are plotted when LearnNew is off, here 30 a day. The first point lifts the scale
    // from 3 to 30; the second equals it and causes no further change.
    EXPECT_EQ(late.MaxHPoints, 30);
    EXPECT_EQ(chart.ScaleChanges, 1);
}

// ---- The dialog ----

class SimulationDialog : public LearningSimulation {
protected:
    SimulationDialog()
    {
        // The dialog takes ownership of the schedule. Fake is a plain pointer kept for filling it
        // and is valid only as long as Dlg keeps the source.
        auto source = std::make_unique<TFakeSchedule>();
        Fake = source.get();
        Fake->Schedule(1000, 3, 1);
        Fake->Schedule(1001, 2, 4);
        Dlg = std::make_unique<TSimDlg>(nullptr, std::move(source));
        SetRandomForTesting([] { return 0.5; });
    }
    // The days posted so far, one message each.
    void RunDays(int n)
    {
        // Each pass delivers the step messages queued when it began. A step posted by the day just
        // run waits for the next pass, so n passes run at most n days.
        for (int i = 0; i < n; ++i)
            QCoreApplication::sendPostedEvents(Dlg.get(), QEvent::User + WM_QV_SIMULATIONSTEP);
    }
    TFakeSchedule *Fake = nullptr;
    std::unique_ptr<TSimDlg> Dlg;
};

TEST_F(SimulationDialog, RefusesPlannedCountsOutsideTheRange)
{
    EXPECT_EQ(Dlg->findChild<QPushButton *>("Resume"), Dlg->Resume);
    EXPECT_FALSE(Dlg->Resume->isEnabled());
    // Day 5475 is 5474 days after 20 December 2021. Fifteen years with four leap days between
    // (2024, 2028, 2032, 2036) put it at 15 December 2036.
    EXPECT_EQ(Dlg->LastDate->text(), "Last date: 12/15/2036");
    EXPECT_EQ(Dlg->HundredPercent->text(), "100% is equivalent to 3 new items");
    // Two values just outside the range and one that is no number. A refused start keeps the
    // earlier plan of 100 and runs no day.
    for (const char *text : {"4", "501", "abc"}) {
        Dlg->RepsPerDayEdit->setText(text);
        Dlg->Start->click();
        EXPECT_EQ(Messages.Last(), "Wrong value of planned repetitions per day [5..500]") << text;
        EXPECT_EQ(Dlg->Run().RepsPerDay, 100);
        EXPECT_FALSE(Dlg->UpdateTimer->isActive());
        EXPECT_EQ(Dlg->Run().DayNo, 0);
    }
    EXPECT_EQ(Messages.Shown(), 3);
    EXPECT_FALSE(Dlg->Resume->isEnabled());
}

TEST_F(SimulationDialog, RunsOneDayPerMessageAndStopsAndResumes)
{
    Dlg->RepsPerDayEdit->setText("5");
    Dlg->OnlyRepeat->click();
    EXPECT_EQ(Dlg->ChartType->text(), "Number of items repeated");
    // Start runs day 1 before it returns and posts a message for the next one, so DayNo is 1
    // without any message delivered.
    Dlg->Start->click();
    EXPECT_TRUE(Dlg->Resume->isEnabled());
    EXPECT_EQ(Dlg->Run().DayNo, 1);
    EXPECT_EQ(Dlg->Run().Step, 6);
    EXPECT_EQ(Dlg->HundredPercent->text(), "100% is equivalent to 3 repetitions");
    RunDays(1);
    EXPECT_EQ(Dlg->Run().DayNo, 2);
    // Days 1 and 2 bring 3 and 2 repetitions: 5 / 2 = 2.5.
    EXPECT_EQ(Dlg->Run().AverageRepetitions, 2.5);
    EXPECT_EQ(Dlg->Run().Memorized, 40) << "no new items";
    RunDays(3);
    EXPECT_EQ(Dlg->Run().DayNo, 5);
    // The labels are refreshed by the timer and not by the days themselves; calling the handler
    // directly saves waiting for it.
    Dlg->UpdateTimerTimer();
    EXPECT_EQ(Dlg->DayLabel->text(), "5");
    EXPECT_EQ(Dlg->DateLabel->text(), "12/24/2021");
    EXPECT_EQ(Dlg->AvgRepetitions->text(), "1.00");
    // 1.00 repetition at 20 s is 0.33 min. The 30 s that the source reports would have shown as
    // 0.5.
    EXPECT_EQ(Dlg->AvgTime->text(), "0.3 min") << "at most 20 s a repetition";

    // Stop: the posted day does nothing; the calendar stays, and the wait
    // cursor of the running days goes.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Dlg->Stop->click();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    RunDays(2);
    EXPECT_EQ(Dlg->Run().DayNo, 5);
    const int held = Dlg->Run().Calendar.AllocatedDays();
    EXPECT_GT(held, 0);
    // Resume, like Start, runs a day at once, here day 6, which also completes the first chart
    // point.
    Dlg->Resume->click();
    EXPECT_EQ(Dlg->Run().DayNo, 6);
    EXPECT_EQ(Dlg->Run().PointNo, 1);
    RunDays(1);
    EXPECT_EQ(Dlg->Run().DayNo, 7);
    // Stopped and resumed before the posted day came: still one day per
    // message.
    Dlg->Stop->click();
    // The step posted before Stop is still in the queue when Resume posts another. If both ran a
    // day, the next pass would reach day 10 and not 9.
    Dlg->Resume->click();
    EXPECT_EQ(Dlg->Run().DayNo, 8);
    RunDays(1);
    EXPECT_EQ(Dlg->Run().DayNo, 9);
    RunDays(1);
    EXPECT_EQ(Dlg->Run().DayNo, 10);

    // Start begins again at day 1.
    Dlg->LearnNew->click();
    Dlg->Start->click();
    EXPECT_EQ(Dlg->Run().DayNo, 1);
    EXPECT_EQ(Dlg->Run().PointNo, 0);
    // A new start takes Memorized from the source again and adds 5 - 3 = 2 new items.
    EXPECT_EQ(Dlg->Run().Memorized, 40 + 2);
    RunDays(1);
    EXPECT_EQ(Dlg->Run().DayNo, 2);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(SimulationDialog, FinishesAfterFifteenYears)
{
    Dlg->RepsPerDayEdit->setText("5");
    Dlg->Start->click();
    // Start has run day 1, so 5474 messages reach day 5475.
    RunDays(5474);
    EXPECT_EQ(Dlg->Run().DayNo, 5475);
    EXPECT_EQ(Dlg->Run().PointNo, 800);
    EXPECT_FALSE(Dlg->Run().Calendar.Empty());
    // The last day itself does not finish the run. One more message does: it empties the calendar,
    // stops the timer and writes the final labels.
    RunDays(1);
    EXPECT_TRUE(Dlg->Run().Calendar.Empty());
    EXPECT_FALSE(Dlg->UpdateTimer->isActive());
    EXPECT_EQ(Dlg->DayLabel->text(), "5475");
    // Every new item counts as memorized.
    EXPECT_GT(Dlg->Run().AverageNewRepetitions, 0);
    // The average times the number of days gives back the total of new items; the tolerance covers
    // the rounding of that division.
    EXPECT_NEAR(Dlg->Run().Memorized - 40, Dlg->Run().AverageNewRepetitions * 5475, 1e-6);
    // Resume then only finalizes again.
    Dlg->Resume->click();
    EXPECT_EQ(Dlg->Run().DayNo, 5475);
    EXPECT_FALSE(Dlg->UpdateTimer->isActive());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(SimulationDialog, EveryRepaintWidensTheScale)
{
    // Painting changes state: each repaint raises MaxHPoints, by 0.5 from 3 and by 10 from 100. An
    // extra repaint therefore changes the scale of a chart.
    const struct {
        double from;
        double steps[3];
    } cases[] = {{3, {3.5, 4, 4.5}}, {100, {110, 120, 130}}};
    for (const auto &c : cases) {
        Dlg->Run().MaxHPoints = c.from;
        for (double expected : c.steps) {
            Dlg->PaintBox1->Invalidate();
            EXPECT_DOUBLE_EQ(Dlg->Run().MaxHPoints, expected) << c.from;
        }
    }
    // Without a run the chart is only its background; with one, grid lines
    // and bars.
    Dlg->Run().MaxHPoints = 3;
    Dlg->PaintBox1->Invalidate();
    // The copy of the canvas keeps the empty picture apart from the later painting.
    const QImage empty = Dlg->PaintBox1->Canvas();
    EXPECT_EQ(empty.size(), QSize(845, 218));
    EXPECT_EQ(empty.pixelColor(400, 100), QColor(0, 255, 0));
    Dlg->RepsPerDayEdit->setText("50");
    Dlg->Start->click();
    // Start and 11 messages reach day 12, which gives 12 / 6 = 2 points and the first year end.
    RunDays(11);
    EXPECT_EQ(Dlg->Run().PointNo, 2);
    const QImage chart = Dlg->PaintBox1->Canvas();
    EXPECT_EQ(chart.pixelColor(1, 100), QColor(Qt::yellow)) << "the year mark of 2022 at point 1";
    // Row 217 is the lowest of the 218 rows, where even a low bar is visible. Column 400 lies far
    // to the right of the second point and keeps its background.
    EXPECT_EQ(chart.pixelColor(2, 217), QColor(Qt::black)) << "the second bar";
    EXPECT_EQ(chart.pixelColor(400, 217), QColor(0, 255, 0));
    EXPECT_EQ(Messages.Shown(), 0);
}

// ---- Over a collection ----

class CollectionSimulation : public LearningFixture {};

TEST_F(CollectionSimulation, StartsFromTheCollectionsSchedule)
{
    // The arguments are the type, the last repetition day, the interval, the repetition number and
    // the A-Factor. This item was due on day 10 + 5 = 15, the topic on 20, the next item on 21,
    // which is today, and the last one on 23, which is simulation day 3.
    const int overdue = AddMemorized(etItem, 10, 5, 3, 2.2);
    const int topic = AddMemorized(etTopic, 18, 2);
    const int today = AddMemorized(etItem, 19, 2, 4);
    const int later = AddMemorized(etItem, 20, 3);
    std::unique_ptr<TScheduleSource> source = CollectionSchedule();
    TRecordingChart chart;
    TLearningSimulation sim(*source, chart);
    sim.Reset(845);
    // The run starts from the collection's own totals and optimization record, which the simulated
    // days then build on.
    EXPECT_EQ(sim.Memorized, Db->DataRecord.ItemMemorized);
    EXPECT_EQ(sim.LastItemNo, Db->ItemInfoSize());
    EXPECT_EQ(sim.Record, Db->OptimizationRecord);
    sim.LoadCollectionDay(1);
    ASSERT_EQ(sim.DayRepetitionCount(1), 3);
    // Items followed by topics, taken from the last.
    const TDay &day = *sim.Calendar.Day(1);
    EXPECT_EQ(day.Repetitions[1].ItemNo, topic);
    EXPECT_EQ(day.Repetitions[2].ItemNo, today);
    EXPECT_EQ(day.Repetitions[2].RepNo, 4);
    EXPECT_EQ(day.Repetitions[3].ItemNo, overdue);
    EXPECT_NEAR(day.Repetitions[3].AF, 2.2, 1e-9);
    EXPECT_EQ(day.Repetitions[3].Interval, 5);
    sim.LoadCollectionDay(2);
    EXPECT_EQ(sim.DayRepetitionCount(2), 0);
    sim.LoadCollectionDay(3);
    ASSERT_EQ(sim.DayRepetitionCount(3), 1);
    EXPECT_EQ(sim.Calendar.Day(3)->Repetitions[1].ItemNo, later);

    // The dialog over the open collection.
    TSimDlg dialog;
    dialog.RepsPerDayEdit->setText("10");
    dialog.Start->click();
    EXPECT_EQ(dialog.Run().DayNo, 1);
    EXPECT_EQ(dialog.Run().AverageRepetitions, 3);
    // 10 planned repetitions less the 3 due leave 7 places for new items.
    EXPECT_EQ(dialog.Run().AverageNewRepetitions, 7);
    // A run holds an application-wide wait cursor; Stop takes it off before the dialog goes out of
    // scope.
    dialog.Stop->click();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

} // namespace
