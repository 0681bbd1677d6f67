// The collection password: the rule of acceptance, the dialog, and the one
// opening that asks nothing after the program reopened a collection itself.
#include "support/TestPrinters.h"
#include "StartupFixture.h"

#include "mainwindow/dialogs/PasswordDialog.h"
#include "support/ScriptedAnswerer.h"

#include <QLabel>
#include <QLineEdit>

namespace {

TEST(Password, AcceptedTexts)
{
    struct Case {
        QString stored, typed;
        bool accepted;
    };
    const Case cases[] = {
        {"secret", "secret", true},
        {"secret", "Secret", false},
        {"secret", "", false},
        // The stored password keeps ten characters: a longer one typed whole passes.
        {"abcdefghij", "abcdefghijkl", true},
        {"abcdefghij", "abcdefghij", true},
        {"abcdefghij", "abcdefghi", false},
        // A shorter stored password was not cut: only itself passes.
        {"abc", "abcdefghijklm", false},
        {"abc", "abcd", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.stored + " / " + c.typed).toStdString());
        EXPECT_EQ(PasswordAccepted(c.typed, c.stored), c.accepted);
    }
}

using Passwords = StartupFixture;

TEST_F(Passwords, TheDialogKeepsAskingUntilRightOrCancelled)
{
    Start(CollectionPath("Dialog.kno"));
    EXPECT_EQ(Main()->AskPassword("Enter old password:", ""), 1);

    ScriptedAnswerer script;
    QString prompt;
    bool shownWhileOpen = false;
    script.Then(
        [&](QDialog *d) {
            prompt = d->findChild<QLabel *>("PasswordCommand")->text();
            shownWhileOpen = Main()->PasswordDialog() == d;
            auto *edit = d->findChild<QLineEdit *>("PasswordEdit");
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            edit->setText("wrong");
            d->findChild<QAbstractButton *>("OKBtn")->click();
            EXPECT_TRUE(d->isVisible());
            edit->setText("secret");
        },
        "OKBtn");
    script.Click("Ok"); // the wrong-password message
    EXPECT_EQ(Main()->AskPassword("", "secret"), 1);
    EXPECT_EQ(prompt, "Enter password:");
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_EQ(script.Titles(), QStringList({"Password", "Information"}));
    EXPECT_EQ(Main()->PasswordDialog(), nullptr);

    // Cancel leaves the typed text as it is and answers Cancel.
    QString left;
    script.Then(
        [&](QDialog *d) {
            d->findChild<QLineEdit *>("PasswordEdit")->setText("guess");
            d->findChild<QAbstractButton *>("CancelBtn")->click();
            left = d->findChild<QLineEdit *>("PasswordEdit")->text();
        });
    EXPECT_EQ(Main()->AskPassword("Enter collection password:", "secret"), mrCancel);
    EXPECT_EQ(left, "guess");
    Exit();
}

TEST_F(Passwords, AReopenedCollectionAsksOnceLess)
{
    Start(CollectionPath("Locked.kno"));
    const QString path = Db()->DatabasePath();
    Db()->SetCollectionPassword("secret");
    Main()->CloseOldDatabase();

    ScriptedAnswerer script; // no window is expected unless scripted
    Main()->SkipNextPassword(path);
    ASSERT_TRUE(Main()->OpenNewDatabase(path));
    EXPECT_TRUE(Db()->Opened());
    EXPECT_EQ(script.Shown(), 0);
    Main()->CloseOldDatabase();

    // The next opening asks again.
    script.Then([](QDialog *d) { d->findChild<QLineEdit *>("PasswordEdit")->setText("secret"); }, "OKBtn");
    ASSERT_TRUE(Main()->OpenNewDatabase(path));
    EXPECT_TRUE(Db()->Opened());
    EXPECT_EQ(script.Titles(), QStringList({"Password"}));
    Main()->CloseOldDatabase();

    // Cancelled, the collection stays closed.
    script.Click("CancelBtn");
    QString file = path + ".kno";
    EXPECT_FALSE(Db()->OpenDatabase(file, true));
    EXPECT_FALSE(Db()->Opened());
    EXPECT_EQ(script.Shown(), 2);
    Exit();
}

} // namespace
