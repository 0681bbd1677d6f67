// Learning on large collections: collecting today's outstanding elements from
// the schedule of a 1,000,000-element collection with 100,000 elements due,
// and committing one item repetition in collections of 10,000 and 1,000,000
// elements (with the same number due), whose cost should not grow with the
// collection.
//
// The collections are written file by file (element records, tree, priority
// queue, schedule, workload and header), as adding a million elements one by
// one would take far longer than the measurements.
#include "BenchSupport.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/DateTime.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Days the collection has been in use: today is day 101.
constexpr int DaysInUse = 100;
constexpr int TodayNo = DaysInUse + 1;

// The memory model's least arithmetic: the interval grows by the A-Factor
// (the commit is the model's own).
class TPlainMemory : public TMemoryServices {
public:
    void ComputeRepetitionParameters(TItemOptimizationData &data) override
    {
        data.NewRepetitions = uint16_t(data.Repetitions + 1);
        data.NewLapses = data.Lapses;
        data.NewAFactor = data.AFactor;
        data.NewUFactor = data.UFactor;
    }
    void ComputeNewInterval(TItemOptimizationData &data) override
    {
        data.NewInterval = int(std::max<int64_t>(1, Round(std::max(data.OldInterval, 1) * data.AFactor)));
    }
};

// The process's processor time in seconds.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A collection of `count` elements: the root and count - 1 memorized
// elements (every other one an item), `due` of them due today, the rest
// spread over the next 200 days. Opened in its own collection object.
class TLearningCollection {
public:
    TLearningCollection(int count, int due)
    {
        EnsureApplication("bench_learning");
        SetMessageSink(&FSink);
        FOldMemory = SetMemoryServices(&FMemory);
        SetProgramFolder(FDir.filePath(QStringLiteral("program")));
        Db = std::make_unique<TDatabase>();
        Db->DuringEntry = true;
        QString path = FDir.filePath(QStringLiteral("bench.kno"));
        Path = path;
        Db->OpenDatabase(path, true);
        const QString folder = Db->DatabasePath();
        TItemInfo root;
        Db->GetItemInfo(1, root);
        Db->CloseDatabase();
        Write(folder, path, root, count, due);
        Db->DuringEntry = false;
        Db->OpenDatabase(path, false);
    }
    ~TLearningCollection()
    {
        Db->CloseDatabase();
        Db.reset();
        SetMemoryServices(FOldMemory);
        SetMessageSink(nullptr);
    }

    std::unique_ptr<TDatabase> Db;
    // The collection's .kno file.
    QString Path;

private:
    void Write(const QString &folder, const QString &kno, const TItemInfo &root, int count, int due)
    {
        QByteArray records, nodes, priorities, schedule;
        records.reserve(qsizetype(count) * ItemInfoRecordSize);
        nodes.reserve(qsizetype(count) * HElementRecordSize);
        std::map<int, std::pair<int, int>> workload;
        records += root.Write();
        THElement top;
        top.FirstChild = count > 1 ? 2 : 0;
        top.LastChild = count > 1 ? count : 0;
        top.Total = top.Children = count - 1;
        nodes += top.Write();
        char number[4];
        PutLE<int32_t>(number, 0);
        schedule.append(number, 4);
        int items = 0;
        double itemBurden = 0, topicBurden = 0;
        TDataRecord h;
        const int step = std::max(1, (count - 1) / std::max(due, 1));
        for (int e = 2; e <= count; ++e) {
            TItemInfo r = root;
            r.EType = e % 2 == 0 ? etItem : etTopic;
            r.EStatus = esMemorized;
            r.TitlePtr = -1;
            r.ComponentPtr = -1;
            r.Repetitions = 2;
            r.LastRepetition = int16_t(TodayNo - 10);
            const bool isDue = (e - 2) % step == 0 && (e - 2) / step < due;
            r.Interval = uint16_t(isDue ? 10 : 11 + e % 200);
            r.AF = TReal48::FromDouble(2.5);
            r.UF = TReal48::FromDouble(r.Interval);
            records += r.Write();
            THElement node;
            node.Parent = 1;
            node.PrevSibling = e > 2 ? e - 1 : 0;
            node.NextSibling = e < count ? e + 1 : 0;
            nodes += node.Write();
            const int day = r.LastRepetition + r.Interval;
            PutLE<int32_t>(number, day);
            schedule.append(number, 4);
            auto &counts = workload[day];
            const size_t interval = size_t(IntervalCategory(r.Interval) - 1);
            if (r.EType == etItem) {
                ++items;
                ++counts.first;
                itemBurden += 1.0 / r.Interval;
                ++h.AFactorDistribution.at(size_t(AFactorCategory(1, 2.5) - 1));
                ++h.IntervalDistribution.at(interval);
                ++h.RepetitionsDistribution.at(1);
                ++h.LapsesDistribution.at(0);
            } else {
                ++counts.second;
                topicBurden += 1.0 / r.Interval;
                ++h.TopicAFactorDistribution.at(size_t(AFactorCategory(0, 2.5) - 1));
                ++h.TopicIntervalDistribution.at(interval);
                ++h.TopicRepetitionsDistribution.at(1);
            }
        }
        for (int e = 1; e <= count; ++e) {
            PutLE<int32_t>(number, e);
            priorities.append(number, 4);
        }
        QByteArray days(workload.rbegin()->first * BurdenRecordSize, '\0');
        for (const auto &[day, counts] : workload) {
            PutLE<uint16_t>(days.data() + (day - 1) * BurdenRecordSize, uint16_t(counts.first));
            PutLE<uint16_t>(days.data() + (day - 1) * BurdenRecordSize + 2, uint16_t(counts.second));
        }
        writeFile(folder + QStringLiteral("/info/ElementInfo.dat"), records);
        writeFile(folder + QStringLiteral("/info/contents.dat"), nodes);
        writeFile(folder + QStringLiteral("/info/priority.sub"), priorities);
        writeFile(folder + QStringLiteral("/info/repetitions.dat"), schedule);
        writeFile(folder + QStringLiteral("/info/workload.dat"), days);
        QFile::remove(folder + QStringLiteral("/info/intact.dat"));
        QFile header(kno);
        header.open(QIODevice::ReadWrite);
        const TDataRecord counted = h;
        h.Read(header.readAll());
        h.AFactorDistribution = counted.AFactorDistribution;
        h.IntervalDistribution = counted.IntervalDistribution;
        h.RepetitionsDistribution = counted.RepetitionsDistribution;
        h.LapsesDistribution = counted.LapsesDistribution;
        h.TopicAFactorDistribution = counted.TopicAFactorDistribution;
        h.TopicIntervalDistribution = counted.TopicIntervalDistribution;
        h.TopicRepetitionsDistribution = counted.TopicRepetitionsDistribution;
        h.FirstDay = uint16_t(h.FirstDay - DaysInUse);
        h.OldestLastDay = 1;
        h.Total = count;
        h.MemorizedCount = count - 1;
        h.ItemTotal = h.ItemMemorized = items;
        h.ItemBurden = TReal48::FromDouble(itemBurden);
        h.TopicBurden = TReal48::FromDouble(topicBurden);
        header.seek(0);
        header.write(h.Write());
    }

