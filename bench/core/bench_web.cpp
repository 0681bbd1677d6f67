// The HTML component on the browser engine: loading a page file, saving the
// page into the text registry, and putting the selection near the end of
// the text (positions are counted by a walk over the text, so the cost grows
// with the text). Pages of about 100 kB and 1 MB.
#include "BenchSupport.h"

#include "components/web/Web.h"
#include "core/Services.h"
#include "core/SystemInfo.h"
#include "platform/web/WebBridge.h"
#include "support/NullServices.h"

#include <QFile>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// The element window as far as the component asks: it exists.
class TBenchElementWindow : public TNullElementWindow {
public:
    bool Exists() const override { return true; }
    int TheElement() const override { return 1; }
    QWidget *DialogOwner() const override { return Window.get(); }
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
};

// A page of about bytes bytes: paragraphs of ordinary text.
QByteArray makePage(int bytes)
{
    QByteArray page = "<html><head><title>Bench</title></head><body>\r\n";
    for (int i = 0; page.size() < bytes; ++i)
        page += "<p>Paragraph " + QByteArray::number(i)
                + " holds <b>ordinary</b> words of an article, as imported pages have them.</p>\r\n";
    return page + "</body></html>\r\n";
}

// One collection, one component and the two pages for all the benchmarks.
struct TWebBench {
    TWebBench() : Collection("bench_web")
    {
        FOld = Services().SetElementWindow(&Window);
        IEVersion = 102;
        Web = std::make_unique<TWeb>();
        Web->Tag = 1;
        for (int kb : {100, 1000}) {
            const QString file = Collection.Db->GetTempPath() + QStringLiteral("/%1.htm").arg(kb);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(makePage(kb * 1000));
            Files[kb] = file;
        }
    }
    ~TWebBench()
    {
        Web.reset();
        Services().SetElementWindow(FOld);
    }
    TBenchCollection Collection;
    TBenchElementWindow Window;
    std::unique_ptr<TWeb> Web;
    std::map<int, QString> Files;

private:
    TElementWindowServices *FOld = nullptr;
};

TWebBench &bench()
{
    static TWebBench *b = new TWebBench; // lives until the process ends
    return *b;
}

void BM_LoadPage(benchmark::State &state)
{
    TWebBench &b = bench();
    const QString file = b.Files[int(state.range(0))];
    for (auto _ : state) {
        b.Web->LoadFile(file);
        benchmark::DoNotOptimize(b.Web->HasDocument());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1000);
}
BENCHMARK(BM_LoadPage)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SavePage(benchmark::State &state)
{
    TWebBench &b = bench();
    b.Web->LoadFile(b.Files[int(state.range(0))]);
    for (auto _ : state) {
        b.Web->Modified = true;
        benchmark::DoNotOptimize(b.Web->SaveHTML());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1000);
}
BENCHMARK(BM_SavePage)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SetSelectionNearTheEnd(benchmark::State &state)
{
    TWebBench &b = bench();
    b.Web->LoadFile(b.Files[int(state.range(0))]);
    const int length = b.Web->Page()->CallFunction(QStringLiteral("window.__qvWeb.length")).toInt();
    for (auto _ : state) {
        b.Web->SetSelection(length - 10, 5);
        benchmark::DoNotOptimize(b.Web->SelStart());
    }
    state.counters["characters"] = length;
}
BENCHMARK(BM_SetSelectionNearTheEnd)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One walk over the whole text (the length), the part of the above that grows.
void BM_CountPositions(benchmark::State &state)
{
    TWebBench &b = bench();
    b.Web->LoadFile(b.Files[int(state.range(0))]);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Web->Page()->CallFunction(QStringLiteral("window.__qvWeb.length")).toInt());
}
BENCHMARK(BM_CountPositions)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
