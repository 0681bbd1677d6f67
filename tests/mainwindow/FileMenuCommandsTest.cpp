// The File menu's imports and exports in the running program: the
// learning-process backup written and read back into a new collection, a
// transfer text imported under the shown element, the repetition history
// written and added back, the lexicon written as questions and answers, a
// learner's folder imported as elements that leaves the folder as it was, and
// the texts of the Q&A export's options and of the recent collections.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/images/Image.h"
#include "components/web/Web.h"
#include "contents/BranchOperations.h"
#include "contents/Contents.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/FileBrowser.h"
#include "core/text/HtmlText.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "exchange/ExchangeServices.h"
#include "mainwindow/menu/MainMenu.h"
#include "memory/MemoryModel.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/DateTime.h"
#include "registries/Registry.h"
#include "registries/media/ImageRegistry.h"
#include "registries/text/TextRegistry.h"
#include "support/LearnersFiles.h"
#include "support/ScriptedAnswerer.h"
#include "support/TestPrinters.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QToolButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the learning process keeps of an element.
struct TLearning {
    int Status = 0, Repetitions = 0, Interval = 0, LastRepetition = 0;
    double AFactor = 0;
    qsizetype History = 0;
    bool operator==(const TLearning &) const = default;
};

void PrintTo(const TLearning &l, std::ostream *out)
{
    *out << "status " << l.Status << ", repetitions " << l.Repetitions << ", interval " << l.Interval << ", last "
         << l.LastRepetition << ", A-Factor " << l.AFactor << ", history " << l.History;
}

// What an element keeps through an XML export and import: its schedule
// (dates as calendar dates, since day numbers count from each collection's
// first day), its history, its place in the pending queue and the texts it
// shows.
struct TRoundTrip {
    int Type = 0, Status = 0, Repetitions = 0, Lapses = 0, Interval = 0;
    QDate Last, Next;
    QString AFactor;
    qsizetype History = 0;
    bool Pending = false;
    QString Question, Answer;
    bool operator==(const TRoundTrip &) const = default;
};

void PrintTo(const TRoundTrip &r, std::ostream *out)
{
    *out << "type " << r.Type << ", status " << r.Status << ", repetitions " << r.Repetitions << ", lapses "
         << r.Lapses << ", interval " << r.Interval << ", last " << r.Last.toString(Qt::ISODate).toStdString()
         << ", next " << r.Next.toString(Qt::ISODate).toStdString() << ", A-Factor " << r.AFactor.toStdString()
         << ", history " << r.History << (r.Pending ? ", pending queue" : "") << ", Q \"" << r.Question.toStdString()
         << "\", A \"" << r.Answer.toStdString() << '"';
}

