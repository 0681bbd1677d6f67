#pragma once
// What the core needs of the windows and subsystems above it: the element
// window, the main window with the start-up code, the import and export code,
// the registries with the file space, the element components with the media
// helpers, and the open collection. The core cannot include their headers, so
// each is an abstract interface here that the subsystem above implements in
// full and installs through Services(); tests install their own doubles.
#include "core/ServiceTypes.h"
#include "platform/DateTime.h"
#include "platform/media/MediaDevice.h"

#include <QList>
#include <QSize>
#include <QString>
#include <cstdint>

class QComboBox;
class QFont;
class QLabel;
class QObject;
class QTextEdit;
class QWidget;
class TComponentData;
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
    virtual bool Exists() const = 0;
    // The number of the displayed element (0 for none).
    virtual int TheElement() const = 0;
    virtual TNextElementMode NextElementMode() const = 0;
    virtual void SetNextElementMode(TNextElementMode) = 0;
    // The template of the shown element (0 for none), and a new one for it.
    virtual int TemplateUsed() const = 0;
    virtual void SetTemplateUsed(int templatePosition) = 0;
    // Sets the caption panel's text (the application caption).
    virtual void SetCaptionText(const QString &) = 0;
    virtual void HideBalloonHint() = 0;
    // Frees the balloon hint and clears it (when the collection closes).
    virtual void FreeBalloonHint() = 0;

    // Displays the element.
    virtual void NewElement(int element) = 0;
    // Re-displays the current element after its data changed.
    virtual void RefreshElement() = 0;
    // Highlights the search texts in the displayed element again.
    virtual void HighlightSearch() = 0;
    // Marks the components for reloading.
    virtual void SetElementReload(bool recreateComponents) = 0;
    // Shows the concept's name in the window.
    virtual void DisplayCurrentConcept(int conceptNo) = 0;
    // Stops taking input for the displayed element (scripts stopped, pending
    // edits saved) around collection-wide passes; MyActivate resumes it.
    virtual void MyDeactivate() = 0;
    virtual void MyActivate(bool displayState) = 0;
    // Leaves the current learning mode (frees the neural queue and, with
    // freeSubset, subset learning) and sets none.
    virtual void CancelTheLearningMode(bool freeSubset) = 0;
    // Switches the learning mode (a TLearningMode value) without leaving the
    // learning in hand.
    virtual void SetLearningMode(uint8_t mode) = 0;
    // The learning mode in hand (a TLearningMode value; 0, none, without a
    // window). The collection reads it to decide whether a repetition counts
    // for the measured forgetting index and how a topic interval is computed.
    virtual uint8_t CurrentLearningMode() const = 0;
    // Commits a graded repetition that is not yet committed.
    virtual void ExecuteUncommittedRepetition() = 0;
    // Asks whether to go on with pending elements: 6 Yes, 7 No, 2 Cancel.
    virtual int GoPending() = 0;
    // The information box that nothing more is to be learned now.
    virtual void NoMoreItems() = 0;
    // Shows the element and links the image member into a free or new image
    // component unless it is there already.
    virtual void InsertPictureToElement(int element, int imageMember) = 0;
    // Deletes every component of the displayed element.
    virtual void DeleteAllComponents() = 0;
    // Frees the component objects and editors of the displayed element.
    virtual void DestroyQVComponents() = 0;
    // Gives the focus back to the current component or the learning buttons.
    virtual void SetDefaultFocus() = 0;
    // Restores the window when minimised, brings it to the front and focuses it.
    virtual void BringToFront() = 0;
    // Adds the element to the history of visited elements.
    virtual void UpdateHistory(int element) = 0;
    // Frees the displayed element's components; nothing is displayed then.
    virtual void DestroyTopic() = 0;
    // Shows the window's controls by the user level.
    virtual void SetAccessMode() = 0;
    // The hourglass lock: see the element window.
    virtual void EnterHourglassLock(bool lock, bool &wasSwapped) = 0;
    virtual void QuitHourglassLock(bool wasSwapped) = 0;
    // The window that owns the modal dialogs of the core.
    virtual QWidget *DialogOwner() const = 0;

    // The text of the displayed element's first text, RTF or HTML component,
    // and the HTML source of component 1 when that is an HTML component
    // (else empty); false when the element has no such component.
    virtual bool FirstTextComponent(QString &text, QString &htmlSource) const = 0;

    // The element data window: refresh for an element; clear its repetition data.
    virtual void UpdateElementData(int element) = 0;
    virtual void ClearRepetitionData() = 0;

    // The window's own caption (the displayed element's title).
    virtual void SetWindowCaption(const QString &caption) = 0;
    virtual QString WindowCaption() const = 0;
    // All texts of the displayed element, one line per text.
    virtual QString ElementTexts() const = 0;
    // Finds again which component of the displayed element holds its title.
    virtual void DetectTitleComponent() = 0;
    // Adds a new element of the type (a TElementType value) at the current
    // place of the knowledge tree and displays it; its number, 0 when none was
    // added.
    virtual int AppendElement(uint8_t elementType, bool automatic) = 0;
    // Gives component number component of the displayed element the text (a
    // new text member); true on success.
    virtual bool SetPlainText(int component, const QString &text) = 0;
    // Introduces the displayed element into learning with the first interval
    // chosen as the choice says.
    virtual void RememberElement(TIntervalChoice choice) = 0;
    // Closes every other player of the displayed element (and of the template
    // element window when one is open) that has the player's file open.
    virtual void CloseSameFilePlayers(TMediaDevice *player) = 0;
    // The balloon hint of the window (a popup owned by it, also serving the
    // knowledge tree): whether one exists; a new one that shows after the delay.
    virtual bool HasBalloonHint() const = 0;
    virtual void CreateBalloonHint(int showDelayMs) = 0;

    // ---- What the registries, the element components and the knowledge tree use ----
    // The component set of the displayed element, which a collection text
    // import borrows while it runs (null without a window).
    virtual TComponentData *ComponentSet() = 0;
    // Saves the displayed element's components as a new named template of
    // the template registry and attaches it; its position, 0 on failure.
    virtual int SaveAsNamedTemplate(const QString &Name, bool WithObjects) = 0;
    // Adds the flags to the displayed element's modification state, so that
    // its components are saved again.
    virtual void SetModified(TModifyStatus flags) = 0;
    // Whether component compNo of the displayed element is an answer.
    virtual bool IsAnswer(int compNo) const = 0;
    // The component area (the scroll box that holds the components): its
    // size in pixels is what scaled component rectangles are fractions of.
    // Empty while there is no window.
    virtual QSize ComponentAreaSize() const = 0;
    // Reschedules the displayed element interval days from today (-1: asks
    // for the interval); with correctPriority its priority follows the change
    // of interval.
    virtual void JumpIntervalExt(int interval, bool correctPriority) = 0;
    // The reset-history command on the displayed element (it asks first).
    virtual void MIResetRepHistClick() = 0;
    // Inserts a hyperlink text (an internal link form) at the caret of
    // component compNo of the displayed element.
    virtual void InsertLink(int compNo, const QString &link) = 0;
    // Fills the displayed element as a video element: the video template's
    // first (HTML) component gets the video code, read-only, its second the
    // link text; the element is shown again in the display state.
    virtual void ShowVideoElement(const QString &code, const QString &linkText) = 0;
    // Puts every component of the displayed element into the display state
    // (a dialog that works on the element, such as the web import, shows it
    // plainly while it is open).
    virtual void EnterDisplayState() = 0;
    // Leaves whatever mode the window is in, as the Escape key does.
    virtual void EscapeMode() = 0;

    // ---- A component's text: the translation editor and the spelling check ----
    // (The component's text stored again as plain text: SetPlainText of the
    // core's contract.) The component's text member, and pointing the component at another.
    virtual int GetTextItem(int compNo) = 0;
    virtual bool SetTextItem(int compNo, int posit) = 0;
    // Writes the displayed element's components as the modify flags say.
    virtual void SaveComponents() = 0;
    // The length of the component's text; the selection in it (0-based
    // start, length) set and read; the next word after the caret selected;
    // the selected text, and its replacement.
    virtual int GetTextLength(int compNo) = 0;
    virtual void SetTextSelection(int compNo, int start, int length) = 0;
    virtual void GetTextSelection(int compNo, int &start, int &length) = 0;
    virtual void SelectFirstWord(int compNo) = 0;
    virtual QString GetSelectedText(int compNo) = 0;
    virtual void ReplaceSelection(int compNo, const QString &text) = 0;
    // Puts the component into a display state (TDisplayState).
    virtual void SetComponentState(int compNo, uint8_t state) = 0;

    // ---- The component editors ----
    // The colour the component is shown in (TColor; the window colour for
    // none) and its hyperlink (a link member; 0 for none).
    virtual int32_t GetColor(int compNo) = 0;
    virtual int GetHyperlink(int compNo) = 0;
    // Shows the component's position and size (after its editor moved or
    // was resized).
    virtual void ShowSize(int compNo) = 0;
    // The mouse and drag events of an editor, in the component area's
    // coordinates (FormMouseDown: the editor's own); the drag source is the
    // object dragged.
    virtual void FormMouseDown(QObject *sender, int button, int modifiers, int x, int y) = 0;
    virtual void FormMouseMove(QObject *sender, int modifiers, int x, int y) = 0;
    virtual void FormDragOver(QObject *sender, QObject *source, int x, int y, bool &accept) = 0;
    virtual void FormDragDrop(QObject *sender, QObject *source, int x, int y) = 0;
    // The editor of compNo is being dragged: the drop shadow goes, and a
    // mark on the component is cleared (the marks redrawn).
    virtual void HideShadow() = 0;
    virtual void UnmarkComponent(int compNo) = 0;
    // The spelling result memo is hidden while a spelling pad is edited.
    virtual void HideSpellResult() = 0;

    // The element commands of the knowledge tree, run on the displayed element.
    // Displays a new element with the standard template of its type (an item
    // the item template, any other type the topic template).
    virtual void NewElementWithStandardTemplate(int element) = 0;
    // Fills the displayed element from the element-as-text form on the
    // clipboard.
    virtual void PasteElementFromClipboard() = 0;
    // Puts the displayed element on the clipboard in its element-as-text form.
    virtual void CopyElementSource() = 0;
    // Duplicates the displayed element as its next sibling and displays the
    // copy.
    virtual void MIDuplicateClick() = 0;
    // Opens the first text component for editing ('E': every text
    // component; 'Q', 'A': the first question or answer text).
    virtual void EditFirst(QChar key) = 0;
    // Opens the priority dialog of the displayed element.
    virtual void EditPriority() = 0;
    // Executes a repetition of the displayed element now.
    virtual void ForceAndResume() = 0;
    // Shows the ancestors window in normal state with the displayed
    // element's path, the list focused.
    virtual void ShowPath() = 0;
    // Commits an uncommitted repetition and opens the element parameters
    // dialog of the displayed element.
    virtual void EditElementParameters() = 0;
    // Opens the registry of the current component's kind in link mode to
    // link a member to the component.
    virtual void MILinkMemberClick() = 0;
    // The find dialog's Find on the component being searched: the next
    // occurrence of the search text is selected (an HTML text highlights
    // every occurrence first).
    virtual void TextSearchDlgFind() = 0;
};

