// The framing of the component store: records written and read back, in place
// or appended, and the reports of wrong offsets.
#include "database/elements/ComponentStore.h"

#include "database/CollectionFixture.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The record bytes: marker, length, payload.
QByteArray frame(const QByteArray &payload)
{
    QByteArray record(4, '\0');
    PutLE<uint16_t>(record.data(), 54321);
    PutLE<uint16_t>(record.data() + 2, uint16_t(payload.size()));
    return record + payload;
}

class ComponentStore : public CollectionFixture {
protected:
    QString File() const { return CollectionsFolder() + "/compon.dat"; }
    // Saves payload for element as SaveBufferAs does; the offset it returns.
    int32_t Save(const QByteArray &payload, int32_t at, uint16_t &maxSize, int element = 5,
                 const QString &file = QString())
    {
        TComponentBuffer buffer(ComponentBufferCapacity, element);
        buffer.WriteToBuffer(payload);
        return buffer.SaveBufferAs(file.isEmpty() ? File() : file, at, maxSize);
    }
    // The payload at offset at; at as the load leaves it.
    QByteArray Load(int32_t &at, const QString &file = QString(), uint16_t capacity = ComponentBufferCapacity)
    {
        TComponentBuffer buffer(capacity, 5);
        const uint16_t length = buffer.LoadBufferFromFile(file.isEmpty() ? File() : file, at);
        return buffer.ReadFromBuffer(length);
    }
};

} // namespace

