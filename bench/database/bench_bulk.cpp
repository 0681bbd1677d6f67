// Bulk growth of a collection against the speed of the disk, each measured
// beside its yardstick in the same run:
// - BM_BulkAdd adds 100,000 and 1,000,000 elements as a bulk pass does (all
//   under the root, or spread over a tree, eight under each element) and
//   writes the same number of element records and tree nodes to two files
//   with plain buffered writes: the counters give the time per element and
//   the ratio of the two times (goal: at most 10, and about 15 us per
//   element at most).
// - BM_BulkImport imports a question-and-answer file of 100,000 items and an
//   XML file of 100,000 elements and adds as many items directly: the ratio
//   of the times per element (goal: at most 2). Two yardsticks: bare items
//   (add_*), and items with the same question and answer texts added through
//   the collection's own call for them (texts_add_*), without a file.
// - BM_XmlImportMemory imports an XML file of 1,000,000 elements (about
//   200 MB) and reads the file once: the peak memory the import adds,
//   against the file's size (goal: about 3 at most), and the ratio of the
//   times (linear in the file's size). QV_BENCH_XML_ELEMENTS sets the number
//   of elements.
// - BM_XmlImportDeep imports a file of nodes nested as deeply as an import
//   accepts, each inside the one before, against as many nodes side by side:
//   each new element updates the counts of all its ancestors, which costs
//   memory operations only while the tree is held (the ratio of the times).
// Making the collections and the files is not timed.
#include "BenchSupport.h"

#include "database/ImportSettings.h"
#include "exchange/ExchangeServices.h"
#include "exchange/text/QAImport.h"
#include "exchange/xml/XmlImport.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/Concept.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

double secondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Adds count elements as a bulk pass does; the seconds it took, -1 when
// elements went missing.
double timeAdding(int count, TElementType type, bool spread)
{
    TBenchCollection collection("bench_bulk");
    const auto start = TClock::now();
    collection.AddElements(count, type, nullptr, type == etItem, spread ? 8 : 0);
    collection.Db->PQueue->Save();
    const double seconds = secondsSince(start);
    return collection.Db->DataRecord.Total == count + 1 ? seconds : -1;
}

// The question and answer of item i of the files below.
QString benchQuestion(int i)
{
    return QStringLiteral("What is the capital of country number %1?").arg(i);
}

QString benchAnswer(int i)
{
    return QStringLiteral("City number %1").arg(i);
}

// Adds count items with their question and answer under the root in one
// bulk pass, as the imports add theirs: the seconds it took, -1 when items
// went missing.
double timeAddingTexts(int count)
{
    TBenchCollection collection("bench_bulk");
    TDatabase &db = *collection.Db;
    TConcept target = CurrentConcept;
    target.Root = target.Hook = 1;
    const auto start = TClock::now();
    {
        TBulkPassScope pass(db);
        for (int i = 1; i <= count; ++i) {
            TImportData data;
            data.Q = benchQuestion(i);
            data.A[0] = benchAnswer(i);
            data.AnswerNo = 1;
            if (db.AddItemTexts(target, data) <= 0)
                return -1;
        }
    }
    db.PQueue->Save();
    const double seconds = secondsSince(start);
    return db.DataRecord.Total == count + 1 ? seconds : -1;
}

// Writes count element records and tree nodes to two new files of the
// folder, one record at a time through buffered streams.
double timePlainWrites(const QTemporaryDir &dir, int count)
{
    const QByteArray record(ItemInfoRecordSize, '\x11'), node(HElementRecordSize, '\x22');
    const auto start = TClock::now();
    std::FILE *records = std::fopen(qPrintable(dir.filePath(QStringLiteral("records.dat"))), "wb");
    std::FILE *nodes = std::fopen(qPrintable(dir.filePath(QStringLiteral("nodes.dat"))), "wb");
    if (!records || !nodes)
        return -1;
    for (int i = 0; i < count; ++i) {
        std::fwrite(record.constData(), 1, size_t(record.size()), records);
        std::fwrite(node.constData(), 1, size_t(node.size()), nodes);
    }
    std::fclose(records);
    std::fclose(nodes);
    return secondsSince(start);
}

