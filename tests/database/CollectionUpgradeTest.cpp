/*
 * Exercises what opening a collection does with files in older formats. A test creates a
 * collection, closes it, swaps current files in the info or registry folder for old ones built
 * byte by byte, opens it again and checks the converted records, the files left behind and the
 * messages shown. The order matters, because the conversion runs inside Open and the old files
 * must be in place by then. The image test differs: it calls its upgrade directly on an open
 * database. Memory services and shell launcher are process-wide, so a test that replaces one puts
 * the previous one back before its local substitute goes away.
 */
#include "database/CollectionFixture.h"

#include "core/files/Files.h"
#include "platform/ByteOrder.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QMap>

namespace {

// Adds path and file helpers to the fixture. A failed ASSERT inside a helper leaves only that
// helper, not the test that called it, so a test goes on after a failed WriteFile.
class CollectionUpgradeTest : public CollectionFixture {
protected:
    // Takes the bare file name; the slash before it is already supplied here.
    QString InfoFile(const QString &name) const { return CollectionFolder() + QStringLiteral("/info/") + name; }
    // Closes the created collection without its element records; the old
    // record of its root.
    QByteArray CloseWithoutElementRecords();
    // Replaces the whole content of an existing file. The QFile closes at the end of the scope, so
    // the bytes are on disk before the caller opens the collection. It returns void because ASSERT
    // macros need that.
    void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

// Values of one old element record in file order, except for the ordinal, which oldRecord adds
// itself. The tests fill it by position, so moving a member silently changes the meaning of every
// initializer list.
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

// Packs one element into 47 bytes without padding. The order and width of each write are the file
// format, so they must not follow changes made to the current record.
QByteArray oldRecord(const OldElement &e)
{
    TRecordWriter w;
    w.U8(e.type);
    w.U8(e.status);
    w.I8(e.firstGrade);
    char ordinal[6];
    // The ordinal sits between the first grade and the title as a six-byte real. 12.5 is exact in
    // binary, so the converted value can be compared without a tolerance.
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

// Leaves the collection closed and ready for an elinfo.dat. The root is read before closing, since
// its title and component pointers are needed for the returned record and the file that holds them
// is deleted here.
QByteArray CollectionUpgradeTest::CloseWithoutElementRecords()
{
    TItemInfo root;
    Db->GetItemInfo(1, root);
    Db->CloseDatabase();
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the ASSERT
    // macros.
    EXPECT_TRUE(QFile::remove(InfoFile(QStringLiteral("ElementInfo.dat"))));
    // The root's real pointers are kept so that the rebuilt record still refers to the title and
    // component stored in the other files. The caller must put this record first, as element 1.
    return oldRecord({4, 2, 8, root.TitlePtr, root.ComponentPtr, 0, 0, 0, 0, 0, 0, 1200, 0, 0, 0, 10, 0, 0});
}

TEST_F(CollectionUpgradeTest, OldElementRecordsAreConvertedOnceOnOpen)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root;
    Db->GetItemInfo(1, root);
    Db->CloseDatabase();
    ASSERT_TRUE(QFile::remove(InfoFile(QStringLiteral("ElementInfo.dat"))));

    const OldElement rootOld{4, 2, 8, root.TitlePtr, root.ComponentPtr, 0, 0, 0, 0, 0, 0, 1200, 0, 0, 0, 10, 0, 0};
    // A deleted element with nines in nearly every other field. It has to keep its place in the
    // file, or the item after it would no longer be element 3.
    const OldElement deleted{1, 3, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Every value that is checked below differs from its neighbours where possible, so swapped
    // fields show up: for example 4 repetitions, 1 lapse, interval 30, last repetition on day 5.
    const OldElement item{1, 1, 3, 0, -1, 0, 7, 4, 1, 30, 5, 2500, 60001, 0, 3, 12, 2, 6};
    // The highest 16-bit U-Factor code, and an A-Factor of 6.9, which lies at the end of the
    // difficulty scale.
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
    // The old record holds only a day number. The date comes from day 5, and the last visit is set
    // to the same date because the old format has no field for it.
    EXPECT_EQ(r.LastRepDate, Db->DayNoToDate(5));
    EXPECT_EQ(r.LastVisited, r.LastRepDate);
    EXPECT_NEAR(r.AF.ToDouble(), 2.5, 1e-9);
    // Large codes are offset rather than literal: 60001 gives 60001 - 59940 = 61, and the topic's
    // 65535 gives 65535 - 59940 = 5595.
    EXPECT_NEAR(r.UF.ToDouble(), 61, 1e-9);
    // The old format has a single postpone count, which fills both the total and the recent one.
    EXPECT_EQ(r.TotalPostpones, 3);
    EXPECT_EQ(r.RecentPostpones, 3);
    EXPECT_EQ(r.FI, 12);
    EXPECT_EQ(r.Comment, 2);
    EXPECT_EQ(r.Template, 6);
    // Difficulty is derived from the A-Factor as 1 - (AF - 1.2) / 5.7. With AF 2.5 that is 1 - 1.3
    // / 5.7, about 0.772; the topic's 6.9 gives 1 - 5.7 / 5.7 = 0.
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
    // Covers the first three of the four records.
    EXPECT_EQ(FileBytes(InfoFile(QStringLiteral("ElementInfo.dat"))).left(3 * ItemInfoRecordSize),
              converted.left(3 * ItemInfoRecordSize));
}

// With neither the current nor the old element file present, opening still succeeds and yields a
// collection of one element, a concept as root.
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
#include "memory/history/RepetitionHistory.h"

namespace {

// Keeps the histories appended by the upgrade.
class TRecordingHistory : public TMemoryModelServices {
public:
    QMap<int, TRepHistory> Appended;
    bool Refuse = false; // as a history that cannot store anything yet
    bool AppendRepetitionHistory(int element, TItemInfo &record, const TRepHistory &history) override
    {
        // Refusing comes before any change, so neither the map nor the element record is touched.
        if (Refuse)
            return false;
        Appended[element] = history;
        // A recognisable pointer, 102 for element 2, lets the test prove that the changed record
        // was written back to the element file.
        record.RepHistPtr = 100 + element;
        return true;
    }
};

// Packs one repetition into 25 bytes. The next argument is the one-based position of the element's
// previous repetition in the file, and 0 ends the chain. Hour code 60 comes back as hour 10, while
// 255 means that no hour was recorded.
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
    // The pointer names the newest repetition. From record 3 the chain runs to 2, then 1, then 0,
    // and the conversion has to turn it round, since the appended history starts with the oldest.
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
    // Restored before the assertion on purpose: a failing ASSERT returns at once and would leave
    // the global pointer aimed at the destroyed local object.
    SetMemoryServices(old);
    ASSERT_TRUE(opened);

    // Checked before indexing, because operator[] on a QMap inserts an empty history for a missing
    // element.
    ASSERT_EQ(memory.Appended.size(), 2);
    const TRepHistory &h = memory.Appended[2];
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].ElNo, 2);
    EXPECT_EQ(h[0].Repetitions, 1);
    EXPECT_EQ(h[0].Grade, 4);
    EXPECT_EQ(h[0].LastInterval, 3);
    EXPECT_DOUBLE_EQ(h[0].TheHour, 10);
    // The two records with repetition count 1 become one: the day comes from the later record, 11,
    // while grade 4, interval 3 and hour 10 come from the first.
    EXPECT_NEAR(h[0].RepDate, Db->DayNoToDate(11) + 10.0 / 24, 1e-9);
    // Uses the first record's A-Factor of 3.0: 1 - 1.8 / 5.7 is about 0.6842, stored as 6842. The
    // 2.5 of the repeated record would have given 7719.
    EXPECT_EQ(h[0].Difficulty, Round(10000 * (1 - (3.0 - 1.2) / 5.7)));
    EXPECT_EQ(h[0].PriorityPos, 77);
    EXPECT_EQ(h[0].ExpFI, 10);
    EXPECT_EQ(h[1].Repetitions, 2);
    EXPECT_EQ(h[1].Grade, 5);
    EXPECT_DOUBLE_EQ(h[1].TheHour, 255);
    // Without a recorded hour the date is the plain day, with no fraction added.
    EXPECT_EQ(h[1].RepDate, Db->DayNoToDate(14));

