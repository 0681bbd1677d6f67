/*
 * Damages small collections in known ways, runs the repair on them and checks the report, the
 * error count and the repaired data. A fixture builds a sound collection; a test changes it
 * through the open database object, then calls a helper that closes it, repairs it in a separate
 * repair object and opens it again. A table of damage cases feeds one parameterized test, while
 * damage that needs more setup has a test of its own. A few tests call the repair object directly,
 * without that helper. Global flags choose what the repair does, so they are set before a repair
 * and cleared after the test.
 */
#include "database/repair/RepairDatabase.h"

#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/Shell.h"
#include "database/CollectionFixture.h"
#include "database/DamageKit.h"
#include "database/TreeInvariants.h"
#include "platform/AnsiCodec.h"
#include "platform/ByteOrder.h"
#include "registries/ConceptRegistry.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What one repair left: its report text and its count of findings.
struct TRepairRun {
    QString Report;
    // Taken from the repair object, not counted in the text: past 2999 findings the report stops
    // listing them while this number goes on.
    int64_t Errors = 0;
    bool Has(const QString &finding) const { return Report.contains(finding); }
};

// A report that cannot be opened gives an empty string, so a test that looks for a finding in it
// fails and prints an empty report.
QString readReport(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? AnsiToString(f.readAll()) : QString();
}

// The files of the collection a repair must leave alone when nothing is wrong.
const QStringList SoundFiles = {
    QStringLiteral("info/ElementInfo.dat"), QStringLiteral("info/contents.dat"),
    QStringLiteral("info/workload.dat"),    QStringLiteral("info/repetitions.dat"),
    QStringLiteral("info/intact.dat"),      QStringLiteral("info/priority.sub"),
    QStringLiteral("info/Outstanding.sub"), QStringLiteral("info/OutstandingItems.sub"),
    QStringLiteral("info/OutstandingTopics.sub")};

} // namespace

// Holds a freshly built sound collection, open in Db, at the start of each test. Tests damage it
// through Db, call Repair() and look at Db again, which by then shows the repaired collection.
class RepairTest : public CollectionFixture {
protected:
    void SetUp() override
    {
        // Repair() reads this flag and runs the basic checkup only when it is set, so without it
        // most of the damage below would go unnoticed.
        BasicRecovery = true;
        ASSERT_TRUE(CreateCollection());
        // A month of the collection's life, so that repetitions lie behind.
        SetClock(2021, 3, 31, 10);
        Db->SessionToday = 0;
        Sound = BuildSoundCollection(*Db);
        // One ordinary close and open, as a user's session would leave it.
        Db->CloseDatabase();
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // collection that did not open.
        ASSERT_TRUE(Open(CollectionFile()));
    }
    // The flags are globals and outlive the test object. Clearing them here lets a test switch on
    // RecoverRegistries or VerifyTasklists without putting it back, even when it stops early at a
    // failed assertion.
    void TearDown() override
    {
        BasicRecovery = false;
        RecoverRegistries = false;
        VerifyTasklists = false;
    }

    // Closes the collection, repairs it in a repair object of its own (as the
    // repair command does: the basic checkup, the oldest-day correction and
    // the concept check), and opens it again in the fixture's object.
    TRepairRun Repair(bool cancel = false)
    {
        TRepairRun run;
        // Tests often change Db in memory, for example a field of DataRecord. Closing brings those
        // changes to disk, where the separate repair object reads them.
        Db->CloseDatabase();
        // Each repair writes a report of its own, named after its start.
        SetClock(Clock + 1.0 / 86400);
        // Stands in for the shell while the repair runs and lives on this stack frame, so the old
        // launcher has to be put back before the function returns.
        TRecordingLauncher launcher;
        TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
        // Set before the repair object exists and cleared after it is gone, so that the ordinary
        // opening at the end does not run in recovery mode.
        Recovering = true;
        {
            // The inner block ends the life of the repair object before the fixture opens the same
            // collection again.
            TRDatabase repair;
            // The repair reads the fixture's clock, which makes the time in the report's name
            // predictable.
            repair.SetClock([this] { return Clock; });
            QString path = CollectionFile();
            EXPECT_TRUE(repair.OpenDatabase(path, true));
            // Kept on the heap so that the box can be freed at a chosen point, before the report
            // is read, and not at the end of the block.
            auto box = std::make_unique<TProgressBox>();
            repair.PreparePass();
            EXPECT_TRUE(repair.ShowRepairProgress(*box, 1000));
            // Cancel clicked before the first element is checked.
            box->Quit = cancel;
            if (BasicRecovery)
                repair.RunBasicCheckup();
            // A cancelled pass takes this branch and skips the next one: the distributions go back
            // to what they were, and the later checks do not run on a half-finished pass.
            // FinishPass follows either way.
            if (repair.Quit && BasicRecovery)
                repair.RestoreDistributions();
            if (!repair.Quit) {
                repair.CorrectOldestLastDay();
                repair.VerifyConceptArrays();
            }
            repair.FinishPass();
            // Read after FinishPass, so that findings from the last steps count too, and before
            // the object is closed.
            run.Errors = repair.Errors;
            // Copied now because the box that owns the name is freed before the file is read.
            const QString report = box->ReportFileName;
            repair.CloseDatabase();
            box.reset();
            run.Report = readReport(report);
        }
        Recovering = false;
        SetShellLauncher(oldLauncher);
        // From here Db shows what the repair left on disk. Pointers taken from Db before the
        // repair, such as the concept registry, have to be fetched again.
        EXPECT_TRUE(Open(CollectionFile()));
        return run;
    }

    // Holds after any successful repair, whatever the damage was. Db must be open, so tests that
    // close it to compare bytes open it again before calling this.
    void CheckRepaired()
    {
        CheckInvariants();
        ExpectSoundTree(*Db);
        ExpectPriorityQueueOfLiveElements(*Db);
    }

    // Takes a path relative to the collection folder. The tests call it while Db is closed, so
    // that the bytes compared are those of a finished session.
    QByteArray CollectionBytes(const QString &relative) const
    {
        return FileBytes(CollectionFolder() + u'/' + relative);
    }

    // Gives a day number the same short date text as the report, so expected findings can be put
    // together from day numbers.
    QString Date(int day) { return FormatDateTime(QStringLiteral("ddddd"), Db->DayNoToDate(day)); }

    // Element numbers by role, plus the day taken as today. As the tests below show, root 1 holds
    // Topic, then Due, then DueTopic as its last child; Topic holds Item and Scheduled; Item holds
    // Dismissed. Item, Scheduled and Due are the three items counted in ItemTotal. Repetitions
    // fall on Today - 2, Today and Today + 5.
    TSoundCollection Sound;
};

