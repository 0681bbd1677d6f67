// Subset files: intersecting and joining two subset files of 1,000,000
// elements each that share half of their elements.
#include "database/learning/SubsetFiles.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct TwoSubsets {
    // Must stay the first member: the paths below are initialized from it in declaration order.
    // Its destructor removes the folder and the files in it.
    QTemporaryDir Dir;
    QString A = Dir.filePath("a.sub");
    QString B = Dir.filePath("b.sub");
    QString Result = Dir.filePath("results.sub");
    TwoSubsets()
    {
        std::vector<int32_t> a(1000000), b(1000000);
        for (int32_t i = 0; i < 1000000; ++i) {
            a[i] = i + 1;
            // The first set is 1..1,000,000, so both hold 500,001..1,000,000: 500,000 shared
            // elements, 1,500,000 distinct ones.
            b[i] = 1500000 - i; // 500,001..1,500,000, in reverse
        }
        WriteSubsetFile(A, a);
        WriteSubsetFile(B, b);
    }
};

void BM_IntersectMillionSubsets(benchmark::State &state)
{
    // Built before the loop, so that writing the inputs is not timed.
    TwoSubsets files;
    for (auto _ : state)
        IntersectSubsets(files.A, files.B, files.Result);
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_IntersectMillionSubsets)->Unit(benchmark::kMillisecond);

void BM_JoinMillionSubsets(benchmark::State &state)
{
    TwoSubsets files;
    for (auto _ : state)
        AddTwoSubsets(files.A, files.B, files.Result);
    // Counts the elements of both inputs, 1,000,000 each, not those of the result.
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_JoinMillionSubsets)->Unit(benchmark::kMillisecond);

} // namespace
