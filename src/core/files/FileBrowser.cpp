/*
 * Shows a modal dialog that walks the folder tree, lists the files matching a mask, previews the
 * current one and hands back a path in TheResult or several in FilesList. Callers set the start
 * values, filter and flags first, then call Run; the first show event does the rest. ChangeFolder
 * sets FFolder and refills both lists, RefreshFiles ends in SelectRow, and SelectRow in
 * PreviewCurrentFile, which sets CurrentFile for the menu commands. FLastFocus decides what Enter
 * or OK means. The media player is made on first use and emptied again by ClosePlayer.
 */
#include "core/files/FileBrowser.h"

#include "core/text/DateText.h"
#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "core/WindowPlacement.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/ThemeIcons.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStorageInfo>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

#include <algorithm>
#include <climits>

// Set by the constructor to the newest browser and cleared by that browser's destructor; null
// while none exists.
TFileBrowser *FileBrowser = nullptr;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Restoring and saving the window placement must use the same key, or the saved position is not
// found again.
const QString PlacementName = QStringLiteral("FBrowser");
// Folder rows keep their absolute path under this role, because their visible text is indented and
// holds just the last part of the path.
constexpr int PathRole = Qt::UserRole;

// Folders stand in the file list in square brackets, "[pics]". The size test refuses "[]", which
// would leave an empty name once FullName cuts the brackets off.
bool isFolderItem(const QString &item)
{
    return item.size() > 2 && item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']'));
}