    const TRepHistory &t = memory.Appended[3];
    ASSERT_EQ(t.size(), 1);
    // The topic's grade 7 is replaced by 9, and its difficulty is 0 instead of the item formula's
    // result, which for an A-Factor of 0 would exceed 1.
    EXPECT_EQ(t[0].Grade, 9);
    EXPECT_EQ(t[0].Difficulty, 0);

    TItemInfo r;
    Db->GetItemInfo(2, r);
    EXPECT_EQ(r.RepHistPtr, 102);
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("RepetitionHist.dat"))));
    EXPECT_TRUE(QFile::exists(InfoFile(QStringLiteral("OldRepetitionHist.backup"))));
}

// Same conversion with the regular memory services, so the result is read back from the
// collection's own history. The new chain is linked like the old one: the element points at 2,
// whose Next is 1.
TEST_F(CollectionUpgradeTest, OldRepetitionHistoryMovesIntoTheHistoryFile)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root, item;
    Db->GetItemInfo(1, root);
    Db->InitItemInfo(item, etItem);
    item.RepHistPtr = 2;
    WriteElementRecords({root.Write(), item.Write()});
    Db->CloseDatabase();
    WriteFile(InfoFile(QStringLiteral("RepetitionHist.dat")),
              oldHistoryRecord(2, 1, 0, 0, 10, 4, 3000, 0, 60) + oldHistoryRecord(2, 2, 0, 4, 14, 5, 2600, 1, 255));

    ASSERT_TRUE(Open(CollectionFile()));
    TItemInfo r;
    Db->GetItemInfo(2, r);
    EXPECT_EQ(r.RepHistPtr, 2);
    TRepHistory history;
    MemoryServices().GetRepetitionHistory(2, history);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].Repetitions, 1);
    EXPECT_EQ(history[1].Repetitions, 2);
    EXPECT_EQ(history[1].Next, 1);
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("RepetitionHist.dat"))));
    EXPECT_TRUE(QFile::exists(InfoFile(QStringLiteral("OldRepetitionHist.backup"))));
}