// The main window, the options, the status bar, the about box and the start-up
// code, as far as the core and the collection use them.
class TMainWindowServices {
public:
    virtual ~TMainWindowServices() = default;

    // The orderly forced exit; in the program it does not return.
    virtual void HaltProgram() = 0;
    // "Quorvalen 18 (Build 18.05, Oct 29, 2020)"; the build number ("18.05")
    // and the build date ("Oct 29, 2020") on their own.
    virtual QString GetBuildString() const = 0;
    virtual QString BuildNumber() const = 0;
    virtual QString BuildDate() const = 0;
    // The modal password dialog: 1 when the typed text equals expected; an empty
    // expected text answers 1 at once.
    virtual int AskPassword(const QString &prompt, const QString &expected) = 0;
    // Scrambles and unscrambles a stored password in place (the same call does
    // both). Never put the result into a message, a log line or a report.
    virtual void UnscrambleString(QString &text) const = 0;

    // Hides the about box when it is showing.
    virtual void HideAboutBox() = 0;
    // The desktop picture that the browsers show while they rebuild: hidden
    // while a message box is up and shown again afterwards.
    virtual void HideBrowserPicture() = 0;
    virtual void RestoreBrowserPicture() = 0;
    // Places a window that has no saved placement at its standard position.
    virtual void SetDefaultWindowBounds(const QString &windowName) = 0;
    // Applies a layout and stores it as the collection's default.
    virtual void SetDefaultLayout(const QString &layoutName) = 0;
    // The layouts file bin/layout.ini: one section per named layout, keys by
    // window name (none while it is not open).
    virtual TCustomIniFile *LayoutFile() = 0;
    // The password dialog while it is open (none otherwise).
    virtual QWidget *PasswordDialog() const = 0;
    // Brings to the front the first open one of the windows that come after the
    // core's dialogs in BringDialogToFront's order (the priority dialog, the web
    // dialog ... the registry window); false when none is open.
    virtual bool BringToolWindowToFront() = 0;

