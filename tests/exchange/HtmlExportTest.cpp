// The HTML export: the pages of a branch (names, head, navigation, child list,
// blocks, footer), the template's tags and warning, and the table of contents
// of a document export.
#include "core/Shell.h"
#include "core/numeric/Queue.h"
#include "exchange/html/DocumentContents.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/html/HtmlExport.h"
#include "exchange/html/HtmlExportDialog.h"
#include "exchange/web/WebImportDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace {

// Gives each test a small tree of elements and export settings. A recording launcher takes the
// place of the desktop's, so the finished page is noted and no browser starts.
class HtmlExport : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        // The setter returns the launcher it replaces; it is kept so that TearDown can put it
        // back.
        FOldLauncher = SetShellLauncher(&Launcher);
        Settings.Title = "Geo";
        Settings.Author = "Ann";
        Settings.EMail = "ann@example.org";
        Settings.Website = "example.org";
        // Root (R) with a text leaf A, a branch B holding C, and D without
        // components; X with a child Y outside the branch.
        R = Add(1, etTopic, "Rivers");
        A = Add(R, etTopic, "Amazon");
        SetComponents(A, TextComponent("Longest in <b>South</b> America"));
        B = Add(R, etTopic, "Basins");
        SetComponents(B, TextComponent("Basin text"));
        // C is the one item among topics; its block on a page is therefore headed "Item #" and not
        // "Topic #".
        C = Add(B, etItem, "Congo");
        SetComponents(C, TextComponent("Congo text"));
        D = Add(R, etTopic, "Danube");
        X = Add(1, etTopic, "Mountains");
        Y = Add(X, etTopic, "Alps");
    }
    void TearDown() override
    {
        // Has to happen before the fixture goes, since Launcher is a member and the shell would
        // otherwise keep a pointer to it.
        SetShellLauncher(FOldLauncher);
        ExchangeFixture::TearDown();
    }
    QString Folder() const { return Db->DatabasePath() + "/html"; }
    // Pages have CRLF line ends. Splitting there lets contains() on the list match a whole line
    // exactly; tests that look for a part of a line join the list again first.
    QStringList Page(const QString &name) const { return Read(Folder() + "/" + name).split("\r\n"); }
    // Sorted by name, so the numbered pages come before index.htm.
    QStringList Files() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }

    THTMLExportSettings Settings;
    TRecordingLauncher Launcher;
    TUrlRecorder Urls;
    TShellLauncher *FOldLauncher = nullptr;
    int R = 0, A = 0, B = 0, C = 0, D = 0, X = 0, Y = 0;
};

