#include "database/elements/ItemInfo.h"

#include "platform/ByteOrder.h"

namespace {

// Offsets checked while reading and writing, so that a slip in the order shows
// at once in the tests.
enum : qsizetype {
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
    explicit TFieldCursor(const char *record) : FRecord(record) {}
    template <typename T>
    T Next()
    {
        T value;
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

QByteArray TItemInfo::Write() const
{
    TRecordWriter w(ItemInfoRecordSize);
    w.U8(EType);
    w.U8(EStatus);
    w.I32(TitlePtr);
    w.I32(ComponentPtr);
    w.U16(MaxComponentSize);
    w.U16(Repetitions);
    w.U16(Lapses);
    w.U16(Interval);
    w.I16(LastRepetition);
    Q_ASSERT(w.Pos() == ofsLastRepDate);
    w.F64(LastRepDate);
    WriteReal48(w, AF);
    WriteReal48(w, UF);
    w.I32(RepHistPtr);
    w.I32(ReferenceNo);
    Q_ASSERT(w.Pos() == ofsFI);
    w.U8(FI);
    w.I32(TotalPostpones);
    w.I32(RecentPostpones);
    w.I32(Comment);
    w.I32(Template);
    w.I32(ConceptGroup);
    w.I32(ConceptNo);
    w.I32(LinkNo);
    Q_ASSERT(w.Pos() == ofsLastVisited);
    w.F64(LastVisited);
    w.I32(TasklistNo);
    w.I32(TaskNo);
    w.I32(RootArticle);
    Q_ASSERT(w.Pos() == ofsElementDifficulty);
    WriteReal48(w, _ElementDifficulty);
    WriteReal48(w, Ordinal);
    Q_ASSERT(w.Pos() == ofsFirstGrade);
    w.I8(_FirstGrade);
    w.I32(TheElementNo);
    w.I32(FirstRepetitionDay);
    Q_ASSERT(w.Pos() == ItemInfoRecordSize);
    return w.Data();
}
