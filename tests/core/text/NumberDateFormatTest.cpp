/*
 * Checks the number and date formatter against pattern tables, with the US English names and
 * separators as the expected output. Each table row goes through one parameterized test, which
 * decodes pattern and expectation as UTF-8 and compares the whole result. Separate tests cover
 * what the tables leave out: numbers without a digit form, the 12-hour clock at noon and midnight,
 * dates outside the calendar and the name lookups. Dates are floating-point day counts whose
 * fraction is the time of day, so a date and a time are simply added.
 */
#include "core/text/NumberDateFormat.h"

#include "support/TestPrinters.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct FloatCase {
    const char *pattern;
    double value;
    const char *expected;
};

// Names a failing row by its pattern and value; without this overload GoogleTest would print the
// bytes of the struct.
void PrintTo(const FloatCase &c, std::ostream *os)
{
    *os << '"' << c.pattern << "\" " << c.value;
}

class FormatFloatTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTable, FormatsThePatternsTheProgramUses)
{
    const FloatCase &c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected));
}

// Rounding goes by the decimal digits of the number, not by its exact binary value: 1.005 is
// stored slightly below 1.005, yet "0.00" must give 1.01, and 5.35 with "0.#" must give 5.4. A
// percent sign is plain text and does not multiply, so 45.2 gives "45.20%". A section is chosen
// with rounding in mind: 0.2 rounds to 0 under "0;(0);\"zero\"" and so takes the third section.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTable,
    ::testing::Values(
        FloatCase{"0", 42, "42"}, FloatCase{"0", 0, "0"}, FloatCase{"0", -7, "-7"},
        // the shown digit rounds halves away from zero
        FloatCase{"0", 2.5, "3"}, FloatCase{"0", 3.5, "4"}, FloatCase{"0", -2.5, "-3"},
        FloatCase{"0.#", 5.25, "5.3"}, FloatCase{"0.#", -5.25, "-5.3"}, FloatCase{"0.#", 5.35, "5.4"},
        FloatCase{"0.00", 1.005, "1.01"}, FloatCase{"0.00", 12.345, "12.35"},
        // a value that rounds to zero shows no minus sign
        FloatCase{"0", -0.4, "0"}, FloatCase{"0.0", -0.04, "0.0"},
        // "#" decimals drop trailing zeros, "0" decimals stay
        FloatCase{"0.##", 5, "5"}, FloatCase{"0.##", 5.1, "5.1"}, FloatCase{"0.##", 5.126, "5.13"},
        FloatCase{"0.###", 1.0 / 3, "0.333"}, FloatCase{"0.0##", 2, "2.0"}, FloatCase{"0.0##", 2.12345, "2.123"},
        FloatCase{"0.00", 3, "3.00"}, FloatCase{"0.######", 1e-7, "0"}, FloatCase{"0.", 3.7, "4"},
        // integer places
        FloatCase{"00.##", 5, "05"}, FloatCase{"0000000", 42, "0000042"}, FloatCase{"#", 0, ""},
        FloatCase{"#", 7, "7"}, FloatCase{"#0.#", 0.25, "0.3"}, FloatCase{"0", 123456789012.0, "123456789012"},
        // thousands
        FloatCase{"###,###,##0.###", 1234567.891, "1,234,567.891"}, FloatCase{"###,###,##0.###", 0.5, "0.5"},
        FloatCase{"###,###,##0.###", 999.999999, "1,000"}, FloatCase{"###,###,###,##0", 1234567, "1,234,567"},
        FloatCase{"###,###,###,##0", 999, "999"}, FloatCase{"###,###,###,##0", -1234, "-1,234"},
        FloatCase{"###,###,###,##0", 1234567890123.0, "1,234,567,890,123"}, FloatCase{",0", 1234.4, "1,234"},
        FloatCase{"0,", 1234.4, "1,234"},
        // literal text
        FloatCase{"##.00%", 45.2, "45.20%"}, FloatCase{"##.00%", 0.5, ".50%"}, FloatCase{"#0.##%", 12.345, "12.35%"},
        FloatCase{"0%", 99.5, "100%"}, FloatCase{"0.# h", 1.25, "1.3 h"}, FloatCase{"\"Total: \"0", 5, "Total: 5"},
        FloatCase{"'x='0.0", -1.25, "x=-1.3"},
        // sections: positive;negative;zero
        FloatCase{"0;(0)", -5, "(5)"}, FloatCase{"0;(0)", 5, "5"}, FloatCase{"0;(0);\"zero\"", 0.2, "zero"},
        FloatCase{"0.00;;\"none\"", 0, "none"}));

TEST(FormatFloat, ValuesWithoutDigitsFallBackToThePlainForm)
{
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
    // A value this large leaves the pattern behind and is shown with an exponent, although the
    // pattern asks for plain digits.
    EXPECT_EQ(FormatFloat("0", 1e20), "1E20");
    // An empty pattern means the general form, which keeps the decimals as they are.
    EXPECT_EQ(FormatFloat("", 2.5), "2.5");
}

struct DateCase {
    const char *pattern;
    const char *expected;
};

// Only the pattern is printed, because every row formats the same moment.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << '"' << c.pattern << '"';
}

class FormatDateTimeTable : public ::testing::TestWithParam<DateCase> {};

