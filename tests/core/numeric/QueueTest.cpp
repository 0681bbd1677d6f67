/*
 * Checks TQueue, a list of 32-bit numbers with positions from 1 that can be bound to a file,
 * through its contents, its messages and the bytes on disk. Some changes save at once and others
 * wait for the next save; a save either writes into the existing file or replaces it, and an empty
 * queue has no file. Later tests hold the position index and the order blocks against plain
 * searches and against a queue without blocks. SuspendQueueSaving is global to all queues, so the
 * fixture resets it after each test.
 */
#include "core/numeric/Queue.h"

#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace {

using Items = std::vector<int32_t>;

// The file format is bare little-endian numbers of four bytes with no header, so the number 1 is
// stored as 01 00 00 00.
QByteArray raw(const Items &values)
{
    QByteArray out;
    for (const int32_t v : values) {
        char b[4];
        PutLE<int32_t>(b, v);
        out.append(b, 4);
    }
    return out;
}

// The numbers of a queue file; nullopt when the file does not exist.
std::optional<Items> fileItems(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    Items out;
    // An incomplete number at the end is passed over: 14 bytes give three numbers. An existing
    // file of no bytes gives an empty list, which differs from nullopt.
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        out.push_back(GetLE<int32_t>(bytes.constData() + i));
    return out;
}

// The file is closed, and its data written out, when f goes out of scope, so a queue made
// afterwards sees all of it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Reads through GetItem and stops at Size, so spare slots beyond the end do not show and the
// result does not depend on how the queue stores its order.
Items contents(const TQueue &q)
{
    Items out;
    for (int p = 1; p <= q.Size; ++p)
        out.push_back(q.GetItem(p));
    return out;
}

// NotUnique lets repeated numbers in. On an OnDisk queue each Add saves, so the file is up to date
// when this returns.
void fill(TQueue &q, const Items &values)
{
    for (const int32_t v : values)
        q.Add(v, NotUnique);
}

// Gives each test a fresh folder, the service doubles and a recorder for messages. The queues are
// locals of the tests, so their destructors, which may still save, run before TearDown and before
// the folder is removed.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs after a failed assertion too, so a test that stops halfway cannot leave saving
    // suspended for the next one.
    void TearDown() override { SuspendQueueSaving = false; }
    QString path(const QString &name) const { return dir.filePath(name); }

    TServiceDoubles S;
    TMessageRecorder boxes;
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Files.

TEST_F(QueueTest, OnDiskQueueInAMissingFolderMakesTheFolderButNoFile)
{
    const QString file = path("info/sub/pending.dat");
    TQueue q(file, OnDisk);
    EXPECT_EQ(q.TheType, OnDisk);
    EXPECT_EQ(q.Size, 0);
    EXPECT_TRUE(QFileInfo(path("info/sub")).isDir());
    EXPECT_FALSE(QFile::exists(file));
    // The constructor made the folder; the file itself appears with the first saved item.
    q.Add(5, NotUnique);
    EXPECT_EQ(fileItems(file), Items({5}));
}

