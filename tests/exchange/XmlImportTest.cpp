// XML files back into a collection: the plain import nests new elements as in
// the file; the synchronisation keeps numbers, revives missing ones, updates
// texts by policy and merges learning data; hostile documents are refused.
#include "components/ComponentData.h"
#include "core/files/Files.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/xml/XmlExport.h"
#include "exchange/xml/XmlImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// Tests build elements in Db, get XML from Export or write it by hand with Doc and Node, import
// it, then read Db, the report, Messages and XMLImportCounts. The counts stand for the last import
// alone, as the loops below expect the same small numbers in every round, so read them before
// importing again.
class XmlImport : public ExchangeFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the last line of this method reads Db.
        ExchangeFixture::SetUp();
        // The options and the text policy are not fixture members: the import functions read them
        // directly. Resetting them here keeps a choice made by one test, such as IgnoreTopics or
        // tuForce, out of the next one.
        XMLExportOptions = {};
        XMLSyncOptions = {};
        TextUpdatePolicy = tuNone;
        Today = Db->Today();
    }
    // Queues the elements in the order given and returns the path of the export, not its text. The
    // name is fixed, so a second call in the same test replaces the first file.
    QString Export(const QList<int> &elements)
    {
        TQueue queue(QString(), InMemory);
        for (int e : elements)
            queue.Add(e, NotUnique);
        const QString file = File("sync.xml");
        ExportElementsToXML(queue, file);
        return file;
    }
    // Writes the text to hand.xml, synchronises from it and returns the report. It uses another
    // file than Export does, so an exported sync.xml can be read again after a Sync. hand.xml
    // stays in place, and a test may import it once more in the plain mode.
    QString Sync(const QString &xml)
    {
        const QString file = File("hand.xml");
        Write(file, xml);
        ImportXML(file, true);
        return ImportReport();
    }
    QString ImportReport() const
    {
        // Latin-1 turns each byte into one character, so decoding cannot fail; the phrases the
        // tests look for are plain ASCII.
        return QString::fromLatin1(FileBytes(Db->DatabasePath() + "/reports/XML Import Report.txt"));
    }
    QString Stats() const
    {
        return QStringLiteral("XML UPDATE STATISTICS:\r\n   New elements added: %1\r\n   Learning updated: %2\r\n   "
                              "Texts updated: %3\r\n")
            .arg(XMLImportCounts.NewElements)
            .arg(XMLImportCounts.LearningUpdated)
            .arg(XMLImportCounts.TextsUpdated);
    }
    // Makes an item under the root whose first component holds the question and whose second holds
    // the answer, the pair that GetQA gives back. Tests that need the title to equal the question
    // set it themselves afterwards.
    int Item(const QString &q, const QString &a)
    {
        const int e = Add(1, etItem, q);
        SetComponents(e, QStringList{"ElementColor=-1", "ComponentNo=2", "Begin Component #1", "Type=Text",
                                     "Cors=(10,20,300,40)", "DisplayAt=255", "Text=" + q, "End Component #1",
                                     "Begin Component #2", "Type=Text", "Cors=(10,80,300,40)", "DisplayAt=255",
                                     "Text=" + a, "End Component #2"});
        return e;
    }
    // One element node of ID under the root with texts and learning data.
    static QString Node(int id, const QString &q, const QString &a, const QString &learning = QString())
    {
        // The texts go in without escaping, so a caller must pass them ready for XML, with &lt;
        // for an opening bracket. The learning data follows the Content element as its sibling. An
        // id of 0 names no element of the collection and so asks for a new one, even in a
        // synchronisation.
        return "<QuorvalenElement><ID>" + QString::number(id) + "</ID><Type>Item</Type><Content><Question>" + q
               + "</Question><Answer>" + a + "</Answer></Content>" + learning + "</QuorvalenElement>";
    }
    QString Doc(const QString &children)
    {
        // The root carries its own number and present title, so a synchronisation meets it as an
        // unchanged element and whatever the test observes comes from the children. Count stays at
        // 2 however many children are passed; the tests get their elements regardless.
        return "<?xml version=\"1.0\"?><QuorvalenCollection><Count>2</Count><QuorvalenElement><ID>1</ID><Title>"
               + Db->GetTitle(1) + "</Title><Type>Topic</Type>" + children + "</QuorvalenElement></QuorvalenCollection>";
    }
    // daysAgo counts back from Today, so a negative value gives a future date: -3 writes the day
    // three days ahead. The two factors are fixed because no test varies them.
    QString Learning(int interval, int reps, int lapses, int daysAgo) const
    {
        return "<LearningData><Interval>" + QString::number(interval) + "</Interval><Repetitions>"
               + QString::number(reps) + "</Repetitions><Lapses>" + QString::number(lapses)
               + "</Lapses><LastRepetition>" + FormatDateTime("dd.mm.yyyy", Db->DayNoToDate(Today - daysAgo))
               + "</LastRepetition><AFactor>3.000</AFactor><UFactor>2.000</UFactor></LearningData>";
    }
    QString QuestionOf(int e)
    {
        QString q, a;
        // GetQA fills both texts through its arguments, so the answer has to be fetched here too
        // and is dropped.
        Db->GetQA(e, q, a);
        return q;
    }
    QString AnswerOf(int e)
    {
        QString q, a;
        Db->GetQA(e, q, a);
        return a;
    }
    // The collection's day number, read once in SetUp. Records and file dates are both counted
    // from it, which keeps their distances exact within a test.
    int Today = 0;
};

