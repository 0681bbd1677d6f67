// The commander dialog and its 52 commands.
#include "mainwindow/dialogs/CommanderDlg.h"

#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/dialogs/InputDialogs.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/menu/ElementTarget.h"
#include "mainwindow/startup/StartupWindows.h"
#include "memory/history/HistoryCompletion.h"
#include "database/seams/PlanningServices.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/ModalPresenter.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The element window takes the focus back after the command.
void restoreFocus(TQVMain &m)
{
    // Sent with the current element's number, and only when there is an element window.
    if (QWidget *window = m.ElementWindow())
        PostWindowMessage(window, WM_QV_RESTOREFOCUS, 0, ElementTarget().TheElement());
}

// OP and OPR hand the operation over as text, which the compiler cannot check, so a misspelt name
// shows up only when the command is run. QV pastes a member call, which the compiler does check.
// The lambdas capture nothing; the main window comes in as their argument.
#define OP(name) [](TQVMain &m) { m.ElementOperation(QStringLiteral(name), false); }
#define OPR(name)                                                                                                      \
    [](TQVMain &m) {                                                                                                   \
        m.ElementOperation(QStringLiteral(name), false);                                                               \
        restoreFocus(m);                                                                                               \
    }
#define QV(call) [](TQVMain &m) { m.call; }

QString commandsFile()
{
    return OwnCopyOf(ProgramPath(QStringLiteral("bin/commands.ini")));
}

// The Commands section has the built-in name as key and the custom name as value: Bullet with the
// value "Add dot" is listed as "Add dot" on the custom side. Changing a built-in name in the table
// therefore loses the custom name stored under the old one.
const QString CommandsSection = QStringLiteral("Commands");
const QString FocusSection = QStringLiteral("Focus");
const QString FocusKey = QStringLiteral("Custom commands");

} // namespace

