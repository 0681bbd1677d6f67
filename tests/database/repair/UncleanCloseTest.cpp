// A collection that was not closed cleanly is noticed at the next open and
// put right before it is used: the marker of an open collection, the check
// against the element records and the tree, the corrections and their
// message, a recovery that fails, and processes killed while they work.
#include "database/CollectionFixture.h"
#include "database/CollectionInvariants.h"
#include "database/DamageKit.h"
#include "database/LearningFixture.h"
#include "database/TreeInvariants.h"
#include "database/UncleanClose.h"
#include "support/KilledChild.h"

#include "core/numeric/Queue.h"
#include "platform/FileStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString NotClosed = QStringLiteral("The collection was not closed properly.");

// The start of a record that a kill stopped half way, at the end of a file.
void appendBytes(TDatabase &db, const char *file, int count)
{
    QFile f(db.DatabasePath() + u'/' + QLatin1String(file));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(count, '\x01'));
}

} // namespace

class UncleanClose : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        SetClock(2021, 3, 31, 10);
        Db->SessionToday = 0;
        Sound = BuildSoundCollection(*Db);
        Db->CloseDatabase();
        ASSERT_TRUE(Open(CollectionFile()));
    }

    QString Marker() const { return CollectionFolder() + QStringLiteral("/info/open.mark"); }
    // What a session that ended without closing leaves behind.
    void PlantMarker(const QByteArray &bytes = "4242\r\n")
    {
        QFile f(Marker());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString ErrorLog() const
    {
        return QString::fromLatin1(FileBytes(CollectionFolder() + QStringLiteral("/reports/ErrorLog.txt")));
    }
    // Runs work on the collection in a child process that is killed before
    // it closes the collection.
    void KilledAfter(const std::function<void()> &work)
    {
        Db->CloseDatabase();
        const pid_t child = fork();
        if (child == 0) {
            QString path = CollectionFile();
            if (Db->OpenDatabase(path, true))
                work();
            kill(getpid(), SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    void ExpectSound()
    {
        CheckInvariants();
        ExpectSoundTree(*Db);
        ExpectPriorityQueueOfLiveElements(*Db);
        ExpectConsistentSchedule(*Db);
        for (int e : {Sound.Topic, Sound.Item, Sound.Dismissed, Sound.Scheduled, Sound.Due, Sound.DueTopic})
            EXPECT_NE(ReadRecord(*Db, e).EStatus, esDeleted) << "element " << e;
    }

    TSoundCollection Sound;
};

TEST_F(UncleanClose, TheMarkerLivesFromOpenToCleanCloseAndALiveHolderIsNoCrash)
{
    ASSERT_TRUE(QFile::exists(Marker()));
    EXPECT_TRUE(FileBytes(Marker()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\r\n"));
    Db->CloseDatabase();
    EXPECT_FALSE(QFile::exists(Marker()));

    // Another program holds the collection, its lock and its marker: this
    // open is refused and leaves the marker alone.
    PlantMarker();
    {
        TFileStream holder(CollectionFile(), fmOpenReadWrite | fmShareExclusive);
        EXPECT_FALSE(Open(CollectionFile()));
        EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Access denied!")));
        EXPECT_EQ(FileBytes(Marker()), "4242\r\n");
    }
    // The holder ended without closing: the next open checks the collection,
    // finds everything in agreement, shows nothing and logs the unclean close.
    const int shown = Messages.Shown();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
    EXPECT_TRUE(ErrorLog().contains(NotClosed + QStringLiteral(" Nothing needed correcting.")));
    ExpectSound();
    Db->CloseDatabase();
    EXPECT_FALSE(QFile::exists(Marker()));
}

TEST_F(UncleanClose, CountersLeftBehindByAKilledProcessAreCountedAgain)
{
    const TDataRecord before = Db->DataRecord;
    KilledAfter([this] {
        for (TElementType type : {etTopic, etItem, etTopic, etItem, etItem})
            Db->Pending->Add(Db->AddNewElement(-1, Sound.Topic, dmOnNode, type), Unique);
    });
    // The header on disk still counts what the last clean close counted.
    ASSERT_TRUE(QFile::exists(Marker()));

    ASSERT_TRUE(Open(CollectionFile()));
    const QString notice = NotClosed + QStringLiteral(" Corrected:\r\nTotal: %1 -> %2\r\nItems: %3 -> %4")
                                           .arg(before.Total)
                                           .arg(before.Total + 5)
                                           .arg(before.ItemTotal)
                                           .arg(before.ItemTotal + 3);
    EXPECT_EQ(Messages.Last(), notice);
    EXPECT_EQ(Db->DataRecord.Total, before.Total + 5);
    EXPECT_TRUE(ErrorLog().contains(QString(notice).replace(QStringLiteral("\r\n"), QStringLiteral(" .. "))));
    ExpectSound();
    // The counters reached the header file at once.
    TDataRecord written;
    written.Read(HeaderBytes());
    EXPECT_EQ(written.ItemTotal, before.ItemTotal + 3);

    // A clean close and open: nothing more to say.
    Db->CloseDatabase();
    const int shown = Messages.Shown();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Messages.Shown(), shown);
}

// Each kind of disagreement that a process ended mid-operation can leave is
// named in the message and put right by the repair's steps.
TEST_F(UncleanClose, WhatDisagreesIsPutRightByTheRepairsSteps)
{
    const struct {
        const char *name;
        std::function<void(TDatabase &, const TSoundCollection &)> damage;
        const char *finding;
    } cases[] = {
        {"an orphan", [](TDatabase &db, const TSoundCollection &s) { BreakIntoOrphan(db, s.Scheduled); },
         "Knowledge tree: links of "},
        {"a branch size",
         [](TDatabase &db, const TSoundCollection &s) {
             THElement node = ReadNode(db, s.Topic);
             ++node.Total;
             WriteNode(db, s.Topic, node);
         },
         "Knowledge tree: branch sizes of "},
        {"a node marked deleted",
         [](TDatabase &db, const TSoundCollection &s) {
             THElement node = ReadNode(db, s.Dismissed);
             node.Deleted = true;
             WriteNode(db, s.Dismissed, node);
         },
         "Knowledge tree: deletion of 1 element"},
        {"the schedule",
         [](TDatabase &db, const TSoundCollection &s) { BreakRepetitionDate(db, s.Due, s.Today + 9); },
         "Schedule: 1 element"},
        {"the pending queue", [](TDatabase &db, const TSoundCollection &s) { BreakOutOfPending(db, s.Topic); },
         "Pending queue: 1 element"},
        {"the priority queue", [](TDatabase &db, const TSoundCollection &s) { BreakOutOfPriority(db, s.Item); },
         "Priority queue: 1 element"},
        {"the workload", [](TDatabase &db, const TSoundCollection &s) { BreakWorkloadDay(db, s.Today + 2, 4); },
         "Workload: 1 day"},
        {"a day past the workload file",
         [](TDatabase &db, const TSoundCollection &s) {
             bool opened = false;
             db.OpenBurdenFile(opened);
             db.BurdenFile.Truncate(s.Today);
             db.CloseBurdenFile(opened);
         },
         "Workload: 1 day"},
        {"a record cut short", [](TDatabase &db, const TSoundCollection &) { appendBytes(db, "info/ElementInfo.dat", 50); },
         "Element records: a record cut short at the end"},
        {"a node cut short", [](TDatabase &db, const TSoundCollection &) { appendBytes(db, "info/contents.dat", 20); },
         "Knowledge tree: a node cut short at the end"},
        {"today's queues", [](TDatabase &db, const TSoundCollection &s) { BreakOutOfOutstanding(db, s.Due); },
         "Today's outstanding queues: 2 entries"},
        {"a repetition not yet saved in today's queues",
         [](TDatabase &db, const TSoundCollection &s) {
             // The element was repeated: its record says so, while its schedule,
             // its workload day and today's queues were not yet written.
             TItemInfo r = ReadRecord(db, s.DueTopic);
             r.LastRepetition = int16_t(s.Today);
             r.Interval = 6;
             r.Repetitions = 3;
             WriteRecord(db, s.DueTopic, r);
         },
         "Today's outstanding queues: 2 entries"},
        {"a registry member written but not yet in the name order",
         [](TDatabase &db, const TSoundCollection &) {
             TRegistry &texts = *db.TextRegistry;
             ASSERT_GT(texts.AddMember(QStringLiteral("Written before the kill")), 0);
             texts.SetSubset(0);
             ASSERT_GE(texts.RegistrySize[0], 2);
             texts.Members->Delete(texts.RegistrySize[0] / 2, texts.RegistrySize[0]);
         },
         "Text registry: name order rebuilt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(*Db, Sound);
        Db->CloseDatabase();
        PlantMarker();
        const int shown = Messages.Shown();
        ASSERT_TRUE(Open(CollectionFile()));
        ASSERT_GT(Messages.Shown(), shown);
        const QString notice = Messages.Last();
        EXPECT_TRUE(notice.startsWith(NotClosed + QStringLiteral(" Corrected:\r\n"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QLatin1String(c.finding))) << notice.toStdString();
        ExpectSound();
        // No copy of the files is left behind.
        EXPECT_FALSE(QFile::exists(CollectionFolder() + QStringLiteral("/temp/Unclean close")));
    }
}

// A process killed during the collection's first memorization leaves a
// header that counts nothing memorized; the calendar of the collection is
// kept and the count is put right.
TEST_F(UncleanClose, AHeaderCountingNothingMemorizedKeepsTheCalendar)
{
    Db->CloseDatabase();
    PatchHeader(4, QByteArray(4, '\0'));   // MemorizedCount
    PatchHeader(612, QByteArray(4, '\0')); // ItemMemorized
    PlantMarker();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->Today(), Sound.Today);
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("\r\nMemorized: 0 -> 3\r\n"))) << Messages.Last().toStdString();
    ExpectSound();
}

TEST_F(UncleanClose, ARecoveryThatFailsLeavesTheFilesAsTheyWereAndSaysSo)
{
    Db->CloseDatabase();
    // A node past the last element record: the repair's steps leave it, so
    // the collection cannot be put right.
    {
        QFile tree(CollectionFolder() + QStringLiteral("/info/contents.dat"));
        ASSERT_TRUE(tree.open(QIODevice::Append));
        THElement node;
        node.Deleted = true;
        tree.write(node.Write());
    }
    PatchHeader(608, QByteArray("\x09\0\0\0", 4)); // ItemTotal
    PlantMarker();
    const QStringList files = {QStringLiteral("info/ElementInfo.dat"), QStringLiteral("info/contents.dat"),
                               QStringLiteral("info/workload.dat"), QStringLiteral("info/intact.dat"),
                               QStringLiteral("info/priority.sub"), QStringLiteral("info/repetitions.dat")};
    QList<QByteArray> before;
    for (const QString &file : files)
        before << FileBytes(CollectionFolder() + u'/' + file);
    const QByteArray header = HeaderBytes();

    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_TRUE(Messages.Showed(NotClosed + QStringLiteral("\r\nIt could not be put right: ")))
        << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Nothing was changed. Use File : Repair collection to put it right.")));
    EXPECT_TRUE(ErrorLog().contains(NotClosed + QStringLiteral(" .. It could not be put right: ")));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(FileBytes(CollectionFolder() + u'/' + files[i]), before[i]) << files[i].toStdString();
    EXPECT_EQ(HeaderBytes(), header);
    EXPECT_EQ(Db->DataRecord.ItemTotal, 9);
    // The marker stays through this session, so that the next open tries
    // again.
    Db->CloseDatabase();
    EXPECT_TRUE(QFile::exists(Marker()));
}

// ---- Killed at random moments ----

// A child process opens the collection and, in a loop, adds elements under
// random parents, moves and deletes some and commits repetitions; it tells
// the parent through a pipe each step it begins and each one it completed.
// The parent kills it at a random moment, opens the collection again and
// finds it sound, with every element the child added and did not (begin to)
// delete.
class KilledWhileLearning : public LearningFixture {
protected:
    // The child's loop; never returns.
    [[noreturn]] void Work(int out, unsigned seed)
    {
        std::mt19937 random(seed);
        const auto say = [out](const QByteArray &line) { TellParent(out, line); };
        QString path = CollectionFile();
        if (!Db->OpenDatabase(path, true))
            _exit(3);
        QList<int> live;
        TQueue all(QString(), InMemory);
        Db->GetDescendants(1, all);
        for (int p = 2; p <= all.Size; ++p)
            live << all.GetItem(p);
        const auto pick = [&](bool withRoot) {
            const int n = int(live.size()) + (withRoot ? 1 : 0);
            const int k = int(random() % unsigned(std::max(n, 1)));
            return k < live.size() ? live[k] : 1;
        };
        for (;;) {
            const unsigned op = live.size() < 4 ? 0 : random() % 10;
            if (op < 4) {
                const int parent = pick(true);
                say("B add");
                const int e = Db->AddNewElement(-1, parent, dmOnNode, random() % 2 ? etItem : etTopic);
                Db->Pending->Add(e, Unique);
                live << e;
                say("A add " + QByteArray::number(e));
            } else if (op < 7) {
                const int e = pick(false);
                say("B rep " + QByteArray::number(e));
                TItemInfo r;
                Db->GetItemInfo(e, r);
                if (r.EType == etItem) {
                    TItemOptimizationData D;
                    Db->AlgorithmOutcomes(e, 2 + int(random() % 4), D);
                    Db->CommitItemOptimizationData(e, D, false);
                } else if (r.EStatus == esPending) {
                    Db->MemorizeElement(e, -1, false);
                }
                say("A rep " + QByteArray::number(e));
            } else if (op < 9) {
                const int e = pick(false), dest = pick(true);
                if (dest != e && !Db->IsDescendant(dest, e)) {
                    say("B move " + QByteArray::number(e));
                    Db->MoveHElement(e, dest, dmOnNode);
                    say("A move " + QByteArray::number(e));
                }
            } else {
                const int e = pick(false);
                TQueue branch(QString(), InMemory);
                Db->GetDescendants(e, branch);
                QByteArray line = "B del";
                for (int p = 1; p <= branch.Size; ++p) {
                    line += ' ' + QByteArray::number(branch.GetItem(p));
                    live.removeAll(branch.GetItem(p));
                }
                say(line);
                Db->DeleteNode(e);
                say("A del " + QByteArray::number(e));
            }
        }
    }
};

TEST_F(KilledWhileLearning, EveryTrialReopensSoundWithWhatTheChildAdded)
{
    for (int i = 0; i < 6; ++i)
        AddPending(i % 2 ? etItem : etTopic);
    // Something memorized and due, so that the calendar keeps its first day.
    AddMemorized(etItem, 15, 4);
    AddMemorized(etTopic, 18, 3);
    Db->CloseDatabase();
    std::mt19937 random(std::random_device{}());
    // The elements the child said it added and did not begin to delete.
    QSet<int> expected;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        const unsigned seed = random();
        // The kill comes after a random number of completed steps and a
        // random pause of up to two milliseconds, so that it often falls in
        // the middle of a step. What the child wrote before it died counts:
        // a step it completed counts even when the parent had not read it
        // yet.
        const int steps = 2 + int(random() % 40);
        int completed = 0;
        const auto take = [&](const QByteArray &line) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 3 && words[0] == "A" && words[1] == "add")
                expected.insert(words[2].toInt());
            else if (words.size() >= 2 && words[0] == "B" && words[1] == "del")
                for (int w = 2; w < words.size(); ++w)
                    expected.remove(words[w].toInt());
            if (words[0] == "A")
                ++completed;
            return completed < steps;
        };
        const bool killed = RunChildAndKill([&](int out) { Work(out, seed); }, take,
                                            std::chrono::microseconds(random() % 2000));
        ASSERT_TRUE(killed) << "the child ended by itself";

        ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        CheckInvariants();
        ExpectSoundTree(*Db);
        ExpectPriorityQueueOfLiveElements(*Db);
        ExpectConsistentSchedule(*Db);
        for (int e : std::as_const(expected)) {
            EXPECT_NE(Record(e).EStatus, esDeleted) << "element " << e << " was lost";
            EXPECT_FALSE(ReadNode(*Db, e).Deleted) << "the node of element " << e << " was lost";
        }
        EXPECT_FALSE(Messages.Showed(QStringLiteral("could not be put right")))
            << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        Db->CloseDatabase();
        if (HasFatalFailure())
            return;
    }
}

