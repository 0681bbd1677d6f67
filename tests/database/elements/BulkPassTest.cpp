// A bulk pass (TBulkPassScope) holds the element files and the text registry
// in memory while it adds elements: the collection's files end byte for byte
// as adding the same elements one at a time leaves them, and a process killed
// in the middle of a pass leaves a collection that the next open puts right.
#include "database/CollectionFixture.h"
#include "database/CollectionInvariants.h"
#include "database/TreeInvariants.h"
#include "support/KilledChild.h"

#include "components/ComponentData.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"
#include "database/TypedFile.h"
#include "exchange/text/QAImport.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "registries/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

namespace {

class BulkPass : public CollectionFixture {
protected:
    // Adds count elements under random earlier elements (the root among
    // them), items with a title, a question and one of answers answers,
    // topics with a title; tell(k) after each. The same seed makes the same
    // elements.
    void Grow(int count, unsigned seed, const std::function<void(int)> &tell = {}, unsigned answers = 300)
    {
        std::mt19937 random(seed);
        std::vector<int> elements{1};
        for (int k = 0; k < count; ++k) {
            const int parent = elements[random() % elements.size()];
            const bool item = random() % 3 != 0;
            const int e = Db->AddNewElement(-1, parent, dmOnNode, item ? etItem : etTopic);
            ASSERT_GT(e, 0);
            elements.push_back(e);
            const QString title = QStringLiteral("Element %1 of %2").arg(random() % 500).arg(parent);
            if (item) {
                Db->Pending->Add(e, Unique);
                TImportData data;
                data.T = title;
                data.Q = QStringLiteral("Question %1").arg(random() % 800);
                data.A[0] = QStringLiteral("Answer %1").arg(random() % answers);
                data.AnswerNo = 1;
                Db->ImportElementData(e, data, false);
            } else {
                Db->SetTitle(e, title);
            }
            if (tell)
                tell(k + 1);
        }
    }
    // Every file of the collection folder and the header, by relative path.
    QMap<QString, QByteArray> Files() const
    {
        QMap<QString, QByteArray> files;
        files.insert(QStringLiteral("test.kno"), FileBytes(CollectionFile()));
        QDirIterator it(CollectionFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(CollectionFolder()).relativeFilePath(path), FileBytes(path));
        }
        return files;
    }
    // Grows a new collection one element at a time or in a bulk pass and
    // closes it; the files it leaves.
    QMap<QString, QByteArray> Grown(bool bulk)
    {
        if (Db && Db->Opened())
            Db->CloseDatabase();
        QDir(CollectionFolder()).removeRecursively();
        QFile::remove(CollectionFile());
        RandSeed(7);
        EXPECT_TRUE(CreateCollection());
        if (bulk) {
            TBulkPassScope pass(*Db);
            Grow(400, 11);
        } else {
            Grow(400, 11);
        }
        CheckInvariants();
        ExpectSoundTree(*Db);
        Db->CloseDatabase();
        return Files();
    }
};

TEST_F(BulkPass, TheFilesEndAsAddingOneElementAtATimeLeavesThem)
{
    const QMap<QString, QByteArray> single = Grown(false);
    const QMap<QString, QByteArray> bulk = Grown(true);
    EXPECT_EQ(single.keys(), bulk.keys());
    // What a pass writes: the records, the tree, the names and the queues.
    for (const char *written : {"info/ElementInfo.dat", "info/contents.dat", "registry/Text.mem", "registry/Text.rtx",
                                "registry/Text.ptr", "registry/Text.lst"})
        EXPECT_TRUE(single.contains(QLatin1String(written))) << written;
    for (auto it = single.cbegin(); it != single.cend(); ++it)
        EXPECT_TRUE(it.value() == bulk.value(it.key())) << it.key().toStdString();
}

