// The registry window's member list over subsets of 10,000 and 1,000,000
// members: building a page of 30 rows in the middle of the subset, and moving
// one page down with Page Down (the list holds one page only, so both cost the
// same whatever the subset's size). Then the passes over the whole registry,
// each linear: finding a text that no member holds, sorting for use
// frequency and writing the use statistics.
#include "BenchSupport.h"

#include "registries/window/RegistryFormLogic.h"
#include "registries/window/RegistryWindows.h"
#include "contents/FindDialog.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// The zero padding makes text order equal position order: member 42 is member00000042, while
// unpadded names would sort member10 before member2.
QString memberName(int i) { return QStringLiteral("member%1").arg(i, 8, 10, QChar(u'0')); }

// A view that only keeps the page.
class TPageView : public TRegistryFormView {
public:
    // Size of the last page shown; each ShowPage overwrites it, and BM_BuildPage reads it after
    // its loop to tell a full page from a short one.
    int Rows = 0;
    bool IsShown() const override { return true; }
    void ShowPage(const QList<TMemberItem> &items, int) override { Rows = int(items.size()); }
    void SetItemIndex(int) override {}
    void SetComboText(const QString &, bool) override {}
    void SetComboHistory(const QStringList &) override {}
    void SetCaption(const QString &) override {}
    void SetScrollBar(int, int, int) override {}
    void ShowFacts(const TMemberFacts &) override {}
    void SetUsers(const QStringList &, int) override {}
    void SetSubsetButtons(bool, bool, bool, bool) override {}
    void ClearMemberView() override {}
    bool DisplayMember(const TMemberDisplay &) override { return true; }
    TPendingEdits PendingEdits() const override { return TPendingEdits(); }
    void ClearModified() override {}
    void StopWebEditing() override {}
    void SaveEmbeddedEditor(int) override {}
    void ReloadElementComponents() override {}
};

// A registry on files in a temporary folder, with the window's logic driving a TPageView instead
// of a real window. The logic gets a reference to View and a plain pointer to the registry, so
// both must outlive it.
class TBenchWindow {
public:
    explicit TBenchWindow(int n)
    {
        EnsureApplication("bench_registry_window");
        SetMessageSink(&FSink);
        SetProgramFolder(FDir.path());
        // Use counts run from 0 to 6 by position: member 1 has 1, member 6 has 6, member 7 has 0.
        // The frequency sort therefore meets many equal keys.
        WriteBenchRegistry(FDir.filePath(QStringLiteral("Font")), n, memberName, [](int p) { return p % 7; });
        Registry = std::make_unique<TRegistry>(rtFont, QStringLiteral("font"));
        AddOpenRegistryType(rtFont);
        Logic = std::make_unique<TRegistryFormLogic>(rtFont, nullptr, View);
        Logic->TheRegistry = Registry.get();
        Logic->ListBoxItems = 30;
        Logic->SetChecksSize(n);
        Logic->SetNewSubset(0);
    }
    ~TBenchWindow()
    {
        // FDir and FSink are declared last and so would be destroyed first. Resetting here, logic
        // before registry, ends both while the folder and the sink still exist.
        Logic.reset();
        Registry.reset();
        ClearRegistryWindows();
        // The sink is a member of this object, so the global pointer to it must be dropped before
        // it dies.
        SetMessageSink(nullptr);
    }
    QString Folder() const { return FDir.path(); }
    TPageView View;
    std::unique_ptr<TRegistry> Registry;
    std::unique_ptr<TRegistryFormLogic> Logic;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

void BM_BuildPage(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchWindow bench(n);
    int top = n / 2;
    for (auto _ : state) {
        bench.Logic->UpdateListBoxIndex(top, top, true);
        // With n = 10000 the top alternates between 5000 and 5100. The step of 100 exceeds the 30
        // rows, so successive pages share no member.
        top = top == n / 2 ? n / 2 + 100 : n / 2;
    }
    if (bench.View.Rows != 30)
        state.SkipWithError("the page is not full");
}
BENCHMARK(BM_BuildPage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchWindow bench(n);
    bench.Logic->UpdateListBoxIndex(n / 2, n / 2, true);
    int moves = 0;
    for (auto _ : state) {
        if (++moves == 200) {
            // The jump back to the middle is made with the clock stopped; the same pass then still
            // presses its key.
            state.PauseTiming();
            bench.Logic->UpdateListBoxIndex(n / 2, n / 2, true);
            moves = 0;
            state.ResumeTiming();
        }
        bench.Logic->MemberListKeyUp(Qt::Key_PageDown, false, false);
    }
}
BENCHMARK(BM_PageDown)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_FindText(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchWindow bench(n);
    bench.Logic->UpdateListBoxIndex(1, 1, true);
    // Names consist of "member" and digits, so this text matches none of them.
    SearchOptions.SearchStr = QStringLiteral("absent");
    for (auto _ : state)
        bench.Logic->FindText();
    // The options are global, so the search text is cleared for whatever runs next.
    SearchOptions = TSearchOptions();
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_FindText)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortForFrequency(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchWindow bench(n);
    for (auto _ : state) {
        bench.Logic->SortClick(TRegistrySortKey::Frequency);
        // Untimed undoing of the sort: the subset is reset and the .SRT file deleted, so that the
        // next pass does not start with the file of the last one.
        state.PauseTiming();
        bench.Logic->SuperSetClick();
        QFile::remove(bench.Registry->GetRegistryFileName() + QStringLiteral(".SRT"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_SortForFrequency)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UseStatistics(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchWindow bench(n);
    // The output goes to the window's temporary folder and is deleted with it.
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.Logic->WriteUseStatistics(bench.Folder()));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_UseStatistics)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
