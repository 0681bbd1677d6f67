// The user questionnaire: its answers file, the mail and the form.
#include "support/TestPrinters.h"

#include "core/text/TextFiles.h"
#include "mainwindow/dialogs/Questionnaire.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/MailRecorder.h"
#include "support/MessageRecorder.h"
#include "support/Screenshots.h"
#include "support/ServiceDoubles.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Checks the questionnaire from the form to its ini file and its mail. An answer of several lines
// is stored on one ini line with this mark in place of each line break, and is split again when
// read. The first tests call the conversion and the mail text directly; the fixture tests fill in
// a form, press a button and look at the stored keys, at a second form or at the recorded mail.
// FormShow loads the stored answers into the controls, so it comes before the test enters or
// checks anything.
const QString Copyright = QStringLiteral("\u00a9");

// Gives the bytes undecoded, so that the encoding itself can be checked, which a read through
// TIniFile would hide.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QuestionnaireLines, OneLineAndBack)
{
    struct Case {
        QString memo, line, back;
    };
    // White space around the whole memo is dropped. Two lone carriage returns are two breaks, so
    // the empty line between "a" and "b" survives. The way back writes \r\n whatever the memo
    // used: "one\ntwo" returns as "one\r\ntwo".
    const Case cases[] = {
        {"one\ntwo\nthree", "one" + Copyright + "two" + Copyright + "three", "one\r\ntwo\r\nthree"},
        {"\r\n  a\r\nb  \r\n\r\n", "a" + Copyright + "b", "a\r\nb"},
        {"a\r\rb", "a" + Copyright + Copyright + "b", "a\r\n\r\nb"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ToOneLine(c.memo), c.line) << c.memo.toStdString();
        EXPECT_EQ(FromOneLine(c.line), c.back) << c.memo.toStdString();
    }
    // The mark's UTF-8 bytes read as 8-bit text are a line break too.
    EXPECT_EQ(FromOneLine(QStringLiteral("a\u00c2\u00a9b")), "a\r\nb");
}

TEST(QuestionnaireMail, SectionsOfTheAnsweredFields)
{
    TQuestionnaireAnswers a;
    a.Country = "Poland";
    a.Source = "a friend\nand a book";
    a.Use = "3";
    a.Time = "20";
    a.Memorized = "5000";
    // Both grades are set from the start, yet they stay out of the first mail, as they too depend
    // on an edition.
    a.Method = "Useful idea";
    a.Software = "Bag of bugs";
    a.IR = "yes";
    // Without an edition the use, time, memorized and grade sections stay out.
    EXPECT_EQ(QuestionnaireMailLines(a), QStringList({"________COUNTRY:", "Poland", "________LEARN-SOURCE:",
                                                      "a friend", "and a book", "________WEBSITE:", "yes"}));
    a.Versions = QStringList({"Quorvalen 12", "Quorvalen 15"});
    // With editions given, an empty field still drops its section: neither TIME nor PROGRAM GRADE
    // appears below. Numbers get their unit in the mail, so "3" becomes "3 (years)".
    a.Time.clear();
    a.Software.clear();
    a.Like = "speed";
    EXPECT_EQ(QuestionnaireMailLines(a),
              QStringList({"________COUNTRY:", "Poland", "________LEARN-SOURCE:", "a friend", "and a book",
                           "________VERSION:", "Quorvalen 12, Quorvalen 15", "________USE:", "3 (years)",
                           "________MEMORIZED:", "5000 (items)", "________METHOD GRADE:", "Useful idea",
                           "________LIKE:", "speed", "________WEBSITE:", "yes"}));
    // No answers give no lines at all, not a list of bare headings.
    EXPECT_TRUE(QuestionnaireMailLines(TQuestionnaireAnswers()).isEmpty());
}

class Questionnaire : public ::testing::Test {
protected:
    QString File() const { return ProgramPath("bin/questionnaire.ini"); }
    // The default tells a key that is absent from one stored empty. A new TIniFile for each call
    // reads the file as it is now, after the form has saved.
    QString Stored(const char *key) const
    {
        TIniFile ini(File());
        return ini.ReadString("Q", key, "<none>");
    }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TMailRecorder Mail;
};

