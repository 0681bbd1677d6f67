// Element operations over a queue of 100,000 pending items: resetting them
// (each moves to the end of the pending queue, which is saved once at the end
// of the pass) and adding them to the drill queue (each checked against the
// queue first).
#include "BenchSupport.h"
#include "core/Messages.h"
#include "core/Queue.h"
#include "database/Database.h"
#include "platform/ProgramFolder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int ElementCount = qEnvironmentVariableIsSet("QV_BENCH_OPERATION_COUNT")
                             ? qEnvironmentVariableIntValue("QV_BENCH_OPERATION_COUNT")
                             : 100000;

// A new collection with ElementCount pending items under the root; Queue
// holds them in creation order.
class TBenchCollection {
public:
    TBenchCollection()
    {
        EnsureApplication();
        SetMessageSink(&FSink);
        SetProgramFolder(FDir.filePath(QStringLiteral("program")));
        Db = std::make_unique<TDatabase>();
        Db->DuringEntry = true;
        QString path = FDir.filePath(QStringLiteral("bench.kno"));
        Db->OpenDatabase(path, true);
        bool records = false, tree = false;
        Db->OpenItemInfoFile(records);
        Db->OpenContentsFile(tree);
        const bool suspended = std::exchange(SuspendQueueSaving, true);
        const bool bulk = std::exchange(BulkOperationRunning, true);
        for (int i = 0; i < ElementCount; ++i) {
            const int e = Db->AddNewElement(-1, 1, dmOnNode, etItem);
            Db->Pending->Add(e, NotUnique);
            Queue.Add(e, NotUnique);
        }
        BulkOperationRunning = bulk;
        SuspendQueueSaving = suspended;
        Db->Pending->Save();
        Db->CloseContentsFile(tree);
        Db->CloseItemInfoFile(records);
    }
    ~TBenchCollection()
    {
        Db->CloseDatabase();
        Db.reset();
        SetMessageSink(nullptr);
    }

    std::unique_ptr<TDatabase> Db;
    TQueue Queue{QString(), InMemory};

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

TBenchCollection &Collection()
{
    static TBenchCollection *collection = new TBenchCollection;
    return *collection;
}

void RunOperation(benchmark::State &state, TSubsetOp operation)
{
    TBenchCollection &collection = Collection();
    for (auto _ : state) {
        collection.Db->ElementOperations(collection.Queue, operation);
        if (SubsetOperationRecord.NODone != ElementCount)
            state.SkipWithError("the pass missed elements");
        benchmark::DoNotOptimize(SubsetOperationRecord.NOActs);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}

void BM_ResetPendingItems(benchmark::State &state)
{
    RunOperation(state, noReset);
}
BENCHMARK(BM_ResetPendingItems)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddToDrill(benchmark::State &state)
{
    RunOperation(state, noAddToDrill);
}
BENCHMARK(BM_AddToDrill)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
