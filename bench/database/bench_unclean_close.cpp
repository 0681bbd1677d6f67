// The recovery at open after an unclean close, over a sound collection of
// 1,000,000 elements (QV_BENCH_UNCLEAN_COUNT sets another size) with nothing
// to correct: the check of the element records, the tree, the header, the
// workload and the queues, against a plain sequential read of the element
// record and tree files measured in the same run. The collection is 60 %
// memorized (items and topics scheduled over a year), 30 % pending, the rest
// dismissed or deleted, in branches of a thousand elements.
#include "BenchSupport.h"
#include "database/FileScopes.h"
#include "database/UncleanClose.h"
#include "platform/ByteOrder.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <random>

namespace {

const int ElementCount = qEnvironmentVariableIsSet("QV_BENCH_UNCLEAN_COUNT")
                             ? qEnvironmentVariableIntValue("QV_BENCH_UNCLEAN_COUNT")
                             : 1000000;
const int BranchSize = 1000;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

QByteArray int32s(const std::vector<int32_t> &values)
{
    QByteArray bytes(qsizetype(values.size()) * 4, '\0');
    for (size_t i = 0; i < values.size(); ++i)
        PutLE<int32_t>(bytes.data() + i * 4, values[i]);
    return bytes;
}

// The collection, written file by file while it is closed, then opened once
// so that its header takes the counts of its records.
class TLargeCollection {
public:
    TLargeCollection()
    {
        EnsureApplication("bench_unclean_close");
        SetMessageSink(&FSink);
        SetProgramFolder(FDir.filePath(QStringLiteral("program")));
        Path = FDir.filePath(QStringLiteral("bench.kno"));
        QString info;
        int today = 0;
        {
            TDatabase db;
            db.DuringEntry = true;
            QString path = Path;
            db.OpenDatabase(path, true);
            // The root's title, as the first display of a new collection gives it.
            db.TextRegistry->AddMemberWithUser(db.DatabaseName, 1);
            // The collection has been in use for 400 days.
            db.DataRecord.FirstDay = uint16_t(db.DataRecord.FirstDay - 400);
            db.SessionToday = 0;
            today = db.Today();
            info = db.GetInfoPath();
            db.CloseDatabase();
        }
        std::mt19937 random(20210301);
        const int count = ElementCount + 1;
        QByteArray records(qsizetype(count) * ItemInfoRecordSize, '\0');
        QByteArray nodes(qsizetype(count) * HElementRecordSize, '\0');
        std::vector<THElement> tree(size_t(count) + 1);
        std::vector<int32_t> schedule(size_t(count), 0), priority, pending;
        std::vector<int32_t> itemDays(size_t(today) + 800, 0), topicDays(size_t(today) + 800, 0);
        // The root and its branches, each a dismissed topic; the others in
        // turn, a thousand to a branch.
        std::vector<int> lastChild(size_t(count) + 1, 0);
        const auto attach = [&](int parent, int e) {
            THElement &n = tree[size_t(e)];
            n.Parent = parent;
            n.PrevSibling = lastChild[size_t(parent)];
            if (n.PrevSibling != 0)
                tree[size_t(n.PrevSibling)].NextSibling = e;
            else
                tree[size_t(parent)].FirstChild = e;
            tree[size_t(parent)].LastChild = e;
            lastChild[size_t(parent)] = e;
            ++tree[size_t(parent)].Children;
            for (int a = parent; a != 0; a = tree[size_t(a)].Parent)
                ++tree[size_t(a)].Total;
        };
        int branch = 0;
        for (int e = 1; e <= count; ++e) {
            TItemInfo r;
            r.ComponentPtr = -1;
            r.TitlePtr = -1;
            r._FirstGrade = 8;
            const unsigned kind = random() % 100;
            const bool folder = e == 1 || (e - 2) % (BranchSize + 1) == 0;
            if (folder) {
                r.EType = e == 1 ? etConcept : etTopic;
                r.EStatus = esDismissed;
                r.AF = TReal48::FromDouble(1.01);
                if (e != 1) {
                    attach(1, e);
                    branch = e;
                }
            } else if (kind < 2) {
                r.EStatus = esDeleted;
                tree[size_t(e)].Deleted = true;
            } else {
                const bool item = kind % 2 == 0;
                r.EType = item ? etItem : etTopic;
                attach(branch, e);
                if (kind < 62) {
                    r.EStatus = esMemorized;
                    r.Repetitions = uint16_t(1 + random() % 12);
                    r.Interval = uint16_t(1 + random() % 700);
                    // Some are overdue, most are due later.
                    r.LastRepetition = int16_t(std::max<int>(1, today - int(random() % (r.Interval + 3u))));
                    r.Lapses = item ? uint16_t(random() % 4) : 0;
                    r.AF = TReal48::FromDouble(item ? 1.3 + (random() % 500) / 100.0 : 1.02 + (random() % 300) / 100.0);
                    r.UF = TReal48::FromDouble(r.Repetitions == 1 ? r.Interval : 1.5);
                    r._FirstGrade = 4;
                    const int next = r.LastRepetition + r.Interval;
                    schedule[size_t(e - 1)] = next;
                    ++(item ? itemDays : topicDays)[size_t(next)];
                } else if (kind < 92) {
                    r.EStatus = esPending;
                    r.AF = TReal48::FromDouble(item ? 2.5 : 1.5);
                    pending.push_back(e);
                } else {
                    r.EStatus = esDismissed;
                    r.AF = TReal48::FromDouble(1.5);
                }
            }
            if (r.EStatus != esDeleted)
                priority.push_back(e);
            const QByteArray bytes = r.Write();
            std::memcpy(records.data() + qsizetype(e - 1) * ItemInfoRecordSize, bytes.constData(), ItemInfoRecordSize);
        }
        for (int e = 1; e <= count; ++e) {
            const QByteArray bytes = tree[size_t(e)].Write();
            std::memcpy(nodes.data() + qsizetype(e - 1) * HElementRecordSize, bytes.constData(), HElementRecordSize);
        }
        size_t lastDay = itemDays.size() - 1;
        while (lastDay > 0 && itemDays[lastDay] + topicDays[lastDay] == 0)
            --lastDay;
        QByteArray workload(qsizetype(lastDay) * BurdenRecordSize, '\0');
        for (size_t d = 1; d <= lastDay; ++d) {
            PutLE<uint16_t>(workload.data() + (d - 1) * BurdenRecordSize, uint16_t(itemDays[d]));
            PutLE<uint16_t>(workload.data() + (d - 1) * BurdenRecordSize + 2, uint16_t(topicDays[d]));
        }
        std::shuffle(priority.begin(), priority.end(), random);
        writeFile(info + QStringLiteral("/ElementInfo.dat"), records);
        writeFile(info + QStringLiteral("/contents.dat"), nodes);
        writeFile(info + QStringLiteral("/workload.dat"), workload);
        writeFile(info + QStringLiteral("/repetitions.dat"), int32s(schedule));
        writeFile(info + QStringLiteral("/priority.sub"), int32s(priority));
        writeFile(info + QStringLiteral("/intact.dat"), int32s(pending));
        // An open that finds the marker counts the header afresh; the next
        // clean close keeps it.
        writeFile(info + QStringLiteral("/open.mark"), "1\r\n");
        Open();
        Db->CloseDatabase();
    }
    ~TLargeCollection()
    {
        Db.reset();
        SetMessageSink(nullptr);
    }

