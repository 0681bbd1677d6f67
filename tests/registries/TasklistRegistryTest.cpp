// The tasklist registry of a collection: its first tasklist, the record file,
// the current tasklist that stays, and the tasklist's files that follow a new
// name.
#include "database/CollectionFixture.h"

#include "platform/ByteOrder.h"
#include "planning/PlanningServices.h"
#include "registries/TasklistRegistry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class TasklistRegistry : public CollectionFixture {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // collection.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    TTasklistRegistry &Tasklists() { return *Db->TasklistRegistryExt(); }
    QString DatFile() { return Db->GetRegistryPath() + QStringLiteral("/tasklist.dat"); }
    QString TasksFolder() { return Db->DatabasePath() + QStringLiteral("/tasks"); }
    int Add(const QString &name)
    {
        TTasklistRecord record;
        Tasklists().InitializeTasklist(record);
        return Tasklists().AddTasklist(record, name, false);
    }
    static void Touch(const QString &path)
    {
        // Opening a file for writing does not create its folder, so the parent path has to be made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // This assertion leaves only Touch when it fails; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    static bool Exists(const QString &path) { return QFileInfo(path).isFile(); }
};

TEST_F(TasklistRegistry, TheFirstTasklistGetsItsRecordWhenTheFileIsNextOpened)
{
    // A registry made anew in place of the collection's.
    delete std::exchange(Db->TasklistRegistry, nullptr);
    // The old registry is deleted before its files are, and the new one is built only after both
    // steps, so its constructor finds nothing on disk and has to supply the first tasklist itself.
    for (const char *ext : {".mem", ".rtx", ".lst", ".ptr"})
        QFile::remove(Db->GetRegistryPath() + QStringLiteral("/Tasklist") + QLatin1String(ext));
    QFile::remove(DatFile());
    // Starting from 0 shows that the constructor makes the first tasklist current, as the check
    // for 1 below expects.
    CurrentTasklistNo = 0;
    CurrentConceptNo = 1;
    Db->TasklistRegistry = new TTasklistRegistry(Db.get());

    ASSERT_EQ(Tasklists().RegistrySize[0], 1);
    EXPECT_EQ(CurrentTasklistNo, 1);
    EXPECT_TRUE(Exists(DatFile()));
    // Construction leaves the record file empty; the record is written only when the file is next
    // opened, which GetName brings about below.
    EXPECT_EQ(QFileInfo(DatFile()).size(), 0);

    // Any work on the registry's files opens the record file.
    int position = 1;
    EXPECT_EQ(Tasklists().GetName(position), QStringLiteral("Tasks"));
    EXPECT_FALSE(Tasklists().RecordFileOpened());
    // Read after GetName has closed the record file again, so the bytes on disk are complete.
    const QByteArray bytes = FileBytes(DatFile());
    ASSERT_EQ(bytes.size(), TasklistRecordSize);
    // Comparing raw bytes fixes the layout on disk. A change of field order, width or byte order
    // fails here even if the registry could still read back what it wrote.
    EXPECT_EQ(bytes.toHex(), QByteArray("01000000" "00000000" "0000000000005940" "000000000000f03f" "00000000" "00"));
    // The position is passed as a variable that the call may change, so it is set again before
    // each lookup.
    position = 1;
    EXPECT_EQ(Tasklists().GetTasklist(position), (TTasklistRecord{1, 100.0, 1.0, 0}));
}

TEST_F(TasklistRegistry, RecordsAreWrittenWithTheirPosition)
{
    TTasklistRecord record{1, 250.0, 2.5, 0};
    const int errands = Tasklists().AddTasklist(record, QStringLiteral("Errands"), false);
    ASSERT_GT(errands, 0);
    int position = errands;
    // The record went in with 0 as its last field and comes back with its own position there,
    // while the first tasklist's record above keeps 0.
    EXPECT_EQ(Tasklists().GetTasklist(position), (TTasklistRecord{1, 250.0, 2.5, errands}));
    record.DefaultValue = 10;
    Tasklists().WriteTasklist(errands, record);
    position = errands;
    EXPECT_EQ(Tasklists().GetTasklist(position).DefaultValue, 10.0);
    // Position 0 writes nothing.
    const QByteArray before = FileBytes(DatFile());
    Tasklists().WriteTasklist(0, record);
    EXPECT_EQ(FileBytes(DatFile()), before);
    // Records have a fixed size and follow each other from position 1 with no header, so the file
    // ends where the last record does: two records take 2 * TasklistRecordSize bytes.
    EXPECT_EQ(before.size(), errands * TasklistRecordSize);
}

