// Advancing reviews: which elements qualify, the new intervals within the
// range, topics reviewed automatically, and the report.
#include "database/LearningFixture.h"

#include "core/numeric/RandomNumbers.h"
#include "database/Database.h"
#include "database/learning/SubsetFiles.h"
#include "memory/priority/Priority.h"
#include "memory/scheduling/Advance.h"

#include <gtest/gtest.h>

namespace {

// Drives element advancement on day 21 of an open collection and checks which elements move, how
// far, and what gets counted and reported. Single elements go through AdvanceElement, and a subset
// file goes through AdvanceSubset. Both add to the shared counters behind AdvanceCounters(), from
// which the report is worded, so SetUp clears them before a test. The random generator is seeded
// there too, because the new intervals are drawn at random.
class Advance : public LearningFixture {
protected:
    void SetUp() override
    {
        LearningFixture::SetUp();
        RandSeed(9);
        for (int i = 0; i < 10; ++i)
            AddPending(etTopic);
        AdvanceCounters() = TAdvanceCounters();
    }
    const TETypeSet Both{etItem, etTopic};
};

TEST_F(Advance, OnlyMemorizedElementsWithLongerIntervalsNotRepeatedTodayQualify)
{
    // Last repeated on day 21, which is today, so its long interval does not help it qualify.
    const int today = AddMemorized(etItem, 21, 60);
    // The interval equals the range of 30, and an equal interval is not long enough to advance.
    const int shortInterval = AddMemorized(etItem, 11, 30);
    const int pending = AddPending(etItem);
    const int dismissed = AddMemorized(etItem, 11, 60);
    ASSERT_TRUE(Db->DismissElement(dismissed));
    const int task = AddMemorized(etTask, 11, 60);
    for (int e : {today, shortInterval, pending, dismissed, task})
        EXPECT_FALSE(AdvanceElement(e, Both, 30)) << e;
    EXPECT_EQ(Record(today).Interval, 60);
    EXPECT_EQ(Record(shortInterval).Interval, 30);
    EXPECT_EQ(AdvanceCounters().Advanced, 0);
    EXPECT_EQ(AdvanceReport(), QStringLiteral("No elements qualify for advancement"));
}

TEST_F(Advance, AnItemComesBackWithinTheRangeCountedFromToday)
{
    QSet<int> seen;
    for (int i = 0; i < 40; ++i) {
        const int e = AddMemorized(etItem, 11, 60);
        ASSERT_TRUE(AdvanceElement(e, Both, 30));
        const TItemInfo r = Record(e);
        // Ten days have already passed since day 11, and the new date falls 1 to 31 days from
        // today, so the interval, counted from the last repetition, is 10 + 1 to 10 + 31.
        EXPECT_GE(r.Interval, 11);
        EXPECT_LE(r.Interval, 41);
        EXPECT_EQ(r.LastRepetition, 11);
        EXPECT_EQ(Db->GetNextRepetitionDayNo(e), 11 + r.Interval);
        seen.insert(r.Interval);
    }
    // More than ten different values in 40 draws show that the dates are spread over the range and
    // do not pile up on one day.
    EXPECT_GT(seen.size(), 10);
    // Range 2: one to three days from today.
    for (int i = 0; i < 20; ++i) {
        const int e = AddMemorized(etItem, 11, 60);
        ASSERT_TRUE(AdvanceElement(e, Both, 2));
        const int next = Db->GetNextRepetitionDayNo(e);
        EXPECT_GE(next, 22);
        EXPECT_LE(next, 24);
    }
    // The counters add up across single calls: 40 from the first loop and 20 from the second.
    EXPECT_EQ(AdvanceCounters().Advanced, 60);
}

TEST_F(Advance, ATopicIsReviewedAutomaticallyToday)
{
    const int topic = AddMemorized(etTopic, 11, 90, 3, 2.0);
    // Drops whatever the setup registered, so that the size of 1 below counts the advance alone.
    Memory.Registrations.clear();
    ASSERT_TRUE(AdvanceElement(topic, Both, 30));
    ASSERT_EQ(Memory.Registrations.size(), 1);
    EXPECT_EQ(Memory.Registrations[0].element, topic);
    EXPECT_EQ(Memory.Registrations[0].day, 21);
    EXPECT_EQ(Memory.Registrations[0].kind, repAuto);
    const TItemInfo r = Record(topic);
    // Unlike an item, which keeps its last repetition on day 11, the topic is repeated today, so
    // its interval starts from day 21 and is at most 30 + 1.
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_LE(r.Interval, 31);
    // Items are not among the types: an item stays.
    const int item = AddMemorized(etItem, 11, 90);
    EXPECT_FALSE(AdvanceElement(item, TETypeSet{etTopic}, 30));
}

TEST_F(Advance, TheRunReportsAveragesOverTheAdvancedElements)
{
    const int a = AddMemorized(etItem, 11, 60);
    const int b = AddMemorized(etItem, 11, 100);
    const int stays = AddMemorized(etItem, 21, 100);
    // The 0 and the element already repeated today are passed over, leaving two advanced elements
    // with old intervals 60 + 100 = 160, an average of 80.00.
    WriteSubsetFile(Db->GetSubsetPath() + QStringLiteral("/advance.sub"), {a, 0, stays, b});
    AdvanceSubset(Both, 30);
    const TAdvanceCounters &c = AdvanceCounters();
    EXPECT_EQ(c.Advanced, 2);
    const double newA = Record(a).Interval, newB = Record(b).Interval;
    EXPECT_DOUBLE_EQ(c.OldIntervalSum, 160);
    EXPECT_DOUBLE_EQ(c.NewIntervalSum, newA + newB);
    EXPECT_DOUBLE_EQ(c.AdvancementSum, 160 - newA - newB);
    const QString report = Messages.Last();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Elements advanced: 2\r\nInterval change: 80.00->")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nAverage advancement: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nA-Factor change: 3.00->3.00")));
    EXPECT_EQ(report.count(QStringLiteral("\r\n")), 8);

    // The earlier run advanced two elements, yet this one reports none, so counts must not carry
    // over between runs.
    WriteSubsetFile(Db->GetSubsetPath() + QStringLiteral("/advance.sub"), {stays});
    AdvanceSubset(Both, 30);
    EXPECT_EQ(Messages.Last(), QStringLiteral("No elements qualify for advancement"));
}

TEST_F(Advance, TheRangeIsAskedWithinItsLimits)
{
    uint16_t range = 0;
    // A cancelled prompt returns false and leaves the caller's range at 0.
    Messages.Answer(QStringLiteral("Cancel"));
    EXPECT_FALSE(InputIntervalRange(range, TETypeSet{etItem}));
    EXPECT_EQ(range, 0);
}

} // namespace