    // The main settings file bin/quorvalen.ini (none while it is not open).
    virtual TCustomIniFile *INIFile() = 0;
    // True when the main settings file cannot be written.
    virtual bool INIFileReadOnly() const = 0;
    // The main window's tool bar that tab 1 (format), 2 (reading), 3 (compose),
    // 4 (tools) or 5 (alarm) of the element window's learn panel shows in the
    // learn bar's place; the element window re-parents it into its learn panel
    // (the main window gives it up first). Null while there is no such bar.
    virtual QWidget *LearnPanelToolbar(int tab) = 0;
    // Stops the main window's time-update timer.
    virtual void DisableTimeUpdate() = 0;
    // The main window's font; false while there is no main window.
    virtual bool MainFont(QFont &font) const = 0;

    // After a change of an element's title: stores the title (one line; an
    // empty one gets the default title) and shows it everywhere; false when the
    // element does not exist.
    virtual bool NewTitle(int element, const QString &title) = 0;
    // An HTML component's status text for the status bar.
    virtual void ShowStatusText(const QString &text) = 0;
    // The one-line summary of the displayed element that the status bar shows
    // when it has no hint.
    virtual void SetElementSummary(const QString &summary) = 0;
    // The component-number button: down while the element window's
    // components show their number tags instead of their contents.
    virtual bool NumberButtonDown() const = 0;
    // Raises the button and runs its click handler (the tags go away).
    virtual void ReleaseNumberButton() = 0;
    // The repetition stopwatch: started when a question is shown (with reset,
    // from zero instead of the day's repetition time), stopped when it is
    // answered; the last timed span in days.
    virtual void TimerOn(bool reset) = 0;
    virtual void TimerOff() = 0;
    virtual double LastRepetitionTime() const = 0;
    // Plays sound registry member position (nothing for 0).
    virtual void PlaySound(int position) = 0;
    // Closes the main window's own player when it is open (so that one sound
    // of the program plays at a time).
    virtual void CloseMediaPlayer() = 0;
    // Opens the player's device (closing it first with closeIfOpen), after
    // closing every other player that holds the same file.
    virtual void OpenPlayer(TMediaDevice *player, bool closeIfOpen) = 0;
    // The save dialogs for a template file and a subset file, and the choice
    // of a text file to read starting in folder (which follows the choice);
    // empty when cancelled.
    virtual QString GetTemplateFile() = 0;
    virtual QString ChooseSubsetFile() = 0;
    virtual QString GetTextFile(QString &folder) = 0;
    // Opens the help page of a help key ("index", "qod" ...).
    virtual void OpenHelpTopic(const QString &key) = 0;

