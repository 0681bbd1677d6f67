// The XML export: the nesting of exported elements inside their ancestors'
// nodes, the children of each node and their order, the options, the
// cleaned texts, the storage copies and the saved file.
#include "components/ComponentData.h"
#include "core/Shell.h"
#include "core/files/FileBrowser.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/xml/XmlExport.h"
#include "registries/Registry.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include "support/ServiceDoubles.h"

namespace {

// Lists the tags of the direct children in document order and keeps repeats, so a comparison
// checks presence, order and number at once.
QStringList ChildNames(const QDomElement &node)
{
    QStringList names;
    for (QDomElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.tagName();
    return names;
}

// Looks among direct children only, so finding a node also proves its level. Without a match the
// result is a null element; QDom lets further lookups on that go through and return empty text, so
// a wrong nesting shows as a failed comparison.
QDomElement ChildNode(const QDomElement &node, const QString &id)
{
    for (QDomElement c = node.firstChildElement("QuorvalenElement"); !c.isNull();
         c = c.nextSiblingElement("QuorvalenElement"))
        if (c.firstChildElement("ID").text() == id)
            return c;
    return {};
}

class XmlExport : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        // Options and storage path are globals that BuildXMLDocument reads, so each test starts
        // from cleared ones and sets what it needs before Build.
        XMLExportOptions = {};
        XMLStoragePath.clear();
    }
    QDomDocument Build(const QList<int> &elements)
    {
        // The queue keeps the order given, and that order decides where nodes appear. Elements
        // with an image that has no member are gathered in Empty, which the fixture holds so that
        // a test can look at it afterwards.
        TQueue queue(QString(), InMemory);
        for (int e : elements)
            queue.Add(e, NotUnique);
        QDomDocument doc;
        BuildXMLDocument(queue, doc, Empty);
        return doc;
    }
    int Concept(int parent, const QString &title)
    {
        const int e = Db->AddNewTypedElement(-1, parent, dmOnNode, etConcept);
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns int.
        EXPECT_GT(e, 0);
        Db->SetTitle(e, title);
        return e;
    }
    TQueue Empty{QString(), InMemory};
};

TEST_F(XmlExport, AnItemSitsInsideTheNodesOfItsAncestorsAndCountIncludesThem)
{
    const int c = Concept(1, "Geography");
    const int item = Add(c, etItem, "Capital");
    SetComponents(item, TextComponent("Capital of France?"));
    const QDomDocument doc = Build({item});
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "QuorvalenCollection");
    EXPECT_EQ(ChildNames(root), QStringList({"Count", "QuorvalenElement"}));
    // One element was queued, but its node needs those of its two ancestors: element 1, the
    // concept and the item make 3.
    EXPECT_EQ(root.firstChildElement("Count").text(), "3");

    const QDomElement top = root.firstChildElement("QuorvalenElement");
    // An ancestor that was not queued itself gets ID, title and type to hold the nesting, with
    // neither content nor learning data.
    EXPECT_EQ(ChildNames(top), QStringList({"ID", "Title", "Type", "QuorvalenElement"}));
    EXPECT_EQ(top.firstChildElement("ID").text(), "1");
    const QDomElement cnode = ChildNode(top, QString::number(c));
    ASSERT_FALSE(cnode.isNull());
    EXPECT_EQ(cnode.firstChildElement("Title").text(), "Geography");
    EXPECT_EQ(cnode.firstChildElement("Type").text(), "Concept");
    const QDomElement node = ChildNode(cnode, QString::number(item));
    ASSERT_FALSE(node.isNull());
    // The item has a text, so no Title is written for it, unlike for the ancestors above.
    EXPECT_EQ(ChildNames(node), QStringList({"ID", "Type", "Content", "LearningData"}));
    EXPECT_EQ(node.firstChildElement("Type").text(), "Item");
    EXPECT_EQ(node.firstChildElement("Content").firstChildElement("Question").text(), "Capital of France?");
}

