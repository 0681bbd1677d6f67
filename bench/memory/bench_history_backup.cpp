// The repetition history backup: writing the text backup of a collection
// whose history holds 100 records per item, and verifying the collection
// against it (mode V: every history read, checked and merged both ways,
// nothing written), at 1,000,000 and 10,000,000 records (10,000 and 100,000
// items). Both must be linear in the history: the time per record stays flat.
// Also the check of one clean 100-record history, which runs on every read and
// save. Writing the history file is not timed. QV_BENCH_HISTORY_SCALE divides
// the record counts (for a quick run).
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "database/FileScopes.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/history/HistoryBackup.h"
#include "memory/history/HistoryCheck.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int64_t Scale =
    qEnvironmentVariableIsSet("QV_BENCH_HISTORY_SCALE") ? qEnvironmentVariableIntValue("QV_BENCH_HISTORY_SCALE") : 1;
constexpr int PerItem = 100;

struct TBackupBench {
    std::unique_ptr<TBenchCollection> Collection;
    int64_t Records = 0;
    int First = 0;
    QString Backup;
};

// A collection of records / 100 items, each with 100 daily repetitions (the
// first 200 days ago) and an element record that agrees with them; its
// backup file written once.
TBackupBench &collection(int64_t records)
{
    static TBackupBench b;
    if (b.Records == records)
        return b;
    b.Collection.reset();
    b.Collection = std::make_unique<TBenchCollection>("bench_history_backup");
    b.Records = records;
    TDatabase &db = *b.Collection->Db;
    db.DataRecord.FirstDay = uint16_t(db.DataRecord.FirstDay - 200);
    db.WriteDatabaseInfoFile(false);
    const int items = int(records / PerItem);
    b.Collection->AddElements(items, etItem);
    b.First = db.ItemInfoSize() - items + 1;
    const TDateTime day1 = db.DayNoToDate(1) + 10.0 / 24;
    WriteBenchHistory(
        db, records,
        [&](int64_t n, TRepHistRecord &r) {
            const int64_t repetition = (n - 1) / items + 1;
            r.ElNo = b.First + int((n - 1) % items);
            r.Repetitions = uint16_t(repetition);
            r.Grade = int8_t(repetition == 1 ? 8 : 4);
            r.LastInterval = uint16_t(repetition == 1 ? 0 : 1);
            r.RepDate = day1 + double(repetition - 1);
        },
        [&](int64_t n) { return n > items ? n - items : 0; });
    {
        TRecordsScope scope(db);
        for (int i = 0; i < items; ++i) {
            TItemInfo info;
            db.GetItemInfo(b.First + i, info);
            info.RepHistPtr = int32_t(records - items + 1 + i);
            info.EStatus = esMemorized;
            info.Repetitions = PerItem;
            info.Interval = 1;
            info.LastRepetition = PerItem;
            info.LastRepDate = day1 + PerItem - 1;
            db.SetItemInfo(b.First + i, info);
        }
    }
    b.Backup = db.DatabasePath() + QStringLiteral("-backup.txt");
    if (WriteRepetitionHistoryBackup(b.Backup) < items)
        std::abort();
    return b;
}

void BM_ExportBackup(benchmark::State &state)
{
    TBackupBench &b = collection(state.range(0) / Scale);
    TRepHistoryFileScope file;
    for (auto _ : state)
        if (WriteRepetitionHistoryBackup(b.Backup) < 0)
            state.SkipWithError("export failed");
    state.SetItemsProcessed(state.iterations() * b.Records);
}
BENCHMARK(BM_ExportBackup)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_VerifyBackup(benchmark::State &state)
{
    TBackupBench &b = collection(state.range(0) / Scale);
    RepetitionHistoryImportMode = u'V';
    for (auto _ : state) {
        ImportRepetitionHistoryFrom(b.Backup);
        if (RepetitionHistoryImportCounts.FoundInBackup != b.Records || RepetitionHistoryImportCounts.NewInBackup != 0)
            state.SkipWithError("the backup does not match");
    }
    state.SetItemsProcessed(state.iterations() * b.Records);
}
BENCHMARK(BM_VerifyBackup)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CheckCleanHistory(benchmark::State &state)
{
    TBackupBench &b = collection(1000000 / Scale);
    TRepHistoryFileScope file;
    TRepHistory history;
    TItemInfo info;
    CollectRepetitionHistory(b.First, history, info);
    for (auto _ : state) {
        TRepHistory copy = history;
        if (CheckRepetitionHistory(copy, b.First, info))
            state.SkipWithError("a clean history changed");
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * history.size());
}
BENCHMARK(BM_CheckCleanHistory)->Unit(benchmark::kMicrosecond);

} // namespace
