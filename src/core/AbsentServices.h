/*
 * Gives the core a do-nothing implementation of four service interfaces, so calling code can go
 * through the same virtual calls whether or not the real objects exist. The classes have no
 * fields: setters drop their argument and the matching getters keep giving the same constant,
 * whatever the order of calls. Most answers are fixed values; a few depend on the argument, go to
 * a sibling method or use the plain calendar functions. Callers still have to test what they get,
 * because pointer answers are null and several reference parameters are left unwritten when the
 * result is false.
 */
#pragma once
// What the core's services are while their window or object does not exist:
// before the element window and the main window are built and after they are
// gone, and while no collection object exists. Nothing is shown and nothing is
// done; questions get false, 0 or an empty text (a forced exit ends the
// process at once). Services() gives these until the real ones are installed.
#include "core/Services.h"

#include <cstdlib>

// The program while its element window does not exist: nothing is shown and
// nothing is done to an element.
class TNoElementWindow : public TElementWindowServices {
public:
    bool Exists() const override { return false; }
    int TheElement() const override { return 0; }
    // Stays ntTopic even after SetNextElementMode was given another mode, since that setter stores
    // nothing. Code that saves, changes and restores the mode must not expect to read its change
    // back.
    TNextElementMode NextElementMode() const override { return ntTopic; }
    void SetNextElementMode(TNextElementMode) override {}
    int TemplateUsed() const override { return 0; }
    void SetTemplateUsed(int templatePosition) override {}
    void SetCaptionText(const QString &) override {}
    void HideBalloonHint() override {}
    void FreeBalloonHint() override {}
    void NewElement(int element) override {}
    void RefreshElement() override {}
    void HighlightSearch() override {}
    void SetElementReload(bool recreateComponents) override {}
    void DisplayCurrentConcept(int conceptNo) override {}
    void MyDeactivate() override {}
    void MyActivate(bool displayState) override {}
    void CancelTheLearningMode(bool freeSubset) override {}
    void SetLearningMode(uint8_t mode) override {}
    uint8_t CurrentLearningMode() const override { return 0; }
    void ExecuteUncommittedRepetition() override {}
    // Not 0 like most integer answers of this class, so a caller that tests the result as a
    // condition takes the other branch here. Keep the value when bringing these stubs into line
    // with each other.
    int GoPending() override { return 2; }
    void NoMoreItems() override {}
    void InsertPictureToElement(int element, int imageMember) override {}
    void DeleteAllComponents() override {}
    void DestroyQVComponents() override {}
    void SetDefaultFocus() override {}
    void BringToFront() override {}
    void UpdateHistory(int element) override {}
    void DestroyTopic() override {}
    void SetAccessMode() override {}
    // The out parameter has to be written although no lock is taken: the caller hands the same
    // flag to QuitHourglassLock later, and an uninitialised bool would be read there.
    void EnterHourglassLock(bool lock, bool &wasSwapped) override { wasSwapped = false; }
    void QuitHourglassLock(bool wasSwapped) override {}
    // In Qt a null parent makes a dialog a top-level window, so a dialog can still be built with
    // this owner.
    QWidget *DialogOwner() const override { return nullptr; }
    // Neither string is touched, so after false they hold whatever the caller had in them; test
    // the result before using them.
    bool FirstTextComponent(QString &text, QString &htmlSource) const override { return false; }
    void UpdateElementData(int element) override {}
    void ClearRepetitionData() override {}
    void SetWindowCaption(const QString &caption) override {}
    QString WindowCaption() const override { return QString(); }
    QString ElementTexts() const override { return QString(); }
    void DetectTitleComponent() override {}
    // Creates nothing and gives 0, the same number TheElement answers with. A caller must check
    // for it before filling in the supposed new element.
    int AppendElement(uint8_t elementType, bool automatic) override { return 0; }
    bool SetPlainText(int component, const QString &text) override { return false; }
    void RememberElement(TIntervalChoice choice) override {}
    void CloseSameFilePlayers(TMediaDevice *player) override {}
    // Remains false even right after CreateBalloonHint, so nothing may wait in a loop for the hint
    // to appear.
    bool HasBalloonHint() const override { return false; }
    void CreateBalloonHint(int showDelayMs) override {}
    TComponentData *ComponentSet() override { return nullptr; }
    int SaveAsNamedTemplate(const QString &Name, bool WithObjects) override { return 0; }
    void SetModified(TModifyStatus flags) override {}
    bool IsAnswer(int compNo) const override { return false; }
    // A default-constructed QSize is -1 by -1 and not 0 by 0. isValid() is false for it, and
    // arithmetic on its width or height starts from -1.
    QSize ComponentAreaSize() const override { return {}; }
    void JumpIntervalExt(int interval, bool correctPriority) override {}
    void MIResetRepHistClick() override {}
    void InsertLink(int compNo, const QString &link) override {}
    void ShowVideoElement(const QString &code, const QString &linkText) override {}
    void EnterDisplayState() override {}
    void EscapeMode() override {}
    int GetTextItem(int compNo) override { return 0; }
    bool SetTextItem(int compNo, int posit) override { return false; }
    void SaveComponents() override {}
    int GetTextLength(int compNo) override { return 0; }
    void SetTextSelection(int compNo, int start, int length) override {}
    // Both outputs are written, giving an empty selection at position 0. This agrees with
    // GetTextLength, which gives 0, so start + length never passes the end of the text.
    void GetTextSelection(int compNo, int &start, int &length) override { start = length = 0; }
    void SelectFirstWord(int compNo) override {}
    QString GetSelectedText(int compNo) override { return QString(); }
    void ReplaceSelection(int compNo, const QString &text) override {}
    void SetComponentState(int compNo, uint8_t state) override {}
    // Negative, so it lies outside the range 0 to 0xFFFFFF of a plain 24-bit colour: as 32 bits it
    // is 0xFFFFFFF0, with the top byte set.
    int32_t GetColor(int compNo) override { return -16; }
    int GetHyperlink(int compNo) override { return 0; }
    void ShowSize(int compNo) override {}
    void FormMouseDown(QObject *sender, int button, int modifiers, int x, int y) override {}
    void FormMouseMove(QObject *sender, int modifiers, int x, int y) override {}
    // Overwrites whatever the caller had preset, so a drag is refused even when accept came in as
    // true.
    void FormDragOver(QObject *sender, QObject *source, int x, int y, bool &accept) override { accept = false; }
    void FormDragDrop(QObject *sender, QObject *source, int x, int y) override {}
    void HideShadow() override {}
    void UnmarkComponent(int compNo) override {}
    void HideSpellResult() override {}
    // Forwards through the virtual NewElement, which is empty here. A subclass that overrides only
    // NewElement therefore changes this method too.
    void NewElementWithStandardTemplate(int element) override { NewElement(element); }
    void PasteElementFromClipboard() override {}
    void CopyElementSource() override {}
    void MIDuplicateClick() override {}
    void EditFirst(QChar key) override {}
    void EditPriority() override {}
    void ForceAndResume() override {}
    void ShowPath() override {}
    void EditElementParameters() override {}
    void MILinkMemberClick() override {}
    void TextSearchDlgFind() override {}
};


