// The File menu's imports and exports in the running program: the
// learning-process backup written and read back into a new collection, a
// transfer text imported under the shown element, the repetition history
// written and added back, and the lexicon written as questions and answers.
#include "StartupFixture.h"

#include "contents/Contents.h"
#include "core/files/FileBrowser.h"
#include "core/numeric/Queue.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "exchange/ExchangeServices.h"
#include "mainwindow/menu/MainMenu.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "registries/Registry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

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

class FileMenuCommands : public StartupFixture {
protected:
    // The program's own imports and exports serve the File menu.
    FileMenuCommands() { FOldExchange = Services().SetExchange(&Exchange); }
    ~FileMenuCommands() override { Services().SetExchange(FOldExchange); }
    QAction *Item(const char *name) const { return Main()->TheMainMenu()->Item(QLatin1String(name)); }
    // The next file browser is answered with the file.
    void ChooseFile(const QString &file)
    {
        Messages.Answer([file](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(file); }, "OK");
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

} // namespace
