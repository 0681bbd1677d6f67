// Transfer texts of elements: the writer's bytes, the reader's messages, the
// branch and learning-process exports, and the collection text import with
// its round trips, its backup checks, its script renumbering and the
// reopening of the collection.
#include "components/ComponentData.h"
#include "components/templates/TransferText.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionFixture.h"
#include "exchange/ExchangeFixture.h"
#include "database/ImportPatterns.h"
#include "exchange/text/ElementInfoText.h"
#include "exchange/text/ElementText.h"
#include "exchange/text/TextExport.h"
#include "exchange/text/TextImport.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/priority/Priority.h"
#include "planning/Tasklist.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"
#include "statistics/StatisticsServices.h"
#include "support/ProcessMemory.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds nothing to ExchangeFixture: it names the suite and serves as the base of LearningBackup.
class ElementTransfer : public ExchangeFixture {};

// Compares a whole exported file with its expected text, so a changed order, indent or number
// format of a line fails here. Other collections and older transfer files depend on this layout,
// because the reader expects its keys in a fixed order.
TEST_F(ElementTransfer, TheWriterIndentsOrdersAndFormatsEveryLine)
{
    // The two titles show two treatments of a line break. In ParentTitle it becomes a space, while
    // the element's own Title line keeps it as the character \x02, from which the reader can
    // restore it.
    SetTitleText(1, "Root\r\ntitle");
    const int e = Add(1, etItem, "Item");
    // The blanks at both ends and the last line break are dropped on export; the break between the
    // two lines stays as \x02.
    SetTitleText(e, "  First line\r\nsecond line\n ");
    SetComponents(e, TextComponent("Question text"));
    SetElementPriority(e, 12.5);
    // Dates of last repetitions count once something is memorized.
    Db->DataRecord.MemorizedCount = 1;
    // Each number is chosen to show its format in the file: the ordinal gets six decimals and the
    // factors three. LastRepetition is a day number counted from the collection's first day,
    // 01.03.21, so day 5 is written as 05.03.21.
    SetInfo(e, [](TItemInfo &r) {
        r.EStatus = esDismissed;
        r._FirstGrade = -1;
        r.Ordinal = TReal48::FromDouble(100);
        r.Repetitions = 2;
        r.Lapses = 1;
        r.Interval = 12;
        r.LastRepetition = 5;
        r.AF = TReal48::FromDouble(3.5);
        r.UF = TReal48::FromDouble(2.25);
        r.FI = 9;
    });
    // ExportBranchAsText receives just an element and a file, so the mode and the other choices
    // have to be set in this global before the call.
    TextExportOptions = {imText, true, true, false};
    const QString file = File("branch.txt");
    ASSERT_TRUE(ExportBranchAsText(e, file));
    const QString n = QString::number(e);
    // The priority line is formatted from GetElementPriority, so the test holds even if the stored
    // value is not exactly 12.5. The two empty strings at the end make join add the last line's
    // CRLF and one blank line after the block.
    const QString expected = QStringList{
        "Begin Element #" + n,
        "  Source=" + Db->DatabasePath(),
        "  Parent=1",
        "  ParentTitle=Root title",
        "  Priority=" + FormatFloat("0.#####", GetElementPriority(e)),
        "  Begin ElementInfo #" + n,
        QStringLiteral("    Title=First line\x02second line"),
        "    Type=Item",
        "    Status=Dismissed",
        "    FirstGrade=-1",
        "    Ordinal=100.000000",
        "    Repetitions=2",
        "    Lapses=1",
        "    Interval=12",
        "    LastRepetition=05.03.21",
        "    AFactor=3.500",
        "    UFactor=2.250",
        "    ForgettingIndex=9",
        "    Reference=",
        "    SourceArticle=0",
        "  End ElementInfo #" + n,
        "  ElementColor=-1",
        "  AutoPlay=1",
        "  BackgroundImage=",
        "  BackgroundFile=",
        "  BackgroundStyle=Tile",
        "  Scaled=1",
        "  ReadPointComponent=0",
        "  ReadPointStart=0",
        "  ReadPointLength=0",
        "  ReadPointScrollTop=0",
        "  ComponentNo=1",
        "  Begin Component #1",
        "    Type=Text",
        "    Cors=(10,20,300,40)",
        "    DisplayAt=255",
        "    Hyperlink=0",
        "    Text=Question text",
        "    Center=0",
        "    Color=0",
        "    ClickPlay=0",
        "    TestElement=0",
        "    Transparent=0",
        "  End Component #1",
        "End Element #" + n,
        "",
        ""}.join(CRLF);
    EXPECT_EQ(Read(file), expected);

}

// Loads texts of different lengths into a component set and looks at the lines it writes. The
// limit is tried from both sides: 180 characters stand alone, while 181 are still written in full
// but followed by the place of the text in the registry file.
TEST_F(ElementTransfer, ComponentTextsAreWrittenAsOneLineWithTheirFileBeyond180Characters)
{
    const int e = Add(1, etTopic, "Texts");
    QString words;
    // Every word carries its own position, so no part of the text repeats and a cut value can be
    // recognised as its true beginning.
    while (words.size() < 3000)
        words += QStringLiteral("word%1 ").arg(words.size());
    struct TCase {
        QString Text;
        QString Value; // empty: check the cut instead
        bool WithFile;
    } cases[] = {{QStringLiteral("one\x02two\x02three"), "one two three", false},
                 {QString(180, u'a'), QString(180, u'a'), false},
                 {QString(181, u'b'), QString(181, u'b'), true},
                 {words, QString(), true}};
    for (const TCase &c : cases) {
        TComponentData d(Db.get());
        d.SetParentElement(e);
        QStringList in = TextComponent(c.Text);
        d.LoadFromList(in);
        QStringList out;
        d.ComponentsToTransferText(out);
        const qsizetype at = out.indexOf(QRegularExpression("^Text=.*"));
        ASSERT_GE(at, 0);
        // Drops the five characters of "Text=".
        const QString value = out[at].mid(5);
        if (!c.Value.isEmpty()) {
            EXPECT_EQ(value, c.Value);
        } else {
            // A long value is cut to between 1050 and 2100 characters and marked with " ...".
            // Taking those four characters off again must leave an exact beginning of the source
            // text.
            EXPECT_TRUE(value.endsWith(" ...")) << value.right(20).toStdString();
            EXPECT_LE(value.size(), 2100);
            EXPECT_GE(value.size(), 1050);
            EXPECT_TRUE(c.Text.startsWith(value.chopped(4)));
            // The cut touches the transfer line alone: the component still holds the full text,
            // less the blank that the loop left at its end.
            EXPECT_EQ(d.GetText(1), c.Text.trimmed());
        }
        const int member = d.GetTextItem(1);
        // The size is tested first so that the three indexes after it stay in range. The file,
        // position and length lines must follow Text directly and in this order.
        const bool withFile =
            at + 3 < out.size()
            && out[at + 1] == "TextFile=" + Db->TextRegistry->GetRegistryFileName() + ".rtx"
            && out[at + 2] == "TextPos=" + QString::number(Db->TextRegistry->GetTextPtr(member))
            && out[at + 3] == "TextLen=" + QString::number(Db->TextRegistry->GetTextLen(member));
        EXPECT_EQ(withFile, c.WithFile) << out.mid(at, 4).join('|').left(300).toStdString();
    }
}