TEST_F(XmlImport, APlainImportNestsNewElementsAsInTheFileAndDismissesTextlessAncestors)
{
    UseProgramsExchange();
    const int c = Add(1, etTopic, "Geography");
    const int item = Add(c, etItem, "Capital");
    SetComponents(item, TextComponent("Capital of France?"));
    // Only the item is queued, but the export also writes the topic and the root above it. That is
    // why the import below counts three elements.
    const QString file = Export({item});
    const int before = Db->ItemInfoSize();
    ImportXML(file, false);
    // Root, topic and item each come as a new element, nested as in the file.
    EXPECT_EQ(XMLImportCounts.NewElements, 3);
    EXPECT_EQ(Db->ItemInfoSize(), before + 3);
    // New numbers follow the order of the file, a parent before its child, starting right after
    // the old last number.
    const int newRoot = before + 1, newTopic = before + 2, newItem = before + 3;
    EXPECT_EQ(Db->GetParent(newTopic), newRoot);
    EXPECT_EQ(Db->GetParent(newItem), newTopic);
    EXPECT_EQ(Db->GetElementType(newItem), etItem);
    EXPECT_EQ(Db->GetTitle(newTopic), "Geography");
    EXPECT_TRUE(QuestionOf(newItem).contains("Capital of France?"));
    // Texts the file does not give stay empty.
    for (int e : {newRoot, newTopic, newItem}) {
        QString q, a;
        Db->GetQA(e, q, a);
        EXPECT_TRUE(a.isEmpty()) << e << ": " << a.toStdString();
        if (e != newItem)
            EXPECT_TRUE(q.isEmpty()) << e << ": " << q.toStdString();
    }
    // The topic arrived without a question or answer and is therefore dismissed, while the item
    // has a question and must stay out of that status.
    TItemInfo r;
    Db->GetItemInfo(newTopic, r);
    EXPECT_EQ(r.EStatus, esDismissed);
    Db->GetItemInfo(newItem, r);
    EXPECT_NE(r.EStatus, esDismissed);
    EXPECT_TRUE(Messages.Showed("New elements added: 3"));
}

TEST_F(XmlImport, APlainImportNestsByTheFilesIdsWhateverTheirSize)
{
    // In a plain import the file's ids only tell which node is which; the new elements get the
    // next free numbers. The second case uses the largest value of a signed 32-bit int, and the
    // third gives the parent a higher id than its child, so neither the size nor the order of ids
    // may decide the nesting.
    const struct {
        int parent, child;
    } cases[] = {{1, 2}, {7, 2147483647}, {2000000000, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parent);
        const QString file = File("ids.xml");
        Write(file, "<?xml version=\"1.0\"?><QuorvalenCollection><QuorvalenElement><ID>" + QString::number(c.parent)
                        + "</ID><Type>Topic</Type><Title>Parent</Title>" + Node(c.child, "Q", "A")
                        + "</QuorvalenElement></QuorvalenCollection>");
        // Taken anew in each round, since every case leaves two more elements behind.
        const int before = Db->ItemInfoSize();
        ImportXML(file, false);
        ASSERT_EQ(Db->ItemInfoSize(), before + 2);
        EXPECT_EQ(Db->GetParent(before + 2), before + 1);
        EXPECT_EQ(Db->GetTitle(before + 1), "Parent");
    }
}