// Every text lists as its users exactly the live elements whose title or
// components use it, once for each use: the users that the element records
// give, none lost and none left over.
void ExpectTextUsersOfElements(TDatabase &db)
{
    QMap<int, QList<int>> uses;
    for (int e = 1; e <= db.ItemInfoSize(); ++e) {
        if (db.IsDeleted(e))
            continue;
        TItemInfo r;
        db.GetItemInfo(e, r);
        if (r.TitlePtr > 0)
            uses[r.TitlePtr] << e;
        else if (e == 1)
            uses[1] << 1; // the fixture names the root in the first text (ShowRoot)
        TComponentData own(&db), templ(&db), merged(&db);
        db.MergeComponentData(e, own, templ, merged);
        for (int n = 1; n <= own.DComponentNo(); ++n)
            if (const int text = own.GetTextItem(n); text > 0)
                uses[text] << e;
    }
    TRegistry &texts = *db.TextRegistry;
    int wrong = 0;
    for (int p = 1; p <= texts.GetLastPosition() && wrong < 5; ++p) {
        if (texts.IsDeleted(p))
            continue;
        TQueue users(QString(), InMemory);
        texts.GetFullUserList(p, users);
        QList<int> listed;
        for (int i = 1; i <= users.Size; ++i)
            listed << users.GetItem(i);
        std::sort(listed.begin(), listed.end());
        QList<int> used = uses.value(p);
        std::sort(used.begin(), used.end());
        if (listed != used) {
            ++wrong;
            const auto join = [](const QList<int> &l) {
                QStringList s;
                for (const int e : l)
                    s << QString::number(e);
                return s.join(u' ').left(200).toStdString();
            };
            ADD_FAILURE() << "text " << p << " lists " << listed.size() << " users (" << join(listed) << "), "
                          << used.size() << " elements use it (" << join(used) << ")";
        }
    }
}

// The seed of a test's random choices: QV_TEST_SEED repeats a run, otherwise
// a fixed one. Each test names it in its failures.
unsigned TestSeed(unsigned fixed)
{
    const char *given = std::getenv("QV_TEST_SEED");
    return given ? unsigned(std::strtoul(given, nullptr, 10)) : fixed;
}

// The end of a pass tells the main window of the elements it made; a notice
// that fails there (a read error while the tree's icon is refreshed) is told,
// and the pass ends as it would otherwise: the elements stand written, the
// bulk flags are put back and the program goes on.
TEST_F(BulkPass, ANoticeThatFailsAtTheEndOfAPassIsToldAndTheProgramGoesOn)
{
    ASSERT_TRUE(CreateCollection());
    Grow(5, 2);
    const int before = Db->DataRecord.Total;
    const int shown = Messages.Shown();
    int last = 0;
    {
        TBulkPassScope pass(*Db);
        Grow(20, 4);
        last = Db->ItemInfoSize();
        // Only the notice of the pass's end fails: the elements' own notices
        // came before.
        Main.OnNewParameters = [](int) { throw EReadError(QStringLiteral("Read error in info/ElementInfo.dat")); };
        Main.ParameterChanges.clear();
    }
    Main.OnNewParameters = {};
    EXPECT_EQ(Main.ParameterChanges, QList<int>{last});
    ASSERT_EQ(Messages.Shown(), shown + 1) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Error updating element parameters")))
        << Messages.Last().toStdString();
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("Read error in info/ElementInfo.dat")))
        << Messages.Last().toStdString();
    EXPECT_FALSE(BulkOperationRunning);
    EXPECT_FALSE(SuspendQueueSaving);
    // The program goes on: one more element, and the collection reopens with
    // all of them.
    ASSERT_GT(Db->AddNewElement(-1, 1, dmOnNode, etTopic), 0);
    EXPECT_EQ(Db->DataRecord.Total, before + 21);
    CheckInvariants();
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(Db->DataRecord.Total, before + 21);
    EXPECT_FALSE(Db->IsDeleted(last));
    CheckInvariants();
    ExpectSoundTree(*Db);
}

