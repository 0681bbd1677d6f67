#pragma once
// What the core needs of the windows and subsystems above it: the element
// window, the main window with the start-up code, the import and export code,
// the registries with the file space, the element components with the media
// helpers, and the open collection. The core cannot include their headers, so each is an
// interface here whose default does the least (nothing, false, empty); the
// subsystem above installs its implementation at start-up through Services(),
// and tests install recording doubles.
#include "core/ServiceTypes.h"
#include "platform/DateTime.h"
#include "platform/media/MediaDevice.h"

#include <QList>
#include <QString>
#include <cstdint>

class QFont;
class QLabel;
class QTextEdit;
class QWidget;
class TCustomIniFile;
class TQueue;
class TRegistry;

// How the element window picks the next element (stored as the collection
// setting "Next Element Mode").
enum TNextElementMode : uint8_t { ntTopic, ntElement, ntNumber, ntPending };

// The element window (a process-wide singleton), the element data window and
// the element parameters dialog, as far as the core and the collection use them.
class TElementWindowServices {
public:
    virtual ~TElementWindowServices() = default;

    // Whether the element window exists.
    virtual bool Exists() const { return false; }
    // The number of the displayed element (0 for none).
    virtual int TheElement() const { return 0; }
    virtual TNextElementMode NextElementMode() const { return ntTopic; }
    virtual void SetNextElementMode(TNextElementMode) {}
    // The template of the shown element (0 for none), and a new one for it.
    virtual int TemplateUsed() const { return 0; }
    virtual void SetTemplateUsed(int templatePosition) {}
    // Sets the caption panel's text (the application caption).
    virtual void SetCaptionText(const QString &) {}
    virtual void HideBalloonHint() {}
    // Frees the balloon hint and clears it (when the collection closes).
    virtual void FreeBalloonHint() {}

    // Displays the element.
    virtual void NewElement(int element) {}
    // Re-displays the current element after its data changed.
    virtual void RefreshElement() {}
    // Highlights the search texts in the displayed element again.
    virtual void HighlightSearch() {}
    // Marks the components for reloading.
    virtual void SetElementReload(bool recreateComponents) {}
    // Shows the concept's name in the window.
    virtual void DisplayCurrentConcept(int conceptNo) {}
    // Stops taking input for the displayed element (scripts stopped, pending
    // edits saved) around collection-wide passes; MyActivate resumes it.
    virtual void MyDeactivate() {}
    virtual void MyActivate(bool displayState) {}
    // Leaves the current learning mode (frees the neural queue and, with
    // freeSubset, subset learning) and sets none.
    virtual void CancelTheLearningMode(bool freeSubset) {}
    // Switches the learning mode (a TLearningMode value) without leaving the
    // learning in hand.
    virtual void SetLearningMode(uint8_t mode) {}
    // The learning mode in hand (a TLearningMode value; 0, none, without a
    // window). The collection reads it to decide whether a repetition counts
    // for the measured forgetting index and how a topic interval is computed.
    virtual uint8_t CurrentLearningMode() const { return 0; }
    // Commits a graded repetition that is not yet committed.
    virtual void ExecuteUncommittedRepetition() {}
    // Asks whether to go on with pending elements: 6 Yes, 7 No, 2 Cancel.
    virtual int GoPending() { return 2; }
    // The information box that nothing more is to be learned now.
    virtual void NoMoreItems() {}
    // Shows the element and links the image member into a free or new image
    // component unless it is there already.
    virtual void InsertPictureToElement(int element, int imageMember) {}
    // Deletes every component of the displayed element.
    virtual void DeleteAllComponents() {}
    // Frees the component objects and editors of the displayed element.
    virtual void DestroyQVComponents() {}
    // Gives the focus back to the current component or the learning buttons.
    virtual void SetDefaultFocus() {}
    // Restores the window when minimised, brings it to the front and focuses it.
    virtual void BringToFront() {}
    // Adds the element to the history of visited elements.
    virtual void UpdateHistory(int element) {}
    // Frees the displayed element's components; nothing is displayed then.
    virtual void DestroyTopic() {}
    // Shows the window's controls by the user level.
    virtual void SetAccessMode() {}
    // The hourglass lock: see the element window. The default changes nothing.
    virtual void EnterHourglassLock(bool lock, bool &wasSwapped) { wasSwapped = false; }
    virtual void QuitHourglassLock(bool wasSwapped) {}
    // The window that owns the modal dialogs of the core (none by default).
    virtual QWidget *DialogOwner() const { return nullptr; }

