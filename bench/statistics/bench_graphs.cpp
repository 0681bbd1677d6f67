// The two-dimensional graph over a long series: condensing 7,000 and 65,000
// queue positions to the points of an 1,800-pixel paint box and painting them.
// The cost should grow no faster than the positions read.
#include "BenchSupport.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/graphs/Graph.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void BM_GraphSetUpAndPaint(benchmark::State &state)
{
    EnsureApplication("bench_graphs");
    const int positions = static_cast<int>(state.range(0));
    TPaintBox box;
    box.resize(1800, 400);
    TGraph graph;
    graph.PaintBox = &box;
    graph.XCalibrations = 20;
    graph.Connect = true;
    graph.DataQueue = std::make_unique<TQueue>(QString(), InMemory);
    for (int p = 1; p <= positions; ++p)
        graph.DataQueue->SetItem(p, static_cast<int32_t>(100 + 80 * std::sin(p / 50.0)));
    for (auto _ : state) {
        graph.SetUpXYArrays(1, positions);
        graph.Paint();
        benchmark::DoNotOptimize(graph.Count);
    }
    state.SetItemsProcessed(state.iterations() * positions);
}
BENCHMARK(BM_GraphSetUpAndPaint)->Arg(7000)->Arg(65000)->Unit(benchmark::kMillisecond);

} // namespace
