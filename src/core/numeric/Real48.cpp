/*
 * Converts between doubles and six-byte reals by moving sign, exponent and fraction bits directly,
 * without arithmetic on the value. The record functions pass the raw bytes through one at a time
 * and never go by way of a double.
 */
#include "core/numeric/Real48.h"

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QString>
#include <cmath>
#include <cstring>

namespace {
constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr uint64_t kFractionMask = (uint64_t(1) << kFractionBits) - 1;
constexpr uint64_t kSignBit = uint64_t(1) << kFractionBits;
} // namespace

double Real48ToDouble(const char *bytes)
{
    const auto *b = reinterpret_cast<const uint8_t *>(bytes);
    // The other five bytes are ignored here, so values with different bytes can all read as 0.
    if (b[0] == 0)
        return 0.0;
    uint64_t word = 0;
    for (int i = 5; i >= 1; --i)
        word = (word << 8) | b[i];
    // 1.f times 2 to the power exponent - 129 is a normal double: its bits
    // are put together directly.
    const uint64_t bits = ((word & kSignBit) ? uint64_t(1) << 63 : 0)
                          | (uint64_t(int(b[0]) - kBias + 1023) << 52)
                          | ((word & kFractionMask) << (52 - kFractionBits));
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void DoubleToReal48(double value, char *bytes)
{
    if (!std::isfinite(value))
        throw ERangeError(QStringLiteral("A six-byte real cannot hold %1").arg(value));
    // Cleared first so that the early returns below leave a complete zero. Negative zero also ends
    // up as six zero bytes.
    std::memset(bytes, 0, 6);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int doubleExponent = int((bits >> 52) & 0x7FF);
    if (doubleExponent == 0) // zero, or far below the six-byte range
        return;
    const bool negative = (bits >> 63) != 0;
    const uint64_t fraction52 = bits & ((uint64_t(1) << 52) - 1);
    // 1.0 has the double exponent 1023 and gets 129, giving the bytes 129, 0, 0, 0, 0, 0; -1.0
    // differs only in its last byte, 128.
    int exponent = doubleExponent - 1023 + kBias;
    // 52 fraction bits to 39: to the nearest, halves to even.
    constexpr int drop = 52 - kFractionBits;
    uint64_t fraction = fraction52 >> drop;
    const uint64_t rest = fraction52 & ((uint64_t(1) << drop) - 1);
    const uint64_t half = uint64_t(1) << (drop - 1);
    if (rest > half || (rest == half && (fraction & 1))) {
        // Rounding up a fraction of all ones carries into the next power of two. The range checks
        // come after this because the carry can lift an exponent of 0 to 1, or 255 to 256.
        if (++fraction > kFractionMask) {
            fraction = 0;
            ++exponent;
        }
    }
    if (exponent <= 0)
        return;
    if (exponent > 255)
        throw ERangeError(QStringLiteral("A six-byte real cannot hold %1").arg(value));
    auto *b = reinterpret_cast<uint8_t *>(bytes);
    b[0] = static_cast<uint8_t>(exponent);
    uint64_t word = fraction | (negative ? kSignBit : 0);
    for (int i = 1; i <= 5; ++i) {
        b[i] = static_cast<uint8_t>(word & 0xFF);
        word >>= 8;
    }
}

TReal48 TReal48::FromDouble(double value)
{
    TReal48 r;
    DoubleToReal48(value, reinterpret_cast<char *>(r.FBytes.data()));
    return r;
}

double TReal48::ToDouble() const
{
    return Real48ToDouble(reinterpret_cast<const char *>(FBytes.data()));
}

void TReal48::ToBytes(char *bytes) const
{
    std::memcpy(bytes, FBytes.data(), 6);
}

TReal48 ReadReal48(TRecordReader &reader)
{
    char b[6];
    for (char &c : b)
        c = static_cast<char>(reader.U8());
    return TReal48::FromBytes(b);
}

void WriteReal48(TRecordWriter &writer, const TReal48 &value)
{
    for (uint8_t b : value.Bytes())
        writer.U8(b);
}
