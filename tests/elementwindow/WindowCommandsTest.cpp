// The element window's commands that reach other parts of the program from
// its bars and menus: the navigation and learn bars' buttons, the alarm, the
// statistics of the shown element, Find in article, the copy menu, scripts
// that wait for a sound, files opened by a click, and a pasted video address.
#include "elementwindow/ElWindFixture.h"

#include "components/VideoLinks.h"
#include "components/images/Image.h"
#include "components/scripts/HitEditor.h"
#include "components/scripts/ScriptInterpreter.h"
#include "components/web/Web.h"
#include "contents/FindDialog.h"
#include "contents/LeechManager.h"
#include "contents/search/FindDlg.h"
#include "core/Shell.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileBrowser.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "memory/ItemHistories.h"
#include "memory/analysis/IntervalAdvice.h"
#include "memory/analysis/RepetitionSimulator.h"
#include "memory/history/RepHistoryForm.h"
#include "memory/model/MemoryCategories.h"
#include "memory/model/MemoryMatrices.h"
#include "planning/PlanningServices.h"
#include "platform/DateTime.h"
#include "registries/FontRegistry.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"
#include "support/FakeMediaDevice.h"
#include "support/ScriptedAnswerer.h"
#include "support/ScriptedRandom.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The main window's part in these tests: its commands are recorded, and it
// opens a component's media device as the program's main window does.
class TCommandsMain : public TCollectionMainWindow {
public:
    // A device that is already open and called with closeIfOpen is closed and then opened again,
    // so its playing starts afresh; without closeIfOpen an open device is left as it is. Either
    // way the device is open when the call returns, provided Open succeeds.
    void OpenPlayer(TMediaDevice *player, bool closeIfOpen) override
    {
        // The closing has to come before the second test: that test asks IsOpen() again, and it is
        // the Close() here that lets it reopen the device.
        if (closeIfOpen && player->IsOpen())
            player->Close();
        if (!player->IsOpen())
            player->Open();
    }
};

// Every display time but the question: the bit at position stQuestion is cleared from ShownAlways.
// A component with this mask is hidden while the question is asked, and that is what makes the
// tests below treat it as an answer.
constexpr TShowTime AnswerTime = ShownAlways & ~(1u << stQuestion);

} // namespace

// Fixture for the tests of this suite. It puts its own main window into the program's services,
// remembers the user level and starts with a clean memory model. These are states outside the
// window, so TearDown has to put them back or the next test would inherit them.
class WindowCommands : public ElWindFixture {
protected:
    // The base fixture comes first, since the window used here is its work. SetMainWindow returns
    // the services it replaces, and that is the one chance to keep them for TearDown. The form is
    // shown last because isVisible() of a button is true only when its window is shown too, and
    // several tests check just that.
    void SetUp() override
    {
        ElWindFixture::SetUp();
        FOldMain = Services().SetMainWindow(&Commands);
        FOldLevel = QuorvalenLevel();
        MemoryModel().Reset();
        Form->show();
    }
    // Undoes SetUp from the outside in: dialogs and the history window, which may still refer to
    // the collection, are closed before the base fixture takes the rest down. Commands is a member
    // of this fixture, so the services must point to the old main window again before the fixture
    // is destroyed.
    void TearDown() override
    {
        ContentsServices().CloseFindDialogs();
        CloseRepetitionHistory();
        SetQuorvalenLevel(FOldLevel);
        Services().SetMainWindow(FOldMain);
        MemoryModel().Reset();
        ElWindFixture::TearDown();
    }

    // Finds a menu command by its object name anywhere below the form. The check is an EXPECT
    // because an ASSERT cannot stand in a function that returns a value; a wrong name is reported
    // with the name and null is returned.
    QAction *Action(const char *name)
    {
        auto *action = Form->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // The lines of a report the analyses write (CR LF ends).
    QStringList Report(const QString &name) const
    {
        // The last line end is cut off before splitting, so "a\r\nb\r\n" gives two lines and not a
        // third, empty one. An empty text gives an empty list, where split() would give a list of
        // one empty string; the tests can therefore use size() as the count of lines.
        QString text = QString::fromLatin1(FileBytes(CollectionFolder() + QStringLiteral("/reports/") + name));
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }
    // The find dialog's text and its Find button.
    static QLineEdit *FindTextOf(QDialog *dialog) { return dialog->findChild<QLineEdit *>(QStringLiteral("FindText")); }
    static QPushButton *FindNextOf(QDialog *dialog)
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("FindNextBtn"));
    }

    // Records the commands sent to the main window. The services hold a pointer to it from SetUp
    // until TearDown.
    TCommandsMain Commands;
    // Takes the requests to open a file, so that a test can read from OpenedFiles() what was
    // opened and in what order.
    TInstalledLauncher Launcher;

private:
    TMainWindowServices *FOldMain = nullptr;
    TQuorvalenLevel FOldLevel = levBeginner;
};

// ---- The bars and the element menu ----

TEST_F(WindowCommands, BarButtonsAndMenuItemsReachTheMainWindowsCommands)
{
    // Two elements are shown one after the other so that the history has an order to check at the
    // end of the test.
    const int first = AddTopic();
    const int shown = AddTopic();
    W().NewElement(first);
    W().NewElement(shown);
    // A control, the user level it is tried at, whether it should be visible there and the command
    // it should send. CommanderBtn stands here twice because it appears only at the higher level,
    // and HelpBtn three times because its command changes from "help help" to "help index" between
    // levBasic and levMiddle.
    const struct {
        const char *control;
        TQuorvalenLevel level;
        bool visible;
        const char *command;
    } cases[] = {
        {"PickCollection", levBeginner, true, "favorites"},
        {"CommanderBtn", levBasic, false, "commander"},
        {"CommanderBtn", levMiddle, true, "commander"},
        {"HelpBtn", levBeginner, true, "help help"},
        {"HelpBtn", levBasic, true, "help help"},
        {"HelpBtn", levMiddle, true, "help index"},
        {"LearnBarHelp", levBasic, true, "help learnbar"},
        {"HistoryBtn", levBeginner, true, "history browser"},
        {"MIGoToElement", levBeginner, true, "go to"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " at level " + std::to_string(int(c.level)));
        SetQuorvalenLevel(c.level);
        // Setting the level alone is not relied on here: this call brings the window's controls in
        // line with it, so it comes after the level and before any control is looked at.
        W().SetAccessMode();
        // Cleared after the level has been applied, so that the comparison below covers just what
        // the click or the menu item sends.
        Commands.Commands.clear();
        // The name is looked up as a button first. A QAction is no QAbstractButton, so for a menu
        // item such as MIGoToElement the search gives null and the second branch triggers it; the
        // visible column is not checked there. A hidden button can be clicked as well, since
        // click() asks only whether it is enabled, which is why the hidden CommanderBtn still
        // sends its command.
        if (auto *button = Form->findChild<QAbstractButton *>(QLatin1String(c.control))) {
            EXPECT_EQ(button->isVisible(), c.visible);
            EXPECT_TRUE(button->isEnabled());
            button->click();
        } else if (QAction *item = Action(c.control)) {
            item->trigger();
        }
        EXPECT_EQ(Commands.Commands, QStringList{QLatin1String(c.command)});
    }
    // History first puts the shown element into the history it shows.
    EXPECT_EQ(History().BackList.front(), shown);
    // The newest entry is at the front: after showing first and then shown, the list begins with
    // shown, first.
    EXPECT_EQ(History().BackList.at(1), first);
}

