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
// the pick-list), MainMessages.cpp (posted messages, the first element, the
// calls that report a changed element), MainTimers.cpp (the timers, the
// repetition stopwatch, the alarm toolbar), MainHints.cpp (hints and the
// status line), SharedDialogs.cpp (the shared file choices, the media player,
// passwords, help and the question of the day).
#include "core/numeric/Stopwatch.h"
#include "core/ServiceTypes.h"
#include "core/Services.h"
#include "components/ComponentData.h"
#include "database/elements/ElementSets.h"
#include "mainwindow/startup/AboutBox.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/menu/MenuRules.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QSessionManager;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QToolButton;
class TAppHintFilter;
class TDatabase;
class TElWind;
class TMainMenu;
class TMediaDevice;
class TPasswordDlg;
class TMemIniFile;
class TRestoreChannel;
class TStatBar;

// The application's title before the title of a collection replaces it.
inline const QString ProductTitle = QStringLiteral("Quorvalen 18");

// The kinds of command-line argument.
enum class TArgumentKind {
    None,       // empty: open the most recent collection
    Collection, // a collection file
    Address,    // contains "http://" or "file://" (any case): opened, then the program ends
};
TArgumentKind ArgumentKind(const QString &argument);

class TQVMain : public QMainWindow, public TMainWindowServices, public TQVMainServices {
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
    // The stopwatch display (250 ms), the alarm's flicker (300 ms) and the
    // idle check of the status line (250 ms).
    QTimer *RepetitionTimer = nullptr;
    QTimer *AlarmFlicker = nullptr;
    QTimer *IdleTimer = nullptr;
    // The duration of the last timed span (days).
    double LastRepetitionTimeValue = 0;

    // The alarm toolbar: the stopwatch (display, pause and restart, reset)
    // and the alarm (shift, countdown panel, stop, reset); the hints switch
    // (on the tools bar).
    QToolBar *AlarmBar = nullptr;
    QLabel *TimerDisplay = nullptr;
    QToolButton *TimerButton = nullptr;
    QToolButton *ToolButton25 = nullptr;
    QToolButton *SetAlarmButton = nullptr;
    QLabel *AlarmDisplay = nullptr;
    QToolButton *StopAlarmBtn = nullptr;
    QToolButton *ResetAlarmButton = nullptr;
    QToolButton *HintsButton = nullptr;

    // The shared player of sounds, and the player of the alarm sound (which
    // plays its file again whenever it ends).
    TMediaDevice *MediaPlayer1 = nullptr;
    TMediaDevice *PlanAlarm = nullptr;
    // The player of the current registry window when that window is active
    // and lists sounds or videos (null when none); the registry window
    // installs it.
    std::function<TMediaDevice *()> ActiveRegistryPlayer;
    // Whether a registry window is open (the registry windows install it).
    std::function<bool()> RegistryWindowExists;
    // The window that was active when the program was left (the element
    // window stands for the main window).
    QPointer<QWidget> LastActiveForm;
    bool ProgramActive = true;

    TDatabase *Database() const { return FDatabase.get(); }
    // The tray icon while the program shows one (null otherwise).
    QSystemTrayIcon *TrayIcon() const { return FTrayIcon; }
    TMainMenu *TheMainMenu() const { return FMainMenu.get(); }
    TAboutBox *AboutBox() const { return FAboutBox; }

    // ---- Start and end ----
    void FormCreate();
    // Opens the first collection: the argument's, or the most recent one;
    // posts the question of the day, starts the time update and puts the menu
    // on the element window. An address argument is opened and ends the
    // program; so does a collection that a running copy holds (SecondStart.h).
    void OnEntry(const QString &argument);
    void FormCloseQuery(bool &CanClose);
    void FormClose();
    void FormDestroy();
    void HaltProgram() override;
    // The desktop session ends (SessionEnd.h): the program closes as the
    // element window's close button closes it, and windows that would keep it
    // open (the options, the plan) close on the way.
    void CloseAtSessionEnd();
    // The program-wide services of MainServices.h.
    QString GetBuildString() const override { return TQVMainServices::GetBuildString(); }
    QString BuildNumber() const override { return TQVMainServices::BuildNumber(); }
    QString BuildDate() const override { return TQVMainServices::BuildDate(); }
    void UnscrambleString(QString &text) const override { TQVMainServices::UnscrambleString(text); }
    TCustomIniFile *INIFile() override { return TQVMainServices::INIFile(); }
    TCustomIniFile *LayoutFile() override { return TQVMainServices::LayoutFile(); }

