/*
 * Checks a stopwatch and the two formatters that turn a span of days into text. The watch tests
 * run on a clock that the fixture pins and moves through SetNowForTesting, so nothing waits and
 * the expected times are known. Spans are fractions of a day, so a second is 1/86400; the
 * tolerance of 1e-9 day is less than a tenth of a millisecond. The formatter tests pass their
 * spans directly and need no clock.
 */
#include "core/numeric/Stopwatch.h"

#include "support/MessageRecorder.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

constexpr double kSecond = 1.0 / 86400;

// A stopwatch on a clock the test moves by hand.
class StopwatchTest : public ::testing::Test {
protected:
    void SetUp() override { at(QDateTime(QDate(2024, 3, 10), QTime(10, 0, 0))); }
    // The pinned time is set through a free function and outlives the fixture object, so it is
    // cleared here with a null date-time; later tests would otherwise inherit it.
    void TearDown() override { SetNowForTesting(QDateTime()); }
    void at(const QDateTime &t)
    {
        clock = t;
        SetNowForTesting(clock);
    }
    // Moves from the last time set, not from the start of the test; a negative count sets the
    // clock back.
    void advance(int seconds) { at(clock.addSecs(seconds)); }
    QDateTime clock;
    TStopWatch watch;
};

TEST_F(StopwatchTest, NewWatchIsStoppedAtZero)
{
    EXPECT_FALSE(watch.going);
    EXPECT_EQ(watch.GetTime(), 0);
    advance(60);
    EXPECT_EQ(watch.GetTime(), 0);
    EXPECT_EQ(watch.GetTimeStr(), "00:00:00");
}

TEST_F(StopwatchTest, RunsAccumulateAcrossStopAndRestartAndStartDiscardsThem)
{
    watch.Start();
    EXPECT_TRUE(watch.going);
    advance(90);
    EXPECT_NEAR(watch.GetTime(), 90 * kSecond, 1e-9); // grows while running
    watch.Stop();
    EXPECT_FALSE(watch.going);
    advance(1000); // a pause does not count
    EXPECT_NEAR(watch.GetTime(), 90 * kSecond, 1e-9);
    EXPECT_EQ(watch.GetTimeStr(), "00:01:30");

    watch.Restart();
    advance(30);
    EXPECT_EQ(watch.GetTimeStr(), "00:02:00");
    watch.Stop();
    watch.Stop(); // a second stop adds nothing
    advance(500);
    EXPECT_EQ(watch.GetTimeStr(), "00:02:00");
    EXPECT_EQ(watch.GetExactTimeStr(), "00:02:00.000");

    watch.Start();
    EXPECT_EQ(watch.GetTime(), 0);
    advance(5);
    EXPECT_EQ(watch.GetTimeStr(), "00:00:05");
}

// An unmoved clock must not be taken for one set back, which would add a whole day.
TEST_F(StopwatchTest, ClockThatHasNotMovedGivesNoTime)
{
    watch.Start();
    EXPECT_EQ(watch.GetTime(), 0);
    watch.Stop();
    EXPECT_EQ(watch.GetTimeStr(), "00:00:00");
}

TEST_F(StopwatchTest, ClockSetBackAddsOneDay)
{
    watch.Start();
    advance(60);
    watch.Stop();
    watch.Restart();
    advance(-3600); // the clock goes back an hour during the second run
    // The first run holds 60 s. The second spans -3600 s, which counts as 86400 - 3600 = 82800 s,
    // and the sum of 82860 s is 23:01:00.
    EXPECT_NEAR(watch.GetTime(), 60 * kSecond + 1.0 - 3600 * kSecond, 1e-9);
    watch.Stop();
    EXPECT_EQ(watch.GetTimeStr(), "23:01:00");
}

TEST_F(StopwatchTest, ResetAndSetTime)
{
    watch.Start();
    advance(10);
    // SetTime replaces the stored time but not the start of the run, so all 20 s since Start come
    // on top of the 12 hours: 12:00:20, not 12:00:10.
    watch.SetTime(0.5); // the run in progress goes on
    EXPECT_TRUE(watch.going);
    advance(10);
    EXPECT_EQ(watch.GetTimeStr(), "12:00:20");
    watch.Reset();
    EXPECT_FALSE(watch.going);
    advance(10);
    EXPECT_EQ(watch.GetTime(), 0);
}

TEST(TimeSpanText, FormatTimeSpan)
{
    const struct {
        double days;
        const char *text;
    } cases[] = {
        {0, "00:00:00"},
        {1.25, "1d 06:00:00"},
        {2.5, "2d 12:00:00"},
        {0.75, "18:00:00"},
        {3723 * kSecond, "01:02:03"},
        {59.4 * kSecond, "00:00:59"},
        {1 - 0.0001 * kSecond, "1d 00:00:00"}, // rounds to the millisecond first
        {12 + 86399 * kSecond, "12d 23:59:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTimeSpan(c.days), c.text) << c.days;
}

TEST(TimeSpanText, FormatTimeSpanExact)
{
    // This form has no day part: the hours run on past 24, so 30.0 / 24 gives 30 hours.
    const struct {
        double days;
        const char *text;
    } cases[] = {
        {0, "00:00:00.000"},
        {30.0 / 24, "30:00:00.000"},
        {100.0 / 24, "100:00:00.000"},
        {60 * kSecond, "00:01:00.000"},
        {3723.5 * kSecond, "01:02:03.500"},
        {1.5 * kSecond, "00:00:01.500"},
        {0.001 * kSecond, "00:00:00.001"},
        {0.01 * kSecond, "00:00:00.010"},
        {0.999999 * kSecond, "00:00:01.000"}, // rounded to the millisecond
        {1.0 / 1440 * 59 + 0.9999 * kSecond, "00:59:01.000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTimeSpanExact(c.days), c.text) << c.days;
}

TEST(TimeSpanText, ExactFractionIsTheMilliseconds)
{
    // Few of these products are exact in binary, so a formatter that cut the fraction instead of
    // rounding it would lose a millisecond for some i.
    for (int i = 0; i < 1000; ++i) {
        const QString s = FormatTimeSpanExact((7 + i / 1000.0) * kSecond);
        EXPECT_EQ(s, QStringLiteral("00:00:07.%1").arg(i, 3, 10, QLatin1Char('0')));
    }
}

} // namespace
