// Mercy rescheduling: the plan's walks and limits, and the run that spreads
// overdue repetitions over the days from today.
#include "database/LearningFixture.h"

#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "memory/priority/Priority.h"
#include "memory/older/OlderServices.h"
#include "memory/scheduling/Mercy.h"
#include "memory/scheduling/MercyForm.h"
#include "memory/scheduling/RepetitionSort.h"
#include "support/ScriptedAnswerer.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// A plan over a workload table: today is day 21.
TMercyPlan PlanOver(const QMap<int, int> &workload, int d0 = 10)
{
    TMercyPlan plan;
    plan.Today = 21;
    plan.D0 = d0;
    // The table is captured by value, as the callback outlives the caller's temporary map. A day
    // that is not in it has no repetitions.
    plan.Workload = [workload](int d) { return workload.value(d, 0); };
    // Returns the format and the day number, as in c:24, so that a test can check which day a text
    // names without calendar dates.
    plan.DateText = [](int d, const QString &format) { return format + QStringLiteral(":") + QString::number(d); };
    return plan;
}

TEST(MercyPlan, ElementsPerDayGiveThePeriodThatClearsTheBacklog)
{
    TMercyPlan plan = PlanOver({{12, 40}, {18, 60}});
    plan.Driver = mdElementsPerDay;
    plan.N = 30;
    plan.Compute();
    // Capacity 120 against a backlog of 100 on the fourth day.
    EXPECT_EQ(plan.R, 4);
    EXPECT_EQ(plan.A, 100);
    EXPECT_EQ(plan.G, 4);
    EXPECT_EQ(plan.Summary(), QStringLiteral("\r\nChoosing OK will result in rescheduling 100 elements collected from "
                                             "a collecting period of 4 day(s) in a period from today till c:24 with "
                                             "30 repetitions per day."));

    // Repetitions due from today on join the backlog as their days come.
    plan = PlanOver({{18, 10}, {21, 10}, {22, 10}});
    plan.Driver = mdElementsPerDay;
    plan.N = 12;
    // Day 21 offers 12 against 20 due, day 22 offers 24 against 30, and day 23 offers 36 against
    // 30, so the third day clears it.
    plan.Compute();
    EXPECT_EQ(plan.R, 3);
    EXPECT_EQ(plan.A, 30);
}

TEST(MercyPlan, APeriodGivesTheElementsPerDay)
{
    TMercyPlan plan = PlanOver({{12, 40}, {18, 61}, {22, 7}, {30, 100}});
    plan.Driver = mdReschedulingPeriod;
    plan.R = 5;
    // Deliberately shorter than R, to show that Compute raises it.
    plan.G = 1;
    plan.Compute();
    // The collecting period follows the period: days 10..25.
    EXPECT_EQ(plan.G, 5);
    // 40 + 61 + 7; the 100 due on day 30 stay out. Over 5 days that makes 21.6 a day, rounded up
    // to 22 so that all of them fit.
    EXPECT_EQ(plan.A, 108);
    EXPECT_EQ(plan.N, 22);

    // With future repetitions a longer collecting period stays.
    plan.F = true;
    // Collecting now runs to day 21 + 10 - 1 = 30 and takes in the 100 due then: 208 over 5 days
    // is 41.6, rounded up to 42.
    plan.G = 10;
    plan.Compute();
    EXPECT_EQ(plan.G, 10);
    EXPECT_EQ(plan.A, 208);
    EXPECT_EQ(plan.N, 42);

    // Nothing scheduled: nothing to reschedule.
    plan = PlanOver({});
    plan.Compute();
    EXPECT_EQ(plan.A, 0);
    EXPECT_EQ(plan.N, 0);
}

TEST(MercyPlan, TheFutureWalkSpreadsTheCollectingPeriodToo)
{
    TMercyPlan plan = PlanOver({{18, 20}, {25, 10}, {40, 30}});
    plan.Driver = mdElementsPerDay;
    // With F set, the 10 due on day 25 count although the walk ends on day 23. Without it,
    // repetitions join only as their days come.
    plan.F = true;
    plan.G = 10;
    plan.N = 10;
    plan.Compute();
    // 30 collected up to day 30; day 40 lies beyond: cleared on the third day.
    EXPECT_EQ(plan.R, 3);
    EXPECT_EQ(plan.A, 30);
    EXPECT_EQ(plan.G, 10);
}