// The conversion must be all or nothing for the old file: when the history cannot be stored, the
// collection still opens, but the file is neither changed nor renamed to the backup.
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

#include "core/Shell.h"
#include "database/elements/ComponentStore.h"
#include "platform/AnsiCodec.h"
#include "registries/Registry.h"

#include <QDir>

namespace {

// A component record of an older element: no components, and 43 bytes of
// parameters whose 32-bit values at 11, 15, 19 and 31 are the given ones.
QByteArray oldComponentRecord(int element, int32_t at11, int32_t at15, int32_t at19, int32_t at31)
{
    // The filler is not zero, so a value read from a wrong offset, or a field wrongly taken from
    // the parameters, does not pass for one of the expected numbers.
    QByteArray parameters(43, '\x5A');
    PutLE<int32_t>(parameters.data() + 11, at11);
    PutLE<int32_t>(parameters.data() + 15, at15);
    PutLE<int32_t>(parameters.data() + 19, at19);
    PutLE<int32_t>(parameters.data() + 31, at31);
    TRecordWriter w;
    w.I32(element);
    w.U8(0);
    // Must equal the length of the parameters appended below; the seven bytes before them are
    // element, component count and this size.
    w.U16(43);
    return w.Data() + parameters;
}

} // namespace

TEST_F(CollectionUpgradeTest, OlderParameterValuesMoveIntoTheElementRecord)
{
    ASSERT_TRUE(CreateCollection());
    const QByteArray rootOld = CloseWithoutElementRecords();
    TComponentBuffer buffer(ComponentBufferCapacity, 2);
    buffer.WriteToBuffer(oldComponentRecord(2, 4, 17, 3, 1));
    uint16_t slot = 0;
    // The position and slot size are known only after saving, and the old element record must
    // carry both for the conversion to find the parameters.
    const int32_t at = buffer.SaveBufferAs(InfoFile(QStringLiteral("compon.dat")), -1, slot);
    ASSERT_GT(at, 0);

    const OldElement withParameters{0, 0, 8, 0, at, slot, 0, 0, 0, 0, 0, 1200, 0, 0, 0, 0, 0, 0};
    const OldElement without{0, 0, 8, 0, -1, 0, 0, 0, 0, 0, 0, 1200, 0, 0, 0, 0, 0, 0};
    WriteFile(InfoFile(QStringLiteral("elinfo.dat")),
              rootOld + oldRecord(withParameters) + oldRecord(without));
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();

    TItemInfo r;
    Db->GetItemInfo(2, r);
    EXPECT_EQ(r.ComponentPtr, at);
    EXPECT_EQ(r.MaxComponentSize, slot);
    // Offsets 11, 15, 19 and 31 supply these four fields in turn. The three after them have no
    // source in the old parameters and stay 0 despite the filler.
    EXPECT_EQ(r.TasklistNo, 4);
    EXPECT_EQ(r.TaskNo, 17);
    EXPECT_EQ(r.ConceptGroup, 3);
    EXPECT_EQ(r.RootArticle, 1);
    EXPECT_EQ(r.ConceptNo, 0);
    EXPECT_EQ(r.LinkNo, 0);
    EXPECT_EQ(r.FirstRepetitionDay, 0);
    // An element whose component pointer is -1 has no parameters to read, so the same fields are
    // 0.
    Db->GetItemInfo(3, r);
    EXPECT_EQ(r.TasklistNo, 0);
    EXPECT_EQ(r.TaskNo, 0);
    EXPECT_EQ(r.ConceptGroup, 0);
    EXPECT_EQ(r.RootArticle, 0);
}

