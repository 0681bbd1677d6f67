/*
 * Builds and runs the window that lists one registry's members beside a view of the picked member
 * and the elements that use it. SetUp must follow the constructor: it creates Logic, the editors
 * the registry type needs and the first subset. User input goes from the widgets to Logic, by
 * direct calls or by name through RegistryCommand, and Logic fills the widgets through the view
 * methods, ShowPage and DisplayMember above all. The windows share the table RegistryWindows() and
 * the stored placement RegistryWindowPlacement. Closing saves the edits, unbinds Logic and takes
 * the window out of that table.
 */
#include "registries/window/RegistryForm.h"

#include "components/images/Image.h"
#include "components/templates/TemplateElWind.h"
#include "components/templates/TransferText.h"
#include "components/web/Web.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/FileScopes.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/AnsiCodec.h"
#include "platform/media/MediaDevice.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/ThemeIcons.h"
#include "planning/TasklistEditor.h"
#include "contents/concepts/ConceptEditor.h"
#include "registries/FontRecord.h"
#include "registries/FontRegistry.h"
#include "registries/TasklistRegistry.h"
#include "registries/media/ImageRegistry.h"
#include "registries/media/MediaRegistries.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryWindows.h"
#include "platform/widgets/PaintFreeze.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace {

// The message the window posts itself to play a video once it is painted.
constexpr int RefreshVideoMessage = 10;

// The tool buttons, each drawn with a picture of the desktop's icon theme; a
// short caption names each.
struct TToolEntry {
    // Serves both as the button's object name, which ToolButton() searches for, and as the command
    // string passed to RegistryCommand. Renaming an entry therefore means changing those two
    // places as well.
    const char *Name;
    const char *Caption;
    const char *Hint;
    const char *Picture;
};
// The order here is the order of the buttons on the tool bar. Two entries are wired to handlers of
// their own in createControls, MenuBtn and ModeBtn; the rest go to RegistryCommand under their
// names.
const TToolEntry ToolEntries[] = {
    {"MenuBtn", "Menu", "Open registry context menu (Alt+F10)", "document-properties"},
    {"ListButton", "List", "Show the list of elements that use the currently selected registry member",
     "x-office-address-book"},
    {"GoToBtn", "Go to", "Go to the currently selected element on the element list (or first element if none selected)",
     "go-jump"},
    {"ViewButton", "View", "View the currently selected element using the selected registry member (or first element on the list if none selected)",
     "document-print-preview"},
    {"GoNeuralBtn", "Neural", "Execute neural review over the selected registry member", "system-run"},
    {"FindButton", "Find", "Find substrings among registry members (Ctrl+S)", "edit-find"},
    {"ReplaceButton", "Replace", "Find and replace text in registry items (Ctrl+R)", "edit-find-replace"},
    {"SuperSet", "Superset", "View the superset of the current registry subset", "go-up"},
    {"SubSet", "Subset", "View the subsequent subset in registry subset hierarchy", "go-down"},
    {"CheckBtn", "Selected", "Create a new registry subset from the selected members", "edit-select-all"},
    {"UnCheckBtn", "Unselected", "Create a new registry subset from the unselected members", "edit-clear"},
    {"RandomButton", "Random", "Switch to a randomly selected item in the registry (F11)", "media-playlist-shuffle"},
    {"FontButton", "Font", "Change font in the font registry", "preferences-desktop-font"},
    {"SwitchRegistry", "Switch", "Switch to the complementary registry (twin,  reference, lexicon, etc.)",
     "object-flip-horizontal"},
    {"BrowseBtn", "Browse", "Browse all elements using the currently selected registry subset", "system-file-manager"},
    {"ImportBtn", "Import", "Import files to registry (e.g. bitmaps, wave files, etc.)", "document-open"},
    {"ModeBtn", "Stretch", "Stretch or unstretch images", "zoom-fit-best"},
    {"SaveBtn", "Save", "Save the object file", "document-save"},
};

// A push button of the bottom panel. The ampersand in a caption marks the Alt key letter, and
// EnableRegistryShortcuts rewrites six of these captions to add or drop it.
struct TButtonEntry {
    const char *Name;
    const char *Caption;
    const char *Hint;
};
// createControls pairs this table by index with its array of button pointers, so both must keep
// one order: entry 1 is Accept here and &Accept there. A new button needs an entry in each, and a
// higher loop bound.
const TButtonEntry ButtonEntries[] = {
    {"Insert", "&Insert", "Create a new component linked to the currently selected member"},
    {"Accept", "Accept", "Link the selected registry member with the requesting source"},
    {"Rename", "&Rename", "Rename the currently selected registry member (Alt+R)"},
    {"List", "&List", "Show the list of elements that use the currently selected registry member"},
    {"Browse", "&Browse", "Browse elements that use the selected registry members (or the highlighted member if none selected)"},
    {"Add", "&Add", "Add a new registry member"},
    {"Go", "&Go to", "Go to the first element or member using the currently selected registry member"},
    {"Button1", "&Neural", "Execute neural review over the selected registry member"},
};

// The context menu: depth 0 entries are top-level, depth 1 go into the last
// depth-0 sub-menu, depth 2 into the last depth-1 one.
struct TMenuEntry {
    // An index into the levels array of createMenu: the entry is added to the menu held at
    // levels[Depth], so it ranges from 0 to 2.
    int Depth;
    const char *Name;
    const char *Caption;
    // An empty string means no shortcut; createMenu tests the first character. Sub-menu entries
    // are handled before that test, so a key given to one would have no effect.
    const char *Key;
    const char *Hint;
    // True makes the entry a menu that takes the deeper entries after it, false makes it an action
    // with a command.
    bool SubMenu;
};
// Order matters: a sub-menu must stand before its children, since each child goes into the latest
// menu of the level above. A name beginning with "Inv" gives an action that is in no menu and
// works by its shortcut alone. Other code finds entries by name through MenuItem(), so a name
// changed here must be changed there too.
const TMenuEntry MenuEntries[] = {
    {0, "MIGoNeural", "&Go neural", "Alt+N", "Begin a neural review of a concept or associated members", false},
    {0, "MIViewMenu", "&View", "", "Options for viewing elements and lists of elements ", true},
    {1, "MIListUsers", "&List elements", "", "List all elements using the current member", false},
    {1, "MIView", "&View element", "", "View the selected element in the element window", false},
    {1, "MIGoTo", "&Go to element", "", "Go to the the selected element (or the first element on the list)", false},
    {1, "MIViewReference", "&Reference", "", "View the reference associated with the image", false},
    {1, "MIBrowseCurrent", "&Browse current", "Ctrl+B", "Open a browser with all elements that use the highlighted member of the registry", false},
    {1, "MIBrowseSelected", "Browse &selected", "Shift+Ctrl+B", "Open a browser with all elements that use any of the selected members of the registry", false},
    {1, "MIBrowseAll", "Browse &all", "", "Open a browser with all elements that use any of the members of the entire registry", false},
    {1, "MIRandomPick", "&Random pick", "F11", "Choose a new randomly selected item ", false},
    {1, "MISelectPosition", "Go to position", "Ctrl+G", "Select a registry member by physical position in the registry", false},
    {1, "MIShowPath", "Path", "", "Path to the member's object file(s)", false},
    {1, "MIPlay", "Play", "Ctrl+F10", "Play the player", false},
    {1, "MIUTF8codes", "Encoding", "", "Display UTF-8 codes of the registry member name", false},
    {1, "MIClear", "&Clear", "Esc", "Clear the combo box or exit if cleared", false},
    {0, "MIEditMenu", "&Edit", "", "Editing options", true},
    {1, "MIPaste", "&Paste", "", "Paste object into the registry", false},
    {1, "MIPasteOver", "&Paste over", "", "Replace the object by pasting in a new version", false},
    {1, "MIOverwrite", "&Overwrite file", "", "Overwrite the current object file with a new file", false},
    {1, "MIEditText", "&Edit text", "", "Edit the name of the registry member", false},
    {1, "MIEditTranslation", "Edit &translation", "", "Edit the translation field (if translation registry exists)", false},
    {1, "MICopyPath", "&Copy path", "", "Copy the path to the registry member object file to the clipboard", false},
    {0, "MISearch", "&Search", "", "Options for search registry for substrings (and replacing strings)", true},
    {1, "MIFindAll", "&Find texts", "Ctrl+S", "Find registry members containing a given substring", false},
    {1, "MIFindFirst", "Find first", "Ctrl+F", "Find the first substring occurrence after the currently selected registry member", false},
    {1, "MIFindNext", "Find &next", "F3", "Repeat last search", false},
    {1, "MIReplace", "Search and &replace", "Ctrl+R", "Find text and replace it with another", false},
    {1, "MIApplyFilter", "&Apply filter", "", "Replace texts in the registry by using a filter file (FLT)", false},
    {0, "MIRename", "&Rename", "Alt+R", "Rename the currently selected member", false},
    {0, "MIDeleteMember", "&Delete", "", "Delete the currently selected registry member", false},
    {0, "MITools", "&Tools", "", "Advanced registry tools", true},
    {1, "MIImportFile", "&Import files", "", "Import files to registry (e.g. bitmaps, AVI files, etc.)", false},
    {1, "MIImportText", "Import text", "", "Imports a previously exported text file (e.g. after spellchecking)", false},
    {1, "MIExportFile", "Export file", "", "Export the file associated with the selected member", false},
    {1, "MIExportText", "Export as text", "", "Export registry members into a text file ", false},
    {1, "MISort", "Sort for frequency", "", "Sort registry for member use frequency (most often used members first)", false},
    {1, "MISortSize", "Sort for size", "", "Sort the registry for the size of files", false},
    {1, "MISortPriority", "Sort for priority", "", "Sort registry for member priority (members with highest ordinal average first)", false},
    {1, "MIExternalize", "Externalize files", "", "Export all registry files to secondary storage (i.e. secondary \\ELEMENTS\\ folder)", false},
    {1, "MIInternalize", "Internalize files", "", "Integrate all external files into the filespace (i.e. primary \\ELEMENTS\\ folder)", false},
    {1, "MIRecover", "Repair", "", "Reindex registry or recover linked registries (e.g. transcription registry)", false},
    {1, "MINormalizeURLs", "Normalize URLs", "", "Convert all URLs to a normalized form for reliable detection of duplicates", false},
    {1, "MIDeleteUnused", "Delete unused", "", "Delete registry members that are not registered in use", false},
    {1, "MIComputeSize", "Size statistics", "", "Compute the size of texts, files, linked files, HTML objects, etc.", false},
    {1, "MIAddPredefined", "Add predefined templates", "", "Add the set of predefined templates to the template registry", false},
    {1, "MIGenerateCollection", "Generate elements", "", "Insert all registry members into newly created elements", false},
    {1, "MIGenerateImageReferences", "Generate references", "", "Generate references from member names that carry reference data", false},
    {1, "MIDeleteAllMembers", "Delete all members", "", "Delete all members from the registry", false},
    {0, "Selection1", "Selection", "", "Set selection by checking or unchecking member boxes", true},
    {1, "MISelectAllMembers", "&Select all", "", "Check all members as selected", false},
    {1, "MIUnslectAll", "&Unselect all", "", "Uncheck all members as unselected", false},
    {1, "MISwapSelection", "S&wap selection", "", "Swap the registry subset selection", false},
    {1, "MISelectIndexRange", "Select index range", "", "Select member by their index range", false},
    {1, "MISelectPositionRange", "Select position range", "", "Select members in a range of registry positions", false},
    {1, "MISelectedSubset", "&Extract to subset", "Shift+Ctrl+Return", "Display selected registry members in a separate subset", false},
    {0, "Subset1", "Subset", "", "", true},
    {1, "MIPreviousSubset", "Previous subset", "Alt+Left", "Open the superset of the current registry subset", false},
    {1, "MINextSubset", "Next subset", "Alt+Right", "Move to the next registry subset in the subset hierarchy", false},
    {1, "MIDeleteSubset", "Delete subset", "", "Delete the currently selected registry subset", false},
    {1, "MIMatchToSubset", "&Match to subset", "", "Find registry members whose users belong to an element subset", false},
    {1, "Selectformat1", "Select format", "", "", true},
    {2, "MISelectHTML", "HTML", "", "Select subset of texts in HTML format", false},
    {2, "MISelectTXT", "Text (plain)", "", "Select subset of texts in plain text format", false},
    {2, "MISelectEML", "EML", "", "Select all EML mail into a registry subset", false},
    {2, "MISelectRTF", "RTF", "", "Select subset of texts in RTF format", false},
    {2, "MISelectBMP", "BMP", "", "Select subset of images in BMP format", false},
    {2, "MISelectJPG", "JPEG", "", "Select subset of images in JPEG format", false},
    {2, "MISelectGIF", "GIF", "", "Select subset of images in GIF format", false},
    {2, "PNG1", "PNG", "", "Select subset of images in PNG format", false},
    {1, "MISelectBySizeRange", "Size range", "", "Select elements in a range of sizes", false},
    {1, "MISelectUntranslated", "Select untranslated", "", "Select all text entries that have not been translated", false},
    {0, "MIUseStatistics", "Use statistics", "", "Generate a file with the number of users of individual members", false},
    {0, "MIClose", "&Close", "Ctrl+F4", "Close the registry window", false},
    {0, "InvAdd1", "Inv: Add", "Alt+A", "", false},
    {0, "InvAdd2", "Inv: Add", "Ctrl+A", "", false},
    {0, "InvBrowse1", "Inv: Browse", "Alt+B", "", false},
    {0, "InvPopup1", "Inv: Popup", "Alt+F10", "", false},
    {0, "InvEdit1", "Inv: Rename/Edit", "Ctrl+E", "", false},
    {0, "InvGoneural1", "Inv: Go neural", "Ctrl+F2", "", false},
};