// A command's number is its place in this table counted from 1 (Alarm: Cancel is 1, Bullet is 4),
// and CustomNames runs in the same order. Rows can be moved without mixing up the stored names, as
// the file goes by name.
const std::vector<TCommanderCommand> &CommanderCommands()
{
    static const std::vector<TCommanderCommand> table = {
        {"Alarm: Cancel", "Cancel the alarm setting to make sure the alarm does not sound",
         [](TQVMain &) { PlanningServices().StopAlarm(true); }},
        {"Alarm: Set", "Determine the time that should elapse before the alarm is sounded",
         [](TQVMain &) { PlanningServices().AskAlarmMinutes(); }},
        {"Ancestors: Show",
         "Show the window with the list of ancestors of the current element (same as Ctrl+Shift+X",
         OP("MIPathClick")},
        {"Bullet", "Insert a bullet into an HTML component (same as Ctrl+Shift+L)", OPR("ToggleBullet")},
        {"Capitalize text", "Convert a text to a lowercase with the first character in uppercase (sentence case)",
         OP("MICaseCapitalizedClick")},
        {"Compress images", "Compress all images to a predetermined maximum size", OP("MICompressImagesClick")},
        {"Concept: Link", "Associate the element with a selected concept", OP("MILinkConceptClick")},
        {"Concept: Make", "Create a new concept based on the current element", OP("MICreateConceptClick")},
        {"Delete after cursor",
         "Delete all text after the current selection or cursor position in HTML component (same as Alt+.)",
         OP("DeleteAfterText")},
        {"Delete before cursor",
         "Delete all text before the current selection or cursor position in HTML component (same as Alt+\\)",
         OP("DeletePriorText")},
        {"Deprecate article", "Deprecate article to avoid flagging imports as duplicates", OP("MIDeprecateClick")},
        {"Done!", "Delete all components, dismiss the element, or delete the childless element (Ctrl+Shift+Enter)",
         OP("DoneClick")},
        {"Dismember", "Separate components into individual elements (e.g. for each element to hold a single picture)",
         OP("MIDismemberClick")},
        {"Duplicate element", "Create a copy of the current element and make it a child of the original",
         OP("MIDuplicateClick")},
        {"E-mail: Answer", "Reply to selected text via e-mail or forward the element", OP("SendEMailElement")},
        {"E-mail: Paste", "Paste e-mail stored in the clipboard (from the desktop's mail program)",
         QV(MIEMailCatClick())},
        {"Fit all pictures", "Adjust the size of selected image components to the size of pictures",
         OP("MIFitAllPicturesClick")},
        {"Fit picture", "Adjust the size of components to match the size of a picture", OP("MIFitPictureSizeClick")},
        {"Fit to component", "Adjust the size of components around a selected component",
         OP("MIFitComponentSizeClick")},
        {"Highlighter font", "Apply highlighter font to the selected text", OPR("ApplyHighlighter")},
        {"Highlight: Clear", "Clear search highlights",
         [](TQVMain &m) {
             m.ElementOperation(QStringLiteral("ClearHighlights"), false);
             ContentsServices().SetFindTexts(QString(), QString());
         }},
        {"Highlight: Show", "Show search highlights", OP("ShowHighlights")},
        {"Horizontal line", "Insert a horizontal line into an HTML component (same as Shift+Alt+H)",
         [](TQVMain &m) {
             m.MIInsertHRClick();
             restoreFocus(m);
         }},
        {"Hyperlink: Element", "Create a link from the selected text to an element in the collection",
         OPR("MILinkTextToElementNoClick")},
        {"Import file", "Import a file from the web or from the disk", OP("ImportAFile")},
        {"Link: Contents", "Create a link between the element and another one in the contents window",
         OP("MILinkBranchClick")},
        {"Outstanding", "Show outstanding items in the browser", QV(BrowseOutstandingElements())},
        {"Parse HTML", "Convert HTML code to formatted text", OPR("MIParseHTMLClick")},
        {"Paste: Article", "Paste the text of an article stored in the clipboard into a new element",
         QV(MIAddArticleClick())},
        {"Plan", "Open the plan of the day (same as Ctrl+P)", QV(MIPlanClick())},
        {"Pronunciation: Add", "Add a new word-transcription pair to the phonetic registry",
         QV(MIAddPronunciationClick())},
        {"Reference: Edit", "Edit references associated with the element", OP("MIEditReferenceClick")},
        {"Reference: Show", "Show references associated with the element", OP("MIShowReferencesClick")},
        {"Remove formatting: Plain text", "Remove HTML formatting from the entire text", OP("MIPlainTextClick")},
        {"Remove formatting: Front",
         "Remove HTML formatting from before the text (all tags before the actual text will be removed)",
         [](TQVMain &m) {
             m.ElementOperation(QStringLiteral("MICleanleadHTMLClick"), false);
             TElementTarget &t = ElementTarget();
             if (t.Exists() && t.CurrentComponent() > 0)
                 t.SetComponentState(t.CurrentComponent(), stDisplay);
         }},
        {"Remove formatting: Selection", "Remove HTML formatting from the selected text", OPR("MIParseHTMLClick")},
        {"Reopen favorite", "Choose from a list of the most often used collections (same as Ctrl+O)",
         QV(ShowFavorites())},
        {"Save file", "Save file associated with the current component", OP("MISaveFileClick")},
        {"Search web", "Search the web for the selected text with a chosen service (same as Ctrl+F3)",
         OP("MIWebSearchClick")},
        {"Sleep Chart", "Open the timeline of sleep and learning (same as F12)", QV(MIDozemarkClick())},
        {"Sort repetitions", "Sort the outstanding queue using current sorting criteria", QV(MISortRepsClick())},
        {"Split: Split the article", "Split the article into portions marked by split-marks",
         OP("MISplitArticleClick")},
        {"Subset: Add", "Add current element to a chosen subset", OP("MIAddToSubsetClick")},
        {"Template: Apply", "Choose a template that should be used with the current element", OP("ApplyTemplate")},
        {"Template: Detach", "Detach the template from the current element to expose the original looks",
         OP("DetachTemplate")},
        {"Template: Impose", "Detach the template from the current element without changing its looks",
         OP("MIImposeTemplateClick")},
        {"Tile components", "Arrange selected components in equally sizes rows and columns",
         OPR("MITileComponentsClick")},
        {"Tasklist: Add task", "Add a new task to the current tasklist", QV(ActAddTaskExecute())},
        {"Undo repetition", "Remove the effects of the last repetition on the displayed element",
         [](TQVMain &) {
             if (const int element = ElementTarget().TheElement(); element > 0)
                 UndoLastRepetition(element);
         }},
        {"Unit: Convert", "Convert selected text from imperial to metric units", OP("PickUnit")},
        {"Unzoom image", "Remove trim/zoom from the current image", OP("MIUnzoomClick")},
        {"Zoom image mode", "Enter the zoom mode for the current image to trim, zoom or crop images",
         OP("MIZoomClick")},
    };
    return table;
}