// A record cut short at the end of the old file cannot be converted: the
// user is asked whether to abort.
TEST_F(CollectionUpgradeTest, ARecordThatFailsAsksWhetherToAbort)
{
    ASSERT_TRUE(CreateCollection());
    const QByteArray rootOld = CloseWithoutElementRecords();
    const OldElement topic{0, 0, 8, 0, -1, 0, 0, 0, 0, 0, 0, 1200, 0, 0, 0, 0, 0, 0};
    // Two whole records of 47 bytes and 20 bytes of a third, which therefore ends one byte into
    // the reference field.
    const QByteArray old = rootOld + oldRecord(topic) + oldRecord(topic).left(20);
    WriteFile(InfoFile(QStringLiteral("elinfo.dat")), old);

    // Going on keeps the element numbers: the failed record stands as a deleted one.
    Messages.Answer(QStringLiteral("No"));
    ASSERT_TRUE(Open(CollectionFile()));
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Texts[0],
              QStringLiteral("Error upgrading element information record for Element #3\r\n"
                             "Do you want to abort the upgrade?"));
    EXPECT_EQ(Main.Halts, 0);
    ASSERT_EQ(Db->ItemInfoSize(), 3);
    EXPECT_EQ(Db->GetStatus(2), esPending);
    EXPECT_EQ(Db->GetStatus(3), esDeleted);
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("elinfo.dat"))));

    // Aborting ends the program and keeps the old file for the next start.
    Db->CloseDatabase();
    // The first run already produced a converted file. It is removed and the old one written again
    // so that the conversion starts afresh.
    ASSERT_TRUE(QFile::remove(InfoFile(QStringLiteral("ElementInfo.dat"))));
    WriteFile(InfoFile(QStringLiteral("elinfo.dat")), old);
    Messages.Answer(QStringLiteral("Yes"));
    // The result is not checked: the halt is only counted in the test, so control comes back here,
    // and what matters is the count and the untouched old file.
    Open(CollectionFile());
    EXPECT_EQ(Main.Halts, 1);
    EXPECT_EQ(FileBytes(InfoFile(QStringLiteral("elinfo.dat"))), old);
}

