// Reading and looking up an INI file of 10,000 keys.
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The value s * 100 + k gives each of the 10,000 keys its own number: section 12, key 34 holds
// 1234. The directory must outlive the returned path.
QString makeIni(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("big.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int s = 0; s < 100; ++s) {
        f.write(QStringLiteral("[Section %1]\r\n").arg(s).toUtf8());
        for (int k = 0; k < 100; ++k)
            f.write(QStringLiteral("Key %1=value %2\r\n").arg(k).arg(s * 100 + k).toUtf8());
    }
    // Leaving the function destroys f, which flushes and closes the file before the caller reads
    // it.
    return path;
}

void BM_IniLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeIni(dir);
    for (auto _ : state) {
        TMemIniFile ini(path);
        benchmark::DoNotOptimize(ini.SectionExists("Section 99"));
    }
}
BENCHMARK(BM_IniLoad);

void BM_IniLookup(benchmark::State &state)
{
    QTemporaryDir dir;
    TMemIniFile ini(makeIni(dir));
    int i = 0;
    for (auto _ : state) {
        // 100 and 97 share no factor, so 9,700 different pairs pass before one repeats: i = 100
        // asks for section 0, key 3.
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("section %1").arg(i % 100),
                                                QStringLiteral("key %1").arg(i % 97), QString()));
        ++i;
    }
}
BENCHMARK(BM_IniLookup);

} // namespace