    // ---- Activation, the notification area, the end of the session ----
    void ActivateProgram();
    void DeactivateQuorvalen();
    void HideToTray();
    void RestoreFromTray();
    // The tray icon's balloon of an alarm, while the icon is shown.
    void ShowTrayBalloon();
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

    // ---- The collection's files (CollectionFiles.cpp) ----
    // The Delete command: deletes the collection after the questions; when
    // nothing is open afterwards the next pick-list entry opens.
    bool DeleteCollection(const QString &path) override;
    void MIDeleteClick();
    // The Rename command: asks the new name, then RenameCollection.
    void Renaming();
    // Renames the open collection's files; a failed move ends the program
    // after telling the user to put the files back.
    bool RenameCollection(const QString &path, bool Verbose);
    void RenameCollectionFile(const QString &file) override;
    // Moves a closed collection's file and folder (paths with or without
    // ".kno"); messages only with Inform.
    bool MoveDatabase(QString Source, QString Destination, bool Inform);
    // Copies (or moves) a closed collection: the disk must hold 1.5 times
    // its size; both files are locked while the folder is copied.
    bool CopyDatabase(const QString &Source, const QString &Destination, bool Move, bool Ask);
    bool CopyDatabase(const QString &source, const QString &destination, bool move) override
    {
        return CopyDatabase(source, destination, move, true);
    }
    // The Move and Copy commands.
    void MoveOrCopyCollection(bool Move);
    void MIBackupClick();
    void MIPropertiesClick();
    // The text of the properties box.
    QString CollectionProperties();
    void MIGarbageClick();
    void MIRecoverClick() { RepairCollection(false); }
    // Runs the repair after its checks and options; true when it ran.
    bool RepairCollection(bool UpgradeMode);
    // The options window on the page stored in the settings.
    void OpenOptions();
    // The free slots of the collection's file space.
    int VacatedStorageSlots() const;
    void MIOwnerClick();
    void MIAuthorClick();
    // Opening the Installation submenu: owner and author by the level.
    void MIInstallationClick();
    // The size of the last copy (the backup reports it).
    int64_t LastCopySize = 0;

    // ---- Registry, search and collection tools (menu/ToolCommands.cpp) ----
    // Brings the first open registry window (in type order) forward.
    void ShowFirstRegistryWindow();
    void MITemplateClick();
    void MiConceptRegistryClick();
    void MILinkRegistryClick();
    void MIReferenceClick();
    void MIFindElementsClick();
    void MIFindSubstringClick();
    void MIFindSelectionClick();
    void MIFindAndReplaceClick();
    void FindNextClick();
    void SearchString(const QString &SearchStr);
    // How the elements to transfer are given.
    enum TTransferMode { tmNode, tmSubset, tmBrowser };
    void TransferElements(TTransferMode How, int ElementNo);
    void TransferNode(int ElementNo) { TransferElements(tmNode, ElementNo); }
    bool EnsureTransferTarget(const QString &Name);
    void ExportNodeAsText(int ElementNo) override;
    void MIExportAsXMLClick();
    // The next subset operation acts on the whole collection.
    void TargetContentsWindow();
    void MIExportDocumentClick();
    void MIExportQAClick();
    void MIProcessCollectionClick();
    void MIReportClick();
    void MICollectionSizeClick();
    // The text of the collection size box.
    QString CollectionSizeReport();
    void MIViewHTMLClick();
    void MIHTMLExportClick();
    void MIViewFAQClick();
    void MIResetClick();
    void MIPublishClick();
    void ImportTranslationFile(const QString &FileName);
    void MIInstallIconsClick();