// Rows of the member list are one height: the knowledge tree's font × 1.3.
class TMemberRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Zero until sizePanels has measured the font; while it is zero the rows keep the height the
    // style gives them.
    int RowHeight = 0;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class still works out the width; the height alone is replaced. The list is set
        // to uniform item sizes, so the rows have to agree on one height.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (RowHeight > 0)
            size.setHeight(RowHeight);
        return size;
    }
};

// Around the window's own work: a box it shows takes the focus without
// deactivating it (the shared registry stays on the window's subset).
class TPettyScope {
public:
    // Scopes nest, so the earlier value is kept and put back instead of a plain false. A key
    // handled in eventFilter holds one scope while RegistryCommand opens a second; when the inner
    // one ends the flag returns to true, and the outer one then restores false.
    explicit TPettyScope(TRegistryForm &form) : FForm(form), FWas(form.PettyDeactivation)
    {
        form.PettyDeactivation = true;
    }
    ~TPettyScope() { FForm.PettyDeactivation = FWas; }

private:
    TRegistryForm &FForm;
    bool FWas;
};

// The types shown in the web component. This set and the one of RichEditType have no type in
// common, so a window has TheWeb or RichEdit or neither, but not both.
bool TextRegistryType(TRegistryType t) { return t == rtText || t == rtLexicon || t == rtReference; }

// The types shown in the rich text editor. A sound appears here too: its window has the editor for
// the text and a media player beside it.
bool RichEditType(TRegistryType t)
{
    return t == rtFont || t == rtSound || t == rtScript || t == rtStyle || t == rtTranslation || t == rtPhonetic1
           || t == rtPhonetic2 || t == rtComment;
}

} // namespace

// Builds the parts that do not depend on the registry type. Logic stays null until SetUp, and
// several handlers connected here use it without a test, so the window must not be given to the
// user in between. Closing also frees the window, because of WA_DeleteOnClose.
TRegistryForm::TRegistryForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("RegistryForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    createMenu();
    QFont font;
    if (Services().MainWindow().MainFont(font)) {
        setFont(font);
        ComboBox1->setFont(font);
        MemberListBox->setFont(font);
        UserListBox->setFont(font);
    }
}

// Reached by two routes. After a normal close FClosed is set and the table has already forgotten
// the window, so nothing is undone twice. When the owner deletes the window no close event comes,
// and the unbinding and the table entry are dealt with here; a stale pointer would otherwise stay
// in the table. The comparison with this leaves alone an entry that belongs to another window.
TRegistryForm::~TRegistryForm()
{
    if (!FClosed && Logic)
        Logic->Unbind();
    TRegistryWindowTable &table = RegistryWindows();
    if (RegistryType != rtNone && table.Windows[RegistryType] == this) {
        table.Windows[RegistryType] = nullptr;
        RemoveOpenRegistryType(RegistryType);
    }
    // A window freed without its close (with its owner) leaves the cascade
    // too: the next window opened alone takes the stored place.
    if (Cascaded) {
        // UncascadeWindow clears Cascaded on a normal close, so the window is counted down once,
        // and the count does not fall below zero.
        table.CascadeCount = std::max(table.CascadeCount - 1, 0);
        Cascaded = false;
    }
}

// Stacks the tool bar, the combo box, the two splitters, the path line and the buttons from top to
// bottom. ViewPanel is left empty, since the registry type is not known yet; createViews fills it.
void TRegistryForm::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tools continue on a second row in a narrow window.
    ToolBar1 = named(new QWidget(this), "ToolBar1");
    auto *tools = new TFlowLayout(ToolBar1);
    tools->setContentsMargins(2, 2, 2, 2);
    for (const TToolEntry &t : ToolEntries) {
        auto *b = named(new QToolButton(ToolBar1), t.Name);
        b->setToolTip(QString::fromUtf8(t.Hint));
        b->setText(QString::fromUtf8(t.Caption));
        b->setAutoRaise(true);
        SetButtonPicture(b, QString::fromUtf8(t.Picture));
        tools->addWidget(b);
    }
    // The checked state is the stored choice of stretching: ModeButtonClick and DisplayMember both
    // read it from the button.
    ToolButton(QStringLiteral("ModeBtn"))->setCheckable(true);
    layout->addWidget(ToolBar1);

    ComboPanel = named(new QWidget(this), "ComboPanel");
    auto *comboLayout = new QHBoxLayout(ComboPanel);
    comboLayout->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = named(new QComboBox(ComboPanel), "ComboBox1");
    ComboBox1->setEditable(true);
    // Names typed here are searched for, not collected: Enter adds nothing to the drop-down, which
    // SetComboHistory fills. The completer is removed as well, because it would finish the word in
    // the box while ComboBox1Change is already moving the member list to match.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setMaxVisibleItems(21);
    ComboBox1->lineEdit()->setPlaceholderText(QStringLiteral("[type the name of a registry member]"));
    comboLayout->addWidget(ComboBox1);
    layout->addWidget(ComboPanel);

    Splitter1 = named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(2);
    MemberPanel = named(new QWidget(Splitter1), "MemberPanel");
    auto *memberLayout = new QHBoxLayout(MemberPanel);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    memberLayout->setSpacing(0);
    MemberListBox = named(new QListWidget(MemberPanel), "MemberListBox");
    // The list holds one page of members and not the whole subset, so a scroll bar of its own
    // would have nothing to scroll. ScrollBar1 stands for the position in the full subset.
    MemberListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemberListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemberListBox->setMouseTracking(true);
    // sizePanels casts the list's delegate back to this class without a check to set RowHeight, so
    // a different delegate here needs a change there.
    MemberListBox->setItemDelegate(new TMemberRowDelegate(MemberListBox));
    MemberListBox->setUniformItemSizes(true);
    QPalette pal = MemberListBox->palette();
    pal.setColor(QPalette::Highlight, QColor(0, 0, 128));
    pal.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
    MemberListBox->setPalette(pal);
    memberLayout->addWidget(MemberListBox);
    ScrollPanel = named(new QWidget(MemberPanel), "ScrollPanel");
    auto *scrollLayout = new QVBoxLayout(ScrollPanel);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBar1 = named(new QScrollBar(Qt::Vertical, ScrollPanel), "ScrollBar1");
    // Without a focus policy the bar can be dragged while the combo box or the list keeps the
    // keyboard.
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    ScrollBar1->setPageStep(0);
    scrollLayout->addWidget(ScrollBar1);
    memberLayout->addWidget(ScrollPanel);

    RightPanel = named(new QWidget(Splitter1), "RightPanel");
    auto *rightLayout = new QVBoxLayout(RightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = named(new QSplitter(Qt::Vertical, RightPanel), "Splitter2");
    ViewPanel = named(new QWidget(Splitter2), "ViewPanel");
    auto *viewLayout = new QVBoxLayout(ViewPanel);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    UserListBox = named(new QListWidget(Splitter2), "UserListBox");
    rightLayout->addWidget(Splitter2);
    // The right side takes the extra width when the window grows, and the member list keeps its
    // own.
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    PathPanel = named(new QWidget(this), "PathPanel");
    auto *pathLayout = new QHBoxLayout(PathPanel);
    pathLayout->setContentsMargins(2, 0, 2, 0);
    IndexLabel = named(new QLabel(PathPanel), "IndexLabel");
    UserLabel = named(new QLabel(PathPanel), "UserLabel");
    PositLabel = named(new QLabel(PathPanel), "PositLabel");
    SlotLabel = named(new QLabel(PathPanel), "SlotLabel");
    PathLabel = named(new QLabel(PathPanel), "PathLabel");
    PathLabel->setAutoFillBackground(true);
    for (QLabel *l : {IndexLabel, UserLabel, PositLabel, SlotLabel})
        pathLayout->addWidget(l);
    pathLayout->addWidget(PathLabel, 1);
    layout->addWidget(PathPanel);

    ButtonPanel = named(new QWidget(this), "ButtonPanel");
    auto *buttonLayout = new QHBoxLayout(ButtonPanel);
    buttonLayout->setContentsMargins(2, 2, 2, 2);
    // Must follow the order of ButtonEntries, because the loop joins the two by index.
    QPushButton **buttons[] = {&Insert, &Accept, &Rename, &List, &Browse, &Add, &Go, &Button1};
    for (int i = 0; i < 8; ++i) {
        const TButtonEntry &b = ButtonEntries[i];
        *buttons[i] = NamedButton(ButtonPanel, b.Name, QString::fromUtf8(b.Caption), QString::fromUtf8(b.Hint));
        buttonLayout->addWidget(*buttons[i]);
        const QString name = QString::fromUtf8(b.Name);
        connect(*buttons[i], &QPushButton::clicked, this, [this, name] { RegistryCommand(name); });
    }
    List->setDefault(true);
    layout->addWidget(ButtonPanel);

    // textEdited reports typing by the user and not text set by code. SetComboText and
    // SetComboHistory can therefore write into the box without starting a search; code that does
    // want the search calls ComboBox1Change itself, as eventFilter does.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TRegistryForm::ComboBox1Change);
    // actionTriggered comes before the bar takes its new value, which is why sliderPosition() is
    // read and not value(). The flag shuts out moves made by SetScrollBar, which already come from
    // Logic.
    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int) {
        if (!FSettingScrollBar)
            ScrollBar1Scroll(ScrollBar1->sliderPosition());
    });
    // A press with Shift held is passed on at once. ShiftClick takes no row, so ItemIndex has to
    // be set to the pressed row first. The itemClicked handler below still runs when the button is
    // released.
    connect(MemberListBox, &QListWidget::itemPressed, this, [this](QListWidgetItem *item) {
        const TPettyScope petty(*this);
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
            Logic->ItemIndex = MemberListBox->row(item);
            Logic->ShiftClick();
        }
    });
    connect(MemberListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const TPettyScope petty(*this);
        const int row = MemberListBox->row(item);
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
            Logic->ToggleCheck(row);
            // Setting the box sends itemChanged, but by then Page already holds the same state, so
            // the handler below finds no difference and does not toggle a second time.
            item->setCheckState(Logic->Page.value(row).Checked ? Qt::Checked : Qt::Unchecked);
        }
        Logic->SelectRow(row);
    });
    // The signal comes for a change of any kind in an item, so the box is compared with Page. A
    // box just ticked by the mouse shows Checked while Page still has false, and the member is
    // toggled; after a Ctrl click both agree and nothing happens.
    connect(MemberListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const TPettyScope petty(*this);
        const int row = MemberListBox->row(item);
        if (row >= 0 && row < Logic->Page.size()
            && Logic->Page[row].Checked != (item->checkState() == Qt::Checked))
            Logic->ToggleCheck(row);
    });
    connect(MemberListBox, &QListWidget::itemDoubleClicked, this, [this] { MemberListBoxDblClick(); });
    connect(UserListBox, &QListWidget::itemDoubleClicked, this, [this] { UserListBoxDblClick(); });
    // The lexicon shows the text of the user picked.
    connect(UserListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        // SetUsers does not block signals, so the row it selects arrives here as well as the
        // user's own pick. Clearing the list reports row -1, which the test below drops.
        const TPettyScope petty(*this);
        if (RegistryType == rtLexicon && Logic && row >= 0)
            Logic->ShowUserText(row);
    });
    connect(ToolButton(QStringLiteral("MenuBtn")), &QToolButton::clicked, this, &TRegistryForm::PopUpButtonClick);
    connect(ToolButton(QStringLiteral("ModeBtn")), &QToolButton::clicked, this, &TRegistryForm::ModeButtonClick);
    // The buttons beyond the two above carry nothing but their name; RegistryCommand turns it into
    // a call.
    for (const TToolEntry &t : ToolEntries) {
        const QString name = QString::fromUtf8(t.Name);
        if (name != QLatin1String("MenuBtn") && name != QLatin1String("ModeBtn"))
            connect(ToolButton(name), &QToolButton::clicked, this, [this, name] { RegistryCommand(name); });
    }
    // Key preview: the window sees the keys of its controls first.
    for (QWidget *w : {static_cast<QWidget *>(MemberListBox), static_cast<QWidget *>(ComboBox1->lineEdit()),
                       static_cast<QWidget *>(UserListBox)})
        w->installEventFilter(this);
    // In a Qt scroll area the wheel events go to the viewport and not to the list itself, so
    // watching the list alone would miss them.
    MemberListBox->viewport()->installEventFilter(this);
    // A click on the member view (the video's display among it).
    RightPanel->installEventFilter(this);
}

