// One element's components loaded from and saved back into component stores
// of 10,000 and of 200,000 frames: a load reads one frame and a save rewrites
// it in place, so the cost does not grow with the store.
#include "BenchSupport.h"

#include "components/ComponentData.h"
#include "database/elements/ComponentStore.h"
#include "platform/ByteOrder.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// A frame of a web item: two HTML components, the second an answer.
QByteArray webItemFrame(int element)
{
    TComponentData d(nullptr);
    d.SetWebItemTemplate();
    QByteArray payload(7, '\0');
    PutLE<int32_t>(payload.data(), element);
    payload[4] = char(d.DComponentNo());
    PutLE<uint16_t>(payload.data() + 5, ElementParametersSize);
    payload += QByteArray(reinterpret_cast<const char *>(d.ElementParameters.Bytes.data()), ElementParametersSize);
    for (int n = 1; n <= d.DComponentNo(); ++n) {
        QByteArray entry(3, '\0');
        entry[0] = char(d.GetType(n));
        PutLE<uint16_t>(entry.data() + 1, d.Directory(n).Size);
        payload += entry + d.Directory(n).Record;
    }
    QByteArray frame(4, '\0');
    PutLE<uint16_t>(frame.data(), ComponentMarker);
    PutLE<uint16_t>(frame.data() + 2, uint16_t(payload.size()));
    return frame + payload;
}

// A collection whose component store holds frames frames; the element's
// own is the one in the middle.
class TBenchStore {
public:
    explicit TBenchStore(int frames) : FCollection("bench_components")
    {
        TDatabase &db = *FCollection.Db;
        Element = db.AddNewElement(-1, 1, dmOnNode, etItem);
        const QByteArray other = webItemFrame(0), own = webItemFrame(Element);
        QFile store(ComponentFileName());
        store.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray chunk;
        int32_t at = -1;
        for (int i = 0; i < frames; ++i) {
            if (i == frames / 2)
                at = int32_t(store.pos() + chunk.size());
            chunk += i == frames / 2 ? own : other;
            if (chunk.size() > (1 << 20)) {
                store.write(chunk);
                chunk.clear();
            }
        }
        store.write(chunk);
        store.close();
        TItemInfo record;
        db.GetItemInfo(Element, record);
        record.ComponentPtr = at;
        record.MaxComponentSize = uint16_t(own.size() - 4);
        db.SetItemInfo(Element, record);
    }
    TDatabase &Db() { return *FCollection.Db; }
    int Element = 0;

private:
    TBenchCollection FCollection;
};

void BM_LoadAndSaveComponents(benchmark::State &state)
{
    TBenchStore store(int(state.range(0)));
    TComponentData data(&store.Db());
    for (auto _ : state) {
        if (!data.Load(store.Element) || data.DComponentNo() != 2) {
            state.SkipWithError("the element's components were not loaded");
            break;
        }
        data.SetColor(1, clRed);
        data.Save(store.Element);
    }
}
BENCHMARK(BM_LoadAndSaveComponents)->Arg(10000)->Arg(200000)->Unit(benchmark::kMicrosecond);

} // namespace