// A child process grows the collection in one long bulk pass and is killed
// at a random moment of it; the next open finds the collection sound, with
// every element that was there before the pass. Its answers are few, so that
// each soon has more than 70 users and moves them to a users file: no user
// may then name an element whose record never reached the disk, and a kill
// between a member's record and its users file may not leave the member
// counting other users than it lists.
TEST_F(BulkPass, APassKilledMidwayLeavesACollectionTheNextOpenPutsRight)
{
    ASSERT_TRUE(CreateCollection());
    Grow(30, 3);
    const int before = Db->DataRecord.Total;
    Db->CloseDatabase();
    const unsigned seed = TestSeed(20250611);
    std::mt19937 random(seed);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (QV_TEST_SEED), trial " << trial);
        // Killed after a random number of elements, between two writes of
        // the held files or in the middle of one.
        const int reports = 1 + int(random() % 40);
        const unsigned growth = 100 + unsigned(random() % 1000);
        int heard = 0;
        const bool killed = RunChildAndKill(
            [&](int out) {
                QString path = CollectionFile();
                if (!Db->OpenDatabase(path, true))
                    _exit(3);
                // Held pages go to the files every few elements, so that the
                // kill may fall between or inside the writes of the files.
                TTypedFile::BudgetPages = 2;
                TBulkPassScope pass(*Db);
                // Says how far it got every 50 elements; never ends by itself.
                Grow(
                    1000000, growth,
                    [&](int k) {
                        if (k % 50 == 0)
                            TellParent(out, "x");
                    },
                    5);
            },
            [&](const QByteArray &) { return ++heard < reports; }, std::chrono::microseconds(random() % 20000));
        ASSERT_TRUE(killed) << "the child ended by itself";

        ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        CheckInvariants();
        ExpectTextUsersOfElements(*Db);
        ExpectSoundTree(*Db);
        ExpectPriorityQueueOfLiveElements(*Db);
        EXPECT_GE(Db->DataRecord.Total, before);
        EXPECT_FALSE(Messages.Showed(QStringLiteral("could not be put right")))
            << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        Db->CloseDatabase();
        if (HasFatalFailure())
            return;
    }
}

// The recovery after an unclean close drops the users that name no element
// record (past the end of the element file, or deleted), in a chain and in a
// users file, and sets the use counts to match.
TEST_F(BulkPass, TheRecoveryDropsUsersOfElementsThatAreNotThere)
{
    ASSERT_TRUE(CreateCollection());
    Grow(200, 5, {}, 2);
    const int deleted = Db->ItemInfoSize();
    ASSERT_TRUE(Db->DeleteNode(deleted));
    TRegistry &texts = *Db->TextRegistry;
    // A member with a chain and one with a users file, each given users
    // that are no elements: one past the records, one far past, one deleted.
    const int chained = texts.AddMemberWithUser(QStringLiteral("Chained text"), 2);
    int many = texts.AddMemberWithUser(QStringLiteral("Much used text"), 2);
    for (int e = 3; e < 80; ++e)
        texts.AddPositionUser(many, e);
    const int records = Db->ItemInfoSize();
    int position = chained;
    for (const int ghost : {records + 1, records + 900, deleted})
        texts.AddPositionUser(position, ghost);
    position = many;
    for (const int ghost : {records + 1, records + 900, deleted})
        texts.AddPositionUser(position, ghost);
    ASSERT_TRUE(QFile::exists(texts.UsersFileName(many)));
    const auto count = [&](int p) {
        TQueue users(QString(), InMemory);
        return std::pair{texts.GetFullUserList(p, users), users.Size};
    };
    ASSERT_EQ(count(chained), std::pair(4, 4));
    ASSERT_EQ(count(many), std::pair(81, 81));
    Db->KeepOpenMarker();
    Db->CloseDatabase();

    ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("users of no element dropped")))
        << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    TRegistry &reopened = *Db->TextRegistry;
    TQueue users(QString(), InMemory);
    EXPECT_EQ(reopened.GetFullUserList(chained, users), 1);
    EXPECT_EQ(users.Size, 1);
    EXPECT_EQ(reopened.GetFullUserList(many, users), 78);
    EXPECT_EQ(users.Size, 78);
    CheckInvariants();
}