// Guards the ordinary case: a current collection opens without a message, a report or a backup
// file.
TEST_F(CollectionUpgradeTest, CollectionWithoutOldFilesShowsNoUpgradeBox)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(QFile::exists(CollectionFolder() + QStringLiteral("/reports/Upgrading repetition history.txt")));
    EXPECT_FALSE(QFile::exists(InfoFile(QStringLiteral("OldRepetitionHist.backup"))));
}

namespace {

// Packs one old category into 43 bytes. The trailing 0xEE bytes have no counterpart in the new
// record, whose last four integers are expected to be 0.
QByteArray oldCategory(int32_t element, int32_t hook, int32_t item, int32_t topic, int32_t task, uint8_t autoApply,
                       uint8_t fi, double priority)
{
    TRecordWriter w;
    w.I32(element);
    w.I32(hook);
    w.I32(item);
    w.I32(topic);
    w.I32(task);
    w.I32(-1); // not used
    w.U8(autoApply);
    w.U8(fi);
    w.F64(priority);
    for (int i = 0; i < 9; ++i)
        w.U8(0xEE);
    return w.Data();
}

} // namespace

TEST_F(CollectionUpgradeTest, CategoryRegistryBecomesTheConceptRegistry)
{
    ASSERT_TRUE(CreateCollection());
    Db->ConceptRegistry->AddMemberWithUser(QStringLiteral("Root: test"), 1);
    Db->CloseDatabase();
    const QString registry = CollectionFolder() + QStringLiteral("/registry/");
    // The category registry of an older collection: the concept files under
    // the old name, its records and a folder of member lists.
    for (const char *ext : {"rtx", "lst", "mem", "ptr"}) {
        // Concept.dat is not among the renamed files, as the old records are written separately
        // below.
        ASSERT_TRUE(QFile::rename(registry + "Concept." + ext, registry + "category." + ext));
    }
    const QByteArray oldMem = FileBytes(registry + "category.mem");
    ASSERT_EQ(oldMem.size(), 30);
    WriteFile(registry + "category.dat", oldCategory(7, 3, 13, 11, 6, 2, 10, 5000)
                                             + oldCategory(9, 9, 0, 0, 0, 1, 0, 20000)
                                             + oldCategory(12, 12, 0, 0, 0, 0, 0, -300));
    // A leftover concept file must not block the conversion; its content is replaced.
    WriteFile(registry + "Concept.dat", "stale");
    ASSERT_TRUE(QDir().mkpath(registry + "category_users"));
    // Puts a file in the folder, so removing it takes more than deleting an empty directory.
    WriteFile(registry + "category_users/1.lst", "list");

    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    const QStringList left = QDir(registry).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &name : left)
        EXPECT_FALSE(name.startsWith("category", Qt::CaseInsensitive)) << name.toStdString();

    const QByteArray concepts = FileBytes(registry + "Concept.dat");
    // Each 43-byte category grows to 65 bytes: nine integers, five single bytes, a double and four
    // more integers.
    ASSERT_EQ(concepts.size(), 3 * 65);
    const struct {
        int32_t element, root, hook, item, conceptTemplate, topic, task, posit;
        uint8_t autoApply, fi;
        // Priorities are divided by 100 and kept within 0 to 100: 5000 gives 50, 20000 would give
        // 200 and becomes 100, and -300 becomes 0. The old topic, 11 in the first record, fills
        // both the concept template and the topic, and posit counts the records from 1.
        double priority;
    } expected[] = {
        {1, 7, 3, 13, 11, 11, 6, 1, 2, 10, 50}, // the first record's element is the root
        {9, 9, 9, 0, 0, 0, 0, 2, 1, 0, 100},
        {12, 12, 12, 0, 0, 0, 0, 3, 0, 0, 0},
    };
    for (int i = 0; i < 3; ++i) {
        TRecordReader in(concepts, i * 65);
        const auto &e = expected[i];
        EXPECT_EQ(in.I32(), e.element) << i;
        EXPECT_EQ(in.I32(), e.root) << i;
        EXPECT_EQ(in.I32(), e.hook) << i;
        EXPECT_EQ(in.I32(), e.item) << i;
        EXPECT_EQ(in.I32(), e.conceptTemplate) << i;
        EXPECT_EQ(in.I32(), e.topic) << i;
        EXPECT_EQ(in.I32(), e.task) << i;
        EXPECT_EQ(in.I32(), 0) << i;
        EXPECT_EQ(in.I32(), e.posit) << i;
        // The one old flag is written three times, followed by a zero byte.
        EXPECT_EQ(in.U8(), e.autoApply) << i;
        EXPECT_EQ(in.U8(), e.autoApply) << i;
        EXPECT_EQ(in.U8(), e.autoApply) << i;
        EXPECT_EQ(in.U8(), 0) << i;
        EXPECT_EQ(in.U8(), e.fi) << i;
        EXPECT_DOUBLE_EQ(in.F64(), e.priority) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(in.I32(), 0) << i;
    }
    // The member record: one user, format 0 and no user list; the rest as it was.
    const QByteArray mem = FileBytes(registry + "Concept.mem");
    ASSERT_EQ(mem.size(), 30);
    EXPECT_EQ(GetLE<int32_t>(mem.constData()), 1);
    EXPECT_EQ(mem[4], 0);
    EXPECT_EQ(GetLE<int32_t>(mem.constData() + 18), 0);
    // Of the 30 bytes, only the count at 0, the format at 4 and the list pointer at 18 to 21 are
    // set by the conversion; bytes 5 to 17 and 22 to 29 must be carried over.
    EXPECT_EQ(mem.mid(5, 13), oldMem.mid(5, 13));
    EXPECT_EQ(mem.mid(22), oldMem.mid(22));
    int root = 1;
    EXPECT_FALSE(Db->ConceptRegistry->GetName(root).isEmpty()) << "the members came along";

    // Converted once: opened again, the concept files stay.
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(FileBytes(registry + "Concept.dat"), concepts);
}