// Compares the listed files byte for byte before and after a repair. The deleted element is the
// one accepted difference, so its record is checked field by field and then put back before the
// comparison.
TEST_F(RepairTest, SoundCollectionIsLeftAsItIsWithoutFindings)
{
    const TDataRecord header = Db->DataRecord;
    // The full record as it was, needed later both for the comparison and for writing it back.
    const TItemInfo deleted = ReadRecord(*Db, Sound.Deleted);
    Db->CloseDatabase();
    QList<QByteArray> before;
    for (const QString &file : SoundFiles)
        before << CollectionBytes(file);
    ASSERT_TRUE(Open(CollectionFile()));

    const TRepairRun run = Repair();

    EXPECT_EQ(run.Errors, 0) << run.Report.toStdString();
    EXPECT_FALSE(run.Report.contains(QStringLiteral("ERROR #"))) << run.Report.toStdString();
    EXPECT_TRUE(run.Report.contains(QStringLiteral("Verifying knowledge tree")));
    EXPECT_EQ(Db->DataRecord, header);
    // The one change: a deleted element keeps nothing but its status.
    const TItemInfo cleared = ReadRecord(*Db, Sound.Deleted);
    EXPECT_EQ(cleared.EStatus, esDeleted);
    EXPECT_EQ(cleared.EType, etTopic);
    EXPECT_EQ(cleared.TitlePtr, -1);
    EXPECT_EQ(cleared.Ordinal.ToDouble(), 0);
    EXPECT_EQ(cleared.LastRepDate, deleted.LastRepDate);
    // Undoes the one permitted change. Without this, ElementInfo.dat would differ from the bytes
    // taken before the repair.
    WriteRecord(*Db, Sound.Deleted, deleted);
    Db->CloseDatabase();
    for (int i = 0; i < SoundFiles.size(); ++i)
        EXPECT_EQ(CollectionBytes(SoundFiles[i]), before[i]) << SoundFiles[i].toStdString();
    ASSERT_TRUE(Open(CollectionFile()));
    CheckRepaired();
}

// The first repair has already cleared the deleted record, so here the files must match with
// nothing written back, and the header bytes must match as well.
TEST_F(RepairTest, SecondRepairOfARepairedCollectionWritesNothing)
{
    Repair();
    Db->CloseDatabase();
    QList<QByteArray> before;
    for (const QString &file : SoundFiles)
        before << CollectionBytes(file);
    // Taken while the collection is closed, like the other bytes, so that both sides of the
    // comparison come from disk.
    const QByteArray header = HeaderBytes();
    ASSERT_TRUE(Open(CollectionFile()));

    const TRepairRun run = Repair();

    EXPECT_EQ(run.Errors, 0) << run.Report.toStdString();
    Db->CloseDatabase();
    for (int i = 0; i < SoundFiles.size(); ++i)
        EXPECT_EQ(CollectionBytes(SoundFiles[i]), before[i]) << SoundFiles[i].toStdString();
    EXPECT_EQ(HeaderBytes(), header);
    ASSERT_TRUE(Open(CollectionFile()));
}

// Cancels before the first element is checked. The header must come out as it went in, and the
// damage must still be there, neither reported nor corrected.
TEST_F(RepairTest, CancelledPassPutsTheHeaderBackAndSkipsTheLaterChecks)
{
    // A finished repair would report and correct this, so its absence from the report shows that
    // the check did not run.
    BreakOutOfPriority(*Db, Sound.Topic);
    // Copied after the damage: the cancelled pass has to give back the header it found, not that
    // of the sound collection.
    const TDataRecord header = Db->DataRecord;

    const TRepairRun run = Repair(true);

    EXPECT_EQ(Db->DataRecord, header);
    EXPECT_FALSE(run.Report.contains(QStringLiteral("Verifying knowledge tree")));
    EXPECT_FALSE(run.Has(QStringLiteral("missing from the priority queue")));
    EXPECT_TRUE(run.Report.contains(QStringLiteral("PROCESS INTERRUPTED")));
    // The element is still out of the queue, as the damage left it.
    EXPECT_FALSE(Db->PQueue->InQueue(Sound.Topic));
}

TEST_F(RepairTest, TheReportIsNamedAfterTheTimeTheRepairStarted)
{
    // The repair helper moves the clock on by a second.
    SetClock(EncodeDate(2021, 3, 31) + EncodeTime(14, 4, 59));
    Repair();
    // The clock was set to 14:04:59, and the added second makes it 14:05:00, which the file name
    // writes with hyphens.
    EXPECT_TRUE(QFile::exists(CollectionFolder() + QStringLiteral("/reports/Recover (2021-03-31 14-05-00).txt")));
}

// Each kind of damage: the finding the repair reports, and what it leaves.
struct TDamageCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *Name;
    // Runs on the open, sound collection before the repair. It may also set a global flag, which
    // the repair then sees.
    std::function<void(TDatabase &, const TSoundCollection &)> Damage;
    // A function and not a fixed list, because element numbers and dates are known only once the
    // fixture has built its collection, long after the table itself. The second parameter turns a
    // day number into the report's date text.
    std::function<QStringList(const TSoundCollection &, const std::function<QString(int)> &date)> Findings;
    // Runs on the collection as opened again after the repair. It may be null where the general
    // checks already cover the result.
    std::function<void(TDatabase &, const TSoundCollection &)> Check;
};

// Joins the fixture with the table: GetParam() gives the case, and everything else comes from
// RepairTest.
class RepairDamageTest : public RepairTest, public ::testing::WithParamInterface<TDamageCase> {};

// Takes one case through damage, repair, the expected findings, the case's own check and the
// general checks, then repairs a second time. The second run catches a correction that leaves new
// damage behind or that has to be made again.
TEST_P(RepairDamageTest, FindsReportsAndCorrectsTheDamage)
{
    const TDamageCase &c = GetParam();
    c.Damage(*Db, Sound);

    const TRepairRun run = Repair();

    EXPECT_GT(run.Errors, 0);
    // The listed findings must be present, but others may be too, since one kind of damage can set
    // off several checks.
    for (const QString &finding : c.Findings(Sound, [this](int day) { return Date(day); }))
        EXPECT_TRUE(run.Has(finding)) << "missing finding: " << finding.toStdString() << "\nreport:\n"
                                      << run.Report.toStdString();
    if (c.Check)
        c.Check(*Db, Sound);
    CheckRepaired();
    // Everything was put right the first time.
    const TRepairRun again = Repair();
    EXPECT_EQ(again.Errors, 0) << again.Report.toStdString();
}

