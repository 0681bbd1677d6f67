// The alarm's states on fake controls, with a fixed clock and the shared
// settings file in a temporary folder.
#include "planning/Alarm.h"

#include "core/ProcessValues.h"
#include "core/files/Drives.h"
#include "planning/PlanningServices.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Times are counted in days, so a minute is 1 / 1440 of one.
constexpr double Minute = 1.0 / 1440;

// Stands in for the program's window, player and tray. It keeps the last state the alarm set and
// counts the one-time effects, so a test can tell an alarm that rings once from one that starts
// again at every check.
class TFakeAlarmControls : public TAlarmControls {
public:
    QString Path, Name = QStringLiteral("test");
    QString Sound = QStringLiteral("/sounds/bell.wav");
    bool Window = true;
    bool TimerOn = false;
    // Stays at -1 until the alarm first sets the timer, which no real interval could be mistaken
    // for.
    int Interval = -1;
    bool Flicker = false;
    bool Playing = false;
    QString Caption = QStringLiteral("Start");
    QString Panel;
    TAlarmPanelLook Look = apIdle;
    QString Hint;
    QStringList Played;
    int Beeps = 0, Balloons = 0, AlarmBars = 0, LearnBars = 0;

    bool ElementWindowExists() const override { return Window; }
    QString CollectionPath() const override { return Path; }
    // Without a path no collection is open, and then there is no name either.
    QString CollectionName() const override { return Path.isEmpty() ? QString() : Name; }
    void SetPlanTimer(bool on, int intervalMs) override
    {
        TimerOn = on;
        Interval = intervalMs;
    }
    void SetFlicker(bool on) override { Flicker = on; }
    bool FlickerOn() const override { return Flicker; }
    void SetButtonCaption(const QString &caption) override { Caption = caption; }
    void SetPanel(const QString &text, TAlarmPanelLook look) override
    {
        Panel = text;
        Look = look;
    }
    void SetTrayHint(const QString &hint) override { Hint = hint; }
    void ShowTrayBalloon() override { ++Balloons; }
    void ShowAlarmBar() override { ++AlarmBars; }
    void RestoreLearnBar() override { ++LearnBars; }
    bool PlayerPlaying() const override { return Playing; }
    // The sound never ends by itself: it goes on playing until ClosePlayer, as during an alarm
    // nobody has answered.
    void PlaySound(const QString &file) override
    {
        Played << file;
        Playing = true;
    }
    void ClosePlayer() override { Playing = false; }
    void Beep() override { ++Beeps; }
    QString AlarmSound() const override { return Sound; }
};

class Alarm : public ::testing::Test {
protected:
    Alarm()
    {
        // The clock stands still at T0 until a test moves it, so the times and countdowns can be
        // compared exactly.
        SetClock(T0);
        // The settings file is written into this folder, so the folder has to be there first.
        QDir().mkpath(Dir.filePath(QStringLiteral("bin")));
    }
    // The test clock is shared by the whole program and must not stay set for the tests that
    // follow.
    ~Alarm() override { SetNowForTesting(QDateTime()); }
    void SetClock(TDateTime t) { SetNowForTesting(DateTimeToQDateTime(t)); }
    QString File() const { return Dir.filePath(QStringLiteral("bin/alarm.ini")); }
    // Writes the file through an object of its own, as another running copy would, without the
    // alarm under test knowing of it.
    void WriteFile(TDateTime time, const QString &collection)
    {
        TMemIniFile ini(File());
        ini.WriteFloat(QStringLiteral("Alarm"), QStringLiteral("Time"), time);
        ini.WriteString(QStringLiteral("Alarm"), QStringLiteral("Collection"), collection);
        ini.UpdateFile();
    }
    TDateTime FileTime() const
    {
        // A new object for each call reads what is on disk now. The default of -1 tells a missing
        // time from 0, which means a stopped alarm.
        return TMemIniFile(File()).ReadFloat(QStringLiteral("Alarm"), QStringLiteral("Time"), -1);
    }
    QString FileCollection() const
    {
        // An empty collection means that nobody has claimed the alarm, so a missing entry needs a
        // different answer.
        return TMemIniFile(File()).ReadString(QStringLiteral("Alarm"), QStringLiteral("Collection"), QStringLiteral("?"));
    }

    QTemporaryDir Dir;
    TMessageRecorder Messages;
    const TDateTime T0 = EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0);
};

