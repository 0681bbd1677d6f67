// Adding a reference to a reference registry of 1,000 and of 100,000
// references: a new one (its texts, the namesake lookup, the search among the
// members named alike, a new member and its record) and one that is there
// already. The cost should not grow with the registry.
#include "BenchSupport.h"
#include "registries/references/ReferenceRegistry.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {

TReference referenceOf(int n)
{
    return {.Author = QStringLiteral("Author %1").arg(n % 997), .Subject = QStringLiteral("Title %1").arg(n),
            .Date = QStringLiteral("%1").arg(1900 + n % 120), .Source = QStringLiteral("Journal %1").arg(n % 50),
            .Link = QStringLiteral("https://example.org/%1").arg(n)};
}

// A collection whose reference registry holds count references; the files
// of both registries are held open while the registry is filled and
// measured, as a long pass holds them.
struct TReferenceBench {
    explicit TReferenceBench(int count)
    {
        References = Collection.Db->ReferenceRegistryExt();
        Collection.Db->TextRegistry->OpenRegistryFiles(TextsOpened);
        References->OpenRegistryFiles(ReferencesOpened);
        for (int n = 0; n < count; ++n)
            References->AddReference(0, referenceOf(n));
        Next = count;
    }
    TBenchCollection Collection{"bench_references"};
    TReferenceRegistry *References = nullptr;
    bool TextsOpened = false, ReferencesOpened = false;
    int Next = 0;
};

TReferenceBench &Bench(int count)
{
    static std::map<int, TReferenceBench *> benches;
    auto &bench = benches[count];
    if (!bench)
        bench = new TReferenceBench(count);
    return *bench;
}

void BM_AddNewReference(benchmark::State &state)
{
    TReferenceBench &bench = Bench(int(state.range(0)));
    for (auto _ : state) {
        const int member = bench.References->AddReference(0, referenceOf(bench.Next++));
        if (member == 0)
            state.SkipWithError("the reference was not added");
        benchmark::DoNotOptimize(member);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddNewReference)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_AddKnownReference(benchmark::State &state)
{
    TReferenceBench &bench = Bench(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const int member = bench.References->AddReference(0, referenceOf(n));
        n = (n + 7919) % int(state.range(0));
        if (member == 0)
            state.SkipWithError("the reference was not found");
        benchmark::DoNotOptimize(member);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddKnownReference)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
