/*
 * Edits one script of a registry as plain text and offers the script commands as templates in a
 * context menu. FormShow loads the file each time the dialog is shown; OK, Save and the Escape
 * question all store through SaveScriptChanges, while Clone stores a separate copy directly.
 * UserNo, the number of users of the script, decides whether a save has to ask first and whether
 * Clone is enabled. EditScript runs the dialog and hands back the script item it ends with.
 */
#include "components/scripts/ScriptEditor.h"

#include "platform/widgets/NamedWidget.h"
#include "core/Messages.h"
#include "platform/AnsiCodec.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/media/MediaRegistries.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One command of the context menu. The strings are read as Latin-1, and an ampersand in the
// caption marks the access key.
struct TMenuEntry {
    const char *name;
    const char *caption;
    const char *hint;
    // Empty for a command without a key.
    const char *shortcut;
    // Inserted into the script as it stands; the user replaces the parts in angle brackets.
    const char *text;
};

struct TSubmenu {
    const char *name;
    const char *caption;
    // An initializer_list does not own its entries. They last here because Submenus is a static
    // table initialized in place; a TSubmenu assigned from a temporary list would be left pointing
    // at nothing.
    std::initializer_list<TMenuEntry> entries;
};

// The order here is the order in the menu. A new row needs no other code, as buildMenu makes its
// action, shortcut and insertion from the table.
const TSubmenu Submenus[] = {
    {"Links1",
     "&Execute",
     {{"MIElement", "&Element", "Go to a selected element in the system", "Ctrl+E", "ELEMENT <Number>"},
      {"MIGoto", "&Goto", "Go to a given line in the program script", "Ctrl+G", "GOTO <Label>|<Line>"},
      {"MILabel", "&Label", "Insert a label for Goto statements", "", "LABEL <Name>"},
      {"MIMessage", "&Message", "Display a message", "", "MESSAGE <Text>"}}},
    {"Internet1",
     "&Internet",
     {{"MIMailto", "&MailTo", "Send an e-mail", "", "MAILTO <Address> <Subject> <Text> <Name>"},
      {"MIURL", "&URL", "Open a web page", "", "URL http://<address>"}}},
    {"Learning1",
     "&Learn",
     {{"MIDismiss", "Dismiss", "Dismiss the current element", "", "DISMISS"},
      {"MILearn", "&Learn", "Start learning", "Ctrl+L", "LEARN"}}},
    {"Playing1",
     "&Playing",
     {{"MIFrame", "Frame", "Display an animation frame in an image component or in the background", "",
       "FRAME <Component>|BACKGROUND <Image registry member>"},
      {"MIPlay", "&Play",
       "Play sound or video associated with a given component (wait until it is finished)", "Ctrl+P",
       "PLAY <Component> <Registry member>"},
      {"MIStart", "&Start", "Start playing a video or sound device and continue execution of the script", "Ctrl+T",
       "START <Component>"},
      {"MIStop", "Stop", "Stop playing sounds and videos", "", "STOP"},
      {"MIUPlay", "&UPlay", "Play the sound recorded by the user", "", "UPLAY <Component>"},
      {"MIWait", "&Wait", "Wait a given number of milliseconds (1 second = 1000 milliseconds)", "Ctrl+W",
       "WAIT <Ms>"},
      {"MIWaitFrame", "Wait&Frame",
       "Wait until a given video frame or sound sample is reached in video/sound components", "",
       "WAITFRAME <Component> <Frame>"}}},
    {"Showing1",
     "&Showing",
     {{"MIDisplay", "&Display", "Change the image displayed by an image component", "Ctrl+D",
       "DISPLAY <Component> <Image registry member>"},
      {"MIFont", "&Font", "Assign a given registry font to a selected text, spell-pad or sound component", "Ctrl+F",
       "FONT <Component> <Font registry member>"},
      {"MIHide", "&Hide", "Hide a component ", "Ctrl+H", "HIDE <Component>"},
      {"MIMove", "&Move", "Move a component to a new location", "", "MOVE <Component> <X> <Y>"},
      {"MIShow", "&Show", "Show a component (if hidden)", "Ctrl+S", "SHOW <Component>"},
      {"MITextOut", "&TextOut", "Set text in a given text or sound component", "Ctrl+X",
       "TEXTOUT <Component> '<Text>'"},
      {"MIToggle", "Toggle", "Hide a visible component or show a hidden component", "", "TOGGLE <Component>"},
      {"MITranslate", "&Translate", "Display text component translation in place of the original text", "",
       "TRANSLATE <Component>"}}},
    {"Quorvalen1",
     "Quorvalen",
     {{"MILevel", "&Level", "Set programs level (beginner, basic, middle, etc.)", "",
       "LEVEL Beginner|Basic|Middle|Professional"},
      {"MIMode", "&Mode", "Set the access mode to Read-Only, Learn-Only or to Full Access", "",
       "MODE READ|LEARN|FULL"},
      {"MIStatus", "Status", "Show or hide the status bar", "", "STATUS ON|OFF"},
      {"MITips", "Tips", "Run Question of the Day dialog", "", "TIPS"}}},
    {"Tests1",
     "&Tests",
     {{"MIDragMatchM", "&DragMatch (multiple)",
       "Allow drag-and-match exercise for multiple labels and multiple pictures", "",
       "DRAGMATCH [<Label List>] [<Image list>]"},
      {"MIDragMatchS", "DragMatch (&single)",
       "Allow drag-and-match exercise for multiple labels and a single picture's match rectangles", "",
       "DRAGMATCH <Component> [<Label List>] [<Rectangle List>]"},
      {"MIDragTextMode", "DragText&Mode", "Allow transparent text dragged on an image component", "",
       "DRAGTEXTMODE OPAQUE|TRANSPARENT"},
      {"MIHitTest", "&HitTest",
       "Put the element into hit-test mode that expects a grade from clicking the proper hit area", "",
       "HITTEST <Component> [<list of points: (x1,y1)(x2,y2), etc.>]"},
      {"WaitGrade1", "&WaitGrade", "Wait until a grade is determined at repetitions", "", "WAITGRADE"}}},
};


} // namespace