TEST_F(Alarm, ASetAlarmCountsDownAndAnUnclaimedOneWaitsATenthOfAMinuteLonger)
{
    TFakeAlarmControls controls;
    controls.Path = QStringLiteral("/data/Test");
    TAlarm alarm(controls, File());
    // 0.004 minutes is below the shortest alarm and is raised to 0.01.
    alarm.SetAlarmIn(0.004);
    EXPECT_NEAR(alarm.AlarmTime(), T0 + 0.01 * Minute, 1e-9);
    EXPECT_NEAR(FileTime(), T0 + 0.01 * Minute, 1e-9);
    EXPECT_EQ(FileCollection(), "");
    EXPECT_TRUE(controls.TimerOn);
    // An unclaimed alarm waits 0.1 minutes more: 0.11 * 60000 ms = 6600 ms. A claimed one, below,
    // has no such addition, and 5 minutes give 300000 ms.
    EXPECT_EQ(controls.Interval, 6600); // (0.01 + 0.1) minutes
    EXPECT_EQ(controls.Caption, "Shift");
    EXPECT_EQ(controls.Look, apCountdown);
    EXPECT_EQ(controls.Hint, "test" + controls.Panel);

    // Claimed by this collection: the timer fires at the due time itself.
    WriteFile(T0 + 5 * Minute, QStringLiteral("/DATA/TEST"));
    alarm.CheckAlarm();
    EXPECT_EQ(controls.Interval, 300000);
    EXPECT_EQ(controls.Panel, "00:05:00");
}

TEST_F(Alarm, AnIdleCheckKeepsTheDisplayAndNeverWritesOverAnotherCopysAlarm)
{
    TFakeAlarmControls controls;
    controls.Path = QStringLiteral("/data/Test");
    TAlarm alarm(controls, File());
    alarm.CheckAlarm();
    EXPECT_EQ(controls.Panel, "0:00");
    EXPECT_EQ(controls.Caption, "Start");
    EXPECT_FALSE(controls.TimerOn);

    // Another copy sets an alarm after this copy's check read the file; the
    // stop that ends an idle check must not write 0 over it.
    WriteFile(0, QString());
    // Reads the 0 into memory. From here on the alarm knows of nothing set, while the file gets a
    // new time behind its back.
    alarm.LoadAlarmSettings();
    WriteFile(T0 + 10 * Minute, QString());
    alarm.StopAlarm(false);
    EXPECT_NEAR(FileTime(), T0 + 10 * Minute, 1e-9);
    // The next check finds the other copy's time and counts down to it.
    alarm.CheckAlarm();
    EXPECT_NEAR(alarm.AlarmTime(), T0 + 10 * Minute, 1e-9);
    EXPECT_EQ(controls.Caption, "Shift");
}