    // Opens a collection in the main window and shows its first element.
    virtual bool OpenNewDatabase(const QString &path) = 0;
    // Closes the collection shown in the main window.
    virtual void CloseOldDatabase() = 0;
    // After a change of an element's scheduling or parameters.
    virtual void NewParameters(int element) = 0;
    // Warns when the clock looks wrong against the collection's last date.
    virtual void CompareDates() = 0;
    // Copies (or with move moves) the files of a closed collection (paths
    // without ".kno"); true on success.
    virtual bool CopyDatabase(const QString &source, const QString &destination, bool move) = 0;
    // Deletes a collection after the questions, reopening another when none
    // is open afterwards.
    virtual bool DeleteCollection(const QString &fileName) = 0;
    // Renames a collection chosen in the file browser.
    virtual void RenameCollectionFile(const QString &fileName) = 0;
    // Removes collections that no longer exist from the collection pick-list.
    virtual void DeleteLastSystemUsed() = 0;
    // True when the user level is below Middle and the interface is localized.
    virtual bool IsSimplified() const = 0;
    virtual void ShowHints(bool on) = 0;
    virtual void ReadTranslationTable(const QString &fileName, bool create) = 0;
    virtual void UpdateTranslatedInterface() = 0;
    virtual void SetDefaultTheme(const QString &theme) = 0;
    virtual void RefreshBrowsers() = 0;
    // Gives Alt+F10 to the context menu of the window the user works in
    // (run when the knowledge tree, a browser or a registry window becomes
    // active).
    virtual void UpdateMenusMenu() = 0;
    virtual void CloseBrowsers() = 0;
    virtual void CloseRegForms() = 0;
    // The shared save dialog for a text file; the chosen path, empty when cancelled.
    virtual QString SetTextSaveDialog(const QString &initialFolder, const QString &initialName) = 0;
    // Lets the user pick a filter file; true when the caller may go on.
    virtual bool OpenReplaceFilter() = 0;
    // The status bar's hint panel.
    virtual void DisplayHint(const QString &text) = 0;
    // Makes the concept (a concept-registry position) the current one.
    virtual void SelectDefaultConcept(int conceptNo) = 0;
    // The concept (tasklist) at position from is being removed: another one
    // becomes current, when there is one.
    virtual void ChangeConcept(int from) = 0;
    virtual void ChangeTasklist(int from) = 0;
    // Fills a combo box with the concept groups (each line's data its
    // position) and selects selectedConcept; a group that is not listed shows
    // "#deleted concept# (Pos=<n>)" (0: "None") and selectedConcept becomes
    // 0. The box's Tag holds the selected position.
    virtual void SetConceptCombo(QComboBox *combo, int &selectedConcept) = 0;
    // Fills a combo box with the tasklists, the current one selected.
    virtual void SetTaskCombo(QComboBox *combo) = 0;
    // Checks the current concept group and stores it repaired when it had to
    // be repaired (after its branch lost elements).
    virtual void VerifyCurrentConcept() = 0;
    // Opens the registry window of a type (a registry type's value); false
    // when it could not be opened.
    virtual bool OpenReg(int registryType) = 0;
    // Opens the registry window of a type on one of its subsets (0 to 5).
    virtual bool OpenRegSubset(int registryType, int subset) = 0;
    // The background window.
    virtual void InitializeBackground() = 0;
    // A picture was installed: the about box (kind 0) or the background window
    // (kind 1) shows the file.
    virtual void PictureInstalled(int kind, const QString &file) = 0;