// Arguments: elements, spread over a tree (0 or 1).
void BM_BulkAdd(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool spread = state.range(1) != 0;
    QTemporaryDir dir;
    for (auto _ : state) {
        const double write = timePlainWrites(dir, count);
        const double add = timeAdding(count, etItem, spread);
        if (add < 0 || write < 0) {
            state.SkipWithError("elements went missing");
            break;
        }
        state.SetIterationTime(add);
        state.counters["us_per_add"] = add / count * 1e6;
        state.counters["plain_write_s"] = write;
        state.counters["ratio_to_write"] = add / write;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BulkAdd)
    ->ArgNames({"elements", "spread"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- Imports ----

// A question-and-answer text of count items.
void writeQAFile(const QString &path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QByteArray block;
    for (int i = 1; i <= count; ++i) {
        block += "Q: " + benchQuestion(i).toUtf8() + "\r\nA: " + benchAnswer(i).toUtf8() + "\r\n\r\n";
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

// An XML file of count items below one topic, as an export writes them, each
// with its own texts (about 200 bytes each).
void writeXMLFile(const QString &path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QByteArray block = "<?xml version=\"1.0\"?>\r\n<QuorvalenCollection><Count>" + QByteArray::number(count + 1)
                       + "</Count><QuorvalenElement><ID>1</ID><Title>Imported items</Title><Type>Topic</Type>\r\n";
    for (int i = 2; i <= count + 1; ++i) {
        const QByteArray n = QByteArray::number(i);
        block += "<QuorvalenElement><ID>" + n + "</ID><Type>Item</Type><Content><Question>"
                 + benchQuestion(i).toUtf8() + "</Question><Answer>" + benchAnswer(i).toUtf8()
                 + "</Answer></Content></QuorvalenElement>\r\n";
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    block += "</QuorvalenElement></QuorvalenCollection>\r\n";
    f.write(block);
}

// The services an import in the program has.
struct TImportServices {
    TImportServices()
        : OldExchange(Services().SetExchange(&Exchange)),
          OldModal(SetModalHandler([](QDialog *) { return 0; }))
    {
    }
    ~TImportServices()
    {
        SetModalHandler(OldModal);
        Services().SetExchange(OldExchange);
    }
    TQVExchangeServices Exchange;
    TExchangeServices *OldExchange;
    TModalHandler OldModal;
};

// What an import into a new collection took: its seconds and the elements
// it made.
struct TImported {
    double Seconds = 0;
    int Made = 0;
};

template <typename TImport>
TImported importInto(TImport import)
{
    TBenchCollection collection("bench_bulk");
    const int before = collection.Db->DataRecord.Total;
    const auto start = TClock::now();
    import();
    TImported done;
    done.Seconds = secondsSince(start);
    done.Made = collection.Db->DataRecord.Total - before;
    return done;
}

// Arguments: items.
void BM_BulkImport(benchmark::State &state)
{
    const int count = int(state.range(0));
    TImportServices services;
    QTemporaryDir dir;
    const QString qaFile = dir.filePath(QStringLiteral("items.txt"));
    const QString xmlFile = dir.filePath(QStringLiteral("items.xml"));
    writeQAFile(qaFile, count);
    writeXMLFile(xmlFile, count);
    XMLSyncOptions = {};
    for (auto _ : state) {
        const double add = timeAdding(count, etItem, false);
        const double texts = timeAddingTexts(count);
        // Each makes its items and one topic: the import's (question and
        // answer) or the file's (XML).
        const TImported qa = importInto([&] { ImportQATextFile(qaFile, false); });
        const TImported xml = importInto([&] { ImportXML(xmlFile, false); });
        if (add < 0 || texts < 0 || qa.Made != count + 1 || xml.Made != count + 1) {
            state.SkipWithError("elements went missing");
            break;
        }
        state.SetIterationTime(qa.Seconds + xml.Seconds);
        state.counters["add_us_per_item"] = add / count * 1e6;
        state.counters["qa_us_per_item"] = qa.Seconds / count * 1e6;
        state.counters["xml_us_per_item"] = xml.Seconds / count * 1e6;
        state.counters["qa_ratio_to_add"] = qa.Seconds / add;
        state.counters["xml_ratio_to_add"] = xml.Seconds / add;
        state.counters["texts_add_us_per_item"] = texts / count * 1e6;
        state.counters["qa_ratio_to_texts_add"] = qa.Seconds / texts;
        state.counters["xml_ratio_to_texts_add"] = xml.Seconds / texts;
    }
}
BENCHMARK(BM_BulkImport)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// An XML file of count nodes, each inside the one before (nested) or all
// below the first.
void writeChainFile(const QString &path, int count, bool nested)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QByteArray xml = "<QuorvalenCollection>";
    for (int i = 1; i <= count; ++i) {
        xml += "<QuorvalenElement><ID>" + QByteArray::number(i) + "</ID><Type>Topic</Type><Title>Level "
               + QByteArray::number(i) + "</Title>";
        if (!nested && i > 1)
            xml += "</QuorvalenElement>";
    }
    for (int i = 1; i <= (nested ? count : 1); ++i)
        xml += "</QuorvalenElement>";
    f.write(xml + "</QuorvalenCollection>");
}

void BM_XmlImportDeep(benchmark::State &state)
{
    // The collection element, each node and its ID: one level each.
    const int count = MaxXMLDepth - 2;
    TImportServices services;
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("deep.xml")), flat = dir.filePath(QStringLiteral("flat.xml"));
    writeChainFile(deep, count, true);
    writeChainFile(flat, count, false);
    XMLSyncOptions = {};
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (const int nested : {0, 1}) {
            const TImported done = importInto([&] { ImportXML(nested ? deep : flat, false); });
            seconds[nested] = done.Seconds;
            if (done.Made != count) {
                state.SkipWithError("elements went missing");
                return;
            }
        }
        state.SetIterationTime(seconds[1]);
        state.counters["nodes"] = count;
        state.counters["nested_ms"] = seconds[1] * 1e3;
        state.counters["side_by_side_ms"] = seconds[0] * 1e3;
        state.counters["ratio"] = seconds[1] / seconds[0];
    }
}
BENCHMARK(BM_XmlImportDeep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Memory of a large XML import ----

// A field of /proc/self/status in bytes.
int64_t statusBytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Lets the peak resident size start again from the present one.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_XmlImportMemory(benchmark::State &state)
{
    const int count = qEnvironmentVariableIsSet("QV_BENCH_XML_ELEMENTS")
                          ? qEnvironmentVariableIntValue("QV_BENCH_XML_ELEMENTS")
                          : 1000000;
    TImportServices services;
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("large.xml"));
    writeXMLFile(xml, count);
    const int64_t fileSize = QFile(xml).size();
    XMLSyncOptions = {};
    for (auto _ : state) {
        // Reading the file once, in large blocks.
        auto start = TClock::now();
        {
            QFile f(xml);
            f.open(QIODevice::ReadOnly);
            QByteArray block(1 << 20, Qt::Uninitialized);
            int64_t total = 0;
            for (qint64 n; (n = f.read(block.data(), block.size())) > 0;)
                total += n;
            benchmark::DoNotOptimize(total);
        }
        const double read = secondsSince(start);
        TBenchCollection collection("bench_bulk");
        const int before = collection.Db->DataRecord.Total;
        resetPeakMemory();
        const int64_t resident = statusBytes("VmRSS:");
        start = TClock::now();
        ImportXML(xml, false);
        const double import = secondsSince(start);
        const int64_t peak = statusBytes("VmHWM:") - resident;
        if (collection.Db->DataRecord.Total - before - 1 != count) {
            state.SkipWithError("elements went missing");
            break;
        }
        state.SetIterationTime(import);
        state.counters["file_MB"] = double(fileSize) / 1e6;
        state.counters["peak_added_MB"] = double(peak) / 1e6;
        state.counters["memory_ratio_to_file"] = double(peak) / double(fileSize);
        state.counters["read_s"] = read;
        state.counters["us_per_element"] = import / count * 1e6;
        state.counters["ratio_to_read"] = import / read;
    }
}
BENCHMARK(BM_XmlImportMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