TEST_F(HtmlExport, ABranchGivesAPagePerElementWithChildrenLinkedByNavigation)
{
    ASSERT_TRUE(ExportHTML(*Db, Settings, R));
    // The export root becomes index.htm, and B gets a page of its own because it has a child. The
    // leaves A and D are dealt with on their parent's page, and C on B's.
    EXPECT_EQ(Files(), QStringList({QString::number(B) + ".htm", "index.htm"}));
    // The finished export opens in the desktop's browser.
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened.first().toLocalFile(), Folder() + "/index.htm");

    // "Next" on the index leads to B although A comes first in the tree: A has no page to go to,
    // so its list entry points to an anchor further down the same page.
    const QStringList index = Page("index.htm");
    const QString b = QString::number(B), a = QString::number(A);
    for (const QString &line :
         {QString("<meta name=\"GENERATOR\" content=\"Quorvalen for Linux (Build 18.05)\">"),
          QString("<title>Geo: Rivers (Quorvalen collection)</title>"),
          " Root <a href=\"" + b + ".htm\"> - Next</a>", QString("<li>This page: Rivers</li>"),
          "<li>Amazon (see <a href=\"#" + a + "\">below)</a>",
          "<li><a href=\"" + b + ".htm\">Basins</a> (1 elements)", QString("<li>Danube (see <a href=\"#")
              + QString::number(D) + "\">below)</a>",
          "<P align=\"center\"><b><a name=\"" + a + "\">Topic #" + a + ": Amazon</a></P>",
          QString("Longest in <b>South</b> America"),
          "<P align=\"center\"><b><a href=\"" + b + ".htm\">Topic #" + b
              + ": Basins</a></b> <font size=\"2\">(1 elements)</font> (<a href=\"#TopOfPages\"><font "
                "size=\"1\">top</font></a></b>)</P>",
          QString("<p><b>Author: Ann</b><br>"), QString("<a href=\"mailto: ann@example.org\">ann@example.org</a><br>"),
          QString("<a href=\"http://example.org\">example.org</a><br>"),
          QString("No download URL currently available"), QString("<p><b>Error report:</b></p>")})
        EXPECT_TRUE(index.contains(line)) << line.toStdString();
    // The root has no components: no block of its own; Danube has none either.
    EXPECT_FALSE(index.join("\n").contains("Subject:"));
    EXPECT_FALSE(index.join("\n").contains("Topic #" + QString::number(D)));
    // The count takes in the descendants at all depths but not the root: A, B, C and D make 4. For
    // Basins it is 1, for Congo.
    EXPECT_TRUE(index.join("\n").contains("\">Quorvalen collection</a>) </font></b><br>(4 elements)</p>"));

    // The branch's page: root and parent links, no previous (the export root
    // is not its own descendant), no next (Mountains lies outside).
    const QStringList page = Page(b + ".htm");
    EXPECT_TRUE(page.contains(" <a href=\"index.htm\">Root</a> - Next - <a href=\"index.htm\">Parent</a>"));
    EXPECT_TRUE(page.contains("<b>Subject: Topic #" + b + ": Basins</b><p>"));
    EXPECT_TRUE(page.contains("<li><a href=\"index.htm\">Rivers</a></li>"));
    EXPECT_TRUE(page.contains("<li>This page: Basins</li>"));
    EXPECT_TRUE(page.contains("<P align=\"center\"><b><a name=\"" + QString::number(C) + "\">Item #"
                              + QString::number(C) + ": Congo</a></P>"));
    // One line per opened and per closed list, so equal counts show that the nesting is closed
    // again.
    EXPECT_EQ(page.count("<ul>"), 2);
    EXPECT_EQ(page.count("</ul>"), 2);
}

TEST_F(HtmlExport, TheWholeCollectionLinksToTheIndexAsPreviousAndNonAsciiBecomesReferences)
{
    Db->SetTitle(A, QString::fromUtf8("Amazonía"));
    // Element 1 is the export root here, so the index is its page and, unlike in the export of a
    // branch, Rivers is no longer the root.
    ASSERT_TRUE(ExportHTML(*Db, Settings, 1));
    EXPECT_EQ(Files().size(), 4); // index, Rivers, Basins, Mountains
    const QStringList rivers = Page(QString::number(R) + ".htm");
    // The index is both parent and previous page of Rivers. "Next" goes down to its child page
    // Basins, while Mountains, at the same depth, is the next sibling.
    EXPECT_TRUE(rivers.contains(" <a href=\"index.htm\">Root</a> <a href=\"" + QString::number(B)
                                + ".htm\"> - Next</a> - <a href=\"index.htm\">Previous</a> - <a "
                                  "href=\"index.htm\">Parent</a> - <a href=\""
                                + QString::number(X) + ".htm\">Next sibling</a>"));
    // The accented letter is U+00ED, which is 237 in decimal, hence &#237;.
    EXPECT_TRUE(rivers.contains("<li>Amazon&#237;a (see <a href=\"#" + QString::number(A) + "\">below)</a>"));
}

