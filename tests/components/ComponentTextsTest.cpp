// The texts of components: questions and answers, all texts, sizes, the
// element as HTML, the component that shows the title and the clipboard's
// kind of content.
#include "components/ComponentData.h"
#include "components/templates/ComponentTexts.h"
#include "database/CollectionFixture.h"
#include "registries/Registry.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Each test gets its own collection with one element, E. The component data are made in the tests
// with the collection, so that item numbers lead to members of its registries.
class ComponentTexts : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        E = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on E
        // being a real element.
        ASSERT_GT(E, 0);
    }
    // A component of the type showing that text (none for an empty text).
    int Add(TComponentData &d, TComponentType type, const QString &text, bool answer = false)
    {
        const int n = d.DComponentNo() + 1;
        EXPECT_TRUE(d.CreateNewComponent(n, type));
        // Without a text the item stays 0, which is also what image and sound components need
        // here.
        if (!text.isEmpty())
            d.SetTextItem(n, Db->TextRegistry->AddMember(text));
        // Comes after the creation, whose mask 0xFF shows the component on both sides.
        if (answer)
            d.MakeAnswer(n);
        return n;
    }
    int E = 0;
};

// An answer mark or a spelling component decides where the answer is; failing both, the second
// text is taken as the answer to the first.
TEST_F(ComponentTexts, QuestionsAndAnswersComeFromTheirSidesOrTheNextText)
{
    struct TCase {
        const char *Name;
        QList<std::tuple<TComponentType, QString, bool>> Components;
        QString Q, A;
        // Numbers among all components, not among the texts: with an image in front, question and
        // answer are 2 and 3. Zero means none.
        int QComp, AComp;
    } cases[] = {
        {"spell answer", {{ctText, "Capital of France?", false}, {ctSpell, "Paris", false}}, "Capital of France?", "Paris", 1, 2},
        {"no answer mark", {{ctHTM, "first", false}, {ctHTM, "second", false}}, "first", "second", 1, 2},
        {"answer side", {{ctImage, "", false}, {ctText, "q", false}, {ctText, "a", true}}, "q", "a", 2, 3},
        {"nothing", {{ctImage, "", false}}, "", "", 0, 0},
    };
    for (const TCase &c : cases) {
        TComponentData d(Db.get());
        for (const auto &[type, text, answer] : c.Components)
            Add(d, type, text, answer);
        QString q, a;
        // Start at -1 so that the 0 of the last case must have been written by the call.
        int qc = -1, ac = -1;
        d.ComponentsToQAExt(q, a, false, qc, ac);
        EXPECT_EQ(q, c.Q) << c.Name;
        EXPECT_EQ(a, c.A) << c.Name;
        EXPECT_EQ(qc, c.QComp) << c.Name;
        EXPECT_EQ(ac, c.AComp) << c.Name;
        QStringList lines;
        // Supplies the number for the line that begins with E.
        d.SetParentElement(E);
        d.ComponentsToTXT(lines, false, true, false);
        // Lines are written only when both question and answer have text; with either missing the
        // list stays empty.
        EXPECT_EQ(lines, c.Q.isEmpty() || c.A.isEmpty()
                             ? QStringList()
                             : QStringList({"E: " + QString::number(E), "Q: " + c.Q, "A: " + c.A}))
            << c.Name;
    }
}

// The image has no text and adds neither a line nor a rule. A rule stands between texts only, so
// none follows the last one.
TEST_F(ComponentTexts, AllTextsAreJoinedByRules)
{
    TComponentData d(Db.get());
    Add(d, ctText, "one");
    Add(d, ctImage, "");
    Add(d, ctText, "two");
    Add(d, ctRTF, "three");
    QString txt;
    d.ComponentsToTexts(txt);
    const QString rule = QString(30, u'_') + "\r\n";
    EXPECT_EQ(txt, "one\r\n" + rule + "two\r\n" + rule + "three\r\n");
}

TEST_F(ComponentTexts, SettingQuestionAndAnswerFillsTheirComponents)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    // Lays out the components first; the question then goes into the first and the answer into the
    // second.
    d.SetClassicTemplate();
    d.SetQA("Why?", "Because");
    EXPECT_EQ(d.GetText(1), "Why?");
    EXPECT_EQ(d.GetText(2), "Because");
    QString q, a;
    d.ComponentsToQA(q, a, true);
    EXPECT_EQ(q, "Why?");
    EXPECT_EQ(a, "Because");
}

TEST_F(ComponentTexts, ARedirectedTextIsFollowedAndRelinked)
{
    TComponentData d(Db.get());
    const int from = Db->TextRegistry->AddMemberWithUser("old text", 1);
    const int to = Db->TextRegistry->AddMemberWithUser("new text", 1);
    Db->TextRegistry->SetRedirect(from, to, redActive);
    ASSERT_TRUE(d.CreateNewComponent(1, ctText));
    d.SetTextItem(1, from);
    EXPECT_EQ(d.GetText(1), "new text");
    // The component now holds the number of the target and not the one that was set, so later
    // reads no longer depend on the redirection.
    EXPECT_EQ(d.GetTextItem(1), to);
}