TEST_F(WindowCommands, SearchAndReplaceOpenTheirDialogsOverTheCollection)
{
    W().NewElement(AddTopic());
    // The level is raised because the Replace button has to be visible for this test, which the
    // next check confirms before the button is used.
    SetQuorvalenLevel(levMiddle);
    W().SetAccessMode();
    ASSERT_TRUE(Form->ReplaceBtn->isVisible());
    Form->SearchBtn->click();
    ASSERT_NE(FindDialog(), nullptr);
    EXPECT_TRUE(FindDialog()->isVisible());
    EXPECT_EQ(SearchOptions.Mode, FindAllElements);
    // The find dialog is still open here. The mode must change from FindAllElements to
    // SearchReplaceAll, which shows that the second button sets up its own search and does not go
    // on with the first.
    Form->ReplaceBtn->click();
    EXPECT_EQ(SearchOptions.Mode, SearchReplaceAll);
    // The return value tells whether there was a dialog to close, so this one call both checks
    // that the dialog was open and removes it.
    EXPECT_TRUE(CloseReplaceDialog()) << "the replace dialog was open";
}

TEST_F(WindowCommands, TheAlarmMenuSetsStopsAndChoosesTheAlarm)
{
    W().NewElement(AddTopic());
    // The answer is registered before the command is triggered, as the dialog comes up during
    // trigger(). It types 10 minutes into the memo and then presses OK.
    Messages.Answer([](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText("10"); },
                    QStringLiteral("OK"));
    // Taken before the command, so the alarm can only be slightly later than this time plus ten
    // minutes.
    const TDateTime before = Now();
    Action("MISetAlarm")->trigger();
    // Times are in days: ten minutes are 10/1440 of a day, and 2/86400 allows two seconds for the
    // dialog to be answered.
    EXPECT_NEAR(PlanningServices().AlarmTime(), before + 10.0 / 1440, 2.0 / 86400);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Alarm set to go off in 0:10:00 min."))) << Messages.Last().toStdString();

    Action("Cancelalarm1")->trigger();
    // Zero is the value for no alarm set.
    EXPECT_EQ(PlanningServices().AlarmTime(), 0);

    // The sound is a program-wide setting, so the old one is kept here and put back at the end of
    // the test.
    const QString oldSound = ProgramSettings.AlarmFile;
    const QString sound = Outside(QStringLiteral("bell.wav"), "RIFF bell");
    ScriptedAnswerer answers;
    // The file is not picked in the browser's list: the result is written into the dialog directly
    // and the dialog is accepted, which is enough to test what the command does with a chosen
    // file.
    answers.Then([&sound](QDialog *d) {
        auto *browser = dynamic_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr);
        browser->TheResult = sound;
        d->done(QDialog::Accepted);
    });
    Action("Choosemusic1")->trigger();
    // No pending answer means that the browser really came up; without this check a command that
    // did nothing would fail only at the comparison below, with a less clear message.
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(ProgramSettings.AlarmFile, sound);
    ProgramSettings.AlarmFile = oldSound;
}

TEST_F(WindowCommands, EscapeFirstClosesTheRepetitionHistory)
{
    ShowComponents({{ctText, QStringLiteral("one")}});
    // The element is put into editing so that Escape has two things to leave: the history window
    // and the editing. This makes the order of the two visible.
    W().SetElementState(stEdit);
    Action("MIShowRepetitionHistory")->trigger();
    ASSERT_NE(RepHistoryForm, nullptr);
    EXPECT_EQ(RepHistoryForm->Element(), W().TheElement());
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(RepHistoryForm, nullptr);
    EXPECT_EQ(W().ElementState, stEdit) << "only the first step was taken";
    // With the history gone, the same key now ends the editing.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(W().ElementState, stDisplay);
}

TEST_F(WindowCommands, TheLearnBarsEditButtonCyclesTheModes)
{
    ShowComponents({{ctText, QStringLiteral("one")}});
    SetQuorvalenLevel(levBasic);
    W().SetAccessMode();
    ASSERT_TRUE(Form->EditBtn->isVisible());
    // The fourth click is there to show that the cycle closes: edit, drag, display and then edit
    // again.
    for (TDisplayState next : {stEdit, stDrag, stDisplay, stEdit}) {
        Form->EditBtn->click();
        EXPECT_EQ(W().ElementState, next);
    }
}

TEST_F(WindowCommands, EditAndComponentsOfTheElementMenuHoldTheirCommands)
{
    // Asked before this test has put an element into the window, when both submenus must be
    // disabled. The call sets the enabled state of the items, so it has to be repeated after an
    // element is shown.
    Form->ElementMenuPopup();
    EXPECT_FALSE(Form->MIEdit->isEnabled());
    EXPECT_FALSE(Form->MIComponents->isEnabled());
    const int e = AddTopic();
    // A question, a picture and an answer. The picture sits between the texts so that the commands
    // must choose by kind and display time and cannot simply take the next component.
    GiveComponents(e, {{ctText, QStringLiteral("question")}, {ctImage, {}}, {ctText, QStringLiteral("answer"), AnswerTime}});
    W().NewElement(e);
    Form->ElementMenuPopup();
    ASSERT_TRUE(Form->MIEdit->isEnabled());
    ASSERT_TRUE(Form->MIComponents->isEnabled());
    ASSERT_EQ(Form->MIEdit->menu(), Form->EditMenu);
    ASSERT_EQ(Form->MIComponents->menu(), Form->LayoutMenu);

    // The first answer, then every text, goes into editing.
    Action("MIEditFirstAnswer")->trigger();
    // Component 3 is the first one not shown with the question, so it is the first answer;
    // component 1 must stay out of editing.
    EXPECT_EQ(W().ComponentData->GetState(3), stEdit);
    EXPECT_EQ(W().ComponentData->GetState(1), stDisplay);
    Action("MIEditAll")->trigger();
    EXPECT_EQ(W().ComponentData->GetState(1), stEdit);
    EXPECT_NE(W().ComponentData->GetState(2), stEdit) << "a picture is no text";
    // Leaves the editing begun by the two commands before a component is added.
    W().Escape();

    // Searched below LayoutMenu and not below the form, so the test also shows that the command
    // belongs to this menu.
    QAction *add = Form->LayoutMenu->findChild<QAction *>(QStringLiteral("MIAddTextComponent"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    // The new component comes after the three existing ones and has number 4.
    EXPECT_EQ(W().ComponentNo(), 4);
    EXPECT_EQ(W().GetType(4), ctText);
}

TEST_F(WindowCommands, TheCopyMenuCopiesQuestionAndAnswerOrTheTexts)
{
    const int e = AddTopic();
    // The second text has AnswerTime, and that alone makes it the answer of the Q&A copied below.
    GiveComponents(e, {{ctText, QStringLiteral("Capital of France?")}, {ctText, QStringLiteral("Paris"), AnswerTime}});
    W().NewElement(e);
    const QString rule(25, u'=');
    // The closing line of a copied text. For element 7 it is 25 equal signs, ElNo=7, 25 equal
    // signs and a line end.
    const QString end = rule + QStringLiteral("ElNo=") + QString::number(e) + rule + QStringLiteral("\r\n");
    // The items are enabled by the handler of aboutToShow. Emitting the signal runs that handler
    // without opening the menu, which would wait for the user.
    emit Form->CopyMenu->aboutToShow();
    for (const char *name : {"MICopyComponent", "MICopyQA", "MICopyText", "MICopyElement"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;

    Action("MICopyQA")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Q: Capital of France?\r\nA: Paris\r\n") + end);
    Action("MICopyText")->trigger();
    const QString texts = QApplication::clipboard()->text();
    EXPECT_TRUE(texts.endsWith(end)) << texts.toStdString();
    // Question before answer. indexOf() gives -1 for a missing text, which would also count as
    // earlier, so the next line makes sure that the question is there at all.
    EXPECT_LT(texts.indexOf(QStringLiteral("Capital of France?")), texts.indexOf(QStringLiteral("Paris")));
    EXPECT_GE(texts.indexOf(QStringLiteral("Capital of France?")), 0);

    // Without an answer there is no Q&A to copy.
    ShowComponents({{ctText, QStringLiteral("alone")}});
    // The enabled states date from the previous element until the signal is sent again.
    emit Form->CopyMenu->aboutToShow();
    EXPECT_FALSE(Action("MICopyQA")->isEnabled());
    EXPECT_TRUE(Action("MICopyText")->isEnabled());
}

// The Copy button copies the selection of the text being edited; with no
// text edited (a question shown, a picture current) it copies the whole
// element as text.
TEST_F(WindowCommands, TheCopyButtonCopiesTheEditedSelectionElseTheWholeElement)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("Capital of France?")}, {ctImage, QString()}});
    W().NewElement(e);
    auto *copy = Form->findChild<QToolButton *>(QStringLiteral("CopyBtn"));
    ASSERT_NE(copy, nullptr);
    QString whole;
    // The expected text is taken from the window itself, so the test compares the button with the
    // window's own export and does not depend on its exact layout.
    ASSERT_TRUE(W().GetElementAsText(whole));
    ASSERT_TRUE(whole.contains(QStringLiteral("Capital of France?"))) << whole.toStdString();

    struct Case {
        int current;
        bool edited;
        QString copied;
    };
    // The edited case must be the last: nothing in the loop takes component 1 out of editing
    // again, and the first two cases need an element with no text being edited.
    const Case cases[] = {
        {1, false, whole},
        {2, false, whole},
        {1, true, QStringLiteral("Capital")},
    };
    for (const Case &c : cases) {
        // A known text goes in first, so that a click which copies nothing fails here and does not
        // pass on what the previous case left behind.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        W().TheCurrentComponent = uint8_t(c.current);
        if (c.edited) {
            W().SetState(1, stEdit);
            // Selects from 0 to 7, the seven letters of "Capital".
            W().SetTextSelection(1, 0, 7);
        }
        copy->click();
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied) << c.current << " " << c.edited;
    }
}

