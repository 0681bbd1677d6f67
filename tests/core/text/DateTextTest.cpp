/*
 * Checks the texts made from dates, times, durations and sizes, and the readers that turn loosely
 * written text back into dates, hours and numbers. Dates are counted in days with the time of day
 * as the fraction, so a date and a time are simply added. Tests that depend on the current time
 * derive from FixedNow, which pins the clock and releases it afterwards. The tables pair an input
 * with its result, and PrintTo names the input in a failure. Readers report failure by a message,
 * an error text, a false result, a position or a default value, and the tests fix which.
 */
#include "core/text/DateText.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Clocks fixed at Friday, 9 October 2020, 07:05:33 for the tests that read now.
class FixedNow : public ::testing::Test {
protected:
    void SetUp() override { SetNowForTesting(QDateTime(QDate(2020, 10, 9), QTime(7, 5, 33))); }
    void TearDown() override { SetNowForTesting(QDateTime()); }
    // The same moment as in SetUp, as a day number; the two must be changed together.
    static TDateTime now() { return EncodeDate(2020, 10, 9) + EncodeTime(7, 5, 33); }
};

// ------------------------------------------------------------------ day numbers

TEST(DayNumbers, CountFromTheFirstOfJanuary1980)
{
    EXPECT_EQ(DateToDay(EncodeDate(1980, 1, 1)), 0);
    // The time of day is dropped, so the last second still belongs to day 0.
    EXPECT_EQ(DateToDay(EncodeDate(1980, 1, 1) + EncodeTime(23, 59, 59)), 0);
    // 1980 was a leap year, hence 366.
    EXPECT_EQ(DateToDay(EncodeDate(1981, 1, 1)), 366);
    EXPECT_EQ(DayToDate(366), EncodeDate(1981, 1, 1));
    EXPECT_EQ(DayToDate(0), EncodeDate(1980, 1, 1));
    // 65535 is the largest day that fits the 16 bits.
    for (uint16_t day : {uint16_t(1), uint16_t(12345), uint16_t(65535)})
        EXPECT_EQ(DateToDay(DayToDate(day)), day);
}

TEST(DayNumbers, DatesOutsideSixteenBitsAreRefused)
{
    EXPECT_THROW(DateToDay(EncodeDate(1979, 12, 31)), ERangeError);
    // Half a day before day 0: a conversion that cut -0.5 toward zero would accept it as day 0.
    EXPECT_THROW(DateToDay(EncodeDate(1979, 12, 31) + 0.5), ERangeError);
    // Day 65536 would wrap round to 0 in 16 bits if it were not refused.
    EXPECT_THROW(DateToDay(DayToDate(65535) + 1), ERangeError);
    // Comparisons with NaN are false, so a check that looks just for "too small" or "too large"
    // would let it through.
    EXPECT_THROW(DateToDay(std::numeric_limits<double>::quiet_NaN()), ERangeError);
}

// ------------------------------------------------------------------ fixed formats

TEST_F(FixedNow, NowTexts)
{
    EXPECT_EQ(NowString(), "Oct 9, 2020, Fri, 07:05");
    // The colon becomes a hyphen, since Windows does not allow colons in file names.
    EXPECT_EQ(NowStringForFileName(), "Oct 9, 2020, Fri, 07-05");
    // Year first and fixed widths, so names sorted as text are also in order of time.
    EXPECT_EQ(TimestampForFileName(), "2020-10-09 07-05-33");
}

