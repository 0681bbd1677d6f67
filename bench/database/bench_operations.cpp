// Element operations over a queue of 100,000 pending items: resetting them
// (each moves to the end of the pending queue, which is saved once at the end
// of the pass) and adding them to the drill queue (each checked against the
// queue first).
#include "BenchSupport.h"
#include "database/Database.h"

#include <benchmark/benchmark.h>

namespace {

const int ElementCount = qEnvironmentVariableIsSet("QV_BENCH_OPERATION_COUNT")
                             ? qEnvironmentVariableIntValue("QV_BENCH_OPERATION_COUNT")
                             : 100000;

// A new collection with ElementCount pending items under the root; the queue
// holds them in creation order.
struct TOperationBench {
    TOperationBench() { Collection.AddElements(ElementCount, etItem, &Queue, true); }
    TBenchCollection Collection{"bench_operations"};
    TQueue Queue{QString(), InMemory};
};

TOperationBench &Bench()
{
    static TOperationBench *bench = new TOperationBench;
    return *bench;
}

void RunOperation(benchmark::State &state, TSubsetOp operation)
{
    TOperationBench &bench = Bench();
    for (auto _ : state) {
        bench.Collection.Db->ElementOperations(bench.Queue, operation);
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
