#pragma once
// The element window: the learning screen that shows one element at a time.
//
// TElWind is the window's logic, the one instance of the element-window
// contract (TElementWindowServices, installed while it lives); TElWindForm
// (ElWindForm.h) is the thin widget around it that holds the controls and
// hands its events and posted messages to it.
//
// Every element is shown through NewElementStatePush; every change of the
// window's state goes through SetElementState. The window turns the shown
// element's TComponentData into up to 100 shown objects (Objects) and their
// editing frames (Editors), children of the form's component area
// (ScrollBox1); SaveComponents writes them back as the modify flags say.
//
// The operations catch their own failures, report them with the message
// layer and keep the element they had.
#include "registries/CallerType.h"
#include "components/ComponentData.h"
#include "components/media/PlayerForm.h"
#include "components/scripts/ScriptInterpreter.h"
#include "core/Fonts.h"
#include "core/numeric/Numeric.h"
#include "registries/FontRecord.h"
#include "database/elements/ElementEnums.h"
#include "memory/MemoryModel.h"
#include "core/Services.h"
#include "platform/EventHold.h"
#include "platform/widgets/BalloonHint.h"

#include <QObject>
#include <QPointer>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVector>
#include <array>
#include <functional>
#include <memory>

class QKeyEvent;
class QTimer;
class QWidget;
class TComponentEditor;
class TDatabase;
class TElWindForm;
class TTaskElementWindow;
class TWeb;
class TWindowMessage;

// ---- Process-wide state of the window ----

// While set (by browsers stepping through elements), showing an element does
// not add the one left to the history (false).
extern bool HistorySuppressed;
// HTML files imported as new articles are run through the HTML filter (off at
// start; the article import's questions switch it).
extern bool FilterHTMLImports;
// Set while an element command imports a picture (1; 2 while cloning), 0
// otherwise; the image registry's import may read it.
extern int ImageImportKind;
// The pictures put into elements by InsertPictureToElement.
extern int PicturesInserted;

// Writes the component number into the "Tag" property of a shown object and
// every widget inside it (mouse events find their component by it).
void TagComponentWidgets(QWidget *object, int CompNo);

// Right alignment of HTML text also sets the right-to-left direction (off at
// start).
extern bool RTLAlignments;

// The Qt alignment of a stored alignment, and a plain memo's paragraphs set to
// it.
Qt::Alignment QtAlignment(TAlignment Alignment);
void AlignMemo(class QPlainTextEdit *Memo, TAlignment Alignment);

// The one element window (null while there is none).
class TElWind;
TElWind *ElWind();

// The open collection (null while none is open), and the text by which
// messages name an element.
TDatabase *OpenCollection();
QString ElementText(int element);

// How a template joins the element: its layout filled with the element's
// content and kept (apply), the same without keeping it (merge), or its
// components appended to the element's own (add).
enum TTemplateUseMode : uint8_t { tmApply, tmMerge, tmAdd };

// The targets of the navigation buttons.
enum TNavigationTarget : uint8_t { navFirst, navPrevious, navParent, navNext, navLast };

// The steps of Escape, in the order they are tried.
enum TEscapeStep : uint8_t {
    escBalloonOrHistory,
    escTranslationOrWebBack,
    escEndEditing,
    escDialogs,
    escStopMedia,
    escLearning,
    escLeaveState,
    escNone,
};

// The tabs of the learn panel: the tool bar each one shows.
enum TLearnbarTab : uint8_t { ltLearn, ltFormat, ltReading, ltCompose, ltTools, ltAlarm };
constexpr int LearnbarTabCount = 6;

class TElWind : public QObject, public TElementWindowServices {
public:
    // The logic of form; a template viewer is the template designer's second
    // window of the same kind, which is never the program's element window.
    explicit TElWind(TElWindForm *form, bool templateViewer = false);
    ~TElWind() override;
    TElWind(const TElWind &) = delete;
    TElWind &operator=(const TElWind &) = delete;

    TElWindForm *Form() const { return FForm; }

    // ---- Fields of the shell ----
    int FTheElement = 0;
    TDisplayState ElementState = stDisplay;
    TLearningMode LearningMode = lmNone;
    // The components of LoadedElement (owned for the whole run).
    std::unique_ptr<TComponentData> ComponentData;
    // The element whose components are loaded; 0 forces a full reload.
    int LoadedElement = 0;
    bool IsActive = false;
    bool ActivatingForm = false;
    bool ForceReloading = false;
    bool MustReloadComponents = false;
    bool UpdateLocked = false;
    bool NoReadPoint = false;
    bool ViewSource = false;
    bool LockReadPointOnSearch = false;
    TNextElementMode FNextElementMode = ntElement;
    uint8_t TitleComponent = 0;
    uint8_t TheCurrentComponent = 0;
    QString LastTextSearchString;
    int FTemplateUsed = 0;
    TModifyStatus ModifyStatus = 0;
    QPointer<TBalloonHint> BalloonHint;
    // The grade given in the element window (0 to 5; 10 a topic review; 11
    // none yet).
    uint8_t RecentGrade = 11;
    // The mode that was active when a mode was last cancelled.
    TLearningMode LastCancelledLearningMode = lmNone;
    // The outcome projected for the graded item, consumed by the commit.
    TItemOptimizationData OptimizationData;
    // The element data window shows repetition cells that must be cleared.
    bool RepetitionDataDisplayed = false;
    // The script component that waits for a grade of the element (0: none).
    uint8_t WaitGradeComp = 0;

    // ---- Component objects ----
    std::array<QPointer<QWidget>, MaxComponents> Objects{};
    std::array<QPointer<TComponentEditor>, MaxComponents> Editors{};
    std::array<uint8_t, MaxComponents> MarkedComponents{};
    // While an extract or a cloze shows its new child (behind the update
    // lock: the window keeps showing the parent), the parent's HTML views
    // are kept aside with their documents and come back when the parent is
    // shown again, and the child's HTML views load no documents: the texts
    // the command gives the child go into its stored components (see
    // TParentViewsKept).
    int KeptViewsParent = 0;
    int ChildWithoutDocuments = 0;
    std::array<QPointer<TWeb>, MaxComponents> KeptViews{};
    // The view of the component came back with its document.
    std::array<bool, MaxComponents> ViewCameBack{};
    // Ends the keeping: the views that did not come back are freed.
    void DropKeptViews();
    QWidget *Object(int CompNo) const;
    TComponentEditor *Editor(int CompNo) const;

    // ---- The contract (TElementWindowServices) ----
    bool Exists() const override { return !FTemplateViewer; }
    int TheElement() const override { return FTheElement; }
    TNextElementMode NextElementMode() const override { return FNextElementMode; }
    void SetNextElementMode(TNextElementMode mode) override { FNextElementMode = mode; }
    int TemplateUsed() const override { return FTemplateUsed; }
    void SetTemplateUsed(int templatePosition) override;
    void SetCaptionText(const QString &text) override;
    // The balloon hint (none until CreateBalloonHint; a child of the form).
    bool HasBalloonHint() const override { return BalloonHint != nullptr; }
    void CreateBalloonHint(int showDelayMs) override;
    void HideBalloonHint() override;
    void FreeBalloonHint() override;
    void NewElement(int element) override;
    void RefreshElement() override;
    void SetElementReload(bool recreateComponents) override;
    // Marks the search texts in every HTML component.
    void HighlightSearch() override;
    // The search texts highlighted in every HTML text (asked for when
    // neither is set), and every highlight removed.
    void ShowHighlights();
    void ClearHighlights();
    void MyDeactivate() override;
    void MyActivate(bool displayState) override;
    void CancelTheLearningMode(bool freeSubset) override;
    void SetLearningMode(uint8_t mode) override { LearningMode = TLearningMode(mode); }
    uint8_t CurrentLearningMode() const override { return LearningMode; }
    // Commits a graded repetition that is not yet committed (a topic's review
    // only by Next or Learn).
    void ExecuteUncommittedRepetition() override { ExecuteUncommittedRepetition(false, false); }
    int GoPending() override;
    void NoMoreItems() override;
    void UpdateElementData(int element) override;
    void ClearRepetitionData() override;
    void RememberElement(TIntervalChoice choice) override { MemorizeCurrentElement(choice, false); }
    void DestroyQVComponents() override;
    void SetDefaultFocus() override;
    void BringToFront() override;
    void UpdateHistory(int element) override;
    void DestroyTopic() override;
    void SetAccessMode() override;
    void EnterHourglassLock(bool lock, bool &wasSwapped) override;
    void QuitHourglassLock(bool wasSwapped) override;
    QWidget *DialogOwner() const override;
    bool FirstTextComponent(QString &text, QString &htmlSource) const override;
    void SetWindowCaption(const QString &caption) override;
    QString WindowCaption() const override;
    void DetectTitleComponent() override;
    void SetModified(TModifyStatus flags) override;
    TComponentData *ComponentSet() override { return ComponentData.get(); }
    QSize ComponentAreaSize() const override;
    void EnterDisplayState() override { SetElementState(stDisplay); }
    void EscapeMode() override { Escape(); }
    bool IsAnswer(int compNo) const override;
    // A component's members and state as the editors ask for them.
    int GetTextItem(int compNo) override { return validComponent(compNo) ? ComponentData->GetTextItem(compNo) : 0; }
    int32_t GetColor(int compNo) override;
    int GetHyperlink(int compNo) override { return validComponent(compNo) ? ComponentData->GetHyperlink(compNo) : 0; }
    void SetComponentState(int compNo, uint8_t state) override { SetState(compNo, TDisplayState(state)); }

