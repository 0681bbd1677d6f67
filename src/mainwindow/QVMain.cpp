/*
 * Carries the main window from the command-line argument to the end of the program. The
 * constructor runs FormCreate, which builds the database object, timers, tray icon and menu and
 * reads the settings; OnEntry then opens a collection or ends the program. A close goes through
 * closeEvent to FormCloseQuery, which may refuse it and otherwise closes the collection, and then
 * to FormClose, which frees the element window. The destructor runs FormDestroy, which writes
 * changed settings back. HaltProgram is the short way out: it sets PettyDeactivation, and
 * FormDestroy then returns before it writes anything.
 */
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/SessionEnd.h"

#include "components/media/PlayerPage.h"
#include "contents/LeechManager.h"
#include "core/files/FileTypes.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "core/WindowMessages.h"
#include "core/WindowPlacement.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/LearningRules.h"
#include "mainwindow/startup/AboutBox.h"
#include "mainwindow/Background.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/menu/MainHints.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/menu/Toolbars.h"
#include "mainwindow/options/Options.h"
#include "mainwindow/PickList.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/CollectionPaths.h"
#include "mainwindow/startup/RestoreChannel.h"
#include "mainwindow/startup/SecondStart.h"
#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/help/HelpTopics.h"
#include "planning/PlanWindow.h"
#include "database/seams/PlanningServices.h"
#include "platform/media/MediaDevice.h"
#include "database/seams/StatisticsServices.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QLocalServer>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <unistd.h>

// ---- The command-line argument ----

TArgumentKind ArgumentKind(const QString &argument)
{
    if (argument.isEmpty())
        return TArgumentKind::None;
    const QString upper = UpperCase(argument);
    // An https address is an address as much as an http one.
    if (upper.contains(QLatin1String("HTTP://")) || upper.contains(QLatin1String("HTTPS://"))
        || upper.contains(QLatin1String("FILE://")))
        return TArgumentKind::Address;
    return TArgumentKind::Collection;
}

// ---- Run marker ----
// A per-user local server that exists while the program runs; nothing tests
// it.

namespace {

// Owned here without a Qt parent: made by CreateRunMutex, freed by ReleaseRunMutex, null outside
// that span.
QLocalServer *gRunMarker = nullptr;

} // namespace

void CreateRunMutex()
{
    if (gRunMarker || !ApplicationTitle().contains(QLatin1String("Quorvalen"), Qt::CaseInsensitive))
        return;
    gRunMarker = new QLocalServer;
    // Socket options take effect when listening starts, so they have to be set before listen().
    gRunMarker->setSocketOptions(QLocalServer::UserAccessOption);
    // Another copy's marker stays as it is; this copy then has none.
    gRunMarker->listen(QStringLiteral("Quorvalen-") + QString::number(::getuid()));
}

void ReleaseRunMutex()
{
    try {
        if (gRunMarker)
            gRunMarker->close();
        // Deleting null does nothing, so a second release is harmless.
        delete gRunMarker;
        gRunMarker = nullptr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot release Mutex"), &e);
    }
}

bool RunMutexHeld()
{
    // The object exists even when listen() failed because the name was taken, so the pointer alone
    // does not prove that the marker is held.
    return gRunMarker && gRunMarker->isListening();
}

// ---- Restart entry ----

namespace {

QString gAutostartFolder;

} // namespace

QString AutostartFolder()
{
    // With the usual Linux defaults the standard folder is ~/.config/autostart.
    return gAutostartFolder.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")
               : gAutostartFolder;
}

void SetAutostartFolder(const QString &folder)
{
    gAutostartFolder = folder;
}

QString RestartEntryFile()
{
    return AutostartFolder() + QStringLiteral("/quorvalen-restart.desktop");
}

void DeleteRestartEntry()
{
    // The result is ignored: having no entry to delete is the ordinary case.
    QFile::remove(RestartEntryFile());
}

// ---- The main window ----

TQVMain::TQVMain(TAboutBox *aboutBox, QWidget *parent) : QMainWindow(parent), FAboutBox(aboutBox)
{
    setObjectName(QStringLiteral("QVMain"));
    // Registered before FormCreate, so that code run from there already finds this window through
    // the services. The window registered earlier is kept for the destructor.
    FPreviousServices = Services().SetMainWindow(this);
    SetMainForm(this);
    FormCreate();
}

