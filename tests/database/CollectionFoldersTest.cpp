// The collection's folders and files, its paths and sizes, the checks that
// its files and its secondary storage are in place, and the element files made
// when missing.
#include "database/CollectionFixture.h"

#include "core/files/Folders.h"
#include "memory/MemoryFiles.h"
#include "platform/ByteOrder.h"
#include "platform/IniFile.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Every file and folder below root, relative to it, in name order; folders end
// with "/".
QStringList tree(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path.mid(root.size() + 1) + (QFileInfo(path).isDir() ? "/" : "");
    }
    entries.sort();
    return entries;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const QStringList RegistryNames = {"Comment", "Concept", "Font",   "Image",    "Lexicon",  "Link",
                                   "Ole",     "Program", "Reference", "Script", "Sound",    "Style",
                                   "Tasklist", "Template", "Text",  "Video"};

class CollectionFolders : public CollectionFixture {
protected:
    // Closes the collection, sets a key of its collection.ini and reopens it.
    bool ReopenWithSetting(const QString &section, const QString &key, const QString &value)
    {
        Db->CloseDatabase();
        {
            TIniFile ini(CollectionFolder() + "/collection.ini");
            ini.WriteString(section, key, value);
        }
        return Open(CollectionFile());
    }
    // An element record with a status, a last repetition and an interval.
    static QByteArray Record(TElementStatus status, int16_t lastRepetition, uint16_t interval)
    {
        QByteArray record(ItemInfoRecordSize, '\0');
        record[1] = char(status);
        PutLE<uint16_t>(record.data() + 16, interval);
        PutLE<int16_t>(record.data() + 18, lastRepetition);
        return record;
    }
    void WriteRecords(const QList<QByteArray> &records) { WriteElementRecords(records); }
    QList<int32_t> RepetitionsFile() const
    {
        const QByteArray bytes = readFile(CollectionFolder() + "/info/repetitions.dat");
        QList<int32_t> days;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            days << GetLE<int32_t>(bytes.constData() + i);
        return days;
    }
};

} // namespace

// ---- The layout of a new collection ----

TEST_F(CollectionFolders, NewCollectionLayout)
{
    ASSERT_TRUE(CreateCollection());
    // The folder of the day subsets of the repetition history, the memory
    // model's folder and the empty retention records are made with the
    // collection; while it is open the collection holds the marker of an
    // open collection.
    QStringList expected = {"test/", "test.kno", "test/History/", "test/alg17/", "test/info/",
                            "test/info/BackRet.dat", "test/info/ElementInfo.dat", "test/info/Ret.dat",
                            "test/info/compon.dat", "test/info/contents.dat", "test/info/emptyslots.dat",
                            "test/info/open.mark", "test/info/priority.sub", "test/info/qv8opt.dat",
                            "test/info/workload.dat", "test/registry/"};
    for (const QString &name : RegistryNames)
        for (const char *ext : {".lst", ".mem", ".ptr", ".rtx"})
            expected << "test/registry/" + name + ext;
    // The records of the first concept and tasklist; the tasklist's empty
    // files.
    expected << "test/registry/concept.dat" << "test/registry/tasklist.dat" << "test/tasks/"
             << "test/tasks/Tasks.dat" << "test/tasks/Tasks.ptr";
    // The text registries' RTF stores start empty.
    expected << "test/registry/Text.rtf" << "test/registry/Comment.rtf";
    // The daily use statistics of day 1: the series that store a value even
    // when it is 0, the element total, the lowest missed priorities (100
    // with nothing overdue) and the use-time series rebuilt from the activity
    // timeline.
    const QStringList statistics = {"test/stats/",           "test/stats/Metric QV16.dat", "test/stats/Metric QV17.dat",
                                    "test/stats/R QV16.dat", "test/stats/R QV17.dat",      "test/stats/Recall.dat",
                                    "test/stats/burden.dat", "test/stats/fi.dat",          "test/stats/itemburden.dat",
                                    "test/stats/retention.dat", "test/stats/topicburden.dat", "test/stats/total.dat",
                                    "test/stats/itemprioritymissed.dat", "test/stats/topicprioritymissed.dat",
                                    "test/stats/time.dat"};
    expected << statistics;
    // The folders that the collection's settings name by default: reports
    // (texts, pages and XML files too) and subsets.
    const QStringList named = {"test/reports/", "test/subsets/"};
    expected << named;
    expected.sort();
    EXPECT_EQ(tree(CollectionsFolder()), expected);
    // The component store holds the records of the sixteen built-in
    // templates after its marker.
    const QByteArray store = readFile(CollectionFolder() + "/info/compon.dat");
    EXPECT_TRUE(store.startsWith(QByteArray::fromHex("31d40000")));
    EXPECT_GT(store.size(), 16 * 50);
    // The free list is never saved empty: it holds a first reserved slot.
    EXPECT_EQ(readFile(CollectionFolder() + "/info/emptyslots.dat").toHex(), "01000000");
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();

    // Closing writes the memory model and the settings and lets go of the
    // registries that hold nothing: the text registry, which holds the root's
    // title, the template registry and the registries of the default concept
    // and tasklist stay.
    Db->CloseDatabase();
    expected = QStringList{"test/", "test.kno", "test/History/", "test/alg17/", "test/collection.ini", "test/info/",
                           "test/info/BackRet.dat", "test/info/ElementInfo.dat", "test/info/Ret.dat",
                           "test/info/compon.dat", "test/info/contents.dat", "test/info/emptyslots.dat",
                           "test/info/priority.sub", "test/info/qv8opt.dat", "test/info/workload.dat", "test/registry/", "test/registry/Text.lst",
                           "test/registry/Text.mem", "test/registry/Text.ptr", "test/registry/Text.rtf", "test/registry/Text.rtx"};
    for (const char *name : {"Concept", "Tasklist", "Template"})
        for (const char *ext : {".lst", ".mem", ".ptr", ".rtx"})
            expected << QStringLiteral("test/registry/") + QLatin1String(name) + QLatin1String(ext);
    // An empty task queue leaves no file.
    expected << "test/registry/concept.dat" << "test/registry/tasklist.dat" << "test/tasks/" << "test/tasks/Tasks.dat";
    expected << statistics << named;
    for (const QString &name : MemoryFileNames())
        expected << "test/alg17/" + name;
    expected.sort();
    EXPECT_EQ(tree(CollectionsFolder()), expected);
    EXPECT_EQ(readFile(CollectionFolder() + "/registry/Text.ptr").toHex(), "01000000");
    CheckInvariants();
}