TEST_F(Questionnaire, AThreeLineAnswerComesBack)
{
    {
        // This form is destroyed before the second one is built, so what the second shows can come
        // from the file alone.
        TQuestions form;
        form.FormShow();
        EXPECT_EQ(form.windowTitle(), "Quorvalen Questionnaire");
        EXPECT_TRUE(form.NoMethodOpinion->isChecked());
        EXPECT_TRUE(form.NoProgramOpinion->isChecked());
        form.Like->setPlainText("fast\nsimple\nfree");
        form.Country->setPlainText("Poland");
        form.Versions[0]->setChecked(true);
        form.Versions[3]->setChecked(true);
        form.MethodButtons[0]->setChecked(true);
        form.ProgramButtons[2]->setChecked(true);
        form.Save->click();
    }
    EXPECT_EQ(Stored("Like"), "fast" + Copyright + "simple" + Copyright + "free");
    // Button i stands for edition 11 + i, so 0 and 3 give 11 and 14. Each name is followed by a
    // separator, the last one too, and the reader has to cope with that.
    EXPECT_EQ(Stored("Version"), "Quorvalen 11, Quorvalen 14, ");
    EXPECT_EQ(Stored("Method"), "Excellent method");
    EXPECT_EQ(Stored("Software"), "Not friendly enough");
    EXPECT_EQ(Stored("Country"), "Poland");
    // The file is UTF-8: the mark is two bytes.
    EXPECT_TRUE(readBytes(File()).contains("fast\xc2\xa9simple\xc2\xa9" "free"));

    TQuestions form;
    form.FormShow();
    EXPECT_EQ(form.Like->toPlainText(), "fast\nsimple\nfree");
    EXPECT_EQ(form.Country->toPlainText(), "Poland");
    // Goes through all the boxes, so that one checked by mistake is noticed as well.
    for (size_t i = 0; i < form.Versions.size(); ++i)
        EXPECT_EQ(form.Versions[i]->isChecked(), i == 0 || i == 3) << i;
    EXPECT_TRUE(form.MethodButtons[0]->isChecked());
    EXPECT_TRUE(form.ProgramButtons[2]->isChecked());
    EXPECT_FALSE(form.NoMethodOpinion->isChecked());
}

TEST_F(Questionnaire, AnswersOfAnEightBitFileAreRead)
{
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes e9 a9 followed by a letter are not valid UTF-8, so the file has to be read as
    // 8-bit text, where they are é and the line break mark.
    f.write("[Q]\r\nLike=caf\xe9\xa9tea\r\nMethod=Waste of time\r\nSoftware=Something else\r\nVersion=Quorvalen 16, "
            "\r\n");
    // The file object lives to the end of the test, so it is closed here to get the buffered bytes
    // to disk before the form reads them.
    f.close();
    TQuestions form;
    form.FormShow();
    EXPECT_EQ(form.Like->toPlainText(), QStringLiteral("caf\u00e9\ntea"));
    EXPECT_TRUE(form.MethodButtons[4]->isChecked());
    // A grade word of no button checks none.
    for (QRadioButton *b : form.ProgramButtons)
        EXPECT_FALSE(b->isChecked());
    // An unknown grade is still an answer, so the form does not fall back to "no opinion" as it
    // does with no file.
    EXPECT_FALSE(form.NoProgramOpinion->isChecked());
    EXPECT_TRUE(form.Versions[5]->isChecked());
    EXPECT_FALSE(form.Versions[0]->isChecked());
}

