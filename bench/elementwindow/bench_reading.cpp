// Incremental reading on large collections: splitting an article of 200
// sections costs the same per section in collections of 10,000 and of
// 1,000,000 elements; locating the extracts of an article walks the element
// records once (linear in their number). An extract and a cloze of a sentence
// in an article of 100 kB, each from the selection to the parent shown again
// with its fragment marked.
#include "BenchSupport.h"

#include "components/ComponentData.h"
#include "components/web/Web.h"
#include "core/Services.h"
#include "core/SystemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "exchange/ExchangeServices.h"
#include "registries/text/TextRegistry.h"

#include <benchmark/benchmark.h>

namespace {

// Sections cut at "<hr>".
class TCutAtLines : public TQVExchangeServices {
public:
    bool ChooseSplitMarkers(QString &markers) override
    {
        markers = QStringLiteral("H");
        return true;
    }
    QString CutNextSection(QString &rest, const QString &) override
    {
        const qsizetype at = rest.indexOf(QStringLiteral("<hr>"), 1, Qt::CaseInsensitive);
        const QString section = at < 0 ? rest : rest.left(at);
        rest = at < 0 ? QString() : rest.mid(at);
        return section;
    }
};

struct TReadingBench {
    explicit TReadingBench(int size) : Collection("bench_reading")
    {
        IEVersion = 102;
        Form = std::make_unique<TElWindForm>();
        Form->resize(1000, 700);
        if (size > Collection.Db->ItemInfoSize())
            Collection.Db->FillDatabaseUpTo(size);
        FOld = Services().SetExchange(&Cutter);
    }
    ~TReadingBench() { Services().SetExchange(FOld); }
    // A new article of the sections, shown.
    int Article(int sections)
    {
        QString page;
        for (int i = 1; i <= sections; ++i)
            page += QStringLiteral("<hr><p>Section %1 of article %2</p>").arg(i).arg(++FArticles);
        const int e = SavedArticle(page);
        return e;
    }
    // A new article of about kilobytes kB of paragraphs (a sentence each),
    // shown with its first component edited and the sentence in its middle
    // selected.
    int SelectInArticle(int kilobytes)
    {
        QString page;
        int paragraphs = 0;
        while (page.size() < kilobytes * 1000)
            page += QStringLiteral("<p>Paragraph %1 of article %2 tells of rivers, <b>towns</b> and the roads "
                                   "between them.</p>\n")
                        .arg(++paragraphs)
                        .arg(FArticles + 1);
        ++FArticles;
        const int e = SavedArticle(page);
        TElWind &w = Form->Logic();
        w.NewElement(e);
        w.SetState(1, stEdit);
        w.MakeCurrent(1);
        TWeb *web = w.Web(1);
        if (web)
            web->Page()->Call(QStringLiteral("const p = document.querySelectorAll('p')[%1];"
                                             "const r = document.createRange(); r.selectNodeContents(p);"
                                             "getSelection().removeAllRanges(); getSelection().addRange(r);"
                                             "return true;")
                                  .arg(paragraphs / 2));
        return e;
    }
    TBenchCollection Collection;
    TCutAtLines Cutter;
    std::unique_ptr<TElWindForm> Form;

private:
    // A new topic under the root whose one HTML component holds page.
    int SavedArticle(const QString &page)
    {
        TDatabase &db = *Collection.Db;
        const int e = db.AddNewElement(-1, 1, dmOnNode, etTopic);
        auto d = NewComponentData(&db);
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 500, 300);
        d->SetTextItem(1, db.TextRegistryExt()->SaveHTML(page));
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    TExchangeServices *FOld = nullptr;
    int FArticles = 0;
};

void BM_SplitArticle200(benchmark::State &state)
{
    TReadingBench bench(int(state.range(0)));
    TElWind &w = bench.Form->Logic();
    constexpr int sections = 200;
    for (auto _ : state) {
        state.PauseTiming();
        const int e = bench.Article(sections);
        w.NewElement(e);
        w.MakeCurrent(1);
        state.ResumeTiming();
        w.MISplitArticleClick();
    }
    state.counters["per_section_ms"] =
        benchmark::Counter(double(state.iterations()) * sections, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["elements"] = double(bench.Collection.Db->ItemInfoSize());
}
BENCHMARK(BM_SplitArticle200)->Arg(10000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LocateExtracts(benchmark::State &state)
{
    TReadingBench bench(int(state.range(0)));
    TElWind &w = bench.Form->Logic();
    const int e = bench.Article(3);
    w.NewElement(e);
    for (auto _ : state)
        w.MILocateExtractsClick();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LocateExtracts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The extract (Alt+X) and the cloze (Alt+Z) of a sentence in an article of
// 100 kB, through the window's commands.
void BM_ExtractAndCloze100kB(benchmark::State &state)
{
    TReadingBench bench(0);
    TElWind &w = bench.Form->Logic();
    bench.Form->show();
    const bool cloze = state.range(0) != 0;
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int e = bench.SelectInArticle(100);
        state.ResumeTiming();
        if (cloze)
            w.MIRememberClozeClick();
        else
            w.MIRememberExtractClick();
        state.PauseTiming();
        made += bench.Collection.Db->GetChildrenCount(e);
        state.ResumeTiming();
    }
    state.SetLabel(cloze ? "cloze" : "extract");
    // Each command made its child (else the time is that of nothing).
    state.counters["children"] = double(made) / double(state.iterations());
}
BENCHMARK(BM_ExtractAndCloze100kB)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// Showing an article of 100 kB in the element window, its text edited: what
// an extract or a cloze would cost if it showed the parent again.
void BM_ShowArticle100kB(benchmark::State &state)
{
    TReadingBench bench(0);
    TElWind &w = bench.Form->Logic();
    bench.Form->show();
    const int first = bench.SelectInArticle(100), second = bench.SelectInArticle(100);
    int shown = 0;
    for (auto _ : state) {
        const int e = shown++ % 2 ? first : second;
        w.NewElement(e);
        w.SetState(1, stEdit);
    }
}
BENCHMARK(BM_ShowArticle100kB)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