// Without a "/" lastIndexOf gives -1, so mid(0) returns the whole text. "/a/b.txt" gives "b.txt",
// and a path that ends in "/" gives an empty name.
QString namePart(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString joinPath(const QString &folder, const QString &name)
{
    return IncludeTrailingBackslash(folder) + name;
}

// The patterns of a mask; a "?" at the end of a pattern may also stand for no
// character ("*.htm?" lists .htm and .html files).
QStringList maskPatterns(const QString &mask)
{
    QStringList patterns;
    for (const QString &p : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (t.isEmpty())
            continue;
        patterns << t;
        // The size test keeps a lone "?" from adding an empty pattern.
        if (t.size() > 1 && t.endsWith(QLatin1Char('?')))
            patterns << t.chopped(1);
    }
    return patterns;
}

// False for folders and for paths that do not exist. QFileInfo follows symbolic links, so a link
// to an existing file counts as a file.
bool isRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace

// The controls whose background shows the focus. A control added here also needs the event filter
// installed in the constructor, since the colour changes on its FocusIn and FocusOut events.
QList<QWidget *> TFileBrowser::focusColoured() const
{
    return {DirBox, FileBox, SearchEdit, FileNameEdit, DriveBox};
}

void TFileBrowser::SetFocusColour(QWidget *control, bool focused)
{
    QPalette p = control->palette();
    // The colours come from the application's palette for this kind of control, because the
    // control's own Base colour has already been replaced by an earlier call.
    const QPalette standard = QApplication::palette(control);
    p.setColor(QPalette::Base, focused ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    control->setPalette(p);
}

// An empty text means that the control has no hint; the event filter relies on this to decide
// whether a mouse release has a status line to restore.
QString TFileBrowser::StatusHint(const QObject *control) const
{
    if (control == OK)
        return QStringLiteral("Accept file(s) and exit.");
    if (control == Cancel)
        return QStringLiteral("Exit");
    if (control == PlayBtn)
        return QStringLiteral("Play file...");
    if (control == StopBtn)
        return QStringLiteral("Stop file...");
    if (control == FileBox->viewport())
        return QStringLiteral("Right mouse button opens a popup menu...");
    return QString();
}

// Shows the hint in highlight colours while the mouse button is down. RestoreStatusLine undoes
// both colour and text on release. With an empty file list the line keeps its "-".
void TFileBrowser::ShowStatusHint(const QString &hint)
{
    if (FileBox->count() == 0 || hint.isEmpty())
        return;
    QPalette p = StatusBar->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    StatusBar->setPalette(p);
    StatusBar->setText(QLatin1Char(' ') + hint);
}

// Rebuilds the line from the present state instead of remembering the old text: the summary when
// two or more files are selected for import, else the details of the current file, or "-" for an
// empty list.
void TFileBrowser::RestoreStatusLine()
{
    StatusBar->setPalette(palette());
    if (CanImportManyFiles && SelectedFiles().size() >= 2)
        UpdateSelectionStatus();
    else
        StatusBar->setText(FileBox->count() == 0 ? QStringLiteral("-") : FileDetails());
}

// Builds the controls, then the menu and event filters, and connects the signals last, so that the
// initial check marks set on the way do not start a preview. The widgets belong to the dialog
// through their parents and go with it.
TFileBrowser::TFileBrowser(QWidget *owner) : QDialog(owner)
{
    FileBrowser = this;
    setObjectName(QStringLiteral("FileBrowser"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);
    resize(760, 520);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    Label1 = new QLabel(QStringLiteral("&Drive:"), TopPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    DriveBox = new QComboBox(TopPanel);
    DriveBox->setObjectName(QStringLiteral("DriveBox"));
    DriveBox->setToolTip(QStringLiteral("Change drive"));
    Label1->setBuddy(DriveBox);
    Label3 = new QLabel(QStringLiteral("Fo&lder"), TopPanel);
    Label3->setObjectName(QStringLiteral("Label3"));
    FileLabel = new QLabel(QStringLiteral("&File"), TopPanel);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    SearchLabel = new QLabel(QStringLiteral("&Search: "), TopPanel);
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    SearchEdit = new QLineEdit(TopPanel);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchLabel->setBuddy(SearchEdit);
    FindBtn = new QToolButton(TopPanel);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setText(QStringLiteral("Find"));
    // A square button beside the search field: its picture, not a caption
    // cut to the button's width.
    SetButtonPicture(FindBtn, QStringLiteral("edit-find"));
    auto *top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(Label1);
    top->addWidget(DriveBox, 1);
    top->addWidget(Label3);
    top->addWidget(FileLabel);
    top->addSpacing(100);
    top->addWidget(SearchLabel);
    top->addWidget(SearchEdit, 2);
    top->addWidget(FindBtn);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    DirBox = new QListWidget(splitter);
    DirBox->setObjectName(QStringLiteral("DirBox"));
    Label3->setBuddy(DirBox);
    FileBox = new QListWidget(splitter);
    FileBox->setObjectName(QStringLiteral("FileBox"));
    FileBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileLabel->setBuddy(FileBox);
    ScrollBox1 = new QScrollArea(splitter);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *preview = new QWidget;
    preview->setAutoFillBackground(true);
    QPalette white = preview->palette();
    white.setColor(QPalette::Window, Qt::white);
    preview->setPalette(white);
    auto *previewLayout = new QVBoxLayout(preview);
    Image1 = new QLabel(preview);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    FBrowseEdit = new QTextEdit(preview);
    FBrowseEdit->setObjectName(QStringLiteral("FBrowseEdit"));
    FBrowseEdit->setReadOnly(true);
    FBrowseEdit->setLineWrapMode(QTextEdit::NoWrap);
    MediaPanel = new QWidget(preview);
    MediaPanel->setObjectName(QStringLiteral("MediaPanel"));
    PlayBtn = new QPushButton(QStringLiteral("Play"), MediaPanel);
    PlayBtn->setObjectName(QStringLiteral("PlayBtn"));
    StopBtn = new QPushButton(QStringLiteral("Stop"), MediaPanel);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    ProgressBar = new QProgressBar(MediaPanel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    PlayBtn->setEnabled(false);
    StopBtn->setEnabled(false);
    VideoView = new QVideoWidget(preview);
    VideoView->setObjectName(QStringLiteral("VideoView"));
    VideoView->hide();
    MediaTimer = new QTimer(this);
    MediaTimer->setObjectName(QStringLiteral("MediaTimer"));
    // Milliseconds between two updates of the progress bar while a file plays.
    MediaTimer->setInterval(10);
    auto *media = new QHBoxLayout(MediaPanel);
    media->addWidget(PlayBtn);
    media->addWidget(StopBtn);
    media->addWidget(ProgressBar, 1);
    previewLayout->addWidget(Image1, 1);
    previewLayout->addWidget(FBrowseEdit, 1);
    previewLayout->addWidget(VideoView, 1);
    previewLayout->addWidget(MediaPanel);
    ScrollBox1->setWidget(preview);

    OptionPanel = new QWidget(this);
    OptionPanel->setObjectName(QStringLiteral("OptionPanel"));
    StretchChk = new QCheckBox(QStringLiteral("&Stretch"), OptionPanel);
    StretchChk->setObjectName(QStringLiteral("StretchChk"));
    StretchChk->setChecked(true);
    PreviewBox = new QCheckBox(QStringLiteral(" &Preview"), OptionPanel);
    PreviewBox->setObjectName(QStringLiteral("PreviewBox"));
    PreviewBox->setChecked(true);
    PreviewBox->setToolTip(QStringLiteral("Show / don't show preview"));
    HiddenBox = new QCheckBox(QStringLiteral("&Hidden"), OptionPanel);
    HiddenBox->setObjectName(QStringLiteral("HiddenBox"));
    HiddenBox->setToolTip(QStringLiteral("Display hidden files"));
    auto *options = new QHBoxLayout(OptionPanel);
    options->setContentsMargins(4, 0, 4, 0);
    options->addWidget(StretchChk);
    options->addWidget(PreviewBox);
    options->addWidget(HiddenBox);
    options->addStretch(1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    FileNameLabel = new QLabel(QStringLiteral("File &name:"), BottomPanel);
    FileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameEdit = new QLineEdit(QStringLiteral("*.*"), BottomPanel);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setToolTip(QStringLiteral("Enter file name and press Enter"));
    FileNameLabel->setBuddy(FileNameEdit);
    FileTypeLabel = new QLabel(QStringLiteral("File of &type:"), BottomPanel);
    FileTypeLabel->setObjectName(QStringLiteral("FileTypeLabel"));
    FilterBox = new QComboBox(BottomPanel);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    FilterBox->setToolTip(QStringLiteral("File type filter"));
    FileTypeLabel->setBuddy(FilterBox);
    OK = new QPushButton(QStringLiteral("&OK"), BottomPanel);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    OK->setStatusTip(QStringLiteral("Accept file(s) and exit."));
    Cancel = new QPushButton(QStringLiteral("&Cancel"), BottomPanel);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setStatusTip(QStringLiteral("Exit"));
    auto *bottom = new QGridLayout(BottomPanel);
    bottom->setContentsMargins(8, 2, 25, 2);
    bottom->setHorizontalSpacing(7);
    bottom->addWidget(FileNameLabel, 0, 0);
    bottom->addWidget(FileNameEdit, 0, 1);
    bottom->addWidget(OK, 0, 2);
    bottom->addWidget(FileTypeLabel, 1, 0);
    bottom->addWidget(FilterBox, 1, 1);
    bottom->addWidget(Cancel, 1, 2);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addWidget(TopPanel);
    main->addWidget(splitter, 1);
    main->addWidget(OptionPanel);
    main->addWidget(BottomPanel);
    main->addWidget(StatusBar);

    BrowserMenu = new QMenu(this);
    BrowserMenu->setObjectName(QStringLiteral("BrowserMenu"));
    // Makes an action whose handler runs from the menu and from its key. Adding the action to the
    // dialog itself is what makes the key work while the popup menu is closed.
    auto makeAction = [this](const char *name, const QString &text, const QKeySequence &key, auto handler) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    BrowserMenu->addAction(makeAction("MIPreview", QStringLiteral("&Preview"), QKeySequence(Qt::Key_F5),
                                     [this] { LoadTextPreview(FullPreviewLimit); }));
    BrowserMenu->addAction(makeAction("MIView", QStringLiteral("&View"), QKeySequence(Qt::Key_F3), [this] {
        // The key works in the whole window, so the handler checks that the file list had the
        // focus last; F3 typed in the name field does nothing.
        if (FLastFocus == FileBox)
            ViewClick();
    }));
    BrowserMenu->addAction(makeAction("Edit1", QStringLiteral("&Edit..."), QKeySequence(Qt::Key_F9), [this] {
        if (FLastFocus == FileBox)
            EditClick();
    }));
    BrowserMenu->addAction(
        makeAction("MIDelete", QStringLiteral("Delete"), QKeySequence(), [this] { DeleteSelectedFiles(); }));
    auto rename = [this] {
        if (FLastFocus == FileBox)
            RenameSelectedFile();
    };
    BrowserMenu->addAction(makeAction("MIRename", QStringLiteral("&Rename"), QKeySequence(Qt::ALT | Qt::Key_R), rename));
    // This action is left out of the menu and exists for its key: F6 renames just as Alt+R does.
    makeAction("InvRename", QStringLiteral("Inv: Rename"), QKeySequence(Qt::Key_F6), rename);

    for (QWidget *w : {static_cast<QWidget *>(DirBox), static_cast<QWidget *>(FileBox),
                       static_cast<QWidget *>(SearchEdit), static_cast<QWidget *>(FileNameEdit),
                       static_cast<QWidget *>(DriveBox), static_cast<QWidget *>(FBrowseEdit)})
        w->installEventFilter(this);
    // An item view gets its mouse events through its viewport and its keys on the widget itself,
    // so the file list needs the filter on both.
    FileBox->viewport()->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(OK), static_cast<QWidget *>(Cancel), static_cast<QWidget *>(PlayBtn),
                       static_cast<QWidget *>(StopBtn)})
        w->installEventFilter(this);
    // No FocusIn has come yet, so the fields start in their unfocused colour.
    for (QWidget *w : focusColoured())
        SetFocusColour(w, false);
    // A label paints no background of its own by default; without this the highlight colour of a
    // hint would not show.
    StatusBar->setAutoFillBackground(true);

    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindBtn, &QToolButton::clicked, this, [this] { FindClick(); });
    connect(PlayBtn, &QPushButton::clicked, this, [this] { PlayClick(); });
    connect(StopBtn, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(MediaTimer, &QTimer::timeout, this, [this] { MediaTimerTimer(); });
    connect(DirBox, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { ChangeFolder(item->data(PathRole).toString()); });
    // Signals of the file list are blocked while code refills it or moves the row, so these two
    // handlers answer the user's own changes; SelectRow calls the preview itself.
    connect(FileBox, &QListWidget::currentRowChanged, this, [this](int) { PreviewCurrentFile(); });
    connect(FileBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateSelectionStatus(); });
    connect(FileBox, &QListWidget::itemDoubleClicked, this, [this] { OKClick(); });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the drive
    // that ChangeFolder selects does not lead back into ChangeFolder.
    connect(DriveBox, &QComboBox::activated, this, [this](int index) {
        const QString root = DriveBox->itemData(index).toString();
        if (!root.isEmpty() && !FolderContains(root, FFolder, true))
            ChangeFolder(root);
    });
    connect(FilterBox, &QComboBox::activated, this, [this](int index) {
        // The patterns are joined with ";" because maskPatterns splits FMask at that character
        // again.
        FMask = FilterPatterns(FilterBox->itemData(index).toString()).join(QLatin1Char(';'));
        RefreshFiles();
    });
    connect(HiddenBox, &QCheckBox::toggled, this, [this] {
        RefreshFolders();
        RefreshFiles();
    });
    // Hiding the preview also stops a playing file, whose buttons would no longer be in sight;
    // showing it again loads the current file.
    connect(PreviewBox, &QCheckBox::toggled, this, [this](bool on) {
        ScrollBox1->setVisible(on);
        ArrangeControls();
        if (on)
            PreviewCurrentFile();
        else
            ClosePlayer();
    });
    connect(StretchChk, &QCheckBox::toggled, this, [this] { ShowPicture(); });
    // PreviewCurrentFile turns OK off for a collection that cannot be used. Where new names are
    // allowed, typing one turns it on again. textEdited comes from typing, not from setText.
    connect(FileNameEdit, &QLineEdit::textEdited, this, [this] {
        if (!FileMustExist)
            OK->setEnabled(true);
    });
    // Gives FMask and the filter box a value even when the caller never sets a filter.
    SetFilter(FileTypeFilter(ftAny));
}

// The player is stopped while the child widgets still exist, since ClosePlayer also touches the
// progress bar and buttons. The global is cleared only if it still points here, as a later browser
// may have taken it over.
TFileBrowser::~TFileBrowser()
{
    ClosePlayer();
    if (FileBrowser == this)
        FileBrowser = nullptr;
}

// A filter is a caption and its patterns parted by "|", as in "Pictures|*.jpg;*.png". The box
// shows the part before the bar and keeps the whole filter as item data for the activated handler.
// The entry for all files follows unless it is the filter itself. Only FMask changes here; the
// list is read again by the next RefreshFiles.
void TFileBrowser::SetFilter(const QString &filter)
{
    FilterBox->clear();
    const int bar = filter.indexOf(QLatin1Char('|'));
    FilterBox->addItem(bar < 0 ? filter : filter.left(bar), filter);
    const QString any = FileTypeFilter(ftAny);
    if (filter != any)
        FilterBox->addItem(any.left(any.indexOf(QLatin1Char('|'))), any);
    FMask = FilterPatterns(filter).join(QLatin1Char(';'));
}

// Goes through the check box, so a change of state also runs the toggled handler that shows or
// hides the pane.
void TFileBrowser::SetPreview(bool on) { PreviewBox->setChecked(on); }

// Blocks until the dialog closes. TheResult and FilesList count only when this returns true,
// because AcceptCheck may write TheResult and still refuse to close.
bool TFileBrowser::Run() { return ShowModal(this) == QDialog::Accepted; }

void TFileBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once in a dialog's life. The start-up runs on the first one,
    // so a later show does not throw the user back to the start folder.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Start folder by order of preference: TheStartPath, its parent folder, "systems" in the program
// folder, and at last the program folder itself. It runs at the first show and not in the
// constructor because callers set the start values in between.
void TFileBrowser::FormShow()
{
    try {
        RestoreWindowPlacement(this, PlacementName);
        QString start = ExcludeTrailingBackslash(TheStartPath);
        if (start.isEmpty() || !PathAvailable(start)) {
            const QString parent = SplitDirectoryPath(start);
            start = !start.isEmpty() && !parent.isEmpty() && PathAvailable(parent)
                        ? parent
                        : ProgramFolder() + QStringLiteral("/systems");
        }
        if (!PathAvailable(start))
            start = ProgramFolder();
        ChangeFolder(start);
        // Title and name come after ChangeFolder, whose preview of the first file writes the
        // file's path into the title and, when the file must exist, its name into the field.
        setWindowTitle(FileTypeCaption(FileType));
        FileNameEdit->setText(TheStartName.isEmpty() ? QStringLiteral("*.*") : TheStartName);
        FileNameEdit->selectAll();
        // Where just existing files count, the list is the natural place to begin; else the
        // selected name can be typed over at once.
        FocusControl(FileMustExist ? static_cast<QWidget *>(FileBox) : static_cast<QWidget *>(FileNameEdit));
        ArrangeControls();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying file browser"), &e);
    }
}

// Accepting and rejecting both end here, so sound stops whichever way the dialog closes. An error
// in the player is reported, yet the dialog still closes.
void TFileBrowser::done(int r)
{
    try {
        ClosePlayer();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing the file browser"), &e);
    }
    QDialog::done(r);
}

void TFileBrowser::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The placement is saved whenever the window loses activation, which includes a message box
    // opening over it. FShown holds this back until FormShow has begun, so that the size from the
    // constructor does not replace the saved one.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && FShown)
        SaveWindowPlacement(this, PlacementName);
}

void TFileBrowser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ArrangeControls();
}

// Works out which panels fit and how wide the lists are, without touching a widget. At 760 x 520
// with preview the files get 760 * 35 / 100 = 266 and the folders 235 pixels, which leaves 259 for
// the preview; without it they get 456 and 304. As the height shrinks, the status bar goes first
// (at 400), then the options (350), the top panel (300) and the name panel (220).
TFileBrowserLayout FileBrowserLayout(int Width, int Height, bool Preview)
{
    TFileBrowserLayout layout;
    layout.StatusBar = Height > 400;
    layout.OptionPanel = Height > 350;
    layout.TopPanel = Height > 300;
    layout.BottomPanel = Height > 220;
    layout.TypeLabels = Width > 400;
    // Below a width of 686 with preview, 35 percent would be under 240 pixels, so the minimum
    // takes over.
    layout.FileListWidth = std::max(240, Width * (Preview ? 35 : 60) / 100);
    layout.FolderListWidth = Width * (Preview ? 31 : 40) / 100;
    return layout;
}

void TFileBrowser::ArrangeControls()
{
    const bool preview = PreviewBox->isChecked();
    const TFileBrowserLayout layout = FileBrowserLayout(width(), height(), preview);
    StatusBar->setVisible(layout.StatusBar);
    OptionPanel->setVisible(layout.OptionPanel);
    TopPanel->setVisible(layout.TopPanel);
    BottomPanel->setVisible(layout.BottomPanel);
    FileNameLabel->setVisible(layout.TypeLabels);
    FileTypeLabel->setVisible(layout.TypeLabels);
    // The splitter is not kept in a field and is found by the object name from the constructor;
    // renaming it there would silently stop the resizing.
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("Splitter1")))
        splitter->setSizes({layout.FolderListWidth, layout.FileListWidth,
                            preview ? std::max(0, width() - layout.FileListWidth - layout.FolderListWidth) : 0});
    FindBtn->setFixedSize(SearchEdit->sizeHint().height(), SearchEdit->sizeHint().height());
}