// A new element's title is the file's title as plain text, else its
// question's; the element is a user of the title's text.
TEST_F(XmlImport, ANewElementIsTitledByItsTitleElseByItsQuestionAndUsesThatText)
{
    // Titles and questions are escaped once for XML and may hold HTML below that. In the last case
    // the parser turns &amp;amp; into &amp;, and the conversion to plain text then drops the
    // italic tags and makes it &, which gives "Fish & chips".
    const struct {
        const char *title; // the Title element, none for null
        const char *question;
        const char *expected;
    } cases[] = {
        {"Capitals", "What is the capital of France?", "Capitals"},
        {nullptr, "&lt;b&gt;Capital&lt;/b&gt; of Spain?", "Capital of Spain?"},
        // a title of markup only is empty as plain text
        {"&lt;b&gt;&lt;/b&gt;", "Capital of Italy?", "Capital of Italy?"},
        {"&lt;i&gt;Fish&lt;/i&gt; &amp;amp; chips", "Which dish?", "Fish & chips"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // A null title leaves out the whole Title element. This differs from the third case, where
        // the element is there but nothing remains of it as plain text; both must fall back to the
        // question.
        const QString title = c.title ? "<Title>" + QString::fromUtf8(c.title) + "</Title>" : QString();
        const QString file = File("titles.xml");
        Write(file, "<?xml version=\"1.0\"?><QuorvalenCollection><QuorvalenElement><ID>2</ID><Type>Item</Type>"
                        + title + "<Content><Question>" + QString::fromUtf8(c.question)
                        + "</Question><Answer>Answer</Answer></Content></QuorvalenElement></QuorvalenCollection>");
        const int before = Db->ItemInfoSize();
        ImportXML(file, false);
        ASSERT_EQ(Db->ItemInfoSize(), before + 1);
        const int e = before + 1;
        EXPECT_EQ(Db->GetTitle(e), QString::fromUtf8(c.expected));
        // The title is a text in the registry, not a bare string in the record. If the element
        // were not registered as its user, the registry would not know that this text is in use
        // here.
        const int text = Db->GetTitleItem(e);
        ASSERT_GT(text, 0);
        EXPECT_TRUE(Db->TextRegistry->IsRegistered(text, e, false));
    }
}

TEST_F(XmlImport, StoredPicturesAreFoundWhateverTheCaseOfTheStorageFolder)
{
    // On a file system that tells upper from lower case these are two different folders, while the
    // XML names neither of them, just [SecondaryStorage].
    for (const char *storage : {"Elements", "elements"}) {
        SCOPED_TRACE(storage);
        const QString xml = File(QStringLiteral("pics_%1.xml").arg(storage));
        // For the first round this is pics_Elements_files/Elements/7/dot.png. The import has to
        // reach it from [SecondaryStorage]\7\dot.png, replacing the placeholder and turning the
        // backslashes.
        const QString png = RemoveExt(xml) + "_files/" + storage + "/7/dot.png";
        // QImage::save does not create folders, so the path must exist before the picture is
        // written.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(png).absolutePath()));
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(png));
        Write(xml, "<?xml version=\"1.0\"?><QuorvalenCollection><QuorvalenElement><ID>5</ID><Type>Item</Type>"
                   "<Content><Question>Q</Question><Answer>A</Answer><Image><URL>[SecondaryStorage]\\7\\dot.png</URL>"
                   "<Name>dot</Name></Image></Content></QuorvalenElement></QuorvalenCollection>");
        const int before = Db->ItemInfoSize();
        ImportXML(xml, false);
        ASSERT_EQ(Db->ItemInfoSize(), before + 1);
        // Looks at the components of the new element: an image component counts only if it also
        // refers to a picture, so a component left without one would fail the check.
        TComponentData d(Db.get());
        ASSERT_TRUE(d.Load(before + 1));
        int pictures = 0;
        for (int n = 1; n <= d.DComponentNo(); ++n)
            if (d.GetType(n) == ctImage && d.GetImageItem(n) > 0)
                ++pictures;
        EXPECT_EQ(pictures, 1);
    }
}

