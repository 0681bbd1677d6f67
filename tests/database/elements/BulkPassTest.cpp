// A bulk pass (TBulkPassScope) holds the element files and the text registry
// in memory while it adds elements: the collection's files end byte for byte
// as adding the same elements one at a time leaves them, and a process killed
// in the middle of a pass leaves a collection that the next open puts right.
#include "database/CollectionFixture.h"
#include "database/CollectionInvariants.h"
#include "database/TreeInvariants.h"
#include "support/KilledChild.h"

#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <random>

namespace {

class BulkPass : public CollectionFixture {
protected:
    // Adds count elements under random earlier elements (the root among
    // them), items with a title, a question and an answer, topics with a
    // title; tell(k) after each. The same seed makes the same elements.
    void Grow(int count, unsigned seed, const std::function<void(int)> &tell = {})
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
                data.A[0] = QStringLiteral("Answer %1").arg(random() % 300);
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

// A child process grows the collection in one long bulk pass and is killed
// at a random moment of it; the next open finds the collection sound, with
// every element that was there before the pass.
TEST_F(BulkPass, APassKilledMidwayLeavesACollectionTheNextOpenPutsRight)
{
    ASSERT_TRUE(CreateCollection());
    Grow(30, 3);
    const int before = Db->DataRecord.Total;
    Db->CloseDatabase();
    std::mt19937 random(std::random_device{}());
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        // Killed after a random number of elements, between two writes of
        // the held files or in the middle of one.
        const int reports = 1 + int(random() % 40);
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
                Grow(1000000, 100 + unsigned(trial), [&](int k) {
                    if (k % 50 == 0)
                        TellParent(out, "x");
                });
            },
            [&](const QByteArray &) { return ++heard < reports; }, std::chrono::microseconds(random() % 20000));
        ASSERT_TRUE(killed) << "the child ended by itself";

        ASSERT_TRUE(Open(CollectionFile())) << Messages.Texts.join(QStringLiteral("\n")).toStdString();
        CheckInvariants();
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

} // namespace