// Checks the extra lines that concepts and tasks add to the info block, first as written by
// ElementInfoToText and then through a full export and import.
TEST_F(ElementTransfer, ConceptAndTaskGroupsAreWrittenInOrderAndComeBack)
{
    const int conceptElement = Db->AddNewTypedElement(-1, 1, dmOnNode, etConcept);
    const int task = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    ASSERT_GT(Info(conceptElement).ConceptNo, 0);
    int taskNo = 0, tasklist = 0;
    Db->GetTaskData(task, taskNo, tasklist);
    ASSERT_GT(taskNo, 0);
    // The line break and the trailing blank test the cleaning of the description, which is written
    // as "Write the report" on one line.
    Db->SetTaskDescription(taskNo, tasklist, "Write\r\nthe report ");
    int conceptNo = Info(conceptElement).ConceptNo;
    const TConcept record = Db->ConceptRegistryExt()->GetConcept(conceptNo);
    const TTaskInfo taskInfo = Db->GetTaskInfo(tasklist, taskNo);

    QStringList lines;
    ElementInfoToText(conceptElement, Info(conceptElement), lines);
    const qsizetype c = lines.indexOf("ConceptName=" + Db->ConceptName(Info(conceptElement).ConceptNo));
    ASSERT_GE(c, 0) << lines.join('|').toStdString();
    // The slice starts one line before ConceptName and ends on SourceArticle, which proves that
    // the concept lines stand between Reference and SourceArticle with nothing else among them.
    // The priority is written as a rounded whole number.
    EXPECT_EQ(lines.mid(c - 1, 6),
              (QStringList{"Reference=", lines[c], "ConceptRoot=" + QString::number(record.Root),
                           "ConceptHook=" + QString::number(record.Hook),
                           "ConceptPriority=" + QString::number(int64_t(std::nearbyint(record.DefaultPriority))),
                           "SourceArticle=0"}));
    lines.clear();
    ElementInfoToText(task, Info(task), lines);
    const qsizetype t = lines.indexOf("TasklistName=" + Db->TasklistName(tasklist));
    ASSERT_GE(t, 0) << lines.join('|').toStdString();
    EXPECT_EQ(lines.mid(t, 5), (QStringList{lines[t], "TaskName=Write the report",
                                            QString("TaskValue=") + FormatFloat("0.###", taskInfo.Value),
                                            QString("TaskTime=") + FormatFloat("0.###", taskInfo.Time), "SourceArticle=0"}));

    // Both groups are read back, the conceptElement's before the task's.
    TextExportOptions = {imText, true, true, true};
    ASSERT_TRUE(ExportBranchAsText(task, File("task.txt")));
    ASSERT_TRUE(ExportBranchAsText(conceptElement, File("conceptElement.txt")));
    const int target = Add(1, etTopic, "Target");
    Import(imText, File("task.txt"), target);
    Import(imText, File("conceptElement.txt"), target);
    // The children come in the order of the imports, so index 0 is the task and index 1 the
    // concept.
    const QList<int> imported = Children(target);
    ASSERT_EQ(imported.size(), 2) << Report().toStdString();
    int newTask = 0, newTasklist = 0;
    Db->GetTaskData(imported[0], newTask, newTasklist);
    ASSERT_GT(newTask, 0);
    // The task joins a tasklist of the same name, whereas the concept below gets a new concept
    // number because the original still exists in this collection.
    EXPECT_EQ(Db->TasklistName(newTasklist), Db->TasklistName(tasklist));
    EXPECT_EQ(Db->GetTaskDescription(newTasklist, newTask), "Write the report");
    EXPECT_EQ(Info(imported[1]).EType, etConcept);
    EXPECT_GT(Info(imported[1]).ConceptNo, 0);
    EXPECT_NE(Info(imported[1]).ConceptNo, Info(conceptElement).ConceptNo);
}

// ---- Reading one block ----

QStringList Block(const QStringList &info, const QStringList &tail = {})
{
    // Builds one block for element 7 with a fixed header, the given info lines and an optional
    // tail after the info part. "B" is a separate literal because a hex escape takes all hex
    // digits that follow, and "\x02B" would be read as one character.
    return QStringList{"Begin Element #7", "Source=/elsewhere/other", "Parent=3", "ParentTitle=Parent",
                       "Priority=25.5", "Begin ElementInfo #7", "Title=A\x02" "B"}
           + info + QStringList{"End ElementInfo #7"} + tail + QStringList{"End Element #7"};
}

// Gives the info lines from Type to SourceArticle, which continue a block right after its Title.
// The numbers are passed as strings so that a test can put unreadable values in their place.
QStringList InfoLines(const QString &type, const QString &ordinal, const QString &reps, const QString &interval,
                 const QString &af, const QString &uf)
{
    return {"Type=" + type,         "Status=Memorized",   "FirstGrade=4",        "Ordinal=" + ordinal,
            "Repetitions=" + reps,  "Lapses=0",           "Interval=" + interval, "LastRepetition=02.03.21",
            "AFactor=" + af,        "UFactor=" + uf,      "ForgettingIndex=10",  "Reference=",
            "SourceArticle=0"};
}

