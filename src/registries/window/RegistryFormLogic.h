#pragma once
// What a registry window does, apart from its widgets: the page of members
// over the current subset, the highlighted member, the scroll bar, the facts
// of the member, the caption, the combo box's history, the keys and the wheel
// of the member list, the check marks, the users list, the view of a member by
// registry type and the saving of its edits. The window shows what this logic
// hands it through TRegistryFormView; tests drive the logic with a recording
// view.
#include "core/Fonts.h"
#include "core/ServiceTypes.h"
#include "platform/DateTime.h"
#include "registries/Registry.h"
#include "registries/window/RegistryLinks.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

class TDatabase;
class TProgressBox;
class TRegistry;

// A row of the member page.
struct TMemberItem {
    QString Text;
    int Position = 0;
    int Format = 0;
    bool Checked = false;
};

// The member facts panel. An empty Index clears the panel.
struct TMemberFacts {
    QString Index, Use, Posit, Slot, Path;
    // The path label's colour: clRed for a deleted member, clFuchsia when
    // the member's file was not found, else the button face.
    TColor PathColor = clBtnFace;
};

// How the view shows a member.
enum class TMemberViewKind {
    None,        // nothing (binary, link and the like)
    WebText,     // text, lexicon: the text member WebPosit in the HTML view
    WebPlain,    // the HTML view shows WebText as plain text (an RTF member's name)
    Reference,   // the HTML view shows WebHTML, read-only
    RichText,    // the rich edit shows RichText
    RichFile,    // the rich edit loads File (empty when missing)
    FontSample,  // the rich edit shows the sample of font member FontPosit
    Image,       // the image control shows the member
    Sound,       // the player plays File, the rich edit shows RichText
    Video,       // the player shows File in the right panel
    Template,    // the embedded template window shows the template
    Concept,     // the embedded concept editor
    Tasklist,    // the embedded tasklist editor
    OLE,         // the OLE container loads the member
};

struct TMemberDisplay {
    TMemberViewKind Kind = TMemberViewKind::None;
    int Position = 0;
    // WebText: the text member to show, and whether everything is then
    // selected in the knowledge tree's font with the selection collapsed.
    int WebPosit = 0;
    bool WebSelectAll = false;
    QString WebText;
    QString WebHTML;
    QString RichText;
    QString File;
    // The font member applied to the text views (0 for none).
    int FontPosit = 0;
    // The translation or transcription field, when the window has one.
    bool HasMemo = false;
    QString Memo;
    // The lexicon's second search text.
    QString SearchText2;
};

// What the window's edit controls hold.
struct TPendingEdits {
    bool RichModified = false;
    QString RichText;
    bool WebModified = false;
    QString WebHTML;
    QString WebPlain;
    int WebTextPosit = 0;
    int WebTextSlot = 0;
    bool MemoModified = false;
    QString MemoText;
};

// Where the focus is when Esc is pressed.
enum class TRegistryFocus { Other, UserList, RichEdit, WebEditing, Memo, MemberList, Combo };

// What Esc does.
enum class TEscAction { None, FocusMemberList, StopWebEditingFocusList, EmptyComboFocus, EmptyCombo, FocusCombo, Close };

class TRegistryFormView {
public:
    virtual ~TRegistryFormView() = default;
    // The window is visible.
    virtual bool IsShown() const = 0;
    virtual void ShowPage(const QList<TMemberItem> &items, int itemIndex) = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual void SetComboText(const QString &text, bool selectAll) = 0;
    virtual void SetComboHistory(const QStringList &names) = 0;
    virtual void SetCaption(const QString &caption) = 0;
    virtual void SetScrollBar(int maximum, int position, int largeChange) = 0;
    virtual void ShowFacts(const TMemberFacts &facts) = 0;
    virtual void SetUsers(const QStringList &users, int itemIndex) = 0;
    virtual void SetSubsetButtons(bool superset, bool subset, bool deleteSubset, bool insert) = 0;
    // The member view.
    virtual void ClearMemberView() = 0;
    // Shows the member; false when its file was not found (the path label
    // turns fuchsia).
    virtual bool DisplayMember(const TMemberDisplay &display) = 0;
    virtual TPendingEdits PendingEdits() const = 0;
    virtual void ClearModified() = 0;
    // The HTML view returns from editing to viewing.
    virtual void StopWebEditing() = 0;
    // The embedded concept editor and template window write their data.
    virtual void SaveEmbeddedEditor(int position) = 0;
    // The element window reloads its components.
    virtual void ReloadElementComponents() = 0;
    // The focus goes to the member list, or to the combo box.
    virtual void FocusMemberList() {}
    virtual void FocusCombo() {}
    // Link mode: the Accept button enabled (and then the default button).
    virtual void SetAcceptEnabled(bool enabled) {}
    virtual void CloseMediaPlayer() {}
    // The font the rich edit writes in (its colour too); false when the
    // window has no rich edit.
    virtual bool RichEditFont(TFont &font) const { return false; }
    // The window comes to the front, or closes.
    virtual void BringToFront() {}
    virtual void CloseWindow() {}
    // The combo box takes names (false while a sort result is shown: empty,
    // disabled and shadow-coloured).
    virtual void SetComboEnabled(bool enabled) {}
    // Boxes shown meanwhile do not deactivate the window; the former state.
    virtual bool SetPettyDeactivation(bool on) { return false; }
};