// Friday, 9 October 2020, 07:05:33.250
TDateTime morning()
{
    // The date is a whole number of days and the time a fraction of one day, so the sum holds
    // both. The single-digit day, hour and minute let the tables tell "d" from "dd" and "h" from
    // "hh".
    return EncodeDate(2020, 10, 9) + EncodeTime(7, 5, 33, 250);
}

TEST_P(FormatDateTimeTable, FormatsInUsEnglish)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), morning()), QString::fromUtf8(c.expected));
}

// What "mm" means depends on what stands before it: in "hh:mm" it follows an hour and gives the
// minutes 05, while in "yyyy:mm:dd" it follows a year and gives the month 10, colon or not. The
// number of letters picks the form: "d" gives 9, "ddd" Fri, "dddd" Friday, "ddddd" the short date
// and "dddddd" the long one. An empty pattern acts like "c".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTimeTable,
    ::testing::Values(DateCase{"mmm d, yyyy, ddd, hh:nn", "Oct 9, 2020, Fri, 07:05"},
                      DateCase{"mmm d, yyyy, ddd, hh-nn", "Oct 9, 2020, Fri, 07-05"},
                      DateCase{"yyyy-mm-dd hh-nn-ss", "2020-10-09 07-05-33"},
                      DateCase{"mmm dd yyyy hh:nn:ss", "Oct 09 2020 07:05:33"},
                      DateCase{"mmm dd, yyyy, hh:nn:ss", "Oct 09, 2020, 07:05:33"},
                      DateCase{"dd.mm.yy", "09.10.20"}, DateCase{"dd-mmm-yyyy, ddd", "09-Oct-2020, Fri"},
                      DateCase{"mmmm dddd", "October Friday"},
                      // "mm" right after an hour is minutes
                      DateCase{"hh:mm", "07:05"}, DateCase{"mmm d, yyyy, h:mm", "Oct 9, 2020, 7:05"},
                      DateCase{"h:mm:ss:zzz", "7:05:33:250"}, DateCase{"h:n:s.z", "7:5:33.250"},
                      DateCase{"yyyy:mm:dd hh:nn:ss:", "2020:10:09 07:05:33:"},
                      // long and short forms of the US English settings
                      DateCase{"dddddd, tt", "Friday, October 9, 2020, 7:05:33 AM"},
                      DateCase{"ddddd", "10/9/2020"}, DateCase{"c", "10/9/2020 7:05:33 AM"},
                      DateCase{"t", "7:05 AM"}, DateCase{"", "10/9/2020 7:05:33 AM"},
                      // 12-hour clock markers
                      DateCase{"h am/pm", "7 am"}, DateCase{"h AM/PM", "7 AM"}, DateCase{"h a/p", "7 a"},
                      DateCase{"hh AMPM", "07 AM"},
                      // quoted text is copied
                      DateCase{"yyyy \"year\" mm", "2020 year 10"}, DateCase{"'day' d", "day 9"},
                      DateCase{"h\"h\" n\"m\" s\"s\"", "7h 5m 33s"}));

TEST(FormatDateTime, AfternoonMidnightAndNoon)
{
    const TDateTime afternoon = EncodeDate(2026, 12, 11) + EncodeTime(15, 8, 4);
    // Hour 15 is shown as 3 PM, because the long time form carries the AM/PM marker.
    EXPECT_EQ(FormatDateTime("dddddd, tt", afternoon), "Friday, December 11, 2026, 3:08:04 PM");
    // At exactly midnight the general form leaves the time out and shows only the date.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 12, 11)), "12/11/2026");
    // Half a day is noon, which the 12-hour clock shows as 12 PM and not as 0 PM.
    EXPECT_EQ(FormatDateTime("h AMPM", EncodeDate(2026, 12, 11) + 0.5), "12 PM");
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeDate(2026, 12, 11) + EncodeTime(0, 30, 0)), "12:30 AM");
    // Without a marker the hour stays on the 24-hour clock, so the moment that gave 12:30 AM gives
    // 00:30 here.
    EXPECT_EQ(FormatDateTime("hh:nn", EncodeDate(2026, 12, 11) + EncodeTime(0, 30, 0)), "00:30");
    // A time of day alone counts from 30 December 1899.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", EncodeTime(1, 2, 3)), "01:02:03");
}

TEST(FormatDateTime, ValuesOutsideTheCalendarAreRefused)
{
    EXPECT_THROW(FormatDateTime("c", std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // Day 0 is 30 December 1899 and the last day of year 9999 is day 2958465, so 3000000 lies past
    // the end. The start of year 1 is day -693593, so -700000 lies before it. The two dates
    // checked at the end of this test are the limits that must still work.
    EXPECT_THROW(FormatDateTime("c", 3e6), EConvertError);
    EXPECT_THROW(FormatDateTime("c", -7e5), EConvertError);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", EncodeDate(9999, 12, 31)), "9999-12-31");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", EncodeDate(1, 1, 1)), "0001-01-01");
}

TEST(Names, EnglishMonthsAndDays)
{
    EXPECT_EQ(ShortMonthName(1), "Jan");
    EXPECT_EQ(LongMonthName(12), "December");
    // Day numbers start at 1 with Sunday, so 7 is Saturday.
    EXPECT_EQ(ShortDayName(1), "Sun");
    EXPECT_EQ(LongDayName(7), "Saturday");
    // A number outside 1 to 12, or outside 1 to 7 for days, gives an empty name instead of an
    // error.
    EXPECT_EQ(ShortMonthName(13), "");
    EXPECT_EQ(ShortDayName(0), "");
}

} // namespace