// A value that cannot be read is reported and replaced, and the reading goes on; a wrong key stops
// it. The table covers the first kind, the block after the loop the second.
TEST_F(ElementTransfer, TheReaderTakesEveryKeyAndReportsWhatIsWrong)
{
    // Each faulty row shows the value used instead: etTopic for the type, 100 for the ordinal, 3.5
    // for the A-Factor and 2.0 for the U-Factor. Types are matched in either case, and "2,5" with
    // a comma is read as 2.5.
    struct TCase {
        QStringList Lines;
        QString Message; // empty: none
        TElementType Type;
        double Ordinal, AF, UF;
    } cases[] = {
        {Block(InfoLines("item", "12.5", "3", "9", "2,5", "1.750")), "", etItem, 12.5, 2.5, 1.75},
        {Block(InfoLines("Template", "1", "3", "9", "2.5", "1.75")), "", etTemplate, 1, 2.5, 1.75},
        {Block(InfoLines("Picture", "1", "3", "9", "2.5", "1.75")), "Wrong element type: PICTURE", etTopic, 1, 2.5, 1.75},
        {Block(InfoLines("Topic", "x", "3", "9", "2.5", "1.75")), "Wrong ordinal: x", etTopic, 100, 2.5, 1.75},
        {Block(InfoLines("Topic", "1", "3", "9", "?", "1.75")), "Wrong AFactor: ?", etTopic, 1, 3.5, 1.75},
        {Block(InfoLines("Topic", "1", "3", "9", "2.5", "")), "Wrong UFactor: ", etTopic, 1, 2.5, 2.0},
        // After one repetition the U-Factor is the interval.
        {Block(InfoLines("Topic", "1", "1", "9", "2.5", "1.75")), "", etTopic, 1, 2.5, 9},
    };
    for (const TCase &c : cases) {
        Messages.Texts.clear();
        // The reader removes the lines it has used, so each row works on its own copy.
        QStringList lines = c.Lines;
        TElementData data;
        InitElementData(data, Db.get(), 0, nullptr, false, true, false, false);
        EXPECT_TRUE(ReadElementFromText(lines, data));
        const std::string name = c.Lines.join('|').toStdString();
        EXPECT_EQ(Messages.Texts.join('|'), c.Message) << name;
        EXPECT_EQ(data.ItemInfo.EType, c.Type) << name;
        EXPECT_DOUBLE_EQ(data.ItemInfo.Ordinal.ToDouble(), c.Ordinal) << name;
        EXPECT_NEAR(data.ItemInfo.AF.ToDouble(), c.AF, 1e-9) << name;
        EXPECT_NEAR(data.ItemInfo.UF.ToDouble(), c.UF, 1e-9) << name;
        EXPECT_EQ(data.FromElementNo, 7);
        EXPECT_EQ(data.FromParent, 3);
        // The reader turns \x02 back into a line break, the reverse of what the writer does.
        EXPECT_EQ(data.Title, "A\r\nB");
        EXPECT_DOUBLE_EQ(data.Priority, 25.5);
        // The closing line is left in the list, so the caller has to take it and can see by it
        // that the block was read to its end.
        EXPECT_EQ(lines, QStringList{"End Element #7"}) << name;
    }
    // A wrong key ends the info block with the expected and the found key.
    Messages.Texts.clear();
    // "Stat" stands where Status is expected, right after Type.
    QStringList lines = Block({"Type=Item", "Stat=Pending"});
    TElementData data;
    InitElementData(data, Db.get(), 0, nullptr, false, false, false, false);
    EXPECT_FALSE(ReadElementFromText(lines, data));
    EXPECT_TRUE(Messages.Showed("Wrong token found in the parsed text file\r\n   Expected=Status\r\n   Found=Stat"));
}

// Faults within a component do not end the reading of the section: each one is reported and the
// next component is still read.
TEST_F(ElementTransfer, ComponentSectionsReportWhatTheyCannotRead)
{
    const int e = Add(1, etItem, "Target");
    const QStringList info = InfoLines("Item", "1", "0", "0", "2.5", "2");
    // The block announces three components and holds two. The first has an unknown type and two
    // coordinates instead of four, so one block brings out all the messages checked below.
    QStringList lines = Block(info, {"ComponentNo=3", "Begin Component #1", "Type=Spinner", "Cors=(1,2)",
                                     "End Component #1", "Begin Component #2", "Type=Text", "End Component #2"});
    TComponentData d(Db.get());
    TElementData data;
    // The component set is handed over with the element data, and the reader fills it.
    InitElementData(data, Db.get(), e, &d, true, false, false, false);
    ReadElementFromText(lines, data);
    ASSERT_EQ(d.DComponentNo(), 2);
    // A component of unknown type is kept as a text, which is why two are counted and not one.
    EXPECT_EQ(d.GetType(1), ctText);
    EXPECT_TRUE(Messages.Showed("Unknown element type: SPINNER"));
    EXPECT_TRUE(Messages.Showed("Cannot read coordinates"));
    EXPECT_TRUE(Messages.Showed("Wrong number of components in the text source\r\n   Expected=3\r\n   Found=2"));
}

// ---- Exports ----

TEST_F(ElementTransfer, LearningBackupsOfMemorizedElementsHoldThoseOnlyAfterTheirHeader)
{
    // One element of each status, so that the two learning modes select different sets.
    const int a = Add(1, etTopic, "Pending topic");
    const int b = Add(a, etItem, "Memorized item");
    const int c = Add(a, etItem, "Dismissed item");
    SetInfo(b, [](TItemInfo &r) { r.EStatus = esMemorized; });
    SetInfo(c, [](TItemInfo &r) { r.EStatus = esDismissed; });
    const QString file = File("learning.txt");
    // imLearningMemorized writes b alone, while imLearningAll writes the whole branch in the order
    // a, b, c. The header and the lack of components are the same for both.
    for (TTextExportMode mode : {imLearningMemorized, imLearningAll}) {
        TextExportOptions = {mode, false, true, true};
        ASSERT_TRUE(ExportBranchAsText(a, file));
        const QStringList lines = Read(file).split(CRLF);
        ASSERT_GE(lines.size(), 7);
        EXPECT_EQ(lines[0], "Learning process backup for: " + Db->DatabasePath());
        EXPECT_TRUE(lines[1].startsWith("Created on: "));
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "FirstDay=01.03.21");
        // The name of the profile file comes from the export's own name with another extension:
        // learning.txt gives learning.LR1 in the same folder.
        EXPECT_EQ(lines[4], "UserProfileFile=" + File("learning.LR1"));
        EXPECT_EQ(lines[5], "");
        QList<int> written;
        // "Begin Element #" has 15 characters, and the number follows it.
        for (const QString &l : lines)
            if (l.startsWith("Begin Element #"))
                written << l.mid(15).toInt();
        EXPECT_EQ(written, (mode == imLearningMemorized ? QList<int>{b} : QList<int>{a, b, c}));
        EXPECT_FALSE(lines.join('|').contains("ComponentNo="));
        EXPECT_TRUE(lines.join('|').contains("Begin RepHist #" + QString::number(b)));
    }
}

