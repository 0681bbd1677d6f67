/*
 * Builds a large, already learned collection on disk and opens it for a benchmark.
 * TLearningCollection first lets TDatabase create an empty collection, takes its folder and root
 * record, closes it, replaces its files in one pass over the element numbers and opens the result.
 * The files must agree with each other: element e takes the same position in the records, the tree
 * and the schedule, and the header repeats their totals. The message sink and the memory services
 * are set for the whole process and reset by the destructor, so only one such collection should
 * live at a time.
 */
#pragma once
// A collection written file by file for the learning benchmarks (element
// records, tree, priority queue, schedule, workload and header), as adding
// many elements one by one would take far longer than the measurements: the
// root and count - 1 memorized elements, every other one an item, `due` of
// them due today.
#include "BenchSupport.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/DateTime.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

// Days the collection has been in use: today is day 101.
constexpr int DaysInUse = 100;
constexpr int TodayNo = DaysInUse + 1;

// The memory model's least arithmetic: the interval grows by the A-Factor
// (the commit is the model's own).
class TPlainMemory : public TMemoryModelServices {
public:
    void ComputeRepetitionParameters(TItemOptimizationData &data) override
    {
        // The grade plays no part here: each repetition adds one to the count and leaves lapses
        // and both factors as they were.
        data.NewRepetitions = uint16_t(data.Repetitions + 1);
        data.NewLapses = data.Lapses;
        data.NewAFactor = data.AFactor;
        data.NewUFactor = data.UFactor;
    }
    void ComputeNewInterval(TItemOptimizationData &data) override
    {
        // An old interval of 10 with an A-Factor of 2.5 gives 25. The inner bound lets an interval
        // of 0 grow as if it were 1, and the outer one keeps the result at 1 day or more.
        data.NewInterval = int(std::max<int64_t>(1, Round(std::max(data.OldInterval, 1) * data.AFactor)));
    }
};

// The process's processor time in seconds.
double cpuSeconds()
{
    // Counts the work of all threads of the process but not time spent waiting, so only the
    // difference between two calls has a meaning.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A failure is only reported and the caller goes on, so a message on standard error may be the
// first sign of an incomplete collection.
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
    // The memory services are in place before the database object exists. The collection is closed
    // before Write replaces its files, and the second open, with false, reads what Write left
    // there.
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
    // Db is declared first and would be destroyed last, after the folder, sink and memory model,
    // so it is closed and released here while they still exist. The sink goes last, so reports
    // made while closing still have a target.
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
        // The tree is flat, so children and descendants are the same number. The root is not
        // counted here, while the header's Total includes it.
        top.Total = top.Children = count - 1;
        nodes += top.Write();
        char number[4];
        PutLE<int32_t>(number, 0);
        // The schedule holds one 32-bit day per element, in element order; the root has day 0.
        schedule.append(number, 4);
        int items = 0;
        double itemBurden = 0, topicBurden = 0;
        TDataRecord h;
        // Spreads the due elements evenly: 1,000,000 elements with 100,000 due give 999,999 /
        // 100,000 = 9, so 2, 11, 20 and so on up to 899,993 are due. An odd step alternates items
        // and topics, while an even one would make all due elements items. A due of 0 divides by 1
        // and marks none.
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
            // With the last repetition on day 91, an interval of 10 falls on day 101, today. The
            // others get 11 to 210 days and fall on days 102 to 301, so none of them is due.
            r.Interval = uint16_t(isDue ? 10 : 11 + e % 200);
            r.AF = TReal48::FromDouble(2.5);
            r.UF = TReal48::FromDouble(r.Interval);
            records += r.Write();
            THElement node;
            node.Parent = 1;
            // The children form one chain in number order, with 0 ending it on both sides.
            node.PrevSibling = e > 2 ? e - 1 : 0;
            node.NextSibling = e < count ? e + 1 : 0;
            nodes += node.Write();
            const int day = r.LastRepetition + r.Interval;
            PutLE<int32_t>(number, day);
            schedule.append(number, 4);
            auto &counts = workload[day];
            // Categories count from 1 and the distribution slots from 0. In the same way, the 2
            // repetitions of each element are counted in slot 1 below.
            const size_t interval = size_t(IntervalCategory(r.Interval) - 1);
            if (r.EType == etItem) {
                ++items;
                ++counts.first;
                // The burden is the sum of repetitions per day: an interval of 10 adds 0.1.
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
        // The queue includes the root, and priority simply follows the element number.
        for (int e = 1; e <= count; ++e) {
            PutLE<int32_t>(number, e);
            priorities.append(number, 4);
        }
        // Day d is stored at record d - 1, items first and topics two bytes later; days without
        // repetitions stay zero. The latest day sets the size, so at least one element besides the
        // root is needed. Counts are 16-bit: 100,000 due elements at step 9 split into 50,000
        // items and 50,000 topics, which fit.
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
        // Reading the header overwrites h, so the distributions counted above are kept aside and
        // put back afterwards; other fields keep the values from the created collection.
        const TDataRecord counted = h;
        h.Read(header.readAll());
        h.AFactorDistribution = counted.AFactorDistribution;
        h.IntervalDistribution = counted.IntervalDistribution;
        h.RepetitionsDistribution = counted.RepetitionsDistribution;
        h.LapsesDistribution = counted.LapsesDistribution;
        h.TopicAFactorDistribution = counted.TopicAFactorDistribution;
        h.TopicIntervalDistribution = counted.TopicIntervalDistribution;
        h.TopicRepetitionsDistribution = counted.TopicRepetitionsDistribution;
        // Moving the first day back by 100 is what makes today day 101, to match the days in the
        // schedule.
        h.FirstDay = uint16_t(h.FirstDay - DaysInUse);
        h.OldestLastDay = 1;
        h.Total = count;
        h.MemorizedCount = count - 1;
        h.ItemTotal = h.ItemMemorized = items;
        h.ItemBurden = TReal48::FromDouble(itemBurden);
        h.TopicBurden = TReal48::FromDouble(topicBurden);
        // readAll left the position at the end, so without this the new header would be appended
        // instead of replacing the old one.
        header.seek(0);
        header.write(h.Write());
    }

    QTemporaryDir FDir;
    TStderrSink FSink;
    TPlainMemory FMemory;
    TMemoryServices *FOldMemory = nullptr;
};

} // namespace