class FileMenuCommands : public StartupFixture {
protected:
    // The program's own imports and exports serve the File menu.
    FileMenuCommands() { FOldExchange = Services().SetExchange(&Exchange); }
    ~FileMenuCommands() override { Services().SetExchange(FOldExchange); }
    QAction *Item(const char *name) const { return Main()->TheMainMenu()->Item(QLatin1String(name)); }
    // The next file browser is answered with the file.
    void ChooseFile(const QString &file)
    {
        Messages.Answer(
            [file](QDialog *d) {
                auto *browser = qobject_cast<TFileBrowser *>(d);
                ASSERT_NE(browser, nullptr) << "a file box was expected for " << file.toStdString();
                browser->FileNameEdit->setText(file);
            },
            "OK");
    }
    // The next choice window is answered with its choice n (from 1).
    void Choose(int n)
    {
        Messages.Answer([n](QDialog *d) { d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n))->click(); },
                        "OK");
    }
    int Add(int parent, const QString &title, TElementType type)
    {
        const int e = Db()->AddNewElement(-1, parent, dmOnNode, type);
        Db()->SetTitle(e, title);
        return e;
    }
    // The same three elements, under the same numbers in every new collection.
    QList<int> AddPlanets()
    {
        return {Add(1, "Mercury", etTopic), Add(1, "Venus", etItem), Add(1, "Earth", etItem)};
    }
    TLearning Learning(int e)
    {
        TItemInfo r;
        Db()->GetItemInfo(e, r);
        TRepHistory history;
        GetRepetitionHistory(e, history);
        return {int(r.EStatus), r.Repetitions, r.Interval, r.LastRepetition, r.AF.ToDouble(), history.size()};
    }
    static QStringList Lines(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<int> Children(int element)
    {
        TQueue q(QString(), InMemory);
        Db()->GetChildren(element, q);
        QList<int> list;
        for (int i = 1; i <= q.Size; ++i)
            list << q.GetItem(i);
        return list;
    }
    // The records the repetition history file holds.
    static int64_t StoredRepetitions()
    {
        TRepHistoryFileScope file;
        return RepetitionRecordCount();
    }
    // The element's schedule (its dates when it is memorized) and texts.
    // The texts are those of its text components as plain text, without
    // white space: for an item those it shows with its question and those
    // it shows as its answer, for other elements all of them.
    TRoundTrip RoundTrip(int e)
    {
        TItemInfo r;
        Db()->GetItemInfo(e, r);
        auto date = [&](int day) {
            return r.EStatus == esMemorized ? DateTimeToQDateTime(Db()->DayNoToDate(day)).date() : QDate();
        };
        TRoundTrip t{int(r.EType),
                     int(r.EStatus),
                     r.Repetitions,
                     r.Lapses,
                     r.Interval,
                     date(r.LastRepetition),
                     date(r.LastRepetition + r.Interval),
                     FormatFloat("0.000", r.AF.ToDouble()),
                     Learning(e).History,
                     Db()->Pending->InQueue(e)};
        TComponentData own(Db()), layout(Db()), shown(Db());
        Db()->MergeComponentData(e, own, layout, shown);
        for (int k = 1; k <= shown.DComponentNo(); ++k) {
            const TComponentType type = shown.GetType(k);
            if (type != ctText && type != ctRTF && type != ctHTM)
                continue;
            QString &side = r.EType == etItem && shown.IsAnswer(k) ? t.Answer : t.Question;
            side += shown.GetComponentPlainText(k);
        }
        static const QRegularExpression space(QStringLiteral("\\s"));
        t.Question.remove(space);
        t.Answer.remove(space);
        return t;
    }
    // The elements below the element, by the texts they show with their
    // question.
    QMap<QString, int> ByQuestion(int root)
    {
        QMap<QString, int> elements;
        const QList<int> children = Children(root);
        for (int e : children) {
            elements.insert(RoundTrip(e).Question, e);
            const QMap<QString, int> below = ByQuestion(e);
            for (auto i = below.begin(); i != below.end(); ++i)
                elements.insert(i.key(), i.value());
        }
        return elements;
    }
    // The day of the learner's at the hour; the collection was last used
    // the day before (as its file's date says), so that opening it asks
    // nothing about the clock.
    void SetDay(const QDate &date, int hour)
    {
        const QDateTime now(date, QTime(hour, 0));
        SetNowForTesting(now);
        QFile kno(CollectionPath("Learned.kno"));
        if (kno.exists() && kno.open(QIODevice::ReadWrite))
            kno.setFileTime(now.addDays(-1), QFileDevice::FileModificationTime);
    }
    // A topic laid out as a file import lays one out: a page that names the
    // source, and the source's text below it.
    int ImportedPage(const QString &page, const QString &text)
    {
        const int e = Add(1, "Forgetting", etTopic);
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        const QStringList texts{page, text};
        for (int n = 1; n <= texts.size(); ++n) {
            d->CreateNewComponent(n, ctHTM);
            d->SetCors(n, 10, 10 + 210 * (n - 1), 600, 200);
            d->SetTextItem(n, Db()->TextRegistryExt()->SaveHTML(texts[n - 1]));
        }
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    // File > Import > Files and folders on the folder, the folder chosen in
    // the folder box, the entire folder taken, with "Delete files after
    // importing" checked or not; with toldOfSkipped, a box names what the
    // import did not take. The elements made, by the name of their file.
    QMap<QString, int> ImportFolderByCommand(const QString &folder, bool deleteAfter, bool toldOfSkipped = false)
    {
        const int before = Children(1).size();
        ScriptedAnswerer answers;
        answers
            .Then([folder](QDialog *d) {
                auto *chooser = qobject_cast<QFileDialog *>(d);
                ASSERT_NE(chooser, nullptr);
                chooser->setDirectory(folder);
                chooser->selectFile(folder);
                d->done(QDialog::Accepted);
            })
            .Click("Yes") // the entire folder
            .Then(
                [deleteAfter](QDialog *d) {
                    auto *list = d->findChild<QListWidget *>("CheckListBox1");
                    ASSERT_NE(list, nullptr);
                    ASSERT_EQ(list->count(), 2);
                    ASSERT_EQ(list->item(1)->text(), "Delete files after importing");
                    list->item(0)->setCheckState(Qt::Unchecked);
                    list->item(1)->setCheckState(deleteAfter ? Qt::Checked : Qt::Unchecked);
                },
                "OK");
        if (deleteAfter)
            answers.Click("Yes"); // erase the folder when the import emptied it
        if (toldOfSkipped)
            answers.Click("Ok");
        Main()->TheMainMenu()->Open("MIFile");
        QAction *command = Item("MIFolders");
        EXPECT_TRUE(command && command->isEnabled());
        if (command)
            command->trigger();
        EXPECT_EQ(answers.Pending(), 0);
        QMap<QString, int> elements;
        const QList<int> tops = Children(1);
        EXPECT_EQ(tops.size(), before + 1);
        if (tops.size() != before + 1)
            return elements;
        for (int e : Children(tops.last())) {
            // The title begins with the file's name without extension.
            static const QRegularExpression word("^[A-Za-z]+");
            elements.insert(word.match(Db()->GetTitle(e)).captured(), e);
        }
        return elements;
    }
    // Component n of the element as stored: its type and its member.
    std::pair<TComponentType, int> Component(int e, int n)
    {
        TComponentData d(Db());
        d.SetParentElement(e);
        EXPECT_TRUE(d.Load(e)) << e;
        return n <= d.DComponentNo() ? std::pair(d.GetType(n), d.GetComponentItem(n)) : std::pair(ctNone, 0);
    }
    // The stored file of a member.
    static QString StoredFile(TRegistry *registry, int member)
    {
        int at = member;
        TFileStatus status = fsNone;
        const QString file = registry->FileFromPosition(at, faFirst, status);
        EXPECT_EQ(status, fsExists) << file.toStdString();
        return file;
    }
    QTemporaryDir Files;
    TQVExchangeServices Exchange;

private:
    TExchangeServices *FOldExchange = nullptr;
};

TEST_F(FileMenuCommands, TheLearningProcessGoesOutAsABackupAndComesBackIntoANewCollection)
{
    Start(CollectionPath("Learned.kno"));
    const QList<int> planets = AddPlanets();
    Main()->TheMainMenu()->Open("MIFile");
    EXPECT_FALSE(Item("MIExportLearning")->isEnabled()) << "nothing memorized yet";
    ASSERT_TRUE(Db()->MemorizeElement(planets[1], 4, false));
    ASSERT_TRUE(Db()->MemorizeElement(planets[2], 9, false));
    ASSERT_TRUE(Db()->DismissElement(planets[0]));
    QList<TLearning> learned;
    for (int e : planets)
        learned << Learning(e);
    const QString source = Db()->DatabasePath();
    const QString profile = Bytes(source + "/info/qv8opt.dat");

    Main()->TheMainMenu()->Open("MIFile");
    ASSERT_TRUE(Item("MIExportLearning")->isEnabled());
    const QString backup = Files.filePath("learned.txt");
    ChooseFile(backup);
    Choose(2); // all material
    Item("MIExportLearning")->trigger();
    const QStringList lines = Lines(backup);
    ASSERT_GT(lines.size(), 6) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(lines[0], "Learning process backup for: " + source);
    EXPECT_TRUE(lines[1].startsWith("Created on: ")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(QRegularExpression("^FirstDay=\\d\\d\\.\\d\\d\\.\\d\\d$").match(lines[3]).hasMatch())
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], "UserProfileFile=" + Files.filePath("learned.LR1"));
    EXPECT_EQ(lines[5], "");
    for (int e : planets)
        EXPECT_TRUE(lines.contains("Begin Element #" + QString::number(e))) << e;
    EXPECT_FALSE(lines.contains("  Begin Component #1")) << "a learning backup holds no components";
    EXPECT_EQ(Bytes(Files.filePath("learned.LR1")), profile);
    EXPECT_TRUE(Launcher.Opened.contains(QUrl::fromLocalFile(backup)));
    Exit();

    Start(CollectionPath("Fresh.kno"));
    ASSERT_EQ(AddPlanets(), planets);
    for (int i = 0; i < planets.size(); ++i)
        EXPECT_NE(Learning(planets[i]), learned[i]) << i;
    ChooseFile(backup);
    Messages.Answer("Yes")  // the backup comes from another collection: go on
        .Answer("Yes"); // and take its user profile
    Item("MIImportLearning")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Fresh"));
    EXPECT_TRUE(Messages.Showed("Warning! System and backup source differ:\r\nOriginal system=" + source));
    EXPECT_TRUE(Messages.Showed("Import user profile?"));
    // The dismissed topic's history ends with its dismissal, whose record
    // counts one repetition: saving that history takes the count over.
    const TLearning dismissed = Learning(planets[0]);
    EXPECT_EQ(dismissed.Status, learned[0].Status);
    EXPECT_EQ(dismissed.LastRepetition, learned[0].LastRepetition);
    EXPECT_EQ(dismissed.History, learned[0].History);
    for (int i = 1; i < planets.size(); ++i)
        EXPECT_EQ(Learning(planets[i]), learned[i]) << i;
    EXPECT_EQ(Bytes(Db()->DatabasePath() + "/info/qv8opt.dat"), profile);
    EXPECT_EQ(Children(1).mid(Children(1).size() - 3), planets) << "no element was added";
    Exit();
}