TEST_F(ElementTransfer, AListedElementComesAfterItsAncestorsEachOnce)
{
    const int a = Add(1, etTopic, "A");
    const int b = Add(a, etTopic, "B");
    const int c = Add(b, etItem, "C");
    const int d = Add(a, etItem, "D");
    TQueue queue(QString(), InMemory);
    // The order c, d, b is deliberate. c brings its ancestors 1, a and b before it, d then needs
    // no more than itself, and b has been written already, which gives 1, a, b, c, d.
    for (int e : {c, d, b})
        queue.Add(e, NotUnique);
    const QString file = File("list.txt");
    ExportQueueAsText(queue, file);
    QList<int> written;
    for (const QString &l : Read(file).split(CRLF))
        if (l.startsWith("Begin Element #"))
            written << l.mid(15).toInt();
    EXPECT_EQ(written, (QList<int>{1, a, b, c, d}));
    // A list is exported in plain text mode, and the global options show it afterwards.
    EXPECT_EQ(TextExportOptions.Mode, imText);
}

// Esc during an export leaves the file as it was and says so; the export
// reports no success.
TEST_F(ElementTransfer, ACancelledExportWritesNothingAndSaysSo)
{
    const int a = Add(1, etTopic, "A");
    QList<int> elements{a};
    for (int i = 0; i < 8; ++i)
        elements << Add(a, etItem, "Item");
    // Branch and queue exports go through the same checks, so both have to handle a cancel alike.
    const struct {
        const char *name;
        std::function<bool(const QString &)> run;
    } exports[] = {
        {"branch", [&](const QString &file) { return ExportBranchAsText(a, file); }},
        {"queue",
         [&](const QString &file) {
             TQueue queue(QString(), InMemory);
             for (int e : elements)
                 queue.Add(e, NotUnique);
             return ExportQueueAsText(queue, file);
         }},
    };
    QWidget focus;
    for (const auto &x : exports) {
        SCOPED_TRACE(x.name);
        const QString file = File(QStringLiteral("cancelled.txt"));
        {
            // The inner block closes the file before the export starts, so that "kept" is on disk
            // and the file is not held open.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("kept");
        }
        // The key is posted before the export because the call does not return until it is done;
        // it arrives when the export processes events. The event queue owns the event and deletes
        // it.
        QCoreApplication::postEvent(&focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        EXPECT_FALSE(x.run(file));
        EXPECT_EQ(Messages.Last(), QStringLiteral("Export cancelled\r\nNothing was written to ") + file);
        // The old content must survive, so the export may not empty the target file before it
        // knows that it will finish.
        EXPECT_EQ(Read(file), QStringLiteral("kept"));
    }
}

// ---- The collection text import ----

TEST_F(ElementTransfer, AnImportedBranchKeepsItsShapeTitlesGroupsAndLinks)
{
    // This element stays out of the exported branch, so a link to it has no counterpart among the
    // imported elements.
    const int outside = Add(1, etTopic, "Outside");
    const int a = Add(1, etTopic, "Branch");
    SetTitleText(a, "Branch\r\nroot");
    const int b = Add(a, etItem, "Child item");
    const int c = Db->AddNewTypedElement(-1, a, dmOnNode, etConcept);
    Db->SetTitle(c, "A concept");
    const int d = Add(b, etTopic, "Grandchild");
    // The link from b to a lies within the branch and must come back pointing to the new copy of
    // a. The link from d leads outside and must come back as 0.
    SetComponents(b, TextComponent("Links to the branch root", a));
    SetComponents(d, TextComponent("Links outside", outside));
    // Both values are exact in binary and fit the decimals of the file, so they can be compared
    // without a tolerance.
    SetInfo(b, [](TItemInfo &r) {
        r.Ordinal = TReal48::FromDouble(42.25);
        r.AF = TReal48::FromDouble(4.125);
    });
    TextExportOptions = {imText, true, true, true};
    const QString file = File("branch.txt");
    ASSERT_TRUE(ExportBranchAsText(a, file));
    const QString conceptName = Db->ConceptName(Info(c).ConceptNo);

    const int target = Add(1, etTopic, "Target");
    Import(imText, file, target);
    // The import closes the collection and opens it again, once each.
    EXPECT_EQ(ImportMain.Closings, 1);
    EXPECT_EQ(ImportMain.Openings, 1);
    const QList<int> top = Children(target);
    ASSERT_EQ(top.size(), 1) << Report().toStdString();
    const int na = top[0];
    EXPECT_EQ(Db->GetTitle(na), "Branch\r\nroot");
    const QList<int> second = Children(na);
    ASSERT_EQ(second.size(), 2);
    const int nb = second[0], nc = second[1];
    EXPECT_EQ(Db->GetTitle(nb), "Child item");
    EXPECT_EQ(Info(nb).EType, etItem);
    EXPECT_DOUBLE_EQ(Info(nb).Ordinal.ToDouble(), 42.25);
    EXPECT_DOUBLE_EQ(Info(nb).AF.ToDouble(), 4.125);
    EXPECT_EQ(Info(nc).EType, etConcept);
    EXPECT_GT(Info(nc).ConceptNo, 0);
    // The source concept is still there under its own name, so the copy's name may differ further
    // on and just its first five characters are compared.
    EXPECT_TRUE(Db->ConceptName(Info(nc).ConceptNo).startsWith(conceptName.left(5)));
    const QList<int> third = Children(nb);
    ASSERT_EQ(third.size(), 1);
    const int nd = third[0];
    TComponentData sb(Db.get()), sd(Db.get());
    ASSERT_TRUE(sb.Load(nb));
    ASSERT_TRUE(sd.Load(nd));
    // Loads the source element for a moment to make sure that its link still leads to a; the
    // import must renumber the copy and leave the source alone.
    ASSERT_TRUE(sb.Load(b));
    ASSERT_EQ(sb.GetHyperlink(1), a);
    ASSERT_TRUE(sb.Load(nb));
    EXPECT_EQ(sb.GetHyperlink(1), na);
    EXPECT_EQ(sb.GetText(1), "Links to the branch root");
    EXPECT_EQ(sd.GetHyperlink(1), 0);
    // The source branch is as it was.
    EXPECT_EQ(Children(a), (QList<int>{b, c}));
    CheckInvariants();
}

TEST_F(ElementTransfer, HistoriesComeBackInTheirStoredOrderAndExportsWithoutThemImport)
{
    // Sets the clock later than the newest repetition, 12.03.2021.
    SetClock(2021, 4, 1, 10);
    // The file lists the newest repetition first. The line without Int= is no record and must be
    // skipped, so four lines between the marks give three records.
    const QString history = QStringList{
        "Begin RepHist #9",
        "ElNo=9 Rep=3 Laps=0 Date=12.03.2021 Int=8 Grade=4",
        "ElNo=9 Rep=2 Laps=0 Date=04.03.2021 Int=3 Grade=4",
        "a line without an interval Rep=9 Date=01.01.2020",
        "ElNo=9 Rep=1 Laps=0 Date=01.03.2021 Int=0 Grade=8",
        "End RepHist #9"}.join(CRLF);
    // The block uses number 9 throughout, which the import has to replace by the number of the new
    // element.
    const QString block = QStringList{"Begin Element #9", "Source=/elsewhere/other", "Parent=0", "ParentTitle=",
                                      "Priority=10", "Begin ElementInfo #9", "Title=Learned", "Type=Item",
                                      "Status=Memorized", "FirstGrade=8", "Ordinal=1", "Repetitions=3", "Lapses=0",
                                      "Interval=20", "LastRepetition=12.03.21", "AFactor=2.5", "UFactor=2.5",
                                      "ForgettingIndex=10", "Reference=", "SourceArticle=0", "End ElementInfo #9",
                                      "ComponentNo=0"}
                              .join(CRLF);
    // With a history, and without one (its block ends on "End Element #").
    Write(File("with.txt"), block + CRLF + history + CRLF + "End Element #9" + CRLF);
    Write(File("without.txt"), block + CRLF + "End Element #9");
    Import(imText, File("with.txt"));
    Import(imText, File("without.txt"));
    const QList<int> imported = Children(1);
    ASSERT_EQ(imported.size(), 2) << Report().toStdString();
    TRepHistory records;
    GetRepetitionHistory(imported[0], records);
    ASSERT_EQ(records.size(), 3);
    // The records come back oldest first, with repetitions 1, 2 and 3, and with the new element
    // number in place of 9.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].ElNo, imported[0]);
        EXPECT_EQ(records[i].Repetitions, i + 1);
    }
    // The count comes from the info block and does not depend on a history being there.
    EXPECT_EQ(Info(imported[1]).Repetitions, 3);
    EXPECT_EQ(Db->GetTitle(imported[1]), "Learned");
}