// Delete of the clipboard menu on a picture takes the picture's registry
// link away, after its question.
TEST_F(WindowCommands, DeleteOfTheClipboardMenuUnlinksACurrentPicture)
{
    const int picture = Db->ImageRegistry->ImportFile(Picture("sky.png", QSize(8, 8)), QStringLiteral("sky"));
    ShowComponents({{ctText, QStringLiteral("Which sky?")}, {ctImage, QString()}});
    W().SetComponentItem(2, picture, rtImage);
    W().TheCurrentComponent = 2;
    QString asked;
    ScriptedAnswerer answers;
    // Two questions are expected, in this order: the removal of the link is confirmed with Yes,
    // and the offer that follows, to delete the picture itself, is refused with No.
    answers.Then([&asked](QDialog *d) { asked = DialogText(d); }, QStringLiteral("Yes"));
    // The picture, used nowhere else now, stays in its registry.
    answers.Click(QStringLiteral("No"));
    Action("MIDeleteContent")->trigger();
    // Zero shows that both questions were asked, so the second answer was used too.
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Delete registry link?"))) << asked.toStdString();
    // Item 0 stands for no linked member.
    EXPECT_EQ(W().ComponentData->GetComponentItem(2), 0);
}

TEST_F(WindowCommands, TextMenuItemsSetReadOnlyCaseSensitiveAndPasteHTML)
{
    ShowComponents({{ctHTM, QStringLiteral("<p>start</p>")}, {ctSpell, QStringLiteral("Word")}});
    W().TheCurrentComponent = 1;
    W().SetState(1, stEdit);
    // Cleared once the text is in editing, so that the modSource flag checked below can come only
    // from the read-only command.
    W().ModifyStatus = 0;
    emit Form->TextsMenu->aboutToShow();
    ASSERT_TRUE(Form->MIReadOnly->isEnabled());
    Form->MIReadOnly->trigger();
    EXPECT_TRUE(W().ComponentData->GetReadOnly(1));
    // Making a text read-only while it is edited also takes it out of editing; the browser control
    // follows with its own ReadOnly flag and without the program's menu.
    EXPECT_EQ(W().ComponentData->GetState(1), stDisplay);
    ASSERT_NE(W().Web(1), nullptr);
    EXPECT_TRUE(W().Web(1)->ReadOnly);
    EXPECT_FALSE(W().Web(1)->QuorvalenMenu);
    EXPECT_NE(W().ModifyStatus & ModifyFlags(modSource), 0);
    // A read-only text takes no pasted HTML.
    QApplication::clipboard()->setText(QStringLiteral("<b>pasted</b>"));
    // The clipboard keeps its text through the next steps, so the same paste can be tried again
    // once the text is writable.
    Form->MIPasteHTML->trigger();
    EXPECT_FALSE(W().Web(1)->SourceText(false).contains(QStringLiteral("pasted")));
    emit Form->TextsMenu->aboutToShow();
    // The item works as a switch: the second trigger takes the read-only state away from both the
    // stored data and the browser control.
    Form->MIReadOnly->trigger();
    EXPECT_FALSE(W().ComponentData->GetReadOnly(1));
    EXPECT_FALSE(W().Web(1)->ReadOnly);

    Form->MIPasteHTML->trigger();
    const QString source = W().Web(1)->SourceText(false);
    EXPECT_TRUE(source.contains(QStringLiteral("pasted"))) << source.toStdString();
    // The first check would also pass if the tags had been pasted as visible characters; this one
    // asks for real markup. The source is lowered first so that the case of the tags does not
    // matter.
    EXPECT_TRUE(source.toLower().contains(QStringLiteral("<b>pasted</b>"))) << source.toStdString();
    EXPECT_TRUE(W().Web(1)->Modified);

    // Case sensitivity is tried on the spelling component, so the current component changes and
    // the menu has to be prepared for it anew.
    W().TheCurrentComponent = 2;
    emit Form->TextsMenu->aboutToShow();
    ASSERT_TRUE(Form->MICaseSensitive->isEnabled());
    EXPECT_FALSE(W().ComponentData->GetCaseSensitive(2));
    Form->MICaseSensitive->trigger();
    EXPECT_TRUE(W().ComponentData->GetCaseSensitive(2));
    // The check mark is read after the menu has been prepared again, so it must reflect the
    // component's stored setting.
    emit Form->TextsMenu->aboutToShow();
    EXPECT_TRUE(Form->MICaseSensitive->isChecked());
}