// FLastFocus is set by hand because FocusIn comes only when the focus really moves in an active
// window, while AcceptCheck and the menu handlers need the value at once.
void TFileBrowser::FocusControl(QWidget *control)
{
    FLastFocus = control;
    control->setFocus();
}

// Turns a list entry into an absolute path: in "/home/me" the entry "[pics]" gives
// "/home/me/pics".
QString TFileBrowser::FullName(const QString &item) const
{
    return joinPath(FFolder, isFolderItem(item) ? item.mid(1, item.size() - 2) : item);
}

// The one place that sets FFolder. FFolder has to be set before the lists are refilled, since both
// read it. FMask is kept, so a mask stays in force from folder to folder. The folder itself is not
// checked here; callers that take typed paths test them first.
void TFileBrowser::ChangeFolder(const QString &folder)
{
    try {
        QString path = ExcludeTrailingBackslash(folder);
        // An empty path stands for the root folder.
        if (path.isEmpty())
            path = QStringLiteral("/");
        // Makes the path absolute and resolves "." and "..", so RefreshFolders can split it into
        // real folder names.
        path = QDir::cleanPath(QDir(path).absolutePath());
        FFolder = path;
        DriveBox->clear();
        const QString drive = DriveOfPath(FFolder);
        for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
            if (!storage.isValid() || !storage.isReady())
                continue;
            DriveBox->addItem(storage.rootPath(), storage.rootPath());
            if (storage.rootPath() == drive)
                DriveBox->setCurrentIndex(DriveBox->count() - 1);
        }
        // Resets the name field before the lists are read, because the preview of the first file
        // may then write its own name there. A caller that wants to keep a typed name has to put
        // it back afterwards, as AcceptCheck does.
        FileNameEdit->setText(TheStartName.isEmpty() ? QStringLiteral("*.*") : TheStartName);
        RefreshFolders();
        RefreshFiles();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing directory"), &e);
    }
}

