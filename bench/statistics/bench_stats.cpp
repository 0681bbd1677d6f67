// The statistics window's recomputation in collections of 10,000 and
// 1,000,000 elements. It reads the header, the pending increments, the
// figures of the day and the first valid element of each outstanding queue,
// so its cost must not grow with the collection.
#include "LearningCollection.h"

#include "statistics/StatsModel.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StatsUpdate(benchmark::State &state)
{
    TLearningCollection collection(int(state.range(0)), 1000);
    TStatsModel model;
    TStatusBarTexts texts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.StatusBarTexts(texts));
        benchmark::DoNotOptimize(model.Update());
        model.UpdateTime(false);
    }
    state.counters["elements"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_StatsUpdate)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(200);
