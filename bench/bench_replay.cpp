// The memory-state replay of one item's history. A history of passes only is
// the replay's longest work: the start-stability search climbs to its bound,
// each of its steps walking the whole history, and the difficulty estimate
// walks it at every difficulty category. The time per record stays flat from
// 1,000 records to 10,000,000.
#include "BenchSupport.h"

#include "memory/MemoryMatrices.h"
#include "memory/MemoryReplay.h"

#include <benchmark/benchmark.h>

namespace {

// Memorized, then passed every 3 days.
TRepHistory passesOnly(int64_t count)
{
    TRepHistory history;
    history.reserve(count);
    TRepHistRecord r;
    r.ElNo = 2;
    r.RepDate = 44256.5;
    r.Grade = 8;
    r.Repetitions = 1;
    history << r;
    for (int64_t i = 1; i < count; ++i) {
        r.RepDate += 3;
        r.LastInterval = 3;
        r.Grade = 4;
        r.Repetitions = uint16_t(std::min<int64_t>(i + 1, 65535));
        history << r;
    }
    return history;
}

void BM_ComputeDSRHistory(benchmark::State &state)
{
    EnsureApplication("bench_replay");
    TStderrSink sink;
    SetMessageSink(&sink);
    MemoryModel().Reset();
    const TRepHistory history = passesOnly(state.range(0));
    TDSRArray states;
    for (auto _ : state) {
        ComputeDSRHistory(history, states);
        benchmark::DoNotOptimize(states.last().S);
    }
    state.counters["per_record"] =
        benchmark::Counter(double(history.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    SetMessageSink(nullptr);
}
BENCHMARK(BM_ComputeDSRHistory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeDSRHistory)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
