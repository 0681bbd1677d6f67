/*
 * Drives TWebDlg as a user would, by setting its boxes, clicking its buttons and answering its
 * questions, and checks the list, the settings and the calls that result. Tests on the WebImport
 * fixture open fake documents first and then call Show, which hands them to a fake browser source
 * and runs FormShow. Answers to modal questions are queued in the message recorder before the call
 * that asks them. TIEs, WebImportSettings, WebImportRunner and ElementBatch are shared by all
 * tests in the process, so whatever a test changes there has to be put back. The last test leaves
 * the doubles aside and makes its import node in a real collection.
 */
#include "exchange/web/WebImportDialog.h"

#include "contents/Contents.h"
#include "core/dialogs/MsgDlg.h"
#include "core/text/DateText.h"
#include "database/CollectionFixture.h"
#include "database/Database.h"
#include "database/ImportSettings.h"
#include "exchange/FakeBrowserDocument.h"
#include "platform/IniFile.h"
#include "support/MessageRecorder.h"
#include "support/Screenshots.h"
#include "support/ServiceDoubles.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The dialog over fake documents, with the collection settings in memory.
class WebImport : public ::testing::Test {
protected:
    WebImport()
    {
        // The fixture owns the settings file and Doubles gets a bare pointer to it, so Ini has to
        // be filled first and stay in place while a dialog is in use.
        Ini = std::make_unique<TMemIniFile>(Dir.filePath("collection.ini"));
        Doubles.Collection.Settings = Ini.get();
        WebImportSettings = TWebImportSettings();
    }
    // A destructor's body runs before the members are destroyed, so the entries in TIEs go while
    // the fake documents they refer to still exist.
    ~WebImport() override { TIEs.clear(); }

