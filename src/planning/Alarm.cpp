/*
 * Keeps one alarm time in a settings file shared by the running copies and turns it into panel,
 * timer, tray and sound actions. CheckAlarm reloads that file, raises the alarm if its time has
 * come and otherwise shows the countdown, which arms the plan timer. Setting and shifting go
 * through StopAlarm first, so the old alarm is cleared from the file and the controls before a new
 * time is stored. A stored time of 0 means that no alarm is set. Loads and saves run under a file
 * lock whose nesting is counted in lockDepth.
 */
#include "planning/Alarm.h"

#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/NumberDateFormat.h"
#include "platform/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Alarm");
const QString TimeKey = QStringLiteral("Time");
const QString CollectionKey = QStringLiteral("Collection");

// Minutes from now to t, to the millisecond (date-times hold milliseconds:
// an alarm 2 minutes overdue is -2 minutes, not -1.9999999).
double minutesUntil(TDateTime t, TDateTime now)
{
    return static_cast<double>(Round((t - now) * 86400000.0)) / 60000.0;
}

// The sign is dropped, so an overdue span reads like time left. A day has 1440 minutes: 90 minutes
// become 0.0625 days, shown as 01:30:00.
QString spanText(const QString &format, double minutes)
{
    return FormatDateTime(format, std::abs(minutes) / 1440);
}

// Holds the file lock of one alarm object; nested holds lock once.
class THold {
public:
    THold(const QString &file, int &depth) : FDepth(depth)
    {
        // flock treats a second open of the lock file as another holder, even within one process,
        // so a nested hold that locked again would wait for itself. RaiseAlarmIfDue nests this way
        // when it loads and saves.
        if (FDepth++ == 0)
            FLock = std::make_unique<TAlarmFileLock>(file);
    }
    ~THold() { --FDepth; }

private:
    int &FDepth;
    std::unique_ptr<TAlarmFileLock> FLock;
};

// One plain counter for the whole process, so the alarm's methods must be called from a single
// thread.
int lockDepth = 0;

} // namespace

TAlarmFileLock::TAlarmFileLock(const QString &file)
{
    // open can create the lock file but not a missing folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    FFd = ::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Blocks until the copy that holds the lock releases it.
    if (FFd >= 0)
        ::flock(FFd, LOCK_EX);
}

TAlarmFileLock::~TAlarmFileLock()
{
    if (FFd >= 0) {
        ::flock(FFd, LOCK_UN);
        ::close(FFd);
    }
}

TAlarm::TAlarm(TAlarmControls &controls, const QString &settingsFile) : FControls(controls), FFile(settingsFile) {}

TAlarm::TAlarm(TAlarmControls &controls, const QString &settingsFile, TSettingsSource settings)
    : FControls(controls), FFile(settingsFile), FSettings(std::move(settings))
{
}

TCustomIniFile &TAlarm::Settings(std::unique_ptr<TCustomIniFile> &own)
{
    // own is filled just in the fallback, which tells the caller which file it got. It must
    // outlive the returned reference.
    if (FSettings)
        if (TCustomIniFile *opened = FSettings())
            return *opened;
    own = std::make_unique<TMemIniFile>(FFile);
    return *own;
}

QString TAlarm::OpenCollection() const
{
    // SaveAlarmSettings stores the path in the same upper case, so loaded and open paths can be
    // compared directly.
    return UpperCaseAscii(FControls.CollectionPath());
}

void TAlarm::LoadAlarmSettings()
{
    THold hold(FFile, lockDepth);
    std::unique_ptr<TCustomIniFile> own;
    const TCustomIniFile &ini = Settings(own);
    // With either key missing, the file's values do not count as known and the next save writes
    // both.
    FFileKnown = ini.ValueExists(Section, TimeKey) && ini.ValueExists(Section, CollectionKey);
    // A missing time keeps the value in memory, while a missing collection becomes empty.
    FAlarmTime = ini.ReadFloat(Section, TimeKey, FAlarmTime);
    FAlarmCollection = ini.ReadString(Section, CollectionKey, QString());
    FFileTime = FAlarmTime;
    FFileCollection = FAlarmCollection;
}

