#pragma once
// Field-by-field access to little-endian binary records. A record is read from
// or written to a byte buffer at explicit offsets, never by copying structs.
#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

template <typename T>
inline T GetLE(const char *p)
{
    return qFromLittleEndian<T>(p);
}

template <typename T>
inline void PutLE(char *p, T v)
{
    qToLittleEndian<T>(v, p);
}

inline double GetLEDouble(const char *p)
{
    const uint64_t bits = GetLE<uint64_t>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void PutLEDouble(char *p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    PutLE<uint64_t>(p, bits);
}

inline float GetLEFloat(const char *p)
{
    const uint32_t bits = GetLE<uint32_t>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void PutLEFloat(char *p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutLE<uint32_t>(p, bits);
}

// Sequential reader over a record buffer. Reading past the end yields zeros and
// sets Overrun(), so a short record never reads foreign memory. The reader
// keeps its own (shared, not copied) handle on the bytes, so a reader made
// over a record that a function returns stays valid after that statement.
class TRecordReader {
public:
    explicit TRecordReader(QByteArray data, qsizetype offset = 0) : FData(std::move(data)), FPos(offset) {}

    uint8_t U8() { return take<uint8_t>(); }
    int8_t I8() { return take<int8_t>(); }
    uint16_t U16() { return take<uint16_t>(); }
    int16_t I16() { return take<int16_t>(); }
    uint32_t U32() { return take<uint32_t>(); }
    int32_t I32() { return take<int32_t>(); }
    uint64_t U64() { return take<uint64_t>(); }
    double F64()
    {
        const uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    bool Bool() { return U8() != 0; }
    QByteArray Bytes(qsizetype n)
    {
        QByteArray out(n, '\0');
        for (qsizetype i = 0; i < n; ++i)
            out[i] = static_cast<char>(U8());
        return out;
    }
    void Skip(qsizetype n) { FPos += n; }
    void Seek(qsizetype pos) { FPos = pos; }
    qsizetype Pos() const { return FPos; }
    bool Overrun() const { return FOverrun; }

private:
    template <typename T>
    T take()
    {
        if (FPos < 0 || FPos > FData.size() - qsizetype(sizeof(T))) {
            FOverrun = true;
            FPos += sizeof(T);
            return T{};
        }
        const T v = GetLE<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return v;
    }
    QByteArray FData;
    qsizetype FPos;
    bool FOverrun = false;
};

// Sequential writer that grows its buffer as fields are appended or placed.
// The bytes reserved are made at once (zeros), so that fields within them
// cost no growth; Data holds up to the furthest byte written.
class TRecordWriter {
public:
    explicit TRecordWriter(qsizetype reserve = 0) : FData(std::max<qsizetype>(reserve, 0), '\0') {}

    void U8(uint8_t v) { put(v); }
    void I8(int8_t v) { put(v); }
    void U16(uint16_t v) { put(v); }
    void I16(int16_t v) { put(v); }
    void U32(uint32_t v) { put(v); }
    void I32(int32_t v) { put(v); }
    void U64(uint64_t v) { put(v); }
    void F64(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        put(bits);
    }
    void Bool(bool b) { U8(b ? 1 : 0); }
    // Writes exactly n bytes: data cut or padded with zeros.
    void Bytes(const QByteArray &data, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            U8(i < data.size() ? static_cast<uint8_t>(data[i]) : 0);
    }
    void Seek(qsizetype pos) { FPos = pos; }
    qsizetype Pos() const { return FPos; }
    const QByteArray &Data() const
    {
        if (FData.size() != FEnd)
            FData.resize(FEnd);
        return FData;
    }

private:
    template <typename T>
    void put(T v)
    {
        if (FPos + qsizetype(sizeof(T)) > FData.size())
            FData.resize(FPos + sizeof(T), '\0');
        PutLE<T>(FData.data() + FPos, v);
        FPos += sizeof(T);
        FEnd = std::max(FEnd, FPos);
    }
    // Room beyond FEnd holds zeros.
    mutable QByteArray FData;
    qsizetype FPos = 0, FEnd = 0;
};
