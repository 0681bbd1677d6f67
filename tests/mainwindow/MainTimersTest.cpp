// The repetition stopwatch, the alarm toolbar and the alarm's player, on a
// started program with a fixed clock and fake players.
#include "support/TestPrinters.h"
#include "MainWindowDoubles.h"
#include "StartupFixture.h"

#include "core/dialogs/InputDialogs.h"
#include "database/CollectionSettings.h"
#include "platform/media/MediaDevice.h"
#include "support/FakeMediaDevice.h"
#include "support/ScriptedAnswerer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryFile>
#include <QToolButton>

namespace {

// Times are counted in days, so a minute is 1/1440 of one.
constexpr double Minute = 1.0 / 1440;
constexpr double Second = Minute / 60;

class MainTimers : public StartupFixture {
protected:
    // The clock set for testing lies outside the fixture, so it is cleared here and does not reach
    // the next test.
    ~MainTimers() override { SetNowForTesting(QDateTime()); }
    void SetClock(TDateTime t) { SetNowForTesting(DateTimeToQDateTime(t)); }
    QString Display() const { return Main()->TimerDisplay->text(); }

    // Made with the fixture, before a test calls Start, so the player that the main window holds
    // is a fake one.
    TFakeMediaDevices Devices;
    const TDateTime T0 = EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0);
};

TEST_F(MainTimers, TheStopwatchShowsTheDaysRepetitionTimeAndEachSpanAddsAtMostAMinute)
{
    Start(CollectionPath("Stopwatch.kno"));
    EXPECT_EQ(Display(), " 00:00.000");
    SetClock(T0);
    // The stopwatch starts from the day's repetition time, so this makes the first span count from
    // zero.
    DayFigures.RepTime = 0;
    Main()->TimerOn(false);
    EXPECT_TRUE(Main()->RepetitionTimer->isActive());
    EXPECT_EQ(Main()->TimerButton->text(), "Pause");
    SetClock(T0 + 5 * Minute);
    // The tick is called by hand: the test moves the clock itself and does not wait for the timer.
    Main()->RepetitionTimerTimer();
    EXPECT_EQ(Display(), " 05:00.000");
    Main()->TimerOff();
    EXPECT_FALSE(Main()->RepetitionTimer->isActive());
    EXPECT_EQ(Main()->TimerButton->text(), "Restart");
    // The display ran to five minutes, but the span adds its limit of one: 0 + min(5, 1) = 1
    // minute.
    EXPECT_NEAR(DayFigures.RepTime, Minute, 1e-9);
    EXPECT_NEAR(Main()->LastRepetitionTime(), Minute, 1e-9);

    // The next question starts from the day's repetition time.
    Main()->TimerOn(false);
    Main()->RepetitionTimerTimer();
    EXPECT_EQ(Display(), " 01:00.000");
    SetClock(T0 + 5 * Minute + 20 * Second);
    Main()->TimerOff();
    // This span lasts 20 seconds, below the limit, and is added whole: 1:00 + 0:20 = 1:20.
    EXPECT_NEAR(DayFigures.RepTime, Minute + 20 * Second, 1e-9);

    // Reset while timing: the stopwatch reads less than the day's time, which
    // neither shrinks nor gives a negative span.
    Main()->TimerOn(false);
    Main()->ToolButton25Click();
    EXPECT_EQ(Display(), " 00:00.000");
    SetClock(T0 + 6 * Minute);
    Main()->TimerOff();
    // The stopwatch went from 0:00 at 5:20 to 0:40 at 6:00. That is below the day's 1:20, so
    // nothing is added.
    EXPECT_NEAR(DayFigures.RepTime, Minute + 20 * Second, 1e-9);
    EXPECT_EQ(Main()->LastRepetitionTime(), 0);

    // The button pauses and goes on from where the stopwatch stood.
    Main()->TimerButton->click();
    EXPECT_TRUE(Main()->IsTimerOn);
    // The stopwatch stood at 0:40 when it was stopped, and two more seconds make 0:42.
    SetClock(T0 + 6 * Minute + 2 * Second);
    Main()->RepetitionTimerTimer();
    EXPECT_EQ(Display(), " 00:42.000");
    Main()->TimerButton->click();
    EXPECT_FALSE(Main()->IsTimerOn);
    Exit();
}

