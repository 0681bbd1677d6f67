// The repair command: its options dialog, the driver's fixed order of steps
// with its progress and report, a collection damaged in several ways repaired
// to a consistent one, cancelled passes, and the reopening of the collection.
#include "database/repair/CollectionRepair.h"
#include "database/RepairFixture.h"

#include "database/DamageKit.h"
#include "database/TreeInvariants.h"

#include "core/numeric/Queue.h"
#include "memory/history/RepetitionHistory.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {

// The main window as the repair sees it: it closes and opens the test's
// collection object, and may act when the repair drops missing collections
// from the pick-list (the first thing it does with the collection open).
class TRepairMainWindow : public TCollectionMainWindow {
public:
    // Not owned: the fixture points it at its own collection object.
    TDatabase *Collection = nullptr;
    int Closes = 0;
    // Makes the close request count without being carried out, which keeps the collection locked
    // for the repair.
    bool KeepOpen = false;
    QStringList Opens;
    std::function<void()> OnPickListCleaning;
    void CloseOldDatabase() override
    {
        ++Closes;
        if (!KeepOpen)
            Collection->CloseDatabase();
    }
    bool OpenNewDatabase(const QString &path) override
    {
        Opens << path;
        // A copy, because OpenDatabase is handed a variable it may change while the path recorded
        // in Opens stays as it was given.
        QString p = path;
        return Collection->OpenDatabase(p, true);
    }
    void DeleteLastSystemUsed() override
    {
        // The ordinary cleaning comes first, then the hook, which gives a test a moment inside the
        // running pass.
        TCollectionMainWindow::DeleteLastSystemUsed();
        if (OnPickListCleaning)
            OnPickListCleaning();
    }
};

// A copy of the nine global repair options. Tests fill it by position, so the order of the members
// matters to every braces list below.
struct TOptions {
    bool Basic, Registries, Lexicon, Translation, Tasklists, RepHist, Filespace, Garbage, Backup;
};

TOptions currentOptions()
{
    // The values must follow the member order of TOptions; as they are all bool, a swap would
    // compile unnoticed.
    return {BasicRecovery, RecoverRegistries, RebuildLexicon, RebuildTranslation, VerifyTasklists,
            VerifyRepHist, CheckFilespace, Garbage, Backup};
}

void setOptions(const TOptions &o)
{
    BasicRecovery = o.Basic;
    RecoverRegistries = o.Registries;
    RebuildLexicon = o.Lexicon;
    RebuildTranslation = o.Translation;
    VerifyTasklists = o.Tasklists;
    VerifyRepHist = o.RepHist;
    CheckFilespace = o.Filespace;
    Garbage = o.Garbage;
    Backup = o.Backup;
}

QCheckBox *box(QDialog *d, const char *name)
{
    // Gives null for an unknown name, and the callers use the result without a check, so a renamed
    // box crashes the test.
    return d->findChild<QCheckBox *>(QLatin1String(name));
}