// Titles, names and settings are text: their markup characters come out as
// entities wherever a page shows them.
TEST_F(HtmlExport, TitlesAndSettingsAreWrittenAsText)
{
    const QString script = "<script>alert(1)</script>";
    const QString escaped = "&lt;script&gt;alert(1)&lt;/script&gt;";
    // The characters are put into titles of three roles: a leaf listed in place, a branch linked
    // to its page and the export root, whose title also appears as the parent link on the branch's
    // page.
    Db->SetTitle(A, "Amazon " + script);
    Db->SetTitle(B, "Basins & \"deltas\"");
    Db->SetTitle(R, "Rivers <i>");
    Settings.Title = "Geo" + script;
    Settings.Author = "Ann" + script;
    Settings.Address = "<b>Main</b> street";
    ASSERT_TRUE(ExportHTML(*Db, Settings, R));
    const QString index = Page("index.htm").join("\n");
    const QString basins = Page(QString::number(B) + ".htm").join("\n");
    // Both pages are searched, since the same title is written by different parts of the export:
    // head, child list and parent link.
    for (const QString &page : {index, basins}) {
        EXPECT_FALSE(page.contains("<script", Qt::CaseInsensitive)) << page.toStdString();
        EXPECT_FALSE(page.contains("Rivers <i>"));
    }
    for (const QString &line : {"<li>Amazon " + escaped + " (see <a href=\"#" + QString::number(A) + "\">below)</a>",
                                "<li><a href=\"" + QString::number(B) + ".htm\">Basins &amp; &quot;deltas&quot;</a> (1 elements)",
                                "<title>Geo" + escaped + ": Rivers &lt;i&gt; (Quorvalen collection)</title>",
                                "<p><b>Author: Ann" + escaped + "</b><br>", QString("Address: &lt;b&gt;Main&lt;/b&gt; street<br>")})
        EXPECT_TRUE(index.contains(line)) << line.toStdString();
    EXPECT_TRUE(basins.contains("<li>This page: Basins &amp; &quot;deltas&quot;</li>")) << basins.toStdString();
    EXPECT_TRUE(index.contains("Longest in <b>South</b> America")) << "a component's HTML stays HTML";
}

TEST_F(HtmlExport, ABranchWithoutChildrenGivesOnlyTheIndex)
{
    // A leaf as export root shows its components as the subject of the index, whereas under a
    // parent it would be a block on the parent's page.
    ASSERT_TRUE(ExportHTML(*Db, Settings, A));
    EXPECT_EQ(Files(), QStringList({"index.htm"}));
    EXPECT_TRUE(Page("index.htm").contains("<b>Subject: Topic #" + QString::number(A) + ": Amazon</b><p>"));
}

// A multiple-choice test's answers are marked wrong or correct on the page;
// a plain text stays as it is. The export runs from its dialog's OK button.
TEST_F(HtmlExport, MultipleChoiceAnswersAreMarkedFalseOrTrue)
{
    // Component text as the collection stores it. ComponentNo has to agree with the number of
    // blocks appended below.
    QStringList lines = {"ElementColor=-1", "ComponentNo=3"};
    const struct {
        QString text;
        // Written as TestElement, and the source of the prefix on the page: mctWrong gives "False:
        // ", mctCorrect gives "True: " and mctNone gives none.
        int mark;
    } answers[] = {{"Manaus", mctWrong}, {"Belem", mctCorrect}, {"Iquitos", mctNone}};
    int n = 0;
    for (const auto &a : answers) {
        // Component numbers start at 1, so the counter is raised before use, and the same number
        // opens and closes the block.
        const QString no = QString::number(++n);
        lines << "Begin Component #" + no << "Type=Text" << "Cors=(10,20,300,40)" << "DisplayAt=255"
              << "TestElement=" + QString::number(a.mark) << "Text=" + a.text << "End Component #" + no;
    }
    SetComponents(A, lines);
    UseProgramsExchange();
    Messages.Answer("OK");
    Services().Exchange().ShowHTMLExport(A);
    // The single "OK" is used up when the dialog appears. If it were still pending, the export had
    // not run and the page checks below would mislead.
    EXPECT_EQ(Messages.Pending(), 0) << "the export dialog was not shown";
    const QStringList page = Page("index.htm");
    for (const QString &line : {"False: Manaus", "True: Belem", "Iquitos"})
        EXPECT_TRUE(page.contains(line)) << line.toStdString() << "\n" << page.join("\n").toStdString();
    // Looks for the colon and blank that end either prefix, so one check rules out both.
    EXPECT_FALSE(page.join("\n").contains(": Iquitos"));
}