// The lambdas capture nothing, as no fixture exists when the table is built; what they need comes
// in as arguments. Cases that have no use for the date function take it as a plain auto parameter.
const TDamageCase DamageCases[] = {
    {"WrongItemCount", [](TDatabase &db, const TSoundCollection &) { BreakItemCount(db, 3); },
     [](const TSoundCollection &, auto) {
         // Expected is the number stored in the header, found is the number counted. The counted 3
         // replaces the stored 6.
         return QStringList{QStringLiteral("Wrong item count\r\n   Expected: 6\r\n   Found:    3")};
     },
     [](TDatabase &db, const TSoundCollection &) { EXPECT_EQ(db.DataRecord.ItemTotal, 3); }},
    {"CycleInTheTree", [](TDatabase &db, const TSoundCollection &s) { BreakWithCycle(db, s.Dismissed, s.Topic); },
     [](const TSoundCollection &s, auto) {
         // Topic holds Item, which holds Dismissed, so naming Topic as a child of Dismissed closes
         // a loop. The link from below is the one dropped, and Topic stays under the root.
         return QStringList{QStringLiteral("Circular link! First child of #%1 is #%2\r\n   First child is now set to zero")
                                .arg(s.Dismissed)
                                .arg(s.Topic)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         EXPECT_EQ(ReadNode(db, s.Dismissed).FirstChild, 0);
         EXPECT_EQ(db.GetParent(s.Topic), 1);
     }},
    {"Orphan", [](TDatabase &db, const TSoundCollection &s) { BreakIntoOrphan(db, s.Item); },
     [](const TSoundCollection &s, auto) {
         // The orphan's own node still names Topic as its parent. That is enough to put it back,
         // but not to find its old place among the siblings, so it goes last.
         return QStringList{QStringLiteral("Element %1 is missing from Contents\r\n   Adding the element as the last "
                                           "child of parent branch (Element #%2)")
                                .arg(s.Item)
                                .arg(s.Topic)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         EXPECT_EQ(db.GetParent(s.Item), s.Topic);
         EXPECT_EQ(db.GetLastChild(s.Topic), s.Item);
         // Its own child stays with it.
         EXPECT_EQ(db.GetParent(s.Dismissed), s.Item);
     }},
    {"WrongRepetitionDate", [](TDatabase &db, const TSoundCollection &s) { BreakRepetitionDate(db, s.Scheduled, 0); },
     [](const TSoundCollection &s, const std::function<QString(int)> &date) {
         // The right date, five days from today, is worked out from the element's record and not
         // from the damaged date table.
         return QStringList{QStringLiteral("Wrong date of the next repetition at item #%1\r\n   Expected: ")
                                .arg(s.Scheduled)
                            + date(s.Today + 5)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(db.RepDates->GetItem(s.Scheduled), s.Today + 5); }},
    {"PendingElementScheduled", [](TDatabase &db, const TSoundCollection &s) { BreakRepetitionDate(db, s.Item, 40); },
     [](const TSoundCollection &s, auto) {
         // A pending element has no next repetition, so day 40 is wrong and the entry goes back to
         // 0.
         return QStringList{QStringLiteral("Wrong date of the next repetition at item #%1").arg(s.Item)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(db.RepDates->GetItem(s.Item), 0); }},
    {"MissingFromOutstanding", [](TDatabase &db, const TSoundCollection &s) { BreakOutOfOutstanding(db, s.Due); },
     [](const TSoundCollection &s, auto) {
         // Due is an item and belongs to two queues, the general one and the one for items. Taking
         // it out gives a finding for each, and both entries must come back.
         return QStringList{QStringLiteral("Element #%1 missing from the outstanding queue").arg(s.Due),
                            QStringLiteral("Item #%1 missing from the outstanding queue").arg(s.Due)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         EXPECT_TRUE(db.Outstanding->InQueue(s.Due));
         EXPECT_TRUE(db.OutstandingItems->InQueue(s.Due));
     }},
    {"MissingFromPending", [](TDatabase &db, const TSoundCollection &s) { BreakOutOfPending(db, s.Item); },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Element missing from the pending queue: #Item #%1").arg(s.Item)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_TRUE(db.Pending->InQueue(s.Item)); }},
    {"MissingFromPriorityQueue", [](TDatabase &db, const TSoundCollection &s) { BreakOutOfPriority(db, s.Topic); },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Element #%1 missing from the priority queue").arg(s.Topic)};
     },
     // A missing element comes back at the top.
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(db.PQueue->GetItem(1), s.Topic); }},
    {"WrongWorkload", [](TDatabase &db, const TSoundCollection &s) { BreakWorkloadDay(db, s.Today + 5, 2); },
     [](const TSoundCollection &s, const std::function<QString(int)> &date) {
         // The stored count for that day is 3, but one repetition falls on it, so 1 is written
         // back.
         return QStringList{QStringLiteral("Wrong item count on ") + date(s.Today + 5)
                            + QStringLiteral(" (Day #%1)\r\n   Expected: 3\r\n   Found: 1").arg(s.Today + 5)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         bool opened = false;
         // The flag that this call receives is handed on to CloseBurdenFile, so the two calls
         // belong together as a pair.
         db.OpenBurdenFile(opened);
         // Records are numbered from 0 and days from 1, so the record for day Today + 5 is Today +
         // 4.
         const QByteArray day = db.BurdenFile.ReadRecord(s.Today + 4);
         db.CloseBurdenFile(opened);
         // The item count is a 16-bit little-endian number at the start of the day's record.
         EXPECT_EQ(GetLE<uint16_t>(day.constData()), 1);
     }},
    {"AFactorOutOfRange", [](TDatabase &db, const TSoundCollection &s) { BreakAFactor(db, s.Item, 1.1); },
     [](const TSoundCollection &s, auto) {
         // 1.1 lies below 1.2, the lowest value accepted for an item. The correction gives 1.3,
         // not the limit itself.
         return QStringList{QStringLiteral("Wrong A-Factor: 1.100 at Item #%1").arg(s.Item)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_NEAR(ReadRecord(db, s.Item).AF.ToDouble(), 1.3, 1e-9); }},
    {"ComponentSizeOutOfRange", [](TDatabase &db, const TSoundCollection &s) { BreakComponentSize(db, s.Topic, 50000); },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Wrong size of topic components 50000")};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         // The size and the pointer are reset together, so no pointer is left to components whose
         // size is unknown. Here -1 stands for no components.
         EXPECT_EQ(ReadRecord(db, s.Topic).MaxComponentSize, 0);
         EXPECT_EQ(ReadRecord(db, s.Topic).ComponentPtr, -1);
     }},
    {"UnknownType", [](TDatabase &db, const TSoundCollection &s) { BreakType(db, s.Topic, 3); },
     [](const TSoundCollection &, auto) { return QStringList{QStringLiteral("Unknown element type 3")}; },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Topic).EType, etTopic); }},
    {"IntervalOfPendingElement", [](TDatabase &db, const TSoundCollection &s) { BreakInterval(db, s.Item, 7); },
     [](const TSoundCollection &s, auto) {
         // A pending element has not been through a repetition yet, so it cannot have an interval;
         // the 7 becomes 0.
         return QStringList{QStringLiteral("Non-zero parameters in a pending item #%1").arg(s.Item)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Item).Interval, 0); }},

    {"ExtraCopyInPriorityQueue", [](TDatabase &db, const TSoundCollection &s) { db.PQueue->Add(s.Topic, NotUnique); },
     [](const TSoundCollection &s, auto) {
         // NotUnique allows a second entry for an element that is already queued. The case has no
         // check of its own, as the general priority queue check covers the result.
         return QStringList{QStringLiteral("Extra copy of Element #%1 found in the priority queue").arg(s.Topic)};
     },
     nullptr},
    {"DeletedInPriorityQueue", [](TDatabase &db, const TSoundCollection &s) { db.PQueue->Add(s.Deleted, NotUnique); },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Deleted Element #%1 found in the priority queue").arg(s.Deleted)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_FALSE(db.PQueue->InQueue(s.Deleted)); }},
    {"DismissedInPendingQueue", [](TDatabase &db, const TSoundCollection &s) { db.Pending->Add(s.Dismissed, NotUnique); },
     [](const TSoundCollection &, auto) {
         // The added element brings the count to 3, while 2 records are pending.
         return QStringList{QStringLiteral("Wrong pending element count\r\n   Expected: 3\r\n   Found:    2")};
     },
     // It is learned after all: pending again, and still in the queue.
     [](TDatabase &db, const TSoundCollection &s) {
         // The queue wins over the record here: the status changes from dismissed to pending, and
         // the entry is not thrown out.
         EXPECT_EQ(ReadRecord(db, s.Dismissed).EStatus, esPending);
         EXPECT_TRUE(db.Pending->InQueue(s.Dismissed));
     }},
    {"MemorizedInPendingQueue", [](TDatabase &db, const TSoundCollection &s) { db.Pending->Add(s.Scheduled, NotUnique); },
     [](const TSoundCollection &s, auto) {
         // One wrong entry gives three findings: the element itself, the number of wrong entries
         // and its removal. Unlike the dismissed element above, a memorized one keeps its status
         // and leaves the queue.
         return QStringList{QStringLiteral("Deleted/Memorized element #%1 in the pending queue").arg(s.Scheduled),
                            QStringLiteral("1 wrong elements in the pending queue"),
                            QStringLiteral("Removing element #%1 from the pending queue").arg(s.Scheduled)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_FALSE(db.Pending->InQueue(s.Scheduled)); }},
    {"OldestDayTooLate", [](TDatabase &db, const TSoundCollection &s) { db.DataRecord.OldestLastDay = uint16_t(s.Today + 3); },
     [](const TSoundCollection &s, const std::function<QString(int)> &date) {
         // The earliest repetition falls on Today - 2, five days before the stored Today + 3. A
         // day before the stored one therefore has a burden, and the value moves back to the
         // earliest such day.
         return QStringList{QStringLiteral("Non-zero burden before last repetition date\r\n   Date: ") + date(s.Today - 2)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(db.DataRecord.OldestLastDay, s.Today - 2); }},
    {"MemorizedTopicWithoutRepetitions",
     [](TDatabase &db, const TSoundCollection &s) {
         // The status stays memorized while the repetition count becomes 0, a pair of values that
         // contradict each other.
         TItemInfo r = ReadRecord(db, s.DueTopic);
         r.Repetitions = 0;
         WriteRecord(db, s.DueTopic, r);
     },
     [](const TSoundCollection &s, auto) {
         // The report says item, although the element is a topic.
         return QStringList{QStringLiteral("Resetting item #%1 with wrong repetition data").arg(s.DueTopic)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         // The reset has to reach every place that knew the element as memorized: its status, its
         // repetition date, the pending queue and both counts. Due and Scheduled remain, hence 2.
         EXPECT_EQ(ReadRecord(db, s.DueTopic).EStatus, esPending);
         EXPECT_EQ(db.RepDates->GetItem(s.DueTopic), 0);
         EXPECT_TRUE(db.Pending->InQueue(s.DueTopic));
         EXPECT_EQ(db.DataRecord.ItemMemorized, 2);
         EXPECT_EQ(db.DataRecord.MemorizedCount, 2);
     }},
    {"RootIsNoConcept", [](TDatabase &db, const TSoundCollection &) { BreakType(db, 1, etTopic); },
     [](const TSoundCollection &, auto) { return QStringList{QStringLiteral("Element converted to a concept: #1")}; },
     [](TDatabase &db, const TSoundCollection &) { EXPECT_EQ(ReadRecord(db, 1).EType, etConcept); }},
    {"DeletedRecordWithParameters",
     [](TDatabase &db, const TSoundCollection &s) {
         TItemInfo r = ReadRecord(db, s.Deleted);
         r.Repetitions = 4;
         WriteRecord(db, s.Deleted, r);
     },
     [](const TSoundCollection &s, auto) {
         // Leftovers such as a title are cleared from a deleted record without a finding, as the
         // test of the sound collection shows. A repetition count is reported as well as cleared.
         return QStringList{QStringLiteral("Non-zero parameters in a deleted item #%1").arg(s.Deleted)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Deleted).Repetitions, 0); }},
    {"TaskWithoutTask", [](TDatabase &db, const TSoundCollection &s) { BreakType(db, s.Topic, etTask); },
     [](const TSoundCollection &s, auto) {
         // A task element must point to a task. With nothing to point to, it becomes a topic
         // again.
         return QStringList{QStringLiteral("No task reference in task element #%1").arg(s.Topic)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Topic).EType, etTopic); }},
    {"TopicWithTaskReferences",
     [](TDatabase &db, const TSoundCollection &s) {
         // The reverse of the case before: the type is right and the reference is wrong, so the
         // reference goes and the type stays.
         TItemInfo r = ReadRecord(db, s.Topic);
         r.TaskNo = 3;
         WriteRecord(db, s.Topic, r);
     },
     [](const TSoundCollection &, auto) {
         return QStringList{QStringLiteral("Non-task element includes task references")};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Topic).TaskNo, 0); }},
    {"TitlePointerOutOfRange",
     [](TDatabase &db, const TSoundCollection &s) {
         // A title position that lies outside the accepted range. It is reset to 0, while a
         // cleared deleted record has -1 in this field.
         TItemInfo r = ReadRecord(db, s.Topic);
         r.TitlePtr = 99999;
         WriteRecord(db, s.Topic, r);
     },
     [](const TSoundCollection &, auto) { return QStringList{QStringLiteral("\r\n   Value=99999")}; },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Topic).TitlePtr, 0); }},
    {"LapsesOfTopic",
     [](TDatabase &db, const TSoundCollection &s) {
         // Lapses are kept for items alone, so on a topic the number is dropped.
         TItemInfo r = ReadRecord(db, s.DueTopic);
         r.Lapses = 2;
         WriteRecord(db, s.DueTopic, r);
     },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Non-zero lapses in non-item element\r\n   Element: %1\r\n   Lapses: 2")
                                .arg(s.DueTopic)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.DueTopic).Lapses, 0); }},
    {"UFactorBelowOne",
     [](TDatabase &db, const TSoundCollection &s) {
         // The finding names 1.00 as the lower limit, but the corrected value is 1.4, not the
         // limit.
         TItemInfo r = ReadRecord(db, s.Scheduled);
         r.UF = TReal48::FromDouble(0.5);
         WriteRecord(db, s.Scheduled, r);
     },
     [](const TSoundCollection &, auto) { return QStringList{QStringLiteral("U-Factor less than 1.00: 0.500 at ")}; },
     [](TDatabase &db, const TSoundCollection &s) {
         EXPECT_NEAR(ReadRecord(db, s.Scheduled).UF.ToDouble(), 1.4, 1e-9);
     }},
    {"IntervalBeyondLifetime", [](TDatabase &db, const TSoundCollection &s) { BreakInterval(db, s.Scheduled, 50000); },
     [](const TSoundCollection &, auto) {
         // Matched in two pieces, which leaves open how the report words the interval between
         // them.
         return QStringList{QStringLiteral("Interval beyond the expected lifetime!\r\n   Interval: "),
                            QStringLiteral("\r\n   Days: 50000\r\n   Item #")};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Scheduled).Interval, 10); }},
    {"DeletedLink",
     [](TDatabase &db, const TSoundCollection &s) {
         // Link 12 does not exist in this collection, so the reference to it counts as deleted and
         // becomes 0.
         TItemInfo r = ReadRecord(db, s.Item);
         r.LinkNo = 12;
         WriteRecord(db, s.Item, r);
     },
     [](const TSoundCollection &s, auto) { return QStringList{QStringLiteral("Deleted link at Element #%1").arg(s.Item)}; },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(ReadRecord(db, s.Item).LinkNo, 0); }},
    {"DeletedFirstChildWithAChild",
     [](TDatabase &db, const TSoundCollection &s) {
         // The record alone is marked as deleted. The element's node, its child and its places in
         // the queues stay as they were, which is what the four findings below come from.
         TItemInfo r = ReadRecord(db, s.Item);
         r.EStatus = esDeleted;
         WriteRecord(db, s.Item, r);
     },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Deleted element found in the Contents #%1").arg(s.Item),
                            QStringLiteral("Element %1 is missing from Contents\r\n   Adding the element as the last "
                                           "child of parent branch (Element #%2)")
                                .arg(s.Dismissed)
                                .arg(s.Topic),
                            QStringLiteral("Deleted Element #%1 found in the priority queue").arg(s.Item),
                            QStringLiteral("Deleted/Memorized element #%1 in the pending queue").arg(s.Item)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         // The child of the removed element moves up to its grandparent: Dismissed was under Item,
         // and Item was under Topic.
         EXPECT_EQ(db.GetParent(s.Dismissed), s.Topic);
         // Item no longer counts, which leaves Scheduled and Due.
         EXPECT_EQ(db.DataRecord.ItemTotal, 2);
     }},

    {"DistributionCounter",
     [](TDatabase &db, const TSoundCollection &) { db.DataRecord.AFactorDistribution[19] += 5; },
     [](const TSoundCollection &, auto) {
         // Array index 19 is category 20 in the report, which counts from 1. No item belongs
         // there, so the five added ones are taken away again.
         return QStringList{QStringLiteral("A-Factor distribution discrepancy in category 20\r\n   Items reported: 5"
                                           "\r\n   Items found:    0")};
     },
     [](TDatabase &db, const TSoundCollection &) { EXPECT_EQ(db.DataRecord.AFactorDistribution[19], 0); }},
    {"OldestDayBeyondTheWorkload", [](TDatabase &db, const TSoundCollection &) { db.DataRecord.OldestLastDay = 60000; },
     [](const TSoundCollection &s, auto) {
         // 60000 lies past Today + 5, the last day with a repetition, so the value is worked out
         // afresh and ends at Today - 2.
         return QStringList{QStringLiteral("Wrong Last Day value: 60000\r\n   Furthest day recorded in Workload.dat is %1")
                                .arg(s.Today + 5)};
     },
     [](TDatabase &db, const TSoundCollection &s) { EXPECT_EQ(db.DataRecord.OldestLastDay, s.Today - 2); }},

    {"TaskOfDeletedTasklist",
     [](TDatabase &db, const TSoundCollection &s) {
         // Set inside the damage step, in time for the repair. It stays on for the second repair,
         // which must count no errors, so the notice about it is not an error in itself.
         VerifyTasklists = true;
         TItemInfo r = ReadRecord(db, s.DueTopic);
         r.EType = etTask;
         r.TasklistNo = 5;
         r.TaskNo = 2;
         WriteRecord(db, s.DueTopic, r);
     },
     [](const TSoundCollection &s, auto) {
         return QStringList{QStringLiteral("Turning on tasklist verification along element data integrity checks"),
                            QStringLiteral("Deleted tasklist reference at element #%1\r\n   Tasklist #5").arg(s.DueTopic)};
     },
     [](TDatabase &db, const TSoundCollection &s) {
         // Tasklist 5 does not exist, so the element loses both references and becomes a topic
         // again.
         const TItemInfo r = ReadRecord(db, s.DueTopic);
         EXPECT_EQ(r.EType, etTopic);
         EXPECT_EQ(r.TasklistNo, 0);
         EXPECT_EQ(r.TaskNo, 0);
     }},
};

