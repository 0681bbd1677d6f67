// The question of the day and its tips file.
#include "support/TestPrinters.h"
#include "MainWindowDoubles.h"

#include "core/files/Drives.h"
#include "database/elements/ElementEnums.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/help/QuestionOfDay.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Checks how tips are read from and appended to a list of lines, then drives the dialog over a
// real tips file. The fixture writes raw bytes into the program folder, a test opens the dialog
// and presses its buttons, and the bytes left behind are compared with the expected ones. The
// shown tip goes to the end of the file when the user moves on or closes, so the order of tips is
// itself under test. ProgramSettings.ShowTips is global state that the dialog changes, so the
// fixture resets it around each test.
TEST(Tips, TheNextTipOfTheLines)
{
    struct Case {
        QStringList lines;
        QString question, answer;
        QStringList left; // after reading with removal
    };
    // In the first case "note" stands between question and answer: it is skipped, and removal
    // takes it along, three lines in all. In the second, a further question line before the answer
    // does not replace "x". In the fourth, nothing counts as a question, as "Q:no blank" lacks the
    // blank after the colon, yet removal still uses up all three lines.
    const Case cases[] = {
        {{"Q: x", "note", "A: y", "Q: z", "A: w"}, "x", "y", {"Q: z", "A: w"}},
        {{"# comment", "q: x", "Q: ignored", "a: y"}, "x", "y", {}},
        {{"Q: last"}, "last", "", {}},
        {{"A: orphan", "Q:no blank", "text"}, "", "", {}},
        {{}, "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        QStringList lines = c.lines;
        // A read without removal must leave the list untouched, which also gives the second read
        // the same input.
        const TTip kept = ReadNextTip(lines, false);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(kept.Question, c.question);
        EXPECT_EQ(kept.Answer, c.answer);
        ReadNextTip(lines, true);
        EXPECT_EQ(lines, c.left);
    }
    QStringList lines;
    AppendTip(lines, {"", ""});
    // A tip with neither text adds no lines. One with a question alone still gets its answer line
    // and a closing line of one blank.
    EXPECT_TRUE(lines.isEmpty());
    AppendTip(lines, {"x", ""});
    EXPECT_EQ(lines, QStringList({"q: x", "a: ", " "}));
}

class QuestionOfDay : public ::testing::Test {
protected:
    // Set before the dialog is built, and again in the destructor, because some tests end with the
    // option switched off.
    QuestionOfDay() { ProgramSettings.ShowTips = true; }
    ~QuestionOfDay() override { ProgramSettings.ShowTips = true; }

    // Binary mode keeps the line ends and the encoding as given. The file is closed on return, so
    // a dialog built afterwards sees all the bytes.
    void WriteTips(const QByteArray &text)
    {
        QFile f(GetTipsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A missing file and an empty one both give an empty array, so the tests for a deleted file
    // ask QFile::exists instead.
    QByteArray TipsBytes() const
    {
        QFile f(GetTipsFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TServiceDoubles Doubles; // the program folder with bin/
    TMessageRecorder Messages;
};

TEST_F(QuestionOfDay, NextMovesTheShownTipToTheEndAndCloseToo)
{
    WriteTips("Q: one\r\nA: 1\r\n\r\nQ: two\r\nA: 2\r\n");
    TQODDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Question of the Day");
    EXPECT_EQ(dialog.property("helpContext").toInt(), 20);
    EXPECT_EQ(dialog.Question->toPlainText(), "one");
    EXPECT_EQ(dialog.Answer->toPlainText(), "1");
    EXPECT_TRUE(dialog.ShowTipsBox->isChecked());
    dialog.NextQuestion->click();
    EXPECT_EQ(dialog.Question->toPlainText(), "two");
    dialog.CloseBtn->click();
    EXPECT_TRUE(dialog.Finished());
    // Next moved "one" behind "two", and Close then moved "two" behind "one". The order is the
    // first one again, but both tips now have the written form: small letters and a blank line of
    // one space.
    EXPECT_EQ(TipsBytes(), "q: one\r\na: 1\r\n \r\nq: two\r\na: 2\r\n \r\n");
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(QuestionOfDay, TheTipsFileKeepsItsEncoding)
{
    const QString tips = QStringLiteral("Q: Größe?\r\nA: groß\r\n");
    for (const bool utf8 : {false, true}) {
        const auto bytes = [utf8](const QString &text) { return utf8 ? text.toUtf8() : text.toLatin1(); };
        WriteTips(bytes(tips));
        TQODDlg dialog;
        EXPECT_EQ(dialog.Question->toPlainText(), QStringLiteral("Größe?")) << utf8;
        EXPECT_EQ(dialog.Answer->toPlainText(), QStringLiteral("groß")) << utf8;
        dialog.CloseBtn->click();
        // The only tip moves to the end of an empty list, so the file is rewritten from text. Here
        // ö and ß must come back as one byte each in the first round and as two bytes each in the
        // second.
        EXPECT_EQ(TipsBytes(), bytes(QStringLiteral("q: Größe?\r\na: groß\r\n \r\n"))) << utf8;
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(QuestionOfDay, AQuestionWithoutAnAnswerLine)
{
    WriteTips("Q: x\r\nnote\r\nA: y\r\nQ: alone\r\n");
    TQODDlg dialog;
    // Deleting takes the stray "note" line with the tip, otherwise it would remain at the head of
    // the file.
    dialog.DeleteBtn->click();
    EXPECT_EQ(dialog.Question->toPlainText(), "alone");
    EXPECT_EQ(dialog.Answer->toPlainText(), "");
    dialog.reject(); // Esc
    EXPECT_EQ(TipsBytes(), "q: alone\r\na: \r\n \r\n");
}

TEST_F(QuestionOfDay, DeletingTheOnlyTipEndsTheQuestionsForGood)
{
    WriteTips("Q: only\r\nA: one\r\n");
    TQODDlg dialog;
    // Checked by hand, so that the option found off below is the work of the deletion.
    dialog.ShowTipsBox->setChecked(true);
    dialog.DeleteBtn->click();
    EXPECT_EQ(Messages.Texts, QStringList({"No more questions"}));
    EXPECT_TRUE(dialog.Finished());
    EXPECT_FALSE(ProgramSettings.ShowTips);
    EXPECT_FALSE(QFile::exists(GetTipsFileName()));
}

TEST_F(QuestionOfDay, RememberMakesAnItemOfTheTip)
{
    WriteTips("Q: What is 2+2?\r\nA: 4\r\nQ: next\r\nA: n\r\n");
    TRecordingElWind window;
    {
        // No item could be added: the tip stays.
        TQODDlg dialog;
        dialog.Remember->click();
        EXPECT_EQ(dialog.Question->toPlainText(), "What is 2+2?");
        // Unlike the close button, done() does not move the shown tip, so the next dialog starts
        // with the same question.
        dialog.done(QDialog::Accepted);
    }
    window.Calls.clear();
    window.Appended = 7;
    TQODDlg dialog;
    dialog.Remember->click();
    EXPECT_EQ(window.Calls, QStringList({QStringLiteral("AppendElement %1").arg(int(etItem)), "SetPlainText 1 What is 2+2?",
                                         "SetPlainText 2 4", QStringLiteral("Remember %1").arg(int(icOptimum)),
                                         "RefreshElement"}));
    EXPECT_EQ(dialog.Question->toPlainText(), "next");
    dialog.done(QDialog::Accepted);
    // The remembered tip is gone and the next one still has its capital letters: it was never
    // appended anew.
    EXPECT_EQ(TipsBytes(), "Q: next\r\nA: n\r\n");
}

TEST_F(QuestionOfDay, AReadOnlyFileIsNeverWrittenAndAMissingOneSwitchesTheQuestionOff)
{
    WriteTips("Q: a\r\nA: b\r\nQ: c\r\nA: d\r\n");
    const QByteArray before = TipsBytes();
    QFile::setPermissions(GetTipsFileName(), QFile::ReadOwner | QFile::ReadGroup);
    {
        TQODDlg dialog;
        dialog.DeleteBtn->click();
        dialog.CloseBtn->click();
    }
    QFile::setPermissions(GetTipsFileName(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(TipsBytes(), before);
    // The check box sets the option at once.
    {
        TQODDlg dialog;
        dialog.ShowTipsBox->setChecked(false);
        EXPECT_FALSE(ProgramSettings.ShowTips);
        dialog.ShowTipsBox->setChecked(true);
        EXPECT_TRUE(ProgramSettings.ShowTips);
        dialog.CloseBtn->click();
    }

    QFile::remove(GetTipsFileName());
    Messages.Texts.clear();
    TQODDlg dialog;
    // No button was pressed: with no file to read, the dialog is finished as soon as it is built.
    EXPECT_TRUE(dialog.Finished());
    EXPECT_FALSE(ProgramSettings.ShowTips);
    EXPECT_FALSE(QFile::exists(GetTipsFileName()));
}

} // namespace