TEST_F(CollectionFolders, MissingElementFilesAreMadeAtOpen)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    for (const char *file : {"contents.dat", "workload.dat", "compon.dat"})
        ASSERT_TRUE(QFile::remove(CollectionFolder() + "/info/" + file));
    // Without compon.dat the collection's files are missing, unless the folders
    // are not checked.
    EXPECT_FALSE(Open(CollectionFile()));
    EXPECT_TRUE(Messages.Showed("Collection files missing!\r\nFolder=" + CollectionFolder() + "/\r\n"));
    ASSERT_TRUE(Open(CollectionFile(), false));
    EXPECT_EQ(readFile(CollectionFolder() + "/info/contents.dat"), QByteArray(37, '\0'));
    EXPECT_EQ(readFile(CollectionFolder() + "/info/compon.dat").toHex(), "31d40000");
    EXPECT_TRUE(QFileInfo(CollectionFolder() + "/info/workload.dat").isFile());
    CheckInvariants();
}

// ---- Paths ----

TEST_F(CollectionFolders, PathsOfTheOpenCollection)
{
    ASSERT_TRUE(CreateCollection());
    const QString folder = CollectionFolder();
    EXPECT_EQ(Db->DatabasePath(), folder);
    EXPECT_EQ(Db->ElementsPath(), folder);
    EXPECT_EQ(Db->GetInfoPath(), folder + "/info");
    EXPECT_EQ(Db->GetRegistryPath(), folder + "/registry");
    EXPECT_EQ(Db->GetPriorityPath(), folder + "/info/priority.sub");

    // The reports and temp folders, the program's plans folder and the
    // collection's subsets folder are made when asked for.
    EXPECT_EQ(Db->GetReportPath(), folder + "/reports");
    EXPECT_EQ(Db->GetTempPath(), folder + "/temp");
    EXPECT_EQ(Db->GetTempFileName("merge"), folder + "/temp/merge.tmp");
    EXPECT_EQ(Db->GetPlansPath(), Doubles.ProgramDir() + "/plans");
    EXPECT_EQ(Db->GetSubsetPath(), folder + "/subsets");
    for (const QString &made : {folder + "/reports", folder + "/temp", Doubles.ProgramDir() + "/plans",
                                folder + "/subsets"})
        EXPECT_TRUE(QFileInfo(made).isDir()) << made.toStdString();

    // A remembered subset folder serves while it is reachable.
    const QString remembered = CollectionsFolder() + "/my subsets";
    ASSERT_TRUE(QDir().mkpath(remembered));
    Db->SubsetPath = remembered + "/";
    EXPECT_EQ(Db->GetSubsetPath(), remembered);
    Db->SubsetPath = CollectionsFolder() + "/gone/subsets/";
    EXPECT_EQ(Db->GetSubsetPath(), folder + "/subsets");
    EXPECT_FALSE(QFileInfo::exists(CollectionsFolder() + "/gone"));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

TEST_F(CollectionFolders, PathsWithoutAFileSpaceAreReported)
{
    EXPECT_EQ(Db->DatabasePath(), "");
    EXPECT_EQ(Messages.Last(), "Filespace not initialized at TDatabase.DatabasePath");
    EXPECT_EQ(Db->ElementsPath(), "");
    EXPECT_EQ(Messages.Last(), "Filespace not initialized at TDatabase.ElementsPath");
    EXPECT_EQ(Db->GetInfoPath(), "/info");
    CheckInvariants();
}

// ---- Sizes ----

TEST_F(CollectionFolders, SizesOfTheCollectionAndItsTemporaryFolders)
{
    ASSERT_TRUE(CreateCollection());
    const int64_t before = Db->CollectionSize();
    int64_t files = QFileInfo(CollectionFile()).size();
    for (const QString &file : tree(CollectionFolder()))
        files += QFileInfo(CollectionFolder() + "/" + file).isFile() ? QFileInfo(CollectionFolder() + "/" + file).size()
                                                                     : 0;
    EXPECT_EQ(before, files);
    writeFile(CollectionFolder() + "/stats/x.dat", QByteArray(1000, 'x'));
    EXPECT_EQ(Db->CollectionSize(), before + 1000);

    EXPECT_EQ(Db->GetTempDirSize(), 0);
    writeFile(CollectionFolder() + "/temp/a.tmp", QByteArray(10, 'a'));
    writeFile(CollectionFolder() + "/html/b/c.htm", QByteArray(20, 'b'));
    writeFile(CollectionFolder() + "/reports/r.txt", QByteArray(30, 'r'));
    writeFile(CollectionFolder() + "/subsets/s.sub", QByteArray(40, 's'));
    writeFile(Doubles.ProgramDir() + "/plans/reports/p.txt", QByteArray(50, 'p'));
    writeFile(Doubles.ProgramDir() + "/plans/other.txt", QByteArray(60, 'o'));
    EXPECT_EQ(Db->GetTempDirSize(), 150);
    CheckInvariants();
}

// The temporary folders may hold more than 4 GB: the size is not cut to 32
// bits.
TEST_F(CollectionFolders, TempDirSizeKeepsAll64Bits)
{
    ASSERT_TRUE(CreateCollection());
    const QString big = Db->GetTempPath() + "/big.tmp";
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const int64_t size = (int64_t(1) << 32) + 7; // sparse: takes no room
    if (!f.resize(size))
        GTEST_SKIP() << "the file system cannot hold a sparse file of 4 GB";
    f.close();
    EXPECT_EQ(Db->GetTempDirSize(), size);
    ASSERT_TRUE(QFile::remove(big));
    CheckInvariants();
}

TEST_F(CollectionFolders, SecondaryStorageSizeOfTheRegistries)
{
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(Db->GetSecondaryStorageSize(), 0);
    // A registry that cannot tell makes the whole size unknown.
    TRegistry *video = std::exchange(Db->VideoRegistry, nullptr);
    EXPECT_EQ(Db->GetSecondaryStorageSize(), -1);
    Db->VideoRegistry = video;
    CheckInvariants();
}

// ---- Storage checks ----

TEST_F(CollectionFolders, AllCollectionFilesInPlace)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    const QString header = CollectionFile();
    EXPECT_TRUE(Db->AllCollectionFilesInPlace(header));
    EXPECT_TRUE(Db->AllCollectionFilesInPlace(CollectionsFolder() + "/TEST.KNO")) << "names in any case";

    const QString ptr = CollectionFolder() + "/registry/Text.ptr";
    const QByteArray kept = readFile(ptr);
    writeFile(ptr, QByteArray());
    EXPECT_FALSE(Db->AllCollectionFilesInPlace(header));
    // The open refuses it with the files-missing message.
    EXPECT_FALSE(Open(header));
    EXPECT_EQ(Messages.Last(), "Collection files missing!\r\nFolder=" + CollectionFolder()
                                   + "/\r\nTry to restore files that you have moved or deleted\r\n\r\n"
                                     "Click Search to Google for help");
    EXPECT_FALSE(Db->Opened());
    ASSERT_TRUE(QFile::remove(ptr));
    EXPECT_FALSE(Db->AllCollectionFilesInPlace(header));
    writeFile(ptr, kept);

    writeFile(CollectionFolder() + "/info/compon.dat", QByteArray());
    EXPECT_FALSE(Db->AllCollectionFilesInPlace(header));
    writeFile(CollectionFolder() + "/info/compon.dat", QByteArray::fromHex("31d40000"));
    EXPECT_TRUE(Db->AllCollectionFilesInPlace(header));

    ASSERT_TRUE(QDir().rename(CollectionFolder(), CollectionFolder() + "-moved"));
    EXPECT_FALSE(Db->AllCollectionFilesInPlace(header));
    ASSERT_TRUE(QDir().rename(CollectionFolder() + "-moved", CollectionFolder()));
    ASSERT_TRUE(Open(header));
    CheckInvariants();
}

