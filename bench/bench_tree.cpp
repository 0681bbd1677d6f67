// The knowledge tree: adding 100,000 elements under one parent (the files held
// open and the queue saves left to the end, as a bulk pass does), and a
// pre-order walk over them with GetNextElement.
#include "BenchSupport.h"
#include "database/Database.h"

#include <benchmark/benchmark.h>

namespace {

const int ElementCount = qEnvironmentVariableIsSet("QV_BENCH_TREE_COUNT") ? qEnvironmentVariableIntValue("QV_BENCH_TREE_COUNT") : 100000;

void BM_AddElementsUnderOneParent(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto collection = std::make_unique<TBenchCollection>("bench_tree");
        state.ResumeTiming();
        collection->AddElements(ElementCount, etTopic);
        state.PauseTiming();
        benchmark::DoNotOptimize(collection->Db->DataRecord.Total);
        collection.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_AddElementsUnderOneParent)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PreOrderWalk(benchmark::State &state)
{
    TBenchCollection collection("bench_tree");
    collection.AddElements(ElementCount, etTopic);
    TDatabase &db = *collection.Db;
    for (auto _ : state) {
        bool records = false, tree = false;
        db.OpenItemInfoFile(records);
        db.OpenContentsFile(tree);
        int visited = 0;
        for (int e = 1; e != 0; e = db.GetNextElement(e))
            ++visited;
        db.CloseContentsFile(tree);
        db.CloseItemInfoFile(records);
        if (visited != ElementCount + 1)
            state.SkipWithError("the walk missed elements");
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * (ElementCount + 1));
}
BENCHMARK(BM_PreOrderWalk)->Unit(benchmark::kMillisecond);

} // namespace
