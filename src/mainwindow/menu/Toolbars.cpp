// The main window's tool bars, button by button.
#include "mainwindow/menu/Toolbars.h"

#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/menu/ElementTarget.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/widgets/ThemeIcons.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <string>
#include <unordered_map>

namespace {

// A forwarding operation of the element window, without and with the window
// brought to the front afterwards; a command of the main window.
#define OP(name) [](TQVMain &m, QToolButton *) { m.ElementOperation(QStringLiteral(name), false); }
// Like OP, but passes true so that the window comes to the front. Rows acting on selected text or
// on fonts mostly use this form. The name must be a string literal, because QStringLiteral accepts
// nothing else; it is looked up at run time, so a misspelt operation still compiles.
#define OPF(name) [](TQVMain &m, QToolButton *) { m.ElementOperation(QStringLiteral(name), true); }
// The argument is pasted after "m.", so it must be a call on TQVMain, and it may itself use m, as
// the HintsButton row does with ShowHints(!m.HintsOn()). Commas are fine as long as they stand
// inside the call's own parentheses.
#define QV(call) [](TQVMain &m, QToolButton *) { m.call; }
// Front: the element window to the front after the call on the target.
#define EF(call)                                                                                                       \
    [](TQVMain &, QToolButton *) {                                                                                     \
        TElementTarget &t = ElementTarget();                                                                           \
        if (t.Exists()) {                                                                                              \
            t.call;                                                                                                    \
            t.BringToFront();                                                                                          \
        }                                                                                                              \
    }
// Calls the target without the Exists test and without bringing the window to the front, unlike
// EF. The target is fetched at each click, not when the table is built.
#define EL(call) [](TQVMain &, QToolButton *) { ElementTarget().call; }

// Short forms of the button kinds that keep the rows below readable. The kind decides two things:
// tkCheck makes the action checkable in CreateToolbars, and the two menu kinds are the ones
// ApplyToolbarLevel enables or disables.
constexpr TToolKind C = tkCommand, K = tkCheck, EM = tkElementMenu, CM = tkComponentMenu;

} // namespace

// The bars in the order CreateToolbars makes them. The first string is the object name, which the
// Bar column of ToolbarTable and the lookups in Toolbar must match exactly; the second is the
// caption. The two can differ: the bar named Reading has the caption Read.
const std::vector<TToolbarInfo> &ToolbarList()
{
    // AlarmBar is listed but has no rows in ToolbarTable, and CreateToolbars passes over it.
    // Toolbar returns it from a member of its own.
    static const std::vector<TToolbarInfo> list = {
        {"AlarmBar", "Alarm"}, {"FormatBar", "Format"}, {"Compose", "Compose"}, {"Reading", "Read"},
        {"ToolsBar", "ToolsBar"},
    };
    return list;
}

