// Task priority, the deadline functions and the proposed half-times.
#include "planning/Deadlines.h"

#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

// The clock is frozen at T for each test. T is declared last, yet its default initialiser has run
// before the constructor body reads it. The destructor hands back a null QDateTime so that no
// fixed time carries over to the next test.
class Deadlines : public ::testing::Test {
protected:
    Deadlines() { SetNowForTesting(DateTimeToQDateTime(T)); }
    ~Deadlines() override { SetNowForTesting(QDateTime()); }
    TMessageRecorder Messages;
    // Midnight: "now" is "today".
    const TDateTime T = EncodeDate(2024, 3, 1);
};

TEST_F(Deadlines, PriorityIsValuePerTimeWithinItsLimitsWrittenBack)
{
    // Value is capped at 10000 and time raised to at least one minute (1/60 hour) before dividing:
    // 5 / (1/60) = 300, and 10000 / (1/60) = 600000 is the top. Value 0 gets that same top instead
    // of 0.
    const struct {
        double value, time, priority, valueAfter, timeAfter;
    } cases[] = {
        {0, 5, 600000, 0, 5},
        {5, 0, 300, 5, 1.0 / 60},
        {20000, 1, 10000, 10000, 1},
        {10, 4, 2.5, 10, 4},
        {10000, 0.001, 600000, 10000, 1.0 / 60},
    };
    for (const auto &c : cases) {
        // TaskPriority writes the limited value and time back into its argument, so each case
        // needs its own copy.
        TTaskParams t{c.value, c.time, dfNone, 0, 0};
        EXPECT_DOUBLE_EQ(TaskPriority(t), c.priority) << c.value << "/" << c.time;
        EXPECT_DOUBLE_EQ(t.Value, c.valueAfter);
        EXPECT_DOUBLE_EQ(t.Time, c.timeAfter);
    }
    // A task of value 0 keeps the top priority whatever its deadline.
    TTaskParams postDated{0, 1, dfPostDate, T + 5, 0};
    // Five days before its date a dfPostDate task would otherwise be scaled to 0.
    EXPECT_DOUBLE_EQ(TaskPriority(postDated), 600000);
}

TEST_F(Deadlines, EachFunctionScalesThePriorityAsTheDeadlineNears)
{
    // With a half-time 5 days before the deadline, the standard factor is 5 / (5 + days left):
    // 5/15 at T, 5/10 at T + 5, then 1 from the deadline on. The decline after a post-date mirrors
    // it: 10 / (10 + 30) = 0.25 thirty days late.
    const struct {
        TDeadlineFunction func;
        TDateTime deadline, halfTime, now;
        double factor;
    } cases[] = {
        {dfStandard, T + 10, T + 5, T, 1.0 / 3},
        {dfStandard, T + 10, T + 5, T + 5, 0.5},
        {dfStandard, T + 10, T + 5, T + 10, 1},
        {dfStandard, T + 10, T + 5, T + 12, 1},
        {dfPostDate, T + 3, 0, T + 2.9, 0},
        {dfPostDate, T + 3, 0, T + 3, 1},
        {dfPostDateDecline, T + 10, T + 20, T + 5, 1},
        {dfPostDateDecline, T + 10, T + 20, T + 10, 1},
        {dfPostDateDecline, T + 10, T + 20, T + 20, 0.5},
        {dfPostDateDecline, T + 10, T + 20, T + 40, 0.25},
        {dfDecline, 0, T + 3, T + 5, 1},
    };
    for (const auto &c : cases) {
        SetNowForTesting(DateTimeToQDateTime(c.now));
        TTaskParams t{100, 1, c.func, c.deadline, c.halfTime};
        EXPECT_NEAR(TaskPriority(t), 100 * c.factor, 1e-6) << int(c.func) << " at " << c.now - T;
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Deadlines, AHalfTimeOnTheWrongSideIsReportedAndIgnored)
{
    // A half-time equal to the deadline already counts as the wrong side here; the priority comes
    // back unscaled.
    EXPECT_DOUBLE_EQ(StandardDeadlinePriority(80, T + 10, T + 10), 80);
    EXPECT_EQ(Messages.Last(), "Halftime exceeds the deadline");
    EXPECT_DOUBLE_EQ(DeclinePriority(80, T + 10, T + 9), 80);
    EXPECT_EQ(Messages.Last(), "Halftime preceeds the deadline");
}

TEST_F(Deadlines, NormalisationBringsDeadlineAndHalfTimeIntoTheFunctionsForm)
{
    // Fields a function has no use for become 0, and a misplaced half-time moves to one day from
    // its reference: the day before a standard deadline, the day after a post-date, or tomorrow
    // for dfDecline. dfIgnore leaves both as they are.
    const struct {
        TDeadlineFunction func;
        TDateTime deadline, halfTime, deadlineAfter, halfTimeAfter;
        bool changed;
    } cases[] = {
        {dfNone, 0, 0, 0, 0, false},
        {dfNone, T + 3, T + 1, 0, 0, true},
        {dfStandard, T + 10, T + 10, T + 10, T + 9, true},
        {dfStandard, T + 10, T + 5, T + 10, T + 5, false},
        {dfPostDate, T + 10, T + 5, T + 10, 0, true},
        {dfDecline, T + 10, T - 3, 0, T + 1, true},
        {dfDecline, 0, T + 4, 0, T + 4, false},
        {dfPostDateDecline, T + 10, T + 10.5, T + 10, T + 11, true},
        {dfIgnore, T + 10, T + 20, T + 10, T + 20, false},
    };
    for (const auto &c : cases) {
        // Both dates are changed in place, so copies keep the table intact; the result only tells
        // whether something changed.
        TDateTime d = c.deadline, h = c.halfTime;
        EXPECT_EQ(DeadlinePriority(d, h, c.func), c.changed) << int(c.func);
        EXPECT_DOUBLE_EQ(d, c.deadlineAfter);
        EXPECT_DOUBLE_EQ(h, c.halfTimeAfter);
    }
}

TEST_F(Deadlines, TheProposedHalfTimeFollowsTheFunction)
{
    // Half days round to the even number, hence 3.5 to 4 but 2.5 to 2. After a post-date the
    // proposal lies as far beyond the deadline as the deadline is from now, T + 3 giving T + 6,
    // with one day as the least.
    const struct {
        TDeadlineFunction func;
        TDateTime deadline, before, after;
    } cases[] = {
        {dfStandard, T + 7, 0, T + 4},      // 3.5 rounds to 4
        {dfStandard, T + 1, 0, T},          // 0.5 rounds to 0; not after deadline - 1
        {dfStandard, T + 5, 0, T + 2},      // 2.5 rounds to 2
        {dfPostDate, T + 5, T + 2, 0},
        {dfPostDateDecline, T + 3, 0, T + 6},
        {dfPostDateDecline, T, 0, T + 1},
        {dfNone, T + 3, T + 9, T + 9},
        {dfDecline, T + 3, T + 9, T + 9},
    };
    for (const auto &c : cases) {
        TDateTime h = c.before;
        DefaultHalfTime(h, c.func, c.deadline);
        EXPECT_DOUBLE_EQ(h, c.after) << int(c.func) << " deadline T+" << c.deadline - T;
    }
}

} // namespace