// Element numbers in an imported file are only names in its source: a huge
// one is mapped like a small one and costs no memory.
TEST_F(ElementTransfer, HugeSourceNumbersAreMappedWithoutMemory)
{
    // The second element names the first as its parent, so the test also shows that a huge number
    // is found again when a child refers to it.
    const QString far = "Begin Element #900000000\r\nSource=x\r\nParent=0\r\nParentTitle=\r\n"
                        "End Element #900000000\r\n";
    const QString child = "Begin Element #900000001\r\nSource=x\r\nParent=900000000\r\nParentTitle=\r\n"
                          "End Element #900000001\r\n";
    Write(File("far.txt"), far + child);
    // A reading of 0 would make the comparison below meaningless, so it is ruled out first.
    const qint64 before = PeakVirtualKB();
    ASSERT_GT(before, 0);
    Import(imText, File("far.txt"));
    // The limit is 512 MB. A table of four-byte numbers reaching to element 900000000 would take
    // about 3.6 GB and go far over it.
    EXPECT_LT(PeakVirtualKB() - before, 512 * 1024) << "kilobytes more at the peak";
    const QList<int> top = Children(1);
    ASSERT_EQ(top.size(), 1) << Report().toStdString();
    EXPECT_EQ(Children(top[0]).size(), 1) << Report().toStdString();
    EXPECT_FALSE(Report().contains("beyond")) << Report().toStdString();
    CheckInvariants();
}

TEST_F(ElementTransfer, BlocksThatDoNotEndAreReportedAndSkippedOnesLeaveNoElement)
{
    const QString good = "Begin Element #4\r\nSource=x\r\nParent=0\r\nParentTitle=\r\nEnd Element #4\r\n";
    Write(File("cut.txt"), "Begin Element #0\r\nSource=x\r\nEnd Element #0\r\n" + good
                               + "Begin Element #5\r\nSource=x\r\nParent=0\r\n");
    Import(imText, File("cut.txt"));
    // Just element 4 is added; neither the skipped block nor the cut one leaves anything behind.
    EXPECT_EQ(Children(1).size(), 1);
    EXPECT_TRUE(Report().contains("Wrongly delimited element data in the imported text file at line 11"))
        << Report().toStdString();
}

TEST_F(ElementTransfer, ACancelledFileChoiceStillReopensTheCollection)
{
    const int before = Db->GetHierarchySize();
    // An empty name is what a cancelled choice of file gives. The collection is closed and
    // reopened all the same, so the user is not left without one.
    Import(imText, QString());
    EXPECT_EQ(ImportMain.Closings, 1);
    EXPECT_EQ(ImportMain.Openings, 1);
    EXPECT_EQ(Db->GetHierarchySize(), before);
    EXPECT_EQ(PasswordWaivedFor, QString());
}

// An element window that shows an element: it lends its component set to
// the import and notes whose set it was when the import marked it unmodified.
class TLendingElementWindow : public TRecordingElementWindow {
public:
    explicit TLendingElementWindow(TDatabase *db) : Components(db) {}
    TComponentData Components;
    TDatabase *OwnerWhenUnmodified = nullptr, *CollectionWhenUnmodified = nullptr;
    // Lends the window's own member, so the borrower must not delete it.
    TComponentData *ComponentSet() override { return &Components; }
    // Flags of 0 mean unmodified. The owner of the set and the current collection are noted at
    // that moment because both have changed again by the time the test looks; a later call with 0
    // replaces them.
    void SetModified(TModifyStatus flags) override
    {
        TRecordingElementWindow::SetModified(flags);
        if (flags == 0) {
            OwnerWhenUnmodified = Components.ParentDatabase();
            CollectionWhenUnmodified = Database();
        }
    }
};