    // ---- Display ----
    // Shows the element in the state, adding the one left to the history.
    void NewElementState(int ElementNo, TDisplayState State);
    // The one routine that shows elements: a valid element at or after
    // ElementNo in tree order, PushedElement added to the history.
    void NewElementStatePush(int ElementNo, TDisplayState State, int PushedElement);
    // Puts the element into a display state, and every component whose
    // state differs with it.
    void SetElementState(TDisplayState State);
    bool IsElementWindow() const { return !FTemplateViewer; }
    bool IsTemplateViewer() const { return FTemplateViewer; }
    // Pass takes the focus while the grade panel is up, else Learn; whether
    // the focus moved.
    bool SetLearnFocus();
    void NewTitle(const QString &Title);

    // ---- Locks: set (not counted), saying whether the call changed them ----
    void EnterUpdateLock(bool Lock, bool &WasSwapped);
    // Gives back what EnterUpdateLock(Lock) changed: the lock is set to what
    // it was before that call, never toggled, so that a release in between
    // (a refused element, a dialog outside the lock) cannot turn it on again.
    void QuitUpdateLock(bool WasSwapped, bool Lock = true);

    // ---- Navigation and history ----
    void NavigationButtonClick(TNavigationTarget target);
    void MINextSiblingClick();
    void MIPreviousSiblingClick();
    void BackButtonClick();
    void ForwardButtonClick();
    // The shown element joins the history and the history browser opens.
    void HistoryButtonClick();

    // ---- The navigation bar's other buttons, help, the alarm ----
    // The favourite collections, the element search, search and replace over
    // the collection's texts, the commander, the help of the window ("index"
    // above the middle level, else "help") and of the learn bar.
    void PickCollectionClick();
    void SearchBtnClick();
    void MISearchAndReplaceClick();
    void CommanderBtnClick();
    void HelpBtnClick();
    void LearnBarHelpClick();
    // "Element number": the main window asks for the element to show.
    void MIGoToElementClick();
    // Asks the alarm's minutes, stops the alarm (the learn bar back), chooses
    // the alarm's sound.
    void MISetAlarmClick();
    void Cancelalarm1Click();
    void Choosemusic1Click();
    // The Back, Forward and History buttons by the history's lists.
    void UpdateHistoryButtons();

    // ---- Element commands ----
    virtual TElementType GetElementType();
    virtual void SetElementType(TElementType EType, bool Ask);
    void DeleteCurrentElement();
    void DeleteElementExt(bool Ask);
    // Deletes an element that has no children; one with children stays as
    // an empty dismissed topic. With Ask, an element with components is
    // deleted only after Yes. True when it went.
    bool DeleteChildless(int ElementNo, bool Ask);


    // ---- Escape and keys ----
    // Takes the first of Escape's steps that applies; which one it was.
    TEscapeStep Escape();
    // The keys of the element area; true when the key was handled.
    bool FormKeyDown(const QKeyEvent &key);
    // The element menu opens by itself (on a right click) at this user level.
    bool ElementMenuPopsUp() const;

    // ---- Posted messages ----
    // The handler of a message posted to the window; false for a message of
    // another window.
    bool WindowMessage(const TWindowMessage &message);

    // ---- Layout ----
    void ResizeElWind();

    // The caption panel stretched to the bar's end, its font fitted to its
    // caption and the caption centred unless the fitted font is 8 points or
    // smaller (then it reads from the left).
    void NavBarResize();

    // ---- Learn-bar tabs ----
    // Shows the tool bar of the current tab in the learn panel, the others
    // hidden (the learn bar stays while the main window has no bar for it).
    void LearnbarTabsChange();
    // The tool bar in the learn bar's place, at the learn bar's height.
    void ReplaceToolbar(QWidget *Toolbar);

    // ---- Lifetime ----
    void FormClose();
    void OpenContents(bool SelectElement);

    // ---- Component objects ----
    int ComponentNo() const;
    void LoadComponents();
    void CreateComponents();
    void SetState(int CompNo, TDisplayState TheState);
    void ShowObject(int CompNo, bool Showing);
    void SetComponentDisplayState();
    void ReloadComponents(bool Force);
    void ReloadComponent(int CompNo);
    void ReloadComponentObject(int CompNo);
    void ReloadDisplayedComponents(int CompNo, bool Force);
    // Pastes the formatted text of the RTF member of HTML component CompNo
    // in place of the plain text it shows meanwhile.
    void LoadRTFIntoHTML(int CompNo);
    // Writes the shown element's components as the modify flags say.
    void SaveComponents() override;
    // Applies template Posit to the element shown in a TTemplateUseMode; its
    // components are stored.
    bool EmployTemplate(int Posit, int Mode);
    bool IsObjectAllocated(int CompNo) const { return Object(CompNo) != nullptr; }
    bool IsEditorAllocated(int CompNo) const { return Editor(CompNo) != nullptr; }
    bool IsEditorActive(int CompNo) const;
    // True (after a report, except for component 0) when CompNo names no
    // component of the shown element.
    bool InvalidComponentNo(int CompNo, const QString &Operation);
    bool ValidCurrentComponent();
    TComponentType GetType(int CompNo);
    // "Component #n (Type): "member name" ".
    void ComponentStr(int CompNo, QString &Text);
    int GetFirstComponentExt(int StartCompNo, TComponentTypeSet TypeSet, int &ItemNo);
    int GetFirstComponent(int StartCompNo, TComponentTypeSet TypeSet);
    int GetFirstEmptyComponent(int StartCompNo, TComponentTypeSet TypeSet);
    int GetFirstImageComponent();
    int GetComponentFromName(const QString &Name);
    int CountComponentType(TComponentTypeSet TypeSet, bool CanBeEmpty);
    int CountTexts(TComponentTypeSet TypeSet) { return CountComponentType(TypeSet, true); }
    bool HasPictures(bool CanBeEmpty) { return CountComponentType({ctImage}, CanBeEmpty) > 0; }
    void GetFirstHTMLText(QString &Text) const;
    bool ObjectPresent(int Posit, TComponentType CType);
    void HideComponent(int CompNo);
    // A new answer component of CType below question component QuestionCompNo.
    void AddAnswerComponent(int QuestionCompNo, TComponentType CType);
    // A new last component of the type at the pixel rectangle, in the
    // element's state; its number, 0 at 100 components.
    int CreateNewComponent(TComponentType CType, int X, int Y, int W, int H);
    // The shown object at the stored rectangle, less the scroll positions.
    void RestoreObjectCors(int CompNo);
    // The component's rectangle in pixels of the component area.
    void GetCors(int CompNo, int &X, int &Y, int &W, int &H) const;
    void SetCors(int CompNo, int X, int Y, int W, int H);
    bool IsScaleable() const;
    // Component CompNo becomes current (above the count 1, 0 the count);
    // in the edit and drag states its frame comes to the front with the
    // shadow behind it, else the shadow goes.
    void MakeCurrent(int CompNo);
    // Every text editor's pending edits into the text registry
    // (reading/TextEditing.cpp).
    void SaveEditors();
    // "Component order": the element in the display state with its
    // components saved, then the order editor; OK renumbers the components.
    void ComponentOrderClick();
    // Component i becomes the one that was number order[i - 1]: directory
    // entries and shown objects move (the records stay reached through their
    // entries), the element is saved and shown again.
    void ApplyComponentOrder(const QVector<int> &order);
    // "Alignment and size": the alignment dialog on this window's selected
    // editors; their rectangles are stored afterwards.
    void AlignmentAndSizeClick();

    // The shown (merged) data become the element's own: the element uses
    // their members and no template; nothing without a template.
    virtual void ImposeTemplateData();

    // ---- Templates (editing/Templates.cpp) ----
    void NewTemplate(int Posit, int Mode);
    // Pours the element's content into the template (apply, merge) or adds
    // the template's components (add).
    void UseTemplate(int Posit, int Mode);
    // False when the template's type differs from the element's and the user
    // does not accept it (a template of type etTemplate suits every element).
    bool ConfirmTemplateType(int Posit);
    void DetachTemplate();
    void ImposeTemplate(bool QueryOverwrite, bool QueryDetach);
    void SetSourceView(bool TurnOn);
    // The new template's position; 0 when cancelled or failed.
    int SaveAsTemplate(bool WithObjects);
    int SaveAsNamedTemplate(const QString &Name, bool WithObjects) override;
    void SaveTemplateAsDefault();
    void SaveTemplateFile();
    bool WriteTemplateFile(const QString &Path);
    void ChooseTemplateFile();
    bool LoadTemplateFile(const QString &Path);
    void PasteTemplateFromClipboard();
    void CreateTemplate(int TheType);
    void SetPredefinedLayout(int Kind, bool TryRegistry);
    void CreateClassicTemplate(TComponentType TextType, bool DoSound, bool DoImages);
    void CreateMCTTemplate(int AnswerNo);
    // 6 when a similar template with more pictures or sounds was applied.
    int ApplyInsertTemplate(bool Confirm, TComponentType CType);
    int UseSimilarTemplate(int ElementNo, int &TemplateNo, bool Ask, bool FilledOnly);
    void ApplyTemplatePerRequest(int ElementNo, int InConcept);
    TModifyStatus ModifyStatusForChange(bool ImposeOnSource, bool TemplateOnly);
    // The components flagged (entry n - 1 for component n) deleted, last first.
    void DeleteListedComponents(const QList<bool> &Flags);
    void ApplyTemplate();
    void MIAddTemplateClick();
    // Opens the template registry with a request of that kind for this
    // element; its Accept applies or adds the template.
    void requestTemplate(TCallerType kind);
    // Toggles template flag bit (0 to 3) of the element.
    void ToggleExtrasFlag(int Bit);
    virtual void SetTemplateMenu();
    void NewElementWithStandardTemplate(int element) override;