TEST(FixedFormats, StampLongAndNames)
{
    const TDateTime t = EncodeDate(2020, 10, 9) + EncodeTime(7, 5, 33);
    // The day has two digits here, unlike in NowString, which writes "Oct 9".
    EXPECT_EQ(FormatDateTimeStamp(t), "Oct 09 2020 07:05:33");
    EXPECT_EQ(FormatDateTimeLong(t), "Oct 09, 2020, 07:05:33");
    // A date whose time is exactly midnight is written without a time.
    EXPECT_EQ(FormatDateTimeLong(EncodeDate(2020, 10, 9)), "Oct 09, 2020");
    // A value that is no date gives a text and does not throw; the same goes for one far beyond
    // the calendar.
    EXPECT_EQ(FormatDateTimeLong(std::numeric_limits<double>::quiet_NaN()), "Date error");
    EXPECT_EQ(FormatDateTimeLong(1e12), "Date error");
    EXPECT_EQ(MonthAbbreviation(10), "Oct");
    EXPECT_EQ(MonthAbbreviation(13), "");
    EXPECT_EQ(DayOfWeekMondayFirst(EncodeDate(2020, 10, 5)), 1);
    // The fraction is cut, not rounded: late on Friday is still day 5.
    EXPECT_EQ(DayOfWeekMondayFirst(EncodeDate(2020, 10, 9) + 0.9), 5);
    EXPECT_EQ(DayOfWeekMondayFirst(EncodeDate(2020, 10, 11)), 7);
}

TEST(FixedFormats, FileDate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    EXPECT_EQ(FileDateText(path), "?");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 7));
    // Opened a second time to set the stamp, because the writing above would otherwise put its own
    // time on the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(FileDateText(path), "Mar 4, 2021, Thu, 05:06");
}

struct SizeCase {
    double bytes;
    const char *expected;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. Without it a failure would show the raw bytes of the case.
void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.bytes;
}

class ByteSizeTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ByteSizeTable, DecimalStepsUpToThreeDecimals)
{
    EXPECT_EQ(FormatByteSize(GetParam().bytes), QString::fromUtf8(GetParam().expected));
}

// Sizes below 10000 stay in bytes, and larger ones step by 1000. The unit is chosen before
// rounding: 9999.5 is still "10000 bytes", and 999999999 is 999.999999 MB, which rounds to "1,000
// MB" and does not become 1 GB. Above GB there is no further unit here, so the number itself gets
// a separator.
INSTANTIATE_TEST_SUITE_P(Sizes, ByteSizeTable,
                         ::testing::Values(SizeCase{0, "0 bytes"}, SizeCase{9999, "9999 bytes"},
                                           SizeCase{9999.5, "10000 bytes"}, SizeCase{10000, "10 kB"},
                                           SizeCase{12500, "12.5 kB"}, SizeCase{999999, "999.999 kB"},
                                           SizeCase{1234000, "1.234 MB"}, SizeCase{999999999, "1,000 MB"},
                                           SizeCase{2e9, "2 GB"}, SizeCase{1234567890123.0, "1,234.568 GB"}));

TEST(Counts, Thousands)
{
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(0), "0");
    // Rounded first and grouped afterwards, so the carry to four digits gets its separator.
    EXPECT_EQ(FormatThousands(999.6), "1,000");
}

// With wrap set the hours are folded into one day; without it they run on past 24.
struct HourCase {
    bool wrap;
    double hours;
    const char *expected;
};

void PrintTo(const HourCase &c, std::ostream *os)
{
    *os << c.wrap << ' ' << c.hours;
}

class HourMinuteTable : public ::testing::TestWithParam<HourCase> {};

TEST_P(HourMinuteTable, WholeHoursAndRoundedMinutes)
{
    EXPECT_EQ(FormatHourMinute(GetParam().wrap, GetParam().hours), QString::fromUtf8(GetParam().expected));
}

// 0.125 h is 7.5 minutes and goes to 8, while 0.375 h is 22.5 and goes to 22; both are exact in
// binary, so they are true halves. 7.999 h has 59.94 minutes, which round to 60 and give 08:00.
// With wrap, 47.99 becomes 23.99, whose 59.4 minutes round to 59.
INSTANTIATE_TEST_SUITE_P(Hours, HourMinuteTable,
                         ::testing::Values(HourCase{false, 7 + 5 / 60.0, "07:05"}, HourCase{false, 0, "00:00"},
                                           // minutes rounding to 60 carry into the hour
                                           HourCase{false, 7.999, "08:00"},
                                           // minutes round halves to even
                                           HourCase{false, 0.125, "00:08"}, HourCase{false, 0.375, "00:22"},
                                           HourCase{false, 31, "31:00"}, HourCase{true, 31, "07:00"},
                                           HourCase{true, 23.5, "23:30"}, HourCase{true, 47.99, "23:59"},
                                           HourCase{false, 123.25, "123:15"}, HourCase{false, -1.5, "-01:30"}));