// Names each test after its case, so a failure shows as, for example,
// Damage/RepairDamageTest.FindsReportsAndCorrectsTheDamage/Orphan.
INSTANTIATE_TEST_SUITE_P(Damage, RepairDamageTest, ::testing::ValuesIn(DamageCases),
                         [](const ::testing::TestParamInfo<TDamageCase> &info) { return info.param.Name; });

// ---- Orphans ----

TEST_F(RepairTest, OrphanWithoutAUsableParentGoesToOneRecoveredBranch)
{
    // No element has the number 99999, so the parent named in the node is of no help in placing
    // the orphan.
    BreakIntoOrphan(*Db, Sound.Due, 99999);
    BreakIntoOrphan(*Db, Sound.DueTopic, 99999);

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Element %1 is missing from Contents\r\n   Adding the element as the last child "
                                       "of \"Recovered\" branch")
                            .arg(Sound.Due)));
    // The branch is made by the repair, so its number can be learned only from the parent of an
    // orphan.
    const int recovered = Db->GetParent(Sound.Due);
    ASSERT_GT(recovered, 0);
    EXPECT_NE(recovered, 1);
    // The second orphan must go into the same branch and not into another one with the same title.
    EXPECT_EQ(Db->GetParent(Sound.DueTopic), recovered);
    EXPECT_EQ(Db->GetParent(recovered), 1);
    EXPECT_EQ(Db->ElementTitle(recovered), QStringLiteral("Recovered"));
    EXPECT_TRUE(Db->IsDismissed(recovered));
    EXPECT_EQ(Db->GetChildrenCount(recovered), 2);
    CheckRepaired();
}