    // ---- Messages and calls of other windows ----
    // The first element of a freshly opened collection.
    void ShowFirstElement();
    // Runs the repair again and again while an upgrade of the collection
    // still waits for it.
    void CompleteUpgradeRepair();
    void NewParameters(int element) override;
    void CompareDates() override;
    void DateWarning();
    void ParametersChanged(int element);
    void ImportTransfer();
    void SetLevel(int level);
    bool NewTitle(int element, const QString &title) override;
    // Shows the registry window of a type (a registry type's value) on a
    // registry subset (0: all members); false when it could not be shown.
    bool OpenReg(int registryType) override { return OpenRegSubset(registryType, 0); }
    bool OpenRegSubset(int registryType, int subsetNo) override;
    // Opens the registry window of a type and positions its list on a member
    // (message 1063).
    void OpenRegistryAt(int registryType, int member);
    // Closes every registry window (before the collection closes).
    void CloseRegForms() override;
    // Installs RegistryWindowExists and ActiveRegistryPlayer.
    void InstallRegistryWindowHooks();
    // The favourite collections (message 1087): a collection picked from the
    // favourites chooser opens.
    void ShowFavorites() override;

    // ---- Timers and the stopwatch (MainTimers.cpp) ----
    void TimerOn(bool Reset) override;
    void TimerOff() override;
    double LastRepetitionTime() const override { return LastRepetitionTimeValue; }
    // Zeroes the stopwatch (running on when the timer is on) and shows it.
    void ResetStopWatch();
    void TimerButtonClick();
    void ToolButton25Click();
    void RepetitionTimerTimer();
    void PlanTimerTimer();
    void AlarmFlickerTimer();
    void SetAlarmButtonClick();
    void AlarmDisplayClick();
    void StopAlarmBtnClick();
    void ResetAlarmButtonClick();

    // ---- Hints and the status line (MainHints.cpp) ----
    void ShowHints(bool Value) override;
    bool HintsOn() const;
    void DisplayAppHint(const QString &hint);
    void ShowStatusText(const QString &text) override;
    void SetElementSummary(const QString &summary) override;
    void DisplayHint(const QString &text) override;
    void Idle();
    TStatBar *StatBar() const;

    // ---- Shared dialogs, players, passwords, help (SharedDialogs.cpp) ----
    // The text file to write: Folder comes back as the folder used (the
    // collection's temp folder when the chosen one could not be made).
    QString SetTextSaveDialog(QString &Folder, const QString &InitialName);
    QString SetTextSaveDialog(const QString &initialFolder, const QString &initialName) override;
    QString GetTemplateFile() override;
    QString ChooseSubsetFile() override;
    QString GetTextFile(QString &InitialDirectory) override;
    bool OpenReplaceFilter() override;
    void PlaySound(int Posit) override;
    void CloseMediaPlayer() override;
    void OpenPlayer(TMediaDevice *Player, bool CloseIfOpen) override;
    void OpenPlayerDevice(TMediaDevice *Player);
    // Measures the main window's font for the windows that size by it.
    void MeasureInterfaceFont();
    int AskPassword(const QString &Prompt, const QString &Expected) override;
    QWidget *PasswordDialog() const override;
    // The next opening of that collection file asks no password (the program
    // reopens a collection it has just closed itself).
    void SkipNextPassword(const QString &collectionFile);
    void OpenHelpTopic(const QString &key) override;
    // The colour dialog ("ColorDialog1") starting on color; true (color
    // changed) on OK.
    bool ExecuteColorDialog(int32_t &color) override;
    // F1 in a control of that help context.
    void HelpRequested(int context);
    // The question of the day, when the tips file exists.
    void ShowQODDlg();

    // ---- Menu commands ----
    void MIOpenClick(QAction *sender = nullptr);
    void MINewClick(QAction *sender = nullptr);
    void MIExitClick(QAction *sender = nullptr);
    void MIAboutClick(QAction *sender = nullptr);
    void ChooseFromPickList(QAction *item);
    void MIHideQuorvalenClick(QAction *sender = nullptr);