TEST(Hours, ClockWraps)
{
    EXPECT_EQ(FormatHoursClock(25.5), "01:30");
    EXPECT_EQ(FormatHoursClock(24), "00:00");
    // Large enough that taking off 24 hours at a time would need a thousand million steps, yet the
    // half hour is still exact in a double.
    EXPECT_EQ(FormatHoursClock(24 * 1e9 + 7.5), "07:30");
}

TEST(Hours, HugeOrEndlessHoursGiveAClock)
{
    EXPECT_EQ(FormatHoursClock(std::nan("")), "00:00");
    // These values fit no integer type, and converting such a double to an integer is undefined in
    // C++, so they have to be reduced or caught first.
    for (double hours : {1e308, -1e308, std::numeric_limits<double>::infinity()}) {
        const QString clock = FormatHoursClock(hours);
        // A negative time carries its sign in front, which is skipped so that both parts are plain
        // numbers.
        const QStringList parts = clock.mid(hours < 0 ? 1 : 0).split(u':');
        ASSERT_EQ(parts.size(), 2) << clock.toStdString();
        EXPECT_LT(parts[0].toInt(), 24) << clock.toStdString();
        EXPECT_LT(parts[1].toInt(), 60) << clock.toStdString();
        // Without wrapping no particular text is expected for such hours, just that the call
        // returns one.
        EXPECT_FALSE(FormatHourMinute(false, hours).isEmpty());
    }
}

struct MsCase {
    int64_t ms;
    const char *expected;
};

void PrintTo(const MsCase &c, std::ostream *os)
{
    *os << c.ms;
}

class MillisecondsTable : public ::testing::TestWithParam<MsCase> {};

TEST_P(MillisecondsTable, SecondsOrClockWithoutLeadingZeros)
{
    EXPECT_EQ(FormatMilliseconds(GetParam().ms), QString::fromUtf8(GetParam().expected));
}

// Below 60000 ms the text is seconds with two decimals, from there on a clock without a leading
// zero. The form is chosen before rounding, so 59999 gives "60.00" and not "1:00". 90061000 ms is
// 25 h 1 min 1 s, shown as 1:01:01.
INSTANTIATE_TEST_SUITE_P(Durations, MillisecondsTable,
                         ::testing::Values(MsCase{0, "0.00"}, MsCase{250, "0.25"}, MsCase{12345, "12.35"},
                                           MsCase{59990, "59.99"}, MsCase{59999, "60.00"}, MsCase{60000, "1:00"},
                                           MsCase{65000, "1:05"}, MsCase{600000, "10:00"},
                                           MsCase{3600000, "1:00:00"}, MsCase{36000000, "10:00:00"},
                                           // hours count modulo 24
                                           MsCase{90061000, "1:01:01"}));

TEST(Durations, SecondsValue)
{
    EXPECT_EQ(FormatSecondsValue(1.5), "1.50");
    // Takes seconds, not milliseconds; in the clock form the 0.2 s are dropped.
    EXPECT_EQ(FormatSecondsValue(61.2), "1:01");
}

struct RepCase {
    double days;
    const char *expected;
};

void PrintTo(const RepCase &c, std::ostream *os)
{
    *os << c.days;
}

class RepetitionTimeTable : public ::testing::TestWithParam<RepCase> {};

TEST_P(RepetitionTimeTable, DaysHoursMinutesSeconds)
{
    EXPECT_EQ(FormatRepetitionTime(GetParam().days), QString::fromUtf8(GetParam().expected));
}