    // ---- Registry links and component files (editing/ComponentFiles.cpp) ----
    // Links member Posit of registry RType to the component (fonts go to the
    // collection's default font and the component's font).
    void SetComponentItem(int CompNo, int Posit, int RType);
    // The registry window's answer to a link request of this window.
    void NewRegistryLink(int CompNo, int RType, int Posit);
    // Every other component's object reloaded (its member may be the same).
    void ReloadOtherIfSame(int CompNo);
    // A new member from a file, a download or an outside file; its position
    // (0: none).
    int ImportComponentFile(int CompNo, bool ExternalFile, bool Internet);
    // A new member with a file slot named by the user; false when cancelled.
    bool AddNewSlot(int RType, int &Posit);
    // The file behind the component's member (texts written to temporary
    // files); ForEdit copies a secondary-only file to its primary place.
    void GetComponentFile(int CompNo, bool ForEdit, QString &FileName, QString &ShortName);
    QString ComponentFilename(int CompNo);
    // "Edit" or "Open" the current component's file on the desktop; false
    // when the component has no file to open.
    bool ShellComponentFile(const QString &Verb);
    // The posted second half of "Open".
    void OpenComponentFile(int CompNo);
    // Takes back the " (edit)" files of the component written for editing.
    void ReimportEditedFile(int Posit, int Element, int CompNo);
    void AdjustSoundText(int CompNo);
    // The files (with their names) sent when the element is mailed.
    void GetElementFiles(QStringList &Files, QStringList &Names);
    void MILinkMemberClick() override;
    void ShowVideoElement(const QString &code, const QString &linkText) override;
    void HideSpellResult() override;
    // The font (style) registry window opens to link a member to the current
    // component, starting at its present font (style) member.
    void MILinkFontClick();
    void MILinkStyleClick();
    void MIDeleteLinkClick();
    void MIRenameMemberClick();
    // Renames the member of the current component, or of the first picture,
    // sound, video or binary file when the current one is a text.
    void RenameFirstComponent();
    void MIImportClick() { ImportComponentFile(TheCurrentComponent, false, false); }
    void MILinkExternalClick() { ImportComponentFile(TheCurrentComponent, true, false); }
    void MIViewFileClick() { ShellComponentFile(QStringLiteral("Open")); }
    void MIEditFileClick() { ShellComponentFile(QStringLiteral("Edit")); }
    void MIViewSourceClick();
    void MIDeleteFileClick();
    void MICopyPathClick();
    // Copies the current component's file to a place the user chooses, in
    // the folder remembered for its kind.
    void MISaveFileClick();
    // The commander's import: the first importable component from the
    // current one takes a file from the disk or the web.
    void ImportAFile();

    // ---- Script, binary and OLE components (editing/ScriptComponents.cpp) ----
    void PlayScript(int CompNo);
    // The script of a file-space slot, run without a button; "Cannot load
    // script" when the slot has none.
    void RunSlotScript(int Slot);
    void EditScript(int CompNo);
    void ScriptTimerTimer();
    // A click on the button of a script or binary component (the script
    // component's object is its button): a running script stops, otherwise
    // the component's script starts or its program runs.
    void PlayButtonClick(int CompNo);
    void ContinueScriptAfterGrade();
    void SetPlayButtonText(int CompNo, const QString &Text);
    void SetStopButtonText(int CompNo, const QString &Text);
    // The button of a script or binary component in its play (0) or stop (1)
    // state.
    void SetScriptButtonState(int CompNo, int State);
    void MIPlayButtonTextClick();
    void MIStopButtonTextClick();
    void ExecuteBinary(int CompNo);
    // OLE has no containers here: the placeholder names the member.
    void ActivateOLE(int CompNo);
    void MIInsertOLEClick();
    void MIOLEPropertiesClick();

    // ---- Hyperlinks and links in texts (editing/TextLinks.cpp) ----
    void SetHyperlink(int CompNo, int ElementNo);
    void SetComponentCursor(int CompNo);
    void MIHyperlinkClick();
    void NewHyperlink(int ElementNo, int CompNo, int Hyperlink);
    void MIDeleteHyperlinkClick();
    void MILinkComponentToElementClick();
    void InsertLink(int CompNo, const QString &Link) override;
    void MIInsertElementLinkClick();
    void MILinkToTextRegistryClick();
    void MIInsertRegistryScriptLinkClick();
    void LinkToHTMLFileClick();
    void MILinkTextToElementNoClick();
    void MILinkToURLClick();
    void MIOpenHyperlinksClick();
    // Opens the image registry to link a picture into the current HTML text.
    void MILinkImageClick();
    // The element number a link proposes: from the selected text, the
    // clipboard, the history, the component's hyperlink, else 1.
    int ProposedElementNumber();
    void NewSelectionLink(int RType, int NewPosit);

    // ---- Text conversions, filters and titles (editing/TextConversions.cpp) ----
    void MIFilterClick();
    void FilterRTF(int CompNo);
    void FilterHTMLComponent(int CompNo);
    void ApplyHTMLFilter(int CompNo, bool SelectionOnly);
    void ConvertToPlainText(int CompNo, bool Confirm);
    void MIPlainTextClick();
    void PlainTextBtnClick();
    void MIParseHTMLClick();
    void ParseHTMLSelection(int CompNo);
    void MICleanleadHTMLClick();
    void CleanLeadHTML(int CompNo);
    void ChooseTitle();
    // A new article element from a text (Mode 0) or a file (Mode 1).
    bool AddHTMLArticle(int Mode, int Where, const QString &Text, TElementType EType);
    void AddHTMLFile(int Where, TElementType EType) { AddHTMLArticle(1, Where, QString(), EType); }

    // ---- Image files (editing/ImageFiles.cpp) ----
    void CropImage(int CompNo);
    void CloneImage(const QString &Suffix, int Kind);
    void MIScaleImageClick();
    void MICompressImageClick();
    void MICompressImagesClick();
    void ConvertImage(int CompNo, int Format, bool Confirm);
    bool ExportImageFile(int CompNo, int Format, const QString &FileName);
    void MIFitPictureSizeClick();
    void MIFitAllPicturesClick();
    void FitImage(int CompNo, int Mode);
    int ImportImageFile(int CompNo, const QString &FileName, const QString &ProposedName);
    void PasteImageFile(int CompNo, const QString &FileName, bool MakeCurrent, const QString &ProposedName);
    void InsertHTMLImage(int CompNo, int Posit);
    // The clipboard's picture as a new image member (named ProposedName)
    // shown in place of the selection of HTML component CompNo.
    void PasteImageToHTML(int CompNo, const QString &ProposedName);
    int IntegrateImage(const QString &FileName, const QString &Name, int H, int W, int Y, int X,
                       const QString &ThumbURL, const QString &PageURL, const QString &ImageURL);
    void InsertPictureToElement(int ElementNo, int ImagePosit) override;

    // ---- Adding and deleting components (editing/ComponentAdding.cpp) ----
    bool AddComponentExt(TComponentType TheType, TDisplayState TheState, TCreateType CreateType, double Fraction);
    bool AddComponent(TComponentType TheType, TDisplayState TheState, double Fraction)
    {
        return AddComponentExt(TheType, TheState, ctCascade, Fraction);
    }
    // A text component drawn between the two corners (in any order).
    void CreateDrawnComponent(int X1, int Y1, int X2, int Y2);
    int GetComponentToInsertExt(int CompNo, TComponentType CType, bool Confirm, double Fraction,
                                QString &ProposedName, bool &Overwrite, bool &IsNew);
    int GetComponentToInsert(int CompNo, TComponentType CType, bool Confirm, double Fraction, QString &ProposedName,
                             bool &IsNew);
    // "N" new, "R" replace locally, "O" overwrite globally, "C" or empty
    // cancel; CompNo becomes 0 when cancelled.
    void ChooseInsertMode(int &CompNo, TComponentType CType, QString &Choice, bool Confirm, int &Posit);
    void OverwriteComponentMember(int CompNo, const QString &TempFile);
    // The clipboard's picture into an image component (or, when asked, into
    // the HTML text being edited).
    void PasteImage(int CompNo);
    // The clipboard's wave audio into a sound component; false when the
    // clipboard holds none.
    bool PasteSound(int CompNo);
    void InsertPastedSound(int CompNo, const QString &FileName, bool IsNew, const QString &ProposedName);
    void ImportSoundFile(int CompNo, const QString &FileName, const QString &ProposedName);
    // The component that a pasted picture file of the width goes to (0 when
    // cancelled); Overwrite when its member's file is to be replaced.
    int ImageInsertComponent(int CompNo, int ImageWidth, QString &ProposedName, bool &Overwrite, bool &IsNew);
    void AskDeleteComponent(int CompNo, bool Ask);
    void RemoveComponent(int CompNo);
    void DeleteAllComponents() override;
    bool ChooseComponents(const QString &Message, QList<bool> &Checked, int &Count);
    void DeleteChosenComponents(const QList<bool> &Checked, int Count);
    void MIDeleteComponentsClick();
    void MIDeleteComponentClick();
    void SwapQuestionAnswer();

