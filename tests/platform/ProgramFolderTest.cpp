// Where the program's files are: the user's program folder for what it writes,
// the shipped folder beside the executable for what comes with it, and the
// take over of the program folder's old place.
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Every file below a folder with its content, for comparing a folder before
// and after.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size() + 1), readAll(path));
    }
    return files;
}

// A user's program folder and a shipped folder, both temporary; the
// environment's data folder put back afterwards.
class ProgramFolderTest : public ::testing::Test {
protected:
    ProgramFolderTest()
        : FOldData(qgetenv("XDG_DATA_HOME")), FOldProgram(ProgramFolder()), FOldShipped(ShippedFolder())
    {
        SetProgramFolder(User.path());
        SetShippedFolder(Shipped.path());
    }
    ~ProgramFolderTest() override
    {
        qputenv("XDG_DATA_HOME", FOldData);
        SetProgramFolder(FOldProgram);
        SetShippedFolder(FOldShipped);
    }

    QTemporaryDir User, Shipped;

private:
    QByteArray FOldData;
    QString FOldProgram, FOldShipped;
};

TEST_F(ProgramFolderTest, TheProgramFolderIsTheUsersDataFolder)
{
    SetProgramFolder(QString());
    struct Case {
        QByteArray data;   // XDG_DATA_HOME
        QString expected;
    };
    const Case cases[] = {
        {QFile::encodeName(User.path()) + "/data/", User.path() + "/data/quorvalen"},
        {"", QDir::homePath() + "/.local/share/quorvalen"},
        {"relative/data", QDir::homePath() + "/.local/share/quorvalen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        qputenv("XDG_DATA_HOME", c.data);
        EXPECT_EQ(ProgramFolder(), c.expected);
        EXPECT_EQ(UserDataFolder() + "/quorvalen", c.expected);
        EXPECT_EQ(ProgramPath("bin/quorvalen.ini"), c.expected + "/bin/quorvalen.ini");
    }
    // Without a folder of its own the shipped folder is the executable's.
    SetShippedFolder(QString());
    EXPECT_EQ(ShippedFolder(), QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath());
}

TEST_F(ProgramFolderTest, AShippedFileIsReadUntilTheUserHasACopy)
{
    struct Case {
        bool shipped, own;
        QString expected;  // folder of the path read
    };
    const Case cases[] = {
        {true, false, Shipped.path()},
        {true, true, User.path()},
        {false, true, User.path()},
        {false, false, User.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.shipped) + std::to_string(c.own));
        QFile::remove(Shipped.filePath("bin/tips.txt"));
        QFile::remove(User.filePath("bin/tips.txt"));
        if (c.shipped)
            write(Shipped.filePath("bin/tips.txt"), "shipped");
        if (c.own)
            write(User.filePath("bin/tips.txt"), "own");
        EXPECT_EQ(ReadablePath("bin/tips.txt"), c.expected + "/bin/tips.txt");
    }
}

