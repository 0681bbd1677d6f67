// Readers and filters that run over whole documents, each on an input shaped
// like the real ones and on ten times that input. The counter "ratio" is the
// time of the large input over the time of the small one: a pass whose time
// grows with the input's length shows about 10, one that grows with its
// square about 100.
#include "BenchSupport.h"
#include "core/rtf/RtfCodec.h"
#include "core/rtf/RtfFilter.h"
#include "core/text/HtmlReplace.h"

#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

template <typename TWork>
double secondsOf(TWork &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs pass on the input of size n and on that of size 10 n in every
// iteration and reports both times and their ratio.
template <typename TMake, typename TPass>
void measureGrowth(benchmark::State &state, TMake make, TPass pass)
{
    QTemporaryDir dir;
    TStderrSink sink;
    PrepareBench("bench_growth", dir, sink);
    const int n = int(state.range(0));
    const auto small = make(n);
    const auto large = make(10 * n);
    double smallTime = 0, largeTime = 0;
    for (auto _ : state) {
        smallTime += secondsOf([&] { pass(small); });
        largeTime += secondsOf([&] { pass(large); });
    }
    const double iterations = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["small_ms"] = smallTime / iterations * 1000;
    state.counters["large_ms"] = largeTime / iterations * 1000;
    state.counters["ratio"] = largeTime / std::max(smallTime, 1e-9);
    SetMessageSink(nullptr);
}

// A text file turned into RTF by a converter: one paragraph whose lines end
// in \line.
QByteArray lineBrokenRTF(int lines)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n\\f0\\fs20 ";
    for (int i = 0; i < lines; ++i)
        rtf += "Line " + QByteArray::number(i) + " of the converted text, with a few more words on it.\\line\r\n";
    return rtf + "}";
}

void BM_RTFReaderLineBreaks(benchmark::State &state)
{
    measureGrowth(state, lineBrokenRTF, [](const QByteArray &rtf) {
        QTextDocument doc;
        RTFToDocument(rtf, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    });
}
BENCHMARK(BM_RTFReaderLineBreaks)->Arg(200)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond);

// An RTF table of rows rows, four cells each, as word processors write them.
QString rtfTable(int rows)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (int i = 0; i < rows; ++i) {
        rtf += QStringLiteral("\\trowd\\trgaph108\\trleft-108");
        for (int c = 1; c <= 4; ++c)
            rtf += QStringLiteral("\\clbrdrt\\brdrw10\\brdrs\\clbrdrl\\brdrw10\\brdrs\\cellx%1").arg(c * 2000);
        rtf += QStringLiteral("\\pard\\intbl");
        for (int c = 1; c <= 4; ++c)
            rtf += QStringLiteral(" Row %1 cell %2\\cell").arg(i).arg(c);
        rtf += QStringLiteral("\\row\r\n");
    }
    return rtf + u'}';
}

void BM_RTFFilterTables(benchmark::State &state)
{
    measureGrowth(state, rtfTable, [](const QString &rtf) {
        benchmark::DoNotOptimize(FilterRTFWith(rtf, QStringLiteral("T")).size());
    });
}
BENCHMARK(BM_RTFFilterTables)->Arg(300)->Arg(3000)->Iterations(2)->Unit(benchmark::kMillisecond);

// A documentation page: tables of twenty rows of four cells (one of them a
// link), each after a paragraph of text.
QString pageOfTables(int tables)
{
    QString html = QStringLiteral("<html><head><title>Reference</title></head><body>\r\n");
    for (int t = 0; t < tables; ++t) {
        html += QStringLiteral("<h2>Section %1</h2>\r\n<p>The options of this section are listed in the table "
                               "below; each row names one option, its type, its default and a link.</p>\r\n")
                    .arg(t);
        html += QStringLiteral("<table border=\"1\" class=\"options\">\r\n<tr><th>Name</th><th>Type</th>"
                               "<th>Default</th><th>See</th></tr>\r\n");
        for (int r = 0; r < 20; ++r)
            html += QStringLiteral("<tr>\r\n  <td><code>option_%1_%2</code></td>\r\n  <td>integer</td>\r\n"
                                   "  <td>%2 &amp; more</td>\r\n  <td><a href=\"#o%1_%2\">details</a></td>\r\n</tr>\r\n")
                        .arg(t)
                        .arg(r);
        html += QStringLiteral("</table>\r\n");
    }
    return html + QStringLiteral("</body></html>\r\n");
}

void BM_TablesToLists(benchmark::State &state)
{
    measureGrowth(state, pageOfTables, [](const QString &page) {
        QString html = page;
        TablesToLists(html);
        benchmark::DoNotOptimize(html.size());
    });
}
BENCHMARK(BM_TablesToLists)->Arg(20)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