TEST_F(MainTimers, TheAlarmToolbarDrivesTheAlarm)
{
    Start(CollectionPath("Alarm.kno"));
    TRecordingAlarm alarm;
    TRecordingStatistics statistics;
    ScriptedAnswerer script;
    QString shownDefault;
    // Queues the answer to the next dialog: it notes the text offered, types its own and presses
    // OK. The minutes are captured by value because the answer runs after this function has
    // returned. It must be queued before the step that opens the dialog.
    auto typeMinutes = [&](const QString &minutes) {
        script.Then(
            [&, minutes](QDialog *d) {
                auto *memo = d->findChild<QPlainTextEdit *>("Memo1");
                shownDefault = memo->toPlainText();
                memo->setPlainText(minutes);
            },
            "OK");
    };
    // No alarm set: an hour is offered; 0 stops the alarm.
    typeMinutes("0");
    Main()->AlarmDisplay->setText("0:00");
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    // Sent as a mouse event to test that the label passes its click on. The event is handled
    // before sendEvent returns, so the dialog has been answered by the next line. The second round
    // calls the handler itself.
    QCoreApplication::sendEvent(Main()->AlarmDisplay, &click);
    EXPECT_EQ(shownDefault, "60");
    EXPECT_EQ(alarm.Calls, QStringList({"StopAlarm false"}));
    EXPECT_EQ(statistics.TimeUpdates, 1);

    // An alarm in 30 minutes is offered as it stands; 15 moves it.
    alarm.Calls.clear();
    alarm.Alarm = Now() + 30 * Minute;
    typeMinutes("15");
    Main()->AlarmDisplayClick();
    EXPECT_EQ(shownDefault, "30");
    EXPECT_EQ(alarm.Calls, QStringList({"SetAlarmIn 15"}));

    alarm.Calls.clear();
    // With this caption the button's click shifts the alarm that is ringing or set, and the
    // caption is back to "Start" by the end.
    Main()->SetAlarmButton->setText("Snooze");
    Main()->SetAlarmButton->click();
    Main()->StopAlarmBtn->click();
    Main()->ResetAlarmButton->click();
    Main()->PlanTimerTimer();
    Main()->AlarmFlickerTimer();
    // The log follows the order of the clicks and ticks above. The stop and reset buttons both
    // stop the alarm and differ in the flag they pass.
    EXPECT_EQ(alarm.Calls, QStringList({"ShiftAlarm", "StopAlarm true", "StopAlarm false", "RaiseAlarmIfDue",
                                        "FlashAlarmDisplay"}));
    EXPECT_EQ(Main()->SetAlarmButton->text(), "Start");
    Exit();
}

TEST_F(MainTimers, TheAlarmSoundRepeatsUntilItsFileIsCleared)
{
    Start(CollectionPath("Ring.kno"));
    auto *player = dynamic_cast<TFakeMediaDevice *>(Main()->PlanAlarm);
    ASSERT_NE(player, nullptr);
    QTemporaryFile sound;
    // A temporary file has no name until it is opened, so this comes before the name is taken.
    ASSERT_TRUE(sound.open());
    player->SetFileName(sound.fileName());
    ASSERT_TRUE(player->Open());
    player->Play();
    // Plays the part of the tune's end. The count of 2 below is the Play above and the repeat that
    // the end sets off.
    player->FinishPlaying();
    EXPECT_EQ(player->Mode(), mpPlaying);
    EXPECT_EQ(player->Calls.count("Play"), 2);
    // Stopped: the player is closed and its file cleared.
    player->Close();
    player->SetFileName(QString());
    // Without a file name the end of playing starts nothing, so the count stays at 2.
    player->FinishPlaying();
    EXPECT_EQ(player->Calls.count("Play"), 2);
    Exit();
}

} // namespace