    // Interface text number index: as the user customised it (empty when not)
    // and built in.
    virtual QString CustomInterfaceText(int index) const = 0;
    virtual QString BuiltInInterfaceText(int index) const = 0;
    // The form is being destroyed: the main window forgets it as the last
    // active form.
    virtual void FormDestroyed(QWidget *form) = 0;
    // Opens the workload calendar (after a rescheduling of many elements).
    virtual void OpenWorkload() = 0;
    // Opens the analysis window and the memory matrices window; applies the
    // built-in classic window arrangement (its warrior variant with warrior).
    virtual void MIAnalysisClick() = 0;
    virtual void Graphs4DClick() = 0;
    virtual void ApplyClassicLayout(bool warrior) = 0;
    // Opens an element browser on the elements listed in a subset file, and on
    // the elements scheduled from firstDay to lastDay in a workload display
    // mode (0 all, 1 items, 2 topics ...).
    virtual void OpenSubsetBrowser(const QString &fileName) = 0;
    // The caption of the browser that OpenSubsetBrowser or BrowseElements opened last.
    virtual void SetSubsetBrowserCaption(const QString &caption) = 0;
    virtual void BrowseOutstandingDays(int firstDay, int lastDay, int displayMode) = 0;
    // Opens an element browser on the elements of a subset file; false when
    // none opened.
    virtual bool BrowseElements(const QString &subsetFile, QWidget *parent = nullptr) = 0;
    // The main window's colour dialog on color; true (color changed) on OK.
    virtual bool ExecuteColorDialog(int32_t &color) = 0;
    // The main window's "Go to element" command (asks for the element).
    virtual void GoToElement() = 0;
    // The favourite collections, one of which the user may open.
    virtual void ShowFavorites() = 0;
    // The commander, a modal list of quick commands.
    virtual void ShowCommander() = 0;
    // The element browser of the most recently visited elements.
    virtual void OpenHistoryBrowser() = 0;
    // Exports the branch of the element as source text.
    virtual void ExportNodeAsText(int element) = 0;
    // Opens an element browser on the elements of an in-memory queue.
    virtual void OpenQueueBrowser(const TQueue *queue) = 0;
};

