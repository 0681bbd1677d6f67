// The memory-state replay of one item's history. A history of passes only is
// the replay's longest work: the start-stability search climbs to its bound,
// each of its steps walking the whole history, and the difficulty estimate
// walks it at every difficulty category. The time per record stays flat from
// 1,000 records to 10,000,000. One item's replay and new interval from the
// collection's history file cost the same in files of 10,000 and 10,000,000
// records (writing the files is not timed).
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryReplay.h"
#include "memory/MemoryServices.h"
#include "memory/model/NewInterval.h"

#include <benchmark/benchmark.h>
#include <map>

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

// A memorized item whose history (memorized, then passed every 3 days up
// to today) lies spread through a history file of records records; the other
// records are the root's.
constexpr int ItemRepetitions = 12;

struct TItemInFile {
    std::unique_ptr<TBenchCollection> Collection;
    int Item = 0;
};

TItemInFile &itemInFile(int64_t records)
{
    static TItemInFile b;
    static int64_t made = 0;
    if (made == records)
        return b;
    b.Collection.reset();
    b.Collection = std::make_unique<TBenchCollection>("bench_replay");
    made = records;
    TDatabase &db = *b.Collection->Db;
    b.Collection->AddElements(1, etItem);
    b.Item = db.ItemInfoSize();
    const int64_t step = records / ItemRepetitions;
    const TDateTime today = db.DayNoToDate(1) + 10.0 / 24;
    WriteBenchHistory(
        db, records,
        [&](int64_t n, TRepHistRecord &r) {
            const int64_t k = n / step;
            const bool own = n % step == 0 && k <= ItemRepetitions;
            r.ElNo = own ? b.Item : 1;
            r.Repetitions = uint16_t(own ? k : 1);
            r.Grade = int8_t(!own ? 10 : k == 1 ? 8 : 4);
            r.LastInterval = uint16_t(own && k > 1 ? 3 : 0);
            r.RepDate = own ? today - 3.0 * double(ItemRepetitions - k) : today;
        },
        [&](int64_t n) { return n % step == 0 && n / step <= ItemRepetitions ? n - step : 0; });
    SetBenchHistoryHead(db, b.Item, int(ItemRepetitions * step));
    TRecordsScope recordsFile(db);
    TItemInfo info;
    db.GetItemInfo(b.Item, info);
    info.EStatus = esMemorized;
    info.Repetitions = ItemRepetitions;
    info.LastRepetition = 1;
    info.Interval = 3;
    info.AF = TReal48::FromDouble(2.5);
    info.UF = TReal48::FromDouble(1.5);
    db.SetItemInfo(b.Item, info);
    return b;
}

void BM_ItemReplayAndNewInterval(benchmark::State &state)
{
    TItemInFile &b = itemInFile(state.range(0));
    TDatabase &db = *b.Collection->Db;
    MemoryModel().Reset();
    for (auto _ : state) {
        TRepHistory history;
        TDSRArray states;
        MemoryServices().GetDSRData(b.Item, history, states);
        TItemOptimizationData data = db.GetOptimizationData(b.Item);
        data.TheGrade = 4;
        ComputeNewInterval(data);
        if (states.size() != ItemRepetitions || data.NewInterval < 1)
            state.SkipWithError("wrong replay");
        benchmark::DoNotOptimize(data.NewInterval);
    }
    state.counters["file_records"] = double(state.range(0));
}
BENCHMARK(BM_ItemReplayAndNewInterval)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

} // namespace