TEST_F(QueueTest, QueueStartsWithTheFileContents)
{
    // The two extra bytes are too few for a fourth number, so both kinds of queue must report
    // three.
    writeFile(path("q.dat"), raw({7, -3, 2147483647}) + QByteArray("\x01\x02", 2));
    for (const TQueueType type : {InMemory, OnDisk}) {
        TQueue q(path("q.dat"), type);
        EXPECT_EQ(q.Size, 3);
        EXPECT_EQ(contents(q), Items({7, -3, 2147483647}));
        EXPECT_EQ(q.First(), 7);
        EXPECT_EQ(q.Last(), 2147483647);
    }
    TQueue none(QString(), OnDisk);
    EXPECT_EQ(none.Size, 0);
    none.Add(1, NotUnique); // nothing to write to
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(QueueTest, FileFollowsEverySavingChange)
{
    const QString file = path("q.dat");
    TQueue q(file, OnDisk);
    // file is the state expected on disk after the step; nullopt means that the file is gone.
    struct Step {
        const char *name;
        std::function<void()> change;
        std::optional<Items> file;
    };
    // The steps run in order on one queue, each starting from the result before it. Push and
    // Insert move a number that is already present, while PushExt with true adds it again: from 3,
    // 7, 9, Push(7) gives 7, 3, 9 and PushExt then gives 7, 7, 3, 9. Position 10 in a queue of
    // three means the end.
    const Step steps[] = {
        {"add", [&] { fill(q, {3, 7, 9}); }, Items{3, 7, 9}},
        {"push moves", [&] { q.Push(7); }, Items{7, 3, 9}},
        {"push duplicate", [&] { q.PushExt(7, true); }, Items{7, 7, 3, 9}},
        {"pop", [&] { EXPECT_EQ(q.Pop(), 7); }, Items{7, 3, 9}},
        {"insert moves", [&] { q.Insert(9, 1); }, Items{9, 7, 3}},
        {"insert beyond", [&] { q.Insert(4, 10); }, Items{9, 7, 3, 4}},
        {"insert inside", [&] { q.Insert(5, 2); }, Items{9, 5, 7, 3, 4}},
        {"remove", [&] { EXPECT_TRUE(q.Remove(7)); }, Items{9, 5, 3, 4}},
        {"remove absent", [&] { EXPECT_FALSE(q.Remove(8)); }, Items{9, 5, 3, 4}},
        {"remove at", [&] { q.RemoveAt(2); }, Items{9, 3, 4}},
        {"remove at 0", [&] { q.RemoveAt(0); }, Items{9, 3, 4}},
        {"add unique present", [&] { q.Add(3, Unique); }, Items{9, 3, 4}},
        {"add not unique", [&] { q.Add(3, NotUnique); }, Items{9, 3, 4, 3}},
        {"pop all but one", [&] { q.Pop(), q.Pop(), q.Pop(); }, Items{3}},
        {"last removal deletes", [&] { q.Remove(3); }, std::nullopt},
        {"pop of empty", [&] { EXPECT_EQ(q.Pop(), 0); }, std::nullopt},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_EQ(fileItems(file), s.file) << s.name;
        // No file goes with an empty queue, so nullopt is compared as an empty list.
        EXPECT_EQ(contents(q), s.file.value_or(Items{})) << s.name;
    }
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(QueueTest, RemovingBeyondTheEndIsReported)
{
    TQueue q(path("q.dat"), OnDisk);
    fill(q, {1, 2});
    // Position 3 lies just beyond a queue of two and is reported; a negative position gets a
    // different message. Neither changes the items or the file.
    q.RemoveAt(3);
    EXPECT_EQ(boxes.Texts, QStringList({"Removing from beyond the queue's end at position #3"}));
    q.RemoveAt(-1);
    EXPECT_EQ(boxes.Last(), "Error removing from the queue at position -1");
    EXPECT_EQ(fileItems(path("q.dat")), Items({1, 2}));
}

TEST_F(QueueTest, BulkChangesWaitForTheNextSavingChange)
{
    const QString file = path("q.dat");
    TQueue q(file, OnDisk);
    TQueue other(QString(), InMemory);
    fill(other, {1, 50});
    fill(q, {1, 2, 3});
    // The changes pile up on the same queue, and after each one the file must still hold the 1, 2,
    // 3 that fill saved.
    const std::function<void()> bulk[] = {
        [&] { q.SetItem(5, 8); },
        [&] { q.Reverse(); },
        [&] { q.Resize(6); },
        [&] { q.AddQueue(other, NotUnique); },
        [&] { q.CleanZeros(); },
        [&] { q.Truncate(); },
        [&] { q.PopBottom(); },
        [&] { q.Randomize(); },
        [&] { q.RemoveDuplicates(); },
        [&] { q.Reset(); },
    };
    for (const auto &change : bulk) {
        change();
        EXPECT_EQ(fileItems(file), Items({1, 2, 3}));
    }
    q.Clear(false);
    fill(q, {4, 6, 2});
    // In memory the queue is now 9, 6, 2. Push(6) moves the 6 to the front and saves, so the file
    // gets both changes at once as 6, 9, 2.
    q.SetItem(1, 9);
    EXPECT_EQ(fileItems(file), Items({4, 6, 2}));
    q.Push(6); // the next saving change writes the bulk change too
    EXPECT_EQ(fileItems(file), Items({6, 9, 2}));

    // Clearing alone leaves the old file in place; the save after it removes the file.
    q.Clear(true);
    EXPECT_EQ(fileItems(file), Items({6, 9, 2}));
    q.Save(); // an empty queue has no file
    EXPECT_EQ(fileItems(file), std::nullopt);
}

TEST_F(QueueTest, DestroyingAnOnDiskQueueSavesIt)
{
    const QString file = path("q.dat");
    {
        TQueue q(file, OnDisk);
        fill(q, {1, 2});
        // Setting position 3 in a queue of two lengthens it without saving, so the third item can
        // reach the file only through the destructor.
        q.SetItem(3, 3);
    }
    EXPECT_EQ(fileItems(file), Items({1, 2, 3}));
    {
        TQueue q(file, OnDisk);
        // The destructor of an emptied queue removes the file instead of writing one of no bytes.
        q.Clear(false);
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(QueueTest, InMemoryQueueWritesOnlyWhenForced)
{
    const QString file = path("q.dat");
    writeFile(file, raw({1, 2}));
    {
        // Neither the changes nor the destructor of an InMemory queue may touch the file it was
        // read from.
        TQueue q(file, InMemory);
        q.Add(3, NotUnique);
        q.Pop();
        EXPECT_EQ(fileItems(file), Items({1, 2}));
    }
    EXPECT_EQ(fileItems(file), Items({1, 2}));
    TQueue q(file, InMemory);
    q.Push(9);
    q.ForceSave();
    EXPECT_EQ(fileItems(file), Items({9, 1, 2}));
    q.SaveToFile(path("copy.dat"));
    EXPECT_EQ(fileItems(path("copy.dat")), Items({9, 1, 2}));
    // ForceSave follows the same rule for an empty queue: the file is removed.
    q.Clear(false);
    q.ForceSave();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(QueueTest, SuspendedSavingWritesNothingButSaveToFile)
{
    const QString file = path("q.dat");
    TQueue q(file, OnDisk);
    fill(q, {1});
    // The flag holds back even ForceSave, while the contents in memory go on changing. SaveToFile
    // names its target outright and is not held back.
    SuspendQueueSaving = true;
    q.Add(2, NotUnique);
    q.ForceSave();
    EXPECT_EQ(contents(q), Items({1, 2}));
    EXPECT_EQ(fileItems(file), Items({1}));
    q.SaveToFile(path("copy.dat"));
    EXPECT_EQ(fileItems(path("copy.dat")), Items({1, 2}));
    // The withheld change is still pending, so a plain Save writes it once the flag is down.
    SuspendQueueSaving = false;
    q.Save();
    EXPECT_EQ(fileItems(file), Items({1, 2}));
}

TEST_F(QueueTest, SaveToFileLeavesTheBoundFileToCatchUp)
{
    const QString file = path("q.dat");
    TQueue q(file, OnDisk);
    fill(q, {1, 2});
    // This change is pending for the bound file. Saving a copy elsewhere must not mark it as done,
    // or the Save below would skip it and q.dat would stay at 1, 2.
    q.SetItem(1, 9);
    q.SaveToFile(path("copy.dat"));
    EXPECT_EQ(fileItems(path("copy.dat")), Items({9, 2}));
    q.Save();
    EXPECT_EQ(fileItems(file), Items({9, 2}));

    q.SaveToFile("");
    EXPECT_EQ(boxes.Texts, QStringList({"Empty filename in TQueue.SaveToFile"}));
    TQueue empty(QString(), InMemory);
    // copy.dat exists from the earlier call, so this checks that saving an empty queue removes the
    // target.
    empty.SaveToFile(path("copy.dat")); // an empty queue has no file
    EXPECT_FALSE(QFile::exists(path("copy.dat")));
}

TEST_F(QueueTest, LoadingFiles)
{
    const QString file = path("q.dat");
    writeFile(path("other.dat"), raw({5, 6}));
    {
        TQueue q(file, OnDisk);
        fill(q, {1});
        // Loading replaces the contents but not the binding: Filename still names q.dat, which
        // keeps its old item until the queue is destroyed.
        q.LoadFromFile(path("other.dat"));
        EXPECT_EQ(contents(q), Items({5, 6}));
        EXPECT_EQ(q.Filename, file);
        EXPECT_EQ(fileItems(file), Items({1}));
    }
    // The loaded contents reach the bound file when the queue goes.
    EXPECT_EQ(fileItems(file), Items({5, 6}));

    TQueue q(QString(), InMemory);
    fill(q, {3});
    // A missing file empties the queue, and the load leaves an empty file at that path: the helper
    // returns an empty list, not nullopt.
    q.LoadFromFile(path("missing.dat"));
    EXPECT_EQ(q.Size, 0);
    EXPECT_EQ(fileItems(path("missing.dat")), Items({}));
}

TEST_F(QueueTest, AnUnreadableFileIsNeverOverwritten)
{
    const QString file = path("q.dat");
    writeFile(file, raw({1, 2, 3}));
    // Mode 0444 still allows reading; it is writing that is refused. The test needs an ordinary
    // user, since root is not bound by file modes.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    {
        TQueue q(file, OnDisk);
        // The queue falls back to InMemory, so its destructor does not write the empty contents
        // over the three numbers in the file.
        EXPECT_EQ(q.TheType, InMemory);
        EXPECT_EQ(q.Size, 0);
        EXPECT_TRUE(boxes.Showed("Cannot reload memory block from " + file));
    }
    ::chmod(QFile::encodeName(file).constData(), 0644);
    EXPECT_EQ(fileItems(file), Items({1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Saving in place.

// The file's identity: a whole rewrite replaces the file, a write in place
// keeps it.
ino_t fileId(const QString &file)
{
    struct stat st {};
    // A file that cannot be examined gives 0.
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// Unlike fileItems this keeps incomplete numbers at the end, so stray bytes left by a save would
// show. A missing file reads as empty.
QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both ways of saving must leave the same bytes, those of the current contents. The inode tells
// which way was taken.
TEST_F(QueueTest, SavedFileIsTheWholeRewriteInPlaceOrNot)
{
    struct Case {
        const char *name;
        std::function<void(TQueue &)> change;
        // Writing in place is expected where the length holds and few positions change, or where
        // only the end changes. Moving 60 to the end alters positions 6 to 10, half of the ten,
        // and stays in place; moving 10 to the end alters all ten and does not. Writes made
        // straight to Items bypass the queue's own changes, so these cases expect a whole rewrite.
        bool inPlace;
    };
    // A queue of 10..100; each change ends with a save.
    const Case cases[] = {
        {"set item", [](TQueue &q) { q.SetItem(5, 99), q.Save(); }, true},
        {"move back", [](TQueue &q) { q.Insert(30, 7); }, true},
        {"move forward", [](TQueue &q) { q.Insert(80, 4); }, true},
        {"move to the end", [](TQueue &q) { q.Insert(60, 50); }, true},
        {"push moves to the front", [](TQueue &q) { q.Push(40); }, true},
        {"moves one after another", [](TQueue &q) { q.Insert(20, 5), q.Insert(90, 8), q.Push(20); }, true},
        {"append", [](TQueue &q) { q.Add(7, NotUnique), q.Add(8, NotUnique); }, true},
        {"off the end", [](TQueue &q) { q.PopBottom(), q.PopBottom(), q.Save(); }, true},
        {"zeros cut off the end", [](TQueue &q) { q.SetItem(10, 0), q.SetItem(9, 0), q.Truncate(), q.Save(); }, true},
        {"last items subtracted", [](TQueue &q) {
             // 100 and 90 are the last two items, taken here from the end inwards, so what remains
             // in the file keeps its place.
             TQueue last(QString(), InMemory);
             fill(last, {100, 90});
             q.SubtractQueue(last);
         }, true},
        {"grown and cut back", [](TQueue &q) { q.SetItem(12, 3), q.Resize(10), q.Save(); }, true},
        {"move over half the queue", [](TQueue &q) { q.Insert(10, 10); }, false},
        {"removal inside", [](TQueue &q) { q.Remove(30); }, false},
        {"pop", [](TQueue &q) { q.Pop(); }, false},
        {"insertion inside", [](TQueue &q) { q.Insert(5, 3); }, false},
        {"push of a new item", [](TQueue &q) { q.Push(5); }, false},
        {"change inside and append", [](TQueue &q) { q.SetItem(2, 7), q.Add(8, NotUnique); }, false},
        {"zeros cleaned inside", [](TQueue &q) { q.SetItem(3, 0), q.CleanZeros(), q.Save(); }, false},
        {"reversed", [](TQueue &q) { q.Reverse(), q.Save(); }, false},
        {"written behind the queue first", [](TQueue &q) { q.Items.SetItem(4, 77), q.SetItem(6, 5), q.Save(); }, false},
        {"written behind the queue last", [](TQueue &q) { q.SetItem(6, 5), q.Items.SetItem(4, 77), q.Save(); }, false},
        // Nothing to write: the file holds these very items already.
        {"marked changed behind the queue", [](TQueue &q) { q.Items.modified = true, q.Save(); }, true},
        {"cleared and filled", [](TQueue &q) { q.Clear(false), fill(q, {1, 2}); }, false},
    };
    for (const Case &c : cases) {
        // Each case has a file of its own, so no case starts from the inode or the contents left
        // by another.
        const QString file = path(QStringLiteral("%1.dat").arg(c.name));
        writeFile(file, raw({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
        TQueue q(file, OnDisk);
        // Taken after the queue has loaded and before the change, so that only the saves of this
        // case can alter it.
        const ino_t before = fileId(file);
        c.change(q);
        EXPECT_EQ(fileBytes(file), raw(contents(q))) << c.name;
        EXPECT_EQ(fileId(file) == before, c.inPlace) << c.name;
        EXPECT_FALSE(q.Items.modified) << c.name;
        EXPECT_EQ(boxes.Shown(), 0) << c.name;
    }
}

TEST_F(QueueTest, AFileChangedBehindTheQueueIsRewrittenWhole)
{
    const QString file = path("q.dat");
    writeFile(file, raw({1, 2, 3, 4}));
    TQueue q(file, OnDisk);
    {
        // The block closes the file before the queue saves. The file now has 20 bytes where the
        // queue loaded 16; writing position 2 in place would leave the foreign 9 at the end.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(raw({9}));
    }
    q.SetItem(2, 7);
    q.Save();
    EXPECT_EQ(fileBytes(file), raw({1, 7, 3, 4}));

    // With the file gone there is nothing to write into, so the save has to bring back all four
    // items and not just the changed one.
    QFile::remove(file);
    q.SetItem(3, 8);
    q.Save();
    EXPECT_EQ(fileBytes(file), raw({1, 7, 8, 4}));

    // A read-only file is refused, not written in place.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    q.SetItem(1, 5);
    q.Save();
    EXPECT_EQ(boxes.Shown(), 1);
    // The refused save must leave the change marked as pending. That is what lets the same Save
    // succeed below, once the file can be written again.
    EXPECT_TRUE(q.Items.modified);
    ::chmod(QFile::encodeName(file).constData(), 0644);
    EXPECT_EQ(fileBytes(file), raw({1, 7, 8, 4}));
    q.Save();
    EXPECT_EQ(fileBytes(file), raw({5, 7, 8, 4}));
}

TEST_F(QueueTest, TrailingBytesOfALoadedFileGoWithTheNextSave)
{
    const QString file = path("q.dat");
    // The file has 14 bytes, three numbers and two over. Changing the first number alone would
    // keep the tail, so the save must also bring the file down to 12 bytes.
    writeFile(file, raw({1, 2, 3}) + "xy");
    TQueue q(file, OnDisk);
    q.SetItem(1, 4);
    q.Save();
    EXPECT_EQ(fileBytes(file), raw({4, 2, 3}));
}

// ---------------------------------------------------------------------------
// Reading and the single operations.

TEST_F(QueueTest, EmptyQueueReadsZero)
{
    // 0 doubles as the answer for nothing there, so a caller cannot tell it from a stored 0.
    // Positions outside 1 to Size read as 0 too, without a message.
    TQueue q(QString(), InMemory);
    EXPECT_EQ(q.GetItem(1), 0);
    EXPECT_EQ(q.Pop(), 0);
    EXPECT_EQ(q.PopBottom(), 0);
    EXPECT_EQ(q.First(), 0);
    EXPECT_EQ(q.Last(), 0);
    EXPECT_EQ(q.RandomPick(), 0);
    EXPECT_EQ(q.RandomPickRemove(), 0);
    fill(q, {4});
    EXPECT_EQ(q.GetItem(2), 0);
    EXPECT_EQ(q.GetItem(0), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

// Each sequence runs on a queue with the position index; after every step
// Locate and InQueue must answer as a plain search of the contents does, for
// numbers present once, repeated, absent, negative and far beyond the length.
TEST_F(QueueTest, IndexedLocateAgreesWithAPlainSearchAfterEveryChange)
{
    using TStep = std::function<void(TQueue &)>;
    // Start fills the queue before the index is switched on; the steps then run one after another
    // on that queue.
    struct TCase {
        const char *Name;
        Items Start;
        std::vector<TStep> Steps;
    };
    const QString other = path("other.dat");
    // The repeated 9 checks that the index gives the first occurrence after a load as well.
    writeFile(other, raw({9, 8, 9, -4}));
    const std::vector<TCase> cases = {
        {"moves back and forth",
         {1, 2, 3, 4, 5, 6},
         {[](TQueue &q) { q.Insert(2, 5); }, [](TQueue &q) { q.Insert(6, 1); }, [](TQueue &q) { q.Insert(4, 99); },
          [](TQueue &q) { q.Push(5); }, [](TQueue &q) { q.Insert(1, 1); }, [](TQueue &q) { q.Insert(3, 0); }}},
        {"moves among repeated numbers",
         {7, 2, 7, 3, 2, 7},
         {[](TQueue &q) { q.Insert(7, 4); }, [](TQueue &q) { q.Insert(2, 6); }, [](TQueue &q) { q.Push(3); },
          [](TQueue &q) { q.Insert(7, 99); }, [](TQueue &q) { q.PushExt(2, true); }, [](TQueue &q) { q.Push(2); }}},
        {"insertions and removals inside",
         {10, 20, 30, 20},
         {[](TQueue &q) { q.Insert(15, 2); }, [](TQueue &q) { q.Push(5); }, [](TQueue &q) { q.Remove(20); },
          [](TQueue &q) { q.RemoveAt(2); }, [](TQueue &q) { q.Pop(); }, [](TQueue &q) { q.PopBottom(); },
          [](TQueue &q) { q.Insert(30, 1); }}},
        {"additions at the end",
         {1, 2},
         {[](TQueue &q) { q.Add(3, Unique); }, [](TQueue &q) { q.Add(1, NotUnique); },
          [](TQueue &q) { q.Add(2147483647, NotUnique); }, [](TQueue &q) { q.Add(-6, Unique); },
          [](TQueue &q) { q.Insert(1, 2); }, [](TQueue &q) { q.Add(1, Unique); }}},
        {"taken off the end",
         {8, 9, 8, 9, 9},
         {[](TQueue &q) { q.PopBottom(); }, [](TQueue &q) { q.PopBottom(); }, [](TQueue &q) { q.PopBottom(); },
          [](TQueue &q) { q.Add(9, NotUnique); }, [](TQueue &q) { q.PopBottom(); }, [](TQueue &q) { q.PopBottom(); },
          [](TQueue &q) { q.PopBottom(); }, [](TQueue &q) { q.Add(8, Unique); }}},
        {"bulk changes",
         {4, 0, 5, 4, 6, 0},
         {[](TQueue &q) { q.Reverse(); }, [](TQueue &q) { q.Randomize(); }, [](TQueue &q) { q.CleanZeros(); },
          [](TQueue &q) { q.RemoveDuplicates(); }, [](TQueue &q) { q.SetItem(5, 0); }, [](TQueue &q) { q.Truncate(); },
          [](TQueue &q) {
              // SortQueue refuses keys of another length, so they are cut to fit. Here the queue
              // is down to three items: two zeros and the second 4 have gone, and Truncate removed
              // the zeros that SetItem added. The keys used are 1, 3, 2.
              TQueue keys(QString(), InMemory);
              fill(keys, {1, 3, 2, 4, 5});
              keys.Resize(q.Size);
              q.SortQueue(keys);
          },
          [](TQueue &q) {
              // The 6 is present already and the second 11 repeats the first, so one item is
              // added.
              TQueue more(QString(), InMemory);
              fill(more, {6, 11, 11});
              q.AddQueue(more, Unique);
          },
          [](TQueue &q) {
              TQueue less(QString(), InMemory);
              fill(less, {11, 4});
              q.SubtractQueue(less);
          },
          [](TQueue &q) { q.Resize(q.Size + 2); }, [](TQueue &q) { q.Clear(false); }, [](TQueue &q) { q.Add(4, Unique); }}},
        {"loads and writes by others",
         {1, 2, 3},
         {[&other](TQueue &q) { q.LoadFromFile(other); }, [](TQueue &q) { q.Insert(-4, 1); },
          [](TQueue &q) { q.Items.SetItem(2, 77); }, [](TQueue &q) { q.Insert(8, 1); },
          [](TQueue &q) { q.Items.Delete(1, q.Size); }, [](TQueue &q) { q.Size = 1; },
          [](TQueue &q) { q.Size = 3; }, [](TQueue &q) { q.Reset(); },
          [](TQueue &q) {
              q.Items.ArrayData[0] = 42; // unseen until the index is dropped
              q.UsePositionIndex(false);
              q.UsePositionIndex(true);
          }}},
    };
    const Items probes = {-6, -4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 20, 30, 42, 77, 2147483647};
    for (const TCase &c : cases) {
        TQueue q(QString(), InMemory);
        fill(q, c.Start);
        q.UsePositionIndex(true);
        // Step 0 checks the index on the starting contents before anything changes, which is why
        // the loop runs to Steps.size() inclusive.
        for (size_t step = 0; step <= c.Steps.size(); ++step) {
            if (step > 0)
                c.Steps[step - 1](q);
            const Items now = contents(q);
            for (const int32_t v : probes) {
                const auto found = std::find(now.begin(), now.end(), v);
                // Locate counts from 1 and uses 0 for absent, so the offset found by the search is
                // raised by one.
                const int expected = found == now.end() ? 0 : int(found - now.begin()) + 1;
                ASSERT_EQ(q.Locate(v), expected) << c.Name << ", step " << step << ", number " << v;
                ASSERT_EQ(q.InQueue(v), expected != 0) << c.Name << ", step " << step << ", number " << v;
            }
        }
    }
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(QueueTest, LocateFindsTheFirstOccurrenceWithinTheQueue)
{
    TQueue q(QString(), InMemory);
    fill(q, {5, 6, 5});
    EXPECT_EQ(q.Locate(5), 1);
    EXPECT_EQ(q.Locate(6), 2);
    EXPECT_TRUE(q.InQueue(6));
    q.PopBottom();
    q.PopBottom();
    EXPECT_EQ(q.Locate(6), 0); // slots beyond the queue do not count
    EXPECT_FALSE(q.InQueue(6));
    // Growing again takes in slots that held 6 and 5; they must come back as zeros and not as the
    // old numbers.
    q.Resize(3);
    EXPECT_EQ(contents(q), Items({5, 0, 0}));
}

// Many numbers looked up at once give what Locate gives one by one, whether
// the queue keeps an index, order blocks or neither: first occurrences,
// numbers beyond the queue's end, absent, negative and very large numbers.
TEST_F(QueueTest, LocateManyAgreesWithLocate)
{
    std::mt19937 random(7);
    // Mode 0 has neither aid, mode 1 the position index and mode 2 the order blocks.
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        TQueue q(QString(), InMemory);
        q.UsePositionIndex(mode == 1);
        q.UseOrderBlocks(mode == 2);
        std::vector<int32_t> numbers(3000);
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), random);
        if (mode != 2) // the blocks hold each number once
            numbers.insert(numbers.end(), {17, 42, 17});
        fill(q, numbers);
        q.Insert(5000, 100); // an insertion moves a long queue into its blocks
        q.PopBottom(); // a slot beyond the end keeps its number
        // numbers.back() is the item that PopBottom has just taken. In mode 2 it is now absent and
        // must give 0; in the other modes it is a repeated 17, whose first occurrence is still
        // there.
        std::vector<int32_t> sought = {17, 42, 5000, 2900, 1, -5, 0, 3001, 2000000000, numbers.back()};
        for (int k = 0; k < 200; ++k)
            sought.push_back(int32_t(random() % 3200) - 100);
        const std::vector<int> found = q.LocateMany(sought);
        ASSERT_EQ(found.size(), sought.size());
        for (size_t k = 0; k < sought.size(); ++k)
            EXPECT_EQ(found[k], q.Locate(sought[k])) << sought[k];
        // Shows that the blocks were in use for the lookups in mode 2 and had not been dropped,
        // and that the other modes did without them.
        EXPECT_EQ(q.HasOrderBlocks(), mode == 2);
    }
}

TEST_F(QueueTest, StorageGrowsInBlocksOfTenThousand)
{
    TQueue q(QString(), InMemory);
    q.Add(1, NotUnique);
    EXPECT_EQ(q.Items.ArraySize(), 10000);
    // One item more than the first 10000 slots can hold brings in a second block.
    q.Resize(10001);
    EXPECT_EQ(q.Items.ArraySize(), 20000);
    EXPECT_EQ(q.Size, 10001);
    q.Resize(2); // shrinking keeps the allocation and the slots
    EXPECT_EQ(q.Items.ArraySize(), 20000);
    // Position 4 is beyond the two items, so the queue grows to four and the position skipped on
    // the way reads 0.
    q.SetItem(4, 7);
    EXPECT_EQ(contents(q), Items({1, 0, 0, 7}));
}

TEST_F(QueueTest, PushAndPushExt)
{
    TQueue q(QString(), InMemory);
    fill(q, {3, 7, 9});
    q.Push(7);
    EXPECT_EQ(contents(q), Items({7, 3, 9}));
    q.Clear(false);
    fill(q, {3, 7, 9});
    q.PushExt(7, true);
    EXPECT_EQ(contents(q), Items({7, 3, 7, 9}));
}

TEST_F(QueueTest, SubtractQueueRemovesFirstOccurrences)
{
    TQueue q(path("q.dat"), OnDisk);
    fill(q, {1, 2, 1, 3});
    TQueue minus(QString(), InMemory);
    fill(minus, {1, 3, 5});
    // One occurrence goes for each number subtracted: 1, 2, 1, 3 loses its first 1 and then the 3,
    // and the absent 5 changes nothing. The result is saved without a separate call.
    q.SubtractQueue(minus);
    EXPECT_EQ(contents(q), Items({2, 1}));
    EXPECT_EQ(fileItems(path("q.dat")), Items({2, 1}));
    // Subtracting a queue from itself must empty it, although the list being read is the one that
    // shrinks.
    q.SubtractQueue(q);
    EXPECT_EQ(fileItems(path("q.dat")), std::nullopt);
}

TEST_F(QueueTest, AddQueueAppendsAndUniqueSkipsPresentItems)
{
    TQueue q(QString(), InMemory), other(QString(), InMemory);
    fill(q, {1, 2});
    fill(other, {2, 3, 3, 4});
    q.AddQueue(other, NotUnique);
    EXPECT_EQ(contents(q), Items({1, 2, 2, 3, 3, 4}));
    q.Clear(false);
    fill(q, {1, 2});
    // Unique also looks at items added by the same call, so the second 3 in other is skipped.
    q.AddQueue(other, Unique);
    EXPECT_EQ(contents(q), Items({1, 2, 3, 4}));
    // The source grows while it is being read, so just the four items present at the start may be
    // copied.
    q.AddQueue(q, NotUnique);
    EXPECT_EQ(contents(q), Items({1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(QueueTest, CleaningZeros)
{
    TQueue q(QString(), InMemory);
    fill(q, {0, 5, 0, 0, 6, 0});
    // Truncate takes zeros from the end only; the first zero and the two in the middle stay until
    // CleanZeros.
    q.Truncate();
    EXPECT_EQ(contents(q), Items({0, 5, 0, 0, 6}));
    q.Add(0, NotUnique);
    q.CleanZeros();
    EXPECT_EQ(contents(q), Items({5, 6}));
    q.Clear(false);
    q.CleanZeros();
    q.Truncate();
    EXPECT_EQ(q.Size, 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(QueueTest, RemoveDuplicatesKeepsFirstOccurrencesWhateverTheSpareSlots)
{
    TQueue q(QString(), InMemory);
    fill(q, {4, 2, 4, 2, 8, 9, 3});
    q.Resize(5); // slots 6 and 7 keep 9 and 3
    q.RemoveDuplicates();
    EXPECT_EQ(contents(q), Items({4, 2, 8}));
    EXPECT_EQ(q.Size, 3);
    // The new item must follow directly at position 4, untouched by what the spare slots hold.
    q.Add(4, NotUnique);
    EXPECT_EQ(contents(q), Items({4, 2, 8, 4}));
}

TEST_F(QueueTest, ReverseAndRandomizeKeepTheItems)
{
    TQueue q(QString(), InMemory);
    fill(q, {1, 2, 3, 4, 5});
    q.Reverse();
    EXPECT_EQ(contents(q), Items({5, 4, 3, 2, 1}));
    Items before(100);
    for (int i = 0; i < 100; ++i)
        before[i] = i + 1;
    q.Clear(false);
    fill(q, before);
    q.Randomize();
    Items after = contents(q);
    EXPECT_NE(after, before); // 1 in 100! that it stays put
    // Sorted, the shuffled items must equal 1 to 100, so none was lost or doubled.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

TEST_F(QueueTest, RandomPicks)
{
    const QString file = path("q.dat");
    TQueue q(file, OnDisk);
    fill(q, {10, 20, 30});
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(q.InQueue(q.RandomPick()));
    const int32_t taken = q.RandomPickRemove();
    // The three numbers are distinct, so the one taken cannot still be present. The removal also
    // saves, as the file check below shows.
    EXPECT_FALSE(q.InQueue(taken));
    EXPECT_EQ(q.Size, 2);
    EXPECT_EQ(fileItems(file), contents(q));

    TQueue holes(QString(), InMemory);
    // Resize makes a single item of 0. Picking it returns 1 with a message, while the pick from an
    // empty queue returns 0 in silence.
    holes.Resize(1);
    EXPECT_EQ(holes.RandomPick(), 1);
    EXPECT_EQ(boxes.Texts, QStringList({"Item=0 in the queue at random pick"}));
}

// ---------------------------------------------------------------------------
// Sorting.

TEST_F(QueueTest, SortQueueOrdersByTheKeysLargestFirst)
{
    TQueue items(QString(), InMemory), keys(QString(), InMemory);
    fill(items, {10, 20, 30});
    fill(keys, {2, 9, 5});
    // The keys are reordered along with the items, so each key still stands at the position of its
    // item: 9 with 20, 5 with 30, 2 with 10.
    items.SortQueue(keys);
    EXPECT_EQ(contents(items), Items({20, 30, 10}));
    EXPECT_EQ(contents(keys), Items({9, 5, 2}));

    // Four keys against three items: the sort is refused with a message and the items keep their
    // order.
    keys.Add(1, NotUnique);
    items.SortQueue(keys);
    EXPECT_EQ(boxes.Texts, QStringList({"Size mismatch at TQueue.SortQueue\r\nQueue size: 3\r\nOrdinal queue size: 4"}));
    EXPECT_EQ(contents(items), Items({20, 30, 10}));

    TQueue none(QString(), InMemory), noKeys(QString(), InMemory);
    none.SortQueue(noKeys);
    EXPECT_EQ(boxes.Last(), "Nothing to sort");
}

TEST_F(QueueTest, PrioritySortPutsTheLastOfThePriorityQueueFirst)
{
    TQueue priority(QString(), InMemory);
    fill(priority, {30, 10, 20, 10});
    TQueue q(QString(), InMemory);
    fill(q, {10, 20, 30, 40});
    q.PrioritySort(); // no collection: nothing is in a priority queue
    EXPECT_EQ(q.Size, 4);

    S.Collection.Priority = &priority;
    q.PrioritySort();
    // The order fits a sort by first position in the priority queue, largest first: 20 stands at
    // 3, 10 at 2, 30 at 1, and the absent 40 counts as 0. The second 10 at position 4 has no
    // effect.
    EXPECT_EQ(contents(q), Items({20, 10, 30, 40}));
    // The pointer refers to a local queue, and the service doubles outlive the test body, so it is
    // cleared before that queue is destroyed.
    S.Collection.Priority = nullptr;
}


// A long queue that keeps its order in blocks behaves, step by step, as the
// same queue without them: contents, searches, the whole storage once brought
// up to date (spare slots included) and the file after every save.
TEST_F(QueueTest, OrderBlocksChangeNothingThatCanBeSeen)
{
    TQueue blocked(path("blocked.dat"), OnDisk);
    TQueue plain(path("plain.dat"), OnDisk);
    blocked.UseOrderBlocks(true);
    blocked.UsePositionIndex(true);
    plain.UsePositionIndex(true);
    // Without this each Add below would write a file, for thousands of items in two queues.
    SuspendQueueSaving = true;
    int32_t next = 1;
    for (; next <= TQueue::BlocksFrom + 500; ++next) {
        blocked.Add(next, NotUnique);
        plain.Add(next, NotUnique);
    }
    std::mt19937 random(11);
    // Gives a position from 1 to size, and 1 for an empty queue, where the remainder would divide
    // by zero.
    const auto pick = [&random](int size) { return size == 0 ? 1 : int(random() % uint32_t(size)) + 1; };
    // Each step draws its numbers once and applies them to both queues.
    using Step = std::function<void(TQueue &)>;
    // The outer function draws its numbers, reading plain where it needs an item, before either
    // queue has changed. The Step it returns holds them by value, so both queues get the same
    // change.
    const std::vector<std::function<Step()>> draws = {
        [&] { const int32_t n = next++; const int at = pick(plain.Size); return Step([=](TQueue &q) { q.Insert(n, at); }); },
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); const int at = pick(plain.Size);
              return Step([=](TQueue &q) { q.Insert(n, at); }); },
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); const int at = pick(8) + plain.Size - 6;
              // The target lies between Size - 5 and Size + 2, so some of these moves aim past the
              // end.
              return Step([=](TQueue &q) { q.Insert(n, at); }); },
        [&] { const int32_t n = next++; return Step([=](TQueue &q) { q.Push(n); }); },
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); return Step([=](TQueue &q) { q.Push(n); }); },
        [&] { return Step([](TQueue &q) { q.Pop(); }); },
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); return Step([=](TQueue &q) { q.Remove(n); }); },
        [&] { const int at = pick(plain.Size); return Step([=](TQueue &q) { q.RemoveAt(at); }); },
        [&] { return Step([](TQueue &q) { q.PopBottom(); }); },
        [&] { const int32_t n = next++; return Step([=](TQueue &q) { q.Add(n, Unique); }); },
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); return Step([=](TQueue &q) { q.Add(n, Unique); }); },
        [&] { const int32_t n = -(next++); return Step([=](TQueue &q) { q.Insert(n, 1); }); },
    };
    // Rarer steps that end the blocks or change the queue from outside.
    const std::vector<std::function<Step()>> rare = {
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); return Step([=](TQueue &q) { q.Add(n, NotUnique); }); },
        [&] { const int32_t n = plain.GetItem(pick(plain.Size)); return Step([=](TQueue &q) { q.PushExt(n, true); }); },
        [&] { const int at = pick(plain.Size); return Step([=](TQueue &q) { q.SetItem(at, 0), q.CleanZeros(); }); },
        [&] { return Step([](TQueue &q) { q.RemoveDuplicates(); }); },
        [&] { return Step([](TQueue &q) { q.Size -= 3; }); },
        [&] { const int at = pick(plain.Size); return Step([=](TQueue &q) { q.Flush(), q.Items.SetItem(at, 99999); }); },
        [&] {
            // The list is drawn once and copied into the Step; each queue then subtracts a fresh
            // queue built from it.
            std::vector<int32_t> gone;
            for (int i = 0; i < 5; ++i)
                gone.push_back(plain.GetItem(pick(plain.Size)));
            return Step([=](TQueue &q) {
                TQueue less(QString(), InMemory);
                fill(less, gone);
                q.SubtractQueue(less);
            });
        },
    };
    // Guards against a run in which the blocks were never built, where comparing the two queues
    // would prove little.
    bool usedBlocks = false;
    for (int round = 0; round < 40; ++round) {
        SuspendQueueSaving = round % 4 != 3; // every fourth round saves at every step
        for (int i = 0; i < 25; ++i) {
            // Rounds 4, 9 and so on to 39 begin with a rare step, taken in turn: round / 5 runs
            // from 0 to 7 over seven entries, so each comes up at least once.
            const bool isRare = round % 5 == 4 && i == 0;
            const Step step = isRare ? rare[size_t(round / 5) % rare.size()]() : draws[random() % draws.size()]();
            step(plain);
            step(blocked);
            usedBlocks = usedBlocks || blocked.HasOrderBlocks();
            ASSERT_EQ(blocked.Size, plain.Size) << "round " << round << ", step " << i;
            if (i % 8 == 0) {
                ASSERT_EQ(contents(blocked), contents(plain)) << "round " << round << ", step " << i;
                for (int probe = 0; probe < 20; ++probe) {
                    // Runs from -1 to next. Both ends and 0 have not been put in at this point, so
                    // absent numbers are looked up as well.
                    const int32_t n = int32_t(random() % uint32_t(next + 2)) - 1;
                    ASSERT_EQ(blocked.Locate(n), plain.Locate(n)) << "round " << round << ", number " << n;
                }
            }
        }
        SuspendQueueSaving = false;
        // Flush brings the storage up to date for a slot by slot comparison. It is left out in odd
        // rounds, so that Save also meets blocks that were not flushed beforehand.
        if (round % 2 == 0) {
            blocked.Flush();
            ASSERT_EQ(blocked.Items.ArrayData, plain.Items.ArrayData) << "round " << round;
        }
        blocked.Save();
        plain.Save();
        ASSERT_EQ(fileItems(path("blocked.dat")), fileItems(path("plain.dat"))) << "round " << round;
    }
    EXPECT_TRUE(usedBlocks);
    EXPECT_EQ(boxes.Shown(), 0);
}

} // namespace