// Seconds are cut, not rounded: 59.5 gives 59. Yet 0.9999999999 day, about 9 microseconds short,
// counts as a full day, so tiny errors of day fractions do not lose a second. Zero hours and
// minutes between days and seconds are left out together ("3d 45 sec."), but once hours are shown,
// zero minutes and seconds are written.
INSTANTIATE_TEST_SUITE_P(
    Durations, RepetitionTimeTable,
    ::testing::Values(RepCase{30 / 86400.0, "30 sec."}, RepCase{0, "0 sec."}, RepCase{1.5, "1d 12h 0m 0s"},
                      RepCase{2 + (3600 + 5 * 60 + 3) / 86400.0, "2d 1h 5m 3s"},
                      RepCase{(5 * 60 + 3) / 86400.0, "5m 3sec"}, RepCase{1 / 24.0, "1h 0m 0s"},
                      RepCase{59.5 / 86400.0, "59 sec."}, RepCase{3 + 45 / 86400.0, "3d 45 sec."},
                      // a hair below a whole day is the whole day
                      RepCase{0.9999999999, "1d 0 sec."}));

TEST(Durations, RepetitionTimeFailureIsReported)
{
    TMessageRecorder messages;
    EXPECT_EQ(FormatRepetitionTime(std::numeric_limits<double>::quiet_NaN()), "0");
    // Asserted, since the next line takes the first element of the list.
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].startsWith("Error formatting repetition time"));
}

// ------------------------------------------------------------------ readers

struct DmyCase {
    const char *text;
    int year, month, day; // 0: the text is rejected and now comes back
    const char *message;  // the start of the one message, or empty for none
};

void PrintTo(const DmyCase &c, std::ostream *os)
{
    *os << c.text;
}

// Needs both the pinned clock and a parameter. TestWithParam derives from Test as FixedNow does,
// so the parameter comes through WithParamInterface, which does not bring in a second Test base.
class ParseDayMonthYearTable : public FixedNow, public ::testing::WithParamInterface<DmyCase> {};

TEST_P(ParseDayMonthYearTable, ReadsTransferDatesAndReports)
{
    const DmyCase &c = GetParam();
    const QString message = QString::fromUtf8(c.message);
    TMessageRecorder messages;
    const TDateTime got = ParseDayMonthYear(QString::fromUtf8(c.text));
    // A rejected text gives the current date with its time. The comparison can be exact because
    // the clock stands still.
    EXPECT_EQ(got, c.year == 0 ? now() : EncodeDate(c.year, c.month, c.day));
    if (message.isEmpty()) {
        EXPECT_EQ(messages.Shown(), 0);
    } else {
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_TRUE(messages.Texts[0].startsWith(message)) << messages.Texts[0].toStdString();
    }
}

// Two-digit years from 87 on belong to the 1900s and those up to 86 to the 2000s. A wrong day or
// month is replaced by 1 and the rest of the date is kept, with a message; a year past 2200 is set
// to 2200. A day that its month lacks, as in 30.2.2020, rejects the whole text.
INSTANTIATE_TEST_SUITE_P(
    Dates, ParseDayMonthYearTable,
    ::testing::Values(DmyCase{"31.12.99", 1999, 12, 31, ""}, DmyCase{"1.1.05", 2005, 1, 1, ""},
                      DmyCase{"5.6.2010", 2010, 6, 5, ""}, DmyCase{"5.6.87", 1987, 6, 5, ""},
                      DmyCase{"5.6.86", 2086, 6, 5, ""}, DmyCase{"5.6.1987", 1987, 6, 5, ""},
                      // a four-digit year before 1987 reads as this century's
                      DmyCase{"5.6.1950", 2050, 6, 5, ""},
                      DmyCase{"0.6.2010", 2010, 6, 1, "Wrong day: 0.6.2010"},
                      DmyCase{"32.6.2010", 2010, 6, 1, "Wrong day: 32.6.2010"},
                      DmyCase{"5.13.2010", 2010, 1, 5, "Wrong month: 5.13.2010"},
                      DmyCase{"5.6.1899", 0, 0, 0, "Unitinialized date field"},
                      DmyCase{"5.6.2300", 2200, 6, 5, "Quorvalen cannot process dates beyond the year 2200"},
                      DmyCase{"30.2.2020", 0, 0, 0, "Cannot convert date: 30.2.2020"},
                      DmyCase{"a.b.c", 0, 0, 0, "Cannot convert date: a.b.c"},
                      DmyCase{"12", 0, 0, 0, "Cannot convert date: 12"},
                      DmyCase{"-", 0, 0, 0, "Missing date field"}));

