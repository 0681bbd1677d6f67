// The main menu's key dispatch: a key that no entry holds, and Ctrl+L, which
// runs the Learn menu's opening handler first, in collections of 10,000 and of
// 1,000,000 elements with a tenth of them outstanding. The cost stays the
// same: the search walks the menu, and the Learn menu reads queue sizes.
#include "BenchSupport.h"

#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/QVMain.h"
#include "platform/widgets/KeyDispatcher.h"

#include <QAction>
#include <benchmark/benchmark.h>

namespace {

struct TBenchMenu {
    explicit TBenchMenu(int size)
    {
        PrepareBench("bench_mainmenu", Dir, Sink);
        Main = std::make_unique<TQVMain>();
        TDatabase &db = *Main->Database();
        db.DuringEntry = true;
        QString path = Dir.filePath(QStringLiteral("bench.kno"));
        db.OpenDatabase(path, true);
        if (size > db.ItemInfoSize())
            db.FillDatabaseUpTo(size);
        for (int e = 1; e <= size; e += 10)
            db.Outstanding->Push(e);
    }
    ~TBenchMenu()
    {
        Main->Database()->CloseDatabase();
        Main.reset();
        SetMessageSink(nullptr);
    }
    QTemporaryDir Dir;
    TStderrSink Sink;
    std::unique_ptr<TQVMain> Main;
};

void BM_KeyHeldByNone(benchmark::State &state)
{
    TBenchMenu bench(int(state.range(0)));
    TMenuKeyDispatcher *keys = bench.Main->TheMainMenu()->Keys();
    const QKeyCombination key(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_F9);
    for (auto _ : state)
        benchmark::DoNotOptimize(keys->Dispatch(key));
}
BENCHMARK(BM_KeyHeldByNone)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_LearnKey(benchmark::State &state)
{
    TBenchMenu bench(int(state.range(0)));
    TMenuKeyDispatcher *keys = bench.Main->TheMainMenu()->Keys();
    QAction *learn = bench.Main->TheMainMenu()->Item(QStringLiteral("MILearnAll"));
    const QKeyCombination key(Qt::ControlModifier, Qt::Key_L);
    int ran = 0;
    for (auto _ : state)
        ran += keys->Dispatch(key);
    state.counters["learn enabled"] = learn->isEnabled();
    state.counters["ran"] = ran;
}
BENCHMARK(BM_LearnKey)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
