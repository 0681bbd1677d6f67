// The XML export of 10,000 and 100,000 items under one parent, and the
// synchronisation of the collection with the file it just wrote (every
// element found, its texts and learning data compared, nothing changed).
// Each item has a question, an answer and one repetition. Both passes should
// grow linearly with the number of children: at most 12 times the cost for
// ten times the items. Building the collection is not timed.
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "core/numeric/Queue.h"
#include "exchange/xml/XmlExport.h"
#include "exchange/xml/XmlImport.h"
#include "platform/widgets/ModalPresenter.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct TWideCollection {
    std::unique_ptr<TBenchCollection> Collection;
    int Items = 0;
    QString File;
};

// Items 2 .. items + 1 under the root with their texts and a repetition
// each; kept for the next benchmark of the same size.
TWideCollection &collection(int items)
{
    // Never destroyed: the collection outlives the benchmarks' exit handlers.
    static auto &b = *new TWideCollection;
    if (b.Collection && b.Items == items)
        return b;
    b.Collection.reset();
    b.Collection = std::make_unique<TBenchCollection>("bench_xml_sync");
    b.Items = items;
    TDatabase &db = *b.Collection->Db;
    b.Collection->AddElements(items, etItem);
    MakeBenchQAItems(db, items);
    b.File = db.DatabasePath() + QStringLiteral("/wide.xml");
    return b;
}

void exportAll(TWideCollection &b)
{
    TQueue queue(QString(), InMemory);
    for (int e = 2; e <= b.Items + 1; ++e)
        queue.Add(e, NotUnique);
    ExportElementsToXML(queue, b.File);
}

void BM_XmlExport(benchmark::State &state)
{
    TNoDesktop desktop;
    TShellLauncher *old = SetShellLauncher(&desktop);
    XMLExportOptions = {};
    TWideCollection &b = collection(int(state.range(0)));
    for (auto _ : state)
        exportAll(b);
    state.SetItemsProcessed(state.iterations() * b.Items);
    SetShellLauncher(old);
}
BENCHMARK(BM_XmlExport)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_XmlSynchronization(benchmark::State &state)
{
    TNoDesktop desktop;
    TShellLauncher *old = SetShellLauncher(&desktop);
    // Questions (none expected) are declined.
    const TModalHandler previous = SetModalHandler([](QDialog *) { return 0; });
    XMLExportOptions = {};
    XMLSyncOptions = {};
    TextUpdatePolicy = tuNone;
    TWideCollection &b = collection(int(state.range(0)));
    exportAll(b);
    for (auto _ : state)
        ImportXML(b.File, true);
    state.SetItemsProcessed(state.iterations() * b.Items);
    state.counters["new"] = XMLImportCounts.NewElements;
    state.counters["learning_updated"] = XMLImportCounts.LearningUpdated;
    state.counters["texts_updated"] = XMLImportCounts.TextsUpdated;
    SetModalHandler(previous);
    SetShellLauncher(old);
}
BENCHMARK(BM_XmlSynchronization)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