    // ---- The main menu (MenuCommands.cpp) ----
    // The logic of the element window (null while there is none).
    TElWind *ElWindLogic() const;
    // Opening the File menu: Export > Learning process by the memorized
    // count, then the Repair entry.
    void MIFileClick();
    void UpdateRepairMenuItem();
    // File > Import: the repetition history (after its mode), the
    // learning-process backup and a transfer text; File > Export: the
    // learning process of the whole collection, the repetition history and
    // the lexicon.
    void MIImportRepHistoryClick();
    void MIImportLearningClick();
    void MIImportTextClick();
    void MIExportLearningClick();
    void MIExportRepHistoryClick();
    void Lexicon1Click();
    // Edit > Web import > YouTube: the video site's search for the element
    // window's selection (or an asked text).
    void MIYouTubeClick();
    // Edit > Edit text > Apply filter: a chosen filter over every element's
    // texts.
    void MIApplyFilterClick();
    // View > Other > Branch and Toolkit > Random test > Branch: the branch of
    // the knowledge tree's current element.
    void MIBrowseNodeClick();
    void MIRandomNodeClick();
    // Window > Layout > About picture: the about box's picture is chosen,
    // then the box shows it.
    void MIAboutPictureClick();
    // The entries of the File and Help menus by the level, with the pick-list.
    void UpdateMenuLevel();
    void MILevelClick();
    void ActNextLevelExecute();
    void ActPrevLevelExecute();
    void MIEditClick();
    void UpdateMenusMenu() override;
    void MISearchClick();
    void ShowRegistryMenuCount(const QString &entry, int count);
    void MIToolsClick();
    void MIWindowClick();
    void UpdateCustomLayoutMenu();
    void MIHelpClick();
    // Appends the letter that starts editing the same text over the element
    // to the three Edit text entries (run once).
    void AddEditKeyHints();
    void OpenWebPage(TWebAddress page);
    // Asks the text ("Search", "Text to search:") and opens the search.
    void WebSearch(TWebSearch search);
    void MIBugReportClick();
    void OpenWorkload() override;
    void ShowStartupWindow(QWidget *window);
    void ApplyDefaultLayoutCommand();
    void MIStatusBarClick();
    void AddNewElement(uint8_t elementType);
    void DeleteDisplayedElement();
    void MemorizeDisplayedElement();

    // ---- Commands on the element window (menu/ElementCommands.cpp) ----
    // The Esc chain: the find dialog, the title editor, the translation
    // editor, then the element window's own steps.
    void Escape();
    void BringElementWindowUp();
    // Asks an element number, proposing Current; 0 when nothing is chosen.
    int GetElementNoDlg(int Current);
    void MIGoToClick();
    // The go-to-element command of the knowledge tree and the browsers.
    void GoToElement() override { MIGoToClick(); }
    // A component added from the Edit menu, and from the Compose bar (tiled).
    void AddComponentCommand(TComponentType type, TDisplayState state, double fraction);
    void ComposeComponent(TComponentType type, double fraction);
    // Runs an element-window operation by name, the window brought to the
    // front afterwards with toFront.
    void ElementOperation(const QString &operation, bool toFront);
    void EditFirstText(QChar Key);
    void Title1Click();
    void MIEditTextClick();
    void MIAddPronunciationClick();
    // The font dialog on the collection's highlighter font; OK keeps the
    // choice (the element window's Choose highlighter for RTF texts).
    void ChooseRTFHighlighterFont();
    void Cloze1Click();
    void Reference1Click();
    void MIInsertHRClick();
    void MIProcessImageOptionsClick();
    void Plaintext1Click();
    // Opening the hidden Component menu: Tab by the active window.
    void Component1Click();
    void Nextcomponent1Click();
    void MINextComponentClick();
    void ActAddTaskExecute();
    void MIEMailCatClick();
    void MIAddArticleClick();
    void PopUpElementMenu();
    void MIComponentMenuClick();
    void MIContentsMenuClick();
    void MIRegistryMenuClick();
    void MIBrowserMenuClick();
    void PathListButtonClick();
    // The component-menu button over an element without components: a note
    // near the mouse.
    void CompMenu2Click();