TEST_F(WindowCommands, TheBrowserMenuGivesTheTextTheBrowsersOwnMenu)
{
    ShowComponents({{ctHTM, QStringLiteral("<p>text</p>")}});
    W().SetState(1, stEdit);
    ASSERT_TRUE(W().Web(1)->QuorvalenMenu);
    // Another button is made the default first. Otherwise the check at the end could pass just
    // because Learn had been the default all along.
    Form->AddNew->setDefault(true);
    QAction *browser = Form->ComponentMenu->findChild<QAction *>(QStringLiteral("MIBrowserMenu"));
    ASSERT_NE(browser, nullptr);
    browser->trigger();
    EXPECT_FALSE(W().Web(1)->QuorvalenMenu);
    // The command also ends the editing, so the browser's menu goes with a text that is only
    // displayed.
    EXPECT_EQ(W().ComponentData->GetState(1), stDisplay);
    EXPECT_TRUE(Form->Learn->isDefault());
}

TEST_F(WindowCommands, TheLeechManagersParametersOpenTheShownElementsParameters)
{
    const int e = AddTopic();
    W().NewElement(e);
    TLeechTarget target;
    ScriptedAnswerer answers;
    int shownFor = 0;
    // The first answer presses the Parameters button of the leech dialog; the second is then met
    // by the dialog this button brings up. The answers are used in the order in which they are
    // added.
    answers.Then([](QDialog *d) {
        auto *leech = dynamic_cast<TLeechManagerDlg *>(d);
        ASSERT_NE(leech, nullptr);
        leech->ParametersBtn->click();
    });
    answers.Then([&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("ElParamDlg"));
        // Read while the parameters dialog is open, because the point is which element the window
        // shows at that moment.
        shownFor = W().TheElement();
    }, QStringLiteral("CancelBtn"));
    ShowLeechManagerDialog(target);
    EXPECT_EQ(answers.Pending(), 0);
    // Exactly two dialogs: the leech manager and the parameters, with no question or message
    // between them.
    EXPECT_EQ(answers.Titles().size(), 2);
    EXPECT_EQ(shownFor, e);
}

TEST_F(WindowCommands, ALinkedMemberImposesOnTheSourceOnlyForATemplateExtra)
{
    const int picture = Db->ImageRegistry->ImportFile(Picture("sky.png", QSize(8, 8)), QStringLiteral("sky"));
    ASSERT_GT(picture, 0);
    // An element of one picture that takes a template of two pictures: the
    // template's second picture gets nothing of the element.
    const int layout = AddTopic();
    GiveComponents(layout, {{ctImage, {}}, {ctImage, {}}});
    // The template is made from the element in the window, so the layout has to be shown before it
    // is saved.
    W().NewElement(layout);
    const int templ = W().SaveAsNamedTemplate(QStringLiteral("Two pictures"), false);
    ASSERT_GT(templ, 0);
    const int e = AddTopic();
    GiveComponents(e, {{ctImage, {}}});
    W().NewElement(e);
    // The element has one picture and the template two, so the window then has two components. The
    // first is filled by the element; the second exists only through the template and is its
    // extra.
    W().UseTemplate(templ, tmApply);
    ASSERT_EQ(W().TemplateUsed(), templ);
    ASSERT_EQ(W().ComponentNo(), 2);
    ASSERT_FALSE(W().ComponentData->TemplateExtra(1));
    ASSERT_TRUE(W().ComponentData->TemplateExtra(2));
    const struct {
        int comp;
        bool impose;
    } cases[] = {{1, false}, {2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.comp);
        // The flags add up, so they are cleared for each component; otherwise the flag of one case
        // could be taken for that of the next.
        W().ModifyStatus = 0;
        W().SetComponentItem(c.comp, picture, rtImage);
        EXPECT_EQ(W().ComponentData->GetImageItem(c.comp), picture);
        // Both directions are checked: component 1 must leave modImposeOnSource unset and
        // component 2 must set it, while modSource is set for both.
        EXPECT_EQ((W().ModifyStatus & ModifyFlags(modImposeOnSource)) != 0, c.impose);
        EXPECT_NE(W().ModifyStatus & ModifyFlags(modSource), 0);
    }
}

TEST_F(WindowCommands, AFontLinkedToARichTextIsAppliedToItsText)
{
    TFont serif;
    serif.Name = QStringLiteral("Liberation Serif");
    serif.Size = 17;
    TFontRecord record;
    // The registry keeps fonts as records, so the font is converted before it is added as a
    // member.
    FontToFontRecord(serif, record);
    const int member = Db->FontRegistryExt()->AddFontRecord(record, QStringLiteral("Big serif"), false);
    ASSERT_GT(member, 0);
    ShowComponents({{ctRTF, QStringLiteral("Some rich text")}, {ctText, QStringLiteral("plain")}});
    W().SetComponentItem(1, member, rtFont);
    // Linking a font also makes it the collection's default font member.
    EXPECT_EQ(Db->DefaultFontItem, member);
    QTextEdit *edit = W().RichEdit(1);
    ASSERT_NE(edit, nullptr);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    // For a selection, charFormat() gives the format of the character before the cursor's
    // position, which is here the end of the text.
    const QTextCharFormat format = all.charFormat();
    EXPECT_EQ(format.fontPointSize(), 17);
    EXPECT_TRUE(format.fontFamilies().toStringList().contains(QStringLiteral("Liberation Serif")));
    EXPECT_EQ(W().ComponentData->GetFontItem(1), 0) << "the text holds the font, not a font member";
    // A plain text takes the member as its font.
    W().SetComponentItem(2, member, rtFont);
    // The same call ends differently by kind of component: the rich text has the font written into
    // its formatting and its font item stays 0, while the plain text keeps a reference to the
    // member.
    EXPECT_EQ(W().ComponentData->GetFontItem(2), member);
}

TEST_F(WindowCommands, WithFontsInHTMLAnArticleGivesAnEmptyTextItsFontMember)
{
    TFont serif;
    serif.Name = QStringLiteral("Liberation Serif");
    serif.Size = 17;
    TFontRecord record;
    FontToFontRecord(serif, record);
    const int member = Db->FontRegistryExt()->AddFontRecord(record, QStringLiteral("Big serif"), false);
    ASSERT_GT(member, 0);
    const int e = AddTopic();
    GiveComponents(e, {{ctHTM, QStringLiteral("<p>with a font</p>")}, {ctHTM, QStringLiteral("<p>without</p>")}});
    // The font member is written into the stored element, not set through the window, so that the
    // window meets it when it loads the element. Component 2 gets none and serves as the
    // comparison.
    auto d = NewElementData(e);
    d->Load(e);
    d->SetFontItem(1, member);
    d->SetModified(true);
    d->Save(e);
    d->DisposeData();
    // A program-wide setting, kept so that it can be put back after both values have been tried.
    const bool before = SettingsInForce.UseHTMLFont;
    for (const bool use : {true, false}) {
        SettingsInForce.UseHTMLFont = use;
        // Another element is shown in between, so that the article is loaded again under the new
        // setting and not left as it was built under the old one.
        W().NewElement(1);
        W().NewElement(e);
        ASSERT_NE(W().Web(1), nullptr);
        ASSERT_NE(W().Web(2), nullptr);
        if (use) {
            ASSERT_NE(W().Web(1)->DefaultFont, nullptr);
            EXPECT_EQ(W().Web(1)->DefaultFont->Name, serif.Name);
            EXPECT_EQ(W().Web(1)->DefaultFont->Size, serif.Size);
            // A comparison of addresses: without a member the control refers to the collection's
            // own question font, not to a copy with equal values.
            EXPECT_EQ(W().Web(2)->DefaultFont, &Db->QuestionFont);
        } else {
            // With the setting off neither text has a default font, not even the one with a font
            // member.
            EXPECT_EQ(W().Web(1)->DefaultFont, nullptr);
            EXPECT_EQ(W().Web(2)->DefaultFont, nullptr);
        }
    }
    SettingsInForce.UseHTMLFont = before;
}