// Runs the command with exactly this built-in name, letter case included; false means that none
// has it. Custom names are not looked up: Execute turns the chosen number back into the built-in
// name, so two commands with the same custom name still run as themselves.
bool RunCommand(TQVMain &main, const QString &name)
{
    for (const TCommanderCommand &command : CommanderCommands())
        if (name == QLatin1String(command.Name)) {
            command.Run(main);
            return true;
        }
    return false;
}

// Returns command numbers, counted from 1, in the order of names. The prefix must stand at the
// start of the name, in either letter case: "al" gives 1 and 2 (Alarm: Cancel and Alarm: Set) with
// the built-in names, "larm" gives nothing. An empty prefix gives every number.
QList<int> FilterCommands(const QString &prefix, const QStringList &names)
{
    QList<int> numbers;
    const QString upper = prefix.toUpper();
    for (int i = 0; i < names.size(); ++i)
        if (upper.isEmpty() || names[i].toUpper().startsWith(upper))
            numbers << i + 1;
    return numbers;
}

// ---- The dialog ----

TCommanderDlg::TCommanderDlg(TQVMain *main, QWidget *parent) : QDialog(parent), FMain(main)
{
    setObjectName(QStringLiteral("CommanderDlg"));
    setWindowTitle(QStringLiteral("Quorvalen Commander"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *grid = new QGridLayout(this);
    auto *commandLabel = new QLabel(QStringLiteral("&Command"), this);
    auto *customLabel = new QLabel(QStringLiteral("C&ustom name"), this);
    CommandLine = new QLineEdit(this);
    CommandLine->setObjectName(QStringLiteral("CommandLine"));
    OCommandLine = new QLineEdit(this);
    OCommandLine->setObjectName(QStringLiteral("OCommandLine"));
    commandLabel->setBuddy(CommandLine);
    customLabel->setBuddy(OCommandLine);
    CommandBox = new QListWidget(this);
    CommandBox->setObjectName(QStringLiteral("CommandBox"));
    OCommandBox = new QListWidget(this);
    OCommandBox->setObjectName(QStringLiteral("OCommandBox"));
    HintArea = new QLabel(this);
    HintArea->setObjectName(QStringLiteral("HintArea"));
    HintArea->setWordWrap(true);
    HintArea->setAutoFillBackground(true);
    HintArea->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; }"));
    HintArea->setMinimumHeight(40);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Rename = new QPushButton(QStringLiteral("&Rename"), this);
    Rename->setObjectName(QStringLiteral("Rename"));
    Rename->setToolTip(QStringLiteral("Rename the command"));
    Button1 = new QPushButton(QStringLiteral("Default"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Restore the default command set"));

    grid->addWidget(commandLabel, 0, 0);
    grid->addWidget(customLabel, 0, 1);
    grid->addWidget(CommandLine, 1, 0);
    grid->addWidget(OCommandLine, 1, 1);
    grid->addWidget(CommandBox, 2, 0);
    grid->addWidget(OCommandBox, 2, 1);
    grid->addWidget(HintArea, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Rename);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    resize(560, 420);

    for (QWidget *w : {static_cast<QWidget *>(CommandLine), static_cast<QWidget *>(OCommandLine),
                       static_cast<QWidget *>(CommandBox), static_cast<QWidget *>(OCommandBox)})
        w->installEventFilter(this);

    // Typing in a line makes its side the active one and filters both lists by it. FFilling marks
    // a change made by the dialog itself, which must not switch the side.
    connect(CommandLine, &QLineEdit::textChanged, this, [this] {
        if (!FFilling) {
            FCustomSide = false;
            Filter(false);
        }
    });
    connect(OCommandLine, &QLineEdit::textChanged, this, [this] {
        if (!FFilling) {
            FCustomSide = true;
            Filter(true);
        }
    });
    for (QListWidget *list : {CommandBox, OCommandBox})
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            // Row -1 comes when a list has no current row. With FFilling set the change comes from
            // Filter or selectInBoth, and reacting to it would enter selectInBoth again.
            if (FFilling || row < 0)
                return;
            // The number is read from the item, as a row means nothing to the other list. With all
            // commands listed, Bullet (number 4) is at row 3 on the left; renamed "Add dot" it
            // moves to row 0 on the right.
            selectInBoth(list->item(row)->data(Qt::UserRole).toInt());
        });
    connect(OK, &QPushButton::clicked, this, [this] { Execute(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CloseCommander(); });
    connect(Rename, &QPushButton::clicked, this, [this] { RenameClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { DefaultClick(); });

    // FormCreate: the custom names and the side.
    FIni = std::make_unique<TMemIniFile>(commandsFile());
    // A command without an entry gets its built-in name, so CustomNames has one name per table
    // row, in table order. The rest of the dialog relies on this when it indexes with number - 1.
    for (const TCommanderCommand &command : CommanderCommands()) {
        const QString name = QString::fromLatin1(command.Name);
        CustomNames << FIni->ReadString(CommandsSection, name, name);
    }
    CustomFocus = FIni->ReadBool(FocusSection, FocusKey, false);
    FCustomSide = CustomFocus;
}

TCommanderDlg::~TCommanderDlg()
{
    // New names and the last side live in memory until this point; nothing else in the dialog
    // writes the file.
    writeFile();
}

void TCommanderDlg::writeFile()
{
    if (!FIni)
        return;
    // The destructor calls this, and an exception leaving a destructor ends the program, so a
    // failed write must stop here.
    try {
        QDir().mkpath(QFileInfo(FIni->FileName()).absolutePath());
        const auto &commands = CommanderCommands();
        for (size_t i = 0; i < commands.size(); ++i)
            FIni->WriteString(CommandsSection, QString::fromLatin1(commands[i].Name), CustomNames.value(int(i)));
        FIni->WriteBool(FocusSection, FocusKey, CustomFocus);
        FIni->UpdateFile();
    } catch (const std::exception &) {
        // The names are lost; nothing else depends on them.
    }
}

// Changes only the active side and its colour. No filtering is needed, because both lists hold the
// same commands whichever side is active.
void TCommanderDlg::SetCustomSide(bool custom)
{
    FCustomSide = custom;
    colourLists();
}

// Starts each showing on the side kept in CustomFocus and fills the lists afresh, since the same
// dialog object can be shown many times.
void TCommanderDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FMain)
        setFont(FMain->font());
    FCustomSide = CustomFocus;
    // Clearing a line that has text fires textChanged, whose handler would set FCustomSide to
    // false and lose the side just restored.
    FFilling = true;
    CommandLine->clear();
    FFilling = false;
    Filter(FCustomSide);
    (FCustomSide ? OCommandLine : CommandLine)->setFocus();
    colourLists();
}

void TCommanderDlg::closeEvent(QCloseEvent *event)
{
    // Covers the closings that do not go through Execute or CloseCommander, such as the title
    // bar's button. The next showing starts with this side, and writeFile stores it.
    CustomFocus = FCustomSide;
    QDialog::closeEvent(event);
}

// Rebuilds both lists from the text of one line; the other line's text plays no part. Both take
// the same commands, one under the built-in and one under the custom names, and the top row of the
// filtering side is selected.
void TCommanderDlg::Filter(bool custom)
{
    QStringList names;
    for (const TCommanderCommand &command : CommanderCommands())
        names << QString::fromLatin1(command.Name);
    const QList<int> numbers =
        FilterCommands(custom ? OCommandLine->text() : CommandLine->text(), custom ? CustomNames : names);
    FFilling = true;
    CommandBox->clear();
    OCommandBox->clear();
    for (int number : numbers) {
        auto *left = new QListWidgetItem(names[number - 1]);
        // The number stays with the item through the sorting below and is the only link from an
        // item to its command.
        left->setData(Qt::UserRole, number);
        CommandBox->addItem(left);
        auto *right = new QListWidgetItem(CustomNames.value(number - 1));
        right->setData(Qt::UserRole, number);
        OCommandBox->addItem(right);
    }
    // Each list is sorted by its own names, so the same row in the two lists can be two different
    // commands.
    CommandBox->sortItems();
    OCommandBox->sortItems();
    FFilling = false;
    if (numbers.isEmpty()) {
        HintArea->clear();
        return;
    }
    QListWidget *own = custom ? OCommandBox : CommandBox;
    selectInBoth(own->item(0)->data(Qt::UserRole).toInt());
    colourLists();
}

QList<int> TCommanderDlg::Listed(bool custom) const
{
    QList<int> numbers;
    const QListWidget *list = custom ? OCommandBox : CommandBox;
    for (int row = 0; row < list->count(); ++row)
        numbers << list->item(row)->data(Qt::UserRole).toInt();
    return numbers;
}

// Gives -1 for a command that the filter has left out; passed to setCurrentRow, it leaves the list
// without a current row.
int TCommanderDlg::rowOf(QListWidget *list, int command) const
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == command)
            return row;
    return -1;
}