// Lists the way from the root to the open folder, then its subfolders, indented by two spaces a
// level. For "/home/me" the rows are "/", "home" with 2 spaces, "me" with 4 and the subfolders
// with 6.
void TFileBrowser::RefreshFolders()
{
    DirBox->clear();
    QStringList parts = FFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto *rootItem = new QListWidgetItem(QStringLiteral("/"), DirBox);
    rootItem->setData(PathRole, path);
    int depth = 1;
    for (const QString &part : parts) {
        path = joinPath(path, part);
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + part, DirBox);
        item->setData(PathRole, path);
        ++depth;
    }
    // At this point the last row is the open folder; the subfolders are added below it afterwards.
    DirBox->setCurrentRow(DirBox->count() - 1);
    QStringList subfolders;
    const int attr = faDirectory | (HiddenBox->isChecked() ? faHidden | faSysFile : 0);
    TSearchRec rec;
    if (FindFirst(joinPath(FFolder, QStringLiteral("*")), attr, rec)) {
        do {
            // Links to folders are left out, so the tree shows real subfolders.
            if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink))
                subfolders << rec.Name;
        } while (FindNext(rec));
        // A search is closed only after FindFirst succeeded; RefreshFiles keeps the same order.
        CloseFileSearch(rec);
    }
    for (const QString &name : subfolders) {
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, DirBox);
        item->setData(PathRole, joinPath(FFolder, name));
    }
}

// Runs one search for each pattern of FMask and merges the results: folders first, then files,
// both sorted without regard to letter case. An empty mask counts as "*.*". The first row becomes
// current, so callers that want another row select it afterwards.
void TFileBrowser::RefreshFiles()
{
    const bool hidden = HiddenBox->isChecked();
    // Folders appear in this list only together with hidden files; otherwise the folder list alone
    // shows them.
    const int attr = faReadOnly | faArchive | (hidden ? faHidden | faSysFile | faDirectory : 0);
    QStringList folders;
    QStringList files;
    for (const QString &pattern : maskPatterns(FMask.isEmpty() ? QStringLiteral("*.*") : FMask)) {
        TSearchRec rec;
        if (!FindFirst(joinPath(FFolder, pattern), attr, rec))
            continue;
        do {
            if (rec.Attr & faDirectory)
                folders << QLatin1Char('[') + rec.Name + QLatin1Char(']');
            else
                files << rec.Name;
        } while (FindNext(rec));
        CloseFileSearch(rec);
    }
    auto tidy = [](QStringList &list) {
        // "*.htm?" is searched as two patterns, and a name found by both must appear once.
        list.removeDuplicates();
        std::sort(list.begin(), list.end(),
                  [](const QString &a, const QString &b) { return UpperCase(a) < UpperCase(b); });
    };
    tidy(folders);
    tidy(files);
    // Without the block, clearing and filling would fire a preview for passing states;
    // SelectRow(0) previews once when the list is complete.
    const QSignalBlocker block(FileBox);
    FileBox->clear();
    FileBox->addItems(folders + files);
    SelectRow(0);
}

