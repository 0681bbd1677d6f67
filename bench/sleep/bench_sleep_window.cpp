// Painting the sleep window's timeline at the end of a 1-year and a 20-year
// sleep log (a night, a nap and two learning blocks a day), with the per-day
// statistic and the trailing markers shown. Only the rows on screen are
// computed, so the cost should not grow with the log.
#include "BenchSupport.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "sleep/window/TimelineChart.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

constexpr int LastDay = 9000;

TDateTime at(int day, double hour)
{
    return SleepDayToDate(day) + hour / 24;
}

void BM_PaintTimeline(benchmark::State &state)
{
    EnsureApplication("bench_sleep_window");
    const int days = static_cast<int>(state.range(0));
    SetSleepClock([] { return at(LastDay, 12); });
    SleepLog = std::make_unique<TSleepClass>();
    ActivityTimeline = std::make_unique<TSleepClass>();
    for (int d = LastDay - days + 1; d <= LastDay; ++d) {
        const double shift = (d % 7) * 0.2;
        SleepLog->AddBlock(d - 1, at(d - 1, 23 + shift), at(d, 7 + shift));
        SleepLog->AddBlock(d, at(d, 14), at(d, 14.5));
        ActivityTimeline->AddBlock(d, at(d, 9), at(d, 10));
        ActivityTimeline->AddBlock(d, at(d, 18), at(d, 18.25));
    }
    SleepStatistics.clear();
    ComputeSleepStatistics(true);
    StatisticKind = skSleepTime;
    TTimelineChart chart;
    chart.ShowApproximations = true;
    chart.PanelColour = QColor(240, 240, 240);
    chart.PanelTextColour = Qt::black;
    QImage canvas(830, 560, QImage::Format_RGB32);
    chart.Layout(canvas.width(), canvas.height());
    chart.L.TopDay = LastDay - chart.L.DaysInGraph + 4;
    for (auto _ : state) {
        chart.Paint(canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["rows"] = chart.L.DaysInGraph;
    SleepStatistics.clear();
    SleepLog.reset();
    ActivityTimeline.reset();
    SetSleepClock({});
}
BENCHMARK(BM_PaintTimeline)->Arg(365)->Arg(7300)->Unit(benchmark::kMillisecond);

} // namespace