// Falls back to the top row when no row is current. 0 can stand for an empty list because command
// numbers start at 1.
int TCommanderDlg::selectedCommand(bool custom) const
{
    const QListWidget *list = custom ? OCommandBox : CommandBox;
    if (list->count() == 0)
        return 0;
    const int row = list->currentRow() >= 0 ? list->currentRow() : 0;
    return list->item(row)->data(Qt::UserRole).toInt();
}

void TCommanderDlg::selectInBoth(int command)
{
    // Setting one list's row would otherwise start its row handler, which calls this method again.
    FFilling = true;
    CommandBox->setCurrentRow(rowOf(CommandBox, command));
    OCommandBox->setCurrentRow(rowOf(OCommandBox, command));
    FFilling = false;
    const auto &commands = CommanderCommands();
    // Number 1 is entry 0; a number outside the table leaves the old hint standing.
    if (command >= 1 && command <= int(commands.size()))
        HintArea->setText(QString::fromLatin1(commands[command - 1].Hint));
}

void TCommanderDlg::colourLists()
{
    const QString white = QStringLiteral("QListWidget { background: white; }");
    const QString gray = QStringLiteral("QListWidget { background: #C0C0C0; }");
    CommandBox->setStyleSheet(FCustomSide ? gray : white);
    OCommandBox->setStyleSheet(FCustomSide ? white : gray);
}