TEST(MercyPlan, AWalkBeyondFiveYearsIsCut)
{
    TMercyPlan plan = PlanOver({{18, 10}});
    plan.Driver = mdElementsPerDay;
    // No capacity ever builds up against the 10 overdue, so only the cut can end this walk.
    plan.N = 0;
    QStringList shown;
    TMessageSink *old = MessageSink();
    struct TSink : TMessageSink {
        QStringList &Lines;
        explicit TSink(QStringList &lines) : Lines(lines) {}
        void Report(const QString &text, bool) override { Lines << text; }
    } sink(shown);
    SetMessageSink(&sink);
    plan.Compute();
    // Must come before the ASSERT, which leaves the function on failure: the global sink would
    // then point to a destroyed local.
    SetMessageSink(old);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Too long schedule\r\nPeriod over 1825 days\r\nBeyond c:1845"));
    // After the cut the period drives the plan: 10 elements over 1,825 days round up to 1 a day.
    // The reported day is 21 + 1825 - 1 = 1845.
    EXPECT_EQ(plan.Driver, mdReschedulingPeriod);
    EXPECT_EQ(plan.R, 1825);
    EXPECT_EQ(plan.A, 10);
    EXPECT_EQ(plan.N, 1);
}

TEST(MercyPlan, TypedValuesAreKeptWithinTheirLimits)
{
    const struct {
        const char *perDay, *period, *collecting;
        int n, r, g;
    } cases[] = {
        {"6000", "0", "4000", 5000, 1, 3650},
        {"30", "4000", "12", 30, 3650, 12},
        {"x", "7", "", 30, 7, 12}, // unreadable edits keep their values
    };
    // One plan goes through all the rows, so their order matters: the 30 and 12 expected in the
    // last row are left over from the row before.
    TMercyPlan plan;
    for (const auto &c : cases) {
        plan.ReadEdits(QLatin1String(c.perDay), false, QLatin1String(c.period), false, QLatin1String(c.collecting),
                       false);
        EXPECT_EQ(plan.N, c.n) << c.perDay;
        EXPECT_EQ(plan.R, c.r) << c.period;
        EXPECT_EQ(plan.G, c.g) << c.collecting;
    }
    // The last edited field drives.
    plan.ReadEdits(QStringLiteral("1"), true, QStringLiteral("1"), true, QStringLiteral("1"), false);
    // With both flags set, the period wins over the elements per day.
    EXPECT_EQ(plan.Driver, mdReschedulingPeriod);
    plan.ReadEdits(QStringLiteral("1"), true, QStringLiteral("1"), false, QStringLiteral("1"), false);
    EXPECT_EQ(plan.Driver, mdElementsPerDay);
}

TEST(MercyPlan, ASubsetWithNoElementsPerDayCountsOne)
{
    TMercyPlan plan = PlanOver({});
    plan.Variant = mmSubset;
    // The workload is empty, so the count comes from the subset's size alone: 5 elements at 1 a
    // day take 5 days, at 2 a day 2.5, rounded up to 3.
    plan.SubsetSize = 5;
    plan.Driver = mdElementsPerDay;
    plan.N = 0;
    plan.Compute();
    EXPECT_EQ(plan.R, 5);
    EXPECT_EQ(plan.G, 5);
    plan.N = 2;
    plan.Compute();
    EXPECT_EQ(plan.R, 3);
}

// The runs work on a database that also holds ten pending topics. The plans must not count these:
// the expected totals cover memorised elements only.
class Mercy : public LearningFixture {
protected:
    void SetUp() override
    {
        LearningFixture::SetUp();
        // A fixed seed makes any random draws repeat from run to run.
        RandSeed(5);
        for (int i = 0; i < 10; ++i)
            AddPending(etTopic);
        Db->DataRecord.OldestLastDay = 1;
        SettingsInForce.MercyMode = 2;
    }
};

TEST_F(Mercy, AHundredOverdueAtThirtyADayFillFourDaysOfTwentyFive)
{
    QList<int> overdue;
    for (int i = 0; i < 100; ++i)
        overdue << AddMemorized(etItem, 5 + i % 3, 10);
    TMercyPlan plan;
    // The plan is bound to the collection here instead of to a table, which has to happen before
    // Compute reads the workload.
    BindMercyPlan(plan, mmOutstanding, nullptr);
    plan.Driver = mdElementsPerDay;
    plan.N = 30;
    plan.Compute();
    ASSERT_EQ(plan.R, 4);
    ASSERT_EQ(plan.A, 100);
    // The run shares the elements out evenly, 100 / 4 = 25 a day, instead of filling three days
    // with 30 and leaving 10 for the fourth.
    EXPECT_EQ(RunMercyRescheduling(plan, nullptr), 100);
    for (int d = 21; d <= 24; ++d)
        EXPECT_EQ(Workload(d).first, 25) << d;
    EXPECT_EQ(Workload(25).first, 0);
    // Mode 2 keeps the collected order: element number order.
    EXPECT_EQ(Db->GetNextRepetitionDayNo(overdue.first()), 21);
    // The last element is due on day 15, like the first. In order of due days it would be the 34th
    // and fall on day 22, so day 24 proves the number order.
    EXPECT_EQ(Db->GetNextRepetitionDayNo(overdue.last()), 24);
}