// A new collection remembers no folder of transfer texts: the learning
// export's file box opens in the collection's temporary folder, and no
// folder of no name is asked for on the way.
TEST_F(FileMenuCommands, TheLearningExportWithNoFolderRememberedOpensInTheTemporaryFolder)
{
    Start(CollectionPath("Learned.kno"));
    const QList<int> planets = AddPlanets();
    ASSERT_TRUE(Db()->MemorizeElement(planets[1], 4, false));
    ASSERT_TRUE(Db()->SourceTextPath.isEmpty());
    QString start;
    Messages.Answer([&start](QDialog *d) { start = static_cast<TFileBrowser *>(d)->TheStartPath; }, "Cancel");
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
    Main()->TheMainMenu()->Open("MIFile");
    Item("MIExportLearning")->trigger();
    qInstallMessageHandler(old);
    EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(Db()->GetTempPath()));
    EXPECT_TRUE(warnings.filter("QDir::mkpath").isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(Db()->SourceTextPath.isEmpty());
    Exit();
}

// A collection that remembers no XML folder: the XML export's file box
// opens in the collection's reports folder, not wherever a box of no folder
// happens to fall back to.
TEST_F(FileMenuCommands, TheXMLExportWithNoFolderRememberedOpensInTheReportsFolder)
{
    Start(CollectionPath("Exported.kno"));
    AddPlanets();
    Db()->XMLPath.clear();
    QString start;
    bool browsed = false;
    Messages.Answer("OK").Answer(
        [&](QDialog *d) {
            browsed = true;
            start = static_cast<TFileBrowser *>(d)->TheStartPath;
        },
        "Cancel");
    Main()->TheMainMenu()->Open("MIFile");
    Item("MIExportAsXML")->trigger();
    ASSERT_TRUE(browsed);
    const QString reports = Db()->GetReportPath();
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(reports));
    EXPECT_TRUE(QFileInfo(reports).isDir());
    EXPECT_TRUE(Db()->XMLPath.isEmpty());
    Exit();
}

// The imports that read an XML or a question-and-answer text start in the
// collection's reports folder when the collection remembers no folder of
// their kind.
TEST_F(FileMenuCommands, TheXMLAndQAImportsWithNoFolderRememberedOpenInTheReportsFolder)
{
    Start(CollectionPath("Imported.kno"));
    struct Case {
        const char *Action;
        QString TDatabase::*Folder;
    };
    const Case cases[] = {
        {"ImportQA_XML", &TDatabase::XMLPath},
        {"MIXMLSynchronization", &TDatabase::XMLPath},
        {"MIMCTText", &TDatabase::TextPath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Action);
        Db()->*c.Folder = QString();
        QString start;
        bool browsed = false;
        Messages.Answer(
            [&](QDialog *d) {
                browsed = true;
                start = static_cast<TFileBrowser *>(d)->TheStartPath;
            },
            "Cancel");
        Main()->TheMainMenu()->Open("MIFile");
        Item(c.Action)->trigger();
        ASSERT_TRUE(browsed);
        EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(Db()->GetReportPath()));
        EXPECT_TRUE((Db()->*c.Folder).isEmpty());
    }
    Exit();
}