TEST_F(ElementTransfer, TheElementWindowsComponentSetServesTheImportAndComesBackUnmodified)
{
    const int shown = Add(1, etItem, "Shown");
    SetComponents(shown, TextComponent("What the window shows"));
    const int source = Add(1, etItem, "Source");
    SetComponents(source, TextComponent("Imported text"));
    TextExportOptions = {imText, true, true, true};
    ASSERT_TRUE(ExportBranchAsText(source, File("one.txt")));

    TLendingElementWindow window(Db.get());
    ASSERT_TRUE(window.Components.Load(shown));
    // Starts the set as modified, so that the unmodified state at the end has to come from the
    // import.
    window.Components.SetModified(true);
    // The imported element is expected below the element that the window shows.
    window.Element = shown;
    // The call returns the window used before. It is put back right after the import because this
    // one is a local object.
    TElementWindowServices *oldWindow = Services().SetElementWindow(&window);
    // ImportCollectionText takes just the mode; the file reaches it as the one offered by
    // ImportMain.
    ImportMain.OfferedFile = File("one.txt");
    ImportCollectionText(imText);
    Services().SetElementWindow(oldWindow);

    ASSERT_TRUE(Db->Opened());
    // The set was the import object's (the process's collection object then)
    // when the window was marked unmodified, and is the reopened one's now.
    EXPECT_NE(window.CollectionWhenUnmodified, Db.get());
    EXPECT_EQ(window.OwnerWhenUnmodified, window.CollectionWhenUnmodified);
    EXPECT_EQ(window.Components.ParentDatabase(), Db.get());
    // The default of 1 makes the check fail on an empty list instead of reading outside it.
    EXPECT_EQ(window.Modified.value(window.Modified.size() - 1, 1), 0);
    EXPECT_GT(window.Reloads, 0);
    // The set comes back empty: it holds neither the imported components nor those of the shown
    // element, which are checked in the collection below.
    EXPECT_EQ(window.Components.DComponentNo(), 0);
    // The block's components went to the new element, none to the shown one.
    const QList<int> children = Children(shown);
    ASSERT_EQ(children.size(), 1) << Report().toStdString();
    TComponentData imported(Db.get()), kept(Db.get());
    ASSERT_TRUE(imported.Load(children[0]));
    EXPECT_EQ(imported.GetText(1), "Imported text");
    ASSERT_TRUE(kept.Load(shown));
    EXPECT_EQ(kept.GetText(1), "What the window shows");
}

// The import adds the elements in one pass and their components in another, and a break in the
// first must keep the second from starting.
TEST_F(ElementTransfer, ABreakEndsBothPasses)
{
    for (int i = 0; i < 30; ++i)
        Add(1, etTopic, QString("Topic %1").arg(i));
    TextExportOptions = {imText, true, true, true};
    ASSERT_TRUE(ExportBranchAsText(1, File("all.txt")));
    const int before = Db->GetHierarchySize();
    // The user breaks as soon as the box is up.
    QTimer breaker;
    // With an interval of 0 the timer fires whenever events are processed. The box does not exist
    // until the import opens it, so it is tested for each time.
    QObject::connect(&breaker, &QTimer::timeout, [] {
        if (ProgressBox)
            ProgressBox->Quit = true;
    });
    breaker.start(0);
    Import(imText, File("all.txt"), 1);
    // What the element pass added before the break has no components.
    EXPECT_LT(Db->GetHierarchySize(), before + 31);
    // New elements are numbered on from the old size. If the break comes before the first of them,
    // the loop does not run and the size check alone remains.
    for (int e = before + 1; e <= Db->GetHierarchySize(); ++e)
        EXPECT_FALSE(Db->HasComponents(e)) << e;
}

// The collection's size at every refresh of the statistics during an import.
class TImportRefreshes : public TStatisticsWindowServices {
public:
    QList<int> Sizes;
    void Update() override
    {
        // Refreshes outside a text import are ignored, as are those that come while no collection
        // is open.
        if (ImportingText && Database())
            Sizes << Database()->GetHierarchySize();
    }
};

// Blocks of plain topics numbered 1 to n, each under the import's parent.
QString PlainBlocks(int n)
{
    QString text;
    // arg puts the number in both places marked %1, so the beginning and the end of a block agree.
    for (int i = 1; i <= n; ++i)
        text += QString("Begin Element #%1\r\nSource=x\r\nParent=0\r\nParentTitle=\r\nComponentNo=0\r\nEnd Element #%1\r\n").arg(i);
    return text;
}

TEST_F(ElementTransfer, TheStatisticsAreRefreshedAtEveryTenthScannedElement)
{
    struct Case {
        int Blocks;
        QList<int> AddedAtRefresh;
    };
    // Nine blocks give no refresh, ten give one, and 25 give two, after 10 and 20; the last five
    // pass without another. The tenth element is already in the collection when its refresh comes.
    for (const Case &c : {Case{9, {}}, Case{10, {10}}, Case{25, {10, 20}}}) {
        Write(File("plain.txt"), PlainBlocks(c.Blocks));
        // The collection keeps the blocks of earlier rows, so sizes are counted from where this
        // row starts.
        const int before = Db->GetHierarchySize();
        TImportRefreshes refreshes;
        // The former services are kept and put back before refreshes goes out of scope at the end
        // of the turn.
        TStatisticsServices *old = SetStatisticsServices(&refreshes);
        Import(imText, File("plain.txt"));
        SetStatisticsServices(old);
        ASSERT_EQ(Db->GetHierarchySize(), before + c.Blocks) << Report().toStdString();
        QList<int> added;
        for (int size : refreshes.Sizes)
            added << size - before;
        EXPECT_EQ(added, c.AddedAtRefresh) << c.Blocks;
    }
}

// The warning needs both conditions: slots are kept and the secondary space differs from the
// collection's own folder. The rows drop one of them at a time.
TEST_F(ElementTransfer, KeptSlotsInACollectionWithItsOwnSecondaryStorageAreWarnedAbout)
{
    const QString elsewhere = CollectionsFolder() + "/storage";
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/elements"));
    const QString warning = "\r\nWarning! This collection is already using secondary storage!\r\n"
                            "   Files derived from other storages will be incorporated in primary storage\r\n"
                            "   Primary storage: "
                            + Db->DatabasePath() + "\r\n   Secondary storage: " + elsewhere + "\r\n   ";
    struct Case {
        bool KeepSlot;
        bool SeparateStorage;
        bool Warned;
    };
    for (const Case &c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        Db->Filespace->SecondarySpace = c.SeparateStorage ? elsewhere : Db->DatabasePath();
        Write(File("plain.txt"), PlainBlocks(1));
        // Removes the last report so that a warning from an earlier row cannot be found in it.
        QFile::remove(Db->DatabasePath() + "/reports/Importing text.txt");
        const int before = Db->GetHierarchySize();
        // The scope object puts the old KeepSlot back at the end of each turn.
        TValueScope<bool> keep(TextImportPatterns.KeepSlot, c.KeepSlot);
        Import(imText, File("plain.txt"));
        EXPECT_EQ(Report().contains(warning), c.Warned) << c.KeepSlot << c.SeparateStorage << Report().toStdString();
        // The warning stops nothing.
        EXPECT_EQ(Db->GetHierarchySize(), before + 1);
    }
}

