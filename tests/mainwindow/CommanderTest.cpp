// The commander in the running program: filtering by name and by custom
// name, running a command, renaming, the default set kept in
// bin/commands.ini.
#include "StartupFixture.h"
#include "ElementTargetDouble.h"

#include "components/ComponentData.h"
#include "core/dialogs/InputDialogs.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "registries/window/RegistryWindows.h"
#include "mainwindow/dialogs/CommanderDlg.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>

namespace {

// Drives the command dialog of a started program through its two lists, the built-in names and the
// user's own, and checks what running a command leads to. The Commander tests read the calls
// recorded by Target, while the ProgramCommander tests use the program's own element window and
// look at message boxes and the template registry window. Start has to come first in both, since
// the dialogs, the main window and the database are fetched only after it. Positions from Number
// count from 1, but CustomNames is indexed from 0.
class Commander : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Commander.kno"));
        Dialog = qobject_cast<TCommanderDlg *>(StartupWindows().CommanderDlg.data());
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // Dialog without checking it again.
        ASSERT_NE(Dialog, nullptr);
        Dialog->show();
    }
    QStringList Names(bool custom) const
    {
        QStringList names;
        const QListWidget *list = custom ? Dialog->OCommandBox : Dialog->CommandBox;
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
    // Gives the place of a built-in name in the command table, counted from 1, so that 0 can mean
    // an unknown name.
    static int Number(const char *name)
    {
        const auto &commands = CommanderCommands();
        for (size_t i = 0; i < commands.size(); ++i)
            if (QLatin1String(commands[i].Name) == QLatin1String(name))
                return int(i) + 1;
        return 0;
    }

    TRecordingTarget Target;
    TCommanderDlg *Dialog = nullptr;
};

TEST_F(Commander, TypingTheBeginningOfANameFilters)
{
    // With nothing typed yet the list has one row for each command, so a new command changes both
    // numbers.
    ASSERT_EQ(CommanderCommands().size(), 52u);
    EXPECT_EQ(Dialog->CommandBox->count(), 52);
    // Matching ignores case and starts at the beginning of the name: "te" leaves the three
    // Template commands, and "ti" below leaves one.
    Dialog->CommandLine->setText("te");
    KeepScreenshot(Dialog, QStringLiteral("commander"));
    EXPECT_EQ(Names(false), QStringList({"Template: Apply", "Template: Detach", "Template: Impose"}));
    EXPECT_EQ(Dialog->HintArea->text(), "Choose a template that should be used with the current element");
    Dialog->CommandLine->setText("ti");
    EXPECT_EQ(Names(false), QStringList({"Tile components"}));
    // Running it runs the command by its name, and the dialog goes.
    Dialog->Execute();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_TRUE(Target.Calls.contains("MITileComponentsClick"));
    // The dialog finds a command by its first letters, but RunCommand wants the full name and
    // returns false for "Tile".
    EXPECT_FALSE(RunCommand(*Main(), "Tile"));
}

TEST_F(Commander, ACustomNameFindsItsCommand)
{
    Dialog->CommandLine->setText("tile");
    // The answer is queued first because the input box opens and is answered inside RenameClick.
    Messages.Answer([](QDialog *d) { static_cast<TInputDlg *>(d)->Memo1->setPlainText("Arrange pieces"); }, "OK");
    Dialog->RenameClick();
    EXPECT_EQ(Dialog->CustomNames.value(Number("Tile components") - 1), "Arrange pieces");
    Dialog->OCommandLine->setText("ARR");
    EXPECT_TRUE(Dialog->CustomSide());
    EXPECT_EQ(Names(true), QStringList({"Arrange pieces"}));
    EXPECT_EQ(Names(false), QStringList({"Tile components"}));
    // The custom side is the active one here, yet the call recorded is that of "Tile components":
    // a rename changes the name shown, not the command run.
    Dialog->Execute();
    EXPECT_TRUE(Target.Calls.contains("MITileComponentsClick"));
}

