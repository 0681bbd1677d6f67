// The passes of the memory-model analyses over a whole collection: the
// recomputation of the matrices from every history and the difficulty
// statistics. Items hold equally long histories (memorized, then passed every
// 3 days, a lapse every tenth repetition), laid out item after item in the
// history file; both passes should cost the same per history record whatever
// the file's size (writing the collection is not timed).
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "database/elements/ItemInfo.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/analysis/DifficultyReports.h"
#include "memory/analysis/MatrixRecomputation.h"

#include <benchmark/benchmark.h>

namespace {

struct TAnalysedCollection {
    std::unique_ptr<TBenchCollection> Collection;
    int64_t Records = 0;
};

TAnalysedCollection &collection(int items, int64_t records)
{
    // Never destroyed: the collection outlives the benchmarks' exit handlers.
    static auto &b = *new TAnalysedCollection;
    if (b.Collection && b.Records == records && b.Collection->Db->ItemInfoSize() == items + 1)
        return b;
    b.Collection.reset();
    b.Collection = std::make_unique<TBenchCollection>("bench_analysis");
    b.Records = records;
    TDatabase &db = *b.Collection->Db;
    b.Collection->AddElements(items, etItem);
    const int64_t perItem = records / items;
    const TDateTime start = db.DayNoToDate(1) + 10.0 / 24;
    // Element e (2..items + 1) owns records (e - 2) perItem + 1 .. (e - 1) perItem.
    WriteBenchHistory(
        db, perItem * items,
        [&](int64_t n, TRepHistRecord &r) {
            const int64_t k = (n - 1) % perItem; // 0 for the first record
            r.ElNo = int32_t(2 + (n - 1) / perItem);
            const bool lapse = k > 0 && k % 10 == 0;
            r.Repetitions = uint16_t(k == 0 ? 1 : lapse ? 1 : 1 + k % 10);
            r.Lapses = uint16_t(k / 10);
            r.Grade = int8_t(k == 0 ? 8 : lapse ? 1 : 4);
            r.LastInterval = uint16_t(k == 0 ? 0 : 3);
            r.RepDate = start + 3.0 * double(k);
        },
        [&](int64_t n) { return (n - 1) % perItem == 0 ? 0 : n - 1; });
    TRecordsScope recordsFile(db);
    for (int e = 2; e <= items + 1; ++e) {
        TItemInfo info;
        db.GetItemInfo(e, info);
        info.EStatus = esMemorized;
        info.RepHistPtr = int32_t(int64_t(e - 1) * perItem);
        info.AF = TReal48::FromDouble(2.5);
        db.SetItemInfo(e, info);
    }
    return b;
}

template <void (*Pass)()> void BM_Pass(benchmark::State &state)
{
    TNoDesktop desktop;
    TShellLauncher *old = SetShellLauncher(&desktop);
    TAnalysedCollection &b = collection(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        MemoryModel().ClearMemoryMatrices();
        Pass();
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(b.Records), benchmark::Counter::kIsIterationInvariantRate);
    SetShellLauncher(old);
}

void computeMatrices()
{
    ComputeMemoryMatrices();
}

void collectDifficulties()
{
    CollectDifficultyData();
}

} // namespace

// Both passes over the same three collections.
void passSizes(benchmark::internal::Benchmark *b)
{
    b->Args({10000, 100000})->Args({100000, 1000000})->Args({100000, 10000000});
    b->ArgNames({"items", "records"})->Iterations(1)->Unit(benchmark::kSecond);
}

BENCHMARK(BM_Pass<computeMatrices>)->Apply(passSizes);
BENCHMARK(BM_Pass<collectDifficulties>)->Apply(passSizes);