// The counts of a deep branch that holds most of the collection add up to
// more than the collection along the way up: they are recounted up to the
// root all the same.
TEST_F(RepairTest, AnOrphanDeepInALargeBranchIsCountedUpToTheRoot)
{
    // Builds a chain of four nested topics with 16 leaves in the lowest. With all leaves in place,
    // the counts on the way up are 16, 17, 18 and 19, together 70, far more than the elements
    // there are. A climb that took such a sum for a sign of a loop would stop too early.
    int branch = 1;
    for (int level = 0; level < 4; ++level)
        branch = Db->AddNewElement(-1, branch, dmOnNode, etTopic);
    QList<int> leaves;
    for (int i = 0; i < 16; ++i)
        leaves << Db->AddNewElement(-1, branch, dmOnNode, etTopic);
    for (int e : leaves)
        Db->Pending->Add(e, Unique);
    // The leaf keeps its parent but falls out of its chain.
    BreakIntoOrphan(*Db, leaves[5]);

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Element %1 is missing from Contents").arg(leaves[5])))
        << run.Report.toStdString();
    // The counts changed by putting the leaf back must not turn up as errors of their own.
    EXPECT_FALSE(run.Has(QStringLiteral("Wrong element count in the branch")));
    EXPECT_EQ(Db->GetParent(leaves[5]), branch);
    CheckRepaired();
}