// ---- Find in article ----

TEST_F(WindowCommands, F3InAnArticleFindsTheNextOccurrence)
{
    // "cat" stands at 4, 28 and 48. The positions count the shown text, so the paragraph tag put
    // around it below does not shift them.
    const QString text = QStringLiteral("The cat sat. A dog ran. The cat slept. One more cat.");
    ShowComponents({{ctHTM, QStringLiteral("<p>") + text + QStringLiteral("</p>")}});
    W().TheCurrentComponent = 1;
    // No search is under way yet, so the first F3 asks for the text to look for. The mode is then
    // SearchHTML because the current component is an article.
    QTest::keyClick(Form.get(), Qt::Key_F3);
    TMyFindDlg *dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(SearchOptions.Mode, SearchHTML);
    FindTextOf(dialog)->setText(QStringLiteral("cat"));
    FindNextOf(dialog)->click();
    // A successful search puts the dialog away; the following F3 presses must go on without
    // bringing it back.
    EXPECT_FALSE(dialog->isVisible());
    TWeb *web = W().Web(1);
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->IsHighlighted);
    int start = -1, length = -1;
    web->GetSelection(start, length);
    EXPECT_EQ(start, text.indexOf(QStringLiteral("cat")));
    EXPECT_EQ(length, 3);
    // Each F3 then moves to the next one.
    for (qsizetype at = text.indexOf(QStringLiteral("cat"), start + 1); at >= 0;
         at = text.indexOf(QStringLiteral("cat"), at + 1)) {
        QTest::keyClick(Form.get(), Qt::Key_F3);
        web->GetSelection(start, length);
        EXPECT_EQ(start, at);
        EXPECT_EQ(length, 3);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(WindowCommands, TheFindDialogFindsEveryOccurrenceInAPlainText)
{
    ShowComponents({{ctText, QStringLiteral("one two one three one")}});
    W().TheCurrentComponent = 1;
    QTest::keyClick(Form.get(), Qt::Key_F3);
    TMyFindDlg *dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SearchOptions.Mode, SearchComponent);
    const QString text = QStringLiteral("one two one three one");
    // Past the last occurrence the search goes round to the first.
    for (qsizetype at : {qsizetype(0), text.indexOf(QStringLiteral("one"), 1), text.lastIndexOf(QStringLiteral("one")),
                         qsizetype(0)}) {
        // The same text is entered again in each round, which must not restart the search: the
        // second round has to give 8 and not 0.
        FindTextOf(dialog)->setText(QStringLiteral("one"));
        FindNextOf(dialog)->click();
        QPlainTextEdit *memo = W().Memo(1);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->textCursor().selectionStart(), at);
        EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("one"));
    }
    FindTextOf(dialog)->setText(QStringLiteral("four"));
    FindNextOf(dialog)->click();
    // Only the beginning is compared; what the message says after the empty line is left open.
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Search string not found: \"four\"\r\n\r\n")))
        << Messages.Last().toStdString();
}

// Letters beyond ASCII are found in any case in an article, a plain text and
// a rich text unless "Match case" is on; the selection covers the text found,
// also after a surrogate pair.
TEST_F(WindowCommands, TheFindDialogFindsLettersOfEveryScriptInAnyCase)
{
    // Positions count UTF-16 units, and the emoji takes two of them. The three words therefore
    // start at 7, 18 and 28; a search that counted the emoji as one character would select one
    // place too early.
    const QString text = QStringLiteral("😀 Ein ÜBERMAẞ an Σωκράτης, übermaß.");
    // The typed text, whether case must match, and the expected start, with -1 for not found. With
    // case matching, the lower-case Greek name has no match because the text has a capital first
    // letter, and the German word is found at 28, past the capitals at 7.
    struct Case {
        QString typed;
        bool matchCase;
        qsizetype at;
    } cases[] = {
        {QStringLiteral("übermaß"), false, text.indexOf(QStringLiteral("ÜBERMAẞ"))},
        {QStringLiteral("σωκράτης"), false, text.indexOf(QStringLiteral("Σωκράτης"))},
        {QStringLiteral("σωκράτης"), true, -1},
        {QStringLiteral("übermaß"), true, text.indexOf(QStringLiteral("übermaß"))},
    };
    for (const TComponentType type : {ctHTM, ctText, ctRTF}) {
        // The article is stored with numeric entities beyond ASCII.
        const QString article = QStringLiteral("<p>") + ToNumericEntities(text) + QStringLiteral("</p>");
        ShowComponents({{type, type == ctHTM ? article : text}});
        W().TheCurrentComponent = 1;
        for (const Case &c : cases) {
            if (type == ctHTM && c.matchCase)
                continue; // an article is searched without regard to case
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(type)).arg(c.typed).toStdString());
            QTest::keyClick(Form.get(), Qt::Key_F3);
            TMyFindDlg *dialog = FindDialog();
            ASSERT_NE(dialog, nullptr);
            FindTextOf(dialog)->setText(c.typed);
            dialog->findChild<QCheckBox *>(QStringLiteral("MatchingCase"))->setChecked(c.matchCase);
            // Earlier searches may have left messages, so the count is taken right before the
            // click and one more is expected when nothing is found.
            const int shown = Messages.Shown();
            FindNextOf(dialog)->click();
            int start = -1, length = -1;
            // The article is asked through its browser control, the other two through their text
            // cursors; a cursor gives the end of the selection, from which the length is worked
            // out.
            if (type == ctHTM) {
                W().Web(1)->GetSelection(start, length);
            } else {
                const QTextCursor cursor = type == ctText ? W().Memo(1)->textCursor() : W().RichEdit(1)->textCursor();
                start = cursor.selectionStart();
                length = cursor.selectionEnd() - start;
            }
            if (c.at < 0) {
                EXPECT_EQ(Messages.Shown(), shown + 1);
                EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Search string not found")));
            } else {
                EXPECT_EQ(start, c.at);
                // The size of the typed text serves as the expected length because the capital and
                // small forms used here take the same number of units: both German words have
                // seven, as the capital sharp s is one letter and not "SS".
                EXPECT_EQ(length, c.typed.size());
            }
        }
    }
}

// ---- The statistics of the shown element ----

class WindowStatistics : public WindowCommands {
protected:
    // The item is made after the base set-up, which provides the collection. The last repetition
    // is a day number and is turned into a date; ten days are added and 10/24 of a day, so the
    // clock stands at ten in the morning. The element is shown last, when the date it is seen at
    // is already in force.
    void SetUp() override
    {
        WindowCommands::SetUp();
        Learned = ItemWithHistory(*Db, {{3, 4}, {7, 4}, {16, 5}, {35, 3}, {1, 0}, {2, 4}});
        TItemInfo record;
        Db->GetItemInfo(Learned, record);
        // Ten days after the last repetition.
        SetClock(Db->DayNoToDate(record.LastRepetition) + 10 + 10.0 / 24);
        W().NewElement(Learned);
    }
    int Learned = 0;
};