TEST_F(Questionnaire, EmptiedFieldsAndNoOpinionKeepTheStoredValues)
{
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Q]\r\nCountry=Chile\r\nLike=old\r\nMethod=Useful idea\r\nSoftware=Poor software\r\n"
                "Version=Quorvalen 13, \r\n");
    }
    {
        TQuestions form;
        form.FormShow();
        EXPECT_TRUE(form.MethodButtons[1]->isChecked());
        form.Country->clear();
        // White space alone counts as empty once trimmed, so the stored "old" stays.
        form.Like->setPlainText("  \n ");
        form.NoMethodOpinion->setChecked(true);
        form.NoProgramOpinion->setChecked(true);
        // The editions follow another rule than the texts and grades: unchecking the last box is
        // stored.
        form.Versions[2]->setChecked(false);
        form.CloseBtn->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stored("Country"), "Chile");
    EXPECT_EQ(Stored("Like"), "old");
    EXPECT_EQ(Stored("Method"), "Useful idea");
    EXPECT_EQ(Stored("Software"), "Poor software");
    EXPECT_EQ(Stored("Version"), "");
    TQuestions form;
    form.FormShow();
    EXPECT_TRUE(form.MethodButtons[1]->isChecked());
    EXPECT_TRUE(form.ProgramButtons[3]->isChecked());
}

TEST_F(Questionnaire, CancelStoresNothing)
{
    TQuestions form;
    form.FormShow();
    form.Age->setPlainText("40");
    form.Versions[1]->setChecked(true);
    form.Cancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Loading the form must not create the file either.
    EXPECT_FALSE(QFile::exists(File()));
    EXPECT_TRUE(Mail.Sent.isEmpty());
}

TEST_F(Questionnaire, SendMailsTheAnswersToSupport)
{
    struct Case {
        int result; // of the mail program
        int dialog; // the form's result
    };
    // A result of 1 stands for a failed send, after which the form stays open; 0 lets it close as
    // accepted.
    for (const Case c : {Case{1, -1}, Case{0, QDialog::Accepted}}) {
        Mail.Sent.clear();
        Mail.Result = c.result;
        // Without this the second round would start with the answers stored by the first.
        QFile::remove(File());
        TQuestions form;
        form.FormShow();
        // A value that is neither Accepted nor Rejected. A form that was not closed keeps it,
        // whereas the initial result of a dialog is 0, the same as Rejected.
        form.setResult(-1);
        form.Age->setPlainText("40");
        form.Time->setPlainText("15");
        form.Versions[4]->setChecked(true);
        form.ProgramButtons[1]->setChecked(true);
        form.OK->click();
        // Stored before sending, whatever the mail program says.
        EXPECT_EQ(Stored("Age"), "40");
        EXPECT_EQ(form.result(), c.dialog);
        ASSERT_EQ(Mail.Sent.size(), 1);
        EXPECT_EQ(Mail.Sent[0].Recipients, QStringList{SupportAddress("help")});
        EXPECT_EQ(Mail.Sent[0].Subject, "Quorvalen 18 Questionnaire");
        // The mail joins its lines with \r\n and has none at the end. The edition carries no
        // trailing separator here, unlike in the ini file.
        EXPECT_EQ(Mail.Sent[0].Text, "________AGE:\r\n40\r\n________VERSION:\r\nQuorvalen 15\r\n________TIME:\r\n15 (min)"
                                     "\r\n________PROGRAM GRADE:\r\nReliable product");
        // A failed send leaves everything entered in the form.
        EXPECT_EQ(form.Age->toPlainText(), "40");
        // Four answered sections (age, version, time, program grade) with a heading and one line
        // each make 8.
        EXPECT_EQ(form.MailText().size(), 8);
    }
}

TEST_F(Questionnaire, ControlsAndScreenshot)
{
    TQuestions form;
    form.FormShow();
    EXPECT_EQ(form.OK->text(), "&Send");
    EXPECT_TRUE(form.OK->isDefault());
    // The controls are found by object name, so renaming one breaks this list even if the form
    // looks the same.
    for (const char *name : {"Country", "Occupation", "Education", "Age", "HowLearn", "Use", "Time", "Memorized",
                             "Like", "Dislike", "Improvements", "Help", "IR", "Save", "CloseBtn", "Cancel",
                             "NoMethodOpinion", "NoProgramOpinion", "MethodWaste", "ProgramBag", "ScrollBox1"})
        EXPECT_NE(form.findChild<QWidget *>(name), nullptr) << name;
    form.show();
    EXPECT_EQ(form.focusWidget(), form.Country);
    KeepScreenshot(&form, QStringLiteral("Questionnaire"));
}

} // namespace
