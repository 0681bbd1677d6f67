// The HTML filter of the web import on whole pages: the cost should grow with
// the page, not with its square.
#include "BenchSupport.h"

#include "database/ImportSettings.h"
#include "exchange/html/HTMLFilter.h"

#include <benchmark/benchmark.h>

namespace {

// A page of about chars characters: tables, styled paragraphs, scripts,
// forms, comments, fonts and headings in every block.
QString makePage(int chars)
{
    QString page = QStringLiteral("<html><head><script>var a = 1;</script></head><body onload=\"go()\">");
    for (int i = 0; page.size() < chars; ++i)
        page += QStringLiteral("<h2>Section %1</h2><table><tr><td style=\"padding-left:2px;color:red\">Cell %1</td>"
                               "</tr></table><!-- note %1 --><p style=\"margin-top:0\" onclick=\"f(%1)\">Text of "
                               "paragraph %1 with <font face=Arial>a font</font> and onclick= in it.</p>"
                               "<form><input type=text><button>Go</button></form><script>x(%1);</script>\r\n")
                    .arg(i);
    return page + QStringLiteral("</body></html>");
}

void BM_FilterHTMLWebImport(benchmark::State &state)
{
    EnsureApplication("bench_html_filter");
    ElementBatch = true;
    const QString page = makePage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QString result = FilterHTMLWith(page, QStringLiteral("GTofPCYBSIu"));
        benchmark::DoNotOptimize(result.size());
    }
    ElementBatch = false;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilterHTMLWebImport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
