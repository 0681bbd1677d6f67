// The text helpers that run over whole documents and long lines.
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of HTML with a comment and an image marker in every paragraph.
QString makeDocument()
{
    QString html;
    // One arg(i) fills all three %1 places: paragraph 7 carries note 7 and img 7.
    for (int i = 0; i < 10000; ++i)
        html += QStringLiteral("<p>Paragraph %1 <!-- note %1 --> text [img %1] more text here.</p>\r\n").arg(i);
    return html;
}

void BM_RemoveTaggedText(benchmark::State &state)
{
    const QString document = makeDocument();
    for (auto _ : state) {
        // The calls edit s, so each round starts again from the full document; QString copies on
        // the first write, so that copy is timed too.
        QString s = document;
        RemoveTaggedText(s, QStringLiteral("<!--"), QStringLiteral("-->"));
        RemoveTaggedText(s, QStringLiteral("[img"), QStringLiteral("]"));
        benchmark::DoNotOptimize(s.size());
    }
}
BENCHMARK(BM_RemoveTaggedText);

void BM_NextTokenLongList(benchmark::State &state)
{
    QString list;
    for (int i = 0; i < 20000; ++i)
        list += QString::number(i) + u',';
    for (auto _ : state) {
        QString s = list;
        int n = 0;
        // The loop ends only once NextToken has used up s, hence the fresh copy of list each
        // round.
        while (!s.isEmpty()) {
            NextToken(s, u',');
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_NextTokenLongList);

void BM_FormatFloat(benchmark::State &state)
{
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(QStringLiteral("###,###,##0.###"), v));
        // Steps of 1.25 are exact in binary, so no rounding error builds up; v reaches 1000, and
        // with it the thousands group, after 800 rounds.
        v += 1.25;
    }
}
BENCHMARK(BM_FormatFloat);

} // namespace