void TAlarm::SaveAlarmSettings()
{
    const QString collection = UpperCaseAscii(FAlarmCollection);
    if (FFileKnown && FFileTime == FAlarmTime && FFileCollection == collection)
        return;
    THold hold(FFile, lockDepth);
    std::unique_ptr<TCustomIniFile> own;
    TCustomIniFile &ini = Settings(own);
    ini.WriteFloat(Section, TimeKey, FAlarmTime);
    ini.WriteString(Section, CollectionKey, collection);
    // Writes to the file read into own stay in memory until UpdateFile, and own ends with this
    // method.
    if (own)
        ini.UpdateFile();
    FFileKnown = true;
    FFileTime = FAlarmTime;
    FFileCollection = collection;
}

void TAlarm::SetAlarmIn(double minutes)
{
    StopAlarm(false);
    // 0.01 minutes is 0.6 seconds. A shift that still ends in the past goes off after that delay.
    minutes = std::max(minutes, 0.01);
    FAlarmTime = Now() + minutes / 1440;
    // Without a collection, the alarm can be claimed by whichever copy finds it due first.
    FAlarmCollection.clear();
    SaveAlarmSettings();
    ShowAlarmCountdown();
}

void TAlarm::AskAlarmMinutes()
{
    double v = 5;
    if (!GetValue(QStringLiteral("Time in minutes:"), v, 0, TMaxLimit(720), TMinLimit(0.01)))
        return;
    SetAlarmIn(v);
    const TDateTime now = Now();
    InfoMsg(QStringLiteral("Alarm set to go off in ") + FormatDateTime(QStringLiteral("h:nn:ss"), v / 1440)
            + QStringLiteral(" min.\r\nNow: ") + FormatDateTime(QStringLiteral("h:nn:ss"), now)
            + QStringLiteral("\r\nAlarm: ") + FormatDateTime(QStringLiteral("h:nn:ss"), now + v / 1440));
}

void TAlarm::ShiftAlarm()
{
    double v = 3;
    if (!GetValue(QStringLiteral("How much time should be added to the next alarm (in minutes)? \r\nCurrent time is ")
                      + FormatDateTime(QStringLiteral("hh:nn:ss"), Now()) + QStringLiteral("\r\n"),
                  v, 0, TMaxLimit(240), TMinLimit(0)))
        return;
    ShiftAlarmBy(v);
}

void TAlarm::ShiftAlarmBy(double minutes)
{
    // Taken before StopAlarm sets the time to 0. With no alarm set, the shift counts from now. An
    // alarm 2 minutes overdue and shifted by 5 goes off in 3 minutes; shifted by 2 it comes to 0
    // and is just stopped.
    const double left = FAlarmTime >= 1 ? minutesUntil(FAlarmTime, Now()) : 0;
    if (minutes == 0)
        return;
    StopAlarm(false);
    if (left + minutes != 0)
        SetAlarmIn(left + minutes);
}

void TAlarm::StopAlarm(bool restoreLearnBar)
{
    try {
        FAlarmCollection.clear();
        FAlarmTime = 0;
        // Storing the time 0 lets the other copies find no alarm at their next load.
        SaveAlarmSettings();
        ResetAlarm();
        FControls.SetButtonCaption(QStringLiteral("Start"));
        if (restoreLearnBar)
            FControls.RestoreLearnBar();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Trouble shutting down the alarm"), &e);
    }
}

void TAlarm::ResetAlarm()
{
    FControls.SetFlicker(false);
    FControls.SetPanel(QStringLiteral("0:00"), apIdle);
    FControls.SetPlanTimer(false, 0);
    FControls.ClosePlayer();
}

void TAlarm::CheckAlarm()
{
    FLastAlarmCheck = Now();
    // While the alarm is still ahead, this call resets the panel and timer, so the countdown must
    // follow it to start them again.
    RaiseAlarmIfDue();
    if (Now() < FAlarmTime)
        ShowAlarmCountdown();
}

