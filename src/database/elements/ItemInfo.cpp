/*
 * Converts an element record between its 118 stored bytes and the fields of TItemInfo. Both
 * directions walk the record from front to back with a small cursor that advances by the width of
 * each field, so the order of the calls is the file layout. Read and Write must therefore handle
 * the same fields in the same order with the same widths; asserts at a few offsets check this in
 * debug builds. Values are passed through without validation.
 */
#include "database/elements/ItemInfo.h"

#include "platform/ByteOrder.h"

namespace {

// Offsets checked while reading and writing, so that a slip in the order shows
// at once in the tests.
enum : qsizetype {
    // Each offset is the sum of the widths before it: two single bytes, two int32, four uint16 and
    // one int16 make 2 + 8 + 8 + 2 = 20.
    ofsLastRepDate = 20,
    ofsFI = 48,
    ofsLastVisited = 77,
    ofsElementDifficulty = 97,
    ofsFirstGrade = 109,
};

} // namespace

namespace {

// The fields of a whole record, in their order.
class TFieldCursor {
public:
    // Borrows the buffer and does no bounds check, so the buffer must hold a whole record and
    // outlive the cursor.
    explicit TFieldCursor(const char *record) : FRecord(record) {}
    template <typename T>
    T Next()
    {
        T value;
        // A single byte has no byte order and skips the little-endian conversion.
        if constexpr (sizeof(T) == 1)
            value = static_cast<T>(FRecord[FPos]);
        else
            value = GetLE<T>(FRecord + FPos);
        FPos += sizeof(T);
        return value;
    }
    double NextDouble()
    {
        const double value = GetLEDouble(FRecord + FPos);
        FPos += 8;
        return value;
    }
    TReal48 NextReal48()
    {
        const TReal48 value = TReal48::FromBytes(FRecord + FPos);
        // The step is the stored width and does not rely on sizeof(TReal48).
        FPos += 6;
        return value;
    }
    qsizetype Pos() const { return FPos; }

private:
    const char *FRecord;
    qsizetype FPos = 0;
};

} // namespace

void TItemInfo::Read(const QByteArray &bytes)
{
    if (bytes.size() == ItemInfoRecordSize) {
        Read(bytes.constData());
        return;
    }
    // A longer array is cut, a shorter one padded. With 20 bytes the fields up to LastRepetition
    // are real and the rest become 0; an empty array gives ComponentPtr 0, not the -1 that means
    // none.
    QByteArray data = bytes.left(ItemInfoRecordSize);
    data.resize(ItemInfoRecordSize, '\0');
    Read(data.constData());
}

void TItemInfo::Read(const char *record)
{
    TFieldCursor r(record);
    EType = static_cast<TElementType>(r.Next<uint8_t>());
    EStatus = static_cast<TElementStatus>(r.Next<uint8_t>());
    TitlePtr = r.Next<int32_t>();
    ComponentPtr = r.Next<int32_t>();
    MaxComponentSize = r.Next<uint16_t>();
    Repetitions = r.Next<uint16_t>();
    Lapses = r.Next<uint16_t>();
    Interval = r.Next<uint16_t>();
    LastRepetition = r.Next<int16_t>();
    Q_ASSERT(r.Pos() == ofsLastRepDate);
    LastRepDate = r.NextDouble();
    AF = r.NextReal48();
    UF = r.NextReal48();
    RepHistPtr = r.Next<int32_t>();
    ReferenceNo = r.Next<int32_t>();
    Q_ASSERT(r.Pos() == ofsFI);
    // This single byte leaves the int32 fields after it unaligned, TotalPostpones at 49 for
    // instance, so the record cannot be read by casting it to a plain struct.
    FI = r.Next<uint8_t>();
    TotalPostpones = r.Next<int32_t>();
    RecentPostpones = r.Next<int32_t>();
    Comment = r.Next<int32_t>();
    Template = r.Next<int32_t>();
    ConceptGroup = r.Next<int32_t>();
    ConceptNo = r.Next<int32_t>();
    LinkNo = r.Next<int32_t>();
    Q_ASSERT(r.Pos() == ofsLastVisited);
    LastVisited = r.NextDouble();
    TasklistNo = r.Next<int32_t>();
    TaskNo = r.Next<int32_t>();
    RootArticle = r.Next<int32_t>();
    Q_ASSERT(r.Pos() == ofsElementDifficulty);
    _ElementDifficulty = r.NextReal48();
    Ordinal = r.NextReal48();
    Q_ASSERT(r.Pos() == ofsFirstGrade);
    _FirstGrade = r.Next<int8_t>();
    TheElementNo = r.Next<int32_t>();
    FirstRepetitionDay = r.Next<int32_t>();
    Q_ASSERT(r.Pos() == ItemInfoRecordSize);
}

