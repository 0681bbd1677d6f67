// The main window's commands on the element window, on a started program
// with a recording stand-in for the element window: the Esc chain, Go to
// element, adding components, the guarded reading keys, the tool bars and
// the hidden keys.
#include "StartupFixture.h"
#include "ElementTargetDouble.h"
#include "support/Screenshots.h"
#include "support/TestPrinters.h"

#include "contents/ContentsServices.h"
#include "core/dialogs/InputDialogs.h"
#include "database/elements/ElementEnums.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/menu/Toolbars.h"
#include "platform/widgets/KeyDispatcher.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// The find dialog, as the Esc chain sees it.
class TFindDialogDouble : public TContentsWindowServices {
public:
    // Puts itself in place of the current contents services and keeps the previous ones, which the
    // destructor puts back. Doubles that overlap must therefore go in the reverse order of their
    // creation.
    TFindDialogDouble() { FPrevious = SetContentsServices(this); }
    ~TFindDialogDouble() override { SetContentsServices(FPrevious); }
    bool Visible = false;
    // Returns whether the dialog was visible and clears the flag in one step, so the first call
    // gives true and the next gives false. That lets a second Esc pass on to the next step of the
    // chain.
    bool HideFindDialog() override { return std::exchange(Visible, false); }

private:
    TContentsServices *FPrevious;
};

// Commands are started in three ways: Press goes through the key dispatcher, Click calls a menu
// handler directly, and Button finds a real tool button to click. Whatever reaches the element
// window is added to Target.Calls, which keeps growing until a test clears it, so a test with
// several steps clears it before each one it wants to see alone.
class ElementCommands : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Commands.kno")); }

    // Dispatches the key as typed; whether an entry took it.
    bool Press(const char *key) { return Main()->TheMainMenu()->Keys()->Dispatch(QKeySequence(key)[0]); }
    // Runs a menu entry's handler as its click would.
    void Click(const char *entry)
    {
        for (const TMenuEntry &row : MainMenuTable())
            if (QLatin1String(row.Name) == QLatin1String(entry)) {
                // A fatal assertion leaves only Click, not the test that called it, so the test
                // goes on to its own checks.
                ASSERT_NE(row.Handler, nullptr) << entry;
                // The handler is called without looking at the menu item, so an entry that is
                // disabled at the current level would still run here.
                row.Handler(*Main(), nullptr);
                return;
            }
        FAIL() << entry;
    }
    QToolButton *Button(const char *name) const
    {
        // The search goes through the whole widget tree by object name and gives nullptr for an
        // unknown name.
        return Main()->findChild<QToolButton *>(QLatin1String(name));
    }
    // The answer typed into the element-number box, remembering what the box
    // proposed.
    std::function<void(QDialog *)> Type(const QString &text)
    {
        // The lambda runs later, when the box opens, so the text is captured by value. The
        // proposal has to be read before the typed text replaces it.
        return [this, text](QDialog *d) {
            auto *box = static_cast<TInputDlg *>(d);
            Proposed << box->MemoText();
            box->Memo1->setPlainText(text);
        };
    }

    TRecordingTarget Target;
    QStringList Proposed;
};

TEST_F(ElementCommands, EscTakesTheFirstStepOfItsChain)
{
    TFindDialogDouble find;
    // The find dialog and the title editor are open together, so the recorded calls show which of
    // them Esc takes first.
    find.Visible = true;
    Target.TitleEditorOpen = true;
    Target.Active = false;
    // Each Esc takes one step: the find dialog, the title editor, the window.
    Main()->Escape();
    // Hiding the dialog goes to the double and is not recorded here; what the target sees is the
    // focus coming back to it.
    EXPECT_EQ(Target.Calls, QStringList({"SetDefaultFocus"}));
    Target.Calls.clear();
    Main()->Escape();
    EXPECT_EQ(Target.Calls, QStringList({"BringToFront", "CloseTitleEditor"}));
    Target.Calls.clear();
    // An active window with nothing left to close gets the Esc itself. This last step goes through
    // the key dispatcher, which also shows that Esc is bound to the chain.
    Target.Active = true;
    EXPECT_TRUE(Press("Esc"));
    EXPECT_EQ(Target.Calls, QStringList({"Escape"}));
}