// An XML export of learned items, a cloze among them, imported into a new
// collection on the day of the export: every element comes back with its
// schedule, its history and the texts it shows. The items were last
// repeated today, yesterday (the day before the new collection's first day)
// and more than two months ago; the cloze was made from the text below a
// page that names its source, so that it shows the page above its sentence.
TEST_F(FileMenuCommands, AnXMLExportOfLearnedItemsAndAClozeComesBackIntoANewCollection)
{
    const QDate today(2024, 5, 20);
    constexpr int Never = 1; // no day of the learner's
    const struct {
        const char *Question, *Answer;
        int Memorized, Interval; // Never: the item waits in the pending queue
        int Repeated, NewInterval;
    } items[] = {
        {"Capital of France?", "Paris", -80, 120, Never, 0},
        {"Red planet?", "Mars", -20, 5, -15, 40},
        {"Largest planet?", "Jupiter", -1, 10, Never, 0},
        {"Smallest planet?", "Mercury", 0, 5, Never, 0},
        {"Hottest planet?", "Venus", 0, 7, Never, 0},
        {"Coldest planet?", "Neptune", Never, 0, Never, 0},
    };
    SetDay(today.addDays(-80), 9);
    Start(CollectionPath("Learned.kno"));
    QList<int> made;
    for (const auto &i : items) {
        made << GiveTexts(Add(1, i.Question, etItem), {i.Question, i.Answer});
        if (i.Memorized == Never)
            Db()->Pending->Add(made.last(), Unique);
    }
    Exit();
    for (const int offset : {-80, -20, -15, -1, 0}) {
        SetDay(today.addDays(offset), 9);
        Start(CollectionPath("Learned.kno"));
        ASSERT_TRUE(Db()->Opened()) << Messages.Texts.join('|').toStdString();
        for (int k = 0; k < made.size(); ++k) {
            if (items[k].Memorized == offset)
                ASSERT_TRUE(Db()->MemorizeElement(made[k], items[k].Interval, false)) << k;
            if (items[k].Repeated == offset) {
                TItemOptimizationData outcome;
                Db()->AlgorithmOutcomes(made[k], 4, outcome);
                outcome.NewInterval = items[k].NewInterval;
                Db()->CommitItemOptimizationData(made[k], outcome, false);
            }
        }
        if (offset != 0)
            Exit();
    }
    // Today's reading: the source's text gives a cloze (Alt+Z in the text).
    const int page = ImportedPage("<p>Source: <a href=\"file:///home/learner/forgetting.txt\">forgetting.txt</a></p>",
                                  "<p>The forgetting curve flattens after each review.</p>");
    ASSERT_TRUE(Db()->MemorizeElement(page, 3, false));
    TElWind &w = Form()->Logic();
    w.NewElement(page);
    w.SetState(2, stEdit);
    w.MakeCurrent(2);
    const int at = int(w.Web(2)->Text().indexOf("flattens"));
    ASSERT_GE(at, 0) << w.Web(2)->Text().toStdString();
    w.SetTextSelection(2, at, 8);
    Form()->findChild<QAction *>("MIRememberCloze")->trigger();
    ASSERT_EQ(Db()->GetChildrenCount(page), 1) << Messages.Texts.join('|').toStdString();
    const int cloze = Db()->GetFirstChild(page);
    ASSERT_EQ(RoundTrip(cloze).Question, "Source:forgetting.txtTheforgettingcurve[...]aftereachreview.");
    ASSERT_EQ(RoundTrip(cloze).Answer, "flattens");
    const QMap<QString, int> learned = ByQuestion(1);
    ASSERT_EQ(learned.size(), made.size() + 2);
    QMap<QString, TRoundTrip> before;
    for (auto i = learned.begin(); i != learned.end(); ++i)
        before.insert(i.key(), RoundTrip(i.value()));

    // In the afternoon: File > Export > XML with the options as they are,
    // File > New collection, File > Import > XML Import.
    SetDay(today, 15);
    const QString xml = Files.filePath("learned.xml");
    Messages.Answer("OK");
    ChooseFile(xml);
    Item("MIExportAsXML")->trigger();
    ASSERT_TRUE(QFile::exists(xml)) << Messages.Texts.join('|').toStdString();
    ChooseFile(CollectionPath("Fresh.kno"));
    Item("MINew")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Db()->Opened());
    ASSERT_EQ(Db()->DatabasePath(), CollectionPath("Fresh"));
    ChooseFile(xml);
    Messages.Answer("OKBtn");
    Item("ImportQA_XML")->trigger();
    QCoreApplication::processEvents();
    const QString report = QString::fromLatin1(Bytes(Db()->GetReportPath() + "/XML Import Report.txt"));
    EXPECT_TRUE(report.contains("NO ERRORS")) << report.toStdString();

    const QList<int> roots = Children(1);
    ASSERT_EQ(roots.size(), 1) << Messages.Texts.join('|').toStdString();
    const QMap<QString, int> fresh = ByQuestion(roots[0]);
    EXPECT_EQ(fresh.keys().join('|').toStdString(), learned.keys().join('|').toStdString());
    for (auto i = before.begin(); i != before.end(); ++i)
        if (fresh.contains(i.key()))
            EXPECT_EQ(RoundTrip(fresh[i.key()]), i.value()) << i.key().toStdString();
    EXPECT_FALSE(Messages.Showed("Directory not found")) << Messages.Texts.join('|').toStdString();
    Exit();
    SetNowForTesting(QDateTime());
}

