// The commander in the running program: filtering by name and by custom
// name, running a command, renaming, the default set kept in
// bin/commands.ini.
#include "StartupFixture.h"
#include "ElementTargetDouble.h"

#include "core/dialogs/InputDialogs.h"
#include "mainwindow/dialogs/CommanderDlg.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/Screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>

namespace {

class Commander : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Commander.kno"));
        Dialog = qobject_cast<TCommanderDlg *>(StartupWindows().CommanderDlg.data());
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
    ASSERT_EQ(CommanderCommands().size(), 52u);
    EXPECT_EQ(Dialog->CommandBox->count(), 52);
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
    EXPECT_FALSE(RunCommand(*Main(), "Tile"));
}

TEST_F(Commander, ACustomNameFindsItsCommand)
{
    Dialog->CommandLine->setText("tile");
    Messages.Answer([](QDialog *d) { static_cast<TInputDlg *>(d)->Memo1->setPlainText("Arrange pieces"); }, "OK");
    Dialog->RenameClick();
    EXPECT_EQ(Dialog->CustomNames.value(Number("Tile components") - 1), "Arrange pieces");
    Dialog->OCommandLine->setText("ARR");
    EXPECT_TRUE(Dialog->CustomSide());
    EXPECT_EQ(Names(true), QStringList({"Arrange pieces"}));
    EXPECT_EQ(Names(false), QStringList({"Tile components"}));
    Dialog->Execute();
    EXPECT_TRUE(Target.Calls.contains("MITileComponentsClick"));
}

TEST_F(Commander, EnterOnAnEmptyListDoesNothing)
{
    Dialog->CommandLine->setText("zzz");
    EXPECT_EQ(Dialog->CommandBox->count(), 0);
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
    TMemIniFile ini(ProgramPath("bin/commands.ini"));
    for (const TCommanderCommand &command : CommanderCommands())
        EXPECT_EQ(ini.ReadString("Commands", command.Name, "?"), QLatin1String(command.Name));
    EXPECT_TRUE(ini.ValueExists("Focus", "Custom commands"));
}

} // namespace
