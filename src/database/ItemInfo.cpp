/*
 * Converts an element record between its fields and a byte image of fixed size. Read and Write
 * walk the fields in one shared order and with the same widths, and each field's place follows
 * only from those before it. A change to a field therefore has to be made in both methods, in the
 * offsets behind it and in the record size.
 */
#include "database/ItemInfo.h"

#include "platform/ByteOrder.h"

namespace {

// Offsets checked while reading and writing, so that a slip in the order shows
// at once in the tests.
enum : qsizetype {
    // Two bytes, two 4-byte pointers, four unsigned 2-byte fields and the 2-byte LastRepetition: 2
    // + 8 + 8 + 2 = 20.
    ofsLastRepDate = 20,
    // After the 8-byte date at 20 come two 6-byte reals and two 4-byte numbers: 28 + 12 + 8 = 48.
    ofsFI = 48,
    ofsLastVisited = 77,
    ofsElementDifficulty = 97,
    ofsFirstGrade = 109,
};

} // namespace

void TItemInfo::Read(const QByteArray &bytes)
{
    // Longer input is cut and shorter input padded, so missing trailing fields read as zero. The
    // second call has the exact size and cannot recurse again.
    if (bytes.size() != ItemInfoRecordSize) {
        QByteArray data = bytes.left(ItemInfoRecordSize);
        data.resize(ItemInfoRecordSize, '\0');
        Read(data);
        return;
    }
    TRecordReader r(bytes);
    EType = static_cast<TElementType>(r.U8());
    EStatus = static_cast<TElementStatus>(r.U8());
    TitlePtr = r.I32();
    ComponentPtr = r.I32();
    MaxComponentSize = r.U16();
    Repetitions = r.U16();
    Lapses = r.U16();
    Interval = r.U16();
    LastRepetition = r.I16();
    Q_ASSERT(r.Pos() == ofsLastRepDate);
    LastRepDate = r.F64();
    AF = ReadReal48(r);
    UF = ReadReal48(r);
    RepHistPtr = r.I32();
    ReferenceNo = r.I32();
    Q_ASSERT(r.Pos() == ofsFI);
    FI = r.U8();
    TotalPostpones = r.I32();
    RecentPostpones = r.I32();
    Comment = r.I32();
    Template = r.I32();
    ConceptGroup = r.I32();
    ConceptNo = r.I32();
    LinkNo = r.I32();
    Q_ASSERT(r.Pos() == ofsLastVisited);
    LastVisited = r.F64();
    TasklistNo = r.I32();
    TaskNo = r.I32();
    RootArticle = r.I32();
    Q_ASSERT(r.Pos() == ofsElementDifficulty);
    _ElementDifficulty = ReadReal48(r);
    Ordinal = ReadReal48(r);
    Q_ASSERT(r.Pos() == ofsFirstGrade);
    _FirstGrade = r.I8();
    TheElementNo = r.I32();
    FirstRepetitionDay = r.I32();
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
    // The grade byte at 109 and two 4-byte numbers end the record at 118.
    Q_ASSERT(w.Pos() == ItemInfoRecordSize);
    return w.Data();
}
