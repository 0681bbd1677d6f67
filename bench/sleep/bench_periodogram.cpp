// The periodogram of sleep logs of 1 and 10 years (a night and a nap every
// day): sampling stops at 32,768 samples, so the cost stays flat as the log
// grows.
#include "sleep/research/Periodogram.h"
#include "sleep/SleepData.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "sleep/window/TimelineChart.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int LastDay = 9000;

void FillSleepLog(int days)
{
    SleepLog = std::make_unique<TSleepClass>();
    for (int day = LastDay - days + 1; day <= LastDay; ++day) {
        const TDateTime midnight = SleepDayToDate(day);
        SleepLog->AddBlock(day, midnight + 14.0 / 24, midnight + 14.0 / 24 + 40.0 / 1440);
        SleepLog->AddBlock(day, midnight + 23.0 / 24, midnight + 1 + 7.0 / 24);
    }
}

void BM_Periodogram(benchmark::State &state)
{
    const int days = static_cast<int>(state.range(0));
    FillSleepLog(days);
    DisplayFrom = -1;
    DisplayTo = LastDay;
    for (auto _ : state) {
        ComputePeriodogram(false);
        benchmark::DoNotOptimize(PeriodogramAmplitudes.data());
    }
    SleepLog.reset();
}
BENCHMARK(BM_Periodogram)->Arg(365)->Arg(3650)->Unit(benchmark::kMillisecond);

} // namespace
