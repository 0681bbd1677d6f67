// Element queues: appending 1,000,000 numbers to an in-memory queue and saving
// it; one saving change (a push) on an on-disk queue of 100,000 elements,
// which rewrites its whole file.
#include "core/numeric/Queue.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_QueueAppendMillionAndSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("million.dat");
    for (auto _ : state) {
        TQueue q(QString(), InMemory);
        for (int32_t i = 1; i <= 1000000; ++i)
            q.Add(i, NotUnique);
        q.SaveToFile(file);
        benchmark::DoNotOptimize(q.Size);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_QueueAppendMillionAndSave)->Unit(benchmark::kMillisecond);

void BM_OnDiskQueueSavingChange(benchmark::State &state)
{
    QTemporaryDir dir;
    TQueue q(dir.filePath("queue.dat"), OnDisk);
    q.Resize(100000);
    for (int p = 1; p <= 100000; ++p)
        q.SetItem(p, p);
    q.Save();
    int32_t next = 100001;
    for (auto _ : state) {
        q.Push(next); // one saving change: the whole file is written again
        q.PopBottom();
        ++next;
    }
}
BENCHMARK(BM_OnDiskQueueSavingChange)->Unit(benchmark::kMillisecond);

} // namespace