TEST(Readers, MonthAndYearFromText)
{
    EXPECT_EQ(MonthFromText("12 OCT 2020"), 10);
    // The three letters of a month name are enough, even as the start of another word.
    EXPECT_EQ(MonthFromText("Mayday"), 5);
    EXPECT_EQ(MonthFromText("nothing"), 0);

    // Old content shows that a successful call clears the error.
    QString error = "old";
    EXPECT_EQ(YearFromText("born 1999, moved 2035", error), 1999);
    EXPECT_EQ(error, "");
    EXPECT_EQ(YearFromText("2035", error), 2035);
    EXPECT_EQ(YearFromText("x 2010 y", error), 2010);
    // Two digits are accepted as a year too: 99 reads as 1999, and in "12 87" it is the 87 that
    // counts.
    EXPECT_EQ(YearFromText("in 99", error), 1999);
    EXPECT_EQ(YearFromText("12 87", error), 1987);
    EXPECT_EQ(YearFromText("none", error), 0);
    EXPECT_EQ(error, "Invalid date: none");
}

TEST_F(FixedNow, DateFromFreeText)
{
    QString error;
    EXPECT_EQ(DateFromText("5 March 2021", error), EncodeDate(2021, 3, 5));
    // A day past the end of the month is brought back to its last day, here 28. ParseDayMonthYear
    // rejects such a date instead.
    EXPECT_EQ(DateFromText("Feb 30 2021", error), EncodeDate(2021, 2, 28));
    // the current month and day fill in what the text lacks
    EXPECT_EQ(DateFromText("Jan 2021", error), EncodeDate(2021, 1, 9));
    EXPECT_EQ(DateFromText("2021", error), EncodeDate(2021, 10, 9));
    EXPECT_EQ(error, "");

    TMessageRecorder messages;
    // Without a year the month and day that were found are not used either: the result is today at
    // midnight. The failure is reported twice, in the error text and by a message.
    EXPECT_EQ(DateFromText("March 5", error), EncodeDate(2020, 10, 9));
    EXPECT_EQ(error, "Invalid date: March 5");
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].startsWith("Error extracting date:\r\n   March 5"));
}

struct TimeCase {
    const char *text;
    bool ok;
    double hours;
};

void PrintTo(const TimeCase &c, std::ostream *os)
{
    *os << c.text;
}

class ParseTimeTable : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ParseTimeTable, AlignsPartsFromTheRight)
{
    // An impossible value, so a call that reports success without setting the hours would fail the
    // comparison.
    double hours = -99;
    EXPECT_EQ(ParseTimeToHours(QString::fromUtf8(GetParam().text), hours), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_NEAR(hours, GetParam().hours, 1e-12);
    }
}

// The last part is seconds, so "1:30" is 90 s or 0.025 h, and three parts are needed for hours.
// Blanks, line ends, a final dot and outer colons are ignored, and a part may have a fraction. A
// fourth part, a negative number and an empty text are refused.
INSTANTIATE_TEST_SUITE_P(Times, ParseTimeTable,
                         ::testing::Values(TimeCase{"1:30", true, 0.025}, TimeCase{"2:00:00", true, 2},
                                           TimeCase{"90", true, 0.025}, TimeCase{" 1:30. \r\n", true, 0.025},
                                           TimeCase{"1.5:0:0", true, 1.5}, TimeCase{":2:00:00:", true, 2},
                                           TimeCase{"1:2:3:4", false, 0}, TimeCase{"a:b", false, 0},
                                           TimeCase{"", false, 0}, TimeCase{"-5", false, 0}));