    // The text of the displayed element's first text, RTF or HTML component,
    // and the HTML source of component 1 when that is an HTML component
    // (else empty); false when the element has no such component.
    virtual bool FirstTextComponent(QString &text, QString &htmlSource) const { return false; }

    // The element data window: refresh for an element; clear its repetition data.
    virtual void UpdateElementData(int element) {}
    virtual void ClearRepetitionData() {}

    // The window's own caption (the displayed element's title).
    virtual void SetWindowCaption(const QString &caption) {}
    virtual QString WindowCaption() const { return QString(); }
    // All texts of the displayed element, one line per text (empty until the
    // element window's copy commands give it).
    virtual QString ElementTexts() const { return QString(); }
    // Finds again which component of the displayed element holds its title.
    virtual void DetectTitleComponent() {}
    // Adds a new element of the type (a TElementType value) at the current
    // place of the knowledge tree and displays it; its number, 0 when none was
    // added.
    virtual int AppendElement(uint8_t elementType, bool automatic) { return 0; }
    // Gives component number component of the displayed element the text (a
    // new text member); true on success.
    virtual bool SetPlainText(int component, const QString &text) { return false; }
    // Introduces the displayed element into learning with the first interval
    // chosen as the choice says.
    virtual void RememberElement(TIntervalChoice choice) {}
    // Closes every other player of the displayed element (and of the template
    // element window when one is open) that has the player's file open.
    virtual void CloseSameFilePlayers(TMediaDevice *player) {}
    // The balloon hint of the window (a popup owned by it, also serving the
    // knowledge tree): whether one exists; a new one that shows after the delay.
    virtual bool HasBalloonHint() const { return false; }
    virtual void CreateBalloonHint(int showDelayMs) {}
};

// The main window, the options, the status bar, the about box and the start-up
// code, as far as the core and the collection use them.
class TMainWindowServices {
public:
    virtual ~TMainWindowServices() = default;

    // The orderly forced exit; in the program it does not return.
    virtual void HaltProgram() {}
    // "Quorvalen 18 (Build 18.05, Oct 29, 2020)"; the build number ("18.05")
    // and the build date ("Oct 29, 2020") on their own.
    virtual QString GetBuildString() const { return QString(); }
    virtual QString BuildNumber() const { return QString(); }
    virtual QString BuildDate() const { return QString(); }
    // The modal password dialog: 1 when the typed text equals expected; an empty
    // expected text answers 1 at once. The default refuses every password.
    virtual int AskPassword(const QString &prompt, const QString &expected) { return expected.isEmpty() ? 1 : 0; }
    // Scrambles and unscrambles a stored password in place (the same call does
    // both). Never put the result into a message, a log line or a report.
    virtual void UnscrambleString(QString &text) const {}

    // Hides the about box when it is showing.
    virtual void HideAboutBox() {}
    // The desktop picture that the browsers show while they rebuild: hidden
    // while a message box is up and shown again afterwards.
    virtual void HideBrowserPicture() {}
    virtual void RestoreBrowserPicture() {}
    // Places a window that has no saved placement at its standard position.
    virtual void SetDefaultWindowBounds(const QString &windowName) {}
    // Applies a layout and stores it as the collection's default.
    virtual void SetDefaultLayout(const QString &layoutName) {}
    // The layouts file bin/layout.ini: one section per named layout, keys by
    // window name (none until the layouts code opens it).
    virtual TCustomIniFile *LayoutFile() { return nullptr; }
    // The password dialog while it is open (none by default).
    virtual QWidget *PasswordDialog() const { return nullptr; }
    // Brings to the front the first open one of the windows that come after the
    // core's dialogs in BringDialogToFront's order (the priority dialog, the web
    // dialog ... the registry window); false when none is open.
    virtual bool BringToolWindowToFront() { return false; }

    // The main settings file bin/quorvalen.ini (none until the main window exists).
    virtual TCustomIniFile *INIFile() { return nullptr; }
    // True when the main settings file cannot be written.
    virtual bool INIFileReadOnly() const { return false; }
    // The main window's tool bar that tab 1 (format), 2 (reading), 3 (compose),
    // 4 (tools) or 5 (alarm) of the element window's learn panel shows in the
    // learn bar's place; the element window re-parents it into its learn panel
    // (the main window gives it up first). Null while there is no such bar.
    virtual QWidget *LearnPanelToolbar(int tab) { return nullptr; }
    // Stops the main window's time-update timer.
    virtual void DisableTimeUpdate() {}
    // The main window's font; false while there is no main window.
    virtual bool MainFont(QFont &font) const { return false; }

