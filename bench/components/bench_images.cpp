// Compressing a photograph: a 4000 x 3000 JPEG (a gradient with fine noise,
// about 2.5 MB) brought down to 200 kB, which takes a few rounds of scaling
// and encoding from the original.
#include "BenchSupport.h"

#include "components/images/ImageFormats.h"

#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

void BM_CompressPicture(benchmark::State &state)
{
    EnsureApplication();
    TStderrSink sink;
    SetMessageSink(&sink);
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("photo.jpg"));
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = int(random.bounded(48));
            line[x] = qRgb((x / 16 + noise) & 255, (y / 12 + noise) & 255, ((x + y) / 28 + noise) & 255);
        }
    }
    photo.save(source, "JPG", 90);
    const QString target = folder.filePath(QStringLiteral("small.jpg"));
    int64_t reached = 0;
    for (auto _ : state) {
        int64_t limit = 200000;
        int width = 0, height = 0;
        benchmark::DoNotOptimize(CompressPicture(source, target, limit, width, height));
        reached = limit;
    }
    state.counters["source_kB"] = double(QFileInfo(source).size()) / 1000;
    state.counters["result_kB"] = double(reached) / 1000;
    SetMessageSink(nullptr);
}

} // namespace

BENCHMARK(BM_CompressPicture)->Unit(benchmark::kMillisecond)->Iterations(3);