// A move that was stopped after it had written the destination leaves the
// node in two child lists: it ends in one, each of its links right.
TEST_F(RepairTest, ANodeThatAStoppedMoveLeftInTwoListsEndsInOne)
{
    // DueTopic, the next sibling of the childless Due, was being moved to
    // become Due's child: Due already names it, its own node does not yet.
    ASSERT_EQ(ReadNode(*Db, Sound.Due).NextSibling, Sound.DueTopic);
    THElement due = ReadNode(*Db, Sound.Due);
    // First and last child are the same element, as it would be the one child of Due.
    due.FirstChild = due.LastChild = Sound.DueTopic;
    due.Children = 1;
    due.Total = 1;
    WriteNode(*Db, Sound.Due, due);
    // DueTopic now counts twice below the root, once as its child and once as its grandchild.
    // Total takes in descendants at every depth, so it goes up by one.
    THElement root = ReadNode(*Db, 1);
    ++root.Total;
    WriteNode(*Db, 1, root);

    const TRepairRun run = Repair();

    // Due was its previous sibling in the root's list. A 0 shows that this old link did not
    // survive beside the new place as Due's child.
    EXPECT_EQ(ReadNode(*Db, Sound.DueTopic).PrevSibling, 0) << run.Report.toStdString();
    CheckRepaired();
}

// Taking out Topic also puts Item, Scheduled and Dismissed out of the walk's reach. Each has to
// come back under its own parent, which works only if the parent is placed first.
TEST_F(RepairTest, UnplacedParentIsAttachedBeforeItsChild)
{
    // The whole branch of Topic falls out of the tree.
    BreakIntoOrphan(*Db, Sound.Topic);
    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Element %1 is missing from Contents").arg(Sound.Topic)));
    EXPECT_EQ(Db->GetParent(Sound.Topic), 1);
    EXPECT_EQ(Db->GetParent(Sound.Item), Sound.Topic);
    EXPECT_EQ(Db->GetParent(Sound.Scheduled), Sound.Topic);
    EXPECT_EQ(Db->GetParent(Sound.Dismissed), Sound.Item);
    // Position in the report stands for order in time. If the line for Item were absent, indexOf
    // would give -1 and the comparison would fail too.
    EXPECT_LT(run.Report.indexOf(QStringLiteral("Element %1 is missing").arg(Sound.Topic)),
              run.Report.indexOf(QStringLiteral("Element %1 is missing").arg(Sound.Item)));
    CheckRepaired();
}

TEST_F(RepairTest, ParentChainThatLoopsBackSendsTheElementToRecovered)
{
    // Item and Dismissed name each other as parents, and neither is in the tree.
    BreakIntoOrphan(*Db, Sound.Item);
    // Dismissed already names Item as its parent, so this one change closes the loop, and climbing
    // from either of them never reaches the root.
    THElement item = ReadNode(*Db, Sound.Item);
    item.Parent = Sound.Dismissed;
    WriteNode(*Db, Sound.Item, item);

    const TRepairRun run = Repair();

    // Which of the two is named depends on where the repair starts, so either order of the numbers
    // is accepted.
    EXPECT_TRUE(run.Has(QStringLiteral("Parent %1 of element %2 is also a descendant of %2").arg(Sound.Item).arg(Sound.Dismissed))
                || run.Has(QStringLiteral("Parent %1 of element %2 is also a descendant of %2").arg(Sound.Dismissed).arg(Sound.Item)))
        << run.Report.toStdString();
    // One of the two hangs under the recovered branch and the other under that one. If the
    // grandparent of Dismissed is the root, its parent is the branch; otherwise Dismissed sits
    // under Item, and the parent of Item is the branch.
    const int recovered = Db->GetParent(Db->GetParent(Sound.Dismissed)) == 1 ? Db->GetParent(Sound.Dismissed)
                                                                               : Db->GetParent(Sound.Item);
    EXPECT_EQ(Db->ElementTitle(recovered), QStringLiteral("Recovered"));
    CheckRepaired();
}

TEST_F(RepairTest, DeletedLastChildIsTakenOutOfTheTree)
{
    // DueTopic is deleted in its record only: its node stays in the root's list.
    TItemInfo r = ReadRecord(*Db, Sound.DueTopic);
    r.EStatus = esDeleted;
    WriteRecord(*Db, Sound.DueTopic, r);

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Removing deleted element that makes part of the hierarchy #%1").arg(Sound.DueTopic)));
    EXPECT_TRUE(run.Has(QStringLiteral("Deleted element found in the Contents #%1").arg(Sound.DueTopic)));
    // Due was the sibling before DueTopic, so the root's last child has to move back to it.
    EXPECT_EQ(Db->GetLastChild(1), Sound.Due);
    EXPECT_FALSE(Db->PQueue->InQueue(Sound.DueTopic));
    CheckRepaired();
}

// ---- The report and the flags ----