// Adds to the repair fixture a main window that reopens the test's own collection, and keeps the
// global options from leaking between tests.
class CollectionRepair : public RepairFixture {
protected:
    // The options are saved before a test can change them, and the destructor writes them back.
    CollectionRepair() : FSaved(currentOptions())
    {
        RepairMain.Collection = Db.get();
        FOldMain = Services().SetMainWindow(&RepairMain);
    }
    ~CollectionRepair() override
    {
        // The old window goes back first, since RepairMain is destroyed together with this object.
        Services().SetMainWindow(FOldMain);
        setOptions(FSaved);
        // The dialog test sets this flag, and a leftover would disable Cancel in later dialogs.
        UpgradePending = false;
    }
    QString Reports() const { return CollectionFolder() + "/reports"; }
    // The repair's report (the one report of that name the fixed clock gives).
    QString RepairReport() const
    {
        return QString::fromLatin1(FileBytes(Reports() + "/" + TRDatabase::RepairReportName() + ".txt"));
    }
    // Writes the records in the order given. RepHistPtr counts them from 1, so an element whose
    // last record is third in the list points to 3.
    void WriteHistory(const QList<TRepHistRecord> &records)
    {
        QByteArray bytes;
        for (const TRepHistRecord &r : records)
            bytes += r.Write();
        QFile f(CollectionFolder() + "/info/RepetitionHistory.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The search is used only for the place where the name belongs. Its result is ignored, which
    // is how a test gets two members of the same name.
    int add(TRegistry &registry, const QString &name, int user = 0)
    {
        int index = 0;
        registry.FindIndexExt(name, index);
        return registry.AddNewMember(index, name, user);
    }
    // A collection damaged in several ways: registry members with the same
    // name and wrong users, a history with records no element reaches, a
    // conflicted synchronization copy, and header counters that disagree
    // with the element records.
    void DamageCollection()
    {
        TRegistry &text = *Db->TextRegistry;
        // A new collection has one text, so these become members 2 and 3. Their users are crossed:
        // element 2 takes member 2 as its title, but that member lists element 3.
        add(text, "Alpha", 3);
        add(text, "Alpha", 2);
        QList<TItemInfo> records;
        TItemInfo root = Element(etTopic);
        root.TitlePtr = 1;
        TItemInfo item = Element(etItem, esMemorized);
        item.TitlePtr = 2;
        // Points to element 2's last record. Its records are the first and the third; the one
        // between belongs to element 77, which does not exist.
        item.RepHistPtr = 3;
        item.Interval = 4;
        item.LastRepetition = 2;
        TItemInfo topic = Element(etTopic);
        topic.TitlePtr = 3;
        WriteRecords({root, item, topic});
        WriteHistory({HistoryRecord(2, EncodeDate(2021, 2, 1) + 0.5, 0), HistoryRecord(77, EncodeDate(2021, 2, 2), 0),
                      HistoryRecord(2, EncodeDate(2021, 2, 25) + 0.5, 1)});
        // Only three element records are written, so this total is wrong. It has to be saved to
        // the header file, because the repair opens the collection anew.
        Db->DataRecord.Total = 9;
        Db->WriteDatabaseInfoFile(false);
        QFile copy(CollectionFolder() + "/info/ElementInfo (conflicted copy).dat");
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("stale");
    }
    // The element, contents, history, component and text registry files joined into one value, to
    // compare a collection before and after a repair.
    QByteArray CollectionBytes() const
    {
        QByteArray all;
        for (const char *file : {"/info/ElementInfo.dat", "/info/contents.dat", "/info/RepetitionHistory.dat",
                                 "/info/compon.dat", "/registry/text.mem", "/registry/text.lst", "/registry/text.rtx",
                                 "/registry/text.ptr"})
            all += FileBytes(CollectionFolder() + file);
        return all;
    }

    TRepairMainWindow RepairMain;

private:
    TOptions FSaved;
    TMainWindowServices *FOldMain = nullptr;
};

} // namespace

// ---- The options dialog ----

TEST_F(CollectionRepair, TheDialogIsPresetByKind)
{
    ASSERT_TRUE(CreateCollection());
    struct Case {
        // Decides which boxes start checked: 1 adds registries and repetition history, 2 adds the
        // lexicon, 0 has just the basic recovery.
        int kind;
        bool upgrade;
        bool lexicon, registries, repHist, cancel;
    } cases[] = {
        {0, false, false, false, false, true},
        {1, false, false, true, true, true},
        {2, false, true, false, false, true},
        // While an upgrade waits, the lexicon box starts clear and the dialog
        // cannot be cancelled.
        {2, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        UpgradePending = c.upgrade;
        // Mostly the opposite of what the dialog must show, so a box that simply took over the
        // previous option would be noticed: basic recovery is off here but shown checked,
        // tasklists and filespace the other way round.
        setOptions({false, false, false, false, true, false, true, true, true});
        ScriptedAnswerer answers;
        answers.Then(
            [&c](QDialog *d) {
                EXPECT_EQ(d->windowTitle(), "Repair Options");
                EXPECT_TRUE(box(d, "BasicRecoveryButton")->isChecked());
                EXPECT_EQ(box(d, "RebuildLexiconButton")->isChecked(), c.lexicon);
                EXPECT_EQ(box(d, "RecoverRegistriesButton")->isChecked(), c.registries);
                EXPECT_EQ(box(d, "VerifyRepHistButton")->isChecked(), c.repHist);
                EXPECT_FALSE(box(d, "CheckFilespaceButton")->isChecked());
                EXPECT_FALSE(box(d, "VerifyTasklistsButton")->isChecked());
                EXPECT_FALSE(box(d, "Backup")->isChecked());
                EXPECT_FALSE(box(d, "Garbage")->isChecked());
                EXPECT_FALSE(box(d, "RebuildTranslationButton")->isEnabled()); // no translation registry
                EXPECT_EQ(d->findChild<QPushButton *>("CancelBtn")->isEnabled(), c.cancel);
                EXPECT_EQ(d->findChild<QLabel *>("LastRecoveryL")->text(), "None");
            },
            "OKBtn");
        // 1 is the answer for OK; a cancelled dialog gives 2.
        EXPECT_EQ(ShowRepairOptions(uint8_t(c.kind)), 1) << c.kind;
        // OK stores the boxes as shown.
        EXPECT_EQ(RebuildLexicon, c.lexicon);
        EXPECT_EQ(RecoverRegistries, c.registries);
        // Garbage and Backup were set before the dialog, so finding them clear shows that OK
        // overwrites options as well as setting them.
        EXPECT_FALSE(Garbage);
        EXPECT_FALSE(Backup);
    }
}

TEST_F(CollectionRepair, DetailedChecksAllButTheLexiconAndCancelStoresNothing)
{
    ASSERT_TRUE(CreateCollection());
    // A known date makes the label text predictable; without an earlier recovery it reads None.
    LastRecoveryDate = EncodeDate(2021, 2, 3) + EncodeTime(4, 5, 6, 0);
    ScriptedAnswerer answers;
    answers.Then(
        [](QDialog *d) {
            EXPECT_EQ(d->findChild<QLabel *>("LastRecoveryL")->text(), "Feb 03, 2021, 04:05:06");
            // The button leaves out the lexicon and the backup, which have to be checked by hand.
            d->findChild<QPushButton *>("CheckAll")->click();
            EXPECT_FALSE(box(d, "RebuildLexiconButton")->isChecked());
            EXPECT_FALSE(box(d, "Backup")->isChecked());
        },
        "OKBtn");
    EXPECT_EQ(ShowRepairOptions(0), 1);
    EXPECT_TRUE(BasicRecovery && RecoverRegistries && VerifyTasklists && CheckFilespace && VerifyRepHist && Garbage);
    EXPECT_FALSE(RebuildLexicon);
    EXPECT_FALSE(Backup);

    answers.Then(
        [](QDialog *d) {
            box(d, "RebuildLexiconButton")->setChecked(true);
            // The tasklist check depends on the basic recovery, so its box is disabled as soon as
            // this one is cleared.
            box(d, "BasicRecoveryButton")->click(); // unchecks
            EXPECT_FALSE(box(d, "VerifyTasklistsButton")->isEnabled());
        },
        "CancelBtn");
    EXPECT_EQ(ShowRepairOptions(0), 2);
    // The box was checked before Cancel, yet the option keeps its old value.
    EXPECT_FALSE(RebuildLexicon);

    // The popup menu's item and the invisible shortcut item do the same.
    for (const char *action : {"MIDetailed", "InvDetailed1"}) {
        answers.Then([action](QDialog *d) { d->findChild<QAction *>(QLatin1String(action))->trigger(); }, "OKBtn");
        // With every option cleared first, those found set afterwards can only come from the
        // action.
        setOptions({false, false, false, false, false, false, false, false, false});
        EXPECT_EQ(ShowRepairOptions(0), 1);
        EXPECT_TRUE(BasicRecovery && RecoverRegistries && VerifyTasklists && CheckFilespace && VerifyRepHist && Garbage)
            << action;
        EXPECT_FALSE(RebuildLexicon);
    }
}

TEST_F(CollectionRepair, TheTranslationBoxFollowsTheRegistryRebuild)
{
    ASSERT_TRUE(CreateCollection());
    // Without a translation registry the box stays disabled, as the first dialog test shows.
    Db->TranslationRegistry = new TRegistry(rtTranslation, "spanish", Db.get());
    ScriptedAnswerer answers;
    answers.Then(
        [](QDialog *d) {
            QCheckBox *translation = box(d, "RebuildTranslationButton");
            EXPECT_TRUE(translation->isEnabled());
            EXPECT_TRUE(translation->isChecked()); // the upgrade's repair rebuilds it
            // The first click clears the registry box, which also clears and disables the
            // translation box. The second makes it available again.
            box(d, "RecoverRegistriesButton")->click();
            EXPECT_FALSE(translation->isEnabled());
            EXPECT_FALSE(translation->isChecked());
            box(d, "RecoverRegistriesButton")->click();
            EXPECT_TRUE(translation->isEnabled());
        },
        "CancelBtn");
    // Kind 1 is used because it starts with the registry box checked.
    ShowRepairOptions(1);
}

// ---- The progress model ----

TEST_F(CollectionRepair, TheWorkIsEstimatedByOption)
{
    ASSERT_TRUE(CreateCollection());
    // Together with the text a new collection already has, these make the three texts counted in
    // the estimate below.
    add(*Db->TextRegistry, "one");
    add(*Db->TextRegistry, "two");
    add(*Db->ReferenceRegistry, "a");
    add(*Db->ReferenceRegistry, "b");
    QList<TItemInfo> records;
    for (int i = 0; i < 10; ++i)
        records << Element(etTopic);
    WriteRecords(records);
    TRDatabase &r = OpenRepair(false);
    // The amounts below are worked out for ten elements, so another size would make them
    // meaningless.
    ASSERT_EQ(r.DBSize, 10);
    // A new collection reserves its first slot in the free list.
    ASSERT_EQ(r.Filespace->AllocatedSlots, 1);
    struct Case {
        TOptions options;
        // The registry case adds up to 4140 + 9000 + 500 + 30 + 4 + 46 = 13720. The last case is
        // the plain sum of the single ones, 37645, so options add their work independently.
        int64_t total;
    } cases[] = {
        // 52 + 132 + 1 for ten elements.
        {{true, false, false, false, false, false, false, false, false}, 185},
        // S = 3 texts + 2 references + the first concept and tasklist + the
        // 16 built-in templates, one concept and no links, R = 2.
        {{false, true, false, false, false, false, false, false, false}, 23 * 180 + 9000 + 500 + 30 + 4 + 46},
        {{false, false, false, false, false, false, true, false, false}, 3 * 10 + 1 * 10},
        {{false, false, true, false, false, false, false, false, false}, 21000},
        {{false, false, false, false, false, true, false, false, false}, 2700},
        {{true, true, true, false, false, true, true, false, false}, 185 + 13720 + 40 + 21000 + 2700},
    };
    for (const Case &c : cases) {
        // The estimate reads the global options at the time of the call, which is why one repair
        // object serves all the cases.
        setOptions(c.options);
        EXPECT_EQ(r.EstimateRepairWork(), c.total);
    }
}

// ---- The whole pass ----

TEST_F(CollectionRepair, AllChecksRunInTheirFixedOrderAndTheCollectionReopens)
{
    ASSERT_TRUE(CreateCollection());
    DamageCollection();
    // Taken beforehand, to compare with the path the repair hands back for the reopening.
    const QString path = Db->KNOFileName();
    setOptions({true, true, true, false, true, true, true, true, false});
    // The opening for the repair warns of the conflicted copy and asks.
    Messages.Answer("Ok").Answer("Yes");
    RecoverCollection();

    // The ordinary collection is closed once, and opened once from the same path when the repair
    // is done.
    EXPECT_EQ(RepairMain.Closes, 1);
    EXPECT_EQ(RepairMain.Opens, QStringList({path}));
    ASSERT_TRUE(Db->Opened());
    // During the repair another object works on the collection; afterwards the global one must be
    // the test's object again.
    EXPECT_EQ(Database(), Db.get());
    EXPECT_FALSE(Recovering);
    // One second of tolerance, written as a fraction of a day.
    EXPECT_NEAR(LastRecoveryDate, Clock, 1.0 / 86400);
    const QString report = RepairReport();
    const QStringList order = {"Activity: Checking the integrity of the collection",
                               "Moving conflicted synchronization file",
                               "Recovering registries",
                               "Rebuilding Text registry",
                               "Registering components",
                               "Verifying Text registry",
                               "Building new lexicon",
                               "Verifying repetition history",
                               "Deleting temporary folders",
                               "Removing empty collection directories"};
    qsizetype at = 0;
    for (const QString &step : order) {
        // The search starts at the previous step's place, so a step that was reported too early is
        // not found. A missing step leaves the place unchanged and the later ones are still
        // checked.
        const qsizetype found = report.indexOf(step, at);
        EXPECT_GE(found, at) << qPrintable(step) << "\n" << qPrintable(report);
        if (found >= 0)
            at = found;
    }
    EXPECT_TRUE(report.contains("Duplicate member name: \"Alpha\""));
    // The conflicted copy went to the recover folder; the history folder is
    // there again.
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/ElementInfo (conflicted copy).dat"));
    EXPECT_TRUE(QFile::exists(CollectionFolder() + "/recover/ElementInfo (conflicted copy).dat"));
    EXPECT_TRUE(QDir(CollectionFolder() + "/history").exists());
    // The history holds only the element's two records.
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat").size(), 2 * TRepHistRecord::Size);
    CheckInvariants();
}

TEST_F(CollectionRepair, OnlyTheLexiconOptionRunsTheSmallStepsAndTheLexicon)
{
    ASSERT_TRUE(CreateCollection());
    DamageCollection();
    // Kept to show that the damaged registry is left alone when its option is off.
    const QByteArray registryBefore = FileBytes(CollectionFolder() + "/registry/text.lst");
    setOptions({false, false, true, false, false, false, false, false, false});
    Messages.Answer("Ok").Answer("Yes");
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    const QString report = RepairReport();
    EXPECT_TRUE(report.contains("Moving conflicted synchronization file"));
    EXPECT_TRUE(report.contains("Building new lexicon"));
    EXPECT_FALSE(report.contains("Recovering registries"));
    EXPECT_FALSE(report.contains("Verifying repetition history"));
    EXPECT_FALSE(report.contains("Deleting temporary folders"));
    EXPECT_EQ(FileBytes(CollectionFolder() + "/registry/text.lst"), registryBefore);
    // All three records remain, including the one no element reaches, because the history was not
    // verified.
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat").size(), 3 * TRepHistRecord::Size);
}

TEST_F(CollectionRepair, AReportThatCannotBeOpenedLeavesTheCollectionAsItWas)
{
    ASSERT_TRUE(CreateCollection());
    DamageCollection();
    // A date of its own, so that a recovery wrongly counted as done would change it.
    const TDateTime lastRecovery = LastRecoveryDate = EncodeDate(2020, 5, 5);
    // Closed before the bytes are taken, so that the files hold what the collection had in memory.
    Db->CloseDatabase();
    const QByteArray before = CollectionBytes();
    // Every opening warns of the conflicted copy and asks.
    Messages.Answer("Ok").Answer("Yes");
    ASSERT_TRUE(Open(CollectionFile()));
    // A report of the same name exists; the question whether to delete it
    // first is cancelled.
    QDir().mkpath(Reports());
    // The clock is fixed in these tests, so the name asked for here is the one the repair will
    // choose.
    QFile old(Reports() + "/" + TRDatabase::RepairReportName() + ".txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier report\r\n");
    old.close();
    // The answers are used in order: two for the opening for repair, Cancel for the existing
    // report, and two for the ordinary opening afterwards.
    Messages.Answer("Ok").Answer("Yes").Answer("Cancel").Answer("Ok").Answer("Yes");
    setOptions({true, true, true, false, true, true, true, true, false});
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    EXPECT_DOUBLE_EQ(LastRecoveryDate, lastRecovery);
    // Closed again so that both sides of the comparison are taken in the same state.
    Db->CloseDatabase();
    EXPECT_EQ(CollectionBytes(), before);
    // Even the first small step, moving this copy away, must not have run.
    EXPECT_TRUE(QFile::exists(CollectionFolder() + "/info/ElementInfo (conflicted copy).dat"));
}

TEST_F(CollectionRepair, ACancelledPassKeepsTheOldHistoryAndRecoveryDate)
{
    ASSERT_TRUE(CreateCollection());
    QList<TItemInfo> records = {Element(etTopic)};
    QList<TRepHistRecord> history;
    for (int element = 2; element <= 320; ++element) {
        TItemInfo item = Element(etTopic);
        // A record of the unknown element 1000 comes before each real one, so a finished pass
        // would have to shorten the file and renumber the pointers.
        history << HistoryRecord(1000, EncodeDate(2021, 1, 1), 0) << HistoryRecord(element, EncodeDate(2021, 1, 2), 0);
        // Taken after both records are added, so it is the number of the element's own record: 2
        // for element 2, 4 for element 3.
        item.RepHistPtr = int(history.size());
        records << item;
    }
    WriteRecords(records);
    WriteHistory(history);
    const QByteArray historyBefore = FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat");
    const TDateTime lastRecovery = LastRecoveryDate = EncodeDate(2020, 5, 5);
    // Cancel is pressed as soon as the pass has begun.
    RepairMain.OnPickListCleaning = [] {
        // The hook may run when no progress box exists, hence the check.
        if (ProgressBox)
            ProgressBox->Quit = true;
    };
    setOptions({false, false, false, false, false, true, false, false, false});
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    // A cancelled pass does not count as a recovery.
    EXPECT_DOUBLE_EQ(LastRecoveryDate, lastRecovery);
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat"), historyBefore);
    TItemInfo r;
    Db->GetItemInfo(320, r);
    // Element 320 is the 319th with a history and each has two records, so its pointer is still
    // 638. Without the unreachable records it would be 319.
    EXPECT_EQ(r.RepHistPtr, 2 * 319);
    EXPECT_TRUE(RepairReport().contains("PROCESS INTERRUPTED AT")) << qPrintable(RepairReport());
    CheckInvariants();
}

TEST_F(CollectionRepair, ThePasswordIsNotAskedForTheRepairedCollectionOnly)
{
    ASSERT_TRUE(CreateCollection());
    Db->SetCollectionPassword("secret");
    // The repair reads the collection from disk, so the password has to be in the header file
    // before it starts.
    Db->WriteDatabaseInfoFile(false);
    setOptions({false, false, false, false, false, false, false, false, false});
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    // Neither window may have been asked: the fixture's ordinary one or the one installed for the
    // repair.
    EXPECT_TRUE(Main.PasswordPrompts.isEmpty());
    EXPECT_TRUE(RepairMain.PasswordPrompts.isEmpty());
    // An ordinary opening asks again.
    Db->CloseDatabase();
    // The window's answer to the prompt, needed for the opening to succeed.
    RepairMain.TypedPassword = "secret";
    EXPECT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(RepairMain.PasswordPrompts.size(), 1);
}

TEST_F(CollectionRepair, EmptyFoldersGoOnlyInsideTheSecondaryElementsTree)
{
    ASSERT_TRUE(CreateCollection());
    WriteRecords({Element(etTopic)});
    QTemporaryDir storage;
    // A folder below the temporary one, so that there is room for a neighbour of the elements tree
    // inside the same storage.
    const QString secondary = storage.path() + "/store";
    for (const char *folder : {"/elements/1/2", "/elements/3", "/beside"})
        QDir().mkpath(secondary + folder);
    QDir().mkpath(CollectionFolder() + "/empty/inner");
    TRDatabase &r = OpenRepair();
    // Set directly on the opened file space, which is enough for the cleaning to take this folder
    // as secondary storage.
    r.Filespace->SecondarySpace = secondary;
    // The cleaning is called directly, so it runs although its option is off.
    setOptions({false, false, false, false, false, false, false, false, false});
    r.DeleteGarbage();
    // Folder 1 held just the empty folder 2. Its absence shows that a parent goes too once its
    // children are removed.
    EXPECT_FALSE(QDir(secondary + "/elements/1").exists());
    EXPECT_FALSE(QDir(secondary + "/elements/3").exists());
    // The file space's own root and everything outside it stay.
    EXPECT_TRUE(QDir(secondary + "/elements").exists());
    EXPECT_TRUE(QDir(secondary + "/beside").exists());
    EXPECT_FALSE(QDir(CollectionFolder() + "/empty").exists());
    // This folder is empty as well but belongs to the collection, so it must be there after the
    // cleaning.
    EXPECT_TRUE(QDir(CollectionFolder() + "/history").exists());
    EXPECT_TRUE(QDir(CollectionFolder()).exists());
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Removing empty secondary storage directories")) << qPrintable(report);
}

TEST_F(CollectionRepair, ACollectionDamagedInManyWaysIsRepairedToAConsistentOne)
{
    ASSERT_TRUE(CreateCollection());
    SetClock(2021, 3, 31, 10);
    Db->SessionToday = 0;
    const TSoundCollection sound = BuildSoundCollection(*Db);
    // Tree, schedule, queues and counters.
    BreakIntoOrphan(*Db, sound.Scheduled);
    BreakOutOfPriority(*Db, sound.Due);
    BreakRepetitionDate(*Db, sound.Due, 0);
    BreakItemCount(*Db, 2);
    // Registries: a title member lists the wrong element, another has a
    // twin of the same name.
    TRegistry &text = *Db->TextRegistry;
    // The member lists the dismissed element, while the topic is the one that gets it as its title
    // below.
    const int title = add(text, "Sound title", sound.Dismissed);
    add(text, "Sound title");
    TItemInfo topic = ReadRecord(*Db, sound.Topic);
    topic.TitlePtr = title;
    WriteRecord(*Db, sound.Topic, topic);
    // History: the due item's chain behind a record nobody reaches.
    // Its one record is its last repetition, as its element record tells it.
    TItemInfo due = ReadRecord(*Db, sound.Due);
    TRepHistRecord last = HistoryRecord(sound.Due, Db->DayNoToDate(due.LastRepetition), 0);
    // The record has to agree with the element's own counts, so that the unreachable record before
    // it is the only fault in the history.
    last.Repetitions = due.Repetitions;
    last.Lapses = due.Lapses;
    WriteHistory({HistoryRecord(77, EncodeDate(2021, 3, 2), 0), last});
    // The due item's record is the second in the file. Once the first is dropped it becomes number
    // 1, as checked below.
    due.RepHistPtr = 2;
    WriteRecord(*Db, sound.Due, due);

    setOptions({true, true, false, false, true, true, true, false, false});
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    const QString report = RepairReport();
    EXPECT_TRUE(report.contains("Duplicate member name: \"Sound title\"")) << qPrintable(report);
    EXPECT_TRUE(report.contains("Missing reference to Topic #" + QString::number(sound.Topic)));
    // The wrong user is gone and the topic stands in its place.
    EXPECT_EQ(MemberUsers(*Db->TextRegistry, title), QList<int32_t>({sound.Topic}));
    EXPECT_EQ(ReadRecord(*Db, sound.Due).RepHistPtr, 1);
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat").size(), TRepHistRecord::Size);
    CheckInvariants();
    ExpectPriorityQueueOfLiveElements(*Db);

    // A second repair finds nothing more to set right; it only names again
    // the elements that have no components.
    SetClock(Clock + 1.0 / 86400);
    const QByteArray records = FileBytes(CollectionFolder() + "/info/ElementInfo.dat");
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    const QString second = RepairReport();
    // Equal counts mean that each error left is accounted for by an element without components.
    EXPECT_EQ(second.count("ERROR #"), second.count("Empty element:")) << qPrintable(second);
    EXPECT_FALSE(second.contains("Duplicate member name"));
    EXPECT_FALSE(second.contains("Missing reference"));
    // Byte for byte the same, so the second repair rewrote no element record differently.
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/ElementInfo.dat"), records);
}

TEST_F(CollectionRepair, TheWorkDoneStaysWithinTheEstimate)
{
    ASSERT_TRUE(CreateCollection());
    // Enough elements and texts for every step to show its progress.
    QList<TItemInfo> records = {Element(etTopic)};
    TRegistry &text = *Db->TextRegistry;
    bool opened = false;
    // The registry files are held open over the 319 additions, and the same flag is handed to the
    // close so that the two calls match.
    text.OpenRegistryFiles(opened);
    for (int element = 2; element <= 320; ++element) {
        TItemInfo topic = Element(etTopic);
        // The member lists the element that uses it, so this collection is large but sound.
        topic.TitlePtr = add(text, QStringLiteral("topic %1").arg(element), element);
        records << topic;
    }
    text.CloseRegistryFiles(opened);
    records[0].TitlePtr = 1;
    WriteRecords(records);
    // Every progress refresh is shown.
    SetClock(Clock);
    setOptions({true, true, true, false, true, true, true, true, false});
    RecoverCollection();
    ASSERT_TRUE(Db->Opened());
    const QString report = RepairReport();
    EXPECT_TRUE(report.contains("Process completed at")) << qPrintable(report);
    // The progress writes this line when more work is reported than was estimated, so its absence
    // shows that the estimate covers the steps.
    EXPECT_FALSE(report.contains("Executing operations beyond the activity range")) << qPrintable(report);
    CheckInvariants();
}

TEST_F(CollectionRepair, ACollectionThatCannotBeOpenedForRepairStopsTheProgram)
{
    ASSERT_TRUE(CreateCollection());
    // The collection stays locked by the ordinary object.
    RepairMain.KeepOpen = true;
    setOptions({true, false, false, false, false, false, false, false, false});
    RecoverCollection();
    // The program is stopped once, after the message, and no reopening is tried.
    EXPECT_EQ(RepairMain.Halts, 1);
    EXPECT_TRUE(Messages.Showed("Fatal error! Cannot open database " + CollectionFile()));
    EXPECT_TRUE(RepairMain.Opens.isEmpty());
    // The state is put back even on this path: the recovery flag is clear and the global
    // collection is the test's own again.
    EXPECT_FALSE(Recovering);
    EXPECT_EQ(Database(), Db.get());
}