TEST_F(ElementCommands, GoToElementReadsTheNumberLoosely)
{
    // Twelve more elements bring the count to at least 13, so that 12 and 5 are numbers in range
    // and 999 is not. Element 5 is then deleted, to have a number that exists but cannot be shown.
    for (int i = 0; i < 12; ++i)
        ASSERT_GT(Db()->AddNewElement(-1, 1, dmOnNode, etTopic), 1);
    const int count = Db()->ItemInfoSize();
    ASSERT_GE(count, 13);
    ASSERT_TRUE(Db()->DeleteNode(5));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A text that is no element number shows, after the loop, that typed numbers leave the
    // clipboard alone.
    clipboard->setText(QStringLiteral("unrelated"));

    const struct {
        QStringList Answers; // typed in turn; "" cancels
        // What each box offered, in turn. The first offers the argument 1, and after a refused
        // answer the next offers the number that was read: "none" reads as 0, so the second box
        // shows 0 and "3" is then accepted.
        QStringList Proposed;
        int Result;
    } cases[] = {
        {{"#12"}, {"1"}, 12},
        {{" 12. "}, {"1"}, 12},
        {{"1,2"}, {"1"}, 12},
        {{"none", "3"}, {"1", "0"}, 3},
        {{"999", "4"}, {"1", "999"}, 4},
        {{""}, {"1"}, 0},
    };
    for (const auto &c : cases) {
        Proposed.clear();
        // All answers are queued before the call, because GetElementNoDlg keeps opening boxes
        // until a number is accepted or the box is cancelled, which gives 0.
        for (const QString &a : c.Answers)
            Messages.Answer(Type(a), a.isEmpty() ? "Cancel" : "OK");
        EXPECT_EQ(Main()->GetElementNoDlg(1), c.Result) << c.Answers.join('|').toStdString();
        EXPECT_EQ(Proposed.join('|').toStdString(), c.Proposed.join('|').toStdString()) << c.Answers.join('|').toStdString();
    }
    EXPECT_EQ(clipboard->text(), "unrelated");

    // A deleted element is named and nothing is shown.
    Messages.Answer(Type("5"), "OK");
    Main()->MIGoToClick();
    EXPECT_EQ(Messages.Last(), "Element #5 has been deleted");
    // Only the focus goes back to the window; a NewElement call here would mean that the deleted
    // element was loaded.
    EXPECT_EQ(Target.Calls, QStringList({"SetDefaultFocus"}));

    // A number pasted from the clipboard is marked there as used; the marked
    // text reads the same and stays.
    Target.Calls.clear();
    clipboard->setText(QStringLiteral("12"));
    Messages.Answer(Type("12"), "OK");
    Main()->MIGoToClick();
    EXPECT_EQ(Target.Calls, QStringList({"NewElement 12"}));
    EXPECT_EQ(clipboard->text(), "#12");
    // The clipboard already holds "#12" at this point, so a second use must not turn it into
    // "##12".
    Messages.Answer(Type("#12"), "OK");
    EXPECT_EQ(Main()->GetElementNoDlg(1), 12);
    EXPECT_EQ(clipboard->text(), "#12");
}

