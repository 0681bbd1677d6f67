// The scheduling tools over large outstanding queues: postponing every
// outstanding element (every element record read and, when it qualifies,
// rescheduled once; the queues saved once at the end) should grow linearly
// with the queue, and sorting the outstanding queues as n log n.
#include "BenchSupport.h"
#include "LearningCollection.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "memory/scheduling/Postpone.h"

#include <benchmark/benchmark.h>

namespace {

// A fresh collection for each run, since a run postpones for good.
void BM_RunPostpone(benchmark::State &state)
{
    const int due = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TLearningCollection collection(due + 1, due);
        TDatabase &db = *collection.Db;
        TQueue queue(QString(), InMemory);
        queue.AddQueue(*db.Outstanding, NotUnique);
        TPostponeData data;
        data.TopPriority = false;
        state.ResumeTiming();
        MemoryServices().RunPostpone(queue, data);
        state.PauseTiming();
        if (PostponeCounters().Postponed < due / 2)
            state.SkipWithError("too few elements postponed");
        state.counters["postponed"] = PostponeCounters().Postponed;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(due));
}
BENCHMARK(BM_RunPostpone)->Arg(25000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SortRepetitions(benchmark::State &state)
{
    const int due = int(state.range(0));
    TLearningCollection collection(due + 1, due);
    TDatabase &db = *collection.Db;
    for (auto _ : state) {
        MemoryServices().SortRepetitions(true, 8, 12, 5);
        if (db.Outstanding->Size != due)
            state.SkipWithError("the outstanding queue changed its size");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(due));
}
BENCHMARK(BM_SortRepetitions)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
