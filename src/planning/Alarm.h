#pragma once
// The one alarm clock of the program, shared by every running copy through
// bin/alarm.ini ([Alarm] Time, Collection). The copy that first sees a due
// alarm claims it for its collection and plays the sound; the others only
// flicker. TAlarm holds the rules; it drives the main window's and the
// element window's controls through TAlarmControls (tests drive a fake).
#include "platform/DateTime.h"

#include <QString>
#include <functional>
#include <memory>

class TCustomIniFile;

// How the alarm panel looks.
enum TAlarmPanelLook {
    apIdle,      // window colour, black, left-aligned ("0:00")
    apCountdown, // yellow with the time left
    apOverdue,   // white ("00:00")
    apFlashRed,  // red with white text, centred
    apFlashYellow, // yellow with black text, centred
};

// The controls the alarm drives.
class TAlarmControls {
public:
    virtual ~TAlarmControls() = default;
    virtual bool ElementWindowExists() const = 0;
    // The open collection's path (folder and base name) and name; empty when
    // none is open.
    virtual QString CollectionPath() const = 0;
    virtual QString CollectionName() const = 0;
    // The plan timer: fires once after intervalMs; off when !on.
    virtual void SetPlanTimer(bool on, int intervalMs) = 0;
    // The 300 ms flicker timer.
    virtual void SetFlicker(bool on) = 0;
    virtual bool FlickerOn() const = 0;
    virtual void SetButtonCaption(const QString &caption) = 0;
    virtual void SetPanel(const QString &text, TAlarmPanelLook look) = 0;
    virtual void SetTrayHint(const QString &hint) = 0;
    // The tray icon's alarm balloon, only when the icon is visible.
    virtual void ShowTrayBalloon() = 0;
    // The alarm bar in the learning bar's place, and back.
    virtual void ShowAlarmBar() = 0;
    virtual void RestoreLearnBar() = 0;
    // The alarm player.
    virtual bool PlayerPlaying() const = 0;
    virtual void PlaySound(const QString &file) = 0;
    virtual void ClosePlayer() = 0;
    virtual void Beep() = 0;
    // The sound file setting.
    virtual QString AlarmSound() const = 0;
};

class TAlarm {
public:
    // settingsFile is bin/alarm.ini of the program folder, read afresh for
    // every load and save.
    TAlarm(TAlarmControls &controls, const QString &settingsFile);
    // The alarm on the settings file the program keeps open for its run:
    // settings reads that file again (other running copies write it too) and
    // gives it, or null once the program freed it (the alarm then reads
    // settingsFile itself).
    using TSettingsSource = std::function<TCustomIniFile *()>;
    TAlarm(TAlarmControls &controls, const QString &settingsFile, TSettingsSource settings);

    TDateTime AlarmTime() const { return FAlarmTime; }

    void CheckAlarm();
    void RaiseAlarmIfDue();
    void ShowAlarmCountdown();
    void SetAlarmIn(double minutes);
    // Asks for the minutes and sets the alarm (with the confirmation).
    void AskAlarmMinutes();
    // Asks for the minutes to add and shifts the alarm by them.
    void ShiftAlarm();
    // The shift once the minutes are known (an overdue alarm counts its
    // overdue minutes as negative time left).
    void ShiftAlarmBy(double minutes);
    void StopAlarm(bool restoreLearnBar);
    void FlashAlarmDisplay();
    void DetachAlarmFromCollection();

    void LoadAlarmSettings();
    void SaveAlarmSettings();

private:
    void ResetAlarm();
    void RaiseAlarm();
    void PlayAlarmSound();
    QString OpenCollection() const;

    // The settings to read or write now (under the lock): the program's open
    // file read again, else the file read into own.
    TCustomIniFile &Settings(std::unique_ptr<TCustomIniFile> &own);

    TAlarmControls &FControls;
    QString FFile;
    TSettingsSource FSettings;
    TDateTime FAlarmTime = 0;
    QString FAlarmCollection;
    bool FAlarmFlash = false;
    TDateTime FLastAlarmCheck = 0;
    // The values the file held when last read or written: a save writes only
    // what changed, so that an idle check never writes over an alarm that
    // another copy has just set.
    TDateTime FFileTime = 0;
    QString FFileCollection;
    bool FFileKnown = false;
};

// A lock on the companion file <file>.lock, held while the object lives, so
// that a load-claim-save of one copy is not interleaved with another's.
class TAlarmFileLock {
public:
    explicit TAlarmFileLock(const QString &file);
    ~TAlarmFileLock();
    TAlarmFileLock(const TAlarmFileLock &) = delete;
    TAlarmFileLock &operator=(const TAlarmFileLock &) = delete;

private:
    int FFd = -1;
};