namespace {

// An image registry that cleans names carrying " (source=" and tells which
// positions it was asked about.
class TUpgradingImages : public TRegistry {
public:
    using TRegistry::TRegistry;
    QList<int> Asked;
    QString UpgradeImageName(int position, const QString &OldName) override
    {
        Asked << position;
        // Cuts the name where the source begins. For a name without one, indexOf gives -1 and
        // left(-1) returns the whole name.
        return OldName.left(OldName.indexOf(QStringLiteral(" (source=")));
    }
};

} // namespace

TEST_F(CollectionUpgradeTest, ImageNamesWithSourcesBecomeReferences)
{
    ASSERT_TRUE(CreateCollection());
    TRecordingLauncher launcher;
    TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
    // The database's own image registry is replaced by the recording one, which must be assigned
    // before the upgrade because that works through Db->ImageRegistry.
    delete Db->ImageRegistry;
    auto *images = new TUpgradingImages(rtImage, QStringLiteral("image"), Db.get());
    Db->ImageRegistry = images;
    const int cat = images->AddMemberWithUser(QStringLiteral("cat (source=http://example.org/cat.jpg)"), 1);
    images->AddMemberWithUser(QStringLiteral("dog"), 1);
    images->AddDeletedMember();
    const int horse = images->AddMemberWithUser(QStringLiteral("horse (source=x)"), 0);

    Db->UpgradeImageReferences();
    EXPECT_EQ(images->Asked, QList<int>({cat, horse})) << "deleted members and plain names are passed over";
    const QString report =
        AnsiToString(FileBytes(CollectionFolder() + QStringLiteral("/reports/Converting images.txt")));
    EXPECT_TRUE(report.contains(QStringLiteral("Upgrading image references:\r\n   ")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n   Old name=cat (source=http://example.org/cat.jpg)")))
        << report.toStdString();
    // Only EXPECT checks stand between the replacement and this line, so it is reached even when
    // one fails. An ASSERT added above would skip it and leave a dangling launcher.
    SetShellLauncher(oldLauncher);
}
