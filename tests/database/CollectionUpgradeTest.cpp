#include "database/CollectionFixture.h"

#include "core/Files.h"
#include "platform/ByteOrder.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QMap>

namespace {

class CollectionUpgradeTest : public CollectionFixture {
protected:
    QString InfoFile(const QString &name) const { return CollectionFolder() + QStringLiteral("/info/") + name; }
    void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

struct OldElement {
    uint8_t type, status;
    int8_t firstGrade;
    int32_t title, component;
    uint16_t slotSize;
    int32_t reference;
    uint8_t reps, lapses;
    uint16_t interval;
    int16_t lastRep;
    uint16_t af1000, ufCode;
    int32_t repHist;
    uint8_t postpones, fi;
    int32_t comment, templ;
};

QByteArray oldRecord(const OldElement &e)
{
    TRecordWriter w;
    w.U8(e.type);
    w.U8(e.status);
    w.I8(e.firstGrade);
    char ordinal[6];
    TReal48::FromDouble(12.5).ToBytes(ordinal);
    for (char c : ordinal)
        w.U8(uint8_t(c));
    w.I32(e.title);
    w.I32(e.component);
    w.U16(e.slotSize);
    w.I32(e.reference);
    w.U8(e.reps);
    w.U8(e.lapses);
    w.U16(e.interval);
    w.I16(e.lastRep);
    w.U16(e.af1000);
    w.U16(e.ufCode);
    w.I32(e.repHist);
    w.U8(e.postpones);
    w.U8(e.fi);
    w.I32(e.comment);
    w.I32(e.templ);
    return w.Data();
}

} // namespace

TEST_F(CollectionUpgradeTest, OldElementRecordsAreConvertedOnceOnOpen)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root;
    Db->GetItemInfo(1, root);
    Db->CloseDatabase();
    ASSERT_TRUE(QFile::remove(InfoFile(QStringLiteral("ElementInfo.dat"))));

    const OldElement rootOld{4, 2, 8, root.TitlePtr, root.ComponentPtr, 0, 0, 0, 0, 0, 0, 1200, 0, 0, 0, 10, 0, 0};
    const OldElement deleted{1, 3, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const OldElement item{1, 1, 3, 0, -1, 0, 7, 4, 1, 30, 5, 2500, 60001, 0, 3, 12, 2, 6};
    const OldElement topic{0, 0, 8, 0, -1, 0, 0, 0, 0, 0, 0, 6900, 65535, 0, 0, 0, 0, 0};
    WriteFile(InfoFile(QStringLiteral("elinfo.dat")),
              oldRecord(rootOld) + oldRecord(deleted) + oldRecord(item) + oldRecord(topic));

    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("elinfo.dat"))));
    ASSERT_EQ(Db->ItemInfoSize(), 4);
    EXPECT_EQ(Db->GetStatus(2), esDeleted);

    TItemInfo r;
    Db->GetItemInfo(3, r);
    EXPECT_EQ(r.EType, etItem);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r._FirstGrade, 3);
    EXPECT_DOUBLE_EQ(r.Ordinal.ToDouble(), 12.5);
    EXPECT_EQ(r.ComponentPtr, -1);
    EXPECT_EQ(r.ReferenceNo, 7);
    EXPECT_EQ(r.Repetitions, 4);
    EXPECT_EQ(r.Lapses, 1);
    EXPECT_EQ(r.Interval, 30);
    EXPECT_EQ(r.LastRepetition, 5);
    EXPECT_EQ(r.LastRepDate, Db->DayNoToDate(5));
    EXPECT_EQ(r.LastVisited, r.LastRepDate);
    EXPECT_NEAR(r.AF.ToDouble(), 2.5, 1e-9);
    EXPECT_NEAR(r.UF.ToDouble(), 61, 1e-9);
    EXPECT_EQ(r.TotalPostpones, 3);
    EXPECT_EQ(r.RecentPostpones, 3);
    EXPECT_EQ(r.FI, 12);
    EXPECT_EQ(r.Comment, 2);
    EXPECT_EQ(r.Template, 6);
    EXPECT_NEAR(r._ElementDifficulty.ToDouble(), 1 - 1.3 / 5.7, 1e-9);
    EXPECT_EQ(r.TheElementNo, 3);

    Db->GetItemInfo(4, r);
    EXPECT_EQ(r.EType, etTopic);
    EXPECT_NEAR(r.UF.ToDouble(), 5595, 1e-9);
    EXPECT_NEAR(r._ElementDifficulty.ToDouble(), 0, 1e-9); // clamped
    EXPECT_EQ(r.TheElementNo, 4);

    // Opened again, the converted file stays as it is.
    const QByteArray converted = FileBytes(InfoFile(QStringLiteral("ElementInfo.dat")));
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(FileBytes(InfoFile(QStringLiteral("ElementInfo.dat"))).left(3 * ItemInfoRecordSize),
              converted.left(3 * ItemInfoRecordSize));
}

TEST_F(CollectionUpgradeTest, MissingElementRecordsWithoutOldFileGetTheRoot)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    ASSERT_TRUE(QFile::remove(InfoFile(QStringLiteral("ElementInfo.dat"))));
    ASSERT_TRUE(Open(CollectionFile()));
    ASSERT_EQ(Db->ItemInfoSize(), 1);
    EXPECT_EQ(Db->GetElementType(1), etConcept);
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("elinfo.dat"))));
}

