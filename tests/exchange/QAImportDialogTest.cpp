// The dialog before a question-and-answer import: the templates taken from
// the element window, a template picked in the registry, the file and the
// menu command that runs it all.
#include "components/ComponentData.h"
#include "support/ServiceDoubles.h"
#include "core/files/FileBrowser.h"
#include "core/text/HtmlText.h"
#include "core/text/TextFiles.h"
#include "database/ImportPatterns.h"
#include "core/Services.h"
#include "exchange/ExchangeFixture.h"
#include "support/TestPrinters.h"
#include "exchange/text/QAImportDialog.h"
#include "exchange/web/WebImportDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// An element window whose components the test lays out; saving them as a
// named template goes to the collection's template registry.
class TTemplateWindow : public TNullElementWindow {
public:
    explicit TTemplateWindow(TDatabase *db) : Components(db), FDb(db) {}
    // Tests lay out this set in place, and ComponentSet hands out the same object, so the code
    // under test sees each change at once.
    TComponentData Components;
    QStringList Saved;
    TComponentData *ComponentSet() override { return &Components; }
    int SaveAsNamedTemplate(const QString &Name, bool WithObjects) override
    {
        // The suffix records the WithObjects flag, which lets the table below tell a Q&A template,
        // saved with its objects, from a multiple-choice one, saved without them.
        Saved << Name + (WithObjects ? " +objects" : "");
        // The template really goes into the collection, so the caller gets a member number it can
        // look up afterwards.
        return FDb->TemplateRegistryExt()->AddNamedTemplate(Name, 0, Components, WithObjects);
    }

private:
    TDatabase *FDb;
};

// Puts a scripted element window into Services and starts the two global import states afresh, so
// that the choices made in one test do not reach the next.
class QAImportDialog : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        // The window takes the database pointer, so it can be made only after the base class has
        // set up Db.
        Window = std::make_unique<TTemplateWindow>(Db.get());
        // SetElementWindow returns the window it replaces, which is kept so that TearDown can put
        // it back.
        FOld = Services().SetElementWindow(Window.get());
        QAImportState = TQAImportState{};
        TextImportPatterns = TTextImportPatterns{};
    }
    void TearDown() override
    {
        // Window is destroyed with the fixture, after TearDown, so Services must let go of it here
        // or be left with a dangling pointer.
        Services().SetElementWindow(FOld);
        TextImportPatterns = TTextImportPatterns{};
        ExchangeFixture::TearDown();
    }
    std::unique_ptr<TTemplateWindow> Window;
    // The import menu's "Q&A text" command on the file: the file box, then
    // the dialog, whose OK button imports it (Decode UTF-8 as the dialog
    // opens or off).
    void ImportByCommand(const QString &file, bool decode = true)
    {
        Db->TextPath = Db->DatabasePath();
        // Runs while the file box is open. ASSERT_NE leaves only this lambda, so a dialog of
        // another type is reported here without a null pointer being used.
        auto choose = [file](QDialog *d) {
            auto *browser = dynamic_cast<TFileBrowser *>(d);
            ASSERT_NE(browser, nullptr);
            browser->FileNameEdit->setText(file);
        };
        auto decoding = [decode](QDialog *d) {
            // The box is checked when the dialog opens, so one click turns decoding off, by the
            // same path as a user's click.
            if (!decode)
                d->findChild<QCheckBox *>("DecodeUTFBox")->click();
        };
        // The answers are used in the order the dialogs appear and must be queued before the
        // command, which returns only when both dialogs are closed. Pending() at 0 then proves
        // that both were shown.
        Messages.Answer(choose, "OK").Answer(decoding, "OKBtn");
        ImportTextFile(false);
        EXPECT_EQ(Messages.Pending(), 0);
    }

private:
    TElementWindowServices *FOld = nullptr;
};