TEST_F(XmlImport, SynchronisingAnUnchangedFileChangesNothing)
{
    const int e = Item("Capital of France?", "Paris");
    Db->SetTitle(e, "Capital of France?");
    // tuForce would write any difference, so the zero counts below show that the comparison found
    // none. With tuNone from SetUp no text would be updated in any case and the test would prove
    // little.
    TextUpdatePolicy = tuForce;
    const QString file = Export({e});
    const int before = Db->ItemInfoSize();
    ImportXML(file, true);
    EXPECT_EQ(Db->ItemInfoSize(), before);
    EXPECT_TRUE(Messages.Showed(
        "XML UPDATE STATISTICS:\r\n   New elements added: 0\r\n   Learning updated: 0\r\n   Texts updated: 0\r\n"));
}

// A synchronisation keeps the status of the elements it meets: the root and
// a folder without texts stay in learning; a new element without texts
// leaves it.
TEST_F(XmlImport, SynchronisingKeepsTheStatusOfTextlessElementsItMeets)
{
    const int folder = Add(1, etTopic, "Folder");
    const int e = Item("Capital of France?", "Paris");
    // Puts the folder in the pending queue to give it a status that dismissal would visibly
    // destroy. Both the status and the place in the queue are checked afterwards.
    Db->Pending->Add(folder, NotUnique);
    const TElementStatus rootStatus = Db->GetStatus(1);
    ASSERT_EQ(Db->GetStatus(folder), esPending);
    TextUpdatePolicy = tuForce;
    // The folder's node has a title but no Content, the very form in which a plain import
    // dismisses a new topic. Here its number names an existing element, so its status must
    // survive.
    const QString folderNode = "<QuorvalenElement><ID>" + QString::number(folder)
                               + "</ID><Title>Folder</Title><Type>Topic</Type>" + Node(e, "Capital of France?", "Paris")
                               + "</QuorvalenElement>";
    // This node is as empty as the folder's, but id 0 makes it a new element, so it is the one
    // that has to end up dismissed.
    const QString fresh = "<QuorvalenElement><ID>0</ID><Title>New empty</Title><Type>Topic</Type></QuorvalenElement>";
    Sync(Doc(folderNode + fresh));
    EXPECT_EQ(Db->GetStatus(1), rootStatus);
    EXPECT_EQ(Db->GetStatus(folder), esPending);
    EXPECT_TRUE(Db->Pending->InQueue(folder));
    EXPECT_NE(Db->GetStatus(e), esDismissed);
    EXPECT_EQ(XMLImportCounts.NewElements, 1);
    // The new element took the next number and is the only one added, so the collection's size is
    // its number.
    const int added = Db->ItemInfoSize();
    EXPECT_EQ(Db->GetTitle(added), "New empty");
    EXPECT_EQ(Db->GetStatus(added), esDismissed);
}

// The question of an item that shows further texts with it comes with those
// texts after the part mark: a synchronisation compares and updates the
// question component's text alone, so that an unchanged file changes
// nothing and a changed question becomes the element's question as it is,
// without the texts that follow it in the file.
TEST_F(XmlImport, SynchronisingTakesAnItemsQuestionWithoutItsFurtherTexts)
{
    TextUpdatePolicy = tuAll;
    const int e = Add(1, etItem, "Source: page");
    TComponentData d(Db.get());
    d.SetParentElement(e);
    const QStringList texts{"Source: page", "The curve [...] after each review", "flattens"};
    for (int n = 1; n <= texts.size(); ++n) {
        ASSERT_TRUE(d.CreateNewComponent(n, ctText));
        d.SetText(n, texts[n - 1]);
    }
    // Makes the third component the answer, which leaves the first two on the question side. The
    // export joins those two into one Question element.
    d.MakeAnswer(3);
    d.Save(e);
    const QString file = Export({e});
    // Fixes the form of the joined question before relying on it: the replacement below searches
    // for this text, with the opening bracket escaped and the closing one as it is. If the export
    // wrote it otherwise, the second case would replace nothing.
    ASSERT_TRUE(Read(file).contains("Source: page&lt;hr class=QuestionPart>The curve")) << Read(file).toStdString();
    // The unchanged file must come first, because both rounds work on the same element and the
    // second alters its question. That case edits just the part before the mark; the text after it
    // stays in the file and must not end up in the question.
    const struct {
        QString From, To;
        int Updated;
    } cases[] = {
        {QString(), QString(), 0},
        {"<Question>Source: page&lt;hr", "<Question>Source: new page&lt;hr", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.To.toStdString());
        QString xml = Read(file);
        if (!c.From.isEmpty())
            xml.replace(c.From, c.To);
        const QString report = Sync(xml);
        EXPECT_EQ(XMLImportCounts.TextsUpdated, c.Updated) << report.toStdString();
        TComponentData after(Db.get());
        after.Load(e);
        if (c.Updated) {
            EXPECT_EQ(QuestionOf(e), "Source: new page");
            EXPECT_EQ(AnswerOf(e), texts[2]);
            continue;
        }
        ASSERT_EQ(after.DComponentNo(), 3);
        for (int n = 1; n <= texts.size(); ++n)
            EXPECT_EQ(after.GetText(n), texts[n - 1]) << n;
    }
}

