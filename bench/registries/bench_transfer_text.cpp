// Writing and reading the text form of many elements' components: each
// element is written as its key lines and read back into components, so the
// cost grows with the number of elements and nothing else.
#include "BenchSupport.h"

#include "components/ComponentData.h"
#include "core/text/ListText.h"
#include "registries/Registry.h"

#include <benchmark/benchmark.h>

namespace {

void TransferText(benchmark::State &state)
{
    TBenchCollection collection("bench_transfer_text");
    TDatabase &db = *collection.Db;
    const int elements = int(state.range(0));
    // A web item whose question and answer are texts of the collection.
    TComponentData item(&db);
    item.SetWebItemTemplate();
    item.SetTextItem(1, db.TextRegistry->AddMember(QStringLiteral("What is the capital of France?")));
    item.SetTextItem(2, db.TextRegistry->AddMember(QStringLiteral("Paris")));
    TComponentData read(&db);
    for (auto _ : state) {
        QStringList lines;
        for (int e = 0; e < elements; ++e)
            item.ComponentsToTransferText(lines);
        ListToUTF8Bytes(lines);
        for (int e = 0; e < elements; ++e) {
            read.LoadFromList(lines);
            read.UnRegisterObjects();
            read.DisposeData();
        }
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(TransferText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
