// The knowledge tree on large collections: adding elements as a bulk pass does
// (the files held open and the queue saves left to the end, then one save),
// and a pre-order walk with GetNextElement.
//
// BM_AddGrowth adds 10,000 and then 100,000 elements, each into a new
// collection, in one run: topics or items (which also join the pending
// queue), all under the root or spread over a tree (eight under each
// element). An add whose cost does not grow with the collection keeps the
// ratio of the two times near 10. BM_AddElements times one size alone
// (1,000,000 by default; QV_BENCH_TREE_LARGE sets it).
#include "BenchSupport.h"
#include "database/Database.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

const int ElementCount = qEnvironmentVariableIsSet("QV_BENCH_TREE_COUNT") ? qEnvironmentVariableIntValue("QV_BENCH_TREE_COUNT") : 100000;
const int LargeCount = qEnvironmentVariableIsSet("QV_BENCH_TREE_LARGE") ? qEnvironmentVariableIntValue("QV_BENCH_TREE_LARGE") : 1000000;
constexpr int FanOut = 8;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TAddTimes {
    double Wall = 0;
    double Cpu = 0;
};

// Adds count elements into a new collection and saves its queues; the
// making and closing of the collection are not timed.
TAddTimes timeAdding(int count, TElementType type, bool spread)
{
    TBenchCollection collection("bench_tree");
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds();
    collection.AddElements(count, type, nullptr, type == etItem, spread ? FanOut : 0);
    collection.Db->PQueue->Save();
    TAddTimes times;
    times.Cpu = cpuSeconds() - cpu;
    times.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    if (collection.Db->DataRecord.Total != count + 1 || collection.Db->PQueue->Size != count + 1)
        times.Wall = times.Cpu = -1;
    return times;
}

// Arguments: items (0 or 1), spread over a tree (0 or 1).
void BM_AddGrowth(benchmark::State &state)
{
    const TElementType type = state.range(0) ? etItem : etTopic;
    const bool spread = state.range(1) != 0;
    for (auto _ : state) {
        const TAddTimes small = timeAdding(10000, type, spread);
        const TAddTimes large = timeAdding(100000, type, spread);
        if (small.Wall < 0 || large.Wall < 0) {
            state.SkipWithError("elements went missing");
            break;
        }
        state.counters["s_10k"] = small.Wall;
        state.counters["s_100k"] = large.Wall;
        state.counters["ratio"] = large.Wall / small.Wall;
        state.counters["cpu_ratio"] = large.Cpu / small.Cpu;
        state.counters["us_per_add_100k"] = large.Wall / 100000 * 1e6;
    }
}
BENCHMARK(BM_AddGrowth)
    ->ArgNames({"items", "spread"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arguments: items (0 or 1), spread over a tree (0 or 1).
void BM_AddElements(benchmark::State &state)
{
    const TElementType type = state.range(0) ? etItem : etTopic;
    for (auto _ : state) {
        const TAddTimes times = timeAdding(LargeCount, type, state.range(1) != 0);
        if (times.Wall < 0) {
            state.SkipWithError("elements went missing");
            break;
        }
        state.SetIterationTime(times.Wall);
        state.counters["cpu_s"] = times.Cpu;
        state.counters["us_per_add"] = times.Wall / LargeCount * 1e6;
    }
    state.SetItemsProcessed(state.iterations() * LargeCount);
}
BENCHMARK(BM_AddElements)
    ->ArgNames({"items", "spread"})
    ->Args({0, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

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