TEST_F(XmlExport, AnAncestorExportedLaterKeepsItsNodeAndATextlessElementGetsItsTitle)
{
    const int c = Concept(1, "Geography");
    const int a = Add(c, etItem, "First");
    const int b = Add(c, etItem, "Second");
    SetComponents(a, TextComponent("Q1"));
    SetComponents(b, TextComponent("Q2"));
    // The concept comes after its first child. Exporting a creates the concept's node as an
    // ancestor, then the concept's own entry has to find and extend that node, and b has to join
    // it too.
    const QDomDocument doc = Build({a, c, b});
    // Element 1, the concept and the two items: the concept counts once although it is both
    // ancestor and exported element.
    EXPECT_EQ(doc.documentElement().firstChildElement("Count").text(), "4");
    const QDomElement cnode = ChildNode(doc.documentElement().firstChildElement("QuorvalenElement"), QString::number(c));
    // Ancestor children first, then its own; the first Type is the ancestor's.
    EXPECT_EQ(ChildNames(cnode), QStringList({"ID", "Title", "Type", "QuorvalenElement", "Type", "Content", "Title",
                                                "LearningData", "QuorvalenElement"}));
    EXPECT_EQ(cnode.firstChildElement("Type").text(), "Concept");
    // The two Type nodes differ. As an ancestor it is named by its element type, while its own
    // export says "Topic".
    EXPECT_EQ(cnode.firstChildElement("Type").nextSiblingElement("Type").text(), "Topic");
    // The concept has no text, so Content lacks a Question and the second Title stands in for it.
    EXPECT_TRUE(cnode.firstChildElement("Content").firstChildElement("Question").isNull());
    // Siblings keep the queue's order.
    QStringList ids;
    for (QDomElement e = cnode.firstChildElement("QuorvalenElement"); !e.isNull();
         e = e.nextSiblingElement("QuorvalenElement"))
        ids << e.firstChildElement("ID").text();
    EXPECT_EQ(ids, QStringList({QString::number(a), QString::number(b)}));
}

TEST_F(XmlExport, DeletedAndZeroEntriesAreSkippedAndAnEmptyQueueCountsZero)
{
    EXPECT_EQ(Build({}).documentElement().firstChildElement("Count").text(), "0");
    const int gone = Add(1, etItem, "Gone");
    ASSERT_TRUE(Db->DeleteChildless(gone));
    // Element 1 is the parent of the deleted item, yet no node appears for it either: ancestors
    // are built only for entries that are exported.
    const QDomDocument doc = Build({0, gone});
    EXPECT_EQ(doc.documentElement().firstChildElement("Count").text(), "0");
    EXPECT_EQ(ChildNames(doc.documentElement()), QStringList({"Count"}));
}

TEST_F(XmlExport, LearningDataIsFormattedAndTheOptionsLeaveOutOrAddNodes)
{
    const int e = Add(1, etItem, "Item");
    SetComponents(e, TextComponent("a < b"));
    // The status is written straight into the element's record below, so the collection's total of
    // memorized elements is set by hand to agree with it.
    Db->DataRecord.MemorizedCount = 1;
    SetInfo(e, [](TItemInfo &r) {
        r.EStatus = esMemorized;
        // This value shows the rounding to two decimals: 12.345 comes out as "12.35". The factors
        // further down get three decimals instead.
        r.Ordinal = TReal48::FromDouble(12.345);
        r.Repetitions = 3;
        r.Lapses = 1;
        r.Interval = 40;
        r.LastRepetition = 5;
        r.AF = TReal48::FromDouble(3.5);
        r.UF = TReal48::FromDouble(1.25);
    });
    // The first build runs with the cleared options, which include learning data and leave out
    // ordinals.
    QDomElement node = ChildNode(Build({e}).documentElement().firstChildElement("QuorvalenElement"), QString::number(e));
    const QDomElement ld = node.firstChildElement("LearningData");
    EXPECT_EQ(ChildNames(ld), QStringList({"Interval", "Repetitions", "Lapses", "LastRepetition", "AFactor", "UFactor",
                                           "RepHist"}));
    const QStringList values{ld.firstChildElement("Interval").text(), ld.firstChildElement("Repetitions").text(),
                             ld.firstChildElement("Lapses").text(), ld.firstChildElement("AFactor").text(),
                             ld.firstChildElement("UFactor").text()};
    EXPECT_EQ(values, QStringList({"40", "3", "1", "3.500", "1.250"}));
    // The record holds a day number and the file a calendar date, so the expected text goes
    // through the collection's own conversion.
    EXPECT_EQ(ld.firstChildElement("LastRepetition").text(),
              FormatDateTime("dd.mm.yyyy", Db->DayNoToDate(5)));
    EXPECT_TRUE(node.firstChildElement("Ordinal").isNull());

    XMLExportOptions.RemoveLearningData = true;
    XMLExportOptions.ExportOrdinals = true;
    XMLExportOptions.RemoveHTML = true;
    // The text is taken from the first build before node is replaced by the second, so that both
    // forms can be compared.
    const QString html = node.firstChildElement("Content").firstChildElement("Question").text();
    node = ChildNode(Build({e}).documentElement().firstChildElement("QuorvalenElement"), QString::number(e));
    EXPECT_EQ(ChildNames(node), QStringList({"ID", "Type", "Ordinal", "Content"}));
    EXPECT_EQ(node.firstChildElement("Ordinal").text(), "12.35");
    // The question comes as HTML unless "Remove HTML codes" asks for plain text.
    EXPECT_TRUE(html.contains("a &lt; b"));
    // QDom already resolves the escapes of the XML itself. An entity still seen in html therefore
    // belongs to the HTML text, while the plain text has the bare "<".
    EXPECT_EQ(node.firstChildElement("Content").firstChildElement("Question").text(), "a < b");
}

