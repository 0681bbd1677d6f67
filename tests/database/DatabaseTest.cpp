/*
 * Exercises creating, opening, closing, upgrading and locking a collection on real files, while
 * message boxes, the main window and some services are replaced by recording doubles. Most refusal
 * tests start from a closed collection, damage its header or folders on disk, queue the answers to
 * the questions that will come, and then open it. They check the texts shown, the number of halts,
 * and that the lock was let go. Services pointing at local objects are put back within the test,
 * since those objects die with it. Many tests end by reopening the collection, which shows that a
 * refusal left nothing behind.
 */
#include "database/CollectionFixture.h"

#include "contents/ContentsServices.h"
#include "core/files/Files.h"
#include "core/ProcessValues.h"
#include "memory/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "sleep/SleepServices.h"
#include "statistics/StatisticsServices.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected bytes fails in both cases.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The memory model and the timelines as the opening and closing call them:
// each call runs Observe with its name, so a test can look at the collection
// at that moment.
class TObservedMemory : public TMemoryModelServices {
public:
    // Must be set before the object is installed as a service: calling an empty std::function
    // throws.
    std::function<void(const QString &)> Observe;
    // The working copy is held and released as usual (it outlives the test).
    void AllocateOptimizationRecord(QByteArray &record) override
    {
        // Observe runs before the real allocation, so a test sees the collection as it was when
        // the call came in.
        Observe(QStringLiteral("AllocateOptimizationRecord"));
        TMemoryModelServices::AllocateOptimizationRecord(record);
    }
    // This call and the other one-line overrides only report; the real work of the memory model is
    // not done while the object is installed.
    void ReadMemoryData() override { Observe(QStringLiteral("ReadMemoryData")); }
    void WriteMemoryData() override { Observe(QStringLiteral("WriteMemoryData")); }
    void FreeNeuralQueue() override { Observe(QStringLiteral("FreeNeuralQueue")); }
    void FreeOptimizationRecord() override
    {
        // Reported before the record is freed, so an observer can still look at it.
        Observe(QStringLiteral("FreeOptimizationRecord"));
        TMemoryModelServices::FreeOptimizationRecord();
    }
    void VerifyRetentionFiles() override { Observe(QStringLiteral("VerifyRetentionFiles")); }
};

// The timelines' half of the observation. Nothing is loaded or saved, and an Observe that throws
// makes the call fail in the middle of an opening.
class TObservedSleep : public TSleepUnitServices {
public:
    std::function<void(const QString &)> Observe;
    void LoadTimelines() override { Observe(QStringLiteral("LoadTimelines")); }
    void SaveTimelines() override { Observe(QStringLiteral("SaveTimelines")); }
};

// Starts each test with a collection that was created properly and closed again, so its header can
// be patched and its folders damaged before the open under test.
class OpenSequence : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // Closing releases the lock and writes the header, so the bytes patched afterwards are the
        // ones the next open reads.
        Db->CloseDatabase();
        // Messages from the creation do not count as new ones.
        FShownBefore = Messages.Shown();
    }
    // The header file of the test collection with one byte changed.
    void SetVersion(uint8_t version) { PatchHeader(12, QByteArray(1, char(version))); }
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    void TruncateHeader(qsizetype size) { ASSERT_TRUE(QFile::resize(CollectionFile(), size)); }
    // The messages shown since the set-up.
    QStringList NewMessages() const { return Messages.Texts.mid(FShownBefore); }

    // Opens path and expects the open refused: the collection closed and not
    // locked, the message (part of a box text; none when empty) shown, and the
    // program halted that many times.
    void ExpectRefused(const QString &path, const QString &message, int halts, bool checkFolders = true)
    {
        EXPECT_FALSE(Open(path, checkFolders));
        EXPECT_FALSE(Db->Opened());
        EXPECT_EQ(Db->hINF, -1);
        // The lock is tested on the test collection even when path names another file, so a
        // refusal elsewhere must not leave this one locked either.
        EXPECT_FALSE(FileIsLocked(CollectionFile())) << "the refused collection stays locked";
        // An empty message demands that no box at all has appeared since the set-up. A given one
        // needs to be part of some box, and further boxes are allowed.
        if (message.isEmpty())
            EXPECT_EQ(NewMessages(), QStringList());
        else
            EXPECT_TRUE(Messages.Showed(message)) << "missing: " << message.toStdString() << "\nshown: "
                                                 << NewMessages().join("\n---\n").toStdString();
        // The count runs over the whole test, not over one call: a test that is halted twice
        // passes 1 and then 2.
        EXPECT_EQ(Main.Halts, halts);
        CheckInvariants();
    }

    TUrlRecorder Urls;

private:
    int FShownBefore = 0;
};

// ---- Creating, opening and closing ----