TEST_F(ElementCommands, ComponentsAreAddedWithTheirStatesAndShares)
{
    // The buttons pass this as a third value between the state and the share; the menu entries
    // call AddComponent, which has no such value.
    const QString tiled = QString::number(ctTile);
    const struct {
        const char *Command;
        bool Button;
        // The expected text is built from the enum values, so renumbering an enum does not break
        // the table. The last figure is the share, which may differ between a menu entry and a
        // button for the same type: images get 0.5 from the menu and 0.3 from the button.
        QString Call;
    } cases[] = {
        {"MIAddImage", false, QStringLiteral("AddComponent %1 %2 0.5").arg(ctImage).arg(stDrag)},
        {"MIAddSound", false, QStringLiteral("AddComponent %1 %2 0.3").arg(ctSound).arg(stDrag)},
        {"MIAddVideoComponent", false, QStringLiteral("AddComponent %1 %2 0.6").arg(ctVideo).arg(stDrag)},
        {"MIAddHTML", false, QStringLiteral("AddComponent %1 %2 0.9").arg(ctHTM).arg(stEdit)},
        {"MIAddText", false, QStringLiteral("AddComponent %1 %2 0.4").arg(ctText).arg(stEdit)},
        {"MIAddSpell", false, QStringLiteral("AddComponent %1 %2 0.1").arg(ctSpell).arg(stDrag)},
        {"TextButton", true, QStringLiteral("AddComponentExt %1 %2 %3 0.5").arg(ctText).arg(stDrag).arg(tiled)},
        {"ToolButton19", true, QStringLiteral("AddComponentExt %1 %2 %3 0.5").arg(ctRTF).arg(stDrag).arg(tiled)},
        {"HTMLBtn", true, QStringLiteral("AddComponentExt %1 %2 %3 0.6").arg(ctHTM).arg(stDrag).arg(tiled)},
        {"ToolButton37", true, QStringLiteral("AddComponentExt %1 %2 %3 0.3").arg(ctSpell).arg(stDrag).arg(tiled)},
        {"ToolButton46", true, QStringLiteral("AddComponentExt %1 %2 %3 0.3").arg(ctImage).arg(stDrag).arg(tiled)},
        {"ToolButton50", true, QStringLiteral("AddComponentExt %1 %2 %3 0.3").arg(ctSound).arg(stDrag).arg(tiled)},
        {"ToolButton51", true, QStringLiteral("AddComponentExt %1 %2 %3 0.4").arg(ctVideo).arg(stDrag).arg(tiled)},
        {"BinaryBtn", true, QStringLiteral("AddComponentExt %1 %2 %3 0.5").arg(ctBinary).arg(stDrag).arg(tiled)},
        {"CreateScript", true, QStringLiteral("AddComponentExt %1 %2 %3 0.2").arg(ctScript).arg(stDrag).arg(tiled)},
        {"ToolButton54", true, QStringLiteral("AddComponentExt %1 %2 %3 0.5").arg(ctOLE).arg(stDrag).arg(tiled)},
        {"ToolButton56", true, QStringLiteral("AddComponentExt %1 %2 %3 0.2").arg(ctEllipse).arg(stDrag).arg(tiled)},
        {"ToolButton57", true, QStringLiteral("AddComponentExt %1 %2 %3 0.2").arg(ctRect).arg(stDrag).arg(tiled)},
        {"ToolButton58", true, QStringLiteral("AddComponentExt %1 %2 %3 0.2").arg(ctRRect).arg(stDrag).arg(tiled)},
    };
    for (const auto &c : cases) {
        Target.Calls.clear();
        if (c.Button) {
            QToolButton *button = Button(c.Command);
            ASSERT_NE(button, nullptr) << c.Command;
            // A disabled button ignores click, so one that is off at the starting level would show
            // up as an empty call list.
            button->click();
        } else {
            Click(c.Command);
        }
        EXPECT_EQ(Target.Calls, QStringList({c.Call})) << c.Command;
    }
}

TEST_F(ElementCommands, ClozeAndReferenceKeysActOnlyInAnEditedText)
{
    // Alt+Z needs an HTML, plain or RTF text in the stEdit state, while Alt+Q needs HTML in that
    // state. The rows with no calls change either the type or the state, to show that both
    // conditions count.
    const struct {
        TComponentType Type;
        TDisplayState State;
        const char *Key;
        QStringList Calls;
    } cases[] = {
        {ctHTM, stDisplay, "Alt+Z", {}},
        {ctHTM, stEdit, "Alt+Z", {"GenerateClozeDeletion 1 0"}},
        {ctText, stEdit, "Alt+Z", {"GenerateClozeDeletion 1 0"}},
        {ctRTF, stEdit, "Alt+Z", {"GenerateClozeDeletion 1 0"}},
        {ctSpell, stEdit, "Alt+Z", {}},
        {ctHTM, stEdit, "Alt+Q", {"MISelectReferenceClick"}},
        {ctHTM, stDrag, "Alt+Q", {}},
        {ctRTF, stEdit, "Alt+Q", {}},
    };
    for (const auto &c : cases) {
        // Types and States run in parallel and Current counts from 1, so component 1 is the first
        // entry of both lists.
        Target.Types = {c.Type};
        Target.States = {c.State};
        Target.Current = 1;
        Target.Calls.clear();
        Press(c.Key);
        EXPECT_EQ(Target.Calls, c.Calls) << c.Key << " " << int(c.Type) << " " << int(c.State);
    }
    // Without a current component neither key does anything.
    Target.Current = 0;
    Target.Calls.clear();
    Press("Alt+Z");
    Press("Alt+Q");
    EXPECT_TRUE(Target.Calls.isEmpty());
}

