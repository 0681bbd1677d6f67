// Export of a branch as transfer text and its import back into the
// collection: elements with a text component and a repetition history each,
// so that the cost of both grows with the number of elements alone.
#include "BenchSupport.h"
#include "HistoryBench.h"

#include "exchange/text/TextExport.h"
#include "exchange/text/TextImport.h"
#include "platform/widgets/ModalPresenter.h"

#include <benchmark/benchmark.h>

namespace {

void ExportAndImportBranch(benchmark::State &state)
{
    TBenchCollection collection("bench_element_transfer");
    TDatabase &db = *collection.Db;
    const int elements = int(state.range(0));
    collection.AddElements(elements, etItem, nullptr, false, 10);
    // One text component each and one repetition of each element.
    MakeBenchQAItems(db, elements);
    // Questions of the reopening (none expected) are declined.
    const TModalHandler previous = SetModalHandler([](QDialog *) { return 0; });
    const QString collectionFile = db.KNOFileName();
    const QString text = db.DatabasePath() + QStringLiteral("/branch.txt");
    for (auto _ : state) {
        TextExportOptions = {imText, true, true, true};
        ExportBranchAsText(1, text);
        db.CloseDatabase();
        {
            TImportDatabase import;
            import.DuringEntry = true;
            QString path = collectionFile;
            import.OpenDatabase(path, false);
            import.ImportMode = imText;
            import.ImportText(text);
            import.CloseDatabase();
        }
        QString path = collectionFile;
        db.DuringEntry = true;
        db.OpenDatabase(path, false);
    }
    state.SetItemsProcessed(state.iterations() * elements);
    SetModalHandler(previous);
}
BENCHMARK(ExportAndImportBranch)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