TEST_F(XmlImport, AnIdBeyondTheCollectionMakesPlaceholdersAndRevivesTheLastOne)
{
    TextUpdatePolicy = tuForce;
    const int before = Db->ItemInfoSize();
    // With id ten above the old last number, the nine numbers before + 1 to before + 9 become
    // deleted placeholders, and the tenth is made deleted as well and then revived by its node. A
    // revived element is not counted as new, but its texts count as one update.
    const int id = before + 10;
    Sync(Doc(Node(id, "Question far away", "Answer")));
    EXPECT_EQ(Db->ItemInfoSize(), id);
    for (int e = before + 1; e < id; ++e)
        EXPECT_TRUE(Db->IsDeleted(e)) << e;
    EXPECT_FALSE(Db->IsDeleted(id));
    EXPECT_EQ(Db->GetParent(id), 1);
    EXPECT_EQ(Db->GetElementType(id), etItem);
    EXPECT_EQ(Db->GetTitle(id), "Question far away");
    EXPECT_EQ(AnswerOf(id), "Answer");
    EXPECT_EQ(XMLImportCounts.NewElements, 0);
    EXPECT_EQ(XMLImportCounts.TextsUpdated, 1);
}

TEST_F(XmlImport, EachPolicyUpdatesOrReportsTheChangedTexts)
{
    struct Row {
        uint8_t policy;
        bool updated;
        const char *line;
    };
    // A null line means that the report must mention neither an update nor a refusal. tuRecent
    // refuses here because the node carries no learning data, so no repetition goes with the edit.
    const Row rows[] = {
        {tuRecent, false, "Reason: Editing not accompanied by a repetition"},
        {tuAll, true, "Updating #"},
        {tuAppend, true, "Updating #"},
        {tuNone, false, nullptr},
        {tuSuggestions, false, "Reason: Only suggestions requested"},
        {tuForce, true, "Updating #"},
    };
    for (const Row &row : rows) {
        // A new item per policy, so that an answer updated in one round cannot make the next
        // comparison find equal texts.
        const int e = Item("What is the capital of France?", "Paris");
        Db->SetTitle(e, "What is the capital of France?");
        TextUpdatePolicy = row.policy;
        const QString report = Sync(Doc(Node(e, "What is the capital of France?", "Paris, on the Seine")));
        // Tests the beginning only, since tuAppend puts the old answer after the new one. The old
        // "Paris" is shorter than the text sought and so cannot pass for it.
        EXPECT_EQ(AnswerOf(e).startsWith("Paris, on the Seine"), row.updated) << int(row.policy);
        EXPECT_EQ(XMLImportCounts.TextsUpdated, row.updated ? 1 : 0) << int(row.policy);
        if (row.line)
            EXPECT_TRUE(report.contains(row.line)) << int(row.policy) << report.toStdString();
        else
            EXPECT_FALSE(report.contains("Updating #") || report.contains("NO UPDATE")) << report.toStdString();
        const bool appended = AnswerOf(e).contains("###Text before ");
        EXPECT_EQ(appended, row.policy == tuAppend) << int(row.policy);
    }
}

TEST_F(XmlImport, AppendingTwiceKeepsOnlyTheNewestOldSection)
{
    const int e = Item("Question", "First");
    Db->SetTitle(e, "Question");
    TextUpdatePolicy = tuAppend;
    // After this call the answer is "First answer" followed by a section with "First". The second
    // call must keep "First answer" in its section and drop the one with "First", or the old
    // sections would pile up with every synchronisation.
    Sync(Doc(Node(e, "Question", "First answer")));
    Sync(Doc(Node(e, "Question", "First answer again")));
    const QString a = AnswerOf(e);
    EXPECT_TRUE(a.startsWith("First answer again"));
    EXPECT_EQ(a.count("###Text before "), 1);
    // Percent encoding makes line breaks and other invisible characters readable when the check
    // fails.
    EXPECT_TRUE(a.trimmed().endsWith("First answer")) << a.toUtf8().toPercentEncoding().toStdString();
}