TEST_F(HtmlExport, ThePriceShowsForSharewareAndCommercialWhenItIsANumber)
{
    // Shown tells whether the price is expected. A free collection hides even a valid number, and
    // "ten" or an empty price is not a number, so it is left out whatever the status.
    struct Case {
        int status;
        QString price;
        bool shown;
    } cases[] = {{hsFree, "10", false},       {hsShareware, "10", true}, {hsCommercial, "9.5", true},
                 {hsCommercial, "ten", false}, {hsShareware, "", false}};
    for (const Case &c : cases) {
        Settings.Status = c.status;
        Settings.Price = c.price;
        Settings.DownloadURL = "http://d";
        Settings.InfoURL = "http://i";
        const QString line = HTMLDownloadInfo(Settings);
        EXPECT_EQ(line.contains("(Price=$" + c.price + ")"), c.shown) << c.status << c.price.toStdString();
        // The link to the information page ends the line in each case, with or without a price
        // before it.
        EXPECT_TRUE(line.endsWith("<a href=\"http://i\">About \"Geo\"</a>"));
    }
}

TEST_F(HtmlExport, AMissingTemplateAsksAndATemplateWithoutTagsWarns)
{
    // Three runs in a row: the template file is missing and the user stops; it is missing and the
    // user goes on; it exists but has few of the tags.
    Settings.UseTemplate = true;
    Settings.TemplateFile = CollectionsFolder() + "/none.htm";
    Messages.Answer("No");
    EXPECT_FALSE(ExportHTML(*Db, Settings, R));
    EXPECT_EQ(Messages.Last(), "Template file does not exist\r\nFile: " + Settings.TemplateFile + "\r\nContinue?");
    // The refusal comes before anything is written, so not even the output folder exists.
    EXPECT_FALSE(QFileInfo::exists(Folder()));

    Messages.Answer("Yes");
    ASSERT_TRUE(ExportHTML(*Db, Settings, R));
    // After "Yes" the export goes on without the template file and writes pages with this
    // background colour.
    EXPECT_TRUE(Page("index.htm").join("\n").contains("bgcolor=\"#FFCCFF\""));

    // A template with the element tag only: pages still come, with the warning.
    // The template was saved as UTF-8 by a text editor.
    const QString file = CollectionsFolder() + "/layout.htm";
    Write(file, "<html>\r\n<h1>Größe Η 日本</h1>\r\n<div>#element#</div>\r\n<p>#Download#</p>\r\n</html>\r\n");
    // A folder named after the template with "_files" added belongs to it, as browsers save pages.
    // It has to arrive in the output folder with its contents, or the page's style sheet would be
    // missing.
    QDir().mkpath(CollectionsFolder() + "/layout_files");
    Write(CollectionsFolder() + "/layout_files/style.css", "body{}");
    Settings.TemplateFile = file;
    Settings.UseTemplate = true;
    // The previous run in this test left the output folder behind, which is why a question about
    // erasing comes before the warning.
    Messages.Answer("Yes"); // erase the old folder
    Messages.Answer("Ok");
    ASSERT_TRUE(ExportHTML(*Db, Settings, A));
    EXPECT_TRUE(Messages.Last().startsWith("Warning! You need to insert the text #Content# and #Pages#"))
        << Messages.Texts.join(" | ").toStdString();
    const QStringList page = Page("index.htm");
    // Each letter has to give one reference with its code point, such as 246 for ö and 223 for ß.
    // Reading the UTF-8 bytes as single characters would give two references for each of these.
    // The text before the #element# tag stays on its own line, here the opening div.
    EXPECT_EQ(page.mid(0, 3), QStringList({"<html>", "<h1>Gr&#246;&#223;e &#919; &#26085;&#26412;</h1>", "<div>"}));
    // With the template the subject is the bare title; the pages without one put "Topic #" and the
    // number before it.
    EXPECT_TRUE(page.contains("<b>Subject: Amazon</b><p>"));
    EXPECT_TRUE(page.contains("</div>"));
    EXPECT_TRUE(page.contains("No download URL currently available"));
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/layout_files/style.css"));
}