TEST_F(RepairTest, ReportWritesTwoThousandNineHundredNinetyNineFindingsAndCountsTheRest)
{
    TRecordingLauncher launcher;
    TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
    Db->CloseDatabase();
    {
        TRDatabase repair;
        QString path = CollectionFile();
        ASSERT_TRUE(repair.OpenDatabase(path, true));
        auto box = std::make_unique<TProgressBox>();
        ASSERT_TRUE(repair.ShowRepairProgress(*box, 10));
        // Reports directly on the repair object, without a checkup, to go past the limit by a
        // known number.
        for (int i = 1; i <= 3100; ++i) {
            repair.Report(QStringLiteral("Finding %1").arg(i));
            // Past the limit the box is not updated at every finding: at 3050 it still shows 3000,
            // and by 3100 it has caught up.
            if (i == 3050) {
                EXPECT_EQ(box->Errors, 3000);
            }
        }
        EXPECT_EQ(repair.Errors, 3100);
        EXPECT_EQ(box->Errors, 3100);
        EXPECT_EQ(box->CountLabel->text(), QStringLiteral("Errors"));
        EXPECT_EQ(box->CountValue->text(), QStringLiteral("3,100"));
        const QString file = box->ReportFileName;
        repair.CloseDatabase();
        box.reset();
        const QString report = readReport(file);
        // The 3000 numbered entries are 2999 findings and one notice that there are too many,
        // which takes number 3000.
        EXPECT_EQ(report.count(QStringLiteral("ERROR #")), 3000);
        // The line breaks on both sides make sure that the last finding written is there whole.
        EXPECT_TRUE(report.contains(QStringLiteral("\r\n   Finding 2999\r\n")));
        EXPECT_FALSE(report.contains(QStringLiteral("Finding 3000")));
        EXPECT_TRUE(report.contains(QStringLiteral("ERROR #3000   ++++++++++++++++++++++\r\n   Too many errors!!!")));
        EXPECT_FALSE(report.contains(QStringLiteral("Finding 3001")));
    }
    SetShellLauncher(oldLauncher);
}

TEST_F(RepairTest, FlagsOfElementZeroAreNeverSet)
{
    TRDatabase repair(false);
    // Size and table are set by hand, so no collection has to be opened.
    repair.DBSize = 3;
    repair.Flags.assign(3, 0xFFFFFFFFu);
    // Every bit in the table is set, so false can only come from the treatment of element 0
    // itself.
    EXPECT_FALSE(repair.TestFlag(0, 0xFFFFFFFFu));
    // With three entries, element 3 is the last one: element n is kept at index n - 1.
    EXPECT_TRUE(repair.TestFlag(3, rfPlaced));
    repair.Flags.assign(3, 0u);
    EXPECT_FALSE(repair.TestFlag(3, rfPlaced));
    // Flags can be set together and tested one by one; a flag that was not in the set still reads
    // as false.
    repair.SetFlag(2, rfDeleted | rfPending);
    EXPECT_TRUE(repair.TestFlag(2, rfPending));
    EXPECT_FALSE(repair.TestFlag(2, rfMemorized));
    // A number beyond the table is reported and changes nothing.
    repair.SetFlag(4, rfPlaced);
    // This test has a message of its own, apart from the one for setting the flag, and both are
    // looked for below.
    EXPECT_FALSE(repair.TestFlag(4, rfPlaced));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot set flag for item #4")));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot verify flag for item #4")));
}

TEST_F(RepairTest, CorrectionsAreReportedOnlyWhenTheirTextsDiffer)
{
    TRecordingLauncher launcher;
    TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
    TRDatabase repair(false);
    // The two numbers differ, but they come out as the same text at the precision shown, so
    // nothing is counted.
    repair.ReportCorrection(QStringLiteral("Avg Laps"), 1.000001, 1.000002);
    repair.ReportCorrection(QStringLiteral("Avg Laps"), 2, 2);
    EXPECT_EQ(repair.Errors, 0);
    // There is no progress box here, so the text goes to a message.
    repair.ReportCorrection(QStringLiteral("Avg Laps"), 1.5, 0.25);
    EXPECT_EQ(repair.Errors, 1);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Avg Laps has been corrected from 1.5 to 0.25")));
    SetShellLauncher(oldLauncher);
}

// ---- Concepts ----

TEST_F(RepairTest, TwoConceptElementsSharingAMemberGiveTheSecondANewOne)
{
    auto *concepts = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    ASSERT_NE(concepts, nullptr);
    TConcept t;
    concepts->InitConcept(t, false);
    // The member names Topic as its element, which decides who keeps it when two elements claim
    // it.
    t.TheElement = t.Root = t.Hook = Sound.Topic;
    const int member = concepts->AddConcept(t, QStringLiteral("Shared"), false);
    for (int n : {Sound.Topic, Sound.DueTopic}) {
        TItemInfo r = ReadRecord(*Db, n);
        r.EType = etConcept;
        r.ConceptNo = member;
        WriteRecord(*Db, n, r);
    }
    // The title is used in the name of the new member, Duplicate of "Second".
    Db->SetTitle(Sound.DueTopic, QStringLiteral("Second"));

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Duplicate concept member reference"))) << run.Report.toStdString();
    EXPECT_TRUE(run.Has(QStringLiteral("Adding new concept member in place of a duplicate")));
    EXPECT_EQ(ReadRecord(*Db, Sound.Topic).ConceptNo, member);
    const int second = ReadRecord(*Db, Sound.DueTopic).ConceptNo;
    EXPECT_NE(second, member);
    // Repair() closed and reopened Db, so the registry pointer from before it must not be used
    // here.
    auto *reopened = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    int position = second;
    EXPECT_EQ(reopened->GetName(position), QStringLiteral("Duplicate of \"Second\""));
    TConcept record;
    // Set again so that this lookup does not depend on what the one before left in the variable.
    position = second;
    record = reopened->GetConcept(position);
    EXPECT_EQ(record.TheElement, Sound.DueTopic);
    CheckRepaired();
}

TEST_F(RepairTest, UnclaimedConceptMemberGetsANewDismissedElement)
{
    auto *concepts = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    ASSERT_NE(concepts, nullptr);
    TConcept t;
    concepts->InitConcept(t, false);
    // No element has the number 9999, and no element refers to the member, so nothing in the
    // collection claims it.
    t.TheElement = 9999;
    const int member = concepts->AddConcept(t, QStringLiteral("Lonely"), false);
    // Turns on the part of the repair that gives such a member an element. TearDown switches it
    // off again.
    RecoverRegistries = true;

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Unverified concept data at ")));
    EXPECT_TRUE(run.Has(QStringLiteral("Adding new concept element for Unverified concept")));
    auto *reopened = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    TConcept record;
    int position = member;
    record = reopened->GetConcept(position);
    // The element is new, so its number has to be read from the member that now points to it.
    const int element = record.TheElement;
    ASSERT_GT(element, 0);
    EXPECT_TRUE(Db->IsConcept(element));
    EXPECT_TRUE(Db->IsDismissed(element));
    // The link must hold both ways: the member names the element, and the element's record names
    // the member.
    EXPECT_EQ(ReadRecord(*Db, element).ConceptNo, member);
    EXPECT_EQ(Db->ElementTitle(element), QStringLiteral("Lonely"));
    EXPECT_EQ(Db->GetParent(element), 1);
    CheckRepaired();
}