    // After a change of an element's title: stores the title (one line; an
    // empty one gets the default title) and shows it everywhere; false when the
    // element does not exist.
    virtual bool NewTitle(int element, const QString &title) { return false; }
    // An HTML component's status text for the status bar.
    virtual void ShowStatusText(const QString &text) {}
    // The one-line summary of the displayed element that the status bar shows
    // when it has no hint.
    virtual void SetElementSummary(const QString &summary) {}
    // The component-number button: down while the element window's
    // components show their number tags instead of their contents.
    virtual bool NumberButtonDown() const { return false; }
    // Raises the button and runs its click handler (the tags go away).
    virtual void ReleaseNumberButton() {}
    // The repetition stopwatch: started when a question is shown (with reset,
    // from zero instead of the day's repetition time), stopped when it is
    // answered; the last timed span in days.
    virtual void TimerOn(bool reset) {}
    virtual void TimerOff() {}
    virtual double LastRepetitionTime() const { return 0; }
    // Plays sound registry member position (nothing for 0).
    virtual void PlaySound(int position) {}
    // Closes the main window's own player when it is open (so that one sound
    // of the program plays at a time).
    virtual void CloseMediaPlayer() {}
    // Opens the player's device (closing it first with closeIfOpen), after
    // closing every other player that holds the same file.
    virtual void OpenPlayer(TMediaDevice *player, bool closeIfOpen) {}
    // The save dialogs for a template file and a subset file, and the choice
    // of a text file to read starting in folder (which follows the choice);
    // empty when cancelled.
    virtual QString GetTemplateFile() { return QString(); }
    virtual QString ChooseSubsetFile() { return QString(); }
    virtual QString GetTextFile(QString &folder) { return QString(); }
    // Opens the help page of a help key ("index", "qod" ...).
    virtual void OpenHelpTopic(const QString &key) {}

    // Opens a collection in the main window and shows its first element.
    virtual bool OpenNewDatabase(const QString &path) { return false; }
    // Closes the collection shown in the main window.
    virtual void CloseOldDatabase() {}
    // After a change of an element's scheduling or parameters.
    virtual void NewParameters(int element) {}
    // Warns when the clock looks wrong against the collection's last date.
    virtual void CompareDates() {}
    // Copies (or with move moves) the files of a closed collection (paths
    // without ".kno"); true on success.
    virtual bool CopyDatabase(const QString &source, const QString &destination, bool move) { return false; }
    // Deletes a collection after the questions, reopening another when none
    // is open afterwards.
    virtual bool DeleteCollection(const QString &fileName) { return false; }
    // Renames a collection chosen in the file browser.
    virtual void RenameCollectionFile(const QString &fileName) {}
    // Removes collections that no longer exist from the collection pick-list.
    virtual void DeleteLastSystemUsed() {}
    // True when the user level is below Middle and the interface is localized.
    virtual bool IsSimplified() const { return false; }
    virtual void ShowHints(bool on) {}
    virtual void ReadTranslationTable(const QString &fileName, bool create) {}
    virtual void UpdateTranslatedInterface() {}
    virtual void SetDefaultTheme(const QString &theme) {}
    virtual void RefreshBrowsers() {}
    // Gives Alt+F10 to the context menu of the window the user works in
    // (run when the knowledge tree, a browser or a registry window becomes
    // active).
    virtual void UpdateMenusMenu() {}
    virtual void CloseBrowsers() {}
    virtual void CloseRegForms() {}
    // The shared save dialog for a text file; the chosen path, empty when cancelled.
    virtual QString SetTextSaveDialog(const QString &initialFolder, const QString &initialName) { return QString(); }
    // Lets the user pick a filter file; true when the caller may go on.
    virtual bool OpenReplaceFilter() { return false; }
    // The status bar's hint panel.
    virtual void DisplayHint(const QString &text) {}
    // Makes the concept (a concept-registry position) the current one.
    virtual void SelectDefaultConcept(int conceptNo) {}
    // The concept (tasklist) at position from is being removed: another one
    // becomes current, when there is one.
    virtual void ChangeConcept(int from) {}
    virtual void ChangeTasklist(int from) {}
    // Opens the registry window of a type (a registry type's value); false
    // when it could not be opened.
    virtual bool OpenReg(int registryType) { return false; }
    // Opens the registry window of a type on one of its subsets (0 to 5).
    virtual bool OpenRegSubset(int registryType, int subset) { return OpenReg(registryType); }
    // The background window.
    virtual void InitializeBackground() {}
    // A picture was installed: the about box (kind 0) or the background window
    // (kind 1) shows the file.
    virtual void PictureInstalled(int kind, const QString &file) {}

