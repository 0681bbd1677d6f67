// The element window showing an element, saving its changed components and
// showing another: in collections of 10,000 and of 1,000,000 elements the cost
// stays the same (nothing walks the collection); with 10 and with 100 text
// components it grows at most in proportion.
#include "BenchSupport.h"

#include "components/ComponentData.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"

#include <benchmark/benchmark.h>

namespace {

// Two elements with texts components each, in a collection of size elements
// (the others deleted placeholders).
struct TBenchWindow {
    TBenchWindow(int size, int texts) : Collection("bench_elementwindow")
    {
        TDatabase &db = *Collection.Db;
        Form = std::make_unique<TElWindForm>();
        Form->resize(1000, 700);
        A = db.AddNewElement(-1, 1, dmOnNode, etItem);
        B = db.AddNewElement(-1, 1, dmOnNode, etItem);
        for (int e : {A, B}) {
            auto d = NewComponentData(&db);
            d->SetParentElement(e);
            d->SetDefaultElementParameters();
            for (int n = 1; n <= texts; ++n) {
                d->CreateNewComponent(n, ctText);
                d->SetCors(n, 10, 5 * n, 200, 20);
                d->SetText(n, QStringLiteral("Text %1 of element %2").arg(n).arg(e));
            }
            d->SetModified(true);
            d->Save(e);
            d->DisposeData();
        }
        if (size > db.ItemInfoSize())
            db.FillDatabaseUpTo(size);
    }
    TBenchCollection Collection;
    std::unique_ptr<TElWindForm> Form;
    int A = 0, B = 0;
};

void BM_ShowSaveShow(benchmark::State &state)
{
    TBenchWindow bench(int(state.range(0)), 2);
    TElWind &w = bench.Form->Logic();
    int colour = 0;
    for (auto _ : state) {
        w.NewElement(bench.A);
        w.ComponentData->SetColor(1, RGBColor(++colour & 0xFF, 0, 0));
        w.SaveComponents();
        w.NewElement(bench.B);
    }
    state.counters["elements"] = double(bench.Collection.Db->ItemInfoSize());
}
BENCHMARK(BM_ShowSaveShow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ShowTextComponents(benchmark::State &state)
{
    TBenchWindow bench(100, int(state.range(0)));
    TElWind &w = bench.Form->Logic();
    for (auto _ : state) {
        w.NewElement(bench.A);
        w.NewElement(bench.B);
    }
}
BENCHMARK(BM_ShowTextComponents)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
