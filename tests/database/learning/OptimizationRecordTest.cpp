/*
 * Exercises the optimization record, 18876 bytes held in Db->OptimizationRecord and stored as
 * info/qv8opt.dat in the collection folder. Creating a collection and resetting its matrices both
 * write that file, so the tests put a folder or a plain file in its way, or swap the memory
 * services that supply the defaults, and then look at the messages, the bytes on disk and the
 * collection's header file. Messages accumulate in the fixture's list, so the counts within a test
 * build on its earlier steps.
 */
#include "database/CollectionFixture.h"

#include "memory/MemoryServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Default matrices of a recognisable pattern.
class TPatternMemory : public TMemoryModelServices {
public:
    // Giving fill a size also resizes the array, so the record comes out at full length whatever
    // length it had before.
    void CreateOptimizationRecord(QByteArray &record) override { record.fill('\x42', OptimizationRecordSize); }
};

TEST_F(CollectionFixture, OptimizationRecordSizeIsCheckedForTheCurrentVersion)
{
    ASSERT_TRUE(CreateCollection());
    const struct {
        int version;
        int64_t found;
        QString message;
    } cases[] = {
        {22, 18876, {}},
        {22, 100, "Wrong size of the optimization record\r\nExpected=18876\r\nFound=100"},
        {22, 20000, "Wrong size of the optimization record\r\nExpected=18876\r\nFound=20000"},
        {22, 0, "Wrong size of the optimization record\r\nExpected=18876\r\nFound=0"},
        {21, 100, {}},
        {18, 0, {}},
    };
    // The cases overwrite the version in the open collection's header, so the real one is kept
    // here and put back before the invariants are checked.
    const uint8_t version = Db->DataRecord.Version;
    for (const auto &c : cases) {
        Messages.Texts.clear();
        Db->DataRecord.Version = uint8_t(c.version);
        Db->CheckOptimizationRecordSize(c.found);
        // The whole list is compared, so a wrong size must give exactly one message. Under version
        // 22 even an empty record is reported, while versions 21 and 18 accept 100 and 0 bytes in
        // silence.
        EXPECT_EQ(Messages.Texts, c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.version << " " << c.found;
    }
    Db->DataRecord.Version = version;
    CheckInvariants();
}

// A collection is not made without its optimisation record: a write that
// fails fails the creation, and no header stays behind.
TEST_F(CollectionFixture, FailedWriteOfTheRecordFailsTheCreation)
{
    const QString record = CollectionFolder() + "/info/qv8opt.dat";
    ASSERT_TRUE(QDir().mkpath(record)); // a folder in its way
    EXPECT_FALSE(CreateCollection());
    EXPECT_TRUE(Messages.Showed("Cannot write Algorithm QV-15 optimization record\r\n" + record))
        << Messages.Texts.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(CollectionFile()));
    EXPECT_FALSE(Db->Opened());
    CheckInvariants();

    // With the way clear the collection is made at the next try.
    ASSERT_TRUE(QDir(record).removeRecursively());
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(QFileInfo(record).size(), 18876);
    CheckInvariants();
}

TEST_F(CollectionFixture, RecordFolderThatCannotBeMadeFailsTheCreation)
{
    ASSERT_TRUE(QDir().mkpath(CollectionFolder()));
    // A plain file takes the name of the info folder, so the folder cannot be made and the failure
    // comes before the record itself can be opened. The message differs from the one for a blocked
    // record file.
    QFile blocker(CollectionFolder() + "/info");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(CreateCollection());
    EXPECT_TRUE(Messages.Showed("Cannot write to optimization record\r\n" + CollectionFolder() + "/info/qv8opt.dat"))
        << Messages.Texts.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(CollectionFile()));
    CheckInvariants();
}

TEST_F(CollectionFixture, WritingTheRecordIntoAFolder)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/info/qv8opt.dat";
    // Without a size, fill keeps the array's length, so the record already has its 18876 bytes
    // although no collection was created in this test.
    Db->OptimizationRecord.fill('\x07');

    // Without create, a missing info folder is not made: warning, then failure.
    EXPECT_FALSE(Db->WriteOptimizationRecord(folder.path(), false));
    ASSERT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Messages.Texts[0], "Warning! Cannot find optimization file " + path);
    EXPECT_TRUE(Messages.Texts[1].startsWith("Cannot write Algorithm QV-15 optimization record\r\n" + path))
        << Messages.Texts[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    // With create the folders are made.
    EXPECT_TRUE(Db->WriteOptimizationRecord(folder.path(), true));
    EXPECT_EQ(FileBytes(path), QByteArray(18876, '\x07'));
    // Still the two messages of the first attempt: making the folders gives no warning.
    EXPECT_EQ(Messages.Shown(), 2);

    // Without create, an existing file is overwritten; a missing one in an
    // existing folder is made after the warning.
    Db->OptimizationRecord.fill('\x08');
    EXPECT_TRUE(Db->WriteOptimizationRecord(folder.path(), false));
    EXPECT_EQ(FileBytes(path), QByteArray(18876, '\x08'));
    EXPECT_EQ(Messages.Shown(), 2);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(Db->WriteOptimizationRecord(folder.path(), false));
    EXPECT_EQ(Messages.Last(), "Warning! Cannot find optimization file " + path);
    EXPECT_EQ(QFileInfo(path).size(), 18876);
}

TEST_F(CollectionFixture, ResettingTheMatricesWritesTheRecordAndTheHeader)
{
    ASSERT_TRUE(CreateCollection());
    TPatternMemory memory;
    TMemoryServices *old = SetMemoryServices(&memory);
    // A marker value: it can reach byte 23 of the collection file only if the reset writes the
    // header as well as the record.
    Db->DataRecord.DefaultFI = 17;
    Db->ResetOptimizationMatrices();
    // The earlier services go back before the checks, because the pattern object is local and must
    // not stay installed after the test returns.
    SetMemoryServices(old);
    EXPECT_EQ(Db->OptimizationRecord, QByteArray(18876, '\x42'));
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/qv8opt.dat"), QByteArray(18876, '\x42'));
    EXPECT_EQ(FileBytes(CollectionFile()).at(23), 17) << "the header was not written";
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

} // namespace
