// The research pass of hours since waking (kind 0) over repetition histories
// of 100,000 and 1,000,000 records spread over a sleep log of 10 years (a
// night and a nap every day): the cost per record stays flat. Building the
// files and the per-day statistics is not timed. QV_BENCH_HISTORY_SCALE
// divides the record counts (for a quick run).
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int64_t Scale =
    qEnvironmentVariableIsSet("QV_BENCH_HISTORY_SCALE") ? qEnvironmentVariableIntValue("QV_BENCH_HISTORY_SCALE") : 1;

constexpr int LastDay = 9000; // Aug 22, 2024
constexpr int Days = 3650;

// Ten years of nights from 23:00 to 07:00 and a 40-minute nap at 14:00.
void FillSleepLog()
{
    SleepLog = std::make_unique<TSleepClass>();
    for (int day = LastDay - Days + 1; day <= LastDay; ++day) {
        const TDateTime midnight = SleepDayToDate(day);
        SleepLog->AddBlock(day, midnight + 14.0 / 24, midnight + 14.0 / 24 + 40.0 / 1440);
        SleepLog->AddBlock(day, midnight + 23.0 / 24, midnight + 1 + 7.0 / 24);
    }
    ComputeSleepStatistics(true);
}

// A collection whose history holds records repetitions spread evenly over the
// log's days, at hours from 08:00 to 22:00. It is closed before the benchmark
// ends (not among the exit handlers).
std::unique_ptr<TBenchCollection> Collection(int64_t records)
{
    auto collection = std::make_unique<TBenchCollection>("bench_sleep_research");
    WriteBenchHistory(
        *collection->Db, records,
        [&](int64_t n, TRepHistRecord &r) {
            const int day = LastDay - Days + 2 + int(n * (Days - 2) / records);
            const double hour = 8 + double(n % 57) / 4;
            r.ElNo = 1;
            r.Repetitions = 2;
            r.Grade = int8_t(3 + n % 3);
            r.RepDate = SleepDayToDate(day) + hour / 24;
            r.TheHour = hour;
        },
        [](int64_t) { return 0; });
    if (!SleepLog || SleepStatistics.empty())
        FillSleepLog();
    return collection;
}

void BM_HomeostaticDecline(benchmark::State &state)
{
    const int64_t records = state.range(0) / Scale;
    std::unique_ptr<TBenchCollection> collection = Collection(records);
    for (auto _ : state) {
        ComputeSleepResearch(0);
        benchmark::DoNotOptimize(ResearchCases);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["cases"] = ResearchCases;
    collection.reset();
}
BENCHMARK(BM_HomeostaticDecline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