// An item shows with its question every question-side text it has (the page
// a cloze was made from, above the cloze's sentence): the export puts their
// texts after its question's, each after the part mark. The choices of a
// multiple-choice test, a topic's texts and a plain-text export keep the
// question component's text alone.
TEST_F(XmlExport, AnItemsFurtherQuestionTextsFollowItsQuestion)
{
    // The first row is the one that joins; each of the others changes a single thing, the choice,
    // the element type or the plain-text option, and that alone stops it.
    const struct {
        TElementType Type;
        TMCT Choice;
        bool Plain;
        bool Joined;
    } cases[] = {
        {etItem, mctNone, false, true},
        {etItem, mctWrong, false, false},
        {etTopic, mctNone, false, false},
        {etItem, mctNone, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << ", choice " << int(c.Choice) << ", plain "
                                        << c.Plain);
        // Each round makes its own element, so components from an earlier round cannot mix in.
        const int e = Add(1, c.Type, "Page");
        TComponentData d(Db.get());
        d.SetParentElement(e);
        const QStringList texts{"Source: page", "The curve [...] after each review", "flattens"};
        // Components count from 1 and the list of texts from 0, hence n - 1.
        for (int n = 1; n <= texts.size(); ++n) {
            ASSERT_TRUE(d.CreateNewComponent(n, ctText));
            d.SetText(n, texts[n - 1]);
        }
        // Component 2 is the further question text, so it is the one that becomes a choice in the
        // second row.
        d.SetMCT(2, c.Choice);
        // Component 3 moves to the answer side, which leaves components 1 and 2 as question texts.
        d.MakeAnswer(3);
        d.Save(e);
        // Set in each round, because the option is global and would carry over from the row
        // before.
        XMLExportOptions.RemoveHTML = c.Plain;
        const QDomElement content =
            ChildNode(Build({e}).documentElement().firstChildElement("QuorvalenElement"), QString::number(e))
                .firstChildElement("Content");
        // In the joined case this is "Source: page", the part mark, then "The curve [...] after
        // each review". In the others it is "Source: page" alone.
        EXPECT_EQ(content.firstChildElement("Question").text(),
                  c.Joined ? texts[0] + XMLQuestionPartMark + texts[1] : texts[0]);
        // The answer is the same in all rows; it neither joins the question nor gets lost with it.
        EXPECT_EQ(content.firstChildElement("Answer").text(), texts[2]);
    }
}

TEST_F(XmlExport, ControlCharactersThreeEightAndTwentySixAreRemoved)
{
    // The literals are split because a hex escape takes in every hex digit that follows: "\x03b"
    // would be one character. The \x01 at the end stays, which shows that the function removes
    // three given codes and not control characters in general.
    EXPECT_EQ(StripXMLControlChars(QStringLiteral("a\x03" "b\x08" "c\x1A" "d\x01")), QStringLiteral("abcd\x01"));
    const int e = Add(1, etTopic, "x");
    // No split is needed here, as "t" is not a hex digit.
    SetTitleText(e, QStringLiteral("Ti\x03tle\x1A"));
    const QDomElement node =
        ChildNode(Build({e}).documentElement().firstChildElement("QuorvalenElement"), QString::number(e));
    EXPECT_EQ(node.firstChildElement("Title").text(), "Title");
}