TEST_F(CollectionFixture, NewCollectionHasItsFilesAndReopens)
{
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(Db->DatabaseName, "test");
    EXPECT_EQ(Db->DatabasePath(), CollectionFolder());
    EXPECT_EQ(Db->KNOFileName(), CollectionFile());
    const QString info = CollectionFolder() + "/info/";
    // The marker, then the records of the built-in templates.
    EXPECT_TRUE(readFile(info + "compon.dat").startsWith(QByteArray::fromHex("31d40000")));
    EXPECT_EQ(readFile(info + "contents.dat"), QByteArray(37, '\0'));
    EXPECT_TRUE(QFileInfo::exists(info + "workload.dat"));
    EXPECT_TRUE(QFileInfo::exists(info + "ElementInfo.dat"));
    // The same size that the opening expects of this file; a shorter one brings up a message, as a
    // later test shows.
    EXPECT_EQ(QFileInfo(info + "qv8opt.dat").size(), 18876);
    EXPECT_EQ(Main.Themes, QStringList{QString()});
    EXPECT_EQ(Main.BackgroundInitializations, 1);
    EXPECT_TRUE(FileIsLocked(CollectionFile()));
    CheckInvariants();

    // The settings file is checked after the close, and the reopening must then find a complete
    // collection: the message count, which runs from the start of the test, has to stay at 0.
    Db->CloseDatabase();
    EXPECT_TRUE(QFileInfo::exists(CollectionFolder() + "/collection.ini"));
    CheckInvariants();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

// The core reaches the one collection object through Services(); an import's
// collection object does not take its place.
TEST_F(CollectionFixture, CoreSeesTheProcessWideCollection)
{
    // The object exists before any collection is open. Its context can already be asked, and
    // answers with closed and an empty report path.
    EXPECT_EQ(Database(), Db.get());
    const TCollectionContext &core = Services().Collection();
    EXPECT_FALSE(core.Opened());
    EXPECT_TRUE(core.GetReportPath().isEmpty());
    ASSERT_TRUE(CreateCollection());
    {
        // The inner block ends the life of the second object, so the checks after it also cover
        // what its destruction might have changed.
        TDatabase import(false);
        EXPECT_EQ(Database(), Db.get());
        EXPECT_EQ(&Services().Collection(), &core);
    }
    EXPECT_TRUE(core.Opened());
    EXPECT_TRUE(core.FilespaceExists());
    EXPECT_EQ(core.DatabasePath(), CollectionFolder());
    EXPECT_EQ(core.GetReportPath(), CollectionFolder() + "/reports");
    EXPECT_TRUE(QFileInfo(CollectionFolder() + "/reports").isDir());
    // Element numbers are written with a thousands separator.
    EXPECT_EQ(core.ElementDescription(1234), "Element #1,234");
    Db->CloseDatabase();
    EXPECT_FALSE(core.Opened());
    // Without the collection object there is no process-wide database, and the services fall back
    // to the collection of the test doubles.
    Db.reset();
    EXPECT_EQ(Database(), nullptr);
    EXPECT_EQ(&Services().Collection(), &Doubles.Collection);
}

TEST_F(CollectionFixture, CaptionsNameTheCollection)
{
    struct : TStatisticsWindowServices {
        QStringList Captions;
        void SetCaption(const QString &caption) override { Captions << caption; }
    } statistics;
    struct : TRecordingElementWindow {
        QStringList Captions;
        void SetCaptionText(const QString &caption) override { Captions << caption; }
    } element;
    // Each setter returns the service it replaces. Both are put back right after the creation, so
    // the recorders hold the captions of that step alone and are not used after this function
    // ends.
    TStatisticsServices *oldStatistics = SetStatisticsServices(&statistics);
    TElementWindowServices *oldElement = Services().SetElementWindow(&element);
    ASSERT_TRUE(CreateCollection());
    SetStatisticsServices(oldStatistics);
    Services().SetElementWindow(oldElement);

    // The caption is the name, the program and the folder of the header file, with a closing
    // slash.
    const QString caption = "test (Quorvalen 18: " + CollectionsFolder() + "/)";
    EXPECT_EQ(Db->ApplicationCaption(false), caption);
    EXPECT_EQ(Db->ApplicationCaption(true), caption + " (Hidden)");
    EXPECT_EQ(Db->ApplicationCaptionExt("x", "/a/", false), "x (Quorvalen 18: /a/)");
    EXPECT_EQ(ApplicationTitle(), caption);
    // A list of one entry also shows that the caption was set once and not repeatedly.
    EXPECT_EQ(element.Captions, QStringList{caption});
    EXPECT_EQ(statistics.Captions, QStringList{"Statistics [test]"});
    CheckInvariants();
}

TEST_F(CollectionFixture, LooselyNamedCollectionsAreFound)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    const QString upper = CollectionsFolder() + "/test.KNO";
    // On a file system that tells upper from lower case, the header now differs from the usual
    // name in its extension.
    ASSERT_TRUE(QFile::rename(CollectionFile(), upper));
    // The same file is asked for by its exact name, without an extension, and with the case of
    // name and extension changed.
    for (const QString &name : {upper, CollectionsFolder() + "/test", CollectionsFolder() + "/TEST.kno"}) {
        // OpenDatabase writes the path it found back into its argument, so it gets a copy; all
        // three spellings must come back as the real name.
        QString path = name;
        ASSERT_TRUE(Db->OpenDatabase(path, true)) << name.toStdString();
        EXPECT_EQ(path, upper);
        EXPECT_EQ(Db->DatabasePath(), CollectionFolder());
        Db->CloseDatabase();
    }
    // A bare name is looked for in the program's systems folder.
    ASSERT_TRUE(QDir().mkpath(Doubles.ProgramDir() + "/systems"));
    // A collection is its header file together with the folder of the same name, so both have to
    // move.
    ASSERT_TRUE(QFile::rename(upper, Doubles.ProgramDir() + "/systems/test.kno"));
    ASSERT_TRUE(QDir().rename(CollectionFolder(), Doubles.ProgramDir() + "/systems/test"));
    QString bare = "test";
    ASSERT_TRUE(Db->OpenDatabase(bare, true));
    EXPECT_EQ(bare, Doubles.ProgramDir() + "/systems/test.kno");
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(CollectionFixture, AnEmptyNameCreatesTheIntroductoryCollectionDuringStartUp)
{
    // The flag marks the start-up. The opening clears it, as the check below shows, so it holds
    // for one opening.
    Db->DuringEntry = true;
    QString name;
    ASSERT_TRUE(Db->OpenDatabase(name, true));
    EXPECT_EQ(name, Doubles.ProgramDir() + "/systems/ABC of Quorvalen 18.kno");
    EXPECT_FALSE(Db->DuringEntry);
    CheckInvariants();
}

TEST_F(CollectionFixture, OpeningCallsTheMemoryModelAndTheTimelinesInOrder)
{
    QStringList events;
    TObservedMemory memory;
    TObservedSleep sleep;
    // One handler serves both services, which puts their calls into one list in the order they
    // arrive. The state of the collection is added to the two calls where it matters.
    memory.Observe = sleep.Observe = [&](const QString &call) {
        QString state = call;
        if (call == "LoadTimelines")
            state += QString(" settings=%1 queues=%2").arg(Db->INIFile != nullptr).arg(Db->HistoryQueue != nullptr);
        if (call == "VerifyRetentionFiles")
            state += QString(" opened=%1").arg(Db->Opened());
        events << state;
    };
    TMemoryServices *oldMemory = SetMemoryServices(&memory);
    TSleepServices *oldSleep = SetSleepServices(&sleep);
    ASSERT_TRUE(CreateCollection());
    // The real services return before the fixture closes the collection, so closing calls are not
    // recorded and the local objects are no longer in use.
    SetMemoryServices(oldMemory);
    SetSleepServices(oldSleep);
    // Settings and history queues exist before the timelines are loaded, and the collection counts
    // as opened before the retention files are verified. The two exception tests further down rely
    // on this order.
    EXPECT_EQ(events, QStringList({"ReadMemoryData", "LoadTimelines settings=1 queues=1", "AllocateOptimizationRecord",
                                   "VerifyRetentionFiles opened=1"}));
    CheckInvariants();
}

// Closing writes the memory model first, then the header with the
// optimisation record, then collection.ini, and lets go of the lock last.
TEST_F(CollectionFixture, ClosingWritesItsFilesInOrder)
{
    ASSERT_TRUE(CreateCollection());
    // Three changes held in memory, each bound for a different file: header byte 23, the first
    // byte of the optimisation record, and a key in collection.ini. When each reaches the disk
    // tells the order of the writing.
    Db->DataRecord.DefaultFI = 15;
    Db->OptimizationRecord[0] = 7;
    Db->INIFile->WriteString("Test", "Key", "1");
    const QString header = CollectionFile();
    const QString settings = CollectionFolder() + "/collection.ini";
    const QString optimization = CollectionFolder() + "/info/qv8opt.dat";

    QStringList events;
    TObservedMemory memory;
    TObservedSleep sleep;
    memory.Observe = sleep.Observe = [&](const QString &call) {
        // The values come from the files at the moment of the call. Header byte 23 goes from 10 to
        // 15. The record's first byte is the low byte of 2484, 0xB4, which reads as -76 in a
        // signed char, and later becomes 7.
        events << QString("%1 header=%2 record=%3 settings=%4 files=%5 lock=%6")
                      .arg(call)
                      .arg(int(readFile(header).at(23)))
                      .arg(int(readFile(optimization).at(0)))
                      .arg(readFile(settings).contains("Key=1"))
                      .arg(Db->Filespace != nullptr && Db->INIFile != nullptr && Db->HistoryQueue != nullptr)
                      .arg(FileIsLocked(header));
    };
    // Installed only now, so that the calls made by the creation are not in the list.
    TMemoryServices *oldMemory = SetMemoryServices(&memory);
    TSleepServices *oldSleep = SetSleepServices(&sleep);
    Db->CloseDatabase();
    SetMemoryServices(oldMemory);
    SetSleepServices(oldSleep);

    // The record on disk starts as the default one: its first interval
    // 2.484 days is stored as 2484 (0x09B4).
    EXPECT_EQ(events, QStringList({
                          "WriteMemoryData header=10 record=-76 settings=0 files=1 lock=1",
                          "FreeNeuralQueue header=15 record=7 settings=1 files=1 lock=1",
                          "FreeOptimizationRecord header=15 record=7 settings=1 files=1 lock=1",
                          "SaveTimelines header=15 record=7 settings=1 files=1 lock=1",
                      }));
    // The lock was still held at the last recorded call and must be gone once the close has
    // returned.
    EXPECT_FALSE(Db->Opened());
    EXPECT_EQ(Db->Filespace, nullptr);
    EXPECT_EQ(Db->INIFile, nullptr);
    EXPECT_EQ(Db->HistoryQueue, nullptr);
    EXPECT_FALSE(FileIsLocked(header));
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(CollectionFixture, ClosingWhenNothingIsOpenDoesNothing)
{
    Db->CloseDatabase();
    EXPECT_EQ(Messages.Shown(), 0);
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    // The bytes after the first close are the reference: a second close must not write the header
    // again.
    const QByteArray header = HeaderBytes();
    Db->CloseDatabase();
    EXPECT_EQ(HeaderBytes(), header);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// ---- Refusals of the opening ----

TEST_F(OpenSequence, BackupCopyThatTheUserDoesNotConfirm)
{
    // No such file exists. The question about the backup name is expected first, and the answer
    // ends the open there.
    const QString backup = CollectionsFolder() + "/(((Backup of test created on 2021-03-01 10-00-00))).kno";
    Messages.Answer("No");
    ExpectRefused(backup, "This is a backup collection!\r\nAre you sure you want to proceed?\r\nOperation: Open\r\n"
                          "Collection: " + backup,
                  0);
    // One box only: the question about creating a missing collection was not reached.
    EXPECT_EQ(NewMessages().size(), 1);
}

// A file system without free space (the process file system has none).
TEST_F(OpenSequence, NotEnoughDiskSpace)
{
    if (!QFileInfo(QStringLiteral("/proc/self")).exists())
        GTEST_SKIP() << "no process file system";
    // The collection does not exist either, yet the message about disk space is the one expected,
    // because space is checked before the user is offered a new collection.
    const QString full = QStringLiteral("/proc/quorvalen/test.kno");
    ExpectRefused(full,
                  "This collection cannot be opened:\r\nCollection: " + full
                      + "\r\nYou need at least 1.5 MB of rewritable disk space",
                  0);
    EXPECT_TRUE(Messages.Showed("Space needed: 1.5 MB"));
}

TEST_F(OpenSequence, MissingCollectionThatTheUserDoesNotCreate)
{
    const QString other = CollectionsFolder() + "/other.kno";
    // The answer must be in place before the open that asks for it.
    Messages.Answer("No");
    ExpectRefused(other, "Collection " + other + " does not exist\r\nDo you want to create it?", 0);
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(OpenSequence, SynchronizationConflictCopies)
{
    ASSERT_TRUE(QDir().mkpath(CollectionFolder() + "/stats"));
    QFile copy(CollectionFolder() + "/stats/Recall (Jan's conflicted copy 2021-02-28).dat");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    // Two boxes appear: the warning is acknowledged with Ok, and the question after it is answered
    // with No.
    Messages.Answer("Ok").Answer("No");
    ExpectRefused(CollectionFile(),
                  "This collection might have been affected by synchronization conflicts!\r\nPlease back up and run "
                  "File : Repair collection!\r\nCollection="
                      + CollectionFile(),
                  0);
    EXPECT_TRUE(Messages.Showed("Do you want to open before backing up?\r\nThis can compound file synchronization "
                                "errors!\r\nAre you sure?"));
    // The user may go on anyway.
    Messages.Answer("Ok").Answer("Yes");
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

TEST_F(OpenSequence, CollectionFolderThatCannotBeWritten)
{
    // Mode bits do not hold back root, so the refusal can only be seen by an ordinary user. A true
    // answer from the helper leaves nothing to do here.
    if (RanAsUnprivilegedUser())
        return;
    const QByteArray registry = QFile::encodeName(CollectionFolder() + "/registry");
    ASSERT_TRUE(QDir().mkpath(CollectionFolder() + "/registry"));
    // Mode 0555 still lets the folder be listed and entered, so it does not count as missing; what
    // fails is the attempt to write into it.
    ASSERT_EQ(::chmod(registry.constData(), 0555), 0);
    ExpectRefused(CollectionFile(),
                  "You do not have administrative permissions to write to this collection:\r\n" + CollectionFile()
                      + "\r\n\r\nYou can use Run as Administrator (right click on Quorvalen icon)\r\n",
                  0);
    // Once the permissions are fixed the collection opens: the refusal let go of it.
    ASSERT_EQ(::chmod(registry.constData(), 0755), 0);
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

// Whoever runs the program: a registry "folder" that is a file cannot take the
// probe.
TEST_F(OpenSequence, RegistryFolderThatIsAFile)
{
    const QString registry = CollectionFolder() + "/registry";
    ASSERT_TRUE(QDir().rename(registry, registry + "-aside"));
    QFile blocker(registry);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Without its registry folder the collection's files are missing; the
    // write test is reached when the folders are not checked.
    ExpectRefused(CollectionFile(), "Collection files missing!", 0);
    ExpectRefused(CollectionFile(), "You do not have administrative permissions to write to this collection:", 0,
                  false);
    // The blocking file has to go first, because the folder cannot be renamed to a name that is
    // taken.
    ASSERT_TRUE(QFile::remove(registry));
    ASSERT_TRUE(QDir().rename(registry + "-aside", registry));
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

TEST_F(CollectionFixture, NameOfACopyOfACopyNeedsConfirmation)
{
    Db->DuringEntry = true;
    // Two copy marks in the name bring up the question. Answering No must end the open before any
    // file is made.
    QString name = CollectionsFolder() + "/test (copy) (copy).kno";
    Messages.Answer("No");
    EXPECT_FALSE(Db->OpenDatabase(name, true));
    EXPECT_TRUE(Messages.Showed("Are you sure you want to use a multiple copy backup name?"));
    EXPECT_FALSE(QFileInfo::exists(name));
    CheckInvariants();
}

TEST_F(OpenSequence, CollectionFilesMissing)
{
    ASSERT_TRUE(QFile::remove(CollectionFolder() + "/info/compon.dat"));
    ExpectRefused(CollectionFile(),
                  "Collection files missing!\r\nFolder=" + CollectionFolder()
                      + "/\r\nTry to restore files that you have moved or deleted",
                  0);
    // Without the check of the folders the collection opens and gets the file back.
    ASSERT_TRUE(Open(CollectionFile(), false));
    // The file comes back with its four-byte marker alone, while that of a newly created
    // collection goes on with the records of the built-in templates.
    EXPECT_EQ(readFile(CollectionFolder() + "/info/compon.dat").toHex(), "31d40000");
    CheckInvariants();
}

TEST_F(OpenSequence, HeaderOfTheWrongSize)
{
    // One byte short is enough for a refusal when the version byte is current. The version 20
    // tests below use a header of 790 bytes, which the upgrade accepts.
    TruncateHeader(949);
    ExpectRefused(CollectionFile(), "Wrong size of the DataRecord in the *.kno file\r\nExpected=950\r\nFound=949", 0);
}

TEST_F(OpenSequence, Version17IsRefusedAndTheProgramGoesOn)
{
    SetVersion(17);
    ExpectRefused(CollectionFile(),
                  "Quorvalen 18 can only upgrade Quorvalen 16/17 collections\r\nUpgrades from Quorvalen 15 are not "
                  "supported",
                  0);
    // This refusal neither halts the program nor cleans the pick list, in contrast to the version
    // that is too new.
    EXPECT_EQ(Main.PickListCleanings, 0);
}

TEST_F(OpenSequence, Version23NeedsANewerProgram)
{
    SetVersion(23);
    ExpectRefused(CollectionFile(),
                  "To open this collection you need a newer version of Quorvalen!\r\nCollection: " + CollectionFolder()
                      + "\r\nCurrent version: Quorvalen 18 (Build 18.05, Oct 29, 2020)",
                  1);
    EXPECT_EQ(Main.PickListCleanings, 1);
    // An ASSERT, since the next line reads the first entry.
    ASSERT_EQ(Urls.Urls.size(), 1);
    EXPECT_EQ(Urls.Urls[0].scheme(), "https");
}

TEST_F(OpenSequence, UpgradeRefused)
{
    SetVersion(20);
    // The header is cut to the length that goes with this version, so the format question comes up
    // and not the one about a wrong size.
    TruncateHeader(790);
    Messages.Answer("No");
    ExpectRefused(CollectionFile(),
                  "Old collection format detected!\r\nCollection: " + CollectionFolder()
                      + "\r\nCurrent Quorvalen: Build=18.05 released Oct 29, 2020\r\nUpgrading from Quorvalen 18 "
                        "development build (element record) to Quorvalen 18\r\nThe upgrade operation is "
                        "irreversible!\r\nDo you want to continue?",
                  1);
    EXPECT_EQ(Main.PickListCleanings, 1);
    // Answering No to the first question must end the upgrade before the choice of a backup is
    // offered.
    EXPECT_TRUE(ChoiceMessages.isEmpty());
}

TEST_F(OpenSequence, UpgradeQuitOrChoiceClosed)
{
    SetVersion(20);
    for (const QString &choice : {QStringLiteral("Q"), QString()}) {
        UpgradeChoice = choice;
        Messages.Answer("Yes");
        // Quitting and closing the choice without an answer both halt the program; the halts add
        // up to 1 and then 2.
        ExpectRefused(CollectionFile(), "Old collection format detected!", choice == "Q" ? 1 : 2);
    }
    // The choice came up twice, so the first refusal did not write the new version into the
    // header.
    EXPECT_EQ(ChoiceMessages, QStringList(2, "For safety of your data you should make a backup copy:"));
    EXPECT_TRUE(Main.Copies.isEmpty());
}

TEST_F(OpenSequence, UpgradeBackupCopyFails)
{
    SetVersion(21);
    UpgradeChoice = "B";
    Messages.Answer("Yes");
    // The copy is attempted once and reports failure. The upgrade must then stop, since the user
    // asked for a backup before the irreversible step.
    Main.OnCopy = [] { return false; };
    ExpectRefused(CollectionFile(), "Old collection format detected!", 1);
    ASSERT_EQ(Main.Copies.size(), 1);
}

// Choice B closes the header for the copy; when it cannot be opened again the
// open stops with the collection closed, never going on without the lock.
TEST_F(OpenSequence, UpgradeBackupCannotReopenTheHeader)
{
    SetVersion(19);
    UpgradeChoice = "B";
    Messages.Answer("Yes");
    std::unique_ptr<TFileStream> other;
    // Runs while the header is closed for the copy and takes it exclusively, as another program
    // could in that gap. The copy itself reports success.
    Main.OnCopy = [&] {
        other = std::make_unique<TFileStream>(CollectionFile(), fmOpenReadWrite | fmShareExclusive);
        return true;
    };
    // ExpectRefused does not fit here: it demands an unlocked file, and the other stream still
    // holds it.
    EXPECT_FALSE(Open(CollectionFile()));
    EXPECT_FALSE(Db->Opened());
    EXPECT_EQ(Db->hINF, -1);
    EXPECT_TRUE(Messages.Showed("Access denied!\r\nThis collection has already been locked for use: \r\n"
                                + CollectionFile()));
    EXPECT_EQ(Main.Halts, 0);
    // Once the other stream lets go, an unlocked file shows that the refused open kept no lock of
    // its own.
    other.reset();
    EXPECT_FALSE(FileIsLocked(CollectionFile()));
    CheckInvariants();
}

TEST_F(OpenSequence, ReadOnlyHeaderEndsTheProgram)
{
    ASSERT_EQ(::chmod(QFile::encodeName(CollectionFile()).constData(), 0444), 0);
    // A header that can only be read halts the program, while one locked by somebody else is
    // refused without a halt.
    ExpectRefused(CollectionFile(), "Cannot use collection in read only mode", 1);
    ASSERT_EQ(::chmod(QFile::encodeName(CollectionFile()).constData(), 0644), 0);
}

TEST_F(OpenSequence, ClockBeforeTheFirstDayOfALearnedCollection)
{
    // Offset 4 holds the 32-bit count of memorized elements. One such element makes the collection
    // a learned one, for which a clock set too early matters.
    QByteArray memorized(4, '\0');
    PutLE<int32_t>(memorized.data(), 1);
    PatchHeader(4, memorized);
    // Two days before the first day, 1 March, which is one day more than is tolerated.
    SetClock(2021, 2, 27, 10);
    ExpectRefused(CollectionFile(),
                  "Cannot open collection!\r\nPath: " + CollectionFile()
                      + "\r\nCreated :  3/1/2021\r\nToday is: 2/27/2021 10:00:00 AM",
                  0);
    // One day before day 1 counts as day 1 and opens.
    SetClock(2021, 2, 28, 10);
    // In the Real48 format the exponent byte 0x81 equals the bias of 129 and the mantissa is
    // empty, which gives 1. Without a burden, one memorized element would fail the check of the
    // header counters.
    PatchHeader(13, QByteArray::fromHex("810000000000")); // an item burden of 1
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->Today(), 1);
    EXPECT_EQ(Main.DateComparisons, 1);
    CheckInvariants();
}

TEST_F(OpenSequence, LockedByAnotherCollectionObject)
{
    // Both objects live in the same process, so the lock has to work between two opens of one
    // program too.
    TDatabase first(false);
    QString path = CollectionFile();
    ASSERT_TRUE(first.OpenDatabase(path, true));
    EXPECT_FALSE(Open(CollectionFile()));
    EXPECT_FALSE(Db->Opened());
    // Comparing the whole list shows that the denial is the single box and that no other check
    // spoke up first.
    EXPECT_EQ(NewMessages(), QStringList{"Access denied!\r\nThis collection has already been locked for use: \r\n"
                                         + CollectionFile() + "\r\n\r\nClick Search to Google for help"});
    EXPECT_TRUE(first.Opened());
    first.CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

// An exception inside the sequence ends the open with its message; whatever
// the sequence made is let go and the lock released, so the collection can be
// opened again.
TEST_F(OpenSequence, ExceptionEndsTheOpenWithTheCollectionClosed)
{
    TObservedSleep sleep;
    // The timelines are loaded after the settings and the history queues were made and before the
    // collection counts as opened, so the failure comes when there is something to let go.
    sleep.Observe = [](const QString &call) {
        if (call == "LoadTimelines")
            throw Exception("timeline broken");
    };
    TSleepServices *oldSleep = SetSleepServices(&sleep);
    // Taken before the failing open: the settings object is dropped there and must not write its
    // contents to the file.
    const QByteArray settings = readFile(CollectionFolder() + "/collection.ini");
    ExpectRefused(CollectionFile(), "Cannot open collection files at " + CollectionFile() + "\r\ntimeline broken", 0);
    SetSleepServices(oldSleep);
    EXPECT_EQ(Db->INIFile, nullptr);
    EXPECT_EQ(Db->HistoryQueue, nullptr);
    EXPECT_EQ(readFile(CollectionFolder() + "/collection.ini"), settings) << "settings written by a failed open";
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

// Once the collection is open, a failure of the last steps is reported and the
// collection stays open.
TEST_F(OpenSequence, ExceptionAfterTheCollectionIsOpenKeepsItOpen)
{
    TObservedMemory memory;
    // This call comes after the collection is marked open, so the same kind of exception leads to
    // a message and not to a close.
    memory.Observe = [](const QString &call) {
        if (call == "VerifyRetentionFiles")
            throw Exception("retention broken");
    };
    TMemoryServices *oldMemory = SetMemoryServices(&memory);
    EXPECT_TRUE(Open(CollectionFile()));
    SetMemoryServices(oldMemory);
    EXPECT_TRUE(Messages.Showed("Cannot open collection files at " + CollectionFile() + "\r\nretention broken"));
    EXPECT_TRUE(Db->Opened());
    EXPECT_TRUE(FileIsLocked(CollectionFile()));
    CheckInvariants();
}

// ---- Versions taken the three ways ----

TEST_F(OpenSequence, Version20IsUpgradedAfterTheQuestions)
{
    SetVersion(20);
    TruncateHeader(790);
    // Settings without the automatic sorting keys: the upgrade's values hold.
    ASSERT_TRUE(QFile::remove(CollectionFolder() + "/collection.ini"));
    // The header as it was before the upgrade, for the comparison after the close.
    const QByteArray old = HeaderBytes();
    // Choice C goes on without a backup, so no copy may be recorded.
    UpgradeChoice = "C";
    Messages.Answer("Yes");
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_TRUE(UpgradePending);
    EXPECT_FALSE(SettingsInForce.AutoSort);
    EXPECT_FALSE(SettingsInForce.AutoPostpone);
    EXPECT_TRUE(Main.Copies.isEmpty());
    CheckInvariants();

    Db->CloseDatabase();
    const QByteArray current = HeaderBytes();
    // An ASSERT, because the following lines index into the bytes.
    ASSERT_EQ(current.size(), 950);
    EXPECT_EQ(current[12], 22);
    EXPECT_EQ(current.left(12), old.left(12));
    // Apart from the version byte at 12, the old 790 bytes are unchanged: 12 before it and 777
    // after it. The 160 bytes added to reach 950 are zero.
    EXPECT_EQ(current.mid(13, 777), old.mid(13, 777));
    EXPECT_EQ(current.mid(790), QByteArray(160, '\0'));

    // Now current: no question, and the upgrade is no longer pending.
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_FALSE(UpgradePending);
    // Still the single choice from the first opening.
    EXPECT_EQ(ChoiceMessages.size(), 1);
    CheckInvariants();
}

TEST_F(OpenSequence, UpgradeWithABackupCopy)
{
    SetVersion(18);
    UpgradeChoice = "B";
    Messages.Answer("Yes");
    ASSERT_TRUE(Open(CollectionFile()));
    ASSERT_EQ(Main.Copies.size(), 1);
    EXPECT_EQ(Main.Copies[0].source, CollectionFolder());
    // The copy goes into a folder beside the collection, and the target is not erased first.
    EXPECT_EQ(Main.Copies[0].destination, CollectionFolder() + "-OldFormat");
    EXPECT_FALSE(Main.Copies[0].eraseTarget);
    // Choice B gives up the header for the time of the copy, so this shows that the lock was taken
    // again.
    EXPECT_TRUE(FileIsLocked(CollectionFile()));
    CheckInvariants();
}

// ---- The password ----

TEST_F(OpenSequence, PasswordIsStoredScrambledAndAsked)
{
    ASSERT_TRUE(Open(CollectionFile()));
    Db->SetCollectionPassword(QStringLiteral("s\u00e9cret"));
    Db->CloseDatabase();
    // Length byte plain, every character byte XOR 0x5A (é is 0xE9 in the ANSI code page).
    EXPECT_EQ(HeaderBytes().mid(582, 7).toHex(), QByteArray("06" "29" "b3" "39" "28" "3f" "2e"));

    // The same word without the accent must not match. The refusal shows no box, which the empty
    // message demands.
    Main.TypedPassword = "secret";
    ExpectRefused(CollectionFile(), "", 0);
    EXPECT_EQ(Main.PasswordPrompts, QStringList{"Enter collection password:"});

    Main.TypedPassword = QStringLiteral("s\u00e9cret");
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Main.PasswordPrompts.size(), 2);
    // Errors while the collection is open go to its log: the password is in
    // neither the boxes nor the log.
    ErrorMsg("Something failed");
    Db->CloseDatabase();
    const QByteArray log = readFile(CollectionFolder() + "/reports/ErrorLog.txt");
    EXPECT_TRUE(log.contains("Something failed"));
    for (const QString &text : Messages.Texts)
        EXPECT_FALSE(text.contains(QStringLiteral("s\u00e9cret")) || text.contains("cret")) << text.toStdString();
    // The tail of plain letters is searched for, since it reads the same whatever encoding the log
    // uses for the accented letter.
    EXPECT_FALSE(log.contains("cret"));
    CheckInvariants();
}

TEST_F(OpenSequence, EmptyPasswordOpensWithoutTheDialog)
{
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_TRUE(Main.PasswordPrompts.isEmpty());
    Db->SetCollectionPassword("abc");
    // Setting an empty password has to clear the whole field of 11 bytes, the length and the
    // characters, so nothing of the shorter one before it remains.
    Db->SetCollectionPassword(QString());
    Db->CloseDatabase();
    EXPECT_EQ(HeaderBytes().mid(582, 11), QByteArray(11, '\0'));
    CheckInvariants();
}

// ---- The lock ----

// A second process gets "Access denied!" and the first keeps the collection.
TEST_F(OpenSequence, SecondProcessIsDeniedTheLockedCollection)
{
    ASSERT_TRUE(Open(CollectionFile()));
    const QString path = CollectionFile();
    // The child is a copy of this process, so it needs a database object of its own to try the
    // open as a second program would.
    const pid_t child = fork();
    if (child == 0) {
        // The child records messages for itself; what it collects is not visible to the parent.
        TRecordingSink sink;
        SetMessageSink(&sink);
        TDatabase other(false);
        QString name = path;
        const bool opened = other.OpenDatabase(name, true);
        const bool denied =
            !sink.Lines.isEmpty()
            && sink.Lines.last().text == "Access denied!\r\nThis collection has already been locked for use: \r\n" + path;
        // _exit skips destructors and exit handlers, so the child does not tear down the fixture
        // or close the parent's collection. A failed expectation in the child would not reach the
        // parent either, so the result travels as the exit status.
        _exit(!opened && denied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(Db->Opened());
    EXPECT_TRUE(FileIsLocked(path));
    // The denied attempt must not have cost the first process its access: a changed value still
    // reaches byte 23 of the header.
    Db->DataRecord.DefaultFI = 12;
    Db->WriteDatabaseInfoFile(false);
    EXPECT_EQ(HeaderBytes()[23], 12);
    CheckInvariants();
}

TEST_F(OpenSequence, OpeningAnotherCollectionClosesTheFirstBeforeAnyCheck)
{
    ASSERT_TRUE(Open(CollectionFile()));
    // Held in memory only. It gets to the disk if the collection is closed, although the open that
    // causes the close is refused.
    Db->DataRecord.DefaultFI = 11;
    const QString other = CollectionsFolder() + "/other.kno";
    Messages.Answer("No");
    ExpectRefused(other, "Collection " + other + " does not exist", 0);
    EXPECT_EQ(HeaderBytes()[23], 11) << "the first collection was not closed";
}

// ---- Checks of the header counters ----

TEST_F(CollectionFixture, HeaderCountersAreChecked)
{
    ASSERT_TRUE(CreateCollection());
    TRecordingSink sink;
    // The messages go to a local sink, so each case can be compared with its exact lines and the
    // boxes stay empty.
    Doubles.UseSink(&sink);
    const QString kno = CollectionFile();
    const struct {
        const char *name;
        std::function<void(TDataRecord &)> damage;
        QStringList lines;
    } cases[] = {
        {"sound", [](TDataRecord &) {}, {}},
        {"no elements", [](TDataRecord &r) { r.Total = 0; }, {"Collection KNO file is damaged!\r\nTotal=0\r\n" + kno}},
        {"no elements but memorized",
         [](TDataRecord &r) {
             // Five memorized out of no elements would fail the next check as well, but the
             // damaged total is the one line expected.
             r.Total = 0;
             r.MemorizedCount = 5;
         },
         {"Collection KNO file is damaged!\r\nTotal=0\r\n" + kno}},
        {"more memorized than elements",
         [](TDataRecord &r) {
             r.Total = 3;
             r.MemorizedCount = 5;
             // A burden of 1 keeps the message about a missing burden out of this case.
             r.ItemBurden = TReal48::FromDouble(1);
         },
         {"Total is less than Memorized\r\nTotal=3\r\nMemorized=5\r\n" + kno}},
        {"burden above memorized",
         [](TDataRecord &r) {
             r.MemorizedCount = 1;
             r.ItemBurden = TReal48::FromDouble(1.5);
             // The two burdens are added before the comparison: 1.5 + 0.25 = 1.75, which is more
             // than the 1 memorized element.
             r.TopicBurden = TReal48::FromDouble(0.25);
         },
         {"Burden greater than Memorized!\r\nMemorized=1\r\nBurden=1.75"}},
        {"no burden",
         [](TDataRecord &r) { r.MemorizedCount = 1; },
         {"Burden is zero in a collection with 1 memorized elements!"}},
        {"burdens within memorized",
         [](TDataRecord &r) {
             r.Total = 2;
             r.MemorizedCount = 2;
             r.ItemBurden = TReal48::FromDouble(0.5);
             // The sum of 0.75 is above zero and within the 2 memorized elements, so nothing is
             // reported.
             r.TopicBurden = TReal48::FromDouble(0.25);
         },
         {}},
    };
    const TDataRecord sound = Db->DataRecord;
    for (const auto &c : cases) {
        sink.Lines.clear();
        // Each case starts from the sound header, so the damage of one does not carry over into
        // the next.
        Db->DataRecord = sound;
        c.damage(Db->DataRecord);
        Db->VerifyDataRecord();
        QStringList lines;
        for (const auto &line : sink.Lines)
            lines << line.text;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    // The sound header is put back before anything can write the damaged one to disk, and the sink
    // is detached before it goes out of scope.
    Db->DataRecord = sound;
    Doubles.UseSink(nullptr);
    CheckInvariants();
}

TEST_F(CollectionFixture, OldStatisticsOfAnUnlearnedCollection)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    const QString ret = CollectionFolder() + "/info/Ret.dat";
    QFile f(ret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Any content will do here: the collection has nothing memorized, so a filled retention file
    // counts as old statistics.
    f.write(QByteArray(12, '\1'));
    f.close();
    ASSERT_TRUE(QDir().mkpath(CollectionFolder() + "/stats"));
    ASSERT_TRUE(QDir().mkpath(CollectionFolder() + "/recover"));
    const QString oldSeries = CollectionFolder() + "/stats/old.dat";
    {
        // The inner block closes the file, so its bytes are on disk before the collection is
        // opened.
        QFile series(oldSeries);
        ASSERT_TRUE(series.open(QIODevice::WriteOnly));
        series.write(QByteArray(8, '\1'));
    }

    // Refusing the deletion does not stop the opening. The files stay, and the next opening asks
    // again.
    Messages.Answer("No");
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Texts, QStringList{"This collection contains old statistics\r\nThose statistics will now be "
                                          "deleted\r\nDo you want to delete?"});
    EXPECT_TRUE(QFileInfo::exists(ret));
    Db->CloseDatabase();

    Messages.Answer("Yes");
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), 2);
    // The old retention records are gone; the opening made them afresh from
    // the (empty) history.
    EXPECT_EQ(QFileInfo(ret).size(), 0);
    // The old series are gone; the opening has started today's afresh.
    EXPECT_FALSE(QFileInfo::exists(oldSeries));
    EXPECT_EQ(QFileInfo(CollectionFolder() + "/stats/Recall.dat").size(), 4);
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/recover"));
    EXPECT_TRUE(QFileInfo(CollectionFolder() + "/history").isDir());
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    // The count stays at 2: the files that the previous opening started do not count as old
    // statistics.
    EXPECT_EQ(Messages.Shown(), 2);
    CheckInvariants();
}

TEST_F(CollectionFixture, MissingOptimizationRecordIsReportedAndWrittenAtClose)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    const QString path = CollectionFolder() + "/info/qv8opt.dat";
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(Open(CollectionFile()));
    // The missing file is reported and the opening goes on.
    EXPECT_EQ(Messages.Texts, QStringList{"Cannot find optimization file\r\n" + path});
    Db->CloseDatabase();
    // The close warns as well, but then writes the file in its full size.
    EXPECT_EQ(Messages.Texts.last(), "Warning! Cannot find optimization file " + path);
    EXPECT_EQ(QFileInfo(path).size(), 18876);

    // A short record is reported; the rest of the buffer keeps what it held.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(100, '\5'));
    f.close();
    // Filled while the collection is closed, so that bytes the opening does not read can be told
    // apart: 100 come from the file and 18876 - 100 = 18776 keep the 7.
    Db->OptimizationRecord.fill('\7');
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Texts.last(), "Wrong size of the optimization record\r\nExpected=18876\r\nFound=100");
    EXPECT_EQ(Db->OptimizationRecord.left(100), QByteArray(100, '\5'));
    EXPECT_EQ(Db->OptimizationRecord.mid(100), QByteArray(18776, '\7'));
    CheckInvariants();
}

TEST_F(CollectionFixture, TypedFilesOpenNested)
{
    ASSERT_TRUE(CreateCollection());
    bool outer = false, inner = false;
    // The flag tells whether this call opened the file. The nested open gets false, and closing
    // with false leaves the file open for the outer user.
    Db->OpenItemInfoFile(outer);
    EXPECT_TRUE(outer);
    EXPECT_TRUE(Db->ItemInfoOpened);
    Db->OpenItemInfoFile(inner);
    EXPECT_FALSE(inner);
    // Writing a record back unchanged shows that the file can be used after the nested open.
    Db->ItemInfoFile.WriteRecord(0, Db->ItemInfoFile.ReadRecord(0));
    Db->CloseItemInfoFile(inner);
    EXPECT_TRUE(Db->ItemInfoFile.IsOpen());
    EXPECT_EQ(Db->ItemInfoSize(), 1);
    Db->CloseItemInfoFile(outer);
    EXPECT_FALSE(Db->ItemInfoFile.IsOpen());
    EXPECT_FALSE(Db->ItemInfoOpened);
    // The size can be asked with the file closed too and gives the same answer as before.
    EXPECT_EQ(Db->ItemInfoSize(), 1);

    // The tree file and the workload file follow the same protocol, so both are run through one
    // body by pointers to their open and close methods.
    for (auto [open, close, file] :
         {std::tuple{&TDatabase::OpenContentsFile, &TDatabase::CloseContentsFile, &Db->HFile},
          std::tuple{&TDatabase::OpenBurdenFile, &TDatabase::CloseBurdenFile, &Db->BurdenFile}}) {
        bool opened = false;
        (Db.get()->*open)(opened);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(file->IsOpen());
        (Db.get()->*close)(opened);
        EXPECT_FALSE(file->IsOpen());
    }
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

} // namespace