TEST_F(Commander, EnterOnAnEmptyListDoesNothing)
{
    Dialog->CommandLine->setText("zzz");
    EXPECT_EQ(Dialog->CommandBox->count(), 0);
    // With no row to run, Execute must return before it hides the dialog or calls the window.
    Dialog->Execute();
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Target.Calls.isEmpty());
}

TEST_F(Commander, DefaultRestoresEveryNameAndTheFileKeepsThem)
{
    Dialog->CustomNames[0] = "Quiet";
    Messages.Answer("No");
    Dialog->DefaultClick();
    EXPECT_EQ(Messages.Last(), "Your customized command names are to be deleted!\r\nRestore the default command set?");
    EXPECT_EQ(Dialog->CustomNames[0], "Quiet");
    Messages.Answer("Yes");
    Dialog->DefaultClick();
    EXPECT_EQ(Dialog->CustomNames[0], "Alarm: Cancel");
    Exit();
    // The file is read after Exit, so the check covers what a closed program leaves on disk.
    TMemIniFile ini(ProgramPath("bin/commands.ini"));
    // Each built-in name is a key and its custom name the value, so after a restore the two are
    // equal. A missing key reads as "?" and fails.
    for (const TCommanderCommand &command : CommanderCommands())
        EXPECT_EQ(ini.ReadString("Commands", command.Name, "?"), QLatin1String(command.Name));
    EXPECT_TRUE(ini.ValueExists("Focus", "Custom commands"));
}

// The commander over the program's own element window: its commands reach
// the window's operations of their names.
class ProgramCommander : public StartupFixture {};

TEST_F(ProgramCommander, CommandsReachTheElementWindowsOperations)
{
    Start(CollectionPath("Operations.kno"));
    TElWind *window = Main()->ElWindLogic();
    ASSERT_NE(window, nullptr);
    const int element = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    auto d = NewComponentData(Db());
    d->SetParentElement(element);
    d->SetDefaultElementParameters();
    d->CreateNewComponent(1, ctText);
    d->SetText(1, "plain");
    d->SetModified(true);
    d->Save(element);
    // The component is saved before the window loads the element, and is then made current, so
    // both commands meet a ctText component.
    window->NewElement(element);
    window->MakeCurrent(1);
    // A plain text takes neither a bullet nor a link: the window says so.
    struct Case {
        const char *command, *message;
    } cases[] = {
        {"Bullet", "Bullets can only be used in HTML components"},
        {"Hyperlink: Element", "Links can only be inserted into HTML texts"},
    };
    for (const Case &c : cases) {
        const int shown = Messages.Shown();
        // True means that the command was found, even though the window then refuses it with a
        // message.
        EXPECT_TRUE(RunCommand(*Main(), c.command));
        // Counting the messages proves that this command raised one, since Last could still hold
        // an earlier text.
        EXPECT_EQ(Messages.Shown(), shown + 1) << c.command;
        EXPECT_EQ(Messages.Last(), QLatin1String(c.message));
    }
}

TEST_F(ProgramCommander, TheHiddenApplyTemplateEntryAsksTheTemplateRegistry)
{
    Start(CollectionPath("Templates.kno"));
    Main()->SetLevel(levProfessional);
    TTemplateRegistry *templates = Db()->TemplateRegistryExt();
    ASSERT_NE(templates, nullptr);
    if (templates->GetLastPosition() < 1)
        templates->AddPredefinedTemplates();
    Main()->ElWindLogic()->NewElement(Db()->AddNewElement(-1, 1, dmOnNode, etTopic));
    // No registry window may be open beforehand, or the last check would pass without the menu
    // entry doing anything.
    ASSERT_EQ(RegistryWindowOf(rtTemplate), nullptr);
    Main()->TheMainMenu()->Item(QStringLiteral("ElWindApplyTemplate"))->trigger();
    EXPECT_NE(RegistryWindowOf(rtTemplate), nullptr);
}

} // namespace