TEST_F(XmlExport, StorageCopiesComponentFilesAndAMemberlessImageJoinsTheEmptySubset)
{
    const QString png = CollectionsFolder() + "/dot.png";
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(png));
    const int member = Db->ImageRegistry->ImportFile(png, "green dot");
    ASSERT_GT(member, 0);
    const int e = Add(1, etItem, "Picture");
    const int blank = Add(1, etItem, "Blank");
    // Both elements get an image component, but only the first gets a member from the registry.
    // The second covers a component that has nothing to show.
    for (int element : {e, blank}) {
        TComponentData d(Db.get());
        d.SetParentElement(element);
        ASSERT_TRUE(d.CreateNewComponent(1, ctImage));
        if (element == e)
            d.SetImageItem(1, member);
        d.Save(element);
    }
    XMLExportOptions.CreateStorage = true;
    // The expected file path below is this folder plus the part of the registry's path that
    // follows its own "elements" folder.
    XMLStoragePath = CollectionsFolder() + "/out_files/Elements";
    const QDomDocument doc = Build({e, blank});
    const QDomElement top = doc.documentElement().firstChildElement("QuorvalenElement");
    const QDomElement img = ChildNode(top, QString::number(e)).firstChildElement("Content").firstChildElement("Image");
    EXPECT_EQ(ChildNames(img), QStringList({"URL", "Name"}));
    EXPECT_EQ(img.firstChildElement("Name").text(), "green dot");
    int posit = member;
    TFileStatus status;
    const QString stored = Db->ImageRegistry->FileFromPosition(posit, faFirst, status);
    // The 10 is the length of "/elements/", so part begins right after the slash and can be
    // appended to either root.
    const QString part = stored.mid(stored.indexOf("/elements/", 0, Qt::CaseInsensitive) + 10);
    ASSERT_FALSE(part.isEmpty());
    // The same relative path is written in two ways: with backslashes behind a placeholder in the
    // XML, and with slashes behind XMLStoragePath on disk.
    EXPECT_EQ(img.firstChildElement("URL").text(), "[SecondaryStorage]\\" + QString(part).replace('/', '\\'));
    EXPECT_TRUE(QFileInfo(XMLStoragePath + '/' + part).isFile());

    EXPECT_TRUE(ChildNode(top, QString::number(blank)).firstChildElement("Content").firstChildElement("Image").isNull());
    ASSERT_EQ(Empty.Size, 1);
    // Queue items count from 1, so this is the first and, by the size checked above, the sole
    // entry.
    EXPECT_EQ(Empty.GetItem(1), blank);
}

TEST_F(XmlExport, TheSavedFileIsUtf8WithADeclarationAndReadsBack)
{
    const int e = Add(1, etItem, "Café");
    // The text has a letter beyond ASCII for the encoding, and "<", ">" and "&" for the escaping.
    SetComponents(e, TextComponent("Où est la <gare> & le café?"));
    XMLExportOptions.RemoveHTML = true;
    const QString file = File("export.xml");
    TQueue queue(QString(), InMemory);
    queue.Add(e, NotUnique);
    ExportElementsToXML(queue, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw bytes are checked before parsing, because the declaration no longer shows in the
    // text of a parsed node.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    EXPECT_EQ(doc.elementsByTagName("Question").at(0).toElement().text(), "Où est la <gare> & le café?");
}

} // namespace

namespace {

TEST_F(XmlExport, TheOptionsStartWithImagesAndSoundAndCancelStopsTheExport)
{
    // Set beforehand so that the check below shows the dialog starting from its own defaults and
    // not from the options of the last export.
    XMLExportOptions.RemoveHTML = true;
    // The dialog is modal, so its answer has to be queued before the call that opens it.
    Messages.Answer("OK");
    ASSERT_TRUE(ChooseXMLExportOptions());
    const TXMLExportOptions &o = XMLExportOptions;
    EXPECT_TRUE(o.ExportImages && o.ExportSound);
    EXPECT_FALSE(o.RemoveHTML || o.RemoveReferences || o.RemoveLearningData || o.ApplyFilter || o.CreateStorage
                 || o.ExportOrdinals);
    Messages.Answer("Cancel");
    EXPECT_FALSE(ChooseXMLExportOptions());
}

} // namespace