TQVMain::~TQVMain()
{
    // Runs while the services and MainForm() still lead to this window; they are released only
    // afterwards.
    FormDestroy();
    if (Services().SetMainWindow(FPreviousServices) != this)
        Services().SetMainWindow(nullptr);
    if (MainForm() == this)
        SetMainForm(nullptr);
}

void TQVMain::FormCreate()
{
    setVisible(false);
    QFont mainFont = font();
    mainFont.setPointSize(12);
    setFont(mainFont);
    ProgramSettings.LocalizationName = QStringLiteral("None");
    PettyDeactivation = false;
    OpenLayoutFile();
    CheckLayoutCount();
    MeasureInterfaceFont();
    InstallRegistryWindowHooks();
    // Made before readSettings, which sets the midnight shift on it without a null check.
    FDatabase = std::make_unique<TDatabase>();

    TimeUpdate = new QTimer(this);
    TimeUpdate->setObjectName(QStringLiteral("TimeUpdate"));
    // Only prepared here. OnEntry starts it once a collection has been dealt with, and
    // timeUpdateTimer stops it when the element window is gone.
    TimeUpdate->setInterval(1000);
    connect(TimeUpdate, &QTimer::timeout, this, [this] { timeUpdateTimer(); });
    PlanTimer = new QTimer(this);
    PlanTimer->setObjectName(QStringLiteral("PlanTimer"));
    PlanTimer->setInterval(1000);
    createAlarmBar();
    Toolbars = CreateToolbars(*this);
    // Looked up by object name among the children, so this must follow CreateToolbars, and the
    // button there must keep this name: the next line uses the pointer unchecked.
    HintsButton = findChild<QToolButton *>(QStringLiteral("HintsButton"));
    HintsButton->setChecked(true);
    MediaPlayer1 = NewMediaDevice(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    IdleTimer = new QTimer(this);
    IdleTimer->setObjectName(QStringLiteral("IdleTimer"));
    IdleTimer->setInterval(250);
    connect(IdleTimer, &QTimer::timeout, this, [this] { Idle(); });
    IdleTimer->start();
    FHintFilter = new TAppHintFilter(this);
    FHintFilter->OnStatusTip = [this](const QString &tip) { DisplayAppHint(tip); };
    FHintFilter->OnHelp = [this](int context) { HelpRequested(context); };
    FRestoreChannel = new TRestoreChannel([this] { PostWindowMessage(this, WM_QV_RESTOREFROMTRAY); }, this);
    // The notification-area icon, shown while the program is hidden; its
    // balloon tells of an alarm.
    FTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    FTrayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    // Dynamic properties, which ShowTrayBalloon reads back under the same two names; a renamed
    // property would give an empty balloon.
    FTrayIcon->setProperty("BalloonTitle", QStringLiteral("Alarm sounded in Quorvalen"));
    FTrayIcon->setProperty("BalloonHint", QStringLiteral("Click Quorvalen tray icon to reactivate Quorvalen"));
    // The activation reason is not looked at, so a single click, a double click and the others all
    // restore the program.
    connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this] { RestoreFromTray(); });

    // Placed between two limits: FDatabase must exist, and ScreenWidth and ScreenHeight must still
    // hold the full screen, which is passed to the settings reader before the work area replaces
    // it below.
    readSettings();

    IsTimerOn = false;
    StopWatch.Reset();
    FMainMenu = std::make_unique<TMainMenu>(this);
    AddEditKeyHints();
    // A first host for the menu; OnEntry moves it to the element window once that is there.
    FMainMenu->AttachTo(this);
    UpdatePickListMenu();
    SaveLayoutFromLeechManager = [] { AskNewLayout(false); };

    // The work area replaces the full screen from here on.
    MeasureWorkArea();
    ScreenWidth = WorkAreaWidth;
    ScreenHeight = WorkAreaHeight;

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Inactive, hidden and suspended all count as not active. Going from inactive to
            // hidden therefore calls nothing a second time, because ProgramActive is already
            // false.
            const bool active = state == Qt::ApplicationActive;
            if (StartupWindows().ElWind) {
                if (active && !ProgramActive)
                    ActivateProgram();
                else if (!active && ProgramActive)
                    DeactivateQuorvalen();
            }
            // Set after the comparison above, which needs the old value to see a change. It also
            // follows the state while there is no element window.
            ProgramActive = active;
        });
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &manager) { commitDataRequest(manager); });
    }
}

