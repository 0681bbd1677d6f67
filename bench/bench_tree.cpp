// The knowledge tree: adding 100,000 elements under one parent (the files held
// open and the queue saves left to the end, as a bulk pass does), and a
// pre-order walk over them with GetNextElement.
#include "BenchSupport.h"
#include "core/Messages.h"
#include "core/Queue.h"
#include "database/Database.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int ElementCount = qEnvironmentVariableIsSet("QV_BENCH_TREE_COUNT") ? qEnvironmentVariableIntValue("QV_BENCH_TREE_COUNT") : 100000;

// A new collection in a temporary folder, open in its own collection object.
class TBenchCollection {
public:
    TBenchCollection()
    {
        EnsureApplication("bench_tree");
        SetMessageSink(&FSink);
        SetProgramFolder(FDir.filePath(QStringLiteral("program")));
        Db = std::make_unique<TDatabase>();
        Db->DuringEntry = true;
        QString path = FDir.filePath(QStringLiteral("bench.kno"));
        Db->OpenDatabase(path, true);
    }
    ~TBenchCollection()
    {
        Db->CloseDatabase();
        Db.reset();
        SetMessageSink(nullptr);
    }
    // Adds ElementCount topics as children of the root.
    void AddElements()
    {
        bool records = false, tree = false;
        Db->OpenItemInfoFile(records);
        Db->OpenContentsFile(tree);
        const bool suspended = std::exchange(SuspendQueueSaving, true);
        const bool bulk = std::exchange(BulkOperationRunning, true);
        for (int i = 0; i < ElementCount; ++i)
            Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        BulkOperationRunning = bulk;
        SuspendQueueSaving = suspended;
        Db->CloseContentsFile(tree);
        Db->CloseItemInfoFile(records);
    }

    std::unique_ptr<TDatabase> Db;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

void BM_AddElementsUnderOneParent(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto collection = std::make_unique<TBenchCollection>();
        state.ResumeTiming();
        collection->AddElements();
        state.PauseTiming();
        benchmark::DoNotOptimize(collection->Db->DataRecord.Total);
        collection.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_AddElementsUnderOneParent)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PreOrderWalk(benchmark::State &state)
{
    TBenchCollection collection;
    collection.AddElements();
    TDatabase &db = *collection.Db;
    for (auto _ : state) {
        bool records = false, tree = false;
        db.OpenItemInfoFile(records);
        db.OpenContentsFile(tree);
        int visited = 0;
        for (int e = 1; e != 0; e = db.GetNextElement(e))
            ++visited;
        db.CloseContentsFile(tree);
        db.CloseItemInfoFile(records);
        if (visited != ElementCount + 1)
            state.SkipWithError("the walk missed elements");
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * (ElementCount + 1));
}
BENCHMARK(BM_PreOrderWalk)->Unit(benchmark::kMillisecond);

} // namespace
