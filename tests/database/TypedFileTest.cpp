// A typed file held in memory reads what it was given and leaves the file
// byte for byte as the same writes made one by one: each sequence of changes
// below runs on two files, one held and one written through, and every read
// and the files' bytes at the end must agree. Until it is written back, a
// held file keeps its changes off the disk.
#include "database/TypedFile.h"

#include "database/HeldFiles.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int RecordSize = 37;

QByteArray record(int seed)
{
    QByteArray bytes(RecordSize, '\0');
    for (int i = 0; i < RecordSize; ++i)
        bytes[i] = char((seed * 31 + i * 7) & 0xFF);
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same changes on both files; every read compared.
struct TPair {
    TTypedFile Held{RecordSize}, Plain{RecordSize};
    void Write(int64_t n, const QByteArray &bytes)
    {
        Held.WriteRecord(n, bytes);
        Plain.WriteRecord(n, bytes);
    }
    void WriteMany(int64_t n, const QByteArray &bytes)
    {
        Held.WriteRecords(n, bytes);
        Plain.WriteRecords(n, bytes);
    }
    void Truncate(int64_t n)
    {
        Held.Truncate(n);
        Plain.Truncate(n);
    }
    void ExpectSameReads()
    {
        ASSERT_EQ(Held.RecordCount(), Plain.RecordCount());
        const int64_t count = Held.RecordCount();
        for (int64_t n = 0; n < count; n += std::max<int64_t>(1, count / 300))
            EXPECT_EQ(Held.ReadRecord(n), Plain.ReadRecord(n)) << n;
        // Long reads, some running past the end.
        for (int64_t n : {int64_t(0), count / 3, count - 5})
            if (n >= 0)
                EXPECT_EQ(Held.ReadRecords(n, 2000), Plain.ReadRecords(n, 2000)) << n;
        EXPECT_THROW(Held.ReadRecord(count), std::exception);
    }
};

struct TSequence {
    const char *Name;
    // Records the file starts with.
    int Initial;
    std::function<void(TPair &)> Changes;
};

const TSequence Sequences[] = {
    {"appending one record after another across many pages", 1,
     [](TPair &p) {
         for (int n = 1; n < 9000; ++n)
             p.Write(n, record(n));
     }},
    {"changing records inside the file and its last one", 5000,
     [](TPair &p) {
         for (int n = 4999; n >= 0; n -= 97)
             p.Write(n, record(-n));
         p.Write(2000, QByteArray("short"));
         p.Write(4999, record(7));
     }},
    {"records beyond the end leave zeros between", 10,
     [](TPair &p) {
         p.Write(3000, record(1));
         p.Write(20, record(2));
         p.ExpectSameReads();
         p.Write(100000, record(3));
     }},
    {"one record in each of more pages than are held at once", 0,
     [](TPair &p) {
         const int64_t step = TTypedFile::PageBytes / RecordSize + 1;
         for (int64_t k = 0; k < TTypedFile::BudgetPages + 90; ++k)
             p.Write(k * step, record(int(k)));
         for (int64_t k = 0; k < TTypedFile::BudgetPages + 90; k += 7)
             p.Write(k * step + 1, record(int(-k)));
     }},
    {"cut short and grown again", 8000,
     [](TPair &p) {
         p.Write(100, record(1));
         p.Truncate(3000);
         p.ExpectSameReads();
         p.Write(3500, record(2));
         p.Truncate(3400);
         p.Write(3400, record(4));
     }},
    {"long runs written at once across page edges", 100,
     [](TPair &p) {
         QByteArray run;
         for (int k = 0; k < 5000; ++k)
             run += record(k);
         p.WriteMany(50, run);
         p.WriteMany(10, run.left(RecordSize * 3 + 5));
     }},
};

TEST(TypedFile, AHeldFileReadsAndEndsAsTheSameWritesMadeOneByOne)
{
    QTemporaryDir dir;
    for (const TSequence &s : Sequences) {
        SCOPED_TRACE(s.Name);
        const QString held = dir.filePath(QStringLiteral("held.dat")), plain = dir.filePath(QStringLiteral("plain.dat"));
        QByteArray start;
        for (int n = 0; n < s.Initial; ++n)
            start += record(n + 1000);
        for (const QString &path : {held, plain}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(start);
        }
        TPair p;
        p.Held.Open(held);
        p.Plain.Open(plain);
        p.Held.Hold();
        // A nested hold ends without writing anything.
        p.Held.Hold();
        s.Changes(p);
        p.ExpectSameReads();
        p.Held.Release();
        EXPECT_TRUE(p.Held.Held());
        p.ExpectSameReads();
        p.Held.Release();
        EXPECT_FALSE(p.Held.Held());
        p.Held.Close();
        p.Plain.Close();
        EXPECT_EQ(fileBytes(held).size(), fileBytes(plain).size());
        EXPECT_TRUE(fileBytes(held) == fileBytes(plain));
    }
}

TEST(TypedFile, HeldChangesStayOffTheDiskUntilWrittenBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(record(1) + record(2));
    }
    const QByteArray before = fileBytes(path);
    TTypedFile file(RecordSize);
    file.Open(path);
    file.Hold();
    file.WriteRecord(0, record(9));
    file.WriteRecord(2, record(10));
    EXPECT_EQ(file.RecordCount(), 3);
    EXPECT_EQ(file.ReadRecord(0), record(9));
    EXPECT_EQ(fileBytes(path), before);
    file.WriteBack();
    EXPECT_EQ(fileBytes(path), record(9) + record(2) + record(10));
    // Still held: later changes wait again, and closing writes them.
    file.WriteRecord(1, record(11));
    EXPECT_EQ(fileBytes(path), record(9) + record(2) + record(10));
    file.Close();
    EXPECT_EQ(fileBytes(path), record(9) + record(11) + record(10));
}