    // ---- Layout, mouse editing and selection (editing/MouseEditing.cpp) ----
    void FormMouseDown(QObject *sender, int button, int modifiers, int x, int y) override;
    void FormMouseMove(QObject *sender, int modifiers, int x, int y) override;
    void FormDragOver(QObject *sender, QObject *source, int x, int y, bool &accept) override;
    void FormDragDrop(QObject *sender, QObject *source, int x, int y) override;
    void ComponentClick(int CompNo, int Button, int Modifiers, int X, int Y);
    bool ExecuteCtrlClick(int CompNo);
    void SetComponentDragging(bool TurnOn);
    void DrawDragRectangle(int CompNo, int X, int Y);
    void PlaceShadow(int CompNo);
    // The rectangle of the component's frame (moved or sized by the user)
    // stored as the component's rectangle when it differs.
    void SaveEditorCors(int CompNo);
    void HideShadow() override;
    void ShowSize(int compNo) override;
    void UnmarkComponent(int compNo) override;
    void BringComponentToFront(int CompNo);
    void MIFitComponentSizeClick();
    void MITileComponentsClick();
    // Moves every component in the drag state one pixel.
    void Nudge(int Dir);
    void SelectNeighborComponent(int Dir);
    void SelectNextComponent() { SelectNeighborComponent(1); }
    void SelectPreviousComponent() { SelectNeighborComponent(-1); }
    void SelectComponent(int CompNo);
    void MISwitchModeClick();
    // The current component to a state (presentation, editing, dragging).
    void SetCurrentComponentState(TDisplayState State);
    // The focus on the current component's editing control, only while the
    // window is active and visible.
    void FocusOnCurrent();
    // A text-kind component into editing with its editing control focused.
    void ForceFocus(int CompNo);
    // True when the component's editing control took the focus.
    bool FocusComponent(int CompNo);
    // The current text leaves editing, and the next (previous) one still
    // being edited takes the focus; true when a component left editing.
    bool SwitchEditingFocus(bool Forward);
    // The first component of the type from Start on (then from 1) that is
    // not a read-only text; 0 for none.
    int FirstTypedComponent(int StartCompNo, TComponentType CType);
    // The first editable HTML, else RTF, else plain text, else sound.
    int FirstEditableText(int StartCompNo);
    // The grade a click proposes during a hit-area test: 4 on the area, else 2.
    int HitAreaGrade(int X, int Y) const;
    // The mouse cursor lies on the component.
    bool CursorInComponent(int CompNo) const;
    // The polygon of a pending hit-area test.
    uint8_t HitPoints = 0;
    std::array<QPoint, 20> HitArea{};
    void SetScaleable(bool Value);
    void MISendToBackClick();
    // The shadow of the current component (made with the first component
    // that needs it).
    QWidget *Shadow() const { return FShadow; }
    // A new component is being drawn from the drop point.
    bool DraggingComponent = false;
    int DragX = 0, DragY = 0, DragLastX = 0, DragLastY = 0;
    QPointer<QObject> DragSource;

    // ---- The learning cycle (LearningCycle.cpp) ----
    // The handlers of the Learn, Show answer, grade, Next, Cancel and Stop
    // buttons.
    void LearnClick();
    void ShowAnswerClick();
    void NextRepetitionClick();
    void CancelLearningClick();
    void StopClick() { StopLearning(); }
    // A grade 0 to 5: projected, nothing written yet.
    void Grade(int G);
    // A grade key (0 to 5) while the answer waits for a grade.
    virtual void GradeKey(int grade) { Grade(grade); }
    virtual void BeginLearning(TLearningMode Mode);
    // The next element of the learning mode shown for learning (nothing
    // while a video component shows its own prompt).
    virtual void LearnNextElement();
    // Whether a video component of the element shows its page's own prompt.
    bool YouTubePromptOpen();
    // The next element of the outstanding, final-drill and pending queues (0:
    // nothing); may switch the mode to the drill or the pending queue.
    int GetFirstToRepeat();
    bool GoFinalDrill();
    void ShowForLearning(int E);
    // Commits the shown element's repetition (a topic's review with
    // TopicsToo) and returns to the display state.
    virtual void ExecuteRepetition(bool TopicsToo = true);
    // True when a repetition was committed.
    bool ExecuteUncommittedRepetition(bool TopicsToo, bool ForceDisplayState);
    void ResetRepetitionData(bool UpdateStats);
    void CancelGrade();
    bool CancelLastStep();
    bool StopLearning();
    virtual bool EscapeLearning();
    void FinishOrDrill();
    void RestoreCancelledMode();
    void LearnSubset();
    void ForceSubset();
    void ForceTopics();
    void ExecuteLearning(TLearningMode Mode);
    void GoNeural();
    void GoRandomTest();
    void GoRandomReview();
    void TestRepetition();
    void EvaluateResponse(int ProposedGrade);
    void EnableGrades(bool Enable);
    bool HasQuestions(int Types);
    bool HasAnswers(int Types);
    bool IsQuestion(int CompNo) const;
    bool IsQandA();
    virtual void UpdateLearnButtons();
    void ShowGradePanel(bool Show);
    void SetGradeIcons(bool On);
    // Feedback after a grade: one flash now, the rest from a posted message.
    void GiveRepetitionFeedback();
    void FlashFeedback(int N);
    void RepetitionFeedback();
    // The leech handling of the question shown, by "Leech mode".
    void HandleLeech();
    void LeechAlert();
    void Forget(bool AskChoices);
    void Postpone(bool AskChoices);

    // ---- Scheduling commands (SchedulingCommands.cpp) ----
    // The first interval of a new cloze (the shown element) by its priority;
    // 1 after a reported failure.
    uint16_t ClozeInterval();
    bool MemorizeCurrentElement(TIntervalChoice IntervalChoice, bool Automatic);
    bool AskFirstInterval(int &Interval);
    void ForgetCurrentElement(bool AskPosition, bool Confirm);
    bool DismissCurrentElement();
    bool DismissElement(int ElementNo, bool Confirm);
    bool DismissCurrentTask();
    void ExecuteDone();
    void DoneClick();
    void MIRememberClick();
    // Remember with the collection's optimum first interval.
    void MIRemember2Click();
    void MIForgetClick();
    void MIDismissClick();
    void MIJumpIntervalClick();
    void Reschedule();
    // Moves the shown element's next repetition Interval days from today (-1:
    // asked), its priority moved for the change with CorrectPriority.
    void JumpIntervalExt(int Interval, bool CorrectPriority) override;
    void ScheduleInInterval(int Interval);
    void MILaterTodayClick();
    void ShiftInOutstanding(int ElementNo);
    void ForceRepetition();
    void ForceRepetitionExt(int Interval, bool CorrectPriority);
    void ForceAndResume() override;
    void MIDrillClick();
    void MIAddToSubsetClick();
    void ChangePriority(double Change);
    void MISetFIClick();
    void BranchOperation(const QString &Operation);
    void MIResetRepHistClick() override;
    // Removes the shown element's last repetition (after a question).
    void MIUndoRepetitionClick();
    // The element parameters dialog, then the learning mode goes on.
    void MIEditParamtersClick();
    // The priority dialog, after the commit of a graded repetition.
    void EditPriority() override;
    // The ancestors window with the displayed element's path.
    void ShowPath() override;
    // The workload calendar at the day of the element's next repetition.
    void NextRepDateClick();
    // The statistics of the shown element: its repetition history, the
    // interval advice in a TOptimumScheduleMode, the repetition simulator
    // and the difficulty analysis (reports/Difficulty.csv).
    void MIShowRepetitionHistoryClick();
    void ShowOptimumScheduleClick(int Mode);
    void MIRepetitionsSimulationClick();
    void MIDifficultyAnalysisClick();
    // The memory status timeline of the shown item.
    void MIMemoryStatusClick();
    // The collection's schedule: the workload calendar, the browser of the
    // outstanding elements and the mercy rescheduling of the outstanding
    // elements.
    void MIWorkloadClick();
    void MIOutstandingClick();
    void MIMercyClick();


    // ---- Text editing (reading/TextEditing.cpp) ----
    // The five text types (plain, spelling pad, sound caption, RTF, HTML).
    bool IsText(int CompNo);
    // 0 for other types; the shown text's length for plain and RTF texts,
    // else the length of the member's name.
    int GetTextLength(int CompNo) override;
    // The current component when it is a text being edited, else the first
    // one that is; 0 when none.
    int GetEditedTextCompNo();
    // The member of a text component; false when the data refuse it.
    bool SetTextItem(int CompNo, int Posit) override;
    // The text as a member of the text registry (an existing member of that
    // name reused), linked and shown; false for an extrinsic component.
    bool SetPlainText(int CompNo, const QString &Text) override;
    void SaveEditor(int CompNo);
    void GetTextSelection(int CompNo, int &Start, int &Length) override;
    void SetTextSelection(int CompNo, int Start, int Length) override
    {
        SetTextSelectionExt(CompNo, Start, false, Length);
    }
    void SetTextSelectionExt(int CompNo, int Start, bool AtLeastOne, int Length);
    // The selected text of the current component (or the first text being
    // edited); HTML as markup WithTags, else as plain text.
    QString GetSelectedTextExt(int &CompNo, bool WithTags);
    // GetSelectedTextExt as plain text (the current component first).
    QString GetSelectedText(int CompNo) override;
    // Component n's selected text when it is a text being edited (HTML:
    // always); false otherwise.
    bool ComponentSelection(int n, bool WithTags, QString &Text);
    // Extends the selection after its end up to the next word delimiter (or
    // the end of the text).
    void SelectFirstWord(int CompNo) override;
    void ReplaceSelection(int CompNo, const QString &Text) override;
    void DeleteSelection(int CompNo);
    bool KillSelections();
    void SelectAllText(int CompNo);
    // The text widgets of a component: the memo of a plain text being edited
    // and the rich edit of an RTF text (null when none).
    class QPlainTextEdit *Memo(int CompNo) const;
    class QTextEdit *RichEdit(int CompNo) const;
    class TWeb *Web(int CompNo) const;
    // Clipboard commands on a component (0: the current one).
    void CopyComponent(int CompNo);
    void UniversalCopy();
    void MIDeleteContentClick();
    void MICutClick();
    void MIUndoClick();
    // Pastes the clipboard's text into the component or the first editable
    // text from it on (a new HTML component when there is none).
    void Paste(int CompNo);
    void MIComponentPasteClick() { Paste(0); }
    // Set up the clipboard menu and the text menu for the current component
    // as they open.
    void MICopyCutPasteClick();
    void MITextsMenuClick();
    // A read-only HTML or RTF text is never a paste or edit target.
    bool IsReadOnlyText(int CompNo);
    // A read-only text goes to the display state first; an HTML text's
    // browser follows the flag and shows its own pop-up menu while it is set.
    void SetReadOnly(int CompNo, bool ReadOnly);
    void MIReadOnlyClick();
    // A spelling pad's answer is compared with or without letter case.
    void MICaseSensitiveClick();
    // The clipboard's text replaces the HTML selection as HTML source.
    void MIPasteHTMLClick();
    // "Browser menu": the current HTML text shows the browser's own pop-up
    // menu, leaves editing, and Learn is the default button with the focus.
    void MIBrowserMenuClick();
    // Enter in a spelling pad while learning: shows the correct answer (a
    // second Enter hides it) and grades the response; true when handled.
    bool SpellPadEnter(int CompNo);
    // The line break that Enter typed into the pad is taken out again.
    void SpellPadKeyUp(int CompNo);
    // The find button: the first searchable text from the current component.
    void FindBtnClick();
    bool SearchEditorText(int CompNo, bool ByButton);
    // "Find in article": the current text is searched (an HTML text that was
    // not edited loses its highlights first); any other component opens every
    // text for editing instead.
    void MISearchTextClick();
    // Opens texts for editing: 'E' every text, sound, RTF and HTML
    // component (the first ends current); 'Q' or 'A' the first question or
    // answer text shown now that may be edited, else the first one shown.
    void EditFirst(QChar Kind) override;
    // Spell-checks the current component.
    void MISpellCheckClick();
    // The find dialog's Find on the component being searched: the next
    // occurrence from the caret (from the start once the end is passed); an
    // HTML text highlights every occurrence of both search texts first.
    void TextSearchDlgFind() override;
    // The component being searched by the find dialog.
    int SearchedComponent = 0;