// Makes one row both current and the only selected one, then previews it. A row out of range moves
// to the nearest end: -1 becomes 0, and 12 in a list of 10 becomes 9.
void TFileBrowser::SelectRow(int row)
{
    // An empty list has to leave here, because clamp would get an upper bound of -1 below its
    // lower bound of 0, which is undefined.
    if (FileBox->count() == 0) {
        CurrentFile.clear();
        ClearPreview();
        StatusBar->setText(QStringLiteral("-"));
        return;
    }
    row = std::clamp(row, 0, FileBox->count() - 1);
    {
        const QSignalBlocker block(FileBox);
        FileBox->clearSelection();
        FileBox->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // The blocked signal would have started the preview, so it is called directly, also when the
    // row number did not change but the file behind it did.
    PreviewCurrentFile();
}

// The entries in display order, with folders still in their brackets.
QStringList TFileBrowser::FileNames() const
{
    QStringList names;
    for (int i = 0; i < FileBox->count(); ++i)
        names << FileBox->item(i)->text();
    return names;
}

// The name must match the entry's full text, so a folder has to be given with its brackets. When
// nothing matches, the selection stays as it was.
bool TFileBrowser::SelectFile(const QString &name)
{
    const QList<QListWidgetItem *> found = FileBox->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    SelectRow(FileBox->row(found.first()));
    return true;
}

// Absolute paths in list order. Selected folders are skipped, so the result can be empty although
// rows are selected.
QStringList TFileBrowser::SelectedFiles() const
{
    QStringList files;
    for (int i = 0; i < FileBox->count(); ++i)
        if (FileBox->item(i)->isSelected() && !isFolderItem(FileBox->item(i)->text()))
            files << FullName(FileBox->item(i)->text());
    return files;
}

void TFileBrowser::ClearPreview()
{
    Image1->clear();
    Image1->hide();
    FBrowseEdit->clear();
    FBrowseEdit->hide();
    MediaPanel->hide();
    VideoView->hide();
    ClosePlayer();
}

// Sets CurrentFile and shows the file by its kind. It is reached from a row change, from SelectRow
// and from switching the preview on. For a folder or a file that is gone the status line gets "-"
// and nothing is opened.
void TFileBrowser::PreviewCurrentFile()
{
    const QListWidgetItem *item = FileBox->currentItem();
    CurrentFile = item ? FullName(item->text()) : QString();
    try {
        if (CurrentFile.isEmpty() || !isRegularFile(CurrentFile)) {
            StatusBar->setText(QStringLiteral("-"));
            return;
        }
        Image1->hide();
        FBrowseEdit->hide();
        MediaPanel->hide();
        VideoView->hide();
        // Undoes the state that an unusable collection left behind; the collection case below may
        // turn OK off again.
        OK->setEnabled(true);
        if (FileMustExist)
            FileNameEdit->setText(namePart(CurrentFile));
        const TQVFileType kind = FileTypeOfName(CurrentFile);
        if (PreviewBox->isChecked()) {
            // Stretching has a meaning for pictures alone.
            StretchChk->setEnabled(kind == ftImage);
            // Between two files of the same kind the old picture stays until the new one replaces
            // it; a change of kind clears it and stops the player.
            if (kind != OldFileType) {
                setWindowTitle(QStringLiteral("Opening file..."));
                Image1->clear();
                ClosePlayer();
            }
            if (!PlaysInBrowser(kind))
                ClosePlayer();
            OldFileType = kind;
            switch (kind) {
            case ftKNO: {
                FBrowseEdit->clear();
                FBrowseEdit->show();
                bool unusable = false;
                // The collection part fills the text pane itself and reports through the last
                // argument whether the collection may be chosen.
                Services().Collection().PreviewCollectionData(CurrentFile, FBrowseEdit, unusable);
                OK->setEnabled(!unusable);
                break;
            }
            case ftImage:
                ShowPicture();
                break;
            case ftSound:
            case ftVideo:
                OpenPlayer(CurrentFile);
                break;
            case ftText:
            case ftXML:
                LoadTextPreview(AutoPreviewLimit);
                break;
            default:
                break;
            }
        } else {
            ClosePlayer(); // nothing plays behind a hidden preview
        }
        if (kind != ftKNO) // a collection's line stays as it was
            StatusBar->setText(FileDetails());
        // Replaces "Opening file..." once the preview is done.
        setWindowTitle(CurrentFile);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error viewing file:") + CRLF + CurrentFile);
    }
}

// Also runs when Stretch is switched, whatever file is current, so it first checks that a picture
// is being previewed.
void TFileBrowser::ShowPicture()
{
    if (CurrentFile.isEmpty() || FileTypeOfName(CurrentFile) != ftImage || !PreviewBox->isChecked())
        return;
    Image1->show();
    // With scaled contents the label would pull the picture to its own size and spoil the
    // proportions kept below.
    Image1->setScaledContents(false);
    // The element components show pictures when they are installed; until
    // then (and for what they cannot read) the picture is read here.
    if (Services().Media().LoadImageFile(Image1, CurrentFile))
        return;
    const QPixmap picture(CurrentFile);
    if (picture.isNull()) {
        ErrorMsg(QStringLiteral("Could not load file:") + CRLF + CurrentFile);
        return;
    }
    const QSize area = ScrollBox1->viewport()->size();
    // Fits the picture into the visible area with its proportions: 800 x 600 in an area of 400 x
    // 400 becomes 400 x 300. Small pictures grow too: 100 x 50 becomes 400 x 200. The area can
    // still be empty before the layout is done; then the original size is used.
    if (StretchChk->isChecked() && area.width() > 0 && area.height() > 0)
        Image1->setPixmap(picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        Image1->setPixmap(picture);
}

// Loads the text if the file is no larger than Limit, a file of exactly that size included; else a
// notice with both sizes stands in its place. Selecting a file uses AutoPreviewLimit, and F5 calls
// again with FullPreviewLimit.
void TFileBrowser::LoadTextPreview(int64_t Limit)
{
    try {
        if (CurrentFile.isEmpty())
            return;
        FBrowseEdit->clear();
        FBrowseEdit->show();
        FBrowseEdit->raise();
        FBrowseEdit->setFont(MainFormFont());
        const int64_t size = GetFileSize(CurrentFile);
        if (size <= Limit) {
            const QString ext = UpperCase(ExtractExtNoDot(CurrentFile));
            FBrowseEdit->setPlainText(ext == QLatin1String("RTF") ? ReadRTFFileAsText(CurrentFile)
                                                                  : ReadLearnersText(CurrentFile));
            // Keeps the beginning of the text in view.
            FBrowseEdit->moveCursor(QTextCursor::Start);
        } else {
            FBrowseEdit->setPlainText(QStringLiteral("Warning! File too large to preview!") + CRLF +
                                      QStringLiteral("File: ") + CurrentFile + CRLF + QStringLiteral("Size: ") +
                                      FormatByteSize(double(size)) + CRLF + QStringLiteral("Preview size limit: ") +
                                      FormatByteSize(double(Limit)) + CRLF + QStringLiteral("Press F5 to preview") +
                                      CRLF + QStringLiteral("Press F3 to open"));
        }
    } catch (const std::exception &) {
    }
}

// Builds the status line: name, time and size, plus width and height for pictures and videos.
// Gives "-" when there is no regular file. The time value 0 stands for a time that could not be
// told.
QString TFileBrowser::FileDetails() const
{
    if (CurrentFile.isEmpty() || !isRegularFile(CurrentFile))
        return QStringLiteral("-");
    const TDateTime time = FileDateTime(CurrentFile);
    QString details = QLatin1Char(' ') + namePart(CurrentFile) + QStringLiteral(", ") +
                      (time == 0 ? QStringLiteral("Unknown") : FormatDateTime(QStringLiteral("c"), time)) +
                      QStringLiteral(", ") + FileSizeDescription(CurrentFile);
    const TQVFileType kind = FileTypeOfName(CurrentFile);
    if (kind == ftImage) {
        // The reader takes the size from the file without decoding the picture, which keeps moving
        // through a folder of large pictures quick.
        const QSize size = QImageReader(CurrentFile).size();
        details += QStringLiteral(", %1x%2").arg(size.width()).arg(size.height());
    } else if (kind == ftVideo) {
        // The player's display size; 0x0 until the video's first frame.
        const QSize size = VideoView->videoSink() ? VideoView->videoSink()->videoSize() : QSize();
        // An unset QSize is -1 x -1; the lower bound turns that into 0x0.
        details += QStringLiteral(", %1x%2").arg(std::max(0, size.width())).arg(std::max(0, size.height()));
    }
    return details;
}

// Acts only in the mode for importing many files and from two files on; a single file keeps the
// title and details that its preview wrote.
void TFileBrowser::UpdateSelectionStatus()
{
    if (!CanImportManyFiles)
        return;
    const QStringList files = SelectedFiles();
    if (files.size() < 2)
        return;
    double total = 0;
    for (const QString &f : files)
        total += double(GetFileSize(f));
    setWindowTitle(QStringLiteral("Import %1 selected files").arg(files.size()));
    StatusBar->setText(QStringLiteral(" Selected: %1 files, ").arg(files.size()) + FormatByteSize(total));
}

// Takes the search text as a folder when it starts with "/" and can be reached, else as part of a
// name: "rep" becomes the mask "*rep*" and lists "report.txt". The mask stays in FMask until
// another mask or filter is chosen.
void TFileBrowser::FindClick()
{
    const QString text = SearchEdit->text();
    if (text.isEmpty())
        return;
    if (text.startsWith(QLatin1Char('/')) && PathAvailable(text)) {
        ChangeFolder(text);
        return;
    }
    FileNameEdit->setText(QLatin1Char('*') + text + QLatin1Char('*'));
    FMask = FileNameEdit->text();
    RefreshFiles();
    FocusControl(FileBox);
}

void TFileBrowser::ViewClick()
{
    if (!CurrentFile.isEmpty())
        ShellOpenFile(CurrentFile);
}

void TFileBrowser::EditClick()
{
    if (!CurrentFile.isEmpty())
        ShellEditFile(CurrentFile);
}

// Deletes one file and tells whether it is gone; a refusal by the user also gives false.
// Collections are handed to the main window, whose answer is returned. Ask is false when the
// caller has already asked about the whole selection; the question about read-only files can still
// come.
bool TFileBrowser::DeleteOneFile(const QString &file, bool Ask)
{
    try {
        const QString upperName = UpperCase(namePart(file));
        if (upperName.contains(QLatin1String(".KNO")))
            return Services().MainWindow().DeleteCollection(file);
        if (upperName.contains(QLatin1String(".HTM")) && HTMLFilesFolderExists(file))
            DeleteDirectoryTree(HTMLFilesFolder(file), true);
        if (!ConfirmReadOnlyDelete(file))
            return false;
        if (Ask && AskYesNo(QStringLiteral("Delete file:") + CRLF + file) != mrYes)
            return false;
        if (!DeleteFileSafe(file)) {
            ErrorMsg(QStringLiteral("Cannot delete browsed file:") + CRLF + file);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting file: ") + file, &e);
        return false;
    }
}

void TFileBrowser::DeleteSelectedFiles()
{
    const QStringList files = SelectedFiles();
    // Remembered before the deletion, so that the entry moving up into the gap is selected
    // afterwards.
    const int row = FileBox->currentRow();
    if (files.isEmpty()) {
        InfoMsg(QStringLiteral("No file selected"));
        return;
    }
    try {
        if (files.size() == 1) {
            DeleteOneFile(files.first(), true);
        } else if (AskYesNoDefaultNo(QStringLiteral("Delete %1 selected files?").arg(files.size())) == mrYes) {
            // After a failure or refusal the user decides whether to go on. The loop counts down,
            // so i > 0 means that files remain; after the last one there is nothing to ask.
            for (int i = files.size() - 1; i >= 0; --i)
                if (!DeleteOneFile(files[i], false) && i > 0 &&
                    AskYesNo(QStringLiteral("Continue deleting?")) != mrYes)
                    break;
        }
        // Refreshes even after a partial deletion, since some files may be gone.
        RefreshFiles();
        SelectRow(std::min(row, FileBox->count() - 1));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting ") + files.first(), &e);
    }
}

void TFileBrowser::DeleteFolder(const QString &folder)
{
    TCollectionContext &collection = Services().Collection();
    // The open collection's files are in use, so a folder that overlaps with its folder is refused
    // before anything is touched.
    if (collection.Opened() && FoldersOverlap(folder, collection.DatabasePath())) {
        InfoMsg(QStringLiteral("Cannot delete directories of the current collection") + CRLF +
                QStringLiteral("   Collection=") + collection.DatabasePath() + QStringLiteral(".Kno") + CRLF +
                QStringLiteral("   ") + QStringLiteral("Directory=") + folder);
        return;
    }
    const int row = DirBox->currentRow();
    // When the folder holds the one being browsed, the dialog first moves to its parent, so
    // FFolder does not point into a deleted tree. If that parent is the root, the deletion is
    // dropped instead.
    if (FolderContains(folder, FFolder, true) && !IsRootPath(SplitDirectoryPath(folder)))
        ChangeFolder(SplitDirectoryPath(folder));
    else if (FolderContains(folder, FFolder, true))
        return;
    DeleteDirectoryTree(folder, true);
    RefreshFolders();
    // The list may have become shorter or been rebuilt for the parent, so the old row is used only
    // if it still exists.
    if (row >= 0 && row < DirBox->count())
        DirBox->setCurrentRow(row);
}

// A collection is more than its ".kno" file, so its renaming goes to the main window, and the open
// collection is refused with a hint. Other files are renamed directly within FFolder.
void TFileBrowser::RenameSelectedFile()
{
    if (CurrentFile.isEmpty() || !isRegularFile(CurrentFile))
        return;
    const int row = FileBox->currentRow();
    TCollectionContext &collection = Services().Collection();
    if (UpperCase(ExtractExtNoDot(CurrentFile)) == QLatin1String("KNO")) {
        const bool current =
            collection.Opened() && SameFolder(RemoveExt(CurrentFile), collection.DatabasePath());
        if (current) {
            InfoMsg(QStringLiteral("To rename currently used collection use File : Tools : Rename collection"));
        } else if (AskYesNoCancel(QStringLiteral("Do you want to rename the collection:") + CRLF +
                                  QStringLiteral("Collection: ") + CurrentFile) == mrYes) {
            Services().MainWindow().RenameCollectionFile(CurrentFile);
        }
    } else {
        QString name = namePart(CurrentFile);
        if (!InputTextDefault(QStringLiteral("Change filename"), QStringLiteral("New name:"), name))
            return;
        const QString target = joinPath(FFolder, name);
        // A "/" in the name would move the file to another folder, so it is refused before rename
        // is tried. QFile::rename does not overwrite: an existing target makes it fail and the
        // message appears.
        if (name.contains(QLatin1Char('/')) || !QFile::rename(CurrentFile, target))
            ErrorMsg(QStringLiteral("Cannot rename to: ") + target);
    }
    RefreshFolders();
    RefreshFiles();
    // Selects by position, which may be another file, since the new name can sort elsewhere.
    SelectRow(row);
}

// Decides what Enter or OK means. True closes the dialog with TheResult or FilesList ready; false
// keeps it open, often after a step such as changing folder or mask. The tests run from the last
// focused control over folders and masks to existing files, guessed extensions and at last a new
// file, and the first that fits wins.
bool TFileBrowser::AcceptCheck()
{
    try {
        // Enter in the search field reaches the default button OK, but there it means search; in
        // the folder list it means open. A click on OK moves FLastFocus to the button, so both
        // cases are passed by.
        if (FLastFocus == SearchEdit) {
            FindClick();
            return false;
        }
        if (FLastFocus == DirBox) {
            if (QListWidgetItem *item = DirBox->currentItem())
                ChangeFolder(item->data(PathRole).toString());
            return false;
        }
        QString name = MapUNCToDrive(FileNameEdit->text().trimmed());
        if (name == QLatin1String("..")) {
            if (!IsRootPath(FFolder))
                ChangeFolder(SplitDirectoryPath(FFolder));
            return false;
        }
        // A typed folder part is split off and opened first. With "sub/notes.txt" in "/home/me"
        // the folder is "/home/me/sub" and the name left over is "notes.txt".
        QString folder = FolderOfFile(name);
        if (!folder.isEmpty()) {
            if (!folder.startsWith(QLatin1Char('/')))
                folder = joinPath(FFolder, folder);
            if (!PathAvailable(folder)) {
                if (AskYesNo(QStringLiteral("Cannot find folder:") + CRLF + folder + CRLF + CRLF +
                             QStringLiteral("Create?")) != mrYes ||
                    !ForceFolderPath(folder))
                    return false;
            }
            ChangeFolder(folder);
            name = namePart(name);
            // ChangeFolder has just reset the field, so the rest of the typed name is put back.
            FileNameEdit->setText(name);
        }
        // A mask filters the list and never counts as a result.
        if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
            FMask = name;
            RefreshFiles();
            return false;
        }
        if (name.isEmpty())
            return false;
        QString full = joinPath(FFolder, name);
        // Set ahead of the tests, so that those accepting the name as typed can simply return
        // true; the others replace it.
        TheResult = full;
        // Must come before the folder test: a collection "history.kno" has a folder "history"
        // beside it, and typing "history" has to choose the collection instead of opening the
        // folder.
        if (FileType == ftKNO && isRegularFile(full + QStringLiteral(".kno"))) {
            TheResult = full + QStringLiteral(".kno");
            return true;
        }
        if (QFileInfo(full).isDir()) {
            ChangeFolder(full);
            return false;
        }
        // In this mode the selected rows are the result, handed over in FilesList.
        if (CanImportManyFiles) {
            FilesList = SelectedFiles();
            return true;
        }
        if (isRegularFile(full))
            return true;
        // A name typed in another letter case names the file that is there
        // (it must not be taken for a name without its extension).
        if (isRegularFile(ResolvePathCase(full)))
            return true;
        if (!TheDefaultExt.isEmpty() && isRegularFile(full + QLatin1Char('.') + TheDefaultExt)) {
            TheResult = full + QLatin1Char('.') + TheDefaultExt;
            return true;
        }
        // Last guess for a name without extension: "report" finds "report.txt" and takes over its
        // extension.
        const QString match = FindFirstMatchName(full + QStringLiteral(".*"));
        if (!match.isEmpty()) {
            TheResult = full + QLatin1Char('.') + ExtractExtNoDot(match);
            return true;
        }
        // A folder typed as the list shows it, "[pics]", opens "pics". If there is no such folder,
        // the name without brackets goes on to the tests below.
        if (name.contains(QLatin1Char('['))) {
            name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            full = joinPath(FFolder, name);
            if (QFileInfo(full).isDir()) {
                ChangeFolder(full);
                FileNameEdit->clear();
                return false;
            }
            TheResult = full;
        }
        // From here on the name stands for a file that does not exist yet, so a caller that needs
        // an existing one stops here.
        if (FileMustExist) {
            FocusControl(FileNameEdit);
            return false;
        }
        // "notes" with the default extension "txt" becomes "notes.txt"; a typed extension is kept.
        if (ExtractExtNoDot(name).isEmpty() && !TheDefaultExt.isEmpty())
            full += QLatin1Char('.') + TheDefaultExt;
        if (CanCreateFile(full)) {
            TheResult = full;
            return true;
        }
        FocusControl(FileNameEdit);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing filename"), &e);
        return false;
    }
}

// Buttons, double click and Enter in the file list all accept through here. The placement is saved
// while the window is still open.
void TFileBrowser::OKClick()
{
    if (AcceptCheck()) {
        SaveWindowPlacement(this, PlacementName);
        accept();
    }
}

// Tracks the focus, shows hints while a mouse button is held and handles keys of single controls.
// The branches form one chain, so their order counts. Returning true keeps an event from its
// control; the rest goes on to the base class.
bool TFileBrowser::eventFilter(QObject *watched, QEvent *event)
{
    const bool coloured = focusColoured().contains(static_cast<QWidget *>(watched));
    if (event->type() == QEvent::FocusIn && coloured) {
        FLastFocus = static_cast<QWidget *>(watched);
        SetFocusColour(FLastFocus, true);
    } else if (event->type() == QEvent::FocusIn && (watched == OK || watched == Cancel)) {
        // A click on OK accepts the name field whatever had the focus before.
        FLastFocus = static_cast<QWidget *>(watched);
    } else if (event->type() == QEvent::FocusOut && coloured) {
        SetFocusColour(static_cast<QWidget *>(watched), false);
    } else if (event->type() == QEvent::MouseButtonPress && watched != FileBox->viewport() &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ShowStatusHint(StatusHint(watched));
    } else if (event->type() == QEvent::MouseButtonRelease && !StatusHint(watched).isEmpty()) {
        RestoreStatusLine();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == FileBox) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                FLastFocus = FileBox;
                OKClick();
                // Consumes the key, so the dialog's default button does not run OKClick a second
                // time when the dialog stays open.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                DeleteSelectedFiles();
                return true;
            }
        } else if (watched == DirBox && key->key() == Qt::Key_Delete) {
            if (QListWidgetItem *item = DirBox->currentItem())
                DeleteFolder(item->data(PathRole).toString());
            return true;
        } else if (watched == SearchEdit && key->key() == Qt::Key_Down) {
            // Down in the search field leads into the results, beginning with the first.
            SelectRow(0);
            FocusControl(FileBox);
            return true;
        } else if (watched == FBrowseEdit && key->key() == Qt::Key_Escape) {
            // Escape closes the dialog from the text preview too.
            reject();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == FileBox->viewport()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The menu's view, edit and rename handlers act only when FLastFocus is the file list,
            // so it gets the focus before the menu opens.
            FocusControl(FileBox);
            if (QAction *edit = findChild<QAction *>(QStringLiteral("Edit1")))
                edit->setEnabled(true);
            BrowserMenu->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton)
            ShowStatusHint(StatusHint(watched));
    }
    return QDialog::eventFilter(watched, event);
}