TEST_F(CollectionFolders, SecondaryStorage)
{
    ASSERT_TRUE(CreateCollection());
    // The collection's own folder serves without an elements folder.
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/elements"));
    EXPECT_TRUE(Db->SecondaryStorageOK());

    // Another location needs its elements folder; opening without it warns
    // and goes on.
    const QString secondary = CollectionsFolder() + "/storage";
    ASSERT_TRUE(QDir().mkpath(secondary));
    ASSERT_TRUE(ReopenWithSetting("Storage", "Secondary", secondary + "/"));
    EXPECT_EQ(Db->ElementsPath(), secondary);
    EXPECT_FALSE(Db->SecondaryStorageOK());
    EXPECT_TRUE(Messages.Showed("Wrong setting of secondary storage may result in loss of data!\r\nPath: "
                                + secondary));
    const int shown = Messages.Shown();
    ASSERT_TRUE(QDir().mkpath(secondary + "/elements"));
    EXPECT_TRUE(Db->SecondaryStorageOK());
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), shown);
    CheckInvariants();
}

TEST_F(CollectionFolders, MustBeReadOnly)
{
    ASSERT_TRUE(CreateCollection());
    EXPECT_FALSE(Db->MustBeReadOnly());
    ASSERT_TRUE(QFile::setPermissions(CollectionFile(), QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_TRUE(Db->MustBeReadOnly());
    ASSERT_TRUE(QFile::setPermissions(CollectionFile(), QFile::ReadOwner | QFile::WriteOwner));
    CheckInvariants();
}

// ---- Locating and creating a collection ----

TEST_F(CollectionFolders, LocateLikeliestPath)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    struct Case {
        QString given;
        bool found;
        QString result;
    };
    ASSERT_TRUE(QDir().mkpath(Doubles.ProgramDir() + "/systems"));
    writeFile(Doubles.ProgramDir() + "/systems/ABC.kno", QByteArray(1, 'x'));
    const QString folder = CollectionsFolder();
    const QList<Case> cases = {
        {folder + "/test.kno", true, folder + "/test.kno"},
        {folder + "/test.KNO", true, folder + "/test.kno"},
        {folder + "/Test.Kno", true, folder + "/test.kno"},
        {folder + "/test", true, folder + "/test.kno"},
        {"ABC", true, Doubles.ProgramDir() + "/systems/ABC.kno"},
        {folder + "/none.kno", false, folder + "/none.kno"},
        {"none", false, Doubles.ProgramDir() + "/systems/none.kno"},
        {folder + "/", false, folder + "/noname.kno"},
    };
    for (const Case &c : cases) {
        QString name = c.given;
        EXPECT_EQ(Db->LocateLikeliestPath(name), c.found) << c.given.toStdString();
        EXPECT_EQ(name, c.result) << c.given.toStdString();
    }
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(CollectionFolders, CreateAbsent)
{
    ASSERT_TRUE(CreateCollection());
    bool created = true;
    QString other = CollectionsFolder() + "/other.kno";
    EXPECT_FALSE(Db->CreateAbsent(other, false, created));
    EXPECT_FALSE(created);
    EXPECT_EQ(Messages.Last(), "Database not closed in CreateAbsent");
    Db->CloseDatabase();

    // The existing collection is found.
    QString path = CollectionsFolder() + "/test";
    EXPECT_TRUE(Db->CreateAbsent(path, true, created));
    EXPECT_FALSE(created);
    EXPECT_EQ(path, CollectionFile());

    // A missing one is made after the question, or not.
    Messages.Answer("No");
    EXPECT_FALSE(Db->CreateAbsent(other, true, created));
    EXPECT_EQ(Messages.Last(), "Collection " + other + " does not exist\r\nDo you want to create it?");
    EXPECT_FALSE(QFileInfo::exists(other));
    Messages.Answer("Yes");
    EXPECT_TRUE(Db->CreateAbsent(other, true, created));
    EXPECT_TRUE(created);
    EXPECT_EQ(QFileInfo(other).size(), DataRecordSize);
    CheckInvariants();
}

// ---- Backups ----

TEST_F(CollectionFolders, BackupCopies)
{
    ASSERT_TRUE(CreateCollection());
    SetNowForTesting(QDateTime(QDate(2021, 3, 1), QTime(10, 5, 9)));
    const QString backup = Db->BackupFileName();
    EXPECT_EQ(backup, "(((Backup of test created on 2021-03-01 10-05-09)))");
    EXPECT_FALSE(Db->BackupDisallowed(CollectionFile(), "Open"));
    EXPECT_EQ(Messages.Shown(), 0);

    const QString copy = CollectionsFolder() + "/" + backup + ".kno";
    Messages.Answer("No");
    EXPECT_TRUE(Db->BackupDisallowed(copy, "Open"));
    EXPECT_EQ(Messages.Last(), "This is a backup collection!\r\nAre you sure you want to proceed?\r\nOperation: "
                               "Open\r\nCollection: "
                                   + copy + "\r\nBackup of: test");
    Messages.Answer("Yes");
    EXPECT_FALSE(Db->BackupDisallowed(copy, "Open"));
    CheckInvariants();
}

// ---- The repetition schedule ----

TEST_F(CollectionFolders, RepetitionScheduleIsRebuiltWhenMissing)
{
    ASSERT_TRUE(CreateCollection());
    QList<QByteArray> records;
    for (int element = 1; element <= 250; ++element)
        records << (element % 50 == 0 ? Record(esMemorized, int16_t(element), uint16_t(3))
                                      : Record(esPending, 7, 9));
    records[2] = Record(esDismissed, 10, 10);
    WriteRecords(records);
    Db->DataRecord.MemorizedCount = 5;
    Db->DataRecord.ItemBurden = TReal48::FromDouble(0.5);
    Db->DataRecord.Total = 250;
    Db->CloseDatabase();
    ASSERT_FALSE(QFileInfo::exists(CollectionFolder() + "/info/repetitions.dat"));

    ASSERT_TRUE(Open(CollectionFile()));
    QList<int32_t> expected(250, 0);
    for (int element = 50; element <= 250; element += 50)
        expected[element - 1] = element + 3;
    EXPECT_EQ(RepetitionsFile(), expected);
    EXPECT_EQ(Db->RepDates->GetItem(100), 103);
    CheckInvariants();
}

// A stopped rebuild keeps nothing, so the next open builds the schedule again.
TEST_F(CollectionFolders, StoppedRepetitionScheduleIsBuiltAgainNextTime)
{
    ASSERT_TRUE(CreateCollection());
    QList<QByteArray> records;
    for (int element = 1; element <= 250; ++element)
        records << Record(esMemorized, 1, uint16_t(element));
    WriteRecords(records);
    Db->DataRecord.MemorizedCount = 250;
    Db->DataRecord.ItemBurden = TReal48::FromDouble(10);
    Db->DataRecord.Total = 250;
    Db->CloseDatabase();

    QWidget target;
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->RepDates->Size, 0);
    Db->CloseDatabase();
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/info/repetitions.dat"));

    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(RepetitionsFile().size(), 250);
    EXPECT_EQ(RepetitionsFile().value(249), 251);
    CheckInvariants();
}
