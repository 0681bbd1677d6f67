/*
 * Maps the collection header between its bytes and the fields of TDataRecord. Read and Write step
 * through the fields with a TRecordReader or TRecordWriter that keeps the position, so the order
 * of the statements is the file layout, and a field added or moved in one must change the same way
 * in the other. The assertions compare the position with the ofs constants at the joints between
 * groups. The password methods work only on the UserPassword bytes that the two carry along: a
 * length byte, then characters that stay scrambled here.
 */
#include "database/elements/DataRecord.h"

#include "platform/ByteOrder.h"

#include <algorithm>

namespace {

template <size_t N>
void readArray(TRecordReader &r, std::array<uint16_t, N> &a)
{
    for (auto &v : a)
        v = r.U16();
}

template <size_t N>
void writeArray(TRecordWriter &w, const std::array<uint16_t, N> &a)
{
    for (uint16_t v : a)
        w.U16(v);
}

template <size_t N>
void readBytes(TRecordReader &r, std::array<uint8_t, N> &a)
{
    for (auto &v : a)
        v = r.U8();
}

template <size_t N>
void writeBytes(TRecordWriter &w, const std::array<uint8_t, N> &a)
{
    for (uint8_t v : a)
        w.U8(v);
}

// The offsets of the fields, checked while reading and writing so that a
// slip in the order shows at once in the tests.
enum : qsizetype {
    // Each offset is the one before plus the sizes between them: three 4-byte counters and the
    // version byte give 13, then a 6-byte real, two 16-bit days and one byte give 24.
    ofsItemBurden = 13,
    ofsMeasuredFI = 24,
    ofsAFactorDistribution = 86,
    ofsReserved222 = 222,
    ofsTotalRepetitionTime = 499,
    ofsReserved513 = 513,
    ofsUserPassword = 582,
    ofsReserved593 = 593,
    ofsItemTotal = 608,
    ofsTopicAFactorDistribution = 670,
    ofsTopicTotalRepetitionTime = 776,
    ofsFI_vs_Priority = 790,
};

} // namespace

void TDataRecord::Read(const QByteArray &bytes)
{
    // Only the excess is cut here; a short header stays short, and the reader supplies the zeros
    // for the missing fields.
    const QByteArray data = bytes.left(DataRecordSize);
    TRecordReader r(data);
    Total = r.I32();
    MemorizedCount = r.I32();
    AllocatedFileSpaceSlots = r.I32();
    Version = r.U8();
    Q_ASSERT(r.Pos() == ofsItemBurden);
    ItemBurden = ReadReal48(r);
    FirstDay = r.U16();
    OldestLastDay = r.U16();
    DefaultFI = r.U8();
    Q_ASSERT(r.Pos() == ofsMeasuredFI);
    MeasuredFI = ReadReal48(r);
    MeasuredFICases = r.U16();
    // Nine six-byte reals in file order: 32 + 9 * 6 = 86, which the next assertion checks.
    for (TReal48 *v : {&FutureReps, &AILR, &AFI, &AIR, &AL, &AII, &AIAF, &ATim, &AG})
        *v = ReadReal48(r);
    Q_ASSERT(r.Pos() == ofsAFactorDistribution);
    readArray(r, AFactorDistribution);
    readArray(r, IntervalDistribution);
    readArray(r, LapsesDistribution);
    readArray(r, RepetitionsDistribution);
    Q_ASSERT(r.Pos() == ofsReserved222);
    readBytes(r, Reserved222);
    Q_ASSERT(r.Pos() == ofsTotalRepetitionTime);
    TotalRepetitionTime = r.F64();
    TotalRepetitionsCounter = r.I32();
    ATCount = r.U16();
    Q_ASSERT(r.Pos() == ofsReserved513);
    readBytes(r, Reserved513);
    Q_ASSERT(r.Pos() == ofsUserPassword);
    readBytes(r, UserPassword);
    Q_ASSERT(r.Pos() == ofsReserved593);
    readBytes(r, Reserved593);
    Q_ASSERT(r.Pos() == ofsItemTotal);
    ItemTotal = r.I32();
    ItemMemorized = r.I32();
    for (TReal48 *v : {&TopicBurden, &TopicFutureReps, &AP, &TAP, &ATR, &TAL, &ATI, &ATAF, &ATLR})
        *v = ReadReal48(r);
    Q_ASSERT(r.Pos() == ofsTopicAFactorDistribution);
    readArray(r, TopicAFactorDistribution);
    readArray(r, TopicIntervalDistribution);
    readArray(r, TopicRepetitionsDistribution);
    Q_ASSERT(r.Pos() == ofsTopicTotalRepetitionTime);
    TopicTotalRepetitionTime = r.F64();
    TopicTotalRepetitionsCounter = r.I32();
    TopicATCount = r.U16();
    Q_ASSERT(r.Pos() == ofsFI_vs_Priority);
    // Twenty classes of 2 + 6 bytes fill the record from 790 to 950.
    for (TFI_vs_PriorityRec &rec : FI_vs_Priority) {
        rec.Count = r.U16();
        rec.FI_sum = ReadReal48(r);
    }
    Q_ASSERT(r.Pos() == DataRecordSize);
}

