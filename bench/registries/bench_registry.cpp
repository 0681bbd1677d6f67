// Registries on their files: 10,000 lookups by name in registries of 10,000
// and of 1,000,000 members (a lookup reads about log2(n) records and names
// from disk, so its cost grows with log n only), and one more user of a
// member that has 10 users (in its chain) and 10,000 users (in its users
// file).
#include "BenchSupport.h"

#include "core/numeric/RandomNumbers.h"
#include "platform/ByteOrder.h"
#include "registries/Registry.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QString memberName(int i)
{
    return QStringLiteral("member%1").arg(i, 8, 10, QChar(u'0'));
}


// A program folder holding the files of a font registry of n members whose
// names sort in position order, each without users; member 1 gets users
// 1..users (a users file above 70 of them).
class TBenchRegistry {
public:
    TBenchRegistry(int n, int users)
    {
        EnsureApplication("bench_registry");
        SetMessageSink(&FSink);
        SetProgramFolder(FDir.path());
        const QString base = FDir.filePath(QStringLiteral("Font"));
        WriteBenchRegistry(base, n, memberName, [users](int p) { return p == 1 && users > 0 ? users : 0; });
        if (users > MaxChainUsers) {
            QByteArray list(qsizetype(users) * 4, '\0');
            for (int u = 1; u <= users; ++u)
                PutLE<int32_t>(list.data() + 4 * qsizetype(u - 1), u);
            QDir().mkpath(base + QStringLiteral("_users"));
            WriteBenchFile(base + QStringLiteral("_users/1.sub"), list);
        }
        Registry = std::make_unique<TRegistry>(rtFont, QStringLiteral("font"));
        if (users > 0 && users <= MaxChainUsers) {
            // A chain: built through the registry itself.
            TRegistryMemberRecord r;
            bool shut = false;
            Registry->OpenRegistryFiles(shut);
            r = Registry->ReadMemberRecord(1);
            r.UserCount = 0;
            Registry->WriteMemberRecord(1, r);
            Registry->CloseRegistryFiles(shut);
            for (int u = 1; u <= users; ++u) {
                int at = 1;
                Registry->AddPositionUser(at, u);
            }
        }
    }
    ~TBenchRegistry()
    {
        Registry.reset();
        SetMessageSink(nullptr);
    }
    std::unique_ptr<TRegistry> Registry;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

void BM_LookupByName(benchmark::State &state)
{
    const int n = int(state.range(0));
    TBenchRegistry bench(n, 0);
    RandSeed(1);
    QStringList names;
    for (int i = 0; i < 10000; ++i)
        names << memberName(RandomInt(n) + 1);
    for (auto _ : state) {
        for (const QString &name : names) {
            int position = 0;
            benchmark::DoNotOptimize(bench.Registry->FindPosition(name, position));
        }
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_LookupByName)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddOneUser(benchmark::State &state)
{
    TBenchRegistry bench(100, int(state.range(0)));
    const int newcomer = 1000000;
    for (auto _ : state) {
        int at = 1;
        bench.Registry->AddPositionUser(at, newcomer);
        state.PauseTiming();
        at = 1;
        bench.Registry->RemovePositionUser(at, newcomer);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddOneUser)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