    // ---- The current concept group and tasklist (menu/ConceptGroup.cpp) ----
    // Fills a combo with the concept groups (a line's data: its position) and
    // selects SelectedConcept; the combo's Tag (ComboTag) holds the selected
    // position (0: none, and SelectedConcept becomes 0).
    void SetConceptCombo(QComboBox *Combo, int &SelectedConcept) override;
    void SelectDefaultConcept(int Posit) override;
    void VerifyCurrentConcept() override;
    // A concept group (tasklist) at From is being removed: another one
    // becomes current.
    void ChangeConcept(int From) override;
    void ChangeTasklist(int From) override;
    void SetTaskCombo(QComboBox *ComboBox) override;
    void SelectNewTasklist(int Posit);
    void MICreateConceptClick();
    void MICreateTasklistClick();
    void TasklistButtonClick();

    // ---- Toolkit (menu/ToolkitCommands.cpp) ----
    // Mercy rescheduling of the collection's outstanding elements (also
    // message 1089).
    void MIMercyClick();
    void MIRecomputeDifficultiesClick();
    // Builds a new neural queue from the displayed element, logging the
    // activation in the report "Neural analysis <element>".
    void MINeuralAnalysisClick();
    void MIResetFIPriorityClick();
    void MIResetFIClick();
    void MIResetAvgRepetitionTimeClick();
    void MIResetRepetitionHistoryClick();
    void MIResetMatricesClick();
    void MIResetFirstGradeVsAFClick();
    void Gradevsforgettingindex1Click();
    void MIDozemarkClick();
    void MIGenerateReportClick();
    void MIAnalysisClick() override;
    void Graphs4DClick() override;
    void MIMemoryStatusClick();
    void MITotalKnowledgeClick();
    void MIExportDataClick();
    void MICollectDifficultyDataClick();
    void MISaveRecallMatrixClick();
    // The commander, modally (dialogs/CommanderDlg.cpp).
    void MICommanderClick();
    void ShowCommander() override { MICommanderClick(); }
    // The plan of the day, the element window in the display state.
    void MIPlanClick();

    // ---- Tool bars (menu/Toolbars.cpp) ----
    // The four command bars (the alarm bar is AlarmBar).
    std::vector<QToolBar *> Toolbars;
    QToolBar *Toolbar(const QString &name) const;
    QWidget *LearnPanelToolbar(int tab) override;
    // The Compose bar's component-number button: whether it is down, and
    // releasing it as a click does (the number tags go away).
    bool NumberButtonDown() const override;
    void ReleaseNumberButton() override;

    // ---- Learning, browsers, random tests and queues (BrowseCommands.cpp) ----
    void BeginLearning(TLearningMode mode);
    void MILearnClick();
    void MIViewClick();
    void MIRandomizeClick();
    void MIRandomTestsClick();
    void MISortOptionsClick();
    void MIPostponeOptionsClick();
    void OpenBrowser(TBrowserType BType, TBrowserParameters BP);
    void OpenHistoryBrowser() override;
    bool PrepareBrowserParameters(TBrowserType BType, TBrowserParameters &BP);
    void OpenSubsetBrowser(const QString &FileName) override;
    // The task manager, with the shown element's task selected when it
    // belongs to the current tasklist.
    void MITasklistClick();
    // A fixed subset file of the collection's subset folder.
    void OpenFixedSubsetBrowser(const char *name);
    void OpenQueueBrowser(const TQueue *TheQueue) override;
    void BrowseOutstanding(int FirstDay, int LastDay, TWorkloadMode DisplayMode);
    void BrowseOutstandingDays(int FirstDay, int LastDay, int DisplayMode) override
    {
        BrowseOutstanding(FirstDay, LastDay, TWorkloadMode(DisplayMode));
    }
    void BrowseOutstandingElements();
    bool BrowseElements(const QString &SubsetFile, QWidget *TheParent = nullptr) override;
    void SetSubsetBrowserCaption(const QString &caption) override;
    bool OpenElementFilter(int FilterType);
    void CloseBrowsers() override;
    void RefreshBrowsers() override;
    void RefreshElementInBrowsers(int ElementNo);
    bool ActivateBrowser();
    void ShowFirstBrowser();
    // The browser window of a type (null when none is open).
    QWidget *Browser(TBrowserType BType) const;
    void RandomTest(TBrowserType TheType, TBrowserParameters BP, bool Commit);
    void RandomSubsetTest(const QString &FileName);
    void MIRandomizeDrillClick();
    void MIRandomizePendingClick();
    void MIRandomizeRepetitionsClick();
    void MICutDrillsClick();
    void MISortRepsClick();
    void MIAutoSortClick();
    void MIAutoPostponeClick();
    void PostponePreset(TPostponePreset preset);