namespace {

// Writes the fields of a whole record in their order.
class TFieldWriter {
public:
    explicit TFieldWriter(char *record) : FRecord(record) {}
    // Where a call names no type, T comes from the member, so changing a member's type in
    // TItemInfo changes the width written here, while Read names its widths itself.
    template <typename T>
    void Put(T value)
    {
        if constexpr (sizeof(T) == 1)
            FRecord[FPos] = static_cast<char>(value);
        else
            PutLE<T>(FRecord + FPos, value);
        FPos += sizeof(T);
    }
    void PutDouble(double value)
    {
        PutLEDouble(FRecord + FPos, value);
        FPos += 8;
    }
    void PutReal48(const TReal48 &value)
    {
        value.ToBytes(FRecord + FPos);
        FPos += 6;
    }
    qsizetype Pos() const { return FPos; }

private:
    char *FRecord;
    qsizetype FPos = 0;
};

} // namespace

QByteArray TItemInfo::Write() const
{
    // Left uninitialized because the fields cover all 118 bytes without a gap; a field dropped
    // from Write would put stray memory into the record.
    QByteArray record(ItemInfoRecordSize, Qt::Uninitialized);
    Write(record.data());
    return record;
}

void TItemInfo::Write(char *record) const
{
    TFieldWriter w(record);
    // The explicit type stores one byte whatever the size of the enum.
    w.Put<uint8_t>(EType);
    w.Put<uint8_t>(EStatus);
    w.Put(TitlePtr);
    w.Put(ComponentPtr);
    w.Put(MaxComponentSize);
    w.Put(Repetitions);
    w.Put(Lapses);
    w.Put(Interval);
    w.Put(LastRepetition);
    Q_ASSERT(w.Pos() == ofsLastRepDate);
    w.PutDouble(LastRepDate);
    w.PutReal48(AF);
    w.PutReal48(UF);
    w.Put(RepHistPtr);
    w.Put(ReferenceNo);
    Q_ASSERT(w.Pos() == ofsFI);
    w.Put(FI);
    w.Put(TotalPostpones);
    w.Put(RecentPostpones);
    w.Put(Comment);
    w.Put(Template);
    w.Put(ConceptGroup);
    w.Put(ConceptNo);
    w.Put(LinkNo);
    Q_ASSERT(w.Pos() == ofsLastVisited);
    w.PutDouble(LastVisited);
    w.Put(TasklistNo);
    w.Put(TaskNo);
    w.Put(RootArticle);
    Q_ASSERT(w.Pos() == ofsElementDifficulty);
    w.PutReal48(_ElementDifficulty);
    w.PutReal48(Ordinal);
    Q_ASSERT(w.Pos() == ofsFirstGrade);
    w.Put(_FirstGrade);
    w.Put(TheElementNo);
    w.Put(FirstRepetitionDay);
    // The tail adds up as 109 + 1 + 4 + 4 = 118, so the last field ends exactly at the end of the
    // buffer.
    Q_ASSERT(w.Pos() == ItemInfoRecordSize);
}