TEST_F(ComponentTexts, SizesCountTextCharactersAndExistingFileBytes)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString bmp = QDir(CollectionsFolder()).filePath("red.png");
    ASSERT_TRUE(picture.save(bmp));
    const int image = Db->ImageRegistry->ImportFile(bmp, "red");
    ASSERT_GT(image, 0);
    const int64_t bytes = QFileInfo(Db->ImageRegistry->FilenameFromPosition(image)).size();
    // With an empty file the sums before and after its removal would be equal and the test would
    // show nothing.
    ASSERT_GT(bytes, 0);
    TComponentData d(Db.get());
    Add(d, ctText, "0123456789");
    const int n = Add(d, ctImage, "");
    d.SetImageItem(n, image);
    Add(d, ctHTM, "not counted");
    // Ten characters of text plus the image file. The HTML component is left out because its type
    // is not in the set.
    EXPECT_EQ(d.GetFileSizes({ctText, ctImage}), 10 + bytes);
    // The image component still refers to its member, but a file that is gone counts as zero
    // bytes.
    QFile::remove(Db->ImageRegistry->FilenameFromPosition(image));
    EXPECT_EQ(d.GetFileSizes({ctText, ctImage}), 10);
}

TEST_F(ComponentTexts, TheElementAsHTMLJoinsItsComponents)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    Add(d, ctImage, "");
    Add(d, ctText, "line one\r\nline two");
    Add(d, ctSound, "");
    Add(d, ctHTM, "before<hr>after");
    const QString html = d.ElementToHTML();
    EXPECT_TRUE(html.startsWith("<hr><h2>"));
    // Takes everything after the heading. The separator is added only when there is already some
    // output, so the leading image leaves no trace, while the sound still brings one although it
    // has no text. Line ends become breaks, and the rule inside the HTML becomes underscores.
    EXPECT_EQ(html.section("</h2>", 1),
              "line one<br>line two" "<br>______<p>" "<br>______<p>" "before___________after");
}

TEST_F(ComponentTexts, TheTitleComponentShowsTheTitle)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    Add(d, ctText, "Something else");
    Add(d, ctHTM, "The title");
    Db->SetTitle(E, "The title");
    // Component 1 has a text that differs from the title, so the search goes on to the HTML
    // component.
    EXPECT_EQ(d.GetTitleComponent(), 2);
    Db->SetTitle(E, "Nothing alike");
    // Zero when no component shows the title.
    EXPECT_EQ(d.GetTitleComponent(), 0);
}

TEST_F(ComponentTexts, TheExportWritesQuestionsAndAnswers)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    d.SetClassicTemplate();
    d.SetQA("Q text", "A text");
    QBuffer out;
    // The buffer has to be open for writing before the export is given it.
    out.open(QIODevice::WriteOnly);
    TTextExportSettings settings;
    settings.File = &out;
    settings.ExportIDs = true;
    ExportTextData(d, E, settings);
    // Lines end in CR LF, the last one too.
    EXPECT_EQ(QString::fromUtf8(out.data()), "E: " + QString::number(E) + "\r\nQ: Q text\r\nA: A text\r\n");
}

// When several kinds fit, the more special one wins: element text over plain text, and a video
// code over the picture beside it.
TEST_F(ComponentTexts, TheClipboardKindNamesWhatCanBePasted)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    struct TCase {
        const char *Name;
        // Makes the data only when its case runs, because the clipboard takes ownership of the
        // object it is given.
        std::function<QMimeData *()> Make;
        TClipboardFormat Kind;
    } cases[] = {
        {"empty", [] { return new QMimeData; }, fNone},
        {"text", [] { auto *m = new QMimeData; m->setText("hello"); return m; }, fText},
        {"element",
         [] {
             auto *m = new QMimeData;
             m->setText("Begin Element #3\r\nParentTitle=x\r\nBegin ElementInfo #3\r\nEnd Element #3");
             return m;
         },
         fElement},
        {"video code",
         [] {
             auto *m = new QMimeData;
             m->setImageData(QImage(2, 2, QImage::Format_RGB32));
             m->setText("Song {QuorvalenYouTube:abc,0:01,0:02,,}");
             return m;
         },
         fYouTube},
        {"picture", [] { auto *m = new QMimeData; m->setImageData(QImage(2, 2, QImage::Format_RGB32)); return m; }, fImage},
    };
    for (const TCase &c : cases) {
        clipboard->setMimeData(c.Make());
        EXPECT_EQ(ClipboardContentKind(), c.Kind) << c.Name;
    }
    // The clipboard belongs to the whole application, so the last picture must not stay for other
    // tests.
    clipboard->clear();
}

} // namespace