// The text of an exported file, decoded as the file itself declares it (the
// XML declaration; a page's byte-order mark or <meta> tag, else UTF-8; a
// text's byte-order mark, else UTF-8), character references decoded in HTML.
QString exportedText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == "xml") {
        static const QRegularExpression declaration("^<\\?xml[^>]*encoding=\"([^\"]+)\"");
        const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(bytes.left(100)));
        const QByteArray name = m.hasMatch() ? m.captured(1).toLatin1() : QByteArray("UTF-8");
        QStringDecoder decoder(name.constData());
        return decoder.decode(bytes);
    }
    if (suffix == "htm") {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        return DecodeNumericEntities(decoder.decode(bytes));
    }
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// Pages brought as files (UTF-8 without a declaration, Windows-1252 and
// ISO-8859-7 as their <meta> tags declare) are imported into the answers of
// items with the element window's Import file command, then exported with
// File > Export > XML, Q&A text (plain and with HTML) and HTML: each page's
// words read right in every exported file.
TEST_F(FileMenuCommands, APageReadsRightInEveryExportWhateverItsEncoding)
{
    const QString german = QString::fromUtf8("Der Fußgänger weiß es."), greek = QString::fromUtf8("Καλημέρα κόσμε.");
    const QString utf8 = german + ' ' + greek + QString::fromUtf8(" 日本語を勉強します。");
    const auto in = [](const char *charset, const QString &text) -> QByteArray {
        QStringEncoder encoder(charset);
        return encoder.encode(text);
    };
    const struct {
        const char *File;
        QByteArray Bytes;
        QString Words;
    } pages[] = {
        {"utf8.htm", "<html><body><p>" + utf8.toUtf8() + "</p></body></html>", utf8},
        {"western.htm",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head><body><p>"
             + in("windows-1252", german) + "</p></body></html>",
         german},
        {"greek.htm",
         "<html><head><meta charset=\"iso-8859-7\"></head><body><p>" + in("ISO-8859-7", greek) + "</p></body></html>",
         greek},
    };
    Start(CollectionPath("Pages.kno"));
    TElWind &w = Form()->Logic();
    QList<int> items;
    for (const auto &page : pages) {
        const QString file = Files.filePath(page.File);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(page.Bytes);
        f.close();
        // An item whose answer is an HTML component without a text yet.
        const int item = Add(1, page.File, etItem);
        auto d = NewComponentData(Db());
        d->SetParentElement(item);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctText);
        d->SetText(1, QStringLiteral("Which words?"));
        d->CreateNewComponent(2, ctHTM);
        d->MakeAnswer(2);
        d->SetModified(true);
        d->Save(item);
        d->DisposeData();
        w.NewElement(item);
        w.MakeCurrent(2);
        ChooseFile(file);
        Form()->findChild<QAction *>("MIImport")->trigger();
        items << item;
    }
    // The root shown, the last item is saved too.
    w.NewElement(1);
    for (int i = 0; i < items.size(); ++i) {
        auto shown = NewComponentData(Db());
        ASSERT_TRUE(shown->Load(items[i]));
        EXPECT_EQ(shown->GetComponentPlainText(2), pages[i].Words) << Messages.Texts.join('|').toStdString();
        shown->DisposeData();
    }

    const QString xml = Files.filePath("pages.xml");
    Messages.Answer("OK");
    ChooseFile(xml);
    Item("MIExportAsXML")->trigger();
    QStringList exported{xml};
    for (const bool html : {false, true}) {
        const QString qa = Files.filePath(html ? "qa.htm" : "qa.txt");
        Messages.Answer([html](QDialog *d) { qobject_cast<TChecksDlg *>(d)->SetChecked(0, html); }, "OK");
        ChooseFile(qa);
        Item("MIExportQA")->trigger();
        exported << qa;
    }
    Messages.Answer("OK");
    Item("MIHTMLExport")->trigger();
    const QString htmlFolder = Db()->DatabasePath() + "/html";
    const QStringList htmlFiles = QDir(htmlFolder).entryList({"*.htm"}, QDir::Files);
    ASSERT_FALSE(htmlFiles.isEmpty()) << Messages.Texts.join('|').toStdString();
    for (const QString &name : htmlFiles)
        exported << htmlFolder + '/' + name;
    QString htmlPages;
    for (const QString &file : exported) {
        SCOPED_TRACE(file.toStdString());
        const QString text = exportedText(file);
        if (file.startsWith(htmlFolder)) {
            htmlPages += text;
            continue;
        }
        ASSERT_FALSE(text.isEmpty()) << Messages.Texts.join('|').toStdString();
        for (const auto &page : pages)
            EXPECT_TRUE(text.contains(page.Words)) << page.File << "\n" << text.toStdString();
    }
    for (const auto &page : pages)
        EXPECT_TRUE(htmlPages.contains(page.Words)) << page.File << "\n" << htmlPages.toStdString();
    Exit();
}

// File > New collection makes the folders that the collection's settings
// name by default: the exchange and report boxes open there without asking
// for a folder to be made.
TEST_F(FileMenuCommands, ANewCollectionHasTheFoldersItsSettingsName)
{
    Start(CollectionPath("Old.kno"));
    ChooseFile(CollectionPath("Fresh.kno"));
    Item("MINew")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Db()->Opened());
    ASSERT_EQ(Db()->DatabasePath(), CollectionPath("Fresh"));
    EXPECT_TRUE(QFileInfo(CollectionPath("Fresh/reports")).isDir());
    EXPECT_TRUE(QFileInfo(CollectionPath("Fresh/subsets")).isDir());
    const struct {
        const char *Action;
        QString TDatabase::*Folder;
    } cases[] = {
        {"ImportQA_XML", &TDatabase::XMLPath},
        {"MIXMLSynchronization", &TDatabase::XMLPath},
        {"MIMCTText", &TDatabase::TextPath},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action);
        QString start;
        const int shown = Messages.Shown();
        Messages.Answer(
            [&](QDialog *d) {
                if (auto *browser = qobject_cast<TFileBrowser *>(d))
                    start = browser->TheStartPath;
            },
            "Cancel");
        Item(c.Action)->trigger();
        EXPECT_EQ(Messages.Shown(), shown + 1) << Messages.Last().toStdString();
        EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(Db()->*c.Folder));
        EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(CollectionPath("Fresh/reports")));
    }
    Exit();
}

TEST_F(FileMenuCommands, SourceCodeImportPutsATransferTextUnderTheShownElement)
{
    Start(CollectionPath("Origin.kno"));
    const int branch = Add(1, "Solar system", etTopic);
    Add(branch, "Mars", etItem);
    const QString text = Files.filePath("solar.txt");
    ChooseFile(text);
    Messages.Answer("OK"); // the export options as they are
    MainContentsWindow()->NewTree();
    MainContentsWindow()->MakeVisible(branch, true);
    MainContentsWindow()->findChild<QAction *>(QStringLiteral("MIExportSourceCode"))->trigger();
    ASSERT_TRUE(QFile::exists(text)) << Messages.Texts.join('|').toStdString();
    Exit();

    Start(CollectionPath("Destination.kno"));
    const int shown = Add(1, "Imports", etTopic);
    Main()->ElWindLogic()->NewElement(shown);
    ChooseFile(text);
    Item("MIImportText")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Db()->Opened());
    const QList<int> imported = Children(shown);
    ASSERT_EQ(imported.size(), 1) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Db()->GetTitle(imported[0]), "Solar system");
    const QList<int> below = Children(imported[0]);
    ASSERT_EQ(below.size(), 1);
    EXPECT_EQ(Db()->GetTitle(below[0]), "Mars");
    Exit();
}

TEST_F(FileMenuCommands, TheRepetitionHistoryGoesOutAndIsAddedBackAfterItWasErased)
{
    Start(CollectionPath("History.kno"));
    const QList<int> planets = AddPlanets();
    ASSERT_TRUE(Db()->MemorizeElement(planets[1], 4, false));
    ASSERT_TRUE(Db()->MemorizeElement(planets[2], 9, false));
    const int64_t kept = StoredRepetitions();
    ASSERT_GE(kept, 2);
    const QString file = Files.filePath("history.txt");
    ChooseFile(file);
    Item("MIExportRepHistory")->trigger();
    EXPECT_TRUE(Messages.Showed("Records exported: ")) << Messages.Texts.join('|').toStdString();
    const QStringList lines = Lines(file);
    EXPECT_FALSE(lines.filter("ElNo=" + QString::number(planets[1]) + " ").isEmpty());

    const TLearning venus = Learning(planets[1]), earth = Learning(planets[2]);
    Db()->DeleteRepetitionHistory();
    ASSERT_EQ(StoredRepetitions(), 0);
    Choose(4); // add the backup's new records to the collection's history
    ChooseFile(file);
    Item("MIImportRepHistory")->trigger();
    EXPECT_EQ(StoredRepetitions(), kept) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Learning(planets[1]), venus);
    EXPECT_EQ(Learning(planets[2]), earth);

    // Cancelled at the mode, nothing is asked further.
    const int shown = Messages.Shown();
    Messages.Answer("Cancel");
    Item("MIImportRepHistory")->trigger();
    EXPECT_EQ(Messages.Shown(), shown + 1);
    Exit();
}

