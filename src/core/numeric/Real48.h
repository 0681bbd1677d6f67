#pragma once
// Six-byte reals, as element records hold A-Factor, U-Factor and difficulty:
// byte 0 is the exponent biased by 129 (0 means the value 0), then a 39-bit
// fraction of 1.f, little-endian, with the sign in the top bit of the last byte.
//
// Every six-byte value converts to a double exactly. A double that six bytes
// cannot hold rounds to the nearest value (halves to even), the same way every
// time; one too large raises ERangeError, one too small becomes 0.
#include <array>
#include <cstdint>
#include <cstring>

class TRecordReader;
class TRecordWriter;

double Real48ToDouble(const char *bytes);
// Throws ERangeError for a value beyond the six-byte range or not a number.
void DoubleToReal48(double value, char *bytes);

// A six-byte field as it was read: writing it back without a change writes the
// same six bytes, whatever they held.
class TReal48 {
public:
    TReal48() = default; // zero
    static TReal48 FromDouble(double value); // throws ERangeError
    static TReal48 FromBytes(const char *bytes)
    {
        TReal48 r;
        std::memcpy(r.FBytes.data(), bytes, 6);
        return r;
    }
    double ToDouble() const;
    void ToBytes(char *bytes) const;
    const std::array<uint8_t, 6> &Bytes() const { return FBytes; }
    bool operator==(const TReal48 &o) const = default;

private:
    std::array<uint8_t, 6> FBytes{};
};

TReal48 ReadReal48(TRecordReader &reader);
void WriteReal48(TRecordWriter &writer, const TReal48 &value);