TEST_F(QAImportDialog, TheCurrentElementBecomesTheTemplateOnlyWhenItsLayoutFits)
{
    struct Case {
        int layout; // 0 nothing, 1 a Q&A layout, 3 a multiple-choice layout of 3 answers
        int qa, mct;
        // Expected results, which are not the choice numbers again: choice 2 for multiple choice
        // gives MCTPattern 1, with MCTAnswers 3 counted from the layout. A layout that does not
        // fit gives pattern 0, a message and no saved template.
        int qaPattern, mctPattern, mctAnswers;
        QStringList saved;
        const char *message;
    };
    const Case cases[] = {
        {1, 2, 0, 2, 0, 0, {"Q&A import +objects"}, nullptr},
        {0, 2, 0, 0, 0, 0, {}, "Current template is not a valid Q&A template!\r\nDefault classic template"},
        {3, 0, 2, 0, 1, 3, {"MCT import"}, nullptr},
        {1, 0, 2, 0, 0, 0, {}, "Current template is not a valid MCT template!\r\nDefault MCT template"},
        {1, 0, 0, 0, 0, 0, {}, nullptr},
    };
    for (const Case &c : cases) {
        Window->Saved.clear();
        // Clears the layout of the row before, so that layout 0 really means no components.
        Window->Components.DisposeData();
        if (c.layout == 1)
            Window->Components.SetWebItemTemplate();
        else if (c.layout == 3)
            Window->Components.SetMCTTemplate(3);
        // Shown() goes by these texts, so without the clearing the message of the second row would
        // still count in the third.
        Messages.Texts.clear();
        SetUpTemplates(c.qa, c.mct);
        const TTextImportPatterns &p = TextImportPatterns;
        EXPECT_EQ(Window->Saved, c.saved) << c.layout << c.qa << c.mct;
        EXPECT_EQ(p.QAPattern, c.qaPattern) << c.layout << c.qa << c.mct;
        EXPECT_EQ(p.MCTPattern, c.mctPattern) << c.layout << c.qa << c.mct;
        EXPECT_EQ(p.MCTAnswers, c.mctAnswers) << c.layout << c.qa << c.mct;
        // The data index must be valid exactly when a pattern is set. The patterns are not reset
        // between rows, so the second row also checks that SetUpTemplates puts -1 back after the
        // first row's template.
        EXPECT_EQ(p.QAPattern ? p.QAPatternData >= 0 : p.QAPatternData == -1, true);
        if (c.message)
            EXPECT_TRUE(Messages.Showed(c.message)) << c.message;
        else
            EXPECT_EQ(Messages.Shown(), 0);
        // The choice is remembered as it was made, even when its template was refused: in the
        // second row QAPattern falls back to 0 while QAChoice stays 2.
        EXPECT_EQ(QAImportState.QAChoice, c.qa);
        EXPECT_EQ(QAImportState.MCTChoice, c.mct);
    }
}

TEST_F(QAImportDialog, APickedTemplateIsShownAndTheMultipleChoiceOneFitsAnyNumberOfAnswers)
{
    TImportTXTDlg dialog(false);
    const int member = Db->TemplateRegistryExt()->AddNamedTemplate("Picked", 0, Window->Components, false);
    ASSERT_GT(member, 0);
    // The 2 directs the template to the multiple-choice side; the Q&A button checked below keeps
    // its prompt.
    dialog.SetImportTemplate(member, 2, "Picked");
    EXPECT_EQ(QAImportState.MCTMember, member);
    // A registry template gets 111 here in place of a counted number such as the 3 in the table
    // above, and SetUpTemplates passes it on unchanged.
    EXPECT_EQ(QAImportState.MCTAnswers, 111);
    EXPECT_GE(QAImportState.MCTSlot, 0);
    EXPECT_EQ(dialog.findChild<QRadioButton *>("MCTChoiceGroup1")->text(), "Picked");
    EXPECT_EQ(dialog.findChild<QRadioButton *>("QAChoiceGroup1")->text(), "Choose from template registry");
    dialog.MCTChoiceGroup->SetItemIndex(1);
    SetUpTemplates(0, 1);
    EXPECT_EQ(TextImportPatterns.MCTPattern, 1);
    EXPECT_EQ(TextImportPatterns.MCTAnswers, 111);
}

TEST_F(QAImportDialog, TheDialogsOfTextAndXMLDifferInCaptionAndDecoding)
{
    for (const bool xml : {false, true}) {
        // The dialog takes its file name from this state, so it has to be set before the dialog is
        // constructed.
        QAImportState.FileName = File("absent.txt");
        TImportTXTDlg dialog(xml);
        EXPECT_EQ(dialog.windowTitle(), xml ? "Import XML learning material" : "Import Text");
        EXPECT_EQ(dialog.Edit1->text(), File("absent.txt"));
        EXPECT_TRUE(dialog.DecodeUTFBox->isChecked());
        // For XML the box is checked but disabled, so decoding cannot be turned off; that is why
        // the click below is tried for text only.
        EXPECT_EQ(dialog.DecodeUTFBox->isEnabled(), !xml);
        if (!xml) {
            dialog.DecodeUTFBox->click();
            EXPECT_FALSE(dialog.DecodeUTF8);
        }
        Messages.Texts.clear();
        // The handler is called directly, without running the dialog. As the file does not exist,
        // it ends with the message.
        dialog.OKBtnClick();
        EXPECT_EQ(Messages.Last(), "File not found: " + File("absent.txt"));
    }
}