void TQVMain::readSettings()
{
    TSettingsScreen screen;
    screen.ScreenWidth = ScreenWidth;
    screen.ScreenHeight = ScreenHeight;
    screen.MainFont = FontFromQFont(font());
    screen.FontPixelHeight = QFontInfo(font()).pixelSize();
    screen.CaptionHeight = SystemMetrics.CaptionHeight;
    // Old settings are brought over only while the new file does not exist, and before the
    // settings file is opened.
    if (!QFileInfo(ProgramPath(QStringLiteral("bin/quorvalen.ini"))).isFile())
        MigrateOldSettingsFile(screen);
    OpenSettingsFile();
    // FormDestroy consults this flag and leaves a read-only file unwritten.
    FINIFileReadOnly = TestSettingsFileReadOnly(*INIFile());
    ReadProgramSettings(*INIFile(), screen);
    // The baseline for FormDestroy, which writes only what differs from it. It is taken straight
    // after the read: a program setting changed before this line would count as unchanged and not
    // be saved.
    FSettingsAtStart = ProgramSettingsImage();
    ReadServiceSettings(*this, *INIFile());
    ReadHelpWikiAddress(*INIFile());
    // Replaces the 12-point font that FormCreate set, so the font has to be measured again.
    setFont(FontToQFont(ProgramSettings.Font));
    MeasureInterfaceFont();
    FDatabase->SetMidnightShift(ProgramSettings.MidnightShift);
    ApplyAlarmSoundFallback();
}

QWidget *TQVMain::ElementWindow() const
{
    return StartupWindows().ElWind;
}

void TQVMain::OnEntry(const QString &argument)
{
    try {
        // An address opens no collection, so it cannot clash with a running copy and skips this
        // check. An empty argument is checked too.
        if (ArgumentKind(argument) != TArgumentKind::Address && leaveToRunningCopy(argument))
            return;
        FDatabase->DuringEntry = true;
        RegisterCollectionFileType();
        // Comes before any collection is opened, so the "next collection to open" in its message
        // is still the one stored by the earlier session.
        reportLastTermination();
        LoadYouTubePlayerPage();
        switch (ArgumentKind(argument)) {
        case TArgumentKind::Address:
            openArgumentAddress(argument);
            HaltProgram();
            return;
        case TArgumentKind::Collection: {
            // A copy, because this overload takes the path by reference and may change it, while
            // the argument is const.
            QString path = argument;
            OpenNewDatabase(path, true);
            break;
        }
        case TArgumentKind::None: {
            // A course whose session ended without closing it (a kill, a
            // crash) opens again, so that it is checked and put right, and
            // goes back on the pick-list when it closes.
            QString unclosed = UnclosedCollection(*INIFile());
            if (unclosed.isEmpty())
                OpenLastCollection();
            else
                OpenNewDatabase(unclosed, true);
            break;
        }
        }
        if (ProgramSettings.ShowTips)
            PostWindowMessage(this, WM_QV_SHOWQOD);
        TimeUpdate->start();
        // Takes the menu from this window, which is never shown, to the one the learner sees.
        FMainMenu->AttachTo(ElementWindow());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error entering Quorvalen"), &e);
    }
}

bool TQVMain::leaveToRunningCopy(const QString &argument)
{
    // Open is the one decision that lets the start go on. The other two both reach HaltProgram
    // below and differ only in whether a message comes first.
    const TStartDecision decision = DecideStart(argument, *INIFile());
    switch (decision.Action) {
    case TStartAction::Open:
        return false;
    case TStartAction::TellCollectionInUse:
        ReportCollectionLocked(KnoFileOf(decision.Collection));
        break;
    case TStartAction::SwitchToRunningCopy:
        break;
    }
    // The running copy keeps the collection and its place at the top of the
    // pick-list: this copy ends without writing anything.
    HaltProgram();
    // Makes OnEntry return at once, as HaltProgram has already detached the menu and freed the
    // element window.
    return true;
}