QByteArray TDataRecord::Write() const
{
    TRecordWriter w(DataRecordSize);
    w.I32(Total);
    w.I32(MemorizedCount);
    w.I32(AllocatedFileSpaceSlots);
    w.U8(Version);
    WriteReal48(w, ItemBurden);
    w.U16(FirstDay);
    w.U16(OldestLastDay);
    w.U8(DefaultFI);
    WriteReal48(w, MeasuredFI);
    w.U16(MeasuredFICases);
    // The list must name the same fields in the same order as the one in Read, since the position
    // alone cannot tell two swapped reals apart.
    for (const TReal48 *v : {&FutureReps, &AILR, &AFI, &AIR, &AL, &AII, &AIAF, &ATim, &AG})
        WriteReal48(w, *v);
    Q_ASSERT(w.Pos() == ofsAFactorDistribution);
    writeArray(w, AFactorDistribution);
    writeArray(w, IntervalDistribution);
    writeArray(w, LapsesDistribution);
    writeArray(w, RepetitionsDistribution);
    writeBytes(w, Reserved222);
    Q_ASSERT(w.Pos() == ofsTotalRepetitionTime);
    w.F64(TotalRepetitionTime);
    w.I32(TotalRepetitionsCounter);
    w.U16(ATCount);
    writeBytes(w, Reserved513);
    Q_ASSERT(w.Pos() == ofsUserPassword);
    writeBytes(w, UserPassword);
    writeBytes(w, Reserved593);
    Q_ASSERT(w.Pos() == ofsItemTotal);
    w.I32(ItemTotal);
    w.I32(ItemMemorized);
    for (const TReal48 *v : {&TopicBurden, &TopicFutureReps, &AP, &TAP, &ATR, &TAL, &ATI, &ATAF, &ATLR})
        WriteReal48(w, *v);
    Q_ASSERT(w.Pos() == ofsTopicAFactorDistribution);
    writeArray(w, TopicAFactorDistribution);
    writeArray(w, TopicIntervalDistribution);
    writeArray(w, TopicRepetitionsDistribution);
    w.F64(TopicTotalRepetitionTime);
    w.I32(TopicTotalRepetitionsCounter);
    w.U16(TopicATCount);
    Q_ASSERT(w.Pos() == ofsFI_vs_Priority);
    for (const TFI_vs_PriorityRec &rec : FI_vs_Priority) {
        w.U16(rec.Count);
        WriteReal48(w, rec.FI_sum);
    }
    Q_ASSERT(w.Data().size() == DataRecordSize);
    return w.Data();
}

int TDataRecord::PasswordLength() const
{
    // The length byte comes from the file and can hold up to 255; a stored 200 counts as 10, which
    // keeps StoredPassword within the array.
    return std::min<int>(UserPassword[0], MaxPasswordLength);
}

QByteArray TDataRecord::StoredPassword() const
{
    return QByteArray(reinterpret_cast<const char *>(UserPassword.data()) + 1, PasswordLength());
}

void TDataRecord::SetStoredPassword(const QByteArray &scrambled)
{
    // Twelve characters are cut to ten, and the length byte says ten too.
    const int n = std::min<int>(scrambled.size(), MaxPasswordLength);
    // Cleared first, so that a shorter password leaves no characters of the longer one before it.
    UserPassword.fill(0);
    UserPassword[0] = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i)
        UserPassword[1 + i] = static_cast<uint8_t>(scrambled[i]);
}
