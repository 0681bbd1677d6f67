// The knowledge-tree window: showing an element 30 levels deep builds only its
// ancestors, so the cost stays the same in collections of 10,000 and of
// 1,000,000 elements; expanding a node reads its children at a cost in
// proportion to their number (10,000 and 100,000 children).
#include "BenchSupport.h"

#include "contents/Contents.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MakeVisibleDeep(benchmark::State &state)
{
    TBenchCollection collection("bench_contents");
    TDatabase &db = *collection.Db;
    int deep = 1;
    for (int level = 0; level < 30; ++level)
        deep = db.AddNewElement(-1, deep, dmOnNode, etTopic);
    collection.AddElements(1000, etTopic);
    if (state.range(0) > db.ItemInfoSize())
        db.FillDatabaseUpTo(int(state.range(0)));
    TContents window;
    window.NewTree();
    for (auto _ : state) {
        window.MakeVisible(deep, true);
        state.PauseTiming();
        window.UnRestore(1);
        window.ExpandNode(1);
        window.MakeVisible(1, true);
        state.ResumeTiming();
    }
    state.counters["elements"] = double(db.ItemInfoSize());
}
BENCHMARK(BM_MakeVisibleDeep)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ExpandWideNode(benchmark::State &state)
{
    TBenchCollection collection("bench_contents");
    TDatabase &db = *collection.Db;
    // The root is the wide node.
    const int wide = 1;
    collection.AddElements(int(state.range(0)), etItem);
    TContents window;
    window.NewTree();
    for (auto _ : state) {
        window.ExpandNode(wide);
        state.PauseTiming();
        window.UnRestore(wide);
        state.ResumeTiming();
    }
    state.counters["children"] = double(db.ReadHElement(wide).Children);
}
BENCHMARK(BM_ExpandWideNode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