// The program before its main window is built and after it is gone: no
// settings files, no bars or dialogs of the main window; a forced exit ends
// the process at once.
class TNoMainWindow : public TMainWindowServices {
public:
    // std::_Exit runs no destructors and no atexit handlers, and buffered output may stay
    // unwritten. Data that must survive has to be on disk before this call; the process reports
    // status 0.
    void HaltProgram() override { std::_Exit(0); }
    QString GetBuildString() const override { return QString(); }
    QString BuildNumber() const override { return QString(); }
    QString BuildDate() const override { return QString(); }
    // With no dialog to show, the answer rests on expected alone and prompt is ignored: an empty
    // expected text gives 1, any other text gives 0.
    int AskPassword(const QString &prompt, const QString &expected) override { return expected.isEmpty() ? 1 : 0; }
    // The text is edited in place by contract, so doing nothing leaves the caller with exactly
    // what it passed in.
    void UnscrambleString(QString &text) const override {}
    void HideAboutBox() override {}
    void HideBrowserPicture() override {}
    void RestoreBrowserPicture() override {}
    void SetDefaultWindowBounds(const QString &windowName) override {}
    void SetDefaultLayout(const QString &layoutName) override {}
    TCustomIniFile *LayoutFile() override { return nullptr; }
    QWidget *PasswordDialog() const override { return nullptr; }
    bool BringToolWindowToFront() override { return false; }
    TCustomIniFile *INIFile() override { return nullptr; }
    // False does not mean that a settings file can be written: INIFile gives null here, so the
    // pointer must be tested first.
    bool INIFileReadOnly() const override { return false; }
    QWidget *LearnPanelToolbar(int tab) override { return nullptr; }
    void DisableTimeUpdate() override {}
    // The caller's font is left as it was, so it keeps its own choice when the result is false.
    bool MainFont(QFont &font) const override { return false; }
    bool NewTitle(int element, const QString &title) override { return false; }
    void ShowStatusText(const QString &text) override {}
    void SetElementSummary(const QString &summary) override {}
    bool NumberButtonDown() const override { return false; }
    void ReleaseNumberButton() override {}
    void TimerOn(bool reset) override {}
    void TimerOff() override {}
    double LastRepetitionTime() const override { return 0; }
    void PlaySound(int position) override {}
    void CloseMediaPlayer() override {}
    void OpenPlayer(TMediaDevice *player, bool closeIfOpen) override {}
    QString GetTemplateFile() override { return QString(); }
    QString ChooseSubsetFile() override { return QString(); }
    // Only the returned name is empty; folder keeps the value the caller passed in.
    QString GetTextFile(QString &folder) override { return QString(); }
    void OpenHelpTopic(const QString &key) override {}
    bool OpenNewDatabase(const QString &path) override { return false; }
    void CloseOldDatabase() override {}
    void NewParameters(int element) override {}
    void CompareDates() override {}
    // Nothing is copied, and with move set the source stays where it is. A caller must not clean
    // up the source after false.
    bool CopyDatabase(const QString &source, const QString &destination, bool move) override { return false; }
    bool DeleteCollection(const QString &fileName) override { return false; }
    void RenameCollectionFile(const QString &fileName) override {}
    void DeleteLastSystemUsed() override {}
    bool IsSimplified() const override { return false; }
    void ShowHints(bool on) override {}
    void ReadTranslationTable(const QString &fileName, bool create) override {}
    void UpdateTranslatedInterface() override {}
    void SetDefaultTheme(const QString &theme) override {}
    void RefreshBrowsers() override {}
    void UpdateMenusMenu() override {}
    void CloseBrowsers() override {}
    void CloseRegForms() override {}
    QString SetTextSaveDialog(const QString &initialFolder, const QString &initialName) override { return QString(); }
    bool OpenReplaceFilter() override { return false; }
    void DisplayHint(const QString &text) override {}
    void SelectDefaultConcept(int conceptNo) override {}
    void ChangeConcept(int from) override {}
    void ChangeTasklist(int from) override {}
    // Adds no entries to the combo and does not write selectedConcept, so the caller has to
    // initialise that variable before the call.
    void SetConceptCombo(QComboBox *combo, int &selectedConcept) override {}
    void SetTaskCombo(QComboBox *combo) override {}
    void VerifyCurrentConcept() override {}
    bool OpenReg(int registryType) override { return false; }
    // Drops the subset and goes through the virtual OpenReg, so the two cannot give different
    // answers unless a subclass overrides this one as well.
    bool OpenRegSubset(int registryType, int subset) override { return OpenReg(registryType); }
    void InitializeBackground() override {}
    void PictureInstalled(int kind, const QString &file) override {}
    QString CustomInterfaceText(int index) const override { return QString(); }
    QString BuiltInInterfaceText(int index) const override { return QString(); }
    void FormDestroyed(QWidget *form) override {}
    void OpenWorkload() override {}
    void MIAnalysisClick() override {}
    void Graphs4DClick() override {}
    void ApplyClassicLayout(bool warrior) override {}
    void OpenSubsetBrowser(const QString &fileName) override {}
    void SetSubsetBrowserCaption(const QString &caption) override {}
    void BrowseOutstandingDays(int firstDay, int lastDay, int displayMode) override {}
    bool BrowseElements(const QString &subsetFile, QWidget *parent) override { return false; }
    // The colour is unchanged on false, the same result a caller has to handle when no colour is
    // picked.
    bool ExecuteColorDialog(int32_t &color) override { return false; }
    void GoToElement() override {}
    void ShowFavorites() override {}
    void ShowCommander() override {}
    void OpenHistoryBrowser() override {}
    void ExportNodeAsText(int element) override {}
    void OpenQueueBrowser(const TQueue *queue) override {}
};