// The dialog's file button picks another text file in the text registry's
// file box and shows it; a cancelled box keeps the file.
TEST_F(QAImportDialog, ChooseFileToImportPicksATextFileAndShowsIt)
{
    const QString file = File("other.txt");
    {
        // Leaving the inner block destroys f, which closes the file and writes out its bytes
        // before the dialog is used.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Q: a\r\nA: b\r\n");
    }
    QAImportState.FileName = File("first.txt");
    Db->TextPath = Db->DatabasePath();
    TImportTXTDlg dialog(false);
    auto choose = [file](QDialog *d) {
        auto *browser = dynamic_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr);
        browser->FileNameEdit->setText(file);
    };
    // The cancelled box comes first, while first.txt is still the file, so a change made on Cancel
    // would show. Each answer is queued before its click, because the click opens the box.
    Messages.Answer("Cancel");
    dialog.ChangeFile->click();
    EXPECT_EQ(dialog.Edit1->text(), File("first.txt"));
    Messages.Answer(choose, "OK");
    dialog.ChangeFile->click();
    EXPECT_EQ(dialog.Edit1->text(), file);
    // The state must follow the edit box, as the choice has to outlast the dialog.
    EXPECT_EQ(QAImportState.FileName, file);
    // Both were the file box, nothing else was shown.
    EXPECT_EQ(Messages.Shown(), 2) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Messages.Pending(), 0);
}

TEST_F(QAImportDialog, TheMenuCommandImportsTheChosenFileUnderANewTopic)
{
    // The byte E9 followed by "?" is not valid UTF-8, so this is an 8-bit file. The question is
    // compared only up to "Caf", which leaves the stored form of that letter open.
    const QString file = NewFile("cards.txt", "Q: Caf\xe9?\r\nA: Yes\r\n");
    // Counted beforehand because element 1 may already have children; the import must add exactly
    // one, as the last.
    const int before = Children(1).size();
    ImportByCommand(file, false);
    const QList<int> tops = Children(1);
    ASSERT_EQ(tops.size(), before + 1);
    EXPECT_TRUE(Db->GetTitle(tops.last()).endsWith("from File: " + file));
    const QList<int> items = Children(tops.last());
    ASSERT_EQ(items.size(), 1);
    QString q, a;
    Db->GetQA(items[0], q, a);
    EXPECT_TRUE(q.startsWith("Caf")) << q.toStdString();
    EXPECT_TRUE(a.contains("Yes")) << a.toStdString();
    // Compared as QDir, so a trailing slash in one of the paths makes no difference.
    EXPECT_EQ(QDir(Db->TextPath), QDir(CollectionsFolder()));
    EXPECT_EQ(QAImportState.FileName, file);
}

// A UTF-16LE file with its mark and LF line ends, as many editors save it:
// each line is a line of its own.
TEST_F(QAImportDialog, AUtf16FileWithLFLineEndsImportsItsQuestionsAndAnswers)
{
    // The second question has two answers, A and A1, so only its question text is compared below.
    const QString text = QString::fromUtf8("Q: Wie sagt man \u201eStra\u00dfe\u201c?\nA: street\n\nQ: Und \u201eZug\u201c?\n"
                                           "A: train\nA1: plane\n");
    const QString file = NewFile("karten.txt", EncodeText(text, teUTF16LE));
    const int before = Children(1).size();
    ImportByCommand(file, false);
    const QList<int> tops = Children(1);
    ASSERT_EQ(tops.size(), before + 1);
    const QList<int> items = Children(tops.last());
    ASSERT_EQ(items.size(), 2) << Messages.Texts.join('|').toStdString();
    QString q, a;
    Db->GetQA(items[0], q, a);
    // Characters outside ASCII are stored as numeric entities, so the question is decoded before
    // it is compared.
    EXPECT_EQ(DecodeNumericEntities(q.trimmed()), QString::fromUtf8("Wie sagt man \u201eStra\u00dfe\u201c?"));
    EXPECT_EQ(a.trimmed(), "street");
    Db->GetQA(items[1], q, a);
    EXPECT_EQ(DecodeNumericEntities(q.trimmed()), QString::fromUtf8("Und \u201eZug\u201c?"));
    EXPECT_EQ(Messages.Shown(), 2) << Messages.Texts.join('|').toStdString(); // the file box and the dialog
    CheckInvariants();
}

// A tab-separated list of cards is no question-and-answer file: the command
// says so, names the file and the form it reads, and adds nothing.
TEST_F(QAImportDialog, ATabSeparatedListIsReportedAndLeavesNoTopic)
{
    const QString file = NewFile("cards.tsv", "Haus\thouse\nBaum\ttree\nApfel\tapple\n");
    // Both the element count and the list of topics are kept, as an element added deeper in the
    // tree would show only in the count.
    const int total = Db->DataRecord.Total;
    const QList<int> tops = Children(1);
    ImportByCommand(file);
    EXPECT_EQ(Db->DataRecord.Total, total);
    EXPECT_EQ(Children(1), tops);
    // The file box, the import dialog and the report, in that order, so Last() is the report.
    ASSERT_EQ(Messages.Shown(), 3) << Messages.Texts.join('|').toStdString();
    const QString message = Messages.Last();
    EXPECT_TRUE(message.startsWith("No questions found in the file:\r\n" + file + "\r\n")) << message.toStdString();
    EXPECT_TRUE(message.contains("a line \"Q: \" and the question, followed by a line \"A: \" and the answer"))
        << message.toStdString();
    EXPECT_FALSE(Db->GetTitle(Db->GetFirstChild(1)).contains("cards.tsv"));
    CheckInvariants();
}

} // namespace