    // ---- Processed-text marks and titles (reading/TextMarks.cpp) ----
    // The selection of an RTF or HTML text marked as processed text of the
    // kind (1 extract, 2 cloze, 3 reference, 4 gap ...).
    void SetProcessedFont(int CompNo, int Kind);
    void SetProcessedColor(int CompNo, int Kind);
    void ReplaceSelectionMarked(int CompNo, const QString &Text, int Kind);
    // The text a title is taken from: component CompNo's, or with Required
    // the caption unless it is a standard title, or the first non-empty text
    // (CompNo becomes it); at most 2,100 characters.
    QString TitleText(bool Required, int &CompNo);
    // The flags of a change that makes the element's data its own: imposed on
    // the source when the element has a template, else simply the source
    // (imposing without a template would only count the members' uses again).
    TModifyStatus OwnDataFlags() const
    {
        return ModifyFlags(FTemplateUsed != 0 ? modImposeOnSource : modSource);
    }
    // The plain text of a component (an HTML component's as shown).
    QString HTMLToPlainTextOf(int CompNo);
    // The title recomputed after the texts changed.
    void AdjustTitle();
    // Source's components and parameters onto Dest, then Dest shown.
    void CopyElement(int Source, int Dest);

    // ---- Read-point (reading/ReadPoint.cpp) ----
    // The read-point at the selection of the current text, or at the
    // selection of it given (Start, Length).
    void SetReadPoint();
    void SetReadPoint(int Start, int Length);
    virtual void SelectReadPoint();
    void MoveReadPoint();
    double GetReadingTime();
    void MISetReadPointClick() { SetReadPoint(); }
    void MIGoToReadPointClick() { SelectReadPoint(); }
    void MIClearReadPointClick();

    // ---- Extracts and clozes (reading/Extracts.cpp) ----
    void GenerateExtract(TElementType EType, bool Memorize, bool WithInterval);
    void ExtractSelection(TElementType EType, bool Memorize, bool WithInterval);
    int ExtractPlainSelection(TElementType EType, bool Memorize, bool WithInterval);
    void GenerateClozeDeletion(bool Memorize, bool WithInterval);
    void ClozeDeletion(bool Memorize, bool WithInterval);
    void PlainClozeDeletion(bool Memorize, bool WithInterval);
    // After an extract or a cloze of the edited text CompNo of the parent:
    // the caret right after the fragment (outside its marking), where the
    // keys typed next go.
    void CaretAfterFragment(int CompNo);
    // True when the element has no answer component (AnswerComp 0), else the
    // first answer text or spelling pad other than the question.
    bool LocateAnswerComponent(int QuestionComp, int &AnswerComp);
    void ApplyBestExtractTemplate(int ElementNo, int CompNo);
    // The shown extract takes the template of the name (else the predefined
    // one of the type) when it differs from its own; otherwise its template
    // becomes its own content in the colour (-1: no change).
    void UseNamedExtractTemplate(int TemplateType, const QString &Name, int32_t Colour);
    // The displayed element's reference as plain text, and the references a
    // text component's own text carries as a block.
    QString GetElementReferenceText();
    QString BuildTextReferenceTag(int CompNo);
    void MIRememberExtractClick() { GenerateExtract(etTopic, true, false); }
    void MIScheduleExtractClick() { GenerateExtract(etTopic, true, true); }
    void MIQueueExtractionClick() { GenerateExtract(etTopic, false, false); }
    void MIExtractTaskClick() { GenerateExtract(etTask, false, false); }
    void MIRememberClozeClick() { GenerateClozeDeletion(true, false); }
    void MIScheduleClozeClick() { GenerateClozeDeletion(true, true); }
    void MIQueueClozeClick() { GenerateClozeDeletion(false, false); }
    void ClozeButtonClick() { MIRememberClozeClick(); }
    void ExtractPortion();

    // ---- Split, decomposition and clean-up (reading/Split.cpp) ----
    void MISplitArticleClick();
    // True when the whole text was split into children.
    bool SplitHTML(const QString &HTML);
    int SplitExtract(int CompNo, const QString &Section, const QString &Title);
    // A new child of Parent, a copy of it titled "Child: ..." at a priority
    // near Priority, shown in the window; 0 or less when it could not be added.
    int AddChildCopy(TDatabase &db, int Parent, TElementType Type, double Priority);
    void MIDecomposeClick();
    void MIDismemberClick();
    void DeleteProcessedText(int CompNo);
    void MIDeleteProcessedTextsClick() { DeleteProcessedText(TheCurrentComponent); }
    bool DeleteTextBeforeCaret(int CompNo);
    bool DeleteAfterComponentText(int CompNo);
    void MILocateExtractsClick();
    // The split markers chosen for the run (letters H W X Y Z D C).
    QString SplitMarkers;

    // ---- Component menu, colours and the canvas (editing/ComponentMenu.cpp) ----
    // Sets the component menu up for the current component; false (and the
    // menu stays closed) without one.
    bool ComponentMenuPopup();
    // The component menu of CompNo at (X, Y) of the component area (0, 0:
    // the component's top left corner).
    void OpenComponentMenu(int CompNo, int X, int Y);
    void MIComponentMenuClick() { OpenComponentMenu(TheCurrentComponent, 0, 0); }
    // The component menu of CompNo at a point of the screen (the mouse
    // cursor of a right click in an HTML text).
    void PopupComponentMenu(int CompNo, const QPoint &GlobalPos);
    // Question and answer swap places for the current component.
    void MIAnswerClick();
    // The element's colour from the main window's colour dialog.
    void ChooseElementColor();
    void SetElementColor(int32_t Value);
    void MIDefaultColorClick();
    // A transparent component has the element's colour (-1).
    void SetTransparent(int CompNo, bool Transparent);
    void SetObjectTransparent(int CompNo, bool Value);
    // The fill of a shape ("Wrong element type" for other components).
    void SetShapeBrush(int CompNo, TBrushStyle Style);
    // The element parameters applied to the window (background, colour).
    virtual void UseElementParameters();
    // The canvas: the background picture and the components' marks, or the
    // component labels while the main window's number button is down.
    void PaintBox1Paint(QImage &Canvas);
    void PaintBackground(class QPainter &Painter, QSize Box);
    void PaintComponentLabels(class QPainter &Painter);
    void MarkComponent(int CompNo, uint8_t Mark);
    void PaintComponentMark(class QPainter &Painter, int CompNo);
    // The component-number view on or off.
    void ShowLabels(bool Show);
    bool LabelsShown = false;
    QString CaptionBeforeLabels;
    // A shape's fill as its data say.
    void UpdateShapeColors(int CompNo);
    // The element's background picture (null when none).
    QImage BackgroundPicture;
    // The colour of the scroll box (the element's colour, or the button face).
    int32_t ScrollBoxColor() const;