void TAlarm::ShowAlarmCountdown()
{
    double left = (FAlarmTime - Now()) * 1440;
    const QString name = FControls.CollectionName();
    if (left < 0) {
        FControls.SetPanel(QStringLiteral("00:00"), apOverdue);
        FControls.SetTrayHint(name + QStringLiteral(" (Quorvalen)"));
        return;
    }
    const QString open = OpenCollection();
    if (open.isEmpty())
        return;
    // 0.1 minutes is 6 seconds. A copy whose collection the alarm does not name waits that much
    // longer, which gives the named one the first turn.
    if (FAlarmCollection != open)
        left += 0.1;
    const double ms = std::nearbyint(left * 60000);
    // Clamped as a double, because converting a value beyond int is undefined. INT_MAX
    // milliseconds are about 24.8 days.
    FControls.SetPlanTimer(true, static_cast<int>(std::clamp(ms, 0.0, static_cast<double>(INT_MAX))));
    FControls.SetButtonCaption(QStringLiteral("Shift"));
    const QString text = spanText(QStringLiteral("hh:nn:ss"), left);
    FControls.SetPanel(text, apCountdown);
    FControls.SetTrayHint(name + text);
}

void TAlarm::RaiseAlarmIfDue()
{
    if (!FControls.ElementWindowExists())
        return;
    try {
        // Load, claim and save as one step against the other copies.
        THold hold(FFile, lockDepth);
        LoadAlarmSettings();
        if (Now() < FAlarmTime) {
            ResetAlarm();
            return;
        }
        if (FAlarmTime > 0 && !FControls.PlayerPlaying()) {
            const QString open = OpenCollection();
            if (FAlarmCollection.isEmpty() || FAlarmCollection == open) {
                // Once this claim is saved, a copy with another collection takes the else branch
                // and flickers without sound.
                if (!open.isEmpty())
                    FAlarmCollection = open;
                SaveAlarmSettings();
                RaiseAlarm();
                PlayAlarmSound();
            } else {
                RaiseAlarm();
            }
        }
        // Covers an alarm that another copy has stopped: the loaded time is 0, so the display here
        // is reset too.
        if (FAlarmTime < 1)
            StopAlarm(false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error raising alarm"), &e);
    }
}

void TAlarm::RaiseAlarm()
{
    // A running flicker marks an alarm already raised, so repeated checks do not show the bar and
    // balloon again.
    if (FControls.FlickerOn())
        return;
    // A failure here is reported, and the flicker and caption below still follow.
    try {
        FControls.ShowAlarmBar();
        FControls.SetPanel(spanText(QStringLiteral("hh:nn:ss"), (Now() - FAlarmTime) * 1440), apFlashYellow);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error showing the alarm dialog box"), &e);
    }
    FControls.SetPlanTimer(false, 0);
    FControls.SetFlicker(true);
    FControls.SetButtonCaption(QStringLiteral("Snooze"));
    FControls.ShowTrayBalloon();
}

void TAlarm::FlashAlarmDisplay()
{
    FAlarmFlash = !FAlarmFlash;
    if (FAlarmFlash)
        FControls.SetPanel(QStringLiteral("Alarm !"), apFlashRed);
    else
        FControls.SetPanel(QStringLiteral("  Alarm !!!"), apFlashYellow);
}

void TAlarm::PlayAlarmSound()
{
    if (FControls.PlayerPlaying())
        return;
    const QString sound = FControls.AlarmSound();
    if (!sound.isEmpty()) {
        FControls.PlaySound(sound);
        return;
    }
    FControls.Beep();
    // With no sound file set, the alarm ends here, and its cleared time is saved before the
    // message appears.
    StopAlarm(false);
    InfoMsg(QStringLiteral("Alarm!\r\nCannot find alarm sound file\r\nUse Toolkit : Plan : Alarm : Choose music"));
}

void TAlarm::DetachAlarmFromCollection()
{
    THold hold(FFile, lockDepth);
    LoadAlarmSettings();
    const QString open = OpenCollection();
    // An alarm claimed for another collection is left alone. Clearing the name keeps the time, so
    // another copy can still claim it.
    if (FAlarmTime >= 1 && !open.isEmpty() && FAlarmCollection == open) {
        FAlarmCollection.clear();
        SaveAlarmSettings();
    }
}
