// The clock: Now() is the local time as Qt gives it, in the zone the process
// has, also right after the zone changed.
#include "platform/DateTime.h"

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// A time zone for the length of a test.
class TZoneScope {
public:
    explicit TZoneScope(const char *zone) : FOld(qgetenv("TZ")), FHadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TZoneScope()
    {
        if (FHadOld)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray FOld;
    bool FHadOld;
};

// Half a millisecond, in days.
constexpr double HalfMs = 0.5 / 86400000.0;

// Now() lies between two readings of Qt's local time taken around it.
void expectNowIsQtsLocalTime()
{
    for (int k = 0; k < 1000; ++k) {
        const double before = QDateTimeToDateTime(QDateTime::currentDateTime());
        const double now = Now();
        const double after = QDateTimeToDateTime(QDateTime::currentDateTime());
        ASSERT_GE(now, before - HalfMs) << k;
        ASSERT_LE(now, after + HalfMs) << k;
    }
}

TEST(Clock, NowIsTheLocalTimeInEveryZoneAlsoRightAfterTheZoneChanged)
{
    for (const char *zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30", "<-0930>9:30"}) {
        SCOPED_TRACE(zone);
        TZoneScope scope(zone);
        expectNowIsQtsLocalTime();
    }
}

TEST(Clock, AFixedTimeStandsForTheClock)
{
    const QDateTime fixed(QDate(2021, 3, 31), QTime(10, 15, 30, 500));
    SetNowForTesting(fixed);
    EXPECT_DOUBLE_EQ(Now(), QDateTimeToDateTime(fixed));
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2021, 3, 31));
    SetNowForTesting(QDateTime());
    expectNowIsQtsLocalTime();
}

} // namespace
