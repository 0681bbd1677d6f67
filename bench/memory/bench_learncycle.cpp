// The learning cycle: one element data window refresh of an item with 10,
// 100 and 1,000 history records (at most in proportion), and show → grade →
// commit → next in collections of 10,000 and 1,000,000 elements (the same
// cost: nothing walks the collection).
#include "BenchSupport.h"

#include "database/elements/ItemInfo.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "memory/MemoryServices.h"
#include "memory/model/NewInterval.h"
#include "memory/history/RepetitionHistory.h"

#include <benchmark/benchmark.h>

namespace {

// A memorized item last repeated on day last, due on last + interval.
int addMemorized(TDatabase &db, int last, int interval)
{
    const int e = db.AddNewElement(-1, 1, dmOnNode, etItem);
    db.Pending->Remove(e);
    TItemInfo r;
    db.GetItemInfo(e, r);
    r.EStatus = esMemorized;
    r.LastRepetition = int16_t(last);
    r.Interval = uint16_t(interval);
    r.Repetitions = 1;
    r.AF = TReal48::FromDouble(3.0);
    r.UF = TReal48::FromDouble(interval);
    db.SetItemInfo(e, r);
    MemoryServices().AddLastRepetitionRecord(e, r);
    db.SetItemInfo(e, r);
    db.ScheduleRepetition(e, last + interval);
    return e;
}

void BM_DataWindowRefresh(benchmark::State &state)
{
    TBenchCollection collection("bench_learncycle");
    TDatabase &db = *collection.Db;
    auto form = std::make_unique<TElWindForm>();
    TElDataWind data;
    const int item = addMemorized(db, 1, 3);
    TItemInfo r;
    db.GetItemInfo(item, r);
    int pointer = r.RepHistPtr;
    const int records = int(state.range(0));
    for (int i = 2; i <= records; ++i)
        MemoryServices().RegisterRepetition(item, i, 0, 3, db.DayNoToDate(1) + i * 0.001, 1, 4, 0.3, 0, repNormal,
                                            0.9, pointer);
    r.RepHistPtr = pointer;
    r.Repetitions = uint16_t(records);
    db.SetItemInfo(item, r);
    form->Logic().NewElement(item);
    for (auto _ : state)
        data.Update(item);
}
BENCHMARK(BM_DataWindowRefresh)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ShowGradeCommitNext(benchmark::State &state)
{
    TBenchCollection collection("bench_learncycle");
    TDatabase &db = *collection.Db;
    auto form = std::make_unique<TElWindForm>();
    form->resize(1000, 700);
    TElDataWind data;
    const int a = addMemorized(db, 1, 1);
    const int b = addMemorized(db, 1, 1);
    if (state.range(0) > db.ItemInfoSize())
        db.FillDatabaseUpTo(int(state.range(0)));
    TElWind &w = form->Logic();
    int next = a;
    for (auto _ : state) {
        w.LearningMode = lmStandard;
        w.ShowForLearning(next);
        w.ShowAnswerClick();
        w.Grade(4);
        // No question about diverging intervals stops the loop.
        SkipIntervalQuestion = true;
        w.ExecuteRepetition(true);
        next = next == a ? b : a;
    }
    state.counters["elements"] = double(db.ItemInfoSize());
}
BENCHMARK(BM_ShowGradeCommitNext)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