TEST_F(TasklistRegistry, ADeletedTasklistReadsAsTheDefaultRecord)
{
    const int errands = Add(QStringLiteral("Errands"));
    ASSERT_TRUE(Tasklists().DeleteMember(errands, false));
    // Earlier steps may have shown messages, so the count is taken here to prove that the read
    // adds exactly one.
    const int shown = Messages.Shown();
    int position = errands;
    const TTasklistRecord read = Tasklists().GetTasklist(position);
    // The lookup resets the caller's position to 0, which tells a deleted tasklist apart from a
    // live one that happens to hold the default values.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(read.DefaultValue, 100.0);
    EXPECT_EQ(read.DefaultTime, 1.0);
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Tasklist #%1 has been deleted").arg(errands));
}

TEST_F(TasklistRegistry, TheCurrentTasklistCannotBeDeleted)
{
    const QString files = TasksFolder() + QStringLiteral("/Tasks");
    Touch(files + QStringLiteral(".dat"));
    EXPECT_FALSE(Tasklists().DeleteMember(CurrentTasklistNo, false));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot delete current tasklist"));
    EXPECT_FALSE(Tasklists().IsDeleted(CurrentTasklistNo));
    // The refusal has to come before any file is removed, otherwise the tasklist would stay in the
    // registry without its data.
    EXPECT_TRUE(Exists(files + QStringLiteral(".dat")));
}

TEST_F(TasklistRegistry, DeletingATasklistDeletesExactlyItsFiles)
{
    const int errands = Add(QStringLiteral("Errands"));
    // The last two names catch a match that is too loose: errands.dat one that ignores case,
    // Errands2.dat one that goes by prefix. They need a file system that tells case apart.
    for (const char *name : {"Errands.dat", "Errands.ptr", "Errands.txt", "errands.dat", "Errands2.dat"})
        Touch(TasksFolder() + u'/' + QLatin1String(name));
    EXPECT_TRUE(Tasklists().DeleteMember(errands, false));
    EXPECT_TRUE(Tasklists().IsDeleted(errands));
    for (const char *gone : {"Errands.dat", "Errands.ptr", "Errands.txt"})
        EXPECT_FALSE(Exists(TasksFolder() + u'/' + QLatin1String(gone))) << gone;
    for (const char *kept : {"errands.dat", "Errands2.dat"})
        EXPECT_TRUE(Exists(TasksFolder() + u'/' + QLatin1String(kept))) << kept;
    CheckInvariants();
}

TEST_F(TasklistRegistry, RenamingMovesTheTasklistsFilesButNotItsText)
{
    const int shopping = Add(QStringLiteral("shopping"));
    for (const char *ext : {".dat", ".ptr", ".txt"})
        Touch(TasksFolder() + QStringLiteral("/shopping") + QLatin1String(ext));
    EXPECT_GT(Tasklists().RenameMember(shopping, QStringLiteral("weekly SHOPPING"), false), 0);
    int position = shopping;
    // The name in sentence case.
    EXPECT_EQ(Tasklists().GetName(position), QStringLiteral("Weekly shopping"));
    // The files take the name as the registry stores it, "Weekly shopping", not as the caller
    // typed it.
    for (const char *ext : {".dat", ".ptr"}) {
        EXPECT_FALSE(Exists(TasksFolder() + QStringLiteral("/shopping") + QLatin1String(ext))) << ext;
        EXPECT_TRUE(Exists(TasksFolder() + QStringLiteral("/Weekly shopping") + QLatin1String(ext))) << ext;
    }
    // Renaming leaves the .txt file under the old name, although deleting a tasklist removes it
    // along with the others.
    EXPECT_TRUE(Exists(TasksFolder() + QStringLiteral("/shopping.txt")));
    EXPECT_FALSE(Exists(TasksFolder() + QStringLiteral("/Weekly shopping.txt")));
    // The current tasklist is open again.
    ASSERT_NE(Db->Tasklist, nullptr);
    EXPECT_EQ(Db->Tasklist->Path(), Db->TasklistPath(Db->CurrentTasklistName()));
    CheckInvariants();
}

TEST_F(TasklistRegistry, FilesOutsideTheTasksFolderNeverMove)
{
    // A member name that is no file name of the tasks folder.
    const int outside = Add(QStringLiteral("../outside"));
    ASSERT_GT(outside, 0);
    // Seen from the tasks folder, ../outside.dat is this file in the database folder, so joining
    // folder and member name unchecked would reach it.
    const QString stray = Db->DatabasePath() + QStringLiteral("/outside.dat");
    Touch(stray);
    Tasklists().RenameMember(outside, QStringLiteral("Inside"), false);
    EXPECT_TRUE(Exists(stray));
    EXPECT_FALSE(Exists(TasksFolder() + QStringLiteral("/Inside.dat")));
    // Nor are they deleted.
    const int back = Add(QStringLiteral("../outside"));
    // The rename to "Inside" released the old name, so a second tasklist can take it and the
    // deletion faces the same outside path.
    EXPECT_TRUE(Tasklists().DeleteMember(back, false));
    EXPECT_TRUE(Exists(stray));
}

} // namespace