    void Open()
    {
        Db = std::make_unique<TDatabase>();
        QString path = Path;
        Db->OpenDatabase(path, true);
    }

    QString Path;
    std::unique_ptr<TDatabase> Db;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

TLargeCollection &Collection()
{
    static TLargeCollection *collection = new TLargeCollection();
    return *collection;
}

// Reading both files from start to end in blocks of a megabyte.
void BM_SequentialReadOfRecordsAndTree(benchmark::State &state)
{
    TLargeCollection &c = Collection();
    c.Open();
    const QString info = c.Db->GetInfoPath();
    c.Db->CloseDatabase();
    QByteArray block(1 << 20, '\0');
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const char *name : {"/ElementInfo.dat", "/contents.dat"}) {
            QFile f(info + QLatin1String(name));
            f.open(QIODevice::ReadOnly);
            for (qint64 n; (n = f.read(block.data(), block.size())) > 0;)
                bytes += n;
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SequentialReadOfRecordsAndTree)->Unit(benchmark::kMillisecond);

// The recovery's whole work when nothing disagrees.
void BM_RecoveryWithNothingToCorrect(benchmark::State &state)
{
    TLargeCollection &c = Collection();
    c.Open();
    bool agrees = true;
    for (auto _ : state)
        agrees = agrees && CheckCollectionAgreement(*c.Db).Agrees();
    if (!agrees)
        state.SkipWithError("the collection does not agree with itself");
    c.Db->CloseDatabase();
    state.SetItemsProcessed(state.iterations() * (ElementCount + 1));
}
BENCHMARK(BM_RecoveryWithNothingToCorrect)->Unit(benchmark::kMillisecond);

} // namespace