    // ---- Text formatting (editing/TextFormatting.cpp) ----
    // The font of a text: a plain kind's font member or the collection's
    // answer or question font; an RTF text's selection font.
    TFont GetComponentFont(int CompNo);
    void ReloadFonts(int CompNo);
    // The Mode part of Font applied to the component's font: a plain kind's
    // font member, or the collection's default font without one; an RTF
    // text's selection.
    void ApplyFontExt(int CompNo, const TFont &Font, TSetFontMode Mode);
    void ApplyFont(int CompNo, const TFont &Font) { ApplyFontExt(CompNo, Font, sfAll); }
    void SetRichTextFont(int CompNo, const TFont &Font, TSetFontMode Mode);
    // False for other kinds, and with RequireEdit for a plain text outside
    // editing; a rich text goes into editing with all selected when nothing is.
    bool PrepareTextFormatting(int CompNo, bool RequireEdit);
    // Bold 0, italic 1, underline 2 toggled on the current component.
    void SwapFontStyle(int Style);
    void ChangeFontSize(int Increment);
    // A colour equal to the window's background is stored as none (-1).
    void SetColor(int CompNo, int32_t Color, TModifyStatus Status);
    void ApplyComponentColor(int CompNo);
    void SetCurrentColor();
    void MITransparentClick();
    bool RequireRichText(int CompNo, const QString &What);
    // The font dialog at the component's font (the rich text put into
    // editing first); true with Font when confirmed.
    bool ChooseNewFont(int CompNo, TFont &Font);
    void MIEditFontClick();
    // A confirmed font becomes a new font member linked to the component.
    void MINewFontClick();
    // The colour dialog at the font's colour.
    void SetFontColor();
    // Links font member Posit (0: the default font), moving the element
    // between the members' users.
    void SetFontItem(int CompNo, int Posit);
    // Alignment 0 left, 1 right, 2 centre by the component's kind.
    void SetCompAlignment(int CompNo, int Alignment);
    // Browser commands 59, 60, 57; with RTL alignments on, left and right
    // also set the text's direction (the text becomes full HTML).
    void SetHTMAlignment(int CompNo, int Alignment);
    // The body's direction toggles between "rtl" and "ltr".
    void MIRTLClick();
    void MIDefaultRTLClick() { RTLAlignments = !RTLAlignments; }
    void MITextAlignmentClick();
    void SetBulletting(int CompNo);
    void SetNumbering(int CompNo);
    void ToggleBullet();
    void Indent(int CompNo, bool Indent);
    void SetSubscript(int CompNo);
    void SetSuperscript(int CompNo);
    void SetFullHTML(int CompNo, bool FullHTML, bool UpdateBorders);
    void MIFullHTMLClick();
    // Stylesheets of HTML texts.
    void SetStyleItem(int CompNo, int Posit);
    void MINewStyleClick();
    void MIEditStyleClick();
    void MIDefaultStyleClick();
    void MIEditStylesheetClick();
    // "Highlight" (the collection's highlighter font) or "Ignore" (processed
    // text of kind 3) on the selection; HTML wraps it in a span of the class.
    void SetTextStyle(const QString &Style);
    void SetHTMLTextStyle(const QString &Style);
    void UpdateTextLabel(int CompNo);
    void UpdateSpellPad(int CompNo);
    void SetTXTAlignment(int CompNo, int Value);
    void SetRTFAlignment(int CompNo, int Al);

    // ---- Image display, zoom and trim (editing/ImageZoom.cpp) ----
    TStretch GetStretch(int CompNo);
    void SetStretch(int CompNo, TStretch Stretch);
    // The first image from the current one cycles Normal, Proportional,
    // Filled.
    void MISwitchStretchClick();
    // The trim in percent of the picture (stored in units of 0.4 %); false
    // for a component that is no image.
    bool GetTrimPercent(int CompNo, double &Left, double &Top, double &Right, double &Bottom);
    // Left and Top at most 99 %, Right and Bottom at most 100 % (a negative
    // Right or Bottom is 100 %).
    void SetTrimPercent(int CompNo, double Left, double Top, double Right, double Bottom);
    bool TrimSet(int CompNo);
    // A trim in percent of the part shown now, so that zooms nest.
    void TrimWithin(int CompNo, double L, double T, double R, double B);
    bool Unzoom(int CompNo);
    void ClearImageSelection();
    // The current image in zoom mode: a cross cursor and a lime border.
    void ZoomMode();
    uint8_t SelectedImage = 0;
    int TrimmedX = 0, TrimmedY = 0;
    int SelStartX = -1000, SelStartY = -1000, SelLastX = -1000, SelLastY = -1000;
    // The mouse on the image in zoom mode: the middle button zooms in around
    // the point (with Shift out a step), a Ctrl-drag of 15 pixels or more
    // cuts the picture at its start, a plain drag selects an area (its band
    // redrawn only after 8 ms without a move) that becomes the trim on
    // release. True when the press was the zoom mode's.
    bool ImageMouseDown(int CompNo, int Button, int Modifiers, int X, int Y);
    void ImageMouseMove(int CompNo, int Buttons, int Modifiers, int X, int Y);
    void ImageMouseUp(int CompNo, int Button, int Modifiers, int X, int Y);
    // "&Unzoom": the trim goes, the element is saved and the image reloads.
    void MIUnzoomClick();
    // "&Edit hit-area": the hit-area editor over the current image's
    // picture, shown modally.
    void MIEditHitAreaClick();
    // Images whose trim is the whole picture are stored untrimmed.
    void UnzoomWholePictures();
    // Esc on the image in zoom mode: leave the trim, crop the file to it or
    // undo it; false when the user cancels.
    bool TrimOptions(int CompNo);
    void EndImageZoom();
    // "Process": the chosen operation on the current image (zoom, unzoom,
    // picture extract, or one of its file's crop/clone/compress/scale).
    void MIZoomOptionsClick();
    // Checks the stretch items by the current image's mode.
    void MIStretchMenuClick();
    // The area band of the zoom mode (null until an area is selected).
    QWidget *ImageBand() const { return FImageBand; }
    // Milliseconds of the clock that throttles the band (the system's unless
    // a test sets one).
    std::function<qint64()> MarqueeClock;
    qint64 LastMarqueeUpdate = 0;

    // ---- Sound and video (Players.cpp) ----
    // The player form of a sound or video component (null for other types
    // or while it has no object) and its device.
    TPlayerForm *PlayerForm(int CompNo) const;
    // A sound's player takes its member, caption, font, alignment and
    // colour and shows its panel; a video's player takes its member.
    void LoadSoundObject(int CompNo);
    void LoadVideoObject(int CompNo);
    TMediaDevice *ThePlayer(int CompNo);
    bool IsPlayerOpened(int CompNo);
    // Open and playing, recording or seeking.
    bool IsBusy(int CompNo);
    // Sounds and videos play on from where they are, scripts start, binary
    // components open; PlayRewind plays players from their start.
    void Play(int CompNo);
    void PlayRewind(int CompNo);
    void PlayPlayer(int CompNo, bool RewindToStart);
    // Opens the device when needed and applies the stored extract (and a
    // video's full-screen flag); false when the player cannot be used.
    bool PreparePlayer(int CompNo, bool RewindToStart);
    // The stored extract on the open device: an end of 0, or one beyond the
    // media, becomes the media's length and is stored.
    void SetExtraction(int CompNo, bool ChangePosition);
    void SetPlayerPositions(int CompNo, int Start, int End);
    void GetPlayerPositions(int CompNo, int &Start, int &End);
    void PausePlayer(int CompNo);
    void StopPlayer(int CompNo);
    void StopPlayersExcept(int CompNo);
    void StopPlayers();
    void ClosePlayer(int CompNo);
    void ClosePlayers();
    void CloseSameFilePlayers(TMediaDevice *Player) override;
    void OpenPlayers();
    // Every player form updates its buttons.
    void NotifyPlayers();
    void MediaPlayer1Notify(TPlayerForm *Player, TMPNotifyValues Value);
    void SetPlayerPanel(int CompNo, TPlayerPanel Panel);
    void SetFullScreen(int CompNo, bool FullScreen);
    void SetClickPlay(int CompNo, int Value);
    // The display-at set stored and shown at once; no modify flag (the
    // component data carry the change to the next save).
    void SetShowTime(int CompNo, TShowTime ShowTime);
    // The display-at dialog; a sound's answer becomes the collection's
    // default for new sounds.
    void ChangeShowTime(int CompNo);
    void SetPlayTime(int CompNo, TShowTime PlayTime);
    void ChangePlayTime(int CompNo);
    void SetAutoPlay(bool AutoPlay);
    // Without Force only for an element with AutoPlay on, and only when no
    // sound plays by itself in its state.
    void PlayFirstPlayable(bool Force);
    // The first sound shown and played in its state, else the first video,
    // script or binary shown, else the first script.
    void PlayAutoplay();
    void AutoplayTimerTimer();
    // Menu commands.
    void MIAutoPlayClick();
    void MIRepleatAutoPlayClick() { PlayAutoplay(); }
    void MIDisplayAtClick();
    void MIPlayAtClick();
    void MISoundMenuClick();
    void MIContinuousPlayClick();
    void MIFullScreenClick();
    void MIFramesClick();
    void MIClickPlayClick();
    // The first HTML component holding a video code (0: none).
    int FirstYouTubeComponent();
    // Every video code takes the player version typed in (0 the default).
    void MIYTPlayerVersionClick();
    // The file submenu offers the player version only with a video code.
    void FilesPopup();
    // The player's host: the window's handlers for its forms.
    TPlayerHost *PlayerHost();

    // ---- Translations, transcriptions, units and letter case (editing/TextTranslation.cpp) ----
    // Shows a text other than the component's own (a translation, a
    // transcription, a script's text) without changing what is stored.
    void SetTextExtrinsic(int CompNo, const QString &Text);
    void SetFontExtrinsic(int CompNo, const TFont &Font);
    // True when the translation is shown.
    // Always: also the components a passing mouse leaves alone (a test's
    // choices, drag-and-match labels).
    bool Translate(int CompNo, bool Always);
    bool skippedUnlessAsked(int CompNo);
    // True when a transcription started.
    bool Transliterate(int CompNo);
    void TransliterateStep(int CompNo);
    // The component's own text and font back (Force, or once the mouse left it).
    void Untranslate(int CompNo, bool Force);
    void UntranslateAll(bool Force);
    void MITranslateClick();
    void MITransliterateClick();
    void MICopyTranscriptionClick();
    // The per-component state of a transcription in progress.
    struct TTransliterateRec {
        QString Result, Rest;
        int ElementNo = 0;
    };
    std::array<TTransliterateRec, MaxComponents> TransliterateRec{};
    // ---- Translations by the mouse (editing/TranslationClicks.cpp) ----
    // A mouse move over the component: its translation, else its
    // transcription, as the collection's language settings ask; the own text
    // comes back once the mouse has left it.
    bool TranslateOnMouseMove(int CompNo);
    void LanguageMouseMove(int CompNo);
    // A middle click on the component in a presentation state.
    void LanguageMiddleClick(int CompNo);
    // The translation editor over a text component (Ctrl+click); true when it
    // opened.
    bool OpenTranslationDialog(int CompNo);
    // Mouse moves reach the window over a new text or sound object while the
    // language settings translate on mouse move.
    void TrackMouseForLanguage(int CompNo);
    void PickUnit();
    void ConvertUnit(TImperialUnit Unit);
    void MITimeToSpeedClick();
    // 0 upper, 1 lower, 2 sentence case.
    void ChangeCase(int Mode);
    void MICaseLowerClick() { ChangeCase(1); }
    void MICaseUpperClick() { ChangeCase(0); }
    void MICaseCapitalizedClick() { ChangeCase(2); }
    void MIDecodeUTF8Click();
    void MIEncodeUTF8Click();
    void MIUnicodeClick();