// The import and export code, as far as the core and the collection use it.
class TExchangeServices {
public:
    virtual ~TExchangeServices() = default;

    // The main HTML filter by its option letters.
    virtual void FilterHTML(const QString &text, const QString &optionLetters, QString &filtered) = 0;
    // Strips empty wrappers from an HTML text.
    virtual void PeelHTML(QString &html) = 0;
    // Replaces oldText by newText (all occurrences, ignoring case) only inside
    // every element with that tag, closed or not.
    virtual void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText) = 0;
    // Removes the image, subtitle and video blocks of a title and collapses
    // repeated "Child: " prefixes.
    virtual void CleanTitleMarkers(QString &text) = 0;
    // The HTML filter options; false when cancelled.
    virtual bool ChooseHTMLFilterOptions() = 0;
    // The Wikipedia article cleaner over an HTML source.
    virtual QString CleanWikipediaHTML(const QString &html) = 0;
    // The dialog that lists the web links of an HTML text.
    virtual void ShowHyperlinks(const QString &html) = 0;
    // The platform's known folder for an id ("Profiles" for the user-profiles
    // folder); empty on failure.
    virtual QString GetKnownFolder(const QString &folderId) = 0;
    // Opens the mail program with a message about text to address (an empty
    // address lets the user choose).
    virtual void SendErrorReport(const QString &text, const QString &address) = 0;
    // Opens the user's mail program with a message to address (addressed to
    // name) with the subject and text: a mailto: address opened by the
    // desktop.
    virtual void SendMailSimple(const QString &address, const QString &subject, const QString &text,
                                const QString &name) = 0;
    // True while an import runs (the importing flag, ImportingText).
    bool ImportRunning() const;
    // The option letters the HTML filter currently uses.
    virtual QString HTMLFilterOptions() const = 0;
    // The split markers of an article (letters H W X Y Z D C), asked of the
    // user; false when cancelled.
    virtual bool ChooseSplitMarkers(QString &markers) = 0;
    // The next section of rest by the markers, cut off rest.
    virtual QString CutNextSection(QString &rest, const QString &markers) = 0;
    // Imports a transfer text file into the open collection.
    virtual void ImportTransferFile(const QString &file) = 0;

    // ---- Transfer texts of elements ----
    // The options of the next text export: mode (0 none, 1 text, 2 transfer
    // between collections, 3 learning process of all elements, 4 of
    // memorized elements only), components, learning process and repetition
    // history.
    virtual void SetTextExportOptions(int mode, bool components, bool learningProcess, bool repetitionHistory) = 0;
    // The check list of the three options; false when cancelled.
    virtual bool ChooseTextExportOptions() = 0;
    // Writes the branch of branchRoot in tree order under the current
    // options; false after a reported failure.
    virtual bool ExportBranchAsText(int branchRoot, const QString &fileName) = 0;
    // Writes the listed elements, each after its ancestors not yet written
    // (the elements of a subset file likewise); false after a reported
    // failure.
    virtual bool ExportQueueAsText(TQueue &queue, const QString &fileName) = 0;
    virtual bool ExportSubsetFileAsText(const QString &subsetFile, const QString &fileName) = 0;
    // The learning-process backup of the branch of branchRoot (1: the whole
    // collection, with its user profile).
    virtual void ExportElementsAsText(int branchRoot) = 0;
    // The collection text import: 1 a chosen text file, 2 the transfer file,
    // 3 and 4 a chosen learning-process backup. The collection is closed and
    // reopened around it.
    virtual void ImportCollectionText(int mode, const QString &transferFile = QString()) = 0;
    // The registry text import of a registry's window (a chosen file in
    // folder) and the translation import of a chosen file.
    virtual void ImportRegistryText(TRegistry *registry, const QString &folder) = 0;
    virtual void ImportTranslationFile(const QString &fileName) = 0;
    // Asks how the destination's file space takes in the files of imported
    // elements; false when cancelled.
    virtual bool AskFilespaceImportMode() = 0;
    // Exports the elements of the queue, in its order, as XML; name goes into
    // the proposed file name.
    virtual void ExportToXML(const TQueue &elements, const QString &name) = 0;
    // The HTML export dialog for the branch of the element.
    virtual void ShowHTMLExport(int startElement) = 0;
    // The web import dialog with a source filter (0 all, 1 pictures ...).
    virtual void ShowWebImportDialog(int filter) = 0;
};