TEST_F(Mercy, TheMercyModeOrdersTheElementsBeforeTheyGetTheirDays)
{
    const int a = AddMemorized(etItem, 2, 3, 2, 2.5);
    const int b = AddMemorized(etItem, 14, 6, 8, 1.3, 3);
    SetElementPriority(a, 90);
    SetElementPriority(b, 10);
    const TMercyCriteriaSettings c = CurrentMercyCriteria();
    const TMercyWeights weights{c.Importance, c.Lateness, c.Investment, c.Easiness, c.Recency, 0};
    const auto ordinal = [&](int e) {
        TItemOptimizationData data = Db->GetOptimizationData(e);
        TMercyCriteria parts{};
        return ComputeMercyOrdinals(data, 2, weights, GetElementPriority(e), parts);
    };
    // With equal ordinals neither mode would have an order to check.
    ASSERT_NE(ordinal(a), ordinal(b));
    const int larger = ordinal(a) > ordinal(b) ? a : b;
    const int smaller = larger == a ? b : a;
    // Mode 0 puts the larger ordinal first, mode 1 the smaller. Two elements over two days leave
    // one a day, so the day shows the place in the order.
    for (int mode : {0, 1}) {
        SettingsInForce.MercyMode = mode;
        TMercyPlan plan;
        BindMercyPlan(plan, mmOutstanding, nullptr);
        plan.Driver = mdReschedulingPeriod;
        plan.R = 2;
        plan.Compute();
        ASSERT_EQ(plan.A, 2);
        EXPECT_EQ(RunMercyRescheduling(plan, nullptr), 2);
        EXPECT_EQ(Db->GetNextRepetitionDayNo(mode == 0 ? larger : smaller), 21) << mode;
        EXPECT_EQ(Db->GetNextRepetitionDayNo(mode == 0 ? smaller : larger), 22) << mode;
        // Both overdue again for the next mode.
        Db->RescheduleElement(a, 5);
        Db->RescheduleElement(b, 20);
    }
}

TEST_F(Mercy, NothingToRescheduleMakesOKDoNothing)
{
    ScriptedAnswerer answers;
    answers.Then(
        [](QDialog *d) {
            // The cast is unchecked and relies on the mercy window being the dialog that opens.
            auto *form = static_cast<TMercyForm *>(d);
            EXPECT_EQ(MercyPlan().A, 0);
            EXPECT_EQ(MercyPlan().N, 0);
            EXPECT_TRUE(form->FutureCheckBox->isEnabled());
        },
        QStringLiteral("OK"));
    MemoryServices().ShowMercyRescheduling(mmOutstanding, nullptr);
    // Shows that the window did open; otherwise the checks in the callback would be skipped
    // unnoticed.
    EXPECT_EQ(answers.Shown(), 1);
    EXPECT_EQ(MemoryServices().MercyRescheduled, 0);
}

TEST_F(Mercy, ASubsetIsSpreadFromTheWindow)
{
    TQueue subset(QString(), InMemory);
    // Last repeated on day 15 with an interval of 30, these are not yet due on day 21: a subset is
    // spread whether overdue or not.
    for (int i = 0; i < 6; ++i)
        subset.Add(AddMemorized(etItem, 15, 30), NotUnique);
    ScriptedAnswerer answers;
    answers.Then(
        [](QDialog *d) {
            auto *form = static_cast<TMercyForm *>(d);
            EXPECT_FALSE(form->FutureCheckBox->isEnabled());
            form->PerDayEdit->setText(QStringLiteral("2"));
            // Qt emits textEdited only for typing, not for setText, so the signal is sent by hand
            // to make this the edited field.
            emit form->PerDayEdit->textEdited(QStringLiteral("2"));
        },
        QStringLiteral("OK"));
    MemoryServices().ShowMercyRescheduling(mmSubset, &subset);
    EXPECT_EQ(MemoryServices().MercyRescheduled, 6);
    // 6 elements at 2 a day take the three days from today.
    for (int d = 21; d <= 23; ++d)
        EXPECT_EQ(Workload(d).first, 2) << d;
}

} // namespace