TEST_F(WindowStatistics, TheIntervalAdviceShowsTheFiguresOfTheShownItem)
{
    // Replaces the random source for the length of the test. The figures rest on random draws, and
    // the comparison of two whole messages below needs both runs to get the same ones.
    TScriptedRandom random;
    // The best forgetting index: one line for each index from 5 to 20.
    Action("MIBestForgettingIndex")->trigger();
    ASSERT_EQ(Messages.Shown(), 1);
    const QString best = Messages.Last();
    const QStringList lines = best.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 16);
    for (int p = 5; p <= 20; ++p) {
        // The lines start at index 5 of forgetting, so the line for p is at p - 5: 5 is at 0 and
        // 20 at 15.
        const QString &line = lines[p - 5];
        EXPECT_TRUE(line.startsWith(QStringLiteral("FI=%1%, ").arg(p))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(" avg. reps in 30 years"))) << line.toStdString();
        // The second word is the count of repetitions: in "FI=5%, 12 avg. reps" it would be 12. A
        // word that is no number gives 0 and fails.
        EXPECT_GT(line.section(u' ', 1, 1).toInt(), 0) << line.toStdString();
    }
    // The same draws give the same figures as the advice for the item itself.
    ShowOptimumSchedule(Learned, osBestForgettingIndex);
    EXPECT_EQ(Messages.Last(), best);

    // The next-repetition stability starts from the item's present state.
    TItemPresentState state;
    ASSERT_TRUE(PresentItemState(Learned, state));
    Action("MINextRepetitionSInc")->trigger();
    const QString next = Messages.Last();
    EXPECT_TRUE(next.startsWith(QStringLiteral("Maximum expected increase in stability:\r\nInterval: "))) << next.toStdString();
    EXPECT_TRUE(next.contains(QStringLiteral("\r\nCurrent stability: ") + FormatFloat(QStringLiteral("0.##"), state.S)
                              + QStringLiteral("\r\n")))
        << next.toStdString();
    // One heading line and then 30 times the stability in rows, rounded and at most 10950. A
    // stability of 20 gives 600 rows and 601 lines; one of 400 would give 12000 and is held at
    // 10950.
    EXPECT_EQ(Report(QStringLiteral("stability increase.csv")).size(), 1 + std::min(10950, int(std::nearbyint(30 * state.S))));

    // The forgetting-index report: each index from 1 on with its samples,
    // until Cancel in the progress box stops it (what was computed stays).
    QTimer cancel;
    // With an interval of 0 the timer fires each time events are handled, so it acts as soon as
    // the long calculation lets messages through.
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, Form.get(), [this] {
        // The progress box does not exist until the command makes it, and the timer may fire
        // before that or while the box is hidden; in both cases nothing is pressed.
        if (auto *box = Form->findChild<TProgressBox *>(); box && box->isVisible())
            QTest::mousePress(box->Cancel, Qt::LeftButton);
    });
    cancel.start();
    Action("MIOptimumRepetitionSchedule")->trigger();
    // Stopped as soon as the command returns, so that it cannot cancel another progress box later.
    cancel.stop();
    const QStringList report = Report(QStringLiteral("optimum schedule.csv"));
    // At least one index was finished, and fewer than 98, which shows that Cancel took effect
    // before the end.
    ASSERT_GE(report.size(), 1 + 1);
    ASSERT_LT(report.size(), 1 + 98);
    EXPECT_EQ(report[0], QStringLiteral("Forgetting index [%], Reps, Final stability [days], Samples"));
    for (int p = 1; p < report.size(); ++p) {
        const QStringList cells = report[p].split(u',');
        ASSERT_EQ(cells.size(), 4) << report[p].toStdString();
        EXPECT_EQ(cells[0].toInt(), p);
        // The samples grow with the index but more and more slowly: 400 * 1 / 11 is 36 after
        // rounding, and 400 * 10 / 20 is 200.
        EXPECT_EQ(cells[3].toInt(), int(std::nearbyint(400.0 * p / (p + 10)))) << report[p].toStdString();
    }
    QStringList names;
    for (const QString &file : Launcher.OpenedFiles())
        names << QFileInfo(file).fileName();
    // The best forgetting index is missing here because it is given as a message only; the other
    // two commands each open the report they write.
    EXPECT_EQ(names, QStringList({QStringLiteral("stability increase.csv"), QStringLiteral("optimum schedule.csv")}));
}

TEST_F(WindowStatistics, TheSimulatorAndTheDifficultyAnalysisWorkOnTheShownItem)
{
    QString title, best, cheapest;
    // The whole visit to the simulator takes place in this answer, since the dialog is open only
    // while the command runs; what is checked later is copied out into the strings.
    Messages.Answer(
        [&](QDialog *d) {
            title = d->windowTitle();
            auto *dialog = dynamic_cast<TRepSimDlg *>(d);
            ASSERT_NE(dialog, nullptr);
            // The first trial lets messages through; Stop ends the search there.
            QTimer::singleShot(0, dialog, [dialog] { dialog->Stop->click(); });
            // The search runs inside this click, so the stop has to be queued before it. The
            // labels are read when the click returns, after the search has ended.
            dialog->Simulate->click();
            best = dialog->BestStabilityL->text();
            cheapest = dialog->MinimumRepsL->text();
            KeepScreenshot(dialog, QStringLiteral("repetition_simulator"));
        },
        QStringLiteral("Button2"));
    Action("MIRepetitionsSimulation")->trigger();
    EXPECT_EQ(title, QStringLiteral("Repetition simulator"));
    const QStringList trial = Report(QStringLiteral("simulation %1.txt").arg(Learned));
    ASSERT_GE(trial.size(), 4);
    EXPECT_EQ(trial[0], QStringLiteral("BEST STABILITY:"));
    const qsizetype lowest = trial.indexOf(QStringLiteral("LOWEST COST:"));
    ASSERT_GT(lowest, 0);
    // Every repetition of the first trial has the forgetting index 10; its
    // count is the fewest repetitions shown.
    const int reps = int(lowest - 3);
    TItemInfo record;
    Db->GetItemInfo(Learned, record);
    // The simulation carries on from the item's real history, so its first repetition has the next
    // number: 7 if the item has had 6.
    EXPECT_TRUE(trial[1].startsWith(QStringLiteral("Rep=%1 Date=").arg(record.Repetitions + 1))) << trial[1].toStdString();
    for (int i = 1; i <= reps; ++i)
        EXPECT_TRUE(trial[i].endsWith(QStringLiteral(", R=0.9"))) << trial[i].toStdString();
    // Only one trial was made, so its count must also be the smallest one shown in the dialog.
    EXPECT_EQ(cheapest, QString::number(reps));
    EXPECT_NE(best, QStringLiteral("0 days"));

    // The difficulty analysis: a line for each category, 50 repetition rows.
    Action("MIDifficultyAnalysis")->trigger();
    const QStringList lines = Report(QStringLiteral("Difficulty.csv"));
    // The parts of the report, 78 lines together. The categories begin at index 2, and 28 lines
    // come before the first repetition row.
    ASSERT_EQ(lines.size(), 2 + 20 + 2 + 3 + 1 + 50);
    EXPECT_EQ(lines[1], QStringLiteral("Category, Difficulty, Deviation"));
    for (int c = 1; c <= 20; ++c)
        EXPECT_EQ(lines[1 + c].section(u',', 0, 1), QString::number(c) + u',' + FormatFloat(QStringLiteral("0.0000"), DifficultyOfCategory(c)));
    // The history's lapse (its sixth record) is the one predicted with an error.
    EXPECT_NE(lines[27 + 6].section(u',', 1, 1), QStringLiteral("-"));
    EXPECT_EQ(lines[27 + 5].section(u',', 1, 1), QStringLiteral("-"));
    QStringList names;
    for (const QString &file : Launcher.OpenedFiles())
        names << QFileInfo(file).fileName();
    EXPECT_EQ(names, QStringList({QStringLiteral("simulation %1.txt").arg(Learned), QStringLiteral("Difficulty.csv")}));
}

