/*
 * Carries the alarm's orders to the widgets of the main window and the element window and answers
 * its questions about them. The windows are looked up afresh on each call and not stored, so the
 * alarm can run before they exist or after they are gone. When a needed window or widget is
 * missing, an order does nothing and a question gets false or an empty text. ChooseAlarmSoundFile
 * stands apart: it sets the file that AlarmSound later returns.
 */
#include "planning/AlarmControls.h"

#include "core/files/FileKinds.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/media/MediaDevice.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

TQVMain *mainWindow()
{
    return StartupWindows().QVMain;
}

TElWindForm *elementForm()
{
    // Gives null when the element window is gone or is not a TElWindForm, so callers test the
    // result.
    return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
}

TDatabase *openCollection()
{
    TQVMain *main = mainWindow();
    TDatabase *db = main ? main->Database() : nullptr;
    // A database object that is not opened counts as no collection.
    return db && db->Opened() ? db : nullptr;
}

} // namespace

bool TMainAlarmControls::ElementWindowExists() const
{
    return !StartupWindows().ElWind.isNull();
}

QString TMainAlarmControls::CollectionPath() const
{
    TDatabase *db = openCollection();
    return db ? db->DatabasePath() : QString();
}

QString TMainAlarmControls::CollectionName() const
{
    TDatabase *db = openCollection();
    return db ? db->DatabaseName : QString();
}

void TMainAlarmControls::SetPlanTimer(bool on, int intervalMs)
{
    TQVMain *main = mainWindow();
    if (!main || !main->PlanTimer)
        return;
    // Stopped first, because setInterval restarts a running timer, and with on false it must stay
    // off.
    main->PlanTimer->stop();
    main->PlanTimer->setInterval(intervalMs);
    if (on)
        main->PlanTimer->start();
}

void TMainAlarmControls::SetFlicker(bool on)
{
    if (TQVMain *main = mainWindow(); main && main->AlarmFlicker) {
        if (on)
            main->AlarmFlicker->start();
        else
            main->AlarmFlicker->stop();
    }
}

bool TMainAlarmControls::FlickerOn() const
{
    TQVMain *main = mainWindow();
    // TAlarm reads this as the sign that the alarm is already raised.
    return main && main->AlarmFlicker && main->AlarmFlicker->isActive();
}

void TMainAlarmControls::SetButtonCaption(const QString &caption)
{
    if (TQVMain *main = mainWindow(); main && main->SetAlarmButton)
        main->SetAlarmButton->setText(caption);
}

void TMainAlarmControls::SetPanel(const QString &text, TAlarmPanelLook look)
{
    TQVMain *main = mainWindow();
    if (!main || !main->AlarmDisplay)
        return;
    QLabel *panel = main->AlarmDisplay;
    // The style sheet sets both colours on each call, so the white text of apFlashRed does not
    // remain in the next look.
    QString background, color = QStringLiteral("black");
    switch (look) {
    // Read from the palette at each call, so the idle panel takes the current window colour.
    case apIdle: background = QApplication::palette().color(QPalette::Window).name(); break;
    case apCountdown:
    case apFlashYellow: background = QStringLiteral("yellow"); break;
    case apOverdue: background = QStringLiteral("white"); break;
    case apFlashRed:
        background = QStringLiteral("red");
        color = QStringLiteral("white");
        break;
    }
    panel->setAlignment((look == apFlashRed || look == apFlashYellow ? Qt::AlignHCenter : Qt::AlignLeft)
                        | Qt::AlignVCenter);
    panel->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(background, color));
    panel->setText(text);
}

void TMainAlarmControls::SetTrayHint(const QString &hint)
{
    if (TQVMain *main = mainWindow(); main && main->TrayIcon())
        main->TrayIcon()->setToolTip(hint);
}

void TMainAlarmControls::ShowTrayBalloon()
{
    if (TQVMain *main = mainWindow())
        main->ShowTrayBalloon();
}

void TMainAlarmControls::ShowAlarmBar()
{
    TElWindForm *form = elementForm();
    TQVMain *main = mainWindow();
    // Tested before anything changes, so the tab does not move to the alarm when there is no bar
    // to put in place.
    if (!form || !main || !main->AlarmBar)
        return;
    form->LearnbarTabs->setCurrentIndex(ltAlarm);
    form->Logic().ReplaceToolbar(main->AlarmBar);
}

void TMainAlarmControls::RestoreLearnBar()
{
    TElWindForm *form = elementForm();
    if (!form)
        return;
    form->LearnbarTabs->setCurrentIndex(ltLearn);
    form->Logic().ReplaceToolbar(form->LearnBar);
}

bool TMainAlarmControls::PlayerPlaying() const
{
    TQVMain *main = mainWindow();
    // While this is true, RaiseAlarmIfDue does not raise or claim the alarm again.
    return main && main->PlanAlarm && main->PlanAlarm->Mode() == mpPlaying;
}

void TMainAlarmControls::PlaySound(const QString &file)
{
    TQVMain *main = mainWindow();
    if (!main || !main->PlanAlarm)
        return;
    main->PlanAlarm->SetFileName(file);
    // Play follows just a successful Open; a file that cannot be opened stays silent.
    if (main->PlanAlarm->Open())
        main->PlanAlarm->Play();
}

void TMainAlarmControls::ClosePlayer()
{
    if (TQVMain *main = mainWindow(); main && main->PlanAlarm) {
        // The name is dropped along with the device; PlaySound sets a new one before it opens.
        main->PlanAlarm->SetFileName(QString());
        main->PlanAlarm->Close();
    }
}

void TMainAlarmControls::Beep()
{
    QApplication::beep();
}

QString TMainAlarmControls::AlarmSound() const
{
    return ProgramSettings.AlarmFile;
}

void ChooseAlarmSoundFile()
{
    QString start = ProgramSettings.AlarmFile;
    TDatabase *db = openCollection();
    // With no alarm sound set yet, browsing starts from the open collection's WAVPath.
    if (start.isEmpty() && db)
        start = db->WAVPath;
    QString chosen;
    BrowseForRegistryFile(start, rtSound, true, chosen);
    // An empty result leaves both the alarm sound and WAVPath unchanged.
    if (chosen.isEmpty())
        return;
    ProgramSettings.AlarmFile = chosen;
    // The choice also moves the collection's WAVPath: picking "/music/bell.wav" sets it to
    // "/music".
    if (db)
        db->WAVPath = QFileInfo(chosen).absolutePath();
}
