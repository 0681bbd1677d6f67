// The file space: giving out a slot (with its check for files and its
// folders) from free lists of 1,000 and of 1,000,000 slots, each slot going
// back to the list after it is given out (a list operation at either size),
// and the repair's verification of the file space over 10,000 and 100,000
// image members, each with its file in a slot of its own (every member record
// and slot is touched once, so the time grows linearly).
#include "BenchSupport.h"

#include "core/numeric/Queue.h"
#include "platform/ByteOrder.h"
#include "platform/SafeWrite.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"
#include "registries/filespace/SlotPaths.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QByteArray numbers(int from, int to)
{
    QByteArray bytes(int64_t(to - from + 1) * 4, '\0');
    for (int i = from; i <= to; ++i)
        PutLE<int32_t>(bytes.data() + int64_t(i - from) * 4, i);
    return bytes;
}

void BM_AllocateFileSpaceSlot(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchCollection collection("bench_filespace");
    TFilespace &space = *collection.Db->Filespace;
    space.EmptySlots.reset();
    RewriteFile(space.EmptySlotsFile, numbers(1, n));
    space.AllocatedSlots = n;
    space.ReadEmptySlotsFile();
    for (auto _ : state) {
        const int slot = space.AllocateFileSpaceSlot(true, true);
        benchmark::DoNotOptimize(slot);
        space.AddToEmptySlots(slot);
    }
    state.counters["free slots"] = double(space.EmptySlots->Size);
}
BENCHMARK(BM_AllocateFileSpaceSlot)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A collection whose image registry holds n members (names in position
// order), member i in slot i with a file of its own.
class TFilledFileSpace {
public:
    explicit TFilledFileSpace(int n)
    {
        PrepareBench("bench_filespace", FDir, FSink);
        Path = FDir.filePath(QStringLiteral("bench.kno"));
        {
            TDatabase db;
            db.DuringEntry = true;
            QString path = Path;
            db.OpenDatabase(path, true);
            db.CloseDatabase();
        }
        const QString folder = FDir.filePath(QStringLiteral("bench"));
        QByteArray mem, rtx, ptr;
        mem.reserve(int64_t(n) * RegistryMemberRecordSize);
        for (int i = 1; i <= n; ++i) {
            const QByteArray name = QStringLiteral("picture%1").arg(i, 8, 10, QChar(u'0')).toUtf8();
            TRegistryMemberRecord record;
            record.Format = 2;
            record.TextPtr = int32_t(rtx.size() + 1);
            record.TextLen = int32_t(name.size() + 6);
            record.Slot = i;
            mem += MemberRecordBytes(record);
            TRecordWriter tail(6);
            tail.U8(0);
            tail.I32(i);
            tail.U8(1);
            rtx += name + tail.Data();
        }
        ptr = numbers(1, n);
        const QString base = folder + QStringLiteral("/registry/Image");
        RewriteFile(base + QStringLiteral(".mem"), mem);
        RewriteFile(base + QStringLiteral(".rtx"), rtx);
        RewriteFile(base + QStringLiteral(".ptr"), ptr);
        RewriteFile(base + QStringLiteral(".lst"), QByteArray());
        for (int i = 1; i <= n; ++i) {
            const QString file = folder + QStringLiteral("/elements/") + SlotToPath(i) + QStringLiteral(".jpg");
            if (i % 10 == 1 || i <= 10)
                QDir().mkpath(SplitPath(file));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("jpeg");
        }
        // Registries that held nothing left no files: the folders are not
        // checked.
        Db = std::make_unique<TDatabase>();
        QString path = Path;
        Db->OpenDatabase(path, false);
        Db->Filespace->AllocatedSlots = n;
    }
    ~TFilledFileSpace()
    {
        Db->CloseDatabase();
        Db.reset();
        SetMessageSink(nullptr);
    }
    static QString SplitPath(const QString &file) { return file.left(file.lastIndexOf(u'/')); }

    QString Path;
    std::unique_ptr<TDatabase> Db;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

void BM_VerifyFilespace(benchmark::State &state)
{
    const int n = int(state.range(0));
    TFilledFileSpace filled(n);
    for (auto _ : state) {
        double done = 0;
        benchmark::DoNotOptimize(filled.Db->Filespace->VerifyFilespace(done));
    }
    state.counters["members and slots"] = double(n);
}
BENCHMARK(BM_VerifyFilespace)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