TScriptEditor::TScriptEditor(TScriptRegistry *registry, int scriptItem, int compNo, QWidget *parent)
    : QDialog(parent), CompNo(compNo), ScriptItem(scriptItem), FRegistry(registry)
{
    setObjectName(QStringLiteral("ScriptEditor"));
    setWindowTitle(QStringLiteral("Script Editor"));
    setToolTip(QStringLiteral("Right-click to open the set of commands for controlling the programmed behavior of "
                              "topic components"));
    setFont(QApplication::font());
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Replaces the memo's own context menu by PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Escape has to be caught at the memo, before QDialog takes it as a plain reject.
    Memo1->installEventFilter(this);
    OK = NamedButton(this, "OK", QStringLiteral("&OK"), QStringLiteral("Close the editor and save the changes (if any)"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"), QStringLiteral("Discard the changes to the scrip"));
    SaveBtn = NamedButton(this, "SaveBtn", QStringLiteral("&Save"), QStringLiteral("Save the script in its original location"));
    Clone = NamedButton(this, "Clone", QStringLiteral("&Clone"), QStringLiteral("Clone the script to avoid globalizing its change"));
    buildMenu();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {OK, Cancel, SaveBtn, Clone})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    // Any change of the text counts, commands inserted from the menu included. Code that refills
    // the memo itself must block its signals, or the refill would pass for an edit.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Modified = true; });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    connect(OK, &QPushButton::clicked, this, &TScriptEditor::OKClick);
    // Drops only what is still unsaved; an earlier Save or Clone stays in effect.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveBtn, &QPushButton::clicked, this, &TScriptEditor::SaveBtnClick);
    connect(Clone, &QPushButton::clicked, this, &TScriptEditor::CloneClick);
    resize(560, 420);
}

void TScriptEditor::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setToolTipsVisible(true);
    for (const TSubmenu &sub : Submenus) {
        QMenu *menu = PopupMenu1->addMenu(QString::fromLatin1(sub.caption));
        menu->setObjectName(QLatin1String(sub.name));
        menu->setToolTipsVisible(true);
        for (const TMenuEntry &e : sub.entries) {
            QAction *a = menu->addAction(QString::fromLatin1(e.caption));
            a->setObjectName(QLatin1String(e.name));
            a->setToolTip(QString::fromLatin1(e.hint));
            if (*e.shortcut) {
                a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
                // The shortcut belongs to the dialog and works wherever the focus is inside it.
                // Adding the action to the dialog as well is what makes the key work while the
                // popup is closed.
                a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                addAction(a);
            }
            const QString text = QString::fromLatin1(e.text);
            // The text is captured by value because the lambda outlives the loop.
            connect(a, &QAction::triggered, this, [this, text] { InsertText(text); });
        }
    }
    // The template starts with a blank so that it can follow a command on the same line.
    QAction *comment = PopupMenu1->addAction(QStringLiteral("Comment"));
    comment->setObjectName(QStringLiteral("Comment1"));
    comment->setToolTip(QStringLiteral("Put a comment separated by a semicolon"));
    connect(comment, &QAction::triggered, this, [this] { InsertText(QStringLiteral(" ;<Comment>")); });
}

void TScriptEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Without a registry, a positive item or an existing file, the memo starts empty and UserNo stays
// 0, which later saves treat like a script with a single user.
void TScriptEditor::FormShow()
{
    UserNo = 0;
    TFileStatus status = fsNone;
    // A copy is handed to the registry, so ScriptItem keeps its value whatever the call does with
    // it.
    int at = ScriptItem;
    const QString file = FRegistry && at > 0 ? FRegistry->FileFromPosition(at, faFirst, status) : QString();
    QString text;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            text = AnsiToString(f.readAll());
        UserNo = FRegistry->GetUserCount(ScriptItem);
    }
    Memo1->blockSignals(true);
    Memo1->setPlainText(text);
    Memo1->blockSignals(false);
    // This flag is apart from Modified: Memo1Escape asks by the document's flag, SaveScriptChanges
    // by Modified.
    Memo1->document()->setModified(false);
    Memo1->setFocus();
    Modified = false;
    // With a single user there is nobody to separate the script from.
    Clone->setEnabled(UserNo > 1);
}

// Yes means changing the script for all its users, No means saving it as a separate one, and
// Cancel means not saving. A script with one user or none gets Yes without a question. The message
// counts the others, so a UserNo of 3 speaks of 2 other components.
int TScriptEditor::AskGlobalScriptChange()
{
    if (UserNo <= 1)
        return mrYes;
    return AskYesNoCancel(QStringLiteral("Warning! This script is used by ") + QString::number(UserNo - 1)
                          + (UserNo == 2 ? QStringLiteral(" another component") : QStringLiteral(" other components"))
                          + QStringLiteral("\r\nDo you want the changes to be global?"));
}

bool TScriptEditor::SaveScriptChanges()
{
    // An unchanged script is saved without a question, since its other users would notice nothing.
    const int answer = Modified ? AskGlobalScriptChange() : mrYes;
    // Cancel ends here with false, which keeps the dialog open after OK.
    if (answer != mrYes && answer != mrNo)
        return false;
    if (!FRegistry)
        return false;
    QStringList lines = Memo1->toPlainText().split(u'\n');
    // The last argument asks for a separate script, as in CloneClick. The lines are put back into
    // the memo afterwards, so the memo and the stored script agree.
    const bool saved = FRegistry->SaveScript(lines, ScriptItem, answer == mrNo);
    // The memo shows the saved form (no leading blanks, no empty lines).
    Memo1->blockSignals(true);
    Memo1->setPlainText(lines.join(u'\n'));
    Memo1->blockSignals(false);
    Memo1->document()->setModified(false);
    // Read again because a save under No changes who uses which script.
    UserNo = FRegistry->GetUserCount(ScriptItem);
    // After a failed save Modified stays set, so the next attempt on a shared script asks again.
    if (saved)
        Modified = false;
    return saved;
}

void TScriptEditor::OKClick()
{
    if (SaveScriptChanges())
        accept();
}

// The result is not needed, as the dialog stays open either way.
void TScriptEditor::SaveBtnClick()
{
    SaveScriptChanges();
}

// Stores the memo's present text, unsaved edits included, as a script of its own.
void TScriptEditor::CloneClick()
{
    if (!FRegistry)
        return;
    QStringList lines = Memo1->toPlainText().split(u'\n');
    if (FRegistry->SaveScript(lines, ScriptItem, true)) {
        // The new script has this component as its only user, so later saves do not ask about
        // others.
        UserNo = 1;
        Clone->setEnabled(false);
    }
}

// The document's flag falls back when the user undoes every edit, so no question comes then,
// whereas Modified would still be set. After either answer the dialog closes.
void TScriptEditor::Memo1Escape()
{
    if (Memo1->document()->isModified()
        && AskYesNo(QStringLiteral("Script changed\r\nDo you want to save changes?")) == mrYes)
        SaveScriptChanges();
    reject();
}

void TScriptEditor::InsertText(const QString &text)
{
    // Goes in at the cursor, replaces a selection if there is one, and can be undone like typing.
    Memo1->textCursor().insertText(text);
}

bool TScriptEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Memo1Escape();
        // Stops the key here; passed on, it would reach QDialog and close the dialog a second
        // time. With the focus on a button, Escape does not come through this filter and closes
        // without a question.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int EditScript(TScriptRegistry *registry, int scriptItem, int compNo, QWidget *owner)
{
    TScriptEditor editor(registry, scriptItem, compNo, owner);
    ShowModal(&editor);
    // Returned however the dialog was closed, because Save or Clone may have been used before
    // Cancel. The caller should take this value as the component's script item.
    return editor.ScriptItem;
}