TEST_F(HtmlExport, TheDialogTakesThePriceOnlyWhenCommercial)
{
    THTMLForm form;
    // Fills the fields as on opening; the title starts out as the name of the collection.
    form.FormShow();
    EXPECT_EQ(form.TheTitleEdit->text(), Db->DatabaseName);
    form.PriceEdit->setText("12");
    // Qt sends textEdited for typing by the user and not for setText, so the signal is raised by
    // hand to let the form react as it would to a typed price.
    emit form.PriceEdit->textEdited("12");
    EXPECT_EQ(form.StatusRadioGroup->ItemIndex(), hsCommercial);
    // The picker is a static member shared by all forms. It is replaced so that no file dialog
    // opens, and put back right after the click.
    const auto oldPicker = THTMLForm::PickTemplateFile;
    THTMLForm::PickTemplateFile = [&](const QString &) { return CollectionsFolder() + "/t.htm"; };
    form.FindTemplateClick();
    THTMLForm::PickTemplateFile = oldPicker;
    EXPECT_TRUE(form.UseTemplateBox->isChecked());
    // Choosing a file ticked the box. It is cleared because the test has not created t.htm, and
    // with the box on the export would stop to ask about it. The path is remembered in the INI
    // file all the same.
    form.UseTemplateBox->setChecked(false);
    form.TheTitleEdit->setText("Atlas");
    form.OKClick();
    EXPECT_EQ(HTMLExportSettings().Price, "12");
    EXPECT_EQ(Db->INIFile->ReadString("HTML", "Title", ""), "Atlas");
    EXPECT_EQ(Db->INIFile->ReadString("HTML", "Template", ""), CollectionsFolder() + "/t.htm");
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/index.htm"));
    form.StatusRadioGroup->SetItemIndex(hsShareware);
    // With the status changed to shareware, OK stores an empty price, although 12 was typed
    // before.
    form.OKClick();
    EXPECT_EQ(HTMLExportSettings().Price, "");
}

TEST_F(HtmlExport, DocumentContentsNestTitlesInTheOrderTheyCome)
{
    const int three = Add(1, etTopic, "Three <i>x</i>");
    const int five = Add(three, etTopic, "Five");
    const int six = Add(three, etTopic, "Six");
    // Adding "Five" brings in its ancestors, element 1 and "Three", as well. "Six" then joins
    // under the same "Three", and the repeated "Five" and the late "Three" change nothing, so four
    // entries remain.
    TDocumentContents contents;
    contents.Start();
    contents.AddLevel(*Db, five);
    contents.AddLevel(*Db, six);
    contents.AddLevel(*Db, five);
    contents.AddLevel(*Db, three);
    EXPECT_EQ(contents.Elements(), QList<int>({1, three, five, six}));
    // Titles go into this page with their markup intact, unlike on the export pages, where it is
    // escaped. An entry without children still gets an empty pair of ol tags, and the first title
    // stands outside the list.
    EXPECT_EQ(contents.Page(*Db), "<Strong>Table of contents</Strong><p>" + Db->GetTitle(1)
                                      + "<ol><li>Three <i>x</i><ol><li>Five<ol></ol><li>Six<ol></ol></ol></ol>");
    const QString file = contents.Write(*Db);
    EXPECT_EQ(file, Db->GetReportPath() + "/" + Db->DatabaseName + " (document contents).htm");
    EXPECT_EQ(Read(file), contents.Page(*Db));
    // A title beyond the code page keeps its characters as references.
    Db->SetTitle(six, QString::fromUtf8("Sześć"));
    // The letters are U+015B and U+0107, in decimal 347 and 263.
    EXPECT_TRUE(Read(contents.Write(*Db)).contains("<li>Sze&#347;&#263;<ol>"));
}

TEST_F(HtmlExport, ADocumentExportWritesItsContentsPageIntoTheReportsFolder)
{
    const QString document = CollectionsFolder() + "/doc.htm";
    ImportMain.OfferedFile = document;
    TQueue queue(QString(), InMemory);
    // The queue order differs from the tree order, where Amazon comes before Basins. The contents
    // follow the queue: Congo brings in Rivers and Basins first, and Amazon is then added to the
    // existing Rivers.
    for (const int e : {C, A})
        queue.Add(e, NotUnique);
    Messages.Answer("OK"); // the document and its contents
    Db->ElementOperations(queue, noExportDocument);
    EXPECT_TRUE(Read(document).contains("Congo text"));
    // Rivers and Basins were not queued; they appear because they lie on the path to queued
    // elements.
    EXPECT_EQ(Read(Db->GetReportPath() + "/" + Db->DatabaseName + " (document contents).htm"),
              "<Strong>Table of contents</Strong><p>" + Db->GetTitle(1)
                  + "<ol><li>Rivers<ol><li>Basins<ol><li>Congo<ol></ol></ol><li>Amazon<ol></ol></ol></ol>");
}

} // namespace
