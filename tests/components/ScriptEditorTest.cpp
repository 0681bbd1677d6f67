// The script editor over a collection's script registry.
#include "components/scripts/ScriptEditor.h"
#include "database/CollectionFixture.h"
#include "database/Database.h"
#include "registries/media/MediaRegistries.h"

#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the script editor dialog against the script registry of a newly created collection.
// Member stores a script with a chosen number of users, a test opens an editor on it, changes the
// memo and clicks or sends keys, and Text reads the member's file back to show what was really
// saved. The answer to a message box has to be given to Messages before the click or key that
// raises the box.
class ScriptEditor : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // The cast gives null for a registry of another class, and the assertion below then keeps
        // the test body from running on a null pointer.
        Scripts = dynamic_cast<TScriptRegistry *>(Db->ScriptRegistry);
        ASSERT_NE(Scripts, nullptr);
    }
    // A script member with the text and users 1..users.
    int Member(const QString &name, const QString &text, int users)
    {
        // The slot comes first because saving and adding users both need its position.
        int at = Scripts->AddMemberSlot(name);
        QStringList lines = text.split(u'\n');
        EXPECT_TRUE(Scripts->SaveScript(lines, at, false));
        for (int u = 1; u <= users; ++u)
            Scripts->AddPositionUser(at, u);
        return at;
    }
    QString Text(int at)
    {
        // Opened without the text flag, so line ends are seen as stored, "\r\n" included. A file
        // that cannot be opened gives a null string, which equals an empty one; the tests
        // therefore compare with real text.
        QFile f(Scripts->FilenameFromPosition(at));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    TScriptRegistry *Scripts = nullptr;
};

TEST_F(ScriptEditor, ASharedScriptAsksWhetherTheChangeIsGlobal)
{
    const int shared = Member(QStringLiteral("Quiz"), QStringLiteral("HIDE 1"), 3);
    TScriptEditor editor(Scripts, shared, 2);
    editor.FormShow();
    // Member added users 1 to 3, and the warning below counts the others: 3 - 1 = 2.
    EXPECT_EQ(editor.UserNo, 3);
    EXPECT_TRUE(editor.Clone->isEnabled());
    // The leading blanks and the empty line are there to be dropped by the save.
    editor.Memo1->setPlainText(QStringLiteral("  SHOW 1\n\n   HIDE 2"));
    EXPECT_TRUE(editor.Modified);

    // Cancel saves nothing and keeps the window.
    Messages.Answer(QStringLiteral("Cancel"));
    editor.OK->click();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Warning! This script is used by 2 other components\r\n"
                                              "Do you want the changes to be global?"));
    // 0 is also the value before the dialog has finished, so the same editor can take the next
    // click.
    EXPECT_EQ(editor.result(), 0);
    EXPECT_EQ(Text(shared), QStringLiteral("HIDE 1\r\n"));

    // No: a copy for this component; the others keep the old text.
    Messages.Answer(QStringLiteral("No"));
    editor.OK->click();
    EXPECT_NE(editor.ScriptItem, shared);
    int clone = editor.ScriptItem;
    EXPECT_EQ(Scripts->GetName(clone), QStringLiteral("New Quiz"));
    // The file ends each line with "\r\n", the last one too, while the memo joins its lines with a
    // bare "\n".
    EXPECT_EQ(Text(editor.ScriptItem), QStringLiteral("SHOW 1\r\nHIDE 2\r\n"));
    EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("SHOW 1\nHIDE 2")); // the saved form
    EXPECT_EQ(Text(shared), QStringLiteral("HIDE 1\r\n"));
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(ScriptEditor, AScriptOfOneUserSavesWithoutAQuestion)
{
    const int own = Member(QStringLiteral("Mine"), QStringLiteral("HIDE 1"), 1);
    TScriptEditor editor(Scripts, own, 1);
    editor.FormShow();
    EXPECT_FALSE(editor.Clone->isEnabled());
    editor.Memo1->setPlainText(QStringLiteral("HIDE 3"));
    editor.SaveBtn->click();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(Text(own), QStringLiteral("HIDE 3\r\n"));
    // Unchanged: OK saves the same text again.
    editor.OK->click();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(Text(own), QStringLiteral("HIDE 3\r\n"));

    // A three-user script answered Yes is overwritten for all.
    const int shared = Member(QStringLiteral("Two"), QStringLiteral("HIDE 1"), 2);
    TScriptEditor second(Scripts, shared, 1);
    second.FormShow();
    second.Memo1->setPlainText(QStringLiteral("HIDE 4"));
    Messages.Answer(QStringLiteral("Yes"));
    second.OK->click();
    // With two users one other is left, 2 - 1 = 1, which also changes the wording of the message.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Warning! This script is used by 1 another component\r\n"
                                              "Do you want the changes to be global?"));
    EXPECT_EQ(second.ScriptItem, shared);
    EXPECT_EQ(Text(shared), QStringLiteral("HIDE 4\r\n"));
}

TEST_F(ScriptEditor, EscInAChangedMemoAsksAndCloses)
{
    const int own = Member(QStringLiteral("Esc"), QStringLiteral("HIDE 1"), 1);
    // "No" goes first: it leaves HIDE 1 in the file, which is the text the "Yes" pass starts from.
    for (const char *answer : {"No", "Yes"}) {
        TScriptEditor editor(Scripts, own, 1);
        editor.FormShow();
        editor.Memo1->setPlainText(QStringLiteral("HIDE 2"));
        // setPlainText clears the document's modified flag, so it is set by hand to stand for
        // typing.
        editor.Memo1->document()->setModified(true);
        Messages.Answer(QString::fromLatin1(answer));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent returns after the key is handled, so the answer and the result can be checked
        // at once.
        QCoreApplication::sendEvent(editor.Memo1, &esc);
        EXPECT_EQ(Messages.Last(), QStringLiteral("Script changed\r\nDo you want to save changes?"));
        EXPECT_EQ(editor.result(), QDialog::Rejected);
        EXPECT_EQ(Text(own), QString::fromLatin1(answer) == QLatin1String("Yes") ? QStringLiteral("HIDE 2\r\n")
                                                                              : QStringLiteral("HIDE 1\r\n"));
    }
}

TEST_F(ScriptEditor, MenuEntriesInsertTheirLinesAtTheCaret)
{
    TScriptEditor editor(Scripts, 0, 1);
    editor.Memo1->setPlainText(QStringLiteral("XY"));
    QTextCursor c = editor.Memo1->textCursor();
    c.setPosition(1);
    // The anchor stays at 1 while the caret goes to 2, so the entry replaces "Y" and keeps "X".
    c.setPosition(2, QTextCursor::KeepAnchor); // "Y" selected
    editor.Memo1->setTextCursor(c);
    editor.PopupMenu1->findChild<QAction *>(QStringLiteral("MIWait"))->trigger();
    EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("XWAIT <Ms>"));
    editor.PopupMenu1->findChild<QAction *>(QStringLiteral("Comment1"))->trigger();
    // The second entry lands behind the first, so the caret must be left at the end of the
    // inserted text.
    EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("XWAIT <Ms> ;<Comment>"));
    EXPECT_EQ(editor.PopupMenu1->findChild<QAction *>(QStringLiteral("MIPlay"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+P")));
}

} // namespace