#include "memory/MemoryServices.h"
#include "memory/RepetitionHistory.h"

namespace {

// Keeps the histories appended by the upgrade.
class TRecordingHistory : public TMemoryServices {
public:
    QMap<int, TRepHistory> Appended;
    bool Refuse = false; // as a history that cannot store anything yet
    bool AppendRepetitionHistory(int element, TItemInfo &record, const TRepHistory &history) override
    {
        if (Refuse)
            return false;
        Appended[element] = history;
        record.RepHistPtr = 100 + element;
        return true;
    }
};

QByteArray oldHistoryRecord(int el, int reps, int lapses, int interval, int date, int grade, int af1000, int next,
                            int hourCode)
{
    TRecordWriter w;
    w.I32(el);
    w.U8(uint8_t(reps));
    w.U8(uint8_t(lapses));
    w.U16(uint16_t(interval));
    w.I16(int16_t(date));
    w.I8(int8_t(grade));
    w.U16(uint16_t(af1000));
    w.I32(next);
    w.I8(10);   // expected forgetting index
    w.U16(0);   // U-Factor
    w.I32(77);  // priority
    w.U8(uint8_t(hourCode));
    return w.Data();
}

} // namespace

TEST_F(CollectionUpgradeTest, OldRepetitionHistoryIsConvertedOnOpen)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root, item, topic;
    Db->GetItemInfo(1, root);
    Db->InitItemInfo(item, etItem);
    item.RepHistPtr = 3;
    Db->InitItemInfo(topic, etTopic);
    topic.RepHistPtr = 4;
    WriteElementRecords({root.Write(), item.Write(), topic.Write()});
    Db->CloseDatabase();
    // The item: a repetition on day 10 (hour 10, grade 4) recorded again on day
    // 11 without grade, hour or interval, then one on day 14. The topic: one
    // review with a grade that topics do not have.
    WriteFile(InfoFile(QStringLiteral("RepetitionHist.dat")),
              oldHistoryRecord(2, 1, 0, 3, 10, 4, 3000, 0, 60) + oldHistoryRecord(2, 1, 0, 0, 11, 11, 2500, 1, 255)
                  + oldHistoryRecord(2, 2, 0, 4, 14, 5, 2600, 2, 255) + oldHistoryRecord(3, 1, 0, 0, 12, 7, 0, 0, 255));

    TRecordingHistory memory;
    TMemoryServices *old = SetMemoryServices(&memory);
    const bool opened = Open(CollectionFile());
    SetMemoryServices(old);
    ASSERT_TRUE(opened);

    ASSERT_EQ(memory.Appended.size(), 2);
    const TRepHistory &h = memory.Appended[2];
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].ElNo, 2);
    EXPECT_EQ(h[0].Repetitions, 1);
    EXPECT_EQ(h[0].Grade, 4);
    EXPECT_EQ(h[0].LastInterval, 3);
    EXPECT_DOUBLE_EQ(h[0].TheHour, 10);
    EXPECT_NEAR(h[0].RepDate, Db->DayNoToDate(11) + 10.0 / 24, 1e-9);
    EXPECT_EQ(h[0].Difficulty, Round(10000 * (1 - (3.0 - 1.2) / 5.7)));
    EXPECT_EQ(h[0].PriorityPos, 77);
    EXPECT_EQ(h[0].ExpFI, 10);
    EXPECT_EQ(h[1].Repetitions, 2);
    EXPECT_EQ(h[1].Grade, 5);
    EXPECT_DOUBLE_EQ(h[1].TheHour, 255);
    EXPECT_EQ(h[1].RepDate, Db->DayNoToDate(14));

    const TRepHistory &t = memory.Appended[3];
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].Grade, 9);
    EXPECT_EQ(t[0].Difficulty, 0);

    TItemInfo r;
    Db->GetItemInfo(2, r);
    EXPECT_EQ(r.RepHistPtr, 102);
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("RepetitionHist.dat"))));
    EXPECT_TRUE(QFile::exists(InfoFile(QStringLiteral("OldRepetitionHist.backup"))));
}

TEST_F(CollectionUpgradeTest, OldRepetitionHistoryStaysUntilItCanBeStored)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root, item;
    Db->GetItemInfo(1, root);
    Db->InitItemInfo(item, etItem);
    item.RepHistPtr = 1;
    WriteElementRecords({root.Write(), item.Write()});
    Db->CloseDatabase();
    const QByteArray old = oldHistoryRecord(2, 1, 0, 3, 10, 4, 3000, 0, 60);
    WriteFile(InfoFile(QStringLiteral("RepetitionHist.dat")), old);

    TRecordingHistory memory;
    memory.Refuse = true;
    TMemoryServices *previous = SetMemoryServices(&memory);
    const bool opened = Open(CollectionFile());
    SetMemoryServices(previous);
    ASSERT_TRUE(opened);

    // Nothing is lost: the old history and the element's pointer stay as they were.
    QFile f(InfoFile(QStringLiteral("RepetitionHist.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("OldRepetitionHist.backup"))));
    TItemInfo r;
    Db->GetItemInfo(2, r);
    EXPECT_EQ(r.RepHistPtr, 1);
}
