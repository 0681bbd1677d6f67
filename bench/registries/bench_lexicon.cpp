// The lexicon: AddToLexicon of an 80,000-character text (10,000 words, each a
// member already) in a lexicon of 100,000 words. Each word costs a lookup
// (log n reads) and one more user entry.
#include "BenchSupport.h"

#include "database/CollectionSettings.h"
#include "registries/lexicon/Lexicon.h"

#include <benchmark/benchmark.h>

namespace {

QString word(int i)
{
    return QStringLiteral("w%1").arg(i, 6, 10, QChar(u'0'));
}


void BM_AddToLexicon(benchmark::State &state)
{
    EnsureApplication("bench_lexicon");
    TStderrSink sink;
    SetMessageSink(&sink);
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const int n = int(state.range(0));
    const QString base = dir.filePath(QStringLiteral("lexicon"));
    WriteBenchRegistry(base, n, word, [](int) { return 0; });
    QString text;
    for (int i = 0; text.size() < 80000; ++i)
        text += word(1 + (i * 7919) % n) + u' ';
    text.truncate(80000);
    SettingsInForce.CompileLexicon = true;
    {
        TLexiconRegistry lexicon;
        int user = 0;
        for (auto _ : state)
            lexicon.AddToLexicon(text, ++user);
        state.SetItemsProcessed(state.iterations() * 10000);
    }
    SettingsInForce.CompileLexicon = false;
    SetMessageSink(nullptr);
}
BENCHMARK(BM_AddToLexicon)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
