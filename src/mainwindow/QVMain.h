#pragma once
// The main window: the program's owner of its settings, of the one collection
// object, of the main menu and of the life of the open collection. It is never
// shown: its menu is shown on the element window, and other windows reach it
// through the services (it is Services().MainWindow() while it lives) or
// through the messages they post to it.
//
// Its creation reads the program settings; OnEntry opens the first
// collection; its close commits a graded repetition and closes the collection;
// its destruction writes the settings back. HaltProgram ends the program
// without any of that.
//
// The code is split by concern: QVMain.cpp (start, close, activation, tray,
// session end), Collections.cpp (opening, closing, creating collections and
// the pick-list), MainMessages.cpp (posted messages, the first element).
#include "core/Stopwatch.h"
#include "mainwindow/AboutBox.h"
#include "mainwindow/MainServices.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QSessionManager;
class QSystemTrayIcon;
class QTimer;
class TDatabase;
class TMainMenu;

// The application's title before the title of a collection replaces it.
inline const QString ProductTitle = QStringLiteral("Quorvalen 18");

// The kinds of command-line argument.
enum class TArgumentKind {
    None,       // empty: open the most recent collection
    Collection, // a collection file
    Address,    // contains "http://" or "file://" (any case): opened, then the program ends
};
TArgumentKind ArgumentKind(const QString &argument);

class TQVMain : public QMainWindow, public TQVMainServices {
    Q_OBJECT
public:
    // Runs FormCreate. aboutBox is the splash window (may be null).
    explicit TQVMain(TAboutBox *aboutBox = nullptr, QWidget *parent = nullptr);
    // Runs FormDestroy.
    ~TQVMain() override;

    // ---- State ----
    bool PettyDeactivation = false;
    bool IsTimerOn = false;
    TStopWatch StopWatch;
    // The transfer text file between collections.
    QString TransferFile;
    QTimer *TimeUpdate = nullptr;
    QTimer *PlanTimer = nullptr;
    // The window that was active when the program was left (the element
    // window stands for the main window).
    QPointer<QWidget> LastActiveForm;
    bool ProgramActive = true;

    TDatabase *Database() const { return FDatabase.get(); }
    TMainMenu *TheMainMenu() const { return FMainMenu.get(); }
    TAboutBox *AboutBox() const { return FAboutBox; }

    // ---- Start and end ----
    void FormCreate();
    // Opens the first collection: the argument's, or the most recent one;
    // posts the question of the day, starts the time update and puts the menu
    // on the element window. An address argument is opened and ends the
    // program.
    void OnEntry(const QString &argument);
    void FormCloseQuery(bool &CanClose);
    void FormClose();
    void FormDestroy();
    void HaltProgram() override;

    // ---- Activation, the notification area, the end of the session ----
    void ActivateProgram();
    void DeactivateQuorvalen();
    void HideToTray();
    void RestoreFromTray();
    // The desktop session ends: the program is started again at the next
    // login (an autostart entry that the next start deletes).
    void WriteRestartEntry();

    // ---- Collections ----
    // Opens the collection at path (it may come back changed: the
    // introductory collection for an empty path, a located moved collection).
    // True when a collection was opened or the failure was handed on.
    bool OpenNewDatabase(QString &path, bool CheckFolders);
    bool OpenNewDatabase(const QString &path) override;
    void CloseOldDatabase() override;
    // Opens "System1" of the pick-list until a collection is open; entries
    // that failed in this run are skipped.
    void OpenLastCollection();
    void AddToCollectionPickList(const QString &path);
    void DeleteLastSystemUsed() override;
    void UpdatePickListMenu();
    QString AskCollectionPath(const QString &defaultName, bool AllowCurrent);
    void PickAndCreateNewCollection();
    bool CreateNewCollection(const QString &path);
    bool DeleteCollectionFiles(const QString &path);
    void SetAccessMode();
    void CloseChildWindows();

    // ---- Messages and calls of other windows ----
    // The first element of a freshly opened collection.
    void ShowFirstElement();
    // Runs the repair that a pending upgrade of the collection still needs;
    // nothing until the repair command is there.
    void CompleteUpgradeRepair();
    void NewParameters(int element) override;
    void CompareDates() override;
    void DateWarning();
    void ParametersChanged(int element);
    void ImportTransfer();
    void SetLevel(int level);

    // ---- Menu commands ----
    void MIOpenClick(QAction *sender = nullptr);
    void MINewClick(QAction *sender = nullptr);
    void MIExitClick(QAction *sender = nullptr);
    void MIAboutClick(QAction *sender = nullptr);
    void ChooseFromPickList(QAction *item);
    void MIHideQuorvalenClick(QAction *sender = nullptr);

    // ---- Services of the main window ----
    bool INIFileReadOnly() const override { return FINIFileReadOnly; }
    bool MainFont(QFont &font) const override;
    void HideAboutBox() override;
    bool BringToolWindowToFront() override;
    void FormDestroyed(QWidget *form) override;
    void PictureInstalled(int kind, const QString &file) override;
    void SetDefaultWindowBounds(const QString &windowName) override;
    void DisableTimeUpdate() override;
    bool IsSimplified() const override;

    // The window the menu and the first element are shown on (null when gone).
    QWidget *ElementWindow() const;

signals:
    // The window closed: the program's message loop ends.
    void Closed();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void reportLastTermination();
    void openArgumentAddress(const QString &argument);
    // The introductory collection did not open: quit, open another or create one.
    void introductoryCollectionFailed(const QString &path);
    void commitDataRequest(QSessionManager &manager);
    void timeUpdateTimer();
    // The pick-list is written only when the settings file may be written.
    bool pickListWritable() const;

    std::unique_ptr<TDatabase> FDatabase;
    std::unique_ptr<TMainMenu> FMainMenu;
    QPointer<TAboutBox> FAboutBox;
    QSystemTrayIcon *FTrayIcon = nullptr;
    bool FINIFileReadOnly = false;
    bool FClosed = false;
    bool FDestroyed = false;
    // Pick-list entries that failed to open in this run.
    QStringList FFailedEntries;
    TMainWindowServices *FPreviousServices = nullptr;
};

// The run marker: a per-user local server that exists while the program runs
// (made only when the application's title names the product). Nothing tests
// it; a second copy of the program simply has none.
void CreateRunMutex();
void ReleaseRunMutex();
bool RunMutexHeld();

// Where the session's restart entry is written: the user's autostart folder
// (tests point it elsewhere; empty brings the standard one back).
QString AutostartFolder();
void SetAutostartFolder(const QString &folder);
// The restart entry's file in that folder.
QString RestartEntryFile();
// Deletes the restart entry left by the end of the last session.
void DeleteRestartEntry();