void TCommanderDlg::Execute()
{
    // The OK button and the Enter keys come here. With no command listed the dialog stays open, so
    // the user can change the text.
    if (!isVisible() || CommandBox->count() == 0)
        return;
    // The command is read first and run last, when the dialog is off the screen; a window opened
    // by the command would otherwise meet this stay-on-top dialog.
    const int command = selectedCommand(FCustomSide);
    CustomFocus = FCustomSide;
    close();
    hide();
    if (FMain && command >= 1)
        RunCommand(*FMain, QString::fromLatin1(CommanderCommands()[command - 1].Name));
}

void TCommanderDlg::CloseCommander()
{
    CustomFocus = FCustomSide;
    close();
    // No command was run, so the focus is asked back here; after Execute that is up to the
    // command.
    if (FMain)
        restoreFocus(*FMain);
}

void TCommanderDlg::RenameClick()
{
    if (!isVisible() || CommandBox->count() == 0)
        return;
    // Both lists have the same command selected, so the left one serves for either side.
    const int command = selectedCommand(false);
    QString name = CustomNames.value(command - 1);
    if (!InputTextDefault(QStringLiteral("Command name"), QStringLiteral("New name:"), name))
        return;
    CustomNames[command - 1] = name;
    FCustomSide = true;
    // The custom line's text still filters: with "bul" in it, Bullet renamed to "Add dot" drops
    // out of both lists.
    Filter(true);
}