TEST_F(XmlImport, LearningDataIsIgnoredByDateAgeAndSimilarity)
{
    struct Row {
        int daysAgoInCollection, repsInCollection;
        QString question;
        int daysAgoInFile;
        const char *message;
        bool ignored;
    };
    // A date in the future counts as today and is not ignored for it.
    const Row rows[] = {
        {10, 2, "Capital of France?", -3, "Last repetition executed in the future!", false},
        {0, 2, "Capital of France?", 5, "Ignoring element repeated today", true},
        {70, 2, "Capital of France?", 63, "Ignoring repetitions older than 2 months", true},
        {70, 2, "Capital of France?", 62, "INTEGRATING", false},
        {20, 2, "zzzz qqqq", 5, "Learning data update skipped due to low text similarity", true},
    };
    // No text may change under this policy, yet learning data is still integrated: the two are
    // decided apart.
    TextUpdatePolicy = tuNone;
    for (const Row &row : rows) {
        const int e = Item("Capital of France?", "Paris");
        Db->SetTitle(e, "Capital of France?");
        // Against this record the file always brings one repetition more, 3 to 2, and an interval
        // of 20 days to 10.
        SetInfo(e, [&](TItemInfo &r) {
            r.EStatus = esMemorized;
            r.Repetitions = row.repsInCollection;
            r.Interval = 10;
            r.LastRepetition = Today - row.daysAgoInCollection;
        });
        const QString report = Sync(Doc(Node(e, row.question, "Paris", Learning(20, 3, 0, row.daysAgoInFile))));
        EXPECT_TRUE(report.contains(row.message)) << row.message << report.toStdString();
        EXPECT_EQ(XMLImportCounts.LearningUpdated, row.ignored ? 0 : 1) << row.message;
    }
}

TEST_F(XmlImport, FirstLearningDataAndAnExtraRepetitionAreIntegrated)
{
    // This item has had no repetition, so the file's record has nothing to be weighed against and
    // its count and date are taken over as they are.
    const int fresh = Item("Capital of France?", "Paris");
    Db->SetTitle(fresh, "Capital of France?");
    QString report = Sync(Doc(Node(fresh, "Capital of France?", "Paris", Learning(7, 1, 0, 3))));
    TItemInfo r;
    Db->GetItemInfo(fresh, r);
    EXPECT_EQ(XMLImportCounts.LearningUpdated, 1);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Repetitions, 1);
    EXPECT_EQ(r.LastRepetition, Today - 3);
    EXPECT_TRUE(report.contains("Adding learning data at ")) << report.toStdString();

    // The collection repeated it 20 days ago; the copy once more 5 days ago.
    const int learned = Item("Capital of Spain?", "Madrid");
    Db->SetTitle(learned, "Capital of Spain?");
    SetInfo(learned, [&](TItemInfo &x) {
        x.EStatus = esMemorized;
        x.Repetitions = 2;
        x.Interval = 10;
        x.LastRepetition = Today - 20;
        x.UF = TReal48::FromDouble(2);
        x.AF = TReal48::FromDouble(3);
    });
    // The two repetitions lie 20 - 5 = 15 days apart, and the resulting interval may not be
    // shorter than that span. The count goes from 2 to 3 and the date moves to the newer
    // repetition.
    report = Sync(Doc(Node(learned, "Capital of Spain?", "Madrid", Learning(30, 3, 0, 5))));
    Db->GetItemInfo(learned, r);
    EXPECT_TRUE(report.contains("INTEGRATING {1}:")) << report.toStdString();
    EXPECT_EQ(r.Repetitions, 3);
    EXPECT_EQ(r.LastRepetition, Today - 5);
    EXPECT_GE(r.Interval, 15);
}