TEST_F(ComponentStore, RecordsAreAppendedAndReadBack)
{
    uint16_t slot1 = 0, slot2 = 0;
    EXPECT_EQ(Save("first payload", -1, slot1), 0);
    EXPECT_EQ(slot1, 13);
    EXPECT_EQ(readFile(File()), frame("first payload"));
    EXPECT_EQ(Save(QByteArray(300, 'x'), -1, slot2), 17);
    EXPECT_EQ(slot2, 300);
    EXPECT_EQ(readFile(File()), frame("first payload") + frame(QByteArray(300, 'x')));

    int32_t at = 0;
    EXPECT_EQ(Load(at), "first payload");
    EXPECT_EQ(at, 0);
    at = 17;
    EXPECT_EQ(Load(at), QByteArray(300, 'x'));
    EXPECT_EQ(at, 17);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ComponentStore, ShorterRecordsStayInTheirSlot)
{
    uint16_t slot = 0, other = 0;
    ASSERT_EQ(Save("0123456789", -1, slot), 0);
    ASSERT_EQ(Save("next", -1, other), 14);
    // The same length and a shorter one go back into place; the slot keeps
    // its size, so a longer record up to it fits again later.
    EXPECT_EQ(Save("abcdefghij", 0, slot), 0);
    EXPECT_EQ(Save("abc", 0, slot), 0);
    EXPECT_EQ(slot, 10);
    int32_t at = 0;
    EXPECT_EQ(Load(at), "abc");
    EXPECT_EQ(Save("ABCDEFGHI", 0, slot), 0);
    EXPECT_EQ(slot, 10);
    EXPECT_EQ(readFile(File()), frame("ABCDEFGHI") + "j" + frame("next"));
    at = 14;
    EXPECT_EQ(Load(at), "next");
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ComponentStore, EmptyRecordIsValid)
{
    uint16_t slot = 99;
    EXPECT_EQ(Save(QByteArray(), -1, slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(readFile(File()).toHex(), "31d40000");
    int32_t at = 0;
    TComponentBuffer buffer(16, 1);
    EXPECT_EQ(buffer.LoadBufferFromFile(File(), at), 0);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ComponentStore, WritingWhereNoRecordStartsAppends)
{
    uint16_t slot = 0;
    ASSERT_EQ(Save("0123456789", -1, slot), 0);
    slot = 10;
    EXPECT_EQ(Save("new", 2, slot, 42), 14);
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(Messages.Last(), "Writing at illegal location to " + File() + "\r\n   Element=42");

    slot = 10;
    EXPECT_EQ(Save("far", 1000, slot), 21);
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(Messages.Last(), "Trying to write beyond the end of the component file!\r\nFile size: 21 bytes\r\n"
                               "Writing at: 1000 bytes");
    EXPECT_EQ(readFile(File()), frame("0123456789") + frame("new") + frame("far"));
}

// An offset equal to the file size is no record: the save fails and writes
// nothing.
TEST_F(ComponentStore, WritingAtTheEndFails)
{
    uint16_t slot = 0;
    ASSERT_EQ(Save("abc", -1, slot), 0);
    slot = 3;
    EXPECT_EQ(Save("def", 7, slot, 9), 7);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot save the component buffer to " + File() + "\r\n   Element=9"))
        << Messages.Last().toStdString();
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(readFile(File()), frame("abc"));
}

TEST_F(ComponentStore, LoadingAtWrongOffsets)
{
    ASSERT_TRUE(CreateCollection());
    uint16_t slot = 0;
    ASSERT_EQ(Save("0123456789", -1, slot), 0);

    int32_t at = -1;
    EXPECT_EQ(Load(at), "");
    EXPECT_EQ(at, -1);
    EXPECT_EQ(Messages.Shown(), 0);

    // No marker: the element's record is lost; the message names the element.
    at = 3;
    EXPECT_EQ(Load(at), "");
    EXPECT_EQ(at, -1);
    EXPECT_TRUE(Messages.Last().startsWith("Wrong component buffer marker\r\n   File=" + File()
                                           + "\r\n   Position=3\r\n   Element #5"))
        << Messages.Last().toStdString();

    // Past the end: the offset cannot be right.
    at = 100;
    EXPECT_EQ(Load(at), "");
    EXPECT_EQ(at, -1);
    EXPECT_EQ(Messages.Last(), "Cannot load the component buffer\r\n   File=" + File()
                                   + "\r\n   Position=100 set to zero\r\n   Element=5");

    // A missing file.
    at = 0;
    EXPECT_EQ(Load(at, CollectionsFolder() + "/missing.dat"), "");
    EXPECT_EQ(at, -1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot load the component buffer"));
    CheckInvariants();
}

// A record cut short by the end of the file: its length came, its payload not.
TEST_F(ComponentStore, RecordCutShort)
{
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(frame("0123456789").left(8));
    f.close();
    // The length read is the result; the offset is given up.
    int32_t at = 0;
    TComponentBuffer buffer(ComponentBufferCapacity, 5);
    EXPECT_EQ(buffer.LoadBufferFromFile(File(), at), 10);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(Messages.Last(), "Cannot load the component buffer\r\n   File=" + File()
                                   + "\r\n   Position=0 set to zero\r\n   Element=5");
}

TEST_F(ComponentStore, RecordLongerThanTheBufferIsNotRead)
{
    uint16_t slot = 0;
    ASSERT_EQ(Save(QByteArray(100, 'z'), -1, slot), 0);
    int32_t at = 0;
    TComponentBuffer small(50, 8);
    EXPECT_EQ(small.LoadBufferFromFile(File(), at), 0);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(Messages.Last(), "Component record longer than its buffer\r\n   File=" + File()
                                   + "\r\n   Position=0\r\n   Length=100\r\n   Buffer=50\r\n   Element=8");
    EXPECT_EQ(readFile(File()), frame(QByteArray(100, 'z')));
}

TEST_F(ComponentStore, BufferWritesAndReads)
{
    TComponentBuffer buffer(8, 3);
    const int32_t element = 0x01020304;
    buffer.WriteToBuffer(&element, 4);
    EXPECT_EQ(buffer.Size(), 4);
    buffer.WriteToBuffer("abcdef", 6);
    EXPECT_EQ(Messages.Last(), "Error writing to component buffer: 6 bytes");
    EXPECT_EQ(buffer.Size(), 4);
    buffer.WriteToBuffer("abcd", 4);
    EXPECT_EQ(buffer.Size(), 8);
    EXPECT_EQ(QByteArray(buffer.Buffer(), 8).mid(4), "abcd");

    buffer.SetSize(4);
    EXPECT_EQ(buffer.ReadFromBuffer(4), "abcd");
    EXPECT_EQ(buffer.Size(), 8);
    // Reading past the block gives zeros, never foreign memory.
    EXPECT_EQ(buffer.ReadFromBuffer(2), QByteArray(2, '\0'));
    EXPECT_EQ(buffer.BufferSize(), 8);
    EXPECT_EQ(buffer.BufferParent(), 3);
}

// The open collection's own store: a new one holds the empty record at 0 and
// the records of the built-in templates; an empty file name saves into it.
TEST_F(ComponentStore, TheOpenCollectionsStore)
{
    ASSERT_TRUE(CreateCollection());
    const QString store = CollectionFolder() + "/info/compon.dat";
    EXPECT_EQ(ComponentFileName(), store);
    TComponentBuffer buffer(ComponentBufferCapacity, 1);
    int32_t at = 0;
    EXPECT_EQ(buffer.LoadBuffer(at), 0);
    EXPECT_EQ(at, 0);

    const QByteArray before = readFile(store);
    const int32_t end = int32_t(before.size());
    uint16_t slot = 0;
    EXPECT_EQ(Save("element 2", -1, slot, 2, store), end);
    TComponentBuffer loaded(ComponentBufferCapacity, 2);
    at = end;
    EXPECT_EQ(loaded.LoadBuffer(at), 9);
    EXPECT_EQ(loaded.ReadFromBuffer(9), "element 2");
    TComponentBuffer again(ComponentBufferCapacity, 2);
    again.WriteToBuffer(QByteArray("ELEMENT 2"));
    EXPECT_EQ(again.SaveBufferAs(QString(), end, slot), end);
    EXPECT_TRUE(before.startsWith(QByteArray::fromHex("31d40000")));
    EXPECT_EQ(readFile(store), before + frame("ELEMENT 2"));
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// While passes hold the open collection's store, each record still reaches
// the file at once, as it would without the hold; the file stays open until
// the last hold ends, so that nobody can take it for himself meanwhile.
TEST_F(ComponentStore, AHeldStoreWritesEachRecordAtOnceAndClosesWithTheLastHold)
{
    ASSERT_TRUE(CreateCollection());
    const QString store = CollectionFolder() + "/info/compon.dat";
    const QByteArray before = readFile(store);
    const auto exclusiveOpenWorks = [&] {
        try {
            TFileStream f(store, fmOpenReadWrite | fmShareExclusive);
            return true;
        } catch (const EFOpenError &) {
            return false;
        }
    };
    HoldComponentFile();
    HoldComponentFile();
    uint16_t slot = 0;
    QByteArray expected = before;
    for (const QByteArray payload : {QByteArray("first"), QByteArray("second record")}) {
        TComponentBuffer buffer(ComponentBufferCapacity, 2);
        buffer.WriteToBuffer(payload);
        slot = 0;
        EXPECT_EQ(buffer.SaveBufferAs(QString(), -1, slot), expected.size());
        EXPECT_TRUE(buffer.Saved());
        expected += frame(payload);
        EXPECT_EQ(readFile(store), expected);
    }
    // Rewritten in place and read back while held.
    TComponentBuffer again(ComponentBufferCapacity, 2);
    again.WriteToBuffer(QByteArray("FIRST"));
    EXPECT_EQ(again.SaveBufferAs(QString(), int32_t(before.size()), slot), before.size());
    expected.replace(before.size(), frame("FIRST").size(), frame("FIRST"));
    int32_t at = int32_t(before.size());
    TComponentBuffer loaded(ComponentBufferCapacity, 2);
    EXPECT_EQ(loaded.LoadBuffer(at), 5);
    EXPECT_EQ(loaded.ReadFromBuffer(5), "FIRST");
    EXPECT_FALSE(exclusiveOpenWorks());
    ReleaseComponentFile();
    EXPECT_FALSE(exclusiveOpenWorks());
    ReleaseComponentFile();
    EXPECT_TRUE(exclusiveOpenWorks());
    // A release without a hold changes nothing.
    ReleaseComponentFile();
    EXPECT_EQ(readFile(store), expected);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// While a pass holds the appends too, element records appended wait in
// memory at the offsets they will have; a flush, the last release of the
// appends or of the file, a read or a rewrite of a waiting record and a save
// of another record (a template's) write them first, so that the file ends
// byte for byte as saving each at once leaves it.
TEST_F(ComponentStore, HeldAppendsWaitInMemoryUntilSomethingNeedsThem)
{
    ASSERT_TRUE(CreateCollection());
    const QString store = CollectionFolder() + "/info/compon.dat";
    QByteArray expected = readFile(store);
    const QByteArray before = expected;
    const auto save = [&](const QByteArray &payload, int element, int32_t at = -1) {
        TComponentBuffer buffer(ComponentBufferCapacity, element);
        buffer.WriteToBuffer(payload);
        uint16_t slot = uint16_t(payload.size());
        const int32_t offset = buffer.SaveBufferAs(QString(), at, slot);
        EXPECT_TRUE(buffer.Saved());
        return offset;
    };
    const auto append = [&](const QByteArray &payload, int element) {
        EXPECT_EQ(save(payload, element), expected.size());
        expected += frame(payload);
    };
    HoldComponentFile();
    HoldComponentAppends();
    append("element 2", 2);
    append("element 3", 3);
    EXPECT_EQ(readFile(store), before);
    FlushComponentFile();
    EXPECT_EQ(readFile(store), expected);

    // A read of a waiting record.
    append("element 4", 4);
    EXPECT_EQ(readFile(store), expected.left(expected.size() - frame("element 4").size()));
    int32_t at = int32_t(expected.size() - frame("element 4").size());
    TComponentBuffer loaded(ComponentBufferCapacity, 4);
    EXPECT_EQ(loaded.LoadBuffer(at), 9);
    EXPECT_EQ(loaded.ReadFromBuffer(9), "element 4");
    EXPECT_EQ(readFile(store), expected);

    // A rewrite of a waiting record.
    const int32_t five = int32_t(expected.size());
    append("element 5", 5);
    EXPECT_EQ(save("ELEMENT 5", 5, five), five);
    expected.replace(five, frame("ELEMENT 5").size(), frame("ELEMENT 5"));
    EXPECT_EQ(readFile(store), expected);

    // A template's record goes after the waiting ones.
    append("element 6", 6);
    append("a template", 0);
    EXPECT_EQ(readFile(store), expected);

    // The file's size counts the waiting records.
    append("element 7", 7);
    EXPECT_EQ(Db->ComponentFileSize(), expected.size());
    EXPECT_EQ(readFile(store), expected);

    // The last release of the appends writes them; then records go to the
    // file at once again.
    append("element 8", 8);
    ReleaseComponentAppends();
    EXPECT_EQ(readFile(store), expected);
    append("element 9", 9);
    EXPECT_EQ(readFile(store), expected);
    // So does the last release of the file.
    HoldComponentAppends();
    append("element 10", 10);
    ReleaseComponentFile();
    EXPECT_EQ(readFile(store), expected);
    append("element 11", 11);
    EXPECT_EQ(readFile(store), expected);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// A megabyte of waiting records is written without being asked for.
TEST_F(ComponentStore, AMegabyteOfHeldAppendsIsWritten)
{
    ASSERT_TRUE(CreateCollection());
    const QString store = CollectionFolder() + "/info/compon.dat";
    const qint64 before = QFileInfo(store).size();
    HoldComponentFile();
    HoldComponentAppends();
    const QByteArray payload(1000, 'p');
    int saved = 0;
    while (QFileInfo(store).size() == before && saved < 2000) {
        TComponentBuffer buffer(ComponentBufferCapacity, 2);
        buffer.WriteToBuffer(payload);
        uint16_t slot = 0;
        buffer.SaveBufferAs(QString(), -1, slot);
        ++saved;
    }
    // Records of 1004 bytes: the 1045th reaches the megabyte.
    EXPECT_EQ(saved, 1045);
    EXPECT_EQ(QFileInfo(store).size(), before + 1045 * 1004);
    ReleaseComponentFile();
    EXPECT_EQ(Messages.Shown(), 0);
}

// While it is on, no file of the process grows past limit bytes: writes
// beyond stop there and then fail, as on a full disk.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit) : FSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &FBefore);
        rlimit lowered = FBefore;
        lowered.rlim_cur = limit;
        FOn = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FBefore);
        std::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;
    bool On() const { return FOn; }

private:
    rlimit FBefore{};
    void (*FSignal)(int);
    bool FOn = false;
};

// Held appends that cannot be written (a full disk) are dropped: the element
// records that pointed to them point to no components, so that none points
// past the end of the file, nor at the records appended after the failure in
// their place; what was stored before stays, and so does everything stored
// after. The collection reopens with every pointer on its own element's
// record.
TEST_F(ComponentStore, HeldAppendsThatCannotBeWrittenLeaveNoElementPointingAtThem)
{
    ASSERT_TRUE(CreateCollection());
    const QString store = CollectionFolder() + "/info/compon.dat";
    const auto addItem = [&](int k) {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        Db->Pending->Add(e, Unique);
        TImportData data;
        data.T = QStringLiteral("Item %1").arg(k);
        data.Q = QStringLiteral("Question %1").arg(k);
        data.A[0] = QStringLiteral("Answer %1").arg(k);
        data.AnswerNo = 1;
        Db->ImportElementData(e, data, false);
        return e;
    };
    const auto record = [&](int e) {
        TItemInfo info;
        Db->GetItemInfo(e, info);
        return info;
    };
    // The stored record that element e points to, or empty.
    const auto storedFor = [&](int e) {
        int32_t at = record(e).ComponentPtr;
        TComponentBuffer buffer(ComponentBufferCapacity, e);
        const uint16_t length = buffer.LoadBuffer(at);
        return at < 0 ? QByteArray() : buffer.ReadFromBuffer(length);
    };
    // Earlier records fill the store past the size of the other files, so
    // that only the store meets the limit.
    {
        TComponentBuffer filler(ComponentBufferCapacity, 0);
        filler.WriteToBuffer(QByteArray(30000, 'f'));
        uint16_t slot = 0;
        filler.SaveBufferAs(QString(), -1, slot);
        ASSERT_TRUE(filler.Saved());
    }
    std::vector<int> before, lost, after;
    QMap<int, QByteArray> stored;
    for (int k = 0; k < 3; ++k) {
        before.push_back(addItem(k));
        stored[before.back()] = storedFor(before.back());
        ASSERT_FALSE(stored[before.back()].isEmpty());
    }
    const int shown = Messages.Shown();
    {
        TBulkPassScope pass(*Db);
        for (int k = 3; k < 8; ++k)
            lost.push_back(addItem(k));
        // The records wait in memory; the file takes a few bytes more, then
        // fails.
        const qint64 onDisk = QFileInfo(store).size();
        {
            TFileSizeLimit limit(rlim_t(onDisk + 10));
            ASSERT_TRUE(limit.On());
            EXPECT_THROW(FlushComponentFile(), EWriteError);
        }
        EXPECT_EQ(QFileInfo(store).size(), onDisk + 10);
        for (const int e : lost) {
            EXPECT_EQ(record(e).ComponentPtr, -1) << e;
            EXPECT_EQ(record(e).MaxComponentSize, 0) << e;
        }
        // The pass goes on: the records after the failure are stored.
        for (int k = 8; k < 12; ++k)
            after.push_back(addItem(k));
    }
    EXPECT_EQ(Messages.Shown(), shown);
    for (const int e : after) {
        stored[e] = storedFor(e);
        EXPECT_FALSE(stored[e].isEmpty()) << e;
    }
    Db->CloseDatabase();

    ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    const qint64 size = QFileInfo(store).size();
    for (int e = 2; e <= Db->ItemInfoSize(); ++e) {
        SCOPED_TRACE(e);
        const TItemInfo info = record(e);
        if (info.ComponentPtr < 0)
            continue;
        ASSERT_LT(info.ComponentPtr, size);
        // The record there is the element's own.
        const QByteArray payload = storedFor(e);
        ASSERT_GE(payload.size(), 4);
        EXPECT_EQ(GetLE<int32_t>(payload.constData()), e);
    }
    for (const int e : lost)
        EXPECT_EQ(record(e).ComponentPtr, -1) << e;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        EXPECT_EQ(storedFor(it.key()), it.value()) << it.key();
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    CheckInvariants();
}