    // Interface text number index: as the user customised it (empty when not)
    // and built in.
    virtual QString CustomInterfaceText(int index) const { return QString(); }
    virtual QString BuiltInInterfaceText(int index) const { return QString(); }
    // The form is being destroyed: the main window forgets it as the last
    // active form.
    virtual void FormDestroyed(QWidget *form) {}
    // Opens the workload calendar (after a rescheduling of many elements).
    virtual void OpenWorkload() {}
    // Opens the analysis window and the memory matrices window; applies the
    // built-in classic window arrangement (its warrior variant with warrior).
    // Nothing until the windows and the layout manager are there.
    virtual void MIAnalysisClick() {}
    virtual void Graphs4DClick() {}
    virtual void ApplyClassicLayout(bool warrior) {}
    // Opens an element browser on the elements listed in a subset file, and on
    // the elements scheduled from firstDay to lastDay in a workload display
    // mode (0 all, 1 items, 2 topics ...).
    virtual void OpenSubsetBrowser(const QString &fileName) {}
    // The caption of the browser that OpenSubsetBrowser or BrowseElements opened last.
    virtual void SetSubsetBrowserCaption(const QString &caption) {}
    virtual void BrowseOutstandingDays(int firstDay, int lastDay, int displayMode) {}
    // Opens an element browser on the elements of a subset file; false when
    // none opened.
    virtual bool BrowseElements(const QString &subsetFile, QWidget *parent = nullptr) { return false; }
    // The main window's colour dialog on color; true (color changed) on OK.
    virtual bool ExecuteColorDialog(int32_t &color) { return false; }
    // The main window's "Go to element" command (asks for the element).
    virtual void GoToElement() {}
    // The favourite collections, one of which the user may open.
    virtual void ShowFavorites() {}
    // The commander, a modal list of quick commands.
    virtual void ShowCommander() {}
    // The element browser of the most recently visited elements.
    virtual void OpenHistoryBrowser() {}
    // Exports the branch of the element as source text.
    virtual void ExportNodeAsText(int element) {}
    // Opens an element browser on the elements of an in-memory queue.
    virtual void OpenQueueBrowser(const TQueue *queue) {}
};

// The import and export code, as far as the core and the collection use it.
class TExchangeServices {
public:
    virtual ~TExchangeServices() = default;