// After an unclean close every member counts exactly the users it lists: a
// count that ran ahead of its chain comes back to it, a users file left
// beside the chain that the record points at (one whose users moved into
// the chain) goes, and a count with no list at all (a list lost before this
// program wrote lists ahead of their counts) is cleared.
TEST_F(BulkPass, TheRecoverySetsEveryCountToTheUsersListed)
{
    ASSERT_TRUE(CreateCollection());
    Grow(60, 5, {}, 2);
    TRegistry &texts = *Db->TextRegistry;
    const auto member = [&](const QString &name, const QList<int> &users) {
        int p = texts.AddMemberWithUser(name, users.first());
        for (const int e : users.mid(1))
            texts.AddPositionUser(p, e);
        return p;
    };
    const int ahead = member(QStringLiteral("Counted ahead"), {2, 3, 4});
    texts.ChangeRecordAt(ahead, [](TRegistryMemberRecord &r) { r.UserCount = 5; });
    const int folded = member(QStringLiteral("Folded back"), {5, 6, 7, 8});
    {
        QFile stale(texts.UsersFileName(folded));
        QDir().mkpath(QFileInfo(stale).path());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        for (int e = 5; e < 30; ++e) {
            char b[4];
            PutLE<int32_t>(b, e);
            stale.write(b, 4);
        }
    }
    const int lost = member(QStringLiteral("Lost its list"), {9});
    texts.ChangeRecordAt(lost, [](TRegistryMemberRecord &r) {
        r.UserCount = 71;
        r.UserListHead = 0;
    });
    Db->KeepOpenMarker();
    Db->CloseDatabase();

    ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Text registry: 2 use counts set to the users listed")))
        << Messages.Texts.join(QStringLiteral("\n")).toStdString();
    TRegistry &reopened = *Db->TextRegistry;
    const auto listed = [&](int p) {
        TQueue users(QString(), InMemory);
        const int count = reopened.GetFullUserList(p, users);
        QList<int> list;
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return std::pair{count, list};
    };
    EXPECT_EQ(listed(ahead), std::pair(3, QList<int>{2, 3, 4}));
    EXPECT_EQ(listed(folded), std::pair(4, QList<int>{5, 6, 7, 8}));
    EXPECT_FALSE(QFile::exists(reopened.UsersFileName(folded)));
    EXPECT_EQ(listed(lost), std::pair(0, QList<int>{}));
    CheckInvariants();
}

// A disk that fills up in the middle of a long import: the import stops at
// the element it could not make and says how many items it wrote; the
// collection closes normally, and after the next open everything agrees -
// the header, the element records, the tree, the queues, the registries and
// their users - and every item whose record was written has its texts, the
// items from before the import among them. The file size limit of a child
// process stands for the full disk, a little above the largest file of the
// collection, with the held pages written back often or rarely and texts
// long or short, so that different files meet it first.
struct TDiskFull {
    const char *Name;
    int BudgetPages;
    int64_t AboveLargest;
    int TextLength;
};

const TDiskFull DiskFullCases[] = {
    {"short texts, written back often, 10 KB above the largest file", 2, 10 << 10, 8},
    {"short texts, written back rarely, 10 KB above", 512, 10 << 10, 8},
    {"short texts, written back often, 150 KB above", 2, 150 << 10, 8},
    {"long texts, written back often, 40 KB above", 2, 40 << 10, 300},
    {"long texts, written back rarely, 200 KB above", 512, 200 << 10, 300},
    {"long texts, written back often, 700 KB above", 2, 700 << 10, 300},
};