// ---- Learning-process backups ----

class LearningBackup : public ElementTransfer {
protected:
    // The base class comes first because the elements need its open collection. A and B are the
    // root's children, and the mode that takes all elements is set for every test of this class.
    void SetUp() override
    {
        ElementTransfer::SetUp();
        A = Add(1, etItem, "Alpha");
        B = Add(1, etItem, "Beta");
        TextExportOptions = {imLearningAll, false, true, true};
    }
    // Exports from the root, so the backup holds A and B. EXPECT_TRUE is used because the ASSERT
    // macros return without a value and do not compile in a function that returns one.
    QString Export()
    {
        const QString file = File("backup.txt");
        EXPECT_TRUE(ExportBranchAsText(1, file));
        return file;
    }
    int A = 0, B = 0;
};

// A learning backup is read back into the elements of the same numbers and adds none. The data are
// restored, while a title that differs is reported and left as it is.
TEST_F(LearningBackup, LearningDataComeBackByNumberWithTheReportedMismatches)
{
    SetInfo(A, [](TItemInfo &r) {
        r.EStatus = esDismissed;
        r.Ordinal = TReal48::FromDouble(7.5);
    });
    const QString file = Export();
    // Changes the ordinal after the export, so that 7.5 can have come back from the file alone.
    SetInfo(A, [](TItemInfo &r) {
        r.Ordinal = TReal48::FromDouble(99);
    });
    Db->SetTitle(B, "Renamed");
    // An element beyond the collection's size.
    QString text = Read(file);
    // Element 900 does not exist here, and a learning import may not create it: it has to be
    // reported and passed over, which the unchanged children at the end confirm.
    text += "Begin Element #900\r\nSource=x\r\nParent=0\r\nParentTitle=\r\nEnd Element #900\r\n\r\n";
    Write(file, text);
    Messages.Answer("Yes"); // continue without the missing user profile
    Import(imLearningAll, file);
    EXPECT_DOUBLE_EQ(Info(A).Ordinal.ToDouble(), 7.5);
    EXPECT_EQ(Info(A).EStatus, esDismissed);
    EXPECT_TRUE(Messages.Showed("Cannot find user profile file: "));
    const QString report = Report();
    EXPECT_TRUE(report.contains("Element beyond the size of the system: 900")) << report.toStdString();
    EXPECT_TRUE(report.contains("Title mismatch:\r\n   Expected=Beta\r\n   Found====Renamed"));
    EXPECT_EQ(Children(1), (QList<int>{A, B}));
}

TEST_F(LearningBackup, TheHeaderIsCheckedBeforeAnythingIsRead)
{
    const QString file = Export();
    QString text = Read(file);
    // replace works in place, so it is given a copy; the other rows still need the unchanged text.
    const QString moved = QString(text).replace(Db->DatabasePath(), "/another/collection");
    // A wrong first line ends the import at once. An unexpected second line or another source
    // collection asks first, and the answer No ends it. section(CRLF, 1) is all the text after the
    // first line, which lets a row exchange one header line and keep the rest.
    struct TCase {
        QString Text;
        QStringList Answers;
        QString Message;
    } cases[] = {
        {"Something else\r\n" + text.section(CRLF, 1), {}, "Wrong header of the learning backup file\r\nSomething else"},
        {text.section(CRLF, 0, 0) + "\r\nMade on: today\r\n" + text.section(CRLF, 2), {"No"},
         "Warning! Unexpected header string:\r\nMade on: today\r\nContinue?"},
        {moved, {"No"},
         "Warning! System and backup source differ:\r\nOriginal system=/another/collection"},
    };
    for (const TCase &c : cases) {
        Write(file, c.Text);
        for (const QString &a : c.Answers)
            Messages.Answer(a);
        Messages.Texts.clear();
        // Set after the export, so any reading of the element blocks would replace 55 by the
        // exported ordinal.
        SetInfo(A, [](TItemInfo &r) { r.Ordinal = TReal48::FromDouble(55); });
        Import(imLearningAll, file);
        EXPECT_TRUE(Messages.Showed(c.Message)) << Messages.Texts.join('|').toStdString();
        EXPECT_DOUBLE_EQ(Info(A).Ordinal.ToDouble(), 55);
    }
}

// The profile is looked for under the name given in the backup's header, beside the backup itself.
// Its size is checked before the user is asked.
TEST_F(LearningBackup, AUserProfileOfTheRightSizeIsRestoredOnlyWhenAccepted)
{
    const QString file = Export();
    const QString profile = File("backup.LR1");
    const QString own = Db->DatabasePath() + "/info/qv8opt.dat";
    const QByteArray original = FileBytes(own);
    ASSERT_EQ(original.size(), UserProfileFileSize);
    // A file one byte short is refused without a question, so that row queues no answer. Yes comes
    // last because it overwrites the collection's own profile, after which the No row could no
    // longer tell the two apart.
    struct TCase {
        qsizetype Size;
        QString Answer;
        bool Restored;
    } cases[] = {{UserProfileFileSize - 1, "", false}, {UserProfileFileSize, "No", false},
                 {UserProfileFileSize, "Yes", true}};
    for (const TCase &c : cases) {
        // Filled with one repeated byte, so a restored profile is easily told from the original.
        QByteArray bytes(c.Size, '\x07');
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Messages.Texts.clear();
        if (!c.Answer.isEmpty())
            Messages.Answer(c.Answer);
        Import(imLearningAll, file);
        EXPECT_EQ(Messages.Showed("Wrong size of the user profile file: " + profile), c.Size != UserProfileFileSize);
        EXPECT_EQ(FileBytes(own) == bytes, c.Restored);
    }
}

