/*
 * Pins down a six-byte floating-point format in which the first byte is the exponent, biased by
 * 129, and the last byte holds the sign in its top bit. Two helpers turn a double into a byte
 * array and back, and the tests compare such arrays exactly, from a table of known values to
 * rounding, random patterns and range limits. The last test reads values from a record and expects
 * writing them in the same order to rebuild it.
 */
#include "core/numeric/Real48.h"

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

using Bytes = std::array<uint8_t, 6>;

Bytes encode(double v)
{
    Bytes b{};
    DoubleToReal48(v, reinterpret_cast<char *>(b.data()));
    return b;
}

double decode(const Bytes &b)
{
    return Real48ToDouble(reinterpret_cast<const char *>(b.data()));
}

struct Real48Case {
    double value;
    Bytes bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct.
void PrintTo(const Real48Case &c, std::ostream *os)
{
    *os << c.value;
}

class Real48Table : public ::testing::TestWithParam<Real48Case> {};

TEST_P(Real48Table, EncodesAndDecodes)
{
    EXPECT_EQ(encode(GetParam().value), GetParam().bytes);
    EXPECT_EQ(decode(GetParam().bytes), GetParam().value);
}

// 5.0 is 1.25 x 2^2: the exponent byte is 2 + 129 = 0x83, and the fraction 0.25 of 0x80 is 0x20.
// For -3.0, the sign 0x80 plus the fraction 0x40 gives 0xC0.
INSTANTIATE_TEST_SUITE_P(
    Values, Real48Table,
    ::testing::Values(Real48Case{1.0, {0x81, 0, 0, 0, 0, 0}}, Real48Case{5.0, {0x83, 0, 0, 0, 0, 0x20}},
                      Real48Case{-1.0, {0x81, 0, 0, 0, 0, 0x80}}, Real48Case{0.0, {0, 0, 0, 0, 0, 0}},
                      Real48Case{0.5, {0x80, 0, 0, 0, 0, 0}}, Real48Case{2.5, {0x82, 0, 0, 0, 0, 0x20}},
                      Real48Case{-3.0, {0x82, 0, 0, 0, 0, 0xC0}},
                      // the largest value: all fraction bits set, top exponent
                      Real48Case{std::ldexp(2.0 - std::ldexp(1.0, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
                      // the smallest positive value
                      Real48Case{std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}}));

TEST(Real48, InexactValuesRoundToNearestTheSameWayEveryTime)
{
    // 0.1: the fraction 0.6 x 2^39 = ...332.8 rounds up
    EXPECT_EQ(encode(0.1), (Bytes{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}));
    EXPECT_EQ(encode(0.1), encode(0.1));
    EXPECT_NEAR(decode(encode(0.1)), 0.1, 1e-12);
    // exactly half a unit: to the even neighbour
    EXPECT_EQ(encode(1 + std::ldexp(1.0, -40)), (Bytes{0x81, 0, 0, 0, 0, 0}));
    // One and a half units of 2^-39 lie between 1 and 2 units; 2 is even, so this tie goes up.
    EXPECT_EQ(encode(1 + 3 * std::ldexp(1.0, -40)), (Bytes{0x81, 2, 0, 0, 0, 0}));
    // rounding up across the exponent
    EXPECT_EQ(encode(2 - std::ldexp(1.0, -45)), (Bytes{0x82, 0, 0, 0, 0, 0}));
    // a decoded value encodes to the bytes it came from
    const double af = decode(encode(2.345678901234));
    EXPECT_EQ(encode(af), encode(2.345678901234));
}

TEST(Real48, EveryNonZeroPatternRoundTripsByteForByte)
{
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 20000; ++i) {
        Bytes b{};
        const uint64_t r = random();
        for (int k = 0; k < 6; ++k)
            b[k] = static_cast<uint8_t>(r >> (8 * k));
        // A zero exponent byte decodes to 0 and loses the other five bytes, so such a pattern
        // could not come back.
        if (b[0] == 0)
            b[0] = 1;
        ASSERT_EQ(encode(decode(b)), b) << i;
    }
}

TEST(Real48, ZeroExponentIsZeroWhateverFollows)
{
    const Bytes junk = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(decode(junk), 0.0);
    EXPECT_EQ(encode(-0.0), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real48, OutOfRangeValues)
{
    EXPECT_THROW(encode(1e39), ERangeError);
    EXPECT_THROW(encode(-1e39), ERangeError);
    EXPECT_THROW(encode(std::numeric_limits<double>::quiet_NaN()), ERangeError);
    EXPECT_THROW(encode(std::numeric_limits<double>::infinity()), ERangeError);
    // Below the smallest value, 2^-128 or about 2.9e-39, the result is zero and not an exception;
    // exactly half of it still gives zero.
    EXPECT_EQ(encode(1e-40), (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encode(std::ldexp(1.0, -129)), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real48, RecordFieldsWrittenBackAreByteEqual)
{
    // A record holding a zero with stray fraction bits, 1.0 and an odd value.
    const QByteArray record = QByteArray::fromHex("001234567890" "810000000000" "7dcdcccccc4c");
    TRecordReader reader(record);
    const TReal48 a = ReadReal48(reader);
    const TReal48 b = ReadReal48(reader);
    const TReal48 c = ReadReal48(reader);
    EXPECT_EQ(a.ToDouble(), 0.0);
    EXPECT_EQ(b.ToDouble(), 1.0);
    EXPECT_NEAR(c.ToDouble(), 0.1, 1e-12);
    TRecordWriter writer;
    WriteReal48(writer, a);
    WriteReal48(writer, b);
    // The 39 fraction bits fit in a double, so c survives the detour; a would lose its stray bytes
    // that way and is written as read.
    WriteReal48(writer, TReal48::FromDouble(c.ToDouble()));
    EXPECT_EQ(writer.Data(), record);
    EXPECT_EQ(TReal48().ToDouble(), 0.0);
    EXPECT_EQ(TReal48::FromDouble(5.0).Bytes(), (Bytes{0x83, 0, 0, 0, 0, 0x20}));
}

} // namespace