    // ---- Concepts, links and backgrounds (ConceptCommands.cpp) ----
    void DefaultConceptBtnClick();
    void MILinkConceptClick();
    void UnlinkConcept();
    void MICreateConceptClick();
    void MICreateLinkClick();
    void MILinkElementClick();
    void UnlinkElement();
    void MILinkBranchClick();
    void MIMoveElementClick();
    void MIListLinksClick();
    void MIConceptMapClick();
    void MIBrowseBranchClick();
    void ConceptEditClick();
    void MITaskClick();
    void SetConceptNo(int ConceptNo);
    void DisplayCurrentConcept(int ConceptNo) override;
    void GoToConcept(int ConceptNo);
    // The element's background, else the collection's, shown behind the
    // components (reloaded only when its file changed).
    void LoadBackground();
    QString BImageLoaded;
    void NewBackgroundLink(int OldPosit, int NewPosit);
    void MIImportBackgroundClick();
    void MILinkBackgroundClick();
    void MIDeleteBackgroundClick();
    void SetBackgroundStyle(TBackgroundStyle Style);
    // The current image's picture as the program's background (kind 1), the
    // about box's picture (kind 0), or the desktop wallpaper.
    void UsePictureAs(int Kind);
    void MIDesktopPictureClick();

    // ---- Media and picture extracts (reading/MediaExtracts.cpp) ----
    void ExtractPlay(int CompNo);
    // The length in milliseconds of the component's open recording (0 when
    // not open); tests may set their own.
    std::function<int(int CompNo)> MediaLength;
    void MIResetExtractClick();
    void StartPictureExtract();
    void FinishPictureExtract();
    void MIExtractImageClick() { StartPictureExtract(); }
    // Video-site extracts: the ranges named on the player page wait here
    // until the element is left (or the Extract button is pressed).
    struct TYouTubeExtract {
        QString ExtractName;
        double Start = 0, Stop = 0; // seconds
    };
    QVector<TYouTubeExtract> YouTubeExtracts;
    bool ExtractingYouTube = false;
    // Reads the player page of a component: its start, current and stop
    // positions (seconds) and its list of named ranges; false when the page
    // cannot be read. None until the page bridge offers its fields.
    std::function<bool(int CompNo, double &Start, double &Mark, double &Stop, QVector<TYouTubeExtract> &Named)>
        ReadYouTubePage;
    // The first component that shows a video page (0: none).
    bool IsYouTube(int &CompNo);
    void MakeYouTubeExtract(const QString &VideoId, const QString &ExtractName, int Version, double Start, double Stop,
                            const QString &Title);
    bool ExtractPendingYouTubeExtracts();
    bool ExtractCurrentYouTubeSelection();
    void RegisterYouTubePositions(int CompNo);
    // Before the element is left: its pending video extracts are made.
    void SafeYouTubeExtracts();
    int ExtractingImageComponent = 0;
    int ExtractingImageElement = 0;
    QString ExtractingImageBMPFile;
    double ExtractX = 0, ExtractY = 0, ExtractW = 100, ExtractH = 100;

    // ---- Articles, notes and mail (MailCommands.cpp) ----
    bool PasteIntoNewTopic(int Where);
    void PasteArticle();
    void AddNote();
    // A new element of the type with the web layout, its HTML text in
    // editing; its number, 0 when none was made.
    int AddHTMLNote(int Where, TElementType EType);
    // Pastes the clipboard's mail as a new topic; whether one was made.
    bool AddNewEMail(int Where);
    void SetEMailTitle(int CompNo, QString &Title);
    bool IsEML(int CompNo);
    // A mail message shown in the HTML component becomes an ordinary HTML
    // text: the page it shows is saved as the component's text and shown
    // from there. Whether the component's text is no longer a mail message.
    bool SaveMailAsHTML(int CompNo);
    void MIWebSearchClick();
    void ChooseHighlighter();
    void MIDownloadImagesClick();
    void SendEMail(uint8_t MailType);
    void AddMailComment(const QString &Address, const QString &Subject, const QString &Text);
    void MISendPictureClick();
    void MIReplyToSelectionClick();
    void MIEMailElementClick();
    // Reply quoting (">>>" before every quoted line; a program option).
    static inline bool QuoteReplies = true;
    // The question and answer of the last answered mail (an FAQ answer; empty
    // after other mails): they go round the marked fragment, then are cleared.
    QString MailQuestion, MailAnswer;

    // ---- Web addresses, imports and the HTML mail (reading/WebCommands.cpp) ----
    // A new element of the type at the import place made from the web
    // address (or HTML text) as an HTML article.
    void AddNewURL(const QString &URL, TElementType EType, int Where);
    // The import menu: pictures from the web, an encyclopedia article, mail
    // files and the video site's search.
    void MIImportPicturesClick();
    void Wikipediaarticles1Click();
    void Importmail1Click();
    void YouTubevideos1Click();
    // The element as a stand-alone HTML page mailed to its reference's sender.
    void SendElementAsHTML();
    void MISendHTMLClick() { SendElementAsHTML(); }
    // The player page of a video component: its start, current and stop
    // positions (seconds) and its named ranges; false when not all three
    // positions were there. ReadYouTubePage, when set, answers instead.
    bool GetYouTubePositions(int CompNo, double &Start, double &Mark, double &Stop,
                             QVector<TYouTubeExtract> &Named);

    // ---- Creating, duplicating and transferring elements (ElementCreation.cpp) ----
    // A new element of the type where the import mode says (the concept
    // group's hook, the import target, the tasklist's concept), shown, with
    // the concept's template added when UseTemplate, memorized by type (an
    // item with its optimum first interval, a topic or task at once); its
    // number, 0 on failure.
    int AppendElementExt(TElementType TheType, TImportMode Where, bool Automatic, bool UseTemplate);
    int AppendElement(uint8_t elementType, bool automatic) override
    {
        return AppendElementExt(TElementType(elementType), imCurrentLeaf, automatic, true);
    }
    // "Add new": a new item at the current concept's hook.
    void AddNewClick();
    // A new task in the current tasklist (with the description as its text and
    // title); false when no element was added.
    bool AddNewTaskEx(int &NewElementNo, int &NewTaskNo, double Value, double Time, const QString &Description);
    // The same with the parameters dialog; Cancelled when it was cancelled.
    bool AddNewTask(int &NewElementNo, int &NewTaskNo, bool &Cancelled);
    // The element parameters dialog on the shown element (after a graded
    // repetition is committed); true when it closed with OK.
    bool EditElementParametersExt();
    void EditElementParameters() override { EditElementParametersExt(); }
    // "Paste element": a new item filled from the clipboard's element text.
    void PasteElement();
    void PasteElementFromClipboard() override;
    // Fills the shown element from an element text form. AskForFiles: local
    // files that the text names are listed in a question first (No: nothing
    // is read). False when nothing was read.
    bool AddElementFromText(const QString &TheText, bool AskForFiles);
    // The shown element in its element text form (kept in Unicode); false
    // after a reported failure.
    bool GetElementAsText(QString &Text);
    void CopyElementSource() override;
    // The element's texts (as question and answer with QAOnly when it has
    // text answers) on the clipboard, followed by its number between two
    // rows of "=".
    bool CopyElementAsText(bool QAOnly);
    QString ElementTexts() const override;
    void ElementToTexts(QStringList &Strings, bool AsQA) const;
    void MICopyQAClick() { CopyElementAsText(true); }
    void MICopyTextClick() { CopyElementAsText(false); }
    // The copy menu as it opens: Component with components, Q&A for an
    // element of questions and answers, Texts with a text, Element with an
    // element shown.
    void MICopyTextsClick();
    // The last child of the shown element with its components, priority and
    // a "Duplicate: " title; due tomorrow or last in the pending queue.
    void MIDuplicateClick() override;
    // Copies the shown element into another collection (chosen by the user)
    // and notes the transfer in its comment.
    void MITransferElementClick();
    // A new topic holding the HTML text in an HTML component, laid out by the
    // template kind; the new element or 0.
    int AddPage(const QString &HTMLText, TImportMode AppendLocation, int Where, int TemplateKind);
    // The task manager's way to the window's new tasks and parameters dialog.
    static std::unique_ptr<TTaskElementWindow> NewTaskWindow(TElWind &window);
    // Gives the shown element the layout of the kind when its components do
    // not fit it (First: the registry's template of the kind is tried first).
    void PreparePredefinedLayout(int Kind, bool First);

