// Sleep measures, per-day sleep statistics and the alertness model over small
// sleep logs built in memory.
#include "SleepFixture.h"

#include "core/text/DateText.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/SleepMeasures.h"
#include "sleep/SleepStatistics.h"

#include <cmath>

namespace {

constexpr int D = 8000;

class SleepStatisticsTest : public SleepTest {
protected:
    void SetUp() override
    {
        SleepTest::SetUp();
        SleepStatistics.clear();
        ShowDayTicks = false;
        SleepLog = std::make_unique<TSleepClass>();
        SleepLog->DayOne = D;
    }
    void TearDown() override
    {
        SleepStatistics.clear();
        SleepTest::TearDown();
    }
    // A block from day/hour to day/hour (hours with fractions).
    void Sleep(int day, double from, int endDay, double to)
    {
        ASSERT_TRUE(SleepLog->AddBlock(day, SleepDayToDate(day) + from / 24, SleepDayToDate(endDay) + to / 24));
    }
    // Nights from 23:00 to 07:00 starting on days first..last.
    void Nights(int first, int last)
    {
        for (int d = first; d <= last; ++d)
            Sleep(d, 23, d + 1, 7);
    }
    // Statistics records for days 1..last, all zero, with these middles (hours
    // of the days from D on).
    void Middles(std::initializer_list<double> hours)
    {
        SleepLog->GrowTo(D + static_cast<int>(hours.size()) - 1);
        SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
        int d = D;
        for (double h : hours)
            DayStatistics(d++)._Middle = SleepDayToDate(d - 1) + h / 24;
    }
    TDateTime T(int day, double hour) const { return SleepDayToDate(day) + hour / 24; }
};

// ---- Lengths and phase differences ----

TEST_F(SleepStatisticsTest, LengthsAndPhaseShiftsInBothForms)
{
    struct Case {
        double a, b, length, shift;
    };
    const Case cases[] = {
        {23.0, 7.5, 8.5, 8.5},
        {7.5, 23.0, 15.5, 15.5 - 24},
        {7, 7, 0, 0},
        {23.5, 0.5, 1, 1},
        {0.5, 23.5, 23, -1},
        {-1, 5, -1, -1},
        {5, -1, -1, -1},
        {T(D, 23), T(D + 1, 7.5), 8.5, 8.5},
        {T(D, 1), T(D + 1, 14), 37, -11},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(GetSleepLength(c.a, c.b), c.length, 1e-9) << c.a << " " << c.b;
        EXPECT_NEAR(GetPhaseShift(c.a, c.b), c.shift, 1e-9) << c.a << " " << c.b;
    }
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(SleepStatisticsTest, WrongFormsAndAWakeBeforeTheRetireAreReportedAndGiveZero)
{
    EXPECT_EQ(GetSleepLength(T(D, 23), 7.5), 0);
    EXPECT_EQ(GetPhaseShift(23.0, T(D, 7)), 0);
    EXPECT_EQ(GetSleepLength(T(D + 1, 7), T(D, 23)), 0);
    EXPECT_EQ(Reports(), (QStringList{QStringLiteral("Wrong overload version of GetSleepLength called"),
                                      QStringLiteral("Wrong overload version of GetPhaseShift called"),
                                      QStringLiteral("Wake time before the retire time!\r\nWake: ")
                                          + FormatDateTimeLong(T(D, 23)) + QStringLiteral("\r\nRetire: ")
                                          + FormatDateTimeLong(T(D + 1, 7))}));
}

// ---- The night sleep of a day ----

TEST_F(SleepStatisticsTest, TheNightIsChosenOverANapAndADayTermBreaksATie)
{
    // A 7-hour night from 23:00 and a 30-minute nap at 14:00; the expected
    // middle lies between them (18:00).
    Sleep(D, 14, D, 14.5);
    Sleep(D, 23, D + 1, 6);
    SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
    TDateTime retire = 0, wake = 0, middle = -1;
    ChooseNightSleep(D, retire, wake, middle, T(D - 1, 18));
    EXPECT_DOUBLE_EQ(retire, T(D, 23));
    EXPECT_DOUBLE_EQ(wake, T(D + 1, 6));

    // Two 8-hour candidates 6.5 hours either side of the expected middle
    // (14:00): the one that also ends on the day wins (day term 1.0 over 0.4).
    SleepLog = std::make_unique<TSleepClass>();
    SleepLog->DayOne = D;
    Sleep(D, 3.5, D, 11.5);
    Sleep(D, 16.5, D + 1, 0.5);
    SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
    ShowDayTicks = true;
    EXPECT_NEAR(NightSleepScore(D, T(D, 3.5), T(D, 11.5), T(D, 14))
                    - NightSleepScore(D, T(D, 16.5), T(D + 1, 0.5), T(D, 14)),
                2 * 0.6 / 20, 1e-9);
    ChooseNightSleep(D, retire, wake, middle, T(D - 1, 14));
    EXPECT_DOUBLE_EQ(retire, T(D, 3.5));
    EXPECT_DOUBLE_EQ(wake, T(D, 11.5));
    EXPECT_DOUBLE_EQ(DayStatistics(D).Debug._CircadianBracketStart, T(D, 11.5));
    EXPECT_DOUBLE_EQ(DayStatistics(D).Debug._CircadianBracketEnd, T(D, 16.5));
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(SleepStatisticsTest, NapAndNightSleepBlockTests)
{
    const double nap = 25.0 / 60;
    // 10.5 hours after a middle at 03:00.
    EXPECT_NEAR(NapBlockScore(3, 13.5 + nap, 13.5), (3 + 2.8 / (nap + 2.8)) / 4, 1e-12);
    EXPECT_NEAR(NapBlockScore(3, 13.5 + nap, 13.5), 0.97, 0.005);
    EXPECT_TRUE(IsNapBlock(3, 13.5 + nap, 13.5));
    // The same nap at the middle of the night is no nap.
    EXPECT_FALSE(IsNapBlock(3, 3 + nap, 3));
    // Eight hours from the retire time.
    EXPECT_NEAR(NightSleepBlockScore(8, T(D, 23), T(D, 23)), (3 + 8.0 / 12) / 4, 1e-12);
    EXPECT_TRUE(IsNightSleepBlock(8, T(D, 23), T(D, 23)));
    // A short block 20 hours after retiring is not.
    EXPECT_FALSE(IsNightSleepBlock(1, T(D + 1, 19), T(D, 23)));
}

TEST_F(SleepStatisticsTest, TrailingTotalSleep)
{
    SleepLog->GrowTo(D + 1);
    SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
    DayStatistics(D).TrailingTotalSleep = 8;
    struct Case {
        int count;
        double trailing, night, naps, result;
    };
    const Case cases[] = {
        {1, 6, 2, 0, 0.999 * 8 + 0.001 * 2}, // outside 3..12 hours: 0.1% toward it
        {1, 6, 5, 1, 0.5 * 8 + 0.5 * 6},     // w = 1 - 1/2
        {1, 5, 0, 0, 0.5 * 8 + 0.5 * 5},     // no sleep: the carried value
        {100, 6, 6, 0, 0.97 * 8 + 0.03 * 6}, // w at most 0.97
        {1, 6, 14, 0, 0.999 * 8 + 0.001 * 14},
    };
    for (const Case &c : cases) {
        DayStatistics(D + 1).TheCount = static_cast<uint16_t>(c.count);
        double trailing = c.trailing;
        UpdateTrailingTotalSleep(D + 1, trailing, c.night, c.naps);
        EXPECT_NEAR(trailing, c.result, 1e-12) << c.night;
    }
    // The first day takes the day's sleep as it is.
    double trailing = 6;
    UpdateTrailingTotalSleep(D, trailing, 2, 0);
    EXPECT_EQ(trailing, 2);
}

// ---- Per-day statistics ----

TEST_F(SleepStatisticsTest, RegularNightsGiveTheirRetireWakeAndMiddleAndAreNotRecomputedUnlessRebuilt)
{
    Nights(D, D + 29);
    ComputeSleepStatistics(false);
    ASSERT_EQ(static_cast<int>(SleepStatistics.size()), D + 29);
    for (int d = D + 2; d <= D + 29; ++d) {
        const TDataR &day = DayStatistics(d);
        EXPECT_EQ(day.TheCount, d - D);
        EXPECT_NEAR(day._Retire, T(d - 1, 23), 1e-9) << d;
        EXPECT_NEAR(day._Wake, T(d, 7), 1e-9) << d;
        EXPECT_NEAR(day._Middle, T(d, 3), 1e-9) << d;
        EXPECT_NEAR(day._Shift, 0, 1e-9) << d;
        EXPECT_NEAR(day._NightSleep, 8, 1e-9) << d;
        EXPECT_NEAR(day.TrailingRetire, 23, 1e-6) << d;
        EXPECT_NEAR(day.TrailingWaking, 7, 1e-6) << d;
    }
    // The waking is read from the day's statistics, and an hour before it
    // from the previous day's.
    EXPECT_NEAR(HoursSinceWaking(D + 5, T(D + 5, 10)), 3, 1e-9);
    EXPECT_NEAR(HoursSinceWaking(D + 5, T(D + 5, 6)), 23, 1e-9);

    // A block changed in place: the same number of days is not recomputed.
    SleepLog->Block(D + 10, 1).SleepStart = T(D + 10, 22);
    ComputeSleepStatistics(false);
    EXPECT_NEAR(DayStatistics(D + 11)._Retire, T(D + 10, 23), 1e-9);
    ComputeSleepStatistics(true);
    EXPECT_NEAR(DayStatistics(D + 11)._Retire, T(D + 10, 22), 1e-9);
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(SleepStatisticsTest, DailyPhaseShiftFollowsTheWakingsAndItsPersistenceGrowsToAtMost95Percent)
{
    SleepLog->GrowTo(D + 1);
    SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
    // The waking moved an hour later: A = 1; no trailing wakings: B = 0.
    DayStatistics(D)._Wake = T(D, 7);
    DayStatistics(D + 1)._Wake = T(D + 1, 8);
    struct Case {
        int count;
        double previousShift, shift;
    };
    const Case cases[] = {
        {1, 1, 0.25},                  // the log's second day: v = 0
        {10, 1, 0.9 + 0.1 * 0.25},     // v = 0.9
        {20, 1, 0.95 + 0.05 * 0.25},   // from the 21st day on v = 0.95
        {40, 1, 0.95 + 0.05 * 0.25},
        {20, 10, 2.5},                 // cut at +2.5
        {20, -10, -9.5 + 0.05 * 0.25}, // no lower cap
    };
    for (const Case &c : cases) {
        DayStatistics(D + 1).TheCount = static_cast<uint16_t>(c.count);
        DayStatistics(D)._Shift = c.previousShift;
        EXPECT_NEAR(DailyPhaseShift(D + 1), c.shift, 1e-9) << c.count << " " << c.previousShift;
    }
    EXPECT_EQ(DailyPhaseShift(D), 0);
}

TEST_F(SleepStatisticsTest, OptimumSleepHoursProjectBeyondBothEnds)
{
    double retire = 0, wake = 0;
    OptimumSleepHours(D, retire, wake);
    EXPECT_EQ(retire, -1);
    EXPECT_EQ(wake, -1);
    SleepLog->GrowTo(D + 2);
    SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
    DayStatistics(D) = TDataR{.TrailingRetire = 22, .TrailingWaking = 6};
    DayStatistics(D)._Shift = 0.25;
    DayStatistics(D + 1).TrailingRetire = 22.5;
    DayStatistics(D + 1).TrailingWaking = 6.5;
    DayStatistics(D + 2).TrailingRetire = 23;
    DayStatistics(D + 2).TrailingWaking = 7;
    DayStatistics(D + 2)._Shift = 0.5;
    struct Case {
        int day;
        double retire, wake;
    };
    const Case cases[] = {{D + 5, 24.5, 8.5}, {D + 1, 22.5, 6.5}, {D - 2, 21.5, 5.5}};
    for (const Case &c : cases) {
        OptimumSleepHours(c.day, retire, wake);
        EXPECT_DOUBLE_EQ(retire, c.retire) << c.day;
        EXPECT_DOUBLE_EQ(wake, c.wake) << c.day;
    }
}

TEST_F(SleepStatisticsTest, ABlockStartingMoreThan12HoursAfterThePreviousMiddleIsComparedWithTomorrowsWindow)
{
    // 14 hours after the previous middle: tomorrow's window (shifted 2 hours)
    // matches the block, so the answer is tomorrow's plain middle.
    EXPECT_NEAR(PredictSleepMiddle(2, 24, T(D, 3), T(D + 1, 17), T(D, 17)), T(D + 1, 3), 1e-9);
    // 11 hours after it: today's window, one hour off, pulls the answer an
    // hour earlier.
    EXPECT_NEAR(PredictSleepMiddle(2, 24, T(D, 3), T(D + 1, 14), T(D, 14)), T(D + 1, 2), 1e-9);
    // Without a previous middle the block's own middle stands.
    EXPECT_NEAR(PredictSleepMiddle(0, 8, -1, T(D + 1, 7), T(D, 23)), T(D + 1, 3), 1e-9);
}

TEST_F(SleepStatisticsTest, NoSleepLogSaysHowToAddData)
{
    SleepLog.reset();
    EXPECT_TRUE(NoSleepLog());
    ComputeSleepStatistics(true);
    EXPECT_TRUE(SleepStatistics.empty());
    const QString text =
        QStringLiteral("No sleep data available\r\nAdd new data manually or use File : Import : Dozemark file");
    EXPECT_EQ(Reports(), (QStringList{text, text}));
    SleepLog = std::make_unique<TSleepClass>();
    Sleep(D, 23, D + 1, 7);
    Sink.Lines.clear();
    EXPECT_FALSE(NoSleepLog());
    EXPECT_TRUE(Reports().isEmpty());
}

// ---- The alertness model ----

TEST_F(SleepStatisticsTest, CircadianAndSiestaBellsFollowTheSleepMiddle)
{
    Middles({3, 3, 3, 3, 3});
    EXPECT_NEAR(CircadianPropensity(D + 2, 3), 1, 1e-12);
    EXPECT_NEAR(CircadianPropensity(D + 2, 8), std::exp(-2.0), 1e-12);
    EXPECT_NEAR(SiestaPropensity(D + 2, 15), 0.6, 1e-12);
    EXPECT_NEAR(CircadianPropensity(D - 5, 3), 1, 1e-12); // a day before the log counts as its first
    EXPECT_TRUE(Reports().isEmpty());

    // A middle moving back across midnight is averaged with yesterday's; the
    // day before the move keeps its own.
    Middles({23.5, 1.0, 1.0});
    EXPECT_NEAR(SleepMiddleHour(D + 1), 0.25, 1e-9);
    EXPECT_NEAR(SleepMiddleHour(D), 23.5, 1e-9);
    EXPECT_NEAR(SleepMiddleHour(D + 2), 1.0, 1e-9);
}

TEST_F(SleepStatisticsTest, HomeostaticLevelHalvesAwakeAndRecoversAsleep)
{
    Sleep(D, 1, D, 2);
    Sleep(D + 5, 8, D + 5, 16);
    SleepStatistics.assign(static_cast<size_t>(SleepLog->Size()), TDataR());
    // Three days back from noon of D + 4 without sleep: 84 hours awake from 0.5.
    EXPECT_NEAR(HomeostaticLevel(D + 4, 12), 0.5 * std::pow(0.5, 84 / 5.5), 1e-12);
    // Awake 80 hours from midnight of D + 2, then asleep from 08:00.
    const double before = 0.5 * std::pow(0.5, 80 / 5.5);
    EXPECT_NEAR(HomeostaticLevel(D + 5, 12), before + (1 - before) * 4 / 4.3, 1e-12);
    EXPECT_NEAR(HomeostaticLevel(D + 5, 16), before + (1 - before) * 8 / 8.3, 1e-12);
    EXPECT_NEAR(HomeostaticLevel(D + 5, 21.5), HomeostaticDecline(before + (1 - before) * 8 / 8.3, 5.5), 1e-9);
    EXPECT_NEAR(HomeostaticRecovery(0.2, 8), 0.2 + 0.8 * 8 / 8.3, 1e-15);
    EXPECT_NEAR(HomeostaticDecline(0.8, 5.5), 0.4, 1e-15);
    // Before the log's first day.
    EXPECT_EQ(HomeostaticLevel(D - 1, 12), 0.6);
    // Propensity at its ends.
    EXPECT_EQ(PropensityOf(0, 1, 0), 0);
    EXPECT_NEAR(PropensityOf(1, 0, 0.6), (2.6 / 3) / (2.6 / 3 + 0.2), 1e-12);
    EXPECT_NEAR(PropensityOf(1, 0, 0.6), 0.8125, 1e-12);
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(SleepStatisticsTest, WithoutStatisticsEachModelCallReportsOnceAndFallsBack)
{
    Sleep(D, 23, D + 1, 7);
    EXPECT_EQ(SleepMiddleHour(D), 3);
    EXPECT_EQ(CircadianPropensity(D, 3), 0.5);
    EXPECT_EQ(SiestaPropensity(D, 3), 14);
    EXPECT_EQ(HomeostaticLevel(D, 3), 0.6);
    EXPECT_EQ(SleepPropensity(D, 3), 0.5);
    EXPECT_EQ(Reports(), QStringList(5, QStringLiteral("Sleep optimization data not initialized")));
}

} // namespace