// One row for each button: bar, name, caption, hint, kind, whether a separator goes before it, and
// the handler. Rows of one bar appear on it in table order. A name must be unique in the whole
// table, since ToolbarPicture, ApplyToolbarLevel and the NumberButton lookup go by the name alone;
// hence ElMenu1 and ElMenu2 for the same command on two bars.
const std::vector<TToolbarButton> &ToolbarTable()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid for later callers. The handlers run only on a click, so building the table needs
    // neither a main window nor an element window.
    static const std::vector<TToolbarButton> table = {
        // ---- Format ----
        {"FormatBar", "ElMenu1", "Element", "Open element menu (Alt+F10)(same as right click over the element toolbar)",
         EM, false, QV(PopUpElementMenu())},
        {"FormatBar", "CompMenu1", "Component", "Open component menu (Alt+F12)(same as right-click over the component)",
         CM, false,
         [](TQVMain &m, QToolButton *) {
             // CompMenu2Click runs whether or not the element has components; the component menu
             // follows only when there is at least one. The CompMenu2 button on the Compose bar
             // skips both the first call and the count.
             m.CompMenu2Click();
             if (ElementTarget().ComponentCount() > 0)
                 m.MIComponentMenuClick();
         }},
        {"FormatBar", "CopyElementButton", "Copy", "Copy current element to clipboard", C, true,
         OP("MICopyToClipboardClick")},
        {"FormatBar", "PasteButton", "Paste", "Paste element from clipboard and add it to the current concept group", C,
         false, OP("MIPasteElementClick")},
        {"FormatBar", "DeleteButton", "Delete", "Delete the displayed element", C, false, OP("DeleteCurrentElement")},
        {"FormatBar", "BoldButton", "B", "Change the bold attribute of the font", C, true, EF(SwapFontStyle(0))},
        {"FormatBar", "ItalicButton", "I", "Change the italic attribute of the font", C, false, EF(SwapFontStyle(1))},
        {"FormatBar", "UnderlineButton", "U", "Change the underline attribute of the font", C, false,
         EF(SwapFontStyle(2))},
        {"FormatBar", "FontButton", "Font", "Set the font of the current component", C, false, OPF("MIEditFontClick")},
        {"FormatBar", "FontColorButton", "Color", "Change the color of the current font", C, false,
         OPF("SetFontColor")},
        {"FormatBar", "FontUpButton", "A+", "Increase font size (Ctrl+])", C, false, EF(ChangeFontSize(1))},
        {"FormatBar", "FontDownButton", "A-", "Decrease font size (Ctrl+[)", C, false, EF(ChangeFontSize(-1))},
        {"FormatBar", "Subscript", "Sub", "Change selected HTML text to subscript", C, true, OPF("SetSubscript")},
        {"FormatBar", "SuperScript", "Sup", "Change selected HTML text to superscript", C, false,
         OPF("SetSuperscript")},
        {"FormatBar", "AlignLeft", "Left", "Align texts left", C, true, OPF("AlignLeft")},
        {"FormatBar", "AlignCenter", "Center", "Center texts", C, false, OPF("AlignCenter")},
        {"FormatBar", "AlignRight", "Right", "Align texts right", C, false, OPF("AlignRight")},
        {"FormatBar", "Bullets", "Bullets", "Add a bullet to the edited text (Ctrl+Shift+L)", C, true,
         OPF("SetBulletting")},
        {"FormatBar", "Numbers", "1.2.3", "Convert text to a numbered list in rich text components (HTML or RTF)", C,
         false, OPF("SetNumbering")},
        {"FormatBar", "Outdent", "Outdent", "Decrease HTML indent", C, false, OPF("Outdent")},
        {"FormatBar", "Indent", "Indent", "Increase HTML indent", C, false, OPF("Indent")},
        {"FormatBar", "ToolButton4", "Colors",
         "Change the color of the current component, its background or of the entire element", C, true,
         OPF("SetCurrentColor")},
        {"FormatBar", "ToolButton6", "Align", "Align components in dragging and editing modes", C, false,
         OP("AlignmentAndSize")},
        {"FormatBar", "SaveDefaultTemplateBtn", "Default",
         "Save the looks of the element as the default template in the current concept group", C, true,
         OP("SaveTemplateAsDefault")},
        {"FormatBar", "TemplatesBtn", "Templates", "Apply a template selected from the template registry", C, false,
         OP("ApplyTemplate")},
        {"FormatBar", "DisplayModeBtn", "Display", "Switch to presentation mode (Esc)", C, true, QV(Escape())},
        {"FormatBar", "EditModeBtn", "Edit", "Switch to editing mode (Ctrl+E)", C, false, EL(SetElementState(stEdit))},
        {"FormatBar", "DragModeBtn", "Drag", "Switch to dragging mode (Alt+click twice)", C, false,
         EL(SetElementState(stDrag))},
        {"FormatBar", "SwitchModeBtn2", "Mode", "Switch between display, editing, and size&drag modes", C, false,
         OP("MISwitchModeClick")},

        // ---- Compose ----
        {"Compose", "ElMenu2", "Element", "Open element menu (Alt+F10)(same as right click over the element toolbar)",
         EM, false, QV(PopUpElementMenu())},
        {"Compose", "CompMenu2", "Component", "Open component menu (Alt+F12)(same as right-click over the component)",
         CM, false, QV(MIComponentMenuClick())},
        {"Compose", "ViewSourceBtn", "Source", "View element source data without applying the template", K, true,
         [](TQVMain &, QToolButton *b) { ElementTarget().SetSourceView(b && b->isChecked()); }},
        {"Compose", "HTMLBtn", "HTML",
         "Create a formatted text component (HTML format interpreted as in the in-program browser)", C, true,
         QV(ComposeComponent(ctHTM, 0.6))},
        {"Compose", "TextButton", "Text", "Create an unformatted text component (as in a plain text editor)", C, false,
         QV(ComposeComponent(ctText, 0.5))},
        {"Compose", "ToolButton19", "RTF",
         "Create a formatted text component (RTF format interpreted like in a word processor)", C, false,
         QV(ComposeComponent(ctRTF, 0.5))},
        {"Compose", "ToolButton37", "Spell", "Create a text input component (Spell-Pad)", C, false,
         QV(ComposeComponent(ctSpell, 0.3))},
        {"Compose", "ToolButton46", "Image", "Create an image component", C, true, QV(ComposeComponent(ctImage, 0.3))},
        {"Compose", "ToolButton50", "Sound", "Create a sound component", C, false, QV(ComposeComponent(ctSound, 0.3))},
        {"Compose", "ToolButton51", "Video", "Create a video component", C, false, QV(ComposeComponent(ctVideo, 0.4))},
        {"Compose", "BinaryBtn", "Binary",
         "Import any file that cannot be used with other components (e.g. PDF, DOC, HLP, CHM, etc.)", C, false,
         QV(ComposeComponent(ctBinary, 0.5))},
        {"Compose", "CreateScript", "Script", "Create a program script component", C, false,
         QV(ComposeComponent(ctScript, 0.2))},
        {"Compose", "ToolButton54", "OLE",
         "Insert an OLE object (e.g. a spreadsheet or a word processor document)", C, false,
         QV(ComposeComponent(ctOLE, 0.5))},
        {"Compose", "ToolButton56", "Ellipse", "Create an elliptic shape", C, true, QV(ComposeComponent(ctEllipse, 0.2))},
        {"Compose", "ToolButton57", "Rectangle", "Create a rectangular shape", C, false,
         QV(ComposeComponent(ctRect, 0.2))},
        {"Compose", "ToolButton58", "Rounded", "Create a rounded rectangular shape", C, false,
         QV(ComposeComponent(ctRRect, 0.2))},
        {"Compose", "ToolButton62", "Display", "Switch to presentation mode (Esc)", C, true, QV(Escape())},
        {"Compose", "ToolButton60", "Edit", "Switch to editing mode (Alt+click)", C, false, EL(SetElementState(stEdit))},
        {"Compose", "ToolButton61", "Drag", "Switch to size&drag mode (Alt+click twice)", C, false,
         EL(SetElementState(stDrag))},
        {"Compose", "SwitchModeBtn", "Mode", "Switch between display, editing, and size&drag modes", C, false,
         OP("MISwitchModeClick")},
        {"Compose", "NumberButton", "Numbers", "Display component number tags", K, true,
         [](TQVMain &, QToolButton *b) {
             // By the time this handler runs the click has already flipped the check, so isChecked
             // gives the new state: a click on a raised button shows the labels, the next one
             // hides them. A null button counts as unchecked.
             TElementTarget &t = ElementTarget();
             t.ShowLabels(b && b->isChecked());
             t.BringToFront();
         }},
        {"Compose", "ToolButton64", "Align", "Align components in dragging and editing modes", C, false,
         OP("AlignmentAndSize")},
        {"Compose", "ToolButton65", "Test", "Test the repetition cycle (Shift+Alt+L)", C, false, OP("TestRepetition")},

        // ---- Read ----
        {"Reading", "PasteArticle", "Article", "Paste an article to Quorvalen (Ctrl+N)", C, false, OP("PasteArticle")},
        {"Reading", "RememberExtract", "Extract", "Extract a fragment and memorize it", C, true, OPF("ExtractPortion")},
        {"Reading", "ScheduleExtract", "Extract...", "Extract a fragment and schedule it for repetition on a given day",
         C, false, OPF("MIScheduleExtractClick")},
        {"Reading", "RememberCloze", "Cloze", "Create a cloze deletion and memorize it", C, false,
         OPF("MIRememberClozeClick")},
        {"Reading", "ScheduleCloze", "Cloze...",
         "Create a cloze deletion and schedule it for repetition on a given day", C, false,
         OPF("MIScheduleClozeClick")},
        {"Reading", "TaskExtract", "Task", "Extract a fragment and place it on the selected tasklist", C, false,
         OPF("MIExtractTaskClick")},
        {"Reading", "SplitBtn", "Split", "Split the article into smaller articles", C, false,
         OP("MISplitArticleClick")},
        {"Reading", "SendText", "Mail", "Send selected text via e-mail", C, true, OPF("MIEMailClick")},
        {"Reading", "SendFAQ", "FAQ", "Respond to selected text via FAQ dialog", C, false, OPF("MIEMailFAQClick")},
        {"Reading", "ApplyHighlighter", "Highlight", "Apply highlighter font", C, true, OPF("ApplyHighlighter")},
        {"Reading", "ChooseHighlighter", "Highlighter", "Choose highlighter font style or RTF highlight font", C, false,
         OP("ChooseHighlighter")},
        {"Reading", "IgnoreText", "Ignore", "Ignore the selected text in further reading (Shift+Ctrl+I)", C, false,
         OPF("MIIgnoreTextClick")},
        {"Reading", "DelBeforeCursorBtn", "Del before",
         "Delete texts before the cursor (e.g. after processing it)(Alt+\\)", C, true,
         OP("MIDeleteBeforeCursorClick")},
        {"Reading", "DelAfterCursorBtn", "Del after",
         "Delete texts after the cursor (e.g. footnotes, adverts, etc.)(Alt+.)", C, false,
         OP("MIDeleteAfterTextClick")},
        {"Reading", "SetReadPoint", "Read-point", "Set the read-point on the selected text", C, true,
         OPF("MISetReadPointClick")},
        {"Reading", "GoToReadPoint", "Go to", "Go to the read-point", C, false, OPF("MIGoToReadPointClick")},
        {"Reading", "ClearReadPoint", "Clear", "Delete the read-point", C, false, OPF("MIClearReadPointClick")},

        // ---- Tools ----
        {"ToolsBar", "OpenCollectionBtn", "Open", "Open an existing collection", C, false, QV(MIOpenClick())},
        {"ToolsBar", "BackupBtn", "Backup", "Create a quick backup", C, false, QV(MIBackupClick())},
        {"ToolsBar", "ToolButton8", "Find", "Find a text substring in the current collection", C, true,
         QV(MIFindElementsClick())},
        {"ToolsBar", "WebSearchBtn", "Web", "Search the web for learning materials (Ctrl+F3)", C, false,
         OP("MIWebSearchClick")},
        {"ToolsBar", "ToolButton3", "Layouts", "Open layout manager ", C, true, [](TQVMain &, QToolButton *) { ShowLayoutManager(); }},
        {"ToolsBar", "SaveLayoutBtn", "Save", "Save the current position of windows for later use", C, false,
         [](TQVMain &, QToolButton *) { AskNewLayout(true); }},
        {"ToolsBar", "RestoreLayoutBtn", "Restore", "Restore the default position of windows saved earlier", C, false,
         QV(ApplyDefaultLayoutCommand())},
        {"ToolsBar", "WorkloadBtn", "Calendar", "Inspect the calendar of repetitions", C, true, QV(OpenWorkload())},
        {"ToolsBar", "OutstandingBtn", "Outstanding", "Display all elements scheduled for repetition for today", C,
         false, QV(BrowseOutstandingElements())},
        {"ToolsBar", "PathListButton", "Ancestors",
         "Show a window with the list of ancestors of the current element (Ctrl+Shift+X)", C, false,
         QV(PathListButtonClick())},
        {"ToolsBar", "ImageRegistryBtn", "Images", "Review images used in the collection (open the image registry)", C,
         true, QV(OpenReg(rtImage))},
        {"ToolsBar", "SoundRegistryBtn", "Sounds", "Review sounds used in the collection (open the sound registry)", C,
         false, QV(OpenReg(rtSound))},
        {"ToolsBar", "TasklistButton", "Tasklists", "Open a registry with all tasklists", C, false,
         QV(TasklistButtonClick())},
        {"ToolsBar", "HintsButton", "Hints", "Turn on or off program hints (same as double-click on the status bar)", K,
         true, QV(ShowHints(!m.HintsOn()))},
    };
    return table;
}