// Around the window's own work: a box it shows takes the focus without
// deactivating it.
class TPettyDeactivation {
public:
    explicit TPettyDeactivation(TRegistryFormView &view) : FView(view), FWas(view.SetPettyDeactivation(true)) {}
    ~TPettyDeactivation() { FView.SetPettyDeactivation(FWas); }
    TPettyDeactivation(const TPettyDeactivation &) = delete;
    TPettyDeactivation &operator=(const TPettyDeactivation &) = delete;

private:
    TRegistryFormView &FView;
    bool FWas;
};

// The type is one of types.
inline bool OneOf(TRegistryType type, std::initializer_list<TRegistryType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// What the Edit menu enables.
struct TEditMenuState {
    bool EditText = false, EditTranslation = false, CopyPath = false, Overwrite = false, Paste = false,
         PasteOver = false;
};
// The context menu's entries by registry type: Browse selected and Browse
// all, Generate elements, the Reference item (visible) and Path (visible).
struct TContextMenuState {
    bool Browse = false, Generate = false, Reference = false, Path = false;
};
TContextMenuState RegistryContextMenuState(TRegistryType type);

// "<count> users of <registry window caption>": a browser on a member's users.
QString UsersBrowserCaption(int count, const QString &registryCaption);
// Opens the registry window of the type (through the main window) at text.
void OpenRegistryWindowAtText(TRegistryType type, const QString &text);

// A search text of textBytes bytes in a subset of currentSize members of a
// registry of allSize: the window scans its own subset when currentSize <
// allSize / d, d = textBytes^2.5 + 1 up to 400.
bool ScanRegistryOwnSubset(int currentSize, int allSize, int textBytes);

enum class TRegistrySortKey { Frequency, Priority, Size };
enum class TMarkOperation { All, None, Swap, IndexRange, PositionRange };

// The size statistics report.
QString RegistrySizeReport(const TRegistrySizeStats &stats, TRegistryType type, bool complete,
                           const QString &registryName, const QString &collectionName, const QString &collectionPath,
                           TDateTime now);
// The encoding view of a member name at a position.
QString RegistryEncodingText(const QString &name, int position);

class TRegistryFormLogic;
// The logic of the registry window whose window object is window (the find
// dialog's caller); null when no such window exists.
TRegistryFormLogic *RegistryFormLogicOf(const QObject *window);

class TRegistryFormLogic {
public:
    TRegistryFormLogic(TRegistryType type, TDatabase *db, TRegistryFormView &view);
    ~TRegistryFormLogic();
    TRegistryFormLogic(const TRegistryFormLogic &) = delete;
    TRegistryFormLogic &operator=(const TRegistryFormLogic &) = delete;

    TRegistryType RegistryType;
    TDatabase *Db;
    TRegistry *TheRegistry = nullptr;
    TRegistryFormView &View;

    int TIP = -1, HIP = -1, LastTIP = -1, LastHIP = -1;
    int ScrollStep = 1;
    int ObjectPosit = 0;
    int CollectedIndex = -1;
    int DeactivationSubset = 0;
    int ListBoxItems = 0;
    int IndexShiftClicked = 0, IndexAtShiftClick = 0;
    bool IsActive = false;
    bool HasMemo = false;
    // The interface is simplified (captions without " members").
    bool Simplified = false;
    // The page as shown and its item index (-1 for none).
    QList<TMemberItem> Page;
    int ItemIndex = -1;
    // Check marks by member position.
    std::vector<uint8_t> Checks;
    QStringList ComboHistory;
    QString Caption;
    TMemberFacts Facts;

    // The pending link request.
    TRegistryLinkRecord RegistryLinkRecord;
    // Puts the window into link mode: the request replaces any other, Accept
    // is enabled and the page shows oldLink highlighted on top.
    void OpenRegistryLink(TCallerType type, QObject *caller, int callerElementNo, uint8_t compNo, int oldLink);
    void CloseRegistryLink();
    // Hands the current member (the subset's first when none is
    // highlighted) to the pending request and closes the window.
    void AcceptClick();

    // ---- Member commands ----
    // Deletes the checked members, asking for each (Yes, No, All, Cancel),
    // or else the current member.
    void DeleteClick();
    // Deletes one member (with its twin, its translation or, when asked, its
    // text); false when the registry kept it.
    bool DeleteMemberAt(int position, bool confirm);
    // Why the current member cannot be deleted (after asking); false when it
    // can.
    bool RefuseDeletion(int position);
    bool AnyChecked() const;
    // For each checked member that is not deleted, asks question + its
    // description (Yes, No, All, Cancel) until All or Cancel and acts on the
    // members agreed to; the marks are cleared. The count of acts that
    // succeeded.
    int ForCheckedMembers(const QString &question, const std::function<bool(int)> &act);
    // Moves to a member drawn at random from the subset (not deleted, not the
    // current one); gives up after 80 draws.
    void RandomButtonClick();
    // Lists the current member's users (up to 200; more are offered to a
    // browser).
    void ListClick();
    // Writes the elements that use member posit to the subset file
    // "subsets/<registry name>.sub" and opens a browser on it; false, after
    // "No elements found", when none does.
    bool BrowseUsers(int posit);
    // The draw: an index from 1 to count (uniform by default).
    std::function<int(int count)> RandomIndex;

    // Add, by registry type.
    void AddClick();
    // Insert: the checked members in bulk (asking for each), else the
    // current member, into the element window.
    void InsertClick();
    // Inserts member p into the element window's element (a new topic first
    // with newElement); false when no component took it.
    bool InsertMember(int p, bool newElement, bool confirm);
    // The highlighted member and its facts shown again.
    void RefreshFacts();
    void RenameClick();
    // Go (closing) and View: opens user userRow of the users list (the
    // users are collected first when they are not listed yet).
    void GoClick(bool closing, int userRow);
    void OpenUser(int user, bool closing);
    void BrowseCurrentClick();
    void BrowseSelectedClick();
    void BrowseAllClick();
    bool BrowseDisabled() const;
    void GoNeuralClick();
    void SelectPositionClick();
    TEditMenuState EditMenuState(bool hasTextView, bool hasMemo);
    // The member's file (first existing location), else its name.
    QString MemberPathText(int p);
    void CopyPathClick();
    void PasteClick();
    void PasteOverClick();
    // Shift+Insert and Ctrl+V in the member list.
    void PasteKey();
    void FontButtonClick();

    // ---- Searches, sorts, subsets and check marks ----
    // The subset that a search fills.
    TSubsetNo NextSubset = 1;
    // The window as the find dialog's caller.
    QObject *WindowObject = nullptr;
    void FindAllClick();
    void FindFirstClick();
    void FindNextClick();
    void ReplaceClick();
    void ApplyFilterClick();
    // The find dialog's entry.
    void SearchRegistry();
    // The next member after the highlighted one whose name contains the
    // search text.
    void FindText();
    // The members of the current subset that contain the search text, in
    // name order, into subset NextSubset.
    void SelectMatches();
    void SortClick(TRegistrySortKey key);
    int32_t SortKey(TRegistrySortKey key, int p, bool priorities);
    void ShowSortResult();
    void DropSortResult();
    // The subset that holds this window's sort result (0: none). The
    // registry's Sorted is set exactly while the registry shows it, which it
    // does only for this window while the window is active: the registry
    // object is shared, and leaving the window returns it to subset 0.
    int SortSubset = 0;
    // Sets the registry's Sorted for the subset it shows now.
    void UpdateSorted();
    // The window shows its sort result: typing a name moves nothing.
    bool ShowsSortResult() const { return SortSubset != 0 && DeactivationSubset == SortSubset; }
    void SuperSetClick();
    void SubSetClick();
    void DeleteSubsetClick();
    void MarkSubset(TMarkOperation op);
    // Writes the members of the current subset whose mark is wanted (1
    // marked, 0 unmarked) to the next subset and shows it; false when none
    // was written.
    bool ExtractToSubset(int wanted);
    void SelectFormatClick(bool textFormat, uint8_t format);
    void SelectSizeRangeClick();
    void SelectUntranslatedClick();
    void MatchToSubsetClick();
    void RegistrySelection(const QString &failure, const std::function<void(TSubsetNo)> &select);

    // ---- Files and maintenance ----
    // Imports files picked by the user; the last imported member's name.
    QString ImportFiles();
    void ImportTextClick();
    void ExportTextClick();
    void ExportFileClick();
    void OverwriteClick();
    // The Path message (empty when the member has no file).
    QString PathText(int p);
    void ShowPathClick();
    // The files moved; the report gets the rest.
    int InternalizeClick();
    int ExternalizeClick();
    // Walks the live positions under a progress box with a file report;
    // step reports a member's problems as report lines and gives the files
    // it moved; summary + the count ends the report. The count.
    int FileReportPass(const QString &activity, const QString &summary,
                       const std::function<int(TProgressBox &, int)> &step);
    // Writes registrystats.csv into folder (the collection's temp folder);
    // its path.
    QString WriteUseStatistics(const QString &folder);
    void UseStatisticsClick();
    void DeleteUnusedClick();
    void ComputeSizeClick();
    void RecoverClick();
    // Checks the address of every live member named "http..." or "www..."
    // (the latter taken with "http://"): each one that is no address once
    // normalised is shown as an error. The names stay as they are. The count
    // of errors shown.
    int NormalizeURLsClick();
    // Deletes every member after two questions, under a progress box whose
    // Cancel stops; the count deleted.
    int DeleteAllMembersClick();
    // The members inserted into new topics.
    int GenerateElementsClick();
    void GenerateReferencesClick();
    void AddPredefinedClick();
    void EncodingClick();
    void SwitchRegistryClick();
    // The image's reference or the reference's image.
    void GoToLinkedMember(TRegistryType target);

    // The window is open, bound and shown.
    bool Ready() const;
    int SubsetSize() const;
    int CurrentSubset() const;

    void SetNewSubset(int No);
    void UpdateSubsetButtons();
    void UpdateCaption();
    void UpdateScrollBar();
    void UpdateListBoxIndex(int TII, int HII, bool UpdateCombo);
    void UpdateListBoxPosition(int TopPosition, int HPosition, bool UpdateCombo);
    void UpdateListBoxText(const QString &text);
    void RefreshMemberList();
    void ShowChangedMember(const QString &name);
    void UpdateRegistryObject(int position, bool SaveFirst, bool AddHistory, bool UpdateCombo);
    int CurrentIndex();
    int CurrentPosition();
    void CollectMemberUsers(int index);
    // The lexicon shows the text of row row of its users list (the first
    // when row is -1).
    void ShowUserText(int row);
    // The users listed (elements, texts of the lexicon, twin members).
    QList<int> UserIds;
    void ClearUserList();
    void AddComboHistory(const QString &name);
    void KeepHighlightInPage(int &top, int &highlighted) const;
    // The scroll bar was moved to position.
    void ScrollTo(int position);
    // The member list's item index moved within the page to index.
    void SelectRow(int index);
    // A key released in the member list (Qt key codes); true when handled.
    bool MemberListKeyUp(int key, bool shift, bool ctrl);
    // Up, Down, Page Up, Page Down in the combo box: to the first row.
    void ComboToList();
    void MouseWheel(int delta);
    // A button press with Shift: checks the range from the current member to
    // the one displayed before.
    void ShiftClick();
    void ToggleCheck(int row);
    void SetChecksSize(int lastPosition);
    // Esc with the focus where focus is.
    TEscAction ClearOrClose(TRegistryFocus focus, bool comboHasText, bool comboAllSelected, bool canFocusList,
                            bool canFocusCombo) const;

    // The member view.
    void DisplayMember(int position);
    void ClearMemberView();
    void SaveMemberEdits(int position);
    // The facts of a member with a path text (isFile: the text is a path).
    void ShowMemberFacts(int position, const QString &pathText, bool isFile, bool deleted, bool missing);
    // The text of a member's row.
    static QString MemberItemText(const QString &name);
    void MyActivate();
    void MyDeactivate();
    // The window closes: subset 0, arrays saved and freed, registry unbound.
    void Unbind();

private:
    // A text member in the HTML view by its format.
    void textView(TMemberDisplay &d, int textPosit) const;
    // The index of a member position in the current subset (0 when it is
    // not there); the indices of the page's top and highlighted rows are
    // tried first, so that paging costs the same in subsets of any size.
    int indexOf(int position) const;
    int FTopIndex = 0, FHighIndex = 0;
    TMemberDisplay buildDisplay(int position, QString &pathText, bool &isFile);
    bool bound() const;
};
