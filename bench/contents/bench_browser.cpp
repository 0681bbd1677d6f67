// The element browser: opening an all-elements browser and painting one
// screen formats only the visible rows, so the cost grows with the list
// (the fill scans every record once) and not with formatting; sorting by
// title and by tree (ten children per node) costs one key per element and
// one heap sort. Sizes 100,000 and 1,000,000 elements.
#include "BenchSupport.h"

#include "contents/browser/Browser.h"
#include "database/FileScopes.h"
#include "platform/widgets/StringGrid.h"

#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

// Elements titled by number, ten children per node.
void Build(TBenchCollection &collection, int count)
{
    TQueue added(QString(), InMemory);
    collection.AddElements(count, etTopic, &added, false, 10);
    TDatabase &db = *collection.Db;
    TRegistryFilesScope texts(db.TextRegistry);
    for (int p = 1; p <= added.Size; p += 97)
        db.SetTitle(added.GetItem(p), QStringLiteral("Title %1").arg((p * 7919) % 100003));
}

void BM_OpenAndPaintScreen(benchmark::State &state)
{
    TBenchCollection collection("bench_browser");
    Build(collection, int(state.range(0)));
    TBrowser window(nullptr);
    window.resize(1000, 700);
    QPixmap screen(window.size());
    int filled = 0;
    for (auto _ : state) {
        window.OpenList(btGeneral, NoBrowserParameters);
        window.render(&screen);
        state.PauseTiming();
        filled = 0;
        for (int row = 1; row <= window.BrowserSize(); ++row)
            filled += window.FillState(row) != 0;
        state.ResumeTiming();
    }
    if (filled == 0 || filled > 100)
        state.SkipWithError("not only the visible rows were filled");
    state.counters["elements"] = double(window.BrowserSize());
    state.counters["filled_rows"] = filled;
}
BENCHMARK(BM_OpenAndPaintScreen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sort(benchmark::State &state)
{
    TBenchCollection collection("bench_browser");
    Build(collection, int(state.range(0)));
    TBrowser window(nullptr);
    window.OpenList(btGeneral, NoBrowserParameters);
    const auto key = TBrowserSort(state.range(1));
    for (auto _ : state) {
        SortDirections.fill(false);
        window.SortBrowser(0, key);
    }
    state.counters["elements"] = double(window.BrowserSize());
}
BENCHMARK(BM_Sort)
    ->ArgNames({"elements", "key"})
    ->Args({100000, stTitle})
    ->Args({1000000, stTitle})
    ->Args({100000, stTree})
    ->Args({1000000, stTree})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