    // ---- Services of the main window ----
    bool INIFileReadOnly() const override { return FINIFileReadOnly; }
    bool MainFont(QFont &font) const override;
    void HideAboutBox() override;
    bool BringToolWindowToFront() override;
    void FormDestroyed(QWidget *form) override;
    void PictureInstalled(int kind, const QString &file) override;
    void SetDefaultWindowBounds(const QString &windowName) override;
    void SetDefaultLayout(const QString &layoutName) override;
    void ApplyClassicLayout(bool warrior) override;
    // The Warrior layout commands: the Professional level, then the computed
    // arrangement (its warrior variant with warrior).
    void WarriorLayout(bool warrior);

    // ---- Background, freeze and themes (Background.cpp, Themes.cpp) ----
    void InitializeBackground() override;
    void SetDefaultTheme(const QString &theme) override;
    void HideBrowserPicture() override;
    void RestoreBrowserPicture() override;
    void MIBackColorClick();
    void MIBackgroundPictureClick();
    void MIThemesClick();
    void DisableTimeUpdate() override;
    bool IsSimplified() const override;

    // ---- Interface translation (Translation.cpp) ----
    void ReadTranslationTable(const QString &fileName, bool create) override;
    void UpdateTranslatedInterface() override;
    QString CustomInterfaceText(int index) const override;
    QString BuiltInInterfaceText(int index) const override;
    // File > Import > Translation: a text file into the collection's
    // translation registry of a language.
    void MITranslationImportClick();
    // The localization dialog (from the options window).
    void ShowLocalizationDlg();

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
    // A start whose collection a running copy holds leaves it to that copy
    // (which comes to the front, or the learner is told that the collection
    // is in use) and ends; true when it did.
    bool leaveToRunningCopy(const QString &argument);
    void reportLastTermination();
    void openArgumentAddress(const QString &argument);
    // The introductory collection did not open: quit, open another or create one.
    void introductoryCollectionFailed(const QString &path);
    void commitDataRequest(QSessionManager &manager);
    void timeUpdateTimer();
    void createAlarmBar();
    void showStopWatch();
    // The restore channel follows the open collection.
    void listenForRestore();
    // The pick-list is written only when the settings file may be written.
    bool pickListWritable() const;
    // The registry window of a type on a member (its whole list without one).
    void openRegistryOnMember(int registryType, int member);
    // A report about the open collection in an information box, made under
    // the wait cursor; a failure is reported with the text failure.
    void showCollectionReport(const std::function<QString()> &report, const QString &failure);
    // The queue sizes that enable the Learn and View entries.
    TQueueSizes queueSizes() const;

    std::unique_ptr<TDatabase> FDatabase;
    // One browser window per browser type (null while closed).
    std::array<QPointer<QWidget>, 28> FBrowsers;
    std::unique_ptr<TMainMenu> FMainMenu;
    QPointer<TAboutBox> FAboutBox;
    QSystemTrayIcon *FTrayIcon = nullptr;
    bool FINIFileReadOnly = false;
    // The program settings as the start read them.
    std::unique_ptr<TMemIniFile> FSettingsAtStart;
    bool FClosed = false;
    bool FDestroyed = false;
    // The close comes from the end of the session, not from the learner.
    bool FSessionEnding = false;
    // Pick-list entries that failed to open in this run.
    QStringList FFailedEntries;
    TMainWindowServices *FPreviousServices = nullptr;
    TAppHintFilter *FHintFilter = nullptr;
    QPointer<TPasswordDlg> FPasswordDlg;
    TRestoreChannel *FRestoreChannel = nullptr;
    // The machine's lack of a sound output was told (once a run).
    bool FNoSoundOutputTold = false;
    // The player whose file was last told not to play, and that file.
    QPointer<TMediaDevice> FLastFailedPlayer;
    QString FLastFailedFile;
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