TEST(Readers, ColonTimesAndLooseNumbers)
{
    // Here the first part is the whole and the second counts sixtieths: 2:20 is 2 + 20/60, cut to
    // three decimals. ParseTimeToHours reads "1:30" as minutes and seconds instead. A text that
    // cannot be read comes back unchanged.
    EXPECT_EQ(ColonTimeToDecimal("1:30"), "1.5");
    EXPECT_EQ(ColonTimeToDecimal("2:20"), "2.333");
    EXPECT_EQ(ColonTimeToDecimal("abc"), "abc");
    EXPECT_EQ(ColonTimeToDecimal("1:x"), "1:x");

    EXPECT_EQ(ParseIntLoose("#12,345."), 12345);
    // The minus sign is dropped like the other marks, so the result is positive.
    EXPECT_EQ(ParseIntLoose("-42"), 42);
    EXPECT_EQ(ParseIntLoose("\r\n 99 \r\n"), 99);
    EXPECT_EQ(ParseIntLoose("abc"), 0);
}

TEST(Readers, NormalizeHour)
{
    // Whole days are added or taken off until the hour lies in 0 to 24, both ends included. So 24
    // stays as it is, 48 stops at 24 and -24 at 0; 1000 less 41 days of 24 hours is 16.
    const struct {
        double in, out;
    } cases[] = {{-1, 23}, {25.5, 1.5}, {24, 24}, {48, 24}, {0, 0}, {-24, 0}, {-49, 23}, {1000, 16}};
    for (const auto &c : cases) {
        double h = c.in;
        NormalizeHour(h);
        EXPECT_DOUBLE_EQ(h, c.out) << c.in;
    }
    TMessageRecorder messages;
    // Values beyond a thousand hours are taken for errors: they become 0 with a message each,
    // while 1000 in the table above is still folded.
    double big = 1001, small = -1500.456;
    NormalizeHour(big);
    NormalizeHour(small);
    EXPECT_EQ(big, 0);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(messages.Texts, QStringList({"Wrong hour 1001 reset to zero!", "Wrong hour -1500.46 reset to zero!"}));
}

TEST(Readers, FloatWithAnySeparator)
{
    // code is 0 on success and otherwise the position, counted from 1, of the first character that
    // cannot be read. In "1,000.5" the comma already serves as the decimal point, so the dot at
    // position 6 is the error. A leading blank is accepted and a trailing one is not.
    const struct {
        const char *text;
        double value;
        int code;
    } cases[] = {{"1.5", 1.5, 0}, {"1,5", 1.5, 0}, {" 2", 2, 0}, {"-3e2", -300, 0},
                 {"12a", 0, 3}, {"", 0, 1}, {"1,000.5", 0, 6}, {"1.5 ", 0, 4}};
    for (const auto &c : cases) {
        double v = -1;
        int code = -1;
        StrToFloatAnySep(c.text, v, code);
        EXPECT_EQ(code, c.code) << c.text;
        if (c.code == 0) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(BackupNames, RecognisedAndUnwrapped)
{
    const QString backup = "(((Backup of Spanish created on 2020-10-09 07-05-33)))";
    EXPECT_TRUE(IsBackupCollectionName(backup));
    EXPECT_TRUE(IsBackupCollectionName("(((BACKUP OF x CREATED ON 2020-10-09)))"));
    EXPECT_FALSE(IsBackupCollectionName("Spanish"));
    EXPECT_FALSE(IsBackupCollectionName("(((Backup of x created on today)))")); // no "-"
    EXPECT_EQ(BackupCollectionOriginalName(backup), "Spanish");
    // A backup of a backup is unwrapped down to the innermost name.
    EXPECT_EQ(BackupCollectionOriginalName("(((Backup of (((backup of Spanish created on 2020-10-09))) created on "
                                           "2021-01-01)))"),
              "Spanish");
    // The ending is cut off even without the brackets and the "Backup of" in front, so an ordinary
    // name that contains these words is shortened too.
    EXPECT_EQ(BackupCollectionOriginalName("Notes created on Monday"), "Notes");
    EXPECT_EQ(BackupCollectionOriginalName("Spanish"), "Spanish");
}

} // namespace