TEST_F(ProgramFolderTest, AShippedFileIsCopiedBeforeItChanges)
{
    write(Shipped.filePath("bin/search.ini"), "[Tools]\r\nShipped=1\r\n");
    write(Shipped.filePath("bin/layout.ini"), "[Layouts]\r\nShipped=1\r\n");
    write(User.filePath("bin/layout.ini"), "[Layouts]\r\nOwn=1\r\n");
    write(Shipped.filePath("systems/Intro/info/a.dat"), "a");
    write(Shipped.filePath("systems/Intro/registry/b.reg"), "b");
    write(Shipped.filePath("bin/quorvalen.ini"), "[Quorvalen]\r\nOwner=Old owner\r\n");
    const auto shippedBefore = contents(Shipped.path());
    struct Case {
        QString path;       // asked for
        QString expected;   // given
        QByteArray bytes;   // what the given file holds then (a folder: empty)
    };
    const Case cases[] = {
        // The user's path of a shipped file: a copy is made.
        {User.filePath("bin/search.ini"), User.filePath("bin/search.ini"), "[Tools]\r\nShipped=1\r\n"},
        // The shipped path itself: the user's place, copied.
        {Shipped.filePath("bin/search.ini"), User.filePath("bin/search.ini"), "[Tools]\r\nShipped=1\r\n"},
        // The user's own copy is never replaced.
        {User.filePath("bin/layout.ini"), User.filePath("bin/layout.ini"), "[Layouts]\r\nOwn=1\r\n"},
        // Nothing shipped: the user's path, nothing made.
        {User.filePath("bin/alarm.ini"), User.filePath("bin/alarm.ini"), ""},
        // The main settings beside the executable are an earlier run's, never
        // a default.
        {User.filePath("bin/quorvalen.ini"), User.filePath("bin/quorvalen.ini"), ""},
        {Shipped.filePath("bin/quorvalen.ini"), User.filePath("bin/quorvalen.ini"), ""},
        // A shipped folder comes whole.
        {User.filePath("systems/Intro"), User.filePath("systems/Intro"), ""},
        // Paths elsewhere are left alone.
        {"/tmp/elsewhere.ini", "/tmp/elsewhere.ini", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(OwnCopyOf(c.path), c.expected);
        EXPECT_EQ(readAll(c.expected), c.bytes);
    }
    EXPECT_FALSE(QFileInfo::exists(User.filePath("bin/alarm.ini")));
    EXPECT_FALSE(QFileInfo::exists(User.filePath("bin/quorvalen.ini")));
    EXPECT_EQ(contents(User.filePath("systems/Intro")), contents(Shipped.filePath("systems/Intro")));
    EXPECT_EQ(contents(Shipped.path()), shippedBefore) << "the shipped folder is only read";

    // A write through the copy reaches the user's file only.
    TIniFile(OwnCopyOf(ProgramPath("bin/search.ini"))).WriteString("Tools", "Own", "1");
    EXPECT_EQ(readAll(User.filePath("bin/search.ini")), "[Tools]\r\nShipped=1\r\nOwn=1\r\n");
    EXPECT_EQ(contents(Shipped.path()), shippedBefore);
}

// The old place of the program folder (the executable's folder, here the
// shipped folder) as an earlier run left it.
class TakeOverTest : public ProgramFolderTest {
protected:
    TakeOverTest()
    {
        const QByteArray old = QFile::encodeName(Shipped.path());
        write(Shipped.filePath("bin/quorvalen.ini"),
              "[Quorvalen]\r\nOwner=Old owner\r\n[Systems]\r\nSystem1=" + old + "/systems/Mine\r\nSystem2=/elsewhere/Other\r\n"
              "[Collections]\r\nCollection #1=" + old.toUpper() + "/SYSTEMS/MINE\r\n[Termination]\r\nCollection=" + old
              + "/systems/Mine\r\n[Alarm]\r\nFile=" + old + "/translat/alarm.wav\r\n");
        write(Shipped.filePath("bin/layout.ini"), "[Last used]\r\nMain=[1,2,3,4,0]\r\n");
        write(Shipped.filePath("systems/Mine.kno"), "header");
        write(Shipped.filePath("systems/Mine/collection.ini"), "[Path]\r\nBackupPath=" + old + "/backup\r\n");
        write(Shipped.filePath("systems/Mine/info/ElementInfo.dat"), "records");
        write(Shipped.filePath("backup/Backup of Mine.kno"), "old backup");
        write(Shipped.filePath("sleep/sleep.tim"), "sleep");
        write(Shipped.filePath("translat/POLSKI.tra"), "shipped translation");
    }
    QString Old(const QString &relative) const { return Shipped.filePath(relative); }
    QString New(const QString &relative) const { return User.filePath(relative); }
};

TEST_F(TakeOverTest, SettingsAndCollectionsComeOnceAndNothingIsLost)
{
    const auto before = contents(Shipped.path());
    const TTakeOver taken = TakeOverOldProgramFolder();
    EXPECT_TRUE(taken.Ran);
    EXPECT_TRUE(taken.Failed.isEmpty()) << taken.Failed.join('\n').toStdString();
    EXPECT_EQ(contents(Shipped.path()), before) << "nothing is removed from the old place";

    for (const char *file : {"systems/Mine.kno", "systems/Mine/info/ElementInfo.dat", "backup/Backup of Mine.kno",
                             "sleep/sleep.tim", "bin/layout.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(readAll(New(file)), readAll(Old(file)));
    }
    // Shipped folders stay where they are.
    EXPECT_FALSE(QFileInfo::exists(New("translat")));
    // Paths into the taken-over folders name the new place; others stay.
    const TMemIniFile settings(New("bin/quorvalen.ini"));
    EXPECT_EQ(settings.ReadString("Quorvalen", "Owner", ""), "Old owner");
    EXPECT_EQ(settings.ReadString("Systems", "System1", ""), New("systems/Mine"));
    EXPECT_EQ(settings.ReadString("Systems", "System2", ""), "/elsewhere/Other");
    EXPECT_EQ(settings.ReadString("Termination", "Collection", ""), New("systems/Mine"));
    EXPECT_EQ(settings.ReadString("Collections", "Collection #1", ""), User.path() + "/SYSTEMS/MINE");
    EXPECT_EQ(settings.ReadString("Alarm", "File", ""), Old("translat/alarm.wav"));
    EXPECT_EQ(TMemIniFile(New("systems/Mine/collection.ini")).ReadString("Path", "BackupPath", ""), New("backup"));
    EXPECT_TRUE(QFileInfo::exists(New(TakeOverMark)));

    // Once: the user's settings gone and the old ones changed, nothing comes again.
    QFile::remove(New("bin/quorvalen.ini"));
    write(Old("bin/quorvalen.ini"), "[Quorvalen]\r\nOwner=Changed\r\n");
    EXPECT_FALSE(TakeOverOldProgramFolder().Ran);
    EXPECT_FALSE(QFileInfo::exists(New("bin/quorvalen.ini")));
}

TEST_F(TakeOverTest, WhatTheUserHasStaysAndNoOldSettingsMeansNothingToTake)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        bool ran;  // when it runs, the old collection Mine stays in the old place
    };
    const Case cases[] = {
        // The user's own settings: this is not the first start.
        {"own settings", [&] { write(New("bin/quorvalen.ini"), "[Quorvalen]\r\nOwner=New owner\r\n"); }, false},
        // The user's folder is the old place.
        {"same folder", [&] { SetProgramFolder(Shipped.path()); }, false},
        // A collection of the same name in the user's folder: the old one is
        // left out whole, the rest comes.
        {"own collection file", [&] { write(New("systems/Mine.kno"), "own header"); }, true},
        {"own collection folder", [&] { write(New("systems/mine/info/ElementInfo.dat"), "own records"); }, true},
        // No settings in the old place: nothing was kept there.
        {"no old settings", [&] { QFile::remove(Old("bin/quorvalen.ini")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(User.path()).removeRecursively();
        QDir().mkpath(User.path());
        SetProgramFolder(User.path());
        c.arrange();
        const auto own = contents(User.path());
        const auto old = contents(Shipped.path());
        const TTakeOver taken = TakeOverOldProgramFolder();
        EXPECT_EQ(taken.Ran, c.ran);
        EXPECT_TRUE(taken.Failed.isEmpty());
        EXPECT_EQ(contents(Shipped.path()), old);
        if (!c.ran) {
            EXPECT_EQ(contents(User.path()), own);
            continue;
        }
        EXPECT_EQ(taken.LeftOut, QStringList{Old("systems/Mine.kno")});
        // Nothing of the old collection joins the user's one.
        for (auto f = own.begin(); f != own.end(); ++f)
            EXPECT_EQ(readAll(New(f.key())), f.value()) << f.key().toStdString();
        const QStringList inSystems = contents(New("systems")).keys();
        EXPECT_EQ(inSystems.size(), own.size()) << inSystems.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(New("systems/Mine/collection.ini")));
        // The rest comes, and the settings still name the old collection.
        EXPECT_EQ(readAll(New("sleep/sleep.tim")), "sleep");
        EXPECT_EQ(TMemIniFile(New("bin/quorvalen.ini")).ReadString("Systems", "System1", ""), Old("systems/Mine"));
        EXPECT_TRUE(QFileInfo::exists(New(TakeOverMark)));
    }
}

// An earlier run under sudo left one file of the collection root's own and
// unreadable.
TEST_F(TakeOverTest, ATryThatFailsIsFinishedByALaterOne)
{
    if (RanAsUnprivilegedUser())
        return;
    const QByteArray old = QFile::encodeName(Shipped.path());
    write(Old("bin/extra.ini"), "[Places]\r\nCollection=" + old + "/systems/Mine\r\nBackups=" + old + "/backup\r\n");
    const QString blocked = Old("systems/Mine/info/ElementInfo.dat");
    ASSERT_TRUE(QFile::setPermissions(blocked, QFileDevice::Permissions()));
    const auto oldBefore = contents(Shipped.path());

    TTakeOver taken = TakeOverOldProgramFolder();
    EXPECT_TRUE(taken.Ran);
    EXPECT_EQ(taken.Failed, QStringList{blocked});
    EXPECT_EQ(taken.NotCopied, QStringList{Old("systems/Mine.kno")});
    // The collection does not come in part, nor do the settings; the rest
    // is there, its paths in the new place except the collection's.
    EXPECT_FALSE(QFileInfo::exists(New("systems/Mine.kno")));
    EXPECT_FALSE(QFileInfo::exists(New("systems/Mine")));
    EXPECT_TRUE(QDir(New("systems")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(New("bin/quorvalen.ini")));
    EXPECT_EQ(readAll(New("bin/layout.ini")), readAll(Old("bin/layout.ini")));
    EXPECT_EQ(TMemIniFile(New("bin/extra.ini")).ReadString("Places", "Collection", ""), Old("systems/Mine"));
    EXPECT_EQ(TMemIniFile(New("bin/extra.ini")).ReadString("Places", "Backups", ""), New("backup"));
    EXPECT_FALSE(QFileInfo::exists(New(TakeOverMark)));
    EXPECT_TRUE(QFileInfo::exists(New(TakeOverProgress)));
    EXPECT_EQ(contents(Shipped.path()), oldBefore);

    // Meanwhile the program kept its settings in the user's folder.
    write(New("bin/quorvalen.ini"), "[Quorvalen]\r\nOwner=Meanwhile\r\n");
    ASSERT_TRUE(QFile::setPermissions(blocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const auto oldReadable = contents(Shipped.path());
    taken = TakeOverOldProgramFolder();
    EXPECT_TRUE(taken.Ran);
    EXPECT_TRUE(taken.Failed.isEmpty()) << taken.Failed.join('\n').toStdString();
    EXPECT_TRUE(taken.NotCopied.isEmpty());
    for (const char *file : {"systems/Mine.kno", "systems/Mine/info/ElementInfo.dat"})
        EXPECT_EQ(readAll(New(file)), readAll(Old(file))) << file;
    const TMemIniFile settings(New("bin/quorvalen.ini"));
    EXPECT_EQ(settings.ReadString("Quorvalen", "Owner", ""), "Old owner");
    EXPECT_EQ(settings.ReadString("Systems", "System1", ""), New("systems/Mine"));
    EXPECT_EQ(TMemIniFile(New("bin/quorvalen-interim.ini")).ReadString("Quorvalen", "Owner", ""), "Meanwhile");
    // The INI files of both tries name the new place.
    EXPECT_EQ(TMemIniFile(New("bin/extra.ini")).ReadString("Places", "Collection", ""), New("systems/Mine"));
    EXPECT_EQ(TMemIniFile(New("systems/Mine/collection.ini")).ReadString("Path", "BackupPath", ""), New("backup"));
    EXPECT_TRUE(QFileInfo::exists(New(TakeOverMark)));
    EXPECT_FALSE(QFileInfo::exists(New(TakeOverProgress)));
    EXPECT_EQ(contents(Shipped.path()), oldReadable);
    EXPECT_FALSE(TakeOverOldProgramFolder().Ran);
}

} // namespace