    QTemporaryDir FDir;
    TStderrSink FSink;
    TPlainMemory FMemory;
    TMemoryServices *FOldMemory = nullptr;
};

void BM_CollectOutstanding(benchmark::State &state)
{
    const int count = int(state.range(0)), due = int(state.range(1));
    TLearningCollection collection(count, due);
    TDatabase &db = *collection.Db;
    for (auto _ : state) {
        db.CollectOutstandingElements(true);
        if (db.Outstanding->Size != due)
            state.SkipWithError("wrong number of outstanding elements");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_CollectOutstanding)->Args({1000000, 100000})->Unit(benchmark::kMillisecond);

// What a learner waits for at start against what the disk gives: opening the
// collection (the whole open sequence, today's outstanding elements collected
// afresh from the schedule) and, in the same run, reading its element
// records, tree, priority queue and schedule files from start to end.
// Arguments: elements, due.
void BM_OpenAgainstSequentialRead(benchmark::State &state)
{
    const int count = int(state.range(0)), due = int(state.range(1));
    TLearningCollection collection(count, due);
    TDatabase &db = *collection.Db;
    QString path = collection.Path;
    const QString folder = db.DatabasePath();
    db.CloseDatabase();
    std::vector<char> buffer(size_t(1) << 20);
    double readTime = 0, openTime = 0, readCpu = 0, openCpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        int64_t bytes = 0;
        for (const char *name : {"ElementInfo.dat", "contents.dat", "priority.sub", "repetitions.dat"}) {
            QFile file(folder + QStringLiteral("/info/") + QLatin1String(name));
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("a collection file is missing");
            for (qint64 n; (n = file.read(buffer.data(), qint64(buffer.size()))) > 0;)
                bytes += n;
        }
        benchmark::DoNotOptimize(bytes);
        const double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        readCpu += cpuSeconds() - cpu;
        // Today's outstanding queues are collected afresh, not loaded.
        QFile::remove(folder + QStringLiteral("/info/Outstanding.sub"));
        start = std::chrono::steady_clock::now();
        cpu = cpuSeconds();
        const bool opened = db.OpenDatabase(path, false);
        const double open = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        openCpu += cpuSeconds() - cpu;
        if (!opened || db.Outstanding->Size != due) {
            state.SkipWithError("the collection did not open with its outstanding elements");
            break;
        }
        state.PauseTiming();
        db.CloseDatabase();
        state.ResumeTiming();
        readTime += read;
        openTime += open;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["read_ms"] = readTime / n * 1000;
    state.counters["open_ms"] = openTime / n * 1000;
    state.counters["ratio"] = openTime / std::max(readTime, 1e-9);
    state.counters["cpu_ratio"] = openCpu / std::max(readCpu, 1e-9);
    db.OpenDatabase(path, false);
}
BENCHMARK(BM_OpenAgainstSequentialRead)->Args({1000000, 100000})->Iterations(3)->Unit(benchmark::kMillisecond);

// One graded repetition of a due item, then the next due item.
void BM_CommitRepetition(benchmark::State &state)
{
    const int count = int(state.range(0));
    TLearningCollection collection(count, 1000);
    TDatabase &db = *collection.Db;
    // Standard learning: the repetition counts in the measured forgetting index.
    const TLearningMode mode = std::exchange(SettingsInForce.LearningMode, lmStandard);
    if (db.OutstandingItems->Size == 0) {
        state.SkipWithError("nothing due");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (db.OutstandingItems->Size == 0)
            db.CollectOutstandingElements(true);
        const int item = db.OutstandingItems->First();
        TItemOptimizationData data;
        db.AlgorithmOutcomes(item, 4, data);
        state.ResumeTiming();
        db.CommitItemOptimizationData(item, data, false);
    }
    SettingsInForce.LearningMode = mode;
}
BENCHMARK(BM_CommitRepetition)->Arg(10000)->Arg(1000000)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