TEST_F(ElementCommands, InsertHRNeedsAnHTMLComponentAndEditsIt)
{
    Press("Shift+Alt+H");
    EXPECT_EQ(Messages.Last(), "No component selected");
    // Two components let one target serve both cases: number 1 is a plain text and is refused
    // although it is being edited, number 2 is HTML and is accepted although it is only displayed.
    Target.Types = {ctText, ctHTM};
    Target.States = {stEdit, stDisplay};
    Target.Current = 1;
    Press("Shift+Alt+H");
    EXPECT_EQ(Messages.Last(), "Only HTML components support horizontal lines");
    EXPECT_TRUE(Target.Calls.isEmpty());
    Target.Current = 2;
    const int shown = Messages.Shown();
    Press("Shift+Alt+H");
    EXPECT_EQ(Messages.Shown(), shown);
    // The component is switched to editing before the line is inserted, and the recorded order
    // holds the command to that.
    EXPECT_EQ(Target.Calls, QStringList({QStringLiteral("SetComponentState 2 %1").arg(stEdit), "ReplaceSelection 2 <hr>"}));
}

TEST_F(ElementCommands, PictureProcessingTakesTheFirstImage)
{
    Target.Types = {ctText};
    Target.States = {stDisplay};
    Target.Current = 1;
    Press("Ctrl+Shift+F8");
    EXPECT_EQ(Messages.Last(), "No images to process");
    EXPECT_EQ(Target.Calls, QStringList({"SetDefaultFocus"}));
    // With images at 2 and 3 and the text still current, the command has to search from the start:
    // it makes 2 current and then opens the zoom options for it.
    Target.Types = {ctText, ctImage, ctImage};
    Target.States = {stDisplay, stDisplay, stDisplay};
    Target.Calls.clear();
    Press("Ctrl+Shift+F8");
    EXPECT_EQ(Target.Calls, QStringList({"MakeCurrent 2", "MIZoomOptionsClick"}));
}

TEST_F(ElementCommands, ACancelledTaskLeavesNoElement)
{
    // Cancelled: the new element goes at once, without a question; accepted
    // or never added: nothing is deleted.
    const struct {
        TElementTarget::TTaskAdding Adding;
        QStringList Calls;
    } cases[] = {
        {TElementTarget::taCancelled, {"BringToFront", "AddNewTask", "DeleteElementExt 0"}},
        {TElementTarget::taAdded, {"BringToFront", "AddNewTask"}},
        {TElementTarget::taNone, {"BringToFront", "AddNewTask"}},
    };
    for (const auto &c : cases) {
        // The same entry is clicked each time, so the outcome set here is all that can change the
        // calls.
        Target.TaskAdding = c.Adding;
        Target.Calls.clear();
        Click("MIAddNewTask");
        EXPECT_EQ(Target.Calls, c.Calls) << int(c.Adding);
    }
}

TEST_F(ElementCommands, TheComponentMenuButtonExplainsAnElementWithoutComponents)
{
    // The level is raised first because the menu buttons are disabled at lower ones, and a
    // disabled button would ignore the click and show no message.
    Main()->SetLevel(levProfessional);
    QToolButton *button = Button("CompMenu1");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(Messages.Last(), "Use Edit : Add components to add texts, pictures, sounds, etc.");
    EXPECT_TRUE(Target.Calls.isEmpty());
    Target.Types = {ctText};
    Target.States = {stDisplay};
    Target.Current = 1;
    const int shown = Messages.Shown();
    button->click();
    // Last still holds the earlier hint, so the count is what shows that no new message came up.
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(Target.Calls, QStringList({"OpenComponentMenu 1", "BringToFront"}));
    // Below the Middle level the menu buttons are off.
    Main()->SetLevel(levBasic);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(Button("ElMenu2")->isEnabled());
    // This button stays enabled, so the level switches off the menu buttons and not the whole bar.
    EXPECT_TRUE(Button("HTMLBtn")->isEnabled());
}

