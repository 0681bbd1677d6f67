/*
 * Checks the arithmetic behind priorities, A-Factors and intervals with tables of inputs and
 * expected results, and then the byte layout of a repetition history record. Where a call is
 * expected to report a problem, a TServiceDoubles and a TMessageRecorder are created before it,
 * and the test compares the recorded text as well as the fallback value. The used-interval test
 * also fixes the clock first, because the date is part of that text.
 */
#include "memory/MemoryModel.h"
#include "memory/priority/Priority.h"
#include "memory/history/RepetitionHistory.h"

#include "core/numeric/Real48.h"
#include "platform/ByteOrder.h"
#include "platform/DateTime.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(PriorityArithmetic, CategoryOfAPriority)
{
    // Categories run from 1 to 20, and priorities outside 0 to 100 land on the nearer end: -3
    // gives 1 and 150 gives 20. The scale is not linear, since 1 already gives 6 while 50 gives
    // 17.
    const struct {
        double priority;
        int category;
    } cases[] = {
        {0, 1}, {0.00009, 1}, {0.0001, 1}, {1, 6}, {6.25, 10}, {50, 17}, {100, 20}, {150, 20}, {-3, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PriorityToCategory(c.priority), c.category) << c.priority;
}

TEST(PriorityArithmetic, ChangeByGrade)
{
    // Grades 3, 4 and 5 are the ones that change a priority. A grade outside the scale, such as
    // -1, has to yield 0 as well.
    const double expected[] = {0, 0, 0, 0.05, 0.15, 0.30, 0, 0, 0, 0, 0, 0};
    for (int grade = 0; grade < 12; ++grade)
        EXPECT_DOUBLE_EQ(GradePriorityChange(grade), expected[grade]) << grade;
    EXPECT_EQ(GradePriorityChange(-1), 0);
}

TEST(PriorityArithmetic, PositionsAndPercentages)
{
    // Positions count from 1 and are spread evenly over 0 to 100: position 4 of 10 is 100 * (4 -
    // 1) / (10 - 1) = 33.3. Sizes 1 and 0 leave no span to divide by, so they give 0.
    EXPECT_DOUBLE_EQ(PositionPriority(1, 10), 0);
    EXPECT_DOUBLE_EQ(PositionPriority(10, 10), 100);
    EXPECT_DOUBLE_EQ(PositionPriority(4, 10), 100.0 / 3);
    EXPECT_DOUBLE_EQ(PositionPriority(1, 1), 0);
    EXPECT_DOUBLE_EQ(PositionPriority(1, 0), 0);

    // The way back clamps the percentage first, so 120 in a queue of 10 gives the last position
    // and -5 the first.
    const struct {
        double percent;
        int size, position;
    } toPosition[] = {
        {0, 10, 1}, {100, 10, 10}, {100.0 / 3, 10, 4}, {50, 10, 5}, // 4.5 rounds to the even 4
        {50, 1, 1}, {-5, 10, 1},   {120, 10, 10},
    };
    for (const auto &c : toPosition)
        EXPECT_EQ(PriorityToPositionIn(c.percent, c.size), c.position) << c.percent << " of " << c.size;

    // The size here leaves out the element being placed, so the scale has one position more: 100
    // among 9 others gives 10, and 30 among none gives 1.
    const struct {
        double percent;
        int sizeWithout, position;
    } insert[] = {{0, 9, 1}, {100, 9, 10}, {50, 9, 5}, {50, 8, 5}, {150, 9, 10}, {-1, 9, 1}, {30, 0, 1}};
    for (const auto &c : insert)
        EXPECT_EQ(PriorityInsertPosition(c.percent, c.sizeWithout), c.position) << c.percent;
    // A priority read from a position puts the element back at that position.
    for (int size = 2; size < 40; ++size)
        for (int p = 1; p <= size; ++p)
            ASSERT_EQ(PriorityInsertPosition(PositionPriority(p, size), size - 1), p) << p << " of " << size;
}

TEST(PriorityArithmetic, PriorityAfterAnIntervalChange)
{
    // A lower number is a higher priority. Halving the interval gives 50 * 0.6 = 30 and doubling
    // it 50 / 0.6 = 83.3; an automatic change takes a third of the 0.4 step, 50 * (1 - 0.1333) =
    // 43.3. When the result would leave the element at its old place, it moves by one position
    // instead: from 2 of 3 to 1, which is priority 0, or to 3, which is 100.
    const struct {
        const char *name;
        double priority;
        int position, size, oldInterval, newInterval;
        bool automatic;
        double expected;
    } cases[] = {
        {"equal intervals", 40, 5, 11, 10, 10, false, 40},
        {"shorter raises", 50, 6, 11, 10, 5, false, 30},
        {"longer lowers", 50, 6, 11, 5, 10, false, 50 / 0.6},
        {"automatic a third", 50, 6, 11, 10, 5, true, 50 * (1 - 40.0 / 300)},
        {"old 0 counts as 1", 50, 6, 11, 0, 2, false, 50 / 0.6},
        {"same place moves up", 50, 2, 3, 10, 9, false, 0},
        {"same place moves down", 50, 2, 3, 9, 10, false, 100},
        {"top stays top", 0, 1, 3, 10, 5, false, 0},
        {"beyond the end", 90, 10, 11, 1, 100, false, 100},
        {"small queue", 0, 1, 1, 10, 5, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(ModifiedPriority(c.priority, c.position, c.size, c.oldInterval, c.newInterval, c.automatic),
                    c.expected, 1e-9)
            << c.name;
}

TEST(MemoryArithmetic, AFactorCategories)
{
    // Kind 1 has a scale of its own: 1.5 is category 2 there, but 11 for kinds 0 and 2. The kind 1
    // rows fit steps of 0.3 from 1.2, so that 6.9 = 1.2 + 19 * 0.3 reaches category 20.
    const struct {
        int kind;
        double aFactor;
        int category;
    } cases[] = {
        {1, 1.0, 1},  {1, 1.2, 1},   {1, 1.5, 2},   {1, 2.5, 5},   {1, 6.9, 20}, {1, 7.2, 20}, {1, 100, 20},
        {0, 1.0, 1},  {0, 1.01, 1},  {0, 1.135, 7}, {0, 1.5, 11},  {0, 2.0, 14}, {0, 6.0, 20}, {2, 1.5, 11},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AFactorCategory(c.kind, c.aFactor), c.category) << c.kind << " " << c.aFactor;

    TServiceDoubles doubles;
    TMessageRecorder messages;
    // NaN has no category, so the caller gets the middle value 10 together with a message.
    EXPECT_EQ(AFactorCategory(1, std::nan("")), 10);
    EXPECT_EQ(messages.Last(), "Cannot compute item A-Factor category");
}

TEST(MemoryArithmetic, IntervalCategories)
{
    // Doubling classes: 1 up to 1.1 days, 2 up to 2.1, 3 up to 4.1, ... 13
    // above 2048.1.
    const struct {
        // The upper bound of category k, up to 12, is 2^(k-1) + 0.1 and belongs to it: 100 lies
        // between 64.1 and 128.1, which makes it 8.
        double interval;
        int category;
    } cases[] = {{0, 1},   {1, 1},     {1.1, 1},    {1.2, 2},    {2.1, 2},     {2.2, 3},  {4.1, 3},
                 {4.2, 4}, {100, 8},   {128.1, 8},  {128.2, 9},  {2048.1, 12}, {2048.2, 13}, {5000, 13},
                 {-5, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(IntervalCategory(c.interval), c.category) << c.interval;
}

TEST(MemoryArithmetic, TopicAFactorFollowsTheInterval)
{
    // The step grows with the ratio of the longer interval to the shorter: 10 to 20 adds 0.99 * 2
    // / 17 = 0.116, or 0.99 * 2 / 82 = 0.024 when automatic. The last three rows hold the ends:
    // 1.01 still rises to 1.011, never sinks below 1.01, and 5.99 stops at 6.0.
    const struct {
        double aFactor;
        int oldInterval, newInterval;
        bool automatic;
        double expected;
    } cases[] = {
        {2.0, 10, 10, false, 2.0},
        {2.0, 0, 1, false, 2.0},
        {2.0, 10, 20, false, 2 + 0.99 * 2 / 17},
        {2.0, 20, 10, false, 2 - 0.99 * 2 / 17},
        {2.0, 10, 20, true, 2 + 0.99 * 2 / 82},
        {1.01, 10, 20, false, 1.011},
        {1.01, 20, 10, false, 1.01},
        {5.99, 1, 100, false, 6.0},
    };
    for (const auto &c : cases) {
        double af = c.aFactor;
        AdjustTopicAFactor(af, c.oldInterval, c.newInterval, c.automatic);
        EXPECT_NEAR(af, c.expected, 1e-12) << c.aFactor << " " << c.oldInterval << "->" << c.newInterval;
    }

    TServiceDoubles doubles;
    TMessageRecorder messages;
    double af = 2.0;
    // A negative old interval is reported and must leave the factor as it was.
    AdjustTopicAFactor(af, -3, 10, false);
    EXPECT_EQ(af, 2.0);
    EXPECT_EQ(messages.Last(), "Error adjusting topic A-Factor for interval change");
}

TEST(MemoryArithmetic, UsedIntervalIsAtLeastOneAndReportsAFutureRepetition)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    SetNowForTesting(QDateTime(QDate(2021, 3, 5), QTime(9, 30)));
    // The used interval is the second day number minus the third, 10 - 3 = 7, raised to 1 if
    // smaller. A last repetition one day ahead is accepted silently; from two days ahead, 10 - 12
    // = -2, it is reported too.
    EXPECT_EQ(GetUsedInterval(5, 10, 3), 7);
    EXPECT_EQ(GetUsedInterval(5, 10, 10), 1);
    EXPECT_EQ(GetUsedInterval(5, 10, 11), 1);
    EXPECT_EQ(messages.Shown(), 0);
    EXPECT_EQ(GetUsedInterval(5, 10, 12), 1);
    // Element 0 is described as element 1.
    EXPECT_EQ(GetUsedInterval(0, 10, 13), 1);
    SetNowForTesting(QDateTime());
    EXPECT_EQ(messages.Texts,
              QStringList({"UsedInterval<1 in GetRepetitionData.GetUsedInterval\r\nToday: Mar 5, 2021, Fri, 09:30\r\n"
                           "Last repetition on day #: 12\r\nElement #5\r\n\r\nClick Search to Google for help",
                           "UsedInterval<1 in GetRepetitionData.GetUsedInterval\r\nToday: Mar 5, 2021, Fri, 09:30\r\n"
                           "Last repetition on day #: 13\r\nElement #1\r\n\r\nClick Search to Google for help"}));
}

TEST(MemoryArithmetic, FreshOptimizationDataHasNoGrade)
{
    TItemOptimizationData data;
    // Leftover values go in first, so the zeros below prove that they were cleared.
    data.AFactor = 3;
    data.NewInterval = 7;
    InitOptimizationData(42, data);
    EXPECT_EQ(data.ElementNo, 42);
    EXPECT_EQ(data.TheGrade, 11);
    EXPECT_EQ(data.AFactor, 0);
    EXPECT_EQ(data.NewInterval, 0);
}

TEST(RepetitionHistory, RecordFieldsAtTheirOffsets)
{
    TRepHistRecord r;
    // Each multi-byte integer has bytes of its own, so a swapped byte order or a shifted field
    // shows up at once. The fields are packed without padding, which puts the 16-bit Difficulty at
    // the odd offset 25.
    r.ElNo = 0x01020304;
    r.Repetitions = 0x0506;
    r.Lapses = 0x0708;
    r.LastInterval = 0x090A;
    r.RepDate = 44256.75;
    r.TheHour = 26.5;
    r.Grade = -2;
    r.Difficulty = 0x0B0C;
    r.PriorityPos = 0x0D0E0F10;
    r.Postpones = 0x1112;
    r.RecType = repForget;
    r.Next = 0x13141516;
    r.ExpFI = 17;
    const QByteArray bytes = r.Write();
    // The reads below go up to byte 38, so a shorter record has to end the test here.
    ASSERT_EQ(bytes.size(), TRepHistRecord::Size);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData()), 0x01020304);
    EXPECT_EQ(GetLE<uint16_t>(bytes.constData() + 4), 0x0506);
    EXPECT_EQ(GetLE<uint16_t>(bytes.constData() + 6), 0x0708);
    EXPECT_EQ(GetLE<uint16_t>(bytes.constData() + 8), 0x090A);
    EXPECT_EQ(GetLEDouble(bytes.constData() + 10), 44256.75);
    EXPECT_EQ(Real48ToDouble(bytes.constData() + 18), 26.5);
    EXPECT_EQ(int8_t(bytes[24]), -2);
    EXPECT_EQ(GetLE<int16_t>(bytes.constData() + 25), 0x0B0C);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 27), 0x0D0E0F10);
    EXPECT_EQ(GetLE<uint16_t>(bytes.constData() + 31), 0x1112);
    EXPECT_EQ(uint8_t(bytes[33]), repForget);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 34), 0x13141516);
    EXPECT_EQ(int8_t(bytes[38]), 17);

    TRepHistRecord back;
    // Comparing the rewritten bytes covers the whole record: a field that Read dropped would
    // differ in its place.
    back.Read(bytes);
    EXPECT_EQ(back.Write(), bytes);
}

} // namespace
