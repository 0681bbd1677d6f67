// Timelines: 100,000 learning events against activity timelines of 1 and 20
// years (the cost per event stays flat; events within the pending window
// allocate nothing), and the load and save of timelines of 5, 10 and 20 years
// at 10 blocks a day (linear in the blocks).
#include "BenchSupport.h"
#include "sleep/SleepUnit.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

// Counts every allocation of the program, so that the benchmarks can show
// what registration allocates.
namespace {
std::atomic<int64_t> Allocations{0};
}

void *operator new(std::size_t size)
{
    ++Allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int LastDay = 9000; // Aug 22, 2024
TDateTime BenchClock = 0;

// An activity timeline whose years end on LastDay, blocksPerDay a day.
std::unique_ptr<TSleepClass> FilledTimeline(int years, int blocksPerDay)
{
    auto timeline = std::make_unique<TSleepClass>();
    const int first = LastDay - years * 365 + 1;
    for (int day = first; day <= LastDay; ++day)
        for (int b = 0; b < blocksPerDay; ++b) {
            const TDateTime start = SleepDayToDate(day) + (8 + b) / 24.0;
            timeline->AddBlock(day, start, start + 20.0 / 1440);
        }
    timeline->Modified = false;
    return timeline;
}

void Prepare()
{
    static QTemporaryDir dir;
    static TStderrSink sink;
    PrepareBench("bench_sleep", dir, sink);
    SetSleepClock([] { return BenchClock; });
}

// A learning day: an event every 30 seconds, a pause of 10 minutes after every
// 20 events (the window is written into the timeline and the day consolidated).
void BM_RegisterActivity(benchmark::State &state)
{
    Prepare();
    int64_t allocations = 0;
    constexpr int Events = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        ActivityTimeline = FilledTimeline(static_cast<int>(state.range(0)), 4);
        PendingActivity = TMemSleepBlock{-1, -1, 0, 0};
        BenchClock = SleepDayToDate(LastDay + 1) + 8.0 / 24;
        const int64_t before = Allocations;
        state.ResumeTiming();
        for (int i = 1; i <= Events; ++i) {
            BenchClock += (i % 20 == 0 ? 10.0 : 0.5) / 1440;
            RegisterTimelineActivity();
        }
        state.PauseTiming();
        allocations += Allocations - before;
        ActivityTimeline.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Events);
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(allocations) / (state.iterations() * Events));
}
BENCHMARK(BM_RegisterActivity)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// A burst without pauses: every event falls into the pending window.
void BM_RegisterActivityInWindow(benchmark::State &state)
{
    Prepare();
    ActivityTimeline = FilledTimeline(static_cast<int>(state.range(0)), 4);
    PendingActivity = TMemSleepBlock{-1, -1, 0, 0};
    BenchClock = SleepDayToDate(LastDay + 1) + 8.0 / 24;
    RegisterTimelineActivity();
    constexpr int Events = 100000;
    const int64_t before = Allocations;
    for (auto _ : state) {
        for (int i = 0; i < Events; ++i) {
            BenchClock += 1.0 / 86400000; // a millisecond
            RegisterTimelineActivity();
        }
    }
    state.SetItemsProcessed(state.iterations() * Events);
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(Allocations - before) / (state.iterations() * Events));
    ActivityTimeline.reset();
}
BENCHMARK(BM_RegisterActivityInWindow)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_SaveTimeline(benchmark::State &state)
{
    Prepare();
    QTemporaryDir dir;
    const QString file = dir.filePath("time.tim");
    auto timeline = FilledTimeline(static_cast<int>(state.range(0)), 10);
    for (auto _ : state) {
        timeline->Modified = true;
        timeline->SaveSleepFile(file);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 365 * 10);
}
BENCHMARK(BM_SaveTimeline)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_LoadTimeline(benchmark::State &state)
{
    Prepare();
    QTemporaryDir dir;
    const QString file = dir.filePath("time.tim");
    FilledTimeline(static_cast<int>(state.range(0)), 10)->SaveSleepFile(file);
    // The default sleep file: every block is tested against its neighbours.
    DefaultSleepFileName = SleepFileName = file;
    for (auto _ : state) {
        TSleepClass timeline;
        timeline.LoadSleepFile(file);
        benchmark::DoNotOptimize(timeline.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 365 * 10);
}
BENCHMARK(BM_LoadTimeline)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