// In a pass with a checkpoint, a held file past its budget writes nothing
// in the middle of a record write: it asks for the checkpoint, which the
// pass runs at its next boundary. A checkpoint that fails takes none of the
// writes held with it: they stay, and the checkpoint is asked for again.
TEST(TypedFile, AFileHeldInAPassWritesBackOnlyAtThePassCheckpoint)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(record(1));
    }
    struct TRestore {
        int Budget = TTypedFile::BudgetPages;
        ~TRestore()
        {
            TTypedFile::BudgetPages = Budget;
            SetHeldCheckpoint({});
        }
    } restore;
    TTypedFile::BudgetPages = 2;
    TTypedFile file(RecordSize);
    file.Open(path);
    file.Hold();
    int runs = 0;
    bool fail = true;
    SetHeldCheckpoint([&] {
        ++runs;
        if (fail)
            throw EWriteError(QStringLiteral("disk full"));
        WriteBackHeldFiles({});
    });
    // Records over four pages: past the budget, not past its stretch.
    const int64_t count = 4 * TTypedFile::PageBytes / RecordSize;
    for (int64_t n = 1; n < count; ++n)
        file.WriteRecord(n, record(int(n)));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(HeldCheckpointDue());
    EXPECT_EQ(fileBytes(path), record(1));
    EXPECT_THROW(RunDueHeldCheckpoint(), EWriteError);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(HeldCheckpointDue());
    for (int64_t n : {int64_t(1), count / 2, count - 1})
        EXPECT_EQ(file.ReadRecord(n), record(int(n))) << n;
    fail = false;
    RunDueHeldCheckpoint();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(HeldCheckpointDue());
    const QByteArray bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), count * RecordSize);
    for (int64_t n : {int64_t(1), count / 2, count - 1})
        EXPECT_EQ(bytes.mid(n * RecordSize, RecordSize), record(int(n))) << n;
    // Abandoned, what is held goes unwritten and the file reads as the disk.
    file.WriteRecord(count, record(5));
    file.Abandon();
    EXPECT_EQ(file.RecordCount(), count);
    file.Release();
    EXPECT_EQ(fileBytes(path), bytes);
}

} // namespace