// Gives the icon theme name for a button's name, or nullptr when the map has no entry, in which
// case CreateToolbars leaves the button without a picture and shows its caption. A button added to
// ToolbarTable needs an entry here to get a picture. The returned text is a literal, so it stays
// valid and must not be freed.
const char *ToolbarPicture(const char *name)
{
    // The pictures by the standard names of the desktop's icon theme.
    static const std::unordered_map<std::string, const char *> pictures = {
        {"ElMenu1", "document-properties"}, {"CompMenu1", "preferences-system"},
        {"CopyElementButton", "edit-copy"}, {"PasteButton", "edit-paste"}, {"DeleteButton", "edit-delete"},
        {"BoldButton", "format-text-bold"}, {"ItalicButton", "format-text-italic"},
        {"UnderlineButton", "format-text-underline"}, {"FontButton", "preferences-desktop-font"},
        {"FontColorButton", "applications-graphics"}, {"FontUpButton", "zoom-in"}, {"FontDownButton", "zoom-out"},
        {"Subscript", "go-bottom"}, {"SuperScript", "go-top"}, {"AlignLeft", "format-justify-left"},
        {"AlignCenter", "format-justify-center"}, {"AlignRight", "format-justify-right"},
        {"Bullets", "format-justify-fill"}, {"Numbers", "view-sort-ascending"}, {"Outdent", "format-indent-less"},
        {"Indent", "format-indent-more"}, {"ToolButton4", "preferences-desktop-theme"},
        {"ToolButton6", "zoom-fit-best"}, {"SaveDefaultTemplateBtn", "document-save"},
        {"TemplatesBtn", "text-x-generic-template"}, {"DisplayModeBtn", "x-office-presentation"},
        {"EditModeBtn", "accessories-text-editor"}, {"DragModeBtn", "view-fullscreen"},
        {"SwitchModeBtn2", "media-playlist-repeat"},
        {"ElMenu2", "document-properties"}, {"CompMenu2", "preferences-system"}, {"ViewSourceBtn", "text-x-generic"},
        {"HTMLBtn", "text-html"}, {"TextButton", "insert-text"}, {"ToolButton19", "x-office-document"},
        {"ToolButton37", "tools-check-spelling"}, {"ToolButton46", "image-x-generic"},
        {"ToolButton50", "audio-x-generic"}, {"ToolButton51", "video-x-generic"},
        {"BinaryBtn", "application-x-executable"}, {"CreateScript", "text-x-script"},
        {"ToolButton54", "insert-object"}, {"ToolButton56", "media-record"}, {"ToolButton57", "media-playback-stop"},
        {"ToolButton58", "window-new"}, {"ToolButton62", "x-office-presentation"},
        {"ToolButton60", "accessories-text-editor"}, {"ToolButton61", "view-fullscreen"},
        {"SwitchModeBtn", "media-playlist-repeat"}, {"NumberButton", "view-sort-ascending"},
        {"ToolButton64", "zoom-fit-best"}, {"ToolButton65", "system-run"},
        {"PasteArticle", "document-new"}, {"RememberExtract", "list-add"}, {"ScheduleExtract", "appointment-new"},
        {"RememberCloze", "format-text-strikethrough"}, {"ScheduleCloze", "task-due"},
        {"TaskExtract", "emblem-documents"}, {"SplitBtn", "edit-cut"}, {"SendText", "mail-send"},
        {"SendFAQ", "help-faq"}, {"ApplyHighlighter", "mail-mark-important"},
        {"ChooseHighlighter", "preferences-desktop-font"}, {"IgnoreText", "mail-mark-junk"},
        {"DelBeforeCursorBtn", "media-skip-backward"}, {"DelAfterCursorBtn", "media-skip-forward"},
        {"SetReadPoint", "bookmark-new"}, {"GoToReadPoint", "go-jump"}, {"ClearReadPoint", "edit-clear"},
        {"OpenCollectionBtn", "document-open"}, {"BackupBtn", "document-save-as"}, {"ToolButton8", "edit-find"},
        {"WebSearchBtn", "system-search"}, {"ToolButton3", "view-restore"}, {"SaveLayoutBtn", "document-save"},
        {"RestoreLayoutBtn", "document-revert"}, {"WorkloadBtn", "x-office-calendar"},
        {"OutstandingBtn", "appointment-soon"}, {"PathListButton", "go-top"}, {"ImageRegistryBtn", "image-x-generic"},
        {"SoundRegistryBtn", "audio-x-generic"}, {"TasklistButton", "x-office-spreadsheet"},
        {"HintsButton", "dialog-information"},
    };
    // The keys are std::string, so names are matched by their text. With const char * keys the map
    // would compare addresses, and equal names from different places could miss each other. The
    // name must not be null.
    const auto found = pictures.find(name);
    return found == pictures.end() ? nullptr : found->second;
}