// ---- Scripts, files and the clipboard ----

class WindowMedia : public WindowCommands {
protected:
    // A sound member whose file exists.
    int Sound(const QString &name)
    {
        const int posit = Db->SoundRegistry->ImportFile(Outside(name + QStringLiteral(".wav"), "RIFF sound"), name);
        EXPECT_GT(posit, 0);
        return posit;
    }
    // A new topic with these components whose script component (the last)
    // runs the script member, and sound component 2 plays the sound member
    // (0: none); shown. The script runs when its button is clicked, not by
    // itself as well.
    int ScriptElement(const QList<TComp> &comps, int script, int sound = 0)
    {
        const int e = AddTopic();
        GiveComponents(e, comps);
        auto d = NewComponentData(Db.get());
        d->Load(e);
        if (sound)
            d->SetSoundItem(2, sound);
        d->SetScriptItem(int(comps.size()), script);
        d->SetAutoPlay(false);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        W().NewElement(e);
        return e;
    }
    // The cast is valid because Devices, a member of this fixture, supplies the players. A
    // component without a player gives null, which the tests check before use.
    TFakeMediaDevice *Device(int CompNo) { return static_cast<TFakeMediaDevice *>(W().ThePlayer(CompNo)); }

    TFakeMediaDevices Devices;
};

TEST_F(WindowMedia, AScriptGoesOnWhenTheSoundItPlaysEnds)
{
    const int sound = Sound(QStringLiteral("chime"));
    // HIDE 1 is the sign that the script has passed its first line: while component 1 can be seen,
    // the script is still at PLAY 2.
    const int script = Script(QStringLiteral("play then hide"), {QStringLiteral("PLAY 2"), QStringLiteral("HIDE 1")});
    ScriptElement({{ctText, QStringLiteral("shown until the chime ends")}, {ctSound, {}}, {ctScript, {}}}, script,
                  sound);
    ASSERT_NE(W().Object(3), nullptr);
    // Both button texts are read before the start, so the test does not depend on their wording.
    const QString play = W().ComponentData->GetPlayButtonText(3);
    const QString stop = W().ComponentData->GetStopButtonText(3);

    QTest::mouseClick(W().Object(3), Qt::LeftButton, {}, QPoint(5, 5));
    // The script does not have to start within the click; this short wait lets the event loop
    // bring it to the PLAY line.
    QTest::qWait(20);
    ASSERT_NE(Device(2), nullptr);
    EXPECT_EQ(Device(2)->Mode(), mpPlaying);
    // Until the sound ends the script waits, its button in the stop state.
    EXPECT_FALSE(W().Object(1)->isHidden());
    EXPECT_TRUE(Scripts().ScriptRunning);
    EXPECT_EQ(qobject_cast<QToolButton *>(W().Object(3))->text(), stop);

    // Nothing is really played, so the test itself reports the end of the sound. The script goes
    // on through events, hence the wait of up to two seconds on the next line instead of a direct
    // check.
    Device(2)->FinishPlaying();
    EXPECT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }, 2000));
    EXPECT_TRUE(W().Object(1)->isHidden());
    // The button returns to its play text, so the script can be started again.
    EXPECT_EQ(qobject_cast<QToolButton *>(W().Object(3))->text(), play);
}

// A script that plays a sound which cannot be opened goes on as if the sound
// had ended.
TEST_F(WindowMedia, AScriptGoesOnWhenTheSoundItPlaysCannotOpen)
{
    const int sound = Sound(QStringLiteral("gone"));
    // The file is removed after the import: the member is still in the registry and linked to the
    // component, but there is nothing to open.
    ASSERT_TRUE(QFile::remove(Db->SoundRegistry->FilenameFromPosition(sound)));
    const int script = Script(QStringLiteral("play then hide"), {QStringLiteral("PLAY 2"), QStringLiteral("HIDE 1")});
    ScriptElement({{ctText, QStringLiteral("shown until the sound is done")}, {ctSound, {}}, {ctScript, {}}}, script,
                  sound);
    ASSERT_NE(W().Object(3), nullptr);
    QTest::mouseClick(W().Object(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }, 2000));
    // The second line of the script has run although no sound was ever reported as finished.
    EXPECT_TRUE(W().Object(1)->isHidden());
}

TEST_F(WindowMedia, ScriptsChangeTheShownComponents)
{
    // A picture member in BMP format, a red square of 10 pixels.
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(Qt::red);
    const QString bmp = CollectionsFolder() + QStringLiteral("/outside/dot.bmp");
    // QImage::save() does not create folders, so the folder must exist before the picture is
    // written.
    QDir().mkpath(QFileInfo(bmp).path());
    ASSERT_TRUE(square.save(bmp, "BMP"));
    // Taken in as they are (an import would convert the bitmap to a JPEG),
    // without asking their names.
    const int dot = Db->ImageRegistry->ImportObjectFile(bmp, QStringLiteral("dot"), true, false);
    const int tree =
        Db->ImageRegistry->ImportObjectFile(Picture("tree.png", QSize(40, 20)), QStringLiteral("tree"), true, false);
    ASSERT_GT(dot, 0);
    ASSERT_GT(tree, 0);
    // One script line and the check of its effect. Each line gets a new element of its own, so no
    // case sees what an earlier one changed.
    const struct {
        const char *line;
        std::function<void(TElWind &)> check;
    } cases[] = {
        {"DISPLAY 1 tree",
         [](TElWind &w) { EXPECT_EQ(qobject_cast<TImage *>(w.Object(1))->Picture().size(), QSize(40, 20)); }},
        {"FRAME 1 dot",
         [](TElWind &w) {
             const QImage shown = qobject_cast<TImage *>(w.Object(1))->Picture();
             // An ASSERT, because the pixels read next must lie inside the picture.
             ASSERT_EQ(shown.size(), w.Object(1)->size());
             // Centred in the 300 x 50 picture.
             EXPECT_EQ(shown.pixel(150, 25), qRgb(255, 0, 0));
             EXPECT_NE(shown.pixel(5, 5), qRgb(255, 0, 0));
         }},
        {"MOVE 2 40 200", [](TElWind &w) { EXPECT_EQ(w.Object(2)->pos(), QPoint(40, 200)); }},
        {"TOGGLE 2", [](TElWind &w) { EXPECT_TRUE(w.Object(2)->isHidden()); }},
        {"TEXTOUT 2 `quoted`", [](TElWind &w) {
             // The backquotes of the script line are shown as single quotes. The new text is only
             // on the screen; the element's data keep the old one.
             EXPECT_EQ(qobject_cast<QLabel *>(w.Object(2))->text(), QStringLiteral("'quoted'"));
             EXPECT_EQ(w.ComponentData->GetText(2), QStringLiteral("own text")) << "nothing stored";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const int script = Script(QStringLiteral("script %1").arg(c.line), {QLatin1String(c.line)});
        ScriptElement({{ctImage, {}}, {ctText, QStringLiteral("own text")}, {ctScript, {}}}, script);
        QTest::mouseClick(W().Object(3), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }, 2000));
        c.check(W());
        // A script line that is not understood or fails would be expected to show itself as a
        // message, so none may have appeared.
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    }
}

