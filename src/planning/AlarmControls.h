#pragma once
// The alarm's controls in the main window (the plan timer, the flicker timer,
// the alarm button and panel, the alarm player, the tray icon) and in the
// element window (the learning-bar tabs and the alarm bar in the learning
// bar's place).
#include "planning/Alarm.h"

class TMainAlarmControls : public TAlarmControls {
public:
    bool ElementWindowExists() const override;
    QString CollectionPath() const override;
    QString CollectionName() const override;
    void SetPlanTimer(bool on, int intervalMs) override;
    void SetFlicker(bool on) override;
    bool FlickerOn() const override;
    void SetButtonCaption(const QString &caption) override;
    void SetPanel(const QString &text, TAlarmPanelLook look) override;
    void SetTrayHint(const QString &hint) override;
    void ShowTrayBalloon() override;
    void ShowAlarmBar() override;
    void RestoreLearnBar() override;
    bool PlayerPlaying() const override;
    void PlaySound(const QString &file) override;
    void ClosePlayer() override;
    void Beep() override;
    QString AlarmSound() const override;
};

// Lets the user pick the sound file (starting in the collection's sound
// folder); the chosen file becomes the alarm sound.
void ChooseAlarmSoundFile();