// Builds one hidden bar for each entry of ToolbarList except the alarm bar, filled from
// ToolbarTable. The owner is the Qt parent and deletes the bars; the vector only points to them.
// The bars are not placed in the window here, which is left to the caller.
std::vector<QToolBar *> CreateToolbars(TQVMain &owner)
{
    std::vector<QToolBar *> bars;
    for (const TToolbarInfo &info : ToolbarList()) {
        // Skipped so that no second, empty bar of that name is made.
        if (QLatin1String(info.Name) == QLatin1String("AlarmBar"))
            continue;
        auto *bar = new QToolBar(QString::fromLatin1(info.Caption), &owner);
        // Toolbar finds the bar by this name, and QMainWindow also uses object names to tell bars
        // apart when it saves or restores its state.
        bar->setObjectName(QString::fromLatin1(info.Name));
        bar->setMovable(true);
        bar->setFloatable(true);
        // Together with the same setting on each button, this keeps the keyboard focus where it
        // was when a bar is clicked, so a button acting on selected text does not first pull the
        // focus out of that text.
        bar->setFocusPolicy(Qt::NoFocus);
        // An explicit hide keeps the bar hidden when the main window is shown; without it the bar
        // would appear along with its parent. It stays so until something calls show or setVisible
        // on it.
        bar->hide();
        bars.push_back(bar);
        for (const TToolbarButton &row : ToolbarTable()) {
            // The whole table is walked once for each bar and rows of other bars are passed over.
            // A row whose Bar matches no entry of ToolbarList would therefore get no button, and
            // no error either.
            if (QLatin1String(row.Bar) != QLatin1String(info.Name))
                continue;
            // The separator goes in before the button of the same row, so the flag marks the start
            // of a group. In the Format bar it stands before CopyElementButton, which splits the
            // two menu buttons from copy, paste and delete.
            if (row.Separator)
                bar->addSeparator();
            // Each button is the bar's button of an action, so that buttons
            // that do not fit the bar's width drop into its overflow menu.
            QAction *action = bar->addAction(QString::fromLatin1(row.Caption));
            // The action and its button both carry the row's name. Lookups have to ask for the
            // type as well, as numberButton does with QToolButton.
            action->setObjectName(QString::fromLatin1(row.Name));
            action->setToolTip(QString::fromLatin1(row.Hint));
            // Copied from the tool tip just set, so this must follow setToolTip; otherwise the
            // status bar would get the tip Qt derives from the caption.
            action->setStatusTip(action->toolTip());
            action->setCheckable(row.Kind == tkCheck);
            // Stays a null icon when the name has no picture. ThemeIcon may also come back without
            // one, which is why the button style below tests the icon and not the name.
            const QIcon picture = ToolbarPicture(row.Name) ? ThemeIcon(QLatin1String(ToolbarPicture(row.Name)))
                                                           : QIcon();
            action->setIcon(picture);
            // For an action made by addAction on the bar, widgetForAction gives the QToolButton
            // the bar created for it, so the cast succeeds. The bar owns that button.
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            button->setObjectName(QString::fromLatin1(row.Name));
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoRaise(true);
            // Decided button by button: one without a picture shows its caption, which would
            // otherwise leave a blank button; the others show only the picture and explain
            // themselves by the tool tip.
            button->setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            // A check set on the button is the action's.
            QObject::connect(button, &QToolButton::toggled, action, &QAction::setChecked);
            // Copied out of the row so that the lambda holds its own handler instead of a
            // reference to the loop variable.
            const TToolHandler handler = row.Handler;
            // triggered fires for a click on the button and for a choice in the overflow menu
            // alike, so both run the same handler. It does not fire when a check is merely set by
            // setChecked, so setting a check from code changes the look but runs no command. With
            // owner as the context object, the connection ends when the main window is destroyed.
            QObject::connect(action, &QAction::triggered, &owner, [&owner, handler, button] {
                if (handler)
                    handler(owner, button);
            });
        }
    }
    return bars;
}