TEST_F(Alarm, ADueAlarmIsClaimedWhenItBelongsToNoCollectionOrToOurs)
{
    const struct {
        QString stored;
        bool plays;
    } cases[] = {{QString(), true}, {QStringLiteral("/DATA/TEST"), true}, {QStringLiteral("/OTHER/COLL"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        TFakeAlarmControls controls;
        controls.Path = QStringLiteral("/data/Test");
        TAlarm alarm(controls, File());
        // Written after the alarm was created, so the check has to read the file itself. It also
        // replaces what the case before left there.
        WriteFile(T0 - Minute, c.stored);
        alarm.CheckAlarm();
        EXPECT_TRUE(controls.Flicker);
        EXPECT_EQ(controls.Caption, "Snooze");
        EXPECT_EQ(controls.AlarmBars, 1);
        // An alarm claimed by another collection still flickers and shows its bar here, but the
        // sound is left to its owner and the claim is not touched.
        EXPECT_EQ(controls.Played.size(), c.plays ? 1 : 0);
        EXPECT_EQ(FileCollection(), c.plays ? QStringLiteral("/DATA/TEST") : c.stored);
        // Ringing: the next checks change nothing.
        alarm.CheckAlarm();
        EXPECT_EQ(controls.AlarmBars, 1);
        EXPECT_EQ(controls.Played.size(), c.plays ? 1 : 0);
    }
}

TEST_F(Alarm, OfTwoCopiesWithDifferentCollectionsExactlyOnePlays)
{
    TFakeAlarmControls first, second;
    first.Path = QStringLiteral("/data/One");
    second.Path = QStringLiteral("/data/Two");
    // Both alarms work on the same file, as two running copies would.
    TAlarm a(first, File()), b(second, File());
    a.SetAlarmIn(2);
    b.CheckAlarm();
    EXPECT_EQ(second.Caption, "Shift");
    // Three minutes are past the due time of 2 and also past the extra tenth of a minute.
    SetClock(T0 + 3 * Minute);
    // The order decides the outcome: b checks first, writes its own collection into the file and
    // plays. When a checks, it finds the alarm claimed by another and only flickers, although it
    // was the one that set it.
    b.CheckAlarm();
    a.CheckAlarm();
    EXPECT_EQ(second.Played.size(), 1);
    EXPECT_TRUE(first.Played.isEmpty());
    EXPECT_TRUE(first.Flicker);
    EXPECT_TRUE(second.Flicker);
    EXPECT_EQ(FileCollection(), "/DATA/TWO");
}

TEST_F(Alarm, ShiftingAnOverdueAlarmCountsTheOverdueMinutesAsNegativeTimeLeft)
{
    const struct {
        double shift;
        TDateTime rings; // 0: stopped
    } cases[] = {{3, T0 + Minute}, {2, 0}, {1, T0 + 0.01 * Minute}, {0, T0 - 2 * Minute}};
    // The alarm is 2 minutes overdue, so the time left is -2. A shift of 3 leaves 1 minute and a
    // shift of 2 leaves 0, which stops the alarm. A shift of 1 leaves -1, which is raised to the
    // shortest alarm, 0.01 minutes. A shift of 0 changes nothing, and the alarm keeps its overdue
    // time.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shift);
        TFakeAlarmControls controls;
        controls.Path = QStringLiteral("/data/Test");
        TAlarm alarm(controls, File());
        WriteFile(T0 - 2 * Minute, QString());
        alarm.CheckAlarm();
        ASSERT_TRUE(controls.Flicker);
        alarm.ShiftAlarmBy(c.shift);
        EXPECT_NEAR(alarm.AlarmTime(), c.rings, 1e-9);
        EXPECT_NEAR(FileTime(), c.rings, 1e-9);
        if (c.shift != 0)
            EXPECT_FALSE(controls.Flicker);
    }
}

TEST_F(Alarm, WithoutASoundFileTheAlarmBeepsStopsAndSaysHowToChooseOne)
{
    TFakeAlarmControls controls;
    controls.Path = QStringLiteral("/data/Test");
    controls.Sound.clear();
    TAlarm alarm(controls, File());
    WriteFile(T0 - Minute, QString());
    alarm.CheckAlarm();
    EXPECT_EQ(controls.Beeps, 1);
    // Without a sound there is nothing to go on playing, so the alarm ends at once: the 0 in the
    // file keeps the next check from ringing again.
    EXPECT_EQ(alarm.AlarmTime(), 0);
    EXPECT_EQ(FileTime(), 0);
    EXPECT_EQ(controls.Caption, "Start");
    EXPECT_FALSE(controls.Flicker);
    EXPECT_EQ(Messages.Last(),
              "Alarm!\r\nCannot find alarm sound file\r\nUse Toolkit : Plan : Alarm : Choose music");
}

TEST_F(Alarm, ClosingACollectionFreesOnlyItsOwnClaim)
{
    const struct {
        QString stored, after;
    } cases[] = {{QStringLiteral("/DATA/TEST"), QString()}, {QStringLiteral("/OTHER/COLL"), QStringLiteral("/OTHER/COLL")}};
    for (const auto &c : cases) {
        TFakeAlarmControls controls;
        controls.Path = QStringLiteral("/data/Test");
        TAlarm alarm(controls, File());
        WriteFile(T0 + 5 * Minute, c.stored);
        // Only the claim is given up. The time stays in the file, so the alarm is still pending
        // and any other collection may take it.
        alarm.DetachAlarmFromCollection();
        EXPECT_EQ(FileCollection(), c.after);
        EXPECT_NEAR(FileTime(), T0 + 5 * Minute, 1e-9);
    }
}

TEST_F(Alarm, TheFlickerAlternatesRedAndYellow)
{
    TFakeAlarmControls controls;
    TAlarm alarm(controls, File());
    // Each call shows the other of the two looks. The alternation is kept in the alarm object and
    // needs no alarm to be set.
    alarm.FlashAlarmDisplay();
    EXPECT_EQ(controls.Panel, "Alarm !");
    EXPECT_EQ(controls.Look, apFlashRed);
    alarm.FlashAlarmDisplay();
    EXPECT_EQ(controls.Panel, "  Alarm !!!");
    EXPECT_EQ(controls.Look, apFlashYellow);
}

// The settings file kept open for the run is read again for every check and
// written under the lock, so that two running copies see each other's alarm.
TEST_F(Alarm, TheFileKeptOpenIsReadAgainSoThatTwoCopiesSeeEachOthersAlarm)
{
    TServiceDoubles doubles;
    const QString oldTitle = ApplicationTitle();
    // Has to come before InitializeFiles, which finds the settings file through the program
    // folder.
    SetProgramFolder(Dir.path());
    InitializeFiles(); // opens the file while it is still empty
    ASSERT_NE(AlarmIniFile(), nullptr);
    ASSERT_EQ(QFileInfo(AlarmIniFile()->FileName()), QFileInfo(File()));
    // From here on the clean-up also runs when the test leaves early. The file is freed before the
    // program folder is set back.
    const auto restore = qScopeGuard([&] {
        FreeAlarmIniFile();
        SetProgramFolder(doubles.ProgramDir());
        SetApplicationTitle(oldTitle);
    });
    TFakeAlarmControls controls, otherControls;
    controls.Path = QStringLiteral("/data/Test");
    otherControls.Path = QStringLiteral("/data/Other");
    // This alarm gets its file from a function that reads the shared object again, while the other
    // one opens the file by its path.
    TAlarm alarm(controls, File(), [] { return RereadAlarmIniFile(); });
    TAlarm other(otherControls, File()); // the other running copy
    const struct {
        bool ours; // which copy sets the alarm
        double minutes;
        const char *panel; // what our copy then shows (unclaimed: 6 s longer)
    } cases[] = {{false, 5, "00:05:06"}, {true, 2, "00:02:06"}, {false, 7, "00:07:06"}};
    // The two copies take turns at setting the alarm, so a time remembered from the case before
    // would show the wrong panel. The panel adds 0.1 minutes: 5 minutes show as 00:05:06.
    for (const auto &c : cases) {
        (c.ours ? alarm : other).SetAlarmIn(c.minutes);
        alarm.CheckAlarm();
        EXPECT_EQ(controls.Panel, QLatin1String(c.panel)) << c.minutes;
        other.LoadAlarmSettings();
        EXPECT_NEAR(other.AlarmTime(), T0 + c.minutes * Minute, 1e-9) << c.minutes;
        EXPECT_NEAR(FileTime(), T0 + c.minutes * Minute, 1e-9) << c.minutes;
    }
    // A key the other copy's file holds besides the alarm's survives our write.
    {
        TMemIniFile ini(File());
        // Added after our copy last read the file. Since a write puts out the whole file, the key
        // survives only if our copy reads the file again before it writes.
        ini.WriteString(QStringLiteral("Kept"), QStringLiteral("Key"), QStringLiteral("value"));
        ini.UpdateFile();
    }
    alarm.SetAlarmIn(3);
    EXPECT_EQ(TMemIniFile(File()).ReadString(QStringLiteral("Kept"), QStringLiteral("Key"), QString()), "value");
    EXPECT_NEAR(FileTime(), T0 + 3 * Minute, 1e-9);
    // The program's own object holds what was written last.
    EXPECT_NEAR(AlarmIniFile()->ReadFloat(QStringLiteral("Alarm"), QStringLiteral("Time"), -1), T0 + 3 * Minute, 1e-9);
}

} // namespace