TEST_F(ElementCommands, TheLearnPanelTabsShowTheProgramsToolBars)
{
    // Beginners see no learn panel.
    Main()->SetLevel(levProfessional);
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    ASSERT_NE(form, nullptr);
    form->showNormal();
    // Showing the form and changing tabs may leave events waiting; they are processed before the
    // state of the widgets is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    // The loop leaves out ltLearn, which shows the form's own LearnBar and not a tool bar of the
    // main window.
    for (int tab = ltFormat; tab <= ltAlarm; ++tab) {
        form->LearnbarTabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QWidget *bar = Main()->LearnPanelToolbar(tab);
        ASSERT_NE(bar, nullptr) << tab;
        // The bar must be a child of the form's panel while its tab is open, although it is the
        // main window that hands it out.
        EXPECT_EQ(bar->parentWidget(), form->LearnPanel) << tab;
        // For a widget, isHidden tells whether it was itself hidden, whatever its parents do, so
        // this does not depend on the panel being on screen.
        EXPECT_FALSE(bar->isHidden()) << tab;
        EXPECT_TRUE(form->LearnBar->isHidden()) << tab;
        EXPECT_FALSE(form->LearnPanel->isHidden()) << tab;
        KeepScreenshot(form, QStringLiteral("learnpanel_") + bar->objectName());
    }
    form->LearnbarTabs->setCurrentIndex(ltLearn);
    EXPECT_FALSE(form->LearnBar->isHidden());
}

TEST_F(ElementCommands, TheToolBarsHoldTheTablesButtons)
{
    QStringList bars;
    for (const TToolbarInfo &info : ToolbarList()) {
        QToolBar *bar = Main()->Toolbar(QLatin1String(info.Name));
        ASSERT_NE(bar, nullptr) << info.Name;
        EXPECT_EQ(bar->windowTitle(), QLatin1String(info.Caption));
        bars << bar->objectName();
    }
    // The names are gathered in list order, so this fixes the order of the bars as well as their
    // names.
    EXPECT_EQ(bars, QStringList({"AlarmBar", "FormatBar", "Compose", "Reading", "ToolsBar"}));
    // Every button in table order on its bar, with its hint, taking no focus.
    for (const TToolbarInfo &info : ToolbarList()) {
        if (QLatin1String(info.Name) == QLatin1String("AlarmBar"))
            continue;
        QStringList expected, shown;
        for (const TToolbarButton &row : ToolbarTable())
            if (QLatin1String(row.Bar) == QLatin1String(info.Name))
                expected << row.Name;
        // An action on a bar may have some other widget or none, such as a separator; the cast
        // keeps just the tool buttons.
        for (QAction *action : Main()->Toolbar(QLatin1String(info.Name))->actions())
            if (auto *button = qobject_cast<QToolButton *>(
                    Main()->Toolbar(QLatin1String(info.Name))->widgetForAction(action))) {
                shown << button->objectName();
                EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
            }
        // Comparing whole lists catches a missing, an extra and a misplaced button alike.
        EXPECT_EQ(shown, expected) << info.Name;
    }
    for (const TToolbarButton &row : ToolbarTable())
        EXPECT_EQ(Button(row.Name)->toolTip(), QLatin1String(row.Hint)) << row.Name;
    // The loop above compares the hints with the table they come from, so one hint is written out
    // to notice a change in the table itself.
    EXPECT_EQ(Button("HTMLBtn")->toolTip(),
              "Create a formatted text component (HTML format interpreted as in the in-program browser)");
    // The learn panel's tabs take the bars.
    EXPECT_EQ(Main()->LearnPanelToolbar(1), Main()->Toolbar("FormatBar"));
    EXPECT_EQ(Main()->LearnPanelToolbar(5), Main()->AlarmBar);
    EXPECT_EQ(Main()->LearnPanelToolbar(0), nullptr);

    // The element window's buttons reach the element window; those that say
    // so bring it to the front afterwards.
    Main()->SetLevel(levProfessional);
    for (const TToolbarButton &row : ToolbarTable()) {
        // A component menu button only shows a message while the element has no components, as
        // here, so it would leave the call list empty.
        if (QLatin1String(row.Bar) == QLatin1String("ToolsBar") || row.Kind == tkComponentMenu)
            continue;
        Target.Calls.clear();
        Button(row.Name)->click();
        // Any call will do for the full round; the exact calls of some buttons are listed in the
        // next table.
        EXPECT_FALSE(Target.Calls.isEmpty()) << row.Name;
    }
    const struct {
        const char *Button;
        QStringList Calls;
    } cases[] = {
        {"BoldButton", {"SwapFontStyle 0", "BringToFront"}},
        {"FontDownButton", {"ChangeFontSize -1", "BringToFront"}},
        {"RememberCloze", {"MIRememberClozeClick", "BringToFront"}},
        {"SplitBtn", {"MISplitArticleClick"}},
        {"ElMenu1", {"PopUpElementMenu"}},
        {"EditModeBtn", {QStringLiteral("SetElementState %1").arg(stEdit)}},
    };
    for (const auto &c : cases) {
        Target.Calls.clear();
        Button(c.Button)->click();
        EXPECT_EQ(Target.Calls, c.Calls) << c.Button;
    }
    // The check buttons read their state after the click.
    Button("ViewSourceBtn")->setChecked(false);
    Button("NumberButton")->setChecked(false);
    Target.Calls.clear();
    Button("ViewSourceBtn")->click();
    Button("ViewSourceBtn")->click();
    Button("NumberButton")->click();
    EXPECT_EQ(Target.Calls, QStringList({"SetSourceView 1", "SetSourceView 0", "ShowLabels 1", "BringToFront"}));
}