// The program while no collection object exists: nothing is open and the
// calendar is the plain one.
class TNoCollection : public TCollectionContext {
public:
    bool Opened() const override { return false; }
    bool FilespaceExists() const override { return false; }
    QString DatabasePath() const override { return QString(); }
    QString GetReportPath() const override { return QString(); }
    // The one text answer of this class that is not empty: element 17 gives "17", so a message
    // built from it still identifies the element.
    QString ElementDescription(int element) const override { return QString::number(element); }
    bool Recovering() const override { return false; }
    // Positive, because with a limit of 0 a test such as count >= limit would hold even for an
    // element without children.
    int ChildrenLimit() const override { return 100; }
    bool UpgradePending() const override { return false; }
    TQueue *PQueue() const override { return nullptr; }
    QString CollectionAuthor() const override { return QString(); }
    TCustomIniFile *INIFile() const override { return nullptr; }
    // Today, DayNoToDate and DateToDayNo all use the Plain functions and must stay together: day
    // numbers from one calendar converted by another would give wrong dates.
    int Today() override { return PlainToday(); }
    TDateTime DayNoToDate(int dayNo) const override { return PlainDayNoToDate(dayNo); }
    int DateToDayNo(TDateTime date) const override { return PlainDateToDayNo(date); }
    // Empty even for a field just passed to SetRememberedFolder, which stores nothing.
    QString RememberedFolder(const QString &field) const override { return QString(); }
    void SetRememberedFolder(const QString &field, const QString &folder) override {}
    QString GetSubsetPath() override { return QString(); }
    // The flag is written so that the caller reads a defined value. It says nothing about the
    // file, which is not opened, and edit is left as it was.
    void PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable) override { unusable = false; }
    void AssignCurrentTasklist(int tasklist) override {}
    QString CurrentTasklistName() const override { return QString(); }
    int GetNextTask(int tasklist) override { return 0; }
};


// The registries while no collection object exists: no file space.
class TNoRegistries : public TRegistryServices {
public:
    QString RegistryTypeName(TRegistryType type) const override { return QString(); }
    // Every name gives rtNone. RegistryTypeName gives an empty text for every type, so a type
    // turned into a name and back is lost.
    TRegistryType RegistryTypeFromName(const QString &name) const override { return rtNone; }
    // Test for empty before building a path: appending "/x" to this gives "/x", a path from the
    // root and not one inside a collection.
    QString PrimarySpace() const override { return QString(); }
    QString SecondarySpace() const override { return QString(); }
    QString FileFromPosition(TRegistryType type, int position) override { return QString(); }
};