// The program's alarm works on the settings file the start-up opened for the
// run, even when the program folder is looked up elsewhere later, and reads
// another copy's alarm from it; once the program freed the file, the alarm
// goes back to the program folder's file.
TEST(ProgramAlarm, UsesTheSettingsFileTheStartUpOpenedUntilItIsFreed)
{
    TServiceDoubles doubles;
    const QString oldTitle = ApplicationTitle();
    // Opens the settings file for the run. Its name is kept below because the program folder is
    // about to change.
    InitializeFiles();
    ASSERT_NE(AlarmIniFile(), nullptr);
    const QString opened = AlarmIniFile()->FileName();
    const auto otherCopyWrites = [](const QString &file, double time) {
        QDir().mkpath(QFileInfo(file).path());
        TMemIniFile ini(file);
        ini.WriteFloat(QStringLiteral("Alarm"), QStringLiteral("Time"), time);
        ini.WriteString(QStringLiteral("Alarm"), QStringLiteral("Collection"), QStringLiteral("/DATA/ONE"));
        ini.UpdateFile();
    };
    QTemporaryDir elsewhere;
    // From now on the program folder and the opened file are in different places, so a time read
    // from the right one shows which of them the alarm uses.
    SetProgramFolder(elsewhere.path());
    otherCopyWrites(opened, 46000.25);
    ProgramAlarm().LoadAlarmSettings();
    EXPECT_EQ(ProgramAlarm().AlarmTime(), 46000.25);
    // A second time in the same file shows that it is read again for each load and not only once.
    otherCopyWrites(opened, 46000.5);
    ProgramAlarm().LoadAlarmSettings();
    EXPECT_EQ(ProgramAlarm().AlarmTime(), 46000.5);
    // With the opened file gone, the next load must look up the program folder, which is now the
    // temporary one with a time of its own.
    FreeAlarmIniFile();
    EXPECT_EQ(AlarmIniFile(), nullptr);
    QDir().mkpath(elsewhere.filePath(QStringLiteral("bin")));
    otherCopyWrites(elsewhere.filePath(QStringLiteral("bin/alarm.ini")), 46001.75);
    ProgramAlarm().LoadAlarmSettings();
    EXPECT_EQ(ProgramAlarm().AlarmTime(), 46001.75);
    // The folder and title are shared by the whole program, so they are put back before the
    // temporary folder is deleted.
    SetProgramFolder(doubles.ProgramDir());
    SetApplicationTitle(oldTitle);
}