// Enables the element menu and component menu buttons from levMiddle upwards and disables them
// below it. Other buttons are left as they are. It can be called again at each change of level,
// since it sets the state both ways.
void ApplyToolbarLevel(const std::vector<QToolBar *> &bars, int level)
{
    // findChildren also returns buttons Qt itself puts in a bar, such as the one that opens the
    // overflow menu. Matching the object name against the table leaves those alone.
    for (QToolBar *bar : bars)
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            for (const TToolbarButton &row : ToolbarTable())
                if ((row.Kind == tkElementMenu || row.Kind == tkComponentMenu) &&
                    button->objectName() == QLatin1String(row.Name)) {
                    // The state is set on the action where there is one, so the button and its
                    // entry in the overflow menu agree. Set on the button alone, it would be
                    // overwritten the next time the action changes and the button copies the
                    // action's state.
                    if (QAction *action = button->defaultAction())
                        action->setEnabled(level >= levMiddle);
                    else
                        button->setEnabled(level >= levMiddle);
                }
}

// Finds a bar by object name, not by caption: "Reading" finds the reading bar, "Read" finds
// nothing. The comparison is case-sensitive.
QToolBar *TQVMain::Toolbar(const QString &name) const
{
    // The alarm bar is held in its own member and is not among the bars CreateToolbars returns, so
    // it is tested first. The null test lets the method be called before that bar exists.
    if (AlarmBar && name == AlarmBar->objectName())
        return AlarmBar;
    for (QToolBar *bar : Toolbars)
        if (bar->objectName() == name)
            return bar;
    // Callers must expect null, both for an unknown name and for a bar that has not been created
    // yet.
    return nullptr;
}