TEST_F(FileMenuCommands, TheLexiconIsWrittenAsQuestionAndAnswerLines)
{
    Start(CollectionPath("Words.kno"));
    for (const char *word : {"cat", "dog"})
        Db()->LexiconRegistry->AddMember(QString::fromLatin1(word));
    const QString file = Files.filePath("lexicon.txt");
    ChooseFile(file);
    Item("Lexicon1")->trigger();
    const QStringList lines = Lines(file);
    const QStringList expected{"Q: ", "A: cat", "", "Q: ", "A: dog", ""};
    ASSERT_GE(lines.size(), expected.size()) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 1 - expected.size(), expected.size()), expected);
    EXPECT_TRUE(Launcher.Opened.contains(QUrl::fromLocalFile(file)));
    Exit();
}

// The options box of File > Export > Q&A text file shows its text as the
// learner reads it: one ampersand (a label is no menu caption).
TEST_F(FileMenuCommands, TheQAExportOptionsBoxShowsOneAmpersand)
{
    Start(CollectionPath("Captions.kno"));
    QString shown;
    bool plain = false, mnemonic = true;
    Messages.Answer(
        [&](QDialog *d) {
            auto *label = d->findChild<QLabel *>(QStringLiteral("MessageLabel"));
            ASSERT_NE(label, nullptr);
            shown = label->text();
            plain = label->textFormat() == Qt::PlainText;
            mnemonic = label->buddy() != nullptr;
        },
        "Cancel");
    Main()->TheMainMenu()->Open("MIFile");
    Item("MIExportQA")->trigger();
    EXPECT_EQ(shown, "Question&Answer export options:") << Messages.Texts.join('|').toStdString();
    EXPECT_TRUE(plain);
    EXPECT_FALSE(mnemonic);
    Exit();
}

// The File menu's list of recent collections shows a collection's folder in
// its own letter case, and the entry opens the collection at its own path.
TEST_F(FileMenuCommands, TheRecentListShowsTheFolderInItsOwnCase)
{
    QTemporaryDir course(QDir::tempPath() + QStringLiteral("/Sprachkurs-XXXXXX"));
    ASSERT_TRUE(course.isValid());
    const QString folder = course.path();
    // The folder is short enough to be shown whole.
    ASSERT_LE(folder.size(), 33) << folder.toStdString();
    Start(folder + QStringLiteral("/Deutsch.kno"));
    ASSERT_TRUE(Db()->Opened());
    ASSERT_TRUE(Main()->CreateNewCollection(CollectionPath("Other.kno")));
    Main()->SetLevel(levBasic); // the list is hidden from beginners
    Main()->TheMainMenu()->Open("MIFile");
    QAction *recent = Item("MI1");
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->text(), QStringLiteral(" &1 Deutsch  [") + folder + QStringLiteral("]"));
    recent->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Db()->Opened()) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Db()->DatabasePath(), folder + QStringLiteral("/Deutsch"));
    Exit();
}

TEST_F(FileMenuCommands, ViewReportOpensTheChosenReportWithTheDesktop)
{
    Start(CollectionPath("Reports.kno"));
    const QString report = QDir(Db()->GetReportPath()).filePath("summary.txt");
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Elements: 1\r\n");
    }
    ChooseFile(report);
    Item("MIReport")->trigger();
    ASSERT_FALSE(Launcher.Opened.isEmpty()) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(QFileInfo(Launcher.Opened.last().toLocalFile()).canonicalFilePath(),
              QFileInfo(report).canonicalFilePath());
    Exit();
}