    // ---- References (reading/References.cpp) ----
    // The selection of the current HTML component becomes the value of the
    // reference label: marked in the text and added first to the reference
    // block (an earlier line of the label kept as "#Old<label>:").
    void MarkReferenceLabel(const QString &Label);
    // Which of two values (or their joins) to use; empty on Cancel.
    QString ChooseReferenceValue(const QString &New, const QString &Old);
    void MITitleRefClick() { MarkReferenceLabel(QStringLiteral("Title")); }
    void MIAuthorClick() { MarkReferenceLabel(QStringLiteral("Author")); }
    void MIDateRefClick() { MarkReferenceLabel(QStringLiteral("Date")); }
    void MISourceClick() { MarkReferenceLabel(QStringLiteral("Source")); }
    void Email1Click() { MarkReferenceLabel(QStringLiteral("E-mail")); }
    void Link1Click() { MarkReferenceLabel(QStringLiteral("Link")); }
    void MICommentClick() { MarkReferenceLabel(QStringLiteral("Comment")); }
    void MISelectReferenceClick();
    void MIEditReferenceClick();
    void MIAddReferenceClick();
    void MIDeleteReferenceClick();
    void MILinkReferenceClick();
    void MIDeprecateClick();
    void MICopyReferencesClick();
    void MIShowReferencesClick();
    void MIShowCitationClick();
    void MIInsertCitationClick();
    // Forces a new download of the element's video references.
    void MIDownloadClick();
    bool ForcedReferenceDownload = false;
    void SetReferenceNo(int ReferenceNo);
    // The edited reference text as the element's title and title reference.
    void SetTitleReference(const QString &Text);
    QString GetCitationText();
    QString GetPageURL();
    // To the root article, else to the reference's link (Ctrl+Shift: the
    // link to the root article goes).
    void ReferenceBtnClick(int Modifiers);
    void UpdateReferenceHint();
    // A selection in an HTML component in the display state becomes the
    // title reference; otherwise the title is chosen.
    void MITitleClick();

    // ---- Response tests (ResponseTests.cpp) ----
    TMCT GetMCT(int CompNo);
    void SetMCT(int CompNo, TMCT Value);
    // A click on a marked component: true when it was a test click.
    bool EvaluateMCTClick(int CompNo);
    bool AllMarked() const;
    void MarkMCTComponent(int CompNo);
    void ShowTestMarks();
    // The mark frames of the marked components, painted again on the
    // repainted element area.
    void PaintMarks(class QPainter &Painter);
    void ClearMarks() { MarkedComponents.fill(0); }
    // A mouse press on a component: a drag label starts, or the hit area of
    // the image answers (once per showing).
    void HitTest(int CompNo, TComponentType ComponentType, int Y, int X);
    // A label dropped at a point of the component area.
    void DropTest(int Label, int Y, int X);
    // The label pressed in a drag-match exercise follows the mouse (drawn
    // half transparent with TransparentDrags) and is tested where it is
    // released; a press that does not move is no drop. Screen points.
    void LabelMouseMove(QPoint Global);
    void LabelMouseUp(QPoint Global);
    int DraggedLabel = 0;
    bool LabelDragging = false;
    int DragMatchTestS(int X, int Y, int LabelNo);
    int DragMatchTestM(int X, int Y, int LabelNo);
    int GetLabelPosit(int CompNo) const;
    bool PointInImage(int X, int Y, int CompNo);
    // The exercises that a script sets on the shown element: the hit test of
    // image CompNo (0: none) by the polygon of the points, and drag-and-match
    // (label i onto image i, or into rectangle i of the one image: corners
    // 2i and 2i + 1; dragNone: none).
    void SetHitTest(int CompNo, std::span<const QPoint> Points);
    void SetDragMatch(TDragMatchMode Mode, std::span<const int32_t> Labels, std::span<const int32_t> Images,
                      std::span<const QPoint> Corners);
    uint8_t HitTestComponent = 0;
    TDragMatchMode DragMatchMode = dragNone;
    uint8_t DragLabelsNo = 0;
    std::array<int32_t, 11> DragLabels{};
    std::array<int32_t, 11> DragImages{};
    std::array<bool, 11> DragMatches{};
    bool TransparentDrags = true;
    int CompHitX = 0, CompHitY = 0;

    // ---- Shared by the other commands ----
    // The per-element state back to its start for a newly shown element.
    virtual void InitElementVariables();
    // Escape in the display state: scripts and players stop, selections and
    // image zoom end; true when any of them was under way.
    bool StopMediaAndSelections();
    // Stops the running script (editing/ScriptComponents.cpp).
    void StopScripts();
    // A script waiting for the end of playing goes on with its next line.
    void ScriptPlayEnded();
    // Shows the file of a component in the desktop's viewer (as "View file"
    // does for the current component); false when there was nothing to show.
    bool ViewComponentFile(int CompNo);
    // "Open in new window": the hyperlink last pointed at in an HTML
    // component (an internal one followed in the collection).
    void MIOpenInNewWindowClick();
    // The answered fragment of a mail marked as processed, stamped with the
    // addressee and the time.
    virtual void MarkMailFragment(int CompNo);

    // A test's way to see what the window posted: called for every message
    // it posts to itself (none by default).
    std::function<void(int number, qintptr wParam, qintptr lParam)> OnPost;
    // Posts a message to the window itself (its handler runs later).
    void post(int number, qintptr wParam = 0, qintptr lParam = 0);

private:
    // Sets the update lock; whether it changed.
    bool SetUpdateLock(bool Lock);
    void applyEditedReference(const QString &Text);
    bool validComponent(int compNo) const { return ComponentData && compNo >= 1 && compNo <= ComponentNo(); }
    void DisplayNewElement(int E, int PushedElement, TDisplayState State);
    // The temporary component files and downloaded pictures of the element
    // being left.
    void DeleteTemporaryFiles();
    void GoToSibling(bool next);
    // Shows an element found in the history (0: none) without adding to it.
    void ShowFromHistory(int E);
    // The element's template in the collection and here (0: none); the
    // element's own data are to be saved.
    void AttachTemplate(int templatePosition);
    // The element at or after E in tree order that is valid; 0 when none.
    int ValidElementFrom(int E);
    void CloseDialogs();
    bool displayed(const TWindowMessage &message) const;
    void ChildRemoved(int element);
    void ContinueRepetitions();
    void OpenRegistryLink(int RType, int Posit);
    void OpenSlotFile(int slot);
    // Escape's steps; each says whether it applied.
    bool EscapeEditing();
    bool EscapeState();
    // Component objects.
    void CreateComponentObject(int CompNo);
    void LoadComponentObject(int CompNo);
    void CreateComponentEditor(int CompNo);
    void SetObjectEditing(int CompNo, bool Editing);
    void FreeComponentObject(int CompNo);
    void FreeEditor(int CompNo);

    QWidget *shadow();
    // The pixel rectangles of every component (0-based).
    QList<QRect> componentRects() const;

    TElWindForm *FForm;
    QPointer<QWidget> FShadow;
    bool FTemplateViewer;
    TElementWindowServices *FPreviousServices = nullptr;
    // What the task manager asks of the window, installed while it lives.
    std::unique_ptr<TTaskElementWindow> FTasks;
    TTaskElementWindow *FPreviousTasks = nullptr;
    std::unique_ptr<TPlayerHost> FPlayerHost;
    QPointer<QWidget> FImageBand;
    // Players whose end-of-play notices are heard (off while paused).
    QSet<int> FMutedPlayers;
    bool FWaitCursorOn = false;
};

// Takes the update lock of the window for its lifetime (only when it was not
// held), and gives it back on every way out.
class TUpdateLockScope {
public:
    // Lock false releases the lock for the lifetime instead (a dialog or a
    // paste that must be seen inside a locked operation).
    explicit TUpdateLockScope(TElWind &window, bool Lock = true) : FWindow(window), FLock(Lock)
    {
        FWindow.EnterUpdateLock(FLock, FWasSwapped);
    }
    ~TUpdateLockScope() { FWindow.QuitUpdateLock(FWasSwapped, FLock); }
    TUpdateLockScope(const TUpdateLockScope &) = delete;
    TUpdateLockScope &operator=(const TUpdateLockScope &) = delete;

private:
    TElWind &FWindow;
    bool FLock;
    bool FWasSwapped = false;
};

// The parent's HTML views kept aside while an extract or a cloze shows its
// child (see TElWind::KeptViews), for the scope's lifetime; the parent's
// edited text keeps its page editable meanwhile (TWeb::KeepsPageEditable).
class TParentViewsKept {
public:
    // The parent is the element shown, Edited its edited text.
    TParentViewsKept(TElWind &window, int Edited);
    ~TParentViewsKept();
    TParentViewsKept(const TParentViewsKept &) = delete;
    TParentViewsKept &operator=(const TParentViewsKept &) = delete;
    // The new child, shown without documents.
    void Child(int X);
    // The parent is shown again in the view of its edited text that it had
    // (its document, and the selection in it, as they were).
    bool EditedViewCameBack() const;

private:
    TElWind &FWindow;
    int FParent;
    int FEdited;
    QPointer<TWeb> FEditedView;
};

// While a command that makes an element and moves the focus runs (adding an
// element, a duplicate, an extract, a cloze): a busy cursor, and the keys
// typed meanwhile held back, also over the holds of the loads inside it that
// would drop them. They reach the control that has the focus when the command
// ends, in the order they were typed.
class TTypeAheadScope {
public:
    TTypeAheadScope();
    ~TTypeAheadScope();
    TTypeAheadScope(const TTypeAheadScope &) = delete;
    TTypeAheadScope &operator=(const TTypeAheadScope &) = delete;
    // Keys were typed since the command began (also those that came in and
    // still wait in the queue).
    bool Typed();

private:
    // Takes the input that came in while the command ran and still waits in
    // the queue: its keys join the held ones, everything else comes after
    // the command as usual.
    void TakeQueuedInput();

    TEventHold FHold;
};

// The same for the hourglass lock.
class THourglassScope {
public:
    explicit THourglassScope(TElementWindowServices &window) : FWindow(window) { FWindow.EnterHourglassLock(true, FWasSwapped); }
    ~THourglassScope() { FWindow.QuitHourglassLock(FWasSwapped); }
    THourglassScope(const THourglassScope &) = delete;
    THourglassScope &operator=(const THourglassScope &) = delete;

private:
    TElementWindowServices &FWindow;
    bool FWasSwapped = false;
};