TEST_F(WindowMedia, AMovedComponentTakesItsOwnSizeAtItsNewPlace)
{
    const int script = Script(QStringLiteral("mover"), {QStringLiteral("MOVE 2 40 200")});
    // Component 2 is stored at 10, 70 with 300 x 50.
    ScriptElement({{ctImage, {}}, {ctText, QStringLiteral("own text")}, {ctScript, {}}}, script);
    ASSERT_NE(W().Object(2), nullptr);
    // Shown at another size for a while, as a picture is while it is rescaled.
    W().Object(2)->resize(20, 10);
    QTest::mouseClick(W().Object(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }, 2000));
    // The place comes from the script and the size from the stored component: 300 x 50, not the 20
    // x 10 it had on the screen a moment before.
    EXPECT_EQ(W().Object(2)->geometry(), QRect(40, 200, 300, 50));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(WindowMedia, AClickWithCtrlOrShiftOpensTheFileAsF9Does)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("tree.png", QSize(8, 8)), QStringLiteral("tree"));
    ASSERT_GT(image, 0);
    int at = image;
    TFileStatus status = fsNone;
    const QString file = Db->ImageRegistry->FileFromPosition(at, faFirst, status);
    ASSERT_EQ(status, fsExists);
    const struct {
        const char *name;
        Qt::KeyboardModifiers modifiers;
    } clicks[] = {{"Ctrl+click", Qt::ControlModifier}, {"Shift+click", Qt::ShiftModifier}};
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.name);
        // A new element for each modifier key, so both start from the same state and not from the
        // component the previous click left current.
        ShowComponents({{ctImage, {}}, {ctText, QStringLiteral("words")}});
        W().SetComponentItem(1, image, rtImage);
        Launcher.Opened.clear();
        W().TheCurrentComponent = 1;
        QTest::keyClick(Form.get(), Qt::Key_F9);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(Launcher.OpenedFiles(), QStringList{file});
        // The other component is made current on purpose: the click has to open the file of the
        // picture it hits, and to make that picture current.
        W().TheCurrentComponent = 2;
        QTest::mouseClick(W().Object(1), Qt::LeftButton, c.modifiers, QPoint(2, 2));
        QCoreApplication::sendPostedEvents();
        // The first entry is from F9 and the second from the click, so both ways lead to the same
        // file.
        EXPECT_EQ(Launcher.OpenedFiles(), QStringList({file, file}));
        EXPECT_EQ(W().TheCurrentComponent, 1);
    }
    // "Open in new window" without a hyperlink pointed at opens the current
    // component's file.
    LastHyperlink.clear();
    Launcher.Opened.clear();
    W().TheCurrentComponent = 1;
    Form->MIOpenInNewWindow->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Launcher.OpenedFiles(), QStringList{file});
    // A Ctrl+click on an image ends there, even without a file to show: its
    // hyperlink is not followed.
    const int target = AddTopic();
    ShowComponents({{ctImage, {}}});
    // This picture has a hyperlink but no registry member, so there is no file to open and the
    // link would be the only thing left to follow.
    W().ComponentData->SetHyperlink(1, target);
    Launcher.Opened.clear();
    // Posts from the earlier steps are dropped; otherwise the check that no jump was posted could
    // meet an old one.
    Posts.clear();
    QTest::mouseClick(W().Object(1), Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Launcher.OpenedFiles().isEmpty());
    EXPECT_FALSE(Posted(WM_QV_GOTOELEMENT, target));
    // A plain click follows it.
    QTest::mouseClick(W().Object(1), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(Posted(WM_QV_GOTOELEMENT, target));
}

TEST_F(WindowMedia, EditHitAreaOpensTheEditorOverTheImagesWholePicture)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("map.png", QSize(240, 160)), QStringLiteral("map"));
    ASSERT_GT(image, 0);
    ShowComponents({{ctImage, {}}});
    W().SetComponentItem(1, image, rtImage);
    // A trimmed picture still gives the editor the member's whole picture.
    W().SetTrimPercent(1, 50, 50, 100, 100);
    // The trimming is set in the data only; the component is reloaded so that the window shows the
    // trimmed picture before the editor is opened.
    W().ReloadComponentObject(1);
    W().TheCurrentComponent = 1;
    QSize edited;
    QString text;
    ScriptedAnswerer answers;
    answers.Then([&](QDialog *d) {
        auto *editor = dynamic_cast<THitEditor *>(d);
        ASSERT_NE(editor, nullptr);
        edited = editor->Picture().size();
        // Each press adds one corner to the area, in picture coordinates and in the order of the
        // presses; the memo lists them in that same order.
        editor->Image1MouseDown(QPoint(10, 20));
        editor->Image1MouseDown(QPoint(200, 30));
        editor->Image1MouseDown(QPoint(100, 150));
        text = editor->Memo1->toPlainText();
        KeepScreenshot(editor, QStringLiteral("hit_area_editor"));
    }, QStringLiteral("Close_"));
    QAction *item = Form->ComponentMenu->findChild<QAction *>(QStringLiteral("MIEditHitArea"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Hit-Area Editor")});
    // The full size of the imported picture. A picture cut by the trimming would be smaller.
    EXPECT_EQ(edited, QSize(240, 160));
    EXPECT_EQ(text, QStringLiteral("[(10,20),(200,30),(100,150)]"));
}

TEST_F(WindowMedia, PastingAVideoAddressMakesAVideoElement)
{
    // The button and the menu item are tried with the same address, so both must lead to the same
    // result.
    const struct {
        const char *name;
        std::function<void(TElWindForm &)> paste;
    } pastes[] = {
        {"Paste button", [](TElWindForm &f) { f.PasteBtn->click(); }},
        {"Paste menu item", [](TElWindForm &f) { f.MIComponentPaste->trigger(); }},
    };
    for (const auto &p : pastes) {
        SCOPED_TRACE(p.name);
        ShowComponents({{ctText, QStringLiteral("old text")}});
        // The address has a further parameter after the video's code, to show that the code alone
        // is taken from it.
        QApplication::clipboard()->setText(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=x"));
        p.paste(*Form);
        TComponentData &data = *W().ComponentData;
        // The element had a single text; the paste must have given it at least a second component,
        // and the checks below read component 2.
        ASSERT_GE(data.DComponentNo(), 2);
        EXPECT_EQ(data.GetType(1), ctHTM);
        QString before, id;
        int start = -1, stop = -1, resume = -1, version = 0;
        // The stored text is read back with the program's own parser, so the test asks whether the
        // code can be used again and not how it is written.
        ASSERT_TRUE(ParseYouTubeCode(data.GetText(1), before, id, start, stop, resume, version)) << data.GetText(1).toStdString();
        EXPECT_EQ(id, QStringLiteral("dQw4w9WgXcQ"));
        EXPECT_TRUE(data.GetReadOnly(1));
        // The quote right after the code shows that the address in the second component ends
        // there, with the list parameter left out.
        EXPECT_TRUE(data.GetComponentHTMLText(2).contains(QStringLiteral("?v=dQw4w9WgXcQ\">")));
    }
}
