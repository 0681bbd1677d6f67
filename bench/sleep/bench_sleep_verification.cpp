// The verification of the repetition history against the timelines over
// histories of 100,000 and 1,000,000 records (ten per item) spread over ten
// years of learning blocks and nights: every record is looked up in both
// timelines, so the cost per record stays flat and the pass grows linearly.
// One repetition in ten falls outside every learning block and is reported.
// Building the collection and the timelines is not timed.
// QV_BENCH_HISTORY_SCALE divides the record counts (for a quick run).
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "sleep/SleepData.h"
#include "sleep/SleepUnit.h"
#include "sleep/research/SleepVerification.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int64_t Scale =
    qEnvironmentVariableIsSet("QV_BENCH_HISTORY_SCALE") ? qEnvironmentVariableIntValue("QV_BENCH_HISTORY_SCALE") : 1;

constexpr int LastDay = 9000; // Aug 22, 2024
constexpr int Days = 3650;
constexpr int PerItem = 10;

// Learning from 08:00 to 22:30 every day, nights from 23:00 to 07:00. Opening
// the collection has loaded its own (empty) timelines, so they are replaced;
// nothing is saved when the collection closes.
void FillTimelines()
{
    SleepLog = std::make_unique<TSleepClass>();
    ActivityTimeline = std::make_unique<TSleepClass>();
    for (int day = LastDay - Days + 1; day <= LastDay; ++day) {
        const TDateTime midnight = SleepDayToDate(day);
        ActivityTimeline->AddBlock(day, midnight + 8.0 / 24, midnight + 22.5 / 24);
        SleepLog->AddBlock(day, midnight + 23.0 / 24, midnight + 1 + 7.0 / 24);
    }
    SleepLog->Modified = false;
    ActivityTimeline->Modified = false;
}

// Items of PerItem repetitions each, laid out item after item in the history
// file and spread evenly over the days; one in ten at 23:30.
std::unique_ptr<TBenchCollection> Collection(int64_t records)
{
    auto collection = std::make_unique<TBenchCollection>("bench_sleep_verification");
    TDatabase &db = *collection->Db;
    const int items = int(records / PerItem);
    collection->AddElements(items, etItem);
    WriteBenchHistory(
        db, int64_t(items) * PerItem,
        [&](int64_t n, TRepHistRecord &r) {
            const int64_t k = (n - 1) % PerItem;
            const int day = LastDay - Days + 2 + int((n - 1) * (Days - 3) / records);
            const double hour = n % 10 == 0 ? 23.5 : 8 + double(n % 57) / 4;
            r.ElNo = int32_t(2 + (n - 1) / PerItem);
            r.Repetitions = uint16_t(2 + k);
            r.Grade = int8_t(3 + n % 3);
            r.RepDate = SleepDayToDate(day) + hour / 24;
            r.TheHour = hour;
        },
        [](int64_t n) { return (n - 1) % PerItem == 0 ? 0 : n - 1; });
    TRecordsScope recordsFile(db);
    for (int e = 2; e <= items + 1; ++e) {
        TItemInfo info;
        db.GetItemInfo(e, info);
        info.EStatus = esMemorized;
        info.RepHistPtr = int32_t(int64_t(e - 1) * PerItem);
        db.SetItemInfo(e, info);
    }
    FillTimelines();
    return collection;
}

void BM_VerifyRepetitionHistory(benchmark::State &state)
{
    const int64_t records = state.range(0) / Scale;
    TNoDesktop desktop;
    TShellLauncher *old = SetShellLauncher(&desktop);
    std::unique_ptr<TBenchCollection> collection = Collection(records);
    TVerificationTotals totals;
    for (auto _ : state) {
        totals = VerifyRepetitionHistory();
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["time_per_record"] = benchmark::Counter(
        double(records), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["missing"] = totals.MissingBlocks;
    state.counters["in_sleep"] = totals.RepetitionsInSleep;
    collection.reset();
    SetShellLauncher(old);
}
BENCHMARK(BM_VerifyRepetitionHistory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
