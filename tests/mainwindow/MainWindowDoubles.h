/*
 * Lets a test compare what the main window asked of its services, and in what order, as plain text
 * or counts. Each constructor hands the object to the setter of its service and keeps the one that
 * was installed, and the destructor hands that one back. Doubles of the same service must
 * therefore be destroyed in the reverse order of their making. A few fields are not logs but
 * answers, which the test sets before it drives the window.
 */
#pragma once
// Recording doubles of the windows the main window drives: the knowledge tree
// and the browsers, the statistics window, the alarm and the element window.
// Each installs itself for its lifetime and puts back what was there.
#include "contents/ContentsServices.h"
#include "support/ServiceDoubles.h"
#include "core/Services.h"
#include "planning/PlanningServices.h"
#include "statistics/StatisticsServices.h"

#include <QList>
#include <QStringList>

class TRecordingContents : public TContentsWindowServices {
public:
    TRecordingContents() { FPrevious = SetContentsServices(this); }
    ~TRecordingContents() override { SetContentsServices(FPrevious); }

    // Calls as "<name> <element>" (and " <title>" for titles), in order.
    QStringList Calls;
    void UpdateIcon(int element) override { Calls << QStringLiteral("UpdateIcon %1").arg(element); }
    void UpdateTitle(int element, const QString &title) override
    {
        // The number is filled in first and holds no percent sign, so a title with "%1" in it is
        // written as it is.
        Calls << QStringLiteral("UpdateTitle %1 %2").arg(element).arg(title);
    }
    void RefreshAncestors() override { Calls << QStringLiteral("Ancestors"); }
    // The flag is left out of the log, so a test cannot tell its two values apart.
    void MakeVisible(int element, bool) override { Calls << QStringLiteral("MakeVisible %1").arg(element); }

private:
    // Kept to be put back and not owned: the destructor does not delete it.
    TContentsServices *FPrevious;
};

// Counts its calls instead of listing them, so it shows how often a method was called but not in
// what order.
class TRecordingStatistics : public TStatisticsWindowServices {
public:
    TRecordingStatistics() { FPrevious = SetStatisticsServices(this); }
    ~TRecordingStatistics() override { SetStatisticsServices(FPrevious); }
    int Updates = 0;
    int TimeUpdates = 0;
    void Update() override { ++Updates; }
    void UpdateTime(bool) override { ++TimeUpdates; }
    int MatrixWindows = 0;
    void ShowMemoryMatrices() override { ++MatrixWindows; }

private:
    TStatisticsServices *FPrevious;
};

class TRecordingAlarm : public TPlanningUnitServices {
public:
    TRecordingAlarm() { FPrevious = SetPlanningServices(this); }
    ~TRecordingAlarm() override { SetPlanningServices(FPrevious); }
    QStringList Calls;
    // The answer of AlarmTime, in days like the program's clock. It stays 0, which the alarm
    // dialog takes as no alarm set, until a test assigns it. SetAlarmIn and StopAlarm are logged
    // but do not change it.
    double Alarm = 0;
    void CheckAlarm() override { Calls << QStringLiteral("CheckAlarm"); }
    void RaiseAlarmIfDue() override { Calls << QStringLiteral("RaiseAlarmIfDue"); }
    // A whole number is written without decimals: 15.0 gives "SetAlarmIn 15".
    void SetAlarmIn(double minutes) override { Calls << QStringLiteral("SetAlarmIn %1").arg(minutes); }
    void ShiftAlarm() override { Calls << QStringLiteral("ShiftAlarm"); }
    void StopAlarm(bool restoreLearnBar) override
    {
        // The flag is part of the text, because the stop and reset buttons differ in nothing else
        // here.
        Calls << QStringLiteral("StopAlarm %1").arg(restoreLearnBar ? "true" : "false");
    }
    void FlashAlarmDisplay() override { Calls << QStringLiteral("FlashAlarmDisplay"); }
    double AlarmTime() const override { return Alarm; }

private:
    TPlanningServices *FPrevious;
};

// Stands in for the element window (which must still exist as a window for
// the main window's handlers to run).
class TRecordingElWind : public TNullElementWindow {
public:
    TRecordingElWind() { FPrevious = Services().SetElementWindow(this); }
    ~TRecordingElWind() override { Services().SetElementWindow(FPrevious); }

    // The current element as TheElement reports it. A test may set it, and NewElement moves it.
    int Element = 0;
    QStringList Calls;
    // The number AppendElement gives (0: none added).
    int Appended = 0;
    bool Balloon = false;

    // Answers true so that handlers which first ask for the window go on.
    bool Exists() const override { return true; }
    int TheElement() const override { return Element; }
    void NewElement(int element) override
    {
        Element = element;
        Calls << QStringLiteral("NewElement %1").arg(element);
    }
    void RefreshElement() override { Calls << QStringLiteral("RefreshElement"); }
    void SetWindowCaption(const QString &caption) override { Calls << QStringLiteral("Caption ") + caption; }
    void UpdateElementData(int element) override { Calls << QStringLiteral("ElementData %1").arg(element); }
    void DetectTitleComponent() override { Calls << QStringLiteral("DetectTitleComponent"); }
    int AppendElement(uint8_t type, bool) override
    {
        Calls << QStringLiteral("AppendElement %1").arg(type);
        // The call is logged even when the answer is 0, and the current element stays where it
        // was.
        return Appended;
    }
    bool SetPlainText(int component, const QString &text) override
    {
        Calls << QStringLiteral("SetPlainText %1 %2").arg(component).arg(text);
        return true;
    }
    // The choice is logged as its number in the enumeration.
    void RememberElement(TIntervalChoice choice) override { Calls << QStringLiteral("Remember %1").arg(int(choice)); }
    void CloseSameFilePlayers(TMediaDevice *player) override { Calls << QStringLiteral("CloseSameFilePlayers"); }
    bool HasBalloonHint() const override { return Balloon; }
    void CreateBalloonHint(int delay) override
    {
        // The balloon's state follows the calls, so HasBalloonHint is true from here until
        // FreeBalloonHint.
        Balloon = true;
        Calls << QStringLiteral("CreateBalloonHint %1").arg(delay);
    }
    void FreeBalloonHint() override
    {
        Balloon = false;
        Calls << QStringLiteral("FreeBalloonHint");
    }
    // Hiding is only logged: unlike freeing, it leaves HasBalloonHint as it was.
    void HideBalloonHint() override { Calls << QStringLiteral("HideBalloonHint"); }
    // Left out of the log, so expected lists of calls do not mention it.
    void BringToFront() override {}

private:
    TElementWindowServices *FPrevious;
};