namespace {

// Checks the options of the check list whose numbers are given.
std::function<void(QDialog *)> CheckOptions(QList<int> items)
{
    // The items are captured by value, since the function has returned by the time the dialog
    // opens and runs this. Every option is set one way or the other, so those checked by default
    // are switched off unless they are listed.
    return [items](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("CheckListBox1");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(items.contains(i) ? Qt::Checked : Qt::Unchecked);
    };
}

TEST_F(XmlExport, TheFilePickerProposesANameAndCreateStorageMakesTheFilesFolder)
{
    const int e = Add(1, etItem, "Exported");
    // Starts from the database folder, so that the check on XMLPath below reads what the export
    // leaves there.
    Db->XMLPath = Db->DatabasePath();
    for (const bool storage : {false, true}) {
        // The name is picked without an extension; the export adds ".xml" for the file and
        // "_files/Elements" for the storage folder.
        const QString picked = File(storage ? "with" : "without");
        QString proposed;
        // Runs while the file picker is open: it notes the proposed name before typing its own
        // over the edit box.
        auto choose = [&](QDialog *d) {
            auto *browser = dynamic_cast<TFileBrowser *>(d);
            ASSERT_NE(browser, nullptr);
            proposed = browser->TheStartName;
            browser->FileNameEdit->setText(picked);
        };
        // Answers are used in the order queued: first the option list, where item 6 is the storage
        // option, then the file picker.
        Messages.Answer(CheckOptions(storage ? QList<int>{6} : QList<int>{}), "OK").Answer(choose, "OK");
        TRecordingLauncher launcher;
        // The launcher is swapped so that the export does not open a real program. The old one
        // returns before the checks, because an ASSERT could leave the test while the global still
        // pointed to a local.
        TShellLauncher *old = SetShellLauncher(&launcher);
        TQueue queue(QString(), InMemory);
        queue.Add(e, NotUnique);
        ExportToXML(queue, "Branch");
        SetShellLauncher(old);
        EXPECT_EQ(proposed, Db->DatabaseName + " (Branch).xml");
        EXPECT_TRUE(QFileInfo::exists(picked + ".xml"));
        EXPECT_EQ(QDir(picked + "_files/Elements").exists(), storage);
        // The folder of the picked file is remembered. Comparing as QDir keeps a trailing slash
        // from mattering.
        EXPECT_EQ(QDir(Db->XMLPath), QDir(CollectionsFolder()));
        ASSERT_EQ(launcher.Opened.size(), 1);
        EXPECT_EQ(launcher.Opened[0].toLocalFile(), picked + ".xml");
    }
}

TEST_F(XmlExport, AFailedWriteIsReportedAndNothingIsOpened)
{
    const int e = Add(1, etItem, "Exported");
    Db->XMLPath = Db->DatabasePath();
    const QString picked = File("blocked");
    // A folder where the file should go: the write cannot replace it.
    ASSERT_TRUE(QDir().mkpath(picked + ".xml"));
    auto choose = [&](QDialog *d) { dynamic_cast<TFileBrowser *>(d)->FileNameEdit->setText(picked); };
    // A third answer is queued for the question that follows the picker when the target name is
    // already taken.
    Messages.Answer(CheckOptions({}), "OK").Answer(choose, "OK").Answer("Yes");
    TRecordingLauncher launcher;
    TShellLauncher *old = SetShellLauncher(&launcher);
    TQueue queue(QString(), InMemory);
    queue.Add(e, NotUnique);
    ExportToXML(queue, "Branch");
    SetShellLauncher(old);
    // The launcher runs after a successful write, so an empty list means that the failure stopped
    // the export before that step.
    EXPECT_TRUE(launcher.Opened.isEmpty());
    // Called without dialogs, the export reports the same failure through its return value.
    EXPECT_FALSE(ExportElementsToXML(queue, picked + ".xml"));
}

TEST_F(XmlExport, TheTextFilterOptionAsksWhetherToUseTheDefaultFilter)
{
    const QString filter = File("default.flt");
    // The filter file has to exist to be offered as the default; its content does not matter here.
    Write(filter, "");
    struct Case {
        const char *answer;
        bool chosen;
        bool kept;
    };
    // No leaves the choice of a filter to the main window, which declines here.
    const Case cases[] = {{"Yes", true, true}, {"No", false, false}, {"Cancel", false, true}};
    for (const Case &c : cases) {
        // Set again for each case, since the "No" round empties it.
        Db->FilterFile = filter;
        // Cleared so that index 1 below means the second message of this round: the option list is
        // 0 and the filter question 1.
        Messages.Texts.clear();
        Messages.Answer(CheckOptions({3}), "OK").Answer(c.answer);
        EXPECT_EQ(ChooseXMLExportOptions(), c.chosen) << c.answer;
        // The option stays on even when the choice was not completed, so a caller has to go by the
        // return value and not by this flag.
        EXPECT_TRUE(XMLExportOptions.ApplyFilter);
        // QList::value gives an empty string when there is no second message, so a missing
        // question fails the comparison without an index error.
        EXPECT_EQ(Messages.Texts.value(1), "Use the default filter\r\n" + filter);
        EXPECT_EQ(Db->FilterFile, c.kept ? filter : QString()) << c.answer;
    }
}

} // namespace