    TFakeBrowserDocument *Open(const QString &address, const QString &title, const QString &body = "<body>x</body>")
    {
        // Each document sits behind its own unique_ptr, so the pointer returned here stays valid
        // when later calls make the vector grow.
        Docs.push_back(std::make_unique<TFakeBrowserDocument>(address, title, body));
        return Docs.back().get();
    }
    void Show(TWebDlg &dialog)
    {
        // The open documents are collected once, here, so a test has to call Open for all of them
        // before Show.
        QList<TFakeBrowserDocument *> open;
        for (auto &d : Docs)
            open << d.get();
        Source = std::make_unique<TFakeBrowserSource>(open);
        dialog.FormShow();
    }
    QStringList Texts(const TWebDlg &dialog) const
    {
        QStringList texts;
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            texts << dialog.ListBox1->item(i)->text();
        return texts;
    }
    static QList<bool> Checks(const TWebDlg &dialog)
    {
        QList<bool> checks;
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            checks << (dialog.ListBox1->item(i)->checkState() == Qt::Checked);
        return checks;
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    QTemporaryDir Dir;
    std::unique_ptr<TMemIniFile> Ini;
    std::vector<std::unique_ptr<TFakeBrowserDocument>> Docs;
    std::unique_ptr<TFakeBrowserSource> Source;
};

TEST_F(WebImport, ListsDocumentsAndTagsDoublesEarliestFirst)
{
    Open("http://a.org/page", "A");
    Open("http://b.org/p?id=1&x=2", "B");
    Open("https://www.a.org/page#top", "A again");
    Open("http://b.org/p?id=1&y=3", "B again");
    Open("about:blank", "");
    TWebDlg dialog;
    Show(dialog);
    KeepScreenshot(&dialog, QStringLiteral("web_import"));
    EXPECT_EQ(dialog.windowTitle(), "4 web articles available");
    EXPECT_EQ(Texts(dialog), QStringList({"DOUBLED!!! A (http://a.org/page)", "Doubled? B (http://b.org/p?id=1&x=2)",
                                          "A again (https://www.a.org/page#top)",
                                          "B again (http://b.org/p?id=1&y=3)"}));
    // Tags are not repeated; marks check or uncheck only the earlier one.
    dialog.ScanDuplicates(0, false);
    // Row 1 stays unchecked although it carries "Doubled?": the scan takes certain doubles and
    // leaves possible ones to the user.
    EXPECT_EQ(Checks(dialog), QList<bool>({true, false, false, false}));
    EXPECT_TRUE(TIEs[0].Selected);
    EXPECT_TRUE(dialog.ListBox1->item(0)->text().startsWith("DOUBLED!!! A "));
    dialog.ScanDuplicates(1, false);
    EXPECT_EQ(Checks(dialog), QList<bool>({false, false, false, false}));
    // Sift closes the earlier of the two and refills the list.
    dialog.ScanDuplicates(1, true);
    // Docs[0] is the a.org page tagged as doubled and Docs[2] its later twin, which has to stay
    // open.
    EXPECT_EQ(Docs[0]->Quits, 1);
    EXPECT_EQ(Docs[2]->Quits, 0);
    // The closed document's entry keeps its place in TIEs with a null WB while the list drops to
    // three rows. From here on a row number is no longer an index into TIEs.
    EXPECT_TRUE(TIEs[0].WB.isNull());
    EXPECT_EQ(Texts(dialog),
              QStringList({"Doubled? B (http://b.org/p?id=1&x=2)", "A again (https://www.a.org/page#top)",
                           "B again (http://b.org/p?id=1&y=3)"}));
}

TEST_F(WebImport, CaptionsFollowTheFilterAndSwappedChecksSurviveIt)
{
    // One Wikipedia page and one other page, so that filter 2 leaves one row, filter 3 none and
    // filter 0 both.
    Open("https://en.wikipedia.org/wiki/Memory", "Memory - Wikipedia");
    Open("http://a.org/x", "A");
    TWebDlg dialog;
    Show(dialog);
    // Both boxes start unchecked, so the swap checks both, including the row that the next filter
    // hides.
    dialog.SwapChecks();
    dialog.TheFilter->SetItemIndex(2);
    dialog.FillDocumentList(2);
    EXPECT_EQ(dialog.windowTitle(), "One web article found");
    EXPECT_EQ(Checks(dialog), QList<bool>({true}));
    dialog.FillDocumentList(3);
    EXPECT_EQ(dialog.windowTitle(), "No web browser documents found");
    dialog.FillDocumentList(0);
    // The row for A was out of the list during two refills. Its check comes back because it is
    // kept outside the list rows.
    EXPECT_EQ(Checks(dialog), QList<bool>({true, true}));
}

TEST_F(WebImport, SelectionsAreTaggedAndCheckedAndTheirTextTaken)
{
    TFakeBrowserDocument *selected = Open("http://a.org/x", "A", "<body><p>All</p></body>");
    // The selection carries markup, so the clipboard text "part" further down also shows that the
    // tags are dropped.
    selected->Selection = "<b>part</b>";
    Open("http://b.org/y", "B", "<body><p>Body</p></body>");
    TWebDlg dialog;
    Show(dialog);
    dialog.CheckSelections(true);
    EXPECT_EQ(Checks(dialog), QList<bool>({true, false}));
    EXPECT_EQ(Texts(dialog)[0], "SELECTION: A (http://a.org/x)");
    EXPECT_FALSE(TIEs[0].Selected); // only the box changes

    QString text;
    bool inClipboard = false, portion = false;
    // With a selection present the call takes that in place of the body: portion reports it, and
    // the text is put on the clipboard.
    ASSERT_TRUE(dialog.GetTheBrowserText(selected, text, inClipboard, portion));
    EXPECT_TRUE(portion);
    EXPECT_TRUE(inClipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "part");
    // A page without a body says so.
    TFakeBrowserDocument empty("http://c.org/", "C", "");
    // Both flags are still true from the call before, so finding them false below proves that the
    // call sets them itself. It returns true even without content, because the text then holds the
    // notice and the address.
    ASSERT_TRUE(dialog.GetTheBrowserText(&empty, text, inClipboard, portion));
    EXPECT_FALSE(portion);
    EXPECT_FALSE(inClipboard);
    EXPECT_TRUE(text.startsWith("No content found:")) << text.toStdString();
    EXPECT_TRUE(text.contains("http://c.org/"));
    EXPECT_TRUE(Messages.Last().startsWith("No content found at this location:"));
}

TEST_F(WebImport, SettingsLoadWithDefaultsAndOnlyChangedValuesAreAccepted)
{
    Open("http://a.org/x", "A");
    TWebDlg dialog;
    Show(dialog);
    EXPECT_EQ(dialog.MinSizeEdit->text(), "3000");
    EXPECT_EQ(dialog.MaxPicsEdit->text(), "25");
    EXPECT_EQ(dialog.MinPriorEdit->text(), "1");
    EXPECT_EQ(dialog.MaxPriorEdit->text(), "33");
    EXPECT_EQ(dialog.ImportMode->ItemIndex(), 2);

    // Nothing changed: nothing asked, nothing written.
    EXPECT_TRUE(dialog.AcceptImportSettings());
    EXPECT_EQ(Messages.Shown(), 0);
    // The section would appear with the first value written, so its absence shows that no setting
    // was stored.
    EXPECT_FALSE(Ini->SectionExists("Defaults"));

    // The rows build on one another, as a refused entry leaves the value of the row before. A size
    // of 10 is refused and 11 taken; "1e10" and "x" are refused as well, while 9999999999 is cut
    // to the largest int. For the count, 0 and -1 are refused, 500 is cut to 100, and 7.6 rounds
    // to 8.
    const struct {
        const char *Size, *Count;
        int MinPicSize, MaxPictures;
    } cases[] = {
        {"10", "0", 3000, 25},  {"11", "500", 11, 100}, {"1e10", "7.6", 11, 8},
        {"9999999999", "-1", 2147483647, 8}, {"x", "1", 2147483647, 1},
    };
    for (const auto &c : cases) {
        dialog.MinSizeEdit->setText(c.Size);
        dialog.MaxPicsEdit->setText(c.Count);
        // The flags are raised by hand, since QLineEdit::setText does not emit the textEdited
        // signal that typing does.
        dialog.MinSizeModified = dialog.MaxPicsModified = true;
        // Each row changes at least one value and so raises the question again, which uses up one
        // queued answer. "No" still applies the values to this import.
        Messages.Answer("No");
        EXPECT_TRUE(dialog.AcceptImportSettings());
        EXPECT_EQ(WebImportSettings.MinPicSize, c.MinPicSize) << c.Size;
        EXPECT_EQ(WebImportSettings.MaxPictures, c.MaxPictures) << c.Count;
    }
    EXPECT_FALSE(Ini->SectionExists("Defaults")); // No writes nothing
}

TEST_F(WebImport, NewSettingsAreKeptOnlyWhenWantedAndChildIsNeverStored)
{
    Open("http://a.org/x", "A");
    TWebDlg dialog;
    Show(dialog);
    dialog.MaxPriorEdit->setText("40");
    dialog.MaxPriorModified = true;
    bool defaultNo = false;
    Messages.Answer(
        [&](QDialog *d) {
            auto *box = qobject_cast<TMsgDialog *>(d);
            // The default button can be read only while the box is open, so this runs inside the
            // answer, before "Cancel" is pressed. The checks for null make a different dialog fail
            // the test instead of crashing it.
            defaultNo = box && box->DefaultButton && box->DefaultButton->objectName() == "No";
        },
        "Cancel");
    EXPECT_FALSE(dialog.AcceptImportSettings());
    EXPECT_TRUE(defaultNo);
    EXPECT_EQ(Messages.Last(), "Use new import settings in future imports?");
    EXPECT_FALSE(Ini->SectionExists("Defaults"));

    dialog.TheFilter->SetItemIndex(2);
    dialog.Location->SetItemIndex(2);
    Messages.Answer("Yes");
    EXPECT_TRUE(dialog.AcceptImportSettings());
    EXPECT_DOUBLE_EQ(Ini->ReadFloat("Defaults", "URL MaxPriority", 0), 40);
    // The size was not edited, yet it is stored too: "Yes" writes the current value and not just
    // the changed one.
    EXPECT_EQ(Ini->ReadInteger("Defaults", "URL MinPicSize", 0), 3000);
    // Filter 2 files the location under the "Wiki" key; with filter 0 below the key is "Web import
    // location". Index 2 is the choice that must not be stored, while index 1 is.
    EXPECT_FALSE(Ini->ValueExists("Defaults", "Wiki import location"));
    // This key holds the import mode, which has not been touched so far. It appears after the
    // click on modes[0].
    EXPECT_FALSE(Ini->ValueExists("Defaults", "URL List Selection"));

    // A mode the user clicks names what it imports in its hint.
    const QList<QRadioButton *> modes = dialog.ImportMode->findChildren<QRadioButton *>();
    // The buttons are used by index below, so their number is checked first.
    ASSERT_EQ(modes.size(), 7);
    modes[6]->click();
    EXPECT_EQ(dialog.ImportMode->toolTip(), "Import addresses of web pages so that they automatically open the live "
                                            "page from the web when you enter the element");
    dialog.TheFilter->SetItemIndex(0);
    dialog.Location->SetItemIndex(1);
    modes[0]->click();
    EXPECT_EQ(dialog.ImportMode->toolTip(), "Import only addresses of individual web pages to separate elements in "
                                            "Quorvalen");
    Messages.Answer("Yes");
    EXPECT_TRUE(dialog.AcceptImportSettings());
    EXPECT_EQ(Ini->ReadInteger("Defaults", "Web import location", -1), 1);
    // The default of -1 matters here: the expected value is 0, and a default of 0 would hide a
    // missing key.
    EXPECT_EQ(Ini->ReadInteger("Defaults", "URL List Selection", -1), 0);

    // The next showing starts from what was kept.
    TWebDlg again;
    // FormShow is called directly because the source made by Show is still in place.
    again.FormShow();
    EXPECT_EQ(again.ImportMode->ItemIndex(), 0);
    EXPECT_EQ(again.Location->ItemIndex(), 1);
    EXPECT_EQ(again.MaxPriorEdit->text(), "40");
}

TEST_F(WebImport, ImportRunsTheModeUnderTheBatchFlagAndLowersItOnEveryExit)
{
    Open("http://a.org/x", "A");
    Open("http://b.org/y", "B");
    TWebDlg dialog;
    Show(dialog);
    EXPECT_EQ(Doubles.ElementWindow.StateSteps, QStringList({"display"}));
    QList<int> runs;
    bool batchInside = false;
    // The runner stands in for the import itself. It notes the mode and the batch flag as seen
    // from inside, then throws, so that the checks below cover the exit by exception.
    WebImportRunner = [&](TWebDlg &d, int mode) {
        runs << mode;
        batchInside = ElementBatch;
        EXPECT_EQ(d.CheckedCount(), 2);
        throw std::runtime_error("mode failed");
    };
    // Cancelling the settings question stops before anything is made.
    dialog.MinPriorEdit->setText("5");
    dialog.MinPriorModified = true;
    Messages.Answer("Cancel");
    dialog.ImportPagesClick();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(Doubles.ElementWindow.StateSteps, QStringList({"display"}));
    // Nothing checked, nothing highlighted: all documents on Yes.
    Messages.Answer("No").Answer("Yes");
    // The cancelled call left the priority marked as modified, so the settings question comes
    // first again and takes "No"; "Yes" then answers the question about all documents. That answer
    // checks both rows, which is why the runner sees a count of 2.
    dialog.ImportPagesClick();
    EXPECT_EQ(runs, QList<int>({2}));
    EXPECT_TRUE(batchInside);
    EXPECT_FALSE(ElementBatch);
    EXPECT_TRUE(Messages.Texts.contains("Do you want to import all documents?"));
    EXPECT_TRUE(Messages.Last().startsWith("Error importing web documents"));
    // After the import, failed or not, the element is shown again and the
    // window leaves its mode.
    EXPECT_EQ(Doubles.ElementWindow.StateSteps, QStringList({"display", "refresh", "escape"}));
    // The lambda refers to locals of this test, so it must not outlive them.
    WebImportRunner = nullptr;
}

TEST_F(WebImport, PlacementIsRestoredOnActivationAndStoredOnDeactivation)
{
    TMemIniFile program(Dir.filePath("quorvalen.ini"));
    // The window settings live in a local file here, apart from the collection settings in Ini.
    // The pointer is taken back at the end because Doubles outlives this local.
    Doubles.MainWindow.Settings = &program;
    Doubles.Collection.IsOpen = true;
    // Small enough to stand inside the test screen, so that the placement
    // is the stored one.
    program.WriteString("Window", "URL-List", "[40,20,640,560,0]");
    TWebDlg dialog;
    Show(dialog);
    dialog.show();
    // Activation is what restores the placement, so it is forced here and then asserted before the
    // size is checked.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(dialog.isActiveWindow());
    EXPECT_EQ(dialog.size(), QSize(640, 560));
    dialog.resize(700, 570);
    QWidget other;
    other.show();
    // Activating another window deactivates the dialog, and that is the moment the new size is
    // written.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(dialog.isActiveWindow());
    EXPECT_EQ(program.ReadString("Window", "URL-List", ""), "[40,20,700,570,0]");
    Doubles.MainWindow.Settings = nullptr;
}

TEST_F(WebImport, ConceptsAreCreatedOnlyForANewNode)
{
    TWebDlg dialog;
    Show(dialog);
    dialog.CreateConceptBox->click();
    EXPECT_TRUE(dialog.CreateConceptBox->isChecked());
    // Location 1 is not the new node, so choosing it takes back the check just made and says so.
    dialog.findChild<QAbstractButton *>("Location1")->click();
    EXPECT_FALSE(dialog.CreateConceptBox->isChecked());
    EXPECT_EQ(Messages.Last(), "New concept will not be created");
    EXPECT_TRUE(dialog.Modified);
    // With that location still chosen, the click is undone at once and the message names the way
    // out.
    dialog.CreateConceptBox->click();
    EXPECT_FALSE(dialog.CreateConceptBox->isChecked());
    EXPECT_EQ(Messages.Last(), "Concepts can only be created when adding a new import node\r\n"
                               "Choose Location : New node if needed");
}

TEST(WebImportPriority, PagesDrawWithinTheRange)
{
    WebImportSettings = TWebImportSettings();
    WebImportSettings.MinPriority = 10;
    WebImportSettings.MaxPriority = 30;
    // The argument is a draw from 0 up to 1, spread over the range: 10 + 0.25 * 20 = 15, and 10 +
    // 0.999 * 20 = 29.98.
    EXPECT_DOUBLE_EQ(ImportedPagePriority(0), 10);
    EXPECT_DOUBLE_EQ(ImportedPagePriority(0.25), 15);
    EXPECT_DOUBLE_EQ(ImportedPagePriority(0.999), 29.98);
    // The settings are global and this test has no fixture to reset them, so it puts the defaults
    // back itself.
    WebImportSettings = TWebImportSettings();
}

// The main window that records the titles it is asked to set.
class TTitleMainWindow : public TCollectionMainWindow {
public:
    QList<QPair<int, QString>> Titles;
    bool NewTitle(int element, const QString &title) override
    {
        // The title is noted and success reported, without a change to the collection.
        Titles << qMakePair(element, title);
        return true;
    }
};

class WebImportTarget : public CollectionFixture {};

TEST_F(WebImportTarget, ANewNodeIsADismissedTopicUnderTheHookTitledWithTheTime)
{
    ASSERT_TRUE(CreateCollection());
    TTitleMainWindow main;
    // The call returns the window it replaces. That one is put back before the first assertion on
    // the results, since a failing ASSERT leaves the test at once and main is a local.
    TMainWindowServices *old = Services().SetMainWindow(&main);
    // A fixed clock makes the time in the title predictable.
    SetClock(2021, 3, 1, 14, 5);
    TWebDlg dialog;
    dialog.FormShow();
    dialog.Location->SetItemIndex(0);
    dialog.TitleEdit->setText("Reading");
    dialog.PrepareImportTarget();
    Services().SetMainWindow(old);

    const int node = GetImportTarget();
    ASSERT_GT(node, 1);
    EXPECT_EQ(GetImportMode(), imNode);
    EXPECT_EQ(Db->GetParent(node), 1);
    EXPECT_EQ(Db->GetElementType(node), etTopic);
    EXPECT_EQ(Db->GetStatus(node), esDismissed);
    ASSERT_EQ(main.Titles.size(), 1);
    EXPECT_EQ(main.Titles[0].first, node);
    EXPECT_EQ(main.Titles[0].second, "Reading (" + FormatDateTimeLong(Db->ClockNow()) + ")");
    // The check above formats with the same function on both sides, so this one pins the start of
    // the title to literal text.
    EXPECT_TRUE(main.Titles[0].second.startsWith("Reading (Mar 01, 2021, 14:05:00")) << main.Titles[0].second.toStdString();
    CheckInvariants();
}

} // namespace
