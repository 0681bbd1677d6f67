// The text search against grep: a text registry of 100,000 members (one per
// element, 200 to 2,000 bytes of seeded words, a few hundred of them holding
// the searched term) is searched for one term into searched.sub, with the
// case off and on; grep -F -c (with -i for the case off) counts the lines
// holding the term in the same texts written one per line. The search should
// take at most twice as long as grep. Both are timed by the wall clock.
#include "BenchSupport.h"

#include "contents/FindDialog.h"
#include "contents/search/TextSearch.h"
#include "database/learning/SubsetFiles.h"
#include "registries/RegistryTypes.h"

#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int Members = 100000;
// The term as written in the texts; searched in small letters with the
// case off, and as written with the case on.
const QString Term = QStringLiteral("Quorvexia");

// The collection with its text registry and the texts file for grep, made
// once for every benchmark of the program.
class TSearchCorpus {
public:
    TSearchCorpus() : Collection("bench_text_search")
    {
        TDatabase &db = *Collection.Db;
        std::mt19937 random(20261213);
        std::vector<QByteArray> words;
        for (int i = 0; i < 4000; ++i) {
            QByteArray w;
            const int length = 2 + int(random() % 9);
            for (int k = 0; k < length; ++k)
                w += char('a' + random() % 26);
            if (random() % 10 == 0)
                w[0] = char(w[0] - 'a' + 'A');
            words.push_back(w);
        }
        std::vector<QByteArray> texts(size_t(Members) + 1);
        QByteArray lines;
        lines.reserve(qsizetype(Members) * 1100);
        for (int p = 1; p <= Members; ++p) {
            // The position first keeps the names in position order.
            QByteArray text = QByteArray::number(p).rightJustified(6, '0');
            const int length = 200 + int(random() % 1801);
            const bool holder = random() % 400 == 0;
            int at = holder ? int(random() % uint32_t(length)) : -1;
            while (text.size() < length) {
                text += ' ';
                if (at >= 0 && text.size() >= at) {
                    text += (random() % 2 ? Term : Term.toLower()).toUtf8();
                    ++Holders;
                    at = -1;
                } else {
                    text += words[random() % words.size()];
                }
            }
            lines += text + '\n';
            texts[size_t(p)] = std::move(text);
        }
        TextsFile = Dir.filePath(QStringLiteral("texts.txt"));
        WriteBenchFile(TextsFile, lines);

        // The elements that use the texts: member p belongs to element p + 1.
        db.FillDatabaseUpTo(Members + 1);
        const QString base = db.TextRegistry->GetRegistryFileName();
        QString kno = db.DatabasePath() + QStringLiteral(".kno");
        db.CloseDatabase();
        WriteBenchRegistry(
            base, Members, [&texts](int p) { return QString::fromUtf8(texts[size_t(p)]); }, [](int) { return 0; },
            [](int p) { return int32_t(p + 1); });
        if (!db.OpenDatabase(kno, false))
            std::fprintf(stderr, "error: cannot open the collection again\n");
        Searched = db.GetSubsetPath() + QStringLiteral("/searched.sub");
    }

    TBenchCollection Collection;
    QTemporaryDir Dir;
    QString TextsFile, Searched;
    int Holders = 0;
};

TSearchCorpus &Corpus()
{
    static TSearchCorpus corpus;
    return corpus;
}

void BM_RunSearch(benchmark::State &state)
{
    TSearchCorpus &corpus = Corpus();
    const bool caseSensitive = state.range(0) != 0;
    size_t found = 0;
    for (auto _ : state) {
        InitSearch();
        SearchOptions.Mode = FindAllElements;
        SearchOptions.RegType = rtText;
        SearchOptions.CaseSensitive = caseSensitive;
        SearchOptions.SearchStr = caseSensitive ? Term : Term.toLower();
        RunSearch();
        state.PauseTiming();
        found = ReadSubsetFile(corpus.Searched).size();
        state.ResumeTiming();
    }
    state.counters["found"] = double(found);
    state.counters["holders"] = double(corpus.Holders);
}
BENCHMARK(BM_RunSearch)->ArgName("case")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GrepCount(benchmark::State &state)
{
    TSearchCorpus &corpus = Corpus();
    const bool caseSensitive = state.range(0) != 0;
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    QStringList arguments{QStringLiteral("-F"), QStringLiteral("-c")};
    if (!caseSensitive)
        arguments << QStringLiteral("-i");
    arguments << QStringLiteral("--") << (caseSensitive ? Term : Term.toLower()) << corpus.TextsFile;
    int counted = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(grep, arguments);
        process.waitForFinished(-1);
        counted = process.readAllStandardOutput().trimmed().toInt();
    }
    state.counters["found"] = double(counted);
}
BENCHMARK(BM_GrepCount)->ArgName("case")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