// Maps a tab index to the bar that belongs to it: tab 2 gives "Reading" and so the reading bar,
// tab 5 gives the alarm bar. The order of the names must follow the order of the tabs.
QWidget *TQVMain::LearnPanelToolbar(int tab)
{
    // The learn panel's tabs: learn, format, read, compose, tools, alarm.
    static const char *const names[] = {nullptr, "FormatBar", "Reading", "Compose", "ToolsBar", "AlarmBar"};
    // Tab 0, the learn tab, has no bar. Its entry in the array is null and must not reach
    // QLatin1String, and indexes above 5 would read past the end. An array that grows needs the
    // upper limit raised with it.
    if (tab < 1 || tab > 5)
        return nullptr;
    return Toolbar(QLatin1String(names[tab]));
}

namespace {

// Finds the check button that turns the component number tags on and off. The lookup is made
// afresh at each call, so no pointer can be left dangling if the bars are rebuilt.
QToolButton *numberButton(const TQVMain &main)
{
    QToolBar *bar = main.Toolbar(QStringLiteral("Compose"));
    // The action bears the same object name, but asking for a QToolButton passes it over. Null
    // comes back when the Compose bar is absent or lacks the button, and both callers test for it.
    return bar ? bar->findChild<QToolButton *>(QStringLiteral("NumberButton")) : nullptr;
}

} // namespace

bool TQVMain::NumberButtonDown() const
{
    const QToolButton *button = numberButton(*this);
    // Reads as not pressed when the button does not exist, so callers need no test of their own.
    return button && button->isChecked();
}

void TQVMain::ReleaseNumberButton()
{
    // click() acts like the user's click: it clears the check and triggers the action, whose
    // handler then hides the number tags. setChecked(false) would raise the button but leave the
    // tags on display. The isChecked test matters because a click on a raised button would turn
    // the tags on instead.
    if (QToolButton *button = numberButton(*this); button && button->isChecked())
        button->click();
}