TEST_F(BulkPass, AFullDiskStopsAnImportAtAnElementAndLeavesACollectionThatAgrees)
{
    QTemporaryDir sources;
    for (const TDiskFull &c : DiskFullCases) {
        SCOPED_TRACE(c.Name);
        if (Db && Db->Opened())
            Db->CloseDatabase();
        QDir(CollectionFolder()).removeRecursively();
        QFile::remove(CollectionFile());
        RandSeed(7);
        ASSERT_TRUE(CreateCollection());
        Grow(40, 9);
        QMap<int, std::pair<QString, QString>> earlier;
        for (int e = 2; e <= Db->ItemInfoSize(); ++e) {
            if (Db->GetElementType(e) != etItem)
                continue;
            QString q, a;
            Db->GetQA(e, q, a);
            earlier.insert(e, {q, a});
        }
        ASSERT_FALSE(earlier.isEmpty());
        Db->CloseDatabase();
        // 3,000 items, whose few answers soon have users files.
        const QString file = sources.filePath(QStringLiteral("qa.txt"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray padding(c.TextLength, 'x');
            for (int k = 0; k < 3000; ++k)
                f.write("Q: Question " + QByteArray::number(k) + ' ' + padding + "?\r\nA: Answer "
                        + QByteArray::number(k % 7) + "\r\n");
        }
        int64_t largest = QFileInfo(CollectionFile()).size();
        QDirIterator it(CollectionFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            largest = std::max<int64_t>(largest, QFileInfo(it.next()).size());

        bool exited = false;
        const QList<QByteArray> told = RunChild(
            [&](int out) {
                QString path = CollectionFile();
                if (!Db->OpenDatabase(path, true))
                    _exit(3);
                TTypedFile::BudgetPages = c.BudgetPages;
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = rlim_t(largest + c.AboveLargest);
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(5);
                ImportQATextFile(file, false);
                Db->CloseDatabase();
                for (const QString &text : std::as_const(Messages.Texts))
                    TellParent(out, text.simplified().toUtf8());
            },
            exited);
        ASSERT_TRUE(exited) << "the child did not end normally";
        // The import says that it stopped, how many items it wrote and what
        // failed.
        int written = -1;
        QByteArray failure;
        for (const QByteArray &line : told) {
            const qsizetype at = line.indexOf("Import stopped: ");
            if (at < 0)
                continue;
            const QList<QByteArray> words = line.mid(at + 16).split(' ');
            written = words.first().toInt();
            failure = words.mid(3).join(' ');
        }
        ASSERT_GE(written, 0) << "the limit did not stop the import: " << told.join('\n').toStdString();
        EXPECT_FALSE(failure.isEmpty()) << told.join('\n').toStdString();

        ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        EXPECT_FALSE(Messages.Showed(QStringLiteral("could not be put right")))
            << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        CheckInvariants();
        ExpectTextUsersOfElements(*Db);
        ExpectSoundTree(*Db);
        ExpectPriorityQueueOfLiveElements(*Db);
        // Every item that is there has its texts: those from before as they
        // were, the imported ones as many as the import said it left.
        int imported = 0;
        for (int e = 2; e <= Db->ItemInfoSize(); ++e) {
            if (Db->IsDeleted(e) || Db->GetElementType(e) != etItem)
                continue;
            QString q, a;
            Db->GetQA(e, q, a);
            if (earlier.contains(e)) {
                EXPECT_EQ(std::pair(q, a), earlier.value(e)) << "element " << e;
                continue;
            }
            ++imported;
            EXPECT_TRUE(q.contains(QStringLiteral("Question"))) << "element " << e << ": " << q.toStdString();
            EXPECT_TRUE(a.contains(QStringLiteral("Answer"))) << "element " << e << ": " << a.toStdString();
        }
        EXPECT_EQ(imported, written);
        for (auto e = earlier.cbegin(); e != earlier.cend(); ++e)
            EXPECT_FALSE(Db->IsDeleted(e.key())) << "element " << e.key();
        if (HasFatalFailure())
            return;
    }
}

} // namespace