    // The main HTML filter by its option letters; the default leaves the text as it is.
    virtual void FilterHTML(const QString &text, const QString &optionLetters, QString &filtered) { filtered = text; }
    // Strips empty wrappers from an HTML text.
    virtual void PeelHTML(QString &html) {}
    // Replaces oldText by newText (all occurrences, ignoring case) only inside
    // every element with that tag, closed or not.
    virtual void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText) {}
    // Removes the image, subtitle and video blocks of a title and collapses
    // repeated "Child: " prefixes.
    virtual void CleanTitleMarkers(QString &text) {}
    // The HTML filter options; false when cancelled.
    virtual bool ChooseHTMLFilterOptions() { return false; }
    // The Wikipedia article cleaner over an HTML source (the default leaves it
    // as it is).
    virtual QString CleanWikipediaHTML(const QString &html) { return html; }
    // The dialog that lists the web links of an HTML text (none by default).
    virtual void ShowHyperlinks(const QString &html) {}
    // The platform's known folder for an id ("Profiles" for the user-profiles
    // folder); empty on failure.
    virtual QString GetKnownFolder(const QString &folderId) { return QString(); }
    // Opens the mail program with a message about text to address (an empty
    // address lets the user choose).
    virtual void SendErrorReport(const QString &text, const QString &address) {}
    // Opens the user's mail program with a message to address (addressed to
    // name) with the subject and text: a mailto: address opened by the
    // desktop.
    virtual void SendMailSimple(const QString &address, const QString &subject, const QString &text,
                                const QString &name);
    // True while an import runs (the importing flag, ImportingText).
    bool ImportRunning() const;
    // The option letters the HTML filter currently uses (empty by default).
    virtual QString HTMLFilterOptions() const { return QString(); }
    // The split markers of an article (letters H W X Y Z D C), asked of the
    // user; false when cancelled (the default: no choice to offer).
    virtual bool ChooseSplitMarkers(QString &markers) { return false; }
    // The next section of rest by the markers, cut off rest (the default: the
    // whole rest is one section).
    virtual QString CutNextSection(QString &rest, const QString &markers)
    {
        QString section = rest;
        rest.clear();
        return section;
    }
    // Imports a transfer text file into the open collection.
    virtual void ImportTransferFile(const QString &file) {}

    // ---- Transfer texts of elements ----
    // The options of the next text export: mode (0 none, 1 text, 2 transfer
    // between collections, 3 learning process of all elements, 4 of
    // memorized elements only), components, learning process and repetition
    // history.
    virtual void SetTextExportOptions(int mode, bool components, bool learningProcess, bool repetitionHistory) {}
    // The check list of the three options; false when cancelled.
    virtual bool ChooseTextExportOptions() { return false; }
    // Writes the branch of branchRoot in tree order under the current
    // options; false after a reported failure.
    virtual bool ExportBranchAsText(int branchRoot, const QString &fileName) { return false; }
    // Writes the listed elements, each after its ancestors not yet written
    // (the elements of a subset file likewise); false after a reported
    // failure.
    virtual bool ExportQueueAsText(TQueue &queue, const QString &fileName) { return false; }
    virtual bool ExportSubsetFileAsText(const QString &subsetFile, const QString &fileName) { return false; }
    // The learning-process backup of the branch of branchRoot (1: the whole
    // collection, with its user profile).
    virtual void ExportElementsAsText(int branchRoot) {}
    // The collection text import: 1 a chosen text file, 2 the transfer file,
    // 3 and 4 a chosen learning-process backup. The collection is closed and
    // reopened around it.
    virtual void ImportCollectionText(int mode, const QString &transferFile = QString()) {}
    // The registry text import of a registry's window (a chosen file in
    // folder) and the translation import of a chosen file.
    virtual void ImportRegistryText(TRegistry *registry, const QString &folder) {}
    virtual void ImportTranslationFile(const QString &fileName) {}
    // Asks how the destination's file space takes in the files of imported
    // elements; false when cancelled.
    virtual bool AskFilespaceImportMode() { return true; }
    // Exports the elements of the queue, in its order, as XML; name goes into
    // the proposed file name.
    virtual void ExportToXML(const TQueue &elements, const QString &name) {}
    // The HTML export dialog for the branch of the element.
    virtual void ShowHTMLExport(int startElement) {}
    // The web import dialog with a source filter (0 all, 1 pictures ...).
    virtual void ShowWebImportDialog(int filter) {}
};

// The open collection, as far as the message layer reads it.
class TCollectionContext {
public:
    virtual ~TCollectionContext() = default;

    // A collection is open.
    virtual bool Opened() const { return false; }
    // The collection object exists and its file space has been created.
    virtual bool FilespaceExists() const { return false; }
    // The folder and base name (no extension) of the open collection.
    virtual QString DatabasePath() const { return QString(); }
    // The collection's reports folder.
    virtual QString GetReportPath() const { return QString(); }
    // The text by which messages name an element.
    virtual QString ElementDescription(int element) const { return QString::number(element); }
    // A collection repair holds the collection (its reports collect the
    // messages of what it does).
    virtual bool Recovering() const { return false; }
    // The collection setting "Children Limit" of the section "Append".
    virtual int ChildrenLimit() const { return 100; }
    // An opened collection of an older format still waits for its upgrade.
    virtual bool UpgradePending() const { return false; }
    // The priority queue (null while no collection is open).
    virtual TQueue *PQueue() const { return nullptr; }
    // The collection setting "Author" of the section "Defaults" (empty while
    // the settings are not reachable).
    virtual QString CollectionAuthor() const { return QString(); }
    // The collection settings collection.ini (null while no collection is open).
    virtual TCustomIniFile *INIFile() const { return nullptr; }
    // The calendar of the learning process: today's day number (with the
    // midnight shift, fixed from its first use after the collection opened), the
    // date of a day's midnight and the day number of a date. The default is the
    // plain calendar used while there is no collection object: day numbers are
    // whole days since 30 December 1899, today is today's date.
    virtual int Today() { return int(Date()); }
    virtual TDateTime DayNoToDate(int dayNo) const { return dayNo; }
    virtual int DateToDayNo(TDateTime date) const { return int(date); }

