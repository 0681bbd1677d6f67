/*
 * Checks how the program's settings are read from an ini file, written back, merged with what
 * another running copy wrote, and taken over from an older file. The settings live in global
 * variables, so the tests work by reading a file into them, changing them and writing them out.
 * The fixture puts those globals back and points the program folder at a temporary one. A fixed
 * screen description stands in for the real display, so that defaults computed from it can be
 * stated as plain numbers. For the merge the order matters: read, take an image of the settings,
 * change them, then write against that image.
 */
#include "mainwindow/startup/ProgramSettings.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/Files.h"
#include "core/InterfaceState.h"
#include "core/rtf/RtfFilter.h"
#include "database/repair/CollectionRepair.h"
#include "database/CollectionSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The settings as an 800 x 600 screen with a 12-point (16-pixel) font and a
// 20-pixel caption gives their defaults.
TSettingsScreen Screen()
{
    TSettingsScreen s;
    s.ScreenWidth = 800;
    s.ScreenHeight = 600;
    s.MainFont.Name = "Arial";
    s.MainFont.Size = 12;
    s.FontPixelHeight = 16;
    s.CaptionHeight = 20;
    return s;
}

// Keeps each test from leaking into the next: what reading changes outside ProgramSettings is
// saved before the test and restored after it, while ProgramSettings itself simply goes back to
// its initial state. A test that changes a further global needs it added to both the constructor
// and the destructor.
class ProgramSettingsTest : public ::testing::Test {
protected:
    ProgramSettingsTest()
    {
        // The old folder has to be asked for before the temporary one replaces it.
        FOldFolder = ProgramFolder();
        SetProgramFolder(Dir.path());
        FOldLevel = SettingsInForce.Level;
        FOldOwner = OwnerName;
        FOldRtf = RTFFilterOptions;
        FOldX = ChoiceX;
        FOldY = ChoiceY;
        FOldFormatting = RemoveHiddenFormatting;
    }
    ~ProgramSettingsTest() override
    {
        ProgramSettings = TProgramSettings();
        SettingsInForce.Level = FOldLevel;
        OwnerName = FOldOwner;
        RTFFilterOptions = FOldRtf;
        ChoiceX = FOldX;
        ChoiceY = FOldY;
        RemoveHiddenFormatting = FOldFormatting;
        // The member Dir is deleted only after this body has run, so the program folder never
        // points at a folder that is already gone.
        SetProgramFolder(FOldFolder);
    }
    // Makes the parent folder when needed and replaces the whole file. The file is closed on
    // return, so the text is on disk before a test reads it. A failed assertion leaves only this
    // helper, not the test that called it.
    void Write(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir Dir;

private:
    QString FOldFolder, FOldOwner, FOldRtf;
    uint8_t FOldLevel;
    int FOldX, FOldY;
    bool FOldFormatting;
};

TEST_F(ProgramSettingsTest, ReadingRules)
{
    struct Case {
        const char *ini;
        std::function<void()> check;
    };
    // Each row pairs the text of a file with checks on the globals after reading it. The filter
    // rows show that seven or nine letters bring back the whole default, with nothing padded or
    // cut, while eight letters are kept in their own letter case.
    const Case cases[] = {
        {"", [] {
             EXPECT_EQ(RTFFilterOptions, "TWBASHrd");
             EXPECT_EQ(ChoiceX, 160);
             EXPECT_EQ(ChoiceY, 120);
             EXPECT_TRUE(ProgramSettings.ShowTips);
             EXPECT_EQ(ProgramSettings.AlertDifference, 40);
             EXPECT_EQ(ProgramSettings.AlertLength, 14);
             EXPECT_DOUBLE_EQ(ProgramSettings.AlertFactor, 2.5);
             EXPECT_EQ(QuorvalenLevel(), levBeginner);
             EXPECT_TRUE(RemoveHiddenFormatting);
             EXPECT_EQ(OwnerName, "User of Quorvalen");
             EXPECT_EQ(ProgramSettings.LocalizationName, "None");
             EXPECT_EQ(ProgramSettings.Font.Size, 12);
             EXPECT_EQ(ProgramSettings.WorkloadWidth, 758); // 3 x (60 + 140 + 50) + 8
             EXPECT_EQ(ProgramSettings.WorkloadHeight, 540); // (16 + 3) x 34 + 100 = 746, capped at 600 - 60
             EXPECT_EQ(ProgramSettings.WorkloadTop, 20);
             EXPECT_EQ(ProgramSettings.WorkloadDateFormat, "c, ddd");
             EXPECT_EQ(ProgramSettings.MWorkloadColumns[1], 100);
         }},
        {"[Reading]\r\nRTF filter=TWBASHr\r\n", [] { EXPECT_EQ(RTFFilterOptions, "TWBASHrd"); }},
        {"[Reading]\r\nRTF filter=TWBASHrdX\r\n", [] { EXPECT_EQ(RTFFilterOptions, "TWBASHrd"); }},
        {"[Reading]\r\nRTF filter=twbashRD\r\n", [] { EXPECT_EQ(RTFFilterOptions, "twbashRD"); }},
        {"[Workload]\r\nCol2 Width=0\r\nCol3 Width=20\r\n[MWorkload]\r\nCol1 Width=0\r\n", [] {
             // A column width of 0 counts as not given and falls back to its default, 140 here and
             // 30 in the other table, while 20 is kept. The window's default width follows the
             // columns as read: 3 x (60 + 140 + 20) + 8 = 668.
             EXPECT_EQ(ProgramSettings.WorkloadColumns[1], 140);
             EXPECT_EQ(ProgramSettings.WorkloadColumns[2], 20);
             EXPECT_EQ(ProgramSettings.WorkloadWidth, 3 * (60 + 140 + 20) + 8);
             EXPECT_EQ(ProgramSettings.MWorkloadColumns[0], 30);
         }},
        {"[Workload]\r\nWidth=5000\r\nHeight=100\r\n", [] {
             // Given sizes are limited as well: 5000 comes down to 780 on the 800-pixel screen,
             // while a height of 100 is under its limit and stays.
             EXPECT_EQ(ProgramSettings.WorkloadWidth, 780);
             EXPECT_EQ(ProgramSettings.WorkloadHeight, 100);
         }},
        {"[Quorvalen]\r\nLevel=7\r\n[Learning]\r\nMidnight shift=256\r\n[Contents]\r\nType=300\r\n", [] {
             // Numbers out of range fall back and do not wrap: 300 reads as 0, not as the 44 that
             // its low byte would give.
             EXPECT_EQ(QuorvalenLevel(), levBeginner);
             EXPECT_EQ(ProgramSettings.MidnightShift, 0);
             EXPECT_EQ(ProgramSettings.ContentsType, 0);
         }},
        {"[Quorvalen]\r\nLevel=2\r\nOwner=Ann\r\nRemove formatting=0\r\n[Learning]\r\nMidnight shift=5\r\n"
         "[Contents]\r\nType=4\r\n[System]\r\nShow tips=0\r\n[Interval alert]\r\nFactor=1,5\r\n",
         [] {
             EXPECT_EQ(QuorvalenLevel(), levMiddle);
             EXPECT_EQ(OwnerName, "Ann");
             EXPECT_FALSE(RemoveHiddenFormatting);
             EXPECT_EQ(ProgramSettings.MidnightShift, 5);
             EXPECT_EQ(ProgramSettings.ContentsType, 4);
             EXPECT_FALSE(ProgramSettings.ShowTips);
             // The file says "1,5": a decimal comma is read like a point.
             EXPECT_DOUBLE_EQ(ProgramSettings.AlertFactor, 1.5);
         }},
        {"[Quorvalen]\r\nLevel=abc\r\n[Windows]\r\nChoiceX=7\r\n", [] {
             // A level that is no number reads as the beginner's level. In the same file ChoiceX
             // is taken and the absent ChoiceY gets its default, so each key stands on its own.
             EXPECT_EQ(QuorvalenLevel(), levBeginner);
             EXPECT_EQ(ChoiceX, 7);
             EXPECT_EQ(ChoiceY, 120);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        const QString path = Dir.filePath("read.ini");
        Write(path, c.ini);
        // Starting from the highest level makes the beginner results mean something: they must
        // come from the reading and cannot be left over from the row before.
        SetQuorvalenLevel(levProfessional);
        ReadProgramSettings(TMemIniFile(path), Screen());
        c.check();
    }
}

TEST_F(ProgramSettingsTest, WrittenInTheOrderOfTheFirstStartAndReadBackTheSame)
{
    // The file does not exist, so this fills the globals with the defaults for the screen.
    ReadProgramSettings(TMemIniFile(Dir.filePath("none.ini")), Screen());
    OwnerName = "Bea";
    SetQuorvalenLevel(levProfessional);
    ProgramSettings.AlertFactor = 3.25;
    TMemIniFile out(Dir.filePath("out.ini"));
    WriteProgramSettings(out);
    QStringList sections;
    out.ReadSections(sections);
    // The lists are compared in order, so moving a section or a key in the writer fails here even
    // when its value is right.
    EXPECT_EQ(sections, (QStringList{"Application", "Language", "Reading", "Windows", "System", "Learning",
                                     "Interval alert", "Quorvalen", "Contents", "E-Mail", "Alarm", "Workload",
                                     "MWorkload"}));
    QStringList keys;
    out.ReadSection("Quorvalen", keys);
    EXPECT_EQ(keys, (QStringList{"Remove formatting", "Grade icons", "Owner", "Level", "Allow Read-Point Enter"}));
    out.ReadSection("Workload", keys);
    EXPECT_EQ(keys, (QStringList{"Col1 Width", "Col2 Width", "Col3 Width", "Width", "Height", "Top", "Left",
                                 "Date format"}));
    EXPECT_EQ(out.ReadString("Interval alert", "Factor", ""), "3.25");
    // The fallback "x" tells an absent key from an empty one: getting "" back means the key was
    // written with no text.
    EXPECT_EQ(out.ReadString("E-Mail", "FAQ file", "x"), "");

    // Both values are changed first, so that finding them again proves they came from the file.
    OwnerName.clear();
    SetQuorvalenLevel(levBeginner);
    ReadProgramSettings(out, Screen());
    EXPECT_EQ(OwnerName, "Bea");
    EXPECT_EQ(QuorvalenLevel(), levProfessional);
    EXPECT_DOUBLE_EQ(ProgramSettings.AlertFactor, 3.25);
}

// Two running copies share the file: the end of a run writes what the run
// changed (and what the file lacks), and leaves what another copy wrote
// meanwhile.
TEST_F(ProgramSettingsTest, TheEndOfARunWritesOnlyWhatTheRunChanged)
{
    const QString file = Dir.filePath("bin/quorvalen.ini");
    Write(file, "[Quorvalen]\r\nOwner=Ann\r\nLevel=1\r\n[Interval alert]\r\nFactor=2.5\r\n");
    TIniFile ini(file);
    ReadProgramSettings(ini, Screen());
    // The image has to be taken after reading and before any change, as it is the measure of what
    // this run changed.
    const std::unique_ptr<TMemIniFile> atStart = ProgramSettingsImage();
    // Another copy changes the level and the alert's factor; this run
    // changes the owner and the factor.
    {
        // The other copy has its own object on the same file, and the block ends it before this
        // run writes.
        TIniFile other(file);
        other.WriteString("Quorvalen", "Level", "3");
        other.WriteString("Interval alert", "Factor", "4");
    }
    OwnerName = "Bea";
    ProgramSettings.AlertFactor = 3.25;
    // The level is still 1, as in the image, so it is not written and the other copy's 3 survives.
    // The factor went from 2.5 to 3.25 in this run, so it replaces the other copy's 4.
    WriteChangedProgramSettings(ini, *atStart);

    // A new object reads the file from disk, so the checks do not depend on what ini may hold in
    // memory.
    const TMemIniFile after(file);
    EXPECT_EQ(after.ReadString("Quorvalen", "Owner", ""), "Bea");
    EXPECT_EQ(after.ReadString("Quorvalen", "Level", ""), "3") << "another copy's change is kept";
    EXPECT_EQ(after.ReadString("Interval alert", "Factor", ""), "3.25") << "the later change wins";
    // What the file lacked is written, as at a first start.
    EXPECT_EQ(after.ReadString("Interval alert", "Length", ""), "14");
    EXPECT_EQ(after.ReadString("Workload", "Date format", ""), "c, ddd");
}

TEST_F(ProgramSettingsTest, TheOlderSettingsFileIsMigratedOnce)
{
    // The older file mixes program settings with a list of collections and an unknown section, to
    // show which of them are carried over.
    Write(ProgramPath("bin/qv8.ini"), "[Quorvalen]\r\nOwner=Old owner\r\nLevel=3\r\n[Systems]\r\nSystem1=/c/Old\r\n"
                                      "[Other]\r\nKey=Value\r\n");
    MigrateOldSettingsFile(Screen());
    EXPECT_FALSE(QFile::exists(ProgramPath("bin/qv8.ini")));
    const TMemIniFile settings(ProgramPath("bin/quorvalen.ini"));
    EXPECT_EQ(settings.ReadString("Quorvalen", "Owner", ""), "Old owner");
    EXPECT_EQ(settings.ReadInteger("Quorvalen", "Level", -1), 3);
    // Only the program's own settings move to the new file; the other sections go away with the
    // old one.
    EXPECT_FALSE(settings.SectionExists("Systems"));
    EXPECT_FALSE(settings.SectionExists("Other"));

    // Without an older file only the bin folder is made.
    QDir(ProgramPath("bin")).removeRecursively();
    // The folder was removed together with the migrated file, so a settings file found after this
    // call could only have been made by it.
    MigrateOldSettingsFile(Screen());
    EXPECT_TRUE(QFileInfo(ProgramPath("bin")).isDir());
    EXPECT_FALSE(QFile::exists(ProgramPath("bin/quorvalen.ini")));
}

TEST_F(ProgramSettingsTest, TheReadOnlyTestWritesOnlyToAWritableFile)
{
    const QString path = Dir.filePath("settings.ini");
    {
        TIniFile ini(path);
        EXPECT_FALSE(TestSettingsFileReadOnly(ini)); // creates the file
    }
    // The probe leaves its mark in a writable file: the key Read-Only with the value 0.
    EXPECT_EQ(TMemIniFile(path).ReadString("Test", "Read-Only", ""), "0");
    Write(path, "[Quorvalen]\r\nOwner=Kept\r\n");
    // Nobody keeps the right to write, not even the owner, so the probe's attempt has to fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        TIniFile ini(path);
        EXPECT_TRUE(TestSettingsFileReadOnly(ini));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared whole, so a failed probe must leave neither a Test section nor a
    // shortened file behind.
    EXPECT_EQ(f.readAll(), "[Quorvalen]\r\nOwner=Kept\r\n");
}

} // namespace