TEST_F(XmlImport, DocumentsThatDeclareEntitiesOrHoldNoElementsAreRefused)
{
    const int before = Db->ItemInfoSize();
    // The entity b would stand for four times a, 40 letters, but the declaration alone is refused,
    // before any element is made. The node has id 0 and would otherwise add an element, so the
    // unchanged size shows the refusal.
    Sync("<?xml version=\"1.0\"?><!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<QuorvalenCollection><QuorvalenElement><ID>0</ID><Type>Item</Type><Content><Question>&b;</Question>"
         "</Content></QuorvalenElement></QuorvalenCollection>");
    EXPECT_EQ(Db->ItemInfoSize(), before);
    EXPECT_TRUE(Messages.Showed("Entity declarations are not accepted"));
    // Well-formed XML, but without a single element node there is no tree to import.
    Sync("<QuorvalenCollection><Count>0</Count></QuorvalenCollection>");
    EXPECT_TRUE(Messages.Showed("This file does not form a correct QuorvalenElement tree structure"));
    EXPECT_EQ(Db->ItemInfoSize(), before);
}

TEST_F(XmlImport, FilesNestedTooDeeplyAreRefusedAndChangeNothing)
{
    // Element records and the tree are kept in two files; comparing the bytes of both also catches
    // a change that leaves the number of elements as it was.
    const QString records = Db->DatabasePath() + "/info/ElementInfo.dat";
    const QString tree = Db->DatabasePath() + "/info/contents.dat";
    // levels nodes, each inside the one before; the collection element adds
    // one level and each node's ID one more.
    const auto nested = [](int levels) {
        QString xml = "<QuorvalenCollection>";
        for (int i = 1; i <= levels; ++i)
            xml += "<QuorvalenElement><ID>" + QString::number(i) + "</ID><Type>Topic</Type><Title>L"
                   + QString::number(i) + "</Title>";
        for (int i = 1; i <= levels; ++i)
            xml += "</QuorvalenElement>";
        return xml + "</QuorvalenCollection>";
    };
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        const QString file = File("deep.xml");
        // One level for the collection, MaxXMLDepth - 1 for the nodes and one for the innermost ID
        // make MaxXMLDepth + 1, the smallest depth that is refused.
        Write(file, nested(MaxXMLDepth - 1));
        const QByteArray before = FileBytes(records) + FileBytes(tree);
        const QByteArray fileBefore = FileBytes(file);
        ImportXML(file, sync);
        EXPECT_TRUE(Messages.Showed(QString("nest their elements more than %1 levels deep").arg(MaxXMLDepth)));
        EXPECT_EQ(FileBytes(records) + FileBytes(tree), before);
        EXPECT_EQ(FileBytes(file), fileBefore);
    }
    // Within the limit the nodes come in as a chain.
    const int before = Db->ItemInfoSize();
    const QString file = File("chain.xml");
    // By the same count 40 nodes reach 42 levels. Numbers are given from the outside in, so node i
    // becomes before + i and its parent is the number just below.
    Write(file, nested(40));
    ImportXML(file, false);
    ASSERT_EQ(Db->ItemInfoSize(), before + 40);
    for (int i = 2; i <= 40; ++i)
        EXPECT_EQ(Db->GetParent(before + i), before + i - 1) << i;
    EXPECT_EQ(Db->GetTitle(before + 40), "L40");
}

TEST_F(XmlImport, ASynchronisationRefusesElementNumbersFarBeyondTheCollection)
{
    const int last = Db->ItemInfoSize();
    // The second value is the first number beyond the permitted growth, so it fixes the limit
    // exactly; the first stands for a number far outside it.
    for (const int id : {2000000000, last + MaxXMLSyncGrowth + 1}) {
        SCOPED_TRACE(id);
        const QString records = Db->DatabasePath() + "/info/ElementInfo.dat";
        const QString tree = Db->DatabasePath() + "/info/contents.dat";
        // The document first: reading the root's title gives a root without
        // one its title.
        const QString xml = Doc(Node(id, "Far away", "Answer"));
        const QByteArray before = FileBytes(records) + FileBytes(tree);
        Sync(xml);
        EXPECT_TRUE(Messages.Showed(QString("names element #%1").arg(id)));
        EXPECT_TRUE(Messages.Showed(QString("only up to #%1").arg(last + MaxXMLSyncGrowth)));
        EXPECT_EQ(Db->ItemInfoSize(), last);
        EXPECT_EQ(FileBytes(records) + FileBytes(tree), before);
    }
    // A plain import of the same file makes new elements.
    ImportXML(File("hand.xml"), false);
    EXPECT_EQ(Db->ItemInfoSize(), last + 2);
    EXPECT_EQ(XMLImportCounts.NewElements, 2);
}

} // namespace