// Walks MenuEntries once from top to bottom, creating sub-menus and actions as it meets them, then
// switches off what has no use before SetUp has run.
void TRegistryForm::createMenu()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // levels[d] is the menu that takes the entries of depth d. Selectformat1 has depth 1, so it
    // goes into levels[1], the Subset menu, and becomes levels[2]; MISelectHTML of depth 2 then
    // lands in it.
    QMenu *levels[3] = {PopupMenu1, nullptr, nullptr};
    for (const TMenuEntry &m : MenuEntries) {
        QMenu *parentMenu = levels[m.Depth];
        const QString name = QString::fromUtf8(m.Name);
        if (m.SubMenu) {
            QMenu *sub = parentMenu->addMenu(QString::fromUtf8(m.Caption));
            sub->setObjectName(name);
            // The menu and its action share the name, so findChild<QMenu *> finds the menu and
            // MenuItem(), which looks for actions, finds its entry.
            sub->menuAction()->setObjectName(name);
            sub->menuAction()->setToolTip(QString::fromUtf8(m.Hint));
            levels[m.Depth + 1] = sub;
            continue;
        }
        auto *action = new QAction(QString::fromUtf8(m.Caption), this);
        action->setObjectName(name);
        action->setToolTip(QString::fromUtf8(m.Hint));
        if (*m.Key)
            action->setShortcut(QKeySequence(QString::fromUtf8(m.Key)));
        // The shortcut works wherever the focus is in this window, and not in other windows. For
        // that the action must also belong to the window itself, hence the addAction(action) in
        // both branches below.
        action->setShortcutContext(Qt::WindowShortcut);
        if (name.startsWith(QLatin1String("Inv"))) {
            // Invisible: only its shortcut works, in the window.
            addAction(action);
        } else {
            // Added twice on purpose: the menu shows the action, and the window keeps its shortcut
            // alive while the menu is closed.
            parentMenu->addAction(action);
            addAction(action);
        }
        // The four names tested here are not in RegistryCommand's table and would be ignored
        // there. They act on the window and not on the registry.
        connect(action, &QAction::triggered, this, [this, name] {
            if (name == QLatin1String("MIClear"))
                ClearClick();
            else if (name == QLatin1String("MIClose"))
                MICloseClick();
            else if (name == QLatin1String("MIPlay"))
                MIPlayClick();
            else if (name == QLatin1String("InvPopup1"))
                PopUpButtonClick();
            else
                RegistryCommand(name);
        });
    }
    // These start disabled until the answer is known: SetUp decides on playing and on untranslated
    // texts, and SetSubsetButtons on the previous subset.
    MenuItem(QStringLiteral("MIPlay"))->setEnabled(false);
    MenuItem(QStringLiteral("MIPreviousSubset"))->setEnabled(false);
    MenuItem(QStringLiteral("MISelectUntranslated"))->setEnabled(false);
    for (const char *hidden : {"MINormalizeURLs", "MIDeleteAllMembers"}) {
        MenuItem(QString::fromUtf8(hidden))->setVisible(false);
        MenuItem(QString::fromUtf8(hidden))->setEnabled(false);
    }
    // createViews shows the entry again when the window gets a translation memo.
    MenuItem(QStringLiteral("MIEditTranslation"))->setVisible(false);
    connect(findChild<QMenu *>(QStringLiteral("MIEditMenu")), &QMenu::aboutToShow, this,
            &TRegistryForm::MIEditMenuClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TRegistryForm::PopupMenu1Popup);
    // With this policy Qt calls contextMenuEvent; ApplyInterfaceLevel changes it to turn the menu
    // off.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Looks in the tool bar only and gives null for a name that is not there. Callers use the result
// at once, so the name must match one in ToolEntries.
QToolButton *TRegistryForm::ToolButton(const QString &name) const
{
    return ToolBar1->findChild<QToolButton *>(name);
}

// Searches all the window's descendants, so it reaches the actions inside sub-menus, the
// sub-menus' own entries and the invisible ones alike. An unknown name gives null.
QAction *TRegistryForm::MenuItem(const QString &name) const { return findChild<QAction *>(name); }

// ---- Set-up ----

void TRegistryForm::SetUp(TRegistryType TheType, int SubsetNo)
{
    // The order of the steps counts. RegistryType is read by ApplyInterfaceLevel and createViews;
    // Logic must exist before createViews, which sets its HasMemo; the registry must be known
    // before a subset is loaded, and the views must exist before a member can be displayed in
    // them.
    TDatabase *db = Database();
    RegistryType = TheType;
    setProperty("helpContext", 27);
    // Taken now, while the window that asked for the registry is still the active one; CloseWindow
    // gives the focus back to it.
    LastActiveForm = QApplication::activeWindow();
    Logic = std::make_unique<TRegistryFormLogic>(TheType, db, *this);
    Logic->WindowObject = this;
    Logic->Simplified = Services().MainWindow().IsSimplified();
    ApplyInterfaceLevel();
    const bool hasTranslation = db && db->TranslationRegistry;
    const TRegistryCommands c =
        RegistryCommandsFor(TheType, Logic->Simplified, QuorvalenLevel(), hasTranslation, LinkStatus() == 0);
    MenuItem(QStringLiteral("MIInternalize"))->setEnabled(c.MIInternalize);
    MenuItem(QStringLiteral("MISortPriority"))->setEnabled(c.MIInternalize);
    createViews();
    Accept->setEnabled(c.Accept);
    MenuItem(QStringLiteral("MISelectUntranslated"))->setEnabled(c.MISelectUntranslated);
    ToolButton(QStringLiteral("ModeBtn"))->setEnabled(c.ModeBtn);
    // The button is checked wherever it is enabled, which agrees with createViews, where a new
    // image starts out stretched.
    ToolButton(QStringLiteral("ModeBtn"))->setChecked(c.ModeBtn);
    Add->setEnabled(c.Add);
    ToolButton(QStringLiteral("ImportBtn"))->setEnabled(c.ImportBtn);
    ToolButton(QStringLiteral("MenuBtn"))->setEnabled(c.MenuBtn);
    ToolButton(QStringLiteral("SaveBtn"))->setEnabled(c.SaveBtn);
    MenuItem(QStringLiteral("MIExportFile"))->setEnabled(c.SaveBtn);
    MenuItem(QStringLiteral("MIImportFile"))->setEnabled(c.MIImportFile);
    MenuItem(QStringLiteral("MIAddPredefined"))->setVisible(c.MIAddPredefined);
    Browse->setEnabled(c.Browse);
    ToolButton(QStringLiteral("BrowseBtn"))->setEnabled(c.BrowseBtn);
    ToolButton(QStringLiteral("SwitchRegistry"))->setEnabled(c.SwitchRegistry);
    ToolButton(QStringLiteral("ViewButton"))->setEnabled(c.ViewButton);
    MenuItem(QStringLiteral("MIPlay"))->setVisible(c.MediaPlayer);
    MenuItem(QStringLiteral("MIPlay"))->setEnabled(c.MediaPlayer);
    // Null when no collection is open or it lacks this registry. SetUp then leaves by an
    // exception, before a subset is loaded or the window placed, so the caller has to catch it and
    // dispose of the window.
    Logic->TheRegistry = db ? db->RegistryFromRType(TheType) : nullptr;
    if (!Logic->TheRegistry)
        throw std::runtime_error("The collection has no registry of this type");
    // No member is current yet. RichEdit1Enter reads a HIP of zero or less in the same way.
    Logic->TIP = -1;
    Logic->HIP = -1;
    TRegistry *r = Logic->TheRegistry;
    // Lives to the end of SetUp, so the one scope spans the loading of the subset, the placing and
    // the sizing.
    TRegistryFilesScope files(r);
    SetNewSubset(SubsetNo);
    PlaceWindow();
    // Does nothing while the window is still hidden; showEvent repeats the call once it can be
    // seen.
    ResizePanelsIf();
    MemberListBox->setCurrentRow(-1);
    // Sized by the last position of the whole registry and not by the length of the subset, so
    // moving to another subset needs no new size.
    Logic->SetChecksSize(r->GetLastPosition());
}