// First dates matter because repetitions are stored as day numbers counted from them. A collection
// without memorized elements has none to upset and may take the date of the backup.
TEST_F(LearningBackup, AnEmptyCollectionTakesTheBackupsFirstDay)
{
    // The backup brings a memorized element into a collection without one.
    SetInfo(B, [](TItemInfo &r) {
        r.EStatus = esMemorized;
        r.Repetitions = 1;
        r.Interval = 3;
        r.LastRepetition = 1;
    });
    const QString file = Export();
    // Takes back the only memorized element after the export, so the collection has none when the
    // backup arrives.
    SetInfo(B, [](TItemInfo &r) { r.EStatus = esPending; });
    QString text = Read(file);
    // Moves the first day in the file to 15.02.21, a date that differs from the collection's own
    // and shows where the result came from.
    text.replace("FirstDay=01.03.21", "FirstDay=15.02.21");
    Write(file, text);
    Messages.Answer("Yes");
    Import(imLearningAll, file);
    EXPECT_EQ(Db->FirstDate(), EncodeDate(2021, 2, 15));

    // With memorized elements the collection keeps its own first day.
    ASSERT_EQ(Info(B).EStatus, esMemorized);
    // A third date is used, so that keeping the 15th of February differs from taking the file's
    // date.
    text.replace("FirstDay=15.02.21", "FirstDay=20.01.21");
    Write(file, text);
    Messages.Answer("Yes");
    Import(imLearningAll, file);
    EXPECT_EQ(Db->FirstDate(), EncodeDate(2021, 2, 15));
    EXPECT_TRUE(Messages.Showed("Warning! First date mismatch!"));
}

// An import may copy a picture named in the text if it lies beside that text or within a real
// collection named as its source. Other paths are refused, but the element is still imported.
TEST_F(ElementTransfer, MemberFilesComeOnlyFromTheTextsFolderOrARealSourceCollection)
{
    // Elsewhere on the disk: a collection with a picture in its folder, a
    // plain folder with a picture, a link dressed as a collection that leads
    // to the plain folder, and a collection whose folder is a link to where
    // its files were moved.
    QTemporaryDir elsewhere;
    const QString root = elsewhere.path();
    ASSERT_TRUE(QDir(root).mkpath("other/elements") && QDir(root).mkpath("private"));
    ASSERT_TRUE(QDir(root).mkpath("disk/moved/elements") && QDir(root).mkpath("disk/moved/info"));
    Write(root + "/other.kno", "header");
    Write(root + "/link.kno", "header");
    ASSERT_TRUE(QFile::link(root + "/private", root + "/link"));
    Write(root + "/linked.kno", "header");
    // Both linked folders have a .kno file beside them. The folder behind linked also holds these
    // element records, while the one behind link has nothing of a collection, and it is refused.
    Write(root + "/disk/moved/info/ElementInfo.dat", "records");
    ASSERT_TRUE(QFile::link(root + "/disk/moved", root + "/linked"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const QString &path : {root + "/other/elements/pic.png", root + "/private/pic.png", File("beside.png"),
                                root + "/disk/moved/elements/pic.png"})
        ASSERT_TRUE(picture.save(path));
    // Paths are judged by where they lead and not by how they begin: other/../private starts like
    // the collection but ends outside it. Source "/" would contain every file and is refused. In
    // the last row the source is no collection, but the picture lies beside the imported text and
    // is taken.
    struct TCase {
        QString Source, ImageFile;
        bool Taken;
    } cases[] = {
        {root + "/other", root + "/other/elements/pic.png", true},
        {root + "/other/", root + "/other/elements/pic.png", true},
        {root + "/private", root + "/private/pic.png", false},
        {root + "/other/../private", root + "/private/pic.png", false},
        {root + "/other", root + "/other/../private/pic.png", false},
        {root + "/link", root + "/link/pic.png", false},
        {root + "/linked", root + "/linked/elements/pic.png", true},
        {root + "/linked/", root + "/disk/moved/elements/pic.png", true},
        {root + "/linked", root + "/private/pic.png", false},
        {root + "/disk/moved", root + "/linked/elements/pic.png", false},
        {"/", root + "/private/pic.png", false},
        {root + "/private", File("beside.png"), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE((c.Source + " " + c.ImageFile).toStdString());
        Messages.Texts.clear();
        // A complete block with one image component; InfoLines supplies the part from Type to
        // SourceArticle.
        const QString block = (QStringList{"Begin Element #9", "Source=" + c.Source, "Parent=0", "ParentTitle=",
                                           "Priority=10", "Begin ElementInfo #9", "Title=Picture"}
                               + InfoLines("Topic", "1", "1", "1", "3.5", "1")
                               + QStringList{"End ElementInfo #9", "ElementColor=-1", "ComponentNo=1",
                                             "Begin Component #1", "Type=Image", "Cors=(10,20,300,40)",
                                             "ImageName=picture " + c.Source, "ImageFile=" + c.ImageFile,
                                             "End Component #1", "End Element #9"})
                                  .join(CRLF);
        Write(File("picture.txt"), block + CRLF);
        const QList<int> before = Children(1);
        Import(imText, File("picture.txt"));
        const QList<int> after = Children(1);
        // The element arrives in each row, whether its picture was taken or not.
        ASSERT_EQ(after.size(), before.size() + 1) << Report().toStdString();
        TComponentData imported(Db.get());
        ASSERT_TRUE(imported.Load(after.last())) << Report().toStdString();
        ASSERT_EQ(imported.DComponentNo(), 1);
        // A refused picture leaves its component in place without an image member.
        EXPECT_EQ(imported.GetImageItem(1) > 0, c.Taken);
        // The refusal goes to the import's report.
        EXPECT_EQ(Report().contains("File outside the source collection: " + c.ImageFile), !c.Taken)
            << Report().toStdString();
    }
    CheckInvariants();
}

// Works on the bytes of a script alone and needs no collection; the numbers come from the function
// passed in.
TEST(ScriptRenumbering, ElementLinesNameTheNewNumbers)
{
    // Element 12 became 345; any other number is unknown and gives 0.
    const auto map = [](int element) { return element == 12 ? 345 : 0; };
    // A line that begins with topic or element in either case is rewritten as ELEMENT with the new
    // number, and further words are dropped. Its line end is kept, or left out if there was none.
    // A number that cannot be read gives 1, an unknown one 0. Other commands such as PLAY 12 stay
    // as they are.
    struct TCase {
        QByteArray In, Out;
    } cases[] = {{"topic 12 more words\r\n", "ELEMENT 345\r\n"},
                 {"Element 12", "ELEMENT 345"},
                 {"ELEMENT x\n", "ELEMENT 1\n"},
                 {"ELEMENT 13\r\n", "ELEMENT 0\r\n"},
                 {"PLAY 12\r\nelement 12\r\n", "PLAY 12\r\nELEMENT 345\r\n"}};
    for (const TCase &c : cases)
        EXPECT_EQ(RenumberScriptText(c.In, map), c.Out) << c.In.toStdString();
}

} // namespace