// The open collection, as far as the message layer reads it.
class TCollectionContext {
public:
    virtual ~TCollectionContext() = default;

    // A collection is open.
    virtual bool Opened() const = 0;
    // The collection object exists and its file space has been created.
    virtual bool FilespaceExists() const = 0;
    // The folder and base name (no extension) of the open collection.
    virtual QString DatabasePath() const = 0;
    // The collection's reports folder.
    virtual QString GetReportPath() const = 0;
    // The text by which messages name an element.
    virtual QString ElementDescription(int element) const = 0;
    // A collection repair holds the collection (its reports collect the
    // messages of what it does).
    virtual bool Recovering() const = 0;
    // The collection setting "Children Limit" of the section "Append".
    virtual int ChildrenLimit() const = 0;
    // An opened collection of an older format still waits for its upgrade.
    virtual bool UpgradePending() const = 0;
    // The priority queue (null while no collection is open).
    virtual TQueue *PQueue() const = 0;
    // The collection setting "Author" of the section "Defaults" (empty while
    // the settings are not reachable).
    virtual QString CollectionAuthor() const = 0;
    // The collection settings collection.ini (null while no collection is open).
    virtual TCustomIniFile *INIFile() const = 0;
    // The calendar of the learning process: today's day number (with the
    // midnight shift, fixed from its first use after the collection opened), the
    // date of a day's midnight and the day number of a date; the
    // plain calendar (PlainToday ...) while no collection is open.
    virtual int Today() = 0;
    virtual TDateTime DayNoToDate(int dayNo) const = 0;
    virtual int DateToDayNo(TDateTime date) const = 0;

