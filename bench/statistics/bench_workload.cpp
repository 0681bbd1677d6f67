// The workload data export of a collection of 1,000,000 elements: a schedule
// that ends on day 730 or on day 7,300, with 0 or 20 elements repeated on
// each of the 90 days before the elements' last repetition. The cost must be linear in the days plus the
// repeated elements (the element and history files stay open for the run).
#include "LearningCollection.h"

#include "database/FileScopes.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "statistics/workload/WorkloadExport.h"

#include <benchmark/benchmark.h>

namespace {

// The days before the collection's elements were last repeated (day 91).
constexpr int PastDays = TodayNo - 11;

// Gives each past day perDay repeated items (with their history records and
// subset files).
void repeat(TDatabase &db, int perDay)
{
    for (int k = 0; k < perDay; ++k)
        for (int day = 1; day < PastDays + 1; ++day) {
            const int element = 2 + 2 * (day * 50 + k); // items are even
            TItemInfo r;
            db.GetItemInfo(element, r);
            int head = r.RepHistPtr;
            MemoryServices().RegisterRepetition(element, 2, 0, 5 + day % 30, db.DayNoToDate(day) + 0.4, day, 4, -1, 0,
                                                repNormal, -1, head);
            r.RepHistPtr = head;
            db.SetItemInfo(element, r);
            db.AddToRepHistSubset(day, element);
        }
}

void BM_WorkloadExport(benchmark::State &state)
{
    // A collection of its own for each run (its folder goes with it).
    TLearningCollection collection(1000000, 1000);
    TDatabase &db = *collection.Db;
    const int lastDay = int(state.range(0));
    repeat(db, int(state.range(1)));
    TItemInfo end;
    end.EType = etItem;
    end.LastRepetition = int16_t(lastDay);
    end.Interval = 0;
    db.UpdateWorkloadDay(end, 1);
    const QString file = db.GetReportPath() + QStringLiteral("/bench-Workload.csv");
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteWorkloadFile(db, file));
    state.counters["days"] = lastDay;
    state.counters["repeated"] = double(state.range(1)) * PastDays;
}

} // namespace

BENCHMARK(BM_WorkloadExport)
    ->Args({730, 0})
    ->Args({7300, 0})
    ->Args({7300, 20})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