bool PlaysInBrowser(TQVFileType kind) { return kind == ftSound || kind == ftVideo; }

// Stopped allows Play and playing allows Stop; a paused player allows neither.
TPlayerButtons PlayerButtonStates(QMediaPlayer::PlaybackState state)
{
    TPlayerButtons buttons;
    buttons.Play = state == QMediaPlayer::StoppedState;
    buttons.Stop = state == QMediaPlayer::PlayingState;
    return buttons;
}

// Makes the player and its audio output once and keeps them for the life of the dialog; later
// calls return at once. A browser that never meets a sound or video creates none.
void TFileBrowser::CreatePlayer()
{
    if (MediaPlayer1)
        return;
    MediaPlayer1 = new QMediaPlayer(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    FAudioOutput = new QAudioOutput(this);
    MediaPlayer1->setAudioOutput(FAudioOutput);
    MediaPlayer1->setVideoOutput(VideoView);
    connect(MediaPlayer1, &QMediaPlayer::durationChanged, this,
            [this](qint64 length) { ProgressBar->setMaximum(int(std::clamp<qint64>(length, 0, INT_MAX))); });
    connect(MediaPlayer1, &QMediaPlayer::playbackStateChanged, this, [this] { UpdatePlayerButtons(); });
    connect(MediaPlayer1, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        PlayerFailed(text.isEmpty() ? MediaPlayer1->errorString() : text);
    });
    // A video shows its size in the status line once its first frame came.
    connect(VideoView->videoSink(), &QVideoSink::videoSizeChanged, this, [this] {
        if (FileTypeOfName(CurrentFile) == ftVideo && FileBox->count() > 0)
            StatusBar->setText(FileDetails());
    });
}

