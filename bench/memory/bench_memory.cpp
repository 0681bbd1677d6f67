// The memory model: one expected recall (a recall-line fit over a row of the
// matrices), the first-interval fit, and writing and reading back the nine
// model files of a collection.
#include "BenchSupport.h"

#include "memory/MemoryFiles.h"
#include "memory/model/MemoryMatrices.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Fills the model with counts computed from the index alone, so each run of a benchmark starts
// from the same data.
void fillModel(TMemoryModel &model)
{
    for (int i = 0; i < MatrixCells; ++i) {
        model.RecallCases[i] = 10 + i % 50;
        model.RecallMatrix[i] = 9 + i % 41;
    }
    for (int t = 1; t < CurveSlots; ++t) {
        model.FirstCurveCases[t] = 100 * t;
        // Recall per case falls as the slot rises: slot 1 gets 89 of 100, slot 10 gets 800 of
        // 1000. Slot 0 is left untouched.
        model.FirstCurveRecall[t] = 90 * t - t * t;
    }
}

void BM_PredictedRetrievability(benchmark::State &state)
{
    TMemoryModel &model = MemoryModel();
    fillModel(model);
    double R = 0.05;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.PredictedRetrievability(0.4, 30, R));
        // Sweeps R from 0.05 to about 0.95 in steps of 0.01, then starts over, so the timing
        // covers many values.
        R = R < 0.95 ? R + 0.01 : 0.05;
    }
    // The model is shared by the benchmarks, so the made-up counts must not stay in it.
    model.Reset();
}
BENCHMARK(BM_PredictedRetrievability);

void BM_OptimumFirstInterval(benchmark::State &state)
{
    TMemoryModel &model = MemoryModel();
    fillModel(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.OptimumFirstInterval());
    model.Reset();
}
BENCHMARK(BM_OptimumFirstInterval);

void BM_WriteAndReadMemoryData(benchmark::State &state)
{
    EnsureApplication("bench_memory");
    TStderrSink sink;
    SetMessageSink(&sink);
    QTemporaryDir dir;
    TMemoryModel &model = MemoryModel();
    fillModel(model);
    for (auto _ : state) {
        WriteMemoryData(model, dir.path());
        ReadMemoryData(model, dir.path());
    }
    model.Reset();
    // The sink is a local object, so it must be unregistered before it is destroyed on return.
    SetMessageSink(nullptr);
}
BENCHMARK(BM_WriteAndReadMemoryData)->Unit(benchmark::kMillisecond);

} // namespace
