// The repetition history file: collecting one element's chain of 100 records
// in files of 1,000,000 and 10,000,000 records (the cost must not grow with
// the file), reading one chain of 100,000 and 1,000,000 records (linear), and
// rebuilding the retention records from histories of 1,000,000 and 10,000,000
// records over 10,000 items (linear: the time per record stays flat). Writing
// the files is not timed. QV_BENCH_HISTORY_SCALE divides the record counts
// (for a quick run).
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "core/files/Files.h"
#include "database/FileScopes.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int64_t Scale =
    qEnvironmentVariableIsSet("QV_BENCH_HISTORY_SCALE") ? qEnvironmentVariableIntValue("QV_BENCH_HISTORY_SCALE") : 1;

// One collection at a time: the history benchmarks share the last one made.
struct TBenchHistory {
    std::unique_ptr<TBenchCollection> Collection;
    QString Layout;
    int64_t Records = 0;
    int Element = 0;
};

// The shared collection of the layout: false when it is there already, else
// a new empty one is made for the caller to fill.
bool newLayout(TBenchHistory &b, const QString &layout, int64_t records)
{
    if (b.Layout == layout)
        return false;
    b.Collection.reset();
    b.Collection = std::make_unique<TBenchCollection>("bench_history");
    b.Layout = layout;
    b.Records = records;
    return true;
}

TBenchHistory &bench()
{
    static TBenchHistory history;
    return history;
}

// A collection whose history file holds records, with element's chain of
// chain records spread evenly through it (the rest belong to the root).
TBenchHistory &spreadChain(int64_t records, int64_t chain)
{
    TBenchHistory &b = bench();
    if (!newLayout(b, QStringLiteral("spread %1 %2").arg(records).arg(chain), records))
        return b;
    TDatabase &db = *b.Collection->Db;
    b.Collection->AddElements(1, etTopic);
    b.Element = db.ItemInfoSize();
    const int64_t step = records / chain;
    WriteBenchHistory(
        db, records,
        [&](int64_t n, TRepHistRecord &r) {
            const bool own = n % step == 0;
            r.ElNo = own ? b.Element : 1;
            r.Repetitions = uint16_t(own ? 1 + n / step % 60000 : 1); // never 0: that is an erased record
            r.Grade = 10;
            r.RepDate = db.DayNoToDate(1) + 10.0 / 24;
        },
        [&](int64_t n) { return n % step == 0 ? n - step : 0; });
    SetBenchHistoryHead(db, b.Element, int(chain * step));
    return b;
}

// A collection of items whose histories, chain records each, are
// interleaved through the file (record n is a repetition of item n mod items
// on day n / items).
TBenchHistory &interleaved(int64_t records, int items)
{
    TBenchHistory &b = bench();
    if (!newLayout(b, QStringLiteral("interleaved %1 %2").arg(records).arg(items), records))
        return b;
    TDatabase &db = *b.Collection->Db;
    b.Collection->AddElements(items, etItem);
    const int first = db.ItemInfoSize() - items + 1;
    const TDateTime day1 = db.DayNoToDate(1) + 10.0 / 24;
    WriteBenchHistory(
        db, records,
        [&](int64_t n, TRepHistRecord &r) {
            const int64_t repetition = (n - 1) / items + 1;
            r.ElNo = first + int((n - 1) % items);
            r.Repetitions = uint16_t(repetition);
            r.Grade = int8_t(repetition == 1 ? 8 : 2 + repetition % 4);
            r.RepDate = day1 + double(repetition - 1);
        },
        [&](int64_t n) { return n > items ? n - items : 0; });
    for (int i = 0; i < items; ++i)
        SetBenchHistoryHead(db, first + i, int(records - items + 1 + i));
    return b;
}

void BM_CollectChainInLargeFile(benchmark::State &state)
{
    TBenchHistory &b = spreadChain(state.range(0) / Scale, 100);
    TRepHistoryFileScope file;
    for (auto _ : state) {
        TRepHistory history;
        TItemInfo info;
        CollectRepetitionHistory(b.Element, history, info);
        if (history.size() != 100)
            state.SkipWithError("wrong chain");
        benchmark::DoNotOptimize(history);
    }
    state.counters["file_records"] = double(b.Records);
}
BENCHMARK(BM_CollectChainInLargeFile)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_CollectLongChain(benchmark::State &state)
{
    const int64_t length = state.range(0) / Scale;
    TBenchHistory &b = spreadChain(length, length);
    TRepHistoryFileScope file;
    for (auto _ : state) {
        TRepHistory history;
        TItemInfo info;
        CollectRepetitionHistory(b.Element, history, info);
        if (history.size() != length)
            state.SkipWithError("wrong chain");
        benchmark::DoNotOptimize(history);
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_CollectLongChain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RebuildRetentionFiles(benchmark::State &state)
{
    TBenchHistory &b = interleaved(state.range(0) / Scale, 10000);
    TDatabase &db = *b.Collection->Db;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(db.GetInfoPath() + QStringLiteral("/Ret.dat"));
        state.ResumeTiming();
        VerifyRetentionFiles();
    }
    if (GetFileSize(db.GetInfoPath() + QStringLiteral("/Ret.dat")) == 0)
        state.SkipWithError("nothing counted");
    state.SetItemsProcessed(state.iterations() * b.Records);
}
BENCHMARK(BM_RebuildRetentionFiles)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