namespace {

TEST_F(XmlImport, TheSyncOptionsStartFromTheirDefaultsAndCancelKeepsThem)
{
    // The reply is queued before the dialog opens. SetUp has left the policy at tuNone, so the
    // tuAppend found afterwards was set by the dialog.
    Messages.Answer("OK");
    ASSERT_TRUE(ChooseXMLSyncOptions());
    EXPECT_TRUE(XMLSyncOptions.IgnoreTopics);
    EXPECT_FALSE(XMLSyncOptions.TransferReferences);
    EXPECT_FALSE(XMLSyncOptions.ImportImages || XMLSyncOptions.ImportSounds || XMLSyncOptions.ImportOrdinals);
    EXPECT_EQ(TextUpdatePolicy, tuAppend);
    Messages.Answer("Cancel");
    EXPECT_FALSE(ChooseXMLSyncOptions());
    EXPECT_TRUE(XMLSyncOptions.IgnoreTopics);
}

TEST_F(XmlImport, WithIgnoreTopicsALeafTopicIsPassedOver)
{
    XMLSyncOptions.IgnoreTopics = true;
    const int before = Db->ItemInfoSize();
    const QString file = File("topics.xml");
    Write(file, Doc("<QuorvalenElement><ID>0</ID><Type>Topic</Type><Title>Leaf</Title></QuorvalenElement>"
                    + Node(0, "Kept question", "Kept answer")));
    // The file holds the root topic, the leaf topic and the item. One new element, and that an
    // item, shows that neither topic was made.
    ImportXML(file, false);
    EXPECT_EQ(XMLImportCounts.NewElements, 1);
    EXPECT_EQ(Db->ItemInfoSize(), before + 1);
    EXPECT_EQ(Db->GetElementType(before + 1), etItem);
}

} // namespace

namespace {

TEST_F(XmlImport, FilesKeptInTheirSlotsMakeTheXMLMediaFolderTheSecondaryStorage)
{
    const QString xml = File("Export.xml");
    // The folder is derived from the XML file's name, Export.xml giving Export_files. The call
    // succeeds because the secondary storage still lies in the collection's own folder; once it
    // has been moved, the second call returns false and changes nothing.
    ASSERT_TRUE(UseXMLSecondaryStorage(xml));
    EXPECT_EQ(Db->Filespace->SecondarySpace, File("Export_files"));
    EXPECT_TRUE(Messages.Showed("Changing secondary storage from:\r\n" + Db->DatabasePath() + "/elements\r\n"
                                + File("Export_files") + "/elements"));
    // A separate secondary storage stays.
    EXPECT_FALSE(UseXMLSecondaryStorage(File("Other.xml")));
    EXPECT_EQ(Db->Filespace->SecondarySpace, File("Export_files"));
}

} // namespace

namespace {

TEST_F(XmlImport, OneByOneAsksForEachChange)
{
    struct Row {
        const char *newAnswer;
        QStringList answers;
        bool updated;
        const char *line;
    };
    const Row rows[] = {
        {"Paris, on the Seine", {"Yes"}, true, "Updating #"},
        {"Paris, on the Seine", {"No"}, false, "Reason: User decision"},
    };
    for (const Row &row : rows) {
        const int e = Item("What is the capital of France?", "Paris");
        Db->SetTitle(e, "What is the capital of France?");
        TextUpdatePolicy = tuOneByOne;
        // Emptied in each round so that the first text is this round's prompt and not one from the
        // round before.
        Messages.Texts.clear();
        for (const QString &a : row.answers)
            Messages.Answer(a);
        const QString report = Sync(Doc(Node(e, "What is the capital of France?", row.newAnswer)));
        EXPECT_TRUE(Messages.Texts.value(0).startsWith("Do you want to update element texts?\r\n")) << row.newAnswer;
        // No reply may be left over: this shows that the question was really asked and used up the
        // queued answer.
        EXPECT_EQ(Messages.Pending(), 0) << row.newAnswer;
        EXPECT_EQ(AnswerOf(e).startsWith(row.newAnswer), row.updated) << row.newAnswer;
        EXPECT_TRUE(report.contains(row.line)) << row.line << report.toStdString();
    }
}

} // namespace