// Loads the file and starts it at once. ClosePlayer comes first, so the previous file is stopped
// and the bar and buttons are reset before the new source is set.
void TFileBrowser::OpenPlayer(const QString &file)
{
    ClosePlayer();
    CreatePlayer();
    MediaPanel->show();
    VideoView->setVisible(FileTypeOfName(file) == ftVideo);
    ProgressBar->setValue(0);
    MediaPlayer1->setSource(QUrl::fromLocalFile(file));
    // The length is known here when the file loaded at once, else it comes
    // with durationChanged.
    ProgressBar->setMaximum(int(std::clamp<qint64>(MediaPlayer1->duration(), 0, INT_MAX)));
    if (MediaPlayer1->error() != QMediaPlayer::NoError)
        return; // reported through errorOccurred
    PlayClick();
}

// Stops playback and lets go of the file, but keeps the player for the next one. It may be called
// at any time, also before a player exists.
void TFileBrowser::ClosePlayer()
{
    try {
        MediaTimer->stop();
        if (MediaPlayer1) {
            // Stopping and emptying the source would otherwise run the state and error handlers in
            // the middle of closing. As they stay silent, the buttons are switched off by hand
            // below.
            const QSignalBlocker block(MediaPlayer1);
            MediaPlayer1->stop();
            MediaPlayer1->setSource(QUrl());
        }
        ProgressBar->setValue(0);
        PlayBtn->setEnabled(false);
        StopBtn->setEnabled(false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing player"), &e);
    }
}

// Does nothing without a loaded file. The timer runs from here until the end, a stop or an error.
void TFileBrowser::PlayClick()
{
    if (!MediaPlayer1 || MediaPlayer1->source().isEmpty())
        return;
    MediaPlayer1->play();
    MediaTimer->start();
    UpdatePlayerButtons();
}

// Unlike ClosePlayer this keeps the source, so Play can start the same file again from the
// beginning.
void TFileBrowser::StopClick()
{
    if (!MediaPlayer1)
        return;
    MediaPlayer1->stop();
    MediaTimer->stop();
    ProgressBar->setValue(0);
    UpdatePlayerButtons();
    DirBox->viewport()->update();
}

void TFileBrowser::UpdatePlayerButtons()
{
    // Without a file neither button does anything.
    TPlayerButtons buttons;
    if (MediaPlayer1 && !MediaPlayer1->source().isEmpty())
        buttons = PlayerButtonStates(MediaPlayer1->playbackState());
    PlayBtn->setEnabled(buttons.Play);
    StopBtn->setEnabled(buttons.Stop);
}

void TFileBrowser::MediaTimerTimer()
{
    try {
        if (!MediaPlayer1)
            return;
        // The maximum is never negative, so the bounds are valid; while the length is still 0 the
        // position stays at 0.
        ProgressBar->setValue(int(std::clamp<qint64>(MediaPlayer1->position(), 0, ProgressBar->maximum())));
        UpdatePlayerButtons();
        // A file that played to its end stops following.
        if (MediaPlayer1->playbackState() == QMediaPlayer::StoppedState)
            MediaTimer->stop();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating player buttons"), &e);
    }
}

// Stops the timer before the message appears, so it does not go on ticking while the message is
// open. The blocked signals keep stop from calling the handlers again, and the buttons are updated
// directly.
void TFileBrowser::PlayerFailed(const QString &text)
{
    MediaTimer->stop();
    if (MediaPlayer1) {
        const QSignalBlocker block(MediaPlayer1);
        MediaPlayer1->stop();
    }
    UpdatePlayerButtons();
    ErrorMsg(text);
}