// A collection in a folder whose name has letters of several scripts: the
// reports of a folder import, an XML export and a Q&A export, and the error
// log, keep every letter; View report shows a report as written, also one
// written earlier in the code page.
TEST_F(FileMenuCommands, ReportsAndTheErrorLogKeepEveryLetterOfTheCollectionsFolder)
{
    const QString folder = CollectionPath(QStringLiteral("Übungen Ελληνικά 日本"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Start(folder + QStringLiteral("/Wörter Ελληνικά 日本.kno"));
    ASSERT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join('|').toStdString();
    const QString collection = Db()->DatabasePath();
    ASSERT_EQ(collection, folder + QStringLiteral("/Wörter Ελληνικά 日本"));
    AddPlanets();
    const auto isUtf8 = [](const QByteArray &bytes) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        return !utf8.hasError();
    };

    // The learner's notes beside the collection, one of them under a name
    // that is no UTF-8: the import cannot take it and says so in a box, which
    // the error log keeps.
    const QString notes = folder + QStringLiteral("/Notizen");
    ASSERT_TRUE(QDir().mkpath(notes));
    {
        QFile f(notes + QStringLiteral("/Words.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Wort\n");
    }
    const QByteArray unnamed = QFile::encodeName(notes) + "/caf\xE9.txt";
    const int handle = ::open(unnamed.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    ::close(handle);
    EXPECT_EQ(ImportFolderByCommand(notes, false, true).keys(), QStringList({"Words"}));

    Messages.Answer("OK");
    ChooseFile(Files.filePath("planets.xml"));
    Item("MIExportAsXML")->trigger();
    Messages.Answer("OK");
    ChooseFile(Files.filePath("planets.txt"));
    Item("MIExportQA")->trigger();

    const QString reports = Db()->GetReportPath();
    for (const QString &name : {QStringLiteral("Folder Import Report"), QStringLiteral("XML Export Report"),
                                SubsetOperationVerb(noExportQA) + QStringLiteral(" subset")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = Bytes(reports + u'/' + name + QStringLiteral(".txt"));
        ASSERT_FALSE(bytes.isEmpty()) << Messages.Texts.join('|').toStdString();
        EXPECT_TRUE(isUtf8(bytes));
        EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("\r\n   Collection: ") + collection + QStringLiteral("\r\n")))
            << bytes.toStdString();
    }
    const QByteArray log = Bytes(reports + QStringLiteral("/ErrorLog.txt"));
    EXPECT_TRUE(isUtf8(log));
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("Cannot import these files and folders: .. ") + notes
                                                + QStringLiteral("/caf\uFFFD.txt (the name is not valid UTF-8)")))
        << log.toStdString();

    // The knowledge tree's Save (with the descendant counts) and Toolkit >
    // Statistics > Report keep every letter of the titles and of the path.
    const int greek = Add(1, QStringLiteral("Ελληνικές λέξεις"), etTopic);
    ASSERT_TRUE(Db()->MemorizeElement(Add(greek, QStringLiteral("Καλημέρα"), etItem), 4, false));
    Add(1, QStringLiteral("日本語の単語"), etItem);
    Db()->LexiconRegistry->AddMember(QStringLiteral("λέξη"));
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    tree->InitTree();
    const struct {
        const char *Name, *File;
        std::function<void()> Run;
        QStringList Shows;
    } written[] = {
        {"the tree's Save", "Contents.txt",
         [&] {
             Messages.Answer(
                 [](QDialog *d) {
                     auto *checks = qobject_cast<TChecksDlg *>(d);
                     checks->SetChecked(0, true); // the whole tree
                     checks->SetChecked(1, true); // with the descendant counts
                 },
                 "OK");
             ChooseFile(reports + QStringLiteral("/Contents.txt"));
             auto *save = tree->findChild<QToolButton *>(QStringLiteral("SaveBtn"));
             ASSERT_NE(save, nullptr);
             save->click();
         },
         {QStringLiteral("Wörter Ελληνικά 日本 (8 el.)\r\n"), QStringLiteral("\r\n....Ελληνικές λέξεις (1) (1 el.)\r\n"),
          QStringLiteral("\r\n........Καλημέρα\r\n"), QStringLiteral("\r\n....日本語の単語\r\n")}},
        {"Toolkit > Statistics > Report", "Statistics.txt",
         [&] {
             ChooseFile(reports + QStringLiteral("/Statistics.txt"));
             Main()->TheMainMenu()->Open("MITools");
             Item("MIGenerateReport")->trigger();
         },
         {QStringLiteral("\r\nCollection       ") + collection + QStringLiteral("\r\n")}},
        {"File > Export > Repetition history", "History.txt",
         [&] {
             ChooseFile(reports + QStringLiteral("/History.txt"));
             Item("MIExportRepHistory")->trigger();
         },
         {QStringLiteral("\r\nCollection=") + collection + QStringLiteral("\r\n"),
          QStringLiteral(": Καλημέρα\r\nElNo=")}},
        {"File > Export > Lexicon", "Lexicon.txt",
         [&] {
             ChooseFile(reports + QStringLiteral("/Lexicon.txt"));
             Item("Lexicon1")->trigger();
         },
         {QStringLiteral("\r\nA: λέξη\r\n")}},
    };
    for (const auto &c : written) {
        SCOPED_TRACE(c.Name);
        c.Run();
        const QByteArray bytes = Bytes(reports + u'/' + QLatin1String(c.File));
        ASSERT_FALSE(bytes.isEmpty()) << Messages.Texts.join('|').toStdString();
        EXPECT_TRUE(isUtf8(bytes));
        for (const QString &line : c.Shows)
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(line)) << line.toStdString() << " in " << bytes.toStdString();
    }
    // The repetition history comes back from its own collection: the path
    // it names is the collection's, letter for letter.
    const int asked = Messages.Shown();
    Choose(1); // compare the histories
    ChooseFile(reports + QStringLiteral("/History.txt"));
    Item("MIImportRepHistory")->trigger();
    const QStringList answers = Messages.Texts.mid(asked);
    EXPECT_TRUE(answers.filter(QStringLiteral("Source collection mismatch")).isEmpty()) << answers.join('|').toStdString();
    EXPECT_FALSE(answers.filter(QStringLiteral("Repetition records found in the imported text file: ")).isEmpty())
        << answers.join('|').toStdString();

    // View report: the file box's preview reads the program's report and an
    // older one in the code page as they were written.
    {
        QFile older(reports + QStringLiteral("/Older.txt"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("   Collection: C:/\xDC" "bungen/W\xF6rter\r\n");
    }
    const struct {
        QString File, Shows;
    } shown[] = {
        {QStringLiteral("Folder Import Report.txt"), QStringLiteral("   Collection: ") + collection},
        {QStringLiteral("Older.txt"), QStringLiteral("   Collection: C:/Übungen/Wörter")},
    };
    for (const auto &c : shown) {
        SCOPED_TRACE(c.File.toStdString());
        QString preview;
        Messages.Answer(
            [&](QDialog *d) {
                auto *browser = qobject_cast<TFileBrowser *>(d);
                ASSERT_NE(browser, nullptr);
                browser->ChangeFolder(reports);
                ASSERT_TRUE(browser->SelectFile(c.File)) << browser->FileNames().join('|').toStdString();
                preview = browser->FBrowseEdit->toPlainText();
            },
            "OK");
        Item("MIReport")->trigger();
        EXPECT_TRUE(preview.contains(c.Shows)) << preview.toStdString();
        ASSERT_FALSE(Launcher.Opened.isEmpty());
        EXPECT_EQ(QFileInfo(Launcher.Opened.last().toLocalFile()).canonicalFilePath(),
                  QFileInfo(reports + u'/' + c.File).canonicalFilePath());
    }
    Exit();
}

// A file written for the learner on a desktop where no program opens it: the
// exports of the File menu, the knowledge tree's Save, Toolkit > Statistics >
// Report and View report did not fail, and a box says where the file is,
// never a system error.
TEST_F(FileMenuCommands, AnExportThatNoProgramOpensSaysWhereTheFileWasWritten)
{
    Start(CollectionPath("Exports.kno"));
    const QList<int> planets = AddPlanets();
    ASSERT_TRUE(Db()->MemorizeElement(planets[1], 4, false));
    Db()->LexiconRegistry->AddMember(QStringLiteral("cat"));
    Launcher.Succeed = false;
    // A command of the File menu by its item.
    const auto fileMenu = [&](const char *action) {
        return [this, action] {
            Main()->TheMainMenu()->Open("MIFile");
            Item(action)->trigger();
        };
    };
    const struct {
        const char *Name, *File;
        std::function<void(const QString &)> Answer;
        std::function<void()> Run;
    } cases[] = {
        {"MIExportAsXML", "planets.xml", [&](const QString &file) {
             Messages.Answer("OK");
             ChooseFile(file);
         }, fileMenu("MIExportAsXML")},
        {"MIExportQA", "planets.txt", [&](const QString &file) {
             Messages.Answer("OK");
             ChooseFile(file);
         }, fileMenu("MIExportQA")},
        {"MIExportText", "source.txt", [&](const QString &file) {
             ChooseFile(file);
             Messages.Answer("OK");
         }, fileMenu("MIExportText")},
        {"MIExportLearning", "learned.txt", [&](const QString &file) {
             ChooseFile(file);
             Choose(2);
         }, fileMenu("MIExportLearning")},
        {"MIExportRepHistory", "history.txt", [&](const QString &file) { ChooseFile(file); },
         fileMenu("MIExportRepHistory")},
        {"Lexicon1", "lexicon.txt", [&](const QString &file) { ChooseFile(file); }, fileMenu("Lexicon1")},
        {"the tree's Save", "tree.txt", [&](const QString &file) {
             Messages.Answer("OK");
             ChooseFile(file);
         }, [&] {
             auto *save = MainContentsWindow()->findChild<QToolButton *>(QStringLiteral("SaveBtn"));
             ASSERT_NE(save, nullptr);
             save->click();
         }},
        {"Toolkit > Statistics > Report", "statistics.txt", [&](const QString &file) { ChooseFile(file); }, [&] {
             Main()->TheMainMenu()->Open("MITools");
             Item("MIGenerateReport")->trigger();
         }},
        // The report just written, picked again.
        {"View report", "statistics.txt", [&](const QString &file) { ChooseFile(file); }, fileMenu("MIReport")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Files.filePath(QLatin1String(c.File));
        const int shown = Messages.Shown();
        const qsizetype opened = Launcher.Opened.size();
        c.Answer(file);
        c.Run();
        const QStringList texts = Messages.Texts.mid(shown);
        ASSERT_TRUE(QFileInfo(file).isFile()) << texts.join('|').toStdString();
        EXPECT_EQ(Messages.Pending(), 0);
        EXPECT_TRUE(Launcher.Opened.mid(opened).contains(QUrl::fromLocalFile(file)));
        EXPECT_TRUE(texts.contains(QStringLiteral("The file has been written to:\r\n") + file
                                   + QStringLiteral("\r\nNo program on this desktop opens it.")))
            << texts.join('|').toStdString();
        EXPECT_TRUE(texts.filter(QStringLiteral("System error")).isEmpty()) << texts.join('|').toStdString();
    }
    Exit();
}

// A learner's documentation folder, pages that link each other and the
// picture the index shows, a PNG picture named .jpg and plain notes, taken in
// by File > Import > Files and folders: the folder stays name for name and
// byte for byte, and the collection reads each file by its content.
TEST_F(FileMenuCommands, AFolderImportLeavesTheLearnersFolderAsItWasAndReadsEachFileByItsContent)
{
    Start(CollectionPath("Guide.kno"));
    const QString top = MakeLearnersDocs(Files.path());
    const QStringList before = FolderFiles(top);
    ASSERT_EQ(before.size(), 6);
    const QMap<QString, int> elements = ImportFolderByCommand(top, false);
    ASSERT_EQ(elements.keys(), QStringList({"Index", "Intro", "Notes", "Photo", "Scan", "Usage"}))
        << Messages.Texts.join('|').toStdString();
    // Name for name and byte for byte: the pages still find each other and
    // the picture.
    EXPECT_EQ(FolderFiles(top), before);

    // The pages are HTML texts whose links are the learner's.
    TRegistry *texts = Db()->TextRegistry;
    const auto [indexType, index] = Component(elements.value("Index"), 2);
    ASSERT_EQ(indexType, ctHTM);
    ASSERT_GT(index, 0);
    int at = index;
    EXPECT_EQ(texts->GetFormat(at), 2);
    const QString page = StoredFile(texts, index);
    EXPECT_TRUE(page.endsWith(".htm")) << page.toStdString();
    EXPECT_TRUE(Bytes(page).contains("href=\"intro.html\"")) << Bytes(page).toStdString();

    // The JPEG picture and the PNG picture named .jpg are images of their
    // real formats in the collection, and both show.
    auto *images = dynamic_cast<TImageRegistry *>(Db()->ImageRegistry);
    ASSERT_NE(images, nullptr);
    const struct {
        const char *element, *stored;
        uint8_t format;
    } pictures[] = {{"Photo", ".jpg", 2}, {"Scan", ".png", 5}};
    for (const auto &p : pictures) {
        auto [type, member] = Component(elements.value(p.element), 2);
        ASSERT_EQ(type, ctImage) << p.element;
        ASSERT_GT(member, 0) << p.element;
        at = member;
        EXPECT_EQ(images->GetFormat(at), p.format) << p.element;
        EXPECT_TRUE(StoredFile(images, member).endsWith(QLatin1String(p.stored))) << p.element;
        TImage shown;
        images->SetImage(&shown, member, false);
        EXPECT_EQ(shown.Picture().size(), QSize(4, 3)) << p.element;
    }
    EXPECT_EQ(FolderFiles(top), before);
    Exit();
}

// The same folder with "Delete files after importing": the pages and
// pictures, kept as copies of their size, went under their own names, with
// no renamed file left behind; the plain text, kept as a text with no file of
// its size, stays as it was.
TEST_F(FileMenuCommands, DeletingAfterAFolderImportStaysTheLearnersChoice)
{
    Start(CollectionPath("Guide.kno"));
    const QString top = MakeLearnersDocs(Files.path());
    const QStringList before = FolderFiles(top);
    const QMap<QString, int> elements = ImportFolderByCommand(top, true);
    EXPECT_EQ(elements.size(), 6) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(FolderFiles(top), before.filter(QRegularExpression("^notes\\.txt ")));
    Exit();
}

} // namespace