TEST_F(RepairTest, RootWithoutConceptGetsRootConcept)
{
    TItemInfo root = ReadRecord(*Db, 1);
    // The root's own reference is cleared first; the steps below then give its former member to
    // Topic, so that the repair cannot simply link the two again.
    root.ConceptNo = 0;
    WriteRecord(*Db, 1, root);
    // Its member becomes somebody else's.
    auto *concepts = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    TConcept t;
    int position = 1;
    t = concepts->GetConcept(position);
    t.TheElement = Sound.Topic;
    concepts->WriteConcept(1, t);
    // Topic becomes a concept and claims member 1, which makes it the member's rightful owner.
    TItemInfo topic = ReadRecord(*Db, Sound.Topic);
    topic.EType = etConcept;
    topic.ConceptNo = 1;
    WriteRecord(*Db, Sound.Topic, topic);

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Setting root concept to point to "))) << run.Report.toStdString();
    // The root has to end with a member that points back to element 1.
    const int rootConcept = ReadRecord(*Db, 1).ConceptNo;
    EXPECT_GT(rootConcept, 0);
    TConcept record;
    position = rootConcept;
    record = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry)->GetConcept(position);
    EXPECT_EQ(record.TheElement, 1);
    CheckRepaired();
}

// The lower edge of the range: 1.2 is accepted and left as it is, while the case with 1.1 above is
// corrected.
TEST_F(RepairTest, AFactorOfOnePointTwoIsAnItemsLowestSoundValue)
{
    BreakAFactor(*Db, Sound.Item, 1.2);
    const TRepairRun run = Repair();
    EXPECT_EQ(run.Errors, 0) << run.Report.toStdString();
    EXPECT_NEAR(ReadRecord(*Db, Sound.Item).AF.ToDouble(), 1.2, 1e-9);
}

TEST_F(RepairTest, DaysBeyondTheWorkloadFileAreNotAdded)
{
    // The file ends before today: the two repetitions due today and in five
    // days lie beyond it.
    bool opened = false;
    Db->OpenBurdenFile(opened);
    // Keeping Today - 1 records makes yesterday the last day in the file, since record 0 is day 1.
    Db->BurdenFile.Truncate(Sound.Today - 1);
    Db->CloseBurdenFile(opened);

    Repair();

    Db->OpenBurdenFile(opened);
    // The repair must not make the file longer to fit in the two later repetitions.
    EXPECT_EQ(Db->BurdenFile.RecordCount(), Sound.Today - 1);
    // Record Today - 3 is day Today - 2, whose one repetition lies inside the shortened file and
    // must still be counted.
    const QByteArray due = Db->BurdenFile.ReadRecord(Sound.Today - 3);
    Db->CloseBurdenFile(opened);
    EXPECT_EQ(GetLE<uint16_t>(due.constData()), 1);
    EXPECT_EQ(Db->DataRecord.OldestLastDay, Sound.Today - 2);
}

TEST_F(RepairTest, LinkBackIntoTheWalkedTreeIsResetAndNothingIsLost)
{
    // Topic's next sibling becomes its own grandchild: the walk meets it
    // again when it climbs back up from Topic's branch.
    THElement topic = ReadNode(*Db, Sound.Topic);
    // This also cuts off the rest of the root's list: Due and DueTopic could be reached only
    // through the link that is overwritten here. They have to come back through the parents named
    // in their own nodes.
    topic.NextSibling = Sound.Dismissed;
    WriteNode(*Db, Sound.Topic, topic);

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Circular tree at "))) << run.Report.toStdString();
    EXPECT_TRUE(run.Has(QStringLiteral("Resetting next sibling at Topic #%1").arg(Sound.Topic)));
    // Every element is still in the tree, under its own parent.
    EXPECT_EQ(Db->GetParent(Sound.Dismissed), Sound.Item);
    EXPECT_EQ(Db->GetParent(Sound.Due), 1);
    EXPECT_EQ(Db->GetParent(Sound.DueTopic), 1);
    CheckRepaired();
    // The result must be stable: a second repair finds nothing left to correct.
    EXPECT_EQ(Repair().Errors, 0);
}

TEST_F(RepairTest, ConceptWhoseMemberBelongsElsewhereBecomesATopic)
{
    auto *concepts = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    ASSERT_NE(concepts, nullptr);
    TConcept t;
    concepts->InitConcept(t, false);
    // The member names Due, while Topic is the element that refers to it. In the test of the
    // shared member the two agree, and there Topic keeps its member.
    t.TheElement = Sound.Due;
    const int member = concepts->AddConcept(t, QStringLiteral("Elsewhere"), false);
    TItemInfo r = ReadRecord(*Db, Sound.Topic);
    r.EType = etConcept;
    r.ConceptNo = member;
    WriteRecord(*Db, Sound.Topic, r);

    const TRepairRun run = Repair();

    EXPECT_TRUE(run.Has(QStringLiteral("Wrong concept at Concept #%1").arg(Sound.Topic))) << run.Report.toStdString();
    // The mismatch must be reported once, as a wrong concept, and not a second time as a differing
    // pointer.
    EXPECT_FALSE(run.Has(QStringLiteral("Concept pointer differs")));
    EXPECT_EQ(ReadRecord(*Db, Sound.Topic).EType, etTopic);
    CheckRepaired();
}

// Ten kinds of damage that overlap: Topic is in a loop, out of the priority queue and of unknown
// type, and Item is out of the pending queue with a wrong A-Factor. One correction must not undo
// or hide another.
TEST_F(RepairTest, ManyKindsOfDamageAtOnceAreAllPutRight)
{
    BreakItemCount(*Db, 2);
    BreakWithCycle(*Db, Sound.Dismissed, Sound.Topic);
    BreakIntoOrphan(*Db, Sound.DueTopic, 99999);
    BreakRepetitionDate(*Db, Sound.Scheduled, 3);
    BreakOutOfOutstanding(*Db, Sound.Due);
    BreakOutOfPending(*Db, Sound.Item);
    BreakOutOfPriority(*Db, Sound.Topic);
    BreakWorkloadDay(*Db, Sound.Today + 1, 4);
    BreakAFactor(*Db, Sound.Item, 0.5);
    BreakType(*Db, Sound.Topic, 9);

    const TRepairRun run = Repair();

    // A lower bound, because one kind of damage can lead to more than one finding.
    EXPECT_GE(run.Errors, 10);
    CheckRepaired();
    EXPECT_EQ(Db->DataRecord.ItemTotal, 3);
    EXPECT_EQ(Db->RepDates->GetItem(Sound.Scheduled), Sound.Today + 5);
    EXPECT_TRUE(Db->Pending->InQueue(Sound.Item));
    EXPECT_TRUE(Db->Outstanding->InQueue(Sound.Due));
    const TRepairRun again = Repair();
    EXPECT_EQ(again.Errors, 0) << again.Report.toStdString();
}

// The box dies at the end of the inner block while the repair object lives on. Later findings must
// not touch the freed box.
TEST_F(RepairTest, FindingsAfterTheBoxIsFreedBecomeErrorMessages)
{
    TRDatabase repair(false);
    {
        TProgressBox box;
        repair.SetBox(&box);
        repair.Report(QStringLiteral("Into the box"));
        EXPECT_EQ(box.Errors, 1);
    }
    repair.Report(QStringLiteral("After the box"));
    // The count belongs to the repair object, so it goes on from 1 to 2 without the box.
    EXPECT_EQ(repair.Errors, 2);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("After the box")));
}
