/*
 * Answers modal dialogs from code, with no user present. askQuestion passes a small box to
 * ShowModal, and the installed handler supplies the result: a ScriptedAnswerer working through its
 * queued answers, or a plain callback. The handler stays installed between calls, so a test that
 * sets one puts the previous one back.
 */
#include "platform/widgets/ModalPresenter.h"
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A small question box as later windows build them: named buttons that end the
// dialog with their result codes.
class QuestionBox : public QDialog {
public:
    QuestionBox()
    {
        setWindowTitle("Question");
        auto *yes = new QPushButton("&Yes", this);
        yes->setObjectName("Yes");
        auto *no = new QPushButton("&No", this);
        no->setObjectName("No");
        auto *edit = new QLineEdit(this);
        edit->setObjectName("Answer");
        connect(yes, &QPushButton::clicked, this, [this] { done(6); });
        connect(no, &QPushButton::clicked, this, [this] { done(7); });
    }
};

int askQuestion(QString *typed = nullptr)
{
    QuestionBox box;
    const int r = ShowModal(&box);
    // done() hides the box without destroying it, so the typed text is still readable here.
    if (typed)
        *typed = box.findChild<QLineEdit *>("Answer")->text();
    return r;
}

TEST(ModalPresenter, ScriptedAnswerIsReturnedToCaller)
{
    ScriptedAnswerer answers;
    // The first answer gives 7 through No; the second fills the edit, then gives 6 through Yes.
    answers.Click("No").Then([](QDialog *d) { d->findChild<QLineEdit *>("Answer")->setText("typed"); }, "Yes");
    EXPECT_EQ(askQuestion(), 7);
    QString typed;
    EXPECT_EQ(askQuestion(&typed), 6);
    EXPECT_EQ(typed, "typed");
    EXPECT_EQ(answers.Titles(), QStringList({"Question", "Question"}));
    EXPECT_EQ(answers.Pending(), 0);
}

TEST(ModalPresenter, HandlerIsRestoredAfterTheAnswererEnds)
{
    int calls = 0;
    const TModalHandler previous = SetModalHandler([&calls](QDialog *) { return ++calls; });
    {
        ScriptedAnswerer answers;
        answers.Click("Yes");
        EXPECT_EQ(askQuestion(), 6);
    }
    // The scripted click bypassed the counting handler, so calls was still 0 and this returns 1.
    EXPECT_EQ(askQuestion(), 1);
    SetModalHandler(previous);
}

} // namespace