    // The folders remembered for the file dialogs, by the name of the
    // collection's field ("TextPath", "ImagePath", "WAVPath", "VideoPath",
    // "SCRPath", "StylePath", "BinPath", "OLEPath", "SubsetPath" ...), kept with
    // the collection settings. Empty while none is remembered.
    virtual QString RememberedFolder(const QString &field) const = 0;
    virtual void SetRememberedFolder(const QString &field, const QString &folder) = 0;
    // The collection's subset folder: the remembered one when reachable, else
    // its subsets folder (empty while no collection is open).
    virtual QString GetSubsetPath() = 0;
    // The summary of a collection file shown in a rich-text box; Unusable tells
    // whether the collection cannot be used.
    virtual void PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable) = 0;

    // The tasklists of the collection: the current one becomes tasklist (a
    // tasklist registry member); the current one's name; the next task of a
    // tasklist (0 for none).
    virtual void AssignCurrentTasklist(int tasklist) = 0;
    virtual QString CurrentTasklistName() const = 0;
    virtual int GetNextTask(int tasklist) = 0;
};

// The registries and the file space of the open collection, as far as the core
// uses them.
class TRegistryServices {
public:
    virtual ~TRegistryServices() = default;

    // The type's name as used in words and in registry links, and the type of
    // such a name (rtNone for a name of no registry).
    virtual QString RegistryTypeName(TRegistryType type) const = 0;
    virtual TRegistryType RegistryTypeFromName(const QString &name) const = 0;
    // The roots of the open collection's file space: the folders that hold the
    // primary and the secondary "elements" folder, without a trailing "/";
    // empty while there is no file space.
    virtual QString PrimarySpace() const = 0;
    virtual QString SecondarySpace() const = 0;
    // The file of a registry member when it is available (empty otherwise).
    virtual QString FileFromPosition(TRegistryType type, int position) = 0;
};

// The element components' picture and media helpers that the core calls.
class TMediaServices {
public:
    virtual ~TMediaServices() = default;

    // Loads a picture file into the label; false for a missing, empty or
    // unreadable file.
    virtual bool LoadImageFile(QLabel *picture, const QString &fileName) = 0;
    // Writes target as a JPEG picture of source that fits within maxWidth x
    // maxHeight pixels (and maxKB kilobytes unless 0); the limits may come back
    // corrected. True on success.
    virtual bool CompressPicture(const QString &source, const QString &target, int &maxKB, int &maxHeight,
                                 int &maxWidth) = 0;
    // Converts a picture file into the format that target's extension names.
    virtual bool ConvertImageFormat(const QString &source, const QString &target) = 0;
    // Strips the extra parameters of a video-site address: true when it is one.
    virtual bool NormalizeYouTubeURL(QString &address) = 0;
    // Writes the built-in default stylesheet into bin/ when it is missing.
    virtual void EnsureDefaultStyleSheet() = 0;
    // The browser's description of itself (empty texts where it gives none).
    virtual TBrowserData BrowserData() const = 0;
};

// The calendar of the learning process while there is no collection object:
// day numbers are whole days since 30 December 1899, today is today's date.
int PlainToday();
inline TDateTime PlainDayNoToDate(int dayNo) { return dayNo; }
inline int PlainDateToDayNo(TDateTime date) { return int(date); }

// The one access point. An installed implementation must live while it is
// installed; each setter returns what was installed before (nullptr for
// none). The element window, the main window and the collection object with
// its registries come and go: while one of them is not installed, its access
// point answers as the program does without it (no window shown, no
// collection open, nothing done). The import and export code and the media
// helpers are installed at start-up, before their first use.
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
};

TServices &Services();