void TQVMain::reportLastTermination()
{
    QString collection, message;
    if (!ReadLastTermination(collection, message))
        return;
    // The placeholders keep the message readable when only part of the record was written: a
    // record without an error text ends with "Error: Not recorded".
    if (collection.isEmpty())
        collection = QStringLiteral("Unknown");
    if (message.isEmpty())
        message = QStringLiteral("Not recorded");
    ErrorMsgDataLoss(QStringLiteral("There were problems with terminating the most recent session\r\n\r\nCollection: ")
                     + collection + QStringLiteral("\r\nNext collection to open: ") + LastOpenDatabaseName(*INIFile())
                     + QStringLiteral("\r\nError: ") + message);
}

void TQVMain::openArgumentAddress(const QString &argument)
{
    // Only web addresses and files are opened; a file that would run asks
    // first (ShellOpenFile).
    const QUrl url(argument.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        OpenURL(argument);
    else if (scheme == QLatin1String("file") && url.isLocalFile())
        ShellOpenFile(url.toLocalFile());
    else
        ErrorMsg(QStringLiteral("Cannot open this address:\r\n") + argument);
}

// ---- Closing ----

void TQVMain::closeEvent(QCloseEvent *event)
{
    // The closing work is done once; a later close event is simply accepted.
    if (FClosed) {
        event->accept();
        return;
    }
    // The element window flashes its feedback from one of its handlers: the
    // close comes once the handler is over, or the window would be freed
    // under it.
    if (FlashingWindow()) {
        // Refused for now and tried again after 10 ms, as often as needed until the flashing is
        // over.
        event->ignore();
        QTimer::singleShot(10, this, &QWidget::close);
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TQVMain::FormCloseQuery(bool &CanClose)
{
    // Only the options and the plan can refuse the close. Once the try block below is reached the
    // answer stays true, even when an exception there is reported, so the program can still be
    // left.
    CanClose = true;
    // An open options window, else an open plan, closes first; the program
    // stays, unless the session is ending.
    if (CloseOptionsWindow() && !FSessionEnding) {
        CanClose = false;
        return;
    }
    // A plan hidden with the program (Hide) closes on the way out, so that
    // its schedule and settings are kept; one in view closes alone.
    if (PlanDlg) {
        // Read before close(), which would change it.
        const bool shown = PlanDlg->isVisible();
        // A plan in view stops the close whether or not it agreed to close, so the learner has to
        // close again. A hidden plan stops it only by refusing. At the end of the session neither
        // holds the program back.
        if ((!PlanDlg->close() || shown) && !FSessionEnding) {
            CanClose = false;
            return;
        }
    }
    try {
        // The graded repetition has to be committed while its collection is still open, hence
        // before CloseOldDatabase.
        if (StartupWindows().ElWind)
            Services().ElementWindow().ExecuteUncommittedRepetition();
        PlanTimer->stop();
        ReleaseRunMutex();
        CloseOldDatabase();
        if (StartupWindows().ElWind) {
            // Required by the call but not used afterwards: the hints are not brought back on the
            // way out.
            bool changed = false;
            SuppressHints(true, changed);
        }
        QToolTip::hideText();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing Quorvalen"), &e);
    }
}

void TQVMain::FormClose()
{
    // Set first, so that a close arriving during the steps below is accepted by closeEvent instead
    // of running them again.
    FClosed = true;
    TimeUpdate->stop();
    RepetitionTimer->stop();
    AlarmFlicker->stop();
    IdleTimer->stop();
    FRestoreChannel->Close();
    if (FMainMenu)
        FMainMenu->Detach();
    // Detached and freed while the element window that carries it still exists.
    FMainMenu.reset();
    FreeElementWindow();
    FTrayIcon->hide();
    emit Closed();
}

void TQVMain::FormDestroy()
{
    // FormDestroy is public and the destructor calls it as well; only the first call does the
    // work.
    if (FDestroyed)
        return;
    FDestroyed = true;
    // Set by HaltProgram: the settings are not written and the collection is not closed here.
    if (PettyDeactivation)
        return;
    try {
        CloseLayoutFile();
        // The database object holds the shift in force, so it is copied back before the settings
        // are compared with their state at the start.
        ProgramSettings.MidnightShift = FDatabase ? FDatabase->MidnightShift() : ProgramSettings.MidnightShift;
        // Only what this run changed: another running copy may have written
        // the rest.
        if (!FINIFileReadOnly && INIFile())
            WriteChangedProgramSettings(*INIFile(), *FSettingsAtStart);
        // Normally FormCloseQuery has closed the collection by now; this covers a window destroyed
        // without being closed.
        if (FDatabase && FDatabase->Opened())
            FDatabase->CloseDatabase();
        FDatabase.reset();
        CloseSettingsFile();
        StopWatch.Reset();
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Error destroying the main window\r\n") + ExceptionMessage(&e));
    }
}

void TQVMain::CloseAtSessionEnd()
{
    if (FClosed)
        return;
    // Must be set before the close begins, as FormCloseQuery reads it to pass over the options and
    // the plan.
    FSessionEnding = true;
    if (QWidget *window = ElementWindow())
        window->close();
    else
        close();
}

void TQVMain::HaltProgram()
{
    QToolTip::hideText();
    // Set before the pending events are processed, so that their handlers, and later FormDestroy,
    // already see it.
    PettyDeactivation = true;
    QCoreApplication::processEvents();
    bool changed = false;
    SuppressHints(true, changed);
    if (StartupWindows().ElWind)
        Services().ElementWindow().DestroyTopic();
    if (FMainMenu)
        FMainMenu->Detach();
    FreeElementWindow();
    // The qualified name reaches the inherited version, which this method overrides; a plain
    // HaltProgram() would call itself without end.
    TQVMainServices::HaltProgram();
}

// ---- Activation ----

void TQVMain::DeactivateQuorvalen()
{
    try {
        QWidget *active = QApplication::activeWindow();
        // This window is never shown, so the element window is remembered in its place. With no
        // active window the pointer becomes null.
        LastActiveForm = active == this ? ElementWindow() : active;
        HideBalloonHint();
        if (Services().ElementWindow().TheElement() != 0)
            Services().ElementWindow().MyDeactivate();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deactivating Quorvalen"), &e);
    }
}

void TQVMain::ActivateProgram()
{
    try {
        TElementWindowServices &elementWindow = Services().ElementWindow();
        const int element = elementWindow.TheElement();
        // Element 0 means that nothing is displayed. When a dialog was brought forward it keeps
        // the focus, and the element window is not raised over it.
        if (element == 0 || BringDialogToFront())
            return;
        bool changed = false;
        // The hints are off while the window is raised; changed passes on to RestoreHints whether
        // this call altered them.
        SuppressHints(true, changed);
        elementWindow.BringToFront();
        RestoreHints(changed);
        elementWindow.SetDefaultFocus();
        if (QWidget *window = ElementWindow())
            PostWindowMessage(window, WM_QV_RESTOREFOCUS, 0, element);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error activating Quorvalen"), &e);
    }
}

// ---- The notification area ----

void TQVMain::MIHideQuorvalenClick(QAction *)
{
    HideToTray();
}

void TQVMain::HideToTray()
{
    try {
        if (FDatabase->Opened())
            setWindowTitle(FDatabase->ApplicationCaption(false));
        const TStartupWindows &w = StartupWindows();
        hide();
        for (QWidget *window : {w.Back.data(), w.Contents.data(), w.Stats.data(), w.ElDataWind.data(),
                                w.StatBar.data(), w.Ancestors.data()})
            if (window)
                window->hide();
        // A collection named "Biology" gives "Biology (Quorvalen)"; without one only "
        // (Quorvalen)" is left.
        FTrayIcon->setToolTip((FDatabase->Opened() ? FDatabase->DatabaseName : QString())
                              + QStringLiteral(" (Quorvalen)"));
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            if (w.ElWind)
                w.ElWind->hide();
            const QIcon icon = QApplication::windowIcon();
            // A tray icon without a picture would not be visible, so the style's desktop icon
            // steps in when the application has none.
            FTrayIcon->setIcon(icon.isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon) : icon);
            FTrayIcon->show();
        } else if (w.ElWind) {
            // Without a notification area the element window waits minimised.
            w.ElWind->showMinimized();
        }
        if (PlanDlg)
            PlanDlg->hide();
        hide();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot hide Quorvalen"), &e);
    }
}

void TQVMain::ShowTrayBalloon()
{
    // The icon is visible only while the program is hidden in a notification area, so at other
    // times no balloon appears.
    if (FTrayIcon->isVisible())
        FTrayIcon->showMessage(FTrayIcon->property("BalloonTitle").toString(),
                               FTrayIcon->property("BalloonHint").toString(), QSystemTrayIcon::Information);
}

void TQVMain::RestoreFromTray()
{
    if (FDatabase->Opened())
        FDatabase->UpdateApplicationTitle();
    FTrayIcon->hide();
    if (QWidget *window = ElementWindow()) {
        // Also undoes the minimising that HideToTray falls back on without a notification area.
        window->showNormal();
        Services().ElementWindow().BringToFront();
    }
    ApplyDefaultLayout();
    Services().ElementWindow().SetDefaultFocus();
}

// ---- The end of the session ----

void TQVMain::commitDataRequest(QSessionManager &)
{
    // Written before the closing is requested, so the entry does not depend on how the closing
    // goes.
    WriteRestartEntry();
    RequestSessionEnd();
}

void TQVMain::WriteRestartEntry()
{
    try {
        // Creates missing parent folders too and does nothing when the folder exists.
        QDir().mkpath(AutostartFolder());
        // The path goes through DesktopExecFor because the Exec key has its own quoting rules, for
        // instance for spaces.
        const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorvalen\nExec=")
                              + DesktopExecFor(QCoreApplication::applicationFilePath())
                              + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
        RewriteFile(RestartEntryFile(), entry.toUtf8());
    } catch (...) {
        // The restart is a convenience: a failure is silent.
    }
}

// ---- Services ----

bool TQVMain::MainFont(QFont &mainFont) const
{
    mainFont = font();
    return true;
}

void TQVMain::HideAboutBox()
{
    // FAboutBox is a QPointer, so it turns null by itself when the about box is deleted; hence the
    // test here and in the other methods that use it.
    if (FAboutBox)
        FAboutBox->HideAboutBox();
}

void TQVMain::FormDestroyed(QWidget *form)
{
    if (LastActiveForm == form)
        LastActiveForm = nullptr;
}

void TQVMain::PictureInstalled(int kind, const QString &file)
{
    if (kind == pkAbout && FAboutBox)
        FAboutBox->LoadPicture(file);
    // Without a background window the picture is neither loaded nor recorded in SettingsInForce.
    if (kind == pkBackground)
        if (TBack *back = BackWindow()) {
            back->LoadPicture(file);
            SettingsInForce.BackgroundPicture = file;
        }
}

// The leading :: in the body selects the free function of the same name; without it the method
// would call itself endlessly. The next two methods rely on the same thing.
void TQVMain::SetDefaultWindowBounds(const QString &windowName)
{
    ::SetDefaultWindowBounds(windowName);
}

void TQVMain::SetDefaultLayout(const QString &layoutName)
{
    ::SetDefaultLayout(layoutName);
}

void TQVMain::ApplyClassicLayout(bool warrior)
{
    ::ApplyClassicLayout(warrior);
}

void TQVMain::WarriorLayout(bool warrior)
{
    // The level is raised before the windows are arranged.
    SetLevel(levProfessional);
    ::ApplyClassicLayout(warrior);
}

void TQVMain::DisableTimeUpdate()
{
    TimeUpdate->stop();
}

bool TQVMain::IsSimplified() const
{
    return IsSimplifiedAt(QuorvalenLevel(), ProgramSettings.LocalizationName);
}

void TQVMain::timeUpdateTimer()
{
    // Without an element window there is nothing to update, so the timer stops itself rather than
    // ticking on every second.
    if (!StartupWindows().ElWind) {
        TimeUpdate->stop();
        return;
    }
    PlanningServices().CheckAlarm();
    StatisticsServices().UpdateTime();
}

void TQVMain::listenForRestore()
{
    // Listens under the path of the open collection, and closes when none is open so that the
    // channel does not answer for a closed one.
    if (FDatabase->Opened())
        FRestoreChannel->Listen(FDatabase->DatabasePath());
    else
        FRestoreChannel->Close();
}

// ---- Menu commands ----

void TQVMain::MIExitClick(QAction *)
{
    // Takes the ordinary route through closeEvent, so an open plan or options window can still
    // keep the program running.
    close();
}

void TQVMain::MIAboutClick(QAction *)
{
    if (FAboutBox)
        FAboutBox->ShowAbout();
}

void TQVMain::MIAboutPictureClick()
{
    // The box is shown only when a picture was really changed.
    if (FAboutBox && FAboutBox->ChangePictureLabelClick())
        MIAboutClick();
}