// Any answer but Yes leaves the names alone. The built-in names go back in table order, which
// keeps number - 1 valid as an index; the file changes only when the dialog is destroyed.
void TCommanderDlg::DefaultClick()
{
    if (AskYesNoCancel(QStringLiteral("Your customized command names are to be deleted!\r\nRestore the default command set?"))
        != mrYes)
        return;
    CustomNames.clear();
    for (const TCommanderCommand &command : CommanderCommands())
        CustomNames << QString::fromLatin1(command.Name);
    FCustomSide = false;
    Filter(false);
}

// Handles focus and keys for the two lines and the two lists. True ends the event here; false lets
// the widget have it as well, which focus events need.
bool TCommanderDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        SetCustomSide(watched == OCommandLine || watched == OCommandBox);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool custom = watched == OCommandLine || watched == OCommandBox;
    QLineEdit *edit = custom ? OCommandLine : CommandLine;
    QListWidget *list = custom ? OCommandBox : CommandBox;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Were the key passed on, it could reach the dialog and press the default OK button as
        // well.
        Execute();
        return true;
    case Qt::Key_Escape:
        CloseCommander();
        return true;
    case Qt::Key_Down:
        // The first Down only moves the focus from the line to its list; the selected row stays,
        // and the next Down moves it.
        if (watched == edit) {
            list->setFocus();
            return true;
        }
        return false; // the list moves down and stays at its last row
    case Qt::Key_Up:
        // Up leaves the list only from its top row or when no row is current.
        if (watched == list && list->currentRow() <= 0) {
            edit->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab: {
        // Goes to the same kind of widget on the other side, line to line or list to list. In the
        // lines Left and Right therefore change sides instead of moving the caret, and Tab does
        // not lead on to the buttons.
        QWidget *other = watched == CommandLine    ? static_cast<QWidget *>(OCommandLine)
                         : watched == OCommandLine ? static_cast<QWidget *>(CommandLine)
                         : watched == CommandBox   ? static_cast<QWidget *>(OCommandBox)
                                                   : static_cast<QWidget *>(CommandBox);
        other->setFocus();
        // custom is the side being left, so its opposite is set: from CommandLine it is false and
        // the custom side becomes active.
        SetCustomSide(!custom);
        return true;
    }
    default:
        return false;
    }
}

// The dialog is taken from the start-up windows, not made here, so its names and side last from
// one showing to the next. Without one the command does nothing.
void TQVMain::MICommanderClick()
{
    if (auto *dialog = qobject_cast<TCommanderDlg *>(StartupWindows().CommanderDlg.data()))
        ShowModal(dialog);
}