// Creates the editors that suit RegistryType and leaves the pointers of the others null; the view
// methods rely on this and test each pointer before use. A failure is reported here and not passed
// on, so SetUp continues with the views made so far.
void TRegistryForm::createViews()
{
    try {
        TDatabase *db = Database();
        const TRegistryType t = RegistryType;
        QLayout *view = ViewPanel->layout();
        if (RichEditType(t)) {
            RichEdit = named(new QTextEdit(ViewPanel), "RichEdit");
            RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
            RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Scripts and style sheets are plain text, so formatting is dropped from whatever is
            // pasted into them.
            RichEdit->setAcceptRichText(t != rtScript && t != rtStyle);
            // The filter sees the editor gain the focus and calls RichEdit1Enter.
            RichEdit->installEventFilter(this);
            view->addWidget(RichEdit);
        }
        if (TextRegistryType(t)) {
            TheWeb = named(new TWeb(ViewPanel), "TheWeb");
            TheWeb->Tag = 255;
            // The text registry compares this form with the element window's when it loads a mail
            // message. As this is a different window, the message is shown read-only and without
            // the element's references.
            TheWeb->TheParentForm = this;
            view->addWidget(TheWeb);
        }
        if (t == rtImage) {
            Image1 = named(new TImage(ViewPanel), "Image1");
            Image1->setAlignment(Qt::AlignCenter);
            Image1->SetStretch(true);
            Image1->SetProportional(true);
            view->addWidget(Image1);
        }
        if (t == rtOLE) {
            OLE1 = named(new QLabel(ViewPanel), "OLE1");
            view->addWidget(OLE1);
        }
        if (t == rtSound || t == rtVideo) {
            // Made for sound and video alike, but only a video gets a display, the view panel.
            MediaPlayer1 = NewMediaDevice(this);
            MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
            if (t == rtVideo)
                MediaPlayer1->SetDisplay(ViewPanel);
        }
        if (t == rtTemplate) {
            TemplateWindow = TTemplateElWind::CreateForm(ViewPanel);
            // The form is built as a window of its own, and Qt::Widget turns it into a part of the
            // panel. Changing the flags hides a widget in Qt, so show() has to come after.
            TemplateWindow->setWindowFlags(Qt::Widget);
            view->addWidget(TemplateWindow);
            TemplateWindow->show();
        }
        if (t == rtConcept) {
            ConceptEditor = new TConceptEditor(ViewPanel);
            view->addWidget(ConceptEditor);
            // The editor can send the user to another window; this signal brings the registry back
            // to the front.
            connect(ConceptEditor, &TConceptEditor::BringRegistryToFront, this, [this] {
                show();
                raise();
                activateWindow();
            });
        }
        if (t == rtTasklist) {
            TasklistEditor = named(new TTasklistEditor(ViewPanel), "TasklistEditor");
            view->addWidget(TasklistEditor);
            // A concept accepted for the tasklist brings the window back; the
            // editor's Quit gives the focus back to the member list.
            connect(TasklistEditor, &TTasklistEditor::BringRegistryToFront, this, [this] {
                show();
                raise();
                activateWindow();
            });
            connect(TasklistEditor, &TTasklistEditor::ReturnFocus, this, [this] { FocusMemberList(); });
        }
        // The memo holds the companion of the member's text: the translation in a text or
        // translation registry, the phonetic form in the lexicon. It appears only if the
        // collection has that companion registry.
        const bool memo = ((t == rtText || t == rtTranslation) && db && db->TranslationRegistry)
                          || (t == rtLexicon && db && db->PhoneticRegistry);
        if (memo) {
            TranslationMemo = named(new QPlainTextEdit(Splitter2), "TranslationMemo");
            // The main window's font in the collection's translation or
            // phonetic font.
            QFont memoFont = font();
            memoFont.setFamily(t == rtLexicon ? db->PhoneticFont : db->TranslationFontName);
            TranslationMemo->setFont(memoFont);
            // Index 1 puts the memo between the member view and the user list, the order that
            // PlaceWindow's three sizes count on.
            Splitter2->insertWidget(1, TranslationMemo);
            // Leaving the memo is noticed through this filter, which calls TranslationMemoExit to
            // save the text.
            TranslationMemo->installEventFilter(this);
            MenuItem(QStringLiteral("MIEditTranslation"))->setVisible(true);
        }
        if (Logic)
            Logic->HasMemo = memo;
        const TFont fallback;
        if (t == rtTranslation && db) {
            QFont f = FontToQFont(fallback);
            f.setFamily(db->TranslationFontName);
            MemberListBox->setFont(f);
            if (RichEdit)
                RichEdit->setFont(f);
        }
        if (t == rtPhonetic1 && db && RichEdit) {
            QFont f(db->PhoneticFont);
            f.setPointSize(19);
            RichEdit->setFont(f);
            RichEdit->setTextColor(Qt::blue);
            UserListBox->setFont(QFont(db->PhoneticFont));
        }
        if (t == rtPhonetic2 && db) {
            QFont f(db->PhoneticFont);
            MemberListBox->setFont(f);
            ComboBox1->setFont(f);
            QPalette p = MemberListBox->palette();
            p.setColor(QPalette::Text, Qt::blue);
            MemberListBox->setPalette(p);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating registry edit fields"), &e);
    }
}

// Fits the window to the user's level and reads RegistryType, so SetUp sets that first. At level 1
// the tool bar, the path line and the buttons are hidden, from level 2 they are shown. The context
// menu depends on the simplified interface and not on the level.
void TRegistryForm::ApplyInterfaceLevel()
{
    const bool simplified = Services().MainWindow().IsSimplified();
    ToolButton(QStringLiteral("FontButton"))->setEnabled(RegistryType == rtFont);
    const bool panels = QuorvalenLevel() > 1;
    ToolBar1->setVisible(panels);
    PathPanel->setVisible(panels);
    ButtonPanel->setVisible(panels);
    setContextMenuPolicy(simplified ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    if (Logic)
        Logic->UpdateSubsetButtons();
}

void TRegistryForm::ShowRegistry()
{
    // Must come before the window is raised; afterwards the active window would be this one, and
    // CloseWindow would have no caller to return to.
    LastActiveForm = QApplication::activeWindow();
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TRegistryForm::SetNewSubset(int No) { Logic->SetNewSubset(No); }

// ---- Layout ----

void TRegistryForm::PlaceWindow()
{
    // Gathers the stored layout, the sizes of the owner and the screen, the requested corner and
    // the cascade count, lets PlaceRegistryWindow work out the place from them, and applies the
    // result.
    TRegistryWindowTable &table = RegistryWindows();
    TRegistryPlacementInput in;
    in.Layout = RegistryWindowPlacement;
    QWidget *elementWindow = parentWidget() ? parentWidget()->window() : nullptr;
    // Without an owner a size of 800 by 600 stands in for the element window, and without a screen
    // 1280 by 900, so the calculation has numbers to work with in either case.
    in.ElementWindow = elementWindow ? elementWindow->size() : QSize(800, 600);
    const QScreen *screen = QGuiApplication::primaryScreen();
    in.Screen = screen ? screen->size() : QSize(1280, 900);
    in.RequestedLeft = table.RequestedLeft;
    in.RequestedTop = table.RequestedTop;
    in.CascadeCount = table.CascadeCount;
    // Done by the first window of a cascade only, while the count is still zero and before this
    // window is moved. UncascadeWindow restores the previous layout when the last one leaves.
    if (!in.Layout.Maximized && table.CascadeCount == 0)
        StoreLastUsedLayout();
    const TRegistryPlacement place = PlaceRegistryWindow(in);
    SetWindowPlace(this, place.Bounds);
    if (place.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // A requested corner serves one window. Left in the table, it would draw the next window to
    // the same spot.
    if (place.UsedRequest)
        RequestRegistryPosition(0, 0);
    // Raised after the place was worked out, so the first window is placed with a count of 0.
    // Cascaded records that this window has been counted and has to be taken off again.
    table.CascadeCount = std::min(table.CascadeCount + 1, 255);
    Cascaded = true;
    // A stored width of 0 becomes 1. The splitter does not let its children collapse, so it widens
    // the list to its minimum. With a window of 900 and a stored 250 the sizes are 250 and 650.
    const int members = RegistryWindowPlacement.MembersWidth != 0 ? RegistryWindowPlacement.MembersWidth : 1;
    Splitter1->setSizes({members, std::max(width() - members, 1)});
    const int users = RegistryWindowPlacement.ElementsHeight;
    // What the user list leaves over, shared two to one between the view and the memo. A height of
    // 700 with 100 for the users leaves 600, which gives 400, 200 and 100; without a memo it is
    // 600 and 100.
    const int rest = std::max(height() - users, 1);
    if (TranslationMemo)
        Splitter2->setSizes({rest - rest / 3, rest / 3, users});
    else
        Splitter2->setSizes({rest, users});
}

void TRegistryForm::StoreWindowLayout()
{
    // A reference, so the shared placement itself changes and the next window opens from it. A
    // maximized window leaves the stored bounds as they were, which keeps the normal size; the
    // widths of the panels are stored in both cases.
    TRegistryWindowPlacement &layout = RegistryWindowPlacement;
    layout.Maximized = isMaximized();
    if (!layout.Maximized) {
        const QRect bounds = WindowPlace(this);
        layout.X = bounds.x();
        layout.Y = bounds.y();
        layout.W = bounds.width();
        layout.H = bounds.height();
    }
    layout.MembersWidth = Splitter1->sizes().value(0);
    layout.ElementsHeight = UserListBox->height();
}

// Takes the window out of the cascade. Cascaded makes a second call harmless, and the destructor
// sees from it that the count is already right.
void TRegistryForm::UncascadeWindow()
{
    try {
        if (!Cascaded)
            return;
        TRegistryWindowTable &table = RegistryWindows();
        table.CascadeCount = std::max(table.CascadeCount - 1, 0);
        Cascaded = false;
        // The last window to leave passes on its bounds and panel sizes, so its widgets must still
        // exist at this point.
        if (table.CascadeCount == 0) {
            StoreWindowLayout();
            // The layout saved by the first window is put back, except when the last one used was
            // the browser's or the contents'.
            const QString last = GetLastLayoutName();
            if (last != QLatin1String("Browser") && last != QLatin1String("Contents"))
                RestorePreviousLayout();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error uncascading registries"), &e);
    }
}

void TRegistryForm::ResizePanelsIf()
{
    // Every path that may change the list's height comes through here: SetUp, the window's own
    // resize, its first showing and the list's resize seen in eventFilter.
    if (!Logic || !Logic->TheRegistry || !isVisible() || IsResizing)
        return;
    // Sizing sets the list's font and refills it, which can send another resize to the list and so
    // lead back here. The flag ends that circle.
    IsResizing = true;
    sizePanels();
    IsResizing = false;
}

void TRegistryForm::sizePanels()
{
    try {
        // closeEvent takes the type off the open list before the window is gone, so a late resize
        // does not touch the registry.
        if (!RegistryTypeOpen(RegistryType) || !Logic->TheRegistry || !isVisible())
            return;
        Logic->UpdateScrollBar();
        // Below 100 pixels either way the page is left as it is; the scroll bar has been updated
        // already.
        if (width() < 100 || height() < 100)
            return;
        const QFont treeFont = ContentsServices().TreeFont();
        // A font height of 16 gives 20.8, rounded to 21. The delegate gets the same number, so the
        // rows drawn agree with the rows counted below.
        const int itemHeight = int(std::nearbyint(std::abs(QFontMetrics(treeFont).height()) * 1.3));
        MemberListBox->setFont(treeFont);
        static_cast<TMemberRowDelegate *>(MemberListBox->itemDelegate())->RowHeight = itemHeight;
        // The 4 pixels are kept out of the count. A list 424 high with rows of 21 gives 420 / 21 =
        // 20 whole rows; a part of a row is not counted.
        const int rows = itemHeight > 0 ? (MemberListBox->height() - 4) / itemHeight : 0;
        // The page length must be set before the refill below. It is held between 0 and 255, so a
        // list with no room simply asks for an empty page.
        Logic->ListBoxItems = std::clamp(rows, 0, 255);
        Logic->RefreshMemberList();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sizing registry windows"), &e);
    }
}

void TRegistryForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes can arrive between the constructor and SetUp, when there is no Logic.
    if (Logic) {
        Logic->LastTIP = -1;
        Logic->LastHIP = -1;
    }
    ResizePanelsIf();
}

void TRegistryForm::showEvent(QShowEvent *event)
{
    // The first moment at which the panels can be measured, as ResizePanelsIf passes over a hidden
    // window. The focus goes to the combo box, so a name can be typed at once.
    QWidget::showEvent(event);
    ComboBox1->setFocus();
    RegistryWindows().LastShown = this;
    ResizePanelsIf();
    if (Logic)
        Logic->UpdateCaption();
}

// ---- Activation and closing ----

void TRegistryForm::MyActivate()
{
    // A return from one of the window's own boxes is no activation. MyDeactivate skips the same
    // case, so Logic sees the two calls in pairs.
    if (PettyDeactivation || !Logic)
        return;
    Logic->MyActivate();
    RegistryWindows().Active = this;
    Services().MainWindow().UpdateMenusMenu();
}

void TRegistryForm::MyDeactivate()
{
    // The player is closed when the user goes to another window, and Accept goes off until
    // SetAcceptEnabled turns it on again. None of this happens while a TPettyScope is held.
    if (!Logic || !Logic->TheRegistry || PettyDeactivation)
        return;
    if (MediaPlayer1 && MediaPlayer1->IsOpen())
        MediaPlayer1->Close();
    RightPanel->update();
    Logic->MyDeactivate();
    Accept->setEnabled(false);
    // Another registry window may have entered itself as active before this one hears that it lost
    // the focus, so the entry is cleared only if it is still this window's.
    if (RegistryWindows().Active == this)
        RegistryWindows().Active = nullptr;
}

void TRegistryForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends the same event for gaining and losing the activation; isActiveWindow() tells which
    // one it was.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            MyActivate();
        else
            MyDeactivate();
    }
}

// Handles the event DisplayMember posts for a video. Because it is posted, the events already
// waiting are handled first, and playing starts after them. The player may have been closed
// meanwhile, so it is tested again.
bool TRegistryForm::event(QEvent *event)
{
    if (event->type() == QEvent::Type(QEvent::User + RefreshVideoMessage)) {
        RightPanel->update();
        if (MediaPlayer1 && MediaPlayer1->IsOpen())
            MediaPlayer1->Play();
        return true;
    }
    return QWidget::event(event);
}

// Edits are saved first, while Logic and the editors are still attached to the registry. A failed
// save is reported and the closing goes on. The stored layout is updated while the widgets still
// exist, and Logic is unbound after that.
void TRegistryForm::closeEvent(QCloseEvent *event)
{
    // Closing is never refused.
    try {
        if (Logic)
            Logic->SaveMemberEdits(Logic->ObjectPosit);
        if (TemplateWindow)
            TemplateWindow->Logic().SaveComponents();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing registry window"), &e);
    }
    TRegistryWindowTable &table = RegistryWindows();
    if (table.LastShown == this)
        table.LastShown = nullptr;
    if (MediaPlayer1)
        MediaPlayer1->Close();
    RemoveOpenRegistryType(RegistryType);
    UncascadeWindow();
    if (Logic)
        Logic->Unbind();
    // Tells the destructor that Logic is already unbound.
    FClosed = true;
    try {
        // Deleted here and not left to the parent's clean-up, so an error can still be reported.
        // Qt takes a deleted child off its parent, so it is not deleted twice; the null keeps
        // later tests of the pointer right.
        delete TemplateWindow;
        TemplateWindow = nullptr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error destroying registry objects"), &e);
    }
    if (table.Active == this)
        table.Active = nullptr;
    // A closed window lives on until the event loop deletes it. The table has to forget it now, or
    // a request for this registry could still find it.
    if (table.Windows[RegistryType] == this)
        table.Windows[RegistryType] = nullptr;
    event->accept();
}

// ---- Handlers ----

void TRegistryForm::ClearClick()
{
    // Does one step of leaving: it works out where the user is, asks Logic what Esc means there,
    // and carries out the answer.
    const TPettyScope petty(*this);
    if (!Logic || !Logic->Ready())
        return;
    try {
        ComboBox1->hidePopup();
        List->setDefault(true);
        Go->setDefault(false);
        // The order of the tests decides. A web text being edited is recognised by its state and
        // not by the focus, so it comes ahead of the memo, the member list and the combo box
        // whichever of them has the keyboard.
        QWidget *focus = QApplication::focusWidget();
        TRegistryFocus where = TRegistryFocus::Other;
        if (focus == UserListBox)
            where = TRegistryFocus::UserList;
        else if (RichEdit && focus == RichEdit)
            where = TRegistryFocus::RichEdit;
        else if (TheWeb && TheWeb->Editable)
            where = TRegistryFocus::WebEditing;
        else if (TranslationMemo && focus == TranslationMemo)
            where = TRegistryFocus::Memo;
        else if (focus == MemberListBox)
            where = TRegistryFocus::MemberList;
        else if (focus == ComboBox1 || focus == ComboBox1->lineEdit())
            where = TRegistryFocus::Combo;
        const QLineEdit *edit = ComboBox1->lineEdit();
        // Also true for an empty box, where both strings are empty. That is why Logic is told
        // separately whether there is any text.
        const bool allSelected = edit->selectedText() == edit->text();
        switch (Logic->ClearOrClose(where, !edit->text().isEmpty(), allSelected, MemberListBox->isEnabled(),
                                    ComboBox1->isEnabled() && ComboBox1->isVisible())) {
        case TEscAction::FocusMemberList:
            MemberListBox->setFocus();
            break;
        case TEscAction::StopWebEditingFocusList:
            StopWebEditing();
            MemberListBox->setFocus();
            break;
        case TEscAction::EmptyComboFocus:
            ComboBox1->setEditText(QString());
            ComboBox1->setFocus();
            break;
        case TEscAction::EmptyCombo:
            ComboBox1->setEditText(QString());
            break;
        case TEscAction::FocusCombo:
            ComboBox1->setFocus();
            break;
        case TEscAction::Close:
            // The window is deleted later by the event loop, so the scope opened at the top can
            // still restore its flag on a living object.
            close();
            break;
        case TEscAction::None:
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting registry focus\r\n") + windowTitle(), &e);
    }
}

void TRegistryForm::PopUpButtonClick()
{
    // At the menu button's left edge, below the tool bar.
    const QToolButton *b = ToolButton(QStringLiteral("MenuBtn"));
    // The two coordinates come from different widgets: the left edge from the button, the height
    // from the whole bar, so the menu clears the second row of tools when there is one.
    const int left = b->mapToGlobal(QPoint(0, 0)).x();
    const int bottom = ToolBar1->mapToGlobal(QPoint(0, ToolBar1->height())).y();
    PopupMenu1->popup(QPoint(left, bottom));
}

void TRegistryForm::MICloseClick() { close(); }

void TRegistryForm::ModeButtonClick()
{
    // Qt has already flipped the checked state when the click arrives, so the new state is read
    // here. Image1 exists in an image registry only.
    if (Image1) {
        Image1->SetStretch(ToolButton(QStringLiteral("ModeBtn"))->isChecked());
        Image1->update();
    }
}

void TRegistryForm::MIPlayClick()
{
    try {
        // Rewinds first, so that a second click in the middle of a recording starts it from the
        // beginning.
        if (MediaPlayer1 && MediaPlayer1->IsOpen()) {
            MediaPlayer1->SetPosition(0);
            MediaPlayer1->Play();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot play the selected object"), &e);
    }
}

void TRegistryForm::RightPanelClick()
{
    if (RegistryType == rtVideo)
        MIPlayClick();
}

void TRegistryForm::TranslationMemoExit()
{
    // Called by the event filter when the memo loses the focus. The edits go to ObjectPosit.
    const TPettyScope petty(*this);
    if (Logic)
        Logic->SaveMemberEdits(Logic->ObjectPosit);
    MemberListBox->setFocus();
}

void TRegistryForm::RichEdit1Enter()
{
    // Entering the text puts the member's name in the combo history. The position is passed in a
    // variable of its own, so Logic->HIP stays as it is whatever the call does with it.
    if (!Logic || !Logic->TheRegistry || Logic->HIP <= 0)
        return;
    int p = Logic->HIP;
    Logic->AddComboHistory(Logic->TheRegistry->GetShortName(p));
}

void TRegistryForm::ComboBox1Change(const QString &text)
{
    const TPettyScope petty(*this);
    // A sort result is in no name order: typing does not move the list.
    if (!Logic || !Logic->TheRegistry || Logic->ShowsSortResult())
        return;
    try {
        // Moving the list may take the focus away from the box; it is given back so the next
        // letter still goes into the name. If the box did not have it, the focus is left alone.
        const bool hadFocus = ComboBox1->lineEdit()->hasFocus();
        Logic->UpdateListBoxText(text);
        if (hadFocus)
            ComboBox1->lineEdit()->setFocus();
    } catch (...) {
    }
}

void TRegistryForm::ScrollBar1Scroll(int position)
{
    const TPettyScope petty(*this);
    Logic->ScrollTo(position);
}

void TRegistryForm::MemberListBoxDblClick()
{
    // Accept is enabled while a source waits for a link, and then a double click makes the link.
    // Otherwise it lists the member's users, or browses them in the lexicon.
    if (Accept->isEnabled())
        RegistryCommand(QStringLiteral("Accept"));
    else
        RegistryCommand(RegistryType == rtLexicon ? QStringLiteral("Browse") : QStringLiteral("List"));
}

void TRegistryForm::UserListBoxDblClick() { RegistryCommand(QStringLiteral("GoToBtn")); }

void TRegistryForm::OpenRegistryLink(TCallerType CType, QObject *CForm, int CElementNo, uint8_t CompNo, int COldLink)
{
    if (Logic)
        Logic->OpenRegistryLink(CType, CForm, CElementNo, CompNo, COldLink);
}

void TRegistryForm::CloseRegistryLink()
{
    if (Logic)
        Logic->CloseRegistryLink();
}

void TRegistryForm::AcceptClick()
{
    if (Logic)
        Logic->AcceptClick();
}

void TRegistryForm::SetAcceptEnabled(bool enabled)
{
    // The enabled state also steers MemberListBoxDblClick, which accepts the member only while
    // this button is on.
    Accept->setEnabled(enabled);
    Accept->setDefault(enabled);
}

void TRegistryForm::CloseMediaPlayer()
{
    if (MediaPlayer1 && MediaPlayer1->IsOpen())
        MediaPlayer1->Close();
}

bool TRegistryForm::RichEditFont(TFont &font) const
{
    if (!RichEdit)
        return false;
    // The caller's font is handed in as the starting point, and the colour is added separately
    // because a QFont carries none. When there is no editor the result is false and the caller's
    // font is untouched.
    font = FontFromQFont(RichEdit->currentFont(), font);
    font.Color = QColorToColor(RichEdit->textColor());
    return true;
}

void TRegistryForm::BringToFront()
{
    show();
    raise();
    activateWindow();
}

void TRegistryForm::CloseWindow()
{
    // Copied because the member goes away with the window. A QPointer turns null when the caller
    // is destroyed, so it is tested both before the call is queued and again when it runs.
    const QPointer<QWidget> caller = LastActiveForm;
    close();
    // The caller regains the focus after the window has gone.
    if (caller)
        QMetaObject::invokeMethod(
            caller.data(),
            [caller] {
                if (caller)
                    caller->activateWindow();
            },
            Qt::QueuedConnection);
}

void TRegistryForm::RegistryCommand(const QString &name)
{
    // One table for tool buttons, push buttons, menu entries and invisible shortcuts, so several
    // names lead to the same method. A new command needs its name here and in the table that
    // creates its control.
    if (!Logic)
        return;
    TRegistryFormLogic &l = *Logic;
    // Held while the command runs, so a dialog it opens does not count as leaving the window.
    const TPettyScope petty(*this);
    using TCommand = std::function<void()>;
    // Read when the command runs, not when the table is built; it is -1 while no user is picked.
    const auto userRow = [this] { return UserListBox->currentRow(); };
    // The table is built anew at each call, and its lambdas refer to locals of this method, so
    // none of them may be kept for later. In SelectFormatClick the first argument separates texts
    // from images, as the format numbers overlap: 2 is HTML for a text and JPEG for an image.
    const std::pair<const char *, TCommand> commands[] = {
        {"Accept", [this] { AcceptClick(); }},
        {"Add", [&] { l.AddClick(); }},
        {"InvAdd1", [&] { l.AddClick(); }},
        {"InvAdd2", [&] { l.AddClick(); }},
        {"Insert", [&] { l.InsertClick(); }},
        {"Rename", [&] { l.RenameClick(); }},
        {"MIRename", [&] { l.RenameClick(); }},
        {"InvEdit1", [&] { l.RenameClick(); }},
        {"MIDeleteMember", [&] { l.DeleteClick(); }},
        {"List", [&] { l.ListClick(); }},
        {"ListButton", [&] { l.ListClick(); }},
        {"MIListUsers", [&] { l.ListClick(); }},
        {"Go", [&] { l.GoClick(true, userRow()); }},
        {"GoToBtn", [&] { l.GoClick(true, userRow()); }},
        {"MIGoTo", [&] { l.GoClick(true, userRow()); }},
        {"ViewButton", [&] { l.GoClick(false, userRow()); }},
        {"MIView", [&] { l.GoClick(false, userRow()); }},
        {"Browse", [&] { l.BrowseCurrentClick(); }},
        {"MIBrowseCurrent", [&] { l.BrowseCurrentClick(); }},
        {"InvBrowse1", [&] { l.BrowseCurrentClick(); }},
        {"MIBrowseSelected", [&] { l.BrowseSelectedClick(); }},
        {"MIBrowseAll", [&] { l.BrowseAllClick(); }},
        {"BrowseBtn", [&] { l.BrowseAllClick(); }},
        {"Button1", [&] { l.GoNeuralClick(); }},
        {"GoNeuralBtn", [&] { l.GoNeuralClick(); }},
        {"MIGoNeural", [&] { l.GoNeuralClick(); }},
        {"InvGoneural1", [&] { l.GoNeuralClick(); }},
        {"RandomButton", [&] { l.RandomButtonClick(); }},
        {"MIRandomPick", [&] { l.RandomButtonClick(); }},
        {"MISelectPosition", [&] { l.SelectPositionClick(); }},
        {"MIEditText", [this] { MIEditTextClick(); }},
        {"MIEditTranslation", [this] { MIEditTranslationClick(); }},
        {"MICopyPath", [&] { l.CopyPathClick(); }},
        {"MIPaste", [&] { l.PasteClick(); }},
        {"MIPasteOver", [&] { l.PasteOverClick(); }},
        {"FontButton", [&] { l.FontButtonClick(); }},
        {"MenuBtn", [this] { PopUpButtonClick(); }},
        {"FindButton", [&] { l.FindAllClick(); }},
        {"MIFindAll", [&] { l.FindAllClick(); }},
        {"MIFindFirst", [&] { l.FindFirstClick(); }},
        {"MIFindNext", [&] { l.FindNextClick(); }},
        {"ReplaceButton", [&] { l.ReplaceClick(); }},
        {"MIReplace", [&] { l.ReplaceClick(); }},
        {"MIApplyFilter", [&] { l.ApplyFilterClick(); }},
        {"MISort", [&] { l.SortClick(TRegistrySortKey::Frequency); }},
        {"MISortPriority", [&] { l.SortClick(TRegistrySortKey::Priority); }},
        {"MISortSize", [&] { l.SortClick(TRegistrySortKey::Size); }},
        {"SuperSet", [&] { l.SuperSetClick(); }},
        {"MIPreviousSubset", [&] { l.SuperSetClick(); }},
        {"SubSet", [&] { l.SubSetClick(); }},
        {"MINextSubset", [&] { l.SubSetClick(); }},
        {"MIDeleteSubset", [&] { l.DeleteSubsetClick(); }},
        {"MISelectAllMembers", [&] { l.MarkSubset(TMarkOperation::All); }},
        {"MIUnslectAll", [&] { l.MarkSubset(TMarkOperation::None); }},
        {"MISwapSelection", [&] { l.MarkSubset(TMarkOperation::Swap); }},
        {"MISelectIndexRange", [&] { l.MarkSubset(TMarkOperation::IndexRange); }},
        {"MISelectPositionRange", [&] { l.MarkSubset(TMarkOperation::PositionRange); }},
        {"MISelectedSubset", [&] { l.ExtractToSubset(1); }},
        {"CheckBtn", [&] { l.ExtractToSubset(1); }},
        {"UnCheckBtn", [&] { l.ExtractToSubset(0); }},
        {"MISelectHTML", [&] { l.SelectFormatClick(true, 2); }},
        {"MISelectTXT", [&] { l.SelectFormatClick(true, 3); }},
        {"MISelectEML", [&] { l.SelectFormatClick(true, 4); }},
        {"MISelectRTF", [&] { l.SelectFormatClick(true, 1); }},
        {"MISelectBMP", [&] { l.SelectFormatClick(false, 0); }},
        {"MISelectJPG", [&] { l.SelectFormatClick(false, 2); }},
        {"MISelectGIF", [&] { l.SelectFormatClick(false, 1); }},
        {"PNG1", [&] { l.SelectFormatClick(false, 5); }},
        {"MISelectBySizeRange", [&] { l.SelectSizeRangeClick(); }},
        {"MISelectUntranslated", [&] { l.SelectUntranslatedClick(); }},
        {"MIMatchToSubset", [&] { l.MatchToSubsetClick(); }},
        {"ImportBtn", [&] { l.ImportFiles(); }},
        {"MIImportFile", [&] { l.ImportFiles(); }},
        {"MIImportText", [&] { l.ImportTextClick(); }},
        {"SaveBtn", [&] { l.ExportFileClick(); }},
        {"MIExportFile", [&] { l.ExportFileClick(); }},
        {"MIExportText", [&] { l.ExportTextClick(); }},
        {"MIOverwrite", [&] { l.OverwriteClick(); }},
        {"MIShowPath", [&] { l.ShowPathClick(); }},
        {"MIUTF8codes", [&] { l.EncodingClick(); }},
        {"MIInternalize", [&] { l.InternalizeClick(); }},
        {"MIExternalize", [&] { l.ExternalizeClick(); }},
        {"MIRecover", [&] { l.RecoverClick(); }},
        {"MINormalizeURLs", [&] { l.NormalizeURLsClick(); }},
        {"MIDeleteAllMembers", [&] { l.DeleteAllMembersClick(); }},
        {"MIDeleteUnused", [&] { l.DeleteUnusedClick(); }},
        {"MIComputeSize", [&] { l.ComputeSizeClick(); }},
        {"MIAddPredefined", [&] { l.AddPredefinedClick(); }},
        {"MIGenerateCollection", [&] { l.GenerateElementsClick(); }},
        {"MIGenerateImageReferences", [&] { l.GenerateReferencesClick(); }},
        {"MIUseStatistics", [&] { l.UseStatisticsClick(); }},
        {"SwitchRegistry", [&] { l.SwitchRegistryClick(); }},
        // Offered by the image registry only: its member's reference.
        {"MIViewReference", [&] { l.SwitchRegistryClick(); }},
    };
    // The first match is run and ends the search. A name that is not in the table is ignored
    // without a message.
    for (const auto &[command, run] : commands)
        if (name == QLatin1String(command)) {
            run();
            return;
        }
}

void TRegistryForm::SearchRegistry()
{
    if (Logic)
        Logic->SearchRegistry();
}

void TRegistryForm::MIEditTextClick()
{
    // The web component needs its editing state switched on as well as the focus; the rich text
    // editor takes typing as soon as it has the focus.
    if (TheWeb) {
        TheWeb->setFocus();
        TheWeb->SetState(true);
    } else if (RichEdit) {
        RichEdit->setFocus();
    }
}

void TRegistryForm::MIEditTranslationClick()
{
    if (TranslationMemo)
        TranslationMemo->setFocus();
}

void TRegistryForm::MIEditMenuClick()
{
    // Asked afresh each time the Edit menu opens, since the answer can change with the member
    // shown.
    if (!Logic)
        return;
    const TEditMenuState s = Logic->EditMenuState(RichEdit || TheWeb, TranslationMemo != nullptr);
    MenuItem(QStringLiteral("MIEditText"))->setEnabled(s.EditText);
    MenuItem(QStringLiteral("MIEditTranslation"))->setEnabled(s.EditTranslation);
    MenuItem(QStringLiteral("MICopyPath"))->setEnabled(s.CopyPath);
    MenuItem(QStringLiteral("MIOverwrite"))->setEnabled(s.Overwrite);
    MenuItem(QStringLiteral("MIPaste"))->setEnabled(s.Paste);
    MenuItem(QStringLiteral("MIPasteOver"))->setEnabled(s.PasteOver);
}

void TRegistryForm::PopupMenu1Popup()
{
    // Depends on the registry type alone, so the member picked plays no part in it.
    const TContextMenuState s = RegistryContextMenuState(RegistryType);
    MenuItem(QStringLiteral("MIBrowseSelected"))->setEnabled(s.Browse);
    MenuItem(QStringLiteral("MIBrowseAll"))->setEnabled(s.Browse);
    MenuItem(QStringLiteral("MIGenerateCollection"))->setEnabled(s.Generate);
    MenuItem(QStringLiteral("MIViewReference"))->setVisible(s.Reference);
    MenuItem(QStringLiteral("MIShowPath"))->setVisible(s.Path);
}

void TRegistryForm::SetComboEnabled(bool enabled)
{
    // A disabled box takes the colour of a button as its ground and loses its text. Both colours
    // come from the application's palette, so switching back does not depend on what was set
    // before.
    ComboBox1->setEnabled(enabled);
    QPalette palette = ComboBox1->palette();
    palette.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base)
                                             : QApplication::palette().color(QPalette::Button));
    ComboBox1->setPalette(palette);
    if (!enabled)
        ComboBox1->setEditText(QString());
}

// Gives back the earlier value, so the caller can restore it afterwards in the way TPettyScope
// does.
bool TRegistryForm::SetPettyDeactivation(bool on) { return std::exchange(PettyDeactivation, on); }

void TRegistryForm::EnableRegistryShortcuts(bool TurnOn)
{
    // The ampersand makes Alt with the letter press the button; without it those keys are free for
    // another use. The whole caption is replaced each time.
    const QString amp = TurnOn ? QStringLiteral("&") : QString();
    List->setText(amp + QStringLiteral("List"));
    Go->setText(amp + QStringLiteral("Go"));
    Browse->setText(amp + QStringLiteral("Browse"));
    Add->setText(amp + QStringLiteral("Add"));
    Rename->setText(amp + QStringLiteral("Rename"));
    Insert->setText(amp + QStringLiteral("Insert"));
}

void TRegistryForm::ApplyFontMember(int FontPosit)
{
    // Shows the sample, translation or phonetic text in the font at this position of the font
    // registry. Other registry types are left alone, and so is a position past the end of the font
    // registry.
    TDatabase *db = Database();
    if (!db || !db->FontRegistryExt())
        return;
    if (RegistryType != rtFont && RegistryType != rtLexicon && RegistryType != rtTranslation)
        return;
    try {
        TFontRegistry *fonts = db->FontRegistryExt();
        if (FontPosit > fonts->GetLastPosition())
            return;
        int p = FontPosit;
        const TFontRecord record = fonts->GetFontRecord(p);
        // The question font is the starting point and the record is laid over it, so position 0
        // gives the question font itself. The position is tested after the record has been read.
        TFont font = db->QuestionFont;
        if (p > 0)
            FontRecordToFont(font, record);
        const QFont qf = FontToQFont(font);
        // setFont covers the editor as a whole, setCurrentFont and setTextColor the text at the
        // cursor. DisplayMember later reads this text colour to choose the background.
        if ((RegistryType == rtFont || RegistryType == rtTranslation) && RichEdit) {
            RichEdit->setFont(qf);
            RichEdit->setCurrentFont(qf);
            RichEdit->setTextColor(ColorToQColor(font.Color));
        } else if (RegistryType == rtLexicon && TranslationMemo) {
            TranslationMemo->setFont(qf);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load font"), &e);
    }
}

// ---- Keys and the wheel ----

bool TRegistryForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filters are installed in the constructor, before SetUp has made Logic, so events from
    // that time go straight on.
    if (!Logic)
        return QWidget::eventFilter(watched, event);
    if (watched == RightPanel && event->type() == QEvent::MouseButtonRelease) {
        RightPanelClick();
        return QWidget::eventFilter(watched, event);
    }
    // The list's height also changes without the window's: panels shown or
    // hidden, the tools wrapping onto a second row. The page follows it.
    if (watched == MemberListBox && event->type() == QEvent::Resize) {
        ResizePanelsIf();
        return QWidget::eventFilter(watched, event);
    }
    const TPettyScope petty(*this);
    if (watched == MemberListBox->viewport() && event->type() == QEvent::Wheel) {
        // Logic moves the page, and the event is used up so the list does not scroll by itself
        // within the single page it holds.
        Logic->MouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    if (watched == MemberListBox) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
                RegistryCommand(QStringLiteral("MIDeleteMember"));
                return true;
            }
            if ((k->key() == Qt::Key_Insert && k->modifiers() == Qt::ShiftModifier)
                || (k->key() == Qt::Key_V && k->modifiers() == Qt::ControlModifier)) {
                // Shift+Insert and Ctrl+V on the list paste into the registry, as the list has no
                // text to paste into.
                Logic->PasteKey();
                return true;
            }
            const QString text = k->text();
            // A printable key pressed in the list starts a new name in the combo box. The event is
            // used up, which also stops the list's own search by first letter. A space does not
            // reach the box but is used up all the same.
            if (!text.isEmpty() && text.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                if (text != QLatin1String(" ")) {
                    // Text set by code sends no textEdited, so the search is started by hand.
                    // After a "b" the box holds "b", the list has moved and the cursor stands at
                    // 1, so the next letter follows it.
                    ComboBox1->setEditText(text);
                    ComboBox1->lineEdit()->setFocus();
                    ComboBox1Change(text);
                    ComboBox1->lineEdit()->setCursorPosition(text.size());
                }
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(event);
            // The list moves its current row when the key goes down, so on release the new row is
            // copied to Logic before the key is judged.
            Logic->ItemIndex = MemberListBox->currentRow();
            if (Logic->MemberListKeyUp(k->key(), k->modifiers() & Qt::ShiftModifier, k->modifiers() & Qt::ControlModifier))
                return true;
        } else if (event->type() == QEvent::Wheel) {
            Logic->MouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
            return true;
        }
    } else if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Escape:
            if (!ComboBox1->lineEdit()->text().isEmpty()) {
                ComboBox1->setEditText(QString());
                return true;
            }
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Keys that move through a list pass the focus on to the member list and are used up
            // here, so the combo box does not step through its own history.
            MemberListBox->setFocus();
            Logic->ComboToList();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            RegistryCommand(QStringLiteral("List"));
            return true;
        default:
            break;
        }
    } else if (watched == TranslationMemo && event->type() == QEvent::FocusOut) {
        // The event is not used up: it goes on to the memo, which has its own work to do when the
        // focus leaves.
        TranslationMemoExit();
    } else if (watched == RichEdit && event->type() == QEvent::FocusIn) {
        RichEdit1Enter();
    } else if (watched == UserListBox && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            RegistryCommand(QStringLiteral("Go"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TRegistryForm::contextMenuEvent(QContextMenuEvent *event)
{
    // Comes only while the policy is DefaultContextMenu; ApplyInterfaceLevel turns this off in the
    // simplified interface.
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

void TRegistryForm::wheelEvent(QWheelEvent *event)
{
    // A wheel turn that none of the child widgets used moves the member list. Accepting it keeps
    // it from going on to the owner window.
    if (Logic)
        Logic->MouseWheel(event->angleDelta().y());
    event->accept();
}

// ---- The view ----

void TRegistryForm::ShowPage(const QList<TMemberItem> &items, int itemIndex)
{
    // The page is rebuilt from nothing each time. Painting is held back until it is complete, and
    // signals are blocked because setting the boxes would otherwise send itemChanged for every row
    // and could toggle members in Logic.
    const TPaintFreeze frozen(MemberListBox);
    const QSignalBlocker block(MemberListBox);
    MemberListBox->clear();
    for (const TMemberItem &m : items) {
        // Naming the list as parent appends the item and makes the list its owner, so clear()
        // frees it at the next page.
        auto *item = new QListWidgetItem(m.Text, MemberListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m.Checked ? Qt::Checked : Qt::Unchecked);
        item->setBackground(ColorToQColor(RegistryMemberColor(m.Format, RegistryType)));
        item->setToolTip(m.Text);
        item->setData(Qt::UserRole, m.Format);
    }
    MemberListBox->setCurrentRow(itemIndex);
}

void TRegistryForm::SetItemIndex(int index)
{
    // Logic has chosen this row itself, so no signal should come back from the list.
    const QSignalBlocker block(MemberListBox);
    MemberListBox->setCurrentRow(index);
}

void TRegistryForm::SetComboText(const QString &text, bool selectAll)
{
    ComboBox1->setEditText(text);
    if (selectAll)
        ComboBox1->lineEdit()->selectAll();
}

void TRegistryForm::SetComboHistory(const QStringList &names)
{
    // Refilling the drop-down changes the text in the box, so what the user has typed is saved
    // first and put back at the end.
    const QString text = ComboBox1->currentText();
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(names);
    ComboBox1->setEditText(text);
}

void TRegistryForm::SetCaption(const QString &caption) { setWindowTitle(caption); }

void TRegistryForm::SetScrollBar(int maximum, int position, int largeChange)
{
    // Marks the changes below as coming from Logic, so the handler in createControls does not send
    // them back as a scroll. Positions count from 1; for a maximum of 0 Qt narrows the range to 1
    // alone. A largeChange of 0 keeps the earlier page step.
    FSettingScrollBar = true;
    ScrollBar1->setRange(1, maximum);
    ScrollBar1->setValue(position);
    if (largeChange > 0)
        ScrollBar1->setPageStep(largeChange);
    FSettingScrollBar = false;
}

void TRegistryForm::ShowFacts(const TMemberFacts &facts)
{
    IndexLabel->setText(facts.Index);
    UserLabel->setText(facts.Use);
    PositLabel->setText(facts.Posit);
    SlotLabel->setText(facts.Slot);
    PathLabel->setText(facts.Path);
    PathLabel->setToolTip(facts.Path);
    // The colour shows because createControls made the label fill its own background.
    QPalette p = PathLabel->palette();
    p.setColor(QPalette::Window, ColorToQColor(facts.PathColor));
    PathLabel->setPalette(p);
}

void TRegistryForm::SetUsers(const QStringList &users, int itemIndex)
{
    UserListBox->clear();
    UserListBox->addItems(users);
    UserListBox->setCurrentRow(itemIndex);
}

void TRegistryForm::SetSubsetButtons(bool superset, bool subset, bool deleteSubset, bool insert)
{
    // A tool button and the menu entry for the same command are switched together, so neither
    // offers what the other refuses.
    ToolButton(QStringLiteral("SuperSet"))->setEnabled(superset);
    MenuItem(QStringLiteral("MIPreviousSubset"))->setEnabled(superset);
    ToolButton(QStringLiteral("SubSet"))->setEnabled(subset);
    MenuItem(QStringLiteral("MINextSubset"))->setEnabled(subset);
    MenuItem(QStringLiteral("MIDeleteSubset"))->setEnabled(deleteSubset);
    Insert->setEnabled(insert);
}

void TRegistryForm::ClearMemberView()
{
    // Nothing is saved here, so edits must have been collected through PendingEdits before. The
    // web view is made read-only, since there is no member its text could be saved to;
    // DisplayMember lifts that for a text.
    if (TheWeb) {
        TheWeb->Clear();
        TheWeb->ReadOnly = true;
    }
    if (RichEdit)
        RichEdit->clear();
    if (Image1)
        Image1->clear();
    if (RegistryType == rtVideo)
        RightPanel->update();
    if (OLE1)
        OLE1->clear();
    if (ConceptEditor)
        ConceptEditor->hide();
    if (TranslationMemo)
        TranslationMemo->clear();
}

// Shows one member in the editor that suits its kind. The result is false when the member's file
// is missing, which can happen for text files, images, sounds and videos; the other kinds give
// true. Problems in loading are mostly shown as messages, so the rest of the view is still brought
// up to date.
bool TRegistryForm::DisplayMember(const TMemberDisplay &d)
{
    TDatabase *db = Database();
    bool found = true;
    int p = d.Position;
    switch (d.Kind) {
    case TMemberViewKind::WebText:
    case TMemberViewKind::WebPlain:
        // A text can be edited here, whatever the view showed before (a
        // reference, nothing); a loader that only shows its member (a mail
        // message) makes the view read-only again.
        TheWeb->ReadOnly = false;
        try {
            // A plain text is put in directly, so its position must be recorded here;
            // LoadHTMFromPosition records it by itself.
            if (d.Kind == TMemberViewKind::WebPlain) {
                TheWeb->LoadPlainText(d.WebText);
                TheWeb->TheTextPosit = d.WebPosit;
            } else if (auto *texts = dynamic_cast<TTextRegistry *>(db->TextRegistry)) {
                // The loader takes the position by reference and may move it to the member that a
                // redirected one stands for, hence a variable of its own.
                int q = d.WebPosit;
                texts->LoadHTMFromPosition(TheWeb, q);
                if (d.WebSelectAll) {
                    // Everything in the knowledge tree's font, the
                    // selection collapsed to the start.
                    TheWeb->SelectAll();
                    TheWeb->setFont(ContentsServices().TreeFont());
                    TheWeb->SetSelection(0, 0);
                }
            }
            // A display without a search text keeps the one from the last search.
            if (!d.SearchText2.isEmpty())
                SearchText2 = d.SearchText2;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error updating text object"), &e);
        }
        break;
    case TMemberViewKind::Reference:
        // The HTML does not come from a text member, so position 0 and the read-only state keep it
        // from being saved as one.
        TheWeb->SetHTMLText(d.WebHTML);
        TheWeb->TheTextPosit = 0;
        TheWeb->ReadOnly = true;
        break;
    case TMemberViewKind::RichText:
        if (RichEdit) {
            RichEdit->setPlainText(d.RichText);
            if (RegistryType == rtPhonetic1)
                RichEdit->selectAll();
        }
        // Zero means that the member has no font of its own, and the editor keeps the one it has.
        if (d.FontPosit > 0)
            ApplyFontMember(d.FontPosit);
        break;
    case TMemberViewKind::RichFile:
        if (RichEdit) {
            QFile file(d.File);
            // An empty path counts as a missing file, as does one that cannot be opened. The
            // editor is emptied so that the text of the last member does not stay under this one's
            // name.
            if (!d.File.isEmpty() && file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                // A style sheet is a text the learner may edit outside the
                // program, read as UTF-8 when it is; other files are 8-bit.
                RichEdit->setPlainText(RegistryType == rtStyle ? DecodeText(bytes) : AnsiToString(bytes));
            } else {
                RichEdit->clear();
                found = false;
            }
        }
        break;
    case TMemberViewKind::FontSample:
        if (RichEdit) {
            // The font is set before the text goes in, so the sample is shown in it.
            ApplyFontMember(d.FontPosit);
            QStringList lines;
            FontToText(lines, db, d.FontPosit);
            QString all;
            // The sample line runs from "!" to the last 8-bit character, 223 characters in all.
            // Control characters and the space are left out.
            for (int c = 33; c <= 255; ++c)
                all += QChar(c);
            lines << all;
            RichEdit->setPlainText(lines.join(QLatin1Char('\n')));
            RichEdit->moveCursor(QTextCursor::Start);
        }
        break;
    case TMemberViewKind::Image:
        if (auto *images = dynamic_cast<TImageRegistry *>(Logic->TheRegistry); images && Image1) {
            // Stretching is offered only when there is a picture. The button keeps its state from
            // image to image, so the choice is applied again to each one.
            found = QFile::exists(d.File);
            ToolButton(QStringLiteral("ModeBtn"))->setEnabled(found);
            Image1->SetStretch(ToolButton(QStringLiteral("ModeBtn"))->isChecked());
            images->SetImage(Image1, p, false);
        }
        break;
    case TMemberViewKind::Sound:
    case TMemberViewKind::Video:
        if (RichEdit)
            RichEdit->setPlainText(d.RichText);
        found = QFile::exists(d.File);
        // A hidden window does not play. The old recording is closed before the name changes, and
        // a missing file is not opened, so IsOpen() is false for it and nothing is played.
        if (MediaPlayer1 && isVisible()) {
            try {
                MediaPlayer1->Close();
                MediaPlayer1->SetFileName(d.File);
                if (found)
                    Services().MainWindow().OpenPlayer(MediaPlayer1, true);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot open registry player"), &e);
            }
            // A sound starts at once. A video is put off by a posted message, so that its display
            // can be painted first.
            if (d.Kind == TMemberViewKind::Video)
                QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + RefreshVideoMessage)));
            else if (MediaPlayer1->IsOpen())
                MediaPlayer1->Play();
        }
        break;
    case TMemberViewKind::Template:
        // The cast needs no check, because createViews made this form with
        // TTemplateElWind::CreateForm.
        try {
            if (TemplateWindow)
                static_cast<TTemplateElWind &>(TemplateWindow->Logic()).ShowTemplate(d.Position);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot view a template"), &e);
        }
        break;
    case TMemberViewKind::OLE:
        if (auto *ole = dynamic_cast<TOLERegistry *>(Logic->TheRegistry); ole && OLE1)
            ole->LoadOLE(OLE1, p);
        break;
    case TMemberViewKind::Concept:
        try {
            if (ConceptEditor && db && db->ConceptRegistryExt()) {
                // The record is read through a copy of the position, so CheckConcept still gets
                // the original one.
                int q = p;
                TConcept record = db->ConceptRegistryExt()->GetConcept(q);
                // A repaired record is written back at once.
                db->CheckConcept(p, record);
                ConceptEditor->TheConcept = record;
                ConceptEditor->Modified = false;
                ConceptEditor->DisplayConceptData();
                // Needed because ClearMemberView hides the concept editor.
                ConceptEditor->show();
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error updating category fields"), &e);
        }
        break;
    case TMemberViewKind::Tasklist:
        try {
            if (TasklistEditor && db && db->TasklistRegistryExt()) {
                TasklistEditor->TasklistPosit = d.Position;
                TasklistEditor->TheTasklist = db->TasklistRegistryExt()->GetTasklist(p);
                TasklistEditor->DisplayTasklistData();
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error updating tasklist fields"), &e);
        }
        break;
    case TMemberViewKind::None:
        break;
    }
    // Comes after the switch, since for a translation the editor's font may just have been changed
    // there and the memo takes the same one.
    if (TranslationMemo && d.HasMemo) {
        if (RegistryType == rtTranslation && RichEdit)
            TranslationMemo->setFont(RichEdit->font());
        TranslationMemo->setPlainText(d.Memo);
    }
    if (RichEdit && (RegistryType == rtFont || RegistryType == rtTranslation)) {
        // The background is the complement of the text colour.
        const TColor text = QColorToColor(RichEdit->textColor());
        QPalette pal = RichEdit->palette();
        pal.setColor(QPalette::Base, ColorToQColor(InvertColor(text)));
        RichEdit->setPalette(pal);
        if (TranslationMemo)
            TranslationMemo->setPalette(pal);
    }
    // Has to be last: filling the editors marks them as changed, and the display would be taken
    // for the user's edits.
    ClearModified();
    return found;
}

TPendingEdits TRegistryForm::PendingEdits() const
{
    // Collects what the editors hold without changing them. The editor and the memo give their
    // text along with a flag, while the web text is read only when it was changed. Its position
    // and slot come from the component, so the edit returns to the text that was loaded and not to
    // a member picked since.
    TPendingEdits e;
    if (RichEdit) {
        e.RichModified = RichEdit->document()->isModified();
        e.RichText = RichEdit->toPlainText();
    }
    if (TheWeb && TheWeb->Modified) {
        e.WebModified = true;
        e.WebHTML = TheWeb->SourceText(false);
        e.WebPlain = TheWeb->Text();
        e.WebTextPosit = TheWeb->TheTextPosit;
        e.WebTextSlot = TheWeb->TheTextSlot;
    }
    if (TranslationMemo) {
        e.MemoModified = TranslationMemo->document()->isModified();
        e.MemoText = TranslationMemo->toPlainText();
    }
    return e;
}

void TRegistryForm::ClearModified()
{
    // For use once the edits are saved or a new member is in; called earlier, it would make
    // PendingEdits report no changes and the edits would be lost.
    if (RichEdit)
        RichEdit->document()->setModified(false);
    if (TheWeb)
        TheWeb->Modified = false;
    if (TranslationMemo)
        TranslationMemo->document()->setModified(false);
}

void TRegistryForm::StopWebEditing()
{
    if (TheWeb && TheWeb->Editable)
        TheWeb->SetState(false);
}

void TRegistryForm::SaveEmbeddedEditor(int position)
{
    // The concept is written to the position given, while the template editor knows its own
    // template and takes no position.
    if (ConceptEditor)
        ConceptEditor->WriteConceptData(position);
    if (TemplateWindow)
        TemplateWindow->Logic().SaveComponents();
}

void TRegistryForm::ReloadElementComponents() { Services().ElementWindow().SetElementReload(false); }

void TRegistryForm::FocusMemberList()
{
    if (MemberListBox->isVisible())
        MemberListBox->setFocus();
}

void TRegistryForm::FocusCombo()
{
    if (ComboBox1->isVisible())
        ComboBox1->setFocus();
}

void TRegistryForm::paintEvent(QPaintEvent *event)
{
    // Repainting happens often, so the mode is tested to leave a running video alone. One that has
    // stopped starts again at the next repaint, as long as its file is open.
    QWidget::paintEvent(event);
    // A video plays again when the window is painted.
    if (RegistryType == rtVideo && MediaPlayer1 && MediaPlayer1->IsOpen() && MediaPlayer1->Mode() != mpPlaying)
        MediaPlayer1->Play();
}
