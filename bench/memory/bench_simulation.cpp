// The learning simulation: 15 years (5475 days) of a collection with 100,000
// scheduled items (due over the next 200 days, a tenth of them overdue), in
// days per second, repeating memorized items only and learning 200 new items
// a day. The counters show the memory the calendar holds: its largest and
// final number of repetition slots and days, against the repetitions that
// are scheduled at that moment.
#include "BenchSupport.h"

#include "core/numeric/RandomNumbers.h"
#include "memory/older/OptimizationRecord.h"
#include "memory/simulation/LearningSimulation.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Scheduled = 100000;
constexpr int TodayNo = 2000;

class TBenchSchedule : public TDaySchedule {
public:
    TBenchSchedule()
    {
        CreateOptimizationRecord(FRecord);
        for (int e = 1; e <= Scheduled; ++e) {
            // A tenth overdue by up to 30 days, the rest over the next 200.
            const int day = e % 10 == 0 ? TodayNo - e % 30 : TodayNo + e % 200;
            Days[day].push_back({e + 1, 1.5 + (e % 30) / 10.0, 0, 2 + e % 8, 5 + e % 300});
        }
    }
    int Today() override { return TodayNo; }
    TDateTime DayNoToDate(int day) override { return EncodeDate(2024, 1, 1) + day - TodayNo; }
    int ItemMemorized() override { return Scheduled; }
    int ElementCount() override { return Scheduled + 1; }
    int OldestLastDay() override { return TodayNo - 30; }
    double AverageRepetitionTime() override { return 8; }
    QByteArray OptimizationRecord() override { return FRecord; }

private:
    QByteArray FRecord;
};

class TNoChart : public TSimulationChart {
public:
    void DrawBar(int) override {}
    void DrawYearMark(int, int) override {}
    void ScaleChanged() override {}
    void StopRun() override {}
};

// The repetitions scheduled in the calendar.
int64_t scheduledEntries(const TSimulationCalendar &calendar)
{
    int64_t n = 0;
    for (int d = 0; d < calendar.Length(); ++d)
        n += calendar.DayRepetitionCount(d);
    return n;
}

void BM_LearningSimulation(benchmark::State &state)
{
    EnsureApplication("bench_simulation");
    TStderrSink sink;
    SetMessageSink(&sink);
    TBenchSchedule source;
    TNoChart chart;
    int64_t maxSlots = 0, slotsAtMax = 0, maxDays = 0, endSlots = 0, repetitions = 0;
    for (auto _ : state) {
        RandSeed(42);
        TLearningSimulation sim(source, chart);
        sim.Reset(845);
        sim.LearnNew = state.range(0) != 0;
        sim.RepsPerDay = 200;
        while (sim.DayNo < SimulationDays) {
            sim.RunDay();
            if (sim.DayNo % 100 == 0) {
                const int64_t held = sim.Calendar.HeldEntries();
                if (held > maxSlots) {
                    maxSlots = held;
                    slotsAtMax = scheduledEntries(sim.Calendar);
                }
                maxDays = std::max<int64_t>(maxDays, sim.Calendar.AllocatedDays());
            }
        }
        endSlots = sim.Calendar.HeldEntries();
        repetitions = int64_t(sim.AverageRepetitions * SimulationDays + 0.5);
    }
    state.counters["days/s"] = benchmark::Counter(double(SimulationDays), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["repetitions"] = double(repetitions);
    state.counters["max_slots"] = double(maxSlots);
    state.counters["scheduled_at_max"] = double(slotsAtMax);
    state.counters["max_days_held"] = double(maxDays);
    state.counters["slots_at_end"] = double(endSlots);
    SetMessageSink(nullptr);
}
BENCHMARK(BM_LearningSimulation)->Arg(0)->Arg(1)->ArgNames({"learn_new"})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