TEST_F(ElementCommands, TabIsTheElementWindowsOnlyWhileItIsActive)
{
    Target.Active = false;
    // False means that no entry took the key, which leaves Tab free for whatever has the focus.
    // Ctrl+T does the same work without this condition.
    EXPECT_FALSE(Press("Tab"));
    EXPECT_TRUE(Target.Calls.isEmpty());
    EXPECT_TRUE(Press("Ctrl+T"));
    EXPECT_EQ(Target.Calls, QStringList({"BringToFront", "SelectNextComponent"}));
    Target.Active = true;
    Target.Calls.clear();
    EXPECT_TRUE(Press("Tab"));
    EXPECT_EQ(Target.Calls, QStringList({"BringToFront", "SelectNextComponent"}));
}

TEST_F(ElementCommands, HiddenKeysForwardAndShowReferenceDoesNothing)
{
    // Keys and buttons for the same operation may differ in the focus step: Ctrl+B records only
    // the font change, while BoldButton also brings the window to the front. Alt+Backspace is a
    // key that does so too.
    const struct {
        const char *Key;
        QStringList Calls;
    } cases[] = {
        {"Ctrl+Shift+F3", {}},
        {"Ctrl+B", {"SwapFontStyle 0"}},
        {"Ctrl+]", {"ChangeFontSize 1"}},
        {"Ctrl+Shift+1", {"MIParseHTMLClick"}},
        {"Ctrl+Shift+K", {"MILinkMemberClick"}},
        {"Alt+Backspace", {"Undo", "BringToFront"}},
        {"Ctrl+Alt+Left", {"DragLeftClick"}},
        {"Alt+F10", {"PopUpElementMenu"}},
    };
    for (const auto &c : cases) {
        Target.Calls.clear();
        Press(c.Key);
        EXPECT_EQ(Target.Calls, c.Calls) << c.Key;
    }
}

TEST_F(ElementCommands, EditFirstEntriesBringTheWindowUpFirst)
{
    // Calls is not cleared between the two clicks, so one list shows that each entry raises the
    // window before it starts editing.
    Click("MIEditFirstQ");
    Click("MIEditTexts");
    EXPECT_EQ(Target.Calls, QStringList({"BringToFront", "EditFirst Q", "BringToFront", "EditFirst E"}));
    // A pasted mail is scheduled in a day; with nothing pasted the shown
    // element keeps its schedule.
    for (const bool pasted : {true, false}) {
        Target.Calls.clear();
        Target.EMailPasted = pasted;
        Main()->MIEMailCatClick();
        // Only a pasted mail may be followed by ScheduleInInterval; without one the call would
        // change the element that happens to be shown.
        EXPECT_EQ(Target.Calls, pasted ? QStringList({"AddNewEMail", "ScheduleInInterval 1"})
                                       : QStringList({"AddNewEMail"}));
    }
}

} // namespace
