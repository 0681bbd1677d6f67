// Learning on large collections: collecting today's outstanding elements from
// the schedule of a 1,000,000-element collection with 100,000 elements due,
// and committing one item repetition in collections of 10,000 and 1,000,000
// elements (with the same number due), whose cost should not grow with the
// collection.
//
// The collections are written file by file (element records, tree, priority
// queue, schedule, workload and header), as adding a million elements one by
// one would take far longer than the measurements.
#include "BenchSupport.h"
#include "LearningCollection.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/DateTime.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

void BM_CollectOutstanding(benchmark::State &state)
{
    const int count = int(state.range(0)), due = int(state.range(1));
    TLearningCollection collection(count, due);
    TDatabase &db = *collection.Db;
    for (auto _ : state) {
        db.CollectOutstandingElements(true);
        if (db.Outstanding->Size != due)
            state.SkipWithError("wrong number of outstanding elements");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_CollectOutstanding)->Args({1000000, 100000})->Unit(benchmark::kMillisecond);

// What a learner waits for at start against what the disk gives: opening the
// collection (the whole open sequence, today's outstanding elements collected
// afresh from the schedule) and, in the same run, reading its element
// records, tree, priority queue and schedule files from start to end.
// Arguments: elements, due.
void BM_OpenAgainstSequentialRead(benchmark::State &state)
{
    const int count = int(state.range(0)), due = int(state.range(1));
    TLearningCollection collection(count, due);
    TDatabase &db = *collection.Db;
    QString path = collection.Path;
    const QString folder = db.DatabasePath();
    db.CloseDatabase();
    std::vector<char> buffer(size_t(1) << 20);
    double readTime = 0, openTime = 0, readCpu = 0, openCpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        int64_t bytes = 0;
        for (const char *name : {"ElementInfo.dat", "contents.dat", "priority.sub", "repetitions.dat"}) {
            QFile file(folder + QStringLiteral("/info/") + QLatin1String(name));
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("a collection file is missing");
            for (qint64 n; (n = file.read(buffer.data(), qint64(buffer.size()))) > 0;)
                bytes += n;
        }
        benchmark::DoNotOptimize(bytes);
        const double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        readCpu += cpuSeconds() - cpu;
        // Today's outstanding queues are collected afresh, not loaded.
        QFile::remove(folder + QStringLiteral("/info/Outstanding.sub"));
        start = std::chrono::steady_clock::now();
        cpu = cpuSeconds();
        const bool opened = db.OpenDatabase(path, false);
        const double open = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        openCpu += cpuSeconds() - cpu;
        if (!opened || db.Outstanding->Size != due) {
            state.SkipWithError("the collection did not open with its outstanding elements");
            break;
        }
        state.PauseTiming();
        db.CloseDatabase();
        state.ResumeTiming();
        readTime += read;
        openTime += open;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["read_ms"] = readTime / n * 1000;
    state.counters["open_ms"] = openTime / n * 1000;
    state.counters["ratio"] = openTime / std::max(readTime, 1e-9);
    state.counters["cpu_ratio"] = openCpu / std::max(readCpu, 1e-9);
    db.OpenDatabase(path, false);
}
BENCHMARK(BM_OpenAgainstSequentialRead)->Args({1000000, 100000})->Iterations(12)->Unit(benchmark::kMillisecond);

// One graded repetition of a due item, then the next due item.
void BM_CommitRepetition(benchmark::State &state)
{
    const int count = int(state.range(0));
    TLearningCollection collection(count, 1000);
    TDatabase &db = *collection.Db;
    // Standard learning: the repetition counts in the measured forgetting index.
    const TLearningMode mode = std::exchange(SettingsInForce.LearningMode, lmStandard);
    if (db.OutstandingItems->Size == 0) {
        state.SkipWithError("nothing due");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (db.OutstandingItems->Size == 0)
            db.CollectOutstandingElements(true);
        const int item = db.OutstandingItems->First();
        TItemOptimizationData data;
        db.AlgorithmOutcomes(item, 4, data);
        state.ResumeTiming();
        db.CommitItemOptimizationData(item, data, false);
    }
    SettingsInForce.LearningMode = mode;
}
BENCHMARK(BM_CommitRepetition)->Arg(10000)->Arg(1000000)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
