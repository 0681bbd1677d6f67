#pragma once
// The registry window: the members of one registry of the open collection in
// a paged list beside its own scroll bar, a combo box to type a name, the
// facts of the highlighted member, its view by registry type, the elements
// that use it, buttons, a tool bar and a context menu. What it does lives in
// TRegistryFormLogic; the window shows it. The member commands, searches,
// selections and file tools of its menu are entries whose handlers come with
// those commands.
#include "registries/window/RegistryFormLogic.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSplitter;
class QTextEdit;
class QToolButton;
class TElWindForm;
class TImage;
class TMediaDevice;
class TTasklistEditor;
class TWeb;

class TConceptEditor;

class TRegistryForm : public QWidget, public TRegistryFormView {
    Q_OBJECT
public:
    // The window, owned by owner (the element window).
    explicit TRegistryForm(QWidget *owner = nullptr);
    ~TRegistryForm() override;

    TRegistryType RegistryType = rtNone;
    std::unique_ptr<TRegistryFormLogic> Logic;
    QPointer<QWidget> LastActiveForm;
    bool Cascaded = false;
    bool PettyDeactivation = false;
    bool IsResizing = false;
    // A pending link request (0) or none (1).
    int LinkStatus() const { return Logic ? Logic->RegistryLinkRecord.LinkStatus : 1; }

    // ---- Controls ----
    QWidget *ToolBar1;
    QWidget *ComboPanel;
    QComboBox *ComboBox1;
    QSplitter *Splitter1;
    QWidget *MemberPanel;
    QListWidget *MemberListBox;
    QWidget *ScrollPanel;
    QScrollBar *ScrollBar1;
    QWidget *RightPanel;
    QWidget *ViewPanel;
    QSplitter *Splitter2;
    QListWidget *UserListBox;
    QWidget *PathPanel;
    QLabel *IndexLabel, *UserLabel, *PositLabel, *SlotLabel, *PathLabel;
    QWidget *ButtonPanel;
    QPushButton *Insert, *Accept, *Rename, *List, *Browse, *Add, *Go, *Button1;
    QMenu *PopupMenu1;
    // The view controls of the type (null when the type has none).
    QTextEdit *RichEdit = nullptr;
    TWeb *TheWeb = nullptr;
    TImage *Image1 = nullptr;
    QLabel *OLE1 = nullptr;
    QPlainTextEdit *TranslationMemo = nullptr;
    TMediaDevice *MediaPlayer1 = nullptr;
    TElWindForm *TemplateWindow = nullptr;
    TConceptEditor *ConceptEditor = nullptr;
    TTasklistEditor *TasklistEditor = nullptr;

    // The tool button or menu entry of that name.
    QToolButton *ToolButton(const QString &name) const;
    QAction *MenuItem(const QString &name) const;

    // ---- Operations ----
    void SetUp(TRegistryType TheType, int SubsetNo);
    void ShowRegistry();
    void SetNewSubset(int No);
    int CurrentSubset() const { return Logic ? Logic->CurrentSubset() : 0; }
    void UpdateListBoxIndex(int TII, int HII, bool UpdateCombo) { Logic->UpdateListBoxIndex(TII, HII, UpdateCombo); }
    void UpdateListBoxPosition(int TopPosition, int HPosition, bool UpdateCombo)
    {
        Logic->UpdateListBoxPosition(TopPosition, HPosition, UpdateCombo);
    }
    void UpdateListBoxText(const QString &text) { Logic->UpdateListBoxText(text); }
    void ResizePanelsIf();
    void MyActivate();
    void MyDeactivate();
    void EnableRegistryShortcuts(bool TurnOn);
    void ApplyInterfaceLevel();
    void PlaceWindow();
    void UncascadeWindow();
    void StoreWindowLayout();
    void ApplyFontMember(int FontPosit);
    // Link requests: callers open the window of the wanted type first.
    void OpenRegistryLink(TCallerType CType, QObject *CForm, int CElementNo, uint8_t CompNo, int COldLink);
    void CloseRegistryLink();
    void AcceptClick();

    // ---- Handlers ----
    void ClearClick();
    void PopUpButtonClick();
    void MICloseClick();
    void ModeButtonClick();
    void MIPlayClick();
    void RightPanelClick();
    void TranslationMemoExit();
    void RichEdit1Enter();
    void ComboBox1Change(const QString &text);
    void ScrollBar1Scroll(int position);
    void MemberListBoxDblClick();
    void UserListBoxDblClick();
    // A command of the member, search, selection and file menus (those
    // commands fill it in).
    void RegistryCommand(const QString &name);
    // The find dialog's registry search (the dialog names this window).
    void SearchRegistry();
    void MIEditTextClick();
    void MIEditTranslationClick();
    // The Edit menu and the context menu are about to open.
    void MIEditMenuClick();
    void PopupMenu1Popup();

    // ---- TRegistryFormView ----
    bool IsShown() const override { return isVisible(); }
    void ShowPage(const QList<TMemberItem> &items, int itemIndex) override;
    void SetItemIndex(int index) override;
    void SetComboText(const QString &text, bool selectAll) override;
    void SetComboHistory(const QStringList &names) override;
    void SetCaption(const QString &caption) override;
    void SetScrollBar(int maximum, int position, int largeChange) override;
    void ShowFacts(const TMemberFacts &facts) override;
    void SetUsers(const QStringList &users, int itemIndex) override;
    void SetSubsetButtons(bool superset, bool subset, bool deleteSubset, bool insert) override;
    void ClearMemberView() override;
    bool DisplayMember(const TMemberDisplay &display) override;
    TPendingEdits PendingEdits() const override;
    void ClearModified() override;
    void StopWebEditing() override;
    void SaveEmbeddedEditor(int position) override;
    void ReloadElementComponents() override;
    void FocusMemberList() override;
    void FocusCombo() override;
    void SetAcceptEnabled(bool enabled) override;
    void CloseMediaPlayer() override;
    void BringToFront() override;
    bool RichEditFont(TFont &font) const override;
    void CloseWindow() override;
    void SetComboEnabled(bool enabled) override;
    bool SetPettyDeactivation(bool on) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void createControls();
    void createMenu();
    void createViews();
    void sizePanels();
    bool FSettingScrollBar = false;
    bool FClosed = false;
};