    // The folders remembered for the file dialogs, by the name of the
    // collection's field ("TextPath", "ImagePath", "WAVPath", "VideoPath",
    // "SCRPath", "StylePath", "BinPath", "OLEPath", "SubsetPath" ...), kept with
    // the collection settings. Empty while none is remembered.
    virtual QString RememberedFolder(const QString &field) const { return QString(); }
    virtual void SetRememberedFolder(const QString &field, const QString &folder) {}
    // The collection's subset folder: the remembered one when reachable, else
    // its subsets folder (empty while no collection is open).
    virtual QString GetSubsetPath() { return QString(); }
    // The summary of a collection file shown in a rich-text box; Unusable tells
    // whether the collection cannot be used. The default writes nothing.
    virtual void PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable) { unusable = false; }

    // The tasklists of the collection: the current one becomes tasklist (a
    // tasklist registry member); the current one's name; the next task of a
    // tasklist (0 for none).
    virtual void AssignCurrentTasklist(int tasklist) {}
    virtual QString CurrentTasklistName() const { return QString(); }
    virtual int GetNextTask(int tasklist) { return 0; }
};

// The registries and the file space of the open collection, as far as the core
// uses them.
class TRegistryServices {
public:
    virtual ~TRegistryServices() = default;

    // The type's name as used in words and in registry links, and the type of
    // such a name (rtNone for a name of no registry).
    virtual QString RegistryTypeName(TRegistryType type) const { return QString(); }
    virtual TRegistryType RegistryTypeFromName(const QString &name) const { return rtNone; }
    // The roots of the open collection's file space: the folders that hold the
    // primary and the secondary "elements" folder, without a trailing "/";
    // empty while there is no file space.
    virtual QString PrimarySpace() const { return QString(); }
    virtual QString SecondarySpace() const { return QString(); }
    // The file of a registry member when it is available (empty otherwise).
    virtual QString FileFromPosition(TRegistryType type, int position) { return QString(); }
};

// The element components' picture and media helpers that the core calls.
class TMediaServices {
public:
    virtual ~TMediaServices() = default;

    // Loads a picture file into the label; false for a missing, empty or
    // unreadable file.
    virtual bool LoadImageFile(QLabel *picture, const QString &fileName) { return false; }
    // Writes target as a JPEG picture of source that fits within maxWidth x
    // maxHeight pixels (and maxKB kilobytes unless 0); the limits may come back
    // corrected. True on success.
    virtual bool CompressPicture(const QString &source, const QString &target, int &maxKB, int &maxHeight,
                                 int &maxWidth)
    {
        return false;
    }
    // Converts a picture file into the format that target's extension names.
    virtual bool ConvertImageFormat(const QString &source, const QString &target) { return false; }
    // Strips the extra parameters of a video-site address: true when it is one.
    virtual bool NormalizeYouTubeURL(QString &address) { return false; }
    // Writes the built-in default stylesheet into bin/ when it is missing.
    virtual void EnsureDefaultStyleSheet() {}
    // The browser's description of itself (all empty by default).
    virtual TBrowserData BrowserData() const { return TBrowserData(); }
};

// The one access point. An installed implementation must live while it is
// installed; installing nullptr brings the default back. Each setter returns
// what was installed before (nullptr for the default).
class TServices {
public:
    TElementWindowServices &ElementWindow() const;
    TMainWindowServices &MainWindow() const;
    TExchangeServices &Exchange() const;
    TCollectionContext &Collection() const;
    TRegistryServices &Registries() const;
    TMediaServices &Media() const;

    TElementWindowServices *SetElementWindow(TElementWindowServices *services);
    TMainWindowServices *SetMainWindow(TMainWindowServices *services);
    TExchangeServices *SetExchange(TExchangeServices *services);
    TCollectionContext *SetCollection(TCollectionContext *context);
    TRegistryServices *SetRegistries(TRegistryServices *services);
    TMediaServices *SetMedia(TMediaServices *services);

private:
    TElementWindowServices *FElementWindow = nullptr;
    TMainWindowServices *FMainWindow = nullptr;
    TExchangeServices *FExchange = nullptr;
    TCollectionContext *FCollection = nullptr;
    TRegistryServices *FRegistries = nullptr;
    TMediaServices *FMedia = nullptr;
};

TServices &Services();
