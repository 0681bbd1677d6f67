// The binary records of a collection's files, each read from any bytes:
// what the writer makes of a record it read reads back to the same record,
// so a record that passes through the program once stays as it is.
#include "fuzz/targets/TargetKit.h"

#include "database/Database.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ItemInfo.h"
#include "database/elements/KnowledgeTree.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/model/Retention.h"
#include "planning/Tasklist.h"
#include "registries/ConceptRegistry.h"
#include "registries/FontRecord.h"
#include "registries/Registry.h"
#include "registries/TasklistRegistry.h"
#include "registries/references/ReferenceRegistry.h"

#include <functional>

namespace {

struct TRecordKind {
    const char *Name;
    int Size;
    // The bytes the writer makes of the record read from the bytes.
    std::function<QByteArray(const QByteArray &)> Pass;
};

template <class T>
QByteArray passMember(const QByteArray &bytes)
{
    T record;
    record.Read(bytes);
    return record.Write();
}

const QList<TRecordKind> &kinds()
{
    static const QList<TRecordKind> list = {
        {"element record", ItemInfoRecordSize, passMember<TItemInfo>},
        {"tree node", HElementRecordSize, passMember<THElement>},
        {"collection header", DataRecordSize, passMember<TDataRecord>},
        {"repetition record", TRepHistRecord::Size, passMember<TRepHistRecord>},
        {"retention day", TRetentionDayRecord::Size, passMember<TRetentionDayRecord>},
        {"registry member", RegistryMemberRecordSize,
         [](const QByteArray &b) { return MemberRecordBytes(MemberRecordFromBytes(b)); }},
        {"font", FontRecordSize, [](const QByteArray &b) { return FontRecordBytes(FontRecordFromBytes(b)); }},
        {"reference", ReferenceRecordSize,
         [](const QByteArray &b) { return WriteReferenceRecordBytes(ReadReferenceRecordBytes(b)); }},
        {"concept", ConceptRecordSize, [](const QByteArray &b) { return WriteConceptRecord(ReadConceptRecord(b)); }},
        {"tasklist", TasklistRecordSize,
         [](const QByteArray &b) { return WriteTasklistRecord(ReadTasklistRecord(b)); }},
        {"task", TaskRecordSize, [](const QByteArray &b) { return WriteTaskRecord(ReadTaskRecord(b)); }},
    };
    return list;
}

void run(const QByteArray &input)
{
    QByteArray bytes;
    const uint8_t choice = TakeChoice(input, bytes);
    const TRecordKind &kind = kinds()[choice % kinds().size()];
    SCOPED_TRACE(kind.Name);
    // The files are read a whole record at a time.
    bytes = bytes.leftJustified(kind.Size, '\0', true);
    const QByteArray once = kind.Pass(bytes);
    EXPECT_EQ(once.size(), kind.Size);
    EXPECT_EQ(kind.Pass(once).toHex().toStdString(), once.toHex().toStdString());
}

QList<QByteArray> seeds()
{
    // Records the program writes: the fields of new and learned elements,
    // nodes with neighbours, and the other records with values set.
    QList<QByteArray> seeds;
    const auto add = [&](int kind, const QByteArray &record) { seeds << WithChoice(uint8_t(kind), record); };
    TItemInfo item;
    item.EType = etItem;
    item.EStatus = esMemorized;
    item.Repetitions = 3;
    item.Interval = 12;
    item.AF = TReal48::FromDouble(3.5);
    item.Ordinal = TReal48::FromDouble(100);
    add(0, item.Write());
    THElement node;
    node.Parent = 1;
    node.FirstChild = 5;
    node.LastChild = 9;
    node.Children = 2;
    node.Total = 7;
    add(1, node.Write());
    TDataRecord header;
    header.Total = 10;
    header.ItemTotal = 4;
    add(2, header.Write());
    TRepHistRecord repetition;
    repetition.ElNo = 7;
    repetition.Repetitions = 2;
    repetition.RepDate = 44256;
    repetition.TheHour = 10.5;
    repetition.Grade = 4;
    add(3, repetition.Write());
    TRetentionDayRecord day;
    day.New = 3;
    day.Grade5 = 2;
    add(4, day.Write());
    TRegistryMemberRecord member;
    member.TextPtr = 1;
    member.TextLen = 12;
    member.UserCount = 2;
    add(5, MemberRecordBytes(member));
    TFontRecord font;
    DefaultFontRecord(font);
    add(6, FontRecordBytes(font));
    TReferenceRecord reference;
    add(7, WriteReferenceRecordBytes(reference));
    TConcept conceptRecord;
    conceptRecord.Hook = 5;
    add(8, WriteConceptRecord(conceptRecord));
    TTasklistRecord tasklist;
    add(9, WriteTasklistRecord(tasklist));
    TTaskInfo task;
    task.ElementNo = 3;
    task.IntroductionDate = 44256.25;
    add(10, WriteTaskRecord(task));
    return seeds;
}

} // namespace

extern const TFuzzTarget ElementRecordsTarget{"element_records", run, seeds};
