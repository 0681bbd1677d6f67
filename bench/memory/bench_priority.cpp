// Generating the priority queue of a collection that has none, over 100,000
// and 1,000,000 element records: one pass over the records, one sort, one
// write of the queue's file (n log n growth).
#include "BenchSupport.h"

#include "database/elements/ItemInfo.h"
#include "memory/priority/PriorityQueueBuild.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// A collection whose element records are count mixed records written straight
// into its record file.
// One collection at a time: the program holds one open collection. It is
// closed before the program ends (main below): closing among the exit
// handlers would find the font and other statics it touches already gone.
std::unique_ptr<TBenchCollection> slot;

TBenchCollection &CollectionOf(int count)
{
    static int slotCount = 0;
    if (!slot || slotCount != count) {
        slot.reset();
        slot = std::make_unique<TBenchCollection>("bench_priority");
        slotCount = count;
        TDatabase &db = *slot->Db;
        std::mt19937 random(count);
        QByteArray bytes;
        bytes.reserve(qsizetype(count) * ItemInfoRecordSize);
        for (int i = db.ItemInfoSize(); i < count; ++i) {
            TItemInfo r;
            r.EType = random() % 3 == 0 ? etTopic : etItem;
            const unsigned status = random() % 10;
            r.EStatus = status < 6 ? esMemorized : status < 8 ? esPending : status < 9 ? esDismissed : esDeleted;
            r.Interval = uint16_t(random() % 2000);
            r.Repetitions = uint16_t(random() % 30);
            r.RecentPostpones = int32_t(random() % 5);
            r.FI = uint8_t(random() % 2 ? 0 : 3 + random() % 18);
            r.AF = TReal48::FromDouble(1.2 + (random() % 500) / 100.0);
            bytes += r.Write();
        }
        QFile file(db.GetInfoPath() + QStringLiteral("/ElementInfo.dat"));
        if (file.open(QIODevice::Append))
            file.write(bytes);
    }
    return *slot;
}

void BM_GeneratePriorityQueue(benchmark::State &state)
{
    const int count = int(state.range(0));
    TBenchCollection &collection = CollectionOf(count);
    if (collection.Db->ItemInfoSize() != count) {
        state.SkipWithError("the records were not written");
        return;
    }
    for (auto _ : state) {
        GeneratePriorityQueue();
        benchmark::DoNotOptimize(collection.Db->PQueue->Size);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GeneratePriorityQueue)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    slot.reset();
    benchmark::Shutdown();
    return 0;
}
